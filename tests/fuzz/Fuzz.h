#pragma once

// What the harnesses share. Each harness defines Fuzz::one (one input, fed to its
// reader as the app feeds it) and Fuzz::seeds (its first inputs, made by the real
// writers, so that no seed file is kept in the tree). A fault the sanitizers do not
// see by themselves (a written file that does not read back, or reads back to
// other bytes) ends the process through fail(), which libFuzzer reports as a crash.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace Fuzz {

// Where the seeds of one harness go; each added text becomes one file, named by its hash.
class Seeds {
public:
    explicit Seeds(QString folder) : folder_(std::move(folder)) {}
    void add(const QByteArray& bytes);
    void add(char selector, const QByteArray& bytes) { add(selector + bytes); }
    void addFile(const QString& path);               // a file a writer made
    void addFile(char selector, const QString& path);
    int count() const { return count_; }

private:
    QString folder_;
    int count_ = 0;
};

void one(QByteArrayView data);  // defined by each harness
void seeds(Seeds& out);         // defined by each harness

// The tests' canary library (support/Canaries.h): what people and models put in names, for seeds.
QStringList canaries();

[[noreturn]] void fail(const char* what, const QByteArray& detail = {});
inline void check(bool condition, const char* what, const QByteArray& detail = {})
{
    if (!condition)
        fail(what, detail);
}

// A folder of this process's own, on tmpfs where there is one. It is not emptied between
// inputs: each harness writes over its own files.
QString scratch();
QString path(const QString& relative);  // in scratch(), its folder made
// An empty folder in scratch(), emptied again on each call: for readers that keep
// copies of what they cannot read beside it.
QString freshFolder(const QString& relative);
void writeBytes(const QString& path, QByteArrayView data);
QByteArray readBytes(const QString& path);

// An input's first byte picks one of `count` variants; the rest is the data.
inline int selector(QByteArrayView& data, int count)
{
    if (data.isEmpty())
        return 0;
    const int choice = static_cast<unsigned char>(data.front()) % count;
    data = data.sliced(1);
    return choice;
}

// The file at `path` read, written back and read again: what was written must read,
// and writing that again must give the same bytes. `read` gives an optional record
// (none: the reader refused the file, which ends the check); `write` writes one.
// roundTripFrom starts from a record the harness has just read from the file as it stands.
template <class Record, class Read, class Write>
void roundTripFrom(const QString& path, const Record& first, Read read, Write write)
{
    write(first);
    const QByteArray written = readBytes(path);
    auto second = read();
    check(bool(second), "what the writer wrote does not read back", written);
    write(*second);
    const QByteArray again = readBytes(path);
    check(again == written, "a second write gives other bytes", written + "\n----\n" + again);
}

template <class Read, class Write>
void roundTrip(const QString& path, Read read, Write write)
{
    if (auto first = read())
        roundTripFrom(path, *first, read, write);
}

}  // namespace Fuzz
