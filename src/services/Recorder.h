#pragma once

#include "library/Mark.h"
#include "library/RecordingKind.h"
#include "library/SessionMeta.h"
#include "library/TranscriptSegment.h"
#include "services/ScreenMode.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

// What the app core uses of the recorder: its published state, the event of a
// finished recording, and the operations the model's actions call. The recorder
// of the recording engine derives from it; this base is a recorder that never
// records (idle, nothing current), which is all the app core may assume until
// one is plugged in.
class Recorder : public QObject {
    Q_OBJECT

public:
    enum class Phase { preparing, idle, recording, finishing };
    Q_ENUM(Phase)

    using QObject::QObject;

    virtual Phase phase() const { return Phase::idle; }
    virtual QString preparingStatus() const { return {}; }  // while preparing
    bool isBusy() const { return phase() != Phase::idle; }
    bool isRecording() const { return phase() == Phase::recording; }  // paused counts as recording
    virtual double elapsed() const { return 0; }
    virtual bool paused() const { return false; }
    // The recording in progress; none while nothing is recorded.
    virtual std::optional<SessionMeta> current() const { return std::nullopt; }
    bool isRecording(const QString& id) const;  // that recording is the one in progress
    virtual std::vector<TranscriptSegment> segments() const { return {}; }  // the live transcript's finals
    virtual std::vector<Mark> marks() const { return {}; }
    // The recording handed over last was stopped because the disk ran low (until the
    // next start): that stop has told the user it is saved, so it is kept as it is.
    virtual bool stoppedForLowDisk() const { return false; }

    // Starts a recording when idle; failures show in the recorder's own state.
    virtual QCoro::Task<> start(RecordingKind kind, bool includesMic, std::optional<QString> app, ScreenMode screen,
                                QString locale, std::optional<QString> title);
    // Returns once the recording is saved and `finished` was sent.
    virtual QCoro::Task<> stop();
    virtual void togglePause() {}
    // The new mark's index while recording and not paused, else none.
    virtual std::optional<size_t> addMark(const QString& note);
    virtual void updateMark(const QString& session, double time, const std::optional<QString>& note,
                            const std::optional<MarkKind>& kind);
    // Rebuilds a recording left in the state "recording" and gives its ready meta.
    // One whose owner still runs (RecordingLock), or that is no longer in the
    // state "recording", is left alone: its meta comes back as it was given.
    virtual QCoro::Task<SessionMeta> recover(SessionMeta meta);

signals:
    void willChange();  // before any published value changes
    void phaseChanged();
    void segmentsChanged();
    void marksChanged();
    void finished(const SessionMeta& meta);  // on the main thread, once the recording is ready
};
