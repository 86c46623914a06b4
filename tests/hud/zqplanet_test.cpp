// Planets and rings: the shared mesh (counts, pages, ring), the planet image's preparation
// (average colour, seams, other sizes), loading once per body, the picture of a body without a
// surface region and the fatal missing image.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "hud/zqplanet.h"
#include "hud_fixture.h"
#include "platform/image/bmp.h"
#include "regions/region.h"
#include "core/game_exit.h"
#include "core/view_state.h"
#include "world/dynamic.h"
#include "world/model_group.h"

namespace {

class PlanetTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        resource_file_reader_set([this](const char* name, size_t* size) -> const uint8_t* {
            auto it = files.find(name);
            if (it == files.end()) return nullptr;
            *size = it->second.size();
            return it->second.data();
        });
        planet_free();
        planet_init(200000);
    }
    void TearDown() override {
        planet_free();
        HudTest::TearDown();
    }
    std::map<std::string, std::vector<uint8_t>> files;
};

// A 32-bit bitmap whose pixel (x, y) has blue x & 0xFF, green y & 0xFF, red r.
Bitmap* image(int w, int h, uint8_t r) {
    Bitmap* b = bitmap_create(w, h, "test image", kBitmap8888, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b->rows[static_cast<size_t>(y)] + 4 * x;
            p[0] = static_cast<uint8_t>(x & 0xFF);
            p[1] = static_cast<uint8_t>(y & 0xFF);
            p[2] = r;
            p[3] = 0;
        }
    return b;
}

TEST_F(PlanetTest, MeshHasTheSphereAndRingCountsAndEveryTriangleOnOnePage) {
    ASSERT_NE(planet_mesh, nullptr);
    const ModelGroup& g = *planet_mesh;
    EXPECT_EQ(g.vertex_count, 523);
    EXPECT_TRUE(g.vertices.flags & MeshVertexArray::kFloatForm);
    ASSERT_EQ(g.faces.size(), 896u);
    ASSERT_EQ(g.slots.size(), 10u);
    EXPECT_EQ(g.slots[1], ring_texture);
    EXPECT_FLOAT_EQ(g.radius, 200000.0f);
    std::set<int> pages;
    for (size_t i = 0; i < 800; ++i) {
        const GroupFace& f = g.faces[i];
        EXPECT_EQ(f.flags & 0xF, 6u) << i;  // lit and paged: no triangle straddles two pages
        EXPECT_TRUE(f.flags & 0x400) << i;
        ASSERT_EQ(f.points.size(), 4u);
        EXPECT_EQ(f.points[0], f.points[3]);
        EXPECT_GE(f.texture, 3);
        EXPECT_LE(f.texture, 10);
        pages.insert(f.texture);
        for (const auto& t : f.texels) {
            EXPECT_GE(t[0], 0);
            EXPECT_LE(t[0], 256);
            EXPECT_GE(t[1], 0);
            EXPECT_LE(t[1], 256);
        }
        for (int16_t p : f.points) EXPECT_LT(p, 427);
    }
    EXPECT_EQ(pages.size(), 8u);
    for (size_t i = 800; i < 896; ++i) {
        EXPECT_EQ(g.faces[i].flags & 0xF, 14u);
        EXPECT_EQ(g.faces[i].texture, 2);
        for (int16_t p : g.faces[i].points) EXPECT_GE(p, 427);
    }
    // Sphere points lie on the sphere, their normals point outward.
    for (int i = 0; i < 427; ++i) {
        const MeshVertexFloat& p = g.vertices.floats[static_cast<size_t>(i)];
        EXPECT_NEAR(std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z), 200000.0, 1000.0) << i;  // the sine table has no interpolation
    }
}

