/*
 * Carries out the ship-system commands on a fleet record and builds the five menus that call them
 * for the player's craft. A command tests its preconditions, writes its result into the record and
 * reports through g_outputs, so a replaced output table catches the messages and sounds. The
 * commands lean on one another: nonzero shields release a tow and taking a tow drops the shields,
 * nonzero thrust starts the engines, and engines need a running reactor. A menu function is called
 * with a null menu to build it and again with the picked row.
 */
#include "controls/ship_systems.h"

#include <algorithm>

#include "controls/menu_driver.h"
#include "controls/menu_text.h"
#include "player/crew_stations.h"
#include "controls/info.h"
#include "controls/object_lists.h"
#include "controls/popup_menu.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "hud/view.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "sound/zqsound.h"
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
#include "world/target_list.h"
#include "world/objects.h"

// Indexed by thrust_set and by the thrust menu's row less one. The zero sits last, so row 10,
// index 9, cuts the thrust, while row 9 gives 100 per cent.
const int8_t kThrustPresets[10] = {1, 5, 10, 20, 35, 50, 67, 75, 100, 0};

namespace {

void post_message(int speaker, const char* text, const char* voice, int32_t display_ms, int colour, int priority) {
    crew_message_post(speaker, text, voice, nullptr, display_ms, colour, priority);
}
void play_sound(const char* name, const DynamicObject* at) { sound_play_effect(name, nullptr, at, 0.0f, 1.0f); }

ShipSystemOutputs g_outputs{post_message, play_sound, sound_queue_voice};

// A voice cue: the crew message whose text is the language text of the voice's name.
void voice_cue(int speaker, const char* key, int32_t ms) {
    const std::string voice = std::string(key) + ".WAV";
    g_outputs.message(speaker, text_lookup(key), voice.c_str(), ms, 15, 4);
}

// A message without a voice; speaker -1 for the tow service.
void say(int speaker, const char* key, int32_t ms) { g_outputs.message(speaker, text_lookup(key), nullptr, ms, 15, 4); }

bool in_stock(int item) { return gamer && item >= 0 && item < kItemCount && gamer->Stock[static_cast<size_t>(item)] > 0; }

bool player_class_has(int system) {
    const AssetClass* c = gamer ? gamer->GetAssetClass() : nullptr;
    return c && c->HasSystem(system);
}

bool has_fuel(const FleetCraftRecord& c) {
    return c.IsCommandCraft() ? in_stock(kItemReactorFuel) || c.fuel > 0 : c.fuel > 0;
}

int max_thrust(const FleetCraftRecord& c) { return c.object_data ? c.object_data->max_thrust : 0; }

void target_entry_refresh(RegionObject* object) {
    if (DynamicObject* d = object ? object->as_dynamic() : nullptr) target_list_update(d);
}

FleetCraftRecord* player_record() { return fleet_record(PlayerCraft); }

}  // namespace

ShipSystemOutputs& ship_system_outputs() { return g_outputs; }
void ship_system_outputs_reset() { g_outputs = ShipSystemOutputs{post_message, play_sound, sound_queue_voice}; }

// A quarter step uses integer division and stops at the ends: with a maximum of 10 the step is 2,
// so five steps up from zero give 2, 4, 6, 8 and 10. An unknown mode returns before the record is
// touched.
void shield_set(FleetCraftRecord* craft, int mode, int value) {
    if (!craft) return;
    const int old = craft->field_level;
    const int32_t max = shield_setting_full(*craft);
    int level = old;
    switch (mode) {
        case 0: level = muldiv_saturate(max, value, 100); break;
        case 1: level = std::min<int32_t>(level + max / 4, max); break;
        case 2: level = max; break;
        case 3: level = std::max<int32_t>(level - max / 4, 0); break;
        case 4: level = 0; break;
        default: return;
    }
    craft->field_level = static_cast<int16_t>(std::clamp(level, -32768, 32767));
    game_log_above(1, "shield level %d of %d\n", craft->field_level, max);
    if (craft->field_level != 0) tractor_drop(craft);
    // The cue compares the stored level with the old one, so a step up at full strength stays
    // silent. From 0 to 50 takes the second cue, from 50 to 75 the third and from 75 to 0 the
    // first.
    if (!craft->IsCommandCraft() || craft->field_level == old) return;
    if (craft->field_level == 0) voice_cue(8, "ZQV87GTO", 500);
    else if (old == 0) voice_cue(8, "ZQV87FTO", 500);
    else voice_cue(8, "ZQV87HTO", 500);
}

