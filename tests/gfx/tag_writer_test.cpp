// The tag-section writer: the block layout of every node, "Noname" for a node without a name,
// point conversion and the four point slots, palette matching, the rewrite leaving the bytes
// before the section alone, two saves in a row, tags written back as they were read unless
// edited, a shorter section, a file changed on disk, and files that cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/model_writer.h"
#include "gfx/zqModel.h"
#include "model_fixture.h"
#include "platform/bytes.h"
#include "support/support.h"

namespace {

using modelfix::material;

ModelWriterNode tagged_ship() {
    ModelWriterNode root;
    root.name = "hull";
    root.mesh.materials = {material("hull.bmp")};
    add_box(root.mesh, Vector3(0, 0, 0), Vector3(1, 1, 1));
    root.tags.push_back({"/SHIP:1", 0x00FFFFFF, {}});
    root.tags.push_back({"ANIMATE-FLAME,-1,0,0,8", 0x00FF0000, {{1.2345f, -0.5f, 2.0f}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}});
    ModelWriterNode gun;
    gun.name = "gun1";
    gun.mesh.materials = {material("hull.bmp")};
    add_box(gun.mesh, Vector3(0, 0, 0), Vector3(0.2f, 0.2f, 0.2f));
    gun.tags.push_back({"/GUN:1,LASER", 0x0000FF00, {}});
    root.children.push_back(gun);
    return root;
}

// A palette whose entry i is (i mod 64, 0, 0), with pure white at 200 and 201 and pure green at 7.
void fill_palette(uint8_t palette[768]) {
    std::memset(palette, 0, 768);
    for (int i = 0; i < 256; ++i) palette[i * 3] = static_cast<uint8_t>(i % 64);
    for (int i : {200, 201}) palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = 63;
    palette[7 * 3] = 0;
    palette[7 * 3 + 1] = 63;
}

class TagWriter : public modelfix::ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        std::memset(EditorPalette, 0, sizeof EditorPalette);
        uint8_t palette[768];
        fill_palette(palette);
        testsupport::write_file(dir_ / "default.pal", std::vector<uint8_t>(palette, palette + 768));
        bytes_ = write_model(tagged_ship());
        testsupport::write_file(file(), bytes_);
        ASSERT_EQ(model_.LoadFromMemory(bytes_, "ship.3d", nullptr), 1);
    }
    void TearDown() override {
        model_.ReleaseMeshes();
        std::memset(EditorPalette, 0, sizeof EditorPalette);
        ModelFixture::TearDown();
    }
    std::string file() const { return dir_ / "ship.3d"; }
    std::string palette() const { return dir_ / "default.pal"; }
    std::vector<uint8_t> read() const {
        return testsupport::bytes_of(testsupport::read_file(file()));
    }

    testsupport::TempDir dir_;
    std::vector<uint8_t> bytes_;
    zqModel model_;
};

TEST(TagPalette, NearestEntryUsesTheTopSixBitsAndTheLowestIndexWinsTies) {
    uint8_t palette[768];
    fill_palette(palette);
    struct Case {
        uint32_t colour;
        int index;
    } cases[] = {
        {0x00FFFFFF, 200},  // white: the first all-63 entry
        {0x0000FF00, 7},    // pure green
        {0x00000000, 0},    // black: entry 0 (0, 0, 0) before 64, 128, 192
        {0x00080000, 2},    // red 8 >> 2 = 2: entries 2, 66, ... tie and 2 wins
        {0x00030303, 0},    // the two low bits of each channel do not count
    };
    for (const Case& c : cases) EXPECT_EQ(NearestPaletteIndex(c.colour, palette), c.index) << std::hex << c.colour;
    // An all-zero palette gives every colour index 0.
    uint8_t zero[768] = {};
    EXPECT_EQ(NearestPaletteIndex(0x00FFFFFF, zero), 0);
    // Palette bytes are signed: 0xFF is -1, farther from 63 than 0 is.
    uint8_t negative[768] = {};
    negative[0] = negative[1] = negative[2] = 0xFF;
    negative[3] = negative[4] = negative[5] = 1;
    EXPECT_EQ(NearestPaletteIndex(0x00FFFFFF, negative), 1);
}

