// The crew message queue: posting, the speaker tables, the pilot and marine voice messages and
// the message log. The strip that shows the queue is the controls' (controls/crew_messages.cpp).
#include "player/crew_message_queue.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/random.h"
#include "player/assetmgr.h"
#include "player/crew_classes.h"
#include "player/crew_query.h"
#include "player/crew_stations.h"
#include "player/player.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"

// Turns what the crew and other speakers say into queued messages, one linked list per channel,
// and keeps the list of recent texts. The pilot and marine functions pick a speaker, a text key
// and a voice file name, then hand over to crew_message_post, which decides whether the message is
// dropped, only logged or queued. Speaker codes drive that decision as well as the name, portrait
// and channel. MessageQueue owns the nodes, while MessageShown merely points at one of them, so
// both must be changed together when messages are freed.
CrewMessage* MessageQueue[kMessageChannels] = {};
CrewMessage* MessageShown[kMessageChannels] = {};
std::array<std::string, kMessageLogLines> MessageLog;
int32_t MessageDelay = 5;
int32_t PendingQuestion = 0;
const char* ExternalSpeakerName = nullptr;
int32_t SpeakerShown = 0, SpeakerNext = 0;

namespace {

constexpr size_t kVoiceNameLimit = 40;   // names this long or longer are skipped
constexpr size_t kSpeakerNameLimit = 43;

// Indexed by speaker code minus 1, as kCallsignPortraits is by code minus 9. portrait_find turns
// the position back into the code, so reordering a table changes both directions.
const char* const kOfficerPortraits[8] = {"CE.BMP", "FLO.BMP", "CMO.BMP", "NO.BMP",
                                          "CO.BMP", "MO.BMP",  "RE.BMP",  "TO.BMP"};
const char* const kCallsignPortraits[8] = {"SCORPION.BMP", "NIGHTWING.BMP", "HELLRAISER.BMP", "ROAMER.BMP",
                                           "LACE.BMP",     "ROGUE.BMP",     "SHADOW.BMP",     "STARFIRE.BMP"};
const char* const kVoiceCodes[8] = {"SC", "NI", "HE", "RO", "LA", "RG", "SH", "ST"};
// The fixed characters, codes -1..-20 (index -code - 1); our own cast.
const char* const kCharacterNames[20] = {
    "Fleet Admiral Okonkwo", "Commodore Ferreira", "Governor Lindqvist", "Trader Maalouf", "Colonel Anand",
    "Doctor Vasquez",        "Envoy Tarhanen",     "Captain Brightwater", "Inspector Kowal", "Chief Nakamura",
    "Ambassador Reyes",      "Smuggler Duvall",    "Overseer Hallett",    "Agent Mbeki",     "Scenario Control",
    "Warden Oyelaran",       "Pilot Instructor",   "Station Master Crane", "Stranger",       ""};
const char* const kCharacterPortraits[20] = {
    "CHAR01.BMP", "CHAR02.BMP", "CHAR03.BMP", "CHAR04.BMP", "CHAR05.BMP", "CHAR06.BMP", "CHAR07.BMP",
    "CHAR08.BMP", "CHAR09.BMP", "CHAR10.BMP", "CHAR11.BMP", "CHAR12.BMP", "CHAR13.BMP", "CHAR14.BMP",
    "CHAR15.BMP", "CHAR16.BMP", "CHAR17.BMP", "CHAR18.BMP", "CHAR19.BMP", "PILOT.BMP"};

// On foot the suit's radio goes through the command craft: its communication is the player's.
// A career without a command craft in the world (the marines) has the suit's radio alone, which
// has no power store to fail.
bool player_on_foot() {
    const FleetCraftRecord* r = fleet_record(PlayerCraft);
    return r && r->is_person;
}
bool suit_radio_alone() { return player_on_foot() && !fleet_craft(kSlotCommandCraft).region; }
bool default_comms() {
    if (!player_on_foot()) return power_ensure(PlayerCraft, 5, 2);
    const FleetCraftRecord& ship = fleet_craft(kSlotCommandCraft);
    return !ship.region || power_ensure(&ship, 5, 2);
}

CrewMessageOutputs g_outputs{nullptr, player_log_entry, default_comms, nullptr};

// The loop stops at the end of the shorter string, so the last comparison is true only if both
// ended together. The casts matter because tolower is undefined for negative char values.
bool iequal(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// A voice entry as stored: everything from the first '.' becomes ".WAV"; empty when skipped.
std::string voice_name(const char* v) {
    if (!v || std::strlen(v) >= kVoiceNameLimit) return {};
    std::string s = v;
    const size_t dot = s.find('.');
    if (dot != std::string::npos) s.erase(dot);
    s += ".WAV";
    // The length is tested again because the suffix can push a name over the limit: 35 characters
    // without a dot become 39 and pass, 36 become 40 and are skipped.
    if (s.size() > kVoiceNameLimit - 1) return {};
    return s;
}

// The officers are heard aboard the command craft and, by the suit's radio, on foot; from
// another craft their reports reach only the player log.
bool player_hears_officers() {
    const FleetCraftRecord* r = fleet_record(PlayerCraft);
    return !r || r->is_command_ship || r->is_person;
}

void free_chain(CrewMessage* m) {
    while (m) {
        // The link is read before the delete, since the node cannot be touched afterwards.
        CrewMessage* next = m->next;
        delete m;
        m = next;
    }
}

}  // namespace

bool question_pending() { return PendingQuestion != 0; }

CrewMessageOutputs& crew_message_outputs() { return g_outputs; }
void crew_message_outputs_defaults() { g_outputs = {nullptr, player_log_entry, default_comms, nullptr}; }

const char* speaker_name(int code) {
    if (code == 0) return gamer ? gamer->Name.c_str() : "";
    if (code >= 1 && code <= 8) return post_names[code] ? post_names[code] : "";
    if (code >= 9 && code <= 16) return pilot_callsign(code - 9);
    if (code >= -20 && code <= -1) return kCharacterNames[-code - 1];
    // Codes 17 and up also end here, so engineers, medics and marines have portraits by group but
    // speak under the external speaker's name.
    return ExternalSpeakerName ? ExternalSpeakerName : text_lookup("INFO_EXTERNAL");
}

const char* speaker_portrait(int code) {
    if (code == 0) return gamer && gamer->Sex != 0 ? "fcmdr.bmp" : "mcmdr.bmp";
    if (code >= 1 && code <= 8) return kOfficerPortraits[code - 1];
    if (code >= 9 && code <= 16) return kCallsignPortraits[code - 9];
    if (code >= -20 && code <= -1) return kCharacterPortraits[-code - 1];
    if (code >= 17 && code <= 36) return "SENGINEER.BMP";
    if (code >= 37 && code <= 56) return "FENGINEER.BMP";
    if (code >= 57 && code <= 76) return "MEDIC.BMP";
    if (code >= 77 && code <= 86) return "MARINE_EFORCE.BMP";
    if (code >= 87 && code <= 116) return "MARINE_INFANTRY.BMP";
    return nullptr;
}

const char* pilot_voice_code(int slot) { return slot >= 0 && slot < 8 ? kVoiceCodes[slot] : ""; }

// The answer 0 means the player as well as no match, so a caller cannot tell the two apart.
// Character portraits reverse the table index: CHAR03.BMP is at index 2 and gives code -3.
int portrait_find(const char* file) {
    if (!file) return 0;
    if (iequal(file, "FCMDR.BMP") || iequal(file, "MCMDR.BMP")) return 0;
    for (int i = 0; i < 8; ++i)
        if (iequal(file, kOfficerPortraits[i])) return i + 1;
    for (int i = 0; i < 8; ++i)
        if (iequal(file, kCallsignPortraits[i])) return i + 9;
    for (int i = 0; i < 20; ++i)
        if (iequal(file, kCharacterPortraits[i])) return -i - 1;
    return 0;
}

void crew_message_post(int speaker, const char* text, const char* voice1, const char* voice2, int32_t duration,
                       int colour, int question) {
    // Every post is traced in the game log, also one the queue then drops.
    game_log_printf("crew message %d: %s\n", speaker, text ? text : "");
    if (speaker >= 1 && speaker <= 8 &&
        (!crew_on_station(kCrewOfficers + speaker) || (gamer && gamer->Career != 0))) {
        // No officer to say it. With the suit's radio alone nothing else can answer the player
        // on foot (there is no ship to report on): the answer reaches the strip as the player's
        // own line, without the officer's voice. Anywhere else the officer's message is dropped.
        if (!suit_radio_alone()) return;
        // The speaker changes before the name is looked up, so the line carries the player's name
        // and skips the officer tests below.
        speaker = 0;
        voice1 = voice2 = nullptr;
    }
    std::string name = speaker_name(speaker);
    if (name.size() > kSpeakerNameLimit) name.resize(kSpeakerNameLimit);
    // A gagged or unheard officer still leaves a trace in the player log, but no message is queued
    // and no voice is stored.
    if (speaker >= 1 && speaker <= 8 && (crew_gagged(kCrewOfficers + speaker) || !player_hears_officers())) {
        g_outputs.log(name.c_str(), text ? text : "");
        return;
    }
    auto* m = new CrewMessage;
    m->voiceFile[0] = voice_name(voice1);
    m->voiceFile[1] = voice_name(voice2);
    // The default delay of 5 multiplies by 6, so a duration of 500 gives (500 + 125) * 6 = 3750
    // ms. A duration of 0 must stay 0, because that marks a message that waits.
    m->timeLeft = duration ? (duration + 125) * (MessageDelay + 1) : 0;
    m->speaker = speaker;
    m->speakerName = std::move(name);
    // Control characters go; bytes 128-255 (accented letters) stay.
    for (const char* p = text ? text : ""; *p; ++p)
        if (static_cast<unsigned char>(*p) >= 32) m->text += *p;
    m->colour = static_cast<int16_t>(colour);
    m->question = static_cast<int16_t>(question);
    // Channel 0 takes everyone without a channel of their own, including a pilot who sits in none
    // of the first four fighters.
    int channel = 0;
    if (speaker >= 1 && speaker <= 8) {
        channel = speaker;
        m->flags = 2;
    } else if (speaker >= 9 && speaker <= 16) {
        // Speaker 11 is pilot slot 2; found in either seat of fighter index 1, the message goes to
        // channel 10.
        for (int k = 0; k < 4; ++k)
            if (fc_pilot_aboard(k) == speaker - 9 || fc_copilot_aboard(k) == speaker - 9) {
                channel = 9 + k;
                m->flags = 4;
                break;
            }
    }
    // The walk holds the address of a link rather than a node, so an empty channel, a place in the
    // middle and the tail are all inserted into the same way.
    CrewMessage** link = &MessageQueue[channel];
    // A waiting question jumps ahead of ordinary messages but never displaces the head. With
    // speakers -4, -3, -3, -7 queued, a question from -3 goes in before -7, after the lines that
    // lead up to it.
    if (channel == 0 && duration == 0 && question != 0 && *link) {
        // Behind the head and the run of the question's own speaker that directly follows it.
        link = &(*link)->next;
        while (*link && (*link)->speaker == speaker) link = &(*link)->next;
    } else {
        while (*link) link = &(*link)->next;
    }
    m->next = *link;
    *link = m;
    // Only an idle channel is given something to show; a message already showing is left alone.
    if (!MessageShown[channel]) MessageShown[channel] = MessageQueue[channel];
}

// Returns 0 only for a fighter number outside 1 to 16. Every other case returns 1, even if nothing
// was posted, so the result does not tell whether a pilot spoke.
int pilot_voice_message(int fighter, const char* spec) {
    game_log_printf("pilot %d: %s\n", fighter, spec ? spec : "");  // traced like every crew message
    if (fighter < 1 || fighter > 16) return 0;
    if (fleet_craft(fighter).in_service != kCraftOut) return 1;
    int n = 0, v = 0;
    // The spec is a message number and a count of variants. With "7,3" the letter is A, B or C,
    // and B gives the key PILOT_MSG07B.
    if (!spec || std::sscanf(spec, "%d,%d", &n, &v) != 2 || n <= 0 || v <= 0) return 1;
    const uint8_t seats[2] = {fc_pilot_aboard(fighter - 1), fc_copilot_aboard(fighter - 1)};
    bool can[2];
    for (int i = 0; i < 2; ++i) {
        const uint8_t s = seats[i];
        const int crew = s == kSeatPlayer ? 0 : kCrewPilots + s;
        // The seat test comes first, so an empty seat (255) is never used as a crew index. A
        // condition of 0, or -1 for nobody, rules the speaker out.
        can[i] = (s < 8 || s == kSeatPlayer) && crew_condition(crew) > 0 && !crew_gagged(crew);
    }
    int who;
    if (can[0] && can[1]) who = kvl::rand() % 2;
    else if (can[0]) who = 0;
    else if (can[1]) who = 1;
    else return 1;
    const char letter = static_cast<char>('A' + kvl::rand() % v);
    char key[32];
    std::snprintf(key, sizeof key, "PILOT_MSG%02d%c", n, letter);
    const uint8_t s = seats[who];
    // The player's own line is posted without a voice file, as pilot_voice_code has no code for
    // seat 253. Pilot slot 1 with the key above would get ZQV07BNI.WAV.
    if (s == kSeatPlayer) {
        crew_message_post(0, text_lookup(key), nullptr, nullptr, 500, 15, 0);
    } else {
        char voice[40];
        std::snprintf(voice, sizeof voice, "ZQV%02d%c%s.WAV", n, letter, pilot_voice_code(s));
        crew_message_post(s + 9, text_lookup(key), voice, nullptr, 500, 15, 0);
    }
    return 1;
}

int marine_find(int slot) {
    if (slot >= 17 && slot <= 48) return crew_riding_craft(slot);
    if (slot >= 49 && slot < kFleetCraftCount) return fleet_craft(slot).crew_index;
    return -1;
}

// Unlike pilot_voice_message, this returns 1 only when it reached the post, and 0 for every
// earlier exit.
int marine_voice_message(int slot, const char* spec) {
    if (slot < 0 || slot >= kFleetCraftCount || fleet_craft(slot).in_service != kCraftOut) return 0;
    int n = 0, v = 0;
    if (!spec || std::sscanf(spec, "%d,%d", &n, &v) != 2 || n <= 0 || v <= 0) return 0;
    const int who = marine_find(slot);
    if (who < 0) return 0;
    const char letter = static_cast<char>('A' + kvl::rand() % v);
    char key[32];
    std::snprintf(key, sizeof key, "MARINE_MSG%03d%c", n, letter);
    // The tests run from the highest group down, so the first lower bound reached decides;
    // reordering them would give the wrong letter.
    const char group = who >= kCrewIntruders && who < kCrewSlots ? 'I'
                     : who >= kCrewPrisoners ? 'C'
                     : who >= kCrewGuests    ? 'G'
                     : who >= kCrewMarines   ? 'M'
                     : who >= kCrewMedics    ? 'P'
                     : who >= kCrewFlightEngineers ? 'F'
                     : who >= kCrewSystemEngineers ? 'S'
                                                   : 0;
    char voice[40];
    // Message 12, variant A, from group P gives ZQV012AMP.WAV. The name without a group has no
    // suffix here; voice_name adds it when the message is posted.
    if (group) std::snprintf(voice, sizeof voice, "ZQV%03d%cM%c.WAV", n, letter, group);
    else std::snprintf(voice, sizeof voice, "ZQV%03d%cM", n, letter);
    crew_message_post(who, text_lookup(key), voice, nullptr, 500, 15, 0);
    return 1;
}

void message_log_add(const std::string& text) {
    // An empty string marks a free line, so adding an empty text to a log with room leaves it
    // unchanged.
    for (std::string& s : MessageLog)
        if (s.empty()) {
            s = text;
            return;
        }
    for (int i = 0; i + 1 < kMessageLogLines; ++i) MessageLog[i] = std::move(MessageLog[i + 1]);
    MessageLog[kMessageLogLines - 1] = text;
}

void crew_messages_reset() { crew_messages_free(); }

void crew_messages_free() {
    for (std::string& s : MessageLog) s.clear();
    for (int c = 0; c < kMessageChannels; ++c) {
        free_chain(MessageQueue[c]);
        // Both pointers are cleared together, as the shown message was a node of the chain just
        // deleted.
        MessageQueue[c] = MessageShown[c] = nullptr;
    }
    PendingQuestion = 0;
}
