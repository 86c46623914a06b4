// Model groups and region loading: the group list, model groups, group files (reading, binding
// a region's structures, refusing damaged files), the flush, region load and unload, and the
// small object operations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gfx/GfxD3D.h"
#include "gfx/model_group.h"
#include "gfx/zqModel.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "regions/surface_ref.h"
#include "core/game_exit.h"
#include "support/gamefix.h"
#include "support/gfxfix.h"
#include "support/regionfix.h"
#include "support/support.h"
#include "world/dynamic.h"
#include "world/model_group.h"
#include "world/objects.h"

namespace {

using testsupport::expect_game_exit;

// The tests run the group list, the group file reader and region load against files held in a map
// in memory. SetUp serves two box models and starts the renderer; a test then describes a galaxy
// with galaxy(), writes a matching group file with serve(), and calls region_load or group_find,
// which read back through the map. Regions, groups and the live list are global state, so TearDown
// clears them after each test. The list of reads lets a test show that a group came from memory
// and not from a file.
class GroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.main["STATION.3D"] = testsupport::box_model_file(50);
        files.main["GATE.3D"] = testsupport::box_model_file(120, "frame");
        gfx = std::make_unique<GfxD3D>();
        ASSERT_EQ(gfx->Initialize(nullptr, nullptr), 1);
    }
    // The world goes first, because its groups and objects hold models made while the renderer was
    // up; gfx is released only after them.
    void TearDown() override {
        testsupport::world_free();
        gfx.reset();
    }
    // A second call with the same name replaces the file. The map matches names exactly, so a
    // region's file must be served under the region's name in the same case plus ".3DC".
    void serve(const std::string& name, const GroupFileDesc& g) { files.main[name] = group_file_write(g); }
    size_t reads_of(const std::string& name) const {
        size_t n = 0;
        // An entry in the read list is "1:" followed by the file name; the comparison adds 1 for
        // an exact match and 0 otherwise.
        for (const auto& r : files.reads) n += r == "1:" + name;
        return n;
    }
    // Region 0 "nulspace", region 1 ALPHAZ with stations at the positions, region 2 a surface.
    void galaxy(const std::vector<Vector3d>& stations) {
        // The description is kept in the fixture because tests pass it to region_group afterwards,
        // so that the group file has one instance for each structure. Call galaxy() before using
        // alpha_desc.
        alpha_desc = testsupport::region_with_stations("ALPHAZ", stations);
        RegionDesc nul = testsupport::region_with_stations("nulspace", {});
        RegionDesc surface = testsupport::region_with_stations("ALPHA SURFACEZ", {});
        // A nonzero surface number is what makes a region a surface; the parent is ALPHAZ by its
        // index in the list loaded below.
        surface.surface = 7;
        surface.parent = 1;
        // The order of this list sets the indices that alpha() and surface() use.
        testsupport::galaxy_load({nul, alpha_desc, surface});
    }
    RegionRecord& alpha() { return region_array()[1]; }
    RegionRecord& surface() { return region_array()[2]; }

    // Members are destroyed in reverse order, so the driver, declared first, is in place before
    // the renderer is made and outlives it even when SetUp stops early.
    testsupport::NullDriverScope driver;
    testsupport::GfxFiles files;
    std::unique_ptr<GfxD3D> gfx;
    RegionDesc alpha_desc;
};

// ---- The group list and model groups ----

TEST_F(GroupTest, ModelGroupLoadsTheModelAndIsFoundAgainWithoutReading) {
    ModelGroup* g = group_find("station.3dc");  // a group name ending in C loads the .3D model
    ASSERT_EQ(g, nullptr) << "the map serves exact names only";
    ModelGroup* s = group_find("STATION.3D");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->model, nullptr);
    EXPECT_EQ(s->flags & kGroupLinked, kGroupLinked);
    EXPECT_EQ(s->object_count, 0);
    EXPECT_NEAR(s->radius, std::sqrt(3.0f) * 50.0f, 0.5f);  // half the box diagonal
    // Newest and oldest are the same group, which also shows that the failed lookup above left no
    // entry in the list.
    EXPECT_EQ(group_newest(), s);
    EXPECT_EQ(group_oldest(), s);

    // The count is taken after the first load, so an unchanged count means the second lookup was
    // answered from the list. The list ignores case although the file map does not.
    const size_t before = files.reads.size();
    EXPECT_EQ(group_find("station.3d"), s);  // any case, no file read
    EXPECT_EQ(files.reads.size(), before);
}

