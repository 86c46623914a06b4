// The CVD: page choice by craft kind, the crew page's lists and cursor rules, locations and
// reliability, support-craft states, the power page, the damage grid and its icons, the career
// page's ACM times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/random.h"
#include "core/view_state.h"
#include "gfx/GfxD3D.h"
#include "hud/g2d.h"
#include "hud/hud_cvd.h"
#include "hud_fixture.h"
#include "platform/image/tga.h"
#include "player/assetmgr.h"
#include "player/compartment.h"
#include "player/pl_log.h"
#include "player/player.h"
#include "regions/timeline.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"

namespace {

class CvdTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        fleet_craft_records_init();
        saved_craft = PlayerCraft;
        player.AssetClassCache = &asset;
        // The class lists no power consumer: the displays draw on the level of an unlisted one.
        player.PowerLevel[kPowerNotListed] = 5;
        for (SystemRecord& s : player.ShipSystems) s.SetCondition(100);
        gamer = &player;
        HudBlink = 0;
        ViewState = 0;
        Clock.frame_time = 100;
        TextQueue.clear();
        gfx->BeginScene();  // texts stay queued while lines are drawn
    }
    void TearDown() override {
        if (gfx) gfx->EndScene();
        fleet_craft_records_init();  // the kinds and bytes the cases set
        Clock.frame_time = 100;
        PlayerCraft = saved_craft;
        gamer = nullptr;
        HudBlink = 0;
        acm_timeline_free();
        HudTest::TearDown();
    }
    FleetCraftRecord& fly(int slot, int kind) { return fly_craft(slot, kind); }
    // A present member of a crew index with a duty.
    CrewMember& member(int crew_index, int duty) {
        const size_t slot = static_cast<size_t>(crew_index <= 36 ? crew_index : crew_index + 10);
        player.Crew[slot] = std::make_unique<CrewMember>();
        player.Crew[slot]->Init(crew_index);
        player.Crew[slot]->AssignDuty(duty);
        return *player.Crew[slot];
    }
    // The texts queued (the queue's empty bottom item left out).
    std::vector<TextItem> items() const {
        std::vector<TextItem> out;
        for (const TextItem& t : TextQueue)
            if (!t.text.empty()) out.push_back(t);
        return out;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const TextItem& t : items()) out.push_back(t.text);
        return out;
    }
    const TextItem* find_text(const std::string& s) const {
        for (const TextItem& t : TextQueue)
            if (t.text == s) return &t;
        return nullptr;
    }

    // A compartment of that id for members to work in (kept past the members' record).
    Compartment& room(int id) {
        rooms.push_back(std::make_unique<Compartment>());
        rooms.back()->Init(id, 40, 0, "ROOM", -1, nullptr, nullptr);
        return *rooms.back();
    }
    // The blink phase as the frame clock sets it from the milliseconds of the minute.
    static void clock_ms(int32_t ms) {
        Clock.minute_countdown = ms;
        const int32_t frame = Clock.frame_time;
        Clock.frame_time = 0;
        frame_ticks_advance(Clock);
        Clock.frame_time = frame;
    }

    std::vector<std::unique_ptr<Compartment>> rooms;
    PlayerRecord player;
    AssetClass asset;
    DynamicObject* saved_craft = nullptr;
};

TEST_F(CvdTest, PagesFallBackByCraftKind) {
    struct Case {
        int kind;  // 0 command, 1 fighter, 2 shuttle, 3 other craft, 4 person
        int page, drawn, stored;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {0, 3, 3, 3}, {0, 5, 5, 5}, {0, 7, 7, 7},
        {1, 3, 4, 4}, {1, 5, 6, 6}, {1, 0, 0, 0}, {1, 7, 7, 7},
        {2, 3, 4, 4}, {3, 5, 6, 6}, {3, 0, 0, 0},
        {4, 0, 1, 1}, {4, 3, 4, 4}, {4, 5, 6, 6}, {4, 2, 2, 2},
        // Out of range: reset, nothing drawn this frame (the person falls back to page 1).
        {0, 8, -1, 0}, {1, 255, -1, 0}, {2, 200, -1, 0}, {4, 8, -1, 1}, {4, 255, -1, 1},
    };
    for (const Case& k : cases) {
        FleetCraftRecord& c = fly(1, k.kind);
        c.cvd_page = static_cast<uint8_t>(k.page);
        EXPECT_EQ(cvd_page_select(c), k.drawn) << "kind " << k.kind << " page " << k.page;
        EXPECT_EQ(c.cvd_page, k.stored) << "kind " << k.kind << " page " << k.page;
    }
}

