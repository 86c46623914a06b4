// Computer pilots: the review of an object's situation and the decisions it leads to.
#include "world/dyn_ai.h"

#include <algorithm>
#include <cmath>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/random.h"
#include "regions/region.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "player/crew_access.h"
#include "world/alliance.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/objects.h"
#include "world/steer_math.h"
#include "core/types.h"
#include "regions/away.h"
#include "regions/jump.h"
#include "regions/order_queue.h"
#include "regions/route.h"
#include "world/anomaly.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/dyn_gen.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/terrain_ground.h"
#include "world/update.h"
#include "world/target_list.h"
#include "world/world_events.h"

using namespace steermath;

// Reviews each computer-flown object and settles what it does next. ai_update is the entry: it
// refreshes the contact list through hostiles_scan, then passes a chain of early returns in which
// order, manoeuvre, attack_target and order_target are corrected in turn. Target choices come from
// target_find_nearest, which walks the region's object list itself rather than the contact list.
// The contact list feeds turrets, fleet alerts and carrier launches. An object with nothing left
// to attack goes home or looks for a refuge through target_break and target_flee.
uint8_t DisableObjectTracking = 0;

namespace {

constexpr float kFar = 1073741824.0f;        // 2^30: the starting best distance
constexpr float kSurfaceReach = 250000.0f;   // targets on a planet surface lie within this
constexpr uint8_t kCrewAdvisor = 8;          // the crew member whose advice raises shields
constexpr int kAdvisoryDuty = 744;


// Null counts as not alive, so callers that must tell a missing reference from a dead one also
// test the pointer, as ai_update does before clearing leader and wing_target.
bool alive(const RegionObject* o) { return o && o->is_live(); }

// A kind that can fly: type codes 5, 7, 8, 9, 18..24, 27.
bool can_fly(const DynamicObject& o) { return o.object_data && object_data_is_launched_kind(*o.object_data); }

bool on_surface(const DynamicObject& o) { return o.region && o.region->surface != 0; }

// Only a DynamicObject can be hidden, and a cloaked one is still seen when officers_can_act holds
// for the searcher. The target search and the contact list share this test, so they agree on what
// is visible.
bool cloak_hides(const DynamicObject& searcher, const RegionObject& other) {
    const DynamicObject* d = other.as_dynamic();
    return d && d->is_cloaked() && !officers_can_act(&searcher);
}

// The fighter slots 1..16 of the player whose craft is obj or whose order target is obj have
// their pilots speak the message key.
void fighters_speak(const DynamicObject& obj, const char* key) {
    for (int slot = kSlotFirstFighter; slot <= kSlotLastFighter; ++slot) {
        const FleetCraftRecord& r = fleet_craft(slot);
        if (r.in_service != 1) continue;
        if (&r == &obj || r.order_target == &obj) pilot_voice_message(slot, text_lookup(key));
    }
}

// Null entries pad the unused end of the list. The result is capped by the list's capacity, so it
// can be lower than the number of hostiles in the region.
int hostile_contacts(const DynamicObject& o) {
    int n = 0;
    for (const RegionObject* c : o.contacts)
        if (c && o.is_hostile(c, 0)) ++n;
    return n;
}

// Either target field is enough. Null and objects that are not dynamic target nobody.
bool targets(const RegionObject* hostile, const RegionObject* carrier) {
    const DynamicObject* h = hostile ? hostile->as_dynamic() : nullptr;
    return h && (h->attack_target == carrier || h->order_target == carrier);
}

// A hostile in the carrier's list lies within reach: the kind's maximum engagement range from
// surface to surface (a station's craft go out well beyond the reach of its own turrets).
bool within_engagement(const DynamicObject& carrier, const RegionObject& h) {
    // Without kind data the range is 0, so the hulls must touch. With centres 1000 apart and radii
    // of 100 and 50, the gap compared with max_range is 850.
    const float range = carrier.object_data ? carrier.object_data->max_range : 0.0f;
    return distance(carrier.position, h.position) - carrier.radius - h.radius <= range;
}

// Reads the contacts as they stand, so target_list_update must have run first. Launching needs
// bays, fighters left, bit 0 of hold_launches clear and system 2 at 15 or more.
void carrier_react(DynamicObject& o) {
    if (o.bays.empty() || o.fighter_count <= 0 || (o.hold_launches & 1) || o.system_level[2] <= 14) return;
    std::vector<RegionObject*> threats;
    for (RegionObject* c : o.contacts)
        if (c && o.is_hostile(c, 0) && within_engagement(o, *c)) threats.push_back(c);
    // This return also covers the standing pair below: with no hostile inside engagement range, a
    // type 26 carrier launches nothing.
    if (threats.empty()) return;
    const int16_t my_type = object_type_code(&o);
    // A type 26 carrier tops up to two craft whose bay state is 1, with no particular target. One
    // already out gives want[3] = 1; two or more give no request.
    if (my_type == 26) {
        int out = 0;
        for (const BaySlot& b : o.bays) out += b.state == 1 ? 1 : 0;
        if (out < 2) {
            std::array<int, 8> want{};
            want[3] = 2 - out;  // type code 22
            fighters_launch_mix(o, nullptr, want);
        }
    }
    // Each threat makes its own request with a fresh table, so several threats in one scan can add
    // up. A type 22 or 23 that targets the carrier draws one craft, while a type 26 that does not
    // target a type 24 carrier draws two.
    for (RegionObject* h : threats) {
        std::array<int, 8> want{};
        const int16_t ht = object_type_code(h);
        if (targets(h, &o)) {
            if (ht == 22 || ht == 23) want[3] = 1;
            else if (ht == 24) want[3] = my_type == 26 ? 1 : (my_type == 24 || my_type == 25) ? 1 : 0;
        } else if (my_type == 24 && ht == 26) {
            want[3] = 2;
        }
        if (want[3] > 0) fighters_launch_mix(o, h, want);
    }
}

}  // namespace

