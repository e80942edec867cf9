#pragma once

#include "ScreenFixture.h"
#include "support/Need.h"
#include "support/TempHome.h"
#include "support/WaylandSession.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

// The slide show helper on the Wayland desktop: full screen, or in a window of
// `window` size titled "Orlatch test deck". show() waits until what it names is drawn.
class WaylandDeck {
public:
    explicit WaylandDeck(WaylandSession& session, QSize window = {});
    // A slide ("1", "2a", …) or a colour ("#rrggbb").
    bool show(const QString& name);

private:
    QProcess* process_ = nullptr;
};

// A test on GNOME's headless desktop: a private home, the session entered by
// this process, and a full-screen deck on it.
class ScreenCastTest : public ::testing::Test {
public:
    static bool available();  // mutter, pipewire, wireplumber, the portals and pyatspi are installed

protected:
    void SetUp() override;
    void TearDown() override;
    // The desktop's "Screen Share" dialog is open now.
    bool dialogShown() const;
    // A connection of this process to the session's bus, its own for this test (the process's
    // own session bus is bound to the first one it met; CTest runs each test in a process of its own).
    QDBusConnection bus() const;

    std::unique_ptr<TempHome> home;
    std::unique_ptr<WaylandSession> session;
    std::unique_ptr<WaylandDeck> deckHolder;
    WaylandDeck& deck() { return *deckHolder; }
};
