// The menu driver (status panel, close inside a pick, hover help) and safe menu texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "controls/menu_fixture.h"
#include "controls/menu_driver.h"
#include "controls/menu_text.h"
#include "core/game_log.h"
#include "hud/view.h"
#include "hud/hud_world.h"
#include "support/gamefix.h"

namespace {

PopupMenu* closing_builder(PopupMenu* menu, int row) {
    if (!menu) return menu_build(closing_builder, nullptr, "Close|Now");
    menutest::picks().emplace_back(menu, row);
    popup_menu_close_all();
    return nullptr;
}

TEST_F(MenuTest, FrameDrawsTheChainPicksAndDrawsTheStatusPanelOnce) {
    MouseX = 300, MouseY = 200, MouseButtons = 0;
    menu_x = 300, menu_y = 200;
    PopupMenu* root = closing_builder(nullptr, 0);
    ASSERT_EQ(Clock.paused, 1);
    // A status panel built while the chain is open is drawn at the end of the frame and removed.
    status_panel = PopupMenu::panel(kMenuNormal);
    status_panel->add_item(kRowTitle, "Panel line", 0);
    status_panel->layout_column(50, 50);
    EXPECT_EQ(root->child, nullptr) << "the panel does not join the chain";
    menu_from_object = 1;
    TextQueue.clear();
    gfx->BeginScene();
    in_scene_ = true;
    menus_frame();
    EXPECT_EQ(menu_from_object, 0);
    EXPECT_EQ(status_panel, nullptr);
    EXPECT_EQ(Texts("Panel line").size(), 1u);
    EXPECT_EQ(menu_root, root) << "the chain stays as it was";
    // A pick that closes everything: the game resumes and nothing more of the chain is drawn.
    const auto [x, y] = Centre(root->items[1]);
    MouseX = x, MouseY = y, MouseButtons = 1;
    menus_mouse();
    menus_frame();
    ASSERT_EQ(menutest::picks().size(), 1u);
    EXPECT_EQ(menu_root, nullptr);
    EXPECT_EQ(Clock.paused, 0);
    TextQueue.clear();
    menus_frame();
    EXPECT_TRUE(Texts("Close").empty());
}

// At log level 2 the hover status box goes to the game log when it shows something else, not with
// every frame in which only its figures (a range closing in) moved.
TEST_F(MenuTest, TheStatusBoxIsLoggedWhenItShowsSomethingElse) {
    testsupport::CapturedLog log(2);
    gfx->BeginScene();
    in_scene_ = true;
    const auto frame = [](const char* first, const char* second) {
        status_panel = PopupMenu::panel(kMenuNormal);
        status_panel->add_item(kRowItem, first, 0);
        status_panel->add_item(kRowItem, second, 0);
        status_panel->layout_column(50, 50);
        menus_frame();
    };
    frame("GAM/RAI Vanta reaver", "Range to reaver: 4210.5");
    frame("GAM/RAI Vanta reaver", "Range to reaver: 4180.2");
    frame("GAM/RAI Vanta reaver", "Range to reaver: 998.0");
    EXPECT_EQ(log.count("status box drawn:", "reaver"), 1) << log.text();
    frame("GAM/RAI Vanta corsair", "Range to corsair: 998.0");
    frame("GAM/RAI Vanta reaver", "Range to reaver: 950.0");
    EXPECT_EQ(log.count("status box drawn:", "Vanta"), 3) << log.text();
}

TEST_F(MenuTest, HoverHelpStandsAbovethePointerOnTheSideOfTheScreenCentre) {
    gfx->BeginScene();
    in_scene_ = true;
    for (auto [x, right_aligned] : {std::pair{100, false}, std::pair{500, true}}) {
        TextQueue.clear();
        menu_x = x, menu_y = 300;
        hover_help = "Launch fighters";
        menu_help_draw();
        EXPECT_EQ(hover_help, nullptr);
        const auto help = Texts("Launch fighters");
        ASSERT_EQ(help.size(), 1u);
        EXPECT_EQ(help[0].x, x);
        EXPECT_EQ(help[0].y, 300);
        EXPECT_EQ((help[0].flags & 4) != 0, right_aligned);
        EXPECT_EQ(help[0].flags & 3, 2) << "bottom at the pointer";
        EXPECT_TRUE(help[0].flags & 0x100) << "on an opaque box";
    }
}

TEST_F(MenuTest, ViewChangesSkipOneMenuFrame) {
    MouseX = 300, MouseY = 200, MouseButtons = 0;
    menu_x = 300, menu_y = 200;
    closing_builder(nullptr, 0);
    LastMenuViewKey = -1;
    HideCockpit = 0;
    const int64_t start = menus_frame_count();
    DrawnViewState = 0;
    menus_frame_guarded();
    EXPECT_EQ(menus_frame_count(), start);
    menus_frame_guarded();
    EXPECT_EQ(menus_frame_count(), start + 1);
    DrawnViewState = 3;
    menus_frame_guarded();
    EXPECT_EQ(menus_frame_count(), start + 1);
    menus_frame_guarded();
    EXPECT_EQ(menus_frame_count(), start + 2);
}

// A hover status box is built by the HUD when no menu is open: the flight view's menu pass draws
// it in that frame and frees it, in a frame that changed the view, in a steady one and with the
// cockpit hidden alike, so that each frame's hover builds and shows its own box; the game log
// (level 2) names the box where it is drawn.
TEST_F(MenuTest, TheHoverStatusBoxIsDrawnAndFreedInTheFrameItIsBuilt) {
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    game_log_set(log, 2);
    ASSERT_EQ(menu_root, nullptr);
    LastMenuViewKey = -1;
    gfx->BeginScene();
    in_scene_ = true;
    const struct {
        const char* what;
        uint8_t hidden;
        const char* line;
    } frames[] = {{"the view changed", 0, "Range: 100"}, {"the same view", 0, "Range: 90"}, {"cockpit hidden", 1, "Range: 80"}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.what);
        HideCockpit = f.hidden;
        DrawnViewState = 0;
        TextQueue.clear();
        status_panel = PopupMenu::panel(kMenuNormal);
        status_panel->add_item(kRowItem, f.line, 0);
        status_panel->layout_column(50, 50);
        menus_frame_guarded();
        EXPECT_EQ(status_panel, nullptr);
        EXPECT_EQ(Texts(f.line).size(), 1u);
    }
    HideCockpit = 0;
    game_log_set(nullptr, 0);
    std::rewind(log);
    std::string text;
    for (int ch; (ch = std::fgetc(log)) != EOF;) text += static_cast<char>(ch);
    std::fclose(log);
    // Only its figures changed: the box is logged once.
    EXPECT_NE(text.find("status box drawn: Range: 100\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("status box drawn: Range: 90\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("status box drawn: Range: 80\n"), std::string::npos) << text;
}

TEST(MenuText, DataTextsCannotAddRowsMarkersColoursOrColumns) {
    const std::string hostile_name = "Raider|Quit Game@\t*~\x1b" "c\x04\xdd";
    MenuText t;
    t.title("Targets").item(hostile_name).item("-").colour('|').item("Red").colour('@').item("").separator().item("Next", "@");
    const std::string& s = t.str();
    PopupMenu* m = PopupMenu::panel(kMenuNormal);
    // Parse as a menu would: count the rows the text makes.
    size_t rows = 1;
    for (char c : s) rows += c == '|';
    EXPECT_EQ(rows, 7u) << s;
    delete m;
    EXPECT_EQ(menu_text_escape(hostile_name), "Raider/Quit Game# +- c  ");
    EXPECT_NE(s.find("|- |"), std::string::npos) << "an item reading '-' stays an item";
    EXPECT_NE(s.find("\x1b" "c}Red"), std::string::npos) << "'|' as a colour code becomes 125 (the same palette colour)";
    EXPECT_NE(s.find("\x1b" "cA |"), std::string::npos) << "'@' becomes 65; an empty coloured row keeps a blank";
    EXPECT_EQ(s.substr(s.size() - 6), "|Next@");
    // Whole-menu language texts are kept as they stand.
    EXPECT_EQ(MenuText().menu("Engine State|-|On|Off").str(), "Engine State|-|On|Off");
    // Long texts grow: nothing is cut.
    const std::string longname(5000, 'x');
    EXPECT_EQ(MenuText().title(longname).str().size(), 5000u);
}

TEST(MenuText, FormatsSubstituteOnlyTextsAndNumbersTheyName) {
    EXPECT_EQ(menu_format("FC-%d (%s) %s", {3, "Hawk|Quit", "READY"}), "FC-3 (Hawk/Quit) READY");
    EXPECT_EQ(menu_format("%n%x%p %s %d%%", {"a"}), "%n%x%p a %d%");
    EXPECT_EQ(menu_format("%d", {"text"}), "%d") << "a text never stands for a number";
    EXPECT_EQ(menu_format("%s", {7}), "%s");
    EXPECT_EQ(menu_format("50%", {}), "50%");
    EXPECT_EQ(menu_format("A|B@", {}), "A/B#") << "the format itself is escaped";
}

}  // namespace
