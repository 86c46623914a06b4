// The ground vehicle, drone and cargo menus over fixture records: shuttles that carry a vehicle or
// a drone (or 99, none), vehicles and drones standing in the player's surface region or elsewhere,
// a small item table with load sizes, and recording fakes for deploys, retrievals, the pod drop
// and the pod take-over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/crew_messages.h"
#include "controls/fleet_menus.h"
#include "controls/menu_fixture.h"
#include "controls/menu_utils.h"
#include "controls/info.h"
#include "hud/tacops.h"
#include "regions/away.h"
#include "controls/object_menus.h"
#include "controls/object_lists.h"
#include "controls/orders.h"
#include "core/flight_state.h"
#include "core/language.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/player.h"
#include "regions/region.h"
#include "world/dyn_ai.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "support/support.h"

namespace {

using menutest::calls;
using menutest::note;

// The pod the fake drop makes (null: no pod can be made).
DynamicObject* g_pod = nullptr;

// Builds the service table the menus call in place of the real game actions. Most entries only
// note their name and the craft slot as text, so a test can compare calls() with strings such as
// "atv_deploy 18". They change no game state: after a noted deploy the shuttle still carries its
// vehicle. Entries not assigned here stay null because the table is value-initialized.
FleetMenuServices vehicle_fakes() {
    FleetMenuServices s{};
    s.tacops_view_pop = [] { note("tacops_view_pop"); };
    // The two crew moves leave no note, so they would not show up in calls().
    s.crew_move_to_shuttle = [](FleetCraftRecord*, int) {};
    s.crew_move_to_atv = [](FleetCraftRecord*, int) {};
    s.atv_deploy = [](DynamicObject* o) { note("atv_deploy " + std::to_string(o->craft_slot)); };
    // The second number is the vehicle to take aboard, so retrieving vehicle 4 into shuttle 1 is
    // noted as "atv_retrieve 18 4".
    s.atv_retrieve = [](DynamicObject* o, int n) { note("atv_retrieve " + std::to_string(o->craft_slot) + " " + std::to_string(n)); };
    s.drone_deploy = [](DynamicObject* o) { note("drone_deploy " + std::to_string(o->craft_slot)); };
    s.drone_retrieve = [](DynamicObject* o, int n) {
        note("drone_retrieve " + std::to_string(o->craft_slot) + " " + std::to_string(n));
    };
    s.drone_cargo_unload = [](DynamicObject* o) { note("drone_cargo_unload " + std::to_string(o->craft_slot)); };
    s.cargo_take_from = [](DynamicObject& c, DynamicObject*) { note("cargo_take_from " + std::to_string(c.craft_slot)); };
    // Hands out whatever g_pod points to, so a test chooses between a pod it can inspect and a
    // failed drop.
    s.cargo_pod_create = [](DynamicObject& c) -> RegionObject* {
        note("pod " + std::to_string(c.craft_slot));
        return g_pod;
    };
    return s;
}

using Strings = std::vector<std::string>;

// Items of the fixture table: 10 "Ore" (size 200), 11 "Water" (size 50), 12 "Spare|Parts" (size 0).
constexpr int kOre = 10, kWater = 11, kParts = 12;

// Fixture whose members back the game's global pointers. Each test begins with the player in
// shuttle 1 on the surface, all shuttles empty, no marks, no messages and no noted calls.
class VehicleMenus : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        language_clear();
        // Expected row texts in the tests come from this language data, so changing a menu text
        // there also changes what they must compare with.
        language_load_file((testsupport::source_dir() + "/data/lang/ENGLISH.LNG"));
        fleet_craft_records_init();
        fleet_craft(0).drones.fill(nullptr);
        crew_messages_free();
        surface.index = 3;
        surface.surface = 7;
        space.index = 7;
        // The asset has six vehicles and four shuttles. Vehicle 7 is thus out of its range, which
        // one of the vehicle option cases relies on.
        asset.other_craft.assign(6, nullptr);
        asset.shuttles.assign(4, nullptr);
        record.AssetClassCache = &asset;
        // The bytes hold craft numbers counted from zero, so a zeroed record would mean that craft
        // 0 is aboard. Empty has to be written explicitly.
        for (ShuttleRecord& s : record.Shuttles) s.LoadedVehicle = s.LoadedDrone = kNoCraftLoaded;
        gamer = &record;
        auto& items = data_tables().items;
        // The table has 403 entries like the Cargo and Load arrays, so an item number valid in a
        // hold is also valid here.
        items.assign(403, ItemRecord{});
        items[kOre].name = "Ore", items[kOre].displacement = 200;
        items[kWater].name = "Water", items[kWater].displacement = 50;
        // The bar is put in on purpose: menu texts use it to separate rows, and the drone cargo
        // test checks that such a name stays on one row.
        items[kParts].name = "Spare|Parts", items[kParts].displacement = 0;
        // The player flies shuttle 1 (SC-2) on the surface.
        FleetCraftRecord& p = Shuttle(1);
        p.region = &surface;
        p.in_service = kCraftOut;
        PlayerCraft = &p;
        fleet_menu_services() = vehicle_fakes();
        calls().clear();
        g_pod = nullptr;
        pending_order = PendingOrder{};
        mru_lists_clear();
        cargo_marks_clear();
        // The selected number is read together with the panel: on panel 2 it means shuttle 1,
        // while on panel 3 it would mean a vehicle.
        craft_select(1);
        hud_craft_panel = 2;
        menu_from_object = 0;
    }
    // Menus close first, while the records they refer to are still set up. The globals pointing
    // into this fixture are then cleared, since its members are destroyed after the test.
    void TearDown() override {
        popup_menu_close_all();
        fleet_menu_services_reset();
        fleet_craft(0).drones.fill(nullptr);
        fleet_craft_records_init();
        crew_messages_free();
        data_tables().items.clear();
        pending_order = PendingOrder{};
        mru_lists_clear();
        cargo_marks_clear();
        PlayerCraft = nullptr;
        gamer = nullptr;
        menu_from_object = 0;
        language_free();
        MenuTest::TearDown();
    }

    // Shuttles start at slot 17 of the craft table, so shuttle 1 is slot 18, the number seen in
    // the noted calls.
    static FleetCraftRecord& Shuttle(int s) { return fleet_craft(17 + s); }
    // Vehicles start at slot 33. Numbers count from zero but names from one, so Vehicle(2) is slot
    // 35 and appears as OC-3.
    static FleetCraftRecord& Vehicle(int v) { return fleet_craft(33 + v); }
    // Returns a reference to the pointer itself, so a test can assign to it. Null means that the
    // drone is not out.
    static RegionObject*& Drone(int k) { return fleet_craft(0).drones[static_cast<size_t>(k)]; }
    void Place(FleetCraftRecord& r, uint8_t status, RegionRecord* region) {
        r.in_service = status;
        r.region = region;
    }
    // A drone object out in a region.
    DynamicObject& DroneOut(int k, RegionRecord* region) {
        // Both the object's region and the pointer in craft record 0 are needed before a menu can
        // find the drone in a region.
        drones[k].region = region;
        Drone(k) = &drones[k];
        return drones[k];
    }
    // The hold is indexed by item number and stores the amount, so Cargo(1)[kOre] = 4 puts four
    // ore into shuttle 1.
    std::array<int16_t, 403>& Cargo(int s) { return record.Shuttles[static_cast<size_t>(s)].Cargo; }
    std::array<int16_t, 403>& Load(int v) { return record.GroundVehicles[static_cast<size_t>(v)].Load; }
    // The texts of the crew messages posted to the common channel, oldest first.
    static Strings Messages() {
        Strings out;
        // Follows the links from the head of the queue. An empty queue has a null head and gives
        // an empty list.
        for (const CrewMessage* m = MessageQueue[0]; m; m = m->next) out.push_back(m->text);
        return out;
    }

    PlayerRecord record;
    AssetClass asset;
    RegionRecord surface, space;
    DynamicObject drones[4];
};

