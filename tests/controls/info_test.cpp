// Information texts with no language file loaded (a text shows as its key): crew names and
// categories by range, rank titles, object names of every kind and the four-buffer rotation,
// time, waypoint and store texts, and the craft-slot names and asset classes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "controls/info.h"
#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/language.h"
#include "hud/g2d.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "regions/region.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"

namespace {

// Checks the text and classification functions by planting values in the globals they read and
// comparing what comes back. Each fixture test starts with a known player, an own-name hook, fresh
// fleet craft records and three object kinds, and the teardown undoes these because the globals
// outlive the test. Most tests run a table that samples both sides of a range's edge, then change
// one field to take another branch. The hook names only indexes 3 and 120, so the neighbours in
// their groups show what happens when there is no own name.
std::string own_name(int i) { return i == 3 || i == 120 ? "Own" + std::to_string(i) : std::string(); }

class InfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        language_free();
        gamer = &player;
        player.Name = "Vance";
        crew_facts().own_name = own_name;
        fleet_craft_records_init();
        // An object's kind is its position in this table: 0 is the freighter, 1 the probe and 2
        // the buoy. The tests below pass these numbers to Dynamic, so the order matters.
        object_kind_names() = {{"CARGO1.3D", "Freighter", 0}, {"PROBE.3D", "Probe", 0}, {"BUOY.3D", "Buoy", 0x200}};
        HudBlink = 0;
    }
    void TearDown() override {
        crew_facts_reset();
        object_kind_names().clear();
        asset_manager().Clear();
        // Blanking the records before the init drops probe pointers and service flags that a test
        // left behind, even one that stopped at a failed assertion.
        for (int s = 0; s < kFleetCraftCount; ++s) fleet_craft(s) = FleetCraftRecord{};
        fleet_craft_records_init();
        game_log_set(nullptr, 0);
        // The player is a member of the fixture and dies with it, so the global pointer must not
        // outlast this point.
        gamer = nullptr;
        HudBlink = 0;
        Clock.game_minutes = 0;
        Clock.time_scale = 0;
    }
    // Builds a region object with no craft slot unless one is given, so its name comes from its
    // own fields or its kind rather than from a slot.
    static DynamicObject Dynamic(int16_t kind, int16_t slot = kSlotNone) {
        DynamicObject o;
        o.flags = kFlagRegionObject | kFlagDynamic;
        o.kind = kind;
        o.craft_slot = slot;
        return o;
    }
    PlayerRecord player;
};

