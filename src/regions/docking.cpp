// The dock command, landing clearance and holding patterns, recovery of fleet craft, and the
// arrival at bases and the headquarters.
#include "player/fleet_crew.h"
#include "regions/docking.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/game_time.h"
#include "core/language.h"
#include "core/view_state.h"
#include "player/crew_member.h"
#include "player/player.h"
#include "regions/base_table.h"
#include "regions/order_queue.h"
#include "regions/region.h"
#include "core/types.h"
#include "world/collision.h"
#include "world/npc_weapons.h"
#include "world/formation.h"
#include "world/dyn_ai.h"
#include "world/tow_dock.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "regions/visitors.h"
#include "world/damage.h"
#include "player/datatables.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"
#include "world/kills.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "world/anomaly.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "regions/launch.h"
#include "world/target_list.h"
#include "world/world_events.h"

namespace {

// Set by the dock command and still read when the player answers a capture or delivery question
// later, so it has to be cleared if the object goes away in between.
RegionObject* g_contact = nullptr;  // a craft, or a base's or planet's structure object
// Row of base_table(), written by dock_target_kind when a name matches. Other kinds leave the old
// value standing, so it only tells something when the kind is kDockBase.
int g_base_index = -1;
// Kept so that an answer to a question can carry on with the right arrival.
int g_contact_kind = kDockOther;

constexpr int kColour = 15;
constexpr int kPromptColour = 271;
constexpr int kTaskBridge = 3;
constexpr int kDutyOnStation = 744;

FleetCraftRecord* player_rec() { return fleet_record(PlayerCraft); }
FleetCraftRecord& command_craft() { return fleet_craft(kSlotCommandCraft); }
bool log_open() { return game_log_level() > 0; }

void say(int speaker, const char* key, const char* voice, int32_t ms) {
    crew_message_post(speaker, text_lookup(key), voice, nullptr, ms, kColour, 0);
}
// "FC-%d %s" and its kin: a craft label, a number and a language text.
void say_craft(int speaker, const char* label, int number, const char* key, const char* voice, int32_t ms) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s-%d %s", label, number, text_lookup(key));
    crew_message_post(speaker, buf, voice, nullptr, ms, kColour, 0);
}
// The kind goes out with the message and tells the capture question from the delivery question.
void prompt(const char* key, int kind) {
    crew_message_post(0, text_lookup(key), "BEEP12.WAV", "BEEP12.WAV", 0, kPromptColour, kind);
}
void invalid_target() { say(0, "TRANSIT_INVALID_DOCK_TARGET", nullptr, 500); }

// The hooks may be unset; the step is then simply left out.
void cloak_drop() {
    if (transition_hooks().cloak_disengage) transition_hooks().cloak_disengage(&command_craft());
}
void target_cycle0() {
    target_list_invalidate();
    if (transition_hooks().target_cycle) transition_hooks().target_cycle(0);
}
void crew_messages_clear() {
    if (transition_hooks().crew_messages_free) transition_hooks().crew_messages_free();
}
// The player's location (group and index) becomes that of a craft slot.
void location_set(int slot) {
    if (!gamer) return;
    gamer->PlayerCraftGroup = craft_slot_group(slot);
    gamer->PlayerCraftIndex = craft_slot_index(slot);
}
void location_clear() {
    if (!gamer) return;
    gamer->PlayerCraftGroup = 0;
    gamer->PlayerCraftIndex = 0;
}
// The object of a body structure (kinds 1..3).
bool is_planet_object(const RegionObject* o) {
    const StaticStructure* s = object_structure(o);
    return s && s->kind >= kStructureBodyKind1 && s->kind <= kStructureBodyKind3;
}

