// Stand-ins for player-record services the management screens need before their owning code
// lands. Each keeps the least behaviour its callers rely on.
#pragma once

#include <string>

class PlayerRecord;

// ---- stand-ins until fighter readying and the transporter land ----
// Replaced by PlayerRecord::FindFcReadier (f, n): the CrewIndex of the n-th (0-based) flight
// engineer whose current duty readies fighter f (793 + f); 255 when there is none.
int FindFcReadier(const PlayerRecord& player, int f, int n);
// Replaced by PlayerRecord::FindTransporterTeam (n): the CrewIndex of the n-th member (0-based,
// CrewIndex order) whose current, previous or earlier duty is the transporter (841); 255 when none.
int FindTransporterTeam(const PlayerRecord& player, int n);

// ---- stand-in until the career's rank names land ----
// Replaced by PlayerRecord::RankName: the name of Rank 0..4 in the career's table (pilots 1, 2:
// "ENSIGN" ...; marines 3..5: "PRIVATE" ...; commanders 0, 6, 7: "COMMANDER" ...); "UNKNOWN" for a
// rank above 4 or a career outside 0..7.
const char* RankName(const PlayerRecord& player);
