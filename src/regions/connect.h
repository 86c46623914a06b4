// The region connections file "connect.dat": every region with its names, surface relations
// and static structures (bodies, stations, jump connections). Read once at start-up; builds the
// region array of regions/region.h. Equal texts share one copy (core/names.h).
//
// Layout, little-endian, packed. A text is int16 length n, then n characters and a zero byte
// (n = 0: only the zero byte).
//   int16 region count N; N region entries:
//     texts name, system name, backdrop, sector, quadrant; uint8 surface; uint8 route closed;
//     surface not 0: int16 parent region index, texts body picture, (unused), palette;
//     int16 structure base; int16 structure count S; S structure entries:
//       int16 id (fills slot id - base); int16 kind; int16 pair number; 3 doubles position;
//       int16 link count C, C int16 region indices; texts name, link name;
//       kinds 1-3: int32 day length, uint8, int16 inner zone, int16 outer zone, int16 effect
//                  scale, text (and the first link's region becomes the body's surface);
//       kind 10:   int16 inner zone, int16 outer zone, int16 effect scale.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

// Loads the file from a resource library. Fatal (GameExit, exit status 1) when it is missing
// ("ERROR_LOADING" text and the name), damaged, or holds no region named "nulspace"
// ("NULLSPACE region not found\n").
void connect_load(int library, std::string_view path);
// Parses a connections file held in memory into the region array (replacing any loaded).
void connect_parse(std::span<const uint8_t> bytes, std::string_view file);

// ---- Writing connect.dat (mkdata and tests) ----

struct StructureDesc {
    int16_t id = 0;
    int16_t kind = 0;
    int16_t pair_number = 0;
    Vector3d position;
    std::vector<int16_t> links;  // region indices
    std::string name;
    std::string link_name;
    int32_t day_length = 0;      // kinds 1-3
    uint8_t body_byte = 0;       // kinds 1-3
    int16_t inner_zone = 0;      // kinds 1-3 and 10
    int16_t outer_zone = 0;
    int16_t effect_scale = 0;
    std::string day_text;        // kinds 1-3
};

struct RegionDesc {
    std::string name, system_name, backdrop_name, sector_name, quadrant_name;
    uint8_t surface = 0;
    uint8_t route_closed = 0;
    int16_t parent = 0;          // surface regions
    std::string body_picture, surface_text, palette_name;
    int16_t structure_base = 0;
    std::optional<int16_t> structure_count;  // none: as many as structures
    std::vector<StructureDesc> structures;
};

std::vector<uint8_t> connect_file_write(const std::vector<RegionDesc>& regions);
