// Terrain engine start, install paths, log, fatal-error path and table look-ups.
#include "terrain/pte.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/file_open.h"
#include "platform/file_read.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "platform/text_lines.h"
#include "resource/mfs.h"
#include "terrain/pte_host.h"
#include "terrain/ptemap.h"
#include "terrain/ptepof.h"
#include "terrain/ptestream.h"
#include "terrain/ptetex.h"
#include "terrain/ptetext.h"
#include "terrain/ptewindow.h"
#include "terrain/zqpte.h"

namespace {

// The one record of engine state behind every function here. A library handle of 0 means not open,
// and a null log means logging is off. The shut_down flag lets pteShutdown do its work once, until
// pteConfigure clears it. The look-ups hand out pointers into config, so replacing config ends
// their life.
struct PteEngine {
    std::FILE* log = nullptr;
    int engine_library = 0;
    int tools_library = 0;
    bool shut_down = false;
    PteInstall install;
    PteConfig config;
};

// Built on the first call, so nothing here depends on the order in which static objects are
// initialised.
PteEngine& engine() {
    static PteEngine e;
    return e;
}

// A positive handle alone is not enough, because the library may have been closed elsewhere since
// it was stored; MFSlibrary must still know it.
bool library_open(int handle) { return handle > 0 && MFSlibrary(handle) != nullptr; }

// A folder value of the settings file as an engine path ending in '\\'. A drive letter (a
// letter alone, or followed by ':' or '\\') gives "X:\\folder\\"; a value beginning with '\\'
// keeps its root; any other value is a folder relative to the current one and stays as written.
std::string install_folder(const std::string& value) {
    // The value must not be empty, since its first character is read at once. The cast is needed
    // because isalpha is undefined for a negative char.
    const unsigned char first = static_cast<unsigned char>(value[0]);
    std::string out;
    if (std::isalpha(first) && (value.size() == 1 || value[1] == ':' || value[1] == '\\')) {
        // The separators are taken off and put back in one form: "C:\games", "C:games" and
        // "C\games" all become "C:\games\", and "d" alone becomes "d:\". A name such as "data"
        // fails the test on its second character and only gains the closing backslash.
        std::string folder = value.substr(1);
        if (!folder.empty() && folder[0] == ':') folder.erase(0, 1);
        if (!folder.empty() && folder[0] == '\\') folder.erase(0, 1);
        out = std::string(1, value[0]) + ":\\" + folder;
    } else {
        out = value;
    }
    if (out.back() != '\\') out += '\\';
    return out;
}

}  // namespace

// Keep the words in step with kPteClassCount: too many will not compile, and too few leave null
// pointers at the end.
const char* const kPteClassWords[kPteClassCount] = {"static", "dynamic", "nfleet", "airborne", "naval", "compound", "special"};

// Does nothing while the log is closed, so callers need not ask first. The flush after each write
// keeps the last lines on disk if the program then dies.
void pteLogString(const std::string& text) {
    std::FILE* log = engine().log;
    if (!log) return;
    std::fwrite(text.data(), 1, text.size(), log);
    std::fflush(log);
}

bool pte_log_open() { return engine().log != nullptr; }

// Clearing the pointer makes a second close harmless, turns later pteLogString calls into no-ops
// and lets pteConfigure open the log again.
void pteLogClose() {
    if (engine().log) std::fclose(engine().log);
    engine().log = nullptr;
}

// The engine reaches the game through the hooks held here. Any of them may be unset, and the
// pte_call wrappers below supply the result for that case, so engine code calls the wrappers
// without testing.
PteHost& pte_host() {
    static PteHost host;
    return host;
}

