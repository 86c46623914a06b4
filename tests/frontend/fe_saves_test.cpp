// The saved-game slots, the save screen and the profiles screen, over a home folder in the test's
// own working folder.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "core/game_config.h"
#include "core/game_log.h"
#include "fe_fixture.h"
#include "frontend/fe_background.h"
#include "frontend/fe_input.h"
#include "frontend/fe_saves.h"
#include "player/player_file.h"
#include "player/setup_paths.h"
#include "shell/savegame.h"
#include "shell/screens.h"
#include "support/support.h"

namespace fetest {
namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::write_file;

// Rows of the 640 x 480 page: row n of a column is 24 high from 80 + 30 n.
int row_middle(int n) { return kFirstRowTop + kRowStep * n + 12; }
constexpr int kSlotMiddle = kSlotColumn + 140, kProfileMiddle = kProfileColumn + 140, kBarMiddle = kButtonBarRow + 12;

class SavesTest : public PlayerFrontEndTest {
protected:
    void SetUp() override {
        PlayerFrontEndTest::SetUp();
        if (getenv("SAVES_DEBUG")) game_log_set(stderr, 2);
        std::string setup = read_file("kvlsetup.ini");
        write_file("kvlsetup.ini", setup + "[setup]\nhome=.\\\ncdrom=D\n");
        ASSERT_EQ(setup_paths_load(), 0);
        fs::create_directories("save");
        keep_profile_ = game_config().GetPlayerProfile();
        keep_exit_ = game_config().GetExitOption();
        keep_flight_ = FlightState;
        game_config().SetPlayerProfile(2);
        player_.Name = "Ada Vance";
        // Keys typed once a text field is active (the field drains what came before).
        auto scripted = frontend_input().read_mouse;
        frontend_input().read_mouse = [this, scripted](int& r, int& c, int& b) {
            scripted(r, c, b);
            if (!typed_.empty() && (active_text_field() || line_edit_active())) {
                for (char k : typed_) plat::kit2d().push_key(static_cast<unsigned char>(k));
                typed_.clear();
            }
        };
    }
    void TearDown() override {
        if (gamer != &player_) player_record_destroy();
        game_config().SetPlayerProfile(keep_profile_);
        game_config().SetExitOption(keep_exit_);
        FlightState = keep_flight_;
        setup_paths_free();
        PlayerFrontEndTest::TearDown();
    }
    // A press between idle passes: the screens wait for a held button's release when they open.
    void click(int row, int column) {
        mouse(row, column, 0, 1);
        mouse(row, column, 1, 2);
        mouse(row, column, 0, 8);
    }
    void career_files() {
        write_file("save/player.log", std::string("[01/01/3010]\0 \0", 15));
        write_file("save/player.sav", std::string(2500, 'f'));
    }
    void ready_to_draw() {
        screen_background_draw("locbak.bmp");
        slot_pictures_load();
    }