// Duty and task of a person boarding the craft in slot; false for a slot nobody boards.
bool boarding_seat(int slot, int& duty, int& task) {
    if (slot == kSlotCommandCraft) {
        duty = kDutyOnStation;
        task = kTaskBridge;
    } else if (slot >= kSlotFirstFighter && slot <= kSlotLastFighter) {
        duty = kDutyOnStation + slot;
        task = 58 + slot;
    } else if (slot >= kSlotFirstShuttle && slot <= kSlotLastShuttle) {
        duty = 825 + slot;
        task = 58 + slot;
    } else if (slot >= kSlotFirstVehicle && slot <= kSlotLastVehicle) {
        duty = 850 + slot;
        task = 58 + slot;
    } else {
        return false;
    }
    return true;
}

// The tow of obj dropped (both ends).
void tow_drop(DynamicObject& obj) {
    if (obj.tow_target)
        if (DynamicObject* t = obj.tow_target->as_dynamic(); t && t->towed_by == &obj) t->towed_by = nullptr;
    obj.tow_target = nullptr;
}

// A fleet craft's fuel store goes back into the player record's fuel value.
void fuel_back(FleetCraftRecord& c) {
    if (int16_t* charge = craft_reactor_charge(c.craft_slot)) *charge = static_cast<int16_t>(c.fuel / 1000000);
}

// A base or the headquarters is entered: kind 1 or 2 decides which front end follows.
void arrival_for_kind() {
    if (g_contact_kind == kDockHeadquarters) hq_arrival();
    else if (g_contact_kind == kDockBase) base_arrival();
}

// The docking with a base (kind 1 or 2) once in range.
void enter_base(int kind) {
    if (!dock_range_ok()) return;
    FleetCraftRecord* p = player_rec();
    if (kind == kDockHeadquarters) {
        const bool command = p && p->IsCommandCraft();
        game_log_printf("docking at the headquarters %s\n", kHeadquartersName);
        crew_message_post(-1, text_lookup(command ? "TRANSIT_GHQ_DOCK_ZQ" : "TRANSIT_GHQ_DOCK_OTHER"), nullptr,
                          nullptr, 1250, kColour, 0);
    }
    cloak_drop();
    if (gamer) {
        if (kind == kDockHeadquarters) {
            gamer->SetCurrentLocation(kHeadquartersName);
            gamer->DockLocation = kHeadquartersName;  // the dock screen shows the headquarters' picture
        } else {
            const BaseEntry& b = base_table()[g_base_index];
            // A station is recorded under its own name, a planet base under the location name of
            // the player's region, or as an empty text if there is no region.
            const std::string where = b.station ? b.name : (p && p->region ? region_location_name(*p->region) : "");
            gamer->SetCurrentLocation(where);
            gamer->DockLocation = where;
            game_log_printf("docking at the base %s\n", b.name);
        }
    }
    crew_messages_clear();
    if (p) location_set(p->craft_slot);
    g_contact_kind = kind;
    // At most one question is open at a time. The capture question comes first, and capture_answer
    // then raises the delivery question itself.
    if (!capture_prompt() && !deliver_prompt()) arrival_for_kind();
}

}  // namespace

RegionObject* dock_contact() { return g_contact; }
int dock_base_index() { return g_base_index; }

// Compares addresses only. Has to be called before an object's memory is reused, or the later
// answers would work on a stale contact.
void docking_object_forget(const RegionObject* object) {
    if (object && object == g_contact) g_contact = nullptr;
}

void docking_reset() {
    g_contact = nullptr;
    g_base_index = -1;
    g_contact_kind = kDockOther;
}

// Fleet craft are told apart by slot and bodies by structure before any name is looked at, so a
// body whose name is also in the base table still counts as a planet.
int dock_target_kind(const RegionObject* target) {
    if (!target) return kDockOther;
    if (const DynamicObject* d = target->as_dynamic(); d && fleet_record(target)) {
        if (d->IsCommandCraft()) return kDockCommandCraft;
        if (d->IsShuttleSlot()) return kDockShuttle;
        if (d->IsFighterSlot()) return kDockFighter;
        if (d->IsVehicleSlot()) return kDockVehicle;
    }
    if (is_planet_object(target)) return kDockPlanet;
    const char* name = object_name_short(target);
    if (strcasecmp(name, "COMMAND CRAFT") == 0) return kDockCommandCraft;
    // Must come before the table lookup, because the headquarters is also a row of the table and
    // would otherwise be taken for an ordinary base.
    if (strcasecmp(name, kHeadquartersName) == 0) return kDockHeadquarters;
    const int b = base_find(name);
    if (b >= 0) {
        // A side effect callers rely on: enter_base and base_arrival read the row from here.
        g_base_index = b;
        return kDockBase;
    }
    return kDockOther;
}

