/*
 * Turns the choices of the new-career form into a player record. A changed field goes to
 * career_field_change, which rebuilds the lists that depend on it in a fixed order: careers, then
 * launch bases, then asset classes, then asset types. The form holds only positions in those
 * lists, so each rebuild is followed by a reset or a clamp of the position. The gear part keeps
 * ammunition counts within their maximum plus a shared reserve, and weighs the load. Once
 * career_form_refusal returns null, career_form_apply writes the record, and the later steps read
 * the career and asset class from it.
 */
#include "frontend/fe_career.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/game_config.h"
#include "frontend/fe_entity.h"
#include "frontend/fe_records.h"
#include "player/assetmgr.h"
#include "player/crew_classes.h"
#include "player/datatables.h"
#include "player/pl_fatal.h"
#include "player/player.h"
#include "regions/region.h"

namespace {

bool same_text(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Only the text is raised to capitals, so the word must be passed in capitals or it is not found.
bool contains_nocase(std::string text, const char* word) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text.find(word) != std::string::npos;
}

// Gives the position of the first match, ignoring case, or -1. Empty names and empty list entries
// do not match, which keeps the unused positions of the race and caste lists from being found by
// name.
int choice_number(const std::vector<std::string>& list, const std::string& name) {
    if (name.empty()) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i].empty() && same_text(list[i], name.c_str())) return static_cast<int>(i);
    return -1;
}

// Careers each base kind allows, by career 0..5: bit 0 a station (start region ending in "Z"),
// bit 1 a starbase.
constexpr int kBaseKinds[6] = {1, 2, 3, 2, 2, 1};
// Availability by (commander's caste group, base's caste group).
constexpr int kAvailable[5][5] = {
    {1, 1, 1, 1, 1}, {1, 1, 0, 1, 1}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1},
};

// These numbers are positions in caste_choices(); moving an entry there means changing them here
// and in career_start_finances.
constexpr int kCasteEarthcom = 0, kCasteInsurgent = 1, kCasteMilitary = 2, kCastePolice = 6, kCasteRaider = 7,
              kCasteAssassin = 8, kCasteDiplomat = 9, kCasteMercenary = 10;

// Besides skipping the race test for a launch base, these three castes form caste group 2 and are
// offered the marine career.
bool caste_any_race(int caste) { return caste == kCasteRaider || caste == kCasteAssassin || caste == kCasteMercenary; }

// The asset map of the planet whose station or starbase is the base; fatal when none.
const StationAssetMap& base_asset_map(const LaunchBaseRow& base) {
    const auto& planets = data_tables().planets;
    for (size_t i = 0; i < planets.size(); ++i) {
        if (planets[i].StationName() == base.launch_base) return station_map_of(static_cast<int>(i));
        if (planets[i].StarbaseName() == base.launch_base) return base_map_of(static_cast<int>(i));
    }
    throw assertion_failed_error("baseRes != 0");
}

// A count of -1 also means offered; 0 and other negative counts do not.
bool offered(int32_t count) { return count > 0 || count == -1; }

// Lists the asset types the entity table gives this caste, career and race, keeping those the
// base's asset map offers. The list is cleared first, so no base, no career or a career above 4
// leaves it empty. The career name is read by career_choice without a clamp, so that position must
// be valid when the careers list is not empty.
void asset_classes_build(CareerForm& f) {
    f.asset_classes.clear();
    const LaunchBaseRow* base = f.chosen_base();
    if (f.careers.empty() || f.career() > 4 || !base) return;
    const StationAssetMap& map = base_asset_map(*base);
    const std::string& career_name = f.careers[static_cast<size_t>(f.career_choice)];
    const std::string race = race_choices()[static_cast<size_t>(f.race)];
    for (const EntityCaste& c : EntityTable.castes) {
        if (!same_text(c.name, caste_choices()[static_cast<size_t>(f.caste)].c_str())) continue;
        for (const EntityCareer& k : c.careers) {
            if (!same_text(k.name, career_name.c_str())) continue;
            for (const EntityRace& r : k.races) {
                // Types under "Common" go to every race, so a type may be met twice; the search
                // below keeps only its first place in the list.
                if (!same_text(r.name, race.c_str()) && !same_text(r.name, "Common")) continue;
                for (const std::string& t : r.types)
                    if (offered(map.FindFor(career_name, t)) &&
                        std::find(f.asset_classes.begin(), f.asset_classes.end(), t) == f.asset_classes.end())
                        f.asset_classes.push_back(t);
            }
        }
    }
}

