// The three-level parameter file: reader, writer and the one tree behind every ParamFile.
#include "gfx/ParamFile.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>

#include "gfx/gfxdebug.h"
#include "platform/file_open.h"
#include "platform/file_read.h"
#include "platform/file_replace.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "platform/text_lines.h"

namespace {

// Keeps one program-wide tree of named parameters and converts it to and from sectioned text.
// Loading runs from ParamFileLoad through ParamFileRead, which evens out line ends, to
// ReadParamFile, which empties the tree and refills it through AddSection and SetString. Saving
// walks the tree into memory and then replaces the file. The typed getters and setters all go
// through GetString and SetString, so values are stored only as text. Emptying the tree destroys
// its nodes, so section and value pointers obtained earlier must not be used after a Clear or a
// load.
std::vector<std::unique_ptr<ParamCategory>>& tree() {
    static std::vector<std::unique_ptr<ParamCategory>> categories;
    return categories;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool ascii_alnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Blanks and control characters; bytes of UTF-8 sequences are kept.
bool blank_or_control(unsigned char c) { return c <= 0x20 || c == 0x7f; }

// Linear search in insertion order; the returned pointer does not own the node.
template <typename List>
auto find_named(const List& list, std::string_view name) -> decltype(list.front().get()) {
    for (const auto& e : list)
        if (e->NameEquals(name)) return e.get();
    return nullptr;
}

// Nodes are held by unique_ptr, so a pointer returned here stays valid when a later push_back
// makes the list reallocate.
template <typename List, typename Node = typename List::value_type::element_type>
Node* find_or_add(List& list, std::string_view name) {
    if (Node* n = find_named(list, name)) return n;
    list.push_back(std::make_unique<Node>(std::string(name)));
    return list.back().get();
}

bool has_any(std::string_view text, std::string_view chars) { return text.find_first_of(chars) != std::string_view::npos; }

// Parses "[category.group.section]..." into its three names; false for any other line.
bool split_header(std::string_view line, std::string_view& category, std::string_view& group,
                  std::string_view& section) {
    // The names are views into line and last only as long as its text. "[car.fire.big.v2]" yields
    // "car", "fire" and "big.v2"; "[..]" is accepted with three empty names.
    if (line.empty() || line[0] != '[') return false;
    const size_t dot1 = line.find('.', 1);
    if (dot1 == std::string_view::npos) return false;
    const size_t dot2 = line.find('.', dot1 + 1);
    if (dot2 == std::string_view::npos) return false;
    const size_t close = line.find(']', dot2 + 1);
    if (close == std::string_view::npos) return false;
    category = line.substr(1, dot1 - 1);
    group = line.substr(dot1 + 1, dot2 - dot1 - 1);
    section = line.substr(dot2 + 1, close - dot2 - 1);
    return true;
}

// Skips line ends; true when a character follows.
bool skip_line_ends(std::istream& in) {
    while (in.peek() == '\n') in.get();
    return in.good() && in.peek() != std::char_traits<char>::eof();
}

}  // namespace

bool ParamEntry::NameEquals(std::string_view text) const {
    // Equal lengths are checked first, which lets the loop index both texts with one counter.
    if (text.size() != name.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (ascii_lower(text[i]) != ascii_lower(name[i])) return false;
    return true;
}

ParamValue* ParamSection::Find(std::string_view key) const { return find_named(values, key); }
ParamSection* ParamGroup::Find(std::string_view name_) const { return find_named(sections, name_); }
ParamGroup* ParamCategory::Find(std::string_view name_) const { return find_named(groups, name_); }

const std::vector<std::unique_ptr<ParamCategory>>& ParamFile::Categories() { return tree(); }

void ParamFile::Clear() { tree().clear(); }

ParamSection* ParamFile::FindSection(const char* category, const char* group, const char* section) const {
    // Null must be caught before the names are converted to string_view, which may not be built
    // from a null pointer.
    if (!category || !group || !section) return nullptr;
    ParamCategory* c = find_named(tree(), category);
    ParamGroup* g = c ? c->Find(group) : nullptr;
    return g ? g->Find(section) : nullptr;
}

ParamSection* ParamFile::AddSection(const char* category, const char* group, const char* section) {
    if (!category || !group || !section) return nullptr;
    // Checked before anything is added, so a refused name leaves no empty parent levels behind. A
    // section may contain "." because the header parser looks only for "]" after the second dot.
    if (has_any(category, ".\r\n") || has_any(group, ".\r\n") || has_any(section, "]\r\n")) return nullptr;
    ParamCategory* c = find_or_add(tree(), category);
    ParamGroup* g = find_or_add(c->groups, group);
    return find_or_add(g->sections, section);
}

const char* ParamFile::GetString(const ParamSection* section, const char* key) const {
    if (!section || !key) return nullptr;
    const ParamValue* v = section->Find(key);
    // The pointer leads into the stored string and holds until that value is set again or the tree
    // is emptied.
    return v ? v->value.c_str() : nullptr;
}

int ParamFile::GetFloat(const ParamSection* section, const char* key, float& out) const {
    // atof stops at the first character that does not fit: "0.5abc" gives 0.5, and text without a
    // number gives 0.
    if (const char* v = GetString(section, key)) out = static_cast<float>(std::atof(v));
    return 0;
}

int ParamFile::GetInt(const ParamSection* section, const char* key, int& out) const {
    if (const char* v = GetString(section, key)) {
        const long n = std::strtol(v, nullptr, 10);
        // Clamp while still a long, since the cast alone would not keep the value: where long has
        // 64 bits, "3000000000" becomes 2147483647. Where long has 32 bits, strtol has already
        // saturated.
        out = n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
    }
    return 0;
}

void ParamFile::GetBool(const ParamSection* section, const char* key, bool& out) const {
    const char* v = GetString(section, key);
    if (!v) return;
    // A temporary ParamEntry lends its case-insensitive comparison to the value text.
    const ParamEntry text{v};
    out = text.NameEquals("yes") || text.NameEquals("on") || text.NameEquals("true");
}

int ParamFile::GetVector(const ParamSection* section, const char* key, Vector3& out) const {
    const char* v = GetString(section, key);
    if (!v) return 0;
    // The writer puts the components in parentheses; accept that form as well as the bare one.
    while (*v == ' ' || *v == '\t') ++v;
    if (*v == '(') ++v;
    float c[3];
    // n counts the components read, so "(1, 2)" sets x and y and keeps z. A comma must directly
    // follow its number: "1 , 2" stops after x.
    const int n = std::sscanf(v, "%f, %f, %f", &c[0], &c[1], &c[2]);
    if (n >= 1) out.x = c[0];
    if (n >= 2) out.y = c[1];
    if (n >= 3) out.z = c[2];
    return 0;
}

// A stored key begins with a letter or digit, so its written line cannot be taken for a comment or
// a header. For example, "--my key--" becomes "my key".
bool ParamFileKeyValue(std::string_view k, std::string_view v, std::string& key, std::string& value) {
    k = k.substr(0, kParamTextMax);
    v = v.substr(0, kParamTextMax);
    while (!k.empty() && !ascii_alnum(static_cast<unsigned char>(k.front()))) k.remove_prefix(1);
    while (!k.empty() && !ascii_alnum(static_cast<unsigned char>(k.back()))) k.remove_suffix(1);
    while (!v.empty() && blank_or_control(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    while (!v.empty() && blank_or_control(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    // Nothing has been assigned yet, so the caller's strings are unchanged on false.
    if (k.empty() || v.empty()) return false;
    value.assign(v);
    for (char& c : value)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    key.assign(k);
    // The reader splits a line at its first "=", so one inside a key would move the split; "a=b"
    // is stored as "a b".
    for (char& c : key)
        if (static_cast<unsigned char>(c) < 0x20 || c == '=') c = ' ';
    return true;
}

bool ParamFileHeader(std::string_view line, std::string_view& category, std::string_view& group,
                     std::string_view& section) {
    return split_header(line, category, group, section);
}

int ParamFile::SetString(ParamSection* section, const char* key, const char* value) {
    if (!section || !key || !value) return -1;
    std::string stored_key, stored;
    if (!ParamFileKeyValue(key, value, stored_key, stored)) return -1;
    // Search with the cleaned key, because that is the form the list holds; the raw text could
    // miss an existing entry and add a duplicate.
    if (ParamValue* existing = section->Find(stored_key))
        existing->value = std::move(stored);
    else
        section->values.push_back(std::make_unique<ParamValue>(std::move(stored_key), std::move(stored)));
    return 0;
}

int ParamFile::SetFloat(ParamSection* section, const char* key, float value) {
    char text[64];
    // Precision is lost on purpose of the format: 1234.56 is stored as "1235" and 123456 as
    // "1.235e+05", which atof reads back.
    std::snprintf(text, sizeof text, "%.4g", static_cast<double>(value));
    return SetString(section, key, text);
}

int ParamFile::SetInt(ParamSection* section, const char* key, int value) {
    return SetString(section, key, std::to_string(value).c_str());
}

int ParamFile::SetBool(ParamSection* section, const char* key, bool value) {
    return SetString(section, key, value ? "yes" : "no");
}

int ParamFile::SetVector(ParamSection* section, const char* key, const Vector3& value) {
    char text[160];
    // The largest float needs 39 digits, so a component takes at most 44 characters with sign and
    // decimals; three of them with punctuation and terminator need 139 of the 160 bytes.
    std::snprintf(text, sizeof text, "(%.3f, %.3f, %.3f)", static_cast<double>(value.x),
                  static_cast<double>(value.y), static_cast<double>(value.z));
    return SetString(section, key, text);
}

int ReadParamFile(std::istream& in) {
    ParamFile::Clear();
    ParamFile file;
    std::string line;
    bool have_line = false;  // a header line already read by the section loop
    // have_line is tested first so that a header already taken from the stream is parsed without
    // reading past it.
    while (have_line || skip_line_ends(in)) {
        if (!have_line && !std::getline(in, line)) break;
        have_line = false;
        std::string_view category, group, name;
        // Lines before the first valid header, or below a malformed one, end up here and are
        // dropped one by one.
        if (!split_header(line, category, group, name)) continue;
        // The names are copied because they are views into line, which the inner loop overwrites,
        // and because AddSection needs terminated strings. A repeated header finds the existing
        // section, so its keys merge into it.
        ParamSection* section = file.AddSection(std::string(category).c_str(), std::string(group).c_str(),
                                                std::string(name).c_str());
        // The section's lines run to the next header.
        while (skip_line_ends(in)) {
            if (!std::getline(in, line)) break;
            if (line[0] == '[') {
                have_line = true;
                break;
            }
            if (line[0] == ';') continue;
            const size_t eq = line.find('=');
            // Without a section the lines are still consumed up to the next header, but nothing is
            // stored.
            if (eq == std::string::npos || !section) continue;
            // Cutting the line at "=" makes two C strings in one buffer: "size=10=x" gives key
            // "size" and value "10=x". For "size=" the value is empty and SetString stores
            // nothing.
            line[eq] = '\0';
            file.SetString(section, line.c_str(), line.c_str() + eq + 1);
        }
    }
    return 0;
}

int WriteParamFile(std::ostream& out, std::string_view lineEnd) {
    if (!out) return -1;
    for (const auto& c : tree())
        for (const auto& g : c->groups)
            for (const auto& s : g->sections) {
                out << '[' << c->name << '.' << g->name << '.' << s->name << ']' << lineEnd;
                for (const auto& v : s->values) out << v->name << '=' << v->value << lineEnd;
                out << lineEnd;
            }
    // Flush before testing the stream, so that an error in writing buffered text is part of the
    // result.
    out.flush();
    return out ? 0 : -1;
}

bool ParamFileLoad(std::string_view file_name, std::string* why) {
    std::string text, reason;
    const plat::FileRead read = plat::fs_read_plain_file(file_name, plat::kSettingsFileLimit, text, &reason);
    if (read != plat::FileRead::ok) {
        // A missing file is not reported, though the load still returns false. The report must
        // precede the move of reason into why.
        if (read != plat::FileRead::missing) plat::file_refusal_report(file_name, reason);
        if (why) *why = std::move(reason);
        ParamFile::Clear();
        return false;
    }
    // Read as the game's settings are: a file in UTF-16 is named, not taken for one without
    // presets; lines end at LF, CR LF or a lone CR.
    if (plat::text_is_utf16(text)) {
        plat::file_refusal_report(file_name, plat::kUtf16Refused);
        if (why) *why = plat::kUtf16Refused;
        ParamFile::Clear();
        return false;
    }
    ParamFileRead(text);
    return true;
}

void ParamFileRead(std::string_view text) {
    std::string lines;
    lines.reserve(text.size() + 1);
    // Each line gets exactly one LF, the only line end ReadParamFile knows; a CR left in place
    // could otherwise end up inside a name.
    for (std::string_view line : plat::text_lines(text)) (lines += line) += '\n';
    std::istringstream in(std::move(lines));
    ReadParamFile(in);
}

bool ParamFileSave(std::string_view file_name, std::string_view lineEnd) {
    std::ostringstream out;
    // The whole text is built in memory first, so a failed write returns before the file on disk
    // is touched.
    if (WriteParamFile(out, lineEnd) != 0) return false;
    return plat::fs_replace_file(file_name, out.str(), nullptr);
}
