// Fuzz target: the flight saved game reader over a small world (four regions, the player's
// fighter). A file the reader takes is written again, and that image must read back and write
// the same bytes once more. The check that reads a file through without the world agrees with
// the reader on every input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "core/game_exit.h"
#include "core/game_log.h"
#include "shell/savegame.h"
#include "support/savegame_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* sink = std::fopen("/dev/null", "w");
    static testsupport::SaveGameWorld* world = new testsupport::SaveGameWorld;
    game_log_set(sink, 3);
    savegame_blocked() = false;
    // The check before a restore agrees with the reader: it refuses no file the reader takes,
    // and takes none the reader ends the game over.
    std::string why;
    const bool checked = savegame_check(std::span<const uint8_t>(data, size), &why);
    if (!checked && why.empty()) __builtin_trap();
    bool read = false, ended = false;
    try {
        read = world->reload(std::vector<uint8_t>(data, data + size));
    } catch (const GameExit& e) {
        if (e.exit_code != 1) __builtin_trap();
        // An event's wing generator is the scenario's: only the restore into its world judges it.
        ended = e.message.find("out of bounds index") == std::string::npos;
    }
    if ((read && !checked) || (ended && checked)) __builtin_trap();
    if (read) {
        // What the writer makes of it, the reader takes whole.
        savegame_blocked() = false;
        const std::vector<uint8_t> first = savegame_image();
        try {
            if (!world->reload(first)) __builtin_trap();
        } catch (const GameExit&) {
            __builtin_trap();
        }
        if (savegame_image() != first) __builtin_trap();
    }
    world->empty();
    return 0;
}
