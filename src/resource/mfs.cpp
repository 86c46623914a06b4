/*
 * Turns the settings file into library definitions, each an ordered list of folders and zip
 * archives, and serves files from them by bare name. MFSinit must fill the definitions before
 * MFSopen can build a library's name index in a free slot. MFSstat then finds and measures an
 * entry, MFSread loads it into the library's one buffer, and MFSload does both. Loose files hide
 * archive members of the same name, but a hidden member steps in when MFSstat finds the loose file
 * unreadable. The CD-ROM path is read separately, with the same line reader.
 */
#include "resource/mfs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <cstdlib>
#include <new>
#include <optional>
#include <set>

#include "platform/file_open.h"
#include "platform/file_read.h"
#include "platform/fs.h"
#include "platform/output_file.h"
#include "platform/profile.h"
#include "platform/text_lines.h"

namespace {

// A handle is the slot's index plus one, so 0 can mean that no library was opened.
std::array<ResourceLibrary, kMfsSlots> g_slots;
// Order matters: both MFSinit and build take the first definition whose name fits.
std::vector<ResourceDefinition> g_definitions;
std::string g_cdrom_path = ".\\";
// MFSstat and MFSread empty this when they start, so it speaks of the latest of those calls only.
std::string g_last_error;
// Grows with each MFSinit, even a failed one, and each MFScloseall, so a caller can tell that the
// definitions or the open libraries have changed.
uint32_t g_generation = 0;
void (*g_message_hook)() = nullptr;
void (*g_report_hook)(std::string_view) = nullptr;
std::string g_setup_file = "kvlsetup.ini";  // the file the definitions were read from, as named

constexpr size_t kMaxLine = 1023;
constexpr size_t kMaxName = 255;
constexpr uint64_t kUnixEpochAsFiletime = 116444736000000000ULL;

// Works byte by byte and keeps the length, which MFSinit relies on to use one offset in both the
// lowered and the written line. The cast is needed because tolower is undefined for negative
// values.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The lines of the install settings file: a line ends at a line feed, a carriage return or the
// two together (a file saved on any system), tabs read as blanks, and a line is cut after 1023
// characters (the rest of the physical line becomes the next line).
bool read_setup_lines(std::string_view file, std::vector<std::string>& lines, std::string* error) {
    std::string text, why;
    const plat::FileRead read = plat::fs_read_plain_file(file, plat::kSettingsFileLimit, text, &why);
    if (read != plat::FileRead::ok) {
        // Nothing of that name says enough; anything else (a link that leads to no file) gets its reason.
        const bool absent = read == plat::FileRead::missing && why == plat::kNoSuchFile;
        if (error) *error = "Could not open " + std::string(file) + (absent ? "" : ": " + why);
        return false;
    }
    if (plat::text_is_utf16(text)) {
        if (error) *error = "Could not open " + std::string(file) + ": " + plat::kUtf16Refused;
        return false;
    }
    for (std::string_view physical : plat::text_lines(text)) {
        std::string line;
        for (const char c : physical) {
            line += c == '\t' ? ' ' : c;
            // A line of 1500 characters gives one of 1023 and one of 477. One of exactly 1023 is
            // followed by an empty line, which the callers skip.
            if (line.size() == kMaxLine) {
                lines.push_back(std::move(line));
                line.clear();
            }
        }
        lines.push_back(std::move(line));
    }
    return true;
}

// A drive letter with a colon is enough, so "c:data" counts as absolute and is not joined to the
// current folder.
bool is_absolute(std::string_view p) {
    if (!p.empty() && (p[0] == '\\' || p[0] == '/')) return true;
    return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

bool ends_in_separator(std::string_view p) { return !p.empty() && (p.back() == '\\' || p.back() == '/'); }

// FILETIME counts units of 100 nanoseconds, hence ten million to the second. Loose files and
// archive members must share this scale, because enter compares their times.
uint64_t unix_to_filetime(int64_t seconds) {
    return static_cast<uint64_t>(seconds) * 10000000ULL + kUnixEpochAsFiletime;
}

// A DOS date and time as a calendar moment, on the FILETIME scale.
uint64_t dos_to_filetime(uint16_t date, uint16_t time) {
    // Years count from 1980 in DOS and from 1900 in tm, months from 1 and from 0, and DOS seconds
    // go in steps of two. The time 0x6c25 splits into 13, 33 and 5, which is 13:33:10.
    std::tm t{};
    t.tm_year = ((date >> 9) & 0x7f) + 80;
    t.tm_mon = ((date >> 5) & 0x0f) - 1;
    t.tm_mday = date & 0x1f;
    t.tm_hour = (time >> 11) & 0x1f;
    t.tm_min = (time >> 5) & 0x3f;
    t.tm_sec = (time & 0x1f) * 2;
    // timegm takes the fields as UTC, so the result does not change with the local time zone. It
    // carries fields out of range, such as a month of zero, into their neighbours.
    return unix_to_filetime(static_cast<int64_t>(timegm(&t)));
}

// A deflated stream cannot expand more than about 1032 times; a member that claims more is
// damaged, and its size must not be allocated.
bool plausible_size(const zppZipMember& m) {
    // Ten packed bytes may claim at most 10 * 1032 + 1024 = 11344. The product is taken in 64 bits
    // so that a large packed size cannot wrap round.
    if (m.method == 8) return m.uncompressed_size <= uint64_t{m.compressed_size} * 1032 + 1024;
    return m.uncompressed_size <= m.compressed_size;
}

// Carries out the "/s" and "/z" switches of the source at index src of a definition.
void expand_switches(ResourceDefinition& def, size_t src, bool sub, bool zips) {
    // A copy, because the push_back calls below may move the vector's storage and would leave a
    // reference dangling.
    const ResourceSourceSpec base = def.sources[src];
    if (sub) {
        // Depth first: each folder directly followed by its own subfolders. A folder reached
        // twice (through a link) is taken once, so link loops end.
        struct Walker {
            ResourceDefinition& def;
            const std::vector<std::string>& includes;
            size_t written_from;
            std::set<std::string> seen;
            void walk(const std::string& path, const std::string& native) {
                // realpath reduces links to one canonical path, which is what makes a folder
                // reached by two routes recognisable. It allocates the text, so each result has to
                // be freed.
                auto real = plat::fs_resolve(native);
                char* canonical = real ? ::realpath(real->c_str(), nullptr) : nullptr;
                if (!canonical) return;
                const bool first_visit = seen.insert(canonical).second;
                std::free(canonical);
                if (!first_visit) return;
                plat::FindData fd;
                // Subfolders are collected before descending, so the search on this folder has
                // ended before walk calls itself.
                std::vector<plat::FindData> found;
                if (auto h = plat::fs_find_first(native + "*", fd)) {
                    do {
                        if (fd.is_directory) found.push_back(fd);
                    } while (plat::fs_find_next(h.get(), fd));
                }
                for (const auto& d : found) {
                    auto sub_real = plat::fs_resolve(native + d.name);
                    char* sub_canonical = sub_real ? ::realpath(sub_real->c_str(), nullptr) : nullptr;
                    // Tested before the push_back, so that a folder already taken is not listed as
                    // a source again. The walk below does the insert into seen.
                    const bool known = !sub_canonical || seen.count(sub_canonical);
                    std::free(sub_canonical);
                    if (known) continue;
                    // path is lower case with a backslash at its end, while native keeps the
                    // spelling on disk, which is needed to open files. The start of path does not
                    // change, so written_from stays right.
                    ResourceSourceSpec s{path + lower(d.name) + "\\", native + d.name + "/", includes, written_from};
                    def.sources.push_back(s);
                    walk(s.path, s.native);
                }
            }
        };
        // The starting folder is itself entered in seen, so a link back to it adds nothing.
        Walker{def, base.includes, base.written_from, {}}.walk(base.path, base.native);
    }
    // Only archives directly in the named folder are taken, not those in its subfolders, and they
    // come after the subfolders that "/s" added.
    if (zips) {
        plat::FindData fd;
        if (auto h = plat::fs_find_first(base.native + "*.zip", fd)) {
            do {
                if (!fd.is_directory)
                    def.sources.push_back({base.path + lower(fd.name), base.native + fd.name, base.includes, base.written_from});
            } while (plat::fs_find_next(h.get(), fd));
        }
    }
}

// A line about an archive the library cannot use: to standard error and to the host's hook.
void report(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    if (g_report_hook) g_report_hook(line);
}

// The reader's reason, without the line end some of its messages carry.
std::string reason_of(std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    return message.empty() ? "unknown error" : message;
}

// A handle out of range or a slot that is not loaded gives null, which the callers treat as a
// failed call.
ResourceLibrary* slot_of(int handle) {
    if (handle <= 0 || handle > kMfsSlots) return nullptr;
    ResourceLibrary& lib = g_slots[handle - 1];
    return lib.loaded ? &lib : nullptr;
}

// Assigning an empty library frees its index, archives and read buffer. Entries, names and data
// handed out from it are invalid from then on.
void release(ResourceLibrary& lib) { lib = ResourceLibrary{}; }

// Keeps the archive member a loose file hides: the newest of its name, the first at a tie (the
// archives' own order of precedence).
void hide(ResourceLibrary& lib, const std::string& key, const ResourceEntry& member) {
    auto [it, inserted] = lib.hidden.try_emplace(key, member);
    if (!inserted && it->second.time < member.time) it->second = member;
}

// A loose file beats an archive member whatever their times: a loose file of time 100 replaces a
// member of time 300. Between two of the same kind the newer wins, and at a tie the one entered
// first stays, so the order of the sources counts.
void enter(ResourceLibrary& lib, std::string key, ResourceEntry entry) {
    auto [it, inserted] = lib.names.try_emplace(std::move(key), entry);
    if (inserted) return;
    ResourceEntry& old = it->second;
    const bool old_dir = old.source < kMfsArchiveSource;
    const bool new_dir = entry.source < kMfsArchiveSource;
    bool replace;
    if (!new_dir) replace = !old_dir && old.time < entry.time;
    else replace = !old_dir || old.time < entry.time;
    // Must come before the replacement, which overwrites the member in old that has to be kept.
    if (!old_dir && new_dir) hide(lib, it->first, old);
    else if (old_dir && !new_dir) hide(lib, it->first, entry);
    if (replace) old = std::move(entry);
}

// The zip reader on an archive source; null with the reader's reason when it refuses it.
std::unique_ptr<zppZipArchive> open_archive(const ResourceSourceSpec& src, std::string& refusal) {
    // Whatever the reader throws ends here as text, so one bad archive does not stop build from
    // going on to the next source.
    try {
        return std::make_unique<zppZipArchive>(src.native, zppIn, false);
    } catch (const zppError& e) {
        refusal = reason_of(e.message());
    } catch (const std::exception& e) {
        refusal = reason_of(e.what());
    } catch (...) {
        refusal = "unknown error";
    }
    return nullptr;
}

// A source as it is named: its path on disk, or as written when it is not there, with '/' between
// its folders; a folder's ends in one '/'.
std::string source_shown(const ResourceSourceSpec& src, const std::optional<std::string>& found) {
    std::string shown = found.value_or(src.native);
    std::replace(shown.begin(), shown.end(), '\\', '/');
    // Removes "." and ".." steps and doubled slashes: the folder "/g/data/../x//" is shown as
    // "/g/x/".
    shown = std::filesystem::path(shown).lexically_normal().string();
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    if (!src.archive()) shown += '/';
    return shown;
}

// Why a library goes without a source; empty when it can be used. An archive the zip reader has
// refused already comes with the reader's reason (reader), which is not asked again.
std::string source_reason(const ResourceSourceSpec& src, const std::optional<std::string>& found,
                          const std::string& shown, const std::string* reader = nullptr) {
    struct stat st {};
    // stat follows links and lstat does not, so a name that fails the first and is a link for the
    // second leads nowhere.
    const bool there = found && ::stat(found->c_str(), &st) == 0;
    if (!there && ::lstat(found.value_or(shown).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return plat::kLinkToNothing;
    if (src.archive()) {
        if (!there) return plat::kNoSuchFile;
        if (S_ISDIR(st.st_mode)) return plat::kFolderHasName;
        if (reader) return *reader;
        std::string refusal;
        // Opened only to hear the reader's verdict; the archive is closed again at once.
        return open_archive(src, refusal) ? std::string() : refusal;
    }
    if (!there) return "there is no such folder";
    if (!S_ISDIR(st.st_mode)) return "it is not a folder";
    // stat can succeed on a folder that may not be listed, so the listing itself is tried.
    DIR* listing = ::opendir(found->c_str());
    if (!listing) return std::strerror(errno);
    ::closedir(listing);
    return {};
}

// Names a source a library goes without (source_refusal_report), the line returned.
std::string source_refusal_name(const MfsSourceRefusal& r) {
    const std::string why = r.reason + " (of " + r.library + " in " + g_setup_file + ")";
    // The hook gets the line only when file_refusal_report returns true; the line is returned
    // either way, so build can store it in lib.refused.
    if (plat::file_refusal_report(r.path, why) && g_report_hook) g_report_hook(r.path + ": " + why);
    return r.path + ": " + why;
}

bool build(ResourceLibrary& lib, std::string_view requested) {
    const std::string name = lower(requested);
    const ResourceDefinition* def = nullptr;
    for (const auto& d : g_definitions) {
        // The definition's name need only occur within the requested one: "data" serves a request
        // for "gamedata.mfs". The first such definition in file order is taken.
        if (name.find(d.name) != std::string::npos) {
            def = &d;
            break;
        }
    }
    if (!def || def->sources.empty()) return false;

    for (const auto& src : def->sources) {
        if (g_message_hook) g_message_hook();
        if (src.archive()) {
            std::string refusal;
            std::unique_ptr<zppZipArchive> archive = open_archive(src, refusal);
            if (!archive) {
                // A damaged or missing archive is left out, and named with its reason as the
                // library's sources are (MFSsource_refusals): once, while it stays as it is.
                const std::optional<std::string> found = plat::fs_resolve(src.native);
                const std::string shown = source_shown(src, found);
                std::string why = source_reason(src, found, shown, &refusal);
                lib.refused.push_back(source_refusal_name({def->name, shown, why.empty() ? refusal : why}));
                continue;
            }
            // The number tells both kind and place: from kMfsArchiveSource up it is an index into
            // archives, below that one into directories. It is taken after the refusal check, so a
            // refused archive uses up no number.
            const uint32_t source = kMfsArchiveSource + static_cast<uint32_t>(lib.archives.size());
            for (const auto& pattern : src.includes) {
                // Drops the leading character, so "*.dat" becomes ".dat" and is looked for
                // anywhere in the member's name, while "*.*" takes all members. MFSinit skips
                // empty values, so there is a character to drop.
                const std::string filter = pattern.substr(1);
                const bool all = plat::fs_name_equal(filter, ".*");
                for (size_t i = 0; i < archive->member_count(); ++i) {
                    const zppZipMember& m = archive->member(i);
                    if (!all && m.name.find(filter) == std::string::npos) continue;
                    ResourceEntry e;
                    // The entry keeps the member's whole path, which member_of needs to find it
                    // again, but the index key is just the last part: "Maps/Town.dat" is stored as
                    // "maps/town.dat" under "town.dat".
                    e.name = lower(m.name);
                    e.source = source;
                    e.time = dos_to_filetime(m.date, m.time);
                    const size_t cut = e.name.find_last_of("\\/");
                    std::string key = cut == std::string::npos ? e.name : e.name.substr(cut + 1);
                    if (key.empty()) continue;  // a folder entry
                    enter(lib, std::move(key), std::move(e));
                }
            }
            // archives and archive_paths grow together, so one index serves both.
            lib.archives.push_back(std::move(archive));
            lib.archive_paths.push_back(plat::fs_resolve(src.native).value_or(src.native));
        } else {
            const uint32_t source = static_cast<uint32_t>(lib.directories.size());
            lib.directories.push_back({src.path, src.native});
            for (const auto& pattern : src.includes) {
                // Each pattern is a search of its own. A file that fits two patterns is entered
                // twice, and the tie rule in enter keeps the first.
                plat::FindData fd;
                auto h = plat::fs_find_first(src.native + pattern, fd);
                if (!h) continue;
                do {
                    if (fd.is_directory) {
                        // Folders are not files of the library; one where a file would be is
                        // named when the file is asked for.
                        lib.folders.try_emplace(lower(fd.name), plat::fs_resolve(src.native + fd.name).value_or(src.native + fd.name));
                        continue;
                    }
                    // No size is set here; MFSstat measures a file when it is first asked for, so
                    // opening a library does not open its loose files.
                    ResourceEntry e;
                    e.name = lower(fd.name);
                    e.disk_name = fd.name;
                    e.source = source;
                    e.time = unix_to_filetime(fd.write_time);
                    std::string key = e.name;
                    enter(lib, std::move(key), std::move(e));
                } while (plat::fs_find_next(h.get(), fd));
            }
        }
    }
    // The sorted list holds pointers to the keys in names, so removing an entry from names after
    // this would leave a pointer dangling.
    lib.sorted_names.reserve(lib.names.size());
    for (const auto& [key, entry] : lib.names) lib.sorted_names.push_back(&key);
    std::sort(lib.sorted_names.begin(), lib.sorted_names.end(),
              [](const std::string* a, const std::string* b) { return *a < *b; });
    // Set last, so slot_of does not give out a library whose index is still being built.
    lib.loaded = true;
    return true;
}

// Plain joining works because MFSinit and the walk end each folder's native path in a separator.
std::string folder_file(const ResourceLibrary& lib, const ResourceEntry& e) {
    return lib.directories[e.source].native + e.disk_name;
}

const zppZipMember* member_of(const ResourceLibrary& lib, const ResourceEntry& e) {
    const size_t index = e.source - kMfsArchiveSource;
    if (index >= lib.archives.size()) return nullptr;
    return lib.archives[index]->find(e.name);
}

// Compares without regard to case. A "?" takes exactly one character and a "*" at the end takes
// whatever is left, even nothing.
bool match_from(const char* p, const char* n) {
    for (;;) {
        if (*p == '\0') return *n == '\0';
        if (*p == '?') {
            if (*n == '\0') return false;
        } else if (*p == '*') {
            if (p[1] == '\0') return true;
            // "*." jumps to just after the first dot of the name. For "*.dat" and "a.b.dat" that
            // leaves "dat" against "b.dat", which does not match. A name without a dot matches
            // only if the pattern ends here.
            if (p[1] == '.') {
                const char* dot = std::strchr(n, '.');
                if (!dot) return p[2] == '\0';
                n = dot + 1;
                p += 2;
                continue;
            }
            // A '*' inside the pattern: any run of characters.
            for (const char* k = n;; ++k) {
                if (match_from(p + 1, k)) return true;
                if (*k == '\0') return false;
            }
        } else if (std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*n))) {
            return false;
        }
        ++p;
        ++n;
    }
}

}  // namespace

bool MFSinit(std::string_view setup_file, std::string* error) {
    // Cleared before the file is read, so a failed read leaves no definitions. Libraries already
    // open keep their own index and go on working.
    g_definitions.clear();
    ++g_generation;
    g_setup_file = std::string(setup_file);
    std::vector<std::string> lines;
    if (!read_setup_lines(setup_file, lines, error)) return false;

    bool in_section = false;
    int current = -1;                 // the current definition, -1 when none
    int include_target = -1;          // source of the last directory line, -1 when none
    // Holds an index and not a pointer, because the vector of definitions can grow and move.
    struct Pending {
        int def = -1;
        size_t source = 0;
        bool sub = false, zips = false;
    } pending;
    // The switches wait until the next archive or directory line, because include lines come after
    // their directory and the added sources copy its patterns. Expanded at once, they would get an
    // empty list. Flushing before the next source is added also keeps them right behind their
    // folder.
    auto flush = [&] {
        if (pending.def >= 0 && (pending.sub || pending.zips))
            expand_switches(g_definitions[static_cast<size_t>(pending.def)], pending.source, pending.sub, pending.zips);
        pending = Pending{};
    };
    const std::string cwd = plat::fs_current_directory();

    for (const std::string& written : lines) {
        const std::string line = lower(written);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            in_section = line == "[resource]";
            continue;
        }
        if (!in_section) continue;
        enum { Archive, Directory, Include } kind;
        // The words are looked for in the whole line, value included, and in this order, so a
        // directory line whose path contains "archive" is taken as an archive line.
        if (line.find("archive") != std::string::npos) kind = Archive;
        else if (line.find("directory") != std::string::npos) kind = Directory;
        else if (line.find("include") != std::string::npos) kind = Include;
        else continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        size_t v = eq + 1;
        while (v < line.size() && line[v] == ' ') ++v;
        if (v == line.size()) continue;
        const std::string value = line.substr(v);
        // The same offset fits the written line, since lowering keeps the length. This copy
        // preserves the spelling that a case-sensitive disk needs.
        const std::string value_written = written.substr(v);

        if (kind == Archive) {
            flush();
            include_target = -1;
            current = -1;
            // A value that contains the name of an earlier definition continues that one: after
            // "data", the value "data2" adds sources to "data" and makes no new definition.
            for (size_t d = 0; d < g_definitions.size(); ++d) {
                if (value.find(g_definitions[d].name) != std::string::npos) {
                    current = static_cast<int>(d);
                    break;
                }
            }
            if (current < 0) {
                g_definitions.push_back({value, {}});
                current = static_cast<int>(g_definitions.size()) - 1;
            }
        } else if (kind == Directory) {
            flush();
            if (current < 0) continue;
            ResourceDefinition& def = g_definitions[static_cast<size_t>(current)];
            const size_t s = value.find("/s"), z = value.find("/z");
            // npos is the largest size_t, so the smaller value is the earlier switch, or the whole
            // value when there is none.
            size_t cut = std::min(s, z);
            std::string path = value.substr(0, cut);
            std::string native = value_written.substr(0, cut);
            // path and native have the same length, so blanks are taken off both together.
            while (!path.empty() && path.back() == ' ') {
                path.pop_back();
                native.pop_back();
            }
            if (path.empty()) continue;
            size_t written_from = 0;
            if (!is_absolute(native)) {
                native = cwd + "/" + native;
                path = lower(native);
                // Marks where the text from the settings file begins within the joined path: with
                // the current folder "/srv/g" it is 7, just after the added slash.
                written_from = cwd.size() + 1;
            }
            ResourceSourceSpec source{path, native, {}, written_from};
            if (!source.archive() && !ends_in_separator(path)) {
                // A folder must end in a separator for file names to join onto it.
                source.path += '\\';
                source.native += '/';
            }
            def.sources.push_back(std::move(source));
            include_target = static_cast<int>(def.sources.size()) - 1;
            pending = Pending{current, def.sources.size() - 1, s != std::string::npos, z != std::string::npos};
        } else {
            // An include line before any directory line of its archive has no source to belong to
            // and is passed over.
            if (current < 0 || include_target < 0) continue;
            g_definitions[static_cast<size_t>(current)].sources[static_cast<size_t>(include_target)].includes.push_back(value);
        }
    }
    // No further line follows the last directory, so its switches are carried out here.
    flush();
    return true;
}

