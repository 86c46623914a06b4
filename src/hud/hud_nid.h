// The NID, the cockpit's left-hand navigation display: its frame (panel fill, display power, page
// choice by craft kind, interference) and its pages: the radar (0), the jump route or the
// waypoint list (1), the probes (2, the command craft only) and the location (3).
//
// Panel rectangles are screen pixels; sizes "per 640" / "per 480" are scaled by the screen width or
// height. The line height L of the pages is 12 per 480. Colours are palette indices.
#pragma once

#include <cstdint>
#include <string>

#include "core/types.h"

struct FleetCraftRecord;
struct RouteNode;

// The NID of the player craft over its panel with the frame's view placement, each frame.
void hud_nid_draw(int left, int right, int top, int bottom, const Placement& view);

// What the NID draws for the craft's kind and nid_page; stores the page the craft falls back to
// (a fighter's page 2 becomes 3, pages above 3 become 0). destination: the craft has a
// destination region.
enum NidPage : int { kNidRadar, kNidRoute, kNidWaypoints, kNidProbes, kNidLocation };
NidPage nid_page_select(FleetCraftRecord& craft, bool destination);

void radar_page(int left, int right, int top, int bottom, const Placement& view);
void radar_surface_page(int left, int right, int top, int bottom, const Placement& view);
// The square wire grid of the radar about the panel centre, facing the direction from the craft
// to its selected target (none: the craft's forward world axis).
void radar_grid_draw(int left, int right, int top, int bottom, const Placement& view);
void route_page(int left, int right, int top, int bottom);
void waypoint_list_page(int left, int right, int top, int bottom, const Placement& view);
void probe_page(int left, int right, int top, int bottom);
void location_page(int left, int right, int top, int bottom);

// Releases the NID's cached route and forgets its craft and region pair.
void hud_route_cache_free();
// The cached route (null none) and the region pair last searched (-1, -1 none); a pair whose
// search found no route keeps its place without a route, so it is not searched again.
const RouteNode* hud_route_cached();
int hud_route_from();
int hud_route_to();

// The radar's scale label "x%d" of 2^(26 - z), the exponent held within 0..26.
std::string radar_scale_text(int z);
// The route line's word key for the cursor against the craft's current route step.
const char* route_word(int cursor, int step);
// The route cursor held within 0..n-1 (above wraps to 0, below to n - 1).
int route_cursor_wrap(int cursor, int n);
// The waypoint estimate in seconds for a distance at a speed: 0 at 1000 units per second or
// less, and above two hours.
int64_t waypoint_eta_seconds(double distance, double speed);
// "ETA: h:mm:ss" of seconds.
std::string waypoint_eta_text(int64_t seconds);
// A location offset line of the surface: "%08d km" of |offset| and its label key (north_south:
// HUD_L_NORTH below 1, else HUD_L_SOUTH; else HUD_L_WEST below 1, else HUD_L_EAST).
struct OffsetLine {
    std::string text;
    const char* key = nullptr;
};
OffsetLine location_offset_line(int32_t offset, bool north_south);
