// Terrain map files: versions 2 to 5, the two readers' checks, the default-map fallback, the
// section cache, cell object lists, the extended-texture list and the writer.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/file_open.h"
#include "platform/fs.h"
#include "terrain/ptemap.h"
#include "terrain/ptetex.h"
#include "support/odd_files.h"
#include "terrain_fixture.h"

namespace {

using terrain_test::fatal;
using terrain_test::fatal_text;

// The planet's zq_race is 7 while map_object() sets race 4, so a test can see whether the reader
// replaces the stored race. Only the object type "mast" and the texture id 2100 are declared;
// anything else has no descriptor to find.
const char* const kMapCfg =
    "[physical_planet]\nname=vesk\ntype=ice\nsize=4\ntechlev=1\ndeflev=1\nseed=9\nfog=1\nzq_race=7\n"
    "[texture]\nname=patch\nid=2100\nformat=bmp\nsize=7\n"
    "[object]\ntype=mast\ntype_id=7\nclass=static\ntechlev=1\n"
    "[end]\n";

// Builds an object whose fields hold distinct values, so a field read from the wrong offset shows
// up as a wrong number. The x and y given here are map coordinates, not cells: the cell number
// starts at bit 19.
std::unique_ptr<pteObject> map_object(const std::string& type, int32_t x, int32_t y, int32_t id) {
    auto o = std::make_unique<pteObject>();
    o->type = type;
    o->x = x;
    o->y = y;
    o->z = 8192;
    o->axis1 = {65536, 1, 2};
    o->axis2 = {3, 65536, 4};
    o->axis3 = {5, 6, 65536};
    o->unknown1[14] = 77;
    o->unknown5[9] = 88;
    o->id = id;
    o->race = 4;
    o->caste = 2;
    o->skill = 3;
    return o;
}

// A map of known cells: two objects (one in column 255 at x = 0x7ffffff) and two extended textures.
PteMapCells sample_cells() {
    // The fills can be worked out from the index. Cell 1000 has height 7000 cut to 8 bits (88),
    // texture 1000 and colour 1000 >> 8 = 3, the row it lies in.
    PteMapCells cells;
    for (int i = 0; i < kPteMapCells; ++i) {
        cells.heights[i] = static_cast<uint8_t>(i * 7);
        cells.textures[i] = static_cast<uint16_t>(i % 1024);
        cells.colours[i] = static_cast<uint8_t>(i >> 8);
    }
    // Lists are indexed by row * 256 + column, and the position must agree with the cell: x >> 19
    // is 2 and y >> 19 is 3 here. The low bits give x = 1123141 and y = 1572869, the numbers
    // quoted by the out-of-map messages.
    cells.objects[3 * 256 + 2].push_back(map_object("mast", (2 << 19) + 0x12345, (3 << 19) + 5, 11));
    // 0x7ffffff is the greatest x still on the map, since (256 << 19) - 1 is the same number. The
    // type "unknown" is in no configuration table.
    cells.objects[9 * 256 + 255].push_back(map_object("unknown", 0x7ffffff, 9 << 19, 12));
    for (int c : {4, 5}) {
        ExtendedTexture e;
        e.id = 2100;
        // Extended textures are keyed with a stride of 255, unlike the 256 used for cell lists.
        // Cells (4, 6) and (5, 6) get keys 1534 and 1535. The first corner repeats the column, so
        // a lookup can show which entry it found.
        e.key = c + 6 * 255;
        e.corners = {c, 1, 2, 3, 4, 5, 6, 7};
        pte_mark_extended(cells.extended, e);
    }
    return cells;
}

// The file version is passed apart from the header, and the header's counts are not set. The
// readers are still expected to find two objects, so the counts must come from the cells.
std::vector<uint8_t> versioned_map_bytes(int version, const std::string& name = "m") {
    PteMapHeader h;
    h.name = name;
    h.second_name = "second";
    h.unknown = {1, 2, 3};
    const PteMapCells cells = sample_cells();
    return pte_map_bytes(h, cells.heights.data(), cells, version);
}

// Stores v low byte first, as the file does, whatever the host's byte order. There is no bounds
// check: at + 3 must lie inside b.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Each test writes its map files under the engine folder and then calls start(), which SetUp()
// leaves to the test. The map planet and the objects switch are engine-wide state, not members of
// the fixture.
class MapTest : public terrain_test::EngineFolder {
protected:
    void SetUp() override {
        EngineFolder::SetUp();
        // home and cdrom are the two places searched for a file, which is why some open errors
        // name a path under alt\.
        setup("home=.\\\ncdrom=alt\\\nptefiles=PTE.RES\ntoolsres=TOOLS.RES\n");
        engine_file("pte.cfg", kMapCfg);
        pteSetObjectsEnabled(true);
    }
    void TearDown() override {
        // The switch outlives the fixture, so it is put back to off for whatever test runs next in
        // the same process.
        pteSetObjectsEnabled(false);
        EngineFolder::TearDown();
    }
    // The configuration has to be loaded first, because the planet is looked up in the tables it
    // fills. Tests call this again after a fatal error to go on from a newly configured engine.
    void start() {
        pteConfigure("kvlsetup.ini");
        pte_set_map_planet(pteLookupPhysicalPlanet("vesk"));
    }
    void map_file(const std::string& name, const std::vector<uint8_t>& bytes) { testsupport::write_file(dir / ("pte/" + name), bytes); }
    // The pointers are borrowed from the cell lists, which own the objects. They dangle once the
    // map is read again, cleared or shut down. The order is by cell index, then by position within
    // the cell.
    std::vector<const pteObject*> objects_of(const PteMapCells& cells) {
        std::vector<const pteObject*> out;
        for (const auto& l : cells.objects)
            for (const auto& o : l) out.push_back(o.get());
        return out;
    }
};

TEST_F(MapTest, VersionsTwoToFiveRoundTrip) {
    // Version 2 drops the extended textures. Versions 2 and 3 have object records 8 bytes shorter,
    // without caste and skill.
    const struct {
        int version;
        size_t record;
        bool caste;
        size_t extended;
    } cases[] = {{2, 212, false, 0}, {3, 212, false, 2}, {4, 220, true, 2}, {5, 220, true, 2}};
    start();
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = versioned_map_bytes(c.version);
        // The cells take 4 bytes each: one for height, two for texture and one for colour. Version
        // 2 comes to 1053 + 262144 + 424 = 263621 bytes, version 5 to 1053 + 262144 + 440 + 84 =
        // 263721. The size is asserted first because the offsets used by the damage tests depend
        // on this layout.
        ASSERT_EQ(bytes.size(), 1053 + 4u * 65536 + 2 * c.record + c.extended * 42) << c.version;
        map_file("m.pte", bytes);
        // The returned pointer is the local map's own height array, not a copy, so the next read
        // changes what it points to.
        const uint8_t* heights = pteReadPteFile("m");
        const PteLocalMap& local = pte_local_map();
        EXPECT_EQ(heights, local.heights.data());
        EXPECT_EQ(local.version, c.version);
        EXPECT_EQ(local.object_count, 2);
        EXPECT_EQ(local.heights[1000], static_cast<uint8_t>(7000));
        EXPECT_EQ(local.textures[1000], 1000);
        EXPECT_EQ(local.colours[1000], 3);
        const auto objects = objects_of(local);
        ASSERT_EQ(objects.size(), 2u);
        const pteObject& mast = *local.objects[3 * 256 + 2].at(0);
        EXPECT_EQ(mast.type, "mast");
        EXPECT_EQ(mast.desc, pteFindObjectDesc("mast"));
        EXPECT_EQ(mast.x, (2 << 19) + 0x12345);
        EXPECT_EQ(mast.axis1, (std::array<int32_t, 3>{65536, 1, 2}));
        EXPECT_EQ(mast.axis3, (std::array<int32_t, 3>{5, 6, 65536}));
        EXPECT_EQ(mast.unknown1[14], 77);
        EXPECT_EQ(mast.unknown5[9], 88);
        EXPECT_EQ(mast.id, 11);
        EXPECT_EQ(mast.race, 7);  // the entered planet's zq_race
        // Records older than version 4 hold neither value, and the reader must leave 0 rather than
        // something from the previous map.
        EXPECT_EQ(mast.caste, c.caste ? 2 : 0);
        EXPECT_EQ(mast.skill, c.caste ? 3 : 0);
        // A type without a descriptor is accepted when read: the object is kept with a null desc,
        // so users of desc have to allow for that.
        EXPECT_EQ(local.objects[9 * 256 + 255].at(0)->desc, nullptr);  // x = 0x7ffffff lies in column 255
        ASSERT_EQ(local.extended.size(), c.extended);
        if (c.extended) {
            EXPECT_EQ(local.extended[1].key, 5 + 6 * 255);
            EXPECT_EQ(local.extended[1].desc, pte_texture_descriptor_by_id(2100));
            EXPECT_EQ(pteFindExtendedTexture(4, 6, local.extended)->corners[0], 4);
        }
    }
}

