// The ship's inventory kept consistent: the stock of the 403 items and the free space of the four
// bays, the 1500-unit cargo hold, the cargo pods, hiring crew through the crew items, the loads of
// the launchers and the navigation points.
#include <algorithm>
#include <string>

#include "player/assetmgr.h"
#include "player/crew_classes.h"
#include "player/datatables.h"
#include "player/player.h"

namespace {

// Measured in the same displacement units as the bays, not in numbers of items.
constexpr int kCargoHoldCapacity = 1500;
// Items 386 to 394 are single officers, 395 the pilots and 396 to 402 the other crew groups.
// AdjustItemStock turns all of these into crew records instead of adding to Stock.
constexpr int kFirstOfficerItem = 386, kPilotItem = 395, kSysengItem = 396, kLastCrewItem = 402;

// Null for a number outside the table, so the callers below can fall back to no displacement, no
// bay, no name or no price.
const ItemRecord* item_of(int item) {
    const auto& items = data_tables().items;
    return item >= 0 && item < static_cast<int>(items.size()) ? &items[static_cast<size_t>(item)] : nullptr;
}
// The 16-bit bay units one unit of an item takes (0 for an item the table does not hold).
int16_t bay_units(int item) {
    const ItemRecord* r = item_of(item);
    return r ? r->Displacement() : int16_t{0};
}
// Bay category of an item; one outside the table takes no bay.
int bay_category(int item) {
    const ItemRecord* r = item_of(item);
    return r ? r->CargoBay() : 6;
}
// A pod may keep its old item number after its amount has dropped to 0, so code must ask this
// before it trusts p.item.
bool pod_free(const CargoPod& p) { return p.item < 0 || p.amount == 0; }
// Units of need that do not fit in `free`, in whole items of `units` each.
int items_over(int need, int free, int units) { return need > free && units > 0 ? (need - free + units - 1) / units : 0; }

// The crew group a hiring item fills: its first crew index, its slot count and its complement
// entry in the asset class (-1: the group has no complement entry).
struct HireGroup {
    int first, slots, complement;
};
// The groups lie back to back: 17 + 20 gives 37, and so on up to 197 + 40, which ends at crew
// index 236.
HireGroup hire_group(int item) {
    switch (item) {
        case 396: return {17, 20, kCrewSyseng};
        case 397: return {37, 20, kCrewFlteng};
        case 398: return {57, 20, kCrewMedic};
        case 399: return {77, 40, kCrewMarine};
        case 400: return {117, 40, kCrewGuest};
        case 401: return {157, 40, kCrewPrisoner};
        default: return {197, 40, -1};  // 402: intruders
    }
}
int present_in_group(const PlayerRecord& pr, int item) {
    switch (item) {
        case 396: return pr.CountSystemEngineers();
        case 397: return pr.CountFlightEngineers();
        case 398: return pr.CountMedics();
        case 399: return pr.CountMarines();
        case 400: return pr.CountGuests();
        case 401: return pr.CountPrisoners();
        // Intruders are not counted. GetItemStock and CheckItemStockChange ask only about items
        // 396 to 401.
        default: return 0;
    }
}

}  // namespace

// ---- Bays and cargo hold ----

int PlayerRecord::GetBaySpace(int category) {
    const int bay = BayForCategory(category);
    // Categories that map to none of the four bays report no free space.
    return bay >= 0 && bay <= 3 ? BayFree[static_cast<size_t>(bay)] : 0;
}

void PlayerRecord::TakeBaySpace(int item, int count) {
    const int category = bay_category(item);
    if (category >= 4 || category < 0) return;
    int16_t& free = BayFree[static_cast<size_t>(BayForCategory(category))];
    // A negative count gives space back: removing 2 items of 3 units each adds 6. Nothing is
    // checked here, so callers settle beforehand how much fits.
    free = static_cast<int16_t>(free - static_cast<int16_t>(bay_units(item) * count));
}

void PlayerRecord::RecomputeBaySpace() {
    // Cleared before the class is looked up, so a ship of unknown class shows empty bays rather
    // than old figures.
    BayFree = {};
    const ::AssetClass* cls = GetAssetClass();
    if (!cls) return;
    BayFree = cls->BayCapacities();
    // Free space is rebuilt from the class's capacities by charging each stocked item again, which
    // makes Stock the authority and BayFree a figure derived from it.
    for (int item = 0; item < kItemCount; ++item) TakeBaySpace(item, Stock[static_cast<size_t>(item)]);
    CargoHoldFree = kCargoHoldCapacity;
    for (int item = 0; item < kItemCount; ++item) TakeCargoHoldSpace(item, CargoHold[static_cast<size_t>(item)]);
}

