#include "world/objrefs.h"

#include "regions/script_handlers.h"

#include <algorithm>

#include "regions/docking.h"
#include "regions/events.h"
#include "regions/order_queue.h"
#include "regions/rescue.h"
#include "regions/region.h"
#include "regions/surface_ref.h"
#include "core/view_state.h"
#include "world/collision.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/model_group.h"
#include "world/probes.h"
#include "world/world_events.h"

namespace {

void drop(RegionObject*& ref, const RegionObject* x) {
    if (ref == x) ref = nullptr;
}

void clear_in(DynamicObject& s, const RegionObject* x, bool full) {
    std::erase_if(s.relations, [x](const RelationNode& n) { return n.other == x; });
    for (RegionObject*& c : s.contacts) drop(c, x);
    drop(s.attack_target, x);
    if (s.order_target == x) s.order_target_set(nullptr);
    if (full) {
        drop(s.last_hit_by, x);
        drop(s.leader, x);
        drop(s.home, x);
        drop(s.wing_target, x);
        drop(s.orbit_center, x);
        drop(s.tow_target, x);
        drop(s.towed_by, x);
        drop(s.tow_destination, x);
        drop(s.tractor_target, x);
        drop(s.surface_structure, x);
        drop(s.route_gate, x);
        drop(s.dock_target, x);
        for (BaySlot& b : s.bays) drop(b.craft, x);
        for (RegionObject*& p : s.patrol_points) drop(p, x);
    }
    for (TurretRecord& t : s.turrets) drop(t.target, x);
    for (TubeRecord& t : s.tubes) drop(t.target, x);
}

// What remembers x outside the objects of the regions and only remembers it: the menus' pending
// order, the sounds that follow it, the scenery's debris slots, the missile the cockpit's camera
// follows, the tactical map's selection, tracking and history, the running detection's detector
// and detected object, the dock command's contact, the craft offered to the player on foot and
// the obstacle the collision pass keeps for a walking person.
void keepers_forget(const RegionObject* x, bool full) {
    world_object_forget(x);
    if (full) world_object_gone(x);
    world_debris_forget(x);
    world_missile_forget(x);
    if (full) world_tacops_forget(x);
    script_detection_forget(x);
    docking_object_forget(x);
    commandeer_forget(x);
    if (avoid_obstacle == x) avoid_obstacle = nullptr;
}

// The fleet lets go of x: the records' selections, locks, speed partners and waypoints, the
// orders and targets of craft out of every list (aboard, or lost), which a craft's status box
// still shows, and the command craft's deployed drones.
void fleet_forget(const RegionObject* x, bool full) {
    fleet_records_forget(x, full);
    for (FleetCraftRecord& rec : fleet_craft_records()) clear_in(rec, x, full);
    for (RegionObject*& d : fleet_craft(kSlotCommandCraft).drones) drop(d, x);
}

}  // namespace

void object_references_clear(RegionObject* x, bool full) {
    if (!x) return;
    pte_surface_ref_mark(x, full);
    if (full) order_queues_object_gone(x);  // waypoints aimed at x keep its place
    events_remove_object(event_queue, x);
    if (full) probe_detached(x);  // a probe's slot is refilled and reset
    keepers_forget(x, full);
    fleet_forget(x, full);
    // The outside camera's object (a fleet record is never freed and keeps the camera).
    if (full && ViewTarget == x && !fleet_record(x)) {
        ViewTarget = nullptr;
        if (ExternalCameraOn) world_view_target_lost();
    }
    // Every region, also one that is not live (a strike weapon gone down to a surface that was
    // never loaded waits there).
    for (RegionRecord& r : region_array()) {
        for (RegionObject* t = r.transients; t; t = t->next) {
            drop(t->home, x);
            if (full) drop(t->last_hit_by, x);
        }
        for (RegionObject* s = r.objects; s; s = s->next) clear_in(*static_cast<DynamicObject*>(s), x, full);
        // The objects of the region's model group (stations, bases) hold references too.
        if (r.group)
            for (RegionObject* s = r.group->objects; s; s = s->next)
                if (DynamicObject* d = s->as_dynamic()) clear_in(*d, x, full);
    }
}

void object_references_unload(RegionObject* x) {
    if (!x) return;
    keepers_forget(x, true);
    order_queues_object_gone(x);
    fleet_forget(x, true);
    if (ViewTarget == x && !fleet_record(x)) ViewTarget = nullptr;
}

void object_references_each(const DynamicObject& s, const std::function<void(RegionObject*)>& f) {
    auto visit = [&](RegionObject* o) {
        if (o) f(o);
    };
    visit(s.attack_target);
    visit(s.order_target);
    visit(s.leader);
    visit(s.wing_target);
    for (RegionObject* c : s.contacts) visit(c);
    for (const BaySlot& b : s.bays) visit(b.craft);
    for (const TurretRecord& t : s.turrets) visit(t.target);
    for (const TubeRecord& t : s.tubes) visit(t.target);
}

void DynamicObject::TouchSurfaceRefs() {
    object_references_each(*this, [](RegionObject* o) {
        if (o->attached_item) o->attached_item->Touch();
    });
}
