/*
 * Supplies the transcript tab with its rows and carries out its actions. Changes of the model's
 * files mark the data stale and ask for a render; update then reads the files, rebuilds the rows
 * and tells the find bar, toolbar and editor, while job changes lead only to readJobs. View state
 * such as the tab, following, hover and the open editor lives in the SessionPane, so the actions
 * set it there and its signals bring the result back. Rows pass from the shown paragraphs through
 * a row model and a filter to the list, with rowsWillChange and rowsDidChange around each rebuild.
 */
#include "ui/session/transcript/TranscriptTab.h"

#include "aitools/Speakers.h"
#include "core/L10n.h"
#include "library/SessionStore.h"
#include "library/TranscriptTime.h"
#include "player/MediaPlayer.h"
#include "services/Recorder.h"
#include "ui/session/transcript/ReplaceSheet.h"
#include "ui/session/transcript/TranscriptEditing.h"
#include "ui/session/transcript/TranscriptFindBar.h"
#include "ui/session/transcript/TranscriptToolbar.h"
#include "ui/player/PlaybackFollower.h"
#include "ui/session/transcript/TranscriptTranslationMenu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

// How long, in milliseconds, the action bar stays after the pointer left the paragraph or the bar,
// so it can cross from one to the other.
constexpr int hoverHandOverMs = 300;
// Seconds played before a mark: a mark at 25 plays from 15, one at 4 from 0.
constexpr double markLeadIn = 10;

// The label colours of the speakers, by their place in the order.
constexpr std::array<std::array<double, 3>, 8> speakerPalette{{{0.33, 0.55, 0.85},
                                                               {0.85, 0.52, 0.27},
                                                               {0.36, 0.66, 0.45},
                                                               {0.62, 0.45, 0.80},
                                                               {0.82, 0.42, 0.55},
                                                               {0.30, 0.65, 0.68},
                                                               {0.62, 0.52, 0.38},
                                                               {0.48, 0.50, 0.82}}};

}  // namespace

// The find bar and the editor get the tab while it is still being built, and their constructors
// already call page(), so page_ has to be initialised before them.
TranscriptTab::TranscriptTab(SessionPane& page, QObject* parent)
    : QObject(parent),
      page_(page),
      filter_(rows_),
      toolbar_(new TranscriptToolbar(*this)),
      findBar_(new TranscriptFindBar(*this)),
      editing_(new TranscriptEditing(*this)),
      replaceSheet_(new ReplaceSheet(page.model(), page.id(), this)),
      render_(*this, [this] { update(); }),
      follower_(new PlaybackFollower(*page.player(), this))
{
    // Both models are members of the tab. They are destroyed before its QObject base and leave the
    // child list then, so the base does not delete them a second time.
    rows_.setParent(this);
    filter_.setParent(this);
    AppModel& m = page.model();
    // The files are read again after a change of them only, never for a job's progress.
    const auto filesChanged = [this] {
        filesStale_ = true;
        render_.ask();
    };
    connect(&m, &AppModel::revisionChanged, this, filesChanged);
    connect(&m, &AppModel::sessionsChanged, this, filesChanged);
    connect(&m, &AppModel::vocabularyChanged, this, filesChanged);
    // These ask for a render without setting filesStale_, so update skips the files.
    render_.follow(&m, &AppModel::jobsChanged, &AppModel::speakerJobsChanged, &AppModel::translateJobsChanged,
                   &AppModel::errorsChanged);
    render_.follow(&m.recorder(), &Recorder::phaseChanged);
    connect(page.player(), &MediaPlayer::availableChanged, this, &TranscriptTab::playerChanged);
    connect(page.player(), &MediaPlayer::playingChanged, this, [this] {
        emit playerChanged();
        emit followingChanged();
    });
    connect(follower_, &PlaybackFollower::reached, this, &TranscriptTab::reached);
    // The page's state, whichever control changed it.
    connect(&page, &SessionPane::tabChanged, this, &TranscriptTab::tabWasChanged);
    connect(&page, &SessionPane::scrollTargetChanged, this, &TranscriptTab::takeScrollTarget);
    connect(&page, &SessionPane::followingChanged, this, &TranscriptTab::followingChanged);
    connect(&page, &SessionPane::hoverChanged, this, &TranscriptTab::hoveredChanged);
    connect(&page, &SessionPane::markNoteChanged, this, &TranscriptTab::markNoteChanged);
    for (const auto signal : {&SessionPane::showRawChanged, &SessionPane::onlyMarksChanged,
                              &SessionPane::showTranslationChanged})
        connect(&page, signal, this, &TranscriptTab::viewChanged);
    connect(replaceSheet_, &ReplaceSheet::closed, this, [this] { page_.setReplacing(false); });
    // Runs at once instead of through ask(), so the transcript that shown() dereferences is read
    // before the constructor returns.
    render();
}

