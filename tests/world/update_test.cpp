// The per-object update: timers, holds, lifetimes, SOS, spin and tumble, trail markers, reloads,
// cloak machine, condition and repair, the AI review, the tow links and ground following.
#include <cmath>
#include <string>
#include <vector>

#include "motion_fixture.h"
#include "support/gamefix.h"
#include "world/projectile.h"
#include "world/trail.h"
#include "player/player.h"
#include "core/random.h"

namespace {

using Update = MotionWorld;

// Five timers share one rule: subtract the frame time and stop at zero, so 40 less 100 gives 0 and
// not -60. Two fields depend on a timer and are cleared once it is zero: the jink mode with the
// jink time, and the last attacker with the hit timer. With 250 at the start, 150 remains and both
// are kept.
TEST_F(Update, TimersCountDownAndHoldAtZero) {
    struct Case { int32_t start, after; };
    const Case cases[] = {{250, 150}, {100, 0}, {40, 0}, {0, 0}};
    for (const Case& c : cases) {
        DynamicObject o;
        place(o, space);
        o.effect_time = o.task_timer = o.order_timer = o.hit_timer = o.jink_time = c.start;
        o.jink_mode = 4;
        o.last_hit_by = &obj;
        UpdateDynamic(&o, 100);
        EXPECT_EQ(o.effect_time, c.after) << c.start;
        EXPECT_EQ(o.task_timer, c.after);
        EXPECT_EQ(o.order_timer, c.after);
        EXPECT_EQ(o.hit_timer, c.after);
        EXPECT_EQ(o.jink_time, c.after);
        EXPECT_EQ(o.jink_mode, c.after ? 4 : 0) << c.start;
        EXPECT_EQ(o.last_hit_by, c.after ? &obj : nullptr) << c.start;
    }
}

TEST_F(Update, SavedPositionsAndCommit) {
    obj.position = {10, 20, 30};
    obj.velocity = {100, 0, 0};
    UpdateDynamic(&obj, 100);
    // The search point takes the position from before the move. Velocity is per second and the
    // frame time in milliseconds, so 100 over 100 ms adds 10 and the other position fields read
    // 20.
    EXPECT_EQ(obj.search_point.x, 10);
    EXPECT_NEAR(obj.position.x, 20, 1e-9);
    EXPECT_NEAR(obj.prev_position.x, 20, 1e-9);
    EXPECT_NEAR(obj.placement.position.x, 20, 1e-9);
    EXPECT_EQ(obj.thrust, 0);  // the demand is spent each frame
}

TEST_F(Update, LifetimeRunsOutToMinusOneAndDestroysOnce) {
    kind.shot_lifetime = 3000;
    // A lifetime equal to the frame time runs out in this very update. The value read afterwards
    // is not the expired count, because destruction has already put the kind's 3000 back.
    obj.lifetime = 100;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.life_state, kLifeExploding);
    EXPECT_EQ(obj.lifetime, 3000);  // reset to the kind's lifetime when destroyed

    DynamicObject o;
    place(o, space);
    o.lifetime = 250;
    UpdateDynamic(&o, 100);
    EXPECT_EQ(o.lifetime, 150);
    EXPECT_TRUE(o.is_live());
}

// A held object still runs its timers but stays out of play until its hold time ends. The lowest
// integer stands for a hold without end and is not counted down, so three updates take 300 off the
// effect time and nothing off the hold.
TEST_F(Update, ArrivalHold) {
    obj.hold_time = INT32_MIN;  // held until released
    obj.life_state = kLifeHeld;
    obj.effect_time = 500;
    for (int i = 0; i < 3; ++i) UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.hold_time, INT32_MIN);
    EXPECT_EQ(obj.life_state, kLifeHeld);
    EXPECT_EQ(obj.effect_time, 200);

    obj.effect_time = 400;
    obj.hold_time = 150;
    obj.shield_max = 40;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.hold_time, 50);
    EXPECT_EQ(obj.life_state, kLifeHeld);
    EXPECT_EQ(obj.effect_time, 300);  // counted before the hold check
    UpdateDynamic(&obj, 100);
    // The 50 ms left are less than the frame, so the hold stops at zero and the object enters play
    // in the same update, not one later.
    EXPECT_EQ(obj.hold_time, 0);
    EXPECT_TRUE(obj.is_live());
    EXPECT_EQ(obj.shield, 40);  // refilled on entering play
    EXPECT_TRUE(obj.state_bits & kStateScriptStarted);
    EXPECT_EQ(target_list_count(), -1);
}

TEST_F(Update, SosCountdownVanishesTheObject) {
    testsupport::CapturedLog log(1);
    obj.names[0] = "Freighter";
    // The first update leaves 50, the second exhausts the countdown. The object then vanishes
    // rather than explodes, and its countdown rests at 1 instead of 0.
    obj.sos_time = 150;
    UpdateDynamic(&obj, 100);
    EXPECT_TRUE(obj.is_live());
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.life_state, kLifeVanished);
    EXPECT_EQ(obj.sos_time, 1);
    EXPECT_NE(log.text().find("Disabled/SOS object MUL/MIL Freighter was destroyed\n"), std::string::npos);
}

