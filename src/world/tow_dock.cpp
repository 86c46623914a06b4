// Docking, towing, capture and the area tasks (patrol, minelaying, sweeps, search and rescue):
// the object-level operations that several orders end in.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "player/baseprop.h"
#include "player/player.h"
#include "regions/docking.h"
#include "regions/events.h"
#include "regions/jump.h"
#include "regions/region.h"
#include "regions/script_handlers.h"
#include "world/alliance.h"
#include "world/damage.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"
#include "world/objects.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/away.h"
#include "regions/order_queue.h"
#include "regions/route.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/dyn_ai.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/target_list.h"
#include "world/terrain_ground.h"
#include "world/update.h"
#include "world/tow_dock.h"
#include "world/world_events.h"

namespace {

// mine_drop treats a fleet mine place as empty when it holds this value, and also when it holds
// zero or less.
constexpr int16_t kMineSlotEmpty = 9999;

// Null and an object whose kind has no data both give 0, so callers can compare the result with a
// type code without testing the pointer first.
int16_t type_of(const RegionObject* o) {
    const ObjectData* d = o ? object_kind_data(o) : nullptr;
    return d ? d->type_code : 0;
}

// bay_return lets these castes alone resupply a planet; the same ship types under another caste
// dock without that effect.
bool civilian_caste(int caste) {
    return caste == kCasteExplorer || caste == kCasteColonist || caste == kCasteDiplomat || caste == kCasteTrader ||
           caste == kCasteCommercial || caste == kCasteTourist;
}

// A person joining the crew of the fleet craft host (a shuttle or a ground vehicle). False when
// the person had to halt instead (the craft is full).
bool person_boards(DynamicObject& person, DynamicObject& host) {
    if (!gamer) return true;
    if (host.IsShuttleSlot()) {
        // Any answer but 255 turns the person away. Otherwise the duty number carries the craft:
        // the third shuttle, kSlotFirstShuttle + 2, gives 842 + 2 = 844, and the third vehicle 883
        // + 2 = 885.
        if (gamer->FindShuttleCrew(host.craft_slot - kSlotFirstShuttle, 19) != 255) return false;
        gamer->SetCrewDuty(person.crew_index, 842 + (host.craft_slot - kSlotFirstShuttle));
    } else if (host.IsVehicleSlot()) {
        if (gamer->FindAtvCrew(host.craft_slot - kSlotFirstVehicle, 3) != 255) return false;
        gamer->SetCrewDuty(person.crew_index, 883 + (host.craft_slot - kSlotFirstVehicle));
    }
    return true;
}

// The bay of the object's destination that launched it is freed and readies again; a civilian
// craft without a bay that docks with a station resupplies the station's planet.
void bay_return(DynamicObject& o, DynamicObject& host) {
    // The bay is looked up on the object's own destination, which need not be the host it docks
    // with. Without a dynamic destination the work ends here, the civilian resupply included.
    RegionObject* dest = o.destination();
    DynamicObject* d = dest ? dest->as_dynamic() : nullptr;
    if (!d) return;
    for (size_t b = 0; b < d->bays.size(); ++b) {
        BaySlot& bay = d->bays[b];
        if (bay.craft != &o) continue;
        // Cleared before dock_with can make the craft vanish, so the bay is not left pointing at
        // it.
        bay.craft = nullptr;
        bay.state = 3;
        const int32_t relaunch = o.object_data ? o.object_data->bay_turnaround : 0;
        // Damage lengthens the wait. With a turnaround of 60000, integrity 100 gives 60000 * 20 /
        // 120000 = 10 minutes and integrity 40 gives 60000 * 80 / 120000 = 40.
        const int32_t minutes = muldiv_saturate(relaunch, 120 - o.integrity, 120000);
        bay.ready_time = Clock.game_minutes + minutes;
        game_log_printf("%s fighter %d docked (ready in %d minutes)\n", object_name_long(o.home),
                        static_cast<int>(b), minutes);
        return;
    }
    const int16_t t = type_of(&o);
    if (!(t == 20 || t == 21 || t == 23 || t == 24) || type_of(&host) != 26 || !civilian_caste(o.caste)) return;
    // The station finds its planet through what it orbits: the orbit centre, the structure it
    // stands for, then that structure's name, which must resolve to a base index below kBaseCount.
    StaticStructure* centre = host.orbit_center ? structure_of_object(host.region, host.orbit_center) : nullptr;
    const char* planet = centre && centre->name ? centre->name : "";
    const int base = world_entity_by_name(planet);
    if (base < 0 || base >= kBaseCount) {
        game_log_printf("Resupply failed to find planet %s\n", planet);
        // Say what the data lacks: the station must orbit a structure of its region whose name is
        // a planet, station or starbase name of the navigation chart.
        if (!host.orbit_center)
            game_log_printf("  %s orbits nothing: a resupplied station needs an orbit centre (place orbit or orbit "
                            "in its script)\n", object_name_long(&host));
        else if (!centre)
            game_log_printf("  %s orbits %s, which is no structure of its region\n", object_name_long(&host),
                            object_name_long(host.orbit_center));
        else
            game_log_printf("  %s orbits the structure \"%s\", a name no planet, station or starbase of the "
                            "navigation chart has (names match exactly, case included)\n",
                            object_name_long(&host), planet);
        return;
    }
    base_properties_table().Fluctuate(base);
    game_log_printf("%s (%s) resupplied by %s\n", object_name_long(&host), planet, object_name_long(&o));
}

// A supply run hands over what it carries.
void supply_deliver(DynamicObject& o, DynamicObject& host) {
    // The parameter is read as a set of bits. With 0x19, bits 0x01 and 0x08 go into the delayed
    // event and 0x10 moves the stores now; bits outside the four tested are ignored.
    if (o.order_param == 0) return;
    game_log_printf("resupply of %s in progress\n", object_name_long(&host));
    const int32_t flags = o.order_param;
    if (flags & (0x01 | 0x08 | 0x20))
        event_add(kEventResupply, &host, Clock.game_minutes + 5, event_queue, 0, 0, flags & (0x01 | 0x08 | 0x20));
    if (flags & 0x10) {
        // The host's list holds at most 255 entries (its count is one byte, as in the saved
        // game); what does not fit stays with the carrier.
        const size_t room = host.stores.size() < 255 ? 255 - host.stores.size() : 0;
        // With 250 entries in the host and 10 in the carrier, room is 5: the carrier's first five
        // are appended and its last five stay. The test for 255 above also keeps the unsigned
        // subtraction from wrapping.
        const auto moved = static_cast<std::ptrdiff_t>(std::min(room, o.stores.size()));
        host.stores.insert(host.stores.end(), o.stores.begin(), o.stores.begin() + moved);
        o.stores.erase(o.stores.begin(), o.stores.begin() + moved);
        if (!o.stores.empty())
            game_log_printf("%s has no room for %d store entries of %s\n", object_name_long(&host),
                            static_cast<int>(o.stores.size()), object_name_long(&o));
        host.store_count = static_cast<uint8_t>(host.stores.size());
        o.store_count = static_cast<uint8_t>(o.stores.size());
    }
    // Cleared so that docking again does not deliver the same run twice.
    o.order_param = 0;
}

// Drops what refers to c in o when o sides with the captor now: references of a friend of c
// that is hostile to the captor.
void references_forget(DynamicObject& o, const DynamicObject& c, const DynamicObject& captor) {
    // Relations, contacts, the order target, turrets and tubes drop c whatever the sides are; the
    // other references depend on how o stands to both. capture calls this before c changes its
    // race and caste, so the hostility tests still judge c by its old side.
    o.relations.remove_if([&](const RelationNode& n) { return n.other == &c; });
    for (RegionObject*& x : o.contacts)
        if (x == &c) x = nullptr;
    const bool hostile_c = o.is_hostile(&c, 0);
    // An enemy of c that is not hostile to the captor breaks off, as c is joining a side it does
    // not fight. One hostile to both keeps its attack target.
    if (hostile_c && !o.is_hostile(&captor, 0) && o.attack_target == &c) o.attack_target = nullptr;
    if (o.order_target == &c) o.order_target_set(nullptr);
    // The opposite case: c was no enemy and is going over to one, so o can no longer use it as
    // home, wing, dock, leader or tow partner.
    if (!hostile_c && o.is_hostile(&captor, 0)) {
        if (o.home == &c) o.home = nullptr;
        if (o.wing_target == &c) o.wing_target = nullptr;
        if (o.dock_target == &c) o.dock_target = nullptr;
        if (o.leader == &c) {
            // Losing the leader also replaces the order; the other links here are dropped without
            // touching it.
            o.leader = nullptr;
            o.order = kOrderSad;
        }
        if (o.tow_target == &c) o.tow_target = nullptr;
        if (o.towed_by == &c) o.towed_by = nullptr;
        if (o.tow_destination == &c) o.tow_destination = nullptr;
    }
    for (TurretRecord& t : o.turrets)
        if (t.target == &c) t.target = nullptr;
    for (TubeRecord& t : o.tubes)
        if (t.target == &c) {
            t.target = nullptr;
            t.lock_time = 0;
        }
}

// A dropped mine stays where it was dropped and lives 300 s to about 7 hours.
void mine_settle(DynamicObject& mine) {
    order_halt(&mine);
    // The draw is 0 to 24999, so the value stored lies between 300000 and 24999 * 60 + 300000 =
    // 1799940.
    mine.lifetime = (kvl::rand() % 25000) * 60 + 300000;
}

// The mine a layer drops on reaching a point of its route.
void mine_drop(DynamicObject& o) {
    if (o.IsCommandCraft()) {
        FleetCraftRecord* craft = fleet_record(&o);
        // The release below borrows weapon lock 0, so a craft without locks or without a fleet
        // record drops nothing.
        if (!gamer || !craft || craft->weapon_locks.empty()) return;
        for (size_t i = 0; i < gamer->MineSlot.size(); ++i) {
            const int16_t item = gamer->MineSlot[i];
            if (item <= 0 || item == kMineSlotEmpty) continue;
            // The first armed mine place (store places 20-29) goes out through the craft's own
            // mine release, untargeted; the player's selection is put back as it was.
            WeaponLock& lock = craft->weapon_locks[0];
            // The lock is pointed at the mine place for this one launch: index 3 becomes store
            // place 23. The copy goes back before the result is looked at, so the selection is
            // restored even when the launch made nothing.
            const WeaponLock kept = lock;
            lock.slot = static_cast<int8_t>(20 + i);
            lock.state = 0;
            RegionObject* made = o.LaunchWeapon(8);
            lock = kept;
            if (DynamicObject* mine = made ? made->as_dynamic() : nullptr) mine_settle(*mine);
            return;
        }
        return;
    }
    // Other layers have no mine places to consult; each drop picks one of the two models with an
    // even draw.
    const char* model = kvl::rand() % 2 == 0 ? "LEECH.3D" : "CRAB.3D";
    RegionObject* made = dynamic_create(o.region, kCreateAstern, 0, nullptr, &o, 0, model);
    DynamicObject* mine = made ? made->as_dynamic() : nullptr;
    if (!mine) {
        // No kind has that model: the layer carries on without dropping one.
        game_log_printf("%s has no mine of model %s\n", object_name_long(&o), model);
        return;
    }
    mine_settle(*mine);
}

// The nearest sweepable object of type code `type` in o's region.
DynamicObject* sweep_target_find(DynamicObject& o, int type) {
    DynamicObject* best = nullptr;
    double best_d = 0.0;
    if (!o.region) return nullptr;
    // Keeps the nearest candidate by straight-line distance; at equal distances the earlier one in
    // the list stays, because the test is strict. An object already in tow is passed over, so a
    // sweeper does not go after what another craft is hauling.
    for (RegionObject* r = o.region->objects; r; r = r->next) {
        DynamicObject* x = r->as_dynamic();
        if (!x || x == &o || !x->is_live() || type_of(x) != type || x->towed_by) continue;
        // A cloaked object is a candidate only if officers_can_act holds for the sweeper.
        if (x->is_cloaked() && !officers_can_act(&o)) continue;
        Vector3d d;
        const double l = vec3d_length(vec3d_sub(d, x->position, o.position));
        if (!best || l < best_d) {
            best = x;
            best_d = l;
        }
    }
    return best;
}

}  // namespace

