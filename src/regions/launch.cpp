// Launch of fleet craft from their carrier.
#include "regions/launch.h"

#include <cstdio>
#include <string>
#include <strings.h>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/view_state.h"
#include "player/crew_member.h"
#include "player/crew_query.h"
#include "player/player.h"
#include "regions/region.h"
#include "regions/transition.h"
#include "world/alliance.h"
#include "world/class.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"
#include "world/model_group.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/script_handlers.h"
#include "world/anomaly.h"
#include "world/cloak.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/objects.h"
#include "world/order_setters.h"
#include "world/steer_math.h"
#include "world/target_list.h"
#include "world/update.h"

namespace {

// Turns a docked fleet craft into a flying object and hands it to the player when he is aboard.
// The two launch entries pick between launch, recall and stolen departure, then go through one
// central routine that checks readiness in the player record, finds a buildable kind, rebuilds the
// craft's object, places it at its exit and moves it into the region. The slot number drives the
// checks, record index, exit and takeover, so it must survive the rebuild. The service state tells
// a docked craft, one that is out and a stolen one apart, and is written only after the object is
// built.
constexpr int kColour = 15;
constexpr int16_t kStatusLaunched = 10, kStatusReady = 6;
// Service state of a stolen craft that has left. It blocks takeover by the player and further
// shuttle commands, and tells stolen_departure that the launch went through.
constexpr uint8_t kStolenLeft = 5;
// The craft's hull system in its record: a fighter's 15, a shuttle's 11, a ground vehicle's 13.
constexpr size_t kFighterHull = 15, kShuttleHull = 11, kVehicleHull = 13;
constexpr int16_t kKindFighter = 4100, kKindShuttle = 4101, kKindOther = 4102, kKindPerson = 4098;
constexpr int kTaskOnPlanet = 107, kTaskInSpace = 108, kDutyAway = 859;

bool on_surface(const RegionRecord* r) { return r && r->surface != 0; }
// A craft counts as in hyperspace as long as it has an anomaly attached; null is accepted and
// means no.
bool in_hyperspace(const DynamicObject* k) { return k && k->anomaly != nullptr; }

void refuse_text(const char* text) { crew_message_post(5, text, nullptr, nullptr, 1000, kColour, 0); }
// "FC-%d (%s) %s" and its kin, with the not-ready text.
void not_ready(const char* label, int number, const char* name) {
    // Longer text is cut to fit the buffer. Callers pass a number counted from 1, so fighter index
    // 0 is shown as FC-1.
    char buf[256];
    const char* text = text_lookup("TRANSIT_LAUNCH_NOT_READY");
    if (name) std::snprintf(buf, sizeof buf, "%s-%d (%s) %s", label, number, name, text);
    else std::snprintf(buf, sizeof buf, "%s-%d %s", label, number, text);
    refuse_text(buf);
}

// Whether a class has that concrete id (an object kind can be built).
bool kind_has_class(int kind) {
    if (kind <= 0) return false;
    for (const ClassRecord& c : class_database().classes)
        if (c.concrete_id == kind) return true;
    return false;
}
// The concrete class id of a class name; 0 when there is none.
int class_kind(const char* name) {
    const ClassRecord* c = name && *name ? class_named(name) : nullptr;
    return c && c->concrete_id > 0 ? c->concrete_id : 0;
}
// The kind a craft is built as: its class by name, else the kind its record holds.
int craft_kind(const char* name, const DynamicObject& c) {
    // The name wins over the stored kind, so a record holding an outdated kind still gets the
    // named class. The stored kind is used only if some class builds it; 0 tells the caller to
    // refuse the launch.
    const int k = class_kind(name);
    if (k > 0) return k;
    return kind_has_class(c.kind) ? c.kind : 0;
}
// The object kind whose model file is the player's own, searched from kind 1; 0 for none.

int16_t status_of(int slot) {
    // Without a player record, or for a slot outside the three craft ranges, the result is 0. That
    // is neither ready (6) nor launched (10), so callers treat such a craft as not launchable.
    if (!gamer) return 0;
    if (slot >= kSlotFirstFighter && slot <= kSlotLastFighter) return gamer->FlightCraft[static_cast<size_t>(slot - 1)].Status;
    if (slot >= kSlotFirstShuttle && slot <= kSlotLastShuttle) return gamer->Shuttles[static_cast<size_t>(slot - 17)].Status;
    if (slot >= kSlotFirstVehicle && slot <= kSlotLastVehicle) return gamer->GroundVehicles[static_cast<size_t>(slot - 33)].Status;
    return 0;
}
// The three overloads hide that the hull sits at a different system index in each record type.
// Callers use the result as a percentage of the full hull.
int hull_condition(const FlightCraftRecord& r) { return r.Systems[kFighterHull].Condition(); }
int hull_condition(const ShuttleRecord& r) { return r.Systems[kShuttleHull].Condition(); }
int hull_condition(const AtvRecord& r) { return r.Systems[kVehicleHull].Condition(); }

// The crew of fighter n: conditions and rating into the record.
void fighter_crew(FleetCraftRecord& c, int n) {
    // Cleared first, so that an empty pilot seat or a missing crew member leaves zeros and not the
    // values of an earlier crew.
    c.pilot_condition = c.copilot_condition = 0;
    c.aggression_level = 0;
    if (!gamer) return;
    const int pilot = gamer->FindFcPilot(n), copilot = gamer->FindFcCopilot(n);
    const CrewMember* p = pilot == kSeatPlayer ? gamer->GetCrewMember(0) : gamer->GetCrewSlot(pilot);
    if (pilot == kSeatEmpty || !p) return;
    const CrewMember* q = copilot == kSeatEmpty ? nullptr : gamer->GetCrewSlot(copilot);
    c.pilot_condition = static_cast<int16_t>(p->GetCondition());
    c.copilot_condition = static_cast<int16_t>(q ? q->GetCondition() : 0);
    // The player is rated with a fixed 100, whatever his condition, while pilot_condition above
    // still holds his real one.
    const int v = pilot == kSeatPlayer ? 100 : p->GetCondition();
    c.aggression_level = static_cast<int8_t>(pilot_rating(v, p->GetSkill(), q ? q->GetSkill() : 0));
}

// Whether the player is aboard the craft being launched (and so takes it over).
bool player_aboard(const FleetCraftRecord& c) {
    if (c.IsAlterEgoSlot()) return true;
    if (!gamer) return false;
    const int task = gamer->CrewTask(0);
    // Only the pilot's seat counts here; a player sitting as co-pilot does not take the fighter
    // over.
    if (c.IsFighterSlot()) return gamer->FindFcPilot(c.craft_slot - 1) == kSeatPlayer;
    if (c.IsShuttleSlot()) {
        const int k = c.craft_slot - kSlotFirstShuttle;
        const uint8_t atv = gamer->Shuttles[static_cast<size_t>(k)].LoadedVehicle;
        // The player may sit in the shuttle itself or in the vehicle it carries. For slot 18, k is
        // 1 and the task is 76; with vehicle 2 loaded, task 93 also counts.
        return task == k + 75 || (atv != kNoCraftLoaded && task == atv + 91);
    }
    if (c.IsVehicleSlot()) return task == c.craft_slot - kSlotFirstVehicle + 91;
    return false;
}

void hook_target_cycle() {
    target_list_invalidate();
    if (transition_hooks().target_cycle) transition_hooks().target_cycle(0);
}

// The departure of a stolen craft (state 4).
void stolen_departure(FleetCraftRecord& c) {
    FleetCraftRecord& command = fleet_craft(kSlotCommandCraft);
    // The result is not needed: the service state becomes kStolenLeft only when the launch
    // succeeded, and the next line tests that. After a refusal the craft stays as it was and can
    // be tried again.
    asset_launch(&c, &command, nullptr);
    if (c.in_service != kStolenLeft) return;
    // The tie to the home carrier is cut before the craft is told to return, so this order does
    // not start with the ship it has just left as its home.
    c.home = nullptr;
    race_caste_assign(c, 17, 21);
    c.return_to_base();
    // A stolen craft may leave while the command craft is in hyperspace, but it is then destroyed
    // at once instead of staying in play.
    if (in_hyperspace(&command)) dynamic_destroy(&c, nullptr, 1);
}

}  // namespace

