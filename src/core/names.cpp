#include "core/names.h"

#include <set>
#include <string>

namespace {
// Nodes of a std::set never move, so the stored texts keep their address.
std::set<std::string, std::less<>>& table() {
    static std::set<std::string, std::less<>> names;
    return names;
}
}  // namespace

const char* name_intern(std::string_view text) {
    auto& t = table();
    auto it = t.find(text);
    if (it == t.end()) it = t.emplace(text).first;
    return it->c_str();
}

const char* name_intern(const char* text) { return text ? name_intern(std::string_view(text)) : nullptr; }

void name_table_free() { table().clear(); }
