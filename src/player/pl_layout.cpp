// The layout of the ship's compartments for a career: which compartments exist, their capacity,
// status bits, main system and life support, how they adjoin, and which systems stand in each.
#include <string>

#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/player.h"

namespace {

// Which of two ship systems supplies a compartment; CreateCompartment turns the choice into a
// pointer to that system's record, or null for kNoSupport.
enum LifeSupport : uint8_t { kNoSupport, kMainSupport, kAuxSupport };
// Indexes into ShipSystems, not compartment ids: AttachSystems puts system 14 in compartment 13
// and system 5 in compartment 4.
constexpr int kMainLifeSupport = 14, kAuxLifeSupport = 5;
// Items held by the stock compartments: meals, and the marines' gear.
constexpr int kMealsItem = 26, kTroopGearItem = 6;
constexpr int kGalley = 8, kMedibay = 17, kDetentionHold = 19, kTroopDeploymentBay = 54;
constexpr int kFlightDeck = 32, kFirstFighterBay = 33, kShuttleLaunchBay = 53;
// Each kind of craft has sixteen ids in a row: cockpits 59..74, shuttle cabins 75..90, ATV cabins
// 91..106. An id is also a position in the Compartments list, so the tables below depend on these
// numbers.
constexpr int kFirstCockpit = 59, kFirstShuttleCabin = 75, kFirstAtvCabin = 91, kPlanet = 107, kSpace = 108;
constexpr int kCompartmentCount = 109;
// The craft's own life support among its systems.
constexpr int kFighterLifeSupport = 9, kShuttleLifeSupport = 9, kAtvLifeSupport = 12;

// One row of kShipRooms. A row's place determines its compartment id, by way of ship_room, so
// inserting or reordering rows renumbers the ship.
struct Room {
    const char* name;
    // The main system is an index into ShipSystems, or -1 for none; the value in the fighter bays'
    // shared row is replaced in ship_room.
    int16_t capacity, status, main_system;
    LifeSupport support;
};

// Compartments 0..58 of the command ship; 59..108 are the craft cabins, the planet and space.
constexpr Room kShipRooms[] = {
    {"KORVANE", 0, 0, -1, kNoSupport},
    {"TURBO SHAFT", 10, 0, -1, kMainSupport},
    {"DECK 1 FORE CORRIDOR", 200, 0, -1, kMainSupport},
    {"BRIDGE", 50, 0, 1, kMainSupport},
    {"DECK 1 MID CORRIDOR", 200, 0, -1, kMainSupport},
    {"TRANSPORTER ROOM", 10, 128, 6, kAuxSupport},
    {"OPERATIONS", 25, 128, 7, kAuxSupport},
    {"DECK 1 AFT CORRIDOR", 200, 0, -1, kMainSupport},
    {"GALLEY", 25, 0, -1, kAuxSupport},
    {"PERSONNEL QTRS 1", 25, 8, 8, kAuxSupport},
    {"TROOP QTRS 1", 20, 8, 9, kAuxSupport},
    {"PERSONNEL QTRS 2", 25, 8, 10, kAuxSupport},
    {"TROOP QTRS 2", 20, 8, 11, kAuxSupport},
    {"DECK 2 FORE CORRIDOR", 200, 0, -1, kMainSupport},
    {"DECK 2 MID CORRIDOR", 200, 0, -1, kMainSupport},
    {"OFFICERS QTRS", 9, 8, 16, kMainSupport},
    {"DECK 2 AFT CORRIDOR", 200, 0, -1, kMainSupport},
    {"MEDIBAY", 200, 16, 17, kMainSupport},
    {"RESEARCH LAB", 10, 0, 18, kAuxSupport},
    {"DETENTION HOLD", 80, 8, 19, kMainSupport},
    {"CARGO BAY 1", 200, 0, 21, kMainSupport},
    {"CARGO BAY 2", 200, 0, 22, kMainSupport},
    {"DECK 3 FORE CORRIDOR", 200, 0, -1, kMainSupport},
    {"WEAPONS POD 1", 5, 0, 25, kMainSupport},
    {"MINE LAUNCH BAY", 5, 0, 26, kMainSupport},
    {"FORE LASER TURRET", 2, 0, 27, kMainSupport},
    {"WEAPONS POD 2", 5, 0, 28, kMainSupport},
    {"DECK 3 MID CORRIDOR", 200, 0, -1, kMainSupport},
    {"TRACTOR BEAM CONTROL", 5, 0, 29, kMainSupport},
    {"PROBE LAUNCH BAY", 25, 0, 30, kMainSupport},
    {"ENGINEERING", 25, 0, 31, kAuxSupport},
    {"DECK 3 AFT CORRIDOR", 200, 0, -1, kMainSupport},
    {"FLIGHT DECK", 200, 128, 55, kAuxSupport},
    // 33..48: the sixteen fighter bays, filled in below
    {"FC BAY", 15, 0, 34, kAuxSupport},
    {"ENGINE ROOM", 30, 0, -1, kMainSupport},
    {"SDECK MID CORRIDOR", 200, 0, -1, kMainSupport},
    {"MID LASER TURRET", 2, 0, 61, kMainSupport},
    {"SDECK AFT CORRIDOR", 200, 0, -1, kMainSupport},
    {"SHUTTLE LAUNCH BAY", 200, 128, 58, kAuxSupport},
    {"TROOP DEPLOYMENT BAY", 200, 64, 60, kAuxSupport},
    {"AFT LASER TURRET", 2, 0, 62, kMainSupport},
    {"BULKHEAD", 200, 0, -1, kMainSupport},
    {"FITNESS CENTER", 25, 8, -1, kAuxSupport},
    {"LIBRARY", 25, 8, -1, kAuxSupport},
};
constexpr int kBayRow = 33;

// The row of compartment id 0..58 (the sixteen fighter bays share one row).
Room ship_room(int id) {
    if (id < kBayRow) return kShipRooms[id];
    if (id < kBayRow + 16) {
        Room r = kShipRooms[kBayRow];
        // The bays' systems run in step with their ids: compartment 35 gets 34 + (35 - 33) = 36.
        // The change is made on a copy, since all sixteen bays read the same row.
        r.main_system = static_cast<int16_t>(34 + (id - kBayRow));
        return r;
    }
    // Sixteen bays take up one row, so later ids sit 15 rows lower: 49 reads row 34, ENGINE ROOM,
    // and 58 reads row 43, LIBRARY, the last one.
    return kShipRooms[id - 15];
}

// Fixed links, each made both ways, in this order.
constexpr int16_t kLinks[][2] = {
    {2, 3},   {2, 4},   {4, 5},   {4, 6},   {4, 7},   {7, 8},   {7, 9},   {7, 10},  {7, 11},  {7, 12},  {13, 14},
    {14, 15}, {14, 16}, {16, 17}, {16, 18}, {16, 19}, {16, 20}, {16, 21}, {22, 23}, {22, 26}, {22, 24}, {22, 25},
    {22, 27}, {27, 28}, {27, 29}, {27, 30}, {27, 31}, {31, 32}, {31, 49}, {50, 51}, {50, 52}, {52, 53}, {52, 54},
    {52, 55}, {52, 56}, {52, 57}, {52, 58}, {7, 1},   {16, 1},  {31, 1},  {52, 1},
};

// Own-ship systems by compartment (the fighter bays' systems 34..49 are placed by a rule).
struct Placement {
    int16_t compartment;
    int16_t systems[5];
    // How many of the five entries are meant. The rest are zero, and 0 is a real system, so the
    // array alone can't tell where the list ends.
    int count;
};
// Together with the rule for the bays this places each of the systems 0..64 exactly once; a system
// listed twice would be added to two compartments.
constexpr Placement kSystemPlaces[] = {
    {3, {0, 1, 2, 3, 4}, 5}, {4, {5}, 1},           {5, {6}, 1},          {6, {7}, 1},
    {9, {8}, 1},             {10, {9}, 1},          {11, {10}, 1},        {12, {11}, 1},
    {13, {12, 13, 14, 15}, 4}, {15, {16}, 1},       {16, {20}, 1},        {17, {17, 23}, 2},
    {18, {18}, 1},           {19, {19}, 1},         {20, {21}, 1},        {21, {22}, 1},
    {22, {24}, 1},           {23, {25}, 1},         {24, {26}, 1},        {25, {27}, 1},
    {26, {28}, 1},           {28, {29}, 1},         {29, {30}, 1},        {30, {31}, 1},
    {32, {32, 33, 55}, 3},   {49, {50, 51, 52, 53, 54}, 5}, {51, {61}, 1}, {52, {56, 59}, 2},
    {53, {57, 58}, 2},       {54, {60}, 1},         {55, {62}, 1},        {56, {63, 64}, 2},
};

// Each kind of craft has sixteen compartment ids, so a larger count from the asset class would run
// on into the next kind's ids. A negative count becomes zero.
int craft_limit(int count) { return count < 0 ? 0 : count > 16 ? 16 : count; }

}  // namespace

