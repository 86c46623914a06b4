// The cockpit's clickable areas: seven constant layout tables (command craft, fighter, shuttle,
// other craft, person on foot, weapon-station view and the tactical map), each a list of rows
// ended by a type-2 row, and the hit test the hot-spot handler walks them with.
//
// Rectangles are given in the 640 x 480 reference space; a row covers x0..x1 and y0..y0 + height,
// every bound inclusive, after scaling to the screen (64-bit products, truncated). Where rows
// share an edge the earlier row of the table wins.
#pragma once

#include <cstdint>

struct HudLayoutEntry {
    int32_t type;      // kHudRow* below; 2 ends a table
    int32_t id;        // command id 1..177
    int32_t x0, y0;    // top-left corner, reference units
    int32_t x1;        // right edge
    int32_t height;    // bottom edge is y0 + height (may run past 480)
    int32_t flags;     // kHudFlag* visibility conditions and the panel group
    const char* help;  // hover help; null or "" shows none
};

// Row types.
enum : int32_t {
    kHudRowPlain = 0,
    kHudRowOutlined = 1,
    kHudRowEnd = 2,
    kHudRowStore = 3,      // weapon store box, ids 114..143
    kHudRowFighter = 4,    // ids 53..68
    kHudRowShuttle = 5,    // ids 69..84
    kHudRowOtherCraft = 6, // ids 85..100
    kHudRowProbe = 7,      // ids 144..153
    kHudRowNidArea = 8,
    kHudRowTacscanArea = 9,
    kHudRowCvdArea = 10,
    kHudRowNotAvailable = 11,  // "(N/A)": a blinking red cross, a click does nothing
    kHudRowScanMode = 12,      // 12..15 scanner modes space, air, ground, support units
    kHudRowNidPage = 16,       // 16..19 NID pages 0..3
    kHudRowCvdPage = 20,       // 20..27 CVD pages 0..7
};

// Flag bits.
enum : int32_t {
    kHudGroupRight = 0x1,  // panel groups (pop-out only, no condition)
    kHudGroupLeft = 0x2,
    kHudGroupCentre = 0x4,
    kHudFlagNidOn = 0x8,
    kHudFlagTacscanOn = 0x10,
    kHudFlagCvdOn = 0x20,
    kHudFlagCheatDebug = 0x40,   // cheat mode with the game log open
    kHudFlagCommander = 0x80,    // the player's career is Commander
    kHudFlagShields = 0x200,     // the craft has shields
    kHudFlagCommandActive = 0x400,  // the command craft is in the world
    kHudFlagCloakUsable = 0x800,
    kHudFlagWeaponsReady = 0x1000,
    kHudFlagMainGunUsable = 0x2000,
    kHudFlagTacMenuAny = 0x4000,  // tactical map menu state not 0
    kHudFlagTacMenu1 = 0x8000,    // ... 1, 2, 3, 4: 0x8000 << (state - 1)
};

// Expanded-groups bits of the player craft's record.
enum : uint8_t {
    kExpandFighters = 0x01,
    kExpandShuttles = 0x02,
    kExpandOtherCraft = 0x04,
    kExpandProbes = 0x08,
    kExpandStores = 0x10,
};

// The tables, indexed by what the player flies.
enum HudTable : int {
    kHudTableCommand = 0,
    kHudTableFighter = 1,
    kHudTableShuttle = 2,
    kHudTableOtherCraft = 3,
    kHudTablePerson = 4,
    kHudTableStation = 5,
    kHudTableTacOps = 6,
    kHudTableCount = 7
};
// The rows of a table, ending with its type-2 row.
const HudLayoutEntry* hud_layout_table(int table);
// Rows of a table before its end row.
int hud_layout_rows(int table);

// What the visibility conditions of a row look at.
struct HudHitContext {
    bool nid_on = true, tacscan_on = true, cvd_on = true;
    bool cheat_debug = false;       // cheat mode with the game log open
    bool commander = false;         // career word 0 of the player record
    bool has_shields = false;       // the craft's maximum shield value is not 0
    bool command_active = false;    // the command craft is in the world
    bool cloak_usable = false;
    bool weapons_ready = false;
    bool main_gun_usable = false;
    bool hyperspace_usable = false; // command id 160 is taken only then
    int tacops_menu_state = 0;
    uint8_t expanded = 0;           // expanded-groups byte
    int fighters = 0, shuttles = 0, other_craft = 0;  // counts of the player's asset class
};

// Whether a row's flag conditions hold.
bool hud_row_flags_hold(const HudLayoutEntry& row, const HudHitContext& c);
// Whether a row's type condition holds (slot boxes: the group expanded and, for craft boxes, the
// id within the asset class's count).
bool hud_row_type_holds(const HudLayoutEntry& row, const HudHitContext& c);

// A row's rectangle on a screen of width x height pixels (inclusive).
struct HudRect {
    int32_t x0, y0, x1, y1;
};
HudRect hud_row_rect(const HudLayoutEntry& row, int32_t width, int32_t height);

// The first row of the table whose conditions hold and whose scaled rectangle holds the point;
// null when none does.
const HudLayoutEntry* hud_layout_hit(const HudLayoutEntry* table, int32_t x, int32_t y, int32_t width,
                                     int32_t height, const HudHitContext& c);
