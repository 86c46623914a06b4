// The sample game folder holds what the quick start needs: the interceptor's model and class,
// and the start region with its station; the restart puts the craft there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "core/game_config.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/options.h"
#include "platform/bytes.h"
#include "player/assetmgr.h"
#include "player/crew_member.h"
#include "player/launch_bases.h"
#include "player/player.h"
#include "player/player_file.h"
#include "regions/events.h"
#include "regions/timeline.h"
#include "regions/connect.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "world/fleet_craft.h"
#include "shell/mainloop.h"
#include "shell/restart.h"
#include "support/gamefix.h"
#include "support/sample_world_suite.h"
#include "support/support.h"
#include "world/alliance.h"
#include "world/class.h"
#include "world/model_group.h"
#include "world/objects.h"

namespace {

class RestartData : public testsupport::SampleWorldSuite {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(sample_world_load()); }
    void TearDown() override { sample_world_free(); }
};

TEST_F(RestartData, TheQuickStartInterceptorStartsInTheSampleStartRegionBesideItsStation) {
    quick_player_create();
    EXPECT_EQ(ActiveScreen, kScreenFlight);
    const int kind = player_craft_kind();
    ASSERT_GE(kind, 0);
    EXPECT_EQ(object_data()[static_cast<size_t>(kind)].type_code, 22);  // a fighter: fleet slot 1
    restart();
    ASSERT_EQ(PlayerCraft, &fleet_craft(1));
    ASSERT_NE(PlayerCraft->region, nullptr);
    EXPECT_STREQ(PlayerCraft->region->name, "XC1Z");
    bool station = false;
    for (const StaticStructure& s : PlayerCraft->region->structures)
        station |= s.kind == 8 && s.name && std::string(s.name) == "VIDEZOHQ";
    EXPECT_TRUE(station);
    // The station structure is bound: the craft waits four station radii out from it.
    const StaticStructure* dock = nullptr;
    for (const StaticStructure& s : PlayerCraft->region->structures)
        if (s.kind == 8 && s.name && std::string(s.name) == "VIDEZOHQ") dock = &s;
    ASSERT_NE(dock, nullptr);
    ASSERT_NE(dock->object, nullptr);
    const Vector3d d{PlayerCraft->placement.position.x - dock->object->placement.position.x,
                     PlayerCraft->placement.position.y - dock->object->placement.position.y,
                     PlayerCraft->placement.position.z - dock->object->placement.position.z};
    const double out = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    EXPECT_NEAR(out, 4.0 * dock->object->radius, 1e-3);
    // The station has the size of its model, and the craft waits clear of its hull.
    ASSERT_NE(dock->object->model_group, nullptr);
    EXPECT_FLOAT_EQ(dock->object->radius, dock->object->model_group->radius);
    EXPECT_GT(out, dock->object->radius + PlayerCraft->radius);
    // The sample scenario's craft are in the region, its events queued and its timeline read.
    int scripted = 0;
    for (RegionObject* o = PlayerCraft->region->objects; o; o = o->next)
        if (o->as_dynamic() && o->as_dynamic()->has_script()) ++scripted;
    EXPECT_EQ(scripted, 7);  // the picket, the hauler, the courier, the patrol; the depot, its escort and the raider
    EXPECT_TRUE(event_pending(event_queue, 10));
    EXPECT_EQ(acm_timeline().entries.size(), 1u);
}

