/*
 * Moves a list of scenarios forward one stage at a time, signalling a user event at each change.
 * All timeline functions share one state: the step compares the game minute with due, and the
 * steering calls mostly just rewrite due or stage and let a later step act on it. Entries must be
 * set first, because with an empty list the step does nothing. Starting a scenario also appends
 * its texts to the player's log, which needs nothing from the timeline state.
 */
#include "regions/timeline.h"

#include <cstdio>
#include <string>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_config.h"
#include "core/game_log.h"
#include "core/language.h"
#include "platform/file_replace.h"
#include "platform/fs.h"
#include "player/player.h"
#include "player/player_file.h"
#include "player/setup_paths.h"
#include "regions/region.h"
#include "player/pl_log.h"
#include "core/types.h"
#include "world/collision.h"
#include "world/npc_weapons.h"
#include "regions/script_handlers.h"
#include "world/info_services.h"
#include "world/formation.h"
#include "world/dyn_ai.h"
#include "world/tow_dock.h"
#include "world/dynamic.h"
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

namespace {

AcmTimelineState g_state;

constexpr int32_t kReminderMs = 5000;

// Only the low 16 bits reach the event system: -1 stays -1, while 70000 would become 4464.
void signal(int32_t event) { user_event_signal(static_cast<int16_t>(event & 0xffff)); }

// Needs current to be a valid index. The start event is signalled last, when stage, due and
// scenario number already describe the new entry. Skip permission does not carry over from the
// previous scenario.
void entry_start(AcmTimelineState& s, int32_t now) {
    const AcmTimelineEntry& e = s.entries[static_cast<size_t>(s.current)];
    s.stage = kAcmStarted;
    s.skip_allowed = 0;
    s.reminder = kReminderMs;
    s.due = now + e.start_delay;
    game_log_printf("Scenario %d starts in region %d\n", e.scenario, e.theatre);
    hq_log_append(e.log_texts);
    crew_message_post(0, text_lookup("ZQV24"), "ZQV24.WAV", nullptr, 1000, 15, 4);
    signal(e.start_event);
}

}  // namespace

AcmTimelineState& acm_timeline() { return g_state; }

// Replacing the whole state also ends an earlier kAcmOff and puts current back to -1, so no
// scenario number is reported until the first step.
void acm_timeline_set(std::vector<AcmTimelineEntry> entries) {
    g_state = AcmTimelineState{};
    g_state.entries = std::move(entries);
}

void acm_timeline_step(int32_t now, int32_t frame_ms) {
    AcmTimelineState& s = g_state;
    if (s.entries.empty() || s.stage == kAcmOff) return;
    if (s.stage == kAcmNotStarted) {
        s.current = 0;
        // Zero means no start time is set. Without this test every frame would push due ahead
        // again and the first scenario would never start: at minute 100 due becomes 101, and the
        // step at 101 starts it.
        if (s.due == 0) s.due = now + 1;
    }
    if (s.current < 0 || static_cast<size_t>(s.current) >= s.entries.size()) return;
    const AcmTimelineEntry& e = s.entries[static_cast<size_t>(s.current)];
    // At most one stage change happens per step, and that step leaves the reminder alone.
    if (now >= s.due) {
        switch (s.stage) {
        case kAcmStarted:
            s.stage = kAcmArrival;
            s.due = now + e.arrival_delay;
            signal(e.arrival_event);
            break;
        case kAcmArrival:
            s.stage = kAcmEnd;
            s.due = now + e.end_delay;
            signal(e.end_event);
            break;
        case kAcmEnd:
            // The last entry stays in kAcmEnd; once its due has passed, each step returns below
            // and reminders stop.
            if (static_cast<size_t>(s.current) + 1 < s.entries.size()) {
                ++s.current;
                entry_start(s, now);
            }
            break;
        default:
            entry_start(s, now);
            break;
        }
        return;
    }
    // Reaching the theatre region cuts the start delay short: the next step signals arrival.
    // Otherwise arrival follows when the delay runs out.
    if (PlayerCraft && PlayerCraft->region && PlayerCraft->region->index == e.theatre && s.stage == kAcmStarted)
        s.due = 0;
    // The countdown is held full outside arrival and end. With 20 ms frames the reminder fires on
    // the 251st, when the value first drops below zero.
    if (s.stage != kAcmArrival && s.stage != kAcmEnd) s.reminder = kReminderMs;
    s.reminder -= frame_ms;
    if (s.reminder < 0) {
        signal(e.reminder_event);
        s.reminder = kReminderMs;
    }
}

void acm_timeline_frame() { acm_timeline_step(Clock.game_minutes, Clock.frame_time); }

int32_t acm_scenario_number() {
    const AcmTimelineState& s = g_state;
    if (s.current < 0 || static_cast<size_t>(s.current) >= s.entries.size()) return -1;
    return s.entries[static_cast<size_t>(s.current)].scenario;
}

void acm_timeline_off(uint8_t value) {
    AcmTimelineState& s = g_state;
    if (s.entries.empty()) return;
    if (value == 1 && gamer) {
        s.stage = kAcmOff;
        return;
    }
    // Parks the timeline at the end of the last entry without signalling its events; with due at 0
    // nothing further happens.
    s.current = static_cast<int>(s.entries.size()) - 1;
    s.stage = kAcmEnd;
    s.due = 0;
}

void acm_timeline_next() {
    // Ends the arrival stage at the next step, which signals the end event; in other stages the
    // call has no effect.
    if (g_state.stage == kAcmArrival) g_state.due = 1;
}

void acm_timeline_skip_enable(uint8_t value) { g_state.skip_allowed = value != 0 ? 1 : 0; }

void acm_timeline_skip() {
    AcmTimelineState& s = g_state;
    if (!s.skip_allowed) {
        crew_message_post(0, "YOU ARE NOT YET AUTHORISED TO SKIP THIS SCENARIO", nullptr, nullptr, 1000, 15, 0);
        return;
    }
    // Permission is good for one skip. Stepping at once makes the change in this call: in kAcmEnd
    // with due 500 at minute 420, the next scenario starts at 420.
    s.skip_allowed = 0;
    s.due = 0;
    acm_timeline_frame();
}

void acm_timeline_free() { g_state = AcmTimelineState{}; }

void hq_log_append(std::span<const int16_t> texts) {
    if (!gamer) return;
    const std::string name = save_file_path("player" + std::to_string(game_config().GetPlayerProfile()) + ".log");
    // Only into a plain file of the player's that may be written: never through a link that leads
    // to no file nor into a read-only file, and a pipe in its place is never written to or waited on.
    std::string why;
    FILE* f = plat::fs_append_fopen(name, true, &why);
    if (!f) {
        gamer->LogDateHeader();  // the career log's header starts the day
        f = plat::fs_append_fopen(name, true, &why);
        if (!f) {
            career_file_refusal_tell(name, name + ": " + why + "; the HQ report of this run did not reach it");
            return;
        }
    }
    const std::string header = "    " + game_time_text(Clock.game_minutes) + " - " + text_lookup("SCRIPT_LOG_HQ") + "\n";
    std::fputs(header.c_str(), f);
    // With no texts, the header and closing line are still written.
    for (int16_t n : texts) {
        std::fputs("    ", f);
        std::fputs(script_string(n), f);
        std::fputc('\n', f);
    }
    std::fputs(" \n", f);
    std::fclose(f);
}
