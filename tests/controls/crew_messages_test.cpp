// The crew message queue: voice names, timing, question insertion, channels, slots, the message
// log, retirement and the strip drawing on the Null device.
#include "controls/crew_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/view_state.h"
#include "hud/g2d.h"
#include "hud/hud_fixture.h"
#include "controls/info.h"
#include "player/assetmgr.h"
#include "player/crew_classes.h"
#include "player/datatables.h"
#include "player/player.h"
#include "world/fleet_craft.h"

namespace {

// Posts crew messages and steps the strip frame by frame, with the voice, log, communication and
// text outputs replaced by recorders, so the tests can check what would be heard, logged and
// drawn. A posted message enters its channel's queue; the one shown there passes an opening wait,
// counts down by the frame time and is then retired into the log. Messages, clock and options are
// globals, so the fixture resets them before each test and frees the queues afterwards. A second
// fixture adds a small crew and checks the status column through the same text recorder.
struct Voice {
    std::string first, second;
    float volume;
};
struct Text {
    std::string text;
    int x, y, flags, font, colour;
};
std::vector<Voice> g_voices;
std::vector<std::pair<std::string, std::string>> g_log;
std::vector<Text> g_texts;
bool g_comms = true;

class CrewMessagesTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // Makes every file request through this reader come back empty, so the tests do not depend
        // on game data.
        resource_file_reader_set([](const char*, size_t*) -> const uint8_t* { return nullptr; });
        crew_messages_free();
        g_voices.clear();
        g_log.clear();
        g_texts.clear();
        g_comms = true;
        CrewMessageOutputs& o = crew_message_outputs();
        // Either voice name may be null, and a std::string must not be built from a null pointer,
        // so null is recorded as an empty name.
        o.voice = [](const char* a, const char* b, float v) { g_voices.push_back({a ? a : "", b ? b : "", v}); };
        o.log = [](const char* s, const char* t) { g_log.emplace_back(s, t); };
        o.comms = [] { return g_comms; };
        o.text = [](const char* t, int x, int y, int f, int font, int c) { g_texts.push_back({t, x, y, f, font, c}); };
        saved_screen = ActiveScreen;
        ActiveScreen = kScreenFlight;
        ViewState = 0;
        MessageDelay = 5;
        MessageLines = 8;
        MessageIcons = 8;
        // Each update takes 100 off a running message's time; the counts in the timing test rest
        // on this value.
        Clock.frame_time = 100;
        Clock.blink400 = 1;
        PlayerCraft = nullptr;
    }
    void TearDown() override {
        crew_messages_free();
        crew_message_outputs_reset();
        ActiveScreen = saved_screen;
        Clock.blink400 = 0;
        HudTest::TearDown();
    }
    static void Frame() { crew_messages_draw_strip(); }
    // Walks the linked list from the head, so the result is in showing order, with the shown
    // message first.
    static std::vector<std::string> Queue(int channel) {
        std::vector<std::string> out;
        for (CrewMessage* m = MessageQueue[channel]; m; m = m->next) out.push_back(m->text);
        return out;
    }
    uint16_t saved_screen = 0;
};

// The name is cut at its first dot and given ".WAV", so ABC.DEF.WAV becomes ABC.WAV. The result
// may have at most 39 characters: 35 + 4 = 39 is kept, 36 + 4 = 40 is dropped. A dropped second
// voice leaves the first one in place.
TEST_F(CrewMessagesTest, VoiceNamesEndInWavAndLongOnesAreSkipped) {
    const std::string n35(35, 'B'), n36(36, 'C'), n40(40, 'D');
    struct Case {
        std::string in;
        bool null;
        std::string stored;
    } const cases[] = {
        {"ABC.DEF.WAV", false, "ABC.WAV"},
        {"ABC", false, "ABC.WAV"},
        {"zqv88dto.wav", false, "zqv88dto.WAV"},
        {n35, false, n35 + ".WAV"},  // 39 characters: kept
        {n36, false, ""},            // 40 with ".WAV": skipped
        {n40, false, ""},            // 40 given: skipped
        {"", true, ""},
    };
    for (const Case& c : cases) {
        crew_messages_free();
        crew_message_post(0, "x", "FIRST", c.null ? nullptr : c.in.c_str(), 500, 15, 0);
        ASSERT_NE(MessageQueue[0], nullptr);
        EXPECT_EQ(MessageQueue[0]->voiceFile[0], "FIRST.WAV");
        EXPECT_EQ(MessageQueue[0]->voiceFile[1], c.stored) << c.in;
    }
}

