// Lights, fog, primitives, the text queue and screen shots over the Null device.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/GfxD3D.h"
#include "platform/debugout.h"
#include "platform/image/bmp.h"
#include "platform/image/tga.h"
#include "support/gfxfix.h"
#include "support/support.h"

namespace {

namespace d3d = plat::d3d;
using testsupport::NullDriverScope;

// Drives a GfxD3D over a Null device and checks its work from three sides: the calls and draws the
// device recorded, the pixels and texts on the target surface, and the files written by screen
// shots. The fixture starts a fresh driver and renderer for each test, and a test that needs other
// capabilities or colour depth calls Start again with its own options. Text goes through a queue
// that is emptied by FlushText or at the end of the outermost scene. FogKind and TextQueue are
// globals, so their state is not tied to one renderer.
class DrawTest : public ::testing::Test {
protected:
    // The renderer is destroyed before the driver it runs on. Clearing the record at the end drops
    // the calls made by Initialize, so the counts in a test start from zero.
    void Start(d3d::NullOptions options = {}) {
        gfx.reset();
        driver.reset();  // the old scope's end would undo the new one
        driver = std::make_unique<NullDriverScope>(options);
        gfx = std::make_unique<GfxD3D>();
        ASSERT_EQ(gfx->Initialize(nullptr, nullptr), 1);
        dev().clear_record();
    }
    void SetUp() override { Start(); }
    // FogKind is global and a fog test changes it, so it is put back for the tests that follow.
    void TearDown() override {
        gfx.reset();
        driver.reset();
        FogKind = 0;
    }
    // Looks the device up on each call, so it stays right after a second Start; a reference kept
    // across Start would dangle.
    d3d::NullDevice& dev() { return *dynamic_cast<d3d::NullDevice*>(gfx->pd3dDevice); }
    d3d::NullSurface& target() { return *static_cast<d3d::NullSurface*>(gfx->pddsTarget); }
    // Reads four bytes per pixel, so it suits 32-bit targets only. Rows are d.pitch bytes apart,
    // and the unused top byte is masked off because its content is not fixed.
    uint32_t pixel(int x, int y) {
        d3d::SurfaceDesc d;
        target().GetDesc(d);
        uint32_t v = 0;
        std::memcpy(&v, target().pixels().data() + static_cast<size_t>(y) * d.pitch + x * 4, 4);
        return v & 0xFFFFFF;
    }

    // Saves a screen shot into the temporary folder and returns the file's bytes (empty on failure).
    std::string shot(const char* name) {
        const std::string path = dir / name;
        if (!gfx->SaveScreenShot(path.c_str())) return {};
        return testsupport::read_file(path);
    }

