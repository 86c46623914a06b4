// Stand-ins for services of other Parts that the restart calls. Each gives the least real
// behaviour until its owner lands; the lead removes this file and restart_pending.cpp then.
#pragma once

#include "core/types.h"

struct RegionObject;
struct RegionRecord;

// stand-in until the flight saved game lands: no saved game is restored (false).
bool savegame_read();
// stand-in until hyperspace jump, proximity and orbit lands: where an object jumping into region
// arrives: beside structure i (a random one when i is outside the table), or at the origin
// looking along +X in a region without structures.
void jump_arrival_point(RegionObject& obj, RegionRecord* region, int i, Vector3d& position, Vector3d& look);
// stand-in until region change and transition sequences lands: the launch run of the player's
// craft (the transition countdown in ms).
void launch_transition_start(int32_t countdown_ms);
// The countdown of the running launch run, 0 when none.
int32_t launch_transition_countdown();