// Bytes below the blank are removed, as the line feed and \x01 show, but \x7F and the accented
// \xE9 stay, so the filter must not treat high bytes as negative characters.
TEST_F(CrewMessagesTest, TextDropsControlCharactersAndKeepsHighBytes) {
    crew_message_post(0, "Line\n\x01one \xE9t\xE9\x7F", nullptr, nullptr, 500, 15, 0);
    EXPECT_EQ(MessageQueue[0]->text, "Lineone \xE9t\xE9\x7F");
    const std::string long_name(60, 'N');
    ExternalSpeakerName = long_name.c_str();
    crew_message_post(500, "outside", nullptr, nullptr, 500, 15, 0);
    // Cleared at once because it points into a local string.
    ExternalSpeakerName = nullptr;
    EXPECT_EQ(MessageQueue[0]->next->speakerName, std::string(43, 'N')) << "names are cut at 43 characters";
}

// A duration of 500 becomes 3750 units of time, 7.5 for each. At 100 a frame the message has four
// waiting updates, one that leaves 3650, 37 more that end at -50, and then seven before it is
// retired.
TEST_F(CrewMessagesTest, TimingFromPostingToRetirement) {
    crew_message_post(0, "report", "ONE.WAV", "TWO", 500, 15, 0);
    CrewMessage* m = MessageShown[0];
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->timeLeft, 3750);
    EXPECT_EQ(m->phase, 4);
    Frame();
    ASSERT_EQ(g_voices.size(), 1u) << "the voices start on the first update";
    EXPECT_EQ(g_voices[0].first, "ONE.WAV");
    EXPECT_EQ(g_voices[0].second, "TWO.WAV");
    EXPECT_FLOAT_EQ(g_voices[0].volume, 0.935f);
    for (int i = 2; i <= 4; ++i) Frame();
    EXPECT_EQ(m->timeLeft, 3750) << "no counting during the first four updates";
    Frame();
    EXPECT_EQ(m->timeLeft, 3650) << "counting starts with the fifth";
    int updates = 0;
    while (m->timeLeft >= 0) Frame(), ++updates;
    EXPECT_EQ(updates, 37);
    for (int i = 1; i <= 6; ++i) {
        Frame();
        ASSERT_EQ(MessageShown[0], m) << "still there after " << i << " updates";
    }
    Frame();
    // The message has left the queue by now, so m must not be read any more; the checks look only
    // at the channel's pointers.
    EXPECT_EQ(MessageShown[0], nullptr) << "retired on the seventh update after running out";
    EXPECT_EQ(MessageQueue[0], nullptr);
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0].second, "report");
    EXPECT_EQ(MessageLog[0], "report");
    EXPECT_EQ(g_voices.size(), 1u) << "voices play once";
}

// A question with no duration jumps the queue, but not past the message being shown or the
// messages of its own speaker that follow it. Here it passes only "five", since the two messages
// from speaker 0 stand right behind the head.
TEST_F(CrewMessagesTest, QuestionGoesBehindTheHeadAndItsSpeakersRun) {
    crew_message_post(3, "from 3", nullptr, nullptr, 500, 15, 0);  // officer: dropped (nobody aboard)
    crew_message_post(-3, "head", nullptr, nullptr, 500, 15, 0);
    crew_message_post(0, "zero a", nullptr, nullptr, 500, 15, 0);
    crew_message_post(0, "zero b", nullptr, nullptr, 500, 15, 0);
    crew_message_post(-5, "five", nullptr, nullptr, 500, 15, 0);
    crew_message_post(0, "question", nullptr, nullptr, 0, 15, 1);
    EXPECT_EQ(Queue(0), (std::vector<std::string>{"head", "zero a", "zero b", "question", "five"}));
    // A timed message, or one without a question kind, goes to the tail.
    crew_message_post(0, "notice", nullptr, nullptr, 0, 15, 0);
    EXPECT_EQ(Queue(0).back(), "notice");
    // Into an empty channel: it is the head and shown.
    crew_messages_free();
    crew_message_post(0, "alone", nullptr, nullptr, 0, 15, 1);
    EXPECT_EQ(MessageShown[0], MessageQueue[0]);
}

