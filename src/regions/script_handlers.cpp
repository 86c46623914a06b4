/*
 * Connects game events to the handlers in mission scripts and keeps the state word of each
 * scripted id. A trigger function updates the state bit where its event has one, goes over the
 * live objects, walks each script from guard to handler and gives matching handlers to the
 * interpreter. Script ids are resolved relative to the object whose script is being examined, so
 * one number can mean a different object in each script. The sensor search works differently: it
 * goes over one object's contacts and marks the fired trigger inside the script itself. The state
 * words and the current detection are shared by the whole world, so script_world_free must run
 * before another world uses them.
 */
#include "regions/script_handlers.h"

#include <array>
#include <vector>

#include "core/game_log.h"
#include "platform/bytes.h"
#include "regions/mission.h"
#include "regions/region.h"
#include "regions/script_code.h"
#include "regions/timeline.h"
#include "regions/visitors.h"
#include "world/class.h"
#include "world/dynamic.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/objects.h"
#include "regions/script_move.h"

namespace {

// Indexed by the script id itself, without subtracting a base. Writers check the id first, so
// entries below 2048 stay 0.
std::array<uint16_t, 4096> g_states{};

// The detector and its offset are set only while a detection handler runs. The detected object
// stays set after the run, so id 4116 keeps naming it until the next detection, a forget or a
// reset.
DynamicObject* g_detector = nullptr;
int32_t g_detector_offset = -1;
RegionObject* g_detected = nullptr;

int16_t i16_at(const uint8_t* p) { return static_cast<int16_t>(plat::le16(p)); }
int32_t i32_at(const uint8_t* p) { return static_cast<int32_t>(plat::le32(p)); }

const uint8_t* script_begin(const DynamicObject& o) { return o.script.data(); }
const uint8_t* script_end(const DynamicObject& o) { return o.script.data() + o.script.size(); }

// The range test comes before the subtraction, which therefore can't go negative. With the default
// of one byte, the end position itself is refused.
bool inside(const DynamicObject& o, const uint8_t* p, size_t bytes = 1) {
    return p && p >= script_begin(o) && p <= script_end(o) && static_cast<size_t>(script_end(o) - p) >= bytes;
}

bool id_in_range(int id) { return id >= kScriptIdFirst && id <= kScriptIdLast; }

// The first scenario guard of the script: the one the placement found, else the first byte 19
// met stepping from the start.
const uint8_t* first_guard(const DynamicObject& o) {
    // The stored position is checked again before use: it must lie in the script and still hold a
    // guard byte.
    if (inside(o, o.script_first_handler) && *o.script_first_handler == kScriptGuard) return o.script_first_handler;
    const uint8_t* end = script_end(o);
    for (const uint8_t* p = o.script.empty() ? nullptr : script_begin(o); p; p = script_instruction_next(p, end))
        if (*p == kScriptGuard) return p;
    return nullptr;
}

// Examines the item at p: enters or passes scenario guards and block ends until a handler, which
// is returned; null when the walk ends.
const uint8_t* walk_from(const DynamicObject& o, const uint8_t* p) {
    // Each pass either returns or moves p forward, so the loop ends at the script's end at the
    // latest.
    while (inside(o, p)) {
        switch (*p) {
        case kScriptGuard: {
            if (!inside(o, p, 5)) return nullptr;
            const int16_t scenario = i16_at(p + 1);
            const int16_t length = i16_at(p + 3);
            // Scenario 0 holds at all times. Entering a block skips the guard's five bytes:
            // opcode, scenario number and length.
            if (scenario == 0 || scenario == acm_scenario_number()) {
                p += 5;
            } else {
                if (length < 2) return nullptr;  // the walk would not move
                // The length counts from the guard's opcode through the closing byte 44, so this
                // lands on that byte. A guard at offset 10 with length 20 fills 10 to 29, and the
                // walk goes on at 29.
                p += length - 1;
            }
            break;
        }
        case kScriptGuardEnd:
            // Blocks must follow each other directly. Any other byte after a closing 44 ends the
            // walk, even if a guard stands further on.
            if (!inside(o, p + 1) || p[1] != kScriptGuard) return nullptr;
            ++p;
            break;
        case kScriptEnd:
            return nullptr;
        default:
            // A handler needs at least its opcode and length readable, because script_handler_next
            // reads both to find the one after it.
            return inside(o, p, 3) ? p : nullptr;
        }
    }
    return nullptr;
}

// The live objects of every live region, region by region, in list order (taken before any
// handler runs, so handlers that change the lists do not disturb the round).
std::vector<DynamicObject*> live_objects() {
    std::vector<DynamicObject*> out;
    for (RegionRecord* r = region_live_head(); r; r = r->next_live) {
        for (RegionObject* o = r->objects; o; o = o->next)
            if (DynamicObject* d = o->as_dynamic()) out.push_back(d);
        // A record that links to itself counts as the end of the list; without this test the loop
        // would not finish.
        if (r->next_live == r) break;
    }
    return out;
}

// Handlers of the object with the trigger, in walk order, whose fixed operands lie in the script.
template <typename F>
void each_handler(DynamicObject& o, uint8_t trigger, F&& f) {
    if (o.script.empty()) return;
    const uint8_t* end = script_end(o);
    for (const uint8_t* p = script_handlers_first(o); p; p = script_handler_next(o, p)) {
        // A size of 0 means the operands would run past the script's end. Skipping such a handler
        // here lets the callbacks read operands without their own bounds checks.
        if (*p != trigger || script_instruction_size(p, static_cast<size_t>(end - p)) == 0) continue;
        if (!f(p)) return;
    }
}

// The first handler of the trigger for which pred holds, or null.
template <typename F>
const uint8_t* first_handler(DynamicObject& o, uint8_t trigger, F&& pred) {
    const uint8_t* found = nullptr;
    each_handler(o, trigger, [&](const uint8_t* p) {
        if (!pred(p)) return true;
        found = p;
        return false;
    });
    return found;
}

// The offset is in bytes after the three bytes of opcode and length, so the second 16-bit operand
// is at 2, not 1.
int16_t operand(const uint8_t* handler, int at = 0) { return i16_at(handler + 3 + at); }

void target_forget(DynamicObject& p, const DynamicObject* x) {
    if (p.attack_target == x) p.attack_target = nullptr;
}

// Values wrap at 32, so 33 shares bit 1 with value 1.
int race_caste_bit(int value) { return 1 << (value % 32); }

// Whether a detect-by-criteria trigger at p detects the contact.
bool criteria_match(DynamicObject& o, const uint8_t* p, const DynamicObject& contact) {
    // Two masks and five counts come first, then one list of 16-bit entries from byte 21 in the
    // order ids, reserved, classes, stores. An id or a carried store is enough for a match by
    // itself; otherwise race, caste and class must all agree.
    const uint32_t race_mask = static_cast<uint32_t>(i32_at(p + 3));
    const uint32_t caste_mask = static_cast<uint32_t>(i32_at(p + 7));
    const int n = i16_at(p + 11);
    const int ids = i16_at(p + 13), reserved = i16_at(p + 15), classes = i16_at(p + 17), stores = i16_at(p + 19);
    // Counts that do not add up to the list match nothing.
    if (n < 0 || ids < 0 || reserved < 0 || classes < 0 || stores < 0 || ids + reserved + classes + stores > n)
        return false;
    const uint8_t* list = p + 21;
    for (int i = 0; i < ids; ++i)
        if (script_id_match(&o, &contact, i16_at(list + 2 * i))) return true;
    // With 2 ids, 1 reserved entry and 1 class, the classes start at byte 27 and the stores at
    // byte 29.
    const uint8_t* class_list = list + 2 * (ids + reserved);
    const uint8_t* store_list = class_list + 2 * classes;
    if (!contact.stores.empty())
        for (int i = 0; i < stores; ++i)
            for (const StoreEntry& s : contact.stores)
                if (s.count > 0 && s.kind == i16_at(store_list + 2 * i)) return true;
    // With both masks 0 nothing is left to match on, and the class list is not consulted. When
    // just one mask is 0, that mask places no limit.
    if (race_mask == 0 && caste_mask == 0) return false;
    if (race_mask && !(race_mask & static_cast<uint32_t>(race_caste_bit(contact.race)))) return false;
    if (caste_mask && !(caste_mask & static_cast<uint32_t>(race_caste_bit(contact.caste)))) return false;
    // Without classes, the masks alone decide, but only if there are no reserved entries either;
    // with reserved entries and no classes the result is no match.
    if (classes == 0 && reserved == 0) return true;
    const int class_id = contact.class_record ? contact.class_record->class_id : -1;
    for (int i = 0; i < classes; ++i)
        if (i16_at(class_list + 2 * i) == class_id) return true;
    return false;
}

void criteria_trace(DynamicObject& o, const uint8_t* p) {
    game_log_printf("%s searching in:\n", object_name_long(&o));
    const int n = i16_at(p + 11), ids = i16_at(p + 13);
    for (RegionObject* c : o.contacts) {
        if (!c) continue;
        bool hit = false;
        // The asterisk reflects the id list alone, so a contact that matches by race, class or
        // store is logged without one.
        for (int i = 0; i < ids && i < n; ++i) hit = hit || script_id_match(&o, c, i16_at(p + 21 + 2 * i));
        game_log_printf("%s(%d)%c\n", object_name_long(c), object_script_id(c), hit ? '*' : ' ');
    }
    game_log_printf("for:\n");
    for (int i = 0; i < ids && i < n; ++i) game_log_printf("%d\n", i16_at(p + 21 + 2 * i));
}

}  // namespace

