// The object-list and target menus over a small world: the menus' Null-device fixture, the
// game's own English texts, and the target list's world (one region "VIDEZOZ", the player in a
// fleet fighter) with named craft of chosen castes and class types.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "controls/menu_fixture.h"
#include "player/crew_stations.h"
#include "controls/info.h"
#include "controls/object_lists.h"
#include "hud/tacops.h"
#include "controls/orders.h"
#include "core/language.h"
#include "core/view_state.h"
#include "world/info_services.h"
#include "world/target_list_fixture.h"
#include "support/support.h"

class ObjectMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        language_clear();
        language_load_file((testsupport::source_dir() + "/data/lang/ENGLISH.LNG"));
        race_names_load();
        caste_names_load();
        world = std::make_unique<target_fixture::World>();
        world->region.name = "VIDEZOZ";
        world->player->names[0] = "Player";
        ResetLists();
    }
    void TearDown() override {
        popup_menu_close_all();
        ResetLists();
        TacOpsRegion = nullptr;
        world.reset();
        language_free();
        race_names_load();
        caste_names_load();
        MenuTest::TearDown();
    }
    static void ResetLists() {
        pending_order = PendingOrder{};
        mru_lists_clear();
        priority_candidate = nullptr;
        priority_menu_mode = observed_filter = bulk_mode = 0;
        TacOpsSelected = nullptr;
        FleetCommandReasons.fill(nullptr);
    }
    // A craft of the player's caste (friendly) unless another caste is given; class type 23.
    DynamicObject& Craft(const char* name, int caste = -1, int16_t type = 23, Vector3d at = {1000, 0, 0}) {
        DynamicObject& o = world->add(target_fixture::kCraft, at, static_cast<uint8_t>(caste < 0 ? world->player->caste : caste));
        data.emplace_back();
        data.back().type_code = type;
        data.back().cruise_speed = 300;
        o.object_data = o.object_data_p = &data.back();
        o.names[0] = name;
        return o;
    }
    DynamicObject& Hostile(const char* name) {
        DynamicObject& o = Craft(name, kCasteHazard);
        world->hostile(o);
        return o;
    }
    // A builder's menu opened as a new root.
    static PopupMenu* Build(MenuBuilder b) { return b(nullptr, 0); }
    // The texts of a menu's items (title excluded); object rows by their short-name column.
    static std::vector<std::string> Rows(const PopupMenu* m) {
        std::vector<std::string> out;
        for (int i = 0; m && i < m->count; ++i) {
            const PopupMenuItem& r = m->items[i];
            if (r.kind != kRowItem) continue;
            out.push_back(r.column_count > 3 ? r.columns[3] : r.text);
        }
        return out;
    }
    // The item number (1-based) of the row with that text, 0 when none.
    static int RowOf(const PopupMenu* m, const std::string& text) {
        const std::vector<std::string> rows = Rows(m);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == text) return static_cast<int>(i + 1);
        return 0;
    }
    // Picks a row of the menu through its handler, as the menu driver does.
    static PopupMenu* Pick(PopupMenu* m, int row) { return m->handler(m, row); }
    static PopupMenu* Deepest() {
        PopupMenu* m = menu_root;
        while (m && m->child) m = m->child;
        return m;
    }

    std::unique_ptr<target_fixture::World> world;
    std::deque<ObjectData> data;
};