// The kind is published on the fifth update, once the opening wait is over, and not when the
// question is posted. With a duration of 0 the time stays at 0 instead of running negative, so the
// question is not retired.
TEST_F(CrewMessagesTest, WaitingQuestionPublishesItsKindUntilAnswered) {
    crew_message_post(0, "quit?", "BEEP12.WAV", nullptr, 0, 15 + 0x100, 1);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(PendingQuestion, 0);
    Frame();
    EXPECT_EQ(PendingQuestion, 1);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_NE(MessageShown[0], nullptr) << "a question waits";
    EXPECT_EQ(MessageShown[0]->timeLeft, 0);
}

TEST_F(CrewMessagesTest, BlinkingQuestionDrawnOnlyOnBlinkOnFrames) {
    // The 0x100 added to the colour asks for blinking and is taken off again before drawing, which
    // is why the recorded colour is 15.
    crew_message_post(0, "quit?", nullptr, nullptr, 0, 15 + 0x100, 1);
    // Gets past the opening wait first; otherwise the missing text below could not be put down to
    // the blink phase.
    for (int i = 0; i < 5; ++i) Frame();
    auto drawn = [] {
        for (const Text& t : g_texts)
            if (t.text == "quit?") return true;
        return false;
    };
    g_texts.clear();
    Clock.blink400 = 0;
    Frame();
    EXPECT_FALSE(drawn());
    Clock.blink400 = 1;
    Frame();
    ASSERT_TRUE(drawn());
    // A reference into the recorder's vector: it holds only until the next Frame adds texts or the
    // vector is cleared.
    const Text& t = g_texts.back();
    EXPECT_EQ(t.flags, 9);
    EXPECT_EQ(t.colour, 15);
    EXPECT_EQ(t.x, 319) << "centred on the strip";
}

// Lines are numbered from 0 and shared by all channels. With MessageLines at 2 the slots are 0 and
// 1, so the third shown message gets 2, the limit itself, which marks it as having no line.
TEST_F(CrewMessagesTest, LinesTakeFreeSlotsAndMoveDownTwelveUnits) {
    // Pilot speakers without a fighter seat post on channel 0; each channel shows one message.
    crew_message_post(0, "first", nullptr, nullptr, 500, 15, 0);
    crew_message_post(0, "second", nullptr, nullptr, 500, 15, 0);
    Frame();
    EXPECT_EQ(MessageQueue[0]->lineSlot, 0);
    EXPECT_EQ(MessageQueue[0]->next->lineSlot, -1) << "only the shown message takes a line";
    MessageLines = 2;
    // A fake second channel message shows the next free line and its offset.
    auto* other = new CrewMessage;
    other->text = "other";
    // Phase 0 skips the opening wait, so the message is drawn on its first update.
    other->phase = 0;
    other->timeLeft = 5000;
    // A message has to be both the queue's head and the shown one, as posting would have left it.
    // From here it belongs to the channel, and the test does not delete it.
    MessageQueue[9] = MessageShown[9] = other;
    g_texts.clear();
    Frame();
    EXPECT_EQ(other->lineSlot, 1);
    int first_y = -1, other_y = -1;
    for (const Text& t : g_texts) {
        if (t.text == "first") first_y = t.y;
        if (t.text == "other") other_y = t.y;
    }
    EXPECT_EQ(other_y - first_y, 12);
    // With no line free a message takes the limit and is not drawn.
    auto* third = new CrewMessage;
    third->text = "third";
    third->phase = 0;
    third->timeLeft = 5000;
    MessageQueue[10] = MessageShown[10] = third;
    g_texts.clear();
    Frame();
    EXPECT_EQ(third->lineSlot, 2);
    for (const Text& t : g_texts) EXPECT_NE(t.text, "third");
}

TEST_F(CrewMessagesTest, MalfunctionWithoutCommunicationHidesWaitingTexts) {
    g_comms = false;
    crew_message_post(0, "timed", nullptr, nullptr, 500, 15, 0);
    for (int i = 0; i < 5; ++i) Frame();
    bool malfunction = false, timed = false;
    int malfunction_y = -1, timed_y = -1;
    for (const Text& t : g_texts) {
        // The warning is recognised by its font and colour, not by its words, so the check does
        // not depend on the text.
        if (t.font == 1 && t.colour == 4) malfunction = true, malfunction_y = t.y;
        if (t.text == "timed") timed = true, timed_y = t.y;
    }
    EXPECT_TRUE(malfunction);
    EXPECT_TRUE(timed) << "timed messages still show";
    EXPECT_EQ(timed_y - malfunction_y, 12) << "the message shows on the line below MALFUNCTION, not over it";
    // With communication back the message takes the strip's middle again.
    g_comms = true;
    g_texts.clear();
    Frame();
    // The height of the warning seen earlier serves as the reference: the message moves up those
    // 12 units once the warning is gone.
    for (const Text& t : g_texts) {
        EXPECT_FALSE(t.font == 1 && t.colour == 4) << "MALFUNCTION with communication";
        if (t.text == "timed") EXPECT_EQ(t.y, malfunction_y);
    }
}