TEST_F(CvdTest, OutOfRangePageDrawsOnlyThePanelAndMalfunctionNeverShowsWithPower) {
    FleetCraftRecord& c = fly(0, 0);
    c.cvd_page = 9;
    hud_cvd_draw(442, 344, 637, 477);
    EXPECT_TRUE(TextQueue.empty());
    EXPECT_EQ(c.cvd_page, 0);
    // The draw left the clip as it found it.
    g2d_clip_set(1, 2, 3, 4);
    c.cvd_page = 6;
    hud_cvd_draw(442, 344, 637, 477);
    const G2dClip clip = g2d_clip_save();
    EXPECT_EQ(clip.left, 1);
    EXPECT_EQ(clip.bottom, 4);
    EXPECT_NE(find_text("HUD_A_ACM"), nullptr);
}

TEST_F(CvdTest, CrewListWrapRulesInOrder) {
    // Ten aboard: page 0 has 9 rows, page 1 (the last, P = 1) one row.
    struct Case {
        int page, row, n, want_page, want_row;
    };
    const Case cases[] = {
        {0, 4, 10, 0, 4},  {1, 0, 10, 1, 0},  // in range: unchanged
        {-1, 3, 10, 1, 0},                    // negative page: last page, its last row
        {2, 5, 10, 0, 0},                     // above the last page: page 0 row 0
        {1, -1, 10, 0, 8},                    // negative row: previous page's row 8
        {0, -1, 10, 1, 0},                    // on page 0: the last page's last row
        {0, 9, 10, 1, 0},                     // below the last page, row above 8: next page
        {1, 1, 10, 0, 0},                     // past the last row: page 0 row 0
        {0, 3, 3, 0, 0},  {0, -1, 3, 0, 2},   // one page of three
        {0, 9, 18, 1, 0}, {1, 9, 18, 0, 0},   // 18 aboard: P = 2 with no row on it
    };
    for (const Case& k : cases) {
        int page = k.page, row = k.row;
        crew_list_wrap(page, row, k.n);
        EXPECT_EQ(page, k.want_page) << k.page << "," << k.row << " of " << k.n;
        EXPECT_EQ(row, k.want_row) << k.page << "," << k.row << " of " << k.n;
    }
}

TEST_F(CvdTest, CommandCraftSublistWrapRules) {
    struct Case {
        int sub, row;
        bool pilots;
        int want_sub, want_row;
    };
    const Case cases[] = {
        {-1, 0, true, 1, 7}, {-1, 0, false, 0, 8},  // negative sub-list
        {2, 4, true, 0, 0},  {1, 4, false, 0, 0},   // above f
        {1, -1, true, 0, 8},                        // negative row on pilots: officers row 8
        {0, -1, true, 1, 7}, {0, -1, false, 0, 8},  // negative row on officers
        {1, 8, true, 0, 0},                         // past the eighth pilot
        {0, 9, true, 1, 0},  {0, 9, false, 0, 0},   // past the ninth officer
        {0, 8, true, 0, 8},  {1, 7, true, 1, 7},    // last rows stay
    };
    for (const Case& k : cases) {
        int sub = k.sub, row = k.row;
        crew_sublist_wrap(sub, row, k.pilots);
        EXPECT_EQ(sub, k.want_sub) << k.sub << "," << k.row << " pilots " << k.pilots;
        EXPECT_EQ(row, k.want_row) << k.sub << "," << k.row << " pilots " << k.pilots;
    }
}

TEST_F(CvdTest, ShuttleCrewPagesOfNineAndOne) {
    FleetCraftRecord& c = fly(kSlotFirstShuttle + 2, 2);
    Compartment& cabin = room(kSlotFirstShuttle + 2 + 58);
    for (int k = 0; k < 10; ++k) member(77 + k, DUTY_SHUTTLE + 2).PlaceIn(&cabin);
    member(90, DUTY_SHUTTLE + 3).PlaceIn(&room(kSlotFirstShuttle + 3 + 58));  // another shuttle's marine
    // Seated in this shuttle by his duty but still working in the galley: not aboard.
    member(91, DUTY_SHUTTLE + 2).PlaceIn(&room(kCompartmentGalley));
    const auto names_drawn = [&] {
        int n = 0;
        for (const std::string& t : texts()) n += t.find('#') != std::string::npos;
        return n;
    };
    // Each page also captions the highlighted member's status column with his name.
    hud_crew_page(442, 637, 344, 477);
    EXPECT_EQ(names_drawn(), 9 + 1);
    EXPECT_EQ(static_cast<int8_t>(cvd_crew_sublist(c)), 0);
    TextQueue.clear();
    cvd_crew_sublist(c) = 1;
    hud_crew_page(442, 637, 344, 477);
    EXPECT_EQ(names_drawn(), 1 + 1);
    // The key's step back from page 0 lands on the last page's only row.
    TextQueue.clear();
    cvd_crew_sublist(c) = 0;
    cvd_crew_row(c) = static_cast<uint8_t>(-1);
    hud_crew_page(442, 637, 344, 477);
    EXPECT_EQ(cvd_crew_sublist(c), 1);
    EXPECT_EQ(cvd_crew_row(c), 0);
}