void thrust_set(FleetCraftRecord* craft, int index) {
    if (!craft || index < 0 || index > 9) return;
    const int32_t old = craft->engine_thrust;
    const int32_t percent_of_max = kThrustPresets[index] * max_thrust(*craft);
    // The float 0.01 is slightly less than a hundredth and the cast truncates, so 100 per cent of
    // a maximum of 1000 is stored as 999, not 1000.
    craft->engine_thrust = static_cast<int32_t>(percent_of_max * static_cast<double>(0.01f));
    game_log_above(1, "thrust preset %d%%: thrust %d of %d\n", kThrustPresets[index], craft->engine_thrust,
                   max_thrust(*craft));
    if (craft->IsCommandCraft()) {
        if (old == 0 && craft->engine_thrust != 0) voice_cue(2, "ZQV81AFO", 500);
        else if (old != 0 && craft->engine_thrust == 0) voice_cue(2, "ZQV81BFO", 500);
    }
    // engine_start may refuse for want of fuel or a running reactor, and the thrust set above then
    // stays in the record. Zero thrust leaves running engines on.
    if (craft->engine_thrust != 0 && !craft->engines_running) engine_start(craft);
}

// The reactor flag is required of every craft, not just the command craft. reactor_start sets it
// for the command craft alone, so another craft must already have it set when this is called.
void engine_start(FleetCraftRecord* craft) {
    if (!craft || !has_fuel(*craft)) return;
    if (craft->engines_running || !craft->reactor_running) return;
    craft->engines_running = 1;
    random_offsets_fill(craft, 10);
    g_outputs.sound(craft->IsCommandCraft() ? "CRUISER_START.WAV" : "FIGHTER_START.WAV", craft);
}

// The thrust is cleared here directly and not through thrust_set, so no thrust cue is spoken; the
// next nonzero preset counts as a rise from zero.
void engine_stop(FleetCraftRecord* craft) {
    if (!craft || !craft->engines_running) return;
    craft->engines_running = 0;
    g_outputs.sound(craft->IsCommandCraft() ? "CRUISER_STOP.WAV" : "FIGHTER_STOP.WAV", craft);
    craft->engine_thrust = 0;
}

void reactor_start(FleetCraftRecord* craft) {
    if (!craft || !craft->IsCommandCraft() || craft->craft_status != 1 || !has_fuel(*craft) || craft->reactor_running)
        return;
    craft->reactor_running = 1;
    if (gamer) gamer->NuclearReactorOutput = 100;
    g_outputs.sound("REACTOR_START.WAV", craft);
    random_offsets_fill(craft, 64);
}

void reactor_stop(FleetCraftRecord* craft) {
    if (!craft || !craft->IsCommandCraft() || !craft->reactor_running) return;
    // The consumers go down while reactor_running is still set, and the flag is cleared after the
    // last of them. reactor_start brings none of them back; they have to be switched on again.
    craft->weapons_armed = 0;
    shields_drop(craft);
    engine_stop(craft);
    tractor_drop(craft);
    cloak_disengage(craft);
    craft->reactor_running = 0;
    if (gamer) gamer->NuclearReactorOutput = 0;
    g_outputs.sound("REACTOR_STOP.WAV", craft);
}

void cloak_engage(FleetCraftRecord* craft) {
    if (!craft || craft->anomaly || !player_class_has(kSystemCloak) || !craft->IsCommandCraft()) return;
    // Power is tested before the charge, so a craft short of both is told just about the power.
    if (!power_ensure(kConsumerCloak, 10)) {
        say(1, "MAINLOOP_NO_CLOAK_POWER", 500);
        return;
    }
    if (!in_stock(kItemCloakCharge) && craft->cloak_reserve <= 0) {
        g_outputs.message(1, text_lookup("ZQV97CCE"), "ZQV97CCE.WAV", 1000, 15, 4);
        return;
    }
    switch (craft->cloak) {
        case kCloakFadingIn:
        case kCloakOn: return;
        case kCloakOff: craft->cloak_begin(); break;
        default: craft->cloak_end(); break;
    }
    voice_cue(8, "ZQV87CTO", 500);
}

