// Mission file sections without craft (wing generators, debris, timed events, timeline), the
// script text table, damaged files and the mission source compiler.
#include <gtest/gtest.h>

#include "core/frame_clock.h"
#include "core/game_exit.h"
#include "galaxy_fixture.h"
#include "platform/bytes.h"
#include "regions/connect.h"
#include "regions/events.h"
#include "regions/mission.h"
#include "regions/mission_source.h"
#include "regions/region.h"

using namespace galaxy_fixture;

namespace {

// Builds mission files, script text tables and mission source text in memory, parses or compiles
// them and checks the results. The bytes from mission_file_write() go through
// mission_world_parse(), which fills the shared region array and event queue, and through
// acm_timeline_parse(), which returns its result instead. The regions have to exist before a
// mission is parsed, and the queue has to be emptied between cases because loading adds to it.
// Damaged files must end in GameExit, mistakes in source text in std::runtime_error.
class MissionFile : public ::testing::Test {
protected:
    // sample() puts its generators in region 1 and its debris in region 2, so three regions are
    // needed, and region 2 gets a station for the debris to land on, read back at structures[1].
    void SetUp() override {
        auto g = graph({{}, {0}, {1}});
        g[2].structures.push_back(station(2));
        connect_parse(connect_file_write(g), "connect.dat");
        events_free(event_queue);
    }
    void TearDown() override {
        events_free(event_queue);
        mission_world_free();
        regions_free();
    }
    static MissionDesc sample() {
        MissionDesc m;
        m.region_count = 3;
        WingGenerator g;
        g.period = 4;
        g.chance = 30000;
        g.race_code = 2;
        g.caste_code = -1;
        g.class_position = 7;
        g.spare[1] = 9;
        g.intruder_mask = 3;
        g.intruder_chance = 1234;
        // The same generator is stored twice, so checking generators[1] also proves that the
        // parser steps over the first record by the right size.
        m.wings.push_back({1, {g, g}});
        m.debris.push_back({2, 2, {{5000, 1, 2, 3, 4}, {-7, -1, -2, -3, 65535}}});
        m.events.push_back({10, {{500, 0}, {600, 3}}});
        AcmTimelineEntry t;
        t.scenario = 2;
        t.theatre = 1;
        t.start_delay = 9;
        t.log_texts = {1, 2};
        m.timeline = {t, AcmTimelineEntry{}};
        m.craft.resize(3);
        return m;
    }
};

TEST_F(MissionFile, WorldSectionsLoadIntoTheRegionsAndTheQueue) {
    const auto bytes = mission_file_write(sample());
    mission_world_parse(bytes, "T.MIS");
    RegionRecord& r1 = region_array()[1];
    ASSERT_EQ(r1.generator_count, 2);
    EXPECT_EQ(r1.generators[1].period, 4);
    EXPECT_EQ(r1.generators[1].chance, 30000);
    EXPECT_EQ(r1.generators[1].caste_code, -1);
    EXPECT_EQ(r1.generators[1].class_position, 7);
    EXPECT_EQ(r1.generators[1].spare[1], 9);
    EXPECT_EQ(r1.generators[1].intruder_mask, 3);
    EXPECT_EQ(r1.generators[1].intruder_chance, 1234);
    EXPECT_EQ(r1.generators[1].region, 1);
    const StaticStructure& s = region_array()[2].structures[1];
    ASSERT_EQ(s.debris_count, 2);
    EXPECT_EQ(s.debris[0].value, 5000);
    EXPECT_EQ(s.debris[0].class_id, 3);
    EXPECT_EQ(s.debris[1].probability, 65535);
    ASSERT_NE(event_queue, nullptr);
    EXPECT_EQ(event_queue->type, kEventOneOff);
    EXPECT_EQ(event_queue->due, 500);
    EXPECT_EQ(event_queue->value, 10);
    ASSERT_NE(event_queue->next, nullptr);
    EXPECT_EQ(event_queue->next->type, kEventCyclic);
    EXPECT_EQ(event_queue->next->flags, 3);
    // Loading again replaces the generators and debris (and adds the events again).
    mission_world_parse(bytes, "T.MIS");
    EXPECT_EQ(r1.generator_count, 2);

    const auto timeline = acm_timeline_parse(bytes, "T.MIS");
    ASSERT_EQ(timeline.size(), 2u);
    EXPECT_EQ(timeline[0].scenario, 2);
    EXPECT_EQ(timeline[0].start_delay, 9);
    EXPECT_EQ(timeline[0].log_texts, (std::vector<int16_t>{1, 2}));
    EXPECT_TRUE(timeline[1].log_texts.empty());
}

// The parser must stop on a negative id other than -1 too: bytes 0x01 0x80 read as the int16
// 0x8001, which is -32767. The two pieces before it stay loaded.
TEST_F(MissionFile, ANegativeDebrisIdEndsTheSectionWhateverFollows) {
    auto bytes = mission_file_write(sample());
    // The terminator is the int16 before the timed-event section; more debris after it is ignored.
    const size_t events_at = plat::le32(bytes.data() + 4);
    ASSERT_EQ(static_cast<int16_t>(plat::le16(bytes.data() + events_at - 2)), -1);
    bytes[events_at - 1] = 0x80;  // -32767 ... still negative
    bytes[events_at - 2] = 0x01;
    mission_world_parse(bytes, "T.MIS");
    EXPECT_EQ(region_array()[2].structures[1].debris_count, 2);
}

TEST_F(MissionFile, DamagedFilesTakeTheFatalPathNamingTheFile) {
    const auto good = mission_file_write(sample());
    // The wing section's start is read from the file's first four bytes, so it follows the writer.
    // The amounts added to it below, such as 4 + 2 * 22 + 2 = 50, fit the layout of sample() and
    // need changing if its generators do.
    const size_t wings = plat::le32(good.data());
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    // Each row overwrites a few bytes, low byte first: 0xff 0x7f is a count of 32767, 0xff 0xff is
    // -1 as a signed count, and four 0xff bytes make the offset -1.
    const Case cases[] = {
        {"wing offset past the end", 0, {0xff, 0xff, 0, 0}},
        {"negative event offset", 4, {0xff, 0xff, 0xff, 0xff}},
        {"wing region out of range", wings + 2, {9, 0}},
        {"wing count too large", wings + 4, {0xff, 0x7f}},
        {"negative wing count", wings + 4, {0xff, 0xff}},
        {"debris structure outside the region", wings + 4 + 2 * 22 + 2, {40, 0}},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.at));
        try {
            mission_world_parse(bytes, "T.MIS");
            ADD_FAILURE() << c.what;
        } catch (const GameExit& e) {
            EXPECT_EQ(e.exit_code, 1) << c.what;
            EXPECT_NE(e.message.find("T.MIS"), std::string::npos) << c.what << ": " << e.message;
        }
        events_free(event_queue);
    }
    // Cut anywhere, the file is refused rather than read past its end.
    for (size_t n = 0; n < good.size(); n += 7) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        // The first cut is the empty file. Refusal by either parser counts: a cut that leaves the
        // world sections whole has to be caught by acm_timeline_parse().
        bool refused = false;
        try {
            mission_world_parse(cut, "T.MIS");
            acm_timeline_parse(cut, "T.MIS");
        } catch (const GameExit&) {
            refused = true;
        }
        EXPECT_TRUE(refused) << n;
        events_free(event_queue);
    }
}