// Returns 1 when in range and posts the refusal itself otherwise, so callers just stop. With the
// game log on, distance doesn't matter.
int dock_range_ok() {
    FleetCraftRecord* p = player_rec();
    if (!p || !p->selected_target) return 0;
    if (log_open()) return 1;
    const RegionObject* t = p->selected_target;
    const bool on_foot = p->IsAlterEgoSlot();
    // The gap allowed is measured from hull to hull: radii of 40 and 300 give a limit of 840
    // between centres, or 341 on foot.
    const double limit = std::trunc(on_foot ? 1.0 : 500.0) + static_cast<double>(p->radius) + static_cast<double>(t->radius);
    const Vector3d d{t->position.x - p->position.x, t->position.y - p->position.y, t->position.z - p->position.z};
    // One axis over the limit settles it; otherwise squared distances are compared. At limit 840 a
    // gap of 600, 600, 0 passes each axis but fails overall, 720000 against 705600. Exactly at the
    // limit is in range.
    const bool out = std::fabs(d.x) > limit || std::fabs(d.y) > limit || std::fabs(d.z) > limit ||
                     d.x * d.x + d.y * d.y + d.z * d.z > limit * limit;
    if (!out) return 1;
    crew_message_post(0, text_lookup(on_foot ? "TRANSIT_FP_DOCK_RANGE_EXCEEDED" : "TRANSIT_DOCK_RANGE_EXCEEDED"),
                      "BEEP12.WAV", nullptr, 1100, kColour, 0);
    return 0;
}