// The same far position is given to both objects, so what separates them is being a fleet craft:
// the plain object is destroyed and the fleet craft stays live.
TEST_F(Update, ObjectsBeyondTheWorldBoundsAreDestroyedButFleetCraftAreNot) {
    obj.position = {0, -6e10, 0};
    UpdateDynamic(&obj, 10);
    EXPECT_EQ(obj.life_state, kLifeExploding);
    FleetCraftRecord craft;
    place(craft, space);
    craft.craft_slot = 3;
    craft.position = {0, -6e10, 0};
    UpdateDynamic(&craft, 10);
    EXPECT_TRUE(craft.is_live());
}

TEST_F(Update, ConstantSpinPerUpdateScaledByStores) {
    // The spin is shared out over the stores plus one: 400 with three stores gives 400 / 4 = 100
    // per update, the angle the expected matrix turns by. Both frame times, 100 and 700, must add
    // the same step.
    kind.spin[2] = 400;
    obj.store_count = 3;
    UpdateDynamic(&obj, 100);
    UpdateDynamic(&obj, 700);  // the spin does not depend on the frame time
    Placement expect;
    for (int i = 0; i < 2; ++i) {
        placement_rotate_z(expect, 100u * 65536u);
        // The expected matrix is cleaned after each turn, not once at the end, so that its
        // rounding follows the same path as the object's.
        matrix_orthonormalize(expect);  // as each update's commit does
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(obj.placement.rot[r][c], expect.rot[r][c], 1e-5);

    DynamicObject grounded;
    place(grounded, surface);
    UpdateDynamic(&grounded, 100);
    EXPECT_EQ(grounded.placement.rot[0][0], 1.0f);  // no spin on a planet surface
}

// The rate loses its value per second times the frame: 5000 x 100 / 1000 would take 500, so 200
// loses 20 and 1000 loses 100. A frame of a second or more stops the tumble at zero rather than
// reversing it, and a rate as small as 15 either way stops at once instead of creeping down.
TEST_F(Update, TumbleDecaysAndSmallRatesStop) {
    struct Case { int32_t rate, dt, after; };
    const Case cases[] = {{15, 100, 0}, {-15, 100, 0}, {200, 100, 180}, {1000, 100, 900},
                          {-2000, 500, -1000}, {5000, 1000, 0}, {5000, 2000, 0}};
    for (const Case& c : cases) {
        DynamicObject o;
        place(o, space);
        o.tumble_axis = {0, 0, 1};
        o.tumble_rate = c.rate;
        UpdateDynamic(&o, c.dt);
        EXPECT_EQ(o.tumble_rate, c.after) << c.rate << " " << c.dt;
    }
    DynamicObject o;
    place(o, space);
    o.tumble_axis = {0, 0, 1};
    // Angles count 65536 to the full turn, so 16384 is a quarter. A one-second frame also decays
    // the rate to zero, so the full quarter turn shows that the rotation uses the rate from before
    // the decay.
    o.tumble_rate = 16384;  // a quarter turn per second
    UpdateDynamic(&o, 1000);
    EXPECT_NEAR(std::fabs(o.placement.rot[1][0]), 1.0, 1e-4);  // the nose turned a quarter turn
}

// The frame time is cut into pieces of 50 ms with any remainder last, so 120 gives 50, 50 and 20.
// An exact multiple leaves no empty piece behind, and a zero frame makes no call. The return value
// is the number of calls made.
TEST_F(Update, GroundFollowingPieces) {
    struct Case { int32_t dt; std::vector<int32_t> pieces; };
    const Case cases[] = {{120, {50, 50, 20}}, {100, {50, 50}}, {50, {50}}, {0, {}}, {51, {50, 1}}};
    for (const Case& c : cases) {
        std::vector<int32_t> got;
        const int n = ground_follow_pieces(c.dt, [&](int32_t p) { got.push_back(p); });
        EXPECT_EQ(got, c.pieces) << c.dt;
        EXPECT_EQ(n, static_cast<int>(c.pieces.size()));
    }
}

TEST_F(Update, FlightTicksFollowTheFrameClockAccumulators) {
    // An accumulator must exceed its interval for the tick to be due: 2501 passes 2500, while 150
    // does not pass 150. An interval such as 123, which has no tick here, is answered with false.
    Clock.period[7] = 2501;  // 2500 ms
    Clock.period[3] = 150;   // 150 ms: not yet exceeded
    EXPECT_TRUE(flight_tick(2500));
    EXPECT_FALSE(flight_tick(150));
    EXPECT_FALSE(flight_tick(123));
}

// ---- Trail markers ----

class Trail : public MotionWorld {
protected:
    // This sets up an object for which a marker is laid: trails on, an outside view following it,
    // an entry in the target list, and a speed of 100 against a radius of 10. The tests below each
    // start from this and change one condition at a time, so a new condition for markers has to be
    // met here as well.
    void SetUp() override {
        MotionWorld::SetUp();
        FlightPathTrails = 1;
        ViewState = 31;
        ViewTarget = &obj;
        obj.target_entry = 0;
        obj.velocity = {100, 0, 0};
        obj.position = {1000, 0, 0};
    }
};

// Spacing between markers is by distance and not by time, and the limit is strict. With a radius
// of 10 the next marker needs more than 20 units of travel, so 1020 keeps the first and 1021 adds
// a second.
TEST_F(Trail, FirstMarkerAtOnceThenOnlyAfterTwoRadii) {
    UpdateDynamic(&obj, 10);
    ASSERT_NE(obj.trail_item, nullptr);
    RegionItem* first = obj.trail_item;
    EXPECT_EQ(first->type, kTrailMarkerType);
    EXPECT_EQ(first->lifetime, 5000);
    // The marker is measured from where the object stood before this frame's move: 1000 less 20 is
    // 980, although the velocity carries the object one unit further in the same update.
    EXPECT_NEAR(first->position.x, 1000 - 20, 1e-9);  // two radii behind the working position
    const TrailMarker m = trail_marker_read(*first);
    EXPECT_EQ(m.size, 10.0f);
    EXPECT_NEAR(m.corners[0].x, 990, 1e-9);
    EXPECT_NEAR(m.corners[1].y, 10, 1e-6);
    EXPECT_NEAR(m.corners[2].y, -10, 1e-6);

    obj.position.x = 1020;  // exactly two radii on: no new marker
    UpdateDynamic(&obj, 10);
    EXPECT_EQ(obj.trail_item, first);
    obj.position.x = 1021;
    UpdateDynamic(&obj, 10);
    EXPECT_NE(obj.trail_item, first);
    EXPECT_EQ(space.item_count, 2);
}

TEST_F(Trail, NoMarkersWhereTheViewOrObjectExcludesThem) {
    struct Case { const char* what; void (*apply)(DynamicObject&, ObjectData&); };
    const Case cases[] = {
        {"cockpit of craft kind 4", [](DynamicObject&, ObjectData&) { ViewState = 24; }},
        {"setting off", [](DynamicObject&, ObjectData&) { FlightPathTrails = 0; }},
        {"missile kind", [](DynamicObject&, ObjectData& k) { k.type_code = 8; }},
        {"not listed", [](DynamicObject& o, ObjectData&) { o.target_entry = -1; }},
        {"cloaked", [](DynamicObject& o, ObjectData&) { o.cloak = kCloakOn; }},
        {"slower than its radius", [](DynamicObject& o, ObjectData&) { o.velocity = {9, 0, 0}; }},
        {"not the camera's object", [](DynamicObject&, ObjectData&) { ViewTarget = nullptr; }},
        {"the player's person", [](DynamicObject& o, ObjectData&) { o.craft_slot = kSlotAlterEgo; }},
    };
    for (const Case& c : cases) {
        // Every case changes shared view settings or the object, so the fixture is set up again
        // before each. The lines after it put back fields that the trail setup itself does not
        // assign, so that one case's exclusion cannot hide the next one's.
        SetUp();
        kind.type_code = 0;
        obj.trail_item = nullptr;
        obj.cloak = kCloakOff;
        obj.craft_slot = kSlotNone;
        c.apply(obj, kind);
        UpdateDynamic(&obj, 10);
        EXPECT_EQ(obj.trail_item, nullptr) << c.what;
        // The markers belong to the region, so they are released between cases; the trail pointer
        // is set to null before the next update looks at it.
        region_items_free(space);
    }
}

// View 6 needs both the selection and the trail byte, and either one alone lays nothing. View 32
// ignores both and goes by bit 8 of the display flags, with the map showing the object's own
// region.
TEST_F(Trail, CockpitAndTacticalViewsLayMarkersOnlyWhereAsked) {
    FleetCraftRecord player;
    place(player, space);
    player.craft_slot = 1;
    PlayerCraft = &player;
    struct Case { int view; bool selected, trail_byte; int32_t tacops_flags; bool laid; };
    const Case cases[] = {
        {6, true, true, 0, true},     // the selected target with its trail byte
        {6, true, false, 0, false},
        {6, false, true, 0, false},
        {32, false, false, 8, true},  // the tactical map with trails on, in its region
        {32, false, false, 0, false},
    };
    for (const Case& c : cases) {
        ViewState = c.view;
        player.selected_target = c.selected ? &obj : nullptr;
        player.target_trail = c.trail_byte;
        TacopsDisplay = c.tacops_flags;
        TacOpsRegion = &space;
        obj.trail_item = nullptr;
        UpdateDynamic(&obj, 10);
        EXPECT_EQ(obj.trail_item != nullptr, c.laid) << c.view << c.selected << c.trail_byte << c.tacops_flags;
        region_items_free(space);
    }
    // These settings are global and outlive the test, so they are put back for whatever runs next.
    TacOpsRegion = nullptr;
    TacopsDisplay = 0x7F;
}

TEST_F(Trail, AFullItemPoolLaysNothing) {
    // With each slot taken, the update cannot get an item for its marker and must go on with a
    // null trail pointer.
    for (int i = 0; i < kRegionItemMax; ++i) ASSERT_NE(region_item_new(space), nullptr);
    UpdateDynamic(&obj, 10);
    EXPECT_EQ(obj.trail_item, nullptr);
}

// ---- Reloads ----

TEST_F(Update, TubeReloadsAndLockTimesAndWarningsOnThePlayer) {
    FleetCraftRecord player;
    place(player, space);
    player.craft_slot = 1;
    PlayerCraft = &player;
    // A growing missile lock counts as a warning only on its target, so the player's craft has to
    // be the order target. Of the two tubes just the second is loaded, which gives one warning.
    obj.order_target = &player;
    obj.tubes.resize(2);
    obj.tubes[0].reload_timer = 250;
    obj.tubes[0].lock_time = 10;
    obj.tubes[1].lock_time = 10;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.tubes[0].reload_timer, 150);
    EXPECT_EQ(obj.tubes[0].lock_time, 10);   // still reloading: no lock growth
    EXPECT_EQ(obj.tubes[1].lock_time, 110);
    EXPECT_EQ(player.missile_lock_warnings, 1);
    // The counter is put at its top value so that one more warning would wrap it to zero, which
    // would read as no missile at all.
    player.missile_lock_warnings = 255;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(player.missile_lock_warnings, 255);  // the count does not wrap to "no warning"
}

