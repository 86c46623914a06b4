// Shows the 2D kit's page (platform/kit2d.h) through the device: the page's pixels go into a
// 640 x 480 texture and are drawn as one pre-transformed quad over the rectangle of the target
// that page_rect gives, stretched when the rectangle is larger.
#pragma once

#include "platform/d3d/d3d.h"
#include "platform/kit2d.h"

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
    // Draws the texture over `rect` of the target (opening a scene when none is open); the
    // device's states are put back. kErrNotFound before the first update.
    d3d::Result draw(d3d::Device& device, const WindowRect& rect);

private:
    d3d::Surface* texture_ = nullptr;
    d3d::Driver* driver_ = nullptr;
    int width_ = 0, height_ = 0;
};

}  // namespace plat