TEST_F(CvdTest, OfficersInOrderWithLocations) {
    fly(0, 0);
    member(0, DUTY_ON_STATION);
    member(2, DUTY_FC_PILOT + 2);   // flying fighter 3
    member(4, DUTY_MEDIBAY);
    member(3, DUTY_NONE);           // in quarters
    CrewMember& dead = member(5, DUTY_ON_STATION);
    dead.SetFlag(CREW_DEAD);
    // 8, 6, 7, 1 have no record.
    hud_crew_page(442, 637, 344, 477);
    const std::vector<std::string> want = {"HUD_OFF_SELF",     "HUD_ON_STATION", "HUD_OFF_FLIGHT",   "FC3",
                                           "HUD_OFF_NAVIGATOR", "HUD_MEDIBAY",   "HUD_OFF_COMMS",    "HUD_QUARTERS",
                                           "HUD_OFF_COMBAT",    "HUD_DEAD",      "HUD_OFF_TACTICAL", "ABSENT",
                                           "HUD_OFF_MEDICAL",   "ABSENT",        "HUD_OFF_RESEARCH", "ABSENT",
                                           "HUD_OFF_CHIEF_ENG", "ABSENT"};
    ASSERT_EQ(texts(), want);
    const std::vector<TextItem> q = items();
    // Captions: white for no record or an available member, grey for the dead one; locations
    // at x + 85.
    EXPECT_EQ(q[10].colour, palette_colorref(15));  // tactical, no record
    EXPECT_EQ(q[11].colour, palette_colorref(8));   // ABSENT
    EXPECT_EQ(q[8].colour, palette_colorref(8));    // dead combat officer
    EXPECT_EQ(q[1].x, q[0].x + 85);
    EXPECT_EQ(q[5].colour, palette_colorref(9));    // medibay
}

TEST_F(CvdTest, LocationTable) {
    struct Case {
        bool record;
        int flags, code;
        const char* text;
        int colour;
    };
    const Case cases[] = {
        {false, 0, 744, "ABSENT", 8},
        {true, 0, 744, "ABSENT", 8},  // not present
        {true, CREW_PRESENT | CREW_DEAD | CREW_CLONING, 744, "HUD_DEAD", 8},
        {true, CREW_PRESENT | CREW_CLONING, 744, "HUD_CLONING", 8},
        {true, CREW_PRESENT | CREW_CLONE_SUSPENDED, 860, "HUD_SUSPENDED", 8},
        {true, CREW_PRESENT, 744, "HUD_ON_STATION", 95},
        {true, CREW_PRESENT, 745, "FC1", 95},
        {true, CREW_PRESENT, 760, "FC16", 95},
        {true, CREW_PRESENT, 761, "FC1", 95},
        {true, CREW_PRESENT, 776, "FC16", 95},
        {true, CREW_PRESENT, 777, "HUD_ESCAPE_POD", 95},
        {true, CREW_PRESENT, 792, "HUD_ESCAPE_POD", 95},
        {true, CREW_PRESENT, 841, "HUD_TRANSPORTER", 95},
        {true, CREW_PRESENT, 842, "SC1", 95},
        {true, CREW_PRESENT, 857, "SC16", 95},
        {true, CREW_PRESENT, 858, "HUD_IN_TRANSIT", 2},
        {true, CREW_PRESENT, 859, "HUD_DEPLOYED", 95},
        {true, CREW_PRESENT, 860, "HUD_MEDIBAY", 9},
        {true, CREW_PRESENT, 861, "HUD_BRIG", 95},
        {true, CREW_PRESENT, 862, "HUD_ESCAPED", 95},
        {true, CREW_PRESENT, 883, "OC1", 95},
        {true, CREW_PRESENT, 898, "OC16", 95},
        {true, CREW_PRESENT, 899, "HUD_IN_TRANSIT", 2},
        {true, CREW_PRESENT, 0x7FFF, "HUD_QUARTERS", 2},
        {true, CREW_PRESENT, 12, "HUD_IN_TRANSIT", 2},
    };
    for (const Case& k : cases) {
        const CvdText t = crew_location(k.record, k.flags, k.code);
        EXPECT_EQ(t.text, k.text) << k.code << " flags " << k.flags;
        EXPECT_EQ(t.colour, k.colour) << k.code << " flags " << k.flags;
    }
}

