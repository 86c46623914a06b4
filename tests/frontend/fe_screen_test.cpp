// The game's input source of the management screens puts the page on the window through the
// renderer only when something is new to show: a page that changed since it was last shown, or a
// window that must be shown again (exposed, resized, focused). A screen waiting for the player
// then presents nothing.
#include "fe_fixture.h"

#include <memory>

#include "core/display.h"
#include "gfx/GfxD3D.h"
#include "platform/d3d/null/d3d_null.h"
#include "support/gfxfix.h"

namespace {

class PageShown : public fetest::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        frontend_input_reset();  // the game's source, over a renderer on the Null driver
        driver_ = std::make_unique<testsupport::NullDriverScope>();
        gfx_ = std::make_unique<GfxD3D>();
        ASSERT_EQ(gfx_->Initialize(nullptr, nullptr), 1);
        keep_ = Renderer;
        Renderer = gfx_.get();
        frontend_present_end();
        RepaintWanted = 0;
    }
    void TearDown() override {
        frontend_present_end();
        RepaintWanted = 0;
        Renderer = keep_;
        gfx_.reset();
        driver_.reset();
        FrontEndTest::TearDown();
    }
    // Draws put on the render target by one read of the mouse (one pass of a screen's loop).
    size_t drawn_by_a_pass() {
        auto* dev = dynamic_cast<plat::d3d::NullDevice*>(gfx_->pd3dDevice);
        dev->clear_record();
        int row = 0, column = 0, buttons = 0;
        mouse_read(row, column, buttons);
        return dev->draws().size();
    }

    testsupport::GfxFiles files_;
    std::unique_ptr<testsupport::NullDriverScope> driver_;
    std::unique_ptr<GfxD3D> gfx_;
    GfxD3D* keep_ = nullptr;
};

TEST_F(PageShown, OnlyANewPageOrAWindowThatAsksIsPutOnTheWindow) {
    auto& kit = plat::kit2d();
    EXPECT_EQ(drawn_by_a_pass(), 1u) << "the screen's first page";
    EXPECT_EQ(drawn_by_a_pass(), 0u) << "waiting for the player";
    EXPECT_EQ(drawn_by_a_pass(), 0u);

    kit.erase();  // drawn again as it was
    EXPECT_EQ(drawn_by_a_pass(), 0u);

    kit.set_colour(kit.colour_from_rgb(0, 170, 0));
    kit.fill_rect(100, 120, 50, 60);
    EXPECT_EQ(drawn_by_a_pass(), 1u) << "a changed page";
    EXPECT_EQ(drawn_by_a_pass(), 0u);

    RepaintWanted = 1;  // the window was exposed
    EXPECT_EQ(drawn_by_a_pass(), 1u);
    EXPECT_EQ(RepaintWanted, 0);
    EXPECT_EQ(drawn_by_a_pass(), 0u);

    // A wipe's passes show through frontend_show alike.
    kit.fill_rect(200, 220, 50, 60);
    auto* dev = dynamic_cast<plat::d3d::NullDevice*>(gfx_->pd3dDevice);
    dev->clear_record();
    frontend_show();
    EXPECT_EQ(dev->draws().size(), 1u);
    frontend_show();
    EXPECT_EQ(dev->draws().size(), 1u);

    // Leaving the front end forgets what was shown: flight draws over the target meanwhile.
    frontend_present_end();
    EXPECT_EQ(drawn_by_a_pass(), 1u);
}

}  // namespace
