// Resource libraries: how the game and the editor find their data files.
//
// Up to 16 libraries are open at once. Each is a set of folders and zip archives defined in the
// [RESOURCE] section of kvlsetup.ini. Opening a library indexes it once: every file it may
// deliver is entered under its bare lower-case name. Callers then ask for a file by bare name
// (MFSstat), read its size from the entry, and read it whole into the library's read buffer
// (MFSread, or both at once with MFSload). The buffer stays valid until the next read from the
// same library. A loose file in a folder always wins over an archive member of the same name;
// between two of the same kind the newer one wins, on equal times the one met first.
//
// Folder and archive names are resolved case-insensitively through plat::fs, so the lower-case
// texts kept here always reach the files on disk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "resource/zip.h"

// Where a file of a library lies, and how new it is.
struct ResourceEntry {
    uint32_t size = 0;      // bytes; 0 until MFSstat has measured it
    std::string name;       // folder file: lower-case file name; member: lower-case stored path
    uint32_t source = 0;    // < 0x10000: folder index; else 0x10000 + archive index
    uint64_t time = 0;      // modification time in 100-ns intervals since 1601 (FILETIME scale)
    std::string disk_name;  // folder file: its name as on disk (empty for members)
};

constexpr uint32_t kMfsArchiveSource = 0x10000;
constexpr int kMfsSlots = 16;

// One source of a library definition: a folder (path ends in a separator) or a zip archive.
struct ResourceSourceSpec {
    std::string path;                    // absolute, lower case
    std::string native;                  // the same path in its written case (used to reach the disk)
    std::vector<std::string> includes;   // include patterns in file order
    // Where the path begins as kvlsetup.ini wrote it: a relative path is joined to the start
    // folder, whose own name says nothing of what the source is.
    size_t written_from = 0;
    // A zip archive: the path as written names ".zip" (any other source is a folder).
    bool archive() const { return path.find(".zip", written_from) != std::string::npos; }
};

struct ResourceDefinition {
    std::string name;                    // the archive line's value, lower case, as it stands
    std::vector<ResourceSourceSpec> sources;
};

struct ResourceFolder {
    std::string path;     // lower case, ends in a separator
    std::string native;   // written case, ends in a separator
};

// One open library.
struct ResourceLibrary {
    std::unique_ptr<uint8_t[]> read_buffer;
    uint32_t read_buffer_size = 0;
    bool loaded = false;
    std::unordered_map<std::string, ResourceEntry> names;   // bare lower-case name -> entry
    // The archive member a loose file hides (bare lower-case name -> member entry): read in the
    // loose file's place when that cannot be.
    std::unordered_map<std::string, ResourceEntry> hidden;
    // A folder found where a loose file would be (bare lower-case name -> its native path).
    std::unordered_map<std::string, std::string> folders;
    std::vector<const std::string*> sorted_names;           // the keys in byte order (for finding)
    std::vector<ResourceFolder> directories;
    std::vector<std::unique_ptr<zppZipArchive>> archives;
    std::vector<std::string> archive_paths;                 // native path of each archive
    std::vector<std::string> refused;                       // the line naming each archive left out
    size_t find_position = 0;
    std::string find_pattern;
};

// Reads the library definitions from the install settings file (default "kvlsetup.ini" in the
// current folder), replacing any read before. The file is only read. False when it cannot be
// opened; the message ("Could not open kvlsetup.ini") is in error.
bool MFSinit(std::string_view setup_file = "kvlsetup.ini", std::string* error = nullptr);
// The definitions read by MFSinit, in file order.
const std::vector<ResourceDefinition>& MFSdefinitions();
// An archive or folder of the definitions that cannot be opened: its library's name, its path
// (on disk, or as written when it is not there) and why.
struct MfsSourceRefusal {
    std::string library;
    std::string path;
    std::string reason;
};
// Every archive and folder the definitions name that a library would go without, in file order:
// an archive that is not there, a folder in its place or one the zip reader refuses (its reason);
// a folder that is not there, is no folder or cannot be listed. Nothing is kept open.
std::vector<MfsSourceRefusal> MFSsource_refusals();
// Names a source a library goes without as one line "<path>: <reason> (of <library> in <setup
// file>)" (the setup file as MFSinit was given it): on standard error and through the refusal hook
// (plat::file_refusal_report), and through the report hook, once for as long as the source stays
// as it is. A library built without an archive names it so too, so a source named at start is not
// named again when its library is opened.
void MFSsource_refusal_report(const MfsSourceRefusal& refusal);

// Builds the library whose definition name occurs within name in the first free slot; returns
// its handle 1..16, or 0 when the name is empty, no definition fits, or no slot is free.
// flags is not used.
int MFSopen(uint32_t flags, const char* name);
// The entry of a file (any folder part up to the last '\\' is ignored), with its size measured;
// null when the handle is not open, the name is empty or the library holds no such file.
//
// A loose file is taken before an archive's member of the same name. One that cannot be read (a
// link that leads to no file, no permission, a pipe or a device, too large) or a folder in its
// place is refused: named with its reason on standard error and through the refusal hook
// (plat::file_refusal_report: the game's log), once a run. The member it hides, when there is
// one, is read in its place and named in the same line; else the lookup fails with the refusal
// in MFSlast_error.
ResourceEntry* MFSstat(int handle, const char* name);
// Reads the whole file into the library's read buffer and returns the buffer (entry->size
// bytes, no terminator); null on failure. Valid until the next read from this library.
const uint8_t* MFSread(int handle, ResourceEntry* entry);
// MFSstat then MFSread.
const uint8_t* MFSload(int handle, const char* name);
// First and next bare name of the library (in byte order) matching a wildcard pattern; null
// when none is left.
const char* MFSfindfirst(int handle, const char* pattern);
const char* MFSfindnext(int handle);
// Closes every library.
void MFScloseall();
// Counts the closings of every library (MFScloseall) and the re-reads of the definitions
// (MFSinit): a handle kept from an earlier count no longer names the library it was opened for.
uint32_t MFSgeneration();
// Wildcard match: '?' any one character, '*' at the end the rest, "*." skips to after the
// next '.' of the name; other characters compare without regard to case.
bool MFSmatch(const char* pattern, const char* name);

// Called once before each source while a library is built (the game pumps its window
// messages there). Null for none.
void MFSset_message_hook(void (*hook)());
// Called with each line the library reports besides writing it to standard error: an archive
// it leaves out (MFSsource_refusal_report's line, once) and an archive member it cannot read
// ("Archive PATH: NAME cannot be read: REASON"). The game writes them to its general debug log.
// Null for none.
void MFSset_report_hook(void (*hook)(std::string_view line));
// The source of a library (an archive or a folder the definitions name) that a native path leads
// to, by name, another spelling, a symbolic or a hard link: true with the source's path and its
// library's name. A tool's output is never one: the library would lose what it holds.
bool MFSsource_at(const std::string& native, std::string* source, std::string* library);
// The open library of a handle, or null.
const ResourceLibrary* MFSlibrary(int handle);
// Where an entry's bytes come from: the native file path, or "archive path:member name".
std::string MFSentry_location(int handle, const ResourceEntry* entry);
// The reason of the last failed MFSread (empty after a successful one), or of the last MFSstat
// that refused a loose file ("<file> refused: <reason>"; empty after any other).
const std::string& MFSlast_error();

// The CD-ROM folder from the CDROM key of [setup]; ".\\" when the file names none. False when
// the file cannot be opened (message in error).
bool cdrom_path_load(std::string_view setup_file = "kvlsetup.ini", std::string* error = nullptr);
const std::string& cdrom_path();
void cdrom_path_free();
