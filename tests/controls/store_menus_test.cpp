// The mine, weapon and probe menus over the command craft's fixture records: its weapon locks and
// store places, its ten probe slots (empty, aboard or out in a region), its cloak and the tactical
// map view, with recording fakes for the weapon release, probe launches, reloads and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/menu_fixture.h"
#include "controls/menu_utils.h"
#include "controls/info.h"
#include "hud/tacops.h"
#include "controls/object_menus.h"
#include "controls/object_lists.h"
#include "controls/orders.h"
#include "controls/store_menus.h"
#include "controls/target_menus.h"
#include "core/flight_state.h"
#include "core/language.h"
#include "core/view_state.h"
#include "hud/symbology.h"
#include "player/datatables.h"
#include "player/player.h"
#include "regions/region.h"
#include "world/fleet_craft.h"
#include "world/probes.h"
#include "support/support.h"

namespace {

using menutest::calls;
using menutest::note;

// What the weapon release saw of the primary lock, and what it does to it.
int8_t g_slot_at_launch = 0;
// Recorded during the launch, because the menu puts the lock back afterwards and a check made
// later could not see what the release was given.
bool g_pta_at_launch = false;
// Makes the fake release clear the lock, to show that the menu restores the place from its own
// copy and not from what the release left behind.
bool g_launch_clears_lock = false;

// Each fake writes a line to the shared call list, so tests can compare both the calls and their
// order. None of them does the real work, so state that changes in a test was changed by the menu
// code.
StoreMenuServices store_fakes() {
    StoreMenuServices s{};
    s.launch_weapon = [](DynamicObject* craft, int kind) -> RegionObject* {
        FleetCraftRecord* r = fleet_record(craft);
        // Read before the optional clearing below, which would wipe the place being checked.
        g_slot_at_launch = r->weapon_locks[0].slot;
        g_pta_at_launch = r->pta_flag != 0;
        if (g_launch_clears_lock) WeaponLock::Clear(&r->weapon_locks[0]);
        note("launch " + std::to_string(kind));
        return nullptr;
    };
    s.probe_launch = [](int slot) { note("probe_launch " + std::to_string(slot)); };
    s.probe_reload = [](int place) { note("probe_reload " + std::to_string(place)); };
    // Only noted: the probes are members of the fixture and must not be freed by the menu's
    // destroy step.
    s.object_destroy = [](RegionObject*) { note("destroy"); };
    // A null region is written as -1, so a call without a region shows in the list instead of
    // crashing the fake.
    s.map_show = [](RegionRecord* r) { note("map_show " + std::to_string(r ? r->index : -1)); };
    s.tacops_view_pop = [] { note("tacops_view_pop"); };
    return s;
}

using Strings = std::vector<std::string>;

// The command craft's record, the player record and the menu globals are shared state, so SetUp
// brings them to known values and TearDown drops the pointers into this fixture.
class StoreMenus : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        language_clear();
        // The real English texts are loaded, so the row and title strings expected below have to
        // match that file.
        language_load_file((testsupport::source_dir() + "/data/lang/ENGLISH.LNG"));
        fleet_craft_records_init();
        here.index = 3;
        there.index = 7;
        gamer = &record;
        // 9999 marks an empty place. Pod place 5 is then filled with item 300, so its name is
        // found through the item table as Lancer, while place 7 stays empty.
        for (int16_t& w : record.WeaponPodSlot) w = 9999;
        for (int16_t& w : record.MineSlot) w = 9999;
        record.WeaponPodSlot[5] = 300;
        record.MineSlot[2] = 284;
        auto& items = data_tables().items;
        // Blank records up to index 402, so the item numbers used in these tests are valid
        // indexes.
        items.assign(403, ItemRecord{});
        items[300].name = "Lancer";
        FleetCraftRecord& cc = Command();
        for (ProbeSlot& slot : cc.probe_slots) probe_slot_reset(slot);
        cc.region = &here;
        cc.in_service = kCraftOut;
        // Lock 0 is the primary lock, the selected weapon; the tests use lock 3 as one that holds
        // a designated target.
        cc.weapon_locks.assign(kCommandShipWeaponLocks, WeaponLock{});
        PlayerCraft = &cc;
        store_menu_services() = store_fakes();
        calls().clear();
        g_launch_clears_lock = false;
        pending_order = PendingOrder{};
        mru_lists_clear();
        selected_store_slot = 0;
        selected_probe_slot = 0;
        menu_from_object = 0;
        ViewState = 0;
        TacOpsRegion = nullptr;
    }
    void TearDown() override {
        // Closed first, while the records and texts the menus were opened on still exist.
        popup_menu_close_all();
        store_menu_services_reset();
        // The slots may point at this fixture's probes, which are destroyed after the test.
        for (ProbeSlot& slot : Command().probe_slots) probe_slot_reset(slot);
        fleet_craft_records_init();
        data_tables().items.clear();
        pending_order = PendingOrder{};
        mru_lists_clear();
        PlayerCraft = nullptr;
        gamer = nullptr;
        ViewState = 0;
        TacOpsRegion = nullptr;
        language_free();
        MenuTest::TearDown();
    }
    static FleetCraftRecord& Command() { return fleet_craft(0); }
    static ProbeSlot& Slot(int p) { return Command().probe_slots[static_cast<size_t>(p)]; }
    // Slot p holds a probe aboard, or (region not null) one out in that region.
    DynamicObject& Probe(int p, RegionRecord* region) {
        // Slot number and probe index are the same here, so slot 4 always holds probes[4]. For a
        // probe aboard the slot's pointer stays null, although the object is still returned.
        ProbeSlot& s = Slot(p);
        s.number = p;
        s.item = 196;
        s.state = region ? 2 : 1;
        probes[p].region = region;
        probes[p].flags |= kFlagDynamic;
        s.probe = region ? &probes[p] : nullptr;
        return probes[p];
    }

    PlayerRecord record;
    RegionRecord here, there;
    // One object for each of the command craft's ten slots.
    DynamicObject probes[10];
};

