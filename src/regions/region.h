// The galaxy: one RegionRecord per region (space round a star, planet, moon or station, and the
// surfaces of planetary bodies), built once at start-up from the region connections file
// (regions/connect.h). Each region has a table of StaticStructures: placed bodies, stations
// and the jump connections that lead to other regions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/types.h"

struct DynamicObject;
struct Projectile;
struct ModelGroup;
struct RegionItem;
struct AnomalyNode;
struct WingGenerator;
struct SurfaceRef;
struct DebrisItem;
struct RegionRecord;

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

struct RegionRecord {
    RegionRecord* next_live = nullptr;
    int16_t loaded = 0;
    int16_t index = 0;
    ModelGroup* group = nullptr;
    DynamicObject* objects = nullptr;
    int16_t item_count = 0;
    RegionItem* items = nullptr;
    Projectile* transients = nullptr;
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
