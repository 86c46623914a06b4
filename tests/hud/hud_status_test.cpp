// The hover status boxes of the craft and probes (range to the next waypoint or the destination,
// the order's final destination, the hyperjump recharge, the separators) and the weapon lock's
// announcement to the crew.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/crew_messages.h"
#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/language.h"
#include "hud/cockpit.h"
#include "hud/hud_panel.h"
#include "hud/tacscan.h"
#include "hud_fixture.h"
#include "player/assetmgr.h"
#include "player/compartment.h"
#include "player/player.h"
#include "regions/order_queue.h"
#include "regions/region.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"

namespace {

// The cases set the fields behind one part of a status box and check the strings that
// craft_status_lines or probe_box_lines builds from them: has wants a whole line, has_prefix its
// start. fly readies a fleet record and object makes the targets, gates, pods and planets it
// refers to, both placed in the fixture's own regions. These records hold pointers into the
// fixture, so a case that hangs an object on a craft should unhook it before it ends. The last
// case takes another path, from lock_announce to the crew's message queue.
class StatusBoxTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // Kept so that TearDown can hand the global back whatever a case leaves in it.
        saved_player = PlayerCraft;
        player.AssetClassCache = &asset;
        player.WeaponPodSlot.fill(9999);
        player.MineSlot.fill(9999);
        gamer = &player;
        order_queues_reset();
        here.name = "HEREZ";
        there.name = "THEREZ";
        kind.jump_recharge = 8000;
    }
    void TearDown() override {
        order_queues_reset();
        crew_messages_reset();
        PlayerCraft = saved_player;
        // The player record is a member of the fixture, so the global must not outlive it.
        gamer = nullptr;
        HudTest::TearDown();
    }
    FleetCraftRecord& fly(int slot, int kind_of_craft) {
        FleetCraftRecord& c = fly_craft(slot, kind_of_craft);
        // Region and kind are the fixture's members: the returned record is fit for use only while
        // the fixture lives. The zero velocity below is what makes the expected lines read "Spd:
        // 0000".
        c.region = &here;
        c.object_data = &kind;
        c.names[0] = c.names[1] = "Valiant";
        c.position = {0, 0, 0};
        c.velocity = {0, 0, 0};
        return c;
    }
    // An object of a region at a position.
    DynamicObject& object(RegionRecord& r, const Vector3d& p, float radius) {
        // Held by pointer so that an object's address stays the same when the vector grows; the
        // cases keep references to earlier objects and store their addresses in the craft.
        objects.push_back(std::make_unique<DynamicObject>());
        DynamicObject& o = *objects.back();
        o.flags = kFlagRegionObject | kFlagDynamic;
        o.region = &r;
        o.position = p;
        o.radius = radius;
        return o;
    }
    static bool has(const std::vector<std::string>& lines, const std::string& s) {
        return std::find(lines.begin(), lines.end(), s) != lines.end();
    }
    static bool has_prefix(const std::vector<std::string>& lines, const std::string& s) {
        // rfind from position 0 can match only at the line's start, so text further along the line
        // does not count.
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(s, 0) == 0; });
    }

    RegionRecord here, there;
    ObjectData kind;
    PlayerRecord player;
    AssetClass asset;
    std::vector<std::unique_ptr<DynamicObject>> objects;
    DynamicObject* saved_player = nullptr;
};

TEST_F(StatusBoxTest, HyperjumpReadsTheRechargeOverTheKindsRechargeTime) {
    FleetCraftRecord& c = fly(kSlotCommandCraft, 0);
    // The countdown is the time still to run, so the box shows the part already done: with 2000 of
    // 8000 left, 6000 / 8000 gives 075%. The lines are compared whole, tabs and trailing space
    // included.
    const struct {
        int32_t left;
        const char* line;
    } cases[] = {{0, "HJ: 100%\tSpd: 0000\t "}, {2000, "HJ: 075%\tSpd: 0000\t "}, {8000, "HJ: 000%\tSpd: 0000\t "}};
    for (const auto& k : cases) {
        c.jump_countdown = k.left;
        EXPECT_TRUE(has(craft_status_lines(c), k.line)) << k.left;
    }
}

