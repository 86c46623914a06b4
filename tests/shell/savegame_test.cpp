// The flight saved game: its header, numbering per region, texts, a fixture world that comes
// back byte for byte, links into unloaded regions, the version check, stray bytes, short files,
// group records that find no object, the format error's dump and the profile-slot refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "controls/crew_messages.h"
#include "controls/object_lists.h"
#include "core/data_error.h"
#include "core/flight_state.h"
#include "core/game_config.h"
#include "core/view_state.h"
#include "gfx/GfxD3D.h"
#include "frontend/fe_saves.h"
#include "hud/horizon.h"
#include "platform/fs.h"
#include "player/player.h"
#include "player/player_file.h"
#include "player/setup_paths.h"
#include "regions/connect.h"
#include "regions/mission.h"
#include "regions/order_queue.h"
#include "regions/region.h"
#include "regions/script_handlers.h"
#include "regions/surface_ref.h"
#include "regions/timeline.h"
#include "shell/restart.h"
#include "shell/game_hooks.h"
#include "shell/savegame.h"
#include "shell/screens.h"
#include "support/gamefix.h"
#include "support/gfxfix.h"
#include "support/regionfix.h"
#include "support/savegame_world.h"
#include "support/odd_files.h"
#include "support/support.h"
#include "world/anomaly.h"
#include "world/class.h"
#include "world/damage.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/model_group.h"
#include "world/objects.h"

namespace {

const char kBanner[] = "KVL Save Game, Saved using 2.2.09.02.\n\x1a";
using Kind = testsupport::SaveGameWorld::Kind;
constexpr Kind kCarrier = testsupport::SaveGameWorld::kCarrier;
constexpr Kind kStation = testsupport::SaveGameWorld::kStation;
constexpr Kind kShuttle = testsupport::SaveGameWorld::kShuttle;

class SaveGame : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.ok()); }
    DynamicObject* add(int region, int kind, const Vector3d& at) { return world.add(region, kind, at); }
    bool reload(const std::vector<uint8_t>& bytes) { return world.reload(bytes); }
    static std::vector<uint8_t> with_version(std::vector<uint8_t> bytes, int32_t version) {
        const size_t at = std::strlen(kBanner);
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(version >> (8 * i));
        return bytes;
    }
    // The offset of nulspace's end mark: after the CONTENTS marker, its two zero counts.
    static size_t first_empty_region_end(const std::vector<uint8_t>& bytes) {
        const std::string marker = "\n==== CONTENTS ====";
        const std::string text(bytes.begin(), bytes.end());
        return text.find(marker) + marker.size() + 1 + 4;
    }

    // Each case writes its saves in a folder of its own, so that no other test meets them.
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd{dir.path()};
    testsupport::SaveGameWorld world;
};

TEST_F(SaveGame, TheFileStartsWithTheBannerAndTheThreeVersionWords) {
    const std::vector<uint8_t> bytes = savegame_image();
    const size_t n = std::strlen(kBanner);
    ASSERT_GT(bytes.size(), n + 12);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(n)), kBanner);
    const uint8_t words[12] = {2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes.data() + n, words, 12), 0);
    // Then the first marker, a counted text with its NUL.
    const std::string marker = "\n==== REGIONS ====";
    EXPECT_EQ(bytes[n + 12], marker.size());
    EXPECT_EQ(std::string(bytes.begin() + static_cast<long>(n + 13), bytes.begin() + static_cast<long>(n + 13 + marker.size())),
              marker);
    EXPECT_EQ(bytes[n + 13 + marker.size()], 0);
}

TEST_F(SaveGame, ObjectsAreNumberedWithinTheirRegionGroupObjectsFirst) {
    DynamicObject* a = add(1, kCarrier, {0, 0, 0});
    DynamicObject* b = add(3, kCarrier, {0, 0, 0});
    savegame_image();
    // STARTZ: two group objects, then the player's fighter, then a; OTHERZ: one group object, b.
    EXPECT_EQ(fleet_craft(1).save_number, 3);
    EXPECT_EQ(a->save_number, 4);
    EXPECT_EQ(a->save_region, 1);
    EXPECT_EQ(b->save_number, 2);
    EXPECT_EQ(b->save_region, 3);
    EXPECT_EQ(region_at(1)->group->objects->save_number, 1);
}

TEST_F(SaveGame, CraftSlotGroups) {
    const int table[][3] = {{-1, 0, 0}, {0, 0, 0}, {1, 1, 0}, {16, 1, 15}, {17, 2, 0},
                            {32, 2, 15}, {33, 3, 0}, {48, 3, 15}, {49, 4, 0}, {66, 4, 17}};
    for (const auto& c : table) {
        EXPECT_EQ(craft_slot_group(c[0]), c[1]) << c[0];
        EXPECT_EQ(craft_slot_index(c[0]), c[2]) << c[0];
    }
}

