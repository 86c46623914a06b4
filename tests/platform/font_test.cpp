// TrueType text: loading, extents, and drawing through the Null device (quads, clipping, the
// device's states put back).
#include "platform/font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/d3d/null/d3d_null.h"
#include "support/d3d_scene.h"
#include "support/support.h"

namespace {

namespace d3d = plat::d3d;

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::unique_ptr<plat::Font> load(int height = 16) {
    std::string error;
    auto f = plat::Font::load(kFontPath, height, &error);
    EXPECT_NE(f, nullptr) << error;
    return f;
}

TEST(Font, MeasuresTextFromGlyphAdvances) {
    auto f = load(16);
    ASSERT_TRUE(f);
    EXPECT_GT(f->ascent(), 10);
    EXPECT_GT(f->descent(), 2);
    EXPECT_EQ(f->measure("").width, 0);
    EXPECT_EQ(f->measure("").height, f->ascent() + f->descent());
    const int w = f->measure("W").width, i = f->measure("i").width;
    EXPECT_GT(w, i);
    EXPECT_EQ(f->measure("Wi").width, w + i);
    EXPECT_EQ(f->measure("Wi", 1).width, w + i + 2);  // one extra pixel after each character
    EXPECT_GT(f->advance(0xE9), 0);                     // Latin-1 e acute has a glyph
    EXPECT_EQ(f->advance(0x07), 0);                     // control characters have none
    EXPECT_EQ(f->measure("a\x07" "b").width, f->measure("ab").width);
    // A bigger font is wider.
    EXPECT_GT(load(32)->measure("Wi").width, w + i);
}

// A font made for a cell height is that tall (ascent and descent together); an average character
// width scales the glyphs across without changing the height, so a narrow slot's text takes the
// room the layout gives it.
TEST(Font, CellHeightAndAverageWidthSizeTheGlyphs) {
    std::string error;
    const auto own = plat::Font::load_cell(kFontPath, 18, 0, &error);
    ASSERT_NE(own, nullptr) << error;
    EXPECT_NEAR(own->ascent() + own->descent(), 18, 1);
    const auto narrow = plat::Font::load_cell(kFontPath, 18, 6, &error);
    const auto wide = plat::Font::load_cell(kFontPath, 18, 12, &error);
    ASSERT_NE(narrow, nullptr) << error;
    ASSERT_NE(wide, nullptr) << error;
    const std::string text = "RADAR EMISSIONS";
    EXPECT_LT(narrow->measure(text).width, own->measure(text).width);
    EXPECT_GT(wide->measure(text).width, own->measure(text).width);
    // About the asked average per character (capitals run wider than the average).
    EXPECT_LT(narrow->measure(text).width, static_cast<int>(text.size()) * 6 * 2);
    EXPECT_EQ(narrow->ascent() + narrow->descent(), own->ascent() + own->descent());
    EXPECT_EQ(plat::Font::load_cell(kFontPath, 0, 6, &error), nullptr);
    EXPECT_EQ(plat::Font::load_cell(kFontPath, 18, 300, &error), nullptr);
    EXPECT_EQ(plat::Font::load_cell(kFontPath, 18, -1, &error), nullptr);
}

TEST(Font, RefusesMissingAndDamagedFilesWithAnError) {
    std::string error;
    EXPECT_EQ(plat::Font::load("/nonexistent/ARIALBD.TTF", 16, &error), nullptr);
    EXPECT_NE(error.find("ARIALBD.TTF"), std::string::npos);
    error.clear();
    EXPECT_EQ(plat::Font::load_memory({'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'}, 16, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(plat::Font::load_memory({}, 16, &error), nullptr);
    EXPECT_EQ(plat::Font::load(kFontPath, 0, &error), nullptr);
    // A truncated real font is refused or loads; it never crashes.
    const std::string bytes = testsupport::read_file(kFontPath);
    ASSERT_GT(bytes.size(), 1000u);
    plat::Font::load_memory(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 1000), 16, &error);
}

TEST(Font, FindsTheFileByAnyCaseOfItsName) {
    testsupport::TempDir dir;
    testsupport::write_file(dir / "MICROGBE.TTF", testsupport::read_file(kFontPath));
    EXPECT_NE(plat::Font::load(dir.path() + "/microgbe.ttf", 12), nullptr);
}

class FontDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(d3d::create_null_driver(d3d::NullOptions{}, &driver), d3d::kOk);
        target = std::make_unique<testscene::Target>();
        ASSERT_TRUE(testscene::make_target(*driver, 640, 480, *target));
        dev = static_cast<d3d::NullDevice*>(target->device);
        font = load(16);
    }
    void TearDown() override {
        font.reset();
        target.reset();
        driver->Release();
    }
    // Vertices of the glyph quads of the last draw (the last DrawPrimitive).
    std::vector<testscene::TLVertex> last_quads() {
        const auto& d = dev->draws().back();
        std::vector<testscene::TLVertex> v(d.vertex_count);
        std::memcpy(v.data(), d.vertices.data(), d.vertices.size());
        return v;
    }

