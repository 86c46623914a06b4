// A small world for the per-object update and motion tests: a space region, a surface region,
// one object kind and one object, the frame clock at 100 ms, no player craft, no game log.
#pragma once

#include <gtest/gtest.h>

#include "hud/hud_world.h"
#include "world/target_list.h"
#include "hud/view.h"
#include "regions/region.h"
#include "core/game_log.h"
#include "shell/mainloop.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/objects.h"
#include "world/update.h"

class MotionWorld : public ::testing::Test {
protected:
    void SetUp() override {
        sine_table_build();
        kvl::srand(7);
        Clock = FrameClock{};
        Clock.frame_time = 100;
        PlayerCraft = nullptr;
        ViewState = 0;
        ViewTarget = nullptr;
        FlightPathTrails = 0;
        CrashSoundPause = 0;
        target_list_count() = 0;
        game_log_set(nullptr, 0);
        surface.surface = 7;
        kind.behaviour_flags = 0x20;
        kind.cruise_speed = 1000;
        kind.max_thrust = 3000;
        kind.ground_offset = 0.0f;
        place(obj, space);
    }
    void TearDown() override {
        PlayerCraft = nullptr;
        region_items_free(space);
        region_items_free(surface);
    }
    // Sets o up as a live object of `kind` at the origin of region r that reviews in 100 s.
    void place(DynamicObject& o, RegionRecord& r) {
        o.Construct(&r, 0, nullptr, 0, 0);
        o.flags |= kFlagDynamic;
        o.object_data = o.object_data_p = &kind;
        o.radius = 10;
        o.retarget_time = 100000;
    }
    // Runs the motion step as the update does: from the object's position, then commits.
    void move(DynamicObject& o, int32_t dt) {
        update_position = o.position;
        o.motion_update(dt);
        o.position_commit();
    }

    RegionRecord space, surface;
    ObjectData kind;
    DynamicObject obj;
};
