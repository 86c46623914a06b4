// The key dispatchers: codes posted into the key queue, flight_keys or person_keys run, then the
// craft record, the screen words, the crew messages and the game log are read.
#include "controls/flight_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "controls/controls.h"
#include "controls/crew_messages.h"
#include "controls/flight_control.h"
#include "controls/menu_driver.h"
#include "core/flight_state.h"
#include "core/game_config.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/frame_clock.h"
#include "core/view_state.h"
#include "hud/hud_fixture.h"
#include "hud/cockpit.h"
#include "hud/hud_panel.h"
#include "hud/hud_world.h"
#include "hud/tacops.h"
#include "hud/view.h"
#include "platform/input.h"
#include "platform/window.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/player.h"
#include "regions/region.h"
#include "shell/winmain.h"
#include "support/gamefix.h"
#include "support/sdl_events.h"
#include "world/dyn_fp.h"
#include "world/fleet_craft.h"
#include "world/itemmgr/zqitemmgr.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/away.h"
#include "regions/jump.h"
#include "regions/order_queue.h"
#include "regions/route.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/flight_fixture.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/objects.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/target_list_fixture.h"
#include "world/terrain_ground.h"
#include "world/update.h"
#include "world/world_events.h"
#include "support/support.h"

namespace {

// The game log written so far.
std::string log_text(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string out;
    for (int ch; (ch = std::fgetc(f)) != EOF;) out += static_cast<char>(ch);
    return out;
}

class FlightKeysTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        fleet_craft_records_init();
        keyboard_open();
        crew_messages_free();
        saved_active = ActiveScreen;
        saved_return = ReturnScreen;
        ActiveScreen = kScreenFlight;
        ReturnScreen = 0;
        FlightState = 0;
        ViewState = 0;
        TacOpsRegion = nullptr;
        RosterWindowFlag = 0;
        LabelMode = 0;
        Clock.time_scale = 0;
        Clock.paused = 0;
    }
    void TearDown() override {
        popup_menu_close_all();
        crew_messages_free();
        keyboard_open();
        PlayerCraft = nullptr;
        ActiveScreen = saved_active;
        ReturnScreen = saved_return;
        FlightState = 0;
        Clock.time_scale = 0;
        Clock.paused = 0;
        PauseKeyWait = pause_key_wait;
        fleet_craft_records_init();
        HudTest::TearDown();
    }
    FleetCraftRecord& Fly(int slot) {
        FleetCraftRecord& c = fleet_craft(slot);
        fleet_craft_hud_reset(c);
        PlayerCraft = &c;
        return c;
    }
    static void Keys(std::initializer_list<int> codes) {
        for (int k : codes) key_post(k);
        flight_keys();
    }
    // A question of the kind waiting on channel 0 (shown and counted down to its wait).
    static CrewMessage* Ask(int kind) {
        crew_message_post(0, "question?", nullptr, nullptr, 0, 15, kind);
        CrewMessage* m = MessageShown[0];
        m->phase = 0;
        PendingQuestion = kind;
        return m;
    }
    uint16_t saved_active = 0, saved_return = 0;
};

TEST_F(FlightKeysTest, CodeWithoutRowEndsTheFrameAndReturnRowsToo) {
    FleetCraftRecord& c = Fly(0);
    Keys({99, 36});  // 99 has no row: J waits for the next frame
    EXPECT_EQ(c.hud_focus, 0);
    flight_keys();
    EXPECT_EQ(c.hud_focus, 1) << "J made the left display active";
    // Alt+C switches to the commlink and ends the frame; J waits.
    c.hud_focus = 0;
    Keys({246, 36});
    EXPECT_EQ(ActiveScreen, 17);
    EXPECT_EQ(ReturnScreen, kScreenFlight);
    EXPECT_EQ(c.hud_focus, 0);
    flight_keys();
    EXPECT_EQ(c.hud_focus, 1);
    // Alt+L outside the cockpit's forward view switches nothing but still ends the frame.
    ActiveScreen = kScreenFlight;
    ViewState = 5;
    c.hud_focus = 0;
    Keys({238, 36});
    EXPECT_EQ(ActiveScreen, kScreenFlight);
    EXPECT_EQ(c.hud_focus, 0);
    // Rows that go on: H then J in one frame.
    keyboard_open();
    Keys({35, 36});
    EXPECT_EQ(c.hud_scheme, 4);
    EXPECT_EQ(c.hud_focus, 1);
}

// The computer screens open from the command craft's forward view, which the launch leaves the
// player in and F1 gives back; in a fighter's views and on foot they refuse, while the roster, the
// missions, the commlink and the options open from any view, on foot too, and the personnel
// scanner flips in any view (it shows over the forward view only, which is said).
TEST_F(FlightKeysTest, ScreenKeysFollowTheViewTheyAreTypedIn) {
    // The computers' keys open their screens in the command craft's forward view; elsewhere
    // they are refused with a spoken message, never in silence.
    const std::string refused = "crew message 0: MAINLOOP_COMPUTERS_FORWARD_VIEW\n";
    auto said = [&](const std::string& log) { return static_cast<int>(testsupport::count_of(log, refused)); };
    struct Case {
        int slot;         // the craft flown
        int key;          // Alt+L 238, Alt+T 220, Alt+N 249, Alt+R 219, Alt+M 250, Alt+C 246, Alt+O 224, Alt+P 225
        int view;         // after F1, or 31: the outside view kept
        uint16_t screen;  // what ActiveScreen becomes
        bool refused;     // the refusal is said
        bool scanner = false;  // the personnel scanner opens over the view
    } const cases[] = {
        {kSlotCommandCraft, 238, 0, 18, false},  // logistics computer
        {kSlotCommandCraft, 220, 0, 19, false},  // tactical computer
        {kSlotCommandCraft, 219, 0, 11, false},  // roster
        {kSlotCommandCraft, 225, 0, kScreenFlight, false, true},  // personnel scanner
        {kSlotCommandCraft, 238, 31, kScreenFlight, true},
        {kSlotCommandCraft, 249, 31, kScreenFlight, true},
        {kSlotCommandCraft, 225, 31, kScreenFlight, true, true},  // it flips, and shows nowhere here
        {kSlotFirstFighter, 238, 6, kScreenFlight, true},
        {kSlotFirstFighter, 220, 6, kScreenFlight, true},
        {kSlotFirstFighter, 249, 6, kScreenFlight, true},
        {kSlotFirstFighter, 225, 6, kScreenFlight, true, true},
        {kSlotFirstFighter, 219, 6, 11, false},
        {kSlotFirstFighter, 250, 6, 10, false},
        // On foot (the flight loop reads a person's keys with person_keys).
        {kSlotAlterEgo, 219, 24, 11, false},
        {kSlotAlterEgo, 250, 24, 10, false},
        {kSlotAlterEgo, 246, 24, 17, false},
        {kSlotAlterEgo, 224, 24, kScreenOptions, false},
        {kSlotAlterEgo, 238, 24, kScreenFlight, true},
        {kSlotAlterEgo, 220, 24, kScreenFlight, true},
        {kSlotAlterEgo, 249, 24, kScreenFlight, true},
    };
    for (const Case& k : cases) {
        FleetCraftRecord& c = Fly(k.slot);
        c.craft_status = 0;
        const auto press = [&c](int code) {
            key_post(code);
            if (c.is_person) person_keys();
            else flight_keys();
        };
        ActiveScreen = kScreenFlight;
        ViewState = 31;  // the launch run's outside view
        if (k.view != 31) press(59);  // F1: the cockpit's forward view
        EXPECT_EQ(ViewState, k.view) << k.key;
        crew_messages_reset();
        std::FILE* log = std::tmpfile();
        game_log_set(log, 1);
        press(k.key);
        game_log_set(nullptr, 0);
        EXPECT_EQ(ActiveScreen, k.screen) << "slot " << k.slot << ", key " << k.key;
        EXPECT_EQ(said(log_text(log)), k.refused ? 1 : 0) << "slot " << k.slot << ", key " << k.key;
        EXPECT_EQ(RosterWindowFlag, k.scanner ? 1 : 0) << "slot " << k.slot << ", key " << k.key;
        RosterWindowFlag = 0;
        std::fclose(log);
    }
    // Typed again while the refusal still waits or shows, the key queues no second one.
    Fly(kSlotFirstFighter).craft_status = 0;
    ActiveScreen = kScreenFlight;
    ViewState = 6;
    crew_messages_reset();
    std::FILE* log = std::tmpfile();
    game_log_set(log, 1);
    Keys({238, 220, 249, 238});
    game_log_set(nullptr, 0);
    EXPECT_EQ(said(log_text(log)), 1);
    std::fclose(log);
    crew_messages_reset();
}