// Needs asset_classes and asset_class settled first, because chosen_class() reads both. Several
// classes can share the chosen name, and each becomes an entry in the asset manager's order. The
// entries are the manager's own pointers, not copies.
void asset_types_build(CareerForm& f) {
    f.asset_types.clear();
    const LaunchBaseRow* base = f.chosen_base();
    const std::string chosen = f.chosen_class();
    if (!base || chosen.empty()) return;
    const StationAssetMap& map = base_asset_map(*base);
    const std::string& career_name = f.careers[static_cast<size_t>(f.career_choice)];
    const AssetManager& m = asset_manager();
    for (int i = 0; i < m.Count(); ++i) {
        const AssetClass* c = m.GetClass(i);
        if (c && same_text(c->name, chosen.c_str()) && offered(map.FindFor(career_name, c->name)))
            f.asset_types.push_back(c);
    }
}

void careers_build(CareerForm& f) {
    f.careers.clear();
    const std::string& caste = caste_choices()[static_cast<size_t>(f.caste)];
    for (const EntityCaste& c : EntityTable.castes)
        if (same_text(c.name, caste.c_str()))
            for (const EntityCareer& k : c.careers) f.careers.push_back(k.name);
    // These castes can always become space marines. The career is added only when the entity table
    // has not already listed it, so it does not appear twice.
    const int n = f.caste;
    if (n == kCasteEarthcom || n == kCasteInsurgent || n == kCasteMilitary || n == kCastePolice || caste_any_race(n)) {
        if (choice_number(f.careers, "SPACE FORCE MARINE") < 0) f.careers.push_back("SPACE FORCE MARINE");
    }
    f.career_choice = 0;
}

// A position out of range becomes 0, not the nearest end: 5 in a list of 3 gives 0. An empty list
// also gives 0, which is no valid position there, so the chosen_ methods check the range again.
int clamp_choice(int choice, size_t size) { return choice >= 0 && static_cast<size_t>(choice) < size ? choice : 0; }

}  // namespace

// ---- tables ----

const GearTables& gear_tables(int career) {
    // Each primary row holds name, weight, ammunition entry and item number. The ammunition entry
    // is a position in the form's counts: the ZS10 has 3, the DUC clip. Row 0 is always the empty
    // choice, whose item -1 is skipped when gear is handed out. The same choice number means
    // different gear in each table.
    static const GearTables kInfantry{
        {{"NONE (0.0)", 0, 0, -1}, {"ZS10 ASSAULT RIFLE (15.0)", 15, 3, 311}, {"LR12 LAUNCHER (20.0)", 20, 5, 307},
         {"PR LAUNCHER (30.0)", 30, 6, 308}},
        {{"NONE (0.0)", 0, -1, -1}, {"BACK PACK (2.0)", 2, -1, 291}, {"TD UNIT (0.5)", 0.5, -1, 295}},
        {{"NONE (0.0)", 0, -1, -1}, {"KEVLAR ARMOR (0.5)", 0.5, -1, 287}, {"LIGHT ARMOR (10.0)", 10, -1, 290}},
    };
    static const GearTables kElite{
        {{"NONE (0.0)", 0, 0, -1}, {"BMP9 SNIPER RIFLE (10.0)", 10, 2, 303}, {"HD4SG SHOTGUN (15.0)", 15, 4, 300}},
        {{"NONE (0.0)", 0, -1, -1}, {"JET PACK (30.0)", 30, -1, 293}, {"PS UNIT(30.0)", 30, -1, 294},
         {"TD UNIT (0.5)", 0.5, -1, 295}},
        {{"NONE (0.0)", 0, -1, -1}, {"MEDIUM ARMOR (20.0)", 20, -1, 289}, {"HEAVY ARMOR (25.0)", 25, -1, 288}},
    };
    static const GearTables kOther{
        {{"NONE (0.0)", 0, 0, -1}, {"SABRE RIFLE (1.0)", 1, 5, 312}},
        {{"NONE (0.0)", 0, -1, -1}, {"JET PACK (30.0)", 30, -1, 293}},
        {{"NONE (0.0)", 0, -1, -1}, {"KEVLAR ARMOR (0.5)", 0.5, -1, 287}},
    };
    return career == 3 ? kInfantry : career == 4 ? kElite : kOther;
}

