// Terrain textures: ids to pictures, transition textures built from edge overlays, the overlay
// cache, pixel conversions and the engine's PCX and BMP decoders.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/bytes.h"
#include "platform/image/bmp.h"
#include "platform/image/pcx.h"
#include "terrain/ptetex.h"
#include "terrain_fixture.h"

namespace {

using terrain_test::fatal;
using terrain_test::fatal_text;

// Palette: 0 black; 32 (grey) white; index i otherwise (i & 63, (i * 2) & 63, (i * 3) & 63).
std::vector<uint8_t> test_palette() {
    std::vector<uint8_t> pal(768, 0);
    for (int i = 1; i < 256; ++i) {
        pal[3 * i] = static_cast<uint8_t>(i & 63);
        pal[3 * i + 1] = static_cast<uint8_t>((i * 2) & 63);
        pal[3 * i + 2] = static_cast<uint8_t>((i * 3) & 63);
    }
    pal[96] = pal[97] = pal[98] = 63;
    return pal;
}

uint16_t pcx_pixel(const std::vector<uint8_t>& pal, int g) {
    return static_cast<uint16_t>((pal[3 * g] / 2) << 11 | pal[3 * g + 1] << 5 | (pal[3 * g + 2] / 2));
}

std::vector<uint8_t> pcx(int side, const std::vector<uint8_t>& indices) {
    return plat::pcx_write(side, side, indices.data(), std::vector<uint8_t>(768, 0).data());
}

std::vector<uint8_t> flat(int side, uint8_t index) { return std::vector<uint8_t>(static_cast<size_t>(side) * side, index); }

// A band of index v along edge 0 (rows 0..9) or edge 2 (rows 54..63); 0 elsewhere.
std::vector<uint8_t> band(int edge, uint8_t v) {
    std::vector<uint8_t> p(64 * 64, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((edge == 0 && y < 10) || (edge == 2 && y >= 54)) p[y * 64 + x] = v;
    return p;
}

const char* const kTexCfg =
    "[planet]\ntype=p\nclimate=c\nmap=m1\n"
    "[climate]\ntype=c\nplanet=p\npalette=pal\nrock=rk\nsoil=so\nvegetation=vg\nwater=wt\n"
    "[texture]\nname=rk\nbase=16\nmapto=grey\ntransition=rkt\n"
    "[texture]\nname=so\nbase=16\nmapto=brown\n"
    "[texture]\nname=vg\nformat=bmp\n"
    "[texture]\nname=wt\nbase=16\nmapto=blue\ntransition=wtt\n"
    "[texture]\nname=big\nid=1500\nformat=bmp\nsize=7\n"
    "[texture]\nname=small\nid=1501\nbase=16\nmapto=red\nsize=5\n"
    "[texture]\nname=wide\nid=1502\nbase=16\nmapto=red\nsize=6\n"
    "[end]\n";

class TextureTest : public terrain_test::EngineFolder {
protected:
    void SetUp() override {
        EngineFolder::SetUp();
        pteInternalTextureBpp = 16;
        setup("home=.\\\ncdrom=alt\\\nptefiles=PTE.RES\ntoolsres=TOOLS.RES\n");
        engine_file("pte.cfg", kTexCfg);
        pal = test_palette();
        picture("rk.pcx", pcx(64, flat(64, 16)));   // grey 32: white
        picture("so.pcx", pcx(64, flat(64, 18)));   // brown 194
        picture("wt.pcx", pcx(64, flat(64, 20)));   // blue 228
        std::vector<uint32_t> green(64 * 64, 0x0000ff00);
        picture("vg.bmp", plat::bmp_write(64, 64, green.data()));
        std::vector<uint32_t> big(128 * 128, 0x00ff0000);
        picture("big.bmp", plat::bmp_write(128, 128, big.data()));
        picture("small.pcx", pcx(64, flat(64, 17)));  // 64 x 64 where the descriptor asks for 32 x 32
        picture("wide.pcx", plat::pcx_write(64, 32, flat(64, 17).data(), pal.data()));
        picture("wtttn.pcx", pcx(64, band(0, 21)));
        picture("wttbn.pcx", pcx(64, band(2, 22)));
        picture("rkttn.pcx", pcx(64, band(0, 23)));
    }
    void TearDown() override {
        pteInternalTextureBpp = 16;
        EngineFolder::TearDown();
    }
    void picture(const std::string& name, const std::vector<uint8_t>& bytes) { testsupport::write_file(dir / ("pte/" + name), bytes); }
    // Configures the engine and makes climate c current with the test palette.
    void start() {
        pteConfigure("kvlsetup.ini");
        pte_set_texture_climate(pteLookupClimate("c", "p"));
        pte_set_texture_palette(pal.data());
    }
    std::vector<uint8_t> pal;
};

TEST_F(TextureTest, BaseIdsLoadTheClimatesFourPictures) {
    start();
    const struct {
        int id;
        uint16_t pixel;
    } cases[] = {
        {0, 0xffff},                   // rock: index 16 moved to grey 32, palette (63, 63, 63)
        {341, pcx_pixel(pal, 194)},    // soil: 18 -> brown 192 + 2
        {682, 0x07e0},                 // vegetation: BMP green 255
        {1023, pcx_pixel(pal, 228)},   // water: 20 -> blue 224 + 4
        {1500, 0xf800},                // configured BMP of 128 x 128, red 255
    };
    for (const auto& c : cases) {
        const TextureCacheEntry* t = pteGetTerrainTexture(c.id);
        ASSERT_NE(t, nullptr) << c.id;
        EXPECT_EQ(t->side, c.id == 1500 ? 128 : 64) << c.id;
        EXPECT_EQ(t->pixel(0), c.pixel) << c.id;
        EXPECT_EQ(t->pixel(t->side * t->side - 1), c.pixel) << c.id;
        EXPECT_TRUE(pte_texture_cached(c.id));
    }
    // Bits 12-15 of a cell value are ignored: the same cached texture.
    EXPECT_EQ(pteGetTerrainTexture(0xf000 | 341), pteGetTerrainTexture(341));
    // A changed palette frees the cache.
    pte_set_texture_palette(pal.data());
    EXPECT_FALSE(pte_texture_cached(341));
}

TEST_F(TextureTest, InvalidIdsAndMissingDescriptorsAreFatal) {
    start();
    const struct {
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {[] { pteGetTerrainTexture(3328); }, "pteGetTerrainTexture(): invalid TextureId 3328"},
        {[] { pteGetTerrainTexture(2000); }, "pteGetTerrainTexture: texture descriptor not found! ID = 2000\n"},
        {[] { pteCreateTransitionTexture(1024); }, "pteCreateTransitionTexture(): invalid TextureId"},
        {[] { pteGetTextureDescriptor(3000); }, "PTE configuration error! Texture Descriptor not found: 3000"},
        // A picture that is not side x side for its descriptor is a failed decode.
        {[] { pteGetTerrainTexture(1501); }, "texture file not found: .\\ptetex\\small.pcx\n"},
        {[] { pteGetTerrainTexture(1502); }, "texture file not found: .\\ptetex\\wide.pcx\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fatal_text(c.call), fatal(c.message));
        start();  // the fatal path shut the engine down
    }
    // A climate naming a texture without a descriptor.
    PteConfig& config = const_cast<PteConfig&>(pte_config());
    config.climates[0].base[2] = "nothere";
    EXPECT_EQ(fatal_text([] { pteGetTerrainTexture(682); }), fatal("PTE configuration error! Texture Descriptor not found: nothere"));
}

TEST_F(TextureTest, NamesAndMergesOfIds) {
    start();
    EXPECT_EQ(pteTextureDescForId(0), "rk");
    EXPECT_EQ(pteTextureDescForId(469), "so");  // a transition id names its base
    EXPECT_EQ(pteTextureDescForId(1500), "big");
    EXPECT_EQ(pteTextureDescForId(1600), "");
    EXPECT_EQ(pteTextureIdByName("wt"), 1023);
    EXPECT_EQ(pteTextureIdByName("big"), 1500);
    EXPECT_EQ(pteTextureIdByName("none"), 0xffff);
    EXPECT_EQ(pte_transition_name(1023), "wtt");
    EXPECT_EQ(pte_transition_name(469), "");  // soil has none
    const int masks[4] = {831, 975, 1011, 1020};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(pte_edge_mask(c), masks[c]);
    const struct {
        int a, b, mask, result;
    } merges[] = {
        {0, 1023, 831, (1023 & 831) | 0},  // rock into water's edge 0
        {341, 1023, 1020, (1023 & 1020) | 1},
        {341, 341, 831, 0xffff},   // same base type
        {1023, 0, 831, 0xffff},    // a's type not lower
        {1024, 1023, 831, 0xffff}, // configured ids take no part
    };
    for (const auto& m : merges) EXPECT_EQ(pteTransitionMerge(m.a, m.b, m.mask), m.result) << m.a << " " << m.b;
}

TEST_F(TextureTest, TransitionsLayOnlyNonZeroOverlayPixelsAlongChangedEdges) {
    const struct {
        int bpp;
        int id;
        int top_rows_index;     // palette index of rows 0..9 (-1: the base's)
        int bottom_rows_index;  // of rows 54..63
    } cases[] = {
        {16, (341 & 831) | 3 << 6, 229, -1},                  // 469: soil, water at edge 0: "wtttn"
        {16, (341 & 831 & 1011) | 3 << 6 | 3 << 2, 229, 230}, // water at edges 0 and 2
        {16, (0 & 831) | 1 << 6, -1, -1},                     // rock, soil at edge 0: soil has no transition
        {16, (1023 & 831), 39, -1},                           // water, rock at edge 0: "rkttn" (23) in rock's colours
        {8, (341 & 831) | 3 << 6, 229, -1},
    };
    for (const auto& c : cases) {
        pteInternalTextureBpp = c.bpp;
        start();
        const int base_id = ((c.id >> 8) & 3) * 341;
        const TextureCacheEntry* base = pteGetTerrainTexture(base_id);
        const uint16_t base_pixel = base->pixel(0);
        const TextureCacheEntry* t = pteGetTerrainTexture(c.id);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->side, 64);
        auto expect = [&](int index) -> uint16_t {
            if (index < 0) return base_pixel;
            return c.bpp == 8 ? static_cast<uint16_t>(index) : pcx_pixel(pal, index);
        };
        for (int y = 0; y < 64; ++y) {
            const uint16_t want = y < 10 ? expect(c.top_rows_index) : y >= 54 ? expect(c.bottom_rows_index) : base_pixel;
            for (int x = 0; x < 64; x += 7) ASSERT_EQ(t->pixel(y * 64 + x), want) << c.id << " " << x << "," << y;
        }
        // The base texture itself is untouched.
        EXPECT_EQ(pteGetTerrainTexture(base_id)->pixel(0), base_pixel);
        pteShutdown();
    }
}

TEST_F(TextureTest, OverlaysAreCachedByNameRoundRobin) {
    for (int i = 0; i < 17; ++i) picture("o" + std::to_string(i) + ".pcx", pcx(64, band(0, 21)));
    picture("tiny.pcx", pcx(32, flat(32, 21)));
    start();
    const TextureDescriptor& water = pteGetTextureDescriptor(1023);
    const TextureCacheEntry* first = GetOverlayByName("o0", water);
    EXPECT_EQ(GetOverlayByName("o0", water), first);  // cached
    for (int i = 1; i < 16; ++i) GetOverlayByName("o" + std::to_string(i), water);
    EXPECT_EQ(pte_next_overlay_slot(), 0);
    EXPECT_EQ(pte_overlay_slot_name(0), "o0");
    GetOverlayByName("o16", water);
    EXPECT_EQ(pte_overlay_slot_name(0), "o16");
    EXPECT_EQ(pte_overlay_slot_name(1), "o1");
    EXPECT_EQ(pte_next_overlay_slot(), 1);
    // An overlay that is not 64 x 64 is a failed decode.
    EXPECT_EQ(fatal_text([&] { GetOverlayByName("tiny", water); }), fatal("GetOverlayByName(): texture not found: .\\ptetex\\tiny.pcx\n"));
}

TEST_F(TextureTest, PixelConversions) {
    pte_set_texture_palette(pal.data());
    TextureDescriptor pcx_desc;
    pcx_desc.size = 1;  // 2 x 2
    pcx_desc.pair_count = 2;
    pcx_desc.base = {16, 40, 0, 0};
    pcx_desc.mapto = {160, 64, 0, 0};
    TextureDescriptor bmp_desc = pcx_desc;
    bmp_desc.format = "bmp";
    const struct {
        const TextureDescriptor* desc;
        int bpp;
        std::vector<uint8_t> bytes;
        std::vector<uint16_t> pixels;
    } cases[] = {
        // 16..31 move to 160.., 40..55 to 64..; 0..15 (no slot starts there) stay.
        {&pcx_desc, 16, {16, 31, 45, 5}, {pcx_pixel(pal, 160), pcx_pixel(pal, 175), pcx_pixel(pal, 69), pcx_pixel(pal, 5)}},
        {&pcx_desc, 8, {16, 31, 45, 5}, {160, 175, 69, 5}},
        {&pcx_desc, 16, {32, 0, 32, 0}, {pcx_pixel(pal, 32), 0, pcx_pixel(pal, 32), 0}},
        // BMP bytes are blue, green, red.
        {&bmp_desc, 16, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}, {0x001f, 0x07e0, 0xf800, 0xffff}},
    };
    for (const auto& c : cases) {
        pteInternalTextureBpp = c.bpp;
        PtePicture p{2, 2, c.bytes};
        std::unique_ptr<TextureCacheEntry> e(pteConvertTexture(p, *c.desc));
        ASSERT_NE(e, nullptr);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(e->pixel(i), c.pixels[i]) << i;
    }
    EXPECT_EQ(pcx_pixel(pal, 32), 0xffff);  // palette entry (63, 63, 63)
    // BMP textures need the 16-bit depth; a picture of another size does not convert.
    pteInternalTextureBpp = 8;
    EXPECT_EQ(pteConvertTexture(PtePicture{2, 2, std::vector<uint8_t>(12)}, bmp_desc), nullptr);
    pteInternalTextureBpp = 16;
    EXPECT_EQ(pteConvertTexture(PtePicture{4, 4, std::vector<uint8_t>(16)}, pcx_desc), nullptr);
}

// A PCX file: header fields given, then the encoded bytes.
std::vector<uint8_t> pcx_file(int version, int width, int height, int bytes_per_line, const std::vector<uint8_t>& data) {
    plat::ByteWriter w;
    w.u8(10);
    w.u8(version);
    w.u8(1);
    w.u8(8);
    w.u16(0);
    w.u16(0);
    w.u16(width - 1);
    w.u16(height - 1);
    w.zeros(65 - w.size());
    w.u8(1);
    w.u16(bytes_per_line);
    w.zeros(128 - w.size());
    w.bytes(data.data(), data.size());
    return w.data();
}

TEST_F(TextureTest, PcxDecoderRefusesWhatWouldWriteOutsideThePicture) {
    const struct {
        std::vector<uint8_t> file;
        bool ok;
        std::string error;
    } cases[] = {
        {pcx_file(5, 2, 2, 2, {0xc3, 7, 9}), true, ""},                               // a run of 3 and a single byte
        {pcx_file(4, 2, 2, 2, {0xc4, 7}), false, "pcx: version 4, not 5"},            // pixels read, still refused
        {pcx_file(5, 2, 2, 2, {0xc5, 7}), false, "pcx: a run passes the end of the picture"},
        {pcx_file(5, 2, 2, 4, {0xc4, 7}), false, "pcx: bytes per line beyond the width"},
        {pcx_file(5, 2, 2, 2, {0xc2, 7}), false, "pcx: pixel data ends early"},
        {pcx_file(5, 2, 2, 2, {0xc2}), false, "pcx: pixel data ends early"},
        {std::vector<uint8_t>(100, 0), false, "pcx: file shorter than its 128-byte header"},
    };
    for (const auto& c : cases) {
        PtePicture p;
        std::string error;
        EXPECT_EQ(pte_decode_pcx(c.file.data(), c.file.size(), p, error), c.ok) << c.error;
        EXPECT_EQ(error, c.error);
        if (c.ok) EXPECT_EQ(p.bytes, (std::vector<uint8_t>{7, 7, 7, 9}));
    }
}

TEST_F(TextureTest, BmpDecoderRowsPaddingAndDepths) {
    // 3 x 2 pixels: rows of 9 bytes padded to 12.
    const std::vector<uint32_t> px = {0x010203, 0x040506, 0x070809, 0x0a0b0c, 0x0d0e0f, 0x101112};
    const std::vector<uint8_t> want = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13, 18, 17, 16};
    for (bool top_down : {false, true}) {
        plat::BmpWriteOptions o;
        o.top_down = top_down;
        for (int bits : {24, 8}) {
            o.bits = bits;
            const std::vector<uint8_t> file = plat::bmp_write(3, 2, px.data(), o);
            PtePicture p;
            std::string error;
            ASSERT_TRUE(pte_decode_bmp(file.data(), file.size(), p, error)) << error;
            EXPECT_EQ(p.width, 3);
            EXPECT_EQ(p.height, 2);
            EXPECT_EQ(p.bytes, want) << "top_down " << top_down << " bits " << bits;
        }
    }
    plat::BmpWriteOptions o32;
    o32.bits = 32;
    const std::vector<uint8_t> deep = plat::bmp_write(3, 2, px.data(), o32);
    PtePicture p;
    std::string error;
    EXPECT_FALSE(pte_decode_bmp(deep.data(), deep.size(), p, error));
    EXPECT_EQ(error, "bmp: bits per pixel must be 8 or 24");
    std::vector<uint8_t> packed = plat::bmp_write(3, 2, px.data());
    packed[30] = 1;  // compression
    EXPECT_FALSE(pte_decode_bmp(packed.data(), packed.size(), p, error));
    packed.resize(60);  // short pixel rows
    packed[30] = 0;
    EXPECT_FALSE(pte_decode_bmp(packed.data(), packed.size(), p, error));

    // The engine's image loader: rows top-down, each padded to a multiple of 4 bytes.
    picture("rows.bmp", plat::bmp_write(3, 2, px.data()));
    start();
    int w = 0, h = 0;
    const std::vector<uint8_t> rows = pteLoadBmpImage(".\\ptetex\\rows.bmp", "bmp", &w, &h);
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(std::vector<uint8_t>(rows.begin(), rows.begin() + 9), std::vector<uint8_t>(want.begin(), want.begin() + 9));
    EXPECT_EQ(rows[9] | rows[10] | rows[11], 0);
    EXPECT_EQ(rows[12], 12);
    EXPECT_EQ(fatal_text([] { pteLoadBmpImage("rows.bmp", "pcx"); }), fatal("!strcmp(format,\"bmp\")"));
}

}  // namespace
