#include <gtest/gtest.h>

#include <map>

#include "core/view_state.h"
#include "hud/hud.h"
#include "hud/target_select.h"
#include "world/dyn_gen.h"
#include "world/target_list_fixture.h"

using namespace target_fixture;

namespace {

// Slots 0-3 hold A, A, B, C; the rest are empty.
constexpr int A = 260, B = 261, C = 262;
int slot_item(int slot) {
    static const int items[] = {A, A, B, C};
    return slot < 4 ? items[slot] : 9999;
}
bool never(int) { return false; }

TEST(WeaponSelectTest, DistinctWeaponsInSlotOrder) {
    const auto list = weapon_choices(10, false, slot_item, never);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].item, A);
    EXPECT_EQ(list[0].count, 2);
    EXPECT_EQ(list[0].first_slot, 0);
    EXPECT_EQ(list[1].item, B);
    EXPECT_EQ(list[1].first_slot, 2);
    EXPECT_EQ(list[2].item, C);
    EXPECT_EQ(list[2].first_slot, 3);
    // Reserved slots and, for the missile list, anything but items 273 and 277 are left out.
    EXPECT_EQ(weapon_choices(10, false, slot_item, [](int s) { return s == 0; })[0].count, 1);
    const auto missiles = weapon_choices(3, true, [](int s) { return s == 1 ? 277 : 260; }, never);
    ASSERT_EQ(missiles.size(), 1u);
    EXPECT_EQ(missiles[0].first_slot, 1);
}

TEST(WeaponSelectTest, CyclingStepsThroughTheWeaponsAndNone) {
    const auto list = weapon_choices(10, false, slot_item, never);
    // A (slot 1) -> B (slot 2) -> C (slot 3) -> none -> A (slot 0).
    EXPECT_EQ(weapon_choice_next(list, true, slot_item(1)), 2);
    EXPECT_EQ(weapon_choice_next(list, true, slot_item(2)), 3);
    EXPECT_EQ(weapon_choice_next(list, true, slot_item(3)), -1);
    EXPECT_EQ(weapon_choice_next(list, false, 9999), 0);
    // A lock on an item no longer listed starts again at the first weapon; no weapons: none.
    EXPECT_EQ(weapon_choice_next(list, true, 999), 0);
    EXPECT_EQ(weapon_choice_next({}, false, 9999), -1);
}

TEST(WeaponSelectTest, AbsentItemFallsBackToTheDefaultStep) {
    World w;
    WeaponLock& lock = w.player->weapon_locks[0];
    lock.slot = 4;
    lock.target = w.player;
    // No slot holds the item (the stores are empty): the default step clears the lock.
    weapon_select_item(A);
    EXPECT_EQ(lock.slot, -1);
    EXPECT_EQ(lock.target, nullptr);
}

// Five entries: kinds craft, craft, beacon, craft (kind 4), craft.
struct CycleWorld : World {
    DynamicObject *a, *b, *nav, *d, *e;
    CycleWorld() {
        object_kind_names().push_back({"OTHER.3D", "other", 0x1030});
        a = &add(kCraft, {0, 0, 100});
        b = &add(kCraft, {0, 0, 200});
        nav = &add(kBeacon, {0, 0, 300});
        d = &add(4, {0, 0, 400});
        e = &add(kCraft, {0, 0, 500});
        player->region = &region;
        TacOpsSelected = nullptr;
        ViewState = 0;
    }
};

