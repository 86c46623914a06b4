// The arithmetic of the display settings and animation playback.
#include "studio/studio_display.h"

#include <cctype>

// Stateless arithmetic for the view: callers own the settings and pass them in, and results come
// back by value or through reference parameters. No function here calls another or needs a prior
// call.
GridSteps screen_grid_steps(float worldWidth, float worldHeight, float unitFactor, int sizeX, int sizeY) {
    GridSteps s;
    s.x = 2.0f / (unitFactor * worldWidth) * static_cast<float>(sizeX);
    s.y = 2.0f / (unitFactor * worldHeight) * static_cast<float>(sizeY);
    return s;
}

// Tens are tested first because they are multiples of five too: 20 gives 0.2, 15 gives 0.1.
float ruler_tick_length(int k) { return k % 10 == 0 ? 0.2f : k % 5 == 0 ? 0.1f : 0.05f; }

void screen_grid_cycle(bool& on, int& type) {
    if (!on) {
        on = true;
        type = 0;
    } else if (type == 0) {
        type = 1;
    } else {
        // type stays 1 here; the next switch-on resets it to 0.
        on = false;
    }
}

float playback_rate_of_command(int id) {
    switch (id) {
    case 32826: return 1.0f;
    case 32827: return 2.0f;
    case 32831: return 0.5f;
    case 32828: return 0.25f;
    case 32829: return 0.1f;
    default: return 0.0f;
    }
}

// With count 0, frame 0 stays put, since 0 < -1 is false.
int animation_next_frame(int frame, int count) { return frame < count - 1 ? frame + 1 : frame; }

int animation_previous_frame(int frame) { return frame > 0 ? frame - 1 : frame; }

bool skybox_name_parts(const std::string& path, std::string& prefix, std::string& extension) {
    std::string lower = path;
    // The cast matters: tolower is undefined for negative char values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t front = lower.find("_fr.");
    const size_t dot = lower.rfind('.');
    // On failure prefix and extension keep their old values.
    if (front == std::string::npos || dot == std::string::npos) return false;
    prefix = lower.substr(0, front);
    extension = lower.substr(dot);
    return true;
}

std::string skybox_failure_text(const std::string& path) { return "Can't load textures with prefix " + path; }
