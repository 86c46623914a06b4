// Value types shared by the whole game core.
#pragma once

#include <cstdint>
#include <vector>

// A position, velocity or direction of the game core (world units; +z is up).
struct Vector3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    // In-place sum and difference, component by component.
    Vector3d& operator+=(const Vector3d& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3d& operator-=(const Vector3d& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
};

// Orientation and place of an object or camera: a point p of the placement's own frame lies at
// rotation * p + position in the parent frame. Rotation is row-major, rot[row][column];
// column 0 is forward, column 1 lateral, column 2 up.
struct Placement {
    float rot[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vector3d position;
    uint8_t dirty = 0;  // 1 after any rotation, 0 after placement_identity
};

// A fixed-point angle: one full turn is 2^32 (a quarter turn is 0x40000000); wraps naturally.
using Angle = uint32_t;

// One vertex of a mesh vertex array in its double form (37 bytes in the data files).
struct MeshVertexDouble {
    double x = 0, y = 0, z = 0;
    uint32_t v[3] = {0, 0, 0};
    uint8_t tail = 0;
};

// One vertex of a mesh vertex array in its float form (24 bytes in the data files).
struct MeshVertexFloat {
    float x = 0, y = 0, z = 0;
    uint32_t v[3] = {0, 0, 0};
};

// The vertex array of the planet sphere and of model groups, in one of its two forms.
struct MeshVertexArray {
    static constexpr uint16_t kFloatForm = 0x100;  // flags bit: the array is in float form
    int16_t count = 0;
    uint16_t flags = 0;
    std::vector<MeshVertexDouble> doubles;  // used while kFloatForm is clear
    std::vector<MeshVertexFloat> floats;    // used while kFloatForm is set
};
