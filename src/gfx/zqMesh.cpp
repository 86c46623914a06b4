// Mesh records, the normal table, the vertex build and the shared-mesh registry.
#include "gfx/zqMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "gfx/GfxD3D.h"
#include "gfx/gfxdebug.h"

// Reads mesh records from a byte stream, turns them into drawable vertices, and keeps the list of
// shared meshes. Read checks counts, indices and floats while filling the source arrays, and
// BuildVertices then relies on those checks, merging position and texture-coordinate pairs into
// single vertices and freeing most of the sources. Normals may be stored as indices into a fixed
// table of directions. A mesh is reference counted: the last Release takes it off this list and
// deletes it, so an entry does not keep its mesh alive.
std::list<MeshBaseEntry> meshBase;

// --- NormalTable ---

namespace {

// Spreads directions over a sphere by dividing each icosahedron edge into 9 parts: 12 corners, 30
// * 8 edge points and 20 * 28 face points, 812 in all, which kNormalTableSize must match. Records
// store indices into this table, so reordering corners, edges or faces would change the normals of
// existing meshes.
std::array<Vector3, kNormalTableSize> make_normal_table() {
    static const float kIco[12][3] = {
        {0, -1, 0},
        {0.894427f, -0.447214f, 0},
        {0.276393f, -0.447214f, 0.850651f},
        {-0.723607f, -0.447214f, 0.525731f},
        {-0.723607f, -0.447214f, -0.525731f},
        {0.276394f, -0.447214f, -0.85065f},
        {0.723607f, 0.447214f, 0.525731f},
        {-0.276393f, 0.447214f, 0.850651f},
        {-0.894427f, 0.447214f, 0},
        {-0.276393f, 0.447214f, -0.850651f},
        {0.723607f, 0.447214f, -0.525731f},
        {0, 1, 0},
    };
    static const int kEdges[30][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1},
                                      {1, 6}, {2, 7}, {3, 8}, {4, 9}, {5, 10}, {1, 10}, {2, 6}, {3, 7}, {4, 8}, {5, 9},
                                      {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 6}, {11, 6}, {11, 7}, {11, 8}, {11, 9}, {11, 10}};
    static const int kFaces[20][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 1}, {1, 10, 6}, {2, 6, 7},
                                      {3, 7, 8}, {4, 8, 9}, {5, 9, 10}, {6, 2, 1}, {7, 3, 2}, {8, 4, 3}, {9, 5, 4},
                                      {10, 1, 5}, {11, 7, 6}, {11, 8, 7}, {11, 9, 8}, {11, 10, 9}, {11, 6, 10}};
    auto v = [](int i) { return Vector3(kIco[i][0], kIco[i][1], kIco[i][2]); };
    std::array<Vector3, kNormalTableSize> t;
    int n = 0;
    for (int i = 0; i < 12; ++i) t[n++] = v(i);
    for (const auto& e : kEdges)
        for (int k = 1; k <= 8; ++k) {
            // The two weights sum to 9, so k = 1 lies one ninth of the way along the edge. The
            // corners themselves are left out because they are already in the table.
            Vector3 d = v(e[0]) * static_cast<float>(9 - k) + v(e[1]) * static_cast<float>(k);
            d.Normalize();
            t[n++] = d;
        }
    for (const auto& f : kFaces)
        for (int r = 1; r <= 7; ++r)
            for (int j = 0; j < r; ++j) {
                // The three weights also sum to 9 and are each at least 1, which keeps these
                // points off the edges: r = 1 gives 7, 1, 1 and the last point gives 1, 1, 7.
                Vector3 d = v(f[0]) * static_cast<float>(8 - r) + v(f[1]) * static_cast<float>(r - j) +
                            v(f[2]) * static_cast<float>(j + 1);
                d.Normalize();
                t[n++] = d;
            }
    return t;
}

}  // namespace

const std::array<Vector3, kNormalTableSize>& NormalTable() {
    // Built on the first call and shared from then on, so references to it stay valid while the
    // program runs.
    static const std::array<Vector3, kNormalTableSize> table = make_normal_table();
    return table;
}