// The main gun's charge, which the systems upkeep builds up to 30000, reads in percent on the
// gauge column (only while the weapons are armed) and in the status box's IOD word.
TEST_F(StatusBoxTest, TheMainGunsChargeReadsOnItsGaugeAndInTheBox) {
    FleetCraftRecord& c = fly(kSlotCommandCraft, 0);
    const struct {
        int32_t charge;
        bool armed;
        int gauge;
        const char* word;
    } cases[] = {{0, true, 0, "IOD: 000%"}, {15000, true, 50, "IOD: 050%"}, {30000, true, 100, "IOD: 100%"},
                 {15000, false, -1, "IOD: 050%"}};
    // Half of 30000 reads 50 in both places. The last case keeps that charge but disarms the
    // weapons: the gauge turns to -1 while the IOD word stays at 050%. The prefix also fixes the
    // order of the WEA, PTA and IOD words.
    for (const auto& k : cases) {
        c.weapon_charge = k.charge;
        c.weapons_armed = k.armed ? 1 : 0;
        EXPECT_EQ(gauge_value(c, GaugeRow::MainGun), k.gauge) << k.charge;
        EXPECT_TRUE(has_prefix(craft_status_lines(c), std::string("WEA: ") + (k.armed ? "On" : "Off") + "\tPTA: Off\t" + k.word))
            << k.charge;
    }
}

// The tractor beam's hold (the craft's tow target, set by the tractor key) is what the box's TRB
// word and the tractor lamp read: seeking while the beam pulls, locked once the object is towed.
TEST_F(StatusBoxTest, TheTractorWordAndLampFollowTheTow) {
    FleetCraftRecord& c = fly(kSlotCommandCraft, 0);
    DynamicObject& pod = object(here, {100, 0, 0}, 2);
    const struct {
        const char* what;
        RegionObject* tow;
        RegionObject* towed_by;
        const char* word;
        uint32_t lamp;
    } cases[] = {
        {"no hold", nullptr, nullptr, "OFF", 0xFF3F3FFF},
        {"the beam reaches out", &pod, nullptr, "Seeking", 0xFFFFFF3F},
        {"the pod is towed", &pod, &c, "Locked", 0xFFFFFF3F},
    };
    // The word needs both ends of the tow: tow_target alone gives "Seeking", and towed_by on the
    // pod turns it to "Locked". The lamp has one tint for both, so it tells a hold from no hold
    // but not the two stages apart.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        c.tow_target = k.tow;
        pod.towed_by = k.towed_by;
        EXPECT_TRUE(has_prefix(craft_status_lines(c), std::string("EMD: Off\tTRB: ") + k.word + "\t"));
        EXPECT_EQ(indicator_lamp_tint(c, 7), k.lamp);
    }
    // Both links are cut before the fixture frees the pod, so the craft's record keeps no pointer
    // to it.
    c.tow_target = nullptr;
    pod.towed_by = nullptr;
}

TEST_F(StatusBoxTest, RangeTakesTheNextWaypointInTheRegionFirst) {
    FleetCraftRecord& c = fly(kSlotCommandCraft, 0);
    DynamicObject& target = object(here, {1000, 0, 0}, 100);
    c.order_target = &target;
    OrderQueue* q = &order_queue_table()[0];
    q->kinds[0] = q->kinds[1] = kQueueEntryPosition;
    q->codes[0] = q->codes[1] = kOrderCodeProceed;
    // Seen from the craft at the origin this is a 3-4-5 triangle: 5000 units, shown as 5.000. The
    // second waypoint lies 6000 units off and reads 6.000.
    q->positions[0] = {3000, 4000, 0};
    q->positions[1] = {0, 6000, 0};
    q->regions[0] = q->regions[1] = &here;
    struct Case {
        const char* what;
        // Index of the last waypoint reached. The next one is reached + 1 and the box counts from
        // 1, so -1 gives "#1" and 0 gives "#2".
        int reached;
        RegionRecord* second_region;
        const char* range;  // the expected start of the range line
        const char* absent;
    };
    // The order target is set throughout, so the first two cases show that a waypoint in the
    // craft's region wins over it. In the third the next waypoint lies in another region and the
    // box falls back to the target. The absent column checks that the two range lines exclude each
    // other.
    const Case cases[] = {
        {"first waypoint here", -1, &here, "Waypoint #1, Range: 5.000", "Range to "},
        {"second waypoint here", 0, &here, "Waypoint #2, Range: 6.000", "Range to "},
        {"second waypoint elsewhere: the destination's range", 0, &there, "Range to ", "Waypoint #"},
    };
    for (const Case& k : cases) {
        q->reached = static_cast<int8_t>(k.reached);
        q->regions[1] = k.second_region;
        const std::vector<std::string> lines = craft_status_lines(c);
        EXPECT_TRUE(has_prefix(lines, k.range)) << k.what;
        EXPECT_FALSE(has_prefix(lines, k.absent)) << k.what;
    }
    // The destination's range is measured to its surface: 1000 - 100 - the craft's radius.
    order_queues_reset();
    // With the queues empty no waypoint stands before the target. The radius of 50 makes the
    // distance 1000 - 100 - 50 = 850 units, shown as 0.850.
    c.radius = 50;
    const std::vector<std::string> lines = craft_status_lines(c);
    const auto range = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Range to ", 0) == 0; });
    ASSERT_NE(range, lines.end());
    // Searched inside the line because the number does not directly follow "Range to ".
    EXPECT_NE(range->find(": 0.850"), std::string::npos) << *range;
    EXPECT_FALSE(has_prefix(lines, "Destination: ")) << "the order's target is the destination itself";
}

