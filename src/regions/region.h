// The galaxy: one RegionRecord per region (space round a star, planet, moon or station, and the
// surfaces of planetary bodies), built once at start-up from the region connections file
// (regions/connect.h). Each region has a table of StaticStructures: placed bodies, stations
// and the jump connections that lead to other regions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

struct DynamicObject;
struct RegionObject;
struct ModelGroup;
struct RegionItem;
struct AnomalyNode;
struct WingGenerator;
struct SurfaceRef;
struct RegionRecord;

// An entry of a debris zone's list (12 bytes): a value kept as read, race and caste request
// codes, the class id of what it makes, and its probability out of 65536.
struct DebrisItem {
    int32_t value = 0;
    int16_t race = 0;
    int16_t caste = 0;
    int16_t class_id = 0;
    uint16_t probability = 0;
};

// Structure kinds.
constexpr int16_t kStructureBodyKind1 = 1;  // kinds 1-3: bodies with a surface region (links[0])
constexpr int16_t kStructureBodyKind3 = 3;
constexpr int16_t kStructureGate = 4;        // kinds 4 and 6: jump connections to links[0]
constexpr int16_t kStructureWormhole = 6;
constexpr int16_t kStructureZone = 10;       // carries zone values (debris field)

struct StaticStructure {
    DebrisItem* debris = nullptr;
    const char* name = nullptr;       // shared text
    const char* link_name = nullptr;  // shared text: the name of a jump connection's object
    std::vector<RegionRecord*> links; // the first is the region the structure leads to or owns
    DynamicObject* object = nullptr;  // bound with the region's model group
    int32_t day_length = 0;           // game minutes (kinds 1-3)
    const char* day_text = nullptr;   // kinds 1-3; not read by the game
    Vector3d position;
    int16_t link_count = 0;
    int16_t kind = 0;
    int16_t id = 0;
    int16_t pair_number = 0;          // a jump arrives at the structure with the same number
    int16_t announced = 0;
    int16_t inner_zone = 0;           // per cent of the structure's radius (kinds 1-3, 10)
    int16_t outer_zone = 0;
    int16_t debris_count = 0;
    int16_t effect_scale = 0;         // kinds 1-3 and 10
    uint8_t body_byte = 0;            // kinds 1-3; not read by the game

    bool is_jump_connection() const { return kind == kStructureGate || kind == kStructureWormhole; }
};

// Region flag bits.
constexpr int16_t kRegionVisited = 0x01;  // route search mark
constexpr int16_t kRegionStep = 0x02;     // step this region in this frame
constexpr int16_t kRegionNoWings = 0x08;  // no wing generation
constexpr int16_t kRegionWatched = 0x10;  // watched in this frame
constexpr int16_t kRegionBarren = 0x20;   // the surface is barren
constexpr int16_t kRegionShots = 0x40;    // shots were in flight in this frame

// An entry of a region's item list (flight-path trail markers and the like), 140 bytes in the
// original layout: the creator's own fields lie between the position and the lifetime.
constexpr int kRegionItemMax = 512;
struct RegionItem {
    RegionItem* next = nullptr;
    uint32_t type = 0;
    Vector3d position;
    uint8_t data[104] = {};  // the creator's fields
    int32_t lifetime = 0;    // ms
};

struct RegionRecord {
    RegionRecord* next_live = nullptr;
    int16_t loaded = 0;
    int16_t index = 0;
    ModelGroup* group = nullptr;
    DynamicObject* objects = nullptr;
    // The last object of the list, kept by region_object_insert and region_object_remove so
    // that appending takes constant time; null (or not the last) when unknown, then found by a
    // walk. Whoever empties the list by hand sets it to null with the head.
    DynamicObject* objects_tail = nullptr;
    int16_t item_count = 0;
    RegionItem* items = nullptr;
    RegionObject* transients = nullptr;  // projectiles and other short-lived objects
    uint8_t surface = 0;        // 0 space; 7, 5, 6 surface of a body of kind 1, 2, 3
    uint8_t route_closed = 0;   // not 0: no route is planned into the region
    int16_t structure_count = 0;
    std::vector<StaticStructure> structures;
    int16_t object_count = 0;
    int16_t structure_base = 0;  // id of structures[0]
    AnomalyNode* anomalies = nullptr;
    int16_t generator_count = 0;
    int32_t save_value = 0;
    WingGenerator* generators = nullptr;
    int8_t shot_race = 0;
    void* walk_current = nullptr;
    int32_t walk_phase = 0;
    const char* name = nullptr;           // shared texts (equal texts share one copy)
    const char* system_name = nullptr;
    const char* backdrop_name = nullptr;
    const char* sector_name = nullptr;
    const char* quadrant_name = nullptr;
    const char* body_picture = nullptr;   // surface regions only
    const char* palette_name = nullptr;   // surface regions only
    RegionRecord* parent = nullptr;       // surface region: the space region holding its body
    StaticStructure* body = nullptr;      // surface region: its body's structure
    int16_t flags = 0;
    int32_t list_stamp = 0;
    SurfaceRef* surface_refs = nullptr;

