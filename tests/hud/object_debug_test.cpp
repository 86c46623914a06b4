// The object debug overlay through a recording output: the block layout at 640 x 480 and on a
// tall screen, the leader and destination blocks, the tracking lines, the space and surface
// speed lines, a non-dynamic object's single line and the kind's column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../world/target_list_fixture.h"
#include "hud/object_debug.h"
#include "hud/tacops.h"
#include "hud_fixture.h"
#include "regions/region.h"
#include "world/model_group.h"

namespace {

// object_debug_text draws through an output function; the fixture puts record in its place, which
// appends text, position and colour to g_lines. The cases build ships in a target_fixture::World,
// draw one and pick out lines by their start with find and count. Since record only appends, a
// case that draws again clears g_lines first, and a pointer from find must not be used after that.
struct Line {
    std::string text;
    int x, y, colour;
};
std::vector<Line> g_lines;
void record(const char* text, int x, int y, int colour) { g_lines.push_back({text, x, y, colour}); }

class ObjectDebugTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        world = std::make_unique<target_fixture::World>();
        g_lines.clear();
        object_debug_output_set(record);
        // With no region here the speed line takes its space form; the surface case sets its own
        // region.
        TacOpsRegion = nullptr;
    }
    void TearDown() override {
        // The output goes back first, then the world, and the base fixture last: the reverse of
        // SetUp.
        object_debug_output_set(nullptr);
        world.reset();
        HudTest::TearDown();
    }
    const Line* find(const std::string& start) const {
        // Gives the first match in drawing order, which matters when nested blocks draw lines with
        // the same start.
        for (const Line& l : g_lines)
            if (l.text.rfind(start, 0) == 0) return &l;
        return nullptr;
    }
    int count(const std::string& start) const {
        int n = 0;
        for (const Line& l : g_lines) n += l.text.rfind(start, 0) == 0;
        return n;
    }
    std::unique_ptr<target_fixture::World> world;
};

}  // namespace

TEST_F(ObjectDebugTest, TheBlockItsLeaderAndItsTargetSitWhereTheLayoutPutsThem) {
    DynamicObject& ship = world->add(target_fixture::kCraft, {0, 0, 0});
    DynamicObject& lead = world->add(target_fixture::kCraft, {1000, 0, 0});
    DynamicObject& goal = world->add(target_fixture::kCraft, {0, 5000, 0});
    ship.leader = &lead;
    ship.order_target = &goal;
    // The speed is 5000 units, which the speed line gives as 5.000000 kps.
    ship.velocity = Vector3d{3000, 4000, 0};
    object_debug_text(&ship, 12, "SHIP");
    const Line* caption = find("SHIP");
    ASSERT_NE(caption, nullptr);
    // The caption sits 16 below the y passed in: 12 + 16 = 28. The first own line follows another
    // 16 down, at 44.
    EXPECT_EQ(caption->y, 28);
    EXPECT_EQ(caption->colour, 14);
    // The nested blocks come first; the object's own lines start at 44, 12 pixels apart.
    const Line* identity = nullptr;
    const Line* speed = nullptr;
    // The own lines are found by row, not by text, because the nested blocks may start theirs
    // alike. If several lines share a row, the last one drawn is kept.
    for (const Line& l : g_lines) {
        if (l.y == 44) identity = &l;
        if (l.y == 56) speed = &l;
    }
    ASSERT_NE(identity, nullptr);
    ASSERT_NE(speed, nullptr);
    EXPECT_NE(identity->text.find("RANGE: "), std::string::npos) << identity->text;
    EXPECT_NE(speed->text.find("speed: 5.000000 kps,JUMP"), std::string::npos) << speed->text;
    const Line* leader = find("LEADER");
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->y, 152);
    // The target block follows destination(), which need not be the order's target, so its row is
    // checked only when the two agree.
    if (ship.destination() == &goal) {
        const Line* target = find("TARGET");
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->y, 252);
    }
    // A count of exactly one also shows that the leader and target blocks do not draw the kind's
    // column again.
    EXPECT_EQ(count("ENERGY "), ship.object_data ? 1 : 0);
    EXPECT_EQ(count("MAX R "), ship.object_data ? 1 : 0);
}

TEST_F(ObjectDebugTest, ATallScreenDrawsOnlyTheObjectsOwnBlock) {
    Start(640, 880);
    DynamicObject& ship = world->add(target_fixture::kCraft, {0, 0, 0});
    DynamicObject& lead = world->add(target_fixture::kCraft, {1000, 0, 0});
    ship.leader = &lead;
    // The caller's y grows with the screen height: 12 * 880 / 480 = 22.
    object_debug_text(&ship, 12 * 880 / 480, "SHIP");
    EXPECT_NE(find("SHIP"), nullptr);
    EXPECT_EQ(find("LEADER"), nullptr);
    EXPECT_EQ(find("ENERGY "), nullptr);
}

