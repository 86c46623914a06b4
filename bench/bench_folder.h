// The game folder a bench runs in: KVL_GAME_DIR when set, else the first of build-rel/game and
// build-test/game (from the working folder) that holds kvlsetup.ini.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/fs.h"

namespace bench_game {

inline std::string game_folder() {
    if (const char* dir = std::getenv("KVL_GAME_DIR"); dir && *dir) return dir;
    for (const char* dir : {"build-rel/game", "build-test/game"})
        if (plat::fs_exists(std::string(dir) + "/kvlsetup.ini")) return dir;
    return "build-rel/game";
}

}  // namespace bench_game
