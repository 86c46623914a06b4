// The launch and loadout pages of the tactical computer: the craft pages (status, systems,
// assignment, readying engineers, pilots and crews of the flight craft, shuttles and ground
// vehicles), the loading of the launchers and craft weapon slots, the replacement of destroyed
// craft, the cargo holds of the shuttles, ground vehicles and transporter hold, the crews that board
// them, the vehicle and drone a shuttle carries and the drones' cargo. The rules are plain functions
// over the player record so tests read them without drawing; the pages draw what they give.
//
// Craft kinds are those of Current_Craft: 0 the capital ship, 1 flight craft, 2 shuttles, 3 ground
// vehicles, 4 the transporter hold, 5 drones. Crew indexes are CrewIndex numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class PlayerRecord;

// ---- Launch page ----
// The first kind 1..3 with craft (ItemCount above 0); 4 when none has any.
int launch_first_kind();
// Craft number n stepped by step (+1 / -1) with wrap-around over count craft.
int launch_step(int n, int step, int count);
// The craft is destroyed: flight craft status 3 or 13, shuttle or vehicle status 3.
bool launch_destroyed(const PlayerRecord& p, int kind, int n);
// Whether the craft can be changed now: it is aboard; a vehicle also not while loaded in one of
// the first four shuttles that is not aboard.
bool launch_changeable(const PlayerRecord& p, int kind, int n);

// One system line: name, "%d%%" of the condition, the completion time for a system under repair
// (else ""), status and condition for the colour.
struct LaunchSystemLine {
    int system = 0;
    std::string name, value, done;
    int status = 0, condition = 0;
};
std::vector<LaunchSystemLine> launch_systems(PlayerRecord& p, int kind, int n);
// The sum of the systems' conditions over their number, truncated toward zero (0 without systems).
int launch_operational_average(PlayerRecord& p, int kind, int n);

// The caption lines under the systems and the status block: caption, value, extra (a time or
// "- - - - -"), and the button each carries (0 none; the launch page draws them while changeable).
enum LaunchButton : int { kLaunchNoButton = 0, kLaunchEngineers, kLaunchAssignment, kLaunchAutoArm, kLaunchPilot, kLaunchCopilot };
struct LaunchLine {
    std::string caption, value, extra;
    int button = kLaunchNoButton;
};
// The status block from row 50: "FLIGHT STATUS :", then for flight craft "FLIGHT ENGINEERS :",
// "ASSIGNMENT :", "AUTO ARM :", "PILOT :", "CO-PILOT :"; for shuttles and vehicles "ASSIGNMENT :",
// "TOTAL CREW:" and (vehicles) "TOTAL MISSILES:". A destroyed craft has the status line alone.
std::vector<LaunchLine> launch_status_lines(PlayerRecord& p, int kind, int n);
// The lines after the systems: "OPERATIONAL AVERAGE :" and, for flight craft only, "REACTOR CHARGE :".
std::vector<LaunchLine> launch_average_lines(PlayerRecord& p, int kind, int n);

// The crew index of a pilot slot 0..7, of the commander for 253; 255 for nobody.
int pilot_crew_index(int slot);
// Assigns pilot slot 0..7 to flight craft f: nothing when the pilot is not available; with a pilot
// aboard the craft it becomes the copilot when that place is free; else the pilot. True when
// something changed.
bool launch_assign_pilot(PlayerRecord& p, int f, int pilot);
// The pilot (copilot) of flight craft f goes off duty; false when the place is empty.
bool launch_remove_pilot(PlayerRecord& p, int f, bool copilot);
// Flight engineers readying craft f (0..2) and those available (of 20).
int launch_readiers(const PlayerRecord& p, int f);
int launch_engineers_available(const PlayerRecord& p);
// value >= 1: one more engineer readies craft f (while fewer than two do and one is available),
// an offline craft starts readying; value < 1: every engineer readying it returns on station.
void launch_engineers(PlayerRecord& p, int f, int value);
// The assignment stepped by one: missions modulo 7, shuttle orders modulo 9, vehicle orders 4.
void launch_assignment_step(PlayerRecord& p, int kind, int n);
// The auto-arm switch flipped between 11 (automatic) and 12 (manual).
void launch_auto_arm_flip(PlayerRecord& p, int f);
// "FC%d PILOT" / "FC%d COPILOT" for a pilot whose duty flies a craft, else "".
std::string launch_pilot_craft_text(const PlayerRecord& p, int pilot);

// ---- Loadout: the picture strip ----
// The screen band (rows from the strip's row, columns from the left edge) that a strip covers.
struct LoadoutBand {
    int rows = 0, columns = 0;
};
// A new strip of strip_rows x strip_columns pictures at strip_column, with the level above's
// picture of above_rows beside it (0: none): the band it covers (band) and the band to put back to
// the background before it slides in (clear), which also holds all of the previous strip's band.
struct LoadoutStripBands {
    LoadoutBand band, clear;
};
LoadoutStripBands loadout_strip_bands(LoadoutBand previous, int strip_column, int strip_rows, int strip_columns, int above_rows);

