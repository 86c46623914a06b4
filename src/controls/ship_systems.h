// The ship-system commands of the craft in use: shields, thrust, engines, reactor, cloak, tractor
// beam, point defence (PTA) and the tow service, and their five small menus. Each command acts
// on a fleet record (null does nothing), checks what the craft carries and has left, and tells
// the result with a crew voice cue or a sound through ship_system_outputs().
#pragma once

#include <cstdint>

struct DynamicObject;
struct FleetCraftRecord;
struct PopupMenu;

// Where the commands' messages and sounds go; the defaults post crew messages and play sounds.
// Tests install recorders.
struct ShipSystemOutputs {
    // A crew message: speaker (-1 none), text, voice file (null none), display time in ms.
    void (*message)(int speaker, const char* text, const char* voice, int32_t display_ms, int colour, int priority);
    // A sound effect played at the craft.
    void (*sound)(const char* name, const DynamicObject* at);
    // A voice queued to play within window_ms.
    void (*voice)(const char* name, int32_t window_ms);
};
ShipSystemOutputs& ship_system_outputs();
// Puts the default outputs back.
void ship_system_outputs_reset();

// Item numbers the commands look for in the player's stock.
constexpr int kItemCloakCharge = 58;
constexpr int kItemReactorFuel = 71;

// Own-ship system numbers, shuttle system numbers and power consumers the commands use.
constexpr int kSystemCloak = 20, kSystemTractor = 29, kSystemShuttleTractor = 10;
constexpr int kConsumerDrive = 3, kConsumerBrake = 4, kConsumerCloak = 13, kConsumerTractor = 17;

// Thrust presets in per cent, by index 0..9.
extern const int8_t kThrustPresets[10];

// mode 0: value per cent of the maximum; 1 up a quarter; 2 full; 3 down a quarter; 4 off.
void shield_set(FleetCraftRecord* craft, int mode, int value);
// The thrust of preset index 0..9 (others ignored); starts the engines for a nonzero thrust.
void thrust_set(FleetCraftRecord* craft, int index);
void engine_start(FleetCraftRecord* craft);
void engine_stop(FleetCraftRecord* craft);
void reactor_start(FleetCraftRecord* craft);  // command craft only
void reactor_stop(FleetCraftRecord* craft);   // disarms, drops shields, engines, tow and cloak
void cloak_engage(FleetCraftRecord* craft);
void cloak_disengage(FleetCraftRecord* craft);
// Takes the selected target in tow (command craft or shuttle); drops the shields.
void tractor_engage(FleetCraftRecord* craft);
void tractor_drop(FleetCraftRecord* craft);
void pta_engage(FleetCraftRecord* craft);
void pta_release(FleetCraftRecord* craft);
// The command craft's PTA level in use (P, the PTA level menu): pta_active and, with it, both
// alert switches (pta_setting), which let its turrets fire for the player, show the PTA gauge and
// arm its crew's warnings. Every other fleet craft has its switches on from the start.
void pta_active_set(FleetCraftRecord* craft, bool on);
// Asks the tow service for a tow of the player's command craft (one draw of the game's generator).
void tow_request();

// The menus (MenuBuilders): shield level, thrust, cloak, reactor and engines of the player's craft.
PopupMenu* menu_shield_set(PopupMenu* menu, int row);
PopupMenu* menu_thrust_set(PopupMenu* menu, int row);
PopupMenu* menu_cloaking_system(PopupMenu* menu, int row);
PopupMenu* menu_reactor_state(PopupMenu* menu, int row);
PopupMenu* menu_engine_state(PopupMenu* menu, int row);