TranscriptTab::~TranscriptTab() = default;

// --- Reading ------------------------------------------------------------------------------

void TranscriptTab::readFiles()
{
    AppModel& m = model();
    const QString id = page_.id();
    (void)m.revision();
    // Everything is read into a new value first, so the old transcript and speakers are still
    // there to compare with.
    Data next;
    next.transcript = m.transcript(id);
    next.meta = m.meta(id);
    next.marks = m.store().marks(id);
    next.slides = m.slides(id);
    next.speakers = m.speakerFile(id);
    next.translation = m.translation(id);
    next.edits = TranscriptEdits{m.store().edits(id)};
    // Edits that change nothing are left out, so such a paragraph does not count as edited.
    for (const ParagraphEdit& e : next.edits.edits)
        if (!e.isNoOp())
            next.editedStarts.insert(e.start);
    // Who speaks which paragraph follows the transcript and speakers.json.
    const bool derivedChanged = next.transcript != data_.transcript || next.speakers != data_.speakers;
    // The cached speaker ids are dropped only after the new data is in place; speakerIDs then
    // works them out at its next call.
    data_ = std::move(next);
    if (derivedChanged)
        derivedFor_.reset();
}

void TranscriptTab::readJobs()
{
    AppModel& m = model();
    const QString id = page_.id();
    if (const auto job = m.jobs().constFind(id); job != m.jobs().constEnd())
        data_.job = *job;
    else
        data_.job.reset();
    data_.recordingThis = m.recorder().isRecording(id);
    data_.canEditTranscript = m.canEditTranscript(id);
}

void TranscriptTab::render()
{
    filesStale_ = true;
    update();
}

void TranscriptTab::update()
{
    // The flag is cleared before reading, so a change reported during the read marks the files
    // stale again instead of being lost.
    const bool files = std::exchange(filesStale_, false);
    if (files) {
        // While the count is above 0, refreshRows leaves out its own pair of signals. The list
        // sees one change around the whole update, even if a listener causes another rebuild on
        // the way.
        ++changing_;
        emit rowsWillChange();
        readFiles();
        // The matches have to go before refreshRows, which asks the find bar for them: old ones
        // could point at paragraphs that no longer exist.
        findBar_->invalidate();
        refreshRows();
    }
    readJobs();
    emit dataChanged();
    toolbar_->refresh();
    editing_->refresh();
    if (files) {
        --changing_;
        emit rowsDidChange();
    }
}

const std::vector<TranscriptParagraph>& TranscriptTab::shown() const
{
    return page_.showRaw() ? data_.transcript->raw : data_.transcript->readable;
}

const std::optional<std::vector<TranscriptParagraph>>& TranscriptTab::cleaned() const
{
    return data_.transcript->cleaned;
}

const std::map<double, QString>& TranscriptTab::speakerIDs() const
{
    // derivedFor_ holds the view (raw or readable) the ids were made for. When it is empty it
    // differs from both, so resetting it forces the work to be done again, and switching the view
    // does the same.
    if (derivedFor_ != page_.showRaw()) {
        derivedFor_ = page_.showRaw();
        speakerIDs_ = data_.speakers ? Speakers::speakerIDs(shown(), *data_.speakers) : std::map<double, QString>{};
        speakerOrder_ = Speakers::order(shown(), speakerIDs_);
    }
    return speakerIDs_;
}

const QStringList& TranscriptTab::speakerOrder() const
{
    (void)speakerIDs();
    return speakerOrder_;
}

const std::vector<FoldedText>& TranscriptTab::foldedShown() const
{
    // Folding is most of a search's cost: each text is folded once, until it changes.
    const auto& paragraphs = shown();
    // folded_ and foldedTexts_ keep the same length, entry i of each belonging to paragraph i.
    // With five folded and three paragraphs shown, the last two entries are dropped from both.
    if (folded_.size() > paragraphs.size()) {
        folded_.erase(folded_.begin() + qsizetype(paragraphs.size()), folded_.end());
        foldedTexts_.resize(paragraphs.size());
    }
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        // Compared by position: a changed text in the middle is folded alone, while a paragraph
        // inserted at the front shifts the others, and those whose text now differs at their place
        // are folded again.
        if (i < folded_.size() && foldedTexts_[i] == paragraphs[i].text)
            continue;
        FoldedText folded(paragraphs[i].text, FoldedText::Accents::ignored);
        if (i < folded_.size()) {
            folded_[i] = std::move(folded);
            foldedTexts_[i] = paragraphs[i].text;
        } else {
            folded_.push_back(std::move(folded));
            foldedTexts_.push_back(paragraphs[i].text);
        }
    }
    return folded_;
}