// A world with something of every section: fleet craft in two regions with their drones,
// probes, locks and orbit; contacts across regions, a tow, relations, bays, stores, a script, a
// rift, surface references, a hit group object, script states, waypoints, the object lists, the
// commlink and the view target.
void rich_world(testsupport::SaveGameWorld& world) {
    auto add = [&](int region, int kind, const Vector3d& at) { return world.add(region, kind, at); };
    RegionRecord& start = *region_at(1);
    RegionRecord& other = *region_at(3);
    FleetCraftRecord& fighter = fleet_craft(1);
    DynamicObject* carrier = add(1, kCarrier, {100, 0, 0});
    DynamicObject* towed = add(1, kStation, {200, 0, 0});
    DynamicObject* far = add(3, kCarrier, {0, 0, 300});
    // A second fleet craft in the other region and the command craft with its drones and probes.
    FleetCraftRecord& shuttle = fleet_craft(17);
    dynamic_init(&shuttle, &other, kShuttle, nullptr, true);
    region_object_insert(other, &shuttle, nullptr);
    shuttle.in_service = 1;
    shuttle.selected_target = carrier;
    shuttle.label = "SC";
    shuttle.fuel = 12345;
    FleetCraftRecord& command = fleet_craft(0);
    dynamic_init(&command, &other, kCarrier, nullptr, true);
    region_object_insert(other, &command, nullptr);
    command.drones[1] = towed;
    command.probe_slots[2].probe = far;
    command.probe_slots[2].state = 2;
    command.weapon_locks[3].target = carrier;
    command.orbit_structure = &other.structures[0];
    // Contacts across regions, a tow, relations, bays, stores, a script, a rift.
    carrier->contact_capacity = 2;
    carrier->contacts = {&fighter, far};
    carrier->tow_target = towed;
    towed->towed_by = carrier;
    carrier->relation_add(towed, 1);
    carrier->relation_add(far, 0);
    carrier->fighter_count = 2;
    carrier->bays.resize(2);
    carrier->bays[0].craft = &fighter;
    carrier->bays[0].state = 3;
    carrier->bays[1].ready_time = 77;
    carrier->store_count = 2;
    carrier->stores = {{5, 3}, {7, 1}};
    carrier->script = {1, 2, 3, 4, 5, 6, 7, 8};
    carrier->script_length = 8;
    carrier->script_move = carrier->script.data() + 2;
    carrier->script_action = carrier->script.data() + 5;
    carrier->script_id = 2050;
    carrier->names[0] = "first";
    carrier->names[3] = "fourth";
    carrier->patrol_region_count = 2;
    carrier->patrol_regions = {1, 3};
    carrier->patrol_point_count = 1;
    carrier->patrol_points = {start.group->objects};
    carrier->dest_region = &other;
    carrier->anomaly = anomaly_add(carrier, 5000);
    carrier->anomaly->state = kRiftTravelling;
    far->order_target = carrier;
    far->leader = &shuttle;
    // A surface reference per region, one of them without an object.
    auto* ref1 = new SurfaceRef;
    ref1->first_id = 4;
    ref1->flags = 0x11;
    ref1->object = towed;
    region_surface_ref_push(start, ref1);
    auto* ref3 = new SurfaceRef;
    ref3->second_id = 9;
    region_surface_ref_push(other, ref3);
    // A group object hit, script states, the waypoints, the object lists, the commlink.
    start.group->objects->hit_points = 90;
    script_state_set(nullptr, 2050, 0x21);
    OrderQueue& q = order_queue_table()[1];
    q.kinds[0] = kQueueEntryPosition;
    q.positions[0] = {1, 2, 3};
    q.regions[0] = &start;
    q.kinds[1] = kQueueEntryObject;
    q.targets[1] = far;
    q.codes[0] = 201;
    priority_list[0] = carrier;
    ordered_list[4] = far;
    message_log_add("FIRST LINE");
    message_log_add("");
    message_log_add("SECOND LINE");
    ViewTarget = carrier;

}

TEST_F(SaveGame, AFixtureWorldComesBackByteForByte) {
    rich_world(world);
    const std::vector<uint8_t> first = savegame_image();
    ASSERT_TRUE(reload(first));
    const std::vector<uint8_t> second = savegame_image();
    EXPECT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second);

    // The links point at the new objects.
    ASSERT_EQ(PlayerCraft, &fleet_craft(1));
    DynamicObject* c = static_cast<DynamicObject*>(fleet_craft(1).next);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, kCarrier);
    ASSERT_EQ(c->contacts.size(), 2u);
    EXPECT_EQ(c->contacts[0], &fleet_craft(1));
    ASSERT_NE(c->contacts[1], nullptr);
    EXPECT_EQ(c->contacts[1]->region, region_at(3));
    ASSERT_NE(c->tow_target, nullptr);
    EXPECT_EQ(c->tow_target->as_dynamic()->towed_by, c);
    EXPECT_EQ(c->relations.size(), 2u);
    EXPECT_EQ(c->script_move, c->script.data() + 2);
    EXPECT_EQ(c->names[0], "first");
    EXPECT_EQ(c->anomaly, region_at(1)->anomalies);
    EXPECT_EQ(ViewTarget, c);
    EXPECT_EQ(priority_list[0], c);
    EXPECT_EQ(fleet_craft(17).selected_target, c);
    EXPECT_EQ(fleet_craft(17).fuel, 12345);
    EXPECT_EQ(fleet_craft(0).orbit_structure, &region_at(3)->structures[0]);
    EXPECT_EQ(fleet_craft(0).weapon_locks[3].target, c);
    EXPECT_EQ(region_at(1)->group->objects->hit_points, 90);
    EXPECT_EQ(script_state_word(2050), 0x21);
    EXPECT_EQ(order_queue_table()[1].targets[1], fleet_craft(0).probe_slots[2].probe);
    EXPECT_EQ(order_queue_table()[1].regions[0], region_at(1));
    EXPECT_EQ(MessageLog[0], "FIRST LINE");
    ASSERT_NE(region_at(1)->surface_refs, nullptr);
    EXPECT_EQ(c->tow_target->attached_item, region_at(1)->surface_refs);
    EXPECT_EQ(region_at(1)->object_count, 3);
}