TEST_F(MapTest, ReadersCheckInOrderAndNameTheFile) {
    std::vector<uint8_t> good = versioned_map_bytes(5);
    // Each case damages its own copy of the good version 5 file, so a message can only come from
    // that one change.
    auto with = [&](const std::function<void(std::vector<uint8_t>&)>& change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    const std::string file = ".\\pte\\m.pte";
    // Each row gives the bytes and the fatal text expected from each reader. Where a row has two
    // faults, the message shows which check runs first. The x case uses 1 << 27, one more than the
    // greatest x on the map; the y case shows that coordinates are read as signed.
    const struct {
        std::vector<uint8_t> bytes;
        std::string local, global;  // "" accepted
    } cases[] = {
        {std::vector<uint8_t>(good.begin(), good.begin() + 1000), "pteReadPteFile(): " + file + " is shorter than its header and counts require",
         "pteReadGlobalSection(): " + file + " is shorter than its header and counts require"},
        {with([](auto& b) { put32(b, 4, 6); }), "pteReadPteFile(): invalid ptefile version 6 of " + file + " (2 to 5 are read)",
         "pteReadGlobalSection(): invalid ptefile version 6 of " + file + " (2 to 5 are read)"},
        // The version is tested before the magic; the section reader does not test the magic.
        {with([](auto& b) { put32(b, 4, 1); put32(b, 0, 0); }), "pteReadPteFile(): invalid ptefile version 1 of " + file + " (2 to 5 are read)",
         "pteReadGlobalSection(): invalid ptefile version 1 of " + file + " (2 to 5 are read)"},
        {with([](auto& b) { put32(b, 0, 0x12345678); }), "pteReadPteFile(): " + file + " is not a valid .pte file", ""},
        {with([](auto& b) { put32(b, 20, 3); }), "pteReadPteFile(): " + file + " is shorter than its header and counts require",
         "pteReadGlobalSection(): " + file + " is shorter than its header and counts require"},
        {with([](auto& b) { put32(b, 33, 0xffffffff); }), "pteReadPteFile(): " + file + " has a negative object or extended texture count",
         "pteReadGlobalSection(): " + file + " has a negative object or extended texture count"},
        {std::vector<uint8_t>(good.begin(), good.end() - 1), "pteReadPteFile(): " + file + " is shorter than its header and counts require",
         "pteReadGlobalSection(): " + file + " is shorter than its header and counts require"},
        // Object 0 lies at offset 263197: x at +144, y at +148.
        {with([](auto& b) { put32(b, 263197 + 144, 1u << 27); }),
         "pteReadPteFile(): object 0 of " + file + " lies outside the map (x 134217728, y 1572869)",
         "pteReadGlobalSection(): object 0 of " + file + " lies outside the map (x 134217728, y 1572869)"},
        {with([](auto& b) { put32(b, 263197 + 148, 0xffffffff); }),
         "pteReadPteFile(): object 0 of " + file + " lies outside the map (x 1123141, y -1)",
         "pteReadGlobalSection(): object 0 of " + file + " lies outside the map (x 1123141, y -1)"},
    };
    int n = 0;
    for (const auto& c : cases) {
        start();
        const std::string name = "m";
        map_file("m.pte", c.bytes);
        EXPECT_EQ(fatal_text([&] { pteReadPteFile(name.c_str()); }), c.local.empty() ? "(none)" : fatal(c.local)) << n;
        start();
        EXPECT_EQ(fatal_text([&] { pteReadGlobalSection(name.c_str()); }), c.global.empty() ? "(none)" : fatal(c.global)) << n;
        // Every case reuses the name "m" and sections are cached by name. The section reader
        // accepts the file with the wrong magic, so that section has to be gone before the next
        // case, or its bytes would never be looked at.
        pteShutdown();
        ++n;
    }
}

TEST_F(MapTest, MissingMapsFallBackToTheDefaultMap) {
    // The two files differ in version, 5 against 3, so the version read back tells which of them
    // was opened.
    map_file("default.pte", versioned_map_bytes(5, "default"));
    map_file("plain.pte", versioned_map_bytes(3, "plain"));
    start();
    pteReadPteFile("absent");
    EXPECT_EQ(pte_local_map().version, 5);
    pteReadPteFile("plain.pte");  // not given a second extension
    EXPECT_EQ(pte_local_map().version, 3);
    EXPECT_EQ(pteReadGlobalSection("absent2")->version, 5);
    // A map that is a link to no file is there: named, never read as the default map.
    std::filesystem::create_symlink(dir / "gone/linked.pte", dir / "pte/linked.pte");
    // Both readers are expected to give the same text, beginning with pteReadPteFile() even for
    // the section reader. default.pte still exists here, so falling back to it would show up as no
    // fatal error at all.
    for (const std::function<void()>& read : std::initializer_list<std::function<void()>>{
             [] { pteReadPteFile("linked"); }, [] { pteReadGlobalSection("linked"); }}) {
        start();
        EXPECT_EQ(fatal_text(read),
                  fatal("pteReadPteFile() File open error: .\\pte\\linked.pte: it is a symbolic link that leads to no file"));
    }
    start();
    // With the default map gone as well there is nothing left to fall back to. The error then
    // names default.pte, not the map asked for.
    std::filesystem::remove(dir / "pte/default.pte");
    EXPECT_EQ(fatal_text([] { pteReadPteFile("absent"); }), fatal("pteReadPteFile() File open error: alt\\pte\\default.pte"));
}

TEST_F(MapTest, SectionsAreCachedInFourSlotsRoundRobin) {
    for (int i = 1; i <= 5; ++i) map_file("s" + std::to_string(i) + ".pte", versioned_map_bytes(i == 2 ? 3 : 5, "s"));
    start();
    // The pointer refers to a cache slot, not to a map. After four further sections are loaded,
    // the same pointer holds s5, so callers must not keep it across later reads.
    GlobalSection* first = pteReadGlobalSection("s1");
    EXPECT_EQ(pteReadGlobalSection("s1"), first);
    EXPECT_EQ(first->second_name, "second");
    EXPECT_EQ(pteReadGlobalSection("s2")->second_name, "        ");  // older than version 5
    pteReadGlobalSection("s3");
    pteReadGlobalSection("s4");
    EXPECT_EQ(pteReadGlobalSection("s5"), first);  // the fifth takes the first one's slot
    EXPECT_EQ(pte_global_section(0)->name, "s5");
    EXPECT_EQ(objects_of(*pte_global_section(0)).size(), 2u);  // the old objects were removed
    // s1 lost slot 0 to s5, so this is a miss. The next slot in turn is 1, which drops s2.
    GlobalSection* again = pteReadGlobalSection("s1");
    EXPECT_EQ(again, pte_global_section(1));  // read from disk again into the next slot
    EXPECT_EQ(pte_global_section(1)->name, "s1");
}

TEST_F(MapTest, ExtendedListInsertion) {
    // The list is not fully sorted. With 5, 9 and then 7, the walk passes 5, reaches 9 as the last
    // node and puts 7 behind it. Adding 6 then stops at 9, no longer last, and goes before it: 5,
    // 6, 9, 7. A lookup that stopped at the first greater key would miss the 7.
    const struct {
        std::vector<int> keys;
        std::vector<int> order;
    } cases[] = {
        // The last node is tested before the key: a key reaching the last node goes after it.
        {{9, 5}, {9, 5}},
        {{5, 9, 7}, {5, 9, 7}},
        // Before the last node, a new key goes before the first greater one.
        {{5, 9, 7, 6}, {5, 6, 9, 7}},
        {{3, 9, 5, 1}, {1, 3, 9, 5}},
        {{4, 8, 4}, {4, 8}},           // the same key replaces the head in place
        {{4, 8, 8}, {4, 8}},
    };
    for (const auto& c : cases) {
        std::vector<ExtendedTexture> list;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            ExtendedTexture e;
            e.key = c.keys[i];
            e.id = static_cast<uint16_t>(i);
            pte_mark_extended(list, e);
        }
        std::vector<int> order;
        for (const auto& e : list) order.push_back(e.key);
        EXPECT_EQ(order, c.order);
    }
    // Marking a cell twice keeps one entry, and the later data wins.
    std::vector<ExtendedTexture> list;
    for (uint16_t id : {1, 2}) {
        ExtendedTexture e;
        e.key = 4;
        e.id = id;
        pte_mark_extended(list, e);
    }
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, 2);
    // A hit is a pointer into the vector itself, so a later insertion may invalidate it. A cell
    // without an entry gives null.
    EXPECT_EQ(pteFindExtendedTexture(4, 0, list), &list[0]);
    EXPECT_EQ(pteFindExtendedTexture(3, 0, list), nullptr);
}

