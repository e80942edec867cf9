// voices.json, the voices known across recordings: read, matched against a recording's
// speakers, and written back, with a file that does not read whole kept aside first.
#include "Fuzz.h"

#include "speech/VoiceBook.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

const QDateTime learned = QDateTime::fromSecsSinceEpoch(1746100000, Qt::UTC);

}  // namespace

void Fuzz::one(QByteArrayView data)
{
    const QString folder = freshFolder(u"voices"_s);
    const QString file = folder + u"/voices.json"_s;
    writeBytes(file, data);
    const std::vector<VoiceProfile> book = VoiceBook::load(file);
    const QMap<QString, std::vector<float>> speakers{{u"S1"_s, {0.6f, 0.8f}}, {u"S2"_s, {1, 0, 0}}};
    for (const VoiceProfile& match : VoiceBook::match(speakers, book))
        check(std::find(book.begin(), book.end(), match) != book.end(), "a speaker matched a voice not in the book");
    VoiceBook::save(VoiceBook::learn(book, u"Ann"_s, {0.6f, 0.8f}, learned, QUuid()), file);
    const std::vector<VoiceProfile> after = VoiceBook::load(file);
    check(after.size() >= book.size(), "a known voice was lost");
    if (after.size() == book.size() + 1 && book.empty()) {
        // Nothing read from it: unless it held no voice at all, it is kept beside.
        const QStringList aside = QDir(folder).entryList({u"voices-unreadable*.json"_s});
        check(aside.isEmpty() || readBytes(folder + u'/' + aside.first()) == data, "the unreadable voices were not kept");
    }
    roundTripFrom(
        file, after, [&] { return std::optional(VoiceBook::load(file)); },
        [&](const std::vector<VoiceProfile>& voices) { VoiceBook::save(voices, file); });
}

void Fuzz::seeds(Seeds& out)
{
    const QString file = freshFolder(u"voices"_s) + u"/voices.json"_s;
    std::vector<VoiceProfile> book;
    float x = 0.1f;
    for (const QString& name : canaries()) {
        book = VoiceBook::learn(book, name, {x, 1 - x, 0.5f}, learned, QUuid::createUuid());
        x += 0.1f;
    }
    VoiceBook::save(book, file);
    out.addFile(file);
}
