/*
 * Reads and changes the pane's state on behalf of the page's commands, holding no copy of these
 * values itself. Changes are made known in two ways. Values whose signals the constructor
 * connects, such as the tab or the video place, are just handed to the pane, and its signal is
 * passed on as changed. The others are written into the pane's fields here, and the setter calls
 * announce() afterwards. A new setter has to take one of the two ways, or its readers will not
 * hear of the change.
 */
#include "ui/session/commands/PageState.h"

#include "app/model/AppModel.h"
#include "library/SessionStore.h"
#include "player/MediaPlayer.h"
#include "services/Recorder.h"
#include "ui/player/PlayerWindow.h"
#include "ui/session/transcript/TranscriptFindBar.h"
#include "ui/session/transcript/TranscriptTab.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Stores a value and tells whether it differed. The setters announce only on true, so setting
// copied to true twice announces once, and a listener that writes the same value back does not
// start a loop.
template <typename T>
bool assign(T& slot, const T& value)
{
    if (slot == value)
        return false;
    slot = value;
    return true;
}

}  // namespace

PageState::PageState(SessionPane& pane, ShareCenter& sharing, PageDialogs& dialogs, QObject* parent)
    : QObject(parent), pane_(pane), sharing_(sharing), dialogs_(dialogs)
{
    // The values the frame announces itself.
    for (const auto signal : {&SessionPane::metaChanged, &SessionPane::tabChanged, &SessionPane::showTextChanged,
                              &SessionPane::askOpenChanged, &SessionPane::sourceChanged,
                              &SessionPane::videoPlaceChanged, &SessionPane::mediaChanged})
        connect(&pane_, signal, this, &PageState::changed);
}

AppModel& PageState::model() const { return pane_.model(); }
const SessionMeta& PageState::meta() const { return pane_.meta(); }
bool PageState::online() const { return pane_.online(); }
MediaPlayer& PageState::player() const { return *pane_.player(); }

// False too when nothing is being recorded, since current is then empty.
bool PageState::beingRecorded() const
{
    const auto current = model().recorder().current();
    return current && current->id == id();
}

// An invalid id is turned away before the store is asked, and a report that cannot be read counts
// as none, so a caller gets a plain yes or no instead of an exception.
bool PageState::hasReport() const
{
    if (!SessionStore::isValidId(id()))
        return false;
    try {
        return model().store().report(id()).has_value();
    } catch (const std::exception&) {
        return false;
    }
}

QString PageState::tab() const { return pane_.tabName(); }
void PageState::setTab(const QString& tab) { pane_.setTabName(tab); }

bool PageState::showRaw() const { return pane_.showRaw; }
void PageState::setShowRaw(bool raw)
{
    if (assign(pane_.showRaw, raw))
        announce();
}

bool PageState::showText() const { return pane_.showText(); }
void PageState::setShowText(bool on) { pane_.setShowText(on); }

bool PageState::copied() const { return pane_.copied; }
void PageState::setCopied(bool on)
{
    if (assign(pane_.copied, on))
        announce();
}

QString PageState::videoPlace() const { return pane_.videoPlaceName(); }
void PageState::setVideoPlace(const QString& place)
{
    // Matches the text against the names of these three places; a name that fits none of them
    // leaves the video where it is.
    for (const auto value : {SessionPane::VideoPlace::hidden, SessionPane::VideoPlace::page, SessionPane::VideoPlace::window})
        if (SessionPane::rawValue(value) == place)
            pane_.setVideoPlace(value);
}

int PageState::videoAutoShow() const { return pane_.videoAutoShow(); }
void PageState::setVideoAutoShow(int value)
{
    // The value sits behind the pane's getter and setter, so the comparison is made here instead
    // of with assign(). The constructor connects no signal for it, hence the announcement below.
    if (value == pane_.videoAutoShow())
        return;
    pane_.setVideoAutoShow(value);
    announce();
}

// Null when no window is set, and also when the object held is not a PlayerWindow.
PlayerWindow* PageState::playerWindow() const { return qobject_cast<PlayerWindow*>(pane_.playerWindow.data()); }
void PageState::setPlayerWindow(PlayerWindow* window)
{
    if (pane_.playerWindow == window)
        return;
    pane_.playerWindow = window;
    announce();
}

std::optional<double> PageState::source() const { return pane_.source(); }
void PageState::setSource(std::optional<double> seconds) { pane_.setSource(seconds); }

std::optional<double> PageState::scrollTarget() const { return pane_.scrollTarget; }
void PageState::setScrollTarget(std::optional<double> start)
{
    // A one-shot request: the same time again scrolls again.
    pane_.scrollTarget = start;
    // Sent without comparing old and new, unlike the setters that go through assign(); clearing
    // the target is signalled as well.
    emit pane_.scrollTargetChanged();
    announce();
}

std::optional<Slide> PageState::openSlide() const { return pane_.openSlide; }
void PageState::setOpenSlide(const std::optional<Slide>& slide)
{
    if (assign(pane_.openSlide, slide))
        announce();
}

bool PageState::askOpen() const { return pane_.askOpen(); }
void PageState::setAskOpen(bool open) { pane_.setAskOpen(open); }

std::optional<QDateTime> PageState::shownAsk() const { return pane_.shownAsk; }
void PageState::setShownAsk(const std::optional<QDateTime>& at)
{
    if (assign(pane_.shownAsk, at))
        announce();
}

