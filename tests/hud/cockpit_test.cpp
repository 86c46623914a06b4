// The cockpit HUD: formatters, symbology rules, captions, gauge rows, the display outlines, the
// weapon store grid, the weapon line and the scanner filter list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/input_state.h"
#include "core/palette.h"
#include "gfx/GfxD3D.h"
#include "core/language.h"
#include "core/view_state.h"
#include "controls/info.h"
#include "hud/cockpit.h"
#include "hud/g2d_batch.h"
#include "hud/mfd_frame.h"
#include "hud/symbology.h"
#include "hud/weapon_line.h"
#include "hud/tacscan.h"
#include "hud_fixture.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "regions/region.h"
#include "world/dynamic.h"
#include "world/itemmgr/zqitemmgr.h"
#include "world/anomaly.h"
#include "player/assetmgr.h"
#include "player/player.h"

namespace {

// The player flies the craft of a slot, with fresh cockpit fields.
class CockpitTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // No icon sheets: the resource libraries are not opened here.
        resource_file_reader_set([](const char*, size_t*) -> const uint8_t* { return nullptr; });
        fleet_craft_records_init();
        saved_player = PlayerCraft;
    }
    void TearDown() override {
        PlayerCraft = saved_player;
        HudSteerCue = 0;
        ProximityWarningTimer = 0;
        LastIodState = 0;
        HudBlink = 0;
        Clock.frame_time = 100;
        HudTest::TearDown();
    }
    FleetCraftRecord& fly(int slot) {
        FleetCraftRecord& c = fleet_craft(slot);
        fleet_craft_hud_reset(c);
        PlayerCraft = &c;
        return c;
    }
    DynamicObject* saved_player = nullptr;
};

TEST(HudFormat, MilliTextAndNames) {
    struct Case {
        const char* label;
        int64_t v;
        const char* text;
    } cases[] = {{nullptr, 1234, "1.234"}, {nullptr, 123456, "123.4"}, {"R:", 1234, "R:1.234"}, {nullptr, -5, "0.000"},
                 {nullptr, 9999, "9.999"}, {nullptr, 10000, "10.0"},   {nullptr, 0, "0.000"}};
    for (const Case& c : cases) {
        char buf[32];
        milli_text(buf, sizeof buf, c.label, c.v);
        EXPECT_STREQ(buf, c.text) << c.v;
    }
    char small[4];
    milli_text(small, sizeof small, nullptr, 123456);  // truncated, still terminated
    EXPECT_STREQ(small, "123");
    EXPECT_STREQ(name_strip_z("ALPHA z"), "ALPHA ");
    EXPECT_STREQ(name_strip_z("OMEGAZ"), "OMEGA");
    EXPECT_STREQ(name_strip_z("BETA"), "BETA");
    EXPECT_STREQ(name_strip_z(nullptr), "");
}

TEST(HudFormat, HeadingDegreesRoundByHalfADegree) {
    const int cases[][2] = {{-1, 0}, {32767, 180}, {0, 0}, {-92, 359}, {16384, 90}, {-32768, 180}};
    for (const auto& c : cases) EXPECT_EQ(heading_degrees(c[0]), c[1]) << c[0];
}

TEST(HudSchemes, SchemeTableAndDefaults) {
    const int expected[8] = {0, 96, 99, 10, 84, 88, 91, 15};
    for (int s = 0; s < 8; ++s) EXPECT_EQ(hud_scheme_colour(s), expected[s]);
    EXPECT_EQ(hud_scheme_colour(8), 10);
    EXPECT_EQ(hud_scheme_colour(-1), 10);
    // Craft set-up: scheme 3, the displays on, TACSCAN focused in space mode, every filter on.
    fleet_craft_records_init();
    FleetCraftRecord& c = fleet_craft(5);
    c.hud_scheme = 6, c.nid_on = 0, c.hud_focus = 2, c.tacscan_mode = 0, c.scanner_filter = 0;
    fleet_craft_hud_reset(c);
    EXPECT_EQ(c.hud_scheme, 3);
    EXPECT_TRUE(c.nid_on && c.tacscan_on && c.cvd_on);
    EXPECT_EQ(c.hud_focus, 0);
    EXPECT_EQ(c.tacscan_mode, 2);
    EXPECT_EQ(c.view.cockpitKind[1], 1);
    for (int mode : {0, 3})
        for (const FilterOption& o : scanner_filter_options(mode, c.scanner_filter))
            EXPECT_EQ(o.lit, std::string(o.text) != "9: NONE") << o.text;
}

TEST(HudSymbology, ChevronsCloseInAndCrossAtTheWarning) {
    ChevronShape s = chevron_shape(999, false, 0, 640);
    EXPECT_TRUE(s.drawn);
    EXPECT_EQ(s.gap, 1);  // tips 2 pixels apart
    EXPECT_EQ(s.size, 9);
    EXPECT_FALSE(s.warning);
    s = chevron_shape(1020, true, 0, 640);
    EXPECT_TRUE(s.drawn && s.warning);
    EXPECT_EQ(s.gap, -1);
    EXPECT_EQ(s.size, 18);
    EXPECT_FALSE(chevron_shape(1020, true, 200, 640).warning);  // the timer still runs
    EXPECT_FALSE(chevron_shape(1020, false, 0, 640).drawn);     // blinks with the HUD blink
    EXPECT_EQ(chevron_shape(-600, false, 0, 640).gap, chevron_shape(600, false, 0, 640).gap);
    EXPECT_FALSE(chevron_shape(0, true, 0, 640).drawn);
    EXPECT_EQ(chevron_shape(999, false, 0, 1280).size, 18);  // per 640
}

