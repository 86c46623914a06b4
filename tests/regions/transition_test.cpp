// The transition sequences' timing and camera, the loss sequences, the switch of the player's
// craft, and the hyperspace-drive command's checks, on the fleet records alone.
#include <gtest/gtest.h>

#include "support/gamefix.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/view_state.h"
#include "player/crew_member.h"
#include "player/player.h"
#include "regions/jump.h"
#include "regions/region.h"
#include "regions/transition.h"
#include "world/fleet_craft.h"

namespace {

// The game log at level 2 into a temporary file, read back as text.
struct LogCapture : testsupport::CapturedLog {
    LogCapture() : CapturedLog(2) {}
};

class Sequences : public ::testing::Test {
protected:
    void SetUp() override {
        fleet_craft_records_init();
        transition_state() = TransitionState{};
        PlayerCraft = &fleet_craft(1);
        fleet_craft(0).in_service = 1;
        fleet_craft(1).in_service = 1;
        ViewTarget = nullptr;
        CameraYaw = CameraPitch = CameraRoll = 0;
        CameraZoom = 2.0f;
    }
    void TearDown() override {
        transition_state() = TransitionState{};
        PlayerCraft = nullptr;
        ViewTarget = nullptr;
        ExternalCameraOn = 0;
        ViewState = 0;
        TacOpsRegion = nullptr;
        fleet_craft_records_init();
    }
};

TEST_F(Sequences, TheOwnCraftLossZoomsFromTheFirstFrameButTurnsOnlyAfterTwoSeconds) {
    own_craft_loss_start();
    EXPECT_EQ(transition_state().kind, kTransitionOwnLoss);
    EXPECT_EQ(transition_state().countdown, 8000);
    EXPECT_FLOAT_EQ(CameraZoom, 1.0f) << "the chase distance is halved";
    const float step = transition_state().zoom_step;
    EXPECT_FLOAT_EQ(step, 0.25f);
    CameraYaw = CameraPitch = 0;
    transition_step(1000);  // 8000 -> 7000: no turn yet
    EXPECT_FLOAT_EQ(CameraZoom, 1.25f);
    EXPECT_EQ(CameraYaw, 0u);
    transition_step(1000);  // countdown 7000: still above 6000
    EXPECT_EQ(CameraYaw, 0u);
    transition_step(1000);  // countdown 6000: not below 6000
    EXPECT_EQ(CameraYaw, 0u);
    transition_step(100);   // countdown 5000: turns by 3 x dt x 65536 and dt x 65536
    EXPECT_EQ(CameraYaw, static_cast<Angle>(0u - 3u * 100u * 65536u));
    EXPECT_EQ(CameraPitch, static_cast<Angle>(0u - 100u * 65536u));
    while (transition_sequence_running()) transition_step(1000);
    EXPECT_EQ(fleet_craft(1).in_service, 0) << "the lost craft is no longer in service";
    EXPECT_EQ(transition_state().countdown, 0);
}

TEST_F(Sequences, TheCommandCraftLossRunsOnceAndHandsTheViewToTheCommandCraft) {
    loss_sequence_start();
    EXPECT_EQ(transition_state().kind, kTransitionCommandLoss);
    EXPECT_EQ(PlayerCraft, &fleet_craft(0));
    EXPECT_EQ(fleet_craft(0).in_service, 3) << "state 3 while the sequence runs";
    EXPECT_EQ(ViewState, 31);
    transition_step(3000);
    EXPECT_EQ(transition_state().countdown, 5000);
    EXPECT_NE(CameraYaw, 0u) << "kind 6 turns from the first frame";
    // A second start while the command craft is lost does nothing.
    loss_sequence_start();
    EXPECT_EQ(transition_state().countdown, 5000);
    while (transition_sequence_running()) transition_step(1000);
    EXPECT_EQ(fleet_craft(0).in_service, 0);
}

// Back to a craft whose weapon station was manned, the view is its cockpit's and no station
// stays manned behind it (the steering turns the ship again, Enter fires its guns).
TEST_F(Sequences, TheViewResetLeavesNoWeaponStationManned) {
    FleetCraftRecord& cc = fleet_craft(0);
    FleetCraftRecord& fighter = fleet_craft(1);
    PlayerCraft = &cc;
    cc.view.turret_station = 1;
    ViewState = 33;
    PlayerCraft = &fighter;
    player_view_reset(&cc, 33);
    PlayerCraft = &cc;
    player_view_reset(&fighter, ViewState);
    EXPECT_EQ(cc.view.turret_station, 0);
    EXPECT_NE(ViewState, 33);
    // Reset where it stands: the same.
    cc.view.turret_station = 2;
    ViewState = 33;
    player_view_reset(&cc, 33);
    EXPECT_EQ(cc.view.turret_station, 0);
}

TEST_F(Sequences, TheLaunchRunEndsInTheCockpitOfTheCraftKind) {
    struct Case {
        int slot;
        int view;
        int32_t speed;
    };
    for (const Case& c : std::vector<Case>{{1, 6, 100}, {17, 12, 100}, {0, 0, 10}}) {
        SCOPED_TRACE(c.slot);
        fleet_craft(c.slot).in_service = 1;
        PlayerCraft = &fleet_craft(c.slot);
        ExternalCameraOn = 1;
        ViewState = 31;
        fleet_craft(c.slot).autopilot_bits = kAutopilotEngaged;
        ExternalCameraMode = 1;
        CameraYaw = 0x40000000;
        launch_transition_start(5500);
        transition_step(600);  // 5500 -> 4900: the camera holds its side
        EXPECT_EQ(ExternalCameraMode, 1);
        transition_step(100);  // below 5000: the camera swings behind
        EXPECT_EQ(ExternalCameraMode, 3);
        EXPECT_EQ(CameraYaw, 0u);
        for (int i = 0; i < 100 && transition_sequence_running(); ++i) transition_step(100);
        EXPECT_FALSE(transition_sequence_running());
        EXPECT_EQ(ViewState, c.view);
        EXPECT_EQ(ExternalCameraOn, 0);
        EXPECT_EQ(fleet_craft(c.slot).set_speed, c.speed);
        EXPECT_EQ(fleet_craft(c.slot).autopilot_bits, 0);
        ExternalCameraMode = 1;
    }
}

TEST_F(Sequences, ASequenceWithNothingToWatchEndsAtOnce) {
    own_craft_loss_start();
    PlayerCraft = nullptr;
    ViewTarget = nullptr;
    transition_step(10);
    EXPECT_FALSE(transition_sequence_running());
}

TEST_F(Sequences, TheSwitchOfThePlayersCraftRefusesWhatItMayNotTake) {
    FleetCraftRecord& command = fleet_craft(0);
    PlayerCraft = &command;
    struct Case {
        const char* name;
        int slot;
        uint8_t state;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"abandoned", 2, 2, false},
        {"stolen and gone", 3, 5, false},
        {"in space", 4, 1, true},
        {"aboard: the launch is refused", 5, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerCraft = &command;
        fleet_craft(c.slot).in_service = c.state;
        player_craft_switch(c.slot);
        EXPECT_EQ(PlayerCraft == &fleet_craft(c.slot), c.taken);
    }
    // A ground vehicle out in space cannot be taken over.
    RegionRecord space;
    fleet_craft(33).in_service = 1;
    fleet_craft(33).region = &space;
    PlayerCraft = &command;
    player_craft_switch(33);
    EXPECT_EQ(PlayerCraft, &command);
    // The taken craft's cockpit: a fighter gets view state 6 and the view target its target.
    PlayerCraft = &command;
    fleet_craft(4).selected_target = &fleet_craft(9);
    player_craft_switch(4);
    EXPECT_EQ(ViewState, 6);
    EXPECT_EQ(ViewTarget, &fleet_craft(9));
    fleet_craft(33).region = nullptr;
}

// The hyperspace-drive command: each missing condition is told by one message and nothing jumps.
TEST_F(Sequences, TheHyperspaceDriveChecksItsConditionsInOrder) {
    PlayerRecord player;
    gamer = &player;
    enum Break { None, NotCommand, NoDrive, NoNav, NavOff, NoEngineer, EngineerOff, Skill74, NoNavPoint };
    struct Case {
        Break broken;
        const char* said;
    };
    const std::vector<Case> cases = {
        {NotCommand, "TRANSIT_MISSING_HSD"},  {NoDrive, "TRANSIT_MISSING_HSD"},
        {NoNav, "No Navigations Officer aboard"}, {NavOff, "TRANSIT_NO_OFFSTATION"},
        {NoEngineer, "No Research Engineer aboard"}, {EngineerOff, "TRANSIT_RE_OFFSTATION"},
        {Skill74, "ZQV98XRE"},                {NoNavPoint, "TRANSIT_HSD_NOT_SET"},
    };
    auto officer = [&](int n, bool on_station, int skill) {
        auto m = std::make_unique<CrewMember>();
        m->SetFlag(CREW_PRESENT);
        m->Duty = static_cast<int16_t>(on_station ? DUTY_ON_STATION : DUTY_NONE);
        m->Skill = static_cast<uint8_t>(skill);
        player.Crew[static_cast<size_t>(kCrewOfficers + n)] = std::move(m);
    };
    RegionRecord here;
    here.name = "HEREZ";
    fleet_craft(0).region = &here;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        LogCapture log;
        PlayerCraft = c.broken == NotCommand ? &fleet_craft(1) : &fleet_craft(0);
        player.Stock[kItemHyperspaceDrive] = c.broken == NoDrive ? 0 : 1;
        officer(4, c.broken != NavOff, 90);
        if (c.broken == NoNav) player.Crew[static_cast<size_t>(kCrewOfficers + 4)].reset();
        officer(7, c.broken != EngineerOff, c.broken == Skill74 ? 74 : 75);
        if (c.broken == NoEngineer) player.Crew[static_cast<size_t>(kCrewOfficers + 7)].reset();
        player.HsdNavPoint = c.broken == NoNavPoint ? "" : "NOWHERE";
        hsd_jump_command();
        EXPECT_TRUE(log.has(std::string(": ") + c.said)) << log.text();
        EXPECT_EQ(fleet_craft(0).region, &here) << "nothing moved";
        EXPECT_EQ(log.text().find("has left"), std::string::npos);
        if (c.broken != NoNavPoint) {
            EXPECT_EQ(player.HsdNavPoint, "NOWHERE") << "a refused command keeps the nav point";
        }
    }
    fleet_craft(0).region = nullptr;
    gamer = nullptr;
}


