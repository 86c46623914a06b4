// The region group files mkdata builds: every region of the sample galaxy loads with its group,
// and each static structure is bound to an object; gates and stations carry their models.
#include <gtest/gtest.h>

#include <memory>

#include "gfx/GfxD3D.h"
#include "regions/connect.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "resource/mfs.h"
#include "shell/zqmain.h"
#include "support/gfxfix.h"
#include "support/mkdata_suite.h"
#include "support/regionfix.h"
#include "world/dynamic.h"
#include "world/model_group.h"

namespace {

// Fixture giving each test a mounted game folder, a renderer and the connection table read through
// lib_.
class RegionsData : public testsupport::MkdataSuite {
protected:
    void SetUp() override {
        mount_game_folder();
        renderer = std::make_unique<testsupport::LibraryRenderer>();
        // A failure here returns before connect_load; gtest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(renderer->ok());
        connect_load(lib_, "connect.dat");
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the world goes first, while the renderer and the mounted folder
        // still exist.
        testsupport::world_free();
        renderer.reset();
        unmount_game_folder();
    }
    std::unique_ptr<testsupport::LibraryRenderer> renderer;
};

TEST_F(RegionsData, EveryRegionLoadsWithItsStructuresBound) {
    int space = 0, stations = 0;
    for (RegionRecord& r : region_array()) {
        region_load(&r, 0, 0);
        ASSERT_NE(r.group, nullptr) << r.name;
        // Surface regions all expect the shared name NULL.3DC; any other expects its own name plus
        // .3DC.
        EXPECT_EQ(r.group->name, r.surface ? "NULL.3DC" : std::string(r.name) + ".3DC");
        space += r.surface == 0;
        for (const StaticStructure& s : r.structures) {
            // Fatal, because the position checks below dereference the object.
            ASSERT_NE(s.object, nullptr) << r.name << " " << s.name;
            EXPECT_DOUBLE_EQ(s.object->position.x, s.position.x) << s.name;
            EXPECT_DOUBLE_EQ(s.object->position.y, s.position.y) << s.name;
            // Other structures may lack a model; they need only an object at the matching x and y.
            if (s.kind == 8 || s.is_jump_connection()) {
                EXPECT_NE(s.object->model, nullptr) << r.name << " " << s.name;
                EXPECT_GT(s.object->model_group->radius, 50.0f) << s.name;
            }
            stations += s.kind == 8;
        }
    }
    // These minimums also fail an empty region array, which the loop would pass unchecked.
    EXPECT_GE(space, 5);
    EXPECT_GE(stations, 3);
    int live = 0;
    // Loading a region must leave the earlier ones on the live list, so its length ends equal to
    // region_count().
    for (RegionRecord* r = region_live_head(); r; r = r->next_live) ++live;
    EXPECT_EQ(live, region_count());
}

}  // namespace
