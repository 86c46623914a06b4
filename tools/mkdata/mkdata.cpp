/*
 * Builds a game folder from a data folder. tool_main checks the two paths, sorts the registered
 * steps and passes one Mkdata through them; the steps read sources with it, write loose files at
 * once and gather library members in memory. The archives and the setup file that lists them are
 * written by finish, which must therefore run after the last step. Until then a step can replace
 * or read back what an earlier one added. An exception from a step skips finish and ends the run
 * with exit code 1.
 */
#include "mkdata.h"
#include "mkdata_tools.h"
#include "tool_main.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "platform/text_lines.h"
#include "resource/digest.h"
#include "resource/zipwriter.h"

namespace fs = std::filesystem;

// A static inside the function is built on first use, so steps can be registered during static
// initialisation, whatever order the source files are initialised in.
std::vector<MkdataStep>& mkdata_steps() {
    static std::vector<MkdataStep> steps;
    return steps;
}

std::string Mkdata::source(std::string_view rel) const { return data_dir_ + "/" + std::string(rel); }

std::string Mkdata::read_source(std::string_view rel) const {
    const std::vector<uint8_t> bytes = mkdata_tools::read_whole(source(rel));
    return std::string(bytes.begin(), bytes.end());
}

// For sources that are parsed as text; read_source hands over the bytes without looking at them.
std::string Mkdata::read_text(std::string_view rel) const {
    std::string text = read_source(rel);
    if (plat::text_is_utf16(text)) throw std::runtime_error(source(rel) + ": " + plat::kUtf16Refused);
    return text;
}

// Members are keyed by lower-case name, so "A.TGA" and "a.tga" are one entry and the later add
// wins. The library's own name must match exactly, case included.
void Mkdata::add(std::string_view library, std::string_view name, std::string_view bytes, bool deflate) {
    bool known = std::any_of(std::begin(kMkdataLibraries), std::end(kMkdataLibraries),
                             [&](const char* l) { return library == l; });
    // finish walks only the known libraries, so without this check a misspelt one would vanish
    // without a word.
    if (!known) throw std::runtime_error("unknown library " + std::string(library));
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    libraries_[std::string(library)][lower] = {std::string(bytes), deflate};
}

void Mkdata::add(std::string_view library, std::string_view name, const std::vector<uint8_t>& bytes, bool deflate) {
    add(library, name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), deflate);
}

// Finds only what has been added so far, so the step that asks must be ordered after the step that
// adds.
const std::string& Mkdata::library_file(std::string_view library, std::string_view name) const {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto lib = libraries_.find(std::string(library));
    if (lib != libraries_.end())
        if (const auto f = lib->second.find(lower); f != lib->second.end()) return f->second.first;
    throw std::runtime_error("no " + std::string(name) + " in " + std::string(library));
}

void Mkdata::add_signed(std::string_view library, std::string_view name, std::string_view text) {
    add(library, name, digest_sign_buffer(text));
}

