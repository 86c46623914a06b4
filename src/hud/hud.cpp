#include "hud/hud.h"

#include "controls/menu_driver.h"

void tacops_draw(int32_t) {
    MenuViewKey = 32;
    const uint8_t hidden = HideCockpit;
    HideCockpit = 0;
    menu_frame_gate();
    HideCockpit = hidden;
}

void tacops_enter(int) {
    ViewState = 32;
    LastMenuViewKey = -1;
}

void animate_init() {}
