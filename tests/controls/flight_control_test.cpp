// Flight control on a fixture craft: control words, thrust keys and their cap, the automatic
// brake, both damping models, the rotation order, the level-out key, turret aim and the camera
// keys, and the hyperjump key's pilot check. Keys are held through the platform's input object
// with synthetic SDL events.
#include <gtest/gtest.h>

#include <memory>

#include "player/crew_member.h"
#include "player/player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "controls/controller.h"
#include "controls/controls.h"
#include "controls/crew_messages.h"
#include "controls/flight_keys.h"
#include "controls/flight_control.h"
#include "core/flight_state.h"
#include "core/game_config.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/view_state.h"
#include "platform/input.h"
#include "regions/jump.h"
#include "regions/region.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "support/gamefix.h"
#include "support/sdl_events.h"
#include "world/fleet_craft.h"
#include "world/objects.h"

using testsupport::sdl_key;

namespace {

class FlightTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        data.max_thrust = 1000;
        data.accel_factor = 0.5f;
        data.agility_pitch = data.agility_roll = data.agility_yaw = 1.0f;
        data.behaviour_flags = 0x08;
        craft = &fleet_craft(1);
        craft->object_data = craft->object_data_p = &data;
        craft->engines_running = craft->reactor_running = 1;
        craft->fuel = 1000;
        PlayerCraft = craft;
        // A fit pilot in the fighter's cockpit.
        auto pilot = std::make_unique<CrewMember>();
        pilot->SetFlag(CREW_PRESENT);
        pilot->Duty = DUTY_FC_PILOT;
        pilot->Condition = 100;
        pilot->CompartmentId = 59;
        player.Crew[kCrewPilots] = std::move(pilot);
        gamer = &player;
        sine_table_build();
    }
    void TearDown() override {
        Reset();
        gamer = nullptr;
        game_log_set(nullptr, 0);
        game_config().SetInt("FlightDynamics", 0);
    }
    void Reset() {
        plat::Input& in = plat::input_devices();
        in.focus_lost();
        in.focus_gained();
        keyboard_open();
        fleet_craft(1) = FleetCraftRecord{};
        fleet_craft_records_init();
        PlayerCraft = nullptr;
        ExternalCameraOn = 0;
        CameraZoom = 2.0f;
        CameraSequence = 0;
        AimPitch = AimYaw = 0;
        AimActive = 0;
        TurretElevation = 0;
        TurretClimb = 0;
        TurretSwing = 0;
        RollBias = 0;
    }
    static void Key(bool down, SDL_Scancode sc) { plat::input_devices().handle_event(sdl_key(down, sc)); }
    void Frames(int n, int32_t ms = 50) {
        for (int i = 0; i < n; ++i) flight_input(ms);
    }
    ObjectData data;
    FleetCraftRecord* craft = nullptr;
    PlayerRecord player;
};

Vector3d column(const Placement& p, int c) { return {p.rot[0][c], p.rot[1][c], p.rot[2][c]}; }

TEST_F(FlightTest, ReleasedKeyLeavesTheRollWordDecaying) {
    Key(true, SDL_SCANCODE_DELETE);
    Frames(1);
    EXPECT_EQ(craft->roll_word, 500);
    Key(false, SDL_SCANCODE_DELETE);
    for (int expected : {250, 125, 63, 32}) {
        Frames(1);
        EXPECT_EQ(craft->roll_word, expected);
    }
    Key(true, SDL_SCANCODE_RIGHT);
    Frames(1);
    EXPECT_EQ(craft->yaw_word, -500);
    Key(false, SDL_SCANCODE_RIGHT);
    Frames(1);
    EXPECT_EQ(craft->yaw_word, 0) << "the stick (at rest) sets the yaw word each frame";
}

