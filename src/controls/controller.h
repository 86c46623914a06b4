// The joystick as a flight controller: steering axes with a centre and a quadratic response near
// it, a 0..99 throttle, and two hats whose actions are posted as key codes (controls.h key_post),
// so that they act exactly as the keys do. The device itself is read through game_config().
//
// Settings: "Controller" turns the stick on, "Throttle" its throttle axis, "PrimaryHatMode" makes
// the first hat start as the target hat; "FlightDynamics" picks the damping model of flight.
#pragma once

#include <cstdint>

// Hat directions of HatState and HatPrevious.
constexpr int kHatLeft = 0, kHatDown = 1, kHatRight = 2, kHatUp = 3, kHatNone = 4;

extern int ControllerOn;            // the stick steers; cleared when the device has fewer than 2 axes
extern int ThrottleOn;              // the throttle axis is read (never without ControllerOn)
extern int PrimaryHatOn;            // the first hat starts as the target hat
extern int32_t AxisCentre[4];       // raw centre of axes 0-3
extern int32_t AxisValue[3];        // last value returned: 0 and 1 steering, 2 throttle
extern int32_t HatMode;             // first hat: -1 none, 0 view hat, 1 target hat
extern int32_t Hat2Mode;            // -1 when there is no second hat
extern int32_t HatState[2];         // this frame's directions of hats 1 and 2
extern int32_t HatPrevious[2];      // the previous frame's
extern int32_t LastExternalHat;     // hat-2 direction that chose the external view shown; 4 none

// Start-up and return from the options screen: reads the settings; returns 1.
int control_open();
// Reads the three settings, polls the device once and centres all four axes at 0x8000.
void joystick_settings_read();
// Steering value of axis 0-3: -500..500, quadratic inside -250..250; 0 without the controller.
int joystick_axis(int index);
// Throttle 0..99 (the stick's forward end 99); 100 without a throttle.
int joystick_throttle();
// Fills HatState from hats 0 and 1 (with the controller on).
void joystick_hat_read();
// Takes the present raw positions of axes 0-3 as their centres and tells the crew.
void joystick_centre_reset();
bool joystick_has_hat();
bool joystick_has_two_hats();
// Switches the first hat between view and target mode (the HatMode command, once per press).
void controller_hat_toggle();
// The HatMode command (16) as a held input: toggles the hat once per press, however many frames
// the bound input is held. held: whether an input bound to the command is held this frame.
void controller_hat_command(bool held);
// Whether a key (with the modifiers held now) or a joystick button bound to the HatMode command
// is held.
bool controller_hat_binding_held();
// Reads the joystick's present state (once a frame while the controller is on).
void controller_poll();
// The per-frame hat actions; flight control calls it once a frame.
void controller_frame();
// Typed settings.
int option_controller();
int option_throttle();
int option_primary_hat_mode();
int option_flight_dynamics();