TEST_F(CvdTest, ReliabilityScramblesAndBlanks) {
    kvl::srand(7);
    int moved = 0;
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(crew_code_scramble(744, 100), 744);
        EXPECT_EQ(crew_code_scramble(744, 90), 744);
        const int c = crew_code_scramble(744, 10);
        EXPECT_LE(std::abs(c - 744), (100 - 10) / 4);
        moved += c != 744;
        EXPECT_FALSE(cvd_reliable(9));   // the threshold is never below 10
        EXPECT_TRUE(cvd_reliable(24));   // nor above 24
    }
    EXPECT_GT(moved, 0);
    // Below 10 the officer lines are never drawn.
    fly(0, 0);
    player.ShipSystems[12].SetCondition(9);
    for (int i = 0; i < 50; ++i) hud_crew_page(442, 637, 344, 477);
    EXPECT_TRUE(TextQueue.empty());
}

TEST_F(CvdTest, SupportStatesColoursAndTexts) {
    fly(0, 0);
    struct Case {
        int slot, status;
        bool crewed;
        int state, colour;
        const char* text;
    };
    const Case cases[] = {
        {1, 3, false, 3, 79, "HUD_DESTROYED"},   {2, 6, true, 6, 10, "HUD_READY"},
        {3, 6, false, 17, 96, "HUD_UNMANNED"},   {4, 7, false, 7, 95, "HUD_READYING"},
        {5, 8, false, 8, 111, "HUD_ENGINEERING"}, {6, 9, false, 9, 79, "HUD_OFFLINE"},
        {7, 10, false, 10, 15, "HUD_DEPLOYED"},   {8, 13, false, 13, 8, "HUD_EJECTED"},
        {9, 16, false, 16, 4, "HUD_STOLEN"},      {10, 1, false, 1, 4, "HUD_OFFLINE"},
        {18, 6, false, 17, 96, "HUD_UNMANNED"},   {19, 6, true, 6, 10, "HUD_READY"},
        {34, 6, false, 17, 96, "HUD_UNMANNED"},   {35, 6, true, 6, 10, "HUD_READY"},
    };
    int pilot = 9, marine = 77;
    for (const Case& k : cases) {
        const size_t i = static_cast<size_t>(craft_slot_index(k.slot));
        const int group = craft_slot_group(k.slot);
        if (group == 1) player.FlightCraft[i].Status = static_cast<int16_t>(k.status);
        if (group == 2) player.Shuttles[i].Status = static_cast<int16_t>(k.status);
        if (group == 3) player.GroundVehicles[i].Status = static_cast<int16_t>(k.status);
        if (k.crewed && group == 1) member(pilot++, DUTY_FC_PILOT + static_cast<int>(i));
        if (k.crewed && group == 2) member(marine++, DUTY_SHUTTLE + static_cast<int>(i));
        if (k.crewed && group == 3) member(marine++, DUTY_ATV + static_cast<int>(i));
    }
    for (const Case& k : cases) {
        EXPECT_EQ(support_state(k.slot), k.state) << k.slot;
        EXPECT_EQ(support_state_colour(k.slot), k.colour) << k.slot;
        EXPECT_STREQ(support_state_text(k.slot), k.text) << k.slot;
    }
    EXPECT_EQ(support_state(0), 10);
    EXPECT_EQ(support_state(49), 0);
    EXPECT_EQ(support_state_colour(49), 4);
}

TEST_F(CvdTest, SupportIndexWrapsOverOnlyOtherCraft) {
    struct Case {
        int index, f, s, o;
        int want_index, slot;
        char group;
        int number;
    };
    const Case cases[] = {
        {0, 0, 0, 2, 0, 33, 'O', 1}, {1, 0, 0, 2, 1, 34, 'O', 2}, {2, 0, 0, 2, 0, 33, 'O', 1},
        {-1, 0, 0, 2, 1, 34, 'O', 2}, {3, 2, 3, 1, 3, 18, 'S', 2}, {5, 2, 3, 1, 5, 33, 'O', 1},
        {1, 2, 3, 1, 1, 2, 'F', 2},
    };
    for (const Case& k : cases) {
        int index = k.index;
        const SupportPick p = support_pick(index, k.f, k.s, k.o);
        EXPECT_EQ(index, k.want_index) << k.index;
        EXPECT_EQ(p.slot, k.slot) << k.index;
        EXPECT_EQ(p.group, k.group) << k.index;
        EXPECT_EQ(p.number, k.number) << k.index;
    }
    int none = 0;
    EXPECT_EQ(support_pick(none, 0, 0, 0).slot, -1);
}

