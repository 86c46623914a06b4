// The timed event queue: order, firing, removal and its saved-game section.
#include <gtest/gtest.h>

#include <vector>

#include "core/frame_clock.h"
#include "core/game_exit.h"
#include "galaxy_fixture.h"
#include "regions/connect.h"
#include "regions/events.h"
#include "regions/mission.h"
#include "regions/region.h"
#include "world/dynamic.h"

using namespace galaxy_fixture;

namespace {

// Drives the global event_queue through adding, firing, removal, saving and loading, over three
// small regions joined by gates. The queue and the regions' lists hold plain pointers to craft
// that objects_ owns, so each test starts and ends with a freed queue, and the lists are cut
// before the world is freed. values and dues flatten the queue, so a test can compare its whole
// order at once.
class Events : public ::testing::Test {
protected:
    void SetUp() override {
        connect_parse(connect_file_write(graph({{}, {0}, {1}})), "connect.dat");
        Clock.game_minutes = 100;
        events_free(event_queue);
    }
    void TearDown() override {
        events_free(event_queue);
        // The craft in these lists belong to objects_. Dropping the heads first keeps the freeing
        // calls below from walking into nodes that are not theirs.
        for (RegionRecord& r : region_array()) {
            r.objects = r.objects_tail = nullptr;
            r.object_count = 0;
        }
        mission_world_free();
        regions_free();
    }
    static std::vector<int> values(const EventNode* q) {
        std::vector<int> v;
        for (; q; q = q->next) v.push_back(q->value);
        return v;
    }
    static std::vector<int32_t> dues(const EventNode* q) {
        std::vector<int32_t> v;
        for (; q; q = q->next) v.push_back(q->due);
        return v;
    }
    // A scripted craft standing in a region's list.
    DynamicObject& craft(int region, int16_t script_id) {
        // Each craft is allocated on its own because the queue and the region keep its address.
        // Craft stored by value would move when the vector grows.
        auto& o = objects_.emplace_back(std::make_unique<DynamicObject>());
        o->flags = kFlagRegionObject | kFlagDynamic;
        o->script_id = script_id;
        region_object_insert(region_array()[static_cast<size_t>(region)], o.get(), nullptr);
        return *o;
    }
    void generators(int region, int count) {
        RegionRecord& r = region_array()[static_cast<size_t>(region)];
        // The array is handed over to the region record and the fixture keeps no pointer to it.
        // The period of 3 set below is the step that a fired generator is queued ahead by.
        r.generators = new WingGenerator[static_cast<size_t>(count)];
        r.generator_count = static_cast<int16_t>(count);
        for (int i = 0; i < count; ++i) {
            r.generators[i].region = static_cast<int16_t>(region);
            r.generators[i].period = 3;
        }
    }
    std::vector<std::unique_ptr<DynamicObject>> objects_;
};

TEST_F(Events, EqualDueTimesFireTheNewestFirst) {
    event_add(kEventOneOff, nullptr, 10, event_queue, 0, 1, 0);
    event_add(kEventOneOff, nullptr, 5, event_queue, 0, 2, 0);
    event_add(kEventOneOff, nullptr, 10, event_queue, 0, 3, 0);
    // An event goes in before others with the same due time: 3 lands ahead of 1 at minute 10, and
    // 2 leads because it is due at 5.
    EXPECT_EQ(values(event_queue), (std::vector<int>{2, 3, 1}));
    EXPECT_TRUE(event_pending(event_queue, 3));
    EXPECT_FALSE(event_pending(event_queue, 4));
}

TEST_F(Events, FiringTakesEveryDueEventAndStopsAtTheFirstLaterOne) {
    event_add(kEventOneOff, nullptr, 99, event_queue, 0, 1, 0);
    event_add(kEventOneOff, nullptr, 100, event_queue, 0, 2, 0);
    event_add(kEventOneOff, nullptr, 101, event_queue, 0, 3, 0);
    // The given minute is included, so the events due at 99 and 100 fire and the one at 101 stays.
    EXPECT_EQ(events_fire(event_queue, 100), 2);
    EXPECT_EQ(values(event_queue), (std::vector<int>{3}));
    EXPECT_EQ(events_fire(event_queue, 100), 0);
}

TEST_F(Events, CyclicEventsComeBackAndAPeriodBelowOneWaitsAMinute) {
    event_add(kEventCyclic, nullptr, 100, event_queue, 5, 7, 0);
    event_add(kEventCyclic, nullptr, 100, event_queue, 0, 8, 0);
    event_add(kEventCyclic, nullptr, 100, event_queue, -3, 9, 0);
    // Each fires once although firing runs at a later minute than the clock's.
    EXPECT_EQ(events_fire(event_queue, 120), 3);
    // The next due time counts from the minute of firing: 120 + 5 = 125, and 120 + 1 = 121 for the
    // periods 0 and -3. Counted from the clock's 100 they would be 105 and 101, still due at 120,
    // and would fire again in the same pass. Event 9 fires before 8, so 8 is queued later and
    // stands in front of it.
    EXPECT_EQ(dues(event_queue), (std::vector<int32_t>{121, 121, 125}));
    EXPECT_EQ(values(event_queue), (std::vector<int>{8, 9, 7}));
    EXPECT_EQ(event_queue->next->next->flags, 5);
}

TEST_F(Events, WingGenerationRequeuesItsGeneratorFromTheFiredMinute) {
    generators(1, 1);
    WingGenerator* g = &region_array()[1].generators[0];
    ag_event_add(g, 50, event_queue);
    EXPECT_EQ(events_fire(event_queue, 200), 1);
    ASSERT_NE(event_queue, nullptr);
    EXPECT_EQ(event_queue->type, kEventAG);
    EXPECT_EQ(event_queue->due, 203);
    EXPECT_EQ(event_queue->generator, g);
}

TEST_F(Events, RemovingAnObjectTakesOnlyItsEvents) {
    DynamicObject& a = craft(1, 2050);
    DynamicObject& b = craft(1, 2051);
    // The two events of a stand on either side of the one of b, so the removal has to unlink both
    // the head and the tail.
    event_add(kEventResupply, &a, 10, event_queue, 0, 0, 1);
    event_add(kEventRstDetect, &b, 11, event_queue, 4, 0, 0);
    event_add(kEventRstDetect, &a, 12, event_queue, 4, 0, 0);
    events_remove_object(event_queue, &a);
    ASSERT_NE(event_queue, nullptr);
    EXPECT_EQ(event_queue->object, &b);
    EXPECT_EQ(event_queue->next, nullptr);
}

TEST_F(Events, RearmingWritesOnlyAFiredTriggerInsideTheScript) {
    DynamicObject& a = craft(1, 2050);
    a.script = {29, 31, 30, 0xC3};
    // Offsets 0 and 1 hold 29 and 31, which drop by one to 28 and 30. The 30 at offset 2 is
    // already armed and stays. Offset 4 is one past the last byte, and like -1 and 1000 it must
    // write nothing.
    for (int32_t offset : {0, 1, 2, 4, -1, 1000}) event_add(kEventRstDetect, &a, 10, event_queue, offset, 0, 0);
    events_fire(event_queue, 10);
    EXPECT_EQ(a.script, (std::vector<uint8_t>{28, 30, 30, 0xC3}));
}

TEST_F(Events, SaveAndLoadKeepTheQueueAndDropAnRstEventWithoutObject) {
    generators(2, 2);
    DynamicObject& a = craft(1, 2050);
    ag_event_add(&region_array()[2].generators[1], 40, event_queue);
    event_add(kEventOneOff, nullptr, 41, event_queue, 0, 12, 0);
    event_add(kEventCyclic, nullptr, 42, event_queue, 6, 13, 0);
    event_add(kEventResupply, &a, 43, event_queue, 0, 0, 0x21);
    event_add(kEventRstDetect, nullptr, 44, event_queue, 9, 0, 0);
    event_add(kEventRstDetect, &a, 45, event_queue, 17, 0, 0);
    plat::ByteWriter w;
    events_save(w, event_queue);
    // The queue is emptied before loading, so what is checked below can only have come from the
    // saved bytes.
    events_free(event_queue);

    plat::ByteReader r(w.data());
    events_load(r, event_queue, "save");
    // The event due at 44 had no object and is missing. Each of the others keeps its place, and
    // its pointers lead to the same generator or craft as before.
    EXPECT_EQ(dues(event_queue), (std::vector<int32_t>{40, 41, 42, 43, 45}));
    const EventNode* e = event_queue;
    EXPECT_EQ(e->generator, &region_array()[2].generators[1]);
    e = e->next;
    EXPECT_EQ(e->type, kEventOneOff);
    EXPECT_EQ(e->value, 12);
    e = e->next;
    EXPECT_EQ(e->flags, 6);
    EXPECT_EQ(e->value, 13);
    e = e->next;
    EXPECT_EQ(e->object, &a);
    EXPECT_EQ(e->flags, 0x21);
    e = e->next;
    EXPECT_EQ(e->type, kEventRstDetect);
    EXPECT_EQ(e->object, &a);
    EXPECT_EQ(e->flags, 17);
}

TEST_F(Events, LoadingANamedObjectThatIsGoneKeepsTheEventWithoutObject) {
    plat::ByteWriter w;
    // The section is written by hand in the order the loader reads it: the count, then type, due
    // time, region, script id and flags. No craft in region 1 has the id 2099, so the object
    // cannot be found.
    w.i32(1);
    w.u32(kEventResupply);
    w.i32(5);
    w.i16(1);
    w.i16(2099);
    w.i32(1);
    plat::ByteReader r(w.data());
    events_load(r, event_queue, "save");
    ASSERT_NE(event_queue, nullptr);
    EXPECT_EQ(event_queue->object, nullptr);
}

TEST_F(Events, OutOfRangeIndicesAreFatalWithExitStatusOne) {
    generators(1, 1);
    struct Case {
        uint32_t type;
        int16_t region;
        int32_t place;
    };
    // The galaxy has regions 0 to 2. Region 1 has a single generator, so place 1 is one too far,
    // and region 2 has none, so even place 0 is refused.
    const Case cases[] = {{kEventAG, 7, 0}, {kEventAG, 1, 1}, {kEventAG, 2, 0}, {kEventAG, -1, 0},
                          {kEventResupply, 9, 0}, {kEventRstDetect, -2, 0}};
    for (const Case& c : cases) {
        plat::ByteWriter w;
        w.i32(1);
        w.u32(c.type);
        w.i32(5);
        w.i16(c.region);
        if (c.type == kEventAG) {
            w.i32(c.place);
        } else {
            w.i16(2050);
            w.i32(0);
        }
        plat::ByteReader r(w.data());
        try {
            events_load(r, event_queue, "save");
            ADD_FAILURE() << "type " << c.type << " region " << c.region;
        } catch (const GameExit& e) {
            EXPECT_EQ(e.exit_code, 1);
            EXPECT_NE(e.message.find("out of bounds"), std::string::npos) << e.message;
        }
        events_free(event_queue);
    }
    // A cut-short section is fatal too and leaves no events behind.
    plat::ByteWriter w;
    // The count promises three events, but the bytes end within the first.
    w.i32(3);
    w.u32(kEventOneOff);
    w.i32(5);
    w.i16(1);
    plat::ByteReader r(w.data());
    EXPECT_THROW(events_load(r, event_queue, "save"), GameExit);
    EXPECT_EQ(event_queue, nullptr);
}

}  // namespace