// ---- Loadout: weapon lists ----
// Weapon kinds: 0 the capital ship's weapon pods, 1 probes, 2 mines, 3 a flight craft's weapons,
// 4 a ground vehicle's missiles.
enum LoadoutWeapons : int { kWeaponPods = 0, kWeaponProbes, kWeaponMines, kWeaponFighter, kWeaponVehicle };
// Item range of a weapon kind (first, last).
std::pair<int, int> weapon_range(int weapons);
// The slots of a weapon kind (n: the craft for 3 and 4): 20, 10, 10 or 10; empty ones are 9999.
int weapon_slot_count(int weapons);
int weapon_slot(const PlayerRecord& p, int weapons, int n, int slot);
// Units of an item loaded in the slots; empty slots.
int weapon_loaded(const PlayerRecord& p, int weapons, int n, int item);
int weapon_free_slots(const PlayerRecord& p, int weapons, int n);
// Loads one unit: "INSUFFICIENT BAY SPACE" when no slot is empty; nothing when the stock is 0;
// else the stock falls by one (not while unlimited) and the first empty slot takes the item.
// Unloads one: "NOTHING TO UNLOAD" when no slot holds the item; a launched probe's slot stays;
// unless unlimited the stock rises by one, and the slot keeps the item when that does not fit.
struct LoadResult {
    bool changed = false;
    std::string message;
};
LoadResult weapon_load(PlayerRecord& p, int weapons, int n, int item);
LoadResult weapon_unload(PlayerRecord& p, int weapons, int n, int item);
// The capital ship's weapon kinds its strip offers: weapons, mines, probes; an unarmed transport
// probes only.
std::vector<int> ship_weapon_kinds(PlayerRecord& p);

// ---- Loadout: replacement of destroyed craft ----
// The offer's lines (captions at column 50 from row 150) and whether the replace button stands
// before the last one. Kinds 1, 2, 3, 5.
struct ReplacementOffer {
    std::vector<std::string> lines;
    bool button = false;
};
bool craft_destroyed(const PlayerRecord& p, int kind, int n);
ReplacementOffer replacement_offer(PlayerRecord& p, int kind, int n);
// A free flight-craft bay: one of bays 0..fighters-1 whose system (34 + i) is not destroyed and
// that holds no craft; -1 when none.
int free_fighter_bay(PlayerRecord& p);
// Replaces the destroyed craft from stock when the offer has its button: true when done.
bool replace_craft(PlayerRecord& p, int kind, int n);

// ---- Cargo pages (kinds 2 shuttle, 3 ground vehicle, 4 transporter hold) ----
int hold_capacity(int kind);
int hold_amount(const PlayerRecord& p, int kind, int n, int item);
int hold_free(const PlayerRecord& p, int kind, int n);
// Anything of items 0..385 in the hold.
bool hold_any(const PlayerRecord& p, int kind, int n);
LoadResult hold_load(PlayerRecord& p, int kind, int n, int item);
LoadResult hold_unload(PlayerRecord& p, int kind, int n, int item);
// Everything into the ship's stock, unit by unit while it fits; the message says how it went.
LoadResult hold_unload_all(PlayerRecord& p, int kind, int n);

// ---- A shuttle's loaded vehicle and drone ----
// Vehicle (drone) v into shuttle s, or -1 to empty the slot. The message is what the page shows.
LoadResult shuttle_load_vehicle(PlayerRecord& p, int s, int v);
LoadResult shuttle_load_drone(PlayerRecord& p, int s, int d);
// A loaded vehicle or drone that is destroyed is dropped.
void shuttle_drop_destroyed(PlayerRecord& p, int s);
// The shuttle (0..3) that carries the drone; -1 none.
int drone_carrier(const PlayerRecord& p, int d);

// ---- Crew page ----
// Duty code and places of a craft: shuttle 842 + s (20), vehicle 883 + v (4), transporter 841 (10).
int craft_duty(int kind, int n);
int craft_places(int kind);
// The place table: the members with the craft's duty, in crew-index order (255 empty).
std::vector<int> crew_places(const PlayerRecord& p, int kind, int n);
// The crew groups 0..7: first index and size.
int crew_group_first(int group);
int crew_group_size(int group);
// Boarding and leaving; true when the member's duty changed. Places are updated in `places`.
bool crew_board(PlayerRecord& p, int kind, int n, std::vector<int>& places, int member);
bool crew_leave(PlayerRecord& p, int kind, int n, std::vector<int>& places, int member);
// The name a crew row shows: "<VACANT>" for an empty slot, the rank name for the commander,
// officers' own names, pilots' and guests' names, else the record's crew name.
std::string crew_row_name(const PlayerRecord& p, int member);

// ---- Drone page ----
std::string drone_place_text(const PlayerRecord& p, int d);
// The cargo into the ship's stock unit by unit; "INSUFFICIENT SPACE TO STORE ALL CARGO" when some
// stays. Jettison empties all five slots.
LoadResult drone_unload(PlayerRecord& p, int d);
void drone_jettison(PlayerRecord& p, int d);

// ---- The pages ----
// Tab 2 and tab 1 of the tactical computer: each returns the value that ended its wait.
int LaunchScreen();
int LoadoutScreen();
