// The model file writer and the simple shapes the sample models are made of.
#include "gfx/model_writer.h"

#include <algorithm>
#include <cmath>

#include "gfx/zqMesh.h"
#include "gfx/zqModel.h"
#include "platform/bytes.h"

namespace {

// Maps v from the range lo to hi onto the whole steps 0 to top, rounding to the nearest. With lo
// 0, hi 1 and top 2047, 0.5 gives 1023.5 and is stored as 1024. A flat axis has no span to divide
// by and gives 0; a finite value outside the range is clamped to the nearest end, so it cannot
// spill into a neighbouring bit field.
uint32_t quantise(float v, float lo, float hi, uint32_t top) {
    const float span = std::fabs(hi - lo);
    if (span <= 0.0f) return 0;
    const float q = std::round((v - lo) / (span / static_cast<float>(top)));
    return static_cast<uint32_t>(std::clamp(q, 0.0f, static_cast<float>(top)));
}

// Writes one mesh record: name, flags, counts, box, materials, then the vertex and triangle
// arrays. The arrays carry no lengths of their own, so the counts ahead of them must match what
// the loops below write.
void write_mesh(plat::ByteWriter& w, const std::string& name, const ModelWriterMesh& mesh) {
    Vector3 lo = mesh.boxMin, hi = mesh.boxMax;
    // A box of six zeros counts as not given and is replaced by the bounds of the positions. Any
    // nonzero component keeps the caller's box as it stands, even when positions lie outside it.
    const bool noBox = lo.x == 0 && lo.y == 0 && lo.z == 0 && hi.x == 0 && hi.y == 0 && hi.z == 0;
    if (noBox && !mesh.positions.empty()) {
        lo = hi = mesh.positions[0];
        for (const Vector3& p : mesh.positions) {
            lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
    }
    write_record_string(w, name);
    w.u32(mesh.flags);
    w.i32(static_cast<int32_t>(mesh.positions.size()));
    w.i32(static_cast<int32_t>(mesh.texCoords.size()));
    w.i32(static_cast<int32_t>(mesh.triangles.size()));
    w.i32(0);  // strips
    w.i32(0);  // animations
    w.u32(0);  // reserved
    // These are the same lo and hi that the packing below divides by; packed positions have
    // meaning only relative to this box.
    for (float f : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}) w.f32(f);
    // With either hidden flag the whole material block is left out, its count included, not
    // written as a count of zero.
    if (!(mesh.flags & (MESH_HIDDEN | MESH_HIDDEN2))) {
        w.i32(static_cast<int32_t>(mesh.materials.size()));
        for (const ModelWriterMaterial& m : mesh.materials) {
            for (int i = 0; i < 6; ++i) w.i32(-1);
            w.zeros(5 * 4);
            w.f32(m.opacity);
            w.u32(0);
            w.i32(m.twoSided ? 1 : 0);
            for (const std::string& t : m.textures) {
                // The text NULLSTRING marks an unused texture slot and is stored as a single zero
                // integer instead of a string. All six slots are written for each material.
                if (t == "NULLSTRING") w.i32(0);
                else write_record_string(w, t);
            }
        }
    }
    for (const Vector3& p : mesh.positions) {
        if (mesh.flags & MESH_PACKED_POSITIONS) {
            // One 32-bit word holds x in bits 21 to 31, y in bits 10 to 20 and z in bits 0 to 9. A
            // position at the upper corner of a box with extent on all axes gives 2047, 2047,
            // 1023, that is 0xFFFFFFFF.
            w.u32(quantise(p.x, lo.x, hi.x, 2047) << 21 | quantise(p.y, lo.y, hi.y, 2047) << 10 |
                  quantise(p.z, lo.z, hi.z, 1023));
        } else {
            w.f32(p.x);
            w.f32(p.y);
            w.f32(p.z);
        }
    }
    for (const auto& t : mesh.texCoords) {
        w.f32(t[0]);
        w.f32(t[1]);
    }
    // Normals have no count in the record, so the loop runs over the positions. A position without
    // a normal gets +Y, and surplus normals are dropped, which keeps the triangles that follow at
    // the right offset.
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3(0, 1, 0);
        if (mesh.flags & MESH_INDEXED_NORMALS) {
            w.u16(static_cast<uint32_t>(QuantizeNormal(n.x, n.y, n.z)));
        } else {
            w.f32(n.x);
            w.f32(n.y);
            w.f32(n.z);
        }
    }
    for (const ModelWriterTriangle& t : mesh.triangles) {
        for (uint16_t p : t.p) w.u16(p);
        for (uint16_t c : t.t) w.u16(c);
        w.i16(t.material);
    }
}

