// The saved-game slots, the save screen and the profiles screen, over a home folder in the test's
// own working folder.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/data_error.h"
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
#include "support/gamefix.h"
#include "support/odd_files.h"
#include "support/support.h"

namespace fetest {
namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::write_file;

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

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
        // Keys typed once a text field is active (the field drains what came before); a message
        // box takes the next of its answers.
        auto scripted = frontend_input().read_mouse;
        frontend_input().read_mouse = [this, scripted](int& r, int& c, int& b) {
            scripted(r, c, b);
            if (!typed_.empty() && (active_text_field() || line_edit_active())) {
                for (char k : typed_) plat::kit2d().push_key(static_cast<unsigned char>(k));
                typed_.clear();
            }
            if (!answers_.empty() && message_box_open() && !plat::kit2d().key_waiting()) {
                plat::kit2d().push_key(static_cast<unsigned char>(answers_.front()));
                answers_.erase(0, 1);
            }
        };
        // The flight saves of these tests are the fixture's own bytes, no world's.
        player_file_set_flight_save_checker(nullptr);
    }
    void TearDown() override {
        player_file_set_flight_save_checker(savegame_check);
        notices_take();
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
    std::string answers_;  // keys for the message boxes, one a box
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

// The slot clicked (the button under the pointer) stays marked white while the title box is open.
TEST_F(SavesTest, TheChosenSlotStaysMarkedWhileTheTitleBoxIsOpen) {
    click(row_middle(1), kSlotMiddle);
    typed_ = "\r";
    uint32_t marked = 0;
    const auto read = frontend_input().read_mouse;
    frontend_input().read_mouse = [&, read](int& r, int& c, int& b) {
        if (active_text_field() && marked == 0) marked = rgb_at(kSlotColumn + 6, kFirstRowTop + kRowStep + 3);
        read(r, c, b);
    };
    saved_games_screen();
    EXPECT_EQ(marked, 0xFFFFFFu);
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
    // A slot titled "<BLANK>" (the game refuses the title; such a file comes from elsewhere).
    std::string blank = read_file("save/player2.sg0");
    blank.replace(4, 32, std::string("<BLANK>") + std::string(25, '\0'));
    write_file("save/player2.sg1", blank);
    std::string foreign = read_file("save/player2.sg0");
    foreign[1] ^= 0x11;
    write_file("save/player2.sg2", foreign);
    write_file("save/player2.sg3", std::string());
    // Slots that are there but cannot be read: a link to no file, a folder.
    fs::create_symlink("gone/world.sg4", "save/player2.sg4");
    fs::create_directories("save/player2.sg5");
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
        EXPECT_EQ(s.titles[4], "<DAMAGED>") << "a link to no file is no free slot";
        EXPECT_EQ(s.titles[5], "<DAMAGED>");
    }
    // A save there is refused with the reason, and the link stays as it was.
    EXPECT_FALSE(saved_game_save(4, "OVER THE LINK"));
    EXPECT_NE(slot_screen_state().last_error.find("player2.sg4: it is a link to gone/world.sg4, which leads to no file"),
              std::string::npos)
        << slot_screen_state().last_error;
    EXPECT_TRUE(fs::is_symlink("save/player2.sg4"));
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

// A slot whose flight save cannot be put back (save\player.sav a link to no file) loads its
// career docked at its base with a notice naming the slot and the reason; the world stays in the
// record, and a game saved from there (or the profile's own file) holds it, not the empty place.
TEST_F(SavesTest, ASlotWhoseFlightSaveCannotBePutBackLoadsDockedAndKeepsItsWorld) {
    career_files();
    player_.PrimaryLaunchBase = "ASHBY DOCK";
    ASSERT_TRUE(saved_game_save(3, "KEEP"));
    const std::string flight = read_file("save/player.sav");
    fs::remove("save/player.sav");
    fs::create_symlink("gone/world.sav", "save/player.sav");
    notices_take();
    ASSERT_TRUE(saved_game_load(3)) << slot_screen_state().last_error;
    ASSERT_NE(gamer, &player_);
    EXPECT_TRUE(gamer->FlightSaveLeftOut);
    EXPECT_EQ(gamer->DockLocation, "ASHBY DOCK");
    const std::vector<std::string> notices = notices_take();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("player2.sg3: the flight save in it cannot be put back: .\\save\\player.sav: it is a link "
                              "to gone/world.sav, which leads to no file"),
              std::string::npos)
        << notices[0];
    EXPECT_TRUE(fs::is_symlink("save/player.sav")) << "the link is left as it is";
    ASSERT_TRUE(saved_game_save(4, "AGAIN")) << slot_screen_state().last_error;
    std::string error;
    auto contents = player_file_load(saved_game_path(2, 4), &error);
    ASSERT_TRUE(contents) << error;
    EXPECT_EQ(std::string(contents->flight.begin(), contents->flight.end()), flight);
    ASSERT_EQ(gamer->SaveToFile(2), 0);
    contents = player_file_load(player_file_path(2), &error);
    ASSERT_TRUE(contents) << error;
    EXPECT_EQ(std::string(contents->flight.begin(), contents->flight.end()), flight);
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

// A current profile whose career is over (killed in action: Status 2) has nothing to go on with:
// its free rows start new careers (a click on one opens the form), and the profile stays current
// until a career is begun. A career that goes on offers none (below).
TEST_F(ProfilesTest, FreeRowsStartNewCareersWhenTheCurrentCareerIsOver) {
    PlayerRecord r;
    r.Name = "ONE";
    r.Status = 2;
    ASSERT_EQ(r.SaveToFile(1), 0);
    game_config().SetPlayerProfile(1);
    testsupport::CapturedLog log(2);
    click(kBarMiddle, 200 + 32);  // exit
    profiles_screen(0);
    EXPECT_TRUE(log.has("profiles screen: free rows start new careers"));
    EXPECT_EQ(slot_screen_state().profile_state[6], 3) << "a free row opens the new-career form";
    EXPECT_EQ(slot_screen_state().profile_state[1], 1) << "the lost career's row is listed";
    EXPECT_EQ(FlightState, 2);
    EXPECT_FALSE(fs::exists("save/player6.sgd"));
    EXPECT_EQ(game_config().GetPlayerProfile(), 1);
    ASSERT_NE(gamer, nullptr);
    EXPECT_EQ(gamer->Status, 2);
}

// When resuming (screen 26), a free row has nothing to resume and takes no click after another
// profile has flown (its flight save and career log stay as they are, and no new player is made
// on the free row). With no current profile (a fresh folder, a lost career) the free rows start
// new careers instead.
TEST_F(ProfilesTest, AFreeRowTakesNoClickWhenResuming) {
    for (const bool flown : {false, true}) {
        if (!flown) {
            DeleteProfileFiles(1);
            DeleteProfileFiles(4);
            game_config().SetPlayerProfile(99);
        } else {
            // Profile 1 has flown: its file holds the flight save and log on disk.
            write_file("save/player.sav", std::string("ONE'S WORLD"));
            write_file("save/player.log", std::string("ONE'S LOG\0", 10));
            PlayerRecord r;
            r.Name = "ONE";
            ASSERT_EQ(r.SaveToFile(1), 0);
            game_config().SetPlayerProfile(1);
        }
        testsupport::CapturedLog log(2);
        if (flown) click(row_middle(6), kProfileMiddle);
        click(kBarMiddle, 130 + 32);  // where START stands, not enabled without a chosen row
        click(kBarMiddle, 200 + 32);  // exit
        profiles_screen(0);
        EXPECT_EQ(log.has("profiles screen: free rows start new careers"), !flown) << flown;
        EXPECT_FALSE(log.has("profile row 6 chosen")) << flown;
        EXPECT_FALSE(log.has("profiles screen choice 1")) << flown;
        EXPECT_EQ(FlightState, 2) << flown;
        EXPECT_FALSE(fs::exists("save/player6.sgd")) << flown;
        EXPECT_EQ(game_config().GetPlayerProfile(), flown ? 1 : 99) << flown;
        if (flown) {
            EXPECT_EQ(read_file("save/player.sav"), "ONE'S WORLD");
            ASSERT_NE(gamer, nullptr);
            EXPECT_EQ(gamer->Name, "ONE");
        }
    }
}

// A fresh folder: the settings name profile 0, which has no file yet. The screen decides after its
// read of the current profile has found nothing, so the first LOAD offers new careers on the free
// rows as every later one does.
TEST_F(ProfilesTest, TheFirstLoadInAFreshFolderOffersNewCareers) {
    DeleteProfileFiles(1);
    DeleteProfileFiles(4);
    for (int visit = 1; visit <= 2; ++visit) {
        if (visit == 1) game_config().SetPlayerProfile(0);
        testsupport::CapturedLog log(2);
        click(kBarMiddle, 200 + 32);  // exit
        profiles_screen(0);
        EXPECT_TRUE(log.has("profiles screen: free rows start new careers")) << "visit " << visit;
        for (int row = 0; row < kProfileCount; ++row)
            EXPECT_EQ(slot_screen_state().profile_state[static_cast<size_t>(row)], 3) << "visit " << visit << " row " << row;
        EXPECT_EQ(game_config().GetPlayerProfile(), 99) << "visit " << visit;
        EXPECT_EQ(gamer, nullptr);
    }
}

// Damaged or unreadable player files, each as profile 3 with a saved game of its own: the row
// shows "<DAMAGED>", a click on it names the file and the reason under the rows, and whatever
// the screen's mode, leaving it keeps every file of the profile byte for byte; with the damaged
// profile current, the flight save and career log on disk stay too.
TEST_F(ProfilesTest, DamagedProfilesAreListedAsDamagedAndKeptWhole) {
    PlayerRecord three;
    three.Name = "THREE";
    ASSERT_EQ(three.SaveToFile(3), 0);
    const std::string good = read_file("save/player3.sgd");
    {
        game_config().SetPlayerProfile(3);
        gamer = &three;
        ASSERT_TRUE(saved_game_save(0, "THREE'S SAVE"));
        gamer = nullptr;
    }
    const std::string slot = read_file("save/player3.sg0");
    std::string foreign = good;
    foreign[0] ^= 0x5A;
    PlayerRecord lost;
    lost.Name = "LOST";
    ReturnScreen = 999;
    ASSERT_EQ(lost.SaveToFile(5), 0);
    ReturnScreen = 20;
    const std::string bad_screen = read_file("save/player5.sgd");
    fs::remove("save/player5.sgd");
    struct Case {
        std::string what;
        std::string bytes;  // empty: a folder in the file's place, or the odd file
        std::string reason;
        std::optional<testsupport::OddFile> odd;
    };
    std::vector<Case> cases = {
        {"cut inside the record", good.substr(0, 36 + 1000), "the file ends inside the player record", {}},
        {"another program's check value", foreign, "not a saved game of this program", {}},
        {"a return screen the game has not", bad_screen, "SavedReturnScreen 999 is no screen of the game", {}},
        {"a folder in its place", "", "a folder has its name", {}},
    };
    // Never read: the screen would wait on the pipe for ever, or fill the memory.
    for (const auto& odd : testsupport::kOddFiles) cases.push_back({odd.what, "", odd.reason, odd.kind});
    for (const Case& c : cases) {
        for (const int mode : {0, 1}) {
            fs::remove_all("save/player3.sgd");
            if (c.odd) testsupport::make_odd_file("save/player3.sgd", *c.odd);
            else if (c.bytes.empty()) fs::create_directories("save/player3.sgd/inside");
            else write_file("save/player3.sgd", c.bytes);
            write_file("save/player.sav", std::string("THREE'S WORLD"));
            write_file("save/player.log", std::string("THREE'S LOG\0", 12));
            game_config().SetPlayerProfile(3);
            testsupport::CapturedLog log(2);
            click(row_middle(3), kProfileMiddle);
            answers_ = "n";  // replacing: the question before a new career over it
            click(kBarMiddle, 200 + 32);  // exit
            profiles_screen(mode);
            const std::string where = c.what + ", mode " + std::to_string(mode);
            EXPECT_EQ(slot_screen_state().names[3], "<DAMAGED>") << where;
            EXPECT_TRUE(log.has("profile row 3 shows '<DAMAGED>': .\\save\\player3.sgd: ")) << where;
            EXPECT_TRUE(log.has(std::string("profiles screen says: .\\save\\player3.sgd: ") + c.reason)) << where << log.text();
            EXPECT_EQ(log.has("message box: START A NEW CAREER ON THIS ROW?"), mode == 1) << where;
            EXPECT_TRUE(answers_.empty() || mode == 0) << where;
            answers_.clear();
            if (c.odd) EXPECT_TRUE(fs::is_symlink("save/player3.sgd") || fs::is_fifo("save/player3.sgd") ||
                                   fs::file_size("save/player3.sgd") == 5ull << 29) << where;
            else if (c.bytes.empty()) EXPECT_TRUE(fs::is_directory("save/player3.sgd/inside")) << where;
            else EXPECT_TRUE(read_file("save/player3.sgd") == c.bytes) << where;
            EXPECT_TRUE(read_file("save/player3.sg0") == slot) << where;
            EXPECT_EQ(read_file("save/player.sav"), "THREE'S WORLD") << where;
            EXPECT_TRUE(read_file("save/player.log") == std::string("THREE'S LOG\0", 12)) << where;
            EXPECT_EQ(read_file("save/player1.sgd").empty(), false);
        }
    }
    fs::remove_all("save/player3.sgd");
}

// START on a damaged row with no saved game chosen asks before a new career is made over the file;
// "N" changes nothing: the screen goes on with every file and the current profile as they were.
TEST_F(ProfilesTest, StartOnADamagedRowAsksFirstAndNoChangesNothing) {
    write_file("save/player3.sgd", std::string("not a player file"));
    write_file("save/player3.sg4", std::string("not a saved game"));
    // Profile 4, current, has flown: its world is on disk and in its file.
    write_file("save/player.sav", std::string("FOUR'S WORLD"));
    PlayerRecord four;
    four.Name = "FOUR";
    ASSERT_EQ(four.SaveToFile(4), 0);
    game_config().SetPlayerProfile(4);
    testsupport::CapturedLog log(2);
    click(row_middle(3), kProfileMiddle);
    click(kBarMiddle, 130 + 32);  // start
    answers_ = "n";
    mouse(0, 0, 0, 20);
    click(kBarMiddle, 200 + 32);  // exit, on the next pass
    profiles_screen(0);
    EXPECT_TRUE(log.has("message box: START A NEW CAREER ON THIS ROW?")) << log.text();
    EXPECT_TRUE(log.has("message box closed with no"));
    EXPECT_TRUE(log.has("profiles screen choice -1"));
    EXPECT_EQ(game_config().GetPlayerProfile(), 4);
    EXPECT_EQ(read_file("save/player3.sgd"), "not a player file");
    EXPECT_EQ(read_file("save/player3.sg4"), "not a saved game");
    EXPECT_EQ(read_file("save/player.sav"), "FOUR'S WORLD");
    ASSERT_NE(gamer, nullptr);
    EXPECT_EQ(gamer->Name, "FOUR");
}

// A saved game that would not load (damaged in its record, cut in its flight save, or with a
// flight save the check refuses) is named on the profiles screen, and the profile's own file is
// resumed instead; the slot's file stays byte for byte.
TEST_F(ProfilesTest, ARefusedSlotIsNamedOnTheScreenBeforeTheProfilesOwnFile) {
    player_file_set_flight_save_checker([](std::span<const uint8_t> bytes, std::string* why) {
        if (bytes.size() >= 3 && bytes[0] == 'B' && bytes[1] == 'A' && bytes[2] == 'D') {
            *why = "it is damaged at byte 3 of 9";
            return false;
        }
        return true;
    });
    game_config().SetPlayerProfile(1);
    PlayerRecord r;
    r.Name = "SLOTTED";
    gamer = &r;
    write_file("save/player.sav", std::string("GOODWORLD"));
    ASSERT_TRUE(saved_game_save(2, "WHOLE"));
    const std::string whole = read_file("save/player1.sg2");
    write_file("save/player.sav", std::string("BADWORLD!"));
    ASSERT_TRUE(saved_game_save(2, "BAD FLIGHT"));
    const std::string bad_flight = read_file("save/player1.sg2");
    gamer = nullptr;
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"cut in its record", whole.substr(0, 36 + 5000), "the file ends inside the player record"},
        {"a flight save the check refuses", bad_flight, "the flight save in it cannot be read: it is damaged at byte 3 of 9"},
    };
    for (const auto& c : cases) {
        write_file("save/player1.sg2", c.bytes);
        game_config().SetPlayerProfile(99);
        testsupport::CapturedLog log(2);
        click(row_middle(1), kProfileMiddle);
        click(row_middle(2), kSlotMiddle);
        click(kBarMiddle, 130 + 32);  // start
        answers_ = " ";
        EXPECT_EQ(profiles_screen(0), 20) << c.what;
        EXPECT_TRUE(log.has(std::string("message box: SAVED GAME NOT LOADED: .\\SAVE\\PLAYER1.SG2: ") +
                            upper(c.reason)))
            << c.what << "\n" << log.text();
        EXPECT_TRUE(log.has("message box: THE PROFILE'S OWN FILE IS TAKEN INSTEAD.")) << c.what;
        ASSERT_NE(gamer, nullptr);
        EXPECT_EQ(gamer->Name, "ONE") << c.what;
        EXPECT_TRUE(read_file("save/player1.sg2") == c.bytes) << c.what;
        answers_.clear();
    }
}