// A supply run's stores go over whole: the saved game writes each list by its count, so after a
// load the host has every entry and the emptied carrier none.
TEST_F(SaveGame, StoresHandedOverOnASupplyRunSurviveASaveAndLoad) {
    DynamicObject* host = add(1, kStation, {100, 0, 0});
    DynamicObject* carrier = add(1, kCarrier, {200, 0, 0});
    host->stores = {{7, 1}};
    host->store_count = 1;
    carrier->stores = {{3, 4}, {5, 2}, {9, 1}};
    carrier->store_count = 3;
    carrier->order_param = 0x10;
    carrier->dock_time = -1;  // held at the host, so it is saved too
    carrier->dock_with(host);
    ASSERT_EQ(carrier->life_state, kLifeHeld);
    ASSERT_TRUE(reload(savegame_image()));
    auto* k = static_cast<DynamicObject*>(fleet_craft(1).next);
    ASSERT_NE(k, nullptr);
    auto* o = static_cast<DynamicObject*>(k->next);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(k->kind, kStation);
    ASSERT_EQ(o->kind, kCarrier);
    ASSERT_EQ(k->stores.size(), 4u);
    EXPECT_EQ(k->store_count, 4);
    EXPECT_EQ(k->stores[0].kind, 7);
    EXPECT_EQ(k->stores[3].kind, 9);
    EXPECT_EQ(k->stores[3].count, 1);
    EXPECT_TRUE(o->stores.empty());
    EXPECT_EQ(o->store_count, 0);
}

// A probe out in space keeps its health and its jumps across a save and a resume (the resumed
// career's player record knows nothing of the health): at 60 after 3 jumps it comes back at 60
// and 3, takes a hit of 1 and stays out at 59. A save written before the health was kept (zeros
// where it now stands) gives full health with the jumps as they were. Only reading the file
// through (the check before a load) changes nothing.
TEST_F(SaveGame, AProbeOutInSpaceKeepsItsHealthAndItsJumpsAcrossASaveAndAResume) {
    RegionRecord& other = *region_at(3);
    FleetCraftRecord& command = fleet_craft(0);
    dynamic_init(&command, &other, kCarrier, nullptr, true);
    region_object_insert(other, &command, nullptr);
    const struct {
        const char* what;
        uint8_t health;  // when saved (0: as an older save has it)
        uint8_t read, after_hit;
    } cases[] = {{"a worn probe", 60, 60, 59}, {"an older save", 0, 100, 99}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        DynamicObject* probe = add(3, testsupport::SaveGameWorld::kFighter, {0, 0, 300});
        ProbeSlot& slot = fleet_craft(0).probe_slots[4];
        slot.probe = probe;
        slot.state = 2;
        slot.item = 196;
        slot.spare = 3;  // jumps made
        gamer->ProbeSlotState[4] = 10;
        gamer->ProbeHealth[4] = k.health;
        const std::vector<uint8_t> bytes = savegame_image();
        gamer->ProbeHealth.fill(7);
        std::string error;
        ASSERT_TRUE(savegame_check(bytes, &error)) << error;
        EXPECT_EQ(gamer->ProbeHealth[4], 7) << "the check pass restores nothing";
        ASSERT_TRUE(reload(bytes));
        EXPECT_EQ(gamer->ProbeHealth[4], k.read);
        EXPECT_EQ(fleet_craft(0).probe_slots[4].spare, 3) << "the jump count";
        DynamicObject* back = fleet_craft(0).probe_slots[4].probe ? fleet_craft(0).probe_slots[4].probe->as_dynamic() : nullptr;
        ASSERT_NE(back, nullptr);
        dynamic_hit(back, 1, nullptr, nullptr, 0);
        EXPECT_EQ(gamer->ProbeSlotState[4], 10) << "the probe is not lost";
        EXPECT_EQ(fleet_craft(0).probe_slots[4].probe, back);
        EXPECT_EQ(gamer->ProbeHealth[4], k.after_hit);
        fleet_craft(0).probe_slots[4].probe = nullptr;
    }
}

