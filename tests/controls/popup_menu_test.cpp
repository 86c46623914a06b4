// The pop-up menu widget over the Null device: MenuText grammar, colours, layout and placement,
// scrolling with auto-repeat, pick arming and the pause count.
#include <gtest/gtest.h>

#include "controls/menu_fixture.h"
#include "hud/g2d.h"

namespace {

using menutest::picks;

TEST_F(MenuTest, GrammarGivesTitleSeparatorsAndNumberedItems) {
    PopupMenu* m = Open("Engine State|-|On|Off");
    ASSERT_EQ(m->count, 4);
    EXPECT_EQ(m->items[0].kind, kRowTitle);
    EXPECT_EQ(m->items[0].text, "Engine State");
    EXPECT_EQ(m->items[1].kind, kRowSeparator);
    EXPECT_EQ(m->items[2].kind, kRowItem);
    EXPECT_EQ(m->items[2].id, 1);
    EXPECT_EQ(m->items[3].id, 2);
    EXPECT_EQ(m->current, 2) << "the first item is current";
    popup_menu_close_all();

    struct Case {
        std::string text;
        std::vector<int> kinds, ids;
    };
    const Case cases[] = {
        {"-|Title|-|A||B", {kRowSeparator, kRowTitle, kRowSeparator, kRowItem, kRowItem, kRowItem}, {0, 0, 0, 1, 2, 3}},
        {"T\xdd" "A\xdd" "B", {kRowTitle, kRowItem, kRowItem}, {0, 1, 2}},           // 0xDD ends elements without '|'
        {"T|A\xdd" "B|C", {kRowTitle, kRowItem, kRowItem}, {0, 1, 2}},                 // ... but not while a '|' is left
        {"Only a title", {kRowTitle}, {0}},
    };
    for (const Case& c : cases) {
        PopupMenu* menu = Open(c.text);
        ASSERT_EQ(menu->count, static_cast<int>(c.kinds.size())) << c.text;
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            EXPECT_EQ(menu->items[i].kind, c.kinds[i]) << c.text << " row " << i;
            EXPECT_EQ(menu->items[i].id, c.ids[i]) << c.text << " row " << i;
        }
        popup_menu_close_all();
    }
    m = Open("T|A|B");
    EXPECT_EQ(m->items[2].text, "B") << "the last element ends at the end of the string";
}

TEST_F(MenuTest, MarkersCutTheTextAndColumnsAlignAcrossRows) {
    PopupMenu* m = Open("Systems|Power@|Shields~|Cloak~*|Name\tValue|Long name here\tV2@");
    EXPECT_EQ(m->items[1].text, "Power");
    EXPECT_TRUE(m->items[1].submenu);
    EXPECT_TRUE(m->items[2].toggle);
    EXPECT_FALSE(m->items[2].marked);
    EXPECT_TRUE(m->items[3].toggle);
    EXPECT_TRUE(m->items[3].marked);
    EXPECT_EQ(m->items[3].text, "Cloak");
    ASSERT_EQ(m->items[4].column_count, 2);
    EXPECT_EQ(m->items[5].columns[1], "V2") << "markers cut each column too";
    EXPECT_TRUE(m->items[5].submenu);
    ASSERT_EQ(m->column_x.size(), 3u);
    EXPECT_EQ(m->column_x[1], g2d_text_width("Long name here") + 2) << "the widest first column sets the second's start";
    EXPECT_EQ(m->column_x[2], m->column_x[1] + g2d_text_width("Value") + 2);
    // Toggling flips a check box row only.
    m->index_of_id(2);
    m->toggle_current();
    EXPECT_TRUE(m->items[2].marked);
    m->index_of_id(1);
    m->toggle_current();
    EXPECT_FALSE(m->items[1].marked);
    // A menu without columns allocates no offsets.
    popup_menu_close_all();
    EXPECT_TRUE(Open("T|A|B")->column_x.empty());
}

