// Device and mode enumeration over Null drivers: which devices and modes are kept, the default
// choice with its flags, mode names, and the renderer starting on the chosen device.
#include "gfx/DeviceEnum.h"

#include <gtest/gtest.h>

#include "gfx/GfxD3D.h"
#include "platform/d3d/null/d3d_null.h"
#include "platform/debugout.h"

namespace {

namespace d3d = plat::d3d;

// Builds lists of made-up devices and display modes, hands them to the Null driver and checks what
// DeviceEnum keeps and selects. Each test fills a NullOptions, installs it through the fixture's
// factory and then enumerates, directly or by starting a renderer. The driver list and the
// selection live in DeviceEnum itself and not in an object, so they outlast a test unless the
// fixture frees them. The last test needs no driver: it passes pixel formats straight to the
// texture format callback.
d3d::DeviceDesc device(const char* name, bool hardware, uint32_t depths = d3d::kDepth16 | d3d::kDepth32) {
    d3d::DeviceDesc d;
    d.name = name;
    d.description = std::string(name) + " device";
    d.hardware = hardware;
    d.render_depths = depths;
    return d;
}

class DeviceEnumTest : public ::testing::Test {
protected:
    // The factory keeps its own copy of the options, so a test can change its NullOptions
    // afterwards without effect until it calls this again.
    void use(const d3d::NullOptions& o) {
        d3d::set_driver_factory([o](d3d::Driver** out) { return d3d::create_null_driver(o, out); });
    }
    // Both the factory and the lists are shared by the whole process; left in place they would
    // leak one test's devices into the next.
    void TearDown() override {
        d3d::set_driver_factory(nullptr);
        DeviceEnum::FreeAll();
    }
    // Gives null when nothing is selected, because dev is then left as it was set here.
    DeviceInfo* selected() {
        DeviceInfo* dev = nullptr;
        DeviceEnum::GetSelected(nullptr, &dev);
        return dev;
    }
};

TEST_F(DeviceEnumTest, FirstHardwareDeviceThatRendersToTheDesktopIsChosenWindowed) {
    d3d::NullOptions o;
    o.devices = {device("soft", false), device("hw1", true), device("hw2", true)};
    use(o);
    EXPECT_EQ(DeviceEnum::Enumerate(), 0);
    auto& drivers = DeviceEnum::GetDriverList();
    ASSERT_EQ(drivers.size(), 1u);
    EXPECT_FALSE(drivers[0].hasGuid);
    EXPECT_EQ(drivers[0].devices.size(), 3u);
    ASSERT_NE(selected(), nullptr);
    EXPECT_EQ(selected()->name, "hw1");
    EXPECT_TRUE(selected()->windowed);
    int index = -1;
    bool hardware = false, windowed = false;
    const ModeInfo* mode = nullptr;
    EXPECT_EQ(DeviceEnum::GetSelectedIds(&index, &mode, &windowed, &hardware), 0);
    // The index counts all kept devices, software ones included: soft is 0, so hw1 is 1.
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(hardware);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->name, "640 x 480 x 16");
    // At least one output has to be asked for.
    EXPECT_EQ(DeviceEnum::GetSelectedIds(nullptr, nullptr, nullptr, nullptr), kEnumInvalidArgument);
}

TEST_F(DeviceEnumTest, ModesAreNamedAndFilteredByWhatTheDeviceRenders) {
    d3d::NullOptions o;
    o.display_modes = {{640, 480, 8}, {800, 600, 32}, {1024, 768, 16}};
    o.devices = {device("only32", true, d3d::kDepth32), device("all", true)};
    use(o);
    DeviceEnum::Enumerate();
    // Of the three modes, only32 can use just the 32-bit one, while the second device renders 16
    // and 32 bits and keeps two. The 8-bit mode is lost to both.
    const auto& devs = DeviceEnum::GetDriverList().at(0).devices;
    ASSERT_EQ(devs.size(), 2u);
    ASSERT_EQ(devs[0].modes.size(), 1u);  // no 8-bit mode, no 16-bit mode it cannot render
    EXPECT_EQ(devs[0].modes[0].name, "800 x 600 x 32");
    ASSERT_EQ(devs[1].modes.size(), 2u);
    EXPECT_EQ(devs[1].modes[1].name, "1024 x 768 x 16");
    EXPECT_EQ(devs[1].defaultMode, 0);  // no 640 x 480 x 16: the first mode
}