// ---- Script ids ----

int object_script_id(const RegionObject* obj) {
    if (!obj) return 0xFFFF;
    // The region's structure table is searched first, so an object listed there goes by its place
    // in it even if it is dynamic. With a base of 100, the third entry has id 102.
    if (obj->region)
        for (size_t i = 0; i < obj->region->structures.size(); ++i)
            if (obj->region->structures[i].object == obj) return obj->region->structure_base + static_cast<int>(i);
    if (const DynamicObject* d = obj->as_dynamic()) return d->script_id != 0 ? d->script_id : d->script_group;
    return 0xFFFF;
}

// Id 0 and a null candidate match nothing, not even "any". "Any" leaves out the owner itself.
bool script_id_match(const DynamicObject* owner, const RegionObject* candidate, int id) {
    if (!candidate || id == 0) return false;
    const DynamicObject* d = candidate->as_dynamic();
    switch (id) {
    case kScriptIdSelf: return candidate == owner;
    case kScriptIdAny: return candidate != owner;
    case kScriptIdFleet: return d && d->craft_slot >= 0;
    case kScriptIdHome: return owner && candidate == owner->home;
    case kScriptIdLeader: return owner && candidate == owner->leader;
    case kScriptIdTarget: return owner && candidate == owner->order_target;
    case kScriptIdDetected: return candidate == g_detected;
    case kScriptIdDisabled: return d && d->disabled != 0;
    case kScriptIdSos: return d && (d->damage_flags & kDamageNeutralised) != 0;
    default: break;
    }
    // Ids up to 4095 are compared with the one id the object goes by, which is its group only when
    // its script id is 0. Negative ids and unnamed ids above 4095 are compared with the group
    // directly, so several objects can match.
    if (id >= 1 && id <= kScriptIdLast) return object_script_id(candidate) == id;
    return d && d->script_group == id;
}

