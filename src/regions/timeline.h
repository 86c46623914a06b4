// The scenario timeline of a mission file and the player's HQ log. The timeline is an ordered
// list of scenarios (stages of a campaign), each with a theatre region, user events signalled at
// its start, arrival and end, the delays between those stages and HQ log lines written when it
// starts. The flight loop steps it every frame; scenario guards read the current scenario number;
// script actions and the skip key steer it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "regions/mission.h"

enum AcmStage : int32_t { kAcmNotStarted = 0, kAcmStarted = 1, kAcmArrival = 2, kAcmEnd = 3, kAcmOff = 4 };

struct AcmTimelineState {
    std::vector<AcmTimelineEntry> entries;
    int current = -1;        // index into entries, -1 none
    int32_t due = 0;         // game minutes
    int32_t stage = kAcmNotStarted;
    int32_t reminder = 5000; // ms until the next reminder
    uint8_t skip_allowed = 0;
};
AcmTimelineState& acm_timeline();

// Reads the timeline section of the scenario's mission file (nothing without a scenario).
void acm_timeline_load();
// Takes the entries read from a mission file; the state starts again.
void acm_timeline_set(std::vector<AcmTimelineEntry> entries);
// One frame: now in game minutes, the frame time in ms.
void acm_timeline_step(int32_t now, int32_t frame_ms);
// The flight loop's step: the game clock's minute and frame time.
void acm_timeline_frame();
// The current entry's scenario number, or -1 without a current entry.
int32_t acm_scenario_number();
// Script actions: 105 (off; value 1 stops the timeline), 106 (next), 107 (skip permission).
void acm_timeline_off(uint8_t value);
void acm_timeline_next();
void acm_timeline_skip_enable(uint8_t value);
// The skip key: with permission the current stage ends now; otherwise the refusal is shown.
void acm_timeline_skip();
// Frees the entries and clears the state.
void acm_timeline_free();

// Appends the HQ lines (text numbers of the script text table) to the player's log
// "<home>\save\player<profile>.log": a header line with the date and "SCRIPT_LOG_HQ", one line per
// text, a closing line of one blank; lines end in LF. Nothing without a player record.
void hq_log_append(std::span<const int16_t> texts);
