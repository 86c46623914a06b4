// The collision pass and its geometry: segments against model trees, swept spheres, the bounce
// between two bodies, the pair rules and responses of the pass, beams, the ground below a point
// and the lead aim; the pruned pass against the all-pairs pass on random regions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "gfx/model_writer.h"
#include "gfx/zqMesh.h"
#include "gfx/zqModel.h"
#include "regions/region.h"
#include "regions/surface_ref.h"
#include "world/alliance.h"
#include "world/collision.h"
#include "world/dynamic.h"
#include "world/navigation.h"
#include "world/objects.h"
#include "world/world_events.h"

namespace {

// A box of half size `half` round `at` in a node of its own.
ModelWriterNode plain_box_node(const char* name, const Vector3& at, const Vector3& half, uint32_t flags = 0) {
    // The box is built round the node's own origin and the pivot carries it to `at`, so tests with
    // an offset box also exercise the node transform. A half size of 100 puts the faces at -100
    // and 100.
    ModelWriterNode n;
    n.name = name;
    n.pivot.SetTranslation(at);
    n.mesh.flags = flags;
    n.mesh.materials.resize(1);
    add_box(n.mesh, Vector3(0, 0, 0), half);
    return n;
}

// Passes the model through its file format: written to bytes, then loaded from memory. The check
// is an EXPECT because ASSERT only works in functions that return nothing, so after a failed load
// the test carries on with the model as it is.
std::unique_ptr<zqModel> load(const ModelWriterNode& root) {
    auto m = std::make_unique<zqModel>();
    const std::vector<uint8_t> bytes = write_model(root);
    EXPECT_EQ(m->LoadFromMemory(std::span<const uint8_t>(bytes), "fixture.3d", nullptr), 1) << m->loadError;
    return m;
}

// False for NaN as well as for infinity, the usual traces of a division by zero length.
bool finite(const Vector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// ---- Segments against model trees ----

class SegmentTest : public ::testing::Test {
protected:
    // The hull spans -100 to 100 on each axis. The pod is a child node 400 further along z and so
    // covers 350 to 450 there, which leaves a gap between the two boxes.
    void SetUp() override {
        ModelWriterNode root = plain_box_node("hull", Vector3(0, 0, 0), Vector3(100, 100, 100));
        root.children.push_back(plain_box_node("pod", Vector3(0, 0, 400), Vector3(50, 50, 50)));
        model = load(root);
    }
    void TearDown() override { model.reset(); }
    std::unique_ptr<zqModel> model;
};

TEST_F(SegmentTest, FrontFacesAreHitAndBackFacesAreNot) {
    // t is the fraction of the way from a to b. From z = -300 to 0 the hull's face at -100 comes
    // after 200 of 300 units. From 600 down to 300 the pod's face at 450 comes after 150 of 300.
    struct Case {
        const char* what;
        Vector3d a, b;
        bool hit;
        double t;
        const char* node;
    } cases[] = {
        {"front face from outside", {0, 0, -300}, {0, 0, 0}, true, 200.0 / 300.0, "hull"},
        {"leaving through a back face", {0, 0, 0}, {0, 0, -300}, false, 0, nullptr},
        {"short of the box", {0, 0, -300}, {0, 0, -150}, false, 0, nullptr},
        {"child node nearer than the root", {0, 0, 600}, {0, 0, 300}, true, 150.0 / 300.0, "pod"},
        {"beside the model", {300, 0, -300}, {300, 0, 300}, false, 0, nullptr},
        {"corner-on through a side face", {-300, 20, 30}, {0, 20, 30}, true, 200.0 / 300.0, "hull"},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh hit, since the t of an earlier one would limit the search.
        SegmentHit hit;
        EXPECT_EQ(model_segment_test(model.get(), hit, c.a, c.b), c.hit) << c.what;
        // After a miss the remaining fields carry no result, so they are not looked at.
        if (!c.hit) continue;
        EXPECT_NEAR(hit.t, c.t, 1e-3) << c.what;
        ASSERT_NE(hit.node, nullptr) << c.what;
        EXPECT_STREQ(hit.node->GetName(), c.node) << c.what;
        // The normal faces the segment's start.
        EXPECT_LT(vec3d_dot(hit.normal, {c.b.x - c.a.x, c.b.y - c.a.y, c.b.z - c.a.z}), 0) << c.what;
        EXPECT_GE(hit.first_index, 0) << c.what;
    }
}

TEST_F(SegmentTest, AnEarlierHitLimitsTheSearch) {
    SegmentHit hit;
    // The hull would be met at 200 / 300, which lies behind 0.2. The test must report no hit and
    // leave the stored value alone, so that one hit record can be carried through several models
    // to find the nearest.
    hit.t = 0.2;  // something nearer was found already
    EXPECT_FALSE(model_segment_test(model.get(), hit, {0, 0, -300}, {0, 0, 0}));
    EXPECT_DOUBLE_EQ(hit.t, 0.2);
}

TEST(Segment, AMeshFlaggedWithBitZeroNeverHits) {
    // Bit 0 of a mesh's flags: its triangles are degenerate at the origin for this test.
    auto packed = load(plain_box_node("packed", Vector3(0, 0, 0), Vector3(100, 100, 100), MESH_PACKED_POSITIONS));
    SegmentHit hit;
    // The segment runs right through the box, so an unflagged mesh of this size would be hit.
    EXPECT_FALSE(model_segment_test(packed.get(), hit, {0, 0, -300}, {0, 0, 300}));
    // Without a model there is nothing to hit: the call returns false.
    EXPECT_FALSE(model_segment_test(nullptr, hit, {0, 0, -300}, {0, 0, 300}));
}

// ---- A small world ----

class CollisionWorld : public ::testing::Test {
protected:
    // Clock, player craft, hooks, random generator and broad phase switch are global, so they are
    // put into a known state before each test. The fixed seed keeps tests with random damage
    // repeatable.
    void SetUp() override {
        sine_table_build();
        game_log_set(nullptr, 0);
        alliance_init();
        kvl::srand(5);
        Clock = FrameClock{};
        PlayerCraft = nullptr;
        world_hooks() = WorldHooks{};
        region_record_clear(space);
        space.name = "ALPHA";
        ship.type_code = 22;
        ship.max_thrust = 100000;
        // Bit 0x8 marks a kind that flies on three axes. The tumble test clears it to show the
        // difference.
        ship.behaviour_flags = 0x8;
        missile.type_code = 5;
        // Bit 0x4000 makes the kind a guided weapon. The plain mine below lacks it, and the test
        // with two guided weapons adds it to a copy.
        missile.behaviour_flags = 0x4000;
        missile.max_thrust = 100000;
        mine.type_code = 10;
        mine.max_thrust = 100000;
        shot.type_code = 7;
        shot.max_thrust = 100000;
        // The prune test switches this off for its second run, so it is set again here and in
        // TearDown.
        CollisionBroadPhase = true;
    }
    void TearDown() override {
        space.objects = space.objects_tail = nullptr;  // the objects are gone with the test body
        space.transients = nullptr;
        world_hooks() = WorldHooks{};
        CollisionBroadPhase = true;
    }
    // o as a live object of kind k at p, moving by v over the frame (start p - v, end p).
    DynamicObject& make(DynamicObject& o, ObjectData& k, const Vector3d& p, const Vector3d& v = {}, float r = 10) {
        // Construct comes first, so that the values set below are the ones that last.
        o.Construct(&space, 0, nullptr, 0, 0);
        o.flags |= kFlagDynamic;
        o.object_data = o.object_data_p = &k;
        // The expected hull values in the tests, such as 999 after a weak beam, count down from
        // this 1000.
        o.hull = o.hull_max = 1000;
        o.radius = r;
        // Holding and drifting keep the object out of the ramming exemption, which needs
        // kManCollide together with an order target.
        o.order = kOrderHold;
        o.manoeuvre = kManDrift;
        o.position = o.prev_position = o.placement.position = p;
        // The start of this frame's sweep, worked back from the end point: at 10 with velocity
        // -1000 the object starts at 1010.
        o.search_point = {p.x - v.x, p.y - v.y, p.z - v.z};
        o.velocity = v;
        // The region links the caller's object itself and does not own it. The object must stay
        // alive until the lists are emptied.
        region_object_insert(space, &o, nullptr);
        return o;
    }
    // Sets up a shot that covers the way between the two points in this frame and links it at the
    // head of the region's transient list. It has no shooter until the test sets home.
    Projectile& fire(Projectile& s, const Vector3d& from, const Vector3d& to, int16_t payload = 40, float r = 2) {
        s.Construct(&space, 0, nullptr, 0, 0);
        s.flags |= kFlagProjectile;
        s.object_data_p = &shot;
        s.radius = r;
        s.payload = payload;
        // Tests tell a spent shot by this value: a hit turns it into kLifetimeExpired, a pass
        // without a hit leaves 1000.
        s.lifetime = 1000;
        s.search_point = s.prev_position = from;
        s.position = to;
        s.velocity = {to.x - from.x, to.y - from.y, to.z - from.z};
        s.next = space.transients;
        space.transients = &s;
        return s;
    }
    // One pass over both lists of the region, objects and transients. Nothing here moves the
    // objects, so a second call meets the same positions again.
    void pass() { region_collisions(space.objects, space.transients); }
    // A gun mount of a (weapon kind 0) beaming along +x from 20 to 5000, for one pass at frame
    // time 0.
    void fire_beam(DynamicObject& a) {
        GunMountRecord g;
        g.weapon_kind = 0;
        g.beam_time = 100;
        g.beam_start = {20, 0, 0};
        g.beam_end = {5000, 0, 0};
        // Adds a mount on each call. The tests read mount 0, so they call this once per object.
        a.gun_mounts.push_back(g);
        // With no time passing, damage per second adds nothing, which leaves the minimum damage of
        // a beam to be seen.
        Clock.frame_time = 0;
        pass();
    }
    // Empties the region (the objects' hit marks are freed; the objects are the test's).
    void clear() {
        // The marks are freed while the list can still be walked, so this has to run before the
        // objects of the test body or loop go out of scope.
        for (RegionObject* o = space.objects; o; o = o->next) damage_marks_free(static_cast<DynamicObject*>(o)->damage_marks);
        space.objects = space.objects_tail = nullptr;
        space.transients = nullptr;
    }

    RegionRecord space;
    // The objects point to these kinds instead of copying them, so a change to a kind affects the
    // objects already made from it.
    ObjectData ship, missile, mine, shot;
};

// ---- Swept spheres ----

TEST_F(CollisionWorld, SweptSpheresMeetWhenTheirClosestApproachIsWithinReach) {
    // The object has radius 10 and the shot 2, so parallel paths 11 apart touch and paths 13 apart
    // do not. In the last case the bodies are never less than 200 apart in x.
    struct Case {
        const char* what;
        Vector3d a_from, a_to, b_from, b_to;
        bool contact;
    } cases[] = {
        {"head-on", {0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {90, 0, 0}, true},
        {"passing wide", {0, 0, 0}, {100, 0, 0}, {100, 500, 0}, {0, 500, 0}, false},
        {"parallel within reach", {0, 0, 0}, {100, 0, 0}, {0, 11, 0}, {100, 11, 0}, true},
        {"parallel beyond reach", {0, 0, 0}, {100, 0, 0}, {0, 13, 0}, {100, 13, 0}, false},
        {"coincident centres at rest", {50, 50, 50}, {50, 50, 50}, {50, 50, 50}, {50, 50, 50}, true},
        {"crossing paths at different times", {0, 0, 0}, {100, 0, 0}, {300, -100, 0}, {300, 100, 0}, false},
    };
    for (const Case& c : cases) {
        DynamicObject a;
        Projectile b;
        // make wants the end point and the velocity, so the start point is turned into a
        // difference.
        make(a, ship, c.a_to, {c.a_to.x - c.a_from.x, c.a_to.y - c.a_from.y, c.a_to.z - c.a_from.z});
        fire(b, c.b_from, c.b_to, 40, 2);  // reach 12
        EXPECT_EQ(collision_test(&a, &b, 1), c.contact) << c.what;
        if (c.contact) {
            EXPECT_TRUE(finite(contact_point)) << c.what;
            // Coincident centres have no direction between them, and normalising a zero vector
            // would give NaN here.
            EXPECT_TRUE(std::isfinite(contact_normal.x) && std::isfinite(contact_normal.y)) << c.what;
        }
        clear();
    }
}

TEST_F(CollisionWorld, ObjectPairsReachTwoThirdsAndMinesReachFiftyFurther) {
    // Two objects only count as touching at 0.666 of their radius sum, while the shot above
    // reached the full sum: at two thirds of 12 its case at 11 would have missed. A mine adds 50
    // before the factor is applied.
    struct Case {
        const char* what;
        bool mine_a;
        double gap;  // centre distance; radii 10 + 10
        bool contact;
    } cases[] = {
        {"ships at 13", false, 13, true},       // 20 x 0.666 = 13.32
        {"ships at 14", false, 14, false},
        {"mine at 46", true, 46, true},         // 70 x 0.666 = 46.62
        {"mine at 47", true, 47, false},
    };
    // Each pair is tested in both argument orders, so the mine's extra reach must not depend on
    // which side it is passed.
    for (const Case& c : cases) {
        DynamicObject a, b;
        make(a, c.mine_a ? mine : ship, {0, 0, 0});
        make(b, ship, {c.gap, 0, 0});
        EXPECT_EQ(collision_test(&a, &b, 1), c.contact) << c.what;
        // Contact is symmetric.
        EXPECT_EQ(collision_test(&b, &a, 1), c.contact) << c.what;
        clear();
    }
}

TEST_F(CollisionWorld, LargeTargetsNeedATriangleButMinesCountOnTheSphere) {
    // A big target whose model is a small box off to one side: the sphere is touched, the model not.
    auto offside = load(plain_box_node("off", Vector3(0, 0, 150), Vector3(20, 20, 20)));
    // The spheres touch in both rounds: (200 + 10) x 0.666 is about 140 and the centres are 100
    // apart. Model z is object x, so the box sits at x 130 to 170, while the small body moves
    // along z at x = 0 and never meets it.
    for (bool is_mine : {false, true}) {
        DynamicObject big, small;
        make(big, ship, {0, 0, 0}, {}, 200);
        big.model = offside.get();
        make(small, is_mine ? mine : ship, {0, 0, 100}, {0, 0, 20}, 10);
        // Only the kind of the small body differs between the rounds. The ship needs a triangle
        // and misses; for the mine the sphere is enough.
        EXPECT_EQ(collision_test(&small, &big, 2), is_mine) << (is_mine ? "mine" : "ship");
        clear();
    }
    // Small targets (radius below 80) count on the sphere alone.
    DynamicObject a, b;
    // With radii 70 and 10 the reach is 80 x 0.666, about 53, and the centres are 40 apart. The
    // same offside box is attached, but it is not asked at this size.
    make(a, ship, {0, 0, 0}, {}, 70);
    a.model = offside.get();
    make(b, ship, {0, 0, 40}, {}, 10);
    EXPECT_TRUE(collision_test(&b, &a, 2));
}

TEST_F(CollisionWorld, ModelContactPointLiesOnTheHitFace) {
    // Model z is object x: the box's face toward -x of the object sits at x = -100.
    auto hull = load(plain_box_node("hull", Vector3(0, 0, 0), Vector3(100, 100, 100)));
    DynamicObject big;
    // The ship's position moves the box's near face from x = -100 to x = 900, which is the contact
    // expected below.
    make(big, ship, {1000, 0, 0}, {}, 200);
    big.model = hull.get();
    Projectile p;
    // Crosses x = 900 on its way from 700 to 950. The shot's radius of 5 does not shift the
    // contact: the point lies on the face, not 5 in front of it.
    fire(p, {700, 0, 0}, {950, 0, 0}, 40, 5);
    ASSERT_TRUE(object_segment_test(&big, &p, big.position, true));
    EXPECT_NEAR(contact_point.x, 900, 1e-3);
    EXPECT_NEAR(contact_point.y, 0, 1e-3);
    // A shot that stops short does not hit.
    Projectile q;
    fire(q, {700, 0, 0}, {800, 0, 0}, 40, 5);
    // The path ends at 800, 100 short of the face, although it is already inside the ship's sphere
    // of radius 200.
    EXPECT_FALSE(object_segment_test(&big, &q, big.position, true));
}

// ---- The bounce ----

ImpulseBodies bodies(float s1, float s2, const Vector3d& v1, const Vector3d& v2) {
    // Two bodies 100 apart along x, so x is the direction of the bounce, and y and z are
    // tangential. No objects are attached, so the results are read from the velocities in the
    // struct.
    ImpulseBodies b;
    b.position[0] = {0, 0, 0};
    b.position[1] = {100, 0, 0};
    b.velocity[0] = v1;
    b.velocity[1] = v2;
    b.size[0] = s1;
    b.size[1] = s2;
    return b;
}

TEST(Impulse, EqualBodiesSeparateAtThreeQuartersOfTheirClosingSpeed) {
    // They close at 4000 and part at 0.75 of that, 3000. Equal masses share it evenly, which gives
    // -1500 and 1500.
    ImpulseBodies b = bodies(10, 10, {2000, 0, 0}, {-2000, 0, 0});
    impulse_exchange(b);
    EXPECT_NEAR(b.velocity[0].x, -1500, 1e-6);
    EXPECT_NEAR(b.velocity[1].x, 1500, 1e-6);
}

TEST(Impulse, SlowClosingBodiesArePushedApart) {
    // Closing at 200 (below 1000): both are given the size sum as closing speed first.
    ImpulseBodies b = bodies(10, 30, {100, 0, 0}, {-100, 0, 0});
    impulse_exchange(b);
    // The mass is the cube of four times the size: 64000 for size 10 and 1728000 for size 30. The
    // size sum of 40 replaces both speeds, so the bounce starts from 40 and -40 and ends at about
    // -95 and -35. The heavy body keeps its direction and the light one is thrown back.
    const double m1 = 40.0 * 40 * 40, m2 = 120.0 * 120 * 120;
    // Momentum along the normal is kept and the bodies part at 0.75 of 2 x 40.
    EXPECT_NEAR(m1 * b.velocity[0].x + m2 * b.velocity[1].x, m1 * 40 + m2 * -40, 1e-3 * m2);
    EXPECT_NEAR(b.velocity[1].x - b.velocity[0].x, 0.75 * 80, 1e-3);
}

TEST(Impulse, UnequalBodiesKeepMomentumAndTangentialSpeed) {
    ImpulseBodies b = bodies(10, 20, {3000, 500, 0}, {-1000, 0, -700});
    // Sizes 10 and 20 give masses of 64000 and 512000, a ratio of 1 to 8.
    const double m1 = 40.0 * 40 * 40, m2 = 80.0 * 80 * 80;
    impulse_exchange(b);
    EXPECT_NEAR(m1 * b.velocity[0].x + m2 * b.velocity[1].x, m1 * 3000 + m2 * -1000, 1e-6 * m2 * 1000);
    // The closing speed is 3000 + 1000 = 4000, so they part at 3000.
    EXPECT_NEAR(b.velocity[1].x - b.velocity[0].x, 0.75 * 4000, 1e-2);
    // The y of one body and the z of the other lie across the line between the centres, and the
    // bounce must leave them alone.
    EXPECT_NEAR(b.velocity[0].y, 500, 1e-2);
    EXPECT_NEAR(b.velocity[1].z, -700, 1e-2);
    // The square law weighs the bodies by area.
    ImpulseBodies s = bodies(10, 20, {3000, 0, 0}, {-1000, 0, 0});
    s.square_law = true;
    impulse_exchange(s);
    // Under the square law the weights are 1600 and 6400, a ratio of 1 to 4 instead of 1 to 8, and
    // momentum is kept in terms of these.
    const double a1 = 40.0 * 40, a2 = 80.0 * 80;
    EXPECT_NEAR(a1 * s.velocity[0].x + a2 * s.velocity[1].x, a1 * 3000 + a2 * -1000, 1e-6 * a2 * 1000);
}

TEST(Impulse, ObjectsTakeCappedResultsUnlessKept) {
    ObjectData slow;
    // Far below the 1500 the bounce would give, so the cap must show in the results.
    slow.max_thrust = 100;
    DynamicObject one, two;
    one.flags = two.flags = kFlagDynamic;
    one.object_data = one.object_data_p = two.object_data = two.object_data_p = &slow;
    one.velocity = {2000, 0, 0};
    two.velocity = {-2000, 0, 0};
    ImpulseBodies b = bodies(10, 10, one.velocity, two.velocity);
    // With an object attached, the exchange also writes the capped result into that object's own
    // velocity.
    b.object[0] = &one;
    b.object[1] = &two;
    // Keeps the second object's own velocity as it was. The result in the struct is still worked
    // out and capped.
    b.keep[1] = true;
    impulse_exchange(b);
    EXPECT_NEAR(vec3d_length(one.velocity), 100, 1e-3);
    EXPECT_LT(one.velocity.x, 0);
    EXPECT_EQ(two.velocity.x, -2000);                 // kept
    EXPECT_NEAR(b.velocity[1].x, 100, 1e-3);          // the result is still reported
}

TEST(Impulse, CoincidentOrMasslessBodiesStayFinite) {
    kvl::srand(3);
    ImpulseBodies same = bodies(10, 10, {0, 0, 0}, {0, 0, 0});
    // One point for both centres leaves no line to push along. The bodies must still be parted,
    // with finite speeds and a difference above 1.
    same.position[1] = same.position[0];
    impulse_exchange(same);
    EXPECT_TRUE(finite(same.velocity[0]) && finite(same.velocity[1]));
    EXPECT_GT(vec3d_length({same.velocity[1].x - same.velocity[0].x, same.velocity[1].y - same.velocity[0].y,
                            same.velocity[1].z - same.velocity[0].z}),
              1.0);
    // Size 0 means mass 0, and sharing an impulse by mass would divide by a zero sum. The
    // velocities must come back untouched.
    ImpulseBodies none = bodies(0, 0, {5, 0, 0}, {-5, 0, 0});
    impulse_exchange(none);
    EXPECT_EQ(none.velocity[0].x, 5);
    EXPECT_EQ(none.velocity[1].x, -5);
}

// ---- The pass: pair rules and responses ----

TEST_F(CollisionWorld, ShipsMeetingHeadOnBounceAndRememberEachOther) {
    DynamicObject a, b;
    // The ships sweep from -1000 to 0 and from 1010 to 10. They end 10 apart, within their reach
    // of 13.32.
    make(a, ship, {0, 0, 0}, {1000, 0, 0});
    make(b, ship, {10, 0, 0}, {-1000, 0, 0});
    pass();
    EXPECT_EQ(a.last_hit_by, &b);
    EXPECT_EQ(b.last_hit_by, &a);
    // The time the hit is remembered starts at 2000, and both last_hit_by pointers are set along
    // with it.
    EXPECT_EQ(a.hit_timer, 2000);
    EXPECT_LT(a.velocity.x, 0);
    EXPECT_GT(b.velocity.x, 0);
    EXPECT_LT(a.hull, 1000);  // damage by the speed of the bounce
    // Remembered: the next pass leaves them alone.
    const Vector3d va = a.velocity;
    // Positions and sweeps are unchanged, so the pair still touches. Only the remembered hit keeps
    // it from bouncing again.
    pass();
    EXPECT_EQ(a.velocity.x, va.x);
}

TEST_F(CollisionWorld, PairExclusionsKeepThePairApart) {
    // Each case sets up one reason for a pair to be left alone. kNone is the control: without it,
    // a pass that never touched anything would satisfy all the others.
    enum Rule { kNone, kLastHit, kCollideOrder, kLauncher, kTow, kStructures };
    struct Case {
        const char* what;
        Rule rule;
        bool touched;
    } cases[] = {
        {"free pair", kNone, true},
        {"remembered hit", kLastHit, false},
        {"ramming its order target", kCollideOrder, false},
        {"missile and its launcher", kLauncher, false},
        {"established tow", kTow, false},
        {"two structures", kStructures, false},
    };
    for (const Case& c : cases) {
        DynamicObject a, b;
        SurfaceRef ra, rb;
        // The ends are 5 apart with the bodies closing, so the distance never explains why a pair
        // was left alone.
        make(a, c.rule == kLauncher ? missile : ship, {0, 0, 0}, {500, 0, 0});
        make(b, ship, {5, 0, 0}, {-500, 0, 0});
        switch (c.rule) {
        // The memory is set on one side only, and that is enough to exclude the pair.
        case kLastHit: b.last_hit_by = &a; break;
        case kCollideOrder:
            // The exemption needs both the target and the ramming manoeuvre.
            a.order_target = &b;
            a.manoeuvre = kManCollide;
            break;
        case kLauncher: a.home = &b; break;
        case kTow:
            // An established tow is linked from both ends: the tug names its target and the towed
            // ship names its tug.
            b.tow_target = &a;
            a.towed_by = &b;
            break;
        case kStructures:
            // Bit 0x20 of the attached surface item makes the object a structure. Both sides carry
            // it here.
            ra.flags = rb.flags = 0x20;
            a.attached_item = &ra;
            b.attached_item = &rb;
            break;
        default: break;
        }
        pass();
        // a starts at 500 along x and a bounce changes that, so the velocity tells whether the
        // pass handled the pair.
        EXPECT_EQ(a.velocity.x != 500, c.touched) << c.what;
        // The surface items are declared after the objects and are destroyed before them, so the
        // objects must not be left pointing at them.
        a.attached_item = b.attached_item = nullptr;
        clear();
    }
}

TEST_F(CollisionWorld, GuidedWeaponsStrikeTheirTargets) {
    DynamicObject launcher, target, m;
    // The launcher stands 5000 away, so it takes no part in the contact and only serves as the
    // missile's owner.
    make(launcher, ship, {-5000, 0, 0});
    make(target, ship, {0, 0, 0});
    make(m, missile, {-5, 0, 0}, {800, 0, 0}, 3);
    m.home = &launcher;
    m.payload = 50;
    // Without a shield the damage reaches the hull, where the test can see it.
    target.shield = 0;
    pass();
    EXPECT_NE(m.life_state, kLifeLive);   // spent
    EXPECT_EQ(target.last_hit_by, &m);    // the shot's impact
    EXPECT_LT(target.hull, 1000);
    // A spent weapon is stopped where it struck.
    EXPECT_EQ(m.velocity.x, 0);
}

// A guided weapon's strike on a craft goes to the craft's damage model without the hit sound of
// other objects' hits.
TEST_F(CollisionWorld, AMissileImpactOnACraftPlaysNoHitSound) {
    // The hook below is a lambda without captures and can only reach the list because it is
    // static. A static also survives a repeated run of the test, hence the clear.
    static std::vector<std::string> sounds;
    sounds.clear();
    world_hooks().effect_play = [](const char* name, const char*, const DynamicObject*, float, float) {
        sounds.emplace_back(name);
    };
    // Runs once with the target as another craft and once as the player's own.
    for (const bool player : {false, true}) {
        DynamicObject launcher, target, m;
        make(launcher, ship, {-5000, 0, 0});
        make(target, ship, {0, 0, 0});
        make(m, missile, {-5, 0, 0}, {800, 0, 0}, 3);
        m.home = &launcher;
        m.payload = 50;
        target.shield = 0;
        PlayerCraft = player ? &target : nullptr;
        pass();
        // Shows that the strike took place. Without it, a missile that missed would pass the sound
        // checks as well.
        EXPECT_LT(target.hull, 1000) << player;
        for (const std::string& s : sounds) {
            EXPECT_NE(s, "HIT_SHIELD1.WAV") << player;
            EXPECT_NE(s, "HIT_NO_SHIELD1.WAV") << player;
        }
        PlayerCraft = nullptr;
        clear();
    }
}

TEST_F(CollisionWorld, TwoGuidedWeaponsMeetOnlyWithAMineAmongThem) {
    // A copy of the mine with the guided bit, so both bodies of each pair are guided weapons and
    // only the mine's type code sets them apart.
    ObjectData guided_mine = mine;
    guided_mine.behaviour_flags = 0x4000;
    struct Case {
        const char* what;
        bool a_is_mine;
        bool same_home;
        bool explode;
    } cases[] = {
        {"two missiles pass", false, false, false},
        {"a missile meets a mine of another side", true, false, true},
        {"a mine and a missile of one launcher and different kinds", true, true, true},
    };
    for (const Case& c : cases) {
        DynamicObject home1, home2, a, b;
        make(home1, ship, {-9000, 0, 0});
        make(home2, ship, {9000, 0, 0});
        make(a, c.a_is_mine ? guided_mine : missile, {0, 0, 0}, {}, 3);
        // Sweeps from x = 204 to 4 towards the weapon at the origin, so the first case passes
        // because of the rule and not because of the distance.
        make(b, missile, {4, 0, 0}, {-200, 0, 0}, 3);
        a.home = &home1;
        b.home = c.same_home ? &home1 : &home2;
        pass();
        EXPECT_EQ(a.life_state != kLifeLive, c.explode) << c.what;
        EXPECT_EQ(b.life_state != kLifeLive, c.explode) << c.what;
        // The launchers are 9000 away on either side, and the explosion must not be charged to
        // them.
        EXPECT_EQ(home1.hull, 1000) << c.what;  // no owner is hurt
        clear();
    }
}

TEST_F(CollisionWorld, ShotsHitObjectsButNotTheirShooter) {
    DynamicObject shooter, target;
    make(shooter, ship, {-500, 0, 0});
    make(target, ship, {0, 0, 0});
    target.caste = 6;  // a raider: no friend of the shooter, whose shots would pass a friend
    Projectile own, hit;
    // Goes straight through the shooter's centre at -500, so only the ownership set on the next
    // line can spare it.
    fire(own, {-600, 0, 0}, {-400, 0, 0});  // passes through its shooter
    own.home = &shooter;
    fire(hit, {-100, 0, 0}, {50, 0, 0}, 30);
    hit.home = &shooter;
    pass();
    EXPECT_EQ(shooter.hull, 1000);
    // The shot flies on: its own shooter neither takes damage nor uses it up.
    EXPECT_EQ(own.lifetime, 1000);
    // 30 less a random part of up to 200 / 1000 of it (the draw follows the target's jink).
    EXPECT_LE(target.hull, 1000 - 30 + 5);
    // With a payload of 30 the hull ends between 970 and 975.
    EXPECT_GE(target.hull, 1000 - 30);
    EXPECT_EQ(hit.lifetime, kLifetimeExpired);
    EXPECT_EQ(target.last_hit_by, &hit);
    // Being shot at makes the target start to evade.
    EXPECT_NE(target.jink_mode, 0);
    clear();
}

TEST_F(CollisionWorld, HitsOffTheCentreSetATumbleOnSmallFlyingCraft) {
    struct Case {
        const char* what;
        float radius;
        int32_t behaviour;
        uint8_t landed;
        bool tumbles;
    } cases[] = {
        {"small flying craft", 10, 0x8, 0, true},
        {"larger than 1000", 1200, 0x8, 0, false},
        {"kind that does not fly on three axes", 10, 0, 0, false},
        {"landed", 10, 0x8, 1, false},
    };
    for (const Case& c : cases) {
        ObjectData k = ship;
        // The kind is copied for each case, so clearing the flight bit does not leak into the
        // fixture's ship.
        k.behaviour_flags = c.behaviour;
        DynamicObject o;
        make(o, k, {0, 0, 0}, {}, c.radius);
        o.landed = c.landed;
        o.autopilot = kAutoRollAlign;
        // impact_tumble takes the place of the strike from this global, which collision tests
        // normally set. The lever points along y and the blow along -x, so their cross product
        // lies along z, the axis checked below. Its sign is left open.
        contact_point = {0, c.radius, 0};  // struck on its side
        impact_tumble(&o, 40, {-3000, 0, 0});
        EXPECT_EQ(o.tumble_rate != 0, c.tumbles) << c.what;
        if (c.tumbles) {
            // The rate has an upper limit, however hard the blow.
            EXPECT_LE(o.tumble_rate, 0x40000) << c.what;
            EXPECT_NEAR(std::fabs(o.tumble_axis.z), 1.0, 1e-6) << c.what;
            EXPECT_EQ(o.autopilot, kAutoFollow) << c.what;  // the alignment is given up
        }
        clear();
    }
}

TEST_F(CollisionWorld, CraftStandOnAPlatformOnlyWhereItsDeckIsBelowThem) {
    // Model y is object z, so the half height of 50 puts the deck's top at z = 50. The craft at z
    // = 60 is 10 above it.
    auto deck = load(plain_box_node("deck", Vector3(0, 0, 0), Vector3(300, 50, 300)));
    DynamicObject pad, other, craft;
    make(pad, ship, {0, 0, 0}, {}, 400);
    pad.model = deck.get();
    make(other, ship, {5000, 0, 0}, {}, 400);
    make(craft, ship, {0, 0, 60});
    platform_land(&craft, &pad);  // nothing under it yet: it stands at once
    EXPECT_EQ(craft.surface_structure, &pad);
    EXPECT_EQ(craft.landed, 1);
    // Cleared by hand so that a second landing would show.
    craft.landed = 0;
    craft.position = {2000, 0, 60};  // off the deck: it keeps what it stood on
    // The craft is at x = 2000 and the other platform at 5000 with no model, so there is no deck
    // below it. The call must change neither the structure nor the landed state.
    platform_land(&craft, &other);
    EXPECT_EQ(craft.surface_structure, &pad);
    EXPECT_EQ(craft.landed, 0);
    clear();
}

// ---- Beams ----

TEST_F(CollisionWorld, BeamsHurtAtLeastOnePointAFrameAndEndOnTheirTarget) {
    ObjectData beam_kind;
    beam_kind.shot_damage = 0;  // no damage per second: the +1 is all
    std::vector<ObjectData>& table = object_data();
    // The object table is global and the beam looks up its damage by weapon kind. The table is
    // swapped for a single entry, so kind 0 means beam_kind, and the copy is put back at the end
    // for later tests.
    const std::vector<ObjectData> saved = table;
    table.assign(1, beam_kind);
    DynamicObject a, b;
    make(a, ship, {0, 0, 0});
    make(b, ship, {500, 0, 0}, {}, 30);
    b.caste = 6;  // a raider: no friend of the shooter
    fire_beam(a);
    EXPECT_EQ(b.hull, 999);
    EXPECT_NEAR(a.gun_mounts[0].beam_end.x, 450, 1e-6);  // where the beam met the sphere
    // A timer is started on the mount when its beam strikes.
    EXPECT_EQ(a.gun_mounts[0].timer, 50);
    table = saved;
    clear();
}

TEST_F(CollisionWorld, AGunBeamPassesThroughItsShootersOwnMissileButNotAnothers) {
    ObjectData beam_kind;
    beam_kind.shot_damage = 0;
    std::vector<ObjectData>& table = object_data();
    const std::vector<ObjectData> saved = table;
    table.assign(1, beam_kind);
    struct Case {
        const char* what;
        bool own;
    } cases[] = {{"the shooter's missile ahead of its guns", true}, {"another craft's missile", false}};
    for (const Case& c : cases) {
        DynamicObject a, other, m, b;
        make(a, ship, {0, 0, 0});
        make(other, ship, {0, 5000, 0});
        // The missile is at 200 and the target at 800 on the same line, so the beam always comes
        // to the missile first.
        make(m, missile, {200, 0, 0}, {}, 5);
        m.home = c.own ? &a : &other;
        make(b, ship, {800, 0, 0}, {}, 30);
        PlayerCraft = &a;  // the player's guns
        fire_beam(a);
        // Exactly one of the two loses a point: a beam that strikes something ends there and does
        // not reach what lies behind.
        EXPECT_EQ(m.hull, c.own ? 1000 : 999) << c.what;
        EXPECT_EQ(b.hull, c.own ? 999 : 1000) << c.what;
        PlayerCraft = nullptr;
        clear();
    }
    table = saved;
}

TEST_F(CollisionWorld, ARaidersShotPassesItsWingmanAndTheirTargetIsHit) {
    struct Case {
        const char* what;
        bool player_fires, wingman_hit;
    } cases[] = {
        {"a raider fires past its wingman", false, false},
        {"the player's shot hits whatever it meets", true, true},
    };
    for (const Case& c : cases) {
        DynamicObject shooter, wingman;
        make(shooter, ship, {0, 0, 0});
        // Stands at 300, inside the shot's way from 100 to 500, so a miss can only come from the
        // friendship rule.
        make(wingman, ship, {300, 0, 0}, {}, 20);
        for (DynamicObject* o : {&shooter, &wingman}) {
            o->race = 10;
            o->caste = 6;  // raiders of one race: friends by caste
        }
        // Friendship counts only for shots not fired by the player. Race and caste are the same in
        // both cases, and only this pointer differs.
        PlayerCraft = c.player_fires ? &shooter : nullptr;
        Projectile s;
        fire(s, {100, 0, 0}, {500, 0, 0}, 90);
        s.home = &shooter;
        pass();
        EXPECT_EQ(wingman.hull < 1000, c.wingman_hit) << c.what;
        PlayerCraft = nullptr;
        clear();
    }
}

// A turret's beam leaves from its mount on the hull: the own hull stops it only where the beam
// crosses it (aimed through the ship); aimed away it reaches its target and stays open, frame
// after frame, hurting it. The hull is a model's box (faces at x = +-100) or, without a model,
// the ship's sphere (radius 180).
TEST_F(CollisionWorld, ATurretBeamIsStoppedByItsOwnHullOnlyWhereItCrossesIt) {
    ObjectData beam_kind;
    // Unlike the beam tests above, this one lets time pass, and the damage is given per second.
    beam_kind.shot_damage = 1000;
    beam_kind.reload_time = 700;
    std::vector<ObjectData>& table = object_data();
    const std::vector<ObjectData> saved = table;
    table.assign(1, beam_kind);
    auto hull = load(plain_box_node("hull", Vector3(0, 0, 0), Vector3(100, 100, 100)));
    struct Case {
        const char* what;
        bool model;
        Vector3d mount;
        double target_x;
        bool stopped;
    } cases[] = {
        {"mounted on the hull's face, aimed away", true, {100, 0, 0}, 800, false},
        {"mounted inside the hull, aimed out through it", true, {50, 0, 0}, 800, false},
        {"mounted on the hull's face, aimed through the ship", true, {100, 0, 0}, -800, true},
        {"outside the hull, aimed back through it", true, {150, 0, 0}, -800, true},
        {"inside the sphere of a ship without a model, aimed away", false, {100, 0, 0}, 800, false},
        {"inside the sphere of a ship without a model, aimed across it", false, {100, 0, 0}, -800, false},
        {"outside the sphere of a ship without a model, aimed back through it", false, {300, 0, 0}, -800, true},
    };
    // With a model, the hull stops the beam only where it enters through a face, so a mount inside
    // can fire outward. With a bare sphere of 180, a mount inside is never blocked, even when it
    // fires across the ship, while one outside at 300 is blocked when it aims back through.
    for (const Case& c : cases) {
        DynamicObject a, b;
        // The sphere of 180 reaches past the box's faces at 100, so mounts at 50, 100 and 150 all
        // lie inside it. With a model, the box has to decide, not the sphere.
        make(a, ship, {0, 0, 0}, {}, 180);
        a.model = c.model ? hull.get() : nullptr;
        make(b, ship, {c.target_x, 0, 0}, {}, 30);
        b.caste = 6;  // a raider: no friend of the shooter
        TurretRecord t;
        t.weapon_kind = 0;
        t.beam_time = 100;
        t.target = &b;
        t.beam_start = c.mount;
        a.turrets.push_back(t);
        Clock.frame_time = 100;
        int32_t hull = b.hull;
        // Three frames, because a beam could reach its target once and still be shut off
        // afterwards. The beam's end is set again each time, as the pass shortens it to the point
        // of contact.
        for (int frame = 1; frame <= 3; ++frame) {
            a.turrets[0].beam_end = {c.target_x > 0 ? 5000.0 : -5000.0, 0, 0};  // as each update aims it
            pass();
            const TurretRecord& r = a.turrets[0];
            // A blocked beam is shut off in the first frame: its time is cleared, the weapon
            // starts to reload with the kind's 700 and the target is dropped. There is nothing
            // left to follow, so the loop ends.
            if (c.stopped) {
                EXPECT_EQ(r.beam_time, 0) << c.what;
                EXPECT_EQ(r.reload, 700) << c.what;
                EXPECT_EQ(r.ready_count, 300) << c.what;
                EXPECT_EQ(r.target, nullptr) << c.what;
                EXPECT_EQ(b.hull, 1000) << c.what;
                break;
            }
            // The pass leaves the remaining beam time alone although a frame of 100 goes by.
            EXPECT_EQ(r.beam_time, 100) << c.what << ", frame " << frame;
            EXPECT_EQ(r.target, &b) << c.what;
            EXPECT_NEAR(std::fabs(r.beam_end.x), std::fabs(c.target_x) - 50, 1e-6) << c.what;  // the target's sphere
            EXPECT_LT(b.hull, hull) << c.what << ", frame " << frame;  // burnt again
            // The next frame is compared with this value, so each frame has to add damage of its
            // own.
            hull = b.hull;
        }
        clear();
    }
    // Clock and table are global, so both go back to what they were.
    Clock.frame_time = 0;
    table = saved;
}

// ---- Ground, lead aim ----

TEST_F(CollisionWorld, GroundBelowFindsADeckAndOtherwiseTheTerrain) {
    // Model y is object z: a deck 100 high round the object's centre.
    auto deck = load(plain_box_node("deck", Vector3(0, 0, 0), Vector3(300, 50, 300)));
    DynamicObject pad;
    // The pad's centre is at z = 500 and the deck reaches 50 above it, which gives the height of
    // 550 expected below. The point at x = 1100 is within the deck's half width of 300.
    make(pad, ship, {1000, 2000, 500}, {}, 400);
    pad.model = deck.get();
    const float h = ground_height_below(&space, {1100, 2000, 800}, {0, 0, -1e9}, &pad);
    // Besides the returned height, the call leaves the object it met and the surface normal in
    // globals.
    EXPECT_EQ(deck_hit, &pad);
    EXPECT_NEAR(h, 550, 1e-2);
    EXPECT_NEAR(ground_normal.z, 1, 1e-6);
    // Beside the deck, and without an object: the terrain (flat at 0 here).
    EXPECT_EQ(ground_height_below(&space, {5000, 2000, 800}, {0, 0, -1e9}, &pad), 0.0f);
    // A miss has to clear the global, or a caller would take the terrain for the last deck.
    EXPECT_EQ(deck_hit, nullptr);
    // Meets the deck again so that deck_hit is set. Otherwise the last check could not tell a call
    // that clears it from one that leaves it alone.
    ground_height_below(&space, {1100, 2000, 800}, {0, 0, -1e9}, &pad);
    EXPECT_EQ(ground_height_below(&space, {1100, 2000, 800}, {0, 0, -1e9}, nullptr), 0.0f);
    EXPECT_EQ(deck_hit, nullptr);
}

TEST_F(CollisionWorld, AWorldLineFindsTheNodeItMeetsFirst) {
    // The sun's line from the eye: blocked by the deck above it, clear beside it or pointing away.
    auto deck = load(plain_box_node("deck", Vector3(0, 0, 0), Vector3(300, 50, 300)));
    DynamicObject pad;
    make(pad, ship, {1000, 2000, 500}, {}, 400);
    pad.model = deck.get();
    // The third argument is an extent from the start point, not an end point: the last two lines
    // with a deck differ only in its sign. The eye at z = 0 meets the deck's underside at 450. The
    // model has a single node, its root, so the node found is the model itself.
    EXPECT_EQ(object_segment_node(&pad, {1100, 2000, 0}, {0, 0, 20000}), deck.get());
    EXPECT_EQ(object_segment_node(&pad, {5000, 2000, 0}, {0, 0, 20000}), nullptr);
    EXPECT_EQ(object_segment_node(&pad, {1100, 2000, 0}, {0, 0, -20000}), nullptr);
    // Without a model there is no node to return, even though the line still passes through the
    // pad's sphere.
    pad.model = nullptr;
    EXPECT_EQ(object_segment_node(&pad, {1100, 2000, 0}, {0, 0, 20000}), nullptr);
}

TEST(Intercept, LeadAimMeetsTheTargetOrFailsWhenItIsTooFast) {
    // The target starts 1000 away along x and moves across. At 60 against a shot speed of 100,
    // sqrt(100² - 60²) = 80 is left for closing in, which takes 12.5 and puts the aim at y = 750.
    // At 100 or more nothing is left and there is no solution.
    struct Case {
        Vector3d target_velocity;
        float speed;
        bool solved;
        double time;
    } cases[] = {
        {{0, 0, 0}, 100, true, 10.0},
        {{0, 60, 0}, 100, true, 1000.0 / 80.0},
        {{0, 100, 0}, 100, false, 0},
        {{0, 150, 0}, 100, false, 0},
    };
    for (const Case& c : cases) {
        Vector3d aim{-1, -1, -1};
        float t = -1;
        EXPECT_EQ(intercept_point(&aim, &t, {1000, 0, 0}, c.target_velocity, {0, 0, 0}, c.speed), c.solved);
        if (!c.solved) continue;
        EXPECT_NEAR(t, c.time, 1e-4);
        EXPECT_NEAR(aim.y, c.target_velocity.y * c.time, 1e-2);
    }
    // Both outputs are optional, so a caller can ask just whether a solution exists.
    EXPECT_TRUE(intercept_point(nullptr, nullptr, {1, 0, 0}, {}, {}, 5));
}

// ---- The pruned pass gives the all-pairs results ----

TEST_F(CollisionWorld, PrunedPassMatchesTheAllPairsPass) {
    for (int seed = 1; seed <= 6; ++seed) {
        // Both sets live until the end of the iteration, because they are compared after the
        // second run. Missiles also point to other objects of their own run.
        std::vector<std::unique_ptr<DynamicObject>> runs[2];
        std::vector<std::unique_ptr<Projectile>> shots[2];
        for (int run = 0; run < 2; ++run) {
            space.objects = space.objects_tail = nullptr;  // run 0's objects stay the test's
            space.transients = nullptr;
            // The same seed before each build gives both runs the same region. The order in which
            // the arguments of make draw their numbers is up to the compiler, but both runs go
            // through the same code and get the same order.
            kvl::srand(static_cast<uint32_t>(seed));
            auto coord = [] { return static_cast<double>(kvl::rand() % 4000); };
            for (int i = 0; i < 120; ++i) {
                auto o = std::make_unique<DynamicObject>();
                const int k = kvl::rand() % 10;
                make(*o, k == 0 ? missile : k == 1 ? mine : ship, {coord(), coord(), coord() / 8},
                     {static_cast<double>(kvl::rand() % 400 - 200), static_cast<double>(kvl::rand() % 400 - 200), 0},
                     static_cast<float>(5 + kvl::rand() % 60));
                // The launcher comes from the objects already made in this run. The check on i
                // avoids a remainder by zero and leaves a missile in first place without an owner.
                if (k == 0 && i > 0) o->home = runs[run][static_cast<size_t>(kvl::rand() % i)].get();
                runs[run].push_back(std::move(o));
            }
            for (int i = 0; i < 40; ++i) {
                auto s = std::make_unique<Projectile>();
                const Vector3d from{coord(), coord(), coord() / 8};
                fire(*s, from, {from.x + 300, from.y, from.z}, static_cast<int16_t>(1 + kvl::rand() % 20));
                shots[run].push_back(std::move(s));
            }
            // Starts the pass itself from equal random states. Damage draws random numbers, so the
            // pruned pass must handle the touching pairs in the same order as the full one, or
            // later draws would shift and the results drift apart.
            kvl::srand(99);
            // Run 0 is pruned and run 1 tests all pairs.
            CollisionBroadPhase = run == 0;
            pass();
        }
        int touched = 0;
        for (size_t i = 0; i < runs[0].size(); ++i) {
            const DynamicObject& x = *runs[0][i];
            const DynamicObject& y = *runs[1][i];
            // Compared for exact equality: pruning may skip pairs that cannot touch but must not
            // alter the arithmetic of those that do.
            EXPECT_EQ(x.velocity.x, y.velocity.x) << seed << " " << i;
            EXPECT_EQ(x.velocity.y, y.velocity.y) << seed << " " << i;
            EXPECT_EQ(x.hull, y.hull) << seed << " " << i;
            EXPECT_EQ(x.life_state, y.life_state) << seed << " " << i;
            EXPECT_EQ(x.tumble_rate, y.tumble_rate) << seed << " " << i;
            // Only whether there was a hit can be compared, since the pointers lead to objects of
            // different runs.
            EXPECT_EQ(x.last_hit_by != nullptr, y.last_hit_by != nullptr) << seed << " " << i;
            if (x.last_hit_by) ++touched;
        }
        for (size_t i = 0; i < shots[0].size(); ++i)
            EXPECT_EQ(shots[0][i]->lifetime, shots[1][i]->lifetime) << seed << " shot " << i;
        EXPECT_GT(touched, 0) << seed;  // the regions are crowded enough to collide
        // clear() walks the region's list, which by now holds only the second run's objects, so
        // the marks of both runs are freed through the vectors.
        for (auto& run : runs)
            for (auto& o : run) damage_marks_free(o->damage_marks);
        // The objects are destroyed at the end of this iteration, so the region must let go of
        // them first.
        space.objects = space.objects_tail = nullptr;
        space.transients = nullptr;
    }
}

}  // namespace