TEST_F(CockpitTest, ProximityWarningRepeatsEvery500Ms) {
    FleetCraftRecord& c = fly(1);
    c.region = nullptr;
    HudBlink = 1;
    Clock.frame_time = 100;
    int warnings = 0;
    for (int frame = 0; frame < 12; ++frame) {
        HudSteerCue = 1100;
        const int32_t before = ProximityWarningTimer;
        flight_symbology_draw(241, 140, 402, 317);
        if (ProximityWarningTimer == 500 && before != 600) ++warnings;
        EXPECT_EQ(HudSteerCue, 0) << "the cue is cleared once drawn";
    }
    EXPECT_EQ(warnings, 3);  // frames 0, 5 and 10
    // A weapon station hides the whole symbology: the cue stays.
    c.view.turret_station = 1;
    HudSteerCue = 1100;
    flight_symbology_draw(241, 140, 402, 317);
    EXPECT_EQ(HudSteerCue, 1100);
}

TEST(HudSymbology, IodBeepsOncePerChangeToReady) {
    LastIodState = 0;
    EXPECT_TRUE(iod_state_step(1, true, true));
    EXPECT_FALSE(iod_state_step(1, true, true));  // no change
    EXPECT_FALSE(iod_state_step(0, true, true));
    EXPECT_TRUE(iod_state_step(1, true, true));
    EXPECT_FALSE(iod_state_step(0, true, true));
    EXPECT_FALSE(iod_state_step(1, false, true));  // not the command craft: the state follows silently
    EXPECT_EQ(LastIodState, 1);
    EXPECT_FALSE(iod_state_step(0, true, false));
    EXPECT_FALSE(iod_state_step(1, true, false));  // sight off
    LastIodState = 0;
}

TEST(HudSymbology, TapeTicks) {
    // Altitude: 4 pixels per 1000, labels every 10000; the readout at y 218, half height 80.
    struct Case {
        int64_t value;
        int pixels, unit, ten;
        int64_t zero_label;  // the label whose tick should sit at the readout
    } cases[] = {{0, 4, 1000, 10000, 0}, {30000, 4, 1000, 10000, 3}, {0, 6, 100, 1000, 0}, {1000, 6, 100, 1000, 1},
                 {5000, 6, 100, 1000, 5}, {-2000, 6, 100, 1000, -2}};
    for (const Case& c : cases) {
        const TapeTicks t = tape_ticks(c.value, 218, 80, c.pixels, c.unit, c.ten);
        const int at = t.first_y - static_cast<int>((c.zero_label - t.label) * 10 * c.pixels);
        EXPECT_LE(std::abs(at - 218), 1) << c.value;
        EXPECT_GE(t.first_y, 218 + 80 - 10 * c.pixels) << c.value;  // the lowest tick lies near the lower end
    }
    // A value between labels: 15000 ft puts label 1 twenty pixels above the readout (within the
    // pixel the counting from below the lower end loses).
    const TapeTicks t = tape_ticks(15000, 218, 80, 4, 1000, 10000);
    EXPECT_EQ(t.label, -1);
    EXPECT_EQ(t.first_y, 317);
    EXPECT_EQ(t.first_y - (1 - t.label) * 40, 237);
}

TEST(HudSymbology, MarkerOffsetsStayInRange) {
    EXPECT_EQ(tape_marker_offset(Vector3d{1, 0, 0}), 0);
    // Straight to the side: the sine is held below 2^31 (no overflow), a quarter turn.
    EXPECT_NEAR(tape_marker_offset(Vector3d{0, 1, 0}), 16384 * 32 / 1820, 1);
    EXPECT_NEAR(tape_marker_offset(Vector3d{0, -1, 0}), -16384 * 32 / 1820, 1);
    EXPECT_EQ(tape_marker_offset(Vector3d{-1, 0.01, 0}), 0x8000 * 32 / 1820);  // behind: half a turn
    EXPECT_EQ(tape_marker_offset(Vector3d{-1, -0.01, 0}), -0x8000 * 32 / 1820);
    EXPECT_EQ(tape_marker_offset(Vector3d{1, 0, 5}), 0);  // the vertical part is ignored
}

TEST_F(CockpitTest, LadderSegmentsOffTheClipAreRefused) {
    g2d_clip_set(100, 100, 200, 200);
    LadderOriginX = 150, LadderOriginY = 150;
    const int32_t one = 1 << 30;
    struct Case {
        int x0, y0, x1, y1;
        int32_t c, s;
        bool drawn;
    } cases[] = {
        {-100, -10, -80, 10, one, 0, false},  // both ends left
        {60, -10, 80, 10, one, 0, false},     // both right
        {-10, -70, 10, -60, one, 0, false},   // both above
        {-10, 60, 10, 70, one, 0, false},     // both below
        {-100, 0, 100, 0, one, 0, true},      // across
        {0, -100, 0, -80, 0, one, false},     // turned a quarter: (x, y) -> (-y, x), both right
        {0, -100, 0, -20, 0, one, true},      // turned: from right of the clip into it
        {-100, 0, -80, 0, 0, one, false},     // turned: lands above
    };
    for (const Case& c : cases) {
        dev().clear_record();
        EXPECT_EQ(ladder_segment_draw(c.x0, c.y0, c.x1, c.y1, c.c, c.s, false), c.drawn) << c.x0 << "," << c.y0;
        EXPECT_EQ(draws().empty(), !c.drawn);
    }
    dev().clear_record();
    EXPECT_TRUE(ladder_segment_draw(-40, 0, 40, 0, one, 0, true));
    EXPECT_EQ(draws().size(), 5u);  // five dashes
}

