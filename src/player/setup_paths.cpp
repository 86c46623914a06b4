#include "player/setup_paths.h"

#include <cstdio>
#include <optional>
#include <string>
#include <strings.h>

#include "platform/fs.h"
#include "player/pl_log.h"

namespace {
std::string g_home, g_cdrom;

int fail(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    debug_log_write(text);
    return 1;
}
}  // namespace

int setup_paths_load() {
    std::FILE* f = plat::fs_fopen("KVLSETUP.INI", "r");
    if (!f) return fail("Missing KVLSETUP.INI");
    char line[130];
    auto next = [&]() -> bool {
        if (!std::fgets(line, sizeof line, f)) return false;
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        std::snprintf(line, sizeof line, "%s", s.c_str());
        return true;
    };
    bool found = false;
    while (next())
        if (strncasecmp(line, "[setup]", 10) == 0) {
            found = true;
            break;
        }
    if (!found) {
        std::fclose(f);
        return fail("kvlsetup.ini missing [setup]");
    }
    g_home.clear();
    g_cdrom.clear();
    int taken = 0;
    while (taken < 2 && next() && line[0] != '[') {
        if (std::string(line).rfind("home=", 0) == 0) {
            g_home = line + 5;
            ++taken;
        } else if (std::string(line).rfind("cdrom=", 0) == 0) {
            // An empty value names no drive: the entry stays invalid.
            if (line[6]) g_cdrom = std::string(1, line[6]) + ":\\";
            ++taken;
        }
    }
    std::fclose(f);
    if (g_cdrom.empty()) return fail("Invalid cdrom= entry in kvlsetup.ini");
    if (g_home.empty()) return fail("Invalid home= entry in kvlsetup.ini");
    return 0;
}

const std::string& home_folder() { return g_home; }
const std::string& cdrom_folder() { return g_cdrom; }
std::optional<std::string> data_file_locate(const std::string& name) {
    if (!g_home.empty()) {
        std::string home = g_home;
        while (!home.empty() && (home.back() == '\\' || home.back() == '/')) home.pop_back();
        const std::string path = home + "\\" + name;
        if (plat::fs_exists(path)) return path;
    }
    if (!g_cdrom.empty() && plat::fs_exists(g_cdrom + name)) return g_cdrom + name;
    return std::nullopt;
}

void setup_paths_free() {
    g_home.clear();
    g_cdrom.clear();
}