TEST_F(TagWriter, TheSectionHasTheLayoutOfEveryNodeDepthFirst) {
    // (The fixture file holds the point in rounded thousandths; the model's own value is written.)
    model_.GetTag(1)->quad[0] = Vector3(1.2346f, -0.5f, 2.0f);
    // A recoloured tag gets the palette index of its new colour; the others keep the index they
    // were read with (0 in the fixture).
    model_.GetTag(1)->colour = 0x00FC0000;
    std::string error;
    ASSERT_TRUE(model_.WriteTagSection(file(), palette(), &error)) << error;
    const std::vector<uint8_t> out = read();
    ASSERT_GE(out.size(), static_cast<size_t>(model_.tagSectionOffset));
    // The node records are untouched.
    EXPECT_TRUE(std::equal(bytes_.begin(), bytes_.begin() + model_.tagSectionOffset, out.begin()));

    plat::ByteReader r(out.data() + model_.tagSectionOffset, out.size() - model_.tagSectionOffset);
    auto text = [&] {
        const int32_t n = r.i32();
        const uint8_t* p = r.take(static_cast<uint64_t>(n));
        EXPECT_EQ(p[n - 1], 0);  // the length counts the zero
        return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n - 1));
    };
    EXPECT_EQ(r.u32(), kTagSectionMagic);
    EXPECT_EQ(text(), "hull");
    EXPECT_EQ(r.i32(), 2);
    EXPECT_EQ(text(), "/SHIP:1");
    EXPECT_EQ(r.i32(), 0);            // the palette index as read
    EXPECT_EQ(r.u32(), 0x00FFFFFFu);  // the colour as stored
    EXPECT_EQ(r.i32(), 0);
    EXPECT_EQ(text(), "ANIMATE-FLAME,-1,0,0,8");
    EXPECT_EQ(r.i32(), 63);  // red 63: entry 63 (63, 0, 0)
    EXPECT_EQ(r.u32(), 0x00FC0000u);
    EXPECT_EQ(r.i32(), 4);
    // (1.2346, -0.5, 2.0) becomes z, -x, y in the nearest thousandths.
    EXPECT_EQ(r.i32(), 2000);
    EXPECT_EQ(r.i32(), -1235);
    EXPECT_EQ(r.i32(), -500);
    for (int k = 0; k < 9; ++k) r.i32();
    EXPECT_EQ(r.i32(), 1);  // child count
    EXPECT_EQ(r.u32(), kTagSectionMagic);
    EXPECT_EQ(text(), "gun1");
    EXPECT_EQ(r.i32(), 1);
    EXPECT_EQ(text(), "/GUN:1,LASER");
    EXPECT_EQ(r.i32(), 0);
    r.u32();
    EXPECT_EQ(r.i32(), 0);
    EXPECT_EQ(r.i32(), 0);  // the gun has no children
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.at_end());
}

TEST_F(TagWriter, EditedTagsReadBackAndTwoSavesGiveTheSameFile) {
    ModelTag added;
    added.Parse(std::string("/POD:3"));
    added.colour = 0x0000FF00;
    added.pointCount = 2;
    added.quad[0] = Vector3(0.25f, 0.5f, -1.0f);
    added.quad[1] = Vector3(-2.0f, 0.0f, 3.5f);
    model_.GetChild(0)->AddTag(added);
    model_.RemoveTag(0);
    ASSERT_TRUE(model_.WriteTagSection(file(), palette()));
    const std::vector<uint8_t> first = read();
    ASSERT_TRUE(model_.WriteTagSection(file(), palette()));
    EXPECT_EQ(read(), first);

    zqModel back;
    ASSERT_EQ(back.LoadFromMemory(first, "ship.3d", nullptr), 1);
    EXPECT_EQ(back.GetTagCount(), 1);
    EXPECT_STREQ(back.GetTag(0)->AnimName(), "FLAME");
    ASSERT_EQ(back.GetChild(0)->GetTagCount(), 2);
    const ModelTag* pod = back.GetChild(0)->GetTag(1);
    EXPECT_EQ(pod->Format(), "/POD:3");
    EXPECT_EQ(pod->pointCount, 2);
    EXPECT_TRUE(modelfix::near(pod->quad[0], Vector3(0.25f, 0.5f, -1.0f), 0.0011f));
    EXPECT_TRUE(modelfix::near(pod->quad[1], Vector3(-2.0f, 0.0f, 3.5f), 0.0011f));
    back.ReleaseMeshes();
}

