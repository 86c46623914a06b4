// Meshes and model files: the normal table, mesh records, the vertex build, the shared-mesh
// registry, the model loader and its refusal of damaged files, node tags, mesh drawing through
// the Null device, strips and vertex animation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gfx/GfxD3D.h"
#include "gfx/model_writer.h"
#include "gfx/zqMesh.h"
#include "gfx/zqModel.h"
#include "platform/bytes.h"
#include "platform/debugout.h"
#include "platform/image/bmp.h"
#include "model_fixture.h"
#include "support/gfxfix.h"

namespace {

namespace d3d = plat::d3d;

float angle_degrees(const Vector3& a, const Vector3& b) {
    Vector3 x = a, y = b;
    x.Normalize();
    y.Normalize();
    return std::acos(std::clamp(x.Dot(y), -1.0f, 1.0f)) * 57.29578f;
}

using modelfix::bmp;
using modelfix::material;
using modelfix::near;

// A small ship: a hull box with a gun node and a cockpit node below it, and a "~" shadow node.
ModelWriterNode small_ship() {
    ModelWriterNode root;
    root.name = "hull";
    root.mesh.materials = {material("hull.bmp")};
    add_box(root.mesh, Vector3(0, 0, 0), Vector3(1, 0.5f, 2));
    root.tags.push_back({"/SHIP:1", 0xFFFF0000, {}});
    root.tags.push_back({"ANIMATE-FLAME,-1,0,0,8", 0xFF00FF00,
                         {{-0.5f, -0.5f, -3}, {0.5f, -0.5f, -3}, {0.5f, 0.5f, -3}, {-0.5f, 0.5f, -3}}});

    ModelWriterNode gun;
    gun.name = "gun1";
    gun.pivot.SetTranslation(Vector3(1.5f, 0, 1));
    gun.mesh.flags = MESH_PACKED_POSITIONS | MESH_INDEXED_NORMALS;
    gun.mesh.materials = {material("gun.bmp"), material("glow.bmp", 0.5f, true)};
    add_cylinder(gun.mesh, Vector3(0, 0, 0), 0.2f, 1.0f, 8, 0);
    add_box(gun.mesh, Vector3(0, 0, 1.1f), Vector3(0.1f, 0.1f, 0.1f), 1);
    gun.tags.push_back({"/GUN:1,LASER", 0xFFFFFFFF, {}});

    ModelWriterNode cockpit;
    cockpit.name = "cockpit";
    cockpit.pivot.SetTranslation(Vector3(0, 0.6f, 1));
    cockpit.mesh.materials = {material("hull.bmp")};
    add_wedge(cockpit.mesh, Vector3(0, 0, 0), Vector3(0.4f, 0.2f, 0.5f));
    cockpit.tags.push_back({"/COCKPIT", 0xFFFFFFFF, {}});

    ModelWriterNode shadow;
    shadow.name = "~shadow";
    shadow.mesh.materials = {material("hull.bmp")};
    add_box(shadow.mesh, Vector3(0, -50, 0), Vector3(10, 1, 10));

    root.children = {gun, cockpit, shadow};
    return root;
}

class ModelTest : public modelfix::ModelFixture {
protected:
    void SetUp() override {
        files.main["gun.bmp"] = bmp(0xFFFF0000);
        files.main["glow.bmp"] = bmp(0xFF00FF00);
        ModelFixture::SetUp();
    }
};

// --- The normal table ---

TEST(NormalTable, IsTheGeodesicSphereWithItsSampleEntries) {
    const auto& t = NormalTable();
    ASSERT_EQ(t.size(), 812u);
    for (const Vector3& v : t) EXPECT_NEAR(v.Length(), 1.0f, 1e-5f);
    EXPECT_TRUE(near(t[0], Vector3(0, -1, 0)));
    EXPECT_TRUE(near(t[3], Vector3(-0.723607f, -0.447214f, 0.525731f)));
    EXPECT_TRUE(near(t[11], Vector3(0, 1, 0)));
    // Edge and face points lie within 1.6 degrees of the stated samples.
    EXPECT_LT(angle_degrees(t[12], Vector3(0.115307f, -0.99333f, 0)), 1.6f);
    EXPECT_LT(angle_degrees(t[20], Vector3(0.035632f, -0.99333f, 0.109664f)), 1.6f);
    EXPECT_LT(angle_degrees(t[252], Vector3(0.161463f, -0.979882f, 0.11731f)), 1.6f);
    EXPECT_LT(angle_degrees(t[808], Vector3(0.773558f, 0.633726f, 0)), 1.6f);
    // Neighbouring entries are well apart: no two entries closer than 5 degrees.
    float closest = 180.0f;
    for (size_t i = 0; i < t.size(); ++i)
        for (size_t j = i + 1; j < t.size(); ++j) closest = std::min(closest, angle_degrees(t[i], t[j]));
    EXPECT_GT(closest, 5.0f);
}

TEST(NormalTable, QuantizeFindsTheNearestEntryLowestFirst) {
    EXPECT_EQ(QuantizeNormal(0, 1, 0), 11);
    EXPECT_EQ(QuantizeNormal(0, -1, 0), 0);
    const auto& t = NormalTable();
    for (int i : {5, 100, 400, 811}) EXPECT_EQ(QuantizeNormal(t[i].x, t[i].y, t[i].z), i);
}

// --- Mesh records ---

// Writes one mesh record by hand (for the cases the writer does not make).
struct RecordBuilder {
    plat::ByteWriter w;
    void header(const std::string& name, uint32_t flags, int p, int u, int f, Vector3 lo, Vector3 hi) {
        write_record_string(w, name);
        w.u32(flags);
        for (int v : {p, u, f, 0, 0}) w.i32(v);
        w.u32(0);
        for (float x : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}) w.f32(x);
    }
};

