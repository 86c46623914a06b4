// The sample intro data that mkdata makes: the logo film plays with sound and shows the game's
// letters at its end; the main-menu picture has its panels under its four hot spots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/avi.h"
#include "platform/image/tga.h"
#include "resource/mfs.h"
#include "shell/intro.h"
#include "support/mkdata_suite.h"

namespace {

class IntroData : public testsupport::MkdataSuite {
protected:
    void SetUp() override { ASSERT_EQ(status_, 0) << mkdata_output(); }
};

TEST_F(IntroData, TheLogoFilmHasPicturesAndSoundOfTheSameLength) {
    plat::AviResult r;
    plat::AviReaderPtr film = plat::avi_open_file(dir_->path() + "/GFX/AVI/QVLOGO.AVI", &r);
    ASSERT_TRUE(film) << r.message;
    const plat::AviInfo& info = plat::avi_info(*film);
    ASSERT_TRUE(info.has_video);
    ASSERT_TRUE(info.has_audio);
    EXPECT_LE(info.video.width, 640);
    EXPECT_LE(info.video.height, 480);
    const double seconds = static_cast<double>(info.video.frame_count) * info.video.scale / info.video.rate;
    EXPECT_GE(seconds, 2.0);
    EXPECT_LE(seconds, 6.0);
    EXPECT_NEAR(static_cast<double>(info.audio.sample_count) / info.audio.samples_per_second, seconds, 0.2);
    EXPECT_LE(info.audio.block_align, 16384);

    std::vector<uint8_t> pcm;
    ASSERT_TRUE(plat::avi_read_audio(*film, 0, info.audio.sample_count, pcm).ok());
    int peak = 0;
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) peak = std::max(peak, std::abs(static_cast<int16_t>(pcm[i] | pcm[i + 1] << 8)));
    EXPECT_GT(peak, 2000);  // a chord, not silence

    // The first frame shows the star in the middle; the last one also the golden letters.
    std::vector<uint8_t> px;
    ASSERT_TRUE(plat::avi_read_frame_bgra(*film, 0, px).ok());
    const int w = info.video.width, h = info.video.height;
    const uint8_t* centre = &px[(static_cast<size_t>(h / 2) * w + w / 2) * 4];
    EXPECT_GT(centre[0], 200);  // blue-white
    ASSERT_TRUE(plat::avi_read_frame_bgra(*film, info.video.frame_count - 1, px).ok());
    int gold = 0;
    for (size_t i = 0; i < px.size(); i += 4) gold += px[i + 2] > 200 && px[i + 1] > 150 && px[i] < 100;
    EXPECT_GT(gold, 50);
}

TEST_F(IntroData, TheMenuPictureFillsTheReferenceScreenWithPanelsUnderTheHotSpots) {
    testsupport::ScopedCwd cwd(dir_->path());
    ASSERT_TRUE(MFSinit("kvlsetup.ini"));
    const int lib = MFSopen(0, "RESLIB4.RES");
    ASSERT_GT(lib, 0);
    ResourceEntry* e = MFSstat(lib, "MMENU.TGA");
    ASSERT_NE(e, nullptr);
    const uint8_t* bytes = MFSread(lib, e);
    ASSERT_NE(bytes, nullptr);
    plat::TgaImage img;
    std::string error;
    ASSERT_TRUE(plat::tga_decode(bytes, e->size, img, &error)) << error;
    MFScloseall();
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 480);
    auto at = [&](int x, int y) { return img.pixels[static_cast<size_t>(y) * 640 + x]; };
    for (const MenuHotspot& s : kMainMenuHotspotTable) {
        if (s.id == 0) continue;
        // A panel edge runs round each hot spot, and its face holds lettering brighter than it.
        const uint32_t edge = at(s.left - 4, (s.top + s.bottom) / 2);
        EXPECT_EQ(edge, at(s.right + 4, (s.top + s.bottom) / 2)) << s.id;
        int bright = 0;
        for (int y = s.top; y <= s.bottom; ++y)
            for (int x = s.left; x <= s.right; ++x) bright += ((at(x, y) >> 16) & 0xFF) > 200;
        EXPECT_GT(bright, 20) << s.id;
    }
}

}  // namespace
