// Damage, destruction and vanishing; the kill, delivery and capture consequences; cloaking;
// probes. A small world: one space region with a few hand-made objects, the fleet records, a
// player record, the seeded generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_config.h"
#include "core/game_log.h"
#include "core/options.h"
#include "core/random.h"
#include "core/view_state.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/player.h"
#include "regions/region.h"
#include "regions/transition.h"
#include "support/gamefix.h"
#include "support/support.h"
#include "world/alliance.h"
#include "world/damage.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "world/info_services.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/kills.h"
#include "world/objects.h"
#include "world/objrefs.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/world_events.h"

namespace {

using testsupport::count_of;

// Filled through the voice_queue hook, so a test can compare the voice names queued. It outlives a
// single test, and SetUp empties it.
std::vector<std::string> g_voices;
void record_voice(const char* name, int32_t) { g_voices.emplace_back(name); }

// Base fixture. World state here is mostly global, so SetUp puts each global the tests touch into
// a known state and TearDown unhooks what points into the fixture. A test that changes another
// global has to restore it itself, as the cloak and stores tests do.
class Damage : public ::testing::Test {
protected:
    void SetUp() override {
        game_log_set(nullptr, 0);
        alliance_init();
        // The kill, delivery and capture tables further down expect particular races to be friends
        // or enemies, so the relations must start the same for each test.
        race_matrix_fixed();
        // Hits draw from this generator for their split and the system struck. A fixed seed makes
        // a run repeatable, and tests that predict a draw seed it again themselves.
        kvl::srand(11);
        Clock = FrameClock{};
        PlayerCraft = nullptr;
        ViewState = 0;
        ViewTarget = nullptr;
        TacOpsRegion = nullptr;
        ExternalCameraOn = 0;
        Options = GameOptions{};
        target_list_count() = 0;
        player = std::make_unique<PlayerRecord>();
        gamer = player.get();
        fleet_craft_records_init();
        // The fleet records are static and carry over from test to test. After the general reset,
        // the fields that matter to combat are set by hand: live, uncloaked, no shield, 1000 hull
        // points, so a hit lands on the hull unless a test adds a shield.
        for (FleetCraftRecord& r : fleet_craft_records()) {
            fleet_record_reset(r);
            r.relations.clear();
            r.contacts.clear();
            r.race = r.caste = 0;
            r.life_state = kLifeLive;
            r.object_data = r.object_data_p = nullptr;
            r.home = nullptr;
            r.bays.clear();
            r.stores.clear();
            r.store_count = r.pod_count = 0;
            r.shield = r.shield_max = 0;
            r.hull = r.hull_max = 1000;
            r.integrity = r.integrity_low = 100;
            r.invulnerable = 0;
            r.cloak = kCloakOff;
            r.order = kOrderStrike;
            r.patrol_regions.clear();
            r.patrol_region_count = 0;
        }
        capture_count = 0;
        region_record_clear(space);
        space.name = "ALPHA";
        space.index = 3;
        region_record_clear(other);
        other.name = "BETA";
        other.index = 4;
        g_voices.clear();
        // Emptied before the recorder goes in, so no hook set elsewhere can run during a test.
        world_hooks() = WorldHooks{};
        world_hooks().voice_queue = record_voice;
        // The type code selects which systems count and which thresholds and rewards apply. Code
        // 11 is the plain kind used by most hand-made objects, and 22 is the kind craft() gives to
        // fleet records.
        loose.type_code = 11;
        fighter_kind.type_code = 22;
    }
    void TearDown() override {
        // Test objects are mostly locals of the test body and are already destroyed when this
        // runs. The list heads are dropped so that nothing later walks into them.
        space.objects = space.objects_tail = nullptr;
        other.objects = other.objects_tail = nullptr;
        // The records are static: nothing of this fixture's (kinds, regions, objects) stays
        // pointed at once it is gone.
        for (int s = 0; s < kFleetCraftCount; ++s) fleet_craft(s) = FleetCraftRecord{};
        fleet_craft_records_init();
        world_hooks() = WorldHooks{};
        PlayerCraft = nullptr;
        gamer = nullptr;
        // Removes the class text that the probe launch test parses into the shared asset manager.
        asset_manager().Clear();
        game_log_set(nullptr, 0);
    }
    // o as a live object of kind k in region r (not linked into the region's list).
    DynamicObject& make(DynamicObject& o, ObjectData& k, RegionRecord* r = nullptr, const char* name = "Freighter") {
        // Construct runs first because the lines after it override what it sets up. The kind is
        // held by pointer only, so k must outlive o. A null r means the region space.
        o.Construct(r ? r : &space, 0, nullptr, 0, 0);
        o.flags |= kFlagDynamic;
        o.object_data = o.object_data_p = &k;
        o.hull = o.hull_max = 1000;
        o.names[0] = name;
        o.order = kOrderHold;
        return o;
    }
    // Puts a static fleet record into service in region r, or in space when r is null. The
    // reference is to the record itself, so changes last until TearDown replaces the records.
    FleetCraftRecord& craft(int slot, RegionRecord* r = nullptr) {
        FleetCraftRecord& c = fleet_craft(slot);
        c.region = r ? r : &space;
        c.in_service = 1;
        c.object_data = c.object_data_p = &fighter_kind;
        c.names[0] = "Craft " + std::to_string(slot);
        return c;
    }

