// The terrain glue's own state, shared by its source files (zqpte_glue, zqpte_mesh,
// zqpte_objects). Not for callers outside src/terrain.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "hud/animate.h"
#include "terrain/ptewindow.h"

constexpr int32_t kPteNoPlanetHalf = 1020000;
constexpr int32_t kPteLowEdge = 0x600000;    // local cell 12
constexpr int32_t kPteHighEdge = 0x79fffff;  // local cell 244 and beyond
constexpr uint32_t kPteMeshFlags = 0x4406;
constexpr uint32_t kPteMeshDrawn = 0x4000;

struct PteMeshVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = -1;
    uint32_t colour = 0;  // 0: no visible polygon uses it
};

struct PteMeshPoly {
    int next = -1;  // next visible polygon, -1 at the end
    uint32_t flags = kPteMeshFlags;
    double centre[3] = {0, 0, 0};
    float radius = 566.0f;
    int active = 4;  // 4 drawn, 0 culled
    uint8_t colour = 0;
    float normal[3] = {0, 0, -1};
    int v[3] = {0, 0, 0};
    int16_t texture = 0;
    float uv[3][2] = {};
};

// The terrain mesh round the viewer: (2R + 1)^2 vertices in rows i = -R..R (x = -800 i) and
// columns j = -R..R (z = 800 j), y the height; two triangles a square.
struct PteTerrainMesh {
    std::string name = "terrain";
    float far_value = 1073676288.0f;
    std::vector<PteMeshVertex> vertices;
    std::vector<PteMeshPoly> polygons;
    std::vector<std::array<double, 3>> normal_sums;
    int first_visible = -1;
};

struct PteGlueState {
    int region_index = -1;
    std::string planet;
    int32_t h = kPteNoPlanetHalf;
    PteViewer viewer;
    int climate = -1;
    float view_range = 10.0f;
    bool range_changed = false;
    bool force_reload = false;
    std::array<uint16_t, 256> colours{};
    Bitmap texture;
    Bitmap map;
    int map_number = 0;
    std::vector<uint16_t> map_image = std::vector<uint16_t>(65536);
    Bitmap* tac_height = nullptr;
    bool mesh_record = false;  // allocated by pte_init
    PteTerrainMesh mesh;
    int radius = 0;
    int cx = -1, cy = -1;
    bool built = false;
    Vector3d origin;  // world position of the mesh's centre vertex's cell corner
    Vector3d normal{0, 0, 1};
    bool normal_valid = false;
};

PteGlueState& pte_glue();
int32_t pte_glue_circumference();
// Height byte of a local cell as world units; 0 outside the map.
double pte_cell_height(int column, int row);
