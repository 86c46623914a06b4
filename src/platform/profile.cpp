#include "platform/profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_open.h"
#include "platform/file_read.h"
#include "platform/file_replace.h"
#include "platform/fs.h"
#include "platform/text_lines.h"

namespace plat {
namespace {

std::string_view trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

std::string trim(std::string_view s) { return std::string(trimmed(s)); }

uint64_t hash_lower(uint64_t h, std::string_view s) {
    for (char c : s) h = (h ^ static_cast<unsigned char>(fs_lower(c))) * 1099511628211ull;
    return h;
}

}  // namespace

std::string text_refusal(std::string_view text) {
    if (text_is_utf16(text)) return kUtf16Refused;
    const size_t nul = text.find('\0');
    if (nul == std::string_view::npos) return {};
    return "it holds a NUL byte (at byte " + std::to_string(nul) + "); save it as UTF-8 or plain text";
}

ProfileFile::ProfileFile(std::string_view file_name) {
    auto path = fs_resolve(file_name);
    if (!path) return;  // missing: empty profile
    std::string text;
    const FileRead read = read_plain_file(*path, kSettingsFileLimit, text, &error_);
    if (read != FileRead::ok) {
        // A pipe, a device or a file too large to be settings is refused as a text in the wrong
        // encoding is: never read and never written over.
        ok_ = false;
        text_refused_ = read == FileRead::not_plain || read == FileRead::too_large;
        // There, but its bytes cannot be had: no permission, an I/O error, a link to nothing.
        struct stat st {};
        const bool dangling = read == FileRead::missing && ::lstat(path->c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        if (dangling) error_ = kLinkToNothing;
        read_refused_ = read == FileRead::unreadable || dangling;
        return;
    }
    error_.clear();
    existed_ = true;
    // Sections and keys are 8-bit text: a file in UTF-16 would read as nothing and be written
    // over in another encoding, and one holding NUL bytes would lose them, so either is refused
    // as it stands.
    if (const std::string why = text_refusal(text); !why.empty()) {
        ok_ = false;
        text_refused_ = true;
        error_ = why;
        return;
    }
    parse(text);
}

ProfileFile::Line ProfileFile::make_line(std::string raw) {
    Line l;
    l.raw = std::move(raw);
    const std::string_view line(l.raw);
    const std::string_view t = trimmed(line);
    auto mark = [&](std::string_view part, uint32_t& at, uint32_t& size) {
        at = static_cast<uint32_t>(part.data() - line.data());
        size = static_cast<uint32_t>(part.size());
    };
    if (!t.empty() && t[0] == '[') {
        size_t close = t.find(']');
        if (close != std::string::npos) {
            l.kind = Line::Section;
            mark(trimmed(t.substr(1, close - 1)), l.name_at, l.name_size);
        }
        return l;
    }
    if (t.empty() || t[0] == ';') return l;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return l;
    l.kind = Line::Entry;
    mark(trimmed(t.substr(0, eq)), l.name_at, l.name_size);
    std::string_view v = trimmed(t.substr(eq + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    mark(v, l.value_at, l.value_size);
    return l;
}

void ProfileFile::parse(std::string_view text) {
    // A UTF-8 byte-order mark is not part of the first line; it is written back.
    utf8_mark_ = text.substr(0, 3) == "\xEF\xBB\xBF";
    if (utf8_mark_) text.remove_prefix(3);
    lines_.clear();
    found_valid_ = false;
    indexed_ = false;
    // Lines end at LF, CR LF or a lone CR (a file saved on any system); the file's own line end is
    // written back.
    const std::vector<std::string_view> lines = text_lines(text);
    lines_.reserve(lines.size() + 1);
    eol_ = std::string(text_line_end(text));
    final_newline_ = text.empty() || text.back() == '\n' || text.back() == '\r';
    for (std::string_view line : lines) lines_.push_back(make_line(std::string(line)));
}

std::string ProfileFile::text() const {
    std::string out = utf8_mark_ ? "\xEF\xBB\xBF" : "";
    for (size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].raw;
        if (i + 1 < lines_.size() || final_newline_) out += eol_;
    }
    return out;
}

// Names match without regard to case: the hash is over lower-case bytes, a key's after its
// section's and a marker no byte gives.
uint64_t ProfileFile::name_hash(std::string_view section, std::optional<std::string_view> key) {
    uint64_t h = hash_lower(14695981039346656037ull, section);
    if (key) h = hash_lower((h ^ 0x100) * 1099511628211ull, *key);
    return h;
}

namespace {
template <class Index>
auto first_of_hash(const Index& index, uint64_t hash) {
    return std::lower_bound(index.begin(), index.end(), hash, [](const auto& e, uint64_t h) { return e.hash < h; });
}
}  // namespace

// The index is in order of hash, then line: the first match is the first in the file.
int ProfileFile::indexed_section(std::string_view section, uint64_t hash) const {
    for (auto it = first_of_hash(index_, hash); it != index_.end() && it->hash == hash; ++it) {
        const Line& l = lines_[static_cast<size_t>(it->line)];
        if (l.kind == Line::Section && fs_name_equal(l.name(), section)) return it->line;
    }
    return -1;
}

int ProfileFile::indexed_key(int header, std::string_view key, uint64_t hash) const {
    for (auto it = first_of_hash(index_, hash); it != index_.end() && it->hash == hash; ++it) {
        const Line& l = lines_[static_cast<size_t>(it->line)];
        if (it->header == header && l.kind == Line::Entry && fs_name_equal(l.name(), key)) return it->line;
    }
    return -1;
}

void ProfileFile::index_lines() const {
    index_.clear();
    index_.reserve(lines_.size());
    int header = -1;  // the section an entry is under (entries before any header are not)
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        const int line = static_cast<int>(i);
        if (l.kind == Line::Section) {
            header = line;
            index_.push_back(Indexed{name_hash(l.name()), line, line});
        } else if (l.kind == Line::Entry && header >= 0) {
            index_.push_back(Indexed{name_hash(lines_[static_cast<size_t>(header)].name(), l.name()), line, header});
        }
    }
    std::sort(index_.begin(), index_.end(), [](const Indexed& x, const Indexed& y) {
        return x.hash != y.hash ? x.hash < y.hash : x.line < y.line;
    });
    indexed_ = true;
}

void ProfileFile::forget_structure() const {
    found_valid_ = false;
    indexed_ = false;
}

int ProfileFile::find_section(std::string_view section) const {
    const std::string_view name = trimmed(section);
    if (found_valid_ && fs_name_equal(found_section_, name)) return found_header_;
    if (!indexed_) index_lines();
    found_section_ = name;
    found_header_ = indexed_section(name, name_hash(name));
    found_valid_ = true;
    return found_header_;
}

int ProfileFile::section_end(int header) const {
    size_t i = static_cast<size_t>(header) + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Section) ++i;
    return static_cast<int>(i);
}

int ProfileFile::find_key(int header, std::string_view key) const {
    if (!indexed_) index_lines();
    const std::string_view k = trimmed(key);
    return indexed_key(header, k, name_hash(lines_[static_cast<size_t>(header)].name(), k));
}

std::optional<std::string_view> ProfileFile::peek(int section_handle, std::string_view key) const {
    if (section_handle < 0) return std::nullopt;
    const int k = find_key(section_handle, key);
    if (k < 0) return std::nullopt;
    return lines_[k].value();
}

std::optional<std::string> ProfileFile::get(std::string_view section, std::string_view key) const {
    auto v = peek(find_section(section), key);
    if (!v) return std::nullopt;
    return std::string(*v);
}

std::string ProfileFile::get_string(std::string_view section, std::string_view key, std::string_view def) const {
    auto v = get(section, key);
    return v ? std::move(*v) : std::string(def);
}

int ProfileFile::get_int(std::string_view section, std::string_view key, int def) const {
    auto v = get(section, key);
    if (!v) return def;
    errno = 0;
    long r = std::strtol(v->c_str(), nullptr, 10);
    if (errno == ERANGE || r > 2147483647L || r < -2147483647L - 1) return 0;
    return static_cast<int>(r);
}

bool ProfileFile::has_section(std::string_view section) const { return find_section(section) >= 0; }

std::vector<std::string> ProfileFile::section_names() const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.kind == Line::Section) out.emplace_back(l.name());
    return out;
}

