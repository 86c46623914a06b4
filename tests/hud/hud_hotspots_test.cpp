// The cockpit's hot spots: the seven layout tables and their hit test, the per-frame handler
// (hover help delay, one command per press, menus), the commands, the hover feedback (previews,
// pop-outs, red crosses) and the status, store and probe boxes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "controls/fleet_menus.h"
#include "controls/menu_driver.h"
#include "controls/menu_utils.h"
#include "controls/info.h"
#include "controls/object_lists.h"
#include "controls/store_menus.h"
#include "hud/tacops.h"
#include "controls/popup_menu.h"
#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/input_state.h"
#include "core/view_state.h"
#include "gfx/GfxD3D.h"
#include "hud/cockpit.h"
#include "hud/g2d_batch.h"
#include "hud/hud.h"
#include "hud/hud_hotspots.h"
#include "hud/hud_layout.h"
#include "hud/hud_panel.h"
#include "player/datatables.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/info_services.h"
#include "world/world_events.h"
#include "regions/away.h"
#include "controls/hsd_menus.h"
#include "controls/target_menus.h"
#include "controls/object_menus.h"
#include "controls/command_menus.h"
#include "controls/commlink_menus.h"
#include "controls/crew_messages.h"
#include "world/anomaly.h"
#include "hud_fixture.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "regions/region.h"
#include "world/fleet_craft.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/target_list.h"

