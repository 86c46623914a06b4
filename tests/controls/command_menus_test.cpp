// The command, systems and diagnostic menus: what each pick sets, posts or changes, over the
// Null renderer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/command_menus.h"
#include "controls/controls.h"
#include "controls/menu_fixture.h"
#include "controls/info.h"
#include "controls/object_lists.h"
#include "controls/orders.h"
#include "core/flight_state.h"
#include "core/view_state.h"
#include "hud/region_scene.h"
#include "player/crew_member.h"
#include "player/player.h"
#include "regions/region.h"
#include "core/types.h"
#include "regions/script_handlers.h"
#include "world/info_services.h"
#include "world/formation.h"
#include "world/dyn_ai.h"
#include "world/tow_dock.h"
#include "world/alliance.h"
#include "world/class.h"
#include "world/collision.h"
#include "world/fleet_craft.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/cloak.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/probes.h"
#include "world/npc_weapons.h"
#include "world/target_list.h"

namespace {

// Gives each test a player record, a region and a command craft in service there, with the flight
// screen active. The menus work on process-wide globals, so whatever a test changes there has to
// be put back in TearDown or by the test itself.
class CommandMenus : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        fleet_craft_records_init();
        PlayerCraft = &fleet_craft(0);
        fleet_craft(0).region = &region;
        fleet_craft(0).in_service = 1;
        record.Career = 0;
        gamer = &record;
        ActiveScreen = kScreenFlight;
        FlightState = 0;
        TacopsFromMenu = 0;
        ViewState = 0;
        // key_next returns 0 once the queue is empty. Codes left from before would otherwise be
        // read as the result of a menu pick.
        while (key_next()) {}
    }
    void TearDown() override {
        popup_menu_close_all();
        while (key_next()) {}
        for (int i = 0; i < kDebugSwitchCount; ++i) debug_switch(i) = 0;
        // The fleet records outlive the test, but their region pointers lead to this fixture's
        // region member and selected_target may lead to a test's local object. Setting them up
        // again drops both before those objects are destroyed.
        fleet_craft_records_init();
        PlayerCraft = nullptr;
        gamer = nullptr;
        ActiveScreen = 0;
        FlightState = 0;
        ViewState = 0;
        ViewTarget = nullptr;
        DiagnosticCreated = nullptr;
        // DiagnosticClass can point into the class vector, which is emptied next.
        DiagnosticClass = nullptr;
        class_database().classes.clear();
        MenuTest::TearDown();
    }
    // The item texts (not the title or separators) of a menu.
    static std::vector<std::string> Items(const PopupMenu* m) {
        std::vector<std::string> out;
        for (int i = 0; i < m->count; ++i)
            if (m->items[i].kind == kRowItem) out.push_back(m->items[i].text);
        return out;
    }
    // Item n's row (1-based among the items).
    static const PopupMenuItem& Item(const PopupMenu* m, int n) {
        // The id is compared, not the row index, because title and separator rows also take up
        // places in items. An item that is not found yields a default row, so the caller's
        // expectations have something to read.
        for (int i = 0; i < m->count; ++i)
            if (m->items[i].kind == kRowItem && m->items[i].id == n) return m->items[i];
        static PopupMenuItem none;
        return none;
    }
    PlayerRecord record;
    RegionRecord region;
};