TEST_F(GroupTest, GroupNameEndingInCLoadsTheModelOfTheSameName) {
    // This replaces the GATE.3D of SetUp. No GATE.3DC is served, so the model can only come from
    // the name without its last letter, while the group keeps the full name.
    files.main["GATE.3D"] = testsupport::box_model_file(10);
    ModelGroup* g = model_group_load("GATE.3DC");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->name, "GATE.3DC");
    EXPECT_NE(g->model, nullptr);
}

TEST_F(GroupTest, LinkKeepsNewestAndOldestInOrder) {
    auto* a = new ModelGroup;
    auto* b = new ModelGroup;
    a->name = "A";
    b->name = "B";
    group_link(a);
    group_link(b);
    EXPECT_EQ(group_oldest(), a);
    EXPECT_EQ(group_newest(), b);
    EXPECT_EQ(a->newer, b);
    EXPECT_EQ(b->older, a);
    EXPECT_EQ(group_find("b"), b);
    // The group has no slots, so index 0 is already past the end; it gives null just as a negative
    // index does.
    EXPECT_EQ(group_slot_get(a, -1), nullptr);
    EXPECT_EQ(group_slot_get(a, 0), nullptr);
}

TEST_F(GroupTest, FlushFreesOldestUnkeptFirstAndNothingWhenAllAreKept) {
    auto* a = new ModelGroup;
    auto* b = new ModelGroup;
    auto* c = new ModelGroup;
    a->name = "A";
    b->name = "B";
    c->name = "C";
    a->flags = kGroupKept;
    c->flags = kGroupKept;
    group_link(a);
    group_link(b);
    group_link(c);
    // The flush has to pass over A, the oldest, to reach B. From here b points to freed memory, so
    // the checks look only at its neighbours, which must now be linked to each other.
    EXPECT_EQ(group_flush(), 1);  // B, the only one without the keep flag
    EXPECT_EQ(a->newer, c);
    EXPECT_EQ(c->older, a);
    EXPECT_EQ(group_flush(), 0);  // every group kept: nothing freed
    EXPECT_EQ(group_oldest(), a);
    // Unlike group_flush, this frees kept groups too, so a and c must not be used after it.
    groups_flush_all();
    EXPECT_EQ(group_oldest(), nullptr);
    EXPECT_EQ(group_newest(), nullptr);
}

// ---- Group files and region binding ----

TEST_F(GroupTest, RegionLoadBindsEveryStructureToItsGroupObject) {
    galaxy({{1000, 2000, 3000}, {-500, 0, 250}});
    serve("ALPHAZ.3DC", testsupport::region_group(alpha_desc, "STATION.3D"));
    ASSERT_EQ(region_load(&alpha(), 0, 0), &alpha());
    EXPECT_EQ(alpha().loaded, 1);
    EXPECT_EQ(region_live_head(), &alpha());
    ModelGroup* g = alpha().group;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->name, "ALPHAZ.3DC");
    ModelGroup* station = group_find("STATION.3D");
    ASSERT_EQ(alpha().structures.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        DynamicObject* o = alpha().structures[i].object;
        ASSERT_NE(o, nullptr) << i;
        // Kinds count from 1 and structures from 0: structure 0 is bound to the object of kind 1,
        // structure 1 to kind 2.
        EXPECT_EQ(o->kind, static_cast<int16_t>(i + 1));
        EXPECT_EQ(o->region, &alpha());
        EXPECT_EQ(o->model_group, station);
        ASSERT_NE(o->model, nullptr);
        EXPECT_NE(o->model, station->model) << "each group object has its own copy of the model";
        EXPECT_DOUBLE_EQ(o->position.x, alpha_desc.structures[i].position.x);
        EXPECT_DOUBLE_EQ(o->position.z, alpha_desc.structures[i].position.z);
        EXPECT_DOUBLE_EQ(o->placement.position.y, alpha_desc.structures[i].position.y);
    }
    // A second load returns at once; the region is in the live list once.
    const size_t reads = reads_of("ALPHAZ.3DC");
    region_load(&alpha(), 0, 0);
    EXPECT_EQ(reads_of("ALPHAZ.3DC"), reads);
    // ALPHAZ is the only region loaded, so it has no successor; putting it in the list a second
    // time could make it its own successor and turn any walk into an endless loop.
    EXPECT_EQ(alpha().next_live, nullptr);
}

