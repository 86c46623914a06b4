// The ship-system commands on the fleet's records with a small player record and asset class: shield
// steps, thrust presets, engines, reactor, cloak, tractor beam, PTA and the tow service, with the
// messages, voices and sounds they give recorded (no language file is loaded: a message's text is
// its language key); and the picks of their menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/menu_fixture.h"
#include "controls/ship_systems.h"
#include "core/flight_state.h"
#include "core/language.h"
#include "core/random.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/world_events.h"

namespace {

// One recorded message. Each message call the ship systems make through the fixture's outputs
// lands here as one entry, in call order, so a test can check both what was said and in which
// order. A test that cares only about the tail of a sequence clears the list first.
struct Said {
    int speaker;
    std::string text;
    std::string voice;
    int32_t ms;
};
// File-level because the free functions below write them. Both fixtures empty these lists between
// tests, so what one test recorded cannot show up in the next.
std::vector<Said> said;
std::vector<std::string> sounds;  // effects at the craft, then "voice:NAME" for queued voices

// A null text or voice is stored as an empty string, because building a std::string from a null
// pointer is undefined. The last two arguments are dropped, so no test here can check them.
void record_message(int speaker, const char* text, const char* voice, int32_t ms, int, int) {
    said.push_back({speaker, text ? text : "", voice ? voice : "", ms});
}
void record_sound(const char* name, const DynamicObject*) { sounds.emplace_back(name); }
// The prefix lets effects and voices share one list, which keeps their order relative to each
// other: stopping the reactor with a tow on gives two voices and then two effects.
void record_voice(const char* name, int32_t) { sounds.push_back(std::string("voice:") + name); }

// Slot 0 is the command craft and the player's own; slot 1 is a fighter used to show what other
// craft may not do or do silently. The records are global and point into this fixture, so they are
// reset on both sides of a test.
class ShipSystemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come first: it blanks the records and clears PlayerCraft, so it would undo the
        // settings below.
        Reset();
        ship_system_outputs() = ShipSystemOutputs{record_message, record_sound, record_voice};
        // The same recorder also takes voices queued through the world hooks, so they join the
        // list whichever of the two paths the code uses.
        world_hooks().voice_queue = record_voice;
        data.max_thrust = 1000;
        for (int slot : {0, 1, 17}) {
            FleetCraftRecord& c = fleet_craft(slot);
            c.object_data = c.object_data_p = &data;
            // A small maximum makes the rounding of shield steps and percentages visible in whole
            // numbers.
            c.shield_max = 10;
            c.reactor_running = 1;
        }
        cruiser = &fleet_craft(0);
        fighter = &fleet_craft(1);
        // Only the fighter starts with fuel. The command craft's tests set its own fuel or the
        // stock themselves, as the engine test needs it to begin with neither.
        fighter->fuel = 100;
        PlayerCraft = cruiser;
        gamer = &player;
    }
    // The records and gamer point at members of this fixture, which are destroyed after this
    // returns, so those pointers are dropped here.
    void TearDown() override {
        Reset();
        ship_system_outputs_reset();
        world_hooks().voice_queue = nullptr;
        asset_manager().Clear();
        gamer = nullptr;
    }
    // Touches the same three slots that SetUp fills. A slot added there has to be added here too,
    // or its record keeps a pointer to a destroyed ObjectData.
    static void Reset() {
        for (int slot : {0, 1, 17}) fleet_craft(slot) = FleetCraftRecord{};
        fleet_craft_records_init();
        PlayerCraft = nullptr;
        said.clear();
        sounds.clear();
    }
    // The player's class: every system unless excluded; consumers 13 and 17 at PowerLevel 0 and 1.
    void PlayerClass(const char* excludes = "") {
        // With the levels set below, the cloak just has enough power at 10 and is refused at 9;
        // the tractor beam works at 5 and is refused at 4. Tests lower a level by one to cross
        // that edge.
        std::string text = "CLASS {\n ASSET { CRUISER, c, SHIP, ship.3d }\n POWER { cloaking system, 10, 0 }\n"
                           " POWER { tractor beam, 10, 0 }\n";
        if (*excludes) text += std::string(" SEXCLUDE { ") + excludes + " }\n";
        text += "}\n";
        asset_manager().ParseClasses(text.c_str());
        // The class text spells the model in lower case and the player record in upper case, so
        // the lookup has to match them regardless of case.
        player.AssetModel = "SHIP.3D";
        // Tests call this twice with different exclusions. Without dropping the cached class, the
        // second call could go on using the class found after the first.
        player.AssetClassCache = nullptr;
        player.PowerLevel[0] = 10;
        player.PowerLevel[1] = 5;
        // Fresh records undo earlier damage, so a test that damages a system has to do it after
        // this call.
        for (int i = 0; i < kShipSystemCount; ++i) player.ShipSystems[static_cast<size_t>(i)] = SystemRecord(i, i);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const Said& s : said) out.push_back(s.text);
        return out;
    }
    ObjectData data;
    PlayerRecord player;
    FleetCraftRecord* cruiser = nullptr;
    FleetCraftRecord* fighter = nullptr;
};

