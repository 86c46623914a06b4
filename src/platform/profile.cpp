#include "platform/profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs.h"

namespace plat {
namespace {

std::string_view trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

std::string trim(std::string_view s) { return std::string(trimmed(s)); }

bool read_whole(const std::string& path, std::string& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool good = !std::ferror(f);
    std::fclose(f);
    return good;
}

}  // namespace

ProfileFile::ProfileFile(std::string_view file_name) {
    auto path = fs_resolve(file_name);
    if (!path) return;  // missing: empty profile
    struct stat st;
    const bool found = ::stat(path->c_str(), &st) == 0;
    if (!found || S_ISDIR(st.st_mode)) {
        ok_ = false;
        error_ = found ? "a folder has its name" : std::strerror(errno);
        return;
    }
    std::string text;
    if (!read_whole(*path, text)) {
        ok_ = false;
        error_ = std::strerror(errno);
        return;
    }
    existed_ = true;
    parse(text);
}

ProfileFile::Line ProfileFile::make_line(std::string raw) {
    Line l;
    l.raw = std::move(raw);
    const std::string_view t = trimmed(l.raw);
    if (!t.empty() && t[0] == '[') {
        size_t close = t.find(']');
        if (close != std::string::npos) {
            l.kind = Line::Section;
            l.name = trim(t.substr(1, close - 1));
        }
        return l;
    }
    if (t.empty() || t[0] == ';') return l;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return l;
    l.kind = Line::Entry;
    l.name = trim(t.substr(0, eq));
    std::string v = trim(t.substr(eq + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    l.value = v;
    return l;
}

void ProfileFile::parse(std::string_view text) {
    lines_.clear();
    found_header_ = -1;
    lines_.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    eol_ = "\n";
    size_t first_nl = text.find('\n');
    if (first_nl != std::string_view::npos && first_nl > 0 && text[first_nl - 1] == '\r') eol_ = "\r\n";
    final_newline_ = text.empty() || text.back() == '\n';
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_.push_back(make_line(std::string(line)));
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
}

std::string ProfileFile::text() const {
    std::string out;
    for (size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].raw;
        if (i + 1 < lines_.size() || final_newline_) out += eol_;
    }
    return out;
}

int ProfileFile::find_section(std::string_view section) const {
    const std::string_view name = trimmed(section);
    if (found_header_ >= 0 && fs_name_equal(found_section_, name)) return found_header_;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && fs_name_equal(lines_[i].name, name)) {
            found_section_ = name;
            found_header_ = static_cast<int>(i);
            return found_header_;
        }
    return -1;
}

int ProfileFile::section_end(int header) const {
    size_t i = static_cast<size_t>(header) + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Section) ++i;
    return static_cast<int>(i);
}

int ProfileFile::find_key(int header, std::string_view key) const {
    const std::string_view k = trimmed(key);
    for (size_t i = static_cast<size_t>(header) + 1; i < lines_.size() && lines_[i].kind != Line::Section; ++i)
        if (lines_[i].kind == Line::Entry && fs_name_equal(lines_[i].name, k)) return static_cast<int>(i);
    return -1;
}

std::optional<std::string> ProfileFile::get(std::string_view section, std::string_view key) const {
    int h = find_section(section);
    if (h < 0) return std::nullopt;
    int k = find_key(h, key);
    if (k < 0) return std::nullopt;
    return lines_[k].value;
}

std::string ProfileFile::get_string(std::string_view section, std::string_view key, std::string_view def) const {
    auto v = get(section, key);
    return v ? *v : std::string(def);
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
        if (l.kind == Line::Section) out.push_back(l.name);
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
        if (lines_[i].kind == Line::Entry) out.emplace_back(lines_[i].name, lines_[i].value);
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
        return;
    }
    int k = find_key(h, key);
    if (k >= 0) {
        lines_[k] = make_line(raw);
        return;
    }
    // After the section's last non-blank line, so a blank line before the next section stays.
    int end = section_end(h);
    int at = end;
    while (at > h + 1 && trimmed(lines_[at - 1].raw).empty()) --at;
    lines_.insert(lines_.begin() + at, make_line(raw));  // after the header, which stays where it is
}

void ProfileFile::remove_key(std::string_view section, std::string_view key) {
    int h = find_section(section);
    if (h < 0) return;
    int k = find_key(h, key);
    if (k >= 0) lines_.erase(lines_.begin() + k);  // after the header, which stays where it is
}

void ProfileFile::remove_section(std::string_view section) {
    int h = find_section(section);
    if (h < 0) return;
    lines_.erase(lines_.begin() + h, lines_.begin() + section_end(h));
    found_header_ = -1;
}

bool ProfileFile::save(std::string_view file_name, std::string* error) const {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    auto path = fs_resolve_for_create(file_name);
    if (!path) return fail("its folder does not exist");
    // The rename below would replace a read-only file: its write permission is honoured here
    // (by the mode bits too, which a privileged user's access check ignores).
    struct stat st;
    if (::stat(path->c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return fail("a folder has its name");
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path->c_str(), W_OK) != 0)
            return fail("the file is read-only");
    }
    std::string tmp = *path + ".tmp" + std::to_string(::getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return fail(std::strerror(errno));
    std::string t = text();
    bool good = std::fwrite(t.data(), 1, t.size(), f) == t.size();
    good = (std::fflush(f) == 0) && good;
    good = (std::fclose(f) == 0) && good;
    if (!good) {
        const int e = errno;
        std::remove(tmp.c_str());
        return fail(std::strerror(e));
    }
    if (std::rename(tmp.c_str(), path->c_str()) != 0) {
        const int e = errno;
        std::remove(tmp.c_str());
        return fail(std::strerror(e));
    }
    return true;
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
