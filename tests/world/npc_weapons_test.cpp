// Weapons fire of computer-controlled objects: which weapon kinds may be used where, missile
// launches by range, lock and the guided-weapon limits of the region, tube locks of stations, gun
// mounts at the order target, the turret cone and turret beams. Shots and missiles are recorded
// through the weapons code's creation service.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "player/player.h"
#include "regions/region.h"
#include "world/alliance.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/npc_weapons.h"
#include "world/objects.h"
#include "world/region_step.h"
#include "world/update.h"

namespace {

struct Shot {
    int type, n, kind;
    RegionObject* target;
};

class NpcWeapons : public ::testing::Test {
public:
    enum Kind { kShip, kMissile, kStation, kBeam, kGun, kCarrier, kKinds };
protected:
    void SetUp() override {
        sine_table_build();
        game_log_set(nullptr, 0);
        alliance_init();
        PlayerCraft = nullptr;
        update_goal_set = false;
        saved_data = object_data();
        saved_names = object_kind_names();
        std::vector<ObjectData> data(kKinds);
        std::vector<ObjectKindName> names(kKinds);
        data[kShip].type_code = 22;
        data[kShip].weapon_range = 3000;
        data[kShip].tube_reload_time = 8000;
        data[kMissile].type_code = 5;
        data[kMissile].behaviour_flags = 0x4000;
        data[kMissile].min_range = 100;
        data[kMissile].max_range = 5000;
        names[kMissile].kind_flags = kKindSpace;
        data[kStation].type_code = 26;
        data[kStation].weapon_range = 3000;
        data[kStation].tube_reload_time = 6000;
        data[kBeam].type_code = 7;
        data[kBeam].behaviour_flags = 0x20000;
        data[kBeam].shot_lifetime = 700;
        data[kGun].type_code = 7;
        data[kCarrier] = data[kShip];
        data[kCarrier].type_code = 24;
        object_data() = data;
        object_kind_names() = names;
        region_record_clear(space);
        npc_weapons_services().create = [this](RegionRecord*, int type, int n, RegionObject* target,
                                               DynamicObject* launcher, int kind) -> RegionObject* {
            shots.push_back({type, n, kind, target});
            if (type != kCreateMissile) return nullptr;
            // The missile flies at its target from now on.
            auto m = std::make_unique<DynamicObject>();
            make(*m, kMissile, launcher->position);
            m->home = launcher;
            m->order_target = target;
            missiles.push_back(std::move(m));
            return missiles.back().get();
        };
    }
    void TearDown() override {
        npc_weapons_services() = NpcWeaponsServices{};
        space.objects = space.objects_tail = nullptr;
        object_data() = saved_data;
        object_kind_names() = saved_names;
        cockpit_warning_counts() = CockpitWarningCounts{};
    }
    DynamicObject& make(DynamicObject& o, int kind, const Vector3d& p, float r = 10) {
        o.Construct(&space, static_cast<int16_t>(kind), nullptr, 0, 0);
        o.flags |= kFlagDynamic;
        o.object_data = o.object_data_p = &object_data()[static_cast<size_t>(kind)];
        o.radius = r;
        o.position = o.prev_position = o.placement.position = p;
        o.order = kOrderHold;
        region_object_insert(space, &o, nullptr);
        return o;
    }
    // A shooter at the origin facing +x with one tube and a stock of missiles, at enmity with t.
    void arm(DynamicObject& o, DynamicObject& t, int16_t count = 2) {
        o.tubes.resize(1);
        o.ordnance = {{count, kMissile}};
        o.ordnance_total = count;
        o.relation_add(&t, 1);
        o.order_target = &t;
    }
    int fired(int type) const {
        int n = 0;
        for (const Shot& s : shots) n += s.type == type;
        return n;
    }

