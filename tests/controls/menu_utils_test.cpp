// Utilities of the menus module.
#include <gtest/gtest.h>

#include "controls/menu_utils.h"
#include "world/target_list.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"

namespace {

// Checks small helpers on plain values and global tables, with no menu open: vector and matrix
// arithmetic, a craft's passenger list, craft state queries and the special weapon selector. The
// craft records are shared by the whole program, so a test that needs them begins with
// fleet_craft_records_init().
TEST(MenuUtils, Vec3WithinTestsComponentsThenLengthStrictly) {
    const float r = 10.0f;
    // (6, 6, 6) has each component under 10 but a length of about 10.39, so only the length test
    // rejects it. (0, 0, 10) shows that the bound itself is outside.
    const std::pair<Vector3d, bool> cases[] = {
        {{0, 0, 10}, false}, {{6, 6, 6}, false}, {{-5, 5, -5}, true}, {{0, 0, 0}, true}, {{9.99, 0, 0}, true},
        {{0, -10, 0}, false},
    };
    for (const auto& [v, inside] : cases) EXPECT_EQ(vec3_within(v, r), inside) << v.x << " " << v.y << " " << v.z;
    const float m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Vector3d out;
    // The matrix is stored by rows, so column 1 is elements 1, 4 and 7: 2, 5 and 8.
    EXPECT_EQ(&matrix_column_get(m, out, 1), &out);
    EXPECT_EQ(out.x, 2.0);
    EXPECT_EQ(out.y, 5.0);
    EXPECT_EQ(out.z, 8.0);
}

TEST(MenuUtils, PassengerListAddsOnceRemovesAndFills) {
    fleet_craft_records_init();
    FleetCraftRecord& c = fleet_craft(17);
    EXPECT_FALSE(object_item_any(c));
    EXPECT_TRUE(object_item_add(c, 12));
    EXPECT_TRUE(object_item_add(c, 12)) << "already there: true, nothing added";
    EXPECT_EQ(std::count(c.passengers.begin(), c.passengers.end(), 12), 1);
    EXPECT_TRUE(object_item_find(c, 12));
    EXPECT_TRUE(object_item_any(c));
    EXPECT_TRUE(object_item_remove(c, 12));
    EXPECT_FALSE(object_item_remove(c, 12));
    // Number 12 was removed above, so the list is empty again and these 64 numbers fill it
    // exactly; 0 counts as a real entry.
    for (int i = 0; i < 64; ++i) EXPECT_TRUE(object_item_add(c, static_cast<uint8_t>(i)));
    EXPECT_FALSE(object_item_add(c, 100)) << "full";
    fleet_craft_records_init();
    crew_marks[5] = 1;
    cargo_marks[402] = 1;
    crew_marks_clear();
    cargo_marks_clear();
    EXPECT_EQ(crew_marks[5], 0);
    EXPECT_EQ(cargo_marks[402], 0);
}

TEST(MenuUtils, CraftRecordQueries) {
    fleet_craft_records_init();
    FleetCraftRecord& fleet = fleet_craft_records()[3];
    for (auto [status, out] : {std::pair{0, false}, {1, true}, {2, false}, {5, true}}) {
        fleet.in_service = static_cast<uint8_t>(status);
        EXPECT_EQ(craft_is_out(fleet), out) << status;
    }
    fleet.in_service = 0;
    FleetCraftRecord& c = fleet_craft(3);
    target_list_count() = 4;
    c.tacscan_mode = 0;
    player_view_set(c, 0);
    EXPECT_EQ(target_list_count(), 4) << "no change, no rebuild";
    player_view_set(c, 2);
    EXPECT_EQ(c.tacscan_mode, 2);
    // A changed view overwrites the count of 4 with -1, which asks for the list to be rebuilt.
    EXPECT_EQ(target_list_count(), -1);
    ObjectData d;
    DynamicObject o;
    o.object_data = &d;
    d.behaviour_flags = 0x4000;
    d.type_code = 7;
    // The flag alone does not decide: with 0x4000 set, class type 7 passes and 10 does not.
    EXPECT_TRUE(object_kind_flag_set(o));
    d.type_code = 10;
    EXPECT_FALSE(object_kind_flag_set(o));
}

TEST(MenuUtils, SpecialWeaponSelectorWithNothingLoaded) {
    special_weapon_slot = 4;
    tacops_special_state = 3;
    special_weapon_next();
    EXPECT_EQ(special_weapon_slot, -1);
    EXPECT_EQ(tacops_special_state, 0);
}

}  // namespace
