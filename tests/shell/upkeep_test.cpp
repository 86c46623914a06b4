// Ship-board upkeep of the command ship (cloak charge and heat, field energy, reactor fuel with
// and without stocks), the world step's upgrades and booked minutes, and the refusals of the
// player's weapon release.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "controls/crew_messages.h"
#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "player/player.h"
#include "regions/region.h"
#include "player/pl_system.h"
#include "shell/upkeep.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/world_events.h"

namespace {

// Filled by the voice_queue hook that SetUp installs and emptied at each SetUp, so its size counts
// the voices of the current test alone.
std::vector<std::string> voices;
// The game log writes to this temporary file while posted and last_line read it back, so both
// share one file position.
FILE* log_file = nullptr;

// The crew messages posted by this speaker (every post is traced in the game log).
int posted(int speaker) {
    // C requires a flush or a reposition when a stream turns from writing to reading.
    std::fflush(log_file);
    std::rewind(log_file);
    // The closing colon makes the number exact: speaker 1 must not also count lines for 10 or 12.
    const std::string want = "crew message " + std::to_string(speaker) + ":";
    char line[512];
    int n = 0;
    while (std::fgets(line, sizeof line, log_file)) n += std::string(line).rfind(want, 0) == 0;
    // Puts the position back at the end, so that the next log line is appended instead of
    // overwriting what was just read.
    std::fseek(log_file, 0, SEEK_END);
    return n;
}

// Points the program's globals (clock, log, hooks, gamer, command ship record) at test-owned data
// and detaches them again afterwards. Tests rely on its values: a frame of 100 ms, power level 10
// and a ship that is out.
class Upkeep : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh clock also puts game_minutes back to 0, which the world step test counts from.
        Clock = FrameClock{};
        Clock.frame_time = 100;
        log_file = std::tmpfile();
        game_log_set(log_file, 0);
        fleet_craft_records_init();
        crew_messages_free();
        voices.clear();
        // The copy must be taken before the next line replaces voice_queue, or TearDown would
        // restore the test's own hook.
        installed_hooks_ = world_hooks();
        world_hooks().voice_queue = [](const char* name, int32_t) { voices.emplace_back(name); };
        gamer = &player;
        player.PowerLevel[19] = 10;  // no asset class: every consumer reads the last entry
        player.GetSystemRecord(20).SetCondition(100);
        ship_kind.hull_max = 1000;
        ship_kind.shield_max = 800;
        ship.object_data = ship.object_data_p = &ship_kind;
        ship.in_service = kCraftOut;
        PlayerCraft = nullptr;
    }
    void TearDown() override {
        // The craft record lives outside the fixture, so its pointers into ship_kind have to be
        // dropped before the fixture is destroyed.
        fleet_record_reset(ship);
        ship.cloak = kCloakOff;
        ship.field_level = 0;
        ship.object_data = ship.object_data_p = nullptr;
        gamer = nullptr;
        PlayerCraft = nullptr;
        world_hooks() = installed_hooks_;  // the program's own hooks, for the suites after this one
        crew_messages_free();
        // The log has to let go of the file before it is closed, or a later log line would be
        // written to a closed stream.
        game_log_set(nullptr, 0);
        std::fclose(log_file);
    }
    // Bound when the fixture is constructed, before SetUp calls fleet_craft_records_init, so that
    // call must leave the record at the same address.
    FleetCraftRecord& ship = fleet_craft(kSlotCommandCraft);
    PlayerRecord player;
    ObjectData ship_kind;
    WorldHooks installed_hooks_;
};

