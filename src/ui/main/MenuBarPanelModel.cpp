/*
 * Turns the state of the recorder and the app model into the texts, flags and lists of a panel,
 * and passes the panel's actions back to them. Apart from the level history, the shown values are
 * worked out on each read, so the connections made in the constructor decide when the view reads
 * again and under which signal. State that only a RecordingController has is read through a
 * pointer that is null for another recorder, so those getters have an empty or neutral answer.
 * Starting, marking and stopping check the recorder's state again before they act.
 */
#include "ui/main/MenuBarPanelModel.h"

#include "app/model/AppModel.h"
#include "base/DiskSpace.h"
#include "captions/CaptionWindow.h"
#include "library/RecordingKind.h"
#include "library/TranscriptTime.h"
#include "recording/RecordingController.h"
#include "services/RecordingPrefs.h"
#include "services/RecordingSource.h"
#include "ui/main/MainWindowRouter.h"

#include <QGuiApplication>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int barCount = 12;
constexpr double barsHigh = 22;
constexpr double barLow = 3;

}  // namespace

// The focus window is noted in the initializer list, so the model must be built before the panel
// takes the focus; built later, it would remember the panel itself and hand the keys back to it.
MenuBarPanelModel::MenuBarPanelModel(AppModel& model, CaptionWindow* captions, QObject* parent)
    : QObject(parent), model_(model), recorder_(qobject_cast<RecordingController*>(&model.recorder())),
      captions_(captions), keysBefore_(QGuiApplication::focusWindow()), history_(barCount, 0.1)
{
    Recorder& recorder = model_.recorder();
    const auto all = [this] { emit changed(); };
    // The base recorder announces before it stores: read once the value is in.
    connect(&recorder, &Recorder::willChange, this, all, Qt::QueuedConnection);
    connect(&recorder, &Recorder::phaseChanged, this, all);
    connect(&recorder, &Recorder::marksChanged, this, all);
    connect(&recorder, &Recorder::segmentsChanged, this, &MenuBarPanelModel::liveChanged);
    connect(&model_, &AppModel::hotKeysChanged, this, all);
    connect(&model_, &AppModel::sessionsChanged, this, &MenuBarPanelModel::recentsChanged);
    connect(&model_, &AppModel::jobsChanged, this, &MenuBarPanelModel::recentsChanged);
    connect(&model_, &AppModel::settingChanged, this, all);
    if (recorder_) {
        // One loop can take these signals because they share a signature; a signal with other
        // parameters would break the deduced list type. pausedChanged and noticesChanged are
        // connected again below, since they also move properties that notify through clockChanged
        // or liveChanged.
        for (const auto signal : {&RecordingController::currentChanged, &RecordingController::pausedChanged,
                                  &RecordingController::noticesChanged, &RecordingController::screenChanged,
                                  &RecordingController::diskChanged, &RecordingController::meetingEndsInChanged})
            connect(recorder_, signal, this, all);
        connect(recorder_, &RecordingController::pausedChanged, this, &MenuBarPanelModel::clockChanged);
        connect(recorder_, &RecordingController::elapsedChanged, this, &MenuBarPanelModel::clockChanged);
        connect(recorder_, &RecordingController::volatileTextChanged, this, &MenuBarPanelModel::liveChanged);
        connect(recorder_, &RecordingController::noticesChanged, this, &MenuBarPanelModel::liveChanged);
        connect(recorder_, &RecordingController::levelChanged, this, &MenuBarPanelModel::levelArrived);
    }
    if (captions_)
        connect(captions_, &CaptionWindow::openChanged, this, all);
}

bool MenuBarPanelModel::busy() const { return model_.recorder().isBusy(); }

// Idle gives "spinner" too, so the mark means something only while busy() holds.
QString MenuBarPanelModel::statusMark() const
{
    const Recorder& r = model_.recorder();
    if (r.isRecording())
        return r.paused() ? u"paused"_s : u"recording"_s;
    return u"spinner"_s;
}

QString MenuBarPanelModel::status() const
{
    const Recorder& r = model_.recorder();
    switch (r.phase()) {
    case Recorder::Phase::recording: return r.paused() ? tr("已暂停") : tr("录制中");
    case Recorder::Phase::preparing: return r.preparingStatus();
    case Recorder::Phase::finishing: return tr("正在保存…");
    case Recorder::Phase::idle: break;
    }
    return {};
}

// With no current recording this falls to the globe, the same as any kind other than in person.
QString MenuBarPanelModel::kindSymbol() const
{
    const auto current = model_.recorder().current();
    return current && current->kind == RecordingKind::inPerson ? u"mic"_s : u"globe"_s;
}

QString MenuBarPanelModel::kindLine() const
{
    const auto current = model_.recorder().current();
    if (!current)
        return u" · "_s;
    QString language;
    for (const auto& [id, name] : RecordingPrefs::speechLanguageOptions())
        if (id == current->locale) {
            language = name;
            break;
        }
    return RecordingKinds::label(current->kind) + u" · "_s + language;
}

