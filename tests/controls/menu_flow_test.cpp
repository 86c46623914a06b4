// The pointer path through the menus in flight: a press opens a root menu, picks walk down the
// chain, and the last pick gives the order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "controls/menu_driver.h"
#include "controls/menu_fixture.h"
#include "controls/object_menu_fixture.h"
#include "controls/info.h"
#include "controls/object_lists.h"
#include "controls/object_menus.h"
#include "controls/orders.h"
#include "hud/hud_hotspots.h"
#include "hud/hud_world.h"
#include "regions/region.h"
#include "world/dynamic.h"
#include "world/objects.h"

namespace {

class MenuFlowTest : public ObjectMenuTest {
protected:
    void SetUp() override {
        ObjectMenuTest::SetUp();
        player = world->player;
        ship = &Craft("Wayfarer");
        raider = &Hostile("Raider");
        raider->race = 7;
        ActiveScreen = kScreenFlight;
        LastMenuViewKey = -1;
        DrawnViewState = 0;
        HideCockpit = 0;
        gfx->BeginScene();
        in_scene_ = true;
    }
    // One flight frame with the pointer at (x, y) and the buttons.
    void Frame(int x, int y, int buttons) {
        MouseX = x, MouseY = y, MouseButtons = buttons;
        hud_hotspots();
        menus_frame_guarded();
    }
    // Two frames with the buttons up (the menu frame skips the first), then a press of the
    // buttons over no menu; returns the root menu's title.
    std::string PressOpen(int buttons) {
        Frame(300, 200, 0);
        Frame(300, 200, 0);
        Frame(300, 200, buttons);
        return menu_root ? menu_root->items[0].text : std::string("(no menu)");
    }
    // Releases, then presses and releases the left button on the row of the deepest menu with
    // that text (an object row by its short name).
    void PickRow(const std::string& text) {
        PopupMenu* m = Deepest();
        ASSERT_NE(m, nullptr) << "no menu open to pick " << text;
        for (int i = 0; i < m->count; ++i)
            if (m->items[i].text == text || (m->items[i].column_count > 3 && m->items[i].columns[3] == text)) {
                const auto [x, y] = Centre(m->items[i]);
                Frame(x, y, 0);
                Frame(x, y, 1);
                Frame(x, y, 0);
                return;
            }
        FAIL() << "no row " << text;
    }

    // Opens "Objects in region" (the friendly objects) and returns the columns of the named
    // object's row (empty when the list has no such row).
    std::vector<std::string> ObjectRow(const std::string& name) {
        if (PressOpen(2) != "Fleet Orders") return {"(no Fleet Orders menu)"};
        PickRow("Objects in region");
        const PopupMenu* list = menu_root ? menu_root->child : nullptr;
        if (!list) return {"(no object list)"};
        std::vector<std::string> found;
        for (int i = 0; i < list->count; ++i)
            if (list->items[i].column_count > 3 && list->items[i].columns[3] == name)
                found.assign(list->items[i].columns.begin(), list->items[i].columns.end());
        popup_menu_close_all();
        return found;
    }