// ---- Vehicles ----

TEST_F(VehicleMenus, TheVehicleMenuOffersOrdersAndTargetOnlyWhileOut) {
    struct Case {
        const char* what;
        uint8_t status;
        bool here;
        bool from_object;
        Strings rows;
    };
    const Case cases[] = {
        {"aboard", kCraftAboard, true, false, {"Crew"}},
        {"out in the player's region", kCraftOut, true, false, {"Orders", "Target", "Crew"}},
        {"out elsewhere", kCraftOut, false, false, {"Orders", "Crew"}},
        {"from an object's menu", kCraftOut, true, true, {"Zoom Back", "Add to Priority List", "Orders", "Target", "Crew"}},
    };
    for (const Case& c : cases) {
        // Only the region differs between here and elsewhere. A vehicle that is out keeps its
        // orders in both, but the target row needs it in the player's region.
        Place(Vehicle(2), c.status, c.here ? &surface : &space);
        craft_select(2);
        // The panel starts at 1 so that finding 3 afterwards proves the builder changed it.
        hud_craft_panel = 1;
        menu_from_object = c.from_object;
        PopupMenu* m = menu_other_craft(nullptr, 0);
        ASSERT_NE(m, nullptr) << c.what;
        // With a start position of 0, rfind compares the beginning only, which leaves the vehicle
        // name in the brackets open.
        EXPECT_EQ(Title(m).rfind("OC-3 (", 0), 0u) << c.what;
        EXPECT_EQ(Rows(m), c.rows) << c.what;
        EXPECT_EQ(hud_craft_panel, 3) << c.what;
        // Building the menu already selects the vehicle, so that the order rows have something to
        // act on.
        EXPECT_EQ(pending_order.selection[0], &Vehicle(2)) << c.what;
        popup_menu_close_all();
    }
    // The target row makes the vehicle the player's target on the right display.
    menu_from_object = 0;
    Place(Vehicle(2), kCraftOut, &surface);
    PopupMenu* m = menu_other_craft(nullptr, 0);
    // Found by text because the place varies: Target is row 2 here but row 4 when the menu is
    // opened from an object.
    EXPECT_EQ(Pick(m, RowOf(m, "Target")), nullptr);
    EXPECT_EQ(fleet_record(PlayerCraft)->selected_target, &Vehicle(2));
    EXPECT_EQ(fleet_record(PlayerCraft)->hud_focus, 2);
}