namespace {

// Every condition of every row holds (the tactical map's menu state is the row's own).
HudHitContext all_on(const HudLayoutEntry& row) {
    HudHitContext c;
    c.cheat_debug = c.commander = c.has_shields = c.command_active = true;
    c.cloak_usable = c.weapons_ready = c.main_gun_usable = c.hyperspace_usable = true;
    c.expanded = 0x1F;
    c.fighters = c.shuttles = c.other_craft = 16;
    c.tacops_menu_state = 1;
    for (int s = 1; s <= 4; ++s)
        if (row.flags & (kHudFlagTacMenu1 << (s - 1))) c.tacops_menu_state = s;
    return c;
}

TEST(HudLayout, TablesHaveTheirRowsAndEndRows) {
    const int rows[kHudTableCount] = {108, 46, 38, 47, 2, 2, 102};
    for (int t = 0; t < kHudTableCount; ++t) {
        EXPECT_EQ(hud_layout_rows(t), rows[t]) << "table " << t;
        const HudLayoutEntry& end = hud_layout_table(t)[rows[t]];
        EXPECT_EQ(end.type, kHudRowEnd);
        EXPECT_EQ(end.id, 0);
        EXPECT_EQ(end.help, nullptr);
    }
    // Help texts keep their blanks; the other craft's weapons row and the tactical map's subspace
    // device differ from the others.
    std::map<std::pair<int, int>, std::string> help;
    for (int t = 0; t < kHudTableCount; ++t)
        for (const HudLayoutEntry* r = hud_layout_table(t); r->type != kHudRowEnd; ++r)
            help[{t, r->id}] = r->help ? r->help : "(none)";
    EXPECT_EQ((help[{kHudTableCommand, 39}]), " Nuclear Reactor Output Level ");
    EXPECT_EQ((help[{kHudTableOtherCraft, 106}]), "Weapons Control");
    EXPECT_EQ((help[{kHudTableFighter, 106}]), " Weapons Control ");
    EXPECT_EQ((help[{kHudTableTacOps, 160}]), " Hyperion Subspace Device");
    EXPECT_EQ((help[{kHudTableCommand, 160}]), " Hyperion Subspace Device ");
    EXPECT_EQ((help[{kHudTableTacOps, 5}]), " Access Perscan  Computer ");
    EXPECT_EQ((help[{kHudTableFighter, 167}]), " Probe Link System (N/A)");
    EXPECT_EQ((help[{kHudTableCommand, 34}]), "(none)");
    EXPECT_EQ((help[{kHudTableCommand, 53}]), "(none)");
}

// The tactical map's bottom bar: the buttons of each menu page stand side by side in id order
// from x 64 to 637, two units apart and of one width (within a unit), so that the three of the
// first page are as wide as the ten of the waypoint page together would be.
TEST(HudLayout, EachTacOpsPageSpreadsItsBarButtonsAcrossTheBar) {
    const std::pair<int32_t, int> pages[] = {{0x8000, 3}, {0x10000, 10}, {0x20000, 6}, {0x40000, 4}};
    for (const auto& [flag, count] : pages) {
        SCOPED_TRACE("page flag " + std::to_string(flag));
        std::vector<const HudLayoutEntry*> bar;
        for (const HudLayoutEntry* r = hud_layout_table(kHudTableTacOps); r->type != kHudRowEnd; ++r)
            if (r->id >= 11 && r->id <= 33 && r->flags == flag) bar.push_back(r);
        ASSERT_EQ(static_cast<int>(bar.size()), count);
        EXPECT_EQ(bar.front()->x0, 64);
        EXPECT_EQ(bar.back()->x1, 637);
        const int width = 576 / count - 3;
        for (size_t i = 0; i < bar.size(); ++i) {
            EXPECT_EQ(bar[i]->y0, 466);
            EXPECT_EQ(bar[i]->height, 12);
            EXPECT_LE(std::abs(bar[i]->x1 - bar[i]->x0 - width), 1) << "id " << bar[i]->id;
            if (i > 0) {
                EXPECT_GT(bar[i]->id, bar[i - 1]->id);
                EXPECT_EQ(bar[i]->x0, bar[i - 1]->x1 + 3) << "id " << bar[i]->id;
            }
        }
    }
}

// Every row at both screen sizes: its centre hits it (the tall spot 34 lies behind the gauges on
// purpose), its scaled corners are inside (inclusive bounds, the earlier row winning a shared
// edge), one pixel beyond its right edge it is not hit, and turning off its condition hides it.
TEST(HudLayout, EveryRowHitsAtBothSizesWithInclusiveEdgesAndConditions) {
    const int sizes[2][2] = {{640, 480}, {1024, 768}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        for (int t = 0; t < kHudTableCount; ++t) {
            const HudLayoutEntry* table = hud_layout_table(t);
            for (const HudLayoutEntry* r = table; r->type != kHudRowEnd; ++r) {
                SCOPED_TRACE("table " + std::to_string(t) + " id " + std::to_string(r->id) + " at " + std::to_string(w));
                const HudHitContext on = all_on(*r);
                const HudRect rect = hud_row_rect(*r, w, h);
                const int cx = (rect.x0 + rect.x1) / 2, cy = (rect.y0 + std::min(rect.y1, h - 1)) / 2;
                if (r->id != 34) {
                    EXPECT_EQ(hud_layout_hit(table, cx, cy, w, h, on), r);
                }
                for (int corner = 0; corner < 4; ++corner) {
                    const int x = corner & 1 ? rect.x1 : rect.x0, y = corner & 2 ? rect.y1 : rect.y0;
                    const HudLayoutEntry* got = hud_layout_hit(table, x, y, w, h, on);
                    ASSERT_NE(got, nullptr);
                    EXPECT_LE(got - table, r - table) << "a later row took the corner";
                }
                const HudLayoutEntry* beyond = hud_layout_hit(table, rect.x1 + 1, cy, w, h, on);
                EXPECT_NE(beyond, r);
                // The row's own conditions.
                struct Off {
                    int32_t flag;
                    void (*clear)(HudHitContext&);
                } offs[] = {
                    {kHudFlagNidOn, [](HudHitContext& c) { c.nid_on = false; }},
                    {kHudFlagTacscanOn, [](HudHitContext& c) { c.tacscan_on = false; }},
                    {kHudFlagCvdOn, [](HudHitContext& c) { c.cvd_on = false; }},
                    {kHudFlagCheatDebug, [](HudHitContext& c) { c.cheat_debug = false; }},
                    {kHudFlagCommander, [](HudHitContext& c) { c.commander = false; }},
                    {kHudFlagShields, [](HudHitContext& c) { c.has_shields = false; }},
                    {kHudFlagCommandActive, [](HudHitContext& c) { c.command_active = false; }},
                    {kHudFlagCloakUsable, [](HudHitContext& c) { c.cloak_usable = false; }},
                    {kHudFlagWeaponsReady, [](HudHitContext& c) { c.weapons_ready = false; }},
                    {kHudFlagMainGunUsable, [](HudHitContext& c) { c.main_gun_usable = false; }},
                    {kHudFlagTacMenuAny, [](HudHitContext& c) { c.tacops_menu_state = 0; }},
                    {0x78000, [](HudHitContext& c) { c.tacops_menu_state = c.tacops_menu_state % 4 + 1; }},
                };
                for (const Off& o : offs) {
                    if (!(r->flags & o.flag)) continue;
                    HudHitContext off = on;
                    o.clear(off);
                    EXPECT_NE(hud_layout_hit(table, cx, cy, w, h, off), r) << "flag " << o.flag;
                }
                if (r->type >= kHudRowStore && r->type <= kHudRowProbe) {
                    HudHitContext collapsed = on;
                    collapsed.expanded = 0;
                    EXPECT_NE(hud_layout_hit(table, cx, cy, w, h, collapsed), r);
                }
                if (r->id == 160) {
                    HudHitContext unusable = on;
                    unusable.hyperspace_usable = false;
                    EXPECT_NE(hud_layout_hit(table, cx, cy, w, h, unusable), r);
                }
            }
        }
    }
}

int hit_id(const HudLayoutEntry* table, int x, int y, int w, int h, const HudHitContext& c) {
    const HudLayoutEntry* r = hud_layout_hit(table, x, y, w, h, c);
    return r ? r->id : 0;
}

TEST(HudLayout, EdgeCasesOfTheGeometry) {
    HudHitContext c;
    const HudLayoutEntry* station = hud_layout_table(kHudTableStation);
    const HudLayoutEntry* command = hud_layout_table(kHudTableCommand);
    // The station strip runs below the screen: the last pixel row still hits it.
    EXPECT_EQ(hit_id(station, 320, 479, 640, 480, c), 154);
    EXPECT_EQ(hit_id(station, 1022, 767, 1024, 768, c), 154);  // x 639 scales to 1022
    EXPECT_EQ(hit_id(station, 320, 469, 640, 480, c), 0);
    // Rows 39 (112..132) and 40 (132..152) share y 132: the earlier row wins at both sizes.
    EXPECT_EQ(hit_id(command, 20, 132, 640, 480, c), 39);
    EXPECT_EQ(hit_id(command, 20, 132 * 768 / 480, 1024, 768, c), 39);
    EXPECT_EQ(hit_id(command, 20, 133, 640, 480, c), 40);
    // Fighter boxes beyond the asset class's count are neither hit while expanded.
    c.expanded = kExpandFighters;
    c.fighters = 2;
    for (const HudLayoutEntry* r = command; r->type != kHudRowEnd; ++r) {
        if (r->type != kHudRowFighter) continue;
        const HudRect b = hud_row_rect(*r, 640, 480);
        const HudLayoutEntry* got = hud_layout_hit(command, b.x0 + 1, b.y0 + 1, 640, 480, c);
        EXPECT_EQ(got == r, r->id - 53 < 2) << r->id;
    }
    // The diagnostics spot only in cheat mode with the game log open; the subspace device only
    // when usable.
    EXPECT_NE(hit_id(command, 600, 20, 640, 480, c), 177);
    c.cheat_debug = true;
    EXPECT_EQ(hit_id(command, 600, 20, 640, 480, c), 177);
    EXPECT_EQ(hit_id(command, 15, 304, 640, 480, c), 34);
    c.hyperspace_usable = true;
    EXPECT_EQ(hit_id(command, 15, 304, 640, 480, c), 160);
}

// ---- The handler over a command craft ----

std::vector<int>& calls() {
    static std::vector<int> v;
    return v;
}
template <int N>
PopupMenu* fake(PopupMenu*, int) {
    calls().push_back(N);
    return nullptr;
}
// A fake that opens a real (empty) root menu.
PopupMenu* opening(PopupMenu*, int) {
    calls().push_back(-1);
    PopupMenu* m = new PopupMenu(kMenuNormal);
    popup_menu_open(nullptr, m, "Fake|Row", menu_x, menu_y, true);
    return m;
}

class HotspotTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        fleet_craft_records_init();
        saved_player = PlayerCraft;
        calls().clear();
        HotspotMenus& m = hotspot_menus();
        m = HotspotMenus{};
        m.command = fake<1>, m.reactor_state = fake<39>, m.shield_set = fake<41>, m.commlink = fake<154>;
        m.crew = fake<2110>, m.atv_crew = fake<3110>, m.fighter = fake<53>, m.diagnostic = fake<177>;
        m.thrust_set = fake<107>, m.select_craft = fake<17>;
        hotspot_state() = HotspotState{};
        HudPreview = PreviewMemory{};
        std::memset(PanelPopOutTimer, 0, sizeof PanelPopOutTimer);
        std::memset(GaugeLabelRequest, 0, sizeof GaugeLabelRequest);
        MouseX = MouseY = MouseButtons = 0;
        menu_buttons_previous = 0;
        Clock.frame_time = 100;
        Clock.blink750 = 0;
        Clock.paused = 0;
        ViewState = 0;
        TacOpsMenuState = 0;
        TacOpsMouseHold = 0;
        player.AssetClassCache = &asset;
        player.WeaponPodSlot.fill(9999);  // every store place empty
        player.MineSlot.fill(9999);
        gamer = &player;
    }
    void TearDown() override {
        popup_menu_close_all();
        delete status_panel;
        status_panel = nullptr;
        hover_help = nullptr;
        hotspot_menus_reset();
        ots_launch_services_reset();
        PlayerCraft = saved_player;
        gamer = nullptr;
        ViewState = 0;
        ActiveScreen = kScreenFlight;
        ReturnScreen = 0;
        CommlinkLetter[0] = 0;
        Clock.frame_time = 100;
        Clock.blink750 = 0;
        Clock.paused = 0;
        TacOpsMenuState = 0;
        HudTest::TearDown();
    }
    FleetCraftRecord& fly(int slot) {
        FleetCraftRecord& c = fleet_craft(slot);
        fleet_craft_hud_reset(c);
        c.region = &region;
        PlayerCraft = &c;
        return c;
    }
    // One frame with the pointer at the centre of the row of that id (first in the table) or at
    // (x, y) and the buttons.
    void Frame(int x, int y, int buttons = 0, int frame_ms = 100) {
        MouseX = x, MouseY = y, MouseButtons = buttons;
        Clock.frame_time = frame_ms;
        hud_hotspots();
    }
    std::pair<int, int> Centre(int table, int id) {
        for (const HudLayoutEntry* r = hud_layout_table(table); r->type != kHudRowEnd; ++r)
            if (r->id == id) {
                const HudRect b = hud_row_rect(*r, 640, 480);
                return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
            }
        ADD_FAILURE() << "no id " << id;
        return {0, 0};
    }
    void At(int table, int id, int buttons = 0, int frame_ms = 100) {
        const auto [x, y] = Centre(table, id);
        Frame(x, y, buttons, frame_ms);
    }
    int Hovered() const { return hotspot_state().hovered ? hotspot_state().hovered->id : 0; }
    // Red line vertices sent to the device.
    int RedVertices() {
        g2d_end();
        int n = 0;
        for (const auto& d : dev().draws())
            for (size_t i = 0; i + sizeof(ScreenVertex) <= d.vertices.size(); i += sizeof(ScreenVertex)) {
                ScreenVertex v;
                std::memcpy(&v, d.vertices.data() + i, sizeof v);
                n += v.colour == 0xFFFF0000u;
            }
        return n;
    }

    RegionRecord region;
    AssetClass asset;
    PlayerRecord player;
    DynamicObject* saved_player = nullptr;
};

