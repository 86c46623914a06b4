// The editor's display settings, animation playback, screen shots and movie capture: the grid's
// arithmetic and Ctrl+G, the Animations menu and the frame and animation steps, the background
// picture and sky box, the tried texture, photo numbering and the films the capture writes, read
// back with the platform's AVI reader.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/avi.h"
#include "platform/clock.h"
#include "platform/file_replace.h"
#include "studio/resource.h"
#include "studio/studio_capture.h"
#include "studio/studio_display.h"
#include "studio_fix.h"
#include "support/odd_files.h"

namespace {

namespace appkit = plat::appkit;
namespace d3d = plat::d3d;
namespace fs = std::filesystem;

constexpr int kScreenShot = 32777, kMovieShot = 32931, kGridCycle = 32973, kNextAnimation = 32775,
              kPreviousAnimation = 32779, kPlayStop = 32776, kNextFrame = 32781, kPreviousFrame = 32780,
              kMipmaps = 32929, kInterpolation = 32832;

TEST(StudioDisplayMath, GridStepsFollowTheUnitsTheSpanAndTheGridSize) {
    struct Case {
        float width, height, factor;
        int sizeX, sizeY;
        float x, y;
    } const cases[] = {
        {10, 5, 1.0f, 1, 1, 0.2f, 0.4f},            // metres: a line a metre apart
        {10, 5, 3.1f, 1, 1, 2.0f / 31, 2.0f / 15.5f},  // feet as the editor counts them
        {10, 5, 1.0f, 2, 5, 0.4f, 2.0f},            // grid sizes multiply the step
        {1000, 1000, 0.000621f, 1, 1, 2.0f / 0.621f, 2.0f / 0.621f},
    };
    for (const Case& c : cases) {
        const GridSteps s = screen_grid_steps(c.width, c.height, c.factor, c.sizeX, c.sizeY);
        EXPECT_NEAR(s.x, c.x, 1e-4f) << c.width << " " << c.factor;
        EXPECT_NEAR(s.y, c.y, 1e-4f) << c.height << " " << c.factor;
    }
    const std::pair<int, float> ticks[] = {{0, 0.2f}, {1, 0.05f}, {4, 0.05f}, {5, 0.1f}, {10, 0.2f}, {15, 0.1f}, {23, 0.05f}};
    for (const auto& [k, length] : ticks) EXPECT_FLOAT_EQ(ruler_tick_length(k), length) << k;
}

TEST(StudioDisplayMath, FrameStepsStopAtBothEnds) {
    EXPECT_EQ(animation_next_frame(0, 4), 1);
    EXPECT_EQ(animation_next_frame(3, 4), 3);
    EXPECT_EQ(animation_next_frame(0, 0), 0);
    EXPECT_EQ(animation_previous_frame(2), 1);
    EXPECT_EQ(animation_previous_frame(0), 0);
    struct Case {
        int id;
        float rate;
    } const rates[] = {{32826, 1.0f}, {32827, 2.0f}, {32831, 0.5f}, {32828, 0.25f}, {32829, 0.1f}, {32832, 0.0f}};
    for (const Case& c : rates) EXPECT_FLOAT_EQ(playback_rate_of_command(c.id), c.rate) << c.id;
}

TEST(StudioDisplayMath, TheSkyBoxNeedsItsFrontFaceInTheName) {
    std::string prefix, extension;
    ASSERT_TRUE(skybox_name_parts("/Data/Sky/Stars_FR.TGA", prefix, extension));
    EXPECT_EQ(prefix, "/data/sky/stars");
    EXPECT_EQ(extension, ".tga");
    EXPECT_FALSE(skybox_name_parts("/data/sky/stars_bk.tga", prefix, extension));
    EXPECT_FALSE(skybox_name_parts("/data/sky/stars", prefix, extension));
    EXPECT_EQ(skybox_failure_text("/a/b.tga"), "Can't load textures with prefix /a/b.tga");
}

TEST(StudioMovieFrames, PixelsAndSizesOfTheHalfSizeFrame) {
    const std::pair<uint16_t, uint16_t> pixels[] = {
        {0x07E0, 0x03E0}, {0xFFFF, 0x7FFF}, {0xF800, 0x7C00}, {0x001F, 0x001F}, {0x0020, 0x0000}, {0x0840, 0x0420}};
    for (const auto& [in, out] : pixels) EXPECT_EQ(movie_pixel_555(in), out) << std::hex << in;
    EXPECT_EQ(movie_frame_length(801), 400);
    EXPECT_EQ(movie_frame_length(601), 300);
    EXPECT_EQ(movie_frame_position(0), 0u);
    EXPECT_EQ(movie_frame_position(39), 0u);
    EXPECT_EQ(movie_frame_position(40), 1u);
    EXPECT_EQ(movie_frame_position(1000), 25u);
}

// A picture whose top half is one colour and bottom half another, written through the half-size
// copy into a bottom-up film and read back: the film's top row shows the picture's top.
TEST(StudioMovieFrames, FramesStandUprightInTheFilm) {
    testsupport::TempDir dir;
    for (int bits : {16, 32}) {
        const int w = 9, h = 6, bp = bits / 8;
        const uint32_t pitch = static_cast<uint32_t>(w * bp + 4);  // a pitch wider than the row
        std::vector<uint8_t> source(pitch * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = source.data() + y * pitch + x * bp;
                const bool top = y < h / 2;
                if (bits == 16) {
                    const uint16_t v = top ? 0xF800 : 0x001F;  // red, blue
                    p[0] = static_cast<uint8_t>(v);
                    p[1] = static_cast<uint8_t>(v >> 8);
                } else {
                    p[0] = top ? 0 : 255;  // blue, green, red, x
                    p[2] = top ? 255 : 0;
                }
            }
        plat::AviVideoFormat format;
        format.width = movie_frame_length(w);
        format.height = movie_frame_length(h);
        format.bits = bits;
        const std::string name = dir / ("upright" + std::to_string(bits) + ".avi");
        plat::AviResult result;
        plat::AviWriterPtr writer = plat::avi_create(name, format, nullptr, &result);
        ASSERT_TRUE(writer) << result.message;
        const uint32_t stride = ((static_cast<uint32_t>(format.width * bits) + 31) / 32) * 4;
        std::vector<uint8_t> frame;
        movie_half_frame(source.data(), pitch, w, h, bp, stride, frame);
        ASSERT_EQ(frame.size(), stride * 3u);
        ASSERT_TRUE(plat::avi_write_frame_raw_at(*writer, 0, frame.data(), frame.size()).ok());
        ASSERT_TRUE(plat::avi_finish(*writer).ok());
        plat::AviReaderPtr reader = plat::avi_open_file(name, &result);
        ASSERT_TRUE(reader) << result.message;
        EXPECT_EQ(plat::avi_info(*reader).video.width, 4);
        EXPECT_EQ(plat::avi_info(*reader).video.height, 3);
        std::vector<uint8_t> bgra;
        ASSERT_TRUE(plat::avi_read_frame_bgra(*reader, 0, bgra).ok());
        // Source rows 0 and 2 are red, row 4 blue: the film's rows 0 and 1 red, row 2 blue.
        for (int row = 0; row < 3; ++row) {
            const uint8_t* px = bgra.data() + static_cast<size_t>(row) * 4 * 4;
            const bool red = px[2] > 200 && px[0] < 50, blue = px[0] > 200 && px[2] < 50;
            EXPECT_TRUE(row < 2 ? red : blue) << bits << " bits, row " << row;
        }
    }
}

// A model of one box with `count` animations of three frames each (files next to the model).
void write_animated_model(const std::string& dir, const std::string& name, int count) {
    testsupport::write_file(dir + "/" + name + ".3d", studiotest::box_model());
    std::vector<Matrix4> frames(3);
    for (int f = 0; f < 3; ++f) frames[static_cast<size_t>(f)].SetTranslation(Vector3(static_cast<float>(f), 0, 0));
    testsupport::write_file(dir + "/" + name + "_MOVE.3D", write_animation(std::vector<std::vector<Matrix4>>{frames}, 10));
    std::vector<std::pair<std::string, std::string>> list;
    for (int n = 0; n < count; ++n) list.emplace_back(name + "_MOVE", "Move" + std::to_string(n));
    testsupport::write_file(dir + "/" + name + ".ini", write_animation_list(list));
}

class StudioDisplay : public studiotest::StudioApp {
protected:
    void SetUp() override {
        StudioApp::SetUp();
        ShotsFolder = dir_ / "shots";
        fs::create_directories(ShotsFolder);
        ScreenShotCounter = 0;
        AnimClock = AnimationClock{};
        ScreenGridOn = false;
        ScreenGridType = 0;
        MipmapsOn = false;
        ModelFrameInterpolation = true;
    }
    void TearDown() override {
        Movie().Stop();
        ModelFrameInterpolation = true;
        AnimClock = AnimationClock{};
        ScreenGridOn = false;
        ScreenGridType = 0;
        ShotsFolder.clear();
        StudioApp::TearDown();
    }
    void run(int id) { EXPECT_TRUE(app_->RouteCommand(id)) << id; }
    // Opens a model and selects it.
    zqModel* open_selected(const std::string& file) {
        EXPECT_NE(app_->OpenDocumentFile(path(file)), nullptr);
        zqModel* m = doc()->GetModel(0);
        if (m) view()->SelectObject(m, 0);
        return m;
    }
    const appkit::MenuItem* animations_menu() { return frame()->FindPopupOf(ID_ANIMATION_NONE); }
    std::vector<std::string> shots() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(ShotsFolder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Answers the file dialogs with a path, and the compressor chooser with OK or Cancel.
    void answer(const std::string& typed, bool compressorOk = true) {
        appkit::SetDialogHandler([typed, compressorOk](appkit::Dialog& d) {
            if (auto* f = dynamic_cast<appkit::FileDialog*>(&d)) {
                f->NameText() = typed;
                d.PressEnter();
            } else if (dynamic_cast<CompressorDialog*>(&d)) {
                d.Click(compressorOk ? appkit::kIdOk : appkit::kIdCancel);
            }
            d.RunPending();
        });
    }
};

TEST_F(StudioDisplay, CtrlGCyclesTheScreenGridAndToggleSwitchesItOff) {
    const std::pair<bool, int> want[] = {{true, 0}, {true, 1}, {false, 1}};
    for (const auto& [on, type] : want) {
        run(kGridCycle);
        EXPECT_EQ(ScreenGridOn, on);
        if (on) EXPECT_EQ(ScreenGridType, type);
    }
    run(kGridCycle);
    run(kGridCycle);
    ASSERT_TRUE(ScreenGridOn);
    ASSERT_EQ(ScreenGridType, 1);
    run(ID_GRID_TOGGLE);
    EXPECT_FALSE(ScreenGridOn);
    EXPECT_FALSE(app_->UpdateCommand(ID_GRID_TOGGLE).checked);
}

TEST_F(StudioDisplay, TheAnimationsMenuListsTheSelectionsAnimationsFourteenToAColumn) {
    write_animated_model(dir_.path(), "many", 30);
    zqModel* m = open_selected("many.3d");
    ASSERT_NE(m, nullptr);
    const appkit::MenuItem* menu = animations_menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 31u);
    for (int n = 0; n < 30; ++n) {
        const appkit::MenuItem& item = menu->items[static_cast<size_t>(n)];
        EXPECT_EQ(item.id, ID_ANIMATION_FIRST + n);
        EXPECT_EQ(item.text, "Move" + std::to_string(n));
        EXPECT_EQ(item.columnBreak, n == 14 || n == 28) << n;
        EXPECT_TRUE(app_->UpdateCommand(item.id).enabled);
    }
    EXPECT_EQ(menu->items.back().id, ID_ANIMATION_NONE);
    EXPECT_FALSE(app_->UpdateCommand(ID_ANIMATION_FIRST + 30).enabled);
    // A new selection rebuilds the menu; none leaves "None" alone.
    view()->SelectObject(nullptr, 0);
    ASSERT_EQ(animations_menu()->items.size(), 1u);
    EXPECT_EQ(animations_menu()->items[0].id, ID_ANIMATION_NONE);
    EXPECT_FALSE(app_->UpdateCommand(ID_ANIMATION_FIRST).enabled);
}

TEST_F(StudioDisplay, ChoosingAnAnimationStartsItAndTheFramesStepWithinIt) {
    write_animated_model(dir_.path(), "pair", 2);
    zqModel* m = open_selected("pair.3d");
    ASSERT_NE(m, nullptr);
    run(ID_ANIMATION_FIRST + 1);
    EXPECT_EQ(m->currentAnimation == 1 || m->pendingAnimation == 1, true);
    EXPECT_EQ(view()->animationFrameCount, 3);
    EXPECT_EQ(view()->animationFrame, 0);
    EXPECT_EQ(frame()->animationFrameCount, 3);
    // Previous Frame at frame 0 does nothing; Next Frame stops at the last frame.
    run(kPreviousFrame);
    EXPECT_EQ(view()->animationFrame, 0);
    for (int want : {1, 2, 2}) {
        run(kNextFrame);
        EXPECT_EQ(view()->animationFrame, want);
        EXPECT_EQ(frame()->animationFrame, want);
    }
    run(kPreviousFrame);
    EXPECT_EQ(view()->animationFrame, 1);
    // "None" stops it.
    run(ID_ANIMATION_NONE);
    EXPECT_EQ(view()->animationFrameCount, 0);
}

TEST_F(StudioDisplay, NextAndPreviousAnimationStayWithinTheList) {
    write_animated_model(dir_.path(), "pair", 2);
    zqModel* m = open_selected("pair.3d");
    ASSERT_NE(m, nullptr);
    // The view starts the last model's first animation.
    ASSERT_EQ(m->currentAnimation, 0);
    run(kPreviousAnimation);
    EXPECT_EQ(m->pendingAnimation, 0);
    EXPECT_EQ(frame()->AnimationName(), "Move0");
    run(kNextAnimation);
    EXPECT_EQ(m->pendingAnimation, 1);
    EXPECT_EQ(frame()->AnimationName(), "Move1");
    run(kNextAnimation);
    EXPECT_EQ(m->pendingAnimation, 1);
    EXPECT_EQ(view()->animationFrameCount, 3);
}

TEST_F(StudioDisplay, PlaybackCommandsSetTheClockAndTheirCheckMarks) {
    run(kPlayStop);
    EXPECT_TRUE(AnimClock.playing);
    EXPECT_TRUE(app_->UpdateCommand(kPlayStop).checked);
    run(kPlayStop);
    EXPECT_FALSE(AnimClock.playing);
    run(32828);
    EXPECT_FLOAT_EQ(AnimClock.rate, 0.25f);
    for (int id : kPlaybackCommands) EXPECT_EQ(frame()->FindMenuItem(id)->checked, id == 32828) << id;
    run(kInterpolation);
    EXPECT_FALSE(ModelFrameInterpolation);
    EXPECT_FALSE(frame()->FindMenuItem(kInterpolation)->checked);
    run(kMipmaps);
    EXPECT_TRUE(MipmapsOn);
    EXPECT_TRUE(MainRenderer->mipmaps);
    EXPECT_TRUE(app_->UpdateCommand(kMipmaps).checked);
}

TEST_F(StudioDisplay, WithoutInterpolationAnimatedNodesShowWholeFrames) {
    // A base with an arm that slides 2 units along x each frame, at 10 frames a second.
    ModelWriterNode root = studiotest::box_node("base");
    root.children = {studiotest::box_node("arm")};
    testsupport::write_file(dir_ / "slider.3d", write_model(root));
    std::vector<std::vector<Matrix4>> frames(2, std::vector<Matrix4>(3));
    for (int f = 0; f < 3; ++f) frames[1][static_cast<size_t>(f)].SetTranslation(Vector3(2.0f * static_cast<float>(f), 0, 0));
    testsupport::write_file(dir_ / "SLIDER_SLIDE.3D", write_animation(frames, 10));
    testsupport::write_file(dir_ / "slider.ini", write_animation_list({{"SLIDER_SLIDE", "Slide"}}));
    zqModel* m = open_selected("slider.3d");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetChildCount(), 1);
    run(ID_ANIMATION_FIRST);  // from frame 0 at the animation's own rate
    m->Update(0.05f);         // half way to frame 1
    EXPECT_NEAR(m->GetChild(0)->worldMatrix.m[12], 1.0f, 1e-4f);
    run(kInterpolation);
    m->Update(0.0f);
    EXPECT_NEAR(m->GetChild(0)->worldMatrix.m[12], 0.0f, 1e-4f);
    run(kInterpolation);
    EXPECT_TRUE(ModelFrameInterpolation);
    EXPECT_TRUE(frame()->FindMenuItem(kInterpolation)->checked);
}

