// What the launch and docking ask of the player record's craft operations that have not landed
// yet (the flight craft and shuttle operations), each with the least behaviour it needs; every
// one that changes something writes a game log line. Each names what replaces it.
#pragma once

#include <cstdint>

// ---- Launch control (replaced by the launch-control bytes of the flight-craft records): a ready
// craft may always go; the answer is logged ----
bool fighter_launch_allowed(int fighter);  // 0..15
bool shuttle_launch_allowed(int shuttle);  // 0..15

