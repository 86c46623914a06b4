// The crew message strip: the channels shown and spoken each frame and the crew status columns.
#include "controls/crew_messages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "player/crew_stations.h"
#include "controls/info.h"
#include "controls/object_lists.h"
#include "core/display.h"
#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/palette.h"
#include "core/random.h"
#include "core/view_state.h"
#include "hud/animate.h"
#include "hud/g2d.h"
#include "hud/hud_host.h"
#include "hud/view.h"
#include "player/assetmgr.h"
#include "player/crew_classes.h"
#include "player/crew_query.h"
#include "player/player.h"
#include "sound/zqsound.h"
#include "world/info_services.h"
#include "world/fleet_craft.h"

// Takes the message at the head of a channel through entry, display and exit, one step per frame,
// and draws its text, speaker portrait and voice along the way. A positive phase counts down to 0,
// the display time then runs at phase 0, and a negative phase counts down until the message is
// logged and deleted. Text lines and portrait places are shared between the channels, so a slot is
// looked up across all the queues. The crew status columns use the same portrait area and hold
// back the strip's portraits through a flag that the next full strip draw clears.
int32_t MessageLines = 8;
int32_t MessageIcons = 8;
// Starts full, so the average can divide by 16 from the first frame; the newest time is at index
// 15.
int32_t FrameTimeHistory[16] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
uint8_t ShowFrameRate = 0;
bool MessageStripHover = false;
bool PortraitPanelDrawn = false;

