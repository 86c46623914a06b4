// The sky box over the Null device: tiling of pictures larger than the device's largest texture,
// the corner table, balanced render states and a translation-free orientation.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/GfxD3D.h"
#include "gfx/SkyBox.h"
#include "gfx/bitmap.h"
#include "platform/image/tga.h"
#include "support/gfxfix.h"

namespace {

namespace d3d = plat::d3d;
using testsupport::GfxFiles;
using testsupport::NullDriverScope;

// A w x h picture (top row first) whose colour names the 256 x 128 block a pixel lies in.
std::vector<uint32_t> blocks(int w, int h) {
    // Row by row, top row first. The column goes into red and the row into green, 64 per step:
    // pixel (700, 200) lies in column 2, row 1, so red is 128 and green 64. Steps of 64 survive
    // 16-bit 565 storage exactly. A picture may be at most 1024 wide and 512 high, or a channel
    // passes 255 and spills into the next one.
    std::vector<uint32_t> p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.push_back(0xFF000000u | static_cast<uint32_t>((x / 256) * 64) << 16 | static_cast<uint32_t>((y / 128) * 64) << 8);
    return p;
}

std::vector<uint8_t> tga_of(int w, int h, const std::vector<uint32_t>& p) { return plat::tga_write(w, h, p.data()); }

// Runs a GfxD3D on the Null driver with the texture limit held at 256 x 256, so that small
// pictures are enough to force tiling. Tests put pictures into files first, then load a box from
// them by name prefix.
class SkyBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The driver scope has to be in place before Initialize creates the device, since dev()
        // relies on getting a NullDevice.
        driver = std::make_unique<NullDriverScope>();
        gfx = std::make_unique<GfxD3D>();
        ASSERT_EQ(gfx->Initialize(nullptr, nullptr), 1);
        gfx->MakeCurrent();
        SkyBox::SetTextureLimit(256, 256);
    }
    void TearDown() override {
        // The limit is static and would otherwise carry over into tests outside this fixture.
        SkyBox::SetTextureLimit(0, 0);
        // The display object goes while its driver is still there, the reverse of SetUp.
        gfx.reset();
        driver.reset();
    }
    // Stores one picture per face suffix, so that Load("SPACE", ".tga") finds all six.
    void AllFaces(int w, int h) {
        for (const char* s : SkyBox::kSuffix) files.main[std::string("SPACE") + s + ".tga"] = tga_of(w, h, blocks(w, h));
    }
    d3d::NullDevice& dev() { return *dynamic_cast<d3d::NullDevice*>(gfx->pd3dDevice); }

    GfxFiles files;
    std::unique_ptr<NullDriverScope> driver;
    std::unique_ptr<GfxD3D> gfx;
};

// Reads one pixel of a surface with two bytes per pixel. Rows are stepped by the pitch, in bytes,
// which may be larger than the width times two.
uint16_t pixel565(d3d::Surface* s, int x, int y) {
    d3d::LockedRect r;
    EXPECT_FALSE(d3d::failed(s->Lock(nullptr, r, d3d::kLockWait | d3d::kLockReadOnly)));
    uint16_t v = 0;
    std::memcpy(&v, static_cast<uint8_t*>(r.bits) + y * r.pitch + x * 2, 2);
    s->Unlock();
    return v;
}