namespace {

void write_atomic(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    mkdata_tools::write_whole(path.string(), bytes);
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

// Judges the spelling alone and never looks at the disk. Both slashes separate parts, and a part
// that is exactly ".." is refused anywhere: "a/../b" fails, while "a..b" passes.
void loose_path_check(std::string_view rel, const std::string& where) {
    auto refuse = [&](const std::string& why) {
        return std::runtime_error((where.empty() ? std::string() : where + ": ") + "the file name \"" + std::string(rel) +
                                  "\" " + why);
    };
    const bool drive = rel.size() >= 2 && rel[1] == ':' && std::isalpha(static_cast<unsigned char>(rel[0]));
    if (rel.empty() || rel[0] == '/' || rel[0] == '\\' || drive) throw refuse("is absolute; it must stay inside the game folder");
    size_t at = 0;
    // The <= lets a name ending in a slash have its empty last part checked. After the final part,
    // at becomes size + 1 and the loop ends.
    while (at <= rel.size()) {
        size_t end = rel.find_first_of("/\\", at);
        if (end == std::string_view::npos) end = rel.size();
        if (rel.substr(at, end - at) == "..") throw refuse("climbs out with \"..\"; it must stay inside the game folder");
        at = end + 1;
    }
}

// Gives the line number counted from 1, or 0 if the word is empty or not found. Only whole words
// count: in "warship ship=3", "ship" is passed over at position 3 and found at 8.
int line_of_word(std::string_view text, std::string_view word) {
    if (word.empty()) return 0;
    auto edge = [](char c) { return c == ' ' || c == '\t' || c == '=' || c == ','; };
    int number = 0;
    for (const std::string_view line : plat::text_lines(text)) {
        ++number;
        for (size_t at = line.find(word); at != std::string_view::npos; at = line.find(word, at + 1)) {
            const size_t end = at + word.size();
            if ((at == 0 || edge(line[at - 1])) && (end == line.size() || edge(line[end]))) return number;
        }
    }
    return 0;
}

void Mkdata::write_loose(std::string_view rel, std::string_view bytes, const std::string& where) {
    // This must come before the join, since an absolute right-hand path would replace the game
    // folder in fs::path's / operator.
    loose_path_check(rel, where);
    write_atomic(fs::path(out_dir_) / rel, bytes);
}

// The folder is made on the first call and shared by all later ones. scratch_ is set only after
// success, so the destructor removes nothing that wasn't made here.
const std::string& Mkdata::scratch_dir() {
    if (scratch_.empty()) {
        std::string templ = (fs::temp_directory_path() / "mkdata.XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot make a scratch folder");
        scratch_ = templ;
    }
    return scratch_;
}

Mkdata::~Mkdata() {
    if (!scratch_.empty()) {
        // The error_code form keeps remove_all from throwing, which inside a destructor would end
        // the program.
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }
}

void Mkdata::finish() {
    // Every library is one zip archive under res\ plus the loose folder mods\<library>\, where a
    // modder's files override the archive's.
    std::string ini =
        "; Install settings of kvl, written by mkdata.\n"
        "[setup]\n"
        "home=.\\\n"
        "cdrom=.\\\n";
    for (const auto& line : setup_lines_) ini += line + "\n";
    ini += "\n[RESOURCE]\n";
    for (const char* lib : kMkdataLibraries) {
        // RESLIB3.RES becomes "reslib3", giving mods/reslib3 and res/reslib3.zip.
        std::string base = lower(fs::path(lib).stem().string());
        fs::create_directories(fs::path(out_dir_) / "mods" / base);
        ini += "archive=" + std::string(lib) + "\n";
        // A source delivers only the files its include lines name.
        ini += "directory=.\\mods\\" + base + "\\\n";
        ini += "include=*.*\n";
        // A library with no files gets no archive: an archive that is nothing but its end record
        // is refused by the zip reader.
        const auto& files = libraries_[lib];
        const fs::path archive = fs::path(out_dir_) / "res" / (base + ".zip");
        if (files.empty()) {
            // Clears away an archive left by an earlier run into the same folder; if there is
            // none, remove just returns false.
            fs::remove(archive);
            continue;
        }
        zipw::ZipWriter zip;
        for (const auto& [name, entry] : files) {
            zipw::MemberOptions opt;
            opt.deflate = entry.second;
            zip.add(name, entry.first, opt);
        }
        std::vector<uint8_t> bytes = zip.finish();
        write_atomic(archive, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        ini += "directory=.\\res\\" + base + ".zip\n";
        ini += "include=*.*\n";
    }
    // Written last, so a failure while packing leaves no new setup file behind.
    write_loose("kvlsetup.ini", ini);
}

int tool_main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkdata DATA-FOLDER GAME-FOLDER\n");
        return 2;
    }
    // The game folder's files would lie among the sources; a folder inside the data folder will do.
    std::error_code same;
    // Compares the folders themselves, so another spelling or a link is caught too. A game folder
    // that doesn't exist yet only sets the error code and passes.
    if (fs::equivalent(argv[1], argv[2], same)) {
        std::fprintf(stderr, "mkdata: %s is the data folder itself; name another game folder\n", argv[2]);
        return 2;
    }
    // A link that leads nowhere would be refused by the folder's making as "File exists".
    if (fs::is_symlink(fs::symlink_status(argv[2], same)) && !fs::exists(argv[2], same)) {
        std::fprintf(stderr, "mkdata: %s is a symbolic link that leads to no folder; make its folder or name another game folder\n",
                     argv[2]);
        return 2;
    }
    try {
        Mkdata m(argv[1], argv[2]);
        fs::create_directories(m.out_dir());
        // The screen-shot key's folder, empty.
        fs::create_directories(fs::path(m.out_dir()) / "SHOTS");
        auto steps = mkdata_steps();
        // Steps of equal order keep the order they were registered in, so they shouldn't rely on
        // one another's results.
        std::stable_sort(steps.begin(), steps.end(), [](const MkdataStep& a, const MkdataStep& b) { return a.order < b.order; });
        for (const auto& s : steps) {
            std::printf("mkdata: %s\n", s.name);
            s.run(m);
        }
        m.finish();
        std::printf("mkdata: game folder %s\n", m.out_dir().c_str());
    } catch (const std::exception& e) {
        std::fflush(stdout);  // the steps' lines before the error, where both go to one file
        std::fprintf(stderr, "mkdata: %s\n", e.what());
        return 1;
    }
    return 0;
}
