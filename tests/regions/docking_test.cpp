// The dock command, landing clearance and holding patterns, recovery and the base arrivals, on a
// small region (XC1Z with the headquarters station) and the fleet records. Crew messages are read
// back from the game log, where every post is traced.
#include "regions/docking.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "support/gamefix.h"
#include "player/assetmgr.h"
#include "player/crew_member.h"
#include "player/player.h"
#include "regions/base_table.h"
#include "regions/region.h"
#include "regions/script_handlers.h"
#include "regions/visitors.h"
#include "world/fleet_craft.h"
#include "world/objrefs.h"
#include "support/support.h"

namespace {

// A carrier with four fighter bays and its launch control listed, for the landings of fighters.
constexpr const char* kFighterCarrier = R"(
CLASS
{
    ASSET     { CARRIER, dock carrier, DOCKCARRIER, dockcarrier.3d, 1 }
    POWER     { launch control, 5, 0 }
    CRAFTS    { fighter, interceptor, dockfighter.3d, 0, 4 }
}
CLASS
{
    ASSET     { fighter, interceptor, DOCKFIGHTER, dockfighter.3d, 0 }
}
)";

// The game log into a temporary file at a level (0: the log counts as closed but still records).
using Log = testsupport::CapturedLog;

// Sets up a one-region world in which the command craft floats near two stations at the origin,
// and gives each test the same starting state in the globals PlayerCraft, gamer, the screens and
// the fleet records. The fixture owns the player, the region and the three objects; the globals
// and the region's list only point at them, so TearDown has to cut those pointers before the
// members die. A typical test sets selected_target on a craft, calls asset_dock and reads the
// outcome from ActiveScreen, the log and the records.
class Docking : public ::testing::Test {
protected:
    void SetUp() override {
        fleet_craft_records_init();
        docking_reset();
        region_record_clear(space);
        space.name = "XC1Z";
        space.structures.resize(2);
        space.structures[0].kind = 8;
        space.structures[0].name = "VIDEZOHQ";
        space.structures[0].object = &hq;
        space.structures[1].kind = 8;
        space.structures[1].name = "Brisk Watch";
        space.structures[1].object = &fort;
        // All three look like ordinary dynamic objects of the region, but no structure points at
        // wreck. That alone makes it an undockable target in the sorting and refusal tests.
        for (DynamicObject* s : {&hq, &fort, &wreck}) {
            s->flags |= kFlagRegionObject | kFlagDynamic;
            s->region = &space;
            s->radius = 100;
        }
        hq.position = {0, 0, 0};
        fort.position = {0, 0, 0};
        gamer = &player;
        player.PowerLevel[19] = 5;  // no asset class: consumer 14 reads entry 19
        // Systems 34, 35 and 55 at 100 keep landing clearance immediate. Tests that want a holding
        // pattern lower them again, as the clearance table does.
        for (int s : {33 + 1, 33 + 2, 55}) player.GetSystemRecord(s).SetCondition(100);
        command().in_service = 1;
        command().region = &space;
        // At 300 from the stations the craft is inside the 650 limit that the two radii give (500
        // + 50 + 100), so a test that wants a range refusal has to move it.
        command().position = {0, 0, 300};
        command().radius = 50;
        PlayerCraft = &command();
        ActiveScreen = ReturnScreen = kScreenFlight;
    }
    void TearDown() override {
        game_log_set(nullptr, 0);
        space.objects = nullptr;
        space.structures.clear();
        // The fleet records outlive the fixture. Overwriting each one drops relations, tow links
        // and targets that still point at its members, and keeps them from reaching the next test.
        for (FleetCraftRecord& c : fleet_craft_records()) c = FleetCraftRecord{};
        fleet_craft_records_init();
        docking_reset();
        PlayerCraft = nullptr;
        gamer = nullptr;
        ActiveScreen = ReturnScreen = 0;
    }
    static FleetCraftRecord& command() { return fleet_craft(0); }
    // The player's ship carries fighters: four empty, sound bays and a powered launch control.
    void carry_fighters() {
        asset_manager().ParseClasses(kFighterCarrier);
        // An ASSERT in a helper returns only from the helper, so callers wrap carry_fighters in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(asset_manager().Problems().empty()) << asset_manager().Problems().front();
        player.AssetModel = "dockcarrier.3d";
        // Dropping the cached class makes GetAssetClass look up the model name just set. A class
        // cached earlier would otherwise still decide the bays and the power layout.
        player.AssetClassCache = nullptr;
        ASSERT_NE(player.GetAssetClass(), nullptr);
        // 255 marks a bay entry as empty, so a landing fighter finds room.
        player.FighterBay.fill(255);
        for (int s : {32, 33, 34, 35, 36, 37}) player.GetSystemRecord(s).SetCondition(100);
        launch_power(5);
    }
    // The entry goes through PowerPosition because the place of consumer 14 depends on the asset
    // class: it is 19 without a class and may differ with one. Set the class first, as
    // carry_fighters does, or the level lands in the wrong entry.
    void launch_power(int level) { player.PowerLevel[static_cast<size_t>(player.PowerPosition(14))] = static_cast<int16_t>(level); }
    // A fleet craft out in space, in the region's list.
    FleetCraftRecord& out(int slot, Vector3d at = {0, 0, 200}) {
        FleetCraftRecord& c = fleet_craft(slot);
        c.in_service = 1;
        c.position = at;
        c.radius = 10;
        // The record itself becomes a node of space.objects. A test that resets it must call
        // region_object_remove first, or the list would run through a wiped node.
        region_object_insert(space, &c, nullptr);
        return c;
    }
    // The fighter number counts from 0 here while fleet slots count from 1, so pilot(4) mans the
    // fighter in slot 5. The new member replaces whoever held the first pilot place.
    void pilot(int fighter) {
        auto m = std::make_unique<CrewMember>();
        m->SetFlag(CREW_PRESENT);
        m->Duty = static_cast<int16_t>(DUTY_FC_PILOT + fighter);
        player.Crew[static_cast<size_t>(kCrewPilots)] = std::move(m);
    }
    bool listed(const DynamicObject* o) const {
        for (RegionObject* p = space.objects; p; p = p->next)
            if (p == o) return true;
        return false;
    }

