#include "controls/screen_shot.h"

#include <cstdio>

#include "controls/controls.h"
#include "hud/g2d.h"
#include "platform/fs.h"
#include "core/game_log.h"

int32_t ShotNumber = 0;

bool screen_shot_take() {
    bool saved = false;
    for (int n = ShotNumber < 0 ? 0 : ShotNumber; n < 999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, ".\\SHOTS\\PHOTO%03d.%s", n, "TGA");
        if (plat::fs_exists(name)) continue;
        saved = screenshot_save(name);
        game_log_above(0, saved ? "Screen shot %s\n" : "Screen shot %s could not be written\n", name);
        break;
    }
    key_flush();
    menu_chain_set_open(false);
    return saved;
}
