#include "core/options.h"

#include <strings.h>

#include <cstdlib>

GameOptions Options;
int32_t ResourcesLoaded = 0;
int32_t ShutdownDone = 0;
int32_t LibraryHandles[5] = {};
const char* const kLibraryNames[5] = {"RESLIB1A.RES", "RESLIB2.RES", "RESLIB3.RES", "RESLIB4.RES", "RESLIB5A.RES"};

GameOptions options_parse(int argc, char** argv) {
    GameOptions o;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!a || (a[0] != '/' && a[0] != '-')) continue;
        if (strcasecmp(a + 1, "cheat") == 0) continue;
        for (const char* p = a + 1; *p;) {
            const char c = *p++;
            const char* num = p;
            char* end = nullptr;
            const long value = std::strtol(num, &end, 10);
            const bool has_number = end != num;
            switch (c) {
            case 'A': case 'a': o.terrain_assist = !o.terrain_assist; break;
            case 'C': case 'c':
                if (has_number) o.return_to_space_altitude = static_cast<float>(value * 0.3048);
                break;
            case 'F': case 'f': if (has_number) o.fog_mode = static_cast<int32_t>(value); break;
            case 'I': case 'i': o.invulnerable = true; break;
            case 'J': o.jink = !o.jink; break;
            case 'L': case 'l':
                if (*p == '?') {
                    o.list_languages = true;
                    ++p;
                } else if (has_number) {
                    o.language = static_cast<int32_t>(value);
                }
                break;
            case 'N': case 'n': o.skip_intro = true; break;
            case 'Q': case 'q': o.quiet_world = true; break;
            case 'R': case 'r': o.skip_menu = true; break;
            case 'X': case 'x':
                if (has_number) o.sound_mode = (value == 0 || value == 2 || value == 3) ? static_cast<int32_t>(value) : 1;
                break;
            case 'Y': case 'y': o.invert_pitch = true; break;
            case 's': o.interactive = false; break;
            default: break;
            }
            // Digits after a letter belong to it.
            if (has_number && end) p = end;
        }
    }
    return o;
}