namespace {

void default_voice(const char* first, const char* second, float volume) {
    if (first) sound_play_effect(first, second, nullptr, 0.0f, volume);
    else if (second) sound_play_effect(second, nullptr, nullptr, 0.0f, volume);
}
void default_text(const char* text, int x, int y, int flags, int font, int colour) {
    g2d_text_palette(text, x, y, flags, font, static_cast<uint32_t>(colour));
}

// The queue's outputs with the strip's own voice and text filled in where none is installed.
CrewMessageOutputs& outputs() {
    CrewMessageOutputs& o = crew_message_outputs();
    if (!o.voice) o.voice = default_voice;
    if (!o.text) o.text = default_text;
    return o;
}

// Finds the lowest number that no queued message holds in the given field, waiting messages
// included. With 0 and 2 held it returns 1. A negative field means not yet assigned and matches
// nothing.
int message_slot(int16_t CrewMessage::*slot, int limit) {
    for (int n = 0; n < limit; ++n) {
        bool taken = false;
        for (CrewMessage* head : MessageQueue)
            for (CrewMessage* m = head; m && !taken; m = m->next) taken = (m->*slot == n);
        if (!taken) return n;
    }
    // All places are held: the callers store the limit itself, which they then treat as a message
    // not to be drawn.
    return limit;
}

// The blink phase of the flight loop (on during two of every four 100-ms counts).
bool blinking_off(const CrewMessage& m) { return (m.colour & 0x100) && !Clock.blink400 && m.phase == 0; }

void portrait_draw(const char* file, int left, int top) {
    const int x0 = hud_scale_x(left), y0 = hud_scale_y(top);
    const int x1 = hud_scale_x(left + 58), y1 = hud_scale_y(top + 58);
    g2d_rect_fill(x0, y0, x1, y1, 0xB0101018u, 0);
    if (Bitmap* b = texture_load(file, 2, 0x22B8)) g2d_bitmap(y0, y1, x0, x1, b, 1, 0xFFFFFFFFu);
}

struct Strip {
    int x0, x1, y0, y1;
};

void channel_update(int c, bool in_flight, const Strip& strip) {
    CrewMessage* m = MessageShown[c];
    // Read once, so the portrait, the MALFUNCTION text and the line offset agree within this call.
    const bool comms = outputs().comms();
    if (in_flight && m && (m->timeLeft != 0 || comms || PendingQuestion)) {
        if (SpeakerShown == 0) SpeakerShown = m->speaker;
        const char* portrait = speaker_portrait(m->speaker);
        if (portrait && !PortraitPanelDrawn) {
            // The place is taken once and kept until the message is deleted, so a portrait doesn't
            // move when others leave. Places are 63 units apart: place 2 starts at 127.
            if (m->portraitSlot < 0) m->portraitSlot = static_cast<int16_t>(message_slot(&CrewMessage::portraitSlot, MessageIcons));
            if (m->portraitSlot < MessageIcons) portrait_draw(portrait, 63 * m->portraitSlot + 1, 40);
        }
        if (!comms && !PendingQuestion)
            outputs().text(text_lookup("MALFUNCTION"), (strip.x0 + strip.x1) / 2, (strip.y0 + strip.y1) / 2, 9, 1, 4);
    }
    if (!m) return;
    if (m->phase != 0) {
        // The phase drops to 3 in this same call, so the voice starts only once; a message that
        // begins below 4 is never spoken.
        if (m->phase == 4) {
            const char* a = m->voiceFile[0].empty() ? nullptr : m->voiceFile[0].c_str();
            const char* b = m->voiceFile[1].empty() ? nullptr : m->voiceFile[1].c_str();
            if (a || b) outputs().voice(a, b, c <= 8 ? 0.935f : 0.925f);
        }
        // An expired message enters at -1 and is removed on the sixth call after that, at -6.
        // Setting the phase far below, as question_drop does with -127, removes it on the next
        // call.
        if (m->phase < -5) {
            outputs().log(m->speakerName.c_str(), m->text.c_str());
            // Both heads move on before the delete, so neither is left pointing at freed memory;
            // the channel owns its messages.
            MessageQueue[c] = m->next;
            MessageShown[c] = m->next;
            message_log_add(m->text);
            delete m;
            return;
        }
        --m->phase;
    } else {
        if (m->timeLeft > 0) {
            m->timeLeft -= Clock.frame_time;
            // Zero is reserved for messages that wait for an answer, so a time that runs out
            // exactly becomes -1: 40 left minus a 40 ms frame would otherwise wait forever.
            if (m->timeLeft == 0) m->timeLeft = -1;
        } else if (m->timeLeft < 0) {
            SpeakerShown = SpeakerNext;
            SpeakerNext = m->next ? m->next->speaker : 0;
            m->phase = -1;
        } else {
            // Repeated every frame while the message waits; it ends when the answer code moves the
            // time off zero.
            PendingQuestion = m->question;
        }
    }
    // Voices, timers and removal above also run outside flight; from here on there is only
    // drawing.
    if (!in_flight) return;
    if (m->timeLeft == 0 && !comms && !PendingQuestion) return;
    if (blinking_off(*m)) return;
    if (m->lineSlot < 0) m->lineSlot = static_cast<int16_t>(message_slot(&CrewMessage::lineSlot, MessageLines));
    if (m->lineSlot >= MessageLines) return;
    // Without communication "MALFUNCTION" holds the strip's middle: the timed messages show one
    // line lower, below it.
    const int line = m->lineSlot + (!comms && !PendingQuestion ? 1 : 0);
    const int dy = line * 12 * hud_screen_height() / 480;
    // Centred on the strip; a text wider than the strip starts at its left end instead, so that it
    // loses its end, never its first letters.
    const bool fits = g2d_text_width(m->text.c_str(), 0) <= strip.x1 - strip.x0 + 1;
    outputs().text(m->text.c_str(), fits ? (strip.x0 + strip.x1) / 2 : strip.x0, (strip.y0 + strip.y1) / 2 + dy,
                   fits ? 9 : 1, 0, m->colour & 0xFF);
}

}  // namespace

void crew_message_outputs_reset() {
    // The queue's own outputs (the player log, the comms power check) and the strip's: voices are
    // played by the sound layer and texts drawn by the 2D layer.
    crew_message_outputs_defaults();
    // Set after the defaults, so the strip's voice and text are the ones that remain.
    crew_message_outputs().voice = default_voice;
    crew_message_outputs().text = default_text;
}

