// Services that damage, destruction, kill consequences, cloaking and probes call in parts of the
// game not built yet. Each keeps the least behaviour its caller relies on and names the code that
// replaces it (see damage_pending.cpp).
#pragma once

#include <cstdint>

struct DynamicObject;
struct RegionObject;
struct RegionRecord;
struct zqModel;
struct FleetCraftRecord;

// ---- Player record: ship systems and probes (the crews of the fleet's craft and their losses
// are player/fleet_crew.h's) ----
// Level 0..100 of system i of a fleet craft (the hull system included), and the damage that
// lowers it (held at 0). The craft's second critical system, and whether its asset class has
// system i fitted.
int fleet_system_level(int craft_slot, int system);
void fleet_system_damage(int craft_slot, int system, int amount);
int fleet_critical_system_level(int craft_slot);
bool fleet_system_fitted(int craft_slot, int system);
// Every fleet craft's systems back at 100 (the restart).
void fleet_systems_restore();
// The craft's crew-station ability 0..100 (the in-flight menus' query).
int object_crew_ability(const DynamicObject* craft);
// The probe entry of slot i: the damage it takes (0..255), its state (3 lost), and the refill of
// a slot whose probe left the world.
void player_probe_damage(int slot, int amount);
int player_probe_state(int slot);
void player_probe_reload(int slot);
// The space one unit of an item takes (item_displacement) is player/datatables.h's.
#include "player/datatables.h"
// A launched probe's entry is marked by PlayerRecord::MarkProbeLaunched; the command ship's power
// by power_ensure (world/info_services.h, which also holds item_table_index).
#include "world/info_services.h"

// ---- Mission script triggers (hit, attacked, damage, destroyed, departure) ----
#include "regions/script_handlers.h"

// The loss sequences (own_craft_loss_start, loss_sequence_start) are regions/transition.h's.
#include "regions/transition.h"

// The waypoints of a fleet craft and a crew member's team-queue place (waypoints_clear,
// crew_team_queue_free) are regions/order_queue.h's.
#include "regions/order_queue.h"

// ---- Cockpit, tactical map and camera: world_events.h's hooks (world_cockpit_shake,
// world_missile_forget, world_tacops_close, world_tacops_forget) ----
#include "world/world_events.h"

