#pragma once

#include "library/SessionStore.h"
#include "NotificationServer.h"
#include "platform/audio/SoundDaemon.h"
#include "platform/audio/SpeechSamples.h"
#include "platform/desktop/DesktopNotifications.h"
#include "Probe.h"
#include "recording/RecordingController.h"
#include "services/Notifier.h"
#include "support/TempHome.h"

#include <QProcess>
#include <QString>

#include "support/Testing.h"

#include <functional>
#include <memory>
#include <optional>

// Waits for a condition with a deadline, letting main-thread events through.
bool waitFor(const std::function<bool()>& done, int milliseconds = 30'000);

// Of the words in `reference`, the share that `heard` contains (case and punctuation ignored).
double wordRecall(const QString& reference, const QString& heard);
QString joinedText(const std::vector<TranscriptSegment>& segments);

// The recorder as the app has it, against a private PulseAudio daemon (its
// virtual microphone and computer output), a library in a private home, and a
// private notification bus whose server records every notice.
class RecorderTest : public ::testing::Test, protected NotificationBus {
protected:
    void SetUp() override;
    void TearDown() override;

    // The store and recorder on another library root (a small disk, say).
    void useLibrary(const QString& root);

    // Starts and waits; true when the recorder then records.
    bool begin(RecordingKind kind, bool includesMic, const QString& locale, ScreenMode screen = ScreenMode::off);
    // Stops and gives what `finished` sent.
    std::optional<SessionMeta> end();
    // Waits for a stop the recorder made by itself.
    std::optional<SessionMeta> waitForAutomaticStop(int milliseconds = 30'000);

    QProcess* play(const Speech& speech, const QString& sink);
    bool played(QProcess* player) { return waitFor([&] { return player->state() == QProcess::NotRunning; }); }
    bool elapsedReaches(double seconds) { return waitFor([&] { return recorder->elapsed() >= seconds; }); }
    // When the video's first picture came, on the recording's time line, once it has: on a busy machine
    // the screen's start (the encoder's set-up, the first look) comes seconds after the sound's, and a
    // script timed from the sound's start would show its first part before the video begins.
    std::optional<double> videoBegins();
    Speech speech(const QString& name, const QString& text) { return makeSpeech(home.path(), name, text); }

    // The remapped microphone going away and coming back.
    bool unloadMicrophone();
    bool loadMicrophone();

    // The titles the notification server was sent, in order.
    QStringList noticeTitles() const;

    TempHome home;
    std::unique_ptr<SoundDaemon> daemon;
    std::unique_ptr<DesktopNotifications> desktop;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<SessionStore> store;
    std::unique_ptr<RecordingController> recorder;
    std::vector<SessionMeta> finished;
};
