// The fleet's craft records: their images (sizes and offsets), made values, rebuild, texts and
// the fighter loadouts.
#include <gtest/gtest.h>

#include "platform/bytes.h"
#include "player/pl_craft.h"
#include "record_image.h"

namespace {

using recordimage::image_of;
using recordimage::read_back;

// Reads the two bytes at a byte offset as a signed value, so a stored -5 compares as -5. Nothing
// checks the range, which is why the tests assert the image size first.
int16_t i16_at(const std::vector<uint8_t>& img, size_t at) { return static_cast<int16_t>(plat::le16(&img[at])); }

TEST(CraftRecordImage, ANewFighterLiesAtItsOffsetsAndReadsBackByteForByte) {
    FlightCraftRecord f(2);
    f.ReadyTimeLeft = 12;
    f.Spare0 = {1, 2, 3, 4};
    f.Spare868 = -5;
    const auto img = image_of(f);
    ASSERT_EQ(img.size(), kFlightCraftRecordSize);
    EXPECT_EQ(img[0], 1) << "spare bytes are kept";
    EXPECT_EQ(i16_at(img, 4), 2);
    // The systems start at byte 6, 52 bytes apart, with the index 16 bytes into each. A fighter's
    // index is 65 + 16 * craft + system, here 65 + 32 + 0 = 97.
    EXPECT_EQ(i16_at(img, 6 + 16), 65 + 32) << "system 0's index";
    // The row leaves out the craft number: 65 + 15 = 80, though this is craft 2.
    EXPECT_EQ(i16_at(img, 6 + 52 * 15 + 18), 80) << "system 15's row";
    EXPECT_EQ(i16_at(img, 838), 9999);
    EXPECT_EQ(i16_at(img, 856), 9999);
    EXPECT_EQ(i16_at(img, 858), 6);
    EXPECT_EQ(i16_at(img, 860), 100);
    EXPECT_EQ(i16_at(img, 862), 12);
    EXPECT_EQ(img[864], 11);
    EXPECT_EQ(img[865], 11);
    EXPECT_EQ(i16_at(img, 866), 0x7fff);
    EXPECT_EQ(i16_at(img, 868), -5);
    // Comparing images instead of fields also covers the spare bytes.
    EXPECT_EQ(image_of(read_back<FlightCraftRecord>(img)), img);
}

TEST(CraftRecordImage, ShuttleVehicleAndDroneImagesHoldTheirMadeValues) {
    ShuttleRecord s(15);
    s.Cargo[402] = 77;
    auto img = image_of(s);
    ASSERT_EQ(img.size(), kShuttleRecordSize);
    EXPECT_EQ(i16_at(img, 0), 15);
    // Shuttles have 12 systems each, and their indexes follow on from sixteen fighters: 65 + 16 *
    // 16 = 321.
    EXPECT_EQ(i16_at(img, 2 + 16), 321 + 12 * 15);
    EXPECT_EQ(i16_at(img, 2 + 52 * 11 + 18), 92);
    EXPECT_EQ(i16_at(img, 626), 6);
    EXPECT_EQ(img[628], 100);
    EXPECT_EQ(i16_at(img, 629), 0);
    // Slot 402 is the last one: its two bytes at 1435 end where the next field starts, at 1437.
    EXPECT_EQ(i16_at(img, 631 + 2 * 402), 77);
    EXPECT_EQ(i16_at(img, 1437), 100);
    EXPECT_EQ(img[1439], 99);
    EXPECT_EQ(img[1440], 99);
    EXPECT_EQ(image_of(read_back<ShuttleRecord>(img)), img);

    AtvRecord v(3);
    v.Location = -7;
    img = image_of(v);
    ASSERT_EQ(img.size(), kAtvRecordSize);
    // Fourteen systems to a vehicle, numbered after sixteen shuttles: 321 + 12 * 16 = 513.
    EXPECT_EQ(i16_at(img, 2 + 16), 513 + 14 * 3);
    EXPECT_EQ(i16_at(img, 2 + 52 * 13 + 18), 106);
    EXPECT_EQ(i16_at(img, 730), 6);
    EXPECT_EQ(img[732], 100);
    EXPECT_EQ(i16_at(img, 1541), 100);
    for (int w = 0; w < 10; ++w) EXPECT_EQ(i16_at(img, 1543 + 2 * w), 283);
    EXPECT_EQ(i16_at(img, 1563), -7);
    EXPECT_EQ(image_of(read_back<AtvRecord>(img)), img);

    DroneRecord d = DroneRecord::Made();
    d.Location = 1234;
    img = image_of(d);
    ASSERT_EQ(img.size(), kDroneRecordSize);
    EXPECT_EQ(i16_at(img, 0), 6);
    EXPECT_EQ(img[2], 100);
    // A drone keeps its five item ids together, then its five amounts; 9999 marks a slot without
    // an item.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(i16_at(img, 3 + 2 * k), 9999);
        EXPECT_EQ(i16_at(img, 13 + 2 * k), 0);
    }
    EXPECT_EQ(i16_at(img, 23), 1234);
}

TEST(FlightCraftRecord, RebuildGivesNewSystemsAndChargeAndKeepsTheRest) {
    FlightCraftRecord f(4);
    f.SetMission(2);
    f.Status = CRAFT_OFFLINE;
    f.ReactorCharge = 3;
    f.Systems[6].SetCondition(5);
    // Rebuild takes the craft number again because the new systems' indexes are derived from it.
    f.Rebuild(4);
    EXPECT_EQ(f.Systems[6].Condition(), 100);
    EXPECT_EQ(f.Systems[6].GetIndex(), 65 + 64 + 6);
    EXPECT_EQ(f.ReactorCharge, 100);
    EXPECT_EQ(f.Status, CRAFT_OFFLINE);
    EXPECT_EQ(f.Mission, 2);
    EXPECT_EQ(f.WeaponSlot[0], 272);
}

