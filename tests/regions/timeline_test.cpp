// The scenario timeline (stages, arrival in the theatre, reminders, skip) and the HQ log.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/flight_state.h"
#include "core/data_error.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "player/player.h"
#include "player/setup_paths.h"
#include "regions/mission.h"
#include "regions/region.h"
#include "regions/script_code.h"
#include "regions/timeline.h"
#include "support/support.h"
#include "world/dynamic.h"

namespace {

// Runs the scenario timeline with a listener object whose script answers a user event by saying
// that event's number, so the stage changes can be read back from the game log. SetUp builds one
// timeline entry, assembles the listener's script and hangs the listener in the live region list;
// a test then loads entries_, steps the timeline by game minute and frame time, and compares
// stage, due minute and signalled events. The log, its read position and the listener are shared
// by the helpers, and TearDown clears the global pointers to them before the fixture is destroyed.
class Timeline : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = std::tmpfile();
        game_log_set(log_, 1);
        AcmTimelineEntry e;
        e.scenario = 3;
        e.theatre = 4;
        e.start_event = 20;
        e.arrival_event = 21;
        e.end_event = 22;
        e.reminder_event = 23;
        e.start_delay = 10;
        e.arrival_delay = 5;
        e.end_delay = 7;
        entries_.push_back(e);
        // A live craft answers user events 20 to 23 and 30 with the event's number as text (the
        // signals are read back from its "broadcast" log lines).
        std::vector<ScriptLine> lines{{1, "scenario 0"}};
        const int events[] = {20, 21, 22, 23, 30};
        for (int i = 0; i < 5; ++i) {
            lines.push_back({2, "on user_event " + std::to_string(events[i])});
            // The text index is i + 1 because string 0 is the empty one: event 20 says string 1,
            // "20", and event 30 says string 5, "30". The order of events[] must therefore match
            // the strings set below.
            lines.push_back({3, "say 0 " + std::to_string(i + 1) + " 0"});
        }
        lines.push_back({4, "end"});
        int line = 0;
        std::string error;
        ASSERT_TRUE(script_assemble(lines, ScriptNames{}, listener_.script, line, error)) << error;
        listener_.script.push_back(kScriptEnd);
        // The length leaves out the end marker just pushed, hence size - 1.
        listener_.script_length = static_cast<int16_t>(listener_.script.size() - 1);
        listener_.flags = kFlagRegionObject | kFlagDynamic;
        region_record_clear(listeners_);
        region_object_insert(listeners_, &listener_, nullptr);
        region_live_head() = &listeners_;
        script_strings_set({"", "20", "21", "22", "23", "30"});
    }
    void TearDown() override {
        region_live_head() = nullptr;
        // The listener is a member of the fixture, so the list is simply emptied; nothing is freed
        // here.
        listeners_.objects = listeners_.objects_tail = nullptr;
        script_strings_free();
        acm_timeline_free();
        PlayerCraft = nullptr;
        game_log_set(nullptr, 0);
        std::fclose(log_);
    }
    // The user events signalled since the last call, in order.
    std::vector<int> signalled() {
        // The log is written and read through one stream, and C requires a flush or a seek when
        // changing from writing to reading.
        std::fflush(log_);
        std::vector<int> out;
        std::fseek(log_, read_at_, SEEK_SET);
        char line[256];
        while (std::fgets(line, sizeof line, log_)) {
            int n = 0;
            if (std::sscanf(line, "broadcast 0,%d,", &n) == 1) out.push_back(n);
        }
        read_at_ = std::ftell(log_);
        // Back to the end, so that the next log line is appended; this seek also allows the change
        // from reading to writing.
        std::fseek(log_, 0, SEEK_END);
        return out;
    }
    AcmTimelineState& s() { return acm_timeline(); }

    FILE* log_ = nullptr;
    long read_at_ = 0;
    RegionRecord listeners_;
    DynamicObject listener_;
    std::vector<AcmTimelineEntry> entries_;
};