TEST_F(FlightTest, HeldThrustKeysAndTheirCap) {
    Key(true, SDL_SCANCODE_EQUALS);
    Frames(10);
    EXPECT_EQ(craft->engine_thrust, 10);
    Key(true, SDL_SCANCODE_KP_PLUS);
    Frames(5);
    EXPECT_EQ(craft->engine_thrust, 20) << "both keys add one each";
    craft->engine_thrust = 995;
    Frames(10);
    EXPECT_EQ(craft->engine_thrust, 1000) << "never above the skill-scaled maximum";
    Key(false, SDL_SCANCODE_EQUALS);
    Key(false, SDL_SCANCODE_KP_PLUS);
    Key(true, SDL_SCANCODE_MINUS);
    Frames(3);
    EXPECT_EQ(craft->engine_thrust, 997);
    craft->engine_thrust = 1;
    Frames(3);
    EXPECT_EQ(craft->engine_thrust, 0) << "never below 0";
    Key(false, SDL_SCANCODE_MINUS);
    // With the engines off the pilot's skill is 0: no thrust.
    craft->engines_running = 0;
    craft->engine_thrust = 300;
    Frames(1);
    EXPECT_EQ(craft->engine_thrust, 0);
}

TEST_F(FlightTest, ThrustChangesAreLoggedAtLevelTwo) {
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    game_log_set(log, 2);
    Key(true, SDL_SCANCODE_EQUALS);
    Frames(2);
    Key(false, SDL_SCANCODE_EQUALS);
    Frames(2);
    game_log_set(nullptr, 0);
    std::rewind(log);
    std::string text;
    for (int ch; (ch = std::fgetc(log)) != EOF;) text += static_cast<char>(ch);
    std::fclose(log);
    EXPECT_NE(text.find("thrust 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("thrust 2\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("thrust 3\n"), std::string::npos) << text;
}

TEST_F(FlightTest, AutomaticBrake) {
    craft->velocity = {5000, 0, 0};
    Frames(1);
    EXPECT_DOUBLE_EQ(craft->velocity.x, 2500);
    Frames(1);
    EXPECT_DOUBLE_EQ(craft->velocity.x, 1250);
    EXPECT_EQ(craft->brake, 0);
    craft->velocity = {20000, 0, 0};
    Frames(1);
    EXPECT_EQ(craft->brake, 1);
    EXPECT_EQ(craft->reverse, 0);
    EXPECT_DOUBLE_EQ(craft->velocity.x, 20000);
    craft->velocity = {-20000, 0, 0};
    Frames(1);
    EXPECT_EQ(craft->brake, 1) << "the brake also takes a backward motion down";
    EXPECT_EQ(craft->reverse, 0);
    // The autopilot, or thrust, leaves the velocity alone.
    craft->velocity = {5000, 0, 0};
    craft->autopilot_bits = kAutopilotEngaged;
    Frames(1);
    EXPECT_DOUBLE_EQ(craft->velocity.x, 5000);
    craft->autopilot_bits = 0;
    craft->engine_thrust = 100;
    Frames(1);
    EXPECT_DOUBLE_EQ(craft->velocity.x, 5000);
    // Tab brakes, Grave reverses (not with Ctrl).
    Key(true, SDL_SCANCODE_TAB);
    Frames(1);
    EXPECT_EQ(craft->brake, 1);
    Key(false, SDL_SCANCODE_TAB);
    Key(true, SDL_SCANCODE_GRAVE);
    Frames(1);
    EXPECT_EQ(craft->reverse, 1);
    Key(true, SDL_SCANCODE_LCTRL);
    Frames(1);
    EXPECT_EQ(craft->reverse, 0);
}

TEST_F(FlightTest, ThrustAccelerationFromTheGap) {
    craft->engine_thrust = 500;
    flight_integrate(*craft, 0.1f);
    // A velocity of exactly 0 counts as speed 1.
    EXPECT_NEAR(craft->thrust_accel, (500 - 1) * 0.5 * 0.1, 1e-3);
    EXPECT_FLOAT_EQ(craft->thrust, craft->thrust_accel) << "the object update applies it";
    craft->throttle_percent = 50;
    craft->velocity = {-100, 0, 0};
    flight_integrate(*craft, 0.1f);
    EXPECT_NEAR(craft->thrust_accel, (250 + 100) * 0.5 * 0.1, 1e-3) << "backward speed counts negative";
    // Braking pushes at full thrust against the motion, here forward: (1000 + 100) x k x dt.
    craft->brake = 1;
    flight_integrate(*craft, 0.1f);
    const float k = 1.0f - (1.0f - 0.5f) * 0.2f;
    EXPECT_NEAR(craft->thrust_accel, (1000 + 100) * k * 0.1, 1e-2);
    // Reversing drives backward at full thrust.
    craft->brake = 0;
    craft->reverse = 1;
    craft->velocity = {100, 0, 0};
    flight_integrate(*craft, 0.1f);
    EXPECT_NEAR(craft->thrust_accel, (-1000 - 100) * k * 0.1, 1e-2);
}

// Tab and Grave held over many frames, the object update's part (the forward acceleration added
// to the velocity) done here: the brake takes the craft to rest from either direction and keeps it
// there whatever the thrust setting; reverse flies it backward toward full thrust.
TEST_F(FlightTest, HeldBrakeStopsTheCraftAndHeldReverseFliesItBackward) {
    struct Case {
        const char* name;
        SDL_Scancode key;
        double speed;  // forward speed at the start
        int32_t thrust;
        double low, high;  // the forward speed after 3 s
    } const cases[] = {
        {"brake from forward flight", SDL_SCANCODE_TAB, 500, 350, 0, 0},
        {"brake from fast forward flight", SDL_SCANCODE_TAB, 9000, 350, 0, 0},
        {"brake from backward flight", SDL_SCANCODE_TAB, -500, 350, 0, 0},
        {"brake at rest with thrust set", SDL_SCANCODE_TAB, 0, 350, 0, 0},
        {"reverse from rest", SDL_SCANCODE_GRAVE, 0, 350, -1000, -900},
        {"reverse from forward flight", SDL_SCANCODE_GRAVE, 500, 350, -1000, -900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        SetUp();
        craft->engine_thrust = c.thrust;
        craft->velocity = {c.speed, 0, 0};
        Key(true, c.key);
        double lowest = c.speed, highest = c.speed;
        for (int i = 0; i < 60; ++i) {
            flight_input(50);
            craft->velocity += Vector3d{craft->thrust_accel, 0, 0};
            lowest = std::min(lowest, craft->velocity.x);
            highest = std::max(highest, craft->velocity.x);
        }
        Key(false, c.key);
        EXPECT_GE(craft->velocity.x, c.low);
        EXPECT_LE(craft->velocity.x, c.high);
        if (c.key == SDL_SCANCODE_TAB) {
            EXPECT_GE(lowest, std::min(c.speed, 0.0)) << "the brake never drives the craft backward";
            EXPECT_LE(highest, std::max(c.speed, 0.0)) << "nor forward";
        }
    }
}

// The drive's thrust is an energy demand of the craft's engine consumers: 3 forward and reversing,
// 4 braking, each the truncated acceleration factor (a fiftieth of it in normal flight).
TEST_F(FlightTest, ThrustChargesTheEngineConsumers) {
    data.accel_factor = 60.0f;
    craft->engine_thrust = 500;
    for (EnergyConsumer& e : craft->consumers) e.demand = 0, e.weight = 256, e.time_scale = 0;
    flight_integrate(*craft, 0.1f);
    EXPECT_EQ(craft->consumers[3].demand, 1);
    EXPECT_EQ(craft->consumers[4].demand, 0);
    craft->brake = 1;
    flight_integrate(*craft, 0.1f);
    EXPECT_EQ(craft->consumers[4].demand, 12) << "k = 1 - (1 - 60) x 0.2";
    EXPECT_EQ(craft->consumers[3].demand, 1);
    craft->brake = 0;
    craft->reverse = 1;
    flight_integrate(*craft, 0.1f);
    EXPECT_EQ(craft->consumers[3].demand, 13);
    // A factor below 50 in normal flight truncates to no demand.
    data.accel_factor = 0.5f;
    craft->reverse = 0;
    flight_integrate(*craft, 0.1f);
    EXPECT_EQ(craft->consumers[3].demand, 13);
}

TEST_F(FlightTest, DefaultDampingSettles) {
    const float p = 1000;
    craft->pitch_input = p;
    craft->roll_input = p;
    craft->yaw_input = p;
    const double expected[] = {1.0, 1.65, 2.0725};
    for (double e : expected) {
        flight_integrate(*craft, 0);
        EXPECT_NEAR(craft->pitch_rate, e * p, 1e-3);
        EXPECT_DOUBLE_EQ(craft->pitch_applied, craft->pitch_rate);
    }
    for (int i = 0; i < 200; ++i) flight_integrate(*craft, 0);
    EXPECT_NEAR(craft->pitch_rate, p / 0.35, 0.1);
    EXPECT_NEAR(craft->roll_rate, 2 * p, 1e-6);
    EXPECT_NEAR(craft->yaw_rate, 4 * p, 1e-6);
}

TEST_F(FlightTest, AlternativeDampingStaysBounded) {
    game_config().SetInt("FlightDynamics", 1);
    craft->roll_rate = craft->pitch_rate = craft->yaw_rate = 5000;
    craft->roll_applied = craft->pitch_applied = craft->yaw_applied = 5000;
    for (int i = 0; i < 300; ++i) flight_integrate(*craft, 0);
    EXPECT_LT(std::fabs(craft->roll_applied), 1.0);
    EXPECT_LT(std::fabs(craft->pitch_applied), 1.0);
    EXPECT_LT(std::fabs(craft->yaw_applied), 1.0);
    // A held roll input settles, and the applied rates follow the smoothed ones.
    craft->roll_input = 1000;
    for (int i = 0; i < 300; ++i) flight_integrate(*craft, 0);
    EXPECT_NEAR(craft->roll_rate, 0.5 * 1000 / (1 - 0.9), 1.0);
    EXPECT_DOUBLE_EQ(craft->roll_applied, craft->roll_rate);
    EXPECT_DOUBLE_EQ(craft->yaw_applied, craft->yaw_rate);
    EXPECT_LT(craft->yaw_rate, 0) << "rolling pulls the nose the other way";
}

TEST_F(FlightTest, RotationOrderZThenYThenX) {
    craft->yaw_input = 0x20000000;
    craft->pitch_input = 0x10000000;
    craft->roll_input = 0x08000000;
    flight_integrate(*craft, 1.0f);
    Placement want;
    placement_identity(want);
    placement_rotate_z(want, 0x20000000);
    placement_rotate_y(want, 0x10000000);
    placement_rotate_x(want, 0x08000000);
    Placement other;
    placement_identity(other);
    placement_rotate_x(other, 0x08000000);
    placement_rotate_y(other, 0x10000000);
    placement_rotate_z(other, 0x20000000);
    double diff_other = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(craft->placement.rot[r][c], want.rot[r][c], 1e-6) << r << "," << c;
            diff_other += std::fabs(other.rot[r][c] - want.rot[r][c]);
        }
    EXPECT_GT(diff_other, 0.1) << "the fixture tells the orders apart";
}

TEST_F(FlightTest, HeldArrowKeysTurnTheCraft) {
    data.agility_yaw = 40;
    Key(true, SDL_SCANCODE_RIGHT);
    Frames(10);
    const Vector3d right = column(craft->placement, 0);
    EXPECT_GT(std::fabs(right.y), 0.3) << "the nose swings about Z";
    EXPECT_NEAR(right.z, 0.0, 1e-6);
    EXPECT_NEAR(vec3d_length(right), 1.0, 1e-4);
    Key(false, SDL_SCANCODE_RIGHT);
    placement_identity(craft->placement);
    craft->yaw_rate = 0;
    Key(true, SDL_SCANCODE_LEFT);
    Frames(10);
    EXPECT_NEAR(column(craft->placement, 0).y, -right.y, 1e-4) << "Left turns the other way as far";
}

TEST_F(FlightTest, LevelOutKeyIsKeypadFive) {
    placement_rotate_y(craft->placement, 0x0C000000);  // nose tilted
    const double before = std::fabs(craft->placement.rot[2][0]);
    ASSERT_GT(before, 0.1);
    Key(true, SDL_SCANCODE_KP_5);
    craft->thrust = 3000;  // the speed the object update left
    Frames(20);
    EXPECT_LT(std::fabs(craft->placement.rot[2][0]), before / 4);
    EXPECT_EQ(craft->thrust, 0.0f) << "no thrust is integrated while levelling out";
    Key(false, SDL_SCANCODE_KP_5);
    Key(true, SDL_SCANCODE_L);
    const Placement kept = craft->placement;
    placement_rotate_y(craft->placement, 0x0C000000);
    const double tilted = craft->placement.rot[2][0];
    Frames(3);
    EXPECT_NEAR(craft->placement.rot[2][0], tilted, 1e-3) << "the letter L levels nothing";
    (void)kept;
}

TEST_F(FlightTest, TurretAimAlignedAndNot) {
    data.turrets.placements.resize(2);
    data.turrets.placements[0].position = {0, 0, 10};
    data.turrets.placements[0].direction = {0, 0, 11};  // aims up
    craft->turrets.resize(2);
    craft->view.turret_station = 1;
    // The turret's forward column along its aim: the aligned branch takes the craft's forward, negated.
    Placement& t = craft->turrets[0].placement;
    placement_identity(t);
    placement_set_column(t, 0, 0, 0, 1);
    placement_set_column(t, 2, -1, 0, 0);
    flight_integrate(*craft, 0.05f);
    const Vector3d c0 = column(t, 0);
    EXPECT_NEAR(c0.x, -1.0, 1e-6);
    EXPECT_NEAR(c0.z, 0.0, 1e-6);
    // Not aligned: the turret's columns are rebuilt orthonormal around its forward column.
    placement_identity(t);
    flight_integrate(*craft, 0.05f);
    const Vector3d a = column(t, 0), b = column(t, 1), c = column(t, 2);
    EXPECT_NEAR(vec3d_length(a), 1.0, 1e-5);
    EXPECT_NEAR(vec3d_length(b), 1.0, 1e-5);
    EXPECT_NEAR(vec3d_length(c), 1.0, 1e-5);
    EXPECT_NEAR(vec3d_dot(a, b), 0.0, 1e-5);
    EXPECT_NEAR(vec3d_dot(a, c), 0.0, 1e-5);
    // The craft itself does not turn.
    craft->yaw_input = 0x10000000;
    flight_integrate(*craft, 1.0f);
    EXPECT_FLOAT_EQ(craft->placement.rot[0][0], 1.0f);
}

// A manned turret's elevation off its mount's level: held Down climbs it toward the mount's
// facing and held Up lowers it past the level, at the steering's rate, and it stops at 85
// degrees (15474 in 1/65536 turns) either way: the turret never comes nearer than 5 degrees to
// its mount's facing or to straight down its mount, never turns back and never jumps. Swung
// round at an elevation, it keeps the elevation.
TEST_F(FlightTest, AMannedTurretsElevationStopsAt85DegreesEitherWay) {
    data.agility_pitch = data.agility_yaw = 4.0f;  // the sample carrier's
    data.turrets.placements.resize(1);
    data.turrets.placements[0].position = {0, 0, 10};
    data.turrets.placements[0].direction = {0, 0, 11};  // the mount faces up
    craft->turrets.resize(1);
    craft->view.turret_station = 1;
    Placement& t = craft->turrets[0].placement;
    // As the station's selection leaves it: facing along its mount.
    placement_identity(t);
    placement_set_column(t, 0, 0, 0, 1);
    placement_set_column(t, 2, -1, 0, 0);
    Frames(1);
    EXPECT_NEAR(column(t, 0).x, -1.0, 1e-6) << "swung to its level, astern";
    EXPECT_EQ(TurretElevation, 0);
    const auto degrees_up = [&] { return std::asin(std::clamp(column(t, 0).z, -1.0, 1.0)) * 180.0 / 3.14159265358979; };
    struct Case {
        SDL_Scancode key;
        int32_t limit;
        double sense;  // the way the turret moves
    };
    for (const Case& c : {Case{SDL_SCANCODE_DOWN, 15474, 1.0}, Case{SDL_SCANCODE_UP, -15474, -1.0}}) {
        Key(true, c.key);
        double last = degrees_up();
        for (int frame = 0; frame < 600; ++frame) {
            Frames(1);
            const double now = degrees_up();
            ASSERT_GE(c.sense * (now - last), -1e-3) << "frame " << frame << ": turned back from " << last << " to " << now;
            ASSERT_LT(std::fabs(now - last), 1.0) << "frame " << frame << ": jumped from " << last << " to " << now;
            ASSERT_LE(std::fabs(now), 85.01) << "frame " << frame;
            last = now;
        }
        EXPECT_EQ(TurretElevation, c.limit);
        EXPECT_NEAR(degrees_up(), c.sense * 85.0, 0.15);  // the fixed-point sines' steps
        EXPECT_NEAR(column(t, 0).y, 0.0, 1e-4) << "the heading stays astern";
        Key(false, c.key);
    }
    // Back up to about 40 degrees, the steering at rest, then swung round: the elevation holds.
    Key(true, SDL_SCANCODE_DOWN);
    for (int frame = 0; frame < 1000 && degrees_up() < 40.0; ++frame) Frames(1);
    ASSERT_GE(degrees_up(), 40.0);
    Key(false, SDL_SCANCODE_DOWN);
    Frames(200);
    const double held = degrees_up();
    const double elevation = TurretElevation;
    Key(true, SDL_SCANCODE_LEFT);
    Frames(40);
    Key(false, SDL_SCANCODE_LEFT);
    EXPECT_GT(std::fabs(column(t, 0).y), 0.1) << "swung off astern";
    EXPECT_NEAR(degrees_up(), held, 0.05);
    EXPECT_EQ(TurretElevation, elevation);
    EXPECT_FLOAT_EQ(craft->placement.rot[0][0], 1.0f) << "the craft itself does not turn";
}

// The turret's steering is the same whatever the frame rate, on both axes: a second of held Down
// (the climb) or Left (the swing about the mount's facing) at 10, 20 and 60 frames a second (16
// and 17 ms frames) turns it as far, and the turret stops as soon as the key is let go, where the
// climb used to coast on for about two seconds and the swing for a few frames (farther the
// slower the frames). A tap moves it a fraction of a degree, so that a marker can be brought
// into the sight; the reverse key straight after turns it back at once without first running on.
TEST_F(FlightTest, AMannedTurretsSteeringIsTheSameAtAnyFrameRateAndStopsOnRelease) {
    data.agility_pitch = data.agility_yaw = 4.0f;
    data.turrets.placements.resize(1);
    data.turrets.placements[0].position = {0, 0, 10};
    data.turrets.placements[0].direction = {0, 0, 11};
    craft->turrets.resize(1);
    craft->view.turret_station = 1;
    Placement& t = craft->turrets[0].placement;
    const auto man = [&] {
        TurretElevation = 0;
        TurretClimb = 0;
        TurretSwing = 0;
        placement_identity(t);
        placement_set_column(t, 0, 0, 0, 1);
        placement_set_column(t, 2, -1, 0, 0);
        Frames(1);
        ASSERT_EQ(TurretElevation, 0.0);
        ASSERT_NEAR(column(t, 0).x, -1.0, 1e-6);
    };
    constexpr double kPi = 3.14159265358979;
    struct Axis {
        const char* name;
        SDL_Scancode key, back;
        double (*degrees)(const Placement&);
        double full_second;  // degrees turned in the first second held
    };
    const Axis axes[] = {
        // The sample carrier's climb: 9.7 degrees a second at full pace, gathered with half a
        // second's lag, so about 5.5 degrees in the first second.
        {"climb", SDL_SCANCODE_DOWN, SDL_SCANCODE_UP, [](const Placement&) { return TurretElevation * 360.0 / 65536.0; },
         5.50},
        // Its swing: 36.6 degrees a second at full pace (four times the ship's 9.2), about 20.8
        // in the first second. The heading off astern on the mount's level.
        {"swing", SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT,
         [](const Placement& p) { return std::atan2(-column(p, 0).y, -column(p, 0).x) * 180.0 / kPi; }, 20.80},
    };
    // One second of frames at each rate: {frame ms, count}, twice where the ms alternate.
    struct Rate {
        const char* name;
        std::vector<std::pair<int32_t, int>> frames;
    };
    const Rate rates[] = {{"10 fps", {{100, 10}}}, {"20 fps", {{50, 20}}}, {"60 fps", {{17, 40}, {16, 20}}}};
    for (const Axis& axis : axes) {
        SCOPED_TRACE(axis.name);
        std::vector<double> after_second;
        for (const Rate& r : rates) {
            man();
            Key(true, axis.key);
            for (const auto& [ms, count] : r.frames) Frames(count, ms);
            after_second.push_back(axis.degrees(t));
            Key(false, axis.key);
            // The key is seen up on the next frame: from then on the turret holds still.
            Frames(1, r.frames[0].first);
            const double released = axis.degrees(t);
            EXPECT_NEAR(released, after_second.back(), 0.01) << r.name << ": stopped on the first frame after release";
            for (const auto& [ms, count] : r.frames) Frames(count * 2, ms);
            EXPECT_NEAR(axis.degrees(t), released, 1e-6) << r.name << ": no coasting in the two seconds after release";
            EXPECT_EQ(TurretClimb, 0.0) << r.name;
            EXPECT_EQ(TurretSwing, 0.0) << r.name;
        }
        EXPECT_NEAR(std::fabs(after_second[0]), axis.full_second, 0.05);
        for (size_t i = 1; i < after_second.size(); ++i)
            EXPECT_NEAR(after_second[i], after_second[0], 1e-3) << rates[i].name;

        // A tap of one 20 fps frame moves the turret a fraction of a degree, and the reverse
        // key straight after turns it back at once.
        man();
        Key(true, axis.key);
        Frames(1);
        Key(false, axis.key);
        Frames(1);
        EXPECT_GT(std::fabs(axis.degrees(t)), 0.0);
        EXPECT_LT(std::fabs(axis.degrees(t)), 0.1);
        Key(true, axis.key);
        Frames(10);
        Key(false, axis.key);
        Key(true, axis.back);
        const double top = std::fabs(axis.degrees(t));
        Frames(1);
        EXPECT_LT(std::fabs(axis.degrees(t)), top) << "the reverse key turns it back on its first frame";
        Key(false, axis.back);
    }
}

TEST_F(FlightTest, GroundVehicleDrivesOnItsForwardAxis) {
    FleetCraftRecord& v = fleet_craft(33);
    v = FleetCraftRecord{};
    fleet_craft_records_init();
    data.agility_yaw = 40;
    v.object_data = v.object_data_p = &data;
    v.engines_running = 1;
    v.landed = 1;
    v.engine_thrust = 400;
    PlayerCraft = &v;
    Frames(1);
    EXPECT_GT(v.velocity.x, 0) << "thrust drives the vehicle forward";
    EXPECT_EQ(v.thrust, 0.0f) << "the velocity took the acceleration itself";
    Key(true, SDL_SCANCODE_LEFT);
    Frames(5);
    EXPECT_GT(std::fabs(v.placement.rot[1][0]), 1e-3) << "the vehicle turns";
    Key(false, SDL_SCANCODE_LEFT);
    v.landed = 0;
    const Vector3d before = v.velocity;
    Frames(1);
    EXPECT_DOUBLE_EQ(v.velocity.y, before.y) << "off the ground the vehicle gains nothing";
    v = FleetCraftRecord{};
    fleet_craft_records_init();
}

TEST_F(FlightTest, CameraKeysWithAnExternalCamera) {
    ExternalCameraOn = 1;
    CameraZoom = 0.5f;
    CameraSequence = 3;
    const Angle yaw = CameraYaw;
    Key(true, SDL_SCANCODE_END);
    Key(true, SDL_SCANCODE_RIGHT);
    Frames(5);
    EXPECT_FLOAT_EQ(CameraZoom, 0.5f) << "the distance stays at its floor";
    EXPECT_EQ(CameraSequence, 0);
    EXPECT_EQ(CameraYaw - yaw, 5u * 50u * 10u * 65536u);
    EXPECT_EQ(craft->yaw_word, 0) << "the arrow turns the camera, not the craft";
    Key(false, SDL_SCANCODE_END);
    Key(true, SDL_SCANCODE_PAGEUP);
    Frames(2000);
    EXPECT_FLOAT_EQ(CameraZoom, 1000.0f);
}

}  // namespace

