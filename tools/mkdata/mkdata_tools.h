// Helpers of the mkdata steps that make sounds and music with outside programs (sox, lame,
// espeak-ng): finding the programs, reading the steps' small text tables, and running many
// tool commands a few at a time.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mkdata_tools {

// The most bytes a source file (a table, a language file, a picture, a font, a sound) is read up
// to; far above any real one.
inline constexpr uint64_t kSourceFileLimit = 256ull << 20;
// The whole content of a native path; throws std::runtime_error naming it when it cannot be read,
// is not a plain file (a folder, a device such as /dev/zero, a pipe) or is above kSourceFileLimit.
std::vector<uint8_t> read_whole(const std::string& path);
// Writes a file whole: through a temporary beside it, flushed to the disk and renamed over it at
// the end (plat::FileReplace). Throws std::runtime_error naming it when any write, the flush or the
// rename fails (a full disk): the earlier file stays as it was, and no half file is left.
void write_whole(const std::string& path, std::string_view bytes);
// The full path of a program found in PATH; throws naming the program and what it makes.
std::string require_program(const std::string& name, const char* purpose);
// The table's lines without comments ('#') and blank lines, each with its line number.
std::vector<std::pair<int, std::string>> table_lines(const std::string& text);
std::vector<std::string> split_words(const std::string& text);
// The next word of a description line as a finite number. `where` starts the message ("models/
// models.txt line 12"), `what` is the line's kind, `field` the word's place after the kind (1 the
// first) and `name` what the word is. Throws "<where>: <what> needs <count> fields" when the line
// ends first, and "<where>: <what> field <field> (<name>) '<word>' is not a number" for a word that
// is none (letters, "nan", "inf", a value beyond a float), or "<where>: <what> needs <count> fields;
// it has <n>" when the line holds fewer fields than count (the word is then the next field's).
float word_number(std::istream& words, const std::string& where, const std::string& what, int field, const char* name,
                  int count);
// True when s is not empty and holds only letters, digits and the extra characters.
bool only_chars(const std::string& s, const char* extra);

// A fixed scramble of a cell or pixel position (data must not change between runs).
uint32_t mix(uint32_t x, uint32_t y, uint32_t salt);
// A salt from a name (the same name, the same pictures).
uint32_t name_salt(const std::string& s);

// One run of an outside program.
struct ToolRun {
    std::vector<std::string> argv;  // argv[0] is the program's full path
    std::string err;                // where its error output goes
    std::string what;               // what it makes, for messages
};
// Runs every command, at most as many at once as there are processors; throws with the tool's
// error output when one fails (after the others have ended).
void run_tools(const std::vector<ToolRun>& runs);

}  // namespace mkdata_tools
