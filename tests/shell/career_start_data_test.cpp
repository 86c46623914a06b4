// Every career the new-career form offers, from every base it offers it at in every ship it offers
// there, and the quick start, flown on the sample world as a player flies them, each case on its
// own (a case's failure is reported under its name and the next case still runs): the career
// started as the form's OK starts it, the dock screens left, the flight restarted and the craft
// launched as the flight loop launches it; the roster then names its region as the HUD does; it
// gets under way on its own thrust (a craft standing on a planet surface lifts off first with
// Shift+E and climbs out to its planet's space), and a gate of its region, selected and given
// with F and then A, takes it into the next region. A career without a ship of its own starts on
// foot at its base and walks (on a planet) or flies its jet pack (in space), and hears the
// officers' answer to Alt+D; a ground vehicle drives over its planet.
// Game time only: the frames are stepped as the flight loop steps them. The career table is played
// as a player plays it: only the form's fields and the keys a player has, given through the
// window's messages (Shift+E, 9, the arrows, J, '.', F, A, X and Alt+D), the sample scenario's traffic and
// hostiles in place and the fleet open to harm; the test reads the craft as the screen shows it
// and never places, turns or drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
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
#include "hud/cockpit.h"
#include "platform/window.h"
#include "player/crew_stations.h"
#include "shell/mainloop.h"
#include "shell/upkeep.h"
#include "shell/winmain.h"
#include "frontend/fe_entity.h"
#include "frontend/fe_newcareer.h"
#include "frontend/fe_roster.h"
#include "hud/symbology.h"
#include "player/crew_message_queue.h"
#include "shell/screens.h"
#include "frontend/fe_screen.h"
#include "frontend/frontend.h"
#include "platform/input.h"
#include "player/launch_bases.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "regions/docking.h"
#include "regions/events.h"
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

