// The player file: its framing, what a load puts back, and the files it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/data_error.h"
#include "core/flight_state.h"
#include "core/game_config.h"
#include "platform/bytes.h"
#include "platform/file_open.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "player/player_file.h"
#include "shell/game_hooks.h"
#include "player/setup_paths.h"
#include "support/odd_files.h"
#include "support/support.h"

namespace {

using testsupport::bytes_of;

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::write_file;

// A home folder "." in a temporary working folder, profile 3 current.
class PlayerFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(dir_ / "KVLSETUP.INI", std::string("[setup]\nhome=.\\\ncdrom=D\n"));
        ASSERT_EQ(setup_paths_load(), 0);
        fs::create_directories(dir_ / "save");
        keep_profile_ = game_config().GetPlayerProfile();
        keep_exit_ = game_config().GetExitOption();
        game_config().SetPlayerProfile(3);
        keep_return_ = ReturnScreen;
        // The flight save on disk is the fixture's own bytes: the shell's writer and checker
        // stay out (its bytes are no world's).
        player_file_set_flight_save_writer(nullptr);
        player_file_set_flight_save_checker(nullptr);
    }
    void TearDown() override {
        game_hooks_install();
        game_config().SetPlayerProfile(keep_profile_);
        game_config().SetExitOption(keep_exit_);
        ReturnScreen = keep_return_;
        setup_paths_free();
    }
    std::string save(const std::string& name) const { return dir_ / ("save/" + name); }
    // A career log of two entries and a flight save of n bytes (a counting pattern).
    void career_files(size_t flight_bytes) {
        write_file(save("player.log"), std::string("[01/01/3010]\0 \0    12:00 - FIRST\0", 33));
        std::string flight(flight_bytes, '\0');
        for (size_t i = 0; i < flight.size(); ++i) flight[i] = static_cast<char>(i * 7 + 1);
        write_file(save("player.sav"), flight);
    }

    testsupport::TempDir dir_;
    testsupport::ScopedCwd cwd_{dir_.path()};
    int keep_profile_ = 0, keep_exit_ = 0;
    uint16_t keep_return_ = 0;
};

TEST_F(PlayerFileTest, SavedFileHoldsCheckTitleBodyLogMarkerAndFlightSaveInOrder) {
    PlayerRecord p;
    p.Name = "Ada Vance";
    career_files(2500);
    ReturnScreen = 11;
    ASSERT_EQ(p.SaveToFile(3), 0);
    const std::string file = read_file(save("player3.sgd"));
    const std::string log = read_file(save("player.log"));
    const std::string flight = read_file(save("player.sav"));
    plat::ByteReader in(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    EXPECT_EQ(in.u32(), GetHash());
    EXPECT_EQ(file.substr(4, 9), std::string("AUTOSAVE\0", 9));
    EXPECT_EQ(file.substr(36, 10), std::string("Ada Vance\0", 10)) << "the record image follows the title";
    const std::string tail = log + std::string("<END OF LOG>\0", 13) + flight;
    ASSERT_GT(file.size(), tail.size());
    EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
    EXPECT_EQ(p.SavedReturnScreen, 11) << "the return screen is kept in the record";
}

TEST_F(PlayerFileTest, LoadPutsBackRecordListsLogAndFlightSave) {
    PlayerRecord p;
    p.Name = "Ada Vance";
    p.ScenarioFile = "cmdr_ZQR0000";  // fills its 12-byte field
    p.GameClock = 5406540;
    p.Commands = std::make_unique<CommandList>();
    p.Commands->Append(new CommandEntry(1, 1, "A", nullptr, nullptr));
    p.Commands->Append(new CommandEntry(2, 2, "B", nullptr, nullptr));
    p.SavedReturnScreen = 0;
    ReturnScreen = 17;
    career_files(2500);
    const std::string log = read_file(save("player.log"));
    const std::string flight = read_file(save("player.sav"));
    ASSERT_EQ(p.SaveToFile(3), 0);
    fs::remove(save("player.log"));
    fs::remove(save("player.sav"));
    ReturnScreen = 20;

    PlayerRecord q;
    ASSERT_EQ(q.LoadFromFile(3), 0);
    EXPECT_EQ(q.Name, "Ada Vance");
    EXPECT_EQ(q.ScenarioFile, "cmdr_ZQR0000");
    EXPECT_EQ(q.GameClock, 5406540);
    EXPECT_EQ(ReturnScreen, 17);
    ASSERT_TRUE(q.Commands);
    std::vector<std::string> texts;
    for (auto* n = q.Commands->Head(); n; n = n->next) texts.push_back(n->entry->Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"B", "A"})) << "each load reverses the list";
    EXPECT_EQ(read_file(save("player.log")), log);
    EXPECT_EQ(read_file(save("player.sav")), flight) << "2500 bytes: two whole blocks and a part";
}

