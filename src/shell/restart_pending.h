// Stand-ins for services of other Parts that the restart calls. Each gives the least real
// behaviour until its owner lands; the lead removes this file then.
#pragma once

#include "core/types.h"

struct RegionObject;
struct RegionRecord;
// The arrival point of a jump (jump_arrival_point) is regions/jump.h's; the launch run
// (launch_transition_start) regions/transition.h's.
#include "regions/jump.h"
#include "regions/transition.h"