// A profile whose flight save would not restore resumes its career at its launch base's dock: a
// box names the file and the reason before the screen ends, the screen returns the dock screen,
// and save\player.sav holds no damaged world.
TEST_F(ProfilesTest, AProfileWhoseFlightSaveIsRefusedResumesDockedAtItsBase) {
    player_file_set_flight_save_checker([](std::span<const uint8_t> bytes, std::string* why) {
        *why = "it is cut short (9 bytes)";
        return bytes.size() < 3 || bytes[0] != 'B';
    });
    PlayerRecord r;
    r.Name = "DOCKED";
    r.PrimaryLaunchBase = "ASHBY DOCK";
    write_file("save/player.sav", std::string("BADWORLD!"));
    ASSERT_EQ(r.SaveToFile(4), 0);
    const std::string file = read_file("save/player4.sgd");
    testsupport::CapturedLog log(2);
    click(row_middle(4), kProfileMiddle);
    click(kBarMiddle, 130 + 32);  // start
    answers_ = " ";
    EXPECT_EQ(profiles_screen(0), 5);
    EXPECT_EQ(ReturnScreen, 5);
    EXPECT_TRUE(log.has("message box: .\\SAVE\\PLAYER4.SGD: THE FLIGHT SAVE IN IT CANNOT BE READ: IT IS CUT SHORT")) << log.text();
    ASSERT_NE(gamer, nullptr);
    EXPECT_EQ(gamer->Name, "DOCKED");
    EXPECT_EQ(gamer->DockLocation, "ASHBY DOCK");
    EXPECT_FALSE(fs::exists("save/player.sav"));
    EXPECT_TRUE(read_file("save/player4.sgd") == file);
    EXPECT_TRUE(notices_waiting().empty()) << "shown, not left for another screen";
}

