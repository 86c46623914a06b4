// Shows the 2D kit's page (platform/kit2d.h) through the device: the page's pixels go into a
// 640 x 480 texture and are drawn as one pre-transformed quad over the rectangle of the target
// that page_rect gives, stretched when the rectangle is larger.
#pragma once

#include "platform/d3d/d3d.h"
#include "platform/kit2d.h"

#include <cstdint>
#include <vector>

namespace plat {

class PagePresenter {
public:
    PagePresenter() = default;
    ~PagePresenter();
    PagePresenter(const PagePresenter&) = delete;
    PagePresenter& operator=(const PagePresenter&) = delete;

    // Copies the page into the texture (made with `driver` on first use, and again for another
    // driver). kErrInvalidParams for an empty page.
    d3d::Result update(d3d::Driver& driver, const PageView& page);
    // True when the texture does not hold this page: nothing copied yet, another driver or size,
    // or pixels that differ from those copied last (compared only when the page's version moved
    // since, so a page drawn again as it was is not stale).
    bool stale(const d3d::Driver& driver, const PageView& page);
    // Draws the texture over `rect` of the target (opening a scene when none is open); the
    // device's states are put back. kErrNotFound before the first update.
    d3d::Result draw(d3d::Device& device, const WindowRect& rect);

private:
    d3d::Surface* texture_ = nullptr;
    d3d::Driver* driver_ = nullptr;
    int width_ = 0, height_ = 0;
    bool copied_ = false;           // the texture holds a page
    uint64_t version_ = 0;          // the page's version when it was copied (or found the same)
    std::vector<uint8_t> pixels_;   // the copied page, width_ * 4 bytes a row
};

}  // namespace plat
