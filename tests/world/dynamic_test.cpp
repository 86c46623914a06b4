// The object records: vocabularies, defaults, queries, the common construction, the swap and
// the saved-game images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "regions/region.h"
#include "world/dynamic.h"
#include "world/model_group.h"
#include "world/objects.h"

namespace {

TEST(DynamicVocabulary, OrderNames) {
    struct Case { int order; const char* name; };
    // 18 is a gap inside the vocabulary and 30 the first value past its end, while 255 is the
    // largest value the uint8_t field can hold. Order 0 is left out because its name depends on
    // other fields, which the next test covers.
    const Case cases[] = {{1, "STRIKE"},          {4, "SAD"},     {10, "SAR"},         {15, "STANDARD ORBIT"},
                          {17, "OTS TARGET LOCK"}, {18, "UNKNOWN"}, {19, "GET DRONE"},   {27, "TOW"},
                          {28, "NONE"},            {29, "BAIL OUT"}, {30, "UNKNOWN"},    {255, "UNKNOWN"}};
    for (const Case& c : cases) {
        DynamicObject obj;
        obj.order = static_cast<uint8_t>(c.order);
        EXPECT_STREQ(order_name(obj), c.name) << c.order;
    }
}

TEST(DynamicVocabulary, OrderZeroIsReturnSupplyOrDock) {
    DynamicObject carrier, station;
    DynamicObject obj;
    // One order value has three names, chosen in turn: a dock_target equal to home gives RTB
    // whatever order_param says, then a nonzero order_param gives SUPPLY, and what remains is
    // DOCK. The steps below remove one condition at a time.
    obj.order = kOrderDock;
    obj.home = &carrier;
    obj.dock_target = &carrier;
    obj.order_param = 1;
    EXPECT_STREQ(order_name(obj), "RTB");  // home wins over the supply run
    obj.dock_target = &station;
    EXPECT_STREQ(order_name(obj), "SUPPLY");
    obj.order_param = 0;
    EXPECT_STREQ(order_name(obj), "DOCK");
}

TEST(DynamicVocabulary, ManoeuvreAndAutopilotNames) {
    EXPECT_STREQ(manoeuvre_name(0), "DRIFT");
    EXPECT_STREQ(manoeuvre_name(7), "PURSUE");
    EXPECT_STREQ(manoeuvre_name(21), "WALK TURN RIGHT");
    EXPECT_STREQ(manoeuvre_name(25), "LANDING OPS");
    EXPECT_STREQ(manoeuvre_name(26), "UNKNOWN");
    // Autopilot names are padded with blanks to 13 characters. "AVOID COLLISION" has 15 and cannot
    // fit that width, so the length loop below stops before 7.
    EXPECT_STREQ(autopilot_name(0), "NONE         ");
    EXPECT_STREQ(autopilot_name(5), "FIXED ORBIT  ");
    EXPECT_STREQ(autopilot_name(7), "AVOID COLLISION");
    EXPECT_STREQ(autopilot_name(8), "UNKNOWN      ");
    for (int a = 0; a < 7; ++a) EXPECT_EQ(std::strlen(autopilot_name(a)), 13u) << a;
}

TEST(DynamicQueries, CraftSlots) {
    struct Case { int16_t slot; bool fighter, shuttle, vehicle, alter_ego, command; };
    // Rows sit on both sides of the range edges: 0 is the command craft, 1 to 16 fighters, 17 to
    // 32 shuttles, 33 to 48 vehicles. 49 and 65 belong to no kind, and 66 is the alter ego slot.
    const Case cases[] = {
        {-1, false, false, false, false, false}, {0, false, false, false, false, true},
        {1, true, false, false, false, false},   {16, true, false, false, false, false},
        {17, false, true, false, false, false},  {32, false, true, false, false, false},
        {33, false, false, true, false, false},  {48, false, false, true, false, false},
        {49, false, false, false, false, false}, {65, false, false, false, false, false},
        {66, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        DynamicObject obj;
        obj.craft_slot = c.slot;
        EXPECT_EQ(obj.IsFighterSlot(), c.fighter) << c.slot;
        EXPECT_EQ(obj.IsShuttleSlot(), c.shuttle) << c.slot;
        EXPECT_EQ(obj.IsVehicleSlot(), c.vehicle) << c.slot;
        EXPECT_EQ(obj.IsAlterEgoSlot(), c.alter_ego) << c.slot;
        EXPECT_EQ(obj.IsCommandCraft(), c.command) << c.slot;
    }
}

TEST(DynamicQueries, CraftSlotGroupsAndIndexes) {
    // Columns are slot, group and index. Slot 32 is group 2 with index 32 - 17 = 15. The last
    // group is not cut at 16 entries, so slot 66 gives 66 - 49 = 17. Both -1 and 0 give group 0,
    // index 0, so the pair cannot tell "no slot" from the command craft.
    const int cases[][3] = {{-1, 0, 0}, {0, 0, 0},  {1, 1, 0},  {16, 1, 15}, {17, 2, 0}, {32, 2, 15},
                            {33, 3, 0}, {48, 3, 15}, {49, 4, 0}, {66, 4, 17}};
    for (const auto& c : cases) {
        EXPECT_EQ(craft_slot_group(c[0]), c[1]) << c[0];
        EXPECT_EQ(craft_slot_index(c[0]), c[2]) << c[0];
    }
}

TEST(DynamicQueries, OrderGroups) {
    for (int order = 0; order < 30; ++order) {
        DynamicObject obj;
        obj.order = static_cast<uint8_t>(order);
        // The area tasks, 7 to 10, lie inside the target-seeking range 4 to 10, so an area task is
        // also a target-seeking order.
        EXPECT_EQ(obj.order_is_area_task(), order >= 7 && order <= 10) << order;
        EXPECT_EQ(obj.order_seeks_targets(), order >= 4 && order <= 10) << order;
    }
}

TEST(DynamicQueries, DefaultsOfANewRecord) {
    DynamicObject obj;
    // "None" has to be -1 here because 0 is a real slot, the command craft's. A record starting at
    // 0 would answer IsCommandCraft() with true.
    EXPECT_EQ(obj.craft_slot, -1);
    EXPECT_EQ(obj.crew_index, -1);
    EXPECT_EQ(obj.order, kOrderStrike);
    EXPECT_EQ(obj.manoeuvre, kManPursue);
    EXPECT_EQ(obj.autopilot, kAutoFollow);
    EXPECT_EQ(obj.identification, 0x7fffffff);
    EXPECT_EQ(obj.target_entry, -1);
    EXPECT_EQ(obj.aggression_level, -1);
    EXPECT_EQ(obj.dest_region_index, -1);
    EXPECT_EQ(obj.reach_id, -1);
    EXPECT_EQ(obj.held_item, -1);
    EXPECT_EQ(obj.person_anim, -1);
    EXPECT_EQ(obj.air, 60000);
    EXPECT_FLOAT_EQ(obj.ground_height, 76.2f);
    EXPECT_EQ(obj.integrity, 100);
    EXPECT_EQ(obj.system_level[3], 100);
    EXPECT_FALSE(obj.is_cloaked());
    EXPECT_FALSE(obj.has_script());
}

TEST(DynamicQueries, CloakScriptAndClassKind) {
    DynamicObject obj;
    // cloak holds several states and only kCloakOn counts as cloaked. 1, 3 and 4 are nonzero and
    // still not cloaked, so a plain truth test of the field would give wrong answers.
    for (int c : {0, 1, 3, 4}) {
        obj.cloak = c;
        EXPECT_FALSE(obj.is_cloaked()) << c;
    }
    obj.cloak = kCloakOn;
    EXPECT_TRUE(obj.is_cloaked());
    obj.script_length = 1;
    EXPECT_TRUE(obj.has_script());
    ObjectData d;
    d.type_code = 26;
    EXPECT_FALSE(obj.is_class_kind_26());  // no parameters yet
    obj.object_data = &d;
    EXPECT_TRUE(obj.is_class_kind_26());
    d.type_code = 25;
    EXPECT_FALSE(obj.is_class_kind_26());
}

TEST(DynamicQueries, LaunchedKinds) {
    for (int t = 0; t < 32; ++t) {
        ObjectData d;
        d.type_code = static_cast<int16_t>(t);
        // The launched codes are not one range: 6, 10 to 17, 25 and 26 lie between accepted values
        // and must be refused. Sweeping all codes from 0 to 31 catches a condition simplified into
        // a wider range.
        const bool want = t == 5 || t == 7 || t == 8 || t == 9 || (t >= 18 && t <= 24) || t == 27;
        EXPECT_EQ(object_data_is_launched_kind(d), want) << t;
    }
}

TEST(DynamicQueries, ListNthAndIdFind) {
    DynamicObject a, b;
    a.next = &b;
    EXPECT_EQ(object_list_nth(&a, 0), &a);
    EXPECT_EQ(object_list_nth(&a, 1), &b);
    // An index past the end, a negative index and an empty list all give null, so callers need no
    // length check first.
    EXPECT_EQ(object_list_nth(&a, 2), nullptr);
    EXPECT_EQ(object_list_nth(&a, -1), nullptr);
    EXPECT_EQ(object_list_nth(nullptr, 0), nullptr);
    const int16_t ids[] = {4, 9, 9, 2};
    // With duplicates the first match is returned. A missing id gives the end pointer, not null,
    // so the result must be compared with the end of the array.
    EXPECT_EQ(id_array_find(ids, ids + 4, 9), ids + 1);
    EXPECT_EQ(id_array_find(ids, ids + 4, 7), ids + 4);
}

TEST(DynamicQueries, OrderTargetSetDropsTheRouteGate) {
    DynamicObject obj, target, gate;
    // The gate belongs to the route towards the previous target; setting a new target has to clear
    // it, or the object would keep a gate chosen for another destination.
    obj.route_gate = &gate;
    obj.order_target_set(&target);
    EXPECT_EQ(obj.GetOrderTarget(), &target);
    EXPECT_EQ(obj.route_gate, nullptr);
}

TEST(DynamicQueries, OrderAllowsTarget) {
    ObjectData fighter, base, other;
    fighter.type_code = 22;
    base.type_code = 12;
    other.type_code = 30;
    DynamicObject f, b, o, far;
    // Only object_data_p is filled in, so the target check has to work from this pointer alone;
    // is_class_kind_26() above is tested through object_data instead.
    f.object_data_p = &fighter;
    b.object_data_p = &base;
    o.object_data_p = &other;
    far.object_data_p = &other;
    // These two objects share type 30 and stand one unit either side of 240000. Patrol accepts the
    // one at 239999, SAR and sweep refuse the one at 240001, and strike accepts it at that
    // distance.
    far.position.x = 240001;
    o.position.x = 239999;
    struct Case { uint8_t order; const RegionObject* target; bool want; };
    // SEAD and CAP are opposites for the first two types: SEAD takes type 12 and refuses 22, CAP
    // takes 22 and refuses 12.
    const Case cases[] = {
        {kOrderSad, &o, true},    {kOrderSead, &b, true},    {kOrderSead, &f, false},
        {kOrderCap, &f, true},    {kOrderCap, &b, false},    {kOrderPatrol, &o, true},
        {kOrderSar, &far, false}, {kOrderSweep, &far, false}, {kOrderStrike, &far, true},
    };
    for (const Case& c : cases) {
        DynamicObject obj;
        obj.order = c.order;
        EXPECT_EQ(obj.order_allows_target(*c.target), c.want) << int(c.order);
    }
}

TEST(DynamicQueries, SosArmAndRefresh) {
    DynamicObject obj;
    obj.sos_arm();
    EXPECT_EQ(obj.sos_time, 300000);

    // Arming does nothing for an object with a fleet slot, nor for one with a script, as the next
    // block shows; their sos_time stays 0.
    DynamicObject fleet;
    fleet.craft_slot = 3;
    fleet.sos_arm();
    EXPECT_EQ(fleet.sos_time, 0);

    DynamicObject scripted;
    scripted.script_length = 4;
    scripted.sos_arm();
    EXPECT_EQ(scripted.sos_time, 0);

    // A refresh restarts a timer that is already running and never starts one: 0 means not armed.
    // The disabled field alone is not enough, the neutralised damage flag must be set too.
    DynamicObject r;
    r.sos_time = 5;
    r.disabled = 1;
    r.sos_refresh();
    EXPECT_EQ(r.sos_time, 5);  // not neutralised
    r.damage_flags = kDamageNeutralised;
    r.sos_refresh();
    EXPECT_EQ(r.sos_time, 300000);
    r.sos_time = 0;
    r.sos_refresh();
    EXPECT_EQ(r.sos_time, 0);  // never armed
}

TEST(DynamicQueries, FormationPositionBehindAndBelowTheTowedObject) {
    DynamicObject obj, t;
    obj.radius = 10;
    t.radius = 30;
    t.position = {100, 200, 300};
    obj.position = {1, 2, 3};
    Vector3d p = obj.formation_position();
    EXPECT_EQ(p.x, 1);  // no tow target: own position
    obj.tow_target = &t;
    p = obj.formation_position();
    // The distance is the sum of the radii, 10 + 30 = 40. The place is 0.866 x 40 = 34.64 behind
    // and 0.5 x 40 = 20 below the towed object, so x is 65.36 and z is 280. The tolerance is tight
    // enough to tell 0.866 from the exact cosine of 30 degrees.
    EXPECT_NEAR(p.x, 100 - 0.866 * 40, 1e-9);
    EXPECT_NEAR(p.y, 200, 1e-9);
    EXPECT_NEAR(p.z, 300 - 0.5 * 40, 1e-9);
    // Turned a quarter about Z: forward is +Y, so "behind" is -Y.
    t.placement.rot[0][0] = 0; t.placement.rot[0][1] = -1;
    // The first column of the matrix is the forward axis, now (0, 1, 0). The whole 34.64 offset
    // moves from x to y, giving y = 165.36, which shows that the offset follows the towed object's
    // placement and not the world axes.
    t.placement.rot[1][0] = 1; t.placement.rot[1][1] = 0;
    p = obj.formation_position();
    EXPECT_NEAR(p.x, 100, 1e-6);
    EXPECT_NEAR(p.y, 200 - 0.866 * 40, 1e-6);
}

TEST(DynamicQueries, TowLinksAndCycles) {
    DynamicObject a, b, c;
    // tow_target also accepts records that are not DynamicObjects, such as the projectile at the
    // end of this test, so these three carry the flags that tell the kinds apart.
    for (DynamicObject* o : {&a, &b, &c}) o->flags = kFlagRegionObject | kFlagDynamic;
    EXPECT_FALSE(a.tow_linked());
    a.tow_target = &b;
    EXPECT_FALSE(a.tow_linked());  // b is not held by a
    // A tow is a pair of pointers, tow_target on one side and towed_by on the other. One without
    // the other does not count as a link.
    b.towed_by = &a;
    EXPECT_TRUE(a.tow_linked());
    EXPECT_FALSE(a.tow_cycle_check());
    b.tow_target = &c;
    c.towed_by = &b;
    // The targets now run a to b to c and back to a, but a cycle needs each link confirmed from
    // both ends. Once a.towed_by is set, the ring is found from any member tested.
    c.tow_target = &a;
    EXPECT_FALSE(a.tow_cycle_check());  // a is not held by c
    a.towed_by = &c;
    EXPECT_TRUE(a.tow_cycle_check());
    EXPECT_TRUE(b.tow_cycle_check());

    Projectile shot;
    shot.flags = kFlagRegionObject | kFlagProjectile;
    DynamicObject d;
    d.tow_target = &shot;
    EXPECT_FALSE(d.tow_linked());  // only a DynamicObject can be towed
}

TEST(RecordHelpers, ConstructWithAndWithoutAModelRecord) {
    RegionRecord region;
    DynamicObject obj;
    // The record is dirtied first, so the checks prove that Construct writes these fields and does
    // not rely on a fresh record's defaults.
    obj.flags = 0xffffffffu;
    obj.radius = 7.5f;
    obj.next = &obj;
    obj.life_state = 3;
    obj.placement.rot[0][0] = 0;
    obj.Construct(&region, 12, nullptr, 4, 9);
    // The flags are replaced, not merged: only the region object flag is left. A caller that
    // builds a DynamicObject must add kFlagDynamic after Construct, since setting it before would
    // be lost.
    EXPECT_EQ(obj.flags, kFlagRegionObject);
    EXPECT_EQ(obj.next, nullptr);
    EXPECT_EQ(obj.region, &region);
    EXPECT_EQ(obj.kind, 12);
    EXPECT_EQ(obj.race, 4);
    EXPECT_EQ(obj.caste, 9);
    EXPECT_FLOAT_EQ(obj.radius, 7.5f);  // kept without a model record
    EXPECT_EQ(obj.life_state, kLifeLive);
    EXPECT_EQ(obj.hit_points, 255);
    EXPECT_EQ(obj.placement.rot[0][0], 1.0f);

    ModelGroup model;
    model.radius = 42;
    obj.Construct(&region, 1, &model, 0, 0);
    EXPECT_FLOAT_EQ(obj.radius, 42);
    EXPECT_EQ(obj.model_group, &model);
}

TEST(RecordHelpers, MotionReset) {
    DynamicObject obj;
    obj.position = {1, 2, 3};
    obj.save_region = 4;
    obj.save_number = 5;
    obj.spare[7] = 9;
    obj.radius = 99;
    obj.placement.position = {7, 7, 7};
    obj.placement.rot[1][1] = 0;
    // The reset reaches beyond motion: the save numbers and spare bytes are cleared as well. The
    // radius returns to 1 rather than 0, and the placement to the identity rotation at the origin.
    object_motion_reset(obj);
    EXPECT_EQ(obj.position.z, 0);
    EXPECT_EQ(obj.save_region, 0);
    EXPECT_EQ(obj.save_number, 0);
    EXPECT_EQ(obj.spare[7], 0);
    EXPECT_EQ(obj.radius, 1.0f);
    EXPECT_EQ(obj.placement.position.x, 0);
    EXPECT_EQ(obj.placement.rot[1][1], 1.0f);
}

TEST(DynamicSwap, BodiesMoveWhileListLinksAndSlotsStay) {
    DynamicObject fleet, region_obj, after_fleet, after_obj;
    fleet.craft_slot = 5;
    fleet.next = &after_fleet;
    fleet.hull = 10;
    fleet.names[0] = "FC-6";
    fleet.contacts = {&after_obj};
    region_obj.next = &after_obj;
    region_obj.hull = 99;
    region_obj.kind = 33;
    // next belongs to the list a record stands in and craft_slot to its place in the fleet.
    // Exchanging them would splice the two lists into each other, so they stay while the rest of
    // the body changes sides.
    dynamic_swap(fleet, region_obj);
    EXPECT_EQ(fleet.craft_slot, 5);
    EXPECT_EQ(region_obj.craft_slot, -1);
    EXPECT_EQ(fleet.next, &after_fleet);
    EXPECT_EQ(region_obj.next, &after_obj);
    EXPECT_EQ(fleet.hull, 99);
    EXPECT_EQ(fleet.kind, 33);
    EXPECT_EQ(region_obj.hull, 10);
    EXPECT_EQ(region_obj.names[0], "FC-6");
    // The contact array travels with the body, so the fleet record ends up with the other record's
    // empty one.
    ASSERT_EQ(region_obj.contacts.size(), 1u);
    EXPECT_TRUE(fleet.contacts.empty());
}

// ---- Saved-game images ----

int32_t i32_at(const std::vector<uint8_t>& b, size_t at) {
    // Bytes are stored lowest first. The top byte is made unsigned before the shift, because a
    // value of 0x80 or more moved up by 24 does not fit a signed int. The caller must leave four
    // readable bytes from the offset.
    return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}

// Each count is kept equal to the size of its array, since reading an image sizes the arrays from
// the counts. The pointers are non-null on purpose, so that a zero in their image slots proves
// they were not written. The given object must outlive the record returned.
DynamicObject sample_object(RegionObject* other) {
    DynamicObject o;
    o.flags = kFlagRegionObject | kFlagDynamic;
    o.position = {1.5, -2.5, 3.25};
    o.radius = 12.5f;
    o.kind = 321;
    o.life_state = -127;
    o.hit_points = 17;
    o.race = 3;
    o.caste = 11;
    o.lifetime = -2;
    o.payload = -5;
    o.waypoint_flag = 1;
    o.craft_slot = 17;
    o.order = kOrderTow;
    // Both 16-bit halves are nonzero, so storing only one of them would show up in the round trip.
    o.order_param = 0x00050003;
    o.order_target = other;
    o.home = other;
    o.retarget_time = 1234;
    o.steer_state[2] = 0.5f;
    o.turn_step[1] = -7;
    o.hull_max = 777;
    o.fighter_count = 2;
    o.bays.resize(2);
    o.ordnance_kinds = 1;
    o.ordnance.resize(1);
    o.script_length = 3;
    o.script = {1, 2, 3};
    o.integrity_low = 42;
    o.identification = 0x123456;
    o.aggression_level = -1;
    o.store_count = 1;
    o.stores.resize(1);
    o.patrol_point_count = 1;
    o.patrol_points = {other};
    o.system_level[1] = 55;
    o.surface_word = -9;
    o.dest_region_index = 12;
    o.state_bits = 0x80;
    o.person_bytes[3] = 1;
    o.air = 999;
    o.contact_capacity = 6;
    o.contacts.assign(6, other);
    return o;
}

TEST(DynamicImage, SizesOffsetsAndZeroSlots) {
    DynamicObject other;
    DynamicObject o = sample_object(&other);
    plat::ByteWriter w;
    dynamic_image_write(w, o);
    const auto& b = w.data();
    ASSERT_EQ(b.size(), kDynamicImageSize);
    EXPECT_EQ(i32_at(b, 0), 0);                                  // next
    EXPECT_EQ(static_cast<uint32_t>(i32_at(b, 4)), o.flags);
    // 321 is 0x0141, stored as 0x41 then 0x01.
    EXPECT_EQ(b[125] | (b[126] << 8), 321);                      // kind after the 61-byte placement
    EXPECT_EQ(static_cast<int8_t>(b[127]), -127);
    EXPECT_EQ(b[282] | (b[283] << 8), 17);                       // craft_slot follows the shared part
    // An address means nothing in a later session, so the slot keeps its four bytes, and with them
    // the offsets after it, but holds 0 although the sample's order_target is set.
    EXPECT_EQ(i32_at(b, 302), 0);                                // order_target is a zero slot
    EXPECT_EQ(b[787], 6);                                        // contact_capacity
    for (size_t i = 788; i < kDynamicImageSize; ++i) EXPECT_EQ(b[i], 0) << i;  // trail_item, padding

    plat::ByteWriter pw;
    // An object without the projectile flag still gives a full-sized projectile image: the 282
    // shared bytes match the other image and the rest is zero.
    projectile_image_write(pw, o);
    ASSERT_EQ(pw.size(), kProjectileImageSize);
    EXPECT_TRUE(std::equal(pw.data().begin(), pw.data().begin() + 282, b.begin()));
    for (size_t i = 282; i < kProjectileImageSize; ++i) EXPECT_EQ(pw.data()[i], 0);
}

TEST(DynamicImage, RoundTripKeepsTheReadersOwnPointers) {
    DynamicObject other, mine;
    plat::ByteWriter w;
    dynamic_image_write(w, sample_object(&other));

    DynamicObject back;
    // The reader's record starts with pointers and an array size of its own, to separate what
    // reading replaces from what it leaves alone.
    back.order_target = &mine;
    back.next = &mine;
    back.bays.resize(5);
    plat::ByteReader r(w.data());
    std::string error;
    ASSERT_TRUE(dynamic_image_read(r, back, &error)) << error;
    EXPECT_EQ(r.pos(), kDynamicImageSize);
    // Writing the record back and comparing the bytes covers every stored field at once, including
    // those not checked by name below.
    plat::ByteWriter again;
    dynamic_image_write(again, back);
    EXPECT_EQ(again.data(), w.data());
    EXPECT_EQ(back.order_target, &mine);
    EXPECT_EQ(back.next, &mine);
    EXPECT_EQ(back.home, nullptr);
    EXPECT_EQ(back.bays.size(), 2u);     // arrays follow the counts read
    EXPECT_EQ(back.contacts.size(), 6u);
    // Contact entries are not kept like the single pointers: the array is rebuilt to its capacity
    // with null entries, which have to be filled again after loading.
    EXPECT_EQ(back.contacts[0], nullptr);
    EXPECT_EQ(back.script.size(), 3u);
    EXPECT_EQ(back.patrol_points.size(), 1u);
    EXPECT_EQ(back.order_param, 0x00050003);
    EXPECT_EQ(back.air, 999);
}

TEST(DynamicImage, BadImagesLeaveTheRecordUnchanged) {
    DynamicObject other;
    plat::ByteWriter w;
    dynamic_image_write(w, sample_object(&other));
    struct Case { size_t at; uint8_t value; };
    // Each row spoils one byte of a good image. 787 holds the contact capacity, where 6 is
    // accepted but 25 and 0xff are not. 505 is the top byte of the ordnance count, so 0x80 there
    // sets its sign bit.
    const Case cases[] = {{787, 25}, {787, 0xff}, {505, 0x80} /* ordnance kinds < 0 */};
    for (const Case& c : cases) {
        auto bytes = w.data();
        bytes[c.at] = c.value;
        DynamicObject back;
        back.hull = 5;
        plat::ByteReader r(bytes);
        std::string error;
        EXPECT_FALSE(dynamic_image_read(r, back, &error)) << c.at;
        EXPECT_FALSE(error.empty());
        // The image is checked before anything is stored, so a refused one leaves both the record
        // and the read position as they were.
        EXPECT_EQ(back.hull, 5);
        EXPECT_EQ(r.pos(), 0u);
    }
    // One missing byte is enough to refuse the whole image, even though the last bytes are only
    // padding. The call below also shows that the error text is optional.
    std::vector<uint8_t> shorter(w.data().begin(), w.data().end() - 1);
    DynamicObject back;
    plat::ByteReader r(shorter);
    EXPECT_FALSE(dynamic_image_read(r, back));
    EXPECT_EQ(back.kind, 0);
}

TEST(ProjectileImage, RoundTrip) {
    Projectile shot, shooter;
    shot.flags = kFlagRegionObject | kFlagProjectile | kFlagFragment;
    shot.home = &shooter;
    shot.velocity = {10, 20, -30};
    shot.lifetime = 1500;
    // The low 16 bits of -65536 are all zero, so a field cut to 16 bits would come back as 0.
    shot.tumble_rate = -65536;
    shot.prev_position = {4, 5, 6};
    plat::ByteWriter w;
    projectile_image_write(w, shot);
    Projectile back;
    // Pointing at itself gives the record a value that could not have come from the image, so
    // finding it afterwards proves that home was not touched.
    back.home = &back;
    plat::ByteReader r(w.data());
    ASSERT_TRUE(projectile_image_read(r, back));
    EXPECT_EQ(back.home, &back);
    EXPECT_EQ(back.flags, shot.flags);
    EXPECT_EQ(back.velocity.z, -30);
    EXPECT_EQ(back.tumble_rate, -65536);
    EXPECT_EQ(back.prev_position.y, 5);
    std::vector<uint8_t> shorter(w.data().begin(), w.data().end() - 1);
    plat::ByteReader rs(shorter);
    EXPECT_FALSE(projectile_image_read(rs, back));
}

}  // namespace
