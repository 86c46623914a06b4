// The crew message strip: shows the queue (player/crew_message_queue.h) with each message's
// speaker portrait, speaks its voice files and draws the crew status columns.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "regions/transition.h"
#include "player/crew_message_queue.h"

extern int32_t MessageLines;   // text lines of the strip, 2..8 (default 8)
extern int32_t MessageIcons;   // portrait places of the strip, 1..8 (default 8)
extern int32_t FrameTimeHistory[16];
extern uint8_t ShowFrameRate;               // the version and frame-rate line
extern bool MessageStripHover;              // the pointer is over the strip's hot spot
extern bool PortraitPanelDrawn;             // a crew column was drawn this frame

// The strip's voices and texts in the queue's outputs (crew_message_outputs): the sound layer
// plays the voices and the 2D layer draws the texts; with the queue's own log and comms defaults.
// Tests install recorders; the game installs these at start-up.
void crew_message_outputs_reset();

// Per-frame update and drawing of every channel in the strip rectangle x0..x1, y0..y1 (screen
// pixels). An empty rectangle (x1 < x0) only keeps channels 1-12 running outside flight.
void crew_messages_draw(int x0, int x1, int y0, int y1);
// The strip rectangle of the cockpit and the tactical map: the screen's width, 12 units of 480.
void crew_messages_draw_strip();
// The crew status column of a member in column 0 or 1 (the cockpit's player column, the CVD crew
// page's pilot and copilot): the member's portrait at x = 130 x column + 1 (640 x 480 units),
// gauges LF (condition), FF (100 - fatigue) and AI (skill), EP (the player's experience), a
// pilot's DF and BA ratings and CM and CK counts, and the caption (the player's rank title and
// name, else crew_name). Labels and caption go out through the outputs' text; nothing is drawn for
// nobody. Sets PortraitPanelDrawn.
void crew_portrait_draw(int crew_index, int column);
