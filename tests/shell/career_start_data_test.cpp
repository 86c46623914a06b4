// Every career the new-career form offers, from every base it offers it at, and the quick start,
// flown on the sample world as a player flies them: the career started as the form's OK starts
// it, the dock screens left, the flight restarted and the craft launched as the flight loop
// launches it; then it gets under way on its own thrust (a craft standing on a planet surface
// lifts off first with Shift+E and climbs out to its planet's space), and a gate of its region,
// selected and given with F and then A, takes it into the next region. A career without a ship of
// its own starts on foot at its base and walks (on a planet) or flies its jet pack (in space).
// Game time only: the frames are stepped as the flight loop steps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "controls/flight_control.h"
#include "controls/flight_keys.h"
#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_config.h"
#include "core/game_exit.h"
#include "core/language.h"
#include "core/options.h"
#include "core/view_state.h"
#include "frontend/fe_career.h"
#include "frontend/fe_entity.h"
#include "frontend/fe_newcareer.h"
#include "frontend/fe_screen.h"
#include "frontend/frontend.h"
#include "platform/input.h"
#include "player/launch_bases.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "regions/docking.h"
#include "regions/jump.h"
#include "regions/launch.h"
#include "regions/region.h"
#include "regions/transition.h"
#include "shell/restart.h"
#include "shell/savegame.h"
#include "support/profile_fixture.h"
#include "world/dyn_fp.h"
#include "support/gamefix.h"
#include "support/sample_world_suite.h"
#include "support/sdl_events.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/region_step.h"
#include "world/info_services.h"
#include "world/objects.h"
#include "world/target_list.h"

