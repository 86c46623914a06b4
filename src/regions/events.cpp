/*
 * Keeps timed events in a singly linked list sorted by due minute, fires those that have fallen
 * due, and writes and reads the list for the saved game. Nodes are built on the heap and enter the
 * list through event_insert, which keeps the order; events_fire takes them from the head, passes
 * each to event_dispatch and deletes it. Loading instead appends nodes in the order they were
 * saved. The list owns its nodes but merely points at objects and generators, so an object's
 * events have to be removed before the object is destroyed.
 */
#include "regions/events.h"

#include <string>

#include "core/frame_clock.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "regions/mission.h"
#include "regions/region.h"
#include "player/pl_log.h"
#include "core/types.h"
#include "world/collision.h"
#include "world/npc_weapons.h"
#include "regions/script_handlers.h"
#include "world/info_services.h"
#include "world/formation.h"
#include "world/dyn_ai.h"
#include "world/tow_dock.h"
#include "world/dynamic.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/script_handlers.h"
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

EventNode* event_queue = nullptr;

namespace {

// The minute being fired while events_fire runs (events re-queued from there count from it).
bool g_firing = false;
int32_t g_firing_now = 0;

std::string now_text() { return game_time_text(Clock.game_minutes); }

// The key an object's event is saved under: its script id, else its second id.
int16_t object_key(const RegionObject* o) {
    // A null object, or one that is not dynamic, has key 0.
    const DynamicObject* d = o ? o->as_dynamic() : nullptr;
    if (!d) return 0;
    return d->script_id != 0 ? d->script_id : d->script_group;
}

// Does not return, so a caller frees what it holds first. quiet suppresses just the log line;
// GameExit is thrown either way.
[[noreturn]] void load_fatal(std::string_view file, const std::string& what, bool quiet = false) {
    if (!quiet) game_log_printf("%s", what.c_str());
    throw GameExit(what + (file.empty() ? std::string() : "(" + std::string(file) + ")\n"), 1);
}

}  // namespace

const char* event_type_name(uint32_t type) {
    switch (type) {
    case kEventRegionUpdate: return "Region Update";
    case kEventReach: return "Reach";
    case kEventAG: return "AG";
    case kEventOneOff: return "one-off";
    case kEventResupply: return "Resupply";
    case kEventCyclic: return "Cyclic";
    case kEventRstDetect: return "RST detect";
    default: return "Unknown";
    }
}

// Walks the links rather than the nodes, so an empty queue, a new head and a place in the middle
// are one case. With 10, 20, 20 queued, a node due at 20 stops at the first 20 and goes in between
// it and the 10.
void event_insert(EventNode* node, EventNode*& queue) {
    EventNode** at = &queue;
    while (*at && (*at)->due < node->due) at = &(*at)->next;
    node->next = *at;
    *at = node;
}

void event_add(uint32_t type, RegionObject* object, int32_t due, EventNode*& queue, int32_t flags, int16_t value,
               int32_t resupply_flags) {
    if (game_log())
        game_log_printf("Adding %s event for %s at %s,(%s)\n", event_type_name(type), game_time_text(due).c_str(),
                        now_text().c_str(), object ? object_name_long(object) : "");
    auto* node = new EventNode();
    node->value = value;
    node->object = object;
    node->type = type;
    // The node has a single flags field: flags is dropped for a Resupply event, resupply_flags for
    // every other type.
    node->flags = type == kEventResupply ? resupply_flags : flags;
    node->due = due;
    event_insert(node, queue);
}

// The node's object stays null, so events_remove_object cannot match it. Unlike event_add, this
// writes no log line.
void ag_event_add(WingGenerator* generator, int32_t due, EventNode*& queue) {
    auto* node = new EventNode();
    node->type = kEventAG;
    node->generator = generator;
    node->due = due;
    event_insert(node, queue);
}

