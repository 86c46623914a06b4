// Bringing craft home and the player into bases: the player's dock command (asset_dock) sorts the
// selected target into a kind and acts on it (the headquarters and listed bases open the
// management screens, the command craft gives landing clearance or a holding pattern, a shuttle
// takes a ground vehicle aboard, the player on foot boards a craft); craft_recover takes a fleet
// craft or the player's person aboard a carrier. The capture and delivery prompts that follow a
// docking with a base, and their answers, live here too.
#pragma once

#include <cstdint>

struct DynamicObject;
struct RegionObject;

// Kinds of a docking target (dock_target_kind).
enum DockKind : int {
    kDockOther = 0,
    kDockHeadquarters = 1,  // display name "VIDEZOHQ"
    kDockBase = 2,          // a base of the base table (dock_base_index)
    kDockCommandCraft = 4,  // fleet slot 0, or any object named "COMMAND CRAFT"
    kDockPlanet = 5,        // the object of a body structure (kinds 1..3)
    kDockShuttle = 6,
    kDockVehicle = 7,
    kDockFighter = 8,
};

// Prompt kinds of the yes/no questions this module asks.
constexpr int kPromptDeliver = 6;
constexpr int kPromptTowRecovery = 9;
constexpr int kPromptCapture = 12;

// The player's craft docks with its selected target.
void asset_dock();
// The kind of a docking target; a listed base also sets dock_base_index.
int dock_target_kind(const RegionObject* target);
// The base-table index the last classification found (-1 none).
int dock_base_index();
// The object the player docks with (null after it left the world).
RegionObject* dock_contact();
// Whether the player's craft is near enough its selected target: 1 in range or while the game log
// is open; 0 without a target or out of range (told by a crew message).
int dock_range_ok();
// Landing clearance for the player's craft in slot: may start a holding pattern instead.
void landing_request(int slot);
// Once per frame (dt in ms): the holding patterns of fighters 1..16 run down; the player's craft
// asks again, any other waits at 1.
void landing_hold_step(int32_t dt);
// Takes the craft in slot aboard (the person aboard carrier, any other craft the command craft).
void craft_land(int slot, DynamicObject* carrier);
// The player's craft boards the contact.
void craft_board();
// Takes craft aboard carrier: 1 when it came aboard, else 0 (a refusal sends it to escort the
// carrier with a crew message).
int craft_recover(DynamicObject* craft, DynamicObject* carrier);
// The front end after docking with a base or the headquarters; the prisoners handed over.
void base_arrival();
void hq_arrival();
void prisoner_delivery();
// The yes/no prompts after a docking: 1 when shown.
int capture_prompt();
int deliver_prompt();
// The answers of prompt kinds 12, 6 and 9.
void capture_answer(bool yes);
void deliver_answer(bool yes);
void tow_recover_answer();
// An object leaves the world: the contact forgets it.
void docking_object_forget(const RegionObject* object);
// The module's state back to its start (the restart).
void docking_reset();