TEST_F(ModelTest, MeshRecordEdgeCases) {
    {
        // No positions: flag 0x80; flag 0x08: no material section.
        RecordBuilder b;
        b.header("empty", MESH_HIDDEN, 0, 0, 0, {}, {});
        zqMesh m;
        plat::ByteReader r(b.w.data());
        ASSERT_EQ(m.Read(r), 0);
        EXPECT_TRUE(m.flags & MESH_NO_POSITIONS);
        EXPECT_EQ(m.materialCount, 0);
        EXPECT_TRUE(r.at_end());
    }
    {
        // Slot strings: length 0 is NULLSTRING without a log line; length 1 is empty and logged.
        RecordBuilder b;
        b.header("slots", 0, 0, 0, 0, {}, {});
        b.w.i32(1);
        for (int i = 0; i < 14; ++i) b.w.u32(i == 11 ? 0x3F800000 : 0);
        b.w.i32(0);
        b.w.i32(1);
        b.w.u8(0);
        for (int i = 0; i < 4; ++i) b.w.i32(300);  // beyond 260: no bytes, NULLSTRING
        plat::DebugOutputCapture out;
        zqMesh m;
        plat::ByteReader r(b.w.data());
        ASSERT_EQ(m.Read(r), 0);
        EXPECT_EQ(m.materials[0].names[0], "NULLSTRING");
        EXPECT_EQ(m.materials[0].names[1], "");
        EXPECT_EQ(m.materials[0].names[5], "NULLSTRING");
        for (int s = 0; s < 6; ++s) EXPECT_EQ(m.materials[0].texture[s], -1);
        EXPECT_EQ(out.text().find("Empty texture name"), out.text().rfind("Empty texture name"));
        EXPECT_NE(out.text().find("Empty texture name"), std::string::npos);
    }
}

TEST_F(ModelTest, TrianglesSortByMaterialAndVerticesAreSharedByPositionAndTexCoord) {
    ModelWriterMesh w;
    for (int i = 0; i < 4; ++i) {
        w.positions.push_back(Vector3(static_cast<float>(i), 0, 0));
        w.normals.push_back(Vector3(0, 0, 2));  // scaled to unit length by the build
        w.texCoords.push_back({0.25f * static_cast<float>(i), 0.25f});
    }
    w.texCoords.push_back({0.9f, 0.9f});
    w.materials = {material("hull.bmp", 0.5f), material("gun.bmp"), material("glow.bmp")};
    // Materials 2, 0, 1, 0. Triangle 1 and 3 share positions and coordinates: shared vertices.
    // Triangle 2 uses position 0 with another coordinate: a new vertex.
    w.triangles = {{{0, 1, 2}, {0, 1, 2}, 2}, {{0, 1, 3}, {0, 1, 3}, 0}, {{0, 2, 3}, {4, 2, 3}, 1},
                   {{1, 3, 0}, {1, 3, 0}, 0}};
    ModelWriterNode node;
    node.name = "m";
    node.mesh = w;
    auto model = load(write_model(node));
    ASSERT_NE(model->GetMesh(), nullptr) << model->loadError;
    const zqMesh& m = *model->GetMesh();
    ASSERT_EQ(m.materialTriangles, (std::vector<uint16_t>{2, 1, 1}));
    // Order 0, 0, 1, 2 with the two material-0 triangles in file order.
    ASSERT_EQ(m.indices.size(), 12u);
    EXPECT_EQ(m.vertexPosition[m.indices[0]], 0);
    EXPECT_EQ(m.vertexPosition[m.indices[2]], 3);  // triangle (0, 1, 3) first
    EXPECT_EQ(m.vertexPosition[m.indices[3]], 1);  // then (1, 3, 0)
    EXPECT_EQ(m.indices[3], m.indices[1]);          // shared: same position and coordinate
    EXPECT_EQ(m.vertexCount, 5);                   // 0, 1, 3, (0 with coordinate 4), 2
    // The vertex made by a material-0 triangle has its opacity as alpha; v is flipped.
    EXPECT_EQ(m.vertices[0].colour, 0x7FFFFFFFu);
    EXPECT_FLOAT_EQ(m.vertices[0].v, 0.75f);
    EXPECT_TRUE(near(m.vertexNormals[0], Vector3(0, 0, 1)));
    EXPECT_TRUE(m.triangles.empty());  // raw arrays are freed by the build
}

TEST_F(ModelTest, PackedPositionsUnpackWithinTheBox) {
    RecordBuilder b;
    b.header("packed", MESH_PACKED_POSITIONS | MESH_HIDDEN, 3, 0, 0, Vector3(-1, -2, -3), Vector3(1, 2, 3));
    b.w.u32(0xFFFFFFFFu);                     // all ones: the box maximum
    b.w.u32(0);                               // the box minimum
    b.w.u32(1u << 21 | 1u << 10 | 1u);        // one step on every axis
    for (int i = 0; i < 3; ++i) b.w.u16(11);  // indexed normals are not flagged: floats follow
    zqMesh m;
    plat::ByteWriter full;
    // Float normals: 3 x 3 f32.
    RecordBuilder c;
    c.header("packed", MESH_PACKED_POSITIONS | MESH_HIDDEN, 3, 0, 0, Vector3(-1, -2, -3), Vector3(1, 2, 3));
    c.w.u32(0xFFFFFFFFu);
    c.w.u32(0);
    c.w.u32(1u << 21 | 1u << 10 | 1u);
    for (int i = 0; i < 9; ++i) c.w.f32(0);
    plat::ByteReader r(c.w.data());
    ASSERT_EQ(m.Read(r), 0);
    EXPECT_TRUE(near(m.Position(0), Vector3(1, 2, 3)));
    EXPECT_TRUE(near(m.Position(1), Vector3(-1, -2, -3)));
    EXPECT_TRUE(near(m.Position(2), Vector3(-1 + 2.0f / 2047, -2 + 4.0f / 2047, -3 + 6.0f / 1023)));
}

// --- The model file ---

