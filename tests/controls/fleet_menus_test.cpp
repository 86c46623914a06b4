// The fighter, shuttle and crew menus over a small fleet: 16 fighters and 16 shuttles whose
// status, region and crew readiness each test chooses, two regions (the player's and another),
// crew members seated in cockpits and riding shuttles, and recording fakes for the launches,
// crew moves and team deployment.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "player/crew_stations.h"
#include "controls/fleet_menus.h"
#include "controls/menu_fixture.h"
#include "controls/menu_utils.h"
#include "controls/object_lists.h"
#include "controls/info.h"
#include "controls/object_menus.h"
#include "hud/tacops.h"
#include "controls/orders.h"
#include "controls/target_menus.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/view_state.h"
#include "player/assetmgr.h"
#include "player/crew_member.h"
#include "player/player.h"
#include "regions/region.h"
#include "world/fleet_craft.h"
#include "support/support.h"

namespace {

using menutest::calls;
using menutest::note;

// Builds a service table whose entries act on nothing and each log one text line through note, so
// a test can compare the exact sequence of calls with the strings it expects. The table starts
// value-initialised, so an entry not assigned here keeps its empty default.
FleetMenuServices fleet_fakes() {
    FleetMenuServices s{};
    s.fighter_launch = [](int f) { note("fighter_launch " + std::to_string(f)); };
    s.support_craft_launch = [](int n) { note("support_craft_launch " + std::to_string(n)); };
    s.tacops_view_pop = [] { note("tacops_view_pop"); };
    s.crew_move_to_shuttle = [](FleetCraftRecord* r, int c) {
        // Craft are logged by slot, not by their place among the shuttles or vehicles: shuttle 1
        // sits in slot 18, so moving crew member 78 from it logs "to_shuttle 18 78".
        note("to_shuttle " + std::to_string(r->craft_slot) + " " + std::to_string(c));
    };
    s.crew_move_to_atv = [](FleetCraftRecord* r, int c) {
        note("to_atv " + std::to_string(r->craft_slot) + " " + std::to_string(c));
    };
    s.team_deploy = [](int code, FleetCraftRecord* r) {
        // A null record is logged as -1, so a deployment without a craft shows up in the
        // comparison instead of crashing the fake.
        note("team_deploy " + std::to_string(code) + " " + std::to_string(r ? r->craft_slot : -1));
    };
    return s;
}

constexpr int kNoVehicle = kNoCraftLoaded;
// The cockpit of fighter 1 and the cabin of shuttle 1 (compartment ids; the others follow).
constexpr int kCockpit1 = 59, kCabin1 = 75;

// Owns the player record, the ship class and the two regions by value, while the globals the menus
// read point at them. SetUp wires those globals and TearDown has to unhook them, because the
// globals and the fleet records outlive each test's fixture.
class FleetMenus : public MenuTest {
protected:
    // The base set-up runs first and the base tear-down last, so the fleet state lives inside the
    // menu state of MenuTest. Each global a test may change gets a known value here, since the
    // previous test ran in the same process.
    void SetUp() override {
        MenuTest::SetUp();
        language_clear();
        // Row and title checks compare English text, so the language file has to be in place
        // before a menu is built.
        language_load_file((testsupport::source_dir() + "/data/lang/ENGLISH.LNG"));
        fleet_craft_records_init();
        // The two regions have different numbers so that dest_region_index tells which one an
        // order took: 3 for the player's region, 7 for the other.
        here.index = 3;
        there.index = 7;
        record.Name = "Commander";
        asset.fighters.assign(16, nullptr);
        asset.shuttles.assign(4, nullptr);
        record.AssetClassCache = &asset;
        // With no vehicle loaded, a shuttle gets no vehicle row in its crew menu; a test that
        // wants the row sets LoadedVehicle itself.
        for (ShuttleRecord& s : record.Shuttles) s.LoadedVehicle = kNoVehicle;
        gamer = &record;
        // Slot 0 is the command craft and is the player's craft by default. Tests about flying a
        // shuttle repoint PlayerCraft afterwards.
        FleetCraftRecord& cc = fleet_craft(0);
        cc.region = &here;
        cc.in_service = kCraftOut;
        PlayerCraft = &cc;
        CraftCrewCount.fill(0);
        fleet_menu_services() = fleet_fakes();
        calls().clear();
        pending_order = PendingOrder{};
        mru_lists_clear();
        crew_marks_clear();
        crew_transfer_targets = 0;
        // Selects a single craft. A test that wants a range writes craft_first and craft_last
        // directly, and a later craft_select goes back to one craft.
        craft_select(0);
        hud_craft_panel = 0;
        hud_selected_craft = nullptr;
        menu_from_object = 0;
        ViewState = 0;
        TacOpsRegion = nullptr;
        TacOpsSelected = nullptr;
    }
    void TearDown() override {
        // Menus are closed before the services, records and player they were built from are taken
        // away.
        popup_menu_close_all();
        fleet_menu_services_reset();
        // The fleet records are not part of the fixture, yet their region fields were pointed at
        // here and there, which are about to be destroyed.
        fleet_craft_records_init();
        CraftCrewCount.fill(0);
        pending_order = PendingOrder{};
        mru_lists_clear();
        crew_marks_clear();
        PlayerCraft = nullptr;
        gamer = nullptr;
        ViewState = 0;
        TacOpsSelected = nullptr;
        menu_from_object = 0;
        game_log_set(nullptr, 0);
        language_free();
        MenuTest::TearDown();
    }

