// Music files for the streamed-buffer and playlist tests: tones made with sox and encoded by lame
// at a constant bit rate without tags, and decodes of them by our own decoder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/mpeg_fixtures.h"

namespace musictest {

// An MP3 file at path: a tone of freq Hz (with a slow sweep so that every second differs),
// mono, 22050 Hz, 32 kbit/s. False when sox or lame fails.
inline bool make_mp3(const std::string& path, double seconds, int freq = 440) {
    const std::string wav = path + ".wav";
    char cmd[512];
    std::snprintf(cmd, sizeof cmd, "sox -n -r 22050 -c 1 -b 16 '%s' synth %.2f sine %d-%d gain -6", wav.c_str(), seconds,
                  freq, freq * 2);
    if (mpegtest::run(cmd) != 0) return false;
    return mpegtest::run("lame --quiet -t --noreplaygain --cbr -b 32 -m m '" + wav + "' '" + path + "'") == 0;
}

// Our decoder's whole output of a file as samples.
inline std::vector<int16_t> decode(const std::string& path) { return mpegtest::our_decode(path); }

}  // namespace musictest
