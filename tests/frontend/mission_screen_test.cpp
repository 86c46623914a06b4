// The mission selection screen: the description files (title, description, tab stops), the
// list's patterns, labels and game types, paging at 15 and 16 files, the marked entry, choosing
// and accepting a scenario, accepting while only showing, BACK from every description page (one
// that cannot be read too), and where a description is read from.
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_exit.h"
#include "core/game_log.h"
#include "fe_fixture.h"
#include "frontend/mission_screen.h"
#include "support/support.h"

namespace fetest {
namespace {

namespace fs = std::filesystem;
using fetest::six_per_char;
using testsupport::bytes_of;
using testsupport::write_file;

std::string des(const std::string& title, const std::string& description) {
    return "; comment\r\n[scenario]\r\n\r\n" + title + "\r\n[description]\r\n" + description + "[other]\r\nnot shown\r\n";
}

TEST(ScenarioFiles, TitleAndDescription) {
    EXPECT_EQ(ScenarioTitle(des("Long Lantern", "")), "Long Lantern");
    EXPECT_EQ(ScenarioTitle("[description]\r\nx\r\n"), "Can't find [scenario]");
    EXPECT_EQ(ScenarioTitle("[scenario]\r\n\r\n[description]\r\nx\r\n"), "Can't find [scenario]")
        << "the next section is no title";
    std::vector<std::string> lines;
    ASSERT_TRUE(ScenarioDescriptionLines(des("T", "one\r\n\r\ntwo\tcols\r\n"), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "", "two\tcols"}));
    EXPECT_FALSE(ScenarioDescriptionLines("[scenario]\r\nT\r\n", lines));
    EXPECT_TRUE(lines.empty());
}

TEST(ScenarioFiles, TabsMoveToTheNextStopFromThePieceBefore) {
    using Pieces = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(scenario_tab_pieces("PHASE\tGOAL\tREWARD", 48, six_per_char),
              (Pieces{{0, "PHASE"}, {48, "GOAL"}, {96, "REWARD"}}));
    // A piece of exactly one stop's width moves on a whole stop; a wider one to the next.
    EXPECT_EQ(scenario_tab_pieces("ABCDEFGH\tX", 48, six_per_char), (Pieces{{0, "ABCDEFGH"}, {96, "X"}}));
    EXPECT_EQ(scenario_tab_pieces("ABCDEFGHIJ\tX", 48, six_per_char), (Pieces{{0, "ABCDEFGHIJ"}, {96, "X"}}));
    EXPECT_EQ(scenario_tab_pieces("\t\tX", 48, six_per_char), (Pieces{{96, "X"}}));
    EXPECT_EQ(scenario_tab_pieces("plain", 48, six_per_char), (Pieces{{0, "plain"}}));
}

TEST(ScenarioFiles, LongTitlesTakeSeveralLines) {
    const auto pieces = scenario_title_pieces(std::string(200, 'w'), six_per_char);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].size(), 85u) << "85 x 6 + 85 fits 600";
    EXPECT_EQ(pieces[1].size(), 85u);
    EXPECT_EQ(pieces[2].size(), 30u);
    EXPECT_EQ(scenario_title_pieces("short", six_per_char), (std::vector<std::string>{"short"}));
}

TEST(ScenarioFiles, PatternsLabelsAndGameTypes) {
    PlayerRecord p;
    struct Pattern {
        int career, arcade;
        const char* pattern;
    } patterns[] = {{0, 0, "cmdr_ZQ*.DES"}, {1, 0, "pps_ZQR*.DES"}, {5, 0, "msf_ZQR*.DES"},
                    {0, 1, "zqta*.des"},    {3, 2, "zqia*.des"},    {2, 0, "pef_ZQR*.DES"}};
    for (const Pattern& c : patterns) {
        p.Career = static_cast<uint16_t>(c.career);
        p.ArcadeMode = c.arcade;
        EXPECT_EQ(scenario_list_pattern(p), c.pattern) << c.career << "/" << c.arcade;
    }
    EXPECT_EQ(scenario_label("zqta01.des", 3, 1), "TA 03");
    EXPECT_EQ(scenario_label("zqia02.des", 12, 2), "IA 12");
    EXPECT_EQ(scenario_label("cmdr_ZQC0001.des", 0, 0), "CAMPAIGN");
    EXPECT_EQ(scenario_label("cmdr_zqr0000.des", 1, 0), "ROAM");
    EXPECT_EQ(scenario_game_type("cmdr_zqc0001.des", 0), 1);
    EXPECT_EQ(scenario_game_type("pps_ZQR0000.des", 0), 0);
    EXPECT_EQ(scenario_game_type("zqta01.des", 1), 1) << "special modes play as campaigns";
    EXPECT_THROW(scenario_game_type("nounderscore.des", 0), GameExit);
    EXPECT_THROW(scenario_label("nounderscore.des", 0, 0), GameExit);
}

