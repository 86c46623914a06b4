// The commlink menu over the message log and its three option menus (with the shipped language
// texts), and the TacOPS filter menu over the tactical map's two words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/commlink_menus.h"
#include "controls/crew_messages.h"
#include "controls/menu_fixture.h"
#include "core/language.h"
#include "core/view_state.h"
#include "world/target_list.h"
#include "support/support.h"

namespace {

class CommlinkMenus : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        language_clear();
        std::string error;
        ASSERT_TRUE(language_load_file((testsupport::source_dir() + "/data/lang/ENGLISH.LNG"), &error)) << error;
        MessageLog.fill({});
        MessageDelay = 5, MessageLines = 8, MessageIcons = 8;
        TacopsFilter = 0x7F7FF9;
        TacopsDisplay = 0x7F;
    }
    void TearDown() override {
        popup_menu_close_all();
        language_free();
        MessageLog.fill({});
        MessageDelay = 5, MessageLines = 8, MessageIcons = 8;
        TacopsFilter = 0x7F7FF9;
        TacopsDisplay = 0x7F;
        MenuTest::TearDown();
    }
    static std::vector<const PopupMenuItem*> Items(const PopupMenu* m) {
        std::vector<const PopupMenuItem*> out;
        for (int i = 0; i < m->count; ++i)
            if (m->items[i].kind == kRowItem) out.push_back(&m->items[i]);
        return out;
    }
    // The 1-based item that is current (the remembered row on opening); 0 none.
    static int CurrentItem(const PopupMenu* m) {
        if (m->current < 0) return 0;
        return m->items[m->current].kind == kRowItem ? m->items[m->current].id : 0;
    }
};

TEST_F(CommlinkMenus, TheLogFollowsTheThreeOptionItemsOneRowPerLine) {
    PopupMenu* m = menu_commlink(nullptr, 0);
    EXPECT_EQ(m->items[0].text, "Commlink");
    ASSERT_EQ(Items(m).size(), 3u) << "an empty log adds no rows";
    for (const PopupMenuItem* row : Items(m)) EXPECT_EQ(row->submenu, 1) << row->text;
    popup_menu_close_all();

    for (int i = 0; i < kMessageLogLines; ++i) MessageLog[i] = "line " + std::to_string(i);
    MessageLog[4] = "CE: shields|engines at 50% ~*@";  // structure bytes stay text
    MessageLog[9].clear();                               // an empty slot is skipped
    m = menu_commlink(nullptr, 0);
    const auto items = Items(m);
    ASSERT_EQ(items.size(), 3u + kMessageLogLines - 1);
    EXPECT_EQ(items[3]->text, "line 0");
    EXPECT_EQ(items[7]->text.substr(0, 11), "CE: shields");
    EXPECT_EQ(items[7]->submenu, 0);
    EXPECT_EQ(items[7]->toggle, 0);
    EXPECT_EQ(items.back()->text, "line 14");
    EXPECT_EQ(menu_commlink(m, 1), m);
    ASSERT_NE(m->child, nullptr);
    EXPECT_EQ(m->child->items[0].text, "Message Delay");
    popup_menu_close_all();
    m = menu_commlink(nullptr, 0);
    EXPECT_EQ(menu_commlink(m, 5), nullptr) << "a log line closes the menus";
    EXPECT_EQ(menu_root, nullptr);
}

