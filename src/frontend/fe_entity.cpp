/*
 * Parses the keyword text of the entity file into nested lists (castes, their careers, their
 * races, their asset types) and answers index lookups on them. entities_load reads the signed text
 * and hands it to entities_parse, which visits the CASTE and CAREER blocks and leaves the inner
 * levels to read_career, read_race and read_types. Names are copied out, so the finished table
 * doesn't depend on the text. Loading or freeing replaces the contents of the shared EntityTable,
 * after which pointers obtained from its lookups must not be used.
 */
#include "frontend/fe_entity.h"

#include <strings.h>

#include <cctype>
#include <string_view>

#include "frontend/fe_screen.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/pl_fatal.h"
#include "player/pl_log.h"

EntityList EntityTable;

namespace {

// The first value of a value keyword at the block's top level; "" when absent.
bool value_of(const char* block, std::string_view keyword, std::string& out) {
    // Cleared first because read_career and entities_parse ignore the result and rely on "" for a
    // missing NAME.
    out.clear();
    const char* p = KeywordParser::FindBlock(block, keyword);
    if (!p) return false;
    KeywordParser::GetToken(p, out);
    return true;
}

// Every block of the keyword at the top level of `block`, in order.
template <class F>
void each_block(const char* block, std::string_view keyword, F fn) {
    for (const char* p = KeywordParser::FindBlock(block, keyword); p;
         p = KeywordParser::FindBlock(KeywordParser::NextLine(p), keyword))
        fn(p);
}

// True when the line holding the '{' just before p starts with the keyword (blanks skipped).
bool line_starts_with(const char* begin, const char* p, std::string_view keyword) {
    // Walks back from p to its line start; begin must be the start of the same text, or the walk
    // has no valid stop.
    const char* line = p;
    while (line > begin && line[-1] != '\n' && line[-1] != '\r') --line;
    while (*line == ' ' || *line == '\t') ++line;
    return strncasecmp(line, keyword.data(), keyword.size()) == 0;
}

// A name of 63 characters is kept whole; one of 64 loses its last character.
std::string name_cut(std::string name, const char* file, const char* what) {
    if (name.size() > kEntityMaxName) {
        debug_log_write(std::string(file) + ": " + what + " name \"" + name + "\" is longer than 63 characters; cut");
        name.resize(kEntityMaxName);
    }
    return name;
}

// The limit is tested only once another token has been read, so exactly 50 types log nothing and
// the 51st ends the list. race.name must already be set, since the message quotes it.
void read_types(const char* block, EntityRace& race, const char* file) {
    const char* p = KeywordParser::FindBlock(block, "TYPE");
    if (!p) return;
    std::string token;
    for (size_t n; (n = KeywordParser::GetToken(p, token)) != 0; p += n) {
        if (static_cast<int>(race.types.size()) >= kEntityMaxTypes) {
            debug_log_write(std::string(file) + ": race \"" + race.name + "\" lists more than 50 types; the rest are ignored");
            return;
        }
        race.types.push_back(token);
    }
}

EntityRace read_race(const char* block, const char* file) {
    EntityRace race;
    std::string name;
    race.name = value_of(block, "RACE_NAME", name) && !name.empty() ? name_cut(name, file, "race") : "Common";
    read_types(block, race, file);
    return race;
}

// read_race runs on each RACE block and finally on the career block itself, so a career has at
// least one race entry, even with no RACE block.
EntityCareer read_career(const char* text_begin, const char* block, const char* file) {
    EntityCareer career;
    std::string name;
    value_of(block, "NAME", name);
    career.name = name_cut(name, file, "career");
    bool told = false;
    each_block(block, "RACE", [&](const char* p) {
        // A RACE_NAME line at the career's level names the career's own list, not a race block.
        if (line_starts_with(text_begin, p, "RACE_NAME")) return;
        // One place is held back for the career's own list: of 120 RACE blocks 99 are kept, 21
        // skipped, and the own list becomes entry 99, the hundredth.
        if (static_cast<int>(career.races.size()) >= kEntityMaxRaces - 1) {
            if (!told)
                debug_log_write(std::string(file) + ": career \"" + career.name +
                                "\" has more than 99 RACE blocks; the rest are ignored");
            told = true;
            return;
        }
        career.races.push_back(read_race(p, file));
    });
    // The career's own TYPE list is its last race entry.
    career.races.push_back(read_race(block, file));
    return career;
}

}  // namespace

