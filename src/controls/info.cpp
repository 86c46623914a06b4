// Information texts: crew, object, craft-slot, probe, time and waypoint-order texts and the
// static-structure tests.
#include "controls/info.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/random.h"
#include "hud/g2d.h"
#include "player/assetmgr.h"
#include "player/crew_access.h"
#include "player/datatables.h"
#include "player/pl_log.h"
#include "player/player.h"
#include "regions/region.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"

namespace {

bool in(int i, int first, int last) { return i >= first && i <= last; }

// The first ':' becomes a blank while the HUD blinks.
void colon_blink(std::string& s) {
    // The blank takes the colon's place, so the text keeps its length while it blinks. Later
    // colons stay.
    if (!HudBlink) return;
    const size_t p = s.find(':');
    if (p != std::string::npos) s[p] = ' ';
}

}  // namespace

// ---- Crew ----

const char* rank_title() {
    static const char* const kTitles[3][5] = {
        {"Cmdr", "Flt. Cmdr", "Str. Cmdr", "Tac. Cmdr", "Sup. Cmdr"},
        {"Ensign", "Lieutenant", "Major", "Lt. Cmdr", "Cmdr"},
        {"Private", "Lance Corp.", "Corporal", "Seargeant", "Cmd. Seargeant"}};
    if (!gamer || gamer->Rank > 4 || gamer->Career > 4) return "";
    // Career 0 uses the first row of titles, 1 and 2 share the second, 3 and 4 the third; the rank
    // picks the column.
    const int row = gamer->Career == 0 ? 0 : gamer->Career <= 2 ? 1 : 2;
    return kTitles[row][gamer->Rank];
}

// ---- Objects ----

int object_structure_kind(const RegionObject* obj) {
    // The -1 for no structure lies outside every kind range tested below, so those tests answer
    // false for such an object without a check of their own.
    const StaticStructure* s = object_structure(obj);
    return s ? s->kind : -1;
}

RegionRecord* object_structure_entry(const RegionObject* obj) {
    const StaticStructure* s = object_structure(obj);
    // Only the first link counts; a structure without links gives null, as does an object without
    // a structure.
    return s && !s->links.empty() ? s->links[0] : nullptr;
}

int structure_index_find(const RegionRecord* surface) {
    if (!surface || surface->surface == 0) return 0;
    // Only regions on the live list are searched, and the first match in list order wins.
    for (RegionRecord* r = region_live_head(); r; r = r->next_live)
        for (size_t i = 0; i < r->structures.size(); ++i) {
            const StaticStructure& s = r->structures[i];
            // With a structure_base of 40, a match at position 2 gives number 42.
            if (!s.links.empty() && s.links[0] == surface) return r->structure_base + static_cast<int>(i);
        }
    return 0;
}

bool structure_kind_dockable(int kind) { return in(kind, 1, 3); }
bool object_structure_dockable(const RegionObject* obj) { return structure_kind_dockable(object_structure_kind(obj)); }
bool object_structure_dockable_or_debris(const RegionObject* obj) {
    const int k = object_structure_kind(obj);
    return structure_kind_dockable(k) || k == 10;
}
bool object_structure_jump_point(const RegionObject* obj) { return in(object_structure_kind(obj), 4, 6); }

// Kind 1 is green, 2 grey, 3 yellow and 10 red, all opaque. Everything else, an object without a
// structure included, is white.
uint32_t object_structure_colour(const RegionObject* obj) {
    switch (object_structure_kind(obj)) {
        case 1: return 0xFF00FF00u;
        case 2: return 0xFF7F7F7Fu;
        case 3: return 0xFFFFFF00u;
        case 10: return 0xFFFF0000u;
        default: return 0xFFFFFFFFu;
    }
}

// ---- Other texts ----

const char* probe_state_text(int probe) {
    if (probe < 0 || probe >= kProbeSlots) return text_lookup("INFO_PS_DEF");
    static const char* const keys[] = {"INFO_PS_NON", "INFO_PS_RDY", "INFO_PS_NAV", "INFO_PS_ORB"};
    // The state is used directly as an index into keys, so the order of the keys and the bound of
    // 3 below have to change together.
    const int state = fleet_craft(kSlotCommandCraft).probe_slots[static_cast<size_t>(probe)].state;
    return text_lookup(state >= 0 && state <= 3 ? keys[state] : "INFO_PS_DEF");
}

// The text lives in a static string that the next call overwrites, so a caller that keeps it must
// copy it. Probe 2 is shown as number 3. An index outside the slots still gets its number but no
// range, and so does a slot holding another item.
const char* probe_text(int probe) {
    static std::string out;
    out = std::string(text_lookup("INFO_PROBE")) + " " + std::to_string(probe + 1) + " ";
    if (probe >= 0 && probe < kProbeSlots) {
        const int item = fleet_craft(kSlotCommandCraft).probe_slots[static_cast<size_t>(probe)].item;
        if (item >= 196 && item <= 198) out += text_lookup(item == 196 ? "INFO_SPLR" : item == 197 ? "INFO_SPMR" : "INFO_SPSR");
    }
    return out.c_str();
}