TEST_F(VehicleMenus, TheObjectMenuOfAVehicleIsItsVehicleMenu) {
    Place(Vehicle(5), kCraftOut, &surface);
    TacOpsSelected = &Vehicle(5);
    PopupMenu* m = menu_object_open();
    // The selection is global and only needed during the build, so it is cleared before any check
    // can end the test.
    TacOpsSelected = nullptr;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Title(m).rfind("OC-6 (", 0), 0u);
    // This first row belongs to the form opened from an object, which shows that the vehicle menu
    // was told where it came from.
    EXPECT_EQ(Rows(m).front(), "Zoom Back");
    EXPECT_EQ(craft_first, 5);
}

// Uses a vehicle that is still aboard, so the order menu is shown to work from the vehicle's
// record without asking for it to be out.
TEST_F(VehicleMenus, TheVehicleOrdersHaveNoSeparatorUnderTheTitleAndActOnTheVehicle) {
    Place(Vehicle(0), kCraftAboard, &surface);
    craft_select(0);
    PopupMenu* m = menu_other_craft_orders(nullptr, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->items[0].kind, kRowTitle);
    EXPECT_EQ(m->items[1].kind, kRowItem) << "no separator under the title";
    EXPECT_EQ(Rows(m), (Strings{"Resume Waypoints", "Drive To", "Escort", "Defend", "Attack", "Search And Destroy",
                                "Suppress Air Defences", "Sweep Cargo", "Halt", "Return To Base"}));
    // A target order opens the target menu for the vehicle's region, whatever its status.
    EXPECT_EQ(Pick(m, 2), m);
    // Drive To, the second row, uses the same pending kind as flying to a target.
    EXPECT_EQ(pending_order.kind, kPendingFlyTo);
    EXPECT_EQ(pending_order.listed_region, &surface);
    EXPECT_NE(m->child, nullptr);
    popup_menu_close_all();
    // Without a region a target row does nothing.
    Vehicle(0).region = nullptr;
    m = menu_other_craft_orders(nullptr, 0);
    // Attack is a target row. With no region to list, the menu stays open and no child appears.
    EXPECT_EQ(Pick(m, 5), m);
    EXPECT_EQ(m->child, nullptr);
    popup_menu_close_all();
    Vehicle(0).region = &surface;
    m = menu_other_craft_orders(nullptr, 0);
    // Some other manoeuvre is set first, so that finding kManHalt afterwards proves the pick
    // changed it.
    Vehicle(0).manoeuvre = kManCollide;
    EXPECT_EQ(Pick(m, 9), nullptr);
    EXPECT_EQ(Vehicle(0).manoeuvre, kManHalt) << "halt";
}

// ---- A shuttle's vehicle and drone options ----