namespace {

// The wormhole's pull: set by the proximity watch within its middle radius, added to the roll
// word by the next flight input, and gone in a frame that sets none.
TEST_F(FlightTest, AWormholeWithinItsMiddleRadiusRollsTheCraft) {
    RegionRecord space;
    region_record_clear(space);
    DynamicObject hole;
    hole.radius = 10000.0f;
    hole.region = &space;
    StaticStructure s;
    s.kind = kStructureWormhole;
    s.object = &hole;
    s.announced = 1;
    space.structures.push_back(s);
    craft->region = &space;
    craft->radius = 50.0f;
    // Middle radius: 10000 + 1500 + 50.
    struct Case {
        double distance;
        int roll;
    };
    const Case cases[] = {{11000.0, 180}, {10987.0, 180}, {11549.0, 169}, {11600.0, 0}, {30000.0, 0}};
    for (const Case& k : cases) {
        craft->position = {k.distance, 0, 0};
        craft->roll_word = 0;
        proximity_watch();
        Frames(1);
        EXPECT_EQ(craft->roll_word, k.roll) << k.distance;
        EXPECT_EQ(RollBias, k.roll) << k.distance;
    }
    // A pull set before a transition begins does not outlive it.
    craft->position = {11000.0, 0, 0};
    proximity_watch();
    ASSERT_EQ(wormhole_pull(), 180);
    transition_state().kind = kTransitionPlanetExit;
    craft->roll_word = 0;
    Frames(1);
    EXPECT_EQ(craft->roll_word, 0) << "during a transition";
    transition_state() = TransitionState{};
    // In hyperspace the watch sets no pull.
    AnomalyNode node;
    craft->anomaly = &node;
    proximity_watch();
    craft->roll_word = 0;
    Frames(1);
    EXPECT_EQ(craft->roll_word, 0) << "in hyperspace";
    craft->anomaly = nullptr;
    craft->region = nullptr;
}

}  // namespace