TEST(ScriptText, EntriesEmptyTextsAndDamage) {
    const auto bytes = script_text_file_write({"", "alpha", "", "gamma"});
    const auto t = script_strings_parse(bytes, "T.DAT");
    EXPECT_EQ(t, (std::vector<std::string>{"", "alpha", "", "gamma"}));
    script_strings_set(t);
    EXPECT_STREQ(script_string(0), "");
    EXPECT_STREQ(script_string(3), "gamma");
    // Index 4 is one past the last entry and -1 is below the first; both give an empty text, so a
    // caller cannot tell them from an empty slot.
    EXPECT_STREQ(script_string(4), "");
    EXPECT_STREQ(script_string(-1), "");
    script_strings_free();

    // An entry offset of 0 is an empty slot.
    auto zero = bytes;
    std::fill(zero.begin() + 24, zero.begin() + 28, 0);
    EXPECT_EQ(script_strings_parse(zero, "T.DAT")[1], "");

    auto past = bytes;
    // The low byte 0xf0 makes the offset of entry 1 at least 240, past the end of this short file.
    past[24] = 0xf0;
    EXPECT_THROW(script_strings_parse(past, "T.DAT"), GameExit);
    auto unended = bytes;
    unended.pop_back();
    EXPECT_THROW(script_strings_parse(unended, "T.DAT"), GameExit);
    auto count = bytes;
    count[0] = 0xff;
    EXPECT_THROW(script_strings_parse(count, "T.DAT"), GameExit);
    EXPECT_TRUE(script_strings_parse(script_text_file_write({}), "T.DAT").empty());
}

