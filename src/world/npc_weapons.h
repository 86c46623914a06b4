// Weapons fire of objects no player flies: gun mounts and missiles at the order target (the
// region step calls npc_weapons_step when an update asked to weigh firing), the missile tubes of
// stations (type code 26) and the turrets of every object with them (the per-object update calls
// tube_fire_step and turret_fire_step).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

struct DynamicObject;
struct RegionObject;
struct RegionRecord;

// Whether a weapon kind may be used by a shooter of the given kind flags in region: on a planet
// surface a weapon with kind flag 0x400 needs the shooter's 0x400, one with 0x800 needs 0x800,
// others are unusable; elsewhere 0x400 is unusable and 0x1000 usable (others not).
bool weapon_kind_usable_in(const RegionRecord* region, int weapon_kind, uint16_t shooter_kind_flags);
bool weapon_kind_usable(int weapon_kind, const DynamicObject* shooter);

void npc_weapons_step(DynamicObject* obj);
// After a launch: the store places of the player's fleet that hold a weapon of a spent ordnance
// kind are emptied (9999): the command craft's weapon pod places in the player record, a
// fighter's or ground vehicle's places in its craft record. Other objects keep nothing to sync.
void ordnance_slots_sync(DynamicObject* craft);
// Launches a ready missile from the first tube and ordnance entry that fit distance d (the
// surface distance to target); lock times grow from 1 until they pass the kind's readiness.
void npc_missile_decision(DynamicObject* obj, RegionObject* target, int32_t d);
// A tube's lock on target: acquire locks without firing; otherwise the lock matures into a launch.
void tube_engage(DynamicObject* obj, int tube, RegionObject* target, bool acquire);
// The diagnostic menu's tracking switches (0 off): while set, station tubes (missile) and turrets
// (turret) do not track and fire; the gun switch is kept for the menu and read by nothing yet.
// DisableObjectTracking is world/dyn_ai.h's.
extern uint8_t DisableMissileTracking;
extern uint8_t DisableTurretTracking;
extern uint8_t DisableGunTracking;
void tube_fire_step(DynamicObject* obj);
bool turret_target_valid(DynamicObject* obj, RegionObject* target, int turret);
// True while the player mans turret n (0-based) of the object from its weapon station: that turret
// fires only at the player's release, never by itself.
bool turret_manned(const DynamicObject& obj, size_t n);
// The sight of a manned turret n (0-based): the square in the middle of its station's view, 2.5
// degrees either way of the turret's aim (kSightHalfWidth is its tangent). turret_sight_target
// gives the craft marked in the station's view (a target of any of the object's turrets that the
// target list holds, so not one the scanner's filter leaves out, nor the selected target) that
// sits within that square ahead of the turret, the nearest to the aim; null when none. The manned
// turret's shot leads that craft.
constexpr double kSightHalfWidth = 0.043660942908512;  // tan 2.5 degrees
RegionObject* turret_sight_target(const DynamicObject& obj, size_t n, const RegionObject* selected);
// Every turret that is ready takes its turn (turret_fire_one); a manned one keeps or takes its
// target without firing.
void turret_fire_step(DynamicObject* obj);
// One turret's turn of turret_fire_step (n within the object's turrets and its kind's mounts): at
// a valid target it fires when `fire` is set (the shot at the lead point returned; a beam opens
// and null is returned); without one it takes the next valid contact, or rests 300 ms.
RegionObject* turret_fire_one(DynamicObject* obj, int n, bool fire = true);

// The cockpit's warning counts about the player's craft: targeted (warnings) and fired at
// (hit_warnings). The HUD reads and clears them.
struct CockpitWarningCounts {
    int32_t warnings = 0;
    int32_t hit_warnings = 0;
};
CockpitWarningCounts& cockpit_warning_counts();

// What the weapons code calls to make shots and missiles; an empty entry calls dynamic_create.
// Tests put their recorders here.
struct NpcWeaponsServices {
    std::function<RegionObject*(RegionRecord*, int type, int n, RegionObject* target, DynamicObject* launcher,
                                int kind)>
        create;
};
NpcWeaponsServices& npc_weapons_services();