TEST_F(MapTest, WriterWritesVersionFiveAndTheCountsOfWhatItWrites) {
    start();
    PteLocalMap& local = pte_local_map();
    local.clear_lists();
    // The temporary object dies at the end of this statement, so the list must hold a copy of its
    // own. Column 1, row 1 is list 257.
    pteInsertObject(*map_object("mast", 1 << 19, 1 << 19, 1), 1, 1);
    pteInsertObject(*map_object("mast", 1 << 19, 1 << 19, 2), 1, 1);
    // The last three arguments are the left edge, the top edge and the size within the texture.
    // The corners run clockwise from (64, 0) with inclusive ends: 64 + 64 - 1 = 127 across and 0 +
    // 64 - 1 = 63 down.
    pteSetExtendedTexture(*pte_texture_descriptor_by_id(2100), 7, 8, 64, 0, 64);
    PteMapHeader h;
    h.name = "out";
    h.version = 2;          // a caller's older version ...
    h.object_count = 9;     // ... and stale counts are not written
    h.extended_count = 0;
    h.unknown = {4, 5, 6};
    // Heights are handed to the writer separately; the object and extended-texture lists come from
    // the local map.
    std::vector<uint8_t> heights(kPteMapCells, 42);
    EXPECT_EQ(pteWritePteFile(h, heights.data()), 1);
    EXPECT_EQ(local.name, "out");
    const std::string bytes = testsupport::read_file(dir / "pte/out.pte");
    ASSERT_EQ(bytes.size(), 1053 + 4u * 65536 + 2 * 220 + 42);
    // Reading the file back replaces the local map, so the checks below are on what reached the
    // disk.
    pteReadPteFile("out");
    EXPECT_EQ(local.version, 5);
    EXPECT_EQ(local.object_count, 2);
    EXPECT_EQ(local.heights[100], 42);
    ASSERT_EQ(local.objects[257].size(), 2u);
    EXPECT_EQ(local.objects[257][1]->id, 2);  // insertion order kept
    ASSERT_EQ(local.extended.size(), 1u);
    EXPECT_EQ(local.extended[0].key, 7 + 8 * 255);
    EXPECT_EQ(local.extended[0].corners, (std::array<int32_t, 8>{64, 0, 127, 0, 127, 63, 64, 63}));
}

