// The player record: construction, the packed image and the profile tables.
#include <strings.h>
#include <new>

#include "platform/bytes.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/player.h"

// A plain view of the record that g_record owns. Create, renew and destroy set it to null before
// the old record is freed, and it points at a new record only once that one is built. Code that
// keeps its own copy of the pointer has to compare player_record_serial to notice a replacement.
PlayerRecord* gamer = nullptr;
uint8_t new_player_flag = 0;

namespace {

std::unique_ptr<PlayerRecord> g_record;
// Goes up by one each time player_record_create or player_record_renew installs a record;
// destroying one leaves it as it is.
uint32_t g_record_serial = 0;

constexpr const char* kDefaultName = "Commander";
constexpr const char* kDefaultAssetName = "Korvane";

// The image's fields are listed once, in file order (transfer, below), and walked with a
// plat::FieldBlockWriter to write them or a plat::FieldBlockReader to read them back (the image
// has a fixed size, checked once for all its fields).
template <class IO, class A>
void nums(IO& io, A& array) {
    io.nums(array);
}

template <class IO, class R>
void transfer(IO& io, R& p) {
    // The order and widths here are the image format. One list serves counting, writing and
    // reading, so the three can't drift apart, but adding, dropping, resizing or moving an entry
    // shifts the fields behind it, and images already written would no longer read back correctly.
    io.text(p.Name, 28);
    io.num(p.Violations);
    io.num(p.GameClock);
    io.num(p.DateHeaderCountdown);
    io.num(p.LaunchBaseIndex);
    nums(io, p.Stock);
    io.block(p.Reserved844);
    nums(io, p.PowerLevel);
    nums(io, p.BayFree);
    nums(io, p.WeaponPodSlot);
    nums(io, p.ProbeSlot);
    nums(io, p.MineSlot);
    nums(io, p.CargoHold);
    io.num(p.CargoHoldFree);
    io.num(p.Race);
    io.num(p.Caste);
    io.num(p.Career);
    io.num(p.Sex);
    io.num(p.Craft);
    io.num(p.Rank);
    io.num(p.GameType);
    io.num(p.Status);
    io.num(p.Fines);
    io.num(p.Warrants);
    io.num(p.Finances);
    io.num(p.Salary);
    io.num(p.MinutesElapsed);
    io.num(p.Experience);
    io.num(p.PayCountdown);
    io.text(p.StartRegion, 13);
    io.text(p.SelfModel, 32);
    io.text(p.PortraitFile, 32);
    io.text(p.AssetModel, 32);
    io.text(p.AssetClass, 18);
    io.text(p.PrimaryLaunchBase, 13);
    io.text(p.PrimaryLaunchZone, 13);
    io.num(p.PlayerCraftGroup);
    io.num(p.PlayerCraftIndex);
    // Scenario names are built as "<prefix>_ZQR0000" and reach 12 characters: the name may fill
    // its field, ending at the field's end instead of a zero.
    io.full_width_text(p.ScenarioFile, 12);
    for (auto& t : p.TextSlots) io.text(t, 50);
    io.text(p.DockLocation, 12);
    io.num(p.SetupMarker);
    io.text(p.AssetName, 28);
    nums(io, p.Tally);
    for (auto& pod : p.CargoPods) {
        io.num(pod.item);
        io.num(pod.amount);
    }
    // pointer() is given no argument, so no address is taken from the record or stored into it;
    // the call only keeps the pointer's place in the field order. A read therefore leaves the crew
    // objects the record already owns untouched.
    for (size_t i = 0; i < p.Crew.size(); ++i) io.pointer();
    for (auto& r : p.FlightCraft) FlightCraftRecord::Fields(io, r);
    for (auto& r : p.ShipSystems) SystemRecord::Fields(io, r);
    for (auto& r : p.Shuttles) ShuttleRecord::Fields(io, r);
    for (auto& r : p.GroundVehicles) AtvRecord::Fields(io, r);
    for (auto& r : p.Drones) DroneRecord::Fields(io, r);
    nums(io, p.LoadoutChoice);
    io.num(p.NuclearReactorOutput);
    io.num(p.SolarReactorOutput);
    io.pointer();  // BaseProps
    io.num(p.BasePriceFactor);
    io.num(p.Unlimited);
    io.num(p.Reserved70001);
    io.num(p.TowDueTime);
    io.num(p.TowRequests);
    io.num(p.TowState);
    io.num(p.MarinesReadyDelta);
    io.text(p.CurrentLocation, 12);
    io.text(p.NavPoint, 12);
    io.text(p.HsdNavPoint, 12);
    io.num(p.ShipCondition);
    io.block(p.Reserved70053);
    nums(io, p.ProbeSlotState);
    io.num(p.CargoHazardTimer);
    io.num(p.CoreLeakTimer);
    io.pointer();  // Commands
    io.pointer();  // Checks
    io.pointer();  // Compartments
    nums(io, p.FighterBay);
    nums(io, p.DeckCleanupPending);
    io.num(p.PendingTimeSkip);
    io.num(p.SavedReturnScreen);
    io.block(p.Reserved70127);
    io.num(p.ArcadeMode);
    io.pointer();  // AssetClassCache
}

// The count is passed by hand and must equal the table's length. A number outside 0..count-1 gives
// an empty string, not null, so callers can use the result without a test.
const char* table_text(const char* const* table, int count, int n) { return n >= 0 && n < count ? table[n] : ""; }

}  // namespace

