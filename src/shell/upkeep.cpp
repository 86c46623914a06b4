// Ship-board upkeep and the world step.
#include "player/fleet_crew.h"
#include "shell/upkeep.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "controls/controls.h"
#include "player/craft_stores.h"
#include "player/crew_stations.h"
#include "player/player.h"
#include "controls/roster_window.h"
#include "world/anomaly.h"
#include "controls/menu_utils.h"
#include "controls/info.h"
#include "controls/object_lists.h"
#include "hud/target_select.h"
#include "controls/ship_systems.h"
#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "regions/away.h"
#include "regions/launch.h"
#include "controls/fleet_menus.h"
#include "controls/store_menus.h"
#include "controls/target_menus.h"
#include "controls/object_menus.h"
#include "controls/command_menus.h"
#include "controls/crew_messages.h"
#include "player/player.h"
#include "player/pl_system.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "shell/screens.h"
#include "world/damage.h"
#include "player/datatables.h"
#include "regions/order_queue.h"
#include "world/info_services.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/jump.h"
#include "regions/route.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/dyn_ai.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/terrain_ground.h"
#include "world/update.h"
#include "world/world_events.h"

namespace {

constexpr int kItemCloakCharge = 58;
constexpr int kItemFieldCell = 67;
constexpr int kItemReactorFuel = 71;
constexpr int kItemDrainReducer = 377;
constexpr int kConsumerWeapons = 7;
constexpr int kCloakSystem = 20;
constexpr int kHullSystem = 63;  // HULL/ARMOR
constexpr int32_t kCloakHeatMax = 480000;
constexpr int kNoItem = 9999;

// Mission-complete notice: 0 clear, else the game minute (+ 1) it was given.
int32_t mission_notice = 0;
// The player's compartment at the last world step (-1 before the first), and the player record
// it was read from.
int player_compartment = -1;
// Compared in elapse_time with player_record_serial(); a different serial means player_compartment
// came from another record and is forgotten.
uint32_t compartment_record = 0;
constexpr int kBridge = 3;
constexpr int16_t kCraftStatusStolen = 16;

// Fighters and shuttles that a person at large has taken (status 16) while still aboard leave
// the ship; when the player sits in one of them the career ends as missing.
void stolen_craft_depart() {
    // Each index covers one fighter and one shuttle. The stolen status is read from the player
    // record, but whether the craft is still aboard comes from its fleet craft record, so both
    // must agree before it departs.
    for (int n = 0; n < 16; ++n) {
        for (const bool fighter : {true, false}) {
            const int16_t status = fighter ? gamer->FlightCraft[static_cast<size_t>(n)].Status
                                           : gamer->Shuttles[static_cast<size_t>(n)].Status;
            FleetCraftRecord& c = fleet_craft(n + (fighter ? kSlotFirstFighter : kSlotFirstShuttle));
            if (status != kCraftStatusStolen || c.in_service != kCraftAboard) continue;
            c.in_service = kCraftStolen;
            if (fighter) fighter_launch(n);
            else support_craft_launch(n);
            // Crew tasks 59 to 74 stand for fighters 0 to 15 and 75 to 90 for shuttles 0 to 15, so
            // the ranges meet without overlapping: task 61 is fighter 2, task 77 is shuttle 2.
            if (gamer->CrewTask(0) != (fighter ? 59 : 75) + n) continue;
            // Missing with the craft: the status is saved, then the commlink tells of it over
            // the flight (the save takes the active screen as the return screen, so the screens
            // are set after it).
            gamer->Status = 4;
            // For a player who may be saved, this calls elapse_time, which runs this function
            // again from inside the loop. The craft must have left kCraftAboard by now, or the
            // nested pass would launch it and save a second time.
            profile_save();
            // Status 4 also keeps the mission-complete step later in elapse_time from replacing
            // this letter with 'M'.
            CommlinkLetter[0] = 'S';
            ActiveScreen = 17;
            ReturnScreen = kScreenFlight;
        }
    }
}

// A crew report whose text and voice come from one language key.
void say(const char* key, int speaker, int32_t ms, int priority = 4) {
    // The key "ZQV96PCE" gives both the text entry of that name and the voice file "ZQV96PCE.WAV".
    const std::string voice = std::string(key) + ".WAV";
    crew_message_post(speaker, text_lookup(key), voice.c_str(), nullptr, ms, 15, priority);
}

// Without a player this and stock() answer 0, so the upkeep steps see an unpowered consumer and an
// empty store and need no null test of their own.
int consumer_power(int consumer) { return gamer ? gamer->GetConsumerPower(consumer) : 0; }

int stock(int item) { return gamer ? gamer->Stock[static_cast<size_t>(item)] : 0; }

// Takes one item from stock; false when there is none.
bool take_item(int item) {
    if (stock(item) <= 0) return false;
    --gamer->Stock[static_cast<size_t>(item)];
    return true;
}

// A cloak still fading in already counts: it uses up cloak time and gathers heat like a complete
// one.
bool cloaking(const FleetCraftRecord& r) { return r.cloak == kCloakFadingIn || r.cloak == kCloakOn; }

bool player_aboard(const FleetCraftRecord& r) { return PlayerCraft == &r; }

// A divisor of zero or less yields 0, so an unset one burns nothing. The remainder is dropped: 90
// over 100 is 0, 300 over 100 is 3.
int32_t per_divisor(int64_t amount, int16_t divisor) { return divisor > 0 ? static_cast<int32_t>(amount / divisor) : 0; }

// Power is tested before time, so a cloak lost to low power uses up no charge. An anomaly on the
// ship suspends both tests and the countdown.
void cloak_upkeep(FleetCraftRecord& ship, int32_t frame) {
    if (ship.anomaly || !cloaking(ship)) return;
    if (consumer_power(kConsumerCloak) < 10) {
        cloak_disengage(&ship);
        say("ZQV96PCE", 1, 1000);
        return;
    }
    ship.cloak_time -= frame;
    if (ship.cloak_time >= 0) return;
    if (take_item(kItemCloakCharge)) {
        // The charge is added to the negative remainder, so the overrun is paid for: 10 left and a
        // frame of 50 give -40, and a charge worth 6000 leaves 5960.
        ship.cloak_time += officers_can_act(&ship) ? 24000 : 6000;
    } else {
        say("ZQV97CCE", 1, 500);
        cloak_disengage(&ship);
    }
}

void heat_upkeep(FleetCraftRecord& ship, int32_t frame) {
    if (cloaking(ship)) {
        // The heat before the frame is kept so that each mark warns on the frame that crosses it:
        // 299990 plus 20 passes 300000 and speaks once. Cooling below a mark arms it again. The
        // second mark, 380000, is also the heat above which elapse_time may irradiate a deck.
        const int32_t before = ship.cloak_heat;
        ship.cloak_heat += frame;
        for (int32_t mark : {300000, 380000})
            if (before <= mark && ship.cloak_heat > mark) world_voice_queue("ZQV15.WAV", 1000);
    } else {
        const int condition = gamer ? gamer->GetSystemRecord(kCloakSystem).Condition() : 100;
        // At condition 100 cooling runs at about two thirds of the heating rate: a frame of 30
        // takes off 6000 / 300 + 1 = 21. The added 1 lets even a system at condition 0 cool
        // slowly, and the clamp below stops the result at 0.
        ship.cloak_heat -= static_cast<int32_t>(int64_t{2} * frame * condition / 300 + 1);
    }
    ship.cloak_heat = std::clamp(ship.cloak_heat, 0, kCloakHeatMax);
}

void field_upkeep(FleetCraftRecord& ship, int32_t frame) {
    if (ship.field_level == 0) return;
    // Merely holding the reducer in stock cuts the drain to about a sixth; it is not used up. With
    // drain 50000 and a frame of 100 the cost is 5 + 1 = 6, or 0 + 1 = 1 with the reducer. The
    // added 1 makes a raised field cost something on every call.
    const int64_t scale = stock(kItemDrainReducer) > 0 ? 6000000 : 1000000;
    ship.field_energy -= static_cast<int32_t>(int64_t{ship.field_drain} * frame / scale + 1);
    if (ship.field_energy > 0) return;
    // The overrun is dropped here, unlike the cloak's, so a new cell always starts at exactly
    // 5000.
    ship.field_energy = 0;
    if (take_item(kItemFieldCell)) {
        ship.field_energy += 5000;
    } else if (ship.field_level != 0) {
        say("ZQV97BCE", 1, 500);
        ship.field_drain = 0;
        shields_drop(&ship);
    }
}

// Burning and refuelling fall in different calls: the burn at the end may take fuel below zero,
// and the next call settles it. Fuel 20 less a burn of 30 leaves -10, then one item brings it to
// 9990. Exactly 0 still counts as running.
void reactor_upkeep(FleetCraftRecord& ship, int32_t frame) {
    if (ship.fuel < 0) {
        if (take_item(kItemReactorFuel)) {
            ship.fuel += 10000;
            return;
        }
        say("ZQV97ACE", 1, 500);
        reactor_stop(&ship);
        tractor_drop(&ship);
        engine_stop(&ship);
        // Back to 0 so that the next call does not enter this branch and repeat the report and the
        // shutdown.
        ship.fuel = 0;
        return;
    }
    if (!ship.reactor_running) return;
    const int64_t f = frame;
    // A larger divisor burns less; elapse_time derives both from the ship's loadout. A frame of 30
    // with divisors 100 and 300 burns 3 + 1 = 4, and a tow adds 750 / 300 = 2.
    int32_t burn = per_divisor(10 * f, ship.fuel_divisors[0]) + per_divisor(10 * f, ship.fuel_divisors[1]);
    if (ship.tow_target) burn += per_divisor(25 * f, ship.fuel_divisors[1]);
    ship.fuel -= burn;
}

// "%s:%s %d%%" for a falling condition, remembered in last.
void condition_report(FleetCraftRecord& craft, int condition, int16_t& last, const char* key, int speaker) {
    // A report needs a condition of 50 or less and a fall of at least 5 since the last one: after
    // 52, a value of 48 stays silent and 47 is reported.
    if (condition > 50 || condition > last - 5) return;
    // Remembered even when the speaker is negative, so a fall nobody was placed to hear is not
    // announced later.
    last = static_cast<int16_t>(condition);
    if (speaker < 0) return;
    const std::string text =
        std::string(object_name_long(&craft)) + ":" + text_lookup(key) + " " + std::to_string(condition) + "%";
    crew_message_post(speaker, text.c_str(), "ZQV15.WAV", nullptr, 500, 15, 4);
}

}  // namespace