QString PageState::asking() const { return pane_.asking; }
void PageState::setAsking(const QString& question)
{
    if (assign(pane_.asking, question))
        announce();
}

QString PageState::question() const { return pane_.question; }
void PageState::setQuestion(const QString& text)
{
    if (assign(pane_.question, text))
        announce();
}

bool PageState::askFocused() const { return pane_.askFocused; }
void PageState::setAskFocused(bool focused)
{
    if (assign(pane_.askFocused, focused))
        announce();
}

bool PageState::quickShown() const { return pane_.quickShown; }
void PageState::setQuickShown(bool shown)
{
    if (assign(pane_.quickShown, shown))
        announce();
}

bool PageState::quickHovered() const { return pane_.quickHovered; }
void PageState::setQuickHovered(bool hovered)
{
    if (assign(pane_.quickHovered, hovered))
        announce();
}

QStringList PageState::customQuick() const { return pane_.customQuick; }
void PageState::setCustomQuick(const QStringList& questions)
{
    if (assign(pane_.customQuick, questions))
        announce();
}

// An empty optional stands for no search under way: stepFind() and closeFind() do nothing then.
std::optional<QString> PageState::find() const { return pane_.find; }
int PageState::findIndex() const { return pane_.findIndex; }

// The transcript tab's find bar: its matches, the first from the playback on, the list's scroll.
void PageState::openFind(const std::optional<QString>& query)
{
    // The query may be absent, as with Ctrl+F, which passes none. The announcement follows even if
    // the bar was open with the same query.
    pane_.transcript()->findBar()->openFind(query);
    announce();
}

void PageState::stepFind(int step)
{
    // Without a search there is nothing to step through, and no announcement is made.
    if (!pane_.find)
        return;
    pane_.transcript()->findBar()->stepFind(step);
    announce();
}

void PageState::closeFind()
{
    if (!pane_.find)
        return;
    pane_.transcript()->findBar()->close();
    announce();
}

bool PageState::onlyMarks() const { return pane_.onlyMarks; }
// Turning the marks-only view on ends a running search; turning it off does not bring that search
// back. Code that wants both a marks-only view and a search has to set the view first.
void PageState::setOnlyMarks(bool on)
{
    if (on == pane_.onlyMarks)
        return;
    pane_.onlyMarks = on;
    if (on)
        pane_.find.reset();
    announce();
}

std::optional<MarkKind> PageState::markFilter() const { return pane_.markFilter; }
void PageState::setMarkFilter(const std::optional<MarkKind>& kind)
{
    if (assign(pane_.markFilter, kind))
        announce();
}

std::optional<int> PageState::hoveredParagraph() const { return pane_.hoveredParagraph; }
void PageState::setHoveredParagraph(std::optional<int> paragraph)
{
    if (assign(pane_.hoveredParagraph, paragraph))
        announce();
}

std::optional<double> PageState::editingStart() const { return pane_.editingStart; }
QString PageState::editText() const { return pane_.editText; }
// Starts editing a paragraph, or ends it when start is empty; the text is then dropped. The tests
// ask whether start is present, not whether it is zero, so a paragraph at 0 s can be edited.
// Starting also clears the hovered paragraph. Nothing is compared, so a second call for the same
// paragraph replaces the text in the editor.
void PageState::editParagraph(std::optional<double> start, const QString& text)
{
    pane_.editingStart = start;
    pane_.editText = start ? text : QString();
    if (start)
        pane_.hoveredParagraph.reset();
    announce();
}

std::optional<SessionPane::UndoEntry> PageState::undoEdits() const { return pane_.undoEdits; }

// Puts up an offer holding the edits as the store has them at this moment, so it has to be called
// before the change is stored; otherwise the snapshot already contains the change. The state after
// the change is still empty here and is supplied by setUndoAfter(). An earlier offer is replaced.
void PageState::offerUndo(const QString& label)
{
    const QDateTime at = QDateTime::currentDateTimeUtc();
    pane_.undoEdits = SessionPane::UndoEntry{TranscriptEdits{model().store().edits(id())}, std::nullopt, label, at};
    announce();
    // A newer offer has another time: this one's wait then leaves it alone.
    QTimer::singleShot(undoOfferMs, this, [this, at] {
        // With offer A followed by offer B before A's wait is over, A's timer finds B's time and
        // does nothing; B goes with its own timer. After clearUndo() there is no offer left to
        // compare. As context object, this drops the timer call if the state object is destroyed
        // first.
        if (pane_.undoEdits && pane_.undoEdits->at == at) {
            pane_.undoEdits.reset();
            announce();
        }
    });
}

// Completes the standing offer. If it has run out or been cleared in the meantime, the edits
// passed in are ignored and no new offer is made.
void PageState::setUndoAfter(const TranscriptEdits& after)
{
    if (!pane_.undoEdits)
        return;
    pane_.undoEdits->after = after;
    announce();
}

// Withdraws the offer at once; its timer still fires later but finds nothing to remove.
void PageState::clearUndo()
{
    if (!pane_.undoEdits)
        return;
    pane_.undoEdits.reset();
    announce();
}

void PageState::markAtPlayback() { pane_.markAtPlayback(); }
bool PageState::openLink(const QString& link) { return pane_.openLink(link); }
