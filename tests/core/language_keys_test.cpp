// Every key the game's code asks text_lookup for has a text in the shipped English file, so no
// key ever shows on screen in place of its text.
//
// The keys are collected from the sources:
// - every key-shaped literal ("HUD_L_NORTH", "DYNAMIC_RECOVER?") inside a text_lookup call's
//   argument, ternaries included;
// - in a file that hands text_lookup a variable (a wrapper's parameter, a table entry, a member
//   of a key table), every literal shaped like a long key: with an underscore, ending in '?', or
//   a crew voice cue ("ZQV88DTO").
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/language.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Uppercase letters, digits and underscores, at least two characters, an optional final '?'.
bool key_shaped(const std::string& s) {
    if (s.size() < 2 || !std::isupper(static_cast<unsigned char>(s[0]))) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '?' && i + 1 == s.size()) continue;
        if (!std::isupper(c) && !std::isdigit(c) && c != '_') return false;
    }
    return true;
}

bool long_key_shaped(const std::string& s) {
    if (!key_shaped(s)) return false;
    if (s.find('_') != std::string::npos || s.back() == '?') return true;
    return s.size() >= 5 && s.compare(0, 3, "ZQV") == 0 && std::isdigit(static_cast<unsigned char>(s[3]));
}

// The source without comments, with string literals kept; the literals with their offsets.
struct Source {
    std::string code;
    std::vector<std::pair<size_t, std::string>> literals;  // (offset of the opening quote, text)
};

Source scan(const std::string& text) {
    Source out;
    std::string& c = out.code;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
        } else if (text[i] == '\'') {
            // A character literal ('"' among them).
            c += text[i++];
            while (i < text.size() && text[i] != '\'') {
                if (text[i] == '\\') c += text[i++];
                if (i < text.size()) c += text[i++];
            }
            if (i < text.size()) c += text[i++];
        } else if (text[i] == '"') {
            const size_t at = c.size();
            std::string lit;
            c += text[i++];
            while (i < text.size() && text[i] != '"') {
                if (text[i] == '\\' && i + 1 < text.size()) c += text[i], lit += text[i++];
                c += text[i], lit += text[i++];
            }
            if (i < text.size()) c += text[i++];
            out.literals.emplace_back(at, lit);
        } else {
            c += text[i++];
        }
    }
    return out;
}

// Keys of one source file, each with the file for the failure message.
void collect(const Source& s, const std::string& file, std::map<std::string, std::string>& keys) {
    const std::string call = "text_lookup(";
    bool indirect = false;
    for (size_t at = s.code.find(call); at != std::string::npos; at = s.code.find(call, at + 1)) {
        // A declaration's own name (the lookup itself) has no word character before it either;
        // only calls matter, and a call's argument ends at its balancing parenthesis.
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(s.code[at - 1])) || s.code[at - 1] == '_')) continue;
        const size_t open = at + call.size();
        size_t end = open;
        int depth = 1;
        size_t lit = 0;
        while (end < s.code.size() && depth > 0) {
            const char ch = s.code[end];
            if (ch == '"') {
                while (lit < s.literals.size() && s.literals[lit].first < end) ++lit;
                if (lit < s.literals.size() && s.literals[lit].first == end) {
                    end += 2 + s.literals[lit].second.size();
                    continue;
                }
            }
            if (ch == '(') ++depth;
            if (ch == ')') --depth;
            ++end;
        }
        int literals = 0;
        for (const auto& [offset, text] : s.literals)
            if (offset >= open && offset < end) {
                ++literals;
                if (key_shaped(text)) keys.emplace(text, file);
            }
        const std::string arg = s.code.substr(open, end - open);
        if (literals == 0 || arg.find('[') != std::string::npos) indirect = true;
    }
    if (!indirect) return;
    for (const auto& lit : s.literals)
        if (long_key_shaped(lit.second)) keys.emplace(lit.second, file);
}