void pte_call_palette(const uint8_t* palette) {
    if (pte_host().palette_hook) pte_host().palette_hook(palette);
}
void pte_call_warning(const std::string& message) {
    if (pte_host().warning) pte_host().warning(message);
}
// Without a hook the handle is still written, as 0, so the caller is not left with an
// uninitialised value.
int pte_call_planet_bitmap(const std::string& path, int* handle, int mipmaps, int bits) {
    if (pte_host().planet_bitmap) return pte_host().planet_bitmap(path, handle, mipmaps, bits);
    if (handle) *handle = 0;
    return 0;
}
int pte_call_create_object(const pteObject& object, const std::string& class_name, int flag) {
    return pte_host().create_object ? pte_host().create_object(object, class_name, flag) : 0;
}
void pte_call_remove_object(int slot, int flag) {
    if (pte_host().remove_object) pte_host().remove_object(slot, flag);
}
void pte_call_place_object(const ObjectDescriptor& desc, int32_t x, int32_t y, int32_t z) {
    if (pte_host().place_object) pte_host().place_object(desc, x, y, z);
}
// False also covers the case of no hook, and extents is then left untouched, so read it only after
// true.
bool pte_call_object_extents(const std::string& type, int32_t* extents) {
    return pte_host().object_extents && pte_host().object_extents(type, extents);
}

// The order matters: the host's hooks run first, then the message goes to the log while it is
// still open, then the libraries and the engine's tables are released, and pte_fatal comes last.
// Anything logged by the later steps is dropped, as the log is closed by then.
void pteFatalError(const std::string& message) {
    if (pte_host().fatal_hook_a) pte_host().fatal_hook_a();
    if (pte_host().fatal_hook_b) pte_host().fatal_hook_b();
    if (pte_host().fatal_hook_c) pte_host().fatal_hook_c(0);
    pteLogString(message);
    pteLogString("\nFATAL ERROR ENCOUNTERED! CLOSING LOG ...\n");
    pteLogClose();
    MFScloseall();
    // MFScloseall has ended both handles, so they are zeroed to make a later pteConfigure open the
    // libraries again.
    engine().engine_library = 0;
    engine().tools_library = 0;
    pteShutdown();
    pte_fatal(message);
}

// Falls back to zqtools.ini only when no name is given or the named file is missing. A file that
// is there but cannot be read is reported and ends in the fatal error, not replaced by the
// default.
PteInstall pteReadToolsIni(const char* settings_file) {
    std::string file = settings_file ? settings_file : "";
    TerrainStream disk;  // the file's bytes read through the engine's line reader
    std::string why;
    plat::FileRead read = plat::FileRead::missing;
    if (!file.empty()) read = plat::fs_read_plain_file(file, plat::kSettingsFileLimit, disk.buffer, &why);
    if (read == plat::FileRead::missing) {
        file = "zqtools.ini";
        read = plat::fs_read_plain_file(file, plat::kSettingsFileLimit, disk.buffer, &why);
    }
    if (read != plat::FileRead::ok) {
        if (read != plat::FileRead::missing) plat::file_refusal_report(file, why);
        pteFatalError("pteConfigure(): failed to open configuration file");
    }
    const std::string_view text(reinterpret_cast<const char*>(disk.buffer.data()), disk.buffer.size());
    // Read as the game's settings are: a file in UTF-16 (or holding NUL bytes) is named, not
    // taken for one without keys; lines end at LF, CR LF or a lone CR.
    if (const std::string refused = plat::text_refusal(text); !refused.empty()) {
        plat::file_refusal_report(file, refused);
        pteFatalError("pteConfigure(): " + file + ": " + refused);
    }
    std::vector<std::string> lines;
    for (std::string_view line : plat::text_lines(text)) lines.emplace_back(line);

    PteInstall in;
    std::string home;
    bool have_cdrom = false, have_home = false, have_ptefiles = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (!ptetext::content_of(line)) continue;
        const std::string value = ptetext::value_of(line);
        // Only a key with a value counts, so an empty "cdrom=" line is treated as absent. When a
        // key is repeated, the last line with a value wins.
        if (line.find("cdrom=") != std::string::npos && !value.empty()) {
            in.alternate = install_folder(value);
            have_cdrom = true;
        }
        if (line.find("home=") != std::string::npos && !value.empty()) {
            // Kept as written until the loop is over; install_folder needs a non-empty value,
            // which the check on have_home settles first.
            home = value;
            have_home = true;
        }
        if (line.find("ptefiles=") != std::string::npos && !value.empty()) {
            if (value.size() > kPteLibraryNameChars)
                pteFatalError("pteConfigure(): ptefiles= longer than 12 characters (" + file + ", line " +
                              std::to_string(i + 1) + ")");
            in.engine_library = value;
            have_ptefiles = true;
        }
        // Optional, so an empty value is accepted; pteConfigure then opens no tools library.
        if (line.find("toolsres=") != std::string::npos) in.tools_library = value;
    }
    if (!have_cdrom || !have_home || !have_ptefiles) {
        // Names all the absent keys in one message: with only home= present it reads "cdrom=,
        // ptefiles=".
        std::string missing;
        for (const auto& [have, key] : {std::pair{have_cdrom, "cdrom="}, std::pair{have_home, "home="},
                                        std::pair{have_ptefiles, "ptefiles="}})
            if (!have) missing += std::string(missing.empty() ? "" : ", ") + key;
        pteFatalError("pteConfigure(): .ini file incomplete: " + file + " has no " + missing + " line with a value");
    }
    in.primary = install_folder(home);
    // Relies on the closing backslash from install_folder: "C:\games\" gives "C:\games\ptetex\".
    in.textures = in.primary + "ptetex\\";
    return in;
}

