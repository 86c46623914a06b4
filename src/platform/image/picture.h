// Limits shared by the picture readers (BMP, PCX, TGA). Pictures are outside input: a reader
// refuses a header asking for a side longer than kPictureMaxSide, or for more pixels than the
// file's data can hold, before it allocates anything.
#pragma once

namespace plat {

// Largest width or height a picture reader or writer takes.
constexpr int kPictureMaxSide = 16384;

}  // namespace plat