TEST_F(InfoTest, CrewCategoriesAndNamesByRange) {
    struct Case {
        int index, category;
        const char* name;
    };
    // Numbers count from the start of a name group: 36 is 36 - 17 + 1 = 20. The marines change
    // category at 87 but keep counting from 77, so 87 is #11. The rows -1 and 237 lie just outside
    // the table.
    const Case cases[] = {
        {-1, 0, ""},          {0, 4103, "Vance"},           {3, 4103, "Own3"},          {8, 4103, ""},
        {9, 4104, ""},        {17, 4107, "INFO_SE #1"},     {36, 4107, "INFO_SE #20"},  {37, 4108, "INFO_FE #1"},
        {56, 4108, "INFO_FE #20"}, {57, 4112, "INFO_MEDIC #1"}, {76, 4112, "INFO_MEDIC #20"},
        {77, 4105, "INFO_MARINE #1"}, {86, 4105, "INFO_MARINE #10"}, {87, 4106, "INFO_MARINE #11"},
        {90, 4106, "INFO_MARINE #14"}, {116, 4106, "INFO_MARINE #40"}, {117, 4109, ""}, {120, 4109, "Own120"},
        {157, 4110, "INFO_PRISONER #1"}, {196, 4110, "INFO_PRISONER #40"}, {197, 4111, "INFO_INTRUDER #1"},
        {236, 4111, "INFO_INTRUDER #40"}, {237, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(crew_category(c.index), c.category);
        EXPECT_EQ(crew_name(c.index), c.name);
    }
    // The group tests agree with the table at each group's edges.
    EXPECT_TRUE(crew_is_officer(8) && !crew_is_officer(9) && !crew_is_officer(0));
    // Infantry spans both marine categories, 4105 and 4106.
    EXPECT_TRUE(crew_is_infantry(77) && crew_is_infantry(116) && !crew_is_infantry(117));
    EXPECT_TRUE(crew_is_intruder(236) && !crew_is_intruder(237) && !crew_is_prisoner(197));
}

TEST_F(InfoTest, CrewModelsByGroupAndRandomVariants) {
    player.SelfModel = "SELF.3D";
    EXPECT_EQ(crew_model_name(0), "SELF.3D");
    EXPECT_EQ(crew_model_name(16), "PILOT_A.3D");
    EXPECT_EQ(crew_model_name(56), "ENGINEER_A.3D");
    EXPECT_EQ(crew_model_name(86), "MARINE_EFORCE_A.3D");
    EXPECT_EQ(crew_model_name(87), "MARINE_INFANTRY_A.3D");
    EXPECT_EQ(crew_model_name(140), "OFFICER_A.3D");
    // The variant is random, so the loop only checks that each draw belongs to the permitted set.
    // It does not demand that every variant turns up, which could fail by chance.
    for (int n = 0; n < 50; ++n) {
        const std::string p = crew_model_name(160), i = crew_model_name(200);
        EXPECT_NE(p.find("_B.3D"), std::string::npos) << p;
        EXPECT_TRUE(i == "OFFICER_B.3D" || i == "MARINE_EFORCE_B.3D" || i == "MARINE_INFANTRY_B.3D") << i;
    }
}

TEST_F(InfoTest, RankTitlesByCareerAndRank) {
    struct Case {
        int career, rank;
        const char* title;
    };
    // The last two rows step past the last career and past the last rank; both give an empty
    // title.
    const Case cases[] = {{0, 0, "Cmdr"},      {0, 2, "Str. Cmdr"},      {0, 4, "Sup. Cmdr"}, {1, 0, "Ensign"},
                          {2, 3, "Lt. Cmdr"},  {3, 1, "Lance Corp."},    {4, 4, "Cmd. Seargeant"},
                          {5, 0, ""},          {0, 5, ""}};
    for (const Case& c : cases) {
        player.Career = static_cast<uint16_t>(c.career);
        player.Rank = static_cast<uint16_t>(c.rank);
        EXPECT_STREQ(rank_title(), c.title) << c.career << "/" << c.rank;
    }
}

TEST_F(InfoTest, FleetSlotsAndShotsAreNamedBySlot) {
    struct Case {
        int16_t slot;
        const char* name;
    };
    // Each run of sixteen slots restarts its number: slot 17 is SC-1 and slot 48 is 48 - 32 =
    // OC-16.
    const Case cases[] = {{1, "FC-1"}, {16, "FC-16"}, {17, "SC-1"}, {32, "SC-16"}, {33, "OC-1"}, {48, "OC-16"}};
    for (const Case& c : cases) {
        DynamicObject o = Dynamic(0, c.slot);
        // A name of its own must lose to the slot name.
        o.names[0] = "ignored";
        EXPECT_STREQ(object_name_long(&o), c.name);
    }
    // Slot 0 takes the player's ship name, with a fixed key standing in while that name is empty.
    DynamicObject cc = Dynamic(0, 0);
    player.AssetName.clear();
    EXPECT_STREQ(object_name_short(&cc), "RESTART_SHIPNAME");
    player.AssetName = "Resolute";
    EXPECT_STREQ(object_name_short(&cc), "Resolute");
    Projectile shot;
    shot.flags = kFlagRegionObject | kFlagProjectile;
    EXPECT_STREQ(object_name_long(&shot), "INFO_LASER");
    EXPECT_STREQ(object_name_long(nullptr), "");
}

TEST_F(InfoTest, ContactsShowTheirPercentageUntilIdentifiedOrTheLogIsOpen) {
    DynamicObject o = Dynamic(0);
    o.race = 1;
    o.caste = 4;
    o.names[0] = "Trader Joe";
    // The division rounds down to 3103784, which is a hair under 37 percent and would read 36 when
    // truncated. Adding one gives 3103785, which reads 37.
    o.identification = 0x7FFFFF * 37 / 100 + 1;
    EXPECT_STREQ(object_name_long(&o), "37%");
    EXPECT_EQ(object_scan_percent(&o), 37);

    FILE* log = std::tmpfile();
    // An open log reveals the full name without touching the identification value, still at 37
    // percent here.
    game_log_set(log, 1);
    EXPECT_STREQ(object_name_long(&o), "TER/EAR Trader Joe");
    EXPECT_STREQ(object_name_short(&o), "Trader Joe");
    // Detach the log before closing the file, or the global would keep a closed stream.
    game_log_set(nullptr, 0);
    std::fclose(log);

    o.identification = 0x7FFFFF;  // reaching the end completes it
    EXPECT_EQ(object_scan_percent(&o), 100);
    // Asking for the percentage wrote this value into the object, so this check depends on the
    // call before it.
    EXPECT_EQ(o.identification, 0x7FFFFFFF);
    // A kind that needs no identification is complete at once.
    DynamicObject buoy = Dynamic(2);
    buoy.identification = 0;
    EXPECT_STREQ(object_name_long(&buoy), "MUL/MIL Buoy");
    EXPECT_EQ(buoy.identification, 0x7FFFFFFF);
    EXPECT_EQ(object_scan_percent(nullptr), 0);
}

TEST_F(InfoTest, PersonsProbesAndKindsWithoutOwnNames) {
    DynamicObject person = Dynamic(0);
    person.crew_index = 90;
    person.race = 1;
    EXPECT_STREQ(object_name_long(&person), "INFO_MARINE #14");  // the crew name alone, no prefix
    DynamicObject freighter = Dynamic(0);
    freighter.race = 99;  // past the race codes
    freighter.caste = 19;
    EXPECT_STREQ(object_name_long(&freighter), "---/HAZ Freighter");
    EXPECT_STREQ(object_name_short(&freighter), "Freighter");
    DynamicObject probe = Dynamic(1);
    // A probe is numbered by the slot that points to it: position 2 gives "Probe 3". The item in
    // that slot supplies the "MR" prefix, and an unknown item leaves it out.
    ProbeSlot& slot = fleet_craft(0).probe_slots[2];
    slot.probe = &probe;
    slot.item = 197;
    EXPECT_STREQ(object_name_long(&probe), "MR Probe 3");
    slot.item = 9999;
    EXPECT_STREQ(object_name_long(&probe), "Probe 3");
    // The slot is global and the probe is local, so the link is cut before the probe goes away.
    slot.probe = nullptr;
}

TEST_F(InfoTest, StructuresAreNamedAndTestedByKind) {
    RegionRecord region;
    RegionRecord surface;
    surface.surface = 7;
    region.structure_base = 40;
    struct Case {
        int16_t kind;
        const char* name;
        bool dockable, jump;
        uint32_t colour, flags;
    };
    // Kinds 4 and 6 show the link's name while 5, also a jump point, keeps its own. Kind 10
    // ignores both names and shows a fixed key.
    const Case cases[] = {{1, "Terra", true, false, 0xFF00FF00u, 4226},  {3, "Terra", true, false, 0xFFFFFF00u, 4226},
                          {4, "Beyond", false, true, 0xFFFFFFFFu, 4106}, {5, "Terra", false, true, 0xFFFFFFFFu, 4106},
                          {6, "Beyond", false, true, 0xFFFFFFFFu, 4106}, {8, "Terra", false, false, 0xFFFFFFFFu, 4099},
                          {10, "INFO_DEBRIS_FIELD", false, false, 0xFFFF0000u, 4099}};
    region.structures.resize(7);
    region.structure_count = 7;
    // Sized once and never grown, so the addresses stored in the structures stay valid.
    std::vector<DynamicObject> objects(7);
    for (size_t i = 0; i < 7; ++i) {
        StaticStructure& s = region.structures[i];
        s.kind = cases[i].kind;
        s.name = "Terra";
        s.link_name = "Beyond";
        s.links = {&surface};
        objects[i] = Dynamic(0);
        objects[i].region = &region;
        s.object = &objects[i];
    }
    for (size_t i = 0; i < 7; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.kind);
        EXPECT_STREQ(object_name_long(&objects[i]), c.name);
        EXPECT_EQ(object_structure_dockable(&objects[i]), c.dockable);
        EXPECT_EQ(object_structure_jump_point(&objects[i]), c.jump);
        EXPECT_EQ(object_structure_colour(&objects[i]), c.colour);
        EXPECT_EQ(object_class_flags(&objects[i]), c.flags);
        EXPECT_EQ(object_structure_entry(&objects[i]), &surface);
    }
    // Debris passes this wider test although the plain dockable test refused it above.
    EXPECT_TRUE(object_structure_dockable_or_debris(&objects[6]));
    // It has a region, but no structure there points back to it, so no kind is found.
    DynamicObject loose = Dynamic(0);
    loose.region = &region;
    EXPECT_EQ(object_structure_kind(&loose), -1);
    EXPECT_FALSE(object_structure_dockable(&loose));
    // The surface is found among the live regions by the first structure that links to it.
    region_live_head() = &region;
    // All seven structures link to the surface; the first wins, giving base 40 + position 0.
    EXPECT_EQ(structure_index_find(&surface), 40);
    EXPECT_EQ(structure_index_find(&region), 0);  // not a surface
    // The region is local and the teardown does not reset this head, so it must be cleared here.
    region_live_head() = nullptr;
}