void PlayerRecord::TakeCargoHoldSpace(int item, int count) {
    CargoHoldFree = static_cast<int16_t>(CargoHoldFree - static_cast<int16_t>(bay_units(item) * count));
}

int PlayerRecord::GetCargoHoldAmount(int item) const {
    return item >= 0 && item < kItemCount ? CargoHold[static_cast<size_t>(item)] : 0;
}

int PlayerRecord::CargoHoldShortfall(int item, int count) const {
    // With 10 units free, 5 items of 4 units need 20, and (20 - 10 + 3) / 4 leaves 3 items over;
    // the other 2 go in.
    if (count > 0) return items_over(count * bay_units(item), CargoHoldFree, bay_units(item));
    // Removals report what is missing as a negative number: taking 8 out of a stock of 5 gives -3.
    const int left = GetCargoHoldAmount(item) + count;
    return left < 0 ? left : 0;
}

int PlayerRecord::AdjustCargoHold(int item, int count) {
    if (item < 0 || item >= kItemCount) return count;
    const int shortfall = CargoHoldShortfall(item, count);
    // The subtraction serves both signs: adding 10 with 3 over applies 7, and taking 8 with -3
    // missing applies -5. Amount and free space must then change by this same figure, or the two
    // would drift apart.
    const int applied = count - shortfall;
    int16_t& held = CargoHold[static_cast<size_t>(item)];
    held = static_cast<int16_t>(held + applied);
    TakeCargoHoldSpace(item, applied);
    return shortfall;
}

// ---- Stock ----

uint16_t PlayerRecord::GetItemStock(int item) const {
    // Officers always report 1 and pilots 8, whoever is present; the groups from 396 to 401 report
    // the members actually there.
    if (item >= kFirstOfficerItem && item < kPilotItem) return 1;
    if (item == kPilotItem) return 8;
    if (item >= kSysengItem && item <= 401) return static_cast<uint16_t>(present_in_group(*this, item));
    return item >= 0 && item < kItemCount ? Stock[static_cast<size_t>(item)] : uint16_t{0};
}

int PlayerRecord::CheckItemStockChange(int item, int count) {
    if (item < 0 || item >= kItemCount) return count;
    const int units = bay_units(item);
    const int stock = Stock[static_cast<size_t>(item)];
    // Removals need no bay check, only enough stock. Anything missing comes back as a negative
    // count.
    if (count <= 0) return stock + count < 0 ? stock + count : 0;
    const int bay = BayForCategory(bay_category(item));
    if (bay >= 0 && bay <= 3)
        return items_over(static_cast<int16_t>(units * count), BayFree[static_cast<size_t>(bay)], units);
    if (bay == 4) {
        // Places are known only for items 396 to 401, from the class's capacity less those
        // present. Other items in this category keep a vacancy of 0.
        int vacancy = 0;
        if (item >= kSysengItem && item <= 401) {
            const ::AssetClass* cls = GetAssetClass();
            const int capacity = cls ? cls->CrewComplement(hire_group(item).complement).capacity : 0;
            vacancy = capacity - present_in_group(*this, item);
        }
        // The excess is reported as a negative figure here: 5 wanted with 2 places free gives -3.
        return count > vacancy ? vacancy - count : 0;
    }
    if (bay == 5) {
        // These items are limited by number, not by space. Item 58 with 990 in stock and 20 more
        // has 10 over; an item not named here is limited to a single one.
        const int cap = item == 58 ? 1000 : item == 67 ? 10000 : item == 71 ? 25000 : 1;
        return stock + count > cap ? stock + count - cap : 0;
    }
    return 0;
}