    std::string typed_;
    int keep_profile_ = 0, keep_exit_ = 0;
    int32_t keep_flight_ = 0;
};

TEST_F(SavesTest, ASlotATitleAndEnterWriteTheSlotAndEndTheScreen) {
    career_files();
    savegame_world_loaded() = true;  // the save screen is entered from flight
    click(row_middle(4), kSlotMiddle);
    typed_ = "  Deep Run    \r";
    EXPECT_EQ(saved_games_screen(), 0);
    savegame_world_loaded() = false;
    EXPECT_EQ(ActiveScreen, 20);
    EXPECT_EQ(FlightState, 2);
    std::string error;
    auto saved = player_file_load(saved_game_path(2, 4), &error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(saved->title, "  Deep Run") << "trailing blanks go, leading ones stay";
    EXPECT_EQ(saved->log, (std::vector<std::string>{"[01/01/3010]", " "}));
    // The flight saved game is written first, then copied into the slot.
    const std::string flight = read_file("save/player.sav");
    EXPECT_EQ(flight.rfind("KVL Save Game, Saved using ", 0), 0u);
    EXPECT_EQ(saved->flight, std::vector<uint8_t>(flight.begin(), flight.end()));
    const std::string file = read_file("save/player2.sg4");
    EXPECT_EQ(file.substr(4, 32), "  Deep Run" + std::string(22, '\0'));
}

TEST_F(SavesTest, AnEmptyTitleIsStoredAsSavedGame) {
    click(row_middle(0), kSlotMiddle);
    typed_ = "\r";
    saved_games_screen();
    auto saved = player_file_load(saved_game_path(2, 0), nullptr);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, "SAVED GAME");
}

TEST_F(SavesTest, EscInTheBoxThenItsExitWritesNothingAndTheScreenGoesOn) {
    click(row_middle(1), kSlotMiddle);
    typed_ = std::string("ABC") + char(27);
    // The box (320 x 112) is centred: its exit button at (240 - 56 + 77, 320 - 160 + 165).
    mouse(0, 0, 0, 10);
    click(240 - 56 + 77 + 12, 320 - 160 + 165 + 32);
    click(kBarMiddle, 200 + 32);  // the screen's own exit
    EXPECT_EQ(saved_games_screen(), 0);
    EXPECT_TRUE(fs::is_empty("save")) << "nothing was written";
}

TEST_F(SavesTest, WhileTheBoxIsOpenOnlyItsFieldAndButtonsAnswer) {
    ready_to_draw();
    slot_screen_state().mode = kSlotsSave;
    slot_screen_state().chosen_profile = 2;
    slot_list(kSlotsSave, 2);
    button_bar();
    // A click on another slot and on the screen's exit while the box is open does nothing; then
    // Enter saves into the first slot chosen.
    click(row_middle(0), kSlotMiddle);
    mouse(0, 0, 0, 4);
    click(row_middle(7), kSlotMiddle);
    click(kBarMiddle, 200 + 32);
    auto scripted = frontend_input().read_mouse;
    int passes = 0;
    frontend_input().read_mouse = [&, scripted](int& r, int& c, int& b) {
        scripted(r, c, b);
        // Type only after the other clicks were tried.
        if (++passes == 120 && active_text_field())
            for (char k : std::string("ONE\r")) plat::kit2d().push_key(static_cast<unsigned char>(k));
    };
    EXPECT_EQ(choice_wait(), 1);
    EXPECT_TRUE(fs::exists("save/player2.sg0"));
    EXPECT_FALSE(fs::exists("save/player2.sg7"));
    slot_pictures_free();
}

TEST_F(SavesTest, SlotStatesByMode) {
    ASSERT_TRUE(saved_game_save(0, "ALPHA"));
    ASSERT_TRUE(saved_game_save(1, "<BLANK>"));
    std::string foreign = read_file("save/player2.sg0");
    foreign[1] ^= 0x11;
    write_file("save/player2.sg2", foreign);
    write_file("save/player2.sg3", std::string());
    ready_to_draw();
    struct Case {
        int mode;
        std::vector<bool> choosable;
        int buttons;
    };
    const std::vector<bool> loadable = {true, false, false, false, false, false, false, false, false, false};
    const Case cases[] = {
        {kSlotsResume, loadable, 1},
        {kSlotsSave, std::vector<bool>(10, true), 10},
        {kSlotsReplace, loadable, 0},
    };
    for (const Case& c : cases) {
        slot_screen_state().mode = c.mode;
        slot_list(c.mode, 2);
        const auto& s = slot_screen_state();
        EXPECT_EQ(std::vector<bool>(s.choosable.begin(), s.choosable.end()), c.choosable) << c.mode;
        EXPECT_EQ(hotspot_count(3), c.buttons) << c.mode;
        EXPECT_EQ(s.titles[0], "ALPHA");
        EXPECT_EQ(s.titles[1], "<BLANK>");
        EXPECT_EQ(s.titles[2], "<AVAILABLE>") << "a foreign file keeps the free title";
        EXPECT_EQ(s.titles[3], "<AVAILABLE>");
    }
    slot_pictures_free();
}

TEST_F(SavesTest, LoadPutsBackTheSlotAndADamagedOneChangesNothing) {
    career_files();
    ASSERT_TRUE(saved_game_save(3, "KEEP"));
    const std::string flight = read_file("save/player.sav");  // as the save wrote it
    player_.Name = "Changed";
    fs::remove("save/player.log");
    write_file("save/player.sav", std::string("x"));
    const std::string good = read_file("save/player2.sg3");
    write_file("save/player2.sg4", good.substr(0, good.size() / 3));
    std::string foreign = good;
    foreign[0] ^= 1;
    write_file("save/player2.sg5", foreign);
    for (int slot : {4, 5, 6}) {
        EXPECT_FALSE(saved_game_load(slot)) << slot;
        EXPECT_NE(slot_screen_state().last_error.find("player2.sg" + std::to_string(slot)), std::string::npos)
            << slot_screen_state().last_error;
        EXPECT_EQ(gamer, &player_) << slot;
        EXPECT_FALSE(fs::exists("save/player.log")) << slot;
        EXPECT_EQ(read_file("save/player.sav"), "x") << slot;
    }
    ASSERT_TRUE(saved_game_load(3));
    ASSERT_NE(gamer, &player_);
    EXPECT_EQ(gamer->Name, "Ada Vance");
    EXPECT_EQ(read_file("save/player.log"), std::string("[01/01/3010]\0 \0", 15));
    EXPECT_EQ(read_file("save/player.sav"), flight);
    EXPECT_TRUE(slot_screen_state().saved_game_loaded);
    slot_screen_state().saved_game_loaded = false;
}

TEST_F(SavesTest, AStrayByteInTheSlotsCommandListIsLoggedOnceAndTheSlotLoads) {
    ASSERT_TRUE(saved_game_save(3, "KEEP"));
    std::string bytes = read_file("save/player2.sg3");
    bytes.insert(4 + 32 + 70139, 1, 'x');  // where the command list starts
    write_file("save/player2.sg7", bytes);
    fs::remove("kvlgendebug.log");
    player_.Name = "Changed";
    ASSERT_TRUE(saved_game_load(7)) << slot_screen_state().last_error;
    ASSERT_NE(gamer, &player_);
    EXPECT_EQ(gamer->Name, "Ada Vance");
    const std::string log = read_file("kvlgendebug.log");
    const size_t first = log.find("error loading COMLST");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("error loading", first + 1), std::string::npos) << "one line for the one stray byte:\n" << log;
    slot_screen_state().saved_game_loaded = false;
}

