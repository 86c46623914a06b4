// The dock screen and the dock loop: docked at a star station or a starbase the player sees the
// station's picture with a two-button menu; the first button opens the management screens (the
// logistics computer, through a nested front-end entry) and comes back, the second leaves and
// launches. Entering the management screens takes the station's crew on (its ten repair units
// join the ship, the ship's engineers stand down, intruders become prisoners); leaving releases
// the repair units.
#pragma once

#include <string>

class PlayerRecord;

// The station picture of a picture key (any case): "SSTAT1".."SSTAT8" STATION01..08,
// "GAMMULA_" STATION09, "VIDEZOHQ" STATION10, "NEWAMERICA" STATION11, "SBASE1".."SBASE8"
// STARBASE01..08 (".BMP"); null for any other key.
const char* station_picture(const std::string& key);
// The picture of the base the player is docked at (DockLocation, any case, in the launch-base
// table). A name the table lacks is the fatal assertion "found != false", a key without a
// picture "file != 0".
const char* dock_picture(const PlayerRecord& player);

// The station's crew taken on: the ten repair units made anew and put aboard without a duty, the
// staffed system engineers off duty; each intruder aboard becomes a prisoner (detained, its
// fatigue 100 less the condition it had).
void dock_crew_take_on(PlayerRecord& player);
// The station's crew released: the repair units leave; a system they were replacing (repair
// mode 2) loses all its repair units and its condition. A plain repair keeps its condition.
void dock_crew_release(PlayerRecord& player);

// Shows the dock screen once: 1 (3 at a starbase) for the management screens, 0 to leave, or the
// screen a bound key chose.
int DockScreen();
// Runs the dock screen (screen: its number, 1, 2, 4, 5 or 6) until the player leaves; returns 2.
int dock_loop(int screen);