TEST_F(Update, GunRechargeAndTurretTimersRunAtTheWeaponsEfficiency) {
    // Half efficiency lets half the frame time through: 100 ms takes 50 off the gun recharge and
    // the turret's reload and ready count.
    obj.system_level[1] = 50;
    obj.gun_recharge = 1000;
    obj.turrets.resize(1);
    obj.turrets[0].reload = 1000;
    obj.turrets[0].ready_count = 1000;
    obj.turrets[0].timer = 1000;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.gun_recharge, 950);
    EXPECT_EQ(obj.turrets[0].reload, 950);
    EXPECT_EQ(obj.turrets[0].ready_count, 950);
    EXPECT_EQ(obj.turrets[0].timer, 900);  // the cool timer takes the whole frame time

    obj.disabled = 1;  // no weapons efficiency
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.gun_recharge, 950);
}

TEST_F(Update, TurretBeamSweepsAndEndsInAReload) {
    DynamicObject target;
    place(target, space);
    target.position = target.prev_position = {0, 1000, 0};
    // Turrets name their weapon by index into the shared kind table, so it needs three entries for
    // index 2 to exist.
    object_data().assign(3, ObjectData{});
    object_data()[2].shot_lifetime = 400;
    kind.weapon_range = 500;
    kind.reload_time = 300;
    obj.turrets.resize(1);
    TurretRecord& t = obj.turrets[0];
    t.target = &target;
    t.weapon_kind = 2;
    t.beam_time = 150;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(t.beam_time, 50);
    // The target stands at 1000, but the beam is cut at the range of the object's own kind, which
    // is 500.
    EXPECT_NEAR(t.beam_end.y, 500, 1e-3);  // toward the target at the weapon range
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(t.beam_time, 0);
    EXPECT_GE(t.reload, 300 - 100);  // R + rand % R, then one frame of reload at full efficiency
    EXPECT_LT(t.reload, 600 - 100);

    // A weapon kind without a lifetime and a kind without a reload time end their beam safely.
    object_data()[2].shot_lifetime = 0;
    // The random part of the reload is a remainder by the reload time, so a zero has to be caught
    // before the division. The beam still ends and the reload is simply zero.
    kind.reload_time = 0;
    t.beam_time = 50;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(t.beam_time, 0);
    EXPECT_EQ(t.reload, 0);
    t.target = nullptr;  // without a target the beam stops
    t.beam_time = 500;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(t.beam_time, 0);
    objects_free();
}