// Each row sets the level directly and then runs one command, so rows do not depend on each other.
TEST_F(ShipSystemsTest, ShieldSteps) {
    struct Case {
        // With a maximum of 10, mode 1 adds 2 and stops at 10 (9 gives 10), mode 3 takes 2 and
        // stops at 0 (1 gives 0), mode 2 fills and mode 4 empties. Mode 0 reads value as a
        // percentage and drops the fraction: 75 gives 7.5, stored as 7. An unknown mode such as 9
        // changes nothing.
        int before, mode, value, after;
    } const cases[] = {
        {0, 1, 0, 2},   {9, 1, 0, 10}, {10, 1, 0, 10}, {5, 3, 0, 3}, {1, 3, 0, 0}, {3, 2, 0, 10},
        {7, 4, 0, 0},   {0, 0, 50, 5}, {0, 0, 75, 7},  {4, 0, 100, 10}, {4, 9, 0, 4},
    };
    for (const Case& c : cases) {
        fighter->field_level = static_cast<int16_t>(c.before);
        shield_set(fighter, c.mode, c.value);
        EXPECT_EQ(fighter->field_level, c.after) << c.before << " mode " << c.mode << " value " << c.value;
    }
    EXPECT_TRUE(said.empty()) << "only the command craft speaks";
    // The command craft's cues: up from 0, down to 0, any other change; none without a change.
    shield_set(cruiser, 2, 0);
    // The level goes 10, 8, 6, 0 and stays 0, so the five calls give four messages: the last one
    // finds the shields already down.
    shield_set(cruiser, 3, 0);
    shield_set(cruiser, 3, 0);
    shield_set(cruiser, 4, 0);
    shield_set(cruiser, 4, 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"ZQV87FTO", "ZQV87HTO", "ZQV87HTO",
                                                 "ZQV87GTO"}));
    EXPECT_EQ(said[0].voice, "ZQV87FTO.WAV");
    EXPECT_EQ(said[0].speaker, 8);
    EXPECT_EQ(said[3].voice, "ZQV87GTO.WAV");
}

TEST_F(ShipSystemsTest, ShieldsAndTractorExcludeEachOther) {
    PlayerClass();
    DynamicObject target;
    // The dynamic flag marks the target as a craft; a region object without it is refused by the
    // tractor.
    target.flags = kFlagRegionObject | kFlagDynamic;
    cruiser->selected_target = &target;
    cruiser->fuel = 10;
    cruiser->field_level = 6;
    tractor_engage(cruiser);
    EXPECT_EQ(cruiser->tow_target, &target);
    EXPECT_EQ(target.towed_by, nullptr) << "the lock takes only once the beam has pulled it in";
    EXPECT_EQ(cruiser->field_level, 0) << "engaging the tractor drops the shields";
    EXPECT_EQ(sounds, (std::vector<std::string>{"voice:ZQV15.WAV", "voice:ZQV29.WAV"}));
    said.clear();
    target.towed_by = cruiser;  // locked
    // The tow is released before the shields report, so the tow message precedes the shield
    // message in the list.
    shield_set(cruiser, 2, 0);
    EXPECT_EQ(cruiser->tow_target, nullptr) << "raising the shields drops the tow";
    EXPECT_EQ(target.towed_by, nullptr);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"ZQV88ITO", "ZQV87FTO"}));
}

