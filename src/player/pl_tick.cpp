// The player's minute tick: five ticks make a game minute, each doing one phase of the minute's
// work (clock and systems, crew duties, craft, ship and career, advisories and self-repair), and
// after each the crew walks one step toward where it is going.
#include <algorithm>
#include <vector>

#include "core/game_log.h"
#include "core/random.h"
#include "player/assetmgr.h"
#include "player/crew_member.h"
#include <cstdint>

#include "player/player.h"

int16_t TickPhase = 0;

namespace {

constexpr int kLastCrewIndex = 236;
constexpr int kFirstMarine = 77, kLastMarine = 116;
constexpr int kCombatOfficer = 5;
constexpr int kMsgMarinesReady = 308;
constexpr int kSelfRepairKit = 384;
constexpr int kDateHeaderMinutes = 1440;
constexpr int kShipLost = 5;
// The reserve engineers' slots in the crew table (they have no CrewIndex).
constexpr size_t kFirstReserveSlot = 37, kReserveSlots = 10;

// Craft of one kind the tick steps: the class's count, at most 16 (none without a class).
int craft_count(const AssetClass* cls, int (*count)(const AssetClass&)) {
    return cls ? std::min(count(*cls), kCraftSlots) : 0;
}

}  // namespace

void PlayerRecord::ReleaseDeckCrews() {
    for (int deck = 0; deck < 4; ++deck) {
        int32_t& pending = DeckCleanupPending[static_cast<size_t>(deck)];
        if (pending <= 0 || IsDeckContaminated(deck)) continue;
        SetEngineersOnSystem(738 + deck, 0);
        pending = 0;
    }
}

int PlayerRecord::Tick() {
    const bool arcade = IsArcadeCombat();
    auto each_member = [this](auto&& f) {
        for (int i = 0; i <= kLastCrewIndex; ++i)
            if (CrewMember* m = GetCrewMember(i)) f(*m);
    };
    auto each_reserve = [this](auto&& f) {
        for (size_t s = kFirstReserveSlot; s < kFirstReserveSlot + kReserveSlots; ++s)
            if (CrewMember* m = Crew[s].get()) f(*m);
    };
    auto marines_ready = [this] {
        int n = 0;
        for (int i = kFirstMarine; i <= kLastMarine; ++i)
            if (const CrewMember* m = GetCrewMember(i); m && (m->GetFlags() & CREW_READY)) ++n;
        return n;
    };
    int result = 0;
    switch (TickPhase) {
    case 0:
        // The calendar's last minute holds; the count of minutes flown stops at its largest.
        if (GameClock < kLastGameMinute) ++GameClock;
        if (MinutesElapsed < INT32_MAX) ++MinutesElapsed;
        game_log_above(1, "game minute %d (%d elapsed)\n", GameClock, MinutesElapsed);
        if (--DateHeaderCountdown == 0) {
            LogDateHeader();
            DateHeaderCountdown = kDateHeaderMinutes;
        }
        ReleaseDeckCrews();
        result = SystemsTick();
        base_properties_table().DriftAll(1);
        break;
    case 1:
        if (arcade) break;
        MarinesReadyDelta = static_cast<int16_t>(marines_ready());
        each_member([](CrewMember& m) { m.DutyTick(); });
        each_reserve([](CrewMember& m) { m.DutyTick(); });
        MarinesReadyDelta = static_cast<int16_t>(MarinesReadyDelta - marines_ready());
        if (MarinesReadyDelta < 0 && GetCrewDuty(kCombatOfficer) == DUTY_ON_STATION)
            PostCommand(kCombatOfficer, kMsgMarinesReady);
        break;
    case 2: {
        const ::AssetClass* cls = GetAssetClass();
        for (int i = 0; i < craft_count(cls, asset_fighter_count); ++i) FlightCraftTick(i, 1);
        for (int i = 0; i < craft_count(cls, asset_shuttle_count); ++i) ShuttleTick(i);
        for (int i = 0; i < craft_count(cls, asset_other_craft_count); ++i) AtvTick(i);
        for (DroneRecord& d : Drones) d.Tick();
        break;
    }
    case 3:
        if (arcade) break;
        CloningTick();
        // A hijacked shuttle is found by the flight loop from its status; the check's result
        // is not the tick's, which speaks only of the ship's loss.
        HijackCheck();
        PayTick();
        UpdateRank();
        break;
    case 4:
        if (arcade) break;
        CrewAdvisories();
        if (Stock[kSelfRepairKit] > 0 && kvl::rand_below(10) == 0) {
            std::vector<int> worn;
            for (int i = 0; i < kShipSystemCount; ++i)
                if (ShipSystems[static_cast<size_t>(i)].Condition() < 100) worn.push_back(i);
            if (!worn.empty()) {
                // Restored as new; it stays where it stands and keeps its power link.
                SystemRecord& s = ShipSystems[static_cast<size_t>(worn[static_cast<size_t>(
                    kvl::rand_below(static_cast<int>(worn.size())))])];
                Compartment* where = s.GetCompartment();
                const int16_t* link = s.PowerLink;
                s = SystemRecord(s.GetIndex(), s.GetRow());
                s.BindCompartment(where);
                s.SetPowerLink(link);
            }
        }
        break;
    default:
        break;
    }
    // After every phase: evacuation, the crew's walk and the reserve engineers' walk.
    if (ShipCondition == SHIP_EVACUATE) each_member([](CrewMember& m) { m.EvacuateStep(); });
    if (!arcade)
        each_member([](CrewMember& m) {
            if (kvl::rand_below(5) < 3) m.StepTowardTarget();
        });
    each_reserve([](CrewMember& m) { m.StepTowardTarget(); });
    TickPhase = static_cast<int16_t>((TickPhase + 1) % 5);
    return result;
}

void PlayerRecord::AdvanceMinutes(unsigned count) {
    while (TickPhase != 0) Tick();
    for (unsigned n = 0; n < count; ++n) {
        do Tick();
        while (TickPhase != 0);
    }
}

int PlayerRecord::TimeStep(int count) {
    if (count <= 0) return 0;
    TimeStepsRun += count;
    if (!HasCareer()) return 0;
    int result = 0;
    for (int i = 0; i < count; ++i)
        if (Tick() == kShipLost) result = kShipLost;
    return result;
}
