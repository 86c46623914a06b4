#include "frontend/fe_pending.h"

#include <cstdint>

#include "player/crew_member.h"
#include "player/player.h"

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