// The main menu's quick start and the current profile's career: a career that goes on is kept
// (the quick start takes the first free row; with none the menu asks, and a yes takes the
// career's row); a career that is over, the quick start itself, or a quick start not from the
// menu (-R with a player never set up) take the current row.
TEST_F(RestartData, TheMenusQuickStartKeepsACareerThatGoesOn) {
    const struct {
        const char* what;
        const char* model;  // the current record's craft model
        int16_t status;
        bool from_menu;
        bool rows_full;     // rows 1 to 9 taken
        bool asked;
        int row;            // where the quick start is saved
    } cases[] = {
        {"a career that goes on", "korvane.3d", 0, true, false, false, 1},
        {"a career that goes on, no free row", "korvane.3d", 0, true, true, true, 0},
        {"a career that is over", "korvane.3d", 2, true, false, false, 0},
        {"the quick start", kQuickStartModel, 0, true, false, false, 0},
        {"not from the menu", "korvane.3d", 0, false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int row = 0; row <= 9; ++row) std::filesystem::remove("save/player" + std::to_string(row) + ".sgd");
        for (int row = 0; row <= (c.rows_full ? 9 : 0); ++row) {
            PlayerRecord r;
            r.Name = row == 0 ? "Vega" : "Other";
            r.AssetModel = kQuickStartModel;  // a model the asset table has: the file reads
            ASSERT_EQ(r.SaveToFile(row), 0);
        }
        game_config().SetPlayerProfile(0);
        GameExit fatal;
        ASSERT_TRUE(player_record_create(player_library(), &fatal)) << fatal.message;
        gamer->Name = "Vega";
        gamer->AssetModel = c.model;
        gamer->AssetClass = "NONE";
        gamer->AssetName = c.model == std::string(kQuickStartModel) ? kQuickStartCraftName : "";
        gamer->Status = c.status;
        const std::string question = quick_start_question();
        EXPECT_EQ(question, c.asked ? "START A QUICK GAME OVER THE CAREER OF VEGA? Y: YES N: NO" : "");
        const std::string career = testsupport::read_file("save/player0.sgd");
        quick_player_create(c.from_menu);
        EXPECT_EQ(game_config().GetPlayerProfile(), c.row);
        EXPECT_TRUE(gamer->IsQuickStart());
        if (c.row != 0) {
            EXPECT_EQ(testsupport::read_file("save/player0.sgd"), career) << "the career's file is kept";
        }
    }
    for (int row = 0; row <= 9; ++row) std::filesystem::remove("save/player" + std::to_string(row) + ".sgd");
    game_config().SetPlayerProfile(0);
}

// The record keeps the caste as its place in the player caste list: a MILITARY record (2) flies a
// Military craft (world caste 0), not a Colonist (world caste 2).
TEST_F(RestartData, AMilitaryRecordFliesAMilitaryCraft) {
    quick_player_create();
    gamer->Caste = 2;
    restart();
    ASSERT_NE(PlayerCraft, nullptr);
    EXPECT_EQ(g_player_caste, kCasteMilitary);
    EXPECT_EQ(PlayerCraft->caste, kCasteMilitary);
    EXPECT_EQ(gamer->Caste, 2);
    // An EARTHCOM record (0) flies an Earthcom craft (4).
    gamer->Caste = 0;
    restart();
    EXPECT_EQ(g_player_caste, kCasteEarthcom);
    EXPECT_EQ(PlayerCraft->caste, kCasteEarthcom);
}

// A career begun at any launch base flies from a region of the sample galaxy: a station's start
// is its space region, a planet base's start (no 'Z' marker) the surface of its planet.
TEST_F(RestartData, EveryLaunchBaseStartsTheFlightInARegionOfTheSampleGalaxy) {
    for (const LaunchBaseRow* b = launch_bases; b->launch_base; ++b) {
        SCOPED_TRACE(b->launch_base);
        quick_player_create();
        gamer->StartRegion = b->start_region;
        restart();
        ASSERT_EQ(PlayerCraft, &fleet_craft(1));
        ASSERT_NE(PlayerCraft->region, nullptr);
        const std::string start = b->start_region;
        const bool station = !start.empty() && start.back() == 'Z';
        if (station) EXPECT_EQ(std::string(PlayerCraft->region->name), start);
        else EXPECT_NE(PlayerCraft->region->surface, 0) << PlayerCraft->region->name;
    }
}

