// Ship-system records: the 52-byte image, damage with its part draw, repair plans and steps
// (including a re-plan after damage struck a repair), statuses, colours and the system index.
#include <gtest/gtest.h>

#include <numeric>

#include "core/random.h"
#include "platform/bytes.h"
#include "platform/kit2d.h"
#include "player/datatables.h"
#include "player/player.h"
#include "record_image.h"
#include "support/gamefix.h"

namespace {

// Puts a SYSTEMS.INI table in place for the test (and the old one back afterwards). Row 3 has
// the components given, the others none.
class SystemRows : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = data_tables().systems;
        data_tables().systems.assign(kSystemRows, SystemIndexRow{});
        // A fixed seed makes the random part draws the same on each run, so the loose bounds of
        // the draw tests can't fail by chance.
        kvl::srand(12345);
    }
    void TearDown() override {
        data_tables().systems = saved_;
        // gamer is cleared only if it points to this fixture's player, which is about to be
        // destroyed; another value is left as it was.
        if (gamer == &player_) gamer = nullptr;
    }
    // Row `row` with component items (slot 0 first) and repair hours.
    void row(int row, std::vector<int16_t> components, int16_t hours) {
        SystemIndexRow& r = data_tables().systems[static_cast<size_t>(row)];
        // values[0] holds the number of components, values[1] to values[20] the components and
        // values[21] the hours, so more than 20 components would run into the hours.
        r.values[0] = static_cast<int16_t>(components.size());
        for (size_t i = 0; i < components.size(); ++i) r.values[i + 1] = components[i];
        r.values[21] = hours;
    }
    static int drawn(const SystemRecord& s) {
        return std::accumulate(s.PartsNeeded.begin() + 1, s.PartsNeeded.end(), 0);
    }
    PlayerRecord player_;
    std::vector<SystemIndexRow> saved_;
};

TEST(SystemRecordImage, DistinctValuesRoundTripByteForByteWithZeroPointerSlots) {
    // The values are chosen with distinct bytes, so a field that moved or swapped places would
    // show in the image. 321 is 0x0141 and appears low byte first as 41 01; 81 is 0x51.
    SystemRecord s(321, 81);
    s.WorkforceStamp = 0x01020304;
    s.StatusCode = 0x0506;
    s.ConditionValue = 0x07;
    s.RepairStart = 0x08;
    s.RepairTarget = 0x09;
    s.RepairBase = 0x0a;
    s.WorkLeft = 0x0c0b;
    s.WorkTotal = 0x0e0d;
    s.RepairMode = 0x100f;
    s.CompartmentId = 0x1817;
    s.ReplanPending = 0x1e;
    for (size_t i = 0; i < 21; ++i) s.PartsNeeded[i] = static_cast<uint8_t>(0x1f + i);
    Compartment c;
    // Both pointers are set on purpose: the zeros in the expected image then prove that addresses
    // aren't written out.
    s.CompartmentPtr = &c;
    const int16_t level = 3;
    s.SetPowerLink(&level);
    const std::vector<uint8_t> img = recordimage::image_of(s);
    ASSERT_EQ(img.size(), kSystemRecordSize);
    const std::vector<uint8_t> expected = {
        0x04, 0x03, 0x02, 0x01, 0x06, 0x05, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10,
        0x41, 0x01, 0x51, 0x00, 0, 0, 0, 0, 0x17, 0x18, 0, 0, 0, 0, 0x1e, 0x1f, 0x20, 0x21, 0x22, 0x23,
        0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x2b, 0x2c, 0x2d, 0x2e, 0x2f, 0x30, 0x31, 0x32, 0x33};
    EXPECT_EQ(img, expected);
    SystemRecord back;
    plat::ByteReader r(img);
    plat::FieldReader in{r};
    SystemRecord::Fields(in, back);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(recordimage::image_of(back), img);
    EXPECT_EQ(back.GetIndex(), 321);
    EXPECT_EQ(back.GetRow(), 81);
    EXPECT_EQ(back.GetCompartment(), nullptr) << "a pointer slot is never taken from a file";
}

TEST(SystemRecord, ANewRecordIsOperationalAndUnbound) {
    SystemRecord s(14, 14);
    EXPECT_EQ(s.Condition(), 100);
    EXPECT_EQ(s.Status(), SYSTEM_OPERATIONAL);
    EXPECT_EQ(s.GetCompartmentId(), -1);
    EXPECT_EQ(s.GetWorkLeft(), 0);
    EXPECT_STREQ(s.Name(), "MAIN LIFE SUPPORT");
    for (uint8_t n : s.PartsNeeded) EXPECT_EQ(n, 0);
}

