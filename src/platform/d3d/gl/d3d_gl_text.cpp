// Text output of the OpenGL back end: plat::Font glyphs drawn through the device that renders
// to the surface. A text style's font is a `const plat::Font*` (the engine's font handle);
// texts without one use the driver's fallback face (DejaVu Sans at 14 pixels), loaded on the
// first such text and freed with the driver.
#include <memory>

#include "platform/d3d/gl/gl_objects.h"
#include "platform/font.h"

namespace plat::d3d::gl {
namespace {

constexpr const char* kFallbackFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kFallbackFontHeight = 14;

class GlTextContext final : public TextContext {
public:
    GlTextContext(ContextPtr ctx, GlSurface* s) : ctx_(std::move(ctx)), surface_(s) { surface_->AddRef(); }
    ~GlTextContext() override { surface_->Release(); }

    int32_t Ascent(const void* font) override {
        const Font* f = pick(font);
        return f ? f->ascent() : 0;
    }
    int32_t Extent(const void* font, std::string_view text, int32_t extra) override {
        const Font* f = pick(font);
        return f ? f->measure(text, extra).width : 0;
    }
    Result Draw(int32_t x, int32_t y, std::string_view text, const TextStyle& style, const Rect& clip) override {
        // Drawing only fills the font's own texture cache, so the engine's handle stays const.
        Font* f = const_cast<Font*>(pick(style.font));
        if (!f || !ctx_->driver) return kErrGeneric;
        Device* device = device_on_surface();
        if (!device) return kErrNotFound;
        const ClipBox box{clip.left, clip.top, clip.right, clip.bottom};
        Font::DrawOptions o;
        o.extra = style.extra;
        o.clip = &box;
        o.opaque = style.opaque;
        o.background = style.background;
        return f->draw(*ctx_->driver, *device, text, x, y, style.color, o);
    }

private:
    const Font* pick(const void* font) const {
        if (font) return static_cast<const Font*>(font);
        if (!ctx_->fallback_font) return nullptr;
        if (!*ctx_->fallback_font && !ctx_->fallback_tried) {
            ctx_->fallback_tried = true;
            *ctx_->fallback_font = load_fallback_font();
        }
        return ctx_->fallback_font->get();
    }
    Device* device_on_surface() const {
        for (Device* d : ctx_->devices) {
            Surface* target = nullptr;
            if (d->GetRenderTarget(&target) != kOk || !target) continue;
            const bool here = target == surface_;
            target->Release();
            if (here) return d;
        }
        return nullptr;
    }

    ContextPtr ctx_;
    GlSurface* surface_;
};

}  // namespace

std::unique_ptr<Font> load_fallback_font() { return Font::load(kFallbackFontPath, kFallbackFontHeight); }

Result GlSurface::GetTextContext(TextContext** out) {
    if (!out) return kErrInvalidParams;
    *out = nullptr;
    if (kind_ != Kind::Target) return kErrUnsupported;
    *out = new GlTextContext(ctx_, this);
    return kOk;
}

}  // namespace plat::d3d::gl