// Writes a node and then its subtree, parent before children. The child count goes out before the
// mesh record, and the recursion writes exactly that many nodes after it.
void write_node(plat::ByteWriter& w, const ModelWriterNode& node) {
    // Twelve floats: the first three columns of each of the four rows. The fourth column is not
    // stored.
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 3; ++c) w.f32(node.pivot.m[row * 4 + c]);
    w.u16(static_cast<uint32_t>(node.children.size()));
    write_mesh(w, node.name, node.mesh);
    for (const ModelWriterNode& child : node.children) write_node(w, child);
}

// Walks the tree in the same depth-first order as write_node, so the tag blocks line up with the
// nodes. Each node gets a block, magic included, even when it has no tags.
void write_tags(plat::ByteWriter& w, const ModelWriterNode& node) {
    w.u32(kTagSectionMagic);
    WriteTagString(w, node.name);
    w.i32(static_cast<int32_t>(node.tags.size()));
    for (const ModelWriterTag& t : node.tags) {
        WriteTagString(w, t.text);
        w.u32(0);  // palette index
        w.u32(t.colour);
        w.i32(static_cast<int32_t>(t.points.size()));
        for (const Vector3& p : t.points)
            for (const int32_t v : TagPointToFile(p)) w.i32(v);
    }
    // Here the child count follows the node's own tags, directly before the child blocks.
    w.u32(static_cast<uint32_t>(node.children.size()));
    for (const ModelWriterNode& child : node.children) write_tags(w, child);
}

// Appends a triangle whose corners are vertices a, b, c counted from the first position and
// texture coordinate of the shape (both arrays grow together in the shapes).
void push_triangle(ModelWriterMesh& mesh, uint16_t base, uint16_t tbase, int a, int b, int c, int16_t material) {
    // Corners are relative to the shape being added: with base 24, corner 2 becomes position 26.
    // Indices are stored in 16 bits, so a mesh can address at most 65536 positions.
    ModelWriterTriangle t;
    const int corner[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        t.p[k] = static_cast<uint16_t>(base + corner[k]);
        t.t[k] = static_cast<uint16_t>(tbase + corner[k]);
    }
    t.material = material;
    mesh.triangles.push_back(t);
}

// Adds one flat quad (corners in order around the face) with its own four vertices.
void add_quad(ModelWriterMesh& mesh, const Vector3 (&c)[4], const Vector3& normal, int16_t material) {
    // Both bases are taken before the loop appends anything; read afterwards they would point past
    // this quad's own vertices.
    const auto base = static_cast<uint16_t>(mesh.positions.size());
    const auto tbase = static_cast<uint16_t>(mesh.texCoords.size());
    static const float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        mesh.positions.push_back(c[i]);
        mesh.normals.push_back(normal);
        mesh.texCoords.push_back({kUv[i][0], kUv[i][1]});
    }
    // The corners go counter-clockwise seen from outside; faces are stored clockwise seen from
    // outside (left-handed model axes), the engine's front faces.
    push_triangle(mesh, base, tbase, 0, 2, 1, material);
    // The two triangles share the diagonal from corner 0 to corner 2.
    push_triangle(mesh, base, tbase, 0, 3, 2, material);
}

// Gives the triangle three vertices of its own, so its face normal is not shared with neighbours
// and edges stay sharp. The corner order decides both the normal and the visible side.
void add_triangle(ModelWriterMesh& mesh, const Vector3& a, const Vector3& b, const Vector3& c, int16_t material) {
    Vector3 n = (b - a).Cross(c - a);
    n.Normalize();
    const auto base = static_cast<uint16_t>(mesh.positions.size());
    const auto tbase = static_cast<uint16_t>(mesh.texCoords.size());
    for (const Vector3& p : {a, b, c}) {
        mesh.positions.push_back(p);
        mesh.normals.push_back(n);
    }
    mesh.texCoords.push_back({0, 0});
    mesh.texCoords.push_back({1, 0});
    mesh.texCoords.push_back({0.5f, 1});
    // (b - a) x (c - a) points outward, so a, b, c go clockwise seen from outside in the
    // left-handed model axes: the engine's front faces.
    push_triangle(mesh, base, tbase, 0, 1, 2, material);
}

}  // namespace

