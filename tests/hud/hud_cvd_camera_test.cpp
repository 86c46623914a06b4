// The CVD's target camera and cargo manifest: viewport 1, the camera's axes, the transit ETA,
// manifest paging and lines, the status line, the state words, the tractor reticle's growth.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/view_state.h"
#include "gfx/GfxD3D.h"
#include "hud/g2d.h"
#include "hud/hud_cvd.h"
#include "hud_fixture.h"
#include "player/datatables.h"
#include "regions/region.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"
#include "world/objects.h"

namespace {

// Expected values follow from the arguments (x from 444 to 635, y from 346 to 475, radius 100,
// screen height 480), so a change to the rectangle or the radius means working them out again.
TEST(CvdCamera, ViewportOneCoversTheRectangleWithDepthsFromTheRadius) {
    const Viewport v = cvd_viewport(444, 635, 346, 475, 100.0f, 480);
    EXPECT_EQ(v.x, 444);
    // Screen rows count down but the viewport's y counts up, so the bottom row 475 of a 480-row
    // screen becomes 480 - 475 = 5.
    EXPECT_EQ(v.y, 5) << "the bottom edge, measured up from the screen's bottom";
    // Both edges belong to the rectangle, hence the + 1: 635 - 444 + 1 = 192 columns here and 475
    // - 346 + 1 = 130 rows below.
    EXPECT_EQ(v.width, 192);
    EXPECT_EQ(v.height, 130);
    EXPECT_EQ(v.orthographic, 0);
    EXPECT_FLOAT_EQ(v.fov, 60.0f);
    // The far plane is six radii away (6 x 100 = 600) and the near plane is that divided by 65536,
    // so the ratio of the two does not depend on the target's size.
    EXPECT_FLOAT_EQ(v.near, 600.0f / 65536.0f);
    EXPECT_FLOAT_EQ(v.far, 600.0f);
}

TEST(CvdCamera, BasisLooksAlongTheDirectionWithWorldUpOrTheVerticalFallBack) {
    struct Case {
        Vector3d d, x, y;
    };
    // For a level direction the x axis is world up crossed with it: (0, 0, 1) x (1, 0, 0) = (0, 1,
    // 0). That product is zero for a vertical direction, which is why the last two cases need
    // another reference axis.
    const Case cases[] = {
        {{10, 0, 0}, {0, 1, 0}, {0, 0, 1}},     // level: x to the side, y world up
        {{0, -3, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 5}, {0, -1, 0}, {1, 0, 0}},     // straight up: second axis from (0, 1, 0) x d
        {{0, 0, -2}, {0, -1, 0}, {-1, 0, 0}},   // straight down
    };
    for (const Case& k : cases) {
        Vector3d axes[3];
        ASSERT_TRUE(camera_basis(k.d, axes));
        // The directions have lengths 10, 3, 5 and 2, so axes that were not scaled to unit length
        // would fail here.
        const double l = vec3d_length(k.d);
        EXPECT_NEAR(axes[2].x, k.d.x / l, 1e-6);
        EXPECT_NEAR(axes[2].y, k.d.y / l, 1e-6);
        EXPECT_NEAR(axes[2].z, k.d.z / l, 1e-6);
        EXPECT_NEAR(axes[0].x, k.x.x, 1e-6) << k.d.x << "," << k.d.y << "," << k.d.z;
        EXPECT_NEAR(axes[0].y, k.x.y, 1e-6);
        EXPECT_NEAR(axes[0].z, k.x.z, 1e-6);
        EXPECT_NEAR(axes[1].x, k.y.x, 1e-6);
        EXPECT_NEAR(axes[1].y, k.y.y, 1e-6);
        EXPECT_NEAR(axes[1].z, k.y.z, 1e-6);
        // Every basis keeps the same handedness: x cross y is the view direction.
        Vector3d c;
        vec3d_cross(c, axes[0], axes[1]);
        EXPECT_NEAR(vec3d_dot(c, axes[2]), 1.0, 1e-6);
    }
    // A zero vector has no direction to normalise, so the call reports false and callers must
    // check the result before using the axes.
    Vector3d axes[3];
    EXPECT_FALSE(camera_basis(Vector3d{}, axes));
}

// The time is in milliseconds: 3725000 is 3725 s = 3600 + 2 x 60 + 5, shown as 1:02:05. Parts of a
// second are dropped (59999 gives 59) and a negative time counts as zero. The blink puts spaces in
// place of the colons, so the text keeps its length.
TEST(CvdCamera, TransitEtaIsPaddedAndBlanksItsColonsDuringTheBlink) {
    EXPECT_EQ(transit_eta_text(3725000, false), "  ETA: 1:02:05  ");
    EXPECT_EQ(transit_eta_text(3725000, true), "  ETA: 1 02 05  ");
    EXPECT_EQ(transit_eta_text(-5, false), "  ETA: 0:00:00  ");
    EXPECT_EQ(transit_eta_text(59999, false), "  ETA: 0:00:59  ");
}

TEST(CvdCamera, ManifestPagingClampsThePageAndKeepsALineOnShortPanels) {
    struct Case {
        int y0, y1, items, asked;
        int lines, pages, page;
    };
    // Pages count from 0 and their number is rounded up: 25 items at 10 lines make 3 pages, so 2
    // is the highest page. With no items the highest page would be -1, so the lower limit of 0 has
    // to win. The line count never falls below 1, which also keeps the division by it valid.
    const Case cases[] = {
        {100, 235, 25, 2, 10, 3, 2},   // page 3 of 3 shows items 21..25
        {100, 235, 25, 7, 10, 3, 2},   // beyond the last page: the last
        {100, 235, 25, -1, 10, 3, 0},  // negative: the first
        {100, 235, 10, 1, 10, 1, 0},
        {100, 235, 0, 3, 10, 0, 0},    // nothing aboard
        {100, 120, 25, 7, 1, 25, 7},   // a panel too short for a line still pages one line at a time
        {100, 100, 3, 9, 1, 3, 2},
    };
    for (const Case& k : cases) {
        const ManifestPaging p = manifest_paging(k.y0, k.y1, 12, k.items, k.asked);
        EXPECT_EQ(p.lines, k.lines) << k.y1 - k.y0 << " " << k.items << " " << k.asked;
        EXPECT_EQ(p.pages, k.pages) << k.y1 - k.y0 << " " << k.items << " " << k.asked;
        EXPECT_EQ(p.page, k.page) << k.y1 - k.y0 << " " << k.items << " " << k.asked;
    }
}

// The mask reads like the line from left to right: bit 8 is the first value and bit 1 the last, so
// 0x6 (4 + 2) shows the two in the middle. Numbers are padded to three digits and a hidden one
// becomes three dashes, so the line's length stays the same.
TEST(CvdCamera, StatusLineShowsMaskedValuesAsDashGroups) {
    const int values[4] = {7, 45, 100, 3};
    EXPECT_EQ(status_line_text(values, 0xF), "007 045 100 003");
    EXPECT_EQ(status_line_text(values, 0x0), "--- --- --- ---");
    EXPECT_EQ(status_line_text(values, 0x8), "007 --- --- ---");
    EXPECT_EQ(status_line_text(values, 0x1), "--- --- --- 003");
    EXPECT_EQ(status_line_text(values, 0x6), "--- 045 100 ---");
}

TEST(CvdCamera, StatusMaskShowsTheSystemsTheKindCounts) {
    // Counted systems: 1 flight deck, 2 weapons, 4 crew, 8 structure; the line's values are crew,
    // weapons, flight deck and structure (mask bits 8, 4, 2, 1).
    const struct {
        // The two bit orders differ by a rotation within four bits: 1, 2 and 4 move up one place
        // and 8 wraps round to 1. For example 14 = 2 + 4 + 8 becomes 4 + 8 + 1 = 0xD.
        int counted, mask;
    } cases[] = {{0, 0x0}, {15, 0xF}, {2, 0x4}, {12, 0x9}, {14, 0xD}, {13, 0xB}, {10, 0x5}, {8, 0x1}, {1, 0x2}};
    for (const auto& c : cases) EXPECT_EQ(status_mask_of_systems(c.counted), c.mask) << c.counted;
    ObjectData fighter;
    fighter.type_code = 22;  // counts structure, crew and weapons
    const int values[4] = {90, 80, 70, 60};
    // The kind counts 2 + 4 + 8 = 14, which gives mask 0xD; only bit 2 is clear, so the third
    // value turns into dashes.
    EXPECT_EQ(status_line_text(values, status_mask_of_systems(fighter.CountedSystems())), "090 080 --- 060");
}

TEST(CvdCamera, StateWordIsTheFirstThatApplies) {
    struct Case {
        StateFacts f;
        const char* word;
    };
    // The first cases leave the later facts set as well, so they check the order of precedence and
    // not just the words. The order is looked at last, and one without a word of its own gives
    // null.
    const Case cases[] = {
        {{true, true, true, true, kOrderDock}, " TOWED "},
        {{false, true, true, true, kOrderDock}, " HJ "},
        {{false, false, true, true, kOrderLeave}, " ORBIT "},
        {{false, false, false, true, kOrderLeave}, " NAV "},
        {{false, false, false, false, kOrderDock}, " RTB "},
        {{false, false, false, false, kOrderLeave}, " FLEE "},
        {{false, false, false, false, kOrderStrike}, nullptr},
    };
    for (const Case& k : cases) {
        const char* w = state_word(k.f);
        if (!k.word) EXPECT_EQ(w, nullptr);
        else EXPECT_STREQ(w, k.word);
    }
}

class CvdCameraDraw : public HudTest {
protected:
    // The base set-up runs first because the drawing below needs its gfx. The player craft and the
    // item table are globals, so they are saved before being replaced.
    void SetUp() override {
        HudTest::SetUp();
        fleet_craft_records_init();
        saved_craft = PlayerCraft;
        saved_items = data_tables().items;
        data_tables().items.clear();
        for (int i = 0; i < 403; ++i) {
            ItemRecord r;
            // The name carries the item's index, which lets a test tell from the text alone which
            // record was looked up.
            r.name = "ITEM " + std::to_string(i);
            data_tables().items.push_back(r);
        }
        FleetCraftRecord& c = fleet_craft(kSlotCommandCraft);
        c.is_command_ship = 1;
        fleet_craft_hud_reset(c);
        c.region = &region;
        c.flags |= kFlagDynamic | 0x80000000u;
        PlayerCraft = &c;
        target.flags = kFlagDynamic | 0x80000000u;
        target.region = &region;
        target.radius = 50;
        target.position = {1000, 0, 0};
        // Both numbers of a store are k, so the line for item 21 must show "21: " as well as "ITEM
        // 21". The 25 stores fill two pages of ten and half of a third.
        for (int16_t k = 1; k <= 25; ++k) target.stores.push_back({k, k});
        c.selected_target = &target;
        ViewState = 0;
        // Both blink values are fixed so that the tests do not depend on the moment they run.
        HudBlink = 0;
        Clock.blink750 = 0;
        // The tests search the whole queue, so text left from earlier drawing would count as a
        // match.
        TextQueue.clear();
        gfx->BeginScene();
    }
    void TearDown() override {
        gfx->EndScene();
        // The craft record outlives the fixture while the target is a member of it, so the pointer
        // has to go before the fixture is destroyed.
        fleet_craft(kSlotCommandCraft).selected_target = nullptr;
        fleet_craft_records_init();
        PlayerCraft = saved_craft;
        data_tables().items = saved_items;
        missile_camera = nullptr;
        HudTest::TearDown();
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        // Empty entries are skipped so that a test can compare the whole list with the texts it
        // expects.
        for (const TextItem& t : TextQueue)
            if (!t.text.empty()) out.push_back(t.text);
        return out;
    }
    // Only a whole entry matches, so "ITEM 2" is not found in "ITEM 21".
    bool has(const std::string& s) const {
        for (const std::string& t : texts())
            if (t == s) return true;
        return false;
    }
    RegionRecord region;
    DynamicObject target;
    DynamicObject* saved_craft = nullptr;
    std::vector<ItemRecord> saved_items;
};

TEST_F(CvdCameraDraw, ManifestPageShowsItsHeaderAndTheItemsOfThePage) {
    FleetCraftRecord& c = fleet_craft(kSlotCommandCraft);
    cvd_manifest_page(c) = 7;
    // The last argument picks the page: 1 is the manifest, 0 the camera. The panel is 235 - 100 =
    // 135 high as in the paging test, so it has 10 lines and 3 pages, and the asked page 7 becomes
    // 2, shown as 3/3.
    hud_scanner_page(10, 200, 100, 235, 1);
    EXPECT_EQ(cvd_manifest_page(c), 2) << "the asked page is stored back clamped";
    EXPECT_TRUE(has(std::string(text_lookup("HUD_CARGO_MANIFEST")) + " 3/3"));
    for (int k = 21; k <= 25; ++k) {
        EXPECT_TRUE(has(std::to_string(k) + ": ")) << k;
        EXPECT_TRUE(has("ITEM " + std::to_string(k))) << k;
    }
    EXPECT_FALSE(has("ITEM 20")) << "the second page's last item";
    EXPECT_FALSE(has("ITEM 0"));
}

TEST_F(CvdCameraDraw, CameraPageNamesTheTargetAndPrintsItsStatusInsteadOfAManifest) {
    target.system_level[0] = 12, target.system_level[1] = 34, target.system_level[2] = 56, target.system_level[3] = 78;
    ObjectData station;
    station.type_code = 26;  // counts all four systems
    // The target keeps only a pointer to this local object, so the test clears it before the
    // object goes out of scope.
    target.object_data = &station;
    target.order = kOrderLeave;
    hud_scanner_page(10, 200, 100, 235, 0);
    EXPECT_TRUE(has("012 034 056 078"));
    EXPECT_TRUE(has(" FLEE "));
    EXPECT_FALSE(has(std::string(text_lookup("HUD_CARGO_MANIFEST")) + " 1/3"));
    // Without a target only the missing-target text shows.
    TextQueue.clear();
    fleet_craft(kSlotCommandCraft).selected_target = nullptr;
    hud_scanner_page(10, 200, 100, 235, 0);
    EXPECT_EQ(texts(), std::vector<std::string>{text_lookup("HUD_NO_TARGET")});
    target.object_data = nullptr;
}

// The target's name is centred over the camera while it fits; a longer one starts at the panel's
// left and is cut at its right (its clip ends at the panel's last column), never at both ends.
TEST_F(CvdCameraDraw, ALongTargetNameStartsAtThePanelsLeftAndIsCutAtItsRight) {
    ObjectData station;
    station.type_code = 26;
    target.object_data = &station;
    struct Case {
        std::string name;
        bool fits;
    } const cases[] = {{"Envoy", true}, {std::string(60, 'W') + " escort of the eastern approaches", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target.names[0] = c.name;
        TextQueue.clear();
        hud_scanner_page(10, 200, 100, 235, 0);
        // The queue holds the long form of the name, not the raw one set above, so the search has
        // to use the same function.
        const std::string shown = object_name_long(&target);
        const TextItem* item = nullptr;
        for (const TextItem& t : TextQueue)
            if (t.text == shown) item = &t;
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->clip);
        EXPECT_LE(item->clipRight, 201) << "the name runs past the panel";
        EXPECT_GE(item->clipLeft, 10);
        if (c.fits) {
            EXPECT_GT(item->x, 10) << "a short name is centred";
        } else {
            EXPECT_EQ(item->x, 10) << "a long name starts at the panel's left";
            EXPECT_EQ(item->flags & 0xC, 0) << "left-aligned";
        }
    }
    target.object_data = nullptr;
}

TEST(CvdCamera, TractorReticleGrowsWithRangeUpToHalfItsBase) {
    // 640 x 480 layout: a = h / 6, b = w / 4.
    const ReticleSize base = tractor_reticle_size(192, 130, 0, false);
    EXPECT_EQ(base.a, 21);
    EXPECT_EQ(base.b, 48);
    struct Case {
        int64_t range;
        int grow;
    };
    // The growth is one pixel for each 8000 of range, cut to a whole number: 40000 gives 5 and
    // 4000 x 48 = 192000 gives 24. That is already the limit, half of b, and it holds for a as
    // well, so a reaches 21 + 24 = 45. A negative range adds nothing.
    const Case cases[] = {{0, 0}, {3999, 0}, {40000, 5}, {4000 * 48, 24}, {4000LL * 1000, 24}, {-5, 0}};
    for (const Case& k : cases) {
        const ReticleSize r = tractor_reticle_size(192, 130, k.range, true);
        EXPECT_EQ(r.a, base.a + k.grow) << k.range;
        EXPECT_EQ(r.b, base.b + k.grow) << k.range;
    }
    // Far out the box is 1.5 times its base width.
    EXPECT_EQ(tractor_reticle_size(192, 130, 1LL << 40, true).b, base.b * 3 / 2);
}

}  // namespace
