#include "player/fleet_crew.h"
#include "world/damage.h"

#include <algorithm>
#include <bit>
#include <string>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_config.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/options.h"
#include "core/random.h"
#include "core/view_state.h"
#include "gfx/zqModel.h"
#include "player/assetmgr.h"
#include "player/crew_access.h"
#include "player/datatables.h"
#include "player/player.h"
#include "regions/region.h"
#include "regions/surface_ref.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/kills.h"
#include "world/objects.h"
#include "world/probes.h"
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
#include "world/dyn_ai.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/terrain_ground.h"
#include "world/update.h"
#include "world/target_list.h"
#include "world/world_events.h"

namespace {

// System level indices: crew, weapons, flight deck, structure.
constexpr int kLevelCrew = 0, kLevelWeapons = 1, kLevelDeck = 2, kLevelStructure = 3;
constexpr int kBitDeck = 1, kBitWeapons = 2, kBitCrew = 4, kBitStructure = 8;

const ObjectData* kind_of(const RegionObject* o) {
    if (!o) return nullptr;
    if (const DynamicObject* d = o->as_dynamic(); d && d->object_data) return d->object_data;
    return o->object_data_p;
}
int type_of(const RegionObject* o) {
    const ObjectData* d = kind_of(o);
    return d ? d->type_code : 0;
}
int32_t behaviour_of(const RegionObject* o) {
    const ObjectData* d = kind_of(o);
    return d ? d->behaviour_flags : 0;
}
bool on_surface(const RegionObject* o) { return o && o->region && o->region->surface != 0; }
bool in_fleet(const DynamicObject& o) { return o.craft_slot >= 0 && o.craft_slot < kFleetCraftCount; }

const char* long_name(const RegionObject* o, const char* fallback) {
    return o ? object_name_long(o) : (fallback ? fallback : "");
}

// "NAME WHAT" and, with a culprit, " BY CULPRIT", posted as a probe announcement of the region.
void announce(DynamicObject& o, const char* key, const RegionObject* culprit) {
    std::string text = std::string(object_name_long(&o)) + " " + text_lookup(key);
    if (culprit) text += std::string(" ") + text_lookup("BY") + " " + object_name_long(culprit);
    probe_report(o.region, text.c_str());
}

// Fleet damage handler of each fleet kind.
struct FleetHandler {
    int hull_share;    // per cent of the damage left after shields
    int system_range;  // systems drawn from 0..range-1
    int hull_system;
    bool shake;
    const char* critical_cue;
};
const FleetHandler* fleet_handler(const DynamicObject& o) {
    static const FleetHandler command{30, 65, 63, true, nullptr};
    static const FleetHandler fighter{25, 16, 15, true, "PILOT_CRITICAL_SYSTEMS"};
    static const FleetHandler shuttle{25, 12, 11, false, nullptr};
    static const FleetHandler vehicle{10, 14, 13, false, nullptr};
    if (o.IsCommandCraft()) return &command;
    if (o.IsFighterSlot()) return &fighter;
    if (o.IsShuttleSlot()) return &shuttle;
    if (o.IsVehicleSlot()) return &vehicle;
    return nullptr;
}

// Step 2 of a hit: one of the command craft's probes takes the hit on its probe entry in the
// player record, and one of its deployed drones on the drone's record. A probe or drone the hit
// loses leaves the world.
bool probe_hit(DynamicObject& o, int32_t damage, RegionObject* culprit) {
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    for (int i = 0; i < kProbeSlots; ++i) {
        ProbeSlot& slot = cc.probe_slots[static_cast<size_t>(i)];
        if (slot.probe != &o) continue;
        if (!gamer) return true;
        const int16_t& state = gamer->ProbeSlotState[static_cast<size_t>(i)];
        if (state == 3) return true;
        // A hit beyond one byte reaches the probe entry as the most it can take.
        if (damage > 0) gamer->DamageProbe(i, static_cast<uint8_t>(std::min(damage, int32_t{255})));
        if (state == 3) {
            game_log_above(1, "probe %d lost\n", i);
            dynamic_destroy(&o, culprit, 1);
            slot.probe = nullptr;
        }
        return true;
    }
    for (size_t d = 0; d < cc.drones.size(); ++d) {
        if (cc.drones[d] != &o) continue;
        if (!gamer) return true;
        const DroneRecord& drone = gamer->Drones[d];
        if (drone.Status == CRAFT_DESTROYED) return true;
        if (damage > 0) gamer->DamageDrone(static_cast<int>(d), std::min(damage, int32_t{255}));
        game_log_above(1, "drone %d damaged by %d to %d\n", static_cast<int>(d), damage, drone.Condition);
        if (drone.Status == CRAFT_DESTROYED) {
            dynamic_destroy(&o, culprit, 1);
            cc.drones[d] = nullptr;
        }
        return true;
    }
    return false;
}

// The shield's share of a hit (none with bypass): at most its points; d keeps the rest.
int32_t shield_share_take(const DynamicObject& o, int32_t& d, int bypass) {
    if (bypass) return 0;
    const int32_t share = std::min(d, std::max(o.shield, 0));
    d -= share;
    return share;
}

// Step 5: objects without a fleet slot. True when destroyed.
bool hit_loose_object(DynamicObject& o, int32_t d, DynamicObject* credited, int bypass) {
    const int16_t l0 = o.integrity_low;
    const int16_t old_integrity = o.integrity;
    const int32_t shield_share = shield_share_take(o, d, bypass);
    bool destroyed = false;
    if (d > 0) {
        int32_t h = d - (kvl::rand() % d) * 200 / std::max(o.hull, 200);
        h = std::min(h, std::max(o.hull, 0));
        const int32_t s = d - h;
        if (!o.invulnerable) {
            static const int kLevelOfDraw[4] = {kLevelWeapons, kLevelStructure, kLevelCrew, kLevelDeck};
            uint8_t& level = o.system_level[kLevelOfDraw[kvl::rand() % 4]];
            // A level never wraps: it loses the whole of S, held at 0.
            level = static_cast<uint8_t>(std::max<int32_t>(0, level - s));
            o.hull = std::max(0, o.hull - h);
            const int bits = o.object_data ? o.object_data->CountedSystems() : 0;
            if ((bits & kBitStructure) && o.system_level[kLevelStructure] == 0) destroyed = true;
            else if ((bits & kBitCrew) && o.system_level[kLevelCrew] == 0) destroyed = true;
            else destroyed = o.hull == 0;
        }
    }
    o.shield = std::max(0, o.shield - shield_share);
    o.integrity_update();
    if (o.integrity != old_integrity) target_list_update(&o);
    if (destroyed) return true;

    const int type = type_of(&o);
    const int32_t bf = behaviour_of(&o);
    if (o.order != 0) {
        const bool home_here = o.home && o.home->region == o.region;
        if (o.integrity_low < (home_here ? 25 : 35)) o.target_break();
    }
    if (credited && credited->is_hostile(&o, 0) && type_of(credited) != 12 && type_of(credited) != 20) {
        if (++o.attack_count == 1) {
            trigger_attacked_fire(&o);
            announce(o, "DYNAMIC_UNDER_ATTACK", credited);
        }
    }
    if (o.integrity_low != l0) trigger_damage_fire(&o, l0, o.integrity_low);
    if (l0 > 15 && o.integrity_low <= 15 && (!(bf & 0x4000) || type == 10)) {
        o.disabled = 1;
        o.sos_arm();
        trigger_hit_fire(&o);
    }
    if (o.order_timer == 0 && !(o.damage_flags & kDamageNeverNeutralised)) {
        const int limit = type == 26 ? 25 : 15;
        if (o.integrity_low <= limit && type != 4 && type != 10 && type != 12 && type != 6 && !(bf & 0x4000) &&
            !o.attached_item) {
            o.sos_arm();
            o.damage_flags = kDamageNeutralised;
        }
    }
    return false;
}

// The fleet craft's systems are the player record's: the command craft's own-ship systems, and
// each small craft's record by its slot.
int craft_level(int slot, int position) { return craft_system_condition(slot, position); }

void craft_damage(int slot, int position, int amount) {
    if (!gamer || amount <= 0) return;
    if (slot == kSlotCommandCraft) gamer->DamageShipSystem(position, amount);
    else if (slot >= 1 && slot <= 16) gamer->DamageFcSystem(slot - 1, position, amount);
    else if (slot >= 17 && slot <= 32) gamer->DamageShuttleSystem(slot - 17, position, amount);
    else if (slot >= 33 && slot <= 48) gamer->DamageAtvSystem(slot - 33, position, amount);
    else return;
    game_log_above(1, "craft %d system %d damaged by %d to %d\n", slot, position, amount, craft_level(slot, position));
}

bool craft_fitted(int slot, int position) {
    const AssetClass* c = craft_slot_class(slot);
    return !c || c->HasSystem(position);
}

// The systems upkeep rebuilds a fleet craft's shield from its shield charge every frame: the
// shield points a hit takes leave the charge with them (shield = charge x (2 x shield_max + 1) /
// 100000, so a point is that many charge units, rounded up), else the next frame would put the
// whole shield back and no gun could ever wear a shielded craft down.
void shield_charge_take(FleetCraftRecord& r, int32_t points) {
    if (points <= 0) return;
    const int64_t per_point = 2 * int64_t{std::max(r.shield_max, 0)} + 1;
    const int64_t units = (int64_t{points} * 100000 + per_point - 1) / per_point;
    r.shield_charge = static_cast<int32_t>(std::max<int64_t>(0, int64_t{r.shield_charge} - units));
}

// Step 6: the fleet craft's handlers. True when destroyed.
bool hit_fleet_craft(DynamicObject& o, int32_t d, int bypass) {
    if (&o == PlayerCraft && !on_surface(&o) && ViewState != 31) world_screen_flash(0);
    const FleetHandler* h = fleet_handler(o);
    if (!h) return false;
    FleetCraftRecord* rec = fleet_record(&o);
    const int slot = o.craft_slot;
    const int old_hull_level = craft_level(slot, h->hull_system);
    const int16_t old_integrity = o.integrity;
    const int16_t old_low = o.integrity_low;
    const int32_t old_shield = o.shield;

    const int32_t shield_share = shield_share_take(o, d, bypass);
    int32_t s = 0;
    if (!o.invulnerable && !Options.invulnerable) {
        const int32_t hull_part = std::min(muldiv_saturate(h->hull_share, d, 100), std::max(o.hull, 0));
        s = d - hull_part;
        o.shield = std::max(0, o.shield - shield_share);
        o.hull = std::max(0, o.hull - hull_part);
        if (rec) shield_charge_take(*rec, shield_share);
    }
    if (d > 0 && h->shake) world_cockpit_shake(&o, d);

    // The system hit: drawn until the craft's class has it fitted. A class that fits none of its
    // kind's systems takes no system damage (the draw would never end).
    int system = -1;
    bool any_fitted = false;
    for (int i = 0; i < h->system_range && !any_fitted; ++i) any_fitted = craft_fitted(slot, i);
    while (any_fitted && system < 0) {
        const int i = kvl::rand() % h->system_range;
        if (craft_fitted(slot, i)) system = i;
    }
    if (o.hull_max != 0) {
        const int pct = muldiv_saturate(o.hull, 100, o.hull_max);
        craft_damage(slot, h->hull_system, craft_level(slot, h->hull_system) - pct);
    }
    if (s > 0 && system >= 0) {
        craft_damage(slot, system, std::min(s, int32_t{100}));
        if (rec) {
            rec->last_damaged_system = static_cast<int16_t>(system);
            rec->last_damaged_time = 500;
        }
    }
    o.integrity = static_cast<int16_t>(object_crew_ability(&o));
    o.integrity_low = std::min(o.integrity_low, o.integrity);
    if (h->critical_cue && old_low > 34 && o.integrity_low < 35) pilot_voice_message(slot, text_lookup(h->critical_cue));
    const int new_hull_level = craft_level(slot, h->hull_system);
    damage_cues(&o, old_hull_level, old_integrity, old_shield, new_hull_level);

    if (new_hull_level <= 0) return true;
    // The second critical system of the small craft is position 0 of their records.
    if (!o.IsCommandCraft() && craft_level(slot, 0) <= 0) return true;
    return o.IsFighterSlot() && player_flight_craft_status(slot) == 3;
}

// Step 5h: a pod halted and stocked with the destroyed object's stores, or random ones.
void pod_stock(DynamicObject& pod, const DynamicObject& from, bool with_stores) {
    order_halt(&pod);
    if (with_stores) {
        pod.stores.clear();
        for (const StoreEntry& e : from.stores)
            if (e.kind < 386 || e.kind > 402) pod.stores.push_back(e);
        pod.store_count = static_cast<uint8_t>(std::min<size_t>(pod.stores.size(), 255));
        pod.lifetime = kLifetimeUnlimited;
    } else {
        pod.stores_random_fill(kvl::rand() % 11, 1);
        pod.lifetime = (kvl::rand() % 10000 + 5000) * 60;
    }
}

DynamicObject* pod_create(DynamicObject& o, int type, int n, std::string_view name) {
    if (!o.region) return nullptr;
    RegionObject* made = dynamic_create(o.region, type, n, nullptr, &o, 0, name);
    // A pod that cannot be made is skipped.
    return made ? made->as_dynamic() : nullptr;
}

// Step 5h. Returns the last escape pod made (the fighter pilot's seat), or null.
DynamicObject* drop_pods(DynamicObject& o) {
    const bool has_stores = !o.stores.empty() && o.store_count > 0;
    const int type = type_of(&o);
    if (o.pod_count == 0 && has_stores && type != 4)
        if (DynamicObject* pod = pod_create(o, kCreateAstern, 0, "CARGO1.3D")) pod_stock(*pod, o, true);
    DynamicObject* seat = nullptr;
    const bool fleet = in_fleet(o);
    for (int i = 0; i < o.pod_count; ++i) {
        bool escape;
        if (fleet) {
            if (o.IsCommandCraft() && i < 4) continue;
            escape = true;
        } else {
            escape = !has_stores && (kvl::rand() & 1) == 0;
        }
        DynamicObject* pod = pod_create(o, escape ? kCreateEscapePod : kCreateCargo1, i, "");
        if (!pod) continue;
        if (escape) {
            seat = pod;
            if (&o != PlayerCraft) pod->target_flee();
        } else {
            pod_stock(*pod, o, has_stores);
        }
    }
    return seat;
}

// Step 5i: a destroyed fighter; the pilot bails out into the seat when one was made.
void fighter_lost(FleetCraftRecord& rec, DynamicObject* seat, int explode) {
    waypoints_clear(&rec);
    const int slot = rec.craft_slot;
    if (rec.in_service == 1 || rec.in_service == 5) {
        rec.landing_values[0] = rec.landing_values[1] = 0;
        if (seat && explode) {
            rec.in_service = 2;
            player_fc_bail_out(slot);
            pilot_voice_message(slot, text_lookup("PILOT_BAILOUT"));
            if (!gamer || gamer->Craft != 1) player_fc_crew_lost(slot);
            // The record becomes the ejected seat; the pod's object keeps the wreck.
            dynamic_swap(rec, *seat);
            rec.home = &fleet_craft(kSlotCommandCraft);
            rec.autopilot_bits = kAutopilotEngaged | kAutopilotReviews;
            if (on_surface(&rec)) {
                rec.manoeuvre = kManLand;
                rec.order = kOrderBailOut;
            } else {
                rec.return_to_base();
            }
        } else {
            if (gamer && gamer->Career == 0) player_destroy_flight_craft(slot);
            rec.in_service = 0;
        }
        if (&rec == PlayerCraft) {
            ExternalCameraOn = 1;
            own_craft_loss_start();
        }
    } else if (rec.in_service == 2) {
        player_fc_crew_lost(slot);
        rec.in_service = 0;
    }
}

// Step 5: the destruction body of a DynamicObject.
void destruction_body(DynamicObject& o, RegionObject* culprit, int explode) {
    // a. The explosion; an object without a model leaves the live state all the same.
    o.life_state = kLifeExploding;
    if (o.model_group && o.model) {
        const float gravity = !on_surface(&o) ? 0.0f : (o.region->surface & 2) ? 9.8f : 1.6f;
        o.model->SetBreakUpGravity(gravity);
        o.model->StartExplosion();  // its clock advances with the object's explosion tick
        if (!(o.object_data && o.object_data->IsWeapon()))
            world_effect_play("EXPLODE_SPACE1.WAV", nullptr, &o, 0.0f, 1.0f);
    }
    // b. Tow links.
    o.tow_target = nullptr;
    if (DynamicObject* tower = o.towed_by ? o.towed_by->as_dynamic() : nullptr; tower && tower->tow_target == &o)
        tower->tow_target = nullptr;
    o.towed_by = nullptr;
    // c-d. Consequences and triggers.
    kill_consequences(&o, culprit);
    if (culprit) game_log_printf("%s destroyed by %s\n", object_name_long(&o), object_name_long(culprit));
    else game_log_printf("%s destroyed by nothing\n", object_name_long(&o));
    trigger_destroyed_fire(&o, culprit);
    trigger_departure_fire(&o);
    // e. Cloak.
    if (o.cloak != kCloakOff) {
        if (o.cloak == kCloakOn) target_list_invalidate();
        o.cloak_clear();
    }
    // f. A person.
    if (o.crew_index >= 0) {
        player_crew_lost(o.crew_index);
        crew_team_queue_free(o.crew_index);
    }
    // g. Fleet craft bookkeeping.
    FleetCraftRecord* rec = fleet_record(&o);
    if (rec) {
        if (rec->IsVehicleSlot() && rec->in_service == 1) {
            waypoints_clear(rec);
            if (gamer) gamer->DestroyAtv(rec->craft_slot - kSlotFirstVehicle);
            rec->in_service = 0;
        } else if (rec->IsShuttleSlot() && (rec->in_service == 1 || rec->in_service == 5)) {
            waypoints_clear(rec);
            if (gamer) gamer->DestroyShuttle(rec->craft_slot - kSlotFirstShuttle);
            rec->in_service = 0;
        } else if (rec->IsFighterSlot()) {
            if (rec->in_service == 1 || rec->in_service == 5) {
                waypoints_clear(rec);
                rec->velocity = Vector3d{};
            } else if (rec->in_service == 2) {
                player_fc_crew_lost(rec->craft_slot);
                explode = 0;
            }
        }
    }
    // h. Pods.
    DynamicObject* seat = explode ? drop_pods(o) : nullptr;
    // i-j. Fighters and the command craft.
    if (rec && rec->IsFighterSlot()) fighter_lost(*rec, seat, explode);
    if (o.IsCommandCraft()) {
        waypoints_clear(&o);
        if (TacOpsRegion) world_tacops_close();
        loss_sequence_start();
    }
    // The wreck: the record itself, or the seat's object after a bail-out.
    DynamicObject& wreck = (rec && seat && rec->in_service == 2 && rec->IsFighterSlot()) ? *seat : o;
    // k. The home bay is freed and resupplies.
    if (DynamicObject* home = wreck.home ? wreck.home->as_dynamic() : nullptr) {
        for (size_t b = 0; b < home->bays.size(); ++b) {
            BaySlot& bay = home->bays[b];
            if (bay.craft != &o && bay.craft != &wreck) continue;
            bay.craft = nullptr;
            bay.state = 4;
            bay.ready_time = Clock.game_minutes + 1800;
            game_log_printf("%s fighter %d destroyed (resupply in %d minutes)\n", object_name_long(home),
                            static_cast<int>(b), 1800);
            break;
        }
    }
    // l. Craft of the wreck's own bays now belong to its home.
    for (BaySlot& bay : wreck.bays)
        if (DynamicObject* c = bay.craft ? bay.craft->as_dynamic() : nullptr; c && c->home == &wreck) c->home = wreck.home;
    // m. A wingman takes over.
    if (wreck.order != kOrderStandardOrbit) wreck.wingman_promote();
    game_log_printf("%s exploded\n", object_name_long(&wreck));
}

}  // namespace