double distance_of(const Vector3d& a, const Vector3d& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// A moon without a surface region takes nobody down: the entry sequence flies the craft across
// it and out of its atmosphere, and the craft goes on with the course and target it had.
TEST_F(Sequences, AnEntryWithNowhereToLandKeepsTheCourse) {
    FleetCraftRecord& c = fleet_craft(1);
    c.radius = 20.0f;
    RegionRecord space;
    space.loaded = 1;
    DynamicObject moon, gate;
    region_object_insert(space, &c, nullptr);
    region_object_insert(space, &moon, nullptr);
    space.structures.resize(2);
    space.structures[0].kind = 2;  // a moon, with no surface region linked
    space.structures[0].object = &moon;
    space.structures[1].kind = 4;
    space.structures[1].object = &gate;
    moon.region = gate.region = &space;
    c.position = {60000, 0, 0};
    c.orbit_structure = &space.structures[0];
    c.selected_target = &gate;
    c.order_target_set(&gate);
    c.manoeuvre = kManCollide;
    c.autopilot_bits = kAutopilotEngaged;
    LogCapture log;
    planet_entry_start(moon.position);
    EXPECT_EQ(c.order_target, nullptr) << "the sequence flies the craft with no target";
    while (transition_sequence_running()) transition_step(1000);
    EXPECT_EQ(c.region, &space);
    EXPECT_EQ(c.order_target, &gate);
    EXPECT_EQ(c.selected_target, &gate);
    EXPECT_EQ(c.manoeuvre, kManCollide);
    EXPECT_TRUE(c.autopilot_bits & kAutopilotEngaged);
    EXPECT_NE(log.text().find("planet entry: no surface, course kept"), std::string::npos) << log.text();
    region_object_remove(space, &moon, false);
    region_object_remove(space, &c, false);
}

bool finite(const Vector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Straight above a planet the cross products of the entry path and the orbit point vanish; a
// planet exit whose exit point is the planet itself has no direction: each takes a fixed one.
TEST_F(Sequences, PlanetGeometryWithoutADirectionStaysFinite) {
    FleetCraftRecord& c = fleet_craft(1);
    c.radius = 20.0f;
    const Vector3d planet{1000, 2000, 3000};
    c.position = {1000, 2000, 903000};  // straight above
    planet_entry_start(planet);
    EXPECT_EQ(transition_state().kind, kTransitionPlanetEntry);
    EXPECT_TRUE(finite(transition_state().to));
    EXPECT_TRUE(finite(c.velocity));
    EXPECT_TRUE(finite(c.placement.position));
    EXPECT_NEAR(transition_state().from.z, 3000 + 250000.0, 1e-6) << "the entry starts above the planet";
    // Level with the planet the path runs square to the way in, 200000 from its centre.
    c.position = {1000 + 500000.0, 2000, 3000};
    planet_entry_start(planet);
    EXPECT_NEAR(transition_state().to.y, 2000 - 200000.0, 1e-6);
    EXPECT_NEAR(transition_state().to.x, 1000, 1e-6);

    // Planet exit from a surface whose exit point lies on the planet.
    RegionRecord space, surface;
    space.loaded = 1;
    surface.loaded = 1;
    surface.surface = 7;
    surface.parent = &space;
    region_object_insert(surface, &c, nullptr);
    c.planet_position = planet;
    c.planet_exit_point = planet;
    transition_state() = TransitionState{};
    planet_exit_start();
    EXPECT_EQ(transition_state().kind, kTransitionPlanetExit);
    EXPECT_EQ(c.region, &space);
    EXPECT_TRUE(finite(c.velocity));
    EXPECT_TRUE(finite(transition_state().from));
    while (transition_sequence_running()) transition_step(1000);
    EXPECT_EQ(c.position.x, planet.x) << "the exit ends at the exit point";
    region_object_remove(space, &c, false);

    // The orbit request straight above the planet's object.
    StaticStructure body;
    body.kind = 1;
    DynamicObject world;
    world.position = planet;
    body.object = &world;
    space.structures.push_back(body);
    world.region = &space;
    c.region = &space;
    c.position = {1000, 2000, 900000};
    c.selected_target = &world;
    orbit_request();
    EXPECT_EQ(c.orbit_state, 1);
    EXPECT_EQ(c.orbit_center, &world);
    EXPECT_TRUE(finite(c.orbit_point));
    EXPECT_NEAR(distance_of(c.orbit_point, planet), 6000.0, 1e-6);
    orbit_reached(c);
    EXPECT_EQ(c.orbit_state, 2);
    EXPECT_EQ(c.autopilot, kAutoFixedOrbit);
    c.position = planet;  // at the centre: the way out takes a fixed direction
    orbit_request();
    EXPECT_EQ(c.orbit_state, 3);
    EXPECT_TRUE(finite(c.orbit_point));
    orbit_reached(c);
    EXPECT_EQ(c.orbit_state, 0);
    EXPECT_EQ(c.orbit_center, nullptr);
    c.region = nullptr;
}

// The current location the player record keeps, and every screen shows, is the region's name as
// the player reads it: the galaxy's marker letter goes from a surface region's name as from a
// space region's ("BRISK SURFACEZ" reads "BRISK SURFACE", as the new-career form sets it), and a
// name without the marker loses nothing.
TEST(RegionNames, TheLocationIsTheNameThePlayerReadsOnASurfaceAsInSpace) {
    const struct {
        const char* name;
        uint8_t surface;
        const char* shown;
    } cases[] = {{"VANTAZ", 0, "VANTA"},
                 {"BRISK SURFACEZ", 7, "BRISK SURFACE"},
                 {"ASHBY SURFZ", 5, "ASHBY SURF"},
                 {"NULSPACE", 0, "NULSPACE"},
                 {"lower casez", 0, "lower case"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegionRecord region;
        region_record_clear(region);
        region.name = c.name;
        region.surface = c.surface;
        EXPECT_EQ(region_location_name(region), c.shown);
        EXPECT_EQ(region_shown_name(&region), c.shown);
    }
    EXPECT_EQ(region_shown_name(static_cast<const RegionRecord*>(nullptr)), "");
}

}  // namespace