TEST_F(HotspotTest, HelpShowsAfterTheRestDelayAndMovementRestartsIt) {
    fly(0);
    At(kHudTableCommand, 39);
    EXPECT_EQ(Hovered(), 39);
    EXPECT_EQ(hover_help, nullptr);
    for (int i = 0; i < 3; ++i) At(kHudTableCommand, 39);  // 400, 300, 200 ... left
    EXPECT_EQ(hover_help, nullptr);
    At(kHudTableCommand, 39);
    At(kHudTableCommand, 39);
    ASSERT_NE(hover_help, nullptr);
    EXPECT_STREQ(hover_help, " Nuclear Reactor Output Level ");
    hover_help = nullptr;
    // One pixel restarts the delay.
    const auto [x, y] = Centre(kHudTableCommand, 39);
    Frame(x + 1, y);
    EXPECT_EQ(hover_help, nullptr);
    // A long frame shows it on the next frame without movement.
    Frame(x + 1, y, 0, 600);
    EXPECT_STREQ(hover_help, " Nuclear Reactor Output Level ");
    hover_help = nullptr;
    // A row without help never shows any.
    asset.fighters = {&asset};
    fleet_craft(0).expanded_groups = kExpandFighters;
    for (int i = 0; i < 6; ++i) At(kHudTableCommand, 53);
    EXPECT_EQ(Hovered(), 53);
    EXPECT_EQ(hover_help, nullptr);
}

