// Fuzz target: the script text table reader and the script instruction walk over the same bytes.
#include <cstddef>
#include <cstdint>

#include "core/game_exit.h"
#include "regions/mission.h"
#include "regions/script_code.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const auto texts = script_strings_parse({data, size}, "F.DAT");
        size_t total = 0;
        for (const auto& t : texts) total += t.size();
        if (texts.size() > size || total > size * texts.size()) __builtin_trap();
    } catch (const GameExit&) {
    }
    // Stepping a script never leaves it.
    const uint8_t* end = data + size;
    size_t steps = 0;
    for (const uint8_t* p = size ? data : nullptr; p; p = script_instruction_next(p, end)) {
        if (p < data || p >= end) __builtin_trap();
        (void)script_action_name(p, static_cast<size_t>(end - p));
        if (++steps > size) __builtin_trap();
    }
    (void)script_disassemble({data, size});
    return 0;
}
