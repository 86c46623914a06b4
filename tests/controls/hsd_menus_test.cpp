// The hyperspace destination chain, the mission menu and the IOD and PTA level menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "controls/hsd_menus.h"
#include "controls/object_menu_fixture.h"
#include "controls/ship_systems.h"
#include "core/input_state.h"

namespace {

// Gives each test an empty region table of its own and puts the previous table back afterwards, so
// a test can work out row numbers and caps from its Region calls alone. Menu building, Rows and
// Pick are inherited from ObjectMenuTest.
class HsdMenuTest : public ObjectMenuTest {
protected:
    void SetUp() override {
        ObjectMenuTest::SetUp();
        saved = std::move(region_array());
        // A moved-from vector is only guaranteed to be valid, not empty, so the clear is what
        // ensures the first Region call gets index 0.
        region_array().clear();
        // Region numbers from 0 up, so -1 matches no row until a test names one.
        nullspace_index_set(-1);
    }
    void TearDown() override {
        // The test's records hold raw pointers into texts, so they are replaced before the strings
        // are freed.
        region_array() = std::move(saved);
        texts.clear();
        ObjectMenuTest::TearDown();
    }
    // A region of the table; names are kept in texts (equal names are separate copies, as a table
    // read from a file may hold them).
    void Region(const std::string& name, const std::string& system, const std::string& quadrant, uint8_t surface = 0) {
        texts.push_back(name);
        // The pointer stays good while more names are added because push_back on a deque does not
        // move existing elements. In a vector, growth would move the strings and leave the
        // pointers of short ones dangling.
        const char* n = texts.back().c_str();
        texts.push_back(system);
        const char* s = texts.back().c_str();
        texts.push_back(quadrant);
        const char* q = texts.back().c_str();
        region_array().emplace_back();
        RegionRecord& r = region_array().back();
        r.name = n, r.system_name = s, r.quadrant_name = q, r.surface = surface;
        // The index equals the row's position in the table, and tests count on it when they name a
        // region by number.
        r.index = static_cast<int16_t>(region_array().size() - 1);
    }
    std::vector<RegionRecord> saved;
    std::deque<std::string> texts;
};

TEST_F(HsdMenuTest, QuadrantsAreListedOnceUpToEight) {
    Region("AZ", "SYS", "CORE");
    Region("BZ", "SYS", "CORE");               // the same quadrant: one row
    Region("CZ", "SYS", "COR");                // a name inside an earlier one is still listed
    Region("DZ", "SYS", "Quadrant");           // a name inside the title too
    Region("SURFZ", "SYS", "SURFACE ONLY", 7); // surfaces never appear
    // With CORE, COR and Quadrant already taken, these make eleven distinct quadrants. The cap of
    // eight leaves room for Q0 to Q4 only.
    for (int i = 0; i < 8; ++i) Region("Q" + std::to_string(i) + "Z", "SYS", "Q" + std::to_string(i));
    PopupMenu* m = Build(menu_hsd_quadrant);
    EXPECT_EQ(m->items[0].text, "Destination Quadrant");
    EXPECT_EQ(Rows(m), (std::vector<std::string>{"CORE", "COR", "Quadrant", "Q0", "Q1", "Q2", "Q3", "Q4"}))
        << "a ninth quadrant is not listed";
}

TEST_F(HsdMenuTest, TheChainPicksARegionByItsUnstrippedName) {
    Region("NULSPACE", "NULSPACE", "DEEP SPACE");
    // Index 0 is the NULSPACE row just added, which keeps DEEP SPACE out of the quadrant list
    // below.
    nullspace_index_set(0);
    Region("HELIOS MINORZ", "HELIOS", "CORE");
    Region("ASHBYZ", "HELIOS", "CORE");
    Region("ASHBY SURFZ", "HELIOS", "CORE", 7);
    Region("KESTRELZ", "KESTREL", "CORE");
    Region("VANTAZ", "VANTA", "RIM");
    DynamicObject& ship = Craft("Wayfarer");
    pending_order.kind = kPendingLeave;
    pending_order.selection[0] = &ship;
    pending_order.selection_count = 1;
    PopupMenu* q = Build(menu_hsd_quadrant);
    EXPECT_EQ(Rows(q), (std::vector<std::string>{"CORE", "RIM"})) << "the region between the stars is no destination";
    // Item 0 is the title, so picks count from 1 while Rows leaves the title out.
    Pick(q, 1);
    PopupMenu* s = q->child;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Rows(s), (std::vector<std::string>{"HELIOS", "KESTREL"}));
    Pick(s, 1);
    PopupMenu* l = s->child;
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(Rows(l), (std::vector<std::string>{"HELIOS MINOR", "ASHBY"})) << "names shown without the marker";
    EXPECT_EQ(Pick(l, 2), nullptr);
    EXPECT_EQ(menu_root, nullptr);
    EXPECT_EQ(ship.order, kOrderLeave);
    // The second locale row maps back to table index 2: NULSPACE is 0, HELIOS MINORZ 1 and ASHBYZ
    // 2. The surface region at index 3 was not offered.
    EXPECT_EQ(ship.dest_region_index, 2) << "ASHBYZ";
}

