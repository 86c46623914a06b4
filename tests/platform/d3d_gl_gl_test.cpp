// The OpenGL back end in a real window: the test scene read back pixel by pixel, texture formats,
// colour keys, mipmap chains, culling, depth and clears; and the same scene through the Null back
// end making the same device calls.
#include "platform/d3d/gl/d3d_gl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "platform/d3d/null/d3d_null.h"
#include "platform/font.h"
#include "platform/kit2d.h"
#include "platform/clock.h"
#include "platform/page_present.h"
#include "platform/window.h"
#include "support/d3d_scene.h"

namespace {

namespace d3d = plat::d3d;

// SetUp asserts that this font loads, so on a machine without the file each GlTest case stops in
// set-up, even one that draws no text.
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Channels are int rather than bytes so that tests can subtract them and form sums such as r + g +
// b or g + 20 without wrapping at 255.
struct Rgb {
    int r = 0, g = 0, b = 0;
};

// A read-back picture with rows packed tightly, four bytes a pixel in the order blue, green, red
// and a fourth that at() ignores. The stride is width * 4, so data with row padding must not be
// put in here.
class Pixels {
public:
    std::vector<uint8_t> bgra;
    uint32_t width = 0, height = 0;
    Rgb at(int x, int y) const {
        // At width 640, pixel (10, 20) starts at byte (20 * 640 + 10) * 4 = 51240, with blue
        // there, green at 51241 and red at 51242. There is no bounds check, so callers must pass
        // coordinates inside the picture.
        const size_t i = (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4;
        return Rgb{bgra[i + 2], bgra[i + 1], bgra[i]};
    }
};

// Compares each channel on its own and ignores alpha, so 0x00FF0000 and 0xFFFF0000 count as the
// same colour. With tolerance 8, 0xFFFF8000 accepts red from 247, green 120 to 136 and blue up to
// 8.
bool near(Rgb c, uint32_t argb, int tolerance = 24) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

std::string describe(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// An RGB PNG of the pixels, for looking at the scene.
void write_png(const std::string& path, const Pixels& p) {
    // Each row is one filter byte followed by three bytes a pixel, so a 640 x 480 picture gives
    // 480 * 1921 = 922080 bytes before compression.
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < p.height; ++y) {
        raw.push_back(0);  // no filter
        for (uint32_t x = 0; x < p.width; ++x) {
            const Rgb c = p.at(static_cast<int>(x), static_cast<int>(y));
            raw.insert(raw.end(), {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b)});
        }
    }
    // compressBound gives the worst-case size for the buffer. compress then overwrites packed_size
    // with the length really used, and without the resize after it the IDAT chunk would carry
    // unused bytes at its end.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    compress(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(packed_size);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // PNG numbers are big-endian, so the most significant byte goes first whatever the machine's
    // own order: 640 is written as 00 00 02 80.
    auto be32 = [&](std::vector<uint8_t>& v, uint32_t x) {
        v.insert(v.end(), {static_cast<uint8_t>(x >> 24), static_cast<uint8_t>(x >> 16), static_cast<uint8_t>(x >> 8),
                           static_cast<uint8_t>(x)});
    };
    // The length field counts the data alone, while the CRC covers the type and the data. That is
    // why the two are joined in body before the sum is taken.
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        be32(out, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        be32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    };
    std::vector<uint8_t> ihdr;
    be32(ihdr, p.width);
    be32(ihdr, p.height);
    // Eight bits a channel and colour type 2 (RGB without alpha) must agree with the three bytes a
    // pixel in raw. The three zeros are the compression and filter methods and no interlacing.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", packed);
    chunk("IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    // The picture is only an aid for a person, so a path that cannot be opened leaves the test's
    // result alone.
    if (!f) return;
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
}

// A window with an OpenGL driver, a 640 x 480 target with z-buffer, the scene's texture and font.
class GlTest : public ::testing::Test {
protected:
    // The same size goes to make_target, to the scene's draw and to project, so the pixel a test
    // computes is the one the device drew. Tests with literal coordinates such as (639, 479) also
    // depend on it.
    static constexpr uint32_t kW = 640, kH = 480;