TEST_F(SkyBoxTest, PicturesAtTheLimitMakeOneTileLargerOnesASquareGrid) {
    files.main["A_BK.tga"] = tga_of(256, 256, blocks(256, 256));
    files.main["A_FR.tga"] = tga_of(1024, 512, blocks(1024, 512));
    files.main["A_LF.tga"] = tga_of(300, 100, blocks(300, 100));  // wider only: ceil(300 / 256) = 2
    SkyBox box(2000.0f, 0xFFFFFF);
    // Load reports success although three of the six pictures are missing.
    EXPECT_TRUE(box.Load("A", ".tga"));
    EXPECT_EQ(box.faces[0].n, 1);
    ASSERT_EQ(box.faces[0].tiles.size(), 1u);
    EXPECT_NE(box.faces[0].tiles[0].surface, nullptr);
    // The longer side sets the grid for both directions: 1024 / 256 = 4, so 512 rows are also cut
    // in four and each tile is 256 x 128.
    ASSERT_EQ(box.faces[1].n, 4);
    ASSERT_EQ(box.faces[1].tiles.size(), 16u);
    EXPECT_EQ(box.faces[2].n, 2);
    for (int f = 3; f < 6; ++f) EXPECT_TRUE(box.faces[f].tiles.empty()) << f;  // missing pictures
    // Tile (row i, column j) holds the block at (256 j, 128 i) of the picture, top row first.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            d3d::Surface* s = box.faces[1].tiles[static_cast<size_t>(i * 4 + j)].surface;
            ASSERT_NE(s, nullptr);
            d3d::SurfaceDesc d;
            s->GetDesc(d);
            EXPECT_EQ(d.width, 256u);
            EXPECT_EQ(d.height, 128u);
            // The same colour formula as in blocks(), with j as the column and i as the row.
            const uint32_t want = PackPixel(d3d::null_format_565(), 0xFF000000u | (j * 64u) << 16 | (i * 64u) << 8);
            EXPECT_EQ(pixel565(s, 0, 0), want) << i << "," << j;
            // Checking the opposite corner too catches a tile cut at the wrong offset or
            // stretched, as it would show a neighbour's colour.
            EXPECT_EQ(pixel565(s, 255, 127), want) << i << "," << j;
        }
}