// The order is fixed by the ammunition numbers in gear_tables() and by the entry constants, so a
// new entry cannot simply be put in the middle.
std::array<GearCount, kGearCounts> gear_counts_default() {
    return {{{"TYPE 1 CLIP (0.1)", 0.1, 2, 2, 2, 298},
             {"TYPE 2 CLIP (0.1)", 0.1, 2, 2, 2, 299},
             {"DUPE CLIP (0.1)", 0.1, 2, 2, 2, 296},
             {"DUC CLIP (0.1)", 0.1, 2, 2, 2, 297},
             {"HD4SG CLIP (0.1)", 0.1, 2, 2, 2, 300},
             {"LR12 ROCKET (2.0)", 2.0, 2, 2, 2, 301},
             {"PR ROCKET (10.0)", 10.0, 2, 2, 2, 302},
             {"GRENADES(F) (0.1)", 0.1, 2, 2, 0, 304},
             {"GRENADES(S) (0.1)", 0.1, 2, 2, 0, 305},
             {"MEDPAK (1.0)", 1.0, 1, 1, 1, 25}}};
}

const std::vector<std::string>& sex_choices() {
    static const std::vector<std::string> v{"MALE", "FEMALE"};
    return v;
}
// The position is the race number stored in the player record. Position 0 is empty, so TERRAN is
// 1.
const std::vector<std::string>& race_choices() {
    static const std::vector<std::string> v{"",        "TERRAN",   "EMPIRIAN", "VESPERON", "CREDIAN",
                                            "KANDORIAN", "MANDORIAN", "ZELON",  "VALKERIE", "FALKERIE",
                                            "GAMMULAN", "SYRION",   "DROIDAN"};
    return v;
}
// The position is the caste number stored in the record. The empty entries at 4, 12 and 14 hold
// the later castes in place and must stay.
const std::vector<std::string>& caste_choices() {
    static const std::vector<std::string> v{"EARTHCOM", "INSURGENT", "MILITARY",  "EXPLORER", "",       "SCIENTIST",
                                            "POLICE",   "RAIDER",    "ASSASSIN",  "DIPLOMAT", "MERCENARY",
                                            "PARAMEDIC", "",         "TRADER",    "",         "COMMERCIAL"};
    return v;
}
const std::vector<std::string>& assignment_choices() {
    static const std::vector<std::string> v{"ROAM", "CAMPAIGN"};
    return v;
}

// The result indexes both sides of kAvailable, so it must stay within 0 to 4. Numbers out of range
// and the empty positions fall into group 0.
int caste_group(int caste) {
    const auto& castes = caste_choices();
    if (caste < 0 || static_cast<size_t>(caste) >= castes.size() || castes[static_cast<size_t>(caste)].empty()) return 0;
    if (caste == kCasteEarthcom) return 4;
    if (caste == kCasteInsurgent || caste == kCasteMilitary) return 3;
    if (caste_any_race(caste)) return 2;
    return 1;
}
int caste_number(const std::string& name) { return choice_number(caste_choices(), name); }
int race_number(const std::string& name) { return choice_number(race_choices(), name); }

// ---- the form's lists ----

int CareerForm::career() const {
    // career_choice is a position in the list for this caste, while the result is the career
    // number that the rest of the code tests. An empty list gives 0, the same as a real career 0,
    // so callers that care must check the list as well.
    if (careers.empty()) return 0;
    return career_index(careers[static_cast<size_t>(clamp_choice(career_choice, careers.size()))]);
}
const LaunchBaseRow* CareerForm::chosen_base() const {
    // Null is the normal answer when no base fits: the list is then empty while base is still 0.
    return base >= 0 && static_cast<size_t>(base) < bases.size() ? bases[static_cast<size_t>(base)] : nullptr;
}
const AssetClass* CareerForm::chosen_type() const {
    return asset_type >= 0 && static_cast<size_t>(asset_type) < asset_types.size()
               ? asset_types[static_cast<size_t>(asset_type)]
               : nullptr;
}
std::string CareerForm::chosen_class() const {
    return asset_class >= 0 && static_cast<size_t>(asset_class) < asset_classes.size()
               ? asset_classes[static_cast<size_t>(asset_class)]
               : std::string();
}

