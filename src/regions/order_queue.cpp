// The order and waypoint queues and the team map.
#include "regions/order_queue.h"

#include <bit>
#include <cstring>

#include "core/language.h"
#include "regions/region.h"
#include "world/dynamic.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/away.h"
#include "regions/jump.h"
#include "regions/route.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/terrain_ground.h"
#include "world/update.h"

namespace {

// A queue's index here is its queue number, which order_queue_number recovers from the address.
// The table is static, so pointers handed out stay valid for the whole run.
OrderQueue g_queues[kOrderQueueCount];
int8_t g_team_map[kTeamMapSize];
// Nobody is in a team before the first restart either.
const bool g_team_map_cleared = [] {
    // Static storage starts as zeros, which would put every crew index on queue 0. Filling the
    // bytes with 0xFF makes each int8_t read -1.
    std::memset(g_team_map, -1, sizeof g_team_map);
    return true;
}();

// The height a position entry is set at: the double with the bits 0x4097D00004F00000, a hair
// above 1524 (the saved games of older builds hold exactly this value).
const double kEntryHeight = std::bit_cast<double>(uint64_t{0x4097D00004F00000});

// The codes each queue group cycles through, in order.
constexpr uint8_t kCommandCodes[] = {201, 203, 210, 207, 209, 234, 231, 236, 233, 211, 202, 237};
constexpr uint8_t kFighterCodes[] = {201, 204, 203, 210, 207, 208, 205, 209, 236, 211, 202, 237};
constexpr uint8_t kShuttleCodes[] = {201, 209, 233, 215, 222, 223, 224, 225, 214, 218, 219,
                                     220, 221, 212, 235, 216, 213, 217, 211, 202, 237};
constexpr uint8_t kVehicleCodes[] = {201, 230, 204, 203, 210, 207, 208, 209, 211, 202, 237};
constexpr uint8_t kTeamCodes[] = {201, 204, 203, 210, 207, 208, 209, 211, 202, 237};

// A null codes pointer marks a queue that has no order codes; callers test it before using count.
struct CodeList {
    const uint8_t* codes = nullptr;
    int count = 0;
};

template <size_t N>
constexpr CodeList list_of(const uint8_t (&a)[N]) {
    return {a, static_cast<int>(N)};
}

// Queues 65 and 66, and the -1 that order_queue_number gives for a foreign pointer, fall through
// to the empty list.
CodeList codes_for(int queue) {
    if (queue == 0) return list_of(kCommandCodes);
    if (queue >= 1 && queue <= 16) return list_of(kFighterCodes);
    if (queue >= 17 && queue <= 32) return list_of(kShuttleCodes);
    if (queue >= 33 && queue <= 48) return list_of(kVehicleCodes);
    if (queue >= 49 && queue <= 64) return list_of(kTeamCodes);
    return {};
}

// Deleting a queue's only entry leaves current at -1 and so pulls reached down to -2; this brings
// it back to -1, the value for nothing completed.
void repair_reached(OrderQueue* q) {
    if (q->reached < -1) q->reached = -1;
}

// Copies the code, the kind and, by kind, the target or the position of slot from into slot to;
// the region and grounded values stay with their slot.
void move_entry(OrderQueue* q, int to, int from) {
    q->codes[to] = q->codes[from];
    q->kinds[to] = q->kinds[from];
    if (q->kinds[from] == kQueueEntryObject) q->targets[to] = q->targets[from];
    else q->positions[to] = q->positions[from];
}

bool valid_entry(const OrderQueue* q, int i) { return q && i >= 0 && i < kOrderQueueEntries; }

}  // namespace

OrderQueue* order_queue_table() { return g_queues; }
int8_t* order_team_map() { return g_team_map; }

// Subtracting the table's start gives the index: &g_queues[17] yields 17. A queue held outside the
// table yields -1, so it has no code list either.
int order_queue_number(const OrderQueue* q) {
    if (!q || q < g_queues || q >= g_queues + kOrderQueueCount) return -1;
    return static_cast<int>(q - g_queues);
}

// The craft slot decides first: an object with a slot past the table gets null and its crew index
// is not tried. Only without a slot does the crew index lead through the team map to a queue.
OrderQueue* order_queue_of(const DynamicObject& obj) {
    if (obj.craft_slot >= 0) return obj.craft_slot < kOrderQueueCount ? &g_queues[obj.craft_slot] : nullptr;
    if (obj.crew_index >= 0 && obj.crew_index < kTeamMapSize) {
        const int n = g_team_map[obj.crew_index];
        if (n >= 0 && n < kOrderQueueCount) return &g_queues[n];
    }
    return nullptr;
}

