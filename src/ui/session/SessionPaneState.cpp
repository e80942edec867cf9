// The page's state: one copy, each value announced when it changes; the undo offer of
// hand edits; transcribing again, for every control that offers it.
#include "ui/session/SessionPane.h"

#include "app/model/AppModel.h"
#include "base/Settings.h"
#include "exchange/ShareCenter.h"
#include "library/SessionStore.h"
#include "ui/player/PlayerWindow.h"
#include "ui/session/commands/WindowDialogs.h"
#include "ui/session/transcript/TranscriptFindBar.h"
#include "ui/session/transcript/TranscriptTab.h"

#include <QTimer>

namespace {

// Stores a value only when it differs and tells the caller whether to announce it. The setters
// below emit after this returns true, so a listener that reads the getter already sees the new
// value, and one that writes the same value back stops here instead of looping. Two empty
// optionals compare equal, so clearing what is already clear stays silent.
template <typename T>
bool assign(T& slot, const T& value)
{
    if (slot == value)
        return false;
    slot = value;
    return true;
}

}  // namespace

// Held through a QPointer, so this turns null by itself once the window is destroyed; callers must
// check it.
PlayerWindow* SessionPane::playerWindow() const { return playerWindow_.data(); }

void SessionPane::setPlayerWindow(PlayerWindow* window)
{
    if (playerWindow_ == window)
        return;
    playerWindow_ = window;
    emit playerWindowChanged();
}

void SessionPane::setCopied(bool on)
{
    if (assign(copied_, on))
        emit copiedChanged();
}

void SessionPane::renameSpeaker(const std::optional<QString>& speaker, const QString& name)
{
    // Without a speaker the name is dropped, so ending a rename leaves no typed text behind for
    // the next one.
    const QString typed = speaker ? name : QString();
    if (speaker == renamingSpeaker_ && typed == speakerName_)
        return;
    renamingSpeaker_ = speaker;
    speakerName_ = typed;
    emit renameChanged();
}

void SessionPane::setSpeakerName(const QString& name)
{
    // Shares its signal with renameSpeaker, so listeners must read both the speaker and the name
    // again.
    if (assign(speakerName_, name))
        emit renameChanged();
}

void SessionPane::setShowRaw(bool raw)
{
    if (assign(showRaw_, raw))
        emit showRawChanged();
}

void SessionPane::setReplacing(bool open, const QString& seed)
{
    // Closing clears the seed. Opening later with the same seed is then still a change and gets
    // announced.
    const QString kept = open ? seed : QString();
    if (open == replacing_ && kept == replaceSeed_)
        return;
    replacing_ = open;
    replaceSeed_ = kept;
    emit replaceChanged();
}

void SessionPane::setHoveredParagraph(std::optional<int> paragraph)
{
    // The three hover values share one signal, which doesn't say which of them moved; listeners
    // read all three again.
    if (assign(hoveredParagraph_, paragraph))
        emit hoverChanged();
}

void SessionPane::setBarHovered(std::optional<int> paragraph)
{
    if (assign(barHovered_, paragraph))
        emit hoverChanged();
}

void SessionPane::setInsideParagraph(std::optional<int> paragraph)
{
    if (assign(insideParagraph_, paragraph))
        emit hoverChanged();
}

void SessionPane::scrollTo(std::optional<double> start)
{
    // A request, not a value: the same time again scrolls again.
    scrollTarget_ = start;
    emit scrollTargetChanged();
}

void SessionPane::setQuestion(const QString& text)
{
    if (assign(question_, text))
        emit questionChanged();
}

void SessionPane::setAsking(const QString& question)
{
    if (assign(asking_, question))
        emit askingChanged();
}

void SessionPane::setOpenSlide(const std::optional<Slide>& slide)
{
    if (assign(openSlide_, slide))
        emit openSlideChanged();
}

