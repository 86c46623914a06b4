#include "frontend/fe_pending.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/fs.h"
#include "player/pl_log.h"
#include "player/player.h"
#include "player/player_file.h"

// ---- stand-in until the career's rank and pay land: the rank thresholds and salaries ----
int career_rank_update(PlayerRecord& p) {
    const bool salaried = p.Caste == 0 || p.Caste == 1 || p.Caste == 2 || p.Caste == 6;
    if (!salaried || p.Career > 7) {
        p.Rank = 0;
        p.Salary = 0;
        return 0;
    }
    static const int32_t kCommander[4] = {25000, 50000, 100000, 200000};
    static const int32_t kOthers[4] = {15000, 50000, 75000, 100000};
    const int32_t* t = p.Career == 0 || p.Career >= 6 ? kCommander : kOthers;
    int rank = 0;
    while (rank < 4 && p.Experience >= t[rank]) ++rank;
    static const int32_t kCampaign[5] = {90000, 150000, 250000, 375000, 600000};
    static const int32_t kOther[5] = {75000, 125000, 200000, 300000, 500000};
    p.Rank = static_cast<uint16_t>(rank);
    p.Salary = p.GameType == 1 ? kCampaign[rank] : kOther[rank];
    return rank;
}

// ---- stand-in until the career log lands: its records appended to the file ----
namespace {
void career_log_append(const std::vector<std::string>& records, bool create) {
    const std::string name = save_file_path(kCareerLogName);
    if (!create && !plat::fs_exists(name)) return;
    std::string bytes;
    for (const std::string& r : records) bytes += r.substr(0, kLogEntryMax) + '\0';
    if (FILE* f = plat::fs_fopen(name, "ab")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}
uint32_t clock_of(const PlayerRecord& p) { return static_cast<uint32_t>(std::max(p.GameClock, 0)); }
}  // namespace

void career_log_date_header(const PlayerRecord& p) {
    career_log_append({"[" + calendar_date_text(clock_of(p)) + "]", " "}, true);
}

void career_log_entry(const PlayerRecord& p, const std::string& title, const std::string& text) {
    if (!plat::fs_exists(save_file_path(kCareerLogName))) career_log_date_header(p);
    career_log_append({"    " + game_clock_text(clock_of(p)) + " - " + title, "    " + text, " "}, false);
}
