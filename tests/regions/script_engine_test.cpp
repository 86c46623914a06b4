// Mission-script handlers on a two-region world: the handler walk and its scenario guards, the
// triggers, the interpreter's branches and control, one case per family of actions, visitors
// aboard and their saved form. Scripts are assembled from script text by the mission assembler.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/frame_clock.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/random.h"
#include "frontend/fe_roster.h"
#include "galaxy_fixture.h"
#include "player/assetmgr.h"
#include "player/crew_message_queue.h"
#include "player/pl_craft.h"
#include "player/player.h"
#include "regions/connect.h"
#include "regions/events.h"
#include "regions/mission.h"
#include "regions/region.h"
#include "regions/script_code.h"
#include "regions/script_handlers.h"
#include "regions/script_move.h"
#include "regions/timeline.h"
#include "regions/visitors.h"
#include "world/alliance.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/kills.h"
#include "world/objects.h"
#include "support/support.h"

using namespace galaxy_fixture;

namespace {

// Script text to bytes (closed by 0xC3); ids: a 2049, b 2050, c 2051.
std::vector<uint8_t> assemble_lines(const std::string& text) {
    std::vector<ScriptLine> lines;
    std::istringstream in(text);
    std::string l;
    // The counter numbers lines from 1; afterwards the same variable receives the line of an
    // assembly error.
    int n = 0;
    while (std::getline(in, l)) lines.push_back({++n, l});
    // Only the id lookup is filled in, so scripts in these tests give regions, texts and classes
    // as numbers.
    ScriptNames names;
    names.id = [](std::string_view s) -> std::optional<int> {
        if (s == "a") return 2049;
        if (s == "b") return 2050;
        if (s == "c") return 2051;
        return std::nullopt;
    };
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(script_assemble(lines, names, out, n, error)) << n << ": " << error;
    // The assembler does not write the end byte itself, and the handler walk needs one to stop at.
    out.push_back(kScriptEnd);
    return out;
}

// Sets up two regions joined both ways, a player record with room for visitors and a log kept in a
// temporary file. A test puts craft with scripts into the regions, fires a trigger and reads the
// result. Experience serves as the tally: handlers add different powers of ten, so the sum shows
// which of them ran and how often. For instance 101 means the handlers worth 1 and 100 ran once
// each and the one worth 10 did not.
class ScriptEngine : public ::testing::Test {
protected:
    void SetUp() override {
        // Region 0 has no gates; regions 1 and 2 each have one gate to the other.
        connect_parse(connect_file_write(graph({{}, {2}, {1}})), "connect.dat");
        region_live_head() = nullptr;
        // Each region is pushed on the head of the live list, so going from 2 to 1 leaves region 1
        // in front of region 2.
        for (int r : {2, 1}) {
            region_array()[static_cast<size_t>(r)].next_live = region_live_head();
            region_live_head() = &region_array()[static_cast<size_t>(r)];
        }
        // A fixed time makes the due times of queued events predictable: a delay of 5 minutes is
        // due at 105.
        Clock.game_minutes = 100;
        events_free(event_queue);
        script_states_clear();
        script_detection_reset();
        script_frame_begin();
        visitors_free();
        // Scripts name these by index: 1 is a text, 2 a voice file and 3 a guest's name.
        script_strings_set({"", "Hello there", "hello.wav", "Guest one"});
        log_ = std::tmpfile();
        game_log_set(log_, 2);
        // Guests and prisoners need a roster with room for them: a ship that takes 40 of each.
        visitor_class_.crew[kCrewGuest].capacity = 40;
        visitor_class_.crew[kCrewPrisoner].capacity = 40;
        // The class with its capacities must be in place before the crew is created from it.
        player_.AssetClassCache = &visitor_class_;
        player_.CreateCrew();
        // The 40 guest slots are 117 to 156. The next loop empties 157 to 236, where prisoners
        // start at 157 and the third kind of visitor at 197.
        for (int i = 117; i <= 156; ++i) player_.VacateGuest(i);
        for (int i = 157; i <= 236; ++i) player_.VacateCrewSlot(i);
        // Script actions reach the player through this global pointer, so a test can take the
        // record away by setting it to null.
        gamer = &player_;
    }
    void TearDown() override {
        // The log is detached before its file is closed, so that nothing written during the rest
        // of the teardown goes to a closed file.
        game_log_set(nullptr, 0);
        std::fclose(log_);
        // The record is a member of the fixture and dies with it, so the global pointer must not
        // outlive it.
        gamer = nullptr;
        events_free(event_queue);
        acm_timeline_free();
        script_world_free();
        // The regions hold plain pointers to craft owned by objects_, which is destroyed after
        // this method. They are dropped here so that regions_free and the next test find no stale
        // ones.
        for (RegionRecord& r : region_array()) {
            r.objects = r.objects_tail = nullptr;
            r.object_count = 0;
            for (StaticStructure& s : r.structures) s.object = nullptr;
        }
        region_live_head() = nullptr;
        mission_world_free();
        regions_free();
    }
    // The fixture owns the object and the region only links to it. The returned reference stays
    // good while more craft are added, since the vector holds pointers and not the objects.
    DynamicObject& craft(int region, int16_t script_id, const std::string& text = "") {
        auto& o = objects_.emplace_back(std::make_unique<DynamicObject>());
        o->flags = kFlagRegionObject | kFlagDynamic;
        o->script_id = script_id;
        o->names[0] = "craft " + std::to_string(script_id);  // logged as "MUL/MIL craft N" (race and caste 0)
        if (!text.empty()) set_script(*o, text);
        region_object_insert(region_array()[static_cast<size_t>(region)], o.get(), nullptr);
        return *o;
    }
    static void set_script(DynamicObject& o, const std::string& text) {
        o.script = assemble_lines(text);
        // The length leaves out the closing end byte.
        o.script_length = static_cast<int16_t>(o.script.size() - 1);
        // A remembered first handler would point into the bytes just replaced, so it is reset to
        // be looked up again.
        o.script_first_handler = nullptr;
    }
    // The structure object of region r's structure slot, which is where ids base + slot point.
    DynamicObject& structure(int r, size_t slot) {
        auto& o = objects_.emplace_back(std::make_unique<DynamicObject>());
        o->flags = kFlagRegionObject | kFlagDynamic;
        // The object is not put on the region's object list; it is reached through the structure
        // slot alone.
        o->region = &region_array()[static_cast<size_t>(r)];
        region_array()[static_cast<size_t>(r)].structures.at(slot).object = o.get();
        return *o;
    }
    // Returns the whole log since the start of the test, so counts taken from it add up over
    // repeated calls.
    std::string log_text() {
        std::fflush(log_);
        std::rewind(log_);
        std::string s;
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, log_)) > 0) s.append(buf, n);
        // A stream that was read must be repositioned before it is written again, and the next log
        // line has to go to the end.
        std::fseek(log_, 0, SEEK_END);
        return s;
    }
    static int count_of(const std::string& text, const std::string& what) {
        return static_cast<int>(testsupport::count_of(text, what));
    }
    // Makes a timeline of a single entry and selects it, so that the given scenario is the current
    // one.
    void timeline_at(int32_t scenario) {
        AcmTimelineEntry e;
        e.scenario = scenario;
        acm_timeline_set({e});
        acm_timeline().current = 0;
    }
    static const uint8_t* first(DynamicObject& o) { return script_handlers_first(o); }

    FILE* log_ = nullptr;
    AssetClass visitor_class_;
    PlayerRecord player_;
    std::vector<std::unique_ptr<DynamicObject>> objects_;
};

