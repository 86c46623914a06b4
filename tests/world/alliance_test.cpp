/*
 * Checks how races and castes regard each other: the relation tables, the random picks of a race
 * or caste, and the verdicts of hostile and friendly between two objects. The tables are globals
 * that alliance_init fills and partly shuffles, so the fixture seeds the generator and calls it
 * before each of its tests; a test that needs known race values then calls race_matrix_fixed to
 * remove the shuffle. Expected values come from separate copies in this file. Tests of random
 * behaviour either draw often enough to see every outcome or reseed and replay the same draws.
 */
#include "world/alliance.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "core/game_log.h"
#include "core/random.h"
#include "support/gamefix.h"
#include "support/support.h"
#include "world/info_services.h"
#include "world/dynamic.h"
#include "world/objects.h"

namespace {

// The fixed values of the race matrix before randomisation: row, then its 166 and 33 columns.
struct FixedRow {
    // Row of the matrix. Rows 0, 13 and 14 have no entry here and hold 100 everywhere off the
    // diagonal.
    int race;
    // Columns that read 166 and 33 in this row; a column in neither set reads 100.
    std::set<int> allied, enemy;
};
// Each row gives one direction only. Row 9 lists 5 as allied, but row 5 does not list 9, so 9
// toward 5 is 166 while 5 toward 9 is 100.
const FixedRow kFixed[] = {
    {1, {2, 3}, {4, 8}},         {2, {1, 11, 12}, {3, 10}}, {3, {1, 7}, {2, 4}},        {4, {5}, {1, 7}},
    {5, {6}, {8, 10}},           {6, {5}, {8, 10}},         {7, {3}, {4}},              {8, {10}, {1, 5, 6}},
    {9, {5, 6}, {8, 10}},        {10, {8}, {5, 6, 9, 11, 12}}, {11, {2, 12}, {8, 10}}, {12, {2, 11}, {8, 10}},
};

// Works out one entry from the rules, taking the special cases before the table: (4,4) gives 200,
// (10,1) gives 0, (4,1) gives 33 because row 4 lists 1 as an enemy, and (1,5) gives 100.
int fixed_value(int r, int c) {
    if (r == c) return 200;
    // Must come before the table lookup: rows 1 and 10 do not list each other, so the pair would
    // otherwise come out as 100.
    if ((r == 1 && c == 10) || (r == 10 && c == 1)) return 0;
    for (const FixedRow& f : kFixed)
        if (f.race == r) return f.allied.count(c) ? 166 : f.enemy.count(c) ? 33 : 100;
    return 100;
}

// The caste relation table as the game must end up with it.
const uint8_t kCasteTable[20][20] = {
    {1, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0},
    {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 4, 4, 4, 0, 2, 5, 5, 0, 4, 0, 4, 4, 4, 10, 4, 4, 4, 4, 0},
    {7, 6, 6, 6, 7, 9, 2, 7, 2, 7, 1, 6, 6, 6, 2, 7, 7, 6, 6, 0},
    {1, 1, 1, 1, 7, 9, 1, 2, 1, 10, 9, 1, 1, 1, 1, 1, 1, 1, 1, 0},
    {0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 9, 0, 2, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0},
    {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 3, 3, 3, 3, 3, 3, 3, 0},
    {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 3, 3, 3, 3, 3, 3, 0},
    {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 3, 3, 3, 3, 3, 0},
    {8, 6, 6, 6, 8, 8, 2, 0, 2, 0, 1, 6, 6, 6, 2, 0, 0, 6, 6, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
};

// A live DynamicObject of a race and caste.
struct Obj : DynamicObject {
    // The flags matter as much as the race and caste: kFlagDynamic marks the object as one whose
    // state and relations may be read, unlike the projectile used further down.
    Obj(int race_, int caste_) {
        flags = kFlagRegionObject | kFlagDynamic;
        race = static_cast<uint8_t>(race_);
        caste = static_cast<uint8_t>(caste_);
    }
};

class AllianceTest : public ::testing::Test {
protected:
    // The log is closed first so that alliance_init writes no dump into the working directory. The
    // seed must also precede it, since it draws random numbers for the matrix.
    void SetUp() override {
        game_log_set(nullptr, 0);
        kvl::srand(1234);
        alliance_init();
    }
};

// SetUp has already shuffled the matrix, so this also shows that race_matrix_fixed overwrites
// every shifted entry.
TEST_F(AllianceTest, RaceMatrixBeforeRandomisation) {
    race_matrix_fixed();
    for (int r = 0; r < kRaceCount; ++r)
        for (int c = 0; c < kRaceCount; ++c) EXPECT_EQ(race_matrix[r][c], fixed_value(r, c)) << r << "," << c;
    // Not symmetric.
    EXPECT_EQ(race_matrix[kRaceVesperon][kRaceCredian], 33);
    // The reverse direction is neutral; a lookup with row and column swapped would give 33 here.
    EXPECT_EQ(race_matrix[kRaceCredian][kRaceVesperon], 100);
}

// A shift is at most 24 either way, which gives the bands 33 ± 24 = 9 to 57, 100 ± 24 = 76 to 124
// and 166 ± 24 = 142 to 190. They do not overlap, so a shuffled entry still shows which fixed
// value it came from.
TEST_F(AllianceTest, RaceMatrixAfterRandomisationStaysInItsBands) {
    for (uint32_t seed : {1u, 77u, 4242u, 99999u}) {
        kvl::srand(seed);
        alliance_init();
        for (int r = 0; r < kRaceCount; ++r)
            for (int c = 0; c < kRaceCount; ++c) {
                const int v = race_matrix[r][c], f = fixed_value(r, c);
                SCOPED_TRACE(std::to_string(seed) + ": " + std::to_string(r) + "," + std::to_string(c));
                // The order of these tests matters: the diagonal is 200 even for races 0, 13 and
                // 14, whose other entries stay at 100 without any shift.
                if (r == c)
                    EXPECT_EQ(v, 200);
                else if (r >= 13 || c >= 13 || r == 0 || c == 0)
                    EXPECT_EQ(v, 100);
                else if (f == 0)
                    EXPECT_EQ(v, 0);
                else if (f == 33)
                    EXPECT_TRUE(v >= 9 && v <= 57);
                else if (f == 100)
                    EXPECT_TRUE(v >= 76 && v <= 124);
                else
                    EXPECT_TRUE(v >= 142 && v <= 190);
            }
    }
}

TEST_F(AllianceTest, RandomisationDrawsTwicePerMovableEntryInRowOrder) {
    // The first movable entry is Terran toward Empirian (166): d = first draw % 25, up when the
    // second draw is odd. 12 x 12 entries minus the diagonal and the two 0 entries move.
    kvl::srand(555);
    // The two declarations are evaluated from left to right, so d takes the first draw and up the
    // second, as the shuffle does.
    const int d = kvl::rand() % 25, up = kvl::rand() % 2;
    // 144 - 12 - 2 = 130 entries move, with two draws each, so 260 in all. Two are already taken
    // and the loop passes over the other 258.
    for (int i = 2; i < 260; ++i) kvl::rand();
    const int after = kvl::rand();
    kvl::srand(555);
    race_matrix_fixed();
    race_matrix_randomise();
    // With d = 10, an odd second draw gives 176 and an even one 156.
    EXPECT_EQ(race_matrix[1][2], up ? 166 + d : 166 - d);
    // The next number must be the 261st of the sequence. One draw more or fewer in the shuffle
    // would change it, and with it everything that a seed decides afterwards.
    EXPECT_EQ(kvl::rand(), after);
    // The same seed gives the same matrix.
    uint8_t first[kRaceCount][kRaceCount];
    // 225 is 15 x 15, the whole matrix taken as one run of bytes.
    std::copy(&race_matrix[0][0], &race_matrix[0][0] + 225, &first[0][0]);
    kvl::srand(555);
    // Puts the start values back, so that both shuffles begin from the same matrix.
    race_matrix_fixed();
    race_matrix_randomise();
    EXPECT_TRUE(std::equal(&first[0][0], &first[0][0] + 225, &race_matrix[0][0]));
}

TEST_F(AllianceTest, CasteTablesAndTargetTypes) {
    for (int r = 0; r < kCasteCount; ++r)
        for (int c = 0; c < kCasteCount; ++c) EXPECT_EQ(caste_relations[r][c], kCasteTable[r][c]) << r << "," << c;
    const int8_t aggression[20] = {4, 1, 1, 1, 5, 3, 4, 4, 5, 1, 4, 1, 2, 1, 2, 3, 1, 1, 1, 1};
    for (int c = 0; c < kCasteCount; ++c) EXPECT_EQ(caste_aggression[c], aggression[c]) << c;

    // The sum comes to 152 allowed pairs. It catches a wrong entry anywhere in the table, while
    // the cases below pin down single pairs.
    int ones = 0;
    for (int a = 0; a < kTargetTypeCount; ++a)
        for (int b = 0; b < kTargetTypeCount; ++b) ones += target_type_allowed(a, b);
    EXPECT_EQ(ones, 17 + 12 * 3 + 4 + 5 + 4 + 14 + 15 + 14 * 2 + 4 + 10 + 5 + 10);
    // The last rows give type numbers such as -1, 29 and 99, which must be answered with 0 and not
    // used as an index.
    struct { int a, b, want; } cases[] = {{1, 26, 1}, {1, 2, 0},   {22, 26, 1}, {22, 1, 0},  {26, 26, 1},
                                          {28, 24, 1}, {27, 1, 0}, {0, 0, 0},   {-1, 3, 0}, {29, 3, 0}, {3, 99, 0}};
    for (const auto& c : cases) EXPECT_EQ(target_type_allowed(c.a, c.b), c.want) << c.a << "," << c.b;
}

TEST_F(AllianceTest, RacePicksFollowTheirRequests) {
    // A code that is not a request comes back unchanged, even one such as 200 or -3 that names no
    // race.
    for (int code : {1, 7, 14, 19, 200, -3}) EXPECT_EQ(race_pick(static_cast<int16_t>(code)), code);
    std::set<int> allied, hostile, neutral, any;
    // With at most twelve candidates, this many draws leave practically no chance that one is
    // missed. The two "any" requests share a set and get 1000 draws each.
    for (int i = 0; i < 2000; ++i) {
        allied.insert(race_pick(kRaceRequestAllied));
        hostile.insert(race_pick(kRaceRequestHostile));
        neutral.insert(race_pick(kRaceRequestNeutral));
        any.insert(race_pick(i % 2 ? kRaceRequestAny : kRaceRequestAnyToo));
    }
    // Requests are measured against the Terrans, whose entry toward themselves is 200, so they fit
    // the allied request and can fit neither of the other two.
    EXPECT_TRUE(allied.count(kRaceTerran));
    EXPECT_FALSE(hostile.count(kRaceTerran));
    EXPECT_FALSE(neutral.count(kRaceTerran));
    for (int r : {kRaceCredian, kRaceValkerie, kRaceGammulan}) EXPECT_TRUE(hostile.count(r)) << r;
    // race_pick and race_request_fits must agree: whatever the first returns for a request, the
    // second has to accept for the same request.
    for (int r : allied) EXPECT_TRUE(race_request_fits(r, kRaceRequestAllied)) << r;
    for (int r : hostile) EXPECT_TRUE(race_request_fits(r, kRaceRequestHostile)) << r;
    for (int r : neutral) EXPECT_TRUE(race_request_fits(r, kRaceRequestNeutral)) << r;
    // Races 0, 13 and 14 are never picked at random; they come only from a code that names them.
    EXPECT_EQ(any, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(AllianceTest, RacePickWithoutAnyFittingRaceStillGivesARace) {
    // A script can make every race neutral toward the Terrans; the hostile request then has no
    // candidate and must not divide by zero.
    for (int r = 1; r <= 12; ++r)
        if (r != 1) race_matrix[r][1] = race_matrix[1][r] = 100;
    // Only the range is checked, since no race fits. The altered matrix needs no repair here,
    // because the next SetUp builds it anew.
    for (int i = 0; i < 50; ++i) {
        const int r = race_pick(kRaceRequestHostile);
        EXPECT_TRUE(r >= 1 && r <= 12) << r;
    }
}

TEST_F(AllianceTest, CastePicksFollowTheirRequests) {
    // As with races, a code that is not a request is handed back as it is, including -1 and 23.
    for (int code : {0, 4, 19, 23, -1}) EXPECT_EQ(caste_pick(static_cast<int16_t>(code)), code);
    std::set<int> harmless, aggressive, any;
    for (int i = 0; i < 2000; ++i) {
        harmless.insert(caste_pick(kCasteRequestHarmless));
        aggressive.insert(caste_pick(kCasteRequestAggressive));
        any.insert(caste_pick(kCasteRequestAny));
    }
    // The two groups do not follow the caste_aggression numbers: caste 15 has 3 and counts as
    // harmless, while caste 14 has 2 and counts as aggressive. Caste 19 is in neither group and is
    // drawn only by the "any" request.
    EXPECT_EQ(harmless, (std::set<int>{1, 2, 3, 9, 11, 12, 13, 15, 16, 17, 18}));
    EXPECT_EQ(aggressive, (std::set<int>{0, 4, 5, 6, 7, 8, 10, 14}));
    EXPECT_EQ(any.size(), 20u);
}

TEST_F(AllianceTest, RaceAndCasteAssignmentNeverMakesAForeignEarthcom) {
    struct { int16_t race_code, caste_code; int race, caste; } fixed[] = {
        {4, 4, kRaceTerran, kCasteEarthcom},  // no acceptable pair: the Earthcom is Terran
        {17, 4, kRaceTerran, kCasteEarthcom},  // hostile races are never Terran
        {1, 4, kRaceTerran, kCasteEarthcom},
        {9, 6, 9, kCasteRaider},
    };
    for (const auto& c : fixed) {
        // Starts from race 0 and caste 0, which no row expects, so a field left unset would be
        // noticed.
        Obj o(0, 0);
        race_caste_assign(o, c.race_code, c.caste_code);
        EXPECT_EQ(o.race, c.race) << c.race_code << "/" << c.caste_code;
        EXPECT_EQ(o.caste, c.caste) << c.race_code << "/" << c.caste_code;
    }
    // The stolen-craft request (hostile race, aggressive caste) draws again on an Earthcom.
    std::set<int> castes;
    for (int i = 0; i < 500; ++i) {
        Obj o(0, 0);
        race_caste_assign(o, kRaceRequestHostile, kCasteRequestAggressive);
        EXPECT_NE(o.caste, kCasteEarthcom);
        EXPECT_TRUE(race_request_fits(o.race, kRaceRequestHostile));
        castes.insert(o.caste);
    }
    // Of the eight aggressive castes only Earthcom is left out, and 500 draws are ample to meet
    // the other seven.
    EXPECT_EQ(castes.size(), 7u);
}

// Each code is given to both matchers, because race and caste numbers overlap: 4 fits the first
// object as a race and the second as a caste, and 13 fits the first as a caste and the third as a
// race. A Hazard matches 22 but neither 20 nor 21, just as the caste picks leave it out of both
// groups.
TEST_F(AllianceTest, RequestMatching) {
    Obj credian(kRaceCredian, kCasteTrader), terran(kRaceTerran, kCasteEarthcom), hazard(kRaceGalaxian, kCasteHazard);
    struct { const Obj* o; int code; bool race, caste; } cases[] = {
        {&credian, 0, true, false},   {&credian, 18, true, false},   {&credian, 4, true, false},
        {&credian, 13, false, true},  {&credian, 17, true, false},  {&credian, 15, false, false},
        {&credian, 20, false, true},  {&credian, 21, false, false}, {&credian, 22, false, true},
        {&terran, 15, true, false},   {&terran, 16, false, false},  {&terran, 21, false, true},
        {&terran, 1, true, false},    {&terran, 4, false, true},    {&hazard, 13, true, false},
        {&hazard, 20, false, false},  {&hazard, 21, false, false},  {&hazard, 19, false, true},
        {&hazard, 15, false, false},  {&hazard, 22, false, true},
    };
    for (const auto& c : cases) {
        // The casts make the byte fields print as numbers and not as characters.
        EXPECT_EQ(c.o->race_matches(static_cast<int16_t>(c.code)), c.race) << int(c.o->race) << " race " << c.code;
        EXPECT_EQ(c.o->caste_matches(static_cast<int16_t>(c.code)), c.caste) << int(c.o->caste) << " caste " << c.code;
    }
}

TEST_F(AllianceTest, CasteThenRaceDecidesHostility) {
    // Fix the races so that the race tests are known: Credian holds the Terrans hostile.
    race_matrix_fixed();
    // The caste table is asked first and the race matrix only where it leaves the choice open. Two
    // Military objects hold 1 for each other, so races 1 and 4, at 33 both ways, are hostile. Two
    // Explorers hold 2 and are friendly in spite of the same 33. Hostile and friendly are not
    // opposites: the Trader and Raider row is both, and others are neither.
    struct Case {
        int race_a, caste_a, race_b, caste_b;
        bool a_hostile, b_hostile, a_friendly;
    } cases[] = {
        {1, kCasteMilitary, 4, kCasteMilitary, true, true, false},      // Military: the races decide
        {1, kCasteMilitary, 2, kCasteMilitary, false, false, true},     // allied races
        {2, kCasteMilitary, 1, kCasteMilitary, false, false, true},
        {5, kCasteMilitary, 9, kCasteMilitary, false, false, false},    // Falkerie's alliance is one-way
        {9, kCasteMilitary, 5, kCasteMilitary, false, false, true},
        {4, kCasteExplorer, 1, kCasteExplorer, false, false, true},     // same caste: friendly
        {1, kCasteMilitary, 4, kCasteInsurgent, true, true, false},     // Terran Military vs Insurgent
        {0, kCasteMilitary, 0, kCasteInsurgent, false, false, false},   // Multinational: races decide
        {5, kCastePolice, 5, kCasteCriminal, true, true, false},        // Police holds 10, Criminal 8
        {1, kCasteCriminal, 2, kCasteInsurgent, false, false, false},   // races decide (allied)
        {1, kCasteCriminal, 4, kCasteInsurgent, true, true, false},     // races decide (hostile)
        {3, kCasteTrader, 3, kCasteRaider, true, true, true},           // Raider holds 6: both ways
        {3, kCasteHazard, 3, kCasteRaider, false, false, false},        // nobody cares for Hazards
    };
    for (const Case& c : cases) {
        // Fresh objects for each row, so no relation or state is carried over from the row before.
        Obj a(c.race_a, c.caste_a), b(c.race_b, c.caste_b);
        SCOPED_TRACE(std::to_string(c.race_a) + "/" + std::to_string(c.caste_a) + " vs " + std::to_string(c.race_b) +
                     "/" + std::to_string(c.caste_b));
        EXPECT_EQ(a.is_hostile(&b, 0), c.a_hostile);
        // Hostility is asked from both sides, since the tables may differ by direction;
        // friendliness is asked from a's side only.
        EXPECT_EQ(b.is_hostile(&a, 0), c.b_hostile);
        EXPECT_EQ(a.is_friendly(&b), c.a_friendly);
    }
}

// Trader toward Raider holds 3 and gives 0, while Raider toward Trader holds 6 and gives 1;
// is_hostile, by contrast, is true from both sides for this pair. Military toward Explorer gives 0
// although race 1 holds 33 for race 4, because the castes do not leave it to the races. Caste 25
// lies outside the 20 x 20 table and gives 0.
TEST_F(AllianceTest, RaceCasteHostileUsesOnlyTheFirstDirection) {
    race_matrix_fixed();
    struct { int ra, ca, rb, cb, want; } cases[] = {
        {1, kCastePolice, 1, kCasteCriminal, 1},   {1, kCasteCriminal, 1, kCastePolice, 1},
        {1, kCasteTrader, 1, kCasteRaider, 0},     {1, kCasteRaider, 1, kCasteTrader, 1},
        {1, kCasteMilitary, 4, kCasteMilitary, 1}, {1, kCasteMilitary, 2, kCasteMilitary, 0},
        {1, kCasteMilitary, 4, kCasteExplorer, 0}, {1, 25, 4, kCasteMilitary, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(race_caste_hostile(c.ra, c.ca, c.rb, c.cb), c.want) << c.ca << "/" << c.cb;
}

TEST_F(AllianceTest, StateOfEitherObjectOverridesTheTables) {
    race_matrix_fixed();
    Obj police(1, kCastePolice), criminal(1, kCasteCriminal);
    // Sets the starting point: by the tables alone this pair is hostile, so each false below comes
    // from the state just set.
    ASSERT_TRUE(police.is_hostile(&criminal, 0));
    // No object to judge means not hostile.
    EXPECT_FALSE(police.is_hostile(nullptr, 1));

    // The other's state.
    criminal.damage_flags = kDamageNeutralised;
    EXPECT_FALSE(police.is_hostile(&criminal, 0));
    // The second argument decides whether a neutralised object still counts as hostile: 0 leaves
    // it out, 1 keeps it in.
    EXPECT_TRUE(police.is_hostile(&criminal, 1));
    EXPECT_FALSE(police.is_friendly(&criminal));
    // Each state is cleared before the next is set, so that only one is at work at a time.
    criminal.damage_flags = 0;
    criminal.neutral = 1;
    EXPECT_FALSE(police.is_hostile(&criminal, 1));
    police.craft_slot = 3;  // a fleet craft ignores the neutral byte
    EXPECT_TRUE(police.is_hostile(&criminal, 1));
    criminal.neutral = 0;
    // The police object keeps its craft slot from here on, so hold time and a tow protect the
    // other even from a fleet craft.
    criminal.hold_time = 500;
    EXPECT_FALSE(police.is_hostile(&criminal, 1));
    criminal.hold_time = 0;
    // Only the pointer to the tug matters; its race and caste play no part in the check.
    Obj tug(1, kCasteWorker);
    criminal.towed_by = &tug;
    EXPECT_FALSE(police.is_hostile(&criminal, 1));
    criminal.towed_by = nullptr;

    // This object's own state: a disabled object is neither hostile nor friendly.
    police.damage_flags = kDamageNeutralised;
    // Same race and same caste, so the tables would call it a friend; only the disabled state can
    // make the answer false.
    Obj other_police(1, kCastePolice);
    // The second argument concerns the other object only and does not lift this object's own
    // disability.
    EXPECT_FALSE(police.is_hostile(&criminal, 1));
    EXPECT_FALSE(police.is_friendly(&other_police));
    police.damage_flags = 0;
    police.hold_time = 1;
    EXPECT_FALSE(police.is_hostile(&criminal, 1));

    // A region object that is not a DynamicObject is judged by its race and caste alone.
    police.hold_time = 0;
    Projectile shot;
    // Without kFlagDynamic the object has no neutral byte, hold time or tow to consult, and it
    // cannot hold a relation, so relation_add returns null for it as it does for no object at all.
    shot.flags = kFlagRegionObject | kFlagProjectile;
    shot.caste = kCasteCriminal;
    EXPECT_TRUE(police.is_hostile(&shot, 0));
    EXPECT_EQ(police.relation_add(&shot, 1), nullptr);
    EXPECT_EQ(police.relation_add(nullptr, 1), nullptr);
}

TEST_F(AllianceTest, PersonalEnmityComesFirst) {
    race_matrix_fixed();
    Obj a(1, kCasteExplorer), b(1, kCasteExplorer);
    ASSERT_TRUE(a.is_friendly(&b));
    // Adding a relation makes a node in both lists, each naming the other object. A node that is
    // not hostile leaves the verdict to the tables.
    RelationNode* n = a.relation_add(&b, 0);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->other, &b);
    EXPECT_EQ(n->hostile, 0);
    EXPECT_FALSE(a.is_hostile(&b, 0));
    // A second call for the same object finds the existing node and can only raise its hostile
    // mark. Callers may therefore report the same object repeatedly without making duplicates or
    // losing an enmity.
    EXPECT_EQ(a.relation_add(&b, 1), n);  // the same node, now hostile
    EXPECT_EQ(n->hostile, 1);
    EXPECT_EQ(a.relation_add(&b, 0)->hostile, 1);  // never cleared here
    ASSERT_EQ(a.relations.size(), 1u);
    ASSERT_EQ(b.relations.size(), 1u);
    EXPECT_EQ(b.relations.front().other, &a);
    // Raising the mark on one side does not reach the other side's node, so enmity may be
    // one-sided.
    EXPECT_EQ(b.relations.front().hostile, 0);  // as first created

    // The enmity holds even when the other emits SOS, is neutral or in tow; the other's own
    // test uses its own list.
    b.damage_flags = kDamageNeutralised;
    b.neutral = 1;
    b.towed_by = &a;
    // The second argument is 0, which would normally leave out a neutralised object; the personal
    // relation is consulted before that.
    EXPECT_TRUE(a.is_hostile(&b, 0));
    EXPECT_FALSE(a.is_friendly(&b));
    b.damage_flags = 0;
    b.neutral = 0;
    b.towed_by = nullptr;
    // b's own node is not hostile, so the tables decide and the shared caste makes them friends.
    EXPECT_FALSE(b.is_hostile(&a, 0));
    EXPECT_TRUE(b.is_friendly(&a));

    // Newer relations go to the front; nodes keep their place while others are added.
    Obj c(1, kCasteExplorer);
    // relation_add returns a pointer into the list, and n from above must stay valid after this.
    // The list may not move its nodes when it grows.
    a.relation_add(&c, 1)->damage = 40;
    EXPECT_EQ(a.relations.front().other, &c);
    EXPECT_EQ(n->other, &b);
    EXPECT_EQ(a.relation_find(&c)->damage, 40);
    // An object without a relation gives null, so a caller has to test the result before using it.
    EXPECT_EQ(a.relation_find(&a), nullptr);
}

TEST_F(AllianceTest, DumpIsWrittenOnlyWithTheGameLogOpen) {
    testsupport::TempDir dir;
    // The dump goes into the working directory under a fixed name, so the test moves to a folder
    // of its own.
    testsupport::ScopedCwd cwd(dir.path());
    alliance_init();
    // SetUp closed the log, so no dump is written and the file reads as empty.
    EXPECT_EQ(testsupport::read_file(dir / "alliance.txt"), "");

    {
        testsupport::CapturedLog log(1);
        kvl::srand(9);
        alliance_init();
    }
    const std::string text = testsupport::read_file(dir / "alliance.txt");
    // A row is a newline, 15 columns of name with a colon, and 15 values of 4 characters: 1 + 16 +
    // 60 = 77. Fifteen rows and a last newline make 1156.
    ASSERT_EQ(text.size(), 15u * (1 + 16 + 15 * 4) + 1);
    EXPECT_EQ(text.front(), '\n');
    EXPECT_EQ(text.back(), '\n');
    char expect[128];
    std::snprintf(expect, sizeof expect, "\n%15s:", race_names[1]);
    // Row 1 starts at 77 and its label takes 17 characters, so the values begin at 94: column 1,
    // the diagonal, is at 98 and column 2 at 102.
    EXPECT_EQ(text.substr(77, 17), expect);
    EXPECT_EQ(text.substr(77 + 17 + 4, 4), "200 ");
    std::snprintf(expect, sizeof expect, "%03d ", race_matrix[1][2]);
    // Compared with the live matrix, which shows that the dump is taken after the shuffle.
    EXPECT_EQ(text.substr(77 + 17 + 8, 4), expect);
    EXPECT_NE(text.find("\n     Unexplored:100 "), std::string::npos);
}

}  // namespace

namespace {

// New cruisers and carriers of aggressive castes may start cloaked: one draw, 1/5 for caste 0 and
// 1/3 for other castes; other types and calm castes never.
TEST(SpawnCloak, ChanceByTypeAndCaste) {
    // This test has no fixture, so it sets up the tables itself and does not depend on an earlier
    // test.
    alliance_init();
    ObjectData cruiser, fighter;
    cruiser.type_code = 23;
    fighter.type_code = 22;
    struct Case {
        ObjectData* data;
        uint8_t caste;
        // For one in five this is 6554: a draw of 6553 gives 6553 * 5 / 32768 = 0 and cloaks,
        // while 6554 gives 1. For one in three it is 10923. The loop below only asks whether it is
        // above 0.
        int per_32768;  // draws below this many 32768ths cloak
    } const cases[] = {
        {&cruiser, kCasteMilitary, 32768 / 5 + 1}, {&cruiser, kCasteEarthcom, 32768 / 3 + 1},
        {&cruiser, kCasteExplorer, 0},             {&fighter, kCasteMilitary, 0},
    };
    for (const Case& c : cases) {
        if (c.data == &cruiser) {
            // Cloaking needs an aggression above 3. This guards the choice of castes, so a change
            // in that table fails here with a clear message.
            ASSERT_EQ(caste_aggression[c.caste] > 3, c.per_32768 > 0) << "fixture: caste " << int(c.caste);
        }
        int cloaked = 0, expected = 0;
        for (uint32_t seed = 1; seed <= 300; ++seed) {
            kvl::srand(seed);
            // Looks at the first number this seed gives; the seed is set again below so that
            // spawn_cloak_roll meets the same one.
            const int draw = kvl::rand();
            const int odds = c.caste == 0 ? 5 : 3;
            // The whole-number division gives 0 for the lowest fifth or third of the draws, and
            // the comparison adds 1 for each of them.
            expected += c.per_32768 > 0 && draw * odds / 32768 == 0;
            DynamicObject o;
            o.object_data = &*c.data;
            o.caste = c.caste;
            kvl::srand(seed);
            spawn_cloak_roll(&o);
            if (o.cloak == kCloakOn) {
                ++cloaked;
                // A craft that starts cloaked must have both of these mode bits set, whatever else
                // the field holds.
                EXPECT_EQ(o.cloak_mode & 0x06, 0x06);
            }
        }
        EXPECT_EQ(cloaked, expected) << "caste " << int(c.caste) << " type " << c.data->type_code;
        if (c.per_32768) {
            // Guards against a test that passes with 0 on both sides: about 60 of the 300 seeds
            // should cloak at one in five and about 100 at one in three, well above 37.
            EXPECT_GT(cloaked, 300 / 8);
        }
    }
}

}  // namespace