    // Each step needs the one before: the driver is made on the window, the target and texture on
    // the driver. A failed ASSERT leaves this method at once; the test body is then skipped but
    // TearDown still runs.
    void SetUp() override {
        plat::WindowOptions o;
        o.title = "d3d gl test";
        std::string error;
        window = plat::Window::create(o, &error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_EQ(d3d::create_gl_driver(window->sdl(), &driver), d3d::kOk);
        ASSERT_TRUE(testscene::make_target(*driver, kW, kH, *target));
        texture = testscene::make_texture(*driver);
        ASSERT_NE(texture, nullptr);
        font = plat::Font::load(kFontPath, 16, &error);
        ASSERT_NE(font, nullptr) << error;
    }
    // Undoes SetUp in reverse, with the window last because the driver was made on it. The null
    // checks matter when SetUp stopped half way, as gtest calls this even then.
    void TearDown() override {
        font.reset();
        if (texture) texture->Release();
        target.reset();
        if (driver) driver->Release();
        window.reset();
    }

    // Returns a copy of the target's pixels, so a test can draw several variants in turn and still
    // compare the earlier pictures.
    Pixels draw(const testscene::Options& o) {
        testscene::draw(*driver, *target->device, texture, font.get(), kW, kH, o);
        return read();
    }
    Pixels read() {
        Pixels p;
        // EXPECT is used because gtest's ASSERT macros return without a value and so do not
        // compile in a function that returns one. After a failed read the test goes on with
        // whatever p holds.
        EXPECT_EQ(d3d::read_surface_bgra(target->surface, p.bgra, p.width, p.height), d3d::kOk);
        return p;
    }
    // Finds the screen pixel for texture position (u, v) on a cube face by taking the 3D point and
    // projecting it. The options must be those the picture was drawn with, since project works
    // from them.
    Rgb face_pixel(const Pixels& p, const testscene::Options& o, float u, float v, bool right_face = false) {
        float pt[3];
        testscene::front_face_point(u, v, pt);
        if (right_face) {
            // The side face lies in the plane x = 1, with u running along z from -1 to 1, so u =
            // 0.25 gives z = -0.5. The height pt[1] found for the front face is kept.
            pt[0] = 1.0f;
            pt[2] = -1.0f + 2.0f * u;
        }
        float x, y;
        testscene::project(o, kW, kH, pt, x, y);
        return p.at(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }

    std::unique_ptr<plat::Window> window;
    d3d::Driver* driver = nullptr;
    // Made with the fixture and not in SetUp because make_target fills an existing Target.
    // TearDown resets it before it releases the driver.
    std::unique_ptr<testscene::Target> target = std::make_unique<testscene::Target>();
    // Holds one counted reference, given back in TearDown. Tests pass it to the scene and must not
    // release it themselves.
    d3d::Surface* texture = nullptr;
    std::unique_ptr<plat::Font> font;
};

TEST_F(GlTest, SceneLandsOnThePixelsTheDeviceConventionGives) {
    testscene::Options o;
    const Pixels p = draw(o);
    write_png("/tmp/kvl_gl_scene.png", p);

    // The 1-pixel line at y = 400 covers row 400 only.
    for (int x : {testscene::kLineX0 + 1, 100, testscene::kLineX1 - 2}) {
        EXPECT_TRUE(near(p.at(x, testscene::kLineY), testscene::kLineColour)) << x << " " << describe(p.at(x, 400));
        EXPECT_TRUE(near(p.at(x, testscene::kLineY - 1), testscene::kClearColour)) << x;
        EXPECT_TRUE(near(p.at(x, testscene::kLineY + 1), testscene::kClearColour)) << x;
    }
    // The box covers [left, right) x [top, bottom).
    using namespace testscene;
    // Both corner pixels inside the box and their neighbours just outside are sampled, so a
    // picture shifted by one pixel in any direction fails at least one check.
    EXPECT_TRUE(near(p.at(kBoxLeft, kBoxTop), kBoxColour)) << describe(p.at(kBoxLeft, kBoxTop));
    EXPECT_TRUE(near(p.at(kBoxRight - 1, kBoxBottom - 1), kBoxColour));
    EXPECT_TRUE(near(p.at(kBoxLeft - 1, kBoxTop), kClearColour));
    EXPECT_TRUE(near(p.at(kBoxLeft, kBoxTop - 1), kClearColour));
    EXPECT_TRUE(near(p.at(kBoxRight, kBoxTop + 5), kClearColour));
    EXPECT_TRUE(near(p.at(kBoxLeft + 5, kBoxBottom), kClearColour));

    // The cube's front face: orange (fogged toward red) around its transparent middle, where the
    // alpha test lets the background through (the far faces are culled).
    const Rgb face = face_pixel(p, o, 0.25f, 0.5f);
    // Light and fog both change the texel's orange, so only bounds are checked: strong red and
    // little blue, which neither the blue frame nor an unlit black would meet.
    EXPECT_GT(face.r, 150) << describe(face);
    EXPECT_LT(face.b, 60) << describe(face);
    EXPECT_TRUE(near(face_pixel(p, o, 0.5f, 0.5f), kClearColour)) << describe(face_pixel(p, o, 0.5f, 0.5f));
    // The frame of the texture (blue) at the face's edge.
    const Rgb frame = face_pixel(p, o, 0.5f, 0.02f);
    // v = 0.02 lies just inside the face's edge, on the frame. Light and fog scale the blue by
    // amounts not worked out here, so it is only compared with green in the same pixel.
    EXPECT_GT(frame.b, frame.g) << describe(frame);

    // Text shows inside its clip box and nowhere to the right of it.
    int inside = 0, outside = 0;
    // The scan goes on past the clip's right side to x = 399, so that text spilling out of the box
    // is counted. The wide tolerance of 60 makes the demand for zero outside stricter, because
    // even a faintly yellow pixel would count.
    for (int y = kTextClip.top; y < kTextClip.bottom; ++y) {
        for (int x = kTextClip.left; x < 400; ++x) {
            const bool yellow = near(p.at(x, y), kTextColour, 60);
            if (x < kTextClip.right) inside += yellow;
            else outside += yellow;
        }
    }
    // A lower bound instead of an exact count, so that small differences in how the glyphs are
    // rasterised do not matter.
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);
}

TEST_F(GlTest, AlphaTestFogAndLightingChangeTheExpectedPixels) {
    testscene::Options on;
    const Pixels with = draw(on);
    // Each variant is a copy of another with one switch turned off, so a difference between two
    // pictures comes from that switch alone.
    testscene::Options no_alpha = on;
    no_alpha.alpha_test = false;
    const Pixels without_alpha = draw(no_alpha);
    // Without the alpha test the transparent texels are drawn: black times the light.
    const Rgb hole = face_pixel(without_alpha, no_alpha, 0.5f, 0.5f);
    EXPECT_FALSE(near(hole, testscene::kClearColour)) << describe(hole);
    // Fog is still on and adds some red to the black texels, so the check is a dark sum and not
    // pure black.
    EXPECT_LT(hole.r + hole.g + hole.b, 200) << describe(hole);

    testscene::Options no_fog = on;
    no_fog.fog = false;
    const Pixels clear_air = draw(no_fog);
    const Rgb fogged = face_pixel(with, on, 0.25f, 0.5f), plain = face_pixel(clear_air, no_fog, 0.25f, 0.5f);
    // Fog mixes toward red: green falls, red does not.
    EXPECT_LT(fogged.g + 20, plain.g) << describe(fogged) << " " << describe(plain);
    // The margin of 2 allows for rounding: a plain red of 200 still passes with a fogged red of
    // 198.
    EXPECT_GE(fogged.r + 2, plain.r);
    // Pixels away from the cube are not fogged.
    EXPECT_TRUE(near(with.at(600, 20), testscene::kClearColour));

    // Lighting: the side face turned away from the light is darker than the front face; unlit,
    // both show the texture as it is.
    const Rgb front = face_pixel(clear_air, no_fog, 0.25f, 0.5f), side = face_pixel(clear_air, no_fog, 0.25f, 0.5f, true);
    // Both samples come from the picture without fog, so their different depths play no part and
    // the gap of more than 40 is due to the light.
    EXPECT_LT(side.r + 40, front.r) << describe(side) << " " << describe(front);
    testscene::Options unlit = no_fog;
    unlit.lighting = false;
    const Pixels flat = draw(unlit);
    const Rgb f2 = face_pixel(flat, unlit, 0.25f, 0.5f), s2 = face_pixel(flat, unlit, 0.25f, 0.5f, true);
    // With neither light nor fog only the texel's own colour is left, so the tolerance can drop to
    // 8 here, and both faces must give the same orange.
    EXPECT_TRUE(near(f2, 0xFFFF8000, 8)) << describe(f2);
    EXPECT_TRUE(near(s2, 0xFFFF8000, 8)) << describe(s2);
}

// Records the device calls in the Null device's form while passing them on.
class RecordingDevice final : public d3d::Device {
public:
    // State-changing calls go through rec() and are then forwarded. The getters,
    // EnumTextureFormats and ValidateDevice are forwarded without an entry, so reading state does
    // not alter the list.
    explicit RecordingDevice(d3d::Device& d) : d_(d) {}
    // One string a call, the name and three numbers, as in "SetTexture 0 1 0". The Null test below
    // builds its strings from NullCall in the same form, so the two must change together.
    std::vector<std::string> calls;

