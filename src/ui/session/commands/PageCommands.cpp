/*
 * Builds the page's command objects and ties them to its life on screen. The pane's appearing and
 * leaving signals switch the key filter, the model's review marker and the player hookup on and
 * off, and appearing also runs the automation. The view may come before or after the first
 * appearing: appear() works with a window and engine that are still null, and attach() then
 * installs the keys and calls shown() again with the real engine.
 */
#include "ui/session/commands/PageCommands.h"

#include "app/model/AppModel.h"
#include "core/AutomationSwitches.h"
#include "ui/session/SessionPane.h"
#include "ui/session/commands/AskPanel.h"
#include "ui/session/commands/MoreMenu.h"
#include "ui/session/commands/PageAutomation.h"
#include "ui/session/commands/PageKeys.h"
#include "ui/session/commands/PlayerHookup.h"
#include "ui/session/commands/ShareMenu.h"
#include "ui/session/commands/WindowDialogs.h"
#include "ui/session/slides/SlideGallery.h"
#include "ui/session/slides/SlideImages.h"
#include "ui/session/slides/SlidesTab.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

PageCommands::PageCommands(SessionPane& pane, WindowDialogs& dialogs, SpotlightCenter* spotlight, QObject* parent)
    : QObject(parent),
      pane_(pane),
      dialogs_(&dialogs),
      video_(new PlayerHookup(pane, pane.dock(), spotlight, this)),
      share_(new ShareMenu(pane, this)),
      more_(new MoreMenu(pane, this)),
      ask_(new AskPanel(pane, this)),
      slides_(new SlidesTab(pane, this)),
      gallery_(new SlideGallery(pane, this)),
      keys_(new PageKeys(pane, this)),
      automation_(new PageAutomation(pane, *video_, AutomationSwitches::shared(), this))
{
    keys_->toggleVideo = [this] { video_->toggleVideo(); };
    // The result goes back through PageKeys to its event filter: false, when copying is not
    // enabled, lets the key press travel on to the window.
    keys_->copyMarkdown = [this] {
        if (!share_->markdownCopyEnabled())
            return false;
        share_->copyMarkdown();
        return true;
    };
    connect(&pane_, &SessionPane::appearing, this, &PageCommands::appear);
    connect(&pane_, &SessionPane::leaving, this, &PageCommands::leave);
    // The pane may be on screen already, and then no appearing signal is due for this showing.
    if (pane_.onScreen())
        appear();
}

// The marker's callback captures this object, so it must not stay in the model after the object is
// gone. The owner test spares a marker that another page has set.
PageCommands::~PageCommands()
{
    AppModel& model = pane_.model();
    if (model.reviewMarker() && model.reviewMarker()->owner == pane_.paneID)
        model.reviewMarker().reset();
}

void PageCommands::attach(QQuickItem* view)
{
    window_ = view ? view->window() : nullptr;
    engine_ = view ? qmlEngine(view) : nullptr;
    if (engine_)
        SlideImages::install(*engine_);
    if (pane_.onScreen()) {
        keys_->install(window_);
        video_->shown(engine_);
    }
}

void PageCommands::appear()
{
    if (window_)
        keys_->install(window_);
    // The mark hot key, pressed while nothing records, marks this page's playback.
    pane_.model().reviewMarker() = AppModel::ReviewMarker{pane_.paneID, [this] { pane_.markAtPlayback(); }};
    video_->shown(engine_);
    automation_->appear();
}

void PageCommands::leave()
{
    keys_->remove();
    AppModel& model = pane_.model();
    // A marker another page took since stays.
    if (model.reviewMarker() && model.reviewMarker()->owner == pane_.paneID)
        model.reviewMarker().reset();
    video_->hidden();
}