TEST_F(CommlinkMenus, OptionMenusMapTheirItemsAndRememberFromTheFirstOpening) {
    struct Case {
        MenuBuilder builder;
        int32_t* option;
        int items;
        int first_current;   // the remembered row from the default value
        int pick, value;     // an item and the value it gives
        int last_pick, last_value;
    };
    const Case cases[] = {
        {menu_com_delay, &MessageDelay, 10, 6, 10, 9, 1, 0},
        {menu_com_lines, &MessageLines, 7, 7, 1, 2, 7, 8},
        {menu_com_icons, &MessageIcons, 8, 8, 3, 3, 8, 8},
    };
    for (const Case& tc : cases) {
        PopupMenu* m = tc.builder(nullptr, 0);
        EXPECT_EQ(static_cast<int>(Items(m).size()), tc.items);
        EXPECT_EQ(CurrentItem(m), tc.first_current) << m->items[0].text;
        ASSERT_NE(m->remembered, nullptr);
        *m->remembered = tc.pick;  // what the menu widget does with a pick
        EXPECT_EQ(tc.builder(m, tc.pick), nullptr);
        EXPECT_EQ(*tc.option, tc.value) << m->items[0].text;
        EXPECT_EQ(menu_root, nullptr);
        // After the first opening the remembered row follows the picks, not the option.
        *tc.option = tc.last_value;
        m = tc.builder(nullptr, 0);
        EXPECT_EQ(CurrentItem(m), tc.pick) << m->items[0].text;
        *m->remembered = tc.last_pick;
        tc.builder(m, tc.last_pick);
        EXPECT_EQ(*tc.option, tc.last_value);
        EXPECT_EQ(tc.builder(tc.builder(nullptr, 0), tc.items + 1) != nullptr, true) << "beyond the items: no pick";
        popup_menu_close_all();
    }
}

TEST_F(CommlinkMenus, FilterItemsFlipTheirBitsAndOnlyTheMapItemsAskForARebuild) {
    PopupMenu* m = menu_tacops_filter(nullptr, 0);
    const auto items = Items(m);
    ASSERT_EQ(items.size(), 33u);
    EXPECT_EQ(items[20]->text, "Hide TTDS     ") << "inner blanks line up the marks";
    EXPECT_EQ(items[32]->text, "Done");
    // Defaults: every filter item on; the two hide items off while their display bits are set.
    for (int i = 1; i <= 32; ++i) {
        // Display 0x7F: trails, gridlines, waypoints, radar scans and the planet map on.
        const bool on = i <= 20 || i == 23 || i == 25 || i == 26 || i == 27 || i == 29;
        EXPECT_EQ(items[i - 1]->marked, on ? 1 : 0) << "item " << i;
        EXPECT_EQ(items[i - 1]->toggle, 1) << "item " << i;
    }
    // Separators after items 3, 5, 13, 20, 29 and 32.
    int separators = 0;
    for (int i = 1; i < m->count; ++i) separators += m->items[i].kind == kRowSeparator;
    EXPECT_EQ(separators, 6 + 1) << "and the one under the title";

    struct Case {
        int item;
        uint32_t filter, display;  // the words after one pick from the defaults
        bool rebuild;
    };
    const Case cases[] = {
        {1, 0x7F6FF9, 0x7F, true},  {4, 0x7F5FF9, 0x7F, true},   {13, 0x7F7FF8, 0x7F, true},
        {20, 0x3F7FF9, 0x7F, true}, {21, 0x7F7FF9, 0x7E, true},  {22, 0x7F7FF9, 0x7D, true},
        {23, 0x7F7FF9, 0x77, true}, {29, 0x7F7FF9, 0x7B, true},  {30, 0x7F7FF9, 0x87F, true},
        {31, 0x7F7FF9, 0x27F, false}, {32, 0x7F7FF9, 0x47F, false},
    };
    for (const Case& tc : cases) {
        TacopsFilter = 0x7F7FF9;
        TacopsDisplay = 0x7F;
        popup_menu_close_all();
        m = menu_tacops_filter(nullptr, 0);
        const bool was_on = tacops_filter_item_on(tc.item);
        m->index_of_id(tc.item);  // the picked row is current
        target_list_count() = 4;
        EXPECT_EQ(menu_tacops_filter(m, tc.item), m) << "the menu stays open";
        EXPECT_EQ(TacopsFilter, tc.filter) << "item " << tc.item;
        EXPECT_EQ(TacopsDisplay, tc.display) << "item " << tc.item;
        EXPECT_EQ(target_list_count(), tc.rebuild ? -1 : 4) << "item " << tc.item;
        EXPECT_NE(tacops_filter_item_on(tc.item), was_on);
        EXPECT_EQ(m->items[m->current].marked, tacops_filter_item_on(tc.item) ? 1 : 0) << "item " << tc.item;
    }
    EXPECT_EQ(menu_tacops_filter(m, 33), nullptr);
    EXPECT_EQ(menu_root, nullptr);
}

}  // namespace