int own_model_kind() {
    const std::string model = gamer && !gamer->SelfModel.empty() ? gamer->SelfModel : std::string("COMMANDER_A.3D");
    const auto& names = object_kind_names();
    // Index 0 is skipped because 0 means no kind. Several kinds can share a model file, so a match
    // that no class builds does not end the search. File names are compared without regard to
    // case.
    for (size_t i = 1; i < names.size(); ++i)
        if (strcasecmp(names[i].model_file.c_str(), model.c_str()) == 0 && kind_has_class(static_cast<int>(i)))
            return static_cast<int>(i);
    return 0;
}

LaunchExit launch_exit(int slot, double carrier_radius, double own_radius) {
    constexpr double a = 1280.00006, b = 640.00003;
    if (slot >= kSlotFirstFighter && slot <= kSlotLastShuttle) {
        // Fighters and shuttles share four exits, repeating every four slots. Slots 1, 5 and 17
        // give case 0, and slot 6 gives (6 - 1) % 4 = 1, the exit on the negative second axis.
        switch ((slot - 1) % 4) {
        case 0: return {{-a, b, 0}, {1000, 0, 0}};
        case 1: return {{-a, -b, 0}, {1000, 0, 0}};
        case 2: return {{-a, 0, b}, {1000, 0, 0}};
        default: return {{-a, 0, -b}, {1000, 0, 0}};
        }
    }
    // The distance is the sum of both radii, so the bounding spheres of vehicle and carrier just
    // touch and do not overlap.
    if (slot >= kSlotFirstVehicle && slot <= kSlotLastVehicle) return {{-(carrier_radius + own_radius), 0, 0}, {-1000, 0, 0}};
    if (slot == kSlotAlterEgo) return {{0, -carrier_radius, 0}, {0, 1000, 0}};
    return {{0, 0, 0}, {1000, 0, 0}};
}