// Scales the elapsed part of the planet's day to 1440 minutes, whatever unit the clock and
// day_length share. With a clock of 5400000 and a day of 3600000 the remainder is 1800000, which
// gives 720 minutes, or "12:00 ". A day length of zero or less is turned away first, as it would
// be the divisor.
std::string planet_time_text(const RegionRecord* region) {
    const StaticStructure* planet = region && region->surface ? region->body : nullptr;
    if (!planet || planet->day_length <= 0) return text_lookup("INFO_NO_PLANET");
    // In 64 bits: the product passes 2^31 for days longer than about 25 minutes.
    const int64_t day = planet->day_length;
    int64_t minutes = (static_cast<int64_t>(Clock.game_minutes) % day) * 1440 / day;
    // The remainder is smaller than the day, so a clock of zero or more gives at most 1439. A
    // negative clock leaves a negative remainder, and that is shown as 00:00.
    if (minutes < 0 || minutes > 1440) minutes = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld ", static_cast<long long>(minutes / 60),
                  static_cast<long long>(minutes % 60));
    std::string out = std::string(buf) + text_lookup("INFO_LOCAL");
    colon_blink(out);
    return out;
}

const char* game_date_text() {
    static std::string out;
    // The player's own clock goes first; the frame clock stands in while there is no player
    // record. The returned pointer holds until the next call.
    out = game_time_text(gamer ? gamer->GameClock : Clock.game_minutes);
    colon_blink(out);
    return out.c_str();
}

const char* time_scale_text(int step) {
    static const char* const kTexts[] = {"/8", "/4", "/2", "x1", "x2", "x4", "x8", "x16", "x32"};
    // Step -3 is entry 0 ("/8"), step 0 is entry 3 ("x1") and step 5 is entry 8 ("x32").
    return step >= -3 && step <= 5 ? kTexts[step + 3] : "";
}
const char* time_scale_text() { return time_scale_text(Clock.time_scale); }

const char* waypoint_order_text(int code) {
    // Keys are looked up in the language table; entries starting with '=' are literals.
    static const char* const kTexts[] = {
        "INFO_W_PROCEED", "INFO_W_WAIT", "INFO_WI_STRIKE", "INFO_WI_INTERCEPT", "INFO_WI_CAP", "=UNASSIGNED",
        "INFO_WI_SAD", "INFO_WI_SEAD", "INFO_WI_ESCORT", "INFO_WI_PATROL", "INFO_WI_REPEAT", "INFO_WS_DEL_CARGO",
        "INFO_WS_DEL_TEAM", "INFO_WS_DEL_DRN", "INFO_WS_DEL_ATV", "INFO_WS_COL_CARGO", "INFO_WS_COL_TEAM",
        "INFO_WS_COL_DRN1", "INFO_WS_COL_DRN2", "INFO_WS_COL_DRN3", "INFO_WS_COL_DRN4", "INFO_WS_COL_ATV1",
        "INFO_WS_COL_ATV2", "INFO_WS_COL_ATV3", "INFO_WS_COL_ATV4", "INFO_WT_SAR", "INFO_WT_RESUPPLY",
        "INFO_WT_REFUEL", "INFO_WT_REPAIR", "INFO_WT_EXTRACT", "=MINELAY", "INFO_WT_COVERT", "=TOW", "=DEFEND",
        "=CARGOSWEEP", "=MINESWEEP", "HALT (KEEP RADIO SILENCE)", "INFO_WP_SHUTDOWN", "INFO_WP_SILENT",
        "INFO_WP_TACTICAL", "INFO_WP_RESEARCH", "INFO_WP_DETACH", "INFO_WP_ORBIT", "INFO_WP_DESTRUCT",
        "INFO_W_LAND"};
    // Ties the table to the code range tested next: 45 entries for 201 to 245. An entry added or
    // removed has to move that range too.
    static_assert(sizeof kTexts / sizeof kTexts[0] == 45);
    if (code < 201 || code > 245) return "UNASSIGNED";
    const char* t = kTexts[code - 201];
    // Code 206 reads entry 5, "=UNASSIGNED", and returns the text after the '=' without a lookup.
    return t[0] == '=' ? t + 1 : text_lookup(t);
}

const char* stores_range_text(int item) {
    if (item == 196) return text_lookup("INFO_PLR");
    if (item == 197) return text_lookup("INFO_PMR");
    if (item == 198) return text_lookup("INFO_PSR");
    if (in(item, 257, 355) || item == 379) {
        const auto& items = data_tables().items;
        // The item number is checked against the loaded table, and one beyond its end gives an
        // empty text. The pointer refers to the table's own string, so it holds only while that
        // entry is unchanged.
        return item < static_cast<int>(items.size()) ? items[static_cast<size_t>(item)].name.c_str() : "";
    }
    return text_lookup("INFO_NONE");
}