namespace {

double length_of(const Vector3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
double apart(const Vector3d& a, const Vector3d& b) { return length_of({a.x - b.x, a.y - b.y, a.z - b.z}); }

struct CareerCase {
    std::string what;
    CareerForm form;  // empty careers: the quick start
};

class CareerStarts : public testsupport::SampleWorldSuite {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(sample_world_load());
        frontend_library_set(lib_);
        GameExit fatal;
        ASSERT_NE(player_record_create(player_library(), &fatal), nullptr) << fatal.message;  // the data tables
        ASSERT_EQ(entities_load("entity.ini"), 0);
        plat::Input& in = plat::input_devices();
        in.focus_lost();
        in.focus_gained();
        keyboard_open();
        target_list_init();  // the HUD's target list, which the target refresh reads, as in flight
        // The fleet takes no hull damage (the debug option -I): a raider met on the way cannot end
        // a course these tests judge.
        keep_invulnerable = Options.invulnerable;
        Options.invulnerable = true;
    }
    void TearDown() override {
        key(false, SDL_SCANCODE_EQUALS);
        transition_state() = TransitionState{};
        proximity_cooldown_tick(1000000);
        Options.invulnerable = keep_invulnerable;
        target_list_free();
        entities_free();
        frontend_library_set(0);
        sample_world_free();
        DockLeftLocation.clear();
        for (FleetCraftRecord& r : fleet_craft_records()) r = FleetCraftRecord{};
        fleet_craft_records_init();
    }
    bool keep_invulnerable = false;
    static void key(bool down, SDL_Scancode sc) { plat::input_devices().handle_event(testsupport::sdl_key(down, sc)); }
    static void keys(std::initializer_list<int> codes) {
        for (int k : codes) key_post(k);
        flight_keys();
    }
    // One flight frame of ms as the flight loop runs it: the flight input, the transition
    // sequence, the proximity watch of the player's craft, then the regions' step.
    static void frame(int32_t ms = 50) {
        Clock.frame_time = ms;
        flight_input(ms);
        transition_step(ms);
        proximity_cooldown_tick(ms);
        if (!transition_sequence_running()) proximity_watch();
        regions_mark_for_step();
        live_regions_step(ms);
    }
    // Frames until done() or the game time is up; false when it ran out.
    template <class F>
    static bool fly_until(int32_t ms, F done) {
        for (int32_t t = 0; t < ms; t += 50) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    // Every career of the form with every base it offers that career at (the form's first asset
    // class and type for it), over every race and caste the form lets go together.
    static std::vector<CareerCase> form_cases() {
        std::vector<CareerCase> out;
        std::set<std::string> seen;
        for (int race = 1; race < static_cast<int>(race_choices().size()); ++race)
            for (int caste = 0; caste < static_cast<int>(caste_choices().size()); ++caste) {
                if (caste_choices()[static_cast<size_t>(caste)].empty()) continue;
                CareerForm opened;
                career_field_change(opened, kFieldStart);
                opened.race = race;
                career_field_change(opened, kFieldRace);
                opened.caste = caste;
                career_field_change(opened, kFieldCaste);
                if (opened.caste != caste || opened.race != race) continue;
                for (size_t career = 0; career < opened.careers.size(); ++career) {
                    CareerForm f = opened;
                    f.career_choice = static_cast<int>(career);
                    career_field_change(f, kFieldCareer);
                    for (size_t base = 0; base < f.bases.size(); ++base) {
                        CareerForm b = f;
                        b.base = static_cast<int>(base);
                        career_field_change(b, kFieldBase);
                        const std::string what = opened.careers[career] + " at " + b.bases[base]->launch_base;
                        if (!seen.insert(what).second) continue;
                        b.name = "TABLE";
                        out.push_back({what + " (" + race_choices()[static_cast<size_t>(race)] + " " +
                                           caste_choices()[static_cast<size_t>(caste)] + ", " +
                                           (b.chosen_type() ? b.chosen_class() : std::string("on foot")) + ")",
                                       b});
                    }
                }
            }
        return out;
    }

    // The career started as OK starts it, the dock screens shown and left as the front end leaves
    // them, then the flight restarted and launched.
    static void start_and_launch(const CareerCase& c) {
        gamer = nullptr;
        if (c.form.careers.empty()) {
            quick_player_create();
        } else {
            career_start(c.form, 0, 1, true, game_config().GetPlayerProfile());
            ASSERT_NE(gamer, nullptr);
            ActiveScreen = ReturnScreen;
            location_resolve();
            if (CurrentPlanet)
                gamer->DockLocation = ActiveScreen == 4 ? CurrentPlanet->StarbaseName() : CurrentPlanet->StationName();
            game_config().SetExitOption(ActiveScreen == 4 ? 2 : 1);
        }
        DockLeftLocation = gamer->DockLocation;
        gamer->DockLocation.clear();
        ActiveScreen = kScreenFlight;
        restart();
        ASSERT_NE(PlayerCraft, nullptr);
        ASSERT_TRUE(game_config().GetExitOption() & 3) << "the restart asks the flight loop for a launch";
        game_config().SetExitOption(game_config().GetExitOption() & ~3);
        station_launch();
    }
};

TEST_F(CareerStarts, EveryCareerOfTheFormGetsUnderWayAndThroughAGateOfItsRegion) {
    std::vector<CareerCase> cases = form_cases();
    ASSERT_GE(cases.size(), 5u) << "the sample form offers careers at stations and at planet bases";
    cases.insert(cases.begin(), CareerCase{"the quick start", CareerForm{}});
    int surface_starts = 0, on_foot_starts = 0;
    for (const CareerCase& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::CapturedLog log(2);
        ASSERT_NO_FATAL_FAILURE(start_and_launch(c));
        FleetCraftRecord& craft = *fleet_record(PlayerCraft);
        RegionRecord* start = craft.region;
        ASSERT_NE(start, nullptr);
        ASSERT_EQ(craft.in_service, 1);
        // Launched where the base lies.
        const LaunchBaseRow* base = c.form.careers.empty() ? launch_base_find("VIDEZOHQ") : c.form.chosen_base();
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(log.count("", std::string("Launch from station : '") + base->launch_base + "'"), 1) << log.text();
        const bool surface = start->surface != 0;
        if (!surface) {
            EXPECT_STREQ(start->name, base->start_region);
            const StaticStructure* station = nullptr;
            for (const StaticStructure& s : start->structures)
                if (s.kind == 8 && s.object && s.name && strcasecmp(s.name, base->launch_base) == 0) station = &s;
            ASSERT_NE(station, nullptr) << "the base is a station of its start region";
            EXPECT_LT(apart(craft.position, station->object->placement.position), 5.0 * station->object->radius)
                << "beside its own station";
        } else {
            ++surface_starts;
            EXPECT_EQ(craft.landed, 1) << "a craft at a planet base stands on the ground";
        }
        EXPECT_TRUE(fly_until(20000, [] { return !transition_sequence_running(); })) << "the launch run ends";

        // A career without a ship of its own starts on foot: the player's person leaves the base.
        const bool on_foot = !c.form.careers.empty() && strcasecmp(gamer->AssetModel.c_str(), "NONE") == 0;
        EXPECT_EQ(craft.IsAlterEgoSlot(), on_foot) << gamer->AssetClass << " / " << gamer->AssetModel;
        if (on_foot) {
            ++on_foot_starts;
            EXPECT_EQ(ViewState, 24) << "the person's own view";
            EXPECT_EQ(gamer->PlayerCraftGroup, 4);
            EXPECT_EQ(log.count("", "No craft for class"), 0) << log.text();
            // Built as the person leaves a craft: the player's own model on a planet, the space
            // suit in space.
            const std::string model = object_kind_names()[static_cast<size_t>(craft.kind)].model_file;
            EXPECT_EQ(strcasecmp(model.c_str(), surface ? gamer->SelfModel.c_str() : "MARINE_SPACE_A.3D"), 0) << model;
            if (surface) {
                const double ground = craft.position.z;
                EXPECT_EQ(craft.landed, 1);
                // W held walks the person over the ground.
                const Vector3d from = craft.position;
                key(true, SDL_SCANCODE_W);
                fly_until(10000, [] { return false; });
                key(false, SDL_SCANCODE_W);
                EXPECT_GT(apart(craft.position, from), 10.0) << "walks";
                EXPECT_EQ(craft.landed, 1) << "on the ground";
                EXPECT_LT(std::fabs(craft.position.z - ground), 50.0) << "stays on the ground";
            } else {
                // The jet pack of the space kit: W held pushes the person forward.
                const Vector3d from = craft.position;
                key(true, SDL_SCANCODE_W);
                fly_until(5000, [] { return false; });
                key(false, SDL_SCANCODE_W);
                fly_until(5000, [] { return false; });
                EXPECT_GT(apart(craft.position, from), 100.0) << "the jet pack moves the person";
            }
            // The career's game minutes pass with no ship to keep.
            EXPECT_NO_THROW(gamer->AdvanceMinutes(5));
            // The on-foot start ends here: the gate part is a craft's (a person walks, or in space
            // flies the jet pack by hand).
            continue;
        }

        // Under way: off the ground first, then the thrust key.
        if (surface) {
            keys({118});  // Shift+E
            fly_until(1000, [] { return false; });
            EXPECT_EQ(craft.landed, 0) << "Shift+E lifts the craft off";
        }
        const Vector3d from = craft.position;
        // "=" held raises the thrust a step a frame.
        key(true, SDL_SCANCODE_EQUALS);
        fly_until(10000, [] { return false; });
        key(false, SDL_SCANCODE_EQUALS);
        EXPECT_GE(craft.engine_thrust, 100) << log.text().substr(log.text().size() > 4000 ? log.text().size() - 4000 : 0);
        fly_until(10000, [] { return false; });
        EXPECT_GT(apart(craft.position, from), 200.0) << "under way";
        if (apart(craft.position, from) <= 200.0) continue;

        if (surface) {
            // Out to the planet's space: nose up and on at full thrust until the planet exit.
            RegionRecord* surface_region = craft.region;
            if (craft.autopilot_bits & kAutopilotEngaged) keys({30});  // A: flown by hand
            craft.engine_thrust = craft.object_data->max_thrust;
            const bool out = fly_until(300000, [&] {
                if (craft.region == surface_region && !transition_sequence_running())
                    place_at(craft, craft.position,
                             {craft.position.x + 100, craft.position.y, craft.position.z + 1000});
                return craft.region != surface_region && !transition_sequence_running();
            });
            ASSERT_TRUE(out) << "the craft climbs out of its planet's air: at " << craft.position.z << ", autopilot "
                             << int(craft.autopilot_bits) << ", thrust " << craft.engine_thrust;
            ASSERT_EQ(craft.region->surface, 0);
            start = craft.region;
            craft.engine_thrust = 0;
        }
        // Through a gate of the region by F and A.
        const StaticStructure* gate = nullptr;
        for (const StaticStructure& s : start->structures)
            if (s.kind == kStructureGate && s.object && !s.links.empty() && !gate) gate = &s;
        ASSERT_NE(gate, nullptr) << start->name;
        RegionRecord* next = gate->links.front();
        // Selected from the navigation list of the left display, whose focus keeps it selected.
        craft.hud_focus = 1;
        craft.selected_target = gate->object;
        keys({33, 30});  // F, A
        EXPECT_EQ(craft.order_target, gate->object);
        const bool jumped = fly_until(900000, [&] { return craft.region != start; });
        EXPECT_TRUE(jumped) << "through " << gate->name << " within 15 game minutes; "
                            << apart(craft.position, gate->object->placement.position) << " from it at "
                            << length_of(craft.velocity) << ", autopilot " << int(craft.autopilot_bits) << ", manoeuvre "
                            << int(craft.manoeuvre) << ", armed " << int(craft.jump_armed()) << ", selected "
                            << (craft.selected_target == gate->object) << ", gate radius " << gate->object->radius
                            << ", radius " << craft.radius << ", order " << int(craft.order) << ", pilot "
                            << int(craft.autopilot) << "\n"
                            << log.text().substr(log.text().size() > 3000 ? log.text().size() - 3000 : 0);
        EXPECT_EQ(craft.region, next);
        EXPECT_GE(log.count("crew message 0: ", text_lookup("ZQV82CNO")), 1);
        keys({30});  // A again: the autopilot off for the next case
    }
    EXPECT_GE(surface_starts, 1) << "the form offers a planet base";
    EXPECT_GE(on_foot_starts, 2) << "the form offers careers without a ship of their own";
}

// A career started on foot, saved in flight and loaded again, is on foot where it was and walks
// or flies its jet pack on: one in space beside its station, one on a planet's ground.
TEST_F(CareerStarts, AnOnFootStartSavedInFlightLoadsBackOnFoot) {
    std::vector<CareerCase> cases;
    bool space = false, ground = false;
    for (const CareerCase& c : form_cases()) {
        if (c.what.find("on foot") == std::string::npos) continue;
        const bool surface = c.form.chosen_base() && !start_region_is_station(c.form.chosen_base()->start_region);
        if (surface ? ground : space) continue;
        (surface ? ground : space) = true;
        cases.push_back(c);
    }
    ASSERT_TRUE(space && ground) << "the form offers on-foot careers in space and on a planet";
    for (const CareerCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(start_and_launch(c));
        FleetCraftRecord& person = fleet_craft(kSlotAlterEgo);
        ASSERT_EQ(PlayerCraft, &person);
        RegionRecord* region = person.region;
        const bool surface = region->surface != 0;
        key(true, SDL_SCANCODE_W);
        fly_until(3000, [] { return false; });
        key(false, SDL_SCANCODE_W);
        const Vector3d at = person.position;
        std::string error;
        ASSERT_TRUE(savegame_write(&error)) << error;
        restart();  // reads the flight save
        ASSERT_EQ(PlayerCraft, &fleet_craft(kSlotAlterEgo)) << "on foot again";
        EXPECT_EQ(gamer->PlayerCraftGroup, 4);
        ASSERT_NE(person.region, nullptr);
        EXPECT_STREQ(person.region->name, region->name);
        EXPECT_LT(apart(person.position, at), 1.0);
        EXPECT_EQ(game_config().GetExitOption() & 3, 0u) << "a loaded flight goes on without a launch";
        const Vector3d from = person.position;
        key(true, SDL_SCANCODE_W);
        fly_until(5000, [] { return false; });
        key(false, SDL_SCANCODE_W);
        EXPECT_GT(apart(person.position, from), surface ? 5.0 : 50.0) << "moves on";
        if (surface) {
            EXPECT_EQ(person.landed, 1);
        }
    }
}

// Every model the new-career form gives the player's own person (and the quick start's) is built
// by a class of the sample and moves by itself on the person's controls.
TEST_F(CareerStarts, EveryOwnModelOfTheFormIsAPersonThatMoves) {
    quick_player_create();
    for (const char* model : {"mcmdr.3d", "fcmdr.3d", "pilot_a.3d", "marine_infantry_a.3d", "marine_eforce_a.3d",
                              "marine_space_a.3d", ""}) {
        SCOPED_TRACE(model);
        gamer->SelfModel = model;
        const int kind = own_model_kind();
        ASSERT_GT(kind, 0) << "no class builds it";
        EXPECT_EQ(object_data()[static_cast<size_t>(kind)].type_code, 9) << "a person";
        EXPECT_NE(object_data()[static_cast<size_t>(kind)].behaviour_flags & 0x20, 0) << "it moves";
    }
}

// Only a career without a ship ("NONE" class and model) starts on foot: a model chosen through the
// object table still gives its craft, and one no table entry has still gives no craft at all.
TEST_F(CareerStarts, OnlyTheCareerWithoutAShipStartsOnFoot) {
    const struct {
        const char* asset_class;
        const char* model;
        int slot;  // -1: no craft
    } cases[] = {{"NONE", "NONE", kSlotAlterEgo}, {"none", "none", kSlotAlterEgo}, {"NONE", "icmk2.3d", kSlotFirstFighter},
                 {"NONE", "NOSUCH.3D", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.asset_class) + " / " + c.model);
        quick_player_create();
        gamer->AssetClass = c.asset_class;
        gamer->AssetModel = c.model;
        testsupport::CapturedLog log(2);
        restart();
        if (c.slot < 0) {
            EXPECT_EQ(PlayerCraft, nullptr);
            EXPECT_EQ(log.count("", std::string("No craft for class 'NONE', model '") + c.model + "'"), 1) << log.text();
            EXPECT_EQ(fleet_craft(kSlotAlterEgo).in_service, 0);
        } else {
            ASSERT_NE(PlayerCraft, nullptr);
            EXPECT_EQ(fleet_record(PlayerCraft)->craft_slot, c.slot);
        }
    }
}

// On foot beside its station, the career docks there again: the station selected and Alt+D.
TEST_F(CareerStarts, AnOnFootStartInSpaceDocksAgainAtItsStation) {
    const std::vector<CareerCase> all = form_cases();
    const auto c = std::find_if(all.begin(), all.end(), [](const CareerCase& k) {
        return k.what.find("on foot") != std::string::npos && k.form.chosen_base() &&
               start_region_is_station(k.form.chosen_base()->start_region);
    });
    ASSERT_NE(c, all.end());
    SCOPED_TRACE(c->what);
    ASSERT_NO_FATAL_FAILURE(start_and_launch(*c));
    FleetCraftRecord& person = fleet_craft(kSlotAlterEgo);
    ASSERT_EQ(PlayerCraft, &person);
    const char* base = c->form.chosen_base()->launch_base;
    for (const StaticStructure& s : person.region->structures)
        if (s.kind == 8 && s.object && s.name && strcasecmp(s.name, base) == 0) person.selected_target = s.object;
    ASSERT_NE(person.selected_target, nullptr);
    testsupport::CapturedLog log(2);
    asset_dock();
    EXPECT_EQ(log.count("", std::string("docking at the base ") + base), 1) << log.text();
    EXPECT_EQ(gamer->DockLocation, base);
}

// The sample carrier's commander launched from ASHBY DOCK, the lane's gate selected and given with
// F and A as in flight.
class CarrierToTheGate : public CareerStarts {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CareerStarts::SetUp());
        quick_player_create();
        testsupport::carrier_commander(*gamer);
        gamer->StartRegion = "ASHBYZ";
        DockLeftLocation = "ASHBY DOCK";
        restart();
        station_launch();
        ASSERT_TRUE(fly_until(20000, [] { return !transition_sequence_running(); }));
        carrier = &fleet_craft(kSlotCommandCraft);
        ASSERT_EQ(PlayerCraft, carrier);
        ashby = carrier->region;
        ASSERT_STREQ(ashby->name, "ASHBYZ");
        for (const StaticStructure& s : ashby->structures)
            if (s.kind == kStructureGate && s.object) gate = &s;
        ASSERT_NE(gate, nullptr);
    }
    void course_to_gate() {
        carrier->hud_focus = 1;
        carrier->selected_target = gate->object;
        keys({33, 30});  // F, A
        ASSERT_EQ(carrier->order_target, gate->object);
    }
    FleetCraftRecord* carrier = nullptr;
    RegionRecord* ashby = nullptr;
    const StaticStructure* gate = nullptr;
};