    testsupport::TempDir dir;
    std::unique_ptr<NullDriverScope> driver;
    // Declared after driver, so it is also destroyed first if TearDown does not get to run.
    std::unique_ptr<GfxD3D> gfx;
};

// --- Lights, material, fog ---

TEST_F(DrawTest, LightIndicesAreReusedFromTheSmallestFree) {
    EXPECT_EQ(gfx->AddLight(), 0);
    EXPECT_EQ(gfx->AddLight(), 1);
    EXPECT_EQ(gfx->AddLight(), 2);
    gfx->RemoveLight(1);
    EXPECT_EQ(gfx->GetLightCount(), 2);
    // GetLightIndex takes a position among the lights in use. After light 1 is gone these are 0
    // and 2, so position 1 gives 2 and position 2 is past the end. The next AddLight fills the gap
    // with 1 and does not go on to 3.
    EXPECT_EQ(gfx->GetLightIndex(1), 2);
    EXPECT_EQ(gfx->GetLightIndex(2), -1);
    EXPECT_EQ(gfx->AddLight(), 1);
    bool on = false;
    gfx->IsLightEnabled(1, on);
    EXPECT_TRUE(on);
    gfx->EnableLight(1, false);
    gfx->IsLightEnabled(1, on);
    EXPECT_FALSE(on);
    // The flag is set to true first, so the false that follows proves that the call writes its
    // output even for an index not in use.
    gfx->IsLightEnabled(7, on = true);
    EXPECT_FALSE(on);
}

TEST_F(DrawTest, LightFieldsRoundTripThroughTheDevice) {
    const int i = gfx->AddLight();
    gfx->SetLightDiffuse(i, 0x80FF4020);
    uint32_t c = 0;
    gfx->GetLightDiffuse(i, c);
    EXPECT_EQ(c, 0x80FF4020u);
    gfx->SetLightSpecular(i, 0x01020304);
    gfx->GetLightSpecular(i, c);
    EXPECT_EQ(c, 0x01020304u);
    gfx->SetLightAmbient(i, 0xFFFFFFFF);
    gfx->GetLightAmbient(i, c);
    EXPECT_EQ(c, 0xFFFFFFFFu);
    gfx->SetLightPosition(i, Vector3(1, 2, 3));
    gfx->SetLightDirection(i, Vector3(0, -1, 0));
    Vector3 v;
    gfx->GetLightPosition(i, v);
    EXPECT_EQ(v.z, 3.0f);
    gfx->GetLightDirection(i, v);
    EXPECT_EQ(v.y, -1.0f);
    gfx->SetLightRange(i, 500);
    gfx->SetLightFalloff(i, 1.5f);
    gfx->SetLightAttenuation(i, 1, 0.5f, 0.25f);
    gfx->SetLightCone(i, 0.3f, 0.6f);
    float a = 0, b = 0, d = 0;
    gfx->GetLightRange(i, a);
    EXPECT_EQ(a, 500.0f);
    gfx->GetLightFalloff(i, a);
    EXPECT_EQ(a, 1.5f);
    gfx->GetLightAttenuation(i, a, b, d);
    EXPECT_EQ(d, 0.25f);
    gfx->GetLightCone(i, a, b);
    EXPECT_EQ(b, 0.6f);
    int kind = -1;
    for (int k : {0, 1, 2}) {
        gfx->SetLightType(i, k);
        gfx->GetLightType(i, kind);
        EXPECT_EQ(kind, k);
    }
    gfx->SetLightType(i, 5);  // not a kind: unchanged
    gfx->GetLightType(i, kind);
    EXPECT_EQ(kind, 2);
    // An index not in use: ignored, outputs untouched.
    c = 7;
    gfx->SetLightDiffuse(9, 0xFFFFFFFF);
    gfx->GetLightDiffuse(9, c);
    EXPECT_EQ(c, 7u);
    // The device got no light for index 9 either, so the setter stopped before reaching it.
    EXPECT_EQ(dev().count("SetLight", 9), 0u);
    // The four bytes differ, so a swapped channel would show up as well as a rounding loss.
    EXPECT_EQ(ColorValueToArgb(ArgbToColorValue(0x7F10EEFF)), 0x7F10EEFFu);
}

TEST_F(DrawTest, FogReachesTheDeviceOnceAndByFogKind) {
    // Goes through dev() each time, so it reads the new device after the Start further down.
    auto state = [&](d3d::RenderState s) {
        uint32_t v = 0;
        dev().GetRenderState(s, v);
        return v;
    };
    gfx->SetFog(0, 10, 20, 0.5f, 0x00112233);
    const size_t first = dev().calls().size();
    EXPECT_GT(first, 0u);
    gfx->SetFog(0, 10, 20, 0.5f, 0x00112233);
    // Setting the same fog again must add no device call at all.
    EXPECT_EQ(dev().calls().size(), first);
    EXPECT_EQ(state(d3d::RenderState::FogTableMode), d3d::kFogLinear);  // the device has table fog
    EXPECT_EQ(state(d3d::RenderState::FogVertexMode), d3d::kFogNone);
    EXPECT_EQ(state(d3d::RenderState::FogColor), 0x00112233u);

    // Kind 1 moves the fog from the table to the vertices. The mode argument picks the curve: 0
    // linear, 1 exponential, 2 squared exponential.
    FogKind = 1;
    gfx->SetFog(2, 10, 20, 0.5f, 0x00112233);
    EXPECT_EQ(state(d3d::RenderState::FogTableMode), d3d::kFogNone);
    EXPECT_EQ(state(d3d::RenderState::FogVertexMode), d3d::kFogExp2);
    EXPECT_EQ(state(d3d::RenderState::RangeFogEnable), 1u);
    float density;
    const uint32_t bits = state(d3d::RenderState::FogDensity);
    // A render state is a 32-bit integer, and density travels in it as the bit pattern of a float,
    // so the bits are copied back and not converted.
    std::memcpy(&density, &bits, 4);
    EXPECT_EQ(density, 0.5f);

    // A device without table fog gets vertex fog under kind 0.
    d3d::NullOptions o;
    // With vertex fog as the only capability, the range state also stays off, unlike under kind 1
    // above.
    o.tri_raster_caps = d3d::kRasterFogVertex;
    Start(o);
    FogKind = 0;
    gfx->SetFog(1, 0, 1, 0.01f, 0);
    EXPECT_EQ(state(d3d::RenderState::FogVertexMode), d3d::kFogExp);
    EXPECT_EQ(state(d3d::RenderState::RangeFogEnable), 0u);
}

TEST_F(DrawTest, BumpTextureBindsThePairOnlyWhenTheBumpMapExists) {
    const int base = gfx->CreateTexture(4, 4, "base", 4, 4);
    gfx->SetBumpTexture(base);  // no record base + 1
    EXPECT_EQ(dev().count("SetTexture"), 0u);
    const int bump = gfx->CreateTexture(4, 4, "bump", 4, 4);
    // A bump map is found by number alone: it is the record right after its base texture. The two
    // have to be created back to back, or SetBumpTexture finds the wrong record or none.
    ASSERT_EQ(bump, base + 1);
    gfx->SetBumpTexture(base);
    uint32_t op = 0;
    dev().GetTextureStageState(1, d3d::TextureStageState::ColorOp, op);
    EXPECT_EQ(op, d3d::kTopBumpEnvMapLuminance);
    dev().GetTextureStageState(2, d3d::TextureStageState::ColorOp, op);
    EXPECT_EQ(op, d3d::kTopDisable);
    d3d::Surface* s = nullptr;
    dev().GetTexture(1, &s);
    EXPECT_EQ(s, gfx->FindTextureRecord(bump)->surface);
    // GetTexture hands out a counted reference, which has to be given back.
    s->Release();
}

// --- Primitives ---

TEST_F(DrawTest, PrimitivesApplyStatesAndDrawTheirVertices) {
    gfx->BeginScene();
    gfx->SetState(RS_CULLMODE, 0);
    const float p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0}, t[2] = {0.5f, 0.25f};
    gfx->DrawTriangle(p0, p1, p2, t, t, t);
    EXPECT_EQ(dev().count("SetRenderState", static_cast<uint32_t>(d3d::RenderState::CullMode)), 1u);
    ASSERT_EQ(dev().draws().size(), 1u);
    const d3d::NullDraw& tri = dev().draws()[0];
    EXPECT_EQ(tri.fvf, d3d::kFvfLVertex);
    EXPECT_EQ(tri.vertex_count, 3u);
    uint32_t colour;
    // The position takes the first 12 bytes of a vertex, three floats, and the colour follows it.
    std::memcpy(&colour, tri.vertices.data() + 12, 4);
    EXPECT_EQ(colour, 0x00FFFFFFu);

