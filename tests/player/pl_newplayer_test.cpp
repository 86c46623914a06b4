// A new career's record from its asset class, the profile keys, the arcade restart, and the
// stock and bay operations on one-bay and two-bay classes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/flight_state.h"
#include "player/assetmgr.h"
#include "player/crew_classes.h"
#include "player/datatables.h"
#include "player/pl_profile.h"
#include "player/player.h"
#include "player/setup_paths.h"
#include "support/support.h"

namespace {

// An armed carrier with all nineteen consumers (solar 101, engine 61, cloning 44), an unarmed
// transport without a cloning module and with one bay of each kind, a fighter and a shuttle.
constexpr const char* kNewPlayerClasses = R"(
CLASS
{
    ASSET     { CARRIER, battle carrier, BATTLE, battle.3d, 1 }
    CARGOBAY  { 2, 4000 }
    WEAPONBAY { 2, 2000 }
    POWER     { solar reactor, 101, 0 }
    POWER     { main life support, 40, 10 }
    POWER     { auxiliary life support, 20, 0 }
    POWER     { engine, 61, 5 }
    POWER     { tactical systems, 20, 2 }
    POWER     { communication, 10, 1 }
    POWER     { navigation systems, 15, 2 }
    POWER     { weapon systems, 30, 0 }
    POWER     { shield control, 40, 0 }
    POWER     { primary turret array, 25, 0 }
    POWER     { secondary turret array, 20, 0 }
    POWER     { cloaking system, 50, 0 }
    POWER     { launch control, 10, 0 }
    POWER     { central charging unit, 30, 0 }
    POWER     { transporter control, 15, 0 }
    POWER     { tractor beam, 20, 0 }
    POWER     { ion disruptor array, 20, 0 }
    POWER     { auxiliary turret array, 20, 0 }
    POWER     { cloning module, 44, 0 }
    CREW      { Officer, 8, 8, CE, FO, CMO, NO, CO, MO, RE, TO }
    CREW      { Pilot, 8, 8, Scorpion, Nightwing, Hellraiser, Roamer, Lace, Rogue, Shadow, Starfire }
    CREW      { Syseng, 20, 20 }
    CREW      { Flteng, 20, 20 }
    CREW      { Medic, 10, 12 }
    CREW      { Marine, 20, 40 }
    IEXCLUDE  { 277 }
    CRAFTS    { fighter, strike fighter, dart.3d, 0, 2 }
    CRAFTS    { shuttle, crew shuttle, skiff.3d, 0, 2 }
    CRAFTS    { gv, rover, rover.3d, 0, 1 }
}
CLASS
{
    ASSET     { TRANSPORT, Unarmed Transport, HAUL, haul.3d, 0 }
    CARGOBAY  { 1, 3000 }
    WEAPONBAY { 1, 800 }
    POWER     { main life support, 30, 10 }
    POWER     { engine, 51, 5 }
    POWER     { solar reactor, 80, 0 }
    CREW      { Officer, 2, 2, CE, FO }
    CREW      { Pilot, 2, 2, Scorpion, Nightwing }
    CREW      { Medic, 2, 10 }
}
CLASS
{
    ASSET     { FIGHTER, strike fighter, DART, dart.3d, 0 }
    POWER     { engine, 30, 5 }
    POWER     { launch control, 10, 0 }
    CREW      { Pilot, 2, 2, Scorpion, Nightwing }
    CRAFTS    { fighter, strike fighter, dart.3d, 0, 1 }
}
CLASS
{
    ASSET     { SHUTTLE, crew shuttle, SKIFF, skiff.3d, 0 }
    POWER     { engine, 30, 5 }
    POWER     { launch control, 10, 4 }
    CRAFTS    { shuttle, crew shuttle, skiff.3d, 0, 1 }
}
CLASS
{
    ASSET     { gv, rover, ROVER, rover.3d, 0 }
}
)";