    d3d::Driver* driver = nullptr;
    std::unique_ptr<testscene::Target> target;
    d3d::NullDevice* dev = nullptr;
    std::unique_ptr<plat::Font> font;
};

TEST_F(FontDraw, DrawsOneQuadPerVisibleGlyphAndPutsTheStatesBack) {
    dev->SetRenderState(d3d::RenderState::AlphaBlendEnable, 0);
    dev->SetRenderState(d3d::RenderState::ZEnable, 1);
    dev->SetTextureStageState(0, d3d::TextureStageState::ColorOp, d3d::kTopSelectArg2);
    dev->clear_record();
    ASSERT_EQ(font->draw(*driver, *dev, "A B", 10, 20, 0xFFFFFFFF), d3d::kOk);
    ASSERT_EQ(dev->draws().size(), 1u);
    EXPECT_EQ(dev->draws()[0].fvf, d3d::kFvfTLVertex);
    EXPECT_EQ(dev->draws()[0].vertex_count, 12u);  // the space has no quad
    EXPECT_NE(dev->draws()[0].texture0, 0u);
    // A scene was opened and closed around the draw.
    EXPECT_EQ(dev->count("BeginScene"), 1u);
    EXPECT_EQ(dev->count("EndScene"), 1u);
    EXPECT_FALSE(dev->in_scene());
    uint32_t v = 0;
    dev->GetRenderState(d3d::RenderState::AlphaBlendEnable, v);
    EXPECT_EQ(v, 0u);
    dev->GetRenderState(d3d::RenderState::ZEnable, v);
    EXPECT_EQ(v, 1u);
    dev->GetTextureStageState(0, d3d::TextureStageState::ColorOp, v);
    EXPECT_EQ(v, static_cast<uint32_t>(d3d::kTopSelectArg2));
    d3d::Surface* t = nullptr;
    dev->GetTexture(0, &t);
    EXPECT_EQ(t, nullptr);

    // Quads sit on whole pixels (edges half a pixel off the centres) inside the text cell.
    for (const auto& q : last_quads()) {
        EXPECT_EQ(q.x + 0.5f, std::floor(q.x + 0.5f));
        EXPECT_GE(q.x, 9.5f);
        EXPECT_GE(q.y, 19.5f);
        EXPECT_LE(q.y, 20 + font->ascent() + font->descent());
        EXPECT_EQ(q.diffuse, 0xFFFFFFFFu);
    }
}

TEST_F(FontDraw, InsideTheCallersSceneNoSceneIsOpened) {
    dev->BeginScene();
    dev->clear_record();
    font->draw(*driver, *dev, "x", 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(dev->count("BeginScene"), 0u);
    EXPECT_EQ(dev->count("EndScene"), 0u);
    EXPECT_TRUE(dev->in_scene());
}

TEST_F(FontDraw, ClipBoxCutsQuadsAndTheirTextureCoordinates) {
    const plat::ClipBox box{10, 20, 25, 30};
    plat::Font::DrawOptions o;
    o.clip = &box;
    font->draw(*driver, *dev, "MMMM", 10, 20, 0xFF00FF00, o);
    ASSERT_FALSE(dev->draws().empty());
    for (const auto& q : last_quads()) {
        EXPECT_GE(q.x, 9.5f);
        EXPECT_LE(q.x, 24.5f);
        EXPECT_GE(q.y, 19.5f);
        EXPECT_LE(q.y, 29.5f);
        EXPECT_GE(q.u, 0.0f);
        EXPECT_LE(q.u, 1.0f);
    }
    // Nothing is drawn for an empty box or text entirely outside it.
    dev->clear_record();
    const plat::ClipBox empty{10, 20, 10, 30};
    o.clip = &empty;
    font->draw(*driver, *dev, "MMMM", 10, 20, 0xFF00FF00, o);
    o.clip = &box;
    font->draw(*driver, *dev, "MMMM", 300, 300, 0xFF00FF00, o);
    EXPECT_TRUE(dev->draws().empty());
    EXPECT_EQ(dev->count("BeginScene"), 0u);
}

TEST_F(FontDraw, OpaqueTextFillsItsCellsFirst) {
    plat::Font::DrawOptions o;
    o.opaque = true;
    o.background = 0xFF0000FF;
    o.extra = 1;
    font->draw(*driver, *dev, "ab", 0, 0, 0xFFFFFFFF, o);
    ASSERT_EQ(dev->draws().size(), 2u);
    EXPECT_EQ(dev->draws()[0].texture0, 0u);  // the cells, untextured
    std::vector<testscene::TLVertex> cells(dev->draws()[0].vertex_count);
    std::memcpy(cells.data(), dev->draws()[0].vertices.data(), dev->draws()[0].vertices.size());
    float right = 0;
    for (const auto& c : cells) {
        EXPECT_EQ(c.diffuse, 0xFF0000FFu);
        right = std::max(right, c.x);
    }
    EXPECT_EQ(right + 0.5f, static_cast<float>(font->measure("ab", 1).width));
}

}  // namespace