// Picks the contact, refuses hostile or dead ones, then acts on the pair of contact kind and
// player's craft. Boarding and landing lead to craft_recover, bases to enter_base.
void asset_dock() {
    FleetCraftRecord* p = player_rec();
    if (!p) return;
    if (!p->selected_target) {
        crew_message_post(2, text_lookup("ZQV81KFO"), "ZQV81KFO.WAV", nullptr, 500, kColour, 0);
        return;
    }
    // Craft are dynamic objects; the galaxy's stations and planets are their structures' objects.
    RegionObject* contact = p->selected_target;
    game_log_above(1, "dock command: %s\n", object_name_short(contact));
    DynamicObject* dyn = contact->as_dynamic();
    if (!dyn && !object_structure(contact)) return;
    // Recorded ahead of the checks, so dock_contact also names a target that is then refused.
    g_contact = contact;
    // Whether the contact would have the player aboard: a craft that is hostile to the player's
    // craft (ordered to attack it, say) takes nobody in, whatever the player thinks of it.
    const bool hostile = dyn ? dyn->is_hostile(p, 0) : p->is_hostile(contact, 0);
    const bool neutralised = dyn && (dyn->damage_flags & 1);
    // A hostile craft may be docked with only once it is disabled and its order timer has run down
    // to 0; with the log on the timer is ignored. A craft that isn't hostile passes whatever its
    // timer says.
    const bool waiting = dyn && dyn->order_timer != 0 && !log_open();
    if (!contact->is_live() || (hostile && (!neutralised || waiting))) {
        invalid_target();
        return;
    }
    const int kind = dock_target_kind(contact);
    g_contact_kind = kind;
    FleetCraftRecord* target = fleet_record(contact);
    switch (kind) {
    case kDockHeadquarters:
    case kDockBase:
        enter_base(kind);
        return;
    case kDockCommandCraft:
        if (p->IsCommandCraft()) return invalid_target();
        if (p->IsAlterEgoSlot()) return craft_board();
        if (dock_range_ok()) landing_request(p->craft_slot);
        return;
    case kDockShuttle:
        if (p->IsVehicleSlot()) {
            // The shuttle kind comes only from a fleet slot, so dyn is set here. The player reads
            // the number counted from 1: slot 17 is shown as SC-1.
            const int k = dyn->craft_slot - kSlotFirstShuttle;
            if (gamer && gamer->Shuttles[static_cast<size_t>(k)].LoadedVehicle != kNoCraftLoaded)
                say_craft(0, "SC", k + 1, "TRANSIT_ATV_DOCK_CONFLICT", nullptr, 1000);
            else
                craft_recover(p, dyn);  // the vehicle drives in
            return;
        }
        if (p->IsAlterEgoSlot()) {
            if (dock_range_ok()) craft_board();
            return;
        }
        return invalid_target();
    case kDockVehicle:
        // The player sits in the carrier here, so the roles are swapped: the target vehicle is
        // recovered and the player stays in the shuttle.
        if (p->IsShuttleSlot()) {
            const int k = p->craft_slot - kSlotFirstShuttle;
            if (gamer && gamer->Shuttles[static_cast<size_t>(k)].LoadedVehicle != kNoCraftLoaded)
                say_craft(0, "SC", k + 1, "TRANSIT_ATV_DOCK_CONFLICT", nullptr, 1000);
            else
                craft_recover(dyn, p);
            return;
        }
        if (p->IsAlterEgoSlot()) {
            if (dock_range_ok()) craft_board();
            return;
        }
        return invalid_target();
    case kDockFighter:
        if (!p->IsAlterEgoSlot()) return invalid_target();
        if (!dock_range_ok()) return;
        // 255 is the answer for no pilot; a fighter with someone in it can't be boarded.
        if (gamer && gamer->FindFcPilot(dyn->craft_slot - kSlotFirstFighter) != 255) return invalid_target();
        return craft_board();
    default:
        // Reached by fleet craft that are none of the kinds above. The command craft makes them
        // break off instead of docking.
        if (p->IsCommandCraft() && target && target->craft_slot >= 1) {
            dyn->target_break();
            return;
        }
        return invalid_target();
    }
}

void craft_board() {
    FleetCraftRecord* p = player_rec();
    if (!p || !g_contact) return;
    p->home = g_contact;
    // craft_land does nothing while the player's craft has a hold, so a hold left over would block
    // the boarding.
    p->landing_hold = 0;
    craft_land(p->craft_slot, g_contact->as_dynamic());
}

// Adds up a waiting time from the command craft's state. With none the craft lands at once;
// otherwise it holds and landing_hold_step counts fighters down.
void landing_request(int slot) {
    if (slot < 0 || slot >= kFleetCraftCount) return;
    FleetCraftRecord& c = fleet_craft(slot);
    int64_t hold = 0;
    if (gamer && gamer->GetConsumerPower(14) != 5) {
        crew_message_post(1, text_lookup("ZQV96PCE"), "ZQV96PCE.WAV", nullptr, 500, kColour, 0);
        hold += 30000;
    }
    // The slot's own system record is looked at first, and record 55 only if that one is at 50 or
    // better. The first condition found below 50 sets the delay: 40 gives (100 - 40) * 30000 =
    // 1800000, on top of any delay for power.
    if (gamer && 33 + slot <= 736) {
        int condition = gamer->GetSystemRecord(33 + slot).Condition();
        if (condition >= 50) condition = gamer->GetSystemRecord(55).Condition();
        if (condition < 50) {
            crew_message_post(5, text_lookup("ZQV89QCO"), "ZQV89QCO.WAV", nullptr, 1000, kColour, 0);
            hold += static_cast<int64_t>(100 - condition) * 30000;
        }
    }
    c.landing_hold = static_cast<int32_t>(hold);
    if (hold > 0) {
        say_craft(5, "FC", slot, "TRANSIT_HOLD_PATTERN", "BEEP12.WAV", 1000);
        return;
    }
    // The player's own hold is cleared even when another craft is landing, because craft_land
    // tests that one whatever the slot.
    if (FleetCraftRecord* p = player_rec()) p->landing_hold = 0;
    craft_land(slot, &command_craft());
}

