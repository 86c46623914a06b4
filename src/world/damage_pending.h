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
// Cost of an item kind in credits (the item table's price; 0 while the table is not loaded).
int item_cost(int item);
// A launched probe's entry is marked by PlayerRecord::MarkProbeLaunched; the command ship's power
// by power_ensure (world/info_services.h, which also holds item_table_index).
#include "world/info_services.h"

// ---- Ship-board upkeep and the player's weapon release (stand-ins until the player record's
// deck services and the craft's weapon slots land) ----
// Whether deck d (0..3) may not be repaired now, and the deck routine of a hot cloak.
bool player_deck_repair_blocked(int deck);
void player_deck_routine(int deck);
// Weapon slot s of the player's craft (its kind is controls/craft_stores.h's weapon_slot_kind): its
// count after adding change (the count never drops below 0). The selection of the slot that holds
// an item is hud/target_select.h's weapon_select_item.
int weapon_slot_count(FleetCraftRecord* craft, int slot, int change);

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