// The ladder's labels keep out of the boxes the cockpit gives them (its status words): a label
// whose box meets one is left out, one beside it is drawn, and with the boxes cleared all are.
TEST_F(CockpitTest, LadderLabelsKeepOutOfTheStatusWords) {
    g2d_clip_set(0, 0, 639, 479);
    LadderOriginX = 300, LadderOriginY = 280;
    const int32_t one = 1 << 30;
    const auto drawn = [](const std::string& text) {
        for (const TextItem& t : TextQueue)
            if (t.text == text) return true;
        return false;
    };
    ladder_labels_keep_out(220, 267, 262, 285);  // "MANUAL" at 640 x 480
    TextQueue.clear();
    ladder_label_draw(-40, 0, one, 0, "10");   // at (260, 280): over the word
    ladder_label_draw(40, 0, one, 0, "20");    // at (340, 280): beside it
    ladder_label_draw(-40, 40, one, 0, "30");  // at (260, 320): below it
    EXPECT_FALSE(drawn("10"));
    EXPECT_TRUE(drawn("20"));
    EXPECT_TRUE(drawn("30"));
    ladder_labels_keep_out_clear();
    TextQueue.clear();
    ladder_label_draw(-40, 0, one, 0, "10");
    EXPECT_TRUE(drawn("10"));
    TextQueue.clear();
}

TEST(HudCaptions, ByViewStateAndCameraMode) {
    const std::string rear = text_lookup("COCKPIT_REAR_VIEW"), left = text_lookup("COCKPIT_LEFT_VIEW"),
                      right = text_lookup("COCKPIT_RIGHT_VIEW"), up = text_lookup("COCKPIT_UP_VIEW"),
                      down = text_lookup("COCKPIT_DOWN_VIEW");
    struct Case {
        int state;
        std::string text;
    } looks[] = {{1, rear},   {7, rear},  {25, rear}, {2, left},  {30, left}, {3, right}, {21, right},
                 {4, up},     {28, up},   {5, down},  {29, down}, {20, ""},   {32, ""}};
    for (const Case& c : looks)
        EXPECT_EQ(cockpit_caption(c.state, 1, "KORVANE", nullptr, nullptr), c.text.empty() ? "" : c.text + ": KORVANE")
            << c.state;
    EXPECT_EQ(cockpit_caption(31, 4, "X", nullptr, nullptr), "SPECTATOR VIEW");
    EXPECT_EQ(cockpit_caption(31, 7, "X", nullptr, nullptr), "THIRD PERSON VIEW");
    EXPECT_EQ(cockpit_caption(31, 2, "X", nullptr, nullptr), text_lookup("COCKPIT_VIEW_FLOATING"));
    EXPECT_EQ(cockpit_caption(31, 1, "X", "PROBE 2", "ALPHA"),
              std::string(text_lookup("COCKPIT_VIEW_LOCKED")) + " " + text_lookup("COCKPIT_VIEW_OF") + " PROBE 2(" +
                  text_lookup("COCKPIT_VIEW_TARGET") + " ALPHA)");
    EXPECT_EQ(cockpit_caption(31, 9, "X", nullptr, nullptr), "");
    // A percent sign in a name is text, not a format.
    EXPECT_EQ(cockpit_caption(1, 1, "100%s", nullptr, nullptr), rear + ": 100%s");
}

TEST(HudCaptions, TargetHeading) {
    Placement p;
    placement_identity(p);
    EXPECT_EQ(orientation_heading_degrees(p), 0);
    placement_rotate_z(p, 0x40000000u);  // a quarter turn
    const int d = orientation_heading_degrees(p);
    EXPECT_TRUE(d == 90 || d == 270) << d;
    Placement straight_up;
    placement_set_column(straight_up, 0, 0, 0, 1);
    EXPECT_GE(orientation_heading_degrees(straight_up), 0);  // stable, no fault
}

TEST_F(CockpitTest, GaugeRowsPerCraftKind) {
    using R = GaugeRow;
    FleetCraftRecord& cmd = fleet_craft(kSlotCommandCraft);
    cmd.shield_max = 100, cmd.hull_max = 100, cmd.view.stationCount = 2;
    EXPECT_EQ(gauge_rows(cmd, false, false), (std::vector<R>{R::Nuclear, R::Solar, R::Shield, R::Hull, R::System63, R::Hyperdrive, R::Pta}));
    EXPECT_EQ(gauge_rows(cmd, true, true),
              (std::vector<R>{R::Nuclear, R::Solar, R::Shield, R::Hull, R::System63, R::Cloak, R::Hyperdrive, R::MainGun, R::Pta}));
    FleetCraftRecord& fighter = fleet_craft(kSlotFirstFighter);
    fighter.shield_max = 0, fighter.hull_max = 50;
    EXPECT_EQ(gauge_rows(fighter, true, true), (std::vector<R>{R::Hull, R::Hyperdrive, R::MainGun}));
    FleetCraftRecord& shuttle = fleet_craft(kSlotFirstShuttle);
    shuttle.hull_max = 50;
    EXPECT_EQ(gauge_rows(shuttle, true, true), (std::vector<R>{R::Hull, R::Hyperdrive}));
    FleetCraftRecord& vehicle = fleet_craft(kSlotFirstVehicle);
    vehicle.hull_max = 50;
    EXPECT_EQ(gauge_rows(vehicle, true, true), (std::vector<R>{R::Hull, R::MainGun}));
    FleetCraftRecord& person = fleet_craft(kSlotAlterEgo);
    person.hull_max = 0;
    EXPECT_EQ(gauge_rows(person, true, true), (std::vector<R>{R::Equipment}));
    // Bars over a class value: a value of 0 shows the bar full instead of dividing by it.
    EXPECT_EQ(gauge_percent_left(500, 0), 100);
    EXPECT_EQ(gauge_percent_left(250, 1000), 75);
    EXPECT_EQ(gauge_percent_left(2000, 1000), 0);
}