void TranscriptTab::refreshRows()
{
    // Outside update this call announces the change itself; inside it the caller already has.
    const bool alone = changing_ == 0;
    if (alone)
        emit rowsWillChange();
    TranscriptRows::Input in;
    in.paragraphs = shown();
    // Points at the segments but shares ownership of the whole transcript, so the rows can hold
    // them without a copy and they outlive a new data_.
    in.segments = std::shared_ptr<const std::vector<TranscriptSegment>>(data_.transcript, &data_.transcript->segments);
    in.marks = data_.marks;
    in.markFilter = page_.markFilter();
    in.slides = data_.slides;
    if (data_.meta && data_.meta->pauses)
        in.pauses = *data_.meta->pauses;
    in.speakers = data_.speakers;
    in.speakerIDs = speakerIDs();
    in.speakerOrder = speakerOrder();
    in.translation = data_.translation;
    in.showTranslation = page_.showTranslation();
    in.showRaw = page_.showRaw();
    in.editedStarts = data_.editedStarts;
    in.editingStart = page_.editingStart();
    // Without a query the matches stay empty, and nothing is searched for a closed find bar.
    if (page_.find()) {
        in.hits = findBar_->hits();
        in.current = findBar_->current();
    }
    in.english = L10n::isEnglish();
    rows_.setInput(in);
    filter_.setOnlyMarks(page_.onlyMarks());
    // Taken from the filter after its setting and the rows are both new, so that playback is
    // matched against the paragraphs the list has now.
    follower_->setStarts(filter_.paragraphStarts());
    if (alone)
        emit rowsDidChange();
}

// Names a listed row by kind, start and sub instead of its number, which changes when rows come or
// go. listedRowOf turns the key back into a number after a rebuild.
QVariantList TranscriptTab::rowKey(int listedRow) const
{
    const QModelIndex at = filter_.mapToSource(filter_.index(listedRow, 0));
    const TranscriptRows::Row* r = rows_.row(at.row());
    if (!r)
        return {};
    return {int(r->kind), r->start, r->sub};
}

int TranscriptTab::listedRowOf(const QVariantList& key) const
{
    if (key.size() != 3)
        return -1;
    const int source = rows_.rowOf(TranscriptRows::Kind(key[0].toInt()), key[1].toDouble(), key[2].toInt());
    // A row that is gone gives -1, and so does one the filter hides, because an invalid index has
    // row -1.
    return source < 0 ? -1 : filter_.mapFromSource(rows_.index(source)).row();
}

// --- The page state -------------------------------------------------------------------------

void TranscriptTab::setTab(const QString& tab) { page_.setTabName(tab); }

void TranscriptTab::tabWasChanged()
{
    // The page follows the playback again when the transcript comes back.
    emit tabChanged();
    emit followingChanged();
    editing_->refresh();
}

void TranscriptTab::viewChanged()
{
    // The query may be the same while shown() has switched between raw and readable paragraphs,
    // which the find bar's cache cannot notice. No file is read here, since only the view changed.
    findBar_->invalidate();
    refreshRows();
    emit dataChanged();
    toolbar_->refresh();
    editing_->refresh();
}

// Any part of the page may ask for a paragraph (the source card, a find hit): asked once. The
// tab's list is made a little each frame after the tab is chosen: one still to come takes it then.
void TranscriptTab::takeScrollTarget()
{
    const auto target = page_.scrollTarget();
    if (!target)
        return;
    // With no list yet the signal below has no list to act on it, so the target waits for
    // listShown. Once a list exists, an older held target is cleared.
    heldScroll_ = lists_ == 0 ? target : std::nullopt;
    emit scrollRequested(*target);
}

QVariant TranscriptTab::listShown()
{
    ++lists_;
    // Taken out as it is handed over, so only the first list to appear scrolls to it.
    const auto held = std::exchange(heldScroll_, std::nullopt);
    return held ? QVariant(*held) : QVariant();
}

// --- Playing --------------------------------------------------------------------------------

void TranscriptTab::playParagraph(double time)
{
    // Following is switched on before playing, so the first paragraph reached already moves the
    // list.
    setFollowing(true);
    page_.player()->play(time);
}

void TranscriptTab::playMark(double time)
{
    setFollowing(true);
    page_.player()->play(std::max(time - markLeadIn, 0.0));
}