// ---- Mines ----

TEST_F(StoreMenus, TheMineMenuOpensOnCancelAndRestoresThePrimaryLock) {
    selected_store_slot = 22;
    PopupMenu* m = menu_launch_mine(nullptr, 0);
    EXPECT_EQ(Rows(m), (Strings{"Confirm", "Cancel"}));
    ASSERT_NE(m->current_item(), nullptr);
    EXPECT_EQ(m->current_item()->text, "Cancel") << "Cancel is highlighted the first time";
    EXPECT_EQ(Pick(m, 2), nullptr);
    EXPECT_TRUE(calls().empty());

    // The launch goes through the primary lock aimed at the mine place; the lock gets its own
    // place back whether the launch leaves it alone or clears it.
    for (bool clears : {false, true}) {
        calls().clear();
        g_launch_clears_lock = clears;
        // The lock starts at place 4, is turned to place 22 for the launch and must read 4 again
        // afterwards. The PTA flag starts at 0, yet the release sees it set.
        Command().weapon_locks[0].slot = 4;
        Command().pta_flag = 0;
        m = menu_launch_mine(nullptr, 0);
        EXPECT_EQ(Pick(m, 1), nullptr);
        EXPECT_EQ(calls(), Strings{"launch 8"});
        EXPECT_EQ(g_slot_at_launch, 22);
        EXPECT_TRUE(g_pta_at_launch);
        EXPECT_EQ(Command().weapon_locks[0].slot, 4) << (clears ? "cleared by the launch" : "left alone");
    }
    // The menu has two rows, so 3 matches no action.
    m = menu_launch_mine(nullptr, 0);
    EXPECT_EQ(Pick(m, 3), m) << "other rows leave the menu open";
}

// ---- Weapons ----

