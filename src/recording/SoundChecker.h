#pragma once

#include "recording/AudioCapture.h"
#include "recording/SoundCheck.h"
#include "recording/SoundMeter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

class QWindow;
class Recorder;

// The listen check before a recording: while the record pane shows its sound
// check for the sources of the next recording and nothing records, a capture
// of its own (levels only) measures the microphone and the computer's sound
// apart and gives one note per source and an echo warning. It stops after its
// run length, whenever the panel is hidden, the app or its main window is out
// of view, the welcome guide covers the window or a recording starts, and
// starts again by itself when those pass. Main thread only.
class SoundChecker : public QObject {
    Q_OBJECT

public:
    using Sources = AudioCapture::Sources;

    inline static const QString heardSystemKey = QStringLiteral("soundCheck.heardSystem");
    inline static const QString runLengthKey = QStringLiteral("KestSoundCheckSeconds");

    // The app's checker, following the app's recorder.
    static SoundChecker& shared();
    explicit SoundChecker(Recorder& recorder, QObject* parent = nullptr);
    ~SoundChecker() override;

    // --- Published for the panel (willChange() first, then changed() or levelsChanged()) ---
    bool running() const { return running_; }
    bool expired() const { return expired_; }
    float micLevel() const { return micLevel_; }
    float systemLevel() const { return systemLevel_; }
    const std::optional<SoundCheck::Note>& micNote() const { return micNote_; }
    const std::optional<SoundCheck::Note>& systemNote() const { return systemNote_; }
    bool echo() const { return echo_; }
    const std::optional<QString>& failure() const { return failure_; }
    const std::optional<Sources>& setup() const { return setup_; }

    void show(const Sources& sources);  // the panel is shown, or its sources changed
    void hide();
    void restart();  // check again after expiry
    void setGuideShowing(bool showing);
    void stop();     // ends the check capture now

    // The main window the check must be seen in; the main window registers itself here.
    void setMainWindow(QWindow* window);

signals:
    void willChange();
    void changed();
    void levelsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reconsider();
    void start(const Sources& sources);
    static QCoro::Task<> open(QPointer<SoundChecker> self, Sources sources);
    void didStart(const Sources& sources);
    void tick();
    void refreshNotes();
    void refreshAppOpen();
    void refreshEcho();
    void devicesChanged();
    bool windowInView() const;
    static bool speakersBuiltIn();
    static bool heardSystem();
    double now() const;
    double runLength();

    template <class T>
    void publish(T& field, const T& value);

    bool running_ = false;
    bool expired_ = false;
    float micLevel_ = 0;
    float systemLevel_ = 0;
    std::optional<SoundCheck::Note> micNote_;
    std::optional<SoundCheck::Note> systemNote_;
    bool echo_ = false;
    std::optional<QString> failure_;
    std::optional<Sources> setup_;

    Recorder& recorder_;
    AudioCapture capture_;
    std::optional<Sources> active_;
    std::optional<Sources> opening_;  // a start under way
    bool visible_ = false;
    bool guideShowing_ = false;
    bool recorderIdle_ = true;
    double startedAt_ = 0;
    // The Linux desktop has no microphone permission to ask for: access is always granted.
    bool micAllowed_ = true;
    SoundMeter mic_;
    SoundMeter system_;
    bool appOpen_ = true;
    int ticks_ = 0;
    qint64 lastCallbacks_ = -1;
    std::optional<Sources> failedFor_;
    bool watchingDevices_ = false;
    QTimer timer_;
    QPointer<QWindow> mainWindow_;
    std::optional<double> runLength_;  // read at the first tick
};
