// The crew and craft-store questions of the information texts and the crew-station rules,
// answered over the player record's crew roster and craft records (player/crew_access.h).
#include "player/crew_access.h"

#include "player/assetmgr.h"
#include "player/crew_member.h"
#include "player/pl_craft.h"
#include "player/player.h"

namespace {

// The member of a CrewIndex that fills its slot (not vacant, not the stand-in of an unfilled
// slot); null for nobody or without a record.
const CrewMember* member(int crew_index) {
    const CrewMember* m = gamer ? gamer->GetCrewMember(crew_index) : nullptr;
    if (!m || !m->IsStaffed() || (m->GetFlags() & CREW_VACANT)) return nullptr;
    return m;
}

// The ten store places of a craft slot: fighters 1..16, other craft (ground vehicles) 33..48.
int16_t* store_places(int craft_slot) {
    if (!gamer) return nullptr;
    if (craft_slot >= 1 && craft_slot <= 16) return gamer->FlightCraft[static_cast<size_t>(craft_slot - 1)].WeaponSlot.data();
    if (craft_slot >= 33 && craft_slot <= 48)
        return gamer->GroundVehicles[static_cast<size_t>(craft_slot - 33)].WeaponSlot.data();
    return nullptr;
}

}  // namespace

bool crew_aboard(int crew_index) { return member(crew_index) && gamer->IsAboard(crew_index); }

int crew_skill(int crew_index) {
    const CrewMember* m = member(crew_index);
    return m ? m->GetSkill() : -1;
}

int crew_duty(int crew_index) {
    const CrewMember* m = member(crew_index);
    return m ? m->GetDuty() : DUTY_NONE;
}

// Until the task lists land, a member's task is the compartment it is in: the craft
// compartments 59..106 (FC 1..16, shuttles 1..16, ground vehicles 1..16) are the riding tasks.
int crew_task(int crew_index) {
    const CrewMember* m = member(crew_index);
    return m ? m->GetCompartmentId() : -1;
}

int crew_health(int crew_index) {
    const CrewMember* m = member(crew_index);
    return m ? m->GetCondition() : -1;
}

std::string crew_own_name(int crew_index) {
    const bool named = (crew_index >= 0 && crew_index <= 16) || (crew_index >= 117 && crew_index <= 156);
    if (!named || !member(crew_index)) return {};
    const char* name = gamer->CrewName(crew_index);
    return name ? name : "";
}

int16_t* commander_item_counts() {
    CrewMember* c = gamer ? gamer->GetCrewMember(0) : nullptr;
    // The counts are kept unsigned in the record; the item manager reads them as int16.
    return c ? reinterpret_cast<int16_t*>(c->Items.data()) : nullptr;
}

int advisory_watch_skill() {
    constexpr int kTacticalOfficer = 8;
    const CrewMember* m = member(kTacticalOfficer);
    return m && gamer->OfficerOnStation(kTacticalOfficer) ? m->GetSkill() : -1;
}

const char* player_person_skin() { return nullptr; }

int fleet_system_condition(int system) {
    return gamer && system >= 0 && system <= 736 ? gamer->GetSystemRecord(system).Condition() : 0;
}

int craft_system_index(int craft_slot, int position) {
    const auto within = [position](int count) { return position >= 0 && position < count; };
    if (craft_slot == 0) return within(kShipSystemCount) ? position : -1;
    if (craft_slot >= 1 && craft_slot <= 16)
        return within(kFighterSystems) ? kFirstFighterSystem + (craft_slot - 1) * kFighterSystems + position : -1;
    if (craft_slot >= 17 && craft_slot <= 32)
        return within(kShuttleSystems) ? kFirstShuttleSystem + (craft_slot - 17) * kShuttleSystems + position : -1;
    if (craft_slot >= 33 && craft_slot <= 48)
        return within(kAtvSystems) ? kFirstAtvSystem + (craft_slot - 33) * kAtvSystems + position : -1;
    return -1;
}

int craft_system_condition(int craft_slot, int position) {
    return fleet_system_condition(craft_system_index(craft_slot, position));
}

const AssetClass* craft_slot_class(int craft_slot) {
    const AssetClass* own = gamer ? gamer->GetAssetClass() : nullptr;
    if (!own) return nullptr;
    if (craft_slot == 0) return own;
    if (craft_slot >= 1 && craft_slot <= 16) return asset_fighter(*own, craft_slot - 1);
    if (craft_slot >= 17 && craft_slot <= 32) return asset_shuttle(*own, craft_slot - 17);
    if (craft_slot >= 33 && craft_slot <= 48) return asset_other_craft(*own, craft_slot - 33);
    return nullptr;
}

int16_t* craft_reactor_charge(int craft_slot) {
    if (!gamer) return nullptr;
    if (craft_slot >= 1 && craft_slot <= 16) return &gamer->FlightCraft[static_cast<size_t>(craft_slot - 1)].ReactorCharge;
    if (craft_slot >= 17 && craft_slot <= 32) return &gamer->Shuttles[static_cast<size_t>(craft_slot - 17)].ReactorCharge;
    if (craft_slot >= 33 && craft_slot <= 48) return &gamer->GroundVehicles[static_cast<size_t>(craft_slot - 33)].ReactorCharge;
    return nullptr;
}

int craft_store_place(int craft_slot, int place) {
    const int16_t* places = store_places(craft_slot);
    return places && place >= 0 && place < 10 ? places[place] : kEmptySlot;
}

void craft_store_place_set(int craft_slot, int place, int item) {
    int16_t* places = store_places(craft_slot);
    if (places && place >= 0 && place < 10) places[place] = static_cast<int16_t>(item);
}

void vehicle_rearm(int craft_slot) {
    constexpr int kVehicleMissile = 283;
    if (!gamer || craft_slot < 33 || craft_slot > 48) return;
    AtvRecord& v = gamer->GroundVehicles[static_cast<size_t>(craft_slot - 33)];
    int16_t& load = v.Load[kVehicleMissile];
    for (int16_t& place : v.WeaponSlot) {
        if (load <= 0) break;
        --load;
        place = kVehicleMissile;
    }
}

namespace {
CrewFacts default_crew_facts() {
    return CrewFacts{crew_aboard, crew_skill, crew_duty, crew_task, crew_health, crew_own_name, fleet_system_condition};
}
CrewFacts g_crew_facts = default_crew_facts();

}  // namespace

CrewFacts& crew_facts() { return g_crew_facts; }
void crew_facts_reset() { g_crew_facts = default_crew_facts(); }