// A menu function called with null and 0 opens its menu, and called with the menu and a row it
// makes that pick. It returns the menu when it stays open and null when the pick closed it.
TEST_F(CommandMenus, TheCommandMenuOpensSystemsSavesOrLeavesTheFlight) {
    // Stale values are planted here so that the zeros expected below prove that opening the menu
    // clears them.
    pending_order.create_kind = 7;
    menu_from_object = 1;
    PopupMenu* m = menu_command(nullptr, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Items(m), (std::vector<std::string>{"Systems", "Save Game", "Quit Game"}));
    EXPECT_EQ(pending_order.create_kind, 0);
    EXPECT_EQ(menu_from_object, 0);
    EXPECT_EQ(menu_command(m, 1), m);
    ASSERT_NE(m->child, nullptr);
    // Row 0 of a menu is its title, which Items leaves out.
    EXPECT_EQ(m->child->items[0].text, "Systems Menu");

    struct Case {
        int row;
        int32_t screen, flight_state;
    };
    // Row 2 changes only the screen and row 3 only the flight state. Both are set back at the top
    // of each round so that one case cannot satisfy the next.
    for (const Case tc : {Case{2, 25, 0}, Case{3, kScreenFlight, 2}}) {
        ActiveScreen = kScreenFlight;
        FlightState = 0;
        popup_menu_close_all();
        m = menu_command(nullptr, 0);
        // Opening the menu has just cleared this, so it is set again to show that the pick clears
        // it as well.
        menu_from_object = 1;
        EXPECT_EQ(menu_command(m, tc.row), nullptr) << tc.row;
        EXPECT_EQ(menu_root, nullptr) << "row " << tc.row << " closes every menu";
        EXPECT_EQ(menu_from_object, 0) << "cleared on every call";
        EXPECT_EQ(ActiveScreen, tc.screen) << tc.row;
        EXPECT_EQ(FlightState, tc.flight_state) << tc.row;
    }
}

TEST_F(CommandMenus, TheSystemsItemsFollowTheCareerAndPostTheirKeys) {
    struct Case {
        int career;
        std::vector<std::string> items;
        std::vector<int> codes;
    };
    // Items and codes run in parallel. The row of an item depends on the career: Miscon is item 7
    // for career 0 but item 3 for the others, and posts 250 in both.
    const Case cases[] = {
        {0, {"Tacops", "Perscan", "Logistix", "Navitron", "Tactical", "Roster", "Miscon", "Commlink", "Config"},
         {231, 225, 238, 249, 220, 219, 250, 246, 224}},
        {1, {"Tacops", "Roster", "Miscon", "Commlink", "Config"}, {231, 219, 250, 246, 224}},
        {3, {"Tacops", "Roster", "Miscon", "Commlink", "Config"}, {231, 219, 250, 246, 224}},
    };
    for (const Case& tc : cases) {
        record.Career = static_cast<uint16_t>(tc.career);
        for (size_t n = 1; n <= tc.items.size(); ++n) {
            TacopsFromMenu = 0;
            // The menu is opened afresh for every item because the pick before it closed the whole
            // chain.
            PopupMenu* m = menu_systems(nullptr, 0);
            ASSERT_EQ(Items(m), tc.items) << "career " << tc.career;
            EXPECT_EQ(menu_systems(m, static_cast<int>(n)), nullptr);
            EXPECT_EQ(menu_root, nullptr);
            EXPECT_EQ(key_next(), tc.codes[n - 1]) << "career " << tc.career << " item " << n;
            EXPECT_EQ(key_next(), 0) << "one code per pick";
            EXPECT_EQ(TacopsFromMenu, n == 1 ? 1 : 0) << "only Tacops marks the map as asked for from a menu";
        }
    }
    // Rows outside the menu post nothing and leave it open.
    record.Career = 1;
    // Career 1 has five items, so 6 is the first row past the end.
    PopupMenu* m = menu_systems(nullptr, 0);
    EXPECT_EQ(menu_systems(m, 6), m);
    EXPECT_EQ(key_next(), 0);
    gamer = nullptr;
    EXPECT_EQ(Items(menu_systems(nullptr, 0)).size(), 5u) << "without a record no commander items";
}

