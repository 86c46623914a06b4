// The renderer over the Null device: start-up, the cached render states, the matrix stacks,
// viewports, projections and sphere culling, checked through what reached the device.
#include "gfx/GfxD3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "gfx/gfxdebug.h"
#include "platform/clock.h"
#include "platform/debugout.h"
#include "platform/d3d/null/d3d_null.h"
#include "support/gfxfix.h"
#include "support/support.h"

namespace {

namespace d3d = plat::d3d;
using d3d::NullDevice;

// An absolute tolerance, applied to each matrix element or coordinate; results that went through
// more arithmetic use a wider one of their own.
constexpr float kRendererEps = 1e-4f;

using testsupport::NullDriverScope;

// Gives access to the Null device's call record (count, calls, clear_record), which the plain
// device interface lacks. The renderer must have been started, since there is no device before
// Initialize or after Shutdown.
NullDevice& device_of(GfxD3D& g) {
    auto* dev = dynamic_cast<NullDevice*>(g.pd3dDevice);
    EXPECT_NE(dev, nullptr);
    return *dev;
}

// The device's matrix and the renderer's are separate types with the same element order, so the
// sixteen values are copied one for one.
Matrix4 from_device(const d3d::Matrix& d) {
    Matrix4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = d.m[i];
    return m;
}

// Asks the device rather than the renderer's own stack, so a match shows that the matrix was
// really sent.
Matrix4 device_transform(GfxD3D& g, d3d::TransformKind kind) {
    d3d::Matrix m;
    g.pd3dDevice->GetTransform(kind, m);
    return from_device(m);
}

// Relies on a default Matrix4 being the identity; only the translation is added to it.
Matrix4 translation(float x, float y, float z) {
    Matrix4 m;
    m.SetTranslation(Vector3(x, y, z));
    return m;
}

// Fills in the settings only; the projection and scale factors are derived when the record goes
// through SetViewport. y counts upward from the bottom of the target, and fov is an angle in
// degrees for a perspective view but a width in units when ortho is set.
Viewport make_viewport(int x, int y, int w, int h, float fov, float nearZ, float farZ, int ortho = 0) {
    Viewport v;
    v.x = x;
    v.y = y;
    v.width = w;
    v.height = h;
    v.orthographic = ortho;
    v.fov = fov;
    v.near = nearZ;
    v.far = farZ;
    return v;
}

// Uses EXPECT for each element, so one failure lists every element that differs instead of
// stopping at the first.
void expect_matrix_near(const Matrix4& a, const Matrix4& b, float eps = kRendererEps) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
}

// A windowed renderer on a 640 x 480 Null window, started, with the debugger output captured.
class RendererTest : public ::testing::Test {
protected:
    // Starts the renderer and then empties the captured text, so tests that compare the log
    // exactly see only what they caused themselves. A failed start ends SetUp with a fatal
    // failure, and the test body is then not run.
    void SetUp() override {
        gfx = std::make_unique<GfxD3D>();
        ASSERT_EQ(gfx->Initialize(nullptr, nullptr), 1);
        out.clear();
    }
    void TearDown() override { gfx.reset(); }
    NullDevice& dev() { return device_of(*gfx); }

    // Order matters here: the driver is installed before the other members exist and removed after
    // them, so the renderer is made and released while its driver is still in place.
    NullDriverScope driver;
    plat::DebugOutputCapture out;
    std::unique_ptr<GfxD3D> gfx;
};

// --- Start-up ---

TEST_F(RendererTest, WindowedStartUpMakesTargetAndViewportOfTheClientArea) {
    EXPECT_EQ(gfx->width, 640);
    EXPECT_EQ(gfx->height, 480);
    d3d::SurfaceDesc desc;
    gfx->pddsTarget->GetDesc(desc);
    EXPECT_EQ(desc.width, 640u);
    EXPECT_EQ(desc.height, 480u);
    d3d::Surface* z = nullptr;
    // GetAttachedSurface hands out a counted reference, which is why z is released below; keeping
    // it would leave the z-buffer alive after the renderer.
    ASSERT_EQ(gfx->pddsTarget->GetAttachedSurface(d3d::kCapsZBuffer, &z), d3d::kOk);
    z->GetDesc(desc);
    EXPECT_EQ(desc.pixel_format.bit_count, 32u) << "deepest z-buffer format first";
    EXPECT_TRUE(gfx->hardwareDevice);
    EXPECT_TRUE(desc.caps & d3d::kCapsVideoMemory) << "a hardware device's z-buffer is in video memory";
    z->Release();

    const Viewport& v = gfx->viewports[0];
    EXPECT_EQ(v.width, 640);
    EXPECT_EQ(v.height, 480);
    EXPECT_EQ(v.fov, 60.0f);
    EXPECT_EQ(v.near, 0.001f);
    EXPECT_EQ(v.far, 20000.0f);
    d3d::Viewport dv;
    dev().GetViewport(dv);
    EXPECT_EQ(dv, (d3d::Viewport{0, 0, 640, 480, 0.0f, 1.0f}));
    expect_matrix_near(device_transform(*gfx, d3d::TransformKind::Projection), v.projection);
    // Element 11 copies the view-space z into w, which marks a perspective matrix; an orthographic
    // one would have 0 there.
    EXPECT_EQ(v.projection.m[11], 1.0f);
}

