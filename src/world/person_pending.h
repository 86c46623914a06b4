// Stand-ins the person on foot (world/dyn_fp.h) needs until their owners land.
#pragma once

#include <cstdint>

struct DynamicObject;
struct RegionRecord;

// ---- Crew member 0 (stand-in until the crew classes give the commander his record): the
// commander's personal item counts, int16 by item kind (kItemStockKinds of them). They start
// with nothing owned. ----
int16_t* commander_item_counts();
// All counts 0.
void commander_item_counts_clear();

// ---- The player record's game mode word (stand-in until the player record holds it): 0 in
// ordinary play. Disembarking in space is allowed while it is 0 or 5; while it is 0 a person
// off the ground can select only item slot 16. ----
extern int32_t PlayerGameMode;

// The launch of fleet craft and of the player's person (asset_launch) is regions/launch.h's.
#include "regions/launch.h"