// Runs on the class text above and a small item table of its own. Both live in globals, as does
// the current player record, so SetUp saves what it replaces and TearDown puts it back.
class NewPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        asset_manager().ParseClasses(kNewPlayerClasses);
        // A mistake in the class text stops the test here with the first problem as its message.
        // front() is evaluated only when the check fails, so an empty list does no harm.
        ASSERT_TRUE(asset_manager().Problems().empty()) << asset_manager().Problems().front();
        saved_items_ = data_tables().items;
        // The whole table is emptied first, so the stock and bay figures in the tests come only
        // from the rows below.
        data_tables().items.assign(kItemCount, ItemRecord{});
        // The figures are category, units per piece and default stock. Item 5 takes 3 x 10 = 30 of
        // the first cargo bay, item 7 5 x 4 = 20 of the second, and items 9 and 196 take 20 + 72
        // of the second weapon bay.
        item(5, 0, 10, 3);     // cargo bay 1
        item(7, 1, 4, 5);      // cargo bay 2
        item(8, 2, 6, 0);      // weapon bay 1
        item(9, 3, 2, 10);     // weapon bay 2
        item(58, 5, 1, 0);     // capped at 1000
        item(196, 3, 12, 6);   // probes
        // Category 6 is none of the four bays, so its default stock of 50 uses no bay space.
        item(300, 6, 3, 50);   // carried in no bay
        for (int i = 386; i <= 402; ++i) item(i, 4, 0, 0);
        keep_gamer_ = gamer;
        gamer = &rec_;
    }
    // The global pointer moves off rec_ before the fixture goes away.
    void TearDown() override {
        gamer = keep_gamer_;
        data_tables().items = saved_items_;
        asset_manager().Clear();
    }
    static void item(int n, uint8_t bay, int16_t units, int16_t default_stock) {
        ItemRecord& r = data_tables().items[static_cast<size_t>(n)];
        r.cargo_bay = bay;
        r.displacement = units;
        r.default_stock = default_stock;
    }
    // Sets the three fields the set-up reads and runs it with launch base 7. Class text NONE
    // stands for no special fighter loadout.
    PlayerRecord& setup(PlayerRecord& p, const char* model, const char* class_text = "NONE", int career = 0) {
        p.AssetModel = model;
        p.AssetClass = class_text;
        p.Career = static_cast<uint16_t>(career);
        return p.SetupNewPlayer(7);
    }
    // Returns the numbers of the recorded checks in list order; the other two fields of every
    // entry must be 0.
    static std::vector<int> checks(const PlayerRecord& p) {
        std::vector<int> ids;
        for (auto* n = p.Checks->Head(); n; n = n->next) {
            EXPECT_EQ(n->entry->B, 0);
            EXPECT_EQ(n->entry->C, 0);
            ids.push_back(n->entry->A);
        }
        return ids;
    }
    // Gives compartment and duty as a pair, so that one comparison covers both; -1 stands for no
    // compartment.
    static std::pair<int, int> placed(const PlayerRecord& p, int index) {
        const CrewMember* m = p.GetCrewMember(index);
        return {m->GetCompartment() ? m->GetCompartment()->GetId() : -1, m->GetDuty()};
    }

    PlayerRecord rec_;
    PlayerRecord* keep_gamer_ = nullptr;
    std::vector<ItemRecord> saved_items_;
};

// ---- The set-up ----

TEST_F(NewPlayer, AnArmedCarrierStartsWithFullPowerLoadedLaunchersAndItsStock) {
    // These leftovers must not survive: the set-up clears the spare power entry, the fines and the
    // experience.
    rec_.PowerLevel[19] = 55;
    rec_.Fines = 9;
    rec_.Experience = 1234;
    // The model is in capitals here and in small letters in the class text, so the class is found
    // without regard to case. Career 2 leads to the pef_ scenario below.
    setup(rec_, "BATTLE.3D", "BATTLE", 2);
    EXPECT_EQ(rec_.GameClock, 5406540);
    EXPECT_EQ(new_player_flag, 1);
    EXPECT_EQ(rec_.ScenarioFile, "pef_ZQR0000");
    EXPECT_EQ(rec_.LaunchBaseIndex, 7);
    EXPECT_EQ(rec_.DateHeaderCountdown, 420);
    EXPECT_EQ(rec_.Fines, 0);
    EXPECT_EQ(rec_.Experience, 0);
    EXPECT_EQ(rec_.SetupMarker, 6);
    EXPECT_EQ(ActiveScreen, 11);
    EXPECT_EQ(ReturnScreen, 2);

    // Every consumer at its maximum but the solar reactor and the engine (half, truncated) and the
    // cloning module (off); the spare entry is cleared.
    EXPECT_EQ(rec_.PowerLevel[0], 50);
    // The levels follow the order of the class's POWER rows: solar 0, main life support 1, engine
    // 3, auxiliary turret array 17, cloning module 18. The halves are 101 / 2 = 50 and 61 / 2 =
    // 30.
    EXPECT_EQ(rec_.PowerLevel[1], 40);
    EXPECT_EQ(rec_.PowerLevel[3], 30);
    EXPECT_EQ(rec_.PowerLevel[17], 20);
    EXPECT_EQ(rec_.PowerLevel[18], 0);
    EXPECT_EQ(rec_.PowerLevel[19], 0);
    EXPECT_EQ(rec_.NuclearReactorOutput, 100);
    // Life support systems draw on their consumers' levels: main 40, auxiliary 20.
    EXPECT_EQ(rec_.ShipSystems[14].Output(), 100 * 40);
    EXPECT_EQ(rec_.ShipSystems[5].Output(), 100 * 20);

    // Weapon pods: five each of 269, 277, 275, 272, but the class does not allow 277.
    for (int i = 0; i < 20; ++i) {
        const int want[4] = {269, 9999, 275, 272};
        // i / 5 turns the pod number into its group. The excluded item leaves pods 5 to 9 at 9999,
        // the mark of an empty slot; the groups behind it do not move up.
        EXPECT_EQ(rec_.WeaponPodSlot[static_cast<size_t>(i)], want[i / 5]) << "pod " << i;
    }
    EXPECT_EQ(rec_.ProbeSlot, (std::array<int16_t, 10>{196, 196, 197, 197, 198, 198, 9999, 9999, 9999, 9999}));
    // A probe slot's state goes with its content: 6 for a loaded slot, 9 for an empty one.
    EXPECT_EQ(rec_.ProbeSlotState, (std::array<int16_t, 10>{6, 6, 6, 6, 6, 6, 9, 9, 9, 9}));
    EXPECT_EQ(rec_.MineSlot, (std::array<int16_t, 10>{284, 284, 284, 284, 284, 285, 285, 285, 285, 285}));

    // Default stock, and the bays (2000 / 1000 each) less it.
    EXPECT_EQ(rec_.Stock[5], 3);
    EXPECT_EQ(rec_.Stock[300], 50);
    // The class gives a total for each kind of bay, split evenly over its two bays: 4000 into 2000
    // each and 2000 into 1000 each.
    EXPECT_EQ(rec_.BayFree, (std::array<int16_t, 4>{2000 - 30, 2000 - 20, 1000, 1000 - 20 - 72}));
    EXPECT_EQ(rec_.CargoHoldFree, 1500);

    // Fighters on mission 1 in their own bays; shuttles carry their drone and, below the class's
    // one ground vehicle, their vehicle.
    EXPECT_EQ(rec_.FlightCraft[3].Mission, 1);
    EXPECT_EQ(rec_.FlightCraft[3].WeaponSlot[0], fighter_loadout(1, 0));
    // Fighter bay 15 holds fighter 15, so the bays are filled in order, beyond the four fighters
    // that have cockpits on the deck.
    EXPECT_EQ(rec_.FighterBay[15], 15);
    EXPECT_EQ(rec_.Shuttles[4].LoadedDrone, 4);
    EXPECT_EQ(rec_.Shuttles[0].LoadedVehicle, 0);
    // 99 marks a shuttle without a vehicle. The class has one ground vehicle, which goes to
    // shuttle 0.
    EXPECT_EQ(rec_.Shuttles[1].LoadedVehicle, 99);

    EXPECT_EQ(checks(rec_), (std::vector<int>{164, 183, 200, 273, 310, 355, 444, 479}));
}