bool script_id_present(int16_t script_id) { return (script_state_word(script_id) & kScriptPresent) != 0; }

bool object_present(const DynamicObject* obj) {
    if (!obj || !obj->region || !obj->is_live()) return false;
    return (script_state_word(object_script_id(obj)) & kScriptPresent) != 0;
}

// ---- State words ----

uint16_t script_state_word(int id) { return id_in_range(id) ? g_states[static_cast<size_t>(id)] : 0; }

namespace {
// Returns 0 for "no state word", which callers test before indexing. Id 4096 for an owner with
// script id 2050 gives 2050; an id that finds no object becomes 0xFFFF, which is out of range and
// so gives 0.
int state_id(DynamicObject* owner, int id) {
    if (id_in_range(id)) return id;
    if (id == 0) return 0;
    const int own = object_script_id(script_object_find(owner, id));
    return id_in_range(own) ? own : 0;
}
}  // namespace

void script_state_set(DynamicObject* owner, int id, uint16_t bits) {
    if (const int s = state_id(owner, id)) g_states[static_cast<size_t>(s)] |= bits;
}
void script_state_clear(DynamicObject* owner, int id, uint16_t bits) {
    if (const int s = state_id(owner, id)) g_states[static_cast<size_t>(s)] &= static_cast<uint16_t>(~bits);
}
bool script_state_test(DynamicObject* owner, int id, uint16_t bits) {
    const int s = state_id(owner, id);
    return s != 0 && (g_states[static_cast<size_t>(s)] & bits) != 0;
}
void script_state_set_object(const RegionObject* obj, uint16_t bits) {
    const int s = object_script_id(obj);
    if (id_in_range(s)) g_states[static_cast<size_t>(s)] |= bits;
}
void script_state_clear_object(const RegionObject* obj, uint16_t bits) {
    const int s = object_script_id(obj);
    if (id_in_range(s)) g_states[static_cast<size_t>(s)] &= static_cast<uint16_t>(~bits);
}
void script_states_clear() { g_states.fill(0); }

