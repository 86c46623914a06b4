// Fuzz target: region group files (.3DC) as the group reader takes them: the header, vertices,
// instance objects and outline faces, inline child groups and named child models (none of which
// can be found here), then the group is freed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "core/game_exit.h"
#include "world/dynamic.h"
#include "world/model_group.h"

namespace {

void check(const ModelGroup& g, int depth) {
    if (depth > kGroupMaxDepth + 1) std::abort();
    if (g.vertex_count < 0 || g.object_count < 0 || g.child_count < 0) std::abort();
    if (g.children.size() != static_cast<size_t>(g.child_count)) std::abort();
    for (const GroupFace& f : g.faces)
        for (int16_t p : f.points)
            if (p < 0 || p >= g.vertex_count) std::abort();
    for (const RegionObject* o = g.objects; o; o = o->next) {
        bool found = o->model_group == nullptr;
        for (const ModelGroup* c : g.children) found = found || c == o->model_group;
        if (!found) std::abort();
    }
    for (size_t i = 0; i < g.children.size(); ++i)
        if (g.child_owned[i] && g.children[i]) check(*g.children[i], depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        // A child that cannot be loaded asks the console; the fuzzer has none.
        return std::freopen("/dev/null", "r", stdin) != nullptr;
    }();
    (void)quiet;
    group_file_reader_set([](const char*, std::vector<uint8_t>&) { return false; });
    std::string error;
    try {
        ModelGroup* g = group_file_parse(std::span<const uint8_t>(data, size), "FUZZ.3DC", &error);
        if (g) {
            check(*g, 0);
            group_free(g);
        } else if (error.empty()) {
            std::abort();
        }
    } catch (const GameExit&) {
    }
    groups_flush_all();
    return 0;
}