// Pilots are seated in pairs: an odd-numbered one flies and the next is co-pilot of the same
// fighter. Pilot 8 thus belongs to fighter 4, compartment 59 + 3 = 62, with co-pilot duty 761 + 3
// = 764.
TEST_F(NewPlayer, TheCrewTakesItsStationsAndDuties) {
    setup(rec_, "battle.3d");
    // The table is built after the set-up, because the row for medic 11 reads his preferred
    // compartment from the finished record.
    const struct {
        const char* who;
        int index, compartment, duty;
    } cases[] = {
        {"commander on the bridge", 0, 3, 744},
        {"chief engineer in engineering", 1, 30, 744},
        {"medical officer in the medibay", 6, 17, 744},
        {"research engineer in the lab", 7, 18, 744},
        {"pilot 1 flies fighter 1", 9, 59, 745},
        {"pilot 2 co-pilots fighter 1", 10, 59, 761},
        {"pilot 3 flies fighter 2", 11, 60, 746},
        {"pilot 8 co-pilots fighter 4", 16, 62, 764},
        {"system engineer 1 on station", 17, 11, 744},
        {"system engineer 11 off duty", 27, 11, 0x7fff},
        {"medic 11 off duty", 67, rec_.GetCrewMember(67)->PreferredCompartment(0), 0x7fff},
    };
    for (const auto& c : cases) EXPECT_EQ(placed(rec_, c.index), std::make_pair(c.compartment, c.duty)) << c.who;
    // The reserve engineers wait off the ship; guests and prisoners are gone.
    EXPECT_EQ(rec_.Crew[kCrewSystemEngineers + 20]->GetCompartmentId(), 107);
    // The entry twenty places further on carries crew index 17, the same as system engineer 1 in
    // the table above.
    EXPECT_EQ(rec_.Crew[kCrewSystemEngineers + 20]->GetCrewIndex(), 17);
    EXPECT_EQ(rec_.CountGuests(), 0);
    EXPECT_EQ(rec_.CountPrisoners(), 0);
    EXPECT_EQ(rec_.CountMedics(), 12);
}

// Pods and mines depend on the class being armed, the probes do not. The power rows stand in
// another order than the carrier's, so the halved entries are 1 for the engine and 2 for the solar
// reactor.
TEST_F(NewPlayer, AnUnarmedTransportGetsNoWeaponsButItsProbes) {
    // A value that must be overwritten, since this class has no cloning module of its own to
    // switch off.
    rec_.PowerLevel[19] = 55;
    setup(rec_, "haul.3d");
    for (int16_t s : rec_.WeaponPodSlot) EXPECT_EQ(s, 9999);
    for (int16_t s : rec_.MineSlot) EXPECT_EQ(s, 9999);
    EXPECT_EQ(rec_.ProbeSlot[5], 198);
    EXPECT_EQ(rec_.ProbeSlotState[5], 6);
    // No cloning module: its zero goes to the spare entry; solar 80 -> 40, engine 51 -> 25.
    EXPECT_EQ(rec_.PowerLevel[19], 0);
    EXPECT_EQ(rec_.PowerLevel[0], 30);
    EXPECT_EQ(rec_.PowerLevel[1], 25);
    EXPECT_EQ(rec_.PowerLevel[2], 40);
    // One bay of each kind: both cargo categories in bay 0, both weapon categories in bay 2.
    EXPECT_EQ(rec_.BayFree, (std::array<int16_t, 4>{3000 - 30 - 20, 0, 800 - 20 - 72, 0}));
    // Two officers and two pilots staffed; the empty posts hold nobody.
    EXPECT_EQ(rec_.CountOfficers(), 3);
    EXPECT_EQ(rec_.CountPilots(), 2);
}

