#include "ui/main/MenuBarPanelModel.h"

#include "library/TranscriptTime.h"
#include "services/Recorder.h"

MenuBarPanelModel::MenuBarPanelModel(Recorder& recorder, QObject* parent) : QObject(parent), recorder_(recorder)
{
    // The recorder announces before it stores; read once the value is in.
    connect(&recorder_, &Recorder::willChange, this, &MenuBarPanelModel::changed, Qt::QueuedConnection);
    connect(&recorder_, &Recorder::phaseChanged, this, &MenuBarPanelModel::changed);
}

QString MenuBarPanelModel::status() const
{
    switch (recorder_.phase()) {
    case Recorder::Phase::preparing: return tr("正在准备录音…");
    case Recorder::Phase::recording: return recorder_.paused() ? tr("录音已暂停") : tr("正在录制");
    case Recorder::Phase::finishing: return tr("正在保存录音…");
    case Recorder::Phase::idle: break;
    }
    return tr("没有在录音");
}

QString MenuBarPanelModel::clock() const
{
    return recorder_.isRecording() ? Transcript::clock(recorder_.elapsed()) : QString();
}

bool MenuBarPanelModel::canStop() const { return recorder_.isRecording(); }

void MenuBarPanelModel::stop()
{
    if (recorder_.isRecording())
        recorder_.stop();  // the recorder owns the task; its state shows here as it goes
}
