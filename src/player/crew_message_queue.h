// The crew message queue: everything the crew and the world say to the player in flight. A
// message waits in one of 13 channels (0 common, 1-8 the officers, 9-12 the crews of fighters
// FC-1..FC-4), is shown in the message strip (controls/crew_messages.h) with its speaker's
// portrait, spoken by up to two voice files, then written to the player log and to the 15-line
// message log. crew_message_post and pilot_voice_message are declared in world/info_services.h
// (every floor posts messages).
#pragma once

#include <array>
#include <cstdint>
#include <string>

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
extern int32_t PendingQuestion;             // kind of the question waiting for Y or N; 0 none
// A question to the player waits for its Y or N answer.
bool question_pending();
extern const char* ExternalSpeakerName;     // set by the mission scripts; null none
extern int32_t SpeakerShown, SpeakerNext;   // speaker on channel 0 now and next
// Where the queue's and the strip's voices, player-log lines, communication test and texts go
// (a hook table: the strip above installs voice and text at start-up). Tests install recorders.
struct CrewMessageOutputs {
    void (*voice)(const char* first, const char* second, float volume);
    void (*log)(const char* speaker, const char* text);
    bool (*comms)();
    // Strip text at (x, y) screen pixels with g2d_text_palette's flags, font slot and colour.
    void (*text)(const char* text, int x, int y, int flags, int font, int colour);
};
CrewMessageOutputs& crew_message_outputs();
// The queue's defaults: the player log and the comms check (power_ensure of consumer 5 at level
// 2, of the command craft while the player is on foot); no voice and no text until the strip
// installs its own (controls/crew_messages.h).
void crew_message_outputs_defaults();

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

// Empties the log and every channel (start-up).
void crew_messages_reset();
// Frees every message and log text, empties all channels and clears PendingQuestion.
void crew_messages_free();
