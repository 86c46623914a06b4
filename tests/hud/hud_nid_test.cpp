// The NID: page choice and fall-backs by craft kind, the waypoint list (current entry, range,
// numbered marker, estimate), the route cache per craft and region pair and the route wording,
// the radar's scale label and the location page's offset lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/info.h"
#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/view_state.h"
#include "gfx/GfxD3D.h"
#include "hud/g2d.h"
#include "hud/hud_nid.h"
#include "hud/target_select.h"
#include "hud/view.h"
#include "hud_fixture.h"
#include "regions/galaxy_fixture.h"
#include "regions/order_queue.h"
#include "regions/region.h"
#include "regions/route.h"
#include "support/gamefix.h"
#include "terrain/zqpte.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"

namespace {

class Nid : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        fleet_craft_records_init();
        order_queues_reset();
        saved_craft = PlayerCraft;
        HudBlink = 0;
        Clock.blink750 = 0;
        ViewState = 0;
        EyePosition = {};
        TextQueue.clear();
        gfx->BeginScene();
    }
    void TearDown() override {
        gfx->EndScene();
        hud_route_release();
        regions_free();
        order_queues_reset();
        fleet_craft_records_init();
        PlayerCraft = saved_craft;
        HudTest::TearDown();
    }
    FleetCraftRecord& fly(int slot, int kind) {
        FleetCraftRecord& c = fly_craft(slot, kind);
        c.region = &region;
        return c;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const TextItem& t : TextQueue)
            if (!t.text.empty()) out.push_back(t.text);
        return out;
    }
    const TextItem* find(const std::string& s) const {
        for (const TextItem& t : TextQueue)
            if (t.text == s) return &t;
        return nullptr;
    }
    // The flight view's placement looking along world +x from the origin.
    static Placement forward_view() {
        Placement p;
        view_rotation_apply(p, Vector3d{});
        return p;
    }

    RegionRecord region;
    DynamicObject* saved_craft = nullptr;
};

TEST_F(Nid, PagesFallBackByCraftKind) {
    struct Case {
        int kind, page;
        bool destination;
        NidPage drawn;
        int stored;
    };
    const Case cases[] = {
        {0, 0, false, kNidRadar, 0},     {0, 1, true, kNidRoute, 1},      {0, 1, false, kNidWaypoints, 1},
        {0, 2, false, kNidProbes, 2},    {0, 3, false, kNidLocation, 3},  {0, 4, false, kNidRadar, 0},
        {1, 1, true, kNidWaypoints, 1},  {1, 2, false, kNidLocation, 3},  {2, 2, true, kNidLocation, 3},
        {3, 3, false, kNidLocation, 3},  {1, 200, false, kNidRadar, 0},
    };
    for (const Case& k : cases) {
        FleetCraftRecord& c = fly(k.kind == 0 ? 0 : 1, k.kind);
        c.nid_page = static_cast<uint8_t>(k.page);
        EXPECT_EQ(nid_page_select(c, k.destination), k.drawn) << "kind " << k.kind << " page " << k.page;
        EXPECT_EQ(c.nid_page, k.stored) << "kind " << k.kind << " page " << k.page;
    }
}

TEST_F(Nid, AFightersProbePageShowsTheLocationPage) {
    FleetCraftRecord& c = fly(1, 1);
    c.nid_page = 2;
    hud_nid_draw(4, 195, 346, 475, forward_view());
    EXPECT_EQ(c.nid_page, 3);
    EXPECT_NE(find(text_lookup("HUD_L_REGION")), nullptr) << "the location page's labels";
    EXPECT_EQ(find(text_lookup("HUD_P_STATUS") + std::string(": ")), nullptr);
}

