// Races, castes and relations: the tables built at every start of a game and the friend-or-foe
// tests over them.
#include "world/alliance.h"

#include <algorithm>
#include <initializer_list>

#include "platform/file_open.h"
#include "platform/fs.h"
#include "core/game_log.h"
#include "core/random.h"
#include "world/info_services.h"
#include "world/dynamic.h"
#include "world/objects.h"

// Holds the tables of who is friend or foe to whom and answers questions from them. alliance_init
// fills them: the race matrix gets fixed attitudes that are then shifted at random, while castes
// and target types are built from constant rows. Race attitudes are graded, with low values
// hostile and high ones allied, and each race holds its own view of the other. DynamicObject's
// tests look at personal relations first, then at states that exempt the other object, then at the
// caste table, which can pass the decision on to the races. The pick functions turn request codes
// into actual races and castes.
uint8_t race_matrix[kRaceCount][kRaceCount];
uint8_t caste_relations[kCasteCount][kCasteCount];
int8_t caste_aggression[kCasteCount];
uint8_t target_type_table[kTargetTypeCount][kTargetTypeCount];

// Caste 19 is in neither this list nor the aggressive one. caste_pick repeats the lengths 11 and 8
// as plain numbers, so they must change together with the lists.
const uint8_t kHarmlessCastes[11] = {1, 2, 3, 9, 11, 12, 13, 15, 16, 17, 18};
const uint8_t kAggressiveCastes[8] = {0, 4, 5, 6, 7, 8, 10, 14};