TEST(RendererStartUp, WindowSizeAndFullScreenMode) {
    {
        d3d::NullOptions o;
        o.client_width = 800;
        o.client_height = 600;
        // Each block has its own driver scope, so the window size chosen here does not carry over
        // to the full-screen block.
        NullDriverScope scope(o);
        GfxD3D g;
        ASSERT_EQ(g.Initialize(nullptr, nullptr), 1);
        EXPECT_EQ(g.viewports[0].width, 800);
        EXPECT_EQ(g.viewports[0].height, 600);
    }
    {
        NullDriverScope scope;
        GfxD3D g;
        // Must come before Initialize. With false for windowed, the target becomes a back buffer,
        // and Flip then flips the primary surface, which counts its flips.
        g.SetDisplayMode(false, 1024, 768, 32, 2, false);
        ASSERT_EQ(g.Initialize(nullptr, nullptr), 1);
        d3d::SurfaceDesc desc;
        g.pddsTarget->GetDesc(desc);
        EXPECT_TRUE(desc.caps & d3d::kCapsBackBuffer);
        EXPECT_EQ(desc.width, 1024u);
        g.BeginScene();
        g.EndScene();
        g.Flip();
        EXPECT_EQ(dynamic_cast<d3d::NullSurface*>(g.pddsPrimary)->flip_count(), 1);
    }
}

// Each case makes one step of the start-up fail and names the text that step must log. Initialize
// must return -1 every time, and the renderer is then destroyed in its half-started state.
TEST(RendererStartUp, FailuresReturnMinusOneWithTheErrorName) {
    struct Case {
        const char* what;
        std::function<void(d3d::NullOptions&)> set_up;
        int bits;  // full-screen depth; 0 windowed
        const char* line;
    };
    // The first case leaves the options alone and fails through its 8-bit depth; the others inject
    // an error code into one device call and stay windowed. The z-buffer case refuses all formats,
    // because one refusal alone would only move the search to the next format.
    const Case cases[] = {
        {"display mode refused", [](d3d::NullOptions&) {}, 8, "SetDisplayMode failed: DDERR_INVALIDMODE\n"},
        {"device refused", [](d3d::NullOptions& o) { o.fail_create_device = d3d::kErrOutOfMemory; }, 0,
         "Error: DDERR_OUTOFMEMORY\n"},
        {"viewport refused", [](d3d::NullOptions& o) { o.fail_set_viewport = d3d::kErrGeneric; }, 0,
         "CreateViewport failed: DDERR_GENERIC\n"},
        {"every z-buffer format refused",
         [](d3d::NullOptions& o) { o.fail_create_zbuffer = d3d::kErrInvalidPixelFormat; }, 0,
         "Creating zbuffer\nDDERR_INVALIDPIXELFORMAT\n"},
    };
    for (const Case& c : cases) {
        d3d::NullOptions o;
        c.set_up(o);
        NullDriverScope scope(o);
        // Declared before the renderer, so the capture is still active while the renderer is
        // destroyed.
        plat::DebugOutputCapture out;
        GfxD3D g;
        if (c.bits) g.SetDisplayMode(false, 1024, 768, c.bits, 2, false);
        EXPECT_EQ(g.Initialize(nullptr, nullptr), -1) << c.what;
        EXPECT_NE(out.text().find(c.line), std::string::npos) << c.what << ":\n" << out.text();
    }
}

// The constructor opens the archives, so no start-up and no driver are needed here. Handle 0
// stands for an archive that did not open.
TEST(RendererStartUp, ArchivesOpenThroughTheShellAndLogWhenMissing) {
    plat::DebugOutputCapture out;
    {
        GfxD3D g;  // no resource library wired in
        EXPECT_EQ(g.mainArchive, 0);
        EXPECT_NE(out.text().find("Can't initialize file thread - get ready for troubles!\n"
                                  "Can't initialize supplemental thread - get ready for troubles!\n"),
                  std::string::npos);
    }
    std::vector<std::string> opened;
    int closes = 0;
    // The opener returns the number of names so far plus 2, so the first archive gets handle 3 and
    // the second 4. Values other than 0, and different from each other, show which handle went
    // into which field.
    gfx_set_shell_services({[&](int, const char* name) {
                                opened.push_back(name);
                                return static_cast<int>(opened.size()) + 2;
                            },
                            [&] { ++closes; }});
    // Drops the messages of the first block, which would otherwise make the search for "troubles"
    // below succeed.
    out.clear();
    {
        GfxD3D g;
        EXPECT_EQ(g.mainArchive, 3);
        EXPECT_EQ(g.supplementalArchive, 4);
        EXPECT_EQ(out.text().find("troubles"), std::string::npos);
        // A second renderer made while the first lives (a preview) shares its archives, and
        // its end leaves them open for the first.
        {
            GfxD3D preview;
            EXPECT_EQ(preview.mainArchive, 3);
            EXPECT_EQ(preview.supplementalArchive, 4);
        }
        // The preview is gone but the outer renderer still uses the archives, so the close must
        // wait for the last renderer.
        EXPECT_EQ(closes, 0);
    }
    // The services capture local variables by reference and have to be removed before those go out
    // of scope.
    gfx_set_shell_services({});
    // Two names for two renderers: the preview took over the handles without opening anything
    // again.
    EXPECT_EQ(opened, (std::vector<std::string>{"RESLIB4.RES", "RESLIB2.RES"}));
    EXPECT_EQ(closes, 1);
}

// MakeCurrent moves the renderer to the front and returns the one that was there before. The list
// starts as c, b, a; after a it reads a, c, b, and after b it reads b, a, c. The links are checked
// as well as the head, because a bad unlink would lose a renderer or leave a loop.
TEST(RendererStartUp, MakeCurrentPutsARendererAtTheHeadOfTheList) {
    auto a = std::make_unique<GfxD3D>();
    auto b = std::make_unique<GfxD3D>();
    auto c = std::make_unique<GfxD3D>();
    EXPECT_EQ(a->MakeCurrent(), c.get());
    EXPECT_EQ(RendererList, a.get());
    EXPECT_EQ(a->next, c.get());
    EXPECT_EQ(c->next, b.get());
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(a->MakeCurrent(), a.get());  // already current: unchanged
    EXPECT_EQ(b->MakeCurrent(), a.get());
    EXPECT_EQ(RendererList, b.get());
    // Destroying the head hands its place to the next renderer and leaves the rest of the list, a
    // then c, as it was.
    b.reset();
    EXPECT_EQ(RendererList, a.get());
    EXPECT_EQ(a->next, c.get());
    GfxD3D loose;  // a renderer taken off the list is not put back
}