// Applies the caste table, then its exceptions, then race, then the kind of base. An unknown
// career or base caste is fatal rather than a refusal.
bool launch_base_allowed(const LaunchBaseRow& base, int caste, int race, int career) {
    if (career < 0 || career > 5) throw assertion_failed_error("career <= 5");
    const int base_caste = caste_number(base.caste);
    if (base_caste < 0) throw assertion_failed_error("base caste known");
    const int group = caste_group(caste), base_group = caste_group(base_caste);
    bool allowed = kAvailable[group][base_group] != 0;
    // INSURGENT and MILITARY share group 3, so the table alone would let each use the other's
    // bases; here they are held to their own.
    if (group == 3 && base_caste != caste) allowed = false;
    if (base_caste == kCasteInsurgent && (caste == kCastePolice || caste == kCasteDiplomat)) allowed = false;
    // The table refuses this pair, as kAvailable[4][3] is 0, so the exception has to come after
    // the table lookup.
    if (base_caste == kCasteMilitary && caste == kCasteEarthcom) allowed = true;
    if (!allowed) return false;
    // The race must have a relation of at least 100 with the base's race, unless the base is MIXED
    // or the caste ignores race.
    const bool race_fits = caste_any_race(caste) || same_text(base.race, "MIXED") ||
                           relation_table_get(race_number(base.race), race) >= 100;
    if (!race_fits) return false;
    // The kind of base becomes a bit and is tested against the career's mask: career 2 has mask 3
    // and takes both kinds, career 0 has mask 1 and takes stations only.
    return (kBaseKinds[career] & (start_region_is_station(base.start_region) ? 1 : 2)) != 0;
}

std::vector<const LaunchBaseRow*> launch_base_list(int caste, int race, int career) {
    std::vector<const LaunchBaseRow*> out;
    // The table ends at the row whose launch_base is null. The result points into that table and
    // owns nothing.
    for (const LaunchBaseRow* r = launch_bases; r->launch_base; ++r) {
        if (std::string(r->start_region).rfind("XC", 0) == 0 || std::string(r->launch_zone).rfind("ZONEXC", 0) == 0)
            continue;
        if (launch_base_allowed(*r, caste, race, career)) out.push_back(r);
    }
    return out;
}

// ---- the cascade ----

void gear_reset(CareerForm& f) {
    for (GearCount& c : f.counts) c.count = c.initial;
}