// The added 181 makes the lowest rating 1 for inputs that are not negative. With v 100 and skills
// 50 and 30, (100 + 320 + 181) / 181 = 601 / 181, which truncates to 3.
int pilot_rating(int v, int pilot_skill, int copilot_skill) { return (v + (pilot_skill + copilot_skill) * 4 + 181) / 181; }

int asset_launch(DynamicObject* craft, DynamicObject* carrier, RegionRecord* region) {
    FleetCraftRecord* cp = fleet_record(craft);
    if (!cp || !carrier) return 0;
    FleetCraftRecord& c = *cp;
    // Read once at the start, because in_service is overwritten further down while the choice of
    // the new state still depends on the old one.
    const bool stolen = c.in_service == kCraftStolen;
    // 1. No launch while the carrier is in hyperspace (a stolen craft still leaves).
    if (!stolen && in_hyperspace(carrier)) return 0;
    RegionRecord* to = region ? region : carrier->region;
    if (!to) return 0;
    const int slot = c.craft_slot;
    const bool surface = on_surface(to);
    int kind = 0;
    int16_t code = 0;
    // 2-7. Readiness and the kind the craft is built as; nothing changes before every check passed.
    if (c.IsFighterSlot()) {
        const int n = slot - kSlotFirstFighter;
        code = kKindFighter;
        kind = craft_kind(fighter_name(n), c);
        if (!stolen) {
            const int16_t st = status_of(slot);
            // A craft already marked launched is accepted too: its object is rebuilt, but the crew
            // check and the record's own launch below are skipped.
            if (st != kStatusLaunched && st != kStatusReady) {
                not_ready("FC", n + 1, fighter_name(n));
                return 0;
            }
            // The class is checked before the record's launch is called, so missing data refuse
            // the craft while its record still says ready.
            if (!kind) {
                game_log_printf("FC-%d: no class for '%s'\n", n + 1, fighter_name(n));
                return 0;
            }
            if (st == kStatusReady) {
                if (!fighter_crew_ready(n)) return 0;
                if (const char* e = gamer ? gamer->LaunchFlightCraft(static_cast<int16_t>(n)) : nullptr) {
                    refuse_text(e);
                    return 0;
                }
            }
        }
        // A stolen fighter skips the checks above, so this is where it is stopped, without a
        // message, when no class can build it.
        if (!kind) return 0;
    } else if (c.IsShuttleSlot()) {
        const int n = slot - kSlotFirstShuttle;
        code = kKindShuttle;
        kind = craft_kind(shuttle_name(n), c);
        if (!stolen) {
            const int16_t st = status_of(slot);
            if (st != kStatusLaunched && st != kStatusReady) {
                not_ready("SC", n + 1, nullptr);
                return 0;
            }
            if (!kind) {
                game_log_printf("SC-%d: no class for '%s'\n", n + 1, shuttle_name(n));
                return 0;
            }
            if (st == kStatusReady) {
                if (const char* e = gamer ? gamer->LaunchShuttle(static_cast<int16_t>(n)) : nullptr) {
                    refuse_text(e);
                    return 0;
                }
            }
        }
        if (!kind) return 0;
    } else if (c.IsVehicleSlot()) {
        const int n = slot - kSlotFirstVehicle;
        code = kKindOther;
        kind = craft_kind(other_craft_name(n), c);
        const int16_t st = status_of(slot);
        if (st != kStatusLaunched && st != kStatusReady) {
            not_ready("OV", n + 1, nullptr);
            return 0;
        }
        if (!kind) {
            game_log_printf("OV-%d: no class for '%s'\n", n + 1, other_craft_name(n));
            return 0;
        }
        if (st == kStatusReady) {
            // A vehicle carried by a shuttle is unloaded from that shuttle's record first. The
            // shuttle index is its slot less the first shuttle slot, so slot 19 gives 2. Other
            // carriers skip this step.
            if (const FleetCraftRecord* k = fleet_record(carrier); k && k->IsShuttleSlot())
                if (gamer) gamer->UnloadAtv(k->craft_slot - kSlotFirstShuttle, to->structure_base);
            if (gamer) gamer->GroundVehicles[static_cast<size_t>(n)].Status = kStatusLaunched;
            if (const FleetCraftRecord* k = fleet_record(carrier)) {
                // The vehicle starts with its carrier's orbit structure and planet position, since
                // it comes down where the carrier is.
                c.orbit_structure = k->orbit_structure;
                c.planet_position = k->planet_position;
            }
        }
    } else if (c.IsAlterEgoSlot()) {
        // This already moves the player's crew entry to the new task, so it has to stay the last
        // check of this branch.
        kind = person_set_out(to);
        if (!kind) return 0;
    } else {
        kind = kind_has_class(c.kind) ? c.kind : 0;
        if (!kind) return 0;
    }

    // Built from its class, launched by the carrier; a craft already out leaves its region first.
    if (c.region) region_object_remove(*c.region, &c, false);
    c.release();
    dynamic_init(&c, to, kind, carrier, true);
    // Put back from the local copy after the rebuild: the slot tests below, the record lookups and
    // later launches all rely on it.
    c.craft_slot = static_cast<int16_t>(slot);
    if (c.IsFighterSlot() && gamer) {
        const auto& r = gamer->FlightCraft[static_cast<size_t>(slot - 1)];
        // The new object takes over the wear kept in the player record. A maximum of 4000 at
        // condition 75 gives a hull of 3000; a reactor charge of 80 gives 80000000 fuel.
        c.hull = muldiv_saturate(c.hull_max, hull_condition(r), 100);
        c.fuel = r.ReactorCharge * 1000000;
        fighter_crew(c, slot - 1);
    } else if (c.IsShuttleSlot() && gamer) {
        const auto& r = gamer->Shuttles[static_cast<size_t>(slot - 17)];
        c.hull = muldiv_saturate(c.hull_max, hull_condition(r), 100);
        c.fuel = r.ReactorCharge * 1000000;
    } else if (c.IsVehicleSlot() && gamer) {
        const auto& r = gamer->GroundVehicles[static_cast<size_t>(slot - 33)];
        c.hull = muldiv_saturate(c.hull_max, hull_condition(r), 100);
        c.fuel = r.ReactorCharge * 1000000;
    } else if (c.IsAlterEgoSlot()) {
        person_object_setup(c);
    }
    // 8. The common part.
    if (code) set_script_identity(&c, 0, code);
    c.autopilot = kAutoFollow;
    c.target_trail = 0;
    // Starting with the carrier's velocity keeps the craft from being left behind or run into by a
    // moving carrier.
    c.velocity = carrier->velocity;
    c.hit_points = 255;
    c.in_service = stolen ? kStolenLeft : 1;
    const bool ground_kind = c.IsVehicleSlot() || c.IsAlterEgoSlot();
    // The value is 2 away from a surface, 1 for a vehicle or person on a surface, and 0 for a
    // flying craft over one.
    c.region_kind = !surface ? 2 : ground_kind ? 1 : 0;
    // Bits 10 to 12 are cleared together before one is set, so a flag from an earlier launch
    // cannot remain: bit 10 for a ground kind on a surface, bit 12 otherwise.
    c.region_flags &= ~(7u << 10);
    c.region_flags |= (surface && ground_kind) ? (1u << 10) : (1u << 12);
    c.region_flags |= 0x7Fu << 16;
    c.state_bits &= static_cast<uint8_t>(~0x80);
    c.engines_running = 1;
    // 9. The bay exit, turned by the carrier and added to its position.
    const LaunchExit e = launch_exit(slot, carrier->radius, c.radius);
    Vector3d turned;
    vec3d_mul_matrix(turned, e.point, carrier->placement.rot);
    const Vector3d at{carrier->position.x + turned.x, carrier->position.y + turned.y, carrier->position.z + turned.z};
    // Only the exit point is turned with the carrier; the look offset is added unturned. For slot
    // 1 and an unturned carrier at the origin, the craft appears near (-1280, 640, 0) looking
    // towards (-280, 640, 0).
    const Vector3d look{at.x + e.look.x, at.y + e.look.y, at.z + e.look.z};
    c.home_region = carrier->home_region;
    craft_region_change(c, at, look, nullptr, to);
    if (!c.model) dynamic_model_create(&c);
    // 10. Targets, jump arming, stores, reactor and engines, waypoints.
    const FleetCraftRecord* k = fleet_record(carrier);
    // The craft goes for what its carrier had selected; a carrier that is not a fleet craft gives
    // it no target.
    c.selected_target = k ? k->selected_target : nullptr;
    c.jump_armed() = 1;
    c.nav_mode = 0;
    if (transition_hooks().stores_list_rebuild) transition_hooks().stores_list_rebuild(&c);
    c.reactor_running = 1;
    if (transition_hooks().engine_start) transition_hooks().engine_start(&c);
    hook_target_cycle();
    c.waypoint_next();
    game_log_printf("%s launched from %s\n", object_name_short(&c), object_name_short(carrier));
    // 11. The player takes over the craft he is aboard.
    if (player_aboard(c) && c.in_service != kStolenLeft) {
        if (gamer) {
            gamer->PlayerCraftGroup = craft_slot_group(slot);
            gamer->PlayerCraftIndex = craft_slot_index(slot);
        }
        // The old craft and view are saved before PlayerCraft changes, because the view reset
        // needs both to know what it is leaving.
        DynamicObject* previous = PlayerCraft;
        const int previous_view = ViewState;
        PlayerCraft = &c;
        player_view_reset(previous, previous_view);
    }
    // 12. The person on a surface stands on the ground at once.
    if (c.IsAlterEgoSlot() && surface) person_stand(c, carrier->surface_structure);
    return 1;
}