// A save written before the alert switches were set up holds them off (zeros): after the read
// every fleet craft but the command craft has both on, and the command craft's follow its PTA
// level in use.
TEST_F(SaveGame, AlertSwitchesSavedOffComeBackAsTheRunSetsThemUp) {
    RegionRecord& other = *region_at(3);
    FleetCraftRecord& command = fleet_craft(kSlotCommandCraft);
    dynamic_init(&command, &other, kCarrier, nullptr, true);
    region_object_insert(other, &command, nullptr);
    for (const uint8_t pta : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(pta));
        fleet_craft(kSlotCommandCraft).pta_active = pta;
        for (int slot : {static_cast<int>(kSlotCommandCraft), 1}) fleet_craft(slot).pta_setting[0] = fleet_craft(slot).pta_setting[1] = 0;
        ASSERT_TRUE(reload(savegame_image()));
        ASSERT_EQ(fleet_craft(kSlotCommandCraft).region, &other);
        EXPECT_EQ(fleet_craft(kSlotCommandCraft).pta_setting[0], pta);
        EXPECT_EQ(fleet_craft(kSlotCommandCraft).pta_setting[1], pta);
        EXPECT_EQ(fleet_craft(1).pta_setting[0], 1) << "the player's fighter";
        EXPECT_EQ(fleet_craft(1).pta_setting[1], 1) << "the player's fighter";
    }
}

// The manned weapon station a save holds is read back only when it is one of the craft's: the
// sample carrier kind has two, so -1 (as a damaged save held it, which the HUD then drew as a
// station view of nothing) and 3 come back unmanned with a log line naming the file, and the
// next save writes 0; 0 and 2 come back as they were.
TEST_F(SaveGame, AMannedStationThatIsNotOneOfTheCraftsComesBackUnmannedWithALineNamingTheFile) {
    RegionRecord& other = *region_at(3);
    FleetCraftRecord& command = fleet_craft(kSlotCommandCraft);
    dynamic_init(&command, &other, kCarrier, nullptr, true);
    region_object_insert(other, &command, nullptr);
    ASSERT_EQ(command.view.stationCount, 2);
    struct Case {
        int saved, read;
    };
    for (const Case& c : {Case{-1, 0}, Case{3, 0}, Case{-7, 0}, Case{0, 0}, Case{2, 2}}) {
        SCOPED_TRACE(c.saved);
        fleet_craft(kSlotCommandCraft).view.turret_station = c.saved;
        const std::vector<uint8_t> image = savegame_image();
        testsupport::CapturedLog log(0);
        ASSERT_TRUE(reload(image));
        FleetCraftRecord& back = fleet_craft(kSlotCommandCraft);
        ASSERT_EQ(back.region, &other);
        EXPECT_EQ(back.view.turret_station, c.read);
        const std::string line = "save\\player.sav: ship " + std::to_string(kSlotCommandCraft) +
                                 "'s manned weapon station " + std::to_string(c.saved) + " is not one of its 2";
        EXPECT_EQ(log.has(line), c.read != c.saved) << log.text();
        if (c.read == c.saved) continue;
        // Saved again, the file holds the station unmanned: read once more, nothing to mend.
        const std::vector<uint8_t> again = savegame_image();
        testsupport::CapturedLog second(0);
        ASSERT_TRUE(reload(again));
        EXPECT_EQ(fleet_craft(kSlotCommandCraft).view.turret_station, 0);
        EXPECT_FALSE(second.has("manned weapon station")) << second.text();
    }
}

// A turret stands on its kind's mount after a read, whatever the save holds for its position (a
// save written before turrets kept theirs holds 0, which put the beams at the ship's centre); the
// way it faces comes from the save.
TEST_F(SaveGame, TurretsStandOnTheirKindsMountsAfterARead) {
    DynamicObject* carrier = add(1, kCarrier, {0, 0, 0});
    ASSERT_EQ(carrier->turrets.size(), 2u);
    for (TurretRecord& t : carrier->turrets) t.placement.position = Vector3d{0, 0, 0};
    carrier->turrets[1].placement.rot[0][1] = 0.5f;
    ASSERT_TRUE(reload(savegame_image()));
    auto* back = static_cast<DynamicObject*>(fleet_craft(1).next);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->kind, kCarrier);
    ASSERT_EQ(back->turrets.size(), 2u);
    const std::vector<MountPlacement>& mounts = object_data()[kCarrier].turrets.placements;
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back->turrets[i].placement.position.x, mounts[i].position.x) << i;
        EXPECT_EQ(back->turrets[i].placement.position.y, mounts[i].position.y) << i;
        EXPECT_EQ(back->turrets[i].placement.position.z, mounts[i].position.z) << i;
    }
    EXPECT_EQ(back->turrets[1].placement.rot[0][1], 0.5f);
}