// The cases run from the widest field to the narrowest and fall through, so a change rebuilds
// everything below it. Primary, secondary and base stand apart and refresh only what depends on
// them. With kFieldStart the asset class and type already in the form are kept if still in range;
// other changes on that path set them back to 0.
void career_field_change(CareerForm& f, int field) {
    const bool start = field == kFieldStart;
    switch (field) {
    case kFieldStart:
    case kFieldRace:
        // Castes 0 and 1, EARTHCOM and INSURGENT, are open only to race 1. This must come before
        // careers_build, which reads the caste.
        if (f.race != 1 && f.caste < 2) f.caste = kCasteMilitary;
        [[fallthrough]];
    case kFieldCaste:
        careers_build(f);
        [[fallthrough]];
    case kFieldCareer: {
        const int career = f.career();
        f.gear_shown = false;
        if (career != 3 && career != 4) gear_reset(f);
        // Uses the career number worked out after careers_build, and must come before
        // asset_classes_build, which looks up the chosen base in this list.
        f.bases = launch_base_list(f.caste, f.race, career);
        f.base = 0;
        if (!start) f.asset_class = 0;
        asset_classes_build(f);
        f.asset_class = clamp_choice(f.asset_class, f.asset_classes.size());
        // Career 5 gets a fixed outfit: choice 1 of each table is the sabre rifle, jet pack and
        // kevlar armor. Entry 5 is the ammunition that rifle names, so it gets 4 after all the
        // ammunition entries are cleared.
        if (career == 5) {
            for (int i = 0; i < kAmmoEntries; ++i) f.counts[static_cast<size_t>(i)].count = 0;
            f.counts[kAmmoType2].count = 4;
            f.counts[5].count = 4;
            f.primary = f.secondary = f.armor = 1;
        } else if (career != 3 && career != 4) {
            f.primary = f.secondary = f.armor = 0;
        }
        // Comes after gear_reset so that the 2 medpaks are not put back to the initial count.
        f.counts[kAuxMedpak].count = career == 3 || career == 4 ? f.counts[kAuxMedpak].initial : 2;
        [[fallthrough]];
    }
    case kFieldAssetClass:
        if (!start) f.asset_type = 0;
        asset_types_build(f);
        f.asset_type = clamp_choice(f.asset_type, f.asset_types.size());
        // A name typed for a ship is dropped once the new class takes none, so it cannot pass to a
        // later choice.
        if (!career_form_names_asset(f)) f.asset_name.clear();
        break;
    case kFieldPrimary:
        // Starts at 1, so entry 0 keeps the count it had when the weapon changes. The reserve is
        // recomputed afterwards because the counts it was shared among have changed.
        for (int i = 1; i < kGearCounts; ++i) f.counts[static_cast<size_t>(i)].count = f.counts[static_cast<size_t>(i)].initial;
        gear_reserve_recompute(f);
        break;
    case kFieldSecondary:
        gear_reserve_recompute(f);
        break;
    case kFieldBase:
        // A new base offers its own ships.
        asset_classes_build(f);
        // The positions are clamped, not reset, so the same place in the new list is chosen, which
        // may be a different ship.
        f.asset_class = clamp_choice(f.asset_class, f.asset_classes.size());
        asset_types_build(f);
        f.asset_type = clamp_choice(f.asset_type, f.asset_types.size());
        break;
    default:
        break;
    }
    // A ship that takes a name is offered its class's name, until the player writes another.
    if (career_form_names_asset(f) && (f.asset_name.empty() || f.asset_name == f.asset_default)) {
        const AssetClass* type = f.chosen_type();
        f.asset_name = f.asset_default = type ? type->name : std::string();
    }
}

bool career_form_names_asset(const CareerForm& f) {
    // The text itself, or the category of the classes of that name.
    std::string text = f.chosen_class();
    // One matching category among the listed types is enough, so asset_types must be up to date
    // before this is asked.
    for (const AssetClass* t : f.asset_types) text += " " + t->category;
    return contains_nocase(text, "CRUISER") || contains_nocase(text, "CARRIER") || contains_nocase(text, "TRANSPORT");
}

// ---- gear ----

void gear_reserve_recompute(CareerForm& f) {
    // Shares a reserve of 10 among the counts above their maximum, in entry order, and cuts what
    // it cannot cover. With maximum 2 and counts of 9 and 8, the first takes 7, the second needs 6
    // but gets 3 and drops to 5. Without the pack every count is cut to its maximum and the
    // reserve stays 10.
    f.reserve = 10;
    const bool pack = f.secondary == 1 && f.career() != 5;
    for (GearCount& c : f.counts) {
        if (c.count <= c.maximum) continue;
        int excess = c.count - c.maximum;
        if (pack) {
            const int taken = std::min(excess, f.reserve);
            f.reserve -= taken;
            excess -= taken;
        }
        c.count -= excess;
    }
}

// Keeps the reserve in step with the counts: going above the maximum takes one from it, coming
// back returns one. With maximum 2 and reserve 10, a step from 2 to 3 leaves 9, and the step back
// restores 10. False means nothing changed. Weight is not checked here; career_form_refusal does
// that.
bool gear_count_step(CareerForm& f, int entry, int delta) {
    if (entry < 0 || entry >= kGearCounts || (delta != 1 && delta != -1)) return false;
    GearCount& c = f.counts[static_cast<size_t>(entry)];
    const bool pack = f.secondary == 1 && f.career() != 5;
    if (delta > 0) {
        if (c.count < c.maximum) {
            ++c.count;
        } else if (pack && f.reserve > 0) {
            ++c.count;
            --f.reserve;
        } else {
            return false;
        }
    } else {
        if (c.count <= 0) return false;
        // Tested before the count drops, because a count equal to the maximum has used none of the
        // reserve.
        if (c.count > c.maximum) ++f.reserve;
        --c.count;
    }
    return true;
}

