// The launch and loadout pages' rules over a new commander of the sample carrier (8 fighters,
// 4 shuttles, 4 ground vehicles): the launch page's lines per kind and status, pilots and
// readying engineers, weapon loading against stock, slots and the unlimited flag, replacement
// offers, the craft holds, a shuttle's loaded vehicle and drone, boarding and the drone's cargo.
// Each case prepares the record state it needs, so the rules hold whatever the fleet services do.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "frontend/logistix.h"
#include "frontend/tac_craft.h"
#include "frontend/tactical.h"
#include "player/crew_member.h"
#include "player/player.h"
#include "career_suite.h"

namespace {

// The value that stands for an empty place: FindFcPilot and FindFcCopilot return it for a seat
// nobody holds, and a crew list carries it in a place that has been left.
constexpr int kNobody = 255;

// Each test starts from the state quiet() prepares. The table tests that need a fresh record for
// each case call quiet() again inside their loop, so a seat taken or a stock changed in one case
// can't decide the next.
class TacCraftRules : public CareerSuite {
protected:
    void SetUp() override {
        CareerSuite::SetUp();
        // A fatal assertion returns just from the function it stands in, so the failure has to be
        // asked for here. Without this check quiet() would run on after a setup that failed.
        if (HasFatalFailure()) return;
        quiet();
    }
    // Starts a new commander and then overwrites what the rules under test read. Cases reach
    // records through p() after calling this, because p() reads gamer afresh each time.
    void quiet() {
        new_commander("JANE ROE");
        if (HasFatalFailure()) return;
        PlayerRecord& p = *gamer;
        // A quiet ship: everyone present off duty without history, every craft ready and aboard,
        // nothing loaded, no readying, no launcher or hold loads, the market's flag off.
        quiet_crew_and_craft(p);
        for (auto& s : p.Shuttles) {
            s.LoadedDrone = kNoCraftLoaded;
            s.Cargo.fill(0);
        }
        for (auto& f : p.FlightCraft) f.WeaponSlot.fill(kEmptySlot);
        for (auto& v : p.GroundVehicles) {
            v.Load.fill(0);
            v.WeaponSlot.fill(kEmptySlot);
        }
        // Item and amount of a drone's cargo are paired by slot, so both are cleared: kEmptySlot
        // marks the slot free and the amount goes to 0 with it.
        for (auto& d : p.Drones) {
            d.Status = CRAFT_READY;
            d.CargoItem.fill(kEmptySlot);
            d.CargoAmount.fill(0);
        }
        p.WeaponPodSlot.fill(kEmptySlot);
        p.ProbeSlot.fill(kEmptySlot);
        p.MineSlot.fill(kEmptySlot);
        p.ProbeSlotState.fill(0);
        // With the flag off, loading takes a unit from stock and unloading returns one. With it
        // on, the stock stays as it was in both directions, which the weapon cases test
        // separately.
        p.Unlimited = 0;
        // Condition 0 of system 58 is what makes the replacement of a shuttle or a vehicle be
        // refused. Full condition here leaves those offers to the stock alone until a case damages
        // it.
        p.GetSystemRecord(58).SetCondition(100);
    }
    PlayerRecord& p() { return *gamer; }
    // Gives the indices in first to first + count - 1 whose member exists and is present. The list
    // can be shorter than count, or empty, so callers assert its size before indexing into it.
    std::vector<int> present(int first, int count) {
        std::vector<int> out;
        for (int i = first; i < first + count; ++i)
            if (const CrewMember* m = p().GetCrewMember(i); m && m->IsPresent()) out.push_back(i);
        return out;
    }
    static std::vector<std::string> captions(const std::vector<LaunchLine>& lines) {
        std::vector<std::string> out;
        for (const auto& l : lines) out.push_back(l.caption);
        return out;
    }
    // Two items that the full bays decide: one kept outside the bays (below its own cap) that the ship
    // takes back, one it cannot.
    std::pair<int, int> fitting_and_refused() {
        // The bays stay full after the return. The hold and drone tests rely on that: they expect
        // the ship to go on refusing the second item until they give the bays room themselves.
        for (auto& b : p().BayFree) b = 0;
        int fits = -1, refused = -1;
        // The search ends as soon as both items are known. An item that isn't found stays -1,
        // which the callers catch with ASSERT_GE before using it as an index.
        for (int item = 0; item <= 385 && (fits < 0 || refused < 0); ++item) {
            // An item that takes no space couldn't show that a hold's free space shrinks, and one
            // above 50 would leave few units to a hold: at 50, ten units already fill 500.
            if (item_space(item) <= 0 || item_space(item) > 50) continue;
            // Asks about one more unit: 0 is read as accepted and a positive result as refused. A
            // negative result matches neither test, so such an item is passed over.
            const int over = p().CheckItemStockChange(item, 1);
            if (over == 0 && fits < 0) fits = item;
            if (over > 0 && refused < 0) refused = item;
        }
        return {fits, refused};
    }
};

// Kinds 1, 2 and 3 pick flight craft, shuttles and ground vehicles. The cases share one record
// without a reset, so each writes its craft's status before reading; fighter 1 goes from destroyed
// to ejected this way.
TEST_F(TacCraftRules, LaunchLinesPerKindAndStatus) {
    struct Case {
        const char* what;
        int kind, n, status;
        std::vector<std::string> captions;
        std::string status_text;
        bool reactor;
    };
    const std::vector<std::string> fighter = {"FLIGHT STATUS :", "FLIGHT ENGINEERS :", "ASSIGNMENT :", "AUTO ARM :",
                                              "PILOT :", "CO-PILOT :"};
    // A destroyed craft keeps its status line alone, whatever its kind. An ejected crew is a
    // separate status, yet the line shows the same word, DESTROYED, and drops the other captions
    // too.
    const Case cases[] = {
        {"ready fighter", 1, 2, CRAFT_READY, fighter, "READY", true},
        {"offline fighter", 1, 0, CRAFT_OFFLINE, fighter, "OFFLINE", true},
        {"destroyed fighter", 1, 1, CRAFT_DESTROYED, {"FLIGHT STATUS :"}, "DESTROYED", true},
        {"fighter whose crew ejected", 1, 1, CRAFT_EJECTED, {"FLIGHT STATUS :"}, "DESTROYED", true},
        {"ready shuttle", 2, 1, CRAFT_READY, {"FLIGHT STATUS :", "ASSIGNMENT :", "TOTAL CREW:"}, "READY", false},
        {"destroyed shuttle", 2, 0, CRAFT_DESTROYED, {"FLIGHT STATUS :"}, "DESTROYED", false},
        {"vehicle", 3, 3, CRAFT_READY, {"FLIGHT STATUS :", "ASSIGNMENT :", "TOTAL CREW:", "TOTAL MISSILES:"}, "READY", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        switch (c.kind) {
        case 1: p().FlightCraft[static_cast<size_t>(c.n)].Status = static_cast<int16_t>(c.status); break;
        case 2: p().Shuttles[static_cast<size_t>(c.n)].Status = static_cast<int16_t>(c.status); break;
        default: p().GroundVehicles[static_cast<size_t>(c.n)].Status = static_cast<int16_t>(c.status); break;
        }
        const auto lines = launch_status_lines(p(), c.kind, c.n);
        EXPECT_EQ(captions(lines), c.captions);
        // Has to be fatal, since the next line reads lines[0], which an empty list doesn't have.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].value, c.status_text);
        // The reactor charge is a flight craft's own line.
        const auto average = captions(launch_average_lines(p(), c.kind, c.n));
        // The charge line depends on the kind and not on the status: the destroyed and ejected
        // fighters still expect it once.
        EXPECT_EQ(std::count(average.begin(), average.end(), "REACTOR CHARGE :"), c.reactor ? 1 : 0);
    }
}

TEST_F(TacCraftRules, LaunchLineValues) {
    // A vehicle's missiles and the fighter's switches and seats.
    p().GroundVehicles[1].WeaponSlot[0] = 283;
    // Slots 0 and 5 leave a gap between them, so a count that stopped at the first empty slot
    // would give 1 and not 2. Reading the value through back() relies on TOTAL MISSILES: being a
    // vehicle's last line.
    p().GroundVehicles[1].WeaponSlot[5] = 283;
    EXPECT_EQ(launch_status_lines(p(), 3, 1).back().value, "2");
    FlightCraftRecord& f = p().FlightCraft[3];
    f.LoadoutMode = LOADOUT_MANUAL;
    f.ReactorCharge = 64;
    // Builds the lines anew on each call, so a change made through f or p() shows at the next
    // lookup. A caption found in neither list yields "(missing)", which fails as a readable
    // mismatch. It is spelled as a std::string because the returns of a lambda without a declared
    // type must agree.
    auto value = [&](const std::string& caption) {
        for (const auto& l : launch_status_lines(p(), 1, 3))
            if (l.caption == caption) return l.value;
        for (const auto& l : launch_average_lines(p(), 1, 3))
            if (l.caption == caption) return l.value;
        return std::string("(missing)");
    };
    EXPECT_EQ(value("AUTO ARM :"), "OFF");
    launch_auto_arm_flip(p(), 3);
    EXPECT_EQ(value("AUTO ARM :"), "ON");
    EXPECT_EQ(value("REACTOR CHARGE :"), "64%");
    EXPECT_EQ(value("PILOT :"), "<VACANT>");
    // A flight-craft duty is a base plus the craft's index, so this seats crew member 0, the
    // commander, as pilot of fighter 3. The line then shows the title in place of the vacancy
    // text.
    p().SetCrewDuty(0, DUTY_FC_PILOT + 3);
    EXPECT_EQ(value("PILOT :"), "COMMANDER");
    // A readying fighter shows its ready time beside the status.
    f.Status = CRAFT_READYING;
    EXPECT_FALSE(launch_status_lines(p(), 1, 3)[0].extra.empty());
    // Assignment steps wrap: missions at 7, shuttle orders at 9, vehicle orders at 4.
    f.Mission = 6;
    // Mission 6 is the last of seven, numbered from 0, so one step returns to 0. Shuttle order 8
    // does the same below as the last of nine.
    launch_assignment_step(p(), 1, 3);
    EXPECT_EQ(f.Mission, 0);
    p().Shuttles[0].Order = 8;
    launch_assignment_step(p(), 2, 0);
    EXPECT_EQ(p().Shuttles[0].Order, 0);
    p().GroundVehicles[0].Order = 2;
    launch_assignment_step(p(), 3, 0);
    // Order 2 moves to 3, the highest of four orders numbered from 0, so a step that reaches the
    // last value must not wrap yet.
    EXPECT_EQ(p().GroundVehicles[0].Order, 3);
}

TEST_F(TacCraftRules, OperationalAverageTruncatesAndStepsWrap) {
    const auto [first, count] = item_systems(1, 0);
    for (int i = 0; i < count; ++i) p().GetSystemRecord(first + i).SetCondition(100);
    p().GetSystemRecord(first).SetCondition(99);  // 1599 / 16 = 99.9
    // Rounding would show 100 here although one system is worn. Truncation keeps the figure below
    // 100 as long as a single system lacks a point.
    EXPECT_EQ(launch_operational_average(p(), 1, 0), 99);
    // The last argument is the number of choices. Stepping back from 0 has to give 7; a bare
    // remainder wouldn't do, since -1 % 8 is -1 in C++.
    EXPECT_EQ(launch_step(0, -1, 8), 7);
    EXPECT_EQ(launch_step(7, 1, 8), 0);
    EXPECT_EQ(launch_step(2, 1, 4), 3);
    EXPECT_EQ(launch_first_kind(), 1);
}

TEST_F(TacCraftRules, VehicleInAShuttleAwayCannotBeChanged) {
    EXPECT_TRUE(launch_changeable(p(), 3, 2));
    p().Shuttles[1].LoadedVehicle = 2;
    // The vehicle's own status stays ready. What locks it is the state of the shuttle whose
    // LoadedVehicle names it, so the check has to look at the carrier as well.
    p().Shuttles[1].Status = CRAFT_DEPLOYED;
    EXPECT_FALSE(launch_changeable(p(), 3, 2));
    p().FlightCraft[0].Status = CRAFT_DEPLOYED;
    EXPECT_FALSE(launch_changeable(p(), 1, 0));
}

TEST_F(TacCraftRules, PilotAssignment) {
    constexpr int f = 4;
    struct Case {
        const char* what;
        std::function<void(PlayerRecord&)> setup;
        // Counted from crew member 9, so slot 2 is member 11. Members 9 and 10 serve as the other
        // occupants in the setups and never collide with the one clicked.
        int pilot;          // slot clicked
        int expected_duty;  // its duty afterwards
    };
    // The pilot's seat is filled first, then the copilot's, and the commander in the pilot's seat
    // counts as taken. With both seats held, or with the clicked pilot on another duty, the duty
    // must stay what it was.
    const Case cases[] = {
        {"free craft: the pilot", [](PlayerRecord&) {}, 2, DUTY_FC_PILOT + f},
        {"pilot present: the copilot", [](PlayerRecord& r) { r.SetCrewDuty(9, DUTY_FC_PILOT + f); }, 2, DUTY_FC_COPILOT + f},
        {"commander flies it: the copilot", [](PlayerRecord& r) { r.SetCrewDuty(0, DUTY_FC_PILOT + f); }, 2,
         DUTY_FC_COPILOT + f},
        {"both seats taken: nothing",
         [](PlayerRecord& r) {
             r.SetCrewDuty(9, DUTY_FC_PILOT + f);
             r.SetCrewDuty(10, DUTY_FC_COPILOT + f);
         },
         2, kDutyOff},
        {"busy pilot: nothing", [](PlayerRecord& r) { r.SetCrewDuty(11, DUTY_MEDIBAY); }, 2, DUTY_MEDIBAY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        quiet();
        // Checked before the assignment, because an absent member 11 could leave the duty
        // unchanged and make the "nothing" cases pass for the wrong reason.
        ASSERT_TRUE(p().GetCrewMember(11)->IsPresent());
        c.setup(p());
        launch_assign_pilot(p(), f, c.pilot);
        EXPECT_EQ(p().GetCrewDuty(9 + c.pilot), c.expected_duty);
    }
}

TEST_F(TacCraftRules, PilotRemoval) {
    // Removing from a seat nobody holds reports false. The last argument chooses the seat: true
    // for the copilot, false for the pilot.
    EXPECT_FALSE(launch_remove_pilot(p(), 1, false));
    p().SetCrewDuty(0, DUTY_FC_PILOT + 1);
    p().SetCrewDuty(12, DUTY_FC_COPILOT + 1);
    EXPECT_TRUE(launch_remove_pilot(p(), 1, true));
    EXPECT_EQ(p().GetCrewDuty(12), kDutyOff);
    EXPECT_EQ(p().FindFcCopilot(1), kNobody);
    EXPECT_TRUE(launch_remove_pilot(p(), 1, false));
    EXPECT_EQ(p().GetCrewDuty(0), kDutyOff);
    EXPECT_EQ(p().FindFcPilot(1), kNobody);
    EXPECT_EQ(launch_pilot_craft_text(p(), 3), "");
    p().SetCrewDuty(12, DUTY_FC_COPILOT + 5);
    // Slot 3 is crew member 12, whose text was empty while off duty. The craft index 5 is shown
    // counted from 1, hence FC6.
    EXPECT_EQ(launch_pilot_craft_text(p(), 3), "FC6 COPILOT");
}

TEST_F(TacCraftRules, ReadyingAndRelease) {
    const auto engineers = present(37, 20);
    ASSERT_GE(engineers.size(), 3u);
    // Everyone starts on station, so the test can tell by duty alone who was taken: a readying
    // engineer carries DUTY_FC_READYING plus the craft's index, and the others keep
    // DUTY_ON_STATION.
    for (int i : engineers) p().SetCrewDuty(i, DUTY_ON_STATION);
    FlightCraftRecord& craft = p().FlightCraft[5];
    craft.Status = CRAFT_OFFLINE;
    const int available = launch_engineers_available(p());
    // A positive step adds an engineer and a negative one releases. The first engineer on an
    // offline craft also turns it to readying and starts its time at 30.
    launch_engineers(p(), 5, 1);
    EXPECT_EQ(craft.Status, CRAFT_READYING);
    EXPECT_EQ(craft.ReadyTimeLeft, 30);
    EXPECT_EQ(launch_readiers(p(), 5), 1);
    EXPECT_EQ(launch_engineers_available(p()), available - 1);
    launch_engineers(p(), 5, 1);
    launch_engineers(p(), 5, 1);  // two at most
    EXPECT_EQ(launch_readiers(p(), 5), 2);
    // Engineers are taken in crew order, so the first two present hold the places. The third
    // request found the craft full and must have left engineers[2] alone.
    EXPECT_EQ(p().GetCrewDuty(engineers[0]), DUTY_FC_READYING + 5);
    EXPECT_EQ(p().GetCrewDuty(engineers[1]), DUTY_FC_READYING + 5);
    EXPECT_EQ(p().GetCrewDuty(engineers[2]), DUTY_ON_STATION);
    // Release frees both places, not the first one twice.
    launch_engineers(p(), 5, -1);
    EXPECT_EQ(launch_readiers(p(), 5), 0);
    EXPECT_EQ(p().GetCrewDuty(engineers[0]), DUTY_ON_STATION);
    EXPECT_EQ(p().GetCrewDuty(engineers[1]), DUTY_ON_STATION);
    // Off-duty engineers are taken when nobody is on station; busy ones never.
    for (int i : engineers) p().SetCrewDuty(i, DUTY_MEDIBAY);
    // Now a single engineer is free, and merely off duty. The first request takes that one; the
    // second finds only members in the medibay, so the count stays at 1.
    p().SetCrewDuty(engineers[2], kDutyOff);
    launch_engineers(p(), 6, 1);
    EXPECT_EQ(p().GetCrewDuty(engineers[2]), DUTY_FC_READYING + 6);
    launch_engineers(p(), 6, 1);
    EXPECT_EQ(launch_readiers(p(), 6), 1);
}

TEST_F(TacCraftRules, WeaponLoadAndUnload) {
    // One load or unload of one unit. The stock is what the case starts with, and the two last
    // fields are the stock and the number of that item loaded afterwards. An empty message doesn't
    // mean success: several refusals are silent, so the numbers decide.
    struct Case {
        const char* what;
        int weapons, n, item, stock;
        bool unlimited;
        std::function<void(PlayerRecord&)> setup;
        bool load;
        std::string message;
        int stock_after, loaded_after;
    };
    auto none = [](PlayerRecord&) {};
    // The slots are filled with the same item that the case tries to load, which is why its loaded
    // count is 10 and not 0 after the refusal.
    auto mines_full = [](PlayerRecord& r) {
        for (int s = 0; s < 10; ++s) r.SetMineSlot(s, 284);
    };
    // The inner lambda is stored in the table and runs long after this call has returned, so it
    // captures launched by value; a reference to the parameter would dangle.
    auto probe_in = [](bool launched) {
        return [launched](PlayerRecord& r) {
            r.SetProbeSlot(0, 196);
            if (launched) r.MarkProbeLaunched(0);
        };
    };
    auto fighter_armed = [](PlayerRecord& r) { r.FlightCraft[2].WeaponSlot[5] = 257; };
    auto bays_full = [](PlayerRecord& r) {
        r.SetWeaponPodSlot(3, 260);
        for (auto& b : r.BayFree) b = 0;
    };
    // Unlimited stops the stock from being used up, but it doesn't create any: stock 0 loads
    // nothing with the flag on. In the other direction a full bay keeps the weapon in its slot, so
    // a refused unload must lose neither the unit nor the stock.
    const Case cases[] = {
        {"pod from stock", kWeaponPods, 0, 260, 3, false, none, true, "", 2, 1},
        {"stock 0 loads nothing", kWeaponPods, 0, 260, 0, false, none, true, "", 0, 0},
        {"stock 0 while unlimited loads nothing", kWeaponPods, 0, 260, 0, true, none, true, "", 0, 0},
        {"unlimited keeps the stock", kWeaponPods, 0, 260, 2, true, none, true, "", 2, 1},
        {"full mine slots", kWeaponMines, 0, 284, 4, false, mines_full, true, "INSUFFICIENT BAY SPACE", 4, 10},
        {"fighter weapon", kWeaponFighter, 2, 257, 1, false, none, true, "", 0, 1},
        {"vehicle missile", kWeaponVehicle, 1, 283, 5, false, none, true, "", 4, 1},
        {"nothing to unload", kWeaponPods, 0, 260, 1, false, none, false, "NOTHING TO UNLOAD", 1, 0},
        {"unload a probe", kWeaponProbes, 0, 196, 0, false, probe_in(false), false, "", 1, 0},
        {"a launched probe stays", kWeaponProbes, 0, 196, 0, false, probe_in(true), false, "", 0, 1},
        {"unlimited unload returns nothing", kWeaponProbes, 0, 196, 0, true, probe_in(false), false, "", 0, 0},
        {"stock change that does not fit", kWeaponPods, 0, 260, 0, false, bays_full, false, "", 0, 1},
        {"fighter, no stock", kWeaponFighter, 2, 257, 0, false, none, true, "", 0, 0},
        {"fighter, unlimited", kWeaponFighter, 2, 257, 2, true, none, true, "", 2, 1},
        {"fighter weapon back", kWeaponFighter, 2, 257, 1, false, fighter_armed, false, "", 2, 0},
        {"fighter weapon back while unlimited", kWeaponFighter, 2, 257, 1, true, fighter_armed, false, "", 1, 0},
        {"fighter weapon back into a full bay", kWeaponFighter, 2, 257, 1, false,
         [fighter_armed](PlayerRecord& r) {
             fighter_armed(r);
             for (auto& b : r.BayFree) b = 0;
         },
         false, "", 1, 1},
        {"fighter, all slots taken", kWeaponFighter, 2, 257, 3, false,
         [](PlayerRecord& r) { r.FlightCraft[2].WeaponSlot.fill(260); }, true, "INSUFFICIENT BAY SPACE", 3, 0},
        {"vehicle missile back", kWeaponVehicle, 1, 283, 0, false,
         [](PlayerRecord& r) { r.GroundVehicles[1].WeaponSlot[4] = 283; }, false, "", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        quiet();
        p().Stock[static_cast<size_t>(c.item)] = static_cast<uint16_t>(c.stock);
        // The free space is worked out from the stock just set, so it comes after it. The case's
        // setup must follow: bays_full writes zeros to BayFree, and a later recompute would put
        // the room back.
        p().RecomputeBaySpace();
        p().Unlimited = c.unlimited ? 1 : 0;
        c.setup(p());
        // Read after the setup and before the step. The second half uses it to seed the loadout's
        // quantity and to tell whether the step should report a change.
        const int loaded_before = weapon_loaded(p(), c.weapons, c.n, c.item);
        const LoadResult r = c.load ? weapon_load(p(), c.weapons, c.n, c.item) : weapon_unload(p(), c.weapons, c.n, c.item);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(p().GetItemStock(c.item), c.stock_after);
        EXPECT_EQ(weapon_loaded(p(), c.weapons, c.n, c.item), c.loaded_after);
        // The loadout screen's part covers fighters and vehicles, so pods, probes and mines end
        // here.
        if (c.weapons != kWeaponFighter && c.weapons != kWeaponVehicle) continue;

        // The logistics loadout's plus and minus on the same craft follow the same rules.
        SCOPED_TRACE("logistics loadout");
        // The first half has already moved a unit, so the same starting state is built again
        // before the other screen's functions are tried on it.
        quiet();
        p().Stock[static_cast<size_t>(c.item)] = static_cast<uint16_t>(c.stock);
        p().RecomputeBaySpace();
        p().Unlimited = c.unlimited ? 1 : 0;
        c.setup(p());
        // loadout_step and loadout_plus_lit take just the item; the craft comes from these two
        // record fields. Group 1 is the fighters and 3 the ground vehicles, with an index inside
        // the group.
        p().PlayerCraftGroup = c.weapons == kWeaponFighter ? 1 : 3;
        p().PlayerCraftIndex = static_cast<int16_t>(c.n);
        // The quantity is held in the loadout's state and not in the player record, so it is set
        // to match what the craft carries. The step must then keep it equal to the real count.
        logistix_state().quantity = loaded_before;
        // The plus is lit when there is stock and a slot to put it in. With stock 3 and every
        // fighter slot taken it stays dark, because the load would answer with the space message.
        if (c.load) EXPECT_EQ(loadout_plus_lit(c.item), c.message.empty() && c.stock > 0);
        EXPECT_EQ(loadout_step(c.item, c.load ? 1 : -1), c.loaded_after != loaded_before);
        EXPECT_EQ(p().GetItemStock(c.item), c.stock_after);
        EXPECT_EQ(weapon_loaded(p(), c.weapons, c.n, c.item), c.loaded_after);
        EXPECT_EQ(logistix_state().quantity, c.loaded_after);
    }
}

TEST_F(TacCraftRules, ReplacementOffers) {
    struct Case {
        const char* what;
        int kind, n, status, item, stock;
        std::function<void(PlayerRecord&)> setup;
        std::vector<std::string> lines;
        bool button;
    };
    auto none = [](PlayerRecord&) {};
    // 255 in FighterBay marks a bay without a fighter; another value is the index of the fighter
    // that owns it.
    auto free_bay = [](PlayerRecord& r) { r.FighterBay[6] = 255; };
    auto bays_taken = [](PlayerRecord& r) {
        for (int i = 0; i < 8; ++i) r.FighterBay[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    };
    // Bay i belongs to system 34 + i, so bay 6 is system 40. A bay whose system is at 0 can't take
    // a replacement even though it is free.
    auto free_bay_destroyed = [](PlayerRecord& r) {
        r.FighterBay[6] = 255;
        r.GetSystemRecord(34 + 6).SetCondition(0);
    };
    auto launch_bay_lost = [](PlayerRecord& r) { r.GetSystemRecord(58).SetCondition(0); };
    // The item is the stock entry that a replacement is taken from, and n counts from 0 while the
    // texts count from 1: fighter 6 reads FC  7. An ejected crew blocks the replacement even with
    // a spare and a free bay.
    const Case cases[] = {
        {"fighter, spare and a free bay", 1, 6, CRAFT_DESTROYED, 168, 1, free_bay, {"FC  7 - DESTROYED", "REPLACE FC"}, true},
        {"fighter, no free bay", 1, 6, CRAFT_DESTROYED, 168, 1, bays_taken,
         {"FC  7 - DESTROYED", "NO BAY AVAILABLE FOR REPLACEMENT"}, false},
        {"fighter, the free bay destroyed", 1, 6, CRAFT_DESTROYED, 168, 1, free_bay_destroyed,
         {"FC  7 - DESTROYED", "NO BAY AVAILABLE FOR REPLACEMENT"}, false},
        {"fighter, no spare", 1, 6, CRAFT_DESTROYED, 168, 0, free_bay, {"FC  7 - DESTROYED", "NO REPLACEMENT AVAILABLE"}, false},
        {"crew ejected, spare", 1, 2, CRAFT_EJECTED, 168, 1, free_bay, {"FC  3 CREW HAS EJECTED", "RECOVER POD BEFORE REPLACING FC"},
         false},
        {"crew ejected, no spare", 1, 2, CRAFT_EJECTED, 168, 0, free_bay, {"FC  3 CREW HAS EJECTED"}, false},
        {"shuttle", 2, 1, CRAFT_DESTROYED, 225, 2, none, {"SC  2 - DESTROYED", "REPLACE SHUTTLE"}, true},
        {"shuttle, launch bay lost", 2, 1, CRAFT_DESTROYED, 225, 2, launch_bay_lost,
         {"SC  2 - DESTROYED", "SHUTTLE LAUNCH BAY TOO DAMAGED FOR REPLACEMENT"}, false},
        {"vehicle", 3, 0, CRAFT_DESTROYED, 98, 1, none, {"OC  1 - DESTROYED", "REPLACE FROM INVENTORY"}, true},
        {"vehicle, launch bay lost", 3, 0, CRAFT_DESTROYED, 98, 1, launch_bay_lost,
         {"OC  1 - DESTROYED", "Shuttle Launch Bay Destroyed"}, false},
        {"vehicle, no spare", 3, 0, CRAFT_DESTROYED, 98, 0, none, {"OC  1 - DESTROYED", "NO REPLACEMENT AVAILABLE"}, false},
        {"drone", 5, 3, CRAFT_DESTROYED, 188, 1, none, {"DRONE  4 - DESTROYED", "REPLACE FROM INVENTORY"}, true},
        {"a ready craft is offered nothing", 2, 1, CRAFT_READY, 225, 2, none, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        quiet();
        const size_t n = static_cast<size_t>(c.n);
        if (c.kind == 1) p().FlightCraft[n].Status = static_cast<int16_t>(c.status);
        if (c.kind == 2) p().Shuttles[n].Status = static_cast<int16_t>(c.status);
        if (c.kind == 3) p().GroundVehicles[n].Status = static_cast<int16_t>(c.status);
        if (c.kind == 5) p().Drones[n].Status = static_cast<int16_t>(c.status);
        p().Stock[static_cast<size_t>(c.item)] = static_cast<uint16_t>(c.stock);
        p().RecomputeBaySpace();
        c.setup(p());
        // The offer is read before replace_craft runs, since a replacement clears the destroyed
        // status and with it the lines.
        const ReplacementOffer o = replacement_offer(p(), c.kind, c.n);
        EXPECT_EQ(o.lines, c.lines);
        EXPECT_EQ(o.button, c.button);
        // The button and the action must agree: where no button is offered the call returns false
        // and the stock stays, and where one is offered exactly one unit leaves the stock.
        EXPECT_EQ(replace_craft(p(), c.kind, c.n), c.button);
        EXPECT_EQ(p().GetItemStock(c.item), c.button ? c.stock - 1 : c.stock);
        if (c.button) {
            EXPECT_FALSE(craft_destroyed(p(), c.kind, c.n));
            EXPECT_TRUE(replacement_offer(p(), c.kind, c.n).lines.empty());
        }
    }
    // The replaced fighter has a bay.
    quiet();
    p().FlightCraft[6].Status = CRAFT_DESTROYED;
    for (int i = 0; i < 8; ++i) p().FighterBay[static_cast<size_t>(i)] = i == 6 ? 255 : static_cast<uint8_t>(i);
    p().Stock[168] = 1;
    ASSERT_TRUE(replace_craft(p(), 1, 6));
    // Exactly one entry must name fighter 6. None would leave it without a bay, and two would let
    // it hold a bay that another craft needs.
    EXPECT_EQ(std::count(p().FighterBay.begin(), p().FighterBay.end(), 6), 1);
}

TEST_F(TacCraftRules, HoldLoadUnloadAndMessages) {
    const auto [fits, refused] = fitting_and_refused();
    ASSERT_GE(fits, 0);
    ASSERT_GE(refused, 0);
    // Kind 2 is a shuttle's hold, 3 a vehicle's and 4 the cargo hold that AdjustCargoHold fills.
    // The last is reached with index 0, the others here with craft 1.
    for (int kind : {2, 3, 4}) {
        SCOPED_TRACE(kind);
        const int n = kind == 4 ? 0 : 1;
        EXPECT_EQ(hold_unload_all(p(), kind, n).message, "NO CARGO TO UNLOAD");
        // Loading takes one unit of stock; stock 0 loads nothing.
        p().Stock[static_cast<size_t>(fits)] = 2;
        const int space = hold_free(p(), kind, n);
        EXPECT_TRUE(hold_load(p(), kind, n, fits).changed);
        EXPECT_EQ(p().GetItemStock(fits), 1);
        EXPECT_EQ(hold_amount(p(), kind, n, fits), 1);
        EXPECT_EQ(hold_free(p(), kind, n), space - item_space(fits));
        p().Stock[static_cast<size_t>(refused)] = 0;
        EXPECT_FALSE(hold_load(p(), kind, n, refused).changed);
        // Unloading back: the full ship refuses the other item.
        if (kind == 4) p().AdjustCargoHold(refused, 1);
        else if (kind == 2) p().Shuttles[1].Cargo[static_cast<size_t>(refused)] = 3;
        else p().GroundVehicles[1].Load[static_cast<size_t>(refused)] = 3;
        // The amount is read and not written as a constant because it differs by kind: one unit in
        // the cargo hold, three in a shuttle or a vehicle.
        const int held = hold_amount(p(), kind, n, refused);
        EXPECT_FALSE(hold_unload(p(), kind, n, refused).changed);
        EXPECT_EQ(hold_amount(p(), kind, n, refused), held);
        // Unload all moves what fits and says the rest stayed.
        const LoadResult all = hold_unload_all(p(), kind, n);
        EXPECT_EQ(all.message, "INSUFFICIENT SPACE TO UNLOAD ALL ITEMS");
        EXPECT_EQ(hold_amount(p(), kind, n, fits), 0);
        EXPECT_EQ(p().GetItemStock(fits), 2);
        EXPECT_EQ(hold_amount(p(), kind, n, refused), held);
        // With room again everything goes.
        for (auto& b : p().BayFree) b = 10000;
        EXPECT_EQ(hold_unload_all(p(), kind, n).message, "ALL ITEMS UNLOADED");
        EXPECT_FALSE(hold_any(p(), kind, n));
        // Fills the bays again, because the next kind expects the ship to refuse the second item
        // as this one did.
        for (auto& b : p().BayFree) b = 0;
    }
    // A hold without room for one more unit.
    p().GroundVehicles[0].Load[static_cast<size_t>(fits)] = static_cast<int16_t>(500 / std::max(1, item_space(fits)));
    p().Stock[static_cast<size_t>(fits)] = 1;
    // Whole-number division leaves less room than one more unit needs. In a hold of 500 with an
    // item of 30, 16 units take 480 and 20 remain. The assertion confirms this for the item found
    // before the refusal is tested.
    ASSERT_LT(hold_free(p(), 3, 0), item_space(fits));
    EXPECT_EQ(hold_load(p(), 3, 0, fits).message, "INSUFFICIENT SPACE AVAILABLE");
    EXPECT_EQ(p().GetItemStock(fits), 1);
}

TEST_F(TacCraftRules, ShuttleLoadsVehicleAndDrone) {
    // A vehicle in another shuttle moves; one on board is swapped without the space test.
    p().Shuttles[0].LoadedVehicle = 2;
    // Loading a vehicle that sits in shuttle 0 must also clear that shuttle's slot, or the same
    // vehicle would be in two places.
    LoadResult r = shuttle_load_vehicle(p(), 1, 2);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(p().Shuttles[0].LoadedVehicle, kNoCraftLoaded);
    EXPECT_EQ(p().Shuttles[1].LoadedVehicle, 2);
    EXPECT_NE(r.message.find(" LOADED"), std::string::npos);
    p().Shuttles[1].Cargo[0] = 2000;  // a full hold
    EXPECT_TRUE(shuttle_load_vehicle(p(), 1, 3).changed);
    EXPECT_EQ(p().Shuttles[1].LoadedVehicle, 3);
    // An empty slot needs 750 units.
    EXPECT_EQ(shuttle_load_drone(p(), 1, 0).message, "INSUFFICIENT CARGO SPACE AVAILABLE");
    EXPECT_EQ(p().Shuttles[1].LoadedDrone, kNoCraftLoaded);
    p().Shuttles[1].Cargo[0] = 0;
    EXPECT_EQ(shuttle_load_drone(p(), 1, 0).message, "DRONE  1  LOADED");
    EXPECT_EQ(drone_carrier(p(), 0), 1);
    EXPECT_EQ(drone_place_text(p(), 0), "DRONE 1 IS LOADED IN SHUTTLE 2");
    p().Drones[2].Status = CRAFT_DESTROYED;
    // The refused drone must not push out the one on board: the unload that follows, asked for
    // with -1, still names drone 1.
    EXPECT_EQ(shuttle_load_drone(p(), 1, 2).message, "DRONE  3  IS UNAVAILABLE");
    EXPECT_EQ(shuttle_load_drone(p(), 1, -1).message, "DRONE  1  UNLOADED");
    EXPECT_EQ(drone_place_text(p(), 0), "DRONE 1 IS AVAILABLE");
    // A destroyed vehicle is dropped.
    p().GroundVehicles[3].Status = CRAFT_DESTROYED;
    shuttle_drop_destroyed(p(), 1);
    EXPECT_EQ(p().Shuttles[1].LoadedVehicle, kNoCraftLoaded);
}

TEST_F(TacCraftRules, BoardingByDutyAndCraftState) {
    const auto marines = present(77, 40);
    ASSERT_GE(marines.size(), 1u);
    const int m = marines[0];
    struct Case {
        const char* what;
        int duty;
        std::function<void(PlayerRecord&)> setup;
        bool boards;
    };
    auto none = [](PlayerRecord&) {};
    // The duty a member already holds decides whether they may be taken. A seat or place in a
    // craft that is at home can be given up; one in a craft that is away can't. The shuttle being
    // boarded has to be ready as well, whatever the member's duty.
    const Case cases[] = {
        {"on station", DUTY_ON_STATION, none, true},
        {"off duty", kDutyOff, none, true},
        {"pilot duty of a fighter aboard", DUTY_FC_PILOT + 2, none, true},
        {"pilot duty of a fighter away", DUTY_FC_PILOT + 2, [](PlayerRecord& r) { r.FlightCraft[2].Status = CRAFT_DEPLOYED; },
         false},
        {"copilot duty of a fighter away", DUTY_FC_COPILOT + 2, [](PlayerRecord& r) { r.FlightCraft[2].Status = CRAFT_DEPLOYED; },
         false},
        {"further flight-craft duty", 780, none, false},
        {"at a base", DUTY_AT_BASE, none, false},
        {"another shuttle at home", DUTY_SHUTTLE + 3, none, true},
        {"another shuttle away", DUTY_SHUTTLE + 3, [](PlayerRecord& r) { r.Shuttles[3].Status = CRAFT_DEPLOYED; }, false},
        {"further shuttle duty, shuttle destroyed", 866, [](PlayerRecord& r) { r.Shuttles[3].Status = CRAFT_DESTROYED; }, false},
        {"this craft deployed", DUTY_ON_STATION, [](PlayerRecord& r) { r.Shuttles[1].Status = CRAFT_DEPLOYED; }, false},
        {"this craft offline", DUTY_ON_STATION, [](PlayerRecord& r) { r.Shuttles[1].Status = CRAFT_OFFLINE; }, false},
        {"not present", DUTY_ON_STATION, [m](PlayerRecord& r) { r.GetCrewMember(m)->ClearFlag(CREW_PRESENT); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        quiet();
        // The duty is written straight into the record, so codes such as 780 and 866 can be tried
        // exactly as given.
        p().GetCrewMember(m)->Duty = static_cast<int16_t>(c.duty);
        c.setup(p());
        // The list is built after the setup and handed to crew_board, which has to change it and
        // the member's duty together. A refusal must leave both alone.
        std::vector<int> places = crew_places(p(), 2, 1);
        EXPECT_EQ(crew_board(p(), 2, 1, places, m), c.boards);
        EXPECT_EQ(p().GetCrewDuty(m), c.boards ? DUTY_SHUTTLE + 1 : c.duty);
        EXPECT_EQ(std::count(places.begin(), places.end(), m), c.boards ? 1 : 0);
    }
    // A member aboard takes no second place; leaving frees it; a full vehicle takes nobody.
    quiet();
    std::vector<int> places = crew_places(p(), 3, 0);
    ASSERT_EQ(places.size(), 4u);
    // Also bounded by the number of marines present, since only one is guaranteed by the assertion
    // at the top.
    for (size_t k = 0; k < 4 && k < marines.size(); ++k) EXPECT_TRUE(crew_board(p(), 3, 0, places, marines[k]));
    EXPECT_FALSE(crew_board(p(), 3, 0, places, marines[0]));
    // A list built anew from the record must equal the one kept through the boardings, place by
    // place. A difference would move members around when the page is opened again.
    EXPECT_EQ(crew_places(p(), 3, 0), places);
    if (marines.size() > 4) {
        EXPECT_FALSE(crew_board(p(), 3, 0, places, marines[4]));
    }
    EXPECT_TRUE(crew_leave(p(), 3, 0, places, marines[0]));
    EXPECT_EQ(p().GetCrewDuty(marines[0]), DUTY_ON_STATION);
    EXPECT_EQ(places[0], kNobody);
    // Leaving twice reports false, since the first call has already freed the place and set the
    // duty back to on station.
    EXPECT_FALSE(crew_leave(p(), 3, 0, places, marines[0]));
    // The transporter's ten places.
    std::vector<int> team = crew_places(p(), 4, 0);
    EXPECT_EQ(team.size(), 10u);
    EXPECT_TRUE(crew_board(p(), 4, 0, team, marines[0]));
    // The transporter's duty carries no index, unlike a shuttle's, which adds the craft's number
    // to its base.
    EXPECT_EQ(p().GetCrewDuty(marines[0]), DUTY_TRANSPORTER);
}

TEST_F(TacCraftRules, DroneUnloadIntoAFullShip) {
    const auto [fits, refused] = fitting_and_refused();
    ASSERT_GE(fits, 0);
    ASSERT_GE(refused, 0);
    // The refused item lies in slot 0 and the fitting one in slot 2, so the unloading has to go on
    // past a refusal and an empty slot to reach it.
    DroneRecord& d = p().Drones[1];
    d.CargoItem[0] = static_cast<int16_t>(refused);
    d.CargoAmount[0] = 4;
    d.CargoItem[2] = static_cast<int16_t>(fits);
    d.CargoAmount[2] = 3;
    const int stock = p().GetItemStock(fits);
    const LoadResult r = drone_unload(p(), 1);
    EXPECT_EQ(r.message, "INSUFFICIENT SPACE TO STORE ALL CARGO");
    EXPECT_EQ(d.CargoItem[0], refused);
    EXPECT_EQ(d.CargoAmount[0], 4);
    // An emptied slot gives up its item as well as its amount. All three units reach the stock,
    // while slot 0 keeps its four.
    EXPECT_EQ(d.CargoItem[2], kEmptySlot);
    EXPECT_EQ(d.CargoAmount[2], 0);
    EXPECT_EQ(p().GetItemStock(fits), stock + 3);
    // Jettisoning needs no room on the ship, so it also clears the item that the full bays had
    // refused.
    drone_jettison(p(), 1);
    EXPECT_EQ(d.CargoTotal(), 0);
    EXPECT_TRUE(std::all_of(d.CargoItem.begin(), d.CargoItem.end(), [](int16_t i) { return i == kEmptySlot; }));
    d.Status = CRAFT_DEPLOYED;
    EXPECT_EQ(drone_place_text(p(), 1), "DRONE 2 is DEPLOYED");
}

}  // namespace

namespace {

// The loadout strip's band through a walk of the levels: the kinds (one tall picture), a kind's
// strip of shorter craft pictures with the kinds' fifth beside it, a craft's functions (shorter
// still, wider), and back. Before each slide the band put back to the background holds all of the
// band the strip before covered, so no edge of a taller or wider strip stays on screen.
TEST(LoadoutStrip, EachSlideClearsTheWholeBandOfTheStripBefore) {
    // A band reaches from the left edge to the strip's right end, so its columns are the start
    // column plus the width: 78 + 484 = 562.
    constexpr int kColumn = 78, kWidth = 484;
    struct Step {
        const char* what;
        int rows, columns, above;  // the strip's picture and the level above's (0: none)
        LoadoutBand band;          // the band it covers
    };
    // The band is as tall as the taller of the strip and the level above: 30 rows beside 48 give
    // 48, and without a level above 20 stays 20. The 520 wide craft strip reaches column 598.
    const Step steps[] = {
        {"kinds", 48, kWidth, 0, {48, kColumn + kWidth}},
        {"flight craft, kinds beside", 30, kWidth, 48, {48, kColumn + kWidth}},
        {"one craft", 20, 520, 48, {48, kColumn + 520}},
        {"functions without the level above", 20, kWidth, 0, {20, kColumn + kWidth}},
        {"back to the kinds", 48, kWidth, 0, {48, kColumn + kWidth}},
        {"a short strip after the tall one", 12, kWidth, 0, {12, kColumn + kWidth}},
    };
    LoadoutBand previous;
    for (const Step& s : steps) {
        const LoadoutStripBands b = loadout_strip_bands(previous, kColumn, s.rows, s.columns, s.above);
        EXPECT_EQ(b.band.rows, s.band.rows) << s.what;
        EXPECT_EQ(b.band.columns, s.band.columns) << s.what;
        // Going from one craft to its functions shrinks the band from 48 by 598 to 20 by 562.
        // Clearing just the new band would leave 28 rows and 36 columns of the old strip, so the
        // cleared area must cover both bands.
        EXPECT_GE(b.clear.rows, previous.rows) << s.what;
        EXPECT_GE(b.clear.columns, previous.columns) << s.what;
        EXPECT_GE(b.clear.rows, b.band.rows) << s.what;
        EXPECT_GE(b.clear.columns, b.band.columns) << s.what;
        // The covered band is carried on, not the cleared one. What was cleared beyond it is
        // background already, and carrying it would keep every later clear as large as the largest
        // strip so far.
        previous = b.band;
    }
}

}  // namespace