std::vector<std::string> ProfileFile::key_names(std::string_view section) const {
    std::vector<std::string> out;
    for (auto& kv : this->section(section)) out.push_back(kv.first);
    return out;
}

std::vector<std::pair<std::string, std::string>> ProfileFile::section(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> out;
    int h = find_section(section);
    if (h < 0) return out;
    int end = section_end(h);
    for (int i = h + 1; i < end; ++i)
        if (lines_[i].kind == Line::Entry) out.emplace_back(lines_[i].name(), lines_[i].value());
    return out;
}

void ProfileFile::set(std::string_view section, std::string_view key, std::string_view value) {
    std::string raw = trim(key) + "=" + std::string(value);
    int h = find_section(section);
    if (h < 0) {
        if (!lines_.empty() && !trimmed(lines_.back().raw).empty()) lines_.push_back(make_line(""));
        lines_.push_back(make_line("[" + trim(section) + "]"));
        lines_.push_back(make_line(raw));
        found_section_ = trim(section);
        found_header_ = static_cast<int>(lines_.size()) - 2;
        found_valid_ = true;
        indexed_ = false;
        if (lines_.back().kind == Line::Section || !fs_name_equal(lines_[found_header_].name(), found_section_))
            forget_structure();
        return;
    }
    int k = find_key(h, key);
    if (k >= 0) {
        lines_[k] = make_line(raw);
        if (lines_[k].kind != Line::Entry || !fs_name_equal(lines_[k].name(), trimmed(key))) forget_structure();
        return;
    }
    // After the section's last non-blank line, so a blank line before the next section stays.
    int end = section_end(h);
    int at = end;
    while (at > h + 1 && trimmed(lines_[at - 1].raw).empty()) --at;
    lines_.insert(lines_.begin() + at, make_line(raw));  // after the header, which stays where it is
    if (lines_[at].kind == Line::Section)
        forget_structure();
    else
        indexed_ = false;
}

