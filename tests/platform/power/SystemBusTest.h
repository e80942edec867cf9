#pragma once

#include "LoginManager.h"
#include "NotificationServer.h"

#include "support/ScopedEnv.h"
#include "support/Testing.h"

#include <memory>
#include <optional>

// A private bus standing in for the system bus (DBUS_SYSTEM_BUS_ADDRESS names
// it while the test runs), and logind's manager on it once startManager() is called.
class SystemBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus = std::make_unique<PrivateBus>();
        ASSERT_TRUE(bus->isRunning());
        address.emplace("DBUS_SYSTEM_BUS_ADDRESS", bus->address().toUtf8());
    }
    void TearDown() override
    {
        address.reset();
        manager.reset();
        bus.reset();
    }
    void startManager()
    {
        manager = std::make_unique<LoginManager>(*bus);
        ASSERT_TRUE(manager->isRegistered());
    }

    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<LoginManager> manager;
    std::optional<ScopedEnv> address;
};