// Shift+F1..F3 man the command craft's weapon stations from its forward view: the view turns to
// state 33 along the station's aim, another station's key moves to it, the manned station's key
// goes back to the cockpit. Keys beyond the station count, typed in another view or in another
// craft change nothing.
TEST_F(FlightKeysTest, ShiftF1ToF3ManTheCommandCraftsWeaponStations) {
    FleetCraftRecord& c = Fly(kSlotCommandCraft);
    c.view.stationCount = 2;
    c.view.stationEye[0] = {0, 0, 2}, c.view.stationAim[0] = {1, 0, 2};
    c.view.stationEye[1] = {0, 0, -2}, c.view.stationAim[1] = {0, 0, -1};
    struct Step {
        int view;     // ViewState before the key
        int key;      // 159 Shift+F1, 160 Shift+F2, 161 Shift+F3
        int state;    // ViewState after
        int station;  // station manned after
    } const steps[] = {
        {0, 159, 33, 1},   // forward view: station 1
        {33, 160, 33, 2},  // from station 1 to station 2
        {33, 160, 0, 0},   // station 2's key again: the forward view
        {0, 161, 0, 0},    // no third station
        {2, 159, 2, 0},    // the left look: nothing
        {31, 159, 31, 0},  // the outside view: nothing
        {0, 160, 33, 2},
        {33, 59, 0, 0},    // F1 leaves the station for the cockpit too
    };
    for (const Step& k : steps) {
        ViewState = k.view;
        Keys({k.key});
        EXPECT_EQ(ViewState, k.state) << "key " << k.key << " in view " << k.view;
        EXPECT_EQ(c.view.turret_station, k.station) << "key " << k.key << " in view " << k.view;
    }
    EXPECT_EQ(HideCockpit, 0) << "the cockpit stays shown";
    // Station 2's turret swings from its facing to the craft's forward axis at the mount's
    // horizon, its up axis along the facing.
    ObjectData kind;
    kind.turrets.placements = {{{0, 0, 2}, {1, 0, 2}}, {{0, 0, -2}, {0, 0, -1}}};
    c.object_data = c.object_data_p = &kind;
    c.turrets.assign(2, TurretRecord{});
    ViewState = 0;
    Keys({160});
    EXPECT_NEAR(c.turrets[1].placement.rot[0][0], 1.0f, 1e-5);
    EXPECT_NEAR(c.turrets[1].placement.rot[2][2], 1.0f, 1e-5);
    c.object_data = c.object_data_p = nullptr;
    c.turrets.clear();
    // A fighter has no station to man.
    FleetCraftRecord& f = Fly(kSlotFirstFighter);
    f.view.stationCount = 2;
    ViewState = 6;
    Keys({159});
    EXPECT_EQ(ViewState, 6);
    EXPECT_EQ(f.view.turret_station, 0);
}

// A manned station hands the steering to its turret: a second of Left swings turret 1 about its
// mount (it looks astern at the mount's level when manned) and leaves the craft's heading;
// ScrollLock leaves the aiming sight alone while the station is manned and works again once the
// station's key has left it, when Left turns the craft again.
TEST_F(FlightKeysTest, AMannedStationsTurretTakesTheSteering) {
    PlayerRecord record;
    AssetClass carrier;
    record.AssetClassCache = &carrier;
    PlayerRecord* const saved = gamer;
    gamer = &record;
    ObjectData kind;
    kind.agility_pitch = kind.agility_roll = kind.agility_yaw = 4.0f;
    kind.behaviour_flags = 0x08;
    kind.turrets.placements = {{{30, 0, 6.5}, {30, 0, 7.5}}, {{30, 0, -6.5}, {30, 0, -7.5}}};  // up, down
    FleetCraftRecord& c = Fly(kSlotCommandCraft);
    c.object_data = c.object_data_p = &kind;
    c.turrets.assign(2, TurretRecord{});
    c.reactor_running = c.engines_running = 1;
    fleet_craft_stations_bind(c);
    ASSERT_EQ(c.view.stationCount, 2);
    ViewState = 0;
    Keys({159});
    ASSERT_EQ(c.view.turret_station, 1);
    const Placement& turret = c.turrets[0].placement;
    const auto column = [](const Placement& p, int i) { return Vector3d{p.rot[0][i], p.rot[1][i], p.rot[2][i]}; };
    EXPECT_NEAR(column(turret, 0).x, -1.0, 1e-5) << "astern";
    EXPECT_NEAR(column(turret, 2).z, 1.0, 1e-5) << "its up axis along the mount's facing";
    const Placement craft = c.placement;
    // The steering reads the window's keyboard, which counts keys only while it has the focus.
    plat::Input& keyboard = plat::input_devices();
    const bool had_focus = keyboard.has_focus();
    keyboard.focus_gained();
    const auto held_left = [&] {
        keyboard.handle_event(testsupport::sdl_key(true, SDL_SCANCODE_LEFT));
        for (int i = 0; i < 20; ++i) flight_input(50);
        keyboard.handle_event(testsupport::sdl_key(false, SDL_SCANCODE_LEFT));
    };
    held_left();
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(c.placement.rot[r][k], craft.rot[r][k]) << "the craft does not turn";
    const Vector3d f = column(turret, 0);
    EXPECT_GT(f.x, -0.985) << "the turret swung more than 10 degrees";
    EXPECT_NEAR(f.z, 0.0, 1e-4) << "about its mount, at the mount's level";
    EXPECT_NEAR(column(turret, 2).z, 1.0, 1e-4);
    c.iod_on = 0;
    Keys({70});
    EXPECT_EQ(c.iod_on, 0) << "ScrollLock while a station is manned";
    Keys({159});
    ASSERT_EQ(c.view.turret_station, 0);
    Keys({70});
    EXPECT_EQ(c.iod_on, 1) << "ScrollLock with no station manned";
    c.iod_on = 0;
    held_left();
    EXPECT_LT(c.placement.rot[0][0], 0.999f) << "Left turns the craft again";
    c.object_data = c.object_data_p = nullptr;
    c.turrets.clear();
    c.view = CraftViewFields{};
    if (!had_focus) keyboard.focus_lost();
    gamer = saved;
}

TEST_F(FlightKeysTest, ClampsAndWraps) {
    FleetCraftRecord& c = Fly(1);
    struct Case {
        int code;
        int32_t FleetCraftRecord::*field32;
        uint8_t FleetCraftRecord::*field8;
        int from, to;
    } const cases[] = {
        {44, &FleetCraftRecord::scanner_scale, nullptr, 10, 10},
        {44, &FleetCraftRecord::scanner_scale, nullptr, 25, 24},
        {144, &FleetCraftRecord::scanner_scale, nullptr, 26, 26},
        {444, &FleetCraftRecord::scanner_scale, nullptr, 12, 26},
        {39, nullptr, &FleetCraftRecord::iod_level, 0, 0},
        {40, nullptr, &FleetCraftRecord::iod_level, 10, 10},
        {40, nullptr, &FleetCraftRecord::iod_level, 4, 5},
        {139, nullptr, &FleetCraftRecord::pta_level, 0, 0},
        {140, nullptr, &FleetCraftRecord::pta_level, 10, 10},
        {19, nullptr, &FleetCraftRecord::sensor_mode, 0, 1},
        {19, nullptr, &FleetCraftRecord::sensor_mode, 1, 2},
        {19, nullptr, &FleetCraftRecord::sensor_mode, 2, 1},
        {435, nullptr, &FleetCraftRecord::hud_colour2, 7, 0},
    };
    for (const Case& k : cases) {
        if (k.field32) c.*k.field32 = k.from;
        else c.*k.field8 = static_cast<uint8_t>(k.from);
        Keys({k.code});
        const int got = k.field32 ? c.*k.field32 : c.*k.field8;
        EXPECT_EQ(got, k.to) << "code " << k.code << " from " << k.from;
    }
    c.hud_scheme = 7;
    Keys({35});
    EXPECT_EQ(c.hud_scheme, 0);
    LabelMode = 3;
    Keys({135});
    EXPECT_EQ(LabelMode, 0);
    c.engine_thrust = 5;
    Keys({74, 12, 78});
    EXPECT_EQ(c.engine_thrust, 4) << "thrust keys step without bounds here";
}