// ---- Handler walk and scenario guards ----

TEST_F(ScriptEngine, ScenarioGuardsFollowTheTimelinesCurrentEntry) {
    // The first guard is examined like the others: its block is skipped outside scenario 3.
    DynamicObject& a = craft(1, 2049, R"(scenario 3
on user_event 5
ep_add 1
end
scenario 0
on user_event 5
ep_add 10
end)");
    struct Case {
        int32_t scenario;  // -1: no timeline entry is current
        int expect;
    };
    // The block of scenario 0 runs in all three cases, even without a timeline, and gives 10. Only
    // scenario 3 adds the 1 of the first block.
    for (const Case c : {Case{-1, 10}, Case{2, 10}, Case{3, 11}}) {
        player_.Experience = 0;
        if (c.scenario < 0) acm_timeline_free();
        else timeline_at(c.scenario);
        user_event_signal(5);
        EXPECT_EQ(player_.Experience, c.expect) << "scenario " << c.scenario;
    }
    (void)a;
}

TEST_F(ScriptEngine, WalkVisitsHandlersAcrossBlocksAndEndsAtTheEndByte) {
    DynamicObject& a = craft(1, 2049, R"(place spawn 0
stop
scenario 0
on start
nop
on placed
end
scenario 7
on reach 3
end
scenario 0
on user_event 4
end)");
    std::vector<uint8_t> seen;
    // The walk starts behind the movement program, passes from the empty placed handler over the
    // end of its block, and leaves out the reach handler because scenario 7 is not current.
    for (const uint8_t* p = first(a); p; p = script_handler_next(a, p)) seen.push_back(*p);
    EXPECT_EQ(seen, (std::vector<uint8_t>{kTriggerStart, kTriggerPlaced, kTriggerUserEvent}));
    // With scenario 7 current the same bytes yield the reach handler too, in its place between the
    // other two blocks.
    timeline_at(7);
    seen.clear();
    for (const uint8_t* p = first(a); p; p = script_handler_next(a, p)) seen.push_back(*p);
    EXPECT_EQ(seen, (std::vector<uint8_t>{kTriggerStart, kTriggerPlaced, kTriggerReach, kTriggerUserEvent}));
}

TEST_F(ScriptEngine, LengthsRunningPastTheEndOrBackwardsEndTheWalk) {
    DynamicObject& a = craft(1, 2049, "scenario 0\non user_event 1\nep_add 1\non user_event 1\nep_add 2\nend");
    const std::vector<uint8_t> good = a.script;
    // The offset is kept rather than the pointer, because the script bytes are assigned anew for
    // each case.
    const size_t handler = static_cast<size_t>(first(a) - a.script.data());
    struct Case {
        const char* what;
        size_t at;
        int16_t value;
        int expect;  // experience after the signal
    };
    // Intact, both handlers would run and give 3. A bad handler length loses only the second one,
    // since the first was already reached; a bad guard length on a block to be skipped leaves
    // nothing to run.
    const Case cases[] = {
        {"handler length past the end", handler + 1, 30000, 1},
        {"handler length backwards", handler + 1, -4, 1},
        {"guard length 0 in another scenario", 3, 0, 0},
        {"guard length past the end in another scenario", 3, 30000, 0},
    };
    for (const Case& c : cases) {
        a.script = good;
        // Lengths are stored low byte first, so -4 becomes fc ff.
        a.script[c.at] = static_cast<uint8_t>(c.value & 0xff);
        a.script[c.at + 1] = static_cast<uint8_t>((c.value >> 8) & 0xff);
        // The guard is the first instruction: opcode at 0, scenario at 1 and 2, length at 3 and 4.
        // Its length is used for skipping only if the scenario does not match, so the scenario is
        // changed as well.
        if (c.at == 3) {
            a.script[1] = 9;  // the block belongs to scenario 9, which is not current
            a.script[2] = 0;
        }
        player_.Experience = 0;
        user_event_signal(1);
        EXPECT_EQ(player_.Experience, c.expect) << c.what;
    }
}

// ---- Triggers ----

TEST_F(ScriptEngine, ReachSignalledTwiceInARowRunsOnce) {
    DynamicObject& a = craft(1, 2049, "scenario 0\non reach 7\nep_add 1\non reach 7\nep_add 100\non reach 8\nep_add 1000\nend");
    trigger_reach_fire(a, 7);
    // The repeated id is dropped: without that the sum would be 202.
    trigger_reach_fire(a, 7);
    EXPECT_EQ(player_.Experience, 101);  // every reach handler of the id, once
    // Another id in between lets 7 count again. Nothing listens to -1, so the total is 101, then
    // 1000 for id 8, then 101 once more.
    trigger_reach_fire(a, -1);
    trigger_reach_fire(a, 8);
    trigger_reach_fire(a, 7);
    EXPECT_EQ(player_.Experience, 1202);
    // There were three signals of 7 but the dropped one leaves no line.
    EXPECT_EQ(count_of(log_text(), "signalling reach id: 7 for MUL/MIL craft 2049\n"), 2);
}

TEST_F(ScriptEngine, DetectionFiresOnceUntilAnRstEventRearmsIt) {
    DynamicObject& a = craft(1, 2049, "scenario 0\non detect b\nep_add 1\nflag1 1 detected\nreenable 5\nend");
    DynamicObject& b = craft(1, 2050);
    DynamicObject& c = craft(1, 2051);
    // The wanted craft stands last, behind an empty contact and a craft with another id, so the
    // search must pass over both.
    a.contacts = {nullptr, &c, &b};
    sensor_search(&a);
    // The handler is disarmed after firing, so the second search must add nothing.
    sensor_search(&a);
    EXPECT_EQ(player_.Experience, 1);
    EXPECT_TRUE(script_state_word(2050) & kScriptFlag1);  // id 4116 named the detected craft
    EXPECT_FALSE(script_state_word(2051) & kScriptFlag1);
    // The detecting object is known only while its handler runs.
    EXPECT_EQ(script_detector(), nullptr);
    ASSERT_NE(event_queue, nullptr);
    EXPECT_EQ(event_queue->type, kEventRstDetect);
    // The script's reenable 5 queues the event five minutes after the fixture's time of 100.
    EXPECT_EQ(event_queue->due, 105);
    // Firing the queue by hand at the due time stands for the passing of game time and arms the
    // handler again.
    events_fire(event_queue, 105);
    sensor_search(&a);
    EXPECT_EQ(player_.Experience, 2);
    EXPECT_NE(log_text().find("MUL/MIL craft 2049 detected MUL/MIL craft 2050 as id:2050)\n"), std::string::npos);
}