TEST_F(ModelTest, RoundTripKeepsTreeMeshesTagsAndBoxes) {
    const ModelWriterNode src = small_ship();
    plat::DebugOutputCapture out;
    auto model = load(write_model(src), "Ship.3d");
    ASSERT_NE(model->GetMesh(), nullptr) << model->loadError;
    EXPECT_EQ(model->name, "Ship");
    EXPECT_NE(out.text().find("Model file loaded"), std::string::npos);
    EXPECT_STREQ(model->GetName(), "hull");
    ASSERT_EQ(model->GetChildCount(), 3);
    const char* names[] = {"gun1", "cockpit", "~shadow"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(model->GetChild(i)->GetName(), names[i]);
        EXPECT_EQ(model->GetChild(i)->parent, model.get());
        EXPECT_EQ(model->GetChild(i)->PivotTM, src.children[static_cast<size_t>(i)].pivot);
    }
    // Meshes: counts and the packed gun's positions within a quantisation step.
    const zqMesh& gun = *model->GetChild(0)->GetMesh();
    EXPECT_EQ(gun.positionCount, static_cast<int>(src.children[0].mesh.positions.size()));
    EXPECT_EQ(gun.triangleCount, static_cast<int>(src.children[0].mesh.triangles.size()));
    EXPECT_EQ(gun.materialCount, 2);
    EXPECT_FLOAT_EQ(gun.materials[1].opacity, 0.5f);
    EXPECT_EQ(gun.materials[1].twoSided, 1);
    EXPECT_EQ(gun.materials[0].names[0], "gun.bmp");
    EXPECT_GE(gun.materials[0].texture[0], 0);
    for (int p = 0; p < gun.positionCount; ++p)
        EXPECT_TRUE(near(gun.Position(p), src.children[0].mesh.positions[static_cast<size_t>(p)], 0.002f)) << p;
    // Tags, including the written form of each.
    ASSERT_EQ(model->GetTagCount(), 2);
    EXPECT_EQ(model->GetTag(0)->type, TAG_SHIP);
    EXPECT_EQ(model->GetTag(0)->colour, 0xFFFF0000u);
    EXPECT_EQ(model->GetTag(1)->Format(), "ANIMATE-FLAME,-1,0,0,8");
    EXPECT_TRUE(near(model->GetTag(1)->quad[2], Vector3(0.5f, 0.5f, -3)));
    EXPECT_EQ(model->GetChild(0)->GetTag(0)->Format(), "/GUN:1,LASER");
    EXPECT_EQ(model->GetChild(1)->GetTag(0)->type, TAG_COCKPIT);
    // Boxes: the root covers its hull, the flame quad (z -3) and its children, not the "~" node.
    EXPECT_TRUE(near(model->boxMin, Vector3(-1, -0.5f, -3), 1e-3f)) << model->boxMin.x << " " << model->boxMin.y;
    EXPECT_NEAR(model->boxMax.x, 1.7f, 1e-3f);  // the gun at x 1.5 with radius 0.2
    EXPECT_NEAR(model->boxMax.z, 2.2f, 1e-3f);  // the gun's tip box
    const zqModel& shadow = *model->GetChild(2);
    EXPECT_TRUE(near(shadow.boxMin, Vector3(-10, -51, -10)));  // keeps its own file box
    EXPECT_NEAR(model->radius, (model->boxMax - model->boxMin).Length(), 1e-4f);
}

TEST_F(ModelTest, LoadsTheSameFileTwiceSharingMeshesByReference) {
    const auto bytes = write_model(small_ship());
    auto a = load(bytes);
    const size_t registered = meshBase.size();
    EXPECT_EQ(registered, 4u);
    auto b = load(bytes);
    EXPECT_EQ(meshBase.size(), registered);
    EXPECT_EQ(a->GetMesh(), b->GetMesh());
    EXPECT_EQ(a->GetMesh()->refCount, 2);
    EXPECT_EQ(a->GetChild(1)->GetMesh()->refCount, 2);
    // Another file name: its own meshes.
    auto c = load(bytes, "other.3d");
    EXPECT_EQ(meshBase.size(), 2 * registered);
    EXPECT_NE(c->GetMesh(), a->GetMesh());
    c.reset();
    a.reset();
    EXPECT_EQ(meshBase.size(), registered);
    EXPECT_EQ(b->GetMesh()->refCount, 1);
    // A copy shares the meshes and copies the tags.
    auto copy = std::make_unique<zqModel>(*b);
    EXPECT_EQ(b->GetMesh()->refCount, 2);
    EXPECT_EQ(copy->GetChild(0)->GetTag(0)->Format(), "/GUN:1,LASER");
    EXPECT_EQ(copy->GetChild(0)->parent, copy.get());
    b.reset();
    copy.reset();
    EXPECT_TRUE(meshBase.empty());
}

TEST_F(ModelTest, LoadsThroughTheMainLibraryAndAnIgnoredRootTakesItsTreeBox) {
    ModelWriterNode src = small_ship();
    src.tags.push_back({"/IG", 0, {}});
    files.main["IGSHIP.3D"] = write_model(src);
    zqModel missing("nothere.3d", nullptr);
    EXPECT_EQ(missing.GetMesh(), nullptr);
    zqModel m("IGSHIP.3D", nullptr);
    ASSERT_NE(m.GetMesh(), nullptr) << m.loadError;
    EXPECT_EQ(m.ignoreFlag, 1);
    EXPECT_EQ(m.name, "IGSHIP");
    // The bounds pass leaves an ignored node's boxes alone and does not walk below it; its tree
    // box is the origin widened by its tag quads, and that becomes its box.
    EXPECT_TRUE(near(m.boxMin, Vector3(-0.5f, -0.5f, -3), 1e-3f));
    EXPECT_TRUE(near(m.boxMax, Vector3(0.5f, 0.5f, 0), 1e-3f));
}