TEST_F(SkyBoxTest, TilesSplitTheFaceCornersInRowsFromTheTop) {
    files.main["B_FR.tga"] = tga_of(512, 512, blocks(512, 512));
    SkyBox box(10.0f, 0x123456);
    box.Load("B", ".tga");
    ASSERT_EQ(box.faces[1].n, 2);
    // Face 1 runs (-s, s, -s), (s, s, -s), (s, -s, -s), (-s, -s, -s).
    const SkyTile& t = box.faces[1].tiles[3];  // row 1, column 1: the lower right quarter
    // On a 2 x 2 grid the lower right tile starts at the middle of the face, (0, 0), and ends at
    // the face's own corner, (10, -10).
    EXPECT_FLOAT_EQ(t.v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(t.v[0].y, 0.0f);
    EXPECT_FLOAT_EQ(t.v[2].x, 10.0f);
    EXPECT_FLOAT_EQ(t.v[2].y, -10.0f);
    for (const auto& v : t.v) {
        EXPECT_FLOAT_EQ(v.z, -10.0f);
        EXPECT_EQ(v.colour, 0x123456u);
    }
    // Vertex 1 is the tile's upper right. Its texture coordinates stop just short of 1 and 0; the
    // float comparison is tight enough to reject exactly 1 or 0.
    EXPECT_FLOAT_EQ(t.v[1].u, 0.99999f);
    EXPECT_FLOAT_EQ(t.v[1].v, 0.00001f);
    // Build with another size moves every tile and keeps the pictures.
    box.Build(20.0f, 0xFFFFFF);
    EXPECT_FLOAT_EQ(box.faces[1].tiles[3].v[2].x, 20.0f);
    EXPECT_NE(box.faces[1].tiles[3].surface, nullptr);
}

TEST_F(SkyBoxTest, DrawLeavesStatesAsFoundAndAddressingWrap) {
    AllFaces(64, 64);
    SkyBox box(2000.0f, 0xFFFFFF);
    box.Load("SPACE", ".tga");
    // Values that differ from what Draw needs, so a state it failed to put back would show.
    gfx->SetState(RS_CULLMODE, 1);
    gfx->SetState(RS_FILLMODE, 2);
    gfx->SetState(RS_ZFUNC, 3);
    gfx->SetState(RS_ALPHABLENDENABLE, 1);
    Matrix4 world;
    world.SetTranslation(Vector3(1, 2, 3));
    gfx->LoadWorld(world);
    dev().clear_record();
    gfx->BeginScene();
    box.Draw();
    gfx->EndScene();
    // Pictures of 64 x 64 are within the limit: one tile, and so one draw, per face.
    ASSERT_EQ(dev().draws().size(), 6u);
    for (const d3d::NullDraw& d : dev().draws()) {
        EXPECT_EQ(d.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
        EXPECT_NE(d.texture0, 0u);
    }
    uint32_t cull = 0, zfunc = 0, blend = 0;
    dev().GetRenderState(d3d::RenderState::CullMode, cull);
    EXPECT_EQ(cull, static_cast<uint32_t>(d3d::kCullNone));  // while drawing
    dev().GetRenderState(d3d::RenderState::ZFunc, zfunc);
    EXPECT_EQ(zfunc, static_cast<uint32_t>(d3d::kCmpAlways));
    dev().GetRenderState(d3d::RenderState::AlphaBlendEnable, blend);
    EXPECT_EQ(blend, 0u);
    // rstates holds the caller's values again, while the device reads above still return those
    // used for drawing.
    EXPECT_EQ(gfx->rstates[RS_CULLMODE].value, 1);
    EXPECT_EQ(gfx->rstates[RS_FILLMODE].value, 2);
    EXPECT_EQ(gfx->rstates[RS_ZFUNC].value, 3);
    EXPECT_EQ(gfx->rstates[RS_ALPHABLENDENABLE].value, 1);
    uint32_t address = 0;
    dev().GetTextureStageState(0, d3d::TextureStageState::AddressU, address);
    EXPECT_EQ(address, static_cast<uint32_t>(d3d::kTaddressWrap));
    Matrix4 after;
    gfx->GetWorld(after);
    // Element 12 is the x translation, so the caller's world matrix is back after Draw.
    EXPECT_FLOAT_EQ(after.m[12], 1.0f);
}

TEST_F(SkyBoxTest, TranslationOfTheOrientationIsIgnored) {
    AllFaces(16, 16);
    SkyBox box(2000.0f, 0xFFFFFF);
    box.Load("SPACE", ".tga");
    Matrix4 turn;
    turn.RotateY(30.0f);
    box.SetOrientation(turn);
    dev().clear_record();
    gfx->BeginScene();
    box.Draw();
    gfx->EndScene();
    // A copy, because the record is cleared before the second drawing.
    const std::vector<d3d::NullDraw> plain = dev().draws();
    // Same rotation, so any difference between the two recordings can only come from the
    // translation.
    Matrix4 moved = turn;
    moved.SetTranslation(Vector3(500, -20, 7));
    box.SetOrientation(moved);
    dev().clear_record();
    gfx->BeginScene();
    box.Draw();
    gfx->EndScene();
    ASSERT_EQ(plain.size(), 6u);
    ASSERT_EQ(dev().draws().size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        // Compared bit for bit, without tolerance.
        EXPECT_EQ(std::memcmp(&dev().draws()[i].world, &plain[i].world, sizeof plain[i].world), 0) << i;
        EXPECT_EQ(dev().draws()[i].vertices, plain[i].vertices) << i;
    }
    // The stored matrix itself has dropped the 500.
    EXPECT_FLOAT_EQ(box.orientation.m[12], 0.0f);
}

TEST_F(SkyBoxTest, TilesOfAnotherDisplayObjectAreSkipped) {
    AllFaces(16, 16);
    SkyBox box(2000.0f, 0xFFFFFF);
    box.Load("SPACE", ".tga");
    box.faces[2].tiles[0].owner = nullptr;  // as if made before a device restart
    dev().clear_record();
    gfx->BeginScene();
    box.Draw();
    gfx->EndScene();
    // One tile per face, less the one whose owner no longer matches; the other faces still draw.
    EXPECT_EQ(dev().draws().size(), 5u);
}

}  // namespace