TEST_F(StudioDisplay, ABackgroundPictureIsLoadedAndAFailedOneChangesNothing) {
    std::vector<uint32_t> px(8 * 8, 0xFFC03020);
    testsupport::write_file(dir_ / "pictures/back.bmp", plat::bmp_write(8, 8, px.data()));
    // Switching the background on without a picture asks for one.
    answer(dir_ / "pictures/back.bmp");
    run(ID_BACKGROUND_TOGGLE);
    EXPECT_TRUE(view()->backgroundOn);
    EXPECT_EQ(view()->backgroundKind, 1);
    EXPECT_GE(view()->backgroundTexture, 0);
    EXPECT_TRUE(frame()->FindMenuItem(ID_BACKGROUND_TOGGLE)->checked);
    const int texture = view()->backgroundTexture;
    answer(dir_ / "pictures/missing.bmp");
    run(32853);
    EXPECT_EQ(view()->backgroundTexture, texture);
    EXPECT_TRUE(messages_.empty() || messages_.back().find("missing.bmp") != std::string::npos);
    run(ID_BACKGROUND_TOGGLE);
    EXPECT_FALSE(view()->backgroundOn);
    EXPECT_FALSE(frame()->FindMenuItem(ID_BACKGROUND_TOGGLE)->checked);
}