TEST_F(HotspotTest, OneCommandPerPressAndASecondButtonIsANewClick) {
    fly(0);
    At(kHudTableCommand, 39);
    At(kHudTableCommand, 39, 1);
    At(kHudTableCommand, 39, 1);
    At(kHudTableCommand, 39, 1);
    EXPECT_EQ(calls(), std::vector<int>{39});
    At(kHudTableCommand, 39, 3);  // right pressed while left is held
    EXPECT_EQ(calls(), (std::vector<int>{39, 39}));
    At(kHudTableCommand, 39, 0);
    At(kHudTableCommand, 41, 1);
    EXPECT_EQ(calls(), (std::vector<int>{39, 39, 41}));
    // A press over no hot spot opens the command menu; a right press alone is no click.
    Frame(320, 200, 0);
    Frame(320, 200, 1);
    EXPECT_EQ(calls().back(), 1);
}

TEST_F(HotspotTest, WithAMenuOpenNoHotSpotIsHitAndTheClosingFrameDrawsNothing) {
    fly(0);
    hotspot_menus().reactor_state = opening;
    At(kHudTableCommand, 39);
    At(kHudTableCommand, 39, 1);
    ASSERT_NE(menu_root, nullptr);
    At(kHudTableCommand, 41, 0);
    EXPECT_EQ(Hovered(), 0) << "hot spots are not hit while a menu is open";
    EXPECT_EQ(GaugeLabelRequest[kLabelShield], 0);
    // A click outside the menu lets the chain go; the frame in which it goes draws no feedback.
    for (int i = 0; i < 6 && menu_root; ++i) {
        GaugeLabelRequest[kLabelShield] = 0;
        At(kHudTableCommand, 41, i % 2 ? 0 : 1);
    }
    ASSERT_EQ(menu_root, nullptr);
    EXPECT_EQ(GaugeLabelRequest[kLabelShield], 0);
    At(kHudTableCommand, 41, 0);
    EXPECT_EQ(GaugeLabelRequest[kLabelShield], 1) << "the next frame hovers again";
}