TEST_F(StoreMenus, WeaponSelectShowsTheItemAndOffersCancelForADesignatedPlace) {
    selected_store_slot = 5;
    PopupMenu* m = menu_weapon_select(nullptr, 0);
    EXPECT_EQ(Title(m), "Weapon Select (Lancer)");
    EXPECT_EQ(Rows(m), (Strings{"Select", "Designate FATAL Target"}));
    EXPECT_EQ(Pick(m, 1), nullptr);
    EXPECT_EQ(Command().weapon_locks[0].slot, 5) << "the weapon becomes the selected weapon";

    selected_store_slot = 7;
    m = menu_weapon_select(nullptr, 0);
    EXPECT_EQ(Title(m), "Weapon Select (UNKNOWN)") << "an empty place";
    popup_menu_close_all();

    // Place 5 designated by lock 3: cancel clears that lock only.
    selected_store_slot = 5;
    // The primary lock still holds place 5 from the first pick. Moving it to 1 leaves lock 3 as
    // the only one on that place and shows that cancelling does not touch the primary lock.
    Command().weapon_locks[0].slot = 1;
    Command().weapon_locks[3].slot = 5;
    Command().weapon_locks[3].target = &probes[0];
    m = menu_weapon_select(nullptr, 0);
    EXPECT_EQ(Rows(m).front(), "Cancel FATAL Designation");
    EXPECT_EQ(Pick(m, 1), nullptr);
    EXPECT_EQ(Command().weapon_locks[3].slot, -1);
    EXPECT_EQ(Command().weapon_locks[3].target, nullptr);
    EXPECT_EQ(Command().weapon_locks[0].slot, 1) << "the selected weapon stays";

    // Flying another craft no place is designated.
    FleetCraftRecord& fighter = fleet_craft(1);
    fighter.weapon_locks.assign(1, WeaponLock{});
    PlayerCraft = &fighter;
    // The command craft's lock is designated again, so the plain Select row below comes from
    // flying the fighter and not from a missing designation.
    Command().weapon_locks[3].slot = 5;
    m = menu_weapon_select(nullptr, 0);
    EXPECT_EQ(Rows(m).front(), "Select");
}

TEST_F(StoreMenus, DesignatingClearsThePrimaryLockAndAsksForAFatalTarget) {
    // Place 0 checks that a zero slot number is not taken for none selected; it is also an empty
    // place, and designating works the same.
    for (int place : {0, 5}) {
        selected_store_slot = place;
        WeaponLock& lock = Command().weapon_locks[0];
        // The lock is on a different place from the one being designated, and it is cleared all
        // the same.
        lock.slot = 2;
        lock.target = &probes[1];
        lock.state = 2;
        // Leftovers of an earlier order. Starting the fatal order must wipe them, or the old
        // selection would carry over into it.
        pending_order.selection[0] = &probes[2];
        pending_order.create_kind = 9;
        PopupMenu* m = menu_weapon_select(nullptr, 0);
        // The menu stays open because the target choice hangs from it as a child.
        EXPECT_EQ(Pick(m, 2), m) << place;
        EXPECT_EQ(lock.slot, -1) << "place " << place;
        EXPECT_EQ(lock.target, nullptr) << place;
        EXPECT_EQ(lock.state, 0) << place;
        EXPECT_EQ(pending_order.kind, kPendingFatal);
        EXPECT_EQ(pending_order.target_menu_mode, kTargetHostile);
        EXPECT_EQ(pending_order.selection[0], nullptr);
        EXPECT_EQ(pending_order.create_kind, 0);
        EXPECT_NE(m->child, nullptr) << "the target classes";
        popup_menu_close_all();
    }
}

// ---- Probes ----