// May be called again while running: an open log and open libraries are kept, while the install
// paths and the tables are read afresh. The libraries have to be ready before pte.cfg is opened,
// and the old caches must go before the tables are replaced.
void pteConfigure(const char* settings_file) {
    PteEngine& e = engine();
    // Cleared before anything can fail, because pteFatalError calls pteShutdown, which would
    // otherwise skip its work.
    e.shut_down = false;
    if (!e.log) {
        const char* env = std::getenv("PTELOG");
        // Only the first character counts, so "1" and "10" both turn logging on, while "0" or an
        // unset variable leaves it off.
        if (env && env[0] == '1') {
            // Never through a link nor into a pipe; a log that cannot be had is gone without.
            // While another game in the same folder writes it, the next numbered name.
            std::string why, taken;
            const std::string name = plat::fs_resolve_for_create("kvlptedebug.log").value_or("kvlptedebug.log");
            e.log = plat::log_file_fopen(name, &why, &taken);
            if (!e.log) plat::file_refusal_report("kvlptedebug.log", why + "; the game runs without it");
            else if (taken != name)
                plat::file_refusal_report("kvlptedebug.log",
                                          "another program running in this folder writes it; this one writes " + taken);
            if (e.log) pteLogString("\n\n---- PTE LOGGING SYSTEM INITIALIZED ----\n\n");
        }
    }

    e.install = pteReadToolsIni(settings_file);
    const PteInstall& in = e.install;

    // A library closed since (the game's shutdown closes all) counts as not open.
    if (!library_open(e.tools_library)) e.tools_library = 0;
    // A library that is still open stays in use even if the settings file now names another one;
    // the new name takes effect only after the old library is closed.
    if (!library_open(e.engine_library)) e.engine_library = 0;
    if (e.tools_library == 0 && !in.tools_library.empty()) {
        e.tools_library = MFSopen(0, in.tools_library.c_str());
        pteLogString("$MFS$  library: \"" + in.tools_library + " (" + std::to_string(e.tools_library) + ")\" opened.\n");
    }
    if (e.engine_library == 0) {
        // The home= folder is tried first and the cdrom= folder only if that fails; failing on
        // both is fatal.
        e.engine_library = MFSopen(0, (in.primary + in.engine_library).c_str());
        if (e.engine_library > 0) {
            pteLogString("$MFS$ library: \"" + in.engine_library + " (" + std::to_string(e.engine_library) +
                         ")\" opened on primary path: \"" + in.primary + "\"\n");
        } else {
            e.engine_library = MFSopen(128, (in.alternate + in.engine_library).c_str());
            if (e.engine_library <= 0) pteFatalError("MFSfopen(): cannot open MFS library: " + in.engine_library);
            pteLogString("$MFS$ library: \"" + in.engine_library + " (" + std::to_string(e.engine_library) +
                         ")\" opened on alternate path: \"" + in.alternate + "\"\n");
        }
    }
    pte_host_libraries_opened(e.engine_library, e.tools_library);

    // The texture cache and the maps point into the tables about to be replaced.
    pte_window_shutdown();
    pte_textures_shutdown();
    pte_maps_shutdown();
    TerrainStream* cfg = pteOpenFile("pte.cfg", "r");
    if (!cfg) pteFatalError("pteConfigure: failed to open configuration file");
    // Parsed into a local, so an exception halfway leaves the engine's present tables whole.
    PteConfig config;
    try {
        pteParseConfig(cfg, "pte.cfg", [](const char* name) { return pteOpenFile(name, "r"); }, config);
    } catch (...) {
        // The stream is a plain pointer with no owner to close it, so it is closed here before the
        // exception goes on.
        MFSfclose(cfg);
        throw;
    }
    MFSfclose(cfg);
    // From here, pointers obtained earlier from the look-ups are invalid and must be fetched
    // again.
    e.config = std::move(config);
}

