// zqMesh: the geometry of one model node, read from a model file's mesh record, shared between
// nodes and models through the registry meshBase, and built once into drawable arrays (one vertex
// per distinct position and texture-coordinate pair, a normal per vertex, 16-bit indices sorted
// by material).
//
// Mesh record (little-endian): name (string), flags u32, position count P, texture-coordinate
// count U, triangle count F, strip count S, animation count, reserved u32 (all s32 but the
// last), box minimum and maximum (3 f32 each), then unless flag 0x08 or 0x10: material count M
// and M materials (14 words, then six texture-name strings); P positions (u32 packed with flag
// 0x01, else 3 f32); U (u, v) pairs; P normals (u16 NormalTable index with flag 0x02, else
// 3 f32); F triangles of 7 u16 (three position indices, three texture-coordinate indices, the
// material); S strip records of 12 bytes.
// A string is an s32 length L counting the terminating zero, then L bytes; L <= 0 or L > 260
// has no bytes and reads as "NULLSTRING".
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "gfx/gfxmath.h"
#include "platform/bytes.h"

// Mesh flags.
enum MeshFlags : uint32_t {
    MESH_PACKED_POSITIONS = 0x01,  // positions packed into 32 bits each
    MESH_INDEXED_NORMALS = 0x02,   // normals are NormalTable indices
    MESH_ANIMATED = 0x04,          // per-frame vertex animation
    MESH_HIDDEN = 0x08,            // never drawn; no material section
    MESH_HIDDEN2 = 0x10,           // as MESH_HIDDEN
    MESH_NO_POSITIONS = 0x80,      // set by the reader when P is 0
};

// Number of unit directions in NormalTable.
constexpr int kNormalTableSize = 812;
// The 812 unit directions of a frequency-9 geodesic sphere (the icosahedron's 12 vertices, 8
// points on each of its 30 edges, 28 inside each of its 20 faces), indexed by packed normals.
const std::array<Vector3, kNormalTableSize>& NormalTable();
// The index of the NormalTable entry nearest to (x, y, z); the lowest index wins a tie.
int QuantizeNormal(float x, float y, float z);

// Largest number of built vertices a mesh may have.
constexpr int kMaxMeshVertices = 10000;
// Strings longer than this read as "NULLSTRING" (no bytes follow their length).
constexpr int kMaxRecordString = 260;

// Reads three f32 x, y, z in that order.
inline Vector3 read_vector(plat::ByteReader& r) {
    const float x = r.f32(), y = r.f32(), z = r.f32();
    return Vector3(x, y, z);
}
// True when x, y and z are all finite numbers (no NaN, no infinity).
inline bool is_finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Reads a record string (see above).
std::string read_record_string(plat::ByteReader& r);
// Writes a record string: length strlen + 1, the characters and the terminating zero.
void write_record_string(plat::ByteWriter& w, const std::string& s);

// A material: 14 words in the file, of which the engine uses the opacity and the two-sided flag,
// and six texture slots.
struct MeshMaterial {
    int32_t texture[6] = {-1, -1, -1, -1, -1, -1};  // renderer texture handles
    uint32_t unused[7] = {};                         // words 6-10 and 12 (kept as read)
    float opacity = 1.0f;                            // 1.0 opaque
    int32_t twoSided = 0;                            // 1: drawn without back-face culling
    std::string names[6];                            // slot names ("NULLSTRING": none)
};

// A triangle as stored: position indices, texture-coordinate indices and the material.
struct MeshTriangle {
    uint16_t p[3] = {};
    uint16_t t[3] = {};
    int16_t material = 0;
};

// A strip record (only the colour tag and vertex count mean anything in a file).
struct MeshStrip {
    uint16_t colourTag = 0;
    uint16_t vertexCount = 0;
    std::vector<uint16_t> indices;  // strips built in memory: the vertices (none from a file)
};

// One animation of a mesh: frames firstFrame .. endFrame - 1 of its frame arrays.
struct MeshAnimation {
    std::string name;
    int32_t frameRate = 0;
    uint16_t firstFrame = 0, endFrame = 0;
    Vector3 frameVector;
    int32_t loop = 0;
};

// A built vertex in the renderer's strided layout (32 bytes).
struct MeshVertex {
    float x = 0, y = 0, z = 0;
    uint32_t colour = 0xFFFFFFFF;  // alpha from the material opacity
    float u = 0, v = 0;
    float u2 = 0, v2 = 0;
};
static_assert(sizeof(MeshVertex) == 32);

class zqMesh {
public:
    zqMesh();
    virtual ~zqMesh();
    zqMesh(const zqMesh&) = delete;
    zqMesh& operator=(const zqMesh&) = delete;