TEST(SystemRecord, ConditionBoundariesGiveTheStatus) {
    struct Case { int condition; int status; bool destroyed, damaged; };
    // The values stand on either side of each limit: 14 and 15 for destroyed, 89 and 90 for
    // damaged. A destroyed system counts as damaged too.
    for (const Case& c : {Case{0, 3, true, true}, Case{14, 3, true, true}, Case{15, 2, false, true},
                          Case{89, 2, false, true}, Case{90, 1, false, false}, Case{100, 1, false, false}}) {
        SystemRecord s(0, 0);
        s.SetCondition(c.condition);
        s.UpdateStatus();
        EXPECT_EQ(s.Status(), c.status) << c.condition;
        EXPECT_EQ(s.IsDestroyed(), c.destroyed) << c.condition;
        EXPECT_EQ(s.IsDamaged(), c.damaged) << c.condition;
        EXPECT_EQ(s.IsOperational(), !c.damaged) << c.condition;
    }
}

TEST(SystemRecord, StatusAndScheduleTexts) {
    EXPECT_STREQ(craft_status_text(0), "NOT SCHEDULED");
    EXPECT_STREQ(craft_status_text(6), "READY");
    EXPECT_STREQ(craft_status_text(13), "DESTROYED");
    EXPECT_STREQ(craft_status_text(16), "STOLEN");
    EXPECT_STREQ(craft_status_text(17), "UNKNOWN");
    EXPECT_STREQ(craft_status_text(-1), "UNKNOWN");
    SystemRecord s(0, 0);
    for (auto [status, text] : {std::pair{4, "SCHEDULED"}, {5, "SUSPENDED"}, {0, "NOT SCHEDULED"}, {2, "NOT SCHEDULED"}}) {
        s.SetStatus(status);
        EXPECT_STREQ(s.ScheduleText(), text) << status;
    }
}

TEST(SystemRecord, LineColourFollowsStatusThenCondition) {
    struct Case { int status, condition, r, g, b; };
    // Statuses 4, 5 and 0 go before the condition: 4 with condition 10 does not turn red. The
    // other rows sit at the edges of red, yellow and green, at 14, 89 and 90.
    const Case cases[] = {{4, 10, 85, 255, 255}, {5, 100, 255, 210, 185}, {0, 50, 255, 210, 185},
                          {3, 14, 255, 0, 0},    {2, 89, 255, 255, 0},    {1, 90, 85, 255, 85}};
    for (const Case& c : cases) {
        SystemRecord s(0, 0);
        s.SetStatus(c.status);
        s.SetCondition(c.condition);
        EXPECT_EQ(s.LineColour(), plat::kit2d().colour_from_rgb(c.r, c.g, c.b)) << c.status << "/" << c.condition;
    }
}

TEST(SystemRecord, OutputScalesByTheLinkedPowerLevel) {
    SystemRecord s(14, 14);
    s.SetCondition(80);
    EXPECT_EQ(s.Output(), 80);
    // The record keeps a pointer to the level, so the variable has to live as long as the output
    // is asked for. 80 * 3 = 240, while without a link the condition stands as it is.
    const int16_t level = 3;
    s.SetPowerLink(&level);
    EXPECT_EQ(s.Output(), 240);
    s.SetCondition(14);
    EXPECT_EQ(s.Output(), 0) << "a destroyed system gives nothing";
}

TEST(SystemRecord, CompartmentBindingKeepsTheId) {
    SystemRecord s(3, 3);
    Compartment c;
    c.Id = 12;
    s.BindCompartment(&c);
    EXPECT_EQ(s.GetCompartment(), &c);
    EXPECT_EQ(s.GetCompartmentId(), 12);
    s.UnbindCompartment();
    EXPECT_EQ(s.GetCompartment(), nullptr);
    EXPECT_EQ(s.GetCompartmentId(), -1);
}