// The scenario timeline goes on where it was after a save and a resume: the entry under way is
// not started again, so its HQ log lines are in the log once. A save written before the stage
// was kept (0 in its byte) takes the entry under way as started; the stage byte is found as the
// one byte that differs between two saves at two stages.
TEST_F(SaveGame, TheTimelineGoesOnAfterAResumeWithoutItsHqLinesAgain) {
    std::filesystem::create_directories("save");
    script_strings_set({"", "REPORT TO HELIOS MINOR"});
    AcmTimelineEntry e;
    e.scenario = 1;
    e.theatre = 3;
    e.start_delay = 100;
    e.arrival_delay = 100;
    e.end_delay = 100;
    e.log_texts = {1};
    const std::vector<AcmTimelineEntry> entries{e};
    const std::string hq_log = "save/player" + std::to_string(game_config().GetPlayerProfile()) + ".log";
    const auto hq_lines = [&] { return testsupport::count_of(testsupport::read_file(hq_log), "REPORT TO HELIOS MINOR"); };
    acm_timeline_set(entries);
    acm_timeline_step(10, 30);  // the first entry becomes current, due at the next minute
    acm_timeline_step(11, 30);  // and starts
    ASSERT_EQ(acm_timeline().stage, kAcmStarted);
    ASSERT_EQ(hq_lines(), 1u);
    const std::vector<uint8_t> started = savegame_image();
    acm_timeline().stage = kAcmArrival;
    const std::vector<uint8_t> arrived = savegame_image();
    ASSERT_EQ(started.size(), arrived.size());
    size_t stage_at = started.size();
    for (size_t i = 0; i < started.size(); ++i)
        if (started[i] != arrived[i]) {
            ASSERT_EQ(stage_at, started.size()) << "one byte differs";
            stage_at = i;
        }
    ASSERT_LT(stage_at, started.size());
    std::vector<uint8_t> older = started;
    older[stage_at] = 0;
    const struct {
        const char* what;
        const std::vector<uint8_t>* bytes;
        int32_t stage;
    } cases[] = {{"started", &started, kAcmStarted}, {"arrived", &arrived, kAcmArrival}, {"an older save", &older, kAcmStarted}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // As the restart does: the world emptied, the scenario's timeline read, then the save.
        world.empty();
        acm_timeline_set(entries);
        ASSERT_TRUE(savegame_restore(*c.bytes, "save\\player.sav"));
        EXPECT_EQ(acm_timeline().stage, c.stage);
        EXPECT_EQ(acm_timeline().current, 0);
        EXPECT_EQ(acm_timeline().due, 111);
        acm_timeline_step(200, 30);  // past the due time: the next stage, not the entry again
        EXPECT_EQ(hq_lines(), 1u) << "the HQ lines once";
    }
    acm_timeline_free();
    script_strings_free();
}

TEST_F(SaveGame, ReferencesIntoARegionThatIsNotLoadedReadAsNull) {
    // An object left in the surface region, which is not loaded, and one that refers to it.
    DynamicObject* lost = add(2, kStation, {0, 0, 0});
    DynamicObject* seeker = add(1, kCarrier, {0, 0, 0});
    seeker->order_target = lost;
    seeker->leader = &fleet_craft(1);
    ASSERT_TRUE(reload(savegame_image()));
    auto* s = static_cast<DynamicObject*>(fleet_craft(1).next);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->order_target, nullptr);
    EXPECT_EQ(s->leader, &fleet_craft(1));
    EXPECT_NE(region_at(2)->objects, nullptr);  // the object itself came back
}

TEST_F(SaveGame, TextsEmptyNullAndTooLong) {
    DynamicObject* o = add(1, kCarrier, {0, 0, 0});
    o->names[1] = std::string(300, 'x');
    o->names[2] = "";
    ASSERT_TRUE(reload(savegame_image()));
    auto* r = static_cast<DynamicObject*>(fleet_craft(1).next);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->names[1], std::string(255, 'x'));
    EXPECT_EQ(r->names[2], "");
    EXPECT_EQ(r->names[0], "");
}

TEST_F(SaveGame, AnotherFormatVersionIsNotReadAndOnlyTheScriptStatesAreCleared) {
    const std::vector<uint8_t> bytes = savegame_image();
    script_state_set(nullptr, 3000, 1);
    DynamicObject* before = region_at(1)->objects;
    EXPECT_FALSE(savegame_restore(with_version(bytes, 3), "save\\player.sav"));
    EXPECT_EQ(script_state_word(3000), 0);
    EXPECT_EQ(region_at(1)->objects, before);
    EXPECT_FALSE(savegame_restore({}, "save\\player.sav"));
}

TEST_F(SaveGame, StrayBytesAreSkippedUpToSixteenTheSeventeenthIsTheFormatError) {
    const std::vector<uint8_t> bytes = savegame_image();
    const size_t end = first_empty_region_end(bytes);
    ASSERT_EQ(bytes[end], '$');
    for (int stray : {1, 16}) {
        std::vector<uint8_t> b = bytes;
        b.insert(b.begin() + static_cast<long>(end), static_cast<size_t>(stray), 0x7e);
        testsupport::CapturedLog log(1);
        EXPECT_TRUE(reload(b)) << stray;
        EXPECT_EQ(log.count("Extra byte 7E skipped", ""), stray);
    }
    std::vector<uint8_t> b = bytes;
    b.insert(b.begin() + static_cast<long>(end), 17, 0x7e);
    testsupport::CapturedLog log(1);
    GameExit e = testsupport::expect_game_exit([&] { reload(b); });
    EXPECT_EQ(e.exit_code, 1);
    EXPECT_NE(std::string(e.what()).find(".SAV file Format Error"), std::string::npos);
    EXPECT_TRUE(log.has(".SAV file Format Error"));
    EXPECT_TRUE(savegame_blocked());
}

TEST_F(SaveGame, ATruncatedFileIsTheFormatError) {
    add(1, kCarrier, {0, 0, 0});
    const std::vector<uint8_t> bytes = savegame_image();
    for (size_t keep : {bytes.size() - 1, bytes.size() / 2, std::strlen(kBanner) + 20}) {
        std::vector<uint8_t> b(bytes.begin(), bytes.begin() + static_cast<long>(keep));
        GameExit e = testsupport::expect_game_exit([&] { reload(b); });
        EXPECT_EQ(e.exit_code, 1) << keep;
    }
}