// ---- Docking ----

void DynamicObject::dock_with(DynamicObject* host) {
    // Fleet craft leave early through craft_recover and a refused person halts; the others run
    // through to the end, where they vanish or are held. The trigger, bay and supply steps all
    // read this object, so they must come before dynamic_vanish.
    if (!host) return;
    game_log_printf("%s attempting dock with %s\n", object_name_long(this), object_name_long(host));
    if (!is_live()) {
        game_log_printf("dock rejected because %s is not operational \n", object_name_long(this));
        return;
    }
    // 2. The fleet's own craft come aboard through the fleet's recovery.
    if (craft_slot >= kSlotFirstFighter && craft_slot <= kSlotLastVehicle) {
        // When the check refuses, it has already given the shuttle another order, so there is
        // nothing left to do.
        if (IsShuttleSlot() && !dock_tow_check(host)) return;
        craft_recover(this, host);
        return;
    }
    // 3. A person boards a craft of the fleet.
    if (crew_index >= 0 && crew_index <= 236 && (host->IsShuttleSlot() || host->IsVehicleSlot()) &&
        !person_boards(*this, *host)) {
        order_halt(this);
        return;
    }
    // 4.-5. The docked trigger; what this object tows docks as well.
    trigger_docked_fire(this, host->script_id);
    // The link is cut before the towed object docks in turn. A chain of tows thus comes in link by
    // link, and a loop of tows ends, because a second visit finds no tow_target. An object towing
    // the host does not dock the host with itself.
    if (DynamicObject* towed = tow_target ? tow_target->as_dynamic() : nullptr; towed && towed != host) {
        if (towed->towed_by == this) towed->towed_by = nullptr;
        tow_target = nullptr;
        towed->dock_with(host);
    }
    towed_by = nullptr;
    tow_target = nullptr;
    // 6.-7. The launching bay; a supply run.
    bay_return(*this, *host);
    supply_deliver(*this, *host);
    // 8. Gone, or held for dock_time.
    if (craft_slot >= 0 && host->craft_slot >= 0) dock_time = 0;
    if (dock_time == 0) {
        dynamic_vanish(this);
        return;
    }
    // A dock_time of 0 has removed the object above, -1 holds it for 0x7fffffff, and other values
    // are the hold time itself. The reset to -1 below makes the next dock open-ended unless
    // dock_time is set again.
    hold_time = dock_time == -1 ? 0x7fffffff : dock_time;
    life_state = kLifeHeld;
    if (region) region->list_stamp = 0;
    dock_time = -1;
}

