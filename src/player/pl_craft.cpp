/*
 * Gives the player's craft records their starting values and answers questions about their status,
 * weapons and cargo. Fighters, shuttles and ground vehicles number their systems from the craft's
 * own number, while craft of one kind share the same starting row. Setting a fighter's mission
 * copies a row of the loadout table into its weapon slots, and FillEmptySlots later fills only the
 * gaps from that same row. The aboard tests compare Status with a list of codes that count as
 * away.
 */
#include "player/pl_craft.h"

#include <cstdio>
#include <initializer_list>

namespace {

// Rows follow the order of kMissions and columns are weapon slots, so the two tables must be
// reordered together: mission 1, INTERCEPT, puts 270 in slots 0 to 3.
constexpr int16_t kLoadouts[10][10] = {
    {259, 259, 258, 258, 266, 266, 267, 267, 264, 264}, {270, 270, 270, 270, 272, 272, 272, 272, 271, 271},
    {272, 272, 272, 272, 267, 267, 257, 257, 262, 262}, {270, 270, 270, 270, 272, 272, 268, 268, 261, 261},
    {272, 272, 276, 276, 276, 276, 257, 257, 263, 263}, {262, 262, 262, 262, 259, 259, 265, 265, 265, 265},
    {264, 264, 264, 265, 265, 265, 263, 263, 262, 262}, {275, 275, 275, 275, 276, 276, 269, 269, 269, 269},
    {259, 259, 259, 262, 262, 262, 268, 268, 267, 267}, {272, 272, 275, 275, 259, 259, 258, 258, 264, 264},
};

const char* const kMissions[10] = {"STRIKE", "INTERCEPT", "PATROL",  "S.A.D.",    "ESCORT",
                                   "C.A.P.", "S.E.A.D.",  "XC SPACE", "XC PLANET", "XC ALL"};
const char* const kShuttleOrders[9] = {"NONE",          "DEPLOY TEAM",  "EXTRACT TEAM", "DEPLOY DRONE", "EXTRACT DRONE",
                                       "DEPLOY CARGO",  "EXTRACT CARGO", "DEPLOY OC",    "EXTRACT OC"};
const char* const kAtvOrders[4] = {"NONE", "STRIKE", "PATROL", "SEARCH AND DESTROY"};

constexpr uint8_t kMadeSpare = 11;          // fighter byte 864 when made
constexpr uint8_t kMadeCraftSpare = 100;    // shuttle and vehicle spare byte when made
constexpr int16_t kVehicleWeapon = 283;     // a new ground vehicle's item in every weapon place

bool one_of(int status, std::initializer_list<int> codes) {
    for (int c : codes)
        if (status == c) return true;
    return false;
}

// Shuttles, ground vehicles and drones: aboard unless destroyed, offline, deployed, stolen or in
// one of the reserved codes; serviceable unless destroyed or offline.
bool carried_aboard(int status) { return !one_of(status, {3, 9, 10, 14, 15, 16}); }
bool carried_serviceable(int status) { return status != CRAFT_DESTROYED && status != CRAFT_OFFLINE; }

// Index and row advance together: with first_index 40 and first_row 7, the system at place 2 is
// made from 42 and 9.
template <size_t N>
void new_systems(std::array<SystemRecord, N>& systems, int first_index, int first_row) {
    for (size_t p = 0; p < N; ++p)
        systems[p] = SystemRecord(first_index + static_cast<int>(p), first_row + static_cast<int>(p));
}

}  // namespace

int16_t fighter_loadout(int row, int place) {
    // A row or place outside 0..9 gives kEmptySlot instead of reading past the table.
    return row >= 0 && row < 10 && place >= 0 && place < 10 ? kLoadouts[row][place] : kEmptySlot;
}

const char* mission_text(int mission) {
    // Tested before the range check, so that an unassigned fighter does not read as UNKNOWN.
    if (mission == kMissionUnassigned) return "UNASSIGNED";
    return mission >= 0 && mission < 10 ? kMissions[mission] : "UNKNOWN";
}

const char* shuttle_order_text(int order) { return order >= 0 && order < 9 ? kShuttleOrders[order] : "UNKNOWN"; }
const char* atv_order_text(int order) { return order >= 0 && order < 4 ? kAtvOrders[order] : "UNKNOWN"; }

// ---- fighters ----

