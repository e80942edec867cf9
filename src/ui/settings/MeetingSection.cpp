/*
 * Keeps the two meeting preferences and finds out whether window titles can be read. Both
 * preferences are loaded at construction and stored on each real change. The title check runs once
 * at the start and again whenever the pane is activated, and its answer only affects the footer.
 */
#include "ui/settings/MeetingSection.h"

#include "base/Background.h"
#include "meetings/MeetingScan.h"
#include "platform/windows/WindowList.h"
#include "services/RecordingPrefs.h"
#include "ui/settings/SettingsPane.h"

MeetingSection::MeetingSection(SettingsPane& pane, QObject* parent)
    : QObject(parent),
      action_(MeetingActions::rawValue(RecordingPrefs::meetingAction())),
      stopAtEnd_(RecordingPrefs::stopWhenMeetingEnds())
{
    actions_.assign({{tr("问我要不要录"), MeetingActions::rawValue(MeetingAction::ask)},
                     {tr("直接开始录"), MeetingActions::rawValue(MeetingAction::record)},
                     {tr("不管"), MeetingActions::rawValue(MeetingAction::off)}});
    actions_.select(action_);
    connect(&pane, &SettingsPane::activated, this, &MeetingSection::refresh);
    refresh();
}

// Dropping the flag tells a refresh still waiting that the section is gone.
MeetingSection::~MeetingSection() { alive_.reset(); }

QString MeetingSection::footer() const
{
    QString text = tr("Zoom、Teams、Webex、Slack、Discord 等开始用麦克风时，Orlatch 会发现会议开始了；浏览器里的 Google Meet、网页版 Teams 也行。录下的是那个 App 的声音加你的麦克风。直接开始录时只录声音，要录屏请在提示里点「录这个会议」。会议结束（那个 App 不再用麦克风、也没有声音）后倒数 15 秒停止，可以点「继续录」。");
    // Both additions need a failed title check; the session type only picks the explanation, so a
    // Wayland session where titles can be read gets neither.
    if (!readsTitles_ && WindowList::isWaylandSession())
        text += tr("Wayland 桌面不让别的程序读窗口标题，所以浏览器里的会议只在 X11（Xorg）会话里能发现；Zoom、Teams 这些 App 照样能发现。");
    else if (!readsTitles_)
        text += tr("要发现浏览器里的会议，需要能读到别的窗口的标题：在 X11 桌面会话里才行。");
    return text;
}

void MeetingSection::chooseAction(const QString& raw)
{
    // Text that names no known action is ignored, so only valid values reach the preferences.
    const auto action = MeetingActions::fromRawValue(raw);
    if (!action || raw == action_)
        return;
    action_ = raw;
    RecordingPrefs::setMeetingAction(*action);
    actions_.select(raw);
}

void MeetingSection::setStopAtEnd(bool on)
{
    if (on == stopAtEnd_)
        return;
    stopAtEnd_ = on;
    RecordingPrefs::setStopWhenMeetingEnds(on);
    emit changed();
}

QCoro::Task<> MeetingSection::refresh()
{
    // The coroutine holds only a weak reference, so waiting for the answer does not keep the flag
    // alive.
    const std::weak_ptr<bool> alive = alive_;
    auto asking = inBackground([] { return MeetingScan::canReadWindowTitles(); });
    const bool now = co_await std::move(asking);
    // The flag is tested first: once it is gone, reading readsTitles_ would touch a destroyed
    // object.
    if (!alive.lock() || now == readsTitles_)
        co_return;
    readsTitles_ = now;
    emit changed();
}
