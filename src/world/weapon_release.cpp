// The player's weapon release: guns, turrets, missiles, mines and the escape pod.
#include "world/weapon_release.h"

#include <limits>
#include <string>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "player/craft_stores.h"
#include "player/crew_stations.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/objects.h"
#include "world/steer_math.h"
#include "world/world_events.h"

namespace {

// A crew report whose text and voice come from one language key.
void say(const char* key, int speaker, int32_t ms, int priority = 4) {
    const std::string voice = std::string(key) + ".WAV";
    crew_message_post(speaker, text_lookup(key), voice.c_str(), nullptr, ms, 15, priority);
}

// The game log (level 2) says where a manned station's shot starts, along what and how fast, how
// fast the ship moves, and how near the shot would pass the marked craft if both flew straight on:
// the one the sight held, which the shot leads (led), else the turret's own target.
void station_shot_log(int station, const DynamicObject& ship, const RegionObject& shot, const RegionObject* marked, bool led) {
    if (game_log_level() < 2) return;
    const Vector3d& p = shot.position;
    const double speed = vec3d_length(shot.velocity);
    const double k = speed > 0 ? 1.0 / speed : 0.0;
    const Vector3d dir{shot.velocity.x * k, shot.velocity.y * k, shot.velocity.z * k};
    game_log_above(1, "station %d shot from %.0f,%.0f,%.0f along %.4f,%.4f,%.4f at %.0f units/s, ship moving %.0f units/s\n",
                   station, p.x, p.y, p.z, dir.x, dir.y, dir.z, speed, vec3d_length(ship.velocity));
    if (!marked || !marked->is_live()) return;
    // The pass: the marked craft's place against the shot's over time, both moving straight on.
    using steermath::minus;
    const Vector3d d0 = minus(marked->position, p);
    const steermath::Pass pass =
        steermath::nearest_pass(d0, minus(marked->velocity, shot.velocity), std::numeric_limits<double>::infinity());
    const Vector3d rel = minus(marked->velocity, ship.velocity);
    game_log_above(1, "station %d shot %s %s: %.0f units from the shot's start, moving %.0f units/s (%.0f against the ship), passes %.0f units off after %.0f ms (a hit within %.0f)\n",
                   station, led ? "leads" : "along the aim, past the sight's square from", object_name_long(marked), vec3d_length(d0), vec3d_length(marked->velocity), vec3d_length(rel),
                   pass.distance, pass.time * 1000.0, static_cast<double>(marked->radius) + shot.radius);
}

}  // namespace

void out_of_stores_voice() {
    FleetCraftRecord& ship = fleet_craft(kSlotCommandCraft);
    if (PlayerCraft == &ship && object_stores_empty(&ship, 1, 1)) world_voice_queue("ZQV28.WAV", 60000);
}

RegionObject* DynamicObject::LaunchWeapon(int kind) {
    FleetCraftRecord* craft = fleet_record(this);
    if (anomaly || !craft || !region) return nullptr;
    RegionObject* target = craft->selected_target;
    switch (kind) {
        case 1: {
            // The turret of the weapon station the player mans fires along its aim.
            const int station = craft->view.turret_station;
            if (station > 0) {
                const size_t t = static_cast<size_t>(station) - 1u;
                const char* refusal = !power_ensure(this, kPowerWeapons, 5)                 ? "no weapons power"
                                      : t >= turrets.size()                                  ? "no such turret"
                                      : turret_rate(this, static_cast<int>(t)) == 0         ? "no power on its array"
                                      : turrets[t].reload > 0                                ? "reloading"
                                                                                             : nullptr;
                if (refusal) {
                    game_log_above(1, "station %d turret release refused: %s\n", station, refusal);
                    return nullptr;
                }
                // A marked craft in the sight is led; else the shot flies along the aim.
                RegionObject* sighted = turret_sight_target(*this, t, target);
                RegionObject* shot = dynamic_create(region, kCreateTurretAim, static_cast<int>(t), sighted, this, 0, "");
                if (auto* p = dynamic_cast<Projectile*>(shot)) p->station = static_cast<uint8_t>(station);
                // A shot names the flight time it left at and the reload it set, so that the pace
                // of a held trigger reads off the log in game time.
                if (shot) {
                    game_log_above(1, "station %d turret release: fired at flight time %d ms, reload %d ms\n", station,
                                   FlightTimeMs, turrets[t].reload);
                    station_shot_log(station, *this, *shot, sighted ? sighted : turrets[t].target, sighted != nullptr);
                }
                else
                    game_log_above(1, "station %d turret release: no shot\n", station);
                if (shot) world_sound_play(WorldSound::Laser06, this);
                return shot;
            }
            const int skill = object_crew_skill(craft);
            const bool special = special_weapon_slot >= 0 && special_weapon_loaded(special_weapon_slot);
            game_log_above(1, "gun release at weapons condition %d\n", skill);
            if (skill == 0 && !special) return nullptr;
            if (craft->is_command_ship && special && special_weapon_deploy(this))
                return nullptr;
            RegionObject* last = nullptr;
            const int mounts = object_data ? object_data->gun_mounts.count : 0;
            for (int n = 0; n < mounts; ++n) {
                RegionObject* shot = dynamic_create(region, kCreateGunfire, n, target, this, 0, "");
                if (!shot) continue;
                shot->payload = static_cast<int16_t>(muldiv_saturate(shot->payload, skill, 100));
                last = shot;
            }
            craft->counters[0] -= skill;
            return last;
        }
        case 4:
        case 8: {
            // Each release is logged at level 2 with what served or refused it.
            WeaponLock& lock = craft->weapon_locks[0];
            if (lock.slot == -1 || weapon_slot_kind(craft, 0) == 0) {
                game_log_above(1, "missile release refused: no weapon selected\n");
                return nullptr;
            }
            if (!power_ensure(this, kPowerWeapons, 5)) {
                game_log_above(1, "missile release refused: no weapons power\n");
                say("ZQV87NTO", 8, 500);
                return nullptr;
            }
            if (kind == 4 && (!target || (lock.state != 1 && lock.state != 2))) {
                game_log_above(1, "missile release refused: %s\n", target ? "the target is not tracked" : "no target");
                return nullptr;
            }
            if (weapon_slot_item(craft, 0) == kStoreEmpty) {
                game_log_above(1, "missile release refused: out of stores\n");
                out_of_stores_voice();
                return nullptr;
            }
            const int item = hardpoint_item(craft, lock.slot);
            game_log_above(1, "missile release of item %d from store place %d%s\n", item, lock.slot,
                           lock.state == 2 ? " locked on" : "");
            weapon_slot_reload(craft, 0);
            RegionObject* x = dynamic_create(region, kCreateMissile, 0, lock.state == 2 ? target : nullptr, this,
                                             item_table_index(item), "");
            if (kind == 4) {
                world_weapon_select_item(item);  // the player craft's slot that holds the item
                if (lock.slot < 0) world_weapon_select_default();
            }
            if (x) stores_list_rebuild(craft);
            const bool empty = object_stores_empty(craft, 1, 1);
            if (kind == 8) {
                say("ZQV86ZTO", 8, 500, 0);
                if (empty) say("ZQV87BTO", 8, 500);
            } else if (craft->is_command_ship) {
                say("ZQV86WTO", 8, 500);
                if (empty) say("ZQV86VTO", 8, 500);
            }
            out_of_stores_voice();
            return x;
        }
        case 5: return dynamic_create(region, kCreateEscapePod, 0, target, this, 0, "");
        default: return nullptr;
    }
}
