// The career log "<home>\save\player.log": NUL-ended records, a date header ("[MM/DD/YYYY]",
// " ") once a day and an entry ("    hh:mm - title", "    text", " ") per event.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_read.h"
#include "player/cmdlist.h"
#include "player/crew_query.h"
#include "player/pl_log.h"
#include "player/player.h"
#include "player/player_file.h"

namespace {

uint32_t clock_of(const PlayerRecord& p) { return static_cast<uint32_t>(std::max(p.GameClock, 0)); }

// Appends the records, each cut to the longest record the player file reads back; false when
// the log cannot be opened in that mode ("ab" creates it, "r+b" does not).
bool log_append(const std::vector<std::string>& records, bool create) {
    const std::string name = save_file_path(kCareerLogName);
    // Only into a plain file: a pipe or a device in its place is never written to or waited on.
    std::FILE* f = plat::fs_fopen_plain(name, create ? "ab" : "r+b", nullptr);
    if (!f) return false;
    std::fseek(f, 0, SEEK_END);
    for (const std::string& r : records) {
        const std::string record = r.substr(0, kLogEntryMax);
        std::fwrite(record.c_str(), 1, record.size() + 1, f);
    }
    std::fclose(f);
    return true;
}

}  // namespace

void PlayerRecord::LogDateHeader() { log_append({"[" + calendar_date_text(clock_of(*this)) + "]", " "}, true); }

void PlayerRecord::LogEntry(const std::string& title, const std::string& text) {
    const std::vector<std::string> records = {"    " + game_clock_text(clock_of(*this)) + " - " + title,
                                              "    " + text, " "};
    if (log_append(records, false)) return;
    LogDateHeader();
    log_append(records, false);
}

void PlayerRecord::LogCurrentCommand() {
    if (!Commands || !Commands->Current()) return;
    const CommandEntry& e = *Commands->Current();
    LogEntry(CrewName(e.Speaker), e.Text);
}

void player_log_entry(const char* speaker, const char* text) {
    if (gamer) gamer->LogEntry(speaker ? speaker : "", text ? text : "");
}