TEST_F(GroupTest, SurfaceRegionAlwaysLoadsTheNullGroup) {
    galaxy({});
    serve("NULL.3DC", GroupFileDesc{});
    region_load(&surface(), 0, 0);
    ASSERT_NE(surface().group, nullptr);
    EXPECT_EQ(surface().group->name, "NULL.3DC");
    // The region's own name is never tried, so a surface needs no group file of its own.
    EXPECT_EQ(reads_of("ALPHA SURFACEZ.3DC"), 0u);
    // group_find reads NULL.3DC as a file without a region: no group.
    EXPECT_EQ(group_find("NULL.3DC"), surface().group) << "the loaded one is found by name";
}

TEST_F(GroupTest, SizeWordOf114HasNoEntriesChildrenOrObjects) {
    galaxy({});
    GroupFileDesc empty;
    // The file claims 3 vertices, 2 objects and 1 child but holds data for none. With the short
    // record these counts must be ignored; trusting them would read past the end of the file.
    empty.vertex_count_override = 3;
    empty.object_count_override = 2;
    empty.child_count_override = 1;
    serve("ALPHAZ.3DC", empty);
    region_load(&alpha(), 0, 0);
    ModelGroup* g = alpha().group;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->vertex_count, 0);
    EXPECT_EQ(g->object_count, 0);
    EXPECT_EQ(g->child_count, 0);
    EXPECT_EQ(g->objects, nullptr);
}

TEST_F(GroupTest, MissingInstanceModelLeavesTheObjectWithoutAModel) {
    galaxy({{0, 0, 0}, {10, 0, 0}});
    GroupFileDesc g = testsupport::region_group(alpha_desc, "STATION.3D");
    // The station model is child 0, so the new entry is child 1, and the second instance is
    // pointed at it.
    g.children.push_back({"NOSUCH.3D", {}});
    g.instances[1].child = 1;
    serve("ALPHAZ.3DC", g);
    testing::internal::CaptureStderr();
    region_load(&alpha(), 0, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("NOSUCH.3D"), std::string::npos) << err;
    ASSERT_NE(alpha().group, nullptr);
    // The failed child keeps its place as a null entry, so the indices that instances use for the
    // other children stay right.
    EXPECT_EQ(alpha().group->children[1], nullptr);
    DynamicObject* with = alpha().structures[0].object;
    DynamicObject* without = alpha().structures[1].object;
    ASSERT_NE(without, nullptr) << "the structure is still bound";
    EXPECT_NE(with->model, nullptr);
    EXPECT_EQ(without->model, nullptr);
    EXPECT_EQ(without->model_group, nullptr);
}

TEST_F(GroupTest, StructureMissingFromTheGroupStopsTheProgram) {
    galaxy({{0, 0, 0}, {10, 0, 0}});
    GroupFileDesc g = testsupport::region_group(alpha_desc, "STATION.3D");
    // Dropping the last instance leaves structure 2 without an object of kind 2. The message gives
    // the structure's number counted from 1.
    g.instances.pop_back();
    serve("ALPHAZ.3DC", g);
    GameExit e = expect_game_exit([&] { region_load(&alpha(), 0, 0); });
    EXPECT_EQ(e.exit_code, 1);
    EXPECT_EQ(e.message, "ALPHAZ SCRIPT_REGION_STATIC_ERR station 2\n");
    // The failed load must not leave the region holding a group whose structures are only partly
    // bound.
    EXPECT_EQ(alpha().group, nullptr);
}