void crew_messages_draw(int x0, int x1, int y0, int y1) {
    // No channel is updated during a transition, so message times stand still until it ends.
    if (transition_sequence_running()) return;
    const Strip strip{x0, x1, y0, y1};
    if (ActiveScreen != kScreenFlight || x1 < x0) {
        // Channel 0 is left out, so a question waiting there neither advances nor expires until
        // flight is shown again.
        for (int c = 1; c < kMessageChannels; ++c) channel_update(c, false, strip);
        return;
    }
    g2d_clip_full();
    if (!(ViewState == 31 && !HideCockpit))
        g2d_rect_fill(x0, y0, x1, y1, MessageStripHover ? 0xFF00A800u : palette_argb(0), 0);
    // Holds for one draw only; the hover must be reported again before the next one.
    MessageStripHover = false;
    if (ShowFrameRate) {
        int64_t sum = 0;
        // Shifts the history down one place while summing the 15 older times; the new one makes
        // 16, hence the shift by 4. An average of 40 ms shows as 25 FPS, and an average of 0 shows
        // 0. The history moves only while the line is displayed.
        for (int i = 0; i < 15; ++i) sum += (FrameTimeHistory[i] = FrameTimeHistory[i + 1]);
        FrameTimeHistory[15] = Clock.frame_time;
        sum += FrameTimeHistory[15];
        const int64_t avg = sum >> 4;
        char line[64];
        std::snprintf(line, sizeof line, "v%s%s, %lld ms,%2lld FPS", "2.2.09.02", "", static_cast<long long>(avg),
                      static_cast<long long>(avg ? 1000 / avg : 0));
        outputs().text(line, x1, y1, 6, 0, 15);
    }
    for (int c = 0; c < kMessageChannels; ++c) channel_update(c, true, strip);
    g2d_clip_full();
    // Cleared last, because the channels above test it before drawing portraits. The early returns
    // leave it set.
    PortraitPanelDrawn = false;
}

void crew_messages_draw_strip() {
    crew_messages_draw(0, hud_screen_width() - 1, 0, hud_scale_y(12));
}

void crew_portrait_draw(int crew_index, int column) {
    const CrewMember* m = gamer ? gamer->GetCrewMember(crew_index) : nullptr;
    // Leaves before PortraitPanelDrawn is set, so an empty column doesn't suppress the strip's
    // portraits.
    if (!m || !m->IsStaffed() || (m->GetFlags() & CREW_VACANT)) return;
    const int left = 130 * column;
    // Guests, prisoners and intruders have no portrait.
    if (const char* file = crew_index <= 116 ? speaker_portrait(crew_index) : nullptr) portrait_draw(file, left + 1, 40);
    // Font 0 is used only when a row of 8 units is at least 12 pixels high.
    const int font = hud_scale_y(8) >= 12 ? 0 : 2;
    const int label_x = hud_scale_x(left + 60), gauge_x0 = hud_scale_x(left + 80), gauge_x1 = hud_scale_x(left + 112);
    int row = 0;
    // Draws on the current row without advancing it; gauge and number move on after placing their
    // value beside the label.
    auto label = [&](const char* text) { outputs().text(text, label_x, hud_scale_y(40 + 8 * row), 0, font, 15); };
    auto gauge = [&](const char* text, int value) {
        label(text);
        const int v = std::clamp(value, 0, 100);
        // Ends one pixel above the next row, so stacked gauges don't touch.
        g2d_gauge(gauge_x0, hud_scale_y(40 + 8 * row), gauge_x1, hud_scale_y(48 + 8 * row) - 1, v, v, 1, 0);
        ++row;
    };
    auto number = [&](const char* text, int value) {
        label(text);
        char line[16];
        std::snprintf(line, sizeof line, "%d", value);
        outputs().text(line, gauge_x0, hud_scale_y(40 + 8 * row), 0, font, 15);
        ++row;
    };
    gauge("LF", m->GetCondition());
    gauge("FF", 100 - m->GetFatigue());
    gauge("AI", m->GetSkill());
    // A member was found, so gamer can't be null here.
    if (crew_index == 0) number("EP", gamer->Experience);
    // Other members stop after the common rows. A pilot who isn't the player fills seven, ending
    // at 40 + 56 = 96, so the caption stays at 99.
    if (const auto* pilot = dynamic_cast<const PilotMember*>(m)) {
        gauge("DF", pilot->RatingDF);
        gauge("BA", pilot->RatingBA);
        number("CM", pilot->CountCM);
        number("CK", pilot->CountCK);
    }
    std::string caption = crew_index == 0 ? std::string(rank_title()) + " " + gamer->Name : crew_name(crew_index);
    // The caption sits under the portrait at 99, or under the last row when the rows reach that far
    // (the player's eight rows end at 104): a long name would run over the CK row's label.
    const int caption_y = std::max(99, 40 + 8 * row);
    outputs().text(caption.c_str(), hud_scale_x(left + 1), hud_scale_y(caption_y), 0, 2, 15);
    PortraitPanelDrawn = true;
}
