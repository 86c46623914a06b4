#define check(ok) \
    do {                \
        if (!(ok)) fail(__LINE__); \
    } while (0)

// kvlconfig.ini is outside input: any text loads without harm, and what Save writes reads
// back as the same bindings and settings.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/game_config.h"
#include "platform/profile.h"

namespace {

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
    // Load and Save over the text in memory, as the file versions do over the file's text.
    plat::ProfileFile file;
    file.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    GameConfig first(file);
    first.Write(file);
    plat::ProfileFile saved;
    saved.parse(file.text());
    GameConfig second(saved);
    for (const auto& b : first.Bindings()) check(first.GetCommandKeyName(b.command_id) == second.GetCommandKeyName(b.command_id));
    // Both read the same table, so their settings stand in the same order.
    const auto& settings = first.Settings();
    check(second.Settings().size() == settings.size());
    for (size_t i = 0; i < settings.size(); ++i) {
        const ConfigSetting& s = settings[i];
        const ConfigSetting* t = &second.Settings()[i];
        check(t->name == s.name && t->type == s.type);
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
