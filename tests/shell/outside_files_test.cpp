// Every file the game and the editor read from the game folder, and every log they write there,
// against what a careless user or script may leave in its place: a pipe nobody writes to, a link
// to /dev/zero, a sparse file of 2.5 GiB, a link leading out of the folder. Nothing waits, nothing
// is read whole past its limit, nothing is written through a link, and the refusal names the
// file with its reason. Each case runs under a watchdog: a hang fails it instead of the suite.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/language.h"
#include "frontend/mission_screen.h"
#include "gfx/ParamFile.h"
#include "gfx/gfxdebug.h"
#include "gfx/zqModel.h"
#include "platform/avi.h"
#include "platform/file_open.h"
#include "platform/font.h"
#include "player/pl_log.h"
#include "player/setup_paths.h"
#include "resource/mfs.h"
#include "sound/audio_stream.h"
#include "studio/studio_capture.h"
#include "support/odd_files.h"
#include "support/support.h"
#include "terrain/pte.h"
#include "world/alliance.h"
#include "world/dyn_gen.h"
#include "world/objects.h"

using testsupport::OddFile;
using testsupport::TempDir;
using testsupport::write_file;

namespace {

namespace fs = std::filesystem;

// What one reader said: its error text and what it wrote on standard error.
struct Said {
    std::string error;
    std::string err;
};

// A library of one folder (with its archives) over data/, in the current folder.
void library_setup(const std::string& dir) {
    write_file(dir + "/kvlsetup.ini", "[RESOURCE]\narchive=lib.res\ndirectory=data\\ /z\ninclude=*.*\n");
    std::string error;
    ASSERT_TRUE(MFSinit("kvlsetup.ini", &error)) << error;
}

struct Reader {
    const char* what;
    const char* file;  // where the odd file goes, in the case's folder (its current folder)
    bool streamed;     // read a piece at a time: refused when not a plain file, never for its size
    bool named;        // the reason stands on standard error after the file's name (its extension)
    bool told_once;    // a relative name whose refusal is told once a run: a second case of the
                       // same reason is checked only for not hanging
    std::string (*read)(const std::string& dir, const std::string& path);  // the error text, if any
};

const Reader kReaders[] = {
    {"the library definitions", "kvlsetup.ini", false, false, false,
     [](const std::string&, const std::string& path) {
         std::string error;
         EXPECT_FALSE(MFSinit(path, &error));
         return error;
     }},
    {"the CD folder", "kvlsetup.ini", false, false, false,
     [](const std::string&, const std::string& path) {
         std::string error;
         EXPECT_FALSE(cdrom_path_load(path, &error));
         return error;
     }},
    {"the home and CD entries", "kvlsetup.ini", false, false, false,
     [](const std::string&, const std::string&) {
         EXPECT_NE(setup_paths_load(), 0);
         return std::string();
     }},
    {"the terrain engine's install paths", "kvlsetup.ini", false, true, false,
     [](const std::string&, const std::string& path) {
         try {
             pteReadToolsIni(path.c_str());
             ADD_FAILURE() << "read";
         } catch (const GameExit& e) {
             return e.message;
         }
         return std::string();
     }},
    {"the language texts", "ENGLISH.LNG", false, false, false,
     [](const std::string&, const std::string& path) {
         std::string error;
         EXPECT_FALSE(language_load_file(path, &error));
         return error;
     }},
    {"a HUD font", "MICROGBE.TTF", false, false, false,
     [](const std::string&, const std::string& path) {
         std::string error;
         EXPECT_EQ(plat::Font::load(path, 12, &error), nullptr);
         return error;
     }},
    {"a library's loose file", "data/cmdr_ZQR0000.MIS", false, true, false,
     [](const std::string& dir, const std::string&) {
         library_setup(dir);
         const int h = MFSopen(0, "lib.res");
         EXPECT_GT(h, 0);
         EXPECT_EQ(MFSstat(h, "CMDR_ZQR0000.MIS"), nullptr);
         const std::string error = MFSlast_error();
         MFScloseall();
         return error;
     }},
    {"a library's archive", "data/pack.zip", true, true, false,
     [](const std::string& dir, const std::string&) {
         library_setup(dir);
         MFSopen(0, "lib.res");
         MFScloseall();
         return std::string();
     }},
    {"the logo film", "gfx/avi/qvlogo.avi", true, true, false,
     [](const std::string&, const std::string& path) {
         plat::AviResult result;
         EXPECT_EQ(plat::avi_open_file(path, &result), nullptr);
         return result.message;
     }},
    {"the menu music", "music/menu.mp3", true, true, false,
     [](const std::string&, const std::string& path) {
         AudioFileStream stream;
         stream.Open(path, 2);
         return std::string();
     }},
    {"a mission's description", "mission.des", false, true, false,
     [](const std::string& dir, const std::string& path) {
         // A name of its own each time: the same refusal is told once a run.
         static int count = 0;
         const std::string name = "m" + std::to_string(++count) + ".des";
         fs::rename(path, dir + "/" + name);
         std::string text;
         EXPECT_FALSE(scenario_file_read(0, name, text));
         return std::string();
     }},
    {"the editor's palette", "default.pal", false, true, false,
     [](const std::string&, const std::string& path) {
         EXPECT_FALSE(LoadEditorPalette(path));
         return std::string();
     }},
    {"the effect presets", "kvlsfx.ini", false, true, false,
     [](const std::string&, const std::string& path) {
         std::string why;
         EXPECT_FALSE(ParamFileLoad(path, &why));
         return why;
     }},
    {"the explosion presets", "kvlxpl.ini", false, true, true,
     [](const std::string&, const std::string&) {
         explosion_presets_close();
         ObjectData kind;
         kind.type_code = 4;
         zqModel model;
         EXPECT_EQ(explosion_preset_apply(&model, kind), 1);
         explosion_presets_close();
         return std::string();
     }},
};

TEST(OutsideFiles, EveryReaderRefusesPipesDevicesAndHugeFilesAtOnceWithTheReason) {
    for (const Reader& reader : kReaders) {
        std::set<std::string> told;
        for (const testsupport::OddFileCase& odd : testsupport::kOddFiles) {
            const std::string what = std::string(reader.what) + ", " + odd.what;
            SCOPED_TRACE(what);
            testsupport::Watchdog watchdog(what);
            TempDir dir;
            testsupport::ScopedCwd cwd(dir.path());
            const std::string path = dir / reader.file;
            testsupport::make_odd_file(path, odd.kind);
            testing::internal::CaptureStderr();
            const std::string error = reader.read(dir.path(), path);
            const std::string err = testing::internal::GetCapturedStderr();
            if (reader.streamed && odd.kind == OddFile::sparse) {
                // Streamed files are read where they are needed: a large one is no refusal.
                EXPECT_EQ(err.find("too large"), std::string::npos) << err;
                continue;
            }
            if (reader.told_once && !told.insert(odd.reason).second) continue;
            const std::string said = error + "\n" + err;
            EXPECT_NE(said.find(odd.reason), std::string::npos) << said;
            // Named on standard error after the file's name ("<file>: <reason>"), as damaged files are.
            if (reader.named) {
                const std::string base = reader.told_once ? reader.file : fs::path(reader.file).extension().string();
                const size_t at = err.find(odd.reason);
                EXPECT_TRUE(at != std::string::npos && err.rfind(base, at) != std::string::npos) << err;
            }
        }
    }
}

struct Log {
    const char* what;
    const char* file;
    void (*write)();  // opens and writes the log in the current folder
};

const Log kLogs[] = {
    {"the graphics log", "zqgfxdebug.log",
     [] {
         const int flag = GraphicsLoggingFlag;
         GraphicsLoggingFlag = 1;
         {
             GfxDebugLog log;  // opens in its construction
             EXPECT_FALSE(log.file_open());
             log.Write("a line for nobody");
         }
         GraphicsLoggingFlag = flag;
     }},
    {"the general debug log", "kvlgendebug.log", [] { debug_log_write("a data problem"); }},
    {"the race matrix", "alliance.txt",
     [] {
         std::FILE* game = std::tmpfile();
         game_log_set(game, 2);
         alliance_init();
         game_log_set(nullptr, 0);
         std::fclose(game);
     }},
    {"the terrain log", "kvlptedebug.log",
     [] {
         ::setenv("PTELOG", "1", 1);
         try {
             pteConfigure("missing.ini");  // the log opens first; the missing settings end it
         } catch (const GameExit&) {
         }
         ::unsetenv("PTELOG");
     }},
};

enum class Odd { pipe, link, dangling, device, folder };
struct OddLog {
    const char* what;
    Odd kind;
    const char* reason;
};
const OddLog kOddLogs[] = {
    {"a pipe nobody reads", Odd::pipe, plat::kNotPlainFile},
    {"a link to a file outside", Odd::link, plat::kSymbolicLink},
    {"a link leading nowhere", Odd::dangling, plat::kSymbolicLink},
    {"a link to /dev/zero", Odd::device, plat::kSymbolicLink},
    {"a folder (no log can be made)", Odd::folder, plat::kFolderHasName},
};

// A log in a pipe's place would hold the program before its window; through a link it would
// overwrite or make a file outside the folder. Each is passed over with one line saying so, and
// the program goes on without that log.
TEST(OutsideFiles, LogsAreNeverWrittenThroughLinksNorIntoPipesAndTheProgramGoesOnWithoutThem) {
    for (const Log& log : kLogs) {
        // A log written again and again tells its refusal once a run: a second case of the same
        // reason is checked for what it leaves alone, not for the line.
        std::set<std::string> told;
        for (const OddLog& odd : kOddLogs) {
            const std::string what = std::string(log.what) + ", " + odd.what;
            SCOPED_TRACE(what);
            testsupport::Watchdog watchdog(what);
            TempDir dir, outside;
            testsupport::ScopedCwd cwd(dir.path());
            const std::string path = dir / log.file;
            switch (odd.kind) {
            case Odd::pipe: testsupport::make_odd_file(path, OddFile::pipe); break;
            case Odd::device: testsupport::make_odd_file(path, OddFile::device_link); break;
            case Odd::link:
                write_file(outside / "kept.txt", "kept\n");
                fs::create_symlink(outside / "kept.txt", path);
                break;
            case Odd::dangling: fs::create_symlink(outside / "made.txt", path); break;
            case Odd::folder: fs::create_directory(path); break;
            }
            testing::internal::CaptureStderr();
            log.write();
            const std::string err = testing::internal::GetCapturedStderr();
            if (told.insert(odd.reason).second) {
                EXPECT_NE(err.find(std::string(log.file) + ": " + odd.reason), std::string::npos) << err;
            }
            if (odd.kind == Odd::link) {
                EXPECT_EQ(testsupport::read_file(outside / "kept.txt"), "kept\n");
            }
            EXPECT_FALSE(fs::exists(outside / "made.txt"));
            struct stat st {};
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            const bool kept = odd.kind == Odd::pipe     ? S_ISFIFO(st.st_mode)
                              : odd.kind == Odd::folder ? S_ISDIR(st.st_mode)
                                                        : S_ISLNK(st.st_mode);
            EXPECT_TRUE(kept) << "what had the log's name was replaced";
        }
    }
}

// The editor's screen shot takes the first number whose name nothing has: a link leading out of
// the folder or a pipe is passed over (as the game does), never opened or written through, and
// so is another editor's photo made a moment before, never emptied.
TEST(OutsideFiles, AScreenShotNamePassesOverLinksAndPipes) {
    testsupport::Watchdog watchdog("the screen shot's name");
    TempDir dir, outside;
    fs::create_symlink(outside / "made.tga", dir / "photo000.tga");
    testsupport::make_odd_file(dir / "photo001.tga", OddFile::pipe);
    int counter = 0;
    std::string path, why;
    std::FILE* first = studio_photo_create(dir.path(), counter, path, &why);
    ASSERT_NE(first, nullptr) << why;
    EXPECT_EQ(path, dir / "photo002.tga");
    EXPECT_EQ(counter, 2);
    std::fputs("first editor's", first);
    std::fflush(first);
    // A second editor counting from the same number while the first one's photo is being written.
    int other = 0;
    std::FILE* second = studio_photo_create(dir.path(), other, path, &why);
    ASSERT_NE(second, nullptr) << why;
    EXPECT_EQ(path, dir / "photo003.tga");
    EXPECT_EQ(other, 3);
    std::fclose(second);
    std::fclose(first);
    EXPECT_EQ(testsupport::read_file(dir / "photo002.tga"), "first editor's");
    EXPECT_FALSE(fs::exists(outside / "made.tga"));
    EXPECT_TRUE(fs::is_fifo(dir / "photo001.tga"));
}

}  // namespace