// Switch s is item 7 + s, so the ten switches take items 7 to 16. The words must be listed in the
// order of the switch numbers, since the test pairs them by index.
TEST_F(CommandMenus, EachDebugSwitchFlipsItsOwnWordAndShowsItsMark) {
    // The three the world reads are the same words the menu flips.
    uint8_t* const words[kDebugSwitchCount] = {&DisableCollisionDetect, &DisableObjectTracking, &DisableMissileTracking,
                                               &DisableGunTracking,     &DisableTurretTracking, &DisableBeamRendering,
                                               &DisableLaserRendering,  &DisablePlanetRendering, &DisableDynamicRendering,
                                               &DisableShieldAnims};
    for (int s = 0; s < kDebugSwitchCount; ++s) {
        PopupMenu* m = menu_diagnostic(nullptr, 0);
        // The row is read before the pick, which closes the menu it belongs to.
        const PopupMenuItem& row = Item(m, 7 + s);
        EXPECT_EQ(row.text, std::string(debug_switch_label(s)) + " ");
        EXPECT_EQ(row.toggle, 1);
        EXPECT_EQ(row.marked, 0);
        EXPECT_EQ(menu_diagnostic(m, 7 + s), nullptr);
        EXPECT_EQ(menu_root, nullptr);
        // Every word is checked after each pick, so a pick that also flips a neighbour's word
        // fails here.
        for (int o = 0; o < kDebugSwitchCount; ++o) EXPECT_EQ(*words[o], o == s ? 1 : 0) << "pick " << s << " word " << o;
        m = menu_diagnostic(nullptr, 0);
        EXPECT_EQ(Item(m, 7 + s).marked, 1) << debug_switch_label(s);
        // Turning the switch off again also leaves all words at 0 for the next round, which
        // expects only its own to be 1.
        menu_diagnostic(m, 7 + s);
        EXPECT_EQ(*words[s], 0) << "a second pick turns it off";
    }
}

TEST_F(CommandMenus, KillAlterEgoKillsCrewMemberZero) {
    // The crew has to exist and member 0 be initialised before the pick, which marks that member
    // dead.
    record.CreateCrew();
    record.GetCrewMember(0)->Init(0);
    PopupMenu* m = menu_diagnostic(nullptr, 0);
    EXPECT_EQ(menu_diagnostic(m, 5), nullptr);
    EXPECT_EQ(menu_root, nullptr);
    EXPECT_TRUE(record.GetCrewMember(0)->GetFlags() & CREW_DEAD);
}

// The race and caste menus are shared by three modes, and DiagnosticMode, set by the pick that
// opened them, decides which object they change. The test goes through the modes in turn and
// checks each time that the other objects stay as they were.
TEST_F(CommandMenus, RaceAndCasteGoToSelfTargetOrTheCreatedObject) {
    DynamicObject target;
    target.flags = kFlagRegionObject | kFlagDynamic;
    DynamicObject created;
    created.flags = kFlagRegionObject | kFlagDynamic;
    // Mode 0: the record and the player's craft.
    PopupMenu* d = menu_diagnostic(nullptr, 0);
    // Diagnostic items 1 and 2 both open the modify menu; they differ in the mode they set.
    PopupMenu* modify = menu_diagnostic(d, 1)->child;
    ASSERT_NE(modify, nullptr);
    EXPECT_EQ(DiagnosticMode, kDiagModifySelf);
    EXPECT_EQ(Items(modify), (std::vector<std::string>{"Race ", "Caste ", "Class "}));
    menu_modify(modify, 1);
    ASSERT_NE(modify->child, nullptr);
    // Any count other than -1 would do: the race change has to replace it, which marks the target
    // list as out of date.
    target_list_count() = 5;
    // TearDown does not restore these two globals, so the test saves them and puts them back at
    // its end.
    const int saved_race = g_player_race, saved_caste = g_player_caste;
    g_player_caste = kCasteScientist;
    // Rows count from 1 and races from 0, so row 8 sets race 7. Castes work the same way: row 20
    // sets caste 19.
    EXPECT_EQ(menu_set_race(modify->child, 8), nullptr);  // Zelon
    EXPECT_EQ(record.Race, 7);
    EXPECT_EQ(g_player_race, 7);
    EXPECT_EQ(fleet_craft(0).race, 7);
    EXPECT_EQ(target_list_count(), -1);
    EXPECT_EQ(menu_root, nullptr);
    // Mode 1 without a target changes nothing; with one, the target.
    const uint16_t caste = record.Caste;
    d = menu_diagnostic(nullptr, 0);
    modify = menu_diagnostic(d, 2)->child;
    EXPECT_EQ(DiagnosticMode, kDiagModifyTarget);
    menu_modify(modify, 2);
    // The command craft has no selected target yet, so the pick closes the menus and changes
    // neither the record nor the craft.
    EXPECT_EQ(menu_set_caste(modify->child, 20), nullptr);  // Hazard
    EXPECT_EQ(record.Caste, caste);
    EXPECT_EQ(fleet_craft(0).caste, kCasteScientist) << "the race change gave the fleet the world caste too";
    fleet_craft(0).selected_target = &target;
    // The refused pick closed everything, so the path through the menus is walked again with the
    // target in place.
    d = menu_diagnostic(nullptr, 0);
    modify = menu_diagnostic(d, 2)->child;
    menu_modify(modify, 2);
    menu_set_caste(modify->child, 20);
    EXPECT_EQ(target.caste, 19);
    EXPECT_EQ(record.Caste, caste);
    // Mode 2: the race pick opens the caste menu for the same object; the caste closes.
    popup_menu_close_all();
    // The mode and the object are set directly here, so the race menu can be opened without
    // creating an object through the menus.
    DiagnosticMode = kDiagCreate;
    DiagnosticCreated = &created;
    PopupMenu* race = menu_set_race(nullptr, 0);
    // This time the race menu is returned because it stays open as the parent of the caste menu.
    EXPECT_EQ(menu_set_race(race, 15), race);  // Unexplored
    EXPECT_EQ(created.race, 14);
    ASSERT_NE(race->child, nullptr);
    EXPECT_EQ(race->child->items[0].text, "Set Caste");
    EXPECT_EQ(menu_set_caste(race->child, 1), nullptr);
    EXPECT_EQ(created.caste, 0);
    EXPECT_EQ(menu_root, nullptr);
    EXPECT_EQ(target.race, 0) << "only the created object changed";
    g_player_race = saved_race;
    g_player_caste = saved_caste;
}

