// Model groups: reading and writing group files, loading their instances (a missing or broken
// model among them), the name list, and listing the folder's files by extension.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gfx/model_group.h"
#include "gfx/model_writer.h"
#include "gfx/zqModel.h"
#include "model_fixture.h"
#include "platform/debugout.h"
#include "support/support.h"

namespace {

using testsupport::bytes_of;

using modelfix::box_node;
using modelfix::near;

// Checks how model group text becomes instance records and then loaded models. The fixture tests
// put bytes under a name in files.main and call the loaders with that name, so a group and the
// models it lists must be stored there first. The text tests pass strings straight to
// ReadModelGroupText, and pair it with WriteModelGroupText and ModelGroupRecordFault to keep
// reader, writer and record check in agreement. The last test instead works on real files in a
// temporary current folder, which ListFilesByExtension searches.
class ModelGroup : public modelfix::ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        files.main["core.3d"] = write_model(box_node("core", Vector3(0, 0, 0), Vector3(5, 5, 5)));
    }
};

TEST_F(ModelGroup, InstancesLoadPlacedAndAMissingModelGivesANullEntry) {
    // Words outside the braces are skipped. Inside, a record is a model name, three rotation
    // numbers and three position numbers, so core.3d is turned 90 about Y and placed at (10, 20,
    // 30).
    files.main["station.3dg"] = bytes_of(
        "2\n"
        "a note between records { core.3d 0 90 0 10 20 30 } more notes\n"
        "{ GONE.3D 0 0 0 1 2 3 }\n");
    // The capture has to exist before the load, or the message about GONE.3D would be missed.
    plat::DebugOutputCapture out;
    std::vector<std::unique_ptr<zqModel>> group = LoadModelGroup("station.3dg");
    // The missing model keeps its slot, so an entry's index still matches its record's place in
    // the file.
    ASSERT_EQ(group.size(), 2u);
    ASSERT_NE(group[0], nullptr);
    EXPECT_EQ(group[1], nullptr);
    const std::string log = out.text();
    EXPECT_NE(log.find("Can't load instance GONE.3D"), std::string::npos);
    // First and last match at the same offset means the message was logged exactly once, so
    // core.3d caused none.
    EXPECT_EQ(log.find("Can't load instance"), log.rfind("Can't load instance"));
    // Turned a quarter about Y and moved: the instance's +Z points along +X.
    EXPECT_STREQ(group[0]->GetName(), "core");
    // The quarter turn takes (0, 0, 1) to (1, 0, 0), and adding the position (10, 20, 30) gives
    // (11, 20, 30). Moving before turning would give another point.
    EXPECT_TRUE(near(group[0]->userMatrix.Transform(Vector3(0, 0, 1)), Vector3(11, 20, 30)));
    Vector3 p;
    group[0]->GetPosition(p);
    EXPECT_TRUE(near(p, Vector3(10, 20, 30)));
    // The name list: the same records in file order.
    EXPECT_EQ(LoadModelNameList("station.3dg"), (std::vector<std::string>{"core.3d", "GONE.3D"}));
}

// The editor's check of a group file names a count above the whole records it holds (a file cut
// short, also inside a record), as it names a record that does not read.
TEST_F(ModelGroup, TheDamageCheckNamesAShortfallOfRecords) {
    // Each pair is a group text and the damage expected for it, empty for none. In the third case
    // the second record breaks off after two numbers, so only one of the two announced counts as
    // whole.
    const std::pair<const char*, const char*> cases[] = {
        {"2 { a.3d 1 2 3 4 5 6 } { b.3d 1 2 3 4 5 6 }", ""},
        {"3 { a.3d 1 2 3 4 5 6 }", "it announces 3 records and holds 1 whole"},
        {"2 { a.3d 1 2 3 4 5 6 } { b.3d 1 2", "it announces 2 records and holds 1 whole"},
        {"2 { a.3d 1 2 x 4 5 6 }", "record 1 does not read"},
        {"0", ""},
    };
    for (const auto& [text, damage] : cases) {
        files.main["g.3dg"] = bytes_of(text);
        EXPECT_EQ(ModelGroupFileDamage("g.3dg"), damage) << text;
    }
    // A missing file also gives an empty text, so an empty result alone does not show that the
    // file exists.
    EXPECT_EQ(ModelGroupFileDamage("none.3dg"), "");
}

