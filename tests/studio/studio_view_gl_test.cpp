// The editor's view on the OpenGL back end: the asymmetric model (red -z face, blue +z face, green
// marker on model +x) opened and drawn by the view's own frame, the camera fitted as after any
// open. Which face is near and where the marker lands are worked out from the transforms the view
// loaded (the model's world matrix, the view and the projection); the picture must agree: the near
// face's colour over its centre (the far face would show there if fronts were culled) and the
// marker on its side and not mirrored. The frame is saved as /tmp/kvl_studio_winding.tga.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx/DeviceEnum.h"
#include "platform/appkit/appkit.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "studio/studio_files.h"
#include "studio/zqStudio.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"
#include "support/asymmetric_model.h"
#include "support/gl_window.h"
#include "support/support.h"

namespace {

namespace d3d = plat::d3d;

struct Frame {
    std::vector<uint8_t> bgra;
    uint32_t width = 0, height = 0;
    // Channel 0 red, 1 green, 2 blue.
    int channel(int x, int y, int c) const {
        return bgra[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4 + static_cast<size_t>(2 - c)];
    }
    bool dominant(int x, int y, int c) const {
        return channel(x, y, c) > channel(x, y, (c + 1) % 3) + 30 && channel(x, y, c) > channel(x, y, (c + 2) % 3) + 30;
    }
};

TEST(StudioViewOnOpenGL, TheAsymmetricModelShowsItsNearFaceAndTheMarkerOnItsSide) {
    testsupport::TempDir dir;
    std::map<std::string, std::vector<uint8_t>> files;
    testsupport::asymmetric_model(files, "ASYM");
    for (const auto& [name, bytes] : files) testsupport::write_file(dir / name, bytes);
    studio_files_start(dir.path(), dir.path());
    StartFolder = dir.path();
    std::vector<std::string> messages;
    auto old = plat::appkit::SetMessageHandler([&](const std::string& text, const std::string& caption, int) {
        messages.push_back(caption + ": " + text);
        return plat::appkit::IDOK;
    });

    std::string error;
    auto window = testsupport::gl_window("studio gl test", 640, 480, error);
    ASSERT_NE(window, nullptr) << error;
    Frame f;
    Matrix4 world, view, projection;
    {
        auto doc = std::make_unique<zqStudioDoc>();
        auto v = std::make_unique<zqStudioView>();
        v->Attach(doc.get(), nullptr, window->handle());
        v->SetClientSize(640, 480);
        v->OnSize(0, 640, 480);
        ASSERT_NE(MainRenderer, nullptr);
        ASSERT_TRUE(doc->OnOpenDocument(dir / "ASYM.3D"));
        ASSERT_NE(doc->GetModel(0), nullptr);
        EXPECT_EQ(v->RenderFrame(), 1);
        EXPECT_TRUE(MainRenderer->SaveScreenShot("/tmp/kvl_studio_winding.tga"));
        EXPECT_EQ(d3d::read_surface_bgra(MainRenderer->pddsTarget, f.bgra, f.width, f.height), d3d::kOk);
        doc->GetModel(0)->GetWorldMatrix(world);
        MainRenderer->GetView(view);
        MainRenderer->GetProjection(projection);
        v.reset();
        doc.reset();
    }
    d3d::set_driver_factory(nullptr);
    DeviceEnum::FreeAll();
    plat::appkit::SetMessageHandler(old);
    studio_files_stop();
    StartFolder.clear();
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_EQ(f.width, 640u);
    ASSERT_EQ(f.height, 480u);

    // Model points through the loaded transforms: camera space, then the pixel they project to.
    auto camera = [&](const Vector3& p) { return view.Transform(world.Transform(p)); };
    auto pixel = [&](const Vector3& p, int& x, int& y) {
        const Vector3 c = camera(p);
        ASSERT_GT(c.z, 0.0f);  // in front of the eye
        x = static_cast<int>(320.0f * (1.0f + projection.m[0] * c.x / c.z));
        y = static_cast<int>(240.0f * (1.0f - projection.m[5] * c.y / c.z));
        ASSERT_TRUE(x >= 0 && x < 640 && y >= 0 && y < 480) << x << "," << y;
    };
    const bool minus_z_near = camera(Vector3(0, 0, -60)).z < camera(Vector3(0, 0, 60)).z;
    const Vector3 near_centre(0, 0, minus_z_near ? -60.0f : 60.0f);
    const int near_channel = minus_z_near ? 0 : 2;  // red or blue
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(pixel(near_centre, x, y));
    for (auto [dx, dy] : {std::pair{0, 0}, {-20, -20}, {20, 20}, {-20, 20}})
        EXPECT_TRUE(f.dominant(x + dx, y + dy, near_channel))
            << "near face (" << (minus_z_near ? "red" : "blue") << ") not at " << x + dx << "," << y + dy << ": "
            << f.channel(x + dx, y + dy, 0) << " " << f.channel(x + dx, y + dy, 1) << " " << f.channel(x + dx, y + dy, 2);
    // The marker's centre and the point mirrored about the near face's centre.
    int mx = 0, my = 0;
    ASSERT_NO_FATAL_FAILURE(pixel(Vector3(90, 0, minus_z_near ? -10.0f : 10.0f), mx, my));
    EXPECT_GT(std::abs(mx - x), 40);  // clear of the box's centre
    EXPECT_TRUE(f.dominant(mx, my, 1)) << "no marker at " << mx << "," << my;
    EXPECT_FALSE(f.dominant(2 * x - mx, my, 1)) << "marker mirrored to " << 2 * x - mx << "," << my;
}

}  // namespace