// A small command craft: its kind's hyperjump recharge, two weapon stations whose turrets fire
// kinds of different reload times, and a player record with reactor outputs and system 63.
class GaugeFixture : public CockpitTest {
protected:
    void SetUp() override {
        CockpitTest::SetUp();
        player.AssetClassCache = &asset;
        gamer = &player;
        object_data().assign(4, ObjectData{});
        object_data()[1].jump_recharge = 8000;
        object_data()[1].type_code = 24;
        object_data()[2].reload_time = 1000;
        object_data()[3].reload_time = 4000;
    }
    void TearDown() override {
        gamer = nullptr;
        object_data().clear();
        Clock.blink750 = 0;
        CockpitTest::TearDown();
    }
    FleetCraftRecord& command() {
        FleetCraftRecord& c = fly_craft(kSlotCommandCraft, 0);
        c.object_data = &object_data()[1];
        c.view.stationCount = 2;
        c.turrets.assign(2, TurretRecord{});
        c.turrets[0].weapon_kind = 2;
        c.turrets[1].weapon_kind = 3;
        return c;
    }
    PlayerRecord player;
    AssetClass asset;
};

TEST_F(GaugeFixture, GaugeValuesFollowTheCraftAndThePlayerRecord) {
    using R = GaugeRow;
    FleetCraftRecord& c = command();
    player.NuclearReactorOutput = 70;
    player.SolarReactorOutput = 35;
    player.ShipSystems[63].SetCondition(42);
    c.weapons_armed = 1, c.pta_setting[0] = c.pta_setting[1] = 1;
    AnomalyNode rift;
    rift.elapsed = 3000, rift.duration = 12000;
    struct Case {
        const char* what;
        std::function<void(FleetCraftRecord&)> set;
        R row;
        int value;
    };
    const Case cases[] = {
        {"nuclear output", [](FleetCraftRecord&) {}, R::Nuclear, 70},
        {"solar output", [](FleetCraftRecord&) {}, R::Solar, 35},
        {"system 63", [](FleetCraftRecord&) {}, R::System63, 42},
        {"recharged", [](FleetCraftRecord& k) { k.jump_countdown = 0; }, R::Hyperdrive, 100},
        {"a quarter of the recharge left", [](FleetCraftRecord& k) { k.jump_countdown = 2000; }, R::Hyperdrive, 75},
        {"just jumped", [](FleetCraftRecord& k) { k.jump_countdown = 8000; }, R::Hyperdrive, 0},
        {"a quarter into the jump", [&](FleetCraftRecord& k) { k.jump_countdown = 0, k.anomaly = &rift; }, R::Hyperdrive, 75},
        {"stations cool", [](FleetCraftRecord& k) { k.anomaly = nullptr; }, R::Pta, 100},
        // Station 1 at half its 1000 ms, station 2 at a quarter of its 4000 ms: (50 + 75) / 2.
        {"two stations reloading", [](FleetCraftRecord& k) { k.turrets[0].reload = 500, k.turrets[1].reload = 1000; }, R::Pta, 62},
        {"a turret past its limit", [](FleetCraftRecord& k) { k.turrets[0].reload = 3000; }, R::Pta, 37},
        {"an unknown weapon kind", [](FleetCraftRecord& k) { k.turrets[0].weapon_kind = 99; }, R::Pta, 87},
        {"weapons not armed", [](FleetCraftRecord& k) { k.weapons_armed = 0; }, R::Pta, -1},
    };
    for (const Case& k : cases) {
        k.set(c);
        EXPECT_EQ(gauge_value(c, k.row), k.value) << k.what;
    }
    c.anomaly = nullptr;
    // The turret view's heat outline spans the station's reload over its kind's reload time.
    EXPECT_EQ(turret_heat_limit(c.turrets[1]), 4000);
    EXPECT_EQ(turret_heat_limit(c.turrets[0]), 0) << "unknown kind";
    int x0 = 0, x1 = 0;
    EXPECT_TRUE(heat_bar_span(c.turrets[1].reload, turret_heat_limit(c.turrets[1]), 640, 16, x0, x1));
}

