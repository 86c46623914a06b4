// The crew message queue: everything the crew and the world say to the player in flight. A
// message waits in one of 13 channels (0 common, 1-8 the officers, 9-12 the crews of fighters
// FC-1..FC-4), is shown in the message strip with its speaker's portrait, spoken by up to two
// voice files, then written to the player log and to the 15-line message log.
//
// crew_message_post itself is declared in world/info_services.h (every floor posts messages);
// it is defined here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "regions/transition.h"
#include "world/info_services.h"  // crew_message_post, pilot_voice_message

// Speaker codes: 0 the player, 1-8 the officers, 9-16 pilot slots 0-7, -1..-20 the fixed
// characters, 17-116 crew groups (engineers, medics, marines), others outside speakers.
constexpr int kMessageChannels = 13;
constexpr int kMessageLogLines = 15;

struct CrewMessage {
    CrewMessage* next = nullptr;     // next message of the same channel
    std::string voiceFile[2];        // empty: none; else a name ending in ".WAV"
    int32_t timeLeft = 0;            // ms; 0 waits (questions), negative: run out
    int32_t speaker = 0;
    std::string speakerName;
    std::string text;                // without control characters
    int16_t phase = 4;               // 4 at posting; 0 while shown; -1..-6 fading
    int16_t colour = 15;             // palette index; 0x100 blinks
    int16_t question = 0;            // question kind, 0 none
    int16_t portraitSlot = -1, lineSlot = -1;
    int16_t flags = 0;               // 2 officer channel, 4 fighter channel
};

extern CrewMessage* MessageQueue[kMessageChannels];  // head of each channel
extern CrewMessage* MessageShown[kMessageChannels];  // the message each channel shows, null idle
extern std::array<std::string, kMessageLogLines> MessageLog;  // oldest first; empty slots empty
extern int32_t MessageDelay;   // display time multiplier minus one, 0..9 (default 5)
extern int32_t MessageLines;   // text lines of the strip, 2..8 (default 8)
extern int32_t MessageIcons;   // portrait places of the strip, 1..8 (default 8)
extern int32_t PendingQuestion;             // kind of the question waiting for Y or N; 0 none
// A question to the player waits for its Y or N answer.
bool question_pending();
extern const char* ExternalSpeakerName;     // set by the mission scripts; null none
extern int32_t SpeakerShown, SpeakerNext;   // speaker on channel 0 now and next
extern int32_t FrameTimeHistory[16];
extern uint8_t ShowFrameRate;               // the version and frame-rate line
extern bool MessageStripHover;              // the pointer is over the strip's hot spot
extern bool PortraitPanelDrawn;             // a crew column was drawn this frame

// Where the module's voices, player-log lines and the communication test go; the defaults play
// sounds, write the player log and ask power_ensure (consumer 5 at level 2). Tests install
// recorders.
struct CrewMessageOutputs {
    void (*voice)(const char* first, const char* second, float volume);
    void (*log)(const char* speaker, const char* text);
    bool (*comms)();
    // Strip text at (x, y) screen pixels with g2d_text_palette's flags, font slot and colour.
    void (*text)(const char* text, int x, int y, int flags, int font, int colour);
};
CrewMessageOutputs& crew_message_outputs();
void crew_message_outputs_reset();

// The speaker tables.
const char* speaker_name(int code);
const char* speaker_portrait(int code);      // null: none
const char* pilot_voice_code(int slot);      // "SC".. for 0..7, "" otherwise
int portrait_find(const char* file_name);    // inverse of the portraits; 0 for unknown names
// Marines: the crew index of the first member riding the craft slot, -1 none.
int marine_find(int craft_slot);
int marine_voice_message(int craft_slot, const char* spec);
// The message log takes a text (the oldest is dropped when all 15 are full).
void message_log_add(const std::string& text);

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
// Empties the log and every channel (start-up).
void crew_messages_reset();
// Frees every message and log text, empties all channels and clears PendingQuestion.
void crew_messages_free();
