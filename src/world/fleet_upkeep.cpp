// Fleet craft systems upkeep and target identification.
#include "player/fleet_crew.h"
#include "world/fleet_upkeep.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "player/crew_access.h"
#include "player/player.h"
#include "player/pl_system.h"
#include "player/datatables.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/info_services.h"
#include "world/world_events.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "core/types.h"
#include "world/anomaly.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/objects.h"
#include "world/probes.h"
#include "world/target_list.h"

// Each call of fleet_craft_upkeep advances one craft by Clock.frame_time: first the scan of its
// selected target, then its energy, then the limits on both charges and the shield value. The
// command ship takes its pool straight from system conditions and charges shield and weapons from
// conditions and consumer power. The other kinds add demands to their consumers, burn fuel to
// refill the pool and let energy_share turn demands into grants, so that order must hold. Wide
// products are formed in 64 bits and saturated on return to int32. The starting direction already
// has unit length: 0.36 + 0.2304 + 0.4096 = 1.
Vector3d sun_direction{0.6, -0.48, 0.64};

namespace {

constexpr int32_t kPoolMax = 32767;
constexpr int32_t kWeaponChargeMax = 30000;
constexpr int32_t kIdentified = INT_MAX;
constexpr int32_t kIdentifyDone = 0x800000;

int32_t saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// a + b held to the int32 range (a saturated product plus one stays at the limit).
int32_t sat_add(int32_t a, int64_t b) { return saturate(int64_t{a} + b); }

// Condition 0..100 of an own-ship system of the player record (100 without a record).
int own_system(int system) { return gamer ? gamer->GetSystemRecord(system).Condition() : 100; }
int craft_system(const FleetCraftRecord& r, int system) { return gamer ? craft_system_condition(r.craft_slot, system) : 100; }
int consumer_power(int consumer) { return gamer ? gamer->GetConsumerPower(consumer) : 0; }

int reload_time(const FleetCraftRecord& r) { return r.object_data ? r.object_data->reload_time : 0; }

// The identification amount of one frame by the craft's own sensors, and the officer flag.
int64_t scan_amount(const FleetCraftRecord& r, bool& officer) {
    // Gives 6 with both switches off, 9 with only switch 1 on, 20 with only switch 0 on and 30
    // with both.
    const int64_t switches = (r.scan_switches[1] ? 3 : 2) * (r.scan_switches[0] ? 10 : 3);
    const int64_t log = game_log() ? 5 : 1;
    officer = false;
    if (r.is_shuttle) {
        // Conditions of 100 give 130 * 120 * 110 / 10000 = 171; conditions of 0 give 6000 / 10000,
        // which truncates to 0, so the craft then scans nothing.
        int64_t a = int64_t{craft_system(r, 1) + 30} * (craft_system(r, 8) + 20) * (craft_system(r, 7) + 10) / 10000;
        a = a * switches * 2500 * log;
        RegionRecord* region = r.selected_target ? r.selected_target->region : nullptr;
        const int bonus = region ? region_detection_bonus(region) / 25 : 0;
        // A region bonus below 25 divides to 0 and is skipped, otherwise it would wipe out the
        // whole amount.
        if (bonus != 0) a *= bonus;
        return a;
    }
    if (r.is_fighter) {
        int64_t a = int64_t{craft_system(r, 3) + 30} * (craft_system(r, 10) + 20) * (craft_system(r, 14) + 10) / 10000;
        a = a * switches * log;
        // A negative index means nobody to count. Each crew member in condition above 30
        // multiplies the amount, so two skills of 50 raise it 2500 times.
        for (int crew : {player_fc_pilot_aboard(r.craft_slot), player_fc_copilot_aboard(r.craft_slot)})
            if (crew >= 0 && player_crew_condition(crew) > 30) a *= player_crew_skill(crew);
        return a;
    }
    if (r.is_command_ship) {
        int64_t a = int64_t{own_system(12) + 20} * (own_system(3) + 20) * (own_system(13) + 50) / 1000;
        a = a * switches * log;
        const int skill = advisory_watch_skill();
        // A negative skill leaves the amount as it is and the officer flag false. From 0 up the
        // factor is at least 100, and from 76 up the scan also works on cloaked targets.
        if (skill >= 0) {
            a *= skill + 100;
            officer = skill > 75;
        }
        return a;
    }
    return 0;
}

void identify_target(FleetCraftRecord& r) {
    RegionObject* t = r.selected_target;
    DynamicObject* target = t ? t->as_dynamic() : nullptr;
    if (!target || object_scan_percent(target) > 99) return;
    bool officer = false;
    const int64_t amount = scan_amount(r, officer);
    identify_progress(*target, r, saturate(amount), officer);
}

void command_craft_energy(FleetCraftRecord& r, int32_t frame) {
    // The pool is set anew each frame and not accumulated: three conditions of 100 give 1000000 /
    // 10000 = 100.
    r.energy_pool = saturate(int64_t{own_system(51)} * own_system(50) * own_system(54) / 10000);
    Vector3d local;
    vec3d_mul_matrix_t(local, sun_direction, r.placement.rot);
    // The sun direction, turned into the craft's own axes, counts by its z part only: 0.64 gives
    // 64, and a craft turned away from the sun gets 0 instead of a negative gain.
    const int32_t k = std::max(0, static_cast<int32_t>(std::trunc(100.0 * local.z)));
    r.solar_gain = ((own_system(56) >> 1) + (own_system(59) >> 1)) * k / 100;
    if (gamer) gamer->SolarReactorOutput = static_cast<int16_t>(r.solar_gain);
    if (r.field_energy >= 0) {
        // The share of the shield gap to close this frame, in thousandths: condition 100, power 50
        // and 20 ms give 100000 / 5000 = 20, or 2 percent.
        const int32_t l = saturate(int64_t{own_system(64)} * consumer_power(8) * frame / 5000);
        if (r.shield_max != 0) {
            const int32_t w = shield_wanted_charge(r);
            // The gap is signed, so a charge above the wanted one is pulled down. The + 1 keeps
            // the charge rising when the scaled gap comes to 0.
            r.shield_charge = sat_add(r.shield_charge, int64_t{muldiv_saturate(sat_add(w, -int64_t{r.shield_charge}), l, 1000)} + 1);
        }
    }
    // A product of condition and power of 500 fills the weapons in one reload time: 50 ms at a
    // reload time of 3000 gives 1500000 * 500 / 1500000 = 500, and 60 such frames make 30000.
    const int32_t gain = muldiv_saturate(saturate(int64_t{frame} * 30000), own_system(24) * consumer_power(9),
                                         saturate(int64_t{reload_time(r)} * 500));
    r.weapon_charge = std::min(kWeaponChargeMax, sat_add(r.weapon_charge, int64_t{gain} + 1));
}

void small_craft_energy(FleetCraftRecord& r, int32_t frame) {
    const bool armed = r.is_vehicle || r.is_fighter;
    // A kind without a reload time asks nothing for its weapons: the demand of a zero divisor
    // would saturate and leave every other consumer without a share.
    if (armed && reload_time(r) > 0) {
        const int condition = craft_system(r, r.is_vehicle ? 8 : 11);
        // Asks for a third of the charge wanted, since the grant is tripled at the end of this
        // method. At condition 100, 50 ms and a reload time of 2500 this is 1500000 * 100 / 750000
        // = 200.
        const int32_t need = muldiv_saturate(saturate(int64_t{frame} * 30000), condition, saturate(int64_t{reload_time(r)} * 300));
        energy_demand_add(r, 1, sat_add(need, 1));
    }
    r.shield_charge = std::max(0, r.shield_charge);
    const int32_t w = shield_wanted_charge(r);
    // Assigned, not added, and taken as an absolute value: lowering the shield charge costs energy
    // just as raising it does.
    r.consumers[2].demand = saturate(std::llabs(int64_t{w} - r.shield_charge));
    const EnergyConsumer& reactor = r.consumers[0];
    // A saved game may hold a zero weight or time scale: the reactor then adds nothing.
    if (r.reactor_running && reactor.weight != 0 && reactor.time_scale != 0) {
        // The fuel to burn follows the room left in the pool. With room 1000, weight 512, 50 ms
        // and a time scale of 1000 it is 500 * 50 / 1000 = 25, which adds 25 * 512 / 256 = 50 to
        // the pool.
        int64_t g = int64_t{kPoolMax - r.energy_pool} * 256 / reactor.weight * frame / reactor.time_scale;
        // Never burns more than the tank holds, and nothing when the pool is over its limit. The
        // inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires.
        g = std::clamp<int64_t>(g, 0, std::max(0, r.fuel));
        r.fuel -= static_cast<int32_t>(g);
        if (int16_t* charge = craft_reactor_charge(r.craft_slot)) *charge = static_cast<int16_t>(r.fuel / 1000000);
        r.energy_pool = saturate(r.energy_pool + ((g * reactor.weight) >> 8));
    }
    // Must follow the demands and the refill, so that this frame's fuel already serves this
    // frame's grants, and precede the charges, which read the grants.
    energy_share(r);
    // Rounded up, so even a grant of 1 moves the charge. A gap of 100 granted in full closes by
    // 20.
    const int32_t step = (r.consumers[2].granted + 4) / 5;
    r.shield_charge = r.shield_charge < w ? sat_add(r.shield_charge, step) : sat_add(r.shield_charge, -int64_t{step});
    if (armed) r.weapon_charge = sat_add(r.weapon_charge, int64_t{3} * r.consumers[1].granted);
}

}  // namespace

