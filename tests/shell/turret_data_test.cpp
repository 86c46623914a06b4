// The sample carrier's manned weapon station: the quick start's player made the carrier's
// commander and restarted aboard it, the regions stepped with Enter held in the station.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "controls/flight_control.h"
#include "core/options.h"
#include "core/view_state.h"
#include "hud/hud_host.h"
#include "hud/region_scene.h"
#include "hud/view.h"
#include "hud/cockpit.h"
#include "hud/tacscan.h"
#include "regions/region.h"
#include "shell/restart.h"
#include "support/gamefix.h"
#include "support/profile_fixture.h"
#include "support/sample_world_suite.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/region_step.h"
#include "world/target_list.h"

namespace {

class CarrierStation : public testsupport::SampleWorldSuite {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(sample_world_load());
        quick_player_create();
        testsupport::carrier_commander(*gamer);
        restart();
    }
    void TearDown() override {
        Options.interactive = interactive;
        sample_world_free();
    }
    // Enter held in station 1 for three seconds of frames of frame_ms: the shots fired.
    int held_enter(int32_t frame_ms) {
        FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
        for (TurretRecord& t : cc.turrets) t.reload = 0;
        testsupport::CapturedLog log(2);
        for (int32_t t = 0; t < 3000; t += frame_ms) {
            cc.launch_request |= 1;
            regions_mark_for_step();
            live_regions_step(frame_ms);
        }
        return log.count("", "station 1 turret release: fired");
    }
    bool interactive = Options.interactive;
    // The player flies the carrier, whose two turrets fire only at the player's release.
    static void release_only(FleetCraftRecord& cc) {
        ASSERT_EQ(PlayerCraft, &cc);
        ASSERT_EQ(cc.turrets.size(), 2u);
        Options.interactive = true;
        cc.pta_flag = 0;
    }
    // The target list the station view marks from, made as the game's start-up makes it; at the
    // case's end the list and the view are freed and the screen is 640 x 480 again.
    struct MarkedView {
        MarkedView() { target_list_init(); }
        ~MarkedView() {
            target_list_free();
            flight_view_free();
            hud_host_set(nullptr, 640, 480);
        }
    };

