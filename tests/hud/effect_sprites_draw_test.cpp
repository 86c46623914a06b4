// The effect sprites drawn on the Null device: a model's extreme points (the turn to game axes,
// child transforms, the matrix and the kept result), tractor beams that end on them, and weapon
// beams stepped by their class's segment length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/mathlib.h"
#include "core/random.h"
#include "core/view_state.h"
#include "gfx/model_writer.h"
#include "gfx/zqModel.h"
#include "hud/effect_sprites.h"
#include "hud_fixture.h"
#include "platform/image/tga.h"
#include "regions/region.h"
#include "resource/mfs.h"
#include "support/gamefix.h"
#include "world/dynamic.h"
#include "world/model_group.h"
#include "world/objects.h"

namespace {

// A node whose mesh holds exactly these positions (node space), as a fan of triangles.
ModelWriterNode points_node(const std::string& name, const std::vector<Vector3>& points) {
    ModelWriterNode n;
    n.name = name;
    ModelWriterMaterial skin;
    skin.textures[0] = "hull.bmp";
    n.mesh.materials = {skin};
    n.mesh.positions = points;
    n.mesh.normals.assign(points.size(), Vector3(0, 0, 1));
    n.mesh.texCoords = {{0.0f, 0.0f}};
    for (uint16_t i = 1; static_cast<size_t>(i) + 1 < points.size(); ++i) {
        ModelWriterTriangle t;
        t.p[0] = 0;
        t.p[1] = i;
        t.p[2] = static_cast<uint16_t>(i + 1);
        n.mesh.triangles.push_back(t);
    }
    return n;
}

std::unique_ptr<zqModel> load(const ModelWriterNode& root) {
    auto m = std::make_unique<zqModel>();
    EXPECT_EQ(m->LoadFromMemory(write_model(root), "pts.3d", nullptr), 1) << m->loadError;
    return m;
}

Vector3d mid(const Vector3d& a, const Vector3d& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }
double dist(const Vector3d& a, const Vector3d& b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

void expect_points(const ModelGroup& g, const std::vector<Vector3d>& want, const std::string& what) {
    ASSERT_TRUE(g.extremes_computed) << what;
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(g.extremes[i].x, want[i].x, 1e-3) << what << " slot " << i;
        EXPECT_NEAR(g.extremes[i].y, want[i].y, 1e-3) << what << " slot " << i;
        EXPECT_NEAR(g.extremes[i].z, want[i].z, 1e-3) << what << " slot " << i;
    }
}

class EffectSpritesDraw : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        std::vector<uint32_t> px(4, 0xFFFFFFFF);
        files["flare_blue_contrail.tga"] = plat::tga_write(2, 2, px.data());
        files["beam.tga"] = plat::tga_write(2, 2, px.data());
        resource_file_reader_set([this](const char* name, size_t* size) -> const uint8_t* {
            auto it = files.find(name);
            if (it == files.end()) return nullptr;
            *size = it->second.size();
            return it->second.data();
        });
        region_record_clear(region);
        EyePosition = {};
    }
    void TearDown() override {
        region.objects = nullptr;
        objects.clear();
        object_kind_names().clear();
        object_data().clear();
        groups_flush_all();
        HudTest::TearDown();
    }
    DynamicObject& add(const Vector3d& at) {
        objects.push_back(std::make_unique<DynamicObject>());
        DynamicObject& o = *objects.back();
        o.flags = kFlagRegionObject | kFlagDynamic;
        o.position = o.placement.position = at;
        o.radius = 40;
        o.region = &region;
        o.next = region.objects;
        region.objects = &o;
        return o;
    }
    // The craft a tug tows: at (500, 20, 0), its model four points (the group "PTS.3D", linked).
    DynamicObject& add_towed() {
        auto* group = new ModelGroup;
        group->name = "PTS.3D";
        group->model = load(points_node("hull", {{1, 0, 1}, {-4, 0, 6}, {0, -2, 0}, {2, 3, -1}})).release();
        group_link(group);
        DynamicObject& x = add({500, 20, 0});
        x.model_group = group;
        return x;
    }
    // The sprite triangles drawn, as their three view-space corners.
    std::vector<std::array<Vector3d, 3>> triangles() {
        std::vector<std::array<Vector3d, 3>> out;
        for (const auto& d : dev().draws()) {
            if (d.vertex_count != 3 || d.vertices.size() != 3 * sizeof(SpriteVertex)) continue;
            SpriteVertex v[3];
            std::memcpy(v, d.vertices.data(), sizeof v);
            out.push_back({Vector3d{v[0].x, v[0].y, v[0].z}, Vector3d{v[1].x, v[1].y, v[1].z},
                           Vector3d{v[2].x, v[2].y, v[2].z}});
        }
        return out;
    }
    template <typename F>
    void draw(F f) {
        dev().clear_record();
        gfx->BeginScene();
        f();
        gfx->EndScene();
    }

    std::map<std::string, std::vector<uint8_t>> files;
    RegionRecord region;
    std::vector<std::unique_ptr<DynamicObject>> objects;
};