TEST_F(FlightKeysTest, OneQuestionAnswerPerFrame) {
    Fly(0);
    CrewMessage* m = Ask(1);
    Keys({30, 21});  // A goes to the question (ignored), Y waits
    EXPECT_EQ(FlightState, 0);
    EXPECT_EQ(PendingQuestion, 1);
    flight_keys();
    EXPECT_EQ(FlightState, 2) << "Y ends the flight";
    EXPECT_EQ(PendingQuestion, 0);
    FlightState = 0;
    crew_messages_free();
    m = Ask(1);
    Keys({49});
    EXPECT_EQ(m->timeLeft, -1) << "N fades the question";
    EXPECT_EQ(PendingQuestion, 0);
    EXPECT_EQ(FlightState, 0);
    // The handler runs every frame, also without a key: kind 4 clears itself.
    crew_messages_free();
    Ask(4);
    flight_keys();
    EXPECT_EQ(PendingQuestion, 0);
}

// Y typed right after Alt+Q, before the quit question has come in on the strip (it may wait
// behind other messages), is kept as its answer and given once the question waits; the keys typed
// after it still fly the craft meanwhile.
TEST_F(FlightKeysTest, AYTypedBeforeTheQuitQuestionShowsWaitsForIt) {
    FleetCraftRecord& c = Fly(0);
    crew_message_post(0, "before", nullptr, nullptr, 1000, 15, 0);  // shown first
    const auto thrust = c.engine_thrust;
    Keys({216, 21, 13});
    ASSERT_NE(MessageQueue[0], nullptr);
    CrewMessage* m = MessageQueue[0]->next;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->question, 1);
    EXPECT_NE(c.engine_thrust, thrust) << "= after the answer raised the thrust";
    flight_keys();  // the question still waits for its turn
    EXPECT_EQ(FlightState, 0);
    EXPECT_EQ(m->timeLeft, 0);
    // The strip shows the question and publishes it.
    MessageShown[0] = m;
    m->phase = 0;
    PendingQuestion = m->question;
    flight_keys();
    EXPECT_EQ(FlightState, 2) << "Y: back to the main menu";
    FlightState = 0;
    flight_keys();
    EXPECT_EQ(answer_typed_ahead(), 0) << "the answer was given once";
    // Nothing is kept without a question coming, nor for the pause.
    crew_messages_free();
    EXPECT_FALSE(answer_held(21));
    Keys({425});
    ASSERT_NE(MessageQueue[0], nullptr);
    EXPECT_EQ(MessageQueue[0]->question, 2);
    EXPECT_FALSE(answer_held(21));
}

// Only a Y for the quit question is held: N typed in a fight while a tow, delivery, cargo or
// recovery question is on its way selects the nearest attacker, and the question, once it shows,
// still waits for its answer; a Y typed then is no answer to it either. A Y kept for the quit
// question is not given to another question that comes first.
TEST_F(FlightKeysTest, OnlyAYAfterAltQIsKeptForTheQuestion) {
    target_fixture::World w(kSlotCommandCraft);
    DynamicObject& raider = w.add(target_fixture::kCraft, {0, 0, 300});
    w.hostile(raider);
    raider.order_target = w.player;
    for (int kind : {3, 6, 9}) {
        SCOPED_TRACE(kind);
        crew_messages_free();
        keyboard_open();
        w.player->selected_target = nullptr;
        crew_message_post(0, "before", nullptr, nullptr, 1000, 15, 0);  // shown first
        crew_message_post(0, "question?", nullptr, nullptr, 0, 15, kind);
        Keys({49});
        EXPECT_EQ(w.player->selected_target, &raider) << "N selects the nearest attacker";
        Keys({21});
        EXPECT_EQ(answer_typed_ahead(), 0) << "nothing kept";
        CrewMessage* q = MessageQueue[0]->next;
        MessageShown[0] = q;
        q->phase = 0;
        PendingQuestion = kind;
        if (kind != 3) w.player->selected_target = &raider;  // the object the question is about
        flight_keys();  // no key: the question waits
        EXPECT_EQ(PendingQuestion, kind);
        EXPECT_EQ(q->timeLeft, 0) << "the question is left to be answered";
    }
    // Alt+Q, Y: a tow question shown first does not take the kept Y; the quit question does.
    crew_messages_free();
    keyboard_open();
    crew_message_post(0, "tow?", nullptr, nullptr, 0, 15, 3);  // at the head, shown first
    Keys({216, 21});
    CrewMessage* tow = MessageQueue[0];
    tow->phase = 0;
    PendingQuestion = 3;
    flight_keys();
    EXPECT_EQ(tow->timeLeft, 0) << "the tow question got no answer";
    Keys({49});  // the player answers it
    EXPECT_EQ(tow->timeLeft, -1);
    CrewMessage* quit = tow->next;
    ASSERT_NE(quit, nullptr);
    ASSERT_EQ(quit->question, 1);
    MessageShown[0] = quit;
    quit->phase = 0;
    PendingQuestion = 1;
    flight_keys();
    EXPECT_EQ(FlightState, 2) << "the kept Y ends the flight";
}

// P works the command craft's PTA: with a level in use both alert switches are on, so the PTA
// gauge shows its bar, the status box says "PTA: On" and the craft's turrets fire for the player
// at a hostile in their cone; P again clears them and the turrets rest.
TEST_F(FlightKeysTest, PWorksTheCommandCraftsAlertSwitchesTheGaugeAndTheTurrets) {
    const std::vector<ObjectData> saved_data = object_data();
    std::vector<ObjectData> kinds(2);
    kinds[0].type_code = 24;
    kinds[0].weapon_range = 3000;
    kinds[0].turrets.count = 1;
    kinds[0].turrets.placements = {{{0, 0, 0}, {1, 0, 0}}};
    kinds[1].type_code = 7;  // a gun
    object_data() = kinds;
    std::vector<int> shots;
    npc_weapons_services().create = [&](RegionRecord*, int type, int, RegionObject*, DynamicObject*, int) {
        shots.push_back(type);
        return static_cast<RegionObject*>(nullptr);
    };
    RegionRecord space;
    region_record_clear(space);
    FleetCraftRecord& c = Fly(kSlotCommandCraft);
    c.Construct(&space, 0, nullptr, 0, 0);
    c.craft_slot = kSlotCommandCraft;
    c.flags |= kFlagDynamic;
    c.object_data = c.object_data_p = &object_data()[0];
    c.turrets.assign(1, TurretRecord{});
    c.turrets[0].weapon_kind = 1;
    c.view.stationCount = 1;
    c.retarget_time = 100000;
    region_object_insert(space, &c, nullptr);
    DynamicObject raider;
    raider.Construct(&space, 0, nullptr, 0, 0);
    raider.flags |= kFlagDynamic;
    raider.object_data = raider.object_data_p = &object_data()[0];
    raider.position = raider.placement.position = {1000, 2000, 0};  // about 63 degrees off the mount
    region_object_insert(space, &raider, nullptr);
    c.relation_add(&raider, 1);
    c.weapons_armed = 1;
    const auto fire = [&] {
        shots.clear();
        c.contacts = {&raider};
        for (int i = 0; i < 2; ++i) UpdateDynamic(&c, 10);  // the turret takes its target, then fires
        return std::count(shots.begin(), shots.end(), static_cast<int>(kCreateTurretLead));
    };
    const auto says_pta_on = [&] {
        const std::vector<std::string> lines = craft_status_lines(c);
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("PTA: On") != std::string::npos; });
    };
    EXPECT_EQ(fire(), 0) << "no PTA level in use";
    EXPECT_EQ(gauge_value(c, GaugeRow::Pta), -1);
    Keys({25});
    EXPECT_EQ(c.pta_active, 1);
    EXPECT_EQ(c.pta_setting[0], 1);
    EXPECT_EQ(c.pta_setting[1], 1);
    EXPECT_EQ(c.pta_flag, 1);
    EXPECT_EQ(gauge_value(c, GaugeRow::Pta), 100) << "the PTA bar shows";
    EXPECT_TRUE(says_pta_on());
    EXPECT_EQ(fire(), 1) << "the turret fires for the player";
    Keys({25});
    EXPECT_EQ(c.pta_active, 0);
    EXPECT_EQ(c.pta_setting[0], 0);
    EXPECT_EQ(c.pta_setting[1], 0);
    EXPECT_EQ(gauge_value(c, GaugeRow::Pta), -1);
    EXPECT_FALSE(says_pta_on());
    for (TurretRecord& t : c.turrets) t = TurretRecord{};
    EXPECT_EQ(fire(), 0) << "P off: the turrets rest";
    c.relations.clear();
    space.objects = space.objects_tail = nullptr;
    npc_weapons_services() = NpcWeaponsServices{};
    object_data() = saved_data;
}

