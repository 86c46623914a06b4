// Scripted craft from mission files: the sample scenario of the built game folder, a fixture
// scenario written with the same writers, every start placement kind and the movement program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/game_config.h"
#include "core/mathlib.h"
#include "core/options.h"
#include "player/player.h"
#include "regions/connect.h"
#include "regions/events.h"
#include "regions/mission.h"
#include "regions/region.h"
#include "regions/route.h"
#include "player/crew_message_queue.h"
#include "regions/script_code.h"
#include "regions/script_handlers.h"
#include "regions/script_move.h"
#include "regions/timeline.h"
#include "support/mkdata_suite.h"
#include "support/support.h"
#include "world/flight_fixture.h"
#include "world/class.h"
#include "world/dynamic.h"
#include "world/objects.h"

namespace {

// Loads scripted craft into regions and checks what becomes of them: where the start placement
// puts them, which orders the movement program gives, what their triggers say to the player and
// which damaged files end the game. The tests load craft through region_craft_load or
// region_craft_parse, and those that need positions or routes run script_start_place before
// script_route_advance. Regions, events, timeline and texts are global state, so the fixture frees
// them after each test. The last test needs no fixture and reads the scenario sources as plain
// text.
double distance(const Vector3d& a, const Vector3d& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

class MissionData : public testsupport::MkdataSuite {
protected:
    void SetUp() override {
        sine_table_build();
        mount_game_folder();
        objects_load(lib_, "objects.dat");
        class_load(lib_, "objclass.dat");
        connect_load(lib_, "connect.dat");
        // Slot 0 is shared by the whole process, so the old handle is kept here and put back in
        // TearDown.
        keep_library_ = LibraryHandles[0];
        LibraryHandles[0] = lib_;
        player_.ScenarioFile = "cmdr_ZQR0000";
        gamer = &player_;
        // An event left over from an earlier test would satisfy the event_pending checks, so the
        // queue starts empty.
        events_free(event_queue);
    }
    void TearDown() override {
        for (RegionRecord& r : region_array()) {
            // Taking the head off the list is what lets this loop end, and each craft has to be
            // unlinked and released before it is deleted. Structure objects are not in this list,
            // so they are not deleted a second time here.
            while (DynamicObject* o = r.objects) {
                region_object_remove(r, o, true);
                o->release();
                delete o;
            }
        }
        gamer = nullptr;
        LibraryHandles[0] = keep_library_;
        events_free(event_queue);
        acm_timeline_free();
        script_strings_free();
        mission_world_free();
        // The live list runs through the region records themselves, so its head is cleared before
        // regions_free.
        region_live_head() = nullptr;
        route_cache_free();
        regions_free();
        class_free();
        objects_free();
        unmount_game_folder();
    }
    RegionRecord& region(const char* name) {
        RegionRecord* r = region_find(name);
        EXPECT_NE(r, nullptr) << name;
        return *r;
    }
    // Tests the name for null first, because a std::string cannot be built from a null pointer.
    // Returns the first match, or null when no region has the name.
    static RegionRecord* region_find(const char* name) {
        for (RegionRecord& r : region_array())
            if (r.name && std::string(r.name) == name) return &r;
        return nullptr;
    }
    // What the region's group file gives each structure: an object where it stands; the region
    // becomes live.
    void bind_structures(RegionRecord& r) {
        // Call this once per region in a test: binding the region at the head of the live list
        // again would make next_live point at itself. The structures hold plain pointers, and
        // ownership goes to structures_.
        for (StaticStructure& s : r.structures) {
            // As the region's group binds them: scenery, not objects that move or dock.
            auto o = std::make_unique<DynamicObject>();
            o->flags = kFlagRegionObject;
            o->region = &r;
            // The distance checks in the tests build on this radius: more than 9000 from the
            // station's edge means more than 9500 from its centre.
            o->radius = 500.0f;
            o->position = o->placement.position = s.position;
            s.object = o.get();
            structures_.push_back(std::move(o));
        }
        r.next_live = region_live_head();
        region_live_head() = &r;
    }
    // Looks only in the given region and returns null when no craft there has the id, so callers
    // assert on the result before they use it where a load may have failed.
    static DynamicObject* craft(RegionRecord& r, int16_t script_id) {
        for (RegionObject* o = r.objects; o; o = o->next)
            if (o->as_dynamic()->script_id == script_id) return o->as_dynamic();
        return nullptr;
    }
    static int count(const RegionRecord& r) {
        int n = 0;
        for (RegionObject* o = r.objects; o; o = o->next) ++n;
        return n;
    }
    // Assembles script text; names: craft 2049 "lead", structures by number.
    static std::vector<uint8_t> code(const std::string& text) {
        std::vector<ScriptLine> lines;
        std::istringstream in(text);
        std::string l;
        int n = 0;
        while (std::getline(in, l)) lines.push_back({++n, l});
        ScriptNames names;
        // Only "lead" resolves. Any other name gives nullopt, so scripts passed to code() have to
        // refer to structures by number.
        names.id = [](std::string_view s) -> std::optional<int> {
            if (s == "lead") return 2049;
            return std::nullopt;
        };
        std::vector<uint8_t> out;
        std::string error;
        // n numbered the lines while reading and is now handed to script_assemble, so the failure
        // text prints whatever value the call leaves in it.
        EXPECT_TRUE(script_assemble(lines, names, out, n, error)) << n << ": " << error;
        return out;
    }
    static int16_t kind_of(const char* model) { return static_cast<int16_t>(objects_find_model(model)); }

    PlayerRecord player_;
    int keep_library_ = 0;
    // Owns the objects that the structures point to. Members are destroyed after TearDown has run,
    // so these objects outlive the regions that refer to them.
    std::vector<std::unique_ptr<DynamicObject>> structures_;
};

TEST_F(MissionData, TheSampleScenarioLoadsAndReloadingAddsNoCraft) {
    RegionRecord& xc1z = region("XC1Z");
    bind_structures(xc1z);
    region_craft_load(&xc1z);
    // The picket, hauler, scout and courier, and the depot, its escort and the mercenary.
    ASSERT_EQ(count(xc1z), 7);
    // All seven craft are already in the region, so a second load must find them there and add
    // nothing.
    region_craft_load(&xc1z);
    EXPECT_EQ(count(xc1z), 7);
    DynamicObject* picket = craft(xc1z, 2049);
    DynamicObject* scout = craft(xc1z, 2051);
    ASSERT_NE(picket, nullptr);
    ASSERT_NE(scout, nullptr);
    EXPECT_EQ(picket->names[0], "Videzo picket");
    EXPECT_EQ(picket->script.back(), kScriptEnd);
    // script_length leaves out the closing kScriptEnd, so a script of 40 bytes is stored as 41.
    EXPECT_EQ(picket->script_length + 1u, picket->script.size());
    DynamicObject* hauler = craft(xc1z, 2050);
    ASSERT_NE(hauler, nullptr);
    // The hauler starts with 2 percent of its hull, so a hull_max of 1000 leaves 20, and with no
    // shield.
    EXPECT_EQ(hauler->hull, hauler->hull_max * 2 / 100);
    EXPECT_EQ(hauler->shield, 0);

    // Placement comes before any script_route_advance, since it decides where the craft stands and
    // whether its script is active.
    for (DynamicObject* o : {picket, scout, hauler}) script_start_place(o);
    const RegionObject* station = xc1z.structure_by_id(1)->object;
    const RegionObject* gate = xc1z.structure_by_id(2)->object;
    EXPECT_GT(distance(picket->position, station->position), 9000.0 + station->radius);
    EXPECT_TRUE(picket->flags & kFlagScriptActive);
    EXPECT_TRUE(picket->state_bits & kStatePlaced);
    ASSERT_NE(picket->script_first_handler, nullptr);
    EXPECT_EQ(*picket->script_first_handler, kScriptGuard);
    // The scout waits two minutes at the station.
    EXPECT_EQ(scout->hold_time, 120000);
    // A craft with a start delay is held, and its script stays inactive for that time. Two minutes
    // are 2 * 60 * 1000 = 120000 in hold_time.
    EXPECT_EQ(scout->life_state, kLifeHeld);
    EXPECT_FALSE(scout->flags & kFlagScriptActive);

    // The movement program: past the gate, past the station, then round it; the end holds.
    script_route_advance(picket);
    EXPECT_EQ(picket->order, kOrderStrike);  // a goto keeps the craft's order
    EXPECT_EQ(picket->order_target, gate);
    script_route_advance(picket);
    EXPECT_EQ(picket->order_target, station);
    script_route_advance(picket);
    EXPECT_EQ(picket->order, kOrderStandardOrbit);
    EXPECT_EQ(picket->manoeuvre, kManOrbit);
    EXPECT_EQ(picket->orbit_center, station);
    EXPECT_EQ(picket->orbit_radius, 8000);
    // The position in the movement program is kept to show that an advance past the last step
    // moves neither the pointer nor the order.
    const uint8_t* last = picket->script_move;
    script_route_advance(picket);
    EXPECT_EQ(picket->script_move, last);
    EXPECT_EQ(picket->order, kOrderStandardOrbit);

    // The rest of the mission file and the text table.
    mission_world_load();
    EXPECT_EQ(xc1z.generator_count, 1);
    const StaticStructure* shoals = region("KESTRELZ").structure_by_id(13);
    ASSERT_NE(shoals, nullptr);
    EXPECT_EQ(shoals->debris_count, 2);
    // SetUp emptied the queue and the craft load is not what is tested here: both events must be
    // waiting once the mission's world data is in.
    EXPECT_TRUE(event_pending(event_queue, 10));
    EXPECT_TRUE(event_pending(event_queue, 11));
    acm_timeline_load();
    ASSERT_EQ(acm_timeline().entries.size(), 1u);
    EXPECT_EQ(acm_timeline().entries[0].theatre, region("HELIOS MINORZ").index);
    // The timeline entry holds only a reference to its text, which script_string looks up in the
    // text table, so the texts must be loaded by this point.
    EXPECT_STREQ(script_string(acm_timeline().entries[0].log_texts[0]), "Raiders reported near the Helios Minor gates.");
}

// The sample's greeting at the start and its first-watch medal (user event 12) come from the craft
// of the region the player flies in: the Videzo picket for the Videzo approach, the Ashby guard
// for Ashby orbit; the other region's craft says nothing and awards nothing.
TEST_F(MissionData, TheGreetingAndFirstWatchComeFromThePlayersRegion) {
    RegionRecord& xc1z = region("XC1Z");
    RegionRecord& ashby = region("ASHBYZ");
    for (RegionRecord* r : {&xc1z, &ashby}) {
        bind_structures(*r);
        region_craft_load(r);
    }
    mission_world_load();  // the scenario's texts
    DynamicObject* picket = craft(xc1z, 2049);
    DynamicObject* guard = craft(ashby, 2071);
    ASSERT_NE(picket, nullptr);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->names[0], "Ashby guard");
    // A null greeting means that nothing may be said and no medal given. silent is a piece of text
    // that must not appear in any broadcast of that case.
    struct Case {
        RegionRecord* region;
        const char *greeting, *watch, *silent;
    };
    const Case cases[] = {
        {&xc1z, "welcome to the Videzo approach", "first watch on the approach", "Ashby"},
        {&ashby, "welcome to Ashby orbit", "first watch in Ashby orbit", "Videzo"},
        {&region("VANTAZ"), nullptr, nullptr, "welcome"},
    };
    // PlayerCraft will point at a local of the loop body, so the old pointer is kept and restored
    // after the loop.
    DynamicObject* keep = PlayerCraft;
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region->name);
        DynamicObject me;
        me.region = c.region;
        PlayerCraft = &me;
        // Tally is cleared per case, so the count checked below comes from this run alone.
        player_.Tally = {};
        crew_messages_reset();
        game_log_set(log, 2);
        // The same temporary file serves every case. Rewinding does not shorten it, so a short run
        // can leave the tail of a longer one behind its own output.
        std::rewind(log);
        for (DynamicObject* o : {picket, guard}) {
            o->state_bits &= static_cast<uint8_t>(~kStateScriptStarted);  // each case is a new game's start
            trigger_start_fire(o);
        }
        user_event_signal(12);
        std::fflush(log);
        // The write position marks the end of this run's output, and reading stops there to keep
        // out older text further on in the file.
        const long end = std::ftell(log);
        std::rewind(log);
        std::string text(static_cast<size_t>(end), '\0');
        EXPECT_EQ(std::fread(text.data(), 1, text.size(), log), text.size());
        game_log_set(nullptr, 0);
        // rfind with position 0 matches only at the start of a line, so the same words in another
        // kind of log line do not count as spoken.
        std::string said;  // the broadcast lines of this run
        std::istringstream lines(text);
        for (std::string l; std::getline(lines, l);)
            if (l.rfind("broadcast ", 0) == 0) said += l + "\n";
        if (c.greeting) {
            EXPECT_NE(said.find(c.greeting), std::string::npos) << said;
            EXPECT_NE(said.find(c.watch), std::string::npos) << said;
            // Both craft receive the event, so a count of 2 would mean that the craft of the other
            // region had awarded its medal too.
            EXPECT_EQ(player_.Tally[1], 1) << "one Star of Merit";
        } else {
            EXPECT_EQ(player_.Tally[1], 0);
        }
        EXPECT_EQ(said.find(c.silent), std::string::npos) << said;
    }
    std::fclose(log);
    PlayerCraft = keep;
    crew_messages_reset();
}