PlayerRecord::PlayerRecord() {
    new_player_flag = 0;
    AssetClassCache = nullptr;
    ShipCondition = 1;
    Rank = 0;
    Salary = 75000;
    Status = 0;
    Craft = 1;
    PlayerCraftGroup = 0;
    PlayerCraftIndex = 0;
    Name = kDefaultName;
    AssetName = kDefaultAssetName;
    // Through the text functions below, these defaults read TERRAN, MILITARY and COMMANDER; Craft
    // 1 above is CRAFT_KORVANE and Status 0 is ACTIVE.
    Race = 1;
    Caste = 2;
    Career = 0;
    Sex = 0;
    Finances = 0;
    ArcadeMode = 0;
}

PlayerRecord::~PlayerRecord() {
    // Releases the owned objects in a set order, compartments ahead of crew, instead of leaving it
    // to the reverse order of the members' declarations.
    Commands.reset();
    Checks.reset();
    Compartments.reset();
    for (auto& c : Crew) c.reset();
}

int16_t PlayerRecord::GetPowerLevel(int n) const { return n >= 0 && n < 20 ? PowerLevel[n] : 0; }
// Out of range the answer is 9999, not 0 as in GetPowerLevel.
int16_t PlayerRecord::GetProbeSlot(int n) const { return n >= 0 && n < 10 ? ProbeSlot[n] : 9999; }
// The mode counts while ArcadeMode is zero, which is what the constructor sets: a fresh record
// answers true as soon as GameType becomes 2.
bool PlayerRecord::IsArcadeCombat() const { return GameType == 2 && ArcadeMode == 0; }

bool PlayerRecord::IsQuickStart() const {
    // Model and class are compared without regard to case, the craft's name exactly; all three
    // must match.
    return strcasecmp(AssetModel.c_str(), kQuickStartModel) == 0 && AssetName == kQuickStartCraftName &&
           strcasecmp(AssetClass.c_str(), "NONE") == 0;
}

const ::AssetClass* PlayerRecord::GetAssetClass() {
    // Looked up on first use and kept. A null result is not remembered, so the next call searches
    // again. Whatever changes AssetModel must set the cache back to null, as player_record_read
    // does, or the old class stays in use.
    if (!AssetClassCache) AssetClassCache = asset_manager().FindByModel(AssetModel);
    return AssetClassCache;
}