TEST_F(FlightKeysTest, QuestionKinds) {
    FleetCraftRecord& c = Fly(0);
    struct Case {
        int kind, key;
        int pending_after, time_after;
        uint16_t screen_after;
    } const cases[] = {
        {1, 30, 1, 0, kScreenFlight},    // other keys leave the quit question waiting
        {10, 0, 0, -1, 17},              // at once, to the commlink
        {11, 30, 0, -1, kScreenFlight},  // off a surface any key dismisses
        {11, 21, 0, -1, kScreenFlight},
        {5, 21, 5, 0, kScreenFlight},    // nothing
        {13, 49, 0, -1, kScreenFlight},
        {13, 30, 13, 0, kScreenFlight},
    };
    for (const Case& k : cases) {
        crew_messages_free();
        ActiveScreen = kScreenFlight;
        CrewMessage* m = Ask(k.kind);
        question_answer(k.key);
        EXPECT_EQ(PendingQuestion, k.pending_after) << "kind " << k.kind << " key " << k.key;
        EXPECT_EQ(m->timeLeft, k.time_after) << "kind " << k.kind << " key " << k.key;
        EXPECT_EQ(ActiveScreen, k.screen_after) << "kind " << k.kind;
    }
    // Nothing happens before the shown message waits.
    crew_messages_free();
    CrewMessage* m = Ask(1);
    m->phase = 2;
    question_answer(21);
    EXPECT_EQ(FlightState, 0);
    // A cargo question without a target is dropped at once.
    crew_messages_free();
    c.selected_target = nullptr;
    m = Ask(7);
    m->phase = 3;
    question_answer(0);
    EXPECT_EQ(PendingQuestion, 0);
    EXPECT_EQ(m->phase, -127);
    EXPECT_EQ(m->question, 0);
    // The pause waits for a key, then fades.
    crew_messages_free();
    static int waits;
    waits = 0;
    PauseKeyWait = [] { return ++waits == 3; };
    key_post(30);
    m = Ask(2);
    question_answer(0);
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(m->timeLeft, -1);
    EXPECT_EQ(key_next(), 0) << "the waiting keys were dropped";
}

// Y to the cargo question takes the stores of the pod the craft targets (else the one its
// tractor beam holds) and shows the cargo page.
TEST_F(FlightKeysTest, TheCargoQuestionTakesThePodsStores) {
    for (const bool towed : {false, true}) {
        FleetCraftRecord& c = Fly(0);
        c.stores.clear();
        c.store_count = 0;
        ObjectData pod_kind;
        pod_kind.type_code = 4;
        DynamicObject pod;
        pod.flags |= kFlagDynamic;
        pod.object_data = pod.object_data_p = &pod_kind;
        pod.life_state = kLifeLive;
        pod.stores = {{100, 2}};
        pod.store_count = 1;
        (towed ? c.tow_target : c.selected_target) = &pod;
        crew_messages_free();
        Ask(7);
        question_answer(21);
        ASSERT_EQ(c.store_count, 1) << towed;
        EXPECT_EQ(c.stores[0].kind, 100);
        EXPECT_EQ(c.stores[0].count, 2);
        EXPECT_EQ(pod.store_count, 0);
        EXPECT_EQ(pod.life_state, kLifeVanished) << "the emptied pod vanishes";
        EXPECT_EQ(c.cvd_page, 1);
        EXPECT_EQ(PendingQuestion, 0);
        c.selected_target = c.tow_target = nullptr;
    }
}

TEST_F(FlightKeysTest, QuitAndPauseKeysAsk) {
    Fly(0);
    Keys({216});
    ASSERT_NE(MessageQueue[0], nullptr);
    EXPECT_EQ(MessageQueue[0]->question, 1);
    EXPECT_EQ(MessageQueue[0]->colour, 15 + 0x100);
    EXPECT_EQ(MessageQueue[0]->timeLeft, 0);
    EXPECT_EQ(MessageQueue[0]->voiceFile[0], "BEEP12.WAV");
    crew_messages_free();
    ModeCache = 0;
    Keys({425});
    ASSERT_NE(MessageQueue[0], nullptr);
    EXPECT_EQ(MessageQueue[0]->question, 2);
    EXPECT_EQ(ModeCache, -1);
}

TEST_F(FlightKeysTest, MenusCloseExceptForModifiersAndTheShot) {
    Fly(0);
    menu_chain_set_open(true);
    ASSERT_TRUE(menu_chain_open());
    RosterWindowFlag = 1;
    Keys({56});  // Alt alone: no row, menus stay
    EXPECT_TRUE(menu_chain_open());
    EXPECT_EQ(RosterWindowFlag, 1);
    Keys({36});
    EXPECT_FALSE(menu_chain_open());
    EXPECT_EQ(RosterWindowFlag, 0);
    // Alt+P opens the roster window flag.
    Keys({225});
    EXPECT_EQ(RosterWindowFlag, 1);
}

// Any key closes the personnel scanner and then acts as usual, but for Space, which only closes
// it (it would fire), and Alt+P, which closes the scanner it opened (it toggles).
TEST_F(FlightKeysTest, TheKeyThatClosesThePersonnelScannerStillActsButSpaceOnlyClosesIt) {
    FleetCraftRecord& c = Fly(kSlotCommandCraft);
    c.launch_request = 0;
    Keys({225});
    ASSERT_EQ(RosterWindowFlag, 1);
    Keys({57});
    EXPECT_EQ(RosterWindowFlag, 0);
    EXPECT_EQ(c.launch_request, 0) << "the Space that closed the scanner fired";
    Keys({57});
    EXPECT_EQ(c.launch_request, 2) << "with the scanner closed Space fires";
    c.launch_request = 0;
    Keys({225});
    Keys({225});
    EXPECT_EQ(RosterWindowFlag, 0) << "Alt+P closes the scanner it opened";
    Keys({225});
    Keys({28});
    EXPECT_EQ(RosterWindowFlag, 0);
    EXPECT_EQ(c.launch_request, 1) << "Enter closed the scanner and fired the guns";
    c.launch_request = 0;
    const auto thrust = c.engine_thrust;
    Keys({225});
    Keys({13});
    EXPECT_EQ(RosterWindowFlag, 0);
    EXPECT_NE(c.engine_thrust, thrust) << "= closed the scanner and raised the thrust";
}

// Alt+P flips the scanner in any view; only where it cannot show (any view but the command
// craft's forward view) the player is told where it does.
TEST_F(FlightKeysTest, AltPFlipsTheScannerInAnyViewAndSaysWhereItShows) {
    const std::string refusal = text_lookup("MAINLOOP_COMPUTERS_FORWARD_VIEW");
    const auto refused = [&refusal] {
        for (const CrewMessage* m = MessageQueue[0]; m; m = m->next)
            if (m->text == refusal) return true;
        return false;
    };
    const struct {
        int slot, view;
        bool told;
    } cases[] = {{kSlotCommandCraft, 0, false}, {kSlotCommandCraft, 2, true}, {kSlotFirstFighter, 6, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.view);
        crew_messages_free();
        Fly(k.slot);
        ViewState = k.view;
        RosterWindowFlag = 0;
        Keys({225});
        EXPECT_EQ(RosterWindowFlag, 1);
        EXPECT_EQ(refused(), k.told);
        Keys({225});
        EXPECT_EQ(RosterWindowFlag, 0);
    }
}

TEST_F(FlightKeysTest, DebugKeysNeedTheGameLog) {
    FleetCraftRecord& c = Fly(1);
    Keys({430});
    EXPECT_EQ(Clock.time_scale, 0) << "no game log: nothing";
    Keys({331});
    EXPECT_EQ(Clock.paused, 0);
    testsupport::CapturedLog log(1);
    for (int expect : {1, 2, 3, 0}) {
        Keys({430});
        EXPECT_EQ(Clock.time_scale, expect);
    }
    for (int expect : {-1, -2, -3, 0}) {
        Keys({530});
        EXPECT_EQ(Clock.time_scale, expect);
    }
    Keys({331});
    EXPECT_EQ(Clock.paused, 1);
    Keys({331});
    EXPECT_EQ(Clock.paused, 0);
    // Keys on the target or view target do nothing without one.
    c.selected_target = nullptr;
    ViewTarget = nullptr;
    Keys({253, 245, 233, 433, 336});
    EXPECT_EQ(log.text().find("not built yet"), std::string::npos) << log.text();
}

