// A sample ship drawn through the OpenGL back end: its silhouette is not empty, lies inside the
// picture with a margin and is centred where the camera looks. The screen shot is kept in the
// build folder as model_gl_test.tga.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gfx/DeviceEnum.h"
#include "gfx/GfxD3D.h"
#include "gfx/zqModel.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "platform/window.h"
#include "resource/mfs.h"
#include "support/mkdata_suite.h"

namespace {

namespace d3d = plat::d3d;

void draw_tree(GfxD3D& g, zqModel* node) {
    if (node->GetMesh() && node->GetMesh()->name[0] != '~') {
        g.LoadWorld(node->worldMatrix);
        node->GetMesh()->Draw(&g);
    }
    for (int i = 0; i < node->GetChildCount(); ++i) draw_tree(g, node->GetChild(i));
}

// A view matrix for an eye looking at a point (left-handed, +Y up).
Matrix4 look_at(const Vector3& eye, const Vector3& at) {
    Vector3 fwd = at - eye;
    fwd.Normalize();
    Vector3 right = Vector3(0, 1, 0).Cross(fwd);
    right.Normalize();
    const Vector3 up = fwd.Cross(right);
    Matrix4 camera;
    camera.SetXAxis(right);
    camera.SetYAxis(up);
    camera.SetZAxis(fwd);
    camera.SetTranslation(eye);
    Matrix4 view;
    view.Invert(camera);
    return view;
}

class ModelOnOpenGL : public testsupport::MkdataSuite {};

TEST_F(ModelOnOpenGL, TheSampleFighterShowsAFramedSilhouette) {
    ASSERT_EQ(status_, 0) << mkdata_output();
    testsupport::ScopedCwd cwd(dir_->path());
    ASSERT_TRUE(MFSinit("kvlsetup.ini"));
    gfx_set_shell_services(gfx_resource_library_services([] { return 0; }));
    std::string error;
    plat::WindowOptions o;
    o.title = "model gl test";
    auto window = plat::Window::create(o, &error);
    ASSERT_NE(window, nullptr) << error;
    d3d::use_gl_driver(window->sdl());
    {
        GfxD3D g;
        ASSERT_EQ(g.Initialize(nullptr, window->handle()), 1);
        auto ship = std::make_unique<zqModel>("icmk2.3d", nullptr);
        ASSERT_NE(ship->GetMesh(), nullptr) << ship->loadError;
        const Vector3 centre = (ship->boxMin + ship->boxMax) * 0.5f;
        const float size = (ship->boxMax - ship->boxMin).Length();

        const uint32_t background = 0xFF101828;
        g.SetClearValue(1, &background);
        g.SetPerspective(60.0f, 1.0f, 1000.0f);
        g.LoadView(look_at(centre + Vector3(size * 0.6f, size * 0.5f, -size * 0.7f), centre));
        d3d::Material mat;
        mat.diffuse = mat.ambient = {1, 1, 1, 1};
        g.SetMaterial(mat);
        const int light = g.AddLight();
        g.SetLightDirection(light, Vector3(-0.3f, -1.0f, 0.5f));
        g.SetLightDiffuse(light, 0xFFFFFFFF);
        g.SetState(RS_LIGHTING, 1);
        g.SetState(RS_AMBIENT, static_cast<int32_t>(0xFF505050));
        g.SetState(RS_ZENABLE, 1);
        g.BeginScene();
        g.Clear(d3d::kClearTarget | d3d::kClearZBuffer);
        draw_tree(g, ship.get());
        g.EndScene();
        ASSERT_TRUE(g.SaveScreenShot(KVL_BINARY_DIR "/model_gl_test.tga"));

        std::vector<uint8_t> bgra;
        uint32_t w = 0, h = 0;
        ASSERT_EQ(d3d::read_surface_bgra(g.pddsTarget, bgra, w, h), d3d::kOk);
        int left = static_cast<int>(w), right = -1, top = static_cast<int>(h), bottom = -1;
        long lit = 0;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint8_t* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
                const uint32_t argb = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                if (argb == background) continue;
                ++lit;
                left = std::min(left, static_cast<int>(x));
                right = std::max(right, static_cast<int>(x));
                top = std::min(top, static_cast<int>(y));
                bottom = std::max(bottom, static_cast<int>(y));
            }
        // Not empty, not touching the edges, a good share of the picture, centred.
        EXPECT_GT(lit, static_cast<long>(w * h / 20));
        EXPECT_GT(left, 0);
        EXPECT_GT(top, 0);
        EXPECT_LT(right, static_cast<int>(w) - 1);
        EXPECT_LT(bottom, static_cast<int>(h) - 1);
        EXPECT_GT(right - left, static_cast<int>(w) / 4);
        EXPECT_NEAR((left + right) / 2.0, w / 2.0, w / 8.0);
        EXPECT_NEAR((top + bottom) / 2.0, h / 2.0, h / 8.0);
        ship.reset();
        g.Shutdown();
    }
    d3d::set_driver_factory(nullptr);
    DeviceEnum::FreeAll();
    gfx_set_shell_services({});
    MFScloseall();
}

}  // namespace
