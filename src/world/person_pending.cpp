// Stand-ins of the person on foot: the commander's item counts and the game mode word. Each names
// what replaces it.
#include "world/person_pending.h"

#include <array>

#include "world/itemmgr/zqitemmgr.h"

// ---- Crew member 0's personal item counts (replaced by the commander's crew record) ----

namespace {
std::array<int16_t, kItemStockKinds> g_commander_items{};
}

int16_t* commander_item_counts() { return g_commander_items.data(); }

void commander_item_counts_clear() { g_commander_items.fill(0); }

// ---- The game mode word (replaced by the player record's field) ----

int32_t PlayerGameMode = 0;