TEST_F(StudioDisplay, ASkyBoxLoadsItsSixFacesOrTellsWhyNot) {
    std::vector<uint32_t> px(8 * 8, 0xFF102040);
    for (const char* face : {"_BK", "_FR", "_LF", "_RT", "_DN", "_UP"})
        testsupport::write_file(dir_ / (std::string("sky/stars") + face + ".bmp"), plat::bmp_write(8, 8, px.data()));
    testsupport::write_file(dir_ / "sky/half_FR.bmp", plat::bmp_write(8, 8, px.data()));
    answer(dir_ / "sky/stars_BK.bmp");
    run(32926);
    ASSERT_FALSE(messages_.empty());
    EXPECT_EQ(messages_.back(), "Can't load textures with prefix " + std::string(dir_ / "sky/stars_BK.bmp"));
    EXPECT_EQ(view()->backgroundKind, 0);
    answer(dir_ / "sky/half_FR.bmp");
    run(32926);
    EXPECT_EQ(messages_.back(), "Can't load textures with prefix " + std::string(dir_ / "sky/half_FR.bmp"));
    EXPECT_EQ(view()->backgroundKind, 0);
    answer(dir_ / "sky/stars_FR.bmp");
    const size_t before = messages_.size();
    run(32926);
    EXPECT_EQ(messages_.size(), before);
    EXPECT_EQ(view()->backgroundKind, 2);
    EXPECT_TRUE(view()->backgroundOn);
    ASSERT_TRUE(view()->skyBox);
    EXPECT_EQ(view()->RenderFrame(), 1);
}