void cloak_disengage(FleetCraftRecord* craft) {
    // Returning early for a cloak that is off or fading out lets reactor_stop call this
    // unconditionally without a stray cue.
    if (!craft || !craft->IsCommandCraft() || craft->cloak == kCloakOff || craft->cloak == kCloakFadingOut) return;
    voice_cue(8, "ZQV87DTO", 500);
    craft->cloak_end();
}

void tractor_engage(FleetCraftRecord* craft) {
    if (!craft || !craft->selected_target) return;
    // Condition of the tractor system, taken from the player's own ship or from the shuttle's
    // entry. It stays 0 without a player record or for a shuttle outside the list, which ends in
    // the refusal below 20.
    int ability = 0;
    if (craft->IsCommandCraft()) {
        if (!player_class_has(kSystemTractor) || !has_fuel(*craft)) return;
        ability = gamer ? gamer->ShipSystems[kSystemTractor].Condition() : 0;
        if (!power_ensure(kConsumerTractor, 5)) return;
    } else if (craft->IsShuttleSlot()) {
        const AssetClass* c = craft_asset(craft);
        if (!c || !c->HasSystem(kSystemShuttleTractor)) return;
        const int s = craft->craft_slot - kSlotFirstShuttle;
        ability = gamer && s >= 0 && s < static_cast<int>(gamer->Shuttles.size())
                      ? gamer->Shuttles[static_cast<size_t>(s)].Systems[kSystemShuttleTractor].Condition()
                      : 0;
    } else {
        return;
    }
    if (ability < 20) {
        g_outputs.message(0, text_lookup("MAINLOOP_TRACTOR_DAMAGED"), "BEEP01.WAV", 1000, 15, 4);
        return;
    }
    DynamicObject* target = craft->selected_target->as_dynamic();
    if (!target) return;
    // The beam reaches out; the lock (and the recovery or cargo question) comes when the object
    // is pulled within capture distance (the tower's update).
    craft->tow_target = target;
    // Shields and a tow exclude each other: shield_set releases the tow at any nonzero level.
    shields_drop(craft);
    target_entry_refresh(target);
}

void tractor_drop(FleetCraftRecord* craft) {
    if (!craft || !(craft->IsCommandCraft() || craft->IsShuttleSlot()) || !craft->tow_target) return;
    RegionObject* held = craft->tow_target;
    // tow_target is set as soon as the beam reaches out, so the object may not be held yet or may
    // be held by another craft. Its back link is cleared just when it names this craft.
    if (DynamicObject* d = held->as_dynamic(); d && d->towed_by == craft) d->towed_by = nullptr;
    craft->tow_target = nullptr;
    target_entry_refresh(held);
    voice_cue(8, "ZQV88ITO", 500);
}

// The cue marks the change from released to engaged, so repeated calls, such as one for each mine
// launched, do not speak again.
void pta_engage(FleetCraftRecord* craft) {
    if (!craft || craft->pta_flag) return;
    craft->pta_flag = 1;
    if (craft->IsCommandCraft()) voice_cue(8, "ZQV87MTO", 500);
}

void pta_release(FleetCraftRecord* craft) {
    if (craft) craft->pta_flag = 0;
}

void pta_active_set(FleetCraftRecord* craft, bool on) {
    if (!craft) return;
    craft->pta_active = on ? 1 : 0;
    craft->pta_setting[0] = craft->pta_setting[1] = craft->pta_active;
}