// The tag section comes after the complete node tree, and both passes start from the same root.
std::vector<uint8_t> write_model(const ModelWriterNode& root) {
    plat::ByteWriter w;
    w.u32(kModelFileMagic);
    w.i16(kModelFileVersion);
    write_node(w, root);
    write_tags(w, root);
    return std::move(w.data());
}

void add_box(ModelWriterMesh& mesh, const Vector3& c, const Vector3& h, int16_t material) {
    // Each face: its normal and two in-plane axes u, v; the corners c + n - u - v, + u - v,
    // + u + v, - u + v go round the face.
    struct Face {
        Vector3 n, u, v;
    };
    // On all six faces u x v points against n. add_quad stores corners 0, 2, 1, whose cross
    // product then points along n, outward. Flipping the sign of one axis alone would turn that
    // face inside out.
    const Face faces[6] = {
        {{h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}},  {{-h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0}},
        {{0, h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}},  {{0, -h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z}},
        {{0, 0, h.z}, {-h.x, 0, 0}, {0, h.y, 0}}, {{0, 0, -h.z}, {h.x, 0, 0}, {0, h.y, 0}},
    };
    for (const Face& f : faces) {
        const Vector3 o = c + f.n;
        const Vector3 corners[4] = {o - f.u - f.v, o + f.u - f.v, o + f.u + f.v, o - f.u + f.v};
        Vector3 n = f.n;
        n.Normalize();
        add_quad(mesh, corners, n, material);
    }
}

void add_wedge(ModelWriterMesh& mesh, const Vector3& c, const Vector3& h, int16_t material) {
    const Vector3 apex = c + Vector3(0, 0, h.z);
    const float z = c.z - h.z;
    // The base corners run so that b[i], b[i + 1], apex has an outward normal on each side; the
    // index wraps from 3 to 0 for the last one.
    const Vector3 b[4] = {{c.x - h.x, c.y - h.y, z}, {c.x + h.x, c.y - h.y, z}, {c.x + h.x, c.y + h.y, z},
                          {c.x - h.x, c.y + h.y, z}};
    for (int i = 0; i < 4; ++i) add_triangle(mesh, b[i], b[(i + 1) % 4], apex, material);
    // The base takes its corners in the reverse order, so its normal points to -Z, away from the
    // apex.
    add_triangle(mesh, b[0], b[2], b[1], material);
    add_triangle(mesh, b[0], b[3], b[2], material);
}

void add_cylinder(ModelWriterMesh& mesh, const Vector3& c, float radius, float halfLength, int sides, int16_t material) {
    // Fewer than three sides would enclose no volume, so the count is raised to three.
    sides = std::max(3, sides);
    constexpr float kTurn = 6.2831853f;
    for (int i = 0; i < sides; ++i) {
        const float a0 = kTurn * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = kTurn * static_cast<float>(i + 1) / static_cast<float>(sides);
        // The rim points hold the centre's x and y with z 0; front and back add only the z of each
        // end. Adding c again would shift the rim twice.
        const Vector3 p0(c.x + radius * std::cos(a0), c.y + radius * std::sin(a0), 0);
        const Vector3 p1(c.x + radius * std::cos(a1), c.y + radius * std::sin(a1), 0);
        const Vector3 front(0, 0, c.z + halfLength), back(0, 0, c.z - halfLength);
        // Side facet, then the two caps' slices.
        add_triangle(mesh, p0 + back, p1 + front, p0 + front, material);
        // Each side adds four separate triangles, two for the facet and one per cap, so 8 sides
        // give 32 triangles and 96 positions.
        add_triangle(mesh, p0 + back, p1 + back, p1 + front, material);
        add_triangle(mesh, c + Vector3(0, 0, halfLength), p0 + front, p1 + front, material);
        add_triangle(mesh, c - Vector3(0, 0, halfLength), p1 + back, p0 + back, material);
    }
}