TEST_F(HotspotTest, CommandsByIdAndKind) {
    FleetCraftRecord& c = fly(0);
    // Display switches: the NID area flips the display, its select button switches it on and
    // focuses it.
    At(kHudTableCommand, 101);  // the area row comes first
    At(kHudTableCommand, 101, 1);
    EXPECT_EQ(c.nid_on, 0);
    EXPECT_EQ(Hovered(), 101);
    Frame(580, 305, 0);  // the NID select button
    Frame(580, 305, 1);
    EXPECT_EQ(c.nid_on, 1);
    EXPECT_EQ(c.hud_focus, 1);
    Frame(580, 305, 0);
    // The autopilot button cycles off, on, AI control, off.
    const uint8_t seen[] = {kAutopilotEngaged, kAutopilotEngaged | kAutopilotReviews, 0};
    for (uint8_t bits : seen) {
        At(kHudTableCommand, 50, 1);
        At(kHudTableCommand, 50, 0);
        EXPECT_EQ(c.autopilot_bits, bits);
    }
    // Key posts (the disruptor's button needs ready weapons: the tractor's is there).
    key_flush();
    At(kHudTableCommand, 48, 1);
    At(kHudTableCommand, 48, 0);
    EXPECT_EQ(key_next(), 20);
    // The commlink strip opens the commlink menu.
    At(kHudTableCommand, 154, 1);
    EXPECT_EQ(calls().back(), 154);
    At(kHudTableCommand, 154, 0);
    // Weapons Control expands the store boxes.
    At(kHudTableCommand, 158, 1);
    EXPECT_EQ(c.expanded_groups & kExpandStores, kExpandStores);
    EXPECT_EQ(TacOpsMouseHold, 1);
    // The crew button opens the shuttle's or the ground vehicle's crew menu by kind.
    fly(17).is_shuttle = 1;
    At(kHudTableShuttle, 110, 0);
    At(kHudTableShuttle, 110, 1);
    fly(33);
    At(kHudTableOtherCraft, 110, 0);
    At(kHudTableOtherCraft, 110, 1);
    EXPECT_EQ(calls().back(), 3110);
    EXPECT_EQ(calls()[calls().size() - 2], 2110);
}

TEST_F(HotspotTest, NotAvailableRowsDoNothingAndBlinkTheirCross) {
    FleetCraftRecord& c = fly(1);  // a fighter: the probe link page is "(N/A)"
    At(kHudTableFighter, 167);
    EXPECT_EQ(Hovered(), 167);
    EXPECT_GT(RedVertices(), 0);
    const uint8_t page = c.nid_page;
    At(kHudTableFighter, 167, 1);
    EXPECT_EQ(TacOpsMouseHold, 0);
    EXPECT_EQ(c.nid_page, page);
    // No cross during the blink phase.
    Clock.blink750 = 1;
    dev().clear_record();
    At(kHudTableFighter, 167, 0);
    EXPECT_EQ(RedVertices(), 0);
}

TEST_F(HotspotTest, ScreenWordsAndTheLetterTextCutToItsBuffer) {
    FleetCraftRecord& c = fly(0);
    region.name = "A LONG REGION NAME";
    ViewState = 32;
    TacOpsMenuState = 1;
    At(kHudTableTacOps, 7);
    At(kHudTableTacOps, 7, 1);
    EXPECT_EQ(ActiveScreen, 8);
    EXPECT_EQ(ReturnScreen, kScreenFlight);
    EXPECT_EQ(ViewState, 32);
    EXPECT_EQ(std::strlen(CommlinkLetter), sizeof CommlinkLetter - 1);
    EXPECT_EQ(CommlinkLetter[0], 'A');
    (void)c;
}

TEST_F(HotspotTest, PreviewsAreSavedOnceAndGivenBack) {
    FleetCraftRecord& c = fly(0);
    c.cvd_page = 5;
    At(kHudTableCommand, 169);  // CVD page 0
    EXPECT_EQ(c.cvd_page, 0);
    At(kHudTableCommand, 170);  // straight on to page 1: the first saved page stays saved
    EXPECT_EQ(c.cvd_page, 1);
    EXPECT_EQ(HudPreview.cvd_page, 5);
    Frame(320, 200);
    EXPECT_EQ(c.cvd_page, 5);
    EXPECT_EQ(HudPreview.cvd_page, -1);
    // A click on a page button keeps it.
    At(kHudTableCommand, 170, 1);
    Frame(320, 200, 0);
    EXPECT_EQ(c.cvd_page, 1);
    // Air targets in space: a red cross and no preview; on a surface the mode is previewed and
    // given back.
    c.tacscan_mode = 2;
    dev().clear_record();
    At(kHudTableCommand, 162);
    EXPECT_EQ(c.tacscan_mode, 2);
    EXPECT_GT(RedVertices(), 0);
    region.surface = 7;
    At(kHudTableCommand, 162);
    EXPECT_EQ(c.tacscan_mode, 0);
    Frame(320, 200);
    EXPECT_EQ(c.tacscan_mode, 2);
    // The stores manifest without an object target: a red cross, no preview.
    dev().clear_record();
    At(kHudTableCommand, 171);
    EXPECT_EQ(c.cvd_page, 1);
    EXPECT_GT(RedVertices(), 0);
}

