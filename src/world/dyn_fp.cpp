// The person on foot: leaving the craft, key control, posture and speed, items and embedded models.
#include "world/dyn_fp.h"

#include <cmath>
#include <cstdlib>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/input_state.h"
#include "core/mathlib.h"
#include "core/view_state.h"
#include "gfx/zqModel.h"
#include "player/crew_access.h"
#include "player/player.h"
#include "regions/launch.h"
#include "regions/region.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/itemmgr/zqitemmgr.h"
#include "world/projectile.h"
#include "core/types.h"
#include "regions/away.h"
#include "regions/jump.h"
#include "regions/order_queue.h"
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

// The player record's game mode word (0 roaming, 1 campaign, 2 arcade); 0 without a record.
int game_mode() { return gamer ? gamer->GameType : 0; }

// The commander holds at least one of an item kind.
bool commander_owns(int kind) {
    // A missing stock table counts as owning nothing, so the jet keys stay without effect.
    const int16_t* items = commander_item_counts();
    return items && items[kind] > 0;
}

// The ItemManager item of each person slot 0..17.
constexpr int kSlotItems[18] = {1, 0, 2, 3, 4, 5, 7, 13, 11, 10, 12, -1, -1, -1, -1, -1, 6, 8};
// Slot 16 can be selected off the ground while the game mode is 0, and slot 9 can be selected
// again while it is already held; person_item_select makes both exceptions.
constexpr int kSlotSabre = 16;
constexpr int kSlotDie = 9;
constexpr double kGravity = 9.7536;      // metres per second squared
constexpr double kFeet = 0.3048;
constexpr float kTurnScale = 524288.0f;  // yaw input to fixed-point angle per second
constexpr float kTiltScale = 1048576.0f;

bool down(int key) { return key_is_down(key); }

bool on_surface(const DynamicObject& o) { return o.region && o.region->surface != 0; }

// The columns of the rotation are the body's own axes in region space: 0 forward, 1 side, 2 up.
// Adding a scaled column to a velocity therefore pushes along the body, whichever way it is
// turned.
Vector3d column(const Placement& p, int c) { return Vector3d{p.rot[0][c], p.rot[1][c], p.rot[2][c]}; }

// v and axis may be the same vector, as in the damping in person_control: each component is read
// and written on its own, so none sees a changed neighbour.
void add_scaled(Vector3d& v, const Vector3d& axis, double k) {
    v.x += axis.x * k;
    v.y += axis.y * k;
    v.z += axis.z * k;
}

// Truncation drops fractions, so a very small turn becomes 0 and the callers skip the rotation.
// The step through 64 bits matters for large rates: narrowing an integer keeps its low bits, while
// converting an out-of-range double directly is undefined.
Angle angle_of(double a) { return static_cast<Angle>(static_cast<int64_t>(std::trunc(a))); }

// The person's manager, made when missing.
ItemManager& manager(DynamicObject& person) {
    person_item_manager_ensure(&person);
    return *person.item_manager;
}

// Takes the embedded model off its node and frees it.
void embedded_free(DynamicObject& o) {
    if (!o.embedded_model) return;
    // The node must drop the child before the delete, or it would keep a pointer to freed memory.
    if (o.embedded_model->parent) o.embedded_model->parent->RemoveChild(o.embedded_model);
    delete o.embedded_model;
    o.embedded_model = nullptr;
}

}  // namespace

int person_slot_item(int slot) { return slot >= 0 && slot < 18 ? kSlotItems[slot] : -1; }

// Byte 3 is set by person_outfit from the region's surface, so this holds in space until the
// person lands on something.
bool person_floats(const DynamicObject& person) { return person.person_bytes[3] != 0 && !person.landed; }

void person_item_manager_ensure(DynamicObject* person) {
    // An existing manager is kept as it is. The item counts and the body model are handed over
    // when it is made, not on later calls.
    if (!person || person->item_manager) return;
    auto* m = new ItemManager();
    m->Init(commander_item_counts());
    m->SetPersonModel(person->model);
    person->item_manager = m;
}

// ---- Speed and posture ----

void person_stop(DynamicObject* person) {
    if (!person) return;
    // The manager's answer is stored as it comes; a -1 makes person_control play "None" instead.
    person->person_anim = manager(*person).SetSpeed(FPS_Stop);
}

void person_walk(DynamicObject* person) {
    if (!person) return;
    if (person_floats(*person)) return person_stop(person);
    person->person_anim = manager(*person).SetSpeed(FPS_Walk);
}

void person_run(DynamicObject* person) {
    if (!person) return;
    if (person_floats(*person)) return person_stop(person);
    person->person_anim = manager(*person).SetSpeed(FPS_Run);
}