// True means that docking may go on. Only a shuttle of the fleet with a tow link, coming to a
// command craft, is examined, and it passes if the towed object has a fleet slot above 0.
// Otherwise the crew is told and the shuttle gets a new order in place of the dock.
bool DynamicObject::dock_tow_check(DynamicObject* host) {
    if (!IsShuttleSlot() || !host || !host->IsCommandCraft() || !tow_linked()) return true;
    DynamicObject* towed = tow_target->as_dynamic();
    if (towed->craft_slot > 0) return true;
    char text[160];
    std::snprintf(text, sizeof text, "SC-%d Cannot dock while towing %s", craft_slot - 16, object_name_short(towed));
    crew_message_post(0, text, "BEEP01.WAV", "BEEP02.WAV", 1000, 15, 0);
    // A shuttle towing the host itself halts, since an escort order would have it follow the very
    // object it pulls.
    if (static_cast<RegionObject*>(host) == tow_target) order_halt(this);
    else order_escort(this, host);
    return false;
}

bool DynamicObject::tow_delivery_ok(const DynamicObject* tower, const RegionObject* towed,
                                    const RegionObject* receiver) {
    // The link tested is the tower's own and is not compared with towed, so the caller must pass
    // the object that is really in tow.
    if (!tower || !towed || !receiver || !tower->tow_linked()) return false;
    const DynamicObject* t = towed->as_dynamic();
    if (!t || !t->is_live() || type_of(t) == 4 || t->craft_slot >= 0) return false;
    if (!receiver->as_dynamic()) return false;
    if (static_cast<const RegionObject*>(tower) == towed || static_cast<const RegionObject*>(tower) == receiver ||
        towed == receiver)
        return false;
    // Hostility is asked from the tower's side alone; how the receiver regards the tower is not
    // looked at.
    return !tower->is_hostile(receiver, 0);
}