TEST_F(ScriptEngine, DetectionByCriteria) {
    DynamicObject& a = craft(1, 2049);
    DynamicObject& b = craft(1, 2050);
    // The masks have one bit per value: race 3 is 1 << 3 = 8 and caste 5 is 1 << 5 = 32. A mask of
    // 4 asks for race 2 and misses.
    b.race = 3;
    b.caste = 5;
    b.stores = {{42, 2}};
    a.contacts = {&b};
    struct Case {
        const char* what;
        const char* trigger;
        bool fires;
    };
    // The first two operands are the race and caste masks. List counts follow and then the listed
    // values: the third operand counts ids, the fifth classes and the sixth stores.
    const Case cases[] = {
        {"listed id", "on detect_criteria 0 0 1 0 0 0 2050", true},
        {"race mask holds the race", "on detect_criteria 8 0 0 0 0 0", true},
        {"race mask misses", "on detect_criteria 4 0 0 0 0 0", false},
        {"both masks must hold", "on detect_criteria 8 1 0 0 0 0", false},
        {"caste mask with a class list that misses", "on detect_criteria 0 32 0 0 1 0 77", false},
        {"store carried", "on detect_criteria 0 0 0 0 0 1 42", true},
        {"counts beyond the list match nothing", "on detect_criteria 0 0 3 0 0 0 2050", false},
        {"no masks, nothing listed", "on detect_criteria 0 0 0 0 0 0", false},
    };
    for (const Case& c : cases) {
        // Each case gets newly assembled bytes on the same craft, with the contact left as it is.
        set_script(a, std::string("scenario 0\n") + c.trigger + "\nep_add 1\nend");
        player_.Experience = 0;
        sensor_search(&a);
        EXPECT_EQ(player_.Experience, c.fires ? 1 : 0) << c.what;
    }
}

TEST_F(ScriptEngine, HitAndDepartureAreOfferedOncePerObjectAcrossRegions) {
    // The second hit handler for the same craft is worth 1000, so the sum would show if a watcher
    // were offered the hit twice.
    const std::string watcher = "scenario 0\non hit b\nep_add 1\non hit b\nep_add 1000\non departure b\nep_add 100\nend";
    DynamicObject& b = craft(1, 2050, "scenario 0\non hit self\nep_add 10000\non departure self\nflag1 1 self\nend");
    craft(1, 2049, watcher);
    craft(2, 2051, watcher);
    craft(2, 2052, "scenario 0\non hit a\nep_add 1000000\nend");  // names another craft
    trigger_hit_fire(&b);
    // This is 10000 from the craft's own handler and 1 from each of the two watchers, one of them
    // in the other region. The handler naming another craft adds nothing.
    EXPECT_EQ(player_.Experience, 10002);
    EXPECT_TRUE(script_state_word(2050) & kScriptHit);
    player_.Experience = 0;
    // The present flag is set first so that its clearing by the departure can be seen.
    script_state_set(nullptr, 2050, kScriptPresent);
    trigger_departure_fire(&b);
    // Both watchers add 100; the craft's own departure handler only sets a flag.
    EXPECT_EQ(player_.Experience, 200);
    EXPECT_FALSE(script_state_word(2050) & kScriptPresent);
    EXPECT_TRUE(script_state_word(2050) & kScriptFlag1);
}

TEST_F(ScriptEngine, ArrivalStartAndDestroyed) {
    DynamicObject& a = craft(1, 2049, "scenario 0\non start\nep_add 1\non arrival self\nep_add 10\nend");
    craft(2, 2050, "scenario 0\non arrival a\nflag2 1 self\non destroyed a any\nep_add 100\non destroyed a b\nep_add 1000\nend");
    DynamicObject& c = craft(2, 2051);
    trigger_start_fire(&a);
    trigger_start_fire(&a);
    // The second start signal is ignored; a repeated run would give 2.
    EXPECT_EQ(player_.Experience, 1);  // once
    trigger_arrival_fire(&a);
    EXPECT_EQ(player_.Experience, 11);
    EXPECT_TRUE(script_id_present(2049));
    // The arrival handler of another object runs with the arriving craft as owner.
    EXPECT_TRUE(script_state_word(2049) & (kScriptFlag1 << 1));
    // In the arriving craft's handler run, self means that craft, so the craft holding the script
    // must not get the flag.
    EXPECT_FALSE(script_state_word(2050) & (kScriptFlag1 << 1));
    player_.Experience = 0;
    // The handler worth 1000 asks for craft b as the killer and must stay silent.
    trigger_destroyed_fire(&a, &c);  // killer 2051: only the "any" handler matches
    EXPECT_EQ(player_.Experience, 100);
    EXPECT_TRUE(script_state_word(2049) & kScriptDestroyed);
}

TEST_F(ScriptEngine, DamageThresholdCrossedDownwardsRunsTheFirstHandlerOnly) {
    DynamicObject& a = craft(1, 2049, "scenario 0\non damage self 50\nep_add 1\nend");
    craft(1, 2050, "scenario 0\non damage a 50\nep_add 10\nend");
    // The integrity falls from 60 to 55 and does not reach 50, so nothing runs.
    trigger_damage_fire(&a, 60, 55);
    EXPECT_EQ(player_.Experience, 0);
    // Landing exactly on the threshold counts as crossing it. The second craft also watches for
    // this, but only the first handler found runs, so the sum is 1 and not 11.
    trigger_damage_fire(&a, 60, 50);
    EXPECT_EQ(player_.Experience, 1);
    // The integrity starts at the threshold already, so falling further is no new crossing.
    trigger_damage_fire(&a, 50, 40);
    EXPECT_EQ(player_.Experience, 1);
}

TEST_F(ScriptEngine, StateWordsOutsideTheirRangeAreIgnored) {
    DynamicObject& a = craft(1, 2049);
    DynamicObject& s = structure(1, 0);  // id 1: its own script id lies outside 2048..4095
    (void)s;
    // State words exist for ids 2048 to 4095: 2047 lies just below them, 5000 above, and 1 belongs
    // to a structure.
    script_state_set(&a, 2047, kScriptFlag1);
    script_state_set(&a, 5000, kScriptFlag1);
    script_state_set(&a, 1, kScriptFlag1 << 2);
    EXPECT_FALSE(script_state_test(&a, 2047, kScriptFlag1));
    EXPECT_FALSE(script_state_test(&a, 5000, kScriptFlag1));
    EXPECT_FALSE(script_state_test(&a, 1, kScriptFlag1 << 2));
    // Reading a word outside the range gives 0 and does not touch the table.
    EXPECT_EQ(script_state_word(0), 0);
    script_state_set(&a, kScriptIdSelf, kScriptFlag1);  // resolves to the owner's own id
    EXPECT_EQ(script_state_word(2049), kScriptFlag1);
    EXPECT_EQ(object_script_id(&s), 1);
    EXPECT_EQ(object_script_id(&a), 2049);
}

// ---- Interpreter ----

