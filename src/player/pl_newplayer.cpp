// A new career's player record: the set-up of every field from the asset class, the rebuild of an
// arcade restart, and the player's age from the game clock.
#include <array>
#include <memory>
#include <string>
#include <strings.h>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "platform/fs.h"
#include "player/assetmgr.h"
#include "player/crew_classes.h"
#include "player/datatables.h"
#include "player/pl_profile.h"
#include "player/player.h"
#include "player/player_file.h"

namespace {

constexpr int32_t kNewCareerClock = 5406540;
// Default weapon-pod items: five each of four kinds.
constexpr int16_t kPodItems[4] = {269, 277, 275, 272};
// Station compartment of officer posts 0..8 (the commander first).
constexpr int16_t kOfficerStations[9] = {3, 30, 3, 3, 3, 6, 17, 18, 3};
// Checks every new career starts with (each with two zero values).
constexpr int kSetupChecks[8] = {164, 183, 200, 273, 310, 355, 444, 479};
constexpr int kFirstCockpit = 59, kReserveRoom = 107, kQuarters1 = 9, kShuttle1Cabin = 75;
constexpr int kConsumerSolar = 0, kConsumerMainLife = 1, kConsumerAuxLife = 2, kConsumerEngine = 3,
              kConsumerCloning = 18;
// The name a restarted arcade game plays under.
constexpr const char* kRestartName = "Commander";

}  // namespace

const char* scenario_prefix(int career) {
    static const char* const kPrefix[] = {"cmdr", "pps", "pef", "mmi", "mef", "msf"};
    return career >= 0 && career < 6 ? kPrefix[career] : "";
}