// ---- Towing ----

void DynamicObject::tow_start(RegionObject* x, int delivery, int follow_up, RegionObject* destination) {
    // A call ends in one of three ways: a null x gives up the tow, an x already linked to this
    // object starts the delivery leg, and another x starts the approach. This object itself and
    // anything not dynamic are refused before a field changes.
    if (x == this) return;
    if (x && !x->is_dynamic()) return;
    // Delivery fills the low 16 bits and follow_up the high 16, so delivery 2 with follow_up 1 is
    // 0x10002. The mask keeps a negative delivery from spilling its sign into the upper half.
    order_param = static_cast<int32_t>((static_cast<uint32_t>(delivery) & 0xffffu) |
                                       (static_cast<uint32_t>(follow_up) << 16));
    // The former tow is released only while it still names this object as its tower; another craft
    // may have taken it over.
    if (tow_target && tow_target != x)
        if (DynamicObject* old = tow_target->as_dynamic(); old && old->towed_by == this) old->towed_by = nullptr;
    if (!x) {
        // Both targets are compared before tow_target is cleared, so only references to the
        // abandoned tow are dropped and an unrelated target survives.
        if (attack_target && attack_target == tow_target) attack_target = nullptr;
        if (order_target && order_target == tow_target) order_target_set(nullptr);
        tow_target = nullptr;
        return;
    }
    DynamicObject* t = x->as_dynamic();
    // The delivery leg: the destination becomes the order target to fly to, and the packed
    // parameter becomes delivery 0 with follow_up 1, whatever the caller passed.
    if (tow_target == x && t->towed_by == this) {
        tow_destination = destination;
        order_target_set(destination);
        manoeuvre = kManCollide;
        order = kOrderTow;
        order_param = 1 << 16;
        if (attack_target == tow_target) attack_target = nullptr;
        return;
    }
    // The approach: x is order, attack and tow target at once. Its towed_by is not set here; once
    // it names this object, a further call with the same x takes the branch above.
    order_target_set(x);
    attack_target = tow_target = x;
    // Naming x as its own destination leaves nowhere to bring it, so none is stored, and delivery
    // 2 with follow_up 1 overrides the arguments.
    if (x == destination) {
        tow_destination = nullptr;
        order_param = 2 | (1 << 16);
    } else {
        tow_destination = destination;
    }
    manoeuvre = kManPursue;
    order = kOrderTow;
}