// Keys held down in flight, as the window's pump delivers them: the key's first down message, then
// its auto-repeats a few to a frame (a held Ctrl or Alt repeating among them). A key that makes one
// request acts once however long it is held, and again once let go and pressed anew; the controls
// that work while held (thrust, the scanner scale) step on every repeat.
TEST_F(FlightKeysTest, AHeldKeyActsOncePerPressButTheHeldControlsStepOnEachRepeat) {
    PlayerRecord record;  // a commander, who may ask for a tow
    PlayerRecord* const saved = gamer;
    gamer = &record;
    testsupport::CapturedLog log(1);
    FleetCraftRecord& c = Fly(kSlotCommandCraft);
    plat::EventPump pump;
    pump.set_handler(window_message);
    auto event = [&](bool down, SDL_Scancode scan, SDL_Keycode sym, uint16_t mod, bool repeat) {
        SDL_Event e = testsupport::sdl_key(down, scan, repeat);
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        pump.dispatch(e);
    };
    struct Modifier {
        SDL_Scancode scan;
        SDL_Keycode sym;
        uint16_t mod;
    };
    const Modifier kNone{SDL_SCANCODE_UNKNOWN, 0, KMOD_NONE}, kCtrl{SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL},
        kAlt{SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT};
    // One press held for `frames` frames of three repeats each, then let go.
    auto hold = [&](const Modifier& m, SDL_Scancode scan, SDL_Keycode sym, int frames) {
        if (m.sym) event(true, m.scan, m.sym, m.mod, false);
        event(true, scan, sym, m.mod, false);
        flight_keys();
        for (int f = 0; f < frames; ++f) {
            if (m.sym) event(true, m.scan, m.sym, m.mod, true);
            for (int r = 0; r < 3; ++r) event(true, scan, sym, m.mod, true);
            flight_keys();
        }
        event(false, scan, sym, m.mod, false);
        if (m.sym) event(false, m.scan, m.sym, KMOD_NONE, false);
        flight_keys();
    };
    auto count = [&](const std::string& line) {
        const std::string text = log.text();
        int n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    };

    // Ctrl+T asks for one tow; the tug's answers to the repeats never come.
    hold(kCtrl, SDL_SCANCODE_T, SDLK_t, 10);
    EXPECT_EQ(record.TowRequests, 1);
    EXPECT_EQ(count("MAINLOOP_TOW_REQUEST"), 1);
    EXPECT_EQ(count("MAINLOOP_TOW_IN_TRANSIT") + count("MAINLOOP_TOW_BUSY1"), 0) << log.text();
    hold(kCtrl, SDL_SCANCODE_T, SDLK_t, 10);  // pressed again: one answer
    EXPECT_EQ(count("MAINLOOP_TOW_IN_TRANSIT") + count("MAINLOOP_TOW_BUSY1"), 1) << log.text();

    // Alt+D (dock) held: one request, one answer.
    hold(kAlt, SDL_SCANCODE_D, SDLK_d, 10);
    EXPECT_EQ(count("ZQV81KFO"), 1) << log.text();

    // H steps the colour scheme once a press; a held `=` raises the thrust on each repeat, a held Z
    // lowers the scanner scale likewise.
    c.hud_scheme = 0;
    hold(kNone, SDL_SCANCODE_H, SDLK_h, 5);
    EXPECT_EQ(c.hud_scheme, 1);
    c.engine_thrust = 0;
    hold(kNone, SDL_SCANCODE_EQUALS, SDLK_EQUALS, 2);
    EXPECT_EQ(c.engine_thrust, 7);
    c.scanner_scale = 25;
    hold(kNone, SDL_SCANCODE_Z, SDLK_z, 2);
    EXPECT_EQ(c.scanner_scale, 18);
    gamer = saved;
}

// Alt+Shift+D destroys the region's class-20 craft and the guided weapons other craft launched;
// Alt+F swaps the player's record with the target's body and drops the target.
TEST_F(FlightKeysTest, DebugSweepAndSwap) {
    FleetCraftRecord& c = Fly(1);
    testsupport::CapturedLog log(1);
    RegionRecord region;
    ObjectData class20, guided, cruiser_kind;
    class20.type_code = 20;
    guided.behaviour_flags = 0x4000;
    cruiser_kind.type_code = 23;
    DynamicObject pod, own_missile, their_missile, cruiser;
    struct Entry { DynamicObject* o; ObjectData* d; bool survives; };
    const Entry entries[] = {{&pod, &class20, false}, {&own_missile, &guided, true},
                             {&their_missile, &guided, false}, {&cruiser, &cruiser_kind, true}};
    RegionObject* previous = nullptr;
    for (const Entry& e : entries) {
        e.o->flags |= kFlagDynamic;
        e.o->life_state = kLifeLive;
        e.o->region = &region;
        e.o->object_data = e.o->object_data_p = e.d;
        if (previous) previous->next = e.o;
        else region.objects = e.o;
        previous = e.o;
    }
    own_missile.home = &c;
    their_missile.home = &cruiser;
    RegionRecord* saved_region = c.region;
    c.region = &region;
    Keys({332});
    for (const Entry& e : entries) EXPECT_EQ(e.o->is_live(), e.survives) << e.d->type_code;

    cruiser.hull = 77;
    c.selected_target = &cruiser;
    const int16_t slot = c.craft_slot;
    Keys({233});
    EXPECT_EQ(c.hull, 77) << "the player's record holds the target's body";
    EXPECT_EQ(c.craft_slot, slot) << "the slot stays with the record";
    EXPECT_EQ(c.selected_target, nullptr);
    c.region = saved_region;
}

TEST_F(FlightKeysTest, DisplayKeys) {
    FleetCraftRecord& c = Fly(0);
    // L: right display active, then its pages step.
    Keys({38});
    EXPECT_EQ(c.hud_focus, 2);
    EXPECT_EQ(c.cvd_page, 0);
    c.cvd_mark[0] = 3;
    Keys({38});
    EXPECT_EQ(c.cvd_page, 1);
    EXPECT_EQ(c.cvd_page_shown, 1);
    EXPECT_EQ(c.cvd_mark[0], 0);
    // V on the active right display: page 1 goes to 2, others to 1.
    Keys({47});
    EXPECT_EQ(c.cvd_page, 2);
    Keys({47});
    EXPECT_EQ(c.cvd_page, 1);
    // Shift+M opens the filter page, a second Shift+M restores.
    c.hud_focus = 1;
    Keys({150});
    EXPECT_EQ(c.cvd_page, 7);
    EXPECT_EQ(c.hud_focus, 2);
    EXPECT_EQ(c.mfd_previous, 1);
    Keys({150});
    EXPECT_EQ(c.cvd_page, 1);
    EXPECT_EQ(c.hud_focus, 1);
    // , and . on the left display's page 1 scroll; Ctrl+, elsewhere only moves there.
    c.hud_focus = 0;
    c.nid_page = 0;
    Keys({451});
    EXPECT_EQ(c.hud_focus, 1);
    EXPECT_EQ(c.nid_page, 1);
    Keys({52, 52, 51});
    EXPECT_EQ(c.nid_scroll, 1);
    // F4 looks back, F1 forward.
    Keys({62});
    const int rear = ViewState;
    Keys({59});
    EXPECT_NE(ViewState, rear);
    // Shift+J / Shift+K / Shift+L flip the three displays.
    Keys({136, 137, 138});
    EXPECT_EQ(c.nid_on, 0);
    EXPECT_EQ(c.tacscan_on, 0);
    EXPECT_EQ(c.cvd_on, 0);
}

TEST_F(FlightKeysTest, ViewCycles) {
    FleetCraftRecord& c = Fly(0);
    c.tacscan_mode = 0;
    std::vector<int> modes;
    for (int i = 0; i < 6; ++i) {
        Keys({37});
        modes.push_back(c.tacscan_mode);
    }
    EXPECT_EQ(modes, (std::vector<int>{1, 2, 3, 2, 3, 2})) << "space";
    RegionRecord surface;
    surface.surface = 7;
    FleetCraftRecord& f = Fly(1);
    f.region = &surface;
    f.tacscan_mode = 0;
    modes.clear();
    for (int i = 0; i < 6; ++i) {
        Keys({37});
        modes.push_back(f.tacscan_mode);
    }
    EXPECT_EQ(modes, (std::vector<int>{1, 3, 0, 1, 3, 0})) << "small craft on a surface";
    f.region = nullptr;
    // With another display active K only moves the cursor.
    f.hud_focus = 1;
    f.tacscan_mode = 1;
    Keys({37});
    EXPECT_EQ(f.hud_focus, 0);
    EXPECT_EQ(f.tacscan_mode, 1);
}