int person_set_out(RegionRecord* region) {
    const bool surface = on_surface(region);
    // The kind is looked up before the crew entry is touched, so a failed lookup leaves the
    // player's task and structure alone. A null region counts as space.
    const int kind = surface ? own_model_kind() : class_kind("MARINE_SPACE_A");
    if (!kind) {
        game_log_printf("person launch: no person class\n");
        return 0;
    }
    if (gamer) gamer->MoveCrewToTask(0, surface ? kTaskOnPlanet : kTaskInSpace, kDutyAway);
    if (CrewMember* m = gamer ? gamer->GetCrewMember(0) : nullptr) m->SetStructure(surface ? region->structure_base : 0);
    return kind;
}

void person_object_setup(FleetCraftRecord& person) {
    person.crew_index = 0;
    person.order = kOrderSad;
    set_script_identity(&person, 0, kKindPerson);
}

void person_stand(FleetCraftRecord& person, RegionObject* deck) {
    if (!person.region) return;
    if (person.object_data) person.object_data->ground_offset = 0;
    person.surface_structure = deck;
    Vector3d p = person.position;
    // The ground is searched from the current position, and the height loses its fraction: 12.9
    // becomes 12.
    p.z = static_cast<int32_t>(ground_height_below(person.region, p, Vector3d{0, 0, -1.875}, nullptr));
    person.position_set(p);
    // The previous position and search point follow the new one, so the drop to the ground is not
    // taken for movement.
    person.prev_position = person.search_point = p;
    person.landed = 1;
}