TEST_F(TagWriter, AShorterSectionEndsTheFileWithNothingOfTheOldOneBehindIt) {
    model_.RemoveTag(1);
    model_.RemoveTag(0);
    ASSERT_TRUE(model_.WriteTagSection(file(), palette()));
    const std::vector<uint8_t> out = read();
    plat::ByteWriter section;
    model_.WriteTagNode(section);
    EXPECT_EQ(out.size(), static_cast<size_t>(model_.tagSectionOffset) + section.size());
    EXPECT_LT(out.size(), bytes_.size());
    zqModel back;
    ASSERT_EQ(back.LoadFromMemory(out, "ship.3d", nullptr), 1);
    EXPECT_EQ(back.GetTagCount(), 0);
    EXPECT_EQ(back.GetChild(0)->GetTagCount(), 1);
    back.ReleaseMeshes();
}

// A tag entry as the file stores it, in whatever form its owner (a hand, another tool) gave it.
struct StoredEntry {
    std::string text;
    int32_t palette = 0;
    uint32_t colour = 0;
    std::vector<std::array<int32_t, 3>> points;
};

// The tag section of the ship (hull with a child gun1): the hull's block under the name "HULL"
// (the mesh's name in other letters) with `hull`, the gun's with one gun tag, and `tail` after it.
std::vector<uint8_t> stored_section(const std::vector<StoredEntry>& hull, const std::string& tail = "") {
    plat::ByteWriter w;
    auto entry = [&w](const StoredEntry& e) {
        WriteTagString(w, e.text);
        w.i32(e.palette);
        w.u32(e.colour);
        w.i32(static_cast<int32_t>(e.points.size()));
        for (const auto& p : e.points)
            for (int32_t v : p) w.i32(v);
    };
    w.u32(kTagSectionMagic);
    WriteTagString(w, "HULL");
    w.i32(static_cast<int32_t>(hull.size()));
    for (const StoredEntry& e : hull) entry(e);
    w.i32(1);
    w.u32(kTagSectionMagic);
    WriteTagString(w, "gun1");
    w.i32(1);
    entry({"/GUN:1,LASER", 9, 0x0000FF00, {{1, 2, 3}, {4, 5, 6}}});
    w.i32(0);
    w.bytes(tail.data(), tail.size());
    return w.data();
}

// Texts of kinds the editor does not know or keeps only in part, odd palette indexes, points that
// are not whole thousandths of a float, and a lane of six points.
std::vector<StoredEntry> owners_tags() {
    return {
        {"/BAY:1", 17, 0x00FFFFFF, {{1, 2, 3}}},
        {"/FREIGHT:1", 0, 0x0000FF00, {}},
        {"/LANE:2,7", 3, 0x00123456, {{7, -13, 29}, {-301, 3, 9}}},
        {"SINGLEFRAME-GLOW,1,2,3,4", 250, 0x00FF0000, {{3, 7, 11}, {13, 17, 19}, {23, 29, 31}, {37, 41, 43}}},
        {"/STROBE:BEACON1,2", 5, 0x000000FF, {{-3, -7, -11}, {1003, 2007, 3011}, {9, 9, 9}, {1, 1, 1}}},
        {"/contrail:trail1,5", 1, 0x00808080, {{333, 666, 999}}},
        {"/LANE:3", 2, 0x00FFFF00, {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {-3, 0, 0}, {0, -3, 0}, {0, 0, -3}}},
    };
}

class StoredTags : public TagWriter {
protected:
    void SetUp() override {
        TagWriter::SetUp();
        records_.assign(bytes_.begin(), bytes_.begin() + model_.tagSectionOffset);
        reload(owners_tags());
    }
    void TearDown() override {
        ship_.ReleaseMeshes();
        TagWriter::TearDown();
    }
    std::vector<uint8_t> file_with(const std::vector<StoredEntry>& hull, const std::string& tail = "") const {
        std::vector<uint8_t> out = records_;
        const std::vector<uint8_t> section = stored_section(hull, tail);
        out.insert(out.end(), section.begin(), section.end());
        return out;
    }
    void reload(const std::vector<StoredEntry>& hull, const std::string& tail = "") {
        stored_ = file_with(hull, tail);
        testsupport::write_file(file(), stored_);
        ASSERT_EQ(ship_.LoadFromMemory(stored_, "ship.3d", nullptr), 1) << ship_.loadError;
    }
    std::vector<uint8_t> records_, stored_;
    zqModel ship_;
};

