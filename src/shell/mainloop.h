// The flight loop (one pass per frame) and the frame driver. The frame clock it advances is
// core/frame_clock.h, the screen and flight words core/flight_state.h.
#pragma once

#include <cstdint>

#include "core/flight_state.h"
#include "core/frame_clock.h"

// The game's main loop; returns FlightState.
int32_t flight_run();
// One drawn frame: flight view or tactical map, flight input, engine sound.
void frame_render();
// Speaks the player record's queued crew reports: each entry of its command list, head first,
// becomes one crew message (1000 ms, colour 15, priority 0) and, while the game log is open, a
// line "msg:speaker:text:voice1:voice2:"; the list is left empty.
void command_list_drain();
// Death and defeat, once a frame after the transition step: crew member 0 without condition left
// makes the player dead (status 2); a dead player, or a player's craft out of service once no
// transition sequence runs (after the loss of the craft), takes the commlink screen with "K"
// (the command ship in service) or "D", status 2 and the profile saved (return screen flight).
void player_loss_check();
// The world's part of a flight frame, after the keys: every fleet craft's upkeep, the ticks, the
// timeline, the crews' and the power's checks, the command ship's weapon stations, the transition
// sequence, the loss check, the landing holds, the proximity watch and the step of the live
// regions, all by Clock.frame_time. False when the flight ends (FlightState 2) before the step.
bool flight_world_step();
// The frame's key commands: flight_keys, person_keys on foot, none during a transition sequence
// or while the player's craft beams up.
void flight_frame_keys();
