// A recording's transcript in its derived forms, and the two small per-recording caches beside it.

#include "app/model/AppModel.h"

#include "base/Json.h"
#include "library/SessionStore.h"
#include "library/SummaryOneLiner.h"
#include "library/TranscriptEdits.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Derives a recording's transcript from its stored segments, cleanup state and hand edits, and
// keeps the result until one of those files or the replacement rules change. transcript() stamps
// the three files, compares both stamps with the cached entry and calls readTranscript() only on a
// mismatch. oneLiner() does the same for the summary with a single stamp. The speaker cache has no
// stamp: an entry stands until setSpeakerFile() or forgetSpeakerFile() touches it.
struct Stamp {
    QString text;      // "<modified seconds>:<size>"; "0.0:0" for a missing file
    QString identity;  // inode, then modification and change times to the nanosecond
};


// Only good for comparing: the nanoseconds are not zero-padded, so 5 s and 7 ns gives "5.7".
QString nanos(const timespec& t) { return QString::number(t.tv_sec) + u'.' + QString::number(t.tv_nsec); }

// One file-attribute query a file.
Stamp stampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {u"0.0:0"_s, u"-"_s};
    // A double near 1.7e9 seconds resolves steps of about 0.24 µs, so two close writes can share
    // this text. The identity keeps the exact nanoseconds and tells them apart.
    const double modified = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
    return {Json::decimalText(modified) + u':' + QString::number(st.st_size),
            QString::number(st.st_ino) + u':' + nanos(st.st_mtim) + u':' + nanos(st.st_ctim)};
}

// A rewrite through a temporary file gives a new inode even within one clock tick.
QString modifiedStamp(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return u"-"_s;  // the distant past: no file
    return nanos(st.st_mtim) + u':' + QString::number(st.st_ino);
}

}  // namespace

// The result is shared and const: a caller may hold it while a later call puts a newer entry in
// the cache.
std::shared_ptr<const AppModel::TranscriptCache> AppModel::transcript(const QString& id)
{
    if (!SessionStore::isValidId(id)) {
        static const auto none = std::make_shared<const TranscriptCache>();
        return none;
    }
    // Stamps are taken before the files are read. If a file changes in between, the entry carries
    // the older stamp and the next call reads again; stamping afterwards could pin old content to
    // a new stamp.
    const Stamp transcript = stampOf(store_.transcriptURL(id));
    const Stamp cleaned = stampOf(store_.cleanedURL(id));
    const Stamp edits = stampOf(store_.editsURL(id));
    // The rules version is part of the key because new rules change the derived text while all
    // three files stay as they were.
    const QString key = QString::number(rulesVersion_) + u'|' + transcript.text + u'|' + cleaned.text + u'|'
                        + edits.text;
    const QString identity = transcript.identity + u'|' + cleaned.identity + u'|' + edits.identity;
    if (const auto it = transcriptCache_.constFind(id);
        it != transcriptCache_.constEnd() && (*it)->key == key && (*it)->identity == identity)
        return *it;

    const auto value = readTranscript(store_, id, replacementRules_);
    value->key = key;
    value->identity = identity;
    transcriptCache_.insert(id, value);
    return value;
}

// Joins the same stamps that transcript() compares, but without the rules version, so a change of
// rules alone leaves this value as it was. An invalid id gives an empty string.
QString AppModel::transcriptFilesStamp(const SessionStore& store, const QString& id)
{
    if (!SessionStore::isValidId(id))
        return {};
    const Stamp transcript = stampOf(store.transcriptURL(id));
    const Stamp cleaned = stampOf(store.cleanedURL(id));
    const Stamp edits = stampOf(store.editsURL(id));
    return transcript.text + u'|' + cleaned.text + u'|' + edits.text + u'|' + transcript.identity + u'|'
           + cleaned.identity + u'|' + edits.identity;
}

// Works only from its arguments and leaves key and identity unset; transcript() fills those in
// before caching.
std::shared_ptr<AppModel::TranscriptCache> AppModel::readTranscript(const SessionStore& store, const QString& id,
                                                                    const std::vector<ReplacementRule>& rules)
{
    auto value = std::make_shared<TranscriptCache>();
    if (!SessionStore::isValidId(id))
        return value;
    value->segments = store.transcript(id);
    // Stable, so segments with the same start keep their stored order.
    std::stable_sort(value->segments.begin(), value->segments.end(),
                     [](const TranscriptSegment& a, const TranscriptSegment& b) { return a.start < b.start; });
    value->raw = Transcript::paragraphs(value->segments, Transcript::paragraphMaxChars, Transcript::paragraphGap);
    const auto state = store.cleaned(id);
    // A cleanup state without paragraphs counts as none: cleaned stays unset and the raw
    // paragraphs are used.
    if (state && !state->paragraphs.empty()) {
        value->cleaned = ReplacementRules::apply(rules, CleanupState::apply(value->raw, *state));
        value->beforeEdits = *value->cleaned;
    } else {
        value->beforeEdits = ReplacementRules::apply(rules, value->raw);
    }
    // Hand edits go on last, over text that already has cleanup and rules applied.
    // editTranscript() hands out the same beforeEdits, so edits are made against the text they are
    // later applied to.
    value->readable = Transcript::applyEdits(value->beforeEdits, store.edits(id));
    return value;
}

bool AppModel::hasTranscriptBackup(const QString& id) const
{
    return SessionStore::isValidId(id) && QFileInfo::exists(store_.file(u"transcript-before.jsonl"_s, id));
}

std::optional<SpeakerFile> AppModel::speakerFile(const QString& id)
{
    if (const auto it = speakerCache_.constFind(id); it != speakerCache_.constEnd())
        return *it;
    std::optional<SpeakerFile> file = SessionStore::isValidId(id) ? store_.speakers(id) : std::nullopt;
    // An absent result is cached too, so a recording without speakers is not looked up in the
    // store again.
    speakerCache_.insert(id, file);
    return file;
}

// Changes the cached value only; nothing is written to the store here.
void AppModel::setSpeakerFile(const QString& id, const std::optional<SpeakerFile>& file)
{
    speakerCache_.insert(id, file);
}

void AppModel::forgetSpeakerFile(const QString& id) { speakerCache_.remove(id); }

std::optional<QString> AppModel::oneLiner(const QString& id)
{
    if (!SessionStore::isValidId(id))
        return std::nullopt;
    const QString at = modifiedStamp(store_.summaryURL(id));
    if (const auto it = oneLinerCache_.constFind(id); it != oneLinerCache_.constEnd() && it->at == at)
        return it->text;
    const auto summary = store_.summary(id);
    const std::optional<QString> line = summary ? summaryOneLiner(*summary) : std::nullopt;
    oneLinerCache_.insert(id, OneLiner{at, line});
    return line;
}