// Gives a position in counts, not an amount. With no primary weapon the result is 0, so entry 0 is
// still weighed and handed out.
int gear_primary_ammo(const CareerForm& f) {
    const auto& p = f.tables().primary;
    const int ammo = f.primary > 0 && static_cast<size_t>(f.primary) < p.size() ? p[static_cast<size_t>(f.primary)].ammo : 0;
    return ammo >= 0 && ammo < kAmmoEntries ? ammo : 0;
}

namespace {
const GearChoice* chosen(const std::vector<GearChoice>& table, int choice) {
    // The pointer leads into the static gear tables and stays valid. Null, for a choice beyond the
    // table, is weighed as 0 and gives no item.
    return choice >= 0 && static_cast<size_t>(choice) < table.size() ? &table[static_cast<size_t>(choice)] : nullptr;
}
double weight_of(const GearChoice* g) { return g ? g->weight : 0.0; }
}  // namespace

double gear_weight(const CareerForm& f) {
    const GearTables& t = f.tables();
    double w = weight_of(chosen(t.primary, f.primary)) + weight_of(chosen(t.secondary, f.secondary)) +
               weight_of(chosen(t.armor, f.armor));
    const GearCount& ammo = f.counts[static_cast<size_t>(gear_primary_ammo(f))];
    w += ammo.count * ammo.weight;
    // Primary choice 1 also carries type 2 ammunition. gear_ammo_text and personal_stock_fill make
    // the same exception, so the three must change together.
    if (f.primary == 1) w += f.counts[kAmmoType2].count * f.counts[kAmmoType2].weight;
    for (int i = kAuxFirst; i < kGearCounts; ++i) w += f.counts[static_cast<size_t>(i)].count * f.counts[static_cast<size_t>(i)].weight;
    return w + (f.career() == 5 ? 0.7 : 1.1);
}

bool career_name_given(const std::string& name) { return name.find_first_not_of(" \t") != std::string::npos; }

const char* career_form_refusal(const CareerForm& f) {
    // The tests run in order and only the first reason is returned; null means the form can be
    // accepted.
    if (f.careers.empty()) return "THIS CASTE HAS NO CAREER:\nCHOOSE ANOTHER CASTE";
    if (!f.chosen_base()) return "NO LAUNCH BASE FOR THIS CAREER";
    if (!career_name_given(f.name)) return "ENTER A NAME";
    const int career = f.career();
    // Only careers 3 and 4 are held to the limit. The small margin lets a load of exactly 100
    // pass, since sums of weights such as 0.1 are not exact in floating point.
    if ((career == 3 || career == 4) && gear_weight(f) > 100.0 + 1e-9) return "GEAR WEIGHT OVER 100";
    return nullptr;
}

bool career_form_acceptable(const CareerForm& f) { return career_form_refusal(f) == nullptr; }

std::string gear_ammo_text(const CareerForm& f) {
    std::string out;
    auto add = [&](const GearCount& c) {
        char line[64];
        std::snprintf(line, sizeof line, "%s: %d; ", c.name, c.count);
        out += line;
    };
    const int ammo = gear_primary_ammo(f);
    // Type 1 ammunition is left out when its count is 0, while the other entries are written even
    // at 0. One entry reads "MEDPAK (1.0): 1; ", with the separator also after the last.
    if (f.counts[kAmmoType1].count > 0) add(f.counts[kAmmoType1]);
    if (ammo != kAmmoType1) add(f.counts[static_cast<size_t>(ammo)]);
    if (f.primary == 1 && ammo != kAmmoType2) add(f.counts[kAmmoType2]);
    for (int i = kAuxFirst; i < kGearCounts; ++i) add(f.counts[static_cast<size_t>(i)]);
    return out;
}

// ---- starting the career ----

