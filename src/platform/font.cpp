/*
 * Turns a TrueType font into one texture holding the glyphs of a 256-character set, and draws text
 * from it as clipped quads. The loaders differ only in where the bytes come from and how the size
 * is stated; they all end in make, which does all the FreeType work and closes the library again,
 * so a finished font keeps plain metrics and an 8-bit coverage atlas. Measuring needs those
 * metrics alone. Drawing first has make_texture upload the atlas if this driver has no copy yet,
 * then walks the string with a pen that moves by the same amounts as measuring counts.
 */
#include "platform/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/d3d/overlay.h"
#include "platform/file_read.h"
#include "platform/fs.h"

namespace plat {
namespace {

namespace d3d = plat::d3d;

constexpr int kAtlasWidth = 512;

// Leaves out the control codes 0 to 31 and 127 to 159, which therefore never become present.
bool has_glyph_slot(int c) { return (c >= 32 && c < 127) || c >= 160; }

// Both passes of draw use the same arguments, texture first and diffuse second, so the operation
// alone decides whether the texture counts.
void set_stage0(d3d::Device& dev, uint32_t colour_op, uint32_t alpha_op) {
    using TS = d3d::TextureStageState;
    dev.SetTextureStageState(0, TS::ColorOp, colour_op);
    dev.SetTextureStageState(0, TS::ColorArg1, d3d::kTaTexture);
    dev.SetTextureStageState(0, TS::ColorArg2, d3d::kTaDiffuse);
    dev.SetTextureStageState(0, TS::AlphaOp, alpha_op);
    dev.SetTextureStageState(0, TS::AlphaArg1, d3d::kTaTexture);
    dev.SetTextureStageState(0, TS::AlphaArg2, d3d::kTaDiffuse);
}

}  // namespace

// The size counts as the em here; the zero cell height is what makes make skip its cell
// conversion.
std::unique_ptr<Font> Font::load(std::string_view path, int pixel_height, std::string* error) {
    return load_sized(path, Size{pixel_height, 0, 0}, error);
}

std::unique_ptr<Font> Font::load_cell(std::string_view path, int cell_height, int average_width, std::string* error) {
    return load_sized(path, Size{0, cell_height, average_width}, error);
}

std::unique_ptr<Font> Font::load_sized(std::string_view path, const Size& size, std::string* error) {
    std::vector<uint8_t> bytes;
    std::string why;
    // A missing file gets its own wording; other failures carry the reader's reason after the
    // path.
    if (const FileRead read = fs_read_plain_file(path, kFontFileLimit, bytes, &why); read != FileRead::ok) {
        if (error)
            *error = read == FileRead::missing ? "cannot open font file " + std::string(path) : std::string(path) + ": " + why;
        return nullptr;
    }
    std::string e;
    auto font = make(std::move(bytes), size, &e);
    if (!font && error) *error = std::string(path) + ": " + e;
    return font;
}

std::unique_ptr<Font> Font::load_memory(std::vector<uint8_t> bytes, int pixel_height, std::string* error) {
    return make(std::move(bytes), Size{pixel_height, 0, 0}, error);
}

std::unique_ptr<Font> Font::load_memory_cell(std::vector<uint8_t> bytes, int cell_height, int average_width,
                                             std::string* error) {
    return make(std::move(bytes), Size{0, cell_height, average_width}, error);
}

// Returns null with the reason in error, closing whatever FreeType objects are open by then. The
// bytes are taken by value because a memory face reads from the caller's buffer without copying
// it, so they must outlive the face.
std::unique_ptr<Font> Font::make(std::vector<uint8_t> bytes, const Size& size, std::string* error) {
    auto fail = [&](const char* why) -> std::unique_ptr<Font> {
        if (error) *error = why;
        return nullptr;
    };
    // The em wins when both are given. An average width of 0 is allowed and means the font's
    // natural proportions.
    const int asked = size.em > 0 ? size.em : size.cell;
    if (asked < 1 || asked > 256 || size.average_width < 0 || size.average_width > 256)
        return fail("font height out of range");
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return fail("cannot start FreeType");
    FT_Face face = nullptr;
    if (bytes.empty() ||
        FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) {
        FT_Done_FreeType(lib);
        return fail("not a font file FreeType can read");
    }
    // A cell height asks for the em that makes ascent and descent that tall; an average width
    // narrows or widens the glyphs so that the font's average character is that wide (as a
    // Windows font of that height and width is made).
    double em_y = size.em, em_x = 0;
    if (size.em <= 0) {
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        const double units = face->units_per_EM > 0 ? face->units_per_EM : 2048.0;
        // Without a usable OS/2 table the face's own ascender and descender serve; the descender
        // is normally negative, so subtracting it adds its depth.
        double cell_units = os2 && os2->usWinAscent + os2->usWinDescent > 0 ? os2->usWinAscent + os2->usWinDescent
                                                                            : face->ascender - face->descender;
        if (cell_units <= 0) cell_units = units;
        // With 2048 units to the em, ascent plus descent of 2400 and a cell of 20, the em comes to
        // 20 * 2048 / 2400, about 17.07 pixels.
        em_y = size.cell * units / cell_units;
        if (size.average_width > 0 && os2 && os2->xAvgCharWidth > 0)
            em_x = size.average_width * units / os2->xAvgCharWidth;
    }
    // FreeType sizes are in 64ths; adding a half rounds to the nearest, so 17.07 becomes 1092.
    const auto f26 = [](double v) { return static_cast<FT_F26Dot6>(v * 64.0 + 0.5); };
    // At 72 dots per inch a point is a pixel, so the sizes are pixel sizes. A width of 0 tells
    // FreeType to use the height for both.
    if (FT_Set_Char_Size(face, em_x > 0 ? f26(em_x) : 0, f26(em_y), 72, 72) != 0) {
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
        return fail("the font has no size of that height");
    }
    std::unique_ptr<Font> font(new Font());
    font->pixel_height_ = asked;
    // Ascent and descent round up to whole pixels so that the line is not too short: a descender
    // of -272 (4.25 pixels) gives (272 + 63) >> 6 = 5.
    font->ascent_ = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    font->descent_ = static_cast<int>((-face->size->metrics.descender + 63) >> 6);

    // Render every glyph, then pack them into rows of the atlas.
    struct Bitmap {
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
    };
    // The glyphs are kept aside because the atlas height is known only after packing, and FreeType
    // reuses its glyph slot on the next load.
    std::vector<Bitmap> bitmaps(256);
    for (int c = 0; c < 256; ++c) {
        if (!has_glyph_slot(c)) continue;
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));  // Latin-1 = Unicode here
        // Index 0 is the font's missing-glyph shape, so such characters stay absent. The space is
        // let through regardless, as text needs its advance.
        if (index == 0 && c != 32) continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        Glyph& gl = font->glyphs_[c];
        gl.present = true;
        // The advance rounds to the nearest pixel: 480 (7.5 pixels) becomes 8.
        gl.advance = static_cast<int>((g->advance.x + 32) >> 6);
        gl.left = g->bitmap_left;
        gl.top = g->bitmap_top;
        Bitmap& b = bitmaps[static_cast<size_t>(c)];
        b.w = static_cast<int>(g->bitmap.width);
        b.h = static_cast<int>(g->bitmap.rows);
        // The copy is packed with no padding between rows, while the source rows are stepped by
        // FreeType's pitch, which may be wider.
        b.pixels.resize(static_cast<size_t>(b.w) * b.h);
        // A glyph may have rows but no width (or the reverse): then there are no pixels to copy.
        for (int y = 0; !b.pixels.empty() && y < b.h; ++y)
            std::memcpy(&b.pixels[static_cast<size_t>(y) * b.w], g->bitmap.buffer + static_cast<ptrdiff_t>(y) * g->bitmap.pitch,
                        static_cast<size_t>(b.w));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    // Packing runs left to right in rows as tall as their tallest glyph, starting at 1 so that the
    // first column and row stay blank.
    int x = 1, y = 1, row_h = 0;
    for (int c = 0; c < 256; ++c) {
        Glyph& g = font->glyphs_[c];
        const Bitmap& b = bitmaps[static_cast<size_t>(c)];
        // A glyph without pixels, such as a space, takes no room here but keeps its advance.
        if (!g.present || b.w == 0 || b.h == 0) continue;
        if (b.w + 2 > kAtlasWidth) return fail("glyphs too large for the atlas");
        // A blank column must remain at the right edge: a glyph 20 wide still fits at x = 491 (491
        // + 21 = 512), but at 492 it starts a new row.
        if (x + b.w + 1 > kAtlasWidth) {
            x = 1;
            y += row_h + 1;
            row_h = 0;
        }
        g.x = x;
        g.y = y;
        g.w = b.w;
        g.h = b.h;
        x += b.w + 1;  // one empty column between glyphs
        row_h = std::max(row_h, b.h);
    }
    font->atlas_w_ = kAtlasWidth;
    font->atlas_h_ = y + row_h + 1;
    // Zero coverage everywhere first, so the gaps between glyphs are transparent.
    font->atlas_.assign(static_cast<size_t>(font->atlas_w_) * font->atlas_h_, 0);
    for (int c = 0; c < 256; ++c) {
        const Glyph& g = font->glyphs_[c];
        const Bitmap& b = bitmaps[static_cast<size_t>(c)];
        for (int row = 0; row < g.h; ++row)
            std::memcpy(&font->atlas_[static_cast<size_t>(g.y + row) * font->atlas_w_ + g.x], &b.pixels[static_cast<size_t>(row) * b.w],
                        static_cast<size_t>(g.w));
    }
    return font;
}

