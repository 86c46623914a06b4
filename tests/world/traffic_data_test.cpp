// The sample traffic of the built game folder: its craft are placed in their region with their
// orders and fly them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "flight_fixture.h"
#include "regions/connect.h"
#include "regions/route.h"
#include "support/mkdata_suite.h"
#include "world/class.h"
#include "world/traffic.h"

using namespace flight_fixture;

namespace {

class TrafficData : public testsupport::MkdataSuite {
protected:
    void SetUp() override {
        sine_table_build();
        mount_game_folder();
        objects_load(lib_, "objects.dat");
        class_load(lib_, "objclass.dat");
        connect_load(lib_, "connect.dat");
        traffic_table_reset();
    }
    void TearDown() override {
        for (RegionRecord& r : region_array()) {
            while (DynamicObject* o = r.objects) {
                region_object_remove(r, o, true);
                o->release();
                delete o;
            }
        }
        traffic_table_reset();
        route_cache_free();
        regions_free();
        class_free();
        objects_free();
        unmount_game_folder();
    }
    RegionRecord* region(const char* name) {
        for (RegionRecord& r : region_array())
            if (r.name && std::string(r.name) == name) return &r;
        return nullptr;
    }
    // What the region's group file gives each structure: an object where it stands.
    void bind_structures(RegionRecord& r) {
        for (StaticStructure& s : r.structures) {
            auto o = std::make_unique<DynamicObject>();
            o->flags = kFlagRegionObject | kFlagDynamic;
            o->region = &r;
            o->radius = 500.0f;
            o->position = o->placement.position = s.position;
            s.object = o.get();
            structures_.push_back(std::move(o));
        }
    }
    // The first craft of the region flying that order, or null.
    static DynamicObject* craft_with_order(const RegionRecord& r, uint8_t order) {
        for (RegionObject* o = r.objects; o; o = o->next)
            if (o->as_dynamic()->order == order) return o->as_dynamic();
        return nullptr;
    }
    std::vector<std::unique_ptr<DynamicObject>> structures_;
};

TEST_F(TrafficData, HeliosMinorCraftFlyTheirOrders) {
    RegionRecord* helios = region("HELIOS MINORZ");
    ASSERT_NE(helios, nullptr);
    bind_structures(*helios);
    ASSERT_EQ(traffic_place(helios, lib_), 2);
    DynamicObject* patrol = craft_with_order(*helios, kOrderPatrol);
    DynamicObject* hauler = craft_with_order(*helios, kOrderFlyTo);
    ASSERT_NE(patrol, nullptr);
    ASSERT_NE(hauler, nullptr);
    EXPECT_EQ(hauler->order_target, helios->structure_by_id(2)->object);
    EXPECT_EQ(hauler->manoeuvre, kManPursue);
    EXPECT_EQ(patrol->region, helios);

    const double hauler_start = dist(hauler->position, hauler->order_target->position);
    const Vector3d patrol_start = patrol->position;
    for (int i = 0; i < 25 * 60; ++i) {
        frame(*patrol, 40);
        frame(*hauler, 40);
    }
    // The hauler closed on its gate; the patrol chose a point and flew.
    EXPECT_LT(dist(hauler->position, hauler->order_target->position), hauler_start - 10000.0);
    EXPECT_GT(dist(patrol->position, patrol_start), 10000.0);
    EXPECT_EQ(patrol->order, kOrderPatrol);
}

TEST_F(TrafficData, TheQuickStartRegionsPatrolFliesBetweenItsPoints) {
    // A patrol point counts as reached within three times (radius + 25000): the region's
    // station and gate lie far enough apart for the raider to fly from one to the other.
    RegionRecord* xc = region("XC1Z");
    ASSERT_NE(xc, nullptr);
    bind_structures(*xc);
    ASSERT_EQ(traffic_place(xc, lib_), 2);
    DynamicObject* patrol = craft_with_order(*xc, kOrderPatrol);
    ASSERT_NE(patrol, nullptr);
    const Vector3d start = patrol->position;
    double farthest = 0.0;
    for (int i = 0; i < 25 * 90; ++i) {
        frame(*patrol, 40);
        farthest = std::max(farthest, dist(patrol->position, start));
    }
    EXPECT_GT(farthest, 20000.0);
    EXPECT_EQ(patrol->order, kOrderPatrol);
}

TEST_F(TrafficData, RegionsWithoutTrafficGetNone) {
    RegionRecord* kestrel = region("KESTRELZ");
    ASSERT_NE(kestrel, nullptr);
    EXPECT_EQ(traffic_place(kestrel, lib_), 0);
    EXPECT_EQ(kestrel->objects, nullptr);
}

}  // namespace