TEST_F(Timeline, OneEntryRunsItsStagesAndStaysAtTheEnd) {
    acm_timeline_set(entries_);
    acm_timeline_step(1000, 40);  // the first step fixes the start a minute on
    EXPECT_EQ(s().stage, kAcmNotStarted);
    EXPECT_EQ(s().due, 1001);
    EXPECT_EQ(acm_scenario_number(), 3);
    acm_timeline_step(1001, 40);
    EXPECT_EQ(s().stage, kAcmStarted);
    // Each due minute is the minute of the step plus the entry's delay for that stage: 1001 + 10 =
    // 1011, then 1011 + 5 = 1016, then 1016 + 7 = 1023.
    EXPECT_EQ(s().due, 1011);
    EXPECT_EQ(signalled(), (std::vector<int>{20}));
    acm_timeline_step(1010, 40);
    EXPECT_EQ(s().stage, kAcmStarted);
    acm_timeline_step(1011, 40);
    EXPECT_EQ(s().stage, kAcmArrival);
    EXPECT_EQ(s().due, 1016);
    acm_timeline_step(1016, 40);
    EXPECT_EQ(s().stage, kAcmEnd);
    EXPECT_EQ(s().due, 1023);
    // Minute 1023 reaches the due time, but no entry follows, so the stage must hold however often
    // it is stepped.
    for (int32_t now = 1023; now < 1030; ++now) acm_timeline_step(now, 40);
    EXPECT_EQ(s().stage, kAcmEnd);
    EXPECT_EQ(signalled(), (std::vector<int>{21, 22}));  // the end event once
}

TEST_F(Timeline, TheNextEntryStartsAfterTheEndDelay) {
    AcmTimelineEntry second = entries_[0];
    second.scenario = 4;
    second.start_event = 30;
    entries_.push_back(second);
    acm_timeline_set(entries_);
    // At 1023 the second entry goes straight to its started stage and signals 30 in the same step,
    // with no extra minute of waiting as the first entry had.
    for (int32_t now : {1000, 1001, 1011, 1016, 1023}) acm_timeline_step(now, 40);
    EXPECT_EQ(s().current, 1);
    EXPECT_EQ(s().stage, kAcmStarted);
    EXPECT_EQ(acm_scenario_number(), 4);
    EXPECT_EQ(signalled(), (std::vector<int>{20, 21, 22, 30}));
}

TEST_F(Timeline, ArrivingInTheTheatreDuringTheStartStageMovesOnAtTheNextFrame) {
    acm_timeline_set(entries_);
    acm_timeline_step(1000, 40);
    acm_timeline_step(1001, 40);
    RegionRecord theatre;
    region_record_clear(theatre);
    // Matches the entry's theatre, 4, which is how the craft counts as having arrived.
    theatre.index = 4;
    DynamicObject craft;
    craft.region = &theatre;
    PlayerCraft = &craft;
    acm_timeline_step(1002, 40);
    EXPECT_EQ(s().stage, kAcmStarted);
    // Arrival only clears the due minute, well before 1011; the stage changes on the following
    // step, even within the same game minute.
    EXPECT_EQ(s().due, 0);
    acm_timeline_step(1002, 40);
    EXPECT_EQ(s().stage, kAcmArrival);
}

TEST_F(Timeline, RemindersEveryFiveSecondsOnlyWhileWaitingInArrivalOrEnd) {
    acm_timeline_set(entries_);
    acm_timeline_step(1000, 40);
    acm_timeline_step(1001, 40);
    for (int i = 0; i < 300; ++i) acm_timeline_step(1002, 40);  // 12 s in the start stage
    EXPECT_EQ(signalled(), (std::vector<int>{20}));
    acm_timeline_step(1011, 40);  // arrival
    // Drops the arrival event, 21, so that the next check sees reminders alone.
    signalled();
    // 300 frames of 40 ms make 12 s, so reminders fall at 5 s and 10 s. The minute stays at 1012,
    // below the due 1016, so the stage cannot move on meanwhile.
    for (int i = 0; i < 300; ++i) acm_timeline_step(1012, 40);
    EXPECT_EQ(signalled(), (std::vector<int>{23, 23}));
}