const std::vector<ResourceDefinition>& MFSdefinitions() { return g_definitions; }

// Checks the disk anew at each call and opens each archive that is there, without needing an open
// library. The result follows the order of the definitions.
std::vector<MfsSourceRefusal> MFSsource_refusals() {
    std::vector<MfsSourceRefusal> out;
    for (const ResourceDefinition& def : g_definitions)
        for (const ResourceSourceSpec& src : def.sources) {
            const std::optional<std::string> found = plat::fs_resolve(src.native);
            const std::string shown = source_shown(src, found);
            if (std::string why = source_reason(src, found, shown); !why.empty()) out.push_back({def.name, shown, why});
        }
    return out;
}

void MFSsource_refusal_report(const MfsSourceRefusal& refusal) { source_refusal_name(refusal); }

// Takes the lowest free slot and returns 0 when none is free or no definition fits. Opening the
// same name twice gives two separate libraries, each with its own buffer and search position.
int MFSopen(uint32_t /*flags*/, const char* name) {
    if (!name || !*name) return 0;
    for (int i = 0; i < kMfsSlots; ++i) {
        ResourceLibrary& lib = g_slots[i];
        if (lib.loaded) continue;
        if (build(lib, name)) return i + 1;
        release(lib);
    }
    return 0;
}