TEST_F(ScriptEngine, BranchesOnTheAlwaysCondition) {
    struct Case {
        const char* what;
        const char* body;
        int expect;
    };
    // The expected sums follow from the blocks entered: in the third case the outer block runs and
    // adds 100, while the inner one worth 1 is skipped.
    const Case cases[] = {
        {"if always runs its block", "if always 0\nep_add 1\nend\nep_add 10", 11},
        {"ifnot always skips its block", "ifnot always 0\nep_add 1\nend\nep_add 10", 10},
        {"second branch tested inside the first", "if always 0\nifnot always 0\nep_add 1\nend\nep_add 100\nend", 100},
        {"second branch skipped with the first", "ifnot always 0\nif always 0\nep_add 1\nend\nend\nep_add 1000", 1000},
        {"return ends the handler", "ep_add 1\nreturn\nep_add 10", 1},
        {"skip 0 is a nop", "skip 0\nep_add 1", 1},
        {"a flag branch", "flag4 1 self\nif flag4 self\nep_add 5\nend\nifnot flag4 self\nep_add 50\nend", 5},
    };
    for (const Case& c : cases) {
        // The old craft are destroyed here, so the region lists pointing at them have to be
        // emptied before the next craft is linked in.
        objects_.clear();
        for (RegionRecord& r : region_array()) r.objects = r.objects_tail = nullptr;
        // The flags are kept by script id and not in the craft, so without this they would pass on
        // to the next case, which uses the same id.
        script_states_clear();
        craft(1, 2049, std::string("scenario 0\non user_event 1\n") + c.body + "\nend");
        player_.Experience = 0;
        user_event_signal(1);
        EXPECT_EQ(player_.Experience, c.expect) << c.what;
    }
    const std::string log = log_text();
    // Condition code 23 is the one written as always in script text.
    EXPECT_NE(log.find("script (cond: 23,0) branch not taken for MUL/MIL craft 2049\n"), std::string::npos);
    EXPECT_NE(log.find("script (cond: 23,0) branch taken for MUL/MIL craft 2049\n"), std::string::npos);
    EXPECT_NE(log.find("Script for MUL/MIL craft 2049 skipping\n"), std::string::npos);
}

TEST_F(ScriptEngine, EmptyHandlerAndRunawayBranchesRunNothing) {
    DynamicObject& a = craft(1, 2049, "scenario 0\non user_event 1\non user_event 2\nif always 0\nep_add 1\nend\nend");
    user_event_signal(1);
    // The handler for event 1 has no instructions, so no action may be logged.
    EXPECT_EQ(log_text().find("Script action"), std::string::npos);
    // A branch whose block runs past the script ends the handler when it is skipped.
    const uint8_t* h = script_handler_next(a, first(a));
    ASSERT_NE(h, nullptr);
    // The handler's opcode, its two length bytes and its two-byte event number make 5 bytes, after
    // which the branch begins.
    const size_t branch = static_cast<size_t>(h - a.script.data()) + 5;
    ASSERT_EQ(a.script[branch], kScriptIf);
    // Always holds, so the block is skipped only when the branch is turned into ifnot.
    a.script[branch] = kScriptIfNot;
    // Bytes 6 and 7 of a branch hold the length of its block; ff 7f is 32767, far past the end of
    // this script.
    a.script[branch + 6] = 0xff;
    a.script[branch + 7] = 0x7f;
    user_event_signal(2);
    EXPECT_EQ(player_.Experience, 0);
}

TEST_F(ScriptEngine, SignalRingsStopAtTheNestingLimit) {
    craft(1, 2049, "scenario 0\non user_event 1\nep_add 1\nsignal 1 0\nend");
    user_event_signal(1);
    // Each run adds 1 and signals its own event at once, so the sum equals the nesting depth
    // reached, which stops at 16.
    EXPECT_EQ(player_.Experience, 16);
}

TEST_F(ScriptEngine, HandlersSignallingEachOtherRunOutOfBudgetOnceAFrameAndTheFrameGoesOn) {
    // a and b each signal the other's event twice: every level of nesting doubles the work, so
    // without a budget the ring would run 2^16 handlers.
    craft(1, 2049, "scenario 0\non user_event 1\nep_add 1\nsignal 2 0\nsignal 2 0\nend");
    craft(2, 2050, "scenario 0\non user_event 2\nsignal 1 0\nsignal 1 0\nend");
    // The frame's other scripts: c answers the same signal after a's cascade, and another one.
    craft(2, 2051, "scenario 0\non user_event 1\nflag1 1 self\non user_event 3\nflag2 1 self\nend");
    for (int frame = 1; frame <= 2; ++frame) {
        script_frame_begin();
        // The flags are cleared for each frame so that the checks on craft c below show what it
        // did in this frame.
        script_states_clear();
        player_.Experience = 0;
        user_event_signal(1);
        user_event_signal(3);
        // The steps of the frame are spent by now, so the ring cannot start again on this signal.
        user_event_signal(1);
        EXPECT_GT(player_.Experience, 16) << frame;    // more than one ring deep: the budget allows fan-out
        EXPECT_LT(player_.Experience, 2048) << frame;  // a's steps of the frame, its second signal dropped
        // Craft c shares the signal with the ring but is not part of it; its two handlers must run
        // even in a frame where the ring was stopped.
        EXPECT_TRUE(script_state_word(2051) & kScriptFlag1) << frame;
        EXPECT_TRUE(script_state_word(2051) & (kScriptFlag1 << 1)) << frame;
        // The log holds the earlier frame as well, so one line per frame makes the total equal to
        // the frame number.
        const std::string log = log_text();
        EXPECT_EQ(count_of(log, " runs too long\n"), frame);  // once a frame, naming the ring's owner
        // Either craft of the ring may be the one running when the steps end, so the two counts
        // are added.
        EXPECT_EQ(count_of(log, "script for MUL/MIL craft 2049 runs too long\n") +
                      count_of(log, "script for MUL/MIL craft 2050 runs too long\n"),
                  frame);
    }
}

TEST_F(ScriptEngine, PlayerRestartsWeighOnTheBudgetSoARingOfThemStopsAfterAFew) {
    // A mission's opening may set the career and more in one handler: well within the budget.
    craft(1, 2049, "scenario 0\non user_event 1\nset_career 1\nset_career 2\nep_add 5\nend");
    // Setting the career replaces the player's record, so from here on the values are read through
    // gamer and no longer from player_.
    user_event_signal(1);
    ASSERT_NE(gamer, &player_);  // the record was rebuilt
    EXPECT_EQ(gamer->Career, 2);
    // The experience is added after the second restart and so lands in the last record built.
    EXPECT_EQ(gamer->Experience, 5);
    EXPECT_EQ(count_of(log_text(), " runs too long\n"), 0);

    // A handler that restarts the player and signals itself twice would otherwise rebuild the
    // whole record hundreds of times in one frame.
    script_frame_begin();
    craft(2, 2050, "scenario 0\non user_event 2\nset_career 3\nsignal 2 0\nsignal 2 0\nend");
    user_event_signal(2);
    const std::string log = log_text();
    // Each restart attempted logs its action line, so the lines give the number of tries.
    const int restarts = count_of(log, "Script action for MUL/MIL craft 2050:set_career");
    EXPECT_GE(restarts, 4);
    // A restart costs 256 of the 2048 steps, which pays for 8; the ninth may be logged before the
    // steps are found spent.
    EXPECT_LE(restarts, 2048 / 256 + 1);  // the last one tried finds the steps spent
    EXPECT_EQ(count_of(log, "script for MUL/MIL craft 2050 runs too long\n"), 1);
    EXPECT_EQ(gamer->Career, 3);
    // The rebuilt record does not belong to the fixture, so it has to be destroyed here, before
    // the teardown sets the pointer to null.
    player_record_destroy();
}