// The conditions are lifted one after another, leaving a different one to refuse each time. The
// empty message list at the end covers all five refusals.
TEST_F(ShipSystemsTest, TractorPreconditions) {
    PlayerClass("ZQ_TRACTOR_BEAM_CONTROL");
    DynamicObject target;
    target.flags = kFlagRegionObject | kFlagDynamic;
    cruiser->fuel = 10;
    tractor_engage(cruiser);
    EXPECT_EQ(cruiser->tow_target, nullptr) << "no target";
    cruiser->selected_target = &target;
    tractor_engage(cruiser);
    EXPECT_EQ(cruiser->tow_target, nullptr) << "the class has no tractor beam";
    PlayerClass();
    // Set after PlayerClass, which puts this level back to 5.
    player.PowerLevel[1] = 4;
    tractor_engage(cruiser);
    EXPECT_EQ(cruiser->tow_target, nullptr) << "not enough power";
    // Enough power again, so the kind of target is what refuses the next call.
    player.PowerLevel[1] = 5;
    RegionObject structure;
    structure.flags = kFlagRegionObject;
    cruiser->selected_target = &structure;
    tractor_engage(cruiser);
    EXPECT_EQ(cruiser->tow_target, nullptr) << "only a craft can be towed";
    fighter->selected_target = &target;
    tractor_engage(fighter);
    EXPECT_EQ(fighter->tow_target, nullptr) << "fighters carry no tractor";
    EXPECT_TRUE(said.empty());
}

TEST_F(ShipSystemsTest, ADamagedTractorBeamControlHoldsNothing) {
    PlayerClass();
    DynamicObject target;
    target.flags = kFlagRegionObject | kFlagDynamic;
    cruiser->fuel = 10;
    cruiser->selected_target = &target;
    // Must follow PlayerClass, which rewrites the system records. Unlike the refusals in the test
    // above, this one is reported to the player.
    player.DamageShipSystem(29, 85);  // 15 left
    tractor_engage(cruiser);
    EXPECT_EQ(cruiser->tow_target, nullptr);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"MAINLOOP_TRACTOR_DAMAGED"}));
}

TEST_F(ShipSystemsTest, ThrustPresets) {
    cruiser->engines_running = 1;
    cruiser->fuel = 1;
    struct Case {
        // The percentage is multiplied by a single-precision 0.01, which lies slightly below 0.01,
        // and the result is cut to a whole number. Full thrust of 1000 therefore gives 999 rather
        // than 1000, 1% gives 9 and 67% gives 669.
        int index, thrust;
    } const cases[] = {{8, 999}, {0, 9}, {5, 499}, {6, 669}, {9, 0}};
    for (const Case& c : cases) {
        thrust_set(cruiser, c.index);
        EXPECT_EQ(cruiser->engine_thrust, c.thrust) << "preset " << c.index;
    }
    // Thrust is 0 after preset 9, so this is a fresh start from rest. The two calls after it must
    // leave 499 in place.
    thrust_set(cruiser, 5);
    thrust_set(cruiser, 10);
    thrust_set(cruiser, -1);
    EXPECT_EQ(cruiser->engine_thrust, 499) << "indexes outside 0..9 are ignored";
    // Only leaving zero and returning to zero are spoken. Preset 8 gives the first message,
    // presets 0, 5 and 6 change a thrust that is already up and give none, preset 9 gives the
    // second and the later preset 5 the third.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"ZQV81AFO", "ZQV81BFO", "ZQV81AFO"}));
    EXPECT_EQ(said[0].speaker, 2);
    EXPECT_EQ(cruiser->engines_running, 1) << "preset 9 leaves the engines running";
}