TEST_F(Nid, WaypointListBoxesTheCurrentEntryWithRangeMarkerAndEstimate) {
    FleetCraftRecord& c = fly(0, 0);
    OrderQueue* q = &order_queue_table()[0];
    const double xs[3] = {1000, 2000, 5000};
    for (int i = 0; i < 3; ++i) {
        q->codes[i] = kOrderCodeProceed;
        q->kinds[i] = kQueueEntryPosition;
        q->positions[i] = {xs[i], 0, 0};
        q->regions[i] = &region;
        q->grounded[i] = 1;
    }
    q->current = 2;
    struct Case {
        double speed;
        int blink;
        const char* eta;  // null: none shown
    };
    const Case cases[] = {{2000, 0, "ETA: 0:00:02"}, {1000, 0, nullptr}, {2000, 1, nullptr}, {100, 0, nullptr}};
    for (const Case& k : cases) {
        TextQueue.clear();
        c.velocity = {k.speed, 0, 0};
        Clock.blink750 = k.blink;
        waypoint_list_page(4, 195, 346, 475, forward_view());
        const std::string third = "3: " + std::string(order_queue_code_name(q, 2));
        const TextItem* line = find(third);
        ASSERT_NE(line, nullptr) << third;
        EXPECT_EQ(line->colour & 0xFFFFFF, palette_colorref(10) & 0xFFFFFF);
        EXPECT_NE(find("R:5.000"), nullptr) << "the current entry's range";
        EXPECT_NE(find("R:1.000"), nullptr);
        EXPECT_NE(find("3"), nullptr) << "the numbered marker of the third entry";
        EXPECT_EQ(find("1"), nullptr) << "only the current entry gets a marker";
        const TextItem* eta = nullptr;
        for (const TextItem& t : TextQueue)
            if (t.text.rfind("ETA:", 0) == 0) eta = &t;
        if (k.eta) {
            ASSERT_NE(eta, nullptr) << k.speed;
            EXPECT_EQ(eta->text, k.eta);
        } else {
            EXPECT_EQ(eta, nullptr) << k.speed << " blink " << k.blink;
        }
        // The unused entries stay in their empty colour.
        const TextItem* empty = find("4: " + std::string(order_queue_code_name(q, 3)));
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->colour & 0xFFFFFF, palette_colorref(96) & 0xFFFFFF);
    }
}

TEST_F(Nid, WaypointListWithoutQueueSaysSo) {
    fly(1, 1);
    waypoint_list_page(4, 195, 346, 475, forward_view());
    EXPECT_EQ(texts(), (std::vector<std::string>{text_lookup("HUD_NO_WAY1"), text_lookup("HUD_NO_WAY2")}));
}

TEST(NidRules, WaypointEstimateNeedsMoreThan1000UnitsPerSecondAndAtMostTwoHours) {
    EXPECT_EQ(waypoint_eta_seconds(5000, 2000), 2);
    EXPECT_EQ(waypoint_eta_seconds(5000, 1000), 0);
    EXPECT_EQ(waypoint_eta_seconds(7200.0 * 1001, 1001), 7200);
    EXPECT_EQ(waypoint_eta_seconds(7201.0 * 1001, 1001), 0);
    EXPECT_EQ(waypoint_eta_text(3725), "ETA: 1:02:05");
}

TEST(NidRules, RouteWordingFollowsTheCursorAgainstTheCurrentStep) {
    EXPECT_STREQ(route_word(2, 1), "HUD_W_UPCOMING");
    EXPECT_STREQ(route_word(1, 1), "HUD_W_NEXT");
    EXPECT_STREQ(route_word(0, 1), "HUD_W_PRIOR");
    // The cursor wraps over n steps.
    EXPECT_EQ(route_cursor_wrap(4, 4), 0);
    EXPECT_EQ(route_cursor_wrap(-1, 4), 3);
    EXPECT_EQ(route_cursor_wrap(3, 4), 3);
}

TEST(NidRules, RadarScaleLabelHoldsTheExponentInRange) {
    struct Case {
        int z;
        const char* text;
    };
    const Case cases[] = {{26, "x1"}, {25, "x2"}, {16, "x1024"}, {0, "x67108864"}, {-4, "x67108864"}, {40, "x1"}};
    for (const Case& k : cases) EXPECT_EQ(radar_scale_text(k.z), k.text) << k.z;
}