    dev().clear_record();
    gfx->DrawBox(Vector3(0, 0, 0), Vector3(1, 2, 3), 0xFFFF0000);
    EXPECT_EQ(dev().draws().size(), 12u);
    EXPECT_EQ(dev().count("SetTextureStageState"), 24u);  // colour off and back to modulate per line
    // A line vertex takes 24 bytes, so offset 24 is the second end of the edge. It has to be the
    // corner farthest from the origin, (1, 2, 3).
    float far[3];
    std::memcpy(far, dev().draws()[3].vertices.data() + 24, 12);  // the edge from corner 6 to 7
    EXPECT_EQ(far[0], 1.0f);
    EXPECT_EQ(far[1], 2.0f);
    EXPECT_EQ(far[2], 3.0f);

    dev().clear_record();
    gfx->DrawCube(1.0f);
    ASSERT_EQ(dev().draws().size(), 2u);
    EXPECT_EQ(dev().draws()[1].indices, (std::vector<uint16_t>{6, 5, 4, 7, 3, 2, 1, 5}));

    dev().clear_record();
    gfx->DrawAxes(Matrix4(), 2.0f);
    ASSERT_EQ(dev().draws().size(), 3u);
    std::memcpy(&colour, dev().draws()[2].vertices.data() + 12, 4);
    EXPECT_EQ(colour, 0xFF0000FFu);
    // The matrix put on the world stack for the axes has been taken off again.
    EXPECT_EQ(gfx->worldStack.top, 0);

    dev().clear_record();
    const float verts[4 * 8] = {};
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    // The second argument selects the vertex format: 1 gives kFvfLVertex2 with eight floats a
    // vertex, hence the 4 * 8 array.
    gfx->DrawIndexed(verts, 1, 4, idx, 6, 4);
    const float normals[4 * 3] = {};
    gfx->DrawIndexedStrided(verts, normals, 0, 4, idx, 6, 4);
    gfx->DrawIndexed(verts, 2, 4, idx, 6, 4);  // no such format: nothing
    // Three calls but two draws, since the last one named an unknown format.
    ASSERT_EQ(dev().draws().size(), 2u);
    EXPECT_EQ(dev().draws()[0].fvf, d3d::kFvfLVertex2);
    EXPECT_TRUE(dev().draws()[1].strided);
    EXPECT_EQ(dev().draws()[1].fvf, d3d::kFvfMesh);
    gfx->EndScene();
}