TEST_F(InfoTest, FiveNamesInARowReuseTheFirstBufferAndLongNamesFit) {
    DynamicObject o[5];
    const char* names[5];
    for (int i = 0; i < 5; ++i) {
        o[i] = Dynamic(0, static_cast<int16_t>(i + 1));
        // The pointers are kept without copying on purpose: a returned name lasts only through the
        // next three calls.
        names[i] = object_name_short(&o[i]);
    }
    EXPECT_STREQ(names[1], "FC-2");
    EXPECT_STREQ(names[3], "FC-4");
    EXPECT_STREQ(names[0], "FC-5");  // the fifth call wrote the first buffer
    DynamicObject big = Dynamic(0);
    big.names[0] = std::string(300, 'x');
    FILE* log = std::tmpfile();
    game_log_set(log, 1);
    EXPECT_EQ(std::string(object_name_long(&big)), "MUL/MIL " + std::string(300, 'x'));
    game_log_set(nullptr, 0);
    std::fclose(log);
}

TEST_F(InfoTest, TimeTexts) {
    // A step is a power of two: -3 gives /8 and 5 gives x32. Steps outside -3 to 5 give an empty
    // text.
    const struct {
        int step;
        const char* text;
    } scales[] = {{-4, ""}, {-3, "/8"}, {-1, "/2"}, {0, "x1"}, {5, "x32"}, {6, ""}};
    for (const auto& s : scales) EXPECT_STREQ(time_scale_text(s.step), s.text) << s.step;
    Clock.time_scale = 2;
    EXPECT_STREQ(time_scale_text(), "x4");

    RegionRecord space;
    EXPECT_EQ(planet_time_text(&space), "INFO_NO_PLANET");
    EXPECT_EQ(planet_time_text(nullptr), "INFO_NO_PLANET");
    StaticStructure body;
    RegionRecord surface;
    surface.surface = 7;
    surface.body = &body;
    body.day_length = 1440;
    // Whole days drop out: 4745 minutes modulo 1440 leaves 425, which is 07:05.
    Clock.game_minutes = 1440 * 3 + 7 * 60 + 5;
    EXPECT_EQ(planet_time_text(&surface), "07:05 INFO_LOCAL");
    HudBlink = 1;
    EXPECT_EQ(planet_time_text(&surface), "07 05 INFO_LOCAL");
    HudBlink = 0;
    // A day of three million minutes: the product passes 2^31 and must not wrap.
    body.day_length = 3000000;
    // Scaled to a 24-hour clock, 2250000 * 1440 / 3000000 = 1080 minutes, or 18:00. The product is
    // 3.24 thousand million, beyond a signed 32-bit integer.
    Clock.game_minutes = 2250000;  // three quarters of the day
    EXPECT_EQ(planet_time_text(&surface), "18:00 INFO_LOCAL");
}

