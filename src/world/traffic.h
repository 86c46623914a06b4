// Computer-controlled traffic: craft that a new game places in their regions with standing
// orders (patrol the region, fly to a structure, orbit a body). The table "traffic.txt" of the
// main resource library lists them, one line each:
//
//   craft = REGION | MODEL FILE | X, Y, Z | ORDER [| STRUCTURE ID]
//
// ORDER is "patrol" (the region's gates and stations in turn), "flyto" (the structure with
// the id) or "orbit" (the body with the id, 8000 out). ';' starts a comment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

struct DynamicObject;
struct RegionRecord;

enum class TrafficOrder : uint8_t { Patrol, FlyTo, Orbit };

struct TrafficCraft {
    std::string region;  // region name, compared without regard to case
    std::string model;   // model file of the craft's kind
    Vector3d position;
    TrafficOrder order = TrafficOrder::Patrol;
    int16_t target_id = 0;  // structure id of fly-to and orbit
    int line = 0;           // source line, for messages
};

// Parses the table. False on the first bad line, with "file:line: what" in error; out then
// holds the lines before it.
bool traffic_parse(std::string_view text, std::string_view file, std::vector<TrafficCraft>& out,
                   std::string* error = nullptr);

// The table read from the main resource library (library handle), parsed once; empty when
// the file is missing or bad (the game log says why).
const std::vector<TrafficCraft>& traffic_table(int library);
// Forgets the table read (the next traffic_table reads it again).
void traffic_table_reset();

// Creates the region's craft of the table: each is set up from the class of its model's
// kind, placed facing its target (or along +X), linked into the region and given its order.
// Lines naming an unknown model are skipped with a line in the game log. Returns the number
// of craft placed.
int traffic_place(RegionRecord* region, int library);

// Gives a craft set up in region the standing order of its entry. False (nothing changed)
// when the entry names a structure the region lacks or one without an object.
bool traffic_orders_give(DynamicObject& craft, const TrafficCraft& entry, RegionRecord& region);