TEST(TargetCycleTest, NextPreviousAndWrap) {
    CycleWorld w;
    struct Step {
        int mode;
        DynamicObject* CycleWorld::*expect;
    };
    const Step steps[] = {{2, &CycleWorld::a}, {2, &CycleWorld::b}, {2, &CycleWorld::d}, {2, &CycleWorld::e},
                          {2, &CycleWorld::a},  // wraps to the first
                          {1, &CycleWorld::e},  // and back to the last
                          {1, &CycleWorld::d}, {3, &CycleWorld::b}, {4, &CycleWorld::d}, {4, &CycleWorld::e},
                          {4, &CycleWorld::a}};
    int i = 0;
    for (const Step& s : steps) {
        target_cycle(s.mode);
        EXPECT_EQ(w.player->selected_target, w.*s.expect) << "step " << i;
        EXPECT_EQ(TacOpsSelected, w.*s.expect) << "step " << i;
        ++i;
    }
    // Mode 0 keeps a listed target and clears one that is not eligible.
    target_cycle(0);
    EXPECT_EQ(w.player->selected_target, w.a);
    w.player->selected_target = w.nav;
    target_cycle(0);
    EXPECT_EQ(w.player->selected_target, nullptr);
}

TEST(TargetCycleTest, OtherKindModesFallBackWhenEveryKindIsTheSame) {
    CycleWorld w;
    w.player->selected_target = w.d;  // the only one of its kind
    target_cycle(4);
    EXPECT_EQ(w.player->selected_target, w.e);
    target_cycle(3);  // before e: d differs
    EXPECT_EQ(w.player->selected_target, w.d);
    w.d->kind = kCraft;
    target_list_invalidate();
    w.player->selected_target = w.b;
    target_cycle(3);  // none of another kind before b: plain previous
    EXPECT_EQ(w.player->selected_target, w.a);
}

TEST(TargetCycleTest, FocusedDisplayDecidesWhatIsEligible) {
    CycleWorld w;
    w.player->hud_focus = 1;  // NID: navigation objects only
    target_cycle(2);
    EXPECT_EQ(w.player->selected_target, w.nav);
    target_cycle(2);
    EXPECT_EQ(w.player->selected_target, w.nav);
    w.player->hud_focus = 2;  // CVD: everything but the player itself
    target_cycle(1);
    EXPECT_EQ(w.player->selected_target, w.b);
    // On the tactical map the map's own selection is left alone.
    ViewState = 32;
    TacOpsSelected = w.e;
    target_cycle(2);
    EXPECT_EQ(w.player->selected_target, w.nav);
    EXPECT_EQ(TacOpsSelected, nullptr);  // cleared first, not set
    ViewState = 0;
}

TEST(TargetSelectTest, AheadPicksTheMostNearlyForwardAndNeverBehind) {
    CycleWorld w;
    // The craft looks along +x (column 0 of its orientation).
    w.a->position = {1000, 400, 0};
    w.b->position = {1000, 50, 0};
    w.d->position = {-1000, 0, 0};
    w.e->position = {0, 1000, 0};
    target_select_ahead();
    EXPECT_EQ(w.player->selected_target, w.b);
    // Everything behind: the current target stays.
    for (DynamicObject* o : {w.a, w.b, w.d, w.e}) o->position = {-500, 10, 0};
    target_select_ahead();
    EXPECT_EQ(w.player->selected_target, w.b);
}

TEST(TargetSelectTest, NearestHostileTiesKeepTheFirst) {
    CycleWorld w;
    w.hostile(*w.b), w.hostile(*w.d), w.hostile(*w.e);
    w.b->position = {0, 0, 300};
    w.d->position = {0, 300, 0};  // as near as b, later in the list
    w.e->position = {0, 0, 900};
    target_select_nearest(0);
    EXPECT_EQ(w.player->selected_target, w.b);
    // Only objects whose order target is the reference (flag 2); disabled ones never count.
    w.e->order_target = w.player;
    target_select_nearest(2);
    EXPECT_EQ(w.player->selected_target, w.e);
    w.e->disabled = 1;
    w.player->selected_target = nullptr;
    target_select_nearest(2);
    EXPECT_EQ(w.player->selected_target, nullptr);
    // Flag 1 needs a selected target to measure from.
    target_select_nearest(1);
    EXPECT_EQ(w.player->selected_target, nullptr);
}

}  // namespace
