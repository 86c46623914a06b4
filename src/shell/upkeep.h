// Ship-board upkeep of the player's fleet, run by the flight loop: the command ship's consumables
// (tractor and cloak power, cloak charge and heat, field energy, reactor fuel) with their crew
// warnings, the fighter pilots' condition reports, the power check, the command ship's automatic
// missile launchers, the 12-second world step elapse_time and its debug time skip. The player's
// own weapon release is DynamicObject::LaunchWeapon (world/weapon_release.h).
//
// The reactor fuel is the fleet record's fuel (millionths of the player's fuel figure).
// Times in ms; items by their item number (58 cloak charge, 67 field energy cell, 71 reactor
// fuel, 377 field drain reducer); power consumers by number (7 weapons, 13 cloak, 17 tractor).
#pragma once

// Every interactive frame while the command ship's record is in service.
void command_ship_upkeep();
// The pilot and copilot of every fighter in service: a dead pilot loses the fighter (or, without
// a pilot, it holds); falling conditions are reported.
void fighter_crew_check();
// A negative net power makes the player record shed load.
void power_check();
// The command ship's weapon stations 1-8 launch at their complete locks.
void command_launchers_fire();
// A career (re)starts: the world step forgets the commander's compartment of the career that
// flew before, so that its first step only remembers where the new commander is.
void upkeep_career_reset();
// The world step, every 12 s of frame time (also at profile save, in the front end and n times
// by the debug time skip).
void elapse_time();
// With the game log open, in flight: each press of T with Shift held skips 5 world steps (50 with
// Ctrl); with Alt held the game minute clock advances by that many minutes instead. The window
// procedure reports the press (an auto-repeat is not one); the flight frame carries the skips
// out, or drops them while paused.
void debug_time_skip_press(bool ctrl, bool alt);
void debug_time_skip(bool paused);