void TranscriptTab::userScrolled() { setFollowing(false); }

void TranscriptTab::backToPlaying()
{
    setFollowing(true);
    const auto at = Transcript::paragraphIndex(shown(), page_.player()->clock()->time());
    if (!at)
        return;
    // The list is placed through the scroll target here, without waiting for playback to reach the
    // next paragraph, so no earlier follow target is left beside it.
    page_.setFollowTarget(std::nullopt);
    setScrollTarget(shown()[*at].start);
}

void TranscriptTab::reached(double start)
{
    // Only playback moves the list; the paragraph found at a standstill does not.
    if (page_.following() && tabShown() && page_.player()->playing()) {
        page_.setFollowTarget(start);
        emit followRequested(start);
    }
}

// --- The action bar ---------------------------------------------------------------------------

void TranscriptTab::enterParagraph(int paragraph)
{
    page_.setInsideParagraph(paragraph);
    page_.setHoveredParagraph(paragraph);
}

void TranscriptTab::leaveParagraph(int paragraph)
{
    // The pointer may have entered the next paragraph before this one reports the leave: if 4 is
    // already inside, leaving 3 must not clear it.
    if (page_.insideParagraph() == paragraph)
        page_.setInsideParagraph(std::nullopt);
    hoverHandOver(paragraph);
}

void TranscriptTab::enterBar(int paragraph) { page_.setBarHovered(paragraph); }

void TranscriptTab::leaveBar(int paragraph)
{
    page_.setBarHovered(std::nullopt);
    hoverHandOver(paragraph);
}

void TranscriptTab::hoverHandOver(int paragraph)
{
    // Timers are not cancelled when the pointer comes back; each checks the state when it fires.
    // Leaving paragraph 3 and entering its bar after 120 ms finds the bar hovered at 300 ms, so 3
    // stays. A timer for 3 also does nothing once 4 is the hovered one.
    QTimer::singleShot(hoverHandOverMs, this, [this, paragraph] {
        if (page_.hoveredParagraph() != paragraph || page_.insideParagraph() == paragraph
            || page_.barHovered() == paragraph)
            return;
        page_.setHoveredParagraph(std::nullopt);
    });
}

QString TranscriptTab::copyText(int paragraph) const
{
    const auto& all = shown();
    if (paragraph < 0 || size_t(paragraph) >= all.size())
        return {};
    const TranscriptParagraph& p = all[size_t(paragraph)];
    return u'[' + Transcript::clock(p.start) + u"] "_s + p.text;
}