// Components: main 50; slot 1 item 85 (weight 5), slot 2 item 128 (3), slots 3 and 4 items 20, 21.
TEST_F(SystemRows, FullDamageDestroysAndDrawsTheStatedNumberOfParts) {
    row(3, {50, 85, 128, 20, 21}, 10);
    SystemRecord s(3, 3);
    s.Damage(100);
    EXPECT_EQ(s.Condition(), 0);
    EXPECT_EQ(s.Status(), SYSTEM_DESTROYED);
    // The pool is 5 + 3 + 1 + 1 = 10 parts, of which (1000 + 140) / 150 = 7 are drawn.
    EXPECT_EQ(drawn(s), (100 * 10 + 140) / 150);
    EXPECT_LE(s.PartsNeeded[1], 5);
    EXPECT_LE(s.PartsNeeded[2], 3);
    EXPECT_LE(s.PartsNeeded[3], 1);
    EXPECT_EQ(s.PartsNeeded[0], 1) << "the main component must be replaced too";
    EXPECT_EQ(s.PartsNeeded[20], 0);
    s.Damage(100);
    EXPECT_EQ(drawn(s), 7 + (100 * 3 + 140) / 150) << "the second hit draws from the 3 positions left";
    s.Damage(100);
    s.Damage(100);
    // The second hit drew 440 / 150 = 2, which makes 9; the third takes 240 / 150 = 1, the last
    // one left, and the fourth finds the pool empty.
    EXPECT_EQ(drawn(s), 10) << "never more than the pool";
}

TEST_F(SystemRows, AFirstSmallHitDrawsOnePartAndLaterOnesNone) {
    row(3, {999, 85, 128, 20, 21}, 10);
    SystemRecord s(3, 3);
    s.Damage(1);
    EXPECT_EQ(s.Condition(), 99);
    EXPECT_EQ(drawn(s), 1);
    EXPECT_EQ(s.PartsNeeded[0], 0) << "no main component that can be replaced";
    s.Damage(1);
    s.Damage(1);
    // By the same formula the first hit gives (1 * 10 + 140) / 150 = 1, the later ones (1 * 9 +
    // 140) / 150 = 0.
    EXPECT_EQ(drawn(s), 1);
    EXPECT_EQ(s.Condition(), 97);
    s.Damage(0);
    s.Damage(-20);
    EXPECT_EQ(s.Condition(), 97) << "no amount, no change";
}

TEST_F(SystemRows, ASystemThatIsOnlyItsUnitNeedsTheUnitAfterAHit) {
    struct Case {
        const char* what;
        std::vector<int16_t> components;
        int amount;
        int unit_needed;
    } cases[] = {
        {"a unit alone: the hit asks for it", {96}, 88, 1},
        {"a small hit too", {96}, 1, 1},
        {"no hit, nothing needed", {96}, 0, 0},
        {"a unit that cannot be replaced", {999}, 88, 0},
    };
    for (const Case& c : cases) {
        // With a single component there is no pool to draw from, so the hit shows in entry 0
        // alone; item 999 can't be replaced and leaves even that at 0.
        row(3, c.components, 10);
        SystemRecord s(3, 3);
        s.Damage(c.amount);
        EXPECT_EQ(s.PartsNeeded[0], c.unit_needed) << c.what;
        EXPECT_EQ(drawn(s), 0) << c.what;
    }
}

TEST_F(SystemRows, HeavyComponentsAreDrawnMoreOften) {
    row(3, {50, 85, 20, 128}, 10);
    std::array<int, 4> hits{};
    for (int trial = 0; trial < 3000; ++trial) {
        SystemRecord s(3, 3);
        s.Damage(1);
        for (int slot = 1; slot < 4; ++slot) hits[static_cast<size_t>(slot)] += s.PartsNeeded[static_cast<size_t>(slot)];
    }
    EXPECT_EQ(hits[1] + hits[2] + hits[3], 3000);
    // Slot 2 has weight 1 and serves as the measure: of 3000 draws about 1667, 333 and 1000 fall
    // to slots 1, 2 and 3, so the ratios lie near 5 and 3.
    const double item85 = hits[1] / static_cast<double>(hits[2]);
    const double item128 = hits[3] / static_cast<double>(hits[2]);
    EXPECT_NEAR(item85, 5.0, 1.0);
    EXPECT_NEAR(item128, 3.0, 0.7);
}

TEST_F(SystemRows, RepairPlansFollowTheStatedCases) {
    row(3, {50, 85}, 10);
    SystemRecord s(3, 3);
    s.SetCondition(40);
    // The mode has to be set before the plan, because the plan works out the minutes from it; a
    // record left without a mode gets half.
    s.SetRepairMode(1);
    s.PlanRepair(0, 5);
    EXPECT_EQ(s.GetWorkLeft(), 0) << "nothing found, nothing planned";
    EXPECT_EQ(s.RepairTarget, 0);
    s.PlanRepair(3, 1);
    EXPECT_EQ(s.RepairTarget, 85);
    // 45 points from 40 to 85, at 10 hours for a hundred: 45 * 10 * 60 / 100 = 270 minutes.
    EXPECT_EQ(s.GetWorkLeft(), 270);
    EXPECT_EQ(s.WorkTotal, 270);
    EXPECT_EQ(s.RepairStart, 40);
    EXPECT_EQ(s.RepairBase, 40);
    SystemRecord half(3, 3);
    half.SetCondition(40);
    half.PlanRepair(3, 1);
    EXPECT_EQ(half.GetWorkLeft(), 135) << "outside mode 1 half the work";
    SystemRecord full(3, 3);
    full.SetCondition(40);
    full.SetRepairMode(1);
    full.PlanRepair(1, 0);
    EXPECT_EQ(full.RepairTarget, 100);
    EXPECT_EQ(full.GetWorkLeft(), 360);
}

