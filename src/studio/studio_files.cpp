// The editor's file services for the graphics engine.
#include "studio/studio_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "gfx/GfxD3D.h"
#include "gfx/gfx.h"
#include "gfx/gfxdebug.h"
#include "platform/file_open.h"
#include "platform/file_read.h"
#include "platform/file_replace.h"
#include "platform/fs.h"
#include "platform/text_lines.h"
#include "resource/mfs.h"
#include "core/random.h"

namespace {

struct Folders {
    std::string document;
    std::string models;
    bool libraries = false;
};

Folders& folders() {
    static Folders f;
    return f;
}

// The disk path of a loose file `bare` in folder (found in any case).
std::optional<std::string> loose_file(const std::string& folder, const std::string& bare) {
    if (folder.empty() || bare.empty()) return std::nullopt;
    auto path = plat::fs_resolve(folder + "/" + bare);
    if (!path || plat::fs_is_directory(*path)) return std::nullopt;
    return path;
}

bool read_loose(const std::string& folder, const std::string& bare, std::vector<uint8_t>& out) {
    const auto path = loose_file(folder, bare);
    if (!path) return false;
    std::string error;
    if (studio_read_disk_file(*path, out, error)) return true;
    GfxLog.Write("Cannot read " + *path + ": " + error);
    return false;
}

ResourceEntry* library_entry(int library, const std::string& bare) {
    if (!folders().libraries || library <= 0 || library > kMfsSlots) return nullptr;
    return MFSstat(library, bare.c_str());
}

// The reason a setup file was refused, from the library's message ("Could not open FILE" and
// perhaps ": REASON"), with what the editor does without it.
// Why a setup file that was read defines no resource library: it is empty, it has no [RESOURCE]
// section (garbage, another program's settings), or its section names no archive.
std::string setup_unusable(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string unread;  // read a moment ago: a failure now leaves it as an empty file
    plat::fs_read_plain_file(path, plat::kModelFileLimit, bytes, &unread);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    bool blank = true, section = false;
    for (const std::string_view line : plat::text_lines(text)) {
        size_t a = line.find_first_not_of(" \t"), b = line.find_last_not_of(" \t");
        const std::string_view t = a == std::string_view::npos ? std::string_view() : line.substr(a, b - a + 1);
        if (!t.empty()) blank = false;
        std::string lower;
        for (char c : t) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "[resource]") section = true;
    }
    if (blank) return "it is empty";
    if (!section) return "it has no [RESOURCE] section";
    return "its [RESOURCE] section names no archive";
}

std::string setup_refusal(const std::string& path, const std::string& error) {
    const std::string head = "Could not open " + path;
    std::string why;
    if (error.rfind(head + ": ", 0) == 0) why = error.substr(head.size() + 2);
    else if (error != head) why = error;
    else {
        // Nothing was read and nothing else said: a link that leads to no file.
        struct stat st {};
        why = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) ? plat::kLinkToNothing
                                                                   : plat::kNoSuchFile;
    }
    return why + "; the editor runs without the game's libraries";
}

// Names each archive and folder the setup file defines that cannot be opened (standard error and
// the log); the notice for the user names them too, the first few on screen. "" when every one
// opens.
std::string missing_sources_notice(const std::string& setup) {
    const std::vector<MfsSourceRefusal> refused = MFSsource_refusals();
    if (refused.empty()) return std::string();
    constexpr size_t kShown = 8;
    std::string notice = setup + " names " + std::to_string(refused.size()) +
                         (refused.size() == 1 ? " archive or folder" : " archives or folders") +
                         " that cannot be opened; the editor runs without " + (refused.size() == 1 ? "it" : "them") +
                         ", and the models show white without the textures " + (refused.size() == 1 ? "it holds" : "they hold") + ":";
    for (size_t i = 0; i < refused.size(); ++i) {
        const MfsSourceRefusal& r = refused[i];
        MFSsource_refusal_report(r);
        if (i < kShown) notice += "\n" + r.path + ": " + r.reason;
    }
    if (refused.size() > kShown)
        notice += "\nand " + std::to_string(refused.size() - kShown) + " more, named in zqgfxdebug.log";
    return notice;
}

}  // namespace

std::string studio_bare_name(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string studio_folder_of(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut == 0 ? 1 : cut);
}

bool studio_read_disk_file(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    return plat::fs_read_plain_file(path, plat::kModelFileLimit, out, &error) == plat::FileRead::ok;
}

void studio_files_set_document_folder(const std::string& folder) { folders().document = folder; }

std::string studio_files_document_folder() { return folders().document; }

bool studio_files_start(const std::string& startFolder, const std::string& modelsFolder, std::string* notice) {
    Folders& f = folders();
    f.models = modelsFolder;
    // The libraries' folders are named relative to the start folder.
    const auto setup = plat::fs_resolve(startFolder + "/kvlsetup.ini");
    const std::string cwd = plat::fs_current_directory();
    std::string error;
    f.libraries = setup && ::chdir(startFolder.c_str()) == 0 && MFSinit(*setup, &error);
    if (::chdir(cwd.c_str()) != 0) f.libraries = false;
    // A setup file that is there but cannot be read, or read but defining no library, is named
    // with its reason (standard error and the log, and for the caller to show); without one at
    // all the editor simply works on loose files.
    std::string why;
    if (setup && !f.libraries && !error.empty()) why = setup_refusal(*setup, error);
    else if (setup && f.libraries && MFSdefinitions().empty()) {
        why = setup_unusable(*setup) + "; the editor runs without the game's libraries (the game's textures are not found)";
        f.libraries = false;
    }
    if (!why.empty()) plat::file_refusal_report(*setup, why);
    std::string told = why.empty() ? std::string() : *setup + ": " + why;
    if (f.libraries) told = missing_sources_notice(*setup);
    if (notice) *notice = told;
    GfxShellServices s = gfx_resource_library_services([] { return kvl::rand(); });
    s.open_archive = [](int number, const char* name) {
        const int h = folders().libraries ? MFSopen(static_cast<uint32_t>(number), name) : 0;
        return h > 0 ? h : kStudioLooseFiles;
    };
    s.read_file = [](int library, const char* name, std::vector<uint8_t>& out) {
        if (!name) return false;
        const std::string bare = studio_bare_name(name);
        if (read_loose(folders().document, bare, out) || read_loose(folders().models, bare, out)) return true;
        ResourceEntry* entry = library_entry(library, bare);
        const uint8_t* bytes = entry ? MFSread(library, entry) : nullptr;
        if (!bytes) return false;
        out.assign(bytes, bytes + entry->size);
        return true;
    };
    gfx_set_shell_services(std::move(s));
    return f.libraries;
}

std::string studio_disk_path(const std::string& path) {
    const auto found = plat::fs_resolve(path);
    if (!found) return std::string();
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(*found, ec);
    return ec ? *found : whole.lexically_normal().string();
}

bool studio_find_group_model(const std::string& groupFolder, const std::string& name, std::string& diskPath) {
    const std::string bare = studio_bare_name(name);
    diskPath.clear();
    for (const std::string& folder : {groupFolder, folders().models})
        if (const auto path = loose_file(folder, bare)) {
            diskPath = studio_disk_path(*path);
            return true;
        }
    return RendererList && library_entry(RendererList->mainArchive, bare) != nullptr;
}

void studio_files_stop() {
    gfx_set_shell_services({});
    MFScloseall();
    folders() = Folders{};
}

bool studio_write_file(const std::string& path, const std::string& bytes, std::string& error) {
    return plat::fs_replace_file(path, bytes, &error);
}
