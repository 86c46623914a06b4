// The OpenGL driver and its surfaces.
#include "platform/d3d/gl/d3d_gl.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "platform/d3d/gl/gl_objects.h"
#include "platform/d3d/null/d3d_null.h"
#include "platform/clock.h"
#include "platform/font.h"
#include "platform/pacing.h"

namespace plat::d3d {
namespace gl {

// Does nothing until a context has been stored. GL deletes act on the current context, so this one
// is made current first, and its objects go before the context itself. The check on
// DeleteFramebuffers covers a context whose functions failed to load in create_gl_driver.
Context::~Context() {
    if (!context) return;
    make_current();
    if (white_texture) glDeleteTextures(1, &white_texture);
    if (read_fbo && api.DeleteFramebuffers) api.DeleteFramebuffers(1, &read_fbo);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

// Switching contexts can be costly, so the switch is skipped when this one is already current.
void Context::make_current() const {
    if (SDL_GL_GetCurrentContext() != context) SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
}

namespace {

// What presenting needs to know about one window. It is kept by window and not in Context, so the
// view area and the hook can be set before a driver exists.
struct Presentation {
    Rect area;  // empty: the whole window
    std::function<void(int, int)> hook;
    int64_t shown_ms = -1;  // program clock at the last present, -1 before the first
};

// The map is built on first use. Its nodes stay put when others are added, so the pointer
// present_from holds stays good if the hook registers another window.
std::map<SDL_Window*, Presentation>& presentations() {
    static std::map<SDL_Window*, Presentation> p;
    return p;
}

// Looks up without operator[], so that asking about an unknown window adds no entry.
const Presentation* presentation(SDL_Window* window) {
    auto it = presentations().find(window);
    return it == presentations().end() ? nullptr : &it->second;
}

// The view area of a window clipped to its drawable; the whole drawable when none is set.
Rect view_rect(SDL_Window* window, int dw, int dh) {
    const Presentation* p = presentation(window);
    if (!p || p->area.width() <= 0 || p->area.height() <= 0) return Rect{0, 0, dw, dh};
    Rect r = p->area;
    r.left = std::clamp(r.left, 0, dw);
    // The right edge is held at or beyond the clipped left one, so the width is never negative. In
    // an 800 wide drawable, 700..900 becomes 700..800, and 900..1000 becomes 800..800, an empty
    // area.
    r.right = std::clamp(r.right, r.left, dw);
    r.top = std::clamp(r.top, 0, dh);
    r.bottom = std::clamp(r.bottom, r.top, dh);
    return r;
}

}  // namespace

// Reports the size of the view area, not of the window, so a surface made to this size is
// presented unscaled.
void Context::drawable_size(int& w, int& h) const {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    const Rect r = view_rect(window, dw, dh);
    w = r.width();
    h = r.height();
}

namespace {

template <typename T>
bool load(T& fn, const char* name) {
    fn = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
    return fn != nullptr;
}

// The chain stops at the first name that is not found and leaves the later pointers unset, so a
// false result means the table must not be used.
bool load_api(Api& a) {
    bool ok = load(a.ActiveTexture, "glActiveTexture") && load(a.ClientActiveTexture, "glClientActiveTexture") &&
              load(a.MultiTexCoord2f, "glMultiTexCoord2f");
    ok = ok && load(a.GenFramebuffers, "glGenFramebuffers") && load(a.DeleteFramebuffers, "glDeleteFramebuffers") &&
         load(a.BindFramebuffer, "glBindFramebuffer") && load(a.FramebufferTexture2D, "glFramebufferTexture2D") &&
         load(a.FramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
         load(a.CheckFramebufferStatus, "glCheckFramebufferStatus") &&
         load(a.GenRenderbuffers, "glGenRenderbuffers") && load(a.DeleteRenderbuffers, "glDeleteRenderbuffers") &&
         load(a.BindRenderbuffer, "glBindRenderbuffer") && load(a.RenderbufferStorage, "glRenderbufferStorage") &&
         load(a.BlitFramebuffer, "glBlitFramebuffer");
    return ok;
}

PixelFormat format_32() { return null_format_888(); }

// Any depth other than 16 is treated as 32.
PixelFormat display_format(uint32_t bits) { return bits == 16 ? null_format_565() : format_32(); }

// Accepts plain RGB formats of 16 or 32 bits. Compressed, bump and luminance formats are refused
// even if they carry the RGB flag, and so are 24-bit pixels.
bool is_texture_format(const PixelFormat& f) {
    if (!(f.flags & kPfRgb) || (f.flags & (kPfFourCC | kPfBumpDuDv | kPfBumpLuminance | kPfLuminance))) return false;
    return f.bit_count == 16 || f.bit_count == 32;
}

// Copies between two locked rectangles of any formats, stretching; with a key, source values
// inside it are skipped.
void copy_pixels(const LockedRect& dst, const PixelFormat& df, const Rect& d, const LockedRect& src,
                 const PixelFormat& sf, const Rect& s, const ColorKey* key) {
    // Lock has already moved both bits pointers to the top left of their rectangles, so d and s
    // are used here for their sizes only. Adding their origins would apply the offset twice.
    const uint32_t dbpp = bytes_per_pixel(df), sbpp = bytes_per_pixel(sf);
    const bool same = df == sf;
    const bool unscaled = d.width() == s.width() && d.height() == s.height();
    if (same && unscaled && !key) {
        // Copies row by row because the pitch spans the whole surface while the rectangle may be
        // narrower.
        for (int32_t y = 0; y < d.height(); ++y)
            std::memcpy(static_cast<uint8_t*>(dst.bits) + static_cast<size_t>(y) * dst.pitch,
                        static_cast<const uint8_t*>(src.bits) + static_cast<size_t>(y) * src.pitch,
                        static_cast<size_t>(d.width()) * dbpp);
        return;
    }
    const PixelCodec from(sf), to(df);
    for (int32_t y = 0; y < d.height(); ++y) {
        // Picks the nearest source row, rounding down: 2 rows stretched to 4 are read as 0, 0, 1,
        // 1, and 4 shrunk to 2 as 0, 2. The product is taken in 64 bits so that it can't overflow.
        // The division needs a height above zero, which Blt checks.
        const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y) * s.height() / d.height());
        auto* drow = static_cast<uint8_t*>(dst.bits) + static_cast<size_t>(y) * dst.pitch;
        const auto* srow = static_cast<const uint8_t*>(src.bits) + static_cast<size_t>(sy) * src.pitch;
        for (int32_t x = 0; x < d.width(); ++x) {
            const int32_t sx = unscaled ? x : static_cast<int32_t>(static_cast<int64_t>(x) * s.width() / d.width());
            // Cleared for each pixel because a 16-bit format fills only two of the four bytes, and
            // the rest would otherwise spoil the key comparison.
            uint32_t v = 0;
            std::memcpy(&v, srow + sx * sbpp, sbpp);
            // The key is compared with the raw source value, before any conversion, and both ends
            // of its range count. A skipped pixel leaves the destination as it was.
            if (key && v >= key->low && v <= key->high) continue;
            if (!same) v = to.pack(from.unpack(v));
            std::memcpy(drow + x * dbpp, &v, dbpp);
        }
    }
}

}  // namespace

// --- GlSurface ---

GlSurface::GlSurface(ContextPtr ctx, Kind kind, const SurfaceDesc& desc) : ctx_(std::move(ctx)), kind_(kind), desc_(desc) {
    // Callers must have made the context current, since the GL calls below don't do it. Failure is
    // recorded in valid_, which GlDriver::finish checks.
    desc_.has_pixel_format = true;
    // Rows are packed without padding: 5 pixels of 16 bits give a pitch of 10 bytes.
    desc_.pitch = static_cast<int32_t>(desc_.width * bytes_per_pixel(desc_.pixel_format));
    const Api& a = ctx_->api;
    switch (kind_) {
    case Kind::Primary: break;
    case Kind::Target:
        glGenTextures(1, &tex_);
        glBindTexture(GL_TEXTURE_2D, tex_);
        // GL's default minifying filter expects mipmaps. With level 0 alone the texture would
        // count as incomplete when sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(desc_.width), static_cast<GLsizei>(desc_.height),
                     0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        a.GenFramebuffers(1, &fbo_);
        a.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        a.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
        valid_ = a.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Storage made from a null pointer has undefined contents, so the target starts as opaque
        // black. A scissor left on by earlier drawing would limit the clear to its box.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        break;
    case Kind::ZBuffer:
        a.GenRenderbuffers(1, &depth_);
        a.BindRenderbuffer(GL_RENDERBUFFER, depth_);
        a.RenderbufferStorage(GL_RENDERBUFFER, desc_.pixel_format.bit_count >= 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16,
                              static_cast<GLsizei>(desc_.width), static_cast<GLsizei>(desc_.height));
        // Renderbuffer storage has no return value, so a failed allocation shows up only as a GL
        // error.
        valid_ = glGetError() == GL_NO_ERROR;
        break;
    case Kind::Texture:
        // A texture starts as zeroed memory only. Its GL object is made by the first upload(), and
        // pixels_ remains the master copy after that.
        pixels_.assign(static_cast<size_t>(desc_.pitch) * desc_.height, 0);
        // The chain begins with the surface itself as level 0, and attach_level appends the
        // smaller ones.
        chain_.push_back(this);
        break;
    }
}

// Gives up the references held on attached surfaces, then frees whichever GL objects this kind
// created. The deletes need the context current, as another one may have been used since.
GlSurface::~GlSurface() {
    for (Surface* s : attached_) s->Release();
    ctx_->make_current();
    const Api& a = ctx_->api;
    if (fbo_) a.DeleteFramebuffers(1, &fbo_);
    if (tex_) glDeleteTextures(1, &tex_);
    if (depth_) a.DeleteRenderbuffers(1, &depth_);
}

// Must be called on the last level so far, because the new number is counted from this one. The
// creator's reference passes to attached_ without an AddRef, and the destructor releases it. Each
// level hangs from the one above, while root_->chain_ lists them all in order for upload().
void GlSurface::attach_level(GlSurface* level) {
    level->root_ = root_;
    level->level_ = level_ + 1;
    root_->levels_ = level->level_ + 1;
    root_->chain_.push_back(level);
    attached_.push_back(level);
}

// Brings the GL texture of the whole mip chain up to date and leaves it bound. It can be called on
// any level because the work is done on the root. The context must already be current.
void GlSurface::upload() {
    GlSurface* r = root_;
    if (!r->tex_) {
        glGenTextures(1, &r->tex_);
        // A new texture object has no storage, so the full glTexImage2D path is forced whatever
        // the flags said before.
        r->dirty_ = true;
        r->stored_ = false;
    }
    glBindTexture(GL_TEXTURE_2D, r->tex_);
    if (!r->dirty_) return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL would otherwise expect levels down to 1x1 and treat a shorter chain as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, r->levels_ - 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Unpack state is shared by all uploads in the context, so it is set to match the tightly
    // packed bgra rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    std::vector<uint32_t> bgra;
    // One dirty flag covers the chain, so a change to one level sends them all again.
    for (GlSurface* lv : r->chain_) {
        const PixelCodec codec(lv->desc_.pixel_format);
        const uint32_t bpp = codec.bytes_per_pixel();
        // The key is read from the root for every level, which is why SetColorKey copies it there.
        const bool keyed = r->desc_.has_color_key;
        const ColorKey key = r->desc_.color_key;
        const uint32_t w = lv->desc_.width;
        bgra.resize(static_cast<size_t>(w) * lv->desc_.height);
        for (uint32_t y = 0; y < lv->desc_.height; ++y) {
            const uint8_t* row = lv->pixels_.data() + static_cast<size_t>(y) * lv->desc_.pitch;
            uint32_t* out = bgra.data() + static_cast<size_t>(y) * w;
            codec.unpack_row(row, out, w);
            if (!keyed) continue;
            // A keyed source value becomes transparent.
            for (uint32_t x = 0; x < w; ++x) {
                uint32_t v = 0;
                std::memcpy(&v, row + x * bpp, bpp);
                // Only the alpha byte is cleared and the colour stays: 0xFF102030 becomes
                // 0x00102030. The test uses the raw texel v, since the key is given in the
                // surface's own format.
                if (v >= key.low && v <= key.high) out[x] &= 0x00FFFFFF;
            }
        }
        // Storage from an earlier upload is refilled in place. This relies on level sizes and the
        // number of levels staying fixed after the first upload.
        if (r->stored_)
            glTexSubImage2D(GL_TEXTURE_2D, lv->level_, 0, 0, static_cast<GLsizei>(lv->desc_.width),
                            static_cast<GLsizei>(lv->desc_.height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bgra.data());
        else
            glTexImage2D(GL_TEXTURE_2D, lv->level_, GL_RGBA8, static_cast<GLsizei>(lv->desc_.width),
                         static_cast<GLsizei>(lv->desc_.height), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bgra.data());
    }
    r->stored_ = true;
    r->dirty_ = false;
}

// Shows a target in the window: copies it into the view area, lets the hook draw on top, then
// swaps. The order matters, as what is drawn after the swap would miss this frame.
void GlSurface::present_from(GlSurface* target) {
    ctx_->make_current();
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(ctx_->window, &ww, &wh);
    const Rect area = view_rect(ctx_->window, ww, wh);
    const int dw = area.width(), dh = area.height();
    const Api& a = ctx_->api;
    a.BindFramebuffer(GL_READ_FRAMEBUFFER, target->fbo_);
    a.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor box clips both clears and blits to the window, so it has to be off for the whole
    // picture to arrive.
    glDisable(GL_SCISSOR_TEST);
    const Presentation* p = presentation(ctx_->window);
    // The view area leaves part of the window bare. It is blacked out on every present because the
    // back buffer's contents are undefined after a swap.
    if (dw != ww || dh != wh) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // At equal size the copy is exact; otherwise it is smoothed. Passing the destination's top
    // edge first turns the picture over: with a 600 high window and an area from 60 to 500, the
    // blit runs from y 540 down to 100.
    const bool same = static_cast<int>(target->width()) == dw && static_cast<int>(target->height()) == dh;
    // The target's first row is the top one; the window's is the bottom one.
    a.BlitFramebuffer(0, 0, static_cast<GLint>(target->width()), static_cast<GLint>(target->height()), area.left,
                      wh - area.top, area.right, wh - area.bottom, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    // The hook draws into the window's own framebuffer and gets the full drawable size, not that
    // of the view area.
    if (p && p->hook) {
        a.BindFramebuffer(GL_FRAMEBUFFER, 0);
        p->hook(ww, wh);
    }
    // A window that is not on screen takes no swap: one that waits for the display's blank might
    // wait there for good.
    const uint32_t off_screen = SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED;
    if (!(SDL_GetWindowFlags(ctx_->window) & off_screen)) SDL_GL_SwapWindow(ctx_->window);
    // The time is noted even when the swap was skipped. operator[] makes the entry for a window
    // that had none.
    presentations()[ctx_->window].shown_ms = plat::clock_ms();
    // Later drawing goes on into the target and not into the window.
    a.BindFramebuffer(GL_FRAMEBUFFER, target->fbo_);
}

Result GlSurface::GetDesc(SurfaceDesc& out) {
    out = desc_;
    // Reports the levels really built, which can be fewer than were asked for, and only on the top
    // level.
    if (kind_ == Kind::Texture && level_ == 0 && levels_ > 1) out.mipmap_count = static_cast<uint32_t>(levels_);
    return kOk;
}

// Fills pixels_ with the target's picture in the surface's own format. GL row 0 is already the top
// row of a target, so the rows need no flipping.
void GlSurface::read_back() {
    ctx_->make_current();
    ctx_->api.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    std::vector<uint32_t> argb(static_cast<size_t>(desc_.width) * desc_.height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, static_cast<GLsizei>(desc_.width), static_cast<GLsizei>(desc_.height), GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
    pixels_.assign(static_cast<size_t>(desc_.pitch) * desc_.height, 0);
    const PixelCodec codec(desc_.pixel_format);
    // Alpha left behind by blending is replaced with full opacity, so formats that have alpha bits
    // show the picture as opaque.
    for (uint32_t& v : argb) v |= 0xFF000000u;
    for (uint32_t y = 0; y < desc_.height; ++y)
        codec.pack_row(argb.data() + static_cast<size_t>(y) * desc_.width, &pixels_[static_cast<size_t>(y) * desc_.pitch],
                       desc_.width);
}

// Sends all of pixels_ back to the texture, not just the locked rectangle. It depends on read_back
// having filled the whole buffer, or the pixels outside the rectangle would be overwritten with
// something else.
void GlSurface::write_back() {
    ctx_->make_current();
    std::vector<uint32_t> argb(static_cast<size_t>(desc_.width) * desc_.height);
    const PixelCodec codec(desc_.pixel_format);
    for (uint32_t y = 0; y < desc_.height; ++y)
        codec.unpack_row(&pixels_[static_cast<size_t>(y) * desc_.pitch], argb.data() + static_cast<size_t>(y) * desc_.width,
                         desc_.width);
    glBindTexture(GL_TEXTURE_2D, tex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(desc_.width), static_cast<GLsizei>(desc_.height),
                    GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
}

// Hands out a pointer into pixels_, for one lock at a time. Only textures and targets have memory
// behind them. A second lock fails at once, even with kLockWait.
Result GlSurface::Lock(const Rect* rect, LockedRect& out, uint32_t flags) {
    if (kind_ == Kind::Primary || kind_ == Kind::ZBuffer) return kErrUnsupported;
    if (locked_) return kErrSurfaceBusy;
    Rect r{0, 0, static_cast<int32_t>(desc_.width), static_cast<int32_t>(desc_.height)};
    if (rect) {
        // A rectangle must be non-empty and wholly inside the surface; it is refused, not clipped.
        // The check comes before locked_ is set, so a failed call needs no Unlock.
        if (rect->left < 0 || rect->top < 0 || rect->right > r.right || rect->bottom > r.bottom ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return kErrInvalidParams;
        r = *rect;
    }
    // Needed even if the caller only means to write, because write_back later sends the whole
    // surface.
    if (kind_ == Kind::Target) read_back();
    locked_ = true;
    lock_writes_ = !(flags & kLockReadOnly);
    out.pitch = desc_.pitch;
    // The pointer is at the rectangle's first pixel while the pitch is still that of the full
    // surface. With 64 pixels of 16 bits per row, the pitch is 128, and left 4, top 2 gives an
    // offset of 2 * 128 + 4 * 2 = 264.
    out.bits = pixels_.data() + static_cast<size_t>(r.top) * desc_.pitch + r.left * bytes_per_pixel(desc_.pixel_format);
    return kOk;
}

Result GlSurface::Unlock() {
    if (!locked_) return kErrNotLocked;
    locked_ = false;
    // A read-only lock skips this, which saves a needless upload. A texture is only marked here
    // and sent when upload() next runs, while a target is written at once.
    if (lock_writes_) {
        if (kind_ == Kind::Texture) mark_dirty();
        else write_back();
    }
    // The memory copy of a target is out of date as soon as something is drawn, so it is dropped
    // after each lock. This has to follow write_back, which reads it.
    if (kind_ == Kind::Target) {
        pixels_.clear();
        pixels_.shrink_to_fit();
    }
    return kOk;
}

// A null key removes the current one. For a texture the key is turned into alpha during upload, so
// a change must reach the root and mark the texture dirty to have any effect.
Result GlSurface::SetColorKey(const ColorKey* key) {
    desc_.has_color_key = key != nullptr;
    desc_.color_key = key ? *key : ColorKey{};
    if (kind_ == Kind::Texture) {
        root_->desc_.has_color_key = desc_.has_color_key;
        root_->desc_.color_key = desc_.color_key;
        mark_dirty();
    }
    return kOk;
}

Result GlSurface::GetColorKey(ColorKey& out) {
    if (!desc_.has_color_key) return kErrNotFound;
    out = desc_.color_key;
    return kOk;
}

Result GlSurface::GetAttachedSurface(uint32_t caps, Surface** out) { return find_attached_surface(attached_, caps, out); }

// Attaches a depth buffer to a render target; other pairs are refused. A null or foreign surface
// fails the cast.
Result GlSurface::AddAttachedSurface(Surface* s) {
    auto* z = dynamic_cast<GlSurface*>(s);
    if (!z || z == this || kind_ != Kind::Target || z->kind_ != Kind::ZBuffer) return kErrInvalidParams;
    // The depth buffer may be larger than the target but must cover it.
    if (z->width() < width() || z->height() < height()) return kErrInvalidParams;
    ctx_->make_current();
    ctx_->api.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    ctx_->api.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, z->depth_);
    // The driver may reject this pairing of colour and depth. The attachment is then undone so
    // that the target can still be drawn to without depth.
    if (ctx_->api.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        ctx_->api.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        return kErrInvalidPixelFormat;
    }
    // The caller keeps its own reference, unlike in attach_level, so one is added here for the
    // destructor to release.
    z->AddRef();
    attached_.push_back(z);
    return kOk;
}

// Takes one of three paths: a copy to the primary presents the source, an unkeyed copy to a target
// is a framebuffer blit, and the rest goes through locked memory.
Result GlSurface::Blt(const Rect* dst, Surface* src_surface, const Rect* src_rect, uint32_t flags) {
    auto* src = dynamic_cast<GlSurface*>(src_surface);
    if (!src || src == this) return kErrInvalidParams;
    if (kind_ == Kind::Primary) {
        if (src->kind_ != Kind::Target) return kErrUnsupported;
        present_from(src);  // the window shows the whole target; where it sits is the window's business
        return kOk;
    }
    if (kind_ == Kind::ZBuffer || src->kind_ == Kind::ZBuffer || src->kind_ == Kind::Primary) return kErrUnsupported;
    const Rect whole_dst{0, 0, static_cast<int32_t>(width()), static_cast<int32_t>(height())};
    const Rect whole_src{0, 0, static_cast<int32_t>(src->width()), static_cast<int32_t>(src->height())};
    Rect d = dst ? *dst : whole_dst;
    Rect s = src_rect ? *src_rect : whole_src;
    // Empty rectangles are refused here, which also keeps the scaling in copy_pixels from dividing
    // by zero. The next two checks refuse rectangles that stick out, since nothing is clipped.
    if (d.width() <= 0 || d.height() <= 0 || s.width() <= 0 || s.height() <= 0) return kErrInvalidParams;
    if (s.left < 0 || s.top < 0 || s.right > whole_src.right || s.bottom > whole_src.bottom) return kErrInvalidParams;
    if (d.left < 0 || d.top < 0 || d.right > whole_dst.right || d.bottom > whole_dst.bottom) return kErrInvalidParams;
    // Keying takes both the flag and a key on the source; with one of them missing the copy is a
    // plain one.
    const bool keyed = (flags & kBltKeySrc) && src->desc_.has_color_key;
    ctx_->make_current();
    const Api& a = ctx_->api;
    // A framebuffer blit can't leave out pixels by value, so keyed copies take the memory path
    // instead.
    if (kind_ == Kind::Target && !keyed) {
        // Frame buffer to frame buffer: the texture's first row is its top one, as the target's.
        GLuint read = src->fbo_;
        if (src->kind_ == Kind::Texture) {
            // The latest memory contents must be in the GL texture before it is read. The shared
            // read_fbo then borrows the texture, with level_ choosing the mip level.
            src->upload();
            read = ctx_->read_fbo;
            a.BindFramebuffer(GL_READ_FRAMEBUFFER, read);
            a.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, src->texture(), src->level_);
        }
        a.BindFramebuffer(GL_READ_FRAMEBUFFER, read);
        a.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
        glDisable(GL_SCISSOR_TEST);
        const bool same = d.width() == s.width() && d.height() == s.height();
        a.BlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                          same ? GL_NEAREST : GL_LINEAR);
        // Binds the target for both reading and drawing, so read_fbo does not stay bound.
        a.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        return kOk;
    }
    // Through memory: a texture destination, or a colour-keyed copy.
    LockedRect sl, dl;
    // Locking read-only keeps the source from being marked dirty or written back on Unlock.
    Result r = src->Lock(&s, sl, kLockReadOnly | kLockWait);
    if (failed(r)) return r;
    r = Lock(&d, dl, kLockWait);
    if (failed(r)) {
        // Without this the source would stay locked, and later locks on it would report busy.
        src->Unlock();
        return r;
    }
    const ColorKey key = src->desc_.color_key;
    copy_pixels(dl, desc_.pixel_format, d, sl, src->desc_.pixel_format, s, keyed ? &key : nullptr);
    Unlock();
    src->Unlock();
    return kOk;
}

// Presents the first attached target. No buffers change places, so the same back buffer is drawn
// to and shown each time and keeps its contents after the flip.
Result GlSurface::Flip(uint32_t) {
    if (kind_ != Kind::Primary || !(desc_.caps & kCapsFlip)) return kErrInvalidParams;
    for (Surface* s : attached_) {
        auto* back = static_cast<GlSurface*>(s);
        if (back->kind_ == Kind::Target) {
            present_from(back);
            return kOk;
        }
    }
    return kErrNotFound;
}

// --- The driver ---

namespace {

// Creates surfaces and devices on one window's context and tracks the display mode. The context is
// shared with the surfaces, and holds plain pointers back to this object and its font that are
// valid only during the driver's life.
class GlDriver final : public Driver {
public:
    explicit GlDriver(ContextPtr ctx) : ctx_(std::move(ctx)) {
        renderer_ = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        SDL_DisplayMode dm;
        // If the desktop mode can't be read, the 640x480 defaults remain.
        if (SDL_GetDesktopDisplayMode(display(), &dm) == 0) {
            desktop_w_ = static_cast<uint32_t>(dm.w);
            desktop_h_ = static_cast<uint32_t>(dm.h);
        }
        mode_w_ = desktop_w_;
        mode_h_ = desktop_h_;
        ctx_->display_bits = mode_bits_;
        ctx_->driver = this;
        ctx_->fallback_font = &fallback_font_;
    }
    // Surfaces can keep the context alive after the driver, so the pointers back into this object
    // are cleared first.
    ~GlDriver() override {
        ctx_->driver = nullptr;
        ctx_->fallback_font = nullptr;
        fallback_font_.reset();  // gives back its atlas texture while the context is alive
        if (full_screen_) SDL_SetWindowFullscreen(ctx_->window, 0);
    }

    std::string Description() override { return "OpenGL " + renderer_; }
    std::string Name() override { return "opengl"; }

    // A null window stands for the driver's own; any other window is refused.
    Result SetCooperativeLevel(void* window, uint32_t flags) override {
        if (window && window != ctx_->window) return kErrInvalidParams;
        if (!(flags & (kCoopNormal | kCoopExclusive))) return kErrInvalidParams;
        // Exclusive use takes both flags. Giving it up while full screen also brings the desktop
        // mode back.
        exclusive_ = (flags & kCoopExclusive) && (flags & kCoopFullScreen);
        if (!exclusive_ && full_screen_) RestoreDisplayMode();
        return kOk;
    }
    Result SetDisplayMode(uint32_t w, uint32_t h, uint32_t bits) override {
        if (w == 0 || h == 0 || (bits != 16 && bits != 32)) return kErrInvalidMode;
        // The mode can be changed only after SetCooperativeLevel has granted exclusive use.
        if (!exclusive_) return kErrInvalidParams;
        SDL_DisplayMode m{};
        m.w = static_cast<int>(w);
        m.h = static_cast<int>(h);
        SDL_SetWindowSize(ctx_->window, m.w, m.h);
        SDL_SetWindowDisplayMode(ctx_->window, &m);
        if (SDL_SetWindowFullscreen(ctx_->window, SDL_WINDOW_FULLSCREEN) != 0) return kErrInvalidMode;
        // The new mode is recorded only once the switch has worked, so after a failure
        // GetDisplayMode still reports the old one.
        full_screen_ = true;
        mode_w_ = w;
        mode_h_ = h;
        mode_bits_ = bits;
        ctx_->display_bits = bits;
        return kOk;
    }
    Result RestoreDisplayMode() override {
        if (full_screen_) SDL_SetWindowFullscreen(ctx_->window, 0);
        full_screen_ = false;
        mode_w_ = desktop_w_;
        mode_h_ = desktop_h_;
        mode_bits_ = 32;
        ctx_->display_bits = 32;
        return kOk;
    }
    Result GetDisplayMode(SurfaceDesc& out) override {
        out = SurfaceDesc{};
        out.width = mode_w_;
        out.height = mode_h_;
        out.has_pixel_format = true;
        out.pixel_format = display_format(mode_bits_);
        return kOk;
    }
    Result GetWindowRect(void* window, Rect& out) override {
        if (window && window != ctx_->window) return kErrInvalidParams;
        int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowPosition(ctx_->window, &x, &y);
        SDL_GetWindowSize(ctx_->window, &w, &h);
        // When the borders aren't known, the result is the client area alone. Otherwise they are
        // added outside it: a 640x480 client at 100,100 with borders of 8 and a top of 30 gives
        // 92,70 to 748,588.
        if (SDL_GetWindowBordersSize(ctx_->window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
        out = Rect{x - left, y - top, x + w + right, y + h + bottom};
        return kOk;
    }
    Result GetClientRect(void* window, Rect& out) override {
        if (window && window != ctx_->window) return kErrInvalidParams;
        int w = 0, h = 0;
        // The client area is the view area moved to the origin, so its size agrees with that of a
        // windowed primary surface.
        ctx_->drawable_size(w, h);
        out = Rect{0, 0, w, h};
        return kOk;
    }
    bool CanRenderWindowed() override { return true; }

    Result EnumDisplayModes(std::vector<SurfaceDesc>& out) override {
        out.clear();
        // The set drops sizes that the display lists several times, for instance at different
        // refresh rates, and sorts them by width, then height.
        std::set<std::pair<int, int>> sizes;
        int largest_w = 0, largest_h = 0;
        const int n = SDL_GetNumDisplayModes(display());
        for (int i = 0; i < n; ++i) {
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(display(), i, &m) != 0) continue;
            sizes.insert({m.w, m.h});
            largest_w = std::max(largest_w, m.w);
            largest_h = std::max(largest_h, m.h);
        }
        // Windows of the usual sizes fit on the display whatever modes it offers.
        static constexpr std::array<std::pair<int, int>, 6> kUsual = {
            {{640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 960}, {1280, 1024}}};
        // On a display whose largest mode is 1366x768, the first three sizes are added and
        // 1152x864 is left out as too tall. If no modes were found, both limits are 0 and nothing
        // is added.
        for (const auto& s : kUsual)
            if (s.first <= largest_w && s.second <= largest_h) sizes.insert(s);
        for (const auto& s : sizes) {
            for (uint32_t bits : {16u, 32u}) {
                SurfaceDesc d;
                d.width = static_cast<uint32_t>(s.first);
                d.height = static_cast<uint32_t>(s.second);
                d.has_pixel_format = true;
                d.pixel_format = display_format(bits);
                out.push_back(d);
            }
        }
        return kOk;
    }

    Result EnumDevices(std::vector<DeviceDesc>& out) override {
        DeviceDesc d;
        d.name = "OpenGL";
        d.description = renderer_;
        // Software renderers are told apart by these words in the renderer string; any other name
        // counts as hardware.
        d.hardware = renderer_.find("llvmpipe") == std::string::npos && renderer_.find("softpipe") == std::string::npos &&
                     renderer_.find("Software") == std::string::npos && renderer_.find("swrast") == std::string::npos;
        d.render_depths = kDepth16 | kDepth32;
        out = {d};
        return kOk;
    }

    // The caps are tested in order: primary, depth buffer, texture. What is none of these becomes
    // a render target.
    Result CreateSurface(const SurfaceDesc& desc, Surface** out) override {
        if (!out) return kErrInvalidParams;
        *out = nullptr;
        ctx_->make_current();
        SurfaceDesc d = desc;
        if (d.caps & kCapsPrimarySurface) {
            int w = 0, h = 0;
            ctx_->drawable_size(w, h);
            // The requested size is ignored for a primary: it follows the display mode in full
            // screen and the view area in a window.
            d.width = full_screen_ ? mode_w_ : static_cast<uint32_t>(w);
            d.height = full_screen_ ? mode_h_ : static_cast<uint32_t>(h);
            d.has_pixel_format = true;
            d.pixel_format = display_format(mode_bits_);
            auto* primary = new GlSurface(ctx_, Kind::Primary, d);
            if (d.caps & kCapsFlip) {
                // A flipping primary gets at least one back buffer, even when the count is 0,
                // since Flip needs a target to show.
                for (uint32_t i = 0; i < std::max(1u, d.back_buffer_count); ++i) {
                    SurfaceDesc bd = d;
                    bd.caps = kCapsBackBuffer | kCaps3DDevice | kCapsVideoMemory;
                    primary->attach(new GlSurface(ctx_, Kind::Target, bd));
                }
            }
            *out = primary;
            return kOk;
        }
        if (d.width == 0 || d.height == 0) return kErrInvalidParams;
        const auto max = static_cast<uint32_t>(ctx_->max_texture_size);
        if (d.caps & kCapsZBuffer) {
            const PixelFormat& f = d.pixel_format;
            // Only the depths that EnumZBufferFormats lists are accepted.
            if (!d.has_pixel_format || !(f.flags & kPfZBuffer) || (f.bit_count != 16 && f.bit_count != 24))
                return kErrInvalidPixelFormat;
            if (d.width > max || d.height > max) return kErrOutOfMemory;
            return finish(new GlSurface(ctx_, Kind::ZBuffer, d), out);
        }
        if (!d.has_pixel_format) {
            d.has_pixel_format = true;
            d.pixel_format = display_format(mode_bits_);
        }
        if (!is_texture_format(d.pixel_format)) return kErrInvalidPixelFormat;
        if (d.width > max || d.height > max) return kErrOutOfMemory;
        if (d.caps & kCapsTexture) {
            // Textures skip finish() because no GL object is made yet that could fail.
            auto* top = new GlSurface(ctx_, Kind::Texture, d);
            if ((d.caps & kCapsMipMap) && d.mipmap_count > 1) {
                GlSurface* previous = top;
                uint32_t w = d.width, h = d.height;
                // Halves each side, never below 1, and stops at 1x1 even if more levels were asked
                // for: 8x2 with 5 levels gives 8x2, 4x1, 2x1 and 1x1, four in all.
                for (uint32_t level = 1; level < d.mipmap_count && (w > 1 || h > 1); ++level) {
                    w = std::max(1u, w / 2);
                    h = std::max(1u, h / 2);
                    SurfaceDesc md = d;
                    md.width = w;
                    md.height = h;
                    md.mipmap_count = 0;
                    auto* next = new GlSurface(ctx_, Kind::Texture, md);
                    previous->attach_level(next);
                    previous = next;
                }
            }
            *out = top;
            return kOk;
        }
        return finish(new GlSurface(ctx_, Kind::Target, d), out);
    }

    Result EnumZBufferFormats(std::vector<PixelFormat>& out) override {
        out = {null_format_z(16), null_format_z(24)};
        return kOk;
    }

    Result CreateDevice(uint32_t device, Surface* target, Device** out) override {
        if (!out) return kErrInvalidParams;
        *out = nullptr;
        auto* t = dynamic_cast<GlSurface*>(target);
        // Device 0 is the single one that EnumDevices lists.
        if (device != 0 || !t || t->kind() != Kind::Target) return kErrInvalidParams;
        ctx_->make_current();
        return gl::create_device(ctx_, t, out);
    }

    Result RestoreAllSurfaces() override { return kOk; }

private:
    int display() const {
        const int i = SDL_GetWindowDisplayIndex(ctx_->window);
        // SDL reports a negative index on failure, in which case the first display is used.
        return i < 0 ? 0 : i;
    }
    // Takes over the new surface: a valid one goes to the caller, and one whose GL storage failed
    // is released so that nothing of it is left.
    static Result finish(GlSurface* s, Surface** out) {
        if (!s->valid()) {
            s->Release();
            return kErrOutOfMemory;
        }
        *out = s;
        return kOk;
    }

    ContextPtr ctx_;
    // Reached from outside through ctx_->fallback_font, which points at this member and not at the
    // font, so it can be filled in later.
    std::unique_ptr<plat::Font> fallback_font_;
    std::string renderer_;
    uint32_t desktop_w_ = 640, desktop_h_ = 480;
    uint32_t mode_w_ = 640, mode_h_ = 480, mode_bits_ = 32;
    bool exclusive_ = false;
    bool full_screen_ = false;
};

}  // namespace
}  // namespace gl

// Builds the context, loads its functions, reads its limits and hands it to a new driver. After
// the argument check, *out is null on every failure.
Result create_gl_driver(SDL_Window* window, Driver** out) {
    if (!out || !window) return kErrInvalidParams;
    *out = nullptr;
    SDL_GLContext c = SDL_GL_CreateContext(window);
    if (!c) return kErrGeneric;
    // From here on ctx owns the GL context, so an early return also deletes it.
    auto ctx = std::make_shared<gl::Context>();
    ctx->window = window;
    ctx->context = c;
    ctx->make_current();
    if (!gl::load_api(ctx->api)) return kErrUnsupported;  // the context goes with ctx
    // Presents wait for the display's vertical blank where the driver offers it: adaptive first
    // (a late frame is shown at once instead of a whole refresh later), else every blank. Drivers
    // without it (a virtual display) present at once; KVL_UNPACED=1 asks for that everywhere.
    if (plat::frames_unpaced() || (SDL_GL_SetSwapInterval(-1) != 0 && SDL_GL_SetSwapInterval(1) != 0))
        SDL_GL_SetSwapInterval(0);
    // These values stand if a query leaves its variable unchanged.
    GLint units = 1, size = 1024;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    // Keeps the count to at least one unit and to no more than the stages this layer handles.
    ctx->texture_units = std::clamp(static_cast<int>(units), 1, kMaxTextureStages);
    ctx->max_texture_size = size;
    glGenTextures(1, &ctx->white_texture);
    glBindTexture(GL_TEXTURE_2D, ctx->white_texture);
    // All bytes are the same, so the single texel is opaque white whatever the channel order.
    const uint32_t white = 0xFFFFFFFF;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Has no attachment of its own; Blt puts a texture level on it each time it reads from one.
    ctx->api.GenFramebuffers(1, &ctx->read_fbo);
    *out = new gl::GlDriver(ctx);
    return kOk;
}

// The factory keeps the bare window pointer, so the window must live as long as drivers may be
// created. Each call to it makes a new GL context.
void use_gl_driver(SDL_Window* window) {
    set_driver_factory([window](Driver** out) { return create_gl_driver(window, out); });
}

// Given in drawable pixels from the top left. It is read afresh at each present, so a change shows
// with the next one, and an empty area brings back the whole window.
void set_gl_view_area(SDL_Window* window, const Rect& area) { gl::presentations()[window].area = area; }

// Returns the area as it was set, without the clipping that view_rect applies.
Rect gl_view_area(SDL_Window* window) {
    const gl::Presentation* p = gl::presentation(window);
    return p ? p->area : Rect{};
}

// Replaces any earlier hook; an empty function turns it off.
void set_gl_present_hook(SDL_Window* window, std::function<void(int, int)> hook) {
    gl::presentations()[window].hook = std::move(hook);
}

// Gives -1 both for an unknown window and for one that has not presented yet.
int64_t gl_last_present_ms(SDL_Window* window) {
    const gl::Presentation* p = gl::presentation(window);
    return p ? p->shown_ms : -1;
}

}  // namespace plat::d3d
