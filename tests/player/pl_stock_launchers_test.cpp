// The launchers' reloads by the officers on station, the value of everything aboard, directive
// violations and the court martial, the lost ship's emptying and the maintenance commands.
#include <gtest/gtest.h>

#include <string>

#include "fleet_fixture.h"

namespace {

using fleetfix::Fleet;

using shipfix::kBridge;

// Checks how a player record reloads its launchers, adds up its value, counts violations, empties
// a lost ship and carries out the maintenance commands. Each test writes its starting values into
// rec_, calls the record's methods and reads the same record back. The reloads draw on the stock
// and officers that SetUp leaves, so a test changes only what its case needs. Within a test the
// state carries on from step to step, so the steps can't be reordered freely.
constexpr int kWeaponsOfficer = 5, kProbeOfficer = 7;

class Launchers : public Fleet {
protected:
    void SetUp() override {
        Fleet::SetUp();
        // Items 257 to 285 start at zero so that a reload finds only what a test stocks itself;
        // the probe item 196 lies outside this range.
        for (int i = 257; i <= 285; ++i) stock(i, 0);
        // 257 and 258 share the word ALPHA, which makes them one family for the reload; 259 and
        // 260 each stand for another.
        name(257, "ALPHA MISSILE");
        name(258, "ALPHA ROCKET");
        name(259, "BETA BOMB");
        name(260, "GAMMA MINE");
        officer(kWeaponsOfficer, DUTY_ON_STATION, 80);
        officer(kProbeOfficer, DUTY_ON_STATION, 80);
    }
    static void name(int item, const char* n) { data_tables().items[static_cast<size_t>(item)].name = n; }
    int stock(int item) { return rec_.Stock[static_cast<size_t>(item)]; }
    void stock(int item, int n) { rec_.Stock[static_cast<size_t>(item)] = static_cast<uint16_t>(n); }
    void officer(int i, int duty, int skill) {
        place(i, kBridge, duty);
        crew(i)->Skill = static_cast<uint8_t>(skill);
    }
};

// When the slot's own item is out of stock, the reload looks for an item of another family, and a
// slot it can't refill ends up empty rather than keeping its old item.
TEST_F(Launchers, AWeaponPodReloadsFromStockOrFromAnotherFamily) {
    struct Case {
        const char* what;
        int16_t slot;
        int stock257, stock258, stock259;
        int duty, skill;
        int16_t after;
        int left257, left258, left259;
    };
    // In the second row 257 is out and 258 is passed over despite its stock of 5, so 259 goes into
    // the slot and falls from 3 to 2. An empty slot has no family to avoid, so the fourth row
    // takes 258 and leaves 4.
    const Case cases[] = {
        {"its own item in stock", 257, 2, 0, 0, DUTY_ON_STATION, 80, 257, 1, 0, 0},
        {"the same family is skipped", 257, 0, 5, 3, DUTY_ON_STATION, 80, 259, 0, 5, 2},
        {"only its own family in stock", 257, 0, 5, 0, DUTY_ON_STATION, 80, kEmptySlot, 0, 5, 0},
        {"an empty slot takes the first in stock", kEmptySlot, 0, 5, 3, DUTY_ON_STATION, 80, 258, 0, 4, 3},
        {"skill 74 is not enough", 257, 2, 0, 0, DUTY_ON_STATION, 74, kEmptySlot, 2, 0, 0},
        {"off station", 257, 2, 0, 0, DUTY_NONE, 99, kEmptySlot, 2, 0, 0},
    };
    for (const Case& c : cases) {
        stock(257, c.stock257), stock(258, c.stock258), stock(259, c.stock259);
        officer(kWeaponsOfficer, c.duty, c.skill);
        rec_.WeaponPodSlot[3] = c.slot;
        rec_.ReloadWeaponPod(3);
        EXPECT_EQ(rec_.WeaponPodSlot[3], c.after) << c.what;
        EXPECT_EQ(stock(257), c.left257) << c.what;
        EXPECT_EQ(stock(258), c.left258) << c.what;
        EXPECT_EQ(stock(259), c.left259) << c.what;
    }
    crew(kWeaponsOfficer)->Die();
    // Duty and skill are written after Die so that they can't be what stops the reload; only the
    // officer's absence is left.
    crew(kWeaponsOfficer)->Duty = DUTY_ON_STATION;
    crew(kWeaponsOfficer)->Skill = 99;
    stock(257, 2);
    rec_.WeaponPodSlot[3] = 257;
    rec_.ReloadWeaponPod(3);
    EXPECT_EQ(rec_.WeaponPodSlot[3], kEmptySlot) << "an absent officer reloads nothing";
}

TEST_F(Launchers, MineAndProbeSlots) {
    rec_.MineSlot[2] = 284;
    stock(284, 1);
    rec_.ReloadMineSlot(2);
    EXPECT_EQ(rec_.MineSlot[2], 284);
    EXPECT_EQ(stock(284), 0);
    stock(285, 1);
    // Item 284 was used up above, so the slot changes over to 285; with both at zero the next call
    // empties it.
    rec_.ReloadMineSlot(2);
    EXPECT_EQ(rec_.MineSlot[2], 285) << "the other mine when its own is out";
    EXPECT_EQ(stock(285), 0);
    rec_.ReloadMineSlot(2);
    EXPECT_EQ(rec_.MineSlot[2], kEmptySlot);
    stock(284, 3);
    // Three of 284 are in stock, so only the officer's missing duty can empty the slot, and the
    // stock must stay untouched.
    officer(kWeaponsOfficer, DUTY_NONE, 80);
    rec_.MineSlot[2] = 284;
    rec_.ReloadMineSlot(2);
    EXPECT_EQ(rec_.MineSlot[2], kEmptySlot);
    EXPECT_EQ(stock(284), 3);

    // The weapons officer is still off duty here, yet the probe slot reloads: it depends on the
    // other officer. State 6 goes with a loaded slot and 9 with an empty one.
    rec_.ProbeSlot[1] = 196;
    stock(196, 1);
    rec_.ReloadProbeSlot(1);
    EXPECT_EQ(rec_.ProbeSlotState[1], 6);
    EXPECT_EQ(rec_.ProbeSlot[1], 196);
    EXPECT_EQ(stock(196), 0);
    rec_.ReloadProbeSlot(1);
    EXPECT_EQ(rec_.ProbeSlotState[1], 9) << "none left";
    EXPECT_EQ(rec_.ProbeSlot[1], kEmptySlot);
    rec_.ProbeSlot[1] = 196;
    stock(196, 1);
    officer(kProbeOfficer, DUTY_ON_STATION, 70);
    rec_.ReloadProbeSlot(1);
    EXPECT_EQ(rec_.ProbeSlotState[1], 9) << "an unskilled officer";
    EXPECT_EQ(stock(196), 1);
}

TEST_F(Launchers, TotalValueCountsEverythingAboardThatIsNotLost) {
    for (auto& item : data_tables().items) item.price = 0;
    data_tables().items[5].price = 10;
    data_tables().items[380].price = 1000;
    rec_.Stock.fill(0);
    rec_.CargoHold.fill(0);
    for (auto& s : rec_.Shuttles) s.Cargo.fill(0);
    for (auto& v : rec_.GroundVehicles) v.Load.fill(0);
    for (auto& d : rec_.Drones) d = DroneRecord::Made();

    // The amounts 1, 2, 4, 8 and 16 are powers of two, so a wrong total tells which place was
    // missed; the expected sum is 10 * 31 = 310. The hundreds and the 50 mark places that must be
    // left out.
    stock(5, 1);
    stock(380, 1);  // kits and crew items are not counted
    shuttle(0).Cargo[5] = 2;
    shuttle(1).Cargo[5] = 100;
    shuttle(1).Status = CRAFT_DESTROYED;
    shuttle(2).Cargo[5] = 100;  // beyond the class's two shuttles
    vehicle(1).Load[5] = 4;
    drone(3).CargoItem[0] = 5;
    drone(3).CargoAmount[0] = 8;
    drone(3).CargoAmount[1] = 50;  // an empty slot's amount is not counted
    drone(2).CargoItem[0] = 5;
    drone(2).CargoAmount[0] = 100;
    drone(2).Status = CRAFT_DESTROYED;
    rec_.CargoHold[5] = 16;
    EXPECT_EQ(rec_.TotalValue(), 10 * (1 + 2 + 4 + 8 + 16));

    // 31 * 4000000000 is 124000000000, far beyond 32 bits, so the sum has to be held at INT32_MAX
    // rather than wrap.
    data_tables().items[5].price = 4000000000u;
    EXPECT_EQ(rec_.TotalValue(), INT32_MAX) << "a fortune beyond the figure shows its largest value";
}

TEST_F(Launchers, ViolationsCountForTwoCastesAndTenBringACourtMartial) {
    struct Case {
        int race, caste;
        bool counts;
    };
    // Race 1 counts with castes 0 and 2; the row 2/0 shows that the caste alone isn't enough.
    const Case cases[] = {{1, 0, true}, {1, 2, true}, {1, 1, false}, {2, 0, false}, {1, 6, false}};
    for (const Case& c : cases) {
        rec_.Race = static_cast<uint16_t>(c.race);
        rec_.Caste = static_cast<uint16_t>(c.caste);
        rec_.Violations = 0;
        rec_.Experience = 250;
        rec_.AddViolations(3);
        EXPECT_EQ(rec_.Violations, c.counts ? 3 : 0) << c.race << "/" << c.caste;
        EXPECT_EQ(rec_.Experience, c.counts ? 0 : 250) << "300 taken, never below 0";
    }
    rec_.Race = 1;
    rec_.Caste = 2;
    rec_.Violations = 2;
    rec_.Experience = 1000;
    rec_.AddViolations(-5);
    EXPECT_EQ(rec_.Violations, 0) << "never below 0";
    EXPECT_EQ(rec_.Experience, 1000) << "no violations left: experience untouched";

    rec_.Status = 0;
    // Race 1 and caste 2 from above still hold, so the violation added next counts and brings the
    // record to the limit of ten.
    rec_.Violations = 9;
    EXPECT_EQ(rec_.CheckCourtMartial(), 0);
    EXPECT_EQ(rec_.Status, 0);
    rec_.AddViolations(1);
    EXPECT_EQ(rec_.CheckCourtMartial(), 10);
    EXPECT_EQ(rec_.Status, 1);
}

TEST_F(Launchers, ALostShipIsEmptied) {
    rec_.Stock[5] = 7;
    rec_.CargoHold[5] = 3;
    rec_.DockLocation = "HQ";
    rec_.CurrentLocation = "XC1Z";
    shuttle(1).Status = CRAFT_DEPLOYED;  // away with vehicle 1 and drone 1
    drone(3).Status = CRAFT_READY;       // aboard, carried by nobody
    vehicle(0).Status = CRAFT_READY;
    rec_.FlightCraft[2].Status = CRAFT_DEPLOYED;
    rec_.ClearShipContents();
    EXPECT_TRUE(rec_.GetCrewFlags(0) & CREW_DEAD);
    EXPECT_TRUE(rec_.GetCrewFlags(kWeaponsOfficer) & CREW_DEAD);
    EXPECT_EQ(rec_.Status, 2) << "the commander died aboard";
    EXPECT_EQ(rec_.FlightCraft[0].Status, CRAFT_DESTROYED);
    EXPECT_EQ(rec_.FlightCraft[2].Status, CRAFT_DEPLOYED);
    EXPECT_EQ(shuttle(0).Status, CRAFT_DESTROYED);
    EXPECT_EQ(vehicle(0).Status, CRAFT_DESTROYED) << "carried by a lost shuttle";
    EXPECT_EQ(drone(0).Status, CRAFT_DESTROYED);
    EXPECT_EQ(shuttle(1).Status, CRAFT_DEPLOYED);
    // Vehicle 1 and drone 1 are READY, just as drone 3 was, so their own status can't save them;
    // what counts is that their shuttle is away.
    EXPECT_EQ(vehicle(1).Status, CRAFT_READY) << "away aboard its shuttle";
    EXPECT_EQ(drone(1).Status, CRAFT_READY);
    EXPECT_EQ(drone(3).Status, CRAFT_DESTROYED);
    EXPECT_EQ(rec_.Stock[5], 0);
    EXPECT_EQ(rec_.CargoHold[5], 0);
    EXPECT_TRUE(rec_.DockLocation.empty());
    EXPECT_TRUE(rec_.CurrentLocation.empty());
    EXPECT_EQ(rec_.SetupMarker, 3);
}

TEST_F(Launchers, MaintenanceCommands) {
    // 1: the crew restored.
    crew(17)->Injure(50);
    crew(18)->Die();
    crew(kWeaponsOfficer)->Die();
    rec_.MaintenanceCommand(1);
    EXPECT_EQ(crew(17)->GetCondition(), 100);
    EXPECT_TRUE(crew(18)->IsPresent());
    EXPECT_TRUE(crew(kWeaponsOfficer)->IsPresent());
    EXPECT_EQ(crew(kWeaponsOfficer)->GetSkill(), 100);

    // 2: systems and lost craft renewed, engineers at repairs released.
    sys(12).SetCondition(10);
    // The compartment is noted before the renewal, because a newly made system record stands in
    // none and would have to be bound again.
    Compartment* where = sys(12).GetCompartment();
    rec_.FlightCraft[1].Systems[3].SetCondition(5);
    rec_.FlightCraft[2].Status = CRAFT_DESTROYED;
    rec_.DestroyShuttle(0);
    drone(2).Status = CRAFT_DESTROYED;
    // A duty number up to 736 is the index of the system under repair, here the damaged system 12.
    rec_.SetCrewDuty(17, 12);
    rec_.SetCrewDuty(37, 793);
    rec_.SetCrewDuty(38, 800);
    rec_.MaintenanceCommand(2);
    EXPECT_EQ(sys(12).Condition(), 100);
    EXPECT_EQ(sys(12).GetCompartment(), where) << "it stays where it stands";
    EXPECT_EQ(rec_.FlightCraft[1].Systems[3].Condition(), 100);
    EXPECT_EQ(rec_.FlightCraft[2].Status, CRAFT_READY);
    EXPECT_EQ(shuttle(0).Status, CRAFT_READY);
    EXPECT_TRUE(stands_in(53, shuttle(0).Systems[0]));
    EXPECT_EQ(drone(2).Status, CRAFT_READY);
    EXPECT_EQ(rec_.GetCrewDuty(17), DUTY_NONE);
    EXPECT_EQ(rec_.GetCrewDuty(37), DUTY_NONE);
    EXPECT_EQ(rec_.GetCrewDuty(38), 800) << "readying fighter 8 is not released";

    // 3, 4, 6.
    rec_.MaintenanceCommand(3);
    EXPECT_EQ(rec_.LoadoutChoice, (std::array<uint8_t, 4>{5, 4, 3, 3}));
    rec_.Experience = 10;
    rec_.Status = 1;
    rec_.Violations = 12;
    rec_.Finances = 5;
    rec_.MaintenanceCommand(4);
    EXPECT_EQ(rec_.Experience, 200000);
    EXPECT_EQ(rec_.Status, 0);
    EXPECT_EQ(rec_.Violations, 0);
    EXPECT_EQ(rec_.Finances, 1000000000);
    // Starting above both figures shows that the command raises to a floor and doesn't simply set
    // or add.
    rec_.Experience = 300000;
    rec_.Finances = 2000000000;
    rec_.MaintenanceCommand(4);
    EXPECT_EQ(rec_.Experience, 300000) << "at least, never less";
    EXPECT_EQ(rec_.Finances, 2000000000);
    rec_.MaintenanceCommand(6);
    for (int item = 376; item <= 385; ++item) EXPECT_EQ(stock(item), 1) << item;

    // 5: the unlimited flag toggles and the empty launcher places fill.
    rec_.WeaponPodSlot.fill(kEmptySlot);
    // Place 7 is filled beforehand so that the run shows occupied places kept while the empty ones
    // get the item that belongs to their position.
    rec_.WeaponPodSlot[7] = 259;
    rec_.FlightCraft[0].WeaponSlot[4] = kEmptySlot;
    // The old value is kept because the command flips the flag: one run must change it, a second
    // must bring it back.
    const int16_t unlimited = rec_.Unlimited;
    rec_.MaintenanceCommand(5);
    EXPECT_NE(rec_.Unlimited, unlimited);
    EXPECT_EQ(rec_.WeaponPodSlot[0], 269);
    EXPECT_EQ(rec_.WeaponPodSlot[6], 277);
    EXPECT_EQ(rec_.WeaponPodSlot[7], 259);
    EXPECT_EQ(rec_.WeaponPodSlot[12], 275);
    EXPECT_EQ(rec_.WeaponPodSlot[19], 272);
    EXPECT_EQ(rec_.FlightCraft[0].WeaponSlot[4], fighter_loadout(rec_.FlightCraft[0].Mission, 4));
    rec_.MaintenanceCommand(5);
    EXPECT_EQ(rec_.Unlimited, unlimited);

    // 7: only in the arcade game.
    rec_.GameType = 0;
    // Mission 1 differs from the 7 the command gives, so an unwanted change with game type 0 would
    // show.
    rec_.FlightCraft[0].SetMission(1);
    rec_.MaintenanceCommand(7);
    EXPECT_EQ(rec_.FlightCraft[0].Mission, 1);
    rec_.GameType = 2;
    rec_.MaintenanceCommand(7);
    EXPECT_EQ(rec_.FlightCraft[0].Mission, 7);
}

}  // namespace