int PlayerRecord::AdjustItemStock(int item, int count) {
    if (item < 0 || item >= kItemCount) return count;
    const int shortfall = CheckItemStockChange(item, count);
    if (item >= kFirstOfficerItem && item < kPilotItem) {
        CrewMember* officer = GetCrewMember(item - kFirstOfficerItem);
        // An officer already present is left alone, so hiring twice does not reset the record.
        if (officer && !officer->IsPresent()) officer->Init(item - kFirstOfficerItem);
        return shortfall;
    }
    if (item >= kPilotItem && item <= kLastCrewItem) {
        const HireGroup g = item == kPilotItem ? HireGroup{kCrewPilots, 8, -1} : hire_group(item);
        int hired = 0;
        // Free slots are filled in index order until `count` members are hired or the group's
        // slots run out. Present members are stepped over, and a negative count hires nobody.
        for (int slot = 0; slot < g.slots && hired < count; ++slot) {
            CrewMember* m = GetCrewMember(g.first + slot);
            if (!m || m->IsPresent()) continue;
            if (auto* guest = item == 400 ? dynamic_cast<Guest*>(m) : nullptr) guest->InitNamed(g.first + slot, "");
            else m->Init(g.first + slot);
            ++hired;
        }
        return shortfall;
    }
    const int applied = count - shortfall;
    Stock[static_cast<size_t>(item)] = static_cast<uint16_t>(Stock[static_cast<size_t>(item)] + applied);
    // Uses the same applied figure as the stock line above, which keeps the free space in
    // agreement with Stock.
    TakeBaySpace(item, applied);
    return shortfall;
}

// ---- Launcher slots ----

void PlayerRecord::SetWeaponPodSlot(int slot, int item) {
    if (slot >= 0 && slot < 20) WeaponPodSlot[static_cast<size_t>(slot)] = static_cast<int16_t>(item);
}
void PlayerRecord::SetMineSlot(int slot, int item) {
    if (slot >= 0 && slot < 10) MineSlot[static_cast<size_t>(slot)] = static_cast<int16_t>(item);
}
void PlayerRecord::SetProbeSlot(int slot, int item) {
    if (slot < 0 || slot >= 10) return;
    ProbeSlot[static_cast<size_t>(slot)] = static_cast<int16_t>(item);
    // State 6 marks a loaded slot; ReloadProbeSlot writes the same value when it fills one.
    ProbeSlotState[static_cast<size_t>(slot)] = 6;
}
void PlayerRecord::MarkProbeLaunched(int slot) {
    if (slot < 0 || slot >= 10) return;
    ProbeSlotState[static_cast<size_t>(slot)] = 10;
    // DamageProbe counts down from this full health, so it has to be set at launch.
    ProbeHealth[static_cast<size_t>(slot)] = 100;
}

void PlayerRecord::DamageProbe(int slot, uint8_t damage) {
    if (slot < 0 || slot >= 10) return;
    int16_t& state = ProbeSlotState[static_cast<size_t>(slot)];
    // State 3 is final for this method: further damage to a lost probe is ignored.
    if (state == 3) return;
    uint8_t& health = ProbeHealth[static_cast<size_t>(slot)];
    const int amount = std::min<int>(damage, 100);
    // Health 15 is the lowest that survives: from 100, damage 85 leaves 15, while 86 would leave
    // 14 and loses the probe.
    if (health - amount > 14) health = static_cast<uint8_t>(health - amount);
    else state = 3;
}

// ---- Navigation points ----

void PlayerRecord::ToggleNavPoint(const std::string& name) { NavPoint = NavPoint == name ? std::string() : name; }
void PlayerRecord::ClearNavPoint() { NavPoint.clear(); }
void PlayerRecord::ToggleHsdNavPoint(const std::string& name) {
    // Choosing the current point again clears it; another name replaces it.
    HsdNavPoint = HsdNavPoint == name ? std::string() : name;
}

// ---- Cargo pods ----

int PlayerRecord::AdjustCargoPod(int item, int amount) {
    // Returning early for a zero amount keeps such a call from claiming a free pod.
    if (item < 0 || amount == 0) return 0;
    int found = -1, last_free = -1;
    for (int i = 0; i < kCargoPods; ++i) {
        CargoPod& p = CargoPods[static_cast<size_t>(i)];
        // One pass finds both the pod that holds the item and the last free one. An item may
        // occupy one pod only, so a second match throws.
        if (pod_free(p)) {
            p.amount = 0;
            last_free = i;
        } else if (p.item == item) {
            if (found != -1) throw assertion_failed_error("itemIdx == -1");
            found = i;
        }
    }
    int applied = 0;
    if (amount < 0) {
        if (found < 0) return 0;
        // Takes out no more than the pod holds: asking for 50 from a pod of 30 gives -30. At
        // amount 0 the pod counts as free again.
        applied = -std::min(-amount, CargoPods[static_cast<size_t>(found)].amount);
    } else {
        if (found < 0) found = last_free;
        if (found < 0) return 0;
        // The capacity is shared by all pods together, so the room left depends on the total and
        // not on the chosen pod.
        const int room = kCargoPodCaps - CargoPodTotal();
        if (room < 0) throw assertion_failed_error("amt >= 0");
        applied = std::min(amount, room);
    }
    CargoPod& p = CargoPods[static_cast<size_t>(found)];
    p.item = item;
    p.amount += applied;
    return applied;
}

