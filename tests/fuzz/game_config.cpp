#define check(ok) \
    do {                \
        if (!(ok)) fail(__LINE__); \
    } while (0)

// kvlconfig.ini is outside input: any text loads without harm, and what Save writes reads
// back as the same bindings and settings.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/game_config.h"

namespace {

// A private folder for the file, removed at exit: in memory where the system offers it, since
// every run writes and renames the file.
struct Folder {
    std::string dir;
    Folder() {
        char shm[] = "/dev/shm/kvl_fuzz_config_XXXXXX";
        char tmp[] = "/tmp/kvl_fuzz_config_XXXXXX";
        const char* made = ::mkdtemp(shm);
        if (!made) made = ::mkdtemp(tmp);
        if (!made) std::abort();
        dir = made;
    }
    ~Folder() {
        std::remove((dir + "/kvlconfig.ini").c_str());
        ::rmdir(dir.c_str());
    }
} g_folder;

const uint8_t* g_data = nullptr;
size_t g_size = 0;

void fail(int line) {
    std::fprintf(stderr, "check at line %d failed for this input:\n", line);
    if (g_size > 0) std::fwrite(g_data, 1, g_size, stderr);
    std::fputc('\n', stderr);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_data = data;
    g_size = size;
    const std::string path = g_folder.dir + "/kvlconfig.ini";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);

    GameConfig first(path);
    for (const auto& b : first.Bindings()) (void)first.GetCommandKeyName(b.command_id);
    check(first.Save());
    GameConfig second(path);
    for (const auto& b : first.Bindings()) check(first.GetCommandKeyName(b.command_id) == second.GetCommandKeyName(b.command_id));
    for (const auto& s : first.Settings()) {
        const ConfigSetting* t = second.FindSetting(s.name);
        check(t && t->type == s.type);
        switch (s.type) {
        case SettingType::Bool: check(t->bool_value == s.bool_value); break;
        case SettingType::Int:
        case SettingType::Level: check(t->int_value == s.int_value); break;
        case SettingType::String: check(t->string_value == s.string_value); break;
        default: break;
        }
    }
    return 0;
}
