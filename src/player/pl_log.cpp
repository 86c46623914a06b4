/*
 * Writes the debug log and turns game minutes into calendar and clock text. Each log call opens,
 * appends to and closes the file by itself, so no handle is kept between calls. The time texts
 * build on one another: a game time is the date text and the clock text of the same minute count.
 * Two small text helpers, for trimming and for checking integers, stand apart from both.
 */
#include "player/pl_log.h"

#include <cstdio>
#include <unistd.h>

#include "platform/file_open.h"

void debug_log_write(std::string_view text) {
    // Never through a link nor into a pipe; a log that cannot be had is gone without, once said.
    std::string why;
    int fd = -1;
    uint64_t size = 0;
    constexpr unsigned kFlags = plat::kLogFileFlags | plat::open_append;
    // The size is tested before the new text is added, so the log can pass 16384 bytes by one
    // message and is deleted on the next call.
    if (plat::file_open(kGeneralDebugLog, kFlags, &fd, &why, &size) == plat::FileOpen::ok && size > 16384) {
        ::close(fd);
        ::unlink(kGeneralDebugLog);
        plat::file_open(kGeneralDebugLog, kFlags, &fd, &why);
    }
    std::FILE* f = fd >= 0 ? ::fdopen(fd, "ab") : nullptr;
    if (!f) {
        // fdopen takes over the descriptor only when it succeeds; after a failure it must be
        // closed here.
        if (fd >= 0) ::close(fd);
        plat::file_refusal_report(kGeneralDebugLog, why + "; the game runs without it");
        return;
    }
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputc('\n', f);
    std::fclose(f);
}

namespace {

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

std::string calendar_date_text(uint32_t minutes) {
    int year = 3000;
    for (;;) {
        // Whole years are taken off first: 3000 is no leap year, so minute 525600 is 01/01/3001.
        const uint32_t length = leap_year(year) ? 527040u : 525600u;
        if (minutes < length) break;
        minutes -= length;
        ++year;
    }
    static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    uint32_t day = minutes / 1440;
    int month = 0;
    // Stops at December, which takes the days left over. Day 59 of 3000 loses 31 and 28, leaving 0
    // in month 2: 03/01/3000.
    while (month < 11) {
        const uint32_t days = static_cast<uint32_t>(kMonthDays[month] + (month == 1 && leap_year(year) ? 1 : 0));
        if (day < days) break;
        day -= days;
        ++month;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02u/%04d", month + 1, day + 1, year);
    return text;
}

std::string game_clock_text(uint32_t minutes) {
    const uint32_t m = minutes % 1440;
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u", m / 60, m % 60);
    return text;
}

std::string game_time_text(int32_t minutes) {
    const uint32_t m = minutes < 0 ? 0u : static_cast<uint32_t>(minutes);
    return calendar_date_text(m) + " " + game_clock_text(m);
}

int trim_trailing_blanks(char* buffer, int position) {
    while (position >= 0 && static_cast<int8_t>(buffer[position]) <= 32) buffer[position--] = 0;
    return position;
}

int integer_text_check(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') continue;
        if (i == 0 && (c == '+' || c == '-')) continue;
        return static_cast<int>(i);
    }
    return -1;
}