// On foot a career without a command craft in the world (the marines) hears its messages by the
// suit's radio alone: the strip shows a timed message in its middle and a waiting notice, and no
// MALFUNCTION, though the suit has no power store.
TEST_F(CrewMessagesTest, OnFootWithoutACommandCraftTheStripShowsTheMessages) {
    // Fresh records leave the command craft without a region, which is the case wanted here; the
    // person in the alter ego slot then becomes the player's craft.
    fleet_craft_records_init();
    FleetCraftRecord& person = fleet_craft(kSlotAlterEgo);
    person.is_person = 1;
    ASSERT_EQ(fleet_craft(kSlotCommandCraft).region, nullptr);
    PlayerCraft = &person;
    // Restores every output, so the recorders have to be installed again afterwards. The
    // communication output is left alone on purpose, as it is the one under test.
    crew_message_outputs_defaults();  // the game's own communication check
    CrewMessageOutputs& o = crew_message_outputs();
    o.voice = [](const char*, const char*, float) {};
    o.log = [](const char* s, const char* t) { g_log.emplace_back(s, t); };
    o.text = [](const char* t, int x, int y, int f, int font, int c) { g_texts.push_back({t, x, y, f, font, c}); };
    struct Case {
        const char* text;
        int32_t duration;  // 0: a notice that waits
    };
    // Both kinds are tried because a message with a time and one that waits at 0 could be treated
    // differently when communication fails. The queue is freed between them so that the second is
    // shown at once.
    for (const Case c : {Case{"timed", 500}, Case{"notice", 0}}) {
        crew_messages_free();
        g_texts.clear();
        crew_message_post(0, c.text, nullptr, nullptr, c.duration, 15, 0);
        for (int i = 0; i < 5; ++i) Frame();
        int shown = 0;
        for (const Text& t : g_texts) {
            EXPECT_FALSE(t.font == 1 && t.colour == 4) << "MALFUNCTION on foot: " << c.text;
            if (t.text == c.text) {
                ++shown;
                EXPECT_EQ(t.y, hud_scale_y(12) / 2) << "the strip's middle line";
            }
        }
        EXPECT_GT(shown, 0) << c.text;
    }
    crew_messages_free();
    // The craft pointer is cleared before the records are set up anew, so it does not go on naming
    // a slot that no longer holds the person.
    PlayerCraft = nullptr;
    fleet_craft_records_init();
}

TEST_F(CrewMessagesTest, LogKeepsTheLastFifteen) {
    for (int i = 1; i <= 16; ++i) message_log_add("line " + std::to_string(i));
    EXPECT_EQ(MessageLog.front(), "line 2") << "the oldest is dropped";
    EXPECT_EQ(MessageLog.back(), "line 16");
    crew_messages_free();
    for (const std::string& s : MessageLog) EXPECT_TRUE(s.empty());
}

// Away from the flight screen channel 0 stands still with its phase at 4, while channel 9 goes
// from 4 to 3 in the same update. Neither draws any text.
TEST_F(CrewMessagesTest, OutsideFlightOnlyTheCrewChannelsRun) {
    crew_message_post(0, "common", nullptr, nullptr, 500, 15, 0);
    auto* crew = new CrewMessage;
    crew->text = "crew";
    MessageQueue[9] = MessageShown[9] = crew;
    ActiveScreen = 17;
    crew_messages_draw(0, -1, 0, -1);
    EXPECT_EQ(MessageShown[0]->phase, 4) << "channel 0 waits for the flight";
    EXPECT_EQ(crew->phase, 3);
    EXPECT_TRUE(g_texts.empty());
}