TEST_F(FlightKeysTest, DigitKeysOnTheFilterPage) {
    FleetCraftRecord& c = Fly(1);
    c.cvd_page = 7;
    c.tacscan_mode = 3;
    c.scanner_filter = 0;
    c.engine_thrust = 7;
    Keys({6});  // key 5
    EXPECT_EQ(c.scanner_filter, 0x100000);
    EXPECT_EQ(c.engine_thrust, 7) << "thrust left alone";
    Keys({9});  // key 8: all seven
    EXPECT_EQ(c.scanner_filter, 0x7F0000);
    Keys({10});  // key 9: none
    EXPECT_EQ(c.scanner_filter, 0);
    Keys({11});  // key 0: nothing
    EXPECT_EQ(c.scanner_filter, 0);
    c.tacscan_mode = 2;
    struct Case {
        int code;
        int32_t bits;
    } const cases[] = {{2, 0x20}, {3, 0x100}, {4, 0x10}, {5, 0x40}, {6, 0x4000},
                       {7, 0x2000}, {8, 0x200}, {9, 0x88}, {10, 0x01}, {11, 0}};
    for (const Case& k : cases) {
        c.scanner_filter = 0x1000000;
        Keys({k.code});
        EXPECT_EQ(c.scanner_filter, 0x1000000 | k.bits) << "code " << k.code;
    }
    // 8 (NAVIGATION) brings the planets (0x80) in beside the gates (0x08) that a new craft lists,
    // then takes both out, then brings both back: never one for the other.
    c.scanner_filter = kScannerFilterAll;
    ASSERT_EQ(c.scanner_filter & 0x88, 0x08);
    for (int32_t expect : {0x88, 0x00, 0x88}) {
        Keys({9});
        EXPECT_EQ(c.scanner_filter & 0x88, expect);
        EXPECT_EQ(c.scanner_filter & ~0x88, kScannerFilterAll & ~0x88) << "the other entries stay";
    }
    c.scanner_filter = 0x80;  // only the planets (a filter set on the tactical map): the gates come in
    Keys({9});
    EXPECT_EQ(c.scanner_filter, 0x88);
}

TEST_F(FlightKeysTest, WaypointStepWraps) {
    struct Case {
        int filled;      // entries 0..filled-1 hold a kind
        int from, to;
        bool ok;
    } const cases[] = {
        {3, -1, 1, true},   // first entry: to the third
        {3, 0, -1, true},   // second entry: to the first
        {1, -1, -1, true},  // only the first: stays, true
        {8, -1, 6, true},   // all eight: the eighth at the latest
        {3, 2, 1, true},
        {0, -1, -1, false},
    };
    for (const Case& k : cases) {
        OrderQueue q;
        for (int i = 0; i < k.filled; ++i) q.kinds[i] = 1;
        q.reached = static_cast<int8_t>(k.from);
        EXPECT_EQ(table_index_step(&q), k.ok) << k.filled << " from " << k.from;
        EXPECT_EQ(q.reached, k.to) << k.filled << " from " << k.from;
    }
}

TEST_F(FlightKeysTest, FighterMissionsStepThroughSeven) {
    PlayerRecord record;
    PlayerRecord* saved = gamer;
    gamer = &record;
    FlightCraftRecord& f = record.FlightCraft[2];
    struct Case {
        int from;
        bool next;
        int to;
    } const cases[] = {{0, false, 6}, {6, true, 0}, {3, false, 2}, {3, true, 4}, {9, false, 6}, {0x7fff, true, 0}};
    for (const Case& k : cases) {
        f.Mission = static_cast<int16_t>(k.from);
        k.next ? fighter_mission_next(2) : fighter_mission_prev(2);
        EXPECT_EQ(f.Mission, k.to) << k.from;
    }
    gamer = saved;
}

// The mission keys over a small stock: fighter items in the weapon bay (2 units each, room for
// 100), named so that SPA, VIP, LAN and ARR form families.
class MissionKeysTest : public FlightKeysTest {
protected:
    void SetUp() override {
        FlightKeysTest::SetUp();
        saved_items_ = data_tables().items;
        data_tables().items.assign(kItemCount, ItemRecord{});
        const std::pair<int, const char*> names[] = {
            {257, "SPARROW ROCKET"}, {258, "SPARTAN BOMB"},  {259, "VIPER MISSILE"},     {260, "VIPER II MISSILE"},
            {261, "MAULER TORPEDO"}, {262, "MAGPIE ROCKET"}, {264, "FLASH DECOY"},       {265, "TALON MISSILE"},
            {266, "TALON MK2"},      {267, "STORM ROCKET"},  {268, "STORMCLOUD BOMB"},   {270, "LANCE MISSILE"},
            {271, "LANCE MK2"},      {272, "ARROW ROCKET"},  {273, "ARROW II ROCKET"},
        };
        for (int n = 257; n <= 285; ++n) {
            ItemRecord& r = data_tables().items[static_cast<size_t>(n)];
            r.name = "ITEM " + std::to_string(n);
            r.cargo_bay = 2;
            r.displacement = 2;
        }
        for (auto [n, name] : names) data_tables().items[static_cast<size_t>(n)].name = name;
        saved_gamer_ = gamer;
        gamer = &record_;
        record_.BayFree = {0, 0, 200, 0};
        // The carrier of the row: four fighters, then two shuttles on the support page.
        carrier_.fighters.assign(4, nullptr);
        carrier_.shuttles.assign(2, nullptr);
        record_.AssetClassCache = &carrier_;
    }
    void TearDown() override {
        gamer = saved_gamer_;
        data_tables().items = saved_items_;
        FlightKeysTest::TearDown();
    }
    // Stock of item n plus the places of fighter 2 that hold it.
    int aboard(int n) const {
        const auto& places = record_.FlightCraft[2].WeaponSlot;
        return record_.Stock[static_cast<size_t>(n)] + static_cast<int>(std::count(places.begin(), places.end(), n));
    }

    PlayerRecord record_;
    AssetClass carrier_;
    PlayerRecord* saved_gamer_ = nullptr;
    std::vector<ItemRecord> saved_items_;
};

using Places = std::array<int16_t, 10>;
constexpr Places kIntercept = {270, 270, 270, 270, 272, 272, 272, 272, 271, 271};  // row 1
constexpr Places kPatrol = {272, 272, 272, 272, 267, 267, 257, 257, 262, 262};     // row 2
constexpr Places kStrike = {259, 259, 258, 258, 266, 266, 267, 267, 264, 264};     // row 0
constexpr Places kSad = {270, 270, 270, 270, 272, 272, 268, 268, 261, 261};        // row 3