// The parameter order differs from the member's: here destination comes before follow_up, and the
// call swaps them.
void object_tow_start(DynamicObject* object, RegionObject* towed, int delivery, RegionObject* destination,
                      int follow_up) {
    if (object) object->tow_start(towed, delivery, follow_up, destination);
}

bool tow_delivery_ok(const DynamicObject* tower, const RegionObject* towed, const RegionObject* destination) {
    return DynamicObject::tow_delivery_ok(tower, towed, destination);
}

// ---- Capture ----

void DynamicObject::capture(DynamicObject* captor) {
    // The order of the steps matters. Hostility is judged while this object still has its old race
    // and caste; taking the captor's side any earlier would have the tests for bays and references
    // judge the new side instead.
    if (!captor || captor == this) return;
    // 1. A hostile capture takes this object's craft from their bays.
    if ((is_hostile(captor, 0) || captor->is_hostile(this, 0)) && !bays.empty()) {
        for (BaySlot& bay : bays) {
            DynamicObject* c = bay.craft ? bay.craft->as_dynamic() : nullptr;
            if (!c) continue;
            // The craft lives on without a home, and its bay is due again after 1800 game minutes,
            // which is 30 hours. A capture without hostility on either side leaves bays and craft
            // as they are.
            c->home = nullptr;
            bay.state = 4;
            bay.ready_time = Clock.game_minutes + 1800;
            bay.craft = nullptr;
            if (c->order != kOrderEscort) c->target_list_update();
        }
    }
    // 2. Every object of the live regions sees this object anew.
    for (RegionRecord* r = region_live_head(); r; r = r->next_live)
        for (RegionObject* x = r->objects; x; x = x->next)
            if (DynamicObject* o = x->as_dynamic(); o && o != this) references_forget(*o, *this, *captor);
    // 3. Captor's side, whole again in its own eyes.
    race = captor->race;
    caste = captor->caste;
    tow_target = nullptr;
    damage_flags = 0;
    integrity_low = 100;
    // These were formed under the old side; kept, they could leave weapons trained on the object's
    // new friends.
    relations.clear();
    std::fill(contacts.begin(), contacts.end(), nullptr);
    for (TurretRecord& t : turrets) t.target = nullptr;
    for (TubeRecord& t : tubes) {
        t.target = nullptr;
        t.lock_time = 0;
    }
    order_timer = 600000;
    // 4. Told to the crew and announced by the probes.
    char text[256];
    std::snprintf(text, sizeof text, "%s %s", object_name_short(this), text_lookup("CAPTURED"));
    crew_message_post(0, text, "BEEP12.WAV", "BEEP12.WAV", 1500, 15, 0);
    const std::string me = object_name_long(this);
    const std::string by = object_name_long(captor);
    // An index past the end of the name table, or an entry that is null, prints as nothing.
    const char* rn = captor->race < kRaceNameCount && race_names[captor->race] ? race_names[captor->race] : "";
    const char* cn = captor->caste < kCasteNameCount && caste_names[captor->caste] ? caste_names[captor->caste] : "";
    std::snprintf(text, sizeof text, "%s %s %s (%s/%s)", me.c_str(), text_lookup("CAPTURED_BY"), by.c_str(), rn, cn);
    probe_report(region, text);
}