TEST(ScenarioFiles, FirstEntryShownAndPaging) {
    EXPECT_EQ(scenario_first_shown(14, 13), 0);
    EXPECT_EQ(scenario_first_shown(15, 14), 0);
    EXPECT_EQ(scenario_first_shown(16, 15), 1);
    EXPECT_EQ(scenario_first_shown(40, 20), 20);
    EXPECT_EQ(scenario_first_shown(40, 30), 25);
    EXPECT_EQ(scenario_page_move(0, 1), 15);
    EXPECT_EQ(scenario_page_move(15, -1), 0);
    EXPECT_EQ(scenario_page_move(1, -1), 0);
    EXPECT_EQ(scenario_page_move(30, -1), 15);
}

// How often text stands in what the captured log holds.
int count_in(const testsupport::CapturedLog& log, const std::string& text) {
    return static_cast<int>(testsupport::count_of(log.text(), text));
}

class MissionScreenTest : public PlayerFrontEndTest {
protected:
    void SetUp() override {
        PlayerFrontEndTest::SetUp();
        keep_due_ = MissionChoiceDue;
        keep_return_ = ReturnScreen;
        player_.Career = 0;
        player_.Caste = 0;
        player_.ScenarioFile = "cmdr_ZQR0002";
    }
    void TearDown() override {
        MissionChoiceDue = keep_due_;
        ReturnScreen = keep_return_;
        PlayerFrontEndTest::TearDown();
    }
    // A library of the shared assets, the screen's pictures and `count` commander files
    // cmdr_ZQR0000 .. with cmdr_ZQC0001 a campaign (the library lists names in byte order, so the
    // campaign comes first), plus a training file that the list leaves out.
    void library_with(int count, const std::vector<std::pair<std::string, std::string>>& extra = {}) {
        auto files = shared_asset_files();
        for (const char* n : {"mis-back.bmp", "mis-on.bmp", "ta-back.bmp", "ta-on.bmp", "ia-back.bmp", "ia-on.bmp"})
            files.emplace_back(n, testsupport::solid_bmp(640, 480, 0));
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "cmdr_ZQ%c%04d.des", i == 1 ? 'C' : 'R', i);
            files.emplace_back(name, bytes_of(des("Scenario " + std::to_string(i), "About " + std::to_string(i) + "\r\n")));
        }
        files.emplace_back("zqta01.des", bytes_of(des("Training", "")));
        for (const auto& [name, text] : extra) files.emplace_back(name, bytes_of(text));
        library_.reset();
        library_ = std::make_unique<testsupport::FolderLibrary>(files);
        frontend_library_set(library_->handle());
    }
    uint8_t keep_due_ = 0;
    uint16_t keep_return_ = 0;
};

TEST_F(MissionScreenTest, TheListMarksTheCurrentScenarioAndPagesAtFifteen) {
    library_with(16);
    ScenarioList(frontend_library(), player_);
    ScenarioListState& s = scenario_list_state();
    ASSERT_EQ(s.entries.size(), 16u) << "the training file is not the commander's";
    EXPECT_EQ(s.marked, 2);
    EXPECT_EQ(s.entries[2].title, "Scenario 2");
    EXPECT_EQ(s.first, 1) << "16 files: at most count - 15";
    s.first = 0;
    ScenarioListPage();
    // 15 labels, 15 one-line titles and "<More Scenarios>" at the foot.
    EXPECT_EQ(hotspot_count(2), 31);
    s.first = scenario_page_move(s.first, 1);
    ScenarioListPage();
    // One entry with "<More Scenarios>" at the head.
    EXPECT_EQ(hotspot_count(2), 3);

    library_with(15);
    ScenarioList(frontend_library(), player_);
    EXPECT_EQ(scenario_list_state().first, 0);
    ScenarioListPage();
    EXPECT_EQ(hotspot_count(2), 30) << "15 files fit one page without paging";

    player_.ScenarioFile = "unknown";
    ScenarioList(frontend_library(), player_);
    EXPECT_EQ(scenario_list_state().marked, 0);
}

TEST_F(MissionScreenTest, NoMatchingFileShowsOnlyTheError) {
    library_with(0);
    ScenarioList(frontend_library(), player_);
    ScenarioListPage();
    EXPECT_EQ(hotspot_count(2), 0);
}

TEST_F(MissionScreenTest, AcceptSetsTheScenarioNameAndGameType) {
    library_with(3);
    ScenarioList(frontend_library(), player_);
    player_.Experience = 60000;
    player_.GameType = 0;
    scenario_accept(player_, scenario_list_state().entries[0], 1);
    EXPECT_EQ(player_.ScenarioFile, "cmdr_zqc0001") << "the library names its files in lower case";
    EXPECT_EQ(player_.GameType, 1);
    EXPECT_EQ(player_.Rank, 2);
    EXPECT_EQ(player_.Finances, player_.Salary) << "an EARTHCOM player is paid the salary";
    scenario_accept(player_, ScenarioEntry{"pps_ZQR0000.des", ""}, 0);
    EXPECT_EQ(player_.ScenarioFile, "pps_ZQR0000");
    EXPECT_EQ(player_.GameType, 0);
    player_.Caste = 13;
    player_.Finances = 7;
    scenario_accept(player_, ScenarioEntry{"cmdr_ZQR0000.des", ""}, 0);
    EXPECT_EQ(player_.Finances, 7) << "a trader keeps the finances";
}