// The check before a flight save is restored (a player file's or a saved game's) reads the file
// through without the world: the world stays as it was, a whole file passes, every cut is
// refused with the reason, and a changed byte is refused exactly when the reader would end the
// game over it.
TEST_F(SaveGame, TheCheckRefusesWhatTheReaderWouldEndTheGameOverAndTouchesNothing) {
    rich_world(world);
    const std::vector<uint8_t> bytes = savegame_image();
    std::string why;
    ASSERT_TRUE(savegame_check(bytes, &why)) << why;
    EXPECT_TRUE(savegame_image() == bytes) << "the world is as it was";
    EXPECT_TRUE(savegame_check({}, &why)) << "no flight save is nothing to refuse";

    // Cuts: every one of the first 3000 lengths and then a spread, up to one byte short.
    std::vector<size_t> cuts;
    for (size_t n = 1; n < bytes.size() && n < 3000; ++n) cuts.push_back(n);
    for (size_t n = 3000; n < bytes.size(); n += 211) cuts.push_back(n);
    cuts.push_back(bytes.size() - 1);
    for (size_t n : cuts) {
        why.clear();
        EXPECT_FALSE(savegame_check(std::span(bytes.data(), n), &why)) << n;
        EXPECT_FALSE(why.empty()) << n;
    }
    EXPECT_TRUE(savegame_image() == bytes) << "no check changed the world";

    // Changed bytes, a spread over the file: the check and the reader agree on each.
    int refused = 0, taken = 0;
    for (size_t at = std::strlen(kBanner); at < bytes.size(); at += 37) {
        std::vector<uint8_t> b = bytes;
        b[at] ^= 0xA5;
        const bool checked = savegame_check(b, &why);
        bool read = false;
        try {
            read = reload(b);
        } catch (const GameExit&) {
            read = false;
        }
        savegame_blocked() = false;
        EXPECT_EQ(checked, read) << "byte " << at << ": " << why;
        ++(checked ? taken : refused);
        ASSERT_TRUE(reload(bytes)) << "the whole file after byte " << at;
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(taken, 0);
}

// A player file whose flight save is cut, even by one byte, or has a count changed, loads its
// career without it (the reason names the file); a saved-game file's reader sees the same
// damage and refuses it. The world in memory stays as it was.
TEST_F(SaveGame, APlayerFileWithADamagedFlightSaveLoadsItsCareerWithoutIt) {
    testsupport::write_file("kvlsetup.ini", std::string("[setup]\nhome=.\\\ncdrom=D\n"));
    ASSERT_EQ(setup_paths_load(), 0);
    player_file_set_flight_save_writer(nullptr);  // the flight save on disk is the test's
    rich_world(world);
    const std::vector<uint8_t> flight = savegame_image();
    const std::string marker = "\n==== EVENTS ====";
    const std::string text(flight.begin(), flight.end());
    const size_t events = text.find(marker) + marker.size() + 1;  // the event count
    std::vector<uint8_t> counted = flight;
    counted[events + 3] = 0x40;  // a count of 2^30 events
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut by one byte", std::vector<uint8_t>(flight.begin(), flight.end() - 1)},
        {"cut in half", std::vector<uint8_t>(flight.begin(), flight.begin() + static_cast<long>(flight.size() / 2))},
        {"a changed count", counted},
    };
    world.player.Name = "Whole";
    game_config().SetPlayerProfile(2);
    for (const auto& c : cases) {
        testsupport::write_file("save/player.sav", std::string(c.bytes.begin(), c.bytes.end()));
        ASSERT_EQ(world.player.SaveToFile(2), 0) << c.what;
        std::string error;
        auto contents = player_file_load(player_file_path(2), &error);
        ASSERT_TRUE(contents) << c.what << ": " << error;
        EXPECT_NE(contents->flight_error.find("the flight save in it cannot be read"), std::string::npos) << c.what;
        const std::vector<uint8_t> before = savegame_image();
        PlayerRecord q;
        EXPECT_EQ(q.LoadFromFile(2), 0) << c.what;
        EXPECT_EQ(q.Name, "Whole") << c.what;
        EXPECT_TRUE(q.FlightSaveLeftOut) << c.what;
        EXPECT_FALSE(std::filesystem::exists("save/player.sav")) << c.what;
        EXPECT_TRUE(savegame_image() == before) << c.what;
        notices_take();
    }
    testsupport::write_file("save/player.sav", std::string(flight.begin(), flight.end()));
    ASSERT_EQ(world.player.SaveToFile(2), 0);
    PlayerRecord q;
    ASSERT_EQ(q.LoadFromFile(2), 0);
    EXPECT_FALSE(q.FlightSaveLeftOut) << "a whole flight save is put back";
    EXPECT_TRUE(testsupport::read_file("save/player.sav") == std::string(flight.begin(), flight.end()));
    game_hooks_install();
    setup_paths_free();
}

