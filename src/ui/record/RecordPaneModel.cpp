/*
 * Keeps a RecordSetup in place while the recorder is idle and gives the page its header texts.
 * Both constructors tie the recorder's phase to phaseMoved(), which makes or drops the setup and
 * then emits changed(). The header texts are computed from the recorder at each read, so no phase
 * is stored here.
 */
#include "ui/record/RecordPaneModel.h"

#include "app/model/AppModel.h"
#include "recording/InputDevices.h"
#include "recording/RecordingController.h"
#include "recording/SoundChecker.h"
#include "services/Recorder.h"
#include "ui/record/RecordSetup.h"

RecordPaneModel::RecordPaneModel(AppModel& model, QObject* parent) : QObject(parent), model_(model)
{
    // The sound check listens only beside the app's own recorder.
    mics_ = &InputDeviceList::shared();
    if (dynamic_cast<RecordingController*>(&model_.recorder()))
        checker_ = &SoundChecker::shared();
    connect(&model_.recorder(), &Recorder::phaseChanged, this, &RecordPaneModel::phaseMoved);
    connect(&model_, &AppModel::hotKeysChanged, this, &RecordPaneModel::changed);
    // No phase change has been signalled yet, so the first setup is made by this call.
    phaseMoved();
}

RecordPaneModel::RecordPaneModel(AppModel& model, InputDeviceList& mics, SoundChecker* checker, QObject* parent)
    : QObject(parent), model_(model), mics_(&mics), checker_(checker)
{
    connect(&model_.recorder(), &Recorder::phaseChanged, this, &RecordPaneModel::phaseMoved);
    connect(&model_, &AppModel::hotKeysChanged, this, &RecordPaneModel::changed);
    phaseMoved();
}

void RecordPaneModel::phaseMoved()
{
    if (busy() && setup_) {
        // The start may have come from this very setup, still on the call stack, so it is deleted
        // later. The pointer is cleared before the signal so that readers get null.
        setup_->deleteLater();
        setup_ = nullptr;
        emit setupChanged();
    } else if (!busy() && !setup_ && mics_) {
        setup_ = new RecordSetup(model_, dynamic_cast<RecordingController*>(&model_.recorder()), *mics_, checker_, this);
        emit setupChanged();
    }
    // Emitted even when busy() stays the same, since going from starting to recording changes
    // headerTrailing().
    emit changed();
}

RecordSetup* RecordPaneModel::setup() const { return setup_.data(); }

QObject* RecordPaneModel::setupObject() const { return setup_.data(); }

bool RecordPaneModel::busy() const { return model_.recorder().isBusy(); }

QString RecordPaneModel::headerTitle() const { return busy() ? tr("录制中") : QString(); }

QString RecordPaneModel::headerTrailing() const
{
    if (!model_.recorder().isRecording())
        return {};
    return tr("%1 停止").arg(model_.hotKey(AppModel::HotKeyRole::record).displayText());
}