    // Reads one record. Returns 0, or non-zero when the reader had already failed or the record
    // is damaged; `error` then says what is wrong (counts, indices, a truncated record).
    // `textureOverride`, when not null or empty, is loaded in place of every named slot.
    int Read(plat::ByteReader& r, const char* textureOverride = nullptr, std::string* error = nullptr);
    // Builds the drawable arrays once and frees the raw texture coordinates, normals and
    // triangles. Returns false (and builds nothing) when the mesh would need more than
    // kMaxMeshVertices vertices.
    bool BuildVertices();
    bool built() const { return built_; }

    // Draws the built mesh with the renderer's current world transform: one indexed triangle
    // list per material, with its slot-0 texture, culling and opacity (null: the newest renderer).
    void Draw(class GfxDevice* renderer = nullptr);

    // --- Frames and vertex animation ---
    // Makes room for `animations` animation records and `frames` frames in all (nothing when
    // either is 0).
    void AllocateFrames(int animations, int frames);
    // Reads this mesh's block of an animation file holding n frames into the next n frames.
    // Returns false (the reader failed) when the block is cut short or frames run out.
    bool ReadFrames(plat::ByteReader& r, int n);
    // Stores two frames and a blend factor; a vertex-animated mesh with animation records writes
    // the blended positions, normals and box.
    void SetFrame(int a, int b, float t);
    // Stores the current animation and blend; -1 on a vertex-animated mesh puts the base
    // positions back into the vertices.
    void SetAnimation(int animation, float blendValue);

    int AddRef() { return ++refCount; }
    // Drops one reference; at 0 the mesh leaves meshBase and is destroyed.
    void Release();

    // Position i of the record (unpacked when packed).
    Vector3 Position(int i) const;

    // --- identity ---
    std::string name;
    int32_t refCount = 0;
    uint32_t flags = 0;
    // --- counts ---
    int32_t positionCount = 0, texCoordCount = 0, triangleCount = 0, stripCount = 0;
    int32_t animationCount = 0, materialCount = 0;
    int32_t vertexCount = 0;         // built vertices
    int32_t builtTriangleCount = 0;  // triangles at build time
    // --- animation state (frames and blending) ---
    int32_t currentAnimation = 0, frameA = 0, frameB = 0;
    float blend = 0.0f;
    // --- bounds ---
    Vector3 boxMin, boxMax, step;  // step: quantisation step of packed positions
    Vector3 packOrigin;            // the record's box minimum: origin of packed positions
    // --- raw arrays ---
    std::vector<uint32_t> packedPositions;  // flag 0x01
    std::vector<Vector3> positions;         // otherwise
    std::vector<std::array<float, 2>> texCoords;
    std::vector<uint16_t> normalIndices;    // flag 0x02
    std::vector<Vector3> normals;           // otherwise
    std::vector<MeshTriangle> triangles;    // sorted by material after Read
    std::vector<MeshStrip> strips;
    // --- materials ---
    std::vector<MeshMaterial> materials;
    std::vector<uint16_t> materialTriangles;  // triangles per material
    // --- built arrays ---
    std::vector<MeshVertex> vertices;
    std::vector<Vector3> vertexNormals;
    std::vector<uint16_t> indices;           // 3 per triangle, in material order
    std::vector<uint16_t> vertexPosition;    // position index of each vertex

    // --- animation arrays ---
    std::vector<MeshAnimation> animations;
    std::vector<Matrix4> frameMatrices;
    std::vector<uint32_t> framePacked;       // P per frame (packed mesh)
    std::vector<Vector3> framePositions;     // P per frame (otherwise)
    std::vector<uint16_t> frameNormalIndices;  // P per frame (indexed normals)
    std::vector<Vector3> frameNormals;       // P per frame (otherwise)
    std::vector<Vector3> frameBoxMin, frameBoxMax, frameStep;
    int32_t frameCount = 0;                  // frames allocated

private:
    Vector3 FramePosition(int frame, int p) const;
    Vector3 FrameNormal(int frame, int p) const;
    bool built_ = false;
};

// Replaces a mesh's strips by strips built from its raw triangles (before BuildVertices).
// Returns the number of strips; -1 when the mesh is beyond the builder's capacities (24000
// vertices, 8000 triangles, 40 edges a vertex, 300 strips).
int BuildStrips(zqMesh& mesh);

// The registry of shared meshes: (mesh, key), newest first.
struct MeshBaseEntry {
    zqMesh* mesh = nullptr;
    std::string key;
};
extern std::list<MeshBaseEntry> meshBase;
// The registered mesh with this key, or null.
zqMesh* mesh_base_find(const std::string& key);