TEST_F(MissionData, TheQuickStartCraftFlyTheirRoutes) {
    RegionRecord& xc1z = region("XC1Z");
    bind_structures(xc1z);
    region_craft_load(&xc1z);
    DynamicObject* picket = craft(xc1z, 2049);
    DynamicObject* hauler = craft(xc1z, 2050);
    ASSERT_NE(picket, nullptr);
    ASSERT_NE(hauler, nullptr);
    for (DynamicObject* o : {picket, hauler}) {
        script_start_place(o);
        // The first advance takes up the first step of the program, which for the picket is the
        // flight to the gate.
        script_route_advance(o);
    }
    RegionObject* station = xc1z.structure_by_id(1)->object;
    RegionObject* gate = xc1z.structure_by_id(2)->object;
    const double picket_start = distance(picket->position, gate->position);
    const double hauler_start = distance(hauler->position, gate->position);
    // Frames of 40 ms make 25 a second, so 25 * 30 = 750 frames are 30 seconds of flight.
    for (int i = 0; i < 25 * 30; ++i) flight_fixture::frame(*picket, 40);
    EXPECT_LT(distance(picket->position, gate->position), picket_start - 20000.0);
    // The transport turns slowly before it sets off from the station for the gate.
    for (int i = 0; i < 25 * 150; ++i) flight_fixture::frame(*hauler, 40);
    EXPECT_LT(distance(hauler->position, gate->position), hauler_start - 5000.0);
    // At the gate the picket's step ends and the next one takes it back to the station.
    picket->position_set(gate->position);
    // The loop ends as soon as the target changes, and five frames are the most the step may take
    // to notice that the craft has arrived.
    for (int i = 0; i < 5 && picket->order_target == gate; ++i) flight_fixture::frame(*picket, 40);
    EXPECT_EQ(picket->order_target, station);
}

