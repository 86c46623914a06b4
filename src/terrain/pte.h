// Terrain engine: start, configuration tables and the fatal-error path.
//
// pteConfigure starts the engine: it opens the terrain log (kvlptedebug.log, only when the
// environment variable PTELOG begins with '1'), reads the install paths from the settings file,
// opens the engine's two resource libraries and reads pte.cfg (with its [include] files) in two
// passes into the tables below. Every failure is fatal: pteFatalError tidies the engine up and
// hands the message to the host's fatal exit (pte_fatal), which throws GameExit for the game
// entry to act on ("FATAL ERROR, PTE: <message>", exit code 1).
//
// Texts of the tables keep the widths of the engine's records: a value longer than its field,
// or more entries than a record holds, is refused with a message naming the file and line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TerrainStream;

// Longest texts of the record fields, in characters.
constexpr size_t kPteNameChars = 16;        // planet, planet type, climate names
constexpr size_t kPteShortNameChars = 8;    // textures, palettes, maps, bitmaps, class words
constexpr size_t kPteLongNameChars = 31;    // object type names and tag colours
constexpr size_t kPteRegionNameChars = 32;  // region override names
constexpr size_t kPteFormatChars = 3;       // texture file format
constexpr size_t kPteLibraryNameChars = 12; // the engine library file name

constexpr size_t kPteMaxClimates = 8;
constexpr size_t kPteMaxMaps = 16;  // height maps of a planet type: tile values 0 to 15
constexpr size_t kPteMaxZones = 64;
constexpr size_t kPteMaxTexturePairs = 4;
constexpr size_t kPteMaxTcoords = 256;
// Global tiles along a physical planet's side: its circumference in map units (size x 2040000)
// must fit 32 bits.
constexpr int32_t kPteMaxPlanetSize = 1052;

// Flags of a physical planet (stored and logged).
enum : int32_t {
    kPteFloatingObjects = 0x01,
    kPteNoNavalObjects = 0x02,
    kPteNoAirObjects = 0x04,
    kPteNoCompoundObjects = 0x08,
    kPteNoDynamicObjects = 0x10,
    kPteNoAutogen = 0x20,
    kPteAgRegionsOnly = 0x40,
};

// Flags of an object descriptor.
enum : int32_t { kPteObjectNoAutogen = 1, kPteObjectIoo = 2 };

struct MapZone {
    std::string name;
    int32_t x = 0;  // global tile
    int32_t y = 0;
};

struct RegionOverride {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // global tiles, inclusive
    int32_t zq_race = 0;
    int32_t zq_caste = -1;  // -1: the object's own
    int32_t zq_skill = -1;  // -1: the object's own
    int32_t techlev = 0;
    int32_t deflev = 0;
    std::string name;
};

struct PhysicalPlanet {
    std::string name;
    std::string type;     // a PlanetDescriptor's type name
    int32_t flags = 0;
    int32_t size = 0;     // global tiles along each side
    int32_t techlev = 0;
    int32_t deflev = 0;   // density of random objects
    int32_t seed = 0;
    int32_t fog = 0;
    std::vector<MapZone> zones;
    std::string gbm;
    std::string gbmpal;
    int32_t gbmstyle = 0;
    int32_t zq_race = 0;  // 0: none
    std::vector<RegionOverride> regions;  // in file order
};

struct PlanetDescriptor {
    std::string type;
    std::vector<std::string> climates;  // north pole towards the equator
    std::vector<std::string> maps;      // height maps
};

struct ClimateDescriptor {
    std::string type;
    std::string planet;                    // planet type
    std::array<std::string, 4> base{};     // rock, soil, vegetation, water
    std::string palette;
    int16_t site1 = 0;
    int16_t site2 = 0;
};

struct TextureDescriptor {
    std::string name;  // lower case
    int16_t id = 0;
    int32_t pair_count = 0;
    std::array<int32_t, kPteMaxTexturePairs> base{};
    std::array<int32_t, kPteMaxTexturePairs> mapto{};
    std::string transition;  // overlay name, empty for none
    std::string format;      // lower case: "bmp", or empty for PCX
    int32_t size = 6;        // log2 of the side in pixels
    int32_t scale = 1;
};