TEST_F(ScriptEngine, Conditions) {
    DynamicObject& a = craft(1, 2049);
    // The craft asked about is in region 2 and the owner in region 1, which makes condition 24
    // false for 2050 but true for 4096, the owner itself.
    DynamicObject& b = craft(2, 2050);
    DynamicObject& tower = craft(2, 2051);
    // Kind 43 is listed with a count of 0, which must not count as being carried.
    b.stores = {{42, 1}, {43, 0}};
    b.attack_count = 2;
    b.integrity = 40;
    // The tow is recorded on both craft, so both ends are set to agree.
    b.towed_by = &tower;
    tower.tow_target = &b;
    player_.Experience = 300;
    player_.Rank = 2;
    timeline_at(6);
    struct Case {
        int code;
        int16_t a, b;
        bool expect;
    };
    // Limits are tested at the value and one beside it: integrity 40 passes at most 40 and fails
    // 39, experience 300 passes 300 and fails 301, rank 2 passes 2 and fails 3.
    const Case cases[] = {
        {3, 6, 0, true},      {3, 5, 0, false},       // scenario number
        {19, 2050, 2, true},  {19, 2050, 1, false},   // object in region
        {20, 2050, 0, true},  {20, 2049, 0, false},   // held by a tower
        {21, 2050, 2051, true}, {21, 2050, 2049, false},
        {22, 2050, 42, true}, {22, 2050, 43, false},  // carries a store kind (count 0 is none)
        {24, 2050, 0, false}, {24, 4096, 0, true},    // in the owner's region
        {26, 2050, 0, true},  {26, 2049, 0, false},   // under attack
        {27, 2050, 40, true}, {27, 2050, 39, false},  // integrity at most b
        {28, 0, 0, false},    {29, 300, 0, true},     {29, 301, 0, false},
        {30, 2, 0, true},     {30, 3, 0, false},
        {19, 2999, 1, false},                         // a missing id is false
        {31, 0, 0, false},                            // codes above 30 are false
    };
    for (const Case& c : cases)
        EXPECT_EQ(script_condition(&a, c.code, c.a, c.b), c.expect) << "condition " << c.code << " " << c.a << "," << c.b;
    EXPECT_NE(log_text().find("SCRIPT ERROR: MUL/MIL craft 2049 failed to locate id 2999\n"), std::string::npos);
    // Any experience from 0 up would meet a limit of 0, so the false result can only come from the
    // absent record.
    gamer = nullptr;
    EXPECT_FALSE(script_condition(&a, 29, 0, 0));  // the player conditions need a record
}

TEST_F(ScriptEngine, OrderActionsOfTheOwner) {
    DynamicObject& b = craft(1, 2050);
    DynamicObject& a = craft(1, 2049, R"(scenario 0
on user_event 1
capture b
on user_event 2
escort b 0
end)");
    user_event_signal(1);
    EXPECT_EQ(a.order, kOrderStrike);  // no cruiser taking a station: an attack
    EXPECT_EQ(a.order_target, &b);
    EXPECT_EQ(a.attack_target, &b);
    EXPECT_EQ(a.manoeuvre, kManPursue);
    // The order to capture also makes the target hostile in the owner's relations.
    ASSERT_NE(a.relation_find(&b), nullptr);
    EXPECT_EQ(a.relation_find(&b)->hostile, 1);
    // A leader is set by hand so that the escort order with operand 0 has one to remove, besides
    // the target left by the capture.
    a.leader = &b;
    user_event_signal(2);
    EXPECT_EQ(a.order, kOrderSad);
    EXPECT_EQ(a.order_target, nullptr);
    EXPECT_EQ(a.leader, nullptr);
    EXPECT_EQ(a.attack_target, nullptr);
}

// ---- Actions, one case per family ----

TEST_F(ScriptEngine, DestroyModeZeroTimeZeroExpiresNextUpdateWithoutPods) {
    DynamicObject& b = craft(1, 2050);
    // The craft is given pods so that their removal by the action can be seen.
    b.pod_count = 3;
    craft(1, 2049, "scenario 0\non user_event 1\ndestroy b 0 0\nend");
    user_event_signal(1);
    // A lifetime of 1 is used up by the next update; the craft still exists when the signal
    // returns.
    EXPECT_EQ(b.lifetime, 1);
    EXPECT_EQ(b.pod_count, 0);
}

TEST_F(ScriptEngine, LaunchLogsItsLineAndAsksForTheGroup) {
    craft(1, 2049, "scenario 0\non user_event 1\nlaunch 2 5 1 0 0 0 0 0\nlaunch -1 5 4 14 2049 0 0 0\nend");
    user_event_signal(1);
    const std::string log = log_text();
    EXPECT_NE(log.find("Script action for MUL/MIL craft 2049:Launch 2,5,1,0,0,0,0,0"), std::string::npos);
    // The second operand is the craft kind and the third the number of craft, so the two launches
    // ask for 1 and 4 craft of kind 5.
    EXPECT_NE(log.find("formation of 1 craft of kind 5"), std::string::npos);
    EXPECT_NE(log.find("formation of 4 craft of kind 5"), std::string::npos);
}

TEST_F(ScriptEngine, StoreActions) {
    DynamicObject& a = craft(1, 2049, R"(scenario 0
on user_event 1
add_store self 5 10 3 11
del_store self 9 10
move_store self b 2 11
on user_event 2
move_all_store b self
on user_event 3
jettison_store self
end)");
    DynamicObject& b = craft(1, 2050);
    // The list of b holds 4 of kind 11. The first event adds 5 of kind 10 and 3 of kind 11 to a,
    // takes 9 of kind 10 away again and moves 2 of kind 11 over, leaving 1 on a and 6 on b.
    b.stores = {{11, 4}};
    user_event_signal(1);
    ASSERT_EQ(a.stores.size(), 1u);  // 10 taken below 0 is gone; 11 moved partly
    EXPECT_EQ(a.stores[0].kind, 11);
    EXPECT_EQ(a.stores[0].count, 1);
    EXPECT_EQ(b.stores[0].count, 6);
    user_event_signal(2);
    EXPECT_TRUE(b.stores.empty());
    // The 6 moved back join the 1 that stayed, in the same entry.
    EXPECT_EQ(a.stores[0].count, 7);
    user_event_signal(3);
    EXPECT_TRUE(a.stores.empty());
    // The separate count has to follow the list down to zero.
    EXPECT_EQ(a.store_count, 0);
}

