// The player's career: rank and salary by career, caste and game type, the half-day pay, the age
// from the game clock and the names of the career fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "player/player.h"

namespace {

// Several rows sit on either side of a threshold: in career 1, 14999 gives rank 0 and 15000 gives
// rank 1. Careers 0, 6 and 7 climb more slowly: 99999 is still rank 2 in career 6, while 75000 is
// already rank 3 in career 2. Salary follows rank and game type, so rank 0 pays 75000 in game type
// 0 and 90000 in game type 1.
TEST(Rank, ThresholdsPerCareerAndSalaryByGameType) {
    struct Case {
        int career, experience, game_type, rank, salary;
        const char* name;
    };
    // Both ends are covered: an experience of -5 stays at rank 0 and 2000000000 stops at rank 4.
    // Game type 2 pays 500000 at rank 4, not the 600000 of game type 1.
    const Case cases[] = {
        {1, 14999, 0, 0, 75000, "ENSIGN"},          {1, 15000, 0, 1, 125000, "LIEUTENANT"},
        {1, 49999, 1, 1, 150000, "LIEUTENANT"},     {1, 50000, 1, 2, 250000, "MAJOR"},
        {2, 75000, 0, 3, 300000, "LT.COMMANDER"},   {2, 100000, 1, 4, 600000, "COMMANDER"},
        {0, 24999, 1, 0, 90000, "COMMANDER"},       {0, 25000, 0, 1, 125000, "FLEET COMMANDER"},
        {6, 99999, 0, 2, 200000, "STRATEGIC COMMANDER"}, {7, 100000, 1, 3, 375000, "TACOPS COMMANDER"},
        {0, 200000, 2, 4, 500000, "SUPREME COMMANDER"},  {3, 0, 0, 0, 75000, "PRIVATE"},
        {4, 15000, 1, 1, 150000, "LANCE CORPORAL"}, {5, 74999, 0, 2, 200000, "CORPORAL"},
        {5, 75000, 0, 3, 300000, "SERGEANT"},       {3, 2000000000, 1, 4, 600000, "COMMAND SERGEANT"},
        {0, -5, 1, 0, 90000, "COMMANDER"},
    };
    for (const Case& c : cases) {
        PlayerRecord p;
        // In an unsalaried caste UpdateRank would give rank and salary 0 whatever the experience.
        p.Caste = 0;
        p.Career = static_cast<uint16_t>(c.career);
        p.Experience = c.experience;
        p.GameType = static_cast<uint16_t>(c.game_type);
        EXPECT_EQ(p.UpdateRank(), c.rank) << c.career << "/" << c.experience;
        EXPECT_EQ(p.Rank, c.rank) << c.career << "/" << c.experience;
        EXPECT_EQ(p.Salary, c.salary) << c.career << "/" << c.experience;
        EXPECT_STREQ(p.RankName(), c.name) << c.career << "/" << c.experience;
    }
}

TEST(Rank, CasteCourtMartialAndUnknownCareers) {
    // Salaried castes rank; every other caste has neither rank nor salary.
    for (int caste = 0; caste < 16; ++caste) {
        PlayerRecord p;
        p.Caste = static_cast<uint16_t>(caste);
        p.Experience = 60000;
        // Rank 3 is neither expected result, so both the 2 and the 0 show that UpdateRank has
        // overwritten it.
        p.Rank = 3;
        const bool salaried = caste == 0 || caste == 1 || caste == 2 || caste == 6;
        EXPECT_EQ(PlayerRecord::IsSalariedCaste(caste), salaried) << caste;
        EXPECT_EQ(p.UpdateRank(), salaried ? 2 : 0) << caste;
        EXPECT_EQ(p.Salary, salaried ? 200000 : 0) << caste;
    }
    // A court-martialled player keeps what the verdict found, even in another caste.
    PlayerRecord held;
    // Caste 3 alone would clear rank and salary, and 999999 experience alone would raise the rank,
    // so the status has to be tested before both.
    held.Status = 1;
    held.Caste = 3;
    held.Rank = 2;
    held.Salary = 250000;
    held.Experience = 999999;
    EXPECT_EQ(held.UpdateRank(), 2);
    EXPECT_EQ(held.Salary, 250000);
    // A career the tables lack keeps its rank and salary and has no rank name.
    for (int career : {8, 100, 65535}) {
        PlayerRecord p;
        p.Caste = 2;
        p.Career = static_cast<uint16_t>(career);
        p.Rank = 2;
        // 12345 is no salary in the rank table, so finding it again shows that nothing was
        // recalculated.
        p.Salary = 12345;
        p.Experience = 500000;
        EXPECT_EQ(p.UpdateRank(), 2) << career;
        EXPECT_EQ(p.Salary, 12345) << career;
        EXPECT_STREQ(p.RankName(), "UNKNOWN") << career;
        EXPECT_STREQ(p.CareerName(), "UNKNOWN") << career;
    }
    PlayerRecord high;
    // Ranks run from 0 to 4, so 5 is the first one past the end and must not index the name table.
    high.Rank = 5;
    EXPECT_STREQ(high.RankName(), "UNKNOWN");
}

// Despite its name PayCountdown counts up: 719 ticks take it from 0 to 719, and the 720th pays and
// sets it back to 0. The pay is half the salary plus half of five times the experience, each cut
// to a whole number: 75000 / 2 = 37500 and 3 * 5 / 2 = 7.
TEST(Pay, EveryTwelveHoursHalfTheSalaryAndTheExperienceBonus) {
    PlayerRecord p;
    p.Caste = 0;
    p.Salary = 75000;
    p.Experience = 3;
    p.Finances = 100;
    p.PayCountdown = 0;
    for (int minute = 1; minute < 720; ++minute) p.PayTick();
    EXPECT_EQ(p.Finances, 100) << "nothing before the half day";
    EXPECT_EQ(p.PayCountdown, 719);
    p.PayTick();
    EXPECT_EQ(p.Finances, 100 + 37500 + 7);
    EXPECT_EQ(p.PayCountdown, 0);

    // Experience x 5 does not fit 32 bits; the pay is the 32-bit sum of both halves.
    p.Experience = 2000000000;
    p.Salary = 600000;
    p.Finances = 0;
    p.PayCountdown = 719;
    p.PayTick();
    // The sum is 300000 + 5000000000 = 5000300000, which the cast reduces modulo 2^32 to
    // 705332704. Doing the product in 64 bits first matters, as halving a wrapped product would
    // give another result.
    const uint32_t expected = static_cast<uint32_t>(300000 + int64_t{2000000000} * 5 / 2);
    EXPECT_EQ(p.Finances, int64_t{expected});

    // No pay while court-martialled, with negative experience or in an unsalaried caste; the
    // countdown runs on all the same.
    struct Case {
        int status, caste, experience;
    };
    // Each case breaks a single condition for pay, and the countdown of 719 makes the very next
    // tick the paying one.
    for (const Case c : {Case{1, 0, 10}, Case{0, 0, -1}, Case{0, 3, 10}, Case{0, 13, 10}}) {
        PlayerRecord q;
        q.Status = static_cast<uint16_t>(c.status);
        q.Caste = static_cast<uint16_t>(c.caste);
        q.Experience = c.experience;
        q.Salary = 90000;
        q.Finances = 5;
        q.PayCountdown = 719;
        q.PayTick();
        EXPECT_EQ(q.Finances, 5) << c.status << "/" << c.caste << "/" << c.experience;
        EXPECT_EQ(q.PayCountdown, 0);
    }
}

// The clock counts minutes: 10080 are seven days and 527040 are 366 days. A year counts only once
// it has been passed, so 10080 + 527040 is still age 25 and one minute more gives 26. A clock
// before the end of the first week, even a negative one, gives the starting age of 25.
TEST(Age, WholeYearsOfTheClockAfterTheFirstWeek) {
    struct Case {
        int32_t clock;
        int age;
    };
    for (const Case c : {Case{0, 25}, Case{10080, 25}, Case{10080 + 527040, 25}, Case{10080 + 527041, 26},
                         Case{10080 + 2 * 527040 + 1, 27}, Case{-100000, 25}}) {
        PlayerRecord p;
        p.GameClock = c.clock;
        EXPECT_EQ(p.PlayerAge(), c.age) << c.clock;
    }
}

TEST(CareerNames, TablesWithUnknownOutside) {
    PlayerRecord p;
    struct Case {
        int value;
        const char *status, *race, *caste, *career, *game_type;
    };
    // The tables differ in length and have gaps: race 0 has no name, and castes 4 and 14 are
    // unknown although higher castes are named. Names must therefore stay at their own index and
    // not be closed up.
    const Case cases[] = {
        {0, "ACTIVE", "UNKNOWN", "EARTHCOM", "COMMANDER", "ROAM"},
        {1, "COURTMARSHALLED", "TERRAN", "INSURGENT", "PLANETARY SUPPORT PILOT", "CAMPAIGN"},
        {2, "KILLED IN ACTION", "EMPIRIAN", "MILITARY", "ELITE FORCE PILOT", "ZORORO REZURAZ"},
        {4, "MISSING IN ACTION", "CREDIAN", "UNKNOWN", "ELITE FORCE MARINE", "UNKNOWN"},
        {5, "INCARCERATED", "KANDORIAN", "SCIENTIST", "SPACE FORCE MARINE", "UNKNOWN"},
        {6, "UNKNOWN", "MANDORIAN", "POLICE", "STARSTATION COMMANDER", "UNKNOWN"},
        {7, "UNKNOWN", "ZELON", "RAIDER", "STARBASE COMMANDER", "UNKNOWN"},
        {12, "UNKNOWN", "DROIDAN", "UNKNOWN", "UNKNOWN", "UNKNOWN"},
        {13, "UNKNOWN", "UNKNOWN", "TRADER", "UNKNOWN", "UNKNOWN"},
        {14, "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN"},
        {15, "UNKNOWN", "UNKNOWN", "COMMERCIAL", "UNKNOWN", "UNKNOWN"},
        {16, "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN"},
    };
    for (const Case& c : cases) {
        // One value goes into all five fields, so each row checks the same index against every
        // table, past the end of the shorter ones too.
        p.Status = p.Race = p.Caste = p.Career = p.GameType = static_cast<uint16_t>(c.value);
        EXPECT_STREQ(p.StatusName(), c.status) << c.value;
        EXPECT_STREQ(p.RaceName(), c.race) << c.value;
        EXPECT_STREQ(p.CasteName(), c.caste) << c.value;
        EXPECT_STREQ(p.CareerName(), c.career) << c.value;
        EXPECT_STREQ(p.GameTypeName(), c.game_type) << c.value;
    }
}

}  // namespace