// Neighbouring cells share vertices, giving (w + 1) x (h + 1) positions. Both w and h must be at
// least 1, since the texture coordinates divide by them. In an empty mesh 255 x 255 cells reach
// exactly the 65536 positions that 16-bit indices can address.
void add_grid(ModelWriterMesh& mesh, const Vector3& origin, float cell, int w, int h, int16_t material) {
    const auto base = static_cast<uint16_t>(mesh.positions.size());
    const auto tbase = static_cast<uint16_t>(mesh.texCoords.size());
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x) {
            mesh.positions.push_back(origin + Vector3(static_cast<float>(x) * cell, static_cast<float>(y) * cell, 0));
            mesh.normals.push_back(Vector3(0, 0, -1));
            mesh.texCoords.push_back({static_cast<float>(x) / static_cast<float>(w), static_cast<float>(y) / static_cast<float>(h)});
        }
    const int stride = w + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Index of the cell's first corner. With w = 2 the stride is 3, so cell x = 1, y = 0
            // has i = 1 and yields triangles 1, 4, 2 and 2, 4, 5. Their cross products point to
            // -Z, like the stored normals.
            const int i = y * stride + x;
            push_triangle(mesh, base, tbase, i, i + stride, i + 1, material);
            push_triangle(mesh, base, tbase, i + 1, i + stride, i + stride + 1, material);
        }
}

std::vector<uint8_t> write_animation(const std::vector<std::vector<Matrix4>>& nodeFrames, int32_t rate) {
    std::vector<ModelWriterFrames> nodes(nodeFrames.size());
    // Positions and normals stay empty, so the other overload writes matrices alone for these
    // nodes.
    for (size_t i = 0; i < nodeFrames.size(); ++i) nodes[i].matrices = nodeFrames[i];
    return write_animation(nodes, rate);
}

std::vector<uint8_t> write_animation(const std::vector<ModelWriterFrames>& nodes, int32_t rate) {
    plat::ByteWriter w;
    w.u32(kAnimationFileTag);
    // The first node sets the frame count for the file. No node block stores its own, so a node
    // with a different number of matrices would shift everything after it.
    const size_t frames = nodes.empty() ? 0 : nodes.front().matrices.size();
    // The header holds the index of the last frame, not the count: 5 frames are written as 4. No
    // frames and a single frame both give 0.
    w.u32(static_cast<uint32_t>(frames == 0 ? 0 : frames - 1));
    w.i32(rate);
    auto vector = [&w](const Vector3& v) {
        w.f32(v.x);
        w.f32(v.y);
        w.f32(v.z);
    };
    for (const ModelWriterFrames& node : nodes) {
        w.u32(0);  // block flags: float positions and normals
        for (size_t f = 0; f < node.matrices.size(); ++f) {
            const Matrix4& m = node.matrices[f];
            for (int row = 0; row < 4; ++row)
                for (int c = 0; c < 3; ++c) w.f32(m.m[row * 4 + c]);
            // A node without positions for this frame ends the frame at its matrix: no box,
            // vertices or frame vector follow.
            if (f >= node.positions.size()) continue;
            const std::vector<Vector3>& ps = node.positions[f];
            Vector3 lo, hi;
            bool first = true;
            for (const Vector3& p : ps) {
                // A position that is not finite is kept out of the box, where it would spoil the
                // bounds, but is still written below so that the vertex count holds.
                if (!is_finite(p)) continue;
                lo = first ? p : Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                hi = first ? p : Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
                first = false;
            }
            vector(lo);
            vector(hi);
            for (const Vector3& p : ps) vector(p);
            // One normal goes out per position, with +Z standing in where the caller gave none.
            for (size_t i = 0; i < ps.size(); ++i)
                vector(f < node.normals.size() && i < node.normals[f].size() ? node.normals[f][i] : Vector3(0, 0, 1));
            vector(Vector3());  // frame vector
        }
    }
    w.u32(0);  // trailer
    return std::move(w.data());
}

std::string write_animation_list(const std::vector<std::pair<std::string, std::string>>& baseAndName) {
    std::string s = "; animations: file (.3D appended) and name\n";
    for (const auto& [base, name] : baseAndName) s += base + " " + name + "\n";
    return s;
}
