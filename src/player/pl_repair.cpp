// Damage and repair of ship systems: repair plans by mode from the ship's or the base's stock, the
// engineers and repair units put on a system, the done time, and the hits on the own ship's
// systems with what each one breaks besides itself.
#include <algorithm>
#include <array>
#include <span>

#include "core/random.h"
#include "player/assetmgr.h"
#include "player/crew_member.h"
#include "player/datatables.h"
#include "player/pl_fatal.h"
#include "player/player.h"

namespace {

// The models of the four exchangeable main components (codes 990..993), by model index.
constexpr int16_t kModels0[] = {171, 185, 170, 242, 144, 251, 381};
constexpr int16_t kModels1[] = {232, 133, 138, 194, 193};
constexpr int16_t kModels2[] = {244, 245, 246, 247};
constexpr int16_t kModels3[] = {231, 176, 177, 178, 377};
constexpr std::array<std::span<const int16_t>, 4> kModels = {kModels0, kModels1, kModels2, kModels3};
constexpr int kFirstExchangeCode = 990, kNoComponent = 999;

// Engineer block: slots 0..19 the system engineers, 20..29 the repair units.
constexpr int kFirstRepairUnit = 20, kLastRepairUnit = 29, kLastEngineer = 19;
constexpr int kChiefEngineer = 1;
constexpr int kEngineeringSystem = 31;
constexpr uint8_t kBayEmpty = 255;

bool is_item(int item) { return item >= 0 && item < kItemCount; }

// The model item of an exchangeable kind 0..3 at a model index; -1 beyond its list.
int model_item(int kind, int index) {
    const auto models = exchange_models(kind);
    return index >= 0 && index < static_cast<int>(models.size()) ? models[static_cast<size_t>(index)] : -1;
}

// Exchangeable kind 0..3 of a main component, -1 for any other.
int exchange_kind(int component) {
    const int k = component - kFirstExchangeCode;
    return k >= 0 && k < static_cast<int>(kModels.size()) ? k : -1;
}

// The ship's stock of an item lowered, never below 0; items outside the table change nothing.
void stock_take(PlayerRecord& pr, int item, int count) {
    if (!is_item(item) || count <= 0) return;
    uint16_t& s = pr.Stock[static_cast<size_t>(item)];
    s = static_cast<uint16_t>(std::max(0, s - count));
}

// A draw with chance amount percent.
bool chance_percent(int amount) { return kvl::rand() * 100 / 32768 < amount; }

// Compartment hit by a hit on system s (the crew inside are hurt); -1 for none.
int hit_compartment(int s) {
    switch (s) {
    case 1: return 3;
    case 6: return 5;
    case 8: return 9;
    case 9: return 10;
    case 10: return 11;
    case 11: return 12;
    case 16: return 15;
    case 17: return 17;
    case 19: return 19;
    case 21: return 20;
    case 22: return 21;
    case 25: return 23;
    case 26: return 24;
    case 28: return 26;
    case 30: return 29;
    case 31: return 30;
    case 55: return 32;
    case 58: return 53;
    case 60: return 54;
    default: return s >= 34 && s <= 49 ? s - 1 : -1;  // FC bay n: compartment 32 + n
    }
}

// Radiation released when system s falls below a threshold: (threshold, compartment).
struct Release {
    int system, below, compartment;
};
constexpr Release kReleases[] = {{6, 65, 5}, {20, 50, 16}, {50, 65, 49}, {51, 50, 49}, {52, 45, 49}, {54, 75, 49}};

}  // namespace

std::span<const int16_t> exchange_models(int kind) {
    if (kind < 0 || kind >= static_cast<int>(kModels.size())) return {};
    return kModels[static_cast<size_t>(kind)];
}

// ---- repair plans ----

