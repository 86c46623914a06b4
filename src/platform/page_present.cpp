/*
 * Keeps a page of 32-bit pixels in a texture and draws it as one quad. Each update writes the
 * pixels twice, to the texture and to a copy in memory, so that stale can compare a page without
 * reading the texture back. A caller asks stale, calls update when it says true, then draw, which
 * works from the texture alone.
 */
#include "platform/page_present.h"

#include <cstring>
#include <vector>

#include "platform/d3d/overlay.h"

namespace plat {

PagePresenter::~PagePresenter() {
    if (texture_) texture_->Release();
}

d3d::Result PagePresenter::update(d3d::Driver& driver, const PageView& page) {
    if (!page.bgra || page.width <= 0 || page.height <= 0) return d3d::kErrInvalidParams;
    if (!texture_ || driver_ != &driver || width_ != page.width || height_ != page.height) {
        if (texture_) texture_->Release();
        // The early return below must not leave a released pointer behind, or the destructor would
        // release it again. With copied_ false, stale keeps asking for an update until a copy has
        // gone through.
        texture_ = nullptr;
        copied_ = false;
        d3d::SurfaceDesc desc;
        desc.width = static_cast<uint32_t>(page.width);
        desc.height = static_cast<uint32_t>(page.height);
        desc.caps = d3d::kCapsTexture;
        desc.has_pixel_format = true;
        desc.pixel_format = d3d::rgb_format(32, 0, 0xFF0000, 0xFF00, 0xFF);
        const d3d::Result r = driver.CreateSurface(desc, &texture_);
        if (d3d::failed(r)) return r;
        driver_ = &driver;
        width_ = page.width;
        height_ = page.height;
    }
    d3d::LockedRect lr;
    const d3d::Result r = texture_->Lock(nullptr, lr, d3d::kLockWait | d3d::kLockWriteOnly);
    if (d3d::failed(r)) return r;
    // Rows are copied one at a time because the page and the locked texture each have their own
    // pitch, while pixels_ is packed: a page 640 wide takes 2560 bytes a row there.
    const size_t row = static_cast<size_t>(page.width) * 4;
    pixels_.resize(row * static_cast<size_t>(page.height));
    for (int y = 0; y < page.height; ++y) {
        const uint8_t* src = page.bgra + static_cast<size_t>(y) * page.pitch;
        std::memcpy(static_cast<uint8_t*>(lr.bits) + static_cast<ptrdiff_t>(y) * lr.pitch, src, row);
        std::memcpy(pixels_.data() + static_cast<size_t>(y) * row, src, row);
    }
    copied_ = true;
    version_ = page.version;
    return texture_->Unlock();
}

bool PagePresenter::stale(const d3d::Driver& driver, const PageView& page) {
    // The size test also guards the comparison below, since pixels_ holds just height_ rows of
    // width_ * 4 bytes.
    if (!copied_ || !texture_ || driver_ != &driver || width_ != page.width || height_ != page.height || !page.bgra)
        return true;
    if (page.version == version_) return false;
    const size_t row = static_cast<size_t>(page.width) * 4;
    for (int y = 0; y < page.height; ++y)
        if (std::memcmp(pixels_.data() + static_cast<size_t>(y) * row, page.bgra + static_cast<size_t>(y) * page.pitch,
                        row) != 0)
            return true;
    // Taking the new version lets the next call with it return at the version check instead of
    // comparing every row again.
    version_ = page.version;  // drawn again as it was
    return false;
}

d3d::Result PagePresenter::draw(d3d::Device& device, const WindowRect& rect) {
    if (!texture_) return d3d::kErrNotFound;
    if (rect.width <= 0 || rect.height <= 0) return d3d::kOk;
    std::vector<d3d::TLVertex> quad;
    d3d::add_pixel_quad(quad, static_cast<float>(rect.left), static_cast<float>(rect.top),
                        static_cast<float>(rect.left + rect.width), static_cast<float>(rect.top + rect.height), 0, 0, 1,
                        1, 0xFFFFFFFF);
    // BeginScene fails when the caller already has a scene open; that scene is then left for the
    // caller to end.
    const bool opened = device.BeginScene() == d3d::kOk;
    d3d::Result r;
    {
        // The inner block ends the saver's life before EndScene, so the states are back in place
        // while the scene is still open.
        d3d::StateSaver saved(device);
        saved.set_overlay_states();
        device.SetRenderState(d3d::RenderState::AlphaBlendEnable, 0);
        const bool stretched = rect.width != width_ || rect.height != height_;
        // At its own size each texel lands on one pixel, and point sampling keeps it exact; a
        // stretched page is smoothed.
        const uint32_t filter = stretched ? d3d::kTfLinear : d3d::kTfPoint;
        device.SetTextureStageState(0, d3d::TextureStageState::MagFilter, filter);
        device.SetTextureStageState(0, d3d::TextureStageState::MinFilter, filter);
        // Selecting the texture argument leaves the vertex colour out of the result.
        device.SetTextureStageState(0, d3d::TextureStageState::ColorOp, d3d::kTopSelectArg1);
        device.SetTextureStageState(0, d3d::TextureStageState::ColorArg1, d3d::kTaTexture);
        device.SetTextureStageState(0, d3d::TextureStageState::AlphaOp, d3d::kTopSelectArg1);
        device.SetTextureStageState(0, d3d::TextureStageState::AlphaArg1, d3d::kTaTexture);
        device.SetTextureStageState(0, d3d::TextureStageState::Address, d3d::kTaddressClamp);
        device.SetTexture(0, texture_);
        r = device.DrawPrimitive(d3d::PrimitiveType::TriangleList, d3d::kFvfTLVertex, quad.data(),
                                 static_cast<uint32_t>(quad.size()), 0);
    }
    if (opened) device.EndScene();
    return r;
}

}  // namespace plat