// Portrait lookup ignores case, and several files may share a code, as both commander pictures
// give 0. An unknown or null file gives 0 too, so a caller cannot tell it from the commander by
// the result alone.
TEST_F(CrewMessagesTest, SpeakerTables) {
    struct Case {
        int code;
        const char* portrait;
    } const cases[] = {{1, "CE.BMP"},        {8, "TO.BMP"},           {9, "SCORPION.BMP"},
                       {16, "STARFIRE.BMP"}, {-20, "PILOT.BMP"},      {17, "SENGINEER.BMP"},
                       {56, "FENGINEER.BMP"}, {57, "MEDIC.BMP"},      {86, "MARINE_EFORCE.BMP"},
                       {116, "MARINE_INFANTRY.BMP"}, {0, "mcmdr.bmp"}};
    for (const Case& c : cases) EXPECT_STREQ(speaker_portrait(c.code), c.portrait) << c.code;
    EXPECT_EQ(speaker_portrait(117), nullptr);
    EXPECT_STREQ(speaker_name(-20), "");
    EXPECT_STREQ(speaker_name(9), "Scorpion");
    EXPECT_STREQ(pilot_voice_code(5), "RG");
    EXPECT_STREQ(pilot_voice_code(8), "");
    struct Find {
        const char* file;
        int code;
    } const finds[] = {{"fcmdr.bmp", 0}, {"MCMDR.BMP", 0}, {"flo.bmp", 2}, {"Rogue.BMP", 14},
                       {"PILOT.BMP", -20}, {"CHAR01.BMP", -1}, {"NOBODY.BMP", 0}, {nullptr, 0}};
    for (const Find& f : finds) EXPECT_EQ(portrait_find(f.file), f.code) << (f.file ? f.file : "null");
}

// The result tells whether the slot is one for a pilot, not whether anything was said: slots 0 and
// 17 give 0, while slot 3 gives 1 even when aboard or handed a malformed list. That the queue
// stays empty is checked separately.
TEST_F(CrewMessagesTest, PilotAndMarineMessagesNeedACrewOutInSpace) {
    fleet_craft_records_init();
    EXPECT_EQ(pilot_voice_message(0, "1,2"), 0);
    EXPECT_EQ(pilot_voice_message(17, "1,2"), 0);
    EXPECT_EQ(pilot_voice_message(3, "1,2"), 1) << "a fighter aboard says nothing";
    fleet_craft(3).in_service = kCraftOut;
    for (const char* spec : {"1,2", "0,2", "4,0", "x", "", "7,-1"}) EXPECT_EQ(pilot_voice_message(3, spec), 1) << spec;
    EXPECT_EQ(MessageQueue[0], nullptr) << "nobody is seated: nothing is posted";
    EXPECT_EQ(marine_find(5), -1);
    EXPECT_EQ(marine_voice_message(20, "3,1"), 0);
    fleet_craft_records_init();
}

// The crew status column over a new career's crew (the player, officers and eight pilots).
class CrewColumnTest : public CrewMessagesTest {
protected:
    // The class text has to be parsed before the record is set up, since the record finds its crew
    // through the asset class TESTER. The shared item and system tables are saved and replaced by
    // blank rows of full size, so indexing them stays within bounds.
    void SetUp() override {
        CrewMessagesTest::SetUp();
        asset_manager().ParseClasses(R"(
CLASS
{
    ASSET     { CARRIER, test carrier, TESTER, tester.3d, 1 }
    POWER     { main life support, 30, 10 }
    CREW      { Officer, 8, 8, CE, FO, CMO, NO, CO, MO, RE, TO }
    CREW      { Pilot, 8, 8, Scorpion, Nightwing, Hellraiser, Roamer, Lace, Rogue, Shadow, Starfire }
    CREW      { Guest, 0, 40 }
}
)");
        saved_items = data_tables().items;
        saved_rows = data_tables().systems;
        data_tables().items.assign(kItemCount, ItemRecord{});
        data_tables().systems.assign(kSystemRows, SystemIndexRow{});
        gamer = &record;
        record.AssetModel = "tester.3d";
        record.AssetClass = "TESTER";
        record.SetupNewPlayer(0);
        record.Name = "Hale";
        record.Experience = 321;
        PortraitPanelDrawn = false;
    }
    // The record is a member of this fixture, so the global pointer to it is cleared first. The
    // base fixture is torn down last, the reverse of the setup.
    void TearDown() override {
        gamer = nullptr;
        data_tables().items = saved_items;
        data_tables().systems = saved_rows;
        asset_manager().Clear();
        PortraitPanelDrawn = false;
        CrewMessagesTest::TearDown();
    }
    static std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (const Text& t : g_texts) out.push_back(t.text);
        return out;
    }
    PlayerRecord record;
    std::vector<ItemRecord> saved_items;
    std::vector<SystemIndexRow> saved_rows;
};