// Compares against every entry and takes the nearest; on a tie the lower index wins. Expects
// roughly unit length: a NaN, or a vector about 1000 long or more, fails every comparison and
// gives 0.
int QuantizeNormal(float x, float y, float z) {
    const auto& t = NormalTable();
    float best = 999999.9f;
    int index = 0;
    for (int i = 0; i < kNormalTableSize; ++i) {
        const float dx = x - t[i].x, dy = y - t[i].y, dz = z - t[i].z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

// --- Strings ---

std::string read_record_string(plat::ByteReader& r) {
    // The length counts the closing zero, so "abc" is stored as 4. A length of 0 or one out of
    // range yields "NULLSTRING", which load_slot takes as no texture, while a length of 1 holding
    // just the zero gives an empty string.
    const int32_t len = r.i32();
    if (len <= 0 || len > kMaxRecordString) return "NULLSTRING";
    const uint8_t* p = r.take(static_cast<uint64_t>(len));
    if (!p) return "NULLSTRING";
    // The text ends at its first zero (normally the last byte).
    const auto* end = static_cast<const uint8_t*>(std::memchr(p, 0, static_cast<size_t>(len)));
    return std::string(reinterpret_cast<const char*>(p), end ? static_cast<size_t>(end - p) : static_cast<size_t>(len));
}

void write_record_string(plat::ByteWriter& w, const std::string& s) {
    // An empty string is written with length 1, which keeps it distinct from a missing one when
    // read back.
    w.i32(static_cast<int32_t>(s.size() + 1));
    w.bytes(s.data(), s.size());
    w.u8(0);
}

// --- zqMesh ---

zqMesh::zqMesh() = default;

zqMesh::~zqMesh() {
    if (RendererList) {
        for (MeshMaterial& m : materials)
            for (int32_t& h : m.texture)
                if (h >= 0) {
                    RendererList->ReleaseTexture(h);
                    h = -1;
                }
    }
    // Release arrives here with a count of zero, so this message points to a mesh deleted some
    // other way or released too often.
    if (refCount != 0) GfxLog.Write("Deleting mesh " + name + " while references still exist");
}

namespace {

// Loads a slot's texture through the newest renderer (-1 without one).
int32_t load_slot(const std::string& slotName, const char* textureOverride) {
    if (slotName == "NULLSTRING") return -1;
    if (slotName.empty()) {
        GfxLog.Write("Empty texture name");
        return -1;
    }
    if (!RendererList) return -1;
    // The override replaces the name only in slots that have one; empty and "NULLSTRING" slots
    // have already returned.
    const char* load = textureOverride && *textureOverride ? textureOverride : slotName.c_str();
    return RendererList->LoadTexture(load, 0, 0);
}

}  // namespace

// Returns 0 on success and 1 on failure, with the reason in error if the caller passed one. The
// order of reads is the record layout, so no step can move without changing the format.
int zqMesh::Read(plat::ByteReader& r, const char* textureOverride, std::string* error) {
    if (!r.ok()) {
        if (error) *error = "read past the end of the file";
        return 1;
    }
    // Marks the reader as failed too, so another Read on the same stream stops at the check above.
    auto bad = [&](const std::string& what) {
        if (error) *error = "mesh \"" + name + "\": " + what;
        r.fail();
        return 1;
    };
    name = read_record_string(r);
    flags = r.u32();
    positionCount = r.i32();
    texCoordCount = r.i32();
    triangleCount = r.i32();
    stripCount = r.i32();
    animationCount = r.i32();
    r.u32();  // reserved
    boxMin = read_vector(r);
    boxMax = read_vector(r);
    packOrigin = boxMin;
    if (!r.ok()) return bad("record cut short");
    // Every float of the record must be a finite number: a NaN or infinity would reach the
    // vertex build's and the packer's integer conversions.
    if (!is_finite(boxMin) || !is_finite(boxMax)) return bad("box is not a finite number");
    // Every count must be possible in the bytes that are left.
    const uint64_t left = r.remaining();
    // Six bytes is the least a position can take: 4 packed plus a 2-byte normal index. The 65536
    // limit fits the 16-bit indices in triangles. Testing before any resize keeps a wild count
    // from causing a huge allocation.
    if (positionCount < 0 || positionCount > 65536 || static_cast<uint64_t>(positionCount) * 6 > left)
        return bad("bad position count " + std::to_string(positionCount));
    if (texCoordCount < 0 || texCoordCount > 65536 || static_cast<uint64_t>(texCoordCount) * 8 > left)
        return bad("bad texture-coordinate count " + std::to_string(texCoordCount));
    // Three position indices, three texture-coordinate indices and a material, 2 bytes each, make
    // 14.
    if (triangleCount < 0 || static_cast<uint64_t>(triangleCount) * 14 > left)
        return bad("bad triangle count " + std::to_string(triangleCount));
    if (stripCount < 0 || static_cast<uint64_t>(stripCount) * 12 > left)
        return bad("bad strip count " + std::to_string(stripCount));
    if (animationCount < 0 || animationCount > 1000) return bad("bad animation count " + std::to_string(animationCount));

    materialCount = 0;
    // Hidden meshes have no material block at all, not even a count, so reading one would shift
    // everything after it.
    if (!(flags & (MESH_HIDDEN | MESH_HIDDEN2))) {
        materialCount = r.i32();
        // 14 four-byte fields and six string lengths make 56 + 24 = 80 bytes, the smallest
        // possible material.
        if (materialCount < 0 || static_cast<uint64_t>(materialCount) * 80 > r.remaining())
            return bad("bad material count " + std::to_string(materialCount));
    }
    materials.resize(static_cast<size_t>(materialCount));
    for (MeshMaterial& m : materials) {
        for (int i = 0; i < 6; ++i) r.i32();  // handles: replaced by the slot names' handles
        for (int i = 0; i < 5; ++i) m.unused[i] = r.u32();
        m.opacity = r.f32();
        m.unused[5] = r.u32();
        m.twoSided = r.i32();
        for (int s = 0; s < 6; ++s) m.names[s] = read_record_string(r);
        if (!r.ok()) return bad("material cut short");
        if (!std::isfinite(m.opacity)) return bad("material opacity is not a finite number");
        // Textures are loaded only once the material has been read and checked in full.
        for (int s = 0; s < 6; ++s) m.texture[s] = load_slot(m.names[s], textureOverride);
    }

    if (positionCount == 0) flags |= MESH_NO_POSITIONS;
    const auto P = static_cast<size_t>(positionCount);
    if (P > 0) {
        if (flags & MESH_PACKED_POSITIONS) {
            packedPositions.resize(P);
            for (uint32_t& p : packedPositions) p = r.u32();
            // Packed x and y have 11 bits and z has 10, hence 2047 and 1023 steps across the box.
            // A box 20.47 wide gives an x step of 0.01, so a stored 100 lies 1.0 from the minimum.
            step = Vector3(std::fabs(boxMax.x - boxMin.x) / 2047.0f, std::fabs(boxMax.y - boxMin.y) / 2047.0f,
                           std::fabs(boxMax.z - boxMin.z) / 1023.0f);
        } else {
            positions.resize(P);
            for (size_t i = 0; i < P; ++i) {
                positions[i] = read_vector(r);
                if (!is_finite(positions[i])) return bad("position " + std::to_string(i) + " is not a finite number");
            }
        }
    }
    texCoords.resize(static_cast<size_t>(texCoordCount));
    for (size_t i = 0; i < texCoords.size(); ++i) {
        auto& t = texCoords[i];
        // Elements in braces are evaluated left to right, so u is read before v.
        t = {r.f32(), r.f32()};
        if (!std::isfinite(t[0]) || !std::isfinite(t[1]))
            return bad("texture coordinate " + std::to_string(i) + " is not a finite number");
    }
    if (P > 0) {
        if (flags & MESH_INDEXED_NORMALS) {
            normalIndices.resize(P);
            for (uint16_t& n : normalIndices) {
                n = r.u16();
                // BuildVertices uses this value to index the table without another check.
                if (n >= kNormalTableSize) return bad("normal index " + std::to_string(n) + " outside the normal table");
            }
        } else {
            normals.resize(P);
            for (size_t i = 0; i < P; ++i) {
                normals[i] = read_vector(r);
                if (!is_finite(normals[i])) return bad("normal " + std::to_string(i) + " is not a finite number");
            }
        }
    }
    triangles.resize(static_cast<size_t>(triangleCount));
    for (size_t i = 0; i < triangles.size(); ++i) {
        MeshTriangle& t = triangles[i];
        for (uint16_t& p : t.p) p = r.u16();
        for (uint16_t& c : t.t) c = r.u16();
        t.material = r.i16();
        // Values read after the end mean nothing, so the index checks are skipped and the test
        // after the strips reports the short record.
        if (!r.ok()) break;
        for (int c = 0; c < 3; ++c) {
            if (t.p[c] >= positionCount)
                return bad("triangle " + std::to_string(i) + " uses position " + std::to_string(t.p[c]) + " of " +
                           std::to_string(positionCount));
            // With no coordinates in the record any index is accepted; BuildVertices handles that
            // case.
            if (t.t[c] >= texCoordCount && texCoordCount > 0)
                return bad("triangle " + std::to_string(i) + " uses texture coordinate " + std::to_string(t.t[c]) +
                           " of " + std::to_string(texCoordCount));
        }
        if (materialCount > 0 && (t.material < 0 || t.material >= materialCount))
            return bad("triangle " + std::to_string(i) + " uses material " + std::to_string(t.material) + " of " +
                       std::to_string(materialCount));
    }
    strips.resize(static_cast<size_t>(stripCount));
    for (MeshStrip& s : strips) {
        s.colourTag = r.u16();
        s.vertexCount = r.u16();
        // Only the tag and the count are kept, but all 12 bytes must be consumed to stay in step
        // with the record.
        r.skip(8);
    }
    if (!r.ok()) return bad("record cut short");

    // Stable sort by material, then count the triangles of each.
    std::stable_sort(triangles.begin(), triangles.end(),
                     [](const MeshTriangle& a, const MeshTriangle& b) { return a.material < b.material; });
    // After the sort each material's triangles lie together, starting at the sum of the counts
    // before it: materials 1, 0, 1 become 0, 1, 1 with counts 1 and 2.
    materialTriangles.assign(static_cast<size_t>(materialCount), 0);
    for (const MeshTriangle& t : triangles)
        if (t.material >= 0 && t.material < materialCount) ++materialTriangles[static_cast<size_t>(t.material)];
    return 0;
}

// Does not check i, which must lie in 0 to positionCount - 1. It works after BuildVertices as
// well, because the positions are not freed there.
Vector3 zqMesh::Position(int i) const {
    if (flags & MESH_PACKED_POSITIONS) {
        const uint32_t p = packedPositions[static_cast<size_t>(i)];
        // Bits 21 to 31 hold x, 10 to 20 hold y and 0 to 9 hold z, so 2099203 unpacks to 1, 2, 3.
        const float qx = static_cast<float>(p >> 21), qy = static_cast<float>((p >> 10) & 0x7FF),
                    qz = static_cast<float>(p & 0x3FF);
        return Vector3(qx * step.x + packOrigin.x, qy * step.y + packOrigin.y, qz * step.z + packOrigin.z);
    }
    return positions[static_cast<size_t>(i)];
}

// Does its work once, since success frees the triangles it starts from. On failure it returns
// false with the sources and any earlier output untouched.
bool zqMesh::BuildVertices() {
    if (built_) return true;
    // One vertex per distinct (position, texture coordinate) pair; the first vertex made for a
    // pair is the one used (found through a map instead of a search of all built vertices).
    std::unordered_map<uint32_t, uint16_t> made;
    std::vector<uint16_t> vertexTex, vertexMaterial, built;
    std::vector<uint16_t> idx;
    idx.reserve(triangles.size() * 3);
    for (const MeshTriangle& t : triangles)
        for (int c = 0; c < 3; ++c) {
            // Position in the high half, texture coordinate in the low: position 2 with coordinate
            // 5 gives 131077. Both are 16 bits wide, so different pairs cannot collide.
            const uint32_t key = static_cast<uint32_t>(t.p[c]) << 16 | t.t[c];
            // The size before the push is the index the new vertex will get; for a known pair the
            // map keeps the older index. Indices are 16-bit, so kMaxMeshVertices must not exceed
            // 65536.
            auto [it, fresh] = made.try_emplace(key, static_cast<uint16_t>(built.size()));
            if (fresh) {
                if (built.size() >= static_cast<size_t>(kMaxMeshVertices)) {
                    GfxLog.Write("Mesh " + name + " has more than 10000 vertices");
                    return false;
                }
                built.push_back(t.p[c]);
                vertexTex.push_back(t.t[c]);
                // A pair shared between materials takes the one seen first, which is the lowest
                // because Read sorted the triangles by material.
                vertexMaterial.push_back(static_cast<uint16_t>(t.material));
            }
            idx.push_back(it->second);
        }
    const auto& table = NormalTable();
    vertices.resize(built.size());
    vertexNormals.resize(built.size());
    for (size_t i = 0; i < built.size(); ++i) {
        MeshVertex& v = vertices[i];
        const Vector3 p = Position(built[i]);
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
        Vector3 n;
        if ((flags & MESH_INDEXED_NORMALS) && (flags & MESH_ANIMATED) && !animations.empty() && !frameBoxMin.empty())
            n = FrameNormal(0, built[i]);  // a vertex-animated mesh takes its normals from its frames
        else
            n = (flags & MESH_INDEXED_NORMALS) ? table[normalIndices[built[i]]] : normals[built[i]];
        n.Normalize();
        vertexNormals[i] = n;
        const int16_t m = static_cast<int16_t>(vertexMaterial[i]);
        // A material outside the list, as hidden meshes may have, counts as fully opaque.
        const float opacity = (m >= 0 && m < materialCount) ? materials[static_cast<size_t>(m)].opacity : 1.0f;
        const float cover = opacity > 0.0f ? std::min(opacity, 1.0f) : 0.0f;  // NaN counts as 0
        // Truncates, so an opacity of 0.5 gives alpha 127 and the colour 0x7FFFFFFF.
        const auto alpha = static_cast<uint32_t>(static_cast<int32_t>(cover * 255.0f));
        v.colour = alpha << 24 | 0x00FFFFFF;
        if (vertexTex[i] < texCoords.size()) {
            v.u = texCoords[vertexTex[i]][0];
            // The vertical coordinate is flipped, so a stored 0.25 becomes 0.75. A missing
            // coordinate gets 1, the same as a stored 0.
            v.v = 1.0f - texCoords[vertexTex[i]][1];
        } else {
            v.v = 1.0f;
        }
    }
    // Maps each vertex back to the position it came from, the only link left once the triangles
    // are gone.
    vertexPosition = std::move(built);
    indices = std::move(idx);
    vertexCount = static_cast<int32_t>(vertices.size());
    builtTriangleCount = triangleCount;
    texCoords.clear();
    texCoords.shrink_to_fit();
    normals.clear();
    normals.shrink_to_fit();
    triangles.clear();
    triangles.shrink_to_fit();
    built_ = true;
    return true;
}

// Drops one reference. The caller must not touch the mesh afterwards, as this may have deleted it.
void zqMesh::Release() {
    if (--refCount > 0) return;
    // Searches by pointer and erases the entry before the delete, otherwise mesh_base_find could
    // hand out a dangling mesh.
    auto it = std::find_if(meshBase.begin(), meshBase.end(), [this](const MeshBaseEntry& e) { return e.mesh == this; });
    if (it != meshBase.end())
        meshBase.erase(it);
    else
        GfxLog.Write("Mesh " + name + " released but not in the mesh registry");
    delete this;
}

// Returns the first entry with exactly this key, or null. The reference count is not raised, so a
// caller that keeps the mesh must account for its own reference.
zqMesh* mesh_base_find(const std::string& key) {
    for (const MeshBaseEntry& e : meshBase)
        if (e.key == key) return e.mesh;
    return nullptr;
}