// A flight save that cannot be written (save\player.sav made read-only) fails the profile save
// and a slot save whole: the reason names the flight save, the player file stays as it was, and
// no slot is written with the flight of before.
TEST_F(SaveGame, AFlightSaveThatCannotBeWrittenFailsTheProfileAndTheSlotSaveWhole) {
    testsupport::write_file("kvlsetup.ini", std::string("[setup]\nhome=.\\\ncdrom=D\n"));
    ASSERT_EQ(setup_paths_load(), 0);
    game_config().SetPlayerProfile(0);
    ASSERT_EQ(world.player.SaveToFile(0), 0);
    const std::string player_file = testsupport::read_file("save/player0.sgd");
    const std::string flight = testsupport::read_file("save/player.sav");
    std::filesystem::permissions("save/player.sav", std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    add(1, kCarrier, {0, 0, 0});  // the world changes
    std::string error;
    EXPECT_FALSE(savegame_write(&error));
    EXPECT_EQ(error, ".\\save\\player.sav: the file is read-only");
    notices_take();
    EXPECT_EQ(world.player.SaveToFile(0), 1);
    EXPECT_EQ(notices_take(), std::vector<std::string>{"CAREER NOT SAVED: .\\save\\player.sav: the file is read-only"});
    EXPECT_EQ(testsupport::read_file("save/player0.sgd"), player_file);
    EXPECT_FALSE(saved_game_save(3, "AFTER THE FIGHT"));
    EXPECT_EQ(slot_screen_state().last_error, ".\\save\\player.sav: the file is read-only");
    EXPECT_FALSE(std::filesystem::exists("save/player0.sg3"));
    EXPECT_EQ(testsupport::read_file("save/player.sav"), flight);
    std::filesystem::permissions("save/player.sav", std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_TRUE(saved_game_save(3, "AFTER THE FIGHT")) << slot_screen_state().last_error;
    EXPECT_NE(testsupport::read_file("save/player.sav"), flight);
    setup_paths_free();
}

TEST_F(SaveGame, GroupRecordsThatFindNoObjectAreSkippedAndTheRestStillApply) {
    RegionRecord& start = *region_at(1);
    start.group->objects->next->hit_points = 40;  // group object 2
    std::vector<uint8_t> bytes = savegame_image();
    // STARTZ's group records: (2, -128, 40), 0. Put an unmatched (9, -128, 5) before them.
    const uint8_t want[] = {2, 0, 0x80, 40, 0, 0};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(want), std::end(want));
    ASSERT_NE(at, bytes.end());
    const uint8_t extra[] = {9, 0, 0x80, 5};
    bytes.insert(at, std::begin(extra), std::end(extra));
    ASSERT_TRUE(reload(bytes));
    EXPECT_EQ(region_at(1)->group->objects->next->hit_points, 40);
    EXPECT_EQ(region_at(1)->group->objects->hit_points, 255);
}

TEST_F(SaveGame, TheDumpShowsOnlyPrintableBytesAsCharacters) {
    std::vector<uint8_t> bytes(20);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 21);
    bytes[0] = 0x15;  // a control code
    bytes[1] = 'A';
    const std::string dump = savegame_dump(bytes, 0);
    const size_t nl = dump.find('\n');
    ASSERT_NE(nl, std::string::npos);
    const std::string first = dump.substr(0, nl);
    EXPECT_EQ(first.substr(0, 6), " 15 41");
    EXPECT_EQ(first.substr(16 * 3, 4), "  .A");
    // The short second line is padded to the full width before its characters.
    const std::string second = dump.substr(nl + 1, dump.find('\n', nl + 1) - nl - 1);
    EXPECT_EQ(second.size(), 16u * 3 + 2 + 4);
    EXPECT_EQ(savegame_dump(bytes, 20), "");
}

// While the player record's no-save flag is set, neither the flight save nor the profile save
// writes anything: the files on disk stay as they were and no world step runs.
TEST_F(SaveGame, TheNoSaveFlagKeepsBothSavesFromWriting) {
    const std::string name = save_file_path(kFlightSaveName);
    savegame_write();
    const auto before = file_read_whole(name);
    ASSERT_TRUE(before.has_value());
    add(1, kCarrier, {0, 0, 0});  // the world changes
    gamer->NoSave = true;
    const int64_t steps = gamer->TimeStepsRun;
    testsupport::CapturedLog log(1);
    savegame_write();
    profile_save();
    EXPECT_EQ(file_read_whole(name), before);
    EXPECT_EQ(gamer->TimeStepsRun, steps) << "no world step";
    EXPECT_FALSE(log.has("saving ")) << log.text();
    EXPECT_FALSE(log.has("Writing kvlconfig.ini")) << log.text();
    gamer->NoSave = false;
    savegame_write();
    EXPECT_NE(file_read_whole(name), before);
}