// A craft never launched is not armed: the command craft the restart has placed but that has not
// left its station yet; the launch arms it.
TEST_F(CarrierToTheGate, OnlyALaunchedCraftIsArmed) {
    EXPECT_EQ(carrier->jump_armed(), 1) << "launched from the station";
    restart();
    EXPECT_EQ(fleet_craft(kSlotCommandCraft).jump_armed(), 0) << "placed, not yet launched";
    station_launch();
    EXPECT_EQ(fleet_craft(kSlotCommandCraft).jump_armed(), 1);
}

// With the player gone out on foot the computer flies the carrier on into the gate, and it jumps.
TEST_F(CarrierToTheGate, TheCarrierFlownForAPlayerOnFootJumps) {
    course_to_gate();
    fly_until(2000, [] { return false; });
    ASSERT_TRUE(person_disembark(ashby, true));
    ASSERT_NE(PlayerCraft, carrier);
    EXPECT_TRUE(fly_until(900000, [&] { return carrier->region != ashby; })) << "the carrier jumps";
    EXPECT_EQ(carrier->region, gate->links.front());
}

// A career loaded from its flight save flies into the gate and jumps: the launch's arming is saved.
TEST_F(CarrierToTheGate, ALoadedCareerJumps) {
    std::string error;
    ASSERT_TRUE(savegame_write(&error)) << error;
    carrier->jump_armed() = 0;
    restart();  // reads the flight save
    carrier = &fleet_craft(kSlotCommandCraft);
    ASSERT_EQ(PlayerCraft, carrier);
    EXPECT_EQ(carrier->jump_armed(), 1);
    course_to_gate();
    EXPECT_TRUE(fly_until(900000, [&] { return carrier->region != ashby; }));
    EXPECT_EQ(carrier->region, gate->links.front());
}