    d3d::Result GetCaps(d3d::DeviceCaps& o) override { return d_.GetCaps(o); }
    d3d::Result EnumTextureFormats(std::vector<d3d::PixelFormat>& o) override { return d_.EnumTextureFormats(o); }
    d3d::Result SetRenderTarget(d3d::Surface* t) override { rec("SetRenderTarget"); return d_.SetRenderTarget(t); }
    d3d::Result GetRenderTarget(d3d::Surface** o) override { return d_.GetRenderTarget(o); }
    d3d::Result SetRenderState(d3d::RenderState s, uint32_t v) override {
        // Recorded before the call is forwarded, whatever the device answers. Only BeginScene and
        // EndScene wait for the result.
        rec("SetRenderState", static_cast<uint32_t>(s), v);
        return d_.SetRenderState(s, v);
    }
    d3d::Result GetRenderState(d3d::RenderState s, uint32_t& o) override { return d_.GetRenderState(s, o); }
    d3d::Result SetTextureStageState(uint32_t st, d3d::TextureStageState t, uint32_t v) override {
        rec("SetTextureStageState", st, static_cast<uint32_t>(t), v);
        return d_.SetTextureStageState(st, t, v);
    }
    d3d::Result GetTextureStageState(uint32_t st, d3d::TextureStageState t, uint32_t& o) override {
        return d_.GetTextureStageState(st, t, o);
    }
    d3d::Result SetTexture(uint32_t st, d3d::Surface* t) override {
        // The surface is reduced to 1 for set and 0 for none, because its identity means nothing
        // on another back end. The comparison does the same to the Null device's value.
        rec("SetTexture", st, t ? 1 : 0);
        return d_.SetTexture(st, t);
    }
    d3d::Result GetTexture(uint32_t st, d3d::Surface** o) override { return d_.GetTexture(st, o); }
    d3d::Result SetTransform(d3d::TransformKind k, const d3d::Matrix& m) override {
        // Only the kind of transform goes into the line, so the matrix values take no part in the
        // comparison.
        rec("SetTransform", static_cast<uint32_t>(k));
        return d_.SetTransform(k, m);
    }
    d3d::Result GetTransform(d3d::TransformKind k, d3d::Matrix& o) override { return d_.GetTransform(k, o); }
    d3d::Result MultiplyTransform(d3d::TransformKind k, const d3d::Matrix& m) override {
        rec("MultiplyTransform", static_cast<uint32_t>(k));
        return d_.MultiplyTransform(k, m);
    }
    d3d::Result SetViewport(const d3d::Viewport& v) override { rec("SetViewport"); return d_.SetViewport(v); }
    d3d::Result GetViewport(d3d::Viewport& o) override { return d_.GetViewport(o); }
    d3d::Result SetMaterial(const d3d::Material& m) override { rec("SetMaterial"); return d_.SetMaterial(m); }
    d3d::Result GetMaterial(d3d::Material& o) override { return d_.GetMaterial(o); }
    d3d::Result SetLight(uint32_t i, const d3d::Light& l) override { rec("SetLight", i); return d_.SetLight(i, l); }
    d3d::Result GetLight(uint32_t i, d3d::Light& o) override { return d_.GetLight(i, o); }
    d3d::Result LightEnable(uint32_t i, bool on) override { rec("LightEnable", i, on); return d_.LightEnable(i, on); }
    d3d::Result GetLightEnable(uint32_t i, bool& o) override { return d_.GetLightEnable(i, o); }
    d3d::Result BeginScene() override {
        // The call goes first because a refused scene must leave no entry, unlike the other calls
        // here, which are recorded in either case.
        const d3d::Result r = d_.BeginScene();
        if (r == d3d::kOk) rec("BeginScene");
        return r;
    }
    d3d::Result EndScene() override {
        const d3d::Result r = d_.EndScene();
        if (r == d3d::kOk) rec("EndScene");
        return r;
    }
    d3d::Result Clear(uint32_t n, const d3d::Rect* r, uint32_t f, uint32_t c, float z, uint32_t s) override {
        // The order is flags, colour, rectangle count, to line up with the a, b and c of the Null
        // device's record. Depth and stencil values are left out.
        rec("Clear", f, c, n);
        return d_.Clear(n, r, f, c, z, s);
    }
    d3d::Result DrawPrimitive(d3d::PrimitiveType t, uint32_t fvf, const void* v, uint32_t n, uint32_t f) override {
        rec("DrawPrimitive", static_cast<uint32_t>(t), fvf, n);
        return d_.DrawPrimitive(t, fvf, v, n, f);
    }
    d3d::Result DrawIndexedPrimitive(d3d::PrimitiveType t, uint32_t fvf, const void* v, uint32_t n, const uint16_t* i,
                                     uint32_t ni, uint32_t f) override {
        // The third number is the index count ni, whereas DrawPrimitive records the vertex count.
        rec("DrawIndexedPrimitive", static_cast<uint32_t>(t), fvf, ni);
        return d_.DrawIndexedPrimitive(t, fvf, v, n, i, ni, f);
    }
    d3d::Result DrawIndexedPrimitiveStrided(d3d::PrimitiveType t, uint32_t fvf, const d3d::StridedData& s, uint32_t n,
                                            const uint16_t* i, uint32_t ni, uint32_t f) override {
        rec("DrawIndexedPrimitiveStrided", static_cast<uint32_t>(t), fvf, ni);
        return d_.DrawIndexedPrimitiveStrided(t, fvf, s, n, i, ni, f);
    }
    d3d::Result ValidateDevice(uint32_t& p) override { return d_.ValidateDevice(p); }