void ProfileFile::set_all(const std::vector<Assignment>& assignments) {
    // Each new line, made up front: a key that does not read back as itself (it holds '=' or
    // looks like a section header) changes the file's structure, which only set handles.
    // So does a section name that does not read back as itself in a header.
    std::vector<Line> made;
    made.reserve(assignments.size());
    std::string_view checked;
    for (size_t i = 0; i < assignments.size(); ++i) {
        const Assignment& a = assignments[i];
        const std::string_view key = trimmed(a.key);
        std::string raw;
        raw.reserve(key.size() + 1 + a.value.size());
        raw.append(key).append(1, '=').append(a.value);
        made.push_back(make_line(std::move(raw)));
        bool plain = made.back().kind == Line::Entry && fs_name_equal(made.back().name(), key);
        if (plain && (i == 0 || a.section != checked)) {
            const Line header = make_line("[" + trim(a.section) + "]");
            plain = header.kind == Line::Section && fs_name_equal(header.name(), trimmed(a.section));
            checked = a.section;
        }
        if (!plain) {
            for (const auto& b : assignments) set(b.section, b.key, b.value);
            return;
        }
    }
    // Keys the file has change in place; new ones gather per section (a group), the file's
    // sections at their place and new sections at the end, in order of first appearance.
    struct Group {
        int header;                // the section's line, or -1 for a new section
        std::string_view name;     // as first given
    };
    struct Fresh {
        uint64_t hash;             // of the key
        uint32_t group;
        uint32_t order;            // the assignment whose line takes the key's place
        uint32_t content;          // the assignment whose line it holds: the last of the key
    };
    std::vector<Group> groups;
    std::vector<Fresh> fresh;
    size_t last = SIZE_MAX;
    std::string_view looked_up;  // assignments come in runs of one section: look it up once a run
    int h = -1;
    for (size_t i = 0; i < assignments.size(); ++i) {
        const std::string_view section = trimmed(assignments[i].section);
        if (i == 0 || section != looked_up) {
            looked_up = section;
            h = find_section(section);
        }
        if (h >= 0) {
            const int k = find_key(h, assignments[i].key);
            if (k >= 0) {
                lines_[k] = std::move(made[i]);
                continue;
            }
        }
        if (last == SIZE_MAX || !fs_name_equal(groups[last].name, section)) {  // runs over one section
            last = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return fs_name_equal(g.name, section); }) -
                   groups.begin();
            if (last == groups.size()) groups.push_back(Group{h, section});
        }
        const auto n = static_cast<uint32_t>(i);
        fresh.push_back(Fresh{name_hash(made[i].name()), static_cast<uint32_t>(last), n, n});
    }
    if (fresh.empty()) return;
    // A key set twice keeps its first place and its last value.
    std::sort(fresh.begin(), fresh.end(), [](const Fresh& x, const Fresh& y) {
        if (x.group != y.group) return x.group < y.group;
        return x.hash != y.hash ? x.hash < y.hash : x.order < y.order;
    });
    constexpr uint32_t kGone = UINT32_MAX;
    for (size_t r = 0; r < fresh.size(); ++r) {
        if (fresh[r].order == kGone) continue;
        for (size_t s = r + 1; s < fresh.size() && fresh[s].group == fresh[r].group && fresh[s].hash == fresh[r].hash; ++s)
            if (fresh[s].order != kGone && fs_name_equal(made[fresh[s].order].name(), made[fresh[r].order].name())) {
                fresh[r].content = fresh[s].content;
                fresh[s].order = kGone;
            }
    }
    std::erase_if(fresh, [&](const Fresh& f) { return f.order == kGone; });
    std::sort(fresh.begin(), fresh.end(), [](const Fresh& x, const Fresh& y) {
        return x.group != y.group ? x.group < y.group : x.order < y.order;
    });
    auto emit = [&](std::vector<Line>& out, size_t g) {
        auto f = std::lower_bound(fresh.begin(), fresh.end(), g, [](const Fresh& x, size_t group) { return x.group < group; });
        for (; f != fresh.end() && f->group == g; ++f) out.push_back(std::move(made[f->content]));
    };
    // One rebuild: each section of the file takes its new keys after its last non-blank line.
    std::vector<std::pair<int, size_t>> insert_at;  // line index, group
    for (size_t g = 0; g < groups.size(); ++g) {
        const int h = groups[g].header;
        if (h < 0) continue;
        int at = section_end(h);
        while (at > h + 1 && trimmed(lines_[at - 1].raw).empty()) --at;
        insert_at.emplace_back(at, g);
    }
    std::sort(insert_at.begin(), insert_at.end());
    std::vector<Line> out;
    out.reserve(lines_.size() + fresh.size() + 2 * groups.size());
    size_t next = 0;
    for (size_t i = 0; i <= lines_.size(); ++i) {
        for (; next < insert_at.size() && insert_at[next].first == static_cast<int>(i); ++next) emit(out, insert_at[next].second);
        if (i < lines_.size()) out.push_back(std::move(lines_[i]));
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].header >= 0) continue;
        if (!out.empty() && !trimmed(out.back().raw).empty()) out.push_back(make_line(""));
        out.push_back(make_line("[" + std::string(groups[g].name) + "]"));
        emit(out, g);
    }
    lines_ = std::move(out);
    forget_structure();
}

