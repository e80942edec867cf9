/*
 * Turns the state of a SoundChecker and a reading of free disk room into the texts, flags and
 * widths that the view binds to. The checker's state is not copied: getters ask it each time, and
 * its signals are passed on as the panel's own. What the panel keeps is the chosen sources,
 * whether it is shown, and the last disk reading. Calls to appear and disappear bracket the
 * listening and the disk timer, while setSetup may come before or between them.
 */
#include "ui/record/SoundCheckPanel.h"

#include "base/DiskSpace.h"
#include "base/Settings.h"
#include "recording/AppAudio.h"
#include "recording/DiskRoom.h"
#include "recording/SoundChecker.h"
#include "ui/kit/Theme.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
const QString demoFreeKey = u"KestFreeBytes"_s;
}

// The checker is held by reference and must outlive the panel, whose destructor may still call it.
// The free room starts as unknown, so both disk texts stay empty until the first reading.
SoundCheckPanel::SoundCheckPanel(SoundChecker& checker, QString libraryRoot, QObject* parent)
    : QObject(parent), checker_(checker), root_(std::move(libraryRoot)), freeBytes_(DiskSpace::unknown)
{
    freeBytes = [](const QString& path) { return DiskSpace::freeBytes(path); };
    connect(&checker_, &SoundChecker::changed, this, &SoundCheckPanel::changed);
    connect(&checker_, &SoundChecker::levelsChanged, this, &SoundCheckPanel::levelsChanged);
    poll_.setInterval(30'000);
    connect(&poll_, &QTimer::timeout, this, &SoundCheckPanel::readDisk);
}

// Covers a panel destroyed while still shown, without a call to disappear; otherwise the checker
// would not be told to hide.
SoundCheckPanel::~SoundCheckPanel()
{
    if (shown_)
        checker_.hide();
}

// While hidden, the sources are only stored, and appear hands them over later. A change of screen
// alone does not reach the checker, but it does alter how the disk room is classified, hence
// diskChanged.
void SoundCheckPanel::setSetup(const AudioCapture::Sources& sources, bool screen)
{
    if (sources == setup_ && screen == screen_)
        return;
    // Must be worked out before setup_ is overwritten, or it would always be false.
    const bool sourcesMoved = !(sources == setup_);
    setup_ = sources;
    screen_ = screen;
    if (shown_ && sourcesMoved)
        checker_.show(setup_);
    emit changed();
    emit diskChanged();
}

void SoundCheckPanel::appear()
{
    // A repeated call does nothing, so each show of the checker here is paired with one hide.
    if (shown_)
        return;
    shown_ = true;
    checker_.show(setup_);
    // Read at once, because the timer first fires only after a full interval.
    readDisk();
    poll_.start();
}

void SoundCheckPanel::disappear()
{
    if (!shown_)
        return;
    shown_ = false;
    poll_.stop();
    checker_.hide();
}

void SoundCheckPanel::restart() { checker_.restart(); }

void SoundCheckPanel::readDisk()
{
    // A positive "KestFreeBytes" stands in for the reading (demonstrations and automated runs).
    const double demo = Settings::standard().doubleValue(demoFreeKey, 0);
    // The upper bound keeps the conversion within qint64, whose largest value is about 9.22e18;
    // converting a larger double is undefined. The default 0 and a NaN both fail the test and fall
    // through to the real reading.
    const qint64 reading = demo > 0 && demo < 9.2e18 ? qint64(demo) : freeBytes(root_);
    // An unchanged reading emits nothing, so the regular poll does not make the view re-read its
    // texts.
    if (reading == freeBytes_)
        return;
    freeBytes_ = reading;
    emit diskChanged();
}

bool SoundCheckPanel::running() const { return checker_.running(); }
bool SoundCheckPanel::expired() const { return checker_.expired(); }
QString SoundCheckPanel::failureText() const
{
    return checker_.failure() ? tr("没法试听：%1").arg(*checker_.failure()) : QString();
}

// Answers only for the two roomy cases, and diskWarning only for the three tight ones, so at most
// one of them has text for a given reading.
QString SoundCheckPanel::estimateText() const
{
    // A volume that does not tell its free room gets no figure at all, never "plenty".
    if (freeBytes_ == DiskSpace::unknown)
        return {};
    const DiskRoom room = DiskRoom::classify(freeBytes_, screen_);
    switch (room.which) {
    case DiskRoom::Case::plenty: return tr("剩 %1，够录 10 小时以上").arg(DiskSpace::sizeText(room.bytes));
    case DiskRoom::Case::hours: return tr("剩 %1，约可录 %2 小时").arg(DiskSpace::sizeText(room.bytes)).arg(room.hours);
    default: return {};
    }
}

QString SoundCheckPanel::diskWarning() const
{
    if (freeBytes_ == DiskSpace::unknown)
        return {};
    const DiskRoom room = DiskRoom::classify(freeBytes_, screen_);
    switch (room.which) {
    case DiskRoom::Case::shortRoom: return tr("空间只够录约 %1 小时，长讲座建议先清理").arg(room.hours);
    case DiskRoom::Case::lowForSound: return tr("空间只剩 %1，可能录不完").arg(DiskSpace::sizeText(room.bytes));
    case DiskRoom::Case::soundOnly: return tr("空间不到 3 GB，这次只能录声音，录不了画面");
    default: return {};
    }
}

// The warning needs both sources in use and a running check, so it disappears when listening
// stops.
bool SoundCheckPanel::echoVisible() const { return showEcho() && checker_.echo() && checker_.running(); }

QString SoundCheckPanel::systemLabel() const
{
    if (!setup_.app)
        return tr("电脑声音");
    // An app whose name cannot be found is shown by its raw stored value.
    return tr("%1 的声音").arg(AppAudio::appName(setup_.app).value_or(*setup_.app));
}

double SoundCheckPanel::labelWidth() const
{
    QStringList labels;
    if (showSystem())
        labels << systemLabel();
    // The second argument is Qt's disambiguation, which gives this use of the word its own
    // translation entry.
    if (showMic())
        labels << tr("麦克风", "record.option.mic");
    return labelWidth(labels);
}

double SoundCheckPanel::labelWidth(const QStringList& labels)
{
    // The font the labels are drawn in, in the same logical pixels as the row.
    const QFontMetricsF metrics(Theme::system(12.5));
    double widest = 0;
    for (const QString& label : labels)
        widest = std::max(widest, std::ceil(metrics.horizontalAdvance(label)));
    // A widest label of 38 gives 44 and is raised to 48, 100 gives 106, and 190 is cut to 180.
    // With no labels the result is 48.
    return std::clamp(widest + 6, 48.0, 180.0);
}

double SoundCheckPanel::systemLevel() const { return checker_.systemLevel(); }
double SoundCheckPanel::micLevel() const { return checker_.micLevel(); }

// Quiet is the one kind whose wording depends on the source. The switch has no default, so a
// compiler that checks enum switches can point out a kind added later.
QString SoundCheckPanel::noteText(const SoundCheck::Note& note, bool microphone)
{
    using K = SoundCheck::Note::Kind;
    switch (note.kind) {
    case K::quiet:
        if (microphone)
            return tr("麦克风没收到声音，看看是不是选错了设备");
        return note.app ? tr("%1 现在没在放声音，开会或播放后这里会跳").arg(*note.app)
                        : tr("电脑现在没在放声音，开会或播放后这里会跳");
    case K::notOpen: return tr("%1 还没打开，打开后这里会跳").arg(note.app.value_or(QString()));
    case K::loud: return tr("声音太大，录下来可能会破音，离麦克风远一点");
    case K::firstTime: return tr("还没听到过这台电脑放出的声音。放点声音，这里就会跳");
    case K::noPermission: return tr("没有找到可用的麦克风，接好后这里会跳");
    }
    return {};
}

// Silence from the computer is normal when nothing plays, but a silent microphone may mean the
// wrong device, so quiet warns only there. Kinds not named here warn.
bool SoundCheckPanel::noteWarns(const SoundCheck::Note& note, bool microphone)
{
    using K = SoundCheck::Note::Kind;
    if (note.kind == K::firstTime)
        return false;
    if (note.kind == K::quiet)
        return microphone;
    return true;
}

QString SoundCheckPanel::shownNote(const std::optional<SoundCheck::Note>& note, bool microphone) const
{
    // Notes show while the check runs; the missing microphone shows always.
    if (!note || !(checker_.running() || note->kind == SoundCheck::Note::Kind::noPermission))
        return {};
    return noteText(*note, microphone);
}

QString SoundCheckPanel::systemNoteText() const { return shownNote(checker_.systemNote(), false); }
QString SoundCheckPanel::micNoteText() const { return shownNote(checker_.micNote(), true); }
// Looks at the note alone and does not ask whether the check runs, as shownNote does for the text.
bool SoundCheckPanel::systemNoteWarns() const { return checker_.systemNote() && noteWarns(*checker_.systemNote(), false); }
bool SoundCheckPanel::micNoteWarns() const { return checker_.micNote() && noteWarns(*checker_.micNote(), true); }

namespace {
// The bar gives way only when there is no source to measure: the app is not open or no microphone
// was found. Quiet, loud and first-time notes appear beside it.
bool meterFor(const std::optional<SoundCheck::Note>& note)
{
    return !note || (note->kind != SoundCheck::Note::Kind::notOpen && note->kind != SoundCheck::Note::Kind::noPermission);
}
}  // namespace

bool SoundCheckPanel::systemMeter() const { return meterFor(checker_.systemNote()); }
bool SoundCheckPanel::micMeter() const { return meterFor(checker_.micNote()); }
bool SoundCheckPanel::systemLoud() const { return checker_.systemNote() && checker_.systemNote()->kind == SoundCheck::Note::Kind::loud; }
bool SoundCheckPanel::micLoud() const { return checker_.micNote() && checker_.micNote()->kind == SoundCheck::Note::Kind::loud; }
