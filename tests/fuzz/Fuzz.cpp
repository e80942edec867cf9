/*
 * Runs a harness under libFuzzer and gives it its file helpers. Start-up makes a private scratch
 * folder, points the home and XDG variables into it, silences Qt's messages and creates the
 * application object; after that each input is passed to the harness's own function. With the
 * seeds variable set, the process writes the seeds and exits before any input is run. The scratch
 * folder is the state the helpers share, so they work only once it has been made.
 */
#include "Fuzz.h"

#include "support/Canaries.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::unique_ptr<QTemporaryDir>& scratchDir()
{
    // Empty until makeScratch() fills it; scratch() dereferences it without a test, so nothing may
    // ask for a path earlier.
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void makeScratch()
{
    // tmpfs where there is one: every input is written to a file at least once.
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                           : QDir::tempPath();
    scratchDir() = std::make_unique<QTemporaryDir>(base + QStringLiteral("/orlatch-fuzz-XXXXXX"));
    if (!scratchDir()->isValid()) {
        std::fprintf(stderr, "fuzz: no scratch folder under %s\n", qPrintable(base));
        std::exit(1);
    }
    // A home of its own: the readers' logs, settings and caches stay in it, and no
    // session bus or keyring of the user's is reached.
    const QByteArray home = QFile::encodeName(scratchDir()->path() + QStringLiteral("/home"));
    QDir().mkpath(QString::fromUtf8(home));
    setenv("HOME", home.constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").constData(), 1);
    setenv("XDG_STATE_HOME", (home + "/.local/state").constData(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
}

// Qt's warnings about what does not read would fill the run's log; a fatal one still ends it.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

namespace Fuzz {

void Seeds::add(const QByteArray& bytes)
{
    // The name comes from the content, so equal seeds land in one file, though the count still
    // goes up for each call.
    const QByteArray name = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
    writeBytes(folder_ + u'/' + QString::fromLatin1(name), bytes);
    ++count_;
}

void Seeds::addFile(const QString& file)
{
    QFile f(file);
    check(f.open(QIODevice::ReadOnly), "a seed's file was not written", QFile::encodeName(file));
    add(f.readAll());
}

void Seeds::addFile(char selector, const QString& file)
{
    QFile f(file);
    check(f.open(QIODevice::ReadOnly), "a seed's file was not written", QFile::encodeName(file));
    add(selector, f.readAll());
}

QStringList canaries() { return ::canaries::all; }

void fail(const char* what, const QByteArray& detail)
{
    // The precision bounds the print to the detail's size, but a zero byte inside it ends the text
    // sooner.
    std::fprintf(stderr, "\n==== fuzz check failed: %s\n%.*s\n====\n", what, int(detail.size()), detail.constData());
    std::abort();
}

QString scratch() { return scratchDir()->path(); }

QString path(const QString& relative)
{
    const QString file = scratch() + u'/' + relative;
    QDir().mkpath(QFileInfo(file).absolutePath());
    return file;
}

// POSIX calls, not Qt's: the harnesses' own file work stays a small part of each input's time.
QString freshFolder(const QString& relative)
{
    const QString folder = scratch() + u'/' + relative;
    const QByteArray name = QFile::encodeName(folder);
    if (DIR* dir = opendir(name.constData())) {
        // Only files are unlinked, with flag 0, so a harness has to keep such a folder flat: a
        // subfolder would stay.
        while (const dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                unlinkat(dirfd(dir), entry->d_name, 0);
        closedir(dir);
    } else {
        QDir().mkpath(folder);
    }
    return folder;
}

void writeBytes(const QString& file, QByteArrayView data)
{
    const QByteArray name = QFile::encodeName(file);
    // The folder is made only after a first open fails, so the usual input costs no path check.
    // O_TRUNC matters because a shorter input would otherwise keep the tail of the one before.
    int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
    // One write call has to take everything; a short write counts as a failure and ends the run,
    // since a harness would otherwise test bytes it was not given.
    const bool written = fd >= 0 && ::write(fd, data.data(), size_t(data.size())) == data.size();
    if (fd >= 0)
        ::close(fd);
    if (!written) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", name.constData());
        std::exit(1);
    }
}

QByteArray readBytes(const QString& file)
{
    QByteArray out;
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    // A missing file and an empty one both come back as an empty array, so a caller cannot tell
    // them apart.
    if (fd < 0)
        return out;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(fd);
    return out;
}

}  // namespace Fuzz

// With ORLATCH_FUZZ_SEEDS set to a folder, the harness writes its seeds there and ends.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The environment has to be in place before the application object and any reader look up
    // their folders.
    makeScratch();
    qInstallMessageHandler(quietMessages);
    static QCoreApplication app(*argc, *argv);
    if (const char* folder = std::getenv("ORLATCH_FUZZ_SEEDS")) {
        Fuzz::Seeds seeds(QString::fromLocal8Bit(folder));
        Fuzz::seeds(seeds);
        std::printf("%d seeds in %s\n", seeds.count(), folder);
        // Removed by hand while the application object still exists: exit destroys statics in
        // reverse order of construction, so the folder's holder, made first, would go last.
        scratchDir().reset();
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    // The view borrows libFuzzer's buffer and is good for this call only; a harness that keeps
    // data must copy it.
    Fuzz::one(QByteArrayView(data, qsizetype(size)));
    return 0;
}