TEST_F(Upkeep, CloakHeatWarnsOnceAtEachMarkAndStaysWithinItsRange) {
    ship.cloak = kCloakOn;
    // Enough cloak time for all the cloaked frames here, so that running out of charge cannot end
    // the cloak midway.
    ship.cloak_time = 1000000;
    // 50 short of 300000: the first frame crosses the mark and queues the voice, while the second
    // starts beyond it and must stay silent.
    ship.cloak_heat = 299950;
    command_ship_upkeep();
    EXPECT_EQ(voices, std::vector<std::string>{"ZQV15.WAV"});
    command_ship_upkeep();
    EXPECT_EQ(voices.size(), 1u) << "the mark passed once";
    ship.cloak_heat = 379950;
    command_ship_upkeep();
    EXPECT_EQ(voices.size(), 2u);
    // 50 short of the ceiling, so a rise of more than 50 in this frame is cut to exactly 480000.
    ship.cloak_heat = 479950;
    command_ship_upkeep();
    EXPECT_EQ(ship.cloak_heat, 480000);

    // Off: the heat falls with the cloak system's condition, never below 0.
    ship.cloak = kCloakOff;
    ship.cloak_heat = 1000;
    command_ship_upkeep();
    // With integer division 20000 / 300 is 66, plus 1 makes a fall of 67, which leaves 933. The
    // same fall from 10 would give -57, hence the 0 expected below.
    EXPECT_EQ(ship.cloak_heat, 1000 - (2 * 100 * 100 / 300 + 1));
    ship.cloak_heat = 10;
    command_ship_upkeep();
    EXPECT_EQ(ship.cloak_heat, 0);
}

TEST_F(Upkeep, TheCloakBurnsChargesAndDropsWithoutOneOrWithoutPower) {
    ship.cloak = kCloakOn;
    // The 100 ms frame takes 50 to -50. The new charge is added to that overrun instead of
    // replacing it, giving 5950.
    ship.cloak_time = 50;
    player.Stock[58] = 1;
    command_ship_upkeep();
    EXPECT_EQ(ship.cloak_time, -50 + 6000) << "without officers a charge lasts 6 s";
    EXPECT_EQ(player.Stock[58], 0);
    // Stock[58] is now 0, so the same overrun finds no charge: the cloak drops and speaker 1
    // reports it.
    ship.cloak_time = 50;
    command_ship_upkeep();
    EXPECT_EQ(posted(1), 1);
    EXPECT_NE(ship.cloak, kCloakOn);

    ship.cloak = kCloakOn;
    player.PowerLevel[19] = 9;
    command_ship_upkeep();
    EXPECT_EQ(posted(1), 2);
    EXPECT_NE(ship.cloak, kCloakOn);
}

TEST_F(Upkeep, FieldEnergyDrainsAndTakesCells) {
    // The drain is field_drain x frame / 1000000 + 1, so the first case loses 101 and keeps 9899.
    // A reducer in Stock[377] makes the divisor 6000000: 16 + 1 = 17 is lost and 9983 kept. The
    // third drain, 200001, exceeds the 10000 held, so a cell sets the energy to 5000. Its product,
    // 200000000000, does not fit in 32 bits.
    struct Case { uint16_t reducer; int32_t drain, left; } cases[] = {
        {0, 1000000, 10000 - (100 + 1)},
        {1, 1000000, 10000 - (1000000LL * 100 / 6000000 + 1)},
        {0, 2000000000, 10000 - (2000000000LL * 100 / 1000000 + 1) < 0 ? 5000 : 0},  // 64-bit product
    };
    for (const Case& c : cases) {
        player.Stock[377] = c.reducer;
        // Restocked for each case so that one which runs dry finds a cell to take.
        player.Stock[67] = 1;
        ship.field_level = 100;
        ship.field_drain = c.drain;
        ship.field_energy = 10000;
        command_ship_upkeep();
        EXPECT_EQ(ship.field_energy, c.left) << c.drain;
    }
    // No cell left: the shields drop.
    player.Stock[67] = 0;
    // A drain of 101 against 1 unit of energy would go negative; with no cell the energy stops at
    // 0 and the field level falls with it. The single message counted below also shows that taking
    // a cell earlier posted nothing from speaker 1.
    ship.field_energy = 1;
    ship.field_drain = 1000000;
    command_ship_upkeep();
    EXPECT_EQ(ship.field_level, 0);
    EXPECT_EQ(ship.field_energy, 0);
    EXPECT_EQ(posted(1), 1);
}

