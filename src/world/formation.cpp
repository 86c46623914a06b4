// Instant creation, formations, wing generation, the direction table and the cargo field.
#include "world/formation.h"

#include <array>
#include <strings.h>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/options.h"
#include "core/random.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "regions/events.h"
#include "regions/mission.h"
#include "regions/region.h"
#include "regions/script_move.h"
#include "world/alliance.h"
#include "world/class.h"
#include "world/damage.h"
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/order_setters.h"
#include "world/steer_math.h"
#include "core/types.h"
#include "player/crew_access.h"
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
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/terrain_ground.h"
#include "world/update.h"
#include "world/target_list.h"

using namespace steermath;

// Objects are put into regions here, singly, as formations, as timed wings or as a field of cargo
// pods, and all of them go through instant_create. iam_init has to run first, once the object
// table is loaded, because it fills the direction table behind the random offsets and finds the
// fighter kind range. wing_generate is driven by the event queue: it tests its conditions, fills a
// FormationRequest for formation_create, may put intruders aboard, and queues its own next run.
// formation_create gives the leader its orders first, since the followers copy race, caste, home,
// cloak and targets from it.
uint8_t WingGenerationOn = 1;

namespace {

// Filled with a valid unit vector so that random_direction gives a usable direction even before
// iam_init has run.
std::array<Vector3d, 256> g_directions = [] {
    std::array<Vector3d, 256> t{};
    t.fill(Vector3d{1.0, 0.0, 0.0});
    return t;
}();
// Zero means no fighter kind was found; the search starts at kind 1, so 0 can't be a real result.
int g_fighter_first = 0, g_fighter_last = 0;

// A region holding exactly 16 objects may still get a wing; 17 hold it back.
constexpr int kMaxRegionObjects = 16;
constexpr int kLocationTries = 64;  // draws of a boarding location before giving up

// Takes two draws, one for the size and one whose low bit gives the sign.
double signed_draw() {
    const double v = kvl::rand();
    return (kvl::rand() & 1) ? v : -v;
}


float cruise_of(const DynamicObject& o) { return o.object_data ? static_cast<float>(o.object_data->cruise_speed) : 0.0f; }

// Counts whatever is linked into the region's list, not just craft.
int region_object_total(const RegionRecord& r) {
    int n = 0;
    for (const RegionObject* o = r.objects; o; o = o->next) ++n;
    return n;
}

void boarding(const WingGenerator& g) {
    if (!gamer || g.intruder_mask == 0 || Options.quiet_world) return;
    // The draw tops out at 65534, so a chance of 65535 always passes.
    if (kvl::rand() % 65535 >= g.intruder_chance) return;
    const AssetClass* asset = gamer->GetAssetClass();
    if (!asset) return;
    int location = -1;
    // Draws numbers from 1 to 58 until the asset has such a location. The limit on tries keeps an
    // asset with few or no matches from looping forever; without a match nobody boards.
    for (int i = 0; i < kLocationTries && location < 0; ++i) {
        const int n = 1 + kvl::rand() % 58;
        if (asset->HasLocation(n)) location = n;
    }
    if (location < 0) return;
    // The mask sets which counts can occur: 3 gives 1 to 4, while 4 gives only 1 or 5.
    const int count = (kvl::rand() & g.intruder_mask) + 1;
    for (int i = 0; i < count; ++i)
        if (gamer->AddIntruder(location) == 255) break;
    game_log_printf("%d intruders aboard at location %d\n", count, location);
}

}  // namespace

void iam_init() {
    for (Vector3d& d : g_directions) {
        Vector3d v;
        // Redraws while any component is 0, which also rules out the zero vector, for which no
        // unit vector exists.
        do v = {signed_draw(), signed_draw(), signed_draw()};
        while (v.x == 0.0 || v.y == 0.0 || v.z == 0.0);
        d = unit(v);
    }
    g_fighter_first = g_fighter_last = 0;
    const auto& names = object_kind_names();
    for (int k = 1; k < objects_kind_count(); ++k) {
        if (object_data()[static_cast<size_t>(k)].type_code != 22) continue;
        const char* model = names[static_cast<size_t>(k)].model_file.c_str();
        // Ejection seats are kept out by model name, ignoring case, because the type code alone
        // would let them in as fighters.
        if (!strcasecmp(model, "EJECTSEAT1.3D") || !strcasecmp(model, "EJECTSEAT2.3D")) continue;
        // Only the two ends are stored. fighter_kind_pick may return anything between them, so it
        // relies on the fighter kinds standing together in the table.
        if (!g_fighter_first) g_fighter_first = k;
        g_fighter_last = k;
    }
}

Vector3d random_direction() { return g_directions[static_cast<size_t>(kvl::rand() & 255)]; }

// The length never reaches max: min 100, max 200 and 4 steps give 100, 125, 150 or 175.
Vector3d random_offset_vector(float min, float max, int steps) {
    if (steps < 1) steps = 1;
    const double length = min + static_cast<double>(kvl::rand() % steps) * (static_cast<double>(max) - min) / steps;
    return scaled(random_direction(), length);
}

