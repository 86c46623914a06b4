// The editor's application: the folders and the switch of its start, and the idle clock that
// drives animation playback and continuous redraw.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>
#include <string>

#include "platform/clock.h"
#include "platform/file_open.h"
#include "platform/fs.h"
#include "resource/mfs.h"
#include "resource/zipwriter.h"
#include "gfx/zqModel.h"
#include "gfx/zqSpecialFX.h"
#include "studio/studio_effect_drivers.h"
#include "studio/studio_files.h"
#include "studio/zqStudio.h"
#include "studio/zqStudioDoc.h"
#include "support/odd_files.h"
#include "support/support.h"

namespace {

struct StartCase {
    const char* name;
    const char* models;  // the models folder made beforehand, as named on disk ("" none)
    const char* shots;   // the shots folder made beforehand ("" none)
    const char* cwd;     // the folder current afterwards, below the start folder ("" itself)
};

class StudioStart : public ::testing::TestWithParam<StartCase> {};

// Folders are found in any case and kept under their names on disk, so the log names the folder
// the shots really go to.
TEST_P(StudioStart, FoldersAndTheCurrentDirectory) {
    const StartCase& c = GetParam();
    testsupport::TempDir dir;
    if (*c.models) plat::fs_make_directory(dir / c.models);
    if (*c.shots) plat::fs_make_directory(dir / c.shots);
    testsupport::ScopedCwd cwd(dir.path());
    const std::string start = plat::fs_current_directory();
    studio_start_folders();
    EXPECT_EQ(StartFolder, start);
    EXPECT_EQ(ShotsFolder, start + "/" + (*c.shots ? c.shots : "shots"));
    EXPECT_TRUE(plat::fs_is_directory(ShotsFolder));  // made when missing
    EXPECT_EQ(ModelsFolder, *c.models ? start + "/" + c.models : start);
    EXPECT_EQ(plat::fs_current_directory(), *c.cwd ? start + "/" + c.cwd : start);
}

INSTANTIATE_TEST_SUITE_P(Folders, StudioStart,
                         ::testing::Values(StartCase{"neither", "", "", ""},
                                           StartCase{"shots", "", "shots", "shots"},
                                           StartCase{"models", "models", "", "models"},
                                           StartCase{"both", "models", "shots", "models"},
                                           StartCase{"capitals", "MODELS", "SHOTS", "MODELS"},
                                           StartCase{"shots_in_capitals", "", "Shots", "Shots"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StudioSwitches, OnlyTheExactSwitchAsksForTheSoftwareRasteriser) {
    const char* before = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    const std::string saved = before ? before : "";
    for (const char* text : {"-refraster ", "-REFRASTER", "ship.3d -refraster", ""}) {
        RefRasterFlag = 0;
        studio_read_switches(text);
        EXPECT_EQ(RefRasterFlag, 0) << "'" << text << "'";
    }
    ::unsetenv("LIBGL_ALWAYS_SOFTWARE");
    studio_read_switches("-refraster");
    EXPECT_EQ(RefRasterFlag, 1);
    EXPECT_STREQ(std::getenv("LIBGL_ALWAYS_SOFTWARE"), "1");
    RefRasterFlag = 0;
    if (before) ::setenv("LIBGL_ALWAYS_SOFTWARE", saved.c_str(), 1);
    else ::unsetenv("LIBGL_ALWAYS_SOFTWARE");
}

TEST(StudioClock, TheStepFollowsPlaybackAndIsLimited) {
    AnimationClock c;
    c.Tick(5000);  // the first call only starts the clock
    EXPECT_EQ(c.step, 0.0f);
    c.Tick(5250);
    EXPECT_EQ(c.step, 0.0f);  // nothing plays
    c.playing = true;
    c.Tick(5500);
    EXPECT_FLOAT_EQ(c.step, 0.25f);
    c.rate = 0.5f;
    c.Tick(9000);  // 3.5 s is limited to 1 s, then the rate
    EXPECT_FLOAT_EQ(c.step, 0.5f);
    c.rate = 1000.0f;  // 1 s x 1000 passes the limit of 666.666 s: no step
    c.Tick(10000);
    EXPECT_EQ(c.step, 0.0f);
    EXPECT_EQ(c.previous, 10000u);
}

TEST(StudioIdle, FramesAreDrawnFromIdleTimeOnlyWhileSomethingMoves) {
    zqStudioApp app;
    AnimClock = AnimationClock{};
    EXPECT_EQ(app.OnIdle(0), 0);
    EXPECT_EQ(app.OnIdle(1), 0);
    EXPECT_EQ(app.idleFrames, 0);
    // Each of these moves the picture from frame to frame: a frame every idle call.
    bool* conditions[] = {&OrbitOn,          &LightsMoving,        &DestroyObjectRunning, &AnimClock.playing,
                          &Effects.electricity, &Effects.sparks,   &Effects.blood,        &Effects.decals,
                          &Effects.destroy,  &Effects.shockwaveSingle, &SceneEffects.shockwave,
                          &SceneEffects.shield};
    long frames = 0;
    for (bool* c : conditions) {
        *c = true;
        EXPECT_EQ(app.OnIdle(2), 1);
        EXPECT_EQ(app.idleFrames, ++frames);
        *c = false;
    }
    int* types[] = {&Effects.laserType, &SceneEffects.contrailType};
    for (int* t : types) {
        *t = 1;
        EXPECT_EQ(app.OnIdle(2), 1);
        EXPECT_EQ(app.idleFrames, ++frames);
        *t = 0;
    }
    // An effect still in the list (a decal fading, sparks flying) runs on its own.
    SpecialEffect* effect = GlobalEffectList().Add(new SpecialEffect(0, Vector3(0, 0, 0), 0, "", 0, 0));
    EXPECT_EQ(app.OnIdle(2), 1);
    EXPECT_EQ(app.idleFrames, ++frames);
    GlobalEffectList().Remove(effect);
    EXPECT_EQ(app.OnIdle(3), 0);
    EXPECT_EQ(app.idleFrames, frames);
    AnimClock = AnimationClock{};
}

// The animated tags alone show a new picture once a tag tick: a frame then, and between ticks the
// handler only asks to be called again (at the tags' next step) without drawing.
TEST(StudioIdle, AnimatedTagsAloneDrawOncePerStepOfTheirAnimation) {
    struct Case {
        bool tags;
        int64_t step, drawn;
        IdleRedraw wanted;
    } cases[] = {
        {false, 7, 3, IdleRedraw::None},  // no animated tag: nothing moves
        {true, 7, 7, IdleRedraw::Wait},   // the step on screen already
        {true, 8, 7, IdleRedraw::Draw},   // the next step
        {true, 3, 7, IdleRedraw::Draw},   // a clock that went back draws too
    };
    for (const Case& c : cases) {
        AnimatedTags = c.tags;
        AnimatedTagsStep = c.drawn;
        EXPECT_EQ(idle_redraw(c.step), c.wanted) << c.tags << " " << c.step << " " << c.drawn;
        OrbitOn = true;  // something else moving draws whatever the tags show
        EXPECT_EQ(idle_redraw(c.step), IdleRedraw::Draw);
        OrbitOn = false;
    }
    plat::TestClock clock(5000);  // the tags' steps follow the program clock: it stands still
    zqStudioApp app;
    AnimClock = AnimationClock{};
    AnimatedTags = true;
    AnimatedTagsStep = TagTickSource();
    // Waiting for the next step: no frame, and no idle call each refresh (the loop sleeps until
    // the step is due, 5100 on the clock); at the step a frame is drawn.
    EXPECT_EQ(app.OnIdle(0), 0);
    EXPECT_EQ(app.idleFrames, 0);
    clock.advance(100);
    EXPECT_EQ(app.OnIdle(1), 1);
    EXPECT_EQ(app.idleFrames, 1);
    AnimatedTags = false;
    AnimatedTagsStep = 0;
}

// A kvlsetup.ini that is there but cannot be read leaves the editor without the game's libraries:
// it is named with the reason on standard error and through the refusal hook (the editor's log),
// never opened when it would hold the start (a pipe, a device).
TEST(StudioSetupFile, ARefusedSetupFileIsNamedWithItsReason) {
    testsupport::Watchdog watchdog("the editor's setup file");
    static std::vector<std::string> heard;
    plat::file_refusal_hook_install([](std::string_view line) { heard.emplace_back(line); });
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        std::string reason;
    } cases[] = {
        {"a link to nothing", [](const std::string& f) { std::filesystem::create_symlink(f + ".gone", f); },
         "it is a symbolic link that leads to no file"},
        {"a folder", [](const std::string& f) { std::filesystem::create_directory(f); }, plat::kFolderHasName},
        {"a pipe", [](const std::string& f) { testsupport::make_odd_file(f, testsupport::OddFile::pipe); },
         plat::kNotPlainFile},
        {"a link to /dev/zero",
         [](const std::string& f) { testsupport::make_odd_file(f, testsupport::OddFile::device_link); }, plat::kNotPlainFile},
        {"no read permission",
         [](const std::string& f) {
             testsupport::write_file(f, "[RESOURCE]\n");
             ::chmod(f.c_str(), 0);
         },
         std::strerror(EACCES)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string file = dir / "kvlsetup.ini";
        c.make(file);
        auto start = [&] {
            heard.clear();
            testing::internal::CaptureStderr();
            const bool started = studio_files_start(dir.path(), dir.path());
            const std::string said = testing::internal::GetCapturedStderr();
            studio_files_stop();
            std::string seen = std::string(started ? "started" : "not started") + "\n";
            for (const std::string& line : heard) seen += "heard: " + line + "\n";
            return seen + said;
        };
        // The superuser reads a file of any mode: the file without read permission is read as an
        // ordinary user, who must reach the folder.
        ::chmod(dir.path().c_str(), 0755);
        const std::string seen =
            std::string(c.what) == "no read permission" ? testsupport::as_ordinary_user(start) : start();
        const std::string line = file + ": " + c.reason + "; the editor runs without the game's libraries";
        EXPECT_EQ(seen.rfind("not started\nheard: " + line + "\n", 0), 0u) << seen;
        EXPECT_EQ(testsupport::count_of(seen, line + "\n"), 2u) << "heard, and on standard error: " << seen;
    }
    // No setup file at all: loose files only, nothing said.
    testsupport::TempDir none;
    heard.clear();
    EXPECT_FALSE(studio_files_start(none.path(), none.path()));
    studio_files_stop();
    EXPECT_TRUE(heard.empty()) << heard.front();
    plat::file_refusal_hook_install(nullptr);
}

// A kvlsetup.ini that reads well but defines no library (empty, garbage, no [RESOURCE] section,
// a section naming no archive) is named too, with its reason, on standard error, in the log and
// in the notice the editor shows once its window is up; a usable one says nothing.
TEST(StudioSetupFile, ASetupFileOfNoUseIsNamedWithItsReason) {
    static std::vector<std::string> heard;
    plat::file_refusal_hook_install([](std::string_view line) { heard.emplace_back(line); });
    const std::string suffix = "; the editor runs without the game's libraries (the game's textures are not found)";
    const struct {
        const char* what;
        std::string text;
        std::string reason;  // "" for a usable file
    } cases[] = {
        {"empty", "", "it is empty"},
        {"blank lines", "\n  \r\n\t\n", "it is empty"},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0garbage=1\xff", 20), "it has no [RESOURCE] section"},
        {"another section only", "[setup]\nDataKey=abc\narchive=RESLIB1.RES\n", "it has no [RESOURCE] section"},
        {"a section naming no archive", "[Resource]\n; nothing yet\ndirectory=.\\data\\\n",
         "its [RESOURCE] section names no archive"},
        {"usable", "[RESOURCE]\narchive=RESLIB1.RES\ndirectory=.\\data\\\ninclude=*.*\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string file = dir / "kvlsetup.ini";
        testsupport::write_file(file, c.text);
        std::filesystem::create_directory(dir / "data");
        heard.clear();
        std::string notice = "stale";
        testing::internal::CaptureStderr();
        const bool libraries = studio_files_start(dir.path(), dir.path(), &notice);
        const std::string said = testing::internal::GetCapturedStderr();
        studio_files_stop();
        if (c.reason.empty()) {
            EXPECT_TRUE(libraries);
            EXPECT_EQ(notice, "");
            EXPECT_TRUE(heard.empty());
            continue;
        }
        const std::string line = file + ": " + c.reason + suffix;
        EXPECT_FALSE(libraries);
        EXPECT_EQ(notice, line);
        EXPECT_EQ(heard, std::vector<std::string>{line});
        EXPECT_NE(said.find(line + "\n"), std::string::npos) << said;
    }
    plat::file_refusal_hook_install(nullptr);
}

// Every archive and folder a usable kvlsetup.ini names that cannot be opened (the game's file in
// a folder without the game's archives, a game folder missing one) is named with its reason on
// standard error and in the log, and in the notice the editor shows once; those that open say
// nothing, and the libraries still serve what the rest hold. The library built later (a model's
// textures looked up) names nothing of it again: one line, by its path with '/' and the reason.
TEST(StudioSetupFile, EveryArchiveAndFolderTheSetupNamesThatCannotBeOpenedIsNamed) {
    testsupport::Watchdog watchdog("the setup file's archives");
    static std::vector<std::string> heard;
    plat::file_refusal_hook_install([](std::string_view line) { heard.emplace_back(line); });
    zipw::ZipWriter zip;
    zip.add("hull.bmp", "not a picture, but a member");
    const std::vector<uint8_t> archive = zip.finish();
    const struct {
        const char* what;
        std::string line;  // the source's line of [RESOURCE]
        std::function<void(const std::string&)> make;  // makes the source, given its path
        std::string reason;  // "" when it opens
    } cases[] = {
        {"an archive", "directory=.\\res\\reslib4.zip", [&](const std::string& f) { testsupport::write_file(f, archive); }, ""},
        {"a folder", "directory=.\\mods\\reslib4\\", [](const std::string& f) { std::filesystem::create_directories(f); }, ""},
        {"a missing archive", "directory=.\\res\\reslib4.zip", [](const std::string&) {}, plat::kNoSuchFile},
        {"a damaged archive", "directory=.\\res\\reslib4.zip",
         [](const std::string& f) { testsupport::write_file(f, "PK but no zip at all"); },
         "zppParseZip: can't find end-of-central directory record"},
        {"a folder for an archive", "directory=.\\res\\reslib4.zip",
         [](const std::string& f) { std::filesystem::create_directories(f); }, plat::kFolderHasName},
        {"an archive linked to nothing", "directory=.\\res\\reslib4.zip",
         [](const std::string& f) { std::filesystem::create_symlink(f + ".gone", f); }, plat::kLinkToNothing},
        {"a missing folder", "directory=.\\mods\\reslib4\\", [](const std::string&) {}, "there is no such folder"},
        {"a file for a folder", "directory=.\\mods\\reslib4\\",
         [](const std::string& f) { testsupport::write_file(f.substr(0, f.size() - 1), "x"); }, "it is not a folder"},
        {"a folder without permission", "directory=.\\mods\\reslib4\\",
         [](const std::string& f) {
             std::filesystem::create_directories(f);
             ::chmod(f.c_str(), 0);
         },
         std::strerror(EACCES)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        ::chmod(dir.path().c_str(), 0755);
        std::filesystem::create_directories(dir / "res");
        std::filesystem::create_directories(dir / "mods");
        ::chmod((dir / "res").c_str(), 0755);
        ::chmod((dir / "mods").c_str(), 0755);
        // The source as the line names it, with '/' for its separators.
        std::string relative = c.line.substr(c.line.find('=') + 3);
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const std::string source = dir.path() + "/" + relative;
        c.make(source);
        // A second library whose archive is there: it opens whatever the first lacks.
        testsupport::write_file(dir / "res/reslib2.zip", archive);
        testsupport::write_file(dir / "kvlsetup.ini", "[setup]\nhome=.\\\n\n[RESOURCE]\narchive=RESLIB4.RES\n" + c.line +
                                                          "\ninclude=*.*\narchive=RESLIB2.RES\ndirectory=.\\res\\reslib2.zip\ninclude=*.*\n");
        auto start = [&] {
            heard.clear();
            std::string notice;
            testing::internal::CaptureStderr();
            const bool libraries = studio_files_start(dir.path(), dir.path(), &notice);
            const int handle = MFSopen(0, "RESLIB4.RES");
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_GT(handle, 0) << "the library opens with what it has";
            std::string seen = std::string(libraries ? "libraries" : "none") + "\nnotice: " + notice + "\n";
            for (const std::string& line : heard) seen += "heard: " + line + "\n";
            studio_files_stop();
            return seen + said;
        };
        const std::string seen = std::string(c.what) == "a folder without permission" ? testsupport::as_ordinary_user(start) : start();
        ASSERT_NE(seen, testsupport::kCannotDropPrivileges);
        EXPECT_EQ(seen.rfind("libraries\n", 0), 0u) << seen;
        if (c.reason.empty()) {
            EXPECT_EQ(seen, "libraries\nnotice: \n") << seen;
            continue;
        }
        const std::string named = source + ": " + c.reason;
        const std::string line = named + " (of reslib4.res in " + (dir / "kvlsetup.ini") + ")";
        EXPECT_EQ(testsupport::count_of(seen, "heard: " + line + "\n"), 1u) << "the log: " << seen;
        EXPECT_EQ(testsupport::count_of(seen, line + "\n"), 2u) << "heard, and on standard error: " << seen;
        EXPECT_NE(seen.find("notice: " + (dir / "kvlsetup.ini") + " names 1 archive or folder that cannot be opened"),
                  std::string::npos) << seen;
        EXPECT_NE(seen.find("\n" + named + "\n"), std::string::npos) << "the notice names it: " << seen;
        EXPECT_EQ(seen.find("reslib2"), std::string::npos) << "the archive that opens is not named: " << seen;
        EXPECT_EQ(seen.find("Archive "), std::string::npos) << "named again by the library: " << seen;
    }
    plat::file_refusal_hook_install(nullptr);
}

}  // namespace
