// The player record: the whole state of the player and the player's fleet, reached through the
// global `gamer`. In memory it is an ordinary object; in a player file it is one packed block of
// 70139 bytes, written and read field by field (player_record_write / player_record_read).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "player/baseprop.h"
#include "player/cmdlist.h"
#include "player/compartment.h"
#include "player/crew_member.h"
#include "player/cursor_list.h"
#include "player/pl_craft.h"
#include "player/pl_fatal.h"

struct AssetClass;
struct PlayerFileContents;
struct PowerEntry;

inline constexpr size_t kPlayerRecordSize = 70139;
inline constexpr int kItemCount = 403;
inline constexpr int kCrewSlots = 247;
inline constexpr int kCargoPods = 20;
inline constexpr int kCargoPodCaps = 500;  // units the cargo pods hold in all
// The quick start's craft: its model and name.
inline constexpr const char* kQuickStartModel = "icmk2.3d";
inline constexpr const char* kQuickStartCraftName = "interceptor mk2";
// The game clock's last minute (in the year 5041): a player file's clock lies within 0..it and
// the minute tick holds it there.
inline constexpr int32_t kLastGameMinute = 0x3FFFFFFF;
// The game minute `minutes` after `clock` (a done time), held within 0..kLastGameMinute.
inline int32_t game_minute_after(int32_t clock, int64_t minutes) {
    const int64_t at = static_cast<int64_t>(clock) + minutes;
    return static_cast<int32_t>(at < 0 ? 0 : at > kLastGameMinute ? kLastGameMinute : at);
}

// First slot of each crew group in PlayerRecord::Crew, and the group sizes.
enum CrewGroupSlot : int {
    kCrewOfficers = 0,           // 9
    kCrewPilots = 9,             // 8
    kCrewSystemEngineers = 17,   // 30: slots 20-29 of the group are reserve engineers
    kCrewFlightEngineers = 47,   // 20
    kCrewMedics = 67,            // 20
    kCrewMarines = 87,           // 40
    kCrewGuests = 127,           // 40
    kCrewPrisoners = 167,        // 40
    kCrewIntruders = 207,        // 40
};

// ShipCondition: the ship's alert state; EVACUATE holds for the rest of the career.
enum ShipConditionCode : int16_t { SHIP_GREEN = 1, SHIP_YELLOW = 2, SHIP_RED = 3, SHIP_EVACUATE = 4 };

struct CargoPod {
    int32_t item = -1;  // -1: none
    int32_t amount = 0;
};

// The model items of exchangeable main component kind 0..3 (components 990..993), by model index;
// empty for any other kind.
std::span<const int16_t> exchange_models(int kind);

class PlayerRecord {
public:
    // Every field starts at zero, then takes its constructor value.
    PlayerRecord();
    ~PlayerRecord();
    PlayerRecord(const PlayerRecord&) = delete;
    PlayerRecord& operator=(const PlayerRecord&) = delete;

    std::string Name;                         // char[28]
    uint16_t Violations = 0;
    int32_t GameClock = 0;                    // minutes since 1 January 3000 00:00, 0..kLastGameMinute
    int16_t DateHeaderCountdown = 0;
    int16_t LaunchBaseIndex = 0;
    std::array<uint16_t, kItemCount> Stock{};
    std::array<uint8_t, 4> Reserved844{};
    std::array<int16_t, 20> PowerLevel{};     // index 19: a consumer the class does not list
    std::array<int16_t, 4> BayFree{};         // cargo bay 1, 2, weapon bay 1, 2
    std::array<int16_t, 20> WeaponPodSlot{};  // 9999: empty
    std::array<int16_t, 10> ProbeSlot{};
    std::array<int16_t, 10> MineSlot{};
    std::array<int16_t, kItemCount> CargoHold{};
    int16_t CargoHoldFree = 0;
    uint16_t Race = 0;
    uint16_t Caste = 0;
    uint16_t Career = 0;
    uint16_t Sex = 0;
    uint16_t Craft = 0;
    uint16_t Rank = 0;
    uint16_t GameType = 0;                    // 0 ROAM, 1 CAMPAIGN, 2 arcade (see ArcadeMode)
    uint16_t Status = 0;
    int32_t Fines = 0;
    uint16_t Warrants = 0;
    int64_t Finances = 0;
    int32_t Salary = 0;
    int32_t MinutesElapsed = 0;
    int32_t Experience = 0;
    int16_t PayCountdown = 0;
    std::string StartRegion;                  // char[13]
    std::string SelfModel;                    // char[32]
    std::string PortraitFile;                 // char[32]
    std::string AssetModel;                   // char[32]
    std::string AssetClass;                   // char[18]
    std::string PrimaryLaunchBase;            // char[13]
    std::string PrimaryLaunchZone;            // char[13]
    int32_t PlayerCraftGroup = 0;
    int16_t PlayerCraftIndex = 0;
    std::string ScenarioFile;                 // char[12]
    std::array<std::string, 25> TextSlots;    // char[50] each
    std::string DockLocation;                 // char[12]
    int16_t SetupMarker = 0;
    std::string AssetName;                    // char[28]
    std::array<int16_t, 8> Tally{};            // medals by kind 0..7 (captures, scripts); shown as uint16
    std::array<CargoPod, kCargoPods> CargoPods{};
    std::array<std::unique_ptr<CrewMember>, kCrewSlots> Crew;  // 4-byte slots in the file
    // The fleet's records: blank (all zero) until the new-player set-up makes them.
    std::array<FlightCraftRecord, 16> FlightCraft{};
    std::array<SystemRecord, kShipSystemCount> ShipSystems{};
    std::array<ShuttleRecord, 16> Shuttles{};
    std::array<AtvRecord, 16> GroundVehicles{};
    std::array<DroneRecord, 4> Drones{};
    std::array<uint8_t, 4> LoadoutChoice{};
    int16_t NuclearReactorOutput = 0;
    int16_t SolarReactorOutput = 0;
    BaseProperties* BaseProps = nullptr;      // the bound base's market
    int32_t BasePriceFactor = 0;
    int16_t Unlimited = 0;
    int32_t Reserved70001 = 0;
    int32_t TowDueTime = 0;
    int16_t TowRequests = 0;
    int16_t TowState = 0;
    int16_t MarinesReadyDelta = 0;
    std::string CurrentLocation;              // char[12]
    std::string NavPoint;                     // char[12]
    std::string HsdNavPoint;                  // char[12]
    int16_t ShipCondition = 0;                // 1 GREEN, 2 YELLOW, 3 RED, 4 EVACUATE
    std::array<uint8_t, 2> Reserved70053{};
    std::array<int16_t, 10> ProbeSlotState{};
    int16_t CargoHazardTimer = 0;
    int16_t CoreLeakTimer = 0;
    std::unique_ptr<CommandList> Commands;
    std::unique_ptr<CheckList> Checks;
    std::unique_ptr<CompartmentList> Compartments;
    std::array<uint8_t, 16> FighterBay{};     // fighter number per bay, 255: empty
    std::array<int32_t, 4> DeckCleanupPending{};
    int16_t PendingTimeSkip = 0;
    int16_t SavedReturnScreen = 0;
    std::array<uint8_t, 4> Reserved70127{};
    int32_t ArcadeMode = 0;                   // with GameType 2: 0 arcade combat, 1 training, 2 instant action
    const ::AssetClass* AssetClassCache = nullptr;

