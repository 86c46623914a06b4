// Stand-ins for the player record's repair services the logistics decks page needs before their
// owning code lands: the system engineers and the base's repair units on a system, the repair's
// done time, the deck radiation test and clean-up, and the repair planning from parts. Each keeps
// the least behaviour the page relies on; the PlayerRecord members of the same names replace them
// (calls `X(*gamer, ...)` become `gamer->X(...)`) and this file goes.
#pragma once

#include <cstdint>

class PlayerRecord;

// Engineer slots 0..19 (the system engineers) and 20..29 (the repair units, the reserve engineers).
int CountAvailableEngineers(const PlayerRecord& p);
int CountEngineersOnSystem(const PlayerRecord& p, int code);
void SetEngineersOnSystem(PlayerRecord& p, int code, int n);
// SetEngineersOnSystem(code, current + delta); a system index (below 738) becomes under repair with
// engineers on it, suspended without.
void AddEngineers(PlayerRecord& p, int code, int delta);
int CountAvailableRepairUnits(const PlayerRecord& p);
int CountRepairUnitsOnSystem(const PlayerRecord& p, int code);
void SetRepairUnitsOnSystem(PlayerRecord& p, int code, int n);
void AddRepairUnits(PlayerRecord& p, int code, int delta);
// 0 when nobody works on the system; else WorkLeft / workers + GameClock.
int32_t GetRepairDoneTime(const PlayerRecord& p, int system);
// Radiation on any compartment of deck 0..3; its removal.
bool IsDeckContaminated(const PlayerRecord& p, int deck);
void DecontaminateDeck(PlayerRecord& p, int deck);
// Plans the system's repair by its repair mode, taking the parts from the ship's stock or, on a
// base, the bound base's.
void ConsumeRepairParts(PlayerRecord& p, int system, bool on_base);
