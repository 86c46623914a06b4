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
