// Fuzz target: the scenario description reader of the mission screen and the career log's
// wrapping of the commlink screen. The title is never empty, description lines keep the line
// reader's limit, tab pieces stay in order, and every wrapped log line fits its width.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/commlink.h"
#include "frontend/mission_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto width = [](std::string_view t) { return 6 * static_cast<int>(t.size()); };
    if (ScenarioTitle(text).empty()) __builtin_trap();
    std::vector<std::string> lines;
    if (ScenarioDescriptionLines(text, lines)) {
        for (const std::string& l : lines) {
            if (l.size() > 255) __builtin_trap();
            int last = -1;
            for (const auto& [x, piece] : scenario_tab_pieces(l, 48, width)) {
                if (x <= last || piece.empty()) __builtin_trap();
                last = x;
            }
        }
    }
    for (const std::string& piece : scenario_title_pieces(text.substr(0, 300), width))
        if (piece.empty() || (piece.size() > 1 && width(piece) + 85 > 600)) __builtin_trap();
    TextLineList out;
    commlink_wrap_entry(text.substr(0, 254), kComLineWidth, width, out);
    for (int i = 0; i < out.Count(); ++i)
        if (width(*out.Nth(i)) > kComLineWidth) __builtin_trap();
    return 0;
}