// ---- Handler walk ----

const uint8_t* script_handlers_first(const DynamicObject& obj) { return walk_from(obj, first_guard(obj)); }

// Handler and guard lengths count from different places. A handler at offset 40 with length 12
// ends at 52, so the walk resumes at 53. For a guard the step is one less than its length and
// lands on the closing 44, which skips the whole block.
const uint8_t* script_handler_next(const DynamicObject& obj, const uint8_t* p) {
    if (!inside(obj, p, 3)) return nullptr;
    const int16_t length = i16_at(p + 1);
    if (*p == kScriptGuard) return length < 2 ? nullptr : walk_from(obj, p + length - 1);
    if (length < 0) return nullptr;
    return walk_from(obj, p + 1 + length);
}

// ---- Triggers ----

void trigger_start_fire(DynamicObject* obj) {
    if (!obj || (obj->state_bits & kStateScriptStarted)) return;
    // Set before the handler runs, so a start fired again from inside it does nothing. It is set
    // even when the script has no start handler.
    obj->state_bits |= kStateScriptStarted;
    if (const uint8_t* h = first_handler(*obj, kTriggerStart, [](const uint8_t*) { return true; }))
        script_handler_run(obj, h);
}

void trigger_placed_fire(DynamicObject* obj) {
    if (!obj) return;
    if (const uint8_t* h = first_handler(*obj, kTriggerPlaced, [](const uint8_t*) { return true; }))
        script_handler_run(obj, h);
}

void user_event_signal(int16_t n) {
    for (DynamicObject* o : live_objects()) {
        // Matches are collected before any of them runs, so what the first handler does can't
        // change which handlers of this object are chosen. The other triggers that run several
        // handlers do the same.
        std::vector<const uint8_t*> run;
        each_handler(*o, kTriggerUserEvent, [&](const uint8_t* p) {
            if (operand(p) == n) run.push_back(p);
            return true;
        });
        for (const uint8_t* p : run) script_handler_run(o, p);
    }
}

void trigger_arrival_fire(DynamicObject* obj) {
    if (!obj) return;
    // Set before the round, so conditions in the arrival handlers already see the object as
    // present.
    script_state_set_object(obj, kScriptPresent);
    for (DynamicObject* q : live_objects())
        if (const uint8_t* h = first_handler(*q, kTriggerArrival,
                                             [&](const uint8_t* p) { return script_id_match(q, obj, operand(p)); }))
            script_handler_run_from(obj, *q, h);
}

void trigger_departure_fire(DynamicObject* obj) {
    if (!obj) return;
    script_state_clear_object(obj, kScriptPresent);
    // The object's own handler runs first, and the round below skips it, so it isn't run twice if
    // it is still in a live list.
    if (const uint8_t* h = first_handler(*obj, kTriggerDeparture,
                                         [&](const uint8_t* p) { return script_id_match(obj, obj, operand(p)); }))
        script_handler_run(obj, h);
    for (DynamicObject* p : live_objects()) {
        if (p == obj) continue;
        // Done whether or not p has a departure handler, so that no live object keeps the
        // departing one as its attack target.
        target_forget(*p, obj);
        if (const uint8_t* h = first_handler(*p, kTriggerDeparture,
                                             [&](const uint8_t* q) { return script_id_match(p, obj, operand(q)); }))
            script_handler_run(p, h);
    }
}

void trigger_hit_fire(DynamicObject* obj) {
    if (!obj) return;
    script_state_set_object(obj, kScriptHit);
    if (const uint8_t* h =
            first_handler(*obj, kTriggerHit, [&](const uint8_t* p) { return script_id_match(obj, obj, operand(p)); }))
        script_handler_run(obj, h);
    for (DynamicObject* p : live_objects()) {
        if (p == obj) continue;
        if (const uint8_t* h =
                first_handler(*p, kTriggerHit, [&](const uint8_t* q) { return script_id_match(p, obj, operand(q)); }))
            script_handler_run(p, h);
    }
}

