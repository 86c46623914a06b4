// Navigation and object helpers: sending an object home, to a jump point or to its next
// waypoint; the speed controller with its hyperspace decision; hit marks on models; beam
// effects; releasing an object's models and arrays; and small queries for the menus and HUD.
// The operations are DynamicObject members (declared in world/dynamic.h):
//
//   return_to_base()        the object heads for its home, or the nearest station or carrier
//   jump_point_approach(x)  heads for the jump connection or structure object x
//   waypoint_next()         follows the next entry of its order queue (WAYFOLLOW)
//   speed_step(target, dt)  sets thrust toward the wanted speed (dt ms); may enter hyperspace
//   brake_step(k)           thrust against the speed by the square root of the goal distance
//   damage_mark_add(p, d)   a shield flash or hull mark at a hit point (world axes)
//   damage_marks_age()      ages the marks by the frame time and frees those run out
//   beam_down(), beam_up()  start the transporter manoeuvres
//   release()               detaches and frees the object's models, arrays and lists
//   gun_mounts_aim(aim)     points every gun mount's beam along aim's forward axis
//   weapons_efficiency()    0..100
//   ground_offset()         the kind's height above ground, computed once from the model
#pragma once

#include <cstdint>

#include "core/types.h"

struct DynamicObject;
struct RegionObject;
struct RegionRecord;

// A ship of the player's side accepts the player's orders: any object but the player's craft
// that is not hostile to it (false without a player craft).
bool object_can_take_orders(const DynamicObject* object);
// The command menus' scope: 0 the fleet only, 1 also craft of the player's race and caste, 2 any
// craft. The menus offer no other scope than the player's own fleet.
int command_scope();
// Whether the crew member selected in the roster is assigned to or aboard the craft. The roster
// window selects nobody, so no craft holds a selected member.
bool holds_selected_crew(const DynamicObject& craft);

// One hit mark on an object's model (a node of DynamicObject::damage_marks).
struct DamageMark {
    DamageMark* next = nullptr;
    uint32_t type = 0x1000040c;
    Vector3d position;        // in the object's frame
    float size = 0;           // radius / 8
    int16_t kind = 0;         // 1 shield flash, 2 and 3 hull marks by size
    float direction[3] = {};  // of the hit, in world axes
    int32_t remaining = 1500; // ms
    Vector3d side[2];         // size long each
};

constexpr int32_t kDamageMarkTime = 1500;

// Frees a mark list node by node.
void damage_marks_free(DamageMark*& head);

// The diagnostic switch "Disable Shield Anims": no marks are made while it is on.
extern bool disable_shield_anims;

// The home an object without one returns to: the nearest reachable object of type code 26, g
// or 29 over the live space regions (fewest jumps first, then distance) that is live, not
// disabled, not the command craft and hostile neither to from nor from to it; null when none.
DynamicObject* nearest_reachable_find(const DynamicObject& from, int16_t g);
