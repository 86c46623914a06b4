// Crew stations and command authority.
#include "player/crew_stations.h"

#include <algorithm>
#include <cstdint>

#include "player/crew_access.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "player/assetmgr.h"
#include "player/pl_fatal.h"
#include "player/player.h"
#include "world/alliance.h"
#include "world/dyn_ai.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/objects.h"
#include "world/target_list.h"

// Works out which craft have a crew, whether the player commands the fleet, and whether particular
// hardware may act, from the player record, the crew facts and each craft's asset class. Two
// per-frame passes write the shared globals: crew_stations_update rebuilds CraftCrewCount, and
// fleet_command_toggle sets FleetCommand and its reasons. The crew-ready tests only read that
// table, so their answers are as fresh as the last update. The readiness tests and condition
// figures are computed anew on each call. power_ensure is more than a test: on the command craft
// it can move spare power, and callers such as weapon_charge_ready inherit that effect.
std::array<int, 49> CraftCrewCount{};
int FleetCommand = 0;
std::array<const char*, 21> FleetCommandReasons{};

namespace {

// First system index of a craft's systems: fighters 16 each from 65, shuttles 12 each from 321,
// other craft 14 each from 513.
int craft_system_base(int slot) {
    // The three ranges meet without a gap: fighters end at 320, shuttles at 512. Slot 18 gives 321
    // + 1 * 12 = 333. The block sizes must match the counts in object_systems_condition, or one
    // craft would read another's systems.
    if (slot >= 1 && slot <= 16) return 65 + (slot - 1) * 16;
    if (slot >= 17 && slot <= 32) return 321 + (slot - 17) * 12;
    if (slot >= 33 && slot <= 48) return 513 + (slot - 33) * 14;
    // With base 0, the 65 systems that object_systems_condition reads for the command craft fill
    // indices 0 to 64, just below the first fighter's.
    return 0;
}

bool command_craft(const DynamicObject* obj) { return obj && obj->craft_slot == kSlotCommandCraft; }
const AssetClass* own_class() { return gamer ? gamer->GetAssetClass() : nullptr; }
bool listed(int system) {
    const AssetClass* c = own_class();
    return c && c->HasSystem(system);
}
// The range test comes before the index, so a negative or too large item number counts as not in
// stock.
bool in_stock(int item) { return gamer && item >= 0 && item < kItemCount && gamer->Stock[static_cast<size_t>(item)] > 0; }
int power(int consumer) { return gamer ? gamer->GetConsumerPower(consumer) : 0; }
bool on_station(int crew) { return crew_facts().duty(crew) == kDutyOnStation; }
// Callers return true on this before any other test, so at such a log level stock, officers and
// power are not looked at.
bool debug_gives_way() { return game_log_level() > 1; }
// The bound is exclusive: with a condition of 50, a system at 50 fails and one at 51 passes. One
// failing system settles the answer.
bool systems_above(std::initializer_list<int> systems, int condition) {
    for (int s : systems)
        if (crew_facts().system_condition(s) <= condition) return false;
    return true;
}
constexpr std::initializer_list<int> kDriveSystems = {2, 52, 51, 54, 50};

const AssetClass* asset_of(const DynamicObject* obj) {
    const FleetCraftRecord* r = fleet_record(obj);
    return r ? craft_asset(r) : nullptr;
}

void announce(const char* text) { crew_message_post(0, text, "BEEP12.WAV", nullptr, 1000, 15, 0); }

// Craft slot of a task (59..106) or of a duty (fighter seats 745-760, support craft 842-857,
// other craft 883-898); 0 for any other.
int slot_of_task(int task) { return task >= 59 && task <= 106 ? task - 58 : 0; }
// kDutyOnStation (744) lies just below the first fighter seat, so a member on station maps to 0.
// Duty 843 gives 843 - 842 + 17 = slot 18.
int slot_of_duty(int duty) {
    if (duty >= 745 && duty <= 760) return duty - 744;
    if (duty >= 842 && duty <= 857) return duty - 842 + 17;
    if (duty >= 883 && duty <= 898) return duty - 883 + 33;
    return 0;
}

// The slot is shared by three arrays that each start at zero, hence the three offsets. Status 0
// also stands for no player record and for a slot outside 1..48.
int craft_record_status(int slot) {
    if (!gamer) return 0;
    if (slot >= 1 && slot <= 16) return gamer->FlightCraft[static_cast<size_t>(slot - 1)].Status;
    if (slot >= 17 && slot <= 32) return gamer->Shuttles[static_cast<size_t>(slot - 17)].Status;
    if (slot >= 33 && slot <= 48) return gamer->GroundVehicles[static_cast<size_t>(slot - 33)].Status;
    return 0;
}

}  // namespace

