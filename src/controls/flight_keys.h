// The key commands of flight and of the player on foot.
//
// flight_keys runs once per flight frame: first the bound controller commands of the settings,
// then every waiting KeyCode (controls.h: scan code + 100 Shift, + 200 Alt, + 400 Ctrl). A code
// with no row ends the frame's keys (the codes after it wait); rows marked "return" end it
// after acting. While a crew question waits, one code per frame goes to question_answer (0
// when none is typed). person_keys does the same on foot, where no row ends the loop.
//
// The player craft's display fields: nid (left), tacscan (centre), cvd (right); hud_focus 0
// centre, 1 left, 2 right (world/fleet_craft.h).
#pragma once

#include <cstdint>

struct OrderQueue;
struct RegionObject;

extern int32_t LabelMode;          // 0..3: parts of the object labels hidden
extern int32_t ShotNumber2;        // the on-foot screen-shot counter
extern int32_t ModeCache;          // -1 makes the mode watcher apply its mode again
extern RegionObject* LaunchedObject;  // followed by the right display instead of its page
extern int64_t FrontEndClock;      // ms when the options screen was asked for

// One step of the pause question's wait: true when a key has arrived or the window is closing
// (the flight loop then runs the orderly shutdown). The default pumps the window's messages and
// sleeps 10 ms; tests install their own.
extern bool (*PauseKeyWait)();
bool pause_key_wait();

// A key held down acts once however long it is held, but for the controls that work as long as
// they are held: thrust, the guns and the missile, the list and target steps, the display levels,
// the scanner scale and the surface visibility. Their keyboard auto-repeats go on acting; the
// other keys' repeats are dropped. The bound commands (mouse, joystick and on-foot keys, read from
// the devices' state every frame) act once a press likewise, but for firing, rolling and moving.
void flight_keys();
void person_keys();
// Forgets which bound commands were held (the flight takes the keyboard back: what the screens
// read of the devices meanwhile is no longer known).
void bound_command_presses_forget();
// Whether an auto-repeat of this KeyCode acts (in the tactical map when tactical is set).
bool key_repeat_acts(int code, bool tactical);
// Digit d 0..9 (key 1 gives 0, key 0 gives 9): filter bits on the filter page, else thrust
// preset d (and on foot first an item).
void digit_key(int d);
// A short hyperspace jump of the player's craft toward its target.
void hyperjump_key();
// The answer (key code modulo 100; 21 Y, 49 N, 0 none) to the question that waits.
void question_answer(int key);
// A Y typed after Alt+Q while its quit question is on its way to the message strip (posted, or
// still coming in) and no question waits yet is kept as its answer (true returned); every other key
// (N, the nearest attacker, among them) goes on to the dispatcher. answer_typed_ahead gives the
// kept Y once the quit question waits (else 0; another question that waits first does not get it),
// and forgets it when the quit question is gone.
bool answer_held(int code);
int answer_typed_ahead();
// K: the centre display's cursor and mode; Shift+M on the filter page: back where it was.
void view_cycle();
void view_restore();
// Steps the entry being flown back by one, wrapping from the first to the last filled entry
// of the run that starts at the first; false (nothing changed) when that entry is empty.
bool table_index_step(OrderQueue* queue);
// A fighter's (0..15) mission one back / forward through 0..6, then re-armed from the ship's stock
// (PlayerRecord::RearmFlightCraft).
void fighter_mission_prev(int fighter);
void fighter_mission_next(int fighter);