void ProfileFile::remove_key(std::string_view section, std::string_view key) {
    int h = find_section(section);
    if (h < 0) return;
    int k = find_key(h, key);
    if (k >= 0) {
        lines_.erase(lines_.begin() + k);  // after the header, which stays where it is
        indexed_ = false;
    }
}

void ProfileFile::remove_section(std::string_view section) {
    int h = find_section(section);
    if (h < 0) return;
    lines_.erase(lines_.begin() + h, lines_.begin() + section_end(h));
    forget_structure();
}

bool ProfileFile::save(std::string_view file_name, std::string* error) const {
    return fs_replace_file(file_name, text(), error);
}

std::string profile_get_string(std::string_view file, std::string_view section, std::string_view key, std::string_view def) {
    return ProfileFile(file).get_string(section, key, def);
}

int profile_get_int(std::string_view file, std::string_view section, std::string_view key, int def) {
    return ProfileFile(file).get_int(section, key, def);
}

bool profile_write_string(std::string_view file, std::string_view section, std::string_view key, std::string_view value) {
    ProfileFile p(file);
    if (!p.ok()) return false;
    p.set(section, key, value);
    return p.save(file);
}

bool profile_delete_key(std::string_view file, std::string_view section, std::string_view key) {
    ProfileFile p(file);
    if (!p.ok()) return false;
    p.remove_key(section, key);
    return p.save(file);
}

bool profile_delete_section(std::string_view file, std::string_view section) {
    ProfileFile p(file);
    if (!p.ok()) return false;
    p.remove_section(section);
    return p.save(file);
}

}  // namespace plat
