// The editor's view on the OpenGL back end: the asymmetric model (red -z face, blue +z face, green
// marker on model +x) opened and drawn by the view's own frame, the camera fitted as after any
// open. Which face is near and where the marker lands are worked out from the transforms the view
// loaded (the model's world matrix, the view and the projection); the picture must agree: the near
// face's colour over its centre (the far face would show there if fronts were culled) and the
// marker on its side and not mirrored. The frame is saved as /tmp/kvl_studio_winding.tga.
// Then the six axis views of a model with a coloured part on each of its +x, +y and +z sides, as
// Alt+F2 to Alt+F7 show it: each part where that view shows it, or hidden behind the body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx/DeviceEnum.h"
#include "platform/appkit/appkit.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "platform/window.h"
#include "studio/resource.h"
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

// The editor's view and document on a 640 x 480 window of the OpenGL back end, over a folder of
// the given model files; the messages the editor shows are kept.
class StudioViewOnOpenGL : public ::testing::Test {
protected:
    void open(const std::map<std::string, std::vector<uint8_t>>& files, const std::string& model) {
        for (const auto& [name, bytes] : files) testsupport::write_file(dir_ / name, bytes);
        studio_files_start(dir_.path(), dir_.path());
        StartFolder = dir_.path();
        old_ = plat::appkit::SetMessageHandler([this](const std::string& text, const std::string& caption, int) {
            messages_.push_back(caption + ": " + text);
            return plat::appkit::IDOK;
        });
        std::string error;
        window_ = testsupport::gl_window("studio gl test", 640, 480, error);
        ASSERT_NE(window_, nullptr) << error;
        view_->Attach(doc_.get(), nullptr, window_->handle());
        view_->SetClientSize(640, 480);
        view_->OnSize(0, 640, 480);
        ASSERT_NE(MainRenderer, nullptr);
        ASSERT_TRUE(doc_->OnOpenDocument(dir_ / model));
        ASSERT_NE(doc_->GetModel(0), nullptr);
    }
    // The frame the renderer holds, and a copy of it as a picture file (for a look at it).
    Frame frame(const std::string& picture) {
        Frame f;
        EXPECT_TRUE(MainRenderer->SaveScreenShot(picture.c_str()));
        EXPECT_EQ(d3d::read_surface_bgra(MainRenderer->pddsTarget, f.bgra, f.width, f.height), d3d::kOk);
        EXPECT_EQ(f.width, 640u);
        EXPECT_EQ(f.height, 480u);
        return f;
    }
    void TearDown() override {
        view_.reset();
        doc_.reset();
        d3d::set_driver_factory(nullptr);
        DeviceEnum::FreeAll();
        if (old_) plat::appkit::SetMessageHandler(old_);
        studio_files_stop();
        StartFolder.clear();
        EXPECT_TRUE(messages_.empty()) << messages_.front();
    }
    testsupport::TempDir dir_;
    std::unique_ptr<zqStudioDoc> doc_ = std::make_unique<zqStudioDoc>();
    std::unique_ptr<zqStudioView> view_ = std::make_unique<zqStudioView>();
    std::unique_ptr<plat::Window> window_;
    std::vector<std::string> messages_;
    plat::appkit::MessageHandler old_;
};

TEST_F(StudioViewOnOpenGL, TheAsymmetricModelShowsItsNearFaceAndTheMarkerOnItsSide) {
    std::map<std::string, std::vector<uint8_t>> files;
    testsupport::asymmetric_model(files, "ASYM");
    ASSERT_NO_FATAL_FAILURE(open(files, "ASYM.3D"));
    EXPECT_EQ(view_->RenderFrame(), 1);
    const Frame f = frame("/tmp/kvl_studio_winding.tga");
    ASSERT_EQ(f.width, 640u);
    Matrix4 world, view, projection;
    doc_->GetModel(0)->GetWorldMatrix(world);
    MainRenderer->GetView(view);
    MainRenderer->GetProjection(projection);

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

// Where a coloured part shows against the body's pixels: left of them, right, above, below,
// over their middle, or nowhere.
char place_of(const Frame& f, int channel, int bodyLeft, int bodyRight, int bodyTop, int bodyBottom) {
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < static_cast<int>(f.height); ++y)
        for (int x = 0; x < static_cast<int>(f.width); ++x)
            if (f.dominant(x, y, channel)) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n < 30) return 'H';
    const long cx = sx / n, cy = sy / n;
    if (cx > bodyRight) return 'R';
    if (cx < bodyLeft) return 'L';
    if (cy < bodyTop) return 'U';
    if (cy > bodyBottom) return 'D';
    return 'C';
}

