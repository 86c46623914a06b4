/*
 * Turns damage and labour into changes of a system's condition, and tells the screens how each
 * system stands. Damage lowers the condition and marks component parts as needed; PlanRepair
 * converts parts found into a target and units of work; RepairStep then spends those units one at
 * a time. These steps share the record's work counters and its start, target and base conditions,
 * so a change to one step must keep the others' reading of them intact.
 */
#include "player/pl_system.h"

#include <algorithm>
#include <vector>

#include "core/game_log.h"
#include "core/random.h"
#include "platform/kit2d.h"
#include "player/datatables.h"
#include "player/pl_fatal.h"
#include "player/player.h"

namespace {

const char* const kStatusTexts[17] = {"NOT SCHEDULED", "OPERATIONAL", "DAMAGED", "DESTROYED", "UNDER REPAIR",
                                      "SUSPENDED",     "READY",       "READYING", "ENGINEERING", "OFFLINE",
                                      "DEPLOYED",      "AUTO",        "MANUAL",  "DESTROYED",   "DEPLOYED",
                                      "DESTROYED",     "STOLEN"};

constexpr int16_t kWorkLimit = 32767;

// Holds the sum within what the int16_t work fields can store, so extra work saturates instead of
// wrapping negative.
int16_t work_held(int32_t units) { return static_cast<int16_t>(std::clamp<int32_t>(units, 0, kWorkLimit)); }

// How often a component is drawn when a hit breaks parts: reactor parts five times, the heavy
// structural parts three times as often as any other.
int part_weight(int item) {
    if (item >= 83 && item <= 94) return 5;
    if (item == 128 || item == 139 || item == 181 || item == 186 || item == 248) return 3;
    return 1;
}

// The int8_t result is exact only for a non-negative amount; Damage passes 1 to 100.
int8_t lowered(int8_t value, int amount) { return static_cast<int8_t>(std::max(0, value - amount)); }

}  // namespace

const char* craft_status_text(int code) { return code >= 0 && code < 17 ? kStatusTexts[code] : "UNKNOWN"; }

const char* system_index_name(int index) {
    if (index < 0 || index > kLastSystemIndex) return "";
    if (index < kFirstFighterSystem) return system_row_name(index);
    // Craft of one kind share their rows, so the remainder gives the position within the craft:
    // index 82 is (82 - 65) % 16 = 1, hence row 66.
    if (index < kFirstShuttleSystem) return system_row_name(kFighterFirstRow + (index - kFirstFighterSystem) % kFighterSystems);
    if (index < kFirstAtvSystem) return system_row_name(kShuttleFirstRow + (index - kFirstShuttleSystem) % kShuttleSystems);
    return system_row_name(kAtvFirstRow + (index - kFirstAtvSystem) % kAtvSystems);
}

// Fields not listed take their zero defaults, power link included, so assigning a new record over
// a live one drops its bindings; PlayerRecord::Tick saves and restores them around such a reset.
SystemRecord::SystemRecord(int index, int row)
    : StatusCode(SYSTEM_OPERATIONAL),
      ConditionValue(100),
      SystemIndex(static_cast<int16_t>(index)),
      SystemRow(static_cast<int16_t>(row)),
      CompartmentId(-1) {}

// Null for a row outside the table; Damage then draws no parts and PlanRepair counts zero hours.
const SystemIndexRow* SystemRecord::row() const {
    const auto& rows = data_tables().systems;
    return SystemRow >= 0 && SystemRow < static_cast<int>(rows.size()) ? &rows[static_cast<size_t>(SystemRow)]
                                                                        : nullptr;
}

const char* SystemRecord::Name() const { return system_row_name(SystemRow); }

void SystemRecord::UpdateStatus() {
    // Conditions 0 to 14 are destroyed, 15 to 89 damaged, 90 and up operational. This overwrites a
    // repair status too, which is why Damage does not call it while a repair is under way or
    // suspended.
    StatusCode = ConditionValue < kDestroyedBelow          ? SYSTEM_DESTROYED
                 : ConditionValue >= kOperationalCondition ? SYSTEM_OPERATIONAL
                                                           : SYSTEM_DAMAGED;
}

