// Fuzz target: TrueType font files read by the text output (platform/font.h), then measured and
// drawn through the Null device.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/d3d/null/d3d_null.h"
#include "platform/font.h"

// Feeds arbitrary bytes to the font loader at size 12 and stops at once on a refusal, which must
// carry a message. An accepted font has to measure a string of 255 characters sensibly, own an
// atlas of exactly width times height entries, and survive a clipped draw onto a 64 by 32 surface.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto font = plat::Font::load_memory(std::vector<uint8_t>(data, data + size), 12, &error);
    if (!font) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    std::string all;
    for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
    const plat::TextExtent e = font->measure(all, 1);
    // The string holds codes 1 to 255, so the width has to come to at least one pixel per
    // character.
    if (e.width < 255 || e.height != font->ascent() + font->descent()) std::abort();
    if (font->atlas().size() != static_cast<size_t>(font->atlas_width()) * static_cast<size_t>(font->atlas_height()))
        std::abort();

    plat::d3d::Driver* driver = nullptr;
    plat::d3d::create_null_driver(plat::d3d::NullOptions{}, &driver);
    plat::d3d::SurfaceDesc desc;
    desc.width = 64;
    desc.height = 32;
    desc.caps = plat::d3d::kCapsOffscreenPlain | plat::d3d::kCaps3DDevice;
    plat::d3d::Surface* target = nullptr;
    plat::d3d::Device* device = nullptr;
    if (driver->CreateSurface(desc, &target) == plat::d3d::kOk &&
        driver->CreateDevice(0, target, &device) == plat::d3d::kOk) {
        const plat::ClipBox box{0, 0, 64, 32};
        plat::Font::DrawOptions o;
        o.clip = &box;
        font->draw(*driver, *device, all, -5, -3, 0xFFFFFFFF, o);
        device->Release();
    }
    if (target) target->Release();
    // The font is destroyed while the driver it drew through still exists.
    font.reset();
    driver->Release();
    return 0;
}