void trigger_attacked_fire(DynamicObject* obj) {
    if (!obj) return;
    // Unlike a hit, this sets no state bit, and the attacked object takes its turn in list order.
    for (DynamicObject* p : live_objects())
        if (const uint8_t* h = first_handler(*p, kTriggerAttacked,
                                             [&](const uint8_t* q) { return script_id_match(p, obj, operand(q)); }))
            script_handler_run(p, h);
}

void trigger_damage_fire(DynamicObject* obj, int old_low, int new_low) {
    if (!obj || !obj->region) return;
    std::vector<DynamicObject*> here;
    for (RegionObject* o = obj->region->objects; o; o = o->next)
        if (DynamicObject* d = o->as_dynamic()) here.push_back(d);
    for (DynamicObject* p : here) {
        const uint8_t* h = first_handler(*p, kTriggerDamage, [&](const uint8_t* q) {
            const int threshold = static_cast<int8_t>(q[5]);
            // Fires only on the hit that crosses the threshold. With a threshold of 50, a drop
            // from 80 to 50 fires; a further drop from 50 to 40 does not, because the old value is
            // no longer above it.
            return script_id_match(p, obj, operand(q)) && new_low <= threshold && threshold < old_low;
        });
        if (h) {
            script_handler_run(p, h);
            // One handler for each call: objects later in the region's list get no turn, even if
            // their thresholds were crossed too.
            return;
        }
    }
}

void trigger_destroyed_fire(DynamicObject* obj, RegionObject* culprit) {
    if (!obj) return;
    script_state_set_object(obj, kScriptDestroyed);
    // The destroyed object is put in front by hand, so its own handlers run first and run even if
    // it is in no live list any more.
    std::vector<DynamicObject*> order{obj};
    for (DynamicObject* q : live_objects())
        if (q != obj) order.push_back(q);
    for (DynamicObject* q : order) {
        if (q != obj) target_forget(*q, obj);
        std::vector<const uint8_t*> run;
        each_handler(*q, kTriggerDestroyed, [&](const uint8_t* p) {
            const int killer = operand(p, 2);
            // "Any" is tested separately because script_id_match refuses a null culprit and the
            // owner itself. With this test, a handler for any killer also runs when no culprit is
            // known.
            if ((killer == kScriptIdAny || script_id_match(q, culprit, killer)) && script_id_match(q, obj, operand(p)))
                run.push_back(p);
            return true;
        });
        for (const uint8_t* p : run) script_handler_run(q, p);
    }
}

void trigger_reach_fire(DynamicObject& obj, int16_t n) {
    if (n < 0 || n == obj.reach_id) return;
    // Recorded before the handlers run, so a repeated signal for the same waypoint is dropped even
    // when it comes from one of them. Reaching a different id in between lets the first one fire
    // again.
    obj.reach_id = n;
    game_log_printf("signalling reach id: %d for %s\n", n, object_name_long(&obj));
    std::vector<const uint8_t*> run;
    each_handler(obj, kTriggerReach, [&](const uint8_t* p) {
        if (operand(p) == n) run.push_back(p);
        return true;
    });
    for (const uint8_t* p : run) script_handler_run(&obj, p);
}

void trigger_region_entry_fire(DynamicObject* obj, int r) {
    if (!obj) return;
    if (const uint8_t* h = first_handler(*obj, kTriggerRegionEntry, [&](const uint8_t* p) { return operand(p) == r; }))
        script_handler_run(obj, h);
}

void trigger_docked_fire(DynamicObject* obj, int host) {
    if (!obj) return;
    // The docked bit is set even for a negative host, which names no host and runs no handler.
    script_state_set_object(obj, kScriptDocked);
    if (host < 0) return;
    const uint8_t* h = first_handler(*obj, kTriggerDocked, [](const uint8_t*) { return true; });
    if (h && operand(h) == host) script_handler_run(obj, h);
}

namespace {
// Objects that do not count for a region's clearness: behaviour flag 0x4000 without type code 10.
bool clear_ignores(const DynamicObject& d) {
    return d.object_data && (d.object_data->behaviour_flags & 0x4000) && d.object_data->type_code != 10;
}

// An unknown region is not clear, while one without any objects is. Hostility is asked in both
// directions, so a one-sided enemy is enough to keep the region from being clear.
bool region_clear_for(const DynamicObject& o, int r) {
    RegionRecord* region = region_at(r);
    if (!region) return false;
    for (RegionObject* x = region->objects; x; x = x->next) {
        const DynamicObject* d = x->as_dynamic();
        if (!d || d == &o || clear_ignores(*d)) continue;
        if (d->is_hostile(&o, 0) || o.is_hostile(d, 0)) return false;
    }
    return true;
}
}  // namespace