    // Arguments a call does not have stay 0, so every line has the same shape: SetLight on index 2
    // gives "SetLight 2 0 0", and a bool shows as 0 or 1.
    void rec(const char* op, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0) {
        calls.push_back(std::string(op) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    }

private:
    // Borrowed, not owned: the wrapped device must outlive the recorder, and no reference to it is
    // taken or released here.
    d3d::Device& d_;
};

TEST_F(GlTest, TheSceneMakesTheSameDeviceCallsOnTheNullBackEnd) {
    // The wrapper stands between the scene code and the real device, so the GL calls are listed as
    // they are carried out. The font is shared with the Null run below, so the text gives the same
    // calls.
    RecordingDevice gl_record(*target->device);
    testscene::Options o;
    testscene::draw(*driver, gl_record, texture, font.get(), kW, kH, o);

    d3d::Driver* null_driver = nullptr;
    ASSERT_EQ(d3d::create_null_driver(d3d::NullOptions{}, &null_driver), d3d::kOk);
    {
        // Declared in an inner block so that it is destroyed before null_driver is released after
        // the block.
        testscene::Target nt;
        ASSERT_TRUE(testscene::make_target(*null_driver, kW, kH, nt));
        d3d::Surface* ntex = testscene::make_texture(*null_driver);
        ASSERT_NE(ntex, nullptr);
        testscene::draw(*null_driver, *nt.device, ntex, font.get(), kW, kH, o);
        std::vector<std::string> null_calls;
        // The cast holds because the device was made by the Null driver a few lines above.
        for (const d3d::NullCall& c : static_cast<d3d::NullDevice*>(nt.device)->calls()) {
            uint32_t b = c.b;
            if (c.op == "SetTexture") b = c.b ? 1 : 0;  // surface ids differ between back ends
            null_calls.push_back(c.op + " " + std::to_string(c.a) + " " + std::to_string(b) + " " + std::to_string(c.c));
        }
        // Must be an ASSERT: the loop after it indexes both lists by the length of null_calls and
        // would run past a shorter GL list.
        ASSERT_EQ(gl_record.calls.size(), null_calls.size());
        for (size_t i = 0; i < null_calls.size(); ++i) EXPECT_EQ(gl_record.calls[i], null_calls[i]) << "call " << i;
        // Two empty lists would also match, so this makes sure that the scene really made calls.
        EXPECT_GT(null_calls.size(), 50u);
        ntex->Release();
    }
    null_driver->Release();
}

// A textured pre-transformed quad over the whole target.
void draw_textured_quad(d3d::Device& dev, d3d::Surface* tex, uint32_t w, uint32_t h, bool alpha_test) {
    using TS = d3d::TextureStageState;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // Positions are already in target pixels, and the texture runs once from 0 to 1 over the whole
    // target. On 640 x 480 each texel of an 8 x 8 texture covers 80 x 60 pixels, so any sampled
    // pixel away from a texel's border shows one texel.
    const testscene::TLVertex q[4] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                      {fw, 0, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                                      {fw, fh, 0, 1, 0xFFFFFFFF, 0, 1, 1},
                                      {0, fh, 0, 1, 0xFFFFFFFF, 0, 0, 1}};
    // With depth testing off the quad covers the target whatever an earlier draw left in the
    // z-buffer.
    dev.SetRenderState(d3d::RenderState::ZEnable, 0);
    dev.SetRenderState(d3d::RenderState::AlphaTestEnable, alpha_test ? 1 : 0);
    // Greater than 0 drops exactly the texels whose alpha is 0 and keeps every other one, when
    // alpha_test turns the test on.
    dev.SetRenderState(d3d::RenderState::AlphaFunc, d3d::kCmpGreater);
    dev.SetRenderState(d3d::RenderState::AlphaRef, 0);
    dev.SetTexture(0, tex);
    // Taking one argument alone keeps the vertex colour out of the result, so the pixels can be
    // compared directly with the texture's colours.
    dev.SetTextureStageState(0, TS::ColorOp, d3d::kTopSelectArg1);
    dev.SetTextureStageState(0, TS::AlphaOp, d3d::kTopSelectArg1);
    dev.BeginScene();
    dev.DrawPrimitive(d3d::PrimitiveType::TriangleFan, d3d::kFvfTLVertex, q, 4, 0);
    dev.EndScene();
}

// Returns null when the driver refuses the texture; otherwise the caller owns one reference and
// must release it. Only the top level is filled, so a caller that asks for more mip levels has to
// fill the smaller ones.
d3d::Surface* make_filled_texture(d3d::Driver& driver, const d3d::PixelFormat& f, uint32_t argb, uint32_t mip_levels = 1) {
    d3d::SurfaceDesc desc;
    desc.width = desc.height = 8;
    desc.caps = d3d::kCapsTexture | (mip_levels > 1 ? d3d::kCapsMipMap | d3d::kCapsComplex : 0u);
    desc.mipmap_count = mip_levels;
    desc.has_pixel_format = true;
    desc.pixel_format = f;
    d3d::Surface* s = nullptr;
    if (d3d::failed(driver.CreateSurface(desc, &s))) return nullptr;
    d3d::LockedRect lr;
    s->Lock(nullptr, lr, d3d::kLockWait);
    // The packed pixel sits in the low bytes of v, so on a little-endian machine copying bpp bytes
    // suits every pixel size up to four. Rows step by lr.pitch because it may be larger than 8 *
    // bpp.
    const uint32_t v = d3d::pack_pixel(f, argb), bpp = d3d::bytes_per_pixel(f);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * bpp, &v, bpp);
    s->Unlock();
    return s;
}

TEST_F(GlTest, EveryTextureFormatUploadsItsColours) {
    std::vector<d3d::PixelFormat> formats;
    ASSERT_EQ(target->device->EnumTextureFormats(formats), d3d::kOk);
    // The exact count matters beyond this test, since others take formats[0] as a 16-bit format
    // and formats[4] as a 32-bit one.
    ASSERT_EQ(formats.size(), 5u);
    for (const d3d::PixelFormat& f : formats) {
        // The three pure colours show up swapped channels, and the grey shows a channel scaled
        // wrongly. A 5-bit channel keeps 0x80 as 16 of 31, about 132 when widened, which is inside
        // the tolerance of 20.
        for (uint32_t colour : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF808080u}) {
            d3d::Surface* tex = make_filled_texture(*driver, f, colour);
            ASSERT_NE(tex, nullptr);
            draw_textured_quad(*target->device, tex, kW, kH, false);
            const Pixels p = read();
            EXPECT_TRUE(near(p.at(320, 240), colour, 20))
                << "bits " << f.bit_count << " alpha " << f.a_mask << " colour " << std::hex << colour << " got "
                << describe(p.at(320, 240));
            tex->Release();
        }
    }
}

TEST_F(GlTest, ColourKeyedAndTransparentTexelsAreNotDrawn) {
    d3d::PixelFormat f565;
    std::vector<d3d::PixelFormat> formats;
    target->device->EnumTextureFormats(formats);
    f565 = formats[0];
    // Green underneath tells the cases apart: an undrawn texel leaves green, a drawn one gives
    // magenta.
    target->device->Clear(0, nullptr, d3d::kClearTarget, 0xFF00FF00, 1.0f, 0);
    d3d::Surface* tex = make_filled_texture(*driver, f565, 0xFFFF00FF);
    // The key is a range with a low and a high end; equal ends key exactly one value. It is packed
    // by the same function that filled the texture, so both agree bit for bit.
    const d3d::ColorKey key{d3d::pack_pixel(f565, 0xFFFF00FF), d3d::pack_pixel(f565, 0xFFFF00FF)};
    ASSERT_EQ(tex->SetColorKey(&key), d3d::kOk);
    draw_textured_quad(*target->device, tex, kW, kH, true);
    EXPECT_TRUE(near(read().at(100, 100), 0xFF00FF00));
    // Without the key the texels are drawn.
    tex->SetColorKey(nullptr);
    // The alpha test stays on as before, so the missing key is the only difference between the two
    // draws.
    draw_textured_quad(*target->device, tex, kW, kH, true);
    EXPECT_TRUE(near(read().at(100, 100), 0xFFFF00FF));
    tex->Release();
}

TEST_F(GlTest, MipmapChainHasTheLevelsAskedForAndDraws) {
    std::vector<d3d::PixelFormat> formats;
    target->device->EnumTextureFormats(formats);
    // The loop below writes 0xFF00FF00 straight into the smaller levels as 32-bit pixels, which
    // needs a format with that layout; hence formats[4] and not a 16-bit one.
    d3d::Surface* tex = make_filled_texture(*driver, formats[4], 0xFF00FF00, 3);
    ASSERT_NE(tex, nullptr);
    int levels = 1;
    d3d::Surface* level = tex;
    // The extra reference lets the loop release each level in the same way, the first included,
    // while tex keeps its own reference to the end.
    level->AddRef();
    for (;;) {
        d3d::Surface* next = nullptr;
        if (level->GetAttachedSurface(d3d::kCapsMipMap, &next) != d3d::kOk) break;
        d3d::SurfaceDesc d;
        next->GetDesc(d);
        // levels counts the surfaces seen so far, so the first attached one must be 8 >> 1 = 4
        // wide and the second 8 >> 2 = 2.
        EXPECT_EQ(d.width, 8u >> levels);
        // Fill the smaller level too.
        d3d::LockedRect lr;
        ASSERT_EQ(next->Lock(nullptr, lr, d3d::kLockWait), d3d::kOk);
        for (uint32_t y = 0; y < d.height; ++y)
            for (uint32_t x = 0; x < d.width; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch)[x] = 0xFF00FF00;
        next->Unlock();
        // GetAttachedSurface handed out a reference to next, so the old level can go and next
        // takes its place without another AddRef.
        level->Release();
        level = next;
        ++levels;
    }
    level->Release();
    EXPECT_EQ(levels, 3);
    target->device->SetTextureStageState(0, d3d::TextureStageState::MipFilter, d3d::kMipLinear);
    target->device->SetTextureStageState(0, d3d::TextureStageState::MinFilter, d3d::kTfLinear);
    // Drawn much smaller than the texture: the small levels are read.
    using TS = d3d::TextureStageState;
    // The quad is 2 x 2 pixels for 8 x 8 texels, four texels to a pixel each way. That is log2(4)
    // = 2, the 2 x 2 level at the end of the chain.
    const testscene::TLVertex q[4] = {{10, 10, 0, 1, 0xFFFFFFFF, 0, 0, 0}, {12, 10, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                                      {12, 12, 0, 1, 0xFFFFFFFF, 0, 1, 1}, {10, 12, 0, 1, 0xFFFFFFFF, 0, 0, 1}};
    target->device->SetTexture(0, tex);
    target->device->SetTextureStageState(0, TS::ColorOp, d3d::kTopSelectArg1);
    target->device->SetRenderState(d3d::RenderState::ZEnable, 0);
    target->device->BeginScene();
    target->device->DrawPrimitive(d3d::PrimitiveType::TriangleFan, d3d::kFvfTLVertex, q, 4, 0);
    target->device->EndScene();
    EXPECT_TRUE(near(read().at(10, 10), 0xFF00FF00));
    tex->Release();
}

TEST_F(GlTest, CullingFollowsTheDeviceWindingAndDepthRunsZeroToOne) {
    d3d::Device& dev = *target->device;
    struct Case {
        uint32_t cull;
        bool clockwise;
        bool drawn;
    };
    // Each culling mode meets both windings, and one must be drawn and the other not, so a
    // reversed convention cannot pass. The last case shows that without culling the winding
    // rejected in the second one is drawn.
    const Case cases[] = {
        {d3d::kCullCCW, true, true}, {d3d::kCullCCW, false, false}, {d3d::kCullCW, true, false},
        {d3d::kCullCW, false, true}, {d3d::kCullNone, false, true},
    };
    for (const Case& c : cases) {
        dev.Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF000000, 1.0f, 0);
        // A triangle in front of the camera, in the middle of the screen.
        const float cw[3][6] = {{-1, 1, 2, 0, 0, 0}, {1, 1, 2, 0, 0, 0}, {0, -1, 2, 0, 0, 0}};
        testscene::MeshVertex v[3];
        for (int i = 0; i < 3; ++i) {
            // Reading the corners as 2, 1, 0 gives the same triangle with the opposite winding, so
            // only the culling can change the picture.
            const int k = c.clockwise ? i : 2 - i;
            v[i] = {cw[k][0], cw[k][1], cw[k][2], 0, 0, -1, 0, 0};
        }
        dev.SetTransform(d3d::TransformKind::Projection, testscene::perspective(60, 4.0f / 3.0f, 0.5f, 100));
        dev.SetTransform(d3d::TransformKind::World, d3d::Matrix{});
        dev.SetRenderState(d3d::RenderState::Lighting, 0);
        dev.SetRenderState(d3d::RenderState::CullMode, c.cull);
        // With no texture operation, no lighting and no colour in the vertex format, the triangle
        // is expected in plain white, which the check below looks for on black.
        dev.SetTextureStageState(0, d3d::TextureStageState::ColorOp, d3d::kTopDisable);
        const uint16_t idx[3] = {0, 1, 2};
        d3d::StridedData sd;
        // Each stream is the address of its first value and the distance to the next, so position
        // and normal are read from the same vertex array without a copy.
        sd.position = {&v[0].x, sizeof(testscene::MeshVertex)};
        sd.normal = {&v[0].nx, sizeof(testscene::MeshVertex)};
        dev.BeginScene();
        dev.DrawIndexedPrimitiveStrided(d3d::PrimitiveType::TriangleList, d3d::kFvfXyz | d3d::kFvfNormal, sd, 3, idx, 3, 0);
        dev.EndScene();
        // Comparing the two bools checks both ways: a triangle that should be culled fails the
        // test when it appears.
        EXPECT_EQ(near(read().at(320, 240), 0xFFFFFFFF), c.drawn) << "cull " << c.cull << " cw " << c.clockwise;
    }

    // Depth: a far quad drawn after a near one stays hidden; depth values of pre-transformed
    // vertices are 0..1.
    dev.SetRenderState(d3d::RenderState::CullMode, d3d::kCullNone);
    dev.SetRenderState(d3d::RenderState::ZEnable, 1);
    // The clear to 1.0 lets the quad at 0.2 through and stores 0.2. The one at 0.8 then fails, and
    // the one at 0.1 passes.
    dev.SetRenderState(d3d::RenderState::ZFunc, d3d::kCmpLessEqual);
    dev.Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF000000, 1.0f, 0);
    // The texture operation is still disabled from the cases above, so each quad shows its vertex
    // colour.
    auto quad = [&](float z, uint32_t colour) {
        const testscene::TLVertex q[4] = {{100, 100, z, 1, colour, 0, 0, 0}, {200, 100, z, 1, colour, 0, 0, 0},
                                          {200, 200, z, 1, colour, 0, 0, 0}, {100, 200, z, 1, colour, 0, 0, 0}};
        dev.BeginScene();
        dev.DrawPrimitive(d3d::PrimitiveType::TriangleFan, d3d::kFvfTLVertex, q, 4, 0);
        dev.EndScene();
    };
    quad(0.2f, 0xFFFF0000);
    quad(0.8f, 0xFF0000FF);
    EXPECT_TRUE(near(read().at(150, 150), 0xFFFF0000));
    // A nearer quad must still win; without this check a device that refused everything after the
    // first quad would pass.
    quad(0.1f, 0xFF00FF00);
    EXPECT_TRUE(near(read().at(150, 150), 0xFF00FF00));
}

TEST_F(GlTest, ClearTakesTheViewportOrTheRectanglesAndLocksReadTheTarget) {
    d3d::Device& dev = *target->device;
    dev.Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0);
    d3d::Viewport vp;
    vp.x = 100;
    vp.y = 50;
    vp.width = 200;
    vp.height = 100;
    ASSERT_EQ(dev.SetViewport(vp), d3d::kOk);
    // With no rectangles the clear fills the viewport, columns 100 to 299 and rows 50 to 149. The
    // checks below sample its corners and the pixels just past them.
    dev.Clear(0, nullptr, d3d::kClearTarget, 0xFFFFFFFF, 1.0f, 0);
    // This rectangle lies wholly outside the viewport set above and is still expected to be
    // filled, so it counts in target coordinates. Right and bottom are exclusive: 409 is the last
    // column and 304 the last row.
    const d3d::Rect r{400, 300, 410, 305};
    dev.Clear(1, &r, d3d::kClearTarget, 0xFF0000FF, 1.0f, 0);
    const Pixels p = read();
    EXPECT_TRUE(near(p.at(100, 50), 0xFFFFFFFF));
    EXPECT_TRUE(near(p.at(299, 149), 0xFFFFFFFF));
    EXPECT_TRUE(near(p.at(300, 149), 0xFF000000));
    EXPECT_TRUE(near(p.at(100, 150), 0xFF000000));
    EXPECT_TRUE(near(p.at(99, 50), 0xFF000000));
    EXPECT_TRUE(near(p.at(409, 304), 0xFF0000FF));
    EXPECT_TRUE(near(p.at(410, 304), 0xFF000000));