namespace {

// The reason a loose file that could not be opened gives: a link that leads nowhere is said to be
// one (the name is there, so "no such file" would mislead).
std::string loose_reason(const std::string& native, plat::FileOpen opened, const std::string& why) {
    struct stat st {};
    if (opened == plat::FileOpen::missing && ::lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return "it is a symbolic link that leads to no file";
    return why;
}

// Measures a loose file: only a plain file (or a link to one) no larger than any the game reads;
// a pipe or a device is refused before a byte is read. False with the reason.
bool measure_loose(const std::string& native, ResourceEntry& e, std::string* why) {
    int fd = -1;
    uint64_t length = 0;
    // The length comes from the open itself. why must not be null, since the failure paths read
    // and write through it.
    const plat::FileOpen opened = plat::file_open(native, plat::open_read | plat::open_plain, &fd, why, &length);
    if (opened != plat::FileOpen::ok) {
        *why = loose_reason(native, opened, *why);
        return false;
    }
    ::close(fd);
    if (length > plat::kLooseFileLimit) {
        *why = plat::too_large_reason(length, plat::kLooseFileLimit);
        return false;
    }
    e.size = static_cast<uint32_t>(length);
    return true;
}

ResourceEntry* measure_member(const ResourceLibrary& lib, ResourceEntry& e) {
    // Zero stands for not measured yet, so an empty member is simply looked up again at each call.
    if (e.size != 0) return &e;
    const zppZipMember* m = member_of(lib, e);
    if (!m) return nullptr;
    e.size = static_cast<uint32_t>(m->uncompressed_size);
    return &e;
}

std::string member_location(const ResourceLibrary& lib, const ResourceEntry& e) {
    const size_t index = e.source - kMfsArchiveSource;
    return (index < lib.archive_paths.size() ? lib.archive_paths[index] : "?") + ":" + e.name;
}

// Names a file of the library refused (a loose file that cannot be read, a folder in a file's
// place) with the member read in its place, if any; the line is kept as the last error.
void refuse_loose(const ResourceLibrary& lib, const std::string& file, const std::string& why, const ResourceEntry* instead) {
    std::string reason = "refused (" + why + ")";
    if (instead) reason += "; " + member_location(lib, *instead) + " is read in its place";
    plat::file_refusal_report(file, reason);
    // With a member read in its place the lookup has succeeded, so no error is left behind.
    g_last_error = instead ? std::string() : file + ": " + reason;
}

}  // namespace

// The entry returned belongs to the library, in names or in hidden, and lasts until the library is
// released. MFSread relies on the size set here.
ResourceEntry* MFSstat(int handle, const char* name) {
    g_last_error.clear();
    ResourceLibrary* lib = slot_of(handle);
    if (!lib || !name) return nullptr;
    std::string_view bare(name);
    // Only a backslash separates here: "maps\town.dat" is looked up as "town.dat", while a forward
    // slash stays in the name and finds nothing, as no key contains one.
    if (size_t cut = bare.rfind('\\'); cut != std::string_view::npos) bare.remove_prefix(cut + 1);
    if (bare.empty() || bare.size() > kMaxName) return nullptr;
    const std::string key = lower(bare);
    const auto folder = lib->folders.find(key);
    auto it = lib->names.find(key);
    if (it == lib->names.end()) {
        if (folder != lib->folders.end()) refuse_loose(*lib, folder->second, plat::kFolderHasName, nullptr);
        return nullptr;
    }
    ResourceEntry& e = it->second;
    if (e.source >= kMfsArchiveSource) {
        ResourceEntry* member = measure_member(*lib, e);
        if (folder != lib->folders.end()) refuse_loose(*lib, folder->second, plat::kFolderHasName, member);
        return member;
    }
    // A loose file once measured is not measured again, so a later change of its length shows up
    // only in MFSread.
    if (e.size != 0) return &e;
    const std::string native = plat::fs_resolve(folder_file(*lib, e)).value_or(folder_file(*lib, e));
    std::string why;
    if (measure_loose(native, e, &why)) return &e;
    // The entry handed back is the hidden member's own. The loose entry keeps size 0, so the next
    // call tries the file again.
    const auto hidden = lib->hidden.find(key);
    ResourceEntry* member = hidden != lib->hidden.end() ? measure_member(*lib, hidden->second) : nullptr;
    refuse_loose(*lib, native, why, member);
    return member;
}

namespace {

const uint8_t* read_entry(ResourceLibrary* lib, ResourceEntry* entry) {
    const zppZipMember* member = nullptr;
    if (entry->source >= kMfsArchiveSource) {
        member = member_of(*lib, *entry);
        if (!member) {
            g_last_error = "no such member";
            return nullptr;
        }
        // What the reader would refuse anyway is named first: the method or the encryption
        // says more than a size that does not fit (which a method it cannot read makes likely).
        if (member->encrypted || (member->method != 0 && member->method != 8)) {
            g_last_error = member->encrypted ? "it is encrypted, which the game cannot read"
                                             : "it is packed with compression method " + std::to_string(member->method) +
                                                   ", which the game cannot read (only stored and deflated members)";
            return nullptr;
        }
        // Must come before the allocation below, which trusts the claimed size.
        if (!plausible_size(*member)) {
            g_last_error = "member size does not fit its data";
            return nullptr;
        }
    }
    // The buffer only grows and serves all reads of this library, so the next read overwrites or
    // frees the data returned before. A caller who needs it longer must copy it.
    if (lib->read_buffer_size < entry->size) {
        // The old buffer goes first, so that both are not held at once. With the size set to zero,
        // a failed allocation leaves the library ready for another try.
        lib->read_buffer.reset();
        lib->read_buffer_size = 0;
        lib->read_buffer.reset(new (std::nothrow) uint8_t[entry->size]);
        if (lib->read_buffer) lib->read_buffer_size = entry->size;
        else {
            g_last_error = "out of memory";
            return nullptr;
        }
    }
    if (member) {
        try {
            zppZipReader reader(*member);
            const size_t got = reader.read(lib->read_buffer.get(), entry->size);
            if (got != entry->size || got != member->uncompressed_size) {
                g_last_error = "member data ends early";
                return nullptr;
            }
        } catch (const zppError& e) {
            g_last_error = reason_of(e.message());
            return nullptr;
        }
    } else {
        // Opened again: what stands there now may be a pipe or a device put in the file's place.
        const std::string native = plat::fs_resolve(folder_file(*lib, *entry)).value_or(folder_file(*lib, *entry));
        int fd = -1;
        std::string why;
        if (const plat::FileOpen opened = plat::file_open(native, plat::open_read | plat::open_plain, &fd, &why);
            opened != plat::FileOpen::ok) {
            why = loose_reason(native, opened, why);
            plat::file_refusal_report(native, "refused (" + why + ")");
            g_last_error = "cannot open file: " + why;
            return nullptr;
        }
        size_t got = 0;
        // read may return less than asked for or be interrupted by a signal, so it is repeated.
        // End of file or a real error leaves the loop, and the count below then tells. If the file
        // has grown, only the measured length is read.
        while (got < entry->size) {
            const ssize_t n = ::read(fd, lib->read_buffer.get() + got, entry->size - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        ::close(fd);
        if (got != entry->size) {
            g_last_error = "file is shorter than its size";
            return nullptr;
        }
    }
    return lib->read_buffer.get();
}

}  // namespace

const uint8_t* MFSread(int handle, ResourceEntry* entry) {
    ResourceLibrary* lib = slot_of(handle);
    g_last_error.clear();
    if (!lib || !entry) return nullptr;
    const uint8_t* data = read_entry(lib, entry);
    // Loose files are left out here because read_entry names them itself when they cannot be
    // opened.
    if (!data && entry->source >= kMfsArchiveSource) {
        // A member that cannot be read is damage in its archive: name both.
        const size_t index = entry->source - kMfsArchiveSource;
        const std::string archive = index < lib->archive_paths.size() ? lib->archive_paths[index] : "?";
        report("Archive " + archive + ": " + entry->name + " cannot be read: " + reason_of(g_last_error));
    }
    return data;
}

const uint8_t* MFSload(int handle, const char* name) {
    ResourceEntry* e = MFSstat(handle, name);
    // When MFSstat finds nothing, the error it left is still there for MFSlast_error.
    return e ? MFSread(handle, e) : nullptr;
}

const char* MFSfindfirst(int handle, const char* pattern) {
    ResourceLibrary* lib = slot_of(handle);
    if (!lib) return nullptr;
    // A null pattern becomes an empty one, which fits only an empty name and so finds nothing.
    lib->find_pattern = pattern ? pattern : "";
    lib->find_position = 0;
    return MFSfindnext(handle);
}

// The position is kept in the library, so one search can run per handle and a new MFSfindfirst
// ends the earlier one. Names come in byte order, and the text returned is the index's own key.
const char* MFSfindnext(int handle) {
    ResourceLibrary* lib = slot_of(handle);
    if (!lib) return nullptr;
    while (lib->find_position < lib->sorted_names.size()) {
        const std::string* key = lib->sorted_names[lib->find_position++];
        if (MFSmatch(lib->find_pattern.c_str(), key->c_str())) return key->c_str();
    }
    return nullptr;
}

void MFScloseall() {
    for (auto& lib : g_slots) release(lib);
    ++g_generation;
}

uint32_t MFSgeneration() { return g_generation; }

bool MFSmatch(const char* pattern, const char* name) {
    if (!pattern || !name) return false;
    return match_from(pattern, name);
}

void MFSset_message_hook(void (*hook)()) { g_message_hook = hook; }

void MFSset_report_hook(void (*hook)(std::string_view line)) { g_report_hook = hook; }

// The first source in definition order that is the same file wins. On false, neither output is
// touched.
bool MFSsource_at(const std::string& native, std::string* source, std::string* library) {
    for (const auto& def : g_definitions)
        for (const auto& src : def.sources) {
            const std::string path = plat::fs_resolve(src.native).value_or(src.native);
            if (!plat::fs_same_file(path, native)) continue;
            if (source) *source = path;
            if (library) *library = def.name;
            return true;
        }
    return false;
}

const ResourceLibrary* MFSlibrary(int handle) { return slot_of(handle); }

std::string MFSentry_location(int handle, const ResourceEntry* entry) {
    const ResourceLibrary* lib = slot_of(handle);
    if (!lib || !entry) return {};
    if (entry->source >= kMfsArchiveSource) {
        const size_t index = entry->source - kMfsArchiveSource;
        if (index >= lib->archives.size()) return {};
        const zppZipMember* m = lib->archives[index]->find(entry->name);
        // Prefers the archive's own spelling of the member name over the lowered one in the entry.
        return lib->archive_paths[index] + ":" + (m ? m->name : entry->name);
    }
    if (entry->source >= lib->directories.size()) return {};
    auto native = plat::fs_resolve(folder_file(*lib, *entry));
    return native ? *native : folder_file(*lib, *entry);
}

const std::string& MFSlast_error() { return g_last_error; }

// A file that cannot be read leaves the present path as it was, whereas one without a CDROM line
// resets it.
bool cdrom_path_load(std::string_view setup_file, std::string* error) {
    std::vector<std::string> lines;
    if (!read_setup_lines(setup_file, lines, error)) return false;
    bool in_setup = false;
    std::string folder;
    for (std::string line : lines) {
        // The whole line is raised, value included, so the stored path is in upper case too.
        for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            in_setup = line == "[SETUP]";
            continue;
        }
        // Only the start of the line is compared, so a longer key beginning with CDROM counts as
        // well.
        if (!in_setup || line.compare(0, 5, "CDROM") != 0) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        size_t v = eq + 1;
        while (v < line.size() && line[v] == ' ') ++v;
        if (v == line.size()) continue;
        // The value ends at the first blank: "cdrom = d:\game disc" gives "D:\GAME", to which the
        // backslash is added. With no blank, find returns npos and substr stops at the line's end.
        std::string value = line.substr(v, line.find(' ', v) - v);
        if (value.back() != '\\') value += '\\';
        // Later lines overwrite earlier ones, so the last CDROM entry counts.
        folder = value;
    }
    if (folder.empty()) {
        g_cdrom_path = ".\\";
    } else {
        g_cdrom_path = folder;
        std::printf("CDROM path: '%s'\n", g_cdrom_path.c_str());
        std::fflush(stdout);
    }
    return true;
}

const std::string& cdrom_path() { return g_cdrom_path; }

void cdrom_path_free() { g_cdrom_path = ".\\"; }
