#include "ui/record/RecordPaneModel.h"

#include "app/model/AppModel.h"
#include "services/Recorder.h"

RecordPaneModel::RecordPaneModel(AppModel& model, QObject* parent) : QObject(parent), model_(model)
{
    connect(&model_.recorder(), &Recorder::phaseChanged, this, &RecordPaneModel::changed);
    connect(&model_, &AppModel::hotKeysChanged, this, &RecordPaneModel::changed);
}

bool RecordPaneModel::busy() const { return model_.recorder().isBusy(); }

QString RecordPaneModel::headerTitle() const { return busy() ? tr("录制中") : QString(); }

QString RecordPaneModel::headerTrailing() const
{
    if (!model_.recorder().isRecording())
        return {};
    return tr("%1 停止").arg(model_.hotKey(AppModel::HotKeyRole::record).displayText());
}

QString RecordPaneModel::placeholder() const
{
    return busy() ? tr("这里会显示正在进行的录音：时间、音量、提醒和控制按钮。")
                  : tr("这里会显示录音设置：选择录什么，然后开始录音。");
}