    // Entry n of PowerLevel (0 outside 0..19).
    int16_t GetPowerLevel(int n) const;
    // Entry n of ProbeSlot (9999 outside 0..9).
    int16_t GetProbeSlot(int n) const;
    // GameType 2 with ArcadeMode 0.
    bool IsArcadeCombat() const;
    // The main menu's quick-start player: its interceptor (kQuickStartModel, kQuickStartCraftName)
    // without an asset class of its own.
    bool IsQuickStart() const;
    // The career is over: killed in action, retired, missing or incarcerated (Status 2 to 5).
    bool CareerOver() const { return Status >= 2 && Status <= 5; }
    // The asset class whose model is AssetModel (case-insensitive), cached in AssetClassCache;
    // null when the asset table has none.
    const ::AssetClass* GetAssetClass();
    // Position of a power consumer (0..18) in the class's POWER list; 19 when the class does not
    // list it or there is no class.
    int PowerPosition(int consumer);
    // The PowerLevel entry of a power consumer (entry 19 for one the class does not list).
    int16_t GetConsumerPower(int consumer);

    // The current-location name.
    const std::string& Currentloc() const { return CurrentLocation; }
    void SetCurrentLocation(const std::string& name) { CurrentLocation = name; }
    // Binds the record to the market of a planet's base (0..80, a planet of the star chart):
    // BaseProps, a reprice of that base and BasePriceFactor. Any other number is refused with the
    // assertion "baseProps != 0".
    void BindBaseProperties(int planet);
    // Planet of the bound base, -1 when none is bound.
    int BoundBasePlanet() const { return BaseProps ? BaseProps->planet : -1; }
    // Stock and price of an item (0..404) at the bound base; the stock after adding delta. Without
    // a bound base: assertion "baseProps != 0"; a stock taken below 0: "baseProps->inv[itm] >= 0".
    uint16_t GetBaseStock(int item) const;
    int32_t GetBasePrice(int item) const;
    uint16_t AdjustBaseStock(int item, int delta);

    // The record of a system index 0..736 (own ship, then fighters, shuttles, ground vehicles);
    // any other index is refused with the assertion "index <= 736".
    SystemRecord& GetSystemRecord(int index);
    // Plans a repair of system `system` by its RepairMode: 1 with the parts at hand (the ship's
    // stock, or the bound base's when on_base), 2 a new main component, 3 the main component
    // exchanged for model ExchangeChoice (never on a base: assertion "!onBase"); then the extra
    // work of a damaged engineering section or an absent chief engineer. The status becomes
    // NOT SCHEDULED unless the repair is already under way; a craft's system puts the craft in
    // engineering.
    void ConsumeRepairParts(int system, bool on_base);
    // Standing-order texts of shuttle s and ground vehicle v (0..15).
    const char* ShuttleOrderName(int s) const;
    const char* AtvOrderName(int v) const;

