// Stand-ins for player-record services the management screens need before their owning code
// lands. Each keeps the least behaviour its callers rely on; the player record's own
// UpdateRank, LogDateHeader and LogEntry replace them (and this file goes) when the career's
// rank and pay and the career log are built.
#pragma once

#include <string>

class PlayerRecord;

// Rank and Salary from Experience, Career and GameType (castes without ranks: 0 and 0); the rank.
int career_rank_update(PlayerRecord& player);
// Appends the date header of the game clock to the career log "<home>\save\player.log".
void career_log_date_header(const PlayerRecord& player);
// Appends an entry: the time of the game clock and the title, then the text, each record
// NUL-terminated (the date header first when the log does not exist yet).
void career_log_entry(const PlayerRecord& player, const std::string& title, const std::string& text);
