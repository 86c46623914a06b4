// The career log "<home>\save\player.log": NUL-ended records, a date header ("[MM/DD/YYYY]",
// " ") once a day and an entry ("    hh:mm - title", "    text", " ") per event.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/game_config.h"
#include "platform/file_replace.h"
#include "platform/fs.h"
#include "player/cmdlist.h"
#include "player/crew_query.h"
#include "player/pl_log.h"
#include "player/player.h"
#include "player/player_file.h"

namespace {

uint32_t clock_of(const PlayerRecord& p) { return static_cast<uint32_t>(std::max(p.GameClock, 0)); }

std::vector<std::string> date_header(const PlayerRecord& p) {
    return {"[" + calendar_date_text(clock_of(p)) + "]", " "};
}

enum class Appended { ok, missing, refused };

// Appends the records, each cut to the longest record the player file reads back. Without create
// a log that reaches no file (missing, or a link that leads to none) is missing; a log that may not
// be written (a link that leads to no file, a read-only file, anything but a plain file) or cannot
// be is refused, untouched, the reason in why.
Appended log_append(const std::vector<std::string>& records, bool create, std::string* why) {
    const std::string name = save_file_path(kCareerLogName);
    std::FILE* f = plat::fs_append_fopen(name, create, why);
    if (!f) return !create && !plat::fs_file_size(name) ? Appended::missing : Appended::refused;
    for (const std::string& r : records) {
        const std::string record = r.substr(0, kLogEntryMax);
        std::fwrite(record.c_str(), 1, record.size() + 1, f);
    }
    const bool written = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !written) {
        *why = "it could not be written whole";
        return Appended::refused;
    }
    return Appended::ok;
}

// Records the log refused stay with the career: its player file takes them. The player is told
// once for as long as the log stays as it is.
void log_refused(PlayerRecord& p, const std::vector<std::string>& records, const std::string& why) {
    std::vector<std::string> kept;
    for (const std::string& r : records) kept.push_back(r.substr(0, kLogEntryMax));
    p.CareerLogKeep(kept);
    const int profile = game_config().GetPlayerProfile();
    const std::string own = profile >= 0 && profile <= 9 ? player_file_path(profile) : "the career's player file";
    const std::string name = save_file_path(kCareerLogName);
    career_file_refusal_tell(name, name + ": " + why +
                                       "; the career log's entries of this run did not reach it: they go into " + own +
                                       " when the career is saved");
}

}  // namespace

void PlayerRecord::LogDateHeader() {
    const std::vector<std::string> records = date_header(*this);
    if (std::string why; log_append(records, true, &why) == Appended::refused) log_refused(*this, records, why);
}

void PlayerRecord::LogEntry(const std::string& title, const std::string& text) {
    std::vector<std::string> records = {"    " + game_clock_text(clock_of(*this)) + " - " + title, "    " + text, " "};
    std::string why;
    Appended done = log_append(records, false, &why);
    if (done == Appended::missing) {
        // A new log starts with the day's header; so do the entries kept for a log that reaches no
        // file, unless the career keeps some already.
        std::vector<std::string> started = date_header(*this);
        started.insert(started.end(), records.begin(), records.end());
        done = log_append(started, true, &why);
        if (!CareerLogIsKept || CareerLogKept.empty()) records = std::move(started);
    }
    if (done == Appended::refused) log_refused(*this, records, why);
}

void PlayerRecord::LogCurrentCommand() {
    if (!Commands || !Commands->Current()) return;
    const CommandEntry& e = *Commands->Current();
    LogEntry(CrewName(e.Speaker), e.Text);
}

void player_log_entry(const char* speaker, const char* text) {
    if (gamer) gamer->LogEntry(speaker ? speaker : "", text ? text : "");
}