TEST_F(StudioDisplay, ATriedTextureCoversTheFirstModelUntilTheBaseTexturesComeBack) {
    std::vector<uint32_t> px(8 * 8, 0xFF20C020);
    testsupport::write_file(dir_ / "green.bmp", plat::bmp_write(8, 8, px.data()));
    zqModel* m = open_selected("ship.3d");
    ASSERT_NE(m, nullptr);
    const int base = m->GetMesh()->materials[0].texture[0];
    testsupport::write_file(dir_ / "notapicture.bmp", "not a picture");
    answer(dir_ / "notapicture.bmp");
    run(33029);
    EXPECT_EQ(messages_.back(), "Can't load texture");
    EXPECT_EQ(m->GetMesh()->materials[0].texture[0], base);
    answer(dir_ / "green.bmp");
    run(33029);
    auto name_of = [](int handle) {
        const char* name = MainRenderer->GetTextureName(handle);
        return std::string(name ? name : "");
    };
    const int tried = m->GetMesh()->materials[0].texture[0];
    EXPECT_NE(tried, base);
    EXPECT_NE(name_of(tried).find("green.bmp"), std::string::npos);
    run(33031);
    EXPECT_EQ(name_of(m->GetMesh()->materials[0].texture[0]), "grey.bmp");
}

