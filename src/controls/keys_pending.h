// Services the key commands call whose owners have not landed, with the least behaviour each
// needs (keys_pending.cpp). A service that would act writes "not built yet: NAME" to the game
// log and changes nothing; each group names the code that replaces it.
#pragma once

#include <cstdint>

struct DynamicObject;
struct FleetCraftRecord;
struct RegionObject;

// Target and weapon selection (target_select_nearest, target_select_ahead, target_cycle,
// weapon_select_default) are hud/target_select.h's.
#include "hud/target_select.h"

// ---- Tactical map: tacops_key and tacops_start_local are hud/tacops.h's ----
#include "hud/tacops.h"
// The roster window's roster_open is controls/roster_window.h's.
#include "controls/roster_window.h"
// The dock command and the capture, delivery and tow-recovery answers (asset_dock,
// capture_answer, deliver_answer, tow_recover_answer) are regions/docking.h's.
#include "regions/docking.h"
// The jump check and the rifts (anomaly_jump_check, anomaly_add) are world/anomaly.h's.
#include "world/anomaly.h"
// The rescue and commandeer questions (rescue_answer, commandeer_prompt, commandeer_answer) are
// regions/rescue.h's.
#include "regions/rescue.h"
// ---- Debug tools (stand-ins until their owners land) ----
void debug_service(const char* name);
// The line every stand-in above writes.
void service_not_built(const char* name);