void SystemRecord::Damage(int amount) {
    amount = std::min(amount, 100);
    if (amount <= 0) return;
    ConditionValue = lowered(ConditionValue, amount);
    if (StatusCode == SYSTEM_UNDER_REPAIR || StatusCode == SYSTEM_SUSPENDED) {
        // Target, start and base fall with the condition, so the share of work done still reads
        // the same: 40, 70, 100 hit for 10 becomes 30, 60, 90, still 50 percent. Only the stop at
        // 0 distorts it.
        RepairTarget = lowered(RepairTarget, amount);
        RepairStart = lowered(RepairStart, amount);
        RepairBase = lowered(RepairBase, amount);
        ReplanPending = 1;
    } else {
        UpdateStatus();
        // A hit after a finished repair: no repair is complete any more.
        if (WorkLeft == 0) RepairStart = RepairTarget = 0;
    }
    const SystemIndexRow* r = row();
    if (!r) return;
    // The pool: slot s stands (weight - parts already needed) times, in slot order.
    const int count = std::clamp<int>(r->ComponentCount(), 0, 20);
    std::vector<int> pool;
    int total = 0;
    for (int s = 1; s < count; ++s) {
        const int w = part_weight(r->Component(s));
        total += w;
        for (int k = PartsNeeded[static_cast<size_t>(s)]; k < w; ++k) pool.push_back(s);
    }
    // A system that is only its unit has no parts to draw: its unit is what a repair needs, so
    // that it can be replaced (a destroyed system cannot be repaired).
    if (count == 1 && r->Component(0) != 999) {
        PartsNeeded[0] = 1;
        return;
    }
    const int p = static_cast<int>(pool.size());
    if (p <= 0) return;
    // Parts drawn grow with both the hit and the pool: amount 30 on 10 entries gives 440 / 150 =
    // 2. A small hit can round to 0, but while no part is needed yet (p equals total) at least one
    // is drawn.
    int n = (amount * p + 140) / 150;
    if (n == 0 && p == total) n = 1;
    n = std::min(n, p);
    std::vector<bool> taken(static_cast<size_t>(p), false);
    for (int k = 0; k < n; ++k) {
        int at;
        // Draws again until it meets an unused entry; n never exceeds p, so one is left on each
        // pass. A slot can be drawn more than once through its separate entries, up to its weight.
        do at = kvl::rand() * p / 32768;
        while (taken[static_cast<size_t>(at)]);
        taken[static_cast<size_t>(at)] = true;
        ++PartsNeeded[static_cast<size_t>(pool[static_cast<size_t>(at)])];
    }
    if (n > 0 && r->Component(0) != 999) PartsNeeded[0] = 1;
}

void SystemRecord::PlanRepair(int found, int missing) {
    if (found <= 0) return;
    missing = std::max(missing, 0);
    // The gain is counted from the higher of the old target and the present condition, so planning
    // on top of an unfinished repair charges only for the points it adds.
    if (RepairTarget < ConditionValue) RepairTarget = ConditionValue;
    const SystemIndexRow* r = row();
    const int64_t hours = r ? r->RepairTime() : 0;
    int64_t minutes;
    if (missing == 0) {
        minutes = (100 - RepairTarget) * hours * 60 / 100;
        RepairTarget = 100;
    } else {
        // Partial parts close a matching share of the gap: from 40 with 1 found and 2 missing, the
        // gain is 60 * 1 / 3 = 20 and the target 60. At 2 hours of repair time that is 20 * 2 * 60
        // / 100 = 24 minutes, or 12 in a mode other than 1.
        const int gain = (100 - RepairTarget) * found / (found + missing);
        minutes = gain * hours * 60 / 100;
        RepairTarget = static_cast<int8_t>(RepairTarget + gain);
    }
    if (RepairMode != 1) minutes /= 2;
    // A few points on a quickly mended system come to less than a minute: the engineers still
    // need that minute, or the repair ordered would end without raising anything.
    if (minutes <= 0 && RepairTarget > ConditionValue) minutes = 1;
    RepairStart = ConditionValue;
    WorkLeft = work_held(WorkLeft + std::clamp<int64_t>(minutes, 0, kWorkLimit));
    // Work left over from an earlier plan is merged into a new stretch that starts at the present
    // condition, so RepairStep interpolates from here without a jump.
    WorkTotal = WorkLeft;
    RepairBase = ConditionValue;
}

void SystemRecord::AddWork(int units) {
    // Units are clamped before the addition so that it cannot overflow an int; a negative count
    // shortens the work, down to 0 at the least.
    WorkLeft = work_held(WorkLeft + std::clamp(units, -kWorkLimit, static_cast<int>(kWorkLimit)));
    WorkTotal = WorkLeft;
    RepairBase = ConditionValue;
}

