// AutoGen object files: the header field by field, chains per map, the closed flag and version
// paths, placement of pteAutoGenObj (cells clamped), the global AutoGen and the random helpers.
#include <gtest/gtest.h>

#include <cstdio>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include "platform/bytes.h"
#include "platform/file_open.h"
#include "core/random.h"
#include "terrain/ptemap.h"
#include "terrain/pte_host.h"
#include "terrain/ptepof.h"
#include "terrain/ptewindow.h"
#include "support/odd_files.h"
#include "terrain_fixture.h"

namespace {

using terrain_test::fatal;
using terrain_test::fatal_text;

const char* const kPofCfg =
    "[physical_planet]\nname=rook\ntype=t\nsize=2\ntechlev=1\ndeflev=40\nseed=77\nfog=0\n"
    "[physical_planet]\nname=bare\ntype=t\nsize=2\ntechlev=1\ndeflev=40\nseed=5\nfog=0\n"
    "[object]\ntype=fort\ntype_id=31\nclass=compound\ntechlev=1\n"
    "[object]\ntype=keep\ntype_id=32\nclass=compound\ntechlev=1\n"
    "[object]\ntype=wing\ntype_id=41\nclass=nfleet\ntechlev=1\n"
    "[end]\n";

// One way of damaging a good file and the reason its refusal must give.
struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* reason;
};

std::vector<std::string>& told_lines() {
    static std::vector<std::string> lines;
    return lines;
}

class PofTest : public terrain_test::EngineFolder {
protected:
    void SetUp() override {
        EngineFolder::SetUp();
        ::setenv("PTELOG", "1", 1);
        setup("home=.\\\ncdrom=alt\\\nptefiles=PTE.RES\ntoolsres=TOOLS.RES\n");
        engine_file("pte.cfg", kPofCfg);
        std::filesystem::create_directories(dir / "pof");
        pteConfigure("kvlsetup.ini");
    }
    std::vector<uint8_t> file(const std::string& planet = "rook") {
        return testsupport::bytes_of(testsupport::read_file(dir / ("pof/" + planet + ".pof")));
    }
    PofHeader header(const std::vector<uint8_t>& bytes) {
        PofHeader h;
        std::string error;
        EXPECT_TRUE(pte_parse_pof_header(bytes.data(), bytes.size(), h, error)) << error;
        return h;
    }
    // The records of a map's chain, first to last, checking the backward links on the way.
    std::vector<PofRecord> chain(const std::vector<uint8_t>& bytes, int map) {
        const PofHeader h = header(bytes);
        std::vector<PofRecord> out;
        uint32_t previous = 0;
        for (int64_t at = h.first[map]; at != 0 && out.size() < 100000;) {
            EXPECT_LE(static_cast<size_t>(at) + kPofRecordBytes, bytes.size());
            if (static_cast<size_t>(at) + kPofRecordBytes > bytes.size()) break;
            const PofRecord r = pte_parse_pof_record(bytes.data() + at);
            EXPECT_EQ(r.previous, previous);
            previous = static_cast<uint32_t>(at);
            out.push_back(r);
            at = r.next;
        }
        EXPECT_EQ(h.last[map], static_cast<int64_t>(previous));
        return out;
    }
    void fresh_file(const std::string& planet, int32_t next_id) {
        PofHeader h;
        h.next_id = next_id;
        auto* f = ptePofCreateFile(planet.c_str(), h);
        ptePofClose(f, &h);
    }
    std::string log() {
        pteLogClose();
        return testsupport::read_file(dir / "kvlptedebug.log");
    }
    // rook.pof written as bytes, then an object placed on a map: refused with the header's damage
    // named once, the file left as it is and no temporary left beside it.
    void expect_damage_refused(const std::vector<uint8_t>& bytes, int map, const std::string& reason) {
        testsupport::write_file(dir / "pof/rook.pof", bytes);
        told_lines().clear();
        plat::file_refusal_hook_install([](std::string_view line) { told_lines().emplace_back(line); });
        std::string why;
        EXPECT_EQ(pteAutoGenObj("rook", "fort", map, 1, 5, 5, &why), 0);
        plat::file_refusal_hook_install(nullptr);
        EXPECT_EQ(why, "cannot open .pof .\\pof\\rook.pof: its header is damaged: " + reason);
        ASSERT_EQ(told_lines().size(), 1u);
        EXPECT_TRUE(told_lines()[0].ends_with("pof/rook.pof: its header is damaged: " + reason)) << told_lines()[0];
        EXPECT_TRUE(file() == bytes) << "left as it is";
        EXPECT_FALSE(std::filesystem::exists(dir / "pof/rook.pof.new"));
    }
    // Each case's damage done to a copy of the good file, refused as above.
    template <size_t N>
    void expect_each_damage_refused(const std::vector<uint8_t>& good, int map, const Damage (&cases)[N]) {
        for (const Damage& c : cases) {
            SCOPED_TRACE(c.what);
            std::vector<uint8_t> b = good;
            c.damage(b);
            expect_damage_refused(b, map, c.reason);
        }
    }
};