    PlayerRecord player;
    RegionRecord space;
    DynamicObject hq, fort, wreck;
};

// Two guards in one loop: the set rejects a name that differs from an earlier one only in case,
// and base_find must return the very index it was asked about. With a duplicate, a search could
// stop at the other entry and that base could not be reached by name.
TEST(BaseTable, NamesAreUniqueSoEveryBaseCanBeFound) {
    std::set<std::string> seen;
    for (size_t i = 0; i < base_table_size(); ++i) {
        std::string n = base_table()[i].name;
        for (char& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(seen.insert(n).second) << n << " is listed twice";
        EXPECT_EQ(base_find(base_table()[i].name), static_cast<int>(i)) << n;
    }
    EXPECT_EQ(base_find("videzohq"), 0) << "the lookup ignores case";
    EXPECT_STREQ(base_table()[0].region, "XC1Z");
    EXPECT_EQ(base_table()[0].station, 1);
    EXPECT_EQ(base_find("NOWHERE"), -1);
    EXPECT_EQ(base_find(nullptr), -1);
}

// Fleet craft are told apart by slot: 0 is the command craft, 2 a fighter, 17 a shuttle and 33 a
// vehicle. The stations take their kind from the structure that points at them, which is why
// changing structure 1 from kind 8 to 1 turns fort into a planet while the object itself stays the
// same.
TEST_F(Docking, TargetsAreSortedIntoKinds) {
    FleetCraftRecord& s = out(17), &f = out(2), &v = out(33);
    EXPECT_EQ(dock_target_kind(&command()), kDockCommandCraft);
    EXPECT_EQ(dock_target_kind(&s), kDockShuttle);
    EXPECT_EQ(dock_target_kind(&f), kDockFighter);
    EXPECT_EQ(dock_target_kind(&v), kDockVehicle);
    EXPECT_EQ(dock_target_kind(&hq), kDockHeadquarters);
    EXPECT_EQ(dock_target_kind(&fort), kDockBase);
    // dock_base_index takes no argument and answers for the base sorted last, so this check has to
    // follow the call for fort directly.
    EXPECT_STREQ(base_table()[dock_base_index()].name, "BRISK WATCH") << "found without regard to case";
    space.structures[1].kind = 1;  // the same object as a planet body
    EXPECT_EQ(dock_target_kind(&fort), kDockPlanet);
    EXPECT_EQ(dock_target_kind(&wreck), kDockOther);
    EXPECT_EQ(dock_target_kind(nullptr), kDockOther);
}

TEST_F(Docking, TheRangeCheckCountsBothRadiiAndIsSkippedWhileTheLogIsOpen) {
    command().selected_target = &hq;
    // Limit 500 + 50 + 100 = 650 along one axis.
    struct Case {
        Vector3d at;
        int level;
        int ok;
    };
    // The limit itself is still in range: 650 passes and 651 fails. At (460, 460, 0) each axis is
    // below 650, but the length is 460 x 1.414 = 650.5, so only a check of the true distance
    // refuses it.
    for (const Case& c : std::vector<Case>{{{0, 0, 650}, 0, 1},
                                           {{0, 0, 651}, 0, 0},
                                           {{460, 460, 0}, 0, 0},  // inside per axis, outside by length
                                           {{0, 0, 90000}, 2, 1}}) {
        // Each row gets its own log, so a range message from an earlier row cannot satisfy or
        // spoil the check below.
        Log log(c.level);
        command().position = c.at;
        EXPECT_EQ(dock_range_ok(), c.ok) << c.at.x << "," << c.at.z << " level " << c.level;
        EXPECT_EQ(log.has("TRANSIT_DOCK_RANGE_EXCEEDED"), c.ok == 0);
    }
    command().selected_target = nullptr;
    EXPECT_EQ(dock_range_ok(), 0) << "no target";
}

TEST_F(Docking, TheHeadquartersOpensTheManagementScreens) {
    Log log(2);
    command().selected_target = &hq;
    command().position = {0, 0, 90000};  // out of range, but the log is open
    asset_dock();
    EXPECT_TRUE(log.has("TRANSIT_GHQ_DOCK_ZQ"));
    EXPECT_EQ(ActiveScreen, 1);
    EXPECT_EQ(ReturnScreen, kScreenFlight);
    EXPECT_EQ(player.CurrentLocation, "VIDEZOHQ");
    // From a fighter the other text, and a station base opens screen 5.
    FleetCraftRecord& f = out(1);
    PlayerCraft = &f;
    f.selected_target = &hq;
    // The first dock left ActiveScreen at 1, so it goes back to flight before the fighter docks.
    ActiveScreen = kScreenFlight;
    asset_dock();
    EXPECT_TRUE(log.has("TRANSIT_GHQ_DOCK_OTHER"));
    EXPECT_EQ(player.PlayerCraftGroup, 1);
    f.selected_target = &fort;
    asset_dock();
    EXPECT_EQ(ActiveScreen, 5);
    // The structure is called "Brisk Watch"; the capitals are the base table's spelling, so the
    // location follows the table entry and not the structure's name.
    EXPECT_EQ(player.CurrentLocation, "BRISK WATCH");
}

TEST_F(Docking, PrisonersHandedOverScoreAndTheCareerStartDatesTheHeadquartersLetter) {
    Log log(0);
    // A ship with room for prisoners: two the scripts put aboard are handed over at a station,
    // two points each.
    AssetClass brig;
    brig.crew[kCrewPrisoner].capacity = 40;
    // The cache points at a local of this test, while player lives on until the fixture is
    // destroyed. It has to be nulled before the test returns, as the last line does.
    player.AssetClassCache = &brig;
    player.CreateCrew();
    // Slots 157 to 196 are 40 places, the same number as the capacity above. They are emptied so
    // that visitor_add finds room for both prisoners.
    for (int i = 157; i <= 196; ++i) player.VacateCrewSlot(i);
    ASSERT_EQ(visitor_add(1, 7, 0, nullptr), 1);
    ASSERT_EQ(visitor_add(1, 8, 0, nullptr), 1);
    command().selected_target = &fort;
    asset_dock();
    EXPECT_EQ(ActiveScreen, 5);
    EXPECT_EQ(player.PrisonerDeliveryScore, 4);
    EXPECT_TRUE(visitor_list(1).empty());
    // Without a career start the headquarters opens the management screens; with one (and in
    // campaign play) the weekly letter, dated by whole weeks since the start.
    player.GameType = 1;
    command().selected_target = &hq;
    ActiveScreen = kScreenFlight;
    asset_dock();
    EXPECT_EQ(ActiveScreen, 1);
    player.GameClock = 5406540;
    // Three weeks of 10080 minutes plus 5 minutes ago: 30245 / 10080 leaves 3 whole weeks, hence
    // the letter T3 below. The odd 5 minutes show that a started week does not count.
    player.CareerStart = player.GameClock - 3 * 10080 - 5;
    ActiveScreen = kScreenFlight;
    asset_dock();
    EXPECT_EQ(ActiveScreen, 17);
    EXPECT_TRUE(log.has("headquarters letter T3"));
    EXPECT_EQ(player.PrisonerDeliveryScore, 4) << "nobody left to hand over";
    visitors_free();
    player.AssetClassCache = nullptr;
}

TEST_F(Docking, AStationThatIsItsStructuresObjectIsDockedWithToo) {
    Log log(2);
    RegionObject station;  // not a dynamic object: the structure's own object
    station.flags = kFlagRegionObject;
    station.region = &space;
    space.structures[0].object = nullptr;
    // With no object pointer in structure 0, the station can only be found by number: kind 1 less
    // structure_base 1 gives index 0, VIDEZOHQ. Two structures from base 1 cover the numbers 1 and
    // 2, so the kind 99 used further down matches none.
    space.structure_base = 1;
    space.structure_count = 2;
    station.kind = 1;  // structure number 1: VIDEZOHQ
    command().selected_target = &station;
    asset_dock();
    EXPECT_EQ(ActiveScreen, 1);
    EXPECT_EQ(dock_contact(), &station);
    RegionObject shot;  // neither a dynamic object nor a structure: ignored
    shot.flags = kFlagRegionObject;
    shot.region = &space;
    shot.kind = 99;
    command().selected_target = &shot;
    ActiveScreen = kScreenFlight;
    asset_dock();
    EXPECT_EQ(ActiveScreen, kScreenFlight);
    // Silence sets this case apart from wreck, a dynamic object with no structure, which does earn
    // the invalid target message.
    EXPECT_FALSE(log.has("TRANSIT_INVALID_DOCK_TARGET"));
}

TEST_F(Docking, RefusalsAreToldAndChangeNothing) {
    Log log(0);
    // The refusals below share one message, so they are counted. A plain search would be satisfied
    // by the first one and miss a later refusal that posts nothing.
    auto invalid = [&log] {
        return static_cast<int>(testsupport::count_of(log.text(), "TRANSIT_INVALID_DOCK_TARGET"));
    };
    asset_dock();
    EXPECT_TRUE(log.has("ZQV81KFO")) << "no target";
    command().selected_target = &hq;
    command().position = {0, 0, 5000};
    asset_dock();
    EXPECT_TRUE(log.has("TRANSIT_DOCK_RANGE_EXCEEDED"));
    // The craft is still 5000 away, well past 650. That the invalid target count rises shows a
    // vanished target being turned down as such, whatever its distance.
    hq.life_state = 126;
    asset_dock();
    EXPECT_EQ(invalid(), 1) << "a vanished target";
    hq.life_state = kLifeLive;
    command().selected_target = &command();
    asset_dock();
    EXPECT_EQ(invalid(), 2) << "the command craft cannot dock with itself";
    command().selected_target = &wreck;
    asset_dock();
    EXPECT_EQ(invalid(), 3) << "nothing dockable";
    EXPECT_EQ(ActiveScreen, kScreenFlight);
    EXPECT_EQ(player.CurrentLocation, "");
}

TEST_F(Docking, ACapturableWreckIsOfferedThenTheTowThenTheHeadquarters) {
    Log log(2);
    hq.damage_flags = 1;  // neutralised: capturable
    hq.race = 3;
    hq.order_timer = 500;  // runs, but the log is open
    // The tow is linked from both ends, and its destination is the same object that is being
    // docked with. Together these bring up the delivery question once the capture has been
    // answered.
    wreck.towed_by = &command();
    command().tow_target = &wreck;
    command().tow_destination = &hq;
    command().selected_target = &hq;
    asset_dock();
    EXPECT_TRUE(log.has("TRANSIT_CAPTURE?"));
    EXPECT_FALSE(log.has("TRANSIT_DELIVER?"));
    EXPECT_EQ(ActiveScreen, kScreenFlight) << "the screens wait for the answers";
    // Each answer moves the docking on by one step: declining the capture raises the delivery
    // question, and answering that one opens the headquarters. Screens opened any earlier would
    // cover a question still waiting for its answer.
    capture_answer(false);
    EXPECT_TRUE(log.has("TRANSIT_DELIVER?"));
    EXPECT_EQ(ActiveScreen, kScreenFlight);
    deliver_answer(true);
    EXPECT_EQ(wreck.life_state, 126) << "the delivered wreck vanishes";
    EXPECT_EQ(ActiveScreen, 1);
}

TEST_F(Docking, AContactThatLeftTheWorldIsForgottenSoALateAnswerDoesNothing) {
    Log log(2);
    hq.damage_flags = 1;
    hq.race = 3;
    command().selected_target = &hq;
    asset_dock();
    ASSERT_EQ(dock_contact(), &hq);
    // The docking code remembers its contact between the question and the answer. This call has to
    // reach that pointer too, or the late answer below would act on an object that is gone.
    object_references_clear(&hq, true);
    EXPECT_EQ(dock_contact(), nullptr);
    capture_answer(true);
    EXPECT_EQ(ActiveScreen, kScreenFlight);
}

TEST_F(Docking, ClearanceIsImmediateOrAHoldOfTheRightLength) {
    ASSERT_NO_FATAL_FAILURE(carry_fighters());
    struct Case {
        int bay, system55, power;
        int32_t hold;
    };
    // A hold grows by 30000 for each missing point of condition: (100 - 40) x 30000 = 1800000 for
    // the bay and (100 - 20) x 30000 = 2400000 for system 55. Launch control below 5 adds a single
    // step however far it is down, so level 3 gives 1830000 and level 4 alone gives 30000.
    for (const Case& c : std::vector<Case>{{100, 100, 5, 0},
                                           {40, 100, 5, 1800000},
                                           {40, 100, 3, 1830000},
                                           {100, 20, 5, 2400000},
                                           {100, 100, 4, 30000}}) {
        SCOPED_TRACE(c.bay * 1000 + c.system55);
        Log log(2);
        FleetCraftRecord& f = out(1);
        f.script_id = 2050;
        // Status 10 is a fighter out in space. Slot 1 belongs to FlightCraft[0], and its bay is
        // system 33 + 1.
        player.FlightCraft[0].Status = 10;
        player.GetSystemRecord(33 + 1).SetCondition(c.bay);
        player.GetSystemRecord(55).SetCondition(c.system55);
        launch_power(c.power);
        PlayerCraft = &f;
        f.selected_target = &command();
        asset_dock();
        EXPECT_EQ(f.landing_hold, c.hold);
        EXPECT_EQ(log.has("TRANSIT_HOLD_PATTERN"), c.hold > 0);
        EXPECT_EQ(f.in_service, c.hold ? 1 : 0) << "landed only with clearance";
        if (!c.hold) {
            EXPECT_EQ(PlayerCraft, &command()) << "the player is back aboard the command craft";
            EXPECT_TRUE(player.FlightCraft[0].IsAboard()) << "taken back aboard";
        }
        // On the held rows the fighter is still in the region's list, so it is unlinked before its
        // record is wiped. The command craft's service flag and region are then set again after
        // the records are initialised, because the next row docks with it.
        region_object_remove(space, &f, false);
        f = FleetCraftRecord{};
        fleet_craft_records_init();
        command().in_service = 1;
        command().region = &space;
        PlayerCraft = &command();
    }
}

// Whether the carrier takes the player in is the carrier's attitude to the player's craft: a
// carrier ordered to attack the player refuses it though the player still counts it a friend, and
// a carrier that bears no grudge lands a player who has turned on it.
TEST_F(Docking, TheCarriersHostilityToThePlayerDecidesTheLanding) {
    ASSERT_NO_FATAL_FAILURE(carry_fighters());
    struct Case {
        const char* what;
        bool carrier_hostile, player_hostile, lands;
    };
    for (const Case& c : {Case{"the carrier was ordered to attack the player", true, false, false},
                          Case{"the player turned on the carrier", false, true, true},
                          Case{"neither", false, false, true}}) {
        SCOPED_TRACE(c.what);
        Log log(2);
        FleetCraftRecord& f = out(1);
        player.FlightCraft[0].Status = 10;
        // Both know each other (the relation nodes a fleet order finds in place), then one side's
        // enmity is marked in its own node only.
        f.relation_add(&command(), 0);
        if (c.carrier_hostile) command().relation_add(&f, 1);
        if (c.player_hostile) f.relation_add(&command(), 1);
        // These two checks prove that the enmity is one-sided before docking starts, so a failure
        // further down is about the landing rule and not about how the relations were set up.
        ASSERT_EQ(command().is_hostile(&f, 0), c.carrier_hostile);
        ASSERT_EQ(f.is_hostile(&command(), 0), c.player_hostile);
        PlayerCraft = &f;
        f.selected_target = &command();
        asset_dock();
        EXPECT_EQ(log.has("TRANSIT_INVALID_DOCK_TARGET"), !c.lands);
        EXPECT_EQ(f.in_service, c.lands ? 0 : 1);
        EXPECT_EQ(PlayerCraft, c.lands ? &command() : &f);
        region_object_remove(space, &f, false);
        f = FleetCraftRecord{};
        // The command craft's record is not replaced between rows, so its grudge has to be cleared
        // by hand or the next row would start with a hostile carrier.
        command().relations.clear();
        fleet_craft_records_init();
        command().in_service = 1;
        command().region = &space;
        PlayerCraft = &command();
    }
}

TEST_F(Docking, TheHoldAsksAgainForThePlayerAndWaitsAtOneForOthers) {
    ASSERT_NO_FATAL_FAILURE(carry_fighters());
    Log log(2);
    FleetCraftRecord& mine = out(1), &other = out(2);
    player.FlightCraft[0].Status = player.FlightCraft[1].Status = 10;
    PlayerCraft = &mine;
    // System 55 at 99 adds nothing to the hold: the bay alone gives (100 - 49) x 30000 = 1530000.
    // It is still at 99 when the fighter is cleared at the end.
    player.GetSystemRecord(55).SetCondition(99);
    player.GetSystemRecord(34).SetCondition(49);  // 51 x 30000
    landing_request(1);
    ASSERT_EQ(mine.landing_hold, 51 * 30000);
    other.landing_hold = 700;
    player.GetSystemRecord(34).SetCondition(100);  // repaired meanwhile
    // The other craft has 700 left, so a step of 1000 takes it past zero and it is parked at 1
    // instead of landing. The player's craft goes from 1530000 to 1529000, which the next step
    // uses up exactly.
    landing_hold_step(1000);
    EXPECT_EQ(other.landing_hold, 1) << "another craft keeps waiting";
    EXPECT_EQ(other.in_service, 1);
    landing_hold_step(51 * 30000 - 1000);
    EXPECT_EQ(mine.landing_hold, 0) << "the timer ran out exactly: not yet below 0";
    EXPECT_EQ(mine.in_service, 1);
    mine.landing_hold = 5;
    // 5 - 10 falls below 0, which is what makes the player's craft ask again. The bay has been
    // repaired by now, so the new request ends in a landing and not in another hold.
    landing_hold_step(10);
    EXPECT_EQ(mine.in_service, 0) << "asked again, cleared, landed";
    EXPECT_EQ(other.landing_hold, 1);
}

TEST_F(Docking, RecoveryTakesTheCraftOutOfTheRegionDropsItsTowAndFiresTheDockedTrigger) {
    ASSERT_NO_FATAL_FAILURE(carry_fighters());
    Log log(2);
    // Trigger states outlast a test, so they are cleared here. Otherwise a docked flag left from
    // earlier could pass the check below.
    script_states_clear();
    FleetCraftRecord& f = out(3);
    f.script_id = 2051;
    f.tow_target = &wreck;
    wreck.towed_by = &f;
    // The tank holds a million units for each point of reactor charge, so this comes back as 42 in
    // the player's record.
    f.fuel = 42 * 1000000;
    player.FlightCraft[2].Status = 10;
    ASSERT_EQ(craft_recover(&f, &command()), 1);
    EXPECT_EQ(f.in_service, 0);
    EXPECT_FALSE(listed(&f));
    EXPECT_EQ(f.tow_target, nullptr);
    EXPECT_EQ(wreck.towed_by, nullptr);
    EXPECT_TRUE(script_state_word(2051) & kScriptDocked);
    EXPECT_EQ(player.FlightCraft[2].ReactorCharge, 42);
    EXPECT_TRUE(player.FlightCraft[2].IsAboard()) << "taken back aboard";
    EXPECT_EQ(craft_recover(&f, &command()), 0) << "a craft aboard is not recovered twice";
}

TEST_F(Docking, ARefusedLandingEscortsTheCarrierWithAMessage) {
    Log log(2);
    FleetCraftRecord& v = out(33);  // a ground vehicle cannot land on the command craft
    ASSERT_EQ(craft_recover(&v, &command()), 0);
    EXPECT_EQ(v.order, kOrderEscort);
    EXPECT_EQ(v.manoeuvre, kManPursue);
    EXPECT_EQ(v.leader, &command());
    EXPECT_EQ(v.in_service, 1);
    EXPECT_TRUE(listed(&v));
    EXPECT_TRUE(log.has("TRANSIT_DOCK_FAILED"));
}

TEST_F(Docking, AStolenCraftDockingElsewhereIsLost) {
    Log log(2);
    FleetCraftRecord& f = out(4);
    // 5 in in_service is the mark of a stolen craft that has left the carrier.
    f.in_service = 5;
    player.FlightCraft[3].Status = 10;
    command().race = 2;
    // The result 1 means that the craft has left the world, not that it came home: the checks
    // below find it destroyed in the player's record.
    EXPECT_EQ(craft_recover(&f, &fort), 1);
    EXPECT_EQ(f.in_service, 0);
    EXPECT_FALSE(listed(&f));
    EXPECT_EQ(f.race, 2);
    EXPECT_TRUE(log.has("flight craft 4 destroyed"));
    EXPECT_EQ(player.FlightCraft[3].Status, CRAFT_DESTROYED) << "the player record loses it";
}

TEST_F(Docking, ThePersonOnFootBoardsOnlyAFighterWithoutPilot) {
    Log log(2);
    player.Crew[0] = std::make_unique<CrewMember>();
    FleetCraftRecord& me = out(66, {0, 0, 200});
    me.crew_index = 0;
    FleetCraftRecord& f = out(5, {0, 0, 205});
    player.FlightCraft[4].Status = 10;
    PlayerCraft = &me;
    me.selected_target = &f;
    // A pilot in the cockpit is the only difference between the two attempts. With him there the
    // person stays in space; once the place is emptied, the same call boards the fighter and moves
    // control to it.
    pilot(4);
    asset_dock();
    EXPECT_TRUE(log.has("TRANSIT_INVALID_DOCK_TARGET"));
    EXPECT_EQ(me.in_service, 1);
    player.Crew[static_cast<size_t>(kCrewPilots)].reset();
    asset_dock();
    EXPECT_EQ(me.in_service, 0) << "boarded";
    EXPECT_FALSE(listed(&me));
    EXPECT_EQ(PlayerCraft, &f);
    EXPECT_EQ(player.PlayerCraftGroup, 1);
    EXPECT_EQ(player.PlayerCraftIndex, 4);
}

TEST_F(Docking, ALoadedShuttleRefusesAVehicle) {
    Log log(2);
    // Slot 18 is Shuttles[1] and slot 34 is GroundVehicles[1], counted from 17 and 33. The crew
    // message counts from 1, hence SC-2.
    FleetCraftRecord& s = out(18), &v = out(34);
    player.GroundVehicles[1].Status = CRAFT_DEPLOYED;  // out on the surface
    player.Shuttles[1].LoadedVehicle = 7;
    PlayerCraft = &v;
    v.selected_target = &s;
    asset_dock();
    EXPECT_TRUE(log.has("SC-2 TRANSIT_ATV_DOCK_CONFLICT"));
    EXPECT_EQ(v.in_service, 1);
    player.Shuttles[1].LoadedVehicle = kNoCraftLoaded;
    asset_dock();
    EXPECT_EQ(v.in_service, 0) << "the vehicle drives in";
    EXPECT_EQ(player.Shuttles[1].LoadedVehicle, 1);
    EXPECT_EQ(player.GroundVehicles[1].Status, CRAFT_READY) << "aboard its shuttle";
}

TEST_F(Docking, TowRecoveryTakesTheTowedFleetCraftOrSaysItFailed) {
    Log log(2);
    // Nothing is in tow yet, so the first answer can only report failure.
    tow_recover_answer();
    EXPECT_TRUE(log.has("TRANSIT_RECOVERY_FAILED"));
    FleetCraftRecord& s = out(20);
    player.Shuttles[3].Status = 10;
    player.ShipSystems[58].SetCondition(100);  // the shuttle launch bay, with launch control powered
    // Filling every entry powers the launch control wherever consumer 14 has its place.
    player.PowerLevel.fill(10);
    command().tow_target = &s;
    s.towed_by = &command();
    tow_recover_answer();
    EXPECT_EQ(s.in_service, 0);
    EXPECT_EQ(player.Shuttles[3].Status, 6);
}

}  // namespace