void TranscriptTab::copyParagraph(int paragraph)
{
    const QString text = copyText(paragraph);
    // Empty only for a paragraph out of range, as the clock prefix is there even for an empty
    // text; the clipboard then keeps what it had.
    if (text.isEmpty())
        return;
    if (auto* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
    emit copied(text);
}

void TranscriptTab::editParagraph(int paragraph)
{
    if (canEdit())
        editing_->start(paragraph);
}

QString TranscriptTab::seedFromSelection(const QString& selected)
{
    const QString trimmed = selected.trimmed();
    // Trimmed first, then counted in UTF-16 units: 30 still become the seed, 31 give an empty one,
    // as does a selection of white space.
    return trimmed.size() >= 1 && trimmed.size() <= 30 ? trimmed : QString();
}

void TranscriptTab::fixParagraph(const QString& selected)
{
    page_.setReplacing(true, seedFromSelection(selected));
    replaceSheet_->present(page_.replaceSeed());
}

void TranscriptTab::askParagraph(int paragraph)
{
    const auto& all = shown();
    if (paragraph < 0 || size_t(paragraph) >= all.size())
        return;
    page_.setQuestion(Transcript::clock(all[size_t(paragraph)].start) + tr(" 这段："));
    page_.setAskFocused(true);
    emit askRequested(page_.question());
}

void TranscriptTab::markParagraph(int paragraph)
{
    const auto& all = shown();
    if (!canMark() || paragraph < 0 || size_t(paragraph) >= all.size())
        return;
    model().addReviewMark(id(), all[size_t(paragraph)].start);
}

QUrl TranscriptTab::slideSource(const QString& file) const
{
    try {
        // A slide whose path the store refuses with an exception gives an empty URL, so the
        // exception does not reach the caller.
        return QUrl::fromLocalFile(model().store().slideImageURL(file, id()));
    } catch (const SessionStoreError&) {
        return {};
    }
}

void TranscriptTab::openSlide(const QString& file)
{
    for (const Slide& s : data_.slides)
        if (s.file == file) {
            page_.setOpenSlide(s);
            emit slideRequested(file);
            return;
        }
}

// --- Marks -----------------------------------------------------------------------------------

void TranscriptTab::editMarkNote(double time)
{
    // Notes, kinds and deletions of marks are refused while this recording is still being made;
    // the flag is renewed by readJobs at each update.
    if (data_.recordingThis)
        return;
    for (const Mark& m : data_.marks)
        if (m.time == time) {
            page_.editMarkNote(m);
            return;
        }
}

void TranscriptTab::setMarkNote(const QString& note) { page_.setMarkNote(note); }

QString TranscriptTab::markNoteMessage() const
{
    const auto& mark = page_.editingMark();
    return mark ? tr("标记在 %1").arg(Transcript::clock(mark->time)) : QString();
}

void TranscriptTab::saveMarkNote()
{
    // The mark is copied, so its time stays valid whatever the model's change does to the page.
    // The editor closes in either case.
    if (const auto mark = page_.editingMark())
        model().setMarkNote(id(), mark->time, page_.markNote());
    closeMarkNote();
}

void TranscriptTab::closeMarkNote()
{
    if (page_.editingMark())
        page_.editMarkNote(std::nullopt);
}

void TranscriptTab::setMarkKind(double time, const QString& kind)
{
    const auto k = MarkKinds::fromRawValue(kind);
    // A name that is no known kind is ignored rather than replaced by a default.
    if (!k || data_.recordingThis)
        return;
    model().updateMark(id(), time, std::nullopt, k);
}

void TranscriptTab::deleteMark(double time)
{
    if (!data_.recordingThis)
        model().deleteMark(id(), time);
}

QVariantList TranscriptTab::markKinds(const QString& current) const
{
    QVariantList out;
    for (const MarkKind k : MarkKinds::allCases)
        out.append(QVariantMap{{u"kind"_s, MarkKinds::rawValue(k)},
                               {u"label"_s, MarkKinds::label(k)},
                               {u"current"_s, MarkKinds::rawValue(k) == current}});
    return out;
}

// --- Speakers --------------------------------------------------------------------------------

QVariantMap TranscriptTab::speakerMenu(const QString& speaker) const
{
    // Stays empty without a speaker file, so the menu then offers nobody to merge with.
    QVariantList others;
    if (data_.speakers)
        for (const QString& other : speakerOrder())
            if (other != speaker)
                others.append(QVariantMap{
                    {u"id"_s, other},
                    {u"name"_s, Speakers::displayName(other, *data_.speakers, speakerOrder(), L10n::isEnglish())}});
    QString recognized;
    if (data_.speakers && data_.speakers->recognized)
        recognized = data_.speakers->recognized->value(speaker);
    const QString tip = recognized.isEmpty()
                            ? tr("点击改名、和另一个人合并，或改正这一段是谁说的")
                            : tr("按声音认出的名字（以前在别的录音里给这个声音起过名）。点击可以改名，认错了选「不是…」");
    return {{u"others"_s, others}, {u"recognized"_s, recognized}, {u"tip"_s, tip}};
}

void TranscriptTab::renameSpeaker(const QString& speaker)
{
    // A speaker without a given name starts with an empty field, not with the label shown in the
    // list.
    page_.renameSpeaker(speaker, data_.speakers ? data_.speakers->names.value(speaker) : QString());
}

void TranscriptTab::mergeSpeaker(const QString& speaker, const QString& into)
{
    // The change refers to the arguments by reference, so it has to run before editSpeakers
    // returns; the same holds for the two functions below.
    model().editSpeakers(id(), [&](SpeakerFile& file) { Speakers::merge(speaker, into, file); });
}

void TranscriptTab::fixSpeaker(double start, const QString& speaker)
{
    model().editSpeakers(id(), [&](SpeakerFile& file) {
        // An empty id stands for no speaker and is passed on as nullopt.
        Speakers::assignParagraph(start, speaker.isEmpty() ? std::nullopt : std::optional(speaker), file);
    });
}

void TranscriptTab::notThem(const QString& speaker)
{
    model().editSpeakers(id(), [&](SpeakerFile& file) {
        // Both the name in use and the one recognised by voice go; with only the first removed,
        // speakerMenu would still report the speaker as recognised.
        file.names.remove(speaker);
        if (file.recognized)
            file.recognized->remove(speaker);
    });
}

QColor TranscriptTab::speakerColor(int index) const
{
    // Colours repeat after the eighth: index 9 takes the same one as 1. A negative index takes the
    // first, because converting it to size_t would give a huge number.
    const auto& c = speakerPalette[size_t(std::max(index, 0)) % speakerPalette.size()];
    return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]));
}
