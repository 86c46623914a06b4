/*
 * Reads two folder names from the [setup] section of KVLSETUP.INI into two strings that the rest
 * of the code here shares. setup_paths_load has to succeed before the getters, home_folder_problem
 * and data_file_locate have folders to work with; setup_paths_free empties both again. The file is
 * looked for by its bare name, and file lookup goes through the plat functions.
 */
#include "player/setup_paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "platform/file_read.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "platform/text_lines.h"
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
    std::string text, why;
    const plat::FileRead read = plat::fs_read_plain_file("KVLSETUP.INI", plat::kSettingsFileLimit, text, &why);
    if (read == plat::FileRead::missing) return fail("Missing KVLSETUP.INI");
    if (read != plat::FileRead::ok) return fail(("Cannot read kvlsetup.ini: " + why).c_str());
    if (plat::text_is_utf16(text)) return fail((std::string("Cannot read kvlsetup.ini: ") + plat::kUtf16Refused).c_str());
    // Lines are read whole: a long home= names its whole folder. (Past 64 KB, far beyond any
    // folder name the system takes, the rest is passed over: such a home= names no folder.)
    std::string line;
    size_t at = 0;
    auto next = [&]() -> bool {
        line.clear();
        if (at >= text.size()) return false;
        // A line ends at LF, CR LF or a lone CR.
        const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        line.assign(text, at, std::min<size_t>(end - at, 65536));
        // At the end of the text this steps one past its size, so a last line without a line
        // ending is still delivered once and the next call stops.
        at = end < text.size() ? plat::text_line_end_after(text, end) : end + 1;
        return true;
    };
    bool found = false;
    while (next())
        if (strcasecmp(line.c_str(), "[setup]") == 0) {
            found = true;
            break;
        }
    if (!found) {
        return fail("kvlsetup.ini missing [setup]");
    }
    // Old values are dropped only here, so a failure before this point leaves an earlier load's
    // folders in place.
    g_home.clear();
    g_cdrom.clear();
    // Counts entries, not different keys: two home= lines fill both places and a cdrom= after them
    // is not read.
    int taken = 0;
    while (taken < 2 && next() && (line.empty() || line[0] != '[')) {
        if (line.rfind("home=", 0) == 0) {
            g_home = line.c_str() + 5;
            ++taken;
        } else if (line.rfind("cdrom=", 0) == 0) {
            // An empty value names no drive: the entry stays invalid.
            if (line.size() > 6 && line[6] != '\0') g_cdrom = std::string(1, line[6]) + ":\\";
            ++taken;
        }
    }
    if (g_cdrom.empty()) return fail("Invalid cdrom= entry in kvlsetup.ini");
    if (g_home.empty()) return fail("Invalid home= entry in kvlsetup.ini");
    return 0;
}

const std::string& home_folder() { return g_home; }

std::string home_folder_problem() {
    const std::optional<std::string> native = plat::fs_resolve(g_home);
    std::error_code ec;
    if (!native || !std::filesystem::exists(*native, ec)) return "no such folder";
    if (!std::filesystem::is_directory(*native, ec)) return "it is not a folder";
    // Both rights are needed: R_OK to list the folder and X_OK to reach the files in it.
    if (::access(native->c_str(), R_OK | X_OK) != 0) return std::strerror(errno);
    return {};
}
const std::string& cdrom_folder() { return g_cdrom; }
std::optional<std::string> data_file_locate(const std::string& name) {
    if (!g_home.empty()) {
        std::string home = g_home;
        while (!home.empty() && (home.back() == '\\' || home.back() == '/')) home.pop_back();
        // Trailing separators are gone by now, so exactly one is added: "C:\GAME\" and "A.DAT"
        // give "C:\GAME\A.DAT". The CD folder needs none, as it is stored with its backslash, like
        // "D:\".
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