TEST_F(Update, GunMountBeamEndsInTheKindsReload) {
    kind.reload_time = 700;
    kind.weapon_range = 1000;
    // The kind holds where the mount sits and the object holds its running state, so both lists
    // need an entry. The second point gives the direction as its offset from the first: (1,0,5)
    // less (0,0,5) points along x, and range 1000 puts the beam's end there.
    kind.gun_mounts.placements.push_back(MountPlacement{{0, 0, 5}, {1, 0, 5}});
    obj.gun_mounts.resize(1);
    obj.gun_mounts[0].beam_time = 150;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.gun_mounts[0].beam_time, 50);
    EXPECT_NEAR(obj.gun_mounts[0].beam_start.z, 5, 1e-9);
    EXPECT_NEAR(obj.gun_mounts[0].beam_end.x, 1000, 1e-6);
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.gun_mounts[0].beam_time, 0);
    // Unlike a turret's, this reload has no random part: 700 less the 100 ms of the same frame is
    // exactly 600.
    EXPECT_EQ(obj.gun_mounts[0].reload, 600);  // the kind's reload, then this frame's countdown
}

// ---- Cloak machine ----

TEST_F(Update, CloakFadesCompleteAndSwitchedOffCloaksEnd) {
    obj.cloak = kCloakFadingIn;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.cloak, kCloakOn);
    EXPECT_TRUE(obj.state_bits & kStateCloakShown);
    EXPECT_EQ(obj.effect_time, 5000);

    // The effect time is still near 5000 from the completed fade-in, yet the fade-out finishes in
    // one update, so it does not wait for that timer.
    obj.cloak = kCloakFadingOut;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.cloak, kCloakOff);
    EXPECT_FALSE(obj.state_bits & kStateCloakShown);

    obj.cloak = kCloakOn;
    obj.state_bits |= kStateCloakShown;
    // Holding the cloak off does not drop it at once: the object goes through the fading-out state
    // first, and its detection and shimmer times are cleared on the way.
    obj.hold_cloak = 1;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.cloak, kCloakFadingOut);
    EXPECT_EQ(obj.cloak_detect_time, 0);
    EXPECT_EQ(obj.cloak_shimmer, 0);
}

