// A suite over the sample game folder with its asset classes loaded, and a new commander of the
// Korvane class as `gamer` whenever a test asks for one.
#pragma once

#include <gtest/gtest.h>

#include "core/game_exit.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "support/mkdata_suite.h"

// A member the ship's class leaves out of the lists.
struct Unlisted : CrewMember {
    int IsStaffed() const override { return 0; }
};

class CareerSuite : public testsupport::MkdataSuite {
protected:
    void SetUp() override {
        mount_game_folder();
        if (HasFatalFailure()) return;
        asset_manager().Clear();
        load_sample_assets();
    }
    void TearDown() override {
        player_record_destroy();
        unload_sample_assets();
        unmount_game_folder();
    }
    // Replaces `gamer` with a new commander set up on the Korvane, named name when one is given.
    void new_commander(const char* name = nullptr) {
        player_record_destroy();
        GameExit fatal;
        ASSERT_NE(player_record_create(lib_, &fatal), nullptr);
        gamer->AssetModel = "korvane.3d";
        if (name) gamer->Name = name;
        gamer->SetupNewPlayer(0);
    }
    // Everyone off duty with no duty history; every fighter, shuttle and ground vehicle ready and
    // aboard, no shuttle carrying a vehicle.
    static void quiet_crew_and_craft(PlayerRecord& p) {
        for (int i = 0; i <= 236; ++i)
            if (CrewMember* m = p.GetCrewMember(i)) {
                m->Duty = DUTY_NONE;
                m->PreviousDuty = m->DutyBeforePrevious = -1;
            }
        for (auto& f : p.FlightCraft) f.Status = CRAFT_READY;
        for (auto& s : p.Shuttles) {
            s.Status = CRAFT_READY;
            s.LoadedVehicle = kNoCraftLoaded;
        }
        for (auto& v : p.GroundVehicles) v.Status = CRAFT_READY;
    }
};
