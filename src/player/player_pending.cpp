// Stand-ins for player-record services whose owning code has not landed yet. Each keeps the least
// behaviour its callers rely on and is replaced when that code arrives.
#include "player/crew_access.h"
#include "player/crew_query.h"
#include "player/player.h"

// ---- stand-in until the craft's passengers land (player/crew_query.h): nobody rides a craft ----
int crew_riding_craft(int) { return -1; }

// ---- stand-in until the ship systems' set-up and damage land (Ship systems and the system
// index): a system the player's asset class fits is in full order ----
int fleet_system_condition(int system) { return system >= 0 && system <= 736 ? 100 : 0; }