TEST_F(Update, CloakedObjectRestartsItsDetectionClock) {
    obj.cloak = kCloakOn;
    // The 50 ms left run out within this frame, and a new random period from 60000 up to 89999 ms
    // begins straight away.
    obj.cloak_detect_time = 50;
    UpdateDynamic(&obj, 100);
    EXPECT_GE(obj.cloak_detect_time, 60000);
    EXPECT_LT(obj.cloak_detect_time, 90000);
}

// ---- Condition and repair ----

TEST_F(Update, FallingBelowFifteenDisablesAndStartsTheSosCountdown) {
    // Fifteen is the lowest integrity that still works, so 14 is the first value that disables.
    // The object then has 300000 ms, five minutes, before the countdown takes it.
    obj.integrity = 14;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.disabled, 1);
    EXPECT_EQ(obj.sos_time, 300000);
    EXPECT_EQ(target_list_colour(&obj), 8u);  // its list colour is the disabled one

    FleetCraftRecord craft;
    place(craft, space);
    craft.craft_slot = 2;
    craft.integrity = 14;
    UpdateDynamic(&craft, 100);
    EXPECT_EQ(craft.disabled, 1);
    EXPECT_EQ(craft.sos_time, 0);  // fleet craft call no SOS
}

TEST_F(Update, RepairOnTheSlowTickLiftsTheDisabledState) {
    kind.type_code = 25;
    obj.integrity = 14;
    obj.disabled = 1;
    obj.sos_time = 200000;
    // Integrity and the last system level both sit one point under the limit of 15, so a single
    // repair tick is enough to bring the craft back.
    const uint8_t levels[4] = {15, 15, 15, 14};
    std::copy(levels, levels + 4, obj.system_level);
    UpdateDynamic(&obj, 100);  // no tick: nothing repaired
    EXPECT_EQ(obj.disabled, 1);
    // Repair for this type code waits for the 2500 ms tick, and 2600 exceeds it. The state is
    // lifted in the same update as the repair, and the SOS countdown is cancelled with it;
    // otherwise the repaired craft would still vanish later.
    Clock.period[7] = 2600;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.integrity, 15);
    EXPECT_EQ(obj.disabled, 0);
    EXPECT_EQ(obj.sos_time, 0);
}

TEST_F(Update, ShieldsRechargeOnTheTickOfTheirTypeCode) {
    // The type code selects which tick the recharge follows. Each tick adds one point, and the
    // accumulator must be above 150, hence 151 below.
    kind.type_code = 22;  // the 150 ms tick
    obj.shield = 5;
    obj.shield_max = 10;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.shield, 5);
    Clock.period[3] = 151;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.shield, 6);
    // The accumulator is still at 151, so the tick is due and it is the zero shield alone that
    // prevents the recharge.
    obj.shield = 0;  // a collapsed shield does not recharge here
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.shield, 0);
}

TEST_F(Update, DeadObjectsLoseTheirDamageFlagsAndEvasion) {
    // An object that is no longer live still passes through the update, which is where these
    // leftovers of its life are cleared.
    obj.life_state = kLifeExploding;
    obj.damage_flags = 3;
    obj.evade_count = 5;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.damage_flags, 0);
    EXPECT_EQ(obj.evade_count, 0);
}

TEST_F(Update, EvadeCounterCyclesBackToZero) {
    // The counter moves by one per update whatever the frame time, and starts again after 31: 30,
    // 31, 0.
    obj.evade_count = 30;
    UpdateDynamic(&obj, 10);
    EXPECT_EQ(obj.evade_count, 31);
    UpdateDynamic(&obj, 10);
    EXPECT_EQ(obj.evade_count, 0);
}

// ---- AI review ----