TEST_F(HsdMenuTest, SystemAndLocaleCaps) {
    // Both counts overshoot by two: 22 systems against a cap of 20, and 26 locales against a cap
    // of 24, so the last one listed is L23.
    for (int i = 0; i < 22; ++i) Region("S" + std::to_string(i) + "Z", "SYS" + std::to_string(i), "CORE");
    for (int i = 0; i < 26; ++i) Region("L" + std::to_string(i) + "Z", "BUSY", "RIM");
    PopupMenu* q = Build(menu_hsd_quadrant);
    Pick(q, 1);
    EXPECT_EQ(Rows(q->child).size(), 20u) << "a 21st system is not listed";
    popup_menu_close_all();
    q = Build(menu_hsd_quadrant);
    // RIM is the second distinct quadrant in table order, and its 26 regions share the one system
    // BUSY, hence row 1 next.
    Pick(q, 2);
    Pick(q->child, 1);
    ASSERT_NE(q->child->child, nullptr);
    const std::vector<std::string> locales = Rows(q->child->child);
    EXPECT_EQ(locales.size(), 24u) << "a 25th locale is not listed";
    EXPECT_EQ(locales.back(), "L23");
}

TEST_F(HsdMenuTest, AMenuTheOrderOpensAfterTheChainClosedIsANewRoot) {
    Region("AZ", "SYS", "CORE");
    DynamicObject& ship = Craft("Wayfarer");
    // Fills every priority slot, so that ordering the ship against the unlisted target has to ask
    // which entry to replace.
    for (int i = 0; i < kPriorityListSize; ++i) priority_add(&Craft("Filler"));
    DynamicObject& target = Craft("Target");
    pending_order.kind = kPendingLeave;
    pending_order.selection[0] = &ship;
    pending_order.selection_count = 1;
    pending_order.target = &target;  // a target not listed while the priority list is full
    PopupMenu* q = Build(menu_hsd_quadrant);
    Pick(q, 1);
    Pick(q->child, 1);
    PopupMenu* opened = Pick(q->child->child, 1);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(menu_root, opened);
    EXPECT_EQ(opened->parent, nullptr);
    EXPECT_EQ(opened->items[0].text, "Select Priority Item To Replace");
}

TEST_F(HsdMenuTest, MissionMenu) {
    FleetCraftRecord& c = *world->player;
    // The starting values differ from the expected 1 and 6, so the checks can pass only if the
    // pick wrote both fields.
    c.cvd_on = 0;
    c.cvd_page = 2;
    PopupMenu* m = Build(menu_mission);
    EXPECT_EQ(m->items[0].text, "Mission");
    EXPECT_EQ(Pick(m, 0), m) << "the title leaves the menu open";
    Pick(m, 1);
    EXPECT_EQ(c.cvd_on, 1);
    EXPECT_EQ(c.cvd_page, 6);
    EXPECT_EQ(menu_root, nullptr);
    // Drops earlier keys so that take sees what the second row posted.
    PostedKeys.reset();
    Pick(Build(menu_mission), 2);
    EXPECT_EQ(PostedKeys.take(), 646);
    EXPECT_EQ(menu_root, nullptr);
}