TEST_F(VehicleMenus, VehicleOptionsFollowTheCarriedByteAndTheSurface) {
    struct Case {
        const char* what;
        bool on_surface;
        uint8_t carried;
        int standing;  // a vehicle out in the shuttle's region, -1 none
        Strings rows;
    };
    const Case cases[] = {
        {"in space", false, 2, 4, {}},
        {"carries OC-3", true, 2, 4, {"Deploy OC-3 (" + std::string(other_craft_name(2)) + ")", "OC-3 Cargo"}},
        {"carries none, a vehicle stands here", true, kNoCraftLoaded, 4, {"Extract"}},
        {"carries none, nothing stands here", true, kNoCraftLoaded, -1, {}},
        {"a vehicle beyond the asset's count", true, kNoCraftLoaded, 7, {}},
    };
    for (const Case& c : cases) {
        // Resets all craft so that a vehicle placed by the previous case is no longer out. The
        // shuttle's region is lost too, which is why it is set again below.
        fleet_craft_records_init();
        Shuttle(1).region = c.on_surface ? &surface : &space;
        PlayerCraft = &Shuttle(1);
        record.Shuttles[1].LoadedVehicle = c.carried;
        // The vehicle goes wherever the shuttle is. In the space case it therefore stands right
        // beside the shuttle, and the empty menu is due to the region alone.
        if (c.standing >= 0) Place(Vehicle(c.standing), kCraftOut, Shuttle(1).region);
        craft_select(1);
        PopupMenu* m = menu_atv_options(nullptr, 0);
        EXPECT_EQ(Title(m), "Vehicle Options") << c.what;
        EXPECT_EQ(Rows(m), c.rows) << c.what;
        popup_menu_close_all();
    }
}

TEST_F(VehicleMenus, VehicleOptionPicksDeployOpenTheCargoAndExtract) {
    record.Shuttles[1].LoadedVehicle = 2;
    PopupMenu* m = menu_atv_options(nullptr, 0);
    EXPECT_EQ(Pick(m, 1), nullptr);
    EXPECT_EQ(calls(), Strings{"atv_deploy 18"});
    // The fake deploy left the carried byte at 2, so the rebuilt menu has the same two rows and
    // the cargo is still row 2.
    m = menu_atv_options(nullptr, 0);
    EXPECT_EQ(Pick(m, 2), m);
    EXPECT_EQ(Rows(m->child).front(), "OC-3 Cargo") << "the carried vehicle's cargo";
    popup_menu_close_all();

    // Extract lists the vehicles out in the player's region and takes the picked one.
    record.Shuttles[1].LoadedVehicle = kNoCraftLoaded;
    Place(Vehicle(1), kCraftOut, &surface);
    Place(Vehicle(4), kCraftOut, &surface);
    Place(Vehicle(3), kCraftOut, &space);
    m = menu_atv_options(nullptr, 0);
    Pick(m, 1);
    PopupMenu* list = m->child;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Rows(list), (Strings{"OC-2 (" + std::string(other_craft_name(1)) + ")",
                                   "OC-5 (" + std::string(other_craft_name(4)) + ")"}));
    calls().clear();
    EXPECT_EQ(Pick(list, 2), nullptr);
    // The pick was row 2 but the noted vehicle is 4, so the call passes the vehicle's number and
    // not its place in the list.
    EXPECT_EQ(calls(), Strings{"atv_retrieve 18 4"});
}

TEST_F(VehicleMenus, DroneOptionsFollowTheCarriedByteDronesOutAndCargo) {
    struct Case {
        const char* what;
        bool on_surface;
        uint8_t carried;
        int out;  // a drone out in the player's region, -1 none
        int cargo;
        Strings rows;
    };
    const Case cases[] = {
        {"in space", false, 1, 0, 5, {}},
        {"none carried, none out", true, kNoCraftLoaded, -1, 0, {"Drone Cargo"}},
        {"DRN-2 carried", true, 1, -1, 0, {"Drone Cargo", "Deploy Drone-2"}},
        {"DRN-2 carried with cargo", true, 1, -1, 5, {"Drone Cargo", "Deploy Drone-2", "Unload Drone Cargo"}},
        {"DRN-2 carried, DRN-1 out", true, 1, 0, 0, {"Drone Cargo", "Deploy Drone-2", "Target"}},
        {"none carried, DRN-1 out", true, kNoCraftLoaded, 0, 5, {"Drone Cargo", "Target", "Extract"}},
    };
    for (const Case& c : cases) {
        // These cases put out drone 0 at most, so clearing this one pointer undoes the previous
        // case.
        Drone(0) = nullptr;
        Shuttle(1).region = c.on_surface ? &surface : &space;
        record.Shuttles[1].LoadedDrone = c.carried;
        if (c.out >= 0) DroneOut(c.out, Shuttle(1).region);
        // Only drone 1 gets cargo. The last case has amount 5 but carries no drone, so no unload
        // row appears: the row follows the carried drone.
        record.Drones[1].CargoItem = {kOre, kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot};
        record.Drones[1].CargoAmount = {static_cast<int16_t>(c.cargo), 0, 0, 0, 0};
        PopupMenu* m = menu_drone_options(nullptr, 0);
        EXPECT_EQ(Title(m), "Drone Options") << c.what;
        // Extract needs an empty shuttle and a drone that is out, while Target needs only the
        // latter. In space even Drone Cargo is gone.
        EXPECT_EQ(Rows(m), c.rows) << c.what;
        popup_menu_close_all();
    }
}