TEST_F(DrawTest, LightFlaresDrawOneQuadPerLightAndRestoreStates) {
    gfx->AddLight();
    gfx->BeginScene();
    gfx->DrawLightFlares();  // no flare picture in the archives: nothing
    EXPECT_TRUE(dev().draws().empty());
    // The texture stays at -1 after a failed load, so the later call can try again once the
    // picture is there.
    EXPECT_EQ(gfx->flareTexture, -1);

    testsupport::GfxFiles files;
    const std::vector<uint32_t> glow(16, 0xFF808080);
    files.main["flare.bmp"] = plat::bmp_write(4, 4, glow.data());
    gfx->mainArchive = 1;  // the renderer was made before the archives were served
    const int second = gfx->AddLight();
    gfx->SetLightPosition(second, Vector3(5, 6, 7));
    gfx->SetLightDiffuse(second, 0xFF00FF00);
    gfx->SetState(RS_CULLMODE, 2);
    gfx->DrawLightFlares();
    gfx->EndScene();
    ASSERT_GE(gfx->flareTexture, 0);
    EXPECT_EQ(gfx->FindTextureRecord(gfx->flareTexture)->format, 5);
    // One draw for each of the two lights, in index order, so draw 1 belongs to the light that was
    // made green.
    ASSERT_EQ(dev().draws().size(), 2u);
    const d3d::NullDraw& d = dev().draws()[1];
    EXPECT_EQ(d.indices, (std::vector<uint16_t>{0, 1, 3, 1, 2, 3}));
    EXPECT_NE(d.texture0, 0u);
    uint32_t colour;
    std::memcpy(&colour, d.vertices.data() + 12, 4);
    EXPECT_EQ(colour, 0xFF00FF00u);
    // The flares are drawn with states of their own; the cull mode set before the call has to be
    // back, with no extra saved value left behind.
    EXPECT_EQ(gfx->rstates[RS_CULLMODE].value, 2);
    EXPECT_EQ(gfx->rstates[RS_CULLMODE].saved.size(), 1u);
    EXPECT_EQ(gfx->worldStack.top, 0);
}

