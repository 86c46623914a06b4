/*
 * Changes the gamer record's experience, finances and medal tally when an object is destroyed,
 * delivered or captured. The three reward functions are separate entry points: each reads the
 * object's type code, weighs the object against the player's caste or the command craft, and adds
 * table or fixed amounts straight to gamer. Without a gamer record they do nothing. The state kept
 * here between calls is capture_count, which picks the capture bonus.
 */
#include "world/kills.h"

#include <algorithm>

#include "core/flight_state.h"
#include "player/player.h"
#include "regions/region.h"
#include "world/alliance.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"

int32_t capture_count = 0;

namespace {

// Kill amounts by type code: the Gammulan, Insurgent, enemy-or-friend and patrol columns.
struct KillRow {
    // h is added for a hostile object and subtracted for a friendly one; p is only ever
    // subtracted.
    int16_t type, g, i, h, p;
};
constexpr KillRow kKillTable[] = {
    {3, 10, 10, 10, 10},          {8, 15, 10, 10, 15},       {9, 15, 10, 10, 15},      {11, 15, 15, 10, 25},
    {13, 10, 10, 15, 25},         {14, 25, 25, 20, 15},      {15, 150, 100, 75, 115},  {17, 75, 75, 65, 100},
    {18, 25, 25, 15, 25},         {19, 15, 15, 10, 15},      {21, 25, 10, 20, 30},     {22, 25, 15, 10, 15},
    {23, 250, 175, 150, 225},     {24, 1000, 750, 650, 975}, {25, 250, 175, 200, 300}, {26, 5000, 3500, 2000, 3000},
};

// Delivery amounts by type code and column A..D: experience and finances.
struct DeliveryCell {
    int32_t experience;
    int64_t finances;
};
constexpr DeliveryCell kDeliveryTable[4][4] = {
    {{50, 2500}, {35, 1500}, {25, 1000}, {50, 2500}},
    {{35, 1000}, {25, 750}, {20, 500}, {50, 750}},
    {{100, 15000}, {65, 10000}, {55, 7500}, {100, 15000}},
    {{500, 150000}, {350, 100000}, {250, 75000}, {250, 100000}},
};

const KillRow* kill_row(int type) {
    for (const KillRow& r : kKillTable)
        if (r.type == type) return &r;
    return nullptr;
}

// Code 0 matches no kill row, delivery type or capture type, so an object without data earns
// nothing by type.
int type_code(const DynamicObject& o) { return o.object_data ? o.object_data->type_code : 0; }
int16_t region_index(const DynamicObject& o) { return o.region ? o.region->index : -1; }
int player_caste() { return PlayerCraft ? PlayerCraft->caste : -1; }

void add_experience(int32_t amount) {
    if (gamer) gamer->Experience += amount;
}

}  // namespace

bool in_patrol_zones(int16_t index, const DynamicObject* obj) {
    if (!obj) return false;
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size;
    // the array size caps the other end.
    const size_t n = std::min<size_t>(static_cast<size_t>(std::max<int16_t>(obj->patrol_region_count, 0)),
                                      obj->patrol_regions.size());
    for (size_t i = 0; i < n; ++i)
        if (obj->patrol_regions[i] == index) return true;
    return false;
}

void kill_consequences(DynamicObject* o, RegionObject* culprit) {
    if (!o || !gamer) return;
    const DynamicObject& command = fleet_craft(kSlotCommandCraft);
    const int caste = player_caste();
    const bool in_zones = in_patrol_zones(region_index(*o), &command);
    const KillRow* row = kill_row(type_code(*o));
    // 1. A Diplomat dies near the player of the law.
    const bool near = (PlayerCraft && o->region && o->region == PlayerCraft->region) || in_zones;
    // The culprit and the kill row play no part here: the loss applies whoever fired, and it
    // replaces every later step.
    if (near && (caste == kCasteMilitary || caste == kCastePolice) && o->caste == kCasteDiplomat) {
        add_experience(-5000);
        return;
    }
    // 2. The fleet's kill.
    const DynamicObject* c = culprit ? culprit->as_dynamic() : nullptr;
    // The first matching relation ends the function even when the type has no row. For type 15, a
    // Gammulan adds 150, a hostile object 75, and a friendly one costs 75. The patrol loss below
    // therefore falls on friendly objects the fleet did not kill.
    if (c && c->craft_slot >= 0) {
        if (o->race == kRaceGammulan) {
            if (row) add_experience(row->g);
            return;
        }
        if (o->caste == kCasteInsurgent && caste != kCasteInsurgent) {
            if (row) add_experience(row->i);
            return;
        }
        if (o->is_hostile(&command, 0)) {
            if (row) add_experience(row->h);
            return;
        }
        if (o->is_friendly(&command)) {
            if (row) add_experience(-row->h);
            return;
        }
    }
    // 3. Patrol duty.
    if (caste == kCasteMilitary && in_zones && o->is_friendly(&command) && row) add_experience(-row->p);
}

void delivery_reward(DynamicObject* o) {
    if (!o || !gamer) return;
    const int type = type_code(*o);
    if (type < 21 || type > 24) return;
    const int caste = player_caste();
    const DynamicObject& command = fleet_craft(kSlotCommandCraft);
    int column;
    // Order matters: for a military player a Gammulan object pays column 0 even when it is also
    // hostile, and the low-integrity column is reached only by objects that are not hostile.
    if (caste == kCasteMilitary && o->race == kRaceGammulan) column = 0;
    else if (caste == kCasteMilitary && o->caste == kCasteInsurgent) column = 1;
    else if (o->is_hostile(&command, 0)) column = 2;
    else if (o->integrity_low <= 15) column = 3;
    else return;
    // The type check above keeps the row within 0 to 3. A type 23 object in column 2 reads row 2:
    // 55 experience and 7500 finances.
    const DeliveryCell& cell = kDeliveryTable[type - 21][column];
    gamer->Experience += cell.experience;
    gamer->Finances += cell.finances;
}

void capture_reward(DynamicObject* o) {
    if (!o || !gamer || !PlayerCraft || type_code(*o) != 26) return;
    const int caste = PlayerCraft->caste;
    const int race = PlayerCraft->race;
    const bool medals = caste != kCasteRaider && caste != kCasteMercenary && caste != kCasteCriminal;
    // Hostility must hold in both directions; otherwise nothing is paid and capture_count stays as
    // it is.
    if (!race_caste_hostile(o->race, o->caste, race, caste) || !race_caste_hostile(race, caste, o->race, o->caste))
        return;
    auto medal = [&](int kind) {
        if (medals) ++gamer->Tally[static_cast<size_t>(kind)];
    };
    gamer->Experience += 5000;
    medal(6);
    // The bonus comes on top of the base 5000, so the third capture brings 15000 in all. Counts
    // without a case, such as 4 or 11, bring the base alone.
    switch (++capture_count) {
    case 3: gamer->Experience += 10000; medal(5); break;
    case 6: gamer->Experience += 20000; medal(3); break;
    case 9: gamer->Experience += 30000; medal(1); break;
    case 10:
        gamer->Experience += 50000;
        if (gamer->Career == 0) medal(0);
        break;
    default: break;
    }
}
