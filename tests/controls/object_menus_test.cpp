// The object menu and the orders-for menus over a small world: a commander's player record whose
// class carries four fighters, six shuttles and two ground vehicles; the player in the command
// craft; ships of chosen class types with bays and missiles of the kinds added to the table.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <span>
#include <tuple>
#include <string>
#include <vector>

#include "player/crew_stations.h"
#include "controls/fleet_menus.h"
#include "controls/info.h"
#include "controls/menu_utils.h"
#include "hud/hud_cvd.h"
#include "controls/object_lists.h"
#include "controls/object_menu_fixture.h"
#include "controls/object_menus.h"
#include "controls/orders.h"
#include "controls/target_menus.h"
#include "core/game_log.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "regions/order_queue.h"
#include "world/fleet_craft.h"
#include "world/objects.h"

namespace {

using Strings = std::vector<std::string>;

// Kinds added after the fixture's four.
enum ExtraKind : int16_t { kWasp = 4, kHornet, kMule, kFrigate, kDart, kLance, kHauler };

// Checks the menus for a selected object, the command craft, the cockpit display and the waypoint
// panel, by the rows they show and by what a pick changes. A test puts its subject in a global
// such as TacOpsSelected or waypoint_asset, calls a builder, and passes a row number, counted from
// 1, to the menu's handler. The handler gives an order, stores a choice for the next menu, or
// fills pending_order until a target is known; it returns the menu itself when a pick leaves it
// open. These globals outlive a test, so TearDown resets them.
class ObjectMenus : public ObjectMenuTest {
protected:
    void SetUp() override {
        ObjectMenuTest::SetUp();
        // The base set-up has already built a world with the player in a fighter. It is destroyed
        // first, because assigning the new one directly would construct the second world while the
        // first still exists.
        world.reset();
        world = std::make_unique<target_fixture::World>(kSlotCommandCraft);
        // The names set by the base set-up went with the old world, so they are given again; the
        // index 4 is what the command craft's orders are checked against.
        world->region.name = "VIDEZOZ";
        world->region.index = 4;
        world->player->names[0] = "Player";
        for (auto [model, name, type] : {std::tuple{"WASP.3D", "Wasp", 22}, {"HORNET.3D", "Hornet", 22},
                                         {"MULE.3D", "Mule", 20}, {"FRIGATE.3D", "Frigate", 23},
                                         {"DART.3D", "Dart", 13}, {"LANCE.3D", "Lance", 13},
                                         {"HAULER.3D", "Hauler", 21}}) {
            // Names and data are parallel tables indexed by kind, so both grow together and in the
            // order of ExtraKind: Wasp lands at index 4 and Hauler at 10. Adding a kind to one
            // table only would shift each later lookup.
            object_kind_names().push_back({model, name, 0});
            object_data().emplace_back();
            object_data().back().type_code = static_cast<int16_t>(type);
        }
        // The lengths of these lists decide how many craft the menus offer: 4 + 6 + 2 gives the
        // twelve rows of the cockpit craft choice.
        asset.fighters.assign(4, nullptr);
        asset.shuttles.assign(6, nullptr);
        asset.other_craft.assign(2, nullptr);
        record.AssetClassCache = &asset;
        record.Career = 0;
        gamer = &record;
        ViewState = 0;
        menu_from_object = 0;
        FleetCommand = 1;
    }
    void TearDown() override {
        popup_menu_close_all();
        // gamer points at a member of the fixture, which is destroyed after each test, so the
        // global must let go of it here.
        gamer = nullptr;
        ViewState = 0;
        FleetCommand = 0;
        menu_from_object = 0;
        orders_for_object = nullptr;
        TacOpsCraftSlot = 0;
        order_queues_reset();
        game_log_set(nullptr, 0);
        ObjectMenuTest::TearDown();
    }
    static FleetCraftRecord& Slot(int slot) { return fleet_craft(slot); }
    // A fleet craft of the slot out in the region (or in another state).
    FleetCraftRecord& Fleet(int slot, uint8_t state = kCraftOut) {
        // The state is written after the craft is placed, so the caller's choice holds whatever
        // the placing set. The distance grows with the slot, so no two craft share a position.
        FleetCraftRecord& r = world->fleet(slot, {500.0 * slot, 0, 0});
        r.in_service = state;
        return r;
    }
    // Rows of the menu the object menu opens for the object; {"(none)"} when none opens.
    Strings ObjectRows(DynamicObject* o) {
        // The object menu reads its object from TacOpsSelected. When it opens nothing, Rows()
        // accepts the null menu and the result is "(none)" alone. The texts are copied before the
        // menus close, so the caller may keep them.
        TacOpsSelected = o;
        PopupMenu* m = menu_object_open();
        Strings out = m ? Strings{Title(m)} : Strings{"(none)"};
        for (const std::string& r : Rows(m)) out.push_back(r);
        popup_menu_close_all();
        return out;
    }
    // Builds the menu as a new root and leaves it open, because callers pick from it. A caller
    // that does not finish the chain with a pick has to close it.
    PopupMenu* OrdersFor(DynamicObject& ship) {
        TacOpsSelected = &ship;
        return menu_object(nullptr, 0);
    }
    // One bay slot holds one craft, and state 0 means that it is aboard. Several calls with the
    // same kind make separate runs of slots, which the counts have to add up.
    static void AddBays(DynamicObject& ship, int16_t kind, int n, uint16_t state = 0) {
        for (int i = 0; i < n; ++i) ship.bays.push_back(BaySlot{state, kind, nullptr, 0, 0});
    }