// Expects to be called regularly with the time passed. A hold of 0 means no hold and is skipped.
void landing_hold_step(int32_t dt) {
    for (int s = kSlotFirstFighter; s <= kSlotLastFighter; ++s) {
        FleetCraftRecord& c = fleet_craft(s);
        if (c.landing_hold == 0) continue;
        c.landing_hold -= dt;
        if (c.landing_hold >= 0) continue;
        if (&c == PlayerCraft) {
            // Clearance is asked for afresh, so if conditions are still bad a new hold starts
            // instead of a landing.
            c.landing_hold = 0;
            landing_request(s);
        } else {
            // Nothing is requested for craft the player isn't in; the value stays above 0, so they
            // still count as holding.
            c.landing_hold = 1;
        }
    }
}

// The carrier matters only for a person on foot. Fighters and shuttles go to the command craft
// whatever is passed, and ground vehicles aren't taken in here.
void craft_land(int slot, DynamicObject* carrier) {
    if (slot < 0 || slot >= kFleetCraftCount) return;
    if (FleetCraftRecord* p = player_rec(); p && p->landing_hold != 0) return;
    FleetCraftRecord& c = fleet_craft(slot);
    FleetCraftRecord& command = command_craft();
    if (!c.IsAlterEgoSlot()) {
        // Only a craft whose home is the command craft makes it drop its cloak and play the voice.
        if (c.home == &command) {
            cloak_drop();
            world_voice_queue("ZQV14.WAV", 4000);
        }
        if (c.IsFighterSlot() || c.IsShuttleSlot()) craft_recover(&c, &command);
    } else if (carrier) {
        craft_recover(&c, carrier);
    }
}