class MissionScreenRun : public ScreenRun<MissionScreenTest> {
protected:
    void SetUp() override {
        ScreenRun::SetUp();
        ActiveScreen = kFeMissions;
        ReturnScreen = kFeFlight;
    }
};

TEST_F(MissionScreenRun, ChoosingAnEntryAndAcceptingMakesItTheScenario) {
    library_with(3);
    MissionChoiceDue = 1;
    click(80 + 6, 60);  // entry 0's label (the campaign)
    click(440, 90);          // accept
    EXPECT_EQ(MissionScreen(frontend_library()), kFeFlight);
    EXPECT_EQ(player_.ScenarioFile, "cmdr_zqc0001") << "the library names its files in lower case";
    EXPECT_EQ(player_.GameType, 1);
    EXPECT_EQ(MissionChoiceDue, 0);
}

TEST_F(MissionScreenRun, AcceptWhileOnlyShowingLeavesTheScenario) {
    library_with(3);
    MissionChoiceDue = 0;
    click(440, 90);
    EXPECT_EQ(MissionScreen(frontend_library()), kFeFlight);
    EXPECT_EQ(player_.ScenarioFile, "cmdr_ZQR0002");
}

TEST_F(MissionScreenRun, BackThenAnotherEntryThenAccept) {
    library_with(3);
    MissionChoiceDue = 0;
    click(440, 180);          // back to the list
    click(80 + 17 + 6, 60);   // entry 1
    click(440, 90);           // accept
    EXPECT_EQ(MissionScreen(frontend_library()), kFeFlight);
    EXPECT_EQ(player_.ScenarioFile, "cmdr_zqr0000");
    EXPECT_EQ(player_.GameType, 0);
}

// Every description page keeps BACK to the list, whether its file could be read or not, and a
// description that cannot be shown is said in a plain line, not in the reader's words.
TEST_F(MissionScreenRun, EveryDescriptionPageGoesBackToTheList) {
    struct Case {
        const char* what;
        const char* scenario;  // the player's scenario when the screen opens
        bool choosing;
        int first_entry;       // choosing: the entry whose description is shown first
        const char* shown;     // the line the page shows in place of a description; null: none
    } cases[] = {
        {"a description", "cmdr_ZQR0002", false, -1, nullptr},
        {"a file without [description]", "cmdr_ZQR0003", false, -1, "This scenario has no description."},
        {"no file of that name", "cmdr_ZQR0009", false, -1, "This scenario's description cannot be read."},
        {"choosing a file without [description]", "cmdr_ZQR0002", true, 3, "This scenario has no description."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // cmdr_zqc0001, cmdr_zqr0000, cmdr_zqr0002 and cmdr_zqr0003, whose text has a title only.
        library_with(3, {{"cmdr_ZQR0003.des", "; comment\r\n[scenario]\r\n\r\nFree Roam\r\n"}});
        player_.ScenarioFile = c.scenario;
        MissionChoiceDue = c.choosing ? 1 : 0;
        ActiveScreen = kFeMissions;
        ReturnScreen = kFeFlight;  // the screen leaves its own number there
        if (c.choosing) click(80 + 17 * c.first_entry + 6, 60);
        click(440, 180);         // BACK
        click(80 + 17 + 6, 60);  // entry 1 of the list
        click(440, 90);          // ACCEPT
        testsupport::CapturedLog log(1);
        EXPECT_EQ(MissionScreen(frontend_library()), kFeFlight);
        EXPECT_EQ(player_.ScenarioFile, "cmdr_zqr0000") << "BACK listed the scenarios again";
        EXPECT_EQ(count_in(log, "Can't find"), 0);
        EXPECT_EQ(count_in(log, "Error opening"), 0);
        if (c.shown) EXPECT_EQ(count_in(log, std::string("shown: ") + c.shown + "\n"), 1);
        else EXPECT_EQ(count_in(log, "mission description of cmdr_ZQR0002.des shown: 1 lines\n"), 1);
    }
}

TEST_F(MissionScreenTest, OnlyABareNameIsOpenedAsAPlainFile) {
    library_with(1);
    write_file("loose.des", "loose text");
    fs::create_directories("sub");
    write_file("sub/inner.des", "inner text");
    std::string text;
    EXPECT_TRUE(scenario_file_read(frontend_library(), "loose.des", text));
    EXPECT_EQ(text, "loose text");
    EXPECT_FALSE(scenario_file_read(frontend_library(), "sub\\inner.des", text));
    EXPECT_FALSE(scenario_file_read(frontend_library(), "sub/inner.des", text));
    EXPECT_FALSE(scenario_file_read(frontend_library(), "..\\loose.des", text));
    EXPECT_TRUE(scenario_file_read(frontend_library(), "cmdr_zqr0000.des", text)) << "from the library";
    EXPECT_EQ(ScenarioTitle(text), "Scenario 0");
}

}  // namespace
}  // namespace fetest