void career_form_apply(const CareerForm& f, PlayerRecord& p) {
    const GearTables& t = f.tables();
    auto& c = game_config();
    c.SetGearWeight(gear_weight(f));
    c.SetPrimaryGear(chosen(t.primary, f.primary) ? chosen(t.primary, f.primary)->name : "NONE (0.0)");
    c.SetSecondaryGear(chosen(t.secondary, f.secondary) ? chosen(t.secondary, f.secondary)->name : "NONE (0.0)");
    c.SetArmor(chosen(t.armor, f.armor) ? chosen(t.armor, f.armor)->name : "NONE (0.0)");
    c.SetAmmo(gear_ammo_text(f).c_str());

    if (career_name_given(f.name)) p.Name = f.name;  // a name left empty on a profile row keeps the record's
    p.Sex = static_cast<uint16_t>(f.sex);
    p.Race = static_cast<uint16_t>(f.race);
    p.Caste = static_cast<uint16_t>(f.caste);
    const int career = f.career();
    p.Career = static_cast<uint16_t>(career);

    const AssetClass* type = f.chosen_type();
    // An ASSET NAME of nothing but blanks is none, as an empty one.
    std::string text = career_name_given(f.asset_name) ? f.asset_name : std::string();
    const std::string category = type ? type->category : std::string();
    // Here the whole category of the chosen type must match, whereas career_form_names_asset looks
    // for a word anywhere in the text. For other categories the typed name is dropped and NONE is
    // stored.
    if (!(same_text(category, "CARRIER") || same_text(category, "CRUISER") || same_text(category, "TRANSPORT") ||
          same_text(category, "STATION")))
        text.clear();
    // The prefix depends on caste, and for MILITARY also on race: a MILITARY commander of race 1
    // who types "NOVA" gets "GCV-NOVA", one of another race "UCV-NOVA".
    const char* prefix = f.caste == kCasteEarthcom                       ? "ECV-"
                         : f.caste == kCasteInsurgent                    ? "ICV-"
                         : f.caste == kCasteMilitary && f.race == 1      ? "GCV-"
                                                                         : "UCV-";
    p.AssetName = text.empty() ? "NONE" : prefix + text;
    if (career > 4) {
        // Careers 6 and 7 start in a shuttle of their own.
        p.AssetClass = career == 6 ? "SHUTTLE2" : career == 7 ? "SHUTTLE1" : "NONE";
        p.AssetModel = career == 6 ? "SHUTTLE2.3D" : career == 7 ? "SHUTTLE1.3D" : "NONE";
    } else if (type) {
        p.AssetClass = type->name;
        p.AssetModel = type->model;
    } else {
        p.AssetClass = p.AssetModel = "NONE";
    }
    // The class name has just changed, so a class remembered for the old one must not be used
    // again.
    p.AssetClassCache = nullptr;

    // Without a chosen base the record keeps its earlier launch and location fields.
    if (const LaunchBaseRow* b = f.chosen_base()) {
        p.PrimaryLaunchBase = p.DockLocation = b->launch_base;
        p.StartRegion = b->start_region;
        p.SetCurrentLocation(region_shown_name(std::string_view(b->start_region)));
        p.PrimaryLaunchZone = b->launch_zone;
    }
    p.GameType = static_cast<uint16_t>(f.assignment);
    static const char* const kModels[6] = {nullptr, "pilot_a.3d", "pilot_a.3d", "marine_infantry_a.3d",
                                           "marine_eforce_a.3d", "marine_space_a.3d"};
    p.SelfModel = career == 0 ? (f.sex ? "fcmdr.3d" : "mcmdr.3d") : kModels[career];
    // Only career 0 has a portrait, so an older one is cleared first. Sex 0 and race 1 give
    // "mcmdr_terran.bmp".
    p.PortraitFile.clear();
    if (career == 0) {
        std::string portrait = std::string(f.sex ? "f" : "m") + "cmdr_" + race_choices()[static_cast<size_t>(f.race)] + ".bmp";
        for (char& ch : portrait) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        p.PortraitFile = portrait;
    }
}

