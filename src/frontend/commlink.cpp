/*
 * Runs the commlink screen: a scrollable log with status and delete pages, or a single message
 * such as a death, a retirement or a verdict. CommlinkScreen turns CommlinkRequest into a page,
 * draws it, and waits in choice_wait while hot spot callbacks change pages through page_action.
 * The callbacks get only a spot, so page, position and wrapped lines live in the shared g_com. Log
 * text goes from commlink_log_read through commlink_wrap_entry into the line list, which the
 * paging functions walk. Message pages also apply their effect to the player record, and
 * commlink_exit_screen picks the next screen.
 */
#include "frontend/commlink.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "core/flight_state.h"
#include "core/game_config.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/random.h"
#include "frontend/fe_background.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_image.h"
#include "frontend/fe_roster.h"
#include "frontend/fe_screen.h"
#include "frontend/fe_widgets.h"
#include "frontend/frontend.h"
#include "platform/fs.h"
#include "player/crew_classes.h"
#include "player/pl_log.h"
#include "player/player.h"
#include "player/player_file.h"

namespace {

// Text area of the log page.
constexpr int kAreaTop = 80, kAreaLeft = 45, kAreaRows = 360, kAreaColumns = 550;
// Last column of both arrows: a picture 20 columns wide starts at 41 + 1 - 20 = 22.
constexpr int kArrowRight = 41;

struct CommlinkRun {
    int page = kComLog;
    int position = 0;
    size_t log_size = 0;
    TextLineList lines;
    int32_t exit_value = 0;  // a bound key's screen taken while a question waited
};
CommlinkRun g_com;

uint32_t grey() {
    set_colour_rgb(170, 170, 170);
    return 0;
}

// Either of systems 3 and 4 below a condition of 15 blanks the log page. Without a player nothing
// counts as broken.
bool commlink_broken() {
    return gamer && (gamer->GetSystemRecord(3).Condition() < 15 || gamer->GetSystemRecord(4).Condition() < 15);
}

int measure(std::string_view text) { return text_width(text); }

void log_load() {
    g_com.lines.Clear();
    g_com.log_size = 0;
    commlink_log_read(save_file_path(kCareerLogName), measure, g_com.lines, g_com.log_size);
}

int32_t page_action(int value);
int32_t arrow_callback(HotSpot spot) { return page_action(spot.value); }

// Replaces the hot spots of group 2, which hold what belongs to the current page; the tabs sit in
// group 1 and survive page changes. An arrow that cannot move is drawn as a plain picture with no
// hot spot. Down works only while the next page would have a first line to show.
void arrows_add() {
    hotspots_clear(2, true);
    if (commlink_broken()) return;
    const auto& a = frontend_pictures().arrows;
    const bool up = g_com.page == kComLog && g_com.position > 0;
    const bool down = g_com.page == kComLog && g_com.lines.Nth(commlink_next_page(g_com.lines, g_com.position));
    const ScreenImage& u = a[0][up ? 1 : 0];
    const ScreenImage& d = a[1][down ? 1 : 0];
    if (up) {
        if (HotSpot* h = image_button_add(u, 80, kArrowRight + 1 - u.columns, 2, 1, arrow_callback))
            h->flags |= kHotReturnResult;
    } else {
        DrawImage(u, 80, kArrowRight + 1 - u.columns, true);
    }
    if (down) {
        if (HotSpot* h = image_button_add(d, 100, kArrowRight + 1 - d.columns, 2, 2, arrow_callback))
            h->flags |= kHotReturnResult;
    } else {
        DrawImage(d, 100, kArrowRight + 1 - d.columns, true);
    }
}

void lines_draw() {
    if (commlink_broken()) return;
    background_restore(kAreaTop, kAreaLeft, kAreaRows, kAreaColumns);
    grey();
    int row = kAreaTop;
    // An entry that the page cannot end is left whole for the next page.
    const int end = commlink_next_page(g_com.lines, g_com.position);
    for (int i = 0; g_com.position + i < end; ++i) {
        const std::string* line = g_com.lines.Nth(g_com.position + i);
        if (!line) break;
        const bool empty = line->find_first_not_of(' ') == std::string::npos;
        if (!empty) DrawTextLeft(row, kAreaLeft, *line);
        row += empty ? 7 : 14;
    }
    game_log_printf("commlink log page at line %d of %d\n", g_com.position, g_com.lines.Count());
}

void log_page_show() {
    g_com.page = kComLog;
    lines_draw();
    arrows_add();
}

// The order matters: LogDateHeader runs after the old log is removed, and only then is the file
// read again, so lines and log_size match what is on disk.
void log_delete() {
    plat::fs_remove(save_file_path(kCareerLogName));
    g_com.lines.Clear();
    if (gamer) gamer->LogDateHeader();
    log_load();
    g_com.position = 0;
    log_page_show();
    game_log_printf("commlink log deleted\n");
}

// Serves both questions, the size warning and the delete request. Mere hovering also arrives here,
// hence the mouse button test. It returns 0 so that either answer stays on the commlink.
int32_t answer_callback(HotSpot spot, bool yes) {
    hover_highlight(spot);
    if (MouseButtonState != 1) return 0;
    hover_highlight_forget();
    hotspots_clear(2, true);
    // The delete question replaced the background with com-clr.bmp; the log page restores its text
    // area from the loaded picture, so com-log.bmp has to come back first.
    LoadScreenBackground("com-log.bmp");
    if (yes) log_delete();
    else log_page_show();
    return 0;
}

void question_buttons(int yes_row, int yes_column, int no_row, int no_column) {
    hotspots_clear(2, true);
    set_colour_rgb(255, 255, 255);
    if (HotSpot* h = AddTextButtonCentre(2, yes_row, yes_column, "YES", 1, [](HotSpot s) { return answer_callback(s, true); }))
        h->flags |= kHotHover | kHotReturnResult;
    if (HotSpot* h = AddTextButtonCentre(2, no_row, no_column, "NO", 0, [](HotSpot s) { return answer_callback(s, false); }))
        h->flags |= kHotHover | kHotReturnResult;
}

void size_warning_show() {
    g_com.page = kComSizeWarning;
    background_restore(kAreaTop, kAreaLeft, kAreaRows, kAreaColumns);
    grey();
    DrawTextCentre(190, 320, "WARNING: LOG FILE IS GETTING LARGE. DELETE IT?");
    question_buttons(210, 290, 210, 350);
    game_log_printf("commlink size warning shown (%zu bytes)\n", g_com.log_size);
}

void delete_question_show() {
    hover_highlight_forget();
    hotspots_clear(2, true);
    LoadScreenBackground("com-clr.bmp");
    g_com.page = kComClear;
    grey();
    DrawTextLeft(190, 240, "DELETE COMMLINK LOG?");
    question_buttons(190, 400, 190, 430);
    game_log_printf("commlink delete question shown\n");
}

void status_page_show() {
    hover_highlight_forget();
    hotspots_clear(2, true);
    LoadScreenBackground("com-sta.bmp");
    g_com.page = kComStatus;
    if (gamer) {
        StatisticsPanel(*gamer, 14, 0, 85, 26, 320);
        if (CasteHasMedals(*gamer)) StatisticsPanel(*gamer, 16, 0, 85, 344, 610);
        if (gamer->Career == 0 || gamer->Career >= 6) CrewStatisticsPanel(*gamer);
    }
    SelectFont(nullptr);
    game_log_printf("commlink status page shown\n");
}

// 1 page up, 2 page down, 3 and 4 one line up and down, 5 the log page, 6 the status page, 7
// the delete question, 8 back; the screen to leave for, or 0 to stay.
int32_t page_action(int value) {
    const int before = g_com.position;
    const bool was_log = g_com.page == kComLog;
    switch (value) {
    case 1: g_com.position = commlink_previous_page(g_com.lines, g_com.position); break;
    case 2:
        if (const int next = commlink_next_page(g_com.lines, g_com.position); g_com.lines.Nth(next))
            g_com.position = next;
        break;
    case 3: g_com.position = std::max(0, g_com.position - 1); break;
    case 4:
        // A step down needs a line just below the full page, so scrolling stops once the last line
        // is visible.
        if (g_com.lines.Nth(g_com.position + kComPageLines)) ++g_com.position;
        break;
    case 5:
        if (was_log) return 0;
        hover_highlight_forget();
        LoadScreenBackground("com-log.bmp");
        log_page_show();
        return 0;
    case 6:
        if (g_com.page != kComStatus) status_page_show();
        return 0;
    case 7:
        if (g_com.page != kComClear) delete_question_show();
        return 0;
    case 8: return ReturnScreen;
    default: return 0;
    }
    if (g_com.position != before || !was_log) log_page_show();
    return 0;
}

int32_t tab_callback(HotSpot spot) {
    hover_highlight(spot);
    // The spot covering the whole screen carries -1: it only keeps the highlight up to date and
    // selects nothing.
    if (spot.event == 0 || MouseButtonState != 1 || spot.value == -1) return 0;
    return page_action(spot.value);
}

void tabs_add() {
    if (HotSpot* s = AddRectHotSpot(0, 0, -1, -1, 1, -1, tab_callback)) s->flags |= kHotEveryPass;
    static const struct { int left, right, value; } kTabs[3] = {{52, 105, 5}, {106, 164, 6}, {165, 219, 7}};
    for (const auto& t : kTabs)
        if (HotSpot* s = AddRectHotSpot(427, t.left, 458, t.right, 1, t.value, tab_callback))
            s->flags |= kHotHover | kHotReturnResult;
}

int32_t exit_callback(HotSpot spot) {
    hover_highlight(spot);
    if (spot.event == 0 || MouseButtonState != 1 || spot.value == -1) return 0;
    return spot.value;
}

void message_page_show(int page) {
    g_com.page = page;
    grey();
    if (gamer) {
        // The texts are built before the effect is applied: an acquittal sets Violations to 0, and
        // the page must still show the count that was judged.
        for (const CommlinkText& t : commlink_message_texts(*gamer, page)) DrawTextLeft(t.row, t.column, t.text);
        commlink_message_apply(*gamer, page);
    }
    hotspots_clear(2, true);
    if (HotSpot* s = AddRectHotSpot(0, 0, -1, -1, 2, -1, exit_callback)) s->flags |= kHotEveryPass;
    // exit_callback returns 0 for no choice, so a ReturnScreen of 0 is replaced by the flight
    // screen to keep the button working.
    const int32_t back = ReturnScreen != 0 ? static_cast<int32_t>(ReturnScreen) : static_cast<int32_t>(kFeFlight);
    if (HotSpot* s = AddRectHotSpot(430, 50, 460, 220, 2, back, exit_callback)) s->flags |= kHotHover | kHotReturnResult;
    game_log_printf("commlink message page %d shown\n", page);
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string format1(const char* format, const std::string& value) {
    char text[256];
    std::snprintf(text, sizeof text, format, value.c_str());
    return text;
}

std::string number_text(const char* format, long value) {
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

int combat_kills(const PlayerRecord& p) {
    const auto* pilot = dynamic_cast<const PilotMember*>(p.GetCrewMember(0));
    return pilot ? pilot->CountCK : 0;
}

}  // namespace

// Gives null for any index outside the list; the paging code uses that as its test for the end of
// the text.
const std::string* TextLineList::Nth(int n) const {
    return n >= 0 && n < Count() ? &lines_[static_cast<size_t>(n)] : nullptr;
}

// Only the first letter selects the page, in either case. For T the digits after it are the
// sentence, so T5 gives 5 and a bare T gives 0. An empty request means the log, and game type 2
// turns D, K and R into the player's own pages. Any other letter ends in a GameExit exception.
int commlink_page_for_request(const std::string& request, int game_type, int* sentence) {
    if (sentence) *sentence = 0;
    if (request.empty()) return kComLog;
    switch (std::toupper(static_cast<unsigned char>(request[0]))) {
    case 'C': return kComClear;
    case 'D': case 'K': return game_type == 2 ? kComPlayerKilled : kComCommanderKilled;
    case 'M': return kComViolation;
    case 'R': return game_type == 2 ? kComScenarioDone : kComRetired;
    case 'S': return kComCaptured;
    case 'T':
        if (sentence) *sentence = std::atoi(request.c_str() + 1);
        return kComCourtMartial;
    default: break;
    }
    debug_log_write("COMMLINK: INVALID ARGUMENT!");
    throw GameExit("COMMLINK: INVALID ARGUMENT!\n", -1);
}

// Splits one entry into lines that fit limit, continued lines being indented by four blanks. With
// one unit per character and a limit of 10, ALPHA BRAVO CHARLIE becomes ALPHA, then BRAVO behind
// its indent, then CHARLI and E, because CHARLIE with the indent needs 11 and has no blank to cut
// at.
void commlink_wrap_entry(std::string_view entry, int limit, const std::function<int(std::string_view)>& width,
                         TextLineList& out) {
    std::string text(entry);
    size_t indent = 0;  // the continuation's four blanks are no place to cut
    for (;;) {
        if (width(text) <= limit) {
            out.Add(text);
            return;
        }
        // Ends as the length of the shortest prefix that does not fit. The whole text is already
        // known to be too wide, so the search may stop at its full length without measuring it
        // again.
        size_t too_wide = indent + 1;
        while (too_wide < text.size() && width(std::string_view(text).substr(0, too_wide)) <= limit) ++too_wide;
        // The blank may be the very character that did not fit, since the cut leaves it out.
        size_t cut = text.rfind(' ', too_wide - 1);
        // With no usable blank the word itself is split. At least one character beyond the indent
        // is taken, otherwise the loop would not get through the text.
        if (cut == std::string::npos || cut < indent || cut == 0) cut = std::max(indent + 1, too_wide - 1);
        out.Add(text.substr(0, cut));
        size_t rest = cut;
        while (rest < text.size() && text[rest] == ' ') ++rest;
        if (rest >= text.size()) return;
        text = "    " + text.substr(rest);
        indent = 4;
    }
}

// Entries end in a zero byte, and a last one without it still counts. size adds up whole entries
// with their terminators, while only the first kLogEntryMax characters are wrapped. Lines are
// appended to out, so the caller clears it first, as log_load does. A missing file just returns
// false; one that exists but cannot be read is also noted in the game log.
bool commlink_log_read(const std::string& path, const std::function<int(std::string_view)>& width,
                       TextLineList& out, size_t& size) {
    size = 0;
    std::string why;
    const auto bytes = file_read_whole(path, &why);
    if (!bytes) {
        if (plat::fs_exists(path)) game_log_printf("Cannot read the career log %s: %s\n", path.c_str(), why.c_str());
        return false;
    }
    std::string entry;
    auto finish = [&] {
        size += entry.size() + 1;
        commlink_wrap_entry(entry.substr(0, kLogEntryMax), kComLineWidth, width, out);
        entry.clear();
    };
    for (const uint8_t c : *bytes) {
        if (c == 0) finish();
        else entry.push_back(static_cast<char>(c));
    }
    if (!entry.empty()) finish();
    return true;
}

namespace {
// A missing line counts as blank, so the ends of the text also act as entry borders.
bool blank_line(const TextLineList& lines, int i) {
    const std::string* line = lines.Nth(i);
    return !line || line->find_first_not_of(' ') == std::string::npos;
}
}  // namespace

int commlink_next_page(const TextLineList& lines, int position) {
    const int next = position + kComPageLines;
    // A page break inside an entry (a text line on either side of it) moves back to the entry's
    // first line, its time and speaker line, unless the entry began on this page's first line.
    if (position < 0 || !lines.Nth(next) || blank_line(lines, next) || blank_line(lines, next - 1)) return next;
    int start = next;
    while (start > position && !blank_line(lines, start - 1)) --start;
    // An entry that reaches back to the page's first line cannot be moved whole; cutting it at
    // next keeps the result beyond position, which the walks in the functions below need in order
    // to end.
    return start > position ? start : next;
}

int commlink_previous_page(const TextLineList& lines, int position) {
    int page = 0;
    for (int next = commlink_next_page(lines, page); next < position; next = commlink_next_page(lines, page)) page = next;
    return page;
}

int commlink_last_page(const TextLineList& lines) {
    int position = 0;
    while (lines.Nth(commlink_next_page(lines, position))) position = commlink_next_page(lines, position);
    return position;
}

// The draw lies in 0 to 29. With 4 violations and a sentence of 3 the bar is 4 + 6 = 10, so 10 to
// 29 acquit; a bar of 30 or more cannot be reached. Above a sentence of 7 the result is fixed and
// no random number is used up.
int court_martial_verdict(int sentence, int violations) {
    if (sentence > 7) return kComGuilty;
    const int r = kvl::rand();
    return r * 30 / 32768 >= violations + 2 * sentence ? kComInnocent : kComGuilty;
}

// Each text is given as column, row and words. Personal pages add heading rows 135 and 150, which
// is why their subject stands at 165 instead of 135. Pages without an effect, such as the log, get
// an empty list.
std::vector<CommlinkText> commlink_message_texts(const PlayerRecord& p, int page) {
    std::vector<CommlinkText> out;
    const std::string name = p.Name;
    const bool requisitions = page == kComCommanderKilled || page == kComRetired || page == kComCaptured;
    const bool personal = page == kComViolation || page == kComGuilty || page == kComInnocent;
    if (!commlink_message_effect(page)) return out;
    if (requisitions || personal) {
        out.push_back({100, 90, "DATE/TIME:"});
        out.push_back({220, 90, game_time_text(p.GameClock)});
        out.push_back({100, 105, "FROM:"});
        out.push_back({220, 105, "COMMAND CENTER"});
        out.push_back({100, 120, "TO:"});
    }
    if (requisitions) out.push_back({220, 120, "REQUISITIONS"});
    if (personal) {
        out.push_back({220, 120, std::string(p.RankName()) + " " + name});
        out.push_back({100, 135, "LAST LOCATION:"});
        out.push_back({220, 135, p.Currentloc()});
        out.push_back({100, 150, "VIOLATIONS:"});
        out.push_back({220, 150, std::to_string(p.Violations)});
    }
    auto subject = [&](int row, const char* text) {
        out.push_back({100, row, "SUBJECT:"});
        out.push_back({220, row, text});
    };
    auto body = [&](int first, std::initializer_list<const char*> lines) {
        int row = first;
        for (const char* l : lines) {
            out.push_back({100, row, l});
            row += 15;
        }
    };
    auto scores = [&] {
        out.push_back({100, 195, number_text("EXPERIENCE POINTS: %ld", p.Experience)});
        out.push_back({100, 225, number_text("COMBAT KILLS: %ld", combat_kills(p))});
    };
    switch (page) {
    case kComCommanderKilled:
        subject(135, "KILLED IN ACTION");
        out.push_back({100, 165, format1("INTEL REPORTS THAT %s HAS BEEN KILLED IN ACTION.", name)});
        break;
    case kComPlayerKilled:
        subject(135, "KILLED IN ACTION");
        out.push_back({100, 165, "YOU HAVE BEEN KILLED IN ACTION"});
        scores();
        break;
    case kComScenarioDone:
        subject(135, "SCENARIO COMPLETED");
        out.push_back({100, 165, "CONGRATULATIONS ON COMPLETING THE SCENARIO!"});
        scores();
        break;
    case kComRetired:
        subject(135, "SCENARIO COMPLETION");
        out.push_back({100, 165, format1("CONGRATULATIONS %s ON COMPETING THE SCENARIO!.", name)});
        out.push_back({100, 180, "YOU ARE NOW RETIRED FROM ACTIVE DUTY"});
        break;
    case kComCaptured:
        subject(135, "COMMANDER CAPTURED");
        out.push_back({100, 165, format1("INTEL REPORTS THAT %s WAS CAPTURED WHEN INTRUDERS BOARDED HIS CRAFT.", name)});
        out.push_back({100, 180, format1("%s IS NOW OFFICIALLY MIA. NO FURTHER INTEL IS AVAILABLE.", name)});
        break;
    case kComViolation:
        subject(165, "RULES OF ENGAGEMENT VIOLATION");
        body(195, {"DUE TO NUMEROUS RULES OF ENGAGEMENT VIOLATIONS, YOU ARE",
                   "HEREBY ORDERED TO RETURN TO THE VIDEZO HQ STARSTATION",
                   "FOR COURT MARTIAL PROCEEDINGS.  FAILURE TO DO SO WILL RESULT",
                   "IN AN ROE DIRECTIVE 1436-0000A BEING ISSUED AGAINST YOU.",
                   "THIS WILL PERMIT YOUR CRAFT TO BE CAPTURED, FOLLOWED BY THE",
                   "ARREST OF YOU AND YOUR CREW. RESISTANCE MAY LEAD TO DESTRUCTION.",
                   "YOU HAVE SEVEN EARTH DAYS TO COMPLY WITH THIS ORDER."});
        break;
    case kComGuilty:
        subject(165, "COURTMARTIAL RESULTS");
        body(195, {"AFTER A SIGNIFICANT INVESTIGATION, THE COMMITTEE HAS FOUND",
                   "YOU GUILTY OF VIOLATING THE DIRECTIVES YOU HAVE SWORN TO OBEY."});
        body(240, {"IN THIS RESPECT, YOU ARE NOW RELIEVED OF YOUR COMMAND. YOUR",
                   "CREW WILL BE REASSIGNED TO OTHER OPERATION DUTIES AND SPECIAL",
                   "HEARINGS WILL BE SCHEDULED FOR YOUR OFFICERS."});
        break;
    case kComInnocent:
        subject(165, "COURTMARTIAL RESULTS");
        body(195, {"AFTER EVALUATING THE CIRCUMSTANCES SURROUNDING YOUR PREVIOUS",
                   "VIOLATIONS, THE COMMITTEE HAS FOUND YOU INNOCENT OF THE", "CHARGES BROUGHT AGAINST YOU."});
        body(255, {"ALL VIOLATIONS AGAINST YOU WILL BE CLEARED AND YOU ARE NOW",
                   "RE-INSTATED TO ACTIVE DUTY.  PLEASE RETURN TO YOUR ASSIGNED",
                   "SECTOR AND CONTINUE WITH YOUR DUTIES."});
        out.push_back({100, 315, format1("GOOD LUCK, %s.", p.RankName())});
        break;
    default: break;
    }
    return out;
}

// Each entry holds the log text, the new status with -1 to keep the old one, whether violations
// are cleared, and the exit argument. The objects are static, so the returned pointer stays valid;
// pages without a message give null.
const CommlinkEffect* commlink_message_effect(int page) {
    static const CommlinkEffect kKilled{"COMMANDER IS KIA", 2, false, 255};
    static const CommlinkEffect kPlayerKilled{"PLAYER IS KIA", 2, false, 255};
    static const CommlinkEffect kDone{"PLAYER IS RETIRED", 3, false, 255};
    static const CommlinkEffect kRetired{"COMMANDER IS RETIRED", 3, false, 255};
    static const CommlinkEffect kCaptured{"COMMANDER CAPTURED AND IS MIA", 4, false, 255};
    static const CommlinkEffect kViolation{"COMMANDER IS COURT-MARTIALED", -1, false, 0};
    static const CommlinkEffect kGuilty{"COURT-MARTIAL HEARING FOUND COMMANDER GUILTY", 5, false, 300};
    static const CommlinkEffect kInnocent{"COURT-MARTIAL HEARING FOUND COMMANDER INNOCENT", 0, true, 0};
    switch (page) {
    case kComCommanderKilled: return &kKilled;
    case kComPlayerKilled: return &kPlayerKilled;
    case kComScenarioDone: return &kDone;
    case kComRetired: return &kRetired;
    case kComCaptured: return &kCaptured;
    case kComViolation: return &kViolation;
    case kComGuilty: return &kGuilty;
    case kComInnocent: return &kInnocent;
    default: return nullptr;
    }
}

void commlink_message_apply(PlayerRecord& p, int page) {
    const CommlinkEffect* e = commlink_message_effect(page);
    if (!e) return;
    p.LogEntry("", e->log_text);
    if (e->status >= 0) p.Status = static_cast<uint16_t>(e->status);
    if (e->clear_violations) p.Violations = 0;
    // Here the exit argument counts only as zero or not: all messages but the violation order and
    // the acquittal store profile 99 in the configuration.
    if (e->exit_argument != 0) {
        game_config().SetPlayerProfile(99);
        game_config().Save();
    }
}

// page is the one showing when the screen is left, not the one first asked for. A result of -1
// makes CommlinkScreen leave ActiveScreen as it is.
int commlink_exit_screen(int page, int return_screen) {
    switch (page) {
    case kComLog: case kComViolation: case kComInnocent: case kComStatus: return return_screen;
    case kComCommanderKilled: case kComGuilty: case kComCaptured: case kComRetired: return kFeExit;
    default: return -1;
    }
}

int commlink_page() { return g_com.page; }

int CommlinkScreen() {
    int sentence = 0;
    g_com.page = commlink_page_for_request(upper(CommlinkRequest), gamer ? gamer->GameType : 0, &sentence);
    g_com.position = 0;
    g_com.exit_value = 0;
    hotspots_clear(1, true);
    hover_highlight_forget();
    LoadScreenBackground(g_com.page == kComLog ? "com-log.bmp" : "com-dead.bmp");
    const int32_t lock = icon_menu_lock(0);
    // Kept because log_delete and size_warning_show change g_com.page, while the tabs depend on
    // what was asked for.
    const int first = g_com.page;
    if (g_com.page == kComLog) {
        log_load();
        g_com.position = commlink_last_page(g_com.lines);
        if (g_com.log_size < kComLogWarnSize) log_page_show();
        else size_warning_show();
    } else if (g_com.page == kComClear) {
        log_delete();
    } else {
        // kComCourtMartial is only a request: it has no message of its own and must become a
        // verdict before the page is drawn.
        if (g_com.page == kComCourtMartial) g_com.page = court_martial_verdict(sentence, gamer ? gamer->Violations : 0);
        message_page_show(g_com.page);
    }
    if (first == kComLog || first == kComClear) {
        if (commlink_broken() && g_com.page != kComSizeWarning) {
            set_colour_rgb(170, 0, 0);
            DrawTextLeft(106, 50, "COMMLINK COMPUTER IS MALFUNCTIONING!");
        } else {
            tabs_add();
        }
    }
    game_log_printf("commlink shown, page %d\n", g_com.page);
    int32_t choice = choice_wait();
    screen_background_free();
    hotspots_clear(1, true);
    icon_menu_lock(lock);
    g_com.lines.Clear();
    // An empty request opens the log, so the next visit does not repeat this message.
    CommlinkRequest.clear();
    game_log_printf("commlink left with %d, page %d\n", choice, g_com.page);
    const int screen = commlink_exit_screen(g_com.page, ReturnScreen);
    if (screen >= 0) ActiveScreen = static_cast<uint16_t>(screen);
    if (screen == kFeExit) {
        FlightState = 2;
        return 0;
    }
    return choice;
}
