// Which pages of the 2D kit must go to the window again: the kit counts the drawing into its page,
// and the presenter calls a page stale only when its pixels differ from those it copied last.
#include "platform/page_present.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/d3d/null/d3d_null.h"
#include "platform/kit2d.h"

namespace {

namespace d3d = plat::d3d;

TEST(Kit2dPage, TheVersionCountsDrawingIntoThePageOnly) {
    plat::Kit2d kit;
    const int page = kit.open_page();
    ASSERT_GE(page, 0);
    const int other = kit.vb_alloc(8, 8);
    ASSERT_GE(other, 0);
    // Each call that draws into the page moves the version; drawing elsewhere leaves it.
    struct Step {
        const char* what;
        bool into_page;
        void (*draw)(plat::Kit2d&, int page, int other);
    } steps[] = {
        {"pixel", true, [](plat::Kit2d& k, int p, int) { k.vb_open(p), k.put_pixel(1, 1); }},
        {"fill", true, [](plat::Kit2d& k, int p, int) { k.vb_open(p), k.fill_rect(0, 5, 0, 5); }},
        {"erase", true, [](plat::Kit2d& k, int p, int) { k.vb_open(p), k.erase(); }},
        {"line", true, [](plat::Kit2d& k, int p, int) { k.vb_open(p), k.line(0, 0, 9, 9); }},
        {"other buffer", false, [](plat::Kit2d& k, int, int o) { k.vb_open(o), k.fill_page(); }},
        {"copy into the page", true, [](plat::Kit2d& k, int p, int o) { k.vb_copy(o, 0, 7, 0, 7, p, 0, 7); }},
        {"copy out of the page", false, [](plat::Kit2d& k, int p, int o) { k.vb_copy(p, 0, 7, 0, 7, o, 0, 7); }},
        {"nothing active", false, [](plat::Kit2d& k, int, int) { k.vb_close(), k.fill_page(); }},
        {"another page", true, [](plat::Kit2d& k, int, int o) { k.set_page(o); }},
    };
    for (const Step& s : steps) {
        const uint64_t before = kit.page_view().version;
        s.draw(kit, page, other);
        EXPECT_EQ(kit.page_view().version > before, s.into_page) << s.what;
        EXPECT_GE(kit.page_view().version, before) << s.what;
    }
}

// The presenter on the Null driver, over a kit page.
class PageStale : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(d3d::create_null_driver(d3d::NullOptions{}, &driver), d3d::kOk);
        ASSERT_GE(kit.open_page(), 0);
    }
    void TearDown() override {
        presenter.reset();  // its texture goes before the driver
        if (driver) driver->Release();
    }
    void colour(int r, int g, int b) { kit.set_colour(kit.colour_from_rgb(r, g, b)); }
    d3d::Driver* driver = nullptr;
    plat::Kit2d kit;
    std::unique_ptr<plat::PagePresenter> presenter = std::make_unique<plat::PagePresenter>();
};

TEST_F(PageStale, APageIsStaleUntilCopiedAndAgainOnlyWhenItsPixelsChange) {
    EXPECT_TRUE(presenter->stale(*driver, kit.page_view())) << "nothing copied yet";
    colour(200, 0, 0);
    kit.fill_rect(10, 20, 10, 20);
    ASSERT_EQ(presenter->update(*driver, kit.page_view()), d3d::kOk);
    EXPECT_FALSE(presenter->stale(*driver, kit.page_view()));

    // The same rectangle drawn again: the version moved, the pixels did not.
    kit.fill_rect(10, 20, 10, 20);
    EXPECT_FALSE(presenter->stale(*driver, kit.page_view()));
    EXPECT_FALSE(presenter->stale(*driver, kit.page_view()));

    // One pixel of another colour, even far from the first drawing.
    colour(0, 0, 255);
    kit.put_pixel(639, 479);
    EXPECT_TRUE(presenter->stale(*driver, kit.page_view()));
    EXPECT_TRUE(presenter->stale(*driver, kit.page_view())) << "stale until copied";
    ASSERT_EQ(presenter->update(*driver, kit.page_view()), d3d::kOk);
    EXPECT_FALSE(presenter->stale(*driver, kit.page_view()));

    // Put back as it was before: that differs from what was copied last.
    colour(0, 0, 0);
    kit.put_pixel(639, 479);
    EXPECT_TRUE(presenter->stale(*driver, kit.page_view()));
}

TEST_F(PageStale, AnotherDriverOrAnEmptyPageIsStale) {
    ASSERT_EQ(presenter->update(*driver, kit.page_view()), d3d::kOk);
    EXPECT_FALSE(presenter->stale(*driver, kit.page_view()));
    d3d::Driver* second = nullptr;
    ASSERT_EQ(d3d::create_null_driver(d3d::NullOptions{}, &second), d3d::kOk);
    EXPECT_TRUE(presenter->stale(*second, kit.page_view())) << "its texture belongs to the first driver";
    second->Release();
    EXPECT_TRUE(presenter->stale(*driver, plat::PageView{}));
}

}  // namespace
