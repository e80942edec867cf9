// The session store's reader and writer for each file of a recording folder.
// The encoding, atomicity and failure rule of each file are part of the format.

#include "library/SessionStore.h"
#include "library/Slides.h"

#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "base/JsonFile.h"
#include "base/JsonReader.h"
#include "core/AppLog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const Json::Format defaultJson{};  // compact, keys as declared, "\/"
const Json::Format prettyUnsorted{.pretty = true};
const Json::Format prettySorted{.pretty = true, .keys = Json::Keys::sorted};
const Json::Format compactSorted{.keys = Json::Keys::sorted};

using JsonFile::arrayJson;
using JsonFile::readBytes;
using JsonFile::readJson;
using JsonFile::readObjectArray;

// A text file that is not valid UTF-8 is as unreadable as a missing one.
std::optional<QString> readText(const QString& path)
{
    const auto bytes = readBytes(path);
    if (!bytes)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(*bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// Writers that drop their failure still never leave a half-written file.
void writeQuietly(const QString& path, const std::function<QByteArray()>& bytes)
{
    try {
        AtomicFile::write(path, bytes());
    } catch (const FileError&) {
    } catch (const Json::EncodingError&) {
    }
}

void writeOrThrow(const QString& path, const QByteArray& bytes)
{
    try {
        AtomicFile::write(path, bytes);
    } catch (const FileError& e) {
        throw SessionStoreError(SessionStoreError::Case::notSaved, e.reason());
    }
}

// An encoding failure is dropped; a write failure is logged under `what`.
// The write error's reason, none when written (or when the value could not be encoded).
std::optional<QString> writeLogged(const QString& path, const std::function<QByteArray()>& encode, const QString& what)
{
    QByteArray bytes;
    try {
        bytes = encode();
    } catch (const Json::EncodingError&) {
        return std::nullopt;
    }
    try {
        AtomicFile::write(path, bytes);
    } catch (const FileError& e) {
        AppLog::error(what + u": "_s + e.reason());
        return e.reason();
    }
    return std::nullopt;
}

template <class T>
void sortByTime(std::vector<T>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const T& a, const T& b) { return a.time < b.time; });
}

}  // namespace

QString SessionStore::slideImageURL(const QString& file, const QString& id) const
{
    // Only the names the collector writes: a crafted slides.json cannot reach slides.json itself,
    // the report copies or anything outside the folder.
    if (!Slides::isFileName(file))
        throw SessionStoreError(SessionStoreError::Case::noSuchRecording, file);
    return slidesFolder(id) + u'/' + file;
}

std::vector<VoiceLevel> SessionStore::levels(const QString& id) const
{
    if (!isValidId(id))
        return {};
    return VoiceLevel::unpack(readBytes(levelsURL(id)).value_or(QByteArray()));
}

void SessionStore::saveLevels(const std::vector<VoiceLevel>& levels, const QString& id) const
{
    if (isValidId(id))
        writeQuietly(levelsURL(id), [&] { return VoiceLevel::pack(levels); });
}

std::vector<TranscriptSegment> SessionStore::transcript(const QString& id) const
{
    if (!isValidId(id))
        return {};
    return TranscriptSegment::lines(readBytes(transcriptURL(id)).value_or(QByteArray()));
}

void SessionStore::saveTranscript(const std::vector<TranscriptSegment>& segments, const QString& id) const
{
    QByteArray bytes;
    for (const TranscriptSegment& s : segments)
        bytes += s.jsonLine();
    writeOrThrow(transcriptURL(id), bytes);
}

std::optional<QString> SessionStore::summary(const QString& id) const
{
    if (!isValidId(id))
        return std::nullopt;
    return readText(summaryURL(id));
}

void SessionStore::saveSummary(const QString& text, const QString& id) const
{
    writeOrThrow(summaryURL(id), text.toUtf8());
}

std::optional<QString> SessionStore::outline(const QString& id) const
{
    if (!isValidId(id))
        return std::nullopt;
    return readText(file(u"outline.md"_s, id));
}

std::optional<QString> SessionStore::saveOutline(const QString& text, const QString& id) const
{
    if (!isValidId(id))
        return std::nullopt;
    const QString path = file(u"outline.md"_s, id);
    const QString trimmed = Transcript::trimmedWhiteSpaceAndLineBreaks(text);
    if (trimmed.isEmpty()) {
        QFile outline(path);
        if (outline.exists() && !outline.remove()) {
            AppLog::error(u"outline: "_s + outline.errorString());
            return outline.errorString();
        }
        return std::nullopt;
    }
    return writeLogged(path, [&] { return trimmed.toUtf8(); }, u"outline"_s);
}

std::optional<SpeakerFile> SessionStore::speakers(const QString& id) const
{
    if (!isValidId(id))
        return std::nullopt;
    return readJson<SpeakerFile>(speakersURL(id), [](const QByteArray& b) {
        return SpeakerFile::fromJson(Json::parseObject(b));
    });
}