// Neither unlinks nor frees the node; that is left to the caller. Region Update and Reach events
// have no action here and end in the default case.
void event_dispatch(EventNode* node) {
    if (game_log() && (node->type != kEventAG || game_log_level() > 2))
        game_log_printf("Firing %s event at %s\n", event_type_name(node->type), now_text().c_str());
    switch (node->type) {
    case kEventAG:
        if (node->generator) wing_generate(node->generator);
        break;
    case kEventOneOff:
        game_log_printf("Signalling user event %d\n", node->value);
        user_event_signal(node->value);
        break;
    case kEventResupply:
        if (DynamicObject* d = node->object ? node->object->as_dynamic() : nullptr) {
            // The bits are independent: flags of 9 reload the ordnance and ready the fighters but
            // leave the supplies alone.
            if (node->flags & 1) d->ordnance_reload();
            if (node->flags & 8) d->fighters_ready();
            if (node->flags & 0x20) d->supplies_refill();
            game_log_printf("resupply of %s complete\n", object_name_long(d));
        }
        break;
    case kEventCyclic: {
        game_log_printf("Signalling user event %d\n", node->value);
        user_event_signal(node->value);
        // A period below one minute would fall due again at once: it waits a minute instead.
        const int32_t period = node->flags < 1 ? 1 : node->flags;
        // A new node is queued because events_fire deletes this one. The period counts from the
        // minute being fired, not from the old due time: an event due at 98 but fired at 100 with
        // a period of 30 comes next at 130. The unsigned sum wraps instead of overflowing a signed
        // value.
        event_add(kEventCyclic, nullptr, static_cast<int32_t>(static_cast<uint32_t>(event_time_now()) + period),
                  event_queue, node->flags, node->value, 0);
        break;
    }
    case kEventRstDetect:
        if (DynamicObject* d = node->object ? node->object->as_dynamic() : nullptr)
            detection_rearm(d, node->flags);
        break;
    default:
        break;
    }
}

int32_t event_time_now() { return g_firing ? g_firing_now : Clock.game_minutes; }

int events_fire(EventNode*& queue, int32_t now) {
    // The previous state is kept and put back at the end, so a nested call from a handler does not
    // disturb the minute of the outer one.
    const bool outer = g_firing;
    const int32_t outer_now = g_firing_now;
    g_firing = true;
    g_firing_now = now;
    int fired = 0;
    while (queue && static_cast<uint32_t>(queue->due) <= static_cast<uint32_t>(now)) {
        EventNode* head = queue;
        // The head is unlinked before it is dispatched, so a handler can insert events or remove
        // an object's events without touching or freeing the node in use.
        queue = head->next;
        head->next = nullptr;
        event_dispatch(head);
        delete head;
        ++fired;
    }
    g_firing = outer;
    g_firing_now = outer_now;
    if (fired && game_log()) game_log_printf("Events fired this frame %d\n", fired);
    return fired;
}

// Compares the value alone, whatever the type of the event.
bool event_pending(const EventNode* queue, int number) {
    for (const EventNode* e = queue; e; e = e->next)
        if (e->value == number) return true;
    return false;
}

void events_remove_object(EventNode*& queue, const RegionObject* object) {
    // Nodes without an object hold null, so matching on null would strip the AG and user events
    // from the queue.
    if (!object) return;
    EventNode** at = &queue;
    while (*at) {
        if ((*at)->object == object) {
            // After a removal the link already leads to the following node, so it advances just
            // when nothing was removed; otherwise a neighbour of the same object would be skipped.
            EventNode* gone = *at;
            *at = gone->next;
            delete gone;
        } else {
            at = &(*at)->next;
        }
    }
}

// Leaves the queue null, so calling it again does nothing.
void events_free(EventNode*& queue) {
    while (EventNode* e = queue) {
        queue = e->next;
        delete e;
    }
}

