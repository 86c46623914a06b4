// Menus over the Null device: the HUD's renderer at a chosen screen size, an empty chain, the
// pause count at 0 and a handler that records its picks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "controls/menu_driver.h"
#include "controls/popup_menu.h"
#include "gfx/GfxD3D.h"
#include "hud/hud_fixture.h"
#include "shell/mainloop.h"
#include "shell/winmain.h"

namespace menutest {

inline std::vector<std::pair<PopupMenu*, int>>& picks() {
    static std::vector<std::pair<PopupMenu*, int>> p;
    return p;
}

// What the menus asked of a test's recording fakes, in order: "fighter_launch 3", "pod 2", ...
inline std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}
inline void note(const std::string& s) { calls().push_back(s); }

// A builder that records its picks and stays open.
inline PopupMenu* recording_handler(PopupMenu* menu, int row) {
    picks().emplace_back(menu, row);
    return menu;
}

}  // namespace menutest

class MenuTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        Reset();
    }
    void TearDown() override {
        popup_menu_close_all();
        delete status_panel;
        status_panel = nullptr;
        TextQueue.clear();
        if (in_scene_) gfx->EndScene();
        in_scene_ = false;
        HudTest::TearDown();
    }
    void Restart(int width, int height) {
        popup_menu_close_all();
        TextQueue.clear();
        if (in_scene_) gfx->EndScene();
        in_scene_ = false;
        Start(width, height);
        Reset();
    }
    void Reset() {
        popup_menu_close_all();
        Clock.paused = 0;
        Clock.frame_time = 20;
        menu_click_armed = 0;
        menu_x = menu_y = menu_buttons = menu_buttons_previous = 0;
        menutest::picks().clear();
        TextQueue.clear();
    }
    // A root menu opened at (x, y) with the recording handler.
    PopupMenu* Open(const std::string& text, int x = 320, int y = 240, int32_t* remembered = nullptr,
                    int style = kMenuNormal) {
        PopupMenu* m = new PopupMenu(style);
        popup_menu_open(remembered, m, text, x, y, true);
        m->handler = menutest::recording_handler;
        return m;
    }
    // Draws inside an open scene, as the flight view does, so that the menu's texts stay queued.
    void Draw(PopupMenu* m) {
        TextQueue.clear();
        if (!in_scene_) gfx->BeginScene();
        in_scene_ = true;
        m->draw();
    }
    bool in_scene_ = false;

    // ---- Reading and picking the rows of a built menu ----
    static std::vector<std::string> Rows(const PopupMenu* m) {
        std::vector<std::string> out;
        for (int i = 0; m && i < m->count; ++i)
            if (m->items[i].kind == kRowItem) out.push_back(m->items[i].text);
        return out;
    }
    static std::string Title(const PopupMenu* m) {
        for (int i = 0; m && i < m->count; ++i)
            if (m->items[i].kind == kRowTitle) return m->items[i].text;
        return "";
    }
    static const PopupMenuItem* Item(const PopupMenu* m, int n) {
        int seen = 0;
        for (int i = 0; m && i < m->count; ++i)
            if (m->items[i].kind == kRowItem && ++seen == n) return &m->items[i];
        return nullptr;
    }
    // Picks item row n as the menu driver does: the row becomes current, then the handler runs.
    static PopupMenu* Pick(PopupMenu* m, int n) {
        m->index_of_id(n);
        return m->handler(m, n);
    }
    // Picks the item at position n (1-based among the items) whatever its id, as the driver does.
    static PopupMenu* PickAt(PopupMenu* m, int n) {
        int seen = 0;
        for (int i = 0; i < m->count; ++i)
            if (m->items[i].kind == kRowItem && ++seen == n) m->current = i;
        return m->handler(m, n);
    }
    static int RowOf(const PopupMenu* m, const std::string& text) {
        const std::vector<std::string> rows = Rows(m);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == text) return static_cast<int>(i + 1);
        return 0;
    }
    static PopupMenu* Deepest() {
        PopupMenu* m = menu_root;
        while (m && m->child) m = m->child;
        return m;
    }

    // The centre of a row.
    static std::pair<int, int> Centre(const PopupMenuItem& row) {
        return {(row.rect.x0 + row.rect.x1) / 2, (row.rect.y0 + row.rect.y1) / 2};
    }
    // Queued texts equal to text.
    static std::vector<TextItem> Texts(const std::string& text) {
        std::vector<TextItem> out;
        for (const TextItem& t : TextQueue)
            if (t.text == text) out.push_back(t);
        return out;
    }
};