    static Vector3d plus(const Vector3d& a, const Vector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    static Vector3d minus(const Vector3d& a, const Vector3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static Vector3d times(const Vector3d& v, double f) { return {v.x * f, v.y * f, v.z * f}; }
    static Vector3d unit_of(const Vector3d& v) { return times(v, 1.0 / vec3d_length(v)); }

    // Turret n's mount in the world, its aim and the aim's sideways axis.
    struct Mount {
        Vector3d at, aim, across;
    };
    static Mount mount_of(const FleetCraftRecord& cc, size_t n) {
        return {plus(placement_apply(cc.placement, cc.object_data->turrets.placements[n].position), cc.position),
                placement_apply(cc.placement, placement_column(cc.turrets[n].placement, 0)),
                placement_apply(cc.placement, placement_column(cc.turrets[n].placement, 1))};
    }
    // A raider made at `at`, it and the carrier hostile to each other, still at the start.
    static DynamicObject* hostile_raider(FleetCraftRecord& cc, const Vector3d& at) {
        RegionObject* made = dynamic_create(cc.region, kCreateAhead, 0, nullptr, &cc, 0, "RAIDER.3D");
        DynamicObject* raider = made ? made->as_dynamic() : nullptr;
        if (!raider) return nullptr;
        cc.relation_add(raider, 1);
        raider->relation_add(&cc, 1);
        raider->position_set(at);
        raider->search_point = raider->prev_position = raider->position;
        return raider;
    }
};

// A held Enter fires the manned turret at its reload's pace, the same at 60 and at 20 frames a
// second: at PTA level 0 the carrier's 1000 ms reload gives 444 ms between shots, some seven
// shots in three seconds. Between shots the station's heat bar stands open.
TEST_F(CarrierStation, AHeldEnterFiresTheMannedTurretAtItsReloadsPaceAtAnyFrameRate) {
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    ASSERT_EQ(PlayerCraft, &cc);
    ASSERT_EQ(cc.turrets.size(), 2u);
    ASSERT_EQ(cc.pta_level, 0);
    Options.interactive = true;
    cc.view.turret_station = 1;
    const int fast = held_enter(16);
    const int slow = held_enter(50);
    EXPECT_GE(fast, 6);
    EXPECT_LE(fast, 8);
    EXPECT_LE(std::abs(fast - slow), 1) << fast << " shots at 16 ms a frame, " << slow << " at 50 ms";
    // Just after a shot: the turret reloads for 444 ms and the heat bar spans wider than the sight.
    cc.turrets[0].reload = 0;
    ASSERT_NE(cc.LaunchWeapon(1), nullptr);
    EXPECT_EQ(cc.turrets[0].reload, 444);
    int x0 = 0, x1 = 0;
    ASSERT_TRUE(heat_bar_span(cc.turrets[0].reload, turret_heat_limit(cc.turrets[0]), 640, 16, x0, x1));
    EXPECT_LT(x0, 640 / 2 - 16 - 10);
    EXPECT_GT(x1, 640 / 2 + 16 + 10);
    cc.view.turret_station = 0;
}

// A raider put on a manned station's line of fire is hit by the station's shot, far out or as
// near as 300 units from the turret's mount (well inside the 1024 units a shot of a ship larger
// than that starts out at), and the log says which station's shot it was, once, next to the hit
// line every hit writes (the automatic turrets' beams hit under the same carrier's name). A shot
// fired along the other turret's aim misses it and writes no station line.
TEST_F(CarrierStation, AMannedStationsShotThatHitsARaiderNamesTheStationInTheLog) {
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    ASSERT_EQ(PlayerCraft, &cc);
    ASSERT_EQ(cc.turrets.size(), 2u);
    ASSERT_GE(cc.object_data->turrets.placements.size(), 2u);
    Options.interactive = true;
    const std::string carrier = object_name_long(&cc);
    struct Case {
        int aimed;  // the station whose line of fire the raider is put on
        int manned; // the station that fires
        double out; // the raider's distance from the mount along the line
        bool hit;
    };
    for (const Case c : {Case{1, 1, 2500, true}, Case{2, 2, 2500, true}, Case{1, 2, 2500, false},
                         Case{1, 1, 300, true}, Case{2, 2, 300, true}, Case{1, 2, 300, false}}) {
        SCOPED_TRACE("raider " + std::to_string(static_cast<int>(c.out)) + " units out on station " +
                     std::to_string(c.aimed) + "'s line, station " + std::to_string(c.manned) + " fires");
        const size_t n = static_cast<size_t>(c.aimed) - 1u;
        RegionObject* made = dynamic_create(cc.region, kCreateAhead, 0, nullptr, &cc, 0, "RAIDER.3D");
        ASSERT_NE(made, nullptr);
        DynamicObject* raider = made->as_dynamic();
        ASSERT_NE(raider, nullptr);
        const Vector3d mount = placement_apply(cc.placement, cc.object_data->turrets.placements[n].position);
        const Vector3d aim = placement_apply(cc.placement, placement_column(cc.turrets[n].placement, 0));
        raider->position = {cc.position.x + mount.x + aim.x * c.out, cc.position.y + mount.y + aim.y * c.out,
                            cc.position.z + mount.z + aim.z * c.out};
        raider->placement.position = raider->position;
        raider->search_point = raider->prev_position = raider->position;
        raider->velocity = cc.velocity;
        const int32_t before = raider->hull + raider->shield;
        const std::string name = object_name_long(raider);
        const std::string station_line = "station " + std::to_string(c.manned) + " turret hit " + name;

        testsupport::CapturedLog log(2);
        cc.view.turret_station = c.manned;
        for (TurretRecord& t : cc.turrets) t.reload = 0;
        ASSERT_NE(cc.LaunchWeapon(1), nullptr);
        for (int32_t t = 0; t < 2000 && !log.has("turret hit "); t += 16) {
            regions_mark_for_step();
            live_regions_step(16);
        }
        cc.view.turret_station = 0;
        const std::string text = log.text();
        if (c.hit) {
            EXPECT_EQ(log.count("", station_line), 1) << text.substr(0, 4000);
            EXPECT_TRUE(log.has(" unit hit on " + name + " by " + carrier)) << text.substr(0, 4000);
            EXPECT_LT(raider->hull + raider->shield, before);
        } else {
            EXPECT_FALSE(log.has("turret hit ")) << text.substr(0, 4000);
            EXPECT_EQ(raider->hull + raider->shield, before);
        }
        dynamic_vanish(raider);
    }
}

// What the station view shows at its sight is what the station's shot flies through. With the
// turret swung and tilted by the steering (and at the level a station starts at), a frame drawn
// from the station puts every point of the shot's line (from just off the mount out to 20000
// units) at the screen's centre, where the sight is, at 1024 x 768: the view looks from the
// turret's mount along its aim, the same mount and aim the shot starts from, through a
// projection centred on the screen. A raider held there is hit.
TEST_F(CarrierStation, WhatTheStationsSightCentreShowsIsOnTheShotsLineAndIsHit) {
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    ASSERT_EQ(PlayerCraft, &cc);
    ASSERT_EQ(cc.turrets.size(), 2u);
    Options.interactive = true;
    constexpr int W = 1024, H = 768;
    hud_host_set(renderer->gfx(), W, H);
    struct HostReset {
        ~HostReset() {
            flight_view_free();
            hud_host_set(nullptr, 640, 480);
        }
    } host_reset;
    struct Case {
        int station;
        int16_t yaw, pitch;  // the control words held
        int frames;          // for so many 50 ms frames
    };
    for (const Case c : {Case{1, 0, 0, 0}, Case{1, 500, 500, 14}, Case{2, -500, -500, 20}, Case{2, 500, 0, 40}}) {
        SCOPED_TRACE("station " + std::to_string(c.station) + ", words " + std::to_string(c.yaw) + "/" +
                     std::to_string(c.pitch) + " for " + std::to_string(c.frames) + " frames");
        ViewState = 0;
        cc.view.turret_station = 0;
        station_view_select(c.station);
        ASSERT_EQ(cc.view.turret_station, c.station);
        ASSERT_EQ(ViewState, 33);
        const size_t n = static_cast<size_t>(c.station) - 1u;
        const Vector3d start_aim = placement_column(cc.turrets[n].placement, 0);
        for (int f = 0; f < c.frames + 80; ++f) {  // the held words, then the turret comes to rest
            cc.yaw_word = f < c.frames ? c.yaw : 0;
            cc.pitch_word = f < c.frames ? c.pitch : 0;
            flight_steer(cc, 50);
        }
        if (c.frames > 0) {
            EXPECT_LT(vec3d_dot(start_aim, placement_column(cc.turrets[n].placement, 0)), 0.999) << "swung";
        }
        draw_all();
        // The projection has no off-centre terms.
        EXPECT_EQ(FrameProjection.m[8], 0.0f);
        EXPECT_EQ(FrameProjection.m[9], 0.0f);
        for (TurretRecord& t : cc.turrets) t.reload = 0;
        testsupport::CapturedLog log(2);
        RegionObject* shot = cc.LaunchWeapon(1);
        ASSERT_NE(shot, nullptr);
        const Vector3d from = shot->placement.position;
        const double speed = vec3d_length(shot->velocity);
        const auto on_line = [&](double out) {
            return Vector3d{from.x + shot->velocity.x / speed * out, from.y + shot->velocity.y / speed * out,
                            from.z + shot->velocity.z / speed * out};
        };
        for (double out : {0.0, 300.0, 2500.0, 20000.0}) {
            const Vector3d p = on_line(out);
            const Vector3d v = world_to_view(CameraPlacement, p);
            ASSERT_GT(v.z, 0.0) << out << " units out: ahead of the view";
            // Within a hundredth of a degree of the view's axis, and on the sight's pixel.
            EXPECT_LT(std::hypot(v.x, v.y) / v.z, 1.75e-4) << out << " units out: view " << v.x << ", " << v.y << ", " << v.z;
            int sx = 0, sy = 0;
            view_to_screen(v.x, v.y, v.z, sx, sy);
            EXPECT_NEAR(sx, W / 2, 1) << out;
            EXPECT_NEAR(sy, H / 2, 1) << out;
        }

        // A raider put 2500 units out at the sight's centre is hit by the shot.
        RegionObject* made = dynamic_create(cc.region, kCreateAhead, 0, nullptr, &cc, 0, "RAIDER.3D");
        ASSERT_NE(made, nullptr);
        DynamicObject* raider = made->as_dynamic();
        ASSERT_NE(raider, nullptr);
        raider->position = on_line(2500.0);
        raider->placement.position = raider->position;
        raider->search_point = raider->prev_position = raider->position;
        raider->velocity = cc.velocity;
        const std::string name = object_name_long(raider);
        for (int32_t t = 0; t < 2000 && !log.has("turret hit "); t += 16) {
            regions_mark_for_step();
            live_regions_step(16);
        }
        EXPECT_EQ(log.count("", "station " + std::to_string(c.station) + " turret hit " + name), 1)
            << log.text().substr(0, 4000);
        dynamic_vanish(raider);
        station_view_select(c.station);  // back to the cockpit
        EXPECT_EQ(cc.view.turret_station, 0);
    }
    ViewState = 0;
}

// The station view marks a raider where the raider is, and a shot aimed as the sight is aimed
// at that mark hits it. A hostile raider, taken as the turret's target, crosses the view for two
// seconds (the view drawn every frame, as in flight) and then comes straight in at the manned
// turret. The turret is turned onto the raider's marker, read off the frame: the sight's centre
// then lies on the marker, and the shot fired hits the raider.
TEST_F(CarrierStation, AShotAimedAtTheMarkerOfACraftThatHasMovedHitsIt) {
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    ASSERT_NO_FATAL_FAILURE(release_only(cc));
    constexpr int W = 1024, H = 768;
    const MarkedView marked_view;
    hud_host_set(renderer->gfx(), W, H);
    for (const int station : {1, 2}) {
        SCOPED_TRACE("station " + std::to_string(station));
        const size_t n = static_cast<size_t>(station) - 1u;
        ViewState = 0;
        cc.view.turret_station = 0;
        station_view_select(station);
        ASSERT_EQ(cc.view.turret_station, station);
        draw_all();
        const auto [mount, aim, across] = mount_of(cc, n);
        DynamicObject* raider = hostile_raider(cc, minus(plus(mount, times(aim, 4000.0)), times(across, 600.0)));
        ASSERT_NE(raider, nullptr);
        ASSERT_TRUE(cc.is_hostile(raider, 0));
        // The raider's course is held: its pilot's own steering is no part of this.
        Vector3d course = plus(cc.velocity, times(across, 300.0));
        const std::string name = object_name_long(raider);

        // Where the frame draws the raider's marker (the point its target list entry stands for,
        // and that point's place on the screen), and where the raider itself is drawn.
        Vector3d marked;
        const auto marker_at = [&](int& x, int& y) {
            const TargetEntry* e = target_list_entries();
            for (int i = 0; e && i < target_list_count(); ++i)
                if (e[i].object == raider) {
                    marked = e[i].position;
                    const Vector3d v = world_to_view(CameraPlacement, marked);
                    view_to_screen(v.x, v.y, v.z, x, y);
                    return v.z > 0;
                }
            return false;
        };
        int mx = 0, my = 0, ox = 0, oy = 0;
        bool shown = false;
        const auto frame = [&](int32_t ms) {
            cc.turrets[n].target = raider;  // the mark the view shows
            raider->velocity = course;
            regions_mark_for_step();
            live_regions_step(ms);
            draw_all();
            shown = marker_at(mx, my);
            const Vector3d v = world_to_view(CameraPlacement, raider->position);
            view_to_screen(v.x, v.y, v.z, ox, oy);
        };
        for (int32_t t = 0; t < 2000; t += 50) frame(50);
        // Straight in at the turret: the marker holds still on the raider.
        course = plus(cc.velocity, times(unit_of(minus(mount, raider->position)), 1300.0));
        frame(50);
        EXPECT_TRUE(shown) << "the marker is drawn in the view";
        EXPECT_NEAR(mx, ox, 1) << "the marker is off the raider: it stands for a point "
                               << vec3d_length(minus(marked, raider->position)) << " units from it";
        EXPECT_NEAR(my, oy, 1);
        // The turret turned onto the point the marker stands for: the sight's centre holds the
        // marker, and the shot hits what the marker marks.
        Vector3d local;
        vec3d_mul_matrix_t(local, minus(marked, mount), cc.placement.rot);
        matrix_from_direction(cc.turrets[n].placement, local);
        {
            // The game log says so as the player would read it: the frame drawn after the turn
            // held still names the resting sight, then the marker where it is drawn, in the
            // sight, and the gap its figure reads.
            testsupport::CapturedLog log(2);
            draw_all();
            draw_all();
            const std::string text = log.text();
            const size_t rest = text.find("station " + std::to_string(station) + " sight at rest\n");
            ASSERT_NE(rest, std::string::npos) << text;
            const std::string mark = "station " + std::to_string(station) + " marks " + name + " at ";
            const size_t at = text.find(mark, rest);
            ASSERT_NE(at, std::string::npos) << text;
            int lx = 0, ly = 0;
            long long gap = 0;
            ASSERT_EQ(std::sscanf(text.c_str() + at + mark.size(), "%d,%d, gap %lld", &lx, &ly, &gap), 3) << text;
            EXPECT_NEAR(lx, W / 2, 1) << text;
            EXPECT_NEAR(ly, H / 2, 1) << text;
            EXPECT_NEAR(static_cast<double>(gap), vec3d_length(minus(raider->position, cc.position)) - raider->radius - cc.radius, 1.0);
            EXPECT_EQ(log.count("station " + std::to_string(station) + " sight at rest", ""), 1)
                << "one line for the rest, not one a frame";
        }
        EXPECT_TRUE(marker_at(mx, my));
        EXPECT_NEAR(mx, W / 2, 1) << "the marker in the sight";
        EXPECT_NEAR(my, H / 2, 1);

        for (TurretRecord& t : cc.turrets) t.reload = 0;
        testsupport::CapturedLog log(2);
        ASSERT_NE(cc.LaunchWeapon(1), nullptr);
        for (int32_t t = 0; t < 2000 && !log.has("turret hit "); t += 16) frame(16);
        EXPECT_EQ(log.count("", "station " + std::to_string(station) + " turret hit " + name), 1)
            << log.text().substr(0, 4000);
        dynamic_vanish(raider);
        station_view_select(station);
        EXPECT_EQ(cc.view.turret_station, 0);
    }
    ViewState = 0;
}

// A raider flying at its own speed, held in the manned turret's sight (its marker in the sight's
// square), is hit by the shot fired then, from either station: the shot leads it, since a shot
// along the sight reaches it only a second or so later, when a raider at 1300 units a second has
// gone hundreds of units on. The courses: straight in at the ship's middle (not at the turret's
// mount, so the marker creeps across the sight), crossing the view, and keeping pace 2500 units
// out while the ship itself cruises (the marker stands still in the view, but the shot does not
// take the ship's speed). A raider marked just outside the sight's square is not led: the shot
// flies along the aim and passes it, and the log says how near.
TEST_F(CarrierStation, ARaiderFlyingAtItsSpeedWithItsMarkerInTheSightIsHit) {
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    ASSERT_NO_FATAL_FAILURE(release_only(cc));
    target_list_init();  // the list the view marks from, as the game's start-up makes it
    struct ListReset {
        ~ListReset() { target_list_free(); }
    } list_reset;
    enum Course { kStraightIn, kCrossing, kKeepingPace };
    struct Case {
        int station;
        Course course;
        double out;       // the raider's distance from the mount when the shot is fired
        double off_sight; // how far off the aim it is then, as a share of the distance (tan)
        bool hit;
    };
    const Case cases[] = {
        {1, kStraightIn, 3000, 0.0, true},  {2, kStraightIn, 3000, 0.0, true},
        {1, kCrossing, 2500, 0.0, true},    {2, kCrossing, 2500, 0.0, true},
        {1, kKeepingPace, 2500, 0.0, true}, {2, kKeepingPace, 2500, 0.0, true},
        {1, kCrossing, 2500, 0.03, true},   {1, kCrossing, 2500, 0.06, false},
    };
    for (const Case& c : cases) {
        const char* const names[] = {"straight in", "crossing", "keeping pace"};
        SCOPED_TRACE("station " + std::to_string(c.station) + ", " + names[c.course] + " " +
                     std::to_string(static_cast<int>(c.out)) + " units out, " + std::to_string(c.off_sight) + " off the sight");
        const size_t n = static_cast<size_t>(c.station) - 1u;
        cc.view.turret_station = c.station;
        const Vector3d ship_velocity = c.course == kKeepingPace ? times(placement_apply(cc.placement, Vector3d{1, 0, 0}), 500.0)
                                                                : Vector3d{};
        cc.velocity = ship_velocity;
        const auto [mount, aim, across] = mount_of(cc, n);
        const Vector3d at = plus(plus(mount, times(aim, c.out)), times(across, c.out * c.off_sight));
        DynamicObject* raider = hostile_raider(cc, at);
        ASSERT_NE(raider, nullptr);
        const Vector3d course = c.course == kStraightIn ? times(unit_of(minus(cc.position, at)), 1300.0)
                                : c.course == kCrossing ? times(across, 1300.0)
                                                        : ship_velocity;
        const std::string name = object_name_long(raider);
        // The raider's course is held, its nose along it (a craft's motion follows its nose): its
        // pilot's own steering is no part of this.
        const auto frame = [&](int32_t ms) {
            cc.turrets[n].target = raider;  // the mark the view shows
            raider->velocity = course;
            matrix_from_direction(raider->placement, course);
            cc.velocity = ship_velocity;
            regions_mark_for_step();
            live_regions_step(ms);
        };
        for (TurretRecord& t : cc.turrets) t.reload = 0;
        frame(16);
        // The sight on the raider (or the share off it), as the player holds it there.
        const Vector3d to = minus(minus(raider->position, mount), times(across, c.out * c.off_sight));
        Vector3d local;
        vec3d_mul_matrix_t(local, to, cc.placement.rot);
        matrix_from_direction(cc.turrets[n].placement, local);
        cc.turrets[n].target = raider;
        testsupport::CapturedLog log(2);
        ASSERT_NE(cc.LaunchWeapon(1), nullptr);
        for (int32_t t = 0; t < 3000 && !log.has("turret hit ") && !log.has(" shot missed: "); t += 16) frame(16);
        const std::string text = log.text();
        if (c.hit) {
            EXPECT_EQ(log.count("", "station " + std::to_string(c.station) + " turret hit " + name), 1) << text.substr(0, 4000);
        } else {
            EXPECT_FALSE(log.has("turret hit ")) << text.substr(0, 4000);
            EXPECT_TRUE(log.has("station " + std::to_string(c.station) + " shot missed: passed " + name)) << text.substr(0, 4000);
        }
        dynamic_vanish(raider);
        cc.view.turret_station = 0;
        cc.velocity = {};
    }
}

// The shot leads exactly the craft whose marker the station's view draws inside the sight's
// square, at any screen shape: the square spans 2.5 degrees either way of the aim in a view 60
// degrees high (some 18 pixels at 640 x 480, 41 at 1920 x 1080), and a raider held just inside
// its rim, across or up, is led, one just outside it is not. A raider the scanner's filter leaves
// out (Shift+M, 6: no hostiles) is not marked, and not led even in the sight's middle.
TEST_F(CarrierStation, OnlyACraftWhoseMarkerTheViewDrawsInsideTheSightsSquareIsLed) {
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    ASSERT_NO_FATAL_FAILURE(release_only(cc));
    const MarkedView marked_view;
    const int32_t all = cc.scanner_filter;
    struct Case {
        int W, H;
        bool up;          // off the aim upward, else across
        double pixels;    // how far off, in pixels past the square's half size (negative: inside)
        bool filtered;    // the scanner leaves hostiles out
        bool inside, led;
    };
    const Case cases[] = {
        {640, 480, false, -0.5, false, true, true},   {640, 480, true, -0.5, false, true, true},
        {640, 480, false, 1.5, false, false, false},  {640, 480, true, 1.5, false, false, false},
        {1920, 1080, false, -0.5, false, true, true}, {1920, 1080, true, -0.5, false, true, true},
        {1920, 1080, false, 1.5, false, false, false}, {1920, 1080, true, 1.5, false, false, false},
        {640, 480, false, std::nan(""), true, false, false},  // in the sight's middle, filtered out
    };
    for (const Case& c : cases) {
        const bool middle = std::isnan(c.pixels);
        SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H) + (c.up ? ", up " : ", across ") +
                     (middle ? std::string("in the middle") : std::to_string(c.pixels) + " pixels past the rim") +
                     (c.filtered ? ", hostiles filtered out" : ""));
        hud_host_set(renderer->gfx(), c.W, c.H);
        cc.scanner_filter = c.filtered ? all & ~static_cast<int32_t>(kFilterEnemy) : all;
        target_list_invalidate();
        ViewState = 0;
        cc.view.turret_station = 0;
        station_view_select(1);
        ASSERT_EQ(cc.view.turret_station, 1);
        draw_all();
        // 2.5 degrees in a view 60 degrees high, in pixels: the square's half size.
        const double per_tangent = c.H / 2 / std::tan(std::numbers::pi / 6);
        const int square = static_cast<int>(std::lround(std::tan(2.5 * std::numbers::pi / 180) * per_tangent));
        const double off = middle ? 0.0 : (square + c.pixels) / per_tangent;
        const auto [mount, aim, across] = mount_of(cc, 0);
        const Vector3d up = placement_apply(cc.placement, placement_column(cc.turrets[0].placement, 2));
        constexpr double out = 3000;
        DynamicObject* raider = hostile_raider(cc, plus(plus(mount, times(aim, out)), times(c.up ? up : across, out * off)));
        ASSERT_NE(raider, nullptr);
        ASSERT_TRUE(cc.is_hostile(raider, 0));
        cc.turrets[0].target = raider;
        const std::string name = object_name_long(raider);
        testsupport::CapturedLog log(2);
        draw_all();
        draw_all();  // the sight held still: this frame logs it at rest, its square and its marks
        const std::string text = log.text();
        int a = 0, mx = 0, my = 0;
        const std::string square_line = "station 1 sight square ";
        const size_t at_square = text.rfind(square_line);
        ASSERT_NE(at_square, std::string::npos) << text;
        ASSERT_EQ(std::sscanf(text.c_str() + at_square + square_line.size(), "%d pixels either way of %d,%d", &a, &mx, &my), 3);
        EXPECT_EQ(a, square) << "the square spans the lead's angle";
        EXPECT_EQ(mx, c.W / 2);
        EXPECT_EQ(my, c.H / 2);
        // The resting frame's marks follow its "at rest" line.
        const size_t rest = text.find("station 1 sight at rest\n");
        ASSERT_NE(rest, std::string::npos) << text;
        const std::string mark = "station 1 marks " + name + " at ";
        const size_t at_mark = text.find(mark, rest);
        bool inside = false;
        if (c.filtered) {
            EXPECT_EQ(at_mark, std::string::npos) << "a craft the filter leaves out is not marked\n" << text;
        } else {
            ASSERT_NE(at_mark, std::string::npos) << text;
            int x = 0, y = 0;
            ASSERT_EQ(std::sscanf(text.c_str() + at_mark + mark.size(), "%d,%d", &x, &y), 2) << text;
            inside = std::abs(x - mx) <= a && std::abs(y - my) <= a;
        }
        EXPECT_EQ(inside, c.inside);
        for (TurretRecord& t : cc.turrets) t.reload = 0;
        ASSERT_NE(cc.LaunchWeapon(1), nullptr);
        EXPECT_EQ(log.has("station 1 shot leads " + name + ":"), c.led) << log.text().substr(text.size());
        EXPECT_EQ(log.has("station 1 shot along the aim, past the sight's square from " + name + ":"), !c.led)
            << log.text().substr(text.size());
        dynamic_vanish(raider);
        cc.turrets[0].target = nullptr;
        station_view_select(1);
        EXPECT_EQ(cc.view.turret_station, 0);
    }
    cc.scanner_filter = all;
    ViewState = 0;
}

