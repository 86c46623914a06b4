// The fatal report of a data file the game cannot run without: the language text of
// "ERROR_LOADING" and the file name ("%s %s\n"), with the reason after a colon for a damaged
// file. Written to the game log; thrown as GameExit with exit status 1.
#pragma once

#include <string>
#include <string_view>

std::string data_file_error_text(std::string_view file, std::string_view why = {});
[[noreturn]] void data_file_fatal(std::string_view file, std::string_view why = {});
