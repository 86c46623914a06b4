// A renderer on the Null device handed to the flight screens, with the working palette loaded
// and the clip rectangle on the whole screen.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "gfx/GfxD3D.h"
#include "hud/animate.h"
#include "hud/g2d.h"
#include "hud/hud_host.h"
#include "hud/view.h"
#include "platform/d3d/null/d3d_null.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "support/gfxfix.h"
#include "core/flight_state.h"
#include "world/fleet_craft.h"

// The player flies the record of a slot as one kind (0 command craft, 1 fighter, 2 shuttle, 3 other
// craft, 4 person) with the cockpit fields a craft starts with.
inline FleetCraftRecord& fly_craft(int slot, int kind) {
    FleetCraftRecord& c = fleet_craft(slot);
    c.is_command_ship = kind == 0, c.is_fighter = kind == 1, c.is_shuttle = kind == 2;
    c.is_vehicle = kind == 3, c.is_person = kind == 4;
    fleet_craft_hud_reset(c);
    c.fuel = 100000000;  // a fuelled reactor powers the displays of a craft other than the command craft
    PlayerCraft = &c;
    return c;
}

class HudTest : public ::testing::Test {
protected:
    void Start(int width = 640, int height = 480) {
        plat::d3d::NullOptions o;
        o.client_width = width;
        o.client_height = height;
        gfx.reset();
        driver.reset();
        driver = std::make_unique<testsupport::NullDriverScope>(o);
        gfx = std::make_unique<GfxD3D>();
        ASSERT_EQ(gfx->Initialize(nullptr, nullptr), 1);
        hud_host_set(gfx.get(), width, height);
        palette_load(0);
        sine_table_build();
        g2d_clip_full();
        dev().clear_record();
    }
    // Each test starts from fresh fleet craft records: the flight screens read the player's craft
    // and the fleet, which earlier tests of the same program may have changed.
    void SetUp() override {
        for (int s = 0; s < kFleetCraftCount; ++s) fleet_craft(s) = FleetCraftRecord{};
        fleet_craft_records_init();
        Start();
    }
    void TearDown() override {
        g2d_shutdown();
        texture_cache_free();
        resource_file_reader_set({});
        flight_view_free();
        hud_host_set(nullptr, 640, 480);
        gfx.reset();
        driver.reset();
    }
    plat::d3d::NullDevice& dev() { return *dynamic_cast<plat::d3d::NullDevice*>(gfx->pd3dDevice); }
    // The device's DrawPrimitive calls as (primitive type, vertex count).
    std::vector<std::pair<uint32_t, uint32_t>> draws() {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto& c : dev().calls())
            if (c.op == "DrawPrimitive") out.emplace_back(c.a, c.c);
        return out;
    }

    std::unique_ptr<testsupport::NullDriverScope> driver;
    std::unique_ptr<GfxD3D> gfx;
};