int PlayerRecord::BayForCategory(int category) {
    const ::AssetClass* c = GetAssetClass();
    // The second bay of a pair is used only when the class has at least two. Otherwise its goods
    // go to the first: category 1 becomes 0 and category 3 becomes 2. A missing class is treated
    // the same way, and other categories pass through unchanged.
    if (category == 0 || category == 1) return c && c->CargoBays() >= 2 ? category : 0;
    if (category == 2 || category == 3) return c && c->WeaponBays() >= 2 ? category : 2;
    return category;
}

std::unique_ptr<Compartment> PlayerRecord::CreateCompartment(int id) {
    if (id < 0 || id >= kCompartmentCount) return nullptr;
    // A stock compartment points at the free space of the bay carrying its item; an item carried
    // in no bay (category 4 and up) takes no bay space, and BayFree has no entry for it.
    auto bay_of = [this](int item) -> int16_t* {
        const auto& items = data_tables().items;
        // With an item table too short to hold the item, the compartment is made all the same,
        // without a bay pointer.
        if (item >= static_cast<int>(items.size())) return nullptr;
        const int bay = BayForCategory(items[static_cast<size_t>(item)].CargoBay());
        // The pointer leads straight into this record's BayFree, so the compartment must not
        // outlive the record.
        return bay >= 0 && bay < static_cast<int>(BayFree.size()) ? &BayFree[static_cast<size_t>(bay)] : nullptr;
    };
    std::unique_ptr<Compartment> c;
    if (id == kGalley || id == kMedibay || id == kDetentionHold)
        c = std::make_unique<StockCompartment>(&Stock[kMealsItem], bay_of(kMealsItem));
    else if (id == kTroopDeploymentBay)
        c = std::make_unique<BulkStockCompartment>(&Stock[kTroopGearItem], bay_of(kTroopGearItem));
    else
        c = std::make_unique<Compartment>();

    if (id < kFirstCockpit) {
        const Room r = ship_room(id);
        std::string name = r.name;
        // Bay names count from 1: id 33 becomes "FC BAY 1" and id 48 "FC BAY 16".
        if (id >= kFirstFighterBay && id < kFirstFighterBay + 16) name += " " + std::to_string(id - kFirstFighterBay + 1);
        const SystemRecord* support = r.support == kMainSupport  ? &ShipSystems[kMainLifeSupport]
                                      : r.support == kAuxSupport ? &ShipSystems[kAuxLifeSupport]
                                                                 : nullptr;
        // The ship's compartments other than 0 are handed the address of the one ShipCondition
        // field, not a copy of its value.
        c->Init(id, r.capacity, r.status, name, r.main_system, id == 0 ? nullptr : &ShipCondition, support);
    } else if (id < kFirstShuttleCabin) {
        // k is the craft's index in its array, while the name shows it one higher: id 61 gives k =
        // 2, the name "FC 3" and the life support of FlightCraft[2]. The shuttle and ATV cabins
        // below follow the same pattern.
        const int k = id - kFirstCockpit;
        c->Init(id, 2, 0, "FC " + std::to_string(k + 1), -1, nullptr, &FlightCraft[k].Systems[kFighterLifeSupport]);
    } else if (id < kFirstAtvCabin) {
        const int k = id - kFirstShuttleCabin;
        c->Init(id, 20, 0, "SHUTTLE " + std::to_string(k + 1), -1, nullptr, &Shuttles[k].Systems[kShuttleLifeSupport]);
    } else if (id < kPlanet) {
        const int k = id - kFirstAtvCabin;
        c->Init(id, 4, 0, "ATV " + std::to_string(k + 1), -1, nullptr, &GroundVehicles[k].Systems[kAtvLifeSupport]);
    } else {
        c->Init(id, 0, 0, id == kPlanet ? "PLANET" : "SPACE", -1, nullptr, nullptr);
    }
    return c;
}