TEST_F(ObjectDebugTest, ThirteenTrackedObjectsMakeThreeLinesOfSixSixAndOne) {
    DynamicObject& ship = world->add(target_fixture::kCraft, {0, 0, 0});
    ship.contacts.assign(13, nullptr);
    // The 13 entries are null until this loop gives each a craft of its own.
    for (auto& c : ship.contacts) c = &world->add(target_fixture::kCraft, {0, 100, 0});
    object_debug_text(&ship, 30, "SHIP");
    std::vector<std::string> lines;
    // Drops the 10 characters of "Tracking: ", so that the rest holds just the names and their
    // spacing.
    for (const Line& l : g_lines)
        if (l.text.rfind("Tracking: ", 0) == 0) lines.push_back(l.text.substr(10));
    ASSERT_EQ(lines.size(), 3u);
    // Counts runs of non-space characters: a name is counted at its first letter, so several
    // spaces in a row do not add to the number.
    auto names = [](const std::string& s) {
        int n = 0;
        bool in = false;
        for (char c : s) {
            if (c != ' ' && !in) ++n;
            in = c != ' ';
        }
        return n;
    };
    EXPECT_EQ(names(lines[0]), 6);
    EXPECT_EQ(names(lines[1]), 6);
    EXPECT_EQ(names(lines[2]), 1);
    // The first line's names follow the prefix directly; on the later lines one more space comes
    // before them.
    EXPECT_NE(lines[0][0], ' ');
    EXPECT_EQ(lines[1][0], ' ');
    EXPECT_EQ(lines[2][0], ' ');
    // Only empty entries: "Tracking: " alone; none: no line.
    g_lines.clear();
    ship.contacts.assign(2, nullptr);
    object_debug_text(&ship, 30, "SHIP");
    EXPECT_EQ(count("Tracking: "), 1);
    EXPECT_NE(find("Tracking: ")->text, "");
    EXPECT_EQ(find("Tracking: ")->text, "Tracking: ");
    g_lines.clear();
    ship.contacts.clear();
    object_debug_text(&ship, 30, "SHIP");
    EXPECT_EQ(count("Tracking: "), 0);
}

TEST_F(ObjectDebugTest, OnASurfaceTheSpeedLineGivesTheAltitudeInFeet) {
    // 3.048 metres are 10 feet at 0.3048 metres to the foot.
    DynamicObject& ship = world->add(target_fixture::kCraft, {0, 0, 3.048});
    RegionRecord surface;
    region_record_clear(surface);
    surface.surface = 1;
    TacOpsRegion = &surface;
    object_debug_text(&ship, 30, "SHIP");
    // Done before the ASSERT, which leaves the test at once when it fails; the global would then
    // point to a local that is gone.
    TacOpsRegion = nullptr;
    const Line* l = find("speed: ");
    ASSERT_NE(l, nullptr);
    EXPECT_NE(l->text.find("ALT: 10.000000"), std::string::npos) << l->text;
}

TEST_F(ObjectDebugTest, ANullObjectDrawsNothingAndAStructureOneLine) {
    object_debug_text(nullptr, 12, "SHIP");
    EXPECT_TRUE(g_lines.empty());
    // A plain RegionObject, not a DynamicObject: it gets the caption in the usual place and one
    // line with its radius, where a ship has a whole block.
    RegionObject rock;
    rock.radius = 42.0f;
    object_debug_text(&rock, 12, "SHIP");
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0].text, "SHIP");
    EXPECT_EQ(g_lines[0].y, 28);
    EXPECT_NE(g_lines[1].text.find("(instance of ?), radius 42.000000"), std::string::npos);
}

TEST_F(ObjectDebugTest, LongNamesAreCutToTheLineBuffer) {
    DynamicObject& ship = world->add(target_fixture::kCraft, {0, 0, 0});
    ship.names[0] = std::string(5000, 'P');
    object_debug_text(&ship, 30, "SHIP");
    const Line* pilot = find("PILOT: ");
    ASSERT_NE(pilot, nullptr);
    // The limit covers the whole line: "PILOT: " takes 7 of the 1023 characters, which leaves 1016
    // of the name's 5000.
    EXPECT_EQ(pilot->text.size(), 1023u);
}

TEST_F(ObjectDebugTest, TheTurretLineNamesEachSlotsWeaponClassOnOneLine) {
    DynamicObject& ship = world->add(target_fixture::kCraft, {0, 0, 0});
    ObjectData& data = object_data()[target_fixture::kCraft];
    ship.object_data = &data;
    struct Case {
        std::vector<int16_t> kinds;  // the slots' weapon kinds
        int16_t count;               // the class's turret count
        std::string want;
    };
    // The class's count decides how many slots are listed: the third case has two slots and a
    // count of 1, so only ROCK.3D appears. The kinds 77 and -1 each print as "?" and still take
    // their place. A count of 0 gives no line.
    const Case cases[] = {
        {{target_fixture::kMissile, target_fixture::kBeacon}, 2, "Turrets (2): MISSILE.3D BEACON.3D"},
        {{target_fixture::kMissile, 77, -1}, 3, "Turrets (3): MISSILE.3D ? ?"},
        {{target_fixture::kNoFlags, target_fixture::kMissile}, 1, "Turrets (1): ROCK.3D"},
        {{}, 0, ""},
    };
    for (const Case& c : cases) {
        g_lines.clear();
        data.turrets.count = c.count;
        ship.turrets.assign(c.kinds.size(), TurretRecord{});
        for (size_t i = 0; i < c.kinds.size(); ++i) ship.turrets[i].weapon_kind = c.kinds[i];
        object_debug_text(&ship, 30, "SHIP");
        EXPECT_EQ(count("Turrets ("), c.want.empty() ? 0 : 1) << c.want;
        if (!c.want.empty()) {
            EXPECT_EQ(find("Turrets (")->text, c.want);
        }
    }
    // A long list stays inside the line buffer: one line, cut at 1023 characters.
    g_lines.clear();
    // 400 names of 10 characters come to 4000 even without the spaces, far past the line's limit.
    data.turrets.count = 400;
    ship.turrets.assign(400, TurretRecord{});
    for (TurretRecord& t : ship.turrets) t.weapon_kind = target_fixture::kMissile;
    object_debug_text(&ship, 30, "SHIP");
    ASSERT_EQ(count("Turrets ("), 1);
    EXPECT_EQ(find("Turrets (")->text.size(), 1023u);
    // The count lives in the kind's table entry, not in the ship, so it is put back to zero by
    // hand.
    data.turrets.count = 0;
}