// ---- Power ----

bool power_ensure(const DynamicObject* craft, int consumer, int level) {
    const FleetCraftRecord* r = fleet_record(craft);
    if (!r) return false;
    if (command_craft(craft)) {
        // Without a player record (no game loaded), or one whose asset class is not in the table
        // (the flight's start refuses such a career), nothing is powered.
        if (!r->power_on || !gamer || !gamer->GetAssetClass()) return false;
        // A consumer at 3 asked for level 5 has a shortfall of 2. Power already at or above the
        // level is left alone, never lowered.
        const int shortfall = level - gamer->GetConsumerPower(consumer);
        if (shortfall <= 0) return true;
        // All or nothing: when the spare power does not cover the whole shortfall, nothing is
        // moved.
        if (shortfall > gamer->NetPower()) return false;
        gamer->AdjustPower(gamer->PowerPosition(consumer), shortfall);
        return true;
    }
    // Below this point the product must stay strictly under the fuel figure, and no fuel is used
    // up by asking. Weapons (7) at level 5 need more than 35: fuel of 180000 gives 36 and passes,
    // 175000 gives 35 and fails.
    if (r->unlimited_power) return true;
    // A small craft's power comes from its reactor fuel (millionths of a fuel unit): each unit
    // left carries 200 of consumer x level. (The energy pool, at most 32767, is what the upkeep
    // shares out each frame, not the store.)
    return static_cast<int64_t>(consumer) * level < r->fuel / 5000;
}

bool power_ensure(int consumer, int level) { return power_ensure(PlayerCraft, consumer, level); }

bool stores_consume(const FleetCraftRecord* craft, int consumer, int level) {
    return power_ensure(craft, consumer, level);
}

// ---- Fleet Command ----