// Nothing records that a handler has run, so it runs on each call for as long as its region stays
// clear.
void trigger_region_clear_fire() {
    for (DynamicObject* o : live_objects()) {
        std::vector<const uint8_t*> run;
        each_handler(*o, kTriggerRegionClear, [&](const uint8_t* p) {
            if (region_clear_for(*o, operand(p))) run.push_back(p);
            return true;
        });
        for (const uint8_t* p : run) script_handler_run(o, p);
    }
}

// ---- Detection ----

DynamicObject* script_detector() { return g_detector; }
int32_t script_detector_offset() { return g_detector_offset; }
RegionObject* script_detected() { return g_detected; }

// Detector and detected object are tested separately, since the object may be either one. The
// offset is reset with the detector because it only has meaning within that object's script.
void script_detection_forget(const RegionObject* obj) {
    if (!obj) return;
    if (g_detector == obj) {
        g_detector = nullptr;
        g_detector_offset = -1;
    }
    if (g_detected == obj) g_detected = nullptr;
}

void script_detection_reset() {
    g_detector = nullptr;
    g_detector_offset = -1;
    g_detected = nullptr;
}

void script_world_free() {
    visitors_free();
    script_states_clear();
    script_detection_reset();
    script_strings_free();
    script_frame_begin();  // no script of the old world keeps its spent steps
}

void detection_rearm(DynamicObject* obj, int32_t offset) {
    if (!obj || offset < 0 || static_cast<size_t>(offset) >= obj->script.size()) return;
    uint8_t& b = obj->script[static_cast<size_t>(offset)];
    // Each fired opcode is its armed one plus 1, so subtracting 1 turns 29 back into 28 and 31
    // into 30. Checking the value first keeps a wrong offset from altering other bytes.
    if (b == kTriggerDetectCriteriaFired || b == kTriggerDetectIdFired) --b;
}

// Handlers are tried in script order, and for each one the contacts in list order, so an earlier
// handler wins even if a later one would match a nearer place in the contact list.
void sensor_search(DynamicObject* obj) {
    if (!obj || obj->script.empty()) return;
    DynamicObject& o = *obj;
    const uint8_t* end = script_end(o);
    for (const uint8_t* p = script_handlers_first(o); p; p = script_handler_next(o, p)) {
        if ((*p != kTriggerDetectId && *p != kTriggerDetectCriteria) ||
            script_instruction_size(p, static_cast<size_t>(end - p)) == 0)
            continue;
        if (*p == kTriggerDetectCriteria && game_log_level() > 3) criteria_trace(o, p);
        DynamicObject* found = nullptr;
        for (RegionObject* c : o.contacts) {
            DynamicObject* d = c ? c->as_dynamic() : nullptr;
            if (!d) continue;
            if (*p == kTriggerDetectId ? script_id_match(&o, d, operand(p)) : criteria_match(o, p, *d)) {
                found = d;
                break;
            }
        }
        if (!found) continue;
        const auto offset = static_cast<int32_t>(p - script_begin(o));
        // Marking the trigger as fired takes it out of later scans until detection_rearm restores
        // it. It is written before the handler runs, so a rearm made by the handler itself is not
        // overwritten.
        o.script[static_cast<size_t>(offset)] = static_cast<uint8_t>(*p + 1);
        // p points into the bytes just changed, so it now reads the fired opcode, and that is the
        // one to compare with here.
        if (*p == kTriggerDetectIdFired)
            game_log_printf("%s detected %s as id:%d)\n", object_name_long(&o), object_name_long(found), operand(p));
        else
            game_log_printf("%s detected %s\n", object_name_long(&o), object_name_long(found));
        // Set around the run so the handler's actions can find which trigger to rearm and what id
        // 4116 names.
        g_detector = &o;
        g_detector_offset = offset;
        g_detected = found;
        script_handler_run(&o, p);
        g_detector = nullptr;
        g_detector_offset = -1;
        // Ends the scan after one detection; other armed handlers wait for the next call.
        return;
    }
}

ScriptServices& script_services() {
    // Created on the first call, so start-up code can fill it in without depending on the order in
    // which globals are initialised.
    static ScriptServices services;
    return services;
}
