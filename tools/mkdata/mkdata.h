// mkdata: builds the runnable game folder from the sources in data/.
//
// Each kind of data is made by one step in its own file, registered with MKDATA_STEP; steps
// run in order of their number. A step puts files into the resource libraries (written as zip
// archives at the end) or loose into the game folder.
//
//   static void make_fonts(Mkdata& m) { m.add("RESLIB2.RES", "small11.fgf", bytes); }
//   MKDATA_STEP(300, "fonts", make_fonts);
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The five libraries the game mounts.
inline const char* const kMkdataLibraries[] = {"RESLIB1A.RES", "RESLIB2.RES", "RESLIB3.RES", "RESLIB4.RES",
                                               "RESLIB5A.RES"};

class Mkdata {
public:
    Mkdata(std::string data_dir, std::string out_dir) : data_dir_(std::move(data_dir)), out_dir_(std::move(out_dir)) {}

    // Source folder (data/) and the game folder being built.
    const std::string& data_dir() const { return data_dir_; }
    const std::string& out_dir() const { return out_dir_; }
    // data_dir() + "/" + rel
    std::string source(std::string_view rel) const;
    // Whole content of a source file; throws std::runtime_error naming it when it cannot be read.
    std::string read_source(std::string_view rel) const;
    // read_source of a text that a step reads line by line (plat::text_lines: lines end at LF,
    // CR LF or a lone CR); a text in UTF-16 is refused, naming the file.
    std::string read_text(std::string_view rel) const;

    // Puts a file into a library (one of kMkdataLibraries) under its bare name.
    void add(std::string_view library, std::string_view name, std::string_view bytes, bool deflate = true);
    void add(std::string_view library, std::string_view name, const std::vector<uint8_t>& bytes, bool deflate = true);
    // The bytes of a file put into a library by an earlier step (name in any case); throws
    // std::runtime_error naming it when there is none.
    const std::string& library_file(std::string_view library, std::string_view name) const;
    // Signs a data table with the digest (a first line of 32 hex digits) and adds it.
    void add_signed(std::string_view library, std::string_view name, std::string_view text);
    // Writes a loose file into the game folder (rel may hold '/'), replacing it atomically. A
    // path that would leave the folder is refused (loose_path_check); `where` names the source
    // line the name comes from.
    void write_loose(std::string_view rel, std::string_view bytes, const std::string& where = {});

    // Adds a line to the [setup] section of kvlsetup.ini (after home= and cdrom=).
    void add_setup_line(std::string_view line) { setup_lines_.emplace_back(line); }

    // Writes the archives and kvlsetup.ini (called once after all steps).
    void finish();

    // A temporary folder for tools a step runs (sox, lame, ...); removed at the end.
    const std::string& scratch_dir();
    ~Mkdata();

private:
    std::string data_dir_;
    std::string out_dir_;
    std::string scratch_;
    std::vector<std::string> setup_lines_;
    std::map<std::string, std::map<std::string, std::pair<std::string, bool>>> libraries_;
};

// Refuses (std::runtime_error "<where>: ...") a file name taken from a source that is absolute (a
// leading '/' or '\\', or a drive letter) or has a ".." part (between '/' or '\\'): every file
// mkdata writes stays inside the game folder.
void loose_path_check(std::string_view rel, const std::string& where);
// The number of the first line of a text that holds the word (a whole word: what stands next to
// it is a blank, '=', ',' or a line end); 0 when none.
int line_of_word(std::string_view text, std::string_view word);

struct MkdataStep {
    int order;
    const char* name;
    void (*run)(Mkdata&);
};

// All registered steps (in registration order; main sorts them).
std::vector<MkdataStep>& mkdata_steps();

struct MkdataRegistrar {
    MkdataRegistrar(int order, const char* name, void (*run)(Mkdata&)) { mkdata_steps().push_back({order, name, run}); }
};

#define MKDATA_CONCAT2(a, b) a##b
#define MKDATA_CONCAT(a, b) MKDATA_CONCAT2(a, b)
#define MKDATA_STEP(order, name, fn) static MkdataRegistrar MKDATA_CONCAT(mkdata_step_, __LINE__)(order, name, fn)
