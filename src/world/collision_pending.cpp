// Stand-ins for the collision pass's reactions, each until its owner lands.
#include "world/collision_pending.h"

#include "core/game_log.h"
#include "core/random.h"
#include "world/dynamic.h"

// stand-in until persons on foot land: the walker backs straight away from what it met.
void DynamicObject::walk_reverse() {
    manoeuvre = kManWalkRevBack;
    velocity = {-velocity.x, -velocity.y, -velocity.z};
}

// stand-in until guided weapons and evasion land: one of the four sliding, turning jinks for a
// second, unless one is already running.
void DynamicObject::jink() {
    if (jink_mode != 0) return;
    jink_mode = static_cast<uint8_t>(1 + kvl::rand() % 4);
    jink_time = 1000;
}

// stand-in until the fleet craft's weapon slots land: the spent entries are only logged.
void ordnance_slots_sync(DynamicObject* craft) {
    if (!craft || craft->craft_slot < 0) return;
    for (const OrdnanceEntry& e : craft->ordnance)
        if (e.count <= 0) game_log_above(2, "craft %d ordnance kind %d spent\n", craft->craft_slot, e.kind);
}

// ---- Guided weapons: stand-in, removed when guided weapons land (they own the intercept). No
// intercept is known yet, so the TACSCAN shows no intercept markers. ----
bool ray_sphere_intersect(Vector3d*, float*, const Vector3d&, const Vector3d&, const Vector3d&, float) { return false; }