// The writer's temporary "<map>.pte.tmp" is only ever a plain file of its own: a pipe, a folder or a
// link (leading nowhere, or to a file elsewhere) in its place is refused at once, never waited on
// nor written through; the fatal message names each place tried and its reason, and nothing is
// left changed.
TEST_F(MapTest, WriterRefusesATemporaryThatIsNoPlainFileOfItsOwn) {
    namespace fs = std::filesystem;
    // Opening a pipe for writing blocks until it has a reader, so a writer that failed to refuse
    // it would hang the test run.
    testsupport::Watchdog watchdog("the map writer's temporary that is no plain file of its own");
    start();
    testsupport::write_file(dir / "kept.pte", "kept");
    // This has to be the very path the writer will use, so it is resolved in the same way and only
    // then given the suffix.
    const std::string temp = *plat::fs_resolve_for_create(".\\pte\\out.pte") + ".tmp";
    // make puts the obstacle in place, left checks that it was not touched, and why is the reason
    // expected in the message. For the links, left also looks at the target: it must not have been
    // created or overwritten.
    const struct {
        const char* what;
        std::function<bool()> make;
        std::function<bool()> left;
        std::string why;
    } cases[] = {
        {"pipe", [&] { return ::mkfifo(temp.c_str(), 0644) == 0; }, [&] { return fs::is_fifo(temp); }, plat::kNotPlainFile},
        {"folder", [&] { return fs::create_directory(temp); }, [&] { return fs::is_directory(temp); }, plat::kFolderHasName},
        {"link to nothing", [&] { return ::symlink((dir / "made.pte").c_str(), temp.c_str()) == 0; },
         [&] { return fs::is_symlink(temp) && !fs::exists(dir / "made.pte"); }, plat::kSymbolicLink},
        {"link to a file", [&] { return ::symlink((dir / "kept.pte").c_str(), temp.c_str()) == 0; },
         [&] { return fs::is_symlink(temp) && testsupport::read_file(dir / "kept.pte") == "kept"; }, plat::kSymbolicLink},
    };
    PteMapHeader h;
    h.name = "out";
    const std::vector<uint8_t> heights(kPteMapCells, 42);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        EXPECT_EQ(fatal_text([&] { pteWritePteFile(h, heights.data()); }),
                  fatal("pteWritePteFile() File open error: " + temp + ": " + c.why + "; alt\\pte\\out.pte: its folder does not exist"));
        EXPECT_TRUE(c.left());
        EXPECT_FALSE(fs::exists(dir / "pte/out.pte"));
        // Removing a link leaves its target alone, so kept.pte survives. The path must be free for
        // the next case's make.
        fs::remove(temp);
        start();
    }
}