// Construction puts a renderer at the head. The removals cover three positions in turn: b from the
// middle of c, b, a; then c from the head; then a as the only entry, which leaves the list null.
TEST(RendererStartUp, RendererListKeepsNewestFirst) {
    auto a = std::make_unique<GfxD3D>();
    auto b = std::make_unique<GfxD3D>();
    auto c = std::make_unique<GfxD3D>();
    EXPECT_EQ(RendererList, c.get());
    EXPECT_EQ(c->next, b.get());
    EXPECT_EQ(b->next, a.get());
    b.reset();
    EXPECT_EQ(c->next, a.get());
    c.reset();
    EXPECT_EQ(RendererList, a.get());
    a.reset();
    EXPECT_EQ(RendererList, nullptr);
}

// The first device and its surfaces are released by the second start (the leak check of the
// sanitizer build sees any that are not).
TEST_F(RendererTest, SecondStartUpReplacesTheFirstDevice) {
    // SetUp has already started the renderer, so this is the second start on the same object.
    ASSERT_EQ(gfx->Initialize(nullptr, nullptr), 1);
    ASSERT_NE(gfx->pd3dDevice, nullptr);
    // One reference means the renderer is the sole holder of the new device.
    EXPECT_EQ(gfx->pd3dDevice->RefCount(), 1u);
    EXPECT_EQ(device_of(*gfx).count("SetViewport"), 2u) << "a fresh record: the start-up selects and applies once each";
}

TEST_F(RendererTest, ShutdownReleasesTheDeviceAndMayRunTwice) {
    EXPECT_EQ(gfx->Shutdown(), 0);
    EXPECT_EQ(gfx->pd3dDevice, nullptr);
    EXPECT_EQ(gfx->pddsTarget, nullptr);
    EXPECT_EQ(gfx->pDD, nullptr);
    EXPECT_EQ(out.text().find("still referenced"), std::string::npos);
    // The second call finds null pointers and still returns 0, so callers may shut down without
    // tracking whether it was done already.
    EXPECT_EQ(gfx->Shutdown(), 0);
    // Without a device every transform operation still keeps its stack.
    gfx->LoadWorld(translation(1, 2, 3));
    Matrix4 w;
    gfx->GetWorld(w);
    expect_matrix_near(w, translation(1, 2, 3));
}

TEST_F(RendererTest, ResizeRecreatesTargetAndZBufferEvenWhenUnchanged) {
    gfx->SetViewport(0, make_viewport(0, 0, 640, 480, 90, 1, 50));  // the caller's own settings
    // Two rounds at the same size show that a resize is not skipped for matching dimensions.
    for (int round = 0; round < 2; ++round) {
        auto* before = dynamic_cast<d3d::NullSurface*>(gfx->pddsTarget);
        // Surfaces are told apart by id, not by address, since a new surface may be allocated
        // where the freed one was.
        const uint32_t old_id = before->id();
        // Empties the record in each round, so the counts of 1 below belong to this resize alone.
        dev().clear_record();
        gfx->OnResize(d3d::Rect{});
        auto* after = dynamic_cast<d3d::NullSurface*>(gfx->pddsTarget);
        ASSERT_NE(after, nullptr);
        EXPECT_NE(after->id(), old_id);
        EXPECT_EQ(dev().count("SetRenderTarget", after->id()), 1u);
        d3d::Surface* z = nullptr;
        ASSERT_EQ(gfx->pddsTarget->GetAttachedSurface(d3d::kCapsZBuffer, &z), d3d::kOk);
        // The renderer's own pointer has to follow the new z-buffer; it must not keep naming the
        // one that went with the old target.
        EXPECT_EQ(z, gfx->pddsZBuffer);
        z->Release();
        EXPECT_EQ(dev().count("Clear"), 1u);
        EXPECT_EQ(gfx->viewports[0].fov, 90.0f) << "viewport 0 keeps its projection settings";
        EXPECT_EQ(gfx->currentViewport, 0);
    }
}

// --- Cached render states ---

TEST_F(RendererTest, FirstApplySendsEveryInitialStateOnceWithDeviceValues) {
    // The initial values are still waiting in the cache after start-up, so the first ApplyStates
    // sends them all and the second sends none.
    dev().clear_record();
    gfx->ApplyStates();
    EXPECT_EQ(dev().count("SetRenderState"), 17u);
    struct Expect {
        d3d::RenderState state;
        uint32_t value;
    };
    // These are the values the device receives, not the ones in the cache. The cull mode, for
    // example, is cached as 1 and arrives as kCullCW.
    const Expect expected[] = {
        {d3d::RenderState::ZEnable, 1},          {d3d::RenderState::FillMode, d3d::kFillSolid},
        {d3d::RenderState::ZWriteEnable, 1},     {d3d::RenderState::SrcBlend, d3d::kBlendOne},
        {d3d::RenderState::DestBlend, d3d::kBlendZero}, {d3d::RenderState::CullMode, d3d::kCullCW},
        {d3d::RenderState::ZFunc, d3d::kCmpLessEqual},  {d3d::RenderState::AlphaBlendEnable, 0},
        {d3d::RenderState::Clipping, 1},         {d3d::RenderState::Ambient, 0x3F3F3F3F},
    };
    for (const Expect& e : expected) {
        // A start value that none of the rows expects, so a state the device leaves unwritten
        // cannot pass by chance.
        uint32_t v = 0xDEAD;
        dev().GetRenderState(e.state, v);
        EXPECT_EQ(v, e.value) << "state " << static_cast<uint32_t>(e.state);
    }
    dev().clear_record();
    gfx->ApplyStates();
    EXPECT_EQ(dev().count("SetRenderState"), 0u) << "nothing changed, nothing sent";
}

