// DeviceEnum: the display drivers, their 3D devices and the display modes each device can
// render to, and the choice of driver and device the renderer starts on.
//
// Drivers come from the platform device layer (plat::d3d::create_driver): the chosen back end
// gives one driver, the primary display (it has no identifier of its own). The lists are built
// by Enumerate and rebuilt when the program picks another back end; the options screen reads
// the selected device's modes for its list of resolutions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d/d3d.h"

struct ModeInfo {
    plat::d3d::SurfaceDesc desc;  // width, height and pixel format (its bit count)
    std::string name;             // "800 x 600 x 32"
};

struct DeviceInfo {
    int index = 0;                      // the device's number in its driver's device list
    std::string name;                   // at most 39 characters
    plat::d3d::DeviceDesc description;  // as enumerated
    bool hardware = false;
    bool desktopCompatible = false;     // one of its modes has the desktop's bit depth
    bool windowed = false;
    int defaultMode = -1;               // index into modes: 640 x 480 x 16 when present, else 0
    std::vector<ModeInfo> modes;
};

struct DriverInfo {
    bool hasGuid = false;          // false for the primary display driver
    std::string description;       // at most 255 characters
    std::string name;              // at most 255 characters
    bool canRenderWindowed = false;
    int selectedDevice = -1;       // the driver's default device, later the chosen one
    std::vector<DeviceInfo> devices;
};

// Error numbers of the choice.
constexpr int kEnumNoDriverSelected = 9;   // also: no device was enumerated at all
constexpr int kEnumNoMatch = 6;            // an explicit choice found nothing
constexpr int kEnumNothingUsable = 10;
constexpr int kEnumNothingUsableRefSeen = 11;
constexpr int kEnumInvalidArgument = -2;

namespace DeviceEnum {

// Builds the lists and chooses the default; returns SelectDefault's result.
int Enumerate();
// Builds the lists when they were never built or another back end was picked since; returns
// the result of the last choice.
int EnsureEnumerated();
// Chooses a driver and device (flags: see the implementation); 0, or an error number above.
int SelectDefault(uint32_t flags);
// Frees the lists (the next enumeration starts afresh).
void FreeAll();
// Re-evaluates every device's desktop-compatible flag from the current display mode.
void RefreshDesktopCompatibility();
// With a driver selected: refreshes desktop compatibility and stores the flag as the selected
// device's windowed flag. Returns -1.
int SetWindowed(void* window, bool windowed);
// The selected driver and device (either may be null); 0, or kEnumNoDriverSelected.
int GetSelected(DriverInfo** driver, DeviceInfo** device);
// The selected device's number, default mode, windowed and hardware flags (each optional); 0,
// kEnumInvalidArgument without a device output, or kEnumNoDriverSelected.
int GetSelectedIds(int* device, const ModeInfo** defaultMode, bool* windowed, bool* hardware);
std::vector<DriverInfo>& GetDriverList();
// The driver used for dual-head display; always null here (one driver per back end).
DriverInfo* SecondaryDriver();
// Classifies a texture format into five slots (0 5:6:5, 1 1:5:5:5, 2 4:4:4:4, 3 8:8:8,
// 4 8:8:8:8), writing what it found to the debugger output; always true (go on).
bool TextureFormatCallback(const plat::d3d::PixelFormat& format, plat::d3d::PixelFormat slots[5]);

}  // namespace DeviceEnum