TEST_F(NewPlayer, TheScenarioComesFromTheCareerAndTheFighterLoadoutFromTheClassText) {
    // A career outside the known ones, such as 9, gives a name without a prefix instead of an
    // error.
    const std::pair<int, const char*> scenarios[] = {{0, "cmdr_ZQR0000"}, {1, "pps_ZQR0000"}, {3, "mmi_ZQR0000"},
                                                     {4, "mef_ZQR0000"}, {5, "msf_ZQR0000"}, {9, "_ZQR0000"}};
    for (const auto& [career, file] : scenarios) {
        PlayerRecord p;
        EXPECT_EQ(setup(p, "dart.3d", "NONE", career).ScenarioFile, file) << career;
    }
    // The PAS, LAG and HAG texts match in any case and fill every slot checked with one item. NONE
    // takes the standard loadout, slot by slot.
    const std::pair<const char*, int16_t> loadouts[] = {
        {"PAS TYPE1", 286}, {"pas type2", 286}, {"Lag", 286}, {"HAG", 283}, {"NONE", fighter_loadout(1, 0)}};
    for (const auto& [text, first] : loadouts) {
        PlayerRecord p;
        setup(p, "dart.3d", text);
        EXPECT_EQ(p.FlightCraft[0].WeaponSlot[0], first) << text;
        EXPECT_EQ(p.FlightCraft[0].WeaponSlot[9], text == std::string("NONE") ? fighter_loadout(1, 9) : first) << text;
        // The class text concerns only the player's own fighter; the second one keeps the standard
        // loadout under every text.
        EXPECT_EQ(p.FlightCraft[1].WeaponSlot[0], fighter_loadout(1, 0)) << text;
    }
}

// A model that is named but has no class and an empty model fail in different assertions, told
// apart by the text in the GameExit message. The text NONE is not an error and gives a person
// without a craft.
TEST_F(NewPlayer, ASetUpNeedsAClassForItsModel) {
    const std::pair<const char*, const char*> cases[] = {{"nosuch.3d", "asset != 0"}, {"", "ass != 0"}};
    for (const auto& [model, assertion] : cases) {
        PlayerRecord p;
        p.AssetModel = model;
        try {
            p.SetupNewPlayer(0);
            // Reached only when the set-up returns normally, which would mean the assertion is
            // gone.
            ADD_FAILURE() << "no assertion for '" << model << "'";
        } catch (const GameExit& e) {
            EXPECT_NE(e.message.find(assertion), std::string::npos) << e.message;
        }
    }
    PlayerRecord none;
    // Looking up a consumer's position insists on a class, while asking for its power quietly
    // gives 0.
    EXPECT_THROW(none.PowerPosition(1), GameExit);
    EXPECT_EQ(none.GetConsumerPower(1), 0);
    // A person career has no craft: no class, no power, no weapons, and the set-up still runs.
    PlayerRecord person;
    setup(person, "NONE");
    EXPECT_EQ(person.SetupMarker, 6);
    EXPECT_EQ(person.WeaponPodSlot[0], 9999);
    EXPECT_EQ(person.PowerLevel[0], 0);
    // Its game minutes pass (the upkeep of every phase) with no ship to power or clone on.
    gamer = &person;
    EXPECT_NO_THROW(person.AdvanceMinutes(10));
    // The local record is destroyed at the end of the test, so the global must not keep pointing
    // at it.
    gamer = &rec_;
}

// The first 10080 of the clock do not count, and a year of 527040 adds to the age only once the
// clock is past it: at exactly one year the age is still 25, one later it is 26. For 5406540,
// 5396460 remain, which hold ten full years, so 35.
TEST_F(NewPlayer, TheAgeCountsWholeYearsOfTheGameClock) {
    const std::pair<int32_t, int> cases[] = {
        {0, 25}, {10080, 25}, {10080 + 527040, 25}, {10080 + 527040 + 1, 26}, {5406540, 35}, {10080 + 3 * 527040 + 7, 28}};
    for (const auto& [clock, age] : cases) {
        rec_.GameClock = clock;
        EXPECT_EQ(rec_.PlayerAge(), age) << clock;
    }
}

// ---- Profile keys ----

struct RecordingKeys final : ProfileKeyWriter {
    // One list records everything: text keys with =, number keys with # and the final save. A
    // single comparison then checks the order, the kind and the values.
    std::vector<std::string> log;
    void Text(const char* key, const char* value) override { log.push_back(std::string(key) + "=" + value); }
    void Number(const char* key, int32_t value) override { log.push_back(std::string(key) + "#" + std::to_string(value)); }
    void Save() override { log.push_back("save"); }
};