// ---- Targets ----

DynamicObject* target_find_nearest(DynamicObject& obj, RegionObject* reference, float range, int flags) {
    // Hostility, type and cloak are judged from obj, but distance is measured from reference. That
    // lets an escort find the hostile nearest to the craft it guards.
    if (!obj.region || !reference) return nullptr;
    const int16_t my_type = object_type_code(&obj);
    // True only when object_data exists, which is why the max_range test in the loop needs no null
    // check of its own.
    const bool category9 = obj.object_data && obj.object_data->weapon_category == 9;
    float best = kFar;
    DynamicObject* found = nullptr;
    for (DynamicObject* t = obj.region->objects; t; t = t->next ? t->next->as_dynamic() : nullptr) {
        if (t == &obj || !t->is_live() || t->towed_by) continue;
        if (cloak_hides(obj, *t)) continue;
        const ObjectData* td = object_kind_data(t);
        if (td && (td->behaviour_flags & 0x4000)) continue;
        // Type 26 searchers skip the type table. A candidate without kind data is looked up as
        // type code 0.
        if (my_type != 26 && !target_type_allowed(my_type, td ? td->type_code : 0)) continue;
        if (!obj.order_allows_target(*t) || !obj.is_hostile(t, 0)) continue;
        // The flags narrow the search to hostiles whose order target is the reference or the
        // searcher. With both set, a candidate passes only if the two are the same object.
        if ((flags & kFindTargetsReference) && t->order_target != reference) continue;
        if ((flags & kFindTargetsSearcher) && t->order_target != &obj) continue;
        const float d = static_cast<float>(distance(reference->position, t->position));
        // A range of 0 or less means no limit from the caller; the surface and category 9 limits
        // still apply.
        if (range > 0 && d > range) continue;
        if (on_surface(obj) && d > kSurfaceReach) continue;
        if (category9 && d > obj.object_data->max_range) continue;
        // The strict comparison keeps the earlier object in the region list when two are equally
        // far.
        if (d < best) {
            best = d;
            found = t;
        }
    }
    return found;
}