TEST_F(HotspotTest, PopOutBitsAndTimers) {
    FleetCraftRecord& c = fly(0);
    c.panel_display = 0x1;  // left column hidden
    At(kHudTableCommand, 39);
    EXPECT_EQ(c.panel_popout & 0x2, 0x2);
    EXPECT_EQ(PanelPopOutTimer[1], 750);
    panel_popout_tick(&c, 700);
    EXPECT_EQ(c.panel_popout & 0x2, 0x2);
    panel_popout_tick(&c, 100);
    EXPECT_EQ(c.panel_popout & 0x2, 0);
    // A row on screen sets nothing.
    c.panel_display = 0x3;
    At(kHudTableCommand, 40);
    EXPECT_EQ(c.panel_popout, 0);
    // The fighter's shield row (0x202) sets the bit without a timer of its own.
    FleetCraftRecord& f = fly(1);
    f.panel_display = 0x1;
    f.shield_max = 100;
    At(kHudTableFighter, 41);
    EXPECT_EQ(f.panel_popout & 0x2, 0x2);
    EXPECT_EQ(PanelPopOutTimer[1], 0);
    panel_popout_tick(&f, 1000);
    EXPECT_EQ(f.panel_popout & 0x2, 0x2) << "stays until the group's timer next runs out";
    // The gauge rows ask for their labels.
    EXPECT_EQ(GaugeLabelRequest[kLabelShield], 1);
}

TEST_F(HotspotTest, StatusStoreAndProbeBoxTexts) {
    FleetCraftRecord& c = fly(0);
    c.names[0] = c.names[1] = "Valiant";
    region.name = "Sol IIIZ";
    c.shield = 10, c.hull = 20, c.integrity = 30;
    c.autopilot_bits = kAutopilotEngaged;
    c.view.heading = 16384;  // a quarter turn
    c.velocity = {0, 0, 0};
    asset.name = "Corvette";
    const std::vector<std::string> lines = craft_status_lines(c);
    auto has = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) != lines.end(); };
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("Command Craft "), std::string::npos);
    EXPECT_NE(lines[0].find("Status"), std::string::npos);
    EXPECT_TRUE(has("A/P: On\t  \tCONTROL: Direct "));
    EXPECT_TRUE(has("Location: Sol III"));
    EXPECT_TRUE(has("SHE:10 \tHUL:20 \tINT:30"));
    EXPECT_TRUE(has("Hdg:090 \tSpd:0 \tAlt:------"));
    EXPECT_TRUE(has("HJ: 100%\tSpd: 0000\t ")) << "a recharge time of 0 reads full";
    // A long name is cut, never overruns its line.
    c.names[0] = c.names[1] = std::string(1000, 'N');
    for (const std::string& l : craft_status_lines(c)) EXPECT_LT(l.size(), 256u);
    // Cloak text: minutes and seconds, the colon blinking, the last ten seconds only in the
    // blink phase, "--:--" uncloaked.
    c.cloak = kCloakOn;
    c.cloak_time = 75000;
    EXPECT_EQ(cloak_text(c, false), "01:15");
    EXPECT_EQ(cloak_text(c, true), "01 15");
    c.cloak_time = 9000;
    EXPECT_EQ(cloak_text(c, false), "");
    EXPECT_EQ(cloak_text(c, true), "00 09");
    c.cloak = kCloakOff;
    EXPECT_EQ(cloak_text(c, false), "--:--");
    // An empty store box reads " EMPTY " on colour 4.
    int background = 0;
    EXPECT_EQ(store_box_text(c, 3, &background), " EMPTY ");
    EXPECT_EQ(background, 4);
    // Probe boxes: empty, ready, and out without an object.
    c.probe_slots[2].state = 0;
    EXPECT_EQ(probe_box_lines(c, 2, &background), std::vector<std::string>{" EMPTY "});
    EXPECT_EQ(background, 4);
    c.probe_slots[2].state = 1;
    // The probe's text and number, no range for an empty item (no language file: the key shows).
    EXPECT_EQ(probe_box_lines(c, 2, &background), std::vector<std::string>{" INFO_PROBE 3  "});
    EXPECT_EQ(background, 15);
    c.probe_slots[2].state = 2;
    EXPECT_TRUE(probe_box_lines(c, 2, &background).empty());
    DynamicObject probe;
    probe.flags = kFlagRegionObject | kFlagDynamic;
    probe.region = &region;
    probe.shield = 1, probe.hull = 2, probe.integrity = 3;
    c.probe_slots[2].probe = &probe;
    c.probe_slots[2].item = 197;
    c.probe_slots[2].spare = 4;
    const std::vector<std::string> p = probe_box_lines(c, 2, &background);
    ASSERT_GE(p.size(), 4u);
    EXPECT_EQ(p[1], "-");
    EXPECT_NE(std::find(p.begin(), p.end(), "SHE:1 HUL:2 INT:3"), p.end());
    EXPECT_NE(p.back().find(": 4/6"), std::string::npos) << p.back();
}

