// A drawing surface of the 2D kit for mkdata's pictures, written out as a 24-bit BMP.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/image/bmp.h"
#include "platform/kit2d.h"

// A canvas drawn with the kit, written as a 24-bit BMP.
class Canvas {
public:
    // Draws through a kit the caller owns, which must outlive the canvas. The surface is opened
    // before the erase, so that the erase and the drawing after it land on this surface; a
    // negative handle means none was given, and the constructor throws before the destructor has
    // anything to free.
    Canvas(plat::Kit2d& kit, int width, int height) : kit_(kit), width_(width), height_(height) {
        handle_ = kit_.vb_alloc(width, height);
        if (handle_ < 0) throw std::runtime_error("no canvas");
        kit_.vb_open(handle_);
        kit_.erase();
    }
    ~Canvas() { kit_.vb_free(handle_); }
    // Splits 0xRRGGBB into its three channels: 0x2C5078 gives 44, 80, 120. The bits above the
    // lowest 24 are dropped.
    void colour(uint32_t rgb) { kit_.set_colour(kit_.colour_from_rgb(rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255)); }
    // Corners come as x0, y0, x1, y1, but the kit takes both x values first and then both y
    // values; frame reorders them the same way.
    void fill(int x0, int y0, int x1, int y1, uint32_t rgb) {
        colour(rgb);
        kit_.fill_rect(x0, x1, y0, y1);
    }
    void frame(int x0, int y0, int x1, int y1, uint32_t rgb) {
        colour(rgb);
        kit_.outline_rect(x0, x1, y0, y1);
    }
    void text_at(int centre_x, int row, const std::string& text, uint32_t rgb) {
        colour(rgb);
        kit_.set_justify(plat::HJustify::Centre, plat::VJustify::Top);
        kit_.move_to(centre_x, row);
        kit_.draw_text(text);
    }
    void text_centre(int row, const std::string& text, uint32_t rgb) { text_at(width_ / 2, row, text, rgb); }
    // A tab of a screen's overlay, lit (its page shows) or plain, the caption 10 rows below its top.
    void tab(int left, int top, int right, int bottom, const std::string& caption, bool lit) {
        fill(left, top, right, bottom, lit ? 0x2C5078 : 0x1C3048);
        frame(left, top, right, bottom, lit ? 0xC0E0FF : 0x70A0D0);
        text_at((left + right) / 2, top + 10, caption, 0xE0E8F0);
    }
    // Draws the arrow as a stack of lines from tip to base, with the width used for both axes, so
    // it suits a square canvas. The half length grows by one every two lines: at width 16, i runs
    // from 2 (half 0, the tip) to 13 (half 5, a base from 3 to 13).
    void triangle(int direction, uint32_t rgb) {  // 0 up, 1 down, 2 left, 3 right
        colour(rgb);
        const int n = width_;
        for (int i = 2; i < n - 2; ++i) {
            const int half = (i - 2) / 2;
            const int mid = n / 2;
            switch (direction) {
            case 0: kit_.line(mid - half, i, mid + half, i); break;
            case 1: kit_.line(mid - half, n - 1 - i, mid + half, n - 1 - i); break;
            case 2: kit_.line(i, mid - half, i, mid + half); break;
            default: kit_.line(n - 1 - i, mid - half, n - 1 - i, mid + half); break;
            }
        }
    }
    // Reads the surface back pixel by pixel, row 0 first, turning each value from the kit's own
    // pixel form into RGB for the BMP writer.
    std::vector<uint8_t> bmp() const {
        std::vector<uint32_t> pixels(static_cast<size_t>(width_) * height_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                pixels[static_cast<size_t>(y) * width_ + x] = static_cast<uint32_t>(kit_.rgb_of(
                    static_cast<uint32_t>(kit_.read_pixel(x, y))));
        return plat::bmp_write(width_, height_, pixels.data());
    }

private:
    plat::Kit2d& kit_;
    int width_, height_;
    int handle_ = -1;
};