TEST(FlightCraftRecord, MissionNames) {
    FlightCraftRecord f(0);
    EXPECT_STREQ(f.MissionName(), "UNASSIGNED");
    const std::pair<int, const char*> cases[] = {{0, "STRIKE"},    {3, "S.A.D."},    {5, "C.A.P."},
                                                 {6, "S.E.A.D."},  {9, "XC ALL"},    {10, "UNKNOWN"},
                                                 {-1, "UNKNOWN"}, {0x7fff, "UNASSIGNED"}};
    for (auto [mission, text] : cases) {
        // Set directly, since SetMission would also load weapons. 0x7fff means no mission and has
        // its own text, unlike other values outside 0..9.
        f.Mission = static_cast<int16_t>(mission);
        EXPECT_STREQ(f.MissionName(), text) << mission;
    }
}

TEST(CraftRecords, AboardIntactAndServiceableByStatus) {
    for (int status = 0; status <= 17; ++status) {
        FlightCraftRecord f(0);
        ShuttleRecord s(0);
        AtvRecord v(0);
        DroneRecord d = DroneRecord::Made();
        f.Status = s.Status = v.Status = d.Status = static_cast<int16_t>(status);
        // These statuses count as not aboard for all four kinds of craft. Fighters add 13, the
        // others 9.
        const bool gone = status == 3 || status == 10 || status == 14 || status == 15 || status == 16;
        EXPECT_EQ(f.IsAboard(), !gone && status != 13) << status;
        EXPECT_EQ(f.IsIntact(), status != 3 && status != 13) << status;
        EXPECT_EQ(s.IsAboard(), !gone && status != 9) << status;
        EXPECT_EQ(v.IsAboard(), s.IsAboard());
        EXPECT_EQ(d.IsAboard(), s.IsAboard());
        // Being away does not make a craft unserviceable: at status 10 a shuttle is not aboard but
        // still serviceable.
        EXPECT_EQ(s.IsServiceable(), status != 3 && status != 9) << status;
        EXPECT_EQ(v.IsServiceable(), s.IsServiceable());
        EXPECT_STREQ(s.StatusText(), craft_status_text(status));
    }
    FlightCraftRecord f(0);
    f.Status = CRAFT_EJECTED;
    EXPECT_STREQ(f.StatusText(), "DESTROYED");
}

TEST(CraftRecords, OrderTexts) {
    EXPECT_STREQ(shuttle_order_text(0), "NONE");
    EXPECT_STREQ(shuttle_order_text(4), "EXTRACT DRONE");
    EXPECT_STREQ(shuttle_order_text(8), "EXTRACT OC");
    EXPECT_STREQ(shuttle_order_text(9), "UNKNOWN");
    EXPECT_STREQ(atv_order_text(3), "SEARCH AND DESTROY");
    EXPECT_STREQ(atv_order_text(4), "UNKNOWN");
    EXPECT_STREQ(atv_order_text(-1), "UNKNOWN");
    ShuttleRecord s(0);
    s.Order = 7;
    EXPECT_STREQ(s.OrderName(), "DEPLOY OC");
}

TEST(DroneRecord, CargoTextCountsFilledSlotsOnly) {
    DroneRecord d = DroneRecord::Made();
    EXPECT_EQ(d.CargoText(), "0% FULL");
    // The 300 sits in a slot whose item is 9999, so it is not counted: 500 + 400 + 98 = 998.
    d.CargoItem = {42, 43, 9999, 44, 9999};
    d.CargoAmount = {500, 400, 300, 98, 0};
    EXPECT_EQ(d.CargoTotal(), 998);
    // The percentage is cut, not rounded: 998 of 1000 is 99.8 and shows as 99. FULL appears at
    // 1000.
    EXPECT_EQ(d.CargoText(), "99% FULL");
    d.CargoAmount[3] = 100;
    EXPECT_EQ(d.CargoText(), "FULL");
}

TEST(FighterLoadout, SetMissionLoadsTheRowAndFillEmptySlotsOnlyTheEmptyPlaces) {
    FlightCraftRecord f(0);
    f.SetMission(6);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(f.WeaponSlot[static_cast<size_t>(i)], fighter_loadout(6, i));
    EXPECT_EQ(f.WeaponSlot[0], 264);
    EXPECT_EQ(f.WeaponSlot[9], 262);
    f.WeaponSlot = {9999, 1, 9999, 2, 3, 4, 5, 6, 7, 9999};
    // Assigned directly because SetMission would overwrite the mixed slots set above. Places 0, 2
    // and 9 are then filled from row 1, each with the weapon of its own position.
    f.Mission = 1;
    f.FillEmptySlots();
    EXPECT_EQ(f.WeaponSlot, (std::array<int16_t, 10>{270, 1, 270, 2, 3, 4, 5, 6, 7, 271}));
    // The mission is stored, but the slots keep their weapons because 0x7fff has no loadout row.
    f.SetMission(0x7fff);
    EXPECT_EQ(f.Mission, 0x7fff);
    EXPECT_EQ(f.WeaponSlot[0], 270) << "no loadout for a mission outside 0..9";
    f.WeaponSlot[1] = 9999;
    // The lookup yields 9999 for such a mission, so an empty slot simply stays empty.
    f.FillEmptySlots();
    EXPECT_EQ(f.WeaponSlot[1], 9999);
    EXPECT_EQ(fighter_loadout(10, 0), 9999);
    EXPECT_EQ(fighter_loadout(9, 9), 264);
}

}  // namespace