struct ObjectDescriptor {
    int32_t type_id = 0;
    std::string type;
    std::string class_name;
    std::array<int32_t, 9> extents{};  // the last three: size along x, y, z in 16.16
    int32_t techlev = 0;
    int16_t site_texture = -1;
    std::string tag_colour;
    int32_t zq_class = 0, zq_race = 0, zq_caste = 0, zq_skill = 0;
    int32_t altitude = 0;
    int32_t flags = 0;
    std::vector<int32_t> tcoords_x;  // pairs, as many x as y
    std::vector<int32_t> tcoords_y;
};

struct ForeignSection {
    std::string name;
    std::vector<std::string> lines;  // the section's lines holding '=', trimmed
};

// The seven object classes, in the order of their lists.
enum PteObjectClass { kPteStatic, kPteDynamic, kPteNfleet, kPteAirborne, kPteNaval, kPteCompound, kPteSpecial, kPteClassCount };
// "static", "dynamic", "nfleet", "airborne", "naval", "compound", "special"
extern const char* const kPteClassWords[kPteClassCount];

// Everything read from pte.cfg.
struct PteConfig {
    std::vector<PhysicalPlanet> physical_planets;
    std::vector<PlanetDescriptor> planets;
    std::vector<ClimateDescriptor> climates;
    std::vector<TextureDescriptor> textures;
    std::vector<ObjectDescriptor> objects;
    std::vector<ForeignSection> foreign;
    // Descriptors whose class word is exactly a class's word, in table order.
    std::array<std::vector<const ObjectDescriptor*>, kPteClassCount> class_lists;
    // How many descriptors named each class word on a "class=" line as they were read.
    std::array<int, kPteClassCount> class_counts{};

    PteConfig() = default;
    PteConfig(const PteConfig&) = delete;             // class lists point into objects
    PteConfig& operator=(const PteConfig&) = delete;
    PteConfig(PteConfig&&) = default;
    PteConfig& operator=(PteConfig&&) = default;
};

// Install paths from the settings file.
struct PteInstall {
    std::string primary;         // e.g. "C:\\games\\terrain\\"
    std::string alternate;       // e.g. "D:\\"
    std::string engine_library;  // "ptefiles=": at most 12 characters
    std::string tools_library;   // "toolsres=": may be empty
    std::string textures;        // primary + "ptetex\\"
};

// Starts the engine with the given settings file (the game passes "kvlsetup.ini"; when it
// cannot be opened "zqtools.ini" is read). Throws GameExit on any failure.
void pteConfigure(const char* settings_file);
// Frees every table once; a second call does nothing until the next pteConfigure.
void pteShutdown();

// The tables of the running engine.
const PteConfig& pte_config();
const PteInstall& pte_install();
// The engine and tools library handles (0: not open).
int pte_engine_library();
int pte_tools_library();

// Linear searches, exact and case-sensitive; the first match or null.
const PhysicalPlanet* pteLookupPhysicalPlanet(const char* name);
const PlanetDescriptor* pteLookupPlanet(const char* type);
const ClimateDescriptor* pteLookupClimate(const char* climate_type, const char* planet_type);
const ObjectDescriptor* pteFindObjectDesc(const char* type);
const ObjectDescriptor* pteFindObjectDescById(int32_t type_id);
// Copies record over the physical planet of the same name: 1 when found, 0 otherwise.
int pteReplacePhysicalPlanet(const PhysicalPlanet& record);
// In the first section of that exact name, the first line containing key: the text after the
// line's first '='; null when absent.
const char* pteLookupForeignEntry(const char* section, const char* key);
// Prints every table to standard output.
void pteDumpPhysicalPlanets();

// Writes text to the terrain log and flushes; nothing while the log is closed.
void pteLogString(const std::string& text);
// True while kvlptedebug.log is open.
bool pte_log_open();
// Closes the terrain log (game shutdown).
void pteLogClose();

// The engine's one failure exit: host fatal hooks, the message and "FATAL ERROR ENCOUNTERED!
// CLOSING LOG ..." to the log (then closed), all resource libraries closed, pteShutdown, then
// the host's fatal exit. Never returns.
[[noreturn]] void pteFatalError(const std::string& message);

// Reads the install paths from a settings file ("zqtools.ini" when it cannot be opened).
PteInstall pteReadToolsIni(const char* settings_file);

// Opens an [include]d file by name; the engine uses pteOpenFile.
using PteIncludeOpener = TerrainStream* (*)(const char* name);
// Reads pte.cfg text from an open stream in two passes into config (replacing what it held)
// and builds the class lists. file_name names the text in messages. The stream is left open at
// its end.
void pteParseConfig(TerrainStream* cfg, const char* file_name, PteIncludeOpener open, PteConfig& config);