// From rest beside any station of the sample galaxy, facing any way, the carrier's course to any
// gate of its region keeps out of every planet's and moon's close approach (75000 over its radius):
// the carrier turns toward the gate at its cruise speed (its widest turn of all the sample craft),
// then flies straight at it. The turn is flown in game time; the straight leg after it is
// measured against each body.
TEST_F(CareerStarts, TheCarriersCourseFromRestAtAnyStationClearsThePlanetsFromAnyHeading) {
    quick_player_create();
    testsupport::carrier_commander(*gamer);
    restart();  // every space region loaded, its stations and gates bound
    int courses = 0;
    for (RegionRecord& region : region_array()) {
        if (region.surface != 0) continue;
        for (size_t si = 0; si < region.structures.size(); ++si) {
            if (region.structures[si].kind != 8 || !region.structures[si].object) continue;
            const std::string station = region.structures[si].name;
            for (size_t gi = 0; gi < region.structures.size(); ++gi) {
                if (!region.structures[gi].is_jump_connection() || !region.structures[gi].object) continue;
                for (int heading = 0; heading < 10; ++heading) {
                    SCOPED_TRACE(std::string(region.name) + ": " + station + " to " + region.structures[gi].name +
                                 ", heading " + std::to_string(heading));
                    gamer->StartRegion = region.name;
                    DockLeftLocation = station;
                    restart();
                    station_launch();
                    transition_state() = TransitionState{};
                    FleetCraftRecord& c = fleet_craft(kSlotCommandCraft);
                    ASSERT_EQ(PlayerCraft, &c);
                    RegionRecord* here = c.region;
                    const StaticStructure& gate = here->structures[gi];
                    // Headings: eight round the plane, then straight up and down.
                    const double a = heading * 3.14159265358979 / 4;
                    const Vector3d dir = heading < 8 ? Vector3d{std::cos(a), std::sin(a), 0}
                                                     : Vector3d{0, 0, heading == 8 ? 1.0 : -1.0};
                    const Vector3d at = c.position;
                    place_at(c, at, {at.x + 1000 * dir.x, at.y + 1000 * dir.y, at.z + 1000 * dir.z});
                    c.velocity = {0, 0, 0};
                    c.engine_thrust = 0;
                    c.hud_focus = 1;
                    c.selected_target = gate.object;
                    proximity_cooldown_tick(1000000);
                    testsupport::CapturedLog log(2);
                    keys({33, 30});  // F, A
                    const Vector3d g = gate.object->placement.position;
                    // The turn: until the carrier flies at the gate.
                    fly_until(180000, [&] {
                        const Vector3d to{g.x - c.position.x, g.y - c.position.y, g.z - c.position.z};
                        const double d = length_of(to), v = length_of(c.velocity);
                        if (c.region != here || d < 20000) return true;
                        return v > 1 && (to.x * c.velocity.x + to.y * c.velocity.y + to.z * c.velocity.z) / (d * v) > 0.999;
                    });
                    EXPECT_EQ(log.count("crew message 0: ", text_lookup("TRANSIT_CLOSE_TO_PLANET")), 0);
                    EXPECT_EQ(transition_state().kind, kTransitionNone) << "no planet entry";
                    // The straight leg.
                    for (const StaticStructure& body : here->structures) {
                        if (body.kind < kStructureBodyKind1 || body.kind > kStructureBodyKind3 || !body.object) continue;
                        const Vector3d b = body.object->placement.position;
                        const Vector3d p = c.position, d{g.x - p.x, g.y - p.y, g.z - p.z};
                        const double len2 = d.x * d.x + d.y * d.y + d.z * d.z;
                        double t = len2 > 0 ? ((b.x - p.x) * d.x + (b.y - p.y) * d.y + (b.z - p.z) * d.z) / len2 : 0;
                        t = std::clamp(t, 0.0, 1.0);
                        const Vector3d nearest{p.x + t * d.x, p.y + t * d.y, p.z + t * d.z};
                        EXPECT_GT(apart(nearest, b), body.object->radius + 75000.0 + c.radius)
                            << "the straight leg to the gate passes " << body.name;
                    }
                    keys({30});
                    ++courses;
                }
            }
        }
    }
    EXPECT_GE(courses, 90) << "every station and gate of the sample galaxy, ten headings each";
}

}  // namespace