namespace {

bool same_text(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// A person career plays without a craft: its model text is "NONE".
bool without_craft(const std::string& model) { return asset_model_is_none(model); }

// Puts the member into compartment id (it stands in one crew list at a time).
void place(PlayerRecord& pr, CrewMember& m, int compartment_id) {
    Compartment* c = pr.Compartments ? pr.Compartments->Nth(compartment_id) : nullptr;
    if (!c || m.GetCompartment() == c) return;
    if (Compartment* old = m.GetCompartment()) old->RemoveCrew(&m);
    c->AddCrew(&m);
}

// Init with the crew index; when staffed, placed and given the duty (DUTY_NONE: none).
void station(PlayerRecord& pr, CrewMember& m, int index, int compartment_id, int duty) {
    m.Init(index);
    if (!m.IsStaffed()) return;
    place(pr, m, compartment_id);
    m.AssignDuty(duty);
}

// The first preferred compartment of the member; 107 (aboard nowhere) when it has none.
int home_of(const CrewMember& m) {
    const int home = m.PreferredCompartment(0);
    return home >= 0 ? home : kReserveRoom;
}

}  // namespace

PlayerRecord& PlayerRecord::SetupNewPlayer(int16_t launch_base) {
    AssetClassCache = nullptr;  // the crew is made by the class of the model set now
    CreateCrew();
    GameClock = kNewCareerClock;
    new_player_flag = 1;
    AssetClassCache = nullptr;
    if (player_library() != 0) data_tables_load(player_library());  // once per run
    if (Commands) Commands->Clear(); else Commands = std::make_unique<CommandList>();
    if (Checks) Checks->Clear(); else Checks = std::make_unique<CheckList>();
    if (Compartments) Compartments->Clear(); else Compartments = std::make_unique<CompartmentList>();
    ScenarioFile = std::string(scenario_prefix(Career)) + "_ZQR0000";
    Violations = 0;
    Fines = 0;
    Warrants = 0;
    Unlimited = 0;
    Reserved70001 = 0;
    TowDueTime = 0;
    TowRequests = 0;
    TowState = 0;
    CargoHazardTimer = 0;
    CoreLeakTimer = 0;
    MinutesElapsed = 0;
    ActiveScreen = 11;
    ReturnScreen = 2;
    Tally = {};

    // The class, asked before anything reads it: a model the asset table lacks cannot be set up.
    // A person career (model "NONE") has no class: no power list, no weapons.
    const ::AssetClass* cls = GetAssetClass();
    if (!cls && !without_craft(AssetModel))
        throw assertion_failed_error(AssetModel.empty() ? "ass != 0" : "asset != 0");
    auto position = [cls](int consumer) { return cls ? cls->FindPowerEntry(consumer) : kPowerNotListed; };

    for (int i = 0; i < kShipSystemCount; ++i) ShipSystems[static_cast<size_t>(i)] = SystemRecord(i, i);
    LinkLifeSupportPower();

    const auto& items = data_tables().items;
    for (int i = 0; i < kItemCount; ++i)
        Stock[static_cast<size_t>(i)] =
            i < static_cast<int>(items.size()) ? static_cast<uint16_t>(items[static_cast<size_t>(i)].DefaultStock()) : 0;
    CargoHold = {};
    RecomputeBaySpace();

    const bool unarmed = !cls || same_text(cls->Model(), "unarmed transport");
    PowerLevel = {};
    if (cls) {
        const int n = std::min(cls->PowerEntryCount(), static_cast<int>(PowerLevel.size()));
        for (int i = 0; i < n; ++i)
            PowerLevel[static_cast<size_t>(i)] = static_cast<int16_t>(cls->PowerEntryAt(i).Maximum());
        PowerLevel[static_cast<size_t>(position(kConsumerSolar))] =
            static_cast<int16_t>(cls->PowerEntryFor(kConsumerSolar).Maximum() / 2);
        PowerLevel[static_cast<size_t>(position(kConsumerEngine))] =
            static_cast<int16_t>(cls->PowerEntryFor(kConsumerEngine).Maximum() / 2);
        PowerLevel[static_cast<size_t>(position(kConsumerCloning))] = 0;
    }
    LoadoutChoice = {};
    for (int i = 0; i < 20; ++i) {
        const int16_t item = kPodItems[i / 5];
        WeaponPodSlot[static_cast<size_t>(i)] = unarmed || !cls->HasItem(item) ? kEmptySlot : item;
    }
    for (int i = 0; i < 10; ++i) {
        ProbeSlot[static_cast<size_t>(i)] = i < 6 ? static_cast<int16_t>(196 + i / 2) : kEmptySlot;
        ProbeSlotState[static_cast<size_t>(i)] = i < 6 ? 6 : 9;
        MineSlot[static_cast<size_t>(i)] = unarmed ? kEmptySlot : static_cast<int16_t>(i < 5 ? 284 : 285);
    }
    SolarReactorOutput = 0;
    NuclearReactorOutput = 100;

    for (int i = 0; i < 16; ++i) {
        FlightCraftRecord& f = FlightCraft[static_cast<size_t>(i)];
        f = FlightCraftRecord(i);
        f.SetMission(1);
        FighterBay[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    }
    if (same_text(AssetClass, "pas type1") || same_text(AssetClass, "pas type2") || same_text(AssetClass, "lag"))
        FlightCraft[0].WeaponSlot.fill(286);
    else if (same_text(AssetClass, "hag"))
        FlightCraft[0].WeaponSlot.fill(283);
    const int vehicles = cls ? asset_other_craft_count(*cls) : 0;
    for (int i = 0; i < 16; ++i) {
        ShuttleRecord& s = Shuttles[static_cast<size_t>(i)];
        s = ShuttleRecord(i);
        s.LoadedDrone = static_cast<uint8_t>(i);
        s.LoadedVehicle = i < vehicles ? static_cast<uint8_t>(i) : kNoCraftLoaded;
        GroundVehicles[static_cast<size_t>(i)] = AtvRecord(i);
    }
    for (DroneRecord& d : Drones) d = DroneRecord::Made();
    BuildCompartments();
    AttachSystems();

    for (int i = 0; i < 9; ++i) station(*this, *Crew[static_cast<size_t>(i)], i, kOfficerStations[i], DUTY_ON_STATION);
    for (int i = 0; i < 8; ++i)
        station(*this, *Crew[static_cast<size_t>(kCrewPilots + i)], kCrewPilots + i, kFirstCockpit + i / 2,
                (i % 2 == 0 ? DUTY_FC_PILOT : DUTY_FC_COPILOT) + i / 2);
    for (int slot = 0; slot < 30; ++slot) {
        CrewMember& m = *Crew[static_cast<size_t>(kCrewSystemEngineers + slot)];
        if (slot < 20) {
            station(*this, m, 17 + slot, home_of(m), slot < 10 ? DUTY_ON_STATION : DUTY_NONE);
        } else {
            m.Init(slot - 3);  // the reserve engineers stand in for crew 17..26, off the roster
            place(*this, m, kReserveRoom);
            m.AssignDuty(DUTY_NONE);
        }
    }
    // Flight engineers, medics and marines: the first ten of each group on station.
    const struct { int first, count; } groups[] = {{37, 20}, {57, 20}, {77, 40}};
    for (const auto& g : groups)
        for (int k = 0; k < g.count; ++k) {
            CrewMember& m = *GetCrewMember(g.first + k);
            station(*this, m, g.first + k, home_of(m), k < 10 ? DUTY_ON_STATION : DUTY_NONE);
        }
    for (int i = 117; i < 157; ++i) VacateGuest(i);
    for (int i = 157; i <= 236; ++i) VacateCrewSlot(i);

    for (auto& t : TextSlots) t.clear();
    for (int id : kSetupChecks) AddCheck(id, 0, 0);
    DeckCleanupPending = {};
    LaunchBaseIndex = launch_base;
    DateHeaderCountdown = 420;
    Experience = 0;
    GameType = 0;
    PendingTimeSkip = 0;
    SetupMarker = 6;
    return *this;
}

void PlayerRecord::DefaultAsset() {
    if (!AssetModel.empty()) return;
    const AssetManager& table = asset_manager();
    const ::AssetClass* pick = table.GetClass(0);
    for (int i = 0; i < table.Count(); ++i)
        if (same_text(table.GetClass(i)->Class(), "CARRIER")) {
            pick = table.GetClass(i);
            break;
        }
    AssetModel = pick ? pick->Name() : "NONE";
    AssetClass = pick ? pick->name : "NONE";
    AssetClassCache = nullptr;
}

int PlayerRecord::PlayerAge() const {
    constexpr int64_t kYear = 527040;  // minutes of a 366-day year
    int64_t left = static_cast<int64_t>(GameClock) - 10080;
    int years = 0;
    while (left > kYear) {
        left -= kYear;
        ++years;
    }
    return 25 + years;
}

int restart_player() {
    const uint8_t new_player = new_player_flag;
    // The old career's log and flight save are gone with it (they live in the home folder's save\).
    career_files_remove();
    if (!gamer) throw assertion_failed_error("gamer != 0");
    const PlayerRecord& old = *gamer;
    const std::string scenario = old.ScenarioFile, model = old.AssetModel, class_text = old.AssetClass,
                      dock = old.DockLocation, region = old.StartRegion, self = old.SelfModel;
    const uint16_t career = old.Career, rank = old.Rank;
    const int active = ActiveScreen;

    player_record_renew();
    PlayerRecord& p = *gamer;
    p.AssetModel = model;
    p.AssetClass = class_text;
    p.SetupNewPlayer(33);
    p.GameType = 2;
    p.ScenarioFile = scenario;
    p.DockLocation = dock;
    p.StartRegion = region;
    p.SelfModel = self;
    p.Career = career;
    p.Rank = rank;
    ActiveScreen = active;
    new_player_flag = new_player;
    if (strncasecmp(p.ScenarioFile.c_str(), "zqta", 4) == 0) p.ArcadeMode = 1;
    else if (strncasecmp(p.ScenarioFile.c_str(), "zqia", 4) == 0) p.ArcadeMode = 2;

    p.Name = kRestartName;
    p.PlayerCraftIndex = 0;
    p.PlayerCraftGroup = 4;
    p.Craft = 0;
    const ::AssetClass* cls = p.GetAssetClass();
    const std::string kind = cls ? cls->Class() : std::string();
    if (same_text(kind, "CARRIER") || same_text(kind, "CRUISER") || same_text(kind, "TRANSPORT")) {
        p.Craft = 1;
        p.PlayerCraftGroup = 0;
    } else if (same_text(kind, "FIGHTER") || same_text(kind, "CLOSE AIR")) {
        p.PlayerCraftGroup = 1;
        p.FlyFighterOne(2);
    } else if (!same_text(class_text, "none")) {
        p.PlayerCraftGroup = 3;
        if (same_text(kind, "SHUTTLE")) {
            p.PlayerCraftGroup = 2;
            p.PlaceCrewIn(0, kShuttle1Cabin);
            p.SetCrewDuty(0, DUTY_SHUTTLE);
            if (const char* refused = p.LaunchShuttle(0)) game_log_printf("shuttle 1 stays aboard: %s\n", refused);
        }
    }
    return 0;
}

void PlayerRecord::FlyFighterOne(int pilots) {
    PlaceCrewIn(0, kFirstCockpit);
    SetCrewDuty(0, DUTY_FC_PILOT);
    for (int pilot = kCrewPilots; pilot < kCrewPilots + pilots; ++pilot) {
        PlaceCrewIn(pilot, kQuarters1);
        ClearCrewDuty(pilot);
    }
    if (const char* refused = LaunchFlightCraft(0)) game_log_printf("fighter 1 stays aboard: %s\n", refused);
}

void PlayerRecord::LinkLifeSupportPower() {
    const ::AssetClass* cls = GetAssetClass();
    auto position = [cls](int consumer) { return cls ? cls->FindPowerEntry(consumer) : kPowerNotListed; };
    ShipSystems[5].SetPowerLink(&PowerLevel[static_cast<size_t>(position(kConsumerAuxLife))]);
    ShipSystems[14].SetPowerLink(&PowerLevel[static_cast<size_t>(position(kConsumerMainLife))]);
}
