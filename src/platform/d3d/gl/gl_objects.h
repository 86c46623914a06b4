// Objects of the OpenGL back end shared by the driver, surfaces and device.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <memory>
#include <vector>

#include "platform/d3d/d3d.h"

struct SDL_Window;

namespace plat {
class Font;
}

namespace plat::d3d::gl {

// Entry points beyond OpenGL 1.1, looked up at start.
struct Api {
    PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
    PFNGLCLIENTACTIVETEXTUREARBPROC ClientActiveTexture = nullptr;
    PFNGLMULTITEXCOORD2FARBPROC MultiTexCoord2f = nullptr;
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
    PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
};

// The OpenGL context of one driver; surfaces and the device share it and keep it alive.
struct Context {
    SDL_Window* window = nullptr;
    void* context = nullptr;  // SDL_GLContext
    Api api;
    GLuint white_texture = 0;  // 1 x 1 white: stages without a texture read it
    GLuint read_fbo = 0;       // for copies out of textures
    int texture_units = 1;
    int max_texture_size = 1024;
    uint32_t display_bits = 32;
    // Set while the driver lives: the driver, and its slot for the font drawn for texts without
    // one (loaded on first use, freed with the driver).
    Driver* driver = nullptr;
    std::unique_ptr<plat::Font>* fallback_font = nullptr;
    bool fallback_tried = false;
    // The devices alive on this context (text contexts draw through the one on their surface).
    std::vector<Device*> devices;

    ~Context();
    void make_current() const;
    // The window's drawable size in pixels.
    void drawable_size(int& w, int& h) const;
};
using ContextPtr = std::shared_ptr<Context>;

enum class Kind { Primary, Target, ZBuffer, Texture };

class GlSurface final : public Surface {
public:
    GlSurface(ContextPtr ctx, Kind kind, const SurfaceDesc& desc);
    ~GlSurface() override;

    Kind kind() const { return kind_; }
    GLuint fbo() const { return fbo_; }
    GLuint texture() const { return root_->tex_; }
    int levels() const { return root_->levels_; }
    uint32_t width() const { return desc_.width; }
    uint32_t height() const { return desc_.height; }
    // Textures: sends changed pixels of every level to OpenGL (binds the texture to the current unit).
    void upload();
    // Back buffers and windowed targets: copies this target into the window and swaps.
    void present_from(GlSurface* target);
    // Makes a mipmap level below this texture level.
    void attach_level(GlSurface* level);

    Result GetDesc(SurfaceDesc& out) override;
    Result Lock(const Rect* rect, LockedRect& out, uint32_t flags) override;
    Result Unlock() override;
    Result SetColorKey(const ColorKey* key) override;
    Result GetColorKey(ColorKey& out) override;
    Result GetAttachedSurface(uint32_t caps, Surface** out) override;
    Result AddAttachedSurface(Surface* s) override;
    Result IsLost() override { return kOk; }
    Result Restore() override { return kOk; }
    Result Blt(const Rect* dst, Surface* src, const Rect* src_rect, uint32_t flags) override;
    Result Flip(uint32_t flags) override;
    // Render targets: text drawn with plat::Font through the device that renders to this surface.
    Result GetTextContext(TextContext** out) override;

    // Made by the driver: attaches a back buffer (taking over the reference).
    void attach(Surface* s) { attached_.push_back(s); }
    bool valid() const { return valid_; }

private:
    void read_back();   // targets: frame buffer -> pixels_
    void write_back();  // targets: pixels_ -> frame buffer
    void mark_dirty() { root_->dirty_ = true; }

    ContextPtr ctx_;
    Kind kind_;
    SurfaceDesc desc_;
    std::vector<uint8_t> pixels_;
    std::vector<Surface*> attached_;
    GlSurface* root_ = this;   // texture: the top level
    int level_ = 0;
    int levels_ = 1;
    std::vector<GlSurface*> chain_;  // top level: every level from the top, this included
    GLuint tex_ = 0;      // texture, or a target's colour buffer
    GLuint fbo_ = 0;      // targets
    GLuint depth_ = 0;    // z-buffers: the render buffer
    bool dirty_ = true;
    bool stored_ = false;  // top level: GL holds storage for every level, so uploads replace pixels only
    bool locked_ = false;
    bool lock_writes_ = false;
    bool valid_ = true;
};

// The face drawn for texts without a font (null when it cannot be loaded); d3d_gl_text.cpp.
std::unique_ptr<plat::Font> load_fallback_font();

// The device's render states and draws; defined in d3d_gl_device.cpp.
Result create_device(ContextPtr ctx, GlSurface* target, Device** out);

}  // namespace plat::d3d::gl