int PlayerRecord::CargoPodTotal() const {
    int gross = 0;
    // Free pods are left out, and a total above the limit throws instead of being passed on to
    // AdjustCargoPod.
    for (const CargoPod& p : CargoPods)
        if (!pod_free(p)) gross += p.amount;
    if (gross > kCargoPodCaps) throw assertion_failed_error("gross <= CARGO_POD_CAPS");
    return gross;
}

int PlayerRecord::CargoPodAmount(int item) const {
    if (item < 0) return 0;
    for (const CargoPod& p : CargoPods)
        if (!pod_free(p) && p.item == item) return p.amount;
    return 0;
}

void PlayerRecord::EmptyCargoPods() {
    // Zero amounts are enough to free the pods; the old item numbers may stay, since pod_free
    // decides.
    for (CargoPod& p : CargoPods) p.amount = 0;
}

void PlayerRecord::UnloadCargoPods() {
    for (CargoPod& p : CargoPods) {
        // The pod is cleared whatever AdjustItemStock returns, so units that did not fit are not
        // kept in it.
        if (!pod_free(p)) AdjustItemStock(p.item, p.amount);
        p = CargoPod{};
    }
}

// ---- Launcher reloads ----

namespace {
constexpr int kWeaponsOfficer = 5, kProbeOfficer = 7;
constexpr int kReloadSkill = 74;  // an officer above this skill reloads
constexpr int kFirstPodItem = 257, kLastPodItem = 285;
constexpr int kFirstMineItem = 284, kLastMineItem = 285;

bool can_reload(const PlayerRecord& pr, int officer) {
    const CrewMember* m = pr.GetCrewMember(officer);
    // The limit is exclusive: skill 75 reloads, 74 does not. The officer must also be present and
    // on station.
    return m && m->IsPresent() && m->GetDuty() == DUTY_ON_STATION && m->GetSkill() > kReloadSkill;
}
// An empty slot (9999) holds no item: nothing in stock and no name.
int slot_stock(const PlayerRecord& pr, int16_t item) { return item == kEmptySlot ? 0 : pr.GetItemStock(item); }
std::string slot_name(int16_t item) {
    const ItemRecord* r = item == kEmptySlot ? nullptr : item_of(item);
    return r ? r->Name() : std::string();
}
// Whether two names differ within their first three characters.
bool other_family(const std::string& a, const std::string& b) { return a.substr(0, 3) != b.substr(0, 3); }

// Reloads a launcher slot by the weapons officer: its own item from stock, else the first item of
// first..last in stock that `other` accepts (the slot then holds it), else nothing; an officer who
// cannot act leaves the slot empty.
template <class Other>
void reload_slot(PlayerRecord& pr, int16_t& item, int first, int last, Other other) {
    if (!can_reload(pr, kWeaponsOfficer)) {
        item = kEmptySlot;
        return;
    }
    // Reloading with the same item leaves the slot's number as it is; only the stock drops by one.
    if (slot_stock(pr, item) > 0) {
        pr.AdjustItemStock(item, -1);
        return;
    }
    // The lowest item number that is in stock and accepted wins, so the order of the item table
    // sets the preference.
    for (int k = first; k <= last; ++k)
        if (pr.GetItemStock(k) > 0 && other(k)) {
            item = static_cast<int16_t>(k);
            pr.AdjustItemStock(k, -1);
            return;
        }
    item = kEmptySlot;
}
}  // namespace

