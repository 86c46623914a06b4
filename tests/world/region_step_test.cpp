// The region step: the fixed order of one step, tow locks, the guided-weapon counts, shot
// ageing and motion, the player's weapon release, the camera sweep, and the choice of the
// regions the flight loop steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hud/hud_world.h"
#include "hud/view.h"
#include "regions/region.h"
#include "core/types.h"
#include "world/collision.h"
#include "world/npc_weapons.h"
#include "regions/script_handlers.h"
#include "world/info_services.h"
#include "world/formation.h"
#include "world/dyn_ai.h"
#include "world/tow_dock.h"
#include "shell/mainloop.h"
#include "shell/zqmain.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/region_step.h"

namespace {

// Runs region_step on a small region whose services are replaced by recorders, so the order of a
// step's phases can be read from the strings in log. The tests steer the step through object
// fields such as lifetime, tow_target, home and launch_request, then compare the log and the lists
// that remain. Objects made by add and shot live on the heap and belong to the region's lists: the
// purge removes some during a step, and TearDown deletes the rest and resets the globals. The last
// test goes one level up, to the choice of regions.
class RegionStep : public ::testing::Test {
protected:
    void SetUp() override {
        region_array().resize(2);
        region().index = 1;
        region().name = "STEPZ";
        region_live_head() = &region();
        auto& s = region_step_services();
        s.update = [this](DynamicObject* o, int32_t dt) {
            log.push_back("update " + name(o) + " " + std::to_string(dt));
            // Stands in for an update that wants to fire. The step answers the request with a
            // weapons call for the same object before it updates the next one.
            if (o->order_param == 1) FireRequest = 1;
        };
        s.npc_weapons = [this](DynamicObject* o) { log.push_back("weapons " + name(o)); };
        // The lists are counted at the moment of the call, so the numbers show whether dead
        // objects and shots were still linked when the pass ran.
        s.collisions = [this](DynamicObject* objects, RegionObject* shots) {
            int n = 0, m = 0;
            for (RegionObject* o = objects; o; o = o->next) ++n;
            for (RegionObject* o = shots; o; o = o->next) ++m;
            log.push_back("collisions " + std::to_string(n) + " " + std::to_string(m));
        };
        s.destroy = [this](RegionObject* o, RegionObject*, int) {
            log.push_back("destroy " + std::to_string(o->kind));
            // The object is only marked, not unlinked or freed, so it still counts in the
            // collision pass of the same step.
            o->life_state = kLifeVanished;
        };
        s.launch_weapon = [this](DynamicObject* o, int kind) { log.push_back("launch " + name(o) + " " + std::to_string(kind)); };
        s.release_allowed = [](DynamicObject*, int) { return true; };
        guided.behaviour_flags = 0x4000;
        guided.type_code = 5;
    }
    void TearDown() override {
        // The recorders capture this fixture, so they must be gone before it is destroyed.
        region_step_services() = RegionStepServices{};
        for (RegionRecord& r : region_array()) {
            // The head moves on before the delete, so no freed object is read. Whatever is still
            // linked gets deleted, so an object that is not on the heap must be taken out of the
            // list beforehand.
            while (DynamicObject* o = r.objects) {
                r.objects = static_cast<DynamicObject*>(o->next);
                delete o;
            }
            while (RegionObject* t = r.transients) {
                r.transients = t->next;
                delete t;
            }
        }
        region_live_head() = nullptr;
        regions_free();
        PlayerCraft = nullptr;
        ExternalCameraOn = 0;
        ViewTarget = nullptr;
        CameraSweepState = 0;
    }
    RegionRecord& region() { return region_array()[1]; }
    std::string name(const RegionObject* o) { return std::to_string(o->kind); }
    DynamicObject* add(int16_t kind) {
        auto* o = new DynamicObject;
        o->flags = kFlagRegionObject | kFlagDynamic;
        o->kind = kind;
        // Zero keeps the object alive for good, while a test that sets -1 has it purged at the end
        // of the step.
        o->lifetime = 0;
        region_object_insert(region(), o, nullptr);
        return o;
    }
    Projectile* shot(int16_t kind, int32_t lifetime) {
        auto* s = new Projectile;
        s->flags = kFlagRegionObject | kFlagProjectile;
        s->kind = kind;
        s->lifetime = lifetime;
        s->velocity = {1000, 0, 0};
        s->object_data_p = &plain;
        // Walks the links themselves rather than the shots, so an empty list needs no special case
        // and the shots stay in the order they were made.
        RegionObject** at = &region().transients;
        while (*at) at = &(*at)->next;
        *at = s;
        return s;
    }

