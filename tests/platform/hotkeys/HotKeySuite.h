#pragma once

#include "platform/hotkeys/HotKeyGrabber.h"
#include "platform/hotkeys/XServer.h"

// A private X server and a grabber on it for a whole test suite: the fixture
// calls these from its SetUpTestSuite and TearDownTestSuite.
struct HotKeySuite {
    static void startHotKeys()
    {
        server = new XServer;
        grabber = new HotKeyGrabber(server->display());
    }
    static void stopHotKeys()
    {
        delete grabber;
        delete server;
        grabber = nullptr;
        server = nullptr;
    }

    static inline XServer* server = nullptr;
    static inline HotKeyGrabber* grabber = nullptr;
};