namespace {

constexpr uint8_t kRaceEnemy = 33;  // the fixed hostile value before randomisation

// The fixed attitudes of one race before randomisation.
struct RaceRow {
    uint8_t race;
    std::initializer_list<uint8_t> allied;  // 166
    std::initializer_list<uint8_t> enemy;   // 33
};

// A row sets only that race's own view. The other side's view comes from its own row, and the two
// may differ.
const RaceRow kRaceRows[] = {
    {kRaceTerran, {2, 3}, {4, 8}},
    {kRaceEmpirian, {1, 11, 12}, {3, 10}},
    {kRaceVesperon, {1, 7}, {2, 4}},
    {kRaceCredian, {5}, {1, 7}},
    {kRaceKandorian, {6}, {8, 10}},
    {kRaceMandorian, {5}, {8, 10}},
    {kRaceZelon, {3}, {4}},
    {kRaceValkerie, {10}, {1, 5, 6}},
    {kRaceFalkerie, {5, 6}, {8, 10}},
    {kRaceGammulan, {8}, {5, 6, 9, 11, 12}},
    {kRaceSyrion, {2, 12}, {8, 10}},
    {kRaceDroidan, {2, 11}, {8, 10}},
};

// With these values spawn_cloak_roll, which asks for more than 3, lets through castes 0, 4, 6, 7,
// 8 and 10.
const int8_t kCasteAggression[kCasteCount] = {4, 1, 1, 1, 5, 3, 4, 4, 5, 1, 4, 1, 2, 1, 2, 3, 1, 1, 1, 1};

// The caste entries that differ from the row patterns: (row, column, value).
struct CasteEntry {
    uint8_t row, column, value;
};
// Values 5 to 10 are hostile and 2 to 4 friendly. An entry of 0, such as {5, 0, 0}, falls in
// neither range.
const CasteEntry kCasteEntries[] = {
    // Criminal
    {14, 0, 8}, {14, 1, 6}, {14, 2, 6}, {14, 3, 6}, {14, 4, 8}, {14, 5, 8}, {14, 6, 2}, {14, 8, 2},
    {14, 10, 1}, {14, 11, 6}, {14, 12, 6}, {14, 13, 6}, {14, 17, 6}, {14, 18, 6},
    // Police
    {5, 0, 0}, {5, 4, 0}, {5, 6, 5}, {5, 7, 5}, {5, 8, 0}, {5, 10, 0}, {5, 14, 10},
    // Raider
    {6, 1, 6}, {6, 2, 6}, {6, 3, 6}, {6, 5, 9}, {6, 8, 2}, {6, 10, 1}, {6, 11, 6}, {6, 12, 6}, {6, 13, 6},
    {6, 14, 2}, {6, 17, 6}, {6, 18, 6},
    // Insurgent
    {7, 4, 7}, {7, 5, 9}, {7, 9, 10}, {7, 10, 9},
    // Mercenary
    {10, 6, 1}, {10, 8, 1}, {10, 14, 1},
    // Military (races decide between two Military objects)
    {0, 0, 1}, {0, 6, 5}, {0, 14, 10},
    // Diplomat
    {9, 7, 9}, {9, 10, 9},
    // Assassin
    {8, 6, 2}, {8, 10, 1}, {8, 14, 2},
};

// Type codes each chooser type may target.
struct TargetRow {
    uint8_t type;
    std::initializer_list<uint8_t> targets;
};
// The rows work one way: type 1 may target type 5, but 5 has no row and so may target nothing.
const TargetRow kTargetRows[] = {
    {1, {1, 5, 7, 9, 10, 12, 14, 15, 17, 18, 19, 20, 22, 23, 24, 25, 26}},
    {7, {3, 7, 8, 9, 11, 13, 14, 18, 19, 20, 22, 25}},
    {8, {3, 7, 8, 9, 11, 13, 14, 18, 19, 20, 22, 25}},
    {9, {3, 7, 8, 9, 11, 13, 14, 18, 19, 20, 22, 25}},
    {14, {19, 20, 22, 23}},
    {15, {20, 21, 22, 23, 24}},
    {17, {17, 19, 22, 23}},
    {18, {1, 2, 3, 5, 7, 8, 9, 11, 13, 14, 16, 18, 20, 25}},
    {19, {2, 3, 5, 7, 8, 9, 11, 13, 14, 16, 17, 18, 19, 20, 25}},
    {22, {3, 10, 12, 13, 14, 15, 17, 18, 21, 22, 23, 24, 25, 26}},
    {23, {3, 10, 12, 13, 14, 15, 17, 18, 21, 22, 23, 24, 25, 26}},
    {24, {21, 23, 24, 26}},
    {25, {3, 5, 7, 8, 9, 18, 19, 22, 23, 24}},
    {26, {21, 22, 23, 24, 26}},
    {28, {3, 5, 7, 8, 9, 18, 19, 22, 23, 24}},
};

// 0 and 1 lie in neither this range nor the friendly one.
bool caste_is_hostile_value(uint8_t v) { return v >= 5 && v <= 10; }
bool caste_is_friendly_value(uint8_t v) { return v >= 2 && v <= 4; }

// last is one past the final element, and find returns it when the value is absent.
bool in_list(const uint8_t* first, const uint8_t* last, int value) { return std::find(first, last, value) != last; }

// Either race holds the other hostile.
bool races_hostile(int a, int b) { return race_attitude(a, b) <= kRaceHostile || race_attitude(b, a) <= kRaceHostile; }

void caste_relations_build() {
    // The base: each caste is friendly to itself with 2 and indifferent to all others with 0.
    for (int r = 0; r < kCasteCount; ++r)
        for (int c = 0; c < kCasteCount; ++c) caste_relations[r][c] = r == c ? 2 : 0;
    // Row patterns; the Hazard column keeps its 0.
    for (int i = 0; i < kCasteHazard; ++i) {
        // Each pattern skips its own caste so that the 2 on the diagonal survives.
        if (i != kCasteRaider) caste_relations[kCasteRaider][i] = 7;
        for (int row : {kCasteParamedic, kCasteHacker, kCasteTrader})
            if (i != row) caste_relations[row][i] = 3;
        if (i != kCastePolice) caste_relations[kCastePolice][i] = 4;
        if (i != kCasteInsurgent) caste_relations[kCasteInsurgent][i] = 1;
    }
    // Must come last, because the entries overwrite both the patterns and the diagonal: {0, 0, 1}
    // replaces the 2 that Military would hold toward itself.
    for (const CasteEntry& e : kCasteEntries) caste_relations[e.row][e.column] = e.value;
}

void target_types_build() {
    // Cleared first, so building again at a new start leaves nothing behind from changed entries.
    for (auto& row : target_type_table) std::fill(std::begin(row), std::end(row), 0);
    for (const TargetRow& row : kTargetRows)
        for (uint8_t t : row.targets) target_type_table[row.type][t] = 1;
}

void race_matrix_dump_file() {
    // Without a game log there is no dump either. A file that cannot be opened is reported and the
    // game goes on.
    if (!game_log()) return;
    std::string why;
    std::FILE* f = plat::fs_file_fopen("alliance.txt", plat::kLogFileFlags | plat::open_truncate, &why);
    if (!f) {
        plat::file_refusal_report("alliance.txt", why + "; the game runs without it");
        return;
    }
    alliance_dump(f);
    std::fclose(f);
}

}  // namespace

