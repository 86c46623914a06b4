#include "controls/screen_shot.h"

#include <cstdio>

#include "controls/controls.h"
#include "hud/g2d.h"
#include "platform/fs.h"
#include "core/game_log.h"

int32_t ShotNumber = 0;

namespace {

// A picture the player asked for that could not be saved is named on standard error too: the
// game log is written only while it is open.
void shot_failed(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    game_log_above(0, "%s\n", what);
}

}  // namespace

bool screen_shot_take() {
    bool saved = false;
    if (!plat::fs_make_directory(".\\SHOTS")) {
        shot_failed("Screen shot folder .\\SHOTS could not be created");
    } else {
        for (int n = ShotNumber < 0 ? 0 : ShotNumber; n < 999; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, ".\\SHOTS\\PHOTO%03d.%s", n, "TGA");
            if (plat::fs_exists(name)) continue;
            saved = screenshot_save(name);
            if (saved) {
                game_log_above(0, "Screen shot %s\n", name);
            } else {
                char what[96];
                std::snprintf(what, sizeof what, "Screen shot %s could not be written", name);
                shot_failed(what);
            }
            break;
        }
    }
    key_flush();
    menu_chain_set_open(false);
    return saved;
}