// Takes craft into carrier: each slot type first updates the player record, and only when that
// succeeds is the craft removed from space. Returns 1 when it is gone from its region. It returns
// 0 on refusal, and also when the player's craft is passed on to the dock command.
int craft_recover(DynamicObject* craft, DynamicObject* carrier) {
    FleetCraftRecord* c = fleet_record(craft);
    if (!c || !carrier) return 0;
    FleetCraftRecord* k = fleet_record(carrier);
    if (!k) {
        // A carrier outside the fleet may be a base or another ship, so the player's craft goes
        // through the full dock command with its hostility and range checks.
        if (craft == PlayerCraft) {
            c->selected_target = carrier;
            asset_dock();
            return 0;
        }
        if (c->in_service == 5) {
            // A stolen craft reaches a foreign carrier: it is gone for good.
            waypoints_clear(c);
            c->in_service = 0;
            if (c->region) region_object_remove(*c->region, c, true);
            // The record returns to the command craft's race and caste, so the slot doesn't keep
            // the thief's side.
            c->race = command_craft().race;
            c->caste = command_craft().caste;
            if (c->IsFighterSlot()) player_destroy_flight_craft(c->craft_slot);
            else if (c->IsShuttleSlot() && gamer) gamer->DestroyShuttle(c->craft_slot - kSlotFirstShuttle);
            return 1;
        }
    }
    // A craft already aboard, or lost, has nothing to recover. This also makes a second call
    // harmless.
    if (c->in_service == 0) return 0;
    const char* failed = text_lookup("TRANSIT_DOCK_FAILED");
    const char* message = failed;
    bool docked = false;
    const int carrier_id = carrier->script_id;
    if (c->IsVehicleSlot()) {
        const int v = c->craft_slot - kSlotFirstVehicle;
        // Loading is tried only with a shuttle as carrier, and 0 means it worked. Otherwise docked
        // stays false and the general failure text is used.
        if (k && k->IsShuttleSlot() && gamer && gamer->LoadAtvIntoShuttle(v, k->craft_slot - kSlotFirstShuttle) == 0) {
            trigger_docked_fire(c, carrier_id);
            fuel_back(*c);
            docked = true;
            // Crew member 0 was at this vehicle's task (91 for vehicle 0), so the stored location
            // follows into the shuttle.
            if (gamer->CrewTask(0) == v + 91) location_set(k->craft_slot);
        }
    } else if (c->IsFighterSlot()) {
        const int f = c->craft_slot - kSlotFirstFighter;
        const char* error = nullptr;
        // In this state only the pods are brought in and RecoverFlightCraft isn't called. No error
        // is set, so the craft still counts as docked.
        if (c->in_service == 2) {
            crew_message_post(6, text_lookup("ZQV92AMO"), "ZQV92AMO.WAV", nullptr, 500, kColour, 0);
            player_fc_pods_recovered(c->craft_slot);
        } else if (gamer) {
            error = gamer->RecoverFlightCraft(static_cast<int16_t>(f));
        }
        if (error) {
            message = error;
        } else {
            // Fired while the craft is still in service and in its region; both are undone further
            // down.
            trigger_docked_fire(c, carrier_id);
            fuel_back(*c);
            docked = true;
            if (gamer && gamer->CrewTask(0) == f + 59) location_clear();
        }
    } else if (c->IsShuttleSlot()) {
        const int s = c->craft_slot - kSlotFirstShuttle;
        // A null return means success; any other text is shown to the player as the reason.
        const char* error = gamer ? gamer->RecoverShuttle(static_cast<int16_t>(s)) : nullptr;
        if (error) {
            message = error;
        } else {
            // The trigger gets the command craft's id, not that of the carrier passed in.
            trigger_docked_fire(c, command_craft().script_id);
            fuel_back(*c);
            docked = true;
            if (gamer && gamer->CrewTask(0) == s + 75) location_clear();
        }
    } else if (c->IsAlterEgoSlot()) {
        int duty = -1, task = -1;
        const int slot = k ? k->craft_slot : -1;
        boarding_seat(slot, duty, task);
        if (gamer) gamer->MoveCrewToTask(c->crew_index, task, duty);
        if (k) location_set(k->craft_slot);
        docked = true;
    }
    if (!docked) {
        // A refused craft stays in service and in its region, and follows the carrier as escort.
        c->order = kOrderEscort;
        c->manoeuvre = kManPursue;
        c->leader = carrier;
        crew_message_post(0, message, nullptr, nullptr, 1000, kColour, 0);
        return 0;
    }
    waypoints_clear(c);
    c->in_service = 0;
    if (c->region) region_object_remove(*c->region, c, true);
    // Anything the craft was towing is let go, or it would stay tied to a craft that is no longer
    // in space.
    tow_drop(*c);
    // Taken aboard out of a tractor beam: the beam lets go of it, or the craft would launch next
    // time still held.
    if (DynamicObject* tower = c->towed_by ? c->towed_by->as_dynamic() : nullptr; tower && tower->tow_target == c)
        tower->tow_target = nullptr;
    c->towed_by = nullptr;
    game_log_printf("%s docked with %s\n", object_name_short(c), object_name_short(carrier));
    target_cycle0();
    // Done last, as the steps above still work on the craft being left. Without a fleet carrier
    // there is nothing to switch to.
    if (c == PlayerCraft && k) {
        player_craft_switch(k->craft_slot);
        PlayerCraft = k;
    }
    return 1;
}

void base_arrival() {
    // The tactical view is closed before the screen changes.
    if (TacOpsRegion || ViewState == 32) world_tacops_close();
    // Prisoners are handed over at stations only. Without a valid row the arrival is treated as
    // one on a planet.
    const bool station = g_base_index >= 0 && base_table()[g_base_index].station;
    if (station) {
        prisoner_delivery();
        ActiveScreen = 5;
    } else {
        ActiveScreen = 4;
    }
    ReturnScreen = kScreenFlight;
}