TEST(LanguageKeys, EveryKeyTheCodeLooksUpHasAnEnglishText) {
    const fs::path root = testsupport::source_dir();
    language_clear();
    const std::string lng = read_all(root / "data/lang/ENGLISH.LNG");
    ASSERT_GT(language_parse(lng.data(), lng.size()), 0);

    std::map<std::string, std::string> keys;
    for (const auto& e : fs::recursive_directory_iterator(root / "src")) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        if (e.path().filename() == "language.cpp") continue;  // the lookup itself
        collect(scan(read_all(e.path())), fs::relative(e.path(), root).string(), keys);
    }
    // The collector sees the kinds of use the code makes: direct keys, ternaries, wrappers and
    // tables.
    for (const char* known : {"HUD_L_NORTH", "HUD_ML_TRACK", "INFO_PS_DEF", "ZQV88DTO", "TACOPS_TACLINK_LOCAL",
                              "DYNAMIC_RECOVER?", "SCRIPT_AWARD"})
        EXPECT_TRUE(keys.count(known)) << known << " was not collected";

    std::vector<std::string> missing;
    for (const auto& [key, file] : keys)
        if (text_lookup(key.c_str()) == key.c_str()) missing.push_back(key + " (" + file + ")");
    std::string list;
    for (const std::string& m : missing) list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << "keys without an English text:" << list;
    language_free();
}

// A key the English file gives twice with two texts shows whichever line the reader keeps last,
// so one of the two is never seen: each key has one text.
TEST(LanguageKeys, NoKeyHasTwoDifferentEnglishTexts) {
    const fs::path root = testsupport::source_dir();
    std::istringstream in(read_all(root / "data/lang/ENGLISH.LNG"));
    std::map<std::string, std::pair<std::string, int>> seen;  // lower-case key: (text, line)
    std::string conflicts;
    std::string line, logical;
    int number = 0, first = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (logical.empty()) first = number;
        if (!line.empty() && line.back() == '\\') {  // continued on the next line
            logical += line.substr(0, line.size() - 1);
            continue;
        }
        logical += line;
        const std::string entry = logical + "\n";
        logical.clear();
        if (entry[0] == ' ' || entry[0] == '\t' || entry[0] == '#' || entry.find(' ') == std::string::npos) continue;
        const std::string key = entry.substr(0, entry.find(' '));
        // The reader's own rules give the line's text (delimiters, trimming).
        language_clear();
        if (language_parse(entry.data(), entry.size()) != 1) continue;
        const std::string text = text_lookup(key.c_str());
        std::string folded = key;
        for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto [it, added] = seen.try_emplace(folded, text, first);
        if (!added && it->second.first != text)
            conflicts += "\n  " + key + ": line " + std::to_string(it->second.second) + " \"" + it->second.first +
                         "\", line " + std::to_string(first) + " \"" + text + "\"";
    }
    language_free();
    EXPECT_FALSE(seen.empty());
    EXPECT_TRUE(conflicts.empty()) << "keys with two texts:" << conflicts;
}

// The collector's own rules on small sources.
TEST(LanguageKeys, TheCollectorFindsLiteralTernaryAndTableKeysOnly) {
    const struct {
        const char* source;
        std::set<std::string> keys;
    } cases[] = {
        {"x = text_lookup(\"HUD_A\"); y = \"NOT_A_KEY_HERE_EITHER\";", {"HUD_A"}},
        {"t = text_lookup(a ? \"HUD_UP\" : b ? \"HUD_DOWN\" : \"OK\");", {"HUD_UP", "HUD_DOWN", "OK"}},
        // A table feeds the lookup: its long keys count, short words and file names do not.
        {"const char* k[] = {\"INFO_X\", \"ZQV12ABC\", \"OV\", \"BEEP01.WAV\", \"lower_case\"};\n"
         "s = text_lookup(k[i]);",
         {"INFO_X", "ZQV12ABC"}},
        // A wrapper's parameter: the keys its callers pass count.
        {"const char* T(const char* key) { return text_lookup(key); }\nT(\"MENU_ROW?\");", {"MENU_ROW?"}},
        // Comments and a name merely ending in text_lookup are not calls.
        {"// text_lookup(\"HUD_GONE\")\nmy_text_lookup(\"HUD_OTHER\");", {}},
        {"text_lookup(\"HUD_(\"); q = '\"'; text_lookup(\"HUD_B\");", {"HUD_(", "HUD_B"}},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> keys;
        collect(scan(c.source), "f", keys);
        std::set<std::string> got;
        for (const auto& [k, f] : keys) got.insert(k);
        std::set<std::string> want;
        for (const std::string& k : c.keys)
            if (key_shaped(k)) want.insert(k);
        EXPECT_EQ(got, want) << c.source;
    }
}

}  // namespace