// The value of a line of the roster's personal statistics page; empty when it has no such line.
std::string statistics_value(const PlayerRecord& player, const std::string& label) {
    for (const auto& [name, value] : statistics_lines(player, 14))
        if (name == label) return value;
    return {};
}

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
        pump.set_handler(window_message);
    }
    void TearDown() override {
        key(false, SDL_SCANCODE_EQUALS);
        played = false;
        transition_state() = TransitionState{};
        proximity_cooldown_tick(1000000);
        Options.invulnerable = keep_invulnerable;
        target_list_free();
        entities_free();
        frontend_library_set(0);
        sample_world_free();
        DockLeftLocation.clear();
        records_clear();
    }
    // The world and the fleet as a program just started has them.
    static void fresh_start() {
        transition_state() = TransitionState{};
        world_reset(false);
        records_clear();
    }
    static void records_clear() {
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
    // sequence, the proximity watch of the player's craft, then the regions' step. While
    // `played`, the whole of the loop's frame: the flight input, the frame's keys from the window's
    // messages, the crews' stations, the world's step and the game clock with its world steps
    // and the command ship's upkeep.
    static inline bool played = false;
    static void frame(int32_t ms = 50) {
        Clock.frame_time = ms;
        if (played) {
            flight_input(ms);
            timed_flags_advance(Clock);
            flight_frame_keys();
            fleet_command_toggle();
            crew_stations_update();
            flight_world_step();
            game_clock_advance(Clock, [](int32_t minute) { events_fire(event_queue, minute); });
            if (world_step_due(Clock)) elapse_time();
            command_ship_upkeep();
            command_list_drain();
            return;
        }
        flight_input(ms);
        transition_step(ms);
        proximity_cooldown_tick(ms);
        if (!transition_sequence_running()) proximity_watch();
        regions_mark_for_step();
        live_regions_step(ms);
    }
    // A key as the window delivers it: its down and up messages through the window's pump, with
    // the modifier (left Shift or left Alt) held round it.
    void press(SDL_Scancode scan, SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
        const SDL_Scancode modifier = (mod & KMOD_LSHIFT) ? SDL_SCANCODE_LSHIFT
                                      : (mod & KMOD_LALT) ? SDL_SCANCODE_LALT
                                                          : SDL_SCANCODE_UNKNOWN;
        if (modifier != SDL_SCANCODE_UNKNOWN) send(true, modifier, SDL_GetKeyFromScancode(modifier), mod);
        send(true, scan, sym, mod);
        send(false, scan, sym, mod);
        if (modifier != SDL_SCANCODE_UNKNOWN) send(false, modifier, SDL_GetKeyFromScancode(modifier), KMOD_NONE);
    }
    // A key pressed and held, or let go.
    void hold(SDL_Scancode scan, bool down) { send(down, scan, SDL_GetKeyFromScancode(scan), KMOD_NONE); }
    void send(bool down, SDL_Scancode scan, SDL_Keycode sym, uint16_t mod) {
        SDL_Event e = testsupport::sdl_key(down, scan);
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        pump.dispatch(e);
    }
    plat::EventPump pump;
    // Frames until done() or the game time is up; false when it ran out.
    template <class F>
    static bool fly_until(int32_t ms, F done) {
        for (int32_t t = 0; t < ms; t += 50) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    // Every career of the form with every base it offers that career at and every ship it offers
    // there (each asset class with its first type; a career without one goes on foot), over every
    // race and caste the form lets go together: one case for each career, base and ship, so that
    // a ship only some castes or races get (the traders' HAULER) is flown from every base too.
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
                        for (size_t ship = 0; ship < std::max<size_t>(b.asset_classes.size(), 1); ++ship) {
                            CareerForm k = b;
                            if (!k.asset_classes.empty()) {
                                k.asset_class = static_cast<int>(ship);
                                career_field_change(k, kFieldAssetClass);
                            }
                            const std::string craft = k.chosen_type() ? k.chosen_class() : std::string("on foot");
                            const std::string what = opened.careers[career] + " at " + k.bases[base]->launch_base;
                            if (!seen.insert(what + " / " + craft).second) continue;
                            k.name = "TABLE";
                            out.push_back({what + " (" + race_choices()[static_cast<size_t>(race)] + " " +
                                               caste_choices()[static_cast<size_t>(caste)] + ", " + craft + ")",
                                           k});
                        }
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

    // What the career table's cases came to: cases flown, planet-base, on-foot and ground-vehicle
    // starts, gates flown through.
    struct Tally {
        int cases = 0, surface_starts = 0, on_foot_starts = 0, ground_vehicles = 0, gates = 0;
    };
    void fly_career(const CareerCase& c, Tally& tally);
};

// One case of the career table, played as the player plays it. Its failures are reported under
// the case's name; an ASSERT ends this case alone, and the table goes on with the next.
void CareerStarts::fly_career(const CareerCase& c, Tally& tally) {
    // Each career as the game just started plays it: nothing left from the career before.
    fresh_start();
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
        ++tally.surface_starts;
        EXPECT_EQ(craft.landed, 1) << "a craft at a planet base stands on the ground";
    }
    EXPECT_TRUE(fly_until(20000, [] { return !transition_sequence_running(); })) << "the launch run ends";
    // The roster's launch status, once the flight has opened a screen, names the region as the
    // HUD's LOC line does (the form sets the same): never the region's inner name.
    location_sync();
    const std::string loc = name_strip_z(craft.region->name);
    EXPECT_EQ(statistics_value(*gamer, "LAUNCH STATUS"), "IN " + loc + " REGION");

    // A career without a ship of its own starts on foot: the player's person leaves the base.
    const bool on_foot = !c.form.careers.empty() && strcasecmp(gamer->AssetModel.c_str(), "NONE") == 0;
    EXPECT_EQ(craft.IsAlterEgoSlot(), on_foot) << gamer->AssetClass << " / " << gamer->AssetModel;
    if (on_foot) {
        ++tally.on_foot_starts;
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
            hold(SDL_SCANCODE_W, true);
            fly_until(10000, [] { return false; });
            hold(SDL_SCANCODE_W, false);
            EXPECT_GT(apart(craft.position, from), 10.0) << "walks";
            EXPECT_EQ(craft.landed, 1) << "on the ground";
            EXPECT_LT(std::fabs(craft.position.z - ground), 50.0) << "stays on the ground";
        } else {
            // The jet pack of the space kit: W held pushes the person forward.
            const Vector3d from = craft.position;
            hold(SDL_SCANCODE_W, true);
            fly_until(5000, [] { return false; });
            hold(SDL_SCANCODE_W, false);
            fly_until(5000, [] { return false; });
            EXPECT_GT(apart(craft.position, from), 100.0) << "the jet pack moves the person";
        }
        // X drops any target, and Alt+D then gets the officers' answer "No target selected for
        // docking." on the message strip's common channel: with no command craft in the world
        // (nor officers) the suit's radio alone carries it.
        const std::string no_target = text_lookup("ZQV81KFO");
        const auto strip_says = [&] {
            for (const CrewMessage* m = MessageQueue[0]; m; m = m->next)
                if (m->text == no_target) return true;
            return false;
        };
        ASSERT_FALSE(strip_says());
        press(SDL_SCANCODE_X, 'x');
        fly_until(100, [] { return false; });
        EXPECT_EQ(craft.selected_target, nullptr);
        press(SDL_SCANCODE_D, 'd', KMOD_LALT);
        fly_until(100, [] { return false; });
        EXPECT_EQ(log.count("crew message ", no_target), 1) << "Alt+D asked the officers once\n" << log.text();
        EXPECT_TRUE(strip_says()) << "the strip shows the answer";
        // The career's game minutes pass with no ship to keep.
        EXPECT_NO_THROW(gamer->AdvanceMinutes(5));
        // The on-foot start ends here: the gate part is a craft's (a person walks, or in space
        // flies the jet pack by hand).
        return;
    }

    // From here on the craft must live: every frame looks at it.
    const auto lost = [&] { return craft.in_service != 1 || !craft.is_live() || gamer->CareerOver(); };
    const auto lost_text = [&] {
        return "the craft lost: in service " + std::to_string(craft.in_service) + ", hull " +
               std::to_string(craft.hull) + "\n" + log.text().substr(log.text().size() > 3000 ? log.text().size() - 3000 : 0);
    };
    // On a planet only a fighter or a shuttle leaves the ground; a ground vehicle drives on it.
    const bool ground_vehicle = surface && !craft.is_fighter && !craft.is_shuttle;
    // Its shields are up as a carrier's are after the launch run.
    if (craft.IsCommandCraft() && !surface) {
        fly_until(10000, lost);
        EXPECT_GE(gauge_value(craft, GaugeRow::Shield), 50) << "the shield gauge 10 s after the launch run";
    }
    // Under way: off the ground first (Shift+E), then 9 for nine tenths of full thrust.
    if (surface && !ground_vehicle) {
        press(SDL_SCANCODE_E, 'e', KMOD_LSHIFT);
        fly_until(1000, lost);
        EXPECT_EQ(craft.landed, 0) << "Shift+E lifts the craft off";
    }
    const Vector3d from = craft.position;
    press(SDL_SCANCODE_9, '9');
    fly_until(10000, lost);
    ASSERT_FALSE(lost()) << lost_text();
    EXPECT_GT(craft.engine_thrust, 0) << "9 gives thrust";
    EXPECT_GT(apart(craft.position, from), 200.0)
        << "under way: thrust " << craft.engine_thrust << ", speed " << craft.speed << " at "
        << length_of(craft.velocity) << ", autopilot " << int(craft.autopilot_bits) << ", launch "
        << int(craft.launch_flags) << ", transition " << transition_state().kind << "\n"
        << log.text().substr(log.text().size() > 3000 ? log.text().size() - 3000 : 0);
    if (apart(craft.position, from) <= 200.0) return;
    if (ground_vehicle) {
        // It drives on over the ground; the gate part is a craft's (no road leads off a planet).
        ++tally.ground_vehicles;
        EXPECT_EQ(craft.landed, 1) << "on the ground";
        return;
    }

    if (surface) {
        // Out to the planet's space: flown by hand (A off when on), the nose held up with the
        // down arrow as the horizon shows it, until the craft leaves its planet's air.
        RegionRecord* surface_region = craft.region;
        if (craft.autopilot_bits & kAutopilotEngaged) press(SDL_SCANCODE_A, 'a');
        bool pulling = false, left = false, fell = false;
        const bool out = fly_until(300000, [&] {
            // Once up, a planet entry is a fall back into the planet ("Going down to the surface.").
            left = left || craft.region != surface_region;
            fell = fell || (left && transition_state().kind == kTransitionPlanetEntry);
            if (lost() || fell || (craft.region != surface_region && !transition_sequence_running())) return true;
            const double nose = placement_column(craft.placement, 0).z;
            if (!pulling && nose < 0.7) hold(SDL_SCANCODE_DOWN, pulling = true);
            else if (pulling && nose > 0.9) hold(SDL_SCANCODE_DOWN, pulling = false);
            return false;
        });
        if (pulling) hold(SDL_SCANCODE_DOWN, false);
        ASSERT_FALSE(lost()) << lost_text();
        ASSERT_TRUE(out) << "the craft climbs out of its planet's air: at " << craft.position.z << ", autopilot "
                         << int(craft.autopilot_bits) << ", thrust " << craft.engine_thrust;
        ASSERT_FALSE(fell) << "the craft climbed out and fell back into its planet\n" << log.text();
        ASSERT_EQ(craft.region->surface, 0);
        start = craft.region;
        // Out of the air and still out a game minute later: in the planet's space, beyond its
        // atmosphere.
        const StaticStructure* body = nullptr;
        for (const StaticStructure& s : start->structures)
            if (s.kind >= kStructureBodyKind1 && s.kind <= kStructureBodyKind3 && s.object && !s.links.empty() &&
                s.links[0] == surface_region)
                body = &s;
        ASSERT_NE(body, nullptr);
        const double air = body->object->radius + 50000.0 + craft.radius;
        const auto in_air = [&] {
            return craft.region != start || apart(craft.position, body->object->placement.position) <= air;
        };
        EXPECT_FALSE(in_air()) << "out at " << apart(craft.position, body->object->placement.position);
        bool fell_back = false;
        fly_until(60000, [&] {
            fell_back = fell_back || in_air() || transition_state().kind == kTransitionPlanetEntry;
            return lost();
        });
        ASSERT_FALSE(lost()) << lost_text();
        EXPECT_FALSE(fell_back) << "a game minute out of the air: " << log.text();
        if (fell_back || craft.region != start) return;
    }
    // Through the nearest gate of the region by F and A: J gives the left display (the
    // navigation list) the focus, '.' steps through it, the nearest gate seen is selected.
    press(SDL_SCANCODE_J, 'j');
    fly_until(100, lost);
    const RegionObject* nearest = nullptr;
    double nearest_at = 0;
    std::set<const RegionObject*> seen;
    for (int i = 0; i < 40 && !lost(); ++i) {
        press(SDL_SCANCODE_PERIOD, '.');
        fly_until(100, lost);
        const RegionObject* t = craft.selected_target;
        if (!t || !seen.insert(t).second) continue;
        for (const StaticStructure& s : start->structures)
            if (s.object == t && s.is_jump_connection() && !s.links.empty() &&
                (!nearest || apart(craft.position, t->placement.position) < nearest_at)) {
                nearest = t;
                nearest_at = apart(craft.position, t->placement.position);
            }
    }
    ASSERT_NE(nearest, nullptr) << "no gate in the navigation list of " << start->name;
    for (int i = 0; i < 40 && craft.selected_target != nearest && !lost(); ++i) {
        press(SDL_SCANCODE_PERIOD, '.');
        fly_until(100, lost);
    }
    ASSERT_EQ(craft.selected_target, nearest);
    const StaticStructure* gate = nullptr;
    for (const StaticStructure& s : start->structures)
        if (s.object == nearest) gate = &s;
    press(SDL_SCANCODE_F, 'f');
    fly_until(100, lost);
    press(SDL_SCANCODE_A, 'a');
    EXPECT_EQ(craft.order_target, nearest);
    const bool jumped = fly_until(900000, [&] { return lost() || craft.region != start; });
    ASSERT_FALSE(lost()) << lost_text();
    EXPECT_TRUE(jumped) << "through " << gate->name << " within 15 game minutes; "
                        << apart(craft.position, nearest->placement.position) << " from it at "
                        << length_of(craft.velocity) << ", autopilot " << int(craft.autopilot_bits) << ", manoeuvre "
                        << int(craft.manoeuvre) << ", armed " << int(craft.jump_armed()) << ", selected "
                        << (craft.selected_target == nearest) << "\n"
                        << log.text().substr(log.text().size() > 3000 ? log.text().size() - 3000 : 0);
    EXPECT_EQ(craft.region, gate->links.front());
    EXPECT_GE(log.count("crew message 0: ", text_lookup("ZQV82CNO")), 1);
    if (craft.region == gate->links.front()) ++tally.gates;
    press(SDL_SCANCODE_A, 'a');  // the autopilot off for the next case
    fly_until(100, [] { return false; });
}

