/*
 * Renders a range of character codes from a TrueType file into an FgfFont. The options are
 * checked, the file is read into memory and opened with FreeType at the requested size, and the
 * face's metrics fix the baseline and cell height that the characters share. Each code is then
 * rendered and copied into that cell by copy_bitmap. The caller's font is replaced only when the
 * whole range has succeeded.
 */
#include "platform/kit2d/fontgen.h"

#include <algorithm>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/file_read.h"

namespace plat {
namespace {

bool fail(std::string* error, std::string what) {
    if (error) *error = std::move(what);
    return false;
}

// Owns the library and the face for the length of one generation.
struct FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeType() {
        // The face goes first: FT_Done_FreeType also destroys the library's remaining faces, so
        // the other order would free it twice. The null tests cover an early return before either
        // was made.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Copies a rendered glyph bitmap into the glyph's coverage, cut to the font cell. False when
// the glyph does not fit the file format's fields.
bool copy_bitmap(const FT_GlyphSlot slot, const FgfFont& font, FgfGlyph& g) {
    const FT_Bitmap& bm = slot->bitmap;
    const int rows = static_cast<int>(bm.rows);
    if (bm.width > 255 || slot->bitmap_left < -128 || slot->bitmap_left > 127) return false;
    g.width = static_cast<int>(bm.width);
    g.x_offset = slot->bitmap_left;
    g.coverage.assign(static_cast<size_t>(g.width) * font.height, 0);
    const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    for (int r = 0; r < rows; ++r) {
        // bitmap_top counts rows up from the baseline to the bitmap's top: with baseline 12 and
        // bitmap_top 9, row 0 lands in cell row 3. Rows outside the cell are dropped without
        // failing the glyph.
        int cell_row = font.baseline - slot->bitmap_top + r;
        if (cell_row < 0 || cell_row >= font.height) continue;
        // A negative pitch stores the bottom row first.
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(bm.pitch < 0 ? rows - 1 - r : r) * pitch;
        uint8_t* dst = g.coverage.data() + static_cast<size_t>(cell_row) * g.width;
        for (int x = 0; x < g.width; ++x) {
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
            else
                dst[x] = src[x];
        }
    }
    return true;
}

}  // namespace

bool fgf_generate(const std::string& ttf_path, int pixel_size, const FgfGenOptions& options, FgfFont& out,
                  std::string* error) {
    if (pixel_size < 4 || pixel_size > 200) return fail(error, "pixel size must be 4..200");
    if (options.bits != 1 && options.bits != 8) return fail(error, "bits must be 1 or 8");
    if (options.first < 0 || options.last > 255 || options.first > options.last)
        return fail(error, "character range must lie within 0..255");

    // Read whole through the one reader (a plain file within the fonts' limit, never a pipe), so
    // that a font that cannot be had says why; FreeType then reads it from memory.
    std::vector<uint8_t> bytes;
    std::string why;
    if (read_plain_file(ttf_path, kFontFileLimit, bytes, &why) != FileRead::ok)
        return fail(error, "cannot read font " + ttf_path + ": " + why);
    // Declared after bytes so that it is destroyed first: FreeType doesn't copy the buffer and
    // reads from it while the face is open.
    FreeType ft;
    if (FT_Init_FreeType(&ft.library)) return fail(error, "FreeType could not start");
    if (FT_New_Memory_Face(ft.library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &ft.face))
        return fail(error, "cannot read font " + ttf_path + ": it is not a font FreeType can read");
    if (FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(pixel_size)))
        return fail(error, "font " + ttf_path + " has no size " + std::to_string(pixel_size));

    FgfFont font;
    font.bits = options.bits;
    font.first = options.first;
    font.last = options.last;
    const FT_Size_Metrics& m = ft.face->size->metrics;
    // FreeType gives these in 1/64 pixel, with the descender negative below the baseline. Both
    // round up so that a partly used row is kept: 750 gives 12 rows and -200 gives 4, a cell of
    // 16.
    int ascender = static_cast<int>((m.ascender + 63) >> 6);
    int descender = static_cast<int>((-m.descender + 63) >> 6);
    if (ascender < 1 || descender < 0 || ascender + descender > 255)
        return fail(error, "font " + ttf_path + " at size " + std::to_string(pixel_size) +
                               " does not fit a bitmap font's 255 rows");
    font.baseline = ascender;
    font.height = ascender + descender;

    const FT_Int32 flags = FT_LOAD_RENDER | (options.bits == 1 ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    for (int code = options.first; code <= options.last; ++code) {
        FgfGlyph g;
        FT_UInt index = FT_Get_Char_Index(ft.face, static_cast<FT_ULong>(code));
        // Index 0 means the font lacks the character. Such a code, or a glyph that fails to load,
        // still gets an empty entry, because FgfFont::glyph finds a glyph at its code minus first.
        if (index != 0 && FT_Load_Glyph(ft.face, index, flags) == 0) {
            // Rounds to the nearest pixel: 480 (7.5 pixels) becomes 8, 479 becomes 7.
            long advance = (ft.face->glyph->advance.x + 32) >> 6;
            if (advance < 0 || advance > 255 || !copy_bitmap(ft.face->glyph, font, g))
                return fail(error, "character " + std::to_string(code) + " is too large for a bitmap font at size " +
                                       std::to_string(pixel_size));
            g.advance = static_cast<int>(advance);
        }
        font.glyphs.push_back(std::move(g));
    }
    out = std::move(font);
    return true;
}

}  // namespace plat