void hq_arrival() {
    if (TacOpsRegion || ViewState == 32) world_tacops_close();
    prisoner_delivery();
    const FleetCraftRecord* p = player_rec();
    const int32_t start = gamer ? gamer->CareerStart : 0;
    // The letter needs the command craft, this game type and a career start other than 0;
    // otherwise the usual headquarters screen opens.
    if (p && p->IsCommandCraft() && gamer && gamer->GameType == 1 && start != 0) {
        // 10080 is the number of minutes in a week, and part weeks are dropped: 25200 past the
        // start gives 2. The count goes only to the log.
        const int32_t weeks = (gamer->GameClock - start) / 10080;
        std::snprintf(CommlinkLetter, sizeof CommlinkLetter, "T");
        game_log_printf("headquarters letter T%d\n", weeks);
        ActiveScreen = 17;
    } else {
        ActiveScreen = 1;
    }
    ReturnScreen = kScreenFlight;
}

void prisoner_delivery() {
    const FleetCraftRecord* p = player_rec();
    if (!p || !p->IsCommandCraft() || !gamer) return;
    // Two passes over the same 40 numbers: first the visitors, then crew records present in
    // compartment 19. Each one removed adds 2 to the score.
    for (int i = 157; i <= 196; ++i)
        if (visitor_remove(1, -1, i)) gamer->PrisonerDeliveryScore += 2;
    for (int i = 157; i <= 196; ++i) {
        const CrewMember* m = gamer->GetCrewMember(i);
        if (m && m->IsPresent() && m->GetCompartmentId() == 19) {
            gamer->VacateCrewSlot(i);
            gamer->PrisonerDeliveryScore += 2;
        }
    }
}

// Returns 1 when the question was put, which tells enter_base to hold back the arrival.
int capture_prompt() {
    const FleetCraftRecord* p = player_rec();
    const DynamicObject* d = g_contact ? g_contact->as_dynamic() : nullptr;
    if (!p || !p->IsCommandCraft() || !d) return 0;
    if (!(d->damage_flags & 1)) return 0;
    if (!log_open() && d->order_timer != 0) return 0;
    // Both race and caste must match for the contact to count as the player's own; the same race
    // with another caste can still be captured.
    if (g_contact->race == p->race && g_contact->caste == p->caste) return 0;
    prompt("TRANSIT_CAPTURE?", kPromptCapture);
    return 1;
}

int deliver_prompt() {
    FleetCraftRecord* p = player_rec();
    if (!p || !tow_delivery_ok(p, p->tow_target, g_contact)) return 0;
    prompt("TRANSIT_DELIVER?", kPromptDeliver);
    return 1;
}

// A no still leads on to the delivery question or the arrival. If the contact was forgotten
// meanwhile, nothing happens.
void capture_answer(bool yes) {
    if (!g_contact) return;
    DynamicObject* d = g_contact->as_dynamic();
    if (yes && d) {
        // Runs before object_capture so that the reward is based on the craft as it was before
        // changing hands.
        capture_reward(d);
        if (PlayerCraft) object_capture(PlayerCraft, d);
    }
    if (!deliver_prompt()) arrival_for_kind();
}

void deliver_answer(bool yes) {
    FleetCraftRecord* p = player_rec();
    // Tested again because the tow may have ended between question and answer.
    if (yes && p && tow_delivery_ok(p, p->tow_target, g_contact)) {
        DynamicObject* towed = p->tow_target->as_dynamic();
        delivery_reward(towed);
        // The towed object goes last, since the reward still needs it.
        dynamic_vanish(towed);
    }
    arrival_for_kind();
}

void tow_recover_answer() {
    FleetCraftRecord* p = player_rec();
    DynamicObject* towed = p && p->tow_target ? p->tow_target->as_dynamic() : nullptr;
    const FleetCraftRecord* f = fleet_record(towed);
    // Slot 0 is ruled out, so the command craft can't be taken into itself. A failed test or a
    // refusal by craft_recover falls through to the failure message.
    if (f && f->craft_slot > 0 && towed->is_live() && craft_recover(towed, &command_craft())) return;
    crew_message_post(0, text_lookup("TRANSIT_RECOVERY_FAILED"), nullptr, nullptr, 0, kColour, 0);
}