TEST_F(StoredTags, TagsSavedUnchangedAreWrittenBackByteForByte) {
    // Read as the tag grammar reads them ("/FREIGHT" holds "IG": its node counts as hidden).
    ASSERT_EQ(ship_.GetTagCount(), 7);
    const int32_t kinds[] = {TAG_UNKNOWN, TAG_IG, TAG_LANE, TAG_SINGLEFRAME, TAG_STROBE, TAG_CONTRAIL, TAG_LANE};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(ship_.GetTag(i)->type, kinds[i]) << i;
    EXPECT_EQ(ship_.ignoreFlag, 1);
    EXPECT_EQ(ship_.GetTag(6)->pointCount, 6);
    for (int i = 0; i < 2; ++i) {
        std::string error;
        ASSERT_TRUE(ship_.WriteTagSection(file(), palette(), &error)) << error;
        EXPECT_EQ(read(), stored_) << "save " << i;
    }
    // Bytes after the section stay after it.
    ship_.ReleaseMeshes();
    reload(owners_tags(), "tail");
    ASSERT_TRUE(ship_.WriteTagSection(file(), palette()));
    EXPECT_EQ(read(), stored_);
}

// Bytes after the node records that do not open a tag section (another tool's data, a few
// stray bytes) are not a section: a tag Save writes its section in front of them and keeps them
// whole, however short or long they are, and a second Save changes nothing more.
TEST_F(StoredTags, BytesAfterTheRecordsThatAreNoSectionAreKeptWhole) {
    const std::string tails[] = {"X", "ABC", "ABCD", "not a tag section, twelve+ bytes"};
    for (const std::string& tail : tails) {
        std::vector<uint8_t> stored = records_;
        stored.insert(stored.end(), tail.begin(), tail.end());
        testsupport::write_file(file(), stored);
        zqModel m;
        ASSERT_EQ(m.LoadFromMemory(stored, "ship.3d", nullptr), 1) << tail << ": " << m.loadError;
        EXPECT_EQ(m.GetTagCount(), 0) << tail;
        ModelTag tag;
        tag.Parse(std::string("/SHIP:1"));
        m.AddTag(tag);
        std::string error;
        for (int save = 0; save < 2; ++save) {
            ASSERT_TRUE(m.WriteTagSection(file(), palette(), &error)) << tail << ": " << error;
            const std::vector<uint8_t> out = read();
            plat::ByteWriter section;
            m.WriteTagNode(section);
            std::vector<uint8_t> expected = records_;
            expected.insert(expected.end(), section.data().begin(), section.data().end());
            expected.insert(expected.end(), tail.begin(), tail.end());
            EXPECT_EQ(out, expected) << tail << ", save " << save;
        }
        zqModel back;
        ASSERT_EQ(back.LoadFromMemory(read(), "ship.3d", nullptr), 1) << tail;
        EXPECT_EQ(back.GetTagCount(), 1) << tail;
        back.ReleaseMeshes();
        m.ReleaseMeshes();
    }
}

TEST_F(StoredTags, AnEditedTagIsTheOnlyEntryThatChanges) {
    // Renamed: the new text as the writer gives it; recoloured: a new palette index; a moved
    // corner: that point alone.
    ship_.GetTag(0)->Parse(std::string("/POD:5"));
    ship_.GetTag(3)->colour = 0x0000FF00;
    ship_.GetTag(6)->quad[1] = Vector3(0.5f, 0.25f, -1.0f);
    std::string error;
    ASSERT_TRUE(ship_.WriteTagSection(file(), palette(), &error)) << error;
    std::vector<StoredEntry> expected = owners_tags();
    expected[0].text = "/POD:5";
    expected[3].colour = 0x0000FF00;
    expected[3].palette = 7;  // pure green
    expected[6].points[1] = {-1000, -500, 250};
    EXPECT_EQ(read(), file_with(expected));
    // Removed: the section is shorter and ends the file.
    ship_.RemoveTag(1);
    ASSERT_TRUE(ship_.WriteTagSection(file(), palette(), &error)) << error;
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(read(), file_with(expected));
}