int fighter_kind_first() { return g_fighter_first; }
int fighter_kind_last() { return g_fighter_last; }

// Counts down from the last fighter kind by a random amount that grows with level. With 24 kinds,
// level 0 gives c = 2 and picks among the last three; level 11 gives c = 24 and opens the whole
// range. The level is capped at 11 to keep the divisor at 1 or more.
int fighter_kind_pick(int level) {
    if (!g_fighter_last) return 0;
    level = level < 0 ? 0 : level > 11 ? 11 : level;
    const int c = (g_fighter_last - g_fighter_first + 1) / (12 - level);
    const int kind = g_fighter_last - kvl::rand() % (c + 1);
    // The draw can go one past the range: with c = 24 and 24 kinds, last - 24 is one below the
    // first.
    return kind < g_fighter_first ? g_fighter_first : kind;
}

DynamicObject* instant_create(RegionRecord* region, int kind, const Vector3d& position, const Vector3d& facing) {
    if (!region || kind <= 0 || kind >= objects_kind_count()) return nullptr;
    auto* o = new DynamicObject;
    // Comes before the thrust is set, since cruise_of reads the object data that belongs to the
    // kind.
    dynamic_init(o, region, kind, nullptr, false);
    region_object_insert(*region, o, nullptr);
    o->thrust = cruise_of(*o);
    order_halt(o);
    place_at(*o, position, facing);
    // The new object must show up in target lists built before it existed.
    target_list_invalidate();
    return o;
}

// The result tells formation_create whether the craft now has a task of its own; on false a
// follower can still become an escort.
bool caste_mission_assign(DynamicObject& obj) {
    switch (obj.caste) {
    case kCasteExplorer:
        if (kvl::rand() & 1) {
            obj.target_flee();
            return true;
        }
        depart_via_structure(obj);
        return true;
    case kCasteColonist: depart_via_structure(obj); return true;
    case kCasteScientist: case kCasteDiplomat: case kCasteHacker: case kCasteWorker: obj.return_to_base(); return true;
    case kCasteParamedic: rescue_disabled(obj); return true;
    case kCasteTrader: case kCasteCommercial: order_sweep(&obj, -1, 4); return true;
    case kCasteJournalist: case kCasteTourist: order_patrol(&obj, -1); return true;
    default: return false;
    }
}

DynamicObject* formation_create(const FormationRequest& r) {
    game_log_printf("formation of %d craft of kind %d (race %d, caste %d)\n", r.count, r.kind, r.race, r.caste);
    if (r.count <= 0 || !r.region) return nullptr;
    // A target that is not dynamic is dropped, and the group is then ordered as if it had none.
    RegionObject* target = r.target && r.target->is_dynamic() ? r.target : nullptr;
    DynamicObject* lead = instant_create(r.region, r.kind, r.position, r.facing);
    if (!lead) return nullptr;
    if (r.home) lead->home = r.home;
    lead->race = static_cast<uint8_t>(r.race);
    lead->caste = static_cast<uint8_t>(r.caste);
    if (target) {
        lead->attack_target = target;
        lead->order_target_set(target);
        lead->order = kOrderStrike;
        lead->relation_add(target, 1);
    } else {
        lead->order = kOrderSad;
        if (!lead->home) caste_mission_assign(*lead);
    }
    lead->leader = nullptr;
    // Set again after the orders, so the leader starts at cruise speed whatever they did to its
    // thrust.
    lead->thrust = cruise_of(*lead);
    lead->retarget_time = lead->retarget_period = 1000;
    lead->autopilot = kAutoFollow;
    const bool cloaks = r.cloak_copy && object_type_code(lead) == 24;
    // Rolled once for the leader and copied to each follower below, so the group is cloaked or
    // visible as a whole.
    if (cloaks) spawn_cloak_roll(lead);
    const Vector3d forward = column(lead->placement, 0);
    int number = 0;
    // Places are filled from the rear forward. For a count of 5, n = 5 is row 3, n = 4 and n = 3
    // are row 2 on opposite sides, and n = 2 is row 1.
    for (int n = r.count; n > 1; --n) {
        const int row = (n - 1) / 2 + 1;
        const double d = static_cast<double>(lead->radius) * 3.0 * row;
        // Behind, to one side and offset along the third axis, in the leader's own axes. A radius
        // of 10 in row 1 gives d = 30 and the place (-30, 30, -15).
        const Vector3d local{-d, (n % 2) ? -d : d, -d / 2};
        const Vector3d offset = plus(plus(scaled(column(lead->placement, 0), local.x), scaled(column(lead->placement, 1), local.y)),
                                     scaled(column(lead->placement, 2), local.z));
        const Vector3d at = plus(lead->position, offset);
        // Facing a point one forward vector ahead of its own place turns the follower parallel to
        // the leader instead of toward a common point.
        DynamicObject* f = instant_create(r.region, r.kind, at, plus(at, forward));
        // A failed follower ends the loop, but the leader and those already made stay and the
        // leader is still returned.
        if (!f) break;
        ++number;
        if (cloaks) {
            f->cloak_mode = lead->cloak_mode;
            f->cloak = lead->cloak;
        }
        f->home = lead->home;
        f->race = lead->race;
        f->caste = lead->caste;
        // Staggers the retarget times across the group: 1000 for the leader, 2000 for the first
        // follower, 3000 for the next.
        f->retarget_time = f->retarget_period = 1000 * (number + 1);
        f->thrust = cruise_of(*f);
        f->autopilot = kAutoFollow;
        // A follower without a home tries its caste's task first and escorts only if there is
        // none; one with a home skips that and escorts whenever the request asks for it.
        if (!(!f->home && caste_mission_assign(*f)) && r.escorting) {
            order_escort(f, lead);
            f->attack_target = lead->attack_target;
            f->order_target_set(lead->order_target);
            // The escort keeps the place it was made at: without it the escort's goal is the
            // leader itself and the two stay inside each other.
            f->formation_offset = local;
        }
    }
    return lead;
}

