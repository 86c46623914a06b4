// Stand-ins for player-record services the management screens need before their owning code
// lands. Each keeps the least behaviour its callers rely on; the player record's own
// UpdateRank replaces it (and this file goes) when the career's rank and pay are built.
#pragma once

#include <string>

class PlayerRecord;

// Rank and Salary from Experience, Career and GameType (castes without ranks: 0 and 0); the rank.
int career_rank_update(PlayerRecord& player);
