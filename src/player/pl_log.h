// The player module's general debug log, kvlgendebug.log in the current folder. Every data-table
// loader reports its failures here.
#pragma once

#include <string_view>

// Appends the text and a line end to kvlgendebug.log; a log above 16384 bytes is deleted first.
// A log that cannot be opened is skipped without a message.
void debug_log_write(std::string_view text);

// The log's file name.
inline constexpr const char* kGeneralDebugLog = "kvlgendebug.log";