TEST_F(MapTest, CellListsAndTheObjectsSwitch) {
    map_file("m.pte", versioned_map_bytes(5));
    start();
    pteSetObjectsEnabled(false);
    pteReadPteFile("m");
    // The count is taken from the file, so with objects switched off it stays 2 while every list
    // is empty. It cannot stand in for the number of objects held.
    EXPECT_EQ(pte_local_map().object_count, 2);
    EXPECT_TRUE(objects_of(pte_local_map()).empty());
    pteSetObjectsEnabled(true);
    const uint32_t changes = pte_local_map().change_counter;
    pteReadPteFile("m");
    EXPECT_EQ(pte_local_map().change_counter, changes + 1);
    const pteObject* mast = pte_local_map().objects[3 * 256 + 2].at(0).get();
    pteRemoveObject(mast, 9, 9);  // an empty list is left alone
    // Cell (255, 9) holds the other object, so its list is not empty and the search can fail,
    // which is fatal. The empty list at (9, 9) just above passes silently.
    EXPECT_EQ(fatal_text([&] { pteRemoveObject(mast, 255, 9); }), fatal("pteRemoveObject(): Couldn't find pteObject at 255,9\n"));
    start();
    pteReadPteFile("m");
    // The second read made new objects, so the earlier pointer must be fetched again before it is
    // used.
    mast = pte_local_map().objects[3 * 256 + 2].at(0).get();
    pteRemoveObject(mast, 2, 3);
    EXPECT_TRUE(pte_local_map().objects[3 * 256 + 2].empty());
    // A map whose extended texture names no descriptor.
    std::vector<uint8_t> b = versioned_map_bytes(5);
    // The last 42 bytes are the second extended texture, which begins with its id, low byte first.
    // 2100 is 0x0834, so changing only the low byte gives 2112, an id the configuration lacks.
    b[b.size() - 42] = 0x40;  // id 0x0840 = 2112
    map_file("m.pte", b);
    EXPECT_EQ(fatal_text([] { pteReadPteFile("m"); }), fatal("PTE configuration error! Texture Descriptor not found: 2112"));
    // Shutdown frees the local map's objects.
    start();
    map_file("m.pte", versioned_map_bytes(5));
    pteReadPteFile("m");
    pteShutdown();
    EXPECT_TRUE(objects_of(pte_local_map()).empty());
}

// The dump ends in a fatal error even when it succeeds, so the file has to be complete before the
// "breakpoint" message is raised.
TEST_F(MapTest, DumpMapWritesTheBytesAndStops) {
    start();
    std::vector<uint8_t> map(kPteMapCells, 0);
    map[0] = 255;
    map[1] = 7;
    EXPECT_EQ(fatal_text([&] { pteDumpMap(map.data()); }), fatal("breakpoint"));
    const std::string dump = testsupport::read_file(dir / "mapdump.dat");
    EXPECT_EQ(dump.substr(0, 8), "255,7,0,");
    // The first three cells take 8 characters, and each of the other 65533 zeros takes two, "0,".
    // That makes 131074, with a comma after the last value and no line breaks.
    EXPECT_EQ(dump.size(), 8 + (kPteMapCells - 3) * 2u);
}

}  // namespace