void SessionPane::setFind(const std::optional<QString>& query, int index)
{
    // A closed bar has match index 0. Passing no query with index 4 stores 0, so closing twice
    // announces once.
    const int at = query ? index : 0;
    if (query == find_ && at == findIndex_)
        return;
    find_ = query;
    findIndex_ = at;
    // Focus is dropped before the signal, so one findChanged covers the query, the index and the
    // focus together.
    if (!query)
        findFocused_ = false;
    emit findChanged();
}

void SessionPane::setFindIndex(int index)
{
    // The query is tested first: with the bar closed the index is left untouched and nothing is
    // emitted. The index isn't checked against the number of matches here.
    if (find_ && assign(findIndex_, index))
        emit findChanged();
}

void SessionPane::setFindFocused(bool focused)
{
    if (assign(findFocused_, focused))
        emit findChanged();
}

// Opening and stepping go through the transcript's find bar, whereas closing only clears the state
// here and lets findChanged tell the bar.
void SessionPane::openFind(const std::optional<QString>& query) { transcript_->findBar()->openFind(query); }

void SessionPane::stepFind(int step)
{
    if (find_)
        transcript_->findBar()->stepFind(step);
}

void SessionPane::closeFind() { setFind(std::nullopt); }

void SessionPane::setFollowing(bool on)
{
    if (assign(following_, on))
        emit followingChanged();
}

void SessionPane::setFollowTarget(std::optional<double> start)
{
    // Announced with followingChanged, the same signal as the following switch.
    if (assign(followTarget_, start))
        emit followingChanged();
}

void SessionPane::setOnlyMarks(bool on, const std::optional<MarkKind>& kind)
{
    // The kind counts only while reviewing: switching off with a kind given still stores none.
    const std::optional<MarkKind> filter = on ? kind : std::nullopt;
    if (on == onlyMarks_ && filter == markFilter_)
        return;
    // Reviewing the marks closes the find bar, which searches the whole transcript.
    if (on)
        setFind(std::nullopt);
    onlyMarks_ = on;
    markFilter_ = filter;
    emit onlyMarksChanged();
}

void SessionPane::editMarkNote(const std::optional<Mark>& mark)
{
    // No comparison here: opening the same mark again puts its stored note back over whatever was
    // typed, and is announced each time.
    editingMark_ = mark;
    markNote_ = mark ? mark->note : QString();
    emit markNoteChanged();
}

void SessionPane::setMarkNote(const QString& note)
{
    if (assign(markNote_, note))
        emit markNoteChanged();
}

void SessionPane::setShownAsk(const std::optional<QDateTime>& at)
{
    if (assign(shownAsk_, at))
        emit shownAskChanged();
}

void SessionPane::setAskFocused(bool focused)
{
    if (assign(askFocused_, focused))
        emit askFocusedChanged();
}

void SessionPane::setQuickShown(bool shown)
{
    if (assign(quickShown_, shown))
        emit quickChanged();
}

void SessionPane::setQuickHovered(bool hovered)
{
    if (assign(quickHovered_, hovered))
        emit quickChanged();
}

void SessionPane::setCustomQuick(const QStringList& questions)
{
    if (assign(customQuick_, questions))
        emit customQuickChanged();
}

void SessionPane::editParagraph(const std::optional<double>& start, const QString& text)
{
    const QString typed = start ? text : QString();
    if (start == editingStart_ && typed == editText_)
        return;
    editingStart_ = start;
    editText_ = typed;
    // The editor takes the paragraph's place: its action bar goes.
    if (start)
        setHoveredParagraph(std::nullopt);
    emit editingChanged();
    emit editTextChanged();
}

void SessionPane::setEditText(const QString& text)
{
    if (assign(editText_, text))
        emit editTextChanged();
}

void SessionPane::setTranslationTargets(const QStringList& targets)
{
    if (assign(translationTargets_, targets))
        emit translationTargetsChanged();
}

// Read from the settings on each call, with no copy in the page, so a value stored by another page
// is seen here too. Unset counts as 0, and setting 0 then stores nothing.
int SessionPane::videoAutoShow() const { return int(Settings::standard().integerValue(videoAutoShowKey, 0)); }