TEST(NidRules, LocationOffsetLinesPadToEightDigitsAndNameTheirSide) {
    struct Case {
        int32_t offset;
        bool north_south;
        const char* text;
        const char* key;
    };
    const Case cases[] = {
        {0, true, "00000000 km", "HUD_L_NORTH"},  {0, false, "00000000 km", "HUD_L_WEST"},
        {-12, true, "00000012 km", "HUD_L_NORTH"}, {3, true, "00000003 km", "HUD_L_SOUTH"},
        {1234, false, "00001234 km", "HUD_L_EAST"}, {-7, false, "00000007 km", "HUD_L_WEST"},
    };
    for (const Case& k : cases) {
        const OffsetLine l = location_offset_line(k.offset, k.north_south);
        EXPECT_EQ(l.text, k.text) << k.offset;
        EXPECT_STREQ(l.key, k.key) << k.offset;
    }
}

TEST_F(Nid, LocationPageOnASurfaceNamesTheParentsQuadrantAndTheOffsets) {
    RegionRecord space, surface;
    space.quadrant_name = "BETA";
    space.sector_name = "SECTOR 9";
    surface.surface = 7;
    surface.parent = &space;
    surface.system_name = "HOME SYSTEM";
    FleetCraftRecord& c = fly(1, 1);
    c.region = &surface;
    location_page(4, 195, 346, 475);
    const std::vector<std::string> t = texts();
    const auto has = [&](const std::string& s) { return std::find(t.begin(), t.end(), s) != t.end(); };
    EXPECT_TRUE(has("BETA")) << "the quadrant of the parent region";
    EXPECT_TRUE(has("SECTOR 9"));
    EXPECT_TRUE(has("HOME SYSTEM")) << "the craft's own region's fourth name";
    EXPECT_TRUE(has(text_lookup("INFO_NO_PLANET"))) << "the planet time line";
    // The offsets are the terrain engine's grid position (its no-planet position here).
    const OffsetLine north = location_offset_line(pte_grid_y_get(), true);
    const OffsetLine east = location_offset_line(pte_grid_x_get(), false);
    EXPECT_TRUE(has(north.text));
    EXPECT_TRUE(has(east.text));
    EXPECT_TRUE(has(text_lookup(north.key)));
    EXPECT_TRUE(has(text_lookup(east.key)));
    // Labels end at the label column, values start there.
    const TextItem* quad = find(text_lookup("HUD_L_QUAD"));
    const TextItem* value = find("BETA");
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(quad->y, value->y);
    // The widest label, right-aligned at the values' column, starts inside the display (left 4):
    // none is cut at the left edge ("UADRANT: RIM").
    EXPECT_GE(quad->x - g2d_text_width(text_lookup("HUD_L_QUAD"), 0), 4) << "label end " << quad->x;
    EXPECT_EQ(quad->x, value->x);
    // The date text "MM/DD/YYYY HH:MM" splits at its blank: the whole time on the TIME row.
    const std::string date = game_date_text();
    const size_t blank = date.find(' ');
    ASSERT_NE(blank, std::string::npos) << date;
    EXPECT_TRUE(has(date.substr(0, blank))) << date;
    EXPECT_TRUE(has(date.substr(blank + 1))) << date;
    // In space the page has no surface lines.
    TextQueue.clear();
    c.region = &space;
    location_page(4, 195, 346, 475);
    EXPECT_EQ(find(north.text), nullptr);
    EXPECT_EQ(find(text_lookup(north.key)), nullptr);
}

// A course plotted on the navigation computer leaves its destination as the craft's destination
// region index (the world's own destination pointer stays unset): the route page shows that
// course; without one it is the waypoint list.
TEST_F(Nid, APlottedCourseShowsOnTheRoutePage) {
    using namespace galaxy_fixture;
    connect_parse(connect_file_write(graph({{}, {2}, {3}, {}})), "connect.dat");
    FleetCraftRecord& c = fly(0, 0);
    c.region = region_at(1);
    c.dest_region = nullptr;
    c.nid_page = 1;
    const std::string waypoint = std::string(text_lookup("HUD_W_WAYPOINT")) + " 1 " + text_lookup("HUD_W_OF") + " 2";
    c.dest_region_index = 3;
    route_page(4, 195, 346, 475);
    EXPECT_NE(find(waypoint), nullptr);
    EXPECT_NE(find("R3"), nullptr) << "the destination";
    EXPECT_EQ(find(text_lookup("HUD_NO_WAY1")), nullptr);
    TextQueue.clear();
    c.dest_region_index = -1;
    route_page(4, 195, 346, 475);
    EXPECT_EQ(find(waypoint), nullptr);
    EXPECT_NE(find(text_lookup("HUD_NO_WAY1")), nullptr);
}