TEST_F(GroupTest, GroupObjectKindsOutsideTheStructureTableBindNothing) {
    galaxy({{0, 0, 0}});
    GroupFileDesc g = testsupport::region_group(alpha_desc, "STATION.3D");
    // With one station only kind 1 is valid. The values try zero, the first number past the table,
    // two large numbers and a negative one; used as an index unchecked, they would reach outside
    // the structure table.
    for (int16_t kind : {int16_t(0), int16_t(2), int16_t(2047), int16_t(2048), int16_t(-5)}) {
        GroupInstanceDesc extra = g.instances[0];
        extra.kind = kind;
        g.instances.push_back(extra);
    }
    serve("ALPHAZ.3DC", g);
    region_load(&alpha(), 0, 0);
    int objects = 0;
    for (RegionObject* o = alpha().group->objects; o; o = o->next) ++objects;
    // One original and five extras: objects with an unusable kind still join the group's list,
    // they are just bound to no structure.
    EXPECT_EQ(objects, 6);
    EXPECT_EQ(alpha().structures[0].object->kind, 1);
}

TEST_F(GroupTest, MissingOrDamagedRegionGroupIsFatal) {
    galaxy({{0, 0, 0}});
    GameExit missing = expect_game_exit([&] { region_load(&alpha(), 0, 0); });
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.message, "SCRIPT_BAD_GROUP ALPHAZ.3DC\n");

    std::vector<uint8_t> bad = group_file_write(testsupport::region_group(alpha_desc, "STATION.3D"));
    bad[0] ^= 0xFF;
    files.main["ALPHAZ.3DC"] = bad;
    // A region marked as loaded returns from region_load at once, so the mark is cleared to make
    // sure the damaged file is really read.
    alpha().loaded = 0;
    GameExit magic = expect_game_exit([&] { region_load(&alpha(), 0, 0); });
    EXPECT_EQ(magic.exit_code, 1);
    EXPECT_NE(magic.message.find("not a group file"), std::string::npos) << magic.message;

    GameExit null_region = expect_game_exit([&] { region_load(nullptr, 0, 0); });
    EXPECT_EQ(null_region.message, "NULL region in region_load\n");
}

// Every damaged file is refused with its reason and nothing is left behind.
TEST_F(GroupTest, DamagedGroupFilesAreRefused) {
    const RegionDesc region = testsupport::region_with_stations("ALPHAZ", {{0, 0, 0}});
    // Each call builds a fresh, valid description, so a case carries only its own damage and
    // nothing from the case before.
    auto base = [&] { return testsupport::region_group(region, "STATION.3D"); };
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> bytes;
        const char* reason;
    };
    auto face = [](std::vector<int16_t> points) {
        GroupFace f;
        f.points = std::move(points);
        return f;
    };
    const std::vector<Case> cases = {
        {"empty", [] { return std::vector<uint8_t>(); }, "not a group file"},
        {"child index", [&] { auto g = base(); g.instances[0].child = 3; return group_file_write(g); }, "names child 3"},
        {"negative child index", [&] { auto g = base(); g.instances[0].child = -1; return group_file_write(g); }, "names child -1"},
        {"short instance", [&] { auto g = base(); g.instances[0].record_size = 100; return group_file_write(g); }, "too short"},
        {"vertex count", [&] { auto g = base(); g.vertex_count_override = 400; return group_file_write(g); }, "vertex count"},
        {"negative count", [&] { auto g = base(); g.object_count_override = -2; return group_file_write(g); }, "negative count"},
        {"object count", [&] { auto g = base(); g.object_count_override = 5; return group_file_write(g); }, "object count"},
        {"face vertex", [&] { auto g = base(); g.faces.push_back(face({0, 1})); return group_file_write(g); }, "vertex index"},
        {"child count", [&] { auto g = base(); g.child_count_override = 2; return group_file_write(g); }, ""},
        {"truncated", [&] { auto b = group_file_write(base()); b.resize(b.size() - 3); return b; }, ""},
        {"size word", [&] {
             auto b = group_file_write(base());
             b[13] += 4;  // the record size, after the magic and the saved name "ALPHAZ"
             return b;
         }, ""},
    };
    for (const Case& c : cases) {
        std::string error;
        ModelGroup* g = group_file_parse(c.bytes(), "X.3DC", &error);
        EXPECT_EQ(g, nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        // An empty reason is found in any text, so for those cases only the check above counts:
        // some error must be given, whatever its wording.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        // In a passing case g is null, so group_free has to accept null; the call matters only
        // when a file was wrongly accepted.
        group_free(g);
    }
}

