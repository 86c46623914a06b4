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

// ---- Launch (stand-in until craft launches land): launches craft from carrier into region
// (null: the carrier's region). Only the player's person (slot 66) is launched here: it becomes
// a "MARINE_SPACE_A" in space or a "COMMANDER_A" on a planet surface, is placed below its
// craft (one carrier radius and two metres), stands on the ground on a surface, and becomes the
// player's craft. Nonzero when launched; 0 for every other craft and when the class is missing. ----
int asset_launch(DynamicObject* carrier, DynamicObject* craft, RegionRecord* region = nullptr);