TEST_F(SystemRows, ASmallHitOnAQuicklyMendedSystemIsRepairedInAMinute) {
    // One point on a one-hour system is 0.6 minutes of work: still one step that raises it.
    struct Case {
        const char* what;
        int mode, condition;
    } cases[] = {{"repair", 1, 99}, {"outside mode 1, half of little", 2, 99}, {"already whole", 1, 100}};
    for (const Case& c : cases) {
        row(3, {50, 85}, 1);
        SystemRecord s(3, 3);
        s.SetCondition(c.condition);
        s.SetRepairMode(c.mode);
        s.PlanRepair(1, 0);
        s.SetStatus(SYSTEM_UNDER_REPAIR);
        // 0.6 would become 0 in whole minutes, and with no work a step has nothing to raise; so a
        // system below 100 gets at least 1, a whole one 0.
        EXPECT_EQ(s.GetWorkLeft(), c.condition < 100 ? 1 : 0) << c.what;
        s.RepairStep();
        EXPECT_EQ(s.Condition(), 100) << c.what;
        EXPECT_EQ(s.RepairStep(), 1) << c.what << ": nothing left to do";
    }
}

TEST_F(SystemRows, WorkIsHeldAt32767SoALongRepairDoesNotEndAtOnce) {
    row(3, {50, 85}, 999);
    SystemRecord s(3, 3);
    s.SetCondition(0);
    s.SetRepairMode(1);
    s.PlanRepair(1, 0);
    // 100 * 999 * 60 / 100 is 59940, which as a signed 16-bit number would turn into -5596 and
    // read as no work left; so the work is held at the largest value.
    EXPECT_EQ(s.GetWorkLeft(), 32767);
    s.AddWork(5000);
    EXPECT_EQ(s.GetWorkLeft(), 32767);
    s.SetStatus(SYSTEM_UNDER_REPAIR);
    EXPECT_EQ(s.RepairStep(), 0);
    EXPECT_EQ(s.GetWorkLeft(), 32766);
}

TEST_F(SystemRows, TwoWorkersRepairLinearlyInHalfTheMinutes) {
    row(3, {50, 85}, 10);
    SystemRecord s(3, 3);
    s.SetCondition(40);
    s.SetRepairMode(1);
    s.PlanRepair(3, 1);
    s.SetStatus(SYSTEM_UNDER_REPAIR);
    int minutes = 0, steps = 0;
    bool over = false;
    while (!over) {
        ++minutes;
        // Each worker takes one minute off the shared work, so 270 minutes last 135. Testing over
        // here keeps the second worker from stepping once the repair has ended.
        for (int worker = 0; worker < 2 && !over; ++worker) {
            over = s.RepairStep() == 1;
            ++steps;
            if (steps == 135) {
                // The condition follows the work done: 45 * 135 / 270 is 22 in whole numbers, so
                // 62, and the progress is 2200 / 45 = 48.
                EXPECT_EQ(s.Condition(), 40 + 45 * 135 / 270);
                EXPECT_EQ(s.RepairProgress(), (s.Condition() - 40) * 100 / 45);
            }
        }
    }
    EXPECT_EQ(minutes, 135);
    EXPECT_EQ(s.Condition(), 85);
    EXPECT_EQ(s.Status(), SYSTEM_DAMAGED);
    EXPECT_EQ(s.GetRepairMode(), 0);
    EXPECT_EQ(s.RepairProgress(), 100) << "the finished repair reads complete";
    EXPECT_EQ(s.RepairStep(), 1) << "nothing left to do";
}