TEST_F(GroupTest, InlineChildrenFacesAndVerticesAreRead) {
    GroupFileDesc g;
    g.origin = {1, 2, 3};
    g.radius = 77;
    g.slot_count = 2;
    g.vertices.resize(3);
    g.vertices[2].x = 5;
    g.vertices[2].v[1] = 9;
    GroupFace f;
    f.flags = 0x100;
    f.colour = 12;
    f.normal[2] = 1;
    f.points = {0, 1, 2};
    f.texels = {{1, 2}, {3, 4}, {5, 6}};
    g.faces.push_back(f);
    GroupFileDesc inner;
    inner.radius = 5000;
    GroupInstanceDesc deep;
    // A child index counts within the group that holds the instance: here 0 is STATION.3D in the
    // inner group, while the outer instance's 0 further down is RING.
    deep.child = 0;
    deep.kind = 9;
    inner.instances.push_back(deep);
    inner.children.push_back({"STATION.3D", {}});
    // A child with a description in its second member is stored inside the file; one with an empty
    // member, like STATION.3D above, is only a name to be loaded.
    g.children.push_back({"RING", {inner}});
    GroupInstanceDesc in;
    in.child = 0;
    in.kind = 3;
    in.position = {4, 5, 6};
    g.instances.push_back(in);

    std::string error;
    ModelGroup* read = group_file_parse(group_file_write(g), "T.3DC", &error);
    ASSERT_NE(read, nullptr) << error;
    EXPECT_EQ(read->vertex_count, 3);
    EXPECT_DOUBLE_EQ(read->vertices.doubles[2].x, 5);
    EXPECT_EQ(read->vertices.doubles[2].v[1], 9u);
    EXPECT_DOUBLE_EQ(read->origin.y, 2);
    EXPECT_FLOAT_EQ(read->radius, 77);
    EXPECT_EQ(read->slots.size(), 2u);
    ASSERT_EQ(read->faces.size(), 1u);
    EXPECT_EQ(read->faces[0].colour, 12);
    EXPECT_EQ(read->faces[0].points, (std::vector<int16_t>{0, 1, 2}));
    EXPECT_EQ(read->faces[0].texels[2][1], 6);
    ASSERT_EQ(read->child_count, 1);
    ModelGroup* ring = read->children[0];
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->name, "RING");
    EXPECT_FLOAT_EQ(ring->radius, 5000);
    ASSERT_NE(ring->objects, nullptr);
    EXPECT_NE(ring->objects->model, nullptr) << "the inline group's own instance has its model";
    ASSERT_NE(read->objects, nullptr);
    EXPECT_EQ(read->objects->model_group, ring);
    EXPECT_EQ(read->objects->model, nullptr) << "an inline group has no model to copy";
    EXPECT_EQ(read->objects->kind, 3);
    group_free(read);
}

