/*
 * Words the failure of a data file and either ends the game with it or queues a notice for the
 * player. data_file_fatal logs the text and then throws it, so control never returns to its
 * caller. Notices are written out at once and also kept in g_notices until notices_take empties
 * it.
 */
#include "core/data_error.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/language.h"
#include "platform/file_open.h"

std::string data_file_error_text(std::string_view file, std::string_view why) {
    std::string m = std::string(text_lookup("ERROR_LOADING")) + " " + std::string(file);
    if (!why.empty()) m += ": " + std::string(why);
    return m + "\n";
}

void data_file_fatal(std::string_view file, std::string_view why) {
    std::string m = data_file_error_text(file, why);
    game_log_printf("%s", m.c_str());
    GameExit e(m, 1);
    // Marks the text as already in the game log.
    e.logged = true;
    throw e;
}

namespace {
std::vector<std::string> g_notices;
}  // namespace

void file_refusal_report(std::string_view file, std::string_view why) { plat::file_refusal_report(file, why); }

void notice_post(std::string_view text) {
    // The explicit length is needed because a string_view need not end in a zero byte.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    game_log_printf("%.*s\n", static_cast<int>(text.size()), text.data());
    // The same file read twice before a screen showed it is told once.
    if (std::find(g_notices.begin(), g_notices.end(), text) == g_notices.end()) g_notices.emplace_back(text);
}

void notices_keep(size_t count) {
    // With 5 waiting and a count of 2, the newest 3 go; a count of 5 or more changes nothing.
    if (g_notices.size() > count) g_notices.resize(count);
}

const std::vector<std::string>& notices_waiting() { return g_notices; }

std::vector<std::string> notices_take() { return std::exchange(g_notices, {}); }