TEST_F(StudioViewOnOpenGL, TheAxisViewsShowEachSideOfTheModelWhereItIsAndNotMirrored) {
    std::map<std::string, std::vector<uint8_t>> files;
    testsupport::compass_model(files);
    ASSERT_NO_FATAL_FAILURE(open(files, "COMPASS.3D"));
    // The view type's Alt key, and where the red (+x), green (+y) and blue (+z) parts show:
    // Right, Left, Up, Down, over the body's middle (C) or hidden behind it (H).
    struct Case {
        const char* view;
        int type;
        const char* places;
    } const cases[] = {
        {"Top", 1, "RCU"},     // from above, the nose (+z) up the screen
        {"Bottom", 2, "RHD"},  // from below, turned over about x
        {"Left", 3, "HUL"},    // from the model's left, the nose on the left
        {"Right", 4, "CUR"},   // from its right, the nose on the right
        {"Front", 5, "LUC"},   // facing the nose: the model's right (+x) on the screen's left
        {"Back", 6, "RUH"},    // from behind: its right on the right
    };
    for (const Case& c : cases) {
        view_->OnCommand(ID_VIEW_TYPE_FIRST + c.type);  // draws the frame
        const Frame f = frame(std::string("/tmp/kvl_studio_view_") + c.view + ".tga");
        ASSERT_EQ(f.width, 640u);
        // The body: grey pixels (every channel alike and lit); the model clear of the frame's edges.
        int left = 640, right = -1, top = 480, bottom = -1, edge = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const int r = f.channel(x, y, 0), g = f.channel(x, y, 1), b = f.channel(x, y, 2);
                if (std::max({r, g, b}) > 40 && (x < 2 || y < 2 || x > 637 || y > 477)) ++edge;
                if (r < 100 || std::abs(r - g) > 20 || std::abs(r - b) > 20) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        ASSERT_GT(right, left) << c.view << ": no body";
        EXPECT_EQ(edge, 0) << c.view << ": the model reaches the frame's edge";
        std::string places;
        for (int channel = 0; channel < 3; ++channel) places += place_of(f, channel, left, right, top, bottom);
        EXPECT_EQ(places, c.places) << c.view << " (red, green, blue)";
    }
}

// View > Parallel Projection draws the scene orthographically: in one pane the near face shows
// where the loaded transforms put it (no depth division), and in four panes each pane shows the
// model, whatever its view type.
TEST_F(StudioViewOnOpenGL, ParallelProjectionDrawsTheModelInOneAndFourPanes) {
    std::map<std::string, std::vector<uint8_t>> files;
    testsupport::asymmetric_model(files, "ASYM");
    ASSERT_NO_FATAL_FAILURE(open(files, "ASYM.3D"));
    view_->OnCommand(ID_PARALLEL);
    ASSERT_TRUE(view_->parallel);
    EXPECT_EQ(view_->RenderFrame(), 1);
    Frame f = frame("/tmp/kvl_studio_parallel.tga");
    ASSERT_EQ(f.width, 640u);
    Matrix4 world, view, projection;
    doc_->GetModel(0)->GetWorldMatrix(world);
    MainRenderer->GetView(view);
    MainRenderer->GetProjection(projection);
    ASSERT_EQ(projection.m[11], 0.0f);  // orthographic: no depth division
    const Vector3 eye = view.Transform(world.Transform(Vector3(0, 0, -60)));
    const Vector3 other = view.Transform(world.Transform(Vector3(0, 0, 60)));
    const bool minus_z_near = eye.z < other.z;
    const Vector3 c = minus_z_near ? eye : other;
    const Vector3 depth = projection.Transform(c);
    EXPECT_GT(depth.z, 0.0f);  // between the clip planes
    EXPECT_LT(depth.z, 1.0f);
    const int x = static_cast<int>(320.0f * (1.0f + projection.m[0] * c.x));
    const int y = static_cast<int>(240.0f * (1.0f - projection.m[5] * c.y));
    ASSERT_TRUE(x >= 20 && x < 620 && y >= 20 && y < 460) << x << "," << y;
    const int near_channel = minus_z_near ? 0 : 2;
    for (auto [dx, dy] : {std::pair{0, 0}, {-10, -10}, {10, 10}})
        EXPECT_TRUE(f.dominant(x + dx, y + dy, near_channel))
            << "no near face at " << x + dx << "," << y + dy << ": " << f.channel(x + dx, y + dy, 0) << " "
            << f.channel(x + dx, y + dy, 1) << " " << f.channel(x + dx, y + dy, 2);

    // Four panes, each of its own view type: every quarter holds the model's lit pixels.
    view_->OnCommand(ID_SPLIT_VIEW);
    EXPECT_EQ(view_->RenderFrame(), 1);
    f = frame("/tmp/kvl_studio_parallel_split.tga");
    ASSERT_EQ(f.width, 640u);
    for (int q = 0; q < 4; ++q) {
        const int x0 = (q % 2) * 320, y0 = (q / 2) * 240;
        int lit = 0;
        for (int py = y0 + 4; py < y0 + 236; ++py)
            for (int px = x0 + 4; px < x0 + 316; ++px)
                for (int ch = 0; ch < 3; ++ch)
                    if (f.dominant(px, py, ch) || f.channel(px, py, 0) > 100) {
                        ++lit;
                        break;
                    }
        EXPECT_GT(lit, 500) << "quarter " << q << " shows no model";
    }
}

}  // namespace
