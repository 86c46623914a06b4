/*
 * Lets the player pick a scenario or read the current one's description, and writes an accepted
 * choice into the player record. MissionScreen fills the shared g_list, shows the list or the
 * description, and waits; meanwhile the hot spot callbacks change g_list and redraw the pages.
 * Spots hold indices into g_list.entries, so the entries must stay put until the wait ends. Titles
 * and descriptions are sections of scenario text, and a description is looked for as a plain file
 * before the library.
 */
#include "frontend/mission_screen.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

#include "core/flight_state.h"
#include "core/data_error.h"
#include "core/game_log.h"
#include "frontend/fe_background.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_image.h"
#include "frontend/fe_screen.h"
#include "frontend/fe_widgets.h"
#include "frontend/frontend.h"
#include "platform/file_read.h"
#include "platform/fs.h"
#include "platform/text_lines.h"
#include "player/datatables.h"
#include "player/pl_fatal.h"
#include "player/pl_profile.h"
#include "player/player.h"
#include "resource/mfs.h"

// When nonzero, MissionScreen opens on the list and asks for the menu lock; accepting a chosen
// scenario clears it.
uint8_t MissionChoiceDue = 0;

namespace {

ScenarioListState g_list;
// Kept for the description page, which falls back to the front end's own library while this is
// zero.
int g_library = 0;

constexpr int kScenarioNameMax = 12;  // the record's field (a name of 12 fills it without a zero)

// A text shorter than the prefix compares unequal, so no length test is needed.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The CR LF lines of a text as the player module's line reader gives them.
std::vector<std::string> text_lines(std::string_view text) {
    std::istringstream in{std::string(text)};
    LineReader reader;
    reader.SetStream(&in);
    std::vector<std::string> out;
    while (const char* line = reader.ReadLine()) out.emplace_back(line);
    return out;
}

// Cuts at the last dot, so "A.B.des" gives "A.B"; a name without a dot is returned whole.
std::string stem_of(const std::string& file) {
    const size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// The view is copied to a string because strncasecmp needs a terminated text.
bool training_file(std::string_view f) { return strncasecmp(std::string(f).c_str(), "zqta", 4) == 0; }
bool instant_file(std::string_view f) { return strncasecmp(std::string(f).c_str(), "zqia", 4) == 0; }

int measure(std::string_view t) { return text_width(t); }

// ---- drawing ----

void title_draw(int entry, bool highlighted) {
    // This also absorbs the -1 that means "nothing highlighted", so callers may pass the old
    // highlight without testing it.
    if (entry < g_list.first || entry >= static_cast<int>(g_list.entries.size())) return;
    if (entry >= g_list.first + kScenarioPageEntries) return;
    int y = 80;
    // The row is found by adding up the wrapped lines of the titles above it: one title of one
    // line and one of two put the next at 80 + 17 * 3 = 131. ScenarioListPage must lay out its
    // rows by the same sums, or highlights land on the wrong title.
    for (int i = g_list.first; i < entry; ++i) y += 17 * static_cast<int>(scenario_title_pieces(g_list.entries[static_cast<size_t>(i)].title, measure).size());
    const bool marked = entry == g_list.marked;
    for (const std::string& piece : scenario_title_pieces(g_list.entries[static_cast<size_t>(entry)].title, measure)) {
        const int w = text_width(piece);
        const int c = marked ? 255 : 170;
        // A highlighted title is dark text on a filled box. Otherwise the background is put back
        // first, which removes an earlier box.
        if (highlighted) {
            fill_box(y - 2, 93, y + text_height() + 1, 95 + w + 1, c, c, c);
            set_colour_rgb(0, 0, 0);
        } else {
            background_restore(y - 2, 93, text_height() + 4, w + 4);
            set_colour_rgb(c, c, c);
        }
        DrawTextLeft(y, 95, piece);
        y += 17;
    }
}

int32_t entry_callback(HotSpot spot) {
    const int entry = spot.value;
    if (MouseButtonState != 1) {
        // Acting only on a change keeps the click from sounding on every pass over the same title.
        if (entry != g_list.highlighted) {
            ClickSound();
            const int before = g_list.highlighted;
            g_list.highlighted = entry;
            title_draw(before, false);
            title_draw(entry, true);
        }
        return 0;
    }
    // The mark lasts, so the entry is shown bright when the player returns to the list; chosen is
    // what the accept area takes.
    g_list.marked = entry;
    g_list.chosen = entry;
    g_list.chosen_type = scenario_game_type(g_list.entries[static_cast<size_t>(entry)].file,
                                            gamer ? scenario_special_mode(*gamer) : 0);
    game_log_printf("mission entry %d chosen: %s\n", entry, g_list.entries[static_cast<size_t>(entry)].file.c_str());
    ScenarioDescription();
    return 0;
}

int32_t more_callback(HotSpot spot) {
    if (spot.event == 0 || MouseButtonState != 1) return 0;
    // The value is -1 for the upper link and 1 for the lower. The page is redrawn at once, which
    // also replaces the spots.
    g_list.first = scenario_page_move(g_list.first, spot.value);
    ScenarioListPage();
    return 0;
}

// The screen to go to afterwards. The value one above it is reserved for the back area, so
// area_callback tells the two apart by number.
int32_t leave_value() { return ReturnScreen != 0 ? static_cast<int32_t>(ReturnScreen) : static_cast<int32_t>(kFeFlight); }

int32_t area_callback(HotSpot spot) {
    hover_highlight(spot);
    // The spot with value -1 covers the screen only to end highlights, so it stops here even when
    // clicked.
    if (spot.event == 0 || MouseButtonState != 1 || spot.value == -1) return 0;
    if (spot.value == leave_value() + 1) {
        hover_highlight_forget();
        ScenarioListPage();
        return 0;
    }
    // Without a chosen entry the player has only read the current description, so leaving changes
    // nothing in the record.
    if (gamer && g_list.chosen >= 0 && g_list.chosen < static_cast<int>(g_list.entries.size())) {
        scenario_accept(*gamer, g_list.entries[static_cast<size_t>(g_list.chosen)], g_list.chosen_type);
        MissionChoiceDue = 0;
        game_log_printf("mission accepted: %s, game type %d\n", gamer->ScenarioFile.c_str(), gamer->GameType);
    } else {
        game_log_printf("mission accepted: scenario unchanged\n");
    }
    return spot.value;
}

// BACK (to the list) and the every-pass spot that ends the areas' highlight: every description
// page has them, whether its file could be read or not.
void back_areas_add() {
    if (HotSpot* h = AddRectHotSpot(427, 137, 458, 221, 2, leave_value() + 1, area_callback))
        h->flags |= kHotHover | kHotReturnResult;
    if (HotSpot* h = AddRectHotSpot(0, 0, -1, -1, 2, -1, area_callback)) h->flags |= kHotEveryPass;
}

// A description that cannot be shown: the player reads a plain line (the file's name and what
// the reader missed go to the log) and keeps the way back to the list.
void description_missing(const std::string& name, const char* why, const char* shown) {
    DrawTextLeft(110, 80, shown);
    back_areas_add();
    game_log_printf("mission description: %s %s; shown: %s\n", why, name.c_str(), shown);
}

const char* background_name(bool lit) {
    const int mode = gamer ? scenario_special_mode(*gamer) : 0;
    static const char* const kNames[3][2] = {{"mis-back.bmp", "mis-on.bmp"}, {"ta-back.bmp", "ta-on.bmp"},
                                             {"ia-back.bmp", "ia-on.bmp"}};
    // The mode can only be 0, 1 or 2, as scenario_special_mode folds other values to 0, so it
    // indexes the rows directly.
    return kNames[mode][lit ? 1 : 0];
}

}  // namespace

void ScenarioListPage() {
    hover_highlight_forget();
    LoadScreenBackground(background_name(false));
    hotspots_clear(2, true);
    // The fresh page has no highlight drawn, so the old index must be forgotten or the first hover
    // over that same title would be ignored.
    g_list.highlighted = -1;
    const int count = static_cast<int>(g_list.entries.size());
    if (count == 0) {
        set_colour_rgb(170, 170, 170);
        DrawTextCentre(240, 320, "ERROR - NO SCENARIOS ARE AVAILABLE");
        game_log_printf("mission list: no scenarios\n");
        return;
    }
    const int special = gamer ? scenario_special_mode(*gamer) : 0;
    if (g_list.first > 0) {
        set_colour_rgb(255, 255, 255);
        AddTextButtonCentre(2, 63, 320, "<More Scenarios>", -1, more_callback);
    }
    int y = 80;
    // One past the last entry of this page, cut to the list's end.
    const int last = std::min(count, g_list.first + kScenarioPageEntries);
    for (int i = g_list.first; i < last; ++i) {
        const ScenarioEntry& e = g_list.entries[static_cast<size_t>(i)];
        const bool marked = i == g_list.marked;
        if (marked) set_colour_rgb(255, 255, 255);
        else set_colour_rgb(255, 255, 0);
        AddTextButtonRight(2, y, 80, scenario_label(e.file, i, special), i, entry_callback);
        // Each wrapped piece is its own spot with the same entry number, so any line of a long
        // title selects it. ScenarioTitle does not return an empty text, so every entry takes at
        // least one row.
        for (const std::string& piece : scenario_title_pieces(e.title, measure)) {
            const int c = marked ? 255 : 170;
            set_colour_rgb(c, c, c);
            if (HotSpot* h = AddTextButtonLeft(2, y, 95, piece, i, entry_callback)) h->flags |= kHotHover;
            y += 17;
        }
    }
    // This link follows the last title drawn, so its height varies with the wrapping.
    if (last < count) {
        set_colour_rgb(255, 255, 255);
        AddTextButtonCentre(2, y, 320, "<More Scenarios>", 1, more_callback);
    }
    game_log_printf("mission list page from %d of %d, marked %d\n", g_list.first, count, g_list.marked);
}

void ScenarioDescription() {
    hover_highlight_forget();
    // The lit picture goes with a screen that was opened for a choice, or with an entry already
    // picked.
    const bool lit = g_list.mode == 1 || g_list.chosen >= 0;
    LoadScreenBackground(background_name(lit));
    hotspots_clear(2, true);
    // The accept area is added before the file is read, so a scenario can be accepted even if its
    // description cannot be shown.
    if (HotSpot* h = AddRectHotSpot(427, 52, 458, 136, 2, leave_value(), area_callback))
        h->flags |= kHotHover | kHotReturnResult;
    std::string name;
    // Listed entries carry their extension, while the player record keeps a bare stem and needs it
    // added.
    if (g_list.chosen >= 0 && g_list.chosen < static_cast<int>(g_list.entries.size()))
        name = g_list.entries[static_cast<size_t>(g_list.chosen)].file;
    else if (gamer)
        name = gamer->ScenarioFile + ".des";
    std::string text;
    std::vector<std::string> lines;
    set_colour_rgb(170, 170, 170);
    if (!scenario_file_read(g_library ? g_library : frontend_library(), name, text)) {
        description_missing(name, "cannot open", "This scenario's description cannot be read.");
        return;
    }
    if (!ScenarioDescriptionLines(text, lines)) {
        description_missing(name, "no section in", "This scenario has no description.");
        return;
    }
    // Tab stops are eight widths of "W" apart.
    const int stop = 8 * text_width("W");
    int y = 80;
    for (const std::string& line : lines) {
        for (const auto& [x, piece] : scenario_tab_pieces(line, stop, measure)) DrawTextLeft(y, 40 + x, piece);
        y += 14;
    }
    back_areas_add();
    game_log_printf("mission description of %s shown: %zu lines\n", name.c_str(), lines.size());
}

namespace {

// The training academy and instant action play as a fresh interceptor pilot at the headquarters.
void special_mode_rebuild() {
    // The name is copied first because renewing the record would otherwise lose the scenario just
    // accepted.
    const std::string scenario = gamer->ScenarioFile;
    PlayerRecord& p = player_record_renew();
    p.AssetModel = "icmk2.3d";
    p.SetupNewPlayer(33);
    p.GameType = 2;
    p.AssetClass = "interceptor mk2";
    p.ScenarioFile = scenario;
    p.Craft = 0;
    p.DockLocation = "VIDEZOHQ";
    p.StartRegion = "XC1Z";
    // The fields above must be set before this restart and the save after it, so that both work
    // from the finished record.
    restart_player();
    save_player_profile();
    game_log_printf("mission: special mode player rebuilt for %s\n", scenario.c_str());
}

}  // namespace

ScenarioListState& scenario_list_state() { return g_list; }

// Takes the first line that is not blank between "[scenario]" and the next line starting with a
// bracket. Section names are case-sensitive, and only the first such section is tried; if it holds
// nothing, the fallback text is returned.
std::string ScenarioTitle(std::string_view text) {
    const std::vector<std::string> lines = text_lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!starts_with(lines[i], "[scenario]")) continue;
        for (size_t j = i + 1; j < lines.size() && !starts_with(lines[j], "["); ++j)
            if (lines[j].find_first_not_of(" \t") != std::string::npos) return lines[j];
        break;
    }
    return "Can't find [scenario]";
}