TEST_F(MenuTest, ColourPrefixSelectsThePaletteColourOfTheRow) {
    PopupMenu* m = Open(std::string("Contacts|\x1b" "c\x04Hostile|\x1b" "cA|Plain"));
    EXPECT_EQ(m->items[1].colour, 4);
    EXPECT_EQ(m->items[1].text, "Hostile");
    EXPECT_EQ(m->items[2].colour, 15) << "an element of exactly 3 bytes keeps them as text";
    EXPECT_EQ(m->items[2].text, "\x1b" "cA");
    Draw(m);
    const auto hostile = Texts("Hostile");
    ASSERT_EQ(hostile.size(), 1u);
    EXPECT_EQ(hostile[0].colour, palette_colorref(67));
    ASSERT_EQ(Texts("Plain").size(), 1u);
    EXPECT_EQ(Texts("Plain")[0].colour, palette_colorref(15));
    // The colour table by code ranges; codes outside 0..127 draw as 15.
    const std::pair<int, int> table[] = {{0, 0},   {2, 103}, {4, 67},  {6, 127}, {14, 90},  {15, 15}, {16, 7},
                                         {63, 7},  {64, 67}, {80, 90}, {96, 103}, {104, 0}, {112, 127}, {127, 127},
                                         {-3, 15}, {200, 15}};
    for (auto [code, index] : table) EXPECT_EQ(menu_colour_map(code), index) << code;
}

TEST_F(MenuTest, OpensBesideThePointAndStaysOnScreenAtTwoScreenSizes) {
    // The widest row sets the width: text width + 24 at 640 x 480.
    const std::string title = "Fleet orders";
    const int width = g2d_text_width(title.c_str()) + 24;
    PopupMenu* m = Open(title + "|A|B", 200, 240);
    EXPECT_EQ(m->rect.x0, 203) << "to the right of the point";
    EXPECT_EQ(m->rect.x1, 203 + width + 2);
    popup_menu_close_all();
    m = Open(title + "|A|B", 500, 240);
    EXPECT_EQ(m->rect.x1, 500 - 2) << "to the left of a point on the right";
    EXPECT_EQ(m->rect.x0, 500 - 2 - width - 2);
    // The current row lies on the point.
    const auto [cx, cy] = Centre(*m->current_item());
    EXPECT_NEAR(cy, 240, 2);
    (void)cx;
    popup_menu_close_all();
    // Near the bottom-right corner the menu is pulled back inside.
    m = Open(title + "|A|B|C|D", 639, 479);
    EXPECT_LE(m->rect.x1, 640 - 6);
    EXPECT_LE(m->rect.y1, 480 - 6);
    popup_menu_close_all();
    // Near the top it keeps two row units of room.
    m = Open(title + "|A|B|C|D|E|F", 100, 0);
    EXPECT_GE(m->rect.y0, 2 * 18);

    Restart(1024, 768);
    const int rh = 1024 * 18 / 640 + 2;
    m = Open("Title|A|B|C", 1020, 760);
    EXPECT_EQ(m->row_height(), rh);
    EXPECT_EQ(m->rect.y1 - m->rect.y0, 4 * rh + 2 + 2);
    EXPECT_LE(m->rect.x1, 1024 - 6);
    EXPECT_LE(m->rect.y1, 768 - 6);
    EXPECT_GE(m->rect.x0, 0);
    popup_menu_close_all();
    // The compact style stands wholly above the point, one pixel to its right, unclamped.
    m = Open("Profile|A|B", 300, 400, nullptr, kMenuCompact);
    const int crh = 768 * 12 / 480 + 1;
    EXPECT_EQ(m->row_height(), crh);
    EXPECT_EQ(m->rect.x0, 299);
    EXPECT_EQ(m->items[2].rect.y1, 400 + 3 * crh - 3 * crh);  // the last row ends on the point
}

TEST_F(MenuTest, RememberedSelectionOpensWithThatRowOnThePointer) {
    int32_t remembered = 3;
    PopupMenu* m = Open("T|A|B|C|D", 320, 240, &remembered);
    ASSERT_NE(m->current_item(), nullptr);
    EXPECT_EQ(m->current_item()->text, "C");
    EXPECT_NEAR(Centre(*m->current_item()).second, 240, 2);
    popup_menu_close_all();
    remembered = 9;
    m = Open("T|A|B|C|D", 320, 240, &remembered);
    EXPECT_EQ(m->current_item()->text, "A") << "a value beyond the items leaves the first one";
    popup_menu_close_all();
    // A title-only menu has nothing to pick: presses do nothing and no row is current.
    m = Open("Nothing here");
    EXPECT_EQ(m->current_item(), nullptr);
    const int x = (m->rect.x0 + m->rect.x1) / 2, y = (m->rect.y0 + m->rect.y1) / 2;
    EXPECT_TRUE(m->mouse(x, y, 0, 0));
    popup_menu_click(menu_current, 0);
    EXPECT_TRUE(m->mouse(x, y, 1, 0));
    popup_menu_click(menu_current, 1);
    EXPECT_TRUE(picks().empty());
    EXPECT_EQ(m->current_item(), nullptr);
}