    // These three helpers map a zero-based number within a class to a fleet slot: fighters start
    // at 1, shuttles at 17 and vehicles at 33, after the command craft in 0. Shuttle(1) is
    // therefore slot 18.
    static FleetCraftRecord& Fighter(int f) { return fleet_craft(1 + f); }
    static FleetCraftRecord& Shuttle(int s) { return fleet_craft(17 + s); }
    static FleetCraftRecord& Vehicle(int v) { return fleet_craft(33 + v); }

    // A craft's status, region and (for a craft aboard) whether its crew is at its station.
    void Place(FleetCraftRecord& r, uint8_t status, RegionRecord* region, bool crew_ready = false) {
        // Writes just status, region and crew count. Other fields such as order keep whatever they
        // had, so tests that check an order first give it a known value.
        r.in_service = status;
        r.region = region;
        // The count is indexed by craft slot and is written in both directions, so placing a craft
        // again without crew_ready removes an earlier ready crew.
        CraftCrewCount[static_cast<size_t>(r.craft_slot)] = crew_ready ? 1 : 0;
    }

    // A crew member of a CrewIndex with a duty, standing in a compartment.
    CrewMember& Member(int crew_index, int duty, int compartment) {
        // A CrewIndex of 37 or more is stored ten slots further on: 15 stays in slot 15, but 77
        // goes to slot 87. Code that reaches into record.Crew directly has to apply the same
        // shift.
        const size_t slot = static_cast<size_t>(crew_index < 37 ? crew_index : crew_index + 10);
        // Adding the same CrewIndex again destroys the earlier member, so a reference returned by
        // the first call must not be used after the second.
        record.Crew[slot] = std::make_unique<CrewMember>();
        CrewMember& m = *record.Crew[slot];
        m.CrewIndex = static_cast<int16_t>(crew_index);
        m.Flags = CREW_PRESENT;
        m.Duty = static_cast<int16_t>(duty);
        m.CompartmentId = static_cast<int16_t>(compartment);
        return m;
    }
    // Marine n (CrewIndex 77 + n) riding shuttle s.
    CrewMember& ShuttleRider(int n, int s) { return Member(77 + n, DUTY_SHUTTLE + s, kCabin1 + s); }

