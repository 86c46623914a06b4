// The route planner: the shortest chain of jump connections (structures of kind 4 or 6)
// between two regions, found by iterative deepening, and the cache of routes in use, shared by
// use count.
#pragma once

#include <cstdint>

struct RegionRecord;
struct StaticStructure;

constexpr int kRouteMaxSteps = 32;
constexpr int32_t kRouteNone = 33;  // route_hops_found when no route was found

struct RouteStep {
    int16_t connection = 0;  // structure id of the jump connection taken
    int16_t from = 0;        // region index
    int16_t to = 0;          // region index
};

struct RouteNode {
    RouteNode* next = nullptr;  // next cached route
    int16_t uses = 0;
    int16_t from = 0;
    int16_t to = 0;
    int16_t spare = 0;          // always 0 (kept in the saved game)
    RouteStep steps[kRouteMaxSteps] = {};
};

// The head of the route cache (null when empty) and the hop count of the last search
// (kRouteNone: no route; 0: taken from the cache).
RouteNode* route_cache();
int32_t route_hops_found();

// A cached or new route from one region to another, null when none within limit - 1 hops
// (limit is at most 32). The caller clears the visited marks first (region_visited_clear).
// Writes "%s Searching for route from %s to %s\n" (label and the two names) to the game log.
RouteNode* route_find(RegionRecord* from, RegionRecord* to, const char* label, int limit);
// Clears every visited mark, then route_find(from, to, "", 32).
RouteNode* route_find_regions(RegionRecord* from, RegionRecord* to);
// One use less; at none the route leaves the cache and is freed.
void route_release(RouteNode* route);
// Frees every cached route.
void route_cache_free();
// Puts a route read from a saved game at the head of the cache (the cache takes it).
void route_cache_push(RouteNode* route);
// The jump connection of a step of a route: the structure of the step's from-region whose id
// the step names; null when the step lies outside the route or names no structure.
StaticStructure* route_step_gate(const RouteNode* route, int step);

struct DynamicObject;
// The object of the first jump connection on the route from `from` to `to` for obj (its long
// name labels the search); obj's route_hops becomes 0 and route_region from's index. Null when
// there is no route.
DynamicObject* route_first_gate(DynamicObject* obj, RegionRecord* from, RegionRecord* to);
// Sets the player's craft on course to the region named (any case; the marker letter is added)
// and says so; without such a region or a route to it, says that instead and changes nothing.
void region_course_set(RegionRecord* from, const char* name);