TEST_F(Upkeep, ReactorFuelBurnsByTheDivisorsAndRefillsFromStock) {
    ship.reactor_running = 1;
    ship.fuel = 1000;
    // The two divisors burn separately, 10 for the 100 and 5 for the 200 in one frame, so a larger
    // divisor means a slower burn.
    ship.fuel_divisors[0] = 100;
    ship.fuel_divisors[1] = 200;
    command_ship_upkeep();
    EXPECT_EQ(ship.fuel, 1000 - 10 - 5);
    DynamicObject towed;
    // The tow adds 25 x 100 / 200 = 12 after truncation to the usual 15, taking 985 to 958.
    ship.tow_target = &towed;
    player.PowerLevel[19] = 10;
    command_ship_upkeep();
    EXPECT_EQ(ship.fuel, 985 - 15 - 12) << "a tow burns 25 x frame / second divisor more";
    ship.tow_target = nullptr;

    // A zero divisor has to be skipped and not divided by; the fuel then stays at 958 although the
    // reactor is running.
    ship.fuel_divisors[0] = ship.fuel_divisors[1] = 0;  // before the first world step
    command_ship_upkeep();
    EXPECT_EQ(ship.fuel, 958);

    // The divisors are still zero, so no burn blurs the figure: one unit of Stock[71] turns -1
    // into 9999.
    ship.fuel = -1;
    player.Stock[71] = 1;
    command_ship_upkeep();
    EXPECT_EQ(ship.fuel, 9999);
    EXPECT_EQ(player.Stock[71], 0);

    // The stock was used up just above, so this time the reactor and engines stop, the fuel is set
    // to 0 and the tow is released. The single message shows that the refill before it was silent.
    ship.fuel = -1;
    ship.engines_running = 1;
    ship.tow_target = &towed;
    command_ship_upkeep();
    EXPECT_EQ(ship.fuel, 0);
    EXPECT_EQ(ship.reactor_running, 0);
    EXPECT_EQ(ship.engines_running, 0);
    EXPECT_EQ(ship.tow_target, nullptr);
    EXPECT_EQ(posted(1), 1);
}

TEST_F(Upkeep, NothingWhileTheCommandShipIsNotInService) {
    ship.in_service = kCraftAboard;
    ship.reactor_running = 1;
    // Negative fuel with a running reactor would be refilled or set to 0 on a ship that is out, so
    // an untouched -1 shows that upkeep returned without acting.
    ship.fuel = -1;
    command_ship_upkeep();
    EXPECT_EQ(ship.fuel, -1);
}