void wing_generate(WingGenerator* g) {
    if (!g) return;
    const int32_t now = event_time_now();
    RegionRecord* region = region_at(g->region);
    // A period below a minute waits a minute: the event never falls due again in the minute it runs.
    int32_t due = now + (g->period < 1 ? 1 : g->period);
    // A missing, crowded or barred region is tried again a minute later instead of after the full
    // period.
    if (!region || region_object_total(*region) > kMaxRegionObjects || (region->flags & kRegionNoWings)) {
        due = now + 1;
    } else {
        const FleetCraftRecord& capital = fleet_craft(kSlotCommandCraft);
        const bool player_here = PlayerCraft && PlayerCraft->region == region;
        // The random draw comes last, so it is made only when the command craft is uncloaked, the
        // player's craft is in this region and the switch is on.
        if (capital.cloak == kCloakOff && player_here && WingGenerationOn && kvl::rand() % 65535 < g->chance) {
            const Vector3d reference = region_spawn_point(*region);
            const Vector3d spawn = plus(reference, random_offset_vector(65536.0f, 3145727.0f, 65536));
            game_log_printf("wing generated in %s\n", region->name ? region->name : "");
            // A negative class position gives kind 0, so no group is made, though boarding below
            // can still take place.
            const int kind = g->class_position >= 0 ? class_pick_concrete(g->class_position) : 0;
            if (kind > 0 && kind < objects_kind_count()) {
                // Type 22 comes as one or two craft, any other type alone.
                const int count = object_data()[static_cast<size_t>(kind)].type_code == 22 ? 1 + kvl::rand() % 2 : 1;
                FormationRequest req;
                req.region = region;
                req.race = race_pick(g->race_code);
                req.caste = caste_pick(g->caste_code);
                req.count = count;
                req.position = reference;
                req.facing = spawn;
                req.kind = kind;
                req.escorting = true;
                req.cloak_copy = true;
                formation_create(req);
            }
            // Intruders board only when the command craft itself is here; the player's current
            // craft may be a different one. boarding then makes its own chance roll.
            if (region == capital.region) boarding(*g);
        }
    }
    // Reached on every path once the generator is non-null; without it the generator would never
    // run again.
    ag_event_add(g, due, event_queue);
}

// ---- The cargo field ----

void cargo_field_spawn() {
    DynamicObject* craft = PlayerCraft;
    const int kind = objects_find_model("CARGO1.3D");
    if (!craft || !craft->region || kind <= 0) return;
    for (int i = 0; i < 14; ++i) {
        // Pods lie in a shell around the player's craft, from 2097151 to just under 4194303 away,
        // and face points much nearer to it, so they turn roughly inward without all lining up.
        const Vector3d at = plus(craft->position, random_offset_vector(2097151.0f, 4194303.0f, 256));
        const Vector3d facing = plus(craft->position, random_offset_vector(131071.0f, 262143.0f, 256));
        if (DynamicObject* pod = instant_create(craft->region, kind, at, facing)) {
            // This is INT_MAX, the value identify_progress takes as fully identified, so the pods
            // need no scanning.
            pod->identification = 0x7fffffff;
            pod->race = 1;
        }
    }
}

// Works by kind and not by a list of what was spawned: any live object in the player's region
// whose kind is CARGO1.3D or one of the twelve after it goes.
void cargo_field_remove() {
    DynamicObject* craft = PlayerCraft;
    const int kind = objects_find_model("CARGO1.3D");
    if (!craft || !craft->region || kind <= 0) return;
    for (DynamicObject* o = craft->region->objects; o;) {
        // Taken before the object can vanish, since its own link may no longer be usable
        // afterwards.
        DynamicObject* next = o->next ? o->next->as_dynamic() : nullptr;
        if (o->kind >= kind && o->kind <= kind + 12 && o->is_live()) dynamic_vanish(o);
        o = next;
    }
}