    // Command list: appends message `message` (its text and sound from the message table) for a
    // speaker; a pair report puts the subject message's text into the predicate's %s.
    void PostCommand(int speaker, int message);
    void PostCommandPair(int speaker, int subject, int predicate);
    // Check list: whether a check is held; appends one; removes the first match.
    bool HasCheck(int a, int b, int c) const;
    void AddCheck(int a, int b, int c);
    void RemoveCheck(int a, int b, int c);
    // ---- The minute tick (pl_tick.cpp) ----
    // One fifth of a game minute: the work of the current phase (TickPhase), then the crew's
    // walk, and the phase moves on. Phase 0: the clock, the date header, released deck crews, the
    // systems step and the bases' markets; 1: the crew's duties; 2: the craft; 3: cloning, the
    // hijack check, pay and rank; 4: the advisories and the self-repair kit (item 384). The arcade
    // combat mode skips phases 1, 3 and 4 and the crew's walk. Returns 5 when the ship is lost
    // (the systems step says so), else 0.
    int Tick();
    // Ticks until the phase is 0 (the minute begun is completed), then count whole minutes.
    void AdvanceMinutes(unsigned count);
    // Decks 0..3 whose cleanup is pending and that are clean again: their engineers go back
    // (nobody on the deck's code 738 + deck) and the cleanup is over.
    void ReleaseDeckCrews();
    // The player's own time step: count ticks (none while the record holds no career, whose
    // systems and crew do not exist yet). 5 when any of them lost the ship, else 0.
    int TimeStep(int count);
    int64_t TimeStepsRun = 0;  // steps asked of TimeStep, in memory only
    // Whether a career has been set up in the record (the set-up's marker, SetupMarker 6).
    bool HasCareer() const { return SetupMarker == 6; }
    // Minute steps of the fleet's craft and the hostile persons' and officers' checks the tick
    // runs (fighter f with the minutes passed; shuttle s; ground vehicle v; the hijack check's
    // shuttle number + 1 or 0, which the tick does not pass on; the officers' advisories).
    void FlightCraftTick(int f, int minutes);
    void ShuttleTick(int s);
    void AtvTick(int v);
    int HijackCheck();
    void CrewAdvisories();
    // ---- Ranks, careers and pay (pl_rank.cpp) ----
    // Rank and Salary from Experience, Career, Caste and GameType; returns Rank. A court-martialled
    // player, and a career outside 0..7, keep both; an unsalaried caste has rank 0 and no salary.
    int UpdateRank();
    // One game minute toward the half-day pay: every 720 minutes half the salary plus
    // Experience x 5 / 2 go to Finances (not while court-martialled, with negative experience or
    // in an unsalaried caste). PayCountdown counts the minutes, 0..719.
    static constexpr int kPayMinutes = 720;
    void PayTick();
    // Whether a caste draws a salary (EARTHCOM, INSURGENT, MILITARY, POLICE).
    static bool IsSalariedCaste(int caste);
    // Names of the career fields; "UNKNOWN" for a value outside their tables (a Rank above 4, a
    // Career outside 0..7).
    const char* RankName() const;
    const char* StatusName() const;
    const char* RaceName() const;
    const char* CasteName() const;
    const char* CareerName() const;
    const char* GameTypeName() const;
    // Command list: cursor to the head, returning the entry count; fields of the entry at the
    // cursor ("" and 255 when there is none); the entry at the cursor appended to the career log;
    // the entry at the cursor deleted.
    int RewindCommandList();
    int CurrentCommandSpeaker() const;
    const std::string& CurrentCommandText() const;
    const std::string& CurrentCommandVoice1() const;
    const std::string& CurrentCommandVoice2() const;
    void LogCurrentCommand();
    void RemoveCurrentCommand();
    // ---- Career log "<home>\save\player.log" (pl_career_log.cpp) ----
    // Appends the date header of GameClock ("[MM/DD/YYYY]", " "), creating the log when missing.
    void LogDateHeader();
    // Appends an entry ("    hh:mm - title", "    text", " "); a log that does not exist yet
    // starts with a date header. Each record is cut to 254 characters.
    void LogEntry(const std::string& title, const std::string& text);