TEST_F(RestartData, StartRegionsByNameMarkerAndPlanet) {
    const struct {
        const char* start;
        const char* region;  // null: none
    } rows[] = {
        {"XC1Z", "XC1Z"},                 // a station's space region, by its name
        {"ashby surfz", "ASHBY SURFZ"},   // any case
        {"ASHBY SURF", "ASHBY SURFZ"},    // the surface region without its marker
        {"ASHBY", "ASHBY SURFZ"},         // a planet's key: the surface of its space region
        {"BRISK", "BRISK SURFACEZ"},
        {"VANTA", "VANTAZ"},              // Vanta's body has no surface: its space region
        {"NOWHERE", nullptr},
        {"", nullptr},
    };
    for (const auto& r : rows) {
        const RegionRecord* found = start_region_find(r.start);
        if (!r.region) {
            EXPECT_EQ(found, nullptr) << r.start;
            continue;
        }
        ASSERT_NE(found, nullptr) << r.start;
        EXPECT_STREQ(found->name, r.region) << r.start;
    }
    EXPECT_EQ(start_region_find(nullptr), nullptr);
}

// The quick start's fighter leaves through the launch control: deployed, its bay empty and its
// cockpit no longer joined to the bay.
TEST_F(RestartData, TheQuickStartsFighterIsLaunchedFromItsBay) {
    quick_player_create();
    EXPECT_EQ(gamer->FlightCraft[0].Status, CRAFT_DEPLOYED);
    EXPECT_EQ(gamer->FighterBay[0], 255);
    EXPECT_EQ(gamer->FighterBay[1], 1) << "the class carries one fighter";
    EXPECT_EQ(gamer->GetFcPilotAboard(0), 253) << "the commander flies it";
    const Compartment* bay = gamer->Compartments->Nth(33);
    ASSERT_NE(bay, nullptr);
    for (auto* n = bay->Neighbours.Head(); n; n = n->next) EXPECT_NE(n->entry->GetId(), 59);
}

// The sample careers that fly a fighter or a shuttle of their own start with it out: each of those
// classes powers its launch control, which a launch needs.
TEST_F(RestartData, TheSampleFighterAndShuttleCareersLaunchTheirOwnCraft) {
    for (const char* model : {"wasp.3d", "hornet.3d", "mule.3d"}) {
        GameExit fatal;
        ASSERT_TRUE(player_record_create(player_library(), &fatal)) << fatal.message;
        gamer->AssetModel = model;
        gamer->AssetClass = "NONE";
        gamer->SetupNewPlayer(33);
        ASSERT_NE(gamer->GetAssetClass(), nullptr) << model;
        if (std::string(model) == "mule.3d") {
            gamer->PlaceCrewIn(0, 75);
            gamer->SetCrewDuty(0, DUTY_SHUTTLE);
            const char* refused = gamer->LaunchShuttle(0);
            EXPECT_EQ(refused, nullptr) << model << ": " << refused;
            EXPECT_EQ(gamer->Shuttles[0].Status, CRAFT_DEPLOYED) << model;
        } else {
            gamer->FlyFighterOne(1);
            EXPECT_EQ(gamer->FlightCraft[0].Status, CRAFT_DEPLOYED) << model;
        }
    }
}

// A command craft career whose model the asset table lacks is refused when its flight starts,
// naming the table and the model, before any frame could ask for the craft's power.
TEST_F(RestartData, ACommandCraftWithoutItsAssetClassIsRefusedAtTheStart) {
    quick_player_create();
    gamer->AssetClass = "KORVANE";
    gamer->AssetModel = "nosuch.3d";
    gamer->AssetClassCache = nullptr;
    const GameExit e = testsupport::expect_game_exit([] { restart(); });
    EXPECT_NE(e.message.find("assets.ini"), std::string::npos) << e.message;
    EXPECT_NE(e.message.find("nosuch.3d"), std::string::npos) << e.message;
    EXPECT_EQ(e.exit_code, 1);
}

