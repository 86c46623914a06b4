/*
 * Reads key and value lines into a balanced search tree and answers lookups by walking it. A load
 * reads the whole file, refuses UTF-16 and passes the bytes to the parser, which takes the old
 * tree apart, merges the new lines and builds the tree again. The functions share that one tree,
 * so a text pointer from a lookup holds only until a later parse replaces that text or the tree is
 * cleared.
 */
#include "core/language.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/file_open.h"
#include "platform/file_read.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "platform/text_lines.h"

namespace {

std::unique_ptr<LanguageNode> g_root;

// A longer line is not cut off: what follows the 1023rd character is read as the next logical
// line.
constexpr size_t kMaxLine = 1023;

const char* const kFiles[10] = {"ENGLISH.LNG", "GERMAN.LNG", "FRENCH.LNG", "SPANISH.LNG", "ITALIAN.LNG",
                                "LANG5.LNG",   "LANG6.LNG",  "LANG7.LNG",  "LANG8.LNG",   "LANG9.LNG"};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

class Cursor {
public:
    Cursor(const char* data, size_t size) : text_(data, size) {}
    bool eof() const { return at_ == text_.size(); }
    // Has no bounds check; read_logical_line tests eof before each call.
    char get() { return text_[at_++]; }
    // Consumes one line end (a line feed, a carriage return, or both together, as plat::text_lines
    // takes them); false if none.
    bool take_line_end() {
        const size_t after = plat::text_line_end_after(text_, at_);
        if (after == at_) return false;
        at_ = after;
        return true;
    }
private:
    std::string_view text_;
    size_t at_ = 0;
};

// One logical line: continuation by a backslash at the line end, { } blocks dropped (nested,
// ending at a line end), a NUL ending the line, at most 1023 characters. False at the end of
// the data, so a last line without a line end is not taken.
bool read_logical_line(Cursor& in, std::string& out) {
    out.clear();
    int depth = 0;
    while (!in.eof()) {
        if (depth > 0) {
            if (in.take_line_end()) {
                depth = 0;  // the block ends; the logical line goes on with the next physical line
                continue;
            }
            const char c = in.get();
            if (c == '\\') {
                // A backslash before the line end keeps the block open on the next physical line.
                // Before anything else only the backslash is skipped, so a brace after it still
                // counts.
                in.take_line_end();
            } else if (c == '{') {
                ++depth;
            } else if (c == '}') {
                --depth;
            }
            continue;
        }
        if (in.take_line_end()) return true;
        const char c = in.get();
        // A backslash anywhere else in the line falls through and is kept as text.
        if (c == '\\' && in.take_line_end()) continue;
        if (c == '{') {
            depth = 1;
            continue;
        }
        if (c == '\0') return true;
        out += c;
        if (out.size() == kMaxLine) return true;
    }
    return false;
}

bool is_delimiter(char c, std::string_view key) {
    if (c == '"' || c == '\'' || c == '/' || c == '\\' || c == '`') return true;
    // A bar opens a delimited value, except under keys starting with MENU_ in capitals, where it
    // stays part of the text.
    return c == '|' && key.compare(0, 5, "MENU_") != 0;
}

// Walks in order, so the nodes arrive in ascending key order. Both links are emptied before a node
// is stored, because build_balanced hands back a lone node without resetting its links.
void flatten(std::unique_ptr<LanguageNode> node, std::vector<std::unique_ptr<LanguageNode>>& out) {
    if (!node) return;
    auto lesser = std::move(node->lesser);
    auto greater = std::move(node->greater);
    flatten(std::move(lesser), out);
    out.push_back(std::move(node));
    flatten(std::move(greater), out);
}

// Builds the tree over nodes[first..last] (inclusive, ascending keys).
std::unique_ptr<LanguageNode> build_balanced(std::vector<std::unique_ptr<LanguageNode>>& nodes, size_t first, size_t last) {
    const size_t count = last - first + 1;
    if (count == 1) return std::move(nodes[first]);
    if (count == 2) {
        auto root = std::move(nodes[first]);
        root->greater = std::move(nodes[last]);
        return root;
    }
    const size_t between = count - 2;
    // Five nodes at 0 to 4 give mid 1, with one node on the lesser side and three on the greater.
    // Three nodes would give mid 0 and a chain, so the extra 1 picks the middle one.
    const size_t mid = first + between / 2 + (count == 3 ? 1 : 0);
    auto root = std::move(nodes[mid]);
    root->greater = build_balanced(nodes, mid + 1, last);
    root->lesser = mid > first ? build_balanced(nodes, first, mid - 1) : nullptr;
    return root;
}

}  // namespace

const char* language_file_name(int n) { return (n >= 1 && n <= 9) ? kFiles[n] : kFiles[0]; }