    // A write through a lock reaches the target.
    d3d::LockedRect lr;
    ASSERT_EQ(target->surface->Lock(nullptr, lr, d3d::kLockWait), d3d::kOk);
    // Row 10 is reached through the pitch in bytes, then column 20 as a 32-bit pixel. The alpha
    // written is 0, which near() ignores.
    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + 10 * lr.pitch)[20] = 0x00FF0000;
    target->surface->Unlock();
    EXPECT_TRUE(near(read().at(20, 10), 0xFFFF0000));
}

TEST_F(GlTest, PresentingShowsTheTargetInTheWindow) {
    d3d::SurfaceDesc pd;
    pd.caps = d3d::kCapsPrimarySurface;
    d3d::Surface* primary = nullptr;
    ASSERT_EQ(driver->CreateSurface(pd, &primary), d3d::kOk);
    testscene::Options o;
    testscene::draw(*driver, *target->device, texture, font.get(), kW, kH, o);
    {
        // The clock stands at a fixed time while this block runs, so the blit to the primary
        // surface must record exactly that value for the window.
        plat::TestClock clock(123456);
        EXPECT_EQ(primary->Blt(nullptr, target->surface, nullptr, d3d::kBltWait), d3d::kOk);
        EXPECT_EQ(d3d::gl_last_present_ms(window->sdl()), 123456) << "the pace of the window's loops counts it";
    }
    // The primary was created without a size, so the width and height it reports must have come
    // from the window.
    d3d::SurfaceDesc d;
    primary->GetDesc(d);
    EXPECT_EQ(d.width, kW);
    EXPECT_EQ(d.height, kH);
    primary->Release();
    d3d::Rect client;
    driver->GetClientRect(window->handle(), client);
    EXPECT_EQ(client, (d3d::Rect{0, 0, static_cast<int32_t>(kW), static_cast<int32_t>(kH)}));
}

