// Private-profile (INI) files with the Windows semantics the game relies on.
//
// Sections and keys match without regard to case; keys and values are trimmed; a value in
// matching quotes loses them; the first of duplicate sections or keys wins. Writing updates
// the file in place: every other line (unknown sections and keys, comments, blank lines)
// stays as it was, and the file is replaced atomically so a failed write never leaves half
// a file. Reading never writes, so read-only files work. A line ends at LF, CR LF or a lone CR;
// the file keeps its own line end when written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text_lines.h"  // text_is_utf16, kUtf16Refused

namespace plat {

// Why a settings text is refused as it stands (UTF-16, or a NUL byte anywhere in it); empty when
// it is read.
std::string text_refusal(std::string_view text);

// An INI file loaded into memory, edited, and saved back.
class ProfileFile {
public:
    ProfileFile() = default;
    // Loads a Windows-style file name; a missing file gives an empty profile (ok() is still true).
    // An unreadable file (a folder, no permission) leaves ok() false. Only a plain file of at most
    // kSettingsFileLimit bytes is read (a pipe is never waited on).
    explicit ProfileFile(std::string_view file_name);

    bool ok() const { return ok_; }
    // Why the file could not be read when ok() is false.
    const std::string& error() const { return error_; }
    // The file is refused as it stands: its text is in UTF-16 (with or without its byte-order
    // mark) or holds a NUL byte, or it is no plain file (a pipe, a device) or too large. ok() is
    // false and the file is never written over. A UTF-8 byte-order mark is read past and kept.
    bool text_refused() const { return text_refused_; }
    // The file is there but could not be read: no permission, an I/O error, or a symbolic link
    // that leads to no file ("it is a symbolic link that leads to no file"). ok() is false.
    bool read_refused() const { return read_refused_; }
    bool existed() const { return existed_; }

    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    std::string get_string(std::string_view section, std::string_view key, std::string_view def) const;
    // The leading decimal integer of the value (0 when it has none); def when the key is missing.
    int get_int(std::string_view section, std::string_view key, int def) const;
    bool has_section(std::string_view section) const;
    // For reading many keys of a few sections: look a section up once (-1 when the file has
    // none), then its keys. The view stays valid until the next edit or parse.
    int section_handle(std::string_view section) const { return find_section(section); }
    std::optional<std::string_view> peek(int section_handle, std::string_view key) const;
    std::vector<std::string> section_names() const;
    std::vector<std::string> key_names(std::string_view section) const;
    // key=value pairs of a section, in file order.
    std::vector<std::pair<std::string, std::string>> section(std::string_view section) const;

    // Sets a key; adds the key after the section's last entry, or the section at the end.
    void set(std::string_view section, std::string_view key, std::string_view value);
    // Many sets at once, with the same result as calling set for each in turn, in one pass
    // over the file however many keys it adds.
    struct Assignment {
        std::string_view section, key, value;
    };
    void set_all(const std::vector<Assignment>& assignments);
    void remove_key(std::string_view section, std::string_view key);
    void remove_section(std::string_view section);

    // Parses and renders text (for tests and for writing).
    void parse(std::string_view text);
    std::string text() const;

    // Writes to a Windows-style file name (temporary file plus rename). False on failure, with
    // the reason in `error`: a read-only file or a folder of that name is never replaced.
    bool save(std::string_view file_name, std::string* error = nullptr) const;

private:
    struct Line {
        std::string raw;       // the line as it stood (without the line end)
        enum Kind { Other, Section, Entry } kind = Other;
        uint32_t name_at = 0, name_size = 0, value_at = 0, value_size = 0;  // parts of raw
        // Section name or key (trimmed).
        std::string_view name() const { return std::string_view(raw).substr(name_at, name_size); }
        // Entry value (trimmed, quotes removed).
        std::string_view value() const { return std::string_view(raw).substr(value_at, value_size); }
    };
    int find_section(std::string_view section) const;
    int section_end(int header) const;  // index after the section's last line
    int find_key(int header, std::string_view key) const;
    static Line make_line(std::string raw);
    static uint64_t name_hash(std::string_view section, std::optional<std::string_view> key = std::nullopt);
    void index_lines() const;
    void forget_structure() const;  // after an edit that moves or adds section headers
    int indexed_section(std::string_view section, uint64_t hash) const;
    int indexed_key(int header, std::string_view key, uint64_t hash) const;

    std::vector<Line> lines_;
    // The last section looked up and its header (-1: none): lookups come in runs over one
    // section. Every edit that moves or adds a section header forgets it.
    mutable std::string found_section_;
    mutable int found_header_ = -1;
    mutable bool found_valid_ = false;
    // Every section header and every entry under one, by a hash of the lower-case names, in
    // order of hash and line; built at the first lookup after an edit that moves lines.
    struct Indexed {
        uint64_t hash;
        int line;
        int header;  // the entry's section header; the line itself for a header
    };
    mutable std::vector<Indexed> index_;
    mutable bool indexed_ = false;
    std::string eol_ = "\n";
    bool ok_ = true;
    bool text_refused_ = false;
    bool read_refused_ = false;
    bool utf8_mark_ = false;
    std::string error_;
    bool existed_ = false;
    bool final_newline_ = true;
};

// One-shot helpers in the shape of the Windows calls.
std::string profile_get_string(std::string_view file, std::string_view section, std::string_view key, std::string_view def);
int profile_get_int(std::string_view file, std::string_view section, std::string_view key, int def);
// Writes one key; false when the file cannot be written.
bool profile_write_string(std::string_view file, std::string_view section, std::string_view key, std::string_view value);
bool profile_delete_key(std::string_view file, std::string_view section, std::string_view key);
bool profile_delete_section(std::string_view file, std::string_view section);

}  // namespace plat