TEST_F(ShipSystemsTest, EnginesNeedTheReactorAndFuel) {
    fighter->reactor_running = 0;
    // The thrust setting is stored even though the engines cannot start, so the two are checked
    // separately.
    thrust_set(fighter, 4);
    EXPECT_EQ(fighter->engine_thrust, 349) << "35% of 1000 by the single-precision 0.01";
    EXPECT_EQ(fighter->engines_running, 0) << "the reactor is off";
    fighter->reactor_running = 1;
    fighter->fuel = 0;
    engine_start(fighter);
    EXPECT_EQ(fighter->engines_running, 0) << "no fuel";
    fighter->fuel = 5;
    engine_start(fighter);
    EXPECT_EQ(fighter->engines_running, 1);
    // Starting engines that already run must not play the start sound again; the list below holds
    // it once.
    engine_start(fighter);
    engine_stop(fighter);
    EXPECT_EQ(fighter->engine_thrust, 0);
    EXPECT_EQ(sounds, (std::vector<std::string>{"FIGHTER_START.WAV", "FIGHTER_STOP.WAV"}));
    // The command craft burns fuel from stock (item 71) when its own is gone.
    sounds.clear();
    engine_start(cruiser);
    EXPECT_EQ(cruiser->engines_running, 0);
    // The craft's own fuel is still 0, so this single unit in stock is what lets the second
    // attempt succeed.
    player.Stock[kItemReactorFuel] = 1;
    engine_start(cruiser);
    EXPECT_EQ(cruiser->engines_running, 1);
    EXPECT_EQ(sounds, std::vector<std::string>{"CRUISER_START.WAV"});
}

TEST_F(ShipSystemsTest, ReactorStopDropsEverything) {
    PlayerClass();
    player.Stock[kItemReactorFuel] = 1;
    // SetUp leaves the reactors running, so it is switched off here to have something to start.
    cruiser->reactor_running = 0;
    cruiser->craft_status = 2;
    reactor_start(cruiser);
    EXPECT_EQ(cruiser->reactor_running, 0) << "the craft is not ready";
    cruiser->craft_status = 1;
    reactor_start(cruiser);
    EXPECT_EQ(cruiser->reactor_running, 1);
    EXPECT_EQ(player.NuclearReactorOutput, 100);
    reactor_start(fighter);
    EXPECT_EQ(sounds, std::vector<std::string>{"REACTOR_START.WAV"}) << "fighters have no reactor to start";

    DynamicObject target;
    target.flags = kFlagRegionObject | kFlagDynamic;
    cruiser->selected_target = &target;
    // Engaged before the shield level is set below, because engaging the tractor drops the shields
    // to 0.
    tractor_engage(cruiser);
    engine_start(cruiser);
    cruiser->cloak_reserve = 1;
    cloak_engage(cruiser);
    cruiser->weapons_armed = 1;
    // Written directly instead of through shield_set, which would release the tow when raising the
    // shields. This way tow, cloak, weapons, engines and shields are all up when the reactor
    // stops.
    cruiser->field_level = 10;
    ASSERT_EQ(cruiser->cloak, kCloakFadingIn) << "the cloak fades in through the model's effect";
    ASSERT_EQ(cruiser->tow_target, &target);
    // Leaves only what reactor_stop itself gives for the order checks below.
    sounds.clear();
    said.clear();
    reactor_stop(cruiser);
    EXPECT_EQ(cruiser->weapons_armed, 0);
    EXPECT_EQ(cruiser->field_level, 0);
    EXPECT_EQ(cruiser->engines_running, 0);
    EXPECT_EQ(cruiser->tow_target, nullptr);
    EXPECT_NE(cruiser->cloak, kCloakOn);
    EXPECT_EQ(cruiser->reactor_running, 0);
    EXPECT_EQ(player.NuclearReactorOutput, 0);
    // The tow goes first, with the same two voices that engaging it gives, then the engines, and
    // the reactor's own sound comes last.
    EXPECT_EQ(sounds, (std::vector<std::string>{"voice:ZQV15.WAV", "voice:ZQV29.WAV", "CRUISER_STOP.WAV",
                                                "REACTOR_STOP.WAV"}));
    // Only the tow and the cloak report. The shields fall from 10 to 0 here without the message
    // that shield_set gives for the same change.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"ZQV88ITO", "ZQV87DTO"}));
}

