// Ground vehicles, drones, away teams and the transporter.
#include "regions/away.h"

#include <array>
#include <cstdio>
#include <string>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/random.h"
#include "core/view_state.h"
#include "player/assetmgr.h"
#include "player/crew_member.h"
#include "player/datatables.h"
#include "player/player.h"
#include "regions/docking.h"
#include "regions/launch.h"
#include "regions/order_queue.h"
#include "regions/region.h"
#include "regions/transition.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/dyn_ai.h"
#include "world/dyn_fp.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"
#include "world/model_group.h"
#include "world/order_setters.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/jump.h"
#include "regions/route.h"
#include "regions/script_handlers.h"
#include "world/anomaly.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/terrain_ground.h"
#include "world/update.h"

namespace {

constexpr int kColour = 15;
constexpr int32_t kShortMs = 500, kMessageMs = 1000;
constexpr int16_t kStatusDestroyed = 3, kStatusReady = 6, kStatusOffline = 9, kStatusDeployed = 10;
// These are the numbers the player record itself uses for the transporter room and the planet when
// it moves people, so both sides must stay equal.
constexpr int kTaskTransporterRoom = 5, kTaskOnSurface = 107;
constexpr int kNoCrew = 255;
constexpr double kStandHeight = 1.524;    // a person's feet above the ground below
constexpr double kPodDropHeight = 1.524;  // the pod's place above the site
constexpr int kCrewItemsFirst = 386, kCrewItemsLast = 402;  // never carried off in a pod
const Vector3d kDown{0, 0, -1};
constexpr Angle kBeamViewYaw = 0xe4000000u, kBeamViewPitch = 0xc0000000u;

void say(int speaker, const std::string& text, int32_t ms = kMessageMs) {
    crew_message_post(speaker, text.c_str(), nullptr, nullptr, ms, kColour, 0);
}
std::string text(const char* key) { return text_lookup(key); }
// Text beyond 255 characters is cut off. The arguments must match the pattern's conversions,
// because the pattern is a run-time string here.
template <class... Args>
std::string format(const char* pattern, Args... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

// Shuttle index 0..15 of a shuttle object, -1 for anything else.
int shuttle_index(const DynamicObject* s) { return s && s->IsShuttleSlot() ? s->craft_slot - kSlotFirstShuttle : -1; }
// The same, for the shuttles that carry vehicles and drones only.
int carrier_index(const DynamicObject* s) {
    const int k = shuttle_index(s);
    // The -1 of shuttle_index passes this test unchanged, so callers need to check only for a
    // negative result.
    return k < kCarrierShuttles ? k : -1;
}
// A non-null result also proves that gamer is set. carried_drone builds on this: a drone number of
// 0 or more lets its callers use gamer without a test of their own.
ShuttleRecord* shuttle_record(int k) { return gamer && k >= 0 && k < 16 ? &gamer->Shuttles[static_cast<size_t>(k)] : nullptr; }
// The drone shuttle k carries (0..3), -1 none.
int carried_drone(int k) {
    const ShuttleRecord* r = shuttle_record(k);
    return r && r->LoadedDrone < kDroneCount ? r->LoadedDrone : -1;
}
FleetCraftRecord& vehicle_craft(int v) { return fleet_craft(kSlotFirstVehicle + v); }
// The table hangs on the command craft and is indexed by drone number. drone_deploy enters the
// object it made and drone_retrieve takes it out again.
std::array<RegionObject*, 4>& deployed_drones() { return fleet_craft(kSlotCommandCraft).drones; }
bool surface(const DynamicObject* o) { return o && object_on_surface(*o); }

// Places obj on the ground below (x, y), facing along the first world axis.
void stand_at(DynamicObject& obj, double x, double y, double above_ground) {
    // The search for the ground starts at the object's present z and goes down in its own region,
    // so both must be set before the call. The point to face lies at the same height, which keeps
    // the object level.
    const Vector3d at{x, y, ground_height_below(obj.region, Vector3d{x, y, obj.position.z}, kDown, nullptr) + above_ground};
    place_at(obj, at, Vector3d{at.x + 1.0, at.y, at.z});
}

// A new person of the crew member's model made beside the launcher in region, standing still.
DynamicObject* person_create(RegionRecord* region, DynamicObject& launcher, int crew_index) {
    RegionObject* made = dynamic_create(region, kCreateAhead, 0, nullptr, &launcher, 0, crew_model_name(crew_index));
    DynamicObject* p = made ? made->as_dynamic() : nullptr;
    if (!p) {
        game_log_printf("no person made for crew %d\n", crew_index);
        return nullptr;
    }
    p->craft_slot = kSlotNone;
    // This links the object back to its crew member; person_still and transporter_beam_up both
    // read it.
    p->crew_index = static_cast<int16_t>(crew_index);
    return p;
}

void person_still(DynamicObject& p) {
    p.velocity = Vector3d{0, 0, 0};
    p.thrust = 0;
    // The category comes from crew_index, so that has to be set before this function is called.
    set_script_identity(&p, 0, static_cast<int16_t>(crew_category(p.crew_index)));
}

}  // namespace

// ---- Ground vehicles ----

void atv_deploy(DynamicObject* shuttle) {
    // Only refusals are worded here. A loaded vehicle that is ready goes on to
    // atv_launch_from_shuttle, which works from PlayerCraft and not from the shuttle passed in.
    if (!shuttle) return;
    if (!surface(shuttle)) {
        say(0, text("TRANSIT_ATV_SPACE_DEPLOY"));
        return;
    }
    std::string message = "OV";
    if (shuttle->IsShuttleSlot()) {
        const int k = carrier_index(shuttle);
        if (k < 0) return;
        const int a = shuttle_record(k) ? shuttle_record(k)->LoadedVehicle : kNoCraftLoaded;
        if (a < kCarrierShuttles && gamer->GroundVehicles[static_cast<size_t>(a)].Status == kStatusReady) {
            atv_launch_from_shuttle(a);
            return;
        }
        message += text(a >= kCarrierShuttles ? "TRANSIT_NOT_ON_BOARD" : "TRANSIT_LAUNCH_NOT_READY");
    }
    say(0, message);
}

// One command with two meanings, chosen by the vehicle's status: a ready vehicle is launched from
// the player's shuttle, a deployed one is called back. With any other status nothing happens and
// nothing is said.
void atv_launch_from_shuttle(int a) {
    if (!gamer || a < 0 || a >= kCarrierShuttles) return;
    FleetCraftRecord& v = vehicle_craft(a);
    const int16_t status = gamer->GroundVehicles[static_cast<size_t>(a)].Status;
    if (status == kStatusReady) {
        const int k = shuttle_index(PlayerCraft);
        if (k < 0) return;
        if (!surface(PlayerCraft)) {
            say(8, text("TRANSIT_ATV_SPACE_DEPLOY"));
            return;
        }
        // Only the shuttle that holds this very vehicle may launch it. The record cannot be null
        // here, since gamer and k have both been checked.
        if (shuttle_record(k)->LoadedVehicle != a) return;
        if (asset_launch(&v, PlayerCraft, nullptr) && transition_hooks().target_cycle) transition_hooks().target_cycle(0);
    } else if (status == kStatusDeployed) {
        const FleetCraftRecord* p = fleet_record(PlayerCraft);
        RegionObject* t = p ? p->selected_target : nullptr;
        // The tests run left to right, so order_recover is tried only for a selected target in the
        // vehicle's region that is not the command craft. If any part fails, the vehicle is sent
        // to the player's shuttle instead, provided that is in the same region.
        const bool recovering = t && t != &fleet_craft(kSlotCommandCraft) && t->region == v.region && order_recover(&v, t);
        if (!recovering && shuttle_index(PlayerCraft) >= 0 && PlayerCraft->region == v.region)
            atv_return_to_shuttle(&v, PlayerCraft);
    }
}

void atv_return_to_shuttle(DynamicObject* vehicle, DynamicObject* shuttle) {
    if (!vehicle || !shuttle) return;
    // The order is given to whatever vehicle is passed, but only the first four have a text: the
    // vehicle with index 4 flies back without a message.
    order_fly_to(vehicle, shuttle, 0, 0);
    static const char* const kKeys[] = {"TRANSIT_ATV1_RET", "TRANSIT_ATV2_RET", "TRANSIT_ATV3_RET", "TRANSIT_ATV4_RET"};
    const int n = vehicle->craft_slot - kSlotFirstVehicle;
    if (n >= 0 && n < 4) say(0, text(kKeys[n]), kShortMs);
}

// Takes vehicle a aboard, or with a = -1 the first one found in the shuttle's region. A carrier
// holds one vehicle, so an occupied place is refused before any search. Each path past the first
// check ends in one message.
void atv_retrieve(DynamicObject* shuttle, int a) {
    const int k = carrier_index(shuttle);
    if (k < 0 || !gamer) return;
    std::string message;
    if (gamer->Shuttles[static_cast<size_t>(k)].LoadedVehicle != kNoCraftLoaded) {
        message = format("SC-%d %s", k + 1, text_lookup("TRANSIT_ATV_DOCK_CONFLICT"));
    } else {
        if (a == -1) {
            const AssetClass* own = gamer->GetAssetClass();
            // Without an asset class the count is 0, the search finds nothing and a stays -1,
            // which leads to the "distant" text.
            const int count = own ? asset_other_craft_count(*own) : 0;
            for (int n = 0; n < count && n < 16 && a < 0; ++n)
                if (vehicle_craft(n).in_service == kCraftOut && vehicle_craft(n).region == shuttle->region) a = n;
        }
        if (a >= 0 && a < 16 && vehicle_craft(a).in_service == kCraftOut) {
            craft_recover(&vehicle_craft(a), shuttle);
            message = format("SC-%d %s %d", k + 1, text_lookup("TRANSIT_RETRIEVED_ATV"), a + 1);
        } else {
            message = text("TRANSIT_ATV_DISTANT");
        }
    }
    say(0, message);
}

// ---- Drones ----

void drone_deploy(DynamicObject* shuttle) {
    if (!shuttle) return;
    if (!surface(shuttle)) {
        say(8, text("TRANSIT_DRONE_SPACE_DEPLOY"));
        return;
    }
    const int k = carrier_index(shuttle);
    if (k < 0 || !gamer) return;
    const int d = carried_drone(k);
    if (d < 0) {
        say(0, format("%s SC-%d", text_lookup("TRANSIT_MISSING_DRONE"), k + 1));
        return;
    }
    // Puts the number people see into the text: for d = 1 the result is the drone word, then 2,
    // then the reason.
    auto refusal = [d](const char* key) {
        return format("%s %d %s", text_lookup("TRANSIT_DRONE"), d + 1, text_lookup(key));
    };
    std::string message;
    switch (gamer->Drones[static_cast<size_t>(d)].Status) {
        case kStatusDestroyed: message = refusal("TRANSIT_DRONE_DESTROYED"); break;
        case kStatusOffline: message = refusal("TRANSIT_DRONE_OFFLINE"); break;
        case kStatusDeployed: message = refusal("TRANSIT_DRONE_DEPLOYED"); break;
        case kStatusReady: {
            // The object is made before the record changes. If that fails, the drone is still
            // loaded and ready, and a later attempt can succeed.
            RegionObject* made = dynamic_create(shuttle->region, kCreateAhead, 0, nullptr, shuttle, 0, "MDRONE.3D");
            DynamicObject* drone = made ? made->as_dynamic() : nullptr;
            if (!drone) {
                message = refusal("TRANSIT_DRONE_DEPLOYED");
                break;
            }
            // This marks the drone deployed, notes the region's structure as its place and frees
            // the shuttle's drone slot. From here on carried_drone finds nothing, which is why d
            // was read earlier.
            gamer->UnloadDrone(k, shuttle->region->structure_base);
            say(0, format("%s %d %s SC-%d", text_lookup("TRANSIT_DRONE_DEPLOY1"), d + 1, text_lookup("TRANSIT_DRONE_DEPLOY2"),
                          k + 1));
            deployed_drones()[static_cast<size_t>(d)] = drone;
            drone->manoeuvre = kManWalkAhead;
            drone->order = kOrderHold;
            // Leaves at once because the success text is already posted; the shared say below
            // serves the refusals.
            return;
        }
        default: return;
    }
    say(0, message);
}

// Brings drone d aboard, or with d = -1 the first deployed one in the shuttle's region. The record
// and the table of deployed objects must both show the drone as out, otherwise it counts as too
// distant.
void drone_retrieve(DynamicObject* shuttle, int d) {
    const int k = carrier_index(shuttle);
    if (k < 0 || !gamer) return;
    std::string message;
    if (gamer->Shuttles[static_cast<size_t>(k)].LoadedDrone != kNoCraftLoaded) {
        message = format("SC-%d %s", k + 1, text_lookup("TRANSIT_DRONE_DOCK_CONFLICT"));
    } else {
        if (d == -1)
            for (int n = 0; n < kDroneCount && d < 0; ++n)
                if (RegionObject* o = deployed_drones()[static_cast<size_t>(n)]; o && o->region == shuttle->region) d = n;
        RegionObject* drone = d >= 0 && d < kDroneCount ? deployed_drones()[static_cast<size_t>(d)] : nullptr;
        if (!drone || gamer->Drones[static_cast<size_t>(d)].Status != kStatusDeployed) {
            message = text("TRANSIT_DRONE_DISTANT");
        } else if (gamer->LoadDroneIntoShuttle(d, k) != 0) {
            // The load attempt has already run inside the condition above. It refuses when the
            // shuttle lacks the space, and then the drone object and its table entry stay as they
            // were.
            message = text("TRANSIT_DOCK_FAILED");
        } else {
            // The entry is cleared before the object vanishes, so the table does not keep a
            // pointer to it.
            deployed_drones()[static_cast<size_t>(d)] = nullptr;
            if (DynamicObject* o = drone->as_dynamic()) dynamic_vanish(o);
            message = format("SC-%d %s %d", k + 1, text_lookup("TRANSIT_RETRIEVED_DRONE"), d + 1);
        }
    }
    say(0, message);
}

// Moves the carried drone's cargo into the shuttle's hold unit by unit, slot after slot, until all
// is over or one unit does not fit. What was moved before a stop stays moved.
void drone_cargo_unload(DynamicObject* shuttle) {
    const int k = shuttle_index(shuttle);
    const int d = carried_drone(k);
    if (d < 0) return;
    DroneRecord& drone = gamer->Drones[static_cast<size_t>(d)];
    ShuttleRecord& hold = gamer->Shuttles[static_cast<size_t>(k)];
    // Read once and then counted down by hand. The figure already allows for the drone itself but
    // not for the cargo inside it.
    int free_space = gamer->GetShuttleLoadSpace(k);
    for (int slot = 0; slot < DroneRecord::kCargoSlots; ++slot) {
        const int item = drone.CargoItem[static_cast<size_t>(slot)];
        int16_t& count = drone.CargoAmount[static_cast<size_t>(slot)];
        if (item < 0 || item >= kCraftItemSlots) continue;  // an empty slot
        const int unit = item_displacement(item);
        while (count > 0) {
            // With 25 free, a unit of 10 and a count of 4, two units go over, 5 remain free and
            // the third is refused, leaving 2 in the drone. The return ends the whole transfer, so
            // smaller items in later slots are not tried.
            if (free_space - unit < 0) {
                say(0, format("SC-%d: %s", k + 1, text_lookup("DYN_AI_FULL")));
                return;
            }
            --count;
            free_space -= unit;
            ++hold.Cargo[static_cast<size_t>(item)];
        }
    }
    say(0, format("SC-%d: %s", k + 1, text_lookup("TRANSIT_DRONE_CARGO_LOADED")));
}

int drone_has_cargo(const DynamicObject* shuttle) {
    const int d = carried_drone(shuttle_index(shuttle));
    if (d < 0) return 0;
    for (int16_t c : gamer->Drones[static_cast<size_t>(d)].CargoAmount)
        if (c != 0) return 1;
    return 0;
}

// ---- Crew ----

void shuttle_crew_to_atv(DynamicObject* shuttle, int crew_index) {
    const int k = shuttle_index(shuttle);
    // The player record does the checking: the shuttle must carry a vehicle, the person must be in
    // the shuttle's cabin and the vehicle must have room. Its result is dropped, so a refusal goes
    // unannounced.
    if (k >= 0 && gamer) gamer->MoveCrewToAtv(crew_index, k);
}

void atv_crew_to_shuttle(DynamicObject* shuttle, int crew_index) {
    const int k = shuttle_index(shuttle);
    if (k >= 0 && gamer) gamer->MoveCrewToShuttle(crew_index, k);
}

// Turns the craft's passengers into people standing on the surface beside it, and does nothing in
// space. The first one made leads and the others escort that person. Each is also moved in the
// player record, so object and crew member agree on where they are.
void team_disembark(int team, FleetCraftRecord* craft) {
    if (!craft || !surface(craft)) return;
    int8_t* teams = order_team_map();
    DynamicObject* leader = nullptr;
    int n = 0;
    // Taken by reference, because the passenger's place in the craft is emptied through it further
    // down.
    for (uint8_t& code : craft->passengers) {
        // Crew number 0 is passed over just like an empty place.
        if (code == 0 || code == kNoCrew) continue;
        const int c = code;
        DynamicObject* p = person_create(craft->region, *craft, c);
        if (!p) continue;
        order_halt(p);
        p->manoeuvre = kManWalkAhead;
        person_still(*p);
        const double g = 3.0 * p->radius;
        // Three to a row with three radii between them: n = 4 stands one step along x and one
        // along y. As n counts only people actually made, a failure leaves no gap.
        stand_at(*p, craft->position.x + (n % 3) * g, craft->position.y + (n / 3) * g, kStandHeight);
        if (c < kTeamMapSize) teams[c] = static_cast<int8_t>(team);
        if (leader) order_escort(p, leader);
        else leader = p;
        // Reached only once the person exists; a passenger for whom no object could be made keeps
        // the place aboard.
        code = kNoCrew;
        // transporter_beam_up depends on this number: the extraction takes only people whose
        // structure matches the region's.
        if (CrewMember* m = gamer ? gamer->GetCrewMember(c) : nullptr) m->SetStructure(craft->region->structure_base);
        if (gamer) gamer->MoveCrewToTask(c, kTaskOnSurface, DUTY_AT_BASE);
        ++n;
    }
}

// ---- Transporter ----

DynamicObject* transporter_beam_down(RegionRecord* region, const Vector3d& site) {
    if (!region || !gamer) return nullptr;
    FleetCraftRecord& command = fleet_craft(kSlotCommandCraft);
    // 1. The party waiting in the transporter room.
    std::array<int, kTransporterParty> party;
    // The names are noted now because the deployment changes both the room and the duty that this
    // search goes by. Unused places keep kNoCrew.
    party.fill(kNoCrew);
    for (int c = 0, n = 0; c <= 236 && n < kTransporterParty; ++c)
        if (gamer->CrewTask(c) == kTaskTransporterRoom && gamer->GetCrewDuty(c) == DUTY_TRANSPORTER) party[n++] = c;
    // 2.-3. The hold as it was, and the player record's beam-down.
    const auto hold_before = gamer->CargoHold;
    // This call moves the people and empties the hold, so the party and the copy of the hold must
    // both be taken before it.
    say(0, gamer->TransporterDeploy(region->structure_base));
    // 4. Whatever left the hold goes down in one container; when none can be made it goes back.
    bool changed = false;
    for (int i = 0; i < kItemCount; ++i) changed |= gamer->CargoHold[static_cast<size_t>(i)] != hold_before[static_cast<size_t>(i)];
    if (changed) {
        RegionObject* made = dynamic_create(region, kCreateAhead, 0, nullptr, &command, 0, "CARGO2.3D");
        DynamicObject* pod = made ? made->as_dynamic() : nullptr;
        if (pod) {
            stand_at(*pod, site.x, site.y, pod->ground_offset());
            // The scratch is shared, so it is cleared first; the crew items skipped by the loop
            // would otherwise keep whatever amounts were there.
            stores_scratch_clear();
            auto& scratch = stores_scratch();
            for (int i = 0; i < kItemCount; ++i)
                if (i < kCrewItemsFirst || i > kCrewItemsLast)
                    scratch[static_cast<size_t>(i)] = static_cast<int16_t>(hold_before[static_cast<size_t>(i)] - gamer->CargoHold[static_cast<size_t>(i)]);
            stores_from_scratch(*pod);
            order_halt(pod);
            pod->beam_down();
        } else {
            game_log_printf("no cargo container: the beamed cargo stays in the hold\n");
            // The same differences go back the other way: an item that fell from 40 to 0 is raised
            // by 40 again.
            for (int i = 0; i < kItemCount; ++i)
                if (const int lost = hold_before[static_cast<size_t>(i)] - gamer->CargoHold[static_cast<size_t>(i)]; lost != 0)
                    gamer->AdjustCargoHold(i, lost);
        }
    }
    // 5. The people who arrived stand in a grid beside the site.
    const bool map_shown = ViewState == 32 && TacOpsRegion;
    bool player_down = false;
    DynamicObject* last = nullptr;
    for (int place = 0; place < kTransporterParty; ++place) {
        const int c = party[static_cast<size_t>(place)];
        // The deployment gives DUTY_AT_BASE to those it sent, so this drops anyone who did not go.
        if (c == kNoCrew || gamer->GetCrewDuty(c) != DUTY_AT_BASE) continue;
        DynamicObject* p = nullptr;
        // Crew number 0 is the player's own person, who appears in the fixed alter ego slot
        // instead of as a new object.
        if (c == 0) {
            if (person_disembark(region, true)) {
                p = &fleet_craft(kSlotAlterEgo);
                player_down = true;
            }
        } else {
            p = person_create(region, command, c);
        }
        if (!p) continue;
        // Needed for the alter ego, which did not come from person_create, and before
        // person_still, which derives the category from it.
        p->crew_index = static_cast<int16_t>(c);
        p->beam_down();
        person_still(*p);
        // Starting at 1 keeps everybody off the site itself, where the container stands: place 0
        // is one step along x, place 2 begins the second row. The position follows the party
        // place, so someone missing leaves a gap.
        const int k = place + 1;
        const double g = 3.0 * p->radius;
        if (p->object_data) p->object_data->ground_offset = 0;
        stand_at(*p, site.x + (k % 3) * g, site.y + (k / 3) * g, 0.0);
        last = p;
    }
    // 6. The tactical map follows the player's person down.
    if (player_down && map_shown) {
        // The region is switched before the entry hook runs, while the angles and zoom come after
        // it, so they hold whatever the hook does to the camera.
        TacOpsRegion = region;
        if (transition_hooks().tacops_enter) transition_hooks().tacops_enter(1);
        CameraYaw = kBeamViewYaw;
        CameraPitch = kBeamViewPitch;
        if (transition_hooks().tacops_zoom_set) transition_hooks().tacops_zoom_set(4.0f * fleet_craft(kSlotAlterEgo).radius);
    }
    // The person placed last, or null when nobody arrived.
    return last;
}

// Works in two passes around the player record's extraction. The first gives the extract duty to
// the region's people whose home is elsewhere, then the record moves those it accepts and changes
// their duty. The second reads each duty again to learn who left and treats the objects to match.
void transporter_beam_up(RegionRecord* region) {
    if (!region || !gamer) return;
    for (RegionObject* o = region->objects; o; o = o->next)
        if (const DynamicObject* d = o->as_dynamic(); d && (d->flags & kFlagHomeElsewhere) && d->crew_index >= 0)
            gamer->SetCrewDuty(d->crew_index, DUTY_EXTRACT);
    say(0, gamer->TransporterExtract(region->structure_base));
    // The walk goes on through o->next after beam_up, so it relies on the object still being
    // linked in the region's list at that moment.
    for (RegionObject* o = region->objects; o; o = o->next) {
        DynamicObject* d = o->as_dynamic();
        const CrewMember* m = d && d->crew_index >= 0 ? gamer->GetCrewMember(d->crew_index) : nullptr;
        if (!m) continue;
        // Tested before the duty, so these people's objects go up whether or not the extraction
        // took them, and without the risks drawn below.
        if (m->GetCondition() == 0) {
            d->beam_up();
        } else if (m->GetDuty() == DUTY_EXTRACT) {
            // Still on extract duty means the record did not take this person. The old duty is
            // restored and the person stops where they are.
            d->manoeuvre = kManHalt;
            gamer->SetCrewDuty(d->crew_index, DUTY_AT_BASE);
        } else if (m->GetDuty() != DUTY_AT_BASE) {
            // Neither waiting nor at base, so the extraction gave this person a new duty aboard
            // and the object follows.
            d->beam_up();
            // Two separate draws: one trip in 20 sets the first flag and one in 10 the second, so
            // about one in 200 sets both.
            if (kvl::rand() % 20 == 0) gamer->SetCrewFlag(d->crew_index, CREW_RADIATED);
            if (kvl::rand() % 10 == 0) gamer->SetCrewFlag(d->crew_index, CREW_INFECTED);
        }
    }
}