TEST_F(ScriptEngine, SayWithoutVoicePostsTheText) {
    crew_messages_free();
    // The operands after the first are string indexes for text and voice; 0 as the voice means
    // there is none.
    craft(1, 2049, "scenario 0\non user_event 1\nsay 0 1 0\nbroadcast 3 1 2\nend");
    craft(1, 2050, "scenario 0\non user_event 2\nsay 0 3 0\nend");
    user_event_signal(1);
    const std::string log = log_text();
    EXPECT_NE(log.find("Script action for MUL/MIL craft 2049:say\nbroadcast 0,Hello there,\n"), std::string::npos);
    EXPECT_NE(log.find("broadcast 3,Hello there,hello.wav\n"), std::string::npos);
    EXPECT_EQ(script_speaker_name(), "MUL/MIL craft 2049");
    // A craft without a portrait of its own speaks as an outside speaker, under its own name (in
    // the message strip and the career log), each craft under its name.
    user_event_signal(2);
    std::vector<std::pair<int, std::string>> said;
    // Only the two say actions appear here: the broadcast with a voice file, which the log does
    // show, adds no entry to this queue.
    for (const CrewMessage* m = MessageQueue[0]; m; m = m->next) said.emplace_back(m->speaker, m->speakerName);
    const std::vector<std::pair<int, std::string>> expected = {{-21, "MUL/MIL craft 2049"}, {-21, "MUL/MIL craft 2050"}};
    EXPECT_EQ(said, expected);
    crew_messages_free();
}

TEST_F(ScriptEngine, ObjectSwitchesAndLife) {
    DynamicObject& b = craft(1, 2050);
    // The craft is held for a long time so that activate has something to cut down; it leaves 1.
    b.hold_time = 5000;
    craft(1, 2049, R"(scenario 0
on user_event 1
invincible 1 b
weapons 0 b
halt 1 b
activate b
emit_sos 1 b
reset_under_attack b
on user_event 2
deactivate b
end)");
    b.attack_count = 4;
    user_event_signal(1);
    EXPECT_EQ(b.invulnerable, 1);
    // The script gives weapons 0 for off, while the field holds them when it is 1, so the value is
    // turned round. The engines are held by halt 1 without that.
    EXPECT_EQ(b.hold_weapons, 1);
    EXPECT_EQ(b.hold_engines, 1);
    EXPECT_EQ(b.hold_time, 1);
    EXPECT_EQ(b.attack_count, 0);
    EXPECT_TRUE(script_state_word(2050) & kScriptSos);
    // The hold is removed first, so that the held state seen afterwards comes from deactivate
    // alone.
    b.hold_time = 0;
    user_event_signal(2);
    EXPECT_EQ(b.life_state, kLifeHeld);
    EXPECT_NE(log_text().find("deactivate hiding MUL/MIL craft 2050\n"), std::string::npos);
}

// Medals have one counter, the record's Tally: a capture's medal and a script's (add_medal) both
// show on the roster's medal panel and come back from the record image the player file writes.
TEST_F(ScriptEngine, CaptureAndScriptMedalsShareTheRecordsTally) {
    player_.Career = 0;
    player_.Caste = 0;
    // The tally starts empty, so the counts checked below come only from the script and the
    // capture.
    player_.Tally = {};
    craft(1, 2049, R"(scenario 0
on user_event 1
add_medal 1 2
end)");
    user_event_signal(1);
    // A hostile station captured by the player's craft: the combat shield (kind 6).
    alliance_init();
    ObjectData station_kind;
    station_kind.type_code = 26;
    DynamicObject station, me;
    station.object_data = station.object_data_p = &station_kind;
    station.race = 4;
    station.caste = kCasteMilitary;
    me.race = 1;
    me.caste = kCasteMilitary;
    // The player's craft is a local object here, so the global pointer is put back before the test
    // ends.
    DynamicObject* keep = PlayerCraft;
    PlayerCraft = &me;
    capture_count = 0;
    capture_reward(&station);
    PlayerCraft = keep;
    ASSERT_EQ(player_.Tally[1], 2);
    ASSERT_EQ(player_.Tally[6], 1);

    auto medal = [](const PlayerRecord& p, const std::string& name) {
        for (const auto& line : statistics_lines(p, 16))
            if (line.first == name) return line.second;
        // A name missing from the panel gives a text that no count can equal, so it is not taken
        // for a medal with 0 awards.
        return std::string("<absent>");
    };
    PlayerRecord back;
    std::string error;
    // Writing and reading the image gives a second record, which must show the same panel lines as
    // the first.
    ASSERT_TRUE(player_record_read(back, player_record_write(player_), &error)) << error;
    for (const PlayerRecord* p : {&player_, &back}) {
        EXPECT_EQ(medal(*p, "STAR OF MERIT"), "2");
        EXPECT_EQ(medal(*p, "COMBAT SHIELD"), "1");
        EXPECT_EQ(medal(*p, "ORDER OF THE WRAITH"), "0");
    }
    // The panel reads the counter as unsigned 16-bit.
    back.Tally[3] = -1;
    EXPECT_EQ(medal(back, "COMMANDER'S SHIELD"), "65535");
}

TEST_F(ScriptEngine, WorldPlayerAndTimelineActions) {
    // The alliance table is global and the teardown does not restore it, so the old value is put
    // back at the end.
    const uint8_t before = race_matrix[1][2];
    craft(1, 2049, R"(scenario 0
on user_event 1
alliance 1 2 77 0
alliance 1 40 77 0
violation_add 3 0
violation_dec 10
ep_add 500
ep_dec 100
add_medal 1 2
add_medal 9 1
courtmartial 1
set_rank 4
signal 12 30
signal 12 0
acm_skip_enable 1
end)");
    user_event_signal(1);
    EXPECT_EQ(race_matrix[1][2], 77);
    // Adding 3 and taking 10 away would leave -7.
    EXPECT_EQ(player_.Violations, 0);  // never below 0
    EXPECT_EQ(player_.Experience, 400);
    EXPECT_EQ(player_.Status, 1);
    EXPECT_EQ(player_.Rank, 4);
    EXPECT_EQ(player_.Tally[1], 2);
    ASSERT_NE(event_queue, nullptr);  // the second signal finds the first one queued
    EXPECT_EQ(event_queue->value, 12);
    // The fixture's time of 100 plus the delay of 30 from the first signal; the later one with
    // delay 0 neither moves it nor adds an entry.
    EXPECT_EQ(event_queue->due, 130);
    EXPECT_EQ(event_queue->next, nullptr);
    EXPECT_EQ(acm_timeline().skip_allowed, 1);
    // The handler runs again in full, but with no record the 500 and the 100 must not reach
    // player_.
    gamer = nullptr;  // without a record the record actions do nothing
    user_event_signal(1);
    EXPECT_EQ(player_.Experience, 400);
    race_matrix[1][2] = before;
}

