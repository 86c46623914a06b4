// Writes model files (.3d) that zqModel loads: a node tree with names, pivots and meshes (with
// materials, texture names, packed or float positions, indexed or float normals), followed by the
// tag section. mkdata builds the sample models with it and the tests build their fixtures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gfx/gfxmath.h"

struct ModelWriterMaterial {
    std::string textures[6] = {"NULLSTRING", "NULLSTRING", "NULLSTRING", "NULLSTRING", "NULLSTRING", "NULLSTRING"};
    float opacity = 1.0f;
    bool twoSided = false;
};

struct ModelWriterTriangle {
    uint16_t p[3] = {};  // position indices
    uint16_t t[3] = {};  // texture-coordinate indices
    int16_t material = 0;
};

struct ModelWriterMesh {
    uint32_t flags = 0;  // MeshFlags: 0x01 packs positions, 0x02 stores normals as table indices
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;  // one per position
    std::vector<std::array<float, 2>> texCoords;
    std::vector<ModelWriterTriangle> triangles;
    std::vector<ModelWriterMaterial> materials;  // not written with flag 0x08 or 0x10
    // The box written into the record; when both are zero the positions' box is written.
    Vector3 boxMin, boxMax;
};

struct ModelWriterTag {
    std::string text;  // e.g. "/GUN:1,LASER"
    uint32_t colour = 0xFFFFFFFF;
    std::vector<Vector3> points;  // node space; the first four are the tag's quad
};

struct ModelWriterNode {
    std::string name;
    Matrix4 pivot;
    ModelWriterMesh mesh;
    std::vector<ModelWriterTag> tags;
    std::vector<ModelWriterNode> children;
};

// The file's bytes. Positions are packed into the mesh box (11, 11 and 10 bits) with flag 0x01;
// normals are quantised to the normal table with flag 0x02.
std::vector<uint8_t> write_model(const ModelWriterNode& root);

// Appends simple shapes to a mesh (all with one material, index `material`, outward normals and
// texture coordinates 0..1 over each face): an axis-aligned box from its centre and half sizes,
// a pyramid whose apex points along +Z, and a cylinder along Z with `sides` facets. Every face is
// stored clockwise seen from outside in the left-handed model axes (the engine's front faces).
void add_box(ModelWriterMesh& mesh, const Vector3& centre, const Vector3& half, int16_t material = 0);
void add_wedge(ModelWriterMesh& mesh, const Vector3& centre, const Vector3& half, int16_t material = 0);
void add_cylinder(ModelWriterMesh& mesh, const Vector3& centre, float radius, float halfLength, int sides,
                  int16_t material = 0);
// A flat grid of w x h quads in the XY plane (for large test meshes): 2 w h triangles.
void add_grid(ModelWriterMesh& mesh, const Vector3& origin, float cell, int w, int h, int16_t material = 0);

// An animation file ("ANIM") for a model whose meshes are not vertex-animated: nodeFrames holds,
// for every node of the model in depth-first order, its keyframe matrices (every node the same
// number of frames); rate in frames per second.
std::vector<uint8_t> write_animation(const std::vector<std::vector<Matrix4>>& nodeFrames, int32_t rate);
// One node's part of an animation file: a keyframe matrix per frame and, for a vertex-animated mesh
// (flag 0x04, name not beginning with "~"), every frame's positions and normals, one per position of
// the mesh. They are written as floats, with a frame box around the frame's finite positions.
struct ModelWriterFrames {
    std::vector<Matrix4> matrices;
    std::vector<std::vector<Vector3>> positions;  // per frame; empty: matrices only
    std::vector<std::vector<Vector3>> normals;    // per frame, as many as positions
};
// An animation file whose nodes (in depth-first order) may carry vertex frames; every node has the
// same number of frames.
std::vector<uint8_t> write_animation(const std::vector<ModelWriterFrames>& nodes, int32_t rate);
// An animation list (ship.ini beside ship.3d): one line per animation, its file's base name (the
// file is "<base>.3D") and the animation's name.
std::string write_animation_list(const std::vector<std::pair<std::string, std::string>>& baseAndName);