    // Owns the record that the global gamer points at. TearDown clears gamer before this member is
    // destroyed.
    std::unique_ptr<PlayerRecord> player;
    RegionRecord space, other;
    ObjectData loose, fighter_kind;
};

// ---- Counted systems and integrity ----

TEST_F(Damage, IntegrityAveragesTheCountedSystemLevels) {
    // The four levels are chosen so that different sets of systems give different averages where
    // it matters. Type 7 counts crew, weapons and structure: (10 + 40 + 100) / 3 = 50. Type 20
    // counts crew, flight deck and structure: (10 + 70 + 100) / 3 = 60. Type 13 counts structure
    // alone. Type 99 counts nothing and must give 0 instead of dividing by zero.
    struct Case { int16_t type; int integrity; };
    // Levels: crew 10, weapons 40, flight deck 70, structure 100.
    const Case cases[] = {{1, 40}, {5, 55}, {7, 50}, {10, 70}, {11, 55}, {13, 100}, {20, 60}, {99, 0}};
    for (const Case& c : cases) {
        ObjectData k;
        k.type_code = c.type;
        DynamicObject o;
        make(o, k);
        o.system_level[0] = 10, o.system_level[1] = 40, o.system_level[2] = 70, o.system_level[3] = 100;
        o.integrity_update();
        EXPECT_EQ(o.integrity, c.integrity) << c.type;
        // integrity_low is a low-water mark: it follows integrity down and other rules read it
        // later, such as the delivery reward for a craft that was once disabled.
        EXPECT_EQ(o.integrity_low, std::min(100, c.integrity)) << c.type;
        // With the timer running, the second update must leave the mark where it was put, at 100,
        // although the integrity itself is lower for most of these types.
        o.order_timer = 500;
        o.integrity_low = 100;
        o.integrity_update();
        EXPECT_EQ(o.integrity_low, 100) << "a running order timer keeps the low mark, type " << c.type;
    }
}

// ---- Objects without a fleet slot ----

TEST_F(Damage, ALooseHitSplitsBetweenShieldHullAndOneSystem) {
    // Without bypass the shield of 30 absorbs its share of the 80 points and 50 go on. With bypass
    // the shield is left at 30 and all 80 go through.
    for (const int bypass : {0, 1}) {
        DynamicObject o;
        make(o, loose);
        o.hull = o.hull_max = 200;
        o.shield = 30;
        const int32_t d = bypass ? 80 : 50;  // the damage left after the shield
        // Seeds the generator to read the two draws the hit will make, then seeds it again below
        // so that dynamic_hit sees the same ones. The order of draws matters: the first sets the
        // split, the second picks the system. An additional draw in between would break the
        // prediction.
        kvl::srand(3);
        const int r1 = kvl::rand(), r2 = kvl::rand();
        // A remainder of 20 from 50 points leaves 30 for the hull and 20 for one system. The
        // factor 200 / 200 drops out because the hull here has 200 points.
        const int32_t h = d - (r1 % d) * 200 / 200;
        const int32_t s = d - h;
        // Maps the second draw, taken modulo 4, to an index in system_level. The order is not 0 to
        // 3, so changing it shifts the damage to another system.
        static const int kLevel[4] = {1, 3, 0, 2};
        kvl::srand(3);
        dynamic_hit(&o, 80, nullptr, "test", bypass);
        EXPECT_EQ(o.hull, 200 - h) << bypass;
        EXPECT_EQ(o.shield, bypass ? 30 : 0);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(o.system_level[i], i == kLevel[r2 % 4] ? 100 - s : 100) << bypass << i;
    }
    DynamicObject small;
    make(small, loose);
    small.hull = 150;
    // Any draw modulo 1 is 0, so a one-point hit has nothing left over for a system. Later tests
    // rely on this to trigger the after-hit checks without disturbing the levels they set.
    dynamic_hit(&small, 1, nullptr, "test", 0);
    EXPECT_EQ(small.hull, 149) << "one point on a small hull is all hull damage";
    for (uint8_t level : small.system_level) EXPECT_EQ(level, 100);
}

TEST_F(Damage, ASystemLevelLosesLargeDamageWithoutWrapping) {
    DynamicObject o;
    make(o, loose);
    o.hull = o.hull_max = 200;
    // Levels are bytes. Cut down to a byte, 800 would be 32 and leave the struck level at 68, so
    // the loss has to be limited before it is subtracted. One level ends at 0 and the other three
    // stay at 100.
    dynamic_hit(&o, 1000, nullptr, "test", 1);  // hull takes 200, the system 800
    EXPECT_EQ(std::count(std::begin(o.system_level), std::end(o.system_level), 0), 1);
    EXPECT_EQ(std::count(std::begin(o.system_level), std::end(o.system_level), 100), 3);
    EXPECT_EQ(o.life_state, kLifeExploding);
}

TEST_F(Damage, CountedSystemsDecideDestruction) {
    struct Case { int16_t type; int level; bool destroyed; };
    // Level indices: 0 crew, 3 structure. The hit takes one hull point and no system.
    const Case cases[] = {{11, 3, true}, {11, 0, true}, {13, 0, false}, {13, 3, true},
                          {1, 0, false}, {1, 3, false}, {20, 0, true},  {10, 0, false}};
    for (const Case& c : cases) {
        ObjectData k;
        k.type_code = c.type;
        DynamicObject o;
        make(o, k);
        // So large a hull cannot be used up by the one-point hit, which leaves the system level as
        // the only cause of destruction.
        o.hull = o.hull_max = 1000000;
        o.system_level[c.level] = 0;
        dynamic_hit(&o, 1, nullptr, "test", 1);
        EXPECT_EQ(o.life_state == kLifeExploding, c.destroyed) << c.type << " level " << c.level;
        // The hit alone takes a single point, so a hull of 0 shows that destruction itself empties
        // the hull.
        EXPECT_EQ(o.hull == 0, c.destroyed) << c.type;
    }
    DynamicObject iron;
    make(iron, loose);
    iron.invulnerable = 1;
    // Five times the hull, with the shield bypassed: an invulnerable object must neither lose a
    // point nor leave the live state.
    dynamic_hit(&iron, 5000, nullptr, "test", 1);
    EXPECT_EQ(iron.hull, 1000);
    EXPECT_TRUE(iron.is_live());
}

TEST_F(Damage, CulpritCreditGoesToTheShooterOfGuidedAndAreaShots) {
    DynamicObject shooter, target;
    make(shooter, loose, nullptr, "Player");
    make(target, loose);
    PlayerCraft = &shooter;
    struct Case { int32_t flags; int16_t type; bool credited; };
    // Credit passes from the shot to its home when the kind has one of the flags 0x800, 0x2000 or
    // 0x4000, or is type 10. The last row has none of these, so the shooter gets no relation entry
    // for the damage.
    const Case cases[] = {{0x800, 12, true}, {0x2000, 12, true}, {0x4000, 13, true}, {0, 10, true}, {0x20, 12, false}};
    for (const Case& c : cases) {
        // Damage adds to a relation entry, so both lists are emptied for each row. Otherwise the
        // figure of 7 checked below could include an earlier hit.
        target.relations.clear();
        shooter.relations.clear();
        target.hull = 1000000;
        ObjectData shot_kind;
        shot_kind.behaviour_flags = c.flags;
        shot_kind.type_code = c.type;
        Projectile shot;
        shot.Construct(&space, 0, nullptr, 0, 0);
        shot.flags |= kFlagProjectile;
        shot.object_data_p = &shot_kind;
        shot.home = &shooter;
        testsupport::CapturedLog log(1);
        dynamic_hit(&target, 7, &shot, "shot", 1);
        const RelationNode* n = target.relation_find(&shooter);
        // Without credit there may be no entry at all, hence the null test before the damage is
        // read.
        EXPECT_EQ(n && n->damage == 7, c.credited) << std::hex << c.flags << " type " << std::dec << c.type;
        EXPECT_NE(log.text().find("7 unit hit on MUL/MIL Freighter by "), std::string::npos) << "the shot is still named";
    }
    DynamicObject dead;
    make(dead, loose);
    // The state is set directly, without a call to dynamic_destroy, so the culprit differs from a
    // valid one only in not being live.
    dead.life_state = kLifeExploding;
    dynamic_hit(&target, 3, &dead, "gone", 1);
    EXPECT_EQ(target.relation_find(&dead), nullptr) << "a culprit that is not live counts as none";
}

TEST_F(Damage, BreakOffDisableAndNeutraliseThresholds) {
    struct Case {
        int16_t type; int32_t flags; uint8_t damage_flags; int structure; bool home_here;
        bool disabled, neutralised, broke;
    };
    // The home is of type 7 and lies either in the object's own region or in the other one. That
    // decides which break-off threshold applies: 35 when the home is elsewhere, 25 when it is
    // here.
    ObjectData base_kind;
    base_kind.type_code = 7;
    const Case cases[] = {
        {13, 0, 0, 14, false, true, true, false},       // falls to 15 or below: disabled and neutralised
        {13, 0, 0, 20, false, false, false, false},
        {26, 0, 0, 20, false, false, true, false},      // stations give in at 25
        {13, 0x4000, 0, 10, false, false, false, false},  // guided weapons do neither
        {10, 0x4000, 0, 10, false, true, false, false},   // type 10 is disabled but never neutralised
        {13, 0, 2, 10, false, true, false, false},      // never-neutralise flag
        {22, 0, 2, 30, false, false, false, true},      // below 35 with the home elsewhere: break off
        {22, 0, 2, 30, true, false, false, false},      // the home here: only below 25
        {22, 0, 2, 20, true, false, false, true},
    };
    for (const Case& c : cases) {
        ObjectData k;
        k.type_code = c.type;
        k.behaviour_flags = c.flags;
        DynamicObject o, home;
        make(o, k);
        make(home, base_kind, c.home_here ? &space : &other, "Base");
        o.home = &home;
        o.order = kOrderStrike;
        o.damage_flags = c.damage_flags;
        // The hull is kept far from running out, so only the system levels can lead to a change of
        // state.
        o.hull = o.hull_max = 1000000;
        // With all levels equal, the average is that same number whichever systems the type
        // counts, so the structure column can be compared with the thresholds directly.
        for (uint8_t& level : o.system_level) level = static_cast<uint8_t>(c.structure);
        o.integrity_low = 50;
        // The hit only sets off the checks. One point goes entirely to the hull, so the levels are
        // still exactly those of the row when they are tested.
        dynamic_hit(&o, 1, nullptr, "test", 1);
        SCOPED_TRACE("type " + std::to_string(c.type) + " structure " + std::to_string(c.structure));
        EXPECT_TRUE(o.is_live());
        EXPECT_EQ(o.disabled == 1, c.disabled);
        EXPECT_EQ(o.damage_flags == kDamageNeutralised, c.neutralised);
        // Either outcome alone is enough to set the SOS time; an object that is neither disabled
        // nor neutralised must not get this value.
        EXPECT_EQ(o.sos_time == 300000, c.disabled || c.neutralised);
        EXPECT_EQ(o.order == kOrderDock, c.broke);
    }
}

TEST_F(Damage, TheFirstHostileHitTriggersAndIsAnnouncedOnce) {
    DynamicObject o, raider, probe;
    make(o, loose);
    make(raider, loose, nullptr, "Raider");
    make(probe, loose, nullptr, "Probe");
    // The relation has to exist before the hit, since it is what makes the raider hostile to the
    // object it strikes.
    raider.relation_add(&o, 1);  // the raider's enmity
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    // Crew messages about events in a region come by way of a watching probe there, and only while
    // the command craft is deployed. Without these three lines the announcement would not reach
    // the log.
    cc.deployed = 1;
    cc.probe_slots[0].probe = &probe;
    cc.probe_slots[0].state = 2;
    testsupport::CapturedLog log(1);
    // Both hits are counted in attack_count, but only the first may produce the announcement.
    dynamic_hit(&o, 5, &raider, "", 1);
    dynamic_hit(&o, 5, &raider, "", 1);
    EXPECT_EQ(o.attack_count, 2);
    EXPECT_EQ(count_of(log.text(), "crew message 0: MUL/MIL Freighter DYNAMIC_UNDER_ATTACK BY MUL/MIL Raider\n"), 1u) << log.text();
}

// ---- Destruction ----

TEST_F(Damage, DestructionCreditsTheFleetAndIsAnnouncedOnce) {
    DynamicObject o, probe;
    make(o, loose);
    make(probe, loose, nullptr, "Probe");
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    cc.deployed = 1;
    cc.probe_slots[0].probe = &probe;
    cc.probe_slots[0].state = 3;
    FleetCraftRecord& f = craft(1);
    testsupport::CapturedLog log(1);
    // The second call meets an object that is already exploding. It must not credit the pilot or
    // announce the loss again, which the counts of 1 below check.
    dynamic_destroy(&o, &f, 0);
    dynamic_destroy(&o, &f, 0);
    EXPECT_EQ(o.life_state, kLifeExploding) << "an object without a model leaves the live state";
    const std::string text = log.text();
    EXPECT_EQ(count_of(text, "pilot 1: PILOT_KILL\n"), 1u);
    EXPECT_EQ(count_of(text, "crew message 0: MUL/MIL Freighter DESTROYED BY FC-1\n"), 1u) << text;
    EXPECT_EQ(count_of(text, "MUL/MIL Freighter destroyed by FC-1\n"), 1u);
    EXPECT_EQ(count_of(text, "Freighter exploded\n"), 1u);
    // A later hit does nothing to a wreck.
    dynamic_hit(&o, 50, &f, "", 1);
    // The newline straight after the word keeps this from matching the line that ends in
    // "destroyed by FC-1".
    EXPECT_EQ(count_of(log.text(), "Freighter destroyed\n"), 1u);

    // PlayerCraft was null for the kill by FC-1. With the player in the command craft its own kill
    // queues a voice, and the list holding just one name shows that the earlier kill queued none.
    PlayerCraft = &cc;
    DynamicObject o2;
    make(o2, loose);
    dynamic_destroy(&o2, &cc, 0);
    EXPECT_EQ(g_voices, std::vector<std::string>{"ZQV11.WAV"});
}

TEST_F(Damage, AFighterThatBringsDownItsOwnMissileScoresNoKill) {
    DynamicObject own, foreign;
    make(own, loose, nullptr, "Dart");
    make(foreign, loose, nullptr, "Dart");
    FleetCraftRecord& f = craft(1);
    // The two missiles are alike except for this link, so the home alone decides whether the kill
    // counts.
    own.home = &f;
    testsupport::CapturedLog log(1);
    dynamic_destroy(&own, &f, 0);
    EXPECT_EQ(count_of(log.text(), "PILOT_KILL"), 0u) << log.text();
    dynamic_destroy(&foreign, &f, 0);
    EXPECT_EQ(count_of(log.text(), "pilot 1: PILOT_KILL\n"), 1u) << log.text();
}

TEST_F(Damage, AWreckAgesOutOfTheRegion) {
    // On the heap because region_purge deletes it. A local object here would be freed twice.
    auto* o = new DynamicObject;
    make(*o, loose);
    region_object_insert(space, o, nullptr);
    dynamic_destroy(o, nullptr, 0);
    int ticks = 0;
    // The limit of 1000 stops the test from hanging if the wreck never vanishes.
    while (o->life_state != kLifeVanished && ticks < 1000) {
        region_objects_tick(space, false);
        ++ticks;
    }
    EXPECT_EQ(ticks, 253);
    // After this call o is dangling, so only the region's list head is looked at.
    region_purge(space, false);  // frees it
    EXPECT_EQ(space.objects, nullptr);
}

TEST_F(Damage, DestructionFreesTheHomeBayAndHandsOnItsOwnCraft) {
    DynamicObject o, carrier, wing, tower;
    make(o, loose);
    make(carrier, loose, nullptr, "Carrier");
    make(wing, loose, nullptr, "Wing");
    make(tower, loose, nullptr, "Tug");
    carrier.bays.resize(2);
    // Bay 1 of the carrier holds the object, and the object has a bay and a craft of its own.
    // Destroying the middle of this chain has to free the bay above it and pass the craft below it
    // to the carrier.
    carrier.bays[1].craft = &o;
    o.home = &carrier;
    o.bays.resize(1);
    o.bays[0].craft = &wing;
    wing.home = &o;
    o.towed_by = &tower;
    tower.tow_target = &o;
    Clock.game_minutes = 100;
    testsupport::CapturedLog log(1);
    dynamic_destroy(&o, nullptr, 1);
    EXPECT_EQ(carrier.bays[1].craft, nullptr);
    EXPECT_EQ(carrier.bays[1].state, 4);
    // Resupply takes 1800 minutes from the moment of loss: 100 + 1800 = 1900.
    EXPECT_EQ(carrier.bays[1].ready_time, 1900);
    EXPECT_NE(log.text().find("Carrier fighter 1 destroyed (resupply in 1800 minutes)\n"), std::string::npos);
    EXPECT_NE(log.text().find("Freighter destroyed by nothing\n"), std::string::npos);
    // The wing's home is gone, so it moves up to the home of its home and is not left pointing at
    // a wreck.
    EXPECT_EQ(wing.home, &carrier);
    // A tow is linked from both ends. Both must be cleared, or the survivor would keep a pointer
    // to the destroyed object.
    EXPECT_EQ(tower.tow_target, nullptr);
    EXPECT_EQ(o.towed_by, nullptr);
}

TEST_F(Damage, FleetLossesReachThePlayerRecord) {
    // The slot decides where a loss is recorded. Slots 33 and 17 are written to the player record,
    // and slots 3 and 4 are checked by their log line. The rows start from different in_service
    // values, and each must end at 0.
    struct Case { int slot; uint8_t state; const char* line; uint8_t state_after; };
    const Case cases[] = {
        {33, 1, nullptr, 0},  // the record's ground vehicle 1 (below)
        {17, 5, nullptr, 0},  // the record's shuttle 1
        {3, 2, "flight craft 3 crew lost\n", 0},
        {4, 1, "flight craft 4 destroyed\n", 0},  // no seat: the commander career loses the craft
    };
    // The vehicle and shuttle numbered 1 are at index 0 in the player record.
    gamer->GroundVehicles[0].Status = CRAFT_DEPLOYED;
    gamer->Shuttles[0].Status = CRAFT_DEPLOYED;
    for (const Case& c : cases) {
        FleetCraftRecord& r = craft(c.slot);
        r.in_service = c.state;
        testsupport::CapturedLog log(1);
        dynamic_destroy(&r, nullptr, 1);
        if (c.line) EXPECT_NE(log.text().find(c.line), std::string::npos) << c.slot << log.text();
        EXPECT_EQ(r.in_service, c.state_after) << c.slot;
    }
    EXPECT_EQ(gamer->GroundVehicles[0].Status, CRAFT_DESTROYED);
    EXPECT_EQ(gamer->Shuttles[0].Status, CRAFT_DESTROYED);
    FleetCraftRecord& cc = craft(kSlotCommandCraft);
    testsupport::CapturedLog log(1);
    dynamic_destroy(&cc, nullptr, 0);
    // The command craft's loss sequence starts.
    EXPECT_EQ(cc.in_service, 3);
    EXPECT_TRUE(transition_sequence_running());
    // The running sequence is not part of the fixture, so it is ended here to keep it out of the
    // next test.
    transition_end();
}

TEST_F(Damage, VanishingLeavesNoWreckPodsOrCredit) {
    FleetCraftRecord& f = craft(2);
    f.in_service = 5;
    // A pod aboard and some experience on the record give the vanish something it could wrongly
    // eject or change.
    f.pod_count = 1;
    gamer->Experience = 10;
    testsupport::CapturedLog log(2);
    dynamic_vanish(&f);
    EXPECT_EQ(f.life_state, kLifeVanished);
    EXPECT_EQ(f.lifetime, kLifetimeExpired);
    EXPECT_EQ(f.manoeuvre, kManHalt);
    // The craft still leaves service and is logged as lost to the fleet. Only the explosion and
    // any credit are left out.
    EXPECT_EQ(f.in_service, 0);
    EXPECT_EQ(gamer->Experience, 10);
    EXPECT_NE(log.text().find("FC-2 vanished\n"), std::string::npos);
    EXPECT_NE(log.text().find("flight craft 2 destroyed\n"), std::string::npos);
    EXPECT_EQ(log.text().find("exploded"), std::string::npos);
}

TEST_F(Damage, RandomStoresFillFromABudget) {
    // Without an item table every item costs nothing and fits the budget.
    std::vector<ItemRecord> items = std::move(data_tables().items);
    data_tables().items.clear();
    DynamicObject pod;
    make(pod, loose);
    pod.stores_random_fill(0, 1);
    EXPECT_EQ(pod.store_count, 0);
    EXPECT_TRUE(pod.stores.empty());
    // The first argument is the number of entries and the second the count within each, so 5 and 2
    // give five entries of two.
    pod.stores_random_fill(5, 2);
    ASSERT_EQ(pod.stores.size(), 5u);
    EXPECT_EQ(pod.store_count, 5);
    for (const StoreEntry& e : pod.stores) {
        EXPECT_GE(e.kind, 0);
        EXPECT_LT(e.kind, 376);
        EXPECT_EQ(e.count, 2);
    }
    data_tables().items = std::move(items);
}

// ---- Kill, delivery and capture ----

class Consequences : public Damage {
protected:
    // Adds the player's own craft and two patrol zones to the base world. The zones hold region
    // indices: 4 is other, while space has index 3 and lies outside. The tables below choose
    // between the two regions for this reason.
    void SetUp() override {
        Damage::SetUp();
        make(me, loose, nullptr, "Me");
        me.race = 1;
        PlayerCraft = &me;
        FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
        cc.race = 1;
        cc.caste = kCasteMilitary;
        cc.patrol_regions = {7, 4};
        cc.patrol_region_count = 2;
        gamer->Experience = 0;
    }
    // Runs the consequences of a kill directly, without destroying the object, and returns only
    // the change in experience, so rows do not depend on one another.
    int32_t kill(int16_t type, uint8_t race, uint8_t caste, RegionRecord* where, RegionObject* culprit) {
        ObjectData k;
        k.type_code = type;
        DynamicObject o;
        make(o, k, where);
        o.race = race;
        o.caste = caste;
        const int32_t before = gamer->Experience;
        kill_consequences(&o, culprit);
        return gamer->Experience - before;
    }
    DynamicObject me;
};

TEST_F(Consequences, KillTable) {
    // The stranger is no fleet record. A kill by it can only matter through the patrol zone or
    // Diplomat rules, while one by the fighter counts as the fleet's own.
    DynamicObject stranger;
    make(stranger, loose, nullptr, "Stranger");
    FleetCraftRecord& fighter = craft(1);
    struct Case { uint8_t my_caste; int16_t type; uint8_t race, caste; RegionRecord* where; RegionObject* culprit; int32_t change; };
    // The order of the rules shows in the last row: a friend shot by the fleet inside a patrol
    // zone costs 150 once, and the patrol penalty is not added to it.
    const Case cases[] = {
        {kCasteMilitary, 24, 10, kCasteMilitary, &space, &fighter, 1000},    // Gammulan, whatever the relations
        {kCastePolice, 11, 1, kCasteDiplomat, &space, nullptr, -5000},       // a Diplomat dies near the police
        {kCasteMilitary, 11, 1, kCasteDiplomat, &other, &stranger, -5000},   // ... in a patrol zone
        {kCasteTrader, 11, 1, kCasteDiplomat, &other, nullptr, 0},
        {kCasteMilitary, 15, 2, kCasteMilitary, &other, &stranger, -115},    // a friend dies on patrol
        {kCasteMilitary, 15, 2, kCasteMilitary, &space, &stranger, 0},       // outside the zones
        {kCasteMilitary, 4, 10, kCasteMilitary, &space, &fighter, 0},        // type 4 counts for nothing
        {kCasteMilitary, 14, 4, kCasteInsurgent, &space, &fighter, 25},      // Insurgent column
        {kCasteMilitary, 23, 4, kCasteMilitary, &space, &fighter, 150},      // an enemy of the command craft
        {kCasteMilitary, 23, 2, kCasteMilitary, &space, &fighter, -150},     // a friend
        {kCasteMilitary, 23, 2, kCasteMilitary, &other, &fighter, -150},     // the fleet's rule ends it
    };
    for (const Case& c : cases) {
        me.caste = c.my_caste;
        EXPECT_EQ(kill(c.type, c.race, c.caste, c.where, c.culprit), c.change)
            << "type " << c.type << " race " << int(c.race) << " caste " << int(c.caste) << " mine " << int(c.my_caste);
    }
    EXPECT_TRUE(in_patrol_zones(4, &fleet_craft(0)));
    EXPECT_FALSE(in_patrol_zones(5, &fleet_craft(0)));
    // The stranger's own list is consulted here, not the command craft's, so the same region index
    // gives a different answer.
    EXPECT_FALSE(in_patrol_zones(4, &stranger)) << "an empty list holds nothing";
}

TEST_F(Consequences, DeliveryTable) {
    // The low column is integrity_low. At 100 the craft was never disabled and pays only for its
    // race or caste. At 15, the level at which objects are disabled, even a neutral craft pays: 50
    // experience and 750 money.
    struct Case { uint8_t my_caste; int16_t type; uint8_t race, caste; int16_t low; int32_t xp; int64_t money; };
    const Case cases[] = {
        {kCasteMilitary, 22, 2, kCasteMilitary, 100, 0, 0},          // neutral and never disabled
        {kCasteMilitary, 22, 2, kCasteMilitary, 15, 50, 750},        // after being disabled
        {kCasteMilitary, 24, 10, kCasteMilitary, 100, 500, 150000},  // Gammulan
        {kCasteMilitary, 23, 3, kCasteInsurgent, 100, 65, 10000},    // Insurgent
        {kCasteMilitary, 21, 4, kCasteMilitary, 100, 25, 1000},      // an enemy
        {kCasteMilitary, 20, 10, kCasteMilitary, 15, 0, 0},          // type 20 pays nothing
    };
    for (const Case& c : cases) {
        me.caste = c.my_caste;
        ObjectData k;
        k.type_code = c.type;
        DynamicObject o;
        make(o, k);
        o.race = c.race;
        o.caste = c.caste;
        o.integrity_low = c.low;
        // Both totals start at 0, so the values read after the call are the reward itself.
        gamer->Experience = 0;
        gamer->Finances = 0;
        delivery_reward(&o);
        EXPECT_EQ(gamer->Experience, c.xp) << c.type;
        EXPECT_EQ(gamer->Finances, c.money) << c.type;
    }
}

TEST_F(Consequences, CapturesPayOnceAtTheirCountsAndMedalsByCaste) {
    ObjectData station;
    station.type_code = 26;
    DynamicObject o;
    make(o, station);
    o.race = 4;
    o.caste = kCasteMilitary;
    me.caste = kCasteMilitary;
    gamer->Career = 0;
    int32_t last = 0;
    // Each capture pays 5000, and certain counts add a bonus once. The tenth adds 50000, which
    // makes 55000 for that capture. All ten bring 50000 in base pay and 110000 in bonuses, 160000
    // in total.
    for (int n = 1; n <= 10; ++n) {
        const int32_t before = gamer->Experience;
        capture_reward(&o);
        last = gamer->Experience - before;
    }
    EXPECT_EQ(capture_count, 10);
    EXPECT_EQ(last, 55000);
    EXPECT_EQ(gamer->Experience, 10 * 5000 + 10000 + 20000 + 30000 + 50000);
    EXPECT_EQ(gamer->Tally[6], 10);
    EXPECT_EQ(gamer->Tally[5], 1);
    EXPECT_EQ(gamer->Tally[3], 1);
    EXPECT_EQ(gamer->Tally[1], 1);
    EXPECT_EQ(gamer->Tally[0], 1);

    // A friend is no capture; another type code neither.
    DynamicObject ally;
    make(ally, station);
    ally.race = 2;
    ally.caste = kCasteMilitary;
    capture_reward(&ally);
    EXPECT_EQ(capture_count, 10);

    // A Criminal gains the same experience and no medals.
    capture_count = 9;
    gamer->Tally = {};
    gamer->Experience = 0;
    me.race = 5;
    me.caste = kCasteCriminal;
    // The captor and the station now share a race, so only their castes set them apart.
    o.race = 5;
    o.caste = kCastePolice;
    capture_reward(&o);
    EXPECT_EQ(gamer->Experience, 55000);
    EXPECT_EQ(gamer->Tally, (std::array<int16_t, 8>{}));
}

// ---- Cloaking ----

TEST_F(Damage, CloakBeginAndEndFollowTheEffectSettings) {
    struct Case { int32_t from; bool fx, non_player, is_player; int32_t to; bool shown; };
    // A fade needs CloakFX and, for a craft other than the player's, NonPlayerFX too. Without them
    // the cloak goes straight to on and the shown bit stays clear. An object already fading in or
    // cloaked is left as it is.
    const Case begin[] = {
        {kCloakOff, true, true, false, kCloakFadingIn, true},
        {kCloakAfterLoad, true, true, false, kCloakFadingIn, true},
        {kCloakFadingIn, true, true, false, kCloakFadingIn, false},
        {kCloakOn, true, true, false, kCloakOn, false},
        {kCloakOff, false, true, false, kCloakOn, false},
        {kCloakOff, true, false, false, kCloakOn, false},
        {kCloakOff, true, false, true, kCloakFadingIn, true},
    };
    GameConfig& cfg = game_config();
    // The configuration is shared, so both settings are read first and written back after the
    // loop.
    const bool fx = cfg.GetBool("CloakFX"), npfx = cfg.GetBool("NonPlayerFX");
    for (const Case& c : begin) {
        cfg.SetBool("CloakFX", c.fx);
        cfg.SetBool("NonPlayerFX", c.non_player);
        DynamicObject o;
        make(o, loose);
        PlayerCraft = c.is_player ? &o : nullptr;
        o.cloak = c.from;
        o.cloak_begin();
        EXPECT_EQ(o.cloak, c.to) << c.from << c.fx << c.non_player << c.is_player;
        EXPECT_EQ((o.state_bits & kStateCloakShown) != 0, c.shown) << c.from;
    }
    cfg.SetBool("CloakFX", fx);
    cfg.SetBool("NonPlayerFX", npfx);
    // The last row left this pointing at an object local to the loop, which no longer exists.
    PlayerCraft = nullptr;

    struct End { int32_t from; uint8_t bits; bool anomaly; int32_t to; };
    // Fading out requires the shown bit and no anomaly; otherwise the cloak drops at once. A fade
    // already under way is not restarted, and an object that is not cloaked stays off even with
    // the bit set.
    const End ends[] = {{kCloakOn, kStateCloakShown, false, kCloakFadingOut}, {kCloakOn, 0, false, kCloakOff},
                        {kCloakFadingIn, kStateCloakShown, false, kCloakFadingOut}, {kCloakFadingOut, 0, false, kCloakFadingOut},
                        {kCloakOn, kStateCloakShown, true, kCloakOff}, {kCloakOff, kStateCloakShown, false, kCloakOff}};
    for (const End& e : ends) {
        DynamicObject o;
        make(o, loose);
        o.cloak = e.from;
        o.state_bits = e.bits;
        // Only a non-null pointer is needed here. The address is not a real node and must not be
        // read as one, so it is cleared again before o is destroyed.
        o.anomaly = e.anomaly ? reinterpret_cast<AnomalyNode*>(&o) : nullptr;
        o.cloak_end();
        o.anomaly = nullptr;
        EXPECT_EQ(o.cloak, e.to) << e.from << int(e.bits) << e.anomaly;
    }
}

TEST_F(Damage, CloakAfterLoadSetAndClear) {
    // A cloak that was on or coming on becomes kCloakAfterLoad, from which cloak_begin can start
    // its fade afresh, as the table in the previous test shows. One that was going off is simply
    // off.
    const std::pair<int32_t, int32_t> load[] = {{kCloakOff, kCloakOff}, {kCloakFadingIn, kCloakAfterLoad},
                                                {kCloakOn, kCloakAfterLoad}, {kCloakFadingOut, kCloakOff},
                                                {kCloakAfterLoad, kCloakAfterLoad}};
    for (const auto& [from, to] : load) {
        DynamicObject o;
        make(o, loose);
        o.cloak = from;
        o.cloak_after_load();
        EXPECT_EQ(o.cloak, to) << from;
    }
    DynamicObject o;
    make(o, loose);
    // These two switch the state directly and skip the fades, whatever the effect settings are.
    o.cloak_set();
    EXPECT_EQ(o.cloak, kCloakOn);
    o.cloak_clear();
    EXPECT_EQ(o.cloak, kCloakOff);
}

TEST_F(Damage, FiringOrBeingHitWhileCloakedShimmersAndFollowsThePolicy) {
    DynamicObject o;
    make(o, loose);
    o.cloak_fire_check();
    EXPECT_EQ(o.cloak_shimmer, 0) << "an uncloaked object does not shimmer";
    o.cloak = kCloakOn;
    o.cloak_fire_check();
    EXPECT_EQ(o.cloak_shimmer, 100);
    // SetUp left the count at 0. A value of -1 is no real count, so it shows that the check has
    // touched the target list.
    EXPECT_EQ(target_list_count(), -1);

    struct Case { uint8_t mode; int32_t cloak; uint8_t mode_after; bool ended; };
    // Bit 0x04 turns the policy on and bit 0x02 remembers a first shot. From 0x04, one shot gives
    // 0x06 and the cloak holds. The next clears 0x02, which gives 0x04 again, and ends the cloak.
    // Without 0x04, or without a cloak, nothing changes.
    const Case cases[] = {{0x04 | 0x02, kCloakOn, 0x04, true},   {0x04, kCloakOn, 0x06, false},
                          {0x04, kCloakOff, 0x04, false},        {0x02, kCloakOn, 0x02, false},
                          {0x04 | 0x02, kCloakFadingIn, 0x04, true}};
    for (const Case& c : cases) {
        DynamicObject p;
        make(p, loose);
        p.cloak_mode = c.mode;
        p.cloak = c.cloak;
        p.cloak_fire_policy();
        EXPECT_EQ(p.cloak_mode, c.mode_after) << int(c.mode) << " " << c.cloak;
        // The second half of the condition keeps the row that starts uncloaked from looking like a
        // cloak that ended.
        EXPECT_EQ(p.cloak == kCloakOff && c.cloak != kCloakOff, c.ended) << int(c.mode);
        if (c.ended) {
            EXPECT_EQ(p.retarget_time, 30000);
        }
    }

    // The command craft while its officers can act never shimmers.
    FleetCraftRecord& cc = craft(kSlotCommandCraft);
    PlayerCraft = &cc;
    testsupport::CapturedLog log(2);
    cc.cloak = kCloakOn;
    cc.cloak_fire_check();
    EXPECT_EQ(cc.cloak_shimmer, 0);
}

TEST_F(Damage, ForgetDropsTheObjectEverywhereButFromGuidedWeapons) {
    DynamicObject x, watcher, missile;
    ObjectData guided;
    guided.type_code = 13;
    // Type 13 with this flag is what marks the missile as guided. The watcher differs from it in
    // kind, and so loses its order target when the missile does not.
    guided.behaviour_flags = 0x4000;
    make(x, loose, nullptr, "Ghost");
    make(watcher, loose);
    make(missile, guided);
    region_object_insert(space, &x, nullptr);
    region_object_insert(space, &watcher, nullptr);
    region_object_insert(space, &missile, nullptr);
    // References to x are planted in the other objects' contacts and orders, and in the target and
    // weapon locks of two fleet craft, so that each kind of holder is checked.
    watcher.contacts = {&x, nullptr};
    watcher.order_target = &x;
    missile.order_target = &x;
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    FleetCraftRecord& f = fleet_craft(1);
    cc.selected_target = &x;
    cc.weapon_locks[0].target = &x;
    cc.weapon_locks[0].state = 1;
    cc.weapon_locks[4].target = &x;
    f.weapon_locks[0].target = &x;
    // One call must do all the clearing: setting the cloak also makes the others forget the
    // object.
    x.cloak_set();
    EXPECT_EQ(watcher.contacts[0], nullptr);
    EXPECT_EQ(watcher.order_target, nullptr);
    EXPECT_EQ(missile.order_target, &x) << "a locked missile keeps its target";
    EXPECT_EQ(cc.selected_target, nullptr);
    EXPECT_EQ(cc.weapon_locks[0].target, nullptr);
    // The lock's state has to go back along with its target, or the slot would count as locked on
    // nothing.
    EXPECT_EQ(cc.weapon_locks[0].state, 0);
    EXPECT_EQ(cc.weapon_locks[4].target, nullptr);
    EXPECT_EQ(f.weapon_locks[0].target, nullptr);
}

// ---- Probes ----

TEST_F(Damage, ProbeRangesAndReportsFromWatchingProbes) {
    EXPECT_EQ(probe_item_range(196), 8);
    EXPECT_EQ(probe_item_range(197), 6);
    EXPECT_EQ(probe_item_range(198), 4);
    // 9999 is the item number of an empty probe slot, so an empty slot has no range.
    EXPECT_EQ(probe_item_range(9999), 0);
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    DynamicObject p1, p2;
    make(p1, loose, nullptr, "P1");
    make(p2, loose, nullptr, "P2");
    // The values that matter are the probe first, the state third, silent fourth, the item sixth
    // and the slot number seventh. States 2 and 3 both count as watching in these tests.
    cc.probe_slots[0] = ProbeSlot{&p1, 0, 2, 1, 0, 196, 0};  // silent
    {
        testsupport::CapturedLog log(1);
        cc.deployed = 1;
        probe_report(&space, "SOS");
        EXPECT_EQ(log.text().find("SOS"), std::string::npos) << "a silent probe reports nothing";
    }
    cc.probe_slots[1] = ProbeSlot{&p2, 0, 3, 0, 0, 198, 1};
    {
        testsupport::CapturedLog log(1);
        probe_report(&space, "SOS");
        // Three reports are sent and one may arrive: no probe watches the other region, and an
        // undeployed command craft receives nothing.
        probe_report(&other, "elsewhere");
        cc.deployed = 0;
        probe_report(&space, "undeployed");
        EXPECT_EQ(log.text(), "crew message 0: SOS\n");
    }
}

TEST_F(Damage, DetectionBonusIsCachedUntilTheRegionsListChanges) {
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    cc.deployed = 1;
    DynamicObject p1, p2;
    make(p1, loose);
    make(p2, loose);
    cc.probe_slots[0] = ProbeSlot{&p1, 0, 2, 0, 0, 196, 0};
    cc.probe_slots[1] = ProbeSlot{&p2, 0, 3, 0, 0, 198, 1};
    // The probes' shares are added. Item 196 gives 100 and item 198 gives 50, as the drop to 100
    // below shows once the second is silent.
    EXPECT_EQ(region_detection_bonus(&space), 150);
    // Silencing a probe does not alter the region's list, so the stored 150 is still returned
    // until the insertion below.
    cc.probe_slots[1].silent = 1;
    EXPECT_EQ(region_detection_bonus(&space), 150) << "cached";
    region_object_insert(space, &p1, nullptr);  // the list changed
    EXPECT_EQ(region_detection_bonus(&space), 100);
    cc.deployed = 0;
    // Undeploying does not change the list either. The stamp is reset by hand so that the bonus is
    // worked out again.
    space.list_stamp = 0;
    EXPECT_EQ(region_detection_bonus(&space), 0);
}

TEST_F(Damage, ProbeUpdateFollowsThePlayerRecord) {
    FleetCraftRecord& cc = craft(kSlotCommandCraft);
    PlayerCraft = &cc;
    DynamicObject far_probe, stale;
    make(far_probe, loose, &other);
    make(stale, loose);
    // The player record is the source and the craft's slots follow it. Slots 0 and 1 are to be
    // loaded, 2 stays empty, 3 is already launched, and 4 is empty in the record while the craft
    // still holds a probe there.
    gamer->ProbeSlot.fill(9999);
    gamer->ProbeSlot[0] = 196;
    gamer->ProbeSlot[1] = 197;
    gamer->ProbeSlot[3] = 198;
    gamer->ProbeSlotState[3] = 10;
    gamer->ProbeSlot[4] = 9999;
    cc.probe_slots[3] = ProbeSlot{&far_probe, 5, 2, 0, 0, 198, 3};
    cc.probe_slots[4] = ProbeSlot{&stale, 5, 2, 0, 0, 196, 4};
    testsupport::CapturedLog log(1);
    probe_update();
    EXPECT_NE(log.text().find("probe 0 status is 0\nprobe 0 itm is 196\n"), std::string::npos);
    EXPECT_EQ(cc.probe_slots[0].state, 1);
    EXPECT_EQ(cc.probe_slots[0].item, 196);
    EXPECT_EQ(cc.probe_slots[1].number, 1);
    EXPECT_EQ(cc.probe_slots[2].state, 0);
    EXPECT_EQ(cc.probe_slots[2].item, 9999);
    // The probe is in another region and still belongs to its slot. Overwriting a launched slot
    // from the record would lose the link to it.
    EXPECT_EQ(cc.probe_slots[3].probe, &far_probe) << "a launched slot is left alone";
    EXPECT_EQ(cc.probe_slots[3].state, 2);
    EXPECT_EQ(stale.life_state, kLifeExploding) << "an emptied slot's probe is destroyed";
    EXPECT_EQ(cc.probe_slots[4].probe, nullptr);
}

TEST_F(Damage, ProbeHitsReachTheProbeEntryAndItsClearingFreesTheSlot) {
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    DynamicObject probe;
    make(probe, loose, nullptr, "Probe");
    cc.probe_slots[2] = ProbeSlot{&probe, 0, 2, 0, 0, 197, 2};
    // The number must match the slot filled above, since the player record keeps the damage for
    // that entry.
    gamer->MarkProbeLaunched(2);
    dynamic_hit(&probe, 50, nullptr, "test", 0);
    EXPECT_TRUE(probe.is_live());
    EXPECT_EQ(probe.hull, 1000) << "a probe keeps its damage in the player record";
    // The entry takes a byte, in which 256 would become 0 and do no damage. Limited to 255 it is
    // more than enough to destroy the probe, and the slot is then released.
    dynamic_hit(&probe, 256, nullptr, "test", 0);  // reaches the entry as 255, not as 0
    EXPECT_EQ(probe.life_state, kLifeExploding);
    EXPECT_EQ(cc.probe_slots[2].probe, nullptr);

    DynamicObject other_probe;
    make(other_probe, loose);
    cc.probe_slots[5] = ProbeSlot{&other_probe, 0, 2, 0, 0, 196, 5};
    testsupport::CapturedLog log(1);
    // Slots are also freed without destruction. Here the probe is still live, and dropping the
    // references to it is enough to detach it and mark the slot empty.
    object_references_clear(&other_probe, true);
    EXPECT_NE(log.text().find("Probe in slot 5 detached\n"), std::string::npos);
    EXPECT_EQ(cc.probe_slots[5].probe, nullptr);
    EXPECT_EQ(cc.probe_slots[5].item, 9999);
}

TEST_F(Damage, ProbeLaunchNeedsPowerAndAnItem) {
    FleetCraftRecord& cc = craft(kSlotCommandCraft);
    gamer->ProbeSlot.fill(9999);
    // Communication (consumer 5) at level 0 and no reactor power to spare.
    asset_manager().ParseClasses("CLASS {\n ASSET { cruiser, c, Ship, ship.3d, 0 }\n POWER { communication, 2, 10 }\n}\n");
    gamer->AssetModel = "SHIP.3D";
    // Clears any class remembered from before, so that the model is looked up among the classes
    // just parsed.
    gamer->AssetClassCache = nullptr;
    {
        testsupport::CapturedLog log(1);
        // The slot is empty in this call too, yet the complaint is about power, so the power check
        // comes before the item check.
        probe_launch(0);
        EXPECT_NE(log.text().find("crew message 3: ZQV83KCM\n"), std::string::npos) << "no power";
    }
    // Levels are stored by position and not by consumer number, so PowerPosition has to translate
    // the 5 first.
    gamer->PowerLevel[static_cast<size_t>(gamer->PowerPosition(5))] = 2;
    testsupport::CapturedLog log(1);
    probe_launch(0);
    EXPECT_EQ(log.text(), "") << "an empty slot launches nothing";
    EXPECT_EQ(cc.probe_slots[0].probe, nullptr);
}

TEST_F(Damage, FleetRecordResetStartsTheCombatValues) {
    // craft() already sets a region and the in_service value, and the lines below dirty more
    // fields, so the checks after the reset cannot pass on values that were clear anyway.
    FleetCraftRecord& r = craft(0);
    DynamicObject x;
    r.probe_slots[3].probe = &x;
    r.drones[1] = &x;
    r.selected_target = &x;
    r.passengers[0] = 4;
    r.velocity = {1, 2, 3};
    r.weapon_charge = 5;
    fleet_record_reset(r);
    EXPECT_EQ(r.region, nullptr);
    EXPECT_EQ(r.velocity.x, 0);
    EXPECT_EQ(r.in_service, 0);
    EXPECT_EQ(r.probe_slots[3].probe, nullptr);
    // Zero is not the resting value everywhere: an empty probe slot holds 9999, a free passenger
    // entry 0xFF, and the weapon charge starts at 29999. Clearing the record to zeros would not do
    // the same job.
    EXPECT_EQ(r.probe_slots[3].item, 9999);
    EXPECT_EQ(r.drones[1], nullptr);
    EXPECT_EQ(r.selected_target, nullptr);
    EXPECT_EQ(r.passengers[0], 0xFF);
    EXPECT_EQ(r.weapon_charge, 29999);
    EXPECT_EQ(r.consumers[0].time_scale, 1000);
    // Starting values differ between consumers, so the reset cannot give all of them the same
    // settings.
    EXPECT_EQ(r.consumers[2].time_scale, 200);
    EXPECT_EQ(r.consumers[2].extra, 1000);
    EXPECT_EQ(r.consumers[4].weight, 256);
}

}  // namespace
