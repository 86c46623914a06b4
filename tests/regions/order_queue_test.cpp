// The order and waypoint queues: the edits the waypoint menus make at the cursor, code cycling
// per queue group, the queue an object uses, positions with their height rules, and entries
// whose target leaves the world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regions/order_queue.h"
#include "regions/region.h"
#include "world/dynamic.h"
#include "world/objrefs.h"

namespace {

// Runs the order queue functions on the shared table of queues and checks slots, cursor and return
// values after each call. A queue is a row of fixed slots in which code 200 marks an empty one;
// current is the cursor that edits work at, and reached is a second index that inserts and deletes
// keep behind it. The table outlives a test, so it is reset before and after each. Objects find
// their queue by fleet slot or, for crew, through the team map, and an entry aimed at an object
// has to outlast that object.
class Queues : public ::testing::Test {
protected:
    void SetUp() override { order_queues_reset(); }
    void TearDown() override { order_queues_reset(); }

    // Fills queue q with n position entries coded 201 + i, each at x = i, and sets the cursor.
    static OrderQueue* filled(int number, int n, int cursor) {
        // reached is not set here, so tests that depend on it set it themselves. n must not exceed
        // kOrderQueueEntries, because the loop does not check it.
        OrderQueue* q = &order_queue_table()[number];
        for (int i = 0; i < n; ++i) {
            q->codes[i] = static_cast<uint8_t>(201 + i);
            q->kinds[i] = kQueueEntryPosition;
            q->positions[i] = {static_cast<double>(i), 0, 0};
        }
        q->current = static_cast<int8_t>(cursor);
        return q;
    }
    // Copies every slot, empty ones too, so a comparison also catches codes left behind after the
    // last entry.
    static std::vector<int> codes(const OrderQueue* q) { return {q->codes, q->codes + kOrderQueueEntries}; }
    static std::vector<double> xs(const OrderQueue* q, int n) {
        std::vector<double> v;
        for (int i = 0; i < n; ++i) v.push_back(q->positions[i].x);
        return v;
    }
};

// The edits at the cursor, one row per case: the queue before (entries, cursor, reached), the
// edit, and the codes, cursor and reached entry after.
TEST_F(Queues, EditsAtTheCursorMoveEntriesAndKeepTheCursorsConsistent) {
    enum Edit { Insert, Delete, StepForward, StepBack };
    struct Case {
        const char* name;
        int entries, cursor, reached;
        Edit edit;
        std::vector<int> codes;
        int cursor_after, reached_after, result;
    };
    // In the first row the cursor is on slot 1 of 201, 202, 203: the insert opens slot 2 with the
    // new-entry code 201, moves 203 to slot 3 and returns 2. It returns -1 and changes nothing
    // when the queue is full or the cursor is on the last slot, 7. If an insert or delete leaves
    // reached level with the cursor or beyond it, reached goes one before it: reached 2 with the
    // new cursor 1 becomes 0.
    const std::vector<Case> cases = {
        {"insert after the cursor", 3, 1, -1, Insert, {201, 202, 201, 203, 200, 200, 200, 200}, 2, -1, 2},
        {"insert pulls reached back", 4, 0, 2, Insert, {201, 201, 202, 203, 204, 200, 200, 200}, 1, 0, 1},
        {"insert into an empty queue", 0, -1, -1, Insert, {201, 200, 200, 200, 200, 200, 200, 200}, 0, -1, 0},
        {"insert with no cursor keeps slot 0", 2, -1, -1, Insert, {201, 201, 202, 200, 200, 200, 200, 200}, 0, -1, 0},
        {"insert into a full queue", 8, 3, -1, Insert, {201, 202, 203, 204, 205, 206, 207, 208}, 3, -1, -1},
        {"insert at cursor 7", 7, 7, -1, Insert, {201, 202, 203, 204, 205, 206, 207, 200}, 7, -1, -1},
        {"delete entry 2 of 0..5", 6, 2, -1, Delete, {201, 202, 204, 205, 206, 200, 200, 200}, 2, -1, 0},
        {"delete the last entry retreats", 3, 2, 2, Delete, {201, 202, 200, 200, 200, 200, 200, 200}, 1, 0, 0},
        {"delete an empty slot does nothing", 2, 4, -1, Delete, {201, 202, 200, 200, 200, 200, 200, 200}, 4, -1, 0},
        // reached follows the cursor below -1; order_queue_find repairs it when the queue is next used.
        {"delete the only entry", 1, 0, -1, Delete, {200, 200, 200, 200, 200, 200, 200, 200}, -1, -2, 0},
        {"step forward", 3, 0, -1, StepForward, {201, 202, 203, 200, 200, 200, 200, 200}, 1, -1, 0},
        {"step forward from the last wraps", 3, 2, -1, StepForward, {201, 202, 203, 200, 200, 200, 200, 200}, 0, -1, 0},
        {"step forward from 7 wraps", 8, 7, -1, StepForward, {201, 202, 203, 204, 205, 206, 207, 208}, 0, -1, 0},
        {"step back from 0 to the last", 3, 0, -1, StepBack, {201, 202, 203, 200, 200, 200, 200, 200}, 2, -1, 0},
        {"step with no cursor goes to 0", 3, -1, -1, StepBack, {201, 202, 203, 200, 200, 200, 200, 200}, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        order_queues_reset();
        OrderQueue* q = filled(5, c.entries, c.cursor);
        q->reached = static_cast<int8_t>(c.reached);
        // Only an insert gives a result; the other edits leave this at 0, which is why their rows
        // expect 0.
        int result = 0;
        switch (c.edit) {
        case Insert: result = order_queue_insert(q); break;
        case Delete: order_queue_delete(q); break;
        case StepForward: order_queue_step(q, true); break;
        case StepBack: order_queue_step(q, false); break;
        }
        EXPECT_EQ(codes(q), c.codes);
        EXPECT_EQ(q->current, c.cursor_after);
        EXPECT_EQ(q->reached, c.reached_after);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(Queues, MovedEntriesCarryTheirTargetOrPointButRegionAndGroundedStayWithTheSlot) {
    OrderQueue* q = filled(3, 6, 2);
    RegionObject target;
    target.position = {7, 8, 9};
    q->kinds[3] = kQueueEntryObject;
    q->targets[3] = &target;
    RegionRecord here;
    q->regions[4] = &here;
    q->grounded[4] = 1;
    // Slots 3 to 5 move down by one: the object entry reaches slot 2 with its target, and the
    // points with x = 4 and 5 reach slots 3 and 4. The point in slot 2 is not compared, because an
    // object entry is placed by its target.
    order_queue_delete(q);
    EXPECT_EQ(xs(q, 2), (std::vector<double>{0, 1}));
    EXPECT_EQ(q->kinds[2], kQueueEntryObject);
    EXPECT_EQ(order_queue_target(q, 2), &target);
    EXPECT_EQ(q->positions[3].x, 4.0);
    EXPECT_EQ(q->positions[4].x, 5.0);
    EXPECT_EQ(q->regions[4], &here) << "the region stays with its slot";
    EXPECT_EQ(q->grounded[4], 1);
    EXPECT_EQ(order_queue_count(q), 5);
    // Inserting after entry 1 moves them up again: the object entry goes back to slot 3.
    q->current = 1;
    EXPECT_EQ(order_queue_insert(q), 2);
    EXPECT_EQ(q->kinds[2], kQueueEntryUnset);
    EXPECT_EQ(order_queue_target(q, 3), &target);
    // The new entry counts although its kind is still unset, so the count does not depend on the
    // kind.
    EXPECT_EQ(order_queue_count(q), 6);
}

// What matters is where the cursor stood before the step. It starts on the WAIT entry in slot 1,
// right after reached 0, and moving on to slot 2 zeroes the counter. The next step starts on slot
// 2 and wraps to 0, so 900 stays.
TEST_F(Queues, SteppingOntoAWaitEntryAfterTheReachedOneRestartsItsCounter) {
    OrderQueue* q = filled(1, 3, 1);
    q->reached = 0;
    q->codes[1] = kOrderCodeWait;
    q->wait_time = 900;
    order_queue_step(q, true);
    EXPECT_EQ(q->wait_time, 0);
    q->wait_time = 900;
    order_queue_step(q, true);  // the cursor is on entry 2, not the WAIT after reached
    EXPECT_EQ(q->wait_time, 900);
}

TEST_F(Queues, CodesCycleThroughTheListOfTheQueueGroup) {
    struct Case {
        int queue, from;
        bool forward;
        int to;
    };
    // The queue number picks the list, so one code has different successors: 201 goes to 204 in
    // queue 5, to 203 in queue 0 and to 230 in queue 40. In queue 5 the list wraps both ways, from
    // 237 to 201 and back.
    const std::vector<Case> cases = {
        {5, 237, true, 201},   {5, 201, false, 237}, {5, 201, true, 204},  {0, 201, true, 203},
        {0, 233, true, 211},   {20, 225, true, 214}, {40, 201, true, 230}, {60, 209, true, 211},
        {5, 230, true, 230},   // not in the fighters' list: unchanged
        {65, 201, true, 201},  // no list for queues 65 and 66
        {5, 200, true, 201},   // an empty entry becomes PROCEED
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "queue " << c.queue << " code " << c.from);
        OrderQueue* q = &order_queue_table()[c.queue];
        order_queue_clear(q);
        q->codes[0] = static_cast<uint8_t>(c.from);
        q->current = 0;
        order_code_cycle(q, c.forward);
        EXPECT_EQ(q->codes[0], c.to);
    }
    OrderQueue* q = &order_queue_table()[5];
    // Slot 0 holds a code that would go on to 204 with the cursor there, so treating -1 as slot 0
    // would show.
    q->current = -1;
    q->codes[0] = 201;
    order_code_cycle(q, true);
    EXPECT_EQ(q->codes[0], 201) << "no cursor: nothing changes";
}

TEST_F(Queues, CodeNamesComeFromTheTextsOrArePlain) {
    OrderQueue* q = &order_queue_table()[0];
    q->codes[0] = 231;
    q->codes[1] = 206;
    q->codes[2] = 237;
    EXPECT_EQ(std::string(order_queue_code_name(q, 0)), "MINELAY");
    EXPECT_STREQ(order_queue_code_name(q, 1), order_code_name(200)) << "206 has no name";
    EXPECT_EQ(std::string(order_queue_code_name(q, 2)), "HALT (KEEP RADIO SILENCE)");
    EXPECT_EQ(std::string(order_queue_current_name(q)), "") << "no cursor";
    EXPECT_EQ(std::string(order_queue_current_name(nullptr)), "");
    // Null gives -1, which sets it apart from an empty queue with its count of 0.
    EXPECT_EQ(order_queue_count(nullptr), -1);
    EXPECT_EQ(order_queue_current(nullptr), -1);
}

TEST_F(Queues, AFleetCraftUsesItsSlotsQueueOnlyWhenSetAPersonItsTeamsEvenEmpty) {
    DynamicObject craft;
    craft.craft_slot = 4;
    EXPECT_EQ(order_queue_find(craft), nullptr) << "empty queue";
    OrderQueue* q = filled(4, 1, 0);
    q->reached = -7;
    EXPECT_EQ(order_queue_find(craft), q);
    EXPECT_EQ(q->reached, -1) << "repaired";

    DynamicObject person;
    person.crew_index = 12;
    EXPECT_EQ(order_queue_find(person), nullptr) << "no team";
    order_team_map()[12] = 50;
    EXPECT_EQ(order_queue_find(person), &order_queue_table()[50]);
    crew_team_queue_free(12);
    EXPECT_EQ(order_queue_find(person), nullptr);
    person.crew_index = 300;
    EXPECT_EQ(order_queue_find(person), nullptr) << "crew index outside the map";

    // Clearing by object reaches queue 4 through craft_slot and also takes the cursor back to -1.
    waypoints_clear(&craft);
    EXPECT_EQ(order_queue_count(q), 0);
    EXPECT_EQ(q->current, -1);
}

TEST_F(Queues, SetEntriesAndTheirPositions) {
    OrderQueue* q = filled(2, 2, 1);
    RegionRecord space;
    DynamicObject craft;
    craft.region = &space;
    craft.position = {0, 0, 333};
    // The given height 30 is dropped: the entry stores the reference height, and reading it for a
    // craft replaces that with the craft's own 333. Only x and y come through unchanged.
    order_queue_set_position(&space, q, {10, 20, 30});
    EXPECT_EQ(q->positions[1].z, 1524.0000188350677) << "the reference height, not 1524.0";
    EXPECT_NE(q->positions[1].z, 1524.0);
    EXPECT_EQ(q->regions[1], &space);
    const Vector3d p = order_queue_position(q, craft, 1);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    EXPECT_EQ(p.z, 333) << "a position entry keeps the object's own height";

    RegionObject target;
    target.position = {5, 6, 7};
    target.radius = 42.9f;
    order_queue_set_target(&space, q, &target);
    // An object entry does give its target's height, 7. Its radius is cut to a whole number, 42.9
    // to 42, while a position entry has no target and gives 100.
    EXPECT_EQ(order_queue_position(q, craft, 1).z, 7);
    EXPECT_EQ(order_queue_target_radius(q, 1), 42);
    EXPECT_EQ(order_queue_target_radius(q, 0), 100);
    const Vector3d unset = order_queue_position(q, craft, 6);
    EXPECT_EQ(unset.x, 0);
    EXPECT_EQ(unset.z, 333);

    q->current = -1;
    order_queue_set_position(&space, q, {1, 1, 1});  // no cursor: nothing
    EXPECT_EQ(q->kinds[1], kQueueEntryObject);
}

TEST_F(Queues, AnEntryWhoseTargetLeavesTheWorldBecomesAPositionEntry) {
    OrderQueue* q = filled(7, 3, 0);
    RegionObject gone, other;
    gone.position = {11, 12, 13};
    q->kinds[1] = kQueueEntryObject;
    q->targets[1] = &gone;
    q->kinds[2] = kQueueEntryObject;
    q->targets[2] = &other;
    // An unused slot past the first empty one is left alone.
    q->kinds[5] = kQueueEntryObject;
    q->targets[5] = &gone;
    // The flag decides what becomes of the entry: false leaves it aimed at the object, while true
    // copies the object's position into the slot, so the waypoint remains where the object last
    // was.
    object_references_clear(&gone, false);
    EXPECT_EQ(q->kinds[1], kQueueEntryObject) << "a region change keeps the waypoint";
    object_references_clear(&gone, true);
    EXPECT_EQ(q->kinds[1], kQueueEntryPosition);
    EXPECT_EQ(q->positions[1].x, 11);
    EXPECT_EQ(q->positions[1].z, 13);
    EXPECT_EQ(q->kinds[2], kQueueEntryObject);
    EXPECT_EQ(q->kinds[5], kQueueEntryObject);
    EXPECT_EQ(order_queue_count(q), 3) << "it keeps its place";
}

}  // namespace
