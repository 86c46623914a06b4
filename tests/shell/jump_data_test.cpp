// Jumps on the sample galaxy after the quick start's restart: the player's fighter through the
// Videzo lane gate into Helios Minor, straying into nulspace, flux fields, towed craft, the
// probes' announcements, the hyperspace drive, a planned route and the sample courier.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/options.h"
#include "player/crew_member.h"
#include "player/player.h"
#include "regions/connect.h"
#include "regions/jump.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "regions/route.h"
#include "regions/transition.h"
#include "shell/mainloop.h"
#include "shell/restart.h"
#include "support/gamefix.h"
#include "support/sample_world_suite.h"
#include "world/class.h"
#include "world/dyn_gen.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/region_step.h"
#include "world/target_list.h"

namespace {

double distance(const Vector3d& a, const Vector3d& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Common ground for the jump tests: a freshly loaded galaxy with the player's fighter, fleet slot
// 1, in XC1. SetUp needs its order: the world is loaded first, then the player is created, then
// the restart places the craft, and only then can regions and structures be looked up. The four
// pointers are borrowed from the loaded world and must not be used after sample_world_free.
class Jumps : public testsupport::SampleWorldSuite {
protected:
    void SetUp() override {
        // A fatal assertion inside a helper only returns from that helper; this wrapper makes
        // SetUp stop as well, so nothing below works on a half-loaded world.
        ASSERT_NO_FATAL_FAILURE(sample_world_load());
        quick_player_create();
        restart();
        ASSERT_EQ(PlayerCraft, &fleet_craft(1));
        craft = &fleet_craft(1);
        xc1z = region_find_by_name("XC1Z");
        helios = region_find_by_name("HELIOS MINORZ");
        ASSERT_NE(xc1z, nullptr);
        ASSERT_NE(helios, nullptr);
        ASSERT_EQ(craft->region, xc1z);
        lane = structure("Videzo lane", xc1z);
        ASSERT_NE(lane, nullptr);
        ASSERT_NE(lane->object, nullptr);
        // The transition state lives outside the fixture, so it is cleared here and again in
        // TearDown; a planet entry begun in one test would otherwise show up in the next.
        transition_state() = TransitionState{};
    }
    void TearDown() override {
        transition_state() = TransitionState{};
        sample_world_free();
    }
    // Returns the first structure whose name matches exactly, or null; unnamed ones are skipped.
    // Both ends of a lane can carry the same name, so the region passed in decides which end is
    // found. The result points into the region's own list.
    static StaticStructure* structure(const char* name, RegionRecord* r) {
        for (StaticStructure& s : r->structures)
            if (s.name && std::string(s.name) == name) return &s;
        return nullptr;
    }
    // Puts the player's craft just inside the gate's inner radius, facing it.
    void fly_into_gate() {
        const Vector3d g = lane->object->placement.position;
        craft->position = {g.x + lane->object->radius * 0.5, g.y, g.z};
        // The craft holds its position twice, directly and in its placement, and both are set so
        // that they agree whichever one is read.
        craft->placement.position = craft->position;
    }

    FleetCraftRecord* craft = nullptr;
    RegionRecord* xc1z = nullptr;
    RegionRecord* helios = nullptr;
    StaticStructure* lane = nullptr;
};

TEST_F(Jumps, AnArmedFighterWithTheGateSelectedArrivesByThePairedGateInHeliosMinor) {
    struct Case {
        const char* name;
        uint8_t armed;
        bool selected;
    };
    EXPECT_EQ(craft->jump_armed(), 1) << "start-up arms every slot but the command craft";
    // Each case lacks just one of the two conditions, arming or selection, so a jump in either
    // would show that the watch does not need both. The craft is flown into the gate afresh each
    // time.
    for (const Case& c : std::vector<Case>{{"unarmed", 0, true}, {"not selected", 1, false}}) {
        SCOPED_TRACE(c.name);
        craft->jump_armed() = c.armed;
        craft->selected_target = c.selected ? lane->object : nullptr;
        fly_into_gate();
        proximity_watch();
        EXPECT_EQ(craft->region, xc1z);
    }
    // Captured only from here on, so the two refused tries cannot add to the counts below.
    testsupport::CapturedLog log(2);
    craft->jump_armed() = 1;
    // Selected again because the last refused case left the target null.
    craft->selected_target = lane->object;
    fly_into_gate();
    proximity_watch();
    ASSERT_EQ(craft->region, helios);
    EXPECT_EQ(craft->selected_target, nullptr) << "the region change clears the target";
    // Beside the Helios end of the lane: the gate with the same pairing number.
    const StaticStructure* paired = structure("Videzo lane", helios);
    ASSERT_NE(paired, nullptr);
    EXPECT_EQ(paired->pair_number, lane->pair_number);
    // The distance is counted from the sum of both radii. With a sum of 200 the craft must be
    // between 15199 and 37750 from the gate's centre: one unit of slack below for rounding, and a
    // quarter more above for the sideways offset.
    const double r = paired->object->radius + craft->radius;
    const double d = distance(craft->position, paired->object->placement.position);
    EXPECT_GE(d, r + 15000 - 1);
    EXPECT_LE(d, (r + 30000) * 1.25);
    // A region change has to move the craft between the regions' linked lists as well as set its
    // region pointer, so it must be found in the new list and be gone from the old one.
    bool listed = false;
    for (RegionObject* o = helios->objects; o; o = o->next) listed |= o == craft;
    EXPECT_TRUE(listed);
    for (RegionObject* o = xc1z->objects; o; o = o->next) EXPECT_NE(o, craft);
    EXPECT_EQ(log.count("", "has left XC1"), 1) << log.text();
    EXPECT_EQ(log.count("", "has entered HELIOS MINOR"), 1);
    EXPECT_EQ(log.count("crew message 0: ", text_lookup("ZQV82CNO")), 1);
    EXPECT_EQ(log.count("crew message 0: ", "HELIOS MINOR/HELIOS MINOR..."), 1);
    EXPECT_GT(craft->jump_countdown, 0) << "the drive recharges after leaving a space region";
}

TEST_F(Jumps, StrayingTooFarEndsInNulspaceAtItsOrigin) {
    testsupport::CapturedLog log(2);
    // One per cent past the limit, along X alone; the second half of the test uses one per cent
    // short of it.
    craft->position = {kStrayDistance * 1.01, 0, 0};
    proximity_watch();
    ASSERT_NE(craft->region, nullptr);
    EXPECT_EQ(craft->region->index, nullspace_index());
    EXPECT_EQ(craft->position.x, 0.0);
    EXPECT_EQ(craft->position.y, 0.0);
    // The first column of the rotation is the craft's forward direction, so a 1 in its first row
    // means it points along +X.
    EXPECT_NEAR(craft->placement.rot[0][0], 1.0, 1e-9) << "looking along +X";
    EXPECT_EQ(log.count("crew message 2: ", text_lookup("TRANSIT_IN_NULLSPACE1")), 1) << log.text();
    EXPECT_EQ(log.count("crew message 2: ", text_lookup("TRANSIT_IN_NULLSPACE2")), 1);
    // Just inside the limit nothing happens.
    craft->position = {kStrayDistance * 0.99, 0, 0};
    RegionRecord* here = craft->region;
    proximity_watch();
    EXPECT_EQ(craft->region, here);
}

TEST_F(Jumps, AFluxFieldWithOneLinkSendsTheCraftHomeWithSeveralARandomOne) {
    StaticStructure* flux = structure("Videzo lane", helios);
    ASSERT_NE(flux, nullptr);
    // Kind and links are changed in the loaded galaxy itself, so both are kept here and put back
    // at the end.
    const int16_t kind = flux->kind;
    const std::vector<RegionRecord*> links = flux->links;
    flux->kind = kStructureFluxField;
    // The craft is still in XC1 at this point, so finding it in Helios Minor afterwards shows that
    // it moved to its home region and did not merely stay where it was.
    craft->home_region = helios;  // home is where it was last in space
    jump_perform(craft, flux, nullptr);
    EXPECT_EQ(craft->region, helios);
    RegionRecord* ashby = region_find_by_name("ASHBYZ");
    flux->links = {xc1z, ashby};
    std::vector<int> seen(2, 0);
    // If both links are equally likely, the chance that one of them never comes up in twenty tries
    // is 2 in 2^20, about one in 524,000, so the two checks after the loop should not fail by
    // luck.
    for (int i = 0; i < 20; ++i) {
        jump_perform(craft, flux, nullptr);
        // Must be fatal: the count below takes every region other than XC1 for Ashby.
        ASSERT_TRUE(craft->region == xc1z || craft->region == ashby);
        ++seen[craft->region == xc1z ? 0 : 1];
        // Back to the flux field's region for the next try.
        craft_region_change(*craft, {0, 0, 0}, {1, 0, 0}, craft->region, helios);
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    // The last pass of the loop put the craft back in Helios Minor, so still being there after
    // this call means no jump was made.
    flux->links.clear();
    jump_perform(craft, flux, nullptr);
    EXPECT_EQ(craft->region, helios) << "a structure without links does nothing";
    flux->kind = kind;
    flux->links = links;
}

TEST_F(Jumps, ATowedCraftFollowsItsTowerButAForeignTowStays) {
    FleetCraftRecord& towed = fleet_craft(2);
    region_object_insert(*xc1z, &towed, nullptr);
    towed.in_service = 1;
    craft->tow_target = &towed;
    // A tow is recorded on both sides, the tower's target and the towed craft's tower. Both have
    // to agree for the craft to be taken along, as the second half of this test shows.
    towed.towed_by = craft;
    // Set on the tower only, so finding these values on the towed craft after the jump shows that
    // they were handed over.
    craft->planet_position = {1, 2, 3};
    craft->orbit_structure = lane;
    jump_perform(craft, lane, nullptr);
    ASSERT_EQ(craft->region, helios);
    EXPECT_EQ(towed.region, helios);
    EXPECT_EQ(craft->tow_target, &towed);
    EXPECT_EQ(towed.towed_by, craft);
    // Beside the tower, behind and below it, at the sum of the radii.
    EXPECT_NEAR(distance(towed.position, craft->position), craft->radius + towed.radius, 1.0);
    const Vector3d forward{craft->placement.rot[0][0], craft->placement.rot[1][0], craft->placement.rot[2][0]};
    const Vector3d back{towed.position.x - craft->position.x, towed.position.y - craft->position.y,
                        towed.position.z - craft->position.z};
    // A negative dot product means more than a right angle away from the forward direction. With
    // forward {1, 0, 0} and an offset of {-100, 0, -20} it is -100, which is behind.
    EXPECT_LT(forward.x * back.x + forward.y * back.y + forward.z * back.z, 0.0) << "behind the tower";
    EXPECT_EQ(towed.planet_position.z, 3.0) << "the towed craft keeps the tower's planet data";
    EXPECT_EQ(towed.orbit_structure, lane);

    DynamicObject* scout = scripted(2051);
    DynamicObject* picket = scripted(2049);
    ASSERT_NE(scout, nullptr);
    ASSERT_NE(picket, nullptr);
    // The arguments run from the old region to the new one. This brings the tower back to XC1,
    // where the lane used for the next jump stands.
    craft_region_change(*craft, {0, 0, 0}, {1, 0, 0}, helios, xc1z);
    craft->tow_target = scout;
    // The two sides now disagree: the player's craft claims the scout, but the scout names the
    // picket as its tower, so it has to stay in XC1.
    scout->towed_by = picket;
    jump_perform(craft, lane, nullptr);
    EXPECT_EQ(craft->region, helios);
    EXPECT_EQ(scout->region, xc1z);
}

TEST_F(Jumps, ProbesAnnounceAChangeBetweenSpaceRegionsTwiceButNotFromASurface) {
    FleetCraftRecord& command = fleet_craft(0);
    command.deployed = 1;
    DynamicObject* picket = scripted(2049);
    DynamicObject* patrol = scripted(2060);
    ASSERT_NE(picket, nullptr);
    ASSERT_NE(patrol, nullptr);
    // Two scripted craft stand in as probes. The slots hold plain pointers to them, which is why
    // they are emptied again before the world is freed.
    command.probe_slots[0].probe = picket;
    command.probe_slots[0].state = 2;
    command.probe_slots[1].probe = patrol;
    command.probe_slots[1].state = 2;
    {
        testsupport::CapturedLog log(2);
        jump_perform(craft, lane, nullptr);
        // With two slots filled there is still exactly one crew message for leaving and one for
        // entering.
        EXPECT_EQ(log.count("crew message 0: ", "has left XC1"), 1) << log.text();
        EXPECT_EQ(log.count("crew message 0: ", "has entered HELIOS MINOR"), 1);
    }
    RegionRecord* surface = region_find_by_name("VIDEZO SURFACEZ");
    ASSERT_NE(surface, nullptr);
    // Taken down to the surface before the second capture starts, so that capture sees only the
    // climb back to XC1.
    craft_region_change(*craft, {0, 0, 0}, {1, 0, 0}, helios, surface);
    testsupport::CapturedLog log(2);
    craft_region_change(*craft, {0, 0, 0}, {1, 0, 0}, surface, xc1z);
    EXPECT_EQ(log.count("", "has entered XC1"), 1) << "logged";
    EXPECT_EQ(log.count("crew message 0: ", "has entered XC1"), 0) << "but not announced";
    command.probe_slots[0] = ProbeSlot{};
    command.probe_slots[1] = ProbeSlot{};
    command.deployed = 0;
}

TEST_F(Jumps, TheHyperspaceDriveJumpsTheCommandCraftToTheNavPointsRegion) {
    FleetCraftRecord& command = fleet_craft(0);
    if (command.region != xc1z) {
        // Removed from its old list before it is inserted in XC1, as a craft may be linked into
        // one region only. A craft without a region is simply inserted.
        if (command.region) region_object_remove(*command.region, &command, false);
        region_object_insert(*xc1z, &command, nullptr);
    }
    command.in_service = 1;
    // The jump command takes no arguments and finds its craft and its player through globals, so
    // the command craft has to become the player's craft first.
    PlayerCraft = &command;
    PlayerRecord& player = *gamer;  // the quick start's record
    player.Stock[kItemHyperspaceDrive] = 1;
    for (int n : {4, 7}) {
        auto m = std::make_unique<CrewMember>();
        m->SetFlag(CREW_PRESENT);
        m->Duty = DUTY_ON_STATION;
        m->Skill = 75;
        // The crew slots own their members, so each new officer is moved in and lives on in the
        // player's record after the loop.
        player.Crew[static_cast<size_t>(kCrewOfficers + n)] = std::move(m);
    }
    player.HsdNavPoint = "HELIOS MINOR";
    hsd_jump_command();
    EXPECT_EQ(command.region, helios);
    // A completed jump uses up the nav point, so the same order cannot be carried out twice.
    EXPECT_EQ(player.HsdNavPoint, "");
    EXPECT_EQ(player.CurrentLocation, "HELIOS MINOR") << "the command craft's location follows it";
}

TEST_F(Jumps, ACourseToANamedRegionFollowsTheRouteGateByGate) {
    testsupport::CapturedLog log(2);
    region_course_set(xc1z, "nowhere");
    EXPECT_EQ(log.count("crew message 4: ", text_lookup("ZQV82BNO")), 1) << log.text();
    // An unknown name leaves the craft without a course: -1 stands for no destination, and no
    // order target is set.
    EXPECT_EQ(craft->dest_region_index, -1);
    EXPECT_EQ(craft->order_target, nullptr);

    RegionRecord* ashby = region_find_by_name("ASHBYZ");
    target_list_init();    // the HUD's target list, which the target refresh reads, as in flight
    craft->hud_focus = 0;  // the centre display's focus, as a flight starts
    // The name is matched without regard to case, and without the trailing Z that
    // region_find_by_name is given.
    region_course_set(xc1z, "ashby");
    EXPECT_EQ(log.count("crew message 4: ", text_lookup("ZQV82ANO")), 1);
    // The destination holds the end of the whole route, while the order target and the selection
    // hold only the next gate, here the lane out of XC1. That is how the following gate can be
    // planned on arrival.
    EXPECT_EQ(craft->dest_region_index, ashby->index);
    EXPECT_EQ(craft->order_target, lane->object);
    EXPECT_EQ(craft->selected_target, lane->object);
    EXPECT_EQ(craft->manoeuvre, kManCollide);
    // Another craft's region change refreshes the player's target: the course's gate stays
    // selected (the sample courier leaves XC1 through the same gate).
    DynamicObject* courier = scripted(2052);
    ASSERT_NE(courier, nullptr);
    jump_perform(courier, lane, nullptr);
    ASSERT_EQ(courier->region, helios);
    EXPECT_EQ(craft->selected_target, lane->object) << "the gate is still the target after another craft's jump";
    // Through the first gate the next one is planned and selected.
    jump_perform(craft, lane, nullptr);
    ASSERT_EQ(craft->region, helios);
    const StaticStructure* next = structure("Ashby lane", helios);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(craft->route_gate, next->object);
    EXPECT_EQ(craft->selected_target, next->object);
    EXPECT_EQ(craft->route_follow, 1);
    // After the jump, the courier going back to XC1 leaves the next gate the target too.
    const StaticStructure* back = structure("Videzo lane", helios);
    ASSERT_NE(back, nullptr);
    // The cast is legal because the structure itself is not const, only the pointer it was looked
    // up through; jump_perform takes a plain one.
    jump_perform(courier, const_cast<StaticStructure*>(back), nullptr);
    ASSERT_EQ(courier->region, xc1z);
    EXPECT_EQ(craft->selected_target, next->object) << "kept after the courier's return";
    jump_perform(craft, const_cast<StaticStructure*>(next), nullptr);
    EXPECT_EQ(craft->region, ashby);
    EXPECT_EQ(craft->dest_region_index, -1) << "arrived";
    target_list_free();
}

TEST_F(Jumps, ABlackHoleHitsOnlyWithinItsOuterRadius) {
    const int16_t kind = lane->kind;
    lane->kind = kStructureBlackHole;
    craft->hull = craft->hull_max = 100000;
    // A shield well above zero, so that a drop in the hull can only mean the hit went past it.
    craft->shield = 1000;
    const Vector3d hole = lane->object->placement.position;
    // The reach is cut to a whole number. A gate radius of 400 and a craft radius of 20.5 give
    // 3420.5, cut to 3420, and the craft is then tried at 3430 and at 3410.
    const double outer = std::trunc(lane->object->radius + 3000 + craft->radius);
    craft->position = {hole.x + outer + 10, hole.y, hole.z};
    proximity_watch();
    EXPECT_EQ(craft->hull, 100000) << "outside the outer radius nothing happens";
    EXPECT_EQ(proximity_cooldown(), 0);
    craft->position = {hole.x + outer - 10, hole.y, hole.z};
    proximity_watch();
    EXPECT_LT(craft->hull, 100000) << "the hit passes the shields";
    EXPECT_EQ(proximity_cooldown(), 3000);
    const int32_t after = craft->hull;
    // No cooldown tick runs between the two looks, so this shows that the cooldown holds back the
    // voice and not the damage.
    proximity_watch();
    EXPECT_LT(craft->hull, after) << "every frame within reach";
    EXPECT_EQ(proximity_cooldown(), 3000) << "the voice waits for the cooldown";
    EXPECT_EQ(craft->region, xc1z);
    lane->kind = kind;
}

// The restart puts a craft leaving a station beside it, 4 station radii out; from there the
// launch run flies it on. A station inside a planet's or moon's atmosphere (50000 over its
// radius) would drag every craft leaving it into the planet entry at the end of the run, and the
// close approach (75000 over it) would greet it with a warning.
TEST_F(Jumps, ACraftLeavingAnyStationOfTheSampleGalaxyStaysClearOfItsPlanets) {
    int stations = 0;
    for (RegionRecord& region : region_array()) {
        if (region.surface != 0) continue;
        for (const StaticStructure& s : region.structures) {
            if (s.kind != 8 || !s.object) continue;  // a station
            SCOPED_TRACE(std::string(region.name) + ": " + s.name);
            ++stations;
            player.DockLocation = s.name;
            if (craft->region != &region) craft_region_change(*craft, {0, 0, 0}, {1, 0, 0}, craft->region, &region);
            craft_place(*craft, &region);
            // Without a selected target an armed craft cannot jump, so a gate near the station
            // cannot carry it off and spoil the check.
            craft->selected_target = nullptr;
            craft->orbit_state = 0;
            transition_state() = TransitionState{};
            // Far more than the 3000 a warning can leave behind, so one spoken at an earlier
            // station cannot silence one due here.
            proximity_cooldown_tick(1000000);
            testsupport::CapturedLog log(2);
            proximity_watch();
            EXPECT_EQ(transition_state().kind, kTransitionNone) << log.text();
            EXPECT_EQ(craft->region, &region);
            EXPECT_EQ(log.count("crew message 0: ", text_lookup("TRANSIT_CLOSE_TO_PLANET")), 0) << log.text();
        }
    }
    // Guards against an empty pass: if the loops matched no station, every check inside them would
    // be skipped and the test would still succeed.
    EXPECT_GE(stations, 6) << "every station of the sample galaxy";
    // The player record is global and outlives the fixture, so the last station's name must not
    // stay in it.
    player.DockLocation.clear();
}

// A jump arrives beside the paired gate or rift, 15000 to 30000 m out and to one side; a gate
// inside a planet's atmosphere would drop every arriving craft into the planet entry.
TEST_F(Jumps, ACraftArrivingByAnyGateOfTheSampleGalaxyStaysClearOfItsPlanets) {
    int gates = 0;
    for (RegionRecord& region : region_array()) {
        if (region.surface != 0) continue;
        for (size_t i = 0; i < region.structures.size(); ++i) {
            const StaticStructure& s = region.structures[i];
            if (!s.is_jump_connection() || !s.object) continue;
            SCOPED_TRACE(std::string(region.name) + ": " + s.name);
            ++gates;
            if (craft->region != &region) craft_region_change(*craft, {0, 0, 0}, {1, 0, 0}, craft->region, &region);
            // The arrival point varies from call to call, so one try would prove little; twenty
            // sample the ring around each gate.
            for (int arrival = 0; arrival < 20; ++arrival) {
                Vector3d at, look;
                // Takes the structure by its index in the region, which is why this loop counts
                // instead of walking the list, and fills in both the place and the point to look
                // at.
                jump_arrival_point(*craft, &region, static_cast<int>(i), at, look);
                place_at(*craft, at, look);
                craft->selected_target = nullptr;
                craft->orbit_state = 0;
                transition_state() = TransitionState{};
                testsupport::CapturedLog log(2);
                // Only a planet entry or a change of region counts as a failure here. The
                // close-approach warning is not checked, so the cooldown is left alone.
                proximity_watch();
                if (transition_state().kind != kTransitionNone || craft->region != &region) {
                    ADD_FAILURE() << "arrival " << arrival << ": " << log.text();
                    break;
                }
            }
        }
    }
    EXPECT_GE(gates, 12) << "every gate and rift of the sample galaxy";
}

// The autopilot flies a course straight, turning aside for nothing: a course from a station to a
// gate of its region that passes a planet or moon within its close approach hears the warning, and
// one that reaches its atmosphere goes down to the surface. The course is walked from the station
// to the gate by a craft of radius 1000 (the sample carrier's is under 100), the proximity watch
// looking at every step as it does in flight.
TEST_F(Jumps, ACourseFromAnyStationToAnyGateOfItsRegionStaysClearOfItsPlanets) {
    craft->radius = 1000.0f;
    int courses = 0;
    for (RegionRecord& region : region_array()) {
        if (region.surface != 0) continue;
        for (const StaticStructure& station : region.structures) {
            if (station.kind != 8 || !station.object) continue;
            for (const StaticStructure& gate : region.structures) {
                if (!gate.is_jump_connection() || !gate.object) continue;
                SCOPED_TRACE(std::string(region.name) + ": " + station.name + " to " + gate.name);
                ++courses;
                if (craft->region != &region)
                    craft_region_change(*craft, {0, 0, 0}, {1, 0, 0}, craft->region, &region);
                const Vector3d from = station.object->placement.position, to = gate.object->placement.position;
                const double length = distance(from, to);
                // Steps are at most 500 long and there is at least one, which keeps the division
                // below from dividing by zero. A course of 1200 gets 3 steps of 400, looked at in
                // 4 places with both ends included.
                const int steps = static_cast<int>(length / 500.0) + 1;
                testsupport::CapturedLog log(2);
                for (int i = 0; i <= steps; ++i) {
                    const double t = static_cast<double>(i) / steps;
                    const Vector3d at{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
                                      from.z + (to.z - from.z) * t};
                    place_at(*craft, at, to);
                    // The walk ends at the gate's centre, where an armed craft with that gate
                    // selected would jump and be reported as a failure.
                    craft->selected_target = nullptr;
                    craft->orbit_state = 0;
                    transition_state() = TransitionState{};
                    // Run down at every step, so a warning anywhere along the course reaches the
                    // log, which is read once the walk is over.
                    proximity_cooldown_tick(1000000);
                    proximity_watch();
                    if (transition_state().kind != kTransitionNone || craft->region != &region) {
                        ADD_FAILURE() << "planet entry " << t * length << " along the course: " << log.text();
                        break;
                    }
                }
                // A walk broken off by a planet entry leaves its transition set; it is cleared
                // before the next course begins.
                transition_state() = TransitionState{};
                EXPECT_EQ(log.count("crew message 0: ", text_lookup("TRANSIT_CLOSE_TO_PLANET")), 0) << log.text();
            }
        }
    }
    EXPECT_GE(courses, 9) << "every station and gate of the sample galaxy";
}

TEST_F(Jumps, AFighterRisingFromASurfaceSaysSoAShuttleDoesNot) {
    RegionRecord* surface = region_find_by_name("VIDEZO SURFACEZ");
    ASSERT_NE(surface, nullptr);
    FleetCraftRecord& shuttle = fleet_craft(17);
    shuttle.in_service = 1;
    for (DynamicObject* o : {static_cast<DynamicObject*>(craft), static_cast<DynamicObject*>(&shuttle)}) {
        // Taken out of its list by hand, which is why the change to the surface is then given no
        // old region.
        if (o->region) region_object_remove(*o->region, o, false);
        craft_region_change(*o, {0, 0, 0}, {1, 0, 0}, nullptr, surface);
    }
    // Started once both craft are on the surface, so only the two climbs are counted. The number
    // in the pilot prefix is the fleet slot, 1 for the fighter and 17 for the shuttle.
    testsupport::CapturedLog log(2);
    craft_region_change(*craft, {0, 0, 0}, {1, 0, 0}, surface, xc1z);
    craft_region_change(shuttle, {0, 0, 0}, {1, 0, 0}, surface, xc1z);
    EXPECT_EQ(log.count("pilot 1: ", text_lookup("PILOT_SPACEBOUND")), 1) << log.text();
    EXPECT_EQ(log.count("pilot 17: ", ""), 0);
    EXPECT_EQ(craft->region_kind, 2);
    EXPECT_EQ(craft->region, xc1z);
}

TEST_F(Jumps, TheSampleCourierLeavesXC1ThroughTheGateForHeliosMinor) {
    DynamicObject* courier = scripted(2052);
    ASSERT_NE(courier, nullptr);
    EXPECT_EQ(courier->names[0], "Videzo courier");
    ASSERT_EQ(courier->region, xc1z);
    testsupport::CapturedLog log(2);
    // Nothing here moves the courier by hand: it has to reach the gate and jump through the
    // ordinary region steps. The frame limit ends the test if it never does, and leaving the loop
    // in the frame of the jump keeps a return trip out of the counts.
    for (int frame = 0; frame < 3000 && courier->region == xc1z; ++frame) {
        // The regions to be stepped are marked anew in each frame, before the step itself.
        regions_mark_for_step();
        live_regions_step(100);
    }
    EXPECT_EQ(courier->region, helios);
    // Thousands of frames can fill the log, so a failure prints only its first 4000 characters.
    EXPECT_EQ(log.count("", "Videzo courier has left XC1"), 1) << log.text().substr(0, 4000);
    EXPECT_EQ(log.count("", "Videzo courier has entered HELIOS MINOR"), 1);
}

}  // namespace