void race_matrix_fixed() {
    // Everything not named in a row stays neutral.
    for (int r = 0; r < kRaceCount; ++r)
        for (int c = 0; c < kRaceCount; ++c) race_matrix[r][c] = r == c ? kRaceSelf : kRaceNeutral;
    for (const RaceRow& row : kRaceRows) {
        for (uint8_t c : row.allied) race_matrix[row.race][c] = kRaceAllied;
        for (uint8_t c : row.enemy) race_matrix[row.race][c] = kRaceEnemy;
    }
    // Set after the rows, so it replaces whatever they gave. The randomiser skips 0, which keeps
    // these two hostile in every game.
    race_matrix[kRaceTerran][kRaceGammulan] = 0;
    race_matrix[kRaceGammulan][kRaceTerran] = 0;
}

void race_matrix_randomise() {
    // Races 13 and 14 are never touched; 0 and the diagonal are kept.
    for (int r = 0; r <= kRaceDroidan; ++r)
        for (int c = 0; c <= kRaceDroidan; ++c) {
            uint8_t& e = race_matrix[r][c];
            if (e == 0 || e == kRaceSelf) continue;
            // Race 0 is set back to neutral in both directions, without any draw.
            if (r == 0 || c == 0) {
                e = kRaceNeutral;
                continue;
            }
            // The shift is 0 to 24 either way: 33 ends between 9 and 57, 166 between 142 and 190.
            // Both directions of a pair are drawn separately, so two races can drift apart in
            // their views of each other.
            const int d = kvl::rand() % 25;
            e = static_cast<uint8_t>(kvl::rand() % 2 ? e + d : e - d);
        }
}

uint8_t race_attitude(int holder, int toward) {
    // An unknown race counts as neutral, so callers need not check the range first.
    if (holder < 0 || holder >= kRaceCount || toward < 0 || toward >= kRaceCount) return kRaceNeutral;
    return race_matrix[holder][toward];
}

uint8_t caste_attitude(int asker, int other) {
    // 0 is neither friendly nor hostile, so an unknown caste takes no side.
    if (asker < 0 || asker >= kCasteCount || other < 0 || other >= kCasteCount) return 0;
    return caste_relations[asker][other];
}

void alliance_init() {
    // The names have to be loaded before the dump below, which prints them.
    race_names_load();
    caste_names_load();
    post_names_load();
    std::copy(std::begin(kCasteAggression), std::end(kCasteAggression), caste_aggression);
    race_matrix_fixed();
    // Works on the values just set by race_matrix_fixed. Run again without that reset, the shifts
    // would add up.
    race_matrix_randomise();
    // Comes after the random shifts, so the file shows the attitudes in force.
    race_matrix_dump_file();
    caste_relations_build();
    target_types_build();
}

void alliance_dump(std::FILE* out) {
    for (int r = 0; r < kRaceCount; ++r) {
        // Races without a name of their own are all printed as "Unexplored".
        const char* name = r < kRaceNameCount && race_names[r] ? race_names[r] : "Unexplored";
        std::fprintf(out, "\n%15s:", name);
        for (int c = 0; c < kRaceCount; ++c) std::fprintf(out, "%03d ", race_matrix[r][c]);
    }
    std::fputs("\n", out);
}

bool race_request_fits(int race, int16_t code) {
    if (race < kRaceTerran || race > kRaceDroidan) return false;
    // Both views between this race and the Terrans count.
    const uint8_t toward = race_matrix[race][kRaceTerran], from = race_matrix[kRaceTerran][race];
    switch (code) {
    // One side is enough for allied, and likewise for hostile, so a race whose two views differ
    // widely can fit both requests.
    case kRaceRequestAllied: return toward >= kRaceAllied || from >= kRaceAllied;
    case kRaceRequestNeutral:
        // Neutral is stricter: both views must lie strictly between the two limits.
        return toward > kRaceHostile && toward < kRaceAllied && from > kRaceHostile && from < kRaceAllied;
    case kRaceRequestHostile: return toward <= kRaceHostile || from <= kRaceHostile;
    default: return false;
    }
}

int race_pick(int16_t code) {
    switch (code) {
    case kRaceRequestAny:
    case kRaceRequestAnyToo: return 1 + kvl::rand() % 12;
    case kRaceRequestAllied:
    case kRaceRequestNeutral:
    case kRaceRequestHostile: {
        // Room for each race from Terran to Droidan; the array must grow if that range does.
        int fits[12];
        int count = 0;
        for (int r = kRaceTerran; r <= kRaceDroidan; ++r)
            if (race_request_fits(r, code)) fits[count++] = r;
        // A matrix changed by a script or a saved game may hold no such race.
        if (count == 0) return 1 + kvl::rand() % 12;
        return fits[kvl::rand() % count];
    }
    // Any other code is taken as the race itself and returned unchecked, so the caller has to deal
    // with values out of range.
    default: return code;
    }
}