void PlayerRecord::ConsumeRepairParts(int system, bool on_base) {
    SystemRecord& r = GetSystemRecord(system);
    const auto& rows = data_tables().systems;
    const SystemIndexRow* row =
        r.GetRow() >= 0 && r.GetRow() < static_cast<int>(rows.size()) ? &rows[static_cast<size_t>(r.GetRow())] : nullptr;
    const int count = row ? std::clamp<int>(row->ComponentCount(), 0, 20) : 0;
    auto component = [row](int slot) { return row ? int{row->Component(slot)} : kNoComponent; };
    auto clear_parts = [&] {
        for (int slot = 0; slot < count; ++slot) r.PartsNeeded[static_cast<size_t>(slot)] = 0;
    };
    bool extra = false;
    switch (r.GetRepairMode()) {
    case 1: {
        int found = 0, missing = 0;
        for (int slot = 1; slot < count; ++slot) {
            uint8_t& needed = r.PartsNeeded[static_cast<size_t>(slot)];
            if (needed == 0) continue;
            const int item = component(slot);
            int available = 0;
            if (is_item(item)) available = on_base ? GetBaseStock(item) : Stock[static_cast<size_t>(item)];
            const int taken = std::min<int>(needed, available);
            if (taken > 0) {
                if (on_base) AdjustBaseStock(item, -taken);
                else stock_take(*this, item, taken);
            }
            found += taken;
            missing += needed - taken;
            needed = static_cast<uint8_t>(needed - taken);
        }
        if (missing == 0) r.PartsNeeded[0] = 0;
        // A system that needs no parts at all (a unit with no parts of its own, or hits that drew
        // none) is repaired by the engineers' work alone, as the lit repair button promises.
        if (found == 0 && missing == 0) r.PlanRepair(1, 0);
        else r.PlanRepair(found, missing);
        extra = found > 0;
        break;
    }
    case 2: {
        // A system without a replaceable component (999), or a model index beyond its list, takes
        // nothing from any stock; the repair still goes to 100.
        int item = component(0);
        if (const int kind = exchange_kind(item); kind >= 0) item = model_item(kind, LoadoutChoice[static_cast<size_t>(kind)]);
        const int needed = r.PartsNeeded[0];
        if (is_item(item) && needed > 0) {
            if (on_base) AdjustBaseStock(item, -needed);
            else stock_take(*this, item, needed);
        }
        clear_parts();
        r.PlanRepair(1, 0);
        extra = true;
        break;
    }
    case 3: {
        if (on_base) throw assertion_failed_error("!onBase");
        if (const int kind = exchange_kind(component(0)); kind >= 0) {
            uint8_t& choice = LoadoutChoice[static_cast<size_t>(kind)];
            const int fresh = model_item(kind, ExchangeChoice);
            // An index beyond the model list (from a file) exchanges nothing.
            if (fresh >= 0) {
                const int old = model_item(kind, choice);
                if (r.IsOperational() && old >= 0 && Stock[static_cast<size_t>(old)] < 0xffff)
                    ++Stock[static_cast<size_t>(old)];
                stock_take(*this, fresh, 1);
                choice = static_cast<uint8_t>(ExchangeChoice);
            }
            clear_parts();
        }
        if (r.Condition() > 50) r.SetCondition(50);
        r.PlanRepair(1, 0);
        extra = true;
        break;
    }
    default:
        break;
    }
    if (extra) {
        r.AddWork(100 - ShipSystems[kEngineeringSystem].Condition());
        const CrewMember* chief = GetCrewMember(kChiefEngineer);
        if (!chief || !chief->IsPresent() || chief->GetDuty() != DUTY_ON_STATION) r.AddWork(5 + kvl::rand() * 21 / 32768);
    }
    if (r.Status() != SYSTEM_UNDER_REPAIR && r.Status() != SYSTEM_SUSPENDED) r.SetStatus(SYSTEM_NOT_SCHEDULED);
    if (system >= kFirstAtvSystem) GroundVehicles[static_cast<size_t>((system - kFirstAtvSystem) / kAtvSystems)].Status = CRAFT_ENGINEERING;
    else if (system >= kFirstShuttleSystem) Shuttles[static_cast<size_t>((system - kFirstShuttleSystem) / kShuttleSystems)].Status = CRAFT_ENGINEERING;
    else if (system >= kFirstFighterSystem) FlightCraft[static_cast<size_t>((system - kFirstFighterSystem) / kFighterSystems)].Status = CRAFT_ENGINEERING;
}

// ---- engineers and repair units ----

CrewMember* PlayerRecord::EngineerSlot(int slot) const {
    return slot >= 0 && slot <= kLastRepairUnit ? Crew[static_cast<size_t>(kCrewSystemEngineers + slot)].get() : nullptr;
}

int PlayerRecord::CountWorkers(int first, int last, int code) const {
    int n = 0;
    for (int k = first; k <= last; ++k)
        if (const CrewMember* m = EngineerSlot(k); m && m->GetDuty() == code) ++n;
    return n;
}

int PlayerRecord::CountAvailable(int first, int last) const {
    int n = 0;
    for (int k = first; k <= last; ++k)
        if (const CrewMember* m = EngineerSlot(k); m && m->IsAvailable()) ++n;
    return n;
}