TEST_F(NewPlayer, TheProfileKeysAreWrittenInTheirOrderThenSaved) {
    rec_.Name = "Vela";
    rec_.Sex = 1;
    rec_.GameClock = 10080 + 527040 * 2 + 5;
    rec_.AssetModel = "battle.3d";
    rec_.ScenarioFile = "cmdr_ZQR0000";
    rec_.NavPoint = "ALPHA";
    rec_.GameType = 1;
    // The amount lies above 32 bits on purpose. Number takes an int32_t, so only the low part, 17,
    // is written.
    rec_.Finances = (int64_t{1} << 32) + 17;
    rec_.Experience = 400;
    RecordingKeys keys;
    EXPECT_EQ(save_player_profile(keys), 0);
    const std::vector<std::string> want = {
        "Name=Vela", "Sex=FEMALE", "Age#27", "Race=" + std::string(race_text(rec_.Race)),
        "Rank=" + std::string(rank_text(rec_.Rank)), "Status=" + std::string(status_text(rec_.Status)),
        "Craft=" + std::string(craft_text(rec_.Craft)), "Caste=" + std::string(caste_text(rec_.Caste)),
        "Career=" + std::string(career_text(rec_.Career)), "SelfModel=", "AssetClass=", "AssetModel=battle.3d",
        "AssetName=" + rec_.AssetName, "PrimaryLaunchBase=", "PrimaryLaunchZone=", "ScenarioFile=cmdr_ZQR0000",
        "DockLocation=", "StartRegion=", "Currentloc=", "Setnavpoint=ALPHA", "Sethsdnavpoint=",
        "Assignment=CAMPAIGN", "Fines#0", "Warrants#0", "Salary#" + std::to_string(rec_.Salary), "Finances#17",
        "Experience#400", "save"};
    EXPECT_EQ(keys.log, want);

    // The assignment by game type and arcade mode; an unknown arcade mode leaves the key out.
    const struct {
        int type, mode;
        const char* text;
    } cases[] = {{0, 0, "ROAM"},  {2, 0, "ZORORO REZURAZ"}, {2, 1, "TRAINING ACADEMY"},
                 {2, 2, "INSTANT ACTION"}, {2, 5, nullptr}, {1, 5, "CAMPAIGN"}};
    // With an assignment there are 27 keys and the save, 28 entries in all, and it stands at index
    // 21. When it is left out, Fines moves up to that index. The arcade mode counts only for game
    // type 2, so type 1 with mode 5 is still a campaign.
    for (const auto& c : cases) {
        rec_.GameType = static_cast<uint16_t>(c.type);
        rec_.ArcadeMode = c.mode;
        RecordingKeys k;
        save_player_profile(k);
        EXPECT_EQ(k.log.size(), c.text ? 28u : 27u) << c.type << "/" << c.mode;
        EXPECT_EQ(k.log[21], c.text ? std::string("Assignment=") + c.text : "Fines#0") << c.type << "/" << c.mode;
    }
    // Without a record the function returns 0 all the same and writes nothing, not even the save.
    gamer = nullptr;
    RecordingKeys none;
    EXPECT_EQ(save_player_profile(none), 0);
    EXPECT_TRUE(none.log.empty());
}

// ---- The arcade restart ----

class Restarting : public NewPlayer {
protected:
    // The setup file is read from the current folder, which cwd_ has already made the temporary
    // one, and its home entry leads to the folder created below.
    void SetUp() override {
        NewPlayer::SetUp();
        testsupport::write_file(dir_.path() + "/KVLSETUP.INI", std::string("[setup]\nhome=.\\home\\\ncdrom=D\n"));
        ASSERT_EQ(setup_paths_load(), 0);
        std::filesystem::create_directories(dir_.path() + "/home/save");
        // gamer still points at rec_, which the fixture owns, so it is cleared before the game
        // makes a record of its own.
        gamer = nullptr;
        player_record_renew();
    }
    // The game's own record and paths go first; the base class then puts back the pointer it
    // saved.
    void TearDown() override {
        player_record_destroy();
        setup_paths_free();
        NewPlayer::TearDown();
    }
    // The record restarted from a model, class text and scenario.
    PlayerRecord& restart(const char* model, const char* class_text, const char* scenario = "cmdr_ZQR0000") {
        // The values go into the current record, which the restart reads. gamer is looked up again
        // for the result, so a caller should use only the reference from its latest restart.
        gamer->AssetModel = model;
        gamer->AssetClass = class_text;
        gamer->ScenarioFile = scenario;
        EXPECT_EQ(restart_player(), 0);
        return *gamer;
    }
    // dir_ is declared before cwd_ because cwd_ needs its path; destroyed in the reverse order,
    // the test leaves the folder before it is removed.
    testsupport::TempDir dir_;
    testsupport::ScopedCwd cwd_{dir_.path()};
};