    FleetCraftRecord* player = nullptr;
    DynamicObject *ship = nullptr, *raider = nullptr;
};

TEST_F(MenuFlowTest, ARightPressOpensFleetOrdersAndTheChainOrdersAShipToAttack) {
    ASSERT_EQ(PressOpen(2), "Fleet Orders");
    EXPECT_EQ(Clock.paused, 1);
    PickRow("Objects in region");
    PickRow("Wayfarer");
    EXPECT_EQ(orders_for_object, ship);
    PickRow("Attack");
    PickRow("Enemy");
    PickRow("Raider");
    EXPECT_EQ(menu_root, nullptr) << "the order closes every menu";
    EXPECT_EQ(Clock.paused, 0);
    EXPECT_EQ(ship->order, kOrderStrike);
    EXPECT_EQ(ship->manoeuvre, kManPursue);
    EXPECT_EQ(ship->attack_target, raider);
    EXPECT_EQ(player->attack_target, nullptr) << "the player's craft is not ordered";
    // The ship's row shows its region, race, caste, name, order and target, then its damage.
    ship->shield = 50, ship->hull = 60, ship->integrity = 70;
    EXPECT_EQ(ObjectRow("Wayfarer"), (std::vector<std::string>{"VIDEZO", "Multinational", "Military", "Wayfarer", "STRIKE",
                                                                "Raider", "", "SHE:50", "HUL:60", "INT:70"}));
}

TEST_F(MenuFlowTest, AStructureTargetIsNamedByItsStructure) {
    // A structure's object holds its structure number where a craft holds its kind.
    DynamicObject gate;
    gate.flags = kFlagRegionObject | kFlagDynamic;
    gate.region = &world->region;
    gate.kind = 2;
    gate.position = {0, 6000, 0};
    StaticStructure s;
    s.name = "to Helios Minor";
    s.object = &gate;
    world->region.structures.push_back(s);
    ship->order = kOrderFlyTo;
    ship->order_target_set(&gate);
    EXPECT_EQ(ObjectRow("Wayfarer")[5], "to Helios Minor");
    ship->order_target_set(nullptr);
    world->region.structures.clear();
}

TEST_F(MenuFlowTest, ALeftPressOpensTheCommandMenuAndAPressOutsideClosesIt) {
    ASSERT_EQ(PressOpen(1), "Command Menu");
    Frame(300, 200, 0);
    Frame(5, 5, 0);
    Frame(5, 5, 1);
    EXPECT_EQ(menu_root, nullptr);
    Frame(5, 5, 0);
    EXPECT_EQ(menu_root, nullptr) << "the press that closed the chain opened nothing";
    // Quit Game leaves the flight.
    Frame(300, 200, 1);
    PickRow("Quit Game");
    EXPECT_EQ(FlightState, 2);
    FlightState = 0;
}

TEST_F(MenuFlowTest, ATargetThatLeavesWhileItsMenuIsOpenIsRefused) {
    ASSERT_EQ(PressOpen(2), "Fleet Orders");
    PickRow("Objects in region");
    PickRow("Wayfarer");
    PickRow("Escort");
    PickRow("Enemy");
    ASSERT_NE(menu_root, nullptr);
    ship->leader = player;
    ship->wing_target = player;
    raider->life_state = kLifeExploding;
    PickRow("Raider");
    EXPECT_EQ(ship->leader, player) << "nothing changed";
    EXPECT_NE(menu_root, nullptr);
    pending_order_forget(raider);
    PickRow("Raider");
    EXPECT_EQ(ship->leader, player);
    EXPECT_NE(menu_root, nullptr) << "the menu stays for another pick";
}

}  // namespace

namespace {

TEST_F(MenuFlowTest, AButtonHeldFromAManagementScreenOpensNoMenu) {
    Frame(300, 200, 0);
    Frame(300, 200, 0);
    MouseButtons = 1;  // the screen's button was pressed; flight resumes before the release
    keyboard_open();
    Frame(300, 200, 1);
    Frame(300, 200, 1);
    EXPECT_EQ(menu_root, nullptr);
    Frame(300, 200, 0);
    Frame(300, 200, 1);
    EXPECT_NE(menu_root, nullptr) << "the next press opens the command menu";
}

TEST_F(MenuFlowTest, TheClickThatLeftTheMainMenuOpensNoMenuInFlight) {
    // The menu picked on the press; its release is still queued when flight starts.
    MouseButtons = 0;
    mouse_presses_disarm();
    Frame(300, 200, 1);
    Frame(300, 200, 1);
    EXPECT_EQ(menu_root, nullptr);
    Frame(300, 200, 0);
    Frame(300, 200, 2);
    EXPECT_NE(menu_root, nullptr) << "a press after the release opens the fleet orders";
}

}  // namespace