void PlayerRecord::ReloadWeaponPod(int slot) {
    if (slot < 0 || slot >= 20) return;
    int16_t& item = WeaponPodSlot[static_cast<size_t>(slot)];
    // Another kind of pod: one whose name is not of the spent one's family.
    const std::string spent = slot_name(item);
    reload_slot(*this, item, kFirstPodItem, kLastPodItem,
                [&](int other) { return other_family(slot_name(static_cast<int16_t>(other)), spent); });
}

void PlayerRecord::ReloadMineSlot(int slot) {
    if (slot < 0 || slot >= 10) return;
    // Either of the two mine items will do, so the filter accepts whatever is in stock.
    reload_slot(*this, MineSlot[static_cast<size_t>(slot)], kFirstMineItem, kLastMineItem, [](int) { return true; });
}

void PlayerRecord::ReloadProbeSlot(int slot) {
    if (slot < 0 || slot >= 10) return;
    int16_t& item = ProbeSlot[static_cast<size_t>(slot)];
    int16_t& state = ProbeSlotState[static_cast<size_t>(slot)];
    // A probe is replaced only by the same item; unlike pods and mines there is no search for a
    // substitute. Otherwise the slot is emptied and gets state 9.
    if (can_reload(*this, kProbeOfficer) && slot_stock(*this, item) > 0) {
        state = 6;
        AdjustItemStock(item, -1);
    } else {
        state = 9;
        item = kEmptySlot;
    }
}

// ---- Value of everything aboard ----

int32_t PlayerRecord::TotalValue() const {
    auto price = [](int item) -> int64_t {
        const ItemRecord* r = item_of(item);
        return r ? r->Price() : 0;
    };
    int64_t value = 0;
    auto add_all = [&](const auto& counts) {
        for (int i = 0; i < kItemCount; ++i) value += price(i) * counts[static_cast<size_t>(i)];
    };
    // The ship's stock counts only up to item 375, which leaves out the crew items from 386 on.
    // The craft and the hold are summed over all items.
    for (int i = 0; i <= 375; ++i) value += price(i) * Stock[static_cast<size_t>(i)];
    const int shuttles = FleetCraftCount(asset_shuttle_count);
    const int vehicles = FleetCraftCount(asset_other_craft_count);
    for (int s = 0; s < shuttles; ++s)
        if (Shuttles[static_cast<size_t>(s)].Status != CRAFT_DESTROYED) add_all(Shuttles[static_cast<size_t>(s)].Cargo);
    for (int v = 0; v < vehicles; ++v)
        if (GroundVehicles[static_cast<size_t>(v)].Status != CRAFT_DESTROYED) add_all(GroundVehicles[static_cast<size_t>(v)].Load);
    // All drone records are visited, not just a fleet count of them. Destroyed drones and empty
    // slots add nothing.
    for (const DroneRecord& d : Drones) {
        if (d.Status == CRAFT_DESTROYED) continue;
        for (int k = 0; k < DroneRecord::kCargoSlots; ++k)
            if (d.CargoItem[static_cast<size_t>(k)] != kEmptySlot)
                value += price(d.CargoItem[static_cast<size_t>(k)]) * d.CargoAmount[static_cast<size_t>(k)];
    }
    add_all(CargoHold);
    // Summed wide; a fleet worth more than the 32-bit figure shows the largest one.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// ---- Discipline ----

void PlayerRecord::AddViolations(int16_t n) {
    constexpr int kTerran = 1, kEarthcom = 0, kMilitary = 2;
    // Violations are recorded only for race 1 with caste 0 or 2; for anyone else the call has no
    // effect.
    if (Race != kTerran || (Caste != kEarthcom && Caste != kMilitary)) return;
    // The count stops at 0: 3 violations and a change of -5 leave none, and the return below then
    // spares Experience.
    Violations = static_cast<uint16_t>(std::max(0, static_cast<int>(Violations) + n));
    if (Violations == 0) return;
    // Each new violation costs 100 experience, but never below 0: 3 violations take 300, so 250
    // falls to 0.
    const int32_t loss = 100 * static_cast<int32_t>(n);
    Experience = Experience < loss ? 0 : Experience - loss;
}

int PlayerRecord::CheckCourtMartial() {
    constexpr int kCourtMartial = 10;
    if (Violations < kCourtMartial) return 0;
    Status = 1;  // court-martialled
    // Returns the threshold, not the actual count, and leaves Violations as they are, so a later
    // call reports the same again.
    return kCourtMartial;
}