TEST_F(MenuTest, PicksFireOnlyAfterTheButtonWasUpAndOnAPressedRow) {
    int32_t remembered = 0;
    PopupMenu* m = Open("Engine State|-|On|Off", 320, 240, &remembered);
    const auto [x, y] = Centre(m->items[3]);
    // Pressed before the button was ever up: not armed.
    m->mouse(x, y, 1, 0);
    popup_menu_click(menu_current, 1);
    EXPECT_TRUE(picks().empty());
    // Up arms and forgets the pressed row; the next press picks it.
    m->mouse(x, y, 0, 1);
    popup_menu_click(menu_current, 0);
    EXPECT_EQ(menu_click_armed, 1);
    m->mouse(x, y, 1, 0);
    popup_menu_click(menu_current, 1);
    ASSERT_EQ(picks().size(), 1u);
    EXPECT_EQ(picks()[0].first, m);
    EXPECT_EQ(picks()[0].second, 2);
    EXPECT_EQ(remembered, 2) << "the pick is remembered";
    // Holding the button does not pick again.
    popup_menu_click(menu_current, 1);
    EXPECT_EQ(picks().size(), 1u);
}

// A builder whose first row opens a child and whose others finish.
PopupMenu* child_builder(PopupMenu* menu, int row);
PopupMenu* parent_builder(PopupMenu* menu, int row) {
    if (!menu) return menu_build(parent_builder, nullptr, "Parent|Open@|Close");
    menutest::picks().emplace_back(menu, row);
    if (row == 1) return menu_open_child(menu, child_builder);
    popup_menu_close_all();
    return nullptr;
}
PopupMenu* child_builder(PopupMenu* menu, int row) {
    if (!menu) return menu_build(child_builder, nullptr, "Child|X|Y");
    menutest::picks().emplace_back(menu, row);
    return menu;
}

TEST_F(MenuTest, ChildMenusChainAndTheRootPausesTheGame) {
    MouseX = 200, MouseY = 200;
    menu_x = 200, menu_y = 200;
    PopupMenu* root = parent_builder(nullptr, 0);
    EXPECT_EQ(menu_root, root);
    EXPECT_EQ(Clock.paused, 1);
    // Release, then press "Open": the child opens and becomes current, not yet armed.
    auto press_on = [&](const PopupMenuItem& row) {
        const auto [x, y] = Centre(row);
        MouseX = x, MouseY = y, MouseButtons = 0;
        menus_mouse();
        menus_frame();
        MouseButtons = 1;
        menus_mouse();
        menus_frame();
        MouseButtons = 0;
    };
    press_on(root->items[1]);
    ASSERT_NE(root->child, nullptr);
    PopupMenu* child = root->child;
    EXPECT_EQ(menu_current, child);
    EXPECT_EQ(child->parent, root);
    EXPECT_EQ(Clock.paused, 1) << "only the root pauses";
    EXPECT_EQ(menu_click_armed, 0);
    // A press in the child picks there once released.
    press_on(child->items[2]);
    ASSERT_EQ(picks().size(), 2u);
    EXPECT_EQ(picks()[1], std::make_pair(child, 2));
    // A press in the parent closes the child first; the parent handles the press.
    press_on(root->items[2]);
    EXPECT_EQ(menu_root, nullptr) << "Close finished the chain";
    EXPECT_EQ(menu_current, nullptr);
    EXPECT_EQ(Clock.paused, 0);
    // A press outside every menu deletes the chain and resumes the game.
    root = parent_builder(nullptr, 0);
    EXPECT_EQ(Clock.paused, 1);
    MouseX = 5, MouseY = 470, MouseButtons = 0;
    menus_mouse();
    MouseButtons = 1;
    EXPECT_TRUE(menus_mouse()) << "the press belonged to the menus";
    EXPECT_EQ(menu_root, nullptr);
    EXPECT_EQ(Clock.paused, 0);
}