TEST_F(ModelTest, WrongMagicAndOldVersionsAreRefused) {
    auto bytes = write_model(small_ship());
    auto wrong = bytes;
    wrong[0] ^= 1;
    EXPECT_EQ(zqModel().LoadFromMemory(wrong, "a.3d", nullptr), 0);
    auto old = bytes;
    old[4] = 10;
    plat::DebugOutputCapture out;
    EXPECT_EQ(zqModel().LoadFromMemory(old, "a.3d", nullptr), 0);
    EXPECT_NE(out.text().find("Model file version number lower than 11: 10"), std::string::npos);
}

// Damaged files: every count and index is checked, and the file is refused by name.
TEST_F(ModelTest, DamagedFilesAreRefusedWithTheirName) {
    const ModelWriterNode src = small_ship();
    const auto good = write_model(src);
    // Offsets in the root's record: 6 (header) + 48 (pivot) + 2 (child count) = 56 for the name.
    const size_t name = 56, flags = name + 4 + 5, counts = flags + 4;
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        const char* expect;  // in the message
    };
    const Case cases[] = {
        {"position count", counts, 0x7FFFFFFF, "position count"},
        {"negative texture-coordinate count", counts + 4, 0xFFFFFFFF, "texture-coordinate count"},
        {"triangle count", counts + 8, 100000, "triangle count"},
        {"strip count", counts + 12, 0x40000000, "strip count"},
        {"child count", name - 2, 101, "children"},
        {"material count", counts + 24 + 24, 5000, "material count"},
    };
    for (const Case& c : cases) {
        auto bad = good;
        if (c.what == std::string("child count")) {
            bad[c.at] = static_cast<uint8_t>(c.value);
            bad[c.at + 1] = 0;
        } else {
            std::memcpy(&bad[c.at], &c.value, 4);
        }
        plat::DebugOutputCapture out;
        zqModel m;
        EXPECT_EQ(m.LoadFromMemory(bad, "broken.3d", nullptr), 0) << c.what;
        EXPECT_NE(m.loadError.find(c.expect), std::string::npos) << c.what << ": " << m.loadError;
        EXPECT_NE(out.text().find("Damaged model file broken.3d: "), std::string::npos) << c.what;
        EXPECT_EQ(m.GetMesh(), nullptr);
        EXPECT_TRUE(meshBase.empty()) << c.what;
    }
    // Every cut of the file inside the node records is refused.
    for (size_t cut = 6; cut < good.size(); cut += 97) {
        zqModel m;
        const std::vector<uint8_t> part(good.begin(), good.begin() + static_cast<long>(cut));
        if (m.LoadFromMemory(part, "cut.3d", nullptr) == 1) {
            // Only a cut inside the tag section may load (the section is optional after a block).
            EXPECT_GE(cut, static_cast<size_t>(m.tagSectionOffset)) << cut;
        }
    }
    EXPECT_TRUE(meshBase.empty());
}

// NaN and infinity in a model file never reach the vertex build: the file is refused by name.
TEST_F(ModelTest, NonFiniteValuesAreRefusedWithTheirName) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        void (*spoil)(ModelWriterMesh&, float);
        float value;
        const char* expect;
    };
    const Case cases[] = {
        {"opacity", [](ModelWriterMesh& m, float v) { m.materials[0].opacity = v; }, nan, "opacity is not a finite number"},
        {"position", [](ModelWriterMesh& m, float v) { m.positions[3].y = v; }, inf, "position 3 is not a finite number"},
        {"normal", [](ModelWriterMesh& m, float v) { m.normals[5].z = v; }, -inf, "normal 5 is not a finite number"},
        {"texture coordinate", [](ModelWriterMesh& m, float v) { m.texCoords[1][0] = v; }, nan,
         "texture coordinate 1 is not a finite number"},
        {"box", [](ModelWriterMesh& m, float v) { m.boxMax.y = v; }, nan, "box is not a finite number"},
    };
    for (const Case& c : cases) {
        ModelWriterNode root = small_ship();
        ModelWriterMesh& cockpit = root.children[1].mesh;  // float positions and normals, a child node
        ASSERT_EQ(cockpit.flags, 0u);
        cockpit.boxMin = Vector3(-1, -1, -1);  // a box of its own, not one around a spoilt position
        cockpit.boxMax = Vector3(1, 1, 1);
        c.spoil(cockpit, c.value);
        plat::DebugOutputCapture out;
        zqModel m;
        EXPECT_EQ(m.LoadFromMemory(write_model(root), "spoilt.3d", nullptr), 0) << c.what;
        EXPECT_NE(m.loadError.find(c.expect), std::string::npos) << c.what << ": " << m.loadError;
        EXPECT_NE(out.text().find("Damaged model file spoilt.3d: mesh \"cockpit\""), std::string::npos) << c.what;
        EXPECT_EQ(m.GetMesh(), nullptr);
        EXPECT_TRUE(meshBase.empty()) << c.what;
    }
    // Opacities outside 0..1 are finite and load, clamped in the vertex colours.
    ModelWriterNode root = small_ship();
    root.mesh.materials[0].opacity = 7.0f;
    root.children[1].mesh.materials[0].opacity = -3.0e38f;
    auto model = load(write_model(root), "bright.3d");
    ASSERT_NE(model->GetMesh(), nullptr) << model->loadError;
    EXPECT_EQ(model->GetMesh()->vertices[0].colour >> 24, 255u);
    EXPECT_EQ(model->GetChild(1)->GetMesh()->vertices[0].colour >> 24, 0u);
}

