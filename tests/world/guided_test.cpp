// Guided weapons: homing with its lead, decoys (EMD) and jinks, the speed rules, coasting after
// the target is lost, the strike on a planet surface over a fake terrain, and the blasts of
// exploding objects (size steps, piece counts, missing shot or fragment classes).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/options.h"
#include "core/random.h"
#include "core/view_state.h"
#include "gfx/zqModel.h"
#include "regions/region.h"
#include "world/class.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/alliance.h"
#include "world/guided.h"
#include "world/model_group.h"
#include "world/objects.h"
#include "world/region_step.h"
#include "world/update.h"
#include "world/world_events.h"
#include "support/support.h"

namespace {

Vector3d nose(const DynamicObject& o) { return {o.placement.rot[0][0], o.placement.rot[1][0], o.placement.rot[2][0]}; }

// The game log written to a temporary file; lines() reads what was written.
struct LogCapture {
    FILE* f = std::tmpfile();
    explicit LogCapture(int level) { game_log_set(f, level); }
    ~LogCapture() {
        game_log_set(nullptr, 0);
        std::fclose(f);
    }
    int count(const std::string& text) {
        std::fflush(f);
        std::rewind(f);
        std::string all;
        char buf[512];
        while (std::fgets(buf, sizeof buf, f)) all += buf;
        return static_cast<int>(testsupport::count_of(all, text));
    }
};

class Guided : public ::testing::Test {
protected:
    void SetUp() override {
        sine_table_build();
        kvl::srand(11);
        Clock = FrameClock{};
        Clock.frame_time = 100;
        PlayerCraft = nullptr;
        CameraSweepState = 0;
        NearestMissileDistance = 1e30f;
        Options = GameOptions{};
        game_log_set(nullptr, 0);
        missile_kind.type_code = 13;
        missile_kind.behaviour_flags = 0x4000;
        missile_kind.max_thrust = 3000;
        missile_kind.cruise_speed = 2000;
        missile_kind.min_speed = 500;
        missile_kind.accel_factor = 0.5f;
        missile_kind.shot_lifetime = 30000;
        missile_kind.max_range = 1000;
        craft_kind.type_code = 22;
        missile = DynamicObject{};
        target = DynamicObject{};
        place(missile, missile_kind, {0, 0, 0});
        place(target, craft_kind, {3000, 0, 0});
        missile.order = kOrderStrike;
        missile.order_target_set(&target);
        missile.lifetime = 15000;  // flown 15 s
        missile.hit_timer = 0;
    }
    void TearDown() override {
        guided_ground() = nullptr;
        world_hooks() = WorldHooks{};
        space.objects = space.objects_tail = nullptr;
        ground.objects = ground.objects_tail = nullptr;
        CameraSweepState = 0;
        ViewTarget = nullptr;
        game_log_set(nullptr, 0);
    }
    void place(DynamicObject& o, ObjectData& k, const Vector3d& at, RegionRecord* r = nullptr) {
        o.Construct(r ? r : &space, 0, nullptr, 0, 0);
        o.flags |= kFlagDynamic;
        o.object_data = o.object_data_p = &k;
        o.radius = 5;
        o.position_set(at);
        o.prev_position = at;
        o.names[0] = "Object";
        o.order = kOrderHold;
    }
    RegionRecord space, ground;
    ObjectData missile_kind, craft_kind;
    DynamicObject missile, target;
};

// ---- Homing ----

TEST_F(Guided, TheLeadDependsOnTheDistanceToAMovingTarget) {
    // The target moves along +Y. Far away the weapon aims ahead of it (up to 2 s of its motion),
    // between 500 and 1000 a little behind it, within 500 straight at it.
    struct Case { double distance; int side; } cases[] = {{3000, +1}, {1500, +1}, {750, -1}, {400, 0}, {500, 0}};
    for (const Case& c : cases) {
        SetUp();
        target.position_set({c.distance, 0, 0});
        target.velocity = {0, 100, 0};
        guided_weapon_step(&missile, 0);
        const double y = nose(missile).y;
        if (c.side == 0) EXPECT_NEAR(y, 0.0, 1e-6) << "distance " << c.distance;
        else EXPECT_GT(y * c.side, 1e-4) << "distance " << c.distance;
        EXPECT_FLOAT_EQ(missile.goal_distance, static_cast<float>(c.distance));
        EXPECT_EQ(missile.autopilot, kAutoFollow);
    }
}

TEST_F(Guided, TheSpeedRulesByTurnAndDistance) {
    // Thrust is the speed change of this step: (target speed - speed) x acceleration x dt / 1000.
    missile.velocity = {1000, 0, 0};
    guided_weapon_step(&missile, 100);  // aligned, far: both rules hold, the slow-down comes last
    EXPECT_NEAR(missile.thrust, (2000 - 1000) * 0.5 * 0.1, 1e-3);

    SetUp();
    target.position_set({108, 0, 0});  // aligned and within 10 of the working position: neither rule
    missile.velocity = {1000, 0, 0};
    guided_weapon_step(&missile, 100);
    EXPECT_EQ(missile.thrust, 0.0f);

    SetUp();
    target.position_set({-3000, 0, 0});  // behind the nose: slowing down
    missile.velocity = {1000, 0, 0};
    guided_weapon_step(&missile, 100);
    EXPECT_NEAR(missile.thrust, (2000 - 1000) * 0.5 * 0.1, 1e-3);
    EXPECT_GT(std::fabs(nose(missile).z), 1e-3) << "far behind, the weapon rolls about its Y axis";

    SetUp();
    target.position_set({400, 300, 0});  // a sharp turn (E at least 301) near the target: slow
    missile.velocity = {1000, 0, 0};
    guided_weapon_step(&missile, 100);   // from the working position (100, 0, 0)
    const double t = std::sqrt(2.0) * 300 / 1000;
    EXPECT_NEAR(missile.thrust, (500 + (2000 - 500) * t - 1000) * 0.5 * 0.1, 1e-2);
}

TEST_F(Guided, WithoutATargetTheWeaponOnlyMoves) {
    missile.order_target_set(nullptr);
    missile.velocity = {100, 0, 0};
    missile.thrust = 5;  // speed change of the last step
    guided_weapon_step(&missile, 1000);
    EXPECT_EQ(missile.thrust, 0.0f);
    EXPECT_NEAR(missile.position.x, 105.0, 1e-6);
    EXPECT_TRUE(space.flags & kRegionShots);
}

TEST_F(Guided, AWeaponHomingOnThePlayerWarnsTheCockpit) {
    FleetCraftRecord& player = fleet_craft(kSlotFirstFighter);
    player.Construct(&space, 0, nullptr, 0, 0);
    player.flags |= kFlagDynamic;
    player.object_data = player.object_data_p = &craft_kind;
    player.position_set({2000, 0, 0});
    player.missile_warnings[0] = player.missile_warnings[1] = 0;
    player.missile_warning_flags[0] = player.missile_warning_flags[1] = 0;
    PlayerCraft = &player;
    missile.order_target_set(&player);
    missile_kind.weapon_category = 6;
    guided_weapon_step(&missile, 0);
    EXPECT_FLOAT_EQ(NearestMissileDistance, 2000.0f);
    EXPECT_EQ(player.missile_warnings[0], 1);
    EXPECT_EQ(player.missile_warnings[1], 1);
    EXPECT_EQ(player.missile_warning_flags[0], 0);
    EXPECT_EQ(player.missile_warning_flags[1], 1);
    PlayerCraft = nullptr;
    player.region = nullptr;
}

// ---- Decoys and jinks ----

TEST_F(Guided, ATargetSwitchesItsEmdOnOnceAndNeverWithoutShields) {
    LogCapture log(2);
    // Only a craft of a caste that fights back uses its weapons and decoys.
    const int8_t aggression = caste_aggression[target.caste];
    caste_aggression[target.caste] = 2;
    target.position_set({1500, 0, 0});
    target.shield = 100;
    for (int i = 0; i < 300; ++i) guided_weapon_step(&missile, 0);
    EXPECT_TRUE(target.state_bits & kStateEmd);
    EXPECT_EQ(log.count("EMD enabled"), 1);
    EXPECT_GT(target.jink_time, 0) << "the fighter jinks as its EMD comes on";

    SetUp();
    target.position_set({1500, 0, 0});
    target.shield = 0;
    for (int i = 0; i < 300; ++i) guided_weapon_step(&missile, 0);
    EXPECT_FALSE(target.state_bits & kStateEmd);

    // Not within ten seconds of launch, not beyond 3000 (lead factor 2).
    for (auto [lifetime, distance] : {std::pair{21000, 1500.0}, std::pair{5000, 3500.0}}) {
        SetUp();
        target.position_set({distance, 0, 0});
        target.shield = 100;
        missile.lifetime = lifetime;
        for (int i = 0; i < 300; ++i) guided_weapon_step(&missile, 0);
        EXPECT_FALSE(target.state_bits & kStateEmd) << lifetime << " " << distance;
    }
    caste_aggression[target.caste] = aggression;
}

TEST_F(Guided, OnlyFightersJinkAndNotTwiceAtOnce) {
    target.jink();
    EXPECT_GE(target.jink_time, 500);
    EXPECT_LT(target.jink_time, 1500);
    EXPECT_GE(target.jink_mode, 1);
    EXPECT_LE(target.jink_mode, 10);
    const int32_t running = target.jink_time;
    target.jink();
    EXPECT_EQ(target.jink_time, running);

    DynamicObject station;
    ObjectData station_kind;
    station_kind.type_code = 26;
    place(station, station_kind, {});
    station.jink();
    EXPECT_EQ(station.jink_time, 0);

    SetUp();
    Options.jink = false;
    target.jink();
    EXPECT_EQ(target.jink_time, 0);
}

// ---- Coasting ----

TEST_F(Guided, ACoastingWeaponSpeedsUpAlongItsNose) {
    missile.velocity = {1000, 0, 0};
    missile.thrust = 1000;
    guided_weapon_coast(&missile, 100);
    const double gain = 100 * (3000 - 1000) * 0.001 * 0.5 / 100;
    EXPECT_NEAR(missile.thrust, gain, 1e-4);
    EXPECT_NEAR(missile.velocity.x, 1000 + gain, 1e-3);
    EXPECT_NEAR(missile.position.x, 100.0, 1e-9) << "it moves by the velocity it had";

    // Over a planet surface it strikes the ground that comes up to it.
    ground.surface = 7;
    place(missile, missile_kind, {0, 0, 20}, &ground);
    missile.velocity = {0, 0, -100};
    guided_ground() = [](double, double, bool* valid) {
        if (valid) *valid = true;
        return 12.0f;
    };
    guided_weapon_coast(&missile, 100);
    EXPECT_EQ(missile.lifetime, kLifetimeStruck);
}

// ---- The strike on a surface ----

TEST_F(Guided, TheStrikeFallsAndDestroysWhatLiesNearItsPoint) {
    ground.surface = 7;
    guided_ground() = [](double, double, bool* valid) {
        if (valid) *valid = true;
        return 0.0f;
    };
    place(missile, missile_kind, {0, 0, 1900}, &ground);
    missile.order = kOrderOtsTargetLock;
    missile.surface_point = {0, 0, 0};
    missile.velocity = {0, 0, -5000};
    missile.gun_recharge = 0;
    DynamicObject near_one, middle, far_one;
    for (auto [o, x] : {std::pair{&near_one, 50.0}, std::pair{&middle, 500.0}, std::pair{&far_one, 1500.0}}) {
        place(*o, craft_kind, {x, 0, 0}, &ground);
        region_object_insert(ground, o, nullptr);
    }
    region_object_insert(ground, &missile, nullptr);
    int flashes = 0;
    static int* flash_count = nullptr;
    flash_count = &flashes;
    world_hooks().screen_flash = [](int) { ++*flash_count; };
    CameraSweepState = 1;

    guided_weapon_step(&missile, 100);  // 1400 above the point: the descent camera
    EXPECT_EQ(CameraSweepState, 2);
    EXPECT_TRUE(near_one.is_live());
    guided_weapon_step(&missile, 100);  // 900: flash, blast, everything within 100 (not at 100)
    EXPECT_EQ(flashes, 1);
    EXPECT_EQ(CameraSweepState, 3);
    EXPECT_FALSE(near_one.is_live());
    EXPECT_TRUE(middle.is_live());
    guided_weapon_step(&missile, 100);  // 400: blast timer ran out again, reach 600
    EXPECT_EQ(flashes, 1) << "the flash comes once";
    EXPECT_FALSE(middle.is_live());
    guided_weapon_step(&missile, 100);  // below the point: everything within range, gone
    EXPECT_TRUE(far_one.is_live());
    EXPECT_EQ(missile.life_state, kLifeVanished);
    ground.objects = ground.objects_tail = nullptr;
}

TEST_F(Guided, TheStrikeWaitsWhileTheGroundIsUnknownOrFarBelow) {
    ground.surface = 7;
    bool known = false;
    static bool* known_p = nullptr;
    known_p = &known;
    guided_ground() = [](double, double, bool* valid) {
        if (valid) *valid = *known_p;
        return 0.0f;
    };
    place(missile, missile_kind, {0, 0, 3000}, &ground);
    missile.order = kOrderOtsTargetLock;
    missile.velocity = {0, 0, -1000};
    missile.gun_recharge = 500;
    CameraSweepState = 1;
    guided_weapon_step(&missile, 100);  // 2900: above twice the range
    known = true;
    guided_weapon_step(&missile, 100);  // 2800
    EXPECT_EQ(CameraSweepState, 1);
    EXPECT_EQ(missile.gun_recharge, 500);
    missile.position_set({0, 0, 1500});
    known = false;
    guided_weapon_step(&missile, 100);
    EXPECT_EQ(CameraSweepState, 1) << "no valid height, no descent";
    known = true;
    guided_weapon_step(&missile, 100);
    EXPECT_EQ(CameraSweepState, 2);
    EXPECT_EQ(missile.gun_recharge, 400);
}

// ---- Blasts ----

TEST(Blast, SizeStepsByTwiceTheRadius) {
    struct Case { float radius; int step; } cases[] = {
        {0.4f, 0}, {0.5f, 0}, {1.6f, 1}, {6.5f, 2}, {18.5f, 3}, {61.5f, 4}, {184.0f, 5}, {612.0f, 5}, {612.5f, 6}, {700.0f, 6},
    };
    for (const Case& c : cases) EXPECT_EQ(blast_size_step(c.radius), c.step) << c.radius;
}

// A table with a ship, one shot class per kind of the blast tables and the fragments; missing
// names the classes left out.
class BlastWorld : public ::testing::Test {
protected:
    void build(const std::vector<std::string>& missing) {
        std::vector<ObjectData> recs(1);
        std::vector<ObjectKindName> names = {{"RANDOM.3D", "random", 0}};
        std::vector<ClassDesc> classes;
        auto add = [&](const std::string& name, int16_t type) {
            ObjectData d;
            d.type_code = type;
            d.shot_lifetime = 1000;
            recs.push_back(d);
            names.push_back({name + ".3D", name, 0});
            bool left_out = false;
            for (const std::string& m : missing) left_out = left_out || m == name;
            if (!left_out)
                classes.push_back({name, static_cast<int16_t>(classes.size() + 1), static_cast<int16_t>(recs.size() - 1), {}, {}});
        };
        add("SHIP", 23);
        for (char c : std::string("SMLH"))
            for (int i = 1; i <= 5; ++i) add(std::string("SHOT") + c + std::to_string(i), 12);
        for (int i = 0; i < 7; ++i) add("FRAG" + std::to_string(i), 14);
        objects_parse(objects_file_write(recs, names, 0), "objects.dat");
        class_parse(class_file_write(classes), "objclass.dat");
        blast_kinds_reset();
        region.group = &group;
        ship.Construct(&region, 1, nullptr, 0, 0);
        ship.flags |= kFlagDynamic;
        ship.object_data = ship.object_data_p = &object_data()[1];
        ship.radius = 20;  // size step 3: shots of the L row, fragments FRAG3
    }
    void TearDown() override {
        for (RegionObject* t = region.transients; t;) {
            RegionObject* next = t->next;
            delete t->model;
            delete t;
            t = next;
        }
        region.transients = nullptr;
        class_free();
        objects_free();
        blast_kinds_reset();
        CameraSweepState = 0;
    }
    // Counts the pieces by kind name prefix.
    std::pair<int, int> pieces() {
        int shots = 0, fragments = 0;
        for (RegionObject* t = region.transients; t; t = t->next) {
            const std::string& n = object_kind_names()[static_cast<size_t>(t->kind)].model_file;
            EXPECT_TRUE(t->flags & kFlagFragment);
            if (n.rfind("FRAG", 0) == 0) {
                ++fragments;
                EXPECT_EQ(n, "FRAG3.3D");
                EXPECT_GE(t->tumble_rate, 100000);
            } else {
                ++shots;
                EXPECT_EQ(n.rfind("SHOTL", 0), 0u) << n;
            }
        }
        return {shots, fragments};
    }
    ModelGroup group;
    RegionRecord region;
    DynamicObject ship;
};

TEST_F(BlastWorld, ABlastThrowsFortyPiecesPerSizeClass) {
    build({});
    LogCapture log(1);
    blast_create(&ship);
    const auto [shots, fragments] = pieces();
    EXPECT_EQ(shots + fragments, 5 * 40);
    EXPECT_GT(shots, 0);
    EXPECT_GT(fragments, 0);
    EXPECT_EQ(log.count("creating blast"), 1);
}

// The draws of a blast, replayed: the share draw; in the shared case (rand() % 4 != 0) one shot
// kind and one speed; then per piece a direction, in the other case its own shot kind and speed,
// the shot-or-fragment draw, and for a fragment its tumble rate, tumble axis and two turns. The
// generator's next value after the blast shows that nothing more was drawn.
TEST_F(BlastWorld, APerPieceBlastMakesNoSharedDraws) {
    build({});
    bool seen[2] = {false, false};
    for (unsigned seed = 1; seed <= 8; ++seed) {
        kvl::srand(seed);
        const bool shared = kvl::rand() % 4 != 0;
        if (shared) {
            kvl::rand();
            kvl::rand();
        }
        for (int i = 0; i < 5 * 40; ++i) {
            kvl::rand();  // direction
            if (!shared) {
                kvl::rand();
                kvl::rand();
            }
            if ((kvl::rand() & 1) != 0) {  // a fragment
                for (int k = 0; k < 4; ++k) kvl::rand();
            }
        }
        const int next = kvl::rand();
        kvl::srand(seed);
        blast_create(&ship);
        EXPECT_EQ(kvl::rand(), next) << "seed " << seed << (shared ? " shared" : " per piece");
        seen[shared ? 1 : 0] = true;
        TearDown();
        build({});
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "both cases were met";
}

TEST_F(BlastWorld, MissingClassesMakeNoPiecesOfTheirKind) {
    build({"FRAG3", "SHOTL1", "SHOTL2", "SHOTL3", "SHOTL4", "SHOTL5"});
    blast_create(&ship);
    EXPECT_EQ(region.transients, nullptr);
    TearDown();
    build({"FRAG3"});
    blast_create(&ship);
    const auto [shots, fragments] = pieces();
    EXPECT_GT(shots, 0);
    EXPECT_EQ(fragments, 0);
}

TEST_F(BlastWorld, NoBlastForWeaponsSizeClassZeroOrWhileTheStrikeCameraRuns) {
    build({});
    ObjectData weapon = *ship.object_data;
    weapon.type_code = 7;
    ship.object_data = &weapon;
    blast_create(&ship);
    ObjectData tiny = weapon;
    tiny.type_code = 30;  // size class from behaviour bit 14: 0
    ship.object_data = &tiny;
    blast_create(&ship);
    ship.object_data = ship.object_data_p;
    CameraSweepState = 2;
    blast_create(&ship);
    EXPECT_EQ(region.transients, nullptr);
}

TEST_F(BlastWorld, TheExplosionThrowsItsBlastOnceAtTheBlastMoment) {
    build({});
    ship.model = new zqModel;
    ship.life_state = kLifeExploding;
    ship.model->StartExplosion();
    ship.explosion_tick(100);
    const int first = pieces().first + pieces().second;
    EXPECT_EQ(first, 200);
    EXPECT_EQ(ship.life_state, 1) << "a second of the model's clock";
    ship.explosion_tick(100);
    EXPECT_EQ(pieces().first + pieces().second, first);
    EXPECT_EQ(ship.life_state, 2);
    delete ship.model;
    ship.model = nullptr;

    DynamicObject live;
    live.model = new zqModel;
    live.model->StartExplosion();
    live.explosion_tick(100);
    EXPECT_EQ(live.life_state, kLifeLive);
    delete live.model;
    live.model = nullptr;
}

}  // namespace