    PlayerRecord record;
    AssetClass asset;
};

TEST_F(ObjectMenus, EachKindOfObjectOpensItsOwnMenu) {
    Fleet(2);
    Fleet(18);
    Fleet(18 + 16 - 1);  // shuttle 16: past the class's list, still a shuttle
    Fleet(34);
    Fleet(20, kCraftOutAlso);
    Fleet(3, kCraftOutAlso);
    Fleet(4, 2);  // a fighter awaiting collection: still its own menu
    DynamicObject& ship = Craft("Wayfarer", -1, 23);
    DynamicObject& raider = Hostile("Raider");
    DynamicObject& pod = Craft("Pod", -1, 4);
    DynamicObject& person = Craft("Marine", -1, 9);
    person.crew_index = 80;
    // The marine's crew number 80 is entered in a global map that the tear-down does not touch, so
    // the test puts -1 back at its end.
    order_team_map()[80] = 49;
    const std::string collect = " (" + std::string(shuttle_name(0)) + ") Collect";
    struct Case {
        const char* what;
        DynamicObject* object;
        std::string title;  // prefix; "(none)" for no menu
        std::string first_row;
    };
    const std::vector<Case> cases = {
        {"the command craft", &Slot(0), "Command Craft", "Fleet C&C"},
        {"a fighter out", &Slot(2), "FC-2 (", "Zoom Back"},
        {"a shuttle out", &Slot(18), "SC-2 (", "Zoom Back"},
        {"a ground vehicle", &Slot(34), "OC-2 (", "Zoom Back"},
        {"a shuttle that left (status 5)", &Slot(20), "Orders For ", "Fighters"},
        {"a fighter that left (status 5)", &Slot(3), "(none)", ""},
        {"a fighter awaiting collection", &Slot(4), "FC-4 (", "Zoom Back"},
        {"a team member on foot", &person, std::string(object_name_long(&person)) + " Orders", "Resume Waypoints"},
        {"a fleet ship that takes orders", &ship, "Orders For " + std::string(object_name_long(&ship)), "Zoom Back"},
        {"a hostile ship", &raider, "Orders For ", "Fighters"},
        {"a cargo pod", &pod, "Orders For ", "SC-1" + collect},
    };
    for (const Case& c : cases) {
        const Strings rows = ObjectRows(c.object);
        ASSERT_FALSE(rows.empty()) << c.what;
        EXPECT_EQ(rows[0].rfind(c.title, 0), 0u) << c.what << ": " << rows[0];
        // A case that opens no menu has no second entry, so its empty first_row skips the row
        // check rather than read past the end.
        if (!c.first_row.empty()) {
            ASSERT_GT(rows.size(), 1u) << c.what;
            EXPECT_EQ(rows[1], c.first_row) << c.what;
        }
    }
    EXPECT_EQ(observed_list[0], &pod) << "the pick is observed first";
    // The hostile ship and the pod were opened after this ship and yet did not displace it. Their
    // menus send the player's own craft to act on the object, so they count as observed but not as
    // ordered.
    EXPECT_EQ(ordered_list[0], &ship) << "the ordered ship is at the front of the recently ordered";
    order_team_map()[80] = -1;
}

TEST_F(ObjectMenus, StructuresOfferObservationOnlyForPlanetsAndMoons) {
    DynamicObject planet, gate;
    for (auto [o, kind, name] : {std::tuple{&planet, 1, "Helios"}, {&gate, 4, "to Kestrel"}}) {
        o->flags = kFlagRegionObject | kFlagDynamic;
        o->region = &world->region;
        StaticStructure s;
        s.kind = kind;
        s.name = name;
        s.object = o;
        world->region.structures.push_back(s);
    }
    EXPECT_EQ(ObjectRows(&planet), (Strings{"Orders For Helios", "Observe"}));
    // The mode tells the handler which set of rows was shown: 2 for this structure, 3 for the
    // hostile ship tested further down.
    EXPECT_EQ(object_menu_mode, 2);
    EXPECT_EQ(ObjectRows(&gate), (Strings{"(none)"}));
    // The structures point at objects on this test's stack, so they leave the region before it
    // returns.
    world->region.structures.clear();
}

TEST_F(ObjectMenus, OnAndOffTheMapEveryCollectRowOrdersItsOwnShuttle) {
    // Shuttles 0-5 of the class, every one out but shuttle 1 (lost): five rows.
    for (int s = 17; s <= 22; ++s) {
        // Slots 17 to 22 are SC-1 to SC-6. They are set by hand here because the rows depend on
        // each shuttle's state and region.
        Slot(s).region = &world->region;
        Slot(s).in_service = s == 18 ? 3 : kCraftOut;
    }
    DynamicObject& pod = Craft("Pod", -1, 4);
    for (const bool map : {true, false}) {
        SCOPED_TRACE(map ? "on the map" : "in flight");
        ViewState = map ? 32 : 0;
        const Strings rows = ObjectRows(&pod);
        // The title and five shuttles make 6 entries off the map. On the map two more rows stand
        // ahead of the shuttles, which gives 8 and moves SC-6 from row 5 to row 7.
        ASSERT_EQ(rows.size(), map ? 8u : 6u);
        EXPECT_EQ(rows[1], map ? "Zoom Back" : "SC-1 (" + std::string(shuttle_name(0)) + ") Collect");
        EXPECT_EQ(rows.back().rfind("SC-6 (", 0), 0u);
        // The fifth shuttle row (SC-6) sends shuttle 5; off the map it is row 5, on the map row 7.
        for (int s = 17; s <= 22; ++s) Slot(s).order = kOrderNone;
        TacOpsSelected = &pod;
        PopupMenu* m = menu_object_open();
        EXPECT_EQ(Pick(m, map ? 7 : 5), nullptr);
        // The lost SC-2 has no row, so the fifth shuttle row must lead to slot 22. Counting rows
        // from slot 17 without that skip would give slot 21 and send SC-5.
        EXPECT_EQ(Slot(22).order, kOrderRecover);
        EXPECT_EQ(Slot(22).order_target, &pod);
        EXPECT_EQ(Slot(17).order, kOrderNone);
        // The targets are cleared so that the second pass starts without them and cannot succeed
        // on what the first one left.
        for (int s = 17; s <= 22; ++s) Slot(s).order_target_set(nullptr);
    }
    // The zoom-back row exists only on the map: off the map the numbering starts at the rows
    // after it, so no row means zoom back.
    ViewState = 0;
    TacOpsSelected = &pod;
    PopupMenu* m = menu_object_open();
    EXPECT_EQ(Pick(m, 6), m) << "a row past the shuttles leaves the menu open";
}

TEST_F(ObjectMenus, TheFighterAndShuttleOptionsFollowTheCareerAndTheCommandCraft) {
    DynamicObject& raider = Hostile("Raider");
    const std::string title = "Orders For " + std::string(object_name_long(&raider));
    EXPECT_EQ(ObjectRows(&raider), (Strings{title, "Fighters", "Shuttles"}));
    EXPECT_EQ(object_menu_mode, 3);
    TacOpsSelected = &raider;
    PopupMenu* m = menu_object_open();
    Pick(m, 1);
    EXPECT_EQ(Title(Deepest()), "Fighters") << "row 1 opens the fighter orders against the object";
    popup_menu_close_all();
    m = menu_object_open();
    Pick(m, 2);
    EXPECT_EQ(Title(Deepest()), "SC Options");
    popup_menu_close_all();
    // Not in service: no rows; another career: no rows and picks change nothing.
    Slot(0).in_service = kCraftAboard;
    EXPECT_EQ(ObjectRows(&raider), (Strings{title}));
    // The command craft is put back out first, so that the rows missing from the next menu can
    // only be due to the career.
    Slot(0).in_service = kCraftOut;
    record.Career = 2;
    EXPECT_EQ(ObjectRows(&raider), (Strings{title}));
}

// ---- Orders for a fleet ship ----

TEST_F(ObjectMenus, OrdersForRowsFollowTheClassTypeOperationAndCareer) {
    // The expected rows are put together from blocks shared by several class types. Stations and
    // bases, which get no movement orders, use none of them.
    const Strings head = {"Fly To", "Jump At", "Escort"};
    const Strings combat = {"Defend", "Attack", "Search And Destroy"};
    const Strings tail = {"Halt", "Return To Base"};
    // Joins the blocks in the order given. A part in braces holds the rows that only some class
    // types have.
    auto join = [](std::initializer_list<Strings> parts) {
        Strings out;
        for (const Strings& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct Case {
        const char* what;
        int16_t type;
        uint16_t career;
        bool log;
        Strings rows;
    };
    // What to compare: Defend Command Craft disappears when the fighter is listed under career 3,
    // Lay Mines is shown for the cruiser alone, Combat Air Patrol for the fighters, and Resupply
    // for the transport, which in turn has no Systems Controls.
    const std::vector<Case> cases = {
        {"cruiser", 23, 0, false,
         join({head, {"Defend Command Craft"}, combat, {"Suppress Air Defences", "Patrol", "Lay Mines", "Sweep Mines"}, tail,
               {"Systems Controls"}})},
        {"fighter", 22, 0, false,
         join({head, {"Defend Command Craft"}, combat,
               {"Combat Air Patrol", "Suppress Air Defences", "Patrol", "Sweep Mines"}, tail, {"Systems Controls"}})},
        {"fighter, another career", 22, 3, false,
         join({head, combat, {"Combat Air Patrol", "Suppress Air Defences", "Patrol", "Sweep Mines"}, tail,
               {"Systems Controls"}})},
        {"transport", 21, 0, false,
         join({head, {"Tow", "Sweep Cargo", "Collect", "Resupply"}, tail})},
        {"shuttle, log level 2", 20, 0, true,
         join({head, {"Tow", "Sweep Cargo", "Collect"}, tail, {"Hyperjump", "Systems Controls"}})},
        {"station", 26, 0, false, {"Systems Controls"}},
        {"base", 25, 0, false, {"Systems Controls"}},
    };
    char buffer[256];
    for (const Case& c : cases) {
        // The log goes into a memory buffer, so a case can switch the log level on without making
        // a file. A case without a log passes null and level 0.
        FILE* log = c.log ? fmemopen(buffer, sizeof buffer, "w") : nullptr;
        game_log_set(log, c.log ? 2 : 0);
        record.Career = c.career;
        DynamicObject& ship = Craft(c.what, -1, c.type);
        EXPECT_EQ(Rows(OrdersFor(ship)), c.rows) << c.what;
        EXPECT_EQ(orders_for_kind, c.type) << c.what;
        // The builder hands the class type on through this global. The system controls menu
        // chooses its rows by it and does not look at the ship again for that.
        EXPECT_EQ(system_controls_type, c.type) << c.what;
        popup_menu_close_all();
        // The game's log is unset before the stream is closed; in the other order the game would
        // still hold a closed stream.
        game_log_set(nullptr, 0);
        if (log) fclose(log);
    }
    // A ship towing something may deliver it; a disabled ship shows only "Not Operational".
    record.Career = 0;
    DynamicObject& tug = Craft("Tug", -1, 20);
    DynamicObject& load = Craft("Load", -1, 4);
    tug.tow_target = &load;
    // Only whether the row exists matters here; RowOf() gives 0 for a text that is not in the
    // menu.
    EXPECT_NE(RowOf(OrdersFor(tug), "Deliver To"), 0);
    popup_menu_close_all();
    tug.tow_target = nullptr;
    tug.life_state = kLifeExploding;
    PopupMenu* m = OrdersFor(tug);
    EXPECT_EQ(Rows(m), (Strings{"Not Operational"}));
    // Row 1 of a working ship is Fly To. Here the same number must end the menu without giving
    // that order.
    EXPECT_EQ(Pick(m, 1), nullptr);
    tug.life_state = kLifeLive;
}

TEST_F(ObjectMenus, OrdersForPicksOrderTheShipAndOpenTheTargetMenus) {
    DynamicObject& ship = Craft("Wayfarer", -1, 23);
    PopupMenu* m = OrdersFor(ship);
    // Attack needs a target, so this pick gives no order yet. It records the kind of order, the
    // ship and the region in pending_order and opens the target menu, whose pick completes it.
    Pick(m, RowOf(m, "Attack"));
    EXPECT_EQ(pending_order.kind, kPendingAttack);
    EXPECT_EQ(pending_order.selection[0], &ship);
    EXPECT_EQ(pending_order.listed_region, &world->region);
    EXPECT_EQ(Title(Deepest()).rfind("Targets in", 0), 0u);
    popup_menu_close_all();
    m = OrdersFor(ship);
    // An order that needs no target is given within the pick. The null result marks the chain as
    // finished, so the next menu is built without closing this one first.
    EXPECT_EQ(Pick(m, RowOf(m, "Lay Mines")), nullptr);
    EXPECT_EQ(ship.order, kOrderLay);
    m = OrdersFor(ship);
    EXPECT_EQ(Pick(m, RowOf(m, "Defend Command Craft")), nullptr);
    EXPECT_EQ(ship.order, kOrderEscort);
    m = OrdersFor(ship);
    EXPECT_EQ(Pick(m, RowOf(m, "Halt")), nullptr);
    EXPECT_EQ(ship.manoeuvre, kManHalt);
    m = OrdersFor(ship);
    Pick(m, RowOf(m, "Systems Controls"));
    EXPECT_EQ(Title(Deepest()), "System Controls");
}

// Fleet Orders > Objects in region lists the player's own command craft among the friendly
// craft; it takes no orders (the player flies it), so its pick does nothing. The craft the player
// flies may be the target of an attack: the class menus and the observed list offer it, and the
// order is given.
TEST_F(ObjectMenus, FleetOrdersMayAttackThePlayersCraftAndAPickOfACraftThatTakesNoOrdersDoesNothing) {
    DynamicObject& ship = Craft("Wayfarer", -1, 23);
    PopupMenu* fleet = Build(menu_fleet_orders);
    Pick(fleet, 1);
    ASSERT_NE(fleet->child, nullptr);
    const std::vector<std::string> friendly = Rows(fleet->child);
    ASSERT_EQ(friendly.size(), 2u) << "the command craft, then the stranger";
    EXPECT_EQ(friendly[1], "Wayfarer");
    // Row 1 is the player's command craft. It is listed because it is friendly, so the refusal has
    // to come from the handler and not from the list.
    Pick(fleet->child, 1);
    EXPECT_NE(Title(Deepest()), "Command Craft") << "no menu of its own";
    popup_menu_close_all();

    // Fills pending_order with what picks in an order menu leave behind, so that a target menu can
    // be built directly. It is called again before each step, which then does not rely on what the
    // last one left.
    auto order = [&](int kind) {
        pending_order.kind = kind;
        pending_order.selection[0] = &ship;
        pending_order.selection_count = 1;
        pending_order.listed_region = &world->region;
        pending_order.target_menu_mode = kTargetFriendly;
    };
    order(kPendingAttack);
    EXPECT_EQ(Rows(Build(menu_target_classes)).size(), 2u) << "the player's craft and the Wayfarer";
    popup_menu_close_all();
    mru_touch(kListObserved, world->player);
    mru_touch(kListObserved, &ship);
    observed_filter = 2;
    order(kPendingAttack);
    EXPECT_EQ(Rows(Build(menu_recently_observed)).size(), 2u);
    popup_menu_close_all();
    order(kPendingAttack);
    // Setting the target and calling order_execute() stands for the pick in a target menu.
    pending_order.target = world->player;
    order_execute();
    EXPECT_EQ(ship.attack_target, world->player) << "your fleet will attack you";
}

TEST_F(ObjectMenus, BayRowsCountAboardCraftByClassAndTheKindMenuListsTheKinds) {
    DynamicObject& carrier = Craft("Bastion", -1, 24);
    AddBays(carrier, kWasp, 6);
    AddBays(carrier, kHornet, 2);
    AddBays(carrier, kHornet, 3, 1);  // out: not counted
    AddBays(carrier, kMule, 1);
    AddBays(carrier, kFrigate, 2);
    // Each entry is a count and a kind. The empty Lance entry adds nothing to the total of 4 + 0 +
    // 3 = 7 and must not get a row of its own.
    carrier.ordnance = {{4, kDart}, {0, kLance}, {3, kLance}};
    PopupMenu* m = OrdersFor(carrier);
    Strings rows = Rows(m);
    // The rows after these four are the carrier's own orders. If there were fewer than four,
    // resize() would add empty strings and the comparison would still fail cleanly.
    rows.resize(4);
    // 6 Wasps and 2 Hornets make 8 fighters; the 3 Hornets that are out stay uncounted. The
    // Frigates have class type 23 and so count as cruisers.
    EXPECT_EQ(rows, (Strings{"Cruisers (2)", "Fighters (8)", "Shuttles (1)", "Missiles (7)"}));
    Pick(m, RowOf(m, "Fighters (8)"));
    EXPECT_EQ(orders_for_class, 22);
    PopupMenu* kinds = Deepest();
    EXPECT_EQ(Title(kinds), "Select Craft Kind");
    EXPECT_EQ(Rows(kinds), (Strings{"Wasp (6)", "Hornet (2)"}));
    Pick(kinds, 2);
    // For a carried craft create_kind is the kind's index in the table, not the row that was
    // picked.
    EXPECT_EQ(pending_order.create_kind, kHornet);
    EXPECT_EQ(pending_order.kind, kPendingCraftKind);
    PopupMenu* orders = Deepest();
    EXPECT_EQ(Title(orders), "Hornet Orders");
    // Fly To, Jump At, Escort, Defend Command Craft, Defend, Attack and Search And Destroy take
    // rows 1 to 7, so the patrol is row 8.
    EXPECT_EQ(RowOf(orders, "Combat Air Patrol"), 8) << "the fighters' orders, without a zoom-back row";
    EXPECT_EQ(RowOf(orders, "Return To Base"), 0);
    popup_menu_close_all();
    // Missiles: one row per loaded entry; a pick stores its row number less one.
    m = OrdersFor(carrier);
    Pick(m, RowOf(m, "Missiles (7)"));
    EXPECT_EQ(TacOpsSelected, &carrier);
    PopupMenu* missiles = Deepest();
    EXPECT_EQ(Rows(missiles), (Strings{"Dart (4)", "Lance (3)"}));
    Pick(missiles, 2);
    // For a missile create_kind counts the rows shown: 1 for Lance, which is neither its kind nor
    // its place 2 in ordnance, where the empty entry comes between. The value can therefore only
    // be read together with pending_order.kind.
    EXPECT_EQ(pending_order.create_kind, 1);
    EXPECT_EQ(pending_order.kind, kPendingMissile);
    popup_menu_close_all();
    // Launches switched off, a damaged flight deck or weapons off hide the rows.
    carrier.hold_launches = 1;
    carrier.system_level[1] = 15;
    EXPECT_EQ(RowOf(OrdersFor(carrier), "Fighters (8)"), 0);
    // Deepest() is the menu that the line above has just built and left open.
    EXPECT_EQ(RowOf(Deepest(), "Missiles (7)"), 0);
}

TEST_F(ObjectMenus, CraftKindsAreCountedInOrderOfFirstAppearanceUpToFifty) {
    // A bare object is enough, because the count reads the bay slots and the kind tables but no
    // world.
    DynamicObject carrier;
    orders_for_class = 22;
    // 60 kinds of type 22, one craft of each, the first kind twice more at the end.
    for (int k = 0; k < 60; ++k) {
        object_kind_names().push_back({"F.3D", "f", 0});
        object_data().emplace_back();
        object_data().back().type_code = 22;
        AddBays(carrier, static_cast<int16_t>(object_data().size() - 1), 1);
    }
    const auto first = static_cast<int16_t>(object_data().size() - 60);
    AddBays(carrier, first, 2);
    AddBays(carrier, kMule, 1);
    int16_t kinds[50], counts[50];
    // Both arrays hold 50 entries, so the limit passed in must not be larger. The last ten kinds
    // find no room and are left out.
    EXPECT_EQ(craft_kind_count(carrier, kinds, counts, 50), 50);
    EXPECT_EQ(kinds[0], first);
    // One craft at the start and two at the very end. Craft of a kind already in the arrays go on
    // being counted after the arrays are full.
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(kinds[49], first + 49);
    EXPECT_EQ(counts[49], 1);
    orders_for_class = 20;
    EXPECT_EQ(craft_kind_count(carrier, kinds, counts, 50), 1);
    EXPECT_EQ(kinds[0], kMule);
    // Entries past the result are zeroed. Otherwise kinds from the 50 found by the call before
    // would still stand here.
    EXPECT_EQ(kinds[1], 0);
    EXPECT_EQ(counts[1], 0);
}

TEST_F(ObjectMenus, AnImmediateKindOrderLaunchesFirstAndAFailedLaunchClosesWithoutAnOrder) {
    DynamicObject& carrier = Craft("Bastion", -1, 24);
    AddBays(carrier, kWasp, 2);
    carrier.hold_launches = 0;
    PopupMenu* m = OrdersFor(carrier);
    // The menus are opened while launches are allowed, since held launches hide the row picked
    // here. The failure is brought about only once the order menu is open.
    Pick(m, RowOf(m, "Fighters (2)"));
    Pick(Deepest(), 1);
    // The bays refuse every launch from now on.
    carrier.hold_launches = 1;
    const uint8_t order = carrier.order;
    PopupMenu* orders = Deepest();
    // Search And Destroy needs no target, so the launch is tried within the pick. When it fails
    // the order must not fall back on the carrier, which is still the selected ship, and
    // create_kind returns to 0 so that no later order starts a launch.
    EXPECT_EQ(Pick(orders, RowOf(orders, "Search And Destroy")), nullptr);
    EXPECT_EQ(menu_root, nullptr);
    EXPECT_EQ(carrier.order, order) << "the carrier itself is not ordered";
    EXPECT_EQ(pending_order.create_kind, 0);
    // The carrier was put at the front when its own orders menu opened; a launched fighter would
    // have taken its place.
    EXPECT_EQ(ordered_list[0], &carrier) << "nothing launched joins the ordered list";
    // An order that needs a target leaves the launch to the target's pick.
    carrier.hold_launches = 0;
    m = OrdersFor(carrier);
    Pick(m, RowOf(m, "Fighters (2)"));
    Pick(Deepest(), 1);
    orders = Deepest();
    Pick(orders, RowOf(orders, "Attack"));
    // The kind stays in the pending order while the target menu is open, because the fighter is
    // launched only when a target has been picked.
    EXPECT_EQ(pending_order.create_kind, kWasp);
    EXPECT_EQ(pending_order.kind, kPendingAttack);
    EXPECT_EQ(carrier.bays[0].state, 0) << "nothing launched yet";
}

TEST_F(ObjectMenus, TheAllFightersRowOrdersExactlyTheListedFighters) {
    DynamicObject& raider = Hostile("Raider");
    Fleet(1);                 // FC-1 out
    Fleet(2, 2);              // FC-2 awaiting collection: not listed
    Fleet(4);                 // FC-4 out
    Fleet(5);                 // FC-5 out, past the class's four fighters: not listed
    // The orders are reset so that kOrderNone afterwards proves that a fighter was passed over.
    for (int s : {1, 2, 4, 5}) Slot(s).order = kOrderNone;
    TacOpsSelected = &raider;
    fighter_order_choice = 1;
    // The builder reads fighter_order_choice for its title and the handler for the order it gives:
    // 1 attacks the selected object, 2 escorts it.
    PopupMenu* m = menu_tac_ic_orders(nullptr, 0);
    EXPECT_EQ(Title(m), "Attack Options");
    const Strings rows = Rows(m);
    // Rows and fighter numbers do not run in step. After the row for all of them come FC-1, FC-3
    // and FC-4, because a fighter that is out or aboard is listed and one awaiting collection is
    // not.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].rfind("All Fighters", 0), 0u);
    EXPECT_EQ(rows[1].rfind("FC-1 (", 0), 0u);
    EXPECT_EQ(rows[2].rfind("FC-3 (", 0), 0u) << "FC-3 is aboard";
    EXPECT_EQ(rows[3].rfind("FC-4 (", 0), 0u);
    EXPECT_EQ(Pick(m, 1), nullptr);
    EXPECT_EQ(Slot(1).order, kOrderStrike);
    EXPECT_EQ(Slot(4).order, kOrderStrike);
    EXPECT_EQ(Slot(1).attack_target, &raider);
    // The order for all fighters has to use the same test as the list. FC-2 has the wrong state,
    // and FC-5 is out in the region but beyond the four that the class has.
    EXPECT_EQ(Slot(2).order, kOrderNone);
    EXPECT_EQ(Slot(5).order, kOrderNone);
    // Escort, one fighter: row 4 is FC-4.
    Slot(1).order = Slot(4).order = kOrderNone;
    fighter_order_choice = 2;
    m = menu_tac_ic_orders(nullptr, 0);
    EXPECT_EQ(Title(m), "Defend Options");
    // A single row orders a single fighter: FC-4 gets the escort and FC-1, listed in the same
    // menu, keeps no order.
    EXPECT_EQ(Pick(m, 4), nullptr);
    EXPECT_EQ(Slot(4).order, kOrderEscort);
    EXPECT_EQ(Slot(1).order, kOrderNone);
    // The choice menu starts on no row and passes its pick on.
    m = menu_tac_ic(nullptr, 0);
    EXPECT_EQ(*m->remembered, 0);
    Pick(m, 1);
    EXPECT_EQ(fighter_order_choice, 1);
    EXPECT_EQ(Title(Deepest()), "Attack Options");
}

// ---- Command craft and selection menus ----

TEST_F(ObjectMenus, CommandCraftRowsFollowFleetCommandAndTheCarriedCraft) {
    DynamicObject& raider = Hostile("Raider");
    struct Case {
        int fleet_command;
        int fighters, shuttles;
        RegionObject* target;
        Strings rows;
    };
    // Fleet C&C follows FleetCommand, and the two craft rows need a list that is not empty. In the
    // third case the target is the player's own craft, which gets no Current Target row although
    // the pointer is set.
    const std::vector<Case> cases = {
        {1, 4, 6, &raider, {"Fleet C&C", "Shuttles", "Fighters", "Command Craft Orders", "Current Target"}},
        {0, 4, 6, nullptr, {"Shuttles", "Fighters", "Command Craft Orders"}},
        {1, 0, 2, world->player, {"Fleet C&C", "Shuttles", "Command Craft Orders"}},
        {0, 3, 0, nullptr, {"Fighters", "Command Craft Orders"}},
    };
    for (const Case& c : cases) {
        FleetCommand = c.fleet_command;
        asset.fighters.assign(static_cast<size_t>(c.fighters), nullptr);
        asset.shuttles.assign(static_cast<size_t>(c.shuttles), nullptr);
        world->player->selected_target = c.target;
        PopupMenu* m = menu_command_craft(nullptr, 0);
        EXPECT_EQ(Title(m), "Command Craft");
        EXPECT_EQ(Rows(m), c.rows) << c.fleet_command << " " << c.fighters << " " << c.shuttles;
        // Building the menu already selects the command craft, so an order picked further down the
        // chain falls on it without another step.
        EXPECT_EQ(pending_order.selection[0], &Slot(0));
        EXPECT_EQ(pending_order.selection_count, 1);
        popup_menu_close_all();
    }
    // Fighters: the range of all the fighters; Current Target: the target's object menu.
    world->player->selected_target = &raider;
    PopupMenu* m = menu_command_craft(nullptr, 0);
    Pick(m, RowOf(m, "Fighters"));
    // The last case left three fighters in the class. The range is stored counted from 0, as 0 to
    // 2, while the title counts from 1.
    EXPECT_EQ(craft_first, 0);
    EXPECT_EQ(craft_last, 2);
    EXPECT_EQ(Title(Deepest()), "FC 1-3 Orders");
    popup_menu_close_all();
    FleetCommand = 1;
    m = menu_command_craft(nullptr, 0);
    Pick(m, RowOf(m, "Current Target"));
    EXPECT_EQ(TacOpsSelected, &raider);
    EXPECT_EQ(Title(Deepest()), "Orders For " + std::string(object_name_long(&raider)));
    popup_menu_close_all();
    // A target lost since the menu was built closes the chain.
    m = menu_command_craft(nullptr, 0);
    world->player->selected_target = nullptr;
    // The row is still in the menu that was built with the target set, so the handler must look at
    // the target again and not rely on the row.
    EXPECT_EQ(Pick(m, RowOf(m, "Current Target")), nullptr);
    EXPECT_EQ(menu_root, nullptr);
}

TEST_F(ObjectMenus, CommandCraftOrdersActOnTheCommandCraft) {
    FleetCraftRecord& cc = Slot(0);
    PopupMenu* m = menu_command_craft_orders(nullptr, 0);
    EXPECT_EQ(RowOf(m, "Hyperjump"), 0) << "only while the game log is open";
    // RowOf() compares the exact text, and this menu writes a small "and" where a fleet ship's
    // orders write "And". With the wrong spelling it gives 0, and the pick would not reach the
    // order.
    EXPECT_EQ(Pick(m, RowOf(m, "Search and Destroy")), nullptr);
    EXPECT_EQ(cc.order, kOrderSad);
    // Search and Destroy is given for the region the command craft is in, whose index the set-up
    // made 4.
    EXPECT_EQ(cc.dest_region_index, 4);
    m = menu_command_craft_orders(nullptr, 0);
    EXPECT_EQ(Pick(m, RowOf(m, "Minelay")), nullptr);
    EXPECT_EQ(cc.order, kOrderLay);
    EXPECT_EQ(cc.order_param, 10);
    m = menu_command_craft_orders(nullptr, 0);
    // A jump needs a destination, so the pick only prepares the order and limits the next menu to
    // navigation targets.
    Pick(m, RowOf(m, "Jump At"));
    EXPECT_EQ(pending_order.kind, kPendingJumpAt);
    EXPECT_EQ(pending_order.target_menu_mode, kTargetNavigation);
    EXPECT_EQ(pending_order.selection[0], &cc);
    EXPECT_EQ(pending_order.listed_region, &world->region);
    popup_menu_close_all();
    char buffer[256];
    FILE* log = fmemopen(buffer, sizeof buffer, "w");
    game_log_set(log, 1);
    m = menu_command_craft_orders(nullptr, 0);
    EXPECT_EQ(RowOf(m, "Hyperjump"), 13);
    Pick(m, 13);
    EXPECT_EQ(pending_order.kind, kPendingLeave);
    EXPECT_EQ(pending_order.region, nullptr);
    popup_menu_close_all();
    game_log_set(nullptr, 0);
    fclose(log);
}

// The command craft ordered to attack the player's own craft (out in a fighter): Command Craft
// Orders' Halt ends the attack (the craft holds with no order target, which its guns and pursuit
// follow); the enmity the attack order made stays, as every attack order's does.
TEST_F(ObjectMenus, HaltEndsTheCommandCraftsAttackOnThePlayer) {
    FleetCraftRecord& cc = Slot(0);
    FleetCraftRecord& fighter = Fleet(2);
    // The fighter becomes the player's craft for this test, which makes attacker and target two
    // different craft. PlayerCraft is global and not reset by the tear-down, so the old pointer is
    // kept and put back.
    DynamicObject* keep = PlayerCraft;
    PlayerCraft = &fighter;
    PopupMenu* m = menu_command_craft_orders(nullptr, 0);
    Pick(m, RowOf(m, "Attack"));
    ASSERT_EQ(pending_order.kind, kPendingAttack);
    pending_order.target = &fighter;
    order_execute();
    popup_menu_close_all();
    EXPECT_EQ(cc.order, kOrderStrike);
    EXPECT_EQ(cc.order_target, &fighter);
    // Checked before the halt as well, so the same check afterwards shows that the enmity was kept
    // and not merely absent throughout.
    EXPECT_TRUE(cc.is_hostile(&fighter, 0));
    m = menu_command_craft_orders(nullptr, 0);
    EXPECT_EQ(Pick(m, RowOf(m, "Halt")), nullptr);
    EXPECT_EQ(cc.order, kOrderHold);
    EXPECT_EQ(cc.manoeuvre, kManHalt);
    EXPECT_EQ(cc.order_target, nullptr);
    EXPECT_TRUE(cc.is_hostile(&fighter, 0)) << "the attack order's enmity stays";
    PlayerCraft = keep;
}

TEST_F(ObjectMenus, SystemControlsRowsFollowTheTypeAndDebugLevelWithTheirMarks) {
    DynamicObject& ship = Craft("Bastion", -1, 24);
    // The menu reads and changes the selected ships, not TacOpsSelected, so the ship has to be the
    // selection before the menu is built.
    fleet_select_only(&ship);
    // Each row with its mark: '+' crossed, 'o' empty box, ' ' none.
    const auto marked = [](const PopupMenu* m) {
        Strings out;
        for (int i = 0; i < m->count; ++i) {
            const PopupMenuItem& r = m->items[i];
            // A crossed row may be a toggle too, so marked is tested first; the box is reported as
            // empty only when there is no cross.
            if (r.kind == kRowItem) out.push_back(std::string(r.marked ? "+" : r.toggle ? "o" : " ") + r.text);
        }
        return out;
    };
    struct Case {
        int type, level;
        uint8_t weapons_off, launches_off, cloak_off, halted;
        Strings rows;
    };
    // The weapons, launches and cloak bytes mean "held", so the mark is their opposite:
    // launches_off = 1 gives an empty box. Halt is shown as it is, crossed when the engines are
    // held, and appears in the two cases at level 2.
    const std::vector<Case> cases = {
        {24, 0, 0, 1, 0, 0, {"+Weapons", "oLaunches", "+Cloaking", " Done", " Recall ships"}},
        {23, 0, 1, 0, 0, 0, {"oWeapons", "+Launches", " Done", " Recall ships"}},
        {22, 0, 0, 0, 0, 0, {"+Weapons", "oMinelay", " Done"}},
        {22, 2, 0, 0, 0, 1, {"+Weapons", "oMinelay", "+Halt", " Done"}},
        {26, 2, 0, 0, 0, 0, {"+Weapons", "+Launches", "oHalt", " Done", " Recall ships"}},
        {20, 1, 0, 0, 0, 0, {"+Weapons", " Done"}},
    };
    char buffer[256];
    for (const Case& c : cases) {
        FILE* log = c.level ? fmemopen(buffer, sizeof buffer, "w") : nullptr;
        game_log_set(log, c.level);
        // The type is set by hand, so one ship of class type 24 serves for all the cases; the rows
        // follow this global and not the ship's own class.
        system_controls_type = c.type;
        ship.hold_weapons = c.weapons_off, ship.hold_launches = c.launches_off;
        ship.hold_cloak = c.cloak_off, ship.hold_engines = c.halted;
        PopupMenu* m = menu_system_controls(nullptr, 0);
        EXPECT_EQ(marked(m), c.rows) << "type " << c.type << " level " << c.level;
        popup_menu_close_all();
        game_log_set(nullptr, 0);
        if (log) fclose(log);
    }
    // A pick flips the byte and the mark and the menu stays; Minelay changes nothing; Done closes.
    system_controls_type = 24;
    ship.hold_weapons = ship.hold_launches = ship.hold_cloak = 0;
    PopupMenu* m = menu_system_controls(nullptr, 0);
    // The full name is needed because ObjectMenuTest::Pick hides the base fixture's version.
    EXPECT_EQ(MenuTest::Pick(m, 2), m);
    EXPECT_EQ(ship.hold_launches, 1);
    // The mark is read from the same menu, so the pick must change the open row in place; no
    // rebuild refreshes it.
    EXPECT_EQ(marked(m)[1], "oLaunches");
    EXPECT_EQ(MenuTest::Pick(m, 2), m);
    EXPECT_EQ(ship.hold_launches, 0);
    EXPECT_EQ(marked(m)[1], "+Launches");
    EXPECT_EQ(MenuTest::Pick(m, 4), nullptr);
    popup_menu_close_all();
    system_controls_type = 22;
    m = menu_system_controls(nullptr, 0);
    EXPECT_EQ(MenuTest::Pick(m, 2), m);
    EXPECT_EQ(marked(m)[1], "oMinelay");
    popup_menu_close_all();
    // The wing the recall breaks off is the ship's script id, else its group.
    ship.script_id = 0, ship.script_group = 2050;
    EXPECT_EQ(object_wing_number(ship), 2050);
    ship.script_id = 2049;
    EXPECT_EQ(object_wing_number(ship), 2049);
}

TEST_F(ObjectMenus, TheCockpitDisplayChoicesSetThePageAndRow) {
    PopupMenu* m = menu_craft(nullptr, 0);
    const Strings rows = Rows(m);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0], "FC-1 (" + std::string(fighter_name(0)) + ")");
    EXPECT_EQ(rows[5], "SC-2 (" + std::string(shuttle_name(1)) + ")");
    EXPECT_EQ(rows[11], "OC-2 (" + std::string(other_craft_name(1)) + ")");
    // Rows 1-4 are the fighters, 5-10 the shuttles and 11-12 the ground vehicles. Row 6 is
    // therefore SC-2, stored as page 5 because pages count from 0.
    EXPECT_EQ(Pick(m, 6), nullptr);
    EXPECT_EQ(world->player->cvd_page, 5);
    EXPECT_EQ(cvd_support_index(*world->player), 5);
    // The crew choice: officers (9 rows) or pilots (8 rows), each setting the group and the row.
    m = menu_cvd_person_class(nullptr, 0);
    EXPECT_EQ(Rows(m), (Strings{"Officers", "Pilots"}));
    // The pick stores the group at once and then opens the list for it. The row within the group
    // is stored only by the second pick.
    Pick(m, 2);
    EXPECT_EQ(cvd_crew_sublist(*world->player), 1);
    EXPECT_EQ(Rows(Deepest()).size(), 8u);
    EXPECT_EQ(Pick(Deepest(), 8), nullptr);
    EXPECT_EQ(cvd_crew_row(*world->player), 7);
    m = menu_cvd_person_class(nullptr, 0);
    Pick(m, 1);
    EXPECT_EQ(cvd_crew_sublist(*world->player), 0);
    EXPECT_EQ(Rows(Deepest()).size(), 9u);
    // A row past the list changes nothing and leaves the menu open, so the next pick can use the
    // same menu.
    EXPECT_EQ(Pick(Deepest(), 10), Deepest()) << "no tenth officer";
    EXPECT_EQ(Pick(Deepest(), 9), nullptr);
    EXPECT_EQ(cvd_crew_row(*world->player), 8);
}

TEST_F(ObjectMenus, TheWaypointPanelChoosesTheCraftAndItsProfile) {
    PopupMenu* m = menu_select_craft(nullptr, 0);
    EXPECT_EQ(m->style, kMenuCompact);
    EXPECT_EQ(m->items[1].kind, kRowItem) << "no separator under the title";
    const Strings rows = Rows(m);
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[0], "CC");
    // Slots have gaps that the rows close up. Row 1 is the command craft in slot 0, rows 2-5 are
    // fighters in slots 1-4, rows 6-11 are shuttles in slots 17-22, and rows 12-13 are ground
    // vehicles in slots 33-34.
    for (auto [row, slot] : {std::pair{1, 0}, {2, 1}, {6, 17}, {11, 22}, {12, 33}, {13, 34}}) {
        m = menu_select_craft(nullptr, 0);
        EXPECT_EQ(Pick(m, row), nullptr);
        EXPECT_EQ(waypoint_asset, slot) << row;
        EXPECT_EQ(TacOpsCraftSlot, slot) << "the map's selected craft";
    }
    // The profile menu opens on the fighter's mission and sets the mission without a launch.
    waypoint_asset = 3;
    // Rows do not follow the mission numbers: 1-4 are in rows 4-7, while 5 and 6 come earlier, in
    // rows 2 and 3. A number that has no row, such as 9 or 0x7fff, opens the menu on row 1, the
    // same as mission 0.
    for (auto [mission, row] : {std::pair{1, 4}, {2, 5}, {3, 6}, {4, 7}, {5, 2}, {6, 3}, {0, 1}, {0x7fff, 1}, {9, 1}}) {
        // Slot 0 is the command craft, so the fighter in slot 3 has index 2 among the player's
        // flight craft.
        record.FlightCraft[2].Mission = static_cast<int16_t>(mission);
        m = menu_select_profile(nullptr, 0);
        EXPECT_EQ(*m->remembered, row) << mission;
        EXPECT_EQ(m->style, kMenuCompact);
        popup_menu_close_all();
    }
    // The same table read the other way. The two mappings must stay each other's inverse, or the
    // menu would open on a different row from the one last chosen.
    for (auto [row, mission] : {std::pair{1, 0}, {2, 5}, {3, 6}, {4, 1}, {5, 2}, {6, 3}, {7, 4}}) {
        m = menu_select_profile(nullptr, 0);
        EXPECT_EQ(Pick(m, row), nullptr);
        EXPECT_EQ(record.FlightCraft[2].Mission, mission) << row;
    }
    EXPECT_EQ(Slot(3).in_service, kCraftAboard) << "the profile menu launches nothing";
    waypoint_asset = 0;
    EXPECT_EQ(menu_select_profile(nullptr, 0), nullptr) << "only a fighter has a profile";
}

