#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

Q_MOC_INCLUDE("ui/session/commands/AskPanel.h")
Q_MOC_INCLUDE("ui/session/commands/MoreMenu.h")
Q_MOC_INCLUDE("ui/session/commands/PlayerHookup.h")
Q_MOC_INCLUDE("ui/session/commands/ShareMenu.h")
Q_MOC_INCLUDE("ui/session/commands/WindowDialogs.h")
Q_MOC_INCLUDE("ui/session/slides/SlideGallery.h")
Q_MOC_INCLUDE("ui/session/slides/SlidesTab.h")

class AskPanel;
class MoreMenu;
class PageAutomation;
class QQmlEngine;
class QQuickItem;
class PageKeys;
class PlayerHookup;
class QQuickWindow;
class SessionPane;
class ShareMenu;
class SlideGallery;
class SlidesTab;
class SpotlightCenter;
class WindowDialogs;

// The recording page's commands and overlays, over the page's own state: the
// share-and-export and more menus, the player hookup (video places, jump rule,
// scrub strip), the ask box and answer panel, the slides tab and gallery, the
// page's keys and the start-up automation. Made once with the page.
class PageCommands : public QObject {
    Q_OBJECT
    Q_PROPERTY(ShareMenu* share READ share CONSTANT)
    Q_PROPERTY(MoreMenu* more READ more CONSTANT)
    Q_PROPERTY(PlayerHookup* video READ video CONSTANT)
    Q_PROPERTY(AskPanel* ask READ ask CONSTANT)
    Q_PROPERTY(SlidesTab* slides READ slides CONSTANT)
    Q_PROPERTY(SlideGallery* gallery READ gallery CONSTANT)
    Q_PROPERTY(WindowDialogs* dialogs READ dialogs CONSTANT)

public:
    // `dialogs`: where the page's questions and save dialogs go (the page keeps it);
    // `spotlight`: the one-time hints, none for no hints.
    PageCommands(SessionPane& pane, WindowDialogs& dialogs, SpotlightCenter* spotlight, QObject* parent = nullptr);
    ~PageCommands() override;

    ShareMenu* share() const { return share_; }
    MoreMenu* more() const { return more_; }
    PlayerHookup* video() const { return video_; }
    AskPanel* ask() const { return ask_; }
    SlidesTab* slides() const { return slides_; }
    SlideGallery* gallery() const { return gallery_; }
    WindowDialogs* dialogs() const { return dialogs_; }
    PageKeys& keys() const { return *keys_; }

    // The page's view, in its window: its keys are watched there, the player window made by its engine.
    Q_INVOKABLE void attach(QQuickItem* view);

private:
    void appear();
    void leave();

    SessionPane& pane_;
    WindowDialogs* dialogs_;
    PlayerHookup* video_;
    ShareMenu* share_;
    MoreMenu* more_;
    AskPanel* ask_;
    SlidesTab* slides_;
    SlideGallery* gallery_;
    PageKeys* keys_;
    PageAutomation* automation_;
    QPointer<QQuickWindow> window_;
    QPointer<QQmlEngine> engine_;
};
