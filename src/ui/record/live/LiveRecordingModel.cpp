/*
 * Sits between the recorder and the live recording view: recorder, settings and caption window
 * signals come in, and a few broader signals go out that make the view read its properties again.
 * Most getters compute their value from the recorder at the time of the call, so a new getter
 * needs its source connected in the constructor to the signal its property names. Segments and
 * volatile text are instead pushed into transcript_, which keeps its own rows. Controls check
 * their condition where needed and then pass the action to AppModel, the recorder or the caption
 * window. The note field and the ask popover are the state kept here, and both decide returnStops.
 */
#include "ui/record/live/LiveRecordingModel.h"

#include "app/model/AppModel.h"
#include "base/DiskSpace.h"
#include "captions/CaptionWindow.h"
#include "library/RecordingKind.h"
#include "library/TranscriptTime.h"
#include "recording/RecordingController.h"
#include "services/RecordingPrefs.h"
#include "ui/record/live/LiveAskModel.h"
#include "ui/record/live/LiveTranscriptModel.h"

#include <QDesktopServices>
#include <QQmlExtensionPlugin>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

// Whoever shows the live view has its views' C++ types too (the preview picture).
Q_IMPORT_QML_PLUGIN(Orlatch_Record_LivePlugin)

namespace {

// A new note lands on the mark just set when that mark is younger than this.
constexpr double noteJoinsMarkWithin = 20;

}  // namespace

LiveRecordingModel::LiveRecordingModel(AppModel& model, RecordingController& recorder, CaptionWindow* captions,
                                       QObject* parent)
    : QObject(parent), model_(model), recorder_(recorder), captions_(captions),
      transcript_(new LiveTranscriptModel(this))
{
    // The recorder announces before it stores: what it announces is read once the value is in.
    const auto all = [this] { emit changed(); };
    connect(&recorder_, &Recorder::phaseChanged, this, all);
    connect(&recorder_, &Recorder::marksChanged, this, all);
    connect(&recorder_, &RecordingController::currentChanged, this, all);
    // The clock has a signal of its own, so a pause or resume has to announce it separately.
    connect(&recorder_, &RecordingController::pausedChanged, this, [this] {
        emit changed();
        emit clockChanged();
    });
    // Whether there is live text is read again with the notices, so transcript_ switches its empty
    // text along with them.
    connect(&recorder_, &RecordingController::noticesChanged, this, [this] {
        emit changed();
        transcript_->setLive(!recorder_.withoutLiveText());
    });
    // Source, scope and visibility of the preview notify through changed, while the picture and
    // its width notify through previewChanged; a screen change can touch both groups.
    connect(&recorder_, &RecordingController::screenChanged, this, [this] {
        emit changed();
        emit previewChanged();
    });
    connect(&recorder_, &RecordingController::diskChanged, this, all);
    connect(&recorder_, &RecordingController::meetingEndsInChanged, this, all);
    connect(&recorder_, &RecordingController::elapsedChanged, this, &LiveRecordingModel::clockChanged);
    connect(&recorder_, &RecordingController::levelChanged, this, &LiveRecordingModel::levelChanged);
    connect(&recorder_, &Recorder::segmentsChanged, this, &LiveRecordingModel::followSegments);
    connect(&recorder_, &RecordingController::volatileTextChanged, this,
            [this] { transcript_->setVolatileText(recorder_.volatileText()); });
    connect(&model_, &AppModel::hotKeysChanged, this, all);
    // These two settings are the ones safetyLine reads; other keys would only cause needless
    // refreshes.
    connect(&model_, &AppModel::settingChanged, this, [this](const QString& key) {
        if (key == RecordingPrefs::Keys::autoStopMinutes || key == RecordingPrefs::Keys::captureSlides)
            emit changed();
    });
    // Without a caption window there is no sender to connect to.
    if (captions_)
        connect(captions_, &CaptionWindow::openChanged, this, all);
    // The connections report later changes only. The model may be created while a recording is
    // already running, so the present state is copied in once here.
    transcript_->setLive(!recorder_.withoutLiveText());
    followSegments();
    transcript_->setVolatileText(recorder_.volatileText());
}

// transcript_ and ask_ are children of this object, so QObject deletes them.
LiveRecordingModel::~LiveRecordingModel() = default;

// The whole list is handed over each time; setSegments itself finds out what is new and which rows
// to touch.
void LiveRecordingModel::followSegments() { transcript_->setSegments(recorder_.segments()); }

// Defined here and not in the header because the conversion to QObject needs the full type, which
// the header only declares.
QObject* LiveRecordingModel::askObject() const { return ask_; }
QObject* LiveRecordingModel::transcriptObject() const { return transcript_; }

