// Terrain map files (".pte", folder "pte\"): one square of planet surface of 256 x 256 cells.
//
// File layout (little-endian; cells row-major, index = row x 256 + column):
//   0     magic 0xff123456          4     version 2..5
//   8     three int32 kept as read  20    object count
//   24    map name (9 bytes)        33    extended texture count (versions 3..5)
//   37    version 5: second name (9 bytes) and 1007 reserved bytes; versions 2..4: 1016 reserved
//   1053  65536 height bytes, 65536 uint16 texture ids, 65536 colour bytes
//   then  the objects: 220-byte records (versions 4, 5) or 212-byte records without caste and
//         skill (versions 2, 3)
//   then  versions 3..5: the extended textures, 42 bytes each.
// Maps are outside input: a file shorter than its header and counts require, a version outside
// 2..5, or an object outside the map (x or y outside 0..2^27 - 1) is refused on the reader's
// fatal path. The writer always writes version 5 with the counts of what it writes.
//
// Object positions are in map units, 2^19 per cell (cell column = x >> 19, row = y >> 19).
// Extended texture records key their cell as column + row x 255.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ObjectDescriptor;
struct PhysicalPlanet;
struct TextureDescriptor;

constexpr int kPteMapSide = 256;
constexpr int kPteMapCells = kPteMapSide * kPteMapSide;
constexpr uint32_t kPteMapMagic = 0xff123456u;
constexpr size_t kPteMapHeaderBytes = 1053;
constexpr size_t kPteObjectBytes = 220;     // versions 4 and 5
constexpr size_t kPteOldObjectBytes = 212;  // versions 2 and 3
constexpr size_t kPteExtendedBytes = 42;
constexpr int kPteCellShift = 19;           // map units per cell: 1 << 19
constexpr int32_t kPteMapUnits = 1 << 27;   // map units along a side
constexpr int kPteGlobalSections = 4;

// A map object (the file's 220-byte record). The fields this system does not interpret are kept
// as read and written back unchanged.
struct pteObject {
    std::string type;  // an ObjectDescriptor type name, up to 31 characters
    std::array<int32_t, 15> unknown1{};
    std::array<int32_t, 3> axis3{};  // 16.16; the rotation's column 2
    int32_t unknown2 = 0;
    std::array<int32_t, 3> axis1{};  // column 0
    int32_t unknown3 = 0;
    std::array<int32_t, 3> axis2{};  // column 1
    std::array<int32_t, 2> unknown4{};
    int32_t x = 0;  // map units
    int32_t y = 0;
    int32_t z = 0;  // 8192 per height step
    std::array<int32_t, 10> unknown5{};
    int32_t id = 0;
    int32_t race = 0;
    int32_t caste = 0;
    int32_t skill = 0;
    const ObjectDescriptor* desc = nullptr;  // by type name; null when none
};

// A cell that shows part of a larger picture.
struct ExtendedTexture {
    uint16_t id = 0;  // a TextureDescriptor id
    const TextureDescriptor* desc = nullptr;
    int32_t key = 0;  // column + row x 255
    std::array<int32_t, 8> corners{};  // u, v of corners 0, 1, 2, 3
};

// The objects of one cell in insertion order.
using PteCellList = std::vector<std::unique_ptr<pteObject>>;

struct PteMapHeader {
    uint32_t magic = kPteMapMagic;
    int32_t version = 5;
    std::array<int32_t, 3> unknown{};
    int32_t object_count = 0;
    std::string name;  // up to 8 characters
    int32_t extended_count = 0;
    std::string second_name;  // version 5
};

// The cells of one map with their object lists and extended textures.
struct PteMapCells {
    std::vector<uint8_t> heights = std::vector<uint8_t>(kPteMapCells);
    std::vector<uint16_t> textures = std::vector<uint16_t>(kPteMapCells);
    std::vector<uint8_t> colours = std::vector<uint8_t>(kPteMapCells);
    std::vector<PteCellList> objects = std::vector<PteCellList>(kPteMapCells);
    std::vector<ExtendedTexture> extended;  // in list order
    // Removes every object and extended texture.
    void clear_lists();
};

// One cached map of the planet's global tiles.
struct GlobalSection : PteMapCells {
    std::string name;
    bool fresh = true;       // its lists were never filled
    int32_t version = 0;
    std::string second_name; // eight blanks for files older than version 5
};

