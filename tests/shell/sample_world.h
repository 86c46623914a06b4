// A suite over the sample galaxy that mkdata builds: classes, kinds, regions, fleet records and
// asset classes loaded from the game folder, the library renderer up, and a player record set as
// the gamer. Tests call the quick start and restart themselves.
#pragma once

#include <memory>

#include "core/options.h"
#include "player/player.h"
#include "regions/connect.h"
#include "shell/restart.h"
#include "support/mkdata_suite.h"
#include "support/regionfix.h"
#include "world/class.h"
#include "world/fleet_craft.h"
#include "world/objects.h"

namespace testsupport {

class SampleWorld : public MkdataSuite {
protected:
    void SetUp() override {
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
    void TearDown() override {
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

    std::unique_ptr<LibraryRenderer> renderer;
    PlayerRecord player;
    int keep_library = 0;
};

}  // namespace testsupport