void personal_stock_fill(const CareerForm& f, PlayerRecord& p) {
    const int career = f.career();
    if (CrewMember* me = p.GetCrewMember(0)) {
        auto& items = me->Items;
        // Clearing first makes a second call give the same stock instead of doubling it.
        items.fill(0);
        // Adds to what is there, as two rows can share an item number: the HD4SG shotgun and its
        // clips are both item 300, so the weapon and 2 clips make 3. Item -1 and counts of 0 are
        // skipped.
        auto give = [&](int item, int count) {
            if (item >= 0 && item < kCrewItemCount && count > 0)
                items[static_cast<size_t>(item)] = static_cast<uint16_t>(items[static_cast<size_t>(item)] + count);
        };
        give(26, 2);
        give(292, 1);
        if (career != 5) give(309, 1);
        if (career == 0) give(310, 1);
        const GearTables& t = f.tables();
        if (const GearChoice* g = chosen(t.primary, f.primary)) give(g->item, 1);
        const GearCount& ammo = f.counts[static_cast<size_t>(gear_primary_ammo(f))];
        give(ammo.item, ammo.count);
        if (f.primary == 1 && gear_primary_ammo(f) != kAmmoType2) give(f.counts[kAmmoType2].item, f.counts[kAmmoType2].count);
        if (const GearChoice* g = chosen(t.secondary, f.secondary)) give(g->item, 1);
        // The armor is worn: its item belongs with the rest of the gear.
        if (const GearChoice* g = chosen(t.armor, f.armor)) give(g->item, 1);
        for (int i = kAuxFirst; i < kGearCounts; ++i) give(f.counts[static_cast<size_t>(i)].item, f.counts[static_cast<size_t>(i)].count);
    }
    // This is the asset class in the record, not the one in the form, so career_form_apply has to
    // run first.
    if (const AssetClass* c = p.GetAssetClass()) {
        const int fuel_items[3] = {71, 58, 67};
        // Figures 1 to 3 go to the items in the array above; a negative figure leaves that stock
        // as it was.
        for (int i = 0; i < 3; ++i)
            if (c->FuelFigure(i + 1) >= 0)
                p.Stock[static_cast<size_t>(fuel_items[i])] = static_cast<uint16_t>(c->FuelFigure(i + 1));
        // Runs after the fuel, so an item that is in both lists ends at 0.
        for (int n = 0; n < c->ItemCount(); ++n) {
            const int item = c->ItemAt(n);
            if (item >= 0 && item < kItemCount) p.Stock[static_cast<size_t>(item)] = 0;
        }
    }
}

void career_vehicle_set(PlayerRecord& p, const std::string& category) {
    // Starts from no vehicle, which is also the result for an empty category or NONE. The group
    // numbers agree with the kinds listed for PlayerVehicleKind().
    p.PlayerCraftIndex = 0;
    p.PlayerCraftGroup = 4;
    p.Craft = 0;
    if (same_text(category, "CARRIER") || same_text(category, "CRUISER") || same_text(category, "TRANSPORT")) {
        p.Craft = 1;
        p.PlayerCraftGroup = 0;
    } else if (same_text(category, "FIGHTER") || same_text(category, "CLOSE AIR")) {
        p.PlayerCraftGroup = 1;
        // The commander flies it: in its cockpit, at its controls.
        p.PlaceCrewIn(0, kCompartmentFighter1);
        p.SetCrewDuty(0, DUTY_FC_PILOT);
        p.ClearCrewDuty(9);
        p.ClearCrewDuty(10);
    } else if (!category.empty() && !same_text(category, "NONE")) {
        // Any category not named above counts as a ground vehicle, group 3, unless the test below
        // finds a shuttle.
        p.PlayerCraftGroup = 3;
        if (same_text(category, "SHUTTLE")) {
            p.PlayerCraftGroup = 2;
            p.PlaceCrewIn(0, kCompartmentShuttle1);
            p.SetCrewDuty(0, DUTY_SHUTTLE);
        }
    }
    // Reads the career from the record, so it must already have been stored there.
    if (p.Career >= 1) {
        p.Shuttles[0].LoadedDrone = kNoCraftLoaded;
        p.Shuttles[0].LoadedVehicle = kNoCraftLoaded;
    }
}

int64_t career_start_finances(int caste, int32_t salary) {
    // The cases are positions in caste_choices(). EARTHCOM, INSURGENT, MILITARY and POLICE have no
    // case and start with the salary passed in.
    switch (caste) {
    case 3: case 11: case 15: return 75000;   // EXPLORER, PARAMEDIC, COMMERCIAL
    case 5: return 150000;                    // SCIENTIST
    case 7: return 25000;                     // RAIDER
    case 8: case 10: return 50000;            // ASSASSIN, MERCENARY
    case 9: case 13: return 100000;           // DIPLOMAT, TRADER
    default: return salary;
    }
}

int career_return_screen(const LaunchBaseRow& base) { return launch_base_dock_screen(base); }