// The commander's arrival on the bridge is told between two world steps of one career: a career
// begun after another in the same run starts with nothing remembered, so a commander who is on
// the bridge from the start is not announced.
TEST_F(RestartData, ANewCareerInTheSameRunIsNotAnnouncedOnStation) {
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    game_log_set(log, 0);
    const auto announced = [log] {
        std::fflush(log);
        std::rewind(log);
        std::string text;
        for (int ch; (ch = std::fgetc(log)) != EOF;) text += static_cast<char>(ch);
        std::fseek(log, 0, SEEK_END);
        return text.find("is now On-Station") != std::string::npos;
    };
    quick_player_create();
    restart();
    ASSERT_NE(gamer->CrewTask(0), 3) << "the first commander flies a fighter, off the bridge";
    elapse_time();
    quick_player_create();
    restart();
    gamer->MoveCrewToTask(0, 3, DUTY_ON_STATION);
    elapse_time();
    EXPECT_FALSE(announced());
    // Within one career the arrival is still told.
    gamer->MoveCrewToTask(0, 5, DUTY_NONE);
    elapse_time();
    gamer->MoveCrewToTask(0, 3, DUTY_ON_STATION);
    elapse_time();
    EXPECT_TRUE(announced());
    game_log_set(nullptr, 0);
    std::fclose(log);
}

// The profiles screen's new career, a loaded saved game and a resumed profile replace the player
// record and then run the world step before any restart: the first step of the record that took
// over only remembers where its commander is.
TEST_F(RestartData, AReplacedPlayerRecordIsNotAnnouncedOnStationBeforeItsFlight) {
    testsupport::CapturedLog log(0);
    quick_player_create();
    restart();
    const struct {
        const char* what;
        std::function<void()> replace;
    } cases[] = {
        {"a new record", [] { quick_player_create(); }},
        {"a record read from a file",
         [] {
             plat::ByteWriter out;
             ASSERT_EQ(gamer->WriteBody(out), 0);
             const std::vector<uint8_t> body = out.data();
             plat::ByteReader in(body);
             std::string error;
             ASSERT_EQ(gamer->ReadBody(in, &error), 0) << error;
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        gamer->MoveCrewToTask(0, 5, DUTY_NONE);
        elapse_time();  // the commander is remembered off the bridge
        k.replace();
        gamer->MoveCrewToTask(0, 3, DUTY_ON_STATION);
        elapse_time();
        EXPECT_FALSE(log.has("is now On-Station"));
    }
}

TEST_F(RestartData, AStartRegionNothingFitsEndsTheGameNamingIt) {
    quick_player_create();
    gamer->StartRegion = "NOWHERE";
    const GameExit e = testsupport::expect_game_exit([] { restart(); });
    EXPECT_NE(e.message.find("Start region 'NOWHERE' not found"), std::string::npos) << e.message;
    EXPECT_EQ(e.exit_code, 1);
}

}  // namespace

// Hours of game time aboard the sample quick start: nobody of its crew is worn down by an
// uninhabitable room (every room has its life support powered), the commander keeps flying
// fighter 1 and the ship stays out of RED.
TEST_F(RestartData, TheQuickStartsCrewLivesThroughHoursOfGameTime) {
    quick_player_create();
    const int16_t phase = TickPhase;
    TickPhase = 0;
    gamer->AdvanceMinutes(240);
    TickPhase = phase;
    EXPECT_EQ(gamer->GetCrewDuty(0), 745) << "the commander flies fighter 1";
    EXPECT_LT(gamer->ShipCondition, SHIP_RED);
    for (int i = 0; i <= 236; ++i) {
        const CrewMember* m = gamer->GetCrewMember(i);
        if (!m || !m->IsStaffed() || (m->GetFlags() & CREW_VACANT)) continue;
        EXPECT_TRUE(m->IsPresent()) << "crew " << i << " died";
        EXPECT_GE(m->GetCondition(), 50) << "crew " << i << " in " << m->GetCompartmentId();
        EXPECT_LE(m->GetFatigue(), 50) << "crew " << i << " in " << m->GetCompartmentId();
        EXPECT_NE(m->GetDuty(), DUTY_MEDIBAY) << "crew " << i;
    }
}