TEST(RendererStartUp, WBufferDeviceStartsWithWBuffering) {
    d3d::NullOptions o;
    // Adds the capability to the default ones rather than replacing them, so w-buffering is the
    // only difference from the ordinary device.
    o.tri_raster_caps |= d3d::kRasterWBuffer;
    NullDriverScope scope(o);
    GfxD3D g;
    ASSERT_EQ(g.Initialize(nullptr, nullptr), 1);
    EXPECT_TRUE(g.SupportsWBuffer());
    g.ApplyStates();
    uint32_t z = 0;
    g.pd3dDevice->GetRenderState(d3d::RenderState::ZEnable, z);
    // The same cached state gives 1 on a device without a w-buffer, so the value sent for ZEnable
    // depends on the device's capabilities.
    EXPECT_EQ(z, d3d::kZUseW);
}

TEST_F(RendererTest, StateSetTwiceReachesTheDeviceOnce) {
    // Sends the initial states first; otherwise they would go out with the next ApplyStates and
    // spoil the counts.
    gfx->ApplyStates();
    dev().clear_record();
    const uint32_t src = static_cast<uint32_t>(d3d::RenderState::SrcBlend);
    gfx->SetState(RS_SRCBLEND, 4);
    gfx->SetState(RS_SRCBLEND, 4);
    EXPECT_EQ(dev().count("SetRenderState"), 0u) << "states wait for the next draw";
    gfx->ApplyStates();
    gfx->SetState(RS_SRCBLEND, 4);
    gfx->ApplyStates();
    // Three sets of one value across two applies give a single call, because ApplyStates compares
    // with the value it sent last.
    ASSERT_EQ(dev().count("SetRenderState", src), 1u);
    EXPECT_EQ(dev().calls().back().b, d3d::kBlendSrcAlpha) << "stored value 4 is source alpha";

    // Back to the value already applied before any apply: nothing is sent.
    gfx->SetState(RS_LIGHTING, 1);
    gfx->SetState(RS_LIGHTING, 0);
    dev().clear_record();
    gfx->ApplyStates();
    EXPECT_EQ(dev().count("SetRenderState"), 0u);

    // -1 (unset) is never sent.
    gfx->SetState(RS_ZBIAS, -1);
    gfx->ApplyStates();
    EXPECT_EQ(dev().count("SetRenderState"), 0u);
}

TEST_F(RendererTest, PushAndPopRestoreCachedStates) {
    gfx->ApplyStates();
    dev().clear_record();
    const uint32_t cull = static_cast<uint32_t>(d3d::RenderState::CullMode);
    const uint32_t blend = static_cast<uint32_t>(d3d::RenderState::AlphaBlendEnable);

    gfx->PushState(RS_CULLMODE);  // saves without changing
    EXPECT_EQ(gfx->rstates[RS_CULLMODE].value, 1);
    gfx->SetState(RS_CULLMODE, 0);
    // The form with a second argument saves the current value and sets the new one in the same
    // step; the form with one argument only saves.
    gfx->PushState(RS_ALPHABLENDENABLE, 1);
    EXPECT_EQ(gfx->rstates[RS_ALPHABLENDENABLE].value, 1);
    EXPECT_EQ(dev().count("SetRenderState"), 0u);
    gfx->ApplyStates();
    EXPECT_EQ(dev().count("SetRenderState", cull), 1u);
    EXPECT_EQ(dev().count("SetRenderState", blend), 1u);

    // A pop restores the cached value and makes no device call; the device follows at the next
    // ApplyStates.
    gfx->PopState(RS_ALPHABLENDENABLE);
    gfx->PopState(RS_CULLMODE);
    EXPECT_EQ(gfx->rstates[RS_CULLMODE].value, 1);
    EXPECT_EQ(gfx->rstates[RS_ALPHABLENDENABLE].value, 0);
    // The saved list keeps one base entry even when pushes and pops balance, so its resting size
    // is 1, not 0.
    EXPECT_EQ(gfx->rstates[RS_CULLMODE].saved.size(), 1u);
    dev().clear_record();
    gfx->ApplyStates();
    // Both states differ from what was last sent, cull mode 0 and blending 1, so each goes out
    // once.
    EXPECT_EQ(dev().count("SetRenderState"), 2u);
    uint32_t v = 0;
    dev().GetRenderState(d3d::RenderState::CullMode, v);
    EXPECT_EQ(v, d3d::kCullCW);
    dev().GetRenderState(d3d::RenderState::AlphaBlendEnable, v);
    EXPECT_EQ(v, 0u);

    // Push and pop with no change in between sends nothing.
    gfx->PushState(RS_FOGENABLE, 1);
    gfx->PopState(RS_FOGENABLE);
    dev().clear_record();
    gfx->ApplyStates();
    EXPECT_EQ(dev().count("SetRenderState"), 0u);
}

// --- Matrix stacks ---

struct StackCase {
    const char* log;
    int capacity;
    d3d::TransformKind kind;
    bool logsUnderflow;
    void (GfxD3D::*push)();
    void (GfxD3D::*pop)();
    void (GfxD3D::*load)(const Matrix4&);
    MatrixStack GfxD3D::*stack;
};