TEST_F(GaugeFixture, PtaLabelListsTheClassesSystemsInTheirColours) {
    FleetCraftRecord& c = command();
    c.pta_level = 7, c.weapons_armed = 1, c.pta_setting[0] = 1;
    asset.system_excludes = {61};  // the class lacks system 61
    player.ShipSystems[27].SetCondition(100);
    player.ShipSystems[62].SetCondition(50);
    // Consumers 10 and 12 (of systems 27 and 62) get the class's unlisted level here.
    player.PowerLevel[kPowerNotListed] = 3;
    const std::vector<ColouredText> parts = pta_label_parts(c);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].text, "PWR:70%");
    EXPECT_EQ(parts[0].colour, 10);
    EXPECT_EQ(parts[1].text, " 060 ");  // 100 x 3 / 5
    EXPECT_EQ(parts[1].colour, 14);
    EXPECT_EQ(parts[2].text, " 030 ");  // 50 x 3 / 5
    EXPECT_EQ(parts[2].colour, 14);
    player.PowerLevel[kPowerNotListed] = 1;
    EXPECT_EQ(pta_label_parts(c)[2].colour, 79) << "below 25";
    c.pta_setting[0] = 0;
    for (const ColouredText& p : pta_label_parts(c)) EXPECT_EQ(p.colour, 71) << "no PTA byte: all in 71";
    asset.system_excludes = {27, 61, 62};
    EXPECT_TRUE(pta_label_parts(c).empty());
}

TEST_F(GaugeFixture, PersonShowsHeldItemAndSuitTimer) {
    using R = GaugeRow;
    FleetCraftRecord& p = fly_craft(kSlotAlterEgo, 4);
    p.hull_max = 0;
    p.held_item = -1;
    EXPECT_EQ(gauge_rows(p, false, false), (std::vector<R>{R::Equipment}));
    p.held_item = 3;
    EXPECT_EQ(gauge_rows(p, false, false), (std::vector<R>{R::HeldItem, R::Equipment}));
    p.air = 30000;
    EXPECT_EQ(gauge_value(p, R::Equipment), 50);
    EXPECT_EQ(gauge_value(p, R::HeldItem), -1);
}

// The person's carried item groups stand for themselves by their first owned item, in the item
// table's order; the game log names each group's count.
TEST_F(GaugeFixture, APersonsItemGroupsShowTheirFirstOwnedItems) {
    FleetCraftRecord& p = fly_craft(kSlotAlterEgo, 4);
    EXPECT_TRUE(person_group_icons(p).empty()) << "no item manager";
    std::vector<int16_t> stock(kItemStockKinds, 0);
    for (int item : {12, 6, 0, 8, 9}) stock[static_cast<size_t>(item_table()[static_cast<size_t>(item)].owned_kind)] = 1;
    auto* items = new ItemManager();
    items->Init(stock.data());
    p.item_manager = items;
    EXPECT_EQ(person_group_icons(p), (std::vector<int>{0, 6, 8, 9}));
    EXPECT_EQ(person_groups_text(p), "1hw 1 (item 0), 2hw 1 (item 6), grenades 1 (item 8), equipment 2 (item 9)");
    // Without a grenade the groups close up: the equipment comes third.
    stock[static_cast<size_t>(item_table()[8].owned_kind)] = 0;
    EXPECT_EQ(person_group_icons(p), (std::vector<int>{0, 6, 9}));
    EXPECT_EQ(person_groups_text(p), "1hw 1 (item 0), 2hw 1 (item 6), grenades 0, equipment 2 (item 9)");
    p.item_manager = nullptr;
    delete items;
}

TEST_F(GaugeFixture, LampsAndCraftNumbers) {
    FleetCraftRecord& c = command();
    c.integrity = 100;
    struct Case {
        int hud_blink, condition;
        uint32_t tint;
    };
    const Case alert[] = {{0, 2, 0xFF3FFF3F}, {1, 1, 0xFF3FFF3F}, {1, 2, 0xFFFFFF00}, {1, 3, 0xFF3F3FFF}};
    for (const Case& k : alert) {
        HudBlink = k.hud_blink;
        player.ShipCondition = static_cast<int16_t>(k.condition);
        EXPECT_EQ(indicator_lamp_tint(c, 2), k.tint) << k.hud_blink << " " << k.condition;
    }
    HudBlink = 0;
    // The weapons-ready lamp: yellow with EMD on outside the blink phase, else blue; not drawn
    // while the weapons cannot be used.
    const struct {
        uint8_t emd;
        int blink;
        uint32_t tint;
    } ready[] = {{0, 0, 0xFF3F3FFF}, {kStateEmd, 0, 0xFFFFFF3F}, {kStateEmd, 1, 0xFF3F3FFF}};
    for (const auto& k : ready) {
        c.state_bits = k.emd;
        Clock.blink750 = k.blink;
        EXPECT_EQ(indicator_lamp_tint(c, 6), k.tint) << int(k.emd) << " " << k.blink;
    }
    c.jump_countdown = 100;  // recharging the drive: weapons not ready
    EXPECT_EQ(indicator_lamp_tint(c, 6), 0u);
    // Numbers over a craft's column count within its group.
    const int numbers[][2] = {{1, 1}, {16, 16}, {17, 1}, {20, 4}, {32, 16}, {33, 1}, {48, 16}};
    for (const auto& n : numbers) EXPECT_EQ(craft_group_number(n[0]), n[1]) << n[0];
}