// xc_init: the wing restored (renumbered, new systems, full charge, the rest kept) and fighter 1's
// fleet record made ready from it as a launch would.
TEST_F(ScriptEngine, XcInitRestoresTheWingAndMakesFighterOneReady) {
    fleet_craft_records_init();
    // The fields to be restored get wrong values, such as number 40 for craft 0 and condition 30
    // for its systems. The status and mission are set to check that they are kept.
    for (size_t i = 0; i < player_.FlightCraft.size(); ++i) {
        FlightCraftRecord& f = player_.FlightCraft[i];
        f = FlightCraftRecord(static_cast<int>(i));
        f.SetMission(0);
        f.Number = static_cast<int16_t>(40 + i);
        f.ReactorCharge = 20;
        for (SystemRecord& sys : f.Systems) sys.SetCondition(30);
        f.Status = CRAFT_DESTROYED;
    }
    // This refers to the global fleet record itself, so the checks below see what the script
    // changed.
    FleetCraftRecord& c = fleet_craft(1);
    c.hull_max = 5000;
    c.hull = 10;
    c.fuel = 7;
    c.weapon_charge = 0;
    c.launchers.clear();
    craft(1, 2049, "scenario 0\non user_event 1\nxc_init\nend");
    user_event_signal(1);
    for (size_t i = 0; i < player_.FlightCraft.size(); ++i) {
        const FlightCraftRecord& f = player_.FlightCraft[i];
        EXPECT_EQ(f.Number, static_cast<int16_t>(i));
        EXPECT_EQ(f.ReactorCharge, 100);
        for (const SystemRecord& sys : f.Systems) EXPECT_EQ(sys.Condition(), 100) << i;
        EXPECT_EQ(f.Status, CRAFT_DESTROYED) << "the rest of the record is kept";
        EXPECT_EQ(f.Mission, 0);
        // The mission was set to 0, so the first weapon slot must hold what row 0 of the loadout
        // table gives it.
        EXPECT_EQ(f.WeaponSlot[0], fighter_loadout(0, 0));
    }
    EXPECT_EQ(c.fuel, 100000000);
    EXPECT_EQ(c.hull, 5000);
    EXPECT_EQ(c.weapon_charge, 29999) << "combat values reset";
    ASSERT_EQ(c.launchers.size(), 10u) << "store list rebuilt";
    for (size_t p = 0; p < 10; ++p)
        EXPECT_EQ(c.launchers[p].loaded != 0, fighter_loadout(0, static_cast<int>(p)) != kEmptySlot) << p;
    const std::string log = log_text();
    EXPECT_NE(log.find("xc init"), std::string::npos);
    EXPECT_EQ(log.find("no XC game yet"), std::string::npos);
    // The fleet records outlive the fixture, so the one changed here is reset for later tests.
    c = FleetCraftRecord{};
    fleet_craft_records_init();
}

// xc_rearm n: rows 7-9 (XC SPACE, XC PLANET, XC ALL) load into every fighter with the stock
// untouched; a mission without a row sets only the mission.
TEST_F(ScriptEngine, XcRearmLoadsTheRowIntoEveryFighter) {
    fleet_craft_records_init();
    // A stock other than zero makes it visible if loading the fighters drew on it.
    player_.Stock[71] = 33;
    const auto stock = player_.Stock;
    // 12 is the mission without a row in the loadout table.
    for (int n : {7, 8, 9, 12}) {
        for (size_t i = 0; i < player_.FlightCraft.size(); ++i) {
            player_.FlightCraft[i] = FlightCraftRecord(static_cast<int>(i));
            // The filler shows whether a slot was written: rows 7 to 9 must replace it, while
            // mission 12 must leave 1234 standing.
            player_.FlightCraft[i].WeaponSlot.fill(1234);
        }
        fleet_craft(1).launchers.clear();
        objects_.clear();
        for (RegionRecord& r : region_array()) r.objects = r.objects_tail = nullptr, r.object_count = 0;
        craft(1, 2049, "scenario 0\non user_event 1\nxc_rearm " + std::to_string(n) + "\nend");
        user_event_signal(1);
        for (const FlightCraftRecord& f : player_.FlightCraft) {
            EXPECT_EQ(f.Mission, n);
            for (int p = 0; p < 10; ++p)
                EXPECT_EQ(f.WeaponSlot[static_cast<size_t>(p)], n < 10 ? fighter_loadout(n, p) : 1234) << n << " " << p;
        }
        EXPECT_EQ(player_.Stock, stock) << n;
        // This holds for mission 12 too: the list is rebuilt even when no row was loaded.
        EXPECT_EQ(fleet_craft(1).launchers.size(), 10u) << "fighter 1's store list rebuilt";
    }
    // A row of nothing but empty slots would pass the comparison above without proving anything,
    // so each row must hold at least one weapon.
    for (int n : {7, 8, 9}) {
        bool loaded = false;
        for (int p = 0; p < 10; ++p) loaded |= fighter_loadout(n, p) != kEmptySlot;
        EXPECT_TRUE(loaded) << "row " << n << " loads something";
    }
    EXPECT_EQ(log_text().find("no XC game yet"), std::string::npos);
    fleet_craft(1) = FleetCraftRecord{};
    fleet_craft_records_init();
}

// set_caste: the world caste byte takes the picked caste, the record its place in the player
// caste list; a caste the list does not name changes neither. set_race sets both race bytes.
TEST_F(ScriptEngine, SetCasteKeepsTheWorldCasteAndTheCasteListPosition) {
    struct Case {
        int code;
        int world;     // expected world caste, -1: unchanged
        int position;  // expected record position, -1: unchanged
    };
    // 22 draws any caste: the expectation follows the same draw.
    kvl::srand(1234);
    // The draw is made once here and must be the same when the script makes it, so the generator
    // is seeded with the same number again before each signal.
    const int drawn = caste_pick(kCasteRequestAny);
    const Case cases[] = {
        {0, kCasteMilitary, 2},   {4, kCasteEarthcom, 0}, {7, kCasteInsurgent, 1},
        {13, kCasteTrader, 13},   {2, -1, -1},
        {22, caste_list_position(drawn) >= 0 ? drawn : -1, caste_list_position(drawn)},
    };
    // Race and caste of the player are globals that the teardown leaves alone, so they are kept
    // here and put back at the end.
    const int saved_race = g_player_race, saved_caste = g_player_caste;
    for (const Case& c : cases) {
        objects_.clear();
        for (RegionRecord& r : region_array()) r.objects = r.objects_tail = nullptr, r.object_count = 0;
        DynamicObject& a = craft(1, 2049, "scenario 0\non user_event 1\nset_caste " + std::to_string(c.code) + "\nend");
        a.crew_index = 3;  // a crewed craft of the player's: stamped with the world bytes
        a.caste = 99;
        // These starting values, 17 for the world and 12 for the record, are what a refused caste
        // must leave behind, as is the 99 on the craft.
        g_player_caste = 17;
        player_.Caste = 12;
        kvl::srand(1234);
        user_event_signal(1);
        EXPECT_EQ(g_player_caste, c.world < 0 ? 17 : c.world) << c.code;
        // The world caste and the position are different numbers for the same caste: code 13
        // stores kCasteTrader in the world byte and 13 in the record.
        EXPECT_EQ(player_.Caste, c.position < 0 ? 12 : c.position) << c.code;
        EXPECT_EQ(a.caste, c.world < 0 ? 99 : c.world) << c.code;
    }
    EXPECT_NE(log_text().find("set caste: caste 2 has no place in the player caste list"), std::string::npos);

    objects_.clear();
    for (RegionRecord& r : region_array()) r.objects = r.objects_tail = nullptr, r.object_count = 0;
    craft(1, 2049, "scenario 0\non user_event 1\nset_race 5\nend");
    user_event_signal(1);
    EXPECT_EQ(g_player_race, 5);
    EXPECT_EQ(player_.Race, 5);
    g_player_race = saved_race;
    g_player_caste = saved_caste;
}

