#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class AppModel;
class InputDeviceList;
class RecordSetup;
class SoundChecker;

// The record page's frame: the setup while the recorder is idle, the live view
// from the first moment of a start until the recording is saved, with the
// "录制中" header above the live view. The setup is made afresh each time the
// recorder returns to idle, so it reads the settings again then.
class RecordPaneModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QString headerTrailing READ headerTrailing NOTIFY changed)
    Q_PROPERTY(QObject* setup READ setupObject NOTIFY setupChanged)

public:
    // `checker`: the sound check the setup shows; none shows no sound check.
    // Without `mics` and `checker` the app's shared ones are used when the
    // model's recorder is the app's own.
    explicit RecordPaneModel(AppModel& model, QObject* parent = nullptr);
    RecordPaneModel(AppModel& model, InputDeviceList& mics, SoundChecker* checker, QObject* parent = nullptr);

    bool busy() const;
    QString headerTitle() const;     // "录制中" while busy, else empty
    QString headerTrailing() const;  // "<record hot key> 停止" only while recording
    // What the live view, still to come, will hold.
    RecordSetup* setup() const;
    QObject* setupObject() const;

signals:
    void changed();
    void setupChanged();

private:
    void phaseMoved();

    AppModel& model_;
    InputDeviceList* mics_ = nullptr;
    SoundChecker* checker_ = nullptr;
    QPointer<RecordSetup> setup_;
};