QString MenuBarPanelModel::clock() const { return Transcript::clock(model_.recorder().elapsed()); }

// The pause button's title, symbol and tip are all chosen by this too, so they turn over together
// with the clock.
bool MenuBarPanelModel::clockDimmed() const { return model_.recorder().isRecording() && model_.recorder().paused(); }

// The square root lifts quiet levels: 0.04 gives 0.28 and 0.25 gives 0.7, while everything from
// about 0.51 up is held at 1. The finite check comes first because NaN would pass the comparison
// with 0.
double MenuBarPanelModel::barValue(double level)
{
    if (!std::isfinite(level) || level < 0)
        level = 0;
    return std::min(std::sqrt(level) * 1.4, 1.0);
}

double MenuBarPanelModel::barHeight(double level) { return std::max(barValue(level) * barsHigh, barLow); }

// The history holds barValue() results, not heights, so the scaling and the floor of barHeight()
// are applied here on reading: 0.7 becomes 15.4.
QVariantList MenuBarPanelModel::bars() const
{
    QVariantList list;
    for (const double v : history_)
        list.append(std::max(v * barsHigh, barLow));
    return list;
}

// Dropping the oldest value before adding the newest keeps the history at barCount entries, so the
// row shifts by one bar with each level.
void MenuBarPanelModel::levelArrived()
{
    history_.erase(history_.begin());
    history_.push_back(barValue(recorder_ ? recorder_->level() : 0.0));
    emit barsChanged();
}

// Pairs with liveNewest() so that no text shows twice. With finals A, B, C and volatile text D,
// from is 1 and to is 3: this gives "BC" and the newest is D. Without D, to is 2: this gives "B"
// and the newest is C. A single final without volatile text gives an empty range.
QString MenuBarPanelModel::liveOlder() const
{
    const std::vector<TranscriptSegment> segments = model_.recorder().segments();
    const size_t from = segments.size() > 2 ? segments.size() - 2 : 0;
    const QString volatileText = recorder_ ? recorder_->volatileText() : QString();
    // With volatile text both finals are older; without it the last final is the newest.
    const size_t to = volatileText.isEmpty() && !segments.empty() ? segments.size() - 1 : segments.size();
    QString older;
    for (size_t i = from; i < to; ++i)
        older += segments[i].text;
    return older;
}

// Falls back in order: text still being recognized, then the last final segment, then a line that
// tells a recorder without live text from one that has heard nothing yet.
QString MenuBarPanelModel::liveNewest() const
{
    if (recorder_ && !recorder_->volatileText().isEmpty())
        return recorder_->volatileText();
    const std::vector<TranscriptSegment> segments = model_.recorder().segments();
    if (!segments.empty())
        return segments.back().text;
    return recorder_ && recorder_->withoutLiveText() ? tr("只录声音，没有实时文字") : tr("等待声音…");
}

QString MenuBarPanelModel::slidesText() const
{
    return recorder_ && recorder_->recordsScreen() ? tr("%n 张", nullptr, int(recorder_->slideCount())) : QString();
}

QString MenuBarPanelModel::marksText() const { return tr("%n 个", nullptr, int(model_.recorder().marks().size())); }

QString MenuBarPanelModel::diskText() const
{
    const auto free = recorder_ ? recorder_->diskFree() : std::nullopt;
    return free ? tr("剩 %1").arg(DiskSpace::sizeText(*free)) : QString();
}

bool MenuBarPanelModel::showsCaptionSwitch() const { return recorder_ && !recorder_->withoutLiveText(); }
bool MenuBarPanelModel::captionsOpen() const { return captions_ && captions_->isOpen(); }
QString MenuBarPanelModel::captionsTitle() const { return captionsOpen() ? tr("关字幕窗") : tr("字幕窗"); }

// The checks are independent rather than a choice, so several notices can stand together, in this
// order. Another kind of recorder has none.
QStringList MenuBarPanelModel::notices() const
{
    QStringList list;
    if (!recorder_)
        return list;
    if (const auto& mic = recorder_->micNotice())
        list << *mic;
    if (const auto left = recorder_->meetingEndsIn())
        list << tr("会议好像结束了，%1 秒后停止").arg(*left);
    if (recorder_->isSilent())
        list << tr("已经一分钟没录到声音了");
    if (recorder_->screenHidden())
        list << tr("录的窗口被挡住了，画面可能是白的：露出一角就好");
    if (recorder_->resumeHint())
        list << tr("听起来又开始讲了，要接着录就点「继续」");
    return list;
}