    // gamer points here for the length of a test. It owns the crew members through unique
    // pointers, so references from Member stay valid until their slot is reset or refilled.
    PlayerRecord record;
    AssetClass asset;
    RegionRecord here, there;
};

using Strings = std::vector<std::string>;

// ---- Fighters ----

TEST_F(FleetMenus, TheFighterMenuOffersRowsByStatusCrewAndRegion) {
    struct Case {
        const char* what;
        uint8_t status;
        bool in_here, crew_ready;
        Strings rows;
    };
    // The table fixes the row rules. Launch needs a craft aboard with its crew ready, Orders needs
    // it out, and Target also needs it in the player's region. The radio row is there in each
    // case, and status 2 leaves nothing else even with a ready crew.
    const Case cases[] = {
        {"aboard, crew at station", kCraftAboard, true, true, {"Launch", "Radio Silence"}},
        {"aboard, crew not ready", kCraftAboard, true, false, {"Radio Silence"}},
        {"out in the player's region", kCraftOut, true, false, {"Orders", "Target", "Radio Silence"}},
        {"out in another region", kCraftOut, false, true, {"Orders", "Radio Silence"}},
        {"abandoned", 2, true, true, {"Radio Silence"}},
    };
    for (const Case& c : cases) {
        Place(Fighter(4), c.status, c.in_here ? &here : &there, c.crew_ready);
        craft_select(4);
        PopupMenu* m = menu_fighter(nullptr, 0);
        ASSERT_NE(m, nullptr) << c.what;
        EXPECT_EQ(Rows(m), c.rows) << c.what;
        // Building the menu already puts the chosen fighter in pending_order, before a row is
        // picked, so later order menus find their subject there.
        EXPECT_EQ(pending_order.selection_count, 1) << c.what;
        EXPECT_EQ(pending_order.selection[0], &Fighter(4)) << c.what;
        popup_menu_close_all();
    }
    Place(Fighter(4), kCraftOut, &here);
    // Opening from an object's menu puts two rows in front of the usual ones, so Orders moves from
    // row 1 to row 3.
    menu_from_object = 1;
    PopupMenu* m = menu_fighter(nullptr, 0);
    EXPECT_EQ(Rows(m), (Strings{"Zoom Back", "Add to Priority List", "Orders", "Target", "Radio Silence"}));
}

TEST_F(FleetMenus, FighterPicksActOnTheRowsShownNotOnTheirPositions) {
    Place(Fighter(2), kCraftOut, &there);
    craft_select(2);
    // Out elsewhere: no target row, so row 2 is the gag row.
    PopupMenu* m = menu_fighter(nullptr, 0);
    EXPECT_EQ(Pick(m, 2), nullptr);
    EXPECT_EQ(menu_root, nullptr);
    // Row 2 is the target row when the fighter is in the player's region. Had the pick gone by
    // position, the player's craft would now have a selected target.
    EXPECT_EQ(fleet_record(PlayerCraft)->selected_target, nullptr);

    // The same fighter and the same row number, but now in the player's region: the rows are
    // Orders, Target and Radio Silence, so row 2 selects a target.
    Place(Fighter(2), kCraftOut, &here);
    m = menu_fighter(nullptr, 0);
    EXPECT_EQ(Pick(m, 2), nullptr);
    // The target is stored on the record of the craft the player flies, here the command craft,
    // and not on the fighter that was picked.
    FleetCraftRecord& p = *fleet_record(PlayerCraft);
    EXPECT_EQ(p.selected_target, &Fighter(2));
    EXPECT_EQ(p.cvd_page, 1);
    EXPECT_EQ(p.hud_focus, 2);
    EXPECT_EQ(p.cvd_on, 1);

    // Opened from an object's menu the rows shift by three; zoom back pops the map view.
    menu_from_object = 1;
    m = menu_fighter(nullptr, 0);
    Pick(m, 1);
    EXPECT_EQ(calls(), Strings{"tacops_view_pop"});
    EXPECT_EQ(menu_root, nullptr);
    m = menu_fighter(nullptr, 0);
    EXPECT_EQ(Pick(m, 2), nullptr) << "a list with room takes the fighter at once";
    EXPECT_TRUE(priority_contains(&Fighter(2)));
    m = menu_fighter(nullptr, 0);
    // Pick returns the menu itself when it stays open, here because the orders menu opened as its
    // child, and null when the pick closes it.
    EXPECT_EQ(Pick(m, 3), m);
    EXPECT_EQ(Title(m->child), "FC-3 (" + std::string(fighter_name(2)) + ") Orders");
}

TEST_F(FleetMenus, GagAndUngagActOnBothSeatsAboard) {
    Place(Fighter(5), kCraftAboard, &here);
    craft_select(5);
    // A seat is matched by duty and by compartment. Fighter 5's pilot has DUTY_FC_PILOT + 5 and
    // stands in cockpit 59 + 5 = 64, as does the copilot.
    CrewMember& pilot = Member(9 + 2, DUTY_FC_PILOT + 5, kCockpit1 + 5);
    CrewMember& copilot = Member(9 + 6, DUTY_FC_COPILOT + 5, kCockpit1 + 5);
    // A pilot of the fighter who is not in its cockpit is not aboard: the row leaves him alone.
    CrewMember& ashore = Member(9 + 3, DUTY_FC_PILOT + 6, 3);

    PopupMenu* m = menu_fighter(nullptr, 0);
    EXPECT_EQ(Rows(m).back(), "Radio Silence");
    Pick(m, RowOf(m, "Radio Silence"));
    // Spare serves as the gag flag: 1 is silenced, 0 may speak.
    EXPECT_EQ(pilot.Spare, 1);
    EXPECT_EQ(copilot.Spare, 1);
    EXPECT_EQ(ashore.Spare, 0);

    // Either seat gagged shows the ungag text, and its pick ungags both.
    pilot.Spare = 0;
    // Only the copilot is gagged at this point. The pick has to clear both flags rather than flip
    // each one, since flipping would leave the pilot gagged.
    m = menu_fighter(nullptr, 0);
    EXPECT_EQ(Rows(m).back(), "Radio On");
    Pick(m, RowOf(m, "Radio On"));
    EXPECT_EQ(pilot.Spare, 0);
    EXPECT_EQ(copilot.Spare, 0);

    // An empty copilot seat: the pilot alone is gagged.
    record.Crew[static_cast<size_t>(15)].reset();
    // Slot 15 was the copilot's, from CrewIndex 9 + 6, which is below 37 and so not shifted. The
    // reset destroyed that member, so the copilot reference is dead from here on and only the
    // pilot is checked.
    m = menu_fighter(nullptr, 0);
    Pick(m, RowOf(m, "Radio Silence"));
    EXPECT_EQ(pilot.Spare, 1);
}

// A range loses the five orders that need one chosen place or object (Fly To, Jump At, Escort,
// Defend, Attack) and gains Launch, so 13 rows become 9.
TEST_F(FleetMenus, SingleAndRangeOrdersMenusDifferInRowsAndHyperjump) {
    Place(Fighter(0), kCraftOut, &here);
    craft_select(0);
    PopupMenu* m = menu_fighter_orders(nullptr, 0);
    EXPECT_EQ(Title(m), "FC-1 (" + std::string(fighter_name(0)) + ") Orders");
    const Strings single{"Resume Waypoints", "Fly To", "Jump At", "Escort", "Defend", "Attack",
                         "Search And Destroy", "Combat Air Patrol", "Suppress Air Defences", "Patrol", "Sweep Mines",
                         "Halt", "Return To Base"};
    EXPECT_EQ(Rows(m), single);
    popup_menu_close_all();

    // The range is zero-based and includes both ends, while titles count from one: 2 to 5 reads
    // "FC 3-6".
    craft_first = 2, craft_last = 5;
    m = menu_fighter_orders(nullptr, 0);
    EXPECT_EQ(Title(m), "FC 3-6 Orders");
    EXPECT_EQ(Rows(m), (Strings{"Launch", "Resume Waypoints", "Search And Destroy", "Combat Air Patrol",
                                "Suppress Air Defences", "Patrol", "Sweep Mines", "Halt", "Return To Base"}));
    popup_menu_close_all();

    // The debug row is there only while the game log is open, and only for one fighter.
    std::FILE* log = std::tmpfile();
    game_log_set(log, 1);
    m = menu_fighter_orders(nullptr, 0);
    // RowOf gives 0 for a row that is not there, as rows count from 1. The range 2 to 5 is still
    // selected, so an open log alone does not bring the row.
    EXPECT_EQ(RowOf(m, "Hyperjump"), 0);
    popup_menu_close_all();
    craft_select(0);
    m = menu_fighter_orders(nullptr, 0);
    EXPECT_EQ(Rows(m).back(), "Hyperjump");
    // Rows count from 1, so the number of rows is also the number of the last one.
    Pick(m, static_cast<int>(Rows(m).size()));
    EXPECT_EQ(pending_order.kind, kPendingLeave);
    EXPECT_NE(m->child, nullptr) << "the destination quadrants open";
    popup_menu_close_all();
    // The log is detached before the file is closed, so nothing can write to a closed stream.
    game_log_set(nullptr, 0);
    std::fclose(log);
}

TEST_F(FleetMenus, RangeOrdersReachOnlyTheFlyingFightersOfTheRange) {
    // All sixteen start aboard, then 2, 4 and 6 are sent out. With the range 1 to 4 this gives two
    // fighters to reach, two in the range but aboard, and one flying outside it.
    for (int f = 0; f < 16; ++f) Place(Fighter(f), kCraftAboard, &here);
    Place(Fighter(2), kCraftOut, &here);
    Place(Fighter(4), kCraftOut, &there);
    Place(Fighter(6), kCraftOut, &here);  // out, but outside the range
    for (int f : {2, 4, 6}) Fighter(f).order = kOrderNone;
    craft_first = 1, craft_last = 4;
    PopupMenu* m = menu_fighter_orders(nullptr, 0);
    EXPECT_EQ(Pick(m, RowOf(m, "Search And Destroy")), nullptr);
    EXPECT_EQ(Fighter(2).order, kOrderSad);
    // Each fighter is sent to search its own region, not the player's: fighter 2 gets 3 and
    // fighter 4 gets 7.
    EXPECT_EQ(Fighter(2).dest_region_index, 3);
    EXPECT_EQ(Fighter(4).order, kOrderSad);
    EXPECT_EQ(Fighter(4).dest_region_index, 7);
    EXPECT_EQ(Fighter(6).order, kOrderNone);
    // Fighter 1's order was not preset, so the check is only that it did not become the new order.
    EXPECT_NE(Fighter(1).order, kOrderSad);
    // The selection holds the whole range, including fighters 1 and 3 that are aboard. The flying
    // test is therefore applied when the order is given, not when the selection is made.
    ASSERT_EQ(pending_order.selection_count, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pending_order.selection[static_cast<size_t>(i)], &Fighter(1 + i));

    // A target order waits for the target in fighter F1's region; with none the menu stays
    // open without a child.
    craft_select(2);
    m = menu_fighter_orders(nullptr, 0);
    EXPECT_EQ(Pick(m, RowOf(m, "Attack")), m);
    EXPECT_EQ(pending_order.kind, kPendingAttack);
    EXPECT_EQ(pending_order.listed_region, &here);
    EXPECT_NE(m->child, nullptr);
    popup_menu_close_all();
    Fighter(2).region = nullptr;
    m = menu_fighter_orders(nullptr, 0);
    EXPECT_EQ(Pick(m, RowOf(m, "Fly To")), m);
    EXPECT_EQ(m->child, nullptr);
}

TEST_F(FleetMenus, LoadoutSetsTheProfileOfAndLaunchesExactlyTheFightersNotOut) {
    // Rows are listed in a different order from the profile numbers, so a row must go through
    // loadout_row_profile. Row 2, Combat Air Patrol, is profile 5.
    const int expected[] = {0, 5, 6, 1, 2, 3, 4};
    for (int row = 1; row <= 7; ++row) EXPECT_EQ(loadout_row_profile(row), expected[row - 1]) << row;
    EXPECT_EQ(loadout_row_profile(0), -1);
    EXPECT_EQ(loadout_row_profile(8), -1);

    for (int f = 0; f < 16; ++f) record.FlightCraft[static_cast<size_t>(f)].Mission = kMissionUnassigned;
    // Fighters 3 to 7 are made ready, then 4 and 6 are put out, one in each region, to show that
    // being out is what excludes a fighter wherever it flies. That leaves 3, 5 and 7.
    for (int f = 3; f <= 7; ++f) Place(Fighter(f), kCraftAboard, &here, true);
    Place(Fighter(4), kCraftOut, &here);
    Place(Fighter(6), kCraftOut, &there);
    craft_first = 3, craft_last = 7;
    PopupMenu* m = menu_loadout(nullptr, 0);
    EXPECT_EQ(Rows(m), (Strings{"Strike", "Combat Air Patrol", "Suppress Air Defences", "Intercept", "Patrol",
                                "Search And Destroy", "Escort"}));
    EXPECT_EQ(Pick(m, 9), m) << "a row outside the profiles leaves the menu open";
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(Pick(m, 2), nullptr);
    EXPECT_EQ(calls(), (Strings{"fighter_launch 3", "fighter_launch 5", "fighter_launch 7"}));
    for (int f = 0; f < 16; ++f) {
        const bool launched = f == 3 || f == 5 || f == 7;
        // 5 is the profile of row 2. Fighters already out keep their mission, although they lie
        // inside the range.
        EXPECT_EQ(record.FlightCraft[static_cast<size_t>(f)].Mission, launched ? 5 : kMissionUnassigned) << f;
    }
}

// ---- Shuttles ----

TEST_F(FleetMenus, TheShuttleMenuLaunchesAtOnceAndOpensItsCrew) {
    Place(Shuttle(1), kCraftAboard, &here, true);
    craft_select(1);
    PopupMenu* m = menu_shuttle(nullptr, 0);
    EXPECT_EQ(Title(m), "SC-2 (" + std::string(shuttle_name(1)) + ")");
    EXPECT_EQ(Rows(m), (Strings{"Launch", "Crew"}));
    // A zero submenu marks a row that opens nothing, so the pick launches straight away and closes
    // the menu.
    EXPECT_EQ(Item(m, 1)->submenu, 0) << "no loadout for a shuttle";
    EXPECT_EQ(Pick(m, 1), nullptr);
    EXPECT_EQ(calls(), Strings{"support_craft_launch 1"});

    // Being in another region does not take Orders away, just as for a fighter.
    Place(Shuttle(1), kCraftOut, &there);
    m = menu_shuttle(nullptr, 0);
    EXPECT_EQ(Rows(m), (Strings{"Orders", "Crew"}));
    EXPECT_EQ(Pick(m, 2), m);
    EXPECT_EQ(Title(m->child), "SC-2 Crew");
}

TEST_F(FleetMenus, ShuttleRangeOrdersLaunchTheShuttlesNotOutAndOfferTheAreaOrdersOnly) {
    Place(Shuttle(0), kCraftAboard, &here, true);
    Place(Shuttle(1), kCraftOut, &here);
    // This shuttle's crew is not ready, yet it is launched below: the range's Launch row goes by
    // status alone and skips only shuttle 1, which is out.
    Place(Shuttle(2), kCraftAboard, &here, false);
    craft_first = 0, craft_last = 2;
    PopupMenu* m = menu_shuttle_orders(nullptr, 0);
    EXPECT_EQ(Title(m), "SC 1-3 Orders");
    EXPECT_EQ(Rows(m), (Strings{"Launch", "Resume Waypoints", "Sweep Cargo", "Halt", "Return To Base"}));
    EXPECT_EQ(Pick(m, 1), nullptr);
    EXPECT_EQ(calls(), (Strings{"support_craft_launch 0", "support_craft_launch 2"}));

    craft_select(1);
    m = menu_shuttle_orders(nullptr, 0);
    EXPECT_EQ(Rows(m), (Strings{"Resume Waypoints", "Fly To", "Jump At", "Sweep Cargo", "Deploy", "Collect", "Tow",
                                "Deliver To", "Escort", "Halt", "Return To Base"}));
    EXPECT_EQ(Pick(m, RowOf(m, "Tow")), m);
    EXPECT_EQ(pending_order.kind, kPendingTow);
    // The list of things to tow is drawn from the shuttle's own region.
    EXPECT_EQ(pending_order.listed_region, &here);
    EXPECT_EQ(pending_order.selection[0], &Shuttle(1));
    EXPECT_NE(m->child, nullptr);
    popup_menu_close_all();
    m = menu_shuttle_orders(nullptr, 0);
    // The order is cleared after the menu is built, so the value checked next can only come from
    // the pick.
    Shuttle(1).order = kOrderNone;
    EXPECT_EQ(Pick(m, RowOf(m, "Sweep Cargo")), nullptr);
    EXPECT_EQ(Shuttle(1).order, kOrderSweep);
}

TEST_F(FleetMenus, DeployAndExtractWriteOnlyTheOrderByte) {
    struct Case {
        MenuBuilder menu;
        int row;
        uint8_t order;
    };
    // Both menus share one set of rows. Row 3 of the extract menu is left out because it waits for
    // a target instead of writing an order, and is checked after the loop.
    const Case cases[] = {
        {menu_sc_deploy, 1, kOrderDeployDrone}, {menu_sc_deploy, 2, kOrderDeployOc},
        {menu_sc_deploy, 3, kOrderDeployCargo}, {menu_sc_deploy, 4, kOrderDeployTeam},
        {menu_sc_extract, 1, kOrderGetDrone},   {menu_sc_extract, 2, kOrderGetOc},
        {menu_sc_extract, 4, kOrderGetTeam},
    };
    Place(Shuttle(3), kCraftOut, &here);
    craft_select(3);
    FleetCraftRecord& s = Shuttle(3);
    for (const Case& c : cases) {
        s.order = kOrderHold;
        // 7 and 11 are marker values. The shuttle is in region 3, so an order that also wrote its
        // destination, as the area orders do, would overwrite the 11.
        s.manoeuvre = 7;
        s.dest_region_index = 11;
        PopupMenu* m = c.menu(nullptr, 0);
        EXPECT_EQ(Rows(m), (Strings{"Drone", "Vehicle", "Cargo", "Team"}));
        EXPECT_EQ(Pick(m, c.row), nullptr) << c.row;
        EXPECT_EQ(s.order, c.order) << c.row;
        EXPECT_EQ(s.manoeuvre, 7) << c.row;
        EXPECT_EQ(s.dest_region_index, 11) << c.row;
    }
    PopupMenu* m = menu_sc_deploy(nullptr, 0);
    EXPECT_EQ(Title(m), "SC-4 Deploy");
    popup_menu_close_all();

    // Extract's cargo row waits for a cargo target in the shuttle's region instead.
    s.order = kOrderHold;
    m = menu_sc_extract(nullptr, 0);
    EXPECT_EQ(Title(m), "SC-4 Extract");
    EXPECT_EQ(Pick(m, 3), m);
    // The order stays as it was until a target is chosen; the pick has only filled in
    // pending_order.
    EXPECT_EQ(s.order, kOrderHold);
    EXPECT_EQ(pending_order.kind, kPendingCollect);
    EXPECT_EQ(pending_order.target_menu_mode, kTargetCargo);
    EXPECT_EQ(pending_order.listed_region, &here);
    EXPECT_NE(m->child, nullptr);
}

TEST_F(FleetMenus, TheTowListShowsShuttlesAboardOrOutAndOpensOnItsFirstRow) {
    // The ship carries four shuttles: SC-1 lost, SC-2 out, SC-3 stolen, SC-4 aboard.
    Place(Shuttle(0), 3, nullptr);
    Place(Shuttle(1), kCraftOut, &here);
    Place(Shuttle(2), 4, nullptr);
    // A shuttle aboard is listed even with a null region, so the list depends on status and not on
    // where the craft is.
    Place(Shuttle(3), kCraftAboard, nullptr);
    PopupMenu* m = menu_shuttle_options(nullptr, 0);
    EXPECT_EQ(Title(m), "SC Options");
    EXPECT_EQ(Rows(m), (Strings{"SC-2 (" + std::string(shuttle_name(1)) + ") Tow",
                                "SC-4 (" + std::string(shuttle_name(3)) + ") Tow"}));
    *m->remembered = 2;  // as the driver stores a pick
    popup_menu_close_all();
    m = menu_shuttle_options(nullptr, 0);
    // The stored pick of 2 would have put the cursor on SC-4. The menu opens on row 1 regardless,
    // so a remembered row does not carry over.
    ASSERT_NE(m->current_item(), nullptr);
    EXPECT_EQ(m->current_item()->id, 1);

    // Row 1 is SC-2: it goes to recover the selected object.
    DynamicObject wreck;
    wreck.region = &here;
    TacOpsSelected = &wreck;
    object_menu_mode = 0;
    Shuttle(1).order = kOrderNone;
    // Row numbers skip the shuttles left out of the list: SC-1 is lost, so row 1 stands for
    // Shuttle(1) and not Shuttle(0).
    EXPECT_EQ(Pick(m, 1), nullptr);
    EXPECT_EQ(Shuttle(1).order, kOrderRecover);
    EXPECT_EQ(Shuttle(1).order_target, &wreck);
    // The wreck is a local object while the shuttle record outlives the test, so the link is
    // dropped before the wreck goes out of scope.
    Shuttle(1).order_target_set(nullptr);
    TacOpsSelected = nullptr;
}

// ---- Crew ----

TEST_F(FleetMenus, TeamCodesAndTheirNames) {
    // Codes 49 to 52 are the four shuttles, 53 to 56 the four vehicles and 57 the transporter. The
    // values just outside, 48 and 58, and a negative code all give "No Team".
    const std::pair<int, const char*> cases[] = {
        {48, "No Team"},   {49, "SC-1 Team"}, {52, "SC-4 Team"},         {53, "OC-1 Team"},
        {56, "OC-4 Team"}, {57, "Transporter Team"}, {58, "No Team"}, {-1, "No Team"},
    };
    for (const auto& [code, name] : cases) EXPECT_STREQ(team_name(code), name) << code;
}

TEST_F(FleetMenus, RiderListsAreReadOnlyFromTheCommandCraftOrTheTacticalMap) {
    Place(Shuttle(2), kCraftOut, &here);
    craft_select(2);
    hud_craft_panel = 2;
    ShuttleRider(0, 2);
    ShuttleRider(1, 2);
    Member(77 + 5, DUTY_SHUTTLE + 2, 3);  // assigned to the shuttle but still on board the ship
    ShuttleRider(2, 2);
    // This is the third rider, CrewIndex 79. He has the right duty and cabin, so being in the
    // shuttle's passenger list is what keeps him out of the rows.
    object_item_add(Shuttle(2), 77 + 2);  // in the away team: not listed among the riders

    struct Case {
        const char* what;
        DynamicObject* player;
        int view;
        bool transfers;
    };
    // The first two cases show that either condition is enough to make the list read-only: the
    // second has the player flying the shuttle itself, but with the map view on.
    const Case cases[] = {
        {"flying the command craft", &fleet_craft(0), 0, false},
        {"the tactical map", &Shuttle(2), 32, false},
        {"flying the shuttle", &Shuttle(2), 0, true},
    };
    for (const Case& c : cases) {
        PlayerCraft = c.player;
        ViewState = c.view;
        crew_marks_clear();
        PopupMenu* m = menu_shuttle_crew(nullptr, 0);
        const Strings riders{"MARINE #1", "MARINE #2"};
        Strings expected = riders;
        // Transfer To goes in front, which moves the first rider from row 1 to row 2; first_rider
        // below follows that shift.
        if (c.transfers) expected.insert(expected.begin(), "Transfer To");
        EXPECT_EQ(Rows(m), expected) << c.what;
        const int first_rider = c.transfers ? 2 : 1;
        EXPECT_EQ(Item(m, first_rider)->toggle, c.transfers ? 1 : 0) << c.what;
        PopupMenu* after = Pick(m, first_rider + 1);
        if (c.transfers) {
            EXPECT_EQ(after, m) << c.what;
            // Marks are indexed by CrewIndex, not by row: the second rider is 77 + 1 = 78. In the
            // read-only cases the same pick closes the menu and leaves the mark at 0.
            EXPECT_EQ(crew_marks[78], 1) << c.what;
            EXPECT_EQ(Item(m, first_rider + 1)->marked, 1) << c.what;
        } else {
            EXPECT_EQ(after, nullptr) << c.what;
            EXPECT_EQ(crew_marks[78], 0) << c.what;
        }
        popup_menu_close_all();
    }
}

TEST_F(FleetMenus, TheCrewMenuOffersTheVehicleOnlyForAShuttleThatCarriesOne) {
    Place(Shuttle(0), kCraftOut, &here);
    craft_select(0);
    hud_craft_panel = 2;
    PopupMenu* m = menu_crew(nullptr, 0);
    EXPECT_EQ(Rows(m), Strings{"Shuttle"});
    // A mark left from an earlier list. It must be gone after the pick, or crew marked elsewhere
    // would be moved along with the next transfer.
    crew_marks[80] = 1;
    Pick(m, 1);
    EXPECT_EQ(crew_transfer_targets, kTransferAwayTeam) << "no vehicle destination, shuttle itself taken off";
    EXPECT_EQ(crew_marks[80], 0) << "a crew root pick clears the marks";
    popup_menu_close_all();

    record.Shuttles[0].LoadedVehicle = 1;
    // Each addition brings one row: the loaded vehicle gives Vehicle, a passenger gives Away Team,
    // and a person in the region's object list gives Teams On Foot.
    object_item_add(Shuttle(0), 77);
    DynamicObject person;
    person.flags |= kFlagDynamic;
    person.crew_index = 80;
    person.region = &here;
    here.objects = &person;
    m = menu_crew(nullptr, 0);
    EXPECT_EQ(Rows(m), (Strings{"Shuttle", "Vehicle", "Away Team", "Teams On Foot"}));
    Pick(m, 2);
    // The pick offers as destinations the places that exist, less the one just opened. Vehicle was
    // picked, so the shuttle and the away team remain.
    EXPECT_EQ(crew_transfer_targets, kTransferShuttle | kTransferAwayTeam);
    popup_menu_close_all();
    m = menu_crew(nullptr, 0);
    Pick(m, 3);
    EXPECT_EQ(crew_transfer_targets, kTransferShuttle | kTransferVehicle);
    EXPECT_EQ(Title(m->child), "Away Team");
    popup_menu_close_all();
    // The person is a local object, so the region's list is emptied before it goes out of scope.
    here.objects = nullptr;
}

TEST_F(FleetMenus, TransfersActPerDestinationAndNeverPutThePlayerInTheAwayTeam) {
    Place(Shuttle(1), kCraftOut, &here);
    Place(Vehicle(0), kCraftOut, &here);
    craft_select(1);
    hud_selected_craft = &Shuttle(1);
    PlayerCraft = &Shuttle(1);

    struct Case {
        const char* what;
        int panel, targets;
        const char* destination;
        Strings calls;
        bool in_team_after;
    };
    // Panel 2 takes the shuttle as the source and panel 3 the vehicle. The last case expects no
    // crew move call: going from the vehicle's away team to the vehicle itself only takes the
    // member out of the team list.
    const Case cases[] = {
        {"shuttle panel to the away team", 2, kTransferVehicle | kTransferAwayTeam, "Away Team", {}, true},
        {"shuttle panel to the shuttle", 2, kTransferVehicle | kTransferAwayTeam | kTransferShuttle, "Shuttle",
         {"to_shuttle 18 0", "to_shuttle 18 78", "to_shuttle 18 90"}, false},
        {"shuttle panel to the vehicle", 2, kTransferShuttle | kTransferVehicle, "Vehicle",
         {"to_atv 18 0", "to_atv 18 78", "to_atv 18 90"}, false},
        {"vehicle panel off the away team", 3, kTransferVehicle, "Vehicle", {}, false},
    };
    for (const Case& c : cases) {
        hud_craft_panel = c.panel;
        FleetCraftRecord& source = c.panel == 2 ? Shuttle(1) : Vehicle(1);
        // The cases share the craft records, so the away team is rebuilt each time with just 78 in
        // it. Of the marked crew, 78 starts in the team and 90 does not.
        source.passengers = no_passengers();
        object_item_add(source, 78);
        calls().clear();
        crew_marks_clear();
        // Crew member 0 is the player. He is marked with the others to show that he may be moved
        // to a craft but is passed over for the away team.
        crew_marks[0] = crew_marks[78] = crew_marks[90] = 1;
        crew_transfer_targets = c.targets;
        PopupMenu* m = menu_transfer_to(nullptr, 0);
        // The row is looked up by its text because its number depends on which destinations
        // crew_transfer_targets allows.
        const int row = RowOf(m, c.destination);
        ASSERT_GT(row, 0) << c.what;
        EXPECT_EQ(Pick(m, row), nullptr) << c.what;
        EXPECT_EQ(calls(), c.calls) << c.what;
        EXPECT_EQ(object_item_find(source, 78), c.in_team_after) << c.what;
        EXPECT_EQ(object_item_find(source, 90), c.in_team_after) << c.what;
        EXPECT_FALSE(object_item_find(source, 0)) << c.what << ": the player never joins";
        for (uint8_t mark : crew_marks) ASSERT_EQ(mark, 0) << c.what;
    }
}

TEST_F(FleetMenus, TheAwayTeamListsItsMembersAndDeploysAsTheCraftsOwnTeam) {
    Place(Shuttle(2), kCraftOut, &here);
    craft_select(2);
    hud_craft_panel = 2;
    hud_selected_craft = &Shuttle(2);
    PopupMenu* m = menu_away_team(nullptr, 0);
    EXPECT_TRUE(Rows(m).empty()) << "an empty team offers neither deploy nor transfer";
    popup_menu_close_all();

    // The list follows the order of the passenger array and skips empty places: 81 in place 1
    // comes before 79 in place 4. Marine numbers are CrewIndex - 76, so they read #5 and #3.
    Shuttle(2).passengers[4] = 79;  // with a gap before it
    Shuttle(2).passengers[1] = 81;
    m = menu_away_team(nullptr, 0);
    EXPECT_EQ(Rows(m), (Strings{"Deploy", "Transfer To", "MARINE #5", "MARINE #3"}));
    Pick(m, 4);
    EXPECT_EQ(crew_marks[79], 1);
    EXPECT_EQ(crew_marks[81], 0);
    EXPECT_EQ(Pick(m, 1), m);
    PopupMenu* deploy = m->child;
    ASSERT_NE(deploy, nullptr);
    EXPECT_EQ(Title(deploy), "Deploy As");
    // One row for each team code from 49 to 57: four shuttles, four vehicles and the transporter.
    EXPECT_EQ(Rows(deploy).size(), 9u);
    EXPECT_EQ(deploy->current_item()->text, "SC-3 Team");
    EXPECT_EQ(Pick(deploy, 3), nullptr);
    // Row 3 is code 48 + 3 = 51, the SC-3 team, and shuttle 2 is slot 17 + 2 = 19.
    EXPECT_EQ(calls(), Strings{"team_deploy 51 19"});
    EXPECT_EQ(crew_marks[79], 0);

    // From the vehicle panel the vehicle's own team is highlighted.
    hud_craft_panel = 3;
    // The craft number stays zero-based on both panels. The panel decides whether 0 means the
    // first shuttle or, as here, the first vehicle.
    craft_select(0);
    deploy = menu_team_deploy_new(nullptr, 0);
    EXPECT_EQ(deploy->current_item()->text, "OC-1 Team");
}

TEST_F(FleetMenus, DeployedTeamsListTheFleetsPersonsOnFootAndGiveGroupOrders) {
    Place(Shuttle(0), kCraftOut, &here);
    craft_select(0);
    hud_craft_panel = 2;
    DynamicObject a, guest, b, craft;
    for (DynamicObject* o : {&a, &guest, &b, &craft}) o->flags |= kFlagDynamic, o->region = &here;
    a.crew_index = 80;
    guest.crew_index = 120;  // a guest is no fleet person
    b.crew_index = 9;
    // A crew index of -1 stands for an object that is not a person, so this one must not get a
    // row.
    craft.crew_index = -1;
    a.names[0] = "Alpha";
    b.names[0] = "Bravo";
    // The region's objects form a linked list, a, guest, craft, b. The two to be skipped sit in
    // the middle, so the walk has to carry on past them to reach b.
    here.objects = &a;
    a.next = &guest;
    guest.next = &craft;
    craft.next = &b;

    PopupMenu* m = menu_deployed_teams(nullptr, 0);
    // One row for the orders and one each for a and b, which makes b row 3.
    ASSERT_EQ(Rows(m).size(), 3u);
    EXPECT_EQ(Pick(m, 1), nullptr) << "orders with nobody marked close";
    m = menu_deployed_teams(nullptr, 0);
    Pick(m, 3);
    EXPECT_EQ(Pick(m, 1), m);
    ASSERT_EQ(pending_order.selection_count, 1);
    // Only the marked person goes into the selection, not everyone listed.
    EXPECT_EQ(pending_order.selection[0], &b);
    popup_menu_close_all();

    // Group orders over two: SAD in each one's region, and the evacuate mark.
    b.region = &there;
    // The selection is written directly, so the menu is tested on two persons in different regions
    // without going through the list.
    pending_order.selection[0] = &a;
    pending_order.selection[1] = &b;
    pending_order.selection_count = 2;
    m = menu_group_orders(nullptr, 0);
    EXPECT_EQ(Title(m), "Group Orders");
    EXPECT_EQ(Pick(m, 6), nullptr);
    EXPECT_EQ(a.order, kOrderSad);
    EXPECT_EQ(a.dest_region_index, 3);
    EXPECT_EQ(b.dest_region_index, 7);

    // The two now differ: a has the flag and b does not.
    a.flags |= kFlagEvacuate;
    m = menu_group_orders(nullptr, 0);
    EXPECT_EQ(Item(m, 12)->marked, 1) << "crossed when the first selected is marked";
    EXPECT_EQ(Pick(m, 12), m);
    // The pick flips each person's own flag rather than setting both alike, so a loses it and b
    // gains it. The cross on the row goes out because it follows a, the first selected.
    EXPECT_EQ(a.flags & kFlagEvacuate, 0u);
    EXPECT_NE(b.flags & kFlagEvacuate, 0u);
    EXPECT_EQ(Item(m, 12)->marked, 0);
    popup_menu_close_all();

    pending_order.selection_count = 1;
    m = menu_group_orders(nullptr, 0);
    // The last "Orders" must start six characters from the end, so the title ends with that word
    // whatever stands before it.
    EXPECT_EQ(Title(m).rfind("Orders"), Title(m).size() - 6);
    EXPECT_NE(Title(m).find("Alpha"), std::string::npos);
    EXPECT_EQ(Pick(m, 2), m);
    EXPECT_EQ(pending_order.kind, kPendingFlyTo);
    EXPECT_EQ(pending_order.listed_region, &here);
    popup_menu_close_all();
    // The four objects are locals, so the region must stop pointing at them before the test
    // returns.
    here.objects = nullptr;
}

}  // namespace