int ObjectData::CountedSystems() const {
    switch (type_code) {
    case 1: return 2;
    case 5: case 12: case 27: return 12;
    case 7: case 8: case 9: case 14: case 15: case 18: case 19: case 22: case 23: return 14;
    case 10: return 10;
    case 11: case 16: case 17: case 21: case 24: case 25: case 26: return 15;
    case 13: return 8;
    case 20: return 13;
    default: return 0;
    }
}

void DynamicObject::integrity_update() {
    const int bits = object_data ? object_data->CountedSystems() : 0;
    static const int kLevelOfBit[4] = {kLevelDeck, kLevelWeapons, kLevelCrew, kLevelStructure};
    int n = 0, s = 0;
    for (int b = 0; b < 4; ++b)
        if (bits & (1 << b)) {
            ++n;
            s += system_level[kLevelOfBit[b]];
        }
    integrity = static_cast<int16_t>(n == 0 ? 0 : n == 1 ? s : n == 2 ? s >> 1 : n == 3 ? s / 3 : s >> 2);
    if (order_timer == 0) integrity_low = std::min(integrity_low, integrity);
}

bool DynamicObject::is_guided_weapon() const { return (behaviour_of(this) & 0x4000) != 0; }

void DynamicObject::stores_random_fill(int n, int count) {
    n = std::clamp(n, 0, 255);
    store_count = static_cast<uint8_t>(n);
    stores.assign(static_cast<size_t>(n), StoreEntry{});
    int budget = kvl::rand() % 400 + 50;
    for (StoreEntry& e : stores) {
        e.count = 0;
        for (int draw = 0; draw < 10; ++draw) {
            const int k = kvl::rand() % 376;
            const int cost = item_displacement(k);
            if (cost < budget) {
                e.kind = static_cast<int16_t>(k);
                e.count = static_cast<int16_t>(count);
                budget -= cost;
                break;
            }
        }
    }
}