TEST_F(CrewColumnTest, ThePlayersColumnShowsExperienceAndTheRankCaption) {
    crew_portrait_draw(0, 0);
    std::vector<std::string> want = {"LF", "FF", "AI", "EP", "321"};
    // Which rows appear depends on the member's type: the five ratings and counts from DF on are
    // expected only if the player's entry is a pilot.
    if (dynamic_cast<const PilotMember*>(record.GetCrewMember(0))) want.insert(want.end(), {"DF", "BA", "CM", "0", "CK", "0"});
    want.push_back(std::string(rank_title()) + " Hale");
    EXPECT_EQ(Texts(), want);
    EXPECT_TRUE(PortraitPanelDrawn);
    EXPECT_EQ(g_texts.front().x, 60);   // 640 x 480: units are pixels
    EXPECT_EQ(g_texts.front().y, 40);
    // The caption keeps its place under the portrait unless the rows reach it: then it goes under
    // the last row, never over a label (a long name would cover CK).
    int rows_end = 40;
    for (const Text& t : g_texts)
        if (t.x == 60) rows_end = std::max(rows_end, t.y + 8);
    EXPECT_EQ(g_texts.back().y, std::max(99, rows_end));
}

TEST_F(CrewColumnTest, APilotsColumnShowsRatingsAndCountsInTheSecondColumn) {
    // Index 0 is the player and the eight officers take 1 to 8, so 9 is the first pilot in the
    // class text, Scorpion.
    auto* pilot = dynamic_cast<PilotMember*>(record.GetCrewMember(9));
    ASSERT_NE(pilot, nullptr);
    pilot->CountCM = 3;
    pilot->CountCK = 12;
    crew_portrait_draw(9, 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"LF", "FF", "AI", "DF", "BA", "CM", "3", "CK", "12", "SCORPION"}));
    // The second column lies 130 units to the right of the first, whose labels start at 60. A
    // pilot has no EP row, so there are seven rows and not eight.
    EXPECT_EQ(g_texts.front().x, 190);
    EXPECT_EQ(g_texts[1].y, 48);  // one row of 8 units lower
    EXPECT_EQ(g_texts.back().x, 131);
    EXPECT_EQ(g_texts.back().y, 99);  // seven rows end at 96: the caption keeps its place
}

// The player's column at the sizes a game runs at: whatever the scale, the caption lies below every
// label's row, so a long name never covers the CK row.
TEST_F(CrewColumnTest, ThePlayersCaptionNeverCoversARow) {
    gamer->Name = "Alexandrina Montgomery-Vasquez";
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{800, 600}, std::pair{1024, 768}}) {
        Start(width, height);
        g_texts.clear();
        crew_portrait_draw(0, 0);
        ASSERT_FALSE(g_texts.empty());
        // Relies on the caption being the last text drawn for the column.
        const Text& caption = g_texts.back();
        ASSERT_NE(caption.text.find("Montgomery"), std::string::npos);
        int rows = 0;
        for (const Text& t : g_texts) rows += t.x == hud_scale_x(60) ? 1 : 0;
        EXPECT_EQ(rows, 8) << "the player's rows LF FF AI EP DF BA CM CK";
        // Eight rows give 40 + 64 = 104 units. The bound is scaled as one sum, because scaling the
        // start and the rows apart could round differently.
        EXPECT_GE(caption.y, hud_scale_y(40 + 8 * rows)) << width << ": the caption covers the last row";
    }
}

// Covers two slots emptied on purpose and two indexes outside the crew, one too high and one
// negative. The panel flag must stay false too, so an empty slot leaves no frame behind, and the
// last part repeats the call with no player record at all.
TEST_F(CrewColumnTest, NobodyDrawsNothing) {
    record.VacateGuest(117);
    record.VacateCrewSlot(236);
    for (int index : {117, 236, 300, -1}) {
        crew_portrait_draw(index, 0);  // an empty guest and intruder slot, outside
        EXPECT_TRUE(g_texts.empty()) << index;
        g_texts.clear();
    }
    EXPECT_FALSE(PortraitPanelDrawn);
    gamer = nullptr;
    crew_portrait_draw(0, 0);
    EXPECT_TRUE(g_texts.empty());
}

}  // namespace