TEST_F(Upkeep, TheWorldStepAppliesTheUpgradesAndPassesBookedMinutes) {
    // In order, the choices drive the first fuel divisor, the second one, the hull and the
    // shields. A 0 for the hull keeps the 1000 of ship_kind.
    player.LoadoutChoice = {1, 2, 0, 4};
    // Starts damaged so that the repair caused by the new hull value can be seen.
    player.GetSystemRecord(63).SetCondition(50);
    player.PendingTimeSkip = 3;
    const int64_t steps = player.TimeStepsRun;
    elapse_time();
    EXPECT_EQ(ship.fuel_divisors[0], 300);
    EXPECT_EQ(ship.fuel_divisors[1], 200);
    EXPECT_EQ(ship.hull_max, 1000);
    EXPECT_EQ(player.GetSystemRecord(63).Condition(), 100) << "a new hull value repairs the hull system";
    EXPECT_EQ(ship.hull, 1000);
    EXPECT_EQ(ship.shield_max, 5000) << "the top shield upgrade";
    EXPECT_EQ(ship.shield, 5000);
    EXPECT_EQ(Clock.game_minutes, 3);
    EXPECT_EQ(player.PendingTimeSkip, 0);
    // Three minutes are 180000 ms, or 15 steps of 12000, and one more step runs for the call
    // itself: 16.
    EXPECT_EQ(player.TimeStepsRun - steps, 3 * 60000 / 12000 + 1);

    // Choice 1 raises the ship_kind values by half: hull 1000 to 1500 and shields 800 to 1200.
    player.LoadoutChoice = {0, 0, 1, 1};
    player.GetSystemRecord(63).SetCondition(40);
    player.PendingTimeSkip = -5;  // never below 0
    elapse_time();
    EXPECT_EQ(ship.hull_max, 1500);
    EXPECT_EQ(ship.hull, 1500);
    EXPECT_EQ(ship.shield_max, 1200);
    EXPECT_EQ(Clock.game_minutes, 3);
    // The hull value stays at 1500 this time, so no repair happens and the hull follows the
    // condition: 1500 x 40 / 100 = 600.
    player.GetSystemRecord(63).SetCondition(40);
    elapse_time();
    EXPECT_EQ(ship.hull, 600) << "an unchanged hull value keeps the system's condition";
}

TEST_F(Upkeep, TheWorldStepSetsTheHullFromHullArmor) {
    // HULL/ARMOR (63) gives the hull; system 0 (the bridge viewer) has nothing to do with it.
    struct Case { int hull_armor; int bridge_viewer; int32_t hull_max; int32_t hull_before; int32_t hull_after; };
    // The two conditions differ in each case, so reading the wrong system gives a wrong hull: 1000
    // instead of 500 in the first. In the last, 97 percent of 10000 must come out as exactly 9700,
    // so a fraction truncated to 9699 would fail.
    const Case cases[] = {
        {50, 100, 1000, 1000, 500},
        {100, 10, 1000, 1000, 1000},
        {97, 100, 10000, 9700, 9700},
    };
    player.LoadoutChoice = {0, 0, 0, 0};
    for (const Case& c : cases) {
        ship_kind.hull_max = c.hull_max;
        elapse_time();  // a new hull value repairs HULL/ARMOR once
        // Set after the first step, because a repair in that step would put system 63 back to 100.
        player.GetSystemRecord(63).SetCondition(c.hull_armor);
        player.GetSystemRecord(0).SetCondition(c.bridge_viewer);
        ship.hull = c.hull_before;
        elapse_time();
        EXPECT_EQ(ship.hull, c.hull_after) << c.hull_armor << " " << c.bridge_viewer;
        EXPECT_EQ(player.GetSystemRecord(63).Condition(), c.hull_armor) << "nothing repairs it";
        EXPECT_EQ(player.GetSystemRecord(0).Condition(), c.bridge_viewer);
    }
}

TEST_F(Upkeep, TheWeaponReleaseRefusesWhatItCannotServe) {
    FleetCraftRecord& fighter = fleet_craft(kSlotFirstFighter);
    RegionRecord region;
    fighter.region = &region;
    EXPECT_EQ(fighter.LaunchWeapon(7), nullptr);
    EXPECT_EQ(fighter.LaunchWeapon(4), nullptr) << "no store slot selected";
    // Selecting place 0 gets past the slot test, so the next refusal comes from the place being
    // empty.
    fighter.weapon_locks[0].slot = 0;
    EXPECT_EQ(fighter.LaunchWeapon(8), nullptr) << "an empty weapon slot";
    fighter.view.turret_station = 1;
    EXPECT_EQ(fighter.LaunchWeapon(1), nullptr) << "no turret on the craft";
    fighter.view.turret_station = 0;
    // TearDown resets only the command ship. The fighter's record outlives this test, so the
    // pointer to the local region must be cleared here.
    fighter.weapon_locks[0].slot = -1;
    fighter.region = nullptr;
}