TEST_F(VehicleMenus, DronePicksDeployTargetExtractAndUnload) {
    record.Shuttles[1].LoadedDrone = 1;
    record.Drones[1].CargoItem = {kOre, kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot};
    record.Drones[1].CargoAmount = {3, 0, 0, 0, 0};
    PopupMenu* m = menu_drone_options(nullptr, 0);
    EXPECT_EQ(Pick(m, RowOf(m, "Deploy Drone-2")), nullptr);
    // Deploying was only noted, so the shuttle still carries DRN-2 and the unload row is there to
    // pick.
    m = menu_drone_options(nullptr, 0);
    EXPECT_EQ(Pick(m, RowOf(m, "Unload Drone Cargo")), nullptr);
    EXPECT_EQ(calls(), (Strings{"drone_deploy 18", "drone_cargo_unload 18"}));

    // DRN-3 out here, DRN-4 out elsewhere: the pick lists show DRN-3 only.
    DroneOut(2, &surface);
    DroneOut(3, &space);
    m = menu_target_drone(nullptr, 0);
    EXPECT_EQ(Rows(m), Strings{"DRN-3"});
    FleetCraftRecord& p = *fleet_record(PlayerCraft);
    // These start opposite to what the pick must leave: 1, 3 and 0 have to become 0, 0 and 1.
    p.tacscan_on = 1, p.nid_page = 3, p.nid_on = 0;
    EXPECT_EQ(Pick(m, 1), nullptr);
    EXPECT_EQ(p.selected_target, Drone(2));
    EXPECT_EQ(p.nid_page, 0);
    EXPECT_EQ(p.nid_on, 1);
    EXPECT_EQ(p.tacscan_on, 0);
    EXPECT_EQ(p.cvd_page, 1);
    EXPECT_EQ(p.hud_focus, 2);

    calls().clear();
    m = menu_drone_extract(nullptr, 0);
    EXPECT_EQ(Rows(m), Strings{"DRN-3"});
    EXPECT_EQ(Pick(m, 1), nullptr);
    // The 2 is the drone's number counted from zero, that is DRN-3, although it was picked from
    // row 1.
    EXPECT_EQ(calls(), Strings{"drone_retrieve 18 2"});

    // The cargo list adds the drone the player's shuttle carries; a pick opens its cargo panel.
    m = menu_show_cargo(nullptr, 0);
    // DRN-2 is listed because it is carried, without being out. DRN-4 is out in another region and
    // stays off the list.
    EXPECT_EQ(Rows(m), (Strings{"DRN-2", "DRN-3"}));
    EXPECT_EQ(Pick(m, 1), m);
    EXPECT_EQ(selected_drone, 1);
    EXPECT_EQ(Rows(m->child).front(), "DRN-2 Cargo");
}

