// The commlink screen (screen 17). Opened by the player it shows the career log (newest page
// first), the status page with the service record, and the log's deletion. Opened by the game
// with a request letter in CommlinkRequest it shows an official message about the career instead
// (killed, captured, retired, a rules-of-engagement warning, a court martial's verdict); those
// pages write a career-log entry and change the player's Status. The rules (request letters, log
// wrapping and paging, the verdict, each message page's lines and effects) are plain functions,
// so tests read them without drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class PlayerRecord;

// An owned list of text lines: added at the end, read by position.
class TextLineList {
public:
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    // The n-th line; null past the end (or for a negative n).
    const std::string* Nth(int n) const;
    int Count() const { return static_cast<int>(lines_.size()); }
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

// The pages of the commlink screen (CommlinkState).
enum CommlinkPage : int {
    kComLog = 0,
    kComClear = 1,
    kComSizeWarning = 2,
    kComCommanderKilled = 5,
    kComViolation = 6,
    kComCourtMartial = 7,
    kComGuilty = 8,
    kComInnocent = 9,
    kComStatus = 12,
    kComPlayerKilled = 14,
    kComCaptured = 15,
    kComScenarioDone = 16,
    kComRetired = 17,
};

constexpr int kComPageLines = 24;
constexpr int kComLineWidth = 500;            // pixels of a log line
constexpr size_t kComLogWarnSize = 32768;     // bytes from which the size warning shows

// The page of a request text (its first letter; empty: the log). "T" also gives the sentence
// level, read from the rest of the text. Any other letter is fatal: "COMMLINK: INVALID
// ARGUMENT!" in the general debug log and exit code -1 (throws the game's exit).
int commlink_page_for_request(const std::string& request, int game_type, int* sentence);

// Cuts one log entry into display lines of at most `limit` pixels as `width` measures them: at
// the last blank before the first length that is too wide (without one, the longest part that
// fits); continuation lines start with four blanks and skip the blanks at the cut.
void commlink_wrap_entry(std::string_view entry, int limit, const std::function<int(std::string_view)>& width,
                         TextLineList& out);
// Reads the NUL-ended entries of a career log file into display lines; the log's size (each
// entry's length plus one). False (nothing added, size 0) when the file is missing or cannot be
// read (no plain file, too large: named in the game log).
bool commlink_log_read(const std::string& path, const std::function<int(std::string_view)>& width,
                       TextLineList& out, size_t& size);
// The first line of the page after the one that starts at `position`: 24 lines on, or, when
// that would break an entry (its time and speaker line and text lines, up to the blank line that
// ends it), that entry's first line, so the entry starts the next page whole; an entry that began
// on the page's first line is broken after 24 lines.
int commlink_next_page(const TextLineList& lines, int position);
// The page before the one at `position`: the last page start below it, counted from line 0.
int commlink_previous_page(const TextLineList& lines, int position);
// The position of the last full page: the page starts from line 0 while a line exists at the
// next page's start.
int commlink_last_page(const TextLineList& lines);

// The court martial's verdict: guilty (8) above sentence level 7; otherwise the game's generator
// draws r and the verdict is innocent (9) when r x 30 / 32768 reaches violations + 2 x sentence.
int court_martial_verdict(int sentence, int violations);

// One text of a message page, column first.
struct CommlinkText {
    int column, row;
    std::string text;
};
// What a message page does besides drawing: its career-log text, the Status it sets (-1 keeps
// it), whether it clears the violations, and its exit argument (non-zero: the career is over).
struct CommlinkEffect {
    const char* log_text;
    int status;
    bool clear_violations;
    int exit_argument;
};
// The texts of a message page (header and body); empty for a page that is no message.
std::vector<CommlinkText> commlink_message_texts(const PlayerRecord& player, int page);
// The effect of a message page; null for a page that is no message.
const CommlinkEffect* commlink_message_effect(int page);
// Applies a message page's effect to the player: the log entry, Status, the violations and, for
// a non-zero exit argument, the PlayerProfile setting 99 saved.
void commlink_message_apply(PlayerRecord& player, int page);
// The screen word after the page is left: the return screen for pages 0, 6, 9 and 12, 98 (the
// flight ends) for 5, 8, 15 and 17, -1 (unchanged) otherwise.
int commlink_exit_screen(int page, int return_screen);

// The page the screen ended on (tests and the log read it).
int commlink_page();

// Runs the screen; returns the next screen, or 0 with FlightState 2 after a page that ends the
// career.
int CommlinkScreen();
