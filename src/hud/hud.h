// The flight view, tactical map and scenery as the game shell calls them.
//
// Until the cockpit and the scenery land, draw_all draws an empty flight frame: the scene is
// begun, cleared to the background colour, the menus get their frame gate, the queued text is
// drawn and the frame is flipped.
#pragma once

#include <cstdint>

// View state words.
extern int32_t ViewState;        // 0 command craft, 6 fighter, 12 shuttle, 18 other, 31 external, 32 tactical map
extern int32_t HideCockpit;      // nonzero while the cockpit is hidden
extern uint32_t BackgroundColour;

void draw_all();
void frame_clear();
void cockpit_view_select(int direction);
// Saves the current frame under a game file name ('\\' separators, any case); false when it
// cannot be written or there is no renderer.
bool screenshot_save(const char* file_name);
// One frame of the tactical map; stores 32 as the menu view key.
void tacops_draw(int32_t frame_time);
void tacops_enter(int flag);
// Scenery start-up (the log names each step).
void animate_init();
void debris_init();
void stars_init();
void planet_init(int32_t size);
// How many flight frames draw_all has drawn.
int64_t frames_drawn();