TEST_F(ObjectMenus, TheWaypointMenusStepTheQueueBothWays) {
    waypoint_asset = 1;
    OrderQueue& q = order_queue_table()[1];
    // With no current entry there is nothing to step from, so both builders return null and
    // callers have to allow for that.
    EXPECT_EQ(menu_select_waypoint(nullptr, 0), nullptr) << "no current entry: no menu";
    EXPECT_EQ(menu_select_waypoint_action(nullptr, 0), nullptr);
    const uint8_t codes[] = {201, 204, 207, 202, 211, 237};
    for (int i = 0; i < 6; ++i) q.codes[i] = codes[i];
    // The current entry counts from 0 and the rows from 1, so 4 is the fifth waypoint and the menu
    // opens on row 5.
    q.current = 4;
    PopupMenu* m = menu_select_waypoint(nullptr, 0);
    // Only the six entries filled above get rows; the rest of the queue is left out.
    EXPECT_EQ(Rows(m).size(), 6u);
    EXPECT_EQ(Rows(m)[0], "1:" + std::string(order_queue_code_name(&q, 0)));
    EXPECT_EQ(*m->remembered, 5) << "the current entry on the first build";
    EXPECT_EQ(Pick(m, 3), nullptr);
    EXPECT_EQ(q.current, 2) << "waypoint 3 from waypoint 5: two steps back";
    m = menu_select_waypoint(nullptr, 0);
    // The current entry is now 2, but this build does not take the row from the queue again.
    // Pick() here calls the handler alone, which leaves the remembered row at 5.
    EXPECT_EQ(*m->remembered, 5) << "later builds keep the last pick";
    EXPECT_EQ(Pick(m, 6), nullptr);
    // From entry 2 to entry 5 is three steps forward, the opposite direction to the pick before.
    EXPECT_EQ(q.current, 5);
    m = menu_select_waypoint(nullptr, 0);
    EXPECT_EQ(Pick(m, 7), m) << "past the entries";
    popup_menu_close_all();

    // Actions: the fighters' codes in their order; the pick sets the a-th code of the list.
    const std::span<const uint8_t> allowed = order_queue_codes_allowed(1);
    // The checks below read the first and last code of the span, which an empty one does not have.
    ASSERT_FALSE(allowed.empty());
    q.current = 2;  // code 207
    m = menu_select_waypoint_action(nullptr, 0);
    ASSERT_EQ(Rows(m).size(), allowed.size());
    EXPECT_EQ(Rows(m)[0], waypoint_order_text(allowed[0]));
    // The place of code 207 is looked up and not written down, so the test does not depend on the
    // order of the list. The search relies on 207 being in it.
    int position = 0;
    while (allowed[static_cast<size_t>(position)] != 207) ++position;
    EXPECT_EQ(*m->remembered, position + 1);
    EXPECT_EQ(Pick(m, 1), nullptr);
    EXPECT_EQ(q.codes[2], allowed[0]);
    m = menu_select_waypoint_action(nullptr, 0);
    // The last row must reach the last code, which shows that the number of rows and the handler's
    // range agree at the far end.
    EXPECT_EQ(Pick(m, static_cast<int>(allowed.size())), nullptr);
    EXPECT_EQ(q.codes[2], allowed.back());
    // A code the fighters may not use stays as it is.
    q.codes[2] = 230;
    m = menu_select_waypoint_action(nullptr, 0);
    // Code 230 is not in the fighters' list, so no row can stand for it and the menu opens on
    // none. The pick still closes the menu but leaves the entry alone.
    EXPECT_EQ(*m->remembered, 0);
    EXPECT_EQ(Pick(m, 2), nullptr);
    EXPECT_EQ(q.codes[2], 230);
    // With no craft chosen there is no queue to look at, so neither menu opens, although the queue
    // used above still has its entries.
    waypoint_asset = -1;
    EXPECT_EQ(menu_select_waypoint_action(nullptr, 0), nullptr);
    EXPECT_EQ(menu_select_waypoint(nullptr, 0), nullptr);
}

}  // namespace
