/*
 * Builds seven constant tables of screen rectangles at compile time and finds the row under a
 * point. Small templates append the rows that several tables share, so the order of calls in a
 * table's builder is also its order of precedence. The hit test walks a table from its first row
 * to its end row, skips rows whose flags or type do not suit the caller's context, scales the rest
 * to the screen and returns the first that holds the point. Nothing here changes at run time, so a
 * returned row pointer stays valid for the whole program.
 */
#include "hud/hud_layout.h"

#include <cstddef>

namespace {

// A table under construction (constant-evaluated below).
template <size_t N>
struct Table {
    // Unwritten rows have type 0, which is a plain row and not an end, so a walk stops only at a
    // row that end() wrote.
    HudLayoutEntry rows[N]{};
    // Rows written so far, and the index of the next one. A write past N does not compile, because
    // the tables are evaluated as constants.
    int n = 0;
    constexpr void row(int32_t type, int32_t id, int32_t x0, int32_t y0, int32_t x1, int32_t h, int32_t flags,
                       const char* help) {
        rows[n++] = HudLayoutEntry{type, id, x0, y0, x1, h, flags, help};
    }
    // Has to be the last call of a builder: hud_layout_rows and hud_layout_hit take no length and
    // stop at this type, so rows added after it are never reached.
    constexpr void end() { rows[n++] = HudLayoutEntry{kHudRowEnd, 0, 0, 0, 0, 0, 0, nullptr}; }
    // A grid of slot boxes left of a control button whose top is at y: four rows 10 apart, 9
    // high, filled column by column from the button leftwards.
    constexpr void boxes(int32_t type, int32_t first_id, int count, int32_t top, int32_t flags) {
        // Eight columns of four limit count to 32. The widths vary from column to column, so the
        // edges are listed and not computed. For the fighters (first_id 53, top 220) i = 5 gives
        // id 58 in column 1, row 1: x 573..581, y 230..239.
        constexpr int32_t cols[8][2] = {{586, 594}, {573, 581}, {559, 568}, {546, 555},
                                        {532, 542}, {519, 529}, {506, 516}, {493, 503}};
        // Both bounds of a row are inclusive, so a height of 9 on a pitch of 10 keeps neighbouring
        // boxes from sharing an edge in reference units.
        for (int i = 0; i < count; ++i)
            row(type, first_id + i, cols[i / 4][0], top + 10 * (i % 4), cols[i / 4][1], 9, flags, nullptr);
    }
};

// ---- Help texts shared by several tables ----
constexpr const char* kHelpShield = " Shield Level ";
constexpr const char* kHelpHyper = " HyperDrive System Recharge timer ";
constexpr const char* kHelpGun = " Main Gun Charge Level ";
constexpr const char* kHelpSpeed = " Speed Control ";
constexpr const char* kHelpHsd = " Hyperion Subspace Device ";
constexpr const char* kHelpEmd = " Electromagnetic Disruptor ";
constexpr const char* kHelpAuto = " AutoPilot ";
constexpr const char* kHelpTractor = " Tractor Beam ";
constexpr const char* kHelpWeapons = " Weapons Control ";
constexpr const char* kHelpCommlink = " Commlink ";
constexpr const char* kHelpDiagnostics = " Diagnostics Menu ";
constexpr const char* kHelpOrders = " Craft Orders/Status ";
constexpr const char* kHelpCrew = " Crew Control ";
constexpr const char* kHelpCargo = " Cargo Control ";

// Left gauge column: rows 20 high from y 112, x 1..40.
constexpr int32_t gauge_y(int row) { return 112 + 20 * row; }

// The three displays, their select buttons and their mode and page buttons. The smaller craft
// show "(N/A)" rows for the pages they lack.
template <size_t N>
constexpr void display_buttons(Table<N>& t, bool command) {
    constexpr const char* scan_help[4] = {" Space Targets ", " Air Targets ", " Ground Targets ",
                                                 " Support Unit Locator "};
    constexpr int32_t scan_y[4] = {352, 364, 378, 392};
    // Type and id advance together: i = 2 gives type 14 with id 163.
    for (int i = 0; i < 4; ++i) t.row(kHudRowScanMode + i, 161 + i, 201, scan_y[i], 219, 11, kHudFlagTacscanOn, scan_help[i]);
    constexpr const char* nid_help[4] = {" Region Map ", " Waypoint Tracking System ", " Probe Link System ",
                                                " Navigation Information Relay "};
    for (int i = 0; i < 4; ++i) {
        // Page 2 keeps its place and its id 167 on the smaller craft but takes the type whose
        // click does nothing. nid_page_select follows the same rule and moves such a craft from
        // page 2 to page 3.
        const bool na = !command && i == 2;
        t.row(na ? kHudRowNotAvailable : kHudRowNidPage + i, 165 + i, 197, 419 + 14 * i, 215, 11, kHudFlagNidOn,
              na ? " Probe Link System (N/A)" : nid_help[i]);
    }
}

template <size_t N>
constexpr void cvd_buttons(Table<N>& t, const char* power_na) {
    constexpr const char* help[8] = {" System Status Relay ", " Video Link ", " Stores Manifest Display ",
                                            " Power System Status ", " Crew Status Display ", " Support Ship Status ",
                                            " ACM Status ", " Radar Target Mask "};
    constexpr int32_t y[8] = {354, 367, 381, 396, 410, 423, 436, 451};
    for (int i = 0; i < 8; ++i) {
        // A non-null power_na does two jobs: it marks pages 3 and 5 (ids 172 and 174) as not
        // available and supplies the help text of page 3. The command craft passes null and gets
        // all eight pages.
        const bool na = power_na && (i == 3 || i == 5);
        const char* h = help[i];
        if (na) h = i == 3 ? power_na : " Support Ship Status (N/A) ";
        t.row(na ? kHudRowNotAvailable : kHudRowCvdPage + i, 169 + i, 423, y[i], 441, 11, kHudFlagCvdOn, h);
    }
}

template <size_t N>
constexpr void display_areas(Table<N>& t) {
    // This area and the NID page buttons share the edge x = 197, so display_buttons has to be
    // called first. With the NID on, a press at (197, 425) then selects page 0; with it off, the
    // button's flag fails and the area takes the press.
    t.row(kHudRowNidArea, 101, 0, 344, 197, 135, 0, " Navigation Interface Display ");
    t.row(kHudRowTacscanArea, 102, 220, 344, 419, 135, 0, " Tactical Scanner ");
    t.row(kHudRowCvdArea, 103, 442, 344, 639, 135, 0, " Computer Video Display ");
}

template <size_t N>
constexpr void select_buttons(Table<N>& t) {
    // Ids 101 to 103 repeat those of the display areas with a plain row type, so a button and its
    // display carry the same command id.
    t.row(0, 101, 568, 301, 593, 8, 0, " NID Select ");
    t.row(0, 102, 568, 311, 593, 8, 0, " TACSCAN Select ");
    t.row(0, 103, 568, 321, 593, 8, 0, " CVD Select ");
    t.row(0, 105, 568, 331, 593, 8, 0, " TacOps Select ");
}

// Centre instruments.
template <size_t N>
constexpr void emd(Table<N>& t) { t.row(0, 47, 348, 326, 370, 11, 0x1004, kHelpEmd); }
template <size_t N>
constexpr void autopilot(Table<N>& t) { t.row(0, 50, 403, 326, 426, 11, kHudGroupCentre, kHelpAuto); }
template <size_t N>
constexpr void tractor(Table<N>& t) { t.row(0, 48, 376, 326, 399, 11, kHudGroupCentre, kHelpTractor); }
template <size_t N>
constexpr void speed(Table<N>& t) { t.row(0, 107, 195, 211, 245, 12, kHudGroupCentre, kHelpSpeed); }
template <size_t N>
constexpr void weapons(Table<N>& t, const char* help) { t.row(0, 106, 220, 261, 252, 12, kHudGroupCentre, help); }
template <size_t N>
constexpr void hsd(Table<N>& t) { t.row(0, 160, 1, 298, 30, 12, kHudGroupLeft, kHelpHsd); }
template <size_t N>
constexpr void commlink_top(Table<N>& t) { t.row(0, 154, 0, 0, 639, 12, 0, kHelpCommlink); }
template <size_t N>
constexpr void diagnostics(Table<N>& t) { t.row(0, 177, 570, 14, 639, 18, kHudFlagCheatDebug, kHelpDiagnostics); }

// The first two gauge rows of the smaller craft: shield (popping the column out without a timer
// of its own) and hull.
template <size_t N>
constexpr void small_gauges(Table<N>& t) {
    // 0x202 is kHudFlagShields with kHudGroupLeft. Both gauges include y = 132; the shield row
    // comes first and wins there, unless the craft has no shields and the hull row gets the line.
    t.row(0, 41, 1, gauge_y(0), 40, 20, 0x202, kHelpShield);
    t.row(0, 43, 1, gauge_y(1), 40, 20, kHudGroupLeft, " Hull Armor Level ");
}
// The commlink strip, the diagnostics spot and the end row close the craft tables.
template <size_t N>
constexpr void finish(Table<N>& t) {
    commlink_top(t);
    diagnostics(t);
    t.end();
}

// Right control column of the smaller craft: 40-high buttons x 595..639.
constexpr int32_t kSmallX0 = 595;

constexpr auto kCommandTable = [] {
    Table<109> t;
    t.row(0, 39, 1, gauge_y(0), 40, 20, kHudGroupLeft, " Nuclear Reactor Output Level ");
    t.row(0, 40, 1, gauge_y(1), 40, 20, kHudGroupLeft, " Solar Reactor Output Level ");
    t.row(0, 41, 1, gauge_y(2), 40, 20, kHudGroupLeft, kHelpShield);
    t.row(0, 42, 1, gauge_y(3), 40, 20, kHudGroupLeft, " Armor Level ");
    t.row(0, 43, 1, gauge_y(4), 40, 20, kHudGroupLeft, " Hull Level ");
    // 0x802 is kHudFlagCloakUsable with kHudGroupLeft. When the condition fails, the slot stays
    // empty and the gauges below do not move up.
    t.row(0, 104, 1, gauge_y(5), 40, 20, 0x802, " Cloaking System Radiation Level ");
    t.row(0, 44, 1, gauge_y(6), 40, 20, kHudGroupLeft, kHelpHyper);
    t.row(0, 45, 1, gauge_y(7), 40, 20, 0x2002, kHelpGun);
    t.row(0, 46, 1, gauge_y(8), 40, 20, kHudGroupLeft, " PTA Charge Level ");
    hsd(t);
    // Lies over the left part of the gauges and the HSD button, so it has to follow them. It gets
    // what they leave: the gap at y 293..297, or the place of a row whose condition fails.
    t.row(0, 34, 1, 170, 30, 141, kHudGroupLeft, nullptr);
    emd(t);
    autopilot(t);
    tractor(t);
    t.row(0, 158, 596, 180, 639, 40, kHudGroupRight, kHelpWeapons);
    // Thirty boxes need all eight columns; the last two, ids 142 and 143, stand alone in the
    // leftmost one.
    t.boxes(kHudRowStore, 114, 30, 180, kHudGroupRight);
    t.row(0, 35, 596, 220, 639, 40, kHudGroupRight, " Fighter Craft Control ");
    t.boxes(kHudRowFighter, 53, 16, 220, kHudGroupRight);
    t.row(0, 36, 596, 260, 639, 40, kHudGroupRight, " Shuttle Craft Control ");
    t.boxes(kHudRowShuttle, 69, 16, 260, kHudGroupRight);
    t.row(0, 52, 596, 300, 639, 40, kHudGroupRight, " Command Craft Control ");
    diagnostics(t);
    speed(t);
    t.row(0, 108, 303, 121, 337, 12, kHudGroupCentre, " Heading ");
    commlink_top(t);
    display_buttons(t, true);
    cvd_buttons(t, nullptr);
    weapons(t, kHelpWeapons);
    display_areas(t);
    select_buttons(t);
    t.end();
    return t;
}();

constexpr auto kFighterTable = [] {
    Table<47> t;
    small_gauges(t);
    t.row(0, 44, 1, gauge_y(2), 40, 20, kHudGroupLeft, kHelpHyper);
    // 0x2004 is kHudFlagMainGunUsable with kHudGroupCentre. The group bit plays no part in the hit
    // test.
    t.row(0, 45, 1, gauge_y(3), 40, 20, 0x2004, kHelpGun);
    speed(t);
    hsd(t);
    display_buttons(t, false);
    cvd_buttons(t, " Power System Status (N/A)");
    emd(t);
    autopilot(t);
    weapons(t, kHelpWeapons);
    display_areas(t);
    // Ten boxes, ids 114 to 123, fill two columns and the top half of a third, beside the weapons
    // button at the same y.
    t.boxes(kHudRowStore, 114, 10, 260, kHudGroupRight);
    select_buttons(t);
    t.row(0, 158, kSmallX0, 260, 639, 40, 0, kHelpWeapons);
    t.row(0, 113, kSmallX0, 300, 639, 40, 0, kHelpOrders);
    finish(t);
    return t;
}();

constexpr auto kShuttleTable = [] {
    Table<39> t;
    small_gauges(t);
    t.row(0, 44, 1, gauge_y(2), 40, 20, kHudGroupLeft, kHelpHyper);
    speed(t);
    hsd(t);
    display_buttons(t, false);
    cvd_buttons(t, " Power System Status (N/A) ");
    emd(t);
    autopilot(t);
    tractor(t);
    display_areas(t);
    select_buttons(t);
    t.row(0, 109, kSmallX0, 140, 639, 40, 0, " Other Craft Control ");
    t.row(0, 111, kSmallX0, 180, 639, 40, 0, " Drone Control ");
    // Stands before the cargo row on purpose of order only: both include y = 260, and the earlier
    // row, id 110, wins there.
    t.row(0, 110, kSmallX0, 260, 639, 40, 0, kHelpCrew);
    t.row(0, 112, kSmallX0, 220, 639, 40, 0, kHelpCargo);
    t.row(0, 113, kSmallX0, 300, 639, 40, 0, kHelpOrders);
    finish(t);
    return t;
}();

constexpr auto kOtherCraftTable = [] {
    Table<48> t;
    small_gauges(t);
    // There is no hyperdrive gauge in this table, so the gun gauge moves up to row 2.
    t.row(0, 45, 1, gauge_y(2), 40, 20, 0x2004, kHelpGun);
    speed(t);
    hsd(t);
    display_buttons(t, false);
    cvd_buttons(t, " Power System Status (N/A) ");
    display_areas(t);
    emd(t);
    autopilot(t);
    t.boxes(kHudRowStore, 114, 10, 180, kHudGroupRight);
    weapons(t, "Weapons Control");
    select_buttons(t);
    t.row(0, 158, kSmallX0, 180, 639, 40, 0, kHelpWeapons);
    t.row(0, 110, kSmallX0, 260, 639, 40, 0, kHelpCrew);
    t.row(0, 112, kSmallX0, 220, 639, 40, 0, kHelpCargo);
    t.row(0, 113, kSmallX0, 300, 639, 40, 0, kHelpOrders);
    finish(t);
    return t;
}();

constexpr auto kPersonTable = [] {
    Table<3> t;
    // On foot there are no instruments to click, just the commlink strip and the diagnostics spot.
    finish(t);
    return t;
}();

constexpr auto kStationTable = [] {
    Table<3> t;
    // The strip starts near the bottom here and its lower edge runs past the screen, where the
    // craft tables have it along the top.
    t.row(0, 154, 0, 470, 639, 479, 0, kHelpCommlink);
    diagnostics(t);
    t.end();
    return t;
}();

constexpr auto kTacOpsTable = [] {
    Table<103> t;
    constexpr const char* left[10] = {" Menu Toggle ",
                                             " Toggle Tracking Video Camera ",
                                             " Toggle Grid Display ",
                                             " Toggle Display Updates ",
                                             " Access Perscan  Computer ",
                                             " Access Commlink Computer ",
                                             " Access Navitron Computer ",
                                             " Access Logistix Computer ",
                                             " Access Tactical Computer ",
                                             " Leave Tacops "};
    // The column is built upwards: id 1 at y 466, id 10 at y 340. Id 1 has no condition, because
    // it must still be there to bring the menu back in state 0.
    for (int i = 0; i < 10; ++i) t.row(0, 1 + i, 1, 466 - 14 * i, 61, 12, i == 0 ? 0 : kHudFlagTacMenuAny, left[i]);
    // The bottom bar: ids 11..33, each shown on its menu page; a page's buttons stand side by side
    // between x 64 and 637, sharing the bar's width in id order (two units apart).
    constexpr const char* bar[23] = {
        " Set Waypoints ", " Use Transporter ", " Target/Deploy OTS Weapons ", " Close ", " Close ", " Close ",
        " Select Craft ", " Select Craft Profile ", " Crew in Craft ", " Select Waypoint Number ", " Add Waypoint ",
        " Delete Waypoint ", " Set Waypoint Position ", " Set Waypoint Target ", " Select Waypoint Action ",
        " Selected OTS Weapon Type ", " Set Detonation Point ", " Launch OTS Weapon ", " Set Transporter Position ",
        " Crew in Transporter ", " Loaded Cargo / Max Cargo ", " Deploy Personnel ", " Evacuate Personnel "};
    // One menu state for each id from 11: 0x8000 is state 1, 0x10000 state 2, 0x20000 state 3 and
    // 0x40000 state 4. Buttons of different states overlap on the bar, which works because one
    // state holds at a time.
    constexpr int32_t state_flag[23] = {
        0x8000,  0x8000,  0x8000,  0x10000, 0x20000, 0x40000, 0x10000, 0x10000, 0x10000, 0x10000, 0x10000, 0x10000,
        0x10000, 0x10000, 0x10000, 0x40000, 0x40000, 0x40000, 0x20000, 0x20000, 0x20000, 0x20000, 0x20000};
    for (int i = 0; i < 23; ++i) {
        // n becomes the number of buttons on this button's page and k its place among them. They
        // need not be adjacent: id 14 shares its page with ids 17 to 25.
        int n = 0, k = 0;
        for (int j = 0; j < 23; ++j) {
            if (state_flag[j] != state_flag[i]) continue;
            ++n;
            if (j < i) ++k;
        }
        constexpr int kLeft = 64, kSpan = 638 - 64 + 2;  // the last button ends at 637
        // The two extra units in kSpan stand for the gap after the last button. State 1 has three
        // buttons of 576 / 3 = 192 units: x 64..253, 256..445 and 448..637. Multiplying before
        // dividing keeps rounding errors from adding up along the bar.
        t.row(0, 11 + i, kLeft + kSpan * k / n, 466, kLeft + kSpan * (k + 1) / n - 3, 12, state_flag[i], bar[i]);
    }
    commlink_top(t);
    t.row(0, 159, 596, 100, 639, 25, kHudGroupRight, " Tacops Options ");
    t.row(0, 157, 596, 125, 639, 25, kHudGroupRight, " Zoom To ");
    t.row(0, 156, 596, 150, 639, 25, kHudGroupRight, " Priority Item Control ");
    // 0x481 is kHudFlagCommandActive, kHudFlagCommander and kHudGroupRight: the row needs a
    // Commander and a command craft in the world.
    t.row(0, 155, 596, 175, 639, 25, 0x481, " Fleet C&C ");
    t.row(0, 52, 596, 200, 639, 40, 0x481, " Craft Status/Control ");
    t.row(0, 35, 596, 240, 639, 40, 0x481, " Fighter Control ");
    t.row(0, 36, 596, 280, 639, 40, 0x481, " Shuttle Control ");
    t.row(0, 37, 596, 320, 639, 40, 0x481, " Other Craft Control ");
    t.row(0, 38, 596, 360, 639, 40, 0x481, " Probe Control ");
    t.boxes(kHudRowFighter, 53, 16, 240, 0x481);
    t.boxes(kHudRowShuttle, 69, 16, 280, 0x481);
    t.boxes(kHudRowOtherCraft, 85, 16, 320, 0x481);
    t.boxes(kHudRowProbe, 144, 10, 360, 0x481);
    t.row(0, 160, 550, 432, 639, 11, kHudGroupRight, " Hyperion Subspace Device");
    t.end();
    return t;
}();

template <size_t N>
constexpr int used(const Table<N>& t) { return t.n; }
// The counts include the end row. A row added or removed without changing N fails here or, past N,
// in the builder itself.
static_assert(used(kCommandTable) == 109 && used(kFighterTable) == 47 && used(kShuttleTable) == 39 &&
              used(kOtherCraftTable) == 48 && used(kTacOpsTable) == 103);

}  // namespace