// Mode 0's caste pick sets the world caste; the record keeps the caste's place in the player
// caste list, and a caste the list does not name leaves the record alone.
TEST_F(CommandMenus, TheOwnCastePickSetsTheWorldCasteAndTheListPosition) {
    const int saved_caste = g_player_caste;
    struct Case {
        int row;       // menu row: caste + 1
        int world;
        int position;  // expected record caste
    };
    // The order matters. Trader stores position 13, and Colonist, which the list does not name,
    // must leave that 13 in place while the world caste and the craft's caste still change. Rows 1
    // and 5 show that the position is not the caste number: they store 2 and 0.
    const Case cases[] = {{1, kCasteMilitary, 2}, {5, kCasteEarthcom, 0}, {14, kCasteTrader, 13}, {3, kCasteColonist, 13}};
    for (const Case& c : cases) {
        PopupMenu* d = menu_diagnostic(nullptr, 0);
        PopupMenu* modify = menu_diagnostic(d, 1)->child;
        ASSERT_EQ(DiagnosticMode, kDiagModifySelf);
        menu_modify(modify, 2);
        ASSERT_NE(modify->child, nullptr);
        EXPECT_EQ(menu_set_caste(modify->child, c.row), nullptr);
        EXPECT_EQ(g_player_caste, c.world) << c.row;
        EXPECT_EQ(record.Caste, c.position) << c.row;
        EXPECT_EQ(fleet_craft(0).caste, c.world) << c.row;
    }
    g_player_caste = saved_caste;
}