OrderQueue* order_queue_find(const DynamicObject& obj) {
    OrderQueue* q = order_queue_of(obj);
    if (!q) return nullptr;
    repair_reached(q);
    // A fresh entry from order_queue_insert has a code but no kind, so a craft's queue holding
    // just that entry still counts as absent here until a position or target is set.
    if (obj.craft_slot >= 0) return q->kinds[0] != kQueueEntryUnset ? q : nullptr;
    return q;  // a team's queue, even when empty
}

// Positions and targets keep their old values; they are harmless because readers look at kinds
// first, and that is unset now.
void order_queue_clear(OrderQueue* q) {
    if (!q) return;
    for (int i = 0; i < kOrderQueueEntries; ++i) {
        q->codes[i] = kOrderCodeEmpty;
        q->kinds[i] = kQueueEntryUnset;
        q->regions[i] = nullptr;
        q->grounded[i] = 0;
    }
    q->current = -1;
    q->reached = -1;
    q->wait_time = 0;
}

void order_queues_reset() {
    for (OrderQueue& q : g_queues) order_queue_clear(&q);
    std::memset(g_team_map, -1, sizeof g_team_map);
}

int order_queue_current(const OrderQueue* q) { return q ? q->current : -1; }

// The index is stored unchecked. Deleting, cycling and the two setters test the range themselves
// before they touch an entry.
void order_queue_current_set(OrderQueue* q, int i) {
    if (q) q->current = static_cast<int8_t>(i);
}

// Counting stops at the first empty code, so it relies on used entries being packed from slot 0,
// as insertion and deletion keep them.
int order_queue_count(const OrderQueue* q) {
    if (!q) return -1;
    int n = 0;
    while (n < kOrderQueueEntries && q->codes[n] != kOrderCodeEmpty) ++n;
    return n;
}

// Looks at the craft slot only: a person gets the empty code even when the team map gives that
// person a queue.
int order_queue_code(const DynamicObject& obj, int i) {
    if (obj.craft_slot < 0 || obj.craft_slot >= kOrderQueueCount || i < 0 || i >= kOrderQueueEntries)
        return kOrderCodeEmpty;
    return g_queues[obj.craft_slot].codes[i];
}

const char* order_code_name(int code) {
    // Codes 231 and 233..236 are named by plain texts, the rest through the language table.
    static const char* const kKeys[] = {
        "INFO_W_PROCEED",     "INFO_W_WAIT",        "INFO_WI_STRIKE",    "INFO_WI_INTERCEPT",
        "INFO_WI_CAP",        nullptr,              "INFO_WI_SAD",       "INFO_WI_SEAD",
        "INFO_WI_ESCORT",     "INFO_WI_PATROL",     "INFO_WI_REPEAT",    "INFO_WS_DEL_CARGO",
        "INFO_WS_DEL_TEAM",   "INFO_WS_DEL_DRN",    "INFO_WS_DEL_ATV",   "INFO_WS_COL_CARGO",
        "INFO_WS_COL_TEAM",   "INFO_WS_COL_DRN1",   "INFO_WS_COL_DRN2",  "INFO_WS_COL_DRN3",
        "INFO_WS_COL_DRN4",   "INFO_WS_COL_ATV1",   "INFO_WS_COL_ATV2",  "INFO_WS_COL_ATV3",
        "INFO_WS_COL_ATV4",   "INFO_WT_SAR",        "INFO_WT_RESUPPLY",  "INFO_WT_REFUEL",
        "INFO_WT_REPAIR",     "INFO_WT_EXTRACT",    nullptr,             "INFO_WT_COVERT",
        nullptr,              nullptr,              nullptr,             nullptr,
        "HALT (KEEP RADIO SILENCE)", "INFO_WP_SHUTDOWN", "INFO_WP_SILENT", "INFO_WP_TACTICAL",
        "INFO_WP_RESEARCH",   "INFO_WP_DETACH",     "INFO_WP_ORBIT",     "INFO_WP_DESTRUCT",
        "INFO_W_LAND"};
    switch (code) {
    case 231: return "MINELAY";
    case 233: return "TOW";
    case 234: return "DEFEND";
    case 235: return "CARGOSWEEP";
    case 236: return "MINESWEEP";
    default: break;
    }
    // The table starts at code 201, so 202 reads kKeys[1] and 245 the last key. Code 206 has a
    // null key and ends as unassigned, like 200.
    if (code >= 201 && code <= 245 && kKeys[code - 201]) return text_lookup(kKeys[code - 201]);
    return text_lookup("UNASSIGNED");
}