void object_capture(DynamicObject* taker, DynamicObject* victim) {
    if (taker && victim) victim->capture(taker);
}

// ---- Area tasks ----

void DynamicObject::patrol_points_build() {
    patrol_points.clear();
    if (region) {
        // The kinds that pass are 4, 5, 6, 8, 9 and 11. The object pointer is stored without a
        // test, and area_task_step skips null entries.
        for (const StaticStructure& st : region->structures) {
            if (st.kind < 4 || st.kind > 11 || st.kind == 7 || st.kind == 10) continue;
            patrol_points.push_back(st.object);
        }
    }
    patrol_point_count = static_cast<int16_t>(patrol_points.size());
    patrol_point_index = 0;
    // A region without such structures has no points to shuffle.
    if (patrol_points.empty()) return;
    // Eight swaps of random pairs vary the order. The shuffle is light: drawing one index twice
    // changes nothing, and at most 16 points can move.
    for (int i = 0; i < 8; ++i) {
        const size_t a = static_cast<size_t>(kvl::rand()) % patrol_points.size();
        const size_t b = static_cast<size_t>(kvl::rand()) % patrol_points.size();
        std::swap(patrol_points[a], patrol_points[b]);
    }
}

void DynamicObject::patrol_points_clear() {
    // An empty list is what makes area_task_step build the points afresh from the current region.
    patrol_points.clear();
    patrol_point_count = 0;
    patrol_point_index = 0;
}

