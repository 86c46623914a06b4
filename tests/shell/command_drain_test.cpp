// The flight loop's drain of the player record's command list: every queued crew report becomes
// one crew message and one "msg:" line of the game log, in the order posted.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/game_log.h"
#include "player/datatables.h"
#include "player/player.h"
#include "shell/mainloop.h"
#include "support/support.h"

namespace {

// Reads back through the stream the log was written to, so the flush and rewind must come first: C
// forbids going straight from writing to reading on one stream.
std::string log_text(FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

using testsupport::count_of;

TEST(CommandDrain, EachPostedEntryGivesOneCrewMessageAndItsLogLine) {
    const MessageTable saved = data_tables().messages;
    // Blank entries replace the whole table, so only the three set below carry text and the
    // expected lines rest on no loaded data.
    data_tables().messages.assign(TOTAL_MESSAGES, {});
    data_tables().messages[164] = {"FIRST OFFICER AT THE BRIDGE", "SFXV164"};
    data_tables().messages[389] = {"FIGHTER BAYS", "SFXV389"};
    data_tables().messages[439] = {"%s IS DAMAGED", "SFXV439"};
    PlayerRecord p;
    PlayerRecord* const before = gamer;
    gamer = &p;
    FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    game_log_set(log, 1);

    command_list_drain();  // nothing queued, nothing said
    p.PostCommand(2, 164);
    p.PostCommandPair(1, 389, 439);
    command_list_drain();
    // The second drain must find the list empty; if entries outlived the first, the counts below
    // would be 4 instead of 2.
    command_list_drain();
    const std::string text = log_text(log);
    game_log_set(nullptr, 0);
    std::fclose(log);
    // The record is a local of this test, so the global has to let go of it before the function
    // returns.
    gamer = before;
    data_tables().messages = saved;

    EXPECT_EQ(p.RewindCommandList(), 0);
    EXPECT_EQ(count_of(text, "msg:"), 2u) << text;
    EXPECT_EQ(count_of(text, "crew message"), 2u) << text;
    const size_t first = text.find("msg:2:FIRST OFFICER AT THE BRIDGE:SFXV164::\n");
    // A pair makes one message: entry 389's text fills the %s of entry 439, and both sound names
    // follow. The single post above leaves the second sound field empty, hence its double colon.
    const size_t second = text.find("msg:1:FIGHTER BAYS IS DAMAGED:SFXV389:SFXV439:\n");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second) << "spoken in the order posted";
    EXPECT_NE(text.find("crew message 2: FIRST OFFICER AT THE BRIDGE"), std::string::npos) << text;
}

}  // namespace
