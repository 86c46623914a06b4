#include "frontend/frontend.h"

#include "player/assetmgr.h"
#include "player/player.h"
#include "shell/game_exit.h"
#include "shell/mainloop.h"
#include "shell/winmain.h"

void frontend_enter(uint16_t screen) {
    game_log_printf("frontend_enter(%d): management screens not built\n", screen);
    if (screen == 26 || screen == 27) {
        if (!gamer) {
            GameExit fatal;
            if (!player_record_create(player_library(), &fatal)) throw fatal;
        }
        ActiveScreen = kScreenFlight;
        return;
    }
    ActiveScreen = screen == kScreenOptions ? kScreenQuit : kScreenFlight;
}
