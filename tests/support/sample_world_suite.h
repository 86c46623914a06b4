// A test suite on the sample game folder with the world's tables, the sample assets and a player
// record loaded, ready for the quick start's restart; each test's world is emptied after it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/options.h"
#include "player/player.h"
#include "regions/connect.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "shell/restart.h"
#include "support/mkdata_suite.h"
#include "support/regionfix.h"
#include "world/class.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"

namespace testsupport {

class SampleWorldSuite : public MkdataSuite {
protected:
    // Call from SetUp, under ASSERT_NO_FATAL_FAILURE.
    void sample_world_load() {
        mount_game_folder();
        renderer = std::make_unique<LibraryRenderer>();
        ASSERT_TRUE(renderer->ok());
        class_load(lib_, "objclass.dat");
        objects_load(lib_, "objects.dat");
        connect_load(lib_, "connect.dat");
        fleet_craft_records_init();
        load_sample_assets();
        gamer = &player;
        keep_library = LibraryHandles[0];
        LibraryHandles[0] = lib_;
    }
    // Call from TearDown.
    void sample_world_free() {
        world_reset(false);
        LibraryHandles[0] = keep_library;
        gamer = nullptr;
        world_free();
        objects_free();
        class_free();
        renderer.reset();
        unload_sample_assets();
        unmount_game_folder();
    }
    // The craft of the loaded regions whose mission script id is id, or null.
    static DynamicObject* scripted(int16_t id) {
        for (RegionRecord& r : region_array())
            for (RegionObject* o = r.objects; o; o = o->next)
                if (DynamicObject* d = o->as_dynamic(); d && d->script_id == id) return d;
        return nullptr;
    }

    std::unique_ptr<LibraryRenderer> renderer;
    PlayerRecord player;
    int keep_library = 0;
};

// The sample world with the quick start restarted in it, its start region XC1Z at hand.
class QuickStartWorldSuite : public SampleWorldSuite {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(sample_world_load());
        quick_player_create();
        restart();
        xc1z = region_find_by_name("XC1Z");
        ASSERT_NE(xc1z, nullptr);
    }
    void TearDown() override { sample_world_free(); }

    RegionRecord* xc1z = nullptr;
};

}  // namespace testsupport