TEST_F(Nid, RouteIsComputedOncePerCraftAndRegionPairAndAgainWhenThePairChanges) {
    using namespace galaxy_fixture;
    // 1 -> 2 -> 3 -> 4 and 1 -> 5.
    connect_parse(connect_file_write(graph({{}, {2, 5}, {3}, {4}, {}, {}})), "connect.dat");
    FleetCraftRecord& c = fly(0, 0);
    c.region = region_at(1);
    c.dest_region_index = 4;
    c.nid_page = 1;
    for (int frame = 0; frame < 3; ++frame) route_page(4, 195, 346, 475);
    const RouteNode* first = hud_route_cached();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->uses, 1) << "one search for three frames";
    EXPECT_EQ(hud_route_from(), 1);
    EXPECT_EQ(hud_route_to(), 4);
    EXPECT_NE(find(std::string(text_lookup("HUD_W_WAYPOINT")) + " 1 " + text_lookup("HUD_W_OF") + " 3"), nullptr);
    // The cursor beyond the current step reads "upcoming".
    TextQueue.clear();
    c.route_hops = 1;
    c.nid_cursor = 2;
    route_page(4, 195, 346, 475);
    EXPECT_NE(find(std::string(text_lookup("HUD_W_UPCOMING")) + " " + text_lookup("HUD_W_JUMP") + ":"), nullptr);
    EXPECT_NE(find("R4"), nullptr) << "the step's target region";
    // A new pair: the old route is released and the new one searched.
    c.dest_region_index = 5;
    route_page(4, 195, 346, 475);
    EXPECT_EQ(hud_route_to(), 5);
    ASSERT_NE(hud_route_cached(), nullptr);
    EXPECT_EQ(hud_route_cached()->uses, 1);
    int cached = 0;
    for (const RouteNode* r = route_cache(); r; r = r->next) ++cached;
    EXPECT_EQ(cached, 1) << "the first route was released";
    // Restart releases it.
    hud_route_release();
    EXPECT_EQ(hud_route_cached(), nullptr);
    EXPECT_EQ(hud_route_from(), -1);
    EXPECT_EQ(hud_route_to(), -1);
}

// A craft on a surface with a course set has no route to its destination (a surface region has
// no gates): the pair is searched once, not on every draw, and again only when the craft's
// region or its destination changes.
TEST_F(Nid, APairWithoutARouteIsSearchedOncePerChangeOfRegionOrDestination) {
    using namespace galaxy_fixture;
    // 1 -> 2; 3 (the surface) and 4 have no gates.
    connect_parse(connect_file_write(graph({{}, {2}, {}, {}, {}})), "connect.dat");
    FleetCraftRecord& c = fly(0, 0);
    c.region = region_at(3);
    c.region->surface = 7;
    c.dest_region_index = 2;
    c.nid_page = 1;
    testsupport::CapturedLog log(1);
    const auto searches = [&] { return log.count("", "Searching for route"); };
    for (int frame = 0; frame < 300; ++frame) route_page(4, 195, 346, 475);
    EXPECT_EQ(searches(), 1) << "300 frames on the surface";
    EXPECT_EQ(hud_route_cached(), nullptr);
    EXPECT_NE(find("R2"), nullptr) << "the destination is still shown";
    // A new destination: one search more.
    c.dest_region_index = 4;
    for (int frame = 0; frame < 50; ++frame) route_page(4, 195, 346, 475);
    EXPECT_EQ(searches(), 2);
    // The craft reaches space where a gate leads on: the route is found and kept.
    c.region = region_at(1);
    c.dest_region_index = 2;
    for (int frame = 0; frame < 50; ++frame) route_page(4, 195, 346, 475);
    EXPECT_EQ(searches(), 3);
    ASSERT_NE(hud_route_cached(), nullptr);
    // Released (a restart), the pair is searched anew.
    hud_route_release();
    route_page(4, 195, 346, 475);
    EXPECT_EQ(searches(), 4);
}

}  // namespace