TEST_F(StoreMenus, ProbeRowsFollowTheSlotStateTheCloakAndTheMapView) {
    // Each case sets up one slot, the cloak and the map and lists the rows expected in order.
    // Cloaking removes Launch from a probe aboard but leaves the rows of a probe that is already
    // out.
    struct Case {
        const char* what;
        int state;  // 0 empty, 1 aboard, 2 out here, 3 out there
        int cloak;
        bool map;
        RegionRecord* map_region;
        Strings rows;
    };
    const Strings out = {"Jump At", "Reporting", "Silent Running", "Detach"};
    // The probe's region name goes through name_strip_z, while the row for our own region below
    // uses the name as it is. A region without a name gives empty brackets.
    const auto label = [](const char* key, const RegionRecord& r) {
        const char* name = region_name(r);
        return std::string(key) + " (" + name_strip_z(name ? name : "") + ")";
    };
    const std::string probe_there = label("Show Probe Region", there), probe_here = label("Show Probe Region", here);
    const std::string ours = std::string("Show Our Region (") + (region_name(here) ? region_name(here) : "") + ")";
    // Works on a copy of the common rows, so the additions of one case do not reach the next.
    const auto with = [&](Strings extra) {
        Strings r = out;
        r.insert(r.end(), extra.begin(), extra.end());
        return r;
    };
    const Case cases[] = {
        {"empty", 0, kCloakOff, false, nullptr, {}},
        {"aboard", 1, kCloakOff, false, nullptr, {"Launch"}},
        {"aboard, cloaked", 1, kCloakOn, false, nullptr, {}},
        {"out", 2, kCloakOff, false, nullptr, out},
        {"out, cloaked", 2, kCloakOn, false, nullptr, out},
        {"out elsewhere, map on our region", 3, kCloakOff, true, &here, with({probe_there})},
        {"out here, map on another region", 2, kCloakOff, true, &there, with({probe_here, ours})},
        {"out elsewhere, not on the map", 3, kCloakOff, false, &here, out},
    };
    for (const Case& c : cases) {
        // A clean record for each case, so the slot and cloak of the last one are gone; the region
        // and PlayerCraft are then set again.
        fleet_craft_records_init();
        for (ProbeSlot& slot : Command().probe_slots) probe_slot_reset(slot);
        Command().region = &here;
        PlayerCraft = &Command();
        if (c.state > 0) Probe(4, c.state == 1 ? nullptr : c.state == 2 ? &here : &there);
        Command().cloak = c.cloak;
        // The view state 32 is the tactical map. The region rows need that view: the last case
        // sets a map region without it and gets the common rows only.
        ViewState = c.map ? 32 : 0;
        TacOpsRegion = c.map_region;
        selected_probe_slot = 4;
        PopupMenu* m = menu_probe(nullptr, 0);
        ASSERT_NE(m, nullptr) << c.what;
        // rfind from position 0 tests how the title starts, so the region name after it may vary.
        // Slots count from 0 and titles from 1: slot 4 is Probe 5.
        EXPECT_EQ(Title(m).rfind(c.state >= 2 ? "Probe 5 in " : "Probe 5", 0), 0u) << c.what;
        EXPECT_EQ(Rows(m), c.rows) << c.what;
        // A probe that is out becomes the subject of the pending order, ready for a row such as
        // Jump At.
        if (c.state >= 2) {
            EXPECT_EQ(pending_order.selection[0], &probes[4]) << c.what;
        }
        popup_menu_close_all();
    }
}

TEST_F(StoreMenus, TheObjectMenuOfAProbeIsItsProbeMenu) {
    TacOpsSelected = &Probe(8, &there);
    PopupMenu* m = menu_object_open();
    // Cleared before the first assertion, which could leave the test early with the global still
    // pointing into the fixture.
    TacOpsSelected = nullptr;
    ASSERT_NE(m, nullptr);
    // The slot is found from the selected object; SetUp had left this at 0.
    EXPECT_EQ(selected_probe_slot, 8);
    EXPECT_EQ(Title(m).rfind("Probe 9 in ", 0), 0u);
    EXPECT_EQ(Rows(m).front(), "Zoom Back");
}