TEST_F(MissionKeysTest, TheKeysRearmFromStockAndNothingIsMadeOrLost) {
    struct Case {
        const char* what;
        int mission;
        bool next;
        uint8_t mode;
        Places places;
        std::vector<std::pair<int, int>> stock;
        int16_t full_bay_item;  // an item whose bay has no room (0: none)
        int to;
        Places expected;
    } const cases[] = {
        {"the new row leaves stock, the old loads return", 1, true, LOADOUT_AUTO, kIntercept,
         {{272, 10}, {267, 5}, {257, 5}, {262, 5}}, 0, 2, kPatrol},
        {"an item out of stock gives way to its family", 1, true, LOADOUT_AUTO, kIntercept,
         {{272, 10}, {267, 5}, {258, 1}, {262, 5}}, 0, 2,
         {272, 272, 272, 272, 267, 267, 258, 272, 262, 262}},
        {"nothing of the row or its families in stock: the places stay", 1, true, LOADOUT_AUTO, kIntercept,
         {{259, 3}, {264, 3}}, 0, 2, kIntercept},
        {"an old load without room in its bay keeps its place", 1, true, LOADOUT_AUTO, kIntercept,
         {{272, 10}, {267, 5}, {257, 5}, {262, 5}}, 271, 2,
         {272, 272, 272, 272, 267, 267, 257, 257, 271, 271}},
        {"a manual loadout changes only the mission", 1, true, LOADOUT_MANUAL, kIntercept,
         {{272, 10}, {267, 5}, {257, 5}, {262, 5}}, 0, 2, kIntercept},
        {"back from STRIKE: S.E.A.D. loads row 3", 0, false, LOADOUT_AUTO, kStrike,
         {{270, 4}, {272, 2}, {268, 2}, {261, 2}}, 0, 6, kSad},
        {"empty places take the row", 3, true, LOADOUT_AUTO,
         {9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999}, {{272, 1}, {273, 2}}, 0, 4,
         {272, 273, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record_.Stock = {};
        for (auto [n, amount] : c.stock) record_.Stock[static_cast<size_t>(n)] = static_cast<uint16_t>(amount);
        for (int n = 257; n <= 285; ++n) data_tables().items[static_cast<size_t>(n)].cargo_bay = 2;
        record_.BayFree = {0, 200, 200, 0};
        if (c.full_bay_item) data_tables().items[static_cast<size_t>(c.full_bay_item)].cargo_bay = 0;
        FlightCraftRecord& f = record_.FlightCraft[2];
        f.Status = CRAFT_READY;
        f.LoadoutMode = c.mode;
        f.Mission = static_cast<int16_t>(c.mission);
        for (size_t i = 0; i < 10; ++i) f.WeaponSlot[i] = c.places[i];
        std::vector<int> before;
        for (int n = 257; n <= 285; ++n) before.push_back(aboard(n));
        c.next ? fighter_mission_next(2) : fighter_mission_prev(2);
        EXPECT_EQ(f.Mission, c.to);
        EXPECT_EQ(f.WeaponSlot, c.expected);
        std::vector<int> after;
        for (int n = 257; n <= 285; ++n) after.push_back(aboard(n));
        EXPECT_EQ(after, before) << "stock plus places hold the same items";
    }
}

TEST_F(MissionKeysTest, ShiftDotOnTheFighterPageStepsTheMarkedFighterAndLogsTheChange) {
    FleetCraftRecord& c = Fly(kSlotCommandCraft);
    ASSERT_TRUE(c.is_command_ship);
    c.hud_focus = 2;  // the right display
    c.cvd_page = 5;
    c.cvd_mark[5] = 2;
    FlightCraftRecord& f = record_.FlightCraft[2];
    f.Status = CRAFT_READY;
    f.LoadoutMode = LOADOUT_AUTO;
    f.Mission = 1;
    f.WeaponSlot = kIntercept;
    record_.Stock[272] = 4;
    record_.Stock[267] = 2;
    FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    game_log_set(log, 2);
    Keys({152});
    game_log_set(nullptr, 0);
    EXPECT_EQ(f.Mission, 2);
    EXPECT_EQ(f.WeaponSlot, (Places{272, 272, 272, 272, 267, 267, 272, 272, 271, 271}));
    EXPECT_EQ(record_.Stock[270], 4);
    EXPECT_EQ(record_.Stock[272], 2);
    std::rewind(log);
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, log)) text += buffer;
    std::fclose(log);
    EXPECT_NE(text.find("fighter 2 mission 2 PATROL, places changed: 0:270>272 1:270>272 2:270>272 3:270>272 "
                        "4:272>267 5:272>267\n"),
              std::string::npos)
        << text;
    // A deployed fighter is not stepped.
    f.Status = CRAFT_DEPLOYED;
    Keys({151});
    EXPECT_EQ(f.Mission, 2);
}

// The support page's rows run over the class's four fighters, then its two shuttles: the mission
// keys on a shuttle's row (SC-1 is row 4), on a fighter slot beyond the class's count or on a
// fighter that is not aboard move no item between the stock and any craft.
TEST_F(MissionKeysTest, TheMissionKeysLeaveRowsWithoutAFighterAboardAlone) {
    FleetCraftRecord& c = Fly(kSlotCommandCraft);
    c.hud_focus = 2;
    c.cvd_page = 5;
    struct Case {
        const char* what;
        int row;
        uint16_t status;  // of the fighter record of that number
    } const cases[] = {
        {"SC-1, the first shuttle", 4, CRAFT_READY},
        {"SC-2", 5, CRAFT_READY},
        {"beyond every craft of the class", 9, CRAFT_READY},
        {"a deployed fighter", 1, CRAFT_DEPLOYED},
        {"a stolen fighter", 2, CRAFT_STOLEN},
        {"a destroyed fighter", 3, CRAFT_DESTROYED},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        record_.Stock = {};
        record_.Stock[272] = 4;
        record_.Stock[267] = 2;
        record_.Stock[257] = 2;
        record_.Stock[262] = 2;
        for (FlightCraftRecord& f : record_.FlightCraft) {
            f.Status = CRAFT_READY;
            f.LoadoutMode = LOADOUT_AUTO;
            f.Mission = 1;
            f.WeaponSlot = kIntercept;
        }
        record_.FlightCraft[static_cast<size_t>(k.row)].Status = k.status;
        const auto stock = record_.Stock;
        c.cvd_mark[5] = static_cast<uint8_t>(k.row);
        for (int key : {152, 151}) {
            Keys({key});
            EXPECT_EQ(record_.Stock, stock) << "key " << key;
            for (int f = 0; f < 16; ++f) {
                EXPECT_EQ(record_.FlightCraft[static_cast<size_t>(f)].Mission, 1) << "fighter " << f << ", key " << key;
                EXPECT_EQ(record_.FlightCraft[static_cast<size_t>(f)].WeaponSlot, kIntercept) << "fighter " << f;
            }
        }
    }
    // The last fighter of the class, aboard, is still stepped.
    c.cvd_mark[5] = 3;
    record_.FlightCraft[3].Status = CRAFT_READY;
    Keys({152});
    EXPECT_EQ(record_.FlightCraft[3].Mission, 2);
}

TEST_F(FlightKeysTest, ShiftXOnTheWaypointPageClearsTheNavPoint) {
    PlayerRecord record;
    PlayerRecord* saved = gamer;
    gamer = &record;
    FleetCraftRecord& c = Fly(0);
    RegionObject waypoint;
    record.ToggleNavPoint("ASHBY");
    c.hud_focus = 1;  // the left display, on its waypoint page
    c.nid_page = 1;
    c.waypoint_object = &waypoint;
    c.waypoint_index = 2;
    c.selected_target = &waypoint;
    Keys({145});
    EXPECT_EQ(record.NavPoint, "");
    EXPECT_EQ(c.waypoint_index, -1);
    EXPECT_EQ(c.waypoint_object, nullptr);
    EXPECT_EQ(c.selected_target, nullptr);
    EXPECT_EQ(c.nid_page, 0);
    // On another page the nav point stays.
    record.ToggleNavPoint("ASHBY");
    c.nid_page = 0;
    Keys({145});
    EXPECT_EQ(record.NavPoint, "ASHBY");
    gamer = saved;
}

TEST_F(FlightKeysTest, TargetKeys) {
    FleetCraftRecord& c = Fly(0);
    RegionObject dummy;
    c.selected_target = &dummy;
    Keys({31});
    EXPECT_EQ(c.target_lock, 1);
    Keys({45});  // X with a lock: only the lock goes
    EXPECT_EQ(c.target_lock, 0);
    EXPECT_EQ(c.selected_target, &dummy);
    EXPECT_EQ(craft_target(&c), nullptr) << "not a dynamic object";
    Keys({45});
    EXPECT_EQ(c.selected_target, nullptr);
    Keys({31});
    EXPECT_EQ(c.target_lock, 0) << "no lock without a target";
}

bool holds(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}
std::vector<std::string> queued_voices;

// F on a planet asks for a standing orbit, which the ENTER ORBIT step completes; F in orbit
// takes the craft out again. A station or a gate gets no orbit.
// The command craft, engines running, 20000 out from the region's centre in the fixture's region,
// flying a kind the test gives: what the orbit key cases start from.
FleetCraftRecord& command_craft_at_20000(FleetCraftRecord& c, ObjectData& kind, flight_fixture::World& w) {
    c.engines_running = c.reactor_running = 1;
    c.flags = kFlagRegionObject | kFlagDynamic;
    c.object_data = c.object_data_p = &kind;
    c.region = &w.region;
    c.radius = 50.0f;
    c.position = c.prev_position = c.search_point = c.placement.position = {20000, 0, 0};
    c.autopilot = kAutoNone;
    return c;
}

// A planet of radius 1000 at the region's centre, listed as the region's planet.
DynamicObject& planet_at_centre(flight_fixture::World& w) {
    DynamicObject& planet = w.craft(flight_fixture::freighter_kind(), {0, 0, 0}, 1000.0f);
    StaticStructure s;
    s.kind = 1;
    s.object = &planet;
    w.region.structures.push_back(s);
    return planet;
}