TEST_F(DrawTest, BlitTextureStretchesOverTheWholeTarget) {
    const int h = gfx->CreateTexture(2, 2, "pattern", 6, 4);
    int format = 0, bpp = 0;
    auto* p = static_cast<uint32_t*>(gfx->LockTexture(h, &format, &bpp));
    ASSERT_NE(p, nullptr);
    // The texels are red and green in the upper row, blue and white in the lower. Stretched over
    // 640 by 480, each one ends up in its own corner of the target.
    p[0] = 0xFFFF0000;
    p[1] = 0xFF00FF00;
    p[2] = 0xFF0000FF;
    p[3] = 0xFFFFFFFF;
    gfx->UnlockTexture(h, p);
    gfx->BlitTexture(h, 0, 0);
    EXPECT_EQ(pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(pixel(639, 0), 0x00FF00u);
    EXPECT_EQ(pixel(0, 479), 0x0000FFu);
    // Neither handle has a texture. Both calls must leave the target alone, so the last corner is
    // still white.
    gfx->BlitTexture(-1, 0, 0);
    gfx->BlitTexture(h + 100, 0, 0);
    EXPECT_EQ(pixel(639, 479), 0xFFFFFFu);
}

// --- Queued text ---

TEST_F(DrawTest, TextIsDrawnAtSceneEndNewestFirst) {
    gfx->BeginScene();
    // Scenes nest. The inner EndScene must not flush the queue; only the outer one draws the
    // texts.
    gfx->BeginScene();
    gfx->QueueText("AAA", 10, 10, 0x0000FF, nullptr, 0, false, 0, 0, 0, 0, 0);
    gfx->QueueText("B", 10, 10, 0xFF0000, nullptr, 0, false, 0, 0, 0, 0, 0);
    gfx->EndScene();
    EXPECT_TRUE(target().texts().empty());
    gfx->EndScene();
    ASSERT_EQ(target().texts().size(), 2u);
    // Later items are drawn first. B therefore goes down before AAA, and AAA covers it at (10,
    // 10).
    EXPECT_EQ(target().texts()[0].text, "B");
    EXPECT_EQ(target().texts()[1].text, "AAA");
    // Colours are colour references 0x00BBGGRR; the earlier text ends up on top.
    EXPECT_EQ(pixel(10, 10), 0xFF0000u);
    EXPECT_EQ(pixel(20, 10), 0xFF0000u);
    // A flush with only the bottom item draws nothing.
    target().texts().clear();
    // The queue keeps one bottom item that is not text to draw, so an empty queue has size 1.
    gfx->FlushText();
    EXPECT_TRUE(target().texts().empty());
}

TEST_F(DrawTest, TextPlacementFlags) {
    const int cw = d3d::kNullTextCellWidth, asc = d3d::kNullTextAscent;
    struct Case {
        int flags;
        int x, y;  // where the text starts
    };
    // HELLO has five cells of 8 pixels. With 0x4 it starts at 100 - 40 = 60, with 0x8 at 100 - 20
    // = 80. Both bits together cancel out and leave x as given. The low bits move the text up by
    // half the ascent or by all of it. 0x206 adds spacing to right alignment: 5 * 9 = 45, so x is
    // 55.
    const Case cases[] = {
        {0x0, 100, 50},
        {0x4, 100 - 5 * cw, 50},             // right end at x: 40 pixels wide, starts at 60
        {0x8, 100 - 5 * cw / 2, 50},
        {0xC, 100, 50},
        {0x1, 100, 50 - asc / 2},
        {0x2, 100, 50 - asc},
        {0x206, 100 - 5 * (cw + 1), 50 - asc},  // one pixel of spacing widens the text
    };
    for (const Case& c : cases) {
        target().texts().clear();
        gfx->QueueText("HELLO", 100, 50, 0xFFFFFF, nullptr, c.flags, false, 0, 0, 0, 0, 0);
        gfx->FlushText();
        ASSERT_EQ(target().texts().size(), 1u) << c.flags;
        EXPECT_EQ(target().texts()[0].x, c.x) << c.flags;
        EXPECT_EQ(target().texts()[0].y, c.y) << c.flags;
    }
    // Pins the cell width to 8, on which the worked numbers rest.
    EXPECT_EQ(60, 100 - 5 * cw);  // the 40-pixel case
}

TEST_F(DrawTest, ClipRectanglesAndTheViewportBoundText) {
    // Clip set with a zero-size rectangle: nothing visible; the next item is not clipped by it.
    gfx->QueueText("X", 300, 300, 0x00FF00, nullptr, 0, false, 0, 0, 0, 0, 0);
    gfx->QueueText("X", 200, 200, 0x00FF00, nullptr, 0, true, 200, 200, 200, 200, 0);
    gfx->FlushText();
    EXPECT_EQ(pixel(200, 200), 0u);
    EXPECT_EQ(pixel(300, 300), 0x00FF00u);
    // The text with the empty rectangle is not even sent to the target; the one recorded is the
    // unclipped X, whose bounds are the whole target.
    ASSERT_EQ(target().texts().size(), 1u);
    EXPECT_EQ(target().texts()[0].clip, (d3d::Rect{0, 0, 640, 480}));

    // A clip rectangle cuts the text; an opaque item fills its cells with the background.
    gfx->QueueText("A B", 400, 100, 0x0000FF, nullptr, 0x100, true, 405, 0, 640, 480, 0x00FF00);
    gfx->FlushText();
    EXPECT_EQ(pixel(404, 100), 0u);
    EXPECT_EQ(pixel(405, 100), 0xFF0000u);
    EXPECT_EQ(pixel(410, 100), 0x00FF00u);  // the space's cell
    // The current viewport (y measured upward) bounds the text.
    Viewport v = gfx->viewports[0];
    v.x = 0;
    v.y = 0;
    v.width = 100;
    v.height = 100;
    gfx->SetViewport(1, v);
    gfx->SelectViewport(1);
    target().texts().clear();
    gfx->QueueText("Z", 10, 10, 0xFFFFFF, nullptr, 0, false, 0, 0, 0, 0, 0);
    gfx->FlushText();
    ASSERT_EQ(target().texts().size(), 1u);
    // A viewport 100 high at the bottom covers rows 380 to 480 counted from the top. The text at y
    // = 10 is sent with that clip but leaves no pixel.
    EXPECT_EQ(target().texts()[0].clip, (d3d::Rect{0, 380, 100, 480}));
    EXPECT_EQ(pixel(10, 10), 0u);
}

TEST_F(DrawTest, TextStaysQueuedWhenTheTargetHasNoTextContext) {
    target().set_text_context_fails(true);
    gfx->QueueText("later", 0, 0, 0xFFFFFF, nullptr, 0, false, 0, 0, 0, 0, 0);
    gfx->FlushText();
    // The bottom item and the text that could not be drawn. The next flush, with a context
    // available, draws it and brings the size back to 1.
    EXPECT_EQ(TextQueue.size(), 2u);
    target().set_text_context_fails(false);
    gfx->FlushText();
    EXPECT_EQ(TextQueue.size(), 1u);
    ASSERT_EQ(target().texts().size(), 1u);
}

// --- Screen shots ---

TEST_F(DrawTest, ScreenShotOfA16BitTargetIs24BitTopDown) {
    d3d::NullOptions o;
    o.display_bits = 16;
    Start(o);
    target().fill(nullptr, 0xFF000000);
    // Full white and full red survive 16-bit storage: a channel with all its bits set widens back
    // to 0xFF, so exact comparison works.
    const d3d::Rect white{0, 0, 1, 1}, red{639, 479, 640, 480};
    target().fill(&white, 0xFFFFFFFF);
    target().fill(&red, 0xFFFF0000);
    const std::string f = shot("PHOTO000.TGA");
    ASSERT_EQ(f.size(), 18u + 640u * 480u * 3u);
    // The header fields checked are the picture type (2, uncompressed true colour), width and
    // height with the low byte first, the bits per pixel, and 0x20 for rows stored from the top.
    EXPECT_EQ(static_cast<uint8_t>(f[2]), 2);
    EXPECT_EQ(static_cast<uint8_t>(f[12]) | static_cast<uint8_t>(f[13]) << 8, 640);
    EXPECT_EQ(static_cast<uint8_t>(f[14]) | static_cast<uint8_t>(f[15]) << 8, 480);
    EXPECT_EQ(static_cast<uint8_t>(f[16]), 24);
    EXPECT_EQ(static_cast<uint8_t>(f[17]), 0x20);
    EXPECT_EQ(f.substr(18, 3), "\xFF\xFF\xFF");
    EXPECT_EQ(f.substr(f.size() - 3), std::string("\x00\x00\xFF", 3));  // blue, green, red
    // The file reads back as the picture, and the target is not left locked.
    plat::TgaImage img;
    ASSERT_TRUE(plat::tga_decode(reinterpret_cast<const uint8_t*>(f.data()), f.size(), img));
    EXPECT_EQ(img.pixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(img.pixels.back(), 0xFFFF0000u);
    d3d::LockedRect lr;
    // Locking works only if SaveScreenShot has released its own lock.
    EXPECT_EQ(target().Lock(nullptr, lr, 0), d3d::kOk);
    target().Unlock();
}

TEST_F(DrawTest, ScreenShotOfA32BitTargetAndFailures) {
    // The target's unused fourth byte holds anything (a cleared target has 0 there); the picture
    // is opaque, so that common tools show it.
    target().fill(nullptr, 0x00000000);
    // Only the second pixel is coloured. Its bytes start at 18 + 4 = 22 in the file, in the order
    // blue, green, red, alpha.
    const d3d::Rect px{1, 0, 2, 1};
    target().fill(&px, 0x00123456);
    const std::string f = shot("shot.tga");
    ASSERT_EQ(f.size(), 18u + 640u * 480u * 4u);
    EXPECT_EQ(static_cast<uint8_t>(f[16]), 32);
    EXPECT_EQ(static_cast<uint8_t>(f[17]), 0x20);
    EXPECT_EQ(f.substr(22, 4), "\x56\x34\x12\xFF");
    // Starts at byte 21, the alpha of the first pixel, and visits the alpha of each pixel.
    for (size_t at = 18 + 3; at < f.size(); at += 4)
        ASSERT_EQ(static_cast<uint8_t>(f[at]), 0xFF) << "pixel " << (at - 18) / 4;

    EXPECT_TRUE(shot("no/such/folder/x.tga").empty());
    d3d::LockedRect lr;
    // The test holds the lock itself, so SaveScreenShot cannot get one and must report failure.
    ASSERT_EQ(target().Lock(nullptr, lr, 0), d3d::kOk);
    EXPECT_TRUE(shot("locked.tga").empty());  // the target cannot be locked
    target().Unlock();
}

}  // namespace