TEST_F(MissionData, AFixtureScenarioWithEveryPlacementKind) {
    RegionRecord& xc1z = region("XC1Z");
    bind_structures(xc1z);
    const int16_t raider = kind_of("RAIDER.3D");
    ASSERT_GT(raider, 0);
    MissionDesc m;
    m.region_count = region_count();
    // One craft list per region, indexed by region index, so lists stay empty for regions that get
    // no craft.
    m.craft.resize(static_cast<size_t>(region_count()));
    // Appends a craft to XC1Z's list. All of them share one class and differ only in id and
    // script, so differences in the checks come from the placement.
    auto add = [&](int16_t id, const std::string& script) {
        MissionCraft c;
        c.script_id = id;
        c.class_kind = raider;
        c.texts = {"", "", "", "", ""};  // zero-length texts: a length and one byte each
        c.script = code(script);
        m.craft[static_cast<size_t>(xc1z.index)].push_back(c);
    };
    add(2049, "place near 0 1 3 0\n");
    add(2050, "place surface 0 9 0 100.5 -200 1000 0\n");
    add(2051, "place orbit 0 1 7000 300 5 -6\n");
    add(2052, "place spawn 0\n");
    add(2053, "place formation 0 lead 400 3\n");
    add(2054, "place near 60000 2 0 lead\n");
    const auto bytes = mission_file_write(m);
    // Every other region's offset is 0: no craft and no error.
    for (RegionRecord& r : region_array())
        if (&r != &xc1z) EXPECT_EQ(region_craft_parse(bytes, "F.MIS", r), 0);
    ASSERT_EQ(region_craft_parse(bytes, "F.MIS", xc1z), 6);
    // Every id from the file is already in the region, so parsing the same bytes again adds none.
    EXPECT_EQ(region_craft_parse(bytes, "F.MIS", xc1z), 0);
    for (RegionObject* o = xc1z.objects; o; o = o->next) {
        EXPECT_TRUE(o->as_dynamic()->names[0].empty());
        script_start_place(o->as_dynamic());
    }
    const RegionObject* station = xc1z.structure_by_id(1)->object;

    DynamicObject* near = craft(xc1z, 2049);
    const double r = distance(near->position, station->position);
    // The script's 3 stands for 3000, on top of a gap of 500 and both radii. With the station's
    // radius of 500 that is at least 4000 plus the craft's own radius, less 1 for rounding.
    EXPECT_GE(r, station->radius + near->radius + 500 + 3000 - 1);
    EXPECT_EQ(near->manoeuvre, kManWayFollow);
    EXPECT_EQ(near->autopilot, kAutoFollow);

    DynamicObject* surface = craft(xc1z, 2050);
    EXPECT_NEAR(surface->position.x, 100.5, 1e-6);
    EXPECT_NEAR(surface->position.y, -200.0, 1e-6);
    // The height in the script is in feet and the position in metres: 1000 * 0.3048 = 304.8. The x
    // and y values are taken as they stand.
    EXPECT_NEAR(surface->position.z, 304.8, 1e-6);
    EXPECT_EQ(surface->order, kOrderHold);
    EXPECT_TRUE(surface->state_bits & kStatePlaced);

    DynamicObject* orbit = craft(xc1z, 2051);
    EXPECT_NEAR(orbit->position.y, station->position.y + 7000, 1e-6);
    EXPECT_EQ(orbit->autopilot, kAutoFixedOrbit);
    EXPECT_EQ(orbit->order, kOrderStandardOrbit);
    EXPECT_EQ(orbit->thrust, 300.0f);
    EXPECT_EQ(orbit->turn_step[0], 5);
    EXPECT_EQ(orbit->turn_step[1], -6);
    // Unlike the surface and spawn placements, an orbit start leaves kStatePlaced clear.
    EXPECT_FALSE(orbit->state_bits & kStatePlaced);

    DynamicObject* spawn = craft(xc1z, 2052);
    EXPECT_TRUE(spawn->state_bits & kStatePlaced);
    // Only a lower bound is checked, so the test does not depend on the exact spot chosen.
    EXPECT_GE(distance(spawn->position, Vector3d{0, 0, 0}), 1000.0);

    DynamicObject* wing = craft(xc1z, 2053);
    EXPECT_EQ(wing->leader, near);
    EXPECT_EQ(wing->order, kOrderEscort);
    EXPECT_EQ(wing->manoeuvre, kManEscort);
    // The script's 400 is the gap between the two hulls, so both radii are added to get the
    // distance between centres. The offset's x and y alone make up that length.
    EXPECT_NEAR(std::sqrt(wing->formation_offset.x * wing->formation_offset.x +
                          wing->formation_offset.y * wing->formation_offset.y),
                400.0 + wing->radius + near->radius, 1e-3);
    EXPECT_NEAR(distance(wing->position, near->position), 400.0 + wing->radius + near->radius, 1e-3);

    DynamicObject* held = craft(xc1z, 2054);
    // The leading 60000 in its script is a start delay, which is why this craft is held and is
    // left out of the active ones checked last.
    EXPECT_EQ(held->life_state, kLifeHeld);
    EXPECT_EQ(held->manoeuvre, kManPursue);  // it faces its pursuit craft
    for (DynamicObject* o : {near, surface, orbit, spawn, wing}) EXPECT_TRUE(o->flags & kFlagScriptActive);
}

