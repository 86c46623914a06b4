// The flight view, tactical map and scenery as the game shell calls them: the flight view and
// its view states (hud/view.h), the 2D layer and screen shots (hud/g2d.h), and the parts whose
// owners have not landed yet (below).
#pragma once

#include <cstdint>

#include "hud/g2d.h"
#include "hud/horizon.h"
#include "hud/tacops.h"
#include "hud/zqplanet.h"
#include "hud/view.h"

// The tactical map (its frame, entry, exit and state) is hud/tacops.h.
// Whether the tactical map's command of a hot-spot id may run now: hud/tacops_panels.h.
#include "hud/tacops_panels.h"
// Scenery start-up (the log names each step).
void animate_init();
// How many flight frames draw_all has drawn.
int64_t frames_drawn();