TEST_F(StudioDisplay, ScreenShotsTakeTheFirstUnusedNumbers) {
    testsupport::write_file(ShotsFolder + "/photo000.tga", "old");
    testsupport::write_file(ShotsFolder + "/photo001.tga", "old");
    run(kScreenShot);
    run(kScreenShot);
    EXPECT_EQ(shots(), (std::vector<std::string>{"photo000.tga", "photo001.tga", "photo002.tga", "photo003.tga"}));
    EXPECT_EQ(ScreenShotCounter, 4);
    EXPECT_FALSE(view()->screenShotRequested);
    EXPECT_TRUE(messages_.empty());
    // A picture that cannot be written is named.
    ShotsFolder = dir_ / "gone";
    run(kScreenShot);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find(std::string(dir_ / "gone/photo004.tga")), std::string::npos) << messages_[0];
}

TEST_F(StudioDisplay, AFilmIsHalfTheViewsSizeInRealTimeAndUpright) {
    answer("", true);
    d3d::Surface* target = MainRenderer->pddsTarget;
    ASSERT_NE(target, nullptr);
    d3d::SurfaceDesc desc;
    target->GetDesc(desc);
    const int w = static_cast<int>(desc.width) / 2, h = static_cast<int>(desc.height) / 2;
    plat::TestClock clock(1000);
    ASSERT_TRUE(Movie().Start(*MainRenderer));
    EXPECT_EQ(Movie().path, std::string(ShotsFolder + "/movie000.avi"));
    EXPECT_EQ(Movie().frameWidth, w);
    EXPECT_EQ(Movie().frameHeight, h);
    // The target: red above, blue below.
    d3d::LockedRect locked;
    ASSERT_FALSE(d3d::failed(target->Lock(nullptr, locked, d3d::kLockWait)));
    const uint32_t bp = (desc.pixel_format.bit_count + 7) / 8;
    for (uint32_t y = 0; y < desc.height; ++y)
        for (uint32_t x = 0; x < desc.width; ++x) {
            uint8_t* p = static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * bp;
            const bool top = y < desc.height / 2;
            const uint32_t v = bp == 2 ? (top ? 0xF800u : 0x001Fu) : (top ? 0xFFFF0000u : 0xFF0000FFu);
            for (uint32_t k = 0; k < bp; ++k) p[k] = static_cast<uint8_t>(v >> (8 * k));
        }
    ASSERT_FALSE(d3d::failed(target->Unlock()));
    // Frames at 0 ms (position 0), 10 ms (position 0 again: not written) and 200 ms (position 5).
    for (int64_t at : {1000, 1010, 1200}) ASSERT_TRUE(Movie().WriteFrame(*MainRenderer, at));
    Movie().Stop();
    EXPECT_FALSE(Movie().recording);
    EXPECT_TRUE(messages_.empty()) << messages_[0];
    plat::AviResult result;
    plat::AviReaderPtr reader = plat::avi_open_file(ShotsFolder + "/movie000.avi", &result);
    ASSERT_TRUE(reader) << result.message;
    const plat::AviVideoInfo& video = plat::avi_info(*reader).video;
    EXPECT_EQ(video.width, w);
    EXPECT_EQ(video.height, h);
    EXPECT_EQ(video.rate / video.scale, 25u);
    EXPECT_EQ(video.frame_count, 6u);
    for (uint32_t f : {0u, 3u, 5u}) {
        std::vector<uint8_t> bgra;
        ASSERT_TRUE(plat::avi_read_frame_bgra(*reader, f, bgra).ok()) << f;
        const uint8_t* top = bgra.data();
        ASSERT_EQ(bgra.size(), static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
        const uint8_t* bottom = bgra.data() + static_cast<size_t>(h - 1) * static_cast<size_t>(w) * 4u;
        EXPECT_TRUE(top[2] > 200 && top[0] < 50) << f;
        EXPECT_TRUE(bottom[0] > 200 && bottom[2] < 50) << f;
    }
    // The next film takes the next number; once the first is gone, its number comes back.
    run(kMovieShot);
    EXPECT_TRUE(app_->UpdateCommand(kMovieShot).checked);
    run(kMovieShot);
    EXPECT_TRUE(fs::exists(ShotsFolder + "/movie001.avi"));
    fs::remove(ShotsFolder + "/movie000.avi");
    run(kMovieShot);
    EXPECT_EQ(Movie().path, std::string(ShotsFolder + "/movie000.avi"));
    run(kMovieShot);
}

// A film passes over every number whose film or temporary something has: a pipe (which would
// hold the editor for good), a link (which would put the film outside the folder), another
// editor's film still being recorded. A temporary left by an editor that ended while recording is
// removed and named, and its number taken. Two films recorded at once get two numbers and both arrive
// whole; what had the names is left as it was.
TEST_F(StudioDisplay, AFilmTakesAFreeNumberAndTwoFilmsAtOnceBothArrive) {
    testsupport::Watchdog watchdog("a film's temporary");
    testsupport::TempDir outside;
    answer("", true);
    testsupport::make_odd_file(ShotsFolder + "/movie000.avi.new", testsupport::OddFile::pipe);
    fs::create_symlink(outside / "film.avi", ShotsFolder + "/movie001.avi.new");
    plat::FileReplace recording;  // another editor's film, being recorded
    std::string why;
    ASSERT_TRUE(recording.open(ShotsFolder + "/movie002.avi", &why)) << why;
    std::fputs("another editor's frames", recording.file());
    std::fflush(recording.file());
    // What an editor killed while recording left: nobody records into it any more.
    testsupport::write_file(ShotsFolder + "/movie003.avi.new", "frames of an editor killed while recording");

    plat::TestClock clock(1000);
    MovieCapture second;
    testing::internal::CaptureStderr();
    const bool started = Movie().Start(*MainRenderer);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started);
    EXPECT_EQ(said, ShotsFolder + "/movie003.avi.new: an unfinished film left by an editor that ended while recording it; removed\n");
    ASSERT_TRUE(second.Start(*MainRenderer));
    EXPECT_EQ(Movie().path, ShotsFolder + "/movie003.avi");
    EXPECT_EQ(second.path, ShotsFolder + "/movie004.avi");
    for (int64_t at : {1000, 1040, 1080}) {
        ASSERT_TRUE(Movie().WriteFrame(*MainRenderer, at));
        ASSERT_TRUE(second.WriteFrame(*MainRenderer, at + 40));
    }
    second.Stop();
    Movie().Stop();
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    for (const char* film : {"movie003.avi", "movie004.avi"}) {
        plat::AviResult result;
        plat::AviReaderPtr reader = plat::avi_open_file(ShotsFolder + "/" + film, &result);
        ASSERT_TRUE(reader) << result.message;
        EXPECT_GE(plat::avi_info(*reader).video.frame_count, 3u) << film;
    }
    EXPECT_TRUE(fs::is_fifo(ShotsFolder + "/movie000.avi.new"));
    EXPECT_TRUE(fs::is_symlink(ShotsFolder + "/movie001.avi.new"));
    EXPECT_FALSE(fs::exists(outside / "film.avi"));
    EXPECT_EQ(testsupport::read_file(ShotsFolder + "/movie002.avi.new"), "another editor's frames");
    // The other editor's film arrives whole under its own number.
    ASSERT_TRUE(recording.commit(&why)) << why;
    EXPECT_EQ(testsupport::read_file(ShotsFolder + "/movie002.avi"), "another editor's frames");
}