void DynamicObject::person_posture_set(int posture) {
    // Floating overrides whatever posture the caller asked for, so both the stored byte and the
    // manager get FPP_Fly.
    if (person_floats(*this)) posture = FPP_Fly;
    person_bytes[2] = static_cast<uint8_t>(posture);
    person_anim = manager(*this).SetPosture(posture);
}

void DynamicObject::person_fire() { manager(*this).Fire(-1); }

void DynamicObject::person_models_free() {
    // The pointer is cleared because manager() tests it: the next posture, speed or fire call then
    // builds a new manager instead of using the freed one.
    delete item_manager;
    item_manager = nullptr;
    embedded_free(*this);
}

void DynamicObject::model_embed(const char* file, const char* node, const Matrix4& transform) {
    if (!model || !file || !node) return;
    zqModel* at = model->FindChild(node);
    if (!at) return;
    // The old model is freed once the node is known to exist, so a wrong node name leaves it in
    // place, while a file that fails to load leaves the person with none.
    embedded_free(*this);
    // The offset goes into the node's own matrix, not into that of the model hung on it.
    at->userMatrix.PreMultiply(transform);
    auto* m = new zqModel();
    if (!m->Load(file, nullptr)) {
        delete m;
        return;
    }
    embedded_model = m;
    model_hang(at, m);
}

// ---- Items ----

void person_item_select(DynamicObject* person, int slot) {
    if (!person) return;
    // Choosing the held slot again does nothing, except for slot 9, which passes on to Select.
    if (slot == person->held_item && slot != kSlotDie) return;
    if (game_mode() == 0 && !person->landed && slot != kSlotSabre) return;
    ItemManager& m = manager(*person);
    const int item = person_slot_item(slot);
    m.Select(item);
    // A die without a mode yet gets one by a first cycle; a mode already chosen is kept.
    if (item == kItemDie && m.DieMode() == -1) m.CycleDie();
    person->held_item = slot;
    // The speed is set again after the selection, so person_anim comes from the manager in its new
    // state and the person stands still.
    person_stop(person);
}

// ---- Leaving the craft ----

bool person_disembark(RegionRecord* region, bool force) {
    DynamicObject* craft = PlayerCraft;
    // A person already on foot cannot step out again, since the current craft is then the person's
    // own slot.
    if (!craft || !region || craft->IsAlterEgoSlot()) return false;
    const bool surface = region->surface != 0;
    if (surface) {
        if (!craft->landed && !force) return false;
    } else {
        if (const int mode = game_mode(); mode != 0 && mode != 5) return false;
        if (!craft->IsCommandCraft() && !craft->IsShuttleSlot()) return false;
    }
    FleetCraftRecord& person = fleet_craft(kSlotAlterEgo);
    // Nothing has been changed up to here, and a refused launch leaves the craft with its orders.
    // After a launch every craft but the command craft is halted.
    if (!asset_launch(&person, craft, region)) return false;
    if (!craft->IsCommandCraft()) order_halt(craft);
    person_outfit(person, craft);
    return true;
}

void person_outfit(FleetCraftRecord& person, DynamicObject* craft) {
    const bool surface = on_surface(person);
    person.person_bytes[3] = surface ? 0 : 1;
    person.hit_timer = 0;
    person.last_hit_by = nullptr;
    // The craft just left is kept as the dock target; at a base it is null.
    person.dock_target = craft;
    if (surface) return;
    // The counts are assigned, not added to, so a larger stock of these kinds shrinks to the kit.
    // The jetpack count is what lets person_control accept the jet keys.
    if (int16_t* items = commander_item_counts()) {
        for (int kind : {287, 291, 292, kItemKindJetpack, 312}) items[kind] = 1;
        items[299] = items[301] = 4;
        items[309] = 0;
    }
    person_jetpack_embed(&person);
}

void person_jetpack_embed(DynamicObject* person) {
    if (!person) return;
    Matrix4 t;
    t.RotateY(90.0f);
    t.RotateZ(90.0f);
    t.SetTranslation(Vector3(0, 0.07f, 0));
    person->model_embed("jetpack2.3d", "~imbed0", t);
}

// ---- The frame ----