TEST_F(SavesTest, ASaveWithoutAProfileIsReportedNotPassedOffAsDone) {
    game_config().SetPlayerProfile(99);
    EXPECT_FALSE(saved_game_save(0, "X"));
    EXPECT_FALSE(slot_screen_state().last_error.empty());
    EXPECT_TRUE(fs::is_empty("save"));
    EXPECT_NE(read_file("kvlgendebug.log").find("Error saving profile"), std::string::npos);
}

TEST_F(SavesTest, DeleteTouchesOneProfileOnlyAndStopsAtAFileItCannotDelete) {
    for (const char* n : {"player1.sgd", "player1.sg0", "player1.sg9", "player12.sgd", "player2.sgd", "player.log"})
        write_file(std::string("save/") + n, std::string("x"));
    EXPECT_EQ(DeleteProfileFiles(1), 3);
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator("save")) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"player.log", "player12.sgd", "player2.sgd"}));
    fs::create_directories("save/player2.sg1/inside");  // cannot be deleted as a file
    EXPECT_EQ(DeleteProfileFiles(2), 0) << "stops at the first name it cannot delete";
    EXPECT_NE(read_file("kvlgendebug.log").find("player2.sg1"), std::string::npos);
}

class ProfilesTest : public SavesTest {
protected:
    void SetUp() override {
        SavesTest::SetUp();
        for (auto [profile, name] : {std::pair{1, "ONE"}, std::pair{4, "FOUR"}}) {
            PlayerRecord r;
            r.Name = name;
            ASSERT_EQ(r.SaveToFile(profile), 0);
        }
        game_config().SetPlayerProfile(99);
        gamer = nullptr;
    }
};

