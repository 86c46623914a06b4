// AutoGen object files (".pof", folder "pof\"): generated objects of a physical planet, one chain
// of records per map number 0..15.
//
// File layout (little-endian): a 396-byte header
//   0   magic 0xff123456      4   version 3        8   closed flag (1 closed properly, 0 open)
//   12  next object id        16  planet name (9 bytes, NUL-terminated)     25  243 reserved
//   268 first-record position of maps 0..7 (8 bytes each)
//   332 last-record position of maps 0..7 (8 bytes each)
// then 24-byte records appended at the end: x, y (map units, 2^19 a cell), type id, object id,
// next-record position, previous-record position (0: none); each map's records are a doubly
// linked chain in insertion order.
//
// The file keeps the chains of maps 0..7 only: the positions of maps 8..15 live while the file is
// open, and a reopened file starts them empty.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PhysicalPlanet;
struct pteObject;

constexpr uint32_t kPofMagic = 0xff123456u;
constexpr int32_t kPofVersion = 3;
constexpr size_t kPofHeaderBytes = 396;
constexpr size_t kPofRecordBytes = 24;
constexpr int kPofMaps = 16;
constexpr int kPofFileMaps = 8;
constexpr int32_t kPofObjectHeight = 0x140000;
constexpr int32_t kPofGlobalFirstId = 10800;
// The largest file read back (bytes): a whole planet's global AutoGen is about 23 MB.
constexpr uint64_t kPofFileLimit = 256ull << 20;

struct PofHeader {
    uint32_t magic = kPofMagic;
    int32_t version = kPofVersion;
    int32_t closed = 0;
    int32_t next_id = 0;
    std::string name;  // up to 8 characters
    std::array<uint8_t, 243> reserved{};
    std::array<int64_t, kPofMaps> first{};
    std::array<int64_t, kPofMaps> last{};
};

struct PofRecord {
    int32_t x = 0, y = 0;
    int32_t type_id = 0;
    int32_t id = 0;
    uint32_t next = 0, previous = 0;
};

// The header's 396 bytes (maps 0..7 of the position tables).
std::vector<uint8_t> pte_pof_header_bytes(const PofHeader& header);
// Reads a header from bytes; false with the reason when they are fewer than 396. Maps 8..15
// start empty; magic, flag and version are the caller's to judge.
bool pte_parse_pof_header(const uint8_t* data, size_t size, PofHeader& out, std::string& error);
std::array<uint8_t, kPofRecordBytes> pte_pof_record_bytes(const PofRecord& record);
PofRecord pte_parse_pof_record(const uint8_t* data);

// Primary path + "pof\" + name, ".pof" appended when the name lacks it.
std::string pte_pof_path(const std::string& planet);

// A planet's file while it is open: its bytes in memory and the replacing writer that puts them
// in place at ptePofClose, whole or not at all (a run killed or a disk full meanwhile leaves the
// earlier file as it was). The writer's lock is taken before the file is read: a second program
// updating the same file meanwhile (ptetool beside the game, or two ptetools) is refused as "in
// use", never losing the first one's objects.
struct PofFile;

// Creates (empties) the planet's file and writes a fresh open header; fatal (naming the file and
// the reason) when it cannot be created. The next id is the caller's. Only a plain file (or a link
// to one) is opened: a folder, a pipe or a device of its name is refused, never waited on, and named
// with its reason on standard error and in the game log.
PofFile* ptePofCreateFile(const char* planet, PofHeader& header);
// Opens the planet's file for update and marks it open; null (with the reason in why) when there
// is none, it is refused as above, another program is updating it or its header is damaged
// (pte_pof_header_damage: named on standard error and in the game log, the file left as it is). Fatal for a header that is
// too short or of another version. A file left open by a run that ended early (written in place by
// an earlier version) is mended: each chain ends at its last whole record, a torn record at the
// end is dropped and the next id passes every id in the file; standard error and the game log
// say so, naming the file.
PofFile* ptePofOpenFile(const char* planet, PofHeader& header, std::string* why = nullptr);
// Marks the file closed and writes it whole; false (the earlier file kept, the reason in why and
// on standard error with the file's name) when it could not be written. With neither file nor
// header, the open global AutoGen file (if any).
bool ptePofClose(PofFile* file, PofHeader* header, std::string* why = nullptr);
// Appends a record of the object to the chain of map; false for a map outside 0..15.
bool ptePofAppendObject(const pteObject& object, int map, PofFile* file, PofHeader& header);
bool ptePofReadRecord(const PofFile* file, int64_t position, PofRecord& record);
bool ptePofWriteRecord(PofFile* file, int64_t position, const PofRecord& record);
// Mends the bytes of a file left open (closed flag 0) whose header is h: a torn record at the end
// is dropped, each chain of maps 0..7 ends at its last whole record reached from its first (a link
// that leads elsewhere is cut), the next id passes every id in the file and the flag is 1. Returns
// what was done, for the message.
std::string pte_pof_mend(std::vector<uint8_t>& bytes, PofHeader& h);

// Why a header's words do not agree with the file's bytes (empty when they do): the magic number,
// a closed flag other than 0 or 1, a negative next id or one that does not pass every id in the
// file, a length that leaves bytes past the last whole record, and for each of maps 0..7
// positions that are records of the file (both 0 for an empty map) whose chain runs from the
// first, linked both ways, to the last, through no record that another chain (or its own, again)
// already holds.
std::string pte_pof_header_damage(const std::vector<uint8_t>& bytes, const PofHeader& h);

// Places count objects of a type (0: pteRandom(10)) on map number map of a planet and records them
// in its file (maps 8..15 only while the global AutoGen's file is open, as the file keeps no
// other chains): with a cell given (x or y not 0) one object at its centre, several round it (each up
// to 5 cells further in each axis), the cell clamped to 0..250; with none at random cells. Returns
// the header's next id afterwards, 0 when nothing was done (refusals and write failures are
// logged, the reason with the file's name also in why).
int32_t pteAutoGenObj(const char* planet, const char* type, int map, int count, int x, int y, std::string* why = nullptr);
// Fills every map of a planet with random compound and fleet objects into a new file, seeded
// with the planet's seed, ids from 10800.
void pteDoGlobalAg(const PhysicalPlanet& planet);
// The next id the global AutoGen reached.
int32_t pte_global_ag_next_id();
// A 255 x 255 mask (row-major): 1 where the next random value is below twice the deflev of the
// entered planet (none: all 0).
std::vector<uint8_t> pteRandomObjectMask(uint32_t seed);
// The next random value scaled to 0..n.
int pteRandom(int n);
// Closes an open global AutoGen file (pteShutdown).
void pte_pof_shutdown();
