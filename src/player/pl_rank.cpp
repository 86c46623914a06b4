// The player's career: rank and salary from experience, the half-day pay, and the names of the
// career fields shown on the profile and statistics screens.
#include <cstdint>

#include "player/player.h"

namespace {

constexpr int kCourtMartialled = 1;
constexpr int kCampaign = 1;
constexpr int kRanks = 5;

// Experience from which ranks 1..4 are held: commanders (careers 0, 6, 7), then everybody else.
constexpr int32_t kCommanderRanks[4] = {25000, 50000, 100000, 200000};
constexpr int32_t kOtherRanks[4] = {15000, 50000, 75000, 100000};
constexpr int32_t kCampaignSalary[kRanks] = {90000, 150000, 250000, 375000, 600000};
constexpr int32_t kOtherSalary[kRanks] = {75000, 125000, 200000, 300000, 500000};

bool commander_career(int career) { return career == 0 || career == 6 || career == 7; }

// Looks at the first character only, so it needs a real pointer; an empty string counts as no
// name.
const char* unknown_if_empty(const char* text) { return *text ? text : "UNKNOWN"; }

// N is taken from the table passed in, so a longer table widens the range check by itself. Numbers
// below 0 or past the end give "UNKNOWN".
template <size_t N>
const char* named(const char* const (&names)[N], int n) {
    return n >= 0 && n < static_cast<int>(N) ? names[n] : "UNKNOWN";
}

}  // namespace

bool PlayerRecord::IsSalariedCaste(int caste) { return caste == 0 || caste == 1 || caste == 2 || caste == 6; }

// Works the rank out afresh from Experience, so it can fall as well as rise. A court-martialled
// player keeps both Rank and Salary untouched, while an unsalaried caste loses both.
int PlayerRecord::UpdateRank() {
    if (Status == kCourtMartialled) return Rank;
    if (!IsSalariedCaste(Caste)) {
        Rank = 0;
        Salary = 0;
        return 0;
    }
    // A career the tables do not know (a damaged or hand-made file) keeps what it holds.
    if (Career > 7) return Rank;
    const int32_t* from = commander_career(Career) ? kCommanderRanks : kOtherRanks;
    // The bound of 4 keeps the index inside the four thresholds and the result inside the five
    // salaries. With 80000 experience, career 1 passes 15000, 50000 and 75000 and gets rank 3; a
    // commander passes only 25000 and 50000 and gets rank 2.
    int rank = 0;
    while (rank < 4 && Experience >= from[rank]) ++rank;
    Rank = static_cast<uint16_t>(rank);
    Salary = GameType == kCampaign ? kCampaignSalary[rank] : kOtherSalary[rank];
    return rank;
}

void PlayerRecord::PayTick() {
    if (++PayCountdown < kPayMinutes) return;
    // The period is used up before the player is checked, so someone who may not be paid builds up
    // no back pay.
    PayCountdown = static_cast<int16_t>(PayCountdown - kPayMinutes);
    // A negative experience has to stop here, because the unsigned conversion below would turn it
    // into a huge bonus.
    if (Status == kCourtMartialled || Experience < 0 || !IsSalariedCaste(Caste)) return;
    // Experience x 5 passes 32 bits long before experience does; the pay itself is a 32-bit amount.
    const uint32_t half_salary = static_cast<uint32_t>(Salary) / 2;
    // The bonus is two and a half times the experience: salary 90000 and experience 10000 pay
    // 45000 + 25000 = 70000.
    const auto bonus = static_cast<uint32_t>(static_cast<int64_t>(Experience) * 5 / 2);
    const int64_t pay = static_cast<uint32_t>(half_salary + bonus);
    // Comparing with the room left avoids a signed overflow; a full account stays at the maximum.
    Finances = Finances > INT64_MAX - pay ? INT64_MAX : Finances + pay;
}

const char* PlayerRecord::RankName() const {
    static const char* const kPilots[kRanks] = {"ENSIGN", "LIEUTENANT", "MAJOR", "LT.COMMANDER", "COMMANDER"};
    static const char* const kMarines[kRanks] = {"PRIVATE", "LANCE CORPORAL", "CORPORAL", "SERGEANT",
                                                 "COMMAND SERGEANT"};
    static const char* const kCommanders[kRanks] = {"COMMANDER", "FLEET COMMANDER", "STRATEGIC COMMANDER",
                                                    "TACOPS COMMANDER", "SUPREME COMMANDER"};
    // Must come first, since the last return takes whatever career is left for a commander's.
    if (Career > 7) return "UNKNOWN";
    if (Career == 1 || Career == 2) return named(kPilots, Rank);
    if (Career >= 3 && Career <= 5) return named(kMarines, Rank);
    return named(kCommanders, Rank);
}

const char* PlayerRecord::StatusName() const {
    static const char* const kNames[] = {"ACTIVE",  "COURTMARSHALLED", "KILLED IN ACTION", "RETIRED", "MISSING IN ACTION",
                                         "INCARCERATED"};
    return named(kNames, Status);
}

const char* PlayerRecord::RaceName() const { return unknown_if_empty(race_text(Race)); }

const char* PlayerRecord::CasteName() const { return unknown_if_empty(caste_text(Caste)); }

const char* PlayerRecord::CareerName() const {
    static const char* const kNames[] = {"COMMANDER",          "PLANETARY SUPPORT PILOT", "ELITE FORCE PILOT",
                                         "MOBILE INFANTRY MARINE", "ELITE FORCE MARINE",  "SPACE FORCE MARINE",
                                         "STARSTATION COMMANDER", "STARBASE COMMANDER"};
    return named(kNames, Career);
}

const char* PlayerRecord::GameTypeName() const {
    static const char* const kNames[] = {"ROAM", "CAMPAIGN", "ZORORO REZURAZ"};
    return named(kNames, GameType);
}