void PlayerRecord::BuildCompartments() {
    if (!Compartments) Compartments = std::make_unique<CompartmentList>();
    // Nothing may keep pointing into the compartments being replaced.
    for (auto* n = Compartments->Head(); n; n = n->next) {
        // Both lists are emptied from the front until Nth(0) returns null, each removal bringing
        // the next entry to the head. The systems and crew belong to the record and live on.
        Compartment& old = *n->entry;
        while (SystemRecord* s = old.Systems.Nth(0)) old.RemoveSystem(s);
        while (CrewMember* m = old.Crew.Nth(0)) old.RemoveCrew(m);
    }
    Compartments->Clear();
    // Appending in id order makes a compartment's position its id, which the Nth lookups in
    // LinkCompartments and AttachSystems rely on. release() passes the object to the list.
    for (int id = 0; id < kCompartmentCount; ++id) Compartments->Append(CreateCompartment(id).release());

    // Linking looks up both ends in the list, so it has to wait until all the compartments are in.
    for (const auto& link : kLinks) LinkCompartments(link[0], link[1]);
    const ::AssetClass* cls = GetAssetClass();
    const int fighters = cls ? craft_limit(asset_fighter_count(*cls)) : 0;
    const int shuttles = cls ? craft_limit(asset_shuttle_count(*cls)) : 0;
    const int vehicles = cls ? craft_limit(asset_other_craft_count(*cls)) : 0;
    for (int i = 0; i < fighters; ++i) {
        // A bay joins the flight deck to its fighter's cockpit: fighter 2 gives the links 32-35
        // and 35-61. Bays past the class's fighter count exist but stay unconnected.
        LinkCompartments(kFlightDeck, static_cast<int16_t>(kFirstFighterBay + i));
        LinkCompartments(static_cast<int16_t>(kFirstFighterBay + i), static_cast<int16_t>(kFirstCockpit + i));
    }
    // No bay stands between here: shuttle 0 is linked as 53-75, and ground vehicle 0 below as
    // 53-91.
    for (int i = 0; i < shuttles; ++i) LinkCompartments(kShuttleLaunchBay, static_cast<int16_t>(kFirstShuttleCabin + i));
    for (int i = 0; i < vehicles; ++i) LinkCompartments(kShuttleLaunchBay, static_cast<int16_t>(kFirstAtvCabin + i));
}