// The row that sets a menu's width keeps its whole text beside its submenu arrow, at two screen
// sizes; a menu narrowed to the screen still ends its rows' texts before their arrows.
TEST_F(MenuTest, TheWidestRowKeepsItsWholeTextBesideItsArrow) {
    const std::string row = "Command Craft Orders";
    for (const auto [w, h] : {std::pair{640, 480}, std::pair{1024, 768}}) {
        Restart(w, h);
        PopupMenu* m = Open("Craft|-|" + row + "@|Halt", 200, 240);
        Draw(m);
        const std::vector<TextItem> t = Texts(row);
        ASSERT_EQ(t.size(), 1u) << w;
        const int arrow_base = m->items[2].rect.x1 - 6 - (w * 4 / 640 - 1);
        ASSERT_TRUE(t[0].clip) << w;
        EXPECT_GE(t[0].clipRight, t[0].x + g2d_text_width(row.c_str(), 3)) << w << ": the text is cut";
        EXPECT_LT(t[0].clipRight, arrow_base) << w << ": the text runs into the arrow";
    }
    Restart(640, 480);
    const std::string wide(200, 'W');
    PopupMenu* m = Open("T|" + wide + "@", 100, 240);
    Draw(m);
    const std::vector<TextItem> t = Texts(wide);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_LT(t[0].clipRight, m->items[1].rect.x1 - 6 - 3) << "a narrowed row stops before its arrow";
}

TEST_F(MenuTest, ScrollsPastTwentyFourRowsWithAutoRepeat) {
    std::string text24 = "List";
    for (int i = 1; i < 24; ++i) text24 += "|Row " + std::to_string(i);
    PopupMenu* m = Open(text24, 300, 240);
    EXPECT_FALSE(m->scrolls);
    const int rh = m->row_height();
    EXPECT_EQ(m->rect.y1 - m->rect.y0, 24 * rh + 4);
    const int w24 = m->rect.x1 - m->rect.x0;
    popup_menu_close_all();

    std::string text = text24 + "|Row 24|Row 25|Row 26|Row 27|Row 28|Row 29";
    m = Open(text, 300, 240);
    ASSERT_TRUE(m->scrolls);
    EXPECT_EQ(m->rect.y1 - m->rect.y0, 24 * rh + 4) << "the height of the first 24 rows";
    EXPECT_EQ(m->rect.x1 - m->rect.x0, w24 + 640 * 14 / 640) << "a bar 14 units wide";
    m->draw();
    EXPECT_EQ(m->fixed_rows, 1);
    EXPECT_EQ(m->visible_rows, 23);
    EXPECT_EQ(m->scroll_rows, 29);
    const int ax = (m->bar_left + m->bar_right) / 2, ay = m->down_top + 2;
    const int first_row_y = m->items[1].rect.y0;
    // The press scrolls one row at once.
    EXPECT_TRUE(m->mouse(ax, ay, 1, 0));
    EXPECT_EQ(m->scroll_offset, rh);
    EXPECT_EQ(m->items[1].rect.y0, first_row_y - rh);
    EXPECT_EQ(m->items[0].rect.y0, m->rect.y0 + 3) << "the title stays";
    // Held: nothing more until 500 ms have passed, then every 50 ms.
    Clock.frame_time = 100;
    for (int i = 0; i < 4; ++i) m->mouse(ax, ay, 1, 1);
    EXPECT_EQ(m->scroll_offset, rh);
    m->mouse(ax, ay, 1, 1);
    EXPECT_EQ(m->scroll_offset, 2 * rh);
    Clock.frame_time = 50;
    m->mouse(ax, ay, 1, 1);
    m->mouse(ax, ay, 1, 1);
    EXPECT_EQ(m->scroll_offset, 4 * rh);
    // It stops at the last row.
    for (int i = 0; i < 20; ++i) m->mouse(ax, ay, 1, 1);
    EXPECT_EQ(m->scroll_offset, (29 - 23) * rh);
    m->mouse(ax, ay, 0, 1);
    EXPECT_EQ(m->pressed_part, 0);
    // Page up from the end goes back by at most the rows scrolled; page down never overshoots.
    m->draw();
    m->mouse(ax, m->thumb_top - 1, 1, 0);
    EXPECT_EQ(m->scroll_offset, 0);
    m->draw();
    m->mouse(ax, m->thumb_bottom + 1, 0, 1);
    m->mouse(ax, m->thumb_bottom + 1, 1, 0);
    EXPECT_EQ(m->scroll_offset, (29 - 23) * rh);
    // Rows scrolled away lie over the title: a press there picks none of them.
    m->draw();
    EXPECT_TRUE(m->items[29].in_scroller);
    const auto [tx, ty] = Centre(m->items[0]);
    ASSERT_TRUE(m->items[6].rect.contains(tx, ty)) << "six rows scrolled: row 6 lies over the title";
    m->current = -1;
    m->hover_id = 0;
    m->mouse(tx, ty, 1, 0);
    EXPECT_EQ(m->current, -1);
    EXPECT_EQ(m->hover_id, 0);
    // The first row shown can be picked.
    const int shown = m->fixed_rows + m->scroll_offset / rh;
    const auto [sx, sy] = Centre(m->items[shown]);
    m->mouse(sx, sy, 0, 1);
    m->mouse(sx, sy, 1, 0);
    EXPECT_EQ(m->current, shown);
}

