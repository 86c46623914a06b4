#include "core/data_error.h"

#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/language.h"

std::string data_file_error_text(std::string_view file, std::string_view why) {
    std::string m = std::string(text_lookup("ERROR_LOADING")) + " " + std::string(file);
    if (!why.empty()) m += ": " + std::string(why);
    return m + "\n";
}

void data_file_fatal(std::string_view file, std::string_view why) {
    std::string m = data_file_error_text(file, why);
    game_log_printf("%s", m.c_str());
    throw GameExit(m, 1);
}