TEST_F(Restarting, TheAssetsKindChoosesThePlayersCraft) {
    const struct {
        const char* model;
        const char* class_text;
        int craft, group;
    } cases[] = {
        {"battle.3d", "BATTLE", 1, 0}, {"haul.3d", "HAUL", 1, 0}, {"dart.3d", "DART", 0, 1},
        {"skiff.3d", "SKIFF", 0, 2},   {"rover.3d", "ROVER", 0, 3}, {"NONE", "NONE", 0, 4},
    };
    // A carrier or transport gives craft 1 and group 0. The smaller craft and a person give craft
    // 0 and are told apart by the group: fighter 1, shuttle 2, ground vehicle 3, no asset 4.
    for (const auto& c : cases) {
        PlayerRecord& p = restart(c.model, c.class_text);
        EXPECT_EQ(p.Craft, c.craft) << c.model;
        EXPECT_EQ(p.PlayerCraftGroup, c.group) << c.model;
        EXPECT_EQ(p.PlayerCraftIndex, 0) << c.model;
        EXPECT_EQ(p.GameType, 2) << c.model;
    }
    // The fighter: the commander flies fighter 1, pilots 1 and 2 wait in the quarters, it is out.
    PlayerRecord& f = restart("dart.3d", "DART");
    EXPECT_EQ(placed(f, 0), std::make_pair(59, 745));
    // On the carrier these two pilots sit in fighter 1. Here the commander has the pilot's duty
    // 745, so both go off duty to compartment 9.
    EXPECT_EQ(placed(f, 9), std::make_pair(9, 0x7fff));
    EXPECT_EQ(placed(f, 10), std::make_pair(9, 0x7fff));
    EXPECT_EQ(f.FlightCraft[0].Status, CRAFT_DEPLOYED);
    // The shuttle: the commander aboard shuttle 1, which is out.
    PlayerRecord& s = restart("skiff.3d", "SKIFF");
    EXPECT_EQ(placed(s, 0), std::make_pair(75, 842));
    EXPECT_EQ(s.Shuttles[0].Status, CRAFT_DEPLOYED);
    // Only the player's own craft is out; fighter 1 stays ready when he starts in a shuttle.
    EXPECT_EQ(s.FlightCraft[0].Status, CRAFT_READY);
}

// The restart runs a new set-up but carries over the dock, region, own model, career and rank.
// Screen and new-player flag are also kept, although a plain set-up changes both.
TEST_F(Restarting, KeepsTheCareerAndPlacesAndReadsTheArcadeModeFromTheScenario) {
    gamer->AssetModel = "battle.3d";
    gamer->AssetClass = "BATTLE";
    gamer->SetupNewPlayer(0);  // a career under way
    gamer->Name = "Vela";
    gamer->DockLocation = "ASHBY DOCK";
    gamer->StartRegion = "XC1Z";
    gamer->SelfModel = "self.3d";
    gamer->Career = 4;
    gamer->Rank = 3;
    gamer->Experience = 99;
    // The set-up makes the active screen 11, so 20 afterwards proves that the restart put it back.
    ActiveScreen = 20;
    // What the old career lived through must not come along.
    gamer->Violations = 12;
    gamer->Fines = 4500;
    gamer->GameClock = 6000000;
    gamer->Finances = 777777;
    gamer->NavPoint = "VANTA";
    gamer->Commands->Append(new CommandEntry(9, 1, "QUEUED", nullptr, nullptr));
    // A plain set-up leaves this flag at 1, so it has to be 0 beforehand to show that the restart
    // keeps it.
    new_player_flag = 0;
    // Supplies the expected values for fields the set-up does not touch, such as finances and
    // navigation point, so no defaults are written out in the test.
    const PlayerRecord fresh;  // what a new record holds before its set-up
    PlayerRecord& p = restart("battle.3d", "BATTLE", "ZQIAmission");
    // A new set-up's values, and a new record's where the set-up leaves a field alone.
    EXPECT_EQ(p.GameType, 2);
    EXPECT_EQ(p.Violations, 0);
    EXPECT_EQ(p.Fines, 0);
    EXPECT_EQ(p.GameClock, 5406540);
    EXPECT_EQ(p.Finances, fresh.Finances);
    EXPECT_EQ(p.NavPoint, fresh.NavPoint);
    for (auto* n = p.Commands->Head(); n; n = n->next) EXPECT_NE(n->entry->Text, "QUEUED");
    // Career 4 would give mef_ZQR0000 in an ordinary set-up; the chosen scenario must win.
    EXPECT_EQ(p.ScenarioFile, "ZQIAmission");
    EXPECT_EQ(p.DockLocation, "ASHBY DOCK");
    EXPECT_EQ(p.StartRegion, "XC1Z");
    EXPECT_EQ(p.SelfModel, "self.3d");
    EXPECT_EQ(p.Career, 4);
    EXPECT_EQ(p.Rank, 3);
    EXPECT_EQ(p.Experience, 0);
    // The name is not carried over: Vela becomes the standard Commander.
    EXPECT_EQ(p.Name, "Commander");
    EXPECT_EQ(ActiveScreen, 20);
    EXPECT_EQ(new_player_flag, 0);
    // The mode comes from the start of the scenario name, in any case: zqia gives 2 and zqta gives
    // 1. A shorter zqt, or zqia further inside the name, gives 0.
    const std::pair<const char*, int> modes[] = {{"zqia1", 2}, {"ZqTa_x", 1}, {"zqt", 0}, {"xzqia", 0}};
    for (const auto& [scenario, mode] : modes) EXPECT_EQ(restart("battle.3d", "BATTLE", scenario).ArcadeMode, mode) << scenario;
}

// The log and the save file go from the save folder under the configured home, while a file of the
// same name beside the home folder must stay.
TEST_F(Restarting, DeletesTheOldCareersFilesInTheHomeFolder) {
    for (const char* name : {"/home/save/player.log", "/home/save/player.sav", "/save/player.log"})
        testsupport::write_file(dir_.path() + name, std::string("old"));
    restart("battle.3d", "BATTLE");
    EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/home/save/player.log"));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/home/save/player.sav"));
    EXPECT_TRUE(std::filesystem::exists(dir_.path() + "/save/player.log")) << "outside the home folder";
    // Nothing to delete is no failure.
    EXPECT_EQ(restart_player(), 0);
    // With the record gone a restart has nothing to carry over and stops in an assertion instead
    // of making a new one.
    player_record_destroy();
    try {
        restart_player();
        ADD_FAILURE() << "no assertion without a record";
    } catch (const GameExit& e) {
        EXPECT_NE(e.message.find("gamer != 0"), std::string::npos);
    }
}

