// The player module's data tables, read by index everywhere: the ship-system rows (SYSTEMS.INI),
// the 403 items (ITEMS.INI), the star chart (NAVCHART.INI), the names of numbered places
// (NAVDATA.INI), the crew messages (SOUNDFX.INI) and the station and base asset maps
// (ASSETSMP.INI). Each is a signed text table in the resource libraries, loaded once per run.
//
// Every table has a parser over the text after the digest line (usable on its own) and a loader
// that reads the signed file from a resource library, checks its digest, parses it and reports
// failures to kvlgendebug.log. A data error (a line too long, a number out of its field's range,
// too many records) fails the load with a message naming the file and the line.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kSystemRows = 107;
inline constexpr int kItemRecords = 403;
inline constexpr int kMaxStars = 30;
inline constexpr int kMaxPlanets = 81;
inline constexpr int TOTAL_MESSAGES = 480;

// A signed table read from a resource library.
struct SignedTable {
    enum Result { kOk, kMissing, kBadDigest } result = kMissing;
    std::string text;  // the text after the digest line
    // kMissing of a file the library has but cannot read (a damaged archive member, one of an
    // unknown method or encrypted, a text in UTF-16): where it is and why, "<archive>:<member>
    // cannot be read: <reason>".
    std::string why;
};
// Reads a file by name from a library and checks its digest line.
SignedTable signed_table_read(int library, std::string_view name);
// Why a signed table is refused, as the loaders report it.
inline constexpr const char* kTableMissing = "missing from the resource libraries";
// The reason of a table that was not read: t.why, else kTableMissing.
inline std::string signed_table_missing_reason(const SignedTable& t) { return t.why.empty() ? kTableMissing : t.why; }
inline constexpr const char* kTableDigestMismatch =
    "its signature line does not match its text (changed without signing it again with kvlsign, or signed with "
    "another DataKey)";
// The name in upper case ("systems.ini" -> "SYSTEMS.INI").
std::string upper_name(std::string_view name);

struct SystemIndexRow {
    std::string name;                 // set by the program
    std::array<int16_t, 22> values{}; // [0] component count, [1..20] component items, [21] repair hours

    const std::string& Name() const { return name; }
    int16_t ComponentCount() const { return values[0]; }
    // Item number of component i (0 the replacement unit); 999 outside 0..19.
    int16_t Component(int i) const { return i >= 0 && i < 20 ? values[static_cast<size_t>(i) + 1] : int16_t{999}; }
    // Hours of work of a full repair from 0 to 100 (a repair plan counts hours x 60 units).
    int16_t RepairTime() const { return values[21]; }
};
// Name of system row 0..106, "" otherwise.
const char* system_row_name(int row);

struct ItemRecord {
    std::string name;          // up to 20 characters
    std::string category;      // up to 9
    uint32_t price = 0;
    uint8_t cargo_bay = 0;     // 0..3 the bay category; 4 and above: not carried in a bay
    std::string type;          // two letters
    std::string sys_component; // up to 10
    int16_t displacement = 0;
    uint8_t index_number = 0;  // 0..8
    int16_t default_stock = 0;
    int16_t max_inventory = 0;

    const std::string& Name() const { return name; }
    uint32_t Price() const { return price; }
    uint8_t CargoBay() const { return cargo_bay; }
    const std::string& Type() const { return type; }
    const std::string& SystemText() const { return sys_component; }
    // Storage-location code: 0 cargo bay 1, 1 cargo bay 2, 2 weapon bay 1, 3 weapon bay 2, 4 crew
    // quarters, 5 a special place.
    uint16_t CargoSize() const { return cargo_bay; }
    int16_t Displacement() const { return displacement; }
    int16_t DefaultStock() const { return default_stock; }
    int16_t MaxInventory() const { return max_inventory; }
};

struct StarRecord {
    std::string name, species, alliance, location;  // up to 19, 11, 9, 14 characters
    uint8_t planets = 0, starstations = 0, starbases = 0;
    std::string image_filename;                     // up to 8
    int16_t x = 0, y = 0;

    const std::string& Name() const { return name; }
    const std::string& Species() const { return species; }
    const std::string& Alliance() const { return alliance; }
    const std::string& Location() const { return location; }
    uint8_t Planets() const { return planets; }
    uint8_t StarStations() const { return starstations; }
    uint8_t Starbases() const { return starbases; }
};
using StarSystemRecord = StarRecord;

struct PlanetRecord {
    std::string name;            // up to 9
    std::string star;            // up to 19: the star it belongs to
    char type = 0;
    uint8_t size = 0, ov = 0, opr = 0, ev = 0;
    int16_t gravity = 0;         // tenths
    char weather = 0, temp = 0;
    uint8_t satellites = 0, lifeforms = 0, minerals = 0;
    std::string station;         // "-" for none
    std::string starbase;        // "-" for none
    uint8_t tech_level = 0;
    std::string class_level;     // up to 2
    uint8_t influence_level = 0;
    uint8_t security_level = 0;  // 0 legal; other values: illegal goods are traded
    std::string filename;        // up to 8
    int16_t xloc = 0, yloc = 0;