TEST(PofLayout, HeaderAndRecordFieldByField) {
    PofHeader h;
    h.closed = 1;
    h.next_id = 0x01020304;
    h.name = "longername";
    h.reserved[0] = 0xaa;
    for (int i = 0; i < kPofMaps; ++i) {
        h.first[i] = 1000 + i;
        h.last[i] = 0x100000000LL + 2000 + i;
    }
    const std::vector<uint8_t> b = pte_pof_header_bytes(h);
    ASSERT_EQ(b.size(), 396u);
    EXPECT_EQ(plat::le32(b.data()), 0xff123456u);
    EXPECT_EQ(plat::le32(b.data() + 4), 3u);
    EXPECT_EQ(plat::le32(b.data() + 8), 1u);
    EXPECT_EQ(plat::le32(b.data() + 12), 0x01020304u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 16)), "longerna");
    EXPECT_EQ(b[24], 0);
    EXPECT_EQ(b[25], 0xaa);
    EXPECT_EQ(plat::le64(b.data() + 268 + 8 * 7), 1007u);
    EXPECT_EQ(plat::le64(b.data() + 332), 0x100000000ULL + 2000);
    PofHeader back;
    std::string error;
    ASSERT_TRUE(pte_parse_pof_header(b.data(), b.size(), back, error));
    EXPECT_EQ(back.name, "longerna");
    EXPECT_EQ(back.first[7], 1007);
    EXPECT_EQ(back.last[0], 0x100000000LL + 2000);
    EXPECT_EQ(back.first[8], 0);  // maps 8..15 are not kept in the file
    EXPECT_EQ(back.last[15], 0);
    EXPECT_FALSE(pte_parse_pof_header(b.data(), 395, back, error));
    EXPECT_EQ(error, "shorter than its header");

    PofRecord r{-5, 7, 31, 10800, 0xfffffff0u, 396};
    const auto rb = pte_pof_record_bytes(r);
    EXPECT_EQ(plat::le32(rb.data()), static_cast<uint32_t>(-5));
    EXPECT_EQ(plat::le32(rb.data() + 16), 0xfffffff0u);
    const PofRecord rr = pte_parse_pof_record(rb.data());
    EXPECT_EQ(rr.x, -5);
    EXPECT_EQ(rr.type_id, 31);
    EXPECT_EQ(rr.previous, 396u);
}

TEST_F(PofTest, ChainsGrowPerMapAndSurviveReopening) {
    fresh_file("rook", 500);
    EXPECT_EQ(pteAutoGenObj("rook", "fort", 4, 1, 10, 20), 501);
    std::vector<uint8_t> b = file();
    PofHeader h = header(b);
    EXPECT_EQ(h.closed, 1);
    EXPECT_EQ(h.first[4], 396);
    EXPECT_EQ(h.last[4], 396);
    EXPECT_EQ(pteAutoGenObj("rook", "keep", 4, 1, 11, 20), 502);
    EXPECT_EQ(pteAutoGenObj("rook", "wing", 2, 1, 1, 0), 503);
    b = file();
    const std::vector<PofRecord> four = chain(b, 4);
    ASSERT_EQ(four.size(), 2u);
    EXPECT_EQ(four[0].next, 396u + 24);  // the first record now links to the second
    EXPECT_EQ(four[0].x, (10 << 19) + 0x40000);
    EXPECT_EQ(four[0].y, (20 << 19) + 0x40000);
    EXPECT_EQ(four[0].type_id, 31);
    EXPECT_EQ(four[0].id, 500);
    EXPECT_EQ(four[1].type_id, 32);
    EXPECT_EQ(four[1].id, 501);
    ASSERT_EQ(chain(b, 2).size(), 1u);
    EXPECT_EQ(b.size(), 396u + 3 * 24);

    // The file keeps no chain of maps 8..15: an object there would be gone once it is closed, so
    // none is placed and the file stays as it was.
    for (int map : {8, 9, 15}) {
        std::string why;
        EXPECT_EQ(pteAutoGenObj("rook", "fort", map, 1, 3, 3, &why), 0) << map;
        EXPECT_EQ(why, "map " + std::to_string(map) + " is not kept: .\\pof\\rook.pof keeps the objects of maps 0 to 7 only");
        EXPECT_TRUE(file() == b) << map;
    }
    EXPECT_EQ(pteAutoGenObj("rook", "fort", 4, 1, 12, 20), 504);
    b = file();
    ASSERT_EQ(chain(b, 4).size(), 3u);
    EXPECT_EQ(chain(b, 4)[2].id, 503);
    EXPECT_EQ(b.size(), 396u + 4 * 24);
}