    // The structure with an id, or null when the id lies outside the table.
    StaticStructure* structure_by_id(int id);
};

// Every field zero or null.
void region_record_clear(RegionRecord& region);

// ---- Object lists ----
//
// A DynamicObject is in at most one region's object list; projectiles live in the short-lived
// list (transients). Objects are allocated with new by their creators; the purge frees them.

// Links obj into the object list: after `after` when that is a DynamicObject in the list, else
// at the tail. Sets obj's region, target_entry -1 and, in a space region other than
// "nulspace", its home_region. With the game log open, a list that reaches 1024 entries is
// taken for a cycle: "Cyclic List suspected\n" to the log and a fatal exit (GameExit, 1).
void region_object_insert(RegionRecord& region, DynamicObject* obj, RegionObject* after);
// Unlinks obj when it is in the list and clears every reference to it
// (object_references_clear(obj, full)). Nothing when obj is null or not in the list.
void region_object_remove(RegionRecord& region, DynamicObject* obj, bool full);
// Links a short-lived object after the first entry of its kind that has a successor, else at
// the tail; nothing when the region has no model group.
void region_transient_insert(RegionRecord& region, RegionObject* obj);

// One entry of the walk over a region: a region object (group objects, the object list, the
// short-lived list) or an item; phase says which list it came from.
struct RegionEntry {
    void* entry = nullptr;
    int32_t phase = 0;  // 0 model group, 1 object list, 2 short-lived list, 3 item list
    explicit operator bool() const { return entry != nullptr; }
    RegionObject* object() const { return phase < 3 ? static_cast<RegionObject*>(entry) : nullptr; }
    RegionItem* item() const { return phase == 3 ? static_cast<RegionItem*>(entry) : nullptr; }
};
// The walk over every entry of a region: group objects, objects, short-lived objects, items.
// The walk state lives in the region record, so one walk per region runs at a time. An empty
// entry ends the walk.
RegionEntry region_iter_first(RegionRecord& region);
RegionEntry region_iter_next(RegionRecord& region);

// Removes the region's dead objects (lifetime below 0, or vanished with no hold time, and no
// effect running). With respawn set, a dead object whose kind has a respawn time is held for
// it instead. Removed objects are freed unless they are fleet craft records (craft slot
// 0..67); dead short-lived objects are unlinked and freed.
void region_purge(RegionRecord& region, bool respawn);
// Once per drawn frame: every region object that is neither live, vanished nor held counts
// one more unseen frame in its life state; at 30 the target list is marked for rebuilding and
// every reference to it is cleared. Nothing is counted while paused.
void region_objects_tick(RegionRecord& region, bool paused);
// Frees a region object by its record type, with the model copy it carries (a DynamicObject
// through release(): its hit marks, a person's items and embedded model).
void region_object_free(RegionObject* obj);

// ---- Items ----
// A new item at the head of the item list, or null when the region holds 512.
RegionItem* region_item_new(RegionRecord& region);
// Subtracts the frame time (ms) from every item's lifetime and frees those at 0 or below,
// after clearing every object's trail_item that points to them.
void region_items_age(RegionRecord& region, int32_t frame_ms);
// Frees every item, after clearing the trail_item of every object of the list.
void region_items_free(RegionRecord& region);

// ---- Small services ----
// The name of the region with that record's index (null outside the array).
const char* region_name(const RegionRecord& region);
// A region's name as the player reads it, on every screen and in the player record: without the
// marker letter ('Z' or 'z') that ends the galaxy's region names, space and surface alike
// ("VANTAZ" reads "VANTA", "BRISK SURFACEZ" "BRISK SURFACE"); a name without one stays whole.
std::string region_shown_name(std::string_view name);
// The same for a region's own name; empty for no region or a region without a name.
std::string region_shown_name(const RegionRecord* region);
// Pushes a surface reference at the head of surface_refs.
void region_surface_ref_push(RegionRecord& region, SurfaceRef* ref);
// The first structure whose zone (between its inner and outer per cent of the radius) holds
// the point, else null.
StaticStructure* structure_zone_find(RegionRecord& region, const Vector3d& point);

// The head of the chain of live regions (null when nothing is live).
RegionRecord*& region_live_head();
// The player's race and caste bytes (g_player_race, g_player_caste) go to every fleet craft record, to the probes and drones the player
// craft's record holds, and to every object of every live region that has a crew index (nothing
// without a player record).
void fleet_race_caste_apply();

// The region array (allocated once by connect_load; records never move), its count and the
// index of the "nulspace" region that holds objects between regions during jumps (-1 until
// found).
std::vector<RegionRecord>& region_array();
int16_t region_count();
int32_t nullspace_index();
void nullspace_index_set(int32_t index);
// The region at an index, or null outside the array.
RegionRecord* region_at(int index);
// Clears the visited mark of every region.
void region_visited_clear();
// Frees the region array.
void regions_free();