// The list position and the world caste convert by name both ways.
TEST(CasteList, PositionsAndWorldCastesConvertByName) {
    const std::pair<int, int> named[] = {{kCasteMilitary, 2},  {kCasteExplorer, 3},   {kCasteScientist, 5},
                                         {kCasteEarthcom, 0},  {kCastePolice, 6},     {kCasteRaider, 7},
                                         {kCasteInsurgent, 1}, {kCasteAssassin, 8},   {kCasteDiplomat, 9},
                                         {kCasteMercenary, 10}, {kCasteParamedic, 11}, {kCasteTrader, 13},
                                         {kCasteCommercial, 15}};
    // Each pair is checked in both directions, so a position shared by two castes would fail one
    // of them.
    for (auto [world, position] : named) {
        EXPECT_EQ(caste_list_position(world), position) << world;
        EXPECT_EQ(caste_of_list_position(position), world) << position;
    }
    // Castes without a place give -1, and so do numbers that are no caste at all, such as -1 and
    // 20.
    for (int unnamed : std::initializer_list<int>{kCasteColonist, kCasteHacker, kCasteCriminal, kCasteJournalist, kCasteWorker, kCasteTourist,
                        kCasteHazard, -1, 20})
        EXPECT_EQ(caste_list_position(unnamed), -1) << unnamed;
    // The gaps in the list have to report no caste, or a stored position could turn into a wrong
    // one.
    for (int unused : {4, 12, 14, 16, -1}) EXPECT_EQ(caste_of_list_position(unused), -1) << unused;
}

TEST_F(ScriptEngine, VisitorActionsSkipTheNextInstructionWhenRefused) {
    craft(1, 2049, R"(scenario 0
on user_event 1
create_guest 1 0 3
ep_add 1
create_guest 2 0 3
ep_add 10
ep_add 100
clear_prisoner 5
ep_add 1000
end)");
    user_event_signal(1);
    // The first guest is taken, so the 1 is added. The refused second guest skips the 10, the 100
    // follows normally, and the failed clear_prisoner skips the 1000.
    EXPECT_EQ(player_.Experience, 101);  // the same name twice is refused; no prisoner 5
    ASSERT_EQ(visitor_list(kVisitorGuest).size(), 1u);
    // The first guest gets the lowest guest slot.
    EXPECT_EQ(visitor_list(kVisitorGuest)[0].crew_index, 117);
}

// ---- Visitors ----

TEST_F(ScriptEngine, VisitorsEdgeCases) {
    EXPECT_EQ(visitor_add(1, 7, 0, nullptr), 1);
    EXPECT_EQ(visitor_add(1, 8, 0, nullptr), 1);
    EXPECT_EQ(visitor_list(1)[0].crew_index, 158);  // newest first
    // Key 7 held slot 157. Releasing it first frees that slot for the new entry, which then goes
    // to the front of the list.
    EXPECT_EQ(visitor_add(1, 7, 0, nullptr), 1);  // key 7 again: the earlier one is released first
    ASSERT_EQ(visitor_list(1).size(), 2u);
    EXPECT_EQ(visitor_list(1)[0].crew_index, 157);
    EXPECT_EQ(visitor_list(1)[1].key, 8);
    // No prisoner has key 99, and nothing is removed.
    EXPECT_EQ(visitor_remove(1, 99, -1), 0);
    EXPECT_EQ(visitor_remove(1, -1, 158), 1);  // by crew index (delivered prisoners)
    // One prisoner is left at this point, so 39 more fill the 40 slots exactly.
    for (int k = 100; k < 139; ++k) EXPECT_EQ(visitor_add(1, k, 0, nullptr), 1);
    EXPECT_EQ(visitor_list(1).size(), 40u);
    EXPECT_EQ(visitor_add(1, 200, 0, nullptr), 0);  // all 40 slots held
    EXPECT_EQ(visitor_list(1).size(), 40u);
    EXPECT_EQ(visitor_add(0, 1, 0, "Ann"), 1);
    // Guest names are compared without regard to case, so a new key does not help.
    EXPECT_EQ(visitor_add(0, 2, 0, "ANN"), 0);
    // There are three lists, 0 to 2, so kind 3 is refused.
    EXPECT_EQ(visitor_add(3, 1, 0, nullptr), 0);
    EXPECT_EQ(visitor_add(2, 1, 0, nullptr), 1);
    EXPECT_EQ(visitor_list(2)[0].crew_index, 197);
}

TEST_F(ScriptEngine, VisitorsRoundTripAndBadSavedForms) {
    visitor_add(0, 3, 0, "Bo");
    visitor_add(1, 4, 0, nullptr);
    visitor_add(1, 5, 0, nullptr);
    plat::ByteWriter out;
    visitors_save(out);
    const std::vector<uint8_t> saved = out.data();
    // Three lists with a two-byte count each make 6 bytes, and each of the three visitors takes 4:
    // a two-byte key and a two-byte crew index.
    EXPECT_EQ(saved.size(), 6u + 3 * 4);
    // The lists are emptied first, so what is found after loading can only come from the saved
    // bytes.
    visitors_free();
    plat::ByteReader in(saved);
    ASSERT_TRUE(visitors_load(in, "save.dat"));
    ASSERT_EQ(visitor_list(1).size(), 2u);
    // The order survives the round trip: key 5 was added last and is still in front.
    EXPECT_EQ(visitor_list(1)[0].key, 5);
    EXPECT_EQ(visitor_list(1)[1].crew_index, 157);
    EXPECT_EQ(visitor_list(0)[0].key, 3);

    // Two bytes are missing, so the last visitor is cut off in the middle.
    std::vector<uint8_t> short_form(saved.begin(), saved.end() - 2);
    plat::ByteReader in_short(short_form);
    EXPECT_FALSE(visitors_load(in_short, "save.dat"));
    std::vector<uint8_t> bad_index = saved;
    // The guest count takes bytes 0 and 1 and the key bytes 2 and 3, so the low byte of the index
    // is at 4.
    bad_index[4] = 200;  // the guest's crew index, outside 117..156
    plat::ByteReader in_bad(bad_index);
    EXPECT_FALSE(visitors_load(in_bad, "save.dat"));
    // The visitors loaded earlier are still there after both failed loads.
    EXPECT_EQ(visitor_list(1).size(), 2u);  // nothing lost
    const std::vector<uint8_t> empty(6, 0);  // counts of 0 leave the lists as they are
    plat::ByteReader in_empty(empty);
    EXPECT_TRUE(visitors_load(in_empty, "save.dat"));
    EXPECT_EQ(visitor_list(1).size(), 2u);
}

}  // namespace
