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

const char* race_names[kRaceNameCount] = {};
const char* caste_names[kCasteNameCount] = {};
const char* post_names[kPostNameCount] = {};

namespace {

template <int N>
void names_load(const char* (&table)[N], const char* const (&keys)[N]) {
    for (int i = 0; i < N; ++i) table[i] = text_lookup(keys[i]);
}

// One crew group: its index range, category code and the text of its numbered members.
struct CrewGroup {
    int first, last, category;
    const char* numbered_key;  // null: the member is named by its own name
};
constexpr CrewGroup kCrewGroups[] = {
    {0, 0, 4103, nullptr},          {1, 8, 4103, nullptr},           {9, 16, 4104, nullptr},
    {17, 36, 4107, "INFO_SE"},      {37, 56, 4108, "INFO_FE"},       {57, 76, 4112, "INFO_MEDIC"},
    {77, 86, 4105, "INFO_MARINE"},  {87, 116, 4106, "INFO_MARINE"},  {117, 156, 4109, nullptr},
    {157, 196, 4110, "INFO_PRISONER"}, {197, 236, 4111, "INFO_INTRUDER"},
};

const CrewGroup* crew_group(int i) {
    for (const CrewGroup& g : kCrewGroups)
        if (i >= g.first && i <= g.last) return &g;
    return nullptr;
}

bool in(int i, int first, int last) { return i >= first && i <= last; }

// The first ':' becomes a blank while the HUD blinks.
void colon_blink(std::string& s) {
    if (!HudBlink) return;
    const size_t p = s.find(':');
    if (p != std::string::npos) s[p] = ' ';
}

const char* const kRaceCodes[] = {"MUL", "TER", "EMP", "VES", "CRE", "KAN", "MAN", "ZEL",
                                  "VAL", "FAL", "GAM", "SYR", "DRO", "GAL", "---"};
const char* const kCasteCodes[] = {"MIL", "EXP", "COL", "SCI", "EAR", "POL", "RAI", "INS", "ASS", "DIP",
                                   "MER", "PAR", "HAC", "TRA", "CRI", "COM", "JOU", "WOR", "TOU", "HAZ"};

std::string fleet_slot_name(int slot) {
    if (slot == 0) {
        if (gamer && !gamer->AssetName.empty()) return gamer->AssetName;
        return text_lookup("RESTART_SHIPNAME");
    }
    static const char* const kPrefix[] = {"FC", "SC", "OC"};
    if (slot >= 1 && slot <= 48) return std::string(kPrefix[(slot - 1) / 16]) + "-" + std::to_string((slot - 1) % 16 + 1);
    return {};
}

bool command_craft_out() { return fleet_craft(kSlotCommandCraft).in_service != 0; }

const char* craft_list_name(const AssetClass* (*pick)(const AssetClass&, int), int n) {
    const AssetClass* c = gamer ? gamer->GetAssetClass() : nullptr;
    if (!c) return "";
    if (!command_craft_out()) return c->name.c_str();
    const AssetClass* k = pick(*c, n);
    return k ? k->name.c_str() : "";
}

CrewFacts default_crew_facts() {
    return CrewFacts{crew_aboard, crew_skill, crew_duty, crew_task, crew_health, crew_own_name, fleet_system_condition};
}
CrewFacts g_crew_facts = default_crew_facts();

}  // namespace

CrewFacts& crew_facts() { return g_crew_facts; }
void crew_facts_reset() { g_crew_facts = default_crew_facts(); }

void race_names_load() {
    static const char* const keys[kRaceNameCount] = {
        "INFO_R_MIX", "INFO_R_TER", "INFO_R_EMP", "INFO_R_VES", "INFO_R_CRE", "INFO_R_KAN", "INFO_R_MAN",
        "INFO_R_ZEL", "INFO_R_VAL", "INFO_R_FAL", "INFO_R_GAM", "INFO_R_SYR", "INFO_R_DRO", "INFO_R_GAL"};
    names_load(race_names, keys);
}

void caste_names_load() {
    static const char* const keys[kCasteNameCount] = {
        "INFO_U_MIL", "INFO_U_EXP", "INFO_U_COL", "INFO_U_SCI", "INFO_U_EAR", "INFO_U_POL", "INFO_U_RAI",
        "INFO_U_INS", "INFO_U_ASS", "INFO_U_DIP", "INFO_U_MER", "INFO_U_PAR", "INFO_U_HAC", "INFO_U_TRA",
        "INFO_U_CRI", "INFO_U_COM", "INFO_U_JOU", "INFO_U_WOR", "INFO_U_TOU", "INFO_U_HAZ",
        "INFO_U_HARMLESS", "INFO_U_AGGRESSIVE", "INFO_U_ANYCASTE"};
    names_load(caste_names, keys);
}

void post_names_load() {
    static const char* const keys[kPostNameCount] = {"INFO_MOTHER", "INFO_CE", "INFO_FO", "INFO_COMMS", "INFO_NO",
                                                     "INFO_COMBAT", "INFO_MO", "INFO_RE", "INFO_TO"};
    names_load(post_names, keys);
}