TEST_F(ShipSystemsTest, CloakPreconditions) {
    PlayerClass("ZQ_CLOAKING_SYSTEM");
    cloak_engage(cruiser);
    EXPECT_TRUE(said.empty()) << "the class has no cloak: silence";
    PlayerClass();
    // Lack of power is tested before the empty reserve: at 9 the power message is given, and at
    // 10, with the reserve still 0, the other one.
    player.PowerLevel[0] = 9;
    cloak_engage(cruiser);
    player.PowerLevel[0] = 10;
    cloak_engage(cruiser);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0].text, "MAINLOOP_NO_CLOAK_POWER");
    EXPECT_EQ(said[0].speaker, 1);
    EXPECT_EQ(said[0].voice, "");
    EXPECT_EQ(said[1].text, "ZQV97CCE");
    EXPECT_EQ(said[1].voice, "ZQV97CCE.WAV");
    EXPECT_EQ(said[1].ms, 1000);
    EXPECT_EQ(cruiser->cloak, kCloakOff);
    cruiser->cloak_reserve = 1;
    cloak_engage(cruiser);
    EXPECT_EQ(cruiser->cloak, kCloakFadingIn);
    // The craft is still fading in, which already counts as cloaked for this call.
    cloak_engage(cruiser);
    EXPECT_EQ(Texts().back(), "ZQV87CTO");
    EXPECT_EQ(said.size(), 3u) << "engaging a cloaked craft says nothing";
    fighter->cloak_reserve = 1;
    cloak_engage(fighter);
    EXPECT_EQ(fighter->cloak, kCloakOff) << "only the command craft cloaks";
    // Disengaging works during the fade-in too and is reported like leaving a full cloak.
    cloak_disengage(cruiser);
    EXPECT_EQ(Texts().back(), "ZQV87DTO");
}

// The flag is set and cleared for any of the two craft used here, but only the command craft's
// first engagement speaks. Its release and the fighter's engagement add no message, so the count
// stays at 1.
TEST_F(ShipSystemsTest, PtaEngagesOnce) {
    pta_engage(cruiser);
    pta_engage(cruiser);
    EXPECT_EQ(cruiser->pta_flag, 1);
    EXPECT_EQ(Texts(), std::vector<std::string>{"ZQV87MTO"});
    pta_release(cruiser);
    EXPECT_EQ(cruiser->pta_flag, 0);
    pta_engage(fighter);
    EXPECT_EQ(fighter->pta_flag, 1);
    EXPECT_EQ(said.size(), 1u);
}

// The answer to a request depends on a random draw, so the test picks seeds for both outcomes and
// then follows each one through a repeated request.
TEST_F(ShipSystemsTest, TowRequestWithASeededGenerator) {
    player.GameClock = 5000;
    // Find seeds that give each answer (the low bit of the draw).
    uint32_t dispatch_seed = 0, none_seed = 0;
    // Zero stands for a seed not found yet, which is why the search starts at 1. A later seed may
    // replace an earlier one of the same kind; either serves.
    for (uint32_t s = 1; s < 64 && (!dispatch_seed || !none_seed); ++s) {
        kvl::srand(s);
        ((kvl::rand() & 1) ? none_seed : dispatch_seed) = s;
    }
    ASSERT_TRUE(dispatch_seed && none_seed);
    // The search has used up draws, so the generator is seeded again to make the request see the
    // draw that was examined.
    kvl::srand(dispatch_seed);
    tow_request();
    EXPECT_EQ(player.TowState, 1);
    EXPECT_EQ(player.TowRequests, 1);
    EXPECT_EQ(player.TowDueTime, 5001);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"MAINLOOP_TOW_REQUEST", "MAINLOOP_TOW_DISPATCH"}));
    EXPECT_EQ(said[0].speaker, -1);
    said.clear();
    // A tow already on its way is only reported: no new draw changes the state, and the request
    // count stays at 1.
    tow_request();
    EXPECT_EQ(Texts(), std::vector<std::string>{"MAINLOOP_TOW_IN_TRANSIT"});
    EXPECT_EQ(player.TowRequests, 1);

    said.clear();
    // Back to no tow pending, so the next call counts as a new request. The count is kept and goes
    // on to 2.
    player.TowState = 0;
    kvl::srand(none_seed);
    tow_request();
    EXPECT_EQ(player.TowState, 2);
    EXPECT_EQ(player.TowRequests, 2);
    EXPECT_EQ(player.TowDueTime, 5002);
    EXPECT_EQ(said.size(), 3u);
    said.clear();
    tow_request();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"MAINLOOP_TOW_BUSY1", "MAINLOOP_TOW_BUSY2",
                                                 "MAINLOOP_TOW_BUSY3"}));
    // The tow state is still 2, which would bring the busy messages again for the command craft,
    // so the silence comes from the change of craft.
    PlayerCraft = fighter;
    said.clear();
    tow_request();
    EXPECT_TRUE(said.empty()) << "only the command craft is towed";
}

