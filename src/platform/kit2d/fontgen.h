// Makes ".fgf" bitmap fonts from TrueType fonts with FreeType (for the data builder and the
// mkfgf tool).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit2d/fgf.h"

namespace plat {

struct FgfGenOptions {
    int bits = 1;     // 1: hinted on/off pixels; 8: antialiased coverage
    int first = 32;   // first character code (taken as a Unicode code point)
    int last = 126;   // last character code, at most 255
};

// Renders a TrueType font file at a pixel size (the em size, 4..200) into a bitmap font.
// False, with the reason in error, when the font cannot be read or an option is out of range.
// Characters the TrueType font lacks get advance and width 0.
bool fgf_generate(const std::string& ttf_path, int pixel_size, const FgfGenOptions& options, FgfFont& out,
                  std::string* error = nullptr);

}  // namespace plat