// A node pivot the view could not place or draw is refused with the node's name and the reason:
// a number that is not finite, one out of range, or a rotation and scale part without volume.
TEST_F(ModelTest, PivotsThatCannotBeDrawnAreRefusedWithTheNode) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        int row, column;  // the element of the pivot changed
        float value;
        const char* expect;
    };
    const Case cases[] = {
        {"NaN in the rotation", 0, 1, nan, "its pivot holds a number that is not finite"},
        {"infinity in the offset", 3, 2, inf, "its pivot holds a number that is not finite"},
        {"a huge offset", 3, 0, 3.0e9f, "out of range"},
        {"a huge scale", 1, 1, 1.0e6f, "out of range"},
        {"a zero scale", 2, 2, 0.0f, "its pivot is flat"},
    };
    for (const Case& c : cases) {
        ModelWriterNode root = small_ship();
        root.children[1].pivot.m[c.row * 4 + c.column] = c.value;
        plat::DebugOutputCapture out;
        zqModel m;
        EXPECT_EQ(m.LoadFromMemory(write_model(root), "pivot.3d", nullptr), 0) << c.what;
        EXPECT_NE(m.loadError.find("node \"cockpit\": "), std::string::npos) << c.what << ": " << m.loadError;
        EXPECT_NE(m.loadError.find(c.expect), std::string::npos) << c.what << ": " << m.loadError;
        EXPECT_NE(out.text().find("Damaged model file pivot.3d"), std::string::npos) << c.what;
        EXPECT_EQ(m.GetMesh(), nullptr);
        EXPECT_TRUE(meshBase.empty()) << c.what;
    }
    // A large but usable offset and a scaled node load.
    ModelWriterNode root = small_ship();
    root.children[1].pivot.m[12] = 5.0e6f;
    root.children[1].pivot.m[0] = 40.0f;
    auto model = load(write_model(root), "far.3d");
    EXPECT_NE(model->GetMesh(), nullptr) << model->loadError;
}

TEST_F(ModelTest, BadIndicesAreRefused) {
    struct Case {
        const char* what;
        ModelWriterTriangle tri;
        const char* expect;
    };
    const Case cases[] = {
        {"position", {{0, 1, 9}, {0, 0, 0}, 0}, "uses position 9"},
        {"texture coordinate", {{0, 1, 2}, {0, 7, 0}, 0}, "uses texture coordinate 7"},
        {"material", {{0, 1, 2}, {0, 0, 0}, 3}, "uses material 3"},
        {"negative material", {{0, 1, 2}, {0, 0, 0}, -1}, "uses material -1"},
    };
    for (const Case& c : cases) {
        ModelWriterNode n;
        n.name = "bad";
        n.mesh.materials = {material("hull.bmp")};
        n.mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        n.mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        n.mesh.texCoords = {{0, 0}};
        n.mesh.triangles = {c.tri};
        zqModel m;
        EXPECT_EQ(m.LoadFromMemory(write_model(n), "idx.3d", nullptr), 0) << c.what;
        EXPECT_NE(m.loadError.find(c.expect), std::string::npos) << c.what << ": " << m.loadError;
    }
    // A normal index outside the table.
    ModelWriterNode n;
    n.name = "nrm";
    n.mesh.flags = MESH_INDEXED_NORMALS | MESH_HIDDEN;
    n.mesh.positions = {{0, 0, 0}};
    auto bytes = write_model(n);
    // The one u16 normal index sits right after the single float position.
    const size_t at = 6 + 48 + 2 + 8 + 4 + 24 + 24 + 12;
    bytes[at] = 0x2C;  // 812
    bytes[at + 1] = 0x03;
    zqModel m;
    EXPECT_EQ(m.LoadFromMemory(bytes, "nrm.3d", nullptr), 0);
    EXPECT_NE(m.loadError.find("normal index 812"), std::string::npos) << m.loadError;
}

TEST_F(ModelTest, TagSectionBlocksMustMatchTheirNodes) {
    ModelWriterNode src = small_ship();
    src.children[0].name = "gun2";  // the tag block below still says gun1
    auto bytes = write_model(src);
    const auto good = write_model(small_ship());
    // Keep the node records of src, with the tag section of the original (naming gun1).
    zqModel probe;
    ASSERT_EQ(probe.LoadFromMemory(good, "probe.3d", nullptr), 1);
    const size_t tags = static_cast<size_t>(probe.tagSectionOffset);
    bytes.resize(tags);
    bytes.insert(bytes.end(), good.begin() + static_cast<long>(tags), good.end());
    auto m = load(bytes, "mismatch.3d");
    ASSERT_NE(m->GetMesh(), nullptr) << m->loadError;
    EXPECT_EQ(m->GetTagCount(), 2);
    EXPECT_EQ(m->GetChild(0)->GetTagCount(), 0);  // its block named another node
    // A file without a tag section loads with no tags.
    bytes.resize(tags);
    auto bare = load(bytes, "bare.3d");
    ASSERT_NE(bare->GetMesh(), nullptr);
    EXPECT_EQ(bare->GetTagCount(), 0);
}

TEST_F(ModelTest, CheckPivotAndNodeFileName) {
    zqModel m;
    EXPECT_EQ(m.CheckPivot(), 0);
    m.PivotTM.m[0] = 2.0f;
    EXPECT_EQ(m.CheckPivot(), 1);
    m.PivotTM.m[0] = 1.0f;
    m.PivotTM.m[3] = 0.5f;
    EXPECT_EQ(m.CheckPivot(), 2);
    EXPECT_EQ(zqModel::NodeFileName("~POD12"), "POD.3D");
    EXPECT_EQ(zqModel::NodeFileName("xCARGO"), "CARGO.3D");
}

// --- Tags ---