void SessionStore::saveSpeakers(const SpeakerFile& speakerFile, const QString& id) const
{
    if (isValidId(id))
        writeQuietly(speakersURL(id), [&] { return Json::write(speakerFile.toJson(), compactSorted); });
}

void SessionStore::writeSpeakers(const SpeakerFile& speakerFile, const QString& id) const
{
    if (!isValidId(id))
        throw SessionStoreError(SessionStoreError::Case::noSuchRecording, id);
    try {
        writeOrThrow(speakersURL(id), Json::write(speakerFile.toJson(), compactSorted));
    } catch (const Json::EncodingError& e) {
        throw SessionStoreError(SessionStoreError::Case::notSaved, QString::fromUtf8(e.what()));
    }
}

std::vector<Mark> SessionStore::marks(const QString& id) const
{
    if (!isValidId(id))
        return {};
    std::vector<Mark> marks = readObjectArray<Mark>(marksURL(id));
    sortByTime(marks);
    return marks;
}

void SessionStore::saveMarks(const std::vector<Mark>& marks, const QString& id) const
{
    if (!isValidId(id))
        return;
    std::vector<Mark> sorted = marks;
    sortByTime(sorted);
    writeQuietly(marksURL(id), [&] { return Json::write(arrayJson(sorted), defaultJson); });
}

std::vector<Slide> SessionStore::slides(const QString& id) const
{
    if (!isValidId(id))
        return {};
    std::vector<Slide> slides = readObjectArray<Slide>(slidesIndexURL(id));
    sortByTime(slides);
    return slides;
}

void SessionStore::saveSlides(const std::vector<Slide>& slides, const QString& id) const
{
    if (!isValidId(id))
        return;
    QDir().mkpath(slidesFolder(id));
    std::vector<Slide> sorted = slides;
    sortByTime(sorted);
    writeQuietly(slidesIndexURL(id), [&] { return Json::write(arrayJson(sorted), prettyUnsorted); });
}

std::vector<AskEntry> SessionStore::askHistory(const QString& id) const
{
    if (!isValidId(id))
        return {};
    const auto bytes = readBytes(file(u"ask.json"_s, id));
    return bytes ? AskEntry::listFromJson(*bytes) : std::vector<AskEntry>{};
}

void SessionStore::saveAskHistory(const std::vector<AskEntry>& entries, const QString& id) const
{
    if (isValidId(id))
        writeQuietly(file(u"ask.json"_s, id), [&] { return Json::write(arrayJson(entries), prettyUnsorted); });
}

std::optional<TranscriptTranslation> SessionStore::translation(const QString& id) const
{
    if (!isValidId(id))
        return std::nullopt;
    return readJson<TranscriptTranslation>(file(u"translation.json"_s, id), [](const QByteArray& b) {
        return TranscriptTranslation::fromJson(Json::parseObject(b));
    });
}

std::optional<QString> SessionStore::saveTranslation(const TranscriptTranslation& translation, const QString& id) const
{
    if (!isValidId(id))
        return std::nullopt;
    return writeLogged(file(u"translation.json"_s, id),
                       [&] { return Json::write(translation.toJson(), defaultJson); }, u"saving translation failed"_s);
}

void SessionStore::deleteTranslation(const QString& id) const { removeFile(u"translation.json"_s, id); }

std::optional<CleanupState> SessionStore::cleaned(const QString& id) const
{
    if (!isValidId(id))
        return std::nullopt;
    return readJson<CleanupState>(cleanedURL(id), [](const QByteArray& b) {
        return CleanupState::fromJson(Json::parseObject(b));
    });
}

void SessionStore::saveCleaned(const CleanupState& state, const QString& id) const
{
    if (isValidId(id))
        writeQuietly(cleanedURL(id), [&] { return Json::write(state.toJson(), defaultJson); });
}

void SessionStore::deleteCleaned(const QString& id) const { removeFile(u"cleaned.json"_s, id); }

std::vector<ParagraphEdit> SessionStore::edits(const QString& id) const
{
    if (!isValidId(id))
        return {};
    return readJson<TranscriptEdits>(editsURL(id), [](const QByteArray& b) {
               return TranscriptEdits::fromJson(Json::parseObject(b));
           })
        .value_or(TranscriptEdits{})
        .edits;
}

std::optional<QString> SessionStore::saveEdits(const std::vector<ParagraphEdit>& edits, const QString& id) const
{
    if (!isValidId(id))
        return std::nullopt;
    if (edits.empty()) {
        deleteEdits(id);
        return std::nullopt;
    }
    return writeLogged(editsURL(id), [&] { return Json::write(TranscriptEdits{edits}.toJson(), prettySorted); },
                       u"saving hand edits failed"_s);
}

void SessionStore::deleteEdits(const QString& id) const { removeFile(u"edits.json"_s, id); }