// Drives the same commands through their menus, with the recorders above as outputs. A menu
// function called with a null menu opens it; called with the open menu and a row, it carries out
// the pick.
class ShipMenusTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        for (int slot : {0}) fleet_craft(slot) = FleetCraftRecord{};
        fleet_craft_records_init();
        data.max_thrust = 1000;
        cruiser = &fleet_craft(0);
        cruiser->object_data = cruiser->object_data_p = &data;
        // With a maximum of 100, the shield level equals the percentage on the menu row.
        cruiser->shield_max = 100;
        PlayerCraft = cruiser;
        ship_system_outputs() = ShipSystemOutputs{record_message, record_sound, record_voice};
        // Only the two menus whose rows are picked by number need texts. The first field is the
        // title and the dash a separator, so neither counts as a pickable row.
        static const char kTexts[] = "MENU_SHIELD_SET \"Shields|-|Off|25%|50%|75%|Full\"\n"
                                     "MENU_THRUST_SET \"Thrust|-|1|5|10|20|35|50|67|75|100|Stop\"\n";
        // The length leaves out the literal's terminating null.
        language_parse(kTexts, sizeof kTexts - 1);
    }
    void TearDown() override {
        language_free();
        fleet_craft(0) = FleetCraftRecord{};
        fleet_craft_records_init();
        PlayerCraft = nullptr;
        ship_system_outputs_reset();
        said.clear();
        sounds.clear();
        MenuTest::TearDown();
    }
    ObjectData data;
    FleetCraftRecord* cruiser = nullptr;
};

TEST_F(ShipMenusTest, PicksActOnThePlayersCraft) {
    struct Case {
        int row;
        int level;
    } const shields[] = {{1, 0}, {2, 25}, {3, 50}, {4, 75}, {5, 100}};
    // Each pass opens a new menu, since the pick before it closed the last one.
    for (const Case& c : shields) {
        PopupMenu* m = menu_shield_set(nullptr, 0);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(menu_shield_set(m, c.row), nullptr) << "a pick closes the menus";
        EXPECT_EQ(cruiser->field_level, c.level) << "row " << c.row;
    }
    PopupMenu* m = menu_thrust_set(nullptr, 0);
    int items = 0;
    // Pickable rows have positive ids; separators are left out of the count.
    for (const PopupMenuItem& row : m->items) items += row.id > 0;
    EXPECT_EQ(items, 10);
    // Rows count from 1 and thrust presets from 0, so row 9 is preset 8, full thrust cut to 999,
    // and row 10 is preset 9, stop.
    menu_thrust_set(m, 9);
    EXPECT_EQ(cruiser->engine_thrust, 999);
    m = menu_thrust_set(nullptr, 0);
    menu_thrust_set(m, 10);
    EXPECT_EQ(cruiser->engine_thrust, 0);
}

TEST_F(ShipMenusTest, StateMenusRememberTheirFirstOpening) {
    // Must be set before the menu is first opened, because that opening fixes the remembered row:
    // 2 for running engines.
    cruiser->engines_running = 1;
    PopupMenu* m = menu_engine_state(nullptr, 0);
    ASSERT_NE(m->remembered, nullptr);
    EXPECT_EQ(*m->remembered, 2);
    menu_engine_state(m, 2);
    EXPECT_EQ(cruiser->engines_running, 0);
    // The engines are stopped by now, yet the remembered row is not worked out again from their
    // state.
    m = menu_engine_state(nullptr, 0);
    EXPECT_EQ(*m->remembered, 2) << "set once, on the first opening";
    popup_menu_close_all();
    m = menu_reactor_state(nullptr, 0);
    EXPECT_EQ(*m->remembered, 1);
    popup_menu_close_all();
    m = menu_cloaking_system(nullptr, 0);
    EXPECT_EQ(*m->remembered, 1);
    popup_menu_close_all();
}

}  // namespace