// Each missile release says in the log (level 2) what refused or served it, in the order of the
// tests: a selected weapon slot, weapons power, for a locked release (kind 4) a tracked target,
// then stores.
TEST_F(Upkeep, EveryMissileReleaseIsLoggedWithWhatRefusedOrServedIt) {
    FleetCraftRecord& fighter = fleet_craft(kSlotFirstFighter);
    ObjectData fighter_kind;  // no tubes: a served release makes no missile here
    fighter.object_data = fighter.object_data_p = &fighter_kind;
    RegionRecord region;
    fighter.region = &region;
    DynamicObject target;
    PlayerCraft = &fighter;
    game_log_set(log_file, 2);
    // Earlier cases stay in the log, so the whole file is read and the last match wins. The line
    // keeps its newline, which is why the expected texts end in one.
    const auto last_line = [] {
        std::fflush(log_file);
        std::rewind(log_file);
        char line[512];
        std::string last;
        while (std::fgets(line, sizeof line, log_file))
            if (std::string(line).rfind("missile release", 0) == 0) last = line;
        std::fseek(log_file, 0, SEEK_END);
        return last;
    };
    struct Case {
        const char* what;
        int kind;
        int8_t slot;
        bool powered;
        bool targeted;
        int8_t lock_state;
        int16_t item;  // in the fighter's store place 0
        const char* line;
    };
    // Each refusal row differs from the "locked" row in a single field, so the named test alone
    // can refuse it. Lock state 0 is untracked, 1 tracked and 2 locked on; item 9999 marks an
    // empty place. Neighbouring rows expect different lines, so a release that logs nothing fails
    // on the stale line.
    const Case cases[] = {
        {"no slot", 4, -1, true, true, 2, 270, "missile release refused: no weapon selected\n"},
        {"no power", 4, 0, false, true, 2, 270, "missile release refused: no weapons power\n"},
        {"no target", 4, 0, true, false, 2, 270, "missile release refused: no target\n"},
        {"not tracked", 4, 0, true, true, 0, 270, "missile release refused: the target is not tracked\n"},
        {"empty place", 4, 0, true, true, 2, 9999, "missile release refused: out of stores\n"},
        {"locked", 4, 0, true, true, 2, 270, "missile release of item 270 from store place 0 locked on\n"},
        {"tracked", 4, 0, true, true, 1, 272, "missile release of item 272 from store place 0\n"},
        {"unguided, no target", 8, 0, true, false, 0, 271, "missile release of item 271 from store place 0\n"},
    };
    for (const Case& c : cases) {
        fighter.weapon_locks[0].slot = c.slot;
        fighter.weapon_locks[0].state = c.lock_state;
        fighter.selected_target = c.targeted ? &target : nullptr;
        // The fighter's power is its reactor fuel; a full energy pool alone powers nothing.
        fighter.fuel = c.powered ? 100 * 1000000 : 0;
        fighter.energy_pool = 32767;
        // Empties every other place, so that only the item under test could be released.
        player.FlightCraft[0].WeaponSlot.fill(9999);
        player.FlightCraft[0].WeaponSlot[0] = c.item;
        // Served and refused releases both return null here, so only the log line tells them
        // apart.
        EXPECT_EQ(fighter.LaunchWeapon(c.kind), nullptr) << c.what;
        EXPECT_EQ(last_line(), c.line) << c.what;
    }
    // The fighter's record still points at this test's local target, region and kind, so
    // everything set above is undone by hand. The slot needs its own -1, since 0 would select the
    // first place.
    fighter.weapon_locks[0] = WeaponLock{};
    fighter.weapon_locks[0].slot = -1;
    fighter.selected_target = nullptr;
    fighter.fuel = 0;
    fighter.energy_pool = 0;
    fighter.region = nullptr;
    fighter.object_data = fighter.object_data_p = nullptr;
    PlayerCraft = nullptr;
}

}  // namespace