TEST_F(VehicleMenus, TheDroneCargoPanelListsTheFilledSlots) {
    record.Drones[2].CargoItem = {kOre, kWater, kParts, kEmptySlot, kOre};
    record.Drones[2].CargoAmount = {7, 0, 2, 0, 1};
    // The panel shows the drone in this global, so it has to be set before the build.
    selected_drone = 2;
    PopupMenu* m = menu_drone_cargo(nullptr, 0);
    ASSERT_NE(m, nullptr);
    // Five slots give three item rows under the heading: water is skipped for its amount of 0 and
    // the fourth slot because it is empty.
    ASSERT_EQ(Rows(m).size(), 4u);
    EXPECT_EQ(Rows(m)[0], "DRN-3 Cargo");
    EXPECT_EQ(Item(m, 2)->columns, (Strings{"Ore", "7"}));
    EXPECT_EQ(Item(m, 3)->columns, (Strings{"Spare/Parts", "2"})) << "an item name cannot add rows";
    // The row is the third on the panel but its id is 4, as the skipped water slot still takes up
    // a number.
    EXPECT_EQ(Item(m, 3)->id, 4);
    EXPECT_EQ(Item(m, 4)->columns, (Strings{"Ore", "1"}));
    EXPECT_EQ(PickAt(m, 2), nullptr) << "any pick closes";
    EXPECT_EQ(menu_root, nullptr);
}

// ---- Cargo lists, marks and destinations ----

TEST_F(VehicleMenus, MarkingTakesTheWholeAmountAndUnmarkingClearsIt) {
    Cargo(1)[kOre] = 4;
    Cargo(1)[kWater] = 9;
    cargo_marks[kParts] = 3;  // a mark left over from elsewhere
    PopupMenu* m = menu_shuttle_cargo(nullptr, 0);
    // Heading, transfer and collect take rows 1 to 3, so cargo starts at row 4 in item order. The
    // tab splits each cargo text into the two columns checked next.
    EXPECT_EQ(Rows(m), (Strings{"SC-2 Cargo", "transfer to", "Collect", "4 \tx Ore ", "9 \tx Water "}));
    EXPECT_EQ(Item(m, 5)->columns, (Strings{"9 ", "x Water "}));
    EXPECT_EQ(cargo_marks[kParts], 0) << "a cargo list starts with no marks";
    // The menu is returned and not closed, so several items can be marked before one transfer.
    EXPECT_EQ(PickAt(m, 5), m);
    EXPECT_EQ(cargo_marks[kWater], 9);
    EXPECT_TRUE(Item(m, 5)->marked);
    EXPECT_EQ(PickAt(m, 5), m);
    EXPECT_EQ(cargo_marks[kWater], 0);
    EXPECT_FALSE(Item(m, 5)->marked);
    // Nothing marked: transfer does nothing.
    EXPECT_EQ(PickAt(m, 2), m);
    EXPECT_EQ(m->child, nullptr);
    EXPECT_EQ(PickAt(m, 1), m) << "the heading";
}

TEST_F(VehicleMenus, DestinationsDependOnTheListAndTheCarriedVehicle) {
    struct Case {
        const char* what;
        int panel;
        uint8_t carried;
        bool vehicle_list;
        Strings rows;
    };
    const Case cases[] = {
        {"shuttle without a vehicle", 2, kNoCraftLoaded, false, {"CARGO POD"}},
        {"shuttle carrying a vehicle", 2, 3, false, {"Vehicle", "CARGO POD"}},
        {"vehicle seen from the shuttle panel", 2, 3, true, {"Shuttle"}},
        {"vehicle seen from the vehicle panel", 3, kNoCraftLoaded, true, {"CARGO POD"}},
    };
    for (const Case& c : cases) {
        record.Shuttles[1].LoadedVehicle = c.carried;
        hud_craft_panel = c.panel;
        // Vehicle 3 is reached in two ways: through the shuttle that carries it on panel 2, or as
        // the selected craft on panel 3. Both show OC-4 Cargo, but the destinations differ.
        craft_select(c.panel == 3 ? 3 : 1);
        Cargo(1)[kOre] = 2;
        Load(3)[kOre] = 2;
        PopupMenu* m = c.vehicle_list ? menu_other_craft_cargo(nullptr, 0) : menu_shuttle_cargo(nullptr, 0);
        ASSERT_NE(m, nullptr) << c.what;
        EXPECT_EQ(Rows(m).front(), c.vehicle_list ? "OC-4 Cargo" : "SC-2 Cargo") << c.what;
        // Something must be marked first, as the transfer row opens no destinations without a
        // mark.
        PickAt(m, 4);
        EXPECT_EQ(PickAt(m, 2), m) << c.what;
        ASSERT_NE(m->child, nullptr) << c.what;
        EXPECT_EQ(Rows(m->child), c.rows) << c.what;
        // The source is recorded when the destinations open, 0 for a shuttle and 1 for a vehicle,
        // so the later pick knows which hold to empty.
        EXPECT_EQ(cargo_transfer_source, c.vehicle_list ? 1 : 0) << c.what;
        popup_menu_close_all();
    }
}