void tow_request() {
    const FleetCraftRecord* craft = player_record();
    if (!gamer || !craft || !craft->IsCommandCraft()) return;
    // TowState 1 means a tow is on its way and 2 that none is available. In both states the
    // request is answered without being counted, moving the due time or drawing a random number.
    if (gamer->TowState == 1) {
        say(-1, "MAINLOOP_TOW_IN_TRANSIT", 1000);
        return;
    }
    if (gamer->TowState == 2) {
        say(-1, "MAINLOOP_TOW_BUSY1", 1000);
        say(-1, "MAINLOOP_TOW_BUSY2", 2000);
        say(-1, "MAINLOOP_TOW_BUSY3", 2000);
        return;
    }
    say(-1, "MAINLOOP_TOW_REQUEST", 1000);
    ++gamer->TowRequests;
    // The wait grows by one clock unit with each request: at clock 500 with two earlier requests
    // the third is due at 503. It is set for a refusal too.
    gamer->TowDueTime = gamer->GameClock + gamer->TowRequests;
    if (kvl::rand() & 1) {
        say(-1, "MAINLOOP_TOW_NONE1", 2000);
        say(-1, "MAINLOOP_TOW_NONE2", 1000);
        gamer->TowState = 2;
    } else {
        say(-1, "MAINLOOP_TOW_DISPATCH", 1000);
        gamer->TowState = 1;
    }
}

// ---- Menus ----

PopupMenu* menu_shield_set(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) return menu_build(menu_shield_set, &remembered, MenuText().menu(text_lookup("MENU_SHIELD_SET")));
    constexpr int kLevels[5] = {0, 25, 50, 75, 100};
    if (row >= 1 && row <= 5) shield_set(player_record(), 0, kLevels[row - 1]);
    popup_menu_close_all();
    return nullptr;
}

PopupMenu* menu_thrust_set(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) return menu_build(menu_thrust_set, &remembered, MenuText().menu(text_lookup("MENU_THRUST_SET")));
    if (row >= 1 && row <= 10) thrust_set(player_record(), row - 1);
    popup_menu_close_all();
    return nullptr;
}

PopupMenu* menu_cloaking_system(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static bool opened = false;
    static bool locked = false;
    FleetCraftRecord* craft = player_record();
    if (!menu) {
        // On the first opening the highlight falls on the row that changes the state, Off for a
        // cloak in use; later openings leave remembered as it stands.
        if (!opened) remembered = craft && craft->cloak != kCloakOff ? 2 : 1;
        opened = true;
        // Fixed when the menu is built, so the single Ok row is not read as On if the anomaly ends
        // while the menu is up.
        locked = craft && craft->anomaly;
        return menu_build(menu_cloaking_system, &remembered,
                          MenuText().menu(locked ? "Cloaking System Locked during HyperJump|-|Ok"
                                                 : "Cloaking System|-|On|Off"));
    }
    if (!locked && row == 1) cloak_engage(craft);
    else if (!locked && row == 2) cloak_disengage(craft);
    popup_menu_close_all();
    return nullptr;
}

// A two-row On/Off menu whose remembered selection is the state + 1 when it first opens.
struct OnOffMenu {
    int32_t remembered = 0;
    bool opened = false;
    // self is the menu function that owns this record, so that the pick comes back through it. A
    // state of 0 highlights row 1, On, and a state of 1 row 2, Off: the row that would change
    // something.
    PopupMenu* run(MenuBuilder self, const char* text, PopupMenu* menu, int row, uint8_t state,
                   void (*on)(FleetCraftRecord*), void (*off)(FleetCraftRecord*)) {
        FleetCraftRecord* craft = player_record();
        if (!menu) {
            if (!opened) remembered = state + 1;
            opened = true;
            return menu_build(self, &remembered, MenuText().menu(text));
        }
        if (row == 1) on(craft);
        else if (row == 2) off(craft);
        popup_menu_close_all();
        return nullptr;
    }
};

PopupMenu* menu_reactor_state(PopupMenu* menu, int row) {
    // One record per menu, so the reactor and engine menus remember their rows apart.
    static OnOffMenu m;
    const FleetCraftRecord* craft = player_record();
    return m.run(menu_reactor_state, "Reactor State|-|On|Off", menu, row, craft ? craft->reactor_running : 0,
                 reactor_start, reactor_stop);
}

PopupMenu* menu_engine_state(PopupMenu* menu, int row) {
    static OnOffMenu m;
    const FleetCraftRecord* craft = player_record();
    return m.run(menu_engine_state, "Engine State|-|On|Off", menu, row, craft ? craft->engines_running : 0,
                 engine_start, engine_stop);
}