void SessionPane::setVideoAutoShow(int value)
{
    if (value == videoAutoShow())
        return;
    Settings::standard().set(videoAutoShowKey, value);
    emit videoAutoShowChanged();
}

bool SessionPane::showTranslation() const { return Settings::standard().boolValue(showTranslationKey, true); }

void SessionPane::setShowTranslation(bool on)
{
    if (on == showTranslation())
        return;
    Settings::standard().set(showTranslationKey, on);
    emit showTranslationChanged();
}

// --- The undo offer ------------------------------------------------------------------------

std::optional<QString> SessionPane::changeEdits(const QString& label,
                                                const std::function<std::optional<QString>()>& change)
{
    // The edits are taken before the change runs, since afterwards the store holds the new ones.
    const TranscriptEdits before{model_.store().edits(meta_.id)};
    // A failed change returns its reason and leaves an older offer standing, as does a change that
    // altered nothing.
    if (const auto failed = change())
        return failed;
    const TranscriptEdits after{model_.store().edits(meta_.id)};
    if (after == before)
        return std::nullopt;
    const QDateTime at = QDateTime::currentDateTimeUtc();
    undoEdits_ = UndoEntry{before, after, label, at};
    emit undoChanged();
    // A newer offer has another time: this one's wait then leaves it alone.
    QTimer::singleShot(undoOfferMs, this, [this, at] {
        // The offer may have been withdrawn or replaced during the wait. With changes at 0 s and 5
        // s, the first timer at 8 s finds the second offer's time and leaves it; that one goes at
        // 13 s.
        if (undoEdits_ && undoEdits_->at == at) {
            undoEdits_.reset();
            emit undoChanged();
        }
    });
    return std::nullopt;
}

void SessionPane::clearUndo()
{
    if (!undoEdits_)
        return;
    undoEdits_.reset();
    emit undoChanged();
}

void SessionPane::undo()
{
    if (!undoEdits_)
        return;
    // Refused or not written: the offer stays, saying why.
    if (const auto failed = model_.setTranscriptEdits(meta_.id, undoEdits_->edits)) {
        // Only the label changes; the time stays, so the first timer still ends the offer. Refused
        // at 6 s, the reason shows until 8 s.
        undoEdits_->label = *failed;
        emit undoChanged();
        return;
    }
    clearUndo();
}

// --- Transcribing again ------------------------------------------------------------------

void SessionPane::retranscribe(const std::optional<QString>& locale)
{
    // The answer to the question can arrive after the page is gone, so the callback holds a
    // guarded pointer and its own copy of the locale.
    const QPointer<SessionPane> self(this);
    const auto start = [self, locale] {
        if (!self)
            return;
        // Closes the paragraph editor before the job starts, because its draft belongs to the
        // transcript about to be replaced.
        self->editParagraph(std::nullopt);
        self->model_.retranscribe(self->meta_.id, locale);
    };
    const int edits = model_.handEditCount(meta_.id);
    if (edits <= 0) {
        start();
        return;
    }
    // The edits go aside with the transcript they belong to, where "恢复原来的转写稿" brings them back.
    const QString informative =
        meta_.transcriptRedone.value_or(false)
            ? tr("重新转写会换上一份新稿子。这些修改跟现在的稿子一起另存，在 ⋯ 菜单里点「恢复原来的转写稿」能一起换回来；最早那份稿子不再保留。")
            : tr("重新转写会换上一份新稿子。这些修改跟原来的稿子一起另存，在 ⋯ 菜单里点「恢复原来的转写稿」能一起换回来。");
    dialogs_->ask(tr("这条录音的转写稿你手动改过 %n 段", nullptr, edits), informative, {tr("重新转写"), tr("取消")},
                  [start](int answer) {
                      // Answers are button positions: 0 is the first button, which transcribes
                      // again; any other answer leaves everything as it was.
                      if (answer == 0)
                          start();
                  });
}

PageDialogs& SessionPane::dialogs() const { return *dialogs_; }
ShareCenter& SessionPane::sharing() const { return *sharing_; }