TEST_F(Update, ReviewRestartsItsPeriodAndStartsEvasion) {
    // This timer may go below zero, unlike the plain ones. The review looks at the value the
    // update starts with, so 50 less 100 leaves -50 and the review itself comes one update later.
    obj.retarget_time = 50;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.retarget_time, -50);  // due: reviewed in the next update
    EXPECT_EQ(obj.evade_count, 0);
    UpdateDynamic(&obj, 100);
    EXPECT_GE(obj.retarget_time, 4000);
    EXPECT_LT(obj.retarget_time, 10000);
    // The new period is drawn at random and stored beside the timer, because the next review needs
    // its length to turn collected damage into damage per second.
    EXPECT_EQ(obj.retarget_period, obj.retarget_time);
    EXPECT_EQ(obj.evade_count, 1);
}

TEST_F(Update, FriendlyFireGrudgeTurnsHostile) {
    testsupport::CapturedLog log(1);
    DynamicObject wingman;
    place(wingman, space);
    wingman.names[0] = "Wingman";
    obj.names[0] = "Leader";
    // Zero at the start of an update is already due, so this call makes the review happen at once.
    // The period of 5000 is the time over which the damage below was collected.
    obj.retarget_time = 0;
    obj.retarget_period = 5000;
    RelationNode& n = *obj.relation_add(&wingman, 0);
    n.grudge = 90;
    n.damage = 100;  // 20 per second
    UpdateDynamic(&obj, 10);
    // The result 82.5 is cut to 82. The damage is cleared once counted, so that the next review
    // does not add it again.
    EXPECT_EQ(n.grudge, 82);  // (90 + 20) x 75 / 100
    EXPECT_EQ(n.damage, 0);
    EXPECT_EQ(n.hostile, 0);

    obj.retarget_time = 0;
    // The first review replaced the period with a random one below 10000 ms, so 1000 damage is at
    // least 100 per second. The grudge is then at least (82 + 100) x 75 / 100 = 136, enough to
    // turn hostile whichever period was drawn.
    n.damage = 1000;
    UpdateDynamic(&obj, 10);
    EXPECT_EQ(n.hostile, 1);
    EXPECT_EQ(wingman.relation_find(&obj)->hostile, 0);  // the other side's node is unchanged
    EXPECT_NE(log.text().find("MUL/MIL Leader is now hostile to MUL/MIL Wingman due to Friendly Fire\n"), std::string::npos);
}

TEST_F(Update, ReviewWithoutAPeriodCountsOneSecond) {
    DynamicObject other;
    place(other, space);
    obj.retarget_time = 0;
    // A zero period would be a division by zero in the damage rate. Taken as one second, 40 damage
    // gives (0 + 40) x 75 / 100 = 30.
    obj.retarget_period = 0;
    RelationNode& n = *obj.relation_add(&other, 0);
    n.damage = 40;
    UpdateDynamic(&obj, 10);
    EXPECT_EQ(n.grudge, 30);
}

// ---- Player's person, hyperjump countdown ----

TEST_F(Update, PersonAirDrainsWithTheJetpackAndRefillsWithout) {
    obj.craft_slot = kSlotAlterEgo;
    obj.air = 1000;
    obj.air_draining = 1;
    UpdateDynamic(&obj, 300);
    EXPECT_EQ(obj.air, 700);
    obj.air_draining = 0;
    // Air comes back at half the rate it drains, in whole milliseconds: 301 / 2 is 150, so 700
    // becomes 850.
    UpdateDynamic(&obj, 301);
    EXPECT_EQ(obj.air, 850);
    // Half of 100 ms would bring this to 60040, so the refill is cut at the full supply of 60000.
    obj.air = 59990;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.air, 60000);
}

TEST_F(Update, JumpCountdownRunsAtThePilotSkill) {
    obj.jump_countdown = 1000;
    // The first system level scales the countdown as a percentage: at 50, a frame of 100 ms takes
    // off 50.
    obj.system_level[0] = 50;
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.jump_countdown, 950);
}

// ---- Tractor and tow ----

