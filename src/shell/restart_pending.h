// Stand-ins for services of other Parts that the restart calls. Each gives the least real
// behaviour until its owner lands; the lead removes this file and restart_pending.cpp then.
#pragma once

#include "core/types.h"

struct RegionObject;
struct RegionRecord;

// stand-in until the flight saved game lands: no saved game is restored (false).
bool savegame_read();
// The arrival point of a jump (jump_arrival_point) is regions/jump.h's; the launch run
// (launch_transition_start) regions/transition.h's.
#include "regions/jump.h"
#include "regions/transition.h"