void energy_demand_add(FleetCraftRecord& r, int i, int32_t b) {
    if (i < 0 || i >= static_cast<int>(r.consumers.size())) return;
    EnergyConsumer& c = r.consumers[static_cast<size_t>(i)];
    if (b < 1 || c.weight == 0) return;
    int64_t d = int64_t{b} * 256 / c.weight;
    // Rounds up so that a small demand in a short frame does not vanish: d = 402, 50 ms and a
    // scale of 1000 give 21099 / 1000 = 21.
    if (c.time_scale != 0) d = (d * Clock.frame_time + c.time_scale - 1) / c.time_scale;
    c.demand = sat_add(c.demand, d);
}

void energy_share(FleetCraftRecord& r) {
    int64_t q = 0;
    for (const EnergyConsumer& c : r.consumers) q += c.demand;
    if (q == 0) return;
    if (q <= r.energy_pool) {
        for (EnergyConsumer& c : r.consumers) {
            c.granted = c.demand;
            c.demand = 0;
        }
        r.energy_pool = saturate(r.energy_pool - q);
    } else {
        // The fraction of each demand that can be met, in 65536ths, less one so that rounding
        // stays on the low side. A pool of 1000 against demands of 4000 gives 16383; a demand of
        // 2000 at weight 256 is then granted 499.
        const int64_t share = int64_t{r.energy_pool} * 65536 / q - 1;
        for (EnergyConsumer& c : r.consumers) {
            // A pool far short of the demand gives a share of -1: a grant is then nothing, never a debt.
            c.granted = std::max(0, saturate(((share * c.demand) >> 16) * c.weight >> 8));
            c.demand = 0;
        }
        r.energy_pool = 0;
    }
    r.energy_pool = std::min(r.energy_pool, kPoolMax);
}

