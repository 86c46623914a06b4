// The route planner: shortest routes by iterative deepening, the route cache with its use
// counts, and routes that cannot be found.
#include <gtest/gtest.h>


#include "galaxy_fixture.h"
#include "regions/region.h"
#include "regions/route.h"
#include "support/gamefix.h"

namespace {

using namespace galaxy_fixture;

// Builds small galaxies from lists of gate targets and checks the routes the planner finds in
// them: hop count, gates taken, cache contents and use counts. A test calls load, which writes the
// edges as a connection file and parses it, then searches between two region records and compares
// the steps. The route cache, the region array and the visited marks on it are global, so they
// carry over from one search to the next and TearDown has to empty them between tests.
class Routes : public ::testing::Test {
protected:
    // A route left in the cache would be handed to the next test without a search, whatever galaxy
    // that test had loaded.
    void TearDown() override {
        route_cache_free();
        regions_free();
    }
    // The outer index is the region and the inner list holds the targets of its gates in structure
    // order: {2, 6} at index 1 gives region 1 a first gate to 2 and a second to 6.
    void load(const std::vector<std::vector<int16_t>>& edges) {
        connect_parse(connect_file_write(graph(edges)), "connect.dat");
    }
    RegionRecord* r(int i) { return region_at(i); }
    // The route as region indices, from the start.
    static std::vector<int> path(const RouteNode* route, int hops) {
        // The caller passes the hop count because steps past the end are zero, so too large a
        // count would append region 0.
        std::vector<int> out{route->steps[0].from};
        for (int i = 0; i < hops; ++i) out.push_back(route->steps[i].to);
        return out;
    }
};

TEST_F(Routes, TheShortestRouteIsFoundAndItsStepsNameTheGates) {
    // 1 -> 2 -> 3 -> 4 -> 5 and a shortcut 1 -> 6 -> 5; region 0 is nulspace.
    load({{}, {2, 6}, {3}, {4}, {5}, {}, {5}});
    RouteNode* route = route_find_regions(r(1), r(5));
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route_hops_found(), 2);
    EXPECT_EQ(path(route, 2), (std::vector<int>{1, 6, 5}));
    EXPECT_EQ(route->steps[0].connection, 2) << "the second gate of region 1 (base 1)";
    EXPECT_EQ(route->steps[1].connection, 1);
    EXPECT_EQ(route->steps[2].connection, 0) << "steps after the last are zero";
    EXPECT_EQ(route->uses, 1);
    EXPECT_EQ(route->from, 1);
    EXPECT_EQ(route->to, 5);
    // Connections count from 1 and structures from 0, so connection 2 of region 1 is
    // structures[1].
    EXPECT_EQ(route_step_gate(route, 0), &r(1)->structures[1]);
    EXPECT_EQ(route_step_gate(route, 1), &r(6)->structures[0]);
    EXPECT_EQ(route_cache(), route);
    // Regions 1 and 6 are the ones a gate was taken from. The target 5 is not marked, and 2, 3 and
    // 4 must be free of marks again after the search tried that way.
    for (int i = 0; i < region_count(); ++i)
        EXPECT_EQ(r(i)->flags & kRegionVisited, (i == 1 || i == 6) ? kRegionVisited : 0) << "marks stay on the path only";
}

TEST_F(Routes, AmongEqualRoutesTheFirstInStructureOrderWins) {
    // Both 1, 2, 4 and 1, 3, 4 take two hops; the gate to 2 stands first in region 1.
    load({{}, {2, 3}, {4}, {4}, {}});
    RouteNode* route = route_find_regions(r(1), r(4));
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(path(route, 2), (std::vector<int>{1, 2, 4}));
}

TEST_F(Routes, ASecondSearchTakesTheCachedRouteAndReleasesCountUses) {
    load({{}, {2}, {3}, {}});
    RouteNode* first = route_find_regions(r(1), r(3));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(route_hops_found(), 2);
    RouteNode* second = route_find_regions(r(1), r(3));
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->uses, 2);
    EXPECT_EQ(route_hops_found(), 0) << "taken from the cache";
    RouteNode* other = route_find_regions(r(2), r(3));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(route_cache(), other) << "new routes go to the head";
    EXPECT_EQ(other->next, first);

    // Two finds counted two uses, so the node outlives the first release.
    route_release(first);
    EXPECT_EQ(first->uses, 1);
    EXPECT_EQ(other->next, first);
    route_release(first);
    EXPECT_EQ(other->next, nullptr) << "unlinked and freed at no use";
    EXPECT_EQ(route_cache(), other);
    route_release(other);
    EXPECT_EQ(route_cache(), nullptr);
}

