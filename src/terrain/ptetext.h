// Line rules shared by the engine's settings and configuration readers.
#pragma once

#include <cstdio>
#include <string>

namespace ptetext {

inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline std::string trim_right(std::string s) {
    while (!s.empty() && is_blank(s.back())) s.pop_back();
    return s;
}

inline std::string trim(std::string s) {
    s = trim_right(std::move(s));
    size_t start = 0;
    while (start < s.size() && is_blank(s[start])) ++start;
    return s.substr(start);
}

// A line as the readers see it: false for a comment line (first character ';'), else the
// line is cut at its first ';'.
inline bool content_of(std::string& line) {
    if (!line.empty() && line[0] == ';') return false;
    if (size_t cut = line.find(';'); cut != std::string::npos) line.erase(cut);
    return true;
}

// The text after the line's first '=' without trailing blanks, tabs and line ends.
inline std::string value_of(const std::string& line) {
    const size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : trim_right(line.substr(eq + 1));
}

// A log or message line from one of the engine's own format strings (never from data text).
template <class... Args>
std::string format(const char* fmt, Args... args) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, fmt, args...);
    return buffer;
}

}  // namespace ptetext
