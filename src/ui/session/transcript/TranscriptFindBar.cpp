/*
 * Keeps the matches of the page's query and moves the current one. The query and the position of
 * the current match live in the page; the match list is a cache made on demand from the tab's
 * folded texts. A change of either in the page comes back through refresh, which rebuilds the
 * rows, and showing a match stops following and sets the tab's scroll target.
 */
#include "ui/session/transcript/TranscriptFindBar.h"

#include "library/TranscriptSegment.h"
#include "player/MediaPlayer.h"
#include "ui/session/transcript/TranscriptTab.h"

#include <QTimer>

TranscriptFindBar::TranscriptFindBar(TranscriptTab& tab) : QObject(&tab), tab_(tab)
{
    // The query and the current match are the page's: whoever changed them, the rows follow.
    connect(&tab.page(), &SessionPane::findChanged, this, &TranscriptFindBar::refresh);
}

bool TranscriptFindBar::isOpen() const { return tab_.page().find().has_value(); }

QString TranscriptFindBar::query() const { return tab_.page().find().value_or(QString()); }

const std::vector<FindHit>& TranscriptFindBar::hits() const
{
    const auto& find = tab_.page().find();
    // The cache notices a new query by itself but not new paragraphs; for those the tab has to
    // call invalidate.
    if (!hits_ || hitsFor_ != find) {
        hitsFor_ = find;
        hits_ = find ? SessionSearch::hits(*find, tab_.foldedShown()) : std::vector<FindHit>{};
    }
    return *hits_;
}

std::optional<size_t> TranscriptFindBar::current() const
{
    const int at = tab_.page().findIndex();
    return at >= 0 && size_t(at) < hits().size() ? std::optional(size_t(at)) : std::nullopt;
}

bool TranscriptFindBar::countShown() const
{
    return isOpen() && !Transcript::trimmedWhiteSpace(*tab_.page().find()).isEmpty();
}

QString TranscriptFindBar::countText() const
{
    if (!countShown())
        return {};
    const qsizetype n = qsizetype(hits().size());
    if (n == 0)
        return tr("没有找到");
    // The page's index can lie past the end after the matches became fewer: index 4 with 3 matches
    // shows "3 / 3".
    const qsizetype k = std::min<qsizetype>(tab_.page().findIndex(), n - 1) + 1;
    return tr("%1 / %2").arg(k).arg(n);
}

void TranscriptFindBar::openFind(const QVariant& query)
{
    openFind(query.isValid() && !query.isNull() ? std::optional(query.toString()) : std::nullopt);
}

void TranscriptFindBar::openFind(const std::optional<QString>& query)
{
    SessionPane& page = tab_.page();
    page.setTab(SessionPane::Tab::transcript);
    page.setOnlyMarks(false);
    const QString text = query.value_or(page.find().value_or(QString()));
    int index = 0;
    if (query) {
        // The first match at or after the paragraph being played.
        const double t = page.player()->clock()->time();
        const auto playing = Transcript::paragraphIndex(tab_.shown(), t);
        const qsizetype from = t > 0 && playing ? qsizetype(*playing) : 0;
        // Searches directly because the page does not have this query yet. With paragraph 7
        // playing and matches in 2, 5 and 9, the index is 2; with none from there on it is 0.
        index = int(SessionSearch::firstHit(from, SessionSearch::hits(text, tab_.foldedShown())).value_or(0));
    }
    page.setFind(text, index);
    if (query)
        showFindHit(page.findIndex());
    // The field exists once the bar has appeared.
    QTimer::singleShot(0, this, [this] {
        tab_.page().setFindFocused(true);
        emit focusRequested();
    });
}

void TranscriptFindBar::stepFind(int offset)
{
    const int n = int(hits().size());
    if (n == 0)
        return;
    const int c = std::min(tab_.page().findIndex(), n - 1);
    // Adding n before the second remainder keeps the result from going negative: from 0 of 3, a
    // step of -1 gives (-1 + 3) % 3 = 2.
    tab_.page().setFindIndex(((c + offset) % n + n) % n);
    showFindHit(tab_.page().findIndex());
}

void TranscriptFindBar::showFindHit(int position)
{
    const auto& all = hits();
    if (position < 0 || size_t(position) >= all.size())
        return;
    // While following is on, the next paragraph reached by playback would move the list away from
    // the match.
    tab_.setFollowing(false);
    tab_.setScrollTarget(tab_.shown()[size_t(all[size_t(position)].paragraph)].start);
}

void TranscriptFindBar::type(const QString& text)
{
    if (tab_.page().find() == text)
        return;
    tab_.page().setFind(text, 0);
    showFindHit(0);
}

void TranscriptFindBar::close() { tab_.page().closeFind(); }

bool TranscriptFindBar::escape()
{
    if (!isOpen() || !tab_.tabShown())
        return false;
    close();
    return true;
}

void TranscriptFindBar::invalidate()
{
    // Rows are not rebuilt here; the tab does that right after, and needs the old matches gone by
    // then.
    hits_.reset();
    emit changed();
}

void TranscriptFindBar::refresh()
{
    tab_.refreshRows();
    emit changed();
}