    RegionRecord space;
    std::vector<ObjectData> saved_data;
    std::vector<ObjectKindName> saved_names;
    std::vector<Shot> shots;
    std::vector<std::unique_ptr<DynamicObject>> missiles;
};

TEST_F(NpcWeapons, WeaponKindsAreUsableByWhereTheyAreFired) {
    struct Case {
        const char* what;
        uint8_t surface;
        uint16_t weapon, shooter;
        bool usable;
    } cases[] = {
        {"space weapon in space", 0, kKindSpace, 0, true},
        {"first surface kind in space", 0, kKindSurfaceA | kKindSpace, kKindSurfaceA, false},
        {"unflagged weapon in space", 0, 0, kKindSpace, false},
        {"first surface kind by a matching shooter", 7, kKindSurfaceA, kKindSurfaceA, true},
        {"first surface kind by another shooter", 7, kKindSurfaceA, kKindSurfaceB, false},
        {"second surface kind by a matching shooter", 5, kKindSurfaceB, kKindSurfaceB, true},
        {"space weapon on a surface", 6, kKindSpace, kKindSpace, false},
    };
    for (const Case& c : cases) {
        object_kind_names()[kMissile].kind_flags = c.weapon;
        space.surface = c.surface;
        EXPECT_EQ(weapon_kind_usable_in(&space, kMissile, c.shooter), c.usable) << c.what;
    }
}

// A spent ordnance kind empties the store places of the player's fleet that hold its weapon: the
// command craft's pod places in the player record, a fighter's places in its craft record.
TEST_F(NpcWeapons, SpentOrdnanceEmptiesTheFleetPlacesThatHoldItsWeapon) {
    object_kind_names()[kMissile].model_file = "HARPOON.3D";  // item 264 launches this kind
    auto player = std::make_unique<PlayerRecord>();
    gamer = player.get();
    player->WeaponPodSlot.fill(9999);
    player->WeaponPodSlot[3] = 264;
    player->WeaponPodSlot[4] = 257;  // a weapon of another kind stays
    auto& places = player->FlightCraft[0].WeaponSlot;
    places.fill(9999);
    places[0] = places[2] = 264;
    DynamicObject o;
    make(o, kShip, {0, 0, 0});
    o.ordnance = {{1, kMissile}};
    o.craft_slot = 0;
    ordnance_slots_sync(&o);
    EXPECT_EQ(player->WeaponPodSlot[3], 264) << "the entry still has a count";
    o.ordnance[0].count = 0;
    o.craft_slot = -1;
    ordnance_slots_sync(&o);
    EXPECT_EQ(player->WeaponPodSlot[3], 264) << "not a craft of the fleet";
    o.craft_slot = 0;
    ordnance_slots_sync(&o);
    EXPECT_EQ(player->WeaponPodSlot[3], 9999);
    EXPECT_EQ(player->WeaponPodSlot[4], 257);
    EXPECT_EQ(places[0], 264) << "the command craft's sync leaves the fighters alone";
    o.craft_slot = 1;
    ordnance_slots_sync(&o);
    EXPECT_EQ(places[0], 9999);
    EXPECT_EQ(places[2], 9999);
    gamer = nullptr;
    space.objects = space.objects_tail = nullptr;
}

TEST_F(NpcWeapons, MissilesLaunchOnlyStrictlyInsideTheirRangeOnceLocked) {
    struct Case {
        const char* what;
        double gap;  // surface distance
        int32_t readiness;
        bool launched;
    } cases[] = {
        {"at the minimum range", 100, 0, false},
        {"just inside", 101, 0, true},
        {"at the maximum range", 5000, 0, false},
        {"lock not ready yet", 1000, 500, false},
    };
    for (const Case& c : cases) {
        shots.clear();
        object_data()[kMissile].lock_time = c.readiness;
        DynamicObject o, t;
        make(o, kShip, {0, 0, 0});
        make(t, kShip, {c.gap + 20, 0, 0});
        arm(o, t);
        npc_missile_decision(&o, &t, static_cast<int32_t>(c.gap));
        EXPECT_EQ(fired(kCreateMissile), c.launched ? 1 : 0) << c.what;
        if (c.launched) {
            EXPECT_EQ(o.gun_recharge, 3000) << c.what;
            EXPECT_EQ(o.tubes[0].reload_timer, 8000) << c.what;
            EXPECT_EQ(o.ordnance[0].count, 1) << c.what;
            EXPECT_EQ(o.tubes[0].lock_time, 0) << c.what;
        } else if (c.readiness) {
            EXPECT_EQ(o.tubes[0].lock_time, 1) << c.what;  // the lock has started
        }
        space.objects = space.objects_tail = nullptr;
        missiles.clear();
    }
}

TEST_F(NpcWeapons, OneMissileAtATimeAtTheSameTarget) {
    DynamicObject o, t;
    make(o, kShip, {0, 0, 0});
    make(t, kShip, {1000, 0, 0});
    arm(o, t, 3);
    o.tubes.resize(2);
    npc_missile_decision(&o, &t, 980);
    EXPECT_EQ(fired(kCreateMissile), 1);  // the second tube holds back while the first missile flies
    missiles.back()->life_state = kLifeExploding;
    npc_missile_decision(&o, &t, 980);
    EXPECT_EQ(fired(kCreateMissile), 2);
}

TEST_F(NpcWeapons, GuidedWeaponLimitsOfTheRegionHoldLaunchesBack) {
    struct Case {
        const char* what;
        int kind;
        int16_t region_flags;
        bool launched;
    } cases[] = {
        {"no limit reached", kShip, 0, true},
        {"too many in flight", kShip, kRegionManyGuided, false},
        {"a carrier ignores the general limit", kCarrier, kRegionManyGuided, true},
        {"a carrier keeps its own limit", kCarrier, kRegionManyGuided24, false},
        {"the carrier limit binds no one else", kShip, kRegionManyGuided24, true},
    };
    for (const Case& c : cases) {
        shots.clear();
        DynamicObject o, t;
        make(o, c.kind, {0, 0, 0});
        make(t, kShip, {1000, 0, 0});
        arm(o, t);
        o.integrity = 70;  // a hurt craft launches at anything
        o.gun_recharge = 100;
        space.flags = c.region_flags;
        npc_weapons_step(&o);
        EXPECT_EQ(fired(kCreateMissile), c.launched ? 1 : 0) << c.what;
        space.objects = space.objects_tail = nullptr;
        missiles.clear();
    }
}

TEST_F(NpcWeapons, GunMountsFireAtAnEnemyAheadWithinRange) {
    struct Case {
        const char* what;
        Vector3d at;
        bool hold;
        int shots;
    } cases[] = {
        {"ahead in range", {2000, 0, 0}, false, 2},
        {"ahead beyond range", {4000, 0, 0}, false, 0},
        {"behind", {-2000, 0, 0}, false, 0},
        {"weapons held", {2000, 0, 0}, true, 0},
    };
    for (const Case& c : cases) {
        shots.clear();
        DynamicObject o, t;
        make(o, kShip, {0, 0, 0});
        make(t, kShip, c.at);
        o.gun_mounts.resize(2);
        o.relation_add(&t, 1);
        o.order_target = &t;
        o.hold_weapons = c.hold ? 1 : 0;
        npc_weapons_step(&o);
        EXPECT_EQ(fired(kCreateGunfire), c.shots) << c.what;
        space.objects = space.objects_tail = nullptr;
    }
}

// A kind that flies on all axes (behaviour 0x8) points its nose: it fires only when the target's
// angular size (1024 x radius / distance) covers the aim; a kind without 0x8 fires at any target
// ahead within range. The close-range guns end the step only when they fired, so a 0x8 kind with
// the target dead ahead in range still fires by the aimed rule (the computer-flown fighters'
// only guns).
TEST_F(NpcWeapons, CraftFlyingOnAllAxesFireOnlyWithTheNoseOnTheTarget) {
    struct Case {
        const char* what;
        bool all_axes;
        Vector3d at;
        float radius;
        int shots;
    } cases[] = {
        {"all axes, dead ahead", true, {2000, 0, 0}, 10, 2},
        {"all axes, off by more than its size", true, {2000, 30, 0}, 10, 0},
        {"all axes, a large target covers the offset", true, {2000, 30, 0}, 80, 2},
        {"all axes, dead ahead beyond range", true, {4000, 0, 0}, 10, 0},
        {"all axes, behind", true, {-2000, 0, 0}, 10, 0},
        {"ground kind, well off ahead", false, {2000, 600, 0}, 10, 2},
        {"ground kind, beside", false, {0, 2000, 0}, 10, 0},
    };
    for (const Case& c : cases) {
        shots.clear();
        object_data()[kShip].behaviour_flags = c.all_axes ? 0x8 : 0;
        DynamicObject o, t;
        make(o, kShip, {0, 0, 0});
        make(t, kShip, c.at, c.radius);
        o.gun_mounts.resize(2);
        o.relation_add(&t, 1);
        o.order_target = &t;
        npc_weapons_step(&o);
        EXPECT_EQ(fired(kCreateGunfire), c.shots) << c.what;
        space.objects = space.objects_tail = nullptr;
    }
}

// The angular-size rule also serves the firing cloak (mode 0x02 with 0x04) within half the weapon
// range (3000); a fleet craft fires there only while its guns may be released: a fighter without
// the gun system of its class may not, a ground vehicle of the fleet may.
TEST_F(NpcWeapons, TheAngularSizeRuleHoldsAFleetCraftToItsGunRelease) {
    struct Case {
        const char* what;
        bool all_axes;
        uint8_t cloak_mode;
        int16_t slot;  // fleet slot, -1 none
        Vector3d at;
        int shots;
    } cases[] = {
        {"firing cloak, dead ahead within half range", false, 0x06, -1, {1000, 0, 0}, 2},
        {"firing cloak, beyond half range", false, 0x06, -1, {2000, 0, 0}, 0},
        {"firing cloak, off by more than its size", false, 0x06, -1, {1000, 30, 0}, 0},
        {"cloaked without 0x04", false, 0x02, -1, {1000, 0, 0}, 0},
        {"all axes, a fighter without its guns allowed", true, 0, kSlotFirstFighter, {2000, 0, 0}, 0},
        {"firing cloak, a fighter without its guns allowed", false, 0x06, kSlotFirstFighter, {1000, 0, 0}, 0},
        {"all axes, a ground vehicle of the fleet", true, 0, kSlotFirstVehicle, {2000, 0, 0}, 2},
        {"firing cloak, a ground vehicle of the fleet", false, 0x06, kSlotFirstVehicle, {1000, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        shots.clear();
        object_data()[kShip].behaviour_flags = c.all_axes ? 0x8 : 0;
        FleetCraftRecord o;
        DynamicObject t;
        make(o, kShip, {0, 0, 0});
        make(t, kShip, c.at);
        o.craft_slot = c.slot;
        o.cloak_mode = c.cloak_mode;
        o.gun_mounts.resize(2);
        o.relation_add(&t, 1);
        o.order_target = &t;
        npc_weapons_step(&o);
        EXPECT_EQ(fired(kCreateGunfire), c.shots) << c.what;
        space.objects = space.objects_tail = nullptr;
    }
}

TEST_F(NpcWeapons, TurretsEngageOnlyInsideTheirCone) {
    // One turret at the origin aimed along +x: targets between 60 and 90 degrees off its axis.
    object_data()[kShip].turrets.count = 1;
    object_data()[kShip].turrets.placements = {{{0, 0, 0}, {1, 0, 0}}};
    struct Case {
        const char* what;
        double degrees;
        bool valid;
    } cases[] = {
        {"straight along the mount", 0, false},
        {"45 degrees off", 45, false},
        {"70 degrees off", 70, true},
        {"just past square to the mount", 91, false},
        {"behind", 120, false},
    };
    for (const Case& c : cases) {
        DynamicObject o, t;
        make(o, kShip, {0, 0, 0});
        const double a = c.degrees * 3.14159265358979 / 180.0;
        make(t, kShip, {2000 * std::cos(a), 2000 * std::sin(a), 0});
        o.turrets.resize(1);
        o.relation_add(&t, 1);
        EXPECT_EQ(turret_target_valid(&o, &t, 0), c.valid) << c.what;
        space.objects = space.objects_tail = nullptr;
    }
}

TEST_F(NpcWeapons, TurretsFireShotsOrOpenBeamsAndRestWithoutTargets) {
    object_data()[kShip].turrets.count = 1;
    object_data()[kShip].turrets.placements = {{{0, 0, 0}, {1, 0, 0}}};
    for (int weapon : {kGun, kBeam}) {
        shots.clear();
        DynamicObject o, t;
        make(o, kShip, {0, 0, 0});
        make(t, kShip, {1000, 2000, 0});  // about 63 degrees off the mount
        o.turrets.resize(1);
        o.turrets[0].weapon_kind = static_cast<int16_t>(weapon);
        o.contacts = {&t};
        o.relation_add(&t, 1);
        turret_fire_step(&o);  // takes the target
        EXPECT_EQ(o.turrets[0].target, &t);
        turret_fire_step(&o);  // fires
        if (weapon == kGun) {
            EXPECT_EQ(fired(kCreateTurretLead), 1);
        } else {
            EXPECT_EQ(fired(kCreateTurretLead), 0);
            EXPECT_EQ(o.turrets[0].beam_time, 700);
            const Vector3d& e = o.turrets[0].beam_end;
            EXPECT_NEAR(std::sqrt(e.x * e.x + e.y * e.y), 3000, 1e-3);  // the weapon range toward the target
            EXPECT_NEAR(e.y / e.x, 2.0, 1e-6);
        }
        space.objects = space.objects_tail = nullptr;
    }
    DynamicObject lone;
    make(lone, kShip, {0, 0, 0});
    lone.turrets.resize(1);
    turret_fire_step(&lone);
    EXPECT_EQ(lone.turrets[0].ready_count, 300);
}

TEST_F(NpcWeapons, StationTubesLockOnAHostileContactThenLaunch) {
    object_data()[kStation].tubes.count = 1;
    object_data()[kStation].tubes.placements = {{{0, 0, 0}, {1, 0, 0}}};
    object_data()[kMissile].lock_time = 0;
    DynamicObject s, t, friendly;
    make(s, kStation, {0, 0, 0}, 100);
    make(friendly, kShip, {800, 0, 0});
    make(t, kShip, {1000, 100, 0});
    s.tubes.resize(1);
    s.ordnance = {{2, kMissile}};
    s.relation_add(&t, 1);
    s.contacts = {&friendly, &t};
    tube_fire_step(&s);
    EXPECT_EQ(s.tubes[0].target, &t);  // acquired, not yet fired
    EXPECT_EQ(fired(kCreateMissile), 0);
    tube_fire_step(&s);
    EXPECT_EQ(fired(kCreateMissile), 1);
    EXPECT_EQ(shots[0].target, &t);
    EXPECT_EQ(s.tubes[0].target, nullptr);
    EXPECT_EQ(s.tubes[0].reload_timer, 6000);
    EXPECT_EQ(s.ordnance[0].count, 1);
    // Too many missiles of stations in flight: the tubes rest.
    s.tubes[0].reload_timer = 0;
    space.flags = kRegionManyGuided26;
    tube_fire_step(&s);
    EXPECT_EQ(s.tubes[0].target, nullptr);
}

}  // namespace