QString LiveRecordingModel::phase() const
{
    switch (recorder_.phase()) {
    case Recorder::Phase::preparing: return u"preparing"_s;
    case Recorder::Phase::idle: return u"idle"_s;
    case Recorder::Phase::recording: return u"recording"_s;
    case Recorder::Phase::finishing: return u"finishing"_s;
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new phase is not handled.
    return u"idle"_s;
}

bool LiveRecordingModel::recording() const { return recorder_.isRecording(); }
// The recorder's paused flag counts only during a recording, so no other phase shows as paused.
bool LiveRecordingModel::paused() const { return recording() && recorder_.paused(); }

QString LiveRecordingModel::statusText() const
{
    switch (recorder_.phase()) {
    case Recorder::Phase::idle: return {};
    case Recorder::Phase::recording: {
        if (recorder_.paused())
            return tr("已暂停：这段时间不录，点「继续」接着录");
        // The kind comes from the current recording; until there is one, the plain wording is
        // used.
        const auto current = recorder_.current();
        return current ? tr("%1录制中").arg(RecordingKinds::label(current->kind)) : tr("录制中");
    }
    case Recorder::Phase::finishing:
        return recorder_.recordsScreen() ? tr("正在保存录音、转写稿和视频…") : tr("正在保存录音和转写稿…");
    case Recorder::Phase::preparing: return recorder_.preparingStatus();
    }
    return {};
}

bool LiveRecordingModel::pickingScreen() const { return recorder_.pickingScreen(); }

QString LiveRecordingModel::clock() const { return Transcript::clock(recorder_.elapsed()); }

double LiveRecordingModel::recorderLevel() const { return recorder_.level(); }

// Infinity also becomes 0. There is no upper limit: a level above 1 passes through unchanged.
double LiveRecordingModel::drawnLevel(double level) { return std::isfinite(level) && level > 0 ? level : 0.0; }

bool LiveRecordingModel::showsScreenLabel() const { return recording() && recorder_.recordsScreen(); }

// Each part is added only when it has something to say: free space when it is known, slides when
// the screen is recorded and the setting is on, the automatic stop when its minutes are above 0.
QString LiveRecordingModel::safetyLine() const
{
    QString line = tr("边录边保存");
    if (const auto free = recorder_.diskFree())
        line += tr(" · 磁盘剩余 %1").arg(DiskSpace::sizeText(*free));
    if (recorder_.recordsScreen() && RecordingPrefs::captureSlides())
        line += tr(" · 已截取 %n 张幻灯片", nullptr, int(recorder_.slideCount()));
    if (const qint64 minutes = RecordingPrefs::autoStopMinutes(); minutes > 0)
        line += tr(" · 没声音 %1 分钟自动停止").arg(minutes);
    return line;
}

bool LiveRecordingModel::showsPreview() const { return recording() && recorder_.recordsScreen(); }

// The width for a picture drawn 96 high. 1920x1080 has a ratio of 1.78 and gives about 171;
// 3000x1000 is capped at 2.4 and gives 230.4; 400x1000 is raised to 48. The lower limit joins
// smoothly, since 0.5 times 96 is 48. Without a picture the width is that of a 16:9 one, so the
// space is already right for a common screen.
double LiveRecordingModel::previewWidth(const QSize& image)
{
    if (image.isEmpty() || image.height() < 1)
        return 96.0 * 16.0 / 9.0;
    const double ratio = double(image.width()) / double(image.height());
    return ratio <= 0.5 ? 48.0 : std::min(ratio, 2.4) * 96.0;
}

double LiveRecordingModel::previewWidth() const { return previewWidth(recorder_.screenPreview().size()); }
QImage LiveRecordingModel::screenPreview() const { return recorder_.screenPreview(); }
QString LiveRecordingModel::screenSource() const { return recorder_.screenSource(); }
QString LiveRecordingModel::screenScope() const { return recorder_.screenScope(); }
bool LiveRecordingModel::screenStopped() const { return recorder_.screenStopped(); }

bool LiveRecordingModel::canMark() const { return recording() && !recorder_.paused(); }
// Asking stays possible during a pause, unlike marking. It needs a current recording because
// openAsk takes the id from it without a further check.
bool LiveRecordingModel::canAsk() const { return recording() && recorder_.current().has_value(); }
// captions_ is a QPointer and turns null when the window is destroyed. toggleCaptions relies on
// this check before it uses the pointer.
bool LiveRecordingModel::canCaption() const { return recording() && !recorder_.withoutLiveText() && captions_; }
bool LiveRecordingModel::canPause() const { return recording(); }
bool LiveRecordingModel::canStop() const { return recording(); }

// The shortcut is looked up on each call; hotKeysChanged raises changed, so the tip follows a new
// key.
QString LiveRecordingModel::markTip() const
{
    return tr("在任何地方按 %1 也能标记；总结里会单独写一节「我标记的重点」")
        .arg(model_.hotKey(AppModel::HotKeyRole::mark).displayText());
}

QString LiveRecordingModel::captionsTitle() const
{
    return captions_ && captions_->isOpen() ? tr("关字幕窗") : tr("字幕窗");
}

QString LiveRecordingModel::captionsTip() const
{
    // Explains why the button is disabled, in place of what it does.
    if (recorder_.withoutLiveText())
        return tr("这次只录声音，没有实时文字，所以没有字幕");
    return tr("在屏幕上浮一个字幕窗，盖在视频或会议上面，可以显示原文、译文或双语；拖动换位置，拖边改大小，鼠标移上去调字号和背景");
}

QString LiveRecordingModel::pauseTitle() const { return paused() ? tr("继续") : tr("暂停"); }
QString LiveRecordingModel::pauseSymbol() const { return paused() ? u"play.fill"_s : u"pause.fill"_s; }

QString LiveRecordingModel::pauseTip() const
{
    const QString key = model_.hotKey(AppModel::HotKeyRole::pause).displayText();
    return paused() ? tr("接着录，录进同一条录音。在任何地方按 %1 也行").arg(key)
                    : tr("中场休息时用：声音、文字和画面都先不录，计时停住；继续后接着录进同一条录音。在任何地方按 %1 也行").arg(key);
}

// Builds the cards in the order they are shown: silence, the resume hint, error and disk, then
// screen, microphone and text. Error and disk messages do not depend on a running recording, so
// they can still show after it ended; the silence card and the last three need one.
QVariantList LiveRecordingModel::notices() const
{
    QVariantList cards;
    const auto add = [&cards](const QString& message) { cards.append(QVariantMap{{u"message"_s, message}, {u"settingsURL"_s, QString()}}); };
    const bool rec = recording();
    if (rec && recorder_.isSilent()) {
        // Linux has no privacy page for these: the card carries no settings button.
        if (recorder_.capturesSystemAudio()) {
            // The app name stands twice in the text, and a single arg fills both places because
            // they share the marker %1.
            if (const auto app = recorder_.recordedAppName())
                add(tr("已经一分钟没有录到声音了。这次只录「%1」的声音：请确认会议是在「%1」里开的、正在播放；如果确实在播放，可能是还没允许 Orlatch 录制电脑声音。").arg(*app));
            else
                add(tr("已经一分钟没有录到声音了。请确认会议或视频正在播放；如果确实在播放，可能是还没允许 Orlatch 录制电脑声音。"));
        } else {
            add(tr("已经一分钟没有录到声音了。请确认麦克风没有被静音。"));
        }
    }
    if (recorder_.resumeHint() && recorder_.paused())
        add(tr("录音还在暂停，但听起来又开始讲了。要接着录就点「继续」。"));
    if (const auto& error = recorder_.errorMessage())
        add(*error);
    if (const auto& disk = recorder_.diskNotice())
        add(*disk);
    if (rec) {
        // Addresses are taken here, so these three getters must return references; a getter
        // returning by value would not compile.
        for (const auto* notice : {&recorder_.screenNotice(), &recorder_.micNotice(), &recorder_.textNotice()})
            if (*notice)
                add(**notice);
    }
    return cards;
}

QString LiveRecordingModel::meetingEndText() const
{
    const auto left = recorder_.meetingEndsIn();
    // Tests whether a countdown exists and not its value, so the text still shows at 0 seconds.
    if (!recording() || !left)
        return {};
    return tr("会议好像结束了，%1 秒后停止录制。").arg(*left);
}

QString LiveRecordingModel::hiddenNotice() const
{
    if (!recording() || !recorder_.screenHidden())
        return {};
    return tr("录的窗口现在看不见了：被别的窗口完全盖住，或被最小化、切到了别的桌面。浏览器这时可能不再画视频，录下来会是白屏。把它露出一角就好，声音和文字不受影响。");
}

void LiveRecordingModel::setNote(const QString& note)
{
    if (note == note_)
        return;
    note_ = note;
    emit noteChanged();
}

// Focus matters beyond the field: returnStops is false while the note has the keyboard, so Enter
// then belongs to the note.
void LiveRecordingModel::setNoteFocused(bool focused)
{
    if (focused == noteFocused_)
        return;
    noteFocused_ = focused;
    emit noteChanged();
}

void LiveRecordingModel::setNoteKind(int index)
{
    // The index is used both as the value of a MarkKind and as a position in allCases, and
    // noteKindIndex returns the value. The enum and allCases must therefore keep the same order,
    // or the picker would select a different kind from the one clicked.
    if (index < 0 || index >= int(MarkKinds::allCases.size()) || MarkKind(index) == noteKind_)
        return;
    noteKind_ = MarkKinds::allCases[size_t(index)];
    emit noteChanged();
}

QString LiveRecordingModel::noteKindSymbol() const
{
    // The default kind has a plain star here in place of its symbol from MarkKinds; the kinds list
    // does not make this exception.
    return noteKind_ == MarkKind::key ? u"star"_s : MarkKinds::symbolName(noteKind_);
}

QString LiveRecordingModel::noteKindLabel() const
{
    return noteKind_ == MarkKind::key ? QString() : MarkKinds::label(noteKind_);
}

QVariantList LiveRecordingModel::kinds() const
{
    QVariantList list;
    for (const MarkKind kind : MarkKinds::allCases)
        list.append(QVariantMap{{u"label"_s, MarkKinds::label(kind)}, {u"symbol"_s, MarkKinds::symbolName(kind)}});
    return list;
}

// Depends on the marks and on the shortcut, not on the typed note, which is why its property
// notifies through changed.
QString LiveRecordingModel::notePlaceholder() const
{
    const auto marks = recorder_.marks();
    if (!marks.empty())
        return tr("已标记 %n 处 · 再记一句，回车保存", nullptr, int(marks.size()));
    return tr("记一句笔记，回车就在这个时间点做个标记（%1 也行）")
        .arg(model_.hotKey(AppModel::HotKeyRole::mark).displayText());
}

void LiveRecordingModel::mark()
{
    if (canMark())
        model_.markHotKeyPressed(false);
    // With the keyboard in the field, a note entered soon afterwards is joined to this mark by
    // submitNote.
    emit focusNote();
}

// Puts the typed note on the newest mark if that one is recent and has no note, otherwise on a new
// mark at the present time. With an empty mark at 100 s, Enter at 115 s fills it, while Enter at
// 120 s makes a new one, because the age must be below 20. Blank text, or no current recording,
// leaves everything as it is.
void LiveRecordingModel::submitNote()
{
    const QString text = note_.trimmed();
    if (text.isEmpty())
        return;
    const auto current = recorder_.current();
    if (!current)
        return;
    const std::vector<Mark> marks = recorder_.marks();
    bool placed = false;
    if (!marks.empty() && marks.back().note.isEmpty()
        && recorder_.elapsed() - marks.back().time < noteJoinsMarkWithin) {
        // updateMark finds its mark by recording id and time, not by index.
        model_.updateMark(current->id, marks.back().time, text, noteKind_);
        placed = true;
    } else if (const auto index = recorder_.addMark(text)) {
        // The earlier copy does not hold the new mark, so the list is fetched again to learn the
        // time it was stored under. The text already went in with addMark; what remains is the
        // kind.
        const std::vector<Mark> now = recorder_.marks();
        if (*index < now.size())
            model_.updateMark(current->id, now[*index].time, std::nullopt, noteKind_);
        placed = true;
    }
    // No mark can be set while paused: the note stays in the field for after the pause.
    if (!placed)
        return;
    // Cleared only after the note found a place. The kind returns to the default, so a choice made
    // for one note does not carry over to the next.
    note_.clear();
    noteKind_ = MarkKind::key;
    emit noteChanged();
}

void LiveRecordingModel::openAsk()
{
    // canAsk has to pass first: it guarantees that current() holds a value below.
    if (!canAsk() || askOpen_)
        return;
    // Every opening starts fresh: an empty question, nothing asked yet.
    delete ask_;
    // ask_ is replaced before askChanged goes out, so nobody who reads it on that signal gets the
    // deleted object.
    ask_ = new LiveAskModel(model_, recorder_, recorder_.current()->id, this);
    askOpen_ = true;
    emit askChanged();
    // returnStops also depends on askOpen_ but notifies through noteChanged, so both signals are
    // needed.
    emit noteChanged();
}

void LiveRecordingModel::closeAsk()
{
    if (!askOpen_)
        return;
    // ask_ is kept, so its question and answer remain readable until the next openAsk deletes it.
    askOpen_ = false;
    emit askChanged();
    emit noteChanged();
}

void LiveRecordingModel::toggleCaptions()
{
    if (canCaption())
        captions_->toggle();
}

void LiveRecordingModel::togglePause() { model_.pausePressed(); }

void LiveRecordingModel::stop()
{
    if (canStop())
        model_.stopRecording();
}

void LiveRecordingModel::keepRecording() { recorder_.keepRecording(); }

void LiveRecordingModel::cancelScreenPick()
{
    if (recorder_.pickingScreen())
        recorder_.cancelScreenPick();
}

void LiveRecordingModel::openSettings(const QString& url)
{
    const QUrl target(url);
    // Web addresses only: a link with another scheme, such as a local file, is ignored.
    if (target.scheme() == u"http"_s || target.scheme() == u"https"_s)
        QDesktopServices::openUrl(target);
}
