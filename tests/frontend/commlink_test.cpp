// The commlink screen: the request letters, the career log's wrapping and paging, the size
// warning and its answer, each message page's career-log text, Status and settings, the exit
// rule that ends the flight, and the court martial's verdict on the game's generator; over a home
// folder in the test's own working folder.
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_config.h"
#include "core/game_exit.h"
#include "core/random.h"
#include "fe_fixture.h"
#include "frontend/commlink.h"
#include "player/pl_log.h"
#include "player/player_file.h"
#include "player/setup_paths.h"
#include "support/support.h"

namespace fetest {
namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using fetest::six_per_char;
using testsupport::write_file;

// Copies the list into a vector, so that a failed comparison prints every line.
std::vector<std::string> lines_of(const TextLineList& l) {
    std::vector<std::string> out;
    for (int i = 0; i < l.Count(); ++i) out.push_back(*l.Nth(i));
    return out;
}

// NUL-ended records as the career log holds them.
std::string log_bytes(const std::vector<std::string>& records) {
    std::string out;
    for (const std::string& r : records) out += r + '\0';
    return out;
}

// Splits at each NUL, the reverse of log_bytes; text after the last NUL would be dropped, so a
// record counts only once it is ended.
std::vector<std::string> log_records(const std::string& bytes) {
    std::vector<std::string> out;
    std::string r;
    for (char c : bytes) {
        if (c == 0) out.push_back(r), r.clear();
        else r += c;
    }
    return out;
}

// Only the first letter picks the page, as KASHBY shows, and T carries the sentence number behind
// it. Game type 2 turns K and D into the player's page and R into the end of the scenario.
TEST(CommlinkRules, RequestLettersChooseThePage) {
    struct Case {
        const char* request;
        int game_type, page, sentence;
    } cases[] = {
        {"", 0, kComLog, 0},          {"C", 0, kComClear, 0},         {"D", 0, kComCommanderKilled, 0},
        {"K", 0, kComCommanderKilled, 0}, {"K", 2, kComPlayerKilled, 0}, {"D", 2, kComPlayerKilled, 0},
        {"M", 0, kComViolation, 0},   {"R", 0, kComRetired, 0},       {"R", 2, kComScenarioDone, 0},
        {"S", 0, kComCaptured, 0},    {"T3", 0, kComCourtMartial, 3}, {"T12", 1, kComCourtMartial, 12},
        {"KASHBY", 0, kComCommanderKilled, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 proves that the call writes the sentence for every letter, with 0 for
        // those that carry none.
        int sentence = -1;
        EXPECT_EQ(commlink_page_for_request(c.request, c.game_type, &sentence), c.page) << c.request;
        EXPECT_EQ(sentence, c.sentence) << c.request;
    }
}

TEST(CommlinkRules, AnInvalidLetterEndsTheProgramWithMinusOne) {
    try {
        commlink_page_for_request("X", 0, nullptr);
        FAIL() << "an invalid letter must be fatal";
    } catch (const GameExit& e) {
        EXPECT_EQ(e.exit_code, -1);
        EXPECT_EQ(std::string(e.what()), "COMMLINK: INVALID ARGUMENT!\n");
    }
}

TEST(CommlinkRules, EntriesWrapAtTheLastBlankBeforeTheTooWideLength) {
    // 83 characters fit 500 pixels at 6 a character.
    TextLineList out;
    // The entry is 98 characters, or 588 pixels, so it must break. The blank at the break is
    // dropped, the next line gets four blanks of indent, and the double blank inside it survives.
    const std::string words = std::string(80, 'a') + " " + std::string(10, 'b') + "  " + std::string(5, 'c');
    commlink_wrap_entry(words, 500, six_per_char, out);
    EXPECT_EQ(lines_of(out), (std::vector<std::string>{std::string(80, 'a'), "    " + std::string(10, 'b') + "  ccccc"}));

    out.Clear();
    commlink_wrap_entry(std::string(200, 'x'), 500, six_per_char, out);
    // The indent counts towards the width: 83 characters fit on the first line, but only 79 on the
    // second after its four blanks. The last line takes the remaining 38, since 83 + 79 + 38 =
    // 200.
    const auto lines = lines_of(out);
    ASSERT_EQ(lines.size(), 3u) << "without a blank the longest part that fits";
    EXPECT_EQ(lines[0], std::string(83, 'x'));
    EXPECT_EQ(lines[1], "    " + std::string(79, 'x'));
    EXPECT_EQ(lines[2], "    " + std::string(38, 'x'));
    for (const std::string& l : lines) EXPECT_LE(six_per_char(l), 500);

    out.Clear();
    // An entry that fits passes through unchanged; the indent is added to continuation lines only,
    // so these four blanks are its own.
    commlink_wrap_entry("    12:00 - short", 500, six_per_char, out);
    EXPECT_EQ(lines_of(out), (std::vector<std::string>{"    12:00 - short"}));
}

// Gives each test a home folder with a save folder under the working folder, and a player with a
// fixed name and clock. The commlink code works through globals, so the fixture saves them in
// SetUp and puts them back in TearDown.
class CommlinkFiles : public PlayerFrontEndTest {
protected:
    void SetUp() override {
        PlayerFrontEndTest::SetUp();
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files = shared_asset_files();
        for (const char* n : {"com-log.bmp", "com-dead.bmp", "com-clr.bmp", "com-sta.bmp", "ros-on.bmp"})
            files.emplace_back(n, testsupport::solid_bmp(640, 480, 0));
        // Destroys the old library before its replacement is built; the assignment alone would
        // build the new one first.
        library_.reset();
        library_ = std::make_unique<testsupport::FolderLibrary>(files);
        frontend_library_set(library_->handle());
        const std::string setup = read_file("kvlsetup.ini");
        write_file("kvlsetup.ini", setup + "[setup]\nhome=.\\\ncdrom=D\n");
        ASSERT_EQ(setup_paths_load(), 0);
        fs::create_directories("save");
        keep_profile_ = game_config().GetPlayerProfile();
        keep_flight_ = FlightState;
        keep_return_ = ReturnScreen;
        keep_request_ = CommlinkRequest;
        // Profile 3 is the active career here, so a test can tell a career that goes on (still 3)
        // from one that was ended (99).
        game_config().SetPlayerProfile(3);
        player_.Name = "ADA VANCE";
        player_.GameClock = 5406540;
    }
    // The globals go back before the base fixture is torn down, so no later test sees this one's
    // profile, request or return screen.
    void TearDown() override {
        game_config().SetPlayerProfile(keep_profile_);
        FlightState = keep_flight_;
        ReturnScreen = keep_return_;
        CommlinkRequest = keep_request_;
        setup_paths_free();
        PlayerFrontEndTest::TearDown();
    }
    // The header is built from the player's clock, so it stays right if the clock set in SetUp
    // changes.
    std::string date_header() const { return "[" + calendar_date_text(static_cast<uint32_t>(player_.GameClock)) + "]"; }
    std::vector<std::string> log_now() { return log_records(read_file("save/player.log")); }
    int keep_profile_ = 0;
    int32_t keep_flight_ = 0;
    uint16_t keep_return_ = 0;
    std::string keep_request_;
};

// The counts sit on both sides of a page edge. These lines hold no time and speaker line, so pages
// break every 24: 24 lines open at 0, 25 and 48 at 24, and 49 at 48.
TEST_F(CommlinkFiles, TheLogOpensAtItsLastFullPage) {
    for (int n : {24, 25, 48, 49}) {
        std::vector<std::string> records;
        for (int i = 0; i < n; ++i) records.push_back("line " + std::to_string(i));
        write_file("save/player.log", log_bytes(records));
        TextLineList lines;
        size_t size = 0;
        ASSERT_TRUE(commlink_log_read(save_file_path(kCareerLogName), six_per_char, lines, size));
        EXPECT_EQ(lines.Count(), n);
        EXPECT_EQ(commlink_last_page(lines), n > 48 ? 48 : n > 24 ? 24 : 0) << n << " lines";
        EXPECT_EQ(size, read_file("save/player.log").size());
    }
    TextLineList none;
    // The 7 shows that a failed read sets the size to 0 instead of leaving the caller's value.
    size_t size = 7;
    EXPECT_FALSE(commlink_log_read("save/nothing.log", six_per_char, none, size));
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(size, 0u);
}

// A page of the log starts with an entry's time and speaker line: an entry the page would break
// starts the next page whole, page up and down and the last page keep to those starts, and an
// entry longer than a page breaks after 24 lines.
TEST_F(CommlinkFiles, APageStartsWithAnEntrysTimeAndSpeakerLine) {
    // Goes through the file on disk, so the paging checks run on lines split and wrapped as the
    // screen would get them.
    auto read = [&](const std::vector<std::string>& records) {
        write_file("save/player.log", log_bytes(records));
        TextLineList lines;
        size_t size = 0;
        EXPECT_TRUE(commlink_log_read(save_file_path(kCareerLogName), six_per_char, lines, size));
        return lines;
    };
    // A date header (lines 0 and 1), then entries of three lines each: entry k's time and speaker
    // line at 2 + 3k, its text, the blank line. Entry 7's time line is line 23, its text line 24.
    std::vector<std::string> records = {"[04/13/3010]", " "};
    // Twelve entries of three lines after the two header lines make 38 lines in all.
    for (int k = 0; k < 12; ++k)
        for (const std::string& r : {"    13:0" + std::to_string(k % 10) + " - SPEAKER " + std::to_string(k),
                                     "    text " + std::to_string(k), std::string(" ")})
            records.push_back(r);
    const TextLineList lines = read(records);
    ASSERT_EQ(lines.Count(), 38);
    EXPECT_EQ(commlink_next_page(lines, 0), 23);
    EXPECT_EQ(*lines.Nth(23), "    13:07 - SPEAKER 7");
    // Only 15 lines are left from 23, so the answer is simply 23 + 24 = 47, past the end of the
    // list; callers cannot take it as a valid line index.
    EXPECT_EQ(commlink_next_page(lines, 23), 47) << "the rest fits";
    EXPECT_EQ(commlink_last_page(lines), 23);
    // Going back lands on 0, the start that led to 23 on the way forward, and paging back from 0
    // stays there.
    EXPECT_EQ(commlink_previous_page(lines, 23), 0);
    EXPECT_EQ(commlink_previous_page(lines, 0), 0);
    // A break between two entries, or on the blank line after one, stays 24 lines on.
    records.erase(records.begin() + 1);  // entry 7's time line is now line 22, its blank line 24
    const TextLineList shifted = read(records);
    EXPECT_EQ(commlink_next_page(shifted, 0), 24);
    // An entry longer than a page, from the page's first line, breaks after 24 lines.
    std::vector<std::string> long_entry = {"    13:00 - SPEAKER"};
    for (int i = 0; i < 30; ++i) long_entry.push_back("    text " + std::to_string(i));
    long_entry.push_back(" ");
    const TextLineList tall = read(long_entry);
    EXPECT_EQ(commlink_next_page(tall, 0), 24);
    EXPECT_EQ(commlink_last_page(tall), 24);
}

// Each message page's career-log text, Status, violations and the career's end in the settings.
TEST_F(CommlinkFiles, MessagePagesLogSetStatusAndEndTheCareer) {
    // Profile 99 marks a career that has ended. Only the violation and innocent pages keep profile
    // 3, and only the innocent verdict clears the violations.
    struct Case {
        int page;
        const char* log;
        int status, violations, profile;
    } cases[] = {
        {kComCommanderKilled, "COMMANDER IS KIA", 2, 4, 99},
        {kComPlayerKilled, "PLAYER IS KIA", 2, 4, 99},
        {kComScenarioDone, "PLAYER IS RETIRED", 3, 4, 99},
        {kComRetired, "COMMANDER IS RETIRED", 3, 4, 99},
        {kComCaptured, "COMMANDER CAPTURED AND IS MIA", 4, 4, 99},
        {kComViolation, "COMMANDER IS COURT-MARTIALED", 1, 4, 3},
        {kComGuilty, "COURT-MARTIAL HEARING FOUND COMMANDER GUILTY", 5, 4, 99},
        {kComInnocent, "COURT-MARTIAL HEARING FOUND COMMANDER INNOCENT", 0, 0, 3},
    };
    for (const Case& c : cases) {
        // Without a log file, each case has to start a new one, which puts the date header in
        // record 0.
        fs::remove("save/player.log");
        game_config().SetPlayerProfile(3);
        // These start values differ from what the innocent page sets, so its 0 and 0 prove a
        // write; the violation page is expected to end at the same Status 1.
        player_.Status = 1;
        player_.Violations = 4;
        commlink_message_apply(player_, c.page);
        const auto records = log_now();
        ASSERT_GE(records.size(), 4u) << c.log;
        EXPECT_EQ(records[0], date_header()) << "a new log starts with its date header";
        // The message is the last record but one, because a blank record closes each entry.
        EXPECT_EQ(records[records.size() - 2], std::string("    ") + c.log);
        EXPECT_EQ(player_.Status, c.status) << c.log;
        EXPECT_EQ(player_.Violations, c.violations) << c.log;
        EXPECT_EQ(game_config().GetPlayerProfile(), c.profile) << c.log;
    }
    // Pages that only display have nothing to apply: the log page has no effect entry, and the
    // status page has no message texts.
    EXPECT_EQ(commlink_message_effect(kComLog), nullptr);
    EXPECT_TRUE(commlink_message_texts(player_, kComStatus).empty());
}

TEST_F(CommlinkFiles, MessageTextsNameThePlayerAndTheCount) {
    // Rank 2 in career 1 is the pair that reads MAJOR in the texts below, and the 7 must appear as
    // the count of violations.
    player_.Violations = 7;
    player_.Rank = 2;
    player_.Career = 1;
    player_.CurrentLocation = "ASHBY";
    // Matches position and text together, so a right text drawn at the wrong place fails too.
    auto has = [](const std::vector<CommlinkText>& t, int column, int row, const std::string& text) {
        for (const CommlinkText& x : t)
            if (x.column == column && x.row == row && x.text == text) return true;
        return false;
    };
    const auto killed = commlink_message_texts(player_, kComCommanderKilled);
    EXPECT_TRUE(has(killed, 220, 120, "REQUISITIONS"));
    EXPECT_TRUE(has(killed, 100, 165, "INTEL REPORTS THAT ADA VANCE HAS BEEN KILLED IN ACTION."));
    const auto innocent = commlink_message_texts(player_, kComInnocent);
    EXPECT_TRUE(has(innocent, 220, 120, "MAJOR ADA VANCE"));
    EXPECT_TRUE(has(innocent, 220, 135, "ASHBY"));
    EXPECT_TRUE(has(innocent, 220, 150, "7"));
    EXPECT_TRUE(has(innocent, 100, 315, "GOOD LUCK, MAJOR."));
    EXPECT_TRUE(has(commlink_message_texts(player_, kComViolation), 100, 285,
                    "YOU HAVE SEVEN EARTH DAYS TO COMPLY WITH THIS ORDER."));
}

// The draw is scaled to 0..29 and sentence 3 needs at least 6 for innocence. A draw of 6553 scales
// to 5 and is guilty, while 6554 scales to 6 and is innocent.
TEST(CommlinkRules, TheVerdictFollowsTheGeneratorAndTheSentence) {
    // The n-th draw after a fixed seed, then the verdict made from the same draw.
    auto draw_after = [](int n) {
        kvl::srand(77);
        for (int i = 0; i < n; ++i) kvl::rand();
    };
    // Both flags must end up set; otherwise the 60 draws would have tried one side of the limit
    // only.
    bool innocent = false, guilty = false;
    for (int n = 0; n < 60; ++n) {
        draw_after(n);
        const int r = kvl::rand();
        // Reseeding and skipping n draws again rewinds the generator, so the verdict consumes the
        // very draw just read into r.
        draw_after(n);
        const int v = court_martial_verdict(3, 0);
        EXPECT_EQ(v, r * 30 / 32768 >= 6 ? kComInnocent : kComGuilty) << "draw " << n;
        (v == kComInnocent ? innocent : guilty) = true;
        draw_after(n);
        EXPECT_EQ(court_martial_verdict(8, 0), kComGuilty) << "above level 7 always guilty";
        // The generator still gives r, which shows that the certain verdict took no number from
        // the sequence.
        EXPECT_EQ(kvl::rand(), r) << "and without a draw";
    }
    EXPECT_TRUE(innocent && guilty);
    kvl::srand(5);
    // The largest draw, 32767, scales to 29, so a second argument of 30 cannot be met whatever the
    // seed.
    EXPECT_EQ(court_martial_verdict(0, 30), kComGuilty) << "r x 30 / 32768 never reaches 30";
}

// The 19 stands for the screen that opened the commlink. Pages that let the career go on return to
// it, those that end the commander's career give kFeExit, and the rest give -1, which names no
// screen.
TEST(CommlinkRules, TheExitRule) {
    for (int page : {kComLog, kComViolation, kComInnocent, kComStatus}) EXPECT_EQ(commlink_exit_screen(page, 19), 19);
    for (int page : {kComCommanderKilled, kComGuilty, kComCaptured, kComRetired})
        EXPECT_EQ(commlink_exit_screen(page, 19), kFeExit);
    for (int page : {kComPlayerKilled, kComScenarioDone, kComSizeWarning}) EXPECT_EQ(commlink_exit_screen(page, 19), -1);
}

class CommlinkScreenRun : public ScreenRun<CommlinkFiles> {
protected:
    // The base set-up runs first, because CommlinkFiles saves ReturnScreen there and this function
    // then overwrites it.
    void SetUp() override {
        ScreenRun::SetUp();
        ActiveScreen = kFeCommlink;
        ReturnScreen = kFeFlight;
        for (int s : {3, 4}) player_.GetSystemRecord(s).SetCondition(100);
    }
};

// The log holds 400 records of 91 bytes with their NUL, 36400 in all, which is over the warning's
// limit. Answering YES replaces it with a fresh log of two records, the date header and a blank.
TEST_F(CommlinkScreenRun, ALargeLogWarnsAndYesLeavesOnlyTheDateHeader) {
    write_file("save/player.log", log_bytes(std::vector<std::string>(400, std::string(90, 'q'))));
    // The warning's YES is centred at row 210, column 290.
    click(216, 290);
    CommlinkRequest = "";
    EXPECT_EQ(CommlinkScreen(), kFeFlight);
    EXPECT_EQ(commlink_page(), kComLog) << "YES shows the fresh log";
    EXPECT_EQ(log_now(), (std::vector<std::string>{date_header(), " "}));
    EXPECT_TRUE(CommlinkRequest.empty());
}

// Thirty records of six bytes make 180 bytes, well under the limit, so the screen must neither
// warn nor rewrite the file.
TEST_F(CommlinkScreenRun, ASmallLogShowsTheLogAndNoWarning) {
    write_file("save/player.log", log_bytes(std::vector<std::string>(30, "entry")));
    EXPECT_EQ(CommlinkScreen(), kFeFlight);
    EXPECT_EQ(commlink_page(), kComLog);
    EXPECT_EQ(log_now().size(), 30u) << "the log is left alone";
}

// Even a log this small is cleared, since the request C skips the size check's question; no click
// on YES is needed.
TEST_F(CommlinkScreenRun, TheClearRequestDeletesTheLogAtOnce) {
    write_file("save/player.log", log_bytes({"old", "entries"}));
    CommlinkRequest = "C";
    EXPECT_EQ(CommlinkScreen(), kFeFlight);
    EXPECT_EQ(log_now(), (std::vector<std::string>{date_header(), " "}));
}

// In the default game type, leaving the killed page ends the whole flight: the screen returns 0
// and passes the outcome on through FlightState and ActiveScreen.
TEST_F(CommlinkScreenRun, AfterTheCommanderIsKilledTheFlightEnds) {
    CommlinkRequest = "K";
    click(445, 100);  // the exit button
    EXPECT_EQ(CommlinkScreen(), 0);
    EXPECT_EQ(FlightState, 2);
    EXPECT_EQ(ActiveScreen, kFeExit);
    EXPECT_EQ(player_.Status, 2);
}

// The exit rule gives -1 for this page, and the screen then returns to the caller's screen with
// FlightState untouched, unlike the commander's death above.
TEST_F(CommlinkScreenRun, AfterThePlayerIsKilledInGameTypeTwoTheScreenReturns) {
    player_.GameType = 2;
    CommlinkRequest = "D";
    click(445, 100);
    EXPECT_EQ(CommlinkScreen(), kFeFlight);
    EXPECT_EQ(FlightState, keep_flight_);
    EXPECT_EQ(commlink_page(), kComPlayerKilled);
}

// The exception from the request lookup must pass through the screen uncaught, so the program can
// end with its exit code.
TEST_F(CommlinkScreenRun, AnInvalidRequestIsFatal) {
    CommlinkRequest = "Q";
    EXPECT_THROW(CommlinkScreen(), GameExit);
}

}  // namespace
}  // namespace fetest