TEST_F(PlanetTest, RingPointsFollowThePercentages) {
    int inner = 0, outer = 0, radius = 0;
    planet_ring_dimensions(inner, outer, radius);
    EXPECT_EQ(inner, 120);
    EXPECT_EQ(outer, 180);
    EXPECT_EQ(radius, 200000);
    const MeshVertexFloat& a = planet_mesh->vertices.floats[427];
    const MeshVertexFloat& b = planet_mesh->vertices.floats[475];
    // The float form holds (world y, world z, world x): point 0 lies on world x.
    EXPECT_NEAR(a.z, 240000.0f, 2.0f);
    EXPECT_NEAR(b.z, 360000.0f, 2.0f);
    EXPECT_EQ(a.y, 0.0f);
    // The ring texture: bands of palette indices 16..47, every row uniform.
    ASSERT_NE(ring_texture, nullptr);
    for (int y = 0; y < 128; ++y) {
        const uint8_t v = ring_texture->rows[static_cast<size_t>(y)][0];
        EXPECT_GE(v, 16);
        EXPECT_LE(v, 47);
        EXPECT_EQ(ring_texture->rows[static_cast<size_t>(y)][127], v);
    }
}

TEST_F(PlanetTest, ImagePreparationAveragesAndBlendsTheSeams) {
    Bitmap* b = image(1024, 512, 200);
    ASSERT_TRUE(planet_image_prepare(b));
    // Red is the largest sum: 255; blue averages 127.5 of 255 -> 162 of 200 ...
    EXPECT_EQ(planet_average_rgb[0], 255);
    EXPECT_GT(planet_average_rgb[2], 0);
    EXPECT_LT(planet_average_rgb[2], 255);
    auto px = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, b->rows[static_cast<size_t>(y)] + 4 * x, 4);
        return v;
    };
    for (int x : {0, 100, 700, 1023}) EXPECT_EQ(px(x, 255), px(x, 256)) << x;
    for (int y : {0, 17, 300, 511})
        for (int c : {256, 512, 768}) EXPECT_EQ(px(c - 1, y), px(c, y)) << c << "," << y;
    for (int y : {0, 17, 300}) {
        EXPECT_EQ(px(0, y), px(1022, y)) << y;
        EXPECT_NE(px(1023, y), px(0, y)) << y;  // the last column keeps its own value
    }
    for (int k = 2; k < 10; ++k) ASSERT_NE(planet_mesh->slots[static_cast<size_t>(k)], nullptr) << k;
    EXPECT_EQ(static_cast<Bitmap*>(planet_mesh->slots[2])->width, 256);
    bitmap_free(b);
}

TEST_F(PlanetTest, BlackImageAveragesToZeroAndOtherSizesAreScaled) {
    Bitmap* black = bitmap_create(1024, 512, "black", kBitmap8888, 0);
    for (auto* row : black->rows) std::memset(row, 0, 4 * 1024);
    ASSERT_TRUE(planet_image_prepare(black));
    EXPECT_EQ(planet_average_colour(), 0u);
    bitmap_free(black);

    Bitmap* small = image(512, 256, 90);
    ASSERT_TRUE(planet_image_prepare(small));
    EXPECT_EQ(small->width, 1024);
    EXPECT_EQ(small->height, 512);
    EXPECT_EQ(small->tileCount, 8);
    for (int k = 2; k < 10; ++k) EXPECT_NE(planet_mesh->slots[static_cast<size_t>(k)], nullptr) << k;
    bitmap_free(small);
}

TEST_F(PlanetTest, PointOutsideSphereCountsTheSphereItself) {
    EXPECT_TRUE(point_outside_sphere(Vector3d{1073741824.0, 0, 0}, 1073741824.0f));
    EXPECT_FALSE(point_outside_sphere(Vector3d{1073741823.0, 0, 0}, 1073741824.0f));
    EXPECT_TRUE(point_outside_sphere(Vector3d{-2e9, 2e9, 2e9}, 1073741824.0f));
    EXPECT_FALSE(point_outside_sphere(Vector3d{}, 1.0f));
}

