// What the launch and docking ask of the player record's craft operations that have not landed
// yet (the flight craft and shuttle operations), each with the least behaviour it needs; every
// one that changes something writes a game log line. Each names what replaces it.
#pragma once

#include <cstdint>

// ---- Launch control (replaced by the launch-control bytes of the flight-craft records): a ready
// craft may always go; the answer is logged ----
bool fighter_launch_allowed(int fighter);  // 0..15
bool shuttle_launch_allowed(int shuttle);  // 0..15

// ---- Loss and write-off (replaced by the flight craft and shuttle records' own operations) ----
// The abandoned fighter comes back as a wreck: status 3 (destroyed). (The loss of a craft is
// world/damage_pending.h's player_destroy_flight_craft; a shuttle's is PlayerRecord::DestroyShuttle.)
void player_write_off_flight_craft(int fighter);