TEST(ModelTags, ParseTheTagTexts) {
    struct Case {
        const char* text;
        int type;
        const char* name;  // text, or the animation name for ANIMATE / SINGLEFRAME
        int number;
    };
    const Case cases[] = {
        {"/GUN:3,LASER", TAG_GUN, "LASER", 3},        {"/TURRET:2,FLAK", TAG_TURRET, "FLAK", 2},
        {"/STROBE:LIGHT1,X", TAG_STROBE, "LIGHT1", 0}, {"/CONTRAIL:TRAIL", TAG_CONTRAIL, "TRAIL", 0},
        {"/NAVIGATION", TAG_NAVIGATION, "", 0},        {"/ENGINEERING", TAG_ENGINEERING, "", 0},
        {"/ENGINE", TAG_ENGINE, "", 0},                {"/IG", TAG_IG, "", 0},
        {"/POD:4", TAG_POD, "", 4},                    {"/LAUNCHBAY:2", TAG_LAUNCHBAY, "", 2},
        {"/LANE:7,9", TAG_LANE, "", 7},                {"HELLO", TAG_UNKNOWN, "", 0},
        {"SINGLEFRAME-SIGN", TAG_SINGLEFRAME, "SIGN", 0},
    };
    for (const Case& c : cases) {
        ModelTag t;
        EXPECT_EQ(t.Parse(c.text), c.type != TAG_UNKNOWN) << c.text;
        EXPECT_EQ(t.type, c.type) << c.text;
        if (c.type == TAG_SINGLEFRAME) EXPECT_STREQ(t.AnimName(), c.name);
        else if (c.type != TAG_UNKNOWN && c.number == 0 && *c.name) EXPECT_STREQ(t.text, c.name) << c.text;
        if (c.number) EXPECT_EQ(t.Number(), c.number) << c.text;
        if (c.type == TAG_GUN || c.type == TAG_TURRET) EXPECT_STREQ(t.text, c.name);
    }
    ModelTag a;
    a.Parse("ANIMATE-FIRE");
    EXPECT_STREQ(a.AnimName(), "FIRE");
    EXPECT_EQ(a.repeat, -1);
    EXPECT_EQ(a.lastFrame, 100);
    EXPECT_EQ(a.endFrame, 15);
    ModelTag g;
    g.Parse("$_ANIMATE-GLOW,1,2,0,8");
    EXPECT_EQ(g.opaque, 1);
    EXPECT_EQ(g.facing, 2);
    EXPECT_STREQ(g.AnimName(), "GLOW");
    EXPECT_EQ(g.repeat, 1);
    EXPECT_EQ(g.delay, 2);
    EXPECT_EQ(g.lastFrame, 8);
    EXPECT_EQ(g.currentFrame, 8);
    // "/GUN" alone keeps the number and the text.
    ModelTag gun;
    gun.Parse("/GUN:5,ION");
    gun.Parse("/GUN");
    EXPECT_EQ(gun.type, TAG_GUN);
    EXPECT_EQ(gun.Number(), 5);
    EXPECT_STREQ(gun.text, "ION");
    // Texts are cut to their fields.
    ModelTag longName;
    longName.Parse("/GUN:1,ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    EXPECT_EQ(std::strlen(longName.text), 31u);
}

TEST(ModelTags, EveryWrittenFormReadsBackAsItsOwnType) {
    for (int type = 0; type <= TAG_LANE; ++type) {
        ModelTag t;
        t.type = type;
        t.arg.number = 6;
        std::strcpy(t.text, "NAME");
        if (type == TAG_ANIMATE || type == TAG_SINGLEFRAME) {
            std::strcpy(t.arg.animName, "FX");
            t.repeat = 2;
            t.delay = 1;
            t.lastFrame = 9;
        }
        t.opaque = type % 2;
        t.facing = type % 3;
        const std::string written = t.Format();
        ModelTag back;
        back.Parse(written);
        EXPECT_EQ(back.type, type) << written;
        EXPECT_EQ(back.Format(), written) << written;
    }
    ModelTag unknown;
    unknown.Parse("HELLO");
    EXPECT_EQ(unknown.Format(), "UNKNOWN");
}

TEST(ModelTags, PointsAreConvertedAndOnlyFourKept) {
    ModelWriterNode n;
    n.name = "n";
    n.mesh.flags = MESH_HIDDEN;
    n.mesh.positions = {{0, 0, 0}};
    n.tags.push_back({"/WP:1", 0, {{2, 3, 1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}}});
    const auto bytes = write_model(n);
    // The first point is stored as (a, b, c) = (z, -x, y) thousandths.
    zqModel m;
    ASSERT_EQ(m.LoadFromMemory(bytes, "pts.3d", nullptr), 1) << m.loadError;
    const size_t first = static_cast<size_t>(m.tagSectionOffset) + 4 + 4 + 2 + 4 + 4 + 6 + 4 + 4 + 4;
    int32_t abc[3];
    std::memcpy(abc, &bytes[first], 12);
    EXPECT_EQ(abc[0], 1000);
    EXPECT_EQ(abc[1], -2000);
    EXPECT_EQ(abc[2], 3000);
    const ModelTag* t = m.GetTag(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pointCount, 6);
    EXPECT_TRUE(near(t->quad[0], Vector3(2, 3, 1)));
    EXPECT_TRUE(near(t->quad[3], Vector3(3, 3, 3)));
    m.AddTag(*t);
    EXPECT_EQ(m.GetTagCount(), 2);
    m.RemoveTag(0);
    m.RemoveTag(5);  // beyond the list: ignored
    EXPECT_EQ(m.GetTagCount(), 1);
    EXPECT_EQ(m.GetTag(0)->type, TAG_WP);
    EXPECT_EQ(m.GetTag(1), nullptr);
}

// --- Drawing ---

TEST_F(ModelTest, DrawsOneCallPerMaterialWithItsTextureCullingAndOpacity) {
    ModelWriterNode n;
    n.name = "draw";
    // Materials: 0 and 1 share a texture; 2 is translucent and two-sided; 3 has no triangles.
    n.mesh.materials = {material("gun.bmp"), material("gun.bmp"), material("glow.bmp", 0.5f, true),
                        material("hull.bmp")};
    add_box(n.mesh, Vector3(0, 0, 0), Vector3(1, 1, 1), 0);
    add_box(n.mesh, Vector3(3, 0, 0), Vector3(1, 1, 1), 1);
    add_box(n.mesh, Vector3(6, 0, 0), Vector3(1, 1, 1), 2);
    auto m = load(write_model(n), "draw.3d");
    ASSERT_NE(m->GetMesh(), nullptr);
    gfx->SetState(RS_CULLMODE, 2);
    gfx->BeginScene();
    dev().clear_record();
    m->GetMesh()->Draw(gfx.get());
    gfx->EndScene();
    ASSERT_EQ(dev().draws().size(), 3u);
    for (const auto& d : dev().draws()) {
        EXPECT_TRUE(d.strided);
        EXPECT_EQ(d.indices.size(), 36u);
        EXPECT_EQ(d.type, d3d::PrimitiveType::TriangleList);
    }
    EXPECT_EQ(dev().draws()[0].texture0, dev().draws()[1].texture0);
    EXPECT_NE(dev().draws()[1].texture0, dev().draws()[2].texture0);
    // The translucent material's texture factor (alpha 127, colour 0) and its stage states.
    bool factor = false, modulate = false, restored = false, noCull = false;
    for (const auto& c : dev().calls()) {
        if (c.op == "SetRenderState" && c.a == static_cast<uint32_t>(d3d::RenderState::TextureFactor))
            factor = factor || c.b == 0x7F000000u;
        if (c.op == "SetTextureStageState" && c.a == 0 && c.b == static_cast<uint32_t>(d3d::TextureStageState::AlphaOp)) {
            if (c.c == d3d::kTopModulate) modulate = true;
            if (c.c == d3d::kTopSelectArg1 && modulate) restored = true;
        }
        if (c.op == "SetRenderState" && c.a == static_cast<uint32_t>(d3d::RenderState::CullMode) && c.b == d3d::kCullNone)
            noCull = true;
    }
    EXPECT_TRUE(factor);
    EXPECT_TRUE(modulate);
    EXPECT_TRUE(restored);
    EXPECT_TRUE(noCull);
    // The cull mode and blend factors are given back; alpha blending stays on.
    EXPECT_EQ(gfx->rstates[RS_CULLMODE].value, 2);
    EXPECT_EQ(gfx->rstates[RS_ALPHABLENDENABLE].value, 1);
}

TEST_F(ModelTest, ANegativeTextureIsLoggedOncePerChange) {
    ModelWriterNode n;
    n.name = "notex";
    n.mesh.materials = {material("missing.bmp"), material("missing.bmp")};
    add_box(n.mesh, Vector3(0, 0, 0), Vector3(1, 1, 1), 0);
    add_box(n.mesh, Vector3(3, 0, 0), Vector3(1, 1, 1), 1);
    auto m = load(write_model(n), "notex.3d");
    ASSERT_NE(m->GetMesh(), nullptr);
    // A failed load leaves -1, the value drawing starts from: nothing to log.
    EXPECT_EQ(m->GetMesh()->materials[0].texture[0], -1);
    {
        plat::DebugOutputCapture quiet;
        m->GetMesh()->Draw(gfx.get());
        EXPECT_EQ(quiet.text().find("Negative Current Texture"), std::string::npos);
    }
    dev().clear_record();
    for (auto& mat : m->GetMesh()->materials) mat.texture[0] = -5;
    plat::DebugOutputCapture out;
    gfx->BeginScene();
    m->GetMesh()->Draw(gfx.get());
    gfx->EndScene();
    const std::string text = out.text();
    const size_t first = text.find("Negative Current Texture index in zqMesh::Draw");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("Negative Current Texture index", first + 1), std::string::npos);
    EXPECT_EQ(dev().draws().size(), 2u);
}

