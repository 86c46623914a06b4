// Entity definitions: for every caste a new commander can belong to, the careers it offers and,
// per race, the asset types (the ship a career starts with) it may take. Read from the signed
// text file "entity.ini" of the data library the first time the new-career form needs them.
#pragma once

#include <string>
#include <vector>

// Limits of the table; entries beyond them are left out with a line in kvlgendebug.log.
constexpr int kEntityMaxCastes = 100;
constexpr int kEntityMaxCareers = 10;
constexpr int kEntityMaxRaces = 100;  // the career's own list included
constexpr int kEntityMaxTypes = 50;
constexpr size_t kEntityMaxName = 63;

struct EntityRace {
    std::string name;                // "Common" when the entry names no race
    std::vector<std::string> types;  // asset type names
};
struct EntityCareer {
    std::string name;
    std::vector<EntityRace> races;   // the last is the career's own list
};
struct EntityCaste {
    std::string name;
    std::vector<EntityCareer> careers;
};
struct EntityList {
    std::vector<EntityCaste> castes;

    int CasteCount() const { return static_cast<int>(castes.size()); }
    // The n-th entry, null when n is out of range.
    const EntityCaste* Caste(int n) const;
    const EntityCareer* Career(int caste, int n) const;
    const EntityRace* Race(int caste, int career, int n) const;
    // The n-th type name, null when out of range.
    const std::string* Type(int caste, int career, int race, int n) const;
    int CareerCount(int caste) const;
    int RaceCount(int caste, int career) const;
    int TypeCount(int caste, int career, int race) const;
};

// The table of the run (empty until entities_load succeeds).
extern EntityList EntityTable;

// Reads the entity file from the front end's library into EntityTable: -1 when missing, 1 when
// its digest fails ("File ENTITIES.INI authenticity verification failed" in kvlgendebug.log;
// nothing built), 0 when read.
int entities_load(const char* name);
// Parses the text after the digest line into a table (problems go to kvlgendebug.log, naming
// `file`).
EntityList entities_parse(const char* text, const char* file);
// Empties EntityTable.
void entities_free();

// The position (0..5) of a career name among "COMMANDER", "PLANETARY SUPPORT PILOT", "ELITE
// FORCE PILOT", "MOBILE INFANTRY MARINE", "ELITE FORCE MARINE", "SPACE FORCE MARINE" (any
// case); any other text is a fatal assertion.
int career_index(const std::string& career);