void fighter_launch(int n) {
    if (n < 0 || n > 15) return;
    FleetCraftRecord& c = fleet_craft(n + kSlotFirstFighter);
    FleetCraftRecord& command = fleet_craft(kSlotCommandCraft);
    // Tested before the hyperspace refusal below, because a stolen craft leaves even then.
    if (c.in_service == kCraftStolen) return stolen_departure(c);
    if (c.in_service != 0 || in_hyperspace(&command)) return;
    if (!fighter_crew_ready(n)) return;
    if (!asset_launch(&c, &command, nullptr)) return;
    // An order that already has a target is kept; only a fighter without one gets the default
    // order.
    if (!c.order_target) c.order = kOrderSad;
    hook_target_cycle();
}

void support_craft_launch(int n) {
    if (n < 0 || n > 15) return;
    FleetCraftRecord& c = fleet_craft(n + kSlotFirstShuttle);
    FleetCraftRecord& command = fleet_craft(kSlotCommandCraft);
    if (c.in_service == kCraftStolen) return stolen_departure(c);
    const int16_t st = status_of(c.craft_slot);
    // The record's status picks the meaning of the command: a ready shuttle is launched, one
    // already out is given a recovery order or called back. Launching also requires the player to
    // be flying the command craft.
    if (st == kStatusReady) {
        if (in_hyperspace(&command) || PlayerCraft != &command) return;
        if (!shuttle_crew_ready(n)) return;
        if (const char* e = gamer ? gamer->LaunchShuttle(static_cast<int16_t>(n)) : nullptr) {
            crew_message_post(2, e, nullptr, nullptr, 1000, kColour, 0);
            return;
        }
        // The status is read again in there, and the record's launch is repeated only if it still
        // says ready.
        if (!asset_launch(&c, &command, nullptr)) return;
        hook_target_cycle();
        return;
    }
    if (st != kStatusLaunched || c.in_service == kStolenLeft) return;
    const FleetCraftRecord* p = fleet_record(PlayerCraft);
    RegionObject* t = p ? p->selected_target : nullptr;
    // A selected target in the shuttle's own region, other than the command craft, is tried for
    // recovery first. If that order is not accepted, the command falls through to the recall,
    // which works only from the command craft.
    if (t && t != &command && t->region == c.region && order_recover(&c, t)) return;
    if (PlayerCraft == &command) shuttle_recall(&c);
}

void shuttle_recall(DynamicObject* shuttle) {
    if (!shuttle) return;
    crew_message_post(8, text_lookup("ZQV85STO"), "ZQV85STO.WAV", nullptr, 500, kColour, 0);
    shuttle->return_to_base();
}