TEST_F(DeviceEnumTest, DevicesWithoutModesAndDriversWithoutDevicesAreDropped) {
    d3d::NullOptions o;
    // With only 8-bit modes no device keeps a mode, so each device is dropped, and then the driver
    // that has none left.
    o.display_modes = {{640, 480, 8}, {800, 600, 8}};
    use(o);
    EXPECT_EQ(DeviceEnum::Enumerate(), kEnumNothingUsable);
    EXPECT_TRUE(DeviceEnum::GetDriverList().empty());
    EXPECT_EQ(DeviceEnum::GetSelected(nullptr, nullptr), kEnumNoDriverSelected);
    // The reference rasteriser seen makes it 11.
    o.devices = {device("Reference Rasterizer", false)};
    use(o);
    // The display modes are still the two 8-bit ones, so this device is dropped as well; only the
    // result code tells that it was met.
    EXPECT_EQ(DeviceEnum::Enumerate(), kEnumNothingUsableRefSeen);
    // No device at all: 9.
    o.devices.clear();
    d3d::set_driver_factory([](d3d::Driver**) { return d3d::kErrGeneric; });
    plat::DebugOutputCapture out;
    // After a run that saw the reference rasteriser the choice asks for it first (and finds none).
    EXPECT_EQ(DeviceEnum::Enumerate(), kEnumNoMatch);
    // The run just before met no reference rasteriser, so this one no longer asks for it. The same
    // call gives another result because one run's finding steers the next.
    EXPECT_EQ(DeviceEnum::Enumerate(), kEnumNoDriverSelected);
    EXPECT_NE(out.text().find("Can't create DDraw during enumeration!\n"), std::string::npos);
}

TEST_F(DeviceEnumTest, FlagsSkipPassesAndAskForDevices) {
    d3d::NullOptions o;
    o.devices = {device("soft", false), device("hw", true), device("Reference Rasterizer", false)};
    use(o);
    DeviceEnum::Enumerate();
    struct Case {
        uint32_t flags;
        int result;
        const char* name;
        bool windowed;
    };
    const Case cases[] = {
        {0x00, 0, "hw", true},
        {0x01, 0, "soft", true},   // hardware passes skipped
        {0x3F, 0, "Reference Rasterizer", false},
        {0x40, 0, "hw", true},     // no bit of 0x3C: the automatic choice
        {0x08, kEnumNoMatch, nullptr, false},  // 0x08 is one of the explicit-choice bits
        {0x3E, kEnumNoMatch, nullptr, false},  // k = 2: no RGB rasteriser here
    };
    for (const Case& c : cases) {
        // Selecting a device can set its windowed mark, which would stay for the following cases,
        // so each case starts with the marks cleared.
        for (auto& dev : DeviceEnum::GetDriverList()[0].devices) dev.windowed = false;
        EXPECT_EQ(DeviceEnum::SelectDefault(c.flags), c.result) << c.flags;
        if (!c.name) {
            // A choice that fails also drops the selection made by the case before.
            EXPECT_EQ(selected(), nullptr);
            continue;
        }
        ASSERT_NE(selected(), nullptr) << c.flags;
        EXPECT_EQ(selected()->name, c.name) << c.flags;
        EXPECT_EQ(selected()->windowed, c.windowed) << c.flags;
    }
    EXPECT_EQ(DeviceEnum::SelectDefault(0), 0);
    // Null stands for the selected device, which SelectDefault(0) has just made windowed as in the
    // first case. The call returns -1 here although the change takes effect.
    EXPECT_EQ(DeviceEnum::SetWindowed(nullptr, false), -1);
    EXPECT_FALSE(selected()->windowed);
}

TEST_F(DeviceEnumTest, TheRendererStartsOnTheChosenDeviceOfTheCurrentBackEnd) {
    d3d::NullOptions o;
    o.devices = {device("soft", false), device("hw", true)};
    use(o);
    {
        plat::DebugOutputCapture out;
        GfxD3D g;
        ASSERT_EQ(g.Initialize(nullptr, nullptr), 1) << out.text();
        EXPECT_EQ(g.deviceIndex, 1);
        EXPECT_TRUE(g.hardwareDevice);
    }
    o.devices = {device("soft", false)};
    use(o);  // another back end: the lists are built again
    GfxD3D g;
    ASSERT_EQ(g.Initialize(nullptr, nullptr), 1);
    EXPECT_EQ(g.deviceIndex, 0);
    EXPECT_FALSE(g.hardwareDevice);
}

TEST(DeviceEnumTextureFormats, FormatsAreSortedIntoTheirSlots) {
    d3d::PixelFormat slots[5];
    plat::DebugOutputCapture out;
    const d3d::PixelFormat formats[] = {d3d::null_format_565(), d3d::null_format_1555(), d3d::null_format_4444(),
                                        d3d::null_format_888(), d3d::null_format_8888()};
    for (const auto& f : formats) EXPECT_TRUE(DeviceEnum::TextureFormatCallback(f, slots));
    // The slot order is fixed: 565, 1555, 4444, 888, 8888.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(slots[i], formats[i]);
    EXPECT_EQ(out.text(), "Found 565 texture format\nFound 1555 texture format\nFound 4444 texture format\n"
                          "Found 888 texture format\nFound 8888 texture format\n");
    out.clear();
    EXPECT_TRUE(DeviceEnum::TextureFormatCallback(d3d::null_format_bump_dudv(), slots));
    d3d::PixelFormat odd = d3d::null_format_565();
    // Green shrinks from six bits to five, so the masks match none of the five slots. Such a
    // format is only logged, and the callback still returns true.
    odd.g_mask = 0x03E0;  // 5:5:5 without alpha
    EXPECT_TRUE(DeviceEnum::TextureFormatCallback(odd, slots));
    EXPECT_EQ(out.text(), "Enumerated texture format\nEnumerated texture format\n");
}

}  // namespace
