// The player module's general debug log, kvlgendebug.log in the current folder. Every data-table
// loader reports its failures here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Appends the text and a line end to kvlgendebug.log; a log above 16384 bytes is deleted first.
// A log that cannot be opened is skipped without a message.
void debug_log_write(std::string_view text);

// The log's file name.
inline constexpr const char* kGeneralDebugLog = "kvlgendebug.log";

// Calendar texts of the game clock (minutes since 1 January 3000 00:00; years of 365 days, 366
// in leap years). "%02d/%02d/%04d" month, day, year.
std::string calendar_date_text(uint32_t minutes);
// "%02d:%02d" hour, minute of the day.
std::string game_clock_text(uint32_t minutes);
// "<date> <time>" of a game minute (negative minutes count as 0).
std::string game_time_text(int32_t minutes);

// From `position` down, while the byte there read as a signed 8-bit value is 32 or less
// (blanks, control characters and bytes 128-255), sets it to 0; returns the position of the
// last byte kept (-1 when all went).
int trim_trailing_blanks(char* buffer, int position);
// -1 when the text is an integer (digits with an optional leading '+' or '-'; the empty text
// counts as one), else the position of the first character that is not.
int integer_text_check(std::string_view text);
