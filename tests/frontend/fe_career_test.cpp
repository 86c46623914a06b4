// The new-career rules over the sample data: which launch bases a commander may start from, the
// cascade of the form's lists, the gear's weight, maxima and reserve, and what starting a career
// writes into the record, the commander's stock and the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/game_config.h"
#include "core/game_exit.h"
#include "frontend/fe_career.h"
#include "frontend/fe_entity.h"
#include "frontend/fe_screen.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/launch_bases.h"
#include "player/player.h"
#include "regions/launch.h"
#include "support/mkdata_suite.h"
#include "world/class.h"
#include "world/objects.h"

namespace {

constexpr int kEarthcom = 0, kInsurgent = 1, kMilitary = 2, kExplorer = 3, kScientist = 5, kPolice = 6, kRaider = 7,
              kDiplomat = 9, kTrader = 13;
constexpr int kTerran = 1, kEmpirian = 2, kCredian = 4;

TEST(LaunchBaseFilter, TruthTable) {
    struct Case {
        LaunchBaseRow base;
        int caste, race, career;
        bool allowed;
        const char* why;
    };
    auto row = [](const char* region, const char* race, const char* caste) {
        return LaunchBaseRow{"BASE", region, race, caste, "pic", "ZONE"};
    };
    const Case cases[] = {
        {row("AZ", "TERRAN", "EARTHCOM"), kEarthcom, kTerran, 0, true, "own caste and race"},
        {row("AZ", "EMPIRIAN", "MILITARY"), kEarthcom, kTerran, 0, true, "EARTHCOM always at military bases"},
        {row("AZ", "MIXED", "TRADER"), kEarthcom, kTerran, 0, false, "group 4 only at group 4"},
        {row("AZ", "TERRAN", "EARTHCOM"), kTrader, kTerran, 0, true, "group 1 at group 4"},
        {row("AZ", "TERRAN", "RAIDER"), kTrader, kTerran, 0, false, "group 1 not at group 2"},
        {row("AZ", "TERRAN", "INSURGENT"), kMilitary, kTerran, 0, false, "group 3 only its own caste"},
        {row("AZ", "TERRAN", "MILITARY"), kMilitary, kTerran, 0, true, "group 3 at its own caste"},
        {row("AZ", "TERRAN", "INSURGENT"), kScientist, kTerran, 0, true, "group 1 at group 3"},
        {row("AZ", "TERRAN", "INSURGENT"), kPolice, kTerran, 0, false, "no insurgent base for police"},
        {row("AZ", "TERRAN", "INSURGENT"), kDiplomat, kTerran, 0, false, "no insurgent base for diplomats"},
        {row("AZ", "CREDIAN", "RAIDER"), kRaider, kTerran, 0, true, "raiders start at any race's base"},
        {row("AZ", "CREDIAN", "TRADER"), kTrader, kTerran, 0, false, "an unfriendly race's base"},
        {row("AZ", "MIXED", "TRADER"), kTrader, kCredian, 0, true, "a MIXED base takes every race"},
        {row("AZ", "EMPIRIAN", "TRADER"), kExplorer, kTerran, 0, true, "a friendly race's base"},
        {row("A", "TERRAN", "EARTHCOM"), kEarthcom, kTerran, 0, false, "commanders start at stations"},
        {row("AZ", "TERRAN", "EARTHCOM"), kEarthcom, kTerran, 1, false, "support pilots start at starbases"},
        {row("A", "TERRAN", "EARTHCOM"), kEarthcom, kTerran, 1, true, "support pilots start at starbases"},
        {row("AZ", "TERRAN", "EARTHCOM"), kEarthcom, kTerran, 2, true, "elite pilots start anywhere"},
        {row("A", "TERRAN", "EARTHCOM"), kEarthcom, kTerran, 2, true, "elite pilots start anywhere"},
        {row("AZ", "TERRAN", "EARTHCOM"), kEarthcom, kTerran, 3, false, "infantry at starbases"},
        {row("A", "TERRAN", "EARTHCOM"), kEarthcom, kTerran, 4, true, "elite marines at starbases"},
        {row("A", "TERRAN", "EARTHCOM"), kEarthcom, kTerran, 5, false, "space marines at stations"},
        {row("AZ", "TERRAN", "EARTHCOM"), kEarthcom, kTerran, 5, true, "space marines at stations"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(launch_base_allowed(c.base, c.caste, c.race, c.career), c.allowed) << c.why;
    EXPECT_THROW(launch_base_allowed(row("AZ", "TERRAN", "PIRATE"), kEarthcom, kTerran, 0), GameExit);
    EXPECT_THROW(launch_base_allowed(row("AZ", "TERRAN", "EARTHCOM"), kEarthcom, kTerran, 6), GameExit);
}

TEST(LaunchBaseFilter, TheScenarioBasesAreNeverListedAndNamesFitTheRecord) {
    bool scenario_row = false;
    for (const LaunchBaseRow* r = launch_bases; r->launch_base; ++r) {
        EXPECT_LE(std::string(r->launch_base).size(), 11u) << r->launch_base;
        EXPECT_LE(std::string(r->start_region).size(), 12u) << r->launch_base;
        if (std::string(r->start_region).rfind("XC", 0) == 0) scenario_row = true;
    }
    ASSERT_TRUE(scenario_row) << "the table should hold a scenario row for this test";
    std::vector<std::string> names;
    for (const LaunchBaseRow* r : launch_base_list(kEarthcom, kTerran, 0)) names.push_back(r->launch_base);
    EXPECT_EQ(names, (std::vector<std::string>{"ASHBY DOCK", "VANTA RING"}));
    EXPECT_EQ(launch_base_find("VIDEZOHQ")->start_region, std::string("XC1Z"));
    EXPECT_EQ(launch_base_find("NOWHERE"), nullptr);
}

TEST(CareerRules, StartingFinancesByCaste) {
    const struct {
        int caste;
        int64_t money;
    } cases[] = {{kExplorer, 75000}, {11, 75000}, {15, 75000}, {kScientist, 150000}, {kRaider, 25000}, {8, 50000},
                 {10, 50000}, {kDiplomat, 100000}, {kTrader, 100000}, {kEarthcom, 1234}, {kPolice, 1234}};
    for (const auto& c : cases) EXPECT_EQ(career_start_finances(c.caste, 1234), c.money) << c.caste;
}

TEST(CareerRules, ReturnScreenByStartRegion) {
    EXPECT_EQ(career_return_screen(*launch_base_find("ASHBY DOCK")), 5);
    EXPECT_EQ(career_return_screen(*launch_base_find("BRISK FORT")), 4);
}

class CareerData : public testsupport::MkdataSuite {
protected:
    void SetUp() override {
        mount_game_folder();
        if (HasFatalFailure()) return;
        frontend_library_set(lib_);
        player_library_set(lib_);
        asset_manager().Clear();
        ASSERT_EQ(asset_manager().Load("assets.ini"), 0);
        GameExit fatal;
        ASSERT_NE(player_record_create(lib_, &fatal), nullptr);
        ASSERT_EQ(entities_load("entity.ini"), 0);
    }
    void TearDown() override {
        entities_free();
        player_record_destroy();
        data_tables_free();
        asset_manager().Clear();
        player_library_set(0);
        frontend_library_set(0);
        unmount_game_folder();
    }
    static int choice_of(const std::vector<std::string>& list, const std::string& name) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == name) return static_cast<int>(i);
        return -1;
    }
    // A form opened, then the race and caste chosen as a player would (the caste may not hold
    // when the race does not offer it).
    static CareerForm form_with(int caste, int race) {
        CareerForm f;
        career_field_change(f, kFieldStart);
        f.race = race;
        career_field_change(f, kFieldRace);
        f.caste = caste;
        career_field_change(f, kFieldCaste);
        return f;
    }
    // A form opened, then the caste, race and career chosen as a player would.
    CareerForm form_for(int caste, int race, const std::string& career) {
        CareerForm f = form_with(caste, race);
        f.career_choice = choice_of(f.careers, career);
        EXPECT_GE(f.career_choice, 0) << career;
        career_field_change(f, kFieldCareer);
        return f;
    }
};

TEST_F(CareerData, TheCascadeRebuildsEveryDependentList) {
    CareerForm f;
    career_field_change(f, kFieldStart);
    // The defaults: a Terran of the MILITARY caste; its careers, then the space marines.
    EXPECT_EQ(f.careers, (std::vector<std::string>{"COMMANDER", "ELITE FORCE PILOT", "ELITE FORCE MARINE",
                                                   "MOBILE INFANTRY MARINE", "SPACE FORCE MARINE"}));
    ASSERT_NE(f.chosen_base(), nullptr);
    EXPECT_STREQ(f.chosen_base()->launch_base, "VANTA RING");

    // A non-Terran cannot be EARTHCOM: the caste falls to MILITARY and the careers follow it.
    f.caste = kEarthcom;
    career_field_change(f, kFieldCaste);
    EXPECT_EQ(f.careers.front(), "COMMANDER");
    EXPECT_EQ(f.careers.size(), 3u);
    f.race = 3;
    career_field_change(f, kFieldRace);
    EXPECT_EQ(f.caste, kMilitary);
    EXPECT_EQ(f.careers.size(), 5u);

    // An EARTHCOM Terran commander at Ashby: both ships of the base, the carrier carries a name.
    CareerForm c = form_for(kEarthcom, kTerran, "COMMANDER");
    ASSERT_NE(c.chosen_base(), nullptr);
    EXPECT_STREQ(c.chosen_base()->launch_base, "ASHBY DOCK");
    EXPECT_EQ(c.asset_classes, (std::vector<std::string>{"KORVANE", "HAULER"}));
    ASSERT_EQ(c.asset_types.size(), 1u);
    EXPECT_EQ(c.chosen_type()->model, "korvane.3d");
    EXPECT_TRUE(career_form_names_asset(c));
    c.asset_class = 1;
    career_field_change(c, kFieldAssetClass);
    EXPECT_EQ(c.chosen_type()->name, "HAULER");

    // The space marines: no ships, gear chosen for them, four of their two clips.
    CareerForm m = form_for(kEarthcom, kTerran, "SPACE FORCE MARINE");
    EXPECT_EQ(m.career(), 5);
    EXPECT_TRUE(m.asset_classes.empty());
    EXPECT_EQ(m.primary, 1);
    EXPECT_EQ(m.secondary, 1);
    EXPECT_EQ(m.armor, 1);
    EXPECT_EQ(m.counts[kAmmoType1].count, 0);
    EXPECT_EQ(m.counts[kAmmoType2].count, 4);
    EXPECT_EQ(m.counts[5].count, 4);
    EXPECT_EQ(m.counts[kAuxMedpak].count, 2);
}

TEST_F(CareerData, GearWeightMaximaAndReserve) {
    CareerForm f = form_for(kMilitary, kTerran, "MOBILE INFANTRY MARINE");
    ASSERT_EQ(f.career(), 3);
    gear_reset(f);
    // No gear: the type-1 clips (2 x 0.1), a medpak (1.0) and the standard kit (1.1).
    EXPECT_NEAR(gear_weight(f), 0.2 + 1.0 + 1.1, 1e-9);
    // Without the back pack a count stops at its maximum.
    EXPECT_FALSE(gear_count_step(f, 6, 1));
    f.primary = 3;  // PR LAUNCHER (30.0), PR rockets
    career_field_change(f, kFieldPrimary);
    f.secondary = 1;  // BACK PACK (2.0): ten spare units
    career_field_change(f, kFieldSecondary);
    f.armor = 2;  // LIGHT ARMOR (10.0)
    EXPECT_NEAR(gear_weight(f), 30 + 2 + 10 + 2 * 10.0 + 1.0 + 1.1, 1e-9);
    EXPECT_TRUE(career_form_acceptable(CareerForm{f}) == false) << "no name yet";
    f.name = "TESTER";
    EXPECT_TRUE(career_form_acceptable(f));
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(gear_count_step(f, 6, 1)) << i;
    EXPECT_EQ(f.reserve, 0);
    EXPECT_FALSE(gear_count_step(f, 6, 1)) << "the reserve is spent";
    EXPECT_EQ(f.counts[6].count, 12);
    EXPECT_FALSE(career_form_acceptable(f)) << "over 100 of gear";
    EXPECT_STREQ(career_form_refusal(f), "GEAR WEIGHT OVER 100");
    EXPECT_TRUE(gear_count_step(f, 6, -1));
    EXPECT_EQ(f.reserve, 1);
    // Dropping the back pack cuts every count back to its maximum.
    f.secondary = 0;
    career_field_change(f, kFieldSecondary);
    EXPECT_EQ(f.counts[6].count, 2);
    EXPECT_EQ(f.reserve, 10);
    EXPECT_FALSE(gear_count_step(f, 0, -1) && gear_count_step(f, 0, -1) && gear_count_step(f, 0, -1));
    EXPECT_EQ(f.counts[0].count, 0);
}

// A caste without a career of its own (EXPLORER, DIPLOMAT, PARAMEDIC, COMMERCIAL: CAREER and
// ASSET CLASS read NONE) starts nothing: OK is refused, and the form says why, though a name is
// written and a base is offered. A caste with careers starts its first one.
TEST_F(CareerData, OKIsRefusedWithItsReasonWhileTheCasteHasNoCareer) {
    constexpr int kParamedic = 11, kCommercial = 15;
    for (const int caste : {kExplorer, kDiplomat, kParamedic, kCommercial}) {
        CareerForm f = form_with(caste, kTerran);
        SCOPED_TRACE(caste_choices()[static_cast<size_t>(caste)]);
        ASSERT_EQ(f.caste, caste);
        EXPECT_TRUE(f.careers.empty());
        EXPECT_TRUE(f.asset_classes.empty());
        f.name = "TESTER";
        EXPECT_FALSE(career_form_acceptable(f));
        ASSERT_NE(career_form_refusal(f), nullptr);
        EXPECT_NE(std::string(career_form_refusal(f)).find("NO CAREER"), std::string::npos) << career_form_refusal(f);
    }
    CareerForm c = form_with(kTrader, kTerran);
    ASSERT_FALSE(c.careers.empty());
    EXPECT_STREQ(career_form_refusal(c), "ENTER A NAME");
    c.name = "TESTER";
    EXPECT_EQ(career_form_refusal(c), nullptr);
}

// A NAME of nothing but blanks is no name: OK is refused with the empty name's reason, and a row
// name of blanks (the damaged row's new career) keeps the record's name as an empty one does. An
// ASSET NAME of blanks names no ship either.
TEST_F(CareerData, ANameOfBlanksIsRefusedAsAnEmptyOne) {
    struct Case {
        const char* name;
        bool given;
    };
    const Case cases[] = {{"", false}, {"   ", false}, {"\t", false}, {" \t ", false},
                          {"A", true}, {"  NOVA", true}, {"NOVA  ", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.name + "'");
        CareerForm f = form_for(kEarthcom, kTerran, "COMMANDER");
        f.name = c.name;
        if (c.given) {
            EXPECT_EQ(career_form_refusal(f), nullptr);
        } else {
            EXPECT_STREQ(career_form_refusal(f), "ENTER A NAME");
        }
        f.asset_name = c.name;
        PlayerRecord& p = *gamer;
        p.Name = "KEPT";
        career_form_apply(f, p);
        EXPECT_EQ(p.Name, c.given ? c.name : "KEPT");
        EXPECT_EQ(p.AssetName, c.given ? std::string("ECV-") + c.name : std::string("NONE"));
    }
}

// The form offers a ship that takes a name its class's name as the field's text, so a player who
// leaves the field sees the name the ship gets; another class brings its own name unless the
// player wrote one; a career without such a ship has an empty field.
TEST_F(CareerData, TheAssetNameFieldStartsWithTheClassName) {
    CareerForm f = form_for(kEarthcom, kTerran, "COMMANDER");
    ASSERT_NE(f.chosen_type(), nullptr);
    EXPECT_EQ(f.asset_name, f.chosen_type()->name);
    f.asset_class = 1;
    career_field_change(f, kFieldAssetClass);
    ASSERT_NE(f.chosen_type(), nullptr);
    EXPECT_EQ(f.asset_name, f.chosen_type()->name) << "the new class's name";
    f.asset_name = "DAWN";
    f.asset_class = 0;
    career_field_change(f, kFieldAssetClass);
    EXPECT_EQ(f.asset_name, "DAWN") << "the player's own name stays";
    PlayerRecord& p = *gamer;
    f.asset_name = f.chosen_type()->name;
    career_form_apply(f, p);
    EXPECT_EQ(p.AssetName, "ECV-" + f.chosen_type()->name);
    CareerForm k = form_for(kMilitary, kTerran, "ELITE FORCE MARINE");
    EXPECT_EQ(k.asset_name, "");
}

// Every player the form can make has a person of the sample world to walk a planet surface in:
// each race, caste, career and sex the form offers gives a self model that an object kind of
// persons has and a class builds, or Alt+E from a landed craft would do nothing.
TEST_F(CareerData, EveryPlayerTheFormMakesHasAPersonKindOnTheSurface) {
    class_load(lib_, "objclass.dat");
    objects_load(lib_, "objects.dat");
    int made = 0;
    for (int race = 1; race < static_cast<int>(race_choices().size()); ++race)
        for (int caste = 0; caste < static_cast<int>(caste_choices().size()); ++caste) {
            if (caste_choices()[static_cast<size_t>(caste)].empty()) continue;
            const CareerForm opened = form_with(caste, race);
            if (opened.caste != caste || opened.race != race) continue;  // not offered together
            for (size_t career = 0; career < opened.careers.size(); ++career)
                for (int sex : {0, 1}) {
                    CareerForm f = opened;
                    f.career_choice = static_cast<int>(career);
                    career_field_change(f, kFieldCareer);
                    f.sex = sex;
                    career_form_apply(f, *gamer);
                    SCOPED_TRACE(opened.careers[career] + " " + race_choices()[static_cast<size_t>(race)] + " " +
                                 caste_choices()[static_cast<size_t>(caste)] + (sex ? " female" : " male") + ": " +
                                 gamer->SelfModel);
                    const int kind = own_model_kind();
                    ASSERT_GT(kind, 0);
                    EXPECT_EQ(object_data()[static_cast<size_t>(kind)].type_code, 9) << "a person";
                    ++made;
                }
        }
    EXPECT_GT(made, 2);
    objects_free();
    class_free();
}

TEST_F(CareerData, ApplyFormAndPersonalStock) {
    CareerForm f = form_for(kEarthcom, kTerran, "COMMANDER");
    f.name = "JANE ROE";
    f.sex = 1;
    f.assignment = 1;
    f.asset_name = "DAWN";
    PlayerRecord& p = *gamer;
    career_form_apply(f, p);
    p.SetupNewPlayer(0);
    career_form_apply(f, p);
    EXPECT_EQ(p.Name, "JANE ROE");
    EXPECT_EQ(p.Sex, 1);
    EXPECT_EQ(p.Race, kTerran);
    EXPECT_EQ(p.Caste, kEarthcom);
    EXPECT_EQ(p.Career, 0);
    EXPECT_EQ(p.AssetClass, "KORVANE");
    EXPECT_EQ(p.AssetModel, "korvane.3d");
    EXPECT_EQ(p.AssetName, "ECV-DAWN");
    EXPECT_EQ(p.PrimaryLaunchBase, "ASHBY DOCK");
    EXPECT_EQ(p.DockLocation, "ASHBY DOCK");
    EXPECT_EQ(p.StartRegion, "ASHBYZ");
    EXPECT_EQ(p.Currentloc(), "ASHBY");
    EXPECT_EQ(p.GameType, 1);
    EXPECT_EQ(p.SelfModel, "fcmdr.3d");
    EXPECT_EQ(p.PortraitFile, "fcmdr_terran.bmp");
    EXPECT_STREQ(game_config().GetString("PrimaryGear"), "NONE (0.0)");
    EXPECT_STREQ(game_config().GetString("Ammo"), "TYPE 1 CLIP (0.1): 2; GRENADES(F) (0.1): 0; GRENADES(S) (0.1): 0; MEDPAK (1.0): 2; ");

    career_vehicle_set(p, f.chosen_type()->category);
    EXPECT_EQ(p.PlayerCraftGroup, 0);
    EXPECT_EQ(p.Craft, 1);
    personal_stock_fill(f, p);
    const auto& mine = p.GetCrewMember(0)->Items;
    EXPECT_EQ(mine[26], 2);
    EXPECT_EQ(mine[292], 1);
    EXPECT_EQ(mine[309], 1);
    EXPECT_EQ(mine[310], 1);
    EXPECT_EQ(mine[298], 2) << "the type-1 clips of the empty primary";
    EXPECT_EQ(mine[25], 2);
    // The ship's fuel from its class; the class's excluded items are gone from the stock.
    EXPECT_EQ(p.Stock[71], 5000);
    EXPECT_EQ(p.Stock[58], 800);
    EXPECT_EQ(p.Stock[67], 1200);
    EXPECT_EQ(p.Stock[399], 0);

    // A hauler carries no name of its own; a marine's armor goes into the stock with the gear.
    CareerForm h = form_for(kEarthcom, kTerran, "COMMANDER");
    h.name = "X";
    h.asset_class = 1;
    career_field_change(h, kFieldAssetClass);
    h.asset_name = "DAWN";
    career_form_apply(h, p);
    EXPECT_EQ(p.AssetName, "ECV-DAWN") << "a transport keeps its name";
    // A carrier or transport whose name field was emptied has none: "NONE".
    for (CareerForm* unnamed : {&f, &h}) {
        unnamed->asset_name.clear();
        career_form_apply(*unnamed, p);
        EXPECT_EQ(p.AssetName, "NONE");
    }
    CareerForm k = form_for(kMilitary, kTerran, "ELITE FORCE MARINE");
    k.name = "K";
    k.asset_name = "DAWN";
    k.primary = 1;
    career_field_change(k, kFieldPrimary);
    k.armor = 2;
    career_form_apply(k, p);
    EXPECT_EQ(p.AssetName, "NONE");
    EXPECT_EQ(p.SelfModel, "marine_eforce_a.3d");
    EXPECT_EQ(p.PortraitFile, "");
    personal_stock_fill(k, p);
    EXPECT_EQ(mine[288], 1) << "HEAVY ARMOR";
    EXPECT_EQ(mine[303], 1) << "BMP9 SNIPER RIFLE";
    EXPECT_EQ(mine[296], 2) << "its DUPE clips";
    EXPECT_EQ(mine[299], 2) << "the type-2 clips of the first primary";
    EXPECT_EQ(mine[310], 0) << "the wrist laser is the commander's";
}

// Every bay of a new career's record, as the dock's cargo page shows it (the bays its class has)
// and as the trade screen counts it again (all four).
void expect_bays_not_below_zero(PlayerRecord& p, const std::string& what) {
    const AssetClass* c = p.GetAssetClass();
    for (int b = 0; b < 4; ++b) {
        const bool has = c && (b < 2 ? b < c->CargoBays() : b - 2 < c->WeaponBays());
        if (has) {
            EXPECT_GE(p.BayFree[static_cast<size_t>(b)], 0) << what << ", bay " << b << " as set up";
        }
    }
    p.RecomputeBaySpace();
    for (int b = 0; b < 4; ++b) EXPECT_GE(p.BayFree[static_cast<size_t>(b)], 0) << what << ", bay " << b << " counted again";
}

TEST_F(CareerData, EveryOfferedShipAndTheQuickStartBeginWithRoomInTheBays) {
    // Every caste, race, career, base and ship the form offers, one career for each ship.
    std::vector<std::string> started;
    for (int caste = 0; caste < static_cast<int>(caste_choices().size()); ++caste)
        for (int race = 0; race < static_cast<int>(race_choices().size()); ++race) {
            if (caste_choices()[static_cast<size_t>(caste)].empty() || race_choices()[static_cast<size_t>(race)].empty())
                continue;
            CareerForm f = form_with(caste, race);
            if (f.caste != caste) continue;
            for (int career = 0; career < static_cast<int>(f.careers.size()); ++career) {
                f.career_choice = career;
                career_field_change(f, kFieldCareer);
                for (int base = 0; base < static_cast<int>(f.bases.size()); ++base) {
                    f.base = base;
                    career_field_change(f, kFieldBase);
                    for (int cls = 0; cls < std::max<int>(1, static_cast<int>(f.asset_classes.size())); ++cls) {
                        f.asset_class = cls;
                        career_field_change(f, kFieldAssetClass);
                        const AssetClass* type = f.chosen_type();
                        const std::string ship = type ? type->name : "NONE";
                        if (std::find(started.begin(), started.end(), ship) != started.end()) continue;
                        started.push_back(ship);
                        // The steps of a career's start on a free profile row.
                        PlayerRecord& p = *gamer;
                        f.name = "TEST";
                        career_form_apply(f, p);
                        p.DefaultAsset();
                        p.SetupNewPlayer(0);
                        career_form_apply(f, p);
                        career_vehicle_set(p, type && f.career() <= 4 ? type->category : std::string("NONE"));
                        personal_stock_fill(f, p);
                        expect_bays_not_below_zero(p, ship + " (" + f.careers[static_cast<size_t>(career)] + ")");
                    }
                }
            }
        }
    // The space marines (MULE, ROVER) start without a ship; the sample tables' own test checks
    // every class's bays.
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, (std::vector<std::string>{"HAULER", "HORNET", "KORVANE", "NONE", "ROVER", "WASP"}));