// The viewer's window of the planet.
struct PteLocalMap : PteMapCells {
    int32_t object_count = 0;     // of the last file read
    int32_t version = 0;          // of the last file read
    std::string name;             // the current map
    uint32_t change_counter = 0;  // every read and window transfer adds one
};

// A map file as read: cells, objects in file order, extended textures in file order (their
// descriptor links unresolved).
struct PteMapFile {
    PteMapHeader header;
    std::vector<uint8_t> heights;
    std::vector<uint16_t> textures;
    std::vector<uint8_t> colours;
    std::vector<pteObject> objects;
    std::vector<ExtendedTexture> extended;
};

// Parses a whole map file. reader names the reader in messages ("pteReadPteFile" or
// "pteReadGlobalSection"), file the file; check_magic also refuses a wrong magic. False with the
// message in error when the file is refused; checks in order: header length, version, magic,
// counts against the file's length, object positions.
bool pte_parse_map(const uint8_t* data, size_t size, const char* reader, const std::string& file, bool check_magic,
                   PteMapFile& out, std::string& error);
// The bytes of a map file of the given version (2..5; the engine writes 5): the header's name,
// second name and uninterpreted values, the heights given, the cells' texture ids and colours,
// every object cell by cell in row-major order and the extended list (versions 3..5). The counts
// written are those of what is written.
std::vector<uint8_t> pte_map_bytes(const PteMapHeader& header, const uint8_t* heights, const PteMapCells& cells,
                                   int version = 5);

// Objects read from maps are put into cell lists only while enabled (the game enables them).
void pteSetObjectsEnabled(bool enabled);
bool pte_objects_enabled();
// The physical planet entered (null: none); read objects take its zq_race.
void pte_set_map_planet(const PhysicalPlanet* planet);
const PhysicalPlanet* pte_map_planet();

// The local map.
PteLocalMap& pte_local_map();
// Reads a map into the local map (fallback to default.pte; fatal on failure); returns its
// height bytes.
const uint8_t* pteReadPteFile(const char* map_name);
// The global section holding a map, read on demand into the next of four slots taken round
// robin; valid until four further different maps have been read.
GlobalSection* pteReadGlobalSection(const char* map_name);
// The global section slot i (0..3), for tests and tools.
const GlobalSection* pte_global_section(int slot);
// Writes the local map as primary path + "pte\" + header name (".pte" added when missing), else
// on the alternate path, with the given height bytes; returns 1. Each is written to "<map>.pte.tmp"
// beside it and renamed over it; a temporary that is a link, a folder, a pipe or a device is
// refused (named with its reason), never written through or waited on. Fatal, naming each place
// tried and its reason, when neither can be written.
int pteWritePteFile(const PteMapHeader& header, const uint8_t* heights);

// Appends a copy of record to a cell's list (its descriptor link kept); returns the copy.
pteObject* pteInsertObject(const pteObject& record, int column, int row);
pteObject* pteInsertGlobalObject(GlobalSection& section, const pteObject& record, int column, int row);
// Unlinks and frees record from a cell's list; fatal (local) or a printed line (section) when
// it is not there.
void pteRemoveObject(const pteObject* record, int column, int row);
void pteRemoveGlobalObject(GlobalSection& section, const pteObject* record, int column, int row);

// Puts a record into an extended list: a record of the same key is replaced in place; otherwise
// it goes before the first record of a greater key, or after the last record.
void pte_mark_extended(std::vector<ExtendedTexture>& list, const ExtendedTexture& record);
// pte_mark_extended on the local map's list.
void pteMarkExtendedTexture(const ExtendedTexture& record);
// The record of cell (column, row) in a list, null when none.
const ExtendedTexture* pteFindExtendedTexture(int column, int row, const std::vector<ExtendedTexture>& list);
// Marks a record of the descriptor for cell (column, row) with corners (u, v), (u + n - 1, v),
// (u + n - 1, v + n - 1), (u, v + n - 1).
void pteSetExtendedTexture(const TextureDescriptor& desc, int column, int row, int u, int v, int n);

// Writes every byte of a 256 x 256 map as decimal followed by ',' to "mapdump.dat", then stops
// the engine with the fatal message "breakpoint".
[[noreturn]] void pteDumpMap(const uint8_t* map);

// Frees the local map's and the sections' objects and extended textures (pteShutdown).
void pte_maps_shutdown();
