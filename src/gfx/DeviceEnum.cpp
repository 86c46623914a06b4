// DeviceEnum: driver, device and display-mode lists and the default choice.
#include "gfx/DeviceEnum.h"

#include <cstdio>

#include "gfx/gfxdebug.h"
#include "platform/debugout.h"

namespace d3d = plat::d3d;

namespace {

// Device names that stand for the two software rasterisers an explicit choice can ask for.
constexpr const char* kRgbRasterizerName = "RGB Emulation";
// Compared with the device's full name during enumeration and with the stored name in
// explicit_match, so it must stay within the 39 characters kept there.
constexpr const char* kReferenceRasterizerName = "Reference Rasterizer";

// The one set of results shared by all functions here. Selections are indices, with -1 for none,
// so they stay meaningful when a vector grows and moves its elements.
struct EnumState {
    std::vector<DriverInfo> drivers;
    int selectedDriver = -1;
    bool deviceEnumerated = false;
    bool referenceSeen = false;
    bool built = false;
    uint32_t generation = 0;
    int lastResult = kEnumNoDriverSelected;
};

EnumState& state() {
    static EnumState s;
    return s;
}

// Gives 0 when there is no driver or its display mode can't be read.
uint32_t desktop_bits(d3d::Driver* driver) {
    d3d::SurfaceDesc mode;
    if (!driver || d3d::failed(driver->GetDisplayMode(mode))) return 0;
    return mode.pixel_format.bit_count;
}

// The desktop's bit depth, read through a driver of the current back end.
uint32_t current_desktop_bits() {
    // This driver serves the one query and is released before returning; it is separate from the
    // one Enumerate creates.
    d3d::Driver* driver = nullptr;
    if (d3d::failed(d3d::create_driver(&driver))) return 0;
    const uint32_t bits = desktop_bits(driver);
    driver->Release();
    return bits;
}

bool has_mode_of_bits(const DeviceInfo& d, uint32_t bits) {
    for (const ModeInfo& m : d.modes)
        if (m.desc.pixel_format.bit_count == bits) return true;
    return false;
}

// Recomputes the flag for each listed device, since the desktop depth may have changed after the
// enumeration.
void refresh(uint32_t bits) {
    for (DriverInfo& drv : state().drivers)
        for (DeviceInfo& dev : drv.devices) dev.desktopCompatible = has_mode_of_bits(dev, bits);
}

// Depths other than 16, 24 and 32 have no flag to test here and count as renderable; the caller
// drops 8-bit modes itself.
bool renders_depth(const d3d::DeviceDesc& desc, uint32_t bits) {
    switch (bits) {
    case 32: return desc.render_depths & d3d::kDepth32;
    case 24: return desc.render_depths & d3d::kDepth24;
    case 16: return desc.render_depths & d3d::kDepth16;
    default: return true;
    }
}

// The display modes a device keeps, and its default mode.
void enumerate_modes(d3d::Driver& driver, DeviceInfo& dev) {
    std::vector<d3d::SurfaceDesc> modes;
    driver.EnumDisplayModes(modes);
    for (const d3d::SurfaceDesc& m : modes) {
        const uint32_t bits = m.pixel_format.bit_count;
        // Drops 8-bit modes and depths the device can't render to. A device left with no modes is
        // later not listed.
        if (bits == 8 || !renders_depth(dev.description, bits)) continue;
        ModeInfo info;
        info.desc = m;
        char name[40];
        std::snprintf(name, sizeof name, "%ld x %ld x %ld", static_cast<long>(m.width), static_cast<long>(m.height),
                      static_cast<long>(bits));
        info.name = name;
        dev.modes.push_back(info);
        // The mode has just been appended, so its index is size - 1. When several modes are 640 x
        // 480 x 16, the last one wins.
        if (m.width == 640 && m.height == 480 && bits == 16) dev.defaultMode = static_cast<int>(dev.modes.size()) - 1;
    }
    // Without that mode the first one kept is the default; -1 remains only when the list is empty.
    if (dev.defaultMode < 0 && !dev.modes.empty()) dev.defaultMode = 0;
}

// Filters the driver's devices into drv and picks a provisional device, which SelectDefault may
// replace.
void enumerate_devices(d3d::Driver& driver, DriverInfo& drv) {
    std::vector<d3d::DeviceDesc> devices;
    driver.EnumDevices(devices);
    const uint32_t desktop = desktop_bits(&driver);
    for (size_t i = 0; i < devices.size(); ++i) {
        const d3d::DeviceDesc& desc = devices[i];
        // Set before the filters, so SelectDefault can tell a driver that reported no devices from
        // one whose devices were all unusable.
        state().deviceEnumerated = true;
        if (drv.hasGuid && !desc.hardware) continue;  // secondary displays keep hardware devices only
        DeviceInfo dev;
        // The position in the driver's own list. It can differ from the position in drv.devices,
        // because skipped devices leave gaps.
        dev.index = static_cast<int>(i);
        dev.name = desc.name.substr(0, 39);
        dev.description = desc;
        dev.hardware = desc.hardware;
        enumerate_modes(driver, dev);
        // A window shares the desktop's depth, so the device needs a mode of that depth, and the
        // driver must be able to draw in a window.
        if (drv.canRenderWindowed && has_mode_of_bits(dev, desktop)) {
            dev.desktopCompatible = true;
            if (!drv.hasGuid) dev.windowed = true;
        }
        // Noted before devices without modes are dropped, so a reference rasterizer that can't be
        // used still counts as seen.
        if (desc.name == kReferenceRasterizerName) state().referenceSeen = true;
        if (dev.modes.empty()) continue;
        drv.devices.push_back(dev);
        // The default: the last hardware device, or the first device when none is hardware.
        if (dev.hardware || drv.selectedDevice < 0) drv.selectedDevice = static_cast<int>(drv.devices.size()) - 1;
    }
}

// k is the request less 0x3C: 0x3E gives 2 and picks the RGB rasterizer, 0x3F gives 3 and picks
// the reference one. The two names are tested first, so the driver's position matters just for
// other devices.
bool explicit_match(const DeviceInfo& dev, bool first_driver, uint32_t k) {
    if (dev.name == kRgbRasterizerName) return k == 2;
    if (dev.name == kReferenceRasterizerName) return k == 3;
    return (k == 4 && first_driver) || ((k & 5) != 0 && !first_driver);
}

}  // namespace

