// The command list (crew reports waiting to be spoken) and the check list (reports already
// given), with their stream forms inside the player file:
//   command list: for each stored entry '~', id (int16), speaker (uint8), then text, voice 1 and
//   voice 2 each as a length byte (0..127; 0: missing) and that many bytes; then '#'.
//   check list: for each check '~' and three int16; then '#'.
// An entry with id 9999, speaker 255 or no text is not stored. Each loaded entry goes to the head
// of its list, so a list comes back in the reverse of its saved order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "player/cursor_list.h"

inline constexpr int16_t kNoMessage = 9999;
inline constexpr uint8_t kNoSpeaker = 255;
// Longest text a stored entry keeps (its length byte is read as a signed number).
inline constexpr size_t kCommandTextMax = 127;

class CommandEntry {
public:
    CommandEntry() = default;
    // Copies each text that is present and not empty; the others stay missing (empty).
    CommandEntry(int16_t id, uint8_t speaker, const char* text, const char* voice1, const char* voice2);
    virtual ~CommandEntry() = default;

    // Id 9999, speaker 255 or no text: such an entry is not stored.
    bool IsEmpty() const { return Id == kNoMessage || Speaker == kNoSpeaker || Text.empty(); }
    // Marker and fields, each text cut to 127 bytes; nothing for an empty entry.
    void Write(plat::ByteWriter& out) const;
    // The fields after the marker, replacing the texts. False (reason in error) when the stream
    // ends inside the entry or a length byte is above 127: the file is damaged.
    bool Read(plat::ByteReader& in, std::string* error);

    int16_t Id = kNoMessage;       // message number
    uint8_t Speaker = kNoSpeaker;  // 0 the commander, 1..8 the officers, 9..16 the pilots
    std::string Text;              // empty: missing
    std::string Voice1;            // voice file names without extension
    std::string Voice2;
};

class CheckEntry {
public:
    CheckEntry() = default;
    CheckEntry(int16_t a, int16_t b, int16_t c) : A(a), B(b), C(c) {}
    bool Matches(int16_t a, int16_t b, int16_t c) const { return A == a && B == b && C == c; }
    void Write(plat::ByteWriter& out) const;  // marker and the three values
    bool Read(plat::ByteReader& in, std::string* error);

    int16_t A = 0, B = 0, C = 0;
};

using CommandList = CursorList<CommandEntry>;
using CheckList = CursorList<CheckEntry>;

// The list from head to tail, then '#'.
void command_list_write(const CommandList& list, plat::ByteWriter& out);
void check_list_write(const CheckList& list, plat::ByteWriter& out);
// Reads entries up to '#' or the end of the stream, each put at the head of the list. A stray
// byte where a marker belongs is skipped and, with log_stray, writes "error loading COMLST"
// (CHKLST) to the general debug log; reading goes on. False (reason in error, list unchanged)
// when an entry is damaged.
bool command_list_read(CommandList& list, plat::ByteReader& in, std::string* error = nullptr, bool log_stray = true);
bool check_list_read(CheckList& list, plat::ByteReader& in, std::string* error = nullptr, bool log_stray = true);

// The predicate text with its first "%s" replaced by the subject (no other conversion), cut to
// 255 characters.
std::string pair_text(std::string_view predicate, std::string_view subject);
