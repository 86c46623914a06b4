// The flight saved game "save\player.sav": the whole simulated world (which regions are loaded,
// the cached routes, every region's rifts, surface references and objects, the event queue, the
// order and waypoint queues and the global state of the flight view, the object lists, the race
// relations, the visitors, the script states and the commlink) in one little-endian file.
// References between objects are written as an object number within a region and the region's
// index and are linked again once every object has been read.
//
// The file is outside input: every count, index, slot, kind, length and region reference is
// checked, and a bad one ends the program through GameExit with exit status 1 (the format error,
// with a dump of the next bytes in the game log); no save is written after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Writes the flight saved game under a temporary name and renames it over save\player.sav.
// Nothing (logged) when the profile slot lies outside 0..9, after a format error or while this
// run has loaded no world (savegame_world_loaded); an open or write failure is logged with the
// file name, leaves the old save as it was and returns false with the reason (naming the file)
// in error.
bool savegame_write(std::string* error = nullptr);
// Restores the world from save\player.sav (the caller has emptied it): true when a game was
// restored; false when there is no player record, no file, an empty file or a file of another
// format version (only the script states are cleared then).
bool savegame_read();

// The whole file of the current world (banner, version words, numbering, every section).
std::vector<uint8_t> savegame_image();
// Restores the world from a file's bytes; file names it in the log and the format error.
// False for an empty file or another format version; GameExit (status 1) for a damaged one.
bool savegame_restore(std::span<const uint8_t> bytes, const std::string& file);

// Reads a file's bytes through without touching the world: true when savegame_restore would
// restore them (or they are empty); false with the reason in error when the file is damaged, cut
// short or of another format version. The one thing it cannot judge is an AG event's generator,
// which only the scenario's own world holds.
bool savegame_check(std::span<const uint8_t> bytes, std::string* error);

// The format error: the text and a dump of the bytes from at (at most 20 lines of 16, each byte
// in hex, then the printable ones as characters, others as '.') go to the game log; then
// GameExit with exit status 1. Later savegame_write calls write nothing.
[[noreturn]] void savegame_format_error(const char* text, std::span<const uint8_t> bytes, size_t at);
// The dump lines of the format error.
std::string savegame_dump(std::span<const uint8_t> bytes, size_t at);
// After a format error (true) nothing more is saved; tests reset it.
bool& savegame_blocked();
// Whether a world is in memory: set when restart has built one, cleared when world_reset empties
// it. Without one no flight save is written.
bool& savegame_world_loaded();

// The fleet craft record of the file: 1824 bytes, the object image and the craft's own fields.
constexpr size_t kCraftRecordSize = 1824;
// The version text the banner names and the format version the reader takes.
constexpr const char* kSaveVersionText = "2.2.09.02";
constexpr int32_t kSaveFormatVersion = 2;