// Writes the count, then type and due minute for each event, then fields that depend on the type.
// events_load reads the same fields in the same order, so the two have to change together.
void events_save(plat::ByteWriter& out, const EventNode* queue) {
    // Used in both passes, so that the count written equals the number of events that follow it.
    auto skipped = [](const EventNode* e) { return e->type == kEventRstDetect && !e->object; };
    int32_t count = 0;
    for (const EventNode* e = queue; e; e = e->next)
        if (!skipped(e)) ++count;
    out.i32(count);
    for (const EventNode* e = queue; e; e = e->next) {
        if (skipped(e)) continue;
        out.u32(e->type);
        out.i32(e->due);
        switch (e->type) {
        case kEventAG: {
            const WingGenerator* g = e->generator;
            const RegionRecord* r = g ? region_at(g->region) : nullptr;
            // The generator is saved as its index in its region's array: the fourth one gives 3. A
            // pointer outside that array, or none, gives 0.
            const int32_t place = r && r->generators && g >= r->generators && g < r->generators + r->generator_count
                                      ? static_cast<int32_t>(g - r->generators)
                                      : 0;
            out.i16(g ? g->region : 0);
            out.i32(place);
            break;
        }
        case kEventOneOff:
            out.i16(e->value);
            break;
        case kEventCyclic:
            out.i32(e->flags);
            out.i16(e->value);
            break;
        case kEventResupply:
        case kEventRstDetect:
            out.i16(e->object && e->object->region ? e->object->region->index : 0);
            out.i16(object_key(e->object));
            out.i32(e->flags);
            break;
        default:
            break;
        }
    }
}

void events_load(plat::ByteReader& in, EventNode*& queue, std::string_view file, bool check_only) {
    queue = nullptr;
    const int32_t count = in.i32();
    // Appending at the tail keeps the saved order; event_insert would reverse events with equal
    // due times.
    EventNode** tail = &queue;
    // The node being read is not linked yet, so it is deleted apart from the queue before the
    // throw.
    auto region_of = [&](int16_t region, EventNode* e) {
        RegionRecord* r = region_at(region);
        if (!r) {
            delete e;
            events_free(queue);
            load_fatal(file,
                       "Loading out of bounds region (" + std::to_string(region) + " of " +
                           std::to_string(region_count()) + ")\n",
                       check_only);
        }
        return r;
    };
    for (int32_t i = 0; i < count && in.ok(); ++i) {
        auto* e = new EventNode();
        e->type = in.u32();
        e->due = in.i32();
        switch (e->type) {
        case kEventAG: {
            const int16_t region = in.i16();
            const int32_t place = in.i32();
            // The fields are read before any check, so check_only consumes the same bytes as a
            // full load. The break below leaves just the switch, and the node is still appended.
            RegionRecord* r = region_of(region, e);
            // The generators are the scenario's: only a restore into its world can place them.
            if (check_only) break;
            // With a generator_count of 4, places 0 to 3 pass.
            if (place < 0 || place >= r->generator_count || !r->generators) {
                delete e;
                events_free(queue);
                load_fatal(file, "Loading out of bounds index (" + std::to_string(place) + "," +
                                     (r->name ? r->name : "") + "," + std::to_string(r->generator_count) + ")\n");
            }
            e->generator = &r->generators[place];
            game_log_above(2, "Event %d in %s\n", place, r->name ? r->name : "");
            break;
        }
        case kEventOneOff:
            e->value = in.i16();
            break;
        case kEventCyclic:
            e->flags = in.i32();
            e->value = in.i16();
            break;
        case kEventResupply:
        case kEventRstDetect: {
            const int16_t region = in.i16();
            const int16_t key = in.i16();
            e->flags = in.i32();
            RegionRecord* r = region_of(region, e);
            if (check_only) break;
            // When no object has the key, the event keeps a null object and does nothing when it
            // fires.
            for (RegionObject* o = r->objects; o; o = o->next)
                if (object_key(o) == key) {
                    e->object = o;
                    break;
                }
            break;
        }
        default:
            break;
        }
        // A node whose fields ran past the end of the data is dropped before it is linked.
        if (!in.ok()) {
            delete e;
            break;
        }
        *tail = e;
        tail = &e->next;
    }
    // This also catches a count that could not be read. The events already read are discarded, so
    // no partial queue is left.
    if (!in.ok()) {
        events_free(queue);
        load_fatal(file, "The event queue is cut short\n", check_only);
    }
}