// ---- Stock and bays ----

TEST_F(NewPlayer, StockChangesFitTheBaysOfOneAndTwoBayClasses) {
    // Three items of the same size that differ only in category, so the rows below differ in the
    // bay they reach and not in the arithmetic.
    item(11, 0, 5, 0);  // cargo bay 1, 5 units
    item(12, 1, 5, 0);  // cargo bay 2
    item(13, 3, 5, 0);  // weapon bay 2
    const struct {
        const char* what;
        const char* model;
        int item, stock, count, free_bay, free;
        int check, stock_after, free_after;
    } cases[] = {
        {"12 of 5 units into 40 free: 4 left out", "battle.3d", 11, 0, 12, 0, 40, 4, 8, 0},
        {"bay 2 of a two-bay class", "battle.3d", 12, 0, 2, 1, 40, 0, 2, 30},
        {"a one-bay class puts cargo bay 2 items in bay 1", "haul.3d", 12, 0, 3, 0, 40, 0, 3, 25},
        {"a one-bay class puts weapon bay 2 items in bay 3", "haul.3d", 13, 0, 9, 2, 40, 1, 8, 0},
        {"removing 5 of 3", "battle.3d", 11, 3, -5, 0, 40, -2, 0, 55},
        {"item 58 at 990 takes 10 of 20", "battle.3d", 58, 990, 20, 0, 40, 10, 1000, 40},
        {"an item in no bay", "battle.3d", 300, 0, 7, 0, 40, 0, 7, 40},
    };
    // The result is the part that could not be done, positive for pieces left out and negative for
    // pieces missing. In row one 40 / 5 = 8 fit, so 12 - 8 = 4 stay out; removing 5 of 3 gives -2
    // and frees 15, so 40 becomes 55.
    for (const auto& c : cases) {
        PlayerRecord p;
        p.AssetModel = c.model;
        // All bays but the expected one are closed, so an item sent to the wrong bay would find no
        // room and fail the row.
        p.BayFree = {};
        p.BayFree[static_cast<size_t>(c.free_bay)] = static_cast<int16_t>(c.free);
        p.Stock[static_cast<size_t>(c.item)] = static_cast<uint16_t>(c.stock);
        // The check runs before the change and must leave the record as it is, or the change after
        // it would give another result.
        EXPECT_EQ(p.CheckItemStockChange(c.item, c.count), c.check) << c.what;
        EXPECT_EQ(p.AdjustItemStock(c.item, c.count), c.check) << c.what;
        EXPECT_EQ(p.GetItemStock(c.item), c.stock_after) << c.what;
        EXPECT_EQ(p.BayFree[static_cast<size_t>(c.free_bay)], c.free_after) << c.what;
        const int category = data_tables().items[static_cast<size_t>(c.item)].CargoBay();
        // Only categories 0 to 3 are bays; the others have no space to report, even though their
        // items can be stocked.
        EXPECT_EQ(p.GetBaySpace(category), category < 4 ? p.BayFree[static_cast<size_t>(c.free_bay)] : 0) << c.what;
    }
    PlayerRecord p;
    p.AssetModel = "battle.3d";
    EXPECT_EQ(p.GetBaySpace(4), 0);
    EXPECT_EQ(p.GetBaySpace(-1), 0);
}

TEST_F(NewPlayer, RecomputedBaysAndTheCargoHoldFollowTheirContents) {
    PlayerRecord p;
    p.AssetModel = "haul.3d";
    p.Stock[5] = 10;   // 100 units, bay 0
    p.Stock[9] = 4;    // 8 units, weapon bay 2 -> bay 2
    p.CargoHold[7] = 25;  // 100 units of the hold
    // Wrong on purpose: the recount must build all four from class and stock, not adjust what is
    // there.
    p.BayFree = {1, 2, 3, 4};
    p.RecomputeBaySpace();
    EXPECT_EQ(p.BayFree, (std::array<int16_t, 4>{3000 - 100, 0, 800 - 8, 0}));
    // The hold has its own 1500 units apart from the bays, and 25 x 4 = 100 of them are taken.
    EXPECT_EQ(p.GetCargoHoldSpace(), 1400);
    // The hold: 400 more units fit 350 of 4 units; removing 30 of 25 is 5 short.
    EXPECT_EQ(p.CargoHoldShortfall(7, 400), 50);
    // 1400 / 4 = 350 pieces fit, so 50 of the 400 stay out and the amount grows from 25 to 375.
    EXPECT_EQ(p.AdjustCargoHold(7, 400), 50);
    EXPECT_EQ(p.GetCargoHoldAmount(7), 375);
    EXPECT_EQ(p.GetCargoHoldSpace(), 0);
    // 380 are asked for and 375 are there: all leave, the result is -5 and the whole hold is free
    // again.
    EXPECT_EQ(p.AdjustCargoHold(7, -380), -5);
    EXPECT_EQ(p.GetCargoHoldAmount(7), 0);
    EXPECT_EQ(p.GetCargoHoldSpace(), 1500);
    // Without a class every bay is closed.
    PlayerRecord bare;
    bare.BayFree = {1, 2, 3, 4};
    bare.RecomputeBaySpace();
    EXPECT_EQ(bare.BayFree, (std::array<int16_t, 4>{}));
}