// The player's tractor beam (the tow it holds) keeps its object only while that object is live,
// in the player craft's region, towed by no one else, not cloaked from a crew that cannot follow
// it, and the craft's selected target; a locked tow let go this way is then lost by the region
// step. A tow under a TOW order (a tug, a fleet craft sent to tow) is none of the beam's business.
TEST_F(Update, TheTractorBeamHoldsItsTowOnlyWhileTheHoldRulesAllow) {
    const struct {
        const char* what;
        int change;  // 0 none, 1 another target selected, 2 held elsewhere, 3 towed by another,
                     // 4 not live, 5 cloaked, 6 a TOW order held out of the region
        bool locked, kept;
    } cases[] = {
        {"pulled in", 0, false, true},          {"locked in tow", 0, true, true},
        {"another target selected", 1, true, false}, {"in another region", 2, false, false},
        {"towed by another", 3, false, false},  {"destroyed", 4, true, false},
        {"cloaked", 5, false, false},           {"a tow by order", 6, true, true},
    };
    // Every case builds its own craft, so a link left by one cannot affect the next. The starting
    // state satisfies all the hold rules, and the switch then breaks one of them.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        FleetCraftRecord player;
        place(player, space);
        player.craft_slot = 0;
        PlayerCraft = &player;
        DynamicObject held, other;
        place(held, space);
        place(other, space);
        held.position = {5000, 0, 0};  // beyond the capture distance: no lock of its own
        player.tow_target = &held;
        player.selected_target = &held;
        // A lock is the back link from the held object to its tower. Without it the beam is still
        // pulling the object in, and the hold rules apply to both stages.
        if (k.locked) held.towed_by = &player;
        switch (k.change) {
            case 1: player.selected_target = &other; break;
            case 2: held.region = &surface; break;
            case 3: held.towed_by = &other; break;
            case 4: held.life_state = kLifeExploding; break;
            case 5: held.cloak = kCloakOn; break;
            case 6:
                // The held object is outside the region, which on its own would make the beam let
                // go; the order is what keeps the tow.
                player.order = kOrderTow;
                held.region = &surface;
                break;
        }
        UpdateDynamic(&player, 10);
        EXPECT_EQ(player.tow_target, k.kept ? &held : nullptr);
        // The global points to a craft local to this pass of the loop, so it is cleared before
        // that craft is gone.
        PlayerCraft = nullptr;
    }
}

TEST_F(Update, TractorLockTakesWithinTheCaptureDistance) {
    testsupport::CapturedLog log(1);
    obj.names[0] = "Tug";
    DynamicObject cargo;
    place(cargo, space);
    obj.tow_target = &cargo;
    obj.radius = 600;  // the station point lies the two radii from the cargo
    cargo.radius = 500;
    UpdateDynamic(&obj, 10);
    EXPECT_EQ(cargo.towed_by, nullptr);  // 1100: too far
    // The distance becomes 600 + 300 = 900, which locks where 1100 did not, so the capture
    // distance lies between the two.
    cargo.radius = 300;
    UpdateDynamic(&obj, 10);
    EXPECT_EQ(cargo.towed_by, &obj);
    EXPECT_NE(log.text().find("Tug tractor lock on \n"), std::string::npos);
}

TEST_F(Update, ATowDestinationBecomesTheOrderTargetOnLock) {
    DynamicObject cargo, depot;
    place(cargo, space);
    obj.tow_target = &cargo;
    obj.tow_destination = &depot;
    // Placing the cargo exactly on the station point makes the distance zero, so the lock and the
    // change of orders both come in the first update.
    cargo.position = obj.formation_position();
    UpdateDynamic(&obj, 10);
    EXPECT_EQ(obj.order_target, &depot);
    EXPECT_EQ(obj.attack_target, &depot);
    EXPECT_EQ(obj.manoeuvre, kManCollide);
}

TEST_F(Update, AWeaponCaughtWithinFiftyIsDestroyedNeverTowed) {
    ObjectData missile;
    missile.type_code = 8;
    DynamicObject weapon;
    place(weapon, space);
    // The weapon gets a kind of its own through both pointers, since the fixture's kind belongs to
    // the tower.
    weapon.object_data = weapon.object_data_p = &missile;
    obj.tow_target = &weapon;
    weapon.radius = 50;  // 60 from the station point
    UpdateDynamic(&obj, 10);
    EXPECT_TRUE(weapon.is_live());
    EXPECT_EQ(obj.tow_target, &weapon);
    // The distance is the sum of the radii, and the tower's is 10: 10 + 50 = 60 leaves the weapon
    // alone, 10 + 30 = 40 is under fifty. The tower's link is dropped together with the weapon, so
    // it does not go on pulling at a dead object.
    weapon.radius = 30;  // 40
    UpdateDynamic(&obj, 10);
    EXPECT_EQ(weapon.life_state, kLifeExploding);
    EXPECT_EQ(weapon.towed_by, nullptr);
    EXPECT_EQ(obj.tow_target, nullptr);
}

TEST_F(Update, TheTowerUpdatesItsTowedObject) {
    DynamicObject cargo;
    place(cargo, space);
    obj.tow_target = &cargo;
    // With the back link set the cargo is already locked, so this update carries it along instead
    // of testing the capture distance.
    cargo.towed_by = &obj;
    cargo.position = {1000, 0, 0};
    cargo.effect_time = 500;
    cargo.disabled = 1;
    cargo.damage_flags = 1;
    cargo.sos_time = 5000;
    // The station point is read before the update, as the halfway check below needs the point the
    // cargo was drawn toward.
    const Vector3d goal = obj.formation_position();
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(cargo.effect_time, 400);  // updated from inside the tower's update
    EXPECT_NEAR(cargo.position.x, (1000 + goal.x) / 2, 1e-6);  // half way to the station point
    // Its countdown is set back to the full 300000 rather than reduced from 5000, so a disabled
    // object does not vanish while it is being towed.
    EXPECT_EQ(cargo.sos_time, 300000);                        // a towed wreck keeps calling
}