// A closed file whose header words do not agree with its bytes is named with the word at fault
// (the refusal hook, the log, the reason) and left as it is; nothing is placed.
TEST_F(PofTest, AHeaderWhoseWordsDisagreeWithTheFileIsNamedAndTheFileLeftAsItIs) {
    fresh_file("rook", 500);
    ASSERT_EQ(pteAutoGenObj("rook", "fort", 4, 1, 10, 20), 501);
    ASSERT_EQ(pteAutoGenObj("rook", "keep", 4, 1, 11, 20), 502);
    ASSERT_EQ(pteAutoGenObj("rook", "wing", 2, 1, 1, 0), 503);
    const std::vector<uint8_t> good = file();  // map 4: 396 -> 420; map 2: 444
    auto word64 = [](std::vector<uint8_t>& b, size_t at, uint64_t v) {
        for (int i = 0; i < 8; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto word32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    const size_t first4 = 268 + 8 * 4, last4 = 332 + 8 * 4, first2 = 268 + 8 * 2;
    const Damage cases[] = {
        {"magic", [&](auto& b) { word32(b, 0, 0x12345678); }, "its first word is 0x12345678, not 0xff123456: it is no AutoGen file"},
        {"closed flag", [&](auto& b) { word32(b, 8, 7); }, "its closed flag is 7, neither 0 nor 1"},
        {"next id -1", [&](auto& b) { word32(b, 12, 0xffffffffu); }, "its next id -1 is negative"},
        {"next id below an id", [&](auto& b) { word32(b, 12, 501); }, "its next id 501 does not pass id 501 of the record at byte 420"},
        {"last record past the end", [&](auto& b) { word64(b, last4, 1000000); },
         "map 4: byte 1000000 is no record of the file (468 bytes, records from byte 396 every 24)"},
        {"first record inside the header", [&](auto& b) { word64(b, first4, 100); },
         "map 4: byte 100 is no record of the file (468 bytes, records from byte 396 every 24)"},
        {"first record between records", [&](auto& b) { word64(b, first2, 450); },
         "map 2: byte 450 is no record of the file (468 bytes, records from byte 396 every 24)"},
        {"first 0, last set", [&](auto& b) { word64(b, first2, 0); }, "map 2: its first record is at byte 0 but its last at byte 444"},
        {"first set, last 0", [&](auto& b) { word64(b, last4, 0); }, "map 4: its first record is at byte 396 but its last at byte 0"},
        {"first is another chain's", [&](auto& b) { word64(b, first2, 420); }, "map 2: its first record at byte 420 links back to another"},
        {"last short of the chain's end", [&](auto& b) { word64(b, last4, 396); },
         "map 4: its chain ends at byte 420, not at its last record at byte 396"},
        {"chain leads past the end", [&](auto& b) { word32(b, 396 + 16, 2000); }, "map 4: its chain breaks at the record at byte 396"},
        {"empty map with a last word", [&](auto& b) { word64(b, 332 + 8 * 6, 444); },
         "map 6: its first record is at byte 0 but its last at byte 444"},
    };
    expect_each_damage_refused(good, 1, cases);
    // A left-open file is mended first; an id the mended next id cannot pass is refused alike.
    std::vector<uint8_t> b = good;
    word32(b, 8, 0);
    word32(b, 12, 0xffffffffu);
    word32(b, 396 + 12, 0x7fffffff);
    testsupport::write_file(dir / "pof/rook.pof", b);
    std::string why;
    EXPECT_EQ(pteAutoGenObj("rook", "fort", 1, 1, 5, 5, &why), 0);
    EXPECT_EQ(why, "cannot open .pof .\\pof\\rook.pof: its header is damaged: its next id 503 does not pass id 2147483647 of the "
                   "record at byte 396");
    EXPECT_TRUE(file() == b);
    // Ids that would pass 2^31 - 1 are refused before any is given.
    b = good;
    word32(b, 12, 0x7ffffffe);
    testsupport::write_file(dir / "pof/rook.pof", b);
    EXPECT_EQ(pteAutoGenObj("rook", "fort", 1, 2, 5, 5, &why), 0);
    EXPECT_EQ(why, "cannot write .pof .\\pof\\rook.pof: its next id 2147483646 leaves no room for 2 more");
    EXPECT_TRUE(file() == b);
    EXPECT_EQ(pteAutoGenObj("rook", "fort", 1, 1, 5, 5, &why), 2147483647) << why;
}

// A closed file of three objects (maps 0, 3 and 7) that is whole chain by chain but not as a file:
// bytes past its last record, or map 3's words naming map 0's record. Either is named and left as
// it is before anything is placed; without the fault the same file takes the object.
TEST_F(PofTest, AFileTornOrWithARecordOnTwoChainsIsRefusedBeforeAnythingIsPlaced) {
    fresh_file("rook", 500);
    ASSERT_EQ(pteAutoGenObj("rook", "fort", 0, 1, 10, 10), 501);
    ASSERT_EQ(pteAutoGenObj("rook", "keep", 3, 1, 20, 20), 502);
    ASSERT_EQ(pteAutoGenObj("rook", "wing", 7, 1, 30, 30), 503);
    const std::vector<uint8_t> good = file();  // records at 396 (map 0), 420 (map 3), 444 (map 7)
    ASSERT_EQ(good.size(), 468u);
    const Damage cases[] = {
        {"7 stray bytes", [](auto& b) { b.insert(b.end(), {1, 2, 3, 4, 5, 6, 7}); },
         "7 bytes lie past its last record (475 bytes, records from byte 396 every 24)"},
        {"1 stray byte", [](auto& b) { b.push_back(0); }, "1 byte lies past its last record (469 bytes, records from byte 396 every 24)"},
        {"map 3's words on map 0's record",
         [](auto& b) {
             for (const size_t word : {268u + 8 * 3, 332u + 8 * 3})
                 for (int i = 0; i < 8; ++i) b[word + static_cast<size_t>(i)] = static_cast<uint8_t>(uint64_t{396} >> (8 * i));
         },
         "map 3: its record at byte 396 is on the chain of map 0 too"},
    };
    expect_each_damage_refused(good, 3, cases);
    testsupport::write_file(dir / "pof/rook.pof", good);
    EXPECT_EQ(pteAutoGenObj("rook", "fort", 3, 1, 5, 5), 504);
    ASSERT_EQ(chain(file(), 3).size(), 2u);
}

TEST_F(PofTest, CellsAreClampedAlikeForOneAndSeveral) {
    const struct {
        int count, x, y;
        int low_x, high_x, low_y, high_y;
    } cases[] = {
        {1, 300, 2, 250, 250, 2, 2},  // alone: clamped too (cell 300 is off the map)
        {3, 300, 2, 250, 255, 2, 7},
        {5, 0, 9, 0, 5, 9, 14},
        {1, -4, 3, 0, 0, 3, 3},
        {4, 0, 0, 0, 255, 0, 255},    // no cell: anywhere
    };
    int map = 0;
    for (const auto& c : cases) {
        fresh_file("rook", 1);
        kvl::srand(11);
        EXPECT_EQ(pteAutoGenObj("rook", "fort", map, c.count, c.x, c.y), 1 + c.count);
        const std::vector<PofRecord> records = chain(file(), map);
        ASSERT_EQ(records.size(), static_cast<size_t>(c.count));
        for (const PofRecord& r : records) {
            EXPECT_EQ(r.x & 0x7ffff, 0x40000);
            EXPECT_GE(r.x >> 19, c.low_x) << c.x;
            EXPECT_LE(r.x >> 19, c.high_x) << c.x;
            EXPECT_GE(r.y >> 19, c.low_y) << c.y;
            EXPECT_LE(r.y >> 19, c.high_y) << c.y;
        }
        ++map;
    }
    // Count 0 draws pteRandom(10) objects.
    fresh_file("rook", 1);
    kvl::srand(3);
    const int expect = pteRandom(10);
    kvl::srand(3);
    EXPECT_EQ(pteAutoGenObj("rook", "fort", 1, 0, 4, 4), 1 + expect);
}

TEST_F(PofTest, RefusalsAreLoggedFlagAndVersionPaths) {
    fresh_file("rook", 1);
    EXPECT_EQ(pteAutoGenObj("rook", "fort", 16, 1, 1, 1), 0);
    EXPECT_EQ(pteAutoGenObj("rook", "fort", -1, 1, 1, 1), 0);
    EXPECT_EQ(pteAutoGenObj("rook", "tower", 1, 1, 1, 1), 0);
    EXPECT_EQ(pteAutoGenObj("nowhere", "fort", 1, 1, 1, 1), 0);
    EXPECT_EQ(pteAutoGenObj("bare", "fort", 1, 1, 1, 1), 0);  // no file
    const std::string text = log();
    for (const char* line : {"$AG$: pteAutoGenObj(): invalid mapnum\n", "$AG$: pteAutoGenObj(): invalid object\n",
                             "$AG$: pteAutoGenObj(): invalid planet\n",
                             "$AG$: pteAutoGenObj(): cannot open .pof .\\pof\\bare.pof: there is no such file\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    pteConfigure("kvlsetup.ini");
    PofHeader h;
    std::vector<uint8_t> b = file();
    b[4] = 2;  // version 2
    testsupport::write_file(dir / "pof/rook.pof", b);
    EXPECT_EQ(fatal_text([&] { ptePofOpenFile("rook", h); }), fatal("ptePofOpenFile(): Invalid .POF version 2 of .\\pof\\rook.pof, probably old or corrupted file"));
    pteConfigure("kvlsetup.ini");
    testsupport::write_file(dir / "pof/rook.pof", std::vector<uint8_t>(b.begin(), b.begin() + 100));
    EXPECT_EQ(fatal_text([&] { ptePofOpenFile("rook", h); }), fatal("ptePofOpenFile(): .\\pof\\rook.pof is shorter than its header"));
    pteConfigure("kvlsetup.ini");
    std::filesystem::remove_all(dir / "pof");
    EXPECT_EQ(fatal_text([&] { ptePofCreateFile("rook", h); }), fatal("ptePofCreateFile(): file open error: .\\pof\\rook.pof: its folder does not exist"));
    pteConfigure("kvlsetup.ini");
    EXPECT_EQ(fatal_text([&] { pteDoGlobalAg(*pteLookupPhysicalPlanet("rook")); }),
              fatal("pteDoGlobalAg(): Cannot run AutoGen, pof file open error: .\\pof\\rook.pof: its folder does not exist"));
}

// A second program updating a planet's file while the first one has it open (ptetool beside the
// game, two ptetools) is refused as in use and places nothing; the first one's objects all stay,
// each id once.
TEST_F(PofTest, ASecondWriterIsRefusedWhileTheFirstHasTheFileOpen) {
    fresh_file("rook", 1);
    ASSERT_EQ(pteAutoGenObj("rook", "fort", 4, 1, 10, 10), 2);
    PofHeader first;
    auto* open = ptePofOpenFile("rook", first);
    ASSERT_NE(open, nullptr);
    std::string why;
    EXPECT_EQ(pteAutoGenObj("rook", "keep", 4, 1, 11, 11, &why), 0);
    EXPECT_NE(why.find("cannot open .pof .\\pof\\rook.pof: its temporary file "), std::string::npos) << why;
    EXPECT_NE(why.find("is in use by another program saving it"), std::string::npos) << why;
    pteObject o;
    o.x = 3 << 19;
    o.y = 4 << 19;
    o.id = first.next_id++;
    ASSERT_TRUE(ptePofAppendObject(o, 4, open, first));
    ASSERT_TRUE(ptePofClose(open, &first));
    const std::vector<uint8_t> b = file();
    EXPECT_EQ(b.size(), 396u + 2 * 24);
    const std::vector<PofRecord> four = chain(b, 4);
    ASSERT_EQ(four.size(), 2u);
    EXPECT_EQ(four[0].id, 1);
    EXPECT_EQ(four[1].id, 2);
    EXPECT_EQ(header(b).next_id, 3);
    // Once the first is done the file is free again and continues its ids.
    EXPECT_EQ(pteAutoGenObj("rook", "keep", 4, 1, 11, 11), 4);
    EXPECT_EQ(chain(file(), 4).size(), 3u);
}

// Programs updating one file at once, however their turns fall: what each one reported placed is
// in the file, on its map's chain, with an id no other record has; what was refused says "in use".
TEST_F(PofTest, WritersAtOnceLoseNothingTheyReported) {
    fresh_file("rook", 1);
    constexpr int kWriters = 4, kEach = 12;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each writer places its objects, trying one again while another writer holds the
            // file, as a person would; a refusal for any other reason ends it.
            int placed = 0;
            for (int i = 0; i < kEach; ++i) {
                for (;;) {
                    std::string why;
                    if (pteAutoGenObj("rook", "fort", w, 1, 10 + i, 10, &why) != 0) {
                        ++placed;
                        break;
                    }
                    if (why.find("in use") == std::string::npos) {
                        std::fprintf(stderr, "writer %d refused: %s\n", w, why.c_str());
                        ::_exit(100);
                    }
                }
            }
            ::_exit(placed);
        }
        children.push_back(pid);
    }
    // Every writer is waited for before any is judged: the folder goes with the test.
    int statuses[kWriters] = {};
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(::waitpid(children[static_cast<size_t>(w)], &statuses[w], 0), children[static_cast<size_t>(w)]);
    int reported[kWriters] = {};
    for (int w = 0; w < kWriters; ++w) {
        const int status = statuses[w];
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 100) << "writer " << w << " was refused for another reason";
        reported[w] = WEXITSTATUS(status);
    }
    const std::vector<uint8_t> b = file();
    EXPECT_EQ(header(b).closed, 1);
    std::set<int32_t> ids;
    size_t records = 0;
    for (int w = 0; w < kWriters; ++w) {
        const std::vector<PofRecord> c = chain(b, w);
        EXPECT_EQ(c.size(), static_cast<size_t>(reported[w])) << "map " << w;
        for (const PofRecord& r : c) EXPECT_TRUE(ids.insert(r.id).second) << "id " << r.id << " twice";
        records += c.size();
    }
    EXPECT_EQ(b.size(), 396u + 24 * records);  // no record on no chain
    EXPECT_EQ(records, static_cast<size_t>(kWriters * kEach));
}

// A run killed while it updates a planet's file (here in the middle of its objects) leaves the
// file as it was: closed, and the next AutoGen goes on from it.
TEST_F(PofTest, AKilledWriterLeavesTheFileAsItWas) {
    fresh_file("rook", 1);
    ASSERT_EQ(pteAutoGenObj("rook", "fort", 4, 1, 10, 10), 2);
    const std::vector<uint8_t> before = file();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        static int placed = 0;
        pte_host().place_object = [](const ObjectDescriptor&, int32_t, int32_t, int32_t) {
            if (++placed == 3) ::raise(SIGKILL);
        };
        pteAutoGenObj("rook", "fort", 4, 5, 20, 20);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(file(), before);
    std::string why;
    EXPECT_EQ(pteAutoGenObj("rook", "keep", 4, 1, 11, 11, &why), 3) << why;
    EXPECT_EQ(chain(file(), 4).size(), 2u);
}

// A file an earlier version left open (closed flag 0: it wrote in place and was killed) is mended
// when it is next opened, never refused for good: each chain ends at its last whole record, a torn
// record is dropped, the next id passes every id in the file, and standard error names the file.
TEST_F(PofTest, AFileLeftOpenByAnEarlierCrashIsMended) {
    // Two whole records on map 4 (the header still says the chain ends at the first), a third
    // torn after 4 bytes, and a record on map 2 whose first position the header never got.
    PofHeader h;
    h.closed = 0;
    h.next_id = 7;  // the header of an earlier open: ids 7 and 8 were given since
    h.name = "rook";
    h.first[4] = h.last[4] = 396;
    std::vector<uint8_t> b = pte_pof_header_bytes(h);
    auto add = [&](PofRecord r) {
        const auto bytes = pte_pof_record_bytes(r);
        b.insert(b.end(), bytes.begin(), bytes.end());
    };
    add({1 << 19, 1 << 19, 31, 6, 396 + 24, 0});
    add({2 << 19, 2 << 19, 31, 7, 396 + 72, 396});  // links to the torn record
    add({3 << 19, 3 << 19, 31, 8, 0, 0});
    b.insert(b.end(), {1, 2, 3, 4});
    testsupport::write_file(dir / "pof/rook.pof", b);
    told_lines().clear();
    plat::file_refusal_hook_install([](std::string_view line) { told_lines().emplace_back(line); });
    std::string why;
    EXPECT_EQ(pteAutoGenObj("rook", "keep", 4, 1, 11, 11, &why), 10) << why;
    plat::file_refusal_hook_install(nullptr);
    const std::vector<uint8_t> now = file();
    EXPECT_EQ(header(now).closed, 1);
    EXPECT_EQ(now.size(), 396u + 4 * 24);  // the torn bytes gone, the new record after the three
    const std::vector<PofRecord> four = chain(now, 4);
    ASSERT_EQ(four.size(), 3u);
    EXPECT_EQ(four[1].id, 7);
    EXPECT_EQ(four[2].id, 9);
    ASSERT_EQ(told_lines().size(), 1u);
    EXPECT_TRUE(told_lines()[0].ends_with(
        "pof/rook.pof: it was not closed properly (a run that wrote it ended early); mended: 2 of its 3 records are on "
        "the chains of maps 0 to 7, 4 bytes of a torn record dropped, 1 chain cut at a broken link, the next id is 9"))
        << told_lines()[0];
}

// A file no user may write, for the case of a read-only planet's file: a file of mode 0444, or
// for the superuser (whom no mode stops) a link to a kernel attribute that takes no writes. False
// when neither can be had.
bool make_read_only(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (::geteuid() != 0) {
        testsupport::write_file(path, bytes);
        return ::chmod(path.c_str(), 0444) == 0;
    }
    const char* attribute = "/sys/kernel/uevent_seqnum";
    return ::access(attribute, R_OK) == 0 && ::symlink(attribute, path.c_str()) == 0;
}

// What stands in a planet's file's place and is no plain file that can be updated (a pipe, a
// folder, a device, a file no one may write, a link that leads to no file) is refused at once, never waited on: the log and the
// refusal hook (the game's log) name the file and the reason, creating the file is fatal with them,
// and what stood there is left as it was.
TEST_F(PofTest, WhatIsNoWritablePlainFileIsRefusedWithItsReason) {
    namespace fs = std::filesystem;
    testsupport::Watchdog watchdog("a planet's file that is no writable plain file");
    const std::vector<uint8_t> closed_file = [] {
        PofHeader h;
        h.closed = 1;
        return pte_pof_header_bytes(h);
    }();
    const struct {
        const char* planet;
        std::function<bool(const std::string&)> make;
        std::function<bool(const std::string&)> left;
        std::string why;
    } cases[] = {
        {"pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; },
         [](const std::string& p) { return fs::is_fifo(p); }, plat::kNotPlainFile},
        {"folder", [](const std::string& p) { return fs::create_directory(p); },
         [](const std::string& p) { return fs::is_directory(p); }, plat::kFolderHasName},
        {"zero", [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; },
         [](const std::string& p) { return fs::is_symlink(p) && fs::read_symlink(p) == "/dev/zero"; }, plat::kNotPlainFile},
        {"locked", [&](const std::string& p) { return make_read_only(p, closed_file); },
         [](const std::string& p) { return fs::exists(p); }, "the file is read-only"},
        // A link that leads to no file: its target is never made, even by the create.
        {"gone", [&](const std::string& p) { return ::symlink((dir / "pof/away/gone.pof").c_str(), p.c_str()) == 0; },
         [&](const std::string& p) { return fs::is_symlink(p) && !fs::exists(dir / "pof/away/gone.pof"); },
         "it is a link to " + (dir / "pof/away/gone.pof") + ", which leads to no file"},
        {"dangles", [&](const std::string& p) { return ::symlink((dir / "dangles.pof").c_str(), p.c_str()) == 0; },
         [&](const std::string& p) { return fs::is_symlink(p) && !fs::exists(dir / "dangles.pof"); },
         "it is a link to " + (dir / "dangles.pof") + ", which leads to no file"},
    };
    std::string cfg;
    for (const auto& c : cases)
        cfg += std::string("[physical_planet]\nname=") + c.planet + "\ntype=t\nsize=2\ntechlev=1\ndeflev=40\nseed=5\nfog=0\n";
    // The engine is set up again over the new tables (the library measured the old ones).
    pteShutdown();
    MFScloseall();
    engine_file("pte.cfg", cfg + "[object]\ntype=fort\ntype_id=31\nclass=compound\ntechlev=1\n[end]\n");
    told_lines().clear();
    plat::file_refusal_hook_install([](std::string_view line) { told_lines().emplace_back(line); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.planet);
        const std::string name = std::string(".\\pof\\") + c.planet + ".pof";
        const std::string file = dir / ("pof/" + std::string(c.planet) + ".pof");
        ASSERT_TRUE(c.make(file));
        pteConfigure("kvlsetup.ini");
        EXPECT_EQ(pteAutoGenObj(c.planet, "fort", 1, 1, 1, 1), 0);
        EXPECT_NE(log().find("$AG$: pteAutoGenObj(): cannot open .pof " + name + ": " + c.why + "\n"), std::string::npos);
        const std::string line = std::string(c.planet) + ".pof: " + c.why;
        EXPECT_TRUE(std::any_of(told_lines().begin(), told_lines().end(),
                                [&](const std::string& l) { return l.ends_with("pof/" + line); }))
            << ::testing::PrintToString(told_lines());
        pteConfigure("kvlsetup.ini");
        PofHeader h;
        EXPECT_EQ(fatal_text([&] { ptePofCreateFile(c.planet, h); }), fatal("ptePofCreateFile(): file open error: " + name + ": " + c.why));
        EXPECT_TRUE(c.left(file));
    }
    plat::file_refusal_hook_install(nullptr);
}

TEST_F(PofTest, GlobalAutoGenAlternatesCompoundAndFleetFromTheSeed) {
    const PhysicalPlanet& rook = *pteLookupPhysicalPlanet("rook");
    pteDoGlobalAg(rook);
    const std::vector<uint8_t> b = file();
    const PofHeader h = header(b);
    EXPECT_EQ(h.closed, 1);
    EXPECT_EQ(h.name, "rook");
    std::vector<PofRecord> all;
    for (int map = 0; map < kPofFileMaps; ++map)
        for (const PofRecord& r : chain(b, map)) all.push_back(r);
    ASSERT_GT(all.size(), 100u);
    // 16 maps x 244 x 244 cells at deflev 40 of 32768: about 1160 objects, half of them in maps 0..7.
    EXPECT_EQ(pte_global_ag_next_id(), h.next_id);
    EXPECT_GT(h.next_id - 10800, static_cast<int32_t>(all.size()));
    std::sort(all.begin(), all.end(), [](const PofRecord& a, const PofRecord& c) { return a.id < c.id; });
    EXPECT_EQ(all[0].id, 10800);
    for (size_t i = 0; i < all.size(); ++i) {
        const int kind = (all[i].id - 10800) % 4;
        if (kind == 3) {
            EXPECT_EQ(all[i].type_id, 41) << all[i].id;
        } else {
            EXPECT_TRUE(all[i].type_id == 31 || all[i].type_id == 32) << all[i].id;
        }
        EXPECT_GE(all[i].x >> 19, 5);
        EXPECT_LE(all[i].x >> 19, 248);
    }
    // The same seed gives the same file.
    pteDoGlobalAg(rook);
    EXPECT_EQ(file(), b);
    // An AutoGen afterwards opens the closed file and continues its ids.
    EXPECT_EQ(pteAutoGenObj("rook", "fort", 0, 1, 1, 1), h.next_id + 1);
    EXPECT_NE(log().find("Doing Global Planetary AutoGen for: rook\n"), std::string::npos);
}

TEST_F(PofTest, RandomHelpersDrawFromTheGamesGenerator) {
    kvl::srand(9);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = pteRandom(5);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 5);
        seen.insert(v);
    }
    EXPECT_GE(seen.size(), 5u);  // n itself only for the top value 32767
    kvl::srand(9);
    const int first = kvl::rand();
    kvl::srand(9);
    EXPECT_EQ(pteRandom(32767), first);

    const std::vector<uint8_t> none = pteRandomObjectMask(4);  // no planet entered: empty
    ASSERT_EQ(none.size(), 255u * 255u);
    EXPECT_EQ(std::count(none.begin(), none.end(), 1), 0);
    // 1 where a draw is below twice the planet's deflev (80 of 32768).
    pte_set_map_planet(pteLookupPhysicalPlanet("rook"));
    const std::vector<uint8_t> mask = pteRandomObjectMask(4);
    kvl::srand(4);
    for (size_t i = 0; i < mask.size(); ++i) ASSERT_EQ(mask[i], kvl::rand() < 80 ? 1 : 0) << i;
    EXPECT_GT(std::count(mask.begin(), mask.end(), 1), 50);
    EXPECT_EQ(pteRandomObjectMask(4), mask);
}

}  // namespace
