// Overlays: drawing over a finished frame in target pixels (text, the 2D page).
//
// StateSaver saves the device states overlay drawing changes and puts them back when it goes:
// blending, alpha test, z-buffering, fog, culling, stage 0's operations, filters, coordinate
// set and addressing, stage 1's colour operation and stage 0's texture.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d/d3d.h"

namespace plat::d3d {

class StateSaver {
public:
    explicit StateSaver(Device& device);
    ~StateSaver();
    StateSaver(const StateSaver&) = delete;
    StateSaver& operator=(const StateSaver&) = delete;

    // Sets what overlays draw with: alpha blending (source alpha, inverse source alpha), no
    // alpha test, z-buffer, fog or culling, point filtering of coordinate set 0, stage 1 off.
    void set_overlay_states();

private:
    Device& dev_;
    std::vector<uint32_t> rs_, ts_;
    uint32_t stage1_ = 0;
    Surface* texture_ = nullptr;
};

// Appends the two triangles (six vertices) that cover the pixels [x0, x1) x [y0, y1) exactly,
// with texture coordinates (u0, v0) at the top-left and (u1, v1) at the bottom-right corner.
void add_pixel_quad(std::vector<TLVertex>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                    float v1, uint32_t colour);

}  // namespace plat::d3d