namespace {

// The hyperjump key on a fighter: its pilot's condition is the skill it jumps with; below 75 the
// jump is refused with "ZQV81FFO", from 75 on the rift opens and lasts the class's jump time
// scaled by 100 / skill.
TEST_F(FlightTest, TheHyperjumpKeyNeedsAPilotInConditionOf75) {
    RegionRecord space;
    region_record_clear(space);
    craft->region = &space;
    craft->radius = 10.0f;
    data.jump_time = 3000;
    DynamicObject far;
    far.flags |= kFlagRegionObject | kFlagDynamic;
    far.region = &space;
    far.position = {0, 0, 2000000};
    far.radius = 100.0f;
    struct Case {
        int condition;
        bool jumps;
        int32_t duration;
    } const cases[] = {{74, false, 0}, {75, true, 4000}, {100, true, 3000}, {0, false, 0}};
    for (const Case& k : cases) {
        crew_messages_free();
        player.Crew[kCrewPilots]->Condition = static_cast<int8_t>(k.condition);
        craft->anomaly = nullptr;
        craft->jump_countdown = 0;
        craft->selected_target = &far;
        testsupport::CapturedLog log(1);
        hyperjump_key();
        // Every crew message is traced in the game log, also one no officer is there to give.
        const bool refused = log.has("crew message 2: ZQV81FFO\n");
        EXPECT_EQ(refused, !k.jumps) << "condition " << k.condition;
        ASSERT_EQ(craft->anomaly != nullptr, k.jumps) << "condition " << k.condition;
        if (k.jumps) EXPECT_EQ(craft->anomaly->duration, k.duration) << "condition " << k.condition;
        EXPECT_EQ(craft->order_target, &far) << "the target becomes the order target";
        anomalies_free(&space);
        craft->anomaly = nullptr;
    }
    crew_messages_free();
    craft->order_target_set(nullptr);
    craft->region = nullptr;
}

}  // namespace