// ---- Crew ----

int crew_category(int i) {
    const CrewGroup* g = crew_group(i);
    return g ? g->category : 0;
}
bool crew_is_officer(int i) { return in(i, 1, 8); }
bool crew_is_pilot(int i) { return in(i, 9, 16); }
bool crew_is_starship_engineer(int i) { return in(i, 17, 36); }
bool crew_is_flight_engineer(int i) { return in(i, 37, 56); }
bool crew_is_medic(int i) { return in(i, 57, 76); }
bool crew_is_infantry(int i) { return in(i, 77, 116); }
bool crew_is_personnel(int i) { return in(i, 117, 156); }
bool crew_is_prisoner(int i) { return in(i, 157, 196); }
bool crew_is_intruder(int i) { return in(i, 197, 236); }

std::string crew_name(int i) {
    if (i < 0) return {};
    if (i == 0) return gamer ? gamer->Name : std::string();
    const CrewGroup* g = crew_group(i);
    if (!g) return {};
    if (!g->numbered_key) return g_crew_facts.own_name(i);
    const int first = crew_is_infantry(i) ? 77 : g->first;  // the marines count as one group
    return std::string(text_lookup(g->numbered_key)) + " #" + std::to_string(i - first + 1);
}

std::string crew_model_name(int i) {
    if (i == 0) return gamer ? gamer->SelfModel : std::string();
    if (in(i, 1, 8)) return "OFFICER_A.3D";
    if (in(i, 9, 16)) return "PILOT_A.3D";
    if (in(i, 17, 56)) return "ENGINEER_A.3D";
    if (in(i, 57, 76)) return "MEDIC_A.3D";
    if (in(i, 77, 86)) return "MARINE_EFORCE_A.3D";
    if (in(i, 87, 116)) return "MARINE_INFANTRY_A.3D";
    const auto marine_b = [] { return kvl::rand() * 2 / 32768 == 0 ? "MARINE_EFORCE_B.3D" : "MARINE_INFANTRY_B.3D"; };
    if (crew_is_prisoner(i)) {
        const int r = kvl::rand() * 15 / 32768;
        if (r == 0) return "OFFICER_B.3D";
        if (r <= 2) return "PILOT_B.3D";
        if (r == 3) return "MEDIC_B.3D";
        if (r <= 6) return "ENGINEER_B.3D";
        return marine_b();
    }
    if (crew_is_intruder(i)) return kvl::rand() * 10 / 32768 == 0 ? "OFFICER_B.3D" : marine_b();
    return "OFFICER_A.3D";
}

const char* rank_title() {
    static const char* const kTitles[3][5] = {
        {"Cmdr", "Flt. Cmdr", "Str. Cmdr", "Tac. Cmdr", "Sup. Cmdr"},
        {"Ensign", "Lieutenant", "Major", "Lt. Cmdr", "Cmdr"},
        {"Private", "Lance Corp.", "Corporal", "Seargeant", "Cmd. Seargeant"}};
    if (!gamer || gamer->Rank > 4 || gamer->Career > 4) return "";
    const int row = gamer->Career == 0 ? 0 : gamer->Career <= 2 ? 1 : 2;
    return kTitles[row][gamer->Rank];
}

// ---- Objects ----

int object_structure_kind(const RegionObject* obj) {
    const StaticStructure* s = object_structure(obj);
    return s ? s->kind : -1;
}

RegionRecord* object_structure_entry(const RegionObject* obj) {
    const StaticStructure* s = object_structure(obj);
    return s && !s->links.empty() ? s->links[0] : nullptr;
}