TEST_F(Timeline, ScriptActionsAndTheSkipKey) {
    acm_timeline_set(entries_);
    acm_timeline_step(1000, 40);
    acm_timeline_step(1001, 40);
    acm_timeline_next();  // only in the arrival stage
    EXPECT_EQ(s().due, 1011);
    acm_timeline_skip();  // not allowed: nothing changes
    EXPECT_EQ(s().stage, kAcmStarted);
    acm_timeline_skip_enable(1);
    // The skip takes no time argument, so the clock is set by hand, to a minute before the due
    // 1011: the move to arrival comes from the skip alone.
    Clock.game_minutes = 1002;
    acm_timeline_skip();
    EXPECT_EQ(s().stage, kAcmArrival);
    // One permission is good for one skip.
    EXPECT_EQ(s().skip_allowed, 0);
    acm_timeline_next();
    // In the arrival stage the action makes the entry due at minute 1, long past, so the next step
    // at 1003 ends it without waiting out the delay.
    EXPECT_EQ(s().due, 1);
    acm_timeline_step(1003, 40);
    EXPECT_EQ(s().stage, kAcmEnd);
    // Off with 1 and a player record: the timeline stops.
    PlayerRecord player;
    gamer = &player;
    acm_timeline_off(1);
    EXPECT_EQ(s().stage, kAcmOff);
    gamer = nullptr;
    signalled();
    acm_timeline_step(5000, 40);
    EXPECT_TRUE(signalled().empty());
}

TEST(HqLog, LinesEndInLineFeedsAndAMissingTextIsAnEmptyLine) {
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd(dir.path());
    {
        FILE* f = std::fopen("kvlsetup.ini", "w");
        std::fputs("[setup]\nhome=.\\\ncdrom=.\\\n", f);
        std::fclose(f);
    }
    ASSERT_EQ(setup_paths_load(), 0);
    std::filesystem::create_directory("save");
    PlayerRecord player;
    gamer = &player;
    script_strings_set({"", "First line.", "Second line."});
    // 1500 minutes are one day (1440) and one hour, hence the second day at 01:00 in the expected
    // text.
    Clock.game_minutes = 1500;
    // Index 9 lies beyond the three strings and must give an indented empty line, with the text
    // after it still written.
    const int16_t texts[] = {1, 9, 2};
    hq_log_append(texts);
    hq_log_append({});
    gamer = nullptr;
    script_strings_free();
    setup_paths_free();
    EXPECT_EQ(testsupport::read_file("save/player0.log"),
              "    01/02/3000 01:00 - SCRIPT_LOG_HQ\n    First line.\n    \n    Second line.\n \n"
              "    01/02/3000 01:00 - SCRIPT_LOG_HQ\n \n");
}

// The HQ log is a file of the player's: never written through a link that leads to no file (its
// target is not made) nor into a file made read-only (by its mode bits: the tests run as root).
// The file is named with the reason once, however many reports come.
TEST(HqLog, NeverWrittenThroughALinkToNothingNorIntoAReadOnlyFile) {
    struct Case {
        const char* what;
        bool link;
        const char* reason;
    };
    const Case cases[] = {
        {"a link to nothing, its folder there", true, "it is a link to ../outside/hq.log, which leads to no file"},
        {"a read-only file", false, "the file is read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        testsupport::ScopedCwd cwd(dir.path());
        testsupport::write_file(dir / "kvlsetup.ini", std::string("[setup]\nhome=.\\\ncdrom=.\\\n"));
        ASSERT_EQ(setup_paths_load(), 0);
        std::filesystem::create_directory("save");
        std::filesystem::create_directory("outside");
        if (c.link) {
            // A link's relative target is resolved from the link's own folder, so this one means
            // outside/hq.log. That folder exists, so an ordinary open for writing would create the
            // file.
            std::filesystem::create_symlink("../outside/hq.log", "save/player0.log");
        } else {
            testsupport::write_file(dir / "save/player0.log", "EARLIER\n");
            std::filesystem::permissions("save/player0.log", std::filesystem::perms::owner_read);
        }
        PlayerRecord player;
        gamer = &player;
        script_strings_set({"", "First line."});
        Clock.game_minutes = 1500;
        // Empties the notices left from before, so the count below covers this case only.
        notices_take();
        const int16_t texts[] = {1};
        hq_log_append(texts);
        // The second report must fail in the same way without adding a second notice.
        hq_log_append(texts);
        const std::vector<std::string> notices = notices_take();
        gamer = nullptr;
        script_strings_free();
        setup_paths_free();
        EXPECT_FALSE(std::filesystem::exists("outside/hq.log")) << "made through the link";
        if (!c.link) { EXPECT_EQ(testsupport::read_file("save/player0.log"), "EARLIER\n"); }
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0], std::string(".\\save\\player0.log: ") + c.reason + "; the HQ report of this run did not reach it");
    }
}

}  // namespace