TEST_F(StatusBoxTest, DestinationNamesTheOrdersTargetBeyondARouteGate) {
    FleetCraftRecord& c = fly(kSlotCommandCraft, 0);
    DynamicObject& far_target = object(there, {0, 0, 0}, 10);
    DynamicObject& gate = object(here, {2000, 0, 0}, 10);
    c.order_target = &far_target;
    c.route_gate = &gate;
    // The premise of the case: the craft steers for the gate in its own region while its order
    // names an object in another. The range line then belongs to the gate and the destination line
    // to the order's target.
    ASSERT_EQ(c.destination(), &gate);
    const std::vector<std::string> lines = craft_status_lines(c);
    EXPECT_TRUE(has_prefix(lines, "Range to "));
    EXPECT_TRUE(has(lines, std::string("Destination: ") + object_name_long(&far_target)));
    // Clearing both pointers takes the destination line away, and leaves the craft's record
    // without links to objects the fixture is about to free.
    c.order_target = nullptr;
    c.route_gate = nullptr;
    EXPECT_FALSE(has_prefix(craft_status_lines(c), "Destination: "));
}

TEST_F(StatusBoxTest, FighterTitleIsFollowedByASeparatorAndProbeShowsItsPlanet) {
    FleetCraftRecord& f = fly(kSlotFirstFighter, 1);
    const std::vector<std::string> lines = craft_status_lines(f);
    // Stops the test before the lines are indexed if the box came out too short.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[0].find("Status"), std::string::npos);
    EXPECT_EQ(lines[1], "-");

    FleetCraftRecord& c = fly(kSlotCommandCraft, 0);
    DynamicObject& probe = object(here, {0, 0, 0}, 1);
    // Three different values, so that a swap of shield, hull and integrity would show in the
    // condition line.
    probe.shield = 1, probe.hull = 2, probe.integrity = 3;
    DynamicObject& planet = object(here, {9000, 0, 0}, 5000);
    c.probe_slots[1].state = 3;
    c.probe_slots[1].probe = &probe;
    const std::string planet_line = std::string(text_lookup("HUD_P_PLANET2")) + ": " + text_lookup("HUD_P_PLANET1");
    int background = 0;
    // A probe without an orbit centre has no planet line. Setting orbit_center is the only change
    // before the second call, so the line must come from it.
    EXPECT_FALSE(has(probe_box_lines(c, 1, &background), planet_line));
    probe.orbit_center = &planet;
    const std::vector<std::string> p = probe_box_lines(c, 1, &background);
    const auto at = std::find(p.begin(), p.end(), planet_line);
    ASSERT_NE(at, p.end());
    EXPECT_EQ(*(at - 1), "SHE:1 HUL:2 INT:3") << "after the condition line";
    // The slot holds a pointer to the probe, which the fixture owns; an empty slot leaves nothing
    // behind.
    c.probe_slots[1] = ProbeSlot{};
}

TEST_F(StatusBoxTest, LockOnAFriendIsAnnouncedWithPriorityFour) {
    FleetCraftRecord& c = fly(kSlotCommandCraft, 0);
    // The combat officer (crew index 3) on station on the bridge (compartment 3).
    player.Compartments = std::make_unique<CompartmentList>();
    // Appended in the order of their ids, so that Nth(3) below is the room with id 3, the bridge.
    for (int id = 0; id <= 3; ++id) {
        auto* room = new Compartment;
        room->Init(id, 20, 0, id == 3 ? "BRIDGE" : "ROOM", -1, nullptr, nullptr);
        player.Compartments->Append(room);
    }
    player.Crew[3] = std::make_unique<CrewMember>();
    player.Crew[3]->Init(3);
    player.Crew[3]->AssignDuty(DUTY_ON_STATION);
    player.Crew[3]->PlaceIn(player.Compartments->Nth(3));
    player.Career = 0;
    DynamicObject& friend_craft = object(here, {1000, 0, 0}, 10);
    friend_craft.race = c.race;
    // The announcement checked here is the one for a friend, so the shared race must really make
    // the target non-hostile.
    ASSERT_FALSE(c.is_hostile(&friend_craft, 0));
    lock_announce(c, &friend_craft);
    // The message waits in the slot with the officer's crew index, 3. The check comes first
    // because the next lines read through the pointer.
    ASSERT_NE(MessageQueue[3], nullptr);
    EXPECT_EQ(MessageQueue[3]->question, 4);
    // Compared with the looked-up text, not a literal, so the case holds for whichever language is
    // loaded.
    EXPECT_EQ(MessageQueue[3]->text, text_lookup("ZQV83CCM"));
}

}  // namespace