TEST_F(MissionData, ACraftMarkedCloakedIsCloakedAtOnceAtLoad) {
    RegionRecord& xc1z = region("XC1Z");
    MissionDesc m;
    m.craft.resize(static_cast<size_t>(region_count()));
    // Two craft that differ only in id and the cloaked flag, so the second shows that the cloak
    // comes from the flag.
    for (int16_t id : {2049, 2050}) {
        MissionCraft c;
        c.script_id = id;
        c.class_kind = kind_of("RAIDER.3D");
        c.cloaked = id == 2049 ? 1 : 0;
        c.script = {kScriptPlace, 0, 0, 0, 0, 11};
        m.craft[static_cast<size_t>(xc1z.index)].push_back(c);
    }
    const auto bytes = mission_file_write(m);
    // With every cloak effect on, as shipped, a fade would leave the craft visible for seconds.
    GameConfig& cfg = game_config();
    // The configuration is shared with other tests, so both settings are remembered and put back
    // after the parse.
    const bool fx = cfg.GetBool("CloakFX"), npfx = cfg.GetBool("NonPlayerFX");
    cfg.SetBool("CloakFX", true);
    cfg.SetBool("NonPlayerFX", true);
    ASSERT_EQ(region_craft_parse(bytes, "F.MIS", xc1z), 2);
    cfg.SetBool("CloakFX", fx);
    cfg.SetBool("NonPlayerFX", npfx);
    const DynamicObject* cloaked = craft(xc1z, 2049);
    EXPECT_EQ(cloaked->cloak_mode, 1);
    EXPECT_EQ(cloaked->cloak, kCloakOn);
    EXPECT_TRUE(cloaked->is_cloaked());  // what every target search and contact list tests
    EXPECT_FALSE(cloaked->state_bits & kStateCloakShown);
    const DynamicObject* plain = craft(xc1z, 2050);
    EXPECT_EQ(plain->cloak_mode, 0);
    EXPECT_EQ(plain->cloak, kCloakOff);
    EXPECT_FALSE(plain->is_cloaked());
}

