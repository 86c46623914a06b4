// The fight on the sample data after the quick start's restart: the hostile pair of the
// quick-start region shoot one another, the battered mercenary goes down with its blast, and the
// picket ordered at the hauler shoots it down.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/options.h"
#include "player/player.h"
#include "regions/connect.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "shell/mainloop.h"
#include "shell/restart.h"
#include "support/gamefix.h"
#include "support/mkdata_suite.h"
#include "support/regionfix.h"
#include "world/class.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/order_setters.h"
#include "world/region_step.h"

namespace {

class Fight : public testsupport::MkdataSuite {
protected:
    void SetUp() override {
        mount_game_folder();
        renderer = std::make_unique<testsupport::LibraryRenderer>();
        ASSERT_TRUE(renderer->ok());
        class_load(lib_, "objclass.dat");
        objects_load(lib_, "objects.dat");
        connect_load(lib_, "connect.dat");
        fleet_craft_records_init();
        load_sample_assets();
        gamer = &player;
        keep_library = LibraryHandles[0];
        LibraryHandles[0] = lib_;
        quick_player_create();
        restart();
        xc1z = region_find_by_name("XC1Z");
        ASSERT_NE(xc1z, nullptr);
    }
    void TearDown() override {
        world_reset(false);
        LibraryHandles[0] = keep_library;
        gamer = nullptr;
        testsupport::world_free();
        objects_free();
        class_free();
        renderer.reset();
        unload_sample_assets();
        unmount_game_folder();
    }
    static DynamicObject* scripted(int16_t id) {
        for (RegionRecord& r : region_array())
            for (RegionObject* o = r.objects; o; o = o->next)
                if (DynamicObject* d = o->as_dynamic(); d && d->script_id == id) return d;
        return nullptr;
    }
    // Steps the live regions in frames of 100 ms, the start region drawn, until done() holds or
    // the time is up; the game seconds it took, or -1.
    template <typename Done>
    int run_until(int seconds, Done done) {
        for (int frame = 0; frame < seconds * 10; ++frame) {
            if (done()) return frame / 10;
            regions_mark_for_step();
            live_regions_step(100);
            region_objects_tick(*xc1z, false);  // the drawn region's wrecks age out
        }
        return done() ? seconds : -1;
    }

    std::unique_ptr<testsupport::LibraryRenderer> renderer;
    PlayerRecord player;
    int keep_library = 0;
    RegionRecord* xc1z = nullptr;
};

TEST_F(Fight, TheHostilePairOfTheStartRegionShootTheBatteredMercenaryDown) {
    ASSERT_NE(scripted(2054), nullptr);
    ASSERT_NE(scripted(2055), nullptr);
    testsupport::CapturedLog log(2);
    const int took = run_until(120, [&] { return scripted(2055) == nullptr; });
    const std::string t = log.text();
    EXPECT_GE(took, 0) << t.substr(0, 6000);
    EXPECT_TRUE(log.has(" unit hit on MUL/MER Mercenary raider by MUL/DIP Envoy escort"));
    EXPECT_TRUE(log.has("MUL/MER Mercenary raider destroyed by MUL/DIP Envoy escort"));
    EXPECT_TRUE(log.has("MUL/MER Mercenary raider creating blast"));
    EXPECT_NE(scripted(2054), nullptr) << "the escort survives the battered mercenary";
}

TEST_F(Fight, ThePicketOrderedAtTheHaulerShootsItDownWithinAMinute) {
    DynamicObject* picket = scripted(2049);
    DynamicObject* hauler = scripted(2050);
    ASSERT_NE(picket, nullptr);
    ASSERT_NE(hauler, nullptr);
    testsupport::CapturedLog log(2);
    // The order comes after half a minute in the menus: the picket is out on its round by then.
    run_until(30, [] { return false; });
    order_strike(picket, hauler);
    const int took = run_until(60, [&] { return scripted(2050) == nullptr; });
    const std::string t = log.text();
    EXPECT_GE(took, 0) << t.substr(0, 6000);
    EXPECT_TRUE(log.has(" unit hit on MUL/COL Videzo hauler by MUL/COL Videzo picket"));
    EXPECT_TRUE(log.has("MUL/COL Videzo hauler destroyed by MUL/COL Videzo picket"));
    EXPECT_TRUE(log.has("MUL/COL Videzo hauler creating blast"));
}

// The quick-start craft's guns are beams: facing the envoys' depot (a station of the region's
// object list) from 1500 m, held fire strikes it.
TEST_F(Fight, ThePlayersGunfireFacingAStationHitsIt) {
    DynamicObject* depot = scripted(2053);
    ASSERT_NE(depot, nullptr);
    FleetCraftRecord& craft = fleet_craft(1);
    ASSERT_EQ(PlayerCraft, &craft);
    const Vector3d at = depot->position;
    craft.position = craft.placement.position = craft.prev_position = {at.x + 1500.0, at.y, at.z};
    place_at(craft, craft.position, at);
    craft.velocity = {};
    craft.region = depot->region;
    const bool interactive = Options.interactive;
    Options.interactive = true;
    testsupport::CapturedLog log(2);
    const int took = run_until(5, [&] {
        craft.launch_request |= 1;
        craft.velocity = {};
        return log.has(" unit hit on MUL/DIP Videzo depot by ");
    });
    Options.interactive = interactive;
    EXPECT_GE(took, 0) << log.text().substr(0, 6000);
    EXPECT_TRUE(log.has("gun release at weapons condition 100"));
}

}  // namespace