// START on a career that is over (Status 2 to 5) says so in a box and stays on the screen, from
// the profile's own file or a slot; it never goes into a flight that ends at once.
TEST_F(ProfilesTest, StartOnACareerThatIsOverSaysSoAndStays) {
    const struct {
        int status;
        const char* name;
    } cases[] = {{2, "KILLED IN ACTION"}, {3, "RETIRED"}, {4, "MISSING IN ACTION"}, {5, "INCARCERATED"}};
    for (const auto& c : cases) {
        for (int slot : {-1, 6}) {
            SCOPED_TRACE(std::string(c.name) + (slot < 0 ? " (own file)" : " (slot)"));
            PlayerRecord r;
            r.Name = "FOUR";
            r.Status = static_cast<uint16_t>(c.status);
            ASSERT_EQ(r.SaveToFile(4), 0);
            if (slot >= 0) {
                game_config().SetPlayerProfile(4);
                gamer = &r;
                ASSERT_TRUE(saved_game_save(slot, "LAST"));
                gamer = nullptr;
                game_config().SetPlayerProfile(99);
            }
            testsupport::CapturedLog log(2);
            click(row_middle(4), kProfileMiddle);
            if (slot >= 0) click(row_middle(slot), kSlotMiddle);
            click(kBarMiddle, 130 + 32);  // start
            answers_ = " ";
            click(kBarMiddle, 200 + 32);  // exit
            ActiveScreen = 0;
            profiles_screen(0);
            EXPECT_TRUE(log.has(std::string("message box: THE CAREER OF FOUR IS OVER (") + c.name +
                                "): IT CANNOT BE RESUMED. A FREE ROW STARTS A NEW CAREER."))
                << log.text();
            EXPECT_NE(ActiveScreen, kScreenFlight);
            EXPECT_EQ(FlightState, 2) << "left by the screen's exit";
            fs::remove("save/player4.sg6");
            game_config().SetPlayerProfile(99);
            player_record_destroy();
        }
    }
}