int structure_index_find(const RegionRecord* surface) {
    if (!surface || surface->surface == 0) return 0;
    for (RegionRecord* r = region_live_head(); r; r = r->next_live)
        for (size_t i = 0; i < r->structures.size(); ++i) {
            const StaticStructure& s = r->structures[i];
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

uint32_t object_structure_colour(const RegionObject* obj) {
    switch (object_structure_kind(obj)) {
        case 1: return 0xFF00FF00u;
        case 2: return 0xFF7F7F7Fu;
        case 3: return 0xFFFFFF00u;
        case 10: return 0xFFFF0000u;
        default: return 0xFFFFFFFFu;
    }
}

const char* object_name_text(const RegionObject* obj, bool with_race_caste) {
    static std::array<std::string, 4> buffers;
    static size_t next = 0;
    std::string& out = buffers[next];
    next = (next + 1) % buffers.size();
    out.clear();
    if (!obj) return out.c_str();
    const DynamicObject* d = obj->as_dynamic();
    if (d && d->craft_slot >= 0 && d->craft_slot <= 48) {
        out = fleet_slot_name(d->craft_slot);
        return out.c_str();
    }
    if (obj->is_projectile()) {
        out = text_lookup("INFO_LASER");
        return out.c_str();
    }
    if (d && !object_structure(obj)) {
        const int percent = object_scan_percent(obj);
        if (!game_log() && percent < 100) {
            out = std::to_string(percent) + "%";
            return out.c_str();
        }
        if (with_race_caste)
            out = std::string(kRaceCodes[std::min<int>(d->race, 14)]) + "/" +
                  (d->caste < 20 ? kCasteCodes[d->caste] : "---") + " ";
        for (const std::string& n : d->names)
            if (!n.empty()) return (out += n).c_str();
        if (std::string crew = crew_name(d->crew_index); !crew.empty()) {
            out = crew;
            return out.c_str();
        }
    }
    if (const StaticStructure* s = object_structure(obj)) {
        const char* name = s->kind == 4 || s->kind == 6 ? s->link_name : s->kind == 10 ? text_lookup("INFO_DEBRIS_FIELD")
                                                                                       : s->name;
        out = name ? name : "";
        return out.c_str();
    }
    const auto& kinds = object_kind_names();
    const char* kind_name = obj->kind >= 0 && obj->kind < static_cast<int>(kinds.size())
                                ? kinds[static_cast<size_t>(obj->kind)].display_name.c_str() : "";
    const FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    for (int n = 0; n < kProbeSlots; ++n) {
        const ProbeSlot& p = cc.probe_slots[static_cast<size_t>(n)];
        if (p.probe != obj) continue;
        const char* range = p.item == 196 ? "LR " : p.item == 197 ? "MR " : p.item == 198 ? "SR " : "";
        out = std::string(range) + kind_name + " " + std::to_string(n + 1);
        return out.c_str();
    }
    out += kind_name;
    return out.c_str();
}

const char* object_name_long(const RegionObject* obj) { return object_name_text(obj, true); }
const char* object_name_short(const RegionObject* obj) { return object_name_text(obj, false); }

// ---- Other texts ----

const char* probe_state_text(int probe) {
    if (probe < 0 || probe >= kProbeSlots) return text_lookup("INFO_PS_DEF");
    static const char* const keys[] = {"INFO_PS_NON", "INFO_PS_RDY", "INFO_PS_NAV", "INFO_PS_ORB"};
    const int state = fleet_craft(kSlotCommandCraft).probe_slots[static_cast<size_t>(probe)].state;
    return text_lookup(state >= 0 && state <= 3 ? keys[state] : "INFO_PS_DEF");
}

const char* probe_text(int probe) {
    static std::string out;
    out = std::string(text_lookup("INFO_PROBE")) + " " + std::to_string(probe + 1) + " ";
    if (probe >= 0 && probe < kProbeSlots) {
        const int item = fleet_craft(kSlotCommandCraft).probe_slots[static_cast<size_t>(probe)].item;
        if (item >= 196 && item <= 198) out += text_lookup(item == 196 ? "INFO_SPLR" : item == 197 ? "INFO_SPMR" : "INFO_SPSR");
    }
    return out.c_str();
}

std::string planet_time_text(const RegionRecord* region) {
    const StaticStructure* planet = region && region->surface ? region->body : nullptr;
    if (!planet || planet->day_length <= 0) return text_lookup("INFO_NO_PLANET");
    // In 64 bits: the product passes 2^31 for days longer than about 25 minutes.
    const int64_t day = planet->day_length;
    int64_t minutes = (static_cast<int64_t>(Clock.game_minutes) % day) * 1440 / day;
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
    out = game_time_text(gamer ? gamer->GameClock : Clock.game_minutes);
    colon_blink(out);
    return out.c_str();
}

const char* time_scale_text(int step) {
    static const char* const kTexts[] = {"/8", "/4", "/2", "x1", "x2", "x4", "x8", "x16", "x32"};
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
    static_assert(sizeof kTexts / sizeof kTexts[0] == 45);
    if (code < 201 || code > 245) return "UNASSIGNED";
    const char* t = kTexts[code - 201];
    return t[0] == '=' ? t + 1 : text_lookup(t);
}

const char* stores_range_text(int item) {
    if (item == 196) return text_lookup("INFO_PLR");
    if (item == 197) return text_lookup("INFO_PMR");
    if (item == 198) return text_lookup("INFO_PSR");
    if (in(item, 257, 355) || item == 379) {
        const auto& items = data_tables().items;
        return item < static_cast<int>(items.size()) ? items[static_cast<size_t>(item)].name.c_str() : "";
    }
    return text_lookup("INFO_NONE");
}

// ---- Craft slots ----

const char* fighter_name(int n) { return craft_list_name(asset_fighter, n); }
const char* shuttle_name(int n) { return craft_list_name(asset_shuttle, n); }
const char* other_craft_name(int n) { return craft_list_name(asset_other_craft, n); }

const AssetClass* craft_asset(const FleetCraftRecord* craft) {
    const AssetClass* own = gamer ? gamer->GetAssetClass() : nullptr;
    if (!craft || !own || !command_craft_out()) return own;
    const int slot = craft->craft_slot;
    if (in(slot, 1, 16)) return asset_fighter(*own, slot - 1);
    if (in(slot, 17, 32)) return asset_shuttle(*own, slot - 17);
    if (in(slot, 33, 48)) return asset_other_craft(*own, slot - 33);
    return own;
}