// The lists are tied by index: structures[1] belongs to regions[1], XC1Z, and NULSPACE has none.
// Class names carry the number they compile to, so RAIDER becomes class_kind 5, while CRAFT is 0,
// which a wing line accepts and a craft line refuses.
MissionWorldNames world() {
    MissionWorldNames n;
    n.regions = {"NULSPACE", "XC1Z"};
    n.structures = {{}, {{"VIDEZOHQ", 1}, {"Videzo lane", 2}}};
    n.classes = {{"CRAFT", 0}, {"RAIDER", 5}};
    return n;
}

TEST(MissionSourceText, CompilesNamesAndScripts) {
    const char* text = R"(text = HELLO | Hello there.
wings = XC1Z
  wing = 3 | 100 | 1 | 2 | CRAFT | 0 | 0
event = 10 | 500 | 0
event = 10 | 600 | 2
timeline = 1 | XC1Z | 20 | 21 | 22 | 23 | 1 | 2 | 3
  log = HELLO
region = XC1Z
craft = picket | 2049 | RAIDER | 1 | 2
  texts = Picket | pic.bmp | - | - | -
  state = 90 | 80 | 1, 2, 3, 4 | 1
  place near 0 VIDEZOHQ 2 wingman ; forward reference
  dock "Videzo lane" 0
craft = wingman | 2050 | RAIDER | 1 | 2
  place formation 0 picket 100 3
)";
    const MissionSource s = mission_source_compile(text, "m.txt", world());
    // Slot 0 stays empty and HELLO takes index 1, the number that the timeline's log line compiles
    // to.
    EXPECT_EQ(s.texts, (std::vector<std::string>{"", "Hello there."}));
    ASSERT_EQ(s.mission.craft.size(), 2u);
    const auto& c = s.mission.craft[1];
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].script_id, 2049);
    EXPECT_EQ(c[0].class_kind, 5);
    EXPECT_EQ(c[0].texts[0], "Picket");
    EXPECT_EQ(c[0].texts[1], "pic.bmp");
    EXPECT_EQ(c[0].hull, 80);
    EXPECT_EQ(c[0].levels[3], 4);
    EXPECT_EQ(c[0].cloaked, 1);
    // The place line compiles to 14 bytes and the dock line to 7, so the dock instruction starts
    // at byte 14.
    ASSERT_EQ(c[0].script.size(), 14u + 7u);
    EXPECT_EQ(plat::le16(c[0].script.data() + 12), 2050);  // the pursuit id named ahead
    EXPECT_EQ(c[1].texts[0], "wingman");
    // The two event lines share the value 10, so they are gathered into one event with two times.
    ASSERT_EQ(s.mission.events.size(), 1u);
    EXPECT_EQ(s.mission.events[0].times.size(), 2u);
    EXPECT_EQ(s.mission.timeline[0].theatre, 1);
    EXPECT_EQ(s.mission.timeline[0].log_texts, (std::vector<int16_t>{1}));
    EXPECT_EQ(s.mission.wings[0].generators[0].class_position, 0);
}

TEST(MissionSourceText, MistakesStopWithFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"region = XC1Z\ncraft = a | 2049 | RAIDER | 0 | 0\n  dock nowhere 0\n", "m.txt:3: unknown craft or structure"},
        {"region = NOWHERE\n", "m.txt:1: unknown region"},
        {"craft = a | 2049 | RAIDER | 0 | 0\n", "m.txt:1: a craft before"},
        {"region = XC1Z\ncraft = a | 99 | RAIDER | 0 | 0\n", "m.txt:2: 99 lies outside"},
        {"region = XC1Z\ncraft = a | 2049 | CRAFT | 0 | 0\n", "m.txt:2: no concrete class"},
        {"region = XC1Z\ncraft = a | 2049 | RAIDER | 0 | 0\ncraft = b | 2049 | RAIDER | 0 | 0\n", "m.txt:3: script id"},
        {"wing = 1 | 2 | 3 | 4 | CRAFT | 0 | 0\n", "m.txt:1: a wing line outside"},
        {"log = HELLO\n", "m.txt:1: a log line outside"},
        {"  nop\n", "m.txt:1: a script line outside"},
        {"bogus = 1\n", "m.txt:1: unknown line"},
        {"region = XC1Z\ncraft = a | 2049 | RAIDER | 0 | 0\n  stop\n  state = 1 | 1 | 1,1,1,1 | 0\n", "m.txt:4: STATE belongs"},
    };
    for (const Case& c : cases) {
        try {
            mission_source_compile(c.text, "m.txt", world());
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            // With start position 0, rfind matches only at the beginning, so the message must
            // start with the expected text and may go on freely.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

}  // namespace
