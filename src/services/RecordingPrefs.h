#pragma once

#include "library/RecordingKind.h"
#include "services/MeetingAction.h"
#include "services/RecordingSource.h"
#include "services/ScreenMode.h"
#include "summary/OutputLanguage.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class Settings;

// The keys, stored forms and defaults of the recording and processing
// settings. Nothing is cached: every read goes to the store, and a missing
// key, a value of the wrong type or an unknown text reads as the default.
// Every boolean here defaults to true.
namespace RecordingPrefs {

namespace Keys {
inline const QString kind = QStringLiteral("kind");
inline const QString onlineIncludesMic = QStringLiteral("onlineIncludesMic");
inline const QString audioApp = QStringLiteral("audioApp");
inline const QString recentAudioApps = QStringLiteral("recentAudioApps");
inline const QString micDevice = QStringLiteral("micDevice");
inline const QString micDeviceName = QStringLiteral("micDeviceName");
inline const QString screenModeWeb = QStringLiteral("screenMode.web");
inline const QString screenModeMeeting = QStringLiteral("screenMode.meeting");
inline const QString screenRange = QStringLiteral("screenRange");
inline const QString screenCastToken = QStringLiteral("screenCastToken");
inline const QString screenCapture = QStringLiteral("screenCapture");
inline const QString captureSlides = QStringLiteral("captureSlides");
inline const QString pendingOutline = QStringLiteral("pendingOutline");
inline const QString locale = QStringLiteral("locale");
inline const QString notesFolder = QStringLiteral("notesFolder");
inline const QString notesSince = QStringLiteral("notesSince");
inline const QString recognizeVoices = QStringLiteral("recognizeVoices");
inline const QString autoStopMinutes = QStringLiteral("autoStopMinutes");
inline const QString meetingAction = QStringLiteral("meetingAction");
inline const QString stopWhenMeetingEnds = QStringLiteral("stopWhenMeetingEnds");
inline const QString findSpeakers = QStringLiteral("findSpeakers");
inline const QString autoSummarize = QStringLiteral("autoSummarize");
inline const QString autoClean = QStringLiteral("autoClean");
inline const QString summaryLanguage = QStringLiteral("summaryLanguage");
inline const QString onlineRecordsScreen = QStringLiteral("onlineRecordsScreen");  // left by earlier versions
inline const QString recordHotKey = QStringLiteral("recordHotKey");
inline const QString markHotKey = QStringLiteral("markHotKey");
inline const QString pauseHotKey = QStringLiteral("pauseHotKey");
inline const QString updateState = QStringLiteral("updateState");
inline const QString updateLatest = QStringLiteral("updateLatest");
}  // namespace Keys

// The store every operation reads and writes.
Settings& standard();

// Building blocks; other parts that read a boolean of this group use bool() so its default holds.
bool boolean(const QString& key);  // true unless a boolean false is stored
void setBool(const QString& key, bool value);
std::optional<QString> string(const QString& key);
bool setString(const QString& key, const std::optional<QString>& value);  // none removes the key; false: not saved
void setRaw(const QString& key, const QString& rawValue);

RecordingKind kind();
RecordingSource source();
void setSource(RecordingSource source);

bool onlineIncludesMic();
void setOnlineIncludesMic(bool value);

std::optional<QString> audioApp();  // none: the whole computer's sound
void setAudioApp(const std::optional<QString>& app);
QStringList recentAudioApps();
void setRecentAudioApps(const QStringList& apps);

std::optional<QString> micDevice();  // none: the system's default input
void setMicDevice(const std::optional<QString>& device);
std::optional<QString> micDeviceName();
void setMicDeviceName(const std::optional<QString>& name);

// The first read of a source's key decides it once from the earlier single
// setting "onlineRecordsScreen" and stores the answer; mic never records the screen.
ScreenMode screenMode(RecordingSource source);
void setScreenMode(ScreenMode mode, RecordingSource source);
ScreenMode screenMode();  // of the current source

ScreenRange screenRange();
void setScreenRange(ScreenRange range);

// What the desktop's screen cast portal handed back with the last grant: with it the
// next recording gets the same screen or window without the desktop asking again.
std::optional<QString> screenCastToken();
void setScreenCastToken(const std::optional<QString>& token);
// "portal" or "x11" chooses how the screen is read; unset: the portal on Wayland, X11 otherwise.
QString screenCapture();

bool captureSlides();
void setCaptureSlides(bool value);

std::optional<QString> pendingOutline();
void setPendingOutline(const std::optional<QString>& outline);  // stored as given, an empty text too

QString locale();  // the stored speech locale, else defaultLocale()
// What the language pickers offer: every speech language with its name, in list order.
std::vector<std::pair<QString, QString>> speechLanguageOptions();
void setLocale(const QString& locale);
// Picked afresh at each call from the first preferred language and the region.
QString defaultLocale();
QString defaultLocale(const QString& preferredLanguage, const std::optional<QString>& region);

std::optional<QString> notesFolder();  // none: copying notes is off
bool setNotesFolder(const std::optional<QString>& folder);  // false: not saved
std::optional<QDateTime> notesSince();
bool setNotesSince(const std::optional<QDateTime>& since);

bool recognizeVoices();
void setRecognizeVoices(bool value);
qint64 autoStopMinutes();  // 15
void setAutoStopMinutes(qint64 minutes);
MeetingAction meetingAction();
void setMeetingAction(MeetingAction action);
bool stopWhenMeetingEnds();
void setStopWhenMeetingEnds(bool value);
bool findSpeakers();
void setFindSpeakers(bool value);
bool autoSummarize();
void setAutoSummarize(bool value);
bool autoClean();
void setAutoClean(bool value);
OutputLanguage summaryLanguage();
void setSummaryLanguage(OutputLanguage language);

// The pause hot key as the user sees it (default Ctrl+Alt+Super+P), for the notice that
// talking was heard while paused.
QString pauseHotKey();

}  // namespace RecordingPrefs