Font::~Font() {
    if (texture_) texture_->Release();
}

int Font::advance(uint8_t c) const { return glyphs_[c].present ? glyphs_[c].advance : 0; }

// The extra space is added after each character, the last one and absent ones included: advances 7
// and 6 with an extra of 1 measure 15. The cast keeps bytes above 127 from becoming negative
// indexes.
TextExtent Font::measure(std::string_view text, int extra) const {
    TextExtent e;
    for (char ch : text) e.width += advance(static_cast<uint8_t>(ch)) + extra;
    e.height = ascent_ + descent_;
    return e;
}

// One texture is kept, for one driver; drawing with another driver releases it and uploads the
// atlas again. The member is set only after the pixels are in, so a failed attempt leaves it null
// and the next draw tries again.
d3d::Result Font::make_texture(d3d::Driver& driver) {
    if (texture_ && texture_driver_ == &driver) return d3d::kOk;
    if (texture_) texture_->Release();
    texture_ = nullptr;
    d3d::SurfaceDesc desc;
    desc.width = static_cast<uint32_t>(atlas_w_);
    desc.height = static_cast<uint32_t>(atlas_h_);
    desc.caps = d3d::kCapsTexture;
    desc.has_pixel_format = true;
    desc.pixel_format = d3d::rgb_format(32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF);
    d3d::Surface* s = nullptr;
    d3d::Result r = driver.CreateSurface(desc, &s);
    if (d3d::failed(r)) return r;
    d3d::LockedRect lr;
    r = s->Lock(nullptr, lr, d3d::kLockWait | d3d::kLockWriteOnly);
    if (d3d::failed(r)) {
        s->Release();
        return r;
    }
    // Coverage goes into the alpha byte over white, so 0x80 becomes 0x80FFFFFF and modulating with
    // the vertex colour yields the text colour at partial alpha. Rows are stepped by the surface's
    // pitch, in bytes.
    for (int y = 0; y < atlas_h_; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + static_cast<ptrdiff_t>(y) * lr.pitch);
        for (int x = 0; x < atlas_w_; ++x)
            row[x] = static_cast<uint32_t>(atlas_[static_cast<size_t>(y) * atlas_w_ + x]) << 24 | 0x00FFFFFFu;
    }
    s->Unlock();
    texture_ = s;
    texture_driver_ = &driver;
    return d3d::kOk;
}

