/*
 * Finds jump routes between regions and shares them by use count. A search first looks through the
 * list of routes in use, then walks the jump connections depth first, allowing one hop more on
 * each pass. The walk keeps its visited marks in the region records themselves, so these must be
 * clear before it starts. A successful search hands out one use, which route_release takes back;
 * the last release frees the node. The functions that pick a first gate or set the player's course
 * need a route only briefly and release it before they return.
 */
#include "regions/route.h"

#include <strings.h>

#include <cctype>
#include <string>

#include "regions/region.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/language.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/target_list.h"

namespace {

RouteNode* g_cache = nullptr;
int32_t g_hops = kRouteNone;

// Depth-limited search from region to the target: marks the region visited on the way down
// and clears the mark again when no connection of it leads there.
bool route_search_depth(RouteNode* route, int step, int depth, RegionRecord* region, int target) {
    // The mark keeps the walk from looping back into its own path. It is cleared only on failure,
    // so a found route leaves its path marked and the next search needs a fresh
    // region_visited_clear.
    region->flags |= kRegionVisited;
    for (size_t place = 0; place < region->structures.size(); ++place) {
        const StaticStructure& s = region->structures[place];
        if (!s.is_jump_connection() || s.links.empty()) continue;
        RegionRecord* q = s.links[0];
        if (q->flags & kRegionVisited) continue;
        if (q->index == target || (depth > 1 && route_search_depth(route, step + 1, depth - 1, q, target))) {
            // Steps are filled in while the recursion unwinds, last hop first. For a route A to B
            // to C, the call at step 1 writes B to C, then step 0 writes A to B.
            RouteStep& st = route->steps[step];
            // structure_base turns the place in this region's list into a structure id: place 3
            // with base 200 is stored as 203.
            st.connection = static_cast<int16_t>(static_cast<int>(place) + region->structure_base);
            st.from = region->index;
            st.to = q->index;
            return true;
        }
    }
    region->flags &= ~kRegionVisited;
    return false;
}

}  // namespace

RouteNode* route_cache() { return g_cache; }
int32_t route_hops_found() { return g_hops; }

RouteNode* route_find(RegionRecord* from, RegionRecord* to, const char* label, int limit) {
    if (limit > kRouteMaxSteps) limit = kRouteMaxSteps;
    game_log_printf("%s Searching for route from %s to %s\n", label ? label : "", from->name ? from->name : "",
                    to->name ? to->name : "");
    g_hops = kRouteNone;
    // A hit needs the same direction: a cached route from 4 to 9 does not serve 9 to 4.
    for (RouteNode* r = g_cache; r; r = r->next) {
        if (r->from == from->index && r->to == to->index) {
            ++r->uses;
            g_hops = 0;
            return r;
        }
    }
    auto* node = new RouteNode();
    node->uses = 1;
    node->from = from->index;
    node->to = to->index;
    // Raising the depth by one each pass makes the first route found one with the fewest hops.
    // With limit 32 the last pass allows 31 hops. A search from a region to itself finds nothing,
    // since the start is already marked.
    for (int d = 1; d < limit; ++d) {
        if (route_search_depth(node, 0, d, from, to->index)) {
            g_hops = d;
            node->next = g_cache;
            g_cache = node;
            return node;
        }
    }
    g_hops = kRouteNone;
    delete node;
    return nullptr;
}

RouteNode* route_find_regions(RegionRecord* from, RegionRecord* to) {
    region_visited_clear();
    return route_find(from, to, "", kRouteMaxSteps);
}

void route_release(RouteNode* route) {
    if (!route || --route->uses > 0) return;
    // Walking the link fields rather than the nodes lets the head and a middle node be unlinked
    // the same way. A route that is not in the list is still freed below.
    for (RouteNode** p = &g_cache; *p; p = &(*p)->next) {
        if (*p == route) {
            *p = route->next;
            break;
        }
    }
    delete route;
}

// Use counts are ignored here, so no holder may use a route pointer after this call.
void route_cache_free() {
    while (g_cache) {
        RouteNode* next = g_cache->next;
        delete g_cache;
        g_cache = next;
    }
}

void route_cache_push(RouteNode* route) {
    route->next = g_cache;
    g_cache = route;
}

StaticStructure* route_step_gate(const RouteNode* route, int step) {
    if (!route || step < 0 || step >= kRouteMaxSteps) return nullptr;
    const RouteStep& st = route->steps[step];
    RegionRecord* from = region_at(st.from);
    return from ? from->structure_by_id(st.connection) : nullptr;
}

DynamicObject* route_first_gate(DynamicObject* obj, RegionRecord* from, RegionRecord* to) {
    if (!from || !to) return nullptr;
    region_visited_clear();
    RouteNode* route = route_find(from, to, obj ? object_name_long(obj) : "", kRouteMaxSteps);
    if (!route) return nullptr;
    if (obj) {
        obj->route_hops = 0;
        obj->route_region = from->index;
    }
    const StaticStructure* gate = from->structure_by_id(route->steps[0].connection);
    DynamicObject* object = gate ? gate->object : nullptr;
    // Only the structure's object is handed out, so the use can be given back before returning; a
    // route nobody else holds is freed here.
    route_release(route);
    return object;
}

void region_course_set(RegionRecord* from, const char* name) {
    std::string wanted = name ? name : "";
    for (char& ch : wanted) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    wanted += 'Z';
    region_visited_clear();
    RegionRecord* to = nullptr;
    for (RegionRecord& r : region_array())
        if (r.name && strcasecmp(r.name, wanted.c_str()) == 0) {
            to = &r;
            break;
        }
    FleetCraftRecord* craft = fleet_record(PlayerCraft);
    RouteNode* route = to && from && craft ? route_find(from, to, "CC", kRouteMaxSteps) : nullptr;
    if (!route) {
        crew_message_post(4, text_lookup("ZQV82BNO"), "ZQV82BNO.WAV", nullptr, 500, 15, 0);
        return;
    }
    craft->route_region = from->index;
    craft->route_hops = 0;
    craft->dest_region_index = to->index;
    craft->route_gate = nullptr;
    RegionObject* gate = nullptr;
    if (const StaticStructure* s = route_step_gate(route, craft->route_hops)) gate = s->object;
    craft->order_target_set(gate);
    craft->selected_target = gate;
    craft->route_gate = nullptr;
    // The navigation display shows the route and follows it. It takes the focus: a gate is a
    // navigation object, which only the left display's focus keeps as the selected target (the
    // target refresh after any craft's region change or launch drops it under another focus).
    craft->nav_mode = 1;
    craft->route_follow = 1;
    craft->hud_panels[0] = 1;
    craft->hud_focus = 1;  // the left display (NID)
    craft->nid_page = 1;   // its route page
    craft->route_follow_hops = 0;
    craft->autopilot_bits &= static_cast<uint8_t>(~(kAutopilotEngaged | kAutopilotReviews));
    craft->manoeuvre = kManCollide;
    craft->order = kOrderFlyTo;
    crew_message_post(4, text_lookup("ZQV82ANO"), "ZQV82ANO.WAV", nullptr, 500, 15, 0);
    // The craft keeps region indexes and the gate, not the node, so the route may be freed now.
    route_release(route);
}