void fleet_command_toggle() {
    // Cleared on every call, so texts from the last frame cannot linger behind a shorter list.
    FleetCommandReasons.fill(nullptr);
    // An open game log skips every check, and this path neither announces the change nor marks the
    // target list.
    if (game_log()) {
        FleetCommand = 2;
        return;
    }
    size_t n = 0;
    const auto reason = [&n](const char* text) {
        // Stops at 20 texts so that the last entry stays null, which readers rely on as the
        // terminator.
        if (n + 1 < FleetCommandReasons.size()) FleetCommandReasons[n++] = text;
    };
    // Must be read before FleetCommand is reset below; the recall and the announcement both
    // compare against it.
    const int previous = FleetCommand;
    if (!gamer || !command_craft(PlayerCraft)) {
        // Away from the command craft the change is neither announced nor rebuilds the target
        // list: boarding another craft says nothing, and coming back announces the command once.
        reason(gamer && gamer->Career == 0 ? "You are not aboard the Command Craft" : "You do not have the required rank");
        FleetCommand = 0;
        return;
    } else {
        FleetCommand = 0;
        // These two checks must stay ahead of the others. The recall tests n straight after them,
        // so a check moved up here would send ships home for something like an unpowered console.
        // Requiring a nonzero previous value makes the recall happen on the loss, not on every
        // frame after it.
        if (gamer->Rank < 2) reason("You do not have the required rank");
        if (gamer->Status == 1 && fleet_craft(kSlotCommandCraft).court_martial) reason("A courtmartial hearing is pending");
        // Losing command by rank or court-martial sends the ships under fleet command home.
        if (n > 0 && previous != 0) fleet_command_recall();
        if (!on_station(kCrewAlterEgo)) reason("Your Alter-Ego is not on the Bridge");
        if (!crew_facts().aboard(kCrewCommsOfficer)) reason("No Comms Officer aboard");
        else if (!on_station(kCrewCommsOfficer)) reason("The Comms Officer is not on station");
        if (!crew_facts().aboard(kCrewTacticalOfficer)) reason("No Tactical Officer aboard");
        else if (!on_station(kCrewTacticalOfficer)) reason("The Tactical Officer is not on station");
        // A condition of exactly 90 is enough; 89 adds the reason.
        if (crew_facts().system_condition(3) < 90) reason("Main Computer is not operational");
        if (crew_facts().system_condition(4) < 90) reason("CommLink Computer is not operational");
        if (crew_facts().system_condition(12) < 90) reason("Tactical Computer is not operational");
        if (crew_facts().system_condition(2) < 90) reason("Navitron Computer is not operational");
        if (power(kPowerTactical) == 0) reason("Tactical systems need power");
        if (power(kPowerNavigation) == 0) reason("Navigation systems need power");
        // Command is granted only when no check above added a text, so each new requirement needs
        // only a call to reason.
        if (n == 0) FleetCommand = 1;
    }
    // Going from 2 to 1 when the game log closes also counts as a change and is announced.
    if (FleetCommand != previous) {
        target_list_invalidate();
        announce(FleetCommand ? "You now have Fleet Command & Control" : "You no longer have Fleet Command & Control");
    }
}

// ---- Crew at stations ----

void crew_stations_update() {
    CraftCrewCount.fill(0);
    for (int i = 0; i < kCrewIndexCount; ++i) {
        if (crew_facts().health(i) <= 0) continue;
        // Fighter slots (1..16) count only pilots and crew index 0. For anyone else a fighter task
        // or duty is turned into 0 below.
        const bool may_fly_fighter = crew_is_pilot(i) || i == 0;
        int by_task = slot_of_task(crew_facts().task(i));
        if (by_task >= 1 && by_task <= 16 && !may_fly_fighter) by_task = 0;
        int by_duty = slot_of_duty(crew_facts().duty(i));
        if (by_duty >= 1 && by_duty <= 16 && !may_fly_fighter) by_duty = 0;
        // Task and duty must name the same slot. Task 75 with duty 842 gives 17 and 17 and counts;
        // task 75 with duty 744 gives 17 and 0 and does not. A non-pilot whose task and duty both
        // name a fighter ends as 0 and 0, and so adds to entry 0.
        if (by_task == by_duty) ++CraftCrewCount[static_cast<size_t>(by_task)];
    }
    // Runs after the tally because it overrides it: one living member in this index range whose
    // task names a craft empties that craft's count. Duty is not consulted here.
    for (int i = 197; i <= 236; ++i)
        if (crew_facts().health(i) > 0)
            if (const int s = slot_of_task(crew_facts().task(i)); s >= 1) CraftCrewCount[static_cast<size_t>(s)] = 0;
    // Covers the first four slots of each kind: 1-4, 17-20 and 33-36. Without a player record the
    // status reads 0, so all twelve are cleared.
    for (int first : {1, 17, 33})
        for (int s = first; s < first + 4; ++s)
            if (craft_record_status(s) != 6) CraftCrewCount[static_cast<size_t>(s)] = 0;
}

// Slot 0 is accepted and answers from entry 0, which belongs to no craft.
bool craft_slot_crew_ready(int slot) {
    return slot >= 0 && slot < static_cast<int>(CraftCrewCount.size()) && CraftCrewCount[static_cast<size_t>(slot)] != 0;
}
// Takes a number from 0 within its kind. The upper bound matters: 16 would otherwise become slot
// 17, a shuttle. The two tests below work the same way.
bool fighter_crew_ready(int n) { return n >= 0 && n < 16 && craft_slot_crew_ready(n + 1); }
bool shuttle_crew_ready(int n) { return n >= 0 && n < 16 && craft_slot_crew_ready(n + 17); }
bool other_craft_crew_ready(int n) { return n >= 0 && n < 16 && craft_slot_crew_ready(n + 33); }