// A film that cannot be written (the disk is full) stops the capture at once with one message,
// and leaves neither the film nor its temporary. The message box keeps the view drawing frames
// while it is up: none of them may reach the stopped film or say anything more.
TEST_F(StudioDisplay, AFilmTheDiskCannotTakeStopsWithOneMessageAndLeavesNoFile) {
    answer("", true);
    plat::TestClock clock(1000);
    ASSERT_TRUE(Movie().Start(*MainRenderer));
    int drawn = 0;
    appkit::SetMessageHandler([&](const std::string& text, const std::string&, int) {
        messages_.push_back(text);
        if (drawn < 5) {  // a few frames drawn under the box
            ++drawn;
            if (Movie().recording) Movie().WriteFrame(*MainRenderer, 1040 + 40 * drawn);
        }
        return static_cast<int>(appkit::IDOK);
    });
    // A full disk: not one byte more goes into a file (the signal that would end the program is
    // ignored, so the write fails instead).
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto signal_before = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit full = before;
    full.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    const bool written = Movie().WriteFrame(*MainRenderer, 1000);
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, signal_before);
    EXPECT_FALSE(written);
    EXPECT_FALSE(Movie().recording);
    EXPECT_FALSE(app_->UpdateCommand(kMovieShot).checked);
    EXPECT_EQ(messages_, (std::vector<std::string>{"Can't write frame to stream!"}));
    EXPECT_TRUE(shots().empty()) << shots().front();
    // With room again, the next Movie Shot starts a film under the same number.
    messages_.clear();
    run(kMovieShot);
    EXPECT_TRUE(Movie().recording);
    EXPECT_EQ(Movie().path, std::string(ShotsFolder + "/movie000.avi"));
    run(kMovieShot);
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    EXPECT_EQ(shots(), (std::vector<std::string>{"movie000.avi"}));
}

