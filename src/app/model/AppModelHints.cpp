// What the recording page asks about one recording's languages and proofreading.

#include "app/model/AppModel.h"

#include "library/CleanupState.h"
#include "library/SessionStore.h"
#include "services/Recorder.h"
#include "services/RecordingPrefs.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// Answers what a page asks about one recording: whether another language fits it better, whether
// its summary would now be written in another one, and which spans proofreading left untouched.
// The language hint looks at no more than the first 400 segments and is cached per recording
// together with the locale it was made for. The two setters read the stored record, change one
// field and save it, then reload the list and raise the revision even when the save failed.
constexpr int hintSegments = 400;

// Empty when the system locale names no territory; otherwise a code such as DE for Germany.
std::optional<QString> userRegion()
{
    const QLocale::Territory territory = QLocale::system().territory();
    if (territory == QLocale::AnyTerritory)
        return std::nullopt;
    return QLocale::territoryToCode(territory);
}

}  // namespace

std::optional<QString> AppModel::languageHint(const SessionMeta& meta)
{
    // Tested before the cache, so a hint already worked out disappears as soon as it is dismissed
    // or a job starts.
    if (recorder_->isRecording(meta.id) || jobs_.contains(meta.id) || meta.state != SessionMeta::State::ready
        || meta.languageHintDismissed == true || !SessionStore::isValidId(meta.id))
        return std::nullopt;
    // An entry made for another locale is passed over, so a change from en-US to de-DE leads to a
    // new answer. An empty suggestion is cached as well, which spares a recording without a hint
    // the same work on the next call.
    if (const auto it = languageHints_.constFind(meta.id);
        it != languageHints_.constEnd() && it->locale == meta.locale)
        return it->suggestion;

    // The model's own copy of the transcript, which the page has read already: reading the
    // file again took a two-hour recording's first opening 25 ms of the main thread.
    const auto cached = transcript(meta.id);
    QStringList texts;
    for (const TranscriptSegment& segment : cached->segments) {
        if (texts.size() == hintSegments)
            break;
        texts.append(segment.text);
    }
    // Only a title that is not automatic goes along as evidence; rename clears that flag.
    const std::optional<QString> title = meta.titleIsAutomatic ? std::nullopt : std::optional(meta.title);
    std::optional<QString> suggestion =
        services_.speech->languageHint(meta.locale, texts.join(u'\n'), userRegion(), title);
    // A language the speech service cannot transcribe is dropped before caching, so the cache
    // never offers one.
    if (suggestion && !services_.speech->supportedLocales().contains(*suggestion))
        suggestion.reset();
    languageHints_.insert(meta.id, LanguageHint{meta.locale, suggestion});
    return suggestion;
}

void AppModel::dismissLanguageHint(const QString& id)
{
    auto meta = SessionStore::isValidId(id) ? store_.meta(id) : std::nullopt;
    if (!meta)
        return;
    meta->languageHintDismissed = true;
    try {
        store_.save(*meta);
    } catch (const SessionStoreError&) {
        // The list below shows the record as it is on disk.
    }
    reloadSessions();
    raiseRevision();
}

void AppModel::setOutputLanguage(const std::optional<OutputLanguage>& language, const QString& id)
{
    auto meta = SessionStore::isValidId(id) ? store_.meta(id) : std::nullopt;
    if (!meta)
        return;
    // An empty choice removes the recording's own setting, and regenerateLanguage then falls back
    // to the general one.
    meta->outputLanguage = language ? std::optional(OutputLanguages::rawValue(*language)) : std::nullopt;
    try {
        store_.save(*meta);
    } catch (const SessionStoreError&) {
        // The list below shows the record as it is on disk.
    }
    reloadSessions();
    raiseRevision();
}

std::optional<WriteLanguage> AppModel::regenerateLanguage(const SessionMeta& meta) const
{
    const auto written = meta.summaryLanguage ? WriteLanguages::fromCode(*meta.summaryLanguage) : std::nullopt;
    // Without a known language for the existing summary there is nothing to compare, so nothing is
    // offered.
    if (!written)
        return std::nullopt;
    const auto own = meta.outputLanguage ? OutputLanguages::fromRawValue(*meta.outputLanguage) : std::nullopt;
    const OutputLanguage choice = own.value_or(RecordingPrefs::summaryLanguage());
    // A choice that fixes no language follows the recording: for an en-US recording with a Chinese
    // summary the target is English, which differs and is returned.
    const WriteLanguage target = WriteLanguages::fixedLanguage(choice).value_or(WriteLanguages::fromLocale(meta.locale));
    if (target == *written)
        return std::nullopt;
    return target;
}

std::vector<TimeSpan> AppModel::unproofreadSpans(const QString& id)
{
    if (!SessionStore::isValidId(id) || recorder_->isRecording(id))
        return {};
    const auto state = store_.cleaned(id);
    // A recording that was never proofread gives no spans, rather than its whole length.
    if (!state || state->paragraphs.empty())
        return {};
    return CleanupState::untouchedSpans(transcript(id)->raw, *state);
}