TEST_F(PlayerFileTest, EmptyLogAndTinyFlightSaveAreDeletedOnLoad) {
    PlayerRecord p;
    for (size_t flight : {size_t{0}, size_t{1}}) {
        fs::remove(save("player.log"));
        write_file(save("player.sav"), std::string(flight, 'x'));
        ASSERT_EQ(p.SaveToFile(3), 0);
        const std::string file = read_file(save("player3.sgd"));
        EXPECT_EQ(file.substr(file.size() - 13 - flight), std::string("<END OF LOG>\0", 13) + std::string(flight, 'x'));
        career_files(10);
        PlayerRecord q;
        ASSERT_EQ(q.LoadFromFile(3), 0);
        EXPECT_FALSE(fs::exists(save("player.log"))) << flight;
        EXPECT_FALSE(fs::exists(save("player.sav"))) << flight;
    }
}

TEST_F(PlayerFileTest, ForeignOrDamagedFilesAreRefusedAndNothingChanges) {
    PlayerRecord p;
    p.Name = "Saved";
    career_files(300);
    ASSERT_EQ(p.SaveToFile(3), 0);
    const std::string good = read_file(save("player3.sgd"));
    const size_t body_end = good.size() - 300 - 13 - 33;
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string foreign = good;
    foreign[0] ^= 0x5A;
    std::string no_marker = good.substr(0, body_end) + std::string("entry\0", 6);
    std::string stray_compartment = good;
    // The compartment section's end mark (9999) follows the lists: make it a compartment id.
    const size_t lists_end = 36 + kPlayerRecordSize + 2;  // empty command and check lists: '#', '#'
    ASSERT_EQ(static_cast<uint8_t>(good[lists_end]), 9999 & 0xFF);
    stray_compartment[lists_end] = 12;
    stray_compartment[lists_end + 1] = 0;
    const Case cases[] = {
        {"empty", ""},
        {"check value only", good.substr(0, 4)},
        {"another program's check value", foreign},
        {"cut inside the record", good.substr(0, 36 + 1000)},
        {"cut inside the base markets", good.substr(0, body_end - 100)},
        {"no end of log", no_marker},
        {"a compartment this build cannot read", stray_compartment},
    };
    for (const Case& c : cases) {
        write_file(save("player3.sgd"), c.bytes);
        career_files(50);
        const std::string log = read_file(save("player.log"));
        const std::string flight = read_file(save("player.sav"));
        PlayerRecord q;
        q.Name = "Current";
        ReturnScreen = 20;
        EXPECT_EQ(q.LoadFromFile(3), 1) << c.what;
        EXPECT_EQ(q.Name, "Current") << c.what;
        EXPECT_EQ(ReturnScreen, 20) << c.what;
        EXPECT_EQ(read_file(save("player.log")), log) << c.what;
        EXPECT_EQ(read_file(save("player.sav")), flight) << c.what;
        std::string why;
        PlayerFileContents contents;
        EXPECT_FALSE(player_file_parse(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()), contents, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST_F(PlayerFileTest, ProfilesOutsideZeroToNineWriteNothingAndAFailedLoadSignals) {
    PlayerRecord p;
    EXPECT_EQ(p.SaveToFile(99), 1);
    EXPECT_EQ(p.SaveToFile(-1), 1);
    EXPECT_TRUE(fs::is_empty(dir_ / "save"));
    game_config().SetPlayerProfile(12);
    game_config().SetExitOption(3);
    EXPECT_EQ(p.LoadProfileSlot(), 1);
    EXPECT_EQ(game_config().GetPlayerProfile(), 0) << "a profile above 9 becomes 0";
    EXPECT_EQ(game_config().GetExitOption(), 0x4000);
    ASSERT_EQ(p.SaveProfileSlot(), 0);
    EXPECT_TRUE(fs::exists(save("player0.sgd")));
    EXPECT_EQ(p.LoadProfileSlot(), 0);
}

// The temporary's place taken by a folder: the save fails, the notice names the temporary that
// blocks it, and the earlier file stays.
TEST_F(PlayerFileTest, AWriteThatFailsKeepsTheEarlierFileAndNamesTheBlockingTemporary) {
    PlayerRecord p;
    p.Name = "First";
    ASSERT_EQ(p.SaveToFile(3), 0);
    const std::string first = read_file(save("player3.sgd"));
    fs::create_directories(save("player3.sgd.new/blocker"));  // the temporary name cannot be created
    p.Name = "Second";
    notices_take();
    EXPECT_EQ(p.SaveToFile(3), 1);
    EXPECT_EQ(read_file(save("player3.sgd")), first);
    EXPECT_NE(read_file("kvlgendebug.log").find("Error saving profile"), std::string::npos);
    EXPECT_EQ(notices_take(), std::vector<std::string>{"CAREER NOT SAVED: .\\save\\player3.sgd: its temporary file "
                                                       "save/player3.sgd.new cannot be made (Is a directory)"});
}

// A career log or flight save that is no plain file or too large is never read (a pipe would hold
// the save for ever): the save fails naming it, the earlier player file stays, and an entry for
// the log is not written into a pipe either.
TEST_F(PlayerFileTest, ACareerFileThatIsNoPlainFileFailsTheSaveByName) {
    PlayerRecord p;
    p.Name = "First";
    ASSERT_EQ(p.SaveToFile(3), 0);
    const std::string first = read_file(save("player3.sgd"));
    p.Name = "Second";
    for (const char* name : {"player.log", "player.sav"}) {
        for (const auto& odd : testsupport::kOddFiles) {
            SCOPED_TRACE(std::string(name) + ", " + odd.what);
            fs::remove(save(name));  // writing the fixture's bytes into a pipe would wait for ever
            career_files(16);
            testsupport::make_odd_file(save(name), odd.kind);
            notices_take();
            EXPECT_EQ(p.SaveToFile(3), 1);
            const std::vector<std::string> notices = notices_take();
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].rfind(std::string("CAREER NOT SAVED: .\\save\\") + name + ": " + odd.reason, 0), 0u)
                << notices[0];
            EXPECT_EQ(read_file(save("player3.sgd")), first);
            if (std::string(name) == "player.log") p.LogEntry("TITLE", "text");  // returns at once
            EXPECT_FALSE(fs::is_regular_file(save(name)) && odd.kind != testsupport::OddFile::sparse);
        }
        fs::remove(save(name));
    }
}

// A player file that is a link (to a file kept elsewhere) is written through: the file it leads
// to holds the new career, and the link stays.
TEST_F(PlayerFileTest, ALinkedPlayerFileIsWrittenThrough) {
    PlayerRecord p;
    p.Name = "Linked";
    fs::create_directories(dir_ / "backup");
    write_file(dir_ / "backup/player3.sgd", "old");
    fs::create_symlink(dir_ / "backup/player3.sgd", save("player3.sgd"));
    ASSERT_EQ(p.SaveToFile(3), 0);
    EXPECT_TRUE(fs::is_symlink(save("player3.sgd")));
    PlayerRecord q;
    ASSERT_EQ(q.LoadFromFile(3), 0);
    EXPECT_EQ(q.Name, "Linked");
    EXPECT_NE(read_file(dir_ / "backup/player3.sgd"), "old");
}

// Values the game would fail on far from the file (an assertion in flight, the game ending at
// once, a counter that overflows) refuse the file at load, naming it and the field; nothing
// changes and the file stays as it is.
TEST_F(PlayerFileTest, ValuesOutOfRangeAreRefusedWithTheFileAndTheField) {
    asset_manager().ParseClasses("CLASS {\n ASSET { FIGHTER, scout, SCOUT, scout.3d }\n}\n");
    struct Case {
        const char* field;
        std::function<void(PlayerRecord&)> set;
    };
    const Case cases[] = {
        {"SavedReturnScreen 999", [](PlayerRecord&) { ReturnScreen = 999; }},
        {"SavedReturnScreen 0", [](PlayerRecord&) { ReturnScreen = 0; }},
        {"GameClock -1", [](PlayerRecord& p) { p.GameClock = -1; }},
        {"GameClock 1073741824", [](PlayerRecord& p) { p.GameClock = kLastGameMinute + 1; }},
        {"MinutesElapsed -5", [](PlayerRecord& p) { p.MinutesElapsed = -5; }},
        {"PayCountdown 720", [](PlayerRecord& p) { p.PayCountdown = 720; }},
        {"PayCountdown -1", [](PlayerRecord& p) { p.PayCountdown = -1; }},
        {"AssetModel 'nothing.3d'", [](PlayerRecord& p) { p.AssetModel = "nothing.3d"; }},
        {"PlayerCraftGroup -1", [](PlayerRecord& p) { p.PlayerCraftGroup = -1; p.PlayerCraftIndex = -1; }},
        {"PlayerCraftGroup 5", [](PlayerRecord& p) { p.PlayerCraftGroup = 5; }},
        {"PlayerCraftIndex 16", [](PlayerRecord& p) { p.PlayerCraftGroup = 1; p.PlayerCraftIndex = 16; }},
        {"PlayerCraftIndex -1", [](PlayerRecord& p) { p.PlayerCraftGroup = 3; p.PlayerCraftIndex = -1; }},
        {"Status 6", [](PlayerRecord& p) { p.Status = 6; }},
        {"Status 65535", [](PlayerRecord& p) { p.Status = 65535; }},
    };
    career_files(40);
    const std::string log = read_file(save("player.log"));
    const std::string flight = read_file(save("player.sav"));
    for (const Case& c : cases) {
        PlayerRecord p;
        p.Name = "Edited";
        p.AssetModel = "SCOUT.3D";
        ReturnScreen = 20;
        c.set(p);
        ASSERT_EQ(p.SaveToFile(3), 0) << c.field;
        const std::string file = read_file(save("player3.sgd"));
        ReturnScreen = 20;
        PlayerRecord q;
        q.Name = "Current";
        EXPECT_EQ(q.LoadFromFile(3), 1) << c.field;
        EXPECT_EQ(q.Name, "Current") << c.field;
        std::string error;
        EXPECT_FALSE(player_file_load(save("player3.sgd"), &error)) << c.field;
        EXPECT_NE(error.find("player3.sgd: " + std::string(c.field)), std::string::npos) << error;
        EXPECT_EQ(read_file(save("player3.sgd")), file) << c.field;
        EXPECT_EQ(read_file(save("player.log")), log) << c.field;
        EXPECT_EQ(read_file(save("player.sav")), flight) << c.field;
    }
    // The ends of each range load.
    PlayerRecord p;
    p.AssetModel = "none";
    p.GameClock = kLastGameMinute;
    p.PayCountdown = PlayerRecord::kPayMinutes - 1;
    p.PlayerCraftGroup = 2;
    p.PlayerCraftIndex = 15;
    p.Status = 5;
    ReturnScreen = 27;
    ASSERT_EQ(p.SaveToFile(3), 0);
    PlayerRecord q;
    EXPECT_EQ(q.LoadFromFile(3), 0);
    EXPECT_EQ(q.GameClock, kLastGameMinute);
    EXPECT_EQ(q.PlayerCraftIndex, 15);
    // Aboard the command craft or elsewhere the index names no craft record and is not read.
    p.PlayerCraftGroup = 4;
    p.PlayerCraftIndex = -1;
    ASSERT_EQ(p.SaveToFile(3), 0);
    EXPECT_EQ(q.LoadFromFile(3), 0);
    asset_manager().Clear();
}

// A player file made read-only is not written over, as the settings file is not: the save fails
// with the reason, a notice names the file, and the file stays byte for byte.
TEST_F(PlayerFileTest, AReadOnlyPlayerFileIsLeftAsItIs) {
    PlayerRecord p;
    p.Name = "First";
    ASSERT_EQ(p.SaveToFile(3), 0);
    const std::string first = read_file(save("player3.sgd"));
    fs::permissions(save("player3.sgd"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    notices_take();
    p.Name = "Second";
    EXPECT_EQ(p.SaveToFile(3), 1);
    EXPECT_EQ(read_file(save("player3.sgd")), first);
    const std::vector<std::string> notices = notices_take();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("player3.sgd: the file is read-only"), std::string::npos) << notices[0];
    EXPECT_NE(read_file("kvlgendebug.log").find("player3.sgd: the file is read-only"), std::string::npos);
    fs::permissions(save("player3.sgd"), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(p.SaveToFile(3), 0) << "writable again, it is written";
}

// A player file whose flight save would not restore keeps its career: the record, the log and
// the player's place at its launch base's dock; the flight save is left out (save\player.sav
// deleted, not replaced by the damaged bytes), a notice names the file and the reason, and the
// player file itself stays byte for byte.
TEST_F(PlayerFileTest, AFlightSaveThatWouldNotRestoreIsLeftOutAndTheCareerGoesOnDocked) {
    player_file_set_flight_save_checker([](std::span<const uint8_t> bytes, std::string* why) {
        if (bytes.size() >= 3 && bytes[0] == 'B' && bytes[1] == 'A' && bytes[2] == 'D') {
            *why = "it is cut short (9 bytes)";
            return false;
        }
        return true;
    });
    struct Case {
        const char* base;
        int screen;           // the return screen after the load
        const char* dock;     // DockLocation after the load
    };
    const Case cases[] = {{"ASHBY DOCK", 5, "ASHBY DOCK"}, {"BRISK FORT", 4, "BRISK FORT"}, {"NOWHERE", 20, "OLD DOCK"}};
    for (const Case& c : cases) {
        PlayerRecord p;
        p.Name = "Docked";
        p.PrimaryLaunchBase = c.base;
        p.DockLocation = "OLD DOCK";
        write_file(save("player.log"), std::string("[01/01/3010]\0 \0", 15));
        write_file(save("player.sav"), std::string("BADFLIGHT"));
        ReturnScreen = 20;
        ASSERT_EQ(p.SaveToFile(3), 0);
        const std::string file = read_file(save("player3.sgd"));
        write_file(save("player.sav"), std::string("ANOTHER PROFILE'S WORLD"));
        fs::remove(save("player.log"));
        notices_take();
        PlayerRecord q;
        ASSERT_EQ(q.LoadFromFile(3), 0) << c.base;
        EXPECT_EQ(q.Name, "Docked");
        EXPECT_TRUE(q.FlightSaveLeftOut);
        EXPECT_EQ(ReturnScreen, c.screen) << c.base;
        EXPECT_EQ(q.DockLocation, c.dock) << c.base;
        EXPECT_FALSE(fs::exists(save("player.sav"))) << "neither the damaged bytes nor another world";
        EXPECT_EQ(read_file(save("player.log")), std::string("[01/01/3010]\0 \0", 15));
        EXPECT_EQ(read_file(save("player3.sgd")), file);
        const std::vector<std::string> notices = notices_take();
        ASSERT_EQ(notices.size(), 1u) << c.base;
        EXPECT_NE(notices[0].find("player3.sgd: the flight save in it cannot be read: it is cut short (9 bytes)"),
                  std::string::npos)
            << notices[0];
    }
    // A whole flight save is put back as before.
    PlayerRecord p;
    write_file(save("player.sav"), std::string("GOODFLIGHT"));
    ASSERT_EQ(p.SaveToFile(3), 0);
    fs::remove(save("player.sav"));
    PlayerRecord q;
    ASSERT_EQ(q.LoadFromFile(3), 0);
    EXPECT_FALSE(q.FlightSaveLeftOut);
    EXPECT_EQ(read_file(save("player.sav")), "GOODFLIGHT");
    EXPECT_TRUE(notices_take().empty());
}

// The flight save left out stays in the profile's file when the career is saved again before a
// flight of the run has written one (the profiles screen saves the player it is entered with): it
// is not dropped, and a later flight save takes its place.
TEST_F(PlayerFileTest, AFlightSaveLeftOutStaysInTheFileUntilAFlightReplacesIt) {
    player_file_set_flight_save_checker([](std::span<const uint8_t> bytes, std::string* why) {
        if (bytes.size() >= 3 && bytes[0] == 'B' && bytes[1] == 'A' && bytes[2] == 'D') {
            *why = "it is cut short (9 bytes)";
            return false;
        }
        return true;
    });
    auto ends_with = [](const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    PlayerRecord p;
    p.Name = "Kept";
    p.PrimaryLaunchBase = "ASHBY DOCK";
    write_file(save("player.sav"), std::string("BADFLIGHT"));
    ASSERT_EQ(p.SaveToFile(3), 0);
    notices_take();
    {
        PlayerRecord q;
        ASSERT_EQ(q.LoadFromFile(3), 0);
        ASSERT_TRUE(q.FlightSaveLeftOut);
        ASSERT_FALSE(fs::exists(save("player.sav")));
        ASSERT_EQ(q.SaveToFile(3), 0);
        EXPECT_TRUE(ends_with(read_file(save("player3.sgd")), "BADFLIGHT")) << "the damaged flight save was dropped";
        // A flight of this run wrote its own: that one goes in.
        write_file(save("player.sav"), std::string("NEWFLIGHT"));
        ASSERT_EQ(q.SaveToFile(3), 0);
        EXPECT_TRUE(ends_with(read_file(save("player3.sgd")), "NEWFLIGHT"));
    }
    notices_take();
}

// A career file the load cannot put back (save\player.sav or save\player.log a link that leads to
// no file, or read-only holding another career's bytes) is named with its reason in a notice (on
// standard error and in the game log as well) and in the general debug log; the career loads,
// docked at its base when its world could not be put back, and the profile's own file keeps the
// world and the log it held when it is saved again, whatever the disk holds instead.
TEST_F(PlayerFileTest, ACareerFileThatCannotBePutBackIsNamedAndItsFileKeepsIt) {
    const std::string log(std::string("[01/01/3010]\0 \0    12:00 - FIRST\0", 33));
    const std::string flight = "THE SAVED WORLD";
    struct Case {
        const char* what;
        const char* file;    // the career file made unusable
        bool link;           // a link to no file; else read-only with another career's bytes
        const char* reason;  // in the notice
        bool docked;         // the flight save was not put back
    };
    const Case cases[] = {
        {"flight save a link to no file", "player.sav", true, "player.sav: it is a link to gone/world.sav, which leads to no file", true},
        {"flight save read-only", "player.sav", false, "player.sav: the file is read-only", true},
        {"career log a link to no file", "player.log", true, "player.log: it is a link to gone/world.sav, which leads to no file", false},
        {"career log read-only", "player.log", false, "player.log: the file is read-only", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_ / "save");
        fs::create_directories(dir_ / "save");
        fs::remove(dir_ / "kvlgendebug.log");
        write_file(save("player.log"), log);
        write_file(save("player.sav"), flight);
        PlayerRecord p;
        p.Name = "Kept";
        p.PrimaryLaunchBase = "ASHBY DOCK";
        ASSERT_EQ(p.SaveToFile(3), 0);
        fs::remove(save(c.file));
        if (c.link) {
            fs::create_symlink("gone/world.sav", save(c.file));
        } else {
            write_file(save(c.file), "ANOTHER CAREER'S FILE");
            fs::permissions(save(c.file), fs::perms::owner_read);
        }
        notices_take();
        PlayerRecord q;
        ASSERT_EQ(q.LoadFromFile(3), 0);
        EXPECT_EQ(q.Name, "Kept");
        EXPECT_EQ(q.FlightSaveLeftOut, c.docked);
        if (c.docked) {
            EXPECT_EQ(q.DockLocation, "ASHBY DOCK");
        }
        const std::vector<std::string> notices = notices_take();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(c.reason), std::string::npos) << notices[0];
        EXPECT_EQ(notices[0].find(".\\save\\player3.sgd: "), 0u) << notices[0];
        if (c.docked) {
            // The flight save's place is left as the player made it: the box says what that means.
            EXPECT_NE(notices[0].find("; no flight of this career can be saved until .\\save\\player.sav is mended, and "
                                      "its world stays in .\\save\\player3.sgd until then. The career goes on docked at "
                                      "ASHBY DOCK."),
                      std::string::npos)
                << notices[0];
        }
        EXPECT_NE(read_file("kvlgendebug.log").find(c.reason), std::string::npos);
        // Loaded again in the same run (the profiles screen after a resume), the file that stays as
        // it is is not named again.
        {
            PlayerRecord again;
            ASSERT_EQ(again.LoadFromFile(3), 0);
            EXPECT_TRUE(notices_take().empty()) << "named again";
        }
        // Saved again (the profiles screen saves the player it is entered with): nothing lost.
        ASSERT_EQ(q.SaveToFile(3), 0);
        std::string error;
        auto contents = player_file_load(player_file_path(3), &error);
        ASSERT_TRUE(contents) << error;
        EXPECT_EQ(std::string(contents->flight.begin(), contents->flight.end()), flight);
        EXPECT_EQ(contents->log, (std::vector<std::string>{"[01/01/3010]", " ", "    12:00 - FIRST"}));
        // A flight of this run written in its place replaces the world kept.
        fs::remove(save(c.file));
        if (c.docked) {
            write_file(save("player.sav"), "A FLIGHT OF THIS RUN");
            ASSERT_EQ(q.SaveToFile(3), 0);
            contents = player_file_load(player_file_path(3), &error);
            ASSERT_TRUE(contents) << error;
            EXPECT_EQ(std::string(contents->flight.begin(), contents->flight.end()), "A FLIGHT OF THIS RUN");
        } else {
            // What the run adds to the log follows the entries kept.
            q.LogEntry("SECOND", "done");
            ASSERT_EQ(q.SaveToFile(3), 0);
            contents = player_file_load(player_file_path(3), &error);
            ASSERT_TRUE(contents) << error;
            ASSERT_GE(contents->log.size(), 6u);
            EXPECT_EQ(contents->log[2], "    12:00 - FIRST");
            EXPECT_NE(contents->log[contents->log.size() - 2].find("done"), std::string::npos);
        }
    }
    notices_take();
}

// The career log is appended to by the rule a player file is written by: never through a link that
// leads to no file (its target is not made, wherever its folder is) and never into a file made
// read-only (by its mode bits: the tests run as root, whom the permission alone would not stop).
// The file stays byte for byte, the run's entries stay with the career and reach the profile's own
// file after the entries it held, and the player is told once, naming the file and the reason,
// while the log stays as it is. A link to a writable file is written through, as the player file's
// own writer does. Mended during the run, the log takes what comes later, and the profile's file
// keeps every entry in order.
TEST_F(PlayerFileTest, TheCareerLogIsNeverWrittenThroughALinkToNothingNorIntoAReadOnlyFile) {
    const std::string before(std::string("[01/01/3010]\0 \0    12:00 - FIRST\0", 33));
    enum Kind { dangling, dangling_no_folder, read_only, link_to_read_only, link_to_file, plain };
    struct Case {
        const char* what;
        Kind kind;
        bool loaded;         // so when the profile was loaded; else made so during the run
        const char* reason;  // in the notice; none when the log takes the entries
    };
    const Case cases[] = {
        {"a link to nothing, its folder there", dangling, true, "it is a link to ../outside/gone.log, which leads to no file"},
        {"a link to nothing, no folder", dangling_no_folder, true, "it is a link to nowhere/gone.log, which leads to no file"},
        {"a read-only file", read_only, true, "the file is read-only"},
        {"a file made read-only during the run", read_only, false, "the file is read-only"},
        {"a link to a read-only file", link_to_read_only, true, "the file is read-only"},
        {"a link made to nothing during the run", dangling, false, "it is a link to ../outside/gone.log, which leads to no file"},
        {"a link to a writable file", link_to_file, true, nullptr},
        {"a plain file", plain, true, nullptr},
    };
    const fs::path log = save("player.log");
    const fs::path target = dir_ / "outside/target.log";
    const std::vector<std::string> run = {"    13:00 - BRIDGE", "    ALL HANDS", " ", "[04/13/3010]", " ",
                                          "    13:00 - BRIDGE", "    SECOND",    " "};
    const std::string written = std::string("    13:00 - BRIDGE\0    ALL HANDS\0 \0", 35) +
                                std::string("[04/13/3010]\0 \0", 15) + std::string("    13:00 - BRIDGE\0    SECOND\0 \0", 32);
    auto make = [&](Kind kind) {
        fs::remove(log);
        switch (kind) {
        case dangling: fs::create_symlink("../outside/gone.log", log); break;
        case dangling_no_folder: fs::create_symlink("nowhere/gone.log", log); break;
        case read_only:
            write_file(log, before);
            fs::permissions(log, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            break;
        case link_to_read_only:
        case link_to_file:
            write_file(target, before);
            if (kind == link_to_read_only) fs::permissions(target, fs::perms::owner_read);
            fs::create_symlink(target, log);
            break;
        case plain: write_file(log, before); break;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A profile of its own for each case: the notices differ by the file they name, so none
        // is taken for one told before.
        const int profile = static_cast<int>(&c - cases);
        game_config().SetPlayerProfile(profile);
        const std::string own = player_file_path(profile);
        fs::remove_all(dir_ / "save");
        fs::remove_all(dir_ / "outside");
        fs::create_directories(dir_ / "save");
        fs::create_directories(dir_ / "outside");
        fs::remove(dir_ / "kvlgendebug.log");
        // The profile's file holds the log of before; the log is made what the case names before
        // the load puts it back, or after.
        write_file(log, before);
        {
            PlayerRecord p;
            p.Name = "Logged";
            ASSERT_EQ(p.SaveToFile(profile), 0);
        }
        if (c.loaded) make(c.kind);
        PlayerRecord q;
        ASSERT_EQ(q.LoadFromFile(profile), 0);
        if (!c.loaded) make(c.kind);
        notices_take();  // the load's own, when it could not put the log back
        q.GameClock = 5406540;  // 04/13/3010 13:00
        q.LogEntry("BRIDGE", "ALL HANDS");
        q.LogDateHeader();
        q.LogEntry("BRIDGE", "SECOND");

        EXPECT_FALSE(fs::exists(dir_ / "outside/gone.log")) << "made through the link";
        EXPECT_EQ(fs::is_symlink(log), c.kind != read_only && c.kind != plain);
        if (c.kind == read_only || c.kind == link_to_read_only) {
            EXPECT_EQ(read_file(c.kind == read_only ? log.string() : target.string()), before);
        }
        if (c.kind == link_to_file) { EXPECT_EQ(read_file(target), before + written); }
        if (c.kind == plain) { EXPECT_EQ(read_file(log), before + written); }
        const std::vector<std::string> notices = notices_take();
        if (c.reason) {
            ASSERT_EQ(notices.size(), 1u) << "told once for the three writes";
            EXPECT_EQ(notices[0], ".\\save\\player.log: " + std::string(c.reason) +
                                      "; the career log's entries of this run did not reach it: they go into " + own +
                                      " when the career is saved");
            EXPECT_NE(read_file("kvlgendebug.log").find(notices[0]), std::string::npos);
        } else {
            EXPECT_TRUE(notices.empty()) << notices.front();
        }

        // The profile's own file keeps what the log held and every entry of the run. A link made
        // to nothing during the run hides what the log held: the save fails naming it, as it did
        // before anything was kept, until it is mended.
        std::vector<std::string> expected = {"[01/01/3010]", " ", "    12:00 - FIRST"};
        expected.insert(expected.end(), run.begin(), run.end());
        std::string error;
        if (c.loaded || c.kind != dangling) {
            ASSERT_EQ(q.SaveToFile(profile), 0);
            auto contents = player_file_load(own, &error);
            ASSERT_TRUE(contents) << error;
            EXPECT_EQ(contents->log, expected);
        } else {
            EXPECT_EQ(q.SaveToFile(profile), 1);
            EXPECT_EQ(notices_take(), std::vector<std::string>{"CAREER NOT SAVED: .\\save\\player.log: " +
                                                               std::string(plat::kLinkToNothing)});
            expected = {"[04/13/3010]", " "};  // the run's entries, a new log's header first
            expected.insert(expected.end(), run.begin(), run.end());
        }
        if (!c.reason) continue;

        // Mended (the link removed, the file made writable): later entries go into the log, and
        // the profile's file keeps them after those the log refused.
        if (c.kind == read_only) fs::permissions(log, fs::perms::owner_write, fs::perm_options::add);
        else if (c.kind == link_to_read_only) fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
        else fs::remove(log);
        q.LogEntry("BRIDGE", "THIRD");
        EXPECT_TRUE(notices_take().empty());
        ASSERT_EQ(q.SaveToFile(profile), 0);
        auto contents = player_file_load(own, &error);
        ASSERT_TRUE(contents) << error;
        if (c.kind == dangling || c.kind == dangling_no_folder) expected.insert(expected.end(), {"[04/13/3010]", " "});
        expected.insert(expected.end(), {"    13:00 - BRIDGE", "    THIRD", " "});
        EXPECT_EQ(contents->log, expected);
    }
    notices_take();
}

TEST(SavedGameTitle, KeepsTwentyFiveCharactersWithoutTrailingBlanksOrControls) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"MY GAME", "MY GAME"},
        {"MY GAME   ", "MY GAME"},
        {"TAB\t\r\n", "TAB"},
        {std::string(20, 'A') + "    B", std::string(20, 'A') + "    B"},
        {std::string(22, 'A') + "      ", std::string(22, 'A')},
        {std::string(30, 'Z'), std::string(25, 'Z')},
        {"     ", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(saved_game_title(in), out) << '"' << in << '"';
}

}  // namespace