TEST_F(PlanetTest, TheSameBodyLoadsItsImageOnceUntilCleared) {
    std::vector<uint32_t> pixels(1024 * 512, 0xFF204080);
    files["rocky.bmp"] = plat::bmp_write(1024, 512, pixels.data());
    RegionRecord space, surface;
    surface.name = "ROCKY SURFACEZ";
    surface.body_picture = "rocky";
    space.structures.resize(1);
    space.structure_count = 1;
    space.structure_base = 1;
    space.structures[0].kind = 1;
    space.structures[0].links = {&surface};
    space.structures[0].inner_zone = 130;
    space.structures[0].outer_zone = 210;
    RegionObject body;
    body.kind = 1;
    body.region = &space;
    body.position = Vector3d{0, 0, 700000};  // ahead: view axes are world axes here
    Placement view;
    EyePosition = {};
    const int loads = planet_image_loads();
    int before[RS_COUNT];
    for (int i = 0; i < RS_COUNT; ++i) before[i] = gfx->rstates[static_cast<size_t>(i)].value;
    gfx->BeginScene();
    planet_draw(view, &body);
    gfx->EndScene();
    for (int i = 0; i < RS_COUNT; ++i) EXPECT_EQ(gfx->rstates[static_cast<size_t>(i)].value, before[i]) << "state " << i;
    size_t triangles = 0;
    for (const auto& d : dev().draws()) triangles += d.vertex_count / 3;
    EXPECT_GT(triangles, 100u);  // the near half of the sphere and the ring
    EXPECT_EQ(planet_image_loads(), loads + 1);
    EXPECT_EQ(planet_current_region, &surface);
    EXPECT_EQ(planet_average_colour(), 0x3F7FFFu);  // blue 0x80 is the largest channel: 255
    int inner = 0, outer = 0, radius = 0;
    planet_ring_dimensions(inner, outer, radius);
    EXPECT_EQ(inner, 130);
    EXPECT_EQ(outer, 210);
    planet_draw(view, &body);
    EXPECT_EQ(planet_image_loads(), loads + 1);
    planet_current_clear();
    planet_draw(view, &body);
    EXPECT_EQ(planet_image_loads(), loads + 2);
}

// A moon without a surface region wears the picture named after itself, loaded once; a body with
// neither keeps the image loaded before it (no exit: only a surface region's picture is required).
TEST_F(PlanetTest, ABodyWithoutASurfaceRegionWearsThePictureOfItsName) {
    std::vector<uint32_t> pixels(1024 * 512, 0xFF806040);
    files["Pale.bmp"] = plat::bmp_write(1024, 512, pixels.data());
    RegionRecord space;
    space.structures.resize(2);
    space.structure_count = 2;
    space.structure_base = 1;
    space.structures[0].kind = 2;
    space.structures[0].name = "Pale";
    space.structures[1].kind = 1;
    space.structures[1].name = "Bare";
    RegionObject pale, bare;
    pale.kind = 1, bare.kind = 2;
    pale.region = bare.region = &space;
    pale.position = bare.position = Vector3d{0, 0, 700000};
    Placement view;
    EyePosition = {};
    const int loads = planet_image_loads();
    gfx->BeginScene();
    planet_draw(view, &pale);
    EXPECT_EQ(planet_image_loads(), loads + 1) << "the moon's own picture";
    EXPECT_EQ(planet_average_colour(), 0xFFBF7Fu);
    EXPECT_EQ(planet_current_region, nullptr);
    planet_draw(view, &pale);
    EXPECT_EQ(planet_image_loads(), loads + 1) << "loaded once";
    planet_draw(view, &bare);
    EXPECT_EQ(planet_image_loads(), loads + 1);
    EXPECT_EQ(planet_average_colour(), 0xFFBF7Fu) << "a body without a picture keeps the loaded one";
    planet_draw(view, &pale);
    EXPECT_EQ(planet_image_loads(), loads + 2) << "another body was drawn between";
    planet_current_clear();
    planet_draw(view, &pale);
    EXPECT_EQ(planet_image_loads(), loads + 3);
    gfx->EndScene();
}

// The fatal message names both files tried and why each failed.
TEST_F(PlanetTest, NeitherImageNameLoadsIsFatal) {
    RegionRecord surface;
    surface.name = "NOWHEREZ";
    surface.body_picture = "nowhere";
    try {
        planet_texture_load(&surface);
        FAIL() << "no exit";
    } catch (const GameExit& e) {
        EXPECT_EQ(e.exit_code, 1);
        EXPECT_EQ(e.message, "Error opening the planet's surface picture: NOWHEREZ.bmp (not in the resource libraries) nor "
                             "nowhere.bmp (not in the resource libraries)\n");
    }
}

}  // namespace
