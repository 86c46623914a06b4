// The fatal report of a data file the game cannot run without: the language text of
// "ERROR_LOADING" and the file name ("%s %s\n"), with the reason after a colon for a damaged
// file. Written to the game log; thrown as GameExit with exit status 1.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

std::string data_file_error_text(std::string_view file, std::string_view why = {});
[[noreturn]] void data_file_fatal(std::string_view file, std::string_view why = {});

// A file the game refused, or could not write, as one line "<file>: <reason>": to standard error
// and to the game log whenever it is open, at any level; the same line once while the file stays
// as it is (told again when it is refused anew after being mended).
void file_refusal_report(std::string_view file, std::string_view why);
// A message for the player about a refused or unwritten file: reported as above, then kept
// until a screen shows it (the main menu while it is open; the management screens in a box
// before the first screen they open). A text already waiting is not kept twice.
void notice_post(std::string_view text);
const std::vector<std::string>& notices_waiting();
// The waiting messages, oldest first; none wait afterwards.
std::vector<std::string> notices_take();
// Drops the messages posted after the first `count` (already reported, not to be shown).
void notices_keep(size_t count);