TEST_F(GlTest, TheTwoDimensionalPageShowsPixelForPixel) {
    plat::Kit2d kit;
    ASSERT_GE(kit.open_page(), 0);
    kit.set_colour(kit.colour_from_rgb(255, 0, 0));
    // Columns 10 to 19 are expected, the right end being exclusive. In height the checks want rows
    // 20 and 29 filled and row 30 empty, so the lower edge at 29 is inclusive.
    kit.fill_rect(10, 19, 20, 29);
    plat::PagePresenter page;
    ASSERT_EQ(page.update(*driver, kit.page_view()), d3d::kOk);
    // The target is made blue first, so the black expected later at (639, 479) can only come from
    // the page, which must cover the target to its last pixel.
    target->device->Clear(0, nullptr, d3d::kClearTarget, 0xFF0000FF, 1.0f, 0);
    ASSERT_EQ(page.draw(*target->device, plat::page_rect(kW, kH)), d3d::kOk);
    const Pixels p = read();
    // A tolerance of 2 demands one page pixel for each target pixel; any blending with a neighbour
    // at the rectangle's edge would go beyond it.
    EXPECT_TRUE(near(p.at(10, 20), 0xFFFF0000, 2));
    EXPECT_TRUE(near(p.at(19, 29), 0xFFFF0000, 2));
    EXPECT_TRUE(near(p.at(20, 29), 0xFF000000, 2));
    EXPECT_TRUE(near(p.at(10, 30), 0xFF000000, 2));
    EXPECT_TRUE(near(p.at(9, 20), 0xFF000000, 2));
    EXPECT_TRUE(near(p.at(639, 479), 0xFF000000, 2));
}