TEST_F(HsdMenuTest, IodLevelsAndTheSightToggle) {
    FleetCraftRecord& c = *world->player;
    c.iod_on = 0;
    PopupMenu* m = Build(menu_iod_set);
    ASSERT_EQ(Rows(m).size(), 12u);
    EXPECT_EQ(m->items[m->count - 1].toggle, 1);
    EXPECT_EQ(m->items[m->count - 1].marked, 0);
    // Row 4 stores level 3, one less than the row number, because the title occupies item 0.
    Pick(m, 4);
    EXPECT_EQ(c.iod_level, 3);
    c.track_mode = 1;
    // Row 12 is the last item, the toggle checked above, not a level.
    Pick(Build(menu_iod_set), 12);
    EXPECT_EQ(c.iod_on, 1);
    EXPECT_EQ(c.track_mode, 0) << "switching the sight on ends track mode";
    // The menu is built again because the mark is expected to show the state at the time of
    // building.
    m = Build(menu_iod_set);
    EXPECT_EQ(m->items[m->count - 1].marked, 1) << "crossed while on";
    c.track_mode = 1;
    Pick(m, 12);
    EXPECT_EQ(c.iod_on, 0);
    EXPECT_EQ(c.track_mode, 1) << "switching it off leaves track mode";
}

// The record hook has no parameter for caller data, so it reaches the running test's list through
// this pointer. While it is null, messages are dropped.
std::vector<std::string>* g_said = nullptr;
void record(int, const char*, const char* voice, int32_t, int, int) {
    // A message may come without a voice file, and building a std::string from a null pointer is
    // undefined, so those are skipped.
    if (g_said && voice) g_said->push_back(voice);
}

TEST_F(HsdMenuTest, PtaLevelsAndTheVoiceCue) {
    std::vector<std::string> said;
    g_said = &said;
    ship_system_outputs().message = record;
    FleetCraftRecord& c = *world->player;
    c.pta_level = 0, c.pta_active = 0;
    Pick(Build(menu_pta_set), 3);
    EXPECT_EQ(c.pta_level, 2);
    EXPECT_EQ(c.pta_active, 1);
    EXPECT_EQ(c.pta_setting[0], 1) << "alert switch A with the level in use";
    EXPECT_EQ(c.pta_setting[1], 1) << "alert switch B with the level in use";
    EXPECT_EQ(c.pta_flag, 1) << "engaged";
    // Counts this one cue rather than comparing the whole list, so other voice messages do not
    // affect the result.
    EXPECT_EQ(std::count(said.begin(), said.end(), "ZQV87PTO.WAV"), 1);
    Pick(Build(menu_pta_set), 6);
    EXPECT_EQ(std::count(said.begin(), said.end(), "ZQV87PTO.WAV"), 1) << "no cue between levels";
    EXPECT_EQ(c.pta_setting[0], 1) << "a change of level keeps the switches";
    // Row 1 is level 0, which disengages and also clears both alert switches.
    Pick(Build(menu_pta_set), 1);
    EXPECT_EQ(c.pta_level, 0);
    EXPECT_EQ(c.pta_active, 0);
    EXPECT_EQ(c.pta_setting[0], 0);
    EXPECT_EQ(c.pta_setting[1], 0);
    // An inactive level counts as 0: choosing a level again engages with a cue.
    c.pta_level = 5;
    // The stale level 5 is paired with pta_active 0, so going to level 1 is an engagement, not a
    // change between levels, and the cue count rises from 1 to 2.
    Pick(Build(menu_pta_set), 2);
    EXPECT_EQ(std::count(said.begin(), said.end(), "ZQV87PTO.WAV"), 2);
    // The hook and the pointer to the local list are both removed before said goes out of scope,
    // so no later message can write to a dead vector.
    ship_system_outputs_reset();
    g_said = nullptr;
}

}  // namespace
