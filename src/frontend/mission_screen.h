// The mission selection screen (screen 10) and the scenario descriptions. When the game asks for
// a scenario (MissionChoiceDue), the screen lists the description files ("*.des") that fit the
// player's career, or the training or instant-action files of a special mode, shows the chosen
// file's description and makes it the player's scenario on acceptance. Otherwise it opens on the
// description of the current scenario, from which the list can be reached and another scenario
// chosen. A description file is CR LF text: "[scenario]" with the title on the next non-empty
// line, "[description]" with the page's lines up to the next section (a tab moves the rest of
// the line to the next stop of 8 widths of "W").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class PlayerRecord;

// Set by the game when the player must choose a scenario; accepting a choice clears it.
extern uint8_t MissionChoiceDue;

constexpr int kScenarioPageEntries = 15;

// The title of a description file's text, or "Can't find [scenario]".
std::string ScenarioTitle(std::string_view text);
// The lines of the "[description]" section; false when the text has none.
bool ScenarioDescriptionLines(std::string_view text, std::vector<std::string>& lines);
// Where the pieces of a description line go: each tab moves the rest to the next stop of
// `stop` pixels counted from the start of the piece before it. Pairs of x offset and text.
std::vector<std::pair<int, std::string>> scenario_tab_pieces(std::string_view line, int stop,
                                                             const std::function<int(std::string_view)>& width);
// A title cut into the longest pieces whose width plus 85 fits in 600 pixels.
std::vector<std::string> scenario_title_pieces(std::string_view title,
                                               const std::function<int(std::string_view)>& width);

// The special mode of a player: 1 training academy, 2 instant action, else 0.
int scenario_special_mode(const PlayerRecord& player);
// The list's file pattern: "zqta*.des", "zqia*.des" in the special modes, "<prefix>_ZQ*.DES" for
// the commander and "<prefix>_ZQR*.DES" (roam files only) for the other careers.
std::string scenario_list_pattern(const PlayerRecord& player);
// The kind letter of a file name (the third character after the first underscore, upper-cased);
// 0 when the name has no underscore or is too short.
char scenario_kind_letter(std::string_view file);
// The game type a file is played as: 1 in a special mode, else 1 for a campaign ("C"), 0 for
// roam. A name without an underscore in a normal game is the fatal assertion "p != 0".
int scenario_game_type(std::string_view file, int special_mode);
// The list label of entry n: "TA %02d" and "IA %02d" for training and instant-action files (no
// underscore needed), else "CAMPAIGN" or "ROAM" (the assertion "p != 0" without an underscore).
std::string scenario_label(std::string_view file, int n, int special_mode);

struct ScenarioEntry {
    std::string file;   // as the library names it, extension included
    std::string title;
};
// The list state of the screen.
struct ScenarioListState {
    std::vector<ScenarioEntry> entries;
    int first = 0;        // first entry shown
    int marked = 0;
    int highlighted = -1;
    int chosen = -1;      // -1: nothing chosen yet
    int chosen_type = 0;
    int mode = 0;         // 1 choosing, 0 showing the current scenario
};
ScenarioListState& scenario_list_state();
// Builds the list from the library's matching files; the marked entry is the file named as the
// player's scenario (else the first whose name begins with it; else 0).
void ScenarioList(int library, const PlayerRecord& player);
// The first entry shown for a count and a mark: 0 for up to 14 files, else the mark, at most
// count - 15.
int scenario_first_shown(int count, int marked);
// The first entry shown after paging back (-1) or on (+1).
int scenario_page_move(int first, int direction);
// Makes a list entry the player's scenario: the name without its extension (cut to fit the
// record's 12-byte field), the game type, the rank; finances become the salary for the castes
// EARTHCOM, INSURGENT, MILITARY and POLICE.
void scenario_accept(PlayerRecord& player, const ScenarioEntry& entry, int game_type);
// Opens a description by name: as a plain file when the name is bare (no folder separator, no
// ".."), else (or when that fails) from the library. False when neither has it, and when the
// text is in UTF-16 (named with its reason on standard error and in the game log).
bool scenario_file_read(int library, const std::string& name, std::string& text);

// Draws the list page of scenario_list_state(): 15 entries from the first shown, each a label
// and its title (the marked entry white), "<More Scenarios>" above and below when there are
// more; "ERROR - NO SCENARIOS ARE AVAILABLE" without files.
void ScenarioListPage();
// Draws the description page of the chosen entry, or of the player's scenario while nothing is
// chosen, with the accept and back areas.
void ScenarioDescription();

// Runs the screen over a resource library; returns the next screen.
int MissionScreen(int library);