// --- Strips ---

TEST(MeshStrips, TwoTrianglesSharingAnEdgeMakeOneStrip) {
    zqMesh m;
    m.positionCount = 5;
    m.triangles = {{{0, 1, 2}, {}, 0}, {{2, 1, 3}, {}, 0}};
    plat::DebugOutputCapture out;
    EXPECT_EQ(BuildStrips(m), 1);
    ASSERT_EQ(m.strips.size(), 1u);
    EXPECT_EQ(m.strips[0].vertexCount, 4);
    std::vector<uint16_t> v = m.strips[0].indices;
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v, (std::vector<uint16_t>{0, 1, 2, 3}));
    EXPECT_EQ(out.text().find("Tris not added:"), std::string::npos);

    m.triangles = {{{0, 1, 2}, {}, 0}, {{2, 3, 4}, {}, 0}};  // only a corner in common
    EXPECT_EQ(BuildStrips(m), 2);
    EXPECT_EQ(m.stripCount, 2);
    EXPECT_EQ(m.strips[0].vertexCount, 3);
    EXPECT_EQ(m.strips[1].vertexCount, 3);
    // A grid becomes long strips that cover every triangle.
    ModelWriterMesh grid;
    add_grid(grid, Vector3(0, 0, 0), 1.0f, 6, 1);
    zqMesh g;
    g.positionCount = static_cast<int>(grid.positions.size());
    for (const auto& t : grid.triangles) g.triangles.push_back({{t.p[0], t.p[1], t.p[2]}, {}, 0});
    EXPECT_EQ(BuildStrips(g), 1);
    EXPECT_EQ(g.strips[0].vertexCount, 14);
}

// --- Vertex animation ---

// Writes an animation block of frames for a mesh of P float positions: each frame moves every
// position by (f, 0, 0) and gives every normal the direction of frame f's entry.
std::vector<uint8_t> frame_block(const std::vector<Vector3>& base, int frames, bool packed, bool indexed,
                                 bool matricesOnly = false) {
    plat::ByteWriter w;
    w.u32((packed ? 1u : 0u) | (indexed ? 2u : 0u));
    for (int f = 0; f < frames; ++f) {
        Matrix4 m;
        m.SetTranslation(Vector3(0, static_cast<float>(f), 0));
        for (int row = 0; row < 4; ++row)
            for (int c = 0; c < 3; ++c) w.f32(m.m[row * 4 + c]);
        if (matricesOnly) continue;
        const Vector3 lo(-10, -10, -10), hi(10, 10, 10);
        for (float x : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}) w.f32(x);
        for (const Vector3& p : base) {
            const Vector3 q = p + Vector3(static_cast<float>(f), 0, 0);
            if (packed) {
                const auto qx = static_cast<uint32_t>(std::lround((q.x + 10) / 20 * 2047));
                const auto qy = static_cast<uint32_t>(std::lround((q.y + 10) / 20 * 2047));
                const auto qz = static_cast<uint32_t>(std::lround((q.z + 10) / 20 * 1023));
                w.u32(qx << 21 | qy << 10 | qz);
            } else {
                w.f32(q.x);
                w.f32(q.y);
                w.f32(q.z);
            }
        }
        for (size_t p = 0; p < base.size(); ++p) {
            const Vector3 n = f % 2 ? Vector3(0, 1, 0) : Vector3(0, -1, 0);
            if (indexed) w.u16(f % 2 ? 11 : 0);
            else {
                w.f32(n.x);
                w.f32(n.y);
                w.f32(n.z);
            }
        }
        w.f32(0);
        w.f32(0);
        w.f32(0);
    }
    return std::move(w.data());
}

