// The player's wing in the arcade (XC) game: the sixteen flight-craft records restored and their
// loadouts chosen by the mission scripts.
#pragma once

#include <cstddef>

class PlayerRecord;

// Position of the HULL/ARMOR system among a fighter's systems.
inline constexpr size_t kFighterHullArmor = 15;

// Restores wing n of the player record: every flight-craft record i (0..15) is rebuilt as fighter
// i with new systems and a full charge, the rest of the record kept. The record holds one wing.
void xc_wing_reset(PlayerRecord& record, int n);
// Loadout n for every flight-craft record: its mission becomes n; missions 0..9 also load their
// loadout row into the weapon places (the stock is not touched).
void xc_loadout_set(PlayerRecord& record, int n);