TEST_F(GaugeFixture, StatusBlockCountsShortLivedObjectsAndFlagsAPatrolZone) {
    RegionRecord region;
    region.index = 5;
    region.name = "ZONEZ";
    FleetCraftRecord& c = command();
    c.region = &region;
    c.panel_display = 0x1;  // the right column on, the centre instruments on
    Projectile shots[2];
    region.transients = &shots[0];
    shots[0].next = &shots[1];
    c.patrol_region_count = 1;
    c.patrol_regions = {5};
    FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    game_log_set(log, 2);
    CheatFlag = 1;
    const auto queued = [](const std::string& text) -> const TextItem* {
        for (const TextItem& t : TextQueue)
            if (t.text == text) return &t;
        return nullptr;
    };
    struct Case {
        int blink;
        int16_t zone;
        bool pz;
    };
    const Case cases[] = {{0, 5, true}, {1, 5, false}, {0, 6, false}};
    Placement camera;
    placement_identity(camera);
    for (const Case& k : cases) {
        Clock.blink750 = k.blink;
        c.patrol_regions[0] = k.zone;
        TextQueue.clear();
        gfx->BeginScene();
        cockpit_hud_draw(camera, &region);
        const TextItem* pz = queued("PZ");
        EXPECT_EQ(pz != nullptr, k.pz) << k.blink << " " << k.zone;
        if (pz) EXPECT_EQ(pz->colour, palette_colorref(95));
        EXPECT_NE(queued("2"), nullptr) << "two short-lived objects";
        EXPECT_NE(queued("CHEATS"), nullptr);
        gfx->EndScene();
    }
    CheatFlag = 0;
    game_log_set(nullptr, 0);
    std::fclose(log);
    region.transients = nullptr;
    c.region = nullptr;
}

// On a planet surface the right status column starts clear of the altitude tape (its labels and
// ticks lie left of the spine, its bars right of it), and every text over the view gets a dark
// shadow one pixel down and to the right (the displays below keep their own dark fill); in space
// the column keeps its place at 430 and texts have no shadow.
TEST_F(GaugeFixture, SurfaceTextsClearTheAltitudeTapeAndCarryAShadow) {
    FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    game_log_set(log, 2);
    Placement camera;
    placement_identity(camera);
    // The time scale, the counts of objects and short-lived objects (both 0) and the patrol zone.
    const std::string column[] = {time_scale_text(), "0", "PZ"};
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{800, 600}, std::pair{1024, 768}}) {
        Start(width, height);
        for (bool surface : {true, false}) {
            RegionRecord region;
            region.index = 5;
            region.surface = surface ? 1 : 0;
            FleetCraftRecord& c = command();
            c.region = &region;
            c.panel_display = 0x1;
            c.patrol_region_count = 1;
            c.patrol_regions = {5};
            Clock.blink750 = 0;
            TextQueue.clear();
            gfx->BeginScene();
            cockpit_hud_draw(camera, &region);
            const std::vector<TextItem> queued(TextQueue.begin(), TextQueue.end());
            gfx->EndScene();
            TextQueue.clear();
            const std::string where = std::to_string(width) + (surface ? " surface" : " space");
            int found = 0;
            for (const TextItem& t : queued) {
                if (t.text.empty() || t.colour == kTextShadowColour) continue;
                for (const std::string& word : column) {
                    if (t.text != word || (t.flags & 0xF) != 0 || t.y < hud_scale_y(200) || t.y > hud_scale_y(260)) continue;
                    ++found;
                    if (surface) EXPECT_GT(t.x, altitude_tape_right(hud_scale_x(420))) << where << " " << word;
                    else EXPECT_EQ(t.x, hud_scale_x(430)) << where << " " << word;
                    // Not cut away by the clip it is drawn with.
                    EXPECT_TRUE(!t.clip || (t.clipLeft <= t.x && t.x + 8 < t.clipRight))
                        << where << " " << word << " clip right " << t.clipRight;
                }
                // Each text over the view (above the displays, which have their own dark fill)
                // outside an opaque band has its shadow on the surface, none in space.
                if (t.y >= hud_scale_y(344)) continue;
                bool shadowed = false;
                for (const TextItem& u : queued)
                    shadowed = shadowed || (u.colour == kTextShadowColour && u.text == t.text && u.x == t.x + 1 && u.y == t.y + 1);
                if (!(t.flags & 0x100)) EXPECT_EQ(shadowed, surface) << where << " '" << t.text << "'";
            }
            EXPECT_EQ(found, 4) << where;
            c.region = nullptr;
        }
    }
    game_log_set(nullptr, 0);
    std::fclose(log);
}

TEST_F(GaugeFixture, PersonShuttleAndCommandColumnsDrawWithoutTheirArtwork) {
    // No icon sheets load here: every path of the columns must still run through.
    Placement camera;
    placement_identity(camera);
    AssetClass fighter, shuttle, rover;
    asset.fighters = {&fighter, &fighter};
    asset.shuttles = {&shuttle};
    asset.other_craft = {&rover};
    FleetCraftRecord& c = command();
    c.panel_display = 0x3, c.expanded_groups = 0x3;
    cockpit_hud_draw(camera, nullptr);
    EXPECT_FALSE(draws().empty());
    FleetCraftRecord& s = fly_craft(kSlotFirstShuttle, 2);
    s.panel_display = 0x3;
    for (uint8_t carried : {uint8_t{0}, uint8_t{1}, uint8_t{99}}) {
        player.Shuttles[0].LoadedVehicle = carried;
        cockpit_hud_draw(camera, nullptr);
    }
    FleetCraftRecord& p = fly_craft(kSlotAlterEgo, 4);
    p.panel_display = 0x3;
    for (int posture : {0, 1, 3}) {
        for (int held : {-1, 3, 17}) {
            p.person_bytes[2] = static_cast<uint8_t>(posture);
            p.held_item = held;
            cockpit_hud_draw(camera, nullptr);
        }
    }
}