TEST_F(CvdTest, SupportPageTitlesAndLines) {
    AssetClass rover;
    rover.name = "Rover";
    asset.other_craft = {&rover, &rover};
    fleet_craft(kSlotCommandCraft).in_service = 1;
    FleetCraftRecord& c = fly(0, 0);
    cvd_support_index(c) = 2;  // wraps to the first ground vehicle
    player.GroundVehicles[0].Status = 3;
    hud_support_page(442, 637, 344, 477);
    EXPECT_EQ(cvd_support_index(c), 0);
    // A destroyed craft: only the title and the state line.
    ASSERT_EQ(texts(), (std::vector<std::string>{"OC-1 (Rover)", "HUD_DESTROYED"}));
    EXPECT_EQ(items()[1].colour, palette_colorref(79));

    // A ready shuttle without crew, badly damaged.
    TextQueue.clear();
    AssetClass ferry;
    ferry.name = "Ferry";
    asset.shuttles = {&ferry};
    cvd_support_index(c) = 0;
    player.Shuttles[0].Status = 6;
    player.Shuttles[0].LoadedVehicle = kNoCraftLoaded;
    player.Shuttles[0].LoadedDrone = kNoCraftLoaded;
    for (SystemRecord& s : player.Shuttles[0].Systems) s.SetCondition(14);
    hud_support_page(442, 637, 344, 477);
    const std::vector<TextItem> q = items();
    ASSERT_GE(q.size(), 6u);
    EXPECT_EQ(q[0].text, "SC-1 (Ferry)");
    EXPECT_EQ(q[1].text, "HUD_UNMANNED");
    EXPECT_EQ(q[1].colour, palette_colorref(96));
    const TextItem* damage = find_text("86%");
    ASSERT_NE(damage, nullptr);
    EXPECT_EQ(damage->colour, palette_colorref(79));
    EXPECT_NE(find_text("HUD_NONE"), nullptr);

    // Nothing in the fleet.
    TextQueue.clear();
    asset.shuttles.clear();
    asset.other_craft.clear();
    hud_support_page(442, 637, 344, 477);
    ASSERT_EQ(texts(), (std::vector<std::string>{"NO SUPPORT CRAFT"}));
    fleet_craft(kSlotCommandCraft).in_service = 0;
}

TEST_F(CvdTest, SupportPageShowsTheReadyAndRepairMinute) {
    AssetClass scout, ferry, rover;
    scout.name = "Scout", ferry.name = "Ferry", rover.name = "Rover";
    asset.fighters = {&scout};
    asset.shuttles = {&ferry};
    asset.other_craft = {&rover};
    fleet_craft(kSlotCommandCraft).in_service = 1;
    FleetCraftRecord& c = fly(0, 0);
    player.GameClock = 5406540 + 10 * 60;
    TickPhase = 0;
    // Fighter 0 readied by two flight engineers: its 120 units take an hour.
    player.FlightCraft[0].Status = CRAFT_READYING;
    player.FlightCraft[0].ReadyTimeLeft = 120;
    member(37, DUTY_FC_READYING);
    member(38, DUTY_FC_READYING);
    // Shuttle 0 and ground vehicle 0 each repaired by one engineer.
    player.Shuttles[0].Status = CRAFT_ENGINEERING;
    player.Shuttles[0].LoadedVehicle = player.Shuttles[0].LoadedDrone = kNoCraftLoaded;
    player.Shuttles[0].Systems[2].SetStatus(SYSTEM_UNDER_REPAIR);
    player.Shuttles[0].Systems[2].WorkLeft = 40;
    member(17, kFirstShuttleSystem + 2);
    player.GroundVehicles[0].Status = CRAFT_ENGINEERING;
    player.GroundVehicles[0].Systems[1].SetStatus(SYSTEM_UNDER_REPAIR);
    player.GroundVehicles[0].Systems[1].WorkLeft = 90;
    member(18, kFirstAtvSystem + 1);
    const auto time_of_day = [](int32_t minute) {
        const std::string t = game_time_text(minute);
        return t.substr(t.rfind(' ') + 1);
    };
    struct Case {
        int index;
        int32_t minute;
        const char* key;
    };
    const Case cases[] = {{0, player.GameClock + 60, "HUD_READYING"},
                          {1, player.GameClock + 40, "HUD_ENGINEERING"},
                          {2, player.GameClock + 90, "HUD_ENGINEERING"}};
    clock_ms(0);
    for (const Case& k : cases) {
        TextQueue.clear();
        cvd_support_index(c) = static_cast<uint8_t>(k.index);
        hud_support_page(442, 637, 344, 477);
        const std::vector<TextItem> q = items();
        ASSERT_GE(q.size(), 2u) << k.index;
        char expected[64];
        std::snprintf(expected, sizeof expected, "%s %5s", k.key, time_of_day(k.minute).c_str());
        EXPECT_EQ(q[1].text, expected) << k.index;
    }
    // In the blink phase the colon blanks, whatever the HUD blink says; outside it it stays.
    const struct {
        int32_t ms;
        int hud_blink;
        bool colon;
    } blinks[] = {{700, 0, false}, {100, 1, true}};
    for (const auto& b : blinks) {
        clock_ms(b.ms);
        HudBlink = b.hud_blink;
        TextQueue.clear();
        cvd_support_index(c) = 1;
        hud_support_page(442, 637, 344, 477);
        ASSERT_GE(items().size(), 2u);
        EXPECT_EQ(items()[1].text.find(':') != std::string::npos, b.colon) << b.ms;
    }
    clock_ms(0);
    fleet_craft(kSlotCommandCraft).in_service = 0;
}

