// Fuzz target: ".fgf" bitmap fonts read by the 2D kit, then measured and drawn.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/kit2d.h"
#include "platform/kit2d/fgf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::FgfFont font;
    bool ok = plat::fgf_parse(data, size, font);
    if (ok) {
        // Writing a parsed font and parsing it again gives the same glyphs.
        auto bytes = plat::fgf_write(font);
        plat::FgfFont again;
        if (bytes.empty() || !plat::fgf_parse(bytes.data(), bytes.size(), again)) std::abort();
        for (size_t i = 0; i < font.glyphs.size(); ++i)
            if (again.glyphs[i].coverage != font.glyphs[i].coverage || again.glyphs[i].advance != font.glyphs[i].advance)
                std::abort();
    }

    plat::Kit2d kit;
    int handle = kit.font_load({data, size});
    if ((handle > 0) != ok) std::abort();
    if (!ok) return 0;
    kit.vb_open(kit.vb_alloc(40, 20));
    kit.font_select(handle);
    std::string all;
    for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
    kit.set_colour(0xFFFFFF);
    for (auto h : {plat::HJustify::Left, plat::HJustify::Centre, plat::HJustify::Right}) {
        kit.set_justify(h, plat::VJustify::Centre);
        kit.move_to(20, 10);
        kit.draw_text(all);
    }
    if (kit.text_width(all) < 0 || kit.text_height() != font.height) std::abort();
    return 0;
}