namespace DeviceEnum {

int Enumerate() {
    EnumState& s = state();
    // Saved before the reset below: if the previous enumeration saw the reference rasterizer, the
    // selection at the end asks for it explicitly.
    const bool referenceEarlier = s.referenceSeen;
    s.referenceSeen = false;
    s.drivers.clear();
    s.selectedDriver = -1;
    s.deviceEnumerated = false;
    s.built = true;
    // Remembered so that EnsureEnumerated notices when the driver factory has changed and the
    // lists belong to another back end.
    s.generation = d3d::driver_factory_generation();

    d3d::Driver* driver = nullptr;
    // On failure the list stays empty, and SelectDefault below still runs to set the result.
    if (d3d::failed(d3d::create_driver(&driver)) || !driver) {
        plat::debug_output("Can't create DDraw during enumeration!\n");
    } else {
        DriverInfo drv;
        drv.hasGuid = false;
        drv.description = driver->Description().substr(0, 255);
        drv.name = driver->Name().substr(0, 255);
        drv.canRenderWindowed = driver->CanRenderWindowed();
        GfxLog.Write("Enumerated:");
        GfxLog.Write(drv.name);
        GfxLog.Write(drv.description);
        enumerate_devices(*driver, drv);
        // A driver without usable devices is left out, so a listed driver has at least one device.
        if (!drv.devices.empty()) {
            s.drivers.push_back(drv);
            s.selectedDriver = static_cast<int>(s.drivers.size()) - 1;
        }
        // Released after enumerate_devices, which still queries it for devices, modes and the
        // desktop depth.
        driver->Release();
    }
    // This discards the provisional driver choice above and selects again by the rules of
    // SelectDefault.
    s.lastResult = SelectDefault(referenceEarlier ? 0x3F : 0);
    return s.lastResult;
}

// Returns the stored result while the lists are current. FreeAll clears the built flag, which
// forces a new enumeration here.
int EnsureEnumerated() {
    if (!state().built || state().generation != d3d::driver_factory_generation()) return Enumerate();
    return state().lastResult;
}

int SelectDefault(uint32_t f) {
    EnumState& s = state();
    // Must come before the passes, as the windowed ones test desktopCompatible.
    refresh(current_desktop_bits());
    s.selectedDriver = -1;
    // An explicit request takes the first matching device and has no fallback: without a match
    // nothing is selected. The device keeps its windowed flag.
    if (f & 0x3C) {
        const uint32_t k = f - 0x3C;
        for (size_t di = 0; di < s.drivers.size(); ++di) {
            DriverInfo& drv = s.drivers[di];
            for (size_t i = 0; i < drv.devices.size(); ++i) {
                if (!explicit_match(drv.devices[i], di == 0, k)) continue;
                s.selectedDriver = static_cast<int>(di);
                drv.selectedDevice = static_cast<int>(i);
                return s.lastResult = 0;
            }
        }
        return s.lastResult = kEnumNoMatch;
    }
    struct Pass {
        bool hardware, windowed;
    };
    // Tried in order, the first hit wins: hardware in a window, software in a window, hardware
    // full screen, software full screen. A software device that fits the desktop is therefore
    // preferred to a hardware device that only works full screen.
    constexpr Pass kPasses[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const Pass& p : kPasses) {
        // A request of 1, for example, leaves just the two software passes.
        if (p.hardware && (f & 0x07)) continue;
        if (p.windowed && (f & 0x08)) continue;
        for (size_t di = 0; di < s.drivers.size(); ++di) {
            DriverInfo& drv = s.drivers[di];
            if (p.windowed && !drv.canRenderWindowed) continue;
            for (size_t i = 0; i < drv.devices.size(); ++i) {
                DeviceInfo& dev = drv.devices[i];
                if (dev.hardware != p.hardware || (p.windowed && !dev.desktopCompatible)) continue;
                s.selectedDriver = static_cast<int>(di);
                drv.selectedDevice = static_cast<int>(i);
                // The pass decides the display mode too, replacing the flag set during
                // enumeration.
                dev.windowed = p.windowed;
                return s.lastResult = 0;
            }
        }
    }
    // No device reported at all is told apart from devices that were reported but could not be
    // used.
    if (!s.deviceEnumerated) return s.lastResult = kEnumNoDriverSelected;
    return s.lastResult = s.referenceSeen ? kEnumNothingUsableRefSeen : kEnumNothingUsable;
}

// Destroys the list entries, so pointers obtained from GetSelected or GetSelectedIds must not be
// used afterwards.
void FreeAll() {
    EnumState& s = state();
    s.drivers.clear();
    s.selectedDriver = -1;
    s.built = false;
    s.referenceSeen = false;  // a later enumeration starts afresh
}

void RefreshDesktopCompatibility() { refresh(current_desktop_bits()); }

int SetWindowed(void*, bool windowed) {
    DeviceInfo* dev = nullptr;
    // With no device selected, nothing is changed.
    if (GetSelected(nullptr, &dev) == 0 && dev) {
        RefreshDesktopCompatibility();
        dev->windowed = windowed;
    }
    return -1;
}

// The pointers lead into the shared list: changes through them are kept, and they last until the
// list is cleared by Enumerate or FreeAll. When no driver is selected the outputs are left
// untouched.
int GetSelected(DriverInfo** driver, DeviceInfo** device) {
    EnumState& s = state();
    if (s.selectedDriver < 0) return kEnumNoDriverSelected;
    DriverInfo& drv = s.drivers[static_cast<size_t>(s.selectedDriver)];
    if (driver) *driver = &drv;
    if (device) {
        *device = drv.selectedDevice >= 0 ? &drv.devices[static_cast<size_t>(drv.selectedDevice)] : nullptr;
    }
    return 0;
}

// Only device is required; the other outputs may be null. All of them stay unwritten when an error
// is returned.
int GetSelectedIds(int* device, const ModeInfo** defaultMode, bool* windowed, bool* hardware) {
    if (!device) return kEnumInvalidArgument;
    DeviceInfo* dev = nullptr;
    if (GetSelected(nullptr, &dev) != 0 || !dev) return kEnumNoDriverSelected;
    *device = dev->index;
    // Null when the device has no default mode, which saves the caller from indexing with -1.
    if (defaultMode) *defaultMode = dev->defaultMode >= 0 ? &dev->modes[static_cast<size_t>(dev->defaultMode)] : nullptr;
    if (windowed) *windowed = dev->windowed;
    if (hardware) *hardware = dev->hardware;
    return 0;
}

// Hands out the live list, not a copy; adding or removing entries can invalidate the selected
// indices.
std::vector<DriverInfo>& GetDriverList() { return state().drivers; }

DriverInfo* SecondaryDriver() { return nullptr; }

// Sorts one reported format into its slot. Slots that find no format are not written, so the
// caller must initialise them. It returns true in every case, including for formats it does not
// keep.
bool TextureFormatCallback(const d3d::PixelFormat& f, d3d::PixelFormat slots[5]) {
    if (!(f.flags & d3d::kPfRgb)) {
        plat::debug_output("Enumerated texture format\n");
        return true;
    }
    // Only the width of each channel is compared, not its position, so a format with red and blue
    // swapped matches the same kind.
    const int a = d3d::mask_bits(f.a_mask), r = d3d::mask_bits(f.r_mask), g = d3d::mask_bits(f.g_mask),
              b = d3d::mask_bits(f.b_mask);
    struct Kind {
        int a, r, g, b;
        const char* message;
    };
    // The order here is the slot order: index 0 is 565 and index 4 is 8888, so reordering the rows
    // changes what the caller finds in each slot.
    static constexpr Kind kKinds[5] = {
        {0, 5, 6, 5, "Found 565 texture format\n"},  {1, 5, 5, 5, "Found 1555 texture format\n"},
        {4, 4, 4, 4, "Found 4444 texture format\n"}, {0, 8, 8, 8, "Found 888 texture format\n"},
        {8, 8, 8, 8, "Found 8888 texture format\n"},
    };
    for (int i = 0; i < 5; ++i) {
        const Kind& k = kKinds[i];
        if (a == k.a && r == k.r && g == k.g && b == k.b) {
            // A later format with the same channel widths replaces the earlier one.
            slots[i] = f;
            plat::debug_output(k.message);
            return true;
        }
    }
    plat::debug_output("Enumerated texture format\n");
    return true;
}

}  // namespace DeviceEnum