TEST_F(CvdTest, PowerPageLayoutAndHalves) {
    struct Case {
        int width, font, percent;
    };
    const Case cases[] = {{640, 2, 28}, {800, 2, 40}, {1024, 0, 30}, {1152, 0, 35}, {1280, 0, 40}, {1600, 2, 20}};
    for (const Case& k : cases) {
        EXPECT_EQ(power_layout(k.width).font, k.font) << k.width;
        EXPECT_EQ(power_layout(k.width).percent, k.percent) << k.width;
    }
    for (int k = 0; k < 14; ++k) asset.power.push_back({"P" + std::to_string(k), 0, 10});
    player.PowerLevel[11] = 5;
    FleetCraftRecord& c = fly(0, 0);
    cvd_power_half(c) = 1;
    hud_power_page(442, 637, 344, 477);
    ASSERT_EQ(texts(), (std::vector<std::string>{"POWER SYSTEMS STATUS", "(2)", "P10", "0", "P11", "5", "P12", "0",
                                                 "P13", "0"}));
    const std::vector<TextItem> q = items();
    EXPECT_EQ(q[3].colour, palette_colorref(4));   // level 0
    EXPECT_EQ(q[5].colour, palette_colorref(99));  // powered
    // Names end at right - 28 % of the width at 640.
    EXPECT_EQ(q[2].x, 637 - (637 - 442) * 28 / 100);
    EXPECT_EQ(q[2].flags & 0x200, 0);  // the small font at 640
    struct Wrap {
        int in, out;
    };
    for (const Wrap w : {Wrap{2, 0}, Wrap{255, 1}, Wrap{0, 0}}) {
        cvd_power_half(c) = static_cast<uint8_t>(w.in);
        hud_power_page(442, 637, 344, 477);
        EXPECT_EQ(cvd_power_half(c), w.out) << w.in;
    }
}

TEST_F(CvdTest, PowerPageAt1024UsesTheDisplayFont) {
    gfx->EndScene();
    Start(1024, 768);
    gfx->BeginScene();
    asset.power.push_back({"Shields", 0, 10});
    fly(0, 0);
    hud_power_page(707, 1019, 550, 763);
    const std::vector<TextItem> q = items();
    ASSERT_FALSE(q.empty());
    EXPECT_NE(q[0].flags & 0x200, 0);  // the display font's spacing
    EXPECT_EQ(q[0].x, 1019 - (1019 - 707) * 30 / 100);
}