TEST_F(MissionData, DamagedCraftSectionsAreFatal) {
    RegionRecord& xc1z = region("XC1Z");
    MissionDesc m;
    m.craft.resize(static_cast<size_t>(region_count()));
    MissionCraft c;
    c.script_id = 2049;
    c.class_kind = kind_of("RAIDER.3D");
    c.script = {kScriptPlace, 0, 0, 0, 0, 11};
    m.craft[static_cast<size_t>(xc1z.index)].push_back(c);
    const auto good = mission_file_write(m);
    // The file opens with 12 bytes and then one 4-byte offset per region, so the offset of region
    // 3 is at 12 + 4 * 3 = 24.
    const size_t slot = 12 + 4 * static_cast<size_t>(xc1z.index);
    // The offset leads to the region's craft section: a 2-byte count, the first craft's 2-byte
    // script id, then its texts.
    const size_t at = plat::le32(good.data() + slot);
    struct Case {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // Values are little-endian: ff ff reads as -1 in a 16-bit field and ff 7f as 32767. The class
    // is found by skipping count and id (4 bytes), five empty texts of 3 bytes each (15) and 7
    // more bytes.
    const Case cases[] = {
        {"craft offset past the end", slot, {0xff, 0xff, 0, 0}},
        {"negative craft count", at, {0xff, 0xff}},
        {"script id outside the craft ids", at + 2, {5, 0}},
        {"negative text length", at + 4, {0xff, 0xff}},
        {"unknown class", at + 4 + 15 + 7, {0xff, 0x7f}},
    };
    for (const Case& k : cases) {
        // Each case patches a fresh copy in place, so it holds exactly one kind of damage and
        // keeps its length.
        auto bytes = good;
        std::copy(k.bytes.begin(), k.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(k.offset));
        try {
            region_craft_parse(bytes, "F.MIS", xc1z);
            // Reached only if the parse returned normally, which means the damaged bytes were
            // accepted.
            ADD_FAILURE() << k.what;
        } catch (const GameExit& e) {
            EXPECT_EQ(e.exit_code, 1);
            EXPECT_NE(e.message.find("F.MIS"), std::string::npos) << k.what << ": " << e.message;
        }
    }
    // A scenario whose files are missing stops the game naming the file.
    player_.ScenarioFile = "nosuch";
    EXPECT_THROW(region_craft_load(&xc1z), GameExit);
    EXPECT_THROW(mission_world_load(), GameExit);
    EXPECT_THROW(script_strings_load(), GameExit);
    // No failed parse or load may leave a craft behind, even when the damage lies after the id and
    // texts have been read.
    EXPECT_EQ(count(xc1z), 0);
}

// Every line a sample scenario's craft speaks to the player (say, broadcast) stands inside an
// "if in_player_region" block of its handler: a craft's words reach a player flying in its own
// region, never one elsewhere in the galaxy (a career at Ashby or Vanta hears nothing of the
// Videzo approach's or Helios Minor's traffic).
TEST(SampleScenarios, EveryLineSpokenToThePlayerIsOfThePlayersRegion) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testsupport::source_dir()) / "data" / "missions";
    int files = 0, spoken = 0;
    for (const fs::directory_entry& f : fs::directory_iterator(dir)) {
        if (f.path().extension() != ".txt") continue;
        ++files;
        std::ifstream in(f.path());
        ASSERT_TRUE(in) << f.path();
        // The open blocks of the current craft's script: "scenario" or the condition of an if
        // ("!" before the condition of an ifnot).
        std::vector<std::string> open;
        std::string craft;
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            ++n;
            // Drops a comment from ';' on. Without one, find returns npos and substr keeps the
            // whole line.
            line = line.substr(0, line.find(';'));
            std::istringstream words(line);
            std::string word, condition;
            if (!(words >> word)) continue;
            if (word == "craft") {
                // A new craft starts a new script, so blocks open in the previous one must not
                // count as guards for it.
                open.clear();
                craft = line;
            } else if (word == "scenario") {
                open.push_back("scenario");
            } else if (word == "if" || word == "ifnot") {
                words >> condition;
                // The "!" keeps "ifnot in_player_region" from passing as a guard, since the
                // comparison below needs the bare condition.
                open.push_back((word == "ifnot" ? "!" : "") + condition);
            } else if (word == "end") {
                // An end with nothing open would make pop_back undefined, so the test stops here
                // and names the file and line.
                ASSERT_FALSE(open.empty()) << f.path().filename() << ":" << n;
                open.pop_back();
            } else if (word == "say" || word == "broadcast") {
                ++spoken;
                bool guarded = false;
                // Any enclosing block will do, not just the innermost, so a say nested in a
                // further if still counts as guarded. A block opened with "if 1" is accepted as
                // well.
                for (const std::string& o : open) guarded = guarded || o == "in_player_region" || o == "1";
                EXPECT_TRUE(guarded) << f.path().filename().string() << ":" << n << " (" << craft
                                     << ") speaks outside an \"if in_player_region\" block: " << line;
            }
        }
    }
    // With no files or no spoken lines the loop would pass without having checked anything, so
    // both counts must be above zero.
    EXPECT_GT(files, 0) << dir;
    EXPECT_GT(spoken, 0) << "the sample scenarios speak";
}

}  // namespace