// The four steps share one frame time and draw on the same player stock. The tow is checked first,
// ahead of the reactor step, which charges extra fuel while tow_target is set.
void command_ship_upkeep() {
    FleetCraftRecord& ship = fleet_craft(kSlotCommandCraft);
    if (ship.in_service != kCraftOut && ship.in_service != kCraftOutAlso) return;
    const int32_t frame = Clock.frame_time;
    if (ship.tow_target && consumer_power(kConsumerTractor) < 5) {
        tractor_drop(&ship);
        say("ZQV96PCE", 1, 1000);
    }
    cloak_upkeep(ship, frame);
    heat_upkeep(ship, frame);
    field_upkeep(ship, frame);
    reactor_upkeep(ship, frame);
}

void fighter_crew_check() {
    const bool on_command_ship = PlayerCraft == &fleet_craft(kSlotCommandCraft);
    for (int slot = kSlotFirstFighter; slot <= kSlotLastFighter; ++slot) {
        FleetCraftRecord& f = fleet_craft(slot);
        if (f.in_service != kCraftOut && f.in_service != kCraftOutAlso) continue;
        const int pilot = player_fc_pilot_aboard(slot);
        const int copilot = player_fc_copilot_aboard(slot);
        // An empty seat and a dead pilot both give 0 here; the sign of the crew index tells them
        // apart below, where an empty craft is halted and one with a dead pilot is destroyed.
        const int pc = pilot >= 0 ? player_crew_condition(pilot) : 0;
        const int cc = copilot >= 0 ? player_crew_condition(copilot) : 0;
        if (pc <= 0) {
            if (pilot < 0) order_halt(&f);
            else if (f.is_live()) dynamic_destroy(&f, nullptr, 0);
            continue;
        }
        if (copilot >= 0 && cc <= 0 && player_aboard(f)) {
            // Reported once: the report remembers the copilot's condition as 0.
            if (f.copilot_reported > 0) {
                const std::string text = std::string(object_name_long(&f)) + " " + text_lookup("MAINLOOP_COPILOT_DEAD");
                crew_message_post(0, text.c_str(), nullptr, nullptr, 500, 15, 4);
                f.copilot_reported = 0;
            }
            continue;
        }
        // Speaker 6 reports to a player on the command ship and speaker 0 to one in this fighter;
        // elsewhere -1 records the fall silently.
        condition_report(f, pc, f.pilot_reported, "MAINLOOP_PILOT_LF", on_command_ship ? 6 : player_aboard(f) ? 0 : -1);
        if (copilot >= 0 && on_command_ship) condition_report(f, cc, f.copilot_reported, "MAINLOOP_COPILOT_LF", 6);
    }
}