// The name edit of a profile row (a new career over a damaged row takes its name there) takes
// keys until Enter or Esc: Backspace removes a letter, Enter takes the text (nothing after Esc).
TEST_F(ProfilesTest, TheProfileRowsNameEditTakesKeysUntilEnterOrEsc) {
    struct Case {
        const char* keys;
        const char* name;
    } cases[] = {
        {"\x1b", ""},
        {"NOVAX\bK\r", "NOVAK"},
        {"Kira Dune\r", "Kira Dune"},
        {"ABCDEFGHIJKLMNOP\r", "ABCDEFGHIJKLM"},  // thirteen letters at most
        {"REJECTED\x1b", ""},
        {"AB\b\b\r", ""},
        {"\b\bZ\r", "Z"},  // Backspace on nothing does nothing
    };
    ready_to_draw();
    for (const Case& c : cases) {
        ProfileLine::BeginEdit(6);
        EXPECT_TRUE(ProfileLine::Editing());
        typed_ = c.keys;
        EXPECT_EQ(ProfileLine::TakeName(), c.name) << c.keys;
        EXPECT_FALSE(ProfileLine::Editing()) << c.keys;
        EXPECT_FALSE(line_edit_active()) << c.keys;
        EXPECT_TRUE(typed_.empty()) << "every key reached the edit: " << c.keys;
    }
    slot_pictures_free();
}

