// The engine's own per-frame view path, for a host that leaves the terrain mesh and the
// realisation of map objects to the engine (this game builds its mesh itself and does not call
// it): climate and window upkeep, a mesh round the viewer with a texture per square, map objects
// realised through the host's create and remove hooks, and ground textures from slope and height.
// The 16.16 fixed-point helpers of the slope computation live here too.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct PteViewer;
struct TextureCacheEntry;
struct pteObject;

// 16.16 fixed point.
int32_t fixmul(int32_t a, int32_t b);
// ((b << 16) | ((a >> 16) & 0xffff)) / c in 64 bits; 0 when c is 0.
int32_t fixdiv(int32_t a, int32_t b, int32_t c);
using vec3i = std::array<int32_t, 3>;
// The largest absolute component plus half the sum of the other two.
int32_t vec3i_length_approx(const vec3i& v);
// Scaled to about unit length; a vector of approximate length -5..5 is left as it is.
void vec3i_normalise(vec3i& v);
bool vec3i_equal(const vec3i& a, const vec3i& b);

struct PteMeshPolygon {
    std::array<int, 3> vertices{};
    int kind = 0;
    int flags = 0;  // bit 2: visible
    const TextureCacheEntry* texture = nullptr;
    uint8_t colour = 0;
    int size_exponent = 6;
    int mask = 4095;
    int width = 64, height = 64;
    int zero = 0;
    int depth = 16;
};

// The host's mesh record, filled by the engine: per square two polygons and six (u, v) pairs
// (triangle 1, then triangle 2).
struct PteMesh {
    int kind = 0;
    std::string name;
    std::vector<std::array<float, 3>> vertices;
    std::vector<PteMeshPolygon> polygons;
    std::vector<std::array<int, 12>> tcoords;
};

constexpr int kPteHostObjectSlots = 2048;
constexpr int32_t kPteHostUnmanaged = 0x400;
constexpr int32_t kPteHostUnconfirmed = 0x10000;

// One of the host's 3D objects (slot 0 stays empty).
struct PteHostObject {
    bool used = false;
    int32_t flags = 0;
    std::string name;
    vec3i position{};
    std::array<vec3i, 3> axes{};  // the map object's axis1, axis2, axis3
};

// What the view path asks of its host. The defaults are this game's: create returns 0, the rest
// do nothing, nothing is visible; the arc-cosine table is empty until a host fills it
// (pte_fill_acos_table).
struct PteViewHost {
    int (*create_object)(const pteObject& object, const std::string& class_name, int flag);
    void (*remove_object)(int slot, int flag);
    void (*mesh_updated)(PteMesh& mesh);
    void (*release_mesh)(PteMesh& mesh);
    void (*polygon_setup)(PteMeshPolygon& polygon);
    bool (*polygon_visible)(const PteMeshPolygon& polygon);
    void (*transform_vertices)(std::vector<std::array<float, 3>>& vertices, const PteViewer& viewer);
    std::vector<PteHostObject> objects = std::vector<PteHostObject>(kPteHostObjectSlots);
    std::array<int32_t, 1001> acos_table{};  // acos(i / 1000) in radians, 16.16
    int32_t water_level = 0;
    bool reallocate = true;
    float view_range = 10.0f;
};
PteViewHost& pte_view_host();
// Puts the game's hooks back and empties the object table and the view state.
void pte_view_reset();
// acos(i / 1000) for i = 0..1000, 16.16 radians, into the host's table.
void pte_fill_acos_table();

// Keeps climate and window in step (with check), builds the mesh and realises the objects round
// the viewer when it has moved more than 4 cells since the last time (or force).
void pteUpdateView(PteMesh& mesh, PteViewer& viewer, bool check, bool force);
// Switches the climate of the viewer's latitude and reloads the window when the viewer has left
// cells 48..207; 1 after a reload, else 0.
int pteCheckMapWindow(PteViewer& viewer);
// The mesh of (2a + 1)^2 vertices round the viewer's cell, a = 12 when reallocating, else
// (view range >> 3) + 1. Cells outside the map read as the nearest edge cell.
void pteBuildMesh(const PteViewer& viewer, const uint8_t* heights, PteMesh& mesh, bool reallocate, float view_range, bool force);
// The textures of the mesh squares of cells [x0, x1) x [y0, y1) (the mesh's first square is cell
// (x0, y0)).
void pteSetMeshTextures(PteMesh& mesh, int x0, int y0, int x1, int y1);
// Realises the map objects of local cells [x0, x1) x [y0, y1) (clamped to the map) as host
// objects and removes the engine's host objects that are not among them.
void pteCreateObject3D(int x0, int y0, int x1, int y1);
// The radius of the mesh for a view range.
int pte_mesh_radius(bool reallocate, float view_range);

// Slope textures: id 1023 (colour 224) under water; by the square's steepest angle id 0 (colour
// 32) below 70 degrees, 682 (160) above 75, else 341 (192).
struct PteSlopeTexture {
    uint16_t id;
    uint8_t colour;
};
PteSlopeTexture pteSlopeTexture(const std::array<vec3i, 4>& corners);
// The angle in degrees (16.16) between the low corner's direction from the high one and the
// vertical under the high corner.
int32_t pteSlopeAngle(const vec3i& low, const vec3i& high);
// Gives every cell of the local map the slope texture of its square (with write) and smooths
// the transitions.
void pteAssignSlopeTextures(const uint8_t* heights, bool write);
// Base ids for plain climate ids, then transition edges towards lower neighbouring types.
void pteSmoothTransitions();