// The flag is set before the work, so a nested or repeated call returns at once. The log, the
// install paths and the library handles are left alone.
void pteShutdown() {
    PteEngine& e = engine();
    if (e.shut_down) return;
    e.shut_down = true;
    pte_pof_shutdown();
    pte_window_shutdown();
    pte_maps_shutdown();
    pte_textures_shutdown();
    // Emptied last, after the modules that point into the tables are shut down. The look-ups then
    // find nothing and return null.
    e.config = PteConfig{};
}

const PteConfig& pte_config() { return engine().config; }
const PteInstall& pte_install() { return engine().install; }
int pte_engine_library() { return engine().engine_library; }
int pte_tools_library() { return engine().tools_library; }

// The name must not be null, as it is compared with a std::string. The first match wins, and the
// pointer stays good until the next pteConfigure or pteShutdown; the same holds for the look-ups
// below.
const PhysicalPlanet* pteLookupPhysicalPlanet(const char* name) {
    for (const auto& p : engine().config.physical_planets)
        if (p.name == name) return &p;
    return nullptr;
}

const PlanetDescriptor* pteLookupPlanet(const char* type) {
    for (const auto& p : engine().config.planets)
        if (p.type == type) return &p;
    return nullptr;
}

// Both names must match, so one climate type can have a separate record for each planet type.
const ClimateDescriptor* pteLookupClimate(const char* climate_type, const char* planet_type) {
    for (const auto& c : engine().config.climates)
        if (c.type == climate_type && c.planet == planet_type) return &c;
    return nullptr;
}

const ObjectDescriptor* pteFindObjectDesc(const char* type) {
    for (const auto& o : engine().config.objects)
        if (o.type == type) return &o;
    return nullptr;
}

const ObjectDescriptor* pteFindObjectDescById(int32_t type_id) {
    for (const auto& o : engine().config.objects)
        if (o.type_id == type_id) return &o;
    return nullptr;
}

// Overwrites the record in place and adds none: 0 means the name is unknown. Pointers from
// pteLookupPhysicalPlanet remain valid and see the new values, but text pointers taken from the
// old strings may not.
int pteReplacePhysicalPlanet(const PhysicalPlanet& record) {
    for (auto& p : engine().config.physical_planets) {
        if (p.name == record.name) {
            if (&p != &record) p = record;
            return 1;
        }
    }
    return 0;
}

const char* pteLookupForeignEntry(const char* section, const char* key) {
    for (const auto& s : engine().config.foreign) {
        if (s.name != section) continue;
        for (const auto& line : s.lines) {
            // The key may stand anywhere in the line, and the first line holding it wins.
            if (line.find(key) == std::string::npos) continue;
            // Returns the text after the first '=', spaces included: "speed=40" gives "40". With
            // no '=' in the line, find returns npos, adding 1 wraps to 0, and the whole line is
            // returned. The pointer is into the stored line, so it lasts only as long as the
            // tables.
            return line.c_str() + line.find('=') + 1;
        }
        // The search ends with the first section of that name; a second section with the same name
        // is not consulted.
        return nullptr;
    }
    return nullptr;
}

