// The region connections file: regions, shared names, surfaces, structures and the fatal paths
// of damaged or missing files.
#include <gtest/gtest.h>

#include <cstring>

#include "galaxy_fixture.h"
#include "regions/region.h"
#include "core/game_exit.h"
#include "support/gamefix.h"

namespace {

using namespace galaxy_fixture;

// Parsing builds the regions in global state, so each test frees them afterwards. Without that,
// the region count and the pointers of one test would carry over to the next.
class Connections : public ::testing::Test {
protected:
    void TearDown() override {
        regions_free();
    }
};

// Runs a parse that must end the game and returns the exit it raised, with message and code. The
// name passed in is the one that appears in the error texts.
GameExit parse_fails(const std::vector<uint8_t>& bytes) {
    return testsupport::expect_game_exit([&] { connect_parse(bytes, "connect.dat"); });
}

// Builds a valid file of four regions that the tests then alter by index: 0 NulSpace, 1 HELIOSZ, 2
// the surface, 3 KESTRELZ. Links and parents are such indexes, so changing the order here breaks
// the tests.
std::vector<RegionDesc> sample() {
    RegionDesc a = space("HELIOSZ", "HELIOS");
    a.structure_base = 10;
    StructureDesc planet;
    planet.id = 12;  // written first, fills the last slot
    planet.kind = 2;
    planet.links = {2};
    planet.name = "Ashby";
    planet.link_name = "";
    planet.position = {1.0, 2.0, 3.0};
    planet.day_length = 1440;
    planet.body_byte = 9;
    planet.inner_zone = 100;
    planet.outer_zone = 300;
    planet.effect_scale = 40;
    planet.day_text = "day";
    planet.pair_number = 3;
    StructureDesc field;
    field.id = 10;
    field.kind = 10;
    field.name = "shoals";
    field.inner_zone = 5;
    field.outer_zone = 120;
    field.effect_scale = 200;
    // Written as ids 12, 10, 11 against a base of 10, which must end up in slots 2, 0 and 1.
    a.structures = {planet, field, gate(11, 3)};

    RegionDesc surface = space("ASHBY SURFACEZ", "HELIOS");
    surface.surface = 1;  // this entry comes later and sets its own byte again
    surface.parent = 1;
    surface.body_picture = "ashby";
    surface.surface_text = "unused";
    surface.palette_name = "ashpal";

    RegionDesc b = space("KESTRELZ", "KESTREL");
    b.route_closed = 1;
    b.structures = {gate(1, 1, 6)};
    return {space("NulSpace", "DEEP"), a, surface, b};
}

TEST_F(Connections, RegionsStructuresAndSurfacesAreBuilt) {
    connect_parse(connect_file_write(sample()), "connect.dat");
    ASSERT_EQ(region_count(), 4);
    EXPECT_EQ(nullspace_index(), 0) << "\"nulspace\" in any case";
    RegionRecord& a = *region_at(1);
    RegionRecord& s = *region_at(2);
    RegionRecord& b = *region_at(3);
    EXPECT_STREQ(a.name, "HELIOSZ");
    EXPECT_EQ(a.index, 1);
    // Compares the pointers and not the text, which is what proves that the name is stored once.
    EXPECT_EQ(a.system_name, s.system_name) << "equal names share one copy";
    EXPECT_EQ(a.quadrant_name, b.quadrant_name);
    EXPECT_STREQ(a.backdrop_name, "stars");
    EXPECT_EQ(a.surface, 0);
    EXPECT_EQ(a.body_picture, nullptr);
    EXPECT_EQ(b.route_closed, 1);

    // Structures fill slot id - base whatever their order in the file.
    ASSERT_EQ(a.structure_count, 3);
    EXPECT_EQ(a.structures[0].kind, 10);
    EXPECT_EQ(a.structures[0].inner_zone, 5);
    EXPECT_EQ(a.structures[0].outer_zone, 120);
    EXPECT_EQ(a.structures[0].effect_scale, 200);
    EXPECT_EQ(a.structures[1].kind, 4);
    // The file gives the link as index 3, a region that is written later. It must still end as a
    // pointer to that region's record.
    EXPECT_EQ(a.structures[1].links.at(0), &b);
    EXPECT_STREQ(a.structures[1].link_name, "to 3");
    const StaticStructure& p = a.structures[2];
    EXPECT_EQ(p.id, 12);
    EXPECT_EQ(p.kind, 2);
    EXPECT_EQ(p.pair_number, 3);
    EXPECT_EQ(p.position.z, 3.0);
    EXPECT_EQ(p.link_count, 1);
    EXPECT_EQ(p.day_length, 1440);
    EXPECT_EQ(p.body_byte, 9);
    EXPECT_EQ(p.inner_zone, 100);
    EXPECT_EQ(p.effect_scale, 40);
    EXPECT_STREQ(p.day_text, "day");
    EXPECT_STREQ(p.name, "Ashby");
    // Lookup by id accepts 10 to 12 here. The ids just past and just below the table give null and
    // not a neighbouring slot.
    EXPECT_EQ(a.structure_by_id(12), &a.structures[2]);
    EXPECT_EQ(a.structure_by_id(13), nullptr);
    EXPECT_EQ(a.structure_by_id(9), nullptr);

    // The body made the linked region its surface; the region's own later entry set the byte again.
    EXPECT_EQ(s.body, &a.structures[2]);
    EXPECT_EQ(s.surface, 1);
    EXPECT_EQ(s.parent, &a);
    EXPECT_STREQ(s.body_picture, "ashby");
    EXPECT_STREQ(s.palette_name, "ashpal");
    EXPECT_EQ(s.structure_count, 0);
    EXPECT_EQ(b.structures[0].kind, 6);
}

TEST_F(Connections, ABodyLinkingAnEarlierRegionSetsItsSurface) {
    auto g = sample();
    g[3].structures.push_back(StructureDesc{});
    // This region's ids start at 1, so id 2 goes to slot 1.
    g[3].structures[1].id = 2;
    g[3].structures[1].kind = 3;
    g[3].structures[1].links = {2};
    connect_parse(connect_file_write(g), "connect.dat");
    // Region 2 is read before region 3, so no later entry of its own writes over the byte that the
    // body sets.
    EXPECT_EQ(region_at(2)->surface, 6) << "kind 3";
    // The planet of region 1 links the same surface, but the body read last is the one that stays.
    EXPECT_EQ(region_at(2)->body, &region_at(3)->structures[1]);
}

TEST_F(Connections, LoadingLogsAndReadsThroughTheMainLibrary) {
    testsupport::FolderLibrary lib({{"connect.dat", connect_file_write(sample())}});
    testsupport::CapturedLog log(1);
    connect_load(lib.handle(), "connect.dat");
    EXPECT_EQ(region_count(), 4);
    GameExit e = testsupport::expect_game_exit([&] { connect_load(lib.handle(), "missing.dat"); });
    EXPECT_STREQ(e.what(), "ERROR_LOADING missing.dat\n");
    EXPECT_EQ(e.exit_code, 1);
    // The whole text is compared: the loading line is written before the file is opened, so a
    // missing file still shows which one was tried.
    EXPECT_EQ(log.text(), "Loading connect.dat\nLoading missing.dat\nERROR_LOADING missing.dat\n");
}

TEST_F(Connections, AFileWithoutNulspaceIsFatal) {
    auto g = sample();
    // The name has to match in full, apart from case. A longer name that starts the same way does
    // not count.
    g[0].name = "nulspace2";
    GameExit e = parse_fails(connect_file_write(g));
    EXPECT_STREQ(e.what(), "NULLSPACE region not found\n");
    EXPECT_EQ(e.exit_code, 1);
    // A file with no regions at all is well formed, but it fails for the same reason.
    EXPECT_STREQ(parse_fails(connect_file_write({})).what(), "NULLSPACE region not found\n");
}

TEST_F(Connections, DamagedFilesAreRefused) {
    struct Case { const char* what; std::function<void(std::vector<RegionDesc>&)> change; const char* message; };
    // The limits follow from the sample: four regions make 4 the first index out of range, and
    // region 1, with base 10 and three structures, accepts ids 10 to 12, so 9 and 13 miss by one
    // on either side.
    const Case cases[] = {
        {"gate to a region past the end", [](auto& g) { g[3].structures[0].links = {4}; },
         "ERROR_LOADING connect.dat: linked region 4 out of range\n"},
        {"gate to a negative region", [](auto& g) { g[3].structures[0].links = {-1}; },
         "ERROR_LOADING connect.dat: linked region -1 out of range\n"},
        {"structure id below the base", [](auto& g) { g[1].structures[1].id = 9; },
         "ERROR_LOADING connect.dat: structure id 9 outside region 1's table\n"},
        {"structure id past the table", [](auto& g) { g[1].structures[1].id = 13; },
         "ERROR_LOADING connect.dat: structure id 13 outside region 1's table\n"},
        {"parent past the end", [](auto& g) { g[2].parent = 7; },
         "ERROR_LOADING connect.dat: parent region 7 out of range\n"},
        {"negative structure count", [](auto& g) { g[3].structure_count = -2; },
         "ERROR_LOADING connect.dat: structure count -2\n"},
        {"more structures than written", [](auto& g) { g[3].structure_count = 2; },
         "ERROR_LOADING connect.dat: truncated\n"},
    };
    for (const Case& c : cases) {
        // Every case alters a sample of its own, so the message can come from that one change
        // alone.
        auto g = sample();
        c.change(g);
        GameExit e = parse_fails(connect_file_write(g));
        EXPECT_STREQ(e.what(), c.message) << c.what;
        EXPECT_EQ(e.exit_code, 1) << c.what;
    }
    auto good = connect_file_write(sample());
    // Cuts of 0 and 1 break off within the two-byte region count, and the longest loses just the
    // last byte. Each must be noticed as truncated, with no read past the end.
    for (size_t cut : {size_t{0}, size_t{1}, size_t{9}, good.size() / 2, good.size() - 1}) {
        GameExit e = parse_fails(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
        EXPECT_STREQ(e.what(), "ERROR_LOADING connect.dat: truncated\n") << cut;
    }
    auto negative = good;
    // Two bytes of 0xff read as a signed 16-bit number give -1.
    negative[0] = 0xff;
    negative[1] = 0xff;
    EXPECT_STREQ(parse_fails(negative).what(), "ERROR_LOADING connect.dat: region count -1\n");
    auto text = good;
    // The length is stored low byte first: 8 for NulSpace, and 0x80 in the high byte makes 0x8008,
    // which is -32760 as a signed 16-bit number.
    text[3] = 0x80;  // the first name's length
    EXPECT_STREQ(parse_fails(text).what(), "ERROR_LOADING connect.dat: text length -32760\n");
    EXPECT_EQ(region_count(), 0) << "nothing of a refused file stays";
}

}  // namespace
