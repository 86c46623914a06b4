// What the information texts and the crew-station rules ask of the player record's crew, ship
// systems, power and craft records. Crew indexes here are the CrewIndex numbering of the
// information texts: 0 the player, 1-8 officers, 9-16 pilots, 17-36 starship engineers, 37-56
// flight engineers, 57-76 medics, 77-116 marines, 117-156 guests, 157-196 prisoners, 197-236
// intruders. Each answers for nobody when the index holds no member.
#pragma once

struct AssetClass;

#include <cstdint>
#include <string>

// ---- Crew members (owner: Crew roster and crew index) ----
// The member exists and is aboard the command craft.
bool crew_aboard(int crew_index);
// The member's skill byte 0..255; -1 for nobody.
int crew_skill(int crew_index);
// The member's duty code (744 on station, 745.. craft seats); 0x7fff for nobody.
int crew_duty(int crew_index);
// The member's task id (59..106: riding craft slot task - 58); -1 for nobody.
int crew_task(int crew_index);
// The member's condition 0..100; -1 for nobody.
int crew_health(int crew_index);
// The member's own name (officers, pilots and guests); "" for nobody.
std::string crew_own_name(int crew_index);

// The commander's (crew member 0's) personal item counts, kCrewItemCount int16 counts by item
// kind: the stock of the person's item manager. Null while the record has no commander.
int16_t* commander_item_counts();
// The skill of the officer on advisory watch, the tactical officer (CrewIndex 8), while he is
// present and on station (duty 744); -1 otherwise. His watch gives the scan bonus and spots
// cloaked objects.
int advisory_watch_skill();
// The texture of the player's person model ("mcmdr.3d", "fcmdr.3d"): the record keeps none, so
// null, and the model shows its own textures.
const char* player_person_skin();

// ---- Ship systems (owner: Ship systems and the system index) ----
// Condition 0..100 of a system index 0..736 of the player's fleet; 0 outside.
int fleet_system_condition(int system);
// System index 0..736 of position `position` of a fleet craft slot: the command craft (slot 0,
// positions 0..64), fighters (1..16, 0..15), shuttles (17..32, 0..11), ground vehicles (33..48,
// 0..13); -1 for any other slot or position.
int craft_system_index(int craft_slot, int position);
// Condition 0..100 of that system; 0 outside or without a player record.
int craft_system_condition(int craft_slot, int position);
// The asset class of a fleet craft slot: the player's own class for the command craft, the
// class's n-th fighter, shuttle or other craft for the others; null when there is none.
const AssetClass* craft_slot_class(int craft_slot);
// The fuel value (ReactorCharge, 0..100) of a fighter's, shuttle's or ground vehicle's record;
// null for any other slot or without a player record.
int16_t* craft_reactor_charge(int craft_slot);

// ---- Craft records (owner: Flight craft records / Shuttles, ground vehicles and drones) ----
// Item in store place 0..9 of a fighter (craft slot 1-16) or other craft (33-48); 9999 empty or
// outside. Setting a place outside does nothing.
int craft_store_place(int craft_slot, int place);
void craft_store_place_set(int craft_slot, int place, int item);
// A ground vehicle's (craft slot 33-48) rearming: each store place in order takes one item 283
// from the vehicle's load while the load still holds one. Other slots are left alone.
void vehicle_rearm(int craft_slot);

// What the texts and the crew-station rules ask of the crew and the ship's systems: the player
// record's accessors above unless a test has put fakes in.
struct CrewFacts {
    bool (*aboard)(int crew_index);
    int (*skill)(int crew_index);       // -1 nobody
    int (*duty)(int crew_index);        // 0x7fff nobody
    int (*task)(int crew_index);        // -1 nobody
    int (*health)(int crew_index);      // -1 nobody
    std::string (*own_name)(int crew_index);
    int (*system_condition)(int system);
};
CrewFacts& crew_facts();
void crew_facts_reset();