// Writes to standard output, not to the log, and works whether or not logging is on. With empty
// tables only the headings appear.
void pteDumpPhysicalPlanets() {
    const PteConfig& c = engine().config;
    const std::string heavy(60, '='), light(60, '-');
    auto head = [&](const char* title) { std::printf("%s\n%s\n", heavy.c_str(), title); };
    head("PHYSICAL PLANETS");
    for (const auto& p : c.physical_planets) {
        std::printf("Name:<%s>  Type:<%s> Flags:<0x%08x>\n", p.name.c_str(), p.type.c_str(), static_cast<unsigned>(p.flags));
        std::printf("Size:<%d> Techlev:<%d> Deflev:<%d> Seed:<%d> Fog:<%d> zq_race:<%d>\n", p.size, p.techlev, p.deflev,
                    p.seed, p.fog, p.zq_race);
        std::printf("Gbm:<%s> Gbmpal:<%s> Gbmstyle:<%d>\n", p.gbm.c_str(), p.gbmpal.c_str(), p.gbmstyle);
        for (const auto& z : p.zones) std::printf("Mzone:<%s>  x:<%d>  y:<%d>\n", z.name.c_str(), z.x, z.y);
        for (const auto& r : p.regions)
            std::printf("Region:<%s> x1:<%d> y1:<%d> x2:<%d> y2:<%d> zq_race:<%d> zq_caste:<%d> zq_skill:<%d> Techlev:<%d> Deflev:<%d>\n",
                        r.name.c_str(), r.x1, r.y1, r.x2, r.y2, r.zq_race, r.zq_caste, r.zq_skill, r.techlev, r.deflev);
        std::printf("%s\n", light.c_str());
    }
    head("PLANET TYPES");
    for (const auto& p : c.planets) {
        std::printf("Type:<%s>\n", p.type.c_str());
        for (const auto& cl : p.climates) std::printf("Climate:<%s>\n", cl.c_str());
        for (const auto& m : p.maps) std::printf("Map:<%s>\n", m.c_str());
        std::printf("%s\n", light.c_str());
    }
    head("CLIMATES");
    for (const auto& cl : c.climates) {
        std::printf("Type:<%s> Planet:<%s> Palette:<%s>\n", cl.type.c_str(), cl.planet.c_str(), cl.palette.c_str());
        std::printf("Rock:<%s> Soil:<%s> Vegetation:<%s> Water:<%s> Site:<%d,%d>\n", cl.base[0].c_str(), cl.base[1].c_str(),
                    cl.base[2].c_str(), cl.base[3].c_str(), cl.site1, cl.site2);
        std::printf("%s\n", light.c_str());
    }
    head("TEXTURES");
    for (const auto& t : c.textures) {
        std::printf("Name:<%s> Id:<%d> Format:<%s> Size:<%d> Scale:<%d> Transition:<%s>\n", t.name.c_str(), t.id,
                    t.format.c_str(), t.size, t.scale, t.transition.c_str());
        // Only the first pair_count entries of base and mapto are printed, matched by index.
        for (int i = 0; i < t.pair_count; ++i) std::printf("Base:<%d> Mapto:<%d>\n", t.base[i], t.mapto[i]);
        std::printf("%s\n", light.c_str());
    }
    head("OBJECTS");
    for (const auto& o : c.objects) {
        std::printf("Type:<%s> Id:<%d> Class:<%s> Tag:<%s> Flags:<0x%08x> Altitude:<%d>\n", o.type.c_str(), o.type_id,
                    o.class_name.c_str(), o.tag_colour.c_str(), static_cast<unsigned>(o.flags), o.altitude);
        std::printf("Techlev:<%d> Site:<%d> zq_class:<%d> zq_race:<%d> zq_caste:<%d> zq_skill:<%d>\n", o.techlev,
                    o.site_texture, o.zq_class, o.zq_race, o.zq_caste, o.zq_skill);
        std::printf("%s\n", light.c_str());
    }
    head("FOREIGN SECTIONS");
    for (const auto& f : c.foreign) {
        std::printf("Section:<%s>\n", f.name.c_str());
        for (const auto& l : f.lines) std::printf("Entry:<%s>\n", l.c_str());
        std::printf("%s\n", light.c_str());
    }
}
