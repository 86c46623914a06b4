/*
 * Reads asset classes from a text of nested brace blocks and answers questions about them. Load
 * fetches the text from the library set by player_library_set and gives it to ParseClasses, which
 * walks the CLASS blocks with KeywordParser and lets each AssetClass read its own entries. Once
 * all classes exist, ResolveCrafts turns craft names into pointers to other classes. The manager
 * owns the classes, so pointers handed out die with the next ParseClasses. Unknown names don't
 * stop the parse; they are gathered as problems for the log.
 */
#include "player/assetmgr.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

#include "player/datatables.h"
#include "player/pl_log.h"

namespace {

AssetManager g_manager;
int g_library = 0;

// Lengths are compared first, so a prefix is no match and strncasecmp stays inside both views,
// which need no closing NUL.
bool iequal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Null entries are gaps that keep later names at their numbers; no word matches them.
int find_name(const char* const* table, int count, std::string_view word) {
    for (int i = 0; i < count; ++i)
        if (table[i] && iequal(table[i], word)) return i;
    return -1;
}

// In this table and those below, a name's place is the number the lookups return and the classes
// store. Moving an entry changes what those numbers mean; here it would also change which element
// of `crew` an entry fills.
const char* const kCrewTypes[] = {"Officer", "Pilot", "Syseng", "Flteng", "Medic", "Marine", "Guest", "Prisoner"};
const char* const kOfficerPosts[] = {"CE", "FO", "CMO", "NO", "CO", "MO", "RE", "TO"};
const char* const kCallsigns[] = {"Scorpion", "Nightwing", "Hellraiser", "Roamer", "Lace", "Rogue", "Shadow", "Starfire"};
// power_consumer_name indexes this up to kPowerConsumerCount, so table and constant must change
// together. POWER entries are matched to consumers by these words.
const char* const kConsumers[] = {"solar reactor", "main life support", "auxiliary life support", "engine",
                                  "tactical systems", "communication", "navigation systems", "weapon systems",
                                  "shield control", "ion disruptor array", "primary turret array",
                                  "secondary turret array", "auxiliary turret array", "cloaking system",
                                  "launch control", "central charging unit", "transporter control", "tractor beam",
                                  "cloning module"};
// Places 33 to 48 are empty, which keeps LOC_ENGINE_ROOM at 49. ResolveCrafts uses numbers from 33
// on for fighter slots, and as they have no name here, LEXCLUDE cannot list them.
const char* const kLocations[59] = {
    "LOC_KORVANE", "LOC_TURBO_SHAFT", "LOC_DECK1_FORE_CORRIDOR", "LOC_BRIDGE", "LOC_DECK1_MID_CORRIDOR",
    "LOC_TRANSPORTER_ROOM", "LOC_OPERATIONS", "LOC_DECK1_AFT_CORRIDOR", "LOC_GALLEY", "LOC_PERSONNEL_QTRS_1",
    "LOC_TROOP_QTRS_1", "LOC_PERSONNEL_QTRS_2", "LOC_TROOP_QTRS_2", "LOC_DECK2_FORE_CORRIDOR",
    "LOC_DECK2_MID_CORRIDOR", "LOC_OFFICERS_QTRS", "LOC_DECK2_AFT_CORRIDOR", "LOC_MEDIBAY", "LOC_RESEARCH_LAB",
    "LOC_DETENTION_HOLD", "LOC_CARGO_BAY_1", "LOC_CARGO_BAY_2", "LOC_DECK3_FORE_CORRIDOR", "LOC_WEAPONS_POD_1",
    "LOC_MINE_LAUNCH_BAY", "LOC_PRIMARY_TURRET_ARRAY", "LOC_WEAPONS_POD_2", "LOC_DECK3_MID_CORRIDOR",
    "LOC_TRACTOR_BEAM_CONTROL", "LOC_PROBE_LAUNCH_BAY", "LOC_ENGINEERING", "LOC_DECK3_AFT_CORRIDOR",
    "LOC_FLIGHT_DECK", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "LOC_ENGINE_ROOM", "LOC_SDECK_MID_CORRIDOR",
    "LOC_SECONDARY_TURRET_ARRAY", "LOC_SDECK_AFT_CORRIDOR", "LOC_SHUTTLE_LAUNCH_BAY", "LOC_TROOP_DEPLOYMENT_BAY",
    "LOC_AUXILIARY_TURRET_ARRAY", "LOC_BULKHEAD", "LOC_FITNESS_CENTER", "LOC_LIBRARY"};

std::vector<std::string> own_ship_system_names() {
    std::vector<std::string> v = {
        "ZQ_BRIDGEVIEWER", "ZQ_BRIDGE", "ZQ_NAVITRON_COMPUTER", "ZQ_MAIN_COMPUTER", "ZQ_COMMLINK_COMPUTER",
        "ZQ_AUX_LIFE_SUPPORT", "ZQ_TRANSPORTER_ROOM", "ZQ_OPERATIONS", "ZQ_PERSONNEL_QTRS_1", "ZQ_TROOP_QTRS_1",
        "ZQ_PERSONNEL_QTRS_2", "ZQ_TROOP_QTRS_2", "ZQ_TACTICAL_COMPUTER", "ZQ_WEAPONS_COMPUTER",
        "ZQ_MAIN_LIFE_SUPPORT", "ZQ_LOGISTIX_COMPUTER", "ZQ_OFFICERS_QTRS", "ZQ_MEDIBAY", "ZQ_RESEARCH_LAB",
        "ZQ_DETENTION_HOLD", "ZQ_CLOAKING_SYSTEM", "ZQ_CARGO_BAY_1", "ZQ_CARGO_BAY_2", "ZQ_CLONING_MODULE",
        "ZQ_ION_DISRUPTOR_ARRAY", "ZQ_WEAPONS_POD_1", "ZQ_MINE_LAUNCH_BAY", "ZQ_PRIMARY_TURRET_ARRAY",
        "ZQ_WEAPONS_POD_2", "ZQ_TRACTOR_BEAM_CONTROL", "ZQ_PROBE_LAUNCH_BAY", "ZQ_ENGINEERING",
        "ZQ_INTERCEPTOR_CHARGER_1", "ZQ_INTERCEPTOR_CHARGER_2"};
    // The 34 names above take 0 to 33, so the bays get 34 to 49. ResolveCrafts excludes them as 34
    // + q; a name added above would shift them away from that.
    for (int i = 1; i <= 16; ++i) v.push_back("ZQ_INTERCEPTOR_BAY_" + std::to_string(i));
    for (const char* s : {"ZQ_N_REACTOR_COOLING_SYSTEM", "ZQ_N_REACTOR", "ZQ_ENGINE", "ZQ_S_REACTOR",
                          "ZQ_N_REACTOR_CORE", "ZQ_FLIGHT_DECK", "ZQ_SOLAR_PANEL_1", "ZQ_AUXILIARY_CHARGER",
                          "ZQ_SHUTTLE_LAUNCH_BAY", "ZQ_SOLAR_PANEL_2", "ZQ_TROOP_DEPLOYMENT_BAY",
                          "ZQ_SECONDARY_TURRET_ARRAY", "ZQ_AUXILIARY_TURRET_ARRAY", "ZQ_HULL", "ZQ_SHIELD"})
        v.push_back(s);
    return v;
}
const char* const kAtvSystems[] = {"ATV_HEADS_UP_DISPLAY", "ATV_INBOUND_LAUNCH_DISPLAY", "ATV_COMPUTER_VIDEO_DISPLAY",
                                   "ATV_COMMUNICATIONS", "ATV_WEAPON_SYSTEMS", "ATV_REACTOR", "ATV_ENGINE",
                                   "ATV_NAVIGATION_INTERFACE_MAP", "ATV_LASER", "ATV_HULL_INTEGRITY_DISPLAY",
                                   "ATV_TACTICAL_SCANNER", "ATV_COMPUTER", "ATV_LIFE_SUPPORT", "ATV_HULL_ARMOR"};
const char* const kShuttleSystems[] = {"SH_HEADS_UP_DISPLAY", "SH_COMPUTER_VIDEO_DISPLAY", "SH_COMMUNICATIONS",
                                       "SH_REACTOR", "SH_ENGINE", "SH_NAVIGATION_INTERFACE_MAP",
                                       "SH_HULL_INTEGRITY_DISPLAY", "SH_TACTICAL_SCANNER", "SH_COMPUTER",
                                       "SH_LIFE_SUPPORT", "SH_TRACTOR_BEAM", "SH_HULL_ARMOR"};
const char* const kInterceptorSystems[] = {
    "IC_HEADS_UP_DISPLAY", "IC_INBOUND_LAUNCH_DISPLAY", "IC_ELECTROMAGNETICDISRUPTOR", "IC_COMPUTER_VIDEO_DISPLAY",
    "IC_COMMUNICATIONS", "IC_WEAPON_SYSTEMS", "IC_REACTOR", "IC_ENGINE", "IC_SHIELDS", "IC_LIFE_SUPPORT",
    "IC_COMPUTER", "IC_LASER_", "IC_NAVIGATION_INTERFACE_MAP", "IC_HULL_INTEGRITY_DISPLAY", "IC_TACTICAL_SCANNER",
    "IC_HULL_ARMOR"};

// isprint is defined for unsigned char values and EOF only; a negative char passed as it is would
// be out of its range.
bool printable(char c) { return std::isprint(static_cast<unsigned char>(c)) != 0; }

// Brace scan shared by FindBlock and NextLine. With a keyword: just after the '{' that opens the
// entry the keyword names; without: just after the '}' that leaves the enclosing block.
const char* brace_scan(const char* text, std::string_view keyword) {
    // Null in gives null out, so FindBlock can be called on NextLine's result unchecked. The loops
    // over repeated entries end that way.
    if (!text) return nullptr;
    int depth = 0;
    bool matched = false;
    const char* p = text;
    while (*p) {
        while (*p && !printable(*p)) ++p;
        if (!*p) break;
        const char* line = p;
        const char* end = p;
        while (*end && *end != '\r' && *end != '\n') ++end;
        size_t len = std::min<size_t>(end - line, 255);  // the line buffer's width
        size_t i = 0;
        while (i < len && (line[i] == ' ' || line[i] == '\t')) ++i;
        // The scan goes on from the line's real end, even when `len` was cut to 255, so the tail
        // of a long line is not taken for a line of its own.
        p = end;
        if (i == len || line[i] == ';') continue;
        // The keyword counts at depth 0 only, among the direct entries of the block, so a word
        // inside a nested entry is passed over. The test is by prefix: no keyword may be the
        // beginning of another.
        if (!keyword.empty() && depth == 0 && len - i >= keyword.size() &&
            strncasecmp(line + i, keyword.data(), keyword.size()) == 0)
            matched = true;
        for (size_t j = i; j < len; ++j) {
            char c = line[j];
            if (c == ';') break;
            if (c == '{') ++depth;
            else if (c == '}') --depth;
            else continue;
            // `matched` outlives the line, so the '{' may stand on a line after the keyword.
            if (matched && depth == 1) return line + j + 1;
            // Below 0 the block the scan began in has closed. NextLine wants just that place; for
            // FindBlock it means the keyword is not in this block, which keeps a search for POWER
            // in one class from running into the next class.
            if (depth < 0) return keyword.empty() ? line + j + 1 : nullptr;
        }
    }
    return nullptr;
}

// atoi without overflow: leading blanks, a sign, digits; clamped to int32.
int32_t number(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    int64_t v = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        v = v * 10 + (s[i] - '0');
        // Held at 2147483648, the value can grow to 21474836489 at most with one more digit, far
        // inside int64. The one above INT32_MAX lets -2147483648 come out exactly.
        if (v > INT32_MAX) v = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (neg) v = -v;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Values of one entry, read up to the first empty value (at most `limit`).
std::vector<std::string> entry_values(const char* p, size_t limit = SIZE_MAX) {
    std::vector<std::string> v;
    std::string tok;
    while (p && v.size() < limit) {
        size_t n = KeywordParser::GetToken(p, tok);
        if (n == 0) break;
        v.push_back(tok);
        p += n;
    }
    return v;
}

std::string cut(const std::string& s, size_t width) { return s.size() > width ? s.substr(0, width) : s; }

}  // namespace

const char* KeywordParser::FindBlock(const char* text, std::string_view keyword) {
    // An empty keyword would make brace_scan do NextLine's work and return the place after the
    // block.
    if (keyword.empty()) return nullptr;
    return brace_scan(text, keyword);
}

const char* KeywordParser::NextLine(const char* text) { return brace_scan(text, {}); }

// Returns how many characters to step over to reach the next value, or 0 when there is none.
// Blanks around the value are left out of `out` but are counted: " Medic , 4}" gives "Medic" and
// 8, which leaves " 4}". Line breaks are skipped like blanks, so an entry may run over several
// lines.
size_t KeywordParser::GetToken(const char* text, std::string& out) {
    out.clear();
    if (!text) return 0;
    size_t skip = 0;
    while (text[skip] && (text[skip] == ' ' || !printable(text[skip]))) ++skip;
    size_t len = 0;
    while (text[skip + len] && text[skip + len] != ',' && text[skip + len] != ';' && text[skip + len] != '}') ++len;
    size_t keep = len;
    while (keep > 0 && (text[skip + keep - 1] == ' ' || !printable(text[skip + keep - 1]))) --keep;
    if (keep == 0) return 0;
    out.assign(text + skip, keep);
    char term = text[skip + len];
    // A ',' or ';' is stepped over, but '}' and the closing NUL are not, so the next call stops
    // there with 0.
    return skip + len + ((term == ',' || term == ';') ? 1 : 0);
}

// One static entry, so that the lookups can return a reference even when a consumer is not listed.
const PowerEntry& power_entry_default() {
    static const PowerEntry e{"default", 0, 0};
    return e;
}

// `block` must point just past the class's '{', as FindBlock gives it. Each kind of entry is
// searched for from there, so the kinds may come in any order. Crafts are kept as names until
// ResolveCrafts, since the class they mean may not have been read yet.
void AssetClass::Parse(const char* block, std::vector<std::string>* problems) {
    auto problem = [&](std::string text) {
        if (problems) problems->push_back(std::move(text));
    };
    shuttles.clear(), fighters.clear(), other_craft.clear();
    shuttle_entries.clear(), fighter_entries.clear(), gv_entries.clear();
    power.clear(), officer_posts.clear(), pilot_callsigns.clear();
    location_excludes.clear(), system_excludes.clear(), item_excludes.clear();

    if (const char* p = KeywordParser::FindBlock(block, "ASSET")) {
        auto v = entry_values(p, 5);
        // Fills a short entry up with empty strings, so the fixed indexes below stay in range. The
        // other entries do the same.
        v.resize(5);
        category = cut(v[0], 31);
        type = cut(v[1], 31);
        name = cut(v[2], 31);
        model = cut(v[3], 255);
        flag = !v[4].empty() && v[4][0] == '1';
    } else {
        problem("a class has no ASSET entry");
    }
    // The first value is the number of bays and the second their capacity together, which
    // BayCapacities shares out.
    for (auto [key, bay] : {std::pair{"CARGOBAY", &cargo_bay}, std::pair{"WEAPONBAY", &weapon_bay}}) {
        if (const char* p = KeywordParser::FindBlock(block, key)) {
            auto v = entry_values(p, 2);
            v.resize(2);
            (*bay)[0] = number(v[0]);
            (*bay)[1] = number(v[1]);
        }
    }
    // Every occurrence of a repeated entry, in file order.
    auto each = [&](const char* key, auto fn) {
        // NextLine steps out of the entry just read, back to the class's own level. A search from
        // `p` itself would meet that entry's '}' first and end at once.
        for (const char* p = KeywordParser::FindBlock(block, key); p;
             p = KeywordParser::FindBlock(KeywordParser::NextLine(p), key))
            fn(p);
    };
    each("FUEL", [&](const char* p) {
        auto v = entry_values(p, 3);
        v.resize(3);
        // Kinds without a name here share kFuelOther. A later entry of the same kind replaces the
        // earlier one.
        int kind = iequal(v[0], "reactor") ? kFuelReactor : iequal(v[0], "cloak") ? kFuelCloak
                 : iequal(v[0], "shields") ? kFuelShields : kFuelOther;
        fuel[kind] = number(v[1]);
    });
    each("POWER", [&](const char* p) {
        auto v = entry_values(p, 3);
        v.resize(3);
        // The last two values change places: the entry's third goes in before its second. File
        // order is kept, because FindPowerEntry returns a place in this list.
        power.push_back({v[0], number(v[2]), number(v[1])});
    });
    each("CREW", [&](const char* p) {
        auto v = entry_values(p, 3);
        v.resize(3);
        int t = crew_type_number(v[0]);
        if (t < 0) {
            problem("CREW type \"" + v[0] + "\" is unknown");
            return;
        }
        int32_t listed = number(v[1]);
        crew[t] = {listed, number(v[2])};
        // Only officers and pilots have names after the three leading values.
        if (t != kCrewOfficer && t != kCrewPilot) return;
        // Reads the entry again from its start with room for the names: a listed count of 2 gives
        // a limit of 5, and values 3 and 4 are the names. The clamp keeps a negative count from
        // wrapping in size_t and a large one from reading more than 8 names.
        auto all = entry_values(p, 3 + static_cast<size_t>(std::clamp(listed, 0, 8)));
        for (size_t i = 3; i < all.size(); ++i) {
            int n = t == kCrewOfficer ? officer_post_number(all[i]) : pilot_callsign_number(all[i]);
            if (n < 0) problem("CREW name \"" + all[i] + "\" is unknown");
            else (t == kCrewOfficer ? officer_posts : pilot_callsigns).push_back(n);
        }
    });
    if (const char* p = KeywordParser::FindBlock(block, "LEXCLUDE"))
        for (auto& s : entry_values(p)) {
            int n = location_number(s);
            if (n < 0) problem("LEXCLUDE name \"" + s + "\" is unknown");
            else location_excludes.push_back(n);
        }
    if (const char* p = KeywordParser::FindBlock(block, "SEXCLUDE"))
        for (auto& s : entry_values(p)) {
            int n = system_exclude_number(s);
            if (n < 0) problem("SEXCLUDE name \"" + s + "\" is unknown");
            else system_excludes.push_back(n);
        }
    if (const char* p = KeywordParser::FindBlock(block, "IEXCLUDE"))
        for (auto& s : entry_values(p)) item_excludes.push_back(number(s));
    each("CRAFTS", [&](const char* p) {
        auto v = entry_values(p, 5);
        v.resize(5);
        // "fighter" and "close air" fill one list and so share its slots.
        std::vector<CraftEntry>* list = iequal(v[0], "shuttle") ? &shuttle_entries
                                      : iequal(v[0], "fighter") || iequal(v[0], "close air") ? &fighter_entries
                                      : iequal(v[0], "gv") ? &gv_entries : nullptr;
        if (!list) {
            problem("CRAFTS category \"" + v[0] + "\" is unknown");
            return;
        }
        int32_t count = number(v[4]);
        // The negative test comes first: added to a size_t, a negative count would wrap.
        if (count < 0 || list->size() + count > kCraftSlots) {
            problem("CRAFTS count " + v[4] + " leaves the " + std::to_string(kCraftSlots) + " craft slots");
            // Keeps as many as still fit: a count of 5 with 3 slots left adds 3. The list never
            // passes kCraftSlots, so the upper bound is never below 0.
            count = std::clamp<int32_t>(count, 0, kCraftSlots - static_cast<int32_t>(list->size()));
        }
        // One copy for each craft, so that a place in the list stands for one slot.
        list->insert(list->end(), count, CraftEntry{v[0], v[1], v[2]});
    });
}

// Of several entries with the same name the first wins. kPowerNotListed also bounds the loop, so
// no real index can be mistaken for it.
int AssetClass::FindPowerEntry(int consumer) const {
    const char* want = power_consumer_name(consumer);
    if (!*want) return kPowerNotListed;
    for (size_t i = 0; i < power.size() && i < kPowerNotListed; ++i)
        if (iequal(power[i].name, want)) return static_cast<int>(i);
    return kPowerNotListed;
}

const PowerEntry& AssetClass::PowerEntryFor(int consumer) const {
    int n = FindPowerEntry(consumer);
    return n == kPowerNotListed ? power_entry_default() : power[n];
}

const PowerEntry& AssetClass::PowerEntryAt(int n) const {
    return n >= 0 && n < PowerEntryCount() ? power[n] : power_entry_default();
}

// The lists name what a class lacks, so a number not listed counts as present, even one that
// stands for nothing. HasLocation and HasItem work alike.
bool AssetClass::HasSystem(int index) const {
    return std::find(system_excludes.begin(), system_excludes.end(), index) == system_excludes.end();
}
bool AssetClass::HasLocation(int id) const {
    return std::find(location_excludes.begin(), location_excludes.end(), id) == location_excludes.end();
}
bool AssetClass::HasItem(int item) const {
    return std::find(item_excludes.begin(), item_excludes.end(), item) == item_excludes.end();
}
int32_t AssetClass::ItemExcludeAt(int n) const { return n >= 0 && n < ItemExcludeCount() ? item_excludes[n] : -1; }

// Cargo bays come out at 0 and 1, weapon bays at 2 and 3; a bay the class lacks stays 0.
std::array<int16_t, 4> AssetClass::BayCapacities() const {
    std::array<int16_t, 4> bays{};
    const std::array<int32_t, 2>* kinds[2] = {&cargo_bay, &weapon_bay};
    for (int k = 0; k < 2; ++k) {
        int32_t count = (*kinds[k])[0];
        // Also guards the division below against a count of 0.
        if (count <= 0) continue;
        int32_t each = (*kinds[k])[1] / count;
        // The capacity is split evenly and rounded down, and two bays of a kind are reported at
        // most: 3 bays with 100 together give 33 and 33.
        for (int i = 0; i < count && i < 2; ++i) bays[2 * k + i] = static_cast<int16_t>(each);
    }
    return bays;
}

bool asset_model_is_none(std::string_view model) { return iequal(model, "NONE"); }

// Returns 0 when the classes were read, -1 when the table is missing (load_error_ says why) and 1
// when its digest does not match, which goes to the log. In the last two cases the classes of an
// earlier load stay in place.
int AssetManager::Load(const char* name) {
    SignedTable t = signed_table_read(g_library, name);
    load_error_.clear();
    if (t.result == SignedTable::kMissing) {
        load_error_ = signed_table_missing_reason(t);
        return -1;
    }
    if (t.result == SignedTable::kBadDigest) {
        debug_log_write("File " + upper_name(name) + " authenticity verification failed");
        return 1;
    }
    ParseClasses(t.text.c_str());
    // ParseClasses has resolved the crafts by now, so craft entries that name no class are logged
    // here too.
    for (auto& p : problems_) debug_log_write(upper_name(name) + ": " + p);
    return 0;
}

void AssetManager::ParseClasses(const char* text) {
    classes_.clear();
    problems_.clear();
    for (const char* p = KeywordParser::FindBlock(text, "CLASS"); p;
         p = KeywordParser::FindBlock(KeywordParser::NextLine(p), "CLASS")) {
        // Each class has its own allocation, so its address holds while classes_ grows.
        auto c = std::make_unique<AssetClass>();
        c->Parse(p, &problems_);
        classes_.push_back(std::move(c));
    }
    // A second pass, because a class may carry crafts whose class stands later in the text.
    for (auto& c : classes_) ResolveCrafts(*c);
}

void AssetManager::ResolveCrafts(AssetClass& c) {
    auto resolve = [&](std::vector<CraftEntry>& entries, std::vector<const AssetClass*>& into) {
        for (auto& e : entries) {
            const AssetClass* found = nullptr;
            // Type, model and category must all agree, whatever their case; the first such class
            // is taken.
            for (auto& k : classes_)
                if (iequal(k->type, e.type) && iequal(k->model, e.model) && iequal(k->category, e.category)) {
                    found = k.get();
                    break;
                }
            // An entry that names no class takes no slot, so the crafts after it move up.
            if (found) into.push_back(found);
            else problems_.push_back("CRAFTS entry \"" + e.model + "\" names no class");
        }
        entries.clear();
    };
    resolve(c.fighter_entries, c.fighters);
    resolve(c.shuttle_entries, c.shuttles);
    resolve(c.gv_entries, c.other_craft);
    // Slots without a craft have their places excluded, which needs the resolved lists above. With
    // 3 fighters, slot 3 excludes locations 36 and 62 and system 37, which is
    // ZQ_INTERCEPTOR_BAY_4. Shuttle slots count from location 75, other craft from 91.
    for (int q = 0; q < kCraftSlots; ++q) {
        if (q >= static_cast<int>(c.fighters.size())) {
            c.location_excludes.push_back(33 + q);
            c.location_excludes.push_back(59 + q);
            c.system_excludes.push_back(34 + q);
        }
        if (q >= static_cast<int>(c.shuttles.size())) c.location_excludes.push_back(75 + q);
        if (q >= static_cast<int>(c.other_craft.size())) c.location_excludes.push_back(91 + q);
    }
}

const AssetClass* AssetManager::GetClass(int i) const {
    return i >= 0 && i < Count() ? classes_[i].get() : nullptr;
}

// Returns the first class of that model, or null.
const AssetClass* AssetManager::FindByModel(std::string_view model) const {
    for (auto& c : classes_)
        if (iequal(c->model, model)) return c.get();
    return nullptr;
}

AssetManager& asset_manager() { return g_manager; }
// Takes effect at the next Load; classes already read stay as they are.
void player_library_set(int handle) { g_library = handle; }
int player_library() { return g_library; }

const std::string& asset_name(const AssetClass& c) { return c.name; }
int asset_shuttle_count(const AssetClass& c) { return static_cast<int>(c.shuttles.size()); }
int asset_fighter_count(const AssetClass& c) { return static_cast<int>(c.fighters.size()); }
int asset_other_craft_count(const AssetClass& c) { return static_cast<int>(c.other_craft.size()); }
// Out of range gives null, so callers can ask for a slot without checking the count first.
static const AssetClass* nth(const std::vector<const AssetClass*>& v, int n) {
    return n >= 0 && n < static_cast<int>(v.size()) ? v[n] : nullptr;
}
const AssetClass* asset_shuttle(const AssetClass& c, int n) { return nth(c.shuttles, n); }
const AssetClass* asset_fighter(const AssetClass& c, int n) { return nth(c.fighters, n); }
const AssetClass* asset_other_craft(const AssetClass& c, int n) { return nth(c.other_craft, n); }

// The sizes given here and below are written by hand and must follow the tables when those change.
int crew_type_number(std::string_view w) { return find_name(kCrewTypes, 8, w); }
int officer_post_number(std::string_view w) { return find_name(kOfficerPosts, 8, w); }
int pilot_callsign_number(std::string_view w) { return find_name(kCallsigns, 8, w); }
const char* pilot_callsign(int slot) { return slot >= 0 && slot < 8 ? kCallsigns[slot] : ""; }
int location_number(std::string_view w) { return find_name(kLocations, 59, w); }
// The own ship and each craft kind count from 0, so ZQ_BRIDGEVIEWER and ATV_HEADS_UP_DISPLAY both
// give 0: a number has meaning only together with its class. The prefixes keep a word from
// matching in two tables.
int system_exclude_number(std::string_view w) {
    static const std::vector<std::string> own = own_ship_system_names();
    for (size_t i = 0; i < own.size(); ++i)
        if (iequal(own[i], w)) return static_cast<int>(i);
    int n = find_name(kAtvSystems, 14, w);
    if (n < 0) n = find_name(kShuttleSystems, 12, w);
    if (n < 0) n = find_name(kInterceptorSystems, 16, w);
    return n;
}
// The empty string for an unknown consumer is what FindPowerEntry tests for; it is never null.
const char* power_consumer_name(int consumer) {
    return consumer >= 0 && consumer < kPowerConsumerCount ? kConsumers[consumer] : "";
}
