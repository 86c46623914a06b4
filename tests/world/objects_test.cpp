// The object table: the 205-byte records at their offsets, the name entries, the drift kind
// and the fatal paths of damaged or missing files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/bytes.h"
#include "core/game_exit.h"
#include "support/gamefix.h"
#include "world/class.h"
#include "world/objects.h"

namespace {

// Builds object files in memory, by hand or through objects_file_write, feeds them to
// objects_parse and checks either the resulting global table or the GameExit that a refused file
// raises. The accessors read that one shared table, so a test must parse before it looks, and a
// second parse replaces what the first left. The fixture empties the table after a test so that
// kinds do not carry over into the next. The class table is a second piece of shared state:
// objects_parse checks against it, and a test that fills it has to free it itself.
class ObjectTable : public ::testing::Test {
protected:
    void TearDown() override { objects_free(); }
};

// The file name passed here is what the expected messages repeat after ERROR_LOADING.
GameExit objects_parse_fails(const std::vector<uint8_t>& bytes) {
    return testsupport::expect_game_exit([&] { objects_parse(bytes, "objects.dat"); });
}

// Copies raw host bytes with no bounds check, so at + n must stay within b.
void put(std::vector<uint8_t>& b, size_t at, const void* v, size_t n) { std::memcpy(b.data() + at, v, n); }

// A file of one record built by hand at the record's offsets, then the names and drift kind.
TEST_F(ObjectTable, RecordFieldsAreReadAtTheirOffsets) {
    std::vector<uint8_t> rec(kObjectDataSize, 0xEE);  // fields the game does not read stay 0xEE
    struct Field { size_t offset; int64_t value; int width; };
    const Field ints[] = {
        {0, -7, 2},      {28, 2500, 4},   {32, 400, 4},     {36, 900, 4},    {40, 22, 2},   {42, 0x20008, 4},
        {50, 15, 4},     {74, 333, 4},    {86, 2400, 4},    {90, 1500, 4},   {94, 200, 4},  {98, 4000, 4},
        {102, 12000, 4}, {106, -5, 4},    {110, 6, 4},      {114, 7, 4},     {130, 60000, 4}, {134, 4000, 4},
        {138, 250, 4},   {142, 4100, 4},  {146, 1500, 4},   {162, 9, 1},     {163, -1, 2},  {169, 2, 2},
        {175, 1, 2},     {181, 4, 2},     {187, 3, 2},
    };
    // Copying the low bytes of the 64-bit value relies on a little-endian host: -7 at width 2
    // gives F9 FF, which reads back as a signed 16-bit -7.
    for (const Field& f : ints) put(rec, f.offset, &f.value, static_cast<size_t>(f.width));
    const double cockpit[3] = {1.5, -2.25, 3.0};
    // Three doubles fill bytes 4 to 27, right up to the shot lifetime at 28.
    put(rec, 4, cockpit, 24);
    const std::pair<size_t, float> floats[] = {{62, 55.0f}, {78, 12.5f}, {118, 40.0f}, {122, 60.0f},
                                               {126, 41.0f}, {154, 100.0f}, {158, 4500.0f}};
    for (auto [at, v] : floats) put(rec, at, &v, 4);

    plat::ByteWriter w;
    // The count comes first and governs both the number of records and the number of name entries.
    w.u16(2);
    w.u16(0xBEEF);  // ignored
    w.bytes(rec.data(), rec.size());
    w.bytes(rec.data(), rec.size());
    // A text length leaves out the closing zero: 7 for WASP.3D, followed by 8 bytes.
    w.i16(7);
    w.bytes("WASP.3D\0", 8);
    w.i16(0);
    w.u8(0);  // an empty display name still has its zero byte
    w.u16(0x1400);
    w.i16(4);
    w.bytes("DART\0", 5);
    w.i16(6);
    w.bytes("random\0", 7);
    w.u16(0x1000);
    // The drift kind is an index into the table and closes the file, after the last name entry.
    w.u16(1);
    objects_parse(w.data(), "objects.dat");

    ASSERT_EQ(objects_kind_count(), 2);
    const ObjectData& d = object_data()[0];
    EXPECT_EQ(d.shot_damage, -7);
    EXPECT_EQ(d.cockpit_point.x, 1.5);
    EXPECT_EQ(d.cockpit_point.y, -2.25);
    EXPECT_EQ(d.cockpit_point.z, 3.0);
    EXPECT_EQ(d.shot_lifetime, 2500);
    EXPECT_EQ(d.shield_max, 400);
    EXPECT_EQ(d.hull_max, 900);
    EXPECT_EQ(d.type_code, 22);
    EXPECT_EQ(d.behaviour_flags, 0x20008);
    EXPECT_EQ(d.respawn_minutes, 15);
    // The record holds 55 at offset 62, so -1 shows that the file's value is dropped.
    EXPECT_EQ(d.ground_offset, -1.0f) << "computed again from the model";
    EXPECT_EQ(d.arrival_distance, 333);
    EXPECT_EQ(d.accel_factor, 12.5f);
    EXPECT_EQ(d.max_thrust, 2400);
    EXPECT_EQ(d.cruise_speed, 1500);
    EXPECT_EQ(d.min_speed, 200);
    EXPECT_EQ(d.jump_time, 4000);
    EXPECT_EQ(d.jump_recharge, 12000);
    EXPECT_EQ(d.spin[0], -5);
    EXPECT_EQ(d.spin[1], 6);
    EXPECT_EQ(d.spin[2], 7);
    EXPECT_EQ(d.agility_yaw, 40.0f);
    EXPECT_EQ(d.agility_roll, 60.0f);
    EXPECT_EQ(d.agility_pitch, 41.0f);
    EXPECT_EQ(d.bay_turnaround, 60000);
    EXPECT_EQ(d.weapon_range, 4000);
    EXPECT_EQ(d.reload_time, 250);
    EXPECT_EQ(d.tube_reload_time, 4100);
    EXPECT_EQ(d.lock_time, 1500);
    EXPECT_EQ(d.min_range, 100.0f);
    EXPECT_EQ(d.max_range, 4500.0f);
    EXPECT_EQ(d.weapon_category, 9);
    EXPECT_EQ(d.turrets.count, -1) << "the count comes from the model";
    EXPECT_EQ(d.gun_mounts.count, 2);
    EXPECT_EQ(d.tubes.count, 1);
    EXPECT_EQ(d.bays.count, 4);
    EXPECT_EQ(d.escape_points.count, 3);
    EXPECT_TRUE(d.turrets.placements.empty());
    EXPECT_EQ(d.runtime, nullptr) << "run-time pointers are not taken from the file";

    EXPECT_EQ(object_kind_names()[0].model_file, "WASP.3D");
    EXPECT_EQ(object_kind_names()[0].display_name, "");
    EXPECT_EQ(object_kind_names()[0].kind_flags, 0x1400);
    EXPECT_EQ(object_kind_names()[1].display_name, "random");
    EXPECT_EQ(objects_drift_kind(), 1);
    // The lookup ignores case but needs the whole name, extension included; -1 means no match.
    EXPECT_EQ(objects_find_model("dart"), 1);
    EXPECT_EQ(objects_find_model("wasp.3d"), 0);
    EXPECT_EQ(objects_find_model("WASP"), -1);

    // The writer gives back the same record bytes, the unread ones included (the ground offset
    // is written as held: -1).
    std::vector<uint8_t> again;
    object_data_write(again, d);
    ASSERT_EQ(again.size(), kObjectDataSize);
    const float minus_one = -1.0f;
    put(rec, 62, &minus_one, 4);
    // These are the 4-byte pointer slots, five of them right behind the 2-byte counts (163 + 2 =
    // 165). They held 0xEE in the input and are written as zero, so the expected record is changed
    // to match.
    for (size_t at : {165, 171, 177, 183, 189, 193}) std::memset(rec.data() + at, 0, 4);
    EXPECT_EQ(again, rec);
}

TEST_F(ObjectTable, TheSecondWordHasNoEffect) {
    std::vector<ObjectData> recs(2);
    recs[1].hull_max = 5;
    std::vector<ObjectKindName> names = {{"A.3D", "a", 1}, {"B.3D", "b", 2}};
    objects_parse(objects_file_write(recs, names, 1, 0), "objects.dat");
    // Kept as a copy, because the next parse replaces the table.
    auto first = object_data()[1].hull_max;
    objects_parse(objects_file_write(recs, names, 1, 0xffff), "objects.dat");
    EXPECT_EQ(object_data()[1].hull_max, first);
    EXPECT_EQ(objects_kind_count(), 2);
}

TEST_F(ObjectTable, DamagedFilesAreRefused) {
    std::vector<ObjectData> recs(2);
    std::vector<ObjectKindName> names = {{"A.3D", "a", 1}, {"B.3D", "b", 2}};
    auto good = objects_file_write(recs, names, 1);
    // Name entries start at 4 + 2 * 205 = 414: length of the first model name.
    auto patched = [&](size_t at, uint16_t v) {
        // Works on a copy so that the cases stay independent, and stores the low byte first, as
        // the file does.
        auto b = good;
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
        return b;
    };
    struct Case { const char* what; std::vector<uint8_t> bytes; const char* message; };
    // Each case stops the parser at a different place. Cutting at 300 bytes ends inside the second
    // record, which runs to 414. A count of 3 needs 4 + 3 * 205 = 619 bytes of records, more than
    // the whole file has. The length 0xfff0 is read as signed, giving -16, while 0x7000 is
    // positive but far past the end. Dropping one byte leaves half a drift kind, and a drift kind
    // of 2 is one past the last index of two kinds.
    const Case cases[] = {
        {"empty", {}, "ERROR_LOADING objects.dat: truncated\n"},
        {"records cut", std::vector<uint8_t>(good.begin(), good.begin() + 300), "ERROR_LOADING objects.dat: truncated\n"},
        {"no drift kind", std::vector<uint8_t>(good.begin(), good.end() - 1), "ERROR_LOADING objects.dat: truncated\n"},
        {"more kinds than records", patched(0, 3), "ERROR_LOADING objects.dat: truncated\n"},
        {"negative name length", patched(414, 0xfff0), "ERROR_LOADING objects.dat: negative text length\n"},
        {"name past the end", patched(414, 0x7000), "ERROR_LOADING objects.dat: truncated\n"},
        {"drift kind out of range", patched(good.size() - 2, 2), "ERROR_LOADING objects.dat: drift kind 2 out of range\n"},
    };
    for (const Case& c : cases) {
        GameExit e = objects_parse_fails(c.bytes);
        EXPECT_STREQ(e.what(), c.message) << c.what;
        EXPECT_EQ(e.exit_code, 1) << c.what;
    }
    // No refused file may leave part of its records or names behind in the table.
    EXPECT_EQ(objects_kind_count(), 0);

    // The class file, read first, must name kinds of the table.
    class_parse(class_file_write({{"ABSTRACT", 1, 0, {}, {}}, {"WIDE", 2, 2, {1}, {}}}), "objclass.dat");
    GameExit e = objects_parse_fails(good);
    EXPECT_STREQ(e.what(), "ERROR_LOADING objects.dat: class WIDE names kind 2 of 2\n");
    // Records and names grow together, since each kind needs one of both; kind 2 now exists and
    // the same class table is accepted.
    recs.resize(3);
    names.push_back({"C.3D", "c", 0});
    objects_parse(objects_file_write(recs, names, 1), "objects.dat");
    EXPECT_EQ(objects_kind_count(), 3);
    // The fixture frees only the objects. Left in place, WIDE would make later parses of two-kind
    // files fail.
    class_free();
}

TEST_F(ObjectTable, AMissingFileIsFatal) {
    testsupport::FolderLibrary lib({});
    // Here the failure comes from the library lookup, before any parsing, so the message ends
    // after the file name and gives no reason.
    GameExit e = testsupport::expect_game_exit([&] { objects_load(lib.handle(), "objects.dat"); });
    EXPECT_STREQ(e.what(), "ERROR_LOADING objects.dat\n");
    EXPECT_EQ(e.exit_code, 1);
}

}  // namespace