// Blank lines are kept, as they space the text. False means that there is no such section; an
// empty one returns true with no lines.
bool ScenarioDescriptionLines(std::string_view text, std::vector<std::string>& out) {
    out.clear();
    const std::vector<std::string> lines = text_lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!starts_with(lines[i], "[description]")) continue;
        for (size_t j = i + 1; j < lines.size() && !starts_with(lines[j], "["); ++j) out.push_back(lines[j]);
        return true;
    }
    return false;
}

// Splits a line at its tabs and gives each piece with its offset. Empty pieces are left out but
// still move the offset, so leading tabs indent.
std::vector<std::pair<int, std::string>> scenario_tab_pieces(std::string_view line, int stop,
                                                             const std::function<int(std::string_view)>& width) {
    std::vector<std::pair<int, std::string>> out;
    int x = 0;
    for (;;) {
        const size_t tab = line.find('\t');
        const std::string_view piece = line.substr(0, tab);
        if (!piece.empty()) out.emplace_back(x, std::string(piece));
        if (tab == std::string_view::npos) break;
        // Moves to the next stop beyond the piece. With stops of 80, a width of 100 advances 160,
        // and a width of exactly 80 also advances 160, so neighbours never touch. A stop of zero
        // or less falls back to the bare width and avoids dividing by zero.
        x += stop > 0 ? (width(piece) / stop + 1) * stop : width(piece);
        line.remove_prefix(tab + 1);
    }
    return out;
}