// Rebuilds the list from nothing, nearest first, so no pointer from the last scan survives.
// Friends are listed as well as hostiles; readers such as hostile_contacts do the sorting out.
void DynamicObject::target_list_update() {
    const size_t n = static_cast<size_t>(std::max<int>(0, contact_capacity));
    contacts.assign(n, nullptr);
    std::vector<float> dist(n, kFar);
    if (region && n > 0) {
        for (DynamicObject* o = region->objects; o; o = o->next ? o->next->as_dynamic() : nullptr) {
            if (o == this || !o->is_live() || o->towed_by) continue;
            if (cloak_hides(*this, *o)) continue;
            if (attached_item && o->attached_item) continue;
            const float d = static_cast<float>(distance(position, o->position));
            if (on_surface(*this) && d > kSurfaceReach) continue;
            // Before the first entry that is strictly farther: equal distances keep their order.
            size_t at = 0;
            while (at < n && dist[at] <= d) ++at;
            if (at >= n) continue;
            // Shifting from the end drops the farthest entry. With three places at 100, 300 and
            // 500, a newcomer at 200 leaves 100, 200 and 300. The n > 0 test above keeps n - 1
            // from wrapping.
            for (size_t k = n - 1; k > at; --k) {
                contacts[k] = contacts[k - 1];
                dist[k] = dist[k - 1];
            }
            contacts[at] = o;
            dist[at] = d;
        }
    }
    // Each turret takes the first contact it can engage; later turrets overwrite the shared tail.
    const int turret_count = object_data ? std::min<int>(object_data->turrets.count, static_cast<int>(turrets.size())) : 0;
    for (int i = 0; i < turret_count; ++i) {
        RegionObject* pick = nullptr;
        for (RegionObject* c : contacts)
            if (c && turret_target_valid(this, c, i)) {
                pick = c;
                break;
            }
        // Turret i's own pass is the last to write its place, so each ends with its own pick. One
        // with no valid contact ends on null instead of keeping a target from an earlier scan.
        for (int k = i; k < turret_count; ++k) turrets[static_cast<size_t>(k)].target = pick;
    }
    ::target_list_update(this);
}

