/*
 * Turns the automation switches and the model's pending find into calls on the page, its model,
 * its share center and its player. appear() starts the coroutine shareTask(), applies the find
 * request, then goes through the remaining start-up switches. Two signals bring in the rest: a
 * changed pending find runs applyFindRequest() again while the page is on screen, and startedUp
 * leads to the playback switches. No switch is marked as done, so one that is still set acts again
 * at the next appear().
 */
#include "ui/session/commands/PageAutomation.h"

#include "app/model/AppModel.h"
#include "core/AutomationSwitches.h"
#include "exchange/ShareCenter.h"
#include "library/SessionSearch.h"
#include "library/SessionStore.h"
#include "player/MediaPlayer.h"
#include "ui/session/SessionPane.h"
#include "ui/session/commands/PlayerHookup.h"

using namespace Qt::StringLiterals;

namespace {

// Follows the page's raw or readable choice, so that an index or a search hit refers to the text
// on display. An invalid id gives an empty list, which the callers take as no paragraph and no
// hit.
std::vector<TranscriptParagraph> paragraphsShown(SessionPane& page)
{
    if (!SessionStore::isValidId(page.id()))
        return {};
    return page.showRaw() ? page.model().rawParagraphs(page.id()) : page.model().readableParagraphs(page.id());
}

}  // namespace

PageAutomation::PageAutomation(SessionPane& page, PlayerHookup& player, const AutomationSwitches& switches,
                               QObject* parent)
    : QObject(parent), page_(page), player_(player), switches_(switches)
{
    connect(&page_, &SessionPane::startedUp, this, &PageAutomation::afterStartUp);
    connect(&page_.model(), &AppModel::pendingFindChanged, this, [this] {
        if (page_.onScreen())
            applyFindRequest();
    });
}

void PageAutomation::appear()
{
    // Not awaited: a QCoro task starts at once and goes on by itself after its first suspension,
    // so the steps below do not wait for the sharing to finish.
    shareTask();
    applyFindRequest();
    AppModel& model = page_.model();
    const QString id = page_.id();
    if (const auto open = switches_.integer(u"KestOpenSlide"_s); open && *open >= 1) {
        const auto slides = SessionStore::isValidId(id) ? model.slides(id) : std::vector<Slide>();
        if (*open < qint64(slides.size()))
            page_.setOpenSlide(slides[size_t(*open)]);
    }
    if (switches_.boolean(u"KestAskOpen"_s).value_or(false))
        page_.setAskOpen(true);
    if (switches_.boolean(u"KestQuickOpen"_s).value_or(false)) {
        page_.setQuickShown(true);
        page_.setQuickHovered(true);
    }
    if (const auto hover = switches_.integer(u"KestHoverParagraph"_s))
        page_.setHoveredParagraph(int(*hover));
    if (const auto target = switches_.string(u"KestTranslate"_s))
        model.translate(id, *target);
    if (const auto edit = switches_.integer(u"KestEditParagraph"_s)) {
        const auto paragraphs = paragraphsShown(page_);
        if (*edit >= 0 && *edit < qint64(paragraphs.size()))
            page_.editParagraph(paragraphs[size_t(*edit)].start, paragraphs[size_t(*edit)].text);
    }
}

void PageAutomation::applyFindRequest()
{
    // The switch wins and returns early, which leaves a pending find in the model untouched.
    if (const auto query = switches_.string(u"KestFind"_s)) {
        page_.openFind(*query);
        return;
    }
    if (switches_.boolean(u"KestOnlyMarks"_s).value_or(false))
        page_.setOnlyMarks(true);
    AppModel& model = page_.model();
    const auto request = model.pendingFind();
    if (!request || request->id != page_.id())
        return;  // another recording's stays pending
    // Cleared before it is used, from the copy taken above: the request is spent once, even when
    // the search below has no hit and the find bar stays closed.
    model.setPendingFind(std::nullopt);
    QStringList texts;
    for (const TranscriptParagraph& p : paragraphsShown(page_))
        texts << p.text;
    if (!SessionSearch::hits(request->query, texts).empty())
        page_.openFind(request->query);
}

QCoro::Task<> PageAutomation::shareTask()
{
    // This object may be destroyed while an action is awaited. The id and the center are therefore
    // fetched first, and self tells afterwards whether to go on to the view count.
    QPointer<PageAutomation> self(this);
    const QString id = page_.id();
    ShareCenter* center = &page_.sharing();
    const QString action = switches_.string(u"KestShare"_s).value_or(QString());
    if (action == u"share"_s)
        co_await center->share(id);
    else if (action == u"update"_s)
        co_await center->update(id, false);
    else if (action == u"stop"_s)
        co_await center->stop(id, false);
    else if (action == u"sync"_s)
        page_.model().writeReportPage(id);
    if (!self)
        co_return;
    co_await center->refreshViews(id);
}

void PageAutomation::afterStartUp()
{
    MediaPlayer& player = *page_.player();
    // A page that has a source set is not started by the switch.
    if (!page_.source() && player.available() && switches_.boolean(u"KestPlayOnOpen"_s).value_or(false))
        player.play();
    const double at = switches_.number(u"KestVideoAt"_s).value_or(0);
    if (at > 0 && player.hasVideo()) {
        player.seek(at);
        const QString place = switches_.string(u"KestVideoPlace"_s).value_or(QString());
        if (place == u"window"_s)
            player_.openVideoWindow(false, false);
        else if (place == u"fullscreen"_s)
            player_.openVideoWindow(true, false);
        else
            page_.setVideoPlace(SessionPane::VideoPlace::page);
    }
}