// ---- Readiness ----

bool system20_fitted() { return command_craft(PlayerCraft) && listed(20); }

bool cloak_device_usable(const DynamicObject* craft) { return command_craft(craft) && listed(20); }

// System numbers are local to each kind of craft, so the same question is 24 on the command craft
// and 11 on a fighter. A vehicle slot needs no listed system, and a fighter without an asset class
// is refused.
bool pod_launch_available(const DynamicObject* obj) {
    if (!obj) return false;
    if (command_craft(obj)) return listed(24);
    const AssetClass* a = asset_of(obj);
    if (obj->IsFighterSlot()) return a && a->HasSystem(11);
    return obj->IsVehicleSlot();
}

bool missile_launch_available(const DynamicObject* obj) {
    if (!obj) return false;
    if (command_craft(obj)) return listed(13);
    const AssetClass* a = asset_of(obj);
    if (obj->IsFighterSlot()) return a && a->HasSystem(5);
    // Unlike pod_launch_available, a vehicle slot must list a system here.
    return obj->IsVehicleSlot() && a && a->HasSystem(4);
}

bool guns_release_allowed(DynamicObject* obj) { return pod_launch_available(obj); }
bool missiles_release_allowed(DynamicObject* obj) { return missile_launch_available(obj); }

bool hsd_ready(const DynamicObject* obj) {
    if (debug_gives_way()) return true;
    constexpr int fo = kCrewFlightOfficer, re = kCrewResearchEngineer, no = kCrewNavigationOfficer;
    // The comparisons are strict: skill from 75, engine power from 10, navigation power from 5 and
    // each drive system from 51. Power is only read, not raised as power_ensure would.
    return command_craft(obj) && in_stock(376) && crew_facts().aboard(fo) && crew_facts().aboard(re) && crew_facts().aboard(no) &&
           crew_facts().skill(re) > 74 && on_station(fo) && on_station(re) && on_station(no) && power(kPowerEngine) > 9 &&
           power(kPowerNavigation) > 4 && systems_above(kDriveSystems, 50);
}

bool anomaly_jump_ready(const DynamicObject* obj) {
    if (debug_gives_way()) return true;
    constexpr int fo = kCrewFlightOfficer, no = kCrewNavigationOfficer;
    // The better of the two officers decides: skills of 20 and 50 pass. Both must still be aboard
    // and on station.
    return command_craft(obj) && in_stock(382) && crew_facts().aboard(fo) && crew_facts().aboard(no) &&
           std::max(crew_facts().skill(fo), crew_facts().skill(no)) >= 50 && on_station(fo) && on_station(no) &&
           power(kPowerEngine) > 4 && power(kPowerNavigation) > 4 && systems_above(kDriveSystems, 15);
}
bool jump_officers_ready(const DynamicObject* obj) { return anomaly_jump_ready(obj); }

bool officers_can_act(const DynamicObject* obj) {
    // The log-level shortcut holds only for the player's own craft, and a null object never takes
    // it.
    if (obj && obj == PlayerCraft && debug_gives_way()) return true;
    constexpr int re = kCrewResearchEngineer, ce = kCrewChiefEngineer, to = kCrewTacticalOfficer;
    return command_craft(obj) && in_stock(378) && crew_facts().aboard(re) && crew_facts().aboard(ce) && crew_facts().aboard(to) &&
           crew_facts().skill(re) > 74 && crew_facts().skill(ce) > 74 && on_station(re) && on_station(ce) && on_station(to) &&
           power(kPowerWeapons) >= 5 && power(kPowerTactical) > 4 && listed(20) && crew_facts().system_condition(20) > 50;
}