TEST_F(Routes, UnreachableRegionsAndShortLimitsGiveNoRoute) {
    // 3 leads to 1 but nothing leads to 3; 1 and 2 lead to each other (a loop on the way).
    load({{}, {2}, {1}, {1}});
    EXPECT_EQ(route_find_regions(r(1), r(3)), nullptr);
    EXPECT_EQ(route_hops_found(), kRouteNone);
    EXPECT_EQ(route_cache(), nullptr);

    // Marks left by an earlier search would close regions to the next one, so they are cleared
    // before route_find is called.
    region_visited_clear();
    EXPECT_EQ(route_find(r(3), r(2), "", 1), nullptr) << "limit 1 runs no search";
    EXPECT_EQ(route_hops_found(), kRouteNone);
    region_visited_clear();
    // The way is 3, 1, 2. A limit of n reaches n - 1 hops, which is also why the limit 32 below
    // stops at 31.
    EXPECT_EQ(route_find(r(3), r(2), "", 2), nullptr) << "two hops need limit 3";
    region_visited_clear();
    RouteNode* route = route_find(r(3), r(2), "", 3);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route_hops_found(), 2);
    region_visited_clear();
    EXPECT_EQ(route_find(r(3), r(2), "", 1), route) << "a cached route needs no search";

    region_visited_clear();
    // The loop 1, 2, 1 exists and the limit is ample, so it is the equal start and target that
    // yields nothing.
    EXPECT_EQ(route_find(r(1), r(1), "", 32), nullptr) << "a region to itself only from the cache";
}

TEST_F(Routes, AGateIntoARegionAlreadyOnThePathIsNotTaken) {
    // 1 -> 2, 2 -> 1 (back, first in order) and 2 -> 3.
    load({{}, {2}, {1, 3}, {}});
    RouteNode* route = route_find_regions(r(1), r(3));
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(path(route, 2), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(route->steps[1].connection, 2);
    // A start region marked visited by the caller keeps the search from coming back to it.
    route_cache_free();
    // With the cache emptied the route has to be searched for again; otherwise the one found above
    // would be returned.
    region_visited_clear();
    // Region 2 is the only way from 1 to 3, so its mark leaves no route.
    r(2)->flags |= kRegionVisited;
    EXPECT_EQ(route_find(r(1), r(3), "", 32), nullptr);
}

TEST_F(Routes, OnlyJumpConnectionsCountAndLongChainsAreFound) {
    // A station that names a region is no connection; a wormhole (kind 6) is one.
    auto g = graph({{}, {}, {}});
    g[1].structures.push_back(station(1));
    // The station carries a link to region 2 just as a gate would, so only its kind can rule it
    // out.
    g[1].structures[0].links = {2};
    connect_parse(connect_file_write(g), "connect.dat");
    EXPECT_EQ(route_find_regions(r(1), r(2)), nullptr);
    g[1].structures.push_back(gate(2, 2, 6));
    connect_parse(connect_file_write(g), "connect.dat");
    EXPECT_NE(route_find_regions(r(1), r(2)), nullptr);
    route_cache_free();

    // A chain of 31 hops is the longest route; 32 hops are beyond the planner.
    std::vector<std::vector<int16_t>> chain(34);
    // Regions 1 to 32 each lead to the next and 33 is the end, so region 32 is 31 hops from region
    // 1 and region 33 is 32 hops away.
    for (int16_t i = 1; i < 33; ++i) chain[static_cast<size_t>(i)] = {static_cast<int16_t>(i + 1)};
    load(chain);
    RouteNode* longest = route_find_regions(r(1), r(32));
    ASSERT_NE(longest, nullptr);
    EXPECT_EQ(route_hops_found(), 31);
    EXPECT_EQ(longest->steps[30].to, 32);
    EXPECT_EQ(route_find_regions(r(1), r(33)), nullptr);
}

TEST_F(Routes, TheSearchIsLogged) {
    load({{}, {2}, {}});
    testsupport::CapturedLog log(1);
    region_visited_clear();
    route_find(r(1), r(2), "CC", 32);
    EXPECT_EQ(log.text(), "CC Searching for route from R1Z to R2Z\n");
}

}  // namespace
