// The sky box: six textured squares around the camera, one per direction, that turn with the view
// but never come nearer. Pictures larger than the device's largest texture are cut into an n x n
// grid of tiles, each with a texture of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/gfxmath.h"

namespace plat::d3d {
class Surface;
class Driver;
}

// One tile: four vertices (position, diffuse colour, u, v) and its texture surface (owned).
struct SkyTile {
    struct Vertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    Vertex v[4] = {};
    plat::d3d::Surface* surface = nullptr;
    plat::d3d::Driver* owner = nullptr;  // the display object that made the surface
    SkyTile() = default;
    SkyTile(const SkyTile&) = delete;
    SkyTile& operator=(const SkyTile&) = delete;
    SkyTile(SkyTile&& o) noexcept;
    SkyTile& operator=(SkyTile&& o) noexcept;
    ~SkyTile();
};

// A face: its n x n tiles, row by row from the top, each row left to right.
struct SkyFace {
    std::vector<SkyTile> tiles;
    int n = 0;
};

class SkyBox {
public:
    // Face order: 0 "_BK", 1 "_FR", 2 "_LF", 3 "_RT", 4 "_DN", 5 "_UP".
    static constexpr int kFaces = 6;
    static const char* const kSuffix[kFaces];

    SkyBox(float size, uint32_t colour);
    virtual ~SkyBox();
    // Computes the 24 corners for the half edge size and vertex colour; rebuilds every face's tiles.
    virtual void Build(float size, uint32_t colour);
    // The view rotation (the matrix with its translation cleared).
    virtual void SetOrientation(const Matrix4& m);
    // Draws the six faces with the current renderer; render states, stage 0 addressing (wrap
    // after) and the world and view matrices are as before.
    virtual void Draw();
    // Loads base + suffix + extension (with its dot) for every face; true.
    virtual bool Load(const char* base, const char* extension);

    // The corner k (0-3) of face f for this size.
    static Vector3 Corner(int face, int k, float size);
    // The largest texture size the tiling uses; 0 restores the device's own (tests set it).
    static void SetTextureLimit(int width, int height);

    SkyFace faces[kFaces];
    float size = -1.0f;
    uint32_t colour = 0;
    Matrix4 orientation;

private:
    void LoadFace(int face, const char* file);
};