namespace {
int32_t saturate_i32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

// Craft in slots 0 to kSlotLastFighter get alerts and scan pacing; everything else gets the
// carrier reaction. Kinds with behaviour flag 0x4000 do not scan at all.
void hostiles_scan(DynamicObject& o) {
    const ObjectData* d = o.object_data;
    if (d && (d->behaviour_flags & 0x4000)) return;
    if (o.craft_slot >= 0 && o.craft_slot <= kSlotLastFighter) {
        FleetCraftRecord* rec = fleet_record(&o);
        // Must be counted before the rebuild: the alerts below fire only when the count goes from
        // zero to some, not on each scan with hostiles present.
        const int before = hostile_contacts(o);
        o.target_list_update();
        const int after = hostile_contacts(o);
        if (!rec) return;
        // A fighter the player flies has no pilot of its own to report or to arm it; the command
        // craft keeps its crew's review whoever sits at its helm.
        const bool piloted = &o != PlayerCraft || o.craft_slot == kSlotCommandCraft;
        const bool alert_a = piloted && rec->pta_setting[0] != 0, alert_b = piloted && rec->pta_setting[1] != 0;
        if (after == 0) {
            if (alert_b && o.order_seeks_targets()) pilot_voice_message(o.craft_slot, text_lookup("PILOT_SEARCHING"));
            // Each empty scan waits longer; the times saturate rather than wrap.
            o.retarget_period = saturate_i32(int64_t{o.retarget_period} + 2 * int64_t{o.retarget_time});
            // Must follow the period, which is built from the old time. If both start at 2500, one
            // empty scan makes both 7500 and the next makes both 22500. The 64-bit arithmetic
            // keeps the tripling from overflowing before it is clamped.
            o.retarget_time = saturate_i32(3 * int64_t{o.retarget_time});
        } else if (before == 0) {
            // The engage hook is given the craft the player flies, not the one that scanned, and
            // is skipped if that craft has no fleet record.
            FleetCraftRecord* player = fleet_record(PlayerCraft);
            if (alert_a && crew_aboard(kCrewAdvisor) && crew_duty(kCrewAdvisor) == kAdvisoryDuty) {
                if (!rec->tow_target) rec->field_level = static_cast<int16_t>(shield_setting_full(*rec));
                if (player && transition_hooks().pta_engage) transition_hooks().pta_engage(player);
            }
            if (alert_b) {
                rec->field_level = static_cast<int16_t>(shield_setting_full(*rec));
                if (player && transition_hooks().pta_engage) transition_hooks().pta_engage(player);
                pilot_voice_message(o.craft_slot,
                                    text_lookup(after == 1 ? "PILOT_ONE_HOSTILE" : "PILOT_MULTIPLE_HOSTILES"));
            }
        }
    } else {
        o.target_list_update();
        carrier_react(o);
    }
    sensor_search(&o);
}

// Kinds 1 to 3 count as bodies and 4 to 6 as gates. The empty test also protects the modulo below
// from a zero count.
RegionObject* refuge_pick(DynamicObject& obj, bool allow_gates, bool allow_bodies) {
    if (!obj.region || on_surface(obj) || obj.region->structures.empty()) return nullptr;
    const size_t count = obj.region->structures.size();
    // Ten random draws, not a full search, so null can come back even though a match exists. If
    // one structure in five fits, about 11 percent of calls find nothing.
    for (int tries = 0; tries < 10; ++tries) {
        const StaticStructure& s = obj.region->structures[static_cast<size_t>(kvl::rand()) % count];
        if (allow_bodies && s.kind >= 1 && s.kind <= 3) return s.object;
        if (allow_gates && s.kind >= 4 && s.kind <= 6) return s.object;
    }
    return nullptr;
}

// Tries the base first and looks for a refuge only when home is missing or dead. Objects that
// cannot fly, are attached or hold a fixed orbit stay as they are.
void DynamicObject::target_flee() {
    if (attached_item || !can_fly(*this) || autopilot == kAutoFixedOrbit) return;
    return_to_base();
    if (alive(home)) return;
    RegionObject* refuge = refuge_pick(*this, false, true);
    // The second try admits gates and also gives bodies another ten draws. If it fails too, the
    // order target becomes null and the craft still gets the leave order.
    if (!refuge) refuge = refuge_pick(*this, true, true);
    order_target_set(refuge);
    attack_target = order_target;
    manoeuvre = kManCollide;
    autopilot = kAutoFollow;
    // A craft already leaving has its refuge and manoeuvre refreshed, but the fighters do not
    // repeat their message.
    if (order == kOrderLeave) return;
    order = kOrderLeave;
    fighters_speak(*this, "PILOT_TARGET_FLEE");
}

void DynamicObject::target_break() {
    order_param = 0;
    if (!home) {
        target_flee();
        return;
    }
    // Kept in a local so that the carrier steps below work on the base held at entry, whatever
    // return_to_base does to home.
    RegionObject* base = home;
    return_to_base();
    DynamicObject* carrier = base->as_dynamic();
    // The wing is handed over only when the base has bays and the craft is not in a fighter slot.
    // It runs after return_to_base, so the successor takes the targets and order as that call
    // leaves them.
    if (craft_slot <= 0 && carrier && !carrier->bays.empty()) wingman_promote();
    fighters_speak(*this, "PILOT_TARGET_BREAK");
    if (carrier)
        for (BaySlot& b : carrier->bays)
            if (b.craft == this) b.state = 2;
}

// Hands this craft's leader, targets and order to one of its followers. Candidates come from this
// region's object list; with no follower there, nothing changes.
void DynamicObject::wingman_promote() {
    if (!region) return;
    DynamicObject* best = nullptr;
    for (DynamicObject* o = region->objects; o; o = o->next ? o->next->as_dynamic() : nullptr) {
        if (o == this || o->leader != this) continue;
        if (!best) {
            best = o;
            continue;
        }
        const bool best_inside = best->region == region;
        if (o->region != region && best_inside) continue;
        if (object_type_code(o) < object_type_code(best)) continue;
        if (o->integrity > best->integrity) continue;
        best = o;
    }
    if (!best) return;
    best->attack_target = attack_target;
    // If the follower chosen is also this craft's leader, copying the pointer would make it lead
    // itself, so it gets none.
    best->leader = leader == best ? nullptr : leader;
    best->wing_target = wing_target;
    best->order_target_set(order_target);
    best->order = order;
    // Remaining followers move to the new leader, and objects in the region that were attacking
    // this craft switch to the successor.
    for (DynamicObject* o = region->objects; o; o = o->next ? o->next->as_dynamic() : nullptr) {
        if (o->leader == this && o != best) o->leader = best;
        if (o->attack_target == this) o->attack_target = best;
    }
}

// Relies on the walking manoeuvres being numbered without gaps from kManWalkAhead to
// kManWalkRevRight; any other manoeuvre is left alone.
void DynamicObject::walk_reverse() {
    if (manoeuvre < kManWalkAhead || manoeuvre > kManWalkRevRight) return;
    walk_speed = 0;
    // Already backing up, so it pauses instead of drawing another reverse. The next review then
    // turns it.
    if (manoeuvre >= kManWalkRevBack) {
        manoeuvre = kManWalkPause;
        return;
    }
    // Adds 0, 1 or 2, so the three reverse manoeuvres must keep consecutive values starting at
    // kManWalkRevBack.
    manoeuvre = static_cast<uint8_t>(kManWalkRevBack + kvl::rand() % 3);
    retarget_time = retarget_period = 2500;
}

// Breaks off every object launched under this script id, in all live regions. The next pointer is
// read before target_break, so the walk does not depend on what that call does to the object's
// links.
void wing_target_break(int script_id) {
    for (RegionRecord* r = region_live_head(); r; r = r->next_live)
        for (DynamicObject* o = r->objects; o;) {
            DynamicObject* next = o->next ? o->next->as_dynamic() : nullptr;
            if (o->launcher_script_id == script_id) o->target_break();
            o = next;
        }
}

// Walks like wing_target_break but calls return_to_base directly, so no wingman is promoted and no
// bay state changes here.
void fleet_command_recall() {
    for (RegionRecord* r = region_live_head(); r; r = r->next_live)
        for (DynamicObject* o = r->objects; o;) {
            DynamicObject* next = o->next ? o->next->as_dynamic() : nullptr;
            if (o->script_flags & kScriptFleetCommand) {
                game_log_printf("%s returns to base: fleet command lost\n", object_name_long(o));
                o->return_to_base();
            }
            o = next;
        }
}

// ---- The review ----

void DynamicObject::ai_update() {
    state_bits &= static_cast<uint8_t>(~0x80);
    // Begins cloaking when mode bit 0x04 is set and the cloak is off. Integrity must be above 50:
    // 51 qualifies, 50 does not.
    if (integrity > 50 && (cloak_mode & 0x04) && cloak == kCloakOff) {
        cloak_mode |= 0x02;
        cloak_begin();
    }
    const ObjectData* d = object_data;
    // Comes before the return below so that the player's craft is scanned too, even during a
    // transition sequence. Flag 0x8000 and DisableObjectTracking stop only the scan, not the
    // decisions.
    if (!(d && (d->behaviour_flags & 0x8000)) && !DisableObjectTracking) hostiles_scan(*this);
    if (transition_sequence_running() || this == PlayerCraft) return;
    if (craft_slot < 0) {
        tug_dispatch(*this);
        // Hull recovers a little at each review for types 21 and 23 to 26 outside the fleet. A
        // type 24 at 98 of 100 gains 5 and is held at 100.
        if (hull < hull_max) {
            const int16_t t = object_type_code(this);
            const int gain = (t == 21 || t == 23) ? 1 : (t >= 24 && t <= 26) ? 5 : 0;
            hull = std::min(hull_max, hull + gain);
        }
    }
    // Without an order an object stays idle, unless its manoeuvre is the target search, which
    // turns the order into kOrderSad.
    if (order == kOrderNone || order == kOrderBailOut) {
        if (manoeuvre != kManTargetSearch) return;
        order = kOrderSad;
    }
    // Walkers advance one step per review: ahead, pause, a random turn, ahead again. A reverse
    // also leads back to ahead. These cases return, so a walker never reaches target selection.
    switch (manoeuvre) {
    case kManDrift: case kManBeamUp: case kManBeamDown: case kManLand: case kManWait: return;
    case kManWalkAhead: manoeuvre = kManWalkPause; return;
    case kManWalkPause: manoeuvre = (kvl::rand() & 0x08) ? kManWalkTurnLeft : kManWalkTurnRight; return;
    case kManWalkTurnLeft: case kManWalkTurnRight: case kManWalkRevBack: case kManWalkRevLeft: case kManWalkRevRight:
        manoeuvre = kManWalkAhead;
        return;
    default: break;
    }
    // Once a category 9 object has an order target, later reviews do not reconsider it.
    if (d && d->weapon_category == 9 && order_target) return;
    // While the gate and the target lie in different regions the craft is still under way and
    // keeps its course. Once they share a region the gate is dropped and the review goes on.
    if (route_gate && order_target) {
        if (route_gate->region != order_target->region) return;
        route_gate = nullptr;
    }
    // Cases that return keep their order without looking for targets; those that break go on to
    // target selection. Strike, capture and escort fall back to kOrderSad when the object they
    // depend on is gone.
    switch (order) {
    case kOrderDock:
        if (!dock_target) target_flee();
        return;
    case kOrderStrike: case kOrderCapture:
        if (!attack_target) order = kOrderSad;
        break;
    case kOrderEscort:
        if (!leader) order = kOrderSad;
        break;
    case kOrderLay: case kOrderSweep: case kOrderHold: case kOrderFlyTo: case kOrderStandardOrbit:
    case kOrderEnterAtmosphere:
        return;
    case kOrderLeave:
        // A craft leaving for a named region is on its way (its route names the gate): only one
        // without a destination looks for a refuge.
        if (!order_target) {
            if (dest_region_index < 0) target_flee();
            return;
        }
        break;
    default: break;
    }
    // A target taken under tow is given up. Strike and capture become a general search, while a
    // tow order ends and the craft goes back to following its way.
    if (const DynamicObject* a = attack_target ? attack_target->as_dynamic() : nullptr; a && a->towed_by) {
        attack_target = nullptr;
        if (order == kOrderStrike || order == kOrderCapture) order = kOrderSad;
        else if (order == kOrderTow) {
            order = kOrderNone;
            manoeuvre = kManWayFollow;
            order_target_set(nullptr);
        }
    }
    // Only armed objects choose targets from here on. Turrets do not count, since
    // target_list_update has already assigned theirs.
    if (!d || (d->gun_mounts.count <= 0 && d->tubes.count <= 0 && d->weapon_category == 0)) return;
    // Escort references.
    RegionObject* candidate = nullptr;
    bool leader_alive = false;
    if (alive(leader)) {
        leader_alive = true;
        // A leader in another region becomes the order target itself, and the fight is left until
        // both are in one region.
        if (leader->region != region) {
            order_target_set(leader);
            return;
        }
        candidate = leader;
    } else if (leader) {
        leader = nullptr;
    }
    if (alive(wing_target)) {
        if (leader_alive) {
            // A living wing target takes precedence over the leader as the craft to protect.
            candidate = wing_target;
        } else if (wing_target->region != region) {
            order_target_set(wing_target);
            return;
        } else {
            candidate = wing_target;
        }
    } else if (wing_target) {
        wing_target = nullptr;
    }
    if (candidate) {
        // Looks for hostiles whose order target is the protected craft, nearest to that craft
        // first. Failing that, it takes one that targets this object within 48000 of it. A find
        // ends the review in pursuit.
        DynamicObject* found = target_find_nearest(*this, candidate, 80000.0f, kFindTargetsReference);
        if (!found) found = target_find_nearest(*this, candidate, 1073741823.0f, kFindTargetsReference);
        if (!found) found = target_find_nearest(*this, this, 48000.0f, kFindTargetsSearcher);
        if (found) {
            order_target_set(found);
            attack_target = order_target;
            manoeuvre = kManPursue;
            return;
        }
    }
    // Saved before the changes below so that the player's warning sounds when this object turns to
    // the player, not at each review while it stays on the same target.
    RegionObject* before = order_target;
    // Clearing a dead attack target first keeps it from being copied into order_target further
    // down.
    if (attack_target && !alive(attack_target)) attack_target = nullptr;
    if (order_target && !alive(order_target)) {
        order_target_set(nullptr);
        order = kOrderNone;
        manoeuvre = kManWayFollow;
    } else if (!order_target) {
        order_target_set(attack_target);
        if (order_target) manoeuvre = kManPursue;
    }
    if (!attack_target) {
        // Hostiles already targeting this object are preferred, even over nearer ones; the second
        // search takes any permitted hostile. The range of 0 means no limit.
        DynamicObject* t = target_find_nearest(*this, this, 0.0f, kFindTargetsReference);
        if (!t) t = target_find_nearest(*this, this, 0.0f, 0);
        order_target_set(t);
        if (order_target) manoeuvre = kManPursue;
    }
    // No warning comes from objects that have the player's craft as leader, wing target or home.
    // The two settings are independent, so both voice files can be queued.
    if (PlayerCraft && order_target == PlayerCraft && before != PlayerCraft && leader != PlayerCraft &&
        wing_target != PlayerCraft && home != PlayerCraft && is_hostile(PlayerCraft, 0)) {
        if (const FleetCraftRecord* p = fleet_record(PlayerCraft)) {
            if (p->pta_setting[0]) world_voice_queue("ZQV3.WAV", 4000);
            if (p->pta_setting[1]) world_voice_queue("ZQV2.WAV", 4000);
        }
    }
    if (!order_target) order_target_set(attack_target);
    // These orders carry on without a target, so the retreat below must not apply to them.
    if (order == kOrderPatrol || order == kOrderLay || order == kOrderSweep || order == kOrderSar) return;
    // A craft that a mission script moves keeps to its program.
    if (craft_slot < 0 && !script_move && !order_target && !attack_target && !dock_target &&
        (!leader || leader == home)) {
        // Reached with no target, dock or script program left. Without a home the object flees;
        // with one, only target-seeking orders send it back, and other orders leave it where it
        // is.
        if (!home) target_flee();
        else if (order_seeks_targets()) target_break();
    }
}