// Marking is refused during a pause, but pausing is not, because the same button also resumes.
bool MenuBarPanelModel::canMark() const { return model_.recorder().isRecording() && !model_.recorder().paused(); }
bool MenuBarPanelModel::canPause() const { return model_.recorder().isRecording(); }
bool MenuBarPanelModel::canStop() const { return model_.recorder().isRecording(); }
QString MenuBarPanelModel::pauseTitle() const { return clockDimmed() ? tr("继续") : tr("暂停"); }
QString MenuBarPanelModel::pauseSymbol() const { return clockDimmed() ? u"play.fill"_s : u"pause.fill"_s; }

QString MenuBarPanelModel::markTip() const
{
    return tr("标记这里是重点（%1），报告里会单独写出来").arg(model_.hotKey(AppModel::HotKeyRole::mark).displayText());
}

QString MenuBarPanelModel::pauseTip() const
{
    const QString key = model_.hotKey(AppModel::HotKeyRole::pause).displayText();
    return clockDimmed() ? tr("接着录，录进同一条录音（%1）").arg(key)
                         : tr("暂停录制，声音、文字和画面都先不录；计时也停住（%1）").arg(key);
}

// The order must stay that of allCases: startSource() takes a position in this list and looks it
// up there.
QVariantList MenuBarPanelModel::sources() const
{
    QVariantList list;
    const RecordingSource next = RecordingPrefs::source();
    for (const RecordingSource source : RecordingSources::allCases) {
        const QString title = RecordingSources::title(source);
        list.append(QVariantMap{{u"title"_s, title},
                                {u"symbol"_s, RecordingSources::symbol(source)},
                                {u"isNext"_s, source == next},
                                {u"tip"_s, tr("用「%1」开始录制").arg(title)}});
    }
    return list;
}

QString MenuBarPanelModel::hint() const
{
    return tr("按 %1 用「%2」开始")
        .arg(model_.hotKey(AppModel::HotKeyRole::record).displayText(), RecordingSources::title(RecordingPrefs::source()));
}

QString MenuBarPanelModel::errorMessage() const
{
    return recorder_ && recorder_->errorMessage() ? *recorder_->errorMessage() : QString();
}

// Takes the front of the model's list without sorting, so the order is the model's. The bound
// covers a library with fewer than three recordings, and a recording counts as running when the
// model holds a job under its id.
QVariantList MenuBarPanelModel::recents() const
{
    QVariantList list;
    const auto& sessions = model_.sessions();
    for (size_t i = 0; i < std::min<size_t>(3, sessions.size()); ++i) {
        const SessionMeta& meta = sessions[i];
        list.append(QVariantMap{{u"id"_s, meta.id},
                                {u"title"_s, meta.title},
                                {u"duration"_s, Transcript::clock(meta.duration)},
                                {u"running"_s, model_.jobs().contains(meta.id)}});
    }
    return list;
}

void MenuBarPanelModel::startSource(int index)
{
    if (busy() || index < 0 || index >= int(RecordingSources::allCases.size()))
        return;
    // The source is stored before the start, which is handed none of its own. It thereby also
    // becomes the one sources() marks as next and hint() names, and the signal below has both read
    // again.
    RecordingPrefs::setSource(RecordingSources::allCases[size_t(index)]);
    model_.startRecordingFromSetup();
    emit changed();
}

// The remembered window is dropped before the panel closes: a handBackKeys() call during the
// closing then finds nothing, and cannot pull the focus away from the main window shown last.
// openMain() and openSettings() keep the same order.
void MenuBarPanelModel::openRecording(const QString& id)
{
    keysBefore_ = nullptr;  // the main window is asked for, once
    if (close)
        close();
    MainWindowRouter::shared().show(Route::session(id));
}

void MenuBarPanelModel::openMain()
{
    keysBefore_ = nullptr;  // the main window is asked for, once
    if (close)
        close();
    MainWindowRouter::shared().show();
}

void MenuBarPanelModel::openSettings()
{
    keysBefore_ = nullptr;  // the main window is asked for, once
    if (close)
        close();
    MainWindowRouter::shared().show(Route::settings());
}

void MenuBarPanelModel::quitApp()
{
    if (quit)
        quit();
}

// isRecording() also holds during a pause, so the captions can be switched then, but not while
// preparing or saving.
void MenuBarPanelModel::toggleCaptions()
{
    if (captions_ && model_.recorder().isRecording() && showsCaptionSwitch())
        captions_->toggle();
}

void MenuBarPanelModel::mark()
{
    if (canMark())
        model_.markHotKeyPressed(true);
}

void MenuBarPanelModel::togglePause() { model_.pausePressed(); }

void MenuBarPanelModel::stop()
{
    if (canStop())
        model_.stopRecording();
}

// The pointer is null when no window of this app had the focus at the start, when that window has
// been destroyed, or when an action asked for the main window instead. A hidden window is left
// alone too.
void MenuBarPanelModel::handBackKeys()
{
    if (keysBefore_ && keysBefore_->isVisible())
        MainWindowRouter::activate(keysBefore_);
}
