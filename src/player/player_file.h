// The player file and the saved-game slot file. Both hold, in this order: the 4-byte check value
// (GetHash), a 32-byte title ("AUTOSAVE" in the player file), the player body (the 70139-byte
// record image, the command list, the check list, the compartment section, the crew section and
// the base markets), every entry of the career log each followed by a NUL, "<END OF LOG>" with its
// NUL, and the bytes of the flight saved game to the end of the file.
//   player file       <home>\save\player<P>.sgd
//   saved-game slot   <home>\save\player<P>.sg<S>
// A file is read whole and checked (check value, complete body, end marker) before anything of
// the current game changes; any damage refuses the whole file, except a stray byte where a list
// entry's marker belongs: that byte is skipped, the file loads, and the read that loads it writes
// "error loading COMLST" (CHKLST) once per stray byte to the general debug log. A file is written
// under a temporary name and renamed over the old one.
// A player file whose flight saved game would not restore still loads its career: the flight
// save is left out (save\player.sav deleted), the player is put at its launch base's dock, and a
// notice names the file. A saved-game slot with such a flight save is refused whole. A flight save
// or a career log that cannot be put back on disk (a link to no file, a read-only file) is kept in
// the record and in the profile's own file, never replaced by what the disk holds instead.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/bytes.h"

class PlayerRecord;

// The check value at the start of every player and saved-game file.
uint32_t GetHash();

// "<home>\save\<name>" (home folder "." when none is set).
std::string save_file_path(const std::string& name);
// The player file of a profile: "<home>\save\player<P>.sgd".
std::string player_file_path(int profile);
// A saved-game slot of a profile: "<home>\save\player<P>.sg<S>".
std::string saved_game_path(int profile, int slot);
inline constexpr const char* kCareerLogName = "player.log";
inline constexpr const char* kFlightSaveName = "player.sav";
inline constexpr const char* kLogEndMarker = "<END OF LOG>";
inline constexpr size_t kTitleBytes = 32;
inline constexpr size_t kLogEntryMax = 254;

// The title as stored: at most 25 characters, trailing blanks and control characters removed.
std::string saved_game_title(const std::string& title);

// The whole file for the record: check value, title, body, the career log and the flight saved
// game as they are on disk now. Empty, with the reason naming the file in error, when the log or
// the flight save is there but cannot be read (no plain file, too large). What the record keeps of
// a load that could not be put back stands in for the files on disk (PlayerRecord::FlightSaveKept,
// CareerLogKept); a saved game (saved_game) takes no flight save that would not restore.
std::optional<std::vector<uint8_t>> player_file_image(PlayerRecord& rec, const std::string& title, std::string* error,
                                                      bool saved_game = false);

// A checked file, ready to apply.
struct PlayerFileContents {
    std::string title;
    std::vector<uint8_t> body;               // the player body's bytes
    std::vector<std::string> log;            // career log entries
    std::vector<uint8_t> flight;             // the flight saved game's bytes
    // Why the flight saved game in the file would not restore (check_flight, with a checker
    // installed); empty when it would, or when there is none.
    std::string flight_error;
};
// Checks the bytes of a player or saved-game file; false with the reason in error when the check
// value differs, the body is incomplete or damaged, or the log has no end marker. With
// check_flight the flight saved game is read through by the installed checker as well; a flight
// save that would not restore leaves the file accepted with the reason in flight_error. Logs
// nothing.
bool player_file_parse(std::span<const uint8_t> bytes, PlayerFileContents& out, std::string* error,
                       bool check_flight = true);
// Reads a file and checks it; empty with the reason (naming the file) in error when it cannot be
// read or is refused.
std::optional<PlayerFileContents> player_file_load(const std::string& name, std::string* error, bool check_flight = true);
// Puts back the career log (deleted when it has no entry) and the flight saved game (deleted
// below 2 bytes), each whatever becomes of the other. What could not be written is named with the
// reason (the file's name first); empty when it was put back.
struct CareerFilesRestored {
    std::string log_error, flight_error;
};
CareerFilesRestored career_files_restore(const PlayerFileContents& contents);
// Tells the player of a career file (a Windows-style name) that could not be written or put back,
// text naming it and the reason: a notice (standard error, the game log and the next box) and the
// general debug log, once for as long as the file stays as it is.
void career_file_refusal_tell(const std::string& file, const std::string& text);
// Deletes save\player.sav and save\player.log: a new career starts with no world and no log.
void career_files_remove();
// Why a profile's player file, which is there, cannot be read (naming the file); empty when it
// reads or there is none.
std::string player_file_damage(int profile);

// Writes bytes whole under a temporary name and renames it over `name`; false (the old file
// kept, reason in error) when that fails.
bool file_write_whole(const std::string& name, std::span<const uint8_t> bytes, std::string* error);
// A whole file of at most plat::kPlayerFileLimit bytes; empty when it is missing, cannot be read,
// is no plain file (a pipe is never waited on) or is larger, with the reason in why.
std::optional<std::vector<uint8_t>> file_read_whole(const std::string& name, std::string* why = nullptr);

// Writes the flight saved game before a player file copies it (the shell installs its writer):
// false, with the reason naming the file in error, when it could not be written; the player or
// saved-game file is then not written either.
void player_file_set_flight_save_writer(bool (*writer)(std::string* error));
bool player_file_flight_save_write(std::string* error);
// Reads a flight saved game's bytes through without restoring them: true when they would
// restore, else false with the reason (the shell installs its checker; without one every flight
// save is taken as it is).
void player_file_set_flight_save_checker(bool (*checker)(std::span<const uint8_t>, std::string*));

// The player's name in a profile's player file; empty when the file is missing or refused, with
// the reason naming the file in error. Logs nothing.
std::optional<std::string> player_file_player_name(int profile, std::string* error = nullptr);