TEST_F(CommandMenus, SelectMenusListAtMostAHundredClassesInDatabaseOrder) {
    // 120 abstract classes, then 130 concrete ones deriving from the second.
    auto& classes = class_database().classes;
    // The vector gets its full size first, because the parent pointers set below lead to its
    // elements and growing it later would invalidate them.
    classes.resize(250);
    for (int i = 0; i < 120; ++i) classes[i].name = "Group " + std::to_string(i);
    for (int i = 120; i < 250; ++i) {
        classes[i].name = "Kind " + std::to_string(i);
        classes[i].concrete_id = static_cast<int16_t>(i);
        // The parent is what ties a concrete class to the group whose list shows it. Classes 120
        // to 249 without 130 make 129 entries for group 1, enough to reach the limit of 100 in the
        // second menu too.
        classes[i].parents = {&classes[1]};
        classes[i].parent_count = 1;
    }
    classes[130].parents = {&classes[2]};  // another group
    classes[5].name.reset();                // an unnamed class is still listed
    PopupMenu* select = menu_select_class(nullptr, 0);
    const std::vector<std::string> items = Items(select);
    ASSERT_EQ(items.size(), 100u);
    EXPECT_EQ(items[0], "Group 0");
    EXPECT_EQ(items[5], "");
    EXPECT_EQ(items[99], "Group 99");
    EXPECT_EQ(Item(select, 1).submenu, 1);
    // Row 2 picks index 1, the group that the concrete classes derive from.
    EXPECT_EQ(menu_select_class(select, 2), select);
    EXPECT_EQ(DiagnosticClass, &classes[1]);
    ASSERT_NE(select->child, nullptr);
    const std::vector<std::string> objects = Items(select->child);
    ASSERT_EQ(objects.size(), 100u);
    EXPECT_EQ(objects[0], "Kind 120");
    // Entries 0 to 9 are kinds 120 to 129. Kind 130 is left out, so entry 10 is kind 131.
    EXPECT_EQ(objects[10], "Kind 131") << "Kind 130 derives from another group";
    EXPECT_EQ(menu_select_class(select, 101), select) << "beyond the list: no pick";
}

// A craft can be taken over only when its in_service is set; a region alone is not enough. A
// refused pick still closes the menus but leaves the player's craft and the view alone.
TEST_F(CommandMenus, SwitchToMovesOnlyToACraftOutInSpace) {
    // Items count from 1 and start with the command craft, record 0, so record 3 is item 4.
    FleetCraftRecord& fighter = fleet_craft(3);  // FC3, item 4
    fighter.region = &region;
    fighter.in_service = 0;
    ViewState = 0;
    PopupMenu* m = menu_switch_to(nullptr, 0);
    const std::vector<std::string> items = Items(m);
    ASSERT_EQ(items.size(), 50u);
    EXPECT_EQ(items[0], "CC");
    EXPECT_EQ(items[3], "FC3");
    EXPECT_EQ(items[17], "SC1");
    EXPECT_EQ(items[48], "OV16");
    EXPECT_EQ(items[49], "FP");
    EXPECT_EQ(menu_switch_to(m, 4), nullptr);
    EXPECT_EQ(menu_root, nullptr) << "the menus close either way";
    EXPECT_EQ(PlayerCraft, &fleet_craft(0)) << "a fighter still aboard is not taken";
    EXPECT_EQ(ViewState, 0);

    DynamicObject target;
    target.flags = kFlagRegionObject | kFlagDynamic;
    fighter.in_service = 1;
    fighter.selected_target = &target;
    target_list_count() = 3;
    // The inner call opens the menu and the outer one picks from it.
    menu_switch_to(menu_switch_to(nullptr, 0), 4);
    EXPECT_EQ(PlayerCraft, &fighter);
    EXPECT_EQ(ViewState, 6) << "the fighter's forward cockpit view";
    // The view target comes from the selected target of the craft taken over, not from the one
    // left behind.
    EXPECT_EQ(ViewTarget, &target);
    EXPECT_EQ(target_list_count(), -1);
    // FP is record 66; out of space it is refused.
    menu_switch_to(menu_switch_to(nullptr, 0), 50);
    EXPECT_EQ(PlayerCraft, &fighter);
    fleet_craft(66).region = &region;
    fleet_craft(66).in_service = 1;
    menu_switch_to(menu_switch_to(nullptr, 0), 50);
    EXPECT_EQ(PlayerCraft, &fleet_craft(66));
    // The view depends on the craft taken over: this one gets 24 where the fighter got 6.
    EXPECT_EQ(ViewState, 24);
}

}  // namespace
