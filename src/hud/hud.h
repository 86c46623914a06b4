// The flight view, tactical map and scenery as the game shell calls them: the flight view and
// its view states (hud/view.h), the 2D layer and screen shots (hud/g2d.h), and the parts whose
// owners have not landed yet (below).
#pragma once

#include <cstdint>

#include "hud/g2d.h"
#include "hud/horizon.h"
#include "hud/zqplanet.h"
#include "hud/view.h"

// One frame of the tactical map; stores 32 as the menu view key.
void tacops_draw(int32_t frame_time);
void tacops_enter(int flag);
// The tactical map's state the hot spots read and change (stand-ins until the tactical map
// lands): its menu state 0..4, the mouse hold (the map ignores the mouse until all buttons are
// up), the leave request, the craft slot of its waypoint panel, its pick mode, its selected
// object, the transporter step and point and the OTS detonation point.
extern int32_t TacOpsMenuState;
extern int32_t TacOpsMouseHold;
extern int32_t TacOpsLeaveRequest;
extern int32_t TacOpsCraftSlot;
extern int32_t TacOpsPickMode;
extern DynamicObject* TacOpsSelected;
extern int32_t TacOpsTransporterStep;
extern Vector3d TacOpsTransporterPoint;
extern Vector3d TacOpsDetonationPoint;
// Whether the tactical map's command of a hot-spot id may run now.
bool tacops_command_enabled(int id);
// Scenery start-up (the log names each step).
void animate_init();
// How many flight frames draw_all has drawn.
int64_t frames_drawn();