bool PlayerRecord::LinkCompartments(int16_t a, int16_t b) {
    const ::AssetClass* cls = GetAssetClass();
    // This lets one link table serve every class: a link with an end the class lacks is dropped,
    // and BuildCompartments ignores the false it gets back. With no class known, nothing is
    // filtered out.
    if (cls && (!cls->HasLocation(a) || !cls->HasLocation(b))) return false;
    if (!Compartments) return false;
    Compartment* ca = Compartments->Nth(a);
    Compartment* cb = Compartments->Nth(b);
    if (!ca || !cb) return false;
    ca->AddNeighbour(cb);
    cb->AddNeighbour(ca);
    return true;
}

void PlayerRecord::AttachSystems() {
    // Needs the list from BuildCompartments, which takes the systems out of the old compartments
    // and does not place them in the new ones itself.
    if (!Compartments) return;
    auto at = [this](int id) { return Compartments->Nth(id); };
    for (const Placement& p : kSystemPlaces)
        if (Compartment* c = at(p.compartment))
            for (int i = 0; i < p.count; ++i) c->AddSystem(&ShipSystems[static_cast<size_t>(p.systems[i])]);
    // All sixteen bays get their own ship system, whatever the fighter count; only the craft's
    // systems further down depend on that count.
    for (int k = 0; k < 16; ++k)
        if (Compartment* c = at(kFirstFighterBay + k)) c->AddSystem(&ShipSystems[static_cast<size_t>(34 + k)]);

    const ::AssetClass* cls = GetAssetClass();
    const int fighters = cls ? craft_limit(asset_fighter_count(*cls)) : 0;
    const int shuttles = cls ? craft_limit(asset_shuttle_count(*cls)) : 0;
    const int vehicles = cls ? craft_limit(asset_other_craft_count(*cls)) : 0;
    // Besides its own ship system, a bay lists every system of the fighter with the same index.
    for (int i = 0; i < fighters; ++i)
        if (Compartment* c = at(kFirstFighterBay + i))
            for (SystemRecord& s : FlightCraft[static_cast<size_t>(i)].Systems) c->AddSystem(&s);
    // Shuttles and ground vehicles stand in the shuttle launch bay while aboard.
    if (Compartment* c = at(kShuttleLaunchBay)) {
        for (int i = 0; i < shuttles; ++i)
            for (SystemRecord& s : Shuttles[static_cast<size_t>(i)].Systems) c->AddSystem(&s);
        for (int i = 0; i < vehicles; ++i)
            for (SystemRecord& s : GroundVehicles[static_cast<size_t>(i)].Systems) c->AddSystem(&s);
    }
}