void power_check() {
    // A career without a ship (a person on foot) has no power to share.
    if (!gamer || !gamer->GetAssetClass() || gamer->NetPower() >= 0) return;
    // Read before BalancePower sheds load, so that the log can show both figures.
    const int before = gamer->GetPowerConsumption();
    const int net = gamer->BalancePower();
    game_log_above(0, "power: load shed from %d to %d units, net power %d\n", before, gamer->GetPowerConsumption(), net);
}

void command_launchers_fire() {
    FleetCraftRecord& ship = fleet_craft(kSlotCommandCraft);
    if (ship.in_service != kCraftOut && ship.in_service != kCraftOutAlso) return;
    // Too little power returns before any lock is touched, so the locks stay and are tried again
    // on the next call.
    if (!power_ensure(&ship, kConsumerWeapons, 5)) return;
    const bool aboard = player_aboard(ship);
    for (size_t station = 1; station < ship.weapon_locks.size() && station <= 8; ++station) {
        WeaponLock& lock = ship.weapon_locks[station];
        if (lock.state != 2 || !lock.target || lock.slot < 0) continue;
        if (const int item = weapon_slot_item(&ship, static_cast<int>(station)); item != kStoreEmpty) {
            RegionObject* x = dynamic_create(ship.region, kCreateMissile, 0, lock.target, &ship,
                                             item_table_index(item), "");
            if (x) {
                weapon_slot_reload(&ship, static_cast<int>(station));
                if (weapon_slot_kind(&ship, static_cast<int>(station)) == 4) {
                    stores_list_rebuild(&ship);
                    world_sound_play(WorldSound::MissileLaunch1, &ship);
                    if (aboard) {
                        say("ZQV86WTO", 8, 500);
                        if (object_stores_empty(&ship, 1, 1)) {
                            say("ZQV86VTO", 8, 500);
                            world_voice_queue("ZQV28.WAV", 60000);
                        }
                    }
                }
            } else if (aboard) {
                say("ZQV87STO", 8, 1000);
            }
        }
        // A lock that was ready is spent by one attempt, whether the missile was created, creation
        // failed or the station was empty, so a failed launch is not repeated on every call.
        WeaponLock::Clear(&lock);
    }
}

