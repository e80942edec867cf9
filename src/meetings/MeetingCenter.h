#pragma once

#include "meetings/MeetingDetector.h"
#include "meetings/MeetingScan.h"
#include "services/MeetingAction.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class MeetingCard;
class RecordingController;

// Notices online meetings and acts on them by the meeting setting: offers to
// record on the meeting card, records at once, or does nothing. It also links
// the recorder's meeting-end countdown to the card, carries the user's refusal
// of an automatic recording to the after-recording chain, and runs the card's
// demonstration switch. Main thread only.
class MeetingCenter : public QObject {
    Q_OBJECT

public:
    static MeetingCenter& shared();  // over the app's recorder and the shared card

    MeetingCenter(std::shared_ptr<RecordingController> recorder, MeetingCard& card, QObject* parent = nullptr);
    ~MeetingCenter() override;

    // Binds the model (held weakly), starts the 2 s scan and follows the recorder.
    // The scan rests while no app takes audio input (no meeting can be going on) or
    // the setting is off, and goes on when a stream comes or goes or the setting changes.
    void start(AppModel& model);
    // One scan-and-decide pass: the scan on a worker, the decision back on this thread.
    void tick();
    bool isScanning() const { return timer_.isActive(); }
    // True once, for the recording the user refused on the card.
    bool consumeDiscard(const QString& id);

    const MeetingDetector& detector() const { return detector_; }
    const std::optional<QString>& discardID() const { return discardID_; }

private:
    // One automatically started recording, as the card's choice knows it.
    struct AutoRecording {
        std::optional<QString> id;  // known once the recorder has its record
        bool refused = false;
        bool finished = false;  // the after-recording handler has had it
    };

    void decide(const QSet<QString>& inputApps, const QList<MeetingScan::Meeting>& meetings, double now);
    void act(const MeetingScan::Meeting& meeting, MeetingAction action);
    void recordAtOnce(const MeetingScan::Meeting& meeting);
    void refuse(const std::shared_ptr<AutoRecording>& recording);
    void countdownChanged();
    void showDemo(const QString& which);
    void resume();

    std::shared_ptr<RecordingController> recorder_;
    MeetingCard& card_;
    MeetingDetector detector_;
    QTimer timer_;
    bool looking_ = false;  // a scan is under way
    QPointer<AppModel> model_;
    std::optional<QString> discardID_;
    std::optional<int> lastCountdown_;
    QList<std::weak_ptr<AutoRecording>> autoRecordings_;
    QList<QMetaObject::Connection> bag_;
    // The sound server's stream notices, which come on its own thread.
    struct Wake;
    std::shared_ptr<Wake> wake_;
};