// A capacity counts the bottom entry, so top runs from 0 to capacity - 1: the projection stack
// takes 9 pushes, the other two take 29.
const StackCase kStacks[] = {
    {"PM", 10, d3d::TransformKind::Projection, true, &GfxD3D::PushProjection, &GfxD3D::PopProjection,
     &GfxD3D::LoadProjection, &GfxD3D::projStack},
    {"MWM", 30, d3d::TransformKind::World, true, &GfxD3D::PushWorld, &GfxD3D::PopWorld, &GfxD3D::LoadWorld,
     &GfxD3D::worldStack},
    {"WVM", 30, d3d::TransformKind::View, false, &GfxD3D::PushView, &GfxD3D::PopView, &GfxD3D::LoadView,
     &GfxD3D::viewStack},
};

TEST_F(RendererTest, StackOverflowIsRefusedAndLogged) {
    for (const StackCase& c : kStacks) {
        SCOPED_TRACE(c.log);
        dev().clear_record();
        out.clear();
        // Fills the stack from top 0. For the projection stack 9 pushes bring top to 9, the last
        // valid index, and the tenth push below is the one refused.
        for (int i = 1; i < c.capacity; ++i) (gfx.get()->*c.push)();
        EXPECT_EQ((gfx.get()->*c.stack).top, c.capacity - 1);
        EXPECT_EQ(out.text(), "");
        (gfx.get()->*c.load)(translation(9, 9, 9));
        (gfx.get()->*c.push)();
        EXPECT_EQ(out.text(), std::string(c.log) + " Stack Overflow!\n");
        EXPECT_EQ((gfx.get()->*c.stack).top, c.capacity - 1);
        // The refused push leaves the loaded matrix in force on the device as well as in the
        // stack.
        expect_matrix_near(device_transform(*gfx, c.kind), translation(9, 9, 9));
        EXPECT_EQ(dev().count("SetTransform"), 1u) << "pushes make no device call";
        // Undoes exactly the pushes that were accepted, so the renderer ends with a balanced
        // stack.
        for (int i = 1; i < c.capacity; ++i) (gfx.get()->*c.pop)();
        EXPECT_EQ((gfx.get()->*c.stack).top, 0);
    }
}

TEST_F(RendererTest, StackUnderflowIsRefusedAndPopRestoresTheEntryBelow) {
    for (const StackCase& c : kStacks) {
        SCOPED_TRACE(c.log);
        (gfx.get()->*c.load)(translation(1, 2, 3));
        dev().clear_record();
        out.clear();
        (gfx.get()->*c.pop)();
        EXPECT_EQ(out.text(), c.logsUnderflow ? std::string(c.log) + " Stack Underflow!\n" : "");
        // A pop at the bottom entry must not touch the device, so the matrix loaded before it
        // stays in effect.
        EXPECT_EQ(dev().calls().size(), 0u);
        expect_matrix_near(device_transform(*gfx, c.kind), translation(1, 2, 3));

        (gfx.get()->*c.push)();
        (gfx.get()->*c.load)(translation(4, 5, 6));
        expect_matrix_near(device_transform(*gfx, c.kind), translation(4, 5, 6));
        (gfx.get()->*c.pop)();
        expect_matrix_near(device_transform(*gfx, c.kind), translation(1, 2, 3));
        // The accepted push and its pop cancel out, and the refused pop before them did not move
        // top below 0.
        EXPECT_EQ((gfx.get()->*c.stack).top, 0);
    }
}

TEST_F(RendererTest, LoadsGetsAndMultipliesGoThroughTheDevice) {
    float raw[16];
    // Multiples of 0.5 are exact in a float, so the values can be compared with EXPECT_EQ after
    // the round trip.
    for (int i = 0; i < 16; ++i) raw[i] = static_cast<float>(i) * 0.5f;
    gfx->LoadWorldRaw(raw);
    float back[16];
    gfx->GetWorldRaw(back);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(back[i], raw[i]);

    // An identity view makes the later MultiplyView result equal to its argument.
    gfx->LoadViewIdentity();
    gfx->LoadWorld(translation(1, 0, 0));
    Matrix4 scale;
    // The identity with x doubled, which makes the order of the product visible.
    scale.m[0] = 2;
    dev().clear_record();
    gfx->MultiplyWorld(scale);  // world = scale x world: scale acts first
    ASSERT_EQ(dev().count("MultiplyTransform", static_cast<uint32_t>(d3d::TransformKind::World)), 1u);
    Matrix4 w;
    gfx->GetWorld(w);
    expect_matrix_near(w, scale * translation(1, 0, 0));
    // The device does the multiplication, so the stack's current entry has to be brought into line
    // with it; a later push and pop would otherwise restore an old matrix.
    expect_matrix_near(gfx->worldStack.current(), w);
    Vector3 p = w.Transform(Vector3(1, 0, 0));
    // The x of 1 is doubled to 2 and then moved by 1, giving 3. The opposite order would give (1 +
    // 1) x 2 = 4.
    EXPECT_NEAR(p.x, 3, kRendererEps);

    gfx->MultiplyView(translation(0, 0, 5));
    Matrix4 v;
    gfx->GetView(v);
    expect_matrix_near(v, translation(0, 0, 5));
    gfx->LoadViewRaw(raw);
    gfx->GetViewRaw(back);
    // Each element of raw has its own value, so a single one is enough to show that the matrix
    // arrived in place.
    EXPECT_EQ(back[7], raw[7]);

    gfx->LoadProjectionRaw(raw);
    gfx->GetProjectionRaw(back);
    EXPECT_EQ(back[13], raw[13]);
    gfx->LoadProjectionIdentity();
    gfx->LoadWorldIdentity();
    gfx->GetProjection(v);
    expect_matrix_near(v, Matrix4());
}

