// The arithmetic of the display settings and animation playback, apart from the view: the screen
// grid's steps and ruler ticks, the Ctrl+G cycle, the playback rates, frame stepping and the sky
// box file rule.
#pragma once

#include <string>

// Device-space distances between the screen grid's lines: 2 / (unit factor x world length) x grid
// size, for the world width and height the viewport covers at the origin's depth.
struct GridSteps {
    float x = 0.0f, y = 0.0f;
};
GridSteps screen_grid_steps(float worldWidth, float worldHeight, float unitFactor, int sizeX, int sizeY);
// Length (device units) of ruler tick k counted from 0 at the edge: 0.2 every tenth, 0.1 every
// fifth, else 0.05.
float ruler_tick_length(int k);
// Ctrl+G: off -> lines (type 0) -> ruler (type 1) -> off.
void screen_grid_cycle(bool& on, int& type);

// The playback rate a View > Playback command sets (1, 2, 0.5, 0.25, 0.1); 0 for another command.
float playback_rate_of_command(int id);
// The five Playback rate commands in menu order.
constexpr int kPlaybackCommands[] = {32826, 32827, 32831, 32828, 32829};

// Next Frame and Previous Frame: the frame one step on (while below count - 1) or back (while
// above 0); the same frame at either end.
int animation_next_frame(int frame, int count);
int animation_previous_frame(int frame);

// Load Skybox: the chosen path in lower case must hold "_fr." (the front face); prefix is the
// lower-case path before it and extension the part from the last '.' on. False when either is
// missing.
bool skybox_name_parts(const std::string& path, std::string& prefix, std::string& extension);
// The message of a sky box that cannot be loaded.
std::string skybox_failure_text(const std::string& path);