TEST_F(StoredTags, AFileChangedOnDiskSinceItWasReadIsNotWritten) {
    const std::string message = file() + " has changed on disk since it was opened";
    // Another model put in its place (here: the ship without its owners' tags, a file of another
    // size), or the same size with other bytes (a node record changed by a modelling tool).
    std::vector<uint8_t> other = stored_;
    other[20] ^= 0x5A;
    for (const std::vector<uint8_t>& replaced : {bytes_, other}) {
        testsupport::write_file(file(), replaced);
        ship_.GetTag(0)->Parse(std::string("/POD:5"));
        std::string error;
        EXPECT_FALSE(ship_.WriteTagSection(file(), palette(), &error));
        EXPECT_EQ(error, message);
        EXPECT_EQ(read(), replaced);
    }
    // The file as read again: the save goes through, and the next one too (it counts the file
    // it wrote as the one read).
    testsupport::write_file(file(), stored_);
    ASSERT_TRUE(ship_.WriteTagSection(file(), palette()));
    ship_.GetTag(1)->Parse(std::string("/COCKPIT"));
    std::string error;
    EXPECT_TRUE(ship_.WriteTagSection(file(), palette(), &error)) << error;
}

TEST_F(TagWriter, PointsPastTheFourSlotsRepeatThemAndANamelessNodeIsNoname) {
    ModelTag& tag = *model_.GetTag(1);
    tag.pointCount = 6;
    // A node with no name and no block read for it (a read block keeps the name it was stored
    // with).
    model_.GetMesh()->name.clear();
    model_.tagBlockName.reset();
    plat::ByteWriter w;
    model_.WriteTagNode(w);
    plat::ByteReader r(w.data().data(), w.size());
    r.u32();
    EXPECT_EQ(r.i32(), 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.take(7))), "Noname");
    r.i32();
    r.take(static_cast<uint64_t>(r.i32()));
    r.take(12);
    r.take(static_cast<uint64_t>(r.i32()));
    r.take(8);
    ASSERT_EQ(r.i32(), 6);
    int32_t points[6][3];
    for (auto& p : points)
        for (int32_t& v : p) v = r.i32();
    for (int i = 4; i < 6; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(points[i][k], points[i - 4][k]) << i;
}

TEST_F(TagWriter, AMissingOrShortPaletteKeepsThePaletteItHad) {
    EditorPalette[0] = 5;
    testsupport::write_file(dir_ / "short.pal", std::string(100, '\x3F'));
    EXPECT_FALSE(LoadEditorPalette(dir_ / "short.pal"));
    EXPECT_FALSE(LoadEditorPalette(dir_ / "none.pal"));
    EXPECT_EQ(EditorPalette[0], 5);
    EXPECT_TRUE(LoadEditorPalette(palette()));
    EXPECT_EQ(EditorPalette[200 * 3], 63);
}

TEST_F(TagWriter, AFileThatCannotBeWrittenIsLeftAsItWasWithAReason) {
    std::string error;
    EXPECT_FALSE(model_.WriteTagSection(dir_ / "gone.3d", palette(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "gone.3d"));
    // A read-only file (root may write anyway: then the save succeeds like any other).
    ASSERT_EQ(::chmod(file().c_str(), 0444), 0);
    model_.RemoveTag(0);
    error.clear();
    if (!model_.WriteTagSection(file(), palette(), &error)) {
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(read(), bytes_);
    }
    ::chmod(file().c_str(), 0644);
    // A file shorter than the node records.
    testsupport::write_file(file(), std::vector<uint8_t>(bytes_.begin(), bytes_.begin() + 10));
    EXPECT_FALSE(model_.WriteTagSection(file(), palette(), &error));
    EXPECT_EQ(read().size(), 10u);
    // No temporary file stays behind.
    EXPECT_FALSE(std::filesystem::exists(file() + ".new"));
}

}  // namespace