// Breaks by character, not by word, keeping each piece to a width of 515 so that it ends by 600.
// At least one character is taken each time, so the loop ends even if a single character is too
// wide.
std::vector<std::string> scenario_title_pieces(std::string_view title,
                                               const std::function<int(std::string_view)>& width) {
    std::vector<std::string> out;
    while (!title.empty()) {
        size_t n = 1;
        while (n < title.size() && width(title.substr(0, n + 1)) + 85 <= 600) ++n;
        out.emplace_back(title.substr(0, n));
        title.remove_prefix(n);
    }
    return out;
}

int scenario_special_mode(const PlayerRecord& p) { return p.ArcadeMode == 1 || p.ArcadeMode == 2 ? p.ArcadeMode : 0; }

std::string scenario_list_pattern(const PlayerRecord& p) {
    switch (scenario_special_mode(p)) {
    case 1: return "zqta*.des";
    case 2: return "zqia*.des";
    default: break;
    }
    // Career 0 matches all the "_ZQ" files of its prefix; other careers get only those with an R
    // after it.
    return std::string(scenario_prefix(p.Career)) + (p.Career == 0 ? "_ZQ*.DES" : "_ZQR*.DES");
}

// The letter is the third character after the first underscore, in upper case: "AB_ZQc1.DES" gives
// 'C'. A name that is too short or has no underscore gives 0.
char scenario_kind_letter(std::string_view file) {
    const size_t u = file.find('_');
    if (u == std::string_view::npos || u + 3 >= file.size()) return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(file[u + 3])));
}