TEST_F(ProfilesTest, DeleteRemovesTheChosenProfileAndLeaveEndsTheFlight) {
    click(row_middle(4), kProfileMiddle);
    click(kBarMiddle, 60 + 32);   // delete
    click(kBarMiddle, 200 + 32);  // exit
    profiles_screen(1);
    EXPECT_EQ(FlightState, 2);
    EXPECT_FALSE(fs::exists("save/player4.sgd"));
    EXPECT_TRUE(fs::exists("save/player1.sgd"));
    EXPECT_EQ(gamer, nullptr);
}

TEST_F(ProfilesTest, StartResumesTheChosenProfileFromItsFileOrASlot) {
    game_config().SetPlayerProfile(1);
    {
        PlayerRecord r;
        r.Name = "SLOTTED";
        gamer = &r;
        ASSERT_TRUE(saved_game_save(2, "MID"));
        gamer = nullptr;
    }
    game_config().SetPlayerProfile(99);
    struct Case {
        int slot;
        const char* name;
    };
    for (const Case& c : {Case{-1, "ONE"}, Case{2, "SLOTTED"}}) {
        click(row_middle(1), kProfileMiddle);
        if (c.slot >= 0) click(row_middle(c.slot), kSlotMiddle);
        click(kBarMiddle, 130 + 32);  // start
        EXPECT_EQ(profiles_screen(0), 20) << c.slot;
        ASSERT_NE(gamer, nullptr);
        EXPECT_EQ(gamer->Name, c.name);
        EXPECT_EQ(game_config().GetPlayerProfile(), 1);
        EXPECT_EQ(game_config().GetExitOption(), 0x2000) << "another profile was taken";
        game_config().SetPlayerProfile(99);
    }
}

TEST_F(ProfilesTest, ResumingAFreeProfileStartsANewPlayerAndBindsNoPlanetOutsideTheChart) {
    click(row_middle(6), kProfileMiddle);
    click(kBarMiddle, 130 + 32);
    typed_ = "\r";
    EXPECT_EQ(profiles_screen(0), 20);
    ASSERT_NE(gamer, nullptr);
    EXPECT_EQ(game_config().GetPlayerProfile(), 6);
    EXPECT_EQ(gamer->BoundBasePlanet(), -1);
    EXPECT_EQ(gamer->ScenarioFile, "cmdr_ZQR0000");
    EXPECT_FALSE(ProfileLine::Editing()) << "the name edit ends before the screen does";
    EXPECT_FALSE(line_edit_active());
}

// A resumed free profile takes its name from the keys typed into the row's edit: Backspace
// removes a letter, Enter takes a non-empty text; Esc, or Enter on nothing, keeps the set-up's.
TEST_F(ProfilesTest, TheNewProfilesNameEditTakesKeysUntilEnterOrEsc) {
    std::string setup_name;
    struct Case {
        const char* keys;
        const char* name;  // null: the set-up's
    } cases[] = {
        {"\x1b", nullptr},          // Esc at once: the set-up's name, as every later case compares
        {"NOVAX\bK\r", "NOVAK"},
        {"Kira Dune\r", "Kira Dune"},
        {"ABCDEFGHIJKLMNOP\r", "ABCDEFGHIJKLM"},  // thirteen letters at most
        {"REJECTED\x1b", nullptr},
        {"AB\b\b\r", nullptr},     // empty after Backspace: Enter keeps the set-up's
        {"\b\bZ\r", "Z"},          // Backspace on nothing does nothing
    };
    for (const Case& c : cases) {
        DeleteProfileFiles(6);
        click(row_middle(6), kProfileMiddle);
        click(kBarMiddle, 130 + 32);
        typed_ = c.keys;
        EXPECT_EQ(profiles_screen(0), 20) << c.keys;
        ASSERT_NE(gamer, nullptr);
        if (setup_name.empty()) setup_name = gamer->Name;
        EXPECT_EQ(gamer->Name, c.name ? std::string(c.name) : setup_name) << c.keys;
        EXPECT_FALSE(line_edit_active()) << c.keys;
        EXPECT_TRUE(typed_.empty()) << "every key reached the edit: " << c.keys;
        game_config().SetPlayerProfile(99);
    }
    EXPECT_FALSE(setup_name.empty());
}