const char* order_queue_code_name(const OrderQueue* q, int i) {
    if (!valid_entry(q, i)) return order_code_name(kOrderCodeEmpty);
    return order_code_name(q->codes[i]);
}

const char* order_queue_current_name(const OrderQueue* q) {
    if (!q || q->current < 0) return "";
    return order_queue_code_name(q, q->current);
}

RegionObject* order_queue_target(OrderQueue* q, int i) {
    if (!valid_entry(q, i) || q->kinds[i] != kQueueEntryObject) return nullptr;
    return q->targets[i];
}

Vector3d order_queue_position(OrderQueue* q, const DynamicObject& obj, int i) {
    const int kind = valid_entry(q, i) ? q->kinds[i] : kQueueEntryUnset;
    // This start value is also the answer for an unset or invalid entry, and for an object entry
    // whose target is null.
    Vector3d p{0.0, 0.0, obj.position.z};
    if (kind == kQueueEntryPosition) p = q->positions[i];
    else if (kind == kQueueEntryObject && q->targets[i]) p = q->targets[i]->position;
    if (kind != kQueueEntryUnset && obj.region && obj.region->surface != 0 && q->grounded[i] == 0) {
        // The terrain glue answers 0 off its map or while no planet is entered: not a height yet.
        const float h = ground_height(p.x, p.y);
        p.z += h;
        // Zero leaves the flag clear, so a later call asks for the terrain height again.
        if (h != 0.0f) q->grounded[i] = 1;
    }
    // Only an object entry returns its own height. A position entry takes x and y from the queue
    // and z from obj, so the stored kEntryHeight does not show in the result.
    if (kind == kQueueEntryObject) return p;
    return {p.x, p.y, obj.position.z};
}

int order_queue_target_radius(const OrderQueue* q, int i) {
    if (valid_entry(q, i) && q->kinds[i] == kQueueEntryObject && q->targets[i])
        return static_cast<int>(q->targets[i]->radius);
    return 100;
}

// Moving entries up would push slot 7 off the end, so a used last slot refuses the insertion
// whatever the cursor is.
int order_queue_insert(OrderQueue* q) {
    if (!q || q->current >= kOrderQueueEntries - 1 || q->codes[kOrderQueueEntries - 1] != kOrderCodeEmpty) return -1;
    // With no current entry the new one goes to slot 0; used entries move up rather than being
    // overwritten.
    const int c = q->current;
    // Runs from the top down so that no entry is overwritten before it is copied. With current 1,
    // slots 7 to 3 take 6 to 2, and slot 2 becomes free for the new entry.
    for (int i = kOrderQueueEntries - 1; i > c + 1; --i) move_entry(q, i, i - 1);
    const int at = c + 1;
    q->codes[at] = kOrderCodeProceed;
    // The new entry has no place yet; order_queue_set_position or order_queue_set_target fills it
    // in through the cursor.
    q->kinds[at] = kQueueEntryUnset;
    q->current = static_cast<int8_t>(at);
    // Entries from the new one on count as not completed: inserting at 2 with reached 3 sets
    // reached to 1, so the new entry is the next one due.
    if (q->reached > q->current - 1) q->reached = static_cast<int8_t>(q->current - 1);
    return at;
}

// Works on the cursor's entry and does nothing when the cursor is outside the queue or on an empty
// slot.
void order_queue_delete(OrderQueue* q) {
    if (!q || q->current < 0 || q->current >= kOrderQueueEntries || q->codes[q->current] == kOrderCodeEmpty) return;
    for (int i = q->current; i < kOrderQueueEntries - 1; ++i) move_entry(q, i, i + 1);
    // The shift copies slot 7 into 6 but leaves 7 as it was, so it must be emptied or a full queue
    // would hold its last entry twice. The cursor then backs off an emptied slot: deleting entry 2
    // of three leaves it on 1.
    q->codes[kOrderQueueEntries - 1] = kOrderCodeEmpty;
    q->kinds[kOrderQueueEntries - 1] = kQueueEntryUnset;
    while (q->current >= 0 && q->codes[q->current] == kOrderCodeEmpty) --q->current;
    if (q->reached > q->current - 1) q->reached = static_cast<int8_t>(q->current - 1);
}