// The two titles the slot list reads as a free slot are refused (with trailing blanks too), so
// that no game is saved where it could not be loaded; the slot keeps what it held.
TEST_F(SavesTest, TitlesThatMarkAFreeSlotAreRefused) {
    ASSERT_TRUE(saved_game_save(6, "KEPT"));
    const std::string kept = read_file("save/player2.sg6");
    for (const char* title : {"<AVAILABLE>", "<BLANK>", "<BLANK>   "}) {
        SCOPED_TRACE(title);
        EXPECT_FALSE(saved_game_save(6, title));
        EXPECT_FALSE(saved_game_save(7, title));
        const std::string stored = saved_game_title(title);
        EXPECT_EQ(slot_screen_state().last_error, "the title " + stored + " marks a free slot; choose another title");
        EXPECT_EQ(read_file("save/player2.sg6"), kept);
        EXPECT_FALSE(fs::exists("save/player2.sg7"));
    }
    EXPECT_TRUE(saved_game_save(7, "<AVAILABLE> NOW")) << "only the whole title is refused";
}

// A saved game made read-only is not written over: the save screen says so and the file stays.
TEST_F(SavesTest, AReadOnlySlotIsLeftAsItIs) {
    ASSERT_TRUE(saved_game_save(5, "FIRST"));
    const std::string first = read_file("save/player2.sg5");
    fs::permissions("save/player2.sg5", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(saved_game_save(5, "SECOND"));
    EXPECT_NE(slot_screen_state().last_error.find("player2.sg5: the file is read-only"), std::string::npos)
        << slot_screen_state().last_error;
    EXPECT_EQ(read_file("save/player2.sg5"), first);
    fs::permissions("save/player2.sg5", fs::perms::owner_write, fs::perm_options::add);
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