TEST_F(ModelGroup, MissingGroupFilesAndBrokenModels) {
    EXPECT_TRUE(LoadModelGroup("nothere.3dg").empty());
    EXPECT_TRUE(LoadModelNameList("nothere.3dg").empty());
    EXPECT_TRUE(LoadModelGroup(nullptr).empty());
    // A model file that is there but does not load gives an empty model in its entry.
    files.main["junk.3d"] = bytes_of("not a model at all");
    files.main["one.3dg"] = bytes_of("1 { junk.3d 0 0 0 0 0 0 }");
    auto group = LoadModelGroup("one.3dg");
    ASSERT_EQ(group.size(), 1u);
    // Unlike a missing model, a broken one leaves a non-null entry whose mesh is null, so callers
    // have to test both.
    ASSERT_NE(group[0], nullptr);
    EXPECT_EQ(group[0]->GetMesh(), nullptr);
}

TEST(ModelGroupText, ReadsWhatItCanAndSaysWhy) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::string> names;
        const char* message;  // expected in the log, or null for none
    };
    // Reading stops at the first bad record and keeps those before it: the "nan" case still
    // returns a.3d, while "a word for a number" loses the sound b.3d behind the bad record. The
    // count is only an upper limit, so two billion announced records with one present give one.
    // Text that ends early is not logged as damage here, though ModelGroupFileDamage does report
    // it.
    const Case cases[] = {
        {"braces against the words", "2 {a.3d 1 2 3 4 5 6}{b.3d -1 -2.5 +3 4e1 .5 6}", {"a.3d", "b.3d"}, nullptr},
        {"count 0", "0 { a.3d 1 2 3 4 5 6 }", {}, nullptr},
        {"ends before the count", "3 { a.3d 1 2 3 4 5 6 } { b.3d 1 2", {"a.3d"}, nullptr},
        {"ends without a closing brace", "2 { a.3d 1 2 3 4 5 6", {"a.3d"}, nullptr},
        {"a word for a number", "2 { a.3d 1 2 x 4 5 6 } { b.3d 1 2 3 4 5 6 }", {}, "record 1 does not read"},
        {"no count", "{ a.3d 1 2 3 4 5 6 }", {}, "no record count"},
        {"negative count", "-4 { a.3d 1 2 3 4 5 6 }", {}, "no record count"},
        {"huge count, short text", "2000000000 { a.3d 1 2 3 4 5 6 }", {"a.3d"}, nullptr},
        {"nan", "2 { a.3d 1 2 3 4 5 6 } { b.3d 1 nan 3 4 5 6 }", {"a.3d"},
         "record 2 holds a number that is not finite or beyond 1e+07"},
        {"inf", "1 { a.3d 1 2 3 inf 5 6 }", {}, "record 1 holds a number that is not finite or beyond 1e+07"},
        {"huge", "1 { a.3d 1 2 3 4 5 3e30 }", {}, "record 1 holds a number that is not finite or beyond 1e+07"},
        {"empty", "", {}, "no record count"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps one case's message from satisfying the next.
        plat::DebugOutputCapture out;
        std::vector<std::string> names;
        for (const ModelGroupInstance& i : ReadModelGroupText(c.text, "g.3dg")) names.push_back(i.modelFile);
        EXPECT_EQ(names, c.names) << c.what;
        if (c.message) EXPECT_NE(out.text().find(std::string("Damaged model group file g.3dg: ") + c.message),
                                 std::string::npos) << c.what << ": " << out.text();
        else EXPECT_EQ(out.text().find("Damaged"), std::string::npos) << c.what;
    }
    std::string damage;
    // The optional third argument receives the reason alone, without the "Damaged model group
    // file" prefix that the log line carries.
    ReadModelGroupText("1 { a.3d 1 2 3 -inf 5 6 }", "g.3dg", &damage);
    EXPECT_EQ(damage, "record 1 holds a number that is not finite or beyond 1e+07");
    const auto parsed = ReadModelGroupText("1 {b.3d -1 -2.5 +3 4e1 .5 6}", "g.3dg", &damage);
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_TRUE(near(parsed[0].rotation, Vector3(-1, -2.5f, 3)));
    EXPECT_TRUE(near(parsed[0].position, Vector3(40, 0.5f, 6)));
    // The numbers' texts as the file wrote them.
    EXPECT_EQ(parsed[0].rotationText, "-1 -2.5 +3");
    EXPECT_EQ(parsed[0].positionText, "4e1 .5 6");
}

