// Text output on any surface that can be locked: the text context of back ends without a text
// path of their own. Fonts are plat::Font handles; text without a font is drawn in fixed cells
// of 8 x 16 pixels (a filled box per character other than a space). The surface is locked at the
// first draw and unlocked when the context is released.
#pragma once

#include "platform/d3d/d3d.h"

namespace plat {

constexpr int32_t kPlainTextCellWidth = 8;
constexpr int32_t kPlainTextCellHeight = 16;

// A text context drawing on target (which it keeps referenced).
d3d::Result font_text_context(d3d::Surface* target, d3d::TextContext** out);

}  // namespace plat