void upkeep_career_reset() { player_compartment = -1; }

// One world step, in a fixed order: booked time and the player's ticks, the commander's
// whereabouts, stolen craft, then the ship's figures. It can be entered again from within, through
// stolen_craft_depart and profile_save.
void elapse_time() {
    if (!gamer) {
        trigger_region_clear_fire();
        return;
    }
    // 1. Fuel of the fighters in flight, for the management screens.
    for (int slot = kSlotFirstFighter; slot <= kSlotLastFighter; ++slot) {
        const FleetCraftRecord& f = fleet_craft(slot);
        if (f.in_service == kCraftOut || f.in_service == kCraftOutAlso)
            gamer->FlightCraft[static_cast<size_t>(slot - kSlotFirstFighter)].ReactorCharge =
                static_cast<int16_t>(f.fuel / 1000000);
    }
    // 2. A hot cloak leaks radiation onto the first deck still clean of it (a contaminated deck's
    // repair is blocked); booked minutes pass; the player's own time step.
    FleetCraftRecord& ship = fleet_craft(kSlotCommandCraft);
    // About one call in twenty irradiates a deck while the heat stays above the mark. Decks are
    // tried in the order 1, 2, 0, 3 and at most one is hit per call.
    if (ship.cloak_heat > 380000 && kvl::rand() % 20 == 0) {
        for (int deck : {1, 2, 0, 3})
            if (!gamer->IsDeckContaminated(deck)) {
                game_log_printf("deck %d irradiated by the cloak\n", deck);
                gamer->ContaminateDeck(deck);
                break;
            }
    }
    // A negative booking counts as none. TimeStep below gets five ticks per minute plus one, so 3
    // minutes give 16 and none gives 1. The booking is zeroed before that, so a nested or later
    // call does not count it again.
    const int32_t minutes = std::max<int32_t>(0, gamer->PendingTimeSkip);
    Clock.game_minutes += minutes;
    gamer->PendingTimeSkip = 0;
    trigger_region_clear_fire();
    // The ship lost in any of the ticks starts the loss sequence once.
    if (gamer->TimeStep(static_cast<int>(int64_t{minutes} * 60000 / 12000 + 1)) == 5) loss_sequence_start();
    // The commander's arrival on the bridge since the last step (the first step only remembers,
    // also the first of a record that has been replaced: a new career, a load, a resume).
    if (compartment_record != player_record_serial()) player_compartment = -1;
    compartment_record = player_record_serial();
    const int compartment = gamer->CrewTask(0);
    if (compartment == kBridge && player_compartment >= 0 && player_compartment != kBridge) {
        char text[96];
        std::snprintf(text, sizeof text, "%s is now On-Station", gamer->Name.c_str());
        crew_message_post(0, text, nullptr, nullptr, 1000, 15, 4);
    }
    player_compartment = compartment;
    stolen_craft_depart();
    // 3. Store lists, the command ship's upgrades and the mission-complete notice.
    game_log_above(1, "after elapse_time, gamer->status is %d\n", gamer->Status);
    for (int slot = 0; slot <= kSlotLastVehicle; ++slot) {
        FleetCraftRecord& r = fleet_craft(slot);
        if (r.in_service == kCraftOut || r.in_service == kCraftOutAlso) stores_list_rebuild(&r);
    }
    if (ship.in_service == kCraftOut || ship.in_service == kCraftOutAlso) {
        const auto& level = gamer->LoadoutChoice;
        // The indexes cross: level[1] sets the first divisor and level[0] the second. Level 2
        // gives 300, a third of the burn at level 0.
        ship.fuel_divisors[0] = static_cast<int16_t>((level[1] + 1) * 100);
        ship.fuel_divisors[1] = static_cast<int16_t>((level[0] + 1) * 100);
        const ObjectData* d = ship.object_data;
        // Each level adds half the base value: a base of 1000 gives 1000, 1500 and 2000 at levels
        // 0, 1 and 2. Shields follow the same rule except level 4, which is a flat 5000. Without
        // object data the present maximum stays.
        const int32_t hull = d ? muldiv_saturate(level[2] + 2, d->hull_max, 2) : ship.hull_max;
        const int32_t shield = level[3] == 4 ? 5000 : d ? muldiv_saturate(level[3] + 2, d->shield_max, 2) : ship.shield_max;
        SystemRecord& hull_system = gamer->GetSystemRecord(kHullSystem);
        if (hull != ship.hull_max) {
            // Must precede the hull calculation below, so that a changed maximum starts with a
            // full hull.
            hull_system.SetCondition(100);
            ship.hull_max = hull;
        }
        // The hull is derived afresh from the system's condition on every step: 1500 at condition
        // 40 gives 600. A change made to ship.hull alone does not outlast this line.
        ship.hull = muldiv_saturate(ship.hull_max, hull_system.Condition(), 100);
        if (shield != ship.shield_max) ship.shield_max = ship.shield = shield;
    }
    // Any status other than 1 rearms the notice; while it stays 1, the nonzero minute stored below
    // keeps the commlink from opening again.
    if (gamer->Status != 1) {
        mission_notice = 0;
    } else if (mission_notice == 0) {
        CommlinkLetter[0] = 'M';
        ReturnScreen = kScreenFlight;
        ActiveScreen = 17;
        mission_notice = gamer->GameClock + 1;
    }
}

namespace {
// Presses of T under Shift taken from the window's key messages since the flight last looked:
// a quick chord let go within one frame still counts, an auto-repeat does not.
int skip_steps_pending = 0;
int skip_minutes_pending = 0;
}  // namespace

// Works while the game log is on and the flight is showing. A press adds 5, or 50 with ctrl, to
// the steps, or to the minutes with alt; each count stops at 500.
void debug_time_skip_press(bool ctrl, bool alt) {
    if (!game_log() || ActiveScreen != kScreenFlight) return;
    const int n = ctrl ? 50 : 5;
    int& pending = alt ? skip_minutes_pending : skip_steps_pending;
    pending = std::min(pending + n, 500);
}

void debug_time_skip(bool paused) {
    const int steps = skip_steps_pending, minutes = skip_minutes_pending;
    // Cleared before the pause test, so presses made during a pause are dropped rather than saved
    // up.
    skip_steps_pending = skip_minutes_pending = 0;
    if (paused || !game_log()) return;
    Clock.game_minutes += minutes;
    for (int i = 0; i < steps; ++i) {
        elapse_time();
        // Each step stands for 12000 of the countdown, so five make 60000, matching the five ticks
        // per minute in elapse_time.
        Clock.minute_countdown -= 12000;
    }
}