TEST_F(HotspotTest, HoveringAnActiveCraftBuildsOneStatusBoxAFrame) {
    FleetCraftRecord& c = fly(0);
    c.names[0] = c.names[1] = "Valiant";
    At(kHudTableCommand, 52);
    ASSERT_NE(status_panel, nullptr);
    PopupMenu* first = status_panel;
    EXPECT_EQ(first->items[0].kind, kRowItem);
    At(kHudTableCommand, 52);
    EXPECT_EQ(status_panel, first) << "nothing is built while one exists";
    // The command craft aboard (not in the world) shows nothing.
    delete status_panel;
    status_panel = nullptr;
    c.region = nullptr;
    At(kHudTableCommand, 52);
    EXPECT_EQ(status_panel, nullptr);
}

TEST_F(HotspotTest, HoveredGaugeShowsItsLabelOnceInsteadOfItsBar) {
    resource_file_reader_set([](const char*, size_t*) -> const uint8_t* { return nullptr; });
    FleetCraftRecord& c = fly(1);  // a fighter: the hyperdrive row is its third
    c.hull_max = c.hull = 100;
    c.engines_running = 1;
    int colour = 0;
    EXPECT_EQ(gauge_label_text(c, GaugeRow::Hyperdrive, &colour), "ENGINE: ON");
    EXPECT_EQ(colour, 10);
    c.iod_level = 3;
    EXPECT_EQ(gauge_label_text(c, GaugeRow::MainGun, &colour), "PWR:30%");
    EXPECT_EQ(colour, 79) << "weapons not armed";
    At(kHudTableFighter, 44);
    ASSERT_EQ(GaugeLabelRequest[kLabelHyperdrive], 1);
    gfx->BeginScene();
    TextQueue.clear();
    Placement camera;
    cockpit_hud_draw(camera, &region);
    bool shown = false;
    for (const TextItem& t : TextQueue) shown |= t.text == "ENGINE: ON";
    gfx->EndScene();
    EXPECT_TRUE(shown);
    EXPECT_EQ(GaugeLabelRequest[kLabelHyperdrive], 0) << "the gauge column clears the request";
}

TEST_F(HotspotTest, StoreBoxClicksAndCraftBoxHover) {
    FleetCraftRecord& c = fly(0);
    c.expanded_groups = kExpandStores | kExpandFighters;
    c.weapon_locks[0].slot = 4;
    selected_store_slot = 7;
    At(kHudTableCommand, 114);
    At(kHudTableCommand, 114, 1);
    EXPECT_EQ(c.weapon_locks[0].slot, -1) << "an empty store clears the weapon selection";
    EXPECT_EQ(selected_store_slot, 7);
    At(kHudTableCommand, 114, 0);
    // With the command craft out in space, a fighter box of an aboard fighter names the fighter
    // beside the pointer; a click opens its menu with the craft index set.
    c.in_service = kCraftOut;
    AssetClass fighter_class;
    fighter_class.name = "Lancer";
    asset.fighters = {&fighter_class, &fighter_class};
    gfx->BeginScene();
    TextQueue.clear();
    At(kHudTableCommand, 54);
    bool named = false;
    for (const TextItem& t : TextQueue) named |= t.text == " Lancer ";
    gfx->EndScene();
    EXPECT_TRUE(named);
    EXPECT_EQ(HoveredCraftClass[0], nullptr) << "a name without a class leaves it unset";
    At(kHudTableCommand, 54, 1);
    EXPECT_EQ(calls().back(), 53);
    EXPECT_EQ(HotspotCraftIndex, 1);
    EXPECT_EQ(hotspot_state().subject, &fleet_craft(2));
    // The fleet menus act on that fighter of the fighter panel.
    EXPECT_EQ(craft_first, 1);
    EXPECT_EQ(craft_last, 1);
    EXPECT_EQ(hud_selected_craft, &fleet_craft(2));
    EXPECT_EQ(hud_craft_panel, 1);
    // Beyond the class's two fighters no box is hit.
    At(kHudTableCommand, 55, 0);
    EXPECT_NE(Hovered(), 55);
}

// ---- The OTS launch with fakes ----