TEST_F(InfoTest, WaypointOrderAndStoreTexts) {
    // Codes 206 and 246 have no order of their own and read the same as 200.
    const struct {
        int code;
        const char* text;
    } cases[] = {{200, "UNASSIGNED"},     {201, "INFO_W_PROCEED"}, {206, "UNASSIGNED"},
                 {221, "INFO_WS_COL_DRN4"}, {231, "MINELAY"},      {233, "TOW"},
                 {236, "MINESWEEP"},      {237, "HALT (KEEP RADIO SILENCE)"}, {244, "INFO_WP_DESTRUCT"},
                 {245, "INFO_W_LAND"},    {246, "UNASSIGNED"}};
    for (const auto& c : cases) EXPECT_STREQ(waypoint_order_text(c.code), c.text) << c.code;
    EXPECT_STREQ(stores_range_text(196), "INFO_PLR");
    EXPECT_STREQ(stores_range_text(198), "INFO_PSR");
    EXPECT_STREQ(stores_range_text(12), "INFO_NONE");
    EXPECT_STREQ(stores_range_text(300), "");  // no item table loaded: no name, no overrun
}

TEST_F(InfoTest, ProbeTextsFollowTheCommandCraftsSlots) {
    ProbeSlot& slot = fleet_craft(0).probe_slots[0];
    slot.state = 3;
    slot.item = 196;
    EXPECT_STREQ(probe_state_text(0), "INFO_PS_ORB");
    EXPECT_STREQ(probe_text(0), "INFO_PROBE 1 INFO_SPLR");
    // State 7 falls back to the default text, as does the slot index 10 below.
    slot.state = 7;
    EXPECT_STREQ(probe_state_text(0), "INFO_PS_DEF");
    EXPECT_STREQ(probe_state_text(10), "INFO_PS_DEF");
    // This slot was never filled, so the item name is empty and the blank before it remains.
    EXPECT_STREQ(probe_text(4), "INFO_PROBE 5 ");
}