TEST_F(CvdTest, DamageGridCells) {
    const int w = 24, h = 20, cx = 300, cy = 200;
    struct Case {
        int kind;
        size_t count;
        int first_x, first_y;
        std::vector<int> row_starts;  // index of each row's first cell
        std::vector<int> first_systems;
    };
    const Case cases[] = {
        {kCvdCommand, 22, cx - w - 2 * 26, cy - 22 - h, {0, 6, 12, 17}, {0, 1, 19, 21}},
        {kCvdFighter, 14, cx - 2 * 26 - 13, cy - h - h / 2, {0, 5, 10}, {24, 22, 4}},
        {kCvdShuttle, 10, cx - 2 * 26 - 13, cy - h, {0, 5}, {24, 19}},
        {kCvdOther, 10, cx - 2 * 26 - 13, cy - h, {0, 5}, {24, 19}},
    };
    for (const Case& k : cases) {
        const std::vector<IconCell> cells = damage_grid(k.kind, cx, cy, w, h);
        ASSERT_EQ(cells.size(), k.count) << k.kind;
        for (size_t r = 0; r < k.row_starts.size(); ++r) {
            const IconCell& c = cells[static_cast<size_t>(k.row_starts[r])];
            EXPECT_EQ(c.x, k.first_x) << k.kind << " row " << r;
            EXPECT_EQ(c.y, k.first_y + static_cast<int>(r) * (h + 2)) << k.kind << " row " << r;
            EXPECT_EQ(c.system, k.first_systems[r]) << k.kind << " row " << r;
        }
        EXPECT_EQ(cells[1].x, k.first_x + w + 2) << k.kind;
    }
    EXPECT_EQ(damage_grid(kCvdShuttle, cx, cy, w, h)[8].system, 15);
    EXPECT_EQ(damage_grid(kCvdOther, cx, cy, w, h)[8].system, 12);
}

TEST_F(CvdTest, IconTints) {
    struct Case {
        int condition;
        bool blink;
        uint32_t low, tint;
    };
    const Case cases[] = {
        {100, false, kIconCritical, kIconNormal}, {90, true, kIconCritical, kIconNormal},
        {89, false, kIconCritical, kIconWarning}, {26, true, kIconFaint, kIconWarning},
        {25, true, kIconCritical, kIconNormal},   {20, false, kIconCritical, kIconCritical},
        {20, true, kIconFaint, kIconNormal},      {20, false, kIconFaint, kIconFaint},
    };
    for (const Case& k : cases) EXPECT_EQ(icon_tint_condition(k.condition, k.blink, k.low), k.tint) << k.condition;

    SystemRecord good, bad, repair;
    good.SetCondition(100), good.SetStatus(SYSTEM_OPERATIONAL);
    bad.SetCondition(40), bad.SetStatus(SYSTEM_DAMAGED);
    repair.SetCondition(100), repair.SetStatus(SYSTEM_UNDER_REPAIR);
    // A system the class lacks (null) is skipped; the present one decides.
    EXPECT_EQ(icon_tint_command({nullptr, &bad}, false), kIconWarning);
    EXPECT_EQ(icon_tint_command({nullptr}, false), kIconGrey);
    // Under repair blinks whatever the others' conditions.
    EXPECT_EQ(icon_tint_command({&good, &bad, &repair}, false), kIconRepair);
    EXPECT_EQ(icon_tint_command({&good, &bad, &repair}, true), kIconNormal);
    SystemRecord low;
    low.SetCondition(10);
    EXPECT_EQ(icon_tint_command({&good, &low}, false), kIconFaint);
}

TEST_F(CvdTest, IconDrawersReadTheCraftsSystems) {
    // A fighter whose system 3 is at 20 alternates between the normal and the red tint; a system
    // its class excludes is grey; an index past its systems is grey.
    AssetClass fighter;
    fighter.system_excludes = {8};
    asset.fighters = {&fighter};
    fleet_craft(kSlotCommandCraft).in_service = 1;
    fly(1, 1);
    for (SystemRecord& s : player.FlightCraft[0].Systems) s.SetCondition(100);
    player.FlightCraft[0].Systems[3].SetCondition(20);
    struct Case {
        int system, blink;
        uint32_t tint;
    };
    const Case cases[] = {
        {3, 0, kIconCritical}, {3, 1, kIconNormal}, {0, 0, kIconNormal},
        {8, 1, kIconGrey},  // excluded by the class
        {29, 1, kIconGrey}, // past the fighter's systems
    };
    // The tints follow the blink phase (ms of the minute mod 750 above 600), not the HUD blink.
    for (const Case& k : cases) {
        clock_ms(k.blink ? 1351 : 1350);
        HudBlink = !k.blink;
        EXPECT_EQ(craft_icon_tint(kCvdFighter, k.system), k.tint) << k.system << " blink " << k.blink;
    }
    // A shuttle at 20 fades to the nearly clear tint off the blink phase.
    fly(kSlotFirstShuttle, 2);
    AssetClass ferry;
    asset.shuttles = {&ferry};
    for (SystemRecord& s : player.Shuttles[0].Systems) s.SetCondition(20);
    const int32_t phases[][2] = {{600, 0}, {601, 1}, {749, 1}, {750, 0}, {59850, 0}, {59851, 1}};
    for (const auto& p : phases) {
        clock_ms(p[0]);
        HudBlink = !p[1];
        EXPECT_EQ(craft_icon_tint(kCvdShuttle, 5), p[1] ? kIconNormal : kIconFaint) << p[0];
    }
    clock_ms(0);
    HudBlink = 0;
    fleet_craft(kSlotCommandCraft).in_service = 0;
}

