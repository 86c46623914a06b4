// Craft stores and weapon slots. The command craft keeps 20 weapon-pod places (0-19) and 10 mine
// places (20-29) in the player record; each fighter and other craft keeps 10 places (0-9) in its
// craft record. Each place holds an item number, 9999 empty. A craft's weapon slots (its weapon
// locks) each name one store place; its launcher list is rebuilt from the places.
#pragma once

#include <cstdint>

#include "world/info_services.h"  // item_table_index

constexpr int kStoreEmpty = 9999;
constexpr int kSpecialWeaponPlace = 20;  // the random weapon, item 379 with its decoder 380

// The selected special-weapon slot: -1 none, else 0-20.
extern int32_t special_weapon_slot;

// Item in a store place; -1 for a negative place, a place out of range for the craft, or a craft
// that is neither the command craft, a fighter nor an other craft.
int store_item(const FleetCraftRecord* craft, int place);
// store_item with 9999 instead of -1.
int hardpoint_item(const FleetCraftRecord* craft, int place);
// Item in the place a weapon slot names; 9999 when it names none.
int weapon_slot_item(const FleetCraftRecord* craft, int slot);
// Launch kind of a weapon slot's place: 4 pods, 8 mines (command craft 20-29), 0 none.
int weapon_slot_kind(const FleetCraftRecord* craft, int slot);
// After a launch: the command craft's pod or mine place is reloaded from stock; a fighter's or
// other craft's place is emptied.
void weapon_slot_reload(FleetCraftRecord* craft, int slot);
// Place 20: 379 while items 379 and 380 are both in stock, else 9999; other places: the pod item.
int special_weapon_item(int place);
// The arming time (ms) and blast radius of the kind a special weapon item launches; 0 for an item
// without a kind.
int32_t special_weapon_arming_ms(int item);
float special_weapon_blast_radius(int item);
// The place's item launches a kind flagged 0x400 and 0x1000 (a special weapon).
bool special_weapon_loaded(int place);
// Nothing left to launch: on the command craft every pod place (check_pods) is empty or holds a
// special weapon and every mine place (check_mines) is empty; on a fighter or other craft all ten
// places are empty.
bool object_stores_empty(const FleetCraftRecord* craft, int check_pods, int check_mines);
// One of weapon slots 1-8 of the player's command craft names the place.
bool weapon_slot_designated(int place);
// Rebuilds the craft's launcher list from its places (command craft 20 entries, 10 shown;
// fighters and other craft 10, 5 shown); 0 for another craft, which is left alone.
int stores_list_rebuild(FleetCraftRecord* craft);
// For every unloaded launcher: the command craft's pod place is reloaded when it holds an item;
// a fighter's or other craft's place is emptied.
void stores_list_apply(FleetCraftRecord* craft);
// The number of a fighter's or other craft's ten store places holding item; 0 for any other craft.
int same_store_count(const FleetCraftRecord* craft, int item);
// Item of weapon pod place n (0..19) of the player record; 9999 outside.
int player_store_id(int n);