bool ion_disruptor_ready(const DynamicObject* obj) {
    if (debug_gives_way()) return true;
    return command_craft(obj) && in_stock(385) && power(kPowerIonDisruptor) > 4 && power(kPowerWeapons) > 4 &&
           power(kPowerTactical) > 4 && listed(13) && crew_facts().system_condition(13) > 25;
}

// ---- Special weapon ----

bool special_weapon_deploy(const DynamicObject* obj) {
    // Each test returns through this, so only the first failing requirement is announced and the
    // order of the tests decides which one the player hears.
    const auto refuse = [](const char* text) {
        announce(text);
        return false;
    };
    constexpr int re = kCrewResearchEngineer, ce = kCrewChiefEngineer, to = kCrewTacticalOfficer;
    if (!command_craft(obj)) return refuse("RANDOM WEAPON MUST BE DEPLOYED FROM THE CC");
    if (!listed(13)) return refuse("WE ARE NOT EQUIPPED WITH A WEAPONS COMPUTER");
    if (!crew_facts().aboard(re)) return refuse("NEED A RESEARCH ENGINEER TO ARM THE WEAPON");
    if (!crew_facts().aboard(ce)) return refuse("NEED CHIEF ENGINEER TO INSTALL THE WEAPON");
    if (!crew_facts().aboard(to)) return refuse("NEED TACTICAL OFFICER TO DEPLOY THE WEAPON");
    if (!in_stock(379)) return refuse("WE DO NOT HAVE THE RANDOM WEAPON");
    if (!in_stock(380)) return refuse("WE DO NOT HAVE THE RANDOM DECODER");
    // The three officers need a skill of at least 100 here, against 75 for the engineers in
    // officers_can_act.
    if (crew_facts().skill(re) < 100) return refuse("RESEARCH ENGINEER UNABLE TO ARM THE WEAPON");
    if (crew_facts().skill(ce) < 100) return refuse("CHIEF ENGINEER UNABLE TO INSTALL THE WEAPON");
    if (crew_facts().skill(to) < 100) return refuse("TACTICAL OFFICER UNABLE TO DEPLOY THE WEAPON");
    if (!on_station(re)) return refuse("RESEARCH ENGINEER IS NOT ON STATION");
    if (!on_station(ce)) return refuse("CHIEF ENGINEER IS NOT ON STATION");
    if (!on_station(to)) return refuse("TACTICAL OFFICER IS NOT ON STATION");
    if (power(kPowerWeapons) < 5) return refuse("WEAPONS SYSTEMS NEEDS MORE POWER");
    if (power(kPowerTactical) < 5) return refuse("TACTICAL SYSTEMS NEEDS MORE POWER");
    return true;
}

// ---- Condition figures ----

int object_systems_condition(const DynamicObject* obj) {
    if (!obj) return 0;
    int first = 0, count = 0;
    if (command_craft(obj)) count = 65;
    else if (obj->IsFighterSlot()) count = 16;
    else if (obj->IsShuttleSlot()) count = 12;
    else if (obj->IsVehicleSlot()) count = 14;
    else return 0;
    // Asset classes number systems from 0 within a craft, while conditions sit in one table.
    // System 5 of fighter slot 2 is read at 81 + 5 = 86.
    first = craft_system_base(obj->craft_slot);
    const AssetClass* a = command_craft(obj) ? own_class() : asset_of(obj);
    int sum = 0, n = 0;
    for (int k = 0; k < count; ++k)
        if (a && a->HasSystem(k)) sum += crew_facts().system_condition(first + k), ++n;
    // The mean drops its fraction: 90 and 85 give 87. A craft with no listed systems counts as
    // 100, which also avoids dividing by zero.
    return n ? sum / n : 100;
}

int object_crew_ability(const DynamicObject* obj) {
    // A null object or one outside the fleet slots gives 100 here, whereas
    // object_systems_condition gives 0 for null.
    if (!obj || obj->craft_slot < 0 || obj->craft_slot > 48) return 100;
    return object_systems_condition(obj);
}