int g_player_race = 0, g_player_caste = 0;

namespace {
// World caste -> player caste list position; -1 where the list has no such caste.
constexpr int kCasteListPosition[kCasteCount] = {2, 3, -1, 5, 0, 6, 7, 1, 8, 9, 10, 11, -1, 13, -1, 15, -1, -1, -1, -1};
}  // namespace

int caste_list_position(int world_caste) {
    // Caste 4 gives position 0, the top of the list.
    return world_caste >= 0 && world_caste < kCasteCount ? kCasteListPosition[world_caste] : -1;
}

int caste_of_list_position(int position) {
    // The test for a position of at least 0 stops -1 from matching the castes that have no place
    // in the list.
    for (int c = 0; c < kCasteCount; ++c)
        if (position >= 0 && kCasteListPosition[c] == position) return c;
    return -1;
}

int caste_pick(int16_t code) {
    switch (code) {
    case kCasteRequestHarmless: return kHarmlessCastes[kvl::rand() % 11];
    case kCasteRequestAggressive: return kAggressiveCastes[kvl::rand() % 8];
    case kCasteRequestAny: return kvl::rand() % kCasteCount;
    // As in race_pick, a code that is no request is passed back unchecked.
    default: return code;
    }
}

void race_caste_assign(DynamicObject& obj, int16_t race_code, int16_t caste_code) {
    // Earthcom objects are Terran. A fixed Earthcom request with a race request that cannot give
    // Terran has no acceptable pair, so the draws are bounded.
    int caste = 0, race = 0;
    for (int tries = 0; tries < 64; ++tries) {
        caste = caste_pick(caste_code);
        race = race_pick(race_code);
        // Any caste but Earthcom passes with any race. Otherwise both are drawn again, not just
        // the race.
        if (caste != kCasteEarthcom || race == kRaceTerran) break;
    }
    // Settles the case where all 64 tries ended in an Earthcom of another race.
    if (caste == kCasteEarthcom) race = kRaceTerran;
    obj.caste = static_cast<uint8_t>(caste);
    obj.race = static_cast<uint8_t>(race);
}

int race_caste_hostile(int race_a, int caste_a, int race_b, int caste_b) {
    // Only a's view of b is asked. Personal relations, exempting states and b's own view play no
    // part, unlike in is_hostile.
    const uint8_t v = caste_attitude(caste_a, caste_b);
    if (v == kCasteRaceDecides) return races_hostile(race_a, race_b) ? 1 : 0;
    return caste_is_hostile_value(v) ? 1 : 0;
}

int8_t target_type_allowed(int type_a, int type_b) {
    // A type out of range may neither target nor be targeted.
    if (type_a < 0 || type_a >= kTargetTypeCount || type_b < 0 || type_b >= kTargetTypeCount) return 0;
    return static_cast<int8_t>(target_type_table[type_a][type_b]);
}

// ---- DynamicObject members ----

bool DynamicObject::race_matches(int16_t code) const {
    // The counterpart of race_pick for an existing object: the same codes, tested instead of
    // drawn.
    switch (code) {
    case kRaceRequestAny:
    case kRaceRequestAnyToo: return true;
    case kRaceRequestAllied:
    case kRaceRequestNeutral:
    case kRaceRequestHostile: return race_request_fits(race, code);
    default: return race == code;
    }
}

// An object of caste 19 matches the "any" request and its own code, but neither group request.
bool DynamicObject::caste_matches(int16_t code) const {
    switch (code) {
    case kCasteRequestHarmless: return in_list(std::begin(kHarmlessCastes), std::end(kHarmlessCastes), caste);
    case kCasteRequestAggressive:
        return in_list(std::begin(kAggressiveCastes), std::end(kAggressiveCastes), caste);
    case kCasteRequestAny: return true;
    default: return caste == code;
    }
}

RelationNode* DynamicObject::relation_find(const RegionObject* other) {
    for (RelationNode& n : relations)
        if (n.other == other) return &n;
    // Null means this object holds no relation to the other; the other may still hold one to this
    // object.
    return nullptr;
}