    // ---- the ship's compartments ----
    // Creates compartments 0..108 into Compartments (replacing any earlier ones), each bound to
    // ShipCondition and to its life-support system, then links them as the ship is laid out.
    void BuildCompartments();
    // A new compartment of the layout with that id (0..108): its kind, its values and its
    // bindings to ShipCondition, its life support and, for a stock room, the stock and bay it
    // draws on. Null for any other id.
    std::unique_ptr<Compartment> CreateCompartment(int id);
    // Links a and b both ways when the asset class allows both locations; false (nothing changed)
    // when it excludes either or either compartment does not exist.
    bool LinkCompartments(int16_t a, int16_t b);
    // Puts every own-ship system and every carried craft's systems into its compartment.
    void AttachSystems();
    // Links the life-support systems (5 and 14) to their consumers' power levels of the class.
    void LinkLifeSupportPower();
    // Bay number 0..3 (an index of BayFree) of an item's bay category 0..3: cargo categories fall
    // to bay 0 and weapon categories to bay 2 when the class has fewer than two such bays; any
    // other category comes back unchanged.
    int BayForCategory(int category);
    // ---- Stock, bays, cargo hold, launchers and navigation points (pl_stock.cpp) ----
    // Free space of the bay of an item category (BayForCategory); 0 when that is no bay (4 and up).
    int GetBaySpace(int category);
    // Takes count x the item's bay units from its bay (16-bit arithmetic; a negative count gives
    // space back); items of category 4 and up take no bay.
    void TakeBaySpace(int item, int count);
    // The bays' free space anew from the asset class's bay sizes less the stock, and the cargo
    // hold's from its 1500 units less what it holds; all bays 0 (hold untouched) without a class.
    void RecomputeBaySpace();
    // The cargo hold: free units; count x the item's bay units taken; units of an item held; the
    // part of a change that cannot be done (items that do not fit, or the missing amount as a
    // negative number); the change applied as far as it can be, returning that part.
    int GetCargoHoldSpace() const { return CargoHoldFree; }
    void TakeCargoHoldSpace(int item, int count);
    int GetCargoHoldAmount(int item) const;
    int CargoHoldShortfall(int item, int count) const;
    int AdjustCargoHold(int item, int count);
    // Stock of an item 0..402 (0 outside): the officer items 386..394 give 1, the pilots' item 395
    // gives 8, items 396..401 the present members of their crew group.
    uint16_t GetItemStock(int item) const;
    // The part of a stock change that cannot be done (0 when all of it can): for an addition the
    // items that do not fit the item's bay or its fixed cap, or (a crew item) the group's vacancy
    // less the count; for a removal the missing amount as a negative number.
    int CheckItemStockChange(int item, int count);
    // Changes the stock by what CheckItemStockChange allows, moving the bay space, and returns the
    // part not done. Crew items never change the stock: 386..394 bring an absent officer back,
    // 395..402 hire up to count members into the group's empty slots.
    int AdjustItemStock(int item, int count);
    // Launchers: weapon pod 0..19, mine 0..9 and probe 0..9 slots take an item (a probe slot is
    // then ready, state 6); a launched probe's slot gets state 10. Other slots change nothing.
    void SetWeaponPodSlot(int slot, int item);
    void SetMineSlot(int slot, int item);
    void SetProbeSlot(int slot, int item);
    void MarkProbeLaunched(int slot);
    // A hit on the launched probe of slot 0..9, damage as an unsigned byte: at most 100 of it is
    // taken from the probe's health while more than 14 would remain; otherwise the probe is lost
    // (state 3). A lost probe takes no more.
    void DamageProbe(int slot, uint8_t damage);
    // Health of the probe launched from each slot: 100 at launch. The player file has no place
    // for it; the flight save keeps it with the probe (world/probes.h).
    std::array<uint8_t, 10> ProbeHealth{};
    // NavPoint (HsdNavPoint) becomes the name, or empty when it already is exactly that name.
    void ToggleNavPoint(const std::string& name);
    void ClearNavPoint();
    void ToggleHsdNavPoint(const std::string& name);
    // Adds (amount > 0) or removes units of an item in the cargo pods, limited by what the pods
    // hold and by kCargoPodCaps units in all; returns the amount moved (negative for removals).
    int AdjustCargoPod(int item, int amount);
    // Units in the pods; the units of one item there.
    int CargoPodTotal() const;
    int CargoPodAmount(int item) const;
    // Every pod entry emptied without returning anything; every used entry emptied into the stock.
    void EmptyCargoPods();
    void UnloadCargoPods();
    // ---- Power (pl_power.cpp) ----
    // Every power operation needs the player's asset class: without one, the assertion "ass != 0".
    // The class's entry for a consumer 0..18 (the default entry, 0 and 0, when it lists none) and
    // the entry at a POWER-list position (the default entry outside the list).
    const PowerEntry& PowerEntryFor(int consumer);
    const PowerEntry& PowerEntryAt(int position);
    // Nuclear power: the reactor's rating x the weakest of systems 51, 54 and 50 / 100; solar
    // power: the solar rating x system 53's condition / 100; their sum; the levels of the listed
    // positions; generation less consumption; the sums of the entries' minimums and maximums.
    int16_t GetNuclearPower();
    int16_t GetSolarPower();
    int16_t GetGeneratedPower();
    int16_t GetPowerConsumption();
    int16_t NetPower();
    int16_t SumPowerMinimum();
    int16_t SumPowerMaximum();
    // Changes the level at a POWER-list position by delta (a raise below the minimum jumps to it,
    // the maximum holds; a lowering below the minimum switches off; positions outside 0..18 change
    // nothing and return 0), then balances and returns the net power.
    int16_t AdjustPower(int position, int delta);
    // Load shedding: in evacuation launch control first gets its minimum (the others cut to their
    // minimums, last first, until it fits); then, while net power is below 0, the last positions
    // are cut to their minimums and then switched off. Returns the net power.
    int16_t BalancePower();
    // ---- Damage and repair of ship systems (pl_repair.cpp) ----
    // The model index 0.. of the exchange the logistics screen chose last (repair mode 3), in
    // memory only.
    int ExchangeChoice = 0;
    // Engineers (system engineer slots 0..19, idle on station) and repair units (the ten reserve
    // engineers, idle with no duty): those available; those whose duty is the code (a system
    // index 0..736 or a deck 738..741); exactly n of them on the code (taken idle first, then
    // available, released from the last slot; a system's WorkforceStamp = GameClock); and the
    // present number changed by delta, a system then under repair (4) with anybody on it, else
    // suspended (5).
    int CountAvailableEngineers() const;
    int CountEngineersOnSystem(int code) const;
    void SetEngineersOnSystem(int code, int n);
    void AddEngineers(int code, int delta);
    int CountAvailableRepairUnits() const;
    int CountRepairUnitsOnSystem(int code) const;
    void SetRepairUnitsOnSystem(int code, int n);
    void AddRepairUnits(int code, int delta);
    // A repair that is over sends everybody on the code back at once: engineers to station,
    // repair units idle (the commencement stamp stays).
    void ReleaseWorkers(int code);
    // Game minute a system's repair ends at the present workforce; 0 when nobody works on it.
    int32_t GetRepairDoneTime(int system);
    // A hit of amount (at most 100) on own-ship system 0..64 with its effects on crew, stock,
    // launchers, craft and radiation, its loss effects while destroyed, and the ship condition
    // re-rated. A system at 0 and a number outside 0..64 are left alone.
    void DamageShipSystem(int system, int amount);
    // Craft operations damage uses: one system (position) of fighter f / shuttle s hit by
    // amount; the craft destroyed.
    void DamageFcSystem(int f, int position, int amount);
    void DestroyFlightCraft(int f);
    void DamageShuttleSystem(int s, int position, int amount);
    void DestroyShuttle(int s);
    // ---- Own-ship upkeep, radiation and ship condition (pl_upkeep.cpp) ----
    // The minute's systems step: repairs without workers suspended, the chief engineer's reports,
    // the core leak and the cargo hazard, the ship condition. 5 when the reactor core is lost
    // while the nuclear reactor still produces (the ship is lost), else 0.
    int SystemsTick();
    // The minute's cloning step: the medical officer's clone restarted; clones grown, suspended
    // or resumed by the cloning module's power.
    void CloningTick();
    // ShipCondition from the reactor, life support, hull and shield, radiation and hostile persons.
    void UpdateShipCondition();
    // Radiation on every compartment of deck 0..3 (then the condition re-rated); whether any
    // remains there; on any deck; all of it removed (the medical officer reports clean decks).
    void ContaminateDeck(int deck);
    bool IsDeckContaminated(int deck) const;
    bool AnyDeckContaminated() const;
    void DecontaminateDeck(int deck);
    // Escaped guests and prisoners (at large) and intruders that are aboard.
    int CountEscaped() const;
    int CountIntruders() const;
    // ---- Career standing held in memory only (the player file has no place for them) ----
    // The career's start, game minutes; 0 while none is set (the headquarters then writes no
    // weekly letter).
    int32_t CareerStart = 0;
    // Two points for every prisoner handed over at a station or the headquarters.
    int32_t PrisonerDeliveryScore = 0;
    // While set, neither the flight saved game nor the player file is written; clear unless set.
    bool NoSave = false;
    // Set by a load when the file's flight saved game would not restore, or could not be put
    // back as save\player.sav, and the player was put at its launch base's dock instead.
    bool FlightSaveLeftOut = false;
    // The file's flight save bytes when they were left out: the profile's own file keeps them
    // while save\player.sav holds what it held right after the load (FlightSaveOnDisk), that is
    // until a flight of this run is written there (SaveToFile).
    std::vector<uint8_t> FlightSaveKept;
    std::vector<uint8_t> FlightSaveOnDisk;
    // The kept flight save would restore (it only could not be put in its place): a saved game
    // takes it too. A flight save that would not restore goes into no saved game.
    bool FlightSaveKeptWhole = false;
    // The file's career log when it could not be put back as save\player.log: the profile's own
    // file and a saved game keep these entries, followed by what the run added to the log on
    // disk since the load (CareerLogOnDisk is its bytes then).
    bool CareerLogIsKept = false;
    std::vector<std::string> CareerLogKept;
    std::vector<uint8_t> CareerLogOnDisk;
    // The entries were kept while the log on disk could not be read (a pipe, a link to no file
    // made during the run): its entries are not known, so a save still fails naming it while it
    // cannot be read, as it would without kept entries.
    bool CareerLogUnread = false;
    // Forgets every kept career file (a new career on the row).
    void CareerFilesKeptClear();
    // Keeps career log records that save\player.log refused (each at most kLogEntryMax
    // characters): the profile's own file and a saved game take them after the entries they would
    // take now, and before what the log on disk gains later.
    void CareerLogKeep(const std::vector<std::string>& records);
    // ---- Crew roster (crew_roster.cpp) ----
    // Crew holds CrewIndex 0..36 in slots 0..36, ten reserve system engineers in slots 37..46
    // (no CrewIndex) and CrewIndex 37..236 in slots 47..246. Per-index operations take 255 as
    // nobody; before CreateCrew (or for an index outside 0..236) there is nobody either.
    // Builds all 247 members by the asset class's crew lists and capacities (replacing any
    // earlier ones); a failed allocation is the fatal alloc_failed_error.
    void CreateCrew();
    // The member of a CrewIndex (the reserve engineers are never returned); null outside 0..236.
    CrewMember* GetCrewMember(int index) const;
    // The member of a pilot slot 0..7 (CrewIndex 9..16) or of 253 (the commander); else null.
    CrewMember* GetCrewSlot(int slot) const;
    // First CrewIndex of the index's group (prisoners and intruders count as one group: 157).
    static int GroupFirstIndex(int index);
    // Present members of each group.
    int CountOfficers() const;   // 0..8, the commander included
    int CountPilots() const;
    int CountSystemEngineers() const;
    int CountFlightEngineers() const;
    int CountMedics() const;
    int CountMarines() const;
    int CountGuests() const;
    int CountPrisoners() const;
    // Present members on a temporary duty; the CrewIndex of the n-th of them (255 when fewer).
    int CountTemporaryDuty() const;
    int FindTemporaryDuty(int n) const;
    // A living member found in the crew lists of the compartments reachable from the bridge.
    bool IsAboard(int index) const;
    int GetCrewFlags(int index) const;  // 255: CREW_VACANT
    int GetCrewDuty(int index) const;   // 255: DUTY_NONE
    void SetCrewDuty(int index, int duty);
    void ClearCrewDuty(int index);
    void SetCrewFlag(int index, int bits);
    void InjureCrew(int index, int amount);
    // Dies; the commander's death also ends the career ("KILLED IN ACTION").
    void KillCrew(int index);
    void TreatCrew(int index);  // 25 recovery points
    void CureCrew(int index);
    uint32_t CrewSummaryColour(int index) const;
    // Display name: the player's name, an officer's or pilot's own name, a guest's name, or
    // "SYSTEM ENG. #n", "FLIGHT ENG. #n", "MEDIC #n", "MARINE #n", "PRISONER #n", "INTRUDER #n"
    // (numbered from 1 in the group). Formatted names share one buffer, valid until the next call.
    const char* CrewName(int index) const;
    // The text of the member's duty ("ON-STATION", "FC3 PILOT", "MEDIBAY", the compartment's name
    // while off duty, ...); "- - - - -" for a vacant member and a dead one that is not cloning;
    // "" for nobody. Formatted texts share one buffer, valid until the next call.
    const char* CrewDutyText(int index) const;
    // Each fills the first vacant slot of its group (else the first dead one) that the ship's
    // class staffs, and gives its CrewIndex, or 255 when none fits. A location above 1000 is a
    // base: the person is on the planet (compartment 107) with duty 859 at that structure;
    // otherwise it is a compartment id (guests and prisoners get no duty, intruders are at large).
    int AddGuest(const char* name, int location);
    int AddPrisoner(int location);
    int AddIntruder(int location);
    // Empties the slot of a CrewIndex from 37 on (out of its compartment first).
    void VacateCrewSlot(int index);
    // A guest's slot emptied with the guest's own form (name "- - -").
    void VacateGuest(int index);
    // Moves the member into the compartment at that position of Compartments.
    void PlaceCrewIn(int index, int compartment_id);
    // Puts the member on a task of the ship's task list: the task is the compartment it works in.
    void AssignCrewToTask(int index, int task);
    // The member's task (the compartment it stands in: 3 the bridge, 59..106 craft seats, 107 on
    // a planet, 108 in space); -1 for nobody.
    int CrewTask(int index) const;
    // The member leaves its task for task with duty (DUTY_NONE when negative).
    void MoveCrewToTask(int index, int task, int duty);
    // A present guest of that name (compared without regard to case).
    bool GuestAboard(const char* name) const;
    // Seat duties: a ready shuttle with nobody aboard (else one with room), a ready ground vehicle
    // carried by a ready shuttle with room, a ready fighter's free pilot (else copilot) seat;
    // DUTY_NONE when none.
    int FindShuttleSeat() const;
    int FindAtvSeat() const;
    int FindFighterSeat() const;
    // 1 while the career runs (status ACTIVE or COURTMARSHALLED).
    int IsCareerActive() const;
    // Pilot slot (0..7) whose current or remembered duty flies / co-flies fighter f; 253 for the
    // commander as pilot; 255 nobody.
    int FindFcPilot(int f) const;
    int FindFcCopilot(int f) const;
    // CrewIndex of the n-th member (0-based, in CrewIndex order) of shuttle s / ground vehicle v:
    // by a current or remembered duty aboard it, or a hostile person in its cabin; 255 when none.
    int FindShuttleCrew(int s, int n) const;
    int FindAtvCrew(int v, int n) const;
    // ---- Launch and landing of the fleet's craft (flight craft, shuttles) ----
    // Null when the craft may leave (its status becomes 10, out), else the refusal text.
    const char* LaunchFlightCraft(int16_t f);
    const char* LaunchShuttle(int16_t s);
    // Null when the craft is taken back aboard, else the refusal text.
    const char* RecoverFlightCraft(int16_t f);
    const char* RecoverShuttle(int16_t s);
    // ---- Shuttles' load, drones and crew moves, and the transporter ----
    // Free load units of shuttle s (0..15): 2000 less its cargo and a carried vehicle and drone.
    int GetShuttleLoadSpace(int s) const;
    // Drone d into shuttle s: 0 when done (d deployed, s carries none and has the drone's load
    // space; the drone's status 6), else 1 and nothing changed.
    int LoadDroneIntoShuttle(int d, int s);
    // The drone shuttle s carries (if any) is deployed (status 10) at location.
    void UnloadDrone(int s, int location);
    // Member m between shuttle s's cabin and the cabin of the vehicle it carries, taking the seat's
    // duty: 1 when done, 0 when refused.
    int MoveCrewToAtv(int m, int s);
    int MoveCrewToShuttle(int m, int s);
    // The transporter: the waiting party (duty 841 in the transporter room) to the structure and
    // the cargo hold emptied / the people waiting at the structure (duty 882) back aboard. The
    // returned text is a refusal or the outcome, valid until the next call.
    const char* TransporterDeploy(int structure);
    const char* TransporterExtract(int structure);
    // ---- Fighters' crews, bays and readying (pl_fighter.cpp) ----
    // Pilot / copilot slot of fighter f when that member is in its cockpit (compartment 59 + f);
    // 255 otherwise.
    int GetFcPilotAboard(int f) const;
    int GetFcCopilotAboard(int f) const;
    // Some hostile person is in fighter f's cockpit.
    bool HasHostileInCockpit(int f) const;
    // A newly acquired fighter takes the best free bay.
    void AssignFighterBay(int f);
    // Begins readying fighter f (aboard): readiers, time and status.
    void StartReadying(int f);
    // CrewIndex of the n-th (0-based) flight engineer whose current duty readies fighter f
    // (793 + f); 255 when there is none.
    int FindFcReadier(int f, int n) const;
    // The flight engineers' rota: tired readiers relieved, idle ones sent to readying fighters.
    void ManageFlightEngineers();
    // Game minute at which fighter f's readying or repair is done.
    int32_t GetFcReadyTime(int f) const;
    // Fighter f's empty weapon places filled from stock by its mission's loadout.
    void RearmFlightCraft(int f);
    // ---- Fighters' bays, losses and escape pods (pl_fighter.cpp, pl_readying.cpp) ----
    // Fighters the asset class carries (0..16; 0 without a class).
    int FighterCount();
    // The officer of that CrewIndex is present and on station (744).
    bool OfficerOnStation(int index) const;
    // Fighter f is lost with its crew in the escape pods (status 13, the seats' duty 777 + f);
    // the pod crew is picked up (onto the flight deck) or lost; both leave the fighter destroyed.
    void EjectFlightCraft(int f);
    void RescueFcCrew(int f);
    void LoseFcCrew(int f);
    // Fighters 0..3 whose charger ("FC CHARGER 1" for 0 and 1, "FC CHARGER 2" for 2 and 3) is not
    // destroyed; never for the other fighters.
    bool ChargerIntact(int f) const;
    // ---- Shuttles', vehicles' and drones' loads, repair and places (pl_shuttle.cpp) ----
    // Free load units of ground vehicle v: 500 less its load's displacement; signed 16-bit.
    int GetAtvLoadSpace(int v) const;
    // Game minute at which the craft's repair is done (status 8); else 0.
    int32_t GetShuttleRepairTime(int s) const;
    int32_t GetAtvRepairTime(int v) const;
    // "DESTROYED", "LOADED ON SHUTTLE n", "AVAILABLE", "DEPLOYED ON ..." and the like; one buffer
    // per kind, valid until the next call.
    const char* AtvLocationText(int v) const;
    const char* DroneLocationText(int d) const;
    // Vehicle v into shuttle s: 0 when done, else 1 and nothing changed.
    int LoadAtvIntoShuttle(int v, int s);
    // The vehicle shuttle s carries (if any) is deployed (status 10) at location.
    void UnloadAtv(int s, int location);
    // A craft acquired at a station joins the shuttle launch bay.
    void AttachShuttle(int s);
    void AttachAtv(int v);
    // CrewIndex of the n-th member (0-based, CrewIndex order) whose current, previous or earlier
    // duty is the transporter (841); 255 when there is none.
    int FindTransporterTeam(int n) const;
    // ---- Shuttles', vehicles' and drones' loss, damage and places (pl_shuttle.cpp) ----
    // The asset class's count of a craft kind (asset_fighter_count, asset_shuttle_count,
    // asset_other_craft_count), at most 16; none without a class.
    int FleetCraftCount(int (*count)(const ::AssetClass&)) const;
    // Ground vehicle v lost: everyone in its cabin dies and no shuttle carries it any more.
    void DestroyAtv(int v);
    // One system (position 0..13) of ground vehicle v hit by amount (at most 100); a hull hit also
    // strikes the cabin and costs part of the load.
    void DamageAtvSystem(int v, int position, int amount);
    // Drone d hit by amount: its condition drops, and at 14 or below it is destroyed (and unloaded).
    void DamageDrone(int d, int amount);
    // The place id where drone d works (0: none).
    void SetDroneLocation(int d, int location);
    void ClearDroneLocation(int d);
    // ---- Maintenance (pl_maintenance.cpp) ----
    // The lost ship emptied: everyone from the bridge outward killed, the craft aboard destroyed,
    // stock and cargo hold cleared, the places forgotten and the set-up marker at 3.
    void ClearShipContents();
    // Maintenance command 1..7: crew restored, systems and lost craft renewed, loadout choices,
    // career in good standing, launchers filled, kits in stock, the arcade's first fighter mission.
    void MaintenanceCommand(int n);
    // ---- Launchers, stock value and discipline (pl_stock.cpp) ----
    // Refill a launcher slot from stock.
    void ReloadWeaponPod(int slot);
    void ReloadMineSlot(int slot);
    void ReloadProbeSlot(int slot);
    // Value of everything aboard.
    int32_t TotalValue() const;
    // For a TERRAN player of caste EARTHCOM or MILITARY the violations rise by n (never below 0)
    // and, while any remain, 100 experience per violation is taken (never below 0).
    void AddViolations(int16_t n);
    // 10 when ten or more violations put the career before a court martial (Status 1); else 0.
    int CheckCourtMartial();
    // ---- Marines' watch and officers' advisories (pl_marine.cpp, pl_advisory.cpp) ----
    // The combat officer's watch over the 40 marines: tired searchers and guards relieved, five
    // fit searchers while hostile persons are aboard and ten guards kept from rested marines, and
    // the reports 299..302 raised once and cleared through the check list.
    void MarineWatchRotation();
    // Report once: the speaker posts the message and check (message, 0, 0) is added, unless that
    // check is held already. Clear: the check is removed when held.
    void ReportOnce(int speaker, int message);
    void ClearReport(int message);
    // The eight officers' checks CrewAdvisories runs in this order: the station messages when an
    // officer takes or leaves his station, and each one's station work while on it.
    void AdviseFirstOfficer();
    void AdviseNavigationOfficer();
    void AdviseCommsOfficer();
    void AdviseTacticalOfficer();
    void AdviseCombatOfficer();
    void AdviseMedicalOfficer();
    void AdviseChiefEngineer();
    void AdviseResearchOfficer();
    // The shifts of the 20 medics (five searching, ten at work with the station) and of the 20
    // system engineers (tired repairers relieved, ten at work with the station).
    void MedicRotation();
    void EngineerRotation();
    // ---- Player file (player_file.cpp) ----
    // Writes the body: the record image (SavedReturnScreen taken from ReturnScreen first), the
    // command list, the check list, the compartment section, the crew section and the base
    // markets. Returns 0.
    int WriteBody(plat::ByteWriter& out);
    // Reads a body written by WriteBody: 0; 1 (record, lists and markets unchanged, reason in
    // error) when the stream has failed or the body is incomplete or damaged. A stray byte in a
    // list section is skipped and logged ("error loading COMLST" / "CHKLST"). Sets ReturnScreen
    // from SavedReturnScreen.
    int ReadBody(plat::ByteReader& in, std::string* error = nullptr);
    // Writes the player file of a profile 0..9 (and the flight saved game first): 0; 1 when the
    // profile is another number (nothing written) or the file could not be written whole (logged
    // to the general debug log and posted as a notice naming the file; an earlier file stays).
    int SaveToFile(int profile);
    // Reads the player file of a profile into this record and puts back its career log and
    // flight saved game: 0; 1 when it is missing, damaged or of another program (nothing changes).
    // A flight saved game that would not restore is left out: the player goes to its launch
    // base's dock (DockAtLaunchBase) and a notice names the file and the reason.
    int LoadFromFile(int profile);
    // Puts back the career log and the flight saved game of a file read into this record (`file`
    // its name, for the messages). What cannot be put back (a link to no file, a read-only file)
    // is kept in the record instead, never lost: a flight save not put back leaves the player at
    // its launch base's dock as a damaged one does; each is named with its reason on standard
    // error, in the game log and the general debug log, and in a notice.
    void CareerFilesPutBack(PlayerFileContents& contents, const std::string& file);
    // Puts the player at the dock of its launch base (PrimaryLaunchBase; else the base of its
    // DockLocation or of its StartRegion), the screen a new career starts with: DockLocation and
    // the return screen (5 for a station, 4 for a starbase). False, nothing changed, when the
    // launch-base table has none of them.
    bool DockAtLaunchBase();
    int WritePlayerFile(int profile) { return SaveToFile(profile); }
    int ReadPlayerFile(int profile) { return LoadFromFile(profile); }
    // The profile the PlayerProfile setting names: saved (0 or 1 as SaveToFile); loaded, with a
    // setting above 9 first set to 0, and on failure ExitOption set to 0x4000 (1; else 0).
    int SaveProfileSlot();
    int LoadProfileSlot();
    // ---- New career (pl_newplayer.cpp) ----
    // Fills the record for a new career (callers set AssetModel, AssetClass and the identity
    // fields first): crew at their stations, systems, stock and bays, power, launchers, craft,
    // compartments and the set-up checks; returns it. A model the asset table lacks is the
    // assertion "asset != 0" ("ass != 0" without a model); a person career (model "NONE") has no
    // class, no power and no weapons.
    PlayerRecord& SetupNewPlayer(int16_t launch_base);
    // A record without a model takes the asset table's first carrier (else its first class; with
    // an empty table the person career "NONE"); a record with one keeps it.
    void DefaultAsset();
    // The player's age in whole years from GameClock (25 at the start of the calendar).
    int PlayerAge() const;
    // The commander takes fighter 1's cockpit as its pilot, the first `pilots` pilots go to
    // personnel quarters 1 without a duty, and fighter 1 is launched.
    void FlyFighterOne(int pilots);

private:
    // Bay choice for a returning or new fighter: the best free bay with its charger intact, else
    // the best free bay; -1 when none is free and intact.
    int ChooseFighterBay();
    // Fighter f docks in a bay (cockpit and bay linked, its systems in the bay) / leaves every bay
    // below the fighter count that holds it (false when none did).
    void DockInBay(int f, int bay);
    bool LeaveBays(int f);
    // Every flight engineer readying fighter f goes back on station.
    void ReleaseReadiers(int f);
    // The player's asset class; without one the assertion "ass != 0".
    const ::AssetClass& PowerClass();
    // Engineer block slot 0..29 (system engineers, then repair units); null when empty.
    CrewMember* EngineerSlot(int slot) const;
    int CountWorkers(int first, int last, int code) const;
    int CountAvailable(int first, int last) const;
    void SetWorkers(int first, int last, int idle, int code, int n);
    void AddWorkers(int first, int last, int code, int delta);
    void CrewHit(int compartment, int amount);
    void Irradiate(int compartment);
    // Radiation cleared (clear) or looked for on deck d; true when any was found.
    bool DeckRadiation(int deck, bool clear) const;
};