TEST_F(MenuTest, ThumbDragScrollsInProportion) {
    std::string text = "List";
    for (int i = 1; i <= 47; ++i) text += "|Row " + std::to_string(i);
    PopupMenu* m = Open(text, 300, 240);
    Draw(m);
    const int rh = m->row_height();
    ASSERT_EQ(m->scroll_rows - m->visible_rows, 24);
    const int x = (m->bar_left + m->bar_right) / 2, y = (m->thumb_top + m->thumb_bottom) / 2;
    m->mouse(x, y, 1, 0);
    EXPECT_EQ(m->pressed_part, 3);
    EXPECT_EQ(m->scroll_offset, 0);
    const int track = m->down_top - m->up_bottom - 2;
    const int thumb = track * m->visible_rows / m->scroll_rows;
    // Dragging by the free track length scrolls all the way.
    m->mouse(x, y + (track - thumb), 1, 1);
    EXPECT_EQ(m->scroll_offset, 24 * rh);
    m->mouse(x, y + track, 1, 1);
    EXPECT_EQ(m->scroll_offset, 24 * rh) << "no further than the last row";
    m->mouse(x, y + track, 0, 1);
    EXPECT_EQ(m->pressed_part, 0);
}

TEST_F(MenuTest, DrawsBoxRowsArrowAndCheckBoxes) {
    PopupMenu* m = Open("Menu|Sub@|Box~|Crossed~*");
    dev().clear_record();
    Draw(m);
    EXPECT_FALSE(draws().empty());
    for (const char* t : {"Menu", "Sub", "Box", "Crossed"}) EXPECT_EQ(Texts(t).size(), 1u) << t;
    // Row text sits at x0 + 6 in font 3.
    EXPECT_EQ(Texts("Sub")[0].x, m->items[1].rect.x0 + 6);
    // The compact style writes upper case.
    popup_menu_close_all();
    TextQueue.clear();
    m = Open("Select|alpha|beta", 300, 300, nullptr, kMenuCompact);
    Draw(m);
    EXPECT_EQ(Texts("ALPHA").size(), 1u);
    EXPECT_EQ(Texts("ALPHA")[0].colour, palette_colorref(90));
    EXPECT_EQ(Texts("SELECT")[0].colour, palette_colorref(15));
}

TEST_F(MenuTest, RowsGrowInStepsOfTenAndKeepTheCurrentRow) {
    PopupMenu* m = PopupMenu::panel(kMenuNormal);
    EXPECT_EQ(menu_root, nullptr) << "a panel stays out of the chain";
    EXPECT_EQ(Clock.paused, 0);
    m->add_item(kRowTitle, "Status", 0);
    for (int i = 1; i <= 25; ++i) m->add_item(kRowItem, "Line " + std::to_string(i), i);
    EXPECT_EQ(m->capacity, 30);
    EXPECT_EQ(m->count, 26);
    EXPECT_TRUE(m->scrolls);
    EXPECT_EQ(m->current, 1);
    EXPECT_EQ(m->index_of_id(25), 25);
    EXPECT_EQ(m->index_of_id(99), -1);
    m->layout_column(100, 100);
    delete m;
    EXPECT_EQ(Clock.paused, 0);
}

}  // namespace