void person_control(DynamicObject* person, int32_t dt) {
    if (!person || dt == 0) return;
    FleetCraftRecord* rec = fleet_record(person);
    if (!rec) return;
    FleetCraftRecord& c = *rec;
    DynamicObject& p = *person;
    const bool surface = on_surface(p);
    const bool log_open = game_log() != nullptr;
    const double ms = static_cast<double>(dt);

    // 1. The stick's forward word walks; the forward and side words are spent.
    int32_t q = -c.pitch_word * 16;
    // Both words are cleared once q is taken, so old stick input does not carry into the next
    // frame. A forward word of -250 gives q = 4000, which is a run.
    c.pitch_word = c.roll_word = 0;
    // This is the item pace for standing and for the air: 1000 makes the manager's step equal real
    // time, so 20 ms becomes 0.02 s.
    double factor = 1000.0;

    const bool arrows = ViewState == 24;
    const bool fwd = down(kPersonKeyW) || (arrows && down(kPersonKeyUp));
    const bool back = down(kPersonKeyS) || (arrows && down(kPersonKeyDown));
    const bool left = down(kPersonKeyQ) || (arrows && down(kPersonKeyLeft));
    const bool right = down(kPersonKeyE) || (arrows && down(kPersonKeyRight));
    const bool strafe_l = down(kPersonKeyA), strafe_r = down(kPersonKeyD);
    const bool up = down(kPersonKeyF), dn = down(kPersonKeyZ);
    const bool shift = down(kPersonKeyShift), alt = down(kPersonKeyAlt);
    const Vector3d forward_axis = column(p.placement, 0), side_axis = column(p.placement, 1),
                   up_axis = column(p.placement, 2);
    // Removes a thousandth of the velocity per millisecond: a 20 ms frame takes off 2 percent.
    auto damp = [&] { add_scaled(p.velocity, p.velocity, -ms * 0.001); };

    // 2. Keys, unless Ctrl (or Alt with the game log closed) holds them back.
    if (!down(kPersonKeyCtrl) && !(alt && !log_open)) {
        // Held keys replace the stick's q: 3000 falls in the walking band and 5000 in the running
        // band. The back key has no part in q, so on the ground it moves nothing.
        if (fwd) q = shift ? 5000 : 3000;
        bool jet_key;
        // On a surface just F and Z work the jetpack. Standing in space, F lifts off; once
        // floating, every movement key fires it.
        if (surface) jet_key = up || dn;
        else if (p.landed) jet_key = up;
        else jet_key = fwd || back || left || right || strafe_l || strafe_r || up || dn;
        if (jet_key && commander_owns(kItemKindJetpack)) {
            // Starting the jet clears landed, so this same frame goes on through the air branch
            // below.
            if (!p.air_draining && p.air >= 0) {
                p.air_draining = 1;
                p.landed = 0;
                p.person_posture_set(FPP_Fly);
            } else if (p.air_draining && p.air < 1) {
                p.velocity.z = 0;
                p.air_draining = 0;
            }
        } else {
            // Releasing the keys, or having no jetpack, ends the thrust at once; over a surface
            // gravity then takes hold in this frame.
            p.air_draining = 0;
        }
        if (p.air_draining) {
            // With k = 0.1 the climb gains 0.1 * 200 * 0.3048 = 6.096 per second, or about 0.122
            // in a 20 ms frame. Alt with the log open pushes 500 times as hard.
            const double k = alt && log_open ? 50.0 : 0.1;
            // Damping ahead of the thrust gives a top speed: at k = 0.1 one direction settles at
            // 100, where loss and gain are equal. F or Z add no vertical push while a direction
            // key is held, and both together brake.
            if (fwd || back || left || right || strafe_l || strafe_r) damp();
            else if (dn && up) damp();
            else if (dn) add_scaled(p.velocity, up_axis, -k * 200.0 * kFeet * 0.001 * ms);
            else add_scaled(p.velocity, up_axis, k * 200.0 * kFeet * 0.001 * ms);
            if (fwd) add_scaled(p.velocity, forward_axis, k * ms);
            if (back) add_scaled(p.velocity, forward_axis, -k * ms);
            if (strafe_l) add_scaled(p.velocity, side_axis, -k * ms);
            if (strafe_r) add_scaled(p.velocity, side_axis, k * ms);
            // The thrust is already added at this point, so the keys push and steer at the same
            // time. The words set here are used by the air branch of this frame.
            if (!surface && shift) {
                // In space Shift turns the keys into steering: A and D turn, W and S tilt
                // through the side word (which drives the pitch rate in the air).
                if (strafe_l) c.yaw_word = -250;
                if (strafe_r) c.yaw_word = 250;
                if (fwd) c.roll_word = -250;
                if (back) c.roll_word = 250;
                c.pitch_word = 0;
            }
        }
    }

    // The kill on the Tab key: with the game log open it stops vertical motion.
    if (log_open && down(kPersonKeyTab)) p.velocity.z = 0;

    // Gravity pulls over a surface just while the jet is off, so the climb rate above needs no
    // allowance for it. Without the jet in space, the drift is damped instead.
    if (!p.landed) {
        // 3. In the air.
        if (!p.air_draining && surface) p.velocity.z += -kGravity * ms * 0.001;
        double yaw = 0, pitch = 0, roll = 0;
        if (p.air_draining) {
            yaw = static_cast<float>(c.yaw_word * kTurnScale);
            pitch = static_cast<float>(c.roll_word * kTiltScale);
            roll = static_cast<float>(c.pitch_word * kTiltScale);
        } else if (!surface) {
            damp();
        }
        // The rates are filtered per frame, not per millisecond. A steady input settles at five
        // times its value, and without input a rate loses a tenth each frame; the applied rates
        // then settle at 4/3 of these.
        c.yaw_rate = yaw * 0.5 + c.yaw_rate * 0.9;
        c.pitch_rate = pitch * 0.5 + c.pitch_rate * 0.9;
        c.roll_rate = roll * 0.5 + c.roll_rate * 0.9;
        c.yaw_applied = c.yaw_applied * 0.25 + c.yaw_rate;
        c.pitch_applied = c.pitch_applied * 0.25 + c.pitch_rate;
        c.roll_applied = c.roll_applied * 0.25 + c.roll_rate;
        const Angle ay = angle_of(c.yaw_applied * ms * 0.001), ap = angle_of(c.pitch_applied * ms * 0.001),
                    ar = angle_of(c.roll_applied * ms * 0.001);
        if (ay || ap || ar) {
            // About the person's centre: one radius above the placement point.
            Vector3d centre = p.position;
            add_scaled(centre, up_axis, p.radius);
            if (ay) placement_rotate_z(p.placement, ay);
            if (ap) placement_rotate_y(p.placement, ap);
            if (ar) placement_rotate_x(p.placement, ar);
            Vector3d at = centre;
            // The up axis is read again after the rotations, because up_axis still holds the old
            // one. Stepping back along the new axis keeps the body's centre in place while the
            // feet swing round it.
            add_scaled(at, column(p.placement, 2), -p.radius);
            p.position_set(at);
        }
    } else {
        // 4. On the ground: turning, then walking or running from q.
        const double yaw = static_cast<float>(c.yaw_word * kTurnScale);
        // Turning on foot has one filter: a steady input settles at four times its value, and a
        // quarter of the rate is lost in each frame without input.
        c.yaw_rate = yaw + c.yaw_rate * 0.75;
        c.yaw_applied = c.yaw_rate;
        const Angle ay = angle_of(c.yaw_applied * ms * 0.001);
        if (ay) placement_rotate_z(p.placement, ay);
        // A stick pulled back gives a negative q and ends here as 0, so there is no walking
        // backwards.
        if (q < 10) q = 0;
        const int32_t band = q / 1000;
        if (band == 0) {
            // Turning on the spot moves the legs: above this rate the walk is played although q
            // gives no advance.
            if (std::fabs(c.yaw_applied) > 2000.0) person_walk(&p);
            else person_stop(&p);
        } else if (band <= 3) {
            person_walk(&p);
            // The pace of the items and legs follows q: the key walk at 3000 gives 1200, and the
            // key run at 5000 gives (5000 - 3000) * 0.5 = 1000.
            factor = (q - 1000) * 0.6;
        } else {
            person_run(&p);
            factor = (q - 3000) * 0.5;
        }
        // On foot the velocity is dropped each frame and the advance goes into thrust: q = 3000
        // gives 2, q = 4000 gives 3 and q = 5000 gives 6.
        p.velocity = Vector3d{};
        if (q >= 1000 && q <= 3999) p.thrust = static_cast<float>((q - 1000) * 0.001);
        else if (q >= 4000) p.thrust = static_cast<float>((q - 3000) * 3 * 0.001);
        else p.thrust = 0;
    }

    // 5. Without a chosen animation the body plays "None".
    if (p.person_anim == -1 && p.model) {
        p.model->SetAnimationByName("None", 1);
        p.model->SetAnimationFrame(0);
    }
    // 6. The items at the walking pace.
    ItemManager& m = manager(p);
    // A 20 ms frame of key walking advances the manager by 20 * 1200 / 1000000 = 0.024, against
    // 0.02 when standing.
    m.Update(static_cast<float>(ms * factor / 1000000.0));
    // 7. The held slot follows the manager's current item (slot 15 while drawing or holstering).
    const int current = m.CurrentItem();
    if (current != person_slot_item(p.held_item)) {
        // The search runs downwards, so that no item (-1) finds slot 15, the highest of the empty
        // slots. An item without a slot leaves the held slot unchanged.
        for (int s = 17; s >= 0; --s)
            if (person_slot_item(s) == current) {
                p.held_item = s;
                break;
            }
    }
    // 8.
    if (p.placement.dirty) matrix_orthonormalize(p.placement);
}
