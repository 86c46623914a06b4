// The traffic table: parsing its lines, refusing bad ones, and the standing orders it gives.
#include <gtest/gtest.h>

#include "flight_fixture.h"
#include "world/traffic.h"

using namespace flight_fixture;

namespace {

// The five input lines give three entries, since the comment line and the blank line add none. The
// samples vary what the parser must tolerate: spaces or none around the separators, capitals in
// the key and in the order name, an exponent in a coordinate, a carriage return before the
// newline, and a last line with no newline at all.
TEST(TrafficParse, ReadsCraftLines) {
    const char* text =
        "; comment line\n"
        "\n"
        "craft = XC1Z | RAIDER.3D | 60000, -20000, 500 | patrol   ; trailing comment\n"
        "CRAFT=HELIOS MINORZ|hauler.3d|-1.5e4,0,0|FlyTo|2\r\n"
        "craft = XC1Z | HAULER.3D | 1, 2, 3 | orbit | 1";
    std::vector<TrafficCraft> out;
    std::string error;
    ASSERT_TRUE(traffic_parse(text, "traffic.txt", out, &error)) << error;
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].region, "XC1Z");
    EXPECT_EQ(out[0].model, "RAIDER.3D");
    EXPECT_DOUBLE_EQ(out[0].position.y, -20000.0);
    EXPECT_EQ(out[0].order, TrafficOrder::Patrol);
    // Line numbers start at one and count the skipped comment and blank lines, so the first craft
    // reports 3 and not 1.
    EXPECT_EQ(out[0].line, 3);
    EXPECT_EQ(out[1].region, "HELIOS MINORZ");
    EXPECT_DOUBLE_EQ(out[1].position.x, -15000.0);
    EXPECT_EQ(out[1].order, TrafficOrder::FlyTo);
    EXPECT_EQ(out[1].target_id, 2);
    EXPECT_EQ(out[2].order, TrafficOrder::Orbit);
    EXPECT_EQ(out[2].target_id, 1);
}

TEST(TrafficParse, RefusesBadLinesNamingThem) {
    struct Case { const char* line; const char* what; };
    const Case cases[] = {
        {"ship = A | B | 0, 0, 0 | patrol", "expected craft"},
        {"craft = A | B | 0, 0, 0", "4 or 5 fields"},
        {"craft = A | B | 0, 0 | patrol", "three numbers"},
        {"craft = A | B | 0, x, 0 | patrol", "three numbers"},
        {"craft = A | B | 0, nan, 0 | patrol", "three numbers"},
        {"craft = A | B | 0, 0, 0 | dance", "unknown order"},
        {"craft = A | B | 0, 0, 0 | flyto", "needs a structure id"},
        {"craft = A | B | 0, 0, 0 | patrol | 3", "no structure id"},
        {"craft = A | B | 0, 0, 0 | flyto | 99999", "bad structure id"},
        {"craft = A | B | 0, 0, 0 | flyto | -1", "bad structure id"},
        {"craft =  | B | 0, 0, 0 | patrol", "region and model"},
    };
    for (const Case& c : cases) {
        std::vector<TrafficCraft> out;
        std::string error;
        const std::string text = std::string("craft = A | B | 0, 0, 0 | patrol\n") + c.line + "\n";
        EXPECT_FALSE(traffic_parse(text, "traffic.txt", out, &error)) << c.line;
        EXPECT_NE(error.find("traffic.txt:2: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
        // A refusal keeps what was parsed before it: the valid first line stays in the output, so
        // a false result does not mean an empty list.
        EXPECT_EQ(out.size(), 1u);
    }
}

TEST(TrafficOrders, PatrolFlyToAndOrbit) {
    World w;
    w.region.structure_base = 1;
    w.region.structures.resize(2);
    DynamicObject& station = w.craft(freighter_kind(), {0, 0, 0}, 400.0f);
    w.region.structures[0].kind = 8;
    w.region.structures[0].id = 1;
    w.region.structures[0].object = &station;
    w.region.structures[1].kind = 4;
    w.region.structures[1].id = 2;  // a gate without its object
    DynamicObject& f = w.craft(fighter_kind(), {20000, 0, 0});

    TrafficCraft entry;
    entry.order = TrafficOrder::FlyTo;
    entry.target_id = 1;
    ASSERT_TRUE(traffic_orders_give(f, entry, w.region));
    EXPECT_EQ(f.order, kOrderFlyTo);
    EXPECT_EQ(f.manoeuvre, kManPursue);
    EXPECT_EQ(f.order_target, &station);

    entry.order = TrafficOrder::Orbit;
    ASSERT_TRUE(traffic_orders_give(f, entry, w.region));
    EXPECT_EQ(f.manoeuvre, kManOrbit);
    EXPECT_EQ(f.orbit_center, &station);
    // The station stands at the origin and the craft at 20000 on the x axis, so the nearest point
    // of a circle of radius 8000 lies on that same axis.
    EXPECT_DOUBLE_EQ(f.orbit_point.x, 8000.0);  // the nearest point of the circle

    entry.order = TrafficOrder::Patrol;
    ASSERT_TRUE(traffic_orders_give(f, entry, w.region));
    EXPECT_EQ(f.order, kOrderPatrol);
    // Patrol has no structure to head for, so it must also clear the station left as target by the
    // earlier orders.
    EXPECT_EQ(f.order_target, nullptr);
    EXPECT_EQ(f.manoeuvre, kManHalt);

    // Structures the region lacks, or without an object, are refused.
    for (int16_t id : {2, 3, 0}) {
        entry.order = TrafficOrder::FlyTo;
        entry.target_id = id;
        EXPECT_FALSE(traffic_orders_give(f, entry, w.region)) << id;
        // A refused entry leaves the craft as it was: the patrol given above is still its order
        // after each of the three ids.
        EXPECT_EQ(f.order, kOrderPatrol);
    }
}

}  // namespace
