// The sky box on the OpenGL back end: six faces of one colour each, drawn from known orientations.
// Every pixel's viewing ray is turned back into sky-box space and the face it meets is found from
// the corner table (the face whose centre lies most along the ray); the pixel must show that
// face's colour. Rays near an edge between two faces are left out. The frames are saved under
// /tmp (kvl_skybox_*.tga).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gfx/GfxD3D.h"
#include "gfx/SkyBox.h"
#include "gfx/gfxmath.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "platform/image/tga.h"
#include "support/gfxfix.h"
#include "support/gl_window.h"

namespace {

namespace d3d = plat::d3d;

// Face colours in face order, all distinct and exact in 16-bit textures, and the picture files
// they are loaded from.
constexpr uint32_t kColour[SkyBox::kFaces] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
constexpr const char* kFile[SkyBox::kFaces] = {"GLSKY_BK.tga", "GLSKY_FR.tga", "GLSKY_LF.tga",
                                               "GLSKY_RT.tga", "GLSKY_DN.tga", "GLSKY_UP.tga"};

struct Basis {
    Vector3 right, up, fwd;
};

// The camera axes for a viewing direction and an up hint (not along the direction).
Basis basis(Vector3 fwd, const Vector3& up_hint) {
    fwd.Normalize();
    Vector3 right = up_hint.Cross(fwd);
    right.Normalize();
    return {right, fwd.Cross(right), fwd};
}

// The view rotation of a camera with these axes.
Matrix4 view_of(const Basis& b) {
    Matrix4 camera;
    camera.SetXAxis(b.right);
    camera.SetYAxis(b.up);
    camera.SetZAxis(b.fwd);
    Matrix4 view;
    view.Invert(camera);
    return view;
}

// The face a ray in sky-box space meets by the corner table, or -1 within `margin` of an edge.
int face_along(const Vector3& dir, float margin) {
    float best = -1e9f, second = -1e9f;
    int face = -1;
    for (int f = 0; f < SkyBox::kFaces; ++f) {
        Vector3 centre(0, 0, 0);
        for (int k = 0; k < 4; ++k) centre = centre + SkyBox::Corner(f, k, 1.0f);
        centre = centre * 0.25f;
        const float d = dir.Dot(centre);
        if (d > best) {
            second = best;
            best = d;
            face = f;
        } else if (d > second) {
            second = d;
        }
    }
    return best - second < margin * best ? -1 : face;
}

bool near(uint32_t rgb, uint32_t want, int tolerance = 24) {
    for (int sh = 0; sh < 24; sh += 8)
        if (std::abs(int(rgb >> sh & 0xFF) - int(want >> sh & 0xFF)) > tolerance) return false;
    return true;
}

struct View {
    const char* name;
    Vector3 fwd, up_hint;
    float fov;  // vertical, degrees
    int centre_face;  // the face expected at the screen centre, -1 for a corner of the box
};

// Test names carry the view's name; printed parameters show it too.
void PrintTo(const View& v, std::ostream* os) { *os << v.name; }

class SkyBoxOnOpenGL : public ::testing::TestWithParam<View> {};

TEST_P(SkyBoxOnOpenGL, EveryPixelShowsTheFaceTheCornerTablePutsAlongItsRay) {
    const View& v = GetParam();
    testsupport::GfxFiles files;
    for (int f = 0; f < SkyBox::kFaces; ++f) {
        std::vector<uint32_t> px(32 * 32, 0xFF000000u | kColour[f]);
        files.main[kFile[f]] = plat::tga_write(32, 32, px.data());
    }
    std::string error;
    auto window = testsupport::gl_window("skybox gl test", 640, 480, error);
    ASSERT_NE(window, nullptr) << error;
    std::vector<uint8_t> bgra;
    uint32_t w = 0, h = 0;
    {
        GfxD3D g;
        ASSERT_EQ(g.Initialize(nullptr, window->handle()), 1);
        g.MakeCurrent();
        {
            SkyBox box(2000.0f, 0xFFFFFF);
            ASSERT_TRUE(box.Load("GLSKY", ".tga"));
            for (int f = 0; f < SkyBox::kFaces; ++f) ASSERT_EQ(box.faces[f].tiles.size(), 1u) << f;
            const Basis b = basis(v.fwd, v.up_hint);
            box.SetOrientation(view_of(b));
            const uint32_t black = 0xFF000000u;
            g.SetClearValue(1, &black);
            g.SetPerspective(v.fov, 1.0f, 10000.0f);
            g.SetState(RS_LIGHTING, 0);
            g.SetState(RS_ZENABLE, 0);
            g.BeginScene();
            g.Clear(d3d::kClearTarget | d3d::kClearZBuffer);
            box.Draw();
            g.EndScene();
            EXPECT_TRUE(g.SaveScreenShot((std::string("/tmp/kvl_skybox_") + v.name + ".tga").c_str()));
            ASSERT_EQ(d3d::read_surface_bgra(g.pddsTarget, bgra, w, h), d3d::kOk);
            ASSERT_EQ(w, 640u);
            ASSERT_EQ(h, 480u);
            auto rgb = [&](uint32_t x, uint32_t y) {
                const uint8_t* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
                return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            };
            // The screen centre first, then a grid over the whole frame.
            if (v.centre_face >= 0) {
                EXPECT_TRUE(near(rgb(w / 2, h / 2), kColour[v.centre_face]))
                    << "centre " << std::hex << rgb(w / 2, h / 2) << " want " << kColour[v.centre_face];
            }
            const float c = 1.0f / std::tan(v.fov * 0.017453292f / 2.0f);
            int checked = 0, wrong = 0, seen[SkyBox::kFaces] = {};
            std::string first;
            for (uint32_t y = 4; y < h; y += 16)
                for (uint32_t x = 4; x < w; x += 16) {
                    const float sx = (2.0f * (static_cast<float>(x) + 0.5f) / static_cast<float>(w) - 1.0f) /
                                     (c * static_cast<float>(h) / static_cast<float>(w));
                    const float sy = (1.0f - 2.0f * (static_cast<float>(y) + 0.5f) / static_cast<float>(h)) / c;
                    const Vector3 dir = b.right * sx + b.up * sy + b.fwd;
                    const int f = face_along(dir, 0.05f);
                    if (f < 0) continue;
                    ++checked;
                    ++seen[f];
                    if (!near(rgb(x, y), kColour[f])) {
                        if (++wrong == 1)
                            first = std::to_string(x) + "," + std::to_string(y) + " face " + kFile[f];
                    }
                }
            EXPECT_GT(checked, 900);
            EXPECT_EQ(wrong, 0) << "first wrong pixel at " << first;
            if (v.centre_face < 0) {
                int faces = 0;
                for (int n : seen) faces += n > 0;
                EXPECT_EQ(faces, 3);  // a corner of the box: three faces meet
            }
        }
        g.Shutdown();
    }
    d3d::set_driver_factory(nullptr);
}

// Straight along each face's axis (a narrow view: that face alone), wide views that take in the
// four neighbours in their places, a tilted view and one into a corner of the box.
INSTANTIATE_TEST_SUITE_P(
    Orientations, SkyBoxOnOpenGL,
    ::testing::Values(View{"plus_z", Vector3(0, 0, 1), Vector3(0, 1, 0), 60.0f, 0},
                      View{"minus_z", Vector3(0, 0, -1), Vector3(0, 1, 0), 60.0f, 1},
                      View{"plus_x", Vector3(1, 0, 0), Vector3(0, 1, 0), 60.0f, 2},
                      View{"minus_x", Vector3(-1, 0, 0), Vector3(0, 1, 0), 60.0f, 3},
                      View{"down", Vector3(0, -1, 0), Vector3(0, 0, 1), 60.0f, 4},
                      View{"up", Vector3(0, 1, 0), Vector3(0, 0, 1), 60.0f, 5},
                      View{"wide_minus_z", Vector3(0, 0, -1), Vector3(0, 1, 0), 120.0f, 1},
                      View{"wide_up", Vector3(0, 1, 0), Vector3(1, 0, 0), 120.0f, 5},
                      View{"tilted", Vector3(0.3f, 0.4f, -1.0f), Vector3(0.2f, 1.0f, 0.0f), 100.0f, 1},
                      View{"corner", Vector3(1, 1, 1), Vector3(0, 1, 0), 90.0f, -1}),
    [](const ::testing::TestParamInfo<View>& i) { return std::string(i.param.name); });

}  // namespace
