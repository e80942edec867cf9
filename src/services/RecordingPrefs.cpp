/*
 * Typed getters and setters over one settings store, with enums, dates and lists turned into text
 * or JSON on the way in. A few helpers (boolean, string, setString, setRaw) carry much of the
 * traffic and reach the store through standard(). What is recorded has no setting of its own:
 * source() works it out from the kind text and the microphone flag, and setSource() writes those
 * back. Reading a screen mode can also write, since the first read for web or meeting saves the
 * value it settled on.
 */
#include "services/RecordingPrefs.h"

#include "base/Json.h"
#include "base/Settings.h"
#include "platform/system/MachineInfo.h"
#include "services/HotKeyCombo.h"
#include "speech/SpeechLanguages.h"

#include <QHash>
#include <QJsonArray>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace RecordingPrefs {

namespace {

// Only web and meeting own a key. mic would fall through to the meeting key, so both callers turn
// it away before they get here.
QString screenModeKey(RecordingSource source)
{
    return source == RecordingSource::web ? Keys::screenModeWeb : Keys::screenModeMeeting;
}

}  // namespace

Settings& standard() { return Settings::standard(); }

bool boolean(const QString& key) { return standard().boolValue(key, true); }
void setBool(const QString& key, bool value) { standard().set(key, value); }

std::optional<QString> string(const QString& key) { return standard().string(key); }

bool setString(const QString& key, const std::optional<QString>& value)
{
    // Removing the key, rather than storing an empty text, is what makes a later string() give
    // none.
    return value ? standard().set(key, *value) : standard().remove(key);
}

void setRaw(const QString& key, const QString& rawValue) { standard().set(key, rawValue); }

RecordingKind kind()
{
    return RecordingKinds::fromRawValue(string(Keys::kind).value_or(QString())).value_or(RecordingKind::online);
}

RecordingSource source()
{
    // Only the exact text "inPerson" means mic; a missing or unknown kind goes on to the
    // microphone flag. With neither key stored the flag reads true, so the source is meeting.
    if (string(Keys::kind) == u"inPerson"_s)
        return RecordingSource::mic;
    return onlineIncludesMic() ? RecordingSource::meeting : RecordingSource::web;
}

void setSource(RecordingSource source)
{
    switch (source) {
    // The microphone flag is left alone, so the last choice between web and meeting outlives a
    // spell of recording in the room.
    case RecordingSource::mic: setRaw(Keys::kind, RecordingKinds::rawValue(RecordingKind::inPerson)); break;
    case RecordingSource::meeting:
        // Meeting and web share one kind and differ only in the flag, so both keys are written.
        // With the kind alone, source() would return whichever online source the flag last named.
        setRaw(Keys::kind, RecordingKinds::rawValue(RecordingKind::online));
        setBool(Keys::onlineIncludesMic, true);
        break;
    case RecordingSource::web:
        setRaw(Keys::kind, RecordingKinds::rawValue(RecordingKind::online));
        setBool(Keys::onlineIncludesMic, false);
        break;
    }
}

bool onlineIncludesMic() { return boolean(Keys::onlineIncludesMic); }
void setOnlineIncludesMic(bool value) { setBool(Keys::onlineIncludesMic, value); }

std::optional<QString> audioApp() { return string(Keys::audioApp); }
void setAudioApp(const std::optional<QString>& app) { setString(Keys::audioApp, app); }

QStringList recentAudioApps() { return standard().stringList(Keys::recentAudioApps); }
void setRecentAudioApps(const QStringList& apps)
{
    // Replaces the whole list in the order given; nothing is merged, shortened or checked for
    // duplicates here.
    standard().set(Keys::recentAudioApps, QJsonArray::fromStringList(apps));
}

std::optional<QString> micDevice() { return string(Keys::micDevice); }
void setMicDevice(const std::optional<QString>& device) { setString(Keys::micDevice, device); }
std::optional<QString> micDeviceName() { return string(Keys::micDeviceName); }
void setMicDeviceName(const std::optional<QString>& name) { setString(Keys::micDeviceName, name); }

ScreenMode screenMode(RecordingSource source)
{
    if (source == RecordingSource::mic)
        return ScreenMode::off;
    const QString key = screenModeKey(source);
    // Any stored text settles the matter, since fromStored() gives none only when there is no
    // text. From then on the earlier setting no longer counts for this source.
    if (const auto stored = ScreenModes::fromStored(string(key)))
        return *stored;
    // First read after the upgrade: the earlier single setting speaks for the
    // source the user had chosen; the other source gets its own default.
    const bool includesMic = onlineIncludesMic();
    // Read as a raw value and not through boolean(), which gives true both for a missing key and
    // for a stored true; here a missing one must leave the default in place.
    const auto old = standard().value(Keys::onlineRecordsScreen);
    // Example: with the flag false and an old value of false, web is the chosen source and becomes
    // off instead of its default on, while meeting ignores the old value and takes its own
    // default, off.
    const bool chosen = (source == RecordingSource::web && !includesMic)
                        || (source == RecordingSource::meeting && includesMic);
    ScreenMode result = source == RecordingSource::web ? ScreenMode::on : ScreenMode::off;
    if (old && old->isBool() && chosen)
        result = old->toBool() ? ScreenMode::on : ScreenMode::off;
    // Saving the answer pins it. Otherwise a later change of onlineIncludesMic would change which
    // source counts as chosen, and the result with it.
    setRaw(key, ScreenModes::rawValue(result));
    return result;
}