FlightCraftRecord::FlightCraftRecord(int number) {
    Number = static_cast<int16_t>(number);
    NewSystems(number);
    WeaponSlot.fill(kEmptySlot);
    Status = CRAFT_READY;
    ReactorCharge = 100;
    Spare864 = kMadeSpare;
    LoadoutMode = LOADOUT_AUTO;
    Mission = kMissionUnassigned;
}

void FlightCraftRecord::NewSystems(int number) {
    // Fighter 2 starts 2 * kFighterSystems indexes after fighter 0, but at the same row.
    new_systems(Systems, kFirstFighterSystem + kFighterSystems * number, kFighterFirstRow);
}

// Renews only the number, systems and reactor charge; status, mission and weapon slots keep their
// values, so a caller that wants those changed must set them itself.
void FlightCraftRecord::Rebuild(int number) {
    Number = static_cast<int16_t>(number);
    NewSystems(number);
    ReactorCharge = 100;
}

// Differs from carried_aboard in two codes: 13 counts as away here, and 9 still counts as aboard.
bool FlightCraftRecord::IsAboard() const { return !one_of(Status, {3, 10, 13, 14, 15, 16}); }
bool FlightCraftRecord::IsIntact() const { return Status != CRAFT_DESTROYED && Status != CRAFT_EJECTED; }

// Overwrites all ten slots, including any filled by hand. A mission outside 0..9 is stored too,
// but leaves the weapons as they were.
void FlightCraftRecord::SetMission(int mission) {
    Mission = static_cast<int16_t>(mission);
    if (mission < 0 || mission >= 10) return;
    for (int i = 0; i < 10; ++i) WeaponSlot[static_cast<size_t>(i)] = fighter_loadout(mission, i);
}

// Slots that already hold an item are kept, so a partly changed loadout survives. Without a
// mission in 0..9 there is no row to fill from and nothing happens.
void FlightCraftRecord::FillEmptySlots() {
    if (Mission < 0 || Mission >= 10) return;
    for (int i = 0; i < 10; ++i)
        if (WeaponSlot[static_cast<size_t>(i)] == kEmptySlot) WeaponSlot[static_cast<size_t>(i)] = fighter_loadout(Mission, i);
}

// ---- shuttles and ground vehicles ----

ShuttleRecord::ShuttleRecord(int number) {
    Number = static_cast<int16_t>(number);
    new_systems(Systems, kFirstShuttleSystem + kShuttleSystems * number, kShuttleFirstRow);
    Status = CRAFT_READY;
    Spare628 = kMadeCraftSpare;
    ReactorCharge = 100;
    LoadedDrone = kNoCraftLoaded;
    LoadedVehicle = kNoCraftLoaded;
}

bool ShuttleRecord::IsServiceable() const { return carried_serviceable(Status); }
bool ShuttleRecord::IsAboard() const { return carried_aboard(Status); }

AtvRecord::AtvRecord(int number) {
    Number = static_cast<int16_t>(number);
    new_systems(Systems, kFirstAtvSystem + kAtvSystems * number, kAtvFirstRow);
    Status = CRAFT_READY;
    Spare732 = kMadeCraftSpare;
    ReactorCharge = 100;
    WeaponSlot.fill(kVehicleWeapon);
}

bool AtvRecord::IsServiceable() const { return carried_serviceable(Status); }
bool AtvRecord::IsAboard() const { return carried_aboard(Status); }

// ---- drones ----

DroneRecord DroneRecord::Made() {
    DroneRecord d;
    d.Status = CRAFT_READY;
    d.Condition = 100;
    // CargoTotal counts each slot whose item is not kEmptySlot, so a new drone's slots must be
    // marked empty explicitly.
    d.CargoItem.fill(kEmptySlot);
    return d;
}

bool DroneRecord::IsAboard() const { return carried_aboard(Status); }

// The item decides whether a slot counts: an amount left in a slot marked kEmptySlot is ignored.
int DroneRecord::CargoTotal() const {
    int total = 0;
    for (int k = 0; k < kCargoSlots; ++k)
        if (CargoItem[static_cast<size_t>(k)] != kEmptySlot) total += CargoAmount[static_cast<size_t>(k)];
    return total;
}

std::string DroneRecord::CargoText() const {
    const int total = CargoTotal();
    // Catches loads at or above capacity, so the percentage below is worked out only for a drone
    // with room left.
    if (total >= kCapacity) return "FULL";
    char text[32];
    // Integer division drops the remainder: a total of 257 reads "25% FULL", and anything from 1
    // to 9 reads "0% FULL".
    std::snprintf(text, sizeof text, "%d%% FULL", total / 10);
    return text;
}
