/*
 * Answers crew, discipline and vehicle-load requests straight from the player record passed in,
 * keeping no state between calls. The two searches walk the crew by index and give 255 when
 * nothing matches; the other functions change the record or compute from it.
 */
#include "frontend/fe_pending.h"

#include <algorithm>
#include <cstdint>

#include "frontend/logistix.h"
#include "player/crew_member.h"
#include "player/player.h"

// ---- stand-ins until fighter readying (PlayerRecord::FindFcReadier) and the transporter
// (PlayerRecord::FindTransporterTeam) land; those replace them ----
int FindFcReadier(const PlayerRecord& p, int f, int n) {
    int found = 0;
    for (int i = 37; i <= 56; ++i) {  // the flight engineers
        const CrewMember* m = p.GetCrewMember(i);
        // The count rises only on a matching duty, as && stops before it otherwise: with n = 1 the
        // first match is counted and the second returned.
        if (m && m->GetDuty() == 793 + f && found++ == n) return i;
    }
    return 255;
}

int FindTransporterTeam(const PlayerRecord& p, int n) {
    int found = 0;
    for (int i = 0; i <= 236; ++i) {
        const CrewMember* m = p.GetCrewMember(i);
        if (!m) continue;
        if ((m->Duty == 841 || m->PreviousDuty == 841 || m->DutyBeforePrevious == 841) && found++ == n) return i;
    }
    return 255;
}

// ---- stand-ins until the player record's discipline (PlayerRecord::AddViolations), vehicle loads
// (PlayerRecord::GetAtvLoadSpace) and crew tasks
// (PlayerRecord::AssignCrewToTask) land; those replace them ----
void AddViolations(PlayerRecord& p, int16_t n) {
    if (p.Race != 1 || (p.Caste != 0 && p.Caste != 2)) return;
    p.Violations = static_cast<uint16_t>(std::max(0, static_cast<int>(p.Violations) + n));
    if (p.Violations == 0) return;
    const int32_t loss = 100 * static_cast<int32_t>(n);
    // With n = 3 the loss is 300, so 250 experience becomes 0 and 1000 becomes 700.
    p.Experience = p.Experience < loss ? 0 : p.Experience - loss;
}

namespace {
int load_displacement(const std::array<int16_t, kCraftItemSlots>& amounts) {
    int used = 0;
    for (int i = 0; i < kCraftItemSlots; ++i) used += amounts[static_cast<size_t>(i)] * item_space(i);
    return used;
}
}  // namespace

int GetAtvLoadSpace(const PlayerRecord& p, int v) {
    if (v < 0 || v >= static_cast<int>(p.GroundVehicles.size())) return 0;
    // An overfull vehicle gives a negative space: a displacement of 520 returns -20.
    return static_cast<int16_t>(500 - load_displacement(p.GroundVehicles[static_cast<size_t>(v)].Load));
}

void AssignCrewToTask(PlayerRecord& p, int index, int task) { p.PlaceCrewIn(index, task); }