TEST_F(VehicleMenus, ATransferStopsAtTheFirstUnitThatDoesNotFit) {
    // OC-3 (500 units of room) takes two ore of 200; the third does not fit and stops the whole
    // transfer, water included.
    record.Shuttles[1].LoadedVehicle = 2;
    Cargo(1)[kOre] = 5;
    Cargo(1)[kWater] = 4;
    PopupMenu* m = menu_shuttle_cargo(nullptr, 0);
    PickAt(m, 4);
    PickAt(m, 5);
    PickAt(m, 2);
    EXPECT_EQ(Pick(m->child, 1), nullptr);
    // Two ore use 400 of the 500 units and a third would need 600. Each unit is tested on its own,
    // so the two that fit are kept.
    EXPECT_EQ(Load(2)[kOre], 2);
    EXPECT_EQ(Cargo(1)[kOre], 3);
    // Two water of 50 would still fit into the remaining 100 units. They stay behind because the
    // first refusal ends the whole transfer.
    EXPECT_EQ(Load(2)[kWater], 0);
    EXPECT_EQ(Cargo(1)[kWater], 4);
    EXPECT_EQ(Messages(), Strings{"OC3: Cargo hold full."});
    EXPECT_EQ(cargo_marks[kOre], 0) << "a transfer ends with no marks";

    // Back into the shuttle (2000 units, 600 used by the ore aboard): all of it fits.
    crew_messages_free();
    Load(2)[kWater] = 3;
    // On the shuttle panel this lists the carried vehicle's hold, here two ore and three water.
    m = menu_other_craft_cargo(nullptr, 0);
    PickAt(m, 4);
    PickAt(m, 5);
    PickAt(m, 2);
    EXPECT_EQ(Rows(m->child), Strings{"Shuttle"});
    Pick(m->child, 1);
    // Afterwards the shuttle holds 5 x 200 + 7 x 50 = 1350 units, well under its 2000, so no
    // message is posted.
    EXPECT_EQ(Cargo(1)[kOre], 5);
    EXPECT_EQ(Cargo(1)[kWater], 7);
    EXPECT_EQ(Load(2)[kOre], 0);
    EXPECT_TRUE(Messages().empty());

    // A full shuttle refuses with its own number.
    Cargo(1)[kOre] = 10;  // 2000 units used
    Load(2)[kWater] = 1;
    m = menu_other_craft_cargo(nullptr, 0);
    PickAt(m, 4);
    PickAt(m, 2);
    Pick(m->child, 1);
    EXPECT_EQ(Load(2)[kWater], 1);
    EXPECT_EQ(Messages(), Strings{"SC-2: Cargo hold full."});
}

TEST_F(VehicleMenus, ATransferNeverCreatesCargo) {
    record.Shuttles[1].LoadedVehicle = 2;
    Cargo(1)[kWater] = 6;
    PopupMenu* m = menu_shuttle_cargo(nullptr, 0);
    PickAt(m, 4);
    PickAt(m, 2);
    Cargo(1)[kWater] = 2;  // the hold lost some after the mark was made
    // Six water need only 300 of the vehicle's 500 units, so room is not the limit. What moves is
    // the smaller of the mark, 6, and the hold, 2.
    Pick(m->child, 1);
    EXPECT_EQ(Load(2)[kWater], 2);
    EXPECT_EQ(Cargo(1)[kWater], 0);
}