struct OtsLog {
    std::vector<std::string> steps;
    DynamicObject made;
    bool refuse = false, empty = false;
};
OtsLog* g_log = nullptr;

TEST_F(HotspotTest, OtsLaunchSequence) {
    FleetCraftRecord& c = fly(0);
    OtsLog log;
    log.made.flags = kFlagRegionObject | kFlagDynamic;
    g_log = &log;
    OtsLaunchServices& s = ots_launch_services();
    s.deploy = [](int) {
        g_log->steps.push_back("deploy");
        return !g_log->refuse;
    };
    s.create = [](RegionRecord*, int type, int, RegionObject*, DynamicObject*, int) -> RegionObject* {
        g_log->steps.push_back("create " + std::to_string(type));
        return &g_log->made;
    };
    s.stores_rebuild = [](FleetCraftRecord*) { g_log->steps.push_back("rebuild"); };
    s.effect = [](const char* w) { g_log->steps.push_back(w); };
    s.message = [](int, const char*, const char* voice, int32_t, int, int) { g_log->steps.push_back(voice); };
    s.stores_empty = [](const FleetCraftRecord*) { return g_log->empty; };
    s.voice = [](const char* w, int32_t) { g_log->steps.push_back(w); };
    s.reload_pod = [](int kind) { g_log->steps.push_back("reload " + std::to_string(kind)); };
    s.stock_adjust = [](int item, int d) { g_log->steps.push_back("stock " + std::to_string(item) + " " + std::to_string(d)); };
    RegionRecord surface;
    TacOpsRegion = &surface;
    TacOpsDetonationPoint = {1, 2, 3};
    special_weapon_slot = 3;
    tacops_special_state = 1;
    log.empty = true;
    ots_launch();
    EXPECT_EQ(log.steps, (std::vector<std::string>{"create 4", "rebuild", "MISSILE_LAUNCH3.WAV", "ZQV86WTO.WAV",
                                                   "ZQV28.WAV", "reload 3"}));
    EXPECT_EQ(log.made.order, kOrderEnterAtmosphere);
    EXPECT_EQ(log.made.dest_region, &surface);
    EXPECT_EQ(log.made.offset_point.z, 3);
    EXPECT_EQ(special_weapon_slot, -1);
    EXPECT_EQ(tacops_special_state, 0);
    // Kind 20: its own deployment first; a refusal stops before anything is made.
    log.steps.clear();
    log.refuse = true;
    special_weapon_slot = 20;
    tacops_special_state = 1;
    ots_launch();
    EXPECT_EQ(log.steps, std::vector<std::string>{"deploy"});
    EXPECT_EQ(tacops_special_state, 0);
    log.steps.clear();
    log.refuse = false;
    log.empty = false;
    special_weapon_slot = 20;
    ots_launch();
    EXPECT_EQ(log.steps.back(), "stock 379 -1");
    TacOpsRegion = nullptr;
    g_log = nullptr;
    (void)c;
}

}  // namespace

namespace {

// ADD and DEL on the map's waypoint page edit the queue of the craft chosen under Select Craft,
// with or without an object selected on the map, and leave the selected object's own queue alone.
TEST_F(HotspotTest, AddAndDelEditTheChosenCraftsQueue) {
    struct Case {
        const char* what;
        int id;
        bool selection;
        int chosen_before;  // entries in the chosen craft's queue
        int chosen_after;
    };
    const Case cases[] = {
        {"ADD, nothing selected", 21, false, 1, 2},
        {"ADD, another craft selected", 21, true, 1, 2},
        {"ADD to an empty queue", 21, true, 0, 1},
        {"DEL, nothing selected", 22, false, 2, 1},
        {"DEL, another craft selected", 22, true, 2, 1},
    };
    fly(0);
    player.Career = 0;  // a Commander with the command craft in the world may choose craft
    constexpr int kChosen = 5, kOther = kSlotFirstShuttle + 2;
    FleetCraftRecord& other = fleet_craft(kOther);
    ViewState = 32;
    TacOpsMenuState = 2;
    for (const Case& c : cases) {
        order_queues_reset();
        OrderQueue* chosen = order_queue_table() + kChosen;
        OrderQueue* selected = order_queue_table() + kOther;
        for (int i = 0; i < c.chosen_before; ++i) order_queue_insert(chosen);
        order_queue_insert(selected);
        TacOpsCraftSlot = kChosen;
        TacOpsSelected = c.selection ? &other : nullptr;
        HudLayoutEntry row{};
        row.id = c.id;
        hotspot_command(row);
        EXPECT_EQ(order_queue_count(chosen), c.chosen_after) << c.what;
        EXPECT_EQ(order_queue_count(selected), 1) << c.what;
        EXPECT_EQ(TacOpsCraftSlot, kChosen) << c.what;
    }
    TacOpsSelected = nullptr;
    TacOpsCraftSlot = 0;
    order_queues_reset();
}

}  // namespace