// The tables have static storage, so callers may keep row pointers between frames and compare
// them.
const HudLayoutEntry* hud_layout_table(int table) {
    switch (table) {
        case kHudTableCommand: return kCommandTable.rows;
        case kHudTableFighter: return kFighterTable.rows;
        case kHudTableShuttle: return kShuttleTable.rows;
        case kHudTableOtherCraft: return kOtherCraftTable.rows;
        case kHudTablePerson: return kPersonTable.rows;
        case kHudTableStation: return kStationTable.rows;
        case kHudTableTacOps: return kTacOpsTable.rows;
        default: return nullptr;
    }
}

int hud_layout_rows(int table) {
    // An unknown table number gives null and so a count of 0.
    const HudLayoutEntry* t = hud_layout_table(table);
    int n = 0;
    while (t && t[n].type != kHudRowEnd) ++n;
    return n;
}

bool hud_row_flags_hold(const HudLayoutEntry& row, const HudHitContext& c) {
    // All conditions a row names must hold together. The three group bits are not tested, so a row
    // with nothing but a group bit passes.
    const int32_t f = row.flags;
    if ((f & kHudFlagNidOn) && !c.nid_on) return false;
    if ((f & kHudFlagTacscanOn) && !c.tacscan_on) return false;
    if ((f & kHudFlagCvdOn) && !c.cvd_on) return false;
    if ((f & kHudFlagCheatDebug) && !c.cheat_debug) return false;
    if ((f & kHudFlagCommander) && !c.commander) return false;
    if ((f & kHudFlagShields) && !c.has_shields) return false;
    if ((f & kHudFlagCommandActive) && !c.command_active) return false;
    if ((f & kHudFlagCloakUsable) && !c.cloak_usable) return false;
    if ((f & kHudFlagWeaponsReady) && !c.weapons_ready) return false;
    if ((f & kHudFlagMainGunUsable) && !c.main_gun_usable) return false;
    if ((f & kHudFlagTacMenuAny) && c.tacops_menu_state == 0) return false;
    // Bit 0x8000 << (s - 1) demands state s exactly: 0x10000 passes in state 2 alone. A row with
    // two of these bits could never pass.
    for (int s = 1; s <= 4; ++s)
        if ((f & (kHudFlagTacMenu1 << (s - 1))) && c.tacops_menu_state != s) return false;
    return true;
}

