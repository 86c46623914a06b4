// The names the world gives: the race, caste and post name tables, the crew groups and their
// members' names and models, object names, the craft slots' names and asset classes.
#include "world/info_services.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/game_log.h"
#include "core/language.h"
#include "core/random.h"
#include "player/assetmgr.h"
#include "player/crew_access.h"
#include "player/player.h"
#include "regions/region.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/target_list.h"

// The entries stay null until race_names_load, caste_names_load and post_names_load have run, so
// those calls must come before a caller uses a name as text.
const char* race_names[kRaceNameCount] = {};
const char* caste_names[kCasteNameCount] = {};
const char* post_names[kPostNameCount] = {};

namespace {

// Both arrays must have the same N, so a table and a key list of different lengths do not compile.
// The table keeps the pointers text_lookup returns, not copies, so it has to be loaded again if
// that text is replaced.
template <int N>
void names_load(const char* (&table)[N], const char* const (&keys)[N]) {
    for (int i = 0; i < N; ++i) table[i] = text_lookup(keys[i]);
}

// One crew group: its index range, category code and the text of its numbered members.
struct CrewGroup {
    int first, last, category;
    const char* numbered_key;  // null: the member is named by its own name
};
// The ranges include both ends and run from 0 to 236 without a gap. The crew_is_ tests and
// crew_model_name repeat these bounds as plain numbers, so a change here must be made there too.
constexpr CrewGroup kCrewGroups[] = {
    {0, 0, 4103, nullptr},          {1, 8, 4103, nullptr},           {9, 16, 4104, nullptr},
    {17, 36, 4107, "INFO_SE"},      {37, 56, 4108, "INFO_FE"},       {57, 76, 4112, "INFO_MEDIC"},
    {77, 86, 4105, "INFO_MARINE"},  {87, 116, 4106, "INFO_MARINE"},  {117, 156, 4109, nullptr},
    {157, 196, 4110, "INFO_PRISONER"}, {197, 236, 4111, "INFO_INTRUDER"},
};

// Null for a negative index or one above 236; callers test for it.
const CrewGroup* crew_group(int i) {
    for (const CrewGroup& g : kCrewGroups)
        if (i >= g.first && i <= g.last) return &g;
    return nullptr;
}

bool in(int i, int first, int last) { return i >= first && i <= last; }

// The index is the race number. The fifteenth entry, "---", catches races past the table, because
// object_name_text clamps the race to 14.
const char* const kRaceCodes[] = {"MUL", "TER", "EMP", "VES", "CRE", "KAN", "MAN", "ZEL",
                                  "VAL", "FAL", "GAM", "SYR", "DRO", "GAL", "---"};
const char* const kCasteCodes[] = {"MIL", "EXP", "COL", "SCI", "EAR", "POL", "RAI", "INS", "ASS", "DIP",
                                   "MER", "PAR", "HAC", "TRA", "CRI", "COM", "JOU", "WOR", "TOU", "HAZ"};

// Slots 1 to 48 fall into three blocks of sixteen, each numbered from 1: slot 17 gives (17 - 1) /
// 16 = 1 and 16 % 16 + 1 = 1, so "SC-1", and slot 48 gives "OC-16". Slot 0 takes the player's own
// ship name when one is set. Other slots give an empty string.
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

// While the command craft is not in service, n is ignored and the name is that of the player's own
// asset class; craft_asset follows the same rule. The pointer returned belongs to the asset class,
// and a missing class gives an empty string rather than null.
const char* craft_list_name(const AssetClass* (*pick)(const AssetClass&, int), int n) {
    const AssetClass* c = gamer ? gamer->GetAssetClass() : nullptr;
    if (!c) return "";
    if (!command_craft_out()) return c->name.c_str();
    const AssetClass* k = pick(*c, n);
    return k ? k->name.c_str() : "";
}

}  // namespace

// The key order is the race number and must match kRaceCodes, which object_name_text uses for the
// short form.
void race_names_load() {
    static const char* const keys[kRaceNameCount] = {
        "INFO_R_MIX", "INFO_R_TER", "INFO_R_EMP", "INFO_R_VES", "INFO_R_CRE", "INFO_R_KAN", "INFO_R_MAN",
        "INFO_R_ZEL", "INFO_R_VAL", "INFO_R_FAL", "INFO_R_GAM", "INFO_R_SYR", "INFO_R_DRO", "INFO_R_GAL"};
    names_load(race_names, keys);
}

// The first twenty keys run in the order of kCasteCodes. The last three have no code, so
// object_name_text prints "---" for a caste of 20 or more.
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
    // An index outside every group, such as -1 or 237, gives category 0.
    const CrewGroup* g = crew_group(i);
    return g ? g->category : 0;
}
bool crew_is_officer(int i) { return in(i, 1, 8); }
bool crew_is_pilot(int i) { return in(i, 9, 16); }
bool crew_is_starship_engineer(int i) { return in(i, 17, 36); }
bool crew_is_flight_engineer(int i) { return in(i, 37, 56); }
bool crew_is_medic(int i) { return in(i, 57, 76); }
// Covers two entries of kCrewGroups, 77 to 86 and 87 to 116, which crew_name relies on to number
// them in one run.
bool crew_is_infantry(int i) { return in(i, 77, 116); }
bool crew_is_personnel(int i) { return in(i, 117, 156); }
bool crew_is_prisoner(int i) { return in(i, 157, 196); }
bool crew_is_intruder(int i) { return in(i, 197, 236); }

