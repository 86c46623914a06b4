// Stand-ins for player-record services the management screens need before their owning code
// lands. Each keeps the least behaviour its callers rely on.
#pragma once

#include <cstdint>
#include <string>

class PlayerRecord;

// ---- stand-ins until fighter readying and the transporter land ----
// Replaced by PlayerRecord::FindFcReadier (f, n): the CrewIndex of the n-th (0-based) flight
// engineer whose current duty readies fighter f (793 + f); 255 when there is none.
int FindFcReadier(const PlayerRecord& player, int f, int n);
// Replaced by PlayerRecord::FindTransporterTeam (n): the CrewIndex of the n-th member (0-based,
// CrewIndex order) whose current, previous or earlier duty is the transporter (841); 255 when none.
int FindTransporterTeam(const PlayerRecord& player, int n);

// ---- stand-ins until the player record's discipline, vehicle loads and crew tasks land ----
// Replaced by PlayerRecord::AddViolations (n): for a TERRAN player of caste EARTHCOM or MILITARY
// the violations rise by n (never below 0) and, while any remain, 100 experience per violation
// is taken (never below 0). Other players are left alone.
void AddViolations(PlayerRecord& player, int16_t n);
// Replaced by PlayerRecord::GetAtvLoadSpace (v): 500 less the load's displacement; signed 16-bit.
int GetAtvLoadSpace(const PlayerRecord& player, int v);
// Replaced by PlayerRecord::AssignCrewToTask (index, task): the member goes to that task (its
// compartment).
void AssignCrewToTask(PlayerRecord& player, int index, int task);