TEST(RendererLog, UnbalancedStacksAreReportedAtDestruction) {
    testsupport::TempDir dir;
    // The log is opened by a bare file name, so it lands in the temporary directory for the length
    // of this test.
    testsupport::ScopedCwd cwd(dir.path());
    NullDriverScope scope;
    // The flag is set before Reopen, and both come before the first renderer is made.
    GraphicsLoggingFlag = 1;
    GfxLog.Reopen();
    {
        GfxD3D clean;  // made and destroyed without start-up: no warnings
    }
    {
        GfxD3D g;
        ASSERT_EQ(g.Initialize(nullptr, nullptr), 1);
        g.PushState(RS_CULLMODE, 0);
        g.PushState(RS_CULLMODE, 2);
        g.PushProjection();
        g.PushWorld();
        g.PushWorld();
        g.PushView();
        g.BeginScene();
        g.BeginScene();
        // Flip with two scenes open logs the level and sets it back to 0, so one missing EndScene
        // does not upset later frames.
        g.Flip();
        EXPECT_EQ(g.sceneLevel, 0);
        g.Flip();  // the warning comes once
        g.PopState(RS_CULLMODE);
        g.PopState(RS_CULLMODE);
        // The cull mode is balanced again by the two pops, so this push is the only render state
        // left unbalanced. It is the item 13 of the report, and its 2 entries are the base entry
        // plus this one.
        g.PushState(RS_LIGHTING);
    }
    GraphicsLoggingFlag = 0;
    GfxLog.Reopen();
    // Read after both renderers are gone, because the stack reports are written by the destructor.
    const std::string text = testsupport::read_file(dir / "zqgfxdebug.log");
    const size_t first = text.find("Begin/End block opened at Flip call. level: 2\n");
    EXPECT_NE(first, std::string::npos);
    // Searching on from just past the first match shows that the second Flip did not repeat the
    // warning.
    EXPECT_EQ(text.find("Begin/End block", first + 1), std::string::npos);
    EXPECT_NE(text.find("States stack is not empty! item 13 - 2 entries left\n"
                        "PM Stack is not empty! entries left: 1\n"
                        "MWM Stack is not empty! entries left: 2\n"
                        "WVM Stack is not empty! entries left: 1\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("item 5"), std::string::npos);
    // The first and last match coincide, so one state was reported in total: nothing for the cull
    // mode and nothing for the renderer that was never started.
    EXPECT_EQ(text.find("States stack is not empty"), text.rfind("States stack is not empty"));
}

// --- Scenes, clears and presentation ---

TEST_F(RendererTest, NestedScenesReachTheDeviceOnce) {
    dev().clear_record();
    gfx->BeginScene();
    gfx->BeginScene();
    gfx->EndScene();
    // The inner EndScene only lowers the nesting level; the device's scene ends with the outermost
    // one.
    EXPECT_TRUE(dev().in_scene());
    gfx->EndScene();
    EXPECT_FALSE(dev().in_scene());
    EXPECT_EQ(dev().count("BeginScene"), 1u);
    EXPECT_EQ(dev().count("EndScene"), 1u);
    gfx->Flip();
    EXPECT_EQ(out.text().find("Begin/End"), std::string::npos);
}

TEST_F(RendererTest, ClearUsesTheCurrentViewportTopDownAndTheClearValues) {
    const Viewport hud = make_viewport(10, 20, 100, 50, 60, 1, 100);
    gfx->SetViewport(1, hud);
    gfx->SelectViewport(1);
    const uint32_t colour = 0xFF00FF00;
    const float depth = 0.5f;
    const int junk = 12345;
    // The first argument selects the kind, and with it how the pointer is read: 1 takes a 32-bit
    // colour, 2 a float depth.
    gfx->SetClearValue(1, &colour);
    gfx->SetClearValue(2, &depth);
    gfx->SetClearValue(3, &junk);  // not a kind: ignored
    EXPECT_EQ(gfx->clearColour, colour);
    EXPECT_EQ(gfx->clearDepth, depth);
    EXPECT_EQ(gfx->clearStencil, 0u);
    dev().clear_record();
    gfx->Clear(d3d::kClearTarget);
    ASSERT_EQ(dev().count("Clear"), 1u);
    EXPECT_EQ(dev().calls().back().b, colour);
    // The pixel at the viewport's top-left corner (x 10, 480 - 20 - 50 = 410 from the top) is
    // green; the one just above it is not.
    auto* target = dynamic_cast<d3d::NullSurface*>(gfx->pddsTarget);
    d3d::SurfaceDesc desc;
    target->GetDesc(desc);
    // Steps by the pitch, since a row may be longer than its pixels, and masks off the top byte so
    // that only the colour is compared.
    auto pixel = [&](int x, int y) {
        uint32_t v = 0;
        std::memcpy(&v, &target->pixels()[static_cast<size_t>(y) * desc.pitch + x * 4], 4);
        return v & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(10, 410), 0x00FF00u);
    // The last pixel inside the rectangle: x 10 + 100 - 1 = 109 and row 410 + 50 - 1 = 459. The
    // two checks after it are one pixel above and one pixel to the right.
    EXPECT_EQ(pixel(109, 459), 0x00FF00u);
    EXPECT_EQ(pixel(10, 409), 0u);
    EXPECT_EQ(pixel(110, 459), 0u);
}

TEST_F(RendererTest, FlipMeasuresTheFrameTime) {
    plat::TestClock clock(5000);
    // LastFlipTime is a global shared by all renderers, so a value left by an earlier flip has to
    // be cleared.
    LastFlipTime = 0;
    gfx->Flip();
    EXPECT_FLOAT_EQ(gfx->frameTime, 5.0f) << "the first flip measures from 0 ms";
    clock.advance(40);
    gfx->Flip();
    // The frame time is in seconds: 5040 - 5000 = 40 ms gives 0.04.
    EXPECT_FLOAT_EQ(gfx->frameTime, 0.04f);
    EXPECT_EQ(LastFlipTime, 5040u);
}

// --- Viewports and projections ---

TEST_F(RendererTest, SetViewportStoresOnlyChangedRecords) {
    Viewport copy = gfx->viewports[0];
    // Only settings are compared, so a record that differs in its projection alone counts as
    // unchanged and causes no device call.
    copy.projection.m[3] = 42;  // derived fields do not count
    dev().clear_record();
    gfx->SetViewport(0, copy);
    EXPECT_EQ(dev().calls().size(), 0u);

    // Slot 1 held other settings, so this one is stored and its projection is worked out again,
    // with the same result as slot 0.
    gfx->SetViewport(1, gfx->viewports[0]);
    EXPECT_TRUE(gfx->viewports[1].SameSettings(gfx->viewports[0]));
    expect_matrix_near(gfx->viewports[1].projection, gfx->viewports[0].projection);

    dev().clear_record();
    // Indices outside the table are ignored: the current viewport stays and the device sees
    // nothing.
    gfx->SelectViewport(8);
    gfx->SelectViewport(-1);
    gfx->SetViewport(8, copy);
    EXPECT_EQ(gfx->currentViewport, 0);
    EXPECT_EQ(dev().calls().size(), 0u);
}

TEST_F(RendererTest, SelectViewportSendsTheRectangleTopDownAndItsProjection) {
    const Viewport hud = make_viewport(10, 20, 200, 100, 400, 1, 11, 1);  // 400 units wide
    gfx->SetViewport(2, hud);
    // SetViewport also takes over the size, which the projection methods use for their aspect
    // ratio.
    EXPECT_EQ(gfx->width, 200);
    EXPECT_EQ(gfx->height, 100);
    // The height follows from the width and the aspect ratio: 400 x 100 / 200 = 200 units.
    const Matrix4 ortho = OrthographicMatrix(400, 200, 1, 11);
    expect_matrix_near(gfx->viewports[2].projection, ortho);
    // Going to viewport 0 first makes the selection below a real change, so its device calls can
    // be counted.
    gfx->SelectViewport(0);
    dev().clear_record();
    gfx->SelectViewport(2);
    EXPECT_EQ(gfx->currentViewport, 2);
    ASSERT_EQ(dev().count("SetViewport"), 1u);
    d3d::Viewport dv;
    dev().GetViewport(dv);
    // The device counts rows from the top, so y becomes 480 - 20 - 100 = 360.
    EXPECT_EQ(dv, (d3d::Viewport{10, 480 - 20 - 100, 200, 100, 0.0f, 1.0f}));
    expect_matrix_near(device_transform(*gfx, d3d::TransformKind::Projection), ortho);
}

TEST_F(RendererTest, PerspectiveAndOrthographicMatrices) {
    gfx->SetPerspective(60, 1, 1000);
    float p[16];
    gfx->GetProjectionRaw(p);
    // The cotangent of half the 60 degree angle, about 1.732. It scales y; x is scaled by 1.732 x
    // 480 / 640, about 1.299, so shapes keep their proportions on a wide target.
    const float c = static_cast<float>(1.0 / std::tan(M_PI / 6));
    // far / (far - near). Element 14 is -q x near, which is plain -q because near is 1.
    const float q = 1000.0f / 999.0f;
    const float expected[16] = {c * 480 / 640, 0, 0, 0, 0, c, 0, 0, 0, 0, q, 1, 0, 0, -q, 0};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(p[i], expected[i], kRendererEps) << "element " << i;
    // Depth runs 0 at the near plane to 1 at the far plane.
    Matrix4 m;
    gfx->GetProjection(m);
    Vector3 h = m.Transform(Vector3(0, 0, 1));
    // At the near plane z is q - q = 0. At the far plane it is 1000q - q = 1000 with w also 1000,
    // so the quotient is 1.
    EXPECT_NEAR(h.z / h.w, 0, kRendererEps);
    h = m.Transform(Vector3(0, 0, 1000));
    EXPECT_NEAR(h.z / h.w, 1, kRendererEps);

    gfx->SetOrthographic(64, 1, 11);
    gfx->GetProjection(m);
    // The height is derived from the width: 64 x 480 / 640 = 48.
    expect_matrix_near(m, OrthographicMatrix(64, 48, 1, 11));

    // Degenerate set-ups load the identity.
    const float bad[][3] = {{60, 5, 5.005f}, {0.5f, 1, 100}, {0, 1, 100}};
    // The first row has a depth range of just 0.005, and the other two have an angle that is too
    // small or zero. Each would divide by a value at or near zero.
    for (const auto& b : bad) {
        gfx->SetPerspective(b[0], b[1], b[2]);
        gfx->GetProjection(m);
        expect_matrix_near(m, Matrix4());
    }
    gfx->SetOrthographic(0, 1, 10);
    gfx->GetProjection(m);
    expect_matrix_near(m, Matrix4());
}

TEST_F(RendererTest, ZeroSizedViewportKeepsFiniteProjection) {
    const Viewport empty = make_viewport(0, 0, 0, 0, 60, 1, 100);
    gfx->SetViewport(3, empty);
    // With no height there is no aspect ratio, and a plain division would put infinities or NaNs
    // into the matrix.
    for (float e : gfx->viewports[3].projection.m) EXPECT_TRUE(std::isfinite(e));
    EXPECT_EQ(gfx->viewports[3].scaleY, 0.0f);
    EXPECT_TRUE(std::isfinite(gfx->viewports[3].scaleX));
}

// --- Sphere culling, project and unproject ---

TEST_F(RendererTest, SphereVisibility) {
    const Matrix4 camera;  // the centre is already in camera space
    const float s = gfx->viewports[0].scaleX;
    // The culling scale uses the whole 60 degree angle, about 0.577, while the projection matrix
    // uses half of it.
    EXPECT_NEAR(s, 1.0f / std::tan(60 * 0.01745329f), kRendererEps);
    // r is the sphere's radius and k its size factor. With k at 0 distance alone never hides a
    // sphere; with k at 1 a radius of 1 is still drawn at depth 63 but not at 1000. Dividing x by
    // s in the last two rows cancels the scale, so they differ in radius only.
    struct Case {
        const char* what;
        Vector3 centre;
        float r, k;
        bool visible;
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, 10}, 1, 0, true},
        {"behind the camera", {0, 0, -5}, 1, 0, false},
        {"straddling the near plane", {0, 0, -0.5f}, 1, 0, true},
        {"far for its size", {0, 0, 1000}, 1, 1, false},
        {"far but no size factor", {0, 0, 1000}, 1, 0, true},
        {"just within size range", {0, 0, 63}, 1, 1, true},
        {"far to the right", {100, 0, 10}, 1, 0, false},
        {"far above", {0, 100, 10}, 1, 0, false},
        {"beyond the edge, reached by its radius", {6.0f / s, 0, 10}, 2, 0, true},
        {"beyond the edge, radius too small", {6.0f / s, 0, 10}, 0.5f, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(gfx->IsSphereVisible(camera, c.centre, c.r, c.k), c.visible) << c.what;
    // The camera matrix moves the centre into camera space first.
    EXPECT_TRUE(gfx->IsSphereVisible(translation(0, 0, 20), Vector3(0, 0, -5), 1, 0));
    // The offset is added to the centre: -5 + 20 = 15 lies in front of the camera, and 5 - 20 =
    // -15 lies behind it.
    EXPECT_FALSE(gfx->IsSphereVisible(translation(0, 0, -20), Vector3(0, 0, 5), 1, 0));
}

// An orthographic viewport (fov: the view's width in units) shows the same width at every depth:
// a sphere off the middle but inside that width is drawn, as is one reaching in by its radius.
TEST_F(RendererTest, SphereVisibilityInAnOrthographicView) {
    gfx->SetViewport(2, make_viewport(0, 0, 400, 200, 300, 1, 1000, 1));  // 300 x 150 units
    gfx->SelectViewport(2);
    const Matrix4 camera;
    // The view reaches 150 units to each side and 75 up and down. A centre at x 160 is out with
    // radius 5 (155) and in with radius 15 (145); y 80 with radius 2 reaches only down to 78 and
    // is out.
    const struct {
        const char* what;
        Vector3 centre;
        float r;
        bool visible;
    } cases[] = {
        {"straight ahead", {0, 0, 10}, 1, true},
        {"off the middle, inside the width", {120, 0, 10}, 1, true},
        {"off the middle, inside the height", {0, 70, 500}, 1, true},
        {"corner, far away", {140, -70, 900}, 1, true},
        {"past the right edge", {160, 0, 10}, 5, false},
        {"past the right edge, reached by its radius", {160, 0, 10}, 15, true},
        {"past the top", {0, 80, 10}, 2, false},
        {"behind the eye", {0, 0, -10}, 1, false},
    };
    for (const auto& c : cases) EXPECT_EQ(gfx->IsSphereVisible(camera, c.centre, c.r, 0), c.visible) << c.what;
}

TEST_F(RendererTest, ProjectAndUnprojectWithIdentityTransforms) {
    gfx->LoadWorldIdentity();
    gfx->LoadViewIdentity();
    gfx->LoadProjectionIdentity();
    Vector3 s;
    gfx->Project(s, Vector3(0, 0, 0));
    // The origin maps to the middle of the 640 x 480 viewport. Depth 0.5 shows that the projected
    // z range of -1 to 1 is mapped to 0 to 1.
    EXPECT_NEAR(s.x, 320, kRendererEps);
    EXPECT_NEAR(s.y, 240, kRendererEps);
    EXPECT_NEAR(s.z, 0.5f, kRendererEps);
    Vector3 w;
    gfx->Unproject(w, s);
    EXPECT_NEAR(w.x, 0, kRendererEps);
    EXPECT_NEAR(w.y, 0, kRendererEps);
    EXPECT_NEAR(w.z, 0, kRendererEps);
}

TEST_F(RendererTest, ProjectAndUnprojectRoundTripThroughAllThreeTransforms) {
    // An offset viewport whose size differs from the target's, so a conversion that forgets the
    // origin or uses the full window size fails. The screen limits below are 40 + 400 = 440 and 30
    // + 300 = 330.
    const Viewport v = make_viewport(40, 30, 400, 300, 45, 1, 500);
    gfx->SetViewport(1, v);
    gfx->SelectViewport(1);
    Matrix4 world = translation(3, -2, 0);
    world.RotateY(20);
    gfx->LoadWorld(world);
    // Puts the point roughly 40 units in front of the eye, well between the planes at 1 and 500.
    gfx->LoadView(translation(0, 0, 40));
    const Vector3 point(1.5f, 2.0f, -3.0f);
    Vector3 s;
    gfx->Project(s, point);
    EXPECT_GT(s.x, 40);
    EXPECT_LT(s.x, 440);
    EXPECT_GT(s.y, 30);
    EXPECT_LT(s.y, 330);
    // World y goes up on the screen (window y is measured upward).
    Vector3 up;
    gfx->Project(up, point + Vector3(0, 0.5f, 0));
    EXPECT_GT(up.y, s.y);
    Vector3 back;
    gfx->Unproject(back, s);
    // A wider tolerance than kRendererEps, because rounding errors add up through the three
    // transforms and their inverse.
    EXPECT_NEAR(back.x, point.x, 1e-2f);
    EXPECT_NEAR(back.y, point.y, 1e-2f);
    EXPECT_NEAR(back.z, point.z, 1e-2f);
}

}  // namespace