void DynamicObject::area_task_step() {
    // A positive timer is a pause in the task; it is not counted down here.
    if (task_timer >= 1) return;
    if (order == kOrderSweep) {
        const int type = order_param;
        if (!attack_target) {
            DynamicObject* t = sweep_target_find(*this, type);
            if (!t) return;
            order_target_set(t);
            attack_target = t;
            // Type 4 is met on a collision course without a relation entry; other types get one
            // and are pursued.
            if (type == 4) {
                manoeuvre = kManCollide;
            } else {
                relation_add(t, 1);
                manoeuvre = kManPursue;
            }
        } else if (type_of(attack_target->as_dynamic()) == type && attack_target->as_dynamic()) {
            task_timer = 15000;
        }
        return;
    }
    if (order != kOrderPatrol && order != kOrderLay && order != kOrderSar) return;
    // A move to another region is pending, so no point is chosen until this is negative again.
    if (dest_region_index >= 0) return;
    // Flying to a point: arrived?
    if (manoeuvre == kManCollide) {
        // With radius 200 and no attack target, reach is 25200 and the craft has arrived within
        // 75600. The kind's arrival_distance matters only where it is larger than that.
        float reach = radius + 25000.0f;
        if (attack_target) reach += attack_target->radius;
        const float arrival = object_data ? static_cast<float>(object_data->arrival_distance) : 0.0f;
        if (goal_distance < arrival || goal_distance < 3.0f * reach) {
            const DynamicObject* point = order_target ? order_target->as_dynamic() : nullptr;
            // The trigger needs the point's script id, so it fires before the order target is
            // cleared. The halt then sends a later step past this branch to choose a new point; a
            // layer does so without the 30000 pause.
            trigger_reach_fire(*this, point ? point->script_id : 0);
            order_target_set(nullptr);
            manoeuvre = kManHalt;
            if (order == kOrderLay) mine_drop(*this);
            else task_timer = 30000;
        }
        return;
    }
    // Choosing the next point.
    if (patrol_points.empty()) patrol_points_build();
    const int16_t type = type_of(this);
    // Type 12 starts its points over before the route is consulted, so while it has points to fly
    // to it circles in its region.
    if (type == 12 && patrol_point_index >= patrol_point_count) patrol_point_index = 0;
    // Each round walks the points once; a route that never leaves the region and finds no point
    // ends after one round per route entry.
    for (int round = 0; round <= patrol_region_count; ++round) {
        if (patrol_point_index >= patrol_point_count) {
            if (patrol_region_count <= 0 || patrol_regions.empty()) break;
            // The route moves on one entry, wrapping at its end. With route 5, 5, 8 in region 5 at
            // entry 0, entry 1 is the same region and the points are walked again; after that,
            // entry 2 sets dest_region_index to 8. A negative entry counts as staying here.
            patrol_region_index = static_cast<int16_t>((patrol_region_index + 1) % patrol_region_count);
            const size_t ri = static_cast<size_t>(patrol_region_index);
            const int16_t next = ri < patrol_regions.size() ? patrol_regions[ri] : -1;
            if (next >= 0 && (!region || next != region->index)) {
                dest_region_index = next;
                return;
            }
            patrol_point_index = 0;
            if (patrol_point_count <= 0) break;
        }
        while (patrol_point_index < patrol_point_count &&
               patrol_point_index < static_cast<int16_t>(patrol_points.size())) {
            if (object_data) speed = static_cast<float>(object_data->cruise_speed);
            // The index moves on before the point is tested, so null entries are passed over and
            // the next choice continues behind this one.
            RegionObject* p = patrol_points[static_cast<size_t>(patrol_point_index++)];
            if (p) {
                order_target_set(p);
                manoeuvre = kManCollide;
                return;
            }
        }
        if (patrol_region_count <= 0) break;
    }
    // No point was left to fly to. Without a route that happens after one pass, so a patrol of a
    // single region ends here and the craft goes home; type 12 and the command craft stay and
    // start over.
    patrol_point_index = 0;
    if (type != 12 && craft_slot != kSlotCommandCraft) return_to_base();
}
