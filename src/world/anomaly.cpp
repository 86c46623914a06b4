// Hyperspace rifts: the jump check and its cost, the rift's geometry, the per-frame upkeep of a
// region's rifts and the craft's travel through one.
#include "world/anomaly.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/flight_state.h"
#include "core/game_config.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "core/view_state.h"
#include "gfx/zqModel.h"
#include "player/player.h"
#include "regions/region.h"
#include "world/class.h"
#include "world/cloak.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/formation.h"
#include "world/info_services.h"
#include "world/objects.h"
#include "world/projectile.h"
#include "world/update.h"
#include "world/world_events.h"

namespace {

// Carries craft through hyperspace with a state machine that two functions share. rift_travel runs
// per craft and handles braking, placing, turning, effects and position; anomaly_update runs per
// region, ages travelling rifts, marks them arrived and deletes finished ones. They meet in the
// state and elapsed fields of the AnomalyNode, so a trip needs both to run. anomaly_jump_check
// decides and pays beforehand, and rift_travel does nothing until the node from anomaly_add is
// stored in the craft.
constexpr double kWorthwhileSaving = 800000.0;
constexpr double kBodyExitDistance = 350000.0;
constexpr int kJumpFuelItem = 71;
constexpr int32_t kJumpFuelCost = 10;
constexpr uint32_t kStreakFlag = 0x20000u;

Vector3d add(const Vector3d& a, const Vector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3d sub(const Vector3d& a, const Vector3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3d mul(const Vector3d& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double length(const Vector3d& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// A vector of length zero gives the empty vector instead of a division by zero, and streaks_emit
// relies on that to detect a degenerate direction.
Vector3d unit(const Vector3d& a) {
    const double l = length(a);
    return l > 0.0 ? mul(a, 1.0 / l) : Vector3d{};
}
Vector3d forward_of(const DynamicObject& o) { return {o.placement.rot[0][0], o.placement.rot[1][0], o.placement.rot[2][0]}; }

// The region the player sees.
const RegionRecord* viewed_region() {
    const DynamicObject* v = ViewTarget ? ViewTarget : PlayerCraft;
    return v ? v->region : nullptr;
}

// The jump effect's particle texture by the craft's type code; 24 draws dust.
const char* jump_texture(const DynamicObject& craft, bool& dust) {
    const int t = craft.object_data ? craft.object_data->type_code : 0;
    dust = t == 24;
    switch (t) {
        case 20: case 21: return "particle_blue.tga";
        case 22: return "particle_red.tga";
        case 24: return "particle_dust.tga";
        default: return "particle_silver.tga";
    }
}

void jump_effect_start(DynamicObject& craft, bool entering) {
    if (!craft.model) return;
    bool dust = false;
    const char* texture = jump_texture(craft, dust);
    craft.model->SetHyperJumpEffect(FADE_HYPERJUMP, 100.0f, 100, texture, entering ? 0 : 1, 0, dust ? 1 : 0);
}

// Effects show for the player's craft, or for any craft with the non-player effects on, in the
// region the player sees.
bool effects_shown(const DynamicObject& craft) {
    const GameConfig& cfg = game_config();
    return craft.cloak != kCloakOn && craft.region == viewed_region() && cfg.GetBool("HyperJumpFX") &&
           (cfg.GetBool("NonPlayerFX") || &craft == PlayerCraft);
}

// The four streak kinds (0 where the class is missing), looked up once.
int streak_kind(int n) {
    // The -1 in slot 0 means the classes have not been looked up. A missing class stores 0, so a
    // failed lookup is not repeated and streaks_emit skips that kind.
    static int kinds[4] = {-1, -1, -1, -1};
    if (kinds[0] < 0) {
        const char* names[4] = {"shotods2r", "shoth1r", "shotl2r", "shotm1r"};
        for (int i = 0; i < 4; ++i) {
            const ClassRecord* c = class_named(names[i]);
            kinds[i] = c ? c->concrete_id : 0;
        }
    }
    return kinds[n & 3];
}

// Streaks fly past a craft in hyperspace: short-lived shots on a ring ahead of it.
void streaks_emit(DynamicObject& craft, const Vector3d& travel) {
    if (ViewState == 32 || (TacOpsRegion && !ViewTarget) || !craft.region) return;
    const GameConfig& cfg = game_config();
    if (!cfg.GetBool("HyperspaceFX")) return;
    const bool camera_object = cfg.GetBool("NonPlayerFX") && ViewTarget == &craft;
    if (&craft != PlayerCraft && !camera_object) return;
    const int t = craft.object_data ? craft.object_data->type_code : 0;
    const bool small = t == 22 || t == 20;
    const int count = small ? 3 : 1;
    const double scale = small ? 0.25 : 1.0;
    // Together with scale this sets the ring's radius: small craft get three streaks at 0.75 to
    // 1.25 craft radii (3..5 times 0.25), others one streak at 16 to 31 radii.
    const int ring = small ? 3 : 16;
    const double size = craft.radius / 8.5;
    const Vector3d dir = unit(travel);
    // Side is the direction turned a quarter in the x-y plane. Straight up or down this collapses
    // to zero, hence the fixed y axis below; up is then the cross product of dir and side.
    Vector3d side = unit(Vector3d{-dir.y, dir.x, 0.0});
    if (length(side) == 0.0) side = {0.0, 1.0, 0.0};
    const Vector3d up = {dir.y * side.z - dir.z * side.y, dir.z * side.x - dir.x * side.z,
                         dir.x * side.y - dir.y * side.x};
    for (int i = 0; i < count; ++i) {
        const int kind = streak_kind(kvl::rand() & 3);
        if (kind <= 0) continue;
        auto* p = new Projectile();
        projectile_init(*p, craft.region, kind, &craft);
        p->flags |= kStreakFlag;
        p->speed = static_cast<float>(0.005 * craft.thrust * size);
        p->lifetime = 2000;
        p->radius *= static_cast<float>(size);
        // The draw gives 3600 steps of a tenth of a degree around the ring.
        const double angle = (kvl::rand() % 3600) * (3.14159265358979 / 1800.0);
        const double r = (kvl::rand() % ring + ring) * scale * craft.radius;
        const Vector3d offset = add(mul(side, std::cos(angle) * r), mul(up, std::sin(angle) * r));
        // The same r is used ahead and sideways, so a streak starts 45 degrees off the travel
        // direction as seen from the craft, then flies backwards past it.
        p->position = add(add(craft.position, mul(dir, r)), offset);
        p->placement.position = p->position;
        p->velocity = mul(dir, -p->speed);
        region_transient_insert(*craft.region, p);
    }
}

// The voice that tells the player's crew of a jump or of its end.
void player_voice(const DynamicObject& craft, const char* name, int32_t window) {
    if (&craft == PlayerCraft) world_voice_queue(name, window);
}

// Every object that travels through the rift loses it: those of the region, and any that a
// region change took elsewhere meanwhile. Arrived craft recharge their drive and say so.
void rift_release(RegionRecord* region, const AnomalyNode* n, bool arrived) {
    auto release_in = [&](RegionRecord* r) {
        for (RegionObject* x = r->objects; x; x = x->next) {
            DynamicObject* o = x->as_dynamic();
            if (!o || o->anomaly != n) continue;
            o->anomaly = nullptr;
            if (!arrived) continue;
            // A countdown already running is kept. For the player's craft rift_travel starts it
            // shortly before arrival, and restarting it here would lengthen the recharge.
            if (o->jump_countdown == 0 && o->object_data) o->jump_countdown = o->object_data->jump_recharge;
            game_log_printf("%s leaving hyperspace\n", object_name_long(o));
        }
    };
    release_in(region);
    for (RegionRecord* r = region_live_head(); r; r = r->next_live)
        if (r != region) release_in(r);
}

}  // namespace

// ---- Geometry ----

AnomalyRoute anomaly_route(DynamicObject& craft) {
    AnomalyRoute r;
    r.start = craft.position;
    RegionObject* d = craft.destination();
    // Without a destination the route ends where it starts and its direction is zero, so
    // anomaly_jump_check finds no saving and refuses the jump.
    r.destination = d ? (d->is_dynamic() ? d->position : d->placement.position) : craft.position;
    // Following a craft that is itself in a rift aims at where it will come out, not at the point
    // it is passing. The test against craft keeps it from aiming at its own exit.
    if (const DynamicObject* dd = d ? d->as_dynamic() : nullptr; dd && dd != &craft && dd->anomaly)
        r.destination = dd->anomaly->exit;
    r.direction = unit(sub(r.destination, r.start));
    return r;
}

Vector3d anomaly_entry_point(const DynamicObject& craft, const Vector3d& start, const Vector3d& direction) {
    return add(start, mul(direction, craft.radius * 5.0));
}

Vector3d anomaly_exit_point(DynamicObject& craft, const Vector3d& destination, const Vector3d& direction) {
    const RegionObject* d = craft.destination();
    int32_t r = d ? static_cast<int32_t>(d->radius) : 0;
    // Large bodies use a fixed distance and no random offset. A radius of 190001 stops 350000
    // short, while 190000 falls through to the cap of 20000 and stops 100000 short.
    if (r > 190000) return sub(destination, mul(direction, kBodyExitDistance));
    if (r > 20000) r = 20000;
    r *= 5;
    // The offset is drawn anew on each call, so the exit weighed by anomaly_jump_check differs
    // slightly from the one that place stores later.
    const Vector3d offset = random_offset_vector(craft.radius, craft.radius * 2.0f, 20);
    return add(sub(destination, mul(direction, r)), offset);
}

void AnomalyNode::place(DynamicObject& craft) {
    // rift_travel moves the state on right after this call, which fixes both points for the whole
    // trip even if the destination moves.
    if (state != kRiftNew) return;
    const AnomalyRoute route = anomaly_route(craft);
    entry = anomaly_entry_point(craft, route.start, route.direction);
    exit = anomaly_exit_point(craft, route.destination, route.direction);
}

int64_t anomaly_transit_left_ms(const DynamicObject& craft) {
    const AnomalyNode* rift = craft.anomaly;
    if (!rift || rift->state != kRiftTravelling) return -1;
    return std::max<int64_t>(0, static_cast<int64_t>(rift->duration) - rift->elapsed);
}

double anomaly_progress(int32_t elapsed, int32_t duration) {
    // A rift without a duration is travelled at once.
    if (duration <= 0) return 1.0;
    const double d = elapsed, c = duration;
    // Cubic ease-in and ease-out that meet at 0.5 halfway. With a duration of 1000, elapsed 250
    // gives t = 0.5 and progress 0.0625, and elapsed 750 gives 1 - 0.0625 = 0.9375.
    if (c < 2.0 * d) {
        const double t = 2.0 * (c - d) / c;
        return 1.0 - t * t * t / 2.0;
    }
    const double t = 2.0 * d / c;
    return t * t * t / 2.0;
}

// ---- The check and the list ----

bool anomaly_jump_check(DynamicObject* craft) {
    if (!craft) return false;
    if ((craft->region && craft->region->surface != 0) || craft->surface_structure) return false;
    const AnomalyRoute route = anomaly_route(*craft);
    const Vector3d exit = anomaly_exit_point(*craft, route.destination, route.direction);
    // The saving is the distance the jump skips. For a body that stops the craft 350000 short, the
    // start must lie more than 1150000 away to exceed the 800000 limit.
    const double saving = length(sub(route.destination, route.start)) - length(sub(route.destination, exit));
    // Written as a negated comparison so that a saving that is not a number is refused too.
    if (!(saving > kWorthwhileSaving)) return false;
    // Other craft jump free of charge. For the command craft a true result means the stock has
    // already been reduced, so asking again for the same jump pays twice.
    if (!craft->IsCommandCraft()) return true;
    // Without ready officers the price comes from score_bonus_table, and a price of 0 refuses the
    // jump rather than making it free.
    const int32_t cost = jump_officers_ready(craft) ? kJumpFuelCost : score_bonus_table();
    if (cost == 0 || !gamer) return false;
    if (gamer->GetItemStock(kJumpFuelItem) < cost) return false;
    gamer->AdjustItemStock(kJumpFuelItem, -cost);
    return true;
}

AnomalyNode* anomaly_add(DynamicObject* craft, int32_t duration) {
    if (!craft || !craft->region) return nullptr;
    auto* node = new AnomalyNode();
    node->duration = duration;
    // The region's list owns the node and deletes it; the craft's anomaly pointer merely borrows
    // it, which is why rift_release must clear it first.
    node->next = craft->region->anomalies;
    craft->region->anomalies = node;
    return node;
}

void anomaly_update(RegionRecord* region, int32_t dt) {
    if (!region) return;
    for (AnomalyNode* n = region->anomalies; n; n = n->next) {
        if (n->state != kRiftTravelling) continue;
        n->elapsed += dt;
        if (n->elapsed >= n->duration) {
            // Clamped so that elapsed never exceeds the duration once the rift has arrived,
            // however long the last frame was.
            n->elapsed = n->duration;
            n->state = kRiftArrived;
        }
    }
    // Walking by the address of the link lets the head and later nodes be unlinked the same way.
    // After a removal the link stays put, because it already points at the next node.
    AnomalyNode** link = &region->anomalies;
    while (AnomalyNode* n = *link) {
        if (n->state != kRiftFinished) {
            link = &n->next;
            continue;
        }
        *link = n->next;
        // Must come before the delete, or craft would keep pointing at freed memory.
        rift_release(region, n, true);
        delete n;
    }
}

void anomalies_free(RegionRecord* region) {
    if (!region) return;
    while (AnomalyNode* n = region->anomalies) {
        region->anomalies = n->next;
        // Not counted as an arrival: craft lose the rift without a drive recharge or a log line.
        rift_release(region, n, false);
        delete n;
    }
}

// ---- Travel ----

void rift_travel(DynamicObject* craft, int32_t dt) {
    if (!craft || !craft->anomaly) return;
    DynamicObject& c = *craft;
    AnomalyNode& rift = *c.anomaly;
    // 1. In hyperspace: no attackers, follow mode, a braking demand.
    c.attack_count = 0;
    c.state_bits |= kStateClearThrust;
    c.autopilot = kAutoFollow;
    const double speed = length(c.velocity);
    if (speed == 0.0) c.thrust = 0.0f;
    else {
        // The dot product with the craft's forward axis tells whether it drifts forwards or
        // backwards, and thrust gets the opposite sign at half the speed: 200 forwards gives -100.
        // The new state also reads this value as its measure of remaining speed, and the
        // travelling state normally replaces it.
        const double dot = c.velocity.x * c.placement.rot[0][0] + c.velocity.y * c.placement.rot[1][0] +
                           c.velocity.z * c.placement.rot[2][0];
        c.thrust = static_cast<float>(dot > 0.0 ? -speed * 0.5 : speed * 0.5);
    }
    switch (rift.state) {
        case kRiftNew:
            // 2. Slowing down first.
            if (c.thrust > 0.01f || c.thrust < -0.01f) {
                // Speed halves per call whatever dt is, and only the position step scales with
                // time. Thrust is half the speed, so braking ends once the speed is about 0.02 or
                // less: from 200 that takes 14 halvings if nothing else changes the velocity.
                c.velocity = mul(c.velocity, 0.5);
                update_position = add(update_position, mul(c.velocity, dt * 0.001));
                return;
            }
            // place ignores a rift that is no longer new, so it has to run before the state
            // changes.
            rift.place(c);
            rift.state = kRiftTurning;
            [[fallthrough]];
        case kRiftTurning: {
            // 3. Turning toward the entry.
            const Vector3d to = unit(sub(rift.entry, update_position));
            if (c.turn_toward(0, forward_of(c), to, 2000.0f, 2048, false) >= 64) return;
            // The entry effect is chosen by cloak state, so a craft in mid-fade waits here, in the
            // turning state, until the fade has settled.
            if (c.cloak == kCloakFadingIn || c.cloak == kCloakFadingOut) return;
            if (c.cloak == kCloakOff && effects_shown(c)) {
                jump_effect_start(c, true);
                // Remembers that the entry effect was shown. The arrived state tests this bit
                // before playing the exit effect, and the end of that effect clears it.
                c.state_bits |= kStateCloakShown;
                rift.state = kRiftEntryEffect;
            } else {
                // Craft whose effect would not show go straight into travel; waiting for an effect
                // that was never started could hold them here.
                rift.state = kRiftTravelling;
            }
            player_voice(c, "ZQV21.WAV", 60000);
            return;
        }
        case kRiftEntryEffect:
            // 4. The entry effect runs out.
            if (model_effect_progress(c.model) >= 1.0f) {
                c.effect_time = 5000;
                rift.state = kRiftTravelling;
            }
            return;
        case kRiftTravelling: {
            // 5. Travelling on the eased curve.
            if (&c == PlayerCraft && c.jump_countdown == 0 && rift.duration < rift.elapsed + 1500) {
                player_voice(c, "ZQV30.WAV", 1500);
                c.jump_countdown = (c.object_data ? c.object_data->jump_recharge : 0) + 1500;
            }
            // A craft that is no longer live stops following the curve and just loses speed, while
            // anomaly_update keeps ageing its rift.
            if (!c.is_live()) {
                c.velocity = mul(c.velocity, 0.5);
                return;
            }
            double p = anomaly_progress(rift.elapsed, rift.duration);
            const Vector3d span = sub(rift.exit, rift.entry);
            // The position is computed from the entry and the elapsed time, not added up per
            // frame, so uneven frame times cause no drift off the line.
            const Vector3d next = add(rift.entry, mul(span, p));
            update_goal = next;
            update_goal_set = true;
            // Folding p around the midpoint comes after the position is computed and affects
            // thrust alone. Over a span of 1000000 in 10 seconds, thrust is 25000 at 2.5 s, 100000
            // at 5 s and about 8333 at 7.5 s, with a cap of 262144.
            if (p > 0.5) p = 1.0 - p;
            // In a frame with no elapsed time the division is skipped and thrust keeps the value
            // from the braking step.
            if (rift.elapsed != 0) {
                const double t = length(span) * p / (rift.elapsed * 0.001);
                c.thrust = static_cast<float>(t > 262144.0 ? 262144.0 : t);
            }
            // Needs the old update_position for its direction, so it must precede the assignment
            // below; afterwards the difference would be zero.
            c.velocity = mul(unit(sub(next, update_position)), c.thrust);
            update_position = next;
            // Called last because the streaks take their speed from the thrust set above.
            streaks_emit(c, span);
            return;
        }
        case kRiftArrived:
            // 6. Out of hyperspace, with the exit effect where it shows.
            if (c.cloak == kCloakFadingIn || c.cloak == kCloakFadingOut) return;
            // Finished is the default, letting the next anomaly_update remove the rift; if an exit
            // effect starts, the state below postpones that until the effect has run out.
            rift.state = kRiftFinished;
            if (c.cloak != kCloakOn && c.region == viewed_region() && (c.state_bits & kStateCloakShown)) {
                jump_effect_start(c, false);
                rift.state = kRiftExitEffect;
            }
            return;
        case kRiftExitEffect:
            // 7. The exit effect runs out.
            if (model_effect_progress(c.model) >= 1.0f) {
                c.effect_time = 5000;
                rift.state = kRiftFinished;
                c.state_bits &= static_cast<uint8_t>(~kStateCloakShown);
            }
            return;
        // A finished rift leaves the craft waiting in place until anomaly_update releases it.
        default: return;
    }
}