TEST_F(ModelTest, VertexAnimationBlendsFramesIntoTheVertices) {
    struct Case {
        uint32_t meshFlags;
        bool blockPacked, blockIndexed;
        float eps;
    };
    const Case cases[] = {
        {MESH_ANIMATED, false, false, 1e-5f},
        {MESH_ANIMATED | MESH_PACKED_POSITIONS | MESH_INDEXED_NORMALS, true, true, 0.02f},
        {MESH_ANIMATED | MESH_PACKED_POSITIONS, false, true, 0.02f},  // converted on reading
        {MESH_ANIMATED | MESH_INDEXED_NORMALS, true, false, 0.02f},
    };
    for (const Case& c : cases) {
        ModelWriterNode n;
        n.name = "anim";
        n.mesh.flags = c.meshFlags;
        n.mesh.materials = {material("hull.bmp")};
        add_box(n.mesh, Vector3(0, 0, 0), Vector3(1, 1, 1));
        files.main["anim.ini"] = {};  // an empty animation list keeps the keyframe flag
        auto model = load(write_model(n), "anim.3d");
        zqMesh& m = *model->GetMesh();
        m.AllocateFrames(2, 15);
        const auto ten = frame_block(n.mesh.positions, 10, c.blockPacked, c.blockIndexed);
        const auto five = frame_block(n.mesh.positions, 5, c.blockPacked, c.blockIndexed);
        plat::ByteReader r1(ten), r2(five);
        plat::DebugOutputCapture out;
        ASSERT_TRUE(m.ReadFrames(r1, 10));
        ASSERT_TRUE(m.ReadFrames(r2, 5));
        EXPECT_TRUE(r1.at_end() && r2.at_end());
        EXPECT_EQ(m.animations[0].firstFrame, 0);
        EXPECT_EQ(m.animations[0].endFrame, 10);
        EXPECT_EQ(m.animations[1].firstFrame, 10);
        EXPECT_EQ(m.animations[1].endFrame, 15);
        if (c.meshFlags & MESH_PACKED_POSITIONS && !c.blockPacked)
            EXPECT_NE(out.text().find("Mesh is packed, animation is not!"), std::string::npos);
        if (!(c.meshFlags & MESH_INDEXED_NORMALS) && c.blockIndexed)
            EXPECT_NE(out.text().find("Mesh NOT indexed, animation IS!"), std::string::npos);
        EXPECT_EQ(m.frameMatrices[3].m[13], 3.0f);
        for (float t : {0.0f, 1.0f, 0.25f}) {
            m.SetFrame(2, 4, t);
            for (size_t v = 0; v < m.vertices.size(); ++v) {
                const Vector3 base = n.mesh.positions[m.vertexPosition[v]];
                const Vector3 want = base + Vector3(2 + 2 * t, 0, 0);
                EXPECT_TRUE(near(Vector3(m.vertices[v].x, m.vertices[v].y, m.vertices[v].z), want, c.eps))
                    << "flags " << c.meshFlags << " t " << t << " vertex " << v << ": " << m.vertices[v].x << " "
                    << m.vertices[v].y << " " << m.vertices[v].z << " want " << want.x << " " << want.y << " " << want.z;
            }
        }
        // Opposite normals blended half way: the zero vector, not rescaled.
        m.SetFrame(2, 3, 0.5f);
        EXPECT_TRUE(near(m.vertexNormals[0], Vector3(0, 0, 0), 1e-4f));
        // Back to the base pose.
        m.SetAnimation(-1, 0.0f);
        EXPECT_TRUE(near(Vector3(m.vertices[0].x, m.vertices[0].y, m.vertices[0].z),
                         n.mesh.positions[m.vertexPosition[0]], c.eps));
    }
}

TEST_F(ModelTest, AShadowMeshFramesHoldOnlyMatricesAndShortBlocksFail) {
    ModelWriterNode n;
    n.name = "~anim";
    n.mesh.flags = MESH_ANIMATED;
    n.mesh.materials = {material("hull.bmp")};
    add_box(n.mesh, Vector3(0, 0, 0), Vector3(1, 1, 1));
    files.main["shadow.ini"] = {};
    files.main["plain.ini"] = {};
    auto model = load(write_model(n), "shadow.3d");
    zqMesh& m = *model->GetMesh();
    m.AllocateFrames(1, 3);
    const auto block = frame_block(n.mesh.positions, 3, false, false, true);
    plat::ByteReader r(block);
    ASSERT_TRUE(m.ReadFrames(r, 3));
    EXPECT_TRUE(r.at_end());
    // Frames beyond those allocated, and a cut block, fail.
    plat::ByteReader more(block);
    EXPECT_FALSE(m.ReadFrames(more, 1));
    ModelWriterNode plain = n;
    plain.name = "anim";
    auto model2 = load(write_model(plain), "plain.3d");
    zqMesh& p = *model2->GetMesh();
    p.AllocateFrames(1, 2);
    const auto full = frame_block(plain.mesh.positions, 2, false, false);
    const std::vector<uint8_t> cut(full.begin(), full.end() - 20);
    plat::ByteReader rc(cut);
    EXPECT_FALSE(p.ReadFrames(rc, 2));
}

}  // namespace