// A slot resumed on the profiles screen in mode 0 (screen 26, as the main menu's saved-games entry
// opens it) restores the player, the career log and the flight save; the screen switch that
// takes the game back to flight keeps them, whether an earlier flight's world is still in memory
// or none was loaded in this run, so that the restart reads the slot's world.
TEST_F(ProfilesTest, AResumedSlotKeepsItsFlightSaveThroughTheScreenSwitch) {
    const std::string slot_log("[02/02/3011]\0SLOT ENTRY\0", 25);
    const std::string slot_flight(1500, 's');
    game_config().SetPlayerProfile(1);
    {
        PlayerRecord r;
        r.Name = "SLOTTED";
        gamer = &r;
        write_file("save/player.log", slot_log);
        write_file("save/player.sav", slot_flight);
        ASSERT_TRUE(saved_game_save(2, "MID"));
        gamer = nullptr;
    }
    game_config().SetPlayerProfile(99);
    for (bool stale_world : {true, false}) {
        write_file("save/player.log", std::string("[03/03/3012]\0OTHER\0", 20));
        write_file("save/player.sav", std::string(700, 'o'));
        savegame_world_loaded() = stale_world;
        screen_switch_reset();
        FlightState = 0;
        ActiveScreen = 26;
        click(row_middle(1), kProfileMiddle);
        click(row_middle(2), kSlotMiddle);
        click(kBarMiddle, 130 + 32);  // start
        EXPECT_EQ(screen_switch(), 0) << stale_world;
        EXPECT_EQ(ActiveScreen, kScreenFlight) << stale_world;
        ASSERT_NE(gamer, nullptr);
        EXPECT_EQ(gamer->Name, "SLOTTED") << stale_world;
        EXPECT_TRUE(read_file("save/player.log") == slot_log) << stale_world;
        EXPECT_TRUE(read_file("save/player.sav") == slot_flight) << stale_world;
        EXPECT_EQ(SavedGameSlot, -1) << "the restart reads the restored file";
        EXPECT_EQ(game_config().GetExitOption() & 0x2000, 0) << "the player-changed bit is answered";
        game_config().SetPlayerProfile(99);
    }
    savegame_world_loaded() = false;
}

// The profiles screen saves the player it was entered with; before any flight of the run there is
// no world to write, so save\player.sav stays byte for byte and the profile's file holds it.
TEST_F(ProfilesTest, EnteringBeforeAnyFlightKeepsTheFlightSave) {
    std::string flight(2500, 0);
    for (size_t i = 0; i < flight.size(); ++i) flight[i] = static_cast<char>(i * 7);
    write_file("save/player.sav", flight);
    savegame_world_loaded() = false;
    game_config().SetPlayerProfile(4);
    gamer = &player_;
    player_.Name = "FOUR";
    click(kBarMiddle, 200 + 32);  // exit
    profiles_screen(0);
    EXPECT_TRUE(read_file("save/player.sav") == flight);
    const std::string file = read_file("save/player4.sgd");
    ASSERT_GE(file.size(), flight.size());
    EXPECT_TRUE(file.substr(file.size() - flight.size()) == flight) << "the profile's file ends with the same flight save";
    ASSERT_NE(gamer, nullptr);
    EXPECT_EQ(gamer->Name, "FOUR");
}

}  // namespace
}  // namespace fetest
