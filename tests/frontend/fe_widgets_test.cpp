// Input state, the icon menu bar, popup lists and state sprites of the management screens.
#include "fe_fixture.h"

#include <set>

#include "frontend/fe_background.h"
#include "frontend/fe_input.h"
#include "frontend/fe_widgets.h"
#include "frontend/frontend.h"
#include "player/player.h"
#include "core/flight_state.h"
#include "core/game_exit.h"
#include "core/input_state.h"

namespace {

// Drives the widgets of the management screens with scripted mouse reads and queued keys, then
// checks return values, screen pixels and shared input state. SetUp loads the shared pictures and
// clears the menu lock, button latch and modifier flags, which are globals the widgets read and
// one test could leave set for the next. Tests of the blocking widgets queue the whole mouse
// script first and then call the widget, which consumes it until it returns. What shows only while
// a widget is open is sampled by an idle callback that runs inside its loop.
class WidgetTest : public fetest::PlayerFrontEndTest {
protected:
    void SetUp() override {
        PlayerFrontEndTest::SetUp();
        frontend_assets_load();
        // Popup sizes are derived from the selected font, so the expected widths and line heights
        // in the popup tests hold only with this one.
        plat::kit2d().font_select(font_);
        IconMenuLocked = 0;
        ButtonLatch = 0;
        ShiftFlag = AltFlag = CtrlFlag = 0;
    }
    void TearDown() override {
        frontend_assets_free();
        // Idle callbacks set by the tests capture a local set by reference; dropping the callback
        // here keeps it from running after that set is gone.
        screen_loop_set_idle({});
        IconMenuLocked = 0;
        ShiftFlag = AltFlag = CtrlFlag = 0;
        PlayerFrontEndTest::TearDown();
    }
    // The mouse rests on item `item` of the icon strip, clicks and lets go.
    void click_strip_item(int item) {
        // The 5 rows added put the mouse inside the item instead of on its edge. Item -1 gives a
        // row above the first item.
        const int row = kIconStripRow + kIconFirstItem + kIconItemHeight * item + 5;
        // The long rest with no button down gives the strip time to unroll before the press.
        // mouse() takes the row first, whereas rgb_at() takes the column first.
        mouse(row, 500, 0, 150);
        mouse(row, 500, 1, 1);
        mouse(row, 500, 0, 2);
    }
};

TEST_F(WidgetTest, IconMenuEntriesFollowThePlayer) {
    struct Case {
        const char* what;
        int32_t kind;
        const char* docked;
        const char* asset;
        uint16_t game_type;
        int32_t sub_kind;
        int state;
    };
    // Docking moves kind 0 from state 0 to 1, kind 1 from 4 to 2 and kind 2 from 2 to 3. The asset
    // name "none" matches in any letter case and gives state 4 even when docked. Game type 2 gives
    // state 5 only with sub-kind 0; sub-kinds 1 and 2 fall back to the ordinary rules.
    const Case cases[] = {
        {"capital ship in space", 0, "", "KORVANE", 0, 0, 0},
        {"capital ship docked", 0, "ASHBY DOCK", "KORVANE", 0, 0, 1},
        {"flight craft in space", 1, "", "KORVANE", 0, 0, 4},
        {"flight craft docked", 1, "ASHBY DOCK", "KORVANE", 0, 0, 2},
        {"shuttle in space", 2, "", "KORVANE", 1, 0, 2},
        {"shuttle docked", 2, "ASHBY DOCK", "KORVANE", 1, 0, 3},
        {"ground vehicle", 3, "ASHBY DOCK", "KORVANE", 0, 0, 2},
        {"no vehicle", 4, "", "KORVANE", 0, 0, 4},
        {"no ship at all", 0, "ASHBY DOCK", "nOnE", 0, 0, 4},
        {"arcade combat", 0, "ASHBY DOCK", "KORVANE", 2, 0, 5},
        {"training academy", 0, "", "KORVANE", 2, 1, 0},
        {"instant action docked", 0, "ASHBY DOCK", "KORVANE", 2, 2, 1},
    };
    // Screen numbers in strip order, indexed by state, so an item's position decides which screen
    // a click opens. State 3 is state 2 with screen 9 put in before 8; state 1 also gains 9 but
    // loses 11, so it stays at eight entries like state 0.
    const std::vector<int> states[6] = {{20, 18, 19, 8, 11, 10, 17, 7}, {20, 18, 19, 9, 8, 10, 17, 7},
                                        {20, 18, 8, 10, 17, 7},        {20, 18, 9, 8, 10, 17, 7},
                                        {20, 8, 10, 17, 7},            {20}};
    for (const Case& c : cases) {
        player_.PlayerCraftGroup = c.kind;
        player_.DockLocation = c.docked;
        player_.AssetClass = c.asset;
        player_.GameType = c.game_type;
        player_.ArcadeMode = c.sub_kind;
        EXPECT_EQ(icon_menu_state(), c.state) << c.what;
        EXPECT_EQ(icon_menu_entries(c.state), states[c.state]) << c.what;
    }
    // One past the last state gives an empty list, not a read beyond the table.
    EXPECT_TRUE(icon_menu_entries(6).empty());
}

TEST_F(WidgetTest, IconMenuUnrollsAndGivesTheClickedScreen) {
    struct Case {
        const char* what;
        int32_t kind;
        int32_t sub_kind;
        int item;
        int screen;
    };
    // With kind 0 in space the entries are those of state 0, so item 1 is screen 18, item 3 is 8
    // and item 7 is 7. A click above the first item is taken as item 0, which is screen 20 in
    // state 4.
    const Case cases[] = {
        {"logistics of the capital ship", 0, 0, 1, 18},
        {"last entry: options", 0, 0, 7, 7},
        {"navigation", 0, 0, 3, 8},
        {"navigation refused to a sub-kind other than 0", 0, 1, 3, -1},
        {"above the first item: the first", 4, 0, -1, 20},
    };
    for (const Case& c : cases) {
        player_.PlayerCraftGroup = c.kind;
        player_.ArcadeMode = c.sub_kind;
        // Steps a previous case left unread would otherwise be played into this one.
        script_.clear();
        std::set<uint32_t> seen;
        // The strip is gone again by the time IconMenu returns, so its pixel can be caught only
        // from inside the menu's loop.
        screen_loop_set_idle([&seen] { seen.insert(rgb_at(500, 70)); });
        click_strip_item(c.item);
        EXPECT_EQ(IconMenu(), c.screen) << c.what;
        EXPECT_TRUE(seen.count(0x203040) || seen.count(0x4080C0)) << c.what << ": the strip never showed";
        EXPECT_EQ(rgb_at(500, 70), 0u) << c.what << ": the screen under the strip is put back";
    }
}

TEST_F(WidgetTest, IconMenuStaysShutWhenLockedOrOutsideItsZone) {
    // The mouse is inside the zone with the button down, so the lock alone can account for the
    // refusal.
    mouse(60, 500, 1, 5);
    IconMenuLocked = 1;
    EXPECT_EQ(IconMenu(), -1);
    EXPECT_EQ(reads_, 0) << "a locked bar reads nothing";
    IconMenuLocked = 0;
    // Where the event loop calls in (column 392 on) but left of the strip: nothing opens.
    script_.clear();
    mouse(30, 400, 0, 5);
    // Counting starts after the script is queued: a single read is enough for the menu to see that
    // the mouse is off the strip.
    reads_ = 0;
    EXPECT_EQ(IconMenu(), -1);
    EXPECT_EQ(reads_, 1);
    EXPECT_EQ(rgb_at(500, 55), 0u) << "no strip drawn";
    // Leaving the zone while it unrolls closes it with -1 and restores the screen.
    script_.clear();
    // Twenty reads inside the zone start the unrolling; column 300 then lies outside it.
    mouse(60, 500, 0, 20);
    mouse(60, 300, 0, 5);
    EXPECT_EQ(IconMenu(), -1);
    EXPECT_EQ(rgb_at(500, 70), 0u);
}

TEST_F(WidgetTest, EventLoopOpensTheScreenChosenOnTheBar) {
    // In state 0 item 4 is screen 11, the one already active, so the loop reports -1 as if nothing
    // had been chosen. Item 6 is screen 17 and is returned.
    ActiveScreen = 11;
    player_.PlayerCraftGroup = 0;
    mouse(40, 500, 0, 1);  // onto the bar's tab, then down the strip
    click_strip_item(4);   // roster is the current screen: nothing to switch to
    mouse(200, 100, 0, 3);
    EXPECT_EQ(screen_loop_run(kLoopIconMenu | kLoopOnePass), -1);
    script_.clear();
    mouse(40, 500, 0, 1);
    click_strip_item(6);
    EXPECT_EQ(screen_loop_run(kLoopIconMenu | kLoopOnePass), 17);
    // ActiveScreen is a global that this fixture's TearDown does not reset.
    ActiveScreen = 20;
}

TEST_F(WidgetTest, PopupGeometry) {
    auto many = [](int n) { return std::vector<std::string>(static_cast<size_t>(n), "ITEM"); };
    struct Case {
        const char* what;
        std::vector<std::string> items;
        // Anchor 0 keeps the given column as the left edge. Anchor 1 opens leftwards: from column
        // 400 with width 50, one list column starts at 400 - 52 = 348 and two at 400 - 104 = 296.
        // Width -1 asks for a width taken from the widest text: five characters of 6 make 30, and
        // the result is 50.
        int row, column, anchor, width;
        int rows_per_column, columns, left, item_width;
        std::vector<int> shown;
    };
    // Test font: 12 rows high (lines of 14), 6 columns a character; corners 8 rows.
    const Case cases[] = {
        {"fits in one column", many(10), 100, 200, 0, 80, 10, 1, 200, 80, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"30 items from row 100 split", many(30), 100, 200, 0, 80, 24, 2, 200, 80, {}},
        {"exact multiple: no empty column", many(48), 100, 200, 0, 80, 24, 2, 200, 80, {}},
        {"opens to the left", many(3), 100, 400, 1, 50, 3, 1, 348, 50, {0, 1, 2}},
        {"split, to the left", many(30), 100, 400, 1, 50, 24, 2, 296, 50, {}},
        {"width from the widest text", {"AB", "", "ABCDE", ""}, 50, 10, 0, -1, 2, 1, 10, 50, {0, 2}},
        {"near the bottom: one line a column", many(3), 470, 10, 0, 40, 1, 3, 10, 40, {0, 1, 2}},
    };
    // At 24 lines a column, 30 items need two columns and 48 fill exactly two with no third. Blank
    // items take no line, so four items with two blanks give two rows. Close to the bottom a
    // column still keeps at least one line.
    for (const Case& c : cases) {
        const PopupGeometry g = popup_geometry(c.items, c.row, c.column, c.anchor, c.width);
        EXPECT_EQ(g.line_height, 14) << c.what;
        EXPECT_EQ(g.rows_per_column, c.rows_per_column) << c.what;
        EXPECT_EQ(g.columns, c.columns) << c.what;
        EXPECT_EQ(g.column, c.left) << c.what;
        EXPECT_EQ(g.width, c.item_width) << c.what;
        // An empty list in the table means the shown items are not compared for that case, not
        // that none are expected.
        if (!c.shown.empty()) EXPECT_EQ(g.shown, c.shown) << c.what;
    }
    EXPECT_TRUE(popup_geometry({"", ""}, 100, 100, 0, -1).shown.empty());
}

TEST_F(WidgetTest, PopupListReturnsThePositionInTheGivenItems) {
    const std::vector<std::string> items = {"", "ALPHA", "", "BETA"};
    // Lines start below the top band (2 corner heights): row 100 + 16; BETA is the second line.
    const int beta_row = 116 + 14 + 5;
    std::set<uint32_t> seen;
    screen_loop_set_idle([&seen] { seen.insert(rgb_at(112, 116 + 14 + 3)); });
    mouse(beta_row, 110, 0, 3);
    mouse(beta_row, 110, 1, 1);
    mouse(beta_row, 110, 0, 2);
    EXPECT_EQ(PopupList(items, 100, 100, 0, -1), 3);
    EXPECT_TRUE(seen.count(0xFFFF00)) << "the item under the mouse is drawn yellow";
    EXPECT_EQ(rgb_at(112, 119), 0u) << "the background is put back";

    script_.clear();
    mouse(130, 110, 0, 2);
    mouse(300, 300, 0, 2);
    EXPECT_EQ(PopupList(items, 100, 100, 0, -1), -1) << "leaving the list";
    EXPECT_EQ(PopupList({"", ""}, 100, 100, 0, -1), -1) << "nothing to show";

    // With two list columns, the second column's first line is item 24 of the shown ones.
    std::vector<std::string> many(30, "X");
    // No item is blank here, so shown and given positions agree: column 2 starts at 24 and its
    // second line is 25.
    many[25] = "PICK";
    script_.clear();
    mouse(100 + 16 + 1 * 14 + 5, 100 + 41 + 10, 0, 3);  // column 2 (width 40 + 1 apart), line 2
    mouse(100 + 16 + 1 * 14 + 5, 100 + 41 + 10, 1, 1);
    mouse(100 + 16 + 1 * 14 + 5, 100 + 41 + 10, 0, 2);
    EXPECT_EQ(PopupList(many, 100, 100, 0, 40), 25);
}

TEST_F(WidgetTest, ClickCodeLatchesUntilTheButtonStateChanges) {
    const int buttons[] = {0, 1, 1, 1, 0, 1, 2, 2, 2, 0, 0};
    // Button 1 gives 13 and button 2 gives 32, once per press. Going straight from 1 to 2 at step
    // 6 gives 0, because that read only releases the latch; the code 32 comes at step 7, and
    // holding on gives 0 again.
    const int codes[] = {0, 13, 0, 0, 0, 13, 0, 32, 0, 0, 0};
    size_t step = 0;
    frontend_input().read_mouse = [&](int& r, int& c, int& b) {
        r = c = 0;
        b = buttons[step];
    };
    for (step = 0; step < std::size(codes); ++step) EXPECT_EQ(click_code(), codes[step]) << "step " << step;
}

TEST_F(WidgetTest, KeysCarryModifierCodes) {
    struct Case {
        int key;
        int shift, alt, ctrl;
        int buttons;
        int code;
    };
    // Letters come back in upper case, with 0x100 added for Shift, 0x200 for Alt and 0x400 for
    // Ctrl; Shift and Ctrl together add 0x500. A waiting key wins over a mouse button, a button's
    // code carries no modifier, and a modifier held alone returns just its own bit.
    const Case cases[] = {
        {'a', 0, 0, 0, 0, 'A'},          {'a', 1, 0, 0, 0, 'A' + 0x100}, {'q', 0, 1, 0, 0, 'Q' + 0x200},
        {'q', 0, 0, 1, 0, 'Q' + 0x400},  {'7', 1, 0, 1, 0, '7' + 0x500}, {'a', 0, 0, 0, 1, 'A'},
        {0, 1, 0, 0, 0, 0x100},          {0, 0, 0, 0, 1, 13},            {0, 1, 0, 0, 2, 32},
        {256 + 0x48, 0, 0, 0, 0, 256 + 0x48},
    };
    for (const Case& c : cases) {
        // A latch left by the previous case's button would silence this case's click.
        ButtonLatch = 0;
        script_.clear();
        mouse(0, 0, c.buttons, 5);
        plat::kit2d().clear_keys();
        if (c.key) plat::kit2d().push_key(c.key);
        ShiftFlag = c.shift;
        AltFlag = c.alt;
        CtrlFlag = c.ctrl;
        EXPECT_EQ(key_with_modifiers(), c.code) << "key " << c.key << " buttons " << c.buttons;
    }
}

TEST_F(WidgetTest, FirstHeldKeyLeavesOutModifiers) {
    struct Case {
        std::set<int> down;
        int first;
    };
    // Both Shift, Ctrl and Alt codes are passed over, 0 means no other key is held, and of two
    // held keys the lower scan code is returned.
    const Case cases[] = {
        {{}, 0},
        {{0x2A, 0x1D, 0x30}, 0x30},
        {{0x36, 0x38, 0xB8, 0x9D, 0x1D, 0x2A}, 0},
        {{0x9D, 0xC8}, 0xC8},
        {{0x01, 0x1E}, 0x01},
    };
    for (const Case& c : cases)
        EXPECT_EQ(first_held_key([&](int scan) { return c.down.count(scan) != 0; }), c.first);
}

TEST_F(WidgetTest, LineEditFollowsItsMask) {
    set_colour_rgb(255, 255, 255);
    line_edit_start("AA9", 20, 100);
    EXPECT_EQ(rgb_at(21, 105), 0xFFFFFFu) << "cursor drawn";
    std::string result = "unchanged";
    // The mask wants two letters and a digit: '1' is refused at the first place, 'a' and 'b' are
    // taken, 'c' is refused at the digit, '5' is taken and '6' finds the line full. Backspace (8)
    // then removes the 5 and '7' replaces it, giving "ab7". The result string stays untouched
    // until Enter (13).
    for (int k : {'1', 'a', 'b', 'c', '5', '6'}) EXPECT_FALSE(line_edit_key(k, &result));
    EXPECT_EQ(result, "unchanged");
    EXPECT_FALSE(line_edit_key(8, &result));
    EXPECT_FALSE(line_edit_key('7', &result));
    EXPECT_TRUE(line_edit_key(13, &result));
    EXPECT_EQ(result, "ab7");
    EXPECT_FALSE(line_edit_active());

    line_edit_start("XXXX", 20, 200);
    line_edit_key('z', &result);
    // Esc also ends the edit with true, but hands back an empty string instead of the typed text,
    // so callers cannot tell it from an empty entry by the return value.
    EXPECT_TRUE(line_edit_key(27, &result));
    EXPECT_EQ(result, "");
    line_edit_free();
}

TEST_F(WidgetTest, StateSpritesDrawTheirFormsAndHitOnlyWhenLit) {
    auto& kit = plat::kit2d();
    const int sheet = kit.vb_alloc(40, 10);
    ASSERT_GE(sheet, 0);
    kit.vb_open(sheet);
    const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    // Each form gets its own 10 x 10 colour tile, so one pixel tells which form was drawn.
    // fill_rect takes left, right, top, bottom, with both ends included.
    for (int f = 0; f < 4; ++f) {
        kit.set_colour(kit.colour_from_rgb(colours[f] >> 16, colours[f] >> 8 & 255, colours[f] & 255));
        kit.fill_rect(f * 10, f * 10 + 9, 0, 9);
    }
    // Drawing goes to whichever buffer is open, so the page must be reopened before the sprite
    // draws or rgb_at would not see it.
    kit.vb_open(kit.page());
    StateSprite s;
    // The sprite extends upwards from row 200, which is why row 195 lies inside it; column 311 is
    // past its 10 columns.
    s.SetUp(sheet, 300, 200, 10, 10);
    for (int f = 0; f < 4; ++f) s.SetSource(f, f * 10, 0);
    s.SetValue(42);
    s.DrawLit();
    EXPECT_EQ(rgb_at(305, 195), colours[0]);
    EXPECT_EQ(s.HitTest(305, 195), 42);
    EXPECT_EQ(s.HitTest(311, 195), 0);
    s.Unlight();
    EXPECT_EQ(rgb_at(305, 195), colours[1]);
    EXPECT_EQ(s.HitTest(305, 195), 0) << "not lit: no hit";
    s.Unlight();
    EXPECT_EQ(rgb_at(305, 195), colours[1]);
    s.DrawPressed();
    EXPECT_EQ(rgb_at(305, 195), colours[2]);
    s.Light();
    EXPECT_EQ(rgb_at(305, 195), colours[0]);
    s.DrawFourth();
    EXPECT_EQ(rgb_at(305, 195), colours[3]);
    EXPECT_EQ(s.state, 0);
    kit.vb_free(sheet);

    // Left, top, right and bottom, all inclusive: both corners count as inside, while one pixel
    // beyond the right or top edge does not.
    RectArea r{10, 20, 30, 40, 1};
    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_TRUE(r.Contains(30, 40));
    EXPECT_FALSE(r.Contains(31, 40));
    EXPECT_FALSE(r.Contains(10, 19));
}

}  // namespace