void setScreenMode(ScreenMode mode, RecordingSource source)
{
    if (source == RecordingSource::mic)
        return;
    setRaw(screenModeKey(source), ScreenModes::rawValue(mode));
}

ScreenMode screenMode()
{
    // The kind is tested first, as in source(), because the flag alone would name an online source
    // even when the user records in the room.
    if (string(Keys::kind) == u"inPerson"_s)
        return ScreenMode::off;
    return screenMode(onlineIncludesMic() ? RecordingSource::meeting : RecordingSource::web);
}

ScreenRange screenRange()
{
    // A missing key becomes an empty text, which matches no range name, so it ends at window just
    // as an unknown text does.
    return ScreenRanges::fromRawValue(string(Keys::screenRange).value_or(QString())).value_or(ScreenRange::window);
}

void setScreenRange(ScreenRange range) { setRaw(Keys::screenRange, ScreenRanges::rawValue(range)); }

std::optional<QString> screenCastToken() { return string(Keys::screenCastToken); }
void setScreenCastToken(const std::optional<QString>& token) { setString(Keys::screenCastToken, token); }
QString screenCapture() { return string(Keys::screenCapture).value_or(QString()); }

bool captureSlides() { return boolean(Keys::captureSlides); }
void setCaptureSlides(bool value) { setBool(Keys::captureSlides, value); }

std::optional<QString> pendingOutline() { return string(Keys::pendingOutline); }
void setPendingOutline(const std::optional<QString>& outline) { setString(Keys::pendingOutline, outline); }

QString locale()
{
    if (const auto stored = string(Keys::locale))
        return *stored;
    // The default is not written back, so until a locale is set the result follows the system's
    // languages and region.
    return defaultLocale();
}

void setLocale(const QString& locale) { standard().set(Keys::locale, locale); }

std::vector<std::pair<QString, QString>> speechLanguageOptions()
{
    std::vector<std::pair<QString, QString>> out;
    for (const QString& id : SpeechLanguages::all())
        out.emplace_back(id, SpeechLanguages::label(id));
    return out;
}

QString defaultLocale()
{
    const QStringList preferred = MachineInfo::preferredLanguages();
    const QLocale::Territory territory = QLocale::system().territory();
    std::optional<QString> region;
    // AnyTerritory means the system names no region, so region stays none instead of holding a
    // code that stands for no place.
    if (territory != QLocale::AnyTerritory)
        region = QLocale::territoryToCode(territory);
    // first() must not be called on an empty list, hence the empty text when no language is
    // preferred.
    return defaultLocale(preferred.isEmpty() ? QString() : preferred.first(), region);
}

QString defaultLocale(const QString& preferredLanguage, const std::optional<QString>& region)
{
    return SpeechLanguages::defaultLocale(preferredLanguage, region);
}

std::optional<QString> notesFolder() { return string(Keys::notesFolder); }

bool setNotesFolder(const std::optional<QString>& folder) { return setString(Keys::notesFolder, folder); }

std::optional<QDateTime> notesSince()
{
    const auto text = string(Keys::notesSince);
    return text ? Json::parseIsoDate(*text) : std::nullopt;
}

bool setNotesSince(const std::optional<QDateTime>& since)
{
    // The explicit optional gives both branches one type, as a plain QString and nullopt have none
    // in common. No date arrives in setString() as none and removes the key.
    return setString(Keys::notesSince, since ? std::optional<QString>(Json::isoDate(*since)) : std::nullopt);
}

bool recognizeVoices() { return boolean(Keys::recognizeVoices); }
void setRecognizeVoices(bool value) { setBool(Keys::recognizeVoices, value); }

// Neither function limits the number; 15 is only the fallback handed to the store.
qint64 autoStopMinutes() { return standard().integerValue(Keys::autoStopMinutes, 15); }
void setAutoStopMinutes(qint64 minutes) { standard().set(Keys::autoStopMinutes, minutes); }

MeetingAction meetingAction()
{
    return MeetingActions::fromRawValue(string(Keys::meetingAction).value_or(QString())).value_or(MeetingAction::ask);
}

void setMeetingAction(MeetingAction action) { setRaw(Keys::meetingAction, MeetingActions::rawValue(action)); }

bool stopWhenMeetingEnds() { return boolean(Keys::stopWhenMeetingEnds); }
void setStopWhenMeetingEnds(bool value) { setBool(Keys::stopWhenMeetingEnds, value); }
bool findSpeakers() { return boolean(Keys::findSpeakers); }
void setFindSpeakers(bool value) { setBool(Keys::findSpeakers, value); }
bool autoSummarize() { return boolean(Keys::autoSummarize); }
void setAutoSummarize(bool value) { setBool(Keys::autoSummarize, value); }
bool autoClean() { return boolean(Keys::autoClean); }
void setAutoClean(bool value) { setBool(Keys::autoClean, value); }

OutputLanguage summaryLanguage()
{
    // The optional is passed on whole, so OutputLanguages::from() deals with the missing key
    // itself, with automatic as its fallback.
    return OutputLanguages::from(string(Keys::summaryLanguage), OutputLanguage::automatic);
}

void setSummaryLanguage(OutputLanguage language)
{
    setRaw(Keys::summaryLanguage, OutputLanguages::rawValue(language));
}

QString pauseHotKey() { return HotKeyCombo::stored(Keys::pauseHotKey, HotKeyCombo::defaultPause).displayText(); }

}  // namespace RecordingPrefs