TEST_F(GlTest, BlitsCopyTexturesToTargetsStretchedAndSkipKeyedPixels) {
    std::vector<d3d::PixelFormat> formats;
    target->device->EnumTextureFormats(formats);
    const d3d::PixelFormat f565 = formats[0];
    target->device->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0);
    d3d::Surface* tex = make_filled_texture(*driver, f565, 0xFFFF0000);
    // An 8 x 8 texture stretched over a 100 x 50 rectangle.
    const d3d::Rect dst{200, 100, 300, 150};
    ASSERT_EQ(target->surface->Blt(&dst, tex, nullptr, d3d::kBltWait), d3d::kOk);
    Pixels p = read();
    EXPECT_TRUE(near(p.at(200, 100), 0xFFFF0000));
    EXPECT_TRUE(near(p.at(299, 149), 0xFFFF0000));
    EXPECT_TRUE(near(p.at(300, 149), 0xFF000000));
    EXPECT_TRUE(near(p.at(200, 99), 0xFF000000));

    // With the source key the keyed pixels leave the target as it was.
    d3d::Surface* keyed = make_filled_texture(*driver, f565, 0xFF00FF00);
    d3d::LockedRect lr;
    ASSERT_EQ(keyed->Lock(nullptr, lr, d3d::kLockWait), d3d::kOk);
    // The key and the texels share this 16-bit value, which relies on formats[0] having two bytes
    // a pixel.
    const uint16_t magenta = static_cast<uint16_t>(d3d::pack_pixel(f565, 0xFFFF00FF));
    for (int x = 0; x < 4; ++x) reinterpret_cast<uint16_t*>(lr.bits)[x] = magenta;  // left half of the top row
    keyed->Unlock();
    const d3d::ColorKey key{magenta, magenta};
    keyed->SetColorKey(&key);
    // The same size as the texture, so texels land one to one: texel (1, 0), which is keyed, falls
    // on (201, 100) and the green texel (5, 0) on (205, 100).
    const d3d::Rect small{200, 100, 208, 108};
    ASSERT_EQ(target->surface->Blt(&small, keyed, nullptr, d3d::kBltWait | d3d::kBltKeySrc), d3d::kOk);
    p = read();
    EXPECT_TRUE(near(p.at(201, 100), 0xFFFF0000));  // keyed: the red underneath stays
    EXPECT_TRUE(near(p.at(205, 100), 0xFF00FF00));
    EXPECT_TRUE(near(p.at(201, 101), 0xFF00FF00));
    // Target to texture goes through memory too.
    d3d::Surface* copy = make_filled_texture(*driver, formats[4], 0);
    const d3d::Rect from{200, 100, 208, 108};
    ASSERT_EQ(copy->Blt(nullptr, target->surface, &from, d3d::kBltWait), d3d::kOk);
    ASSERT_EQ(copy->Lock(nullptr, lr, d3d::kLockWait | d3d::kLockReadOnly), d3d::kOk);
    // The mask drops the alpha byte. Texel 1 is the red that the keyed pixel left in place and
    // texel 5 the copied green, both compared exactly because full and zero channels convert
    // without loss.
    EXPECT_EQ(reinterpret_cast<uint32_t*>(lr.bits)[1] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(lr.bits)[5] & 0xFFFFFF, 0x00FF00u);
    copy->Unlock();
    copy->Release();
    keyed->Release();
    tex->Release();
}

}  // namespace