bool hud_row_type_holds(const HudLayoutEntry& row, const HudHitContext& c) {
    switch (row.type) {
        case kHudRowStore: return (c.expanded & kExpandStores) != 0;
        // The slot number is the id less the first id of its group: with 3 fighters, ids 53 to 55
        // hold and 56 does not. Store and probe boxes depend on their group alone.
        case kHudRowFighter: return (c.expanded & kExpandFighters) && row.id - 53 < c.fighters;
        case kHudRowShuttle: return (c.expanded & kExpandShuttles) && row.id - 69 < c.shuttles;
        case kHudRowOtherCraft: return (c.expanded & kExpandOtherCraft) && row.id - 85 < c.other_craft;
        case kHudRowProbe: return (c.expanded & kExpandProbes) != 0;
        case kHudRowEnd: return false;
        default: return true;
    }
}

HudRect hud_row_rect(const HudLayoutEntry& row, int32_t width, int32_t height) {
    const auto sx = [&](int64_t v) { return static_cast<int32_t>(v * width / 640); };
    const auto sy = [&](int64_t v) { return static_cast<int32_t>(v * height / 480); };
    // The bottom edge is added up before scaling, so rows that touch in reference units touch on
    // screen. At 768 high, y0 419 and height 11 give 670..688; scaling the height by itself would
    // end at 687.
    return HudRect{sx(row.x0), sy(row.y0), sx(row.x1), sy(static_cast<int64_t>(row.y0) + row.height)};
}

const HudLayoutEntry* hud_layout_hit(const HudLayoutEntry* table, int32_t x, int32_t y, int32_t width,
                                     int32_t height, const HudHitContext& c) {
    if (!table) return nullptr;
    // Conditions come before geometry, so a hidden row never blocks a later row under the same
    // point.
    for (const HudLayoutEntry* row = table; row->type != kHudRowEnd; ++row) {
        if (!hud_row_flags_hold(*row, c) || !hud_row_type_holds(*row, c)) continue;
        const HudRect r = hud_row_rect(*row, width, height);
        if (x < r.x0 || x > r.x1 || y < r.y0 || y > r.y1) continue;
        // Going on, instead of returning null, lets a later row take the point, as id 34 does
        // under the HSD button of the command table.
        if (row->id == 160 && !c.hyperspace_usable) continue;
        return row;
    }
    return nullptr;
}