// The one record of the run, null when none exists.
extern PlayerRecord* gamer;
// Phase 0..4 of the minute tick: 0 at program start and after every completed minute. It belongs
// to the run, not to a career, and is never saved.
extern int16_t TickPhase;
// The global new-player flag: 0 after the record is built, 1 after the new-player set-up.
extern uint8_t new_player_flag;

// Builds the record of start-up into `gamer` (replacing any earlier one) and loads the data tables
// of the given resource library once per run (data_tables_load). Null with `fatal` filled when
// the record cannot be allocated.
PlayerRecord* player_record_create(int library, GameExit* fatal);
// Replaces the record of `gamer` by a new one (no tables loaded); a failed allocation is the fatal
// alloc_failed_error.
PlayerRecord& player_record_renew();
// Destroys the record of `gamer` (the orderly shutdown).
void player_record_destroy();
// Counts the times `gamer` became another player's or another moment's (a new record, a file or
// saved game read into it), so that what was remembered of the one before can be forgotten.
void player_record_replaced();
uint32_t player_record_serial();

// The packed 70139-byte image; pointer fields are written as 4 zero bytes.
std::vector<uint8_t> player_record_write(const PlayerRecord& rec);
// The same image appended to out.
void player_record_write(const PlayerRecord& rec, plat::ByteWriter& out);
// Reads an image into the record; pointer slots are skipped and the in-memory crew, list and base
// pointers stay as they were (the player file code rebuilds them); the class cache is cleared. False (record untouched, reason in error) when the image is not 70139 bytes.
bool player_record_read(PlayerRecord& rec, std::span<const uint8_t> image, std::string* error = nullptr);

// Profile tables: the text of a number, "" outside the table.
const char* race_text(int n);
const char* caste_text(int n);
const char* career_text(int n);
const char* rank_text(int n);
const char* status_text(int n);
const char* craft_text(int n);

// Own-ship system of the charger fighter f depends on at launch and while readying (32 for
// fighters 0 and 1, 33 for 2 and 3); -1 for the other fighters.
int fighter_charger_system(int f);
