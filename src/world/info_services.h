// The names and crew-station answers that the world, regions and player floors use: the name
// tables, crew and object names and the craft slots' names (world/names.cpp), the crew-station
// rules (player/crew_stations.cpp, whose header player/crew_stations.h holds the rest) and the
// craft stores' item kinds (player/craft_stores.cpp).
#pragma once

#include <cstdint>
#include <string>

struct RegionObject;
struct DynamicObject;
struct FleetCraftRecord;
struct AssetClass;

// ---- Name tables, filled from the language texts at start-up and after a restart ----
constexpr int kRaceNameCount = 14;   // races 0..13 (race 14 has no name text)
constexpr int kCasteNameCount = 23;  // castes 0..19 and caste requests 20..22
constexpr int kPostNameCount = 9;    // 0 the command craft, 1..8 the officers' posts
// Language texts, valid until the language table is freed or reloaded.
extern const char* race_names[kRaceNameCount];
extern const char* caste_names[kCasteNameCount];
extern const char* post_names[kPostNameCount];
void race_names_load();
void caste_names_load();
void post_names_load();

// ---- Crew (CrewIndex 0..236) ----
constexpr int kCrewIndexCount = 237;
// Category code of a crew index: 4103 player and officers, 4104 pilots, 4107 starship engineers,
// 4108 flight engineers, 4112 medics, 4105 E-force marines, 4106 infantry marines, 4109 guests,
// 4110 prisoners, 4111 intruders; 0 for any other index.
int crew_category(int crew_index);
// The model file of a crew member (prisoners and intruders draw a random variant).
std::string crew_model_name(int crew_index);
bool crew_is_officer(int crew_index);             // 1..8
bool crew_is_pilot(int crew_index);               // 9..16
bool crew_is_starship_engineer(int crew_index);   // 17..36
bool crew_is_flight_engineer(int crew_index);     // 37..56
bool crew_is_medic(int crew_index);               // 57..76
bool crew_is_infantry(int crew_index);            // 77..116 (all marines)
bool crew_is_personnel(int crew_index);           // 117..156
bool crew_is_prisoner(int crew_index);            // 157..196
bool crew_is_intruder(int crew_index);            // 197..236
// The member's shown name: the player's name, an officer's, pilot's or guest's own name, or the
// group's text and the number within the group ("Marine #14"); "" for nobody.
std::string crew_name(int crew_index);

// ---- Object names: each call uses the next of four rotating buffers, so four names can be
// alive at once ----
const char* object_name_text(const RegionObject* obj, bool with_race_caste);
const char* object_name_long(const RegionObject* obj);   // with race and caste
const char* object_name_short(const RegionObject* obj);  // without

// ---- Crew messages ----
// The crew message queue: a message from a speaker with up to two voice files, shown display_ms
// (0: waits for an answer to question kind `question`).
void crew_message_post(int speaker, const char* text, const char* voice1, const char* voice2, int32_t display_ms,
                       int colour, int question);
// A fighter's (craft slot 1..16) pilot says the pilot message of spec "N,V"; 0 for a slot out of
// range, else 1.
int pilot_voice_message(int craft_slot, const char* spec);

// ---- Crew stations and command authority ----
// Crew at the stations of a craft, counted every frame (crew_stations_update): a fighter
// 0..15 (craft slot fighter + 1), a shuttle 0..15 (slot + 17), another craft 0..15 (slot + 33),
// a craft slot 0..48 has its crew aboard. The launch control lets a craft go only then.
bool fighter_crew_ready(int fighter);
bool shuttle_crew_ready(int shuttle);
bool other_craft_crew_ready(int craft);
bool craft_slot_crew_ready(int slot);
// The command craft's officers may act on what only manned, powered stations detect (seeing
// cloaked objects, releasing stations); always for the player's craft above log level 1.
bool officers_can_act(const DynamicObject* obj);
// The command craft's jump crew and power allow an anomaly jump (true above log level 1).
bool jump_officers_ready(const DynamicObject* obj);
// The hyperspace jump bonus in per cent of the two loadout choices: the jump cost without a ready
// jump crew.
int score_bonus_table();
// Turret efficiency of shot number `turret` of the command craft: the power level of the turret
// array it picks times that array's condition / 5; 100 without turret arrays.
int turret_rate(const DynamicObject* command_craft, int turret);
// Weapons condition 0..100 of a fleet craft: 0 while its weapons are not ready.
int object_crew_skill(const FleetCraftRecord* record);
// The ability 0..100 of the crew stations serving the object: the average condition of the ship
// systems its class lists (100 when it lists none, or for an object outside the fleet).
int object_crew_ability(const DynamicObject* craft);
// The object's weapons may be used.
bool object_weapons_ready(const DynamicObject* obj);
// The craft may release pods (guns) / missiles: the launcher systems its asset class lists.
bool guns_release_allowed(DynamicObject* object);
bool missiles_release_allowed(DynamicObject* object);
// Power consumer 0..18 of a craft served at level or above: on the command craft spare reactor
// power is moved to it when it falls short (false when not enough is spare); another craft has
// it when its unlimited-power flag is set or consumer x level is below its fuel / 5000. Nothing is
// powered on the command craft without a player record or without its asset class.
bool power_ensure(const DynamicObject* craft, int consumer, int level);

// ---- Craft stores ----
// Object kind index of an item's launch model (the kind named like the model, any case); -1 for
// an item without a row or a model without a kind.
int item_table_index(int item);

// ---- Craft slots ----
// Name of the n-th fighter, shuttle or other craft of the player's asset class ("" past the
// list); while the command craft is not out in space, the class's own name.
const char* fighter_name(int n);
const char* shuttle_name(int n);
const char* other_craft_name(int n);
// The asset class of a fleet craft: while the command craft is out in space, the fighter,
// shuttle or other craft of the player's class its slot names; else the player's own class.
const AssetClass* craft_asset(const FleetCraftRecord* craft);