TEST(HudMfd, OutlinesFollowTheDisplayRectanglesAndTabs) {
    for (const MfdFrameShape* f : {&kMfdTacscan, &kMfdNid, &kMfdCvd}) {
        int seg[16][4];
        mfd_frame_segments(*f, seg);
        const int lo = std::min(f->left, f->tab_x), hi = std::max(f->right, f->tab_x);
        bool top_edge = false, tab_edge = false;
        for (const auto& s : seg) {
            for (int k : {0, 2}) {
                EXPECT_GE(s[k], lo);
                EXPECT_LE(s[k], hi);
            }
            for (int k : {1, 3}) {
                EXPECT_GT(s[k], f->top);
                EXPECT_LT(s[k], f->bottom);
            }
            // Each segment joins the next: the outline is one closed path.
            const auto& n = seg[(&s - seg + 1) % 16];
            EXPECT_EQ(s[2], n[0]);
            EXPECT_EQ(s[3], n[1]);
            top_edge |= s[1] == f->top + 1 && s[3] == f->top + 1 && std::abs(s[2] - s[0]) > 150;
            tab_edge |= s[0] == f->tab_x && s[2] == f->tab_x;
        }
        EXPECT_TRUE(top_edge);
        EXPECT_TRUE(tab_edge);
    }
}

TEST_F(CockpitTest, OutlineIsOneBatchInTheCallersColour) {
    mfd_frame_tacscan(255, 169, 42);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].second, 32u);  // sixteen lines
    ScreenVertex v;
    std::memcpy(&v, dev().draws()[0].vertices.data(), sizeof v);
    EXPECT_EQ(v.colour, 0xFFFFA92Au);
}

TEST(HudStoreGrid, GeometryAndColours) {
    EXPECT_EQ(store_box_count(true, false), 30);
    EXPECT_EQ(store_box_count(false, true), 10);
    EXPECT_EQ(store_box_count(false, false), 0);
    const StoreBox b0 = store_box(0, 180, 40);
    EXPECT_EQ(b0.left, 586);
    EXPECT_EQ(b0.right, 594);
    EXPECT_EQ(b0.top, 180);
    EXPECT_EQ(b0.bottom, 188);
    EXPECT_EQ(store_box(1, 180, 40).top, 190);  // 10 apart
    EXPECT_EQ(store_box(4, 180, 40).column_x, 573);
    EXPECT_EQ(store_box(7, 180, 40).left, store_box(7, 180, 40).column_x);       // boxes 1-8 not widened
    EXPECT_EQ(store_box(8, 180, 40).left, store_box(8, 180, 40).column_x - 1);   // box 9 one unit wider
    EXPECT_EQ(store_box(16, 180, 40).left, store_box(16, 180, 40).column_x - 2); // box 17 two units
    // 30 boxes fill 8 columns, the last holding two.
    EXPECT_EQ(store_box(29, 180, 40).column_x, 639 - 40 - 8 * 13);
    EXPECT_EQ(store_box(28, 180, 40).top, 180);
    EXPECT_EQ(store_box(29, 180, 40).top, 190);
    // Colours.
    EXPECT_EQ(store_box_colour(3, true, true, true, true, true), 4);  // empty stays 4
    EXPECT_EQ(store_box_colour(22, false, true, false, false, true), 7);
    EXPECT_EQ(store_box_colour(3, false, false, false, false, true), 10);
    EXPECT_EQ(store_box_colour(3, false, true, false, false, true), 11);
    EXPECT_EQ(store_box_colour(3, false, true, true, false, true), 14);
    EXPECT_EQ(store_box_colour(3, false, false, false, true, true), 9);
    EXPECT_EQ(store_box_colour(3, false, false, true, true, false), 10);  // a fighter has no station locks
}

TEST_F(CockpitTest, StoreGridOnlyWhileWeaponsControlIsExpanded) {
    FleetCraftRecord& c = fly(kSlotCommandCraft);
    c.expanded_groups = 0;
    store_grid_draw(180, 40);
    EXPECT_TRUE(draws().empty());
    c.expanded_groups = 0x10;
    store_grid_draw(180, 40);
    EXPECT_FALSE(draws().empty());
}

TEST_F(CockpitTest, WeaponLocksAndCompatibility) {
    FleetCraftRecord& c = fly(kSlotCommandCraft);
    EXPECT_EQ(weapon_locks_active(), 0);
    c.weapon_locks[8].slot = 3;
    EXPECT_EQ(weapon_locks_active(), 0);  // not armed
    c.weapons_armed = 1;
    EXPECT_EQ(weapon_locks_active(), 1);
    WeaponLock::Clear(&c.weapon_locks[8]);
    EXPECT_EQ(c.weapon_locks[8].slot, -1);
    EXPECT_EQ(weapon_locks_active(), 0);
    FleetCraftRecord& f = fly(kSlotFirstFighter);
    f.weapons_armed = 1;
    ASSERT_EQ(f.weapon_locks.size(), 1u);
    f.weapon_locks[0].slot = 0;
    EXPECT_EQ(weapon_locks_active(), 1);

    struct Case {
        uint32_t weapon, target;
        bool surface, fits;
    } cases[] = {
        {kItemGround, kItemGround, true, true},   {kItemAir, kItemAir, true, true},
        {kItemGround, kItemAir, true, false},      {kItemSpace, kItemSpace, true, false},
        {kItemSpace, kItemSpace, false, true},     {kItemSpace | kItemGround, kItemSpace, false, false},
        {kItemSpace, kItemGround, false, false},   {kItemSpace | kItemAir, kItemSpace, false, true},
    };
    for (const Case& k : cases) EXPECT_EQ(weapon_can_engage(k.weapon, k.target, k.surface), k.fits) << k.weapon;
    EXPECT_EQ(weapon_target_row(0, &f), 0);
    EXPECT_EQ(weapon_target_row(12, nullptr), 0);
}