bool object_weapons_ready(const DynamicObject* obj) {
    if (!obj || obj->life_state != kLifeLive || obj->disabled || obj->integrity < 50 || obj->jump_countdown != 0)
        return false;
    const int type = obj->object_data ? obj->object_data->type_code : 0;
    if (type < 22 || type > 24) return false;
    if (command_craft(obj)) return listed(13);
    if (obj->IsFighterSlot()) {
        const AssetClass* a = asset_of(obj);
        return a && a->HasSystem(2);
    }
    // Must precede the caste test, so that these slots are refused whatever their caste.
    if (obj->IsShuttleSlot() || obj->IsVehicleSlot() || obj->IsAlterEgoSlot()) return false;
    // The bound is checked before caste is used as an index into the aggression table.
    return obj->caste < kCasteCount && caste_aggression[obj->caste] > 1;
}

int object_weapons_condition(const DynamicObject* obj) {
    if (!object_weapons_ready(obj)) return 0;
    if (command_craft(obj)) return (crew_facts().system_condition(13) + crew_facts().system_condition(12)) / 2;
    // Reads system 2, the one object_weapons_ready requires of a fighter: slot 3 gives 97 + 2 =
    // 99.
    if (obj->IsFighterSlot()) return crew_facts().system_condition(craft_system_base(obj->craft_slot) + 2);
    // Objects that are ready through their caste arrive here and get 0.
    return 0;
}

int object_crew_skill(const FleetCraftRecord* record) { return object_weapons_condition(record); }

int weapon_charge_ready(const DynamicObject* obj) {
    const FleetCraftRecord* r = fleet_record(obj);
    // The level is tested first, so a craft at level 0 does not cause power to be moved to its
    // weapons.
    if (!r || r->iod_level == 0 || !power_ensure(obj, kPowerWeapons, 5)) return 0;
    // Level 3 needs 13 * 1500 = 19500. The result is this requirement, not the charge held.
    const int need = (r->iod_level + 10) * 1500;
    return r->weapon_charge >= need ? need : 0;
}

int turret_efficiency(int shot) {
    static constexpr int kArrays[3] = {27, 61, 62};
    int present[3], count = 0;
    // Packs the fitted arrays together so that shots rotate only among them. With the first and
    // third fitted, shot 3 picks entry 1, which is system 62.
    for (int g = 0; g < 3; ++g)
        if (listed(kArrays[g])) present[count++] = g;
    if (count == 0) return 100;
    // Adding count keeps the index in range for negative shots: -1 of 3 gives 2.
    const int g = present[((shot % count) + count) % count];
    // The primary, secondary and auxiliary consumers must stay consecutive and in the order of
    // kArrays. Power 5 yields the array's condition itself; power 10 at condition 80 yields 160.
    const int64_t rate = static_cast<int64_t>(power(kPowerTurretPrimary + g)) * crew_facts().system_condition(kArrays[g]) / 5;
    return static_cast<int>(std::clamp<int64_t>(rate, INT32_MIN, INT32_MAX));
}

int turret_rate(const DynamicObject*, int turret) { return turret_efficiency(turret); }

int score_bonus_table() {
    for (int s : kDriveSystems)
        if (crew_facts().system_condition(s) < 20) return 0;
    if (!gamer) return 0;
    // The two loadout choices index these lists of items (each item's bonus beside it).
    static constexpr int kFirst[7][2] = {{171, 30}, {185, 25}, {170, 20}, {242, 15}, {144, 10}, {251, 5}, {381, 0}};
    static constexpr int kSecond[5][2] = {{232, 25}, {133, 20}, {138, 15}, {194, 10}, {193, 5}};
    int bonus = 0;
    // A choice beyond its list adds nothing. Choices 1 and 0 give 25 + 25 = 50; the highest total
    // is 55.
    if (gamer->LoadoutChoice[0] < 7) bonus += kFirst[gamer->LoadoutChoice[0]][1];
    if (gamer->LoadoutChoice[1] < 5) bonus += kSecond[gamer->LoadoutChoice[1]][1];
    return bonus;
}
