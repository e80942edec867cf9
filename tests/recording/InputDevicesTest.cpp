#include "recording/InputDevices.h"

#include "CaptureHarness.h"
#include "base/Settings.h"
#include "platform/audio/SoundDaemon.h"
#include "support/Need.h"
#include "support/TempHome.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using Transport = InputDevice::Transport;

class InputDevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORLATCH_NEED(SoundDaemon::available(), "pulseaudio and pulseaudio-utils");
        daemon = std::make_unique<SoundDaemon>();
    }
    TempHome home;
    std::unique_ptr<SoundDaemon> daemon;
};

TEST_F(InputDevicesTest, MicrophonesAreTheSourcesWithoutMonitors)
{
    ASSERT_TRUE(daemon->pactl({u"load-module"_s, u"module-remap-source"_s, u"master=mic_feed.monitor"_s,
                               u"source_name=another_mic"_s, u"source_properties=device.description=Alpha"_s}));
    const auto all = InputDevices::all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].name, u"Alpha"_s);  // sorted by name
    EXPECT_EQ(all[0].uid, u"another_mic"_s);
    EXPECT_EQ(all[1].uid, u"virt_mic"_s);
    EXPECT_EQ(all[1].transport, Transport::other);
    EXPECT_EQ(InputDevices::defaultUID(), u"virt_mic"_s);
    EXPECT_TRUE(InputDevices::deviceID(u"virt_mic"_s));
    EXPECT_FALSE(InputDevices::deviceID(u"rec_sink.monitor"_s));
    EXPECT_FALSE(InputDevices::deviceID(u"unplugged"_s));
    daemon->pactl({u"set-default-source"_s, u"mic_feed.monitor"_s});
    EXPECT_EQ(InputDevices::defaultUID(), std::nullopt);
}

TEST(InputDevices, TransportFromTheDeviceBus)
{
    EXPECT_EQ(InputDevices::transport(u"usb"_s, u"webcam"_s), Transport::usb);
    EXPECT_EQ(InputDevices::transport(u"bluetooth"_s, u"headset"_s), Transport::bluetooth);
    EXPECT_EQ(InputDevices::transport(u"pci"_s, {}), Transport::builtIn);
    EXPECT_EQ(InputDevices::transport({}, u"internal"_s), Transport::builtIn);
    EXPECT_EQ(InputDevices::transport({}, {}), Transport::other);
}

TEST_F(InputDevicesTest, TheListFollowsDevicesAndTheDefault)
{
    InputDeviceList list;
    ASSERT_EQ(list.devices().size(), 1u);
    EXPECT_EQ(list.defaultUID(), u"virt_mic"_s);
    EXPECT_EQ(list.resolve(std::nullopt)->uid, u"virt_mic"_s);
    EXPECT_EQ(list.resolve(u"unplugged"_s)->uid, u"virt_mic"_s);

    int devices = 0, defaults = 0, warnings = 0;
    QObject::connect(&list, &InputDeviceList::devicesChanged, [&] { ++devices; });
    QObject::connect(&list, &InputDeviceList::defaultUIDChanged, [&] { ++defaults; });
    QObject::connect(&list, &InputDeviceList::willChange, [&] { ++warnings; });
    list.refresh();  // nothing changed: nothing published
    EXPECT_EQ(devices + defaults + warnings, 0);

    ASSERT_TRUE(daemon->pactl({u"load-module"_s, u"module-remap-source"_s, u"master=mic_feed.monitor"_s,
                               u"source_name=usb_mic"_s}));
    ASSERT_TRUE(daemon->pactl({u"set-default-source"_s, u"usb_mic"_s}));
    EXPECT_TRUE(waitUntil([&] { return list.devices().size() == 2 && list.defaultUID() == u"usb_mic"_s; }));
    EXPECT_GE(devices, 1);
    EXPECT_GE(defaults, 1);
    EXPECT_EQ(warnings, devices + defaults);  // each change announced before it is stored
    EXPECT_EQ(list.resolve(u"usb_mic"_s)->uid, u"usb_mic"_s);
}

TEST_F(InputDevicesTest, DemoMicrophonesStandInForTheRealOnes)
{
    Settings::standard().set(InputDeviceList::demoKey, u"MacBook Mic|Studio Mic"_s);
    InputDeviceList list;
    ASSERT_EQ(list.devices().size(), 2u);
    EXPECT_EQ(list.devices()[0], (InputDevice{u"virt_mic"_s, u"MacBook Mic"_s, Transport::builtIn}));
    EXPECT_EQ(list.devices()[1], (InputDevice{u"demo-1"_s, u"Studio Mic"_s, Transport::other}));

    Settings::standard().set(InputDeviceList::demoKey, u"||"_s);
    list.refresh();
    EXPECT_TRUE(list.devices().empty());
    EXPECT_EQ(list.defaultUID(), u"virt_mic"_s);  // the real default still
}