TEST(HudWeaponLine, TargetRowReadsTheKindFlagsOfWeaponAndTarget) {
    const std::vector<ObjectKindName> saved = object_kind_names();
    object_kind_names() = {{"NONE.3D", "none", 0},
                           {"SPACE.3D", "space missile", 0x1000},
                           {"SURFACE.3D", "ground missile", 0x1400},
                           {"SAM.3D", "air missile", 0x800},
                           {"FREIGHT.3D", "freighter", 0x1020},
                           {"TANK.3D", "tank", 0x420},
                           {"JET.3D", "jet", 0x820}};
    RegionRecord space, ground;
    ground.surface = 7;
    DynamicObject freighter, tank, jet;
    freighter.kind = 4, freighter.region = &space;
    tank.kind = 5, tank.region = &ground;
    jet.kind = 6, jet.region = &ground;
    EXPECT_EQ(weapon_target_row(1, &freighter), 1);
    EXPECT_EQ(weapon_target_row(2, &freighter), 0);  // a ground weapon in space
    EXPECT_EQ(weapon_target_row(2, &tank), 2);
    EXPECT_EQ(weapon_target_row(1, &tank), 0);
    EXPECT_EQ(weapon_target_row(3, &jet), 3);
    EXPECT_EQ(weapon_target_row(2, &jet), 0);
    EXPECT_EQ(weapon_target_row(99, &freighter), 0);  // outside the table
    object_kind_names() = saved;
}

TEST(HudWeaponLine, Texts) {
    WeaponLineTexts t = weapon_line_texts(false, false, "", -1, false, 0, true);
    EXPECT_EQ(t.mode, "NAV");
    EXPECT_TRUE(t.state.empty());
    t = weapon_line_texts(true, false, "", -1, false, 0, true);
    EXPECT_EQ(t.mode, "TAC");
    EXPECT_EQ(t.state, text_lookup("HUD_NO_WEAPONS"));
    t = weapon_line_texts(true, false, "", -1, false, 0, false);
    EXPECT_TRUE(t.state.empty());
    t = weapon_line_texts(true, true, "MSL HORNET", -1, true, 1, false);
    EXPECT_EQ(t.name, "HORNET");
    EXPECT_EQ(t.code, "MSL");
    EXPECT_TRUE(t.code_fits);
    EXPECT_EQ(t.state, text_lookup("HUD_ML_TRACK"));
    EXPECT_EQ(t.state_colour, -1);
    t = weapon_line_texts(true, true, "MSL HORNET", 3, false, 2, false);
    EXPECT_EQ(t.name, "HORNET X 3");
    EXPECT_FALSE(t.code_fits);
    EXPECT_EQ(t.state, text_lookup("HUD_ML_LOCK"));
    EXPECT_EQ(t.state_colour, 79);
    EXPECT_EQ(weapon_line_texts(true, true, "GUN", -1, false, 0, false).state, text_lookup("HUD_ML_SCAN"));
    EXPECT_EQ(weapon_line_texts(true, true, "GUN", -1, false, 0, false).name, "");  // short text: no name
}

TEST_F(CockpitTest, FilterListColoursInBothModes) {
    std::vector<FilterOption> o = scanner_filter_options(3, 0);
    ASSERT_EQ(o.size(), 9u);
    for (size_t i = 0; i < 8; ++i) EXPECT_FALSE(o[i].lit) << o[i].text;
    EXPECT_STREQ(o[8].text, "9: NONE");
    EXPECT_TRUE(o[8].lit);
    o = scanner_filter_options(3, 0x20000);
    EXPECT_TRUE(o[1].lit);
    EXPECT_TRUE(o[7].lit);   // ALL: any support bit
    EXPECT_FALSE(o[8].lit);
    o = scanner_filter_options(0, 0x20 | 0x1);
    EXPECT_STREQ(o[0].text, "1: CRAFT");
    EXPECT_TRUE(o[0].lit);
    EXPECT_TRUE(o[8].lit);
    for (size_t i = 1; i < 8; ++i) EXPECT_FALSE(o[i].lit) << o[i].text;
    EXPECT_EQ(scanner_filter_options(2, 0x10000)[0].lit, false);  // support bits do not light other modes
    fly(kSlotCommandCraft);
    EXPECT_EQ(scanner_filter_list_draw(10, 100), 100 + 9 * 12);
}

TEST_F(CockpitTest, CockpitDrawsNothingWhileHidden) {
    fly(kSlotCommandCraft);
    Placement camera;
    const int saved_state = ViewState;
    ViewState = 0;
    HideCockpit = 1;
    EXPECT_EQ(cockpit_overlay_draw(nullptr, camera, 7), 7);
    EXPECT_TRUE(draws().empty());
    HideCockpit = 0;
    cockpit_overlay_draw(nullptr, camera, 7);
    EXPECT_FALSE(draws().empty());  // the outlines at least
    ViewState = saved_state;
}

}  // namespace