// A modder's damaged model (its middle half 0xFF) leaves its kind without the turrets that its
// objects' records in a flight save hold. The model is named, never the flight save as damaged;
// the world flown while it is refused (its carriers without turrets) is not written over the
// flight save; once the model is mended the flight save reads back whole.
TEST_F(SaveGame, ADamagedModelIsNamedAndTheFlightSaveWaitsForItsMending) {
    const std::string name = save_file_path(kFlightSaveName);
    add(1, kCarrier, {0, 0, 0});
    ASSERT_TRUE(savegame_write());
    const std::optional<std::vector<uint8_t>> saved = file_read_whole(name);
    ASSERT_TRUE(saved.has_value());
    const std::vector<uint8_t> bytes = *saved;

    std::vector<uint8_t>& model = world.model_file("CARRIER.3D");
    const std::vector<uint8_t> whole = model;
    std::fill(model.begin() + static_cast<long>(model.size() / 4), model.begin() + static_cast<long>(model.size() * 3 / 4), 0xFF);
    // The kind's mounts come from its model, as the game's object table leaves them.
    MountGroup& mounts = object_data()[kCarrier].turrets;
    const MountGroup placed = mounts;
    mounts.placements.clear();
    world.empty();

    std::string why;
    EXPECT_FALSE(savegame_check(bytes, &why));
    EXPECT_EQ(why.rfind("it holds objects whose model CARRIER.3D cannot be loaded (", 0), 0u) << why;
    EXPECT_EQ(why.find("damaged at byte"), std::string::npos) << why;
    std::string ended;
    try {
        reload(bytes);
    } catch (const GameExit& e) {
        ended = e.message;
    }
    EXPECT_NE(ended.find("Cannot restore the flight save save\\player.sav: it holds objects whose model CARRIER.3D "
                         "cannot be loaded ("),
              std::string::npos)
        << ended;
    EXPECT_TRUE(savegame_blocked()) << "the flight save is not written over";
    savegame_blocked() = false;

    // Flown on without it: a new world whose carrier has no turrets is not written over the flight
    // save, which could not be read back once the model is mended.
    // (The docked career starts without it: the file is put back once the new world stands.)
    std::filesystem::remove("save/player.sav");
    world.empty();
    restart();
    testsupport::write_file("save/player.sav", std::string(bytes.begin(), bytes.end()));
    DynamicObject* bare = add(1, kCarrier, {0, 0, 0});
    EXPECT_TRUE(bare->turrets.empty());
    testsupport::CapturedLog log(0);
    EXPECT_TRUE(savegame_write());
    EXPECT_TRUE(file_read_whole(name) == bytes);
    EXPECT_TRUE(log.has("Flight save not written: STARTZ holds an object whose model CARRIER.3D cannot be loaded (")) << log.text();

    // Mended (a new run of the game): the flight save reads back with the carrier's turrets.
    model = whole;
    mounts = placed;
    model_refusals_clear();
    ASSERT_TRUE(reload(bytes));
    auto* back = static_cast<DynamicObject*>(fleet_craft(1).next);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->kind, kCarrier);
    EXPECT_EQ(back->turrets.size(), 2u);
}

// The debris slots' objects are marked for removal before a flight save: after the load they come
// back expired and the first region purge drops them, so a debris field is never doubled.
TEST_F(SaveGame, DebrisCraftAreNotKeptByAFlightSave) {
    DynamicObject* kept = add(1, kCarrier, {100, 0, 0});
    DynamicObject* debris = add(1, kStation, {200, 0, 0});
    debris_table[7].object = debris;
    savegame_write();
    EXPECT_EQ(debris_table[7].object, nullptr) << "the slots are emptied";
    const auto bytes = file_read_whole(save_file_path(kFlightSaveName));
    ASSERT_TRUE(bytes.has_value());
    ASSERT_TRUE(reload(*bytes));
    region_purge(*region_at(1), false);
    int carriers = 0, stations = 0;
    for (RegionObject* o = region_at(1)->objects; o; o = o->next) {
        if (o->kind == kCarrier && o->position.x == 100) ++carriers;
        if (o->kind == kStation && o->position.x == 200) ++stations;
    }
    EXPECT_EQ(carriers, 1);
    EXPECT_EQ(stations, 0) << "the debris craft is gone after one purge";
    (void)kept;
}

// A flight save that is no plain file or too large is refused as a damaged one is, before a byte
// is read (a pipe would hold the game before its first frame): the game ends naming the file and
// the reason, and the file is kept (no flight save is written over it).
TEST_F(SaveGame, AFlightSaveThatIsNoPlainFileEndsTheGameByName) {
    const std::string name = save_file_path(kFlightSaveName);
    const std::string native = plat::fs_native_separators(name);
    for (const auto& odd : testsupport::kOddFiles) {
        SCOPED_TRACE(odd.what);
        testsupport::make_odd_file(native, odd.kind);
        testsupport::CapturedLog log(0);
        const GameExit e = testsupport::expect_game_exit([] { savegame_read(); });
        const std::string said = "Cannot read the flight save " + name + ": " + odd.reason;
        EXPECT_EQ(e.message.rfind(said, 0), 0u) << e.message;
        EXPECT_EQ(e.exit_code, 1);
        EXPECT_TRUE(log.has(said)) << log.text();
        EXPECT_TRUE(savegame_blocked());
        savegame_blocked() = false;
    }
    std::filesystem::remove(native);
    EXPECT_FALSE(savegame_read()) << "no flight save: a new scenario";
}

TEST_F(SaveGame, AProfileSlotOutsideZeroToNineWritesNothingAndKeepsTheCraft) {
    const std::string name = save_file_path(kFlightSaveName);
    const auto before = file_read_whole(name);
    game_config().SetPlayerProfile(10);
    testsupport::CapturedLog log(1);
    savegame_write();
    EXPECT_EQ(PlayerCraft, &fleet_craft(1));
    EXPECT_EQ(file_read_whole(name), before);
    EXPECT_TRUE(log.has("profile slot 10"));
    game_config().SetPlayerProfile(0);
}

}  // namespace