// The point x, y is the top left of the line, not the baseline. Quads for the whole string are
// gathered first, then drawn in at most two calls, backgrounds before glyphs, so that no cell
// paints over a neighbouring glyph that reaches into it.
d3d::Result Font::draw(d3d::Driver& driver, d3d::Device& device, std::string_view text, int x, int y, uint32_t argb,
                       const DrawOptions& o) {
    d3d::Result r = make_texture(driver);
    if (d3d::failed(r)) return r;

    // The clip box, within the target.
    ClipBox box{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
    if (o.clip) box = *o.clip;
    if (box.right <= box.left || box.bottom <= box.top) return d3d::kOk;

    const float aw = static_cast<float>(atlas_w_), ah = static_cast<float>(atlas_h_);
    std::vector<d3d::TLVertex> glyph_quads, cell_quads;
    const int baseline = y + ascent_;
    int pen = x;
    // Trims the rectangle in place and returns false when nothing of it is left.
    const auto clip_rect = [&](int& x0, int& y0, int& x1, int& y1) {
        x0 = std::max(x0, box.left);
        y0 = std::max(y0, box.top);
        x1 = std::min(x1, box.right);
        y1 = std::min(y1, box.bottom);
        return x1 > x0 && y1 > y0;
    };
    for (char ch : text) {
        const Glyph& g = glyphs_[static_cast<uint8_t>(ch)];
        if (!g.present) {  // no glyph: the extra space only, as measure counts it
            pen += o.extra;
            continue;
        }
        if (o.opaque) {
            // The cell spans the advance and the extra space, so the backgrounds of neighbouring
            // glyphs meet without a gap.
            int cx0 = pen, cy0 = y, cx1 = pen + g.advance + o.extra, cy1 = y + ascent_ + descent_;
            if (clip_rect(cx0, cy0, cx1, cy1))
                d3d::add_pixel_quad(cell_quads, static_cast<float>(cx0), static_cast<float>(cy0), static_cast<float>(cx1),
                         static_cast<float>(cy1), 0, 0, 0, 0, o.background);
        }
        if (g.w > 0) {
            const int gx0 = pen + g.left, gy0 = baseline - g.top;
            int x0 = gx0, y0 = gy0, x1 = gx0 + g.w, y1 = gy0 + g.h;
            if (clip_rect(x0, y0, x1, y1)) {
                // Texture coordinates move by as many texels as pixels were cut, so a clipped
                // glyph is not squeezed: with g.x = 40, a width of 8 and 3 pixels cut at the left,
                // u runs from 43/512 to 48/512.
                const float u0 = static_cast<float>(g.x + (x0 - gx0)) / aw, v0 = static_cast<float>(g.y + (y0 - gy0)) / ah;
                const float u1 = static_cast<float>(g.x + (x1 - gx0)) / aw, v1 = static_cast<float>(g.y + (y1 - gy0)) / ah;
                d3d::add_pixel_quad(glyph_quads, static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                         static_cast<float>(y1), u0, v0, u1, v1, argb);
            }
        }
        pen += g.advance + o.extra;
    }
    if (glyph_quads.empty() && cell_quads.empty()) return d3d::kOk;

    const bool opened = device.BeginScene() == d3d::kOk;  // kErrInScene: the caller's scene is open
    {
        // The inner block ends the saver's life before EndScene, while the scene is still open.
        d3d::StateSaver saved(device);
        saved.set_overlay_states();
        if (!cell_quads.empty()) {
            set_stage0(device, d3d::kTopSelectArg2, d3d::kTopSelectArg2);  // the diffuse colour alone
            device.SetTexture(0, nullptr);
            const d3d::Result rr = device.DrawPrimitive(d3d::PrimitiveType::TriangleList, d3d::kFvfTLVertex,
                                                        cell_quads.data(), static_cast<uint32_t>(cell_quads.size()), 0);
            if (d3d::failed(rr)) r = rr;
        }
        if (!glyph_quads.empty()) {
            set_stage0(device, d3d::kTopModulate, d3d::kTopModulate);
            device.SetTexture(0, texture_);
            const d3d::Result rr = device.DrawPrimitive(d3d::PrimitiveType::TriangleList, d3d::kFvfTLVertex,
                                                        glyph_quads.data(), static_cast<uint32_t>(glyph_quads.size()), 0);
            // A failure of the background pass is the one reported, even if this pass fails too.
            if (d3d::failed(rr) && !d3d::failed(r)) r = rr;
        }
    }
    if (opened) device.EndScene();
    return r;
}

}  // namespace plat