bool language_file_present(int n, std::string* why) {
    std::string reason = plat::kNoSuchFile;
    const std::optional<std::string> path = plat::fs_resolve(language_file_name(n));
    bool readable = false;
    if (path) {
        // Opened as the load opens it: a file the load would refuse is no language to offer.
        int fd = -1;
        uint64_t size = 0;
        const plat::FileOpen opened = plat::file_open(*path, plat::kStreamFileFlags, &fd, &reason, &size);
        if (opened == plat::FileOpen::ok) {
            // Its start tells UTF-16, which the load refuses.
            char start[256];
            const ssize_t got = ::read(fd, start, sizeof start);
            ::close(fd);
            // Size is judged first, so an oversized file reports its size even if it is UTF-16
            // too.
            readable = size <= plat::kLanguageFileLimit;
            if (!readable) reason = plat::too_large_reason(size, plat::kLanguageFileLimit);
            else if (got > 0 && plat::text_is_utf16(std::string_view(start, static_cast<size_t>(got)))) {
                readable = false;
                reason = plat::kUtf16Refused;
            }
        } else if (opened == plat::FileOpen::missing) {
            reason = plat::kLinkToNothing;  // the name is there
        }
    }
    if (why) *why = readable ? std::string() : reason;
    return readable;
}

void language_clear() { g_root.reset(); }

int language_parse(const char* data, size_t size) {
    std::vector<std::unique_ptr<LanguageNode>> nodes;
    // This leaves g_root null until the rebuild at the end, so nothing may look up a text in
    // between.
    flatten(std::move(g_root), nodes);
    std::unordered_map<std::string, LanguageNode*> by_key;
    // Folding case here makes a line for menu_a replace the text of MENU_A, whose node keeps its
    // first spelling. The pointers stay valid while nodes grows, since the vector moves only the
    // owning pointers.
    for (auto& n : nodes) by_key.emplace(lower(n->key), n.get());

    Cursor in(data ? data : "", data ? size : 0);
    std::string line;
    int tokens = 0;
    while (read_logical_line(in, line)) {
        if (line.empty() || line[0] == '\t' || line[0] == ' ' || line[0] == '#') continue;
        // Only a space ends the key: a tab before it becomes part of the key, and a line with tabs
        // alone is skipped.
        const size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;  // a key without a value
        const std::string_view key(line.data(), blank);
        size_t i = blank + 1;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::string text;
        if (i < line.size() && is_delimiter(line[i], key)) {
            // A value of "Hello" rest gives Hello and drops the remainder; without a closing mark
            // the text runs to the line end, trailing blanks included.
            const size_t close = line.find(line[i], i + 1);
            text = close == std::string::npos ? line.substr(i + 1) : line.substr(i + 1, close - i - 1);
        } else {
            // Undelimited text loses its trailing blanks. If nothing follows the key's blanks, i
            // equals end and the text is empty.
            size_t end = line.size();
            while (end > i + 1 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
            text = line.substr(i, end - i);
        }
        ++tokens;
        // A repeated key has already been counted, and its last text wins.
        auto [it, inserted] = by_key.try_emplace(lower(key), nullptr);
        if (!inserted) {
            it->second->text = std::move(text);
            continue;
        }
        auto node = std::make_unique<LanguageNode>();
        node->key = key;
        node->text = std::move(text);
        it->second = node.get();
        nodes.push_back(std::move(node));
    }
    // The order must be the strcmp order that text_lookup descends by, not the case-folded one
    // used for merging.
    std::stable_sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) {
        return std::strcmp(a->key.c_str(), b->key.c_str()) < 0;
    });
    if (!nodes.empty()) g_root = build_balanced(nodes, 0, nodes.size() - 1);
    return tokens;
}

bool language_load_file(std::string_view file_name, std::string* error) {
    std::string data, why;
    const plat::FileRead read = plat::fs_read_plain_file(file_name, plat::kLanguageFileLimit, data, &why);
    if (read != plat::FileRead::ok) {
        if (error) *error = "Cannot load " + std::string(file_name) + (read == plat::FileRead::missing ? "" : ": " + why);
        return false;
    }
    // Keys are 8-bit text: a file in UTF-16 would read as no keys at all.
    if (plat::text_is_utf16(data)) {
        if (error) *error = "Cannot load " + std::string(file_name) + ": " + plat::kUtf16Refused;
        return false;
    }
    // With no tokens the parse has merely rebuilt the old table, so earlier texts survive the
    // failure below.
    const int tokens = language_parse(data.data(), data.size());
    std::fprintf(stderr, "Tokens Read: %d\n", tokens);
    // A file without a single key would start a game with no texts at all.
    if (tokens == 0) {
        if (error) *error = "Cannot load " + std::string(file_name) + ": the file holds no keys";
        return false;
    }
    return true;
}

bool language_load(int n, std::string* error) { return language_load_file(language_file_name(n), error); }

const char* text_lookup(const char* key) {
    if (!key) return key;
    const LanguageNode* node = g_root.get();
    while (node) {
        const int c = std::strcmp(key, node->key.c_str());
        if (c == 0) return node->text.c_str();
        node = c > 0 ? node->greater.get() : node->lesser.get();
    }
    // A miss returns the caller's own pointer, which lives only as long as key does. Case matters
    // here, so a different spelling misses.
    return key;
}

void language_free() { g_root.reset(); }

const LanguageNode* language_root() { return g_root.get(); }
