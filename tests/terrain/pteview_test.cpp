// The engine's own view path through a host stub: 16.16 helpers, slope textures and smoothing,
// the mesh round the viewer, mesh textures and the realisation of map objects as host objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/image/bmp.h"
#include "terrain/ptemap.h"
#include "terrain/ptetex.h"
#include "terrain/pteview.h"
#include "terrain/ptewindow.h"
#include "terrain_fixture.h"

namespace {

using terrain_test::fatal;
using terrain_test::fatal_text;

// The picture sizes written in SetUp must match these entries. "pic" gives no size and is loaded
// as 64 x 64, while "wall" has size=7, so 1 << 7 = 128 pixels a side. Only "mast" has an [object]
// entry, which is why a "crate" reaches the host with an empty class name.
const char* const kViewCfg =
    "[texture]\nname=pic\nid=1100\nformat=bmp\n"
    "[texture]\nname=wall\nid=2048\nformat=bmp\nsize=7\n"
    "[object]\ntype=mast\ntype_id=7\nclass=static\ntechlev=1\n"
    "[end]\n";

// What the stub host saw.
struct Calls {
    std::vector<std::string> created;  // type names
    std::vector<int> removed;          // slots
    int transforms = 0, released = 0, setups = 0, updated = 0;
};
Calls calls;

// Plays the host's allocator: the lowest unused slot from 1 up is filled with the object's type,
// position and axes, which lets a later update find the object again. Slot 0 is never handed out,
// as 0 is the answer when the table is full. The flags are cleared so that the entry does not
// count as unmanaged.
int stub_create(const pteObject& o, const std::string& class_name, int flag) {
    EXPECT_EQ(flag, 1);
    calls.created.push_back(o.type + "/" + class_name);
    auto& table = pte_view_host().objects;
    for (size_t i = 1; i < table.size(); ++i)
        if (!table[i].used) {
            table[i].used = true;
            table[i].flags = 0;
            table[i].name = o.type;
            table[i].position = {o.x, o.y, o.z};
            table[i].axes = {o.axis1, o.axis2, o.axis3};
            return static_cast<int>(i);
        }
    return 0;
}
void stub_remove(int slot, int flag) {
    EXPECT_EQ(flag, 1);
    calls.removed.push_back(slot);
    pte_view_host().objects[static_cast<size_t>(slot)] = PteHostObject{};
}
void stub_transform(std::vector<std::array<float, 3>>&, const PteViewer&) { ++calls.transforms; }
void stub_release(PteMesh&) { ++calls.released; }
void stub_updated(PteMesh&) { ++calls.updated; }
void stub_setup(PteMeshPolygon&) { ++calls.setups; }
// Visibility depends on the parity of the first vertex alone, so a test can predict it from the
// polygon's indices without any geometry.
bool stub_visible(const PteMeshPolygon& p) { return p.vertices[0] % 2 == 0; }

class ViewTest : public terrain_test::EngineFolder {
protected:
    void SetUp() override {
        EngineFolder::SetUp();
        setup("home=.\\\ncdrom=alt\\\nptefiles=PTE.RES\ntoolsres=TOOLS.RES\n");
        engine_file("pte.cfg", kViewCfg);
        std::vector<uint32_t> pixels(128 * 128, 0x336699);
        testsupport::write_file(dir / "pte/pic.bmp", plat::bmp_write(64, 64, pixels.data()));
        testsupport::write_file(dir / "pte/wall.bmp", plat::bmp_write(128, 128, pixels.data()));
        pteSetObjectsEnabled(true);
        pteConfigure("kvlsetup.ini");
        // The reset comes before the hooks are installed and the record is cleared, so that
        // nothing left by an earlier test is counted or called here.
        pte_view_reset();
        calls = Calls{};
        PteViewHost& h = pte_view_host();
        h.create_object = stub_create;
        h.remove_object = stub_remove;
        h.transform_vertices = stub_transform;
        h.release_mesh = stub_release;
        h.mesh_updated = stub_updated;
        h.polygon_setup = stub_setup;
        h.polygon_visible = stub_visible;
        pte_fill_acos_table();
        PteLocalMap& local = pte_local_map();
        std::fill(local.textures.begin(), local.textures.end(), 1100);
        // Heights depend on the column only: byte 15 + column % 7 is 0 to 6 steps above height 0.
        // A wrong column therefore shows up in a vertex height, but a wrong row does not.
        for (int i = 0; i < kPteMapCells; ++i) local.heights[i] = static_cast<uint8_t>(15 + (i % 256) % 7);
    }
    void TearDown() override {
        pte_view_reset();
        pteSetObjectsEnabled(false);
        EngineFolder::TearDown();
    }
    // A cell is 1 << 19 wide, 8 units in 16.16, so adding 0x40000 puts the viewer in the middle of
    // the cell, away from any rounding at its border.
    PteViewer at_cell(int column, int row) {
        PteViewer v;
        v.x = (column << 19) + 0x40000;
        v.y = (row << 19) + 0x40000;
        return v;
    }
    // The object stands on the cell's corner, and the same column and row choose the list it is
    // stored in; position and list have to agree.
    void put(const std::string& type, int column, int row) {
        pteObject o;
        o.type = type;
        o.desc = pteFindObjectDesc(type.c_str());
        o.x = column << 19;
        o.y = row << 19;
        o.axis1 = {65536, 0, 0};
        pteInsertObject(o, column, row);
    }
};

TEST(FixedPoint, MultiplyDivideLengthAndNormalise) {
    const struct {
        // The third case needs a product wider than 32 bits before the shift. In the last, 9 >> 16
        // leaves 0.
        int32_t a, b, product;
    } products[] = {{0x20000, 0x30000, 0x60000}, {-0x20000, 0x8000, -0x10000}, {0x7fffffff, 0x10000, 0x7fffffff}, {3, 3, 0}};
    for (const auto& p : products) EXPECT_EQ(fixmul(p.a, p.b), p.product) << p.a << " " << p.b;
    EXPECT_EQ(fixdiv(0x10000, 0x10000, 0x10000), 0x10000);
    // The first and third arguments are equal here, so the quotient is the second over that value:
    // 0x10000 / 0x30000 gives 21845. A zero third argument yields 0 instead of a division fault.
    EXPECT_EQ(fixdiv(0x30000, 0x10000, 0x30000), 21845);  // 1/3
    EXPECT_EQ(fixdiv(205887, 205887, 205887), 0x10000);   // pi / pi
    EXPECT_EQ(fixdiv(1, 1, 0), 0);
    // The estimate matches the largest magnitude plus half the sum of the other two, rounded down:
    // 10 + (3 + 4) / 2 = 13.
    EXPECT_EQ(vec3i_length_approx({3, -4, 10}), 13);
    EXPECT_EQ(vec3i_length_approx({-0x10000, 0, 0}), 0x10000);
    vec3i small{1, 2, -3};  // approximate length 4
    vec3i_normalise(small);
    // A vector this short comes back unchanged, so callers cannot count on unit length after
    // normalising.
    EXPECT_EQ(small, (vec3i{1, 2, -3}));
    vec3i big{0x30000, 0, 0};
    vec3i_normalise(big);
    // The result is one short of 65536, as the truncated third 21845 times 3 is 65535. Code that
    // compares with exactly 1.0 would fail.
    EXPECT_EQ(big, (vec3i{65535, 0, 0}));
    vec3i slant{0, -0x40000, 0x40000};
    vec3i_normalise(slant);
    EXPECT_NEAR(slant[1], -43690, 2);  // by the approximate length 1.5 x 4
    EXPECT_TRUE(vec3i_equal(slant, slant));
    EXPECT_FALSE(vec3i_equal(slant, big));
}

TEST_F(ViewTest, SlopeTexturesByAngleAndWater) {
    // Builds a square that climbs along x only, with corners in the order (0,0), (1,0), (1,1),
    // (0,1). Heights are in steps of 8192 and a cell is 64 such steps wide, so a rise of 60 is
    // nearly 45 degrees.
    auto square = [](int base, int rise) {
        return std::array<vec3i, 4>{vec3i{0, 0, base * 8192}, vec3i{1 << 19, 0, (base + rise) * 8192},
                                    vec3i{1 << 19, 1 << 19, (base + rise) * 8192}, vec3i{0, 1 << 19, base * 8192}};
    };
    const struct {
        int base, rise;
        uint16_t id;
        uint8_t colour;
    } cases[] = {
        {10, 0, 682, 160},  // flat: 90 degrees
        {0, 0, 1023, 224},  // at the water level
        {10, 3, 682, 160},  // gentle
        {10, 20, 341, 192},
        {10, 60, 0, 32},    // a cliff
    };
    for (const auto& c : cases) {
        const PteSlopeTexture t = pteSlopeTexture(square(c.base, c.rise));
        EXPECT_EQ(t.id, c.id) << c.rise << " angle " << pteSlopeAngle(square(c.base, c.rise)[0], square(c.base, c.rise)[1]) / 65536.0;
        EXPECT_EQ(t.colour, c.colour) << c.rise;
    }
    // Two equal points have no direction between them; they must count as flat, in 16.16 degrees.
    EXPECT_EQ(pteSlopeAngle({0, 0, 8192}, {0, 0, 8192}), 90 << 16);
    pte_view_host().water_level = 40 * 8192;
    // The highest corner decides. With 10 + 30 = 40 it is just at the level and the square is
    // water; at 41 it is not, although two corners still lie far below.
    EXPECT_EQ(pteSlopeTexture(square(10, 30)).id, 1023);
    EXPECT_NE(pteSlopeTexture(square(10, 31)).id, 1023);
}

TEST_F(ViewTest, SmoothingGivesBaseIdsAndEdgesTowardsLowerTypes) {
    PteLocalMap& local = pte_local_map();
    std::fill(local.textures.begin(), local.textures.end(), static_cast<uint16_t>(0x1000 | 682));
    local.textures[10 * 256 + 10] = 0x1000;  // rock among vegetation
    local.textures[30 * 256 + 30] = 2048;    // configured textures keep their ids
    // Bits 8 and 9 hold the base type, here 2, so the old edge bits are dropped and the cell
    // becomes 2 x 341 = 682.
    local.textures[50 * 256 + 50] = 2 << 8 | 0x15;  // a vegetation transition: back to its base
    pteSmoothTransitions();
    const struct {
        int column, row;
        uint16_t id;
    } cases[] = {
        {10, 10, 0}, {10, 9, 682 & 831}, {11, 10, 682 & 975}, {10, 11, 682 & 1011}, {9, 10, 682 & 1020},
        {12, 10, 682}, {30, 30, 2048}, {50, 50, 682}, {0, 0, 682},
    };
    for (const auto& c : cases) EXPECT_EQ(local.textures[c.row * 256 + c.column], c.id) << c.column << "," << c.row;

    // Heights: land at byte 100 with a sunken basin (bytes up to 15 are height 0, the water level).
    std::vector<uint8_t> heights(kPteMapCells, 100);
    // A cell's square runs to the next row and column, so row 99 already spans the drop from byte
    // 100 to the basin, while row 98 is still flat.
    for (int r = 100; r < 110; ++r)
        for (int c = 100; c < 110; ++c) heights[r * 256 + c] = 5;
    pteAssignSlopeTextures(heights.data(), true);
    EXPECT_EQ(local.textures[105 * 256 + 105], 1023);
    EXPECT_EQ(local.colours[105 * 256 + 105], 224);
    EXPECT_EQ(local.textures[20 * 256 + 20], 682);
    EXPECT_EQ(local.colours[20 * 256 + 20], 160);
    EXPECT_EQ(local.textures[99 * 256 + 104] >> 8 & 3, 0);  // the basin's rim is a cliff: rock
    // Vegetation next to the rim gets a rock edge facing it.
    EXPECT_EQ(local.textures[98 * 256 + 104], 682 & 831);
    EXPECT_EQ(local.textures[97 * 256 + 104], 682);
}

TEST_F(ViewTest, MeshRoundTheViewerAndItsTextures) {
    PteMesh mesh;
    // The values fit whole cells of 8 units plus one: 40 / 8 + 1 = 6, and 7.9 / 8 truncates to 0,
    // giving 1.
    EXPECT_EQ(pte_mesh_radius(false, 40.0f), 6);
    EXPECT_EQ(pte_mesh_radius(false, 7.9f), 1);
    EXPECT_EQ(pte_mesh_radius(true, 40.0f), 12);
    const PteViewer v = at_cell(100, 50);
    pteBuildMesh(v, pte_local_map().heights.data(), mesh, true, 10.0f, false);
    EXPECT_EQ(mesh.kind, 2);
    EXPECT_EQ(mesh.name, "terrain");
    EXPECT_EQ(calls.released, 1);
    // A radius of 12 makes 24 cells a side, hence 25 vertices a side and two triangles per cell.
    ASSERT_EQ(mesh.vertices.size(), 25u * 25u);
    ASSERT_EQ(mesh.polygons.size(), 2u * 24 * 24);
    EXPECT_EQ(calls.setups, 2 * 24 * 24);
    // Vertex (row 0, column 0) is cell (88, 38); heights (byte - 15) x 8192 >> 3.
    EXPECT_EQ(mesh.vertices[0][0], 88 << 3);
    EXPECT_EQ(mesh.vertices[0][1], 38 << 3);
    EXPECT_EQ(mesh.vertices[0][2], (88 % 7) * 1024);
    // Vertices are numbered along the rows, 25 to a row, so 25 lies below vertex 0 and 26 is the
    // diagonal corner that both triangles share.
    EXPECT_EQ(mesh.polygons[0].vertices, (std::array<int, 3>{0, 25, 26}));
    EXPECT_EQ(mesh.polygons[1].vertices, (std::array<int, 3>{0, 26, 1}));
    EXPECT_EQ(mesh.polygons[0].kind, 3);
    EXPECT_EQ(mesh.polygons[0].flags & 4, 4);
    EXPECT_EQ(mesh.polygons[2].flags & 4, 0);  // vertex 1 is odd: the stub says invisible
    // One entry serves a whole cell: three u, v pairs for each of its two triangles, in the order
    // of their vertices. The values stay one texel inside the 64 x 64 picture.
    EXPECT_EQ(mesh.tcoords[0], (std::array<int, 12>{1, 1, 1, 62, 62, 62, 1, 1, 62, 62, 62, 1}));
    EXPECT_EQ(mesh.polygons[0].texture, pteGetTerrainTexture(1100));
    EXPECT_EQ(mesh.polygons[0].size_exponent, 6);
    EXPECT_EQ(mesh.polygons[0].mask, 4095);
    EXPECT_EQ(calls.transforms, 1);

    // The same cell without force: only transform and visibility.
    PteMesh before = mesh;
    pteBuildMesh(v, pte_local_map().heights.data(), mesh, false, 10.0f, false);
    EXPECT_EQ(calls.transforms, 2);
    EXPECT_EQ(mesh.vertices.size(), before.vertices.size());

    // An extended texture square takes its corners 0, 3, 2 and 0, 2, 1.
    PteLocalMap& local = pte_local_map();
    local.textures[38 * 256 + 88] = 2048;
    ExtendedTexture e;
    e.id = 2048;
    e.desc = pte_texture_descriptor_by_id(2048);
    // The record's key steps by 255 per row, but the cell arrays step by 256: this cell is key
    // 9778 and index 9816. Mixing the two finds no record.
    e.key = 88 + 38 * 255;
    e.corners = {0, 1, 63, 2, 63, 64, 3, 64};
    pteMarkExtendedTexture(e);
    pteSetMeshTextures(mesh, 88, 38, 113, 63);
    EXPECT_EQ(mesh.polygons[0].size_exponent, 7);
    EXPECT_EQ(mesh.tcoords[0], (std::array<int, 12>{0, 1, 3, 64, 63, 64, 0, 1, 63, 64, 63, 2}));
    // This check comes last because a fatal error ends the engine's normal state.
    local.textures[39 * 256 + 88] = 2048;  // no record
    EXPECT_EQ(fatal_text([&] { pteSetMeshTextures(mesh, 88, 38, 113, 63); }), fatal("Extended Texture Descriptor not found"));
}

TEST_F(ViewTest, MeshesAtTheMapEdgeReadTheEdgeCells) {
    PteMesh mesh;
    // Around these cells the mesh reaches outside the 256 x 256 map. It keeps its full size, and
    // outside positions take the nearest edge cell: for column 3, 3 - 12 is clamped to 0.
    for (const auto& cell : {std::pair{0, 0}, std::pair{254, 3}, std::pair{255, 255}, std::pair{3, 250}}) {
        pteBuildMesh(at_cell(cell.first, cell.second), pte_local_map().heights.data(), mesh, true, 10.0f, true);
        ASSERT_EQ(mesh.polygons.size(), 2u * 24 * 24);
        for (const auto& p : mesh.polygons) EXPECT_NE(p.texture, nullptr);
        EXPECT_EQ(mesh.vertices[0][2], (std::clamp(cell.first - 12, 0, 255) % 7) * 1024);
    }
}

TEST_F(ViewTest, ObjectsAreRealisedAfterFiveCellsAndKeptWhileUnchanged) {
    put("mast", 100, 100);
    put("mast", 105, 100);
    put("crate", 124, 100);  // outside the 12-cell area
    PteMesh mesh;
    PteViewer v = at_cell(100, 100);
    pteUpdateView(mesh, v, false, false);
    EXPECT_EQ(calls.created, (std::vector<std::string>{"mast/static", "mast/static"}));
    EXPECT_EQ(calls.updated, 1);
    EXPECT_FALSE(pte_view_host().reallocate);

    // Four columns and four rows away still counts as 4, so the two axes are not added together.
    v = at_cell(104, 96);  // 4 cells: nothing realised
    pteUpdateView(mesh, v, false, false);
    EXPECT_EQ(calls.created.size(), 2u);
    EXPECT_TRUE(calls.removed.empty());

    // The distance runs from column 100, where objects were last realised, not from the previous
    // call at 104. The new area, 93 to 117, still holds both masts.
    v = at_cell(105, 100);  // 5 cells from the last realisation: the area moves, both masts stay
    pteUpdateView(mesh, v, false, false);
    EXPECT_EQ(calls.created.size(), 2u);
    EXPECT_TRUE(calls.removed.empty());

    // The area is now 101 to 125, so column 100 drops out and 124 enters, while the mast at 105 is
    // neither removed nor created again.
    v = at_cell(113, 100);  // the first mast falls out, the crate comes in
    pteUpdateView(mesh, v, false, false);
    EXPECT_EQ(calls.created.size(), 3u);
    EXPECT_EQ(calls.created.back(), "crate/");
    ASSERT_EQ(calls.removed.size(), 1u);
    // The stub gave slot 1 to the first object created, which identifies the removed one as the
    // mast at column 100.
    EXPECT_EQ(calls.removed[0], 1);

    // Host objects the engine does not manage are left alone; force realises in place.
    PteHostObject& own = pte_view_host().objects[2000];
    own.used = true;
    own.flags = kPteHostUnmanaged;
    own.name = "beacon";
    pteUpdateView(mesh, v, false, true);
    EXPECT_EQ(calls.removed.size(), 1u);
    EXPECT_TRUE(pte_view_host().objects[2000].used);

    // Near the window's edge the area reaches the map's side.
    pteRemoveAllObjects();
    put("mast", 0, 0);
    put("mast", 255, 255);
    // The range goes past the map on all sides and has to be cut to it; the two corner masts add
    // to the three objects created before.
    pteCreateObject3D(-12, -12, 300, 300);
    EXPECT_EQ(calls.created.size(), 5u);
}

}  // namespace
