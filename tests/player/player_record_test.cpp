// The player record: its packed image, construction, lists and fatal paths.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/bytes.h"
#include "player/assetmgr.h"
#include "player/player.h"

namespace {

// Assembles the bytes from the highest address down, so the image is read as little-endian
// whatever the host is: bytes 02 01 at width 2 give 0x0102. The result is never sign-extended, so
// a 16-bit -3 comes back as 0xfffd and expected values must be written in that form. There is no
// bounds check; the caller must make sure that at + width fits.
uint64_t field(const std::vector<uint8_t>& img, size_t at, int width) {
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | img[at + i];
    return v;
}

// Reads up to the first zero byte, with no knowledge of where the field ends. A text that fills
// its field completely would run on into the next one.
std::string text_at(const std::vector<uint8_t>& img, size_t at) { return reinterpret_cast<const char*>(&img[at]); }

// A record with a distinct value in every field.
void fill(PlayerRecord& r) {
    r.Name = "Ada Vance";
    r.Violations = 7;
    r.GameClock = 5406540;
    r.DateHeaderCountdown = 420;
    r.LaunchBaseIndex = -3;
    // Ramps like this give neighbouring entries different values, so checking the first and last
    // entry exposes a wrong start, width or count. Entry 402 must hold 1402, and the next field
    // starts right behind it at 844.
    for (int i = 0; i < kItemCount; ++i) r.Stock[i] = static_cast<uint16_t>(1000 + i);
    for (int i = 0; i < 20; ++i) r.PowerLevel[i] = static_cast<int16_t>(i * 3);
    r.BayFree = {100, 200, 300, 400};
    for (int i = 0; i < 20; ++i) r.WeaponPodSlot[i] = static_cast<int16_t>(9000 + i);
    for (int i = 0; i < 10; ++i) r.ProbeSlot[i] = static_cast<int16_t>(196 + i);
    for (int i = 0; i < 10; ++i) r.MineSlot[i] = static_cast<int16_t>(284 + i);
    for (int i = 0; i < kItemCount; ++i) r.CargoHold[i] = static_cast<int16_t>(-i);
    r.CargoHoldFree = 1500;
    r.Race = 3, r.Caste = 13, r.Career = 4, r.Sex = 1, r.Craft = 2, r.Rank = 4, r.GameType = 2, r.Status = 5;
    r.Fines = -12345;
    r.Warrants = 9;
    // Needs more than 32 bits, so a writer that cut the balance to four bytes would fail the
    // 8-byte row at 1806.
    r.Finances = 0x123456789abLL;
    r.Salary = 75000;
    r.MinutesElapsed = 88888;
    r.Experience = 4242;
    r.PayCountdown = 719;
    r.StartRegion = "HELIOS";
    r.SelfModel = "self.3d";
    r.PortraitFile = "cmdr_ada.bmp";
    r.AssetModel = "korvane.3d";
    r.AssetClass = "KORVANE";
    r.PrimaryLaunchBase = "ASHBY DOCK";
    r.PrimaryLaunchZone = "ZONE 4";
    r.PlayerCraftGroup = 3;
    r.PlayerCraftIndex = 11;
    r.ScenarioFile = "ADA_ZQR0000";
    for (int i = 0; i < 25; ++i) r.TextSlots[i] = "slot " + std::to_string(i);
    r.DockLocation = "WICK KEEP";
    r.SetupMarker = 6;
    r.AssetName = "Lantern";
    for (int i = 0; i < 8; ++i) r.Tally[i] = static_cast<int16_t>(50 + i);
    for (int i = 0; i < kCargoPods; ++i) r.CargoPods[i] = {i * 2, i * 100};
    for (int i = 0; i < 16; ++i) {
        r.FlightCraft[i] = FlightCraftRecord(i);
        // Spare0 and Spare868 are the first byte and the last two bytes of the 870-byte craft
        // record. Marking both ends pins the stride: craft 15 must end with 0x1f0f at 4455 + 870 *
        // 15 + 868.
        r.FlightCraft[i].Spare0[0] = static_cast<uint8_t>(0x10 + i);
        r.FlightCraft[i].Spare868 = static_cast<int16_t>(0x1f00 + i);
    }
    for (int i = 0; i < 65; ++i) r.ShipSystems[i] = SystemRecord(i, i);
    r.ShipSystems[0].WorkforceStamp = 0x40;
    for (int i = 0; i < 16; ++i) {
        r.Shuttles[i] = ShuttleRecord(i);
        // This is the last byte of the 1443-byte shuttle record. For shuttle 15 it is 0x9f at
        // 44842, directly before the ground vehicles at 44843.
        r.Shuttles[i].Spare1441[1] = static_cast<uint8_t>(0x90 + i);
        r.GroundVehicles[i] = AtvRecord(i);
        r.GroundVehicles[i].Location = static_cast<int16_t>(0xb0 + i);
    }
    for (int i = 0; i < 4; ++i) {
        r.Drones[i] = DroneRecord::Made();
        r.Drones[i].Location = static_cast<int16_t>(0xe0 + i);
    }
    r.LoadoutChoice = {1, 2, 3, 4};
    r.NuclearReactorOutput = 100;
    r.SolarReactorOutput = 55;
    r.BasePriceFactor = 115;
    r.Unlimited = 1;
    r.TowDueTime = 5406600;
    r.TowRequests = 2;
    r.TowState = 1;
    r.MarinesReadyDelta = -4;
    r.CurrentLocation = "KESTREL";
    r.NavPoint = "VANTA";
    r.HsdNavPoint = "TALLOW";
    r.ShipCondition = 3;
    for (int i = 0; i < 10; ++i) r.ProbeSlotState[i] = static_cast<int16_t>(i < 6 ? 6 : 9);
    r.CargoHazardTimer = 12;
    r.CoreLeakTimer = 99;
    // Counts down so that the order shows: the first byte, at 70091, is 15 and the last, at 70106,
    // is 0.
    for (int i = 0; i < 16; ++i) r.FighterBay[i] = static_cast<uint8_t>(15 - i);
    r.DeckCleanupPending = {1, 0, 1, 0};
    r.PendingTimeSkip = 60;
    r.SavedReturnScreen = 11;
    r.ArcadeMode = 2;
    // The two pointers are set here so that the image can be shown not to depend on them: the
    // round-trip test compares it with one written from a record where both are null.
    r.Crew[0] = std::make_unique<CrewMember>();
    r.Commands = std::make_unique<CommandList>();
}

TEST(PlayerRecordImage, EveryFieldLiesAtItsOffset) {
    PlayerRecord r;
    fill(r);
    auto img = player_record_write(r);
    // Must be fatal, because the lookups below index the image unchecked. The last row, four bytes
    // at 70135, ends exactly at 70139.
    ASSERT_EQ(img.size(), 70139u);
    EXPECT_EQ(text_at(img, 0), "Ada Vance");
    struct Row { size_t at; int width; uint64_t value; };
    // Offsets are bytes from the start of the image, and fields follow each other without
    // alignment padding, as the 4-byte value at 1981 shows. For arrays the rows take sample
    // entries near both ends, with the stride spelled out: the last of the 20 cargo pods is at
    // 3307 + 8 * 19 and holds item 38 and amount 1900.
    const Row rows[] = {
        {28, 2, 7}, {30, 4, 5406540}, {34, 2, 420}, {36, 2, 0xfffd}, {38, 2, 1000}, {38 + 2 * 402, 2, 1402},
        {844, 4, 0}, {848, 2, 0}, {848 + 38, 2, 57}, {888, 2, 100}, {894, 2, 400}, {896, 2, 9000}, {934, 2, 9019},
        {936, 2, 196}, {956, 2, 284}, {976, 2, 0}, {978, 2, 0xffff}, {1782, 2, 1500}, {1784, 2, 3}, {1786, 2, 13},
        {1788, 2, 4}, {1790, 2, 1}, {1792, 2, 2}, {1794, 2, 4}, {1796, 2, 2}, {1798, 2, 5},
        {1800, 4, static_cast<uint32_t>(-12345)}, {1804, 2, 9}, {1806, 8, 0x123456789abULL}, {1814, 4, 75000},
        {1818, 4, 88888}, {1822, 4, 4242}, {1826, 2, 719}, {1981, 4, 3}, {1985, 2, 11}, {3261, 2, 6},
        {3291, 2, 50}, {3305, 2, 57}, {3307, 4, 0}, {3311, 4, 0}, {3307 + 8 * 19, 4, 38}, {3311 + 8 * 19, 4, 1900},
        {3467, 4, 0}, {4451, 4, 0}, {4455, 1, 0x10}, {4455 + 4, 2, 0}, {4455 + 870 * 15 + 4, 2, 15},
        {4455 + 870 * 15 + 868, 2, 0x1f0f}, {4455 + 870 * 15 + 6 + 16, 2, 65 + 16 * 15}, {18375, 4, 0x40},
        {18375 + 52 * 64 + 16, 2, 64}, {21755, 2, 0}, {21755 + 1443 * 15 + 2 + 16, 2, 321 + 12 * 15},
        {44842, 1, 0x9f}, {44843, 2, 0}, {44843 + 1565 * 15 + 1563, 2, 0xbf}, {69883, 2, 6},
        {69883 + 25 * 3 + 23, 2, 0xe3}, {69983, 1, 1}, {69986, 1, 4}, {69987, 2, 100}, {69989, 2, 55}, {69991, 4, 0},
        {69995, 4, 115}, {69999, 2, 1}, {70001, 4, 0}, {70005, 4, 5406600}, {70009, 2, 2}, {70011, 2, 1},
        {70013, 2, 0xfffc}, {70051, 2, 3}, {70053, 2, 0}, {70055, 2, 6}, {70073, 2, 9}, {70075, 2, 12},
        {70077, 2, 99}, {70079, 4, 0}, {70083, 4, 0}, {70087, 4, 0}, {70091, 1, 15}, {70106, 1, 0}, {70107, 4, 1},
        {70119, 4, 0}, {70123, 2, 60}, {70125, 2, 11}, {70127, 4, 0}, {70131, 4, 2}, {70135, 4, 0},
    };
    for (const Row& row : rows) EXPECT_EQ(field(img, row.at, row.width), row.value) << "offset " << row.at;
    // Text fields have fixed widths, so a short text does not move what follows. The 25 text slots
    // take 50 bytes each, from 1999 up to the dock location at 3249.
    const std::pair<size_t, const char*> texts[] = {
        {1828, "HELIOS"},      {1841, "self.3d"}, {1873, "cmdr_ada.bmp"}, {1905, "korvane.3d"},
        {1937, "KORVANE"},     {1955, "ASHBY DOCK"}, {1968, "ZONE 4"},     {1987, "ADA_ZQR0000"},
        {1999, "slot 0"},      {1999 + 50 * 24, "slot 24"}, {3249, "WICK KEEP"}, {3263, "Lantern"},
        {70015, "KESTREL"},    {70027, "VANTA"},  {70039, "TALLOW"},
    };
    for (auto& [at, text] : texts) EXPECT_EQ(text_at(img, at), text) << "offset " << at;
}

TEST(PlayerRecordImage, ReadingBackReproducesEveryField) {
    PlayerRecord a;
    fill(a);
    auto img = player_record_write(a);
    PlayerRecord b;
    ASSERT_TRUE(player_record_read(b, img));
    // Comparing whole images covers whatever the writer emits without listing fields. A field
    // skipped by both reader and writer would go unnoticed here, so the comparison does not
    // replace direct checks such as the two below.
    EXPECT_EQ(player_record_write(b), img);
    EXPECT_EQ(b.Finances, a.Finances);
    EXPECT_EQ(b.TextSlots[24], "slot 24");
    // Pointer slots carry nothing: the reader leaves the in-memory pointers alone.
    EXPECT_EQ(b.Crew[0], nullptr);
    EXPECT_EQ(b.Commands, nullptr);
    // The cache was already null after the first read, so a non-null pointer has to be planted
    // before the second read can show that reading resets it.
    AssetClass stale;
    b.AssetClassCache = &stale;
    ASSERT_TRUE(player_record_read(b, img));
    EXPECT_EQ(b.AssetClassCache, nullptr) << "the class is looked up again by the model read";
}

TEST(PlayerRecordImage, TextsAreCutToKeepTheirZeroInsideTheField) {
    PlayerRecord r;
    r.Name = std::string(40, 'N');
    r.ScenarioFile = "ABCDEFGHIJKLMNOP";
    auto img = player_record_write(r);
    // The name field is 28 bytes wide, from 0 up to the violations at 28, so 27 of the 40 letters
    // survive and the last byte holds the zero.
    EXPECT_EQ(text_at(img, 0), std::string(27, 'N'));
    // The scenario name may fill its field (names reach 12 characters); longer ones are cut there
    // and the next field is untouched.
    EXPECT_EQ(std::string(img.begin() + 1987, img.begin() + 1999), "ABCDEFGHIJKL");
    EXPECT_EQ(img[1999], 0);
    EXPECT_EQ(img[28], static_cast<uint8_t>(r.Violations));
}

TEST(PlayerRecordImage, AnImageOfAnotherSizeIsRefusedAndTheRecordKept) {
    PlayerRecord r;
    r.Name = "Kept";
    std::string error;
    // Empty, one byte short and one byte long: the size must match exactly, and a longer image is
    // not accepted with its tail ignored.
    for (size_t n : {size_t{0}, size_t{70138}, size_t{70140}}) {
        // The filler is the letter A, so a reader that copied anything into the name before
        // refusing would change "Kept".
        std::vector<uint8_t> img(n, 0x41);
        EXPECT_FALSE(player_record_read(r, img, &error)) << n;
        EXPECT_NE(error.find("70139"), std::string::npos);
    }
    EXPECT_EQ(r.Name, "Kept");
}

TEST(PlayerRecord, AFreshRecordHasItsStartValuesAndZerosElsewhere) {
    PlayerRecord r;
    for (auto& c : r.Crew) EXPECT_EQ(c, nullptr);
    EXPECT_EQ(r.Career, 0);
    EXPECT_EQ(r.Craft, 1);
    EXPECT_EQ(r.Race, 1);
    EXPECT_EQ(r.Caste, 2);
    EXPECT_EQ(r.Salary, 75000);
    EXPECT_EQ(r.Finances, 0);
    EXPECT_EQ(r.ShipCondition, 1);
    EXPECT_TRUE(r.CurrentLocation.empty() && r.NavPoint.empty() && r.HsdNavPoint.empty() && r.DockLocation.empty());
    EXPECT_FALSE(r.Name.empty());
    EXPECT_FALSE(r.AssetName.empty());
    for (auto& pod : r.CargoPods) {
        EXPECT_EQ(pod.item, -1);
        EXPECT_EQ(pod.amount, 0);
    }
    EXPECT_EQ(r.Commands, nullptr);
    EXPECT_EQ(r.AssetClassCache, nullptr);
    // Nothing left unset reaches a file: everything the constructor does not set is zero.
    EXPECT_EQ(r.PayCountdown, 0);
    auto img = player_record_write(r);
    for (size_t at : {size_t{28}, size_t{30}, size_t{844}, size_t{1826}, size_t{4455}, size_t{18375}, size_t{70001},
                      size_t{70053}, size_t{70127}})
        EXPECT_EQ(field(img, at, 2), 0u) << at;
    size_t nonzero = 0;
    for (size_t i = 3307; i < 70139; ++i) nonzero += img[i] != 0;
    // Each pod item of -1 is four 0xff bytes, which makes 80 for the 20 pods, and the ship
    // condition adds one low byte: 81. The count runs from the first pod to the end of the image,
    // so it also requires the default-built craft, system, shuttle, vehicle and drone records to
    // be all zero.
    EXPECT_EQ(nonzero, 20u * 4 + 1) << "only the pod items (-1) and the ship condition (1)";
}

TEST(PlayerRecord, AccessorsReadTheirFields) {
    PlayerRecord r;
    r.PowerLevel[19] = 77;
    r.ProbeSlot[9] = 198;
    EXPECT_EQ(r.GetPowerLevel(19), 77);
    // The two accessors answer differently out of range: a power level gives 0, a probe slot gives
    // 9999.
    EXPECT_EQ(r.GetPowerLevel(20), 0);
    EXPECT_EQ(r.GetProbeSlot(9), 198);
    EXPECT_EQ(r.GetProbeSlot(-1), 9999);
    r.GameType = 2;
    // Game type 2 counts as arcade combat while ArcadeMode still has its starting 0; setting it to
    // 1 below turns the answer off.
    EXPECT_TRUE(r.IsArcadeCombat());
    r.ArcadeMode = 1;
    EXPECT_FALSE(r.IsArcadeCombat());
}

TEST(PlayerRecord, ConsumerPowerFollowsTheClassPowerList) {
    // The order of the POWER lines decides which PowerLevel entry a consumer reads: engine comes
    // first and gets entry 0, tractor beam gets entry 1.
    asset_manager().ParseClasses("CLASS {\n ASSET { CARRIER, c, SHIP, ship.3d }\n POWER { engine, 30, 5 }\n"
                                 " POWER { tractor beam, 10, 0 }\n}\n");
    PlayerRecord r;
    for (int i = 0; i < 20; ++i) r.PowerLevel[i] = static_cast<int16_t>(100 + i);
    EXPECT_EQ(r.GetConsumerPower(3), 119) << "no class yet: the spare entry";
    // Differs in case from the model in the class text, so the lookup has to ignore case.
    r.AssetModel = "SHIP.3D";
    EXPECT_EQ(r.GetAssetClass(), asset_manager().GetClass(0));
    EXPECT_EQ(r.AssetClassCache, asset_manager().GetClass(0));
    // Consumer 3 is found at position 0 of the list and consumer 17 at position 1, hence 100 and
    // 101 from the ramp above.
    EXPECT_EQ(r.GetConsumerPower(3), 100);
    EXPECT_EQ(r.GetConsumerPower(17), 101);
    EXPECT_EQ(r.PowerPosition(13), 19);
    EXPECT_EQ(r.GetConsumerPower(13), 119) << "a consumer the class does not list reads entry 19";
    EXPECT_EQ(r.GetConsumerPower(-4), 119);
    // The manager is shared by the whole test program, so the class must not stay behind for other
    // tests. The checks above are non-fatal, so this line is reached even when one fails.
    asset_manager().Clear();
}

TEST(PlayerRecord, ProfileTablesGiveTheirTexts) {
    EXPECT_STREQ(race_text(12), "DROIDAN");
    // Numbers outside a table give an empty text rather than null; EXPECT_STREQ treats the two as
    // different.
    EXPECT_STREQ(race_text(0), "");
    EXPECT_STREQ(race_text(13), "");
    EXPECT_STREQ(caste_text(15), "COMMERCIAL");
    EXPECT_STREQ(caste_text(21), "");
    EXPECT_STREQ(career_text(3), "MOBILE INFANTRY MARINE");
    EXPECT_STREQ(rank_text(4), "SUPREME COMMANDER");
    EXPECT_STREQ(status_text(1), "CMA");
    EXPECT_STREQ(craft_text(1), "CRAFT_KORVANE");
    EXPECT_STREQ(craft_text(-1), "");
}

// Counts destructions through a pointer to the test's own counter, so that counter must outlive
// each entry.
struct Counted : CommandEntry {
    explicit Counted(int* deleted) : deleted_(deleted) {}
    ~Counted() override { ++*deleted_; }
    int* deleted_;
};

TEST(CursorList, ClearingDeletesEntriesOnlyWhenOwning) {
    int deleted = 0;
    // Declared outside the inner block, so the entries outlive the borrowing list. The zero
    // checked after the block therefore covers the list's destructor as well as Clear.
    std::vector<std::unique_ptr<Counted>> kept;
    {
        CommandList borrowed(true);
        for (int i = 0; i < 3; ++i) {
            kept.push_back(std::make_unique<Counted>(&deleted));
            borrowed.Append(kept.back().get());
        }
        borrowed.Clear();
        EXPECT_EQ(borrowed.Count(), 0);
        EXPECT_TRUE(borrowed.AtEnd());
    }
    EXPECT_EQ(deleted, 0);
    CommandList owning;
    for (int i = 0; i < 3; ++i) owning.Append(new Counted(&deleted));
    owning.Clear();
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(owning.Count(), 0);
    EXPECT_TRUE(owning.AtEnd());
    // Shows that a cleared list accepts entries again. This one is still in the list when the test
    // ends; the counter was declared earlier and so is still alive at that point.
    owning.Append(new Counted(&deleted));
}

TEST(CursorList, CursorWalksAndPushFrontLeavesIt) {
    // Has to be a borrowing list, since the entries are local ints that must not be deleted.
    CursorList<int> list(true);
    int a = 1, b = 2, c = 3;
    list.Append(&a);
    list.Append(&b);
    // Append moves the cursor to the new entry, while PushFront below leaves it on b even though
    // the order becomes c, a, b.
    EXPECT_EQ(list.Current(), &b);
    list.PushFront(&c);
    EXPECT_EQ(list.Current(), &b);
    EXPECT_EQ(list.Count(), 3);
    list.Rewind();
    EXPECT_EQ(list.Current(), &c);
    EXPECT_EQ(list.Next(), &a);
    EXPECT_EQ(list.Next(), &b);
    // Stepping past the last entry gives null and leaves the cursor at the end; one more step
    // wraps round to the head instead of staying null.
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_TRUE(list.AtEnd());
    EXPECT_EQ(list.Next(), &c) << "from the end, next starts at the head";
    CursorList<int> empty(true);
    empty.PushFront(&a);
    EXPECT_EQ(empty.Count(), 1);
    EXPECT_EQ(empty.Head()->entry, &a);
}

TEST(PlayerFatal, MessagesAndExitCodes) {
    // The helpers return the GameExit as a value, so the message, including its closing newline,
    // and the exit code can be checked without ending the process.
    GameExit e = alloc_failed_error("pl_init", 42);
    EXPECT_EQ(e.message, "Memory allocation failed at pl_init, line 42\n");
    EXPECT_EQ(e.exit_code, 10);
    GameExit a = assertion_failed_error("gamer != 0");
    EXPECT_EQ(a.message, "Assertion failed: gamer != 0\n");
    EXPECT_EQ(a.exit_code, 1);
}

}  // namespace