void identify_progress(DynamicObject& t, const DynamicObject& c, int32_t a, bool officer) {
    // INT_MAX is final: going on would invalidate the target list again on every later scan.
    if (t.identification == kIdentified) return;
    if (game_log()) {
        t.identification = kIdentifyDone;
    } else {
        if (!officer && t.is_cloaked()) return;
        Vector3d gap;
        vec3d_sub(gap, t.position, c.position);
        const double x = vec3d_length(gap);
        // Progress on a friendly target is eight times slower, and a higher evade_count makes it
        // faster.
        const int32_t d = muldiv_saturate(t.evade_count + 1, Clock.frame_time, t.is_friendly(&c) ? 8 : 1);
        const int32_t e = muldiv_saturate(static_cast<int32_t>(std::trunc(t.radius)), d, 1000);
        // Progress falls with distance; the 31 keeps the divisor above zero when both craft share
        // a position, and the min keeps the cast within int32. Amount 5130, e = 10 and distance
        // 969 give 51300 / 1000, about 51.
        const int32_t step = muldiv_saturate(a, e, static_cast<int32_t>(std::min(std::trunc(x + 31), 2147483647.0)));
        t.identification = sat_add(t.identification, step);
    }
    if (t.identification >= kIdentifyDone) {
        t.identification = kIdentified;
        target_list_invalidate();
    }
}

void fleet_craft_upkeep(FleetCraftRecord& r) {
    if (r.in_service != kCraftOut && r.in_service != kCraftOutAlso) return;
    const int32_t frame = Clock.frame_time;
    identify_target(r);
    if (r.is_command_ship) command_craft_energy(r, frame);
    else if (r.is_shuttle || r.is_vehicle || r.is_fighter) small_craft_energy(r, frame);
    // The energy paths may overshoot, so the limits are applied before the shield is derived.
    // Shield is charge * (2 * shield_max + 1) / 100000: with shield_max 100, a charge of 25000
    // gives about 50 and one of 50000 reaches the full 100, where the min holds it.
    r.shield_charge = std::clamp(r.shield_charge, 0, kShieldChargeMax);
    r.weapon_charge = std::clamp(r.weapon_charge, 0, kWeaponChargeMax);
    // Kept in 32 bits: a shield_max above 32767 would wrap in a 16-bit field.
    r.shield = std::min(r.shield_max, muldiv_saturate(r.shield_charge, sat_add(r.shield_max, int64_t{r.shield_max} + 1), 100000));
}