namespace {

// This object takes no side while it waits out of play or calls for help.
bool out_of_play(const DynamicObject& self) { return self.hold_time != 0 || (self.damage_flags & kDamageNeutralised); }

// The other object's state that takes it out of consideration; sos_counts keeps an SOS-emitting
// other in play.
bool other_exempt(const DynamicObject& self, const DynamicObject& other, bool sos_counts) {
    // A neutral object is passed over only by objects without a craft slot. Those with one,
    // numbered from 0, still consider it.
    if (other.neutral && self.craft_slot < 0) return true;
    if (!sos_counts && (other.damage_flags & kDamageNeutralised)) return true;
    // Being towed or held exempts the other whatever its SOS state.
    return other.towed_by != nullptr || other.hold_time != 0;
}

}  // namespace

bool DynamicObject::is_hostile(const RegionObject* other, uint8_t count_sos) const {
    // An object out of play is hostile to nobody, not even to those it has a hostile relation
    // with.
    if (!other || out_of_play(*this)) return false;
    // A personal grudge goes before the exemptions below, so it holds even while the other is
    // towed or neutral.
    for (const RelationNode& n : relations)
        if (n.other == other && n.hostile) return true;
    // An object that is not dynamic has none of these states and goes straight on to the caste
    // tests.
    if (const DynamicObject* o = other->as_dynamic(); o && other_exempt(*this, *o, count_sos != 0)) return false;
    // Insurgents and Terran Military are enemies in both directions, whatever the tables say.
    if (caste == kCasteInsurgent && other->caste == kCasteMilitary && other->race == kRaceTerran) return true;
    if (caste == kCasteMilitary && race == kRaceTerran && other->caste == kCasteInsurgent) return true;
    const uint8_t v = caste_attitude(caste, other->caste);
    // If this object's caste leaves it to the races, that answer is final and the other's caste
    // view is not asked.
    if (v == kCasteRaceDecides) return races_hostile(race, other->race);
    if (caste_is_hostile_value(v)) return true;
    // Hostility held by the other side alone is enough. Caste 1 holds nothing hostile toward caste
    // 6, but {6, 1, 6} makes it treat caste 6 as an enemy.
    const uint8_t w = caste_attitude(other->caste, caste);
    if (w == kCasteRaceDecides) return races_hostile(race, other->race);
    return caste_is_hostile_value(w);
}

bool DynamicObject::is_friendly(const RegionObject* other) const {
    if (!other || out_of_play(*this)) return false;
    // A hostile relation rules out friendship. One that is not hostile proves nothing, and the
    // tables decide.
    for (const RelationNode& n : relations)
        if (n.other == other && n.hostile) return false;
    // Here a neutralised other is exempt in every case, as there is no SOS option.
    if (const DynamicObject* o = other->as_dynamic(); o && other_exempt(*this, *o, false)) return false;
    const uint8_t v = caste_attitude(caste, other->caste);
    if (v == kCasteRaceDecides) return race_attitude(race, other->race) >= kRaceAllied;
    // Only this object's own view counts, while is_hostile also asks the other's. A pair may pass
    // both tests, so neither can stand in for the negation of the other.
    return caste_is_friendly_value(v);
}

RelationNode* DynamicObject::relation_add(RegionObject* other, uint8_t hostile) {
    DynamicObject* o = other ? other->as_dynamic() : nullptr;
    if (!o) return nullptr;
    // The other gets a matching entry only if it has none; one that exists keeps its hostile flag
    // as it was.
    if (!o->relation_find(this)) o->relations.push_front(RelationNode{this, hostile, 0, 0});
    if (RelationNode* mine = relation_find(other)) {
        // Hostility can be raised here but not withdrawn: a later call with 0 leaves the flag set.
        if (hostile) mine->hostile = 1;
        return mine;
    }
    relations.push_front(RelationNode{other, hostile, 0, 0});
    return &relations.front();
}

void spawn_cloak_roll(DynamicObject* craft) {
    if (!craft || !craft->object_data) return;
    const int type = craft->object_data->type_code;
    // Only objects of these two types ever roll for a cloak.
    if (type != 23 && type != 24) return;
    // The range test comes first because the caste is used as an index right after it.
    if (craft->caste >= kCasteCount || caste_aggression[craft->caste] <= 3) return;
    const int odds = craft->caste == 0 ? 5 : 3;
    // For draws spread over 0 to 32767 this is a chance of one in odds. With 5 the result is 0 up
    // to a draw of 6553, with 3 up to 10922.
    if (kvl::rand() * odds / 32768 != 0) return;
    craft->cloak_mode |= 0x06;
    craft->cloak = kCloakOn;
}
