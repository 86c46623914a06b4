// The editor's view: the renderer's start on the first real size, the order of a frame on the
// device, fitting the camera to the scene, the frame-rate text, split view and the fatal start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/ParamFile.h"
#include "platform/clock.h"
#include "platform/d3d/null/d3d_null.h"
#include "resource/mfs.h"
#include "studio/resource.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"
#include "studio_fix.h"

namespace {

namespace d3d = plat::d3d;
using studiotest::near;

class StudioView : public studiotest::StudioFiles {
protected:
    void SetUp() override {
        StudioFiles::SetUp();
        view_ = std::make_unique<zqStudioView>();
        view_->Attach(doc_.get(), nullptr, nullptr);
    }
    void TearDown() override {
        view_.reset();
        doc_.reset();
        StudioFiles::TearDown();
    }
    // Sizes the view as the frame does, starting the renderer.
    void size(int w, int h) {
        view_->SetClientSize(w, h);
        view_->OnSize(w == 0 ? 1 : 0, w, h);
    }
    d3d::NullDevice* device() const {
        return MainRenderer ? dynamic_cast<d3d::NullDevice*>(MainRenderer->pd3dDevice) : nullptr;
    }
    // The device operations of the last frame, in order, as one text ("BeginScene Clear ...").
    std::string ops(std::initializer_list<const char*> wanted) const {
        std::string s;
        for (const d3d::NullCall& c : device()->calls())
            if (std::find_if(wanted.begin(), wanted.end(), [&](const char* w) { return c.op == w; }) != wanted.end()) {
                if (!s.empty() && s.size() >= c.op.size() && s.compare(s.size() - c.op.size(), c.op.size(), c.op) == 0)
                    continue;  // a run of the same call counts once
                s += (s.empty() ? "" : " ") + c.op;
            }
        return s;
    }
    std::unique_ptr<zqStudioDoc> doc_ = std::make_unique<zqStudioDoc>();
    std::unique_ptr<zqStudioView> view_;
};

TEST_F(StudioView, TheRendererStartsOnTheFirstSizeWithAWidth) {
    EXPECT_EQ(view_->RenderFrame(), 0);  // nothing to draw with yet
    size(0, 0);                          // minimised
    EXPECT_EQ(MainRenderer, nullptr);
    size(640, 480);
    ASSERT_NE(MainRenderer, nullptr);
    EXPECT_EQ(CurrentRenderer, MainRenderer);
    EXPECT_EQ(view_->viewports[0].width, 640);
    EXPECT_EQ(view_->viewports[0].height, 480);
    // A later size resizes the same renderer and lays the viewports out again.
    GfxD3D* first = MainRenderer;
    size(320, 200);
    EXPECT_EQ(MainRenderer, first);
    EXPECT_EQ(view_->viewports[0].width, 320);
    EXPECT_EQ(view_->viewports[4].x, 160);
    EXPECT_EQ(view_->viewports[4].y, 100);
    // The view's destruction deletes it.
    view_.reset();
    EXPECT_EQ(MainRenderer, nullptr);
    EXPECT_EQ(CurrentRenderer, nullptr);
}

TEST_F(StudioView, AFrameDrawsTheSceneBetweenBeginAndEndOfTheSceneThenPresents) {
    size(640, 480);
    ASSERT_TRUE(doc_->OnOpenDocument(path("ship.3d")));
    view_->OnInitialUpdate();
    device()->clear_record();
    // The window shows the frame once it is presented: the target is copied over the primary.
    auto* primary = dynamic_cast<d3d::NullSurface*>(MainRenderer->pddsPrimary);
    ASSERT_NE(primary, nullptr);
    primary->fill(nullptr, 0xFF123456);
    EXPECT_EQ(view_->RenderFrame(), 1);
    EXPECT_EQ(ops({"BeginScene", "Clear", "DrawIndexedPrimitiveStrided", "EndScene"}),
              "BeginScene Clear DrawIndexedPrimitiveStrided EndScene");
    EXPECT_FALSE(device()->in_scene());
    d3d::SurfaceDesc d;
    primary->GetDesc(d);
    const d3d::Rect& r = MainRenderer->presentRect;
    uint32_t corner = 0;
    std::memcpy(&corner, primary->pixels().data() + static_cast<size_t>(r.top) * d.pitch + r.left * 4, 4);
    EXPECT_EQ(corner & 0xFFFFFF, 0u);  // the window's corner shows the frame's black
    EXPECT_EQ(device()->count("Clear", 2), 0u);  // no background picture: target and depth cleared together
}

// The corners of every node's mesh box as the scene places it (turned with its model and node):
// the box holds what the node's mesh draws.
void mesh_corners(const zqModel& node, std::vector<Vector3>& out) {
    if (node.pMesh) out.insert(out.end(), std::begin(node.corners), std::end(node.corners));
    for (int i = 0; i < node.GetChildCount(); ++i) mesh_corners(*node.GetChild(i), out);
}

// What the active pane draws, in scene space: its models' mesh boxes and every point of the other
// things its scene pass draws (the tags' pictures, turned toward the eye, and their lines), taken
// from the device as the pass drew them. The pane is left prepared for projecting.
std::vector<Vector3> pane_drawing(zqStudioView& view, zqStudioDoc& doc) {
    std::vector<Vector3> points;
    for (int i = 0; i < doc.GetModelCount(); ++i) {
        doc.GetModel(i)->Update(0.0f);
        mesh_corners(*doc.GetModel(i), points);
    }
    auto* device = dynamic_cast<d3d::NullDevice*>(CurrentRenderer->pd3dDevice);
    view.PreparePick();
    device->clear_record();
    CurrentRenderer->BeginScene();
    view.OnDraw3D();
    CurrentRenderer->EndScene();
    const d3d::Matrix identity;
    for (const d3d::NullDraw& d : device->draws()) {
        // Meshes are drawn from their streams (their boxes above stand for them); what is drawn
        // in device space (the pane's crosses and grids) is not of the scene.
        if (d.strided || d.vertex_count == 0 || (d.fvf & 0x00E) != d3d::kFvfXyz ||
            std::memcmp(d.projection.m, identity.m, sizeof identity.m) == 0)
            continue;
        Matrix4 world;
        std::memcpy(world.m, d.world.m, sizeof world.m);
        const size_t stride = d.vertices.size() / d.vertex_count;
        for (size_t k = 0; k < d.vertex_count; ++k) {
            float xyz[3];
            std::memcpy(xyz, d.vertices.data() + k * stride, sizeof xyz);
            points.push_back(world.Transform(Vector3(xyz[0], xyz[1], xyz[2])));
        }
    }
    view.PreparePick();
    return points;
}

// Whether the camera of the active pane frames what the pane draws: every point of it projects
// inside the pane, in front of the eye and between the clip planes, the middle of what they span
// near the pane's middle, and (in perspective) the scene not lost in it (at least a third of the
// pane across or down). The failures name what is wrong.
std::string framing(zqStudioView& view, zqStudioDoc& doc) {
    const std::vector<Vector3> corners = pane_drawing(view, doc);
    const Viewport& pane = view.viewports[view.split ? view.activePane : 0];
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    std::string out;
    for (size_t i = 0; i < corners.size(); ++i) {
        Vector3 s;
        CurrentRenderer->Project(s, corners[i]);
        left = std::min(left, s.x);
        right = std::max(right, s.x);
        bottom = std::min(bottom, s.y);
        top = std::max(top, s.y);
        if (!(s.z > 0.0f && s.z < 1.0f)) out += " point " + std::to_string(i) + " outside the clip planes;";
    }
    if (left < pane.x || right > pane.x + pane.width || bottom < pane.y || top > pane.y + pane.height)
        out += " the scene reaches past the pane (" + std::to_string(left - pane.x) + " to " +
               std::to_string(right - pane.x) + " across, " + std::to_string(bottom - pane.y) + " to " +
               std::to_string(top - pane.y) + " up);";
    const float cx = (left + right) / 2 - (pane.x + pane.width / 2.0f), cy = (bottom + top) / 2 - (pane.y + pane.height / 2.0f);
    if (std::fabs(cx) > pane.width * 0.02f || std::fabs(cy) > pane.height * 0.02f)
        out += " the scene's middle is " + std::to_string(cx) + ", " + std::to_string(cy) + " off the pane's;";
    // A parallel view is as wide as its camera is far, and the camera stays in front of the scene.
    if (!view.parallel && right - left < pane.width / 3.0f && top - bottom < pane.height / 3.0f)
        out += " the scene is lost in the pane;";
    return out;
}

// Zoom Extents (as the view types run it) in every view type, whole and split, in perspective and
// parallel: the framing of each, "" when all frame the scene.
std::string framing_in_every_view(zqStudioView& view, zqStudioDoc& doc) {
    std::string out;
    for (bool split : {false, true})
        for (bool parallel : {false, true})
            for (int type = 0; type < 8; ++type) {
                if (view.split != split) view.OnCommand(ID_SPLIT_VIEW);
                if (split) view.activePane = 3;
                view.parallel = parallel;
                view.OnCommand(ID_VIEW_TYPE_FIRST + type);
                if (const std::string f = framing(view, doc); !f.empty())
                    out += std::string(ViewPresets[type].name) + (split ? " split" : "") + (parallel ? " parallel" : "") +
                           ":" + f + "\n";
            }
    if (view.split) view.OnCommand(ID_SPLIT_VIEW);
    view.parallel = false;
    return out;
}

TEST_F(StudioView, TheFirstFrameAfterAnOpenFitsTheCamera) {
    size(640, 480);
    ASSERT_TRUE(doc_->OnOpenDocument(path("ship.3d")));
    ASSERT_EQ(doc_->loaded, 1);
    view_->RenderFrame();
    EXPECT_EQ(doc_->loaded, 0);
    // A box of half size 1 at the origin: the camera on its middle, the angles none.
    EXPECT_NEAR(view_->cameras[0].x, 0.0f, 1e-5f);
    EXPECT_NEAR(view_->cameras[0].y, 0.0f, 1e-5f);
    EXPECT_TRUE(near(view_->cameraAngles, Vector3(0, 0, 0)));
    EXPECT_EQ(framing(*view_, *doc_), "");
    EXPECT_NEAR(view_->movementSpeed, 0.02f, 1e-5f);
    EXPECT_FLOAT_EQ(view_->nearClip, view_->cameras[0].z * 0.001f);
    EXPECT_FLOAT_EQ(view_->farClip, 1000.0f);
    EXPECT_FLOAT_EQ(view_->viewports[0].far, 1000.0f);
}

// Zoom Extents in every view type frames the whole scene in the active pane: a group whose models
// lie far apart (half of them would fall outside), a model away from the origin, a long thin one
// seen along its length. So the middle of the scene is the middle of a Top or Bottom view too.
TEST_F(StudioView, ZoomExtentsFramesTheWholeSceneInEveryViewType) {
    testsupport::write_file(dir_ / "wide.3dg", "2\n{\nship.3d\n0 0 0\n-40 3 2\n}\n\n{\nship.3d\n0 30 0\n40 -3 9\n}\n\n");
    testsupport::write_file(dir_ / "rod.3d", studiotest::box_model(Vector3(0, 0, 20), Vector3(0.2f, 0.2f, 30)));
    size(640, 480);
    for (const char* scene : {"wide.3dg", "far.3d", "rod.3d"}) {
        doc_->OnNewDocument();
        ASSERT_TRUE(doc_->OnOpenDocument(path(scene))) << scene;
        EXPECT_EQ(framing_in_every_view(*view_, *doc_), "") << scene;
        // The Fly camera, as Fly switches to it with nothing saved, and again by Zoom Extents.
        view_->parallel = false;
        view_->savedPosition = Vector3(0, 0, 0);
        view_->OnCommand(ID_CAMERA_FLY);
        EXPECT_EQ(framing(*view_, *doc_), "") << scene << " fly";
        view_->OnCommand(ID_ZOOM_EXTENTS);
        EXPECT_EQ(framing(*view_, *doc_), "") << scene << " fly, Zoom Extents";
        view_->OnCommand(ID_CAMERA_TRACK);
    }
}

// A box with a tag of every way a tag is drawn, each reaching past the box: the engine flame's
// picture turned about its normal toward the eye ("_"), a fixed picture ("#"), a polygon of six
// points whose fifth stands highest, a gun's line.
std::vector<uint8_t> tag_kinds_model() {
    ModelWriterNode hull = studiotest::box_node("hull");
    hull.tags = {
        {"_ANIMATE-FLAME,-1,0,0,8", 0xFFFF8000, {{-0.6f, -0.6f, -1.5f}, {-0.6f, 0.6f, -1.5f}, {0.6f, 0.6f, -1.5f}, {0.6f, -0.6f, -1.5f}}},
        {"#SINGLEFRAME-FLAME", 0xFF00FF00, {{1.2f, 0, -0.5f}, {1.2f, 0, 0.5f}, {2.4f, 0, 0.5f}, {2.4f, 0, -0.5f}}},
        {"/LANE:1", 0xFF0000FF, {{-1, 1.2f, 0}, {-0.5f, 1.2f, 0}, {0, 1.2f, 0}, {0.5f, 1.2f, 0}, {0.2f, 3, 0}, {-0.8f, 1.5f, 0}}},
        {"/GUN:1,LASER", 0xFFFF0000, {{0, 0, 1}, {0, 0, 2.5f}}},
    };
    return write_model(hull);
}

// The sample scenes of the game folder, whose models are turned as they are placed and carry
// tags: the convoy (two cargo pods beside the fighter, one turned a quarter, one -30 degrees),
// the outpost of the game's library, the sample fighter alone (its engine flame, a picture turned
// toward the eye, reaches past the hull's tail) and a box with a tag of every way a tag is drawn.
// Zoom Extents frames what the pane draws whole and centred in every view, also in Top and Bottom,
// which look along y and so see a turned pod's whole length across, with the tags' lines shown
// (Primitives) and without.
TEST_F(StudioView, ZoomExtentsFramesTheSampleScenesWholeAndCentredInEveryView) {
    testsupport::TempDir game;
    ASSERT_EQ(testsupport::run_mkdata(game.path()), 0) << testsupport::read_file(game / "mkdata.out");
    studio_files_stop();
    studio_files_start(game.path(), game / "models");
    size(640, 480);
    // The outpost lies in the game's library; a copy beside the convoy opens as a modder's would.
    ResourceEntry* outpost = MFSstat(MainRenderer->mainArchive, "OUTPOST.3DG");
    ASSERT_NE(outpost, nullptr);
    const uint8_t* bytes = MFSread(MainRenderer->mainArchive, outpost);
    ASSERT_NE(bytes, nullptr);
    testsupport::write_file(game / "models/outpost.3dg", std::string(reinterpret_cast<const char*>(bytes), outpost->size));
    testsupport::write_file(game / "models/tagkinds.3d", tag_kinds_model());
    // The flames' pictures at their second frame whatever the clock says: a cycle that reaches
    // past its last picture skips that one frame (the test measures one frame).
    int64_t (*const tick)() = TagTickSource;
    TagTickSource = [] { return int64_t{1}; };
    for (const char* scene : {"convoy.3dg", "outpost.3dg", "icmk2.3d", "tagkinds.3d"})
        for (const bool primitives : {false, true}) {
            SCOPED_TRACE(std::string(scene) + (primitives ? ", tag lines shown" : ""));
            doc_->OnNewDocument();
            ASSERT_TRUE(doc_->OnOpenDocument(game / (std::string("models/") + scene)));
            ShowTagPrimitives = primitives;
            EXPECT_EQ(framing_in_every_view(*view_, *doc_), "");
        }
    ShowTagPrimitives = false;
    TagTickSource = tick;
}

TEST_F(StudioView, TheFitMeasuresGroupInstancesWhereTheyArePlaced) {
    size(640, 480);
    ASSERT_TRUE(doc_->OnOpenDocument(path("pair.3dg")));  // boxes of half size 1 at x = -5 and 5
    view_->FitCameraToScene();
    EXPECT_NEAR(view_->cameras[0].x, 0.0f, 1e-4f);
    EXPECT_EQ(framing(*view_, *doc_), "");
    EXPECT_NEAR(view_->movementSpeed, 0.12f, 1e-5f);  // the box is 12 wide
}

TEST_F(StudioView, AnEmptySceneAndASceneBehindTheOriginStillGetUsableClipPlanes) {
    size(640, 480);
    view_->FitCameraToScene();
    EXPECT_FLOAT_EQ(view_->cameras[0].z, 5.0f);
    ASSERT_TRUE(doc_->OnOpenDocument(path("far.3d")));  // a box round (-500, -500, -500)
    view_->FitCameraToScene();
    EXPECT_EQ(framing(*view_, *doc_), "");
    EXPECT_GE(view_->nearClip, 0.001f);
    EXPECT_GE(view_->farClip, 1000.0f);
}

TEST_F(StudioView, SplitViewRunsTheScenePassInEachOfTheFourPanes) {
    size(640, 480);
    ASSERT_TRUE(doc_->OnOpenDocument(path("ship.3d")));
    view_->OnCommand(ID_SPLIT_VIEW);
    ASSERT_TRUE(view_->split);
    device()->clear_record();
    view_->RenderFrame();
    EXPECT_EQ(device()->count("Clear"), 4u);
    view_->OnCommand(ID_SPLIT_VIEW);
    device()->clear_record();
    view_->RenderFrame();
    EXPECT_EQ(device()->count("Clear"), 1u);
}

TEST_F(StudioView, DisplayCommandsSwitchAndShowTheirState) {
    size(640, 480);
    struct Case {
        int id;
        bool* flag;
    } cases[] = {{ID_FPS, &ShowFPS}, {ID_GROUNDPLANE_TOGGLE, &GroundPlaneOn}, {ID_GRID_TOGGLE, &ScreenGridOn}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const bool before = *c.flag;
        EXPECT_TRUE(view_->OnCommand(c.id));
        EXPECT_NE(*c.flag, before);
        plat::appkit::CmdUI ui;
        ui.id = c.id;
        EXPECT_TRUE(view_->OnUpdateCommand(ui));
        EXPECT_EQ(ui.checked, *c.flag);
        view_->OnCommand(c.id);
    }
    // Lighting adds a light when the renderer has none, once.
    view_->OnCommand(ID_LIGHTING_TOGGLE);
    view_->OnCommand(ID_LIGHTING_TOGGLE);
    view_->OnCommand(ID_LIGHTING_TOGGLE);
    EXPECT_TRUE(view_->lighting);
    EXPECT_EQ(MainRenderer->GetLightCount(), 1);
    EXPECT_EQ(RevolvingLightList.size(), 1u);
    RevolvingLightList.clear();
    // Commands of other parts are not the view's.
    EXPECT_FALSE(view_->OnCommand(plat::appkit::ID_FILE_OPEN));
}

// Lines drawn in one frame (each grid line is one line-list draw).
TEST_F(StudioView, GridsAddTheirLinesToTheFrame) {
    size(640, 480);
    auto lines = [&] {
        device()->clear_record();
        view_->RenderFrame();
        size_t n = 0;
        for (const d3d::NullDraw& d : device()->draws()) n += d.type == d3d::PrimitiveType::LineList ? 1 : 0;
        return n;
    };
    EXPECT_EQ(lines(), 0u);
    GroundPlaneOn = true;
    EXPECT_EQ(lines(), 0u);  // an empty scene has no ground plane
    ASSERT_TRUE(doc_->OnOpenDocument(path("ship.3d")));
    EXPECT_EQ(lines(), 42u);  // 21 lines each way
    GroundPlaneOn = false;
    ScreenGridOn = true;
    ScreenGridType = 0;
    const size_t grid = lines();
    EXPECT_GT(grid, 4u);
    ScreenGridType = 1;
    const size_t ruler = lines();
    EXPECT_GT(ruler, 2u);
    ScreenGridOn = false;
    ScreenGridType = 0;
    EXPECT_EQ(lines(), 0u);
}

TEST_F(StudioView, TheFrameRateTextChangesOnlyAfterTwoSeconds) {
    FrameRate f;
    f.Count(1000);
    f.Count(2000);
    f.Count(3000);
    EXPECT_EQ(f.text, "");  // 2000 ms have passed, not more
    f.Count(3001);
    EXPECT_EQ(f.text, "2.0FPS");  // 4 frames in 2.001 s
    EXPECT_EQ(f.frames, 0);
    f.Count(3500);
    EXPECT_EQ(f.text, "2.0FPS");
}

TEST_F(StudioView, TheFrameRateTextIsQueuedWhenShown) {
    size(640, 480);
    ShowFPS = true;
    FPS = FrameRate{};
    FPS.text = "12.5FPS";
    FPS.started = true;
    FPS.last = static_cast<uint32_t>(plat::clock_ms());
    view_->RenderFrame();
    ShowFPS = false;
    const auto& texts = static_cast<d3d::NullSurface*>(MainRenderer->pddsTarget)->texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "12.5FPS");
    EXPECT_EQ(texts[0].x, 10);
    EXPECT_EQ(texts[0].y, 10);
}

TEST_F(StudioView, ARendererThatCannotStartIsFatal) {
    d3d::NullOptions broken;
    broken.fail_create_device = d3d::kErrGeneric;
    testsupport::NullDriverScope scope(broken);
    DeviceEnum::FreeAll();
    static int exitCode = -1;
    auto* old = StudioFatalExit;
    StudioFatalExit = [](int code) { exitCode = code; };
    size(640, 480);
    StudioFatalExit = old;
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(MainRenderer, nullptr);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Fatal Error: Renderer failed to initialize!");
}

TEST_F(StudioView, ThePresetFileOfTheStartFolderIsReadAtConstruction) {
    EXPECT_FALSE(view_->presetsRead);
    testsupport::write_file(path("kvlsfx.ini"), "[icmk2.Sparks.hot]\nSize=2\n");
    EXPECT_TRUE(zqStudioView().presetsRead);
    EXPECT_NE(ParamFile().FindSection("icmk2", "Sparks", "hot"), nullptr);
    ParamFile::Clear();
}

}  // namespace