TEST_F(StoreMenus, ProbePicksLaunchSetTheModeViewAndJump) {
    Probe(1, nullptr);
    selected_probe_slot = 1;
    PopupMenu* m = menu_probe(nullptr, 0);
    EXPECT_EQ(Pick(m, 1), nullptr);
    EXPECT_EQ(calls(), Strings{"probe_launch 1"});

    Probe(1, &there);
    // Silent running is switched on first, so the Reporting pick has a set flag to clear.
    for (const auto& [row, silent] : {std::pair{3, 1}, std::pair{2, 0}}) {
        m = menu_probe(nullptr, 0);
        EXPECT_EQ(Pick(m, row), nullptr);
        EXPECT_EQ(Slot(1).silent, silent);
    }
    m = menu_probe(nullptr, 0);
    // Jump At does not finish the order: the menu stays open for a navigation target, and the
    // order already lists the probe's region.
    EXPECT_EQ(Pick(m, 1), m);
    EXPECT_EQ(pending_order.kind, kPendingJumpAt);
    EXPECT_EQ(pending_order.listed_region, &there);
    EXPECT_EQ(pending_order.target_menu_mode, kTargetNavigation);
    popup_menu_close_all();

    calls().clear();
    ViewState = 32;
    TacOpsRegion = &here;
    m = menu_probe(nullptr, 0);
    // Row 5 is the first row after the four common ones. The map shows region 3, so the row
    // offered leads to the probe's region, whose index is 7.
    EXPECT_EQ(Pick(m, 5), nullptr);
    EXPECT_EQ(calls(), Strings{"map_show 7"});
}

TEST_F(StoreMenus, DetachDestroysTheProbeAndEmptiesItsSlot) {
    Probe(6, &there);
    selected_probe_slot = 6;
    PopupMenu* m = menu_probe(nullptr, 0);
    // Detaching asks first, in a child menu, and nothing happens to the probe until its first row
    // is picked.
    EXPECT_EQ(Pick(m, 4), m);
    PopupMenu* confirm = m->child;
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(Rows(confirm).size(), 2u);
    EXPECT_EQ(Pick(confirm, 2), nullptr) << "the second row keeps the probe";
    EXPECT_TRUE(calls().empty());
    EXPECT_NE(Slot(6).probe, nullptr);

    m = menu_probe(nullptr, 0);
    Pick(m, 4);
    EXPECT_EQ(Pick(m->child, 1), nullptr);
    // The reload is called before the destruction, with the slot number 6. Both are fakes here, so
    // the emptied slot checked next is the menu's own work.
    EXPECT_EQ(calls(), (Strings{"probe_reload 6", "destroy"}));
    EXPECT_EQ(Slot(6).probe, nullptr);
    EXPECT_EQ(Slot(6).state, 0);
    EXPECT_EQ(Slot(6).item, kProbeItemNone);

    // Nothing out: the confirmation does nothing.
    calls().clear();
    // Slot 6 is still selected but now empty, so confirming must neither reload nor destroy a
    // second time.
    confirm = menu_detach_confirm(nullptr, 0);
    EXPECT_EQ(Pick(confirm, 1), nullptr);
    EXPECT_TRUE(calls().empty());
}

TEST_F(StoreMenus, ProbeSelectPicksTheSlotAndScrollsTheProbePage) {
    FleetCraftRecord& cc = Command();
    // Page 2 is the probe page, and its scroll value is the slot shown: 3 highlights row 4.
    cc.nid_page = 2;
    cc.nid_scroll = 3;
    PopupMenu* m = menu_probe_select(nullptr, 0);
    EXPECT_EQ(Rows(m).size(), 10u);
    EXPECT_EQ(m->current_item(), Item(m, 4)) << "the slot the probe page shows";
    // Row 8 selects slot 7, scrolls the page to it and opens that probe's menu as a child, so this
    // menu stays open.
    EXPECT_EQ(Pick(m, 8), m);
    EXPECT_EQ(selected_probe_slot, 7);
    EXPECT_EQ(cc.nid_scroll, 7);
    EXPECT_EQ(Title(m->child), "Probe 8");
    popup_menu_close_all();

    cc.nid_page = 0;
    m = menu_probe_select(nullptr, 0);
    Pick(m, 2);
    EXPECT_EQ(selected_probe_slot, 1);
    EXPECT_EQ(cc.nid_scroll, 7) << "another page keeps its scroll";
    // One past the ten rows: nothing is picked and the menu stays open.
    EXPECT_EQ(Pick(m, 11), m);
}

}  // namespace