// The film's time starts when the compressor chooser is closed with OK: the 41 seconds it
// stood open add no frames, and 4 seconds of capture make a film of 4 seconds.
TEST_F(StudioDisplay, AFilmStartsWhenTheCompressorIsChosenNotWhenTheChooserOpens) {
    plat::TestClock clock(5000);
    appkit::SetDialogHandler([&clock](appkit::Dialog& d) {
        if (dynamic_cast<CompressorDialog*>(&d)) {
            clock.advance(41000);  // the user reads the list for a while
            d.Click(appkit::kIdOk);
        }
        d.RunPending();
    });
    run(kMovieShot);
    ASSERT_TRUE(Movie().recording);
    EXPECT_EQ(Movie().startTime, 46000);
    for (int64_t step : {0, 2000, 2000}) {
        clock.advance(step);
        ASSERT_TRUE(Movie().WriteFrame(*MainRenderer, clock.now()));
    }
    run(kMovieShot);
    EXPECT_FALSE(Movie().recording);
    EXPECT_TRUE(messages_.empty()) << messages_[0];
    plat::AviResult result;
    plat::AviReaderPtr reader = plat::avi_open_file(ShotsFolder + "/movie000.avi", &result);
    ASSERT_TRUE(reader) << result.message;
    EXPECT_EQ(plat::avi_info(*reader).video.frame_count, 101u);  // positions 0 to 100: 4 s at 25 a second
}

TEST_F(StudioDisplay, ACancelledCompressorLeavesNoFile) {
    answer("", false);
    run(kMovieShot);
    EXPECT_FALSE(Movie().recording);
    ASSERT_FALSE(messages_.empty());
    EXPECT_EQ(messages_.back(), "User canceled");
    EXPECT_TRUE(shots().empty());
    // A shots folder that cannot take the film.
    ShotsFolder = dir_ / "gone";
    answer("", true);
    run(kMovieShot);
    EXPECT_FALSE(Movie().recording);
    EXPECT_EQ(messages_.back(), "Can't create file " + std::string(dir_ / "gone/movie000.avi") + " for writing");
}

}  // namespace