int8_t object_hit(RegionObject* obj, int32_t damage, RegionObject* culprit, const char* culprit_text,
                  int bypass_shields) {
    if (!obj) return 0;
    if (culprit && !culprit->is_live()) culprit = nullptr;
    if (!obj->is_live()) return obj->life_state;
    const bool player = obj == PlayerCraft;
    world_effect_play(player ? "HIT_NO_SHIELD1.WAV" : "HIT_SHIELD1.WAV", nullptr, obj->as_dynamic(), 0.0f, 1.0f);
    if (DynamicObject* d = obj->as_dynamic()) {
        dynamic_hit(d, damage, culprit, culprit_text, bypass_shields);
        return obj->life_state;
    }
    game_log_printf("%d unit hit on %s by %s\n", damage, object_name_long(obj), long_name(culprit, culprit_text));
    if (static_cast<int32_t>(obj->hit_points) - damage < 0) {
        obj->hit_points = 0;
        if (culprit) game_log_printf("exploding culprit %s %d\n", object_name_long(culprit), culprit->life_state);
        dynamic_destroy(obj, culprit, 1);
    } else {
        obj->hit_points = static_cast<uint8_t>(obj->hit_points - damage);
    }
    return obj->life_state;
}

void dynamic_hit(DynamicObject* o, int32_t damage, RegionObject* culprit, const char* culprit_text,
                 int bypass_shields) {
    if (!o) return;
    if (culprit && !culprit->is_live()) culprit = nullptr;
    if (!o->is_live()) return;
    // 1. The credited culprit: a guided or area shot credits its shooter, a craft itself.
    DynamicObject* credited = nullptr;
    if (culprit && culprit->is_projectile()) {
        const ObjectData* k = kind_of(culprit);
        if (k && ((k->behaviour_flags & 0x6800) || k->type_code == 10) && culprit->home)
            credited = culprit->home->as_dynamic();
    } else if (culprit) {
        credited = culprit->as_dynamic();
    }
    game_log_printf("%d unit hit on %s by %s\n", damage, object_name_long(o), long_name(culprit, culprit_text));
    // 2. The player's probes keep their damage in the player record.
    if (probe_hit(*o, damage, credited)) return;
    // 3. A cloaked object shimmers.
    o->cloak_fire_check();
    // 4. Friendly fire by the player.
    if (damage != 0 && credited && credited == PlayerCraft && !o->is_hostile(credited, 0))
        if (RelationNode* n = o->relation_add(credited, 0)) n->damage += damage;
    // 5-6. The damage model.
    const bool destroyed = in_fleet(*o) ? hit_fleet_craft(*o, damage, bypass_shields)
                                        : hit_loose_object(*o, damage, credited, bypass_shields);
    // 7. Destroyed.
    if (destroyed) {
        o->hull = 0;
        dynamic_destroy(o, credited, in_fleet(*o) ? 0 : 1);
    }
    // 8. A person's health follows its integrity.
    if (o->crew_index >= 0) player_crew_health_set(o->crew_index, o->integrity);
}