void PlayerRecord::SetWorkers(int first, int last, int idle, int code, int n) {
    int current = CountWorkers(first, last, code);
    if (current < n) {
        // Idle workers first, then anybody else available. Only a present member takes work: the
        // dead and the empty slots have no duty either.
        for (int k = first; k <= last && current < n; ++k)
            if (CrewMember* m = EngineerSlot(k); m && m->IsPresent() && m->GetDuty() == idle) {
                m->AssignDuty(code);
                ++current;
            }
        for (int k = first; k <= last && current < n; ++k)
            if (CrewMember* m = EngineerSlot(k); m && m->IsAvailable()) {
                m->AssignDuty(code);
                ++current;
            }
    }
    for (int k = last; k >= first && current > n; --k)
        if (CrewMember* m = EngineerSlot(k); m && m->GetDuty() == code) {
            m->AssignDuty(idle);
            --current;
        }
    if (code >= 0 && code <= kLastSystemIndex) GetSystemRecord(code).SetWorkforceStamp(GameClock);
}

void PlayerRecord::AddWorkers(int first, int last, int code, int delta) {
    const int idle = first == kFirstRepairUnit ? DUTY_NONE : DUTY_ON_STATION;
    SetWorkers(first, last, idle, code, std::max(0, CountWorkers(first, last, code) + delta));
    if (code < 0 || code > kLastSystemIndex) return;
    // The status follows the whole workforce: a system that engineers still work on stays under
    // repair when its last repair unit leaves.
    const bool anybody = CountEngineersOnSystem(code) + CountRepairUnitsOnSystem(code) > 0;
    GetSystemRecord(code).SetStatus(anybody ? SYSTEM_UNDER_REPAIR : SYSTEM_SUSPENDED);
}

int PlayerRecord::CountAvailableEngineers() const { return CountAvailable(0, kLastEngineer); }
int PlayerRecord::CountEngineersOnSystem(int code) const { return CountWorkers(0, kLastEngineer, code); }
void PlayerRecord::SetEngineersOnSystem(int code, int n) { SetWorkers(0, kLastEngineer, DUTY_ON_STATION, code, n); }
void PlayerRecord::AddEngineers(int code, int delta) { AddWorkers(0, kLastEngineer, code, delta); }
int PlayerRecord::CountAvailableRepairUnits() const { return CountAvailable(kFirstRepairUnit, kLastRepairUnit); }
int PlayerRecord::CountRepairUnitsOnSystem(int code) const { return CountWorkers(kFirstRepairUnit, kLastRepairUnit, code); }
void PlayerRecord::SetRepairUnitsOnSystem(int code, int n) {
    SetWorkers(kFirstRepairUnit, kLastRepairUnit, DUTY_NONE, code, n);
}
void PlayerRecord::AddRepairUnits(int code, int delta) { AddWorkers(kFirstRepairUnit, kLastRepairUnit, code, delta); }

void PlayerRecord::ReleaseWorkers(int code) {
    for (int k = 0; k <= kLastRepairUnit; ++k)
        if (CrewMember* m = EngineerSlot(k); m && m->GetDuty() == code)
            m->AssignDuty(k < kFirstRepairUnit ? DUTY_ON_STATION : DUTY_NONE);
}

int32_t PlayerRecord::GetRepairDoneTime(int system) {
    const int workers = CountEngineersOnSystem(system) + CountRepairUnitsOnSystem(system);
    if (workers == 0) return 0;
    return game_minute_after(GameClock, GetSystemRecord(system).GetWorkLeft() / workers);
}

// ---- hits on the own ship ----

void PlayerRecord::CrewHit(int compartment, int amount) {
    if (Compartment* c = Compartments ? Compartments->Nth(compartment) : nullptr) c->Hit(amount);
}

void PlayerRecord::Irradiate(int compartment) {
    if (Compartment* c = Compartments ? Compartments->Nth(compartment) : nullptr) c->SetStatusBits(COMP_RADIATION);
}