    std::vector<std::string> log;
    ObjectData guided, plain;
};

TEST_F(RegionStep, RunsUpdatesWeaponsCollisionsAndPurgeInOrder) {
    DynamicObject* a = add(1);
    DynamicObject* b = add(2);
    b->order_param = 1;  // asks to weigh firing
    DynamicObject* dead = add(3);
    // Already expired, yet it is still updated and counted among the three objects of the
    // collision pass before it goes.
    dead->lifetime = -1;
    shot(7, 0);
    region_step(40, &region());
    EXPECT_EQ(log, (std::vector<std::string>{"update 1 40", "update 2 40", "weapons 2", "update 3 40", "collisions 3 1"}));
    // The purge came after the collision pass: the dead object is gone now.
    EXPECT_EQ(region().objects, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, nullptr);
    (void)dead;
}

TEST_F(RegionStep, EmptyRegionAndObjectsWithoutPatrolPointsStepQuietly) {
    region_step(40, &region());
    EXPECT_EQ(log, (std::vector<std::string>{"collisions 0 0"}));
    DynamicObject* o = add(1);
    o->order = kOrderPatrol;
    o->patrol_point_count = 3;  // counted, but no points were ever given
    region_step_services().update = nullptr;  // the game's own update
    region_step(40, &region());
    EXPECT_EQ(region().objects, o);
    // A null region must be tolerated: the call only has to return.
    region_step(40, nullptr);
}

TEST_F(RegionStep, TowedObjectIsMovedByItsTowerOnly) {
    DynamicObject* tower = add(1);
    DynamicObject* towed = add(2);
    // The lock needs both ends to agree: the tower names its target and the target names its
    // tower. While they do, the towed object gets no update of its own but still takes part in
    // collisions.
    tower->tow_target = towed;
    towed->towed_by = tower;
    region_step(40, &region());
    EXPECT_EQ(log, (std::vector<std::string>{"update 1 40", "collisions 2 0"}));
    EXPECT_EQ(towed->towed_by, tower);

    // The tower let go: the lock is lost and the object is free from the next step on.
    log.clear();
    // Only the tower's end is cleared. The next step finds the mismatch and drops towed_by, but
    // still skips the object's update, which resumes one step later.
    tower->tow_target = nullptr;
    region_step(40, &region());
    EXPECT_EQ(log, (std::vector<std::string>{"update 1 40", "collisions 2 0"}));
    EXPECT_EQ(towed->towed_by, nullptr);
    log.clear();
    region_step(40, &region());
    EXPECT_EQ(log, (std::vector<std::string>{"update 1 40", "update 2 40", "collisions 2 0"}));
}

TEST_F(RegionStep, GuidedWeaponCountsSetTheRegionBits) {
    struct Case {
        int launched, by26, by24;
        int16_t bits;
    };
    // Each limit is tested on both sides: more than 16 in all, more than 8 from homes of type 26,
    // more than 4 from homes of type 24. Nine from type 26 set only their own bit, since nine is
    // below the overall limit.
    const Case cases[] = {
        {16, 0, 0, 0},
        {17, 0, 0, kRegionManyGuided},
        {9, 9, 0, kRegionManyGuided26},
        {8, 8, 0, 0},
        {5, 0, 5, kRegionManyGuided24},
        {4, 0, 4, 0},
    };
    ObjectData carrier, station;
    carrier.type_code = 24;
    station.type_code = 26;
    for (const Case& c : cases) {
        // Gives every case a new region; weapons left from the case before would add to the
        // counts.
        TearDown();
        SetUp();
        DynamicObject* home26 = add(100);
        home26->object_data_p = &station;
        DynamicObject* home24 = add(101);
        home24->object_data_p = &carrier;
        DynamicObject* plain_home = add(102);
        DynamicObject* fleet_home = add(103);
        fleet_home->craft_slot = 0;
        for (int i = 0; i < c.launched; ++i) {
            DynamicObject* m = add(10);
            m->object_data_p = &guided;
            // The first by26 weapons belong to home26, the next by24 to home24 and the remainder
            // to plain_home, which counts only toward the total.
            m->home = i < c.by26 ? home26 : i < c.by26 + c.by24 ? home24 : plain_home;
        }
        // Launched by a fleet craft: never counted.
        for (int i = 0; i < 20; ++i) {
            DynamicObject* m = add(11);
            m->object_data_p = &guided;
            m->home = fleet_home;
        }
        // All three bits start set, so the step has to clear the ones that no longer apply as well
        // as set the others.
        region().flags = 0x0700;
        region_step(40, &region());
        EXPECT_EQ(region().flags & 0x0700, c.bits) << c.launched << " " << c.by26 << " " << c.by24;
        fleet_home->craft_slot = kSlotNone;
    }
}

TEST_F(RegionStep, ShotsAgeMoveAndExpire) {
    Projectile* unlimited = shot(1, 0);
    Projectile* ageing = shot(2, 100);
    Projectile* far = shot(3, 500);
    // One unit past 0x30000000 on a single axis is enough to be destroyed, although the shot has
    // plenty of lifetime left.
    far->position = {0, 0x30000001 * 1.0, 0};
    region_step(40, &region());
    EXPECT_DOUBLE_EQ(unlimited->position.x, 0.0) << "an unlimited shot is neither aged nor moved";
    EXPECT_EQ(unlimited->lifetime, 0);
    // 100 - 40 = 60 ms remain, and 1000 a second over 0.04 s moves the shot 40.
    EXPECT_EQ(ageing->lifetime, 60);
    EXPECT_DOUBLE_EQ(ageing->position.x, 40.0);
    EXPECT_NE(std::find(log.begin(), log.end(), "destroy 3"), log.end());
    EXPECT_LT(std::find(log.begin(), log.end(), "destroy 3"), std::find(log.begin(), log.end(), "collisions 0 3"))
        << "the shot beyond the world is destroyed before the collision pass";

    // The remaining 60 ms run out exactly. The result would be 0, the value that otherwise means
    // unlimited, and the shot must go all the same.
    region_step(60, &region());
    EXPECT_EQ(region().transients, unlimited) << "the expired shot was purged";
    EXPECT_EQ(unlimited->next, nullptr);
}

TEST_F(RegionStep, StruckShotTurnsIntoDrift) {
    Projectile* s = shot(4, kLifetimeStruck);
    region_step(40, &region());
    // The kLifetimeStruck value sends the shot to the destroy service, and being first in the log
    // puts that ahead of the collision pass.
    EXPECT_EQ(log.front(), "destroy 4");
    (void)s;
}

TEST_F(RegionStep, PlayerWeaponReleaseServesAndClearsTheRequest) {
    // The player's craft is its fleet record (static storage: taken out of the list again below,
    // and started from a fresh record, whatever an earlier test left in it).
    FleetCraftRecord& player = fleet_craft(kSlotCommandCraft);
    player = FleetCraftRecord{};
    fleet_craft_records_init();
    player.kind = 1;
    player.lifetime = 0;
    region_object_insert(region(), &player, nullptr);
    DynamicObject* other = add(2);
    PlayerCraft = &player;
    // Both low bits are set, and the step answers with two launches, kinds 1 and 4, right after
    // the player's own update and before the next object's.
    player.launch_request = 3;
    region_step(40, &region());
    EXPECT_EQ(log, (std::vector<std::string>{"update 1 40", "launch 1 1", "launch 1 4", "update 2 40", "collisions 2 0"}));
    EXPECT_EQ(player.launch_request, 0);

    // In a server session the byte is left alone.
    log.clear();
    Options.interactive = false;
    player.launch_request = 1;
    region_step(40, &region());
    // Options is shared with other tests and TearDown does not restore it, so it is put back here.
    Options.interactive = true;
    EXPECT_EQ(player.launch_request, 1);
    // Must come before TearDown, which deletes everything in the list and would delete a static
    // record.
    region_object_remove(region(), &player, false);
    player = FleetCraftRecord{};
    fleet_craft_records_init();
    (void)other;
}

TEST_F(RegionStep, CameraHandBackEndsAtItsShortestDistance) {
    DynamicObject* player = add(1);
    PlayerCraft = player;
    player->region = &region();
    ExternalCameraOn = 1;
    ExternalCameraMode = 1;
    CameraSweepState = 3;
    // A single 100 ms step takes the zoom from 1600 to its floor of 1524 and ends the sweep by
    // setting the state to 0.
    CameraZoom = 1600;
    CameraSweepTarget = 1600;
    region_step(100, &region());
    EXPECT_EQ(CameraSweepState, 0);
    EXPECT_FLOAT_EQ(CameraZoom, 1524.0f);

    CameraSweepState = 1;
    CameraZoom = 0;
    const Angle yaw = CameraYaw;
    region_step(1000, &region());
    EXPECT_NEAR(CameraZoom, 152.4f, 1e-3f);
    // Ten degrees are 1820.4 units of 65536 to the turn; the fraction is dropped, and 1820 is
    // 0x71c in the upper half of the angle. The cast lets the difference wrap past a full turn.
    EXPECT_EQ(static_cast<Angle>(CameraYaw - yaw), 0x71c0000u) << "10 degrees per second";
    CameraZoom = 2.0f;
}

TEST_F(RegionStep, FlightLoopStepsOnlyFlaggedLiveRegions) {
    region_array().resize(3);
    RegionRecord& surface = region_array()[2];
    surface.surface = 7;
    // The resize can move the records, so the head set in SetUp is taken again, and the reference
    // to the new region is made only after it.
    region_live_head() = &region();
    region().next_live = &surface;
    add(1);
    regions_mark_for_step();
    EXPECT_EQ(region().flags & kRegionStep, kRegionStep);
    EXPECT_EQ(surface.flags & kRegionStep, 0);
    live_regions_step(25);
    // The surface region is on the live list too, but a step of it would have added a second
    // collisions entry.
    EXPECT_EQ(log, (std::vector<std::string>{"update 1 25", "collisions 1 0"}));
    region().next_live = nullptr;
}

}  // namespace