    // The carrier's own figures: its cargo and weapon bays as the trade screen draws them.
    PlayerRecord& p = *gamer;
    p.AssetModel = "korvane.3d";
    p.SetupNewPlayer(0);
    EXPECT_EQ(p.GetAssetClass()->BayCapacities(), (std::array<int16_t, 4>{7500, 7500, 250, 250}));
    for (int16_t free : p.BayFree) EXPECT_GT(free, 0);

    // The quick start's interceptor, set up as the quick start does.
    p.AssetModel = "icmk2.3d";
    p.AssetClass = "NONE";
    p.SetupNewPlayer(33);
    expect_bays_not_below_zero(p, "the quick start");
}

TEST_F(CareerData, VehicleKindAndCraftByAssetCategory) {
    const struct {
        const char* category;
        int kind, craft;
    } cases[] = {{"CARRIER", 0, 1}, {"cruiser", 0, 1}, {"TRANSPORT", 0, 1}, {"fighter", 1, 0}, {"CLOSE AIR", 1, 0},
                 {"shuttle", 2, 0},  {"gv", 3, 0},      {"NONE", 4, 0}};
    PlayerRecord& p = *gamer;
    p.DefaultAsset();  // the set-up needs a ship model; without a class table it is "NONE"
    p.SetupNewPlayer(0);
    for (const auto& c : cases) {
        p.Career = 1;
        career_vehicle_set(p, c.category);
        EXPECT_EQ(p.PlayerCraftGroup, c.kind) << c.category;
        EXPECT_EQ(p.Craft, c.craft) << c.category;
        EXPECT_EQ(p.PlayerCraftIndex, 0);
        EXPECT_EQ(p.Shuttles[0].LoadedDrone, 99);
    }
    career_vehicle_set(p, "fighter");
    EXPECT_EQ(p.GetCrewDuty(0), 745);
    career_vehicle_set(p, "shuttle");
    EXPECT_EQ(p.GetCrewDuty(0), 842);
}

TEST_F(CareerData, RankAndSalaryOfTheNewCareer) {
    PlayerRecord& p = *gamer;
    const struct {
        int caste, career, game_type, experience, rank, salary;
    } cases[] = {{kEarthcom, 0, 1, 24999, 0, 90000},  {kEarthcom, 0, 0, 25000, 1, 125000},
                 {kMilitary, 1, 0, 15000, 1, 125000}, {kPolice, 3, 1, 100000, 4, 600000},
                 {kExplorer, 0, 0, 500000, 0, 0},     {kTrader, 0, 1, 0, 0, 0}};
    for (const auto& c : cases) {
        p.Caste = static_cast<uint16_t>(c.caste);
        p.Career = static_cast<uint16_t>(c.career);
        p.GameType = static_cast<uint16_t>(c.game_type);
        p.Experience = c.experience;
        EXPECT_EQ(p.UpdateRank(), c.rank) << c.caste << "/" << c.career;
        EXPECT_EQ(p.Salary, c.salary) << c.caste << "/" << c.career;
    }
}

}  // namespace