TEST_F(InfoTest, CraftSlotNamesAndAssetsFollowTheCommandCraftsDeployment) {
    // The cruiser's CRAFTS entry carries one fighter, whose display name comes from the ASSET in
    // the first class.
    asset_manager().ParseClasses(
        "CLASS {\n ASSET { fighter, f, Hawk, hawk.3d, 0 }\n}\n"
        "CLASS {\n ASSET { cruiser, c, Resolute Class, ship.3d, 0 }\n CRAFTS { fighter, f, hawk.3d, 0, 1 }\n}\n");
    // The case differs from the class text on purpose; the lookup must still match.
    player.AssetModel = "SHIP.3D";
    const AssetClass* own = player.GetAssetClass();
    ASSERT_NE(own, nullptr);
    FleetCraftRecord& fighter = fleet_craft(1);
    FleetCraftRecord& fighter2 = fleet_craft(2);
    // While craft 0 is out of service, a fighter slot resolves to the player's own class instead
    // of the carried list.
    fleet_craft(0).in_service = 0;
    EXPECT_STREQ(fighter_name(0), "Resolute Class");
    EXPECT_EQ(craft_asset(&fighter), own);
    // In service, the first fighter slot reads the CRAFTS list. Its count is 1, so the second slot
    // has nothing to resolve to.
    fleet_craft(0).in_service = 1;
    EXPECT_STREQ(fighter_name(0), "Hawk");
    ASSERT_NE(craft_asset(&fighter), nullptr);
    EXPECT_EQ(craft_asset(&fighter)->name, "Hawk");
    // Past the list: no class and an empty name, never an error.
    EXPECT_EQ(craft_asset(&fighter2), nullptr);
    EXPECT_STREQ(fighter_name(1), "");
    EXPECT_STREQ(shuttle_name(0), "");
    EXPECT_EQ(craft_asset(&fleet_craft(0)), own);
}

}  // namespace