void PlayerRecord::DamageShipSystem(int s, int amount) {
    // System numbers come from mission scripts and world data: only the own ship's are hit.
    if (s < 0 || s >= kShipSystemCount) return;
    SystemRecord& r = ShipSystems[static_cast<size_t>(s)];
    if (r.Condition() == 0) return;
    amount = std::clamp(amount, 0, 100);
    const int old = r.Condition();
    r.Damage(amount);
    const int now = r.Condition();
    auto falls_below = [&](int t) { return old >= t && now < t; };
    const auto& items = data_tables().items;
    // Items of a cargo bay category lose their whole stock (each with chance amount % when
    // `always` is false); the bays' free space is then counted again.
    auto cargo_loss = [&](int category, bool always) {
        for (int i = 0; i < kItemCount && i < static_cast<int>(items.size()); ++i) {
            uint16_t& stock = Stock[static_cast<size_t>(i)];
            if (stock == 0 || items[static_cast<size_t>(i)].CargoBay() != category) continue;
            if (always || chance_percent(amount)) stock = 0;
        }
        RecomputeBaySpace();
    };
    // Loaded launcher places emptied (each with chance amount % unless `always`).
    auto launcher_loss = [&](std::span<int16_t> places, bool always) {
        for (int16_t& p : places)
            if (p != kEmptySlot && (always || chance_percent(amount))) p = kEmptySlot;
    };
    const ::AssetClass* cls = GetAssetClass();
    const int fighters = cls ? std::clamp(asset_fighter_count(*cls), 0, 16) : 0;
    const int shuttles = cls ? std::clamp(asset_shuttle_count(*cls), 0, 16) : 0;
    auto shuttle_exposed = [&](int k) {
        const int16_t status = Shuttles[static_cast<size_t>(k)].Status;
        return status != CRAFT_DEPLOYED && status != CRAFT_DESTROYED;
    };

    // The hit itself.
    if (const int c = hit_compartment(s); c >= 0) CrewHit(c, amount);
    for (const Release& rel : kReleases)
        if (rel.system == s && falls_below(rel.below)) Irradiate(rel.compartment);
    switch (s) {
    case 21: cargo_loss(0, false); break;
    case 22: cargo_loss(1, false); break;
    case 25: launcher_loss(std::span(WeaponPodSlot).first(10), false); break;
    case 26: launcher_loss(MineSlot, false); break;
    case 28: launcher_loss(std::span(WeaponPodSlot).subspan(10), false); break;
    case 30: launcher_loss(ProbeSlot, false); break;
    case 31: {
        // Every repair under way takes longer: the own ship's and those of craft in engineering.
        auto slow = [amount](std::span<SystemRecord> systems) {
            for (SystemRecord& sys : systems)
                if (sys.Status() == SYSTEM_UNDER_REPAIR) sys.AddWork(amount);
        };
        slow(ShipSystems);
        for (FlightCraftRecord& f : FlightCraft)
            if (f.Status == CRAFT_ENGINEERING) slow(f.Systems);
        for (ShuttleRecord& sh : Shuttles)
            if (sh.Status == CRAFT_ENGINEERING) slow(sh.Systems);
        for (AtvRecord& v : GroundVehicles)
            if (v.Status == CRAFT_ENGINEERING) slow(v.Systems);
        break;
    }
    case 58:
        for (int k = 0; k < shuttles; ++k)
            if (shuttle_exposed(k)) DamageShuttleSystem(k, 11, amount);
        break;
    case 64:
        if (falls_below(35)) ContaminateDeck(3);
        break;
    default:
        if (s >= 34 && s <= 49) {
            const int f = FighterBay[static_cast<size_t>(s - 34)];
            if (f < fighters) DamageFcSystem(f, 15, amount);
        }
        break;
    }

    // The loss, again on every hit while the system stays destroyed.
    if (r.IsDestroyed()) {
        switch (s) {
        case 17: AdjustItemStock(383, -GetItemStock(383)); break;
        case 18:
            for (int item : {376, 378, 379, 380, 382, 384, 385}) AdjustItemStock(item, -GetItemStock(item));
            break;
        case 21: cargo_loss(0, true); break;
        case 22: cargo_loss(1, true); break;
        case 23:
            for (int i = 0; i <= 236; ++i)
                if (CrewMember* m = GetCrewMember(i); m && (m->GetFlags() & (CREW_CLONING | CREW_CLONE_SUSPENDED))) m->Die();
            break;
        case 25: launcher_loss(std::span(WeaponPodSlot).first(10), true); break;
        case 26: launcher_loss(MineSlot, true); break;
        case 28: launcher_loss(std::span(WeaponPodSlot).subspan(10), true); break;
        case 30: launcher_loss(ProbeSlot, true); break;
        case 50:
        case 53: BalancePower(); break;
        case 58:
            for (int k = 0; k < shuttles; ++k)
                if (shuttle_exposed(k)) DestroyShuttle(k);
            break;
        default:
            if (s >= 34 && s <= 49) {
                uint8_t& bay = FighterBay[static_cast<size_t>(s - 34)];
                if (bay < fighters) DestroyFlightCraft(bay);
                bay = kBayEmpty;
            }
            break;
        }
    }
    UpdateShipCondition();
}