    const std::string& Name() const { return name; }
    const std::string& SystemName() const { return star; }
    const std::string& StationName() const { return station; }
    const std::string& StarbaseName() const { return starbase; }
    // The region key of the planet (its file name field).
    const std::string& RegionName() const { return filename; }
    uint16_t XLoc() const { return static_cast<uint16_t>(xloc); }
    uint16_t YLoc() const { return static_cast<uint16_t>(yloc); }
    char TypeLetter() const { return type; }
    char WeatherLetter() const { return weather; }
    char TemperatureLetter() const { return temp; }
    uint8_t Satellites() const { return satellites; }
    uint8_t Lifeforms() const { return lifeforms; }
    uint8_t Minerals() const { return minerals; }
    uint8_t TechLevel() const { return tech_level; }
    const std::string& ClassLevel() const { return class_level; }
    uint8_t InfluenceLevel() const { return influence_level; }
    uint8_t SecurityLevel() const { return security_level; }
};

// The names of numbered places: a binary tree by key (nodes kept in one array, so no depth of
// tree can overflow the stack).
class NavNameNode {
public:
    void Insert(std::string_view name, int16_t key);
    // The name of a key; "SPACE" when no line gave it.
    const std::string& Lookup(int16_t key) const;
    size_t Size() const { return nodes_.size(); }
    void Clear() { nodes_.clear(); }

private:
    struct Node {
        std::string name;
        int16_t key = 0;
        int32_t lower = -1, higher = -1;
    };
    std::vector<Node> nodes_;
};

struct MessageEntry {
    std::string text;
    std::string sound;  // a sound file name without extension
    const std::string& Text() const { return text; }
    const std::string& Sound() const { return sound; }
};
using MessageTable = std::vector<MessageEntry>;

struct StationAssetEntry {
    std::string first, key, class_name;  // class name "-1": the key's default entry
    int32_t count = 0;                   // callers take above 0, or -1, as available
};

class StationAssetMap {
public:
    // The count of the first entry with this key whose count is above 0 or -1; 0 when none.
    int32_t Find(std::string_view key) const;
    // Over all entries with this key: a "-1" entry gives its count while the result is still 0;
    // an entry of the class gives its count (a later one replaces an earlier one).
    int32_t FindFor(std::string_view key, std::string_view class_name) const;
    // Empties the map and reads the section whose name begins with `name`; false when there is
    // none. Bad entry lines are collected in *problems.
    bool ReadSection(std::string_view name, const std::vector<std::string>& lines,
                     std::vector<std::string>* problems = nullptr);
    const std::vector<StationAssetEntry>& Entries() const { return entries_; }

private:
    std::vector<StationAssetEntry> entries_;
};

struct DataTables {
    std::vector<SystemIndexRow> systems;
    std::vector<ItemRecord> items;
    std::vector<StarRecord> stars;
    std::vector<PlanetRecord> planets;
    NavNameNode nav_names;
    MessageTable messages;
    std::array<StationAssetMap, kMaxPlanets> station_maps;
    std::array<StationAssetMap, kMaxPlanets> base_maps;
    bool systems_loaded = false, items_loaded = false, navchart_loaded = false, navdata_loaded = false,
         soundfx_loaded = false, assetsmp_loaded = false;
};
// The tables of the run.
DataTables& data_tables();
// Bay units one unit of an item takes (its displacement); 0 for an item the table does not hold.
int item_displacement(int item);

// Parsers of the text after the digest line; false with the reason in error (the tables they
// fill are then left as they were).
bool systems_ini_parse(std::string_view text, std::vector<SystemIndexRow>& rows, std::string* error);
bool items_ini_parse(std::string_view text, std::vector<ItemRecord>& items, std::string* error);
bool navchart_ini_parse(std::string_view text, std::vector<StarRecord>& stars, std::vector<PlanetRecord>& planets,
                        std::string* error);
bool navdata_ini_parse(std::string_view text, NavNameNode& tree, std::string* error);
bool soundfx_ini_parse(std::string_view text, MessageTable& messages, std::string* error);
bool assetsmp_ini_parse(std::string_view text, const std::vector<PlanetRecord>& planets,
                        std::array<StationAssetMap, kMaxPlanets>& stations,
                        std::array<StationAssetMap, kMaxPlanets>& bases, std::string* error);

// Loaders: 0 on success (or when the table is already loaded), 1 on failure.
int systems_ini_load(int library);
int items_ini_load(int library);
int navchart_ini_load(int library);
int navdata_ini_load(int library);
int soundfx_ini_load(int library);
int assetsmp_ini_load(int library);
// Loads the six tables in order; the first failure ends the sequence with its value; 0 when all
// are loaded, after the base markets are drawn (once per run, BasePropertiesTable::Init).
int16_t data_tables_load(int library);
// The last table a loader refused, "<FILE>: <reason>"; empty when none was.
const std::string& data_tables_error();
// Frees every table and the base markets (the game's shutdown).
void data_tables_free();

// The text upper-cased except the character after each '%', so format codes keep their case.
std::string message_text_upcase(std::string_view text);

const StationAssetMap& station_map_of(int planet);
const StationAssetMap& base_map_of(int planet);

// Relation of race `row` to race `column` (0..200), -1 when either is outside 0..21.
int32_t relation_table_get(int row, int column);

// Reads lines of up to 255 characters from a stream, as every reader of the game's text files
// takes them (plat::text_lines): a line ends at CR LF, LF or a lone CR, and a last line without
// an end is a line.
class LineReader {
public:
    // The stream's text is read whole at the first ReadLine.
    void SetStream(std::istream* stream);
    // The next line without its line end; null at the end or on a line longer than 255 characters.
    const char* ReadLine();
    // The next line that begins with the prefix (case-sensitive), or null.
    const char* FindLine(std::string_view prefix);

private:
    std::istream* in_ = nullptr;
    bool read_ = false;
    std::string text_;
    std::vector<std::string_view> lines_;
    size_t next_ = 0;
    char buffer_[256] = {};
};