TEST_F(GroupTest, GroupFileNamingItselfEndsWithoutAGroup) {
    GroupFileDesc g;
    // The file lists itself as a child, so loading it asks for the same file again before the
    // first load is done. The load must give up with null and not recurse without end.
    g.children.push_back({"LOOP.3DC", {}});
    serve("LOOP.3DC", g);
    testing::internal::CaptureStderr();
    EXPECT_EQ(group_find("LOOP.3DC"), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST_F(GroupTest, InlineGroupsNestedTooDeeplyAreRefused) {
    GroupFileDesc g;
    GroupFileDesc* at = &g;
    // Each pass puts one more group inside the last, going past the limit by two. The pointer
    // stays valid because every children vector receives a single element and is not moved
    // afterwards.
    for (int i = 0; i < kGroupMaxDepth + 2; ++i) {
        at->children.push_back({"IN", {GroupFileDesc{}}});
        at = &at->children.back().inline_group.front();
    }
    std::string error;
    EXPECT_EQ(group_file_parse(group_file_write(g), "D.3DC", &error), nullptr);
    EXPECT_NE(error.find("nested"), std::string::npos) << error;
}

TEST_F(GroupTest, ModelGroupFileWithoutInstancesGivesNoGroup) {
    // SetUp serves no such file, so the result is null. The group linked next is then found by
    // name, in another case, without any file.
    EXPECT_EQ(group_from_3dg("compound.3dg"), nullptr);
    auto* g = new ModelGroup;
    g->name = "compound.3dg";
    group_link(g);
    EXPECT_EQ(group_from_3dg("COMPOUND.3DG"), g) << "a loaded group of that name is returned";
}

TEST_F(GroupTest, ModelGroupFileGivesOneObjectPerInstanceOfAnObjectKind) {
    object_data().resize(2);
    object_kind_names().resize(2);
    // Index 1 in the kind table is the kind the object gets below, because its model file has the
    // same name as the instance's model.
    object_kind_names()[1].model_file = "STATION.3D";
    files.main["compound.3dg"] = std::vector<uint8_t>();
    const std::string text = WriteModelGroupText({{"STATION.3D", Vector3(0, 0, 0), Vector3(10, 20, 30)},
                                                  {"GATE.3D", Vector3(0, 0, 0), Vector3(0, 0, 0)}});
    files.main["compound.3dg"].assign(text.begin(), text.end());
    ModelGroup* g = group_from_3dg("compound.3dg");
    // The kind tables are global and are freed before the first check, since a failing ASSERT
    // leaves the test at once and would pass them on to later tests.
    objects_free();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->flags & kGroupFrom3dg, kGroupFrom3dg);
    EXPECT_FLOAT_EQ(g->radius, kGroup3dgRadius);
    ASSERT_EQ(g->object_count, 1) << "GATE.3D is the model of no object kind";
    RegionObject* o = g->objects;
    EXPECT_EQ(o->kind, 1);
    EXPECT_EQ(o->model_group, group_find("STATION.3D"));
    // The axes change on the way in: x is negated, y becomes minus the file's z, and z takes the
    // file's y, so (10, 20, 30) becomes (-10, -30, 20).
    EXPECT_DOUBLE_EQ(o->position.x, -10);
    EXPECT_DOUBLE_EQ(o->position.y, -30);
    EXPECT_DOUBLE_EQ(o->position.z, 20);
    EXPECT_EQ(group_from_3dg("COMPOUND.3DG"), g);
}

TEST_F(GroupTest, FuzzSeedsAreValidGroupFiles) {
    for (const char* seed : {"empty.3dc", "stations.3dc", "inline.3dc"}) {
        const std::string text = testsupport::read_file(testsupport::source_dir() + "/tests/fuzz/corpus/group_file/" + seed);
        std::string error;
        // Messages printed while parsing are kept out of the test output; only a null result
        // counts as a failure.
        testing::internal::CaptureStderr();
        ModelGroup* g = group_file_parse(std::vector<uint8_t>(text.begin(), text.end()), seed, &error);
        testing::internal::GetCapturedStderr();
        EXPECT_NE(g, nullptr) << seed << ": " << error;
        group_free(g);
    }
}

// ---- Unloading and the reset ----

TEST_F(GroupTest, RegionsResetFreesObjectsKeepsFleetRecordsAndForgetsGroups) {
    galaxy({{0, 0, 0}});
    serve("ALPHAZ.3DC", testsupport::region_group(alpha_desc, "STATION.3D"));
    region_load(&alpha(), 0, 0);
    DynamicObject fleet;  // a fleet craft record lives outside the region
    // The craft slot marks a fleet record. This one is on the stack, so the reset may unlink it
    // but must not delete it as it does the heap objects beside it.
    fleet.craft_slot = 3;
    auto* loose = new DynamicObject;
    // The loose object gets its own copy of the model, as region objects do; sharing the group's
    // model would have it freed twice.
    loose->model = new zqModel(*group_find("STATION.3D")->model);
    region_object_insert(alpha(), loose, nullptr);
    region_object_insert(alpha(), &fleet, nullptr);
    auto* shot = new Projectile;
    alpha().transients = shot;
    region_item_new(alpha());
    auto* ref = new SurfaceRef;
    region_surface_ref_push(alpha(), ref);
    // Any nonzero value serves here, so that the zero after the reset shows the flags were
    // cleared.
    alpha().flags = 0x22;

    regions_reset();
    EXPECT_EQ(alpha().objects, nullptr);
    EXPECT_EQ(alpha().transients, nullptr);
    EXPECT_EQ(alpha().items, nullptr);
    EXPECT_EQ(alpha().surface_refs, nullptr);
    EXPECT_EQ(alpha().flags, 0);
    EXPECT_EQ(alpha().loaded, 0);
    EXPECT_EQ(alpha().group, nullptr);
    // The station object is gone, so a binding left in the structure would point to freed memory.
    EXPECT_EQ(alpha().structures[0].object, nullptr);
    EXPECT_EQ(region_live_head(), nullptr);
    EXPECT_EQ(fleet.model, nullptr);

    // The flushed groups are read again by the next load.
    groups_flush_all();
    region_load(&alpha(), 0, 0);
    // This also shows that the reset cleared the loaded mark, without which the load would return
    // at once and bind nothing.
    EXPECT_NE(alpha().structures[0].object, nullptr);
}

TEST_F(GroupTest, RegionFoundByNameInAnyCase) {
    galaxy({});
    EXPECT_EQ(region_find_by_name("alphaz"), &alpha());
    EXPECT_EQ(region_find_by_name("Alpha SurfaceZ"), &surface());
    EXPECT_EQ(region_find_by_name("BETAZ"), nullptr);
    EXPECT_EQ(region_find_by_name(nullptr), nullptr);
}

// ---- Small object operations ----

TEST(ObjectOperations, SurfaceDistanceAndSoundVelocity) {
    DynamicObject a, b;
    a.position = {0, 0, 0};
    b.position = {30, 40, 0};
    a.radius = 10;
    b.radius = 5;
    // The centres are 50 apart (30, 40, 0), less the radii 10 and 5, which leaves 35.
    EXPECT_DOUBLE_EQ(object_surface_distance(a, &b), 35.0);
    // No object counts as very far away, so a null needs no check of its own when distances are
    // compared.
    EXPECT_DOUBLE_EQ(object_surface_distance(a, nullptr), 0x3fffffff);

    float v[3];
    a.flags = kFlagDynamic;
    a.velocity = {1, 2, 3};
    object_sound_velocity(a, v);
    // The sound axes are turned: the first is the object's y, the second minus its x, and the
    // third its z, so (1, 2, 3) gives (2, -1, 3).
    EXPECT_EQ((std::vector<float>{v[0], v[1], v[2]}), (std::vector<float>{2, -1, 3}));
    // The velocity field still holds (1, 2, 3), but without the dynamic flag it must not be read,
    // and the result is zero.
    a.flags = kFlagRegionObject;
    object_sound_velocity(a, v);
    EXPECT_EQ((std::vector<float>{v[0], v[1], v[2]}), (std::vector<float>{0, 0, 0}));

    RegionRecord space, ground;
    ground.surface = 7;
    a.region = &space;
    EXPECT_FALSE(object_on_surface(a));
    a.region = &ground;
    EXPECT_TRUE(object_on_surface(a));
    a.flags = kFlagDynamic;
    EXPECT_TRUE(object_surface_byte_clear(a));
    a.surface_byte = 1;
    EXPECT_FALSE(object_surface_byte_clear(a));
}

}  // namespace