int SystemRecord::RepairStep() {
    if (WorkLeft <= 0) return 1;
    --WorkLeft;
    const int before = ConditionValue;
    if (WorkLeft > 0 && RepairTarget > 0 && WorkTotal > 0) {
        const int done = std::max(0, WorkTotal - WorkLeft);
        // Computed afresh from the base each time, so rounding does not build up: base 40, target
        // 100 and 36 of 72 units done give 40 + 60 * 36 / 72 = 70.
        ConditionValue = static_cast<int8_t>(RepairBase + (RepairTarget - RepairBase) * done / WorkTotal);
        if (ConditionValue > before) game_log_above(1, "ship system %d repaired to %d\n", SystemIndex, ConditionValue);
        return 0;
    }
    // Reached on the last unit, or at once when the target is 0; the target is set exactly,
    // whatever the division left over.
    ConditionValue = RepairTarget;
    if (ConditionValue > before) game_log_above(1, "ship system %d repaired to %d\n", SystemIndex, ConditionValue);
    UpdateStatus();
    // The finished repair keeps its start and target at the condition reached, which reads as
    // complete until the system is hit or another repair is planned.
    RepairStart = RepairTarget;
    RepairBase = 0;
    WorkLeft = WorkTotal = 0;
    // The work fields are cleared before this call, so anything it plans on this record survives.
    // Returning 0 keeps the worker on the job, and RepairMode stays as it was.
    if (ReplanPending) {
        ReplanPending = 0;
        if (!gamer) throw assertion_failed_error("gamer != 0");
        gamer->ConsumeRepairParts(SystemIndex, false);
        return 0;
    }
    RepairMode = 0;
    return 1;
}

int SystemRecord::RepairProgress() const {
    if (StatusCode == SYSTEM_UNDER_REPAIR) {
        // Also guards the division below against a zero span.
        if (RepairStart >= RepairTarget) return 100;
        return (ConditionValue - RepairStart) * 100 / (RepairTarget - RepairStart);
    }
    // A repair its workers left keeps what they did.
    if (StatusCode == SYSTEM_SUSPENDED)
        return RepairTarget > RepairStart ? (ConditionValue - RepairStart) * 100 / (RepairTarget - RepairStart) : 0;
    // The test for a target above 0 keeps a blank record, and one hit after its repair, from
    // reading as complete, since both have start and target at 0.
    const bool finished = WorkLeft == 0 && RepairTarget > 0 && RepairStart == RepairTarget && ConditionValue >= RepairTarget;
    return finished ? 100 : 0;
}

const char* SystemRecord::ScheduleText() const {
    if (StatusCode == SYSTEM_UNDER_REPAIR) return "SCHEDULED";
    if (StatusCode == SYSTEM_SUSPENDED) return "SUSPENDED";
    return "NOT SCHEDULED";
}

uint32_t SystemRecord::LineColour() const {
    const plat::Kit2d& kit = plat::kit2d();
    // Repair states are tested before the condition, so a system under repair keeps this colour
    // even at a condition below 15.
    if (StatusCode == SYSTEM_UNDER_REPAIR) return kit.colour_from_rgb(85, 255, 255);
    if (StatusCode == SYSTEM_SUSPENDED || StatusCode == SYSTEM_NOT_SCHEDULED) return kit.colour_from_rgb(255, 210, 185);
    if (ConditionValue < kDestroyedBelow) return kit.colour_from_rgb(255, 0, 0);
    if (ConditionValue < kOperationalCondition) return kit.colour_from_rgb(255, 255, 0);
    return kit.colour_from_rgb(85, 255, 85);
}

int32_t SystemRecord::Output() const {
    // Decided by the condition, not the status code, so a system under repair still gives output
    // from condition 15 up.
    if (IsDestroyed()) return 0;
    // The linked entry is read on each call, so it must outlive the link; condition 80 with a
    // level of 3 gives 240.
    return PowerLink ? ConditionValue * int32_t{*PowerLink} : ConditionValue;
}

void SystemRecord::BindCompartment(Compartment* compartment) {
    // Pointer and id are set together; only the id is kept in the player file, where the pointer's
    // slot is zero.
    CompartmentPtr = compartment;
    CompartmentId = compartment ? compartment->GetId() : int16_t{-1};
}

void SystemRecord::UnbindCompartment() {
    CompartmentPtr = nullptr;
    CompartmentId = -1;
}
