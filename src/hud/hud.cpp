#include "hud/hud.h"

#include "controls/menu_driver.h"
#include "hud/hud_hotspots.h"

void tacops_draw(int32_t) {
    hud_hotspots();
    HotspotsRanThisFrame = false;
    MenuViewKey = 32;
    const uint8_t hidden = HideCockpit;
    HideCockpit = 0;
    menu_frame_gate();
    HideCockpit = hidden;
}

void tacops_enter(int) {
    ViewState = 32;
    LastMenuViewKey = -1;
}

void animate_init() {}

// Stand-ins until the tactical map lands: its state lives here and every command is enabled.
int32_t TacOpsMenuState = 0;
int32_t TacOpsMouseHold = 0;
int32_t TacOpsLeaveRequest = 0;
int32_t TacOpsCraftSlot = 0;
int32_t TacOpsPickMode = 0;
DynamicObject* TacOpsSelected = nullptr;
int32_t TacOpsTransporterStep = 0;
Vector3d TacOpsTransporterPoint;
Vector3d TacOpsDetonationPoint;
// stand-in until Tactical map commands lands: every command is enabled.
bool tacops_command_enabled(int) { return true; }