int scenario_game_type(std::string_view file, int special_mode) {
    // The special modes are settled first, since names such as "zqta" files need no underscore and
    // would fail the test below.
    if (special_mode != 0) return 1;
    if (file.find('_') == std::string_view::npos) throw assertion_failed_error("p != 0");
    return scenario_kind_letter(file) == 'C' ? 1 : 0;
}

// The number is the entry's place in the list, so the fourth training file reads "TA 03".
std::string scenario_label(std::string_view file, int n, int special_mode) {
    char text[16];
    if (training_file(file) || instant_file(file)) {
        std::snprintf(text, sizeof text, "%s %02d", training_file(file) ? "TA" : "IA", n);
        return text;
    }
    return scenario_game_type(file, special_mode) == 1 && special_mode == 0 ? "CAMPAIGN" : "ROAM";
}

// Rebuilds the list and marks the player's current scenario, so the page opens on it.
void ScenarioList(int library, const PlayerRecord& p) {
    g_list.entries.clear();
    g_list.marked = 0;
    g_list.highlighted = -1;
    g_list.chosen = -1;
    const std::string pattern = scenario_list_pattern(p);
    int exact = -1, prefix = -1;
    for (const char* f = MFSfindfirst(library, pattern.c_str()); f; f = MFSfindnext(library)) {
        ScenarioEntry e;
        e.file = f;
        // The size from the entry is passed on with the data, so the title is read without relying
        // on a terminating zero.
        ResourceEntry* entry = MFSstat(library, f);
        const uint8_t* data = entry ? MFSread(library, entry) : nullptr;
        e.title = data ? ScenarioTitle(std::string_view(reinterpret_cast<const char*>(data), entry->size))
                       : "Can't find [scenario]";
        const int index = static_cast<int>(g_list.entries.size());
        // An empty name has to be kept out, as a prefix of length zero would match every file.
        if (!p.ScenarioFile.empty()) {
            if (exact < 0 && strcasecmp(stem_of(e.file).c_str(), p.ScenarioFile.c_str()) == 0) exact = index;
            // The prefix match catches names that scenario_accept cut to 12 characters: a stem of
            // 13 no longer matches exactly but still begins with the stored name.
            if (prefix < 0 && strncasecmp(e.file.c_str(), p.ScenarioFile.c_str(), p.ScenarioFile.size()) == 0)
                prefix = index;
        }
        g_list.entries.push_back(std::move(e));
    }
    g_list.marked = exact >= 0 ? exact : prefix >= 0 ? prefix : 0;
    g_list.first = scenario_first_shown(static_cast<int>(g_list.entries.size()), g_list.marked);
}

