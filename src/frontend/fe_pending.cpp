#include "frontend/fe_pending.h"

#include <cstdint>

#include "player/crew_member.h"
#include "player/player.h"

// ---- stand-in until the career's rank and pay land: the rank thresholds and salaries ----
int career_rank_update(PlayerRecord& p) {
    const bool salaried = p.Caste == 0 || p.Caste == 1 || p.Caste == 2 || p.Caste == 6;
    if (!salaried || p.Career > 7) {
        p.Rank = 0;
        p.Salary = 0;
        return 0;
    }
    static const int32_t kCommander[4] = {25000, 50000, 100000, 200000};
    static const int32_t kOthers[4] = {15000, 50000, 75000, 100000};
    const int32_t* t = p.Career == 0 || p.Career >= 6 ? kCommander : kOthers;
    int rank = 0;
    while (rank < 4 && p.Experience >= t[rank]) ++rank;
    static const int32_t kCampaign[5] = {90000, 150000, 250000, 375000, 600000};
    static const int32_t kOther[5] = {75000, 125000, 200000, 300000, 500000};
    p.Rank = static_cast<uint16_t>(rank);
    p.Salary = p.GameType == 1 ? kCampaign[rank] : kOther[rank];
    return rank;
}

// ---- stand-ins until fighter readying (PlayerRecord::FindFcReadier) and the transporter
// (PlayerRecord::FindTransporterTeam) land; those replace them ----
int FindFcReadier(const PlayerRecord& p, int f, int n) {
    int found = 0;
    for (int i = 37; i <= 56; ++i) {  // the flight engineers
        const CrewMember* m = p.GetCrewMember(i);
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

// ---- stand-in until the career's rank names land (PlayerRecord::RankName replaces it) ----
const char* RankName(const PlayerRecord& p) {
    static const char* const kPilots[5] = {"ENSIGN", "LIEUTENANT", "MAJOR", "LT.COMMANDER", "COMMANDER"};
    static const char* const kMarines[5] = {"PRIVATE", "LANCE CORPORAL", "CORPORAL", "SERGEANT", "COMMAND SERGEANT"};
    static const char* const kCommanders[5] = {"COMMANDER", "FLEET COMMANDER", "STRATEGIC COMMANDER",
                                               "TACOPS COMMANDER", "SUPREME COMMANDER"};
    if (p.Rank > 4 || p.Career > 7) return "UNKNOWN";
    const char* const* t = p.Career == 1 || p.Career == 2 ? kPilots : p.Career >= 3 && p.Career <= 5 ? kMarines : kCommanders;
    return t[p.Rank];
}