int PlayerRecord::PowerPosition(int consumer) {
    const ::AssetClass* c = GetAssetClass();
    // Without an asset class there is no power list to search, so this throws; GetConsumerPower
    // tests for the class beforehand and falls back to kPowerNotListed, which therefore has to be
    // a valid position in PowerLevel.
    if (!c) throw assertion_failed_error("ass != 0");
    return c->FindPowerEntry(consumer);
}

int16_t PlayerRecord::GetConsumerPower(int consumer) {
    return PowerLevel[static_cast<size_t>(GetAssetClass() ? PowerPosition(consumer) : kPowerNotListed)];
}

SystemRecord& PlayerRecord::GetSystemRecord(int index) {
    // One index runs through the ship's own systems, then those of the fighters, the shuttles and
    // the ground vehicles. Each test relies on the earlier ranges having returned already, so
    // their ascending order matters.
    if (index < 0 || index > kLastSystemIndex) throw assertion_failed_error("index <= 736");
    if (index < kFirstFighterSystem) return ShipSystems[static_cast<size_t>(index)];
    if (index < kFirstShuttleSystem) {
        // The quotient picks the craft and the remainder its system: index kFirstFighterSystem +
        // kFighterSystems + 2 leaves i = kFighterSystems + 2, hence fighter 1, system 2.
        const int i = index - kFirstFighterSystem;
        return FlightCraft[static_cast<size_t>(i / kFighterSystems)].Systems[static_cast<size_t>(i % kFighterSystems)];
    }
    if (index < kFirstAtvSystem) {
        const int i = index - kFirstShuttleSystem;
        return Shuttles[static_cast<size_t>(i / kShuttleSystems)].Systems[static_cast<size_t>(i % kShuttleSystems)];
    }
    const int i = index - kFirstAtvSystem;
    return GroundVehicles[static_cast<size_t>(i / kAtvSystems)].Systems[static_cast<size_t>(i % kAtvSystems)];
}

const char* PlayerRecord::ShuttleOrderName(int s) const {
    return s >= 0 && s < 16 ? Shuttles[static_cast<size_t>(s)].OrderName() : shuttle_order_text(-1);
}

const char* PlayerRecord::AtvOrderName(int v) const {
    return v >= 0 && v < 16 ? GroundVehicles[static_cast<size_t>(v)].OrderName() : atv_order_text(-1);
}

PlayerRecord* player_record_create(int library, GameExit* fatal) {
    // The old record goes before the new one is made, so the two never exist side by side, and
    // gamer stays null if a later step fails.
    gamer = nullptr;
    g_record.reset();
    std::unique_ptr<PlayerRecord> rec(new (std::nothrow) PlayerRecord);
    if (!rec) {
        if (fatal) *fatal = alloc_failed_error("pl_init", __LINE__);
        return nullptr;
    }
    // Loaded while rec still owns the record: should loading throw, the record is freed and gamer
    // stays null. The constructor has already run by now, so it can't rely on these tables.
    data_tables_load(library);
    g_record = std::move(rec);
    gamer = g_record.get();
    player_record_replaced();
    return gamer;
}

void player_record_replaced() { ++g_record_serial; }
uint32_t player_record_serial() { return g_record_serial; }

PlayerRecord& player_record_renew() {
    gamer = nullptr;
    g_record.reset();
    g_record.reset(new (std::nothrow) PlayerRecord);
    // Failure is thrown here, whereas player_record_create hands it back through fatal. The data
    // tables are not loaded again.
    if (!g_record) throw alloc_failed_error("pl_init", __LINE__);
    gamer = g_record.get();
    player_record_replaced();
    return *gamer;
}

void player_record_destroy() {
    gamer = nullptr;
    g_record.reset();
}