TEST_F(FlightKeysTest, TheOrbitKeyEntersAndLeavesAStandingOrbit) {
    flight_fixture::World w;
    DynamicObject& planet = w.craft(flight_fixture::freighter_kind(), {0, 0, 0}, 1000.0f);
    DynamicObject& station = w.craft(flight_fixture::freighter_kind(), {0, 30000, 0}, 300.0f);
    DynamicObject& gate = w.craft(flight_fixture::freighter_kind(), {0, -30000, 0}, 300.0f);
    for (auto [kind, obj] : {std::pair<int16_t, DynamicObject*>{1, &planet}, {kStructureGate, &gate}}) {
        StaticStructure s;
        s.kind = kind;
        s.object = obj;
        w.region.structures.push_back(s);
    }
    // A command craft's kind, arriving within 2500 of its point.
    ObjectData kind = flight_fixture::kind_of(21, 0x8 | 0x20, 2400, 1500, 200, 0.1f, 40, 60, 40, 2500, 0.0f);
    // The command craft, whose pilot station is always manned while its engines run.
    FleetCraftRecord& c = command_craft_at_20000(Fly(0), kind, w);
    world_hooks().voice_queue = [](const char* name, int32_t) { queued_voices.emplace_back(name); };
    queued_voices.clear();
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    game_log_set(log, 2);

    for (RegionObject* other : {static_cast<RegionObject*>(&station), static_cast<RegionObject*>(&gate)}) {
        c.selected_target = other;
        Keys({33});
        EXPECT_EQ(c.orbit_state, 0);
        EXPECT_EQ(c.order_target, other);
    }

    c.selected_target = &planet;
    Keys({33});
    EXPECT_EQ(c.orbit_state, 1);
    EXPECT_EQ(c.manoeuvre, kManEnterOrbit);
    EXPECT_EQ(c.order_target, &c);
    EXPECT_EQ(c.orbit_center, &planet);
    flight_fixture::fly(c, 120, [&] { return c.orbit_state != 1; });
    EXPECT_EQ(c.orbit_state, 2);
    EXPECT_EQ(c.autopilot, kAutoFixedOrbit);
    EXPECT_EQ(c.manoeuvre, kManOrbit);
    EXPECT_NE(log_text(log).find("crew message 2: ZQV81LFO\n"), std::string::npos);
    EXPECT_NE(log_text(log).find("orbit state 2"), std::string::npos);
    EXPECT_TRUE(holds(queued_voices, "ZQV26.WAV"));
    // The orbit is held.
    flight_fixture::fly(c, 5, [] { return false; });
    EXPECT_EQ(c.manoeuvre, kManOrbit);
    EXPECT_EQ(c.orbit_state, 2);

    Keys({33});
    EXPECT_EQ(c.orbit_state, 3);
    EXPECT_EQ(c.autopilot, kAutoFollow);
    // The fixed orbit lies far out (its radius is 350000): the way out turns back to the planet.
    flight_fixture::fly(c, 400, [&] { return c.orbit_state != 3; });
    EXPECT_EQ(c.orbit_state, 0);
    EXPECT_EQ(c.autopilot, kAutoFollow);
    EXPECT_EQ(c.orbit_center, nullptr);
    EXPECT_NE(log_text(log).find("crew message 2: ZQV81MFO\n"), std::string::npos);
    EXPECT_NE(log_text(log).find("orbit state 0"), std::string::npos);
    game_log_set(nullptr, 0);
    std::fclose(log);
    world_hooks().voice_queue = nullptr;
    c = FleetCraftRecord{};
}

// An interceptor's kind arrives within 400, closer than the 1000 at which the orbit point is
// carried on ahead: F on a planet still brings it into the fixed orbit.
TEST_F(FlightKeysTest, TheOrbitKeyBringsAShortArrivalKindIntoOrbit) {
    flight_fixture::World w;
    DynamicObject& planet = planet_at_centre(w);
    ObjectData kind = flight_fixture::kind_of(21, 0x8 | 0x20, 2400, 1500, 200, 0.1f, 40, 60, 40, 400, 0.0f);
    FleetCraftRecord& c = command_craft_at_20000(Fly(0), kind, w);
    c.selected_target = &planet;
    Keys({33});
    ASSERT_EQ(c.orbit_state, 1);
    flight_fixture::fly(c, 120, [&] { return c.orbit_state != 1; });
    EXPECT_EQ(c.orbit_state, 2);
    EXPECT_EQ(c.autopilot, kAutoFixedOrbit);
    EXPECT_EQ(c.manoeuvre, kManOrbit);
    c = FleetCraftRecord{};
}

// Only the capital ship and the fighters hold an orbit: F on a planet from a shuttle or a ground
// vehicle is refused with a crew message and changes nothing, so no such craft is sent after the
// approach point inside the planet (where it would circle for ever, its orbit never ending). A
// station is still flown to.
TEST_F(FlightKeysTest, TheOrbitKeyIsRefusedForACraftThatCannotHoldAnOrbit) {
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    game_log_set(log, 2);
    size_t refusals = 0;
    for (int slot : {int{kSlotFirstShuttle}, int{kSlotLastShuttle}, int{kSlotFirstVehicle}}) {
        SCOPED_TRACE("craft slot " + std::to_string(slot));
        flight_fixture::World w;
        DynamicObject& planet = planet_at_centre(w);
        DynamicObject& station = w.craft(flight_fixture::freighter_kind(), {0, 30000, 0}, 300.0f);
        ObjectData kind = flight_fixture::kind_of(21, 0x8 | 0x20, 2400, 1500, 200, 0.1f, 40, 60, 40, 400, 0.0f);
        FleetCraftRecord& c = command_craft_at_20000(Fly(slot), kind, w);
        c.selected_target = &planet;
        c.manoeuvre = kManHalt;
        Keys({33});
        EXPECT_EQ(c.orbit_state, 0);
        EXPECT_EQ(c.order_target, nullptr);
        EXPECT_EQ(c.manoeuvre, kManHalt);
        EXPECT_EQ(c.autopilot, kAutoNone);
        const std::string said = std::string("crew message 0: ") + text_lookup("ORBIT_NOT_HELD") + "\n";
        const std::string text = log_text(log);
        size_t times = 0;
        for (size_t at = text.find(said); at != std::string::npos; at = text.find(said, at + 1)) ++times;
        EXPECT_EQ(times, ++refusals) << "the crew say why";
        flight_fixture::fly(c, 60, [] { return false; });
        EXPECT_EQ(c.orbit_state, 0);
        c.selected_target = &station;
        Keys({33});
        EXPECT_EQ(c.order_target, &station) << "F still flies to a station";
        c = FleetCraftRecord{};
    }
    game_log_set(nullptr, 0);
    std::fclose(log);
}

TEST_F(FlightKeysTest, OnFootEveryCodeIsHandledInOneFrame) {
    FleetCraftRecord& p = Fly(kSlotAlterEgo);
    p.tacscan_mode = 0;
    for (int k : {246, 99, 36, 37}) key_post(k);
    person_keys();
    EXPECT_EQ(ActiveScreen, 17) << "Alt+C does not end the loop on foot";
    EXPECT_EQ(p.hud_focus, 0) << "J has no row on foot";
    EXPECT_EQ(p.tacscan_mode, 1) << "K after a dropped code still ran";
    p.landed = 1;
    p.held_item = 3;
    key_post(11);  // key 0: the held item goes away
    person_keys();
    EXPECT_EQ(p.held_item, -1);
    ASSERT_NE(p.item_manager, nullptr) << "selecting makes the person's item manager";
    p.release();
}

// The bound backpack command ("L") loads the person's weapons from the stores: the item
// manager is busy for the transfer.
TEST_F(FlightKeysTest, OnFootTheBackpackCommandLoadsFromTheStores) {
    plat::Input input;
    input.focus_gained();
    ASSERT_TRUE(game_config().OpenInputDevices(&input));
    FleetCraftRecord& p = Fly(kSlotAlterEgo);
    person_keys();  // no manager yet: nothing to load
    person_item_manager_ensure(&p);
    ASSERT_NE(p.item_manager, nullptr);
    p.item_manager->Update(10.0f);
    ASSERT_FALSE(p.item_manager->Busy());
    input.handle_event(testsupport::sdl_key(true, SDL_SCANCODE_L));
    person_keys();
    EXPECT_TRUE(p.item_manager->Busy());
    input.handle_event(testsupport::sdl_key(false, SDL_SCANCODE_L));
    game_config().CloseInputDevices();
    p.release();
}

}  // namespace

// Alt+S opens the tactical map on the player's region; while it is open every code goes to the
// map first: `=` zooms it instead of raising the thrust, and Alt+S again closes it.
TEST_F(FlightKeysTest, AltSOpensTheTacticalMapWhichTakesTheKeysFirst) {
    RegionRecord region;
    region_record_clear(region);
    FleetCraftRecord& c = Fly(kSlotFirstFighter);
    c.region = &region;
    Keys({231});
    ASSERT_EQ(TacOpsRegion, &region);
    EXPECT_EQ(ViewState, 32);
    const auto thrust = c.engine_thrust;
    TacOpsZoom = 1000.0f;
    Keys({13});
    EXPECT_FLOAT_EQ(TacOpsZoom, 500.0f);
    EXPECT_EQ(c.engine_thrust, thrust);
    Keys({231});
    EXPECT_EQ(TacOpsRegion, nullptr);
    c.region = nullptr;
    ViewState = 0;
}
