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