// Model positions (node space) and their game-axis points (x = model z, y = -model x, z = model y).
TEST_F(EffectSpritesDraw, ExtremePointsKeepTheirOwnVertexInGameAxes) {
    struct Case {
        const char* what;
        ModelWriterNode root;
        bool useMatrix;
        Vector3 offset;                // the matrix's translation (model space)
        std::vector<Vector3d> want;    // largest x, smallest x, largest y, smallest y, largest z, smallest z
    };
    // B = (-4, 0, 6) is game (6, 4, 0): the largest x and the largest y at once; D = (2, 3, -1) is
    // game (-1, -2, 3): the smallest x, the smallest y and the largest z.
    const std::vector<Vector3> twoAxes = {{1, 0, 1}, {-4, 0, 6}, {0, -2, 0}, {2, 3, -1}};
    const Vector3d B{6, 4, 0}, C{0, 0, -2}, D{-1, -2, 3};
    // Wholly in front of the origin (game x from 10 to 20): the smallest x is a vertex, not (0, 0, 0).
    const std::vector<Vector3> ahead = {{0, 0, 10}, {1, 1, 20}, {-1, 2, 15}, {2, -1, 12}};
    ModelWriterNode parent = points_node("hull", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}});
    ModelWriterNode child = points_node("tail", {{0, 0, 0}, {0, 0, -2}, {0, 3, 0}});
    child.pivot.SetTranslation(Vector3(0, 0, 100));
    parent.children.push_back(child);
    const Case cases[] = {
        {"a vertex extreme on two axes", points_node("hull", twoAxes), false, {}, {B, D, B, D, D, C}},
        {"a model ahead of its origin", points_node("hull", ahead), false, {},
         {{20, -1, 1}, {10, 0, 0}, {15, 1, 2}, {12, -2, -1}, {15, 1, 2}, {12, -2, -1}}},
        {"a child moved along model z", parent, false, {},
         {{100, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, -1, 0}, {100, 0, 3}, {1, 0, 0}}},
        {"the matrix applies after the nodes", points_node("hull", twoAxes), true, {10, 0, 0},
         {{6, -6, 0}, {-1, -12, 3}, {6, -6, 0}, {-1, -12, 3}, {-1, -12, 3}, {0, -10, -2}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<zqModel> model = load(c.root);
        ModelGroup group;
        group.model = model.get();
        DynamicObject o;
        o.model_group = &group;
        Matrix4 m;
        m.SetTranslation(c.offset);
        object_extremes_compute(o, model.get(), c.useMatrix ? &m : nullptr);
        expect_points(group, c.want, c.what);
        // A second call without a matrix keeps what was computed.
        std::unique_ptr<zqModel> other = load(points_node("hull", {{0, 0, 500}, {0, 0, -500}, {1, 0, 0}}));
        object_extremes_compute(o, other.get(), nullptr);
        expect_points(group, c.want, std::string(c.what) + ", second call");
    }
}

TEST_F(EffectSpritesDraw, TractorBeamsStartOnTheTowedHull) {
    // The towed craft, turned a quarter turn, ahead of the tug.
    DynamicObject& x = add_towed();
    ModelGroup* group = x.model_group;
    const float quarter[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    std::memcpy(x.placement.rot, quarter, sizeof quarter);
    DynamicObject& t = add({0, 0, 0});
    t.tow_target = &x;
    x.towed_by = &t;

    for (uint32_t seed : {1u, 2u, 99u}) {
        kvl::srand(seed);
        std::vector<bool> drawn;
        for (int i = 0; i < 6; ++i) drawn.push_back((kvl::rand() & 1) == 0);
        kvl::srand(seed);
        Placement camera;  // view = world
        draw([&] { tractor_beams_draw(&region, camera); });
        ASSERT_TRUE(group->extremes_computed);
        const std::vector<std::array<Vector3d, 3>> tris = triangles();
        std::vector<Vector3d> starts;
        for (size_t i = 0; i < tris.size(); i += 2)  // (A - w, A + w, B + w) then (A - w, B + w, B - w)
            starts.push_back(mid(tris[i][0], tris[i][1]));
        size_t k = 0;
        for (int i = 0; i < 6; ++i) {
            if (!drawn[static_cast<size_t>(i)]) continue;
            ASSERT_LT(k, starts.size()) << "seed " << seed;
            Vector3d r;
            vec3d_mul_matrix(r, group->extremes[i], x.placement.rot);
            const Vector3d want{x.placement.position.x + r.x, x.placement.position.y + r.y, x.placement.position.z + r.z};
            EXPECT_NEAR(starts[k].x, want.x, 1e-2) << "seed " << seed << " point " << i;
            EXPECT_NEAR(starts[k].y, want.y, 1e-2) << "seed " << seed << " point " << i;
            EXPECT_NEAR(starts[k].z, want.z, 1e-2) << "seed " << seed << " point " << i;
            // Each beam runs to the tug.
            EXPECT_NEAR(tris[2 * k][2].x, 0.0, 1.5) << "seed " << seed;
            ++k;
        }
        EXPECT_EQ(k, starts.size()) << "seed " << seed;
    }
    // A beam still pulling the craft in (no lock yet), and a lock held by another tug, draw nothing.
    for (RegionObject* holder : {static_cast<RegionObject*>(nullptr), static_cast<RegionObject*>(&x)}) {
        x.towed_by = holder;
        kvl::srand(2);
        draw([&] { tractor_beams_draw(&region, Placement{}); });
        EXPECT_TRUE(triangles().empty());
    }
}

// At log level 2 the game log names the hull point each drawn beam ends on, once per lock: the
// towed object, the point's slot and the point in the towed object's own game axes.
TEST_F(EffectSpritesDraw, TheLogNamesEachBeamsHullPointOncePerLock) {
    DynamicObject& x = add_towed();
    ModelGroup* group = x.model_group;
    x.names[0] = "towed hull";
    DynamicObject& t = add({0, 0, 0});
    t.names[0] = "first tug";
    DynamicObject& u = add({0, 900, 0});
    u.names[0] = "second tug";
    const auto drawn_by = [](uint32_t seed) {
        kvl::srand(seed);
        std::vector<int> slots;
        for (int i = 0; i < 6; ++i)
            if ((kvl::rand() & 1) == 0) slots.push_back(i);
        return slots;
    };
    // The beam lines written since offset: (tug named, slot, point).
    struct Line {
        std::string tug;
        int slot;
        Vector3d at;
    };
    const auto lines_since = [](const testsupport::CapturedLog& log, long& offset) {
        std::vector<Line> out;
        std::istringstream in(log.text_since(offset));
        for (std::string l; std::getline(in, l);) {
            const std::string head = "tractor beam: ";
            if (l.rfind(head, 0) != 0) continue;
            // "tractor beam: <tug> tows <towed>, hull point <slot> at <x> <y> <z>" (names with their
            // race and caste)
            const size_t tows = l.find(" tows "), point = l.find("towed hull, hull point ");
            Line b{};
            EXPECT_TRUE(tows != std::string::npos && point != std::string::npos && tows < point) << l;
            if (tows == std::string::npos || point == std::string::npos || tows > point) continue;
            b.tug = l.substr(head.size(), tows - head.size());
            EXPECT_EQ(std::sscanf(l.c_str() + point, "towed hull, hull point %d at %lf %lf %lf", &b.slot, &b.at.x,
                                  &b.at.y, &b.at.z),
                      4)
                << l;
            out.push_back(b);
        }
        return out;
    };
    const auto draw_seeded = [&](uint32_t seed) {
        kvl::srand(seed);
        draw([&] { tractor_beams_draw(&region, Placement{}); });
    };
    const auto expect_slots = [&](const std::vector<Line>& got, const std::vector<int>& want, const std::string& tug,
                                  const std::string& what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_TRUE(got[k].tug.size() >= tug.size() && got[k].tug.substr(got[k].tug.size() - tug.size()) == tug)
                << what << ": " << got[k].tug;
            EXPECT_EQ(got[k].slot, want[k]) << what;
            const Vector3d& p = group->extremes[static_cast<size_t>(want[k])];
            EXPECT_NEAR(got[k].at.x, p.x, 0.01) << what << " slot " << want[k];
            EXPECT_NEAR(got[k].at.y, p.y, 0.01) << what << " slot " << want[k];
            EXPECT_NEAR(got[k].at.z, p.z, 0.01) << what << " slot " << want[k];
        }
    };
    const std::vector<int> first = drawn_by(1), second = drawn_by(2);
    std::vector<int> fresh;
    for (int i : second)
        if (std::find(first.begin(), first.end(), i) == first.end()) fresh.push_back(i);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(fresh.empty()) << "seed 2 must draw a beam that seed 1 did not";
    {
        testsupport::CapturedLog log(2);
        long offset = 0;
        t.tow_target = &x;
        x.towed_by = &t;
        draw_seeded(1);
        expect_slots(lines_since(log, offset), first, "first tug", "the first frame names each drawn beam");
        draw_seeded(1);
        expect_slots(lines_since(log, offset), {}, "first tug", "the same beams again: nothing more");
        draw_seeded(2);
        expect_slots(lines_since(log, offset), fresh, "first tug", "only the beams not named before");
        // Another tug's lock is a new lock: its beams are named again.
        t.tow_target = nullptr;
        u.tow_target = &x;
        x.towed_by = &u;
        draw_seeded(1);
        expect_slots(lines_since(log, offset), first, "second tug", "a new lock");
        // The first tug locks on again after letting go: named again too.
        u.tow_target = nullptr;
        t.tow_target = &x;
        x.towed_by = &t;
        draw_seeded(1);
        expect_slots(lines_since(log, offset), first, "first tug", "the lock taken again");
    }
    testsupport::CapturedLog quiet(1);
    long from = 0;
    t.tow_target = nullptr;
    u.tow_target = &x;
    x.towed_by = &u;
    draw_seeded(1);
    EXPECT_TRUE(lines_since(quiet, from).empty()) << "nothing below log level 2";
}

TEST_F(EffectSpritesDraw, BeamsStepByTheirWeaponClassesSegmentLength) {
    // Kind 0 is the firing craft; kinds 1 and 2 are beam weapons whose models give L 10 and 5.
    object_kind_names() = {{"CRAFT.3D", "craft", 0}, {"LONG.3D", "long", 0}, {"SHORT.3D", "short", 0}};
    object_data().assign(3, ObjectData{});
    for (const auto& [name, length] : {std::pair{"LONG.3D", 10.0f}, std::pair{"SHORT.3D", 5.0f}}) {
        ModelWriterNode n = points_node("gun", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}});
        ModelWriterTag tag;
        tag.text = "SINGLEFRAME-BEAM";
        tag.points = {Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(-1, 1, 0)};
        n.tags.push_back(tag);
        auto* g = new ModelGroup;
        g->name = name;
        g->model = load(n).release();
        g->model->beamLength = length;
        group_link(g);
    }
    EXPECT_EQ(beam_segment_length(1), 10.0f) << "10 before the kind is first used";
    DynamicObject& ship = add({0, 0, 0});
    struct Case {
        int16_t kind;
        bool turret;
        double distance;
        float L;
        size_t segments;
    };
    const Case cases[] = {
        {1, false, 3000, 10, 3},  // steps of 1280
        {2, false, 3000, 5, 5},   // steps of 640
        {2, true, 3000, 5, 5},    // a turret's beam takes its class's length too
        {1, true, 1000, 10, 1},   // shorter than one step: one segment
        {2, false, 100, 5, 1},
    };
    Placement camera;  // view = world
    for (const Case& c : cases) {
        ship.gun_mounts.clear();
        ship.turrets.clear();
        const Vector3d start{0, 0, 0}, end{c.distance, 0, 0};
        if (c.turret) {
            TurretRecord t;
            t.weapon_kind = c.kind, t.beam_time = 100, t.beam_start = start, t.beam_end = end;
            ship.turrets.push_back(t);
        } else {
            GunMountRecord g;
            g.weapon_kind = c.kind, g.beam_time = 100, g.beam_start = start, g.beam_end = end;
            ship.gun_mounts.push_back(g);
        }
        draw([&] { beams_draw(&region, camera); });
        EXPECT_EQ(sprite_texture_name(c.kind), "beam.tga");
        EXPECT_EQ(beam_segment_length(c.kind), c.L);
        const std::vector<std::array<Vector3d, 3>> tris = triangles();
        ASSERT_EQ(tris.size(), 2 * c.segments) << "kind " << c.kind << " over " << c.distance;
        // A segment's first triangle is (S - half, S + half, S + step + half).
        const auto& first = tris[0];
        EXPECT_NEAR(dist(first[1], first[2]), 128.0 * c.L, 1e-2) << "the step of kind " << c.kind;
        EXPECT_NEAR(dist(first[0], first[1]), c.L, 1e-3) << "the width of kind " << c.kind;
    }
}

}  // namespace