void damage_cues(DynamicObject* o, int old_hull_level, int old_integrity, int32_t old_shield, int new_hull_level) {
    if (!o) return;
    if (o == PlayerCraft) {
        if (old_hull_level > 24 && new_hull_level < 25) world_voice_queue("ZQV18.WAV", 10000);
        if (o->integrity < old_integrity) world_voice_queue("ZQV4.WAV", 2000);
        if (o->shield == 0 && old_shield != 0) world_voice_queue("ZQV20.WAV", 10000);
    }
    if (FleetCraftRecord* rec = fleet_record(o))
        rec->shield_gauge = o->shield_max == 0 ? 0 : muldiv_saturate(o->shield, 50000, o->shield_max);
}

void dynamic_destroy(RegionObject* obj, RegionObject* culprit, int explode) {
    if (!obj || !obj->is_live()) return;
    if (obj->attached_item) obj->attached_item->flags |= 0x02;
    DynamicObject* o = obj->as_dynamic();
    // 2. Kill credit for the fleet's pilots and the command craft.
    // A craft that brings down what it launched itself scores nothing.
    if (!obj->is_projectile() && culprit && obj->home != culprit) {
        if (DynamicObject* c = culprit->as_dynamic()) {
            const FleetCraftRecord* rec = fleet_record(c);
            if (c->IsFighterSlot() && rec && rec->in_service == 1) {
                if (!on_surface(c)) pilot_voice_message(c->craft_slot, text_lookup("PILOT_KILL"));
                const int pilot = player_fc_pilot_aboard(c->craft_slot);
                if (pilot >= 0 && player_crew_condition(pilot) > 0) player_crew_kill_add(pilot);
            }
            if (c == PlayerCraft && c->IsCommandCraft()) world_voice_queue("ZQV11.WAV", 10000);
        }
    }
    // 3. Announcement.
    if (o && !(behaviour_of(o) & 0x4000)) announce(*o, "DESTROYED", culprit);
    game_log_printf("%s destroyed\n", object_name_long(obj));
    if (o) {
        destruction_body(*o, culprit, explode);
    } else if (!obj->is_projectile()) {
        // Any other region object leaves the live state too, so a later hit does not end it again.
        obj->life_state = kLifeExploding;
    }
}

void dynamic_vanish(DynamicObject* o) {
    if (!o) return;
    if (o->region) o->region->list_stamp = 0;
    game_log_above(1, "%s vanished\n", object_name_long(o));
    if (o->has_script()) trigger_departure_fire(o);
    o->manoeuvre = kManHalt;
    o->life_state = kLifeVanished;
    o->lifetime = kLifetimeExpired;
    if (FleetCraftRecord* rec = fleet_record(o); rec && rec->in_service == 5) {
        if (rec->IsFighterSlot()) {
            player_destroy_flight_craft(rec->craft_slot);
            rec->in_service = 0;
        } else if (rec->IsShuttleSlot()) {
            if (gamer) gamer->DestroyShuttle(rec->craft_slot - kSlotFirstShuttle);
            rec->in_service = 0;
        }
    }
    if (o->crew_index >= 0) crew_team_queue_free(o->crew_index);
}
