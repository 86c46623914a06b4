// What the launch and docking ask of the player record's craft and crew operations that have not
// landed yet (the flight craft, shuttle, ground vehicle and crew task operations), each with the
// least behaviour it needs; every one that changes something writes a game log line. Each names
// what replaces it.
#pragma once

#include <cstdint>

// ---- Launch control (replaced by the launch-control bytes of the flight-craft records): a ready
// craft may always go; the answer is logged ----
bool fighter_launch_allowed(int fighter);  // 0..15
bool shuttle_launch_allowed(int shuttle);  // 0..15

// ---- Crew tasks (replaced by the crew roster's task moves): a member's task is the compartment
// it stands in (3 the bridge, 59..106 craft seats, 107 on a planet, 108 in space) ----
// The member's task, -1 for nobody.
int player_crew_task(int crew_index);
// The member leaves its task for task with duty (none: -1) and state value 0.
void player_crew_task_move(int crew_index, int task, int duty);

// ---- Record fields not held yet (replaced by the player record's fields) ----
// The career's start, game minutes; 0 while none is set.
int32_t player_career_start();
// The prisoner-delivery score.
extern int32_t PrisonerDeliveryScore;