// A long list opens at the marked entry, but is pulled back near the end so that the page stays
// full.
int scenario_first_shown(int count, int marked) {
    if (count <= 14) return 0;
    return std::max(0, std::min(marked, count - kScenarioPageEntries));
}

int scenario_page_move(int first, int direction) {
    // Going back from any start below 16 lands on the first entry, so no negative start is
    // produced.
    if (direction < 0) return first < 16 ? 0 : first - kScenarioPageEntries;
    // There is no upper bound here; the forward link is offered only while entries remain below
    // the page.
    return first + kScenarioPageEntries;
}

// Writes the choice into the record. The finances of castes 0, 1, 2 and 6 are set to their salary,
// replacing what they had; others keep theirs. The salary is read after UpdateRank, and that order
// should be kept.
void scenario_accept(PlayerRecord& p, const ScenarioEntry& entry, int game_type) {
    p.ScenarioFile = stem_of(entry.file).substr(0, kScenarioNameMax);
    p.GameType = static_cast<uint16_t>(game_type);
    p.UpdateRank();
    if (p.Caste == 0 || p.Caste == 1 || p.Caste == 2 || p.Caste == 6) p.Finances = p.Salary;
}

namespace {

// A text in UTF-16 would read as no section: it is named instead.
bool utf16_refused(const std::string& name, const std::string& text) {
    if (!plat::text_is_utf16(text)) return false;
    file_refusal_report(name, plat::kUtf16Refused);
    return true;
}

}  // namespace

bool scenario_file_read(int library, const std::string& name, std::string& text) {
    // Only a bare file name may be read from the disk: separators, a colon or ".." send the
    // request straight to the library.
    const bool bare = !name.empty() && name.find_first_of("\\/:") == std::string::npos &&
                      name.find("..") == std::string::npos;
    if (bare) {
        std::string why;
        const plat::FileRead read = plat::fs_read_plain_file(name, plat::kMissionTextLimit, text, &why);
        if (read == plat::FileRead::ok) return !utf16_refused(name, text);
        // Only a missing file falls through to the library. One that exists but cannot be read is
        // reported and refused, so the library's copy does not quietly take its place.
        if (read != plat::FileRead::missing) {
            file_refusal_report(name, why);
            return false;
        }
    }
    ResourceEntry* entry = MFSstat(library, name.c_str());
    const uint8_t* data = entry ? MFSread(library, entry) : nullptr;
    if (!data) return false;
    text.assign(reinterpret_cast<const char*>(data), entry->size);
    return !utf16_refused(name, text);
}

int MissionScreen(int library) {
    g_library = library;
    // Taken before the wait, because accepting a scenario clears the global while the code after
    // the wait still has to know how the screen was opened.
    const bool due = MissionChoiceDue != 0;
    g_list.highlighted = -1;
    hotspots_clear(1, true);
    hover_highlight_forget();
    if (gamer) ScenarioList(library, *gamer);
    else g_list = ScenarioListState{};
    // The previous lock is kept and put back after the wait.
    const int32_t lock = icon_menu_lock(due ? 1 : 0);
    g_list.mode = due ? 1 : 0;
    if (due) ScenarioListPage();
    else ScenarioDescription();
    game_log_printf("mission screen shown, mode %d\n", g_list.mode);
    const int32_t choice = choice_wait();
    g_list.entries.clear();
    icon_menu_lock(lock);
    hotspots_clear(1, true);
    ReturnScreen = ActiveScreen;
    // Only a visit that was opened for a choice rebuilds the player; reading a description in a
    // special mode leaves the record alone.
    if (due && gamer && scenario_special_mode(*gamer) != 0) special_mode_rebuild();
    location_kind_set(location_kind());
    game_log_printf("mission screen left with %d\n", choice);
    return choice;
}