// Each tower updates what it tows, so two objects towing each other would call one another without
// end. A timer of 900 on both shows a single update each; 800 would mean one was reached twice.
TEST_F(Update, ATowLoopDoesNotUpdateForever) {
    DynamicObject a, b;
    place(a, space);
    place(b, space);
    a.tow_target = &b;
    b.towed_by = &a;
    b.tow_target = &a;
    a.towed_by = &b;
    a.effect_time = b.effect_time = 1000;
    UpdateDynamic(&a, 100);
    EXPECT_EQ(a.effect_time, 900);
    EXPECT_EQ(b.effect_time, 900);  // each once
}

TEST_F(Update, AResistingCraftIsDestroyedAndDamagesTheTractor) {
    PlayerRecord player;
    for (int i = 0; i < kShipSystemCount; ++i) player.ShipSystems[static_cast<size_t>(i)] = SystemRecord(i, i);
    gamer = &player;
    // The seed is set twice: once to learn the draw, then again so the update gets the same one.
    // The damage is a random 0 to 49 taken from 100. An extra draw inside the update ahead of this
    // one would shift the sequence and break the expected value.
    kvl::srand(11);
    const int expected = 100 - kvl::rand() % 50;
    kvl::srand(11);
    FleetCraftRecord carrier, stolen;
    place(carrier, space);
    place(stolen, space);
    carrier.craft_slot = kSlotCommandCraft;
    stolen.craft_slot = 5;
    stolen.in_service = 5;  // a stolen craft that has left
    stolen.integrity = 80;
    carrier.tow_target = &stolen;
    UpdateDynamic(&carrier, 10);
    EXPECT_EQ(stolen.life_state, kLifeExploding);
    EXPECT_EQ(stolen.towed_by, nullptr);
    EXPECT_EQ(carrier.tow_target, nullptr);
    EXPECT_EQ(player.ShipSystems[29].Condition(), expected) << "the tractor beam control takes the strain";
    // The player record is local to the test, so the global pointer is cleared before it goes out
    // of scope.
    gamer = nullptr;
}

TEST_F(Update, ExpiredGuidedWeaponMissesAndIsDestroyed) {
    testsupport::CapturedLog log(1);
    kind.behaviour_flags |= 0x4000;
    FleetCraftRecord fighter;
    place(fighter, space);
    fighter.craft_slot = 3;
    obj.home = &fighter;
    // Minus one is the mark of a lifetime that has run out, so the weapon is destroyed in this
    // update. The miss is reported by the pilot of the craft named as its home, here slot 3.
    obj.lifetime = -1;
    UpdateDynamic(&obj, 10);
    EXPECT_EQ(obj.life_state, kLifeExploding);
    EXPECT_NE(log.text().find("pilot 3: PILOT_MISSED"), std::string::npos);
}

TEST_F(Update, GuidedWeaponWithoutTargetCoastsAndEndsTheUpdate) {
    kind.behaviour_flags |= 0x4000;
    obj.velocity = {1000, 0, 0};
    obj.tubes.resize(1);
    obj.tubes[0].reload_timer = 500;
    UpdateDynamic(&obj, 100);
    EXPECT_NEAR(obj.position.x, 100, 1e-9);
    EXPECT_EQ(obj.tubes[0].reload_timer, 500);  // the update ended with the guidance
    // The reload is still at 500 because the first update ended early; with this category the same
    // frame time now brings it to 400.
    kind.weapon_category = 9;  // a category 9 weapon without a target goes on with the update
    UpdateDynamic(&obj, 100);
    EXPECT_EQ(obj.tubes[0].reload_timer, 400);
}

TEST_F(Update, PlayerCraftInASequenceFliesToItsAutopilotDestination) {
    FleetCraftRecord player;
    place(player, space);
    player.craft_slot = 1;
    PlayerCraft = &player;
    player.sequence_autopilot = 1;
    // The offsets 300 and 400 form a right triangle with the craft at the origin, so the distance
    // to the goal is 500.
    player.autopilot_destination = {0, 300, 400};
    player.retarget_time = 0;
    UpdateDynamic(&player, 10);
    EXPECT_TRUE(update_goal_set);
    EXPECT_NEAR(player.goal_distance, 500, 1e-3);
    EXPECT_EQ(player.retarget_time, 0);  // no review while the sequence flies the craft
    // The review time was left at zero and is therefore overdue, so the review comes in the first
    // update after the sequence ends and draws a period of at least 4000.
    player.sequence_autopilot = 0;
    UpdateDynamic(&player, 10);
    EXPECT_GE(player.retarget_time, 4000);
}

TEST_F(Update, ScriptIdentityHoldsBothValues) {
    // Two different values are used so that storing them in each other's field would show.
    set_script_identity(&obj, 4099, 7);
    EXPECT_EQ(obj.script_id, 4099);
    EXPECT_EQ(obj.script_group, 7);
}

}  // namespace