// The heat bar and the sight's square are sized by the view alike. Cold, the bar closes to 16
// pixels either way of the middle of a 480-row view and to the same angle at any size, just inside
// the sight's square (18 pixels there, 41 at 1920 x 1080), so that the two read as one mark and not
// as two squares; at full heat it spans from 160 to 475 of 640 as before.
TEST_F(CarrierStation, TheHeatBarIsSizedByTheViewAsTheSightsSquareIs) {
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    ASSERT_NO_FATAL_FAILURE(release_only(cc));
    const MarkedView marked_view;
    const int32_t limit = turret_heat_limit(cc.turrets[0]);
    ASSERT_GT(limit, 0);
    struct Case {
        int W, H;
        bool hot;
    };
    for (const Case c : {Case{640, 480, false}, Case{1920, 1080, false}, Case{1024, 768, false}, Case{1920, 1080, true}}) {
        SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H) + (c.hot ? ", full heat" : ", cold"));
        hud_host_set(renderer->gfx(), c.W, c.H);
        ViewState = 0;
        cc.view.turret_station = 0;
        station_view_select(1);
        ASSERT_EQ(cc.view.turret_station, 1);
        cc.turrets[0].reload = c.hot ? limit : 0;
        draw_all();
        testsupport::CapturedLog log(2);
        draw_all();
        draw_all();  // the sight held still: this frame logs it at rest with its bar and square
        const std::string text = log.text();
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0, a = 0;
        const std::string bar_line = "station 1 heat bar ", square_line = "station 1 sight square ";
        const size_t at_bar = text.rfind(bar_line), at_square = text.rfind(square_line);
        ASSERT_NE(at_bar, std::string::npos) << text;
        ASSERT_NE(at_square, std::string::npos) << text;
        ASSERT_EQ(std::sscanf(text.c_str() + at_bar + bar_line.size(), "%d..%d, rows %d..%d", &x0, &x1, &y0, &y1), 4);
        ASSERT_EQ(std::sscanf(text.c_str() + at_square + square_line.size(), "%d pixels", &a), 1);
        // 16 of 480 rows in a view 60 degrees high, in pixels.
        const int half = static_cast<int>(std::lround(16.0 * c.H / 480));
        EXPECT_EQ(y0, c.H / 2 - half);
        EXPECT_EQ(y1, c.H / 2 + half);
        if (c.hot) {
            EXPECT_EQ(x0, 160 * c.W / 640);
            EXPECT_EQ(x1, 475 * c.W / 640);
        } else {
            EXPECT_EQ(x0, c.W / 2 - half);
            EXPECT_EQ(x1, c.W / 2 + half);
            EXPECT_LT(half, a) << "inside the sight's square";
            EXPECT_LE(a - half, a / 6) << "and close to it: one mark, not two squares";
        }
        station_view_select(1);
        EXPECT_EQ(cc.view.turret_station, 0);
    }
    cc.turrets[0].reload = 0;
    ViewState = 0;
}