TEST_F(SystemRows, DamageDuringARepairLowersItAndReplansWhenItsWorkEnds) {
    row(3, {50, 85}, 10);
    // Planning again takes its parts from the ship's stock, which it reaches through gamer;
    // TearDown clears the pointer afterwards.
    gamer = &player_;
    player_.Stock[85] = 5;                          // the part the hit breaks is at hand
    player_.ShipSystems[31] = SystemRecord(31, 31);  // engineering sound: no extra work from it
    SystemRecord& s = player_.GetSystemRecord(3);
    s = SystemRecord(3, 3);
    s.SetCondition(40);
    s.SetRepairMode(1);
    s.PlanRepair(3, 1);
    s.SetStatus(SYSTEM_UNDER_REPAIR);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(s.RepairStep(), 0);
    // After 100 of 270 minutes the condition is 40 + 45 * 100 / 270 = 56.
    const int before = s.Condition();
    s.Damage(10);
    EXPECT_EQ(s.Condition(), before - 10);
    EXPECT_EQ(s.Status(), SYSTEM_UNDER_REPAIR) << "the repair goes on";
    // The hit takes 10 off start, target and condition alike, so the rise of 45 points and the
    // minutes left stay as planned.
    EXPECT_EQ(s.RepairTarget, 75);
    EXPECT_EQ(s.RepairStart, 30);
    EXPECT_EQ(s.ReplanPending, 1);
    int steps = 0;
    // Stops one minute short, so that the step which plans again can be looked at by itself: 170
    // minutes are left after the first 100, hence 169 steps.
    while (s.GetWorkLeft() > 1) {
        ASSERT_EQ(s.RepairStep(), 0);
        ++steps;
    }
    EXPECT_EQ(steps, 169);
    EXPECT_EQ(s.RepairStep(), 0) << "the end of the work plans again; the workers stay";
    EXPECT_EQ(s.ReplanPending, 0);
    EXPECT_EQ(s.Condition(), 75);
    EXPECT_EQ(s.RepairTarget, 100);
    EXPECT_EQ(player_.Stock[85], 4) << "planned again from the ship's stock";
    // 25 points at 10 hours a hundred, and 5..25 units more without a chief engineer on station.
    EXPECT_GE(s.GetWorkLeft(), 25 * 10 * 60 / 100 + 5);
    EXPECT_LE(s.GetWorkLeft(), 25 * 10 * 60 / 100 + 25);
    while (s.RepairStep() == 0) {
    }
    EXPECT_EQ(s.Condition(), 100);
    EXPECT_EQ(s.Status(), SYSTEM_OPERATIONAL);
}

TEST_F(SystemRows, TheSystemIndexNamesEveryRecordOfTheFleet) {
    for (int f = 0; f < 16; ++f) player_.FlightCraft[static_cast<size_t>(f)] = FlightCraftRecord(f);
    for (int s = 0; s < 16; ++s) player_.Shuttles[static_cast<size_t>(s)] = ShuttleRecord(s);
    for (int v = 0; v < 16; ++v) player_.GroundVehicles[static_cast<size_t>(v)] = AtvRecord(v);
    for (int i = 0; i < 65; ++i) player_.ShipSystems[static_cast<size_t>(i)] = SystemRecord(i, i);
    // The index runs through 65 ship systems from 0, 16 flight craft of 16 from 65, 16 shuttles of
    // 12 from 321 and 16 vehicles of 14 from 513, so 513 + 224 - 1 = 736 is the last.
    for (int i = 0; i <= 736; ++i) {
        const SystemRecord& r = player_.GetSystemRecord(i);
        ASSERT_EQ(r.GetIndex(), i);
        EXPECT_STREQ(r.Name(), system_index_name(i)) << i;
    }
    // Comparing addresses shows that the player's own record is handed out, not a copy, so a
    // change through it reaches the craft.
    EXPECT_EQ(&player_.GetSystemRecord(65 + 16 * 2 + 5), &player_.FlightCraft[2].Systems[5]);
    EXPECT_EQ(&player_.GetSystemRecord(321 + 12 * 15 + 11), &player_.Shuttles[15].Systems[11]);
    EXPECT_EQ(&player_.GetSystemRecord(513 + 14 * 3), &player_.GroundVehicles[3].Systems[0]);
    EXPECT_STREQ(system_index_name(65 + 15), "HULL/ARMOR");
    EXPECT_STREQ(system_index_name(321 + 10), "TRACTOR BEAM");
    EXPECT_STREQ(system_index_name(513 + 8), "GUN");
    // One below and one above the range: both must end in GameExit instead of yielding a record.
    for (int bad : {-1, 737}) {
        const GameExit e = testsupport::expect_game_exit([&] { player_.GetSystemRecord(bad); });
        EXPECT_NE(e.message.find("index <= 736"), std::string::npos);
    }
}

}  // namespace