std::string crew_name(int i) {
    if (i < 0) return {};
    if (i == 0) return gamer ? gamer->Name : std::string();
    const CrewGroup* g = crew_group(i);
    if (!g) return {};
    if (!g->numbered_key) return crew_facts().own_name(i);
    // Index 87 therefore becomes 87 - 77 + 1 = "#11" and not a second "#1".
    const int first = crew_is_infantry(i) ? 77 : g->first;  // the marines count as one group
    return std::string(text_lookup(g->numbered_key)) + " #" + std::to_string(i - first + 1);
}

// Prisoners and intruders draw their model at random, so two calls for the same index can differ.
// A caller that needs a steady model must keep the first answer.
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
        // With rand() in 0..32767, r runs from 0 to 14. Out of fifteen, one is an officer, two are
        // pilots, one is a medic, three are engineers and the remaining eight go to marine_b,
        // which splits them evenly.
        const int r = kvl::rand() * 15 / 32768;
        if (r == 0) return "OFFICER_B.3D";
        if (r <= 2) return "PILOT_B.3D";
        if (r == 3) return "MEDIC_B.3D";
        if (r <= 6) return "ENGINEER_B.3D";
        return marine_b();
    }
    if (crew_is_intruder(i)) return kvl::rand() * 10 / 32768 == 0 ? "OFFICER_B.3D" : marine_b();
    // Reached by the personnel, 117 to 156, and by any index outside the groups.
    return "OFFICER_A.3D";
}

// ---- Objects ----

const char* object_name_text(const RegionObject* obj, bool with_race_caste) {
    // Four buffers are used in turn, so a returned pointer holds its text until the fourth call
    // after it. One log line can use up to four names; a name needed for longer must be copied.
    static std::array<std::string, 4> buffers;
    static size_t next = 0;
    std::string& out = buffers[next];
    next = (next + 1) % buffers.size();
    out.clear();
    if (!obj) return out.c_str();
    const DynamicObject* d = obj->as_dynamic();
    // A craft slot decides the name before anything else, so such an object never shows a scan
    // percentage or a race prefix.
    if (d && d->craft_slot >= 0 && d->craft_slot <= 48) {
        out = fleet_slot_name(d->craft_slot);
        return out.c_str();
    }
    if (obj->is_projectile()) {
        out = text_lookup("INFO_LASER");
        return out.c_str();
    }
    // Without the game log, an object not fully scanned shows only its percentage, such as "40%",
    // which hides its name, race and caste.
    if (d && !object_structure(obj)) {
        const int percent = object_scan_percent(obj);
        if (!game_log() && percent < 100) {
            out = std::to_string(percent) + "%";
            return out.c_str();
        }
        if (with_race_caste)
            out = std::string(kRaceCodes[std::min<int>(d->race, 14)]) + "/" +
                  (d->caste < 20 ? kCasteCodes[d->caste] : "---") + " ";
        // The first name that is not empty is appended, so a race and caste prefix already in out
        // stays in front.
        for (const std::string& n : d->names)
            if (!n.empty()) return (out += n).c_str();
        // Here the text is assigned, so a crew member's name drops the prefix.
        if (std::string crew = crew_name(d->crew_index); !crew.empty()) {
            out = crew;
            return out.c_str();
        }
    }
    // Kinds 4 and 6 go by their link_name and kind 10 by a fixed text; a null name becomes an
    // empty string.
    if (const StaticStructure* s = object_structure(obj)) {
        const char* name = s->kind == 4 || s->kind == 6 ? s->link_name : s->kind == 10 ? text_lookup("INFO_DEBRIS_FIELD")
                                                                                       : s->name;
        out = name ? name : "";
        return out.c_str();
    }
    const auto& kinds = object_kind_names();
    const char* kind_name = obj->kind >= 0 && obj->kind < static_cast<int>(kinds.size())
                                ? kinds[static_cast<size_t>(obj->kind)].display_name.c_str() : "";
    // A probe is recognised by its place in the command craft's slots and numbered from 1: item
    // 197 in slot index 2 reads "MR ", the kind name and " 3".
    const FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    for (int n = 0; n < kProbeSlots; ++n) {
        const ProbeSlot& p = cc.probe_slots[static_cast<size_t>(n)];
        if (p.probe != obj) continue;
        const char* range = p.item == 196 ? "LR " : p.item == 197 ? "MR " : p.item == 198 ? "SR " : "";
        out = std::string(range) + kind_name + " " + std::to_string(n + 1);
        return out.c_str();
    }
    // Appending keeps the race and caste prefix for an object that has no name of its own.
    out += kind_name;
    return out.c_str();
}

const char* object_name_long(const RegionObject* obj) { return object_name_text(obj, true); }
const char* object_name_short(const RegionObject* obj) { return object_name_text(obj, false); }

// ---- Craft slots ----

const char* fighter_name(int n) { return craft_list_name(asset_fighter, n); }
const char* shuttle_name(int n) { return craft_list_name(asset_shuttle, n); }
const char* other_craft_name(int n) { return craft_list_name(asset_other_craft, n); }

// Slots become indices from 0 within their block: slot 17 is shuttle 0 and slot 33 is other craft
// 0. A null craft, slot 0, or a command craft not in service gives the player's own class, which
// can itself be null.
const AssetClass* craft_asset(const FleetCraftRecord* craft) {
    const AssetClass* own = gamer ? gamer->GetAssetClass() : nullptr;
    if (!craft || !own || !command_craft_out()) return own;
    const int slot = craft->craft_slot;
    if (in(slot, 1, 16)) return asset_fighter(*own, slot - 1);
    if (in(slot, 17, 32)) return asset_shuttle(*own, slot - 17);
    if (in(slot, 33, 48)) return asset_other_craft(*own, slot - 33);
    return own;
}