// A manned turret fires only at the player's release; the ship's other turret keeps firing by
// itself. With the PTA set and a hostile raider ahead at the ship's level (in both turrets'
// arcs), each station in turn is manned: the other station's turret opens its beam on the raider,
// the manned one opens none (a beam it had open ends as the station is manned) but still takes the
// raider as its target (its view marks it), and its reload stays free for the player's Enter,
// which fires it.
TEST_F(CarrierStation, AMannedTurretFiresOnlyAtThePlayersReleaseWhileTheOtherFiresByItself) {
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    ASSERT_EQ(PlayerCraft, &cc);
    ASSERT_EQ(cc.turrets.size(), 2u);
    Options.interactive = true;
    cc.pta_flag = 1;
    cc.pta_setting[0] = cc.pta_setting[1] = 1;
    cc.look_around = 0;
    RegionObject* made = dynamic_create(cc.region, kCreateAhead, 0, nullptr, &cc, 0, "RAIDER.3D");
    ASSERT_NE(made, nullptr);
    DynamicObject* raider = made->as_dynamic();
    ASSERT_NE(raider, nullptr);
    cc.relation_add(raider, 1);
    const Vector3d ahead = placement_apply(cc.placement, Vector3d{1, 0, 0});
    raider->position_set(plus(cc.position, times(ahead, 2500.0)));
    raider->search_point = raider->prev_position = raider->position;
    raider->hull = raider->shield = 30000;  // it outlives the beams
    const std::string name = object_name_long(raider);
    for (const int station : {1, 2}) {
        SCOPED_TRACE("station " + std::to_string(station) + " manned");
        const int other = 3 - station;
        const size_t n = static_cast<size_t>(station) - 1u;
        ViewState = 0;
        cc.view.turret_station = 0;
        // Both turrets have taken the raider as their target; the one about to be manned has its
        // own beam open on it.
        for (TurretRecord& t : cc.turrets) {
            t.reload = t.ready_count = t.beam_time = 0;
            t.target = raider;
        }
        cc.turrets[n].beam_time = 3000;
        station_view_select(station);
        ASSERT_EQ(cc.view.turret_station, station);
        testsupport::CapturedLog log(2);
        // A frame with the collision pass off, so that nothing but the manning ends the beam (its
        // own ship in the line ends a beam as well): the beam has ended.
        DisableCollisionDetect = 1;
        regions_mark_for_step();
        live_regions_step(20);
        DisableCollisionDetect = 0;
        EXPECT_EQ(cc.turrets[n].beam_time, 0);
        for (int32_t t = 0; t < 4000; t += 20) {
            raider->velocity = cc.velocity;
            regions_mark_for_step();
            live_regions_step(20);
            EXPECT_EQ(cc.turrets[n].beam_time, 0) << "at " << t << " ms";
        }
        // The manned turret still takes targets, so that its view marks what comes into the band
        // it covers: the raider moved 20 degrees into that band (off the other turret's), the
        // turret takes it, and still opens no beam.
        {
            const MountPlacement& m = cc.object_data->turrets.placements[n];
            const Vector3d facing = placement_apply(cc.placement, unit_of(minus(m.direction, m.position)));
            const Vector3d at = raider->position;
            raider->position_set(plus(at, times(facing, 900.0)));
            raider->search_point = raider->prev_position = raider->position;
            cc.turrets[n].target = nullptr;
            cc.turrets[n].ready_count = 0;
            for (int32_t t = 0; t < 1000; t += 20) {
                raider->velocity = cc.velocity;
                regions_mark_for_step();
                live_regions_step(20);
                EXPECT_EQ(cc.turrets[n].beam_time, 0) << "at " << t << " ms";
            }
            EXPECT_EQ(cc.turrets[n].target, raider) << "the manned turret's view marks what it covers";
            raider->position_set(at);
            raider->search_point = raider->prev_position = raider->position;
        }
        const std::string text = log.text();
        EXPECT_GE(log.count("", " turret " + std::to_string(other) + " beam at " + name), 1) << text.substr(0, 4000);
        EXPECT_EQ(log.count("", " turret " + std::to_string(station) + " beam at "), 0) << text.substr(0, 4000);
        EXPECT_EQ(cc.turrets[n].reload, 0);
        ASSERT_NE(cc.LaunchWeapon(1), nullptr);
        EXPECT_TRUE(log.has("station " + std::to_string(station) + " turret release: fired"));
        station_view_select(station);
        EXPECT_EQ(cc.view.turret_station, 0);
    }
    dynamic_vanish(raider);
    cc.pta_flag = 0;
    ViewState = 0;
}

}  // namespace
