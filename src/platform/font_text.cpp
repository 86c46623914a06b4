/*
 * Draws text by blending its pixels straight into the memory of a surface. font_text_context
 * checks its arguments and hands out a LockedTextContext, which holds a reference to the surface.
 * The first Draw reads the surface's format and size and takes the lock; later draws reuse both,
 * and the destructor gives back lock and reference. Glyph pixels, plain boxes and opaque
 * backgrounds all end in blend, which clips and mixes one pixel at a time.
 */
#include "platform/font_text.h"

#include <algorithm>
#include <string>

#include "platform/font.h"

namespace plat {

namespace {

class LockedTextContext final : public d3d::TextContext {
public:
    explicit LockedTextContext(d3d::Surface* s) : surface_(s) { surface_->AddRef(); }
    ~LockedTextContext() override {
        if (locked_) surface_->Unlock();
        surface_->Release();
    }
    int32_t Ascent(const void* font) override {
        return font ? static_cast<const Font*>(font)->ascent() : kPlainTextCellHeight * 3 / 4;
    }
    int32_t Extent(const void* font, std::string_view text, int32_t extra) override {
        if (font) return static_cast<const Font*>(font)->measure(text, extra).width;
        return static_cast<int32_t>(text.size()) * (kPlainTextCellWidth + extra);
    }
    d3d::Result Draw(int32_t x, int32_t y, std::string_view text, const d3d::TextStyle& style, const d3d::Rect& clip) override {
        // The description and the lock are fetched once. locked_ is set last, so a draw that fails
        // here leaves nothing to unlock and the next one tries again.
        if (!locked_) {
            d3d::Result r = surface_->GetDesc(desc_);
            if (d3d::failed(r)) return r;
            if (desc_.pixel_format.bit_count != 16 && desc_.pixel_format.bit_count != 32) return d3d::kErrInvalidPixelFormat;
            r = surface_->Lock(nullptr, lock_, d3d::kLockWait);
            if (d3d::failed(r)) return r;
            locked_ = true;
        }
        // The caller's clip is cut down to the surface, because blend computes addresses from px
        // and py with no test but this box.
        d3d::Rect box = clip;
        box.left = std::max(box.left, 0);
        box.top = std::max(box.top, 0);
        box.right = std::min(box.right, static_cast<int32_t>(desc_.width));
        box.bottom = std::min(box.bottom, static_cast<int32_t>(desc_.height));
        if (box.left >= box.right || box.top >= box.bottom) return d3d::kOk;
        const auto* font = static_cast<const Font*>(style.font);
        const int32_t width = Extent(font, text, style.extra);
        const int32_t height = font ? font->ascent() + font->descent() : kPlainTextCellHeight;
        // The background goes in first at full coverage, over the measured width and the whole
        // cell height, so that partly covered glyph edges then mix with it.
        if (style.opaque)
            for (int32_t py = y; py < y + height; ++py)
                for (int32_t px = x; px < x + width; ++px) blend(px, py, style.background, 255, box);
        if (font) {
            font->rasterise(text, style.extra, [&](int gx, int gy, uint8_t c) { blend(x + gx, y + gy, style.color, c, box); });
        } else {
            // With extra = 2 the step is 10, so the third character starts at x + 20. Spaces paint
            // nothing but still take their step, since the position comes from the index.
            const int32_t step = kPlainTextCellWidth + style.extra;
            for (size_t i = 0; i < text.size(); ++i) {
                if (text[i] == ' ') continue;
                const int32_t left = x + static_cast<int32_t>(i) * step;
                for (int32_t py = y; py < y + kPlainTextCellHeight; ++py)
                    for (int32_t px = left; px < left + kPlainTextCellWidth; ++px) blend(px, py, style.color, 255, box);
            }
        }
        return d3d::kOk;
    }

private:
    // Blends argb over the pixel at coverage c (0..255), inside box only.
    void blend(int32_t px, int32_t py, uint32_t argb, uint32_t c, const d3d::Rect& box) {
        if (px < box.left || px >= box.right || py < box.top || py >= box.bottom) return;
        const d3d::PixelFormat& f = desc_.pixel_format;
        auto* row = static_cast<uint8_t*>(lock_.bits) + static_cast<ptrdiff_t>(py) * lock_.pitch;
        const uint32_t bpp = d3d::bytes_per_pixel(f);
        uint8_t* p = row + static_cast<size_t>(px) * bpp;
        uint32_t old = 0;
        for (uint32_t i = 0; i < bpp; ++i) old |= static_cast<uint32_t>(p[i]) << (8 * i);
        const uint32_t under = d3d::unpack_pixel(f, old);
        // Coverage weighs each colour channel: 200 over 100 at c = 128 gives (200 * 128 + 100 *
        // 127) / 255 = 150. The top byte of argb is ignored and the result is stored as opaque.
        uint32_t mixed = 0xFF000000u;
        for (int sh = 0; sh < 24; sh += 8) {
            const uint32_t a = (argb >> sh) & 0xFF, b = (under >> sh) & 0xFF;
            mixed |= ((a * c + b * (255 - c)) / 255) << sh;
        }
        const uint32_t v = d3d::pack_pixel(f, mixed);
        for (uint32_t i = 0; i < bpp; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    }

    d3d::Surface* surface_;
    d3d::SurfaceDesc desc_;
    d3d::LockedRect lock_;
    bool locked_ = false;
};

}  // namespace

d3d::Result font_text_context(d3d::Surface* target, d3d::TextContext** out) {
    // *out is cleared before the target is checked, so a caller with a null target gets a null
    // context along with the error.
    if (!out) return d3d::kErrInvalidParams;
    *out = nullptr;
    if (!target) return d3d::kErrInvalidParams;
    *out = new LockedTextContext(target);
    return d3d::kOk;
}

}  // namespace plat