// The lookups chain through one another, so a bad outer index gives null at every deeper level.
const EntityCaste* EntityList::Caste(int n) const {
    return n >= 0 && n < CasteCount() ? &castes[static_cast<size_t>(n)] : nullptr;
}
const EntityCareer* EntityList::Career(int caste, int n) const {
    const EntityCaste* c = Caste(caste);
    return c && n >= 0 && n < static_cast<int>(c->careers.size()) ? &c->careers[static_cast<size_t>(n)] : nullptr;
}
const EntityRace* EntityList::Race(int caste, int career, int n) const {
    const EntityCareer* c = Career(caste, career);
    return c && n >= 0 && n < static_cast<int>(c->races.size()) ? &c->races[static_cast<size_t>(n)] : nullptr;
}
const std::string* EntityList::Type(int caste, int career, int race, int n) const {
    const EntityRace* r = Race(caste, career, race);
    return r && n >= 0 && n < static_cast<int>(r->types.size()) ? &r->types[static_cast<size_t>(n)] : nullptr;
}
// The counts give 0 for a bad index, so a loop over them simply doesn't run.
int EntityList::CareerCount(int caste) const {
    const EntityCaste* c = Caste(caste);
    return c ? static_cast<int>(c->careers.size()) : 0;
}
int EntityList::RaceCount(int caste, int career) const {
    const EntityCareer* c = Career(caste, career);
    return c ? static_cast<int>(c->races.size()) : 0;
}
int EntityList::TypeCount(int caste, int career, int race) const {
    const EntityRace* r = Race(caste, career, race);
    return r ? static_cast<int>(r->types.size()) : 0;
}

EntityList entities_parse(const char* text, const char* file) {
    EntityList table;
    bool told = false;
    each_block(text, "CASTE", [&](const char* p) {
        if (table.CasteCount() >= kEntityMaxCastes) {
            if (!told) debug_log_write(std::string(file) + ": more than 100 CASTE blocks; the rest are ignored");
            told = true;
            return;
        }
        EntityCaste caste;
        std::string name;
        value_of(p, "NAME", name);
        caste.name = name_cut(name, file, "caste");
        bool told_careers = false;
        each_block(p, "CAREER", [&](const char* q) {
            if (static_cast<int>(caste.careers.size()) >= kEntityMaxCareers) {
                if (!told_careers)
                    debug_log_write(std::string(file) + ": caste \"" + caste.name +
                                    "\" has more than 10 CAREER blocks; the rest are ignored");
                told_careers = true;
                return;
            }
            // Passes the whole text, not the caste block, as the bound for the line check in
            // read_career.
            caste.careers.push_back(read_career(text, q, file));
        });
        table.castes.push_back(std::move(caste));
    });
    return table;
}

int entities_load(const char* name) {
    const SignedTable t = signed_table_read(frontend_library(), name);
    if (t.result == SignedTable::kMissing) return -1;
    if (t.result == SignedTable::kBadDigest) {
        debug_log_write("File ENTITIES.INI authenticity verification failed");
        return 1;
    }
    // Reached only after both failure returns, so a failed load leaves the previous table in
    // place.
    EntityTable = entities_parse(t.text.c_str(), name);
    return 0;
}

void entities_free() { EntityTable = EntityList{}; }

// The array order is the numbering callers depend on: "elite force marine" gives 4, and the form's
// gear rules single out 3 and 4. An empty name throws too.
int career_index(const std::string& career) {
    static const char* const kCareers[] = {"COMMANDER",          "PLANETARY SUPPORT PILOT", "ELITE FORCE PILOT",
                                           "MOBILE INFANTRY MARINE", "ELITE FORCE MARINE", "SPACE FORCE MARINE"};
    for (int i = 0; i < 6; ++i)
        if (strcasecmp(career.c_str(), kCareers[i]) == 0) return i;
    throw assertion_failed_error("career_index: unknown career");
}