namespace {

// The bytes the image's fields take (the same for every record); the image's stated size is
// never smaller, the rest of it stays zero.
size_t image_fields_size(const PlayerRecord& rec) {
    // Counted on the first call only, by the same walk that writes and reads. If the check throws,
    // the static stays uninitialised and the next call counts again.
    static const size_t n = [&rec] {
        plat::FieldCounter count;
        transfer(count, rec);
        if (count.n > kPlayerRecordSize) throw assertion_failed_error("player record fields fit its image");
        return count.n;
    }();
    return n;
}

}  // namespace

void player_record_write(const PlayerRecord& rec, plat::ByteWriter& out) {
    const size_t at = out.size();
    // Checked before the buffer grows, so a throw leaves the caller's bytes as they were.
    image_fields_size(rec);
    out.data().resize(at + kPlayerRecordSize);  // zeros after the fields
    // The address is taken after the resize, which may move the buffer; the offset skips whatever
    // the caller had already written.
    plat::FieldBlockWriter w{out.data().data() + at};
    transfer(w, rec);
}

std::vector<uint8_t> player_record_write(const PlayerRecord& rec) {
    plat::ByteWriter w;
    player_record_write(rec, w);
    return std::move(w.data());
}

bool player_record_read(PlayerRecord& rec, std::span<const uint8_t> image, std::string* error) {
    // Only the exact size is accepted. On a mismatch the record is left untouched, and the message
    // is built only if the caller passed a string for it.
    if (image.size() != kPlayerRecordSize) {
        if (error)
            *error = "player record is " + std::to_string(image.size()) + " bytes, not " +
                     std::to_string(kPlayerRecordSize);
        return false;
    }
    image_fields_size(rec);  // the image holds every field: each is read without a check of its own
    plat::FieldBlockReader in{image.data()};
    transfer(in, rec);
    rec.AssetClassCache = nullptr;  // AssetModel may have changed: look the class up again
    return true;
}

const char* race_text(int n) {
    static const char* const t[] = {"",        "TERRAN", "EMPIRIAN", "VESPERON", "CREDIAN",  "KANDORIAN", "MANDORIAN",
                                    "ZELON",   "VALKERIE", "FALKERIE", "GAMMULAN", "SYRION", "DROIDAN"};
    return table_text(t, 13, n);
}
const char* caste_text(int n) {
    // Blank entries hold the place of numbers without a text, so 4 and an out-of-range 22 both
    // come back as the empty string.
    static const char* const t[] = {"EARTHCOM", "INSURGENT", "MILITARY", "EXPLORER", "",          "SCIENTIST",
                                    "POLICE",   "RAIDER",    "ASSASSIN", "DIPLOMAT", "MERCENARY", "PARAMEDIC",
                                    "",         "TRADER",    "",         "COMMERCIAL", "", "", "", "", "", ""};
    return table_text(t, 22, n);
}
const char* career_text(int n) {
    static const char* const t[] = {"COMMANDER",          "PLANETARY SUPPORT PILOT", "ELITE FORCE PILOT",
                                    "MOBILE INFANTRY MARINE", "ELITE FORCE MARINE", "SPACE FORCE MARINE"};
    return table_text(t, 6, n);
}
const char* rank_text(int n) {
    static const char* const t[] = {"COMMANDER", "FLEET COMMANDER", "STRATEGIC COMMANDER", "TACOPS COMMANDER",
                                    "SUPREME COMMANDER"};
    return table_text(t, 5, n);
}
const char* status_text(int n) {
    // Entry 2, KIA, is the value ClearShipContents stores when crew member 0 is dead.
    static const char* const t[] = {"ACTIVE", "CMA", "KIA", "RET", "MIA", "INC"};
    return table_text(t, 6, n);
}
const char* craft_text(int n) {
    static const char* const t[] = {"CRAFT_INTERCEPTOR", "CRAFT_KORVANE", "CRAFT_OTHER"};
    return table_text(t, 3, n);
}