TEST_F(CareerStarts, EveryCareerOfTheFormGetsUnderWayAndThroughAGateOfItsRegion) {
    // Played: the keys through the window's messages, every part of the loop's frame, and the
    // fleet as open to harm as a player's.
    played = true;
    Options.invulnerable = false;
    std::vector<CareerCase> cases = form_cases();
    ASSERT_GE(cases.size(), 5u) << "the sample form offers careers at stations and at planet bases";
    cases.insert(cases.begin(), CareerCase{"the quick start", CareerForm{}});
    Tally tally;
    for (const CareerCase& c : cases) {
        SCOPED_TRACE(c.what);
        fly_career(c, tally);
        // Nothing held over into the next case.
        for (SDL_Scancode held : {SDL_SCANCODE_W, SDL_SCANCODE_DOWN}) hold(held, false);
        ++tally.cases;
    }
    EXPECT_EQ(tally.cases, static_cast<int>(cases.size()));
    EXPECT_GE(tally.surface_starts, 1) << "the form offers a planet base";
    EXPECT_GE(tally.on_foot_starts, 2) << "the form offers careers without a ship of their own";
    EXPECT_EQ(tally.gates, tally.cases - tally.on_foot_starts - tally.ground_vehicles) << "every craft through a gate";
}

// Every way onto a planet's surface leaves the way up out of it: a career begun at a planet base,
// that flight saved on the surface and loaded, the quick start with a surface for its start
// region, and a surface reached by a jump to it by name. Climbed out (the planet exit the
// proximity watch starts above the air), the craft comes out in the planet's space beyond its air,
// and a game minute later it is still out.
TEST_F(CareerStarts, EveryWayOntoAPlanetSurfaceClimbsOutAndStaysOut) {
    const std::vector<CareerCase> all = form_cases();
    const auto career = std::find_if(all.begin(), all.end(), [](const CareerCase& k) {
        return k.what.find("on foot") == std::string::npos && k.form.chosen_base() &&
               !start_region_is_station(k.form.chosen_base()->start_region);
    });
    ASSERT_NE(career, all.end()) << "the form offers a craft at a planet base";
    const char* surface_start = career->form.chosen_base()->start_region;
    const struct Way {
        const char* what;
        std::function<void()> down;
    } ways[] = {
        {"a career begun at a planet base", [&] { start_and_launch(*career); }},
        {"that flight saved on the surface and loaded",
         [&] {
             start_and_launch(*career);
             std::string error;
             ASSERT_TRUE(savegame_write(&error)) << error;
             fresh_start();  // as a game started anew to load it
             restart();
         }},
        {"the quick start on a surface",
         [&] {
             quick_player_create();
             gamer->StartRegion = surface_start;
             restart();
             station_launch();
         }},
        {"a jump to a surface by name",
         [&] {
             quick_player_create();
             restart();
             station_launch();
             fly_until(20000, [] { return !transition_sequence_running(); });
             RegionRecord* target = start_region_find(surface_start);
             ASSERT_NE(target, nullptr);
             jump_perform(PlayerCraft, nullptr, target->name);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // Each way from a program just started: no craft record remembers an earlier way down.
        fresh_start();
        ASSERT_NO_FATAL_FAILURE(way.down());
        fly_until(20000, [] { return !transition_sequence_running(); });
        FleetCraftRecord& craft = *fleet_record(PlayerCraft);
        RegionRecord* surface = craft.region;
        ASSERT_NE(surface, nullptr);
        ASSERT_NE(surface->surface, 0) << "on a surface: " << surface->name;
        ASSERT_NE(surface->parent, nullptr);
        testsupport::CapturedLog log(2);
        planet_exit_start();
        ASSERT_EQ(craft.region, surface->parent) << "up in the planet's space";
        const StaticStructure* body = nullptr;
        for (const StaticStructure& s : craft.region->structures)
            if (s.object && !s.links.empty() && s.links[0] == surface) body = &s;
        ASSERT_NE(body, nullptr);
        const double air = body->object->radius + 50000.0 + craft.radius;
        const Vector3d planet = body->object->placement.position;
        bool fell_back = false;
        fly_until(67000, [&] {
            fell_back = fell_back || craft.region != surface->parent ||
                        transition_state().kind == kTransitionPlanetEntry ||
                        (!transition_sequence_running() && apart(craft.position, planet) <= air);
            return false;
        });
        EXPECT_FALSE(fell_back) << "out of the air and still out a minute later; at "
                                << apart(craft.position, planet) << " from the planet\n"
                                << log.text();
        EXPECT_EQ(craft.region, surface->parent);
        EXPECT_GT(apart(craft.position, planet), air);
        EXPECT_EQ(log.count("", "planet entry at"), 0) << log.text();
    }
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