// For crew items the stock is the number of people present, and adding stock fills vacant slots.
// Two medics are vacated and one killed, so 12 - 3 = 9 remain; the dead one's slot counts as a
// vacancy.
TEST_F(NewPlayer, CrewItemsHireIntoTheGroupsVacancies) {
    setup(rec_, "battle.3d");
    // Medics: the class has room for 12, and 12 are aboard; free two of them.
    rec_.VacateCrewSlot(57);
    rec_.VacateCrewSlot(58);
    rec_.KillCrew(59);
    ASSERT_EQ(rec_.GetItemStock(398), 9);
    EXPECT_EQ(rec_.CheckItemStockChange(398, 3), 0) << "three of three vacancies";
    // Five into three vacancies is 2 too many. For crew that comes back as -2, while goods that do
    // not fit come back as a positive number.
    EXPECT_EQ(rec_.CheckItemStockChange(398, 5), -2);
    EXPECT_EQ(rec_.AdjustItemStock(398, 5), -2);
    EXPECT_EQ(rec_.GetItemStock(398), 12) << "only the vacant slots of the complement were filled";
    // Hired people are never entered in the stock table; GetItemStock counts the crew itself.
    EXPECT_EQ(rec_.Stock[398], 0);
    // Officers: one each; an absent officer comes back.
    rec_.GetCrewMember(3)->Vacate();
    EXPECT_FALSE(rec_.GetCrewMember(3)->IsPresent());
    rec_.AdjustItemStock(389, 1);
    EXPECT_TRUE(rec_.GetCrewMember(3)->IsPresent());
    EXPECT_EQ(rec_.GetItemStock(389), 1);
    EXPECT_EQ(rec_.GetItemStock(395), 8);
    // Nobody is hired by a count of 0 or below; guests come with an empty name.
    EXPECT_EQ(rec_.AdjustItemStock(400, 0), 0);
    EXPECT_EQ(rec_.GetItemStock(400), 0);
    // Two persons fill the first two slots of their group, 197 and 198, and the next stays empty.
    rec_.AdjustItemStock(402, 2);
    EXPECT_TRUE(rec_.GetCrewMember(197)->IsPresent());
    EXPECT_TRUE(rec_.GetCrewMember(198)->IsPresent());
    EXPECT_FALSE(rec_.GetCrewMember(199)->IsPresent());
}

// A slot that is set is loaded at once, and a launch changes only its state, from 6 to 10. Numbers
// outside a launcher, 0 to 19 for pods and 0 to 9 for mines and probes, are ignored.
TEST_F(NewPlayer, LauncherSlotsAndNavigationPoints) {
    rec_.SetProbeSlot(2, 197);
    EXPECT_EQ(rec_.ProbeSlot[2], 197);
    EXPECT_EQ(rec_.ProbeSlotState[2], 6);
    rec_.MarkProbeLaunched(2);
    EXPECT_EQ(rec_.ProbeSlotState[2], 10);
    rec_.SetWeaponPodSlot(19, 272);
    rec_.SetMineSlot(9, 285);
    EXPECT_EQ(rec_.WeaponPodSlot[19], 272);
    EXPECT_EQ(rec_.MineSlot[9], 285);
    // A copy of all four arrays, so the calls with bad numbers are shown to change nothing
    // anywhere, not just in the slot named.
    const auto before = std::make_tuple(rec_.WeaponPodSlot, rec_.MineSlot, rec_.ProbeSlot, rec_.ProbeSlotState);
    rec_.SetWeaponPodSlot(20, 1);
    rec_.SetMineSlot(-1, 1);
    rec_.SetProbeSlot(10, 1);
    rec_.MarkProbeLaunched(10);
    EXPECT_EQ(std::make_tuple(rec_.WeaponPodSlot, rec_.MineSlot, rec_.ProbeSlot, rec_.ProbeSlotState), before);

    // Choosing the current point again clears it, and any other name replaces it. ALPHA and alpha
    // count as two names, so the second call replaces and only the third clears.
    rec_.ToggleNavPoint("ALPHA");
    EXPECT_EQ(rec_.NavPoint, "ALPHA");
    rec_.ToggleNavPoint("alpha");
    EXPECT_EQ(rec_.NavPoint, "alpha") << "the comparison is exact";
    rec_.ToggleNavPoint("alpha");
    EXPECT_EQ(rec_.NavPoint, "");
    rec_.ToggleNavPoint("BETA");
    rec_.ClearNavPoint();
    EXPECT_EQ(rec_.NavPoint, "");
    // The second navigation point follows the same rule in a field of its own.
    rec_.ToggleHsdNavPoint("XC1Z");
    EXPECT_EQ(rec_.HsdNavPoint, "XC1Z");
    rec_.ToggleHsdNavPoint("XC1Z");
    EXPECT_EQ(rec_.HsdNavPoint, "");
}

}  // namespace