void order_queue_step(OrderQueue* q, bool forward) {
    if (!q) return;
    // The entry now due. It can be -1, since reached may be -2 after a deletion, hence the lower
    // bound in the test below.
    const int after = q->reached + 1;
    // Moving the cursor off a WAIT entry that is due restarts its wait counter.
    if (q->current == after && after >= 0 && after < kOrderQueueEntries && q->codes[after] == kOrderCodeWait)
        q->wait_time = 0;
    // Without a cursor either direction lands on slot 0, even when the queue is empty.
    if (q->current < 0) {
        q->current = 0;
        return;
    }
    if (forward) {
        const int next = q->current + 1;
        q->current = static_cast<int8_t>(next < kOrderQueueEntries && q->codes[next] != kOrderCodeEmpty ? next : 0);
    } else if (q->current > 0) {
        --q->current;
    } else {
        // Going back from the first entry wraps to the last used one: with three entries the
        // cursor becomes 2. An empty queue stays at 0.
        const int n = order_queue_count(q);
        q->current = static_cast<int8_t>(n > 0 ? n - 1 : 0);
    }
}

// The group comes from the queue's place in the table, so a queue outside it, or one without
// codes, is left unchanged.
void order_code_cycle(OrderQueue* q, bool forward) {
    if (!q || q->current < 0 || q->current >= kOrderQueueEntries) return;
    const CodeList list = codes_for(order_queue_number(q));
    if (!list.codes) return;
    uint8_t& code = q->codes[q->current];
    // The empty code is in none of the lists, so the search below would not find it; the first
    // press gives PROCEED instead.
    if (code == kOrderCodeEmpty) {
        code = kOrderCodeProceed;
        return;
    }
    for (int k = 0; k < list.count; ++k) {
        if (list.codes[k] != code) continue;
        // Adding count before subtracting one keeps the remainder from going negative. In the
        // fighters' list of 12, 237 steps forward to 201 (12 % 12 = 0) and 201 steps back to 237
        // (11 % 12 = 11). A code missing from the list stays as it is.
        code = list.codes[forward ? (k + 1) % list.count : (k + list.count - 1) % list.count];
        return;
    }
}

// The span views a constant table, so it remains valid and the caller frees nothing.
std::span<const uint8_t> order_queue_codes_allowed(int n) {
    const CodeList list = codes_for(n);
    return list.codes ? std::span<const uint8_t>(list.codes, static_cast<size_t>(list.count)) : std::span<const uint8_t>();
}

// Only x and y of position are used. The order code is kept, and clearing grounded makes the
// terrain height be looked up anew for the new point.
void order_queue_set_position(RegionRecord* region, OrderQueue* q, const Vector3d& position) {
    if (!q || q->current < 0 || q->current >= kOrderQueueEntries) return;
    const int c = q->current;
    q->regions[c] = region;
    q->kinds[c] = kQueueEntryPosition;
    q->positions[c] = {position.x, position.y, kEntryHeight};
    q->grounded[c] = 0;
}

// The queue keeps the bare pointer and does not own the target, so order_queues_object_gone has to
// run before the object is freed.
void order_queue_set_target(RegionRecord* region, OrderQueue* q, RegionObject* target) {
    if (!q || q->current < 0 || q->current >= kOrderQueueEntries) return;
    const int c = q->current;
    q->regions[c] = region;
    q->kinds[c] = kQueueEntryObject;
    q->targets[c] = target;
    q->grounded[c] = 0;
}

// Must be called while the object can still be read, since its position is copied into the
// entries. The scan ends at the first empty code, which is enough because used entries come first.
void order_queues_object_gone(const RegionObject* object) {
    if (!object) return;
    for (OrderQueue& q : g_queues) {
        for (int i = 0; i < kOrderQueueEntries && q.codes[i] != kOrderCodeEmpty; ++i) {
            if (q.kinds[i] != kQueueEntryObject || q.targets[i] != object) continue;
            q.kinds[i] = kQueueEntryPosition;
            q.positions[i] = object->position;
        }
    }
}

// The limit of 48 leaves the teams' queues, and the two without codes, out of reach.
void waypoints_clear(DynamicObject* obj) {
    if (obj && obj->craft_slot >= 0 && obj->craft_slot <= 48) order_queue_clear(&g_queues[obj->craft_slot]);
}

// Only the link from this crew index goes; the team's queue and its other members' links stay.
void crew_team_queue_free(int crew_index) {
    if (crew_index >= 0 && crew_index < kTeamMapSize) g_team_map[crew_index] = -1;
}