TEST_F(VehicleMenus, APodHoldsExactlyTheMarkedAmountsTheSourceHolds) {
    DynamicObject pod;
    pod.flags |= kFlagDynamic;
    g_pod = &pod;
    FleetCraftRecord& shuttle = Shuttle(1);
    shuttle.position = {100, 200, 50};
    shuttle.speed = 0;
    // The pod starts with a speed so that the later check for 0 shows the drop brought it to rest.
    pod.speed = 80;
    Cargo(1)[kOre] = 3;
    Cargo(1)[kWater] = 6;
    Cargo(1)[kParts] = 2;
    PopupMenu* m = menu_shuttle_cargo(nullptr, 0);
    PickAt(m, 4);  // ore
    PickAt(m, 5);  // water
    // Parts are in row 6 and stay unmarked, so they must remain in the hold.
    PickAt(m, 2);
    Cargo(1)[kWater] = 4;  // less than marked by now
    EXPECT_EQ(Rows(m->child), Strings{"CARGO POD"});
    EXPECT_EQ(Pick(m->child, 1), nullptr);
    EXPECT_EQ(calls(), Strings{"pod 18"});
    // One store for each marked item. Water was marked at 6, but the hold is down to 4, and the
    // pod gets 4.
    ASSERT_EQ(pod.stores.size(), 2u);
    EXPECT_EQ(pod.stores[0].kind, kOre);
    EXPECT_EQ(pod.stores[0].count, 3);
    EXPECT_EQ(pod.stores[1].kind, kWater);
    EXPECT_EQ(pod.stores[1].count, 4);
    EXPECT_EQ(Cargo(1)[kOre], 0);
    EXPECT_EQ(Cargo(1)[kWater], 0);
    EXPECT_EQ(Cargo(1)[kParts], 2) << "not marked";
    EXPECT_EQ(pod.speed, 0);
    EXPECT_EQ(pod.manoeuvre, kManHalt);
    EXPECT_EQ(pod.position.x, 100);
    EXPECT_EQ(pod.position.y, 200);
    // Only the direction is checked: the pod lies lower than the shuttle's height of 50 by an
    // amount left open.
    EXPECT_LT(pod.position.z, 50) << "on the ground below the shuttle";

    // No pod made: nothing leaves the hold.
    g_pod = nullptr;
    // Ore and water are gone from the hold, so row 4 is now the parts.
    m = menu_shuttle_cargo(nullptr, 0);
    PickAt(m, 4);
    PickAt(m, 2);
    Pick(m->child, 1);
    EXPECT_EQ(Cargo(1)[kParts], 2);
    // The marks are cleared even though the drop failed, so a later transfer starts from none.
    EXPECT_EQ(cargo_marks[kParts], 0);
}

// ---- Collect ----

TEST_F(VehicleMenus, CollectRefusesWithoutAPodInReach) {
    // The two kinds differ in their type code, 4 for the pod and 9 for the rock, which is what
    // tells a pod from another target.
    ObjectData pod_kind, rock_kind;
    pod_kind.type_code = 4;
    rock_kind.type_code = 9;
    DynamicObject pod, rock;
    pod.flags |= kFlagDynamic, rock.flags |= kFlagDynamic;
    pod.object_data = &pod_kind, rock.object_data = &rock_kind;
    FleetCraftRecord& shuttle = Shuttle(1);
    shuttle.radius = 30.5f;
    shuttle.position = {1000, 1000, 0};
    pod.radius = 20.0f;  // tolerance: 150
    struct Case {
        const char* what;
        RegionObject* target;
        Vector3d offset;
        const char* message;  // null: taken
    };
    const Case cases[] = {
        {"no target", nullptr, {}, "NO CARGO POD TARGETTED"},
        {"not a pod", &rock, {}, "TARGET IS NOT A CARGO POD"},
        {"just inside on one axis", &pod, {149.9, 0, 0}, nullptr},
        {"on the tolerance on one axis", &pod, {0, -150, 0}, "CARGO POD IS TOO FAR AWAY"},
        {"inside per axis but not in length", &pod, {110, 110, 0}, "CARGO POD IS TOO FAR AWAY"},
        {"inside per axis and in length", &pod, {100, 100, 0}, nullptr},
    };
    // The reach is measured as a length and the limit itself is outside it. Offsets of 110 and 110
    // give about 155.6 and are refused, 100 and 100 give about 141.4 and are taken, and exactly
    // 150 is refused.
    for (const Case& c : cases) {
        crew_messages_free();
        calls().clear();
        shuttle.selected_target = c.target;
        if (c.target) c.target->position = {1000 + c.offset.x, 1000 + c.offset.y, c.offset.z};
        PopupMenu* m = menu_shuttle_cargo(nullptr, 0);
        // Collect is row 3 even though the hold is empty, and its pick closes the menu whether the
        // pod is taken or refused.
        EXPECT_EQ(PickAt(m, 3), nullptr) << c.what;
        if (c.message) {
            EXPECT_EQ(Messages(), Strings{c.message}) << c.what;
            // A refusal posts its message and must not reach the take-over service. A success does
            // the reverse.
            EXPECT_TRUE(calls().empty()) << c.what;
        } else {
            EXPECT_TRUE(Messages().empty()) << c.what;
            EXPECT_EQ(calls(), Strings{"cargo_take_from 18"}) << c.what;
        }
    }
}

}  // namespace
