// font: TrueType text drawn through the d3d device.
//
// A Font is one TrueType face at one pixel height. Loading renders the glyphs of the 8-bit
// character set (32..126 and 160..255, taken as Latin-1) with FreeType into a coverage atlas;
// the first draw puts the atlas into a device texture (alpha = coverage). Text is drawn as
// pre-transformed quads, one per glyph, pixel for pixel (no filtering), blended over the target
// and clipped to a box. Texts are byte strings; bytes without a glyph advance by nothing.
//
// Positions and boxes are target pixels, y downward; (x, y) is the top-left corner of the text
// cell, whose height is ascent + descent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/d3d/d3d.h"

namespace plat {

struct TextExtent {
    int width = 0;   // pixels from the start of the first cell to the end of the last
    int height = 0;  // ascent + descent
};

// A clip box of target pixels; right and bottom exclusive.
struct ClipBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class Font {
public:
    // Loads a TrueType file (a Windows-style name is resolved as plat::fs resolves it) at a pixel
    // height (the em size, as a font of that height asks for). Null with `error` set on failure.
    static std::unique_ptr<Font> load(std::string_view path, int pixel_height, std::string* error = nullptr);
    // The same from the bytes of a font file.
    static std::unique_ptr<Font> load_memory(std::vector<uint8_t> bytes, int pixel_height,
                                             std::string* error = nullptr);
    // A font as Windows makes one for a cell height (ascent + descent, in pixels) and an average
    // character width in pixels (0: the face's own proportions): the glyphs are scaled across to
    // that average.
    static std::unique_ptr<Font> load_cell(std::string_view path, int cell_height, int average_width,
                                           std::string* error = nullptr);
    static std::unique_ptr<Font> load_memory_cell(std::vector<uint8_t> bytes, int cell_height, int average_width,
                                                  std::string* error = nullptr);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int pixel_height() const { return pixel_height_; }
    int ascent() const { return ascent_; }    // pixels above the baseline
    int descent() const { return descent_; }  // pixels below it
    // Extent of a text; `extra` pixels are added after every character.
    TextExtent measure(std::string_view text, int extra = 0) const;
    // Advance of one character in pixels (0 without a glyph).
    int advance(uint8_t c) const;

    struct DrawOptions {
        int extra = 0;                  // pixels after every character
        const ClipBox* clip = nullptr;  // none: the whole target
        bool opaque = false;            // fill the text cells with `background` first
        uint32_t background = 0xFF000000;
    };
    // Draws text with its cell's top-left corner at (x, y) in colour 0xAARRGGBB. The device's
    // states and stage-0 texture are put back afterwards; a scene is opened (and closed) when
    // none is open. The atlas texture is made with `driver` on first use (and again for
    // another driver). Returns the first failure of the device, else kOk.
    d3d::Result draw(d3d::Driver& driver, d3d::Device& device, std::string_view text, int x, int y,
                     uint32_t argb, const DrawOptions& options);
    d3d::Result draw(d3d::Driver& driver, d3d::Device& device, std::string_view text, int x, int y, uint32_t argb) {
        return draw(driver, device, text, x, y, argb, DrawOptions{});
    }

    // The atlas: one byte of coverage a pixel, atlas_width() bytes a row.
    const std::vector<uint8_t>& atlas() const { return atlas_; }
    int atlas_width() const { return atlas_w_; }
    int atlas_height() const { return atlas_h_; }

private:
    struct Glyph {
        int x = 0, y = 0, w = 0, h = 0;  // place in the atlas
        int left = 0, top = 0;           // bitmap offset from the pen (top: rows above the baseline)
        int advance = 0;
        bool present = false;
    };
    Font() = default;
    struct Size {
        int em = 0;             // pixel height of the em; 0: from the cell height
        int cell = 0;           // ascent + descent in pixels
        int average_width = 0;  // 0: the face's own proportions
    };
    static std::unique_ptr<Font> load_sized(std::string_view path, const Size& size, std::string* error);
    static std::unique_ptr<Font> make(std::vector<uint8_t> bytes, const Size& size, std::string* error);
    d3d::Result make_texture(d3d::Driver& driver);

    int pixel_height_ = 0, ascent_ = 0, descent_ = 0;
    Glyph glyphs_[256];
    std::vector<uint8_t> atlas_;
    int atlas_w_ = 0, atlas_h_ = 0;
    d3d::Surface* texture_ = nullptr;
    d3d::Driver* texture_driver_ = nullptr;
};

}  // namespace plat