// The one check of a record that reader and writers share: what it names is what the reader stops
// at, and a record it passes reads back from the writer's text.
TEST(ModelGroupText, TheRecordCheckNamesWhatTheReaderStopsAt) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        ModelGroupInstance record;
        std::string fault;
    } const cases[] = {
        {"plain", {"ship.3d", Vector3(0, 90, -45.5f), Vector3(1e7f, -1e7f, 1e-40f), {}, {}}, ""},
        {"odd but one word", {"a}b{c.3d", Vector3(0, 0, 0), Vector3(0, 0, 0), {}, {}}, ""},
        {"a blank", {"my ship.3d", Vector3(0, 0, 0), Vector3(0, 0, 0), {}, {}}, "has a blank in its model name"},
        {"a tab", {"my\tship.3d", Vector3(0, 0, 0), Vector3(0, 0, 0), {}, {}}, "has a blank in its model name"},
        {"a line break", {"my\nship.3d", Vector3(0, 0, 0), Vector3(0, 0, 0), {}, {}}, "has a blank in its model name"},
        {"no name", {"", Vector3(0, 0, 0), Vector3(0, 0, 0), {}, {}}, "has no model name"},
        {"nan", {"a.3d", Vector3(nan, nan, 0), Vector3(0, 0, 0), {}, {}},
         "holds a number that is not finite or beyond 1e+07"},
        {"inf", {"a.3d", Vector3(0, 0, 0), Vector3(0, -inf, 0), {}, {}},
         "holds a number that is not finite or beyond 1e+07"},
        {"beyond", {"a.3d", Vector3(0, 0, 0), Vector3(0, 0, 1.05e7f), {}, {}},
         "holds a number that is not finite or beyond 1e+07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModelGroupRecordFault(c.record), c.fault) << c.what;
        // A record without fault must come back as one record, and a faulty one as none, so the
        // check and the reader cannot drift apart unnoticed.
        const auto back = ReadModelGroupText(WriteModelGroupText({c.record}), "w.3dg");
        EXPECT_EQ(back.size(), c.fault.empty() ? 1u : 0u) << c.what;
    }
}

TEST(ModelGroupText, WrittenGroupsReadBack) {
    const std::vector<ModelGroupInstance> src = {{"STATION.3D", Vector3(0, 45.5f, 0), Vector3(0, 0, 0)},
                                                 {"CARGO1.3D", Vector3(-10, 0, 270), Vector3(120.25f, -3, 1e6f)}};
    const auto back = ReadModelGroupText(WriteModelGroupText(src), "w.3dg");
    // Stops the test on a size mismatch, since the loop below indexes back by the size of src.
    ASSERT_EQ(back.size(), src.size());
    for (size_t i = 0; i < src.size(); ++i) {
        EXPECT_EQ(back[i].modelFile, src[i].modelFile);
        EXPECT_TRUE(near(back[i].rotation, src[i].rotation));
        EXPECT_TRUE(near(back[i].position, src[i].position));
    }
}

TEST(ListFilesByExtension, NamesTheFolderFilesOfOneExtension) {
    testsupport::TempDir dir;
    for (const char* name : {"base.3dg", "MOON.3DG", "ship.3d", "notes.txt", "x.3dgz"})
        testsupport::write_file(dir.path() + "/" + name, "x");
    // A folder whose name has the right extension must not be listed.
    std::filesystem::create_directory(dir.path() + "/folder.3dg");
    // ListFilesByExtension takes no folder and looks in the current one. Declared after dir, this
    // object is destroyed before it.
    testsupport::ScopedCwd cwd(dir.path());
    std::vector<std::string> names = ListFilesByExtension("3dg");
    // Sorting makes the comparison independent of listing order. Capitals sort first, hence
    // MOON.3DG before base.3dg.
    std::sort(names.begin(), names.end());
    // The extension matches in either case but only as a whole, which leaves out ship.3d and
    // x.3dgz.
    EXPECT_EQ(names, (std::vector<std::string>{"MOON.3DG", "base.3dg"}));
    EXPECT_TRUE(ListFilesByExtension("pcx").empty());
    EXPECT_TRUE(ListFilesByExtension(nullptr).empty());
}

}  // namespace