TEST_F(CvdTest, ZoomRectangleShrinksBackOverHalfASecond) {
    // Clip: the panel 400..600 x 300..460 (centre 500, 380; 200 x 160); the icon 20 x 10 at (100, 50).
    struct Case {
        int t, x, y, w, h;
    };
    const Case cases[] = {
        {500, 400, 300, 200, 160},
        {250, 305 - 110 / 2, 217 - 85 / 2, 20 + 90, 10 + 75},
        {0, 100, 50, 20, 10},
    };
    for (const Case& k : cases) {
        int x = 100, y = 50, w = 20, h = 10;
        icon_zoom_rect(x, y, w, h, 400, 300, 600, 460, k.t);
        EXPECT_EQ(x, k.x) << k.t;
        EXPECT_EQ(y, k.y) << k.t;
        EXPECT_EQ(w, k.w) << k.t;
        EXPECT_EQ(h, k.h) << k.t;
    }
    // The flashed icon runs the timer down by the frame time, not below 0; others leave it.
    FleetCraftRecord& c = fly(0, 0);
    c.last_damaged_system = 3;
    c.last_damaged_time = 500;
    Clock.frame_time = 200;
    system_icon_cc(10, 10, 24, 20, 8, {8});
    EXPECT_EQ(c.last_damaged_time, 500);
    system_icon_cc(10, 10, 24, 20, 3, {3});
    EXPECT_EQ(c.last_damaged_time, 300);
    system_icon_cc(10, 10, 24, 20, 3, {3});
    system_icon_cc(10, 10, 24, 20, 3, {3});
    EXPECT_EQ(c.last_damaged_time, 0);
}

TEST_F(CvdTest, MinutesText) {
    struct Case {
        int minutes;
        const char* text;
    };
    const Case cases[] = {{0, "000:00:00"}, {90, "000:01:30"}, {1440 * 3 + 61, "003:01:01"}, {1439, "000:23:59"}};
    for (const Case& k : cases) {
        char buffer[16];
        minutes_text(buffer, sizeof buffer, k.minutes);
        EXPECT_STREQ(buffer, k.text);
    }
    char tiny[4];
    minutes_text(tiny, sizeof tiny, 90);
    EXPECT_STREQ(tiny, "000");
}

TEST_F(CvdTest, CareerPageCountsDownTheStage) {
    fly(0, 0);
    AcmTimelineEntry e;
    e.start_delay = 10, e.arrival_delay = 20, e.end_delay = 30;
    acm_timeline_set({e});
    AcmTimelineState& s = acm_timeline();
    s.current = 0;
    s.stage = kAcmArrival;
    player.GameClock = 1000;
    s.due = 1090;
    hud_career_page(442, 637, 344, 477);
    const TextItem* end = find_text("000:01:30");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->colour, palette_colorref(79));
    const TextItem* start = find_text("000:00:00");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->colour, palette_colorref(8));
    // Stage 0: dashes.
    TextQueue.clear();
    s.stage = kAcmNotStarted;
    hud_career_page(442, 637, 344, 477);
    EXPECT_NE(find_text("---:--:--"), nullptr);
    EXPECT_NE(find_text("--------"), nullptr);
}

}  // namespace

namespace {

TEST_F(CvdTest, DamagePageDrawsAnIconPerCell) {
    // A sheet of white cells, served as the resource the page loads.
    static std::vector<uint8_t> sheet;
    std::vector<uint32_t> px(256 * 256, 0xFFFFFFFFu);
    plat::TgaWriteOptions o;
    o.bits = 32;
    o.attribute_bits = 8;
    sheet = plat::tga_write(256, 256, px.data(), o);
    resource_file_reader_set([](const char* name, size_t* size) -> const uint8_t* {
        if (std::string(name) != "zqicons5.tga") return nullptr;
        *size = sheet.size();
        return sheet.data();
    });
    fly(0, 0);
    const auto quads = [&] {
        int n = 0;
        for (const auto& d : draws()) n += d.second == 6;  // two triangles
        return n;
    };
    dev().clear_record();
    hud_damage_page(442, 637, 344, 477);
    EXPECT_EQ(quads(), 22);
    // An unreliable computer (system 15 below every threshold) leaves the page empty.
    player.ShipSystems[15].SetCondition(5);
    dev().clear_record();
    hud_damage_page(442, 637, 344, 477);
    EXPECT_EQ(quads(), 0);
}

}  // namespace
