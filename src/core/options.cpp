/*
 * Turns the command line into one GameOptions value. options_parse walks the arguments, settles
 * the whole-word forms first, then splits the rest into letters and passes each, with the number
 * found for it, to option_letter, which writes the matching field. Bad input does not end the
 * scan: the first unrecognised argument and the first wrongly given one are kept as texts for the
 * caller to act on. Nothing here writes the global Options, so storing the result is up to the
 * caller.
 */
#include "core/options.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

GameOptions Options;
int32_t ResourcesLoaded = 0;
int32_t ShutdownDone = 0;
int32_t LibraryHandles[5] = {};
const char* const kLibraryNames[5] = {"RESLIB1A.RES", "RESLIB2.RES", "RESLIB3.RES", "RESLIB4.RES", "RESLIB5A.RES"};

namespace {

// The letters that take a number.
bool takes_number(char c) { return std::strchr("CcFfLlXxd", c) != nullptr; }

// Applies letter c with its number (has_number false: none given). False for a letter that
// names no option.
bool option_letter(GameOptions& o, char c, bool has_number, long value) {
    // J, s and d match in one case only, so j, S and D count as unknown letters. A and J flip
    // their field, so giving one twice restores the default.
    switch (c) {
    case 'A': case 'a': o.terrain_assist = !o.terrain_assist; return true;
    case 'C': case 'c':
        // Feet become metres: 11000 gives 3352.8, the default. Without a number the letter is
        // accepted and changes nothing.
        if (has_number) o.return_to_space_altitude = static_cast<float>(value * 0.3048);
        return true;
    case 'F': case 'f': if (has_number) o.fog_mode = static_cast<int32_t>(value); return true;
    case 'I': case 'i': o.invulnerable = true; return true;
    case 'J': o.jink = !o.jink; return true;
    case 'L': case 'l':
        if (has_number) {
            // Clamped before the narrowing, so that a huge number stays out of range instead of
            // wrapping round to a valid language.
            o.language = static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
            o.language_given = true;
        }
        return true;
    case 'N': case 'n': o.skip_intro = true; return true;
    case 'Q': case 'q': o.quiet_world = true; return true;
    case 'R': case 'r': o.skip_menu = true; return true;
    case 'X': case 'x':
        if (has_number) o.sound_mode = (value == 0 || value == 2 || value == 3) ? static_cast<int32_t>(value) : 1;
        return true;
    case 'Y': case 'y': o.invert_pitch = true; return true;
    case 's': o.interactive = false; return true;
    case 'W': case 'w': o.windowed = true; return true;
    // The game log's level: the first -d counts (the log opens once).
    case 'd': if (has_number && o.debug_level == 0) o.debug_level = static_cast<int32_t>(std::labs(value)); return true;
    default: return false;
    }
}

}  // namespace

GameOptions options_parse(int argc, char** argv) {
    GameOptions o;
    auto unknown = [&o](const char* a) {
        if (o.unknown.empty()) o.unknown = a;
    };
    auto refuse = [&o](std::string why) {
        if (o.refused.empty()) o.refused = std::move(why);
    };
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!a) continue;
        // The whole words must be matched before the letter loop, which would skip the second dash
        // and reject the h or the v.
        if (std::strcmp(a, "--help") == 0) {
            o.help = true;
            continue;
        }
        if (std::strcmp(a, "--version") == 0) {
            o.version = true;
            continue;
        }
        // Caught before the next test, which would store the empty text in unknown, where it means
        // that nothing was wrong.
        if (a[0] == '\0') {
            refuse("an empty argument ('') names no option");
            continue;
        }
        if (a[0] != '/' && a[0] != '-') {
            unknown(a);
            continue;
        }
        // Compared without regard to case. Read as letters, the word would pass c and then fail at
        // h.
        if (strcasecmp(a + 1, "cheat") == 0) {
            o.cheat = true;
            continue;
        }
        // p moves past each letter, then past its digits, so -d2w sets the log level to 2 and goes
        // on with w.
        for (const char* p = a + 1; *p;) {
            const char c = *p++;
            if (!std::isalpha(static_cast<unsigned char>(c))) continue;  // a sign, a '?', a separator
            if ((c == 'L' || c == 'l') && *p == '?') {
                o.list_languages = true;
                ++p;
                continue;
            }
            char* end = nullptr;
            // strtol leaves end at p when it finds no digits, which tells a missing number from a
            // 0.
            long value = std::strtol(p, &end, 10);
            bool has_number = end != p;
            // "-L 2": the number is the next argument.
            if (!has_number && *p == '\0' && takes_number(c) && i + 1 < argc && argv[i + 1]) {
                const char* next = argv[i + 1];
                if ((c == 'L' || c == 'l') && std::strcmp(next, "?") == 0) {
                    o.list_languages = true;
                    ++i;
                    continue;
                }
                // A language's number may be written with a sign ("-L -1"), to be refused as such.
                const bool sign = (c == 'L' || c == 'l') && (next[0] == '-' || next[0] == '+');
                // The next argument is used up only when it is a number to its last character: -d
                // 2 takes it, while in -d 2x the 2x stays and is judged as an argument of its own.
                if (std::isdigit(static_cast<unsigned char>(next[sign ? 1 : 0]))) {
                    char* next_end = nullptr;
                    value = std::strtol(next, &next_end, 10);
                    if (*next_end == '\0') {
                        has_number = true;
                        ++i;
                    }
                }
            }
            if (!option_letter(o, c, has_number, value)) {
                // The letters before the unknown one have already taken effect; the rest of the
                // argument is dropped.
                unknown(a);
                break;
            }
            // A language is chosen by a whole number: none at all, or one that runs on into
            // other characters, would start the game in a language nobody chose.
            if (c == 'L' || c == 'l') {
                if (!has_number) {
                    const bool empty_next = end == p && *p == '\0' && i + 1 < argc && argv[i + 1] && !*argv[i + 1];
                    if (empty_next) ++i;  // "-L ''": the empty number is this option's
                    refuse(std::string(a) + (empty_next ? " ''" : "") +
                           ": -L takes a language number (1 to 10), or ? to list the languages");
                } else if (end != p && end && std::isalnum(static_cast<unsigned char>(*end))) {
                    // p still points at the digits here, so -L1x is quoted as 1x.
                    refuse(std::string(a) + ": a language number is a whole number (1 to 10), not " + p);
                }
            }
            // Digits after a letter belong to it.
            if (end != p && end) p = end;
        }
    }
    return o;
}

const char* options_usage() {
    return "usage: kvl [options]\n"
           "  -w      windowed\n"
           "  -N      no intro\n"
           "  -R      no main menu: resume the current profile\n"
           "  -d N    game log kvldebug.log at level N\n"
           "  -L?     list the languages the game folder holds\n"
           "  -L N    language N\n"
           "  -A      terrain assist\n"
           "  -X N    sound mode (0, 2 or 3; else 1)\n"
           "  -Y      invert the pitch of flight input\n"
           "  -C N    return-to-space altitude in feet\n"
           "  -F N    fog mode (1 vertex fog, 2 table fog)\n"
           "  -J      no random jinking\n"
           "  -I, -Q  with the game log: hits on the fleet drain only shields; quiet world\n"
           "  -s      server session\n"
           "  /cheat  cheats\n"
           "  --help, --version\n"
           "Letters may be grouped (-NR) and written after / instead of -.\n";
}
