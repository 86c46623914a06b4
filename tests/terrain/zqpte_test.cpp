// The terrain glue: coordinates and orientation, ground heights (both triangles, the negative
// offset), the view range, the mesh round the viewer and the map image colours, on small planets
// whose maps are a ramp and a pyramid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <algorithm>
#include <memory>

#include "core/game_config.h"
#include "core/game_exit.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "gfx/GfxD3D.h"
#include "gfx/zqModel.h"
#include "regions/region.h"
#include "regions/surface_ref.h"
#include "support/gfxfix.h"
#include "world/class.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/model_group.h"
#include "world/objects.h"
#include "core/palette.h"
#include "platform/image/pcx.h"
#include "terrain/pte.h"
#include "terrain/ptemap.h"
#include "terrain/ptewindow.h"
#include "terrain/zqpte.h"
#include "terrain/zqpte_mesh.h"
#include "controls/crew_messages.h"
#include "terrain/zqpte_state.h"
#include "terrain_fixture.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/away.h"
#include "regions/jump.h"
#include "regions/order_queue.h"
#include "regions/route.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/terrain_ground.h"
#include "world/update.h"
#include "world/target_list.h"
#include "support/support.h"

namespace {

// "ramp": height byte 15 + column (a slope rising along the local x axis, world y);
// "pyramid": flat (byte 15) but for one raised corner at cell (128, 128) of byte 23 (100 world units);
// "objs": flat, with one object of each class in cells along row 100.
const char* const kZqpteCfg =
    "[planet]\ntype=slope\nclimate=cold\nclimate=warm\nclimate=hot\nmap=ramp\n"
    "[planet]\ntype=peak\nclimate=cold\nmap=pyramid\n"
    "[planet]\ntype=flat\nclimate=cold\nmap=objs\n"
    "[planet]\ntype=barren\nclimate=cold\nmap=pyramid\n"
    "[physical_planet]\nname=ramp\ntype=slope\nsize=1\ntechlev=1\ndeflev=1\nseed=1\nfog=0\n"
    "[physical_planet]\nname=pyr\ntype=peak\nsize=1\ntechlev=1\ndeflev=1\nseed=1\nfog=0\n"
    "[physical_planet]\nname=objs\ntype=flat\nsize=1\ntechlev=1\ndeflev=1\nseed=1\nfog=0\n"
    "[physical_planet]\nname=wide\ntype=slope\nsize=3\ntechlev=1\ndeflev=1\nseed=1\nfog=0\n"
    "[physical_planet]\nname=default\ntype=peak\nsize=1\ntechlev=1\ndeflev=1\nseed=1\nfog=0\n"
    "[climate]\ntype=cold\nplanet=slope\npalette=pal\nrock=rk\nsoil=rk\nvegetation=rk\nwater=rk\n"
    "[climate]\ntype=warm\nplanet=slope\npalette=pal\nrock=rk\nsoil=rk\nvegetation=rk\nwater=rk\n"
    "[climate]\ntype=hot\nplanet=slope\npalette=pal\nrock=rk\nsoil=rk\nvegetation=rk\nwater=rk\n"
    "[climate]\ntype=cold\nplanet=peak\npalette=pal\nrock=rk\nsoil=rk\nvegetation=rk\nwater=rk\n"
    "[climate]\ntype=cold\nplanet=flat\npalette=pal\nrock=rk\nsoil=rk\nvegetation=rk\nwater=rk\n"
    "[climate]\ntype=cold\nplanet=barren\npalette=pal\nrock=rk\nsoil=rk\nvegetation=rk\nwater=rk\n"
    "[texture]\nname=rk\nbase=16\nmapto=grey\n"
    "[object]\ntype=mast\ntype_id=1\nclass=static\ntechlev=1\n"
    "[object]\ntype=ship\ntype_id=2\nclass=naval\ntechlev=1\n"
    "[object]\ntype=fort\ntype_id=3\nclass=compound\ntechlev=1\n"
    "[object]\ntype=jet\ntype_id=4\nclass=airborne\ntechlev=1\n"
    "[object]\ntype=tank\ntype_id=5\nclass=dynamic\ntechlev=1\n"
    "[end]\n";

std::vector<uint8_t> height_map_bytes(const std::string& name, const std::vector<uint8_t>& heights, PteMapCells& cells) {
    PteMapHeader h;
    h.name = name;
    return pte_map_bytes(h, heights.data(), cells);
}

class GlueTest : public terrain_test::EngineFolder {
protected:
    void SetUp() override {
        EngineFolder::SetUp();
        setup("home=.\\\ncdrom=alt\\\nptefiles=PTE.RES\ntoolsres=TOOLS.RES\n");
        engine_file("pte.cfg", kZqpteCfg);
        std::string pal(768, '\0');
        for (int i = 0; i < 768; ++i) pal[static_cast<size_t>(i)] = static_cast<char>((i / 3) % 64);
        engine_file("pal.pal", pal);
        std::vector<uint8_t> idx(64 * 64, 17), p(768, 0);
        testsupport::write_file(dir / "pte/rk.pcx", plat::pcx_write(64, 64, idx.data(), p.data()));
        PteMapCells cells;
        std::vector<uint8_t> ramp(kPteMapCells), pyramid(kPteMapCells, 15), flat(kPteMapCells, 15);
        for (int r = 0; r < kPteMapSide; ++r)
            for (int c = 0; c < kPteMapSide; ++c) ramp[static_cast<size_t>(r * kPteMapSide + c)] = static_cast<uint8_t>(std::min(255, 15 + c));
        pyramid[128 * kPteMapSide + 128] = 23;
        map_file("ramp", height_map_bytes("ramp", ramp, cells));
        map_file("pyramid", height_map_bytes("pyramid", pyramid, cells));
        const char* types[] = {"mast", "ship", "fort", "jet", "tank"};
        for (int i = 0; i < 5; ++i) {
            auto o = std::make_unique<pteObject>();
            o->type = types[i];
            o->x = (10 * (i + 1)) << kPteCellShift;
            o->y = 100 << kPteCellShift;
            o->id = i + 1;
            o->axis1 = {65536, 0, 0};
            o->axis2 = {0, 65536, 0};
            o->axis3 = {0, 0, 65536};
            cells.objects[static_cast<size_t>(100 * kPteMapSide + 10 * (i + 1))].push_back(std::move(o));
        }
        map_file("objs", height_map_bytes("objs", flat, cells));
        for (int i = 0; i < 256; ++i) palette[i][0] = palette[i][1] = palette[i][2] = static_cast<uint8_t>(i % 64);
        palette_to_565();
        pte_init();
    }
    void TearDown() override {
        pte_free();
        pte_close();
        pteSetObjectsEnabled(false);
        EngineFolder::TearDown();
    }
    void map_file(const std::string& name, const std::vector<uint8_t>& bytes) { testsupport::write_file(dir / ("pte/" + name + ".pte"), bytes); }
};

// World point of local cell (127 + fx, 127 + fy) on a size-1 planet entered at the world origin.
Vector3d at_cell_fraction(double fx, double fy) { return {-800.0 * fy, 800.0 * fx, 0}; }

TEST(GlueCoordinates, WorldToGlobalWrapsAndLocalScales) {
    const struct {
        Vector3d world;
        int32_t h, c;
        PteGlobal expect;
    } rows[] = {
        {{0, 0, 0}, 1020000, 2040000, {1020000, 1020000, 0}},
        {{-100, 250, 30}, 1020000, 2040000, {1022500, 1021000, 300}},
        {{0, 110000, 0}, 1020000, 2040000, {80000, 1020000, 0}},       // x passes the circumference
        {{110000, 0, 0}, 1020000, 2040000, {1020000, 1960000, 0}},    // y wraps below 0
        {{0, 0, -5}, 4080000, 8160000, {4080000, 4080000, -50}},
    };
    for (const auto& r : rows) {
        const PteGlobal g = pte_world_to_global(r.world, r.h, r.c);
        EXPECT_EQ(g.x, r.expect.x) << r.world.x << "," << r.world.y;
        EXPECT_EQ(g.y, r.expect.y) << r.world.x << "," << r.world.y;
        EXPECT_EQ(g.z, r.expect.z);
    }
    EXPECT_EQ(pte_global_to_local(1020000, 4000), kPteWindowCentre);  // 127 cells of 8000 units
    EXPECT_EQ(pte_global_to_local(4000 + 8000, 4000), 1 << kPteCellShift);
    EXPECT_EQ(pte_global_to_local(0, 4000), -262144);
}

TEST(GlueCoordinates, ViewerOrientationRowsFromTheCamera) {
    Placement cam;
    float v = 0.0625f;
    for (auto& row : cam.rot)
        for (float& x : row) {
            x = v;
            v += 0.0625f;
        }
    int32_t o[9];
    pte_viewer_orientation(cam, o);
    auto q = [](float f) { return static_cast<int32_t>(f * 65536); };
    const auto& m = cam.rot;
    const int32_t expect[9] = {q(m[2][1]), q(-m[2][0]), q(m[2][2]), q(m[0][1]), q(-m[0][0]), q(m[0][2]),
                               q(-m[1][1]), q(m[1][0]), q(-m[1][2])};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(o[i], expect[i]) << i;
}

TEST_F(GlueTest, HeightsOnTheRampAndPyramid) {
    pte_enter_at("ramp", {0, 0, 0});
    EXPECT_EQ(pte_current_region() >= 0, true);
    EXPECT_EQ(pte_viewer().x, kPteWindowCentre);
    // Column c has byte 15 + c: c x 12.5 world units; the ramp rises along world y.
    const struct {
        double fx, fy, expect;
    } ramp[] = {{0, 0, 127 * 12.5}, {0.5, 0.25, 127.5 * 12.5}, {0.25, 0.5, 127.25 * 12.5}, {1.5, 0, 128.5 * 12.5}};
    for (const auto& r : ramp) {
        const Vector3d p = at_cell_fraction(r.fx, r.fy);
        EXPECT_NEAR(pte_height_get(p.x, p.y), r.expect, 1e-3) << r.fx << "," << r.fy;
    }
    // A point whose global offset from the window origin is negative reads cell (127, 127).
    const double west = (2000.0 - 1020000.0) / 10.0;  // global x 2000, origin 4000
    EXPECT_NEAR(pte_height_get(0, west), 127 * 12.5, 1e-3);

    pte_planet_reset();
    pte_enter_at("pyr", {0, 0, 0});
    // Square (127, 127): only corner h11 (cell 128, 128) is raised, to 100.
    const struct {
        double fx, fy, expect;
    } pyr[] = {
        {0.75, 0.25, 25.0},  // fx > fy: h00 + fx (h10 - h00) + fy (h11 - h10)
        {0.25, 0.75, 25.0},  // fx < fy: h00 + fx (h11 - h01) + fy (h01 - h00)
        {0.5, 0.5, 50.0},    // fx = fy takes the second triangle
        {0.0, 0.0, 0.0},
    };
    for (const auto& r : pyr) {
        const Vector3d p = at_cell_fraction(r.fx, r.fy);
        EXPECT_NEAR(pte_height_get(p.x, p.y), r.expect, 1e-3) << r.fx << "," << r.fy;
    }
    // Normals: first triangle rises along local y (against world x), second along local x (world y).
    Vector3d n;
    Vector3d p = at_cell_fraction(0.75, 0.25);
    pte_height_get(p.x, p.y);
    ASSERT_TRUE(pte_ground_normal(&n));
    const double s = 1 << 19, d = 65536.0, len = std::sqrt(s * s * s * s + d * d * s * s);
    EXPECT_NEAR(n.x, d * s / len, 1e-9);
    EXPECT_NEAR(n.y, 0.0, 1e-9);
    EXPECT_NEAR(n.z, s * s / len, 1e-9);
    p = at_cell_fraction(0.25, 0.75);
    pte_height_get(p.x, p.y);
    ASSERT_TRUE(pte_ground_normal(&n));
    EXPECT_NEAR(n.x, 0.0, 1e-9);
    EXPECT_NEAR(n.y, -d * s / len, 1e-9);
    // No planet entered: no height, no normal.
    pte_planet_reset();
    EXPECT_EQ(pte_height_get(p.x, p.y), 0.0f);
    EXPECT_FALSE(pte_ground_normal(&n));
}

TEST_F(GlueTest, ClimateFollowsLatitudeAndExtentAndGrid) {
    pte_enter_at("wide", {0, 0, 0});  // size 3: H = 3060000 (the equator)
    EXPECT_EQ(pte_half_circumference(), 3060000);
    EXPECT_DOUBLE_EQ(pte_planet_extent(), 3 * 256 * 800.0);
    EXPECT_EQ(pte_glue_climate(), 2);  // the equator's band, clamped to the last climate
    // Northwards (world +x lowers global y): first the middle band, then the pole's.
    pte_enter_at("wide", {150000, 0, 0});
    EXPECT_EQ(pte_glue_climate(), 1);
    pte_enter_at("wide", {300000, 0, 0});
    EXPECT_EQ(pte_glue_climate(), 0);
    int32_t rem = 0;
    EXPECT_EQ(pte_grid_y_get(&rem), -300);
    EXPECT_EQ(rem, 0);
    EXPECT_EQ(pte_grid_x_get(&rem), 0);
    pte_planet_reset();
    EXPECT_DOUBLE_EQ(pte_planet_extent(), 33554432.0);
}

TEST_F(GlueTest, ViewUpdateEntersTheRegionsPlanetOnceAndABarrenRegionMakesItBarren) {
    RegionRecord region;
    region_record_clear(region);
    region.index = 4;
    region.name = "RAMP SURFACEZ";
    region.body_picture = "Ramp";  // the planet is named by the body picture, in lower case
    Placement cam;
    ASSERT_EQ(pte_view_update(&region, cam, true), 1);
    EXPECT_EQ(pte_current_region(), 4);
    EXPECT_EQ(pte_current_planet()->name, "ramp");
    EXPECT_EQ(pte_current_planet_type()->type, "slope");
    EXPECT_NEAR(pte_height_get(0, 0), 127 * 12.5, 1e-3);
    // A camera 3 cells further along world y reads the ramp 3 steps higher without re-entering.
    cam.position = {0, 2400, 100};
    ASSERT_EQ(pte_view_update(&region, cam, true), 1);
    EXPECT_EQ(pte_viewer().gx, 1020000 + 24000);
    EXPECT_EQ(pte_viewer().gz, 1000);
    EXPECT_NEAR(pte_height_get(0, 2400), 130 * 12.5, 1e-3);

    RegionRecord barren = region;
    barren.index = 5;
    barren.flags = kRegionBarren;
    ASSERT_EQ(pte_view_update(&barren, cam, true), 1);
    EXPECT_EQ(pte_current_planet_type()->type, "barren");
    pte_planet_reset();
    ASSERT_EQ(pte_view_update(&region, cam, true), 1);  // barren for the rest of the run
    EXPECT_EQ(pte_current_planet_type()->type, "barren");
}

TEST_F(GlueTest, ViewRangeFromTheSettingAndItsLimits) {
    const struct {
        const char* setting;
        float expect;
    } rows[] = {{"10KM", 10}, {"20KM", 20}, {"4KM", 4}, {"99KM", 20}, {"junk", 2}};
    for (const auto& r : rows) {
        game_config().SetString("PlanetaryVisibility", r.setting);
        pte_visibility_load();
        EXPECT_EQ(pte_view_range(), r.expect) << r.setting;
    }
    game_config().SetString("PlanetaryVisibility", "20KM");
    pte_visibility_load();
    pte_visibility_increase();
    EXPECT_EQ(pte_view_range(), 20.0f);
    pte_visibility_decrease();
    EXPECT_EQ(pte_view_range(), 19.0f);
    game_config().SetString("PlanetaryVisibility", "2KM");
    pte_visibility_load();
    pte_visibility_decrease();
    EXPECT_EQ(pte_view_range(), 2.0f);
    pte_visibility_increase();
    EXPECT_EQ(pte_view_range(), 3.0f);
    game_config().SetString("PlanetaryVisibility", "10KM");
}

TEST_F(GlueTest, MeshSizesRadiiAndHeights) {
    const struct {
        float range;
        int radius;
    } rows[] = {{10, 13}, {20, 26}, {2, 3}, {7.9f, 10}};
    pte_enter_at("ramp", {0, 0, 0});
    for (const auto& r : rows) {
        EXPECT_EQ(pte_mesh_radius_for(r.range), r.radius) << r.range;
        PteGlueState& g = pte_glue();
        g.view_range = r.range;
        pte_mesh_build(pte_local_map().heights.data(), g.mesh, r.range, true);
        const int n = 2 * r.radius + 1;
        EXPECT_EQ(pte_mesh().vertices.size(), static_cast<size_t>(n * n)) << r.range;
        EXPECT_EQ(pte_mesh().polygons.size(), static_cast<size_t>(2 * (n - 1) * (n - 1))) << r.range;
    }
    // Range 10: the centre vertex stands at cell (127, 127), x down the rows, z along the columns.
    PteGlueState& g = pte_glue();
    pte_mesh_build(pte_local_map().heights.data(), g.mesh, 10, true);
    const PteTerrainMesh& m = pte_mesh();
    const int n = 27;
    const PteMeshVertex& centre = m.vertices[13 * n + 13];
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_EQ(centre.z, 0.0f);
    EXPECT_FLOAT_EQ(centre.y, 127 * 12.5f);
    EXPECT_FLOAT_EQ(m.vertices[13 * n + 14].y, 128 * 12.5f);  // column + 1
    EXPECT_FLOAT_EQ(m.vertices[14 * n + 13].x, -800.0f);      // row + 1
    // The ramp's normals lean against the rise (mesh z) and stay unit length.
    const PteMeshVertex& v = m.vertices[13 * n + 13];
    EXPECT_NEAR(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz, 1.0, 1e-5);
    EXPECT_GT(v.ny, 0.9f);
    EXPECT_LT(v.nz, 0.0f);
    // Corner vertices lie outside the radius: their polygons are culled and not chained.
    EXPECT_EQ(m.vertices[0].colour, 0u);
    EXPECT_EQ(m.polygons[0].active, 0);
    int chained = 0;
    for (int at = m.first_visible; at >= 0; at = m.polygons[static_cast<size_t>(at)].next) {
        EXPECT_EQ(m.polygons[static_cast<size_t>(at)].active, 4);
        ++chained;
    }
    int active = 0;
    for (const PteMeshPoly& p : m.polygons) active += p.active ? 1 : 0;
    EXPECT_EQ(chained, active);
    EXPECT_GT(active, 1000);
    // The mesh origin is the world position of the centre cell's corner.
    EXPECT_NEAR(pte_mesh_origin().x, 0.0, 1e-6);
    EXPECT_NEAR(pte_mesh_origin().y, 0.0, 1e-6);
    EXPECT_NEAR(pte_height_get(pte_mesh_origin().x, pte_mesh_origin().y), centre.y, 1e-3);
}

TEST_F(GlueTest, MeshAtTheMapEdgeReadsFlatGround) {
    pte_enter_at("ramp", {0, 0, 0});
    PteGlueState& g = pte_glue();
    g.viewer.x = 2 << kPteCellShift;  // cell 2: the mesh reaches 11 columns past the map's left edge
    g.viewer.y = 250 << kPteCellShift;
    pte_mesh_build(pte_local_map().heights.data(), g.mesh, 10, true);
    const PteTerrainMesh& m = pte_mesh();
    const int n = 27;
    EXPECT_EQ(m.vertices[13 * n + 0].y, 0.0f);             // column -11
    EXPECT_FLOAT_EQ(m.vertices[13 * n + 13].y, 2 * 12.5f);  // column 2
    EXPECT_EQ(m.vertices[26 * n + 13].y, 0.0f);            // row 263
}

TEST_F(GlueTest, CorruptMeshPolygonEndsTheGameWithStatusOne) {
    pte_enter_at("ramp", {0, 0, 0});
    PteGlueState& g = pte_glue();
    pte_mesh_build(pte_local_map().heights.data(), g.mesh, 10, true);
    g.mesh.polygons[static_cast<size_t>(g.mesh.first_visible)].flags |= 0x80000000u;
    try {
        pte_mesh_build(pte_local_map().heights.data(), g.mesh, 10, true);
        FAIL() << "no exit";
    } catch (const GameExit& e) {
        EXPECT_EQ(e.exit_code, 1);
        EXPECT_EQ(e.message, "PTE mesh is corrupt\n");
    }
}

TEST_F(GlueTest, MapColoursByHeightAndObjectClass) {
    pte_enter_at("objs", {0, 0, 0});
    pte_map_colours();
    Bitmap* b = pte_map_bitmap();
    EXPECT_EQ(b->name, "1:PTEMAP");
    auto pixel = [&](int col, int row) { return reinterpret_cast<const uint16_t*>(b->rows[static_cast<size_t>(row)])[col]; };
    EXPECT_EQ(pixel(50, 50), pte_colour_565(15));
    // mast (static): none; ship (naval) 95; fort (compound) 15; jet (airborne) 11; tank (dynamic) 10
    // over the cell, its right neighbour and the two below.
    const struct {
        int col;
        int colour;
    } rows[] = {{10, -1}, {20, 95}, {30, 15}, {40, 11}, {50, 10}};
    for (const auto& r : rows) {
        const uint16_t want = r.colour < 0 ? pte_colour_565(15) : palette_565[r.colour];
        for (int dc = 0; dc < 2; ++dc)
            for (int dr = 0; dr < 2; ++dr) EXPECT_EQ(pixel(r.col + dc, 100 + dr), want) << r.col << "+" << dc << "," << dr;
    }
    pte_map_colours();
    EXPECT_EQ(b->name, "2:PTEMAP");
}

TEST_F(GlueTest, ColourTableFromTheGamePalette) {
    palette[7][0] = 63;
    palette[7][1] = 31;
    palette[7][2] = 10;
    pte_init();
    EXPECT_EQ(pte_colour_565(7), ((63 >> 1) << 11) | (31 << 5) | (10 >> 1));
}

// ---- Surface objects ----

// Object kinds: 0 RANDOM, 1 MAST.3D (moves by itself), 2 SHIP.3D, 3 FORT.3D (stays: orders
// reset), 4 HUT (a member of the group "jet.3DG"); "tank" has neither an entry nor a group. The
// kinds are ground craft the player's scanner lists over a planet surface.
class SurfaceTest : public GlueTest {
protected:
    void SetUp() override {
        GlueTest::SetUp();
        // No model files: the kinds' groups stay unloaded, the objects carry no model.
        gfx = std::make_unique<GfxD3D>();
        ASSERT_EQ(gfx->Initialize(nullptr, nullptr), 1);
        std::vector<ObjectData> recs(5);
        for (ObjectData& r : recs) r.type_code = 4;
        recs[1].behaviour_flags = 0x20;
        recs[2].behaviour_flags = 0x20;
        constexpr uint16_t ground_craft = kClassGround | kClassCraft;
        std::vector<ObjectKindName> names = {{"RANDOM.3D", "random", 0},
                                             {"MAST.3D", "mast", ground_craft},
                                             {"SHIP.3D", "ship", ground_craft},
                                             {"FORT.3D", "fort", ground_craft},
                                             {"HUT.3D", "hut", ground_craft}};
        objects_parse(objects_file_write(recs, names, 0), "objects.dat");
        std::vector<ClassDesc> classes = {{"MAST", 1, 1, {}, {}}, {"SHIP", 2, 2, {}, {}}, {"FORT", 3, 3, {}, {}}, {"HUT", 4, 4, {}, {}}};
        class_parse(class_file_write(classes), "objclass.dat");
        // The group "jet.3DG": two huts, 100 units apart along the object's first axis.
        auto* g = new ModelGroup();
        g->name = "jet.3DG";
        g->flags = kGroupFrom3dg;
        for (int i = 0; i < 2; ++i) {
            auto* o = new DynamicObject();
            o->flags = kGroupInstanceFlag;
            o->kind = 4;
            o->position = {100.0 * i, 0, 0};  // pushed at the head as the group loader does: file order 0, 100
            o->next = g->objects;
            g->objects = o;
        }
        group_link(g);
        region_record_clear(region);
        region.index = 3;
        region.name = "OBJSZ";
        region.group = &group;
        pte_enter_at("objs", {0, 0, 0});
        pte_realise_region_set(&region);
        // The mesh round cell (127, 127) reaches rows 114..140: the objects' row 100 stays out.
        pte_mesh_build(pte_local_map().heights.data(), pte_glue().mesh, 10, true);
        ASSERT_TRUE(objects().empty());
        game_log_set(nullptr, 0);
        // The player's craft, elsewhere, with its scanner showing ground objects; the target list.
        fleet_craft_records_init();
        PlayerCraft = &fleet_craft(kSlotFirstFighter);
        fleet_craft(kSlotFirstFighter).scanner_filter |= kClassGround;
        target_list_init();
        target_list_count() = 0;
    }
    void TearDown() override {
        target_list_free();
        PlayerCraft = nullptr;
        pte_realise_region_set(nullptr);
        while (SurfaceRef* s = region.surface_refs) {
            region.surface_refs = s->next;
            delete s;
        }
        for (RegionObject* at = region.objects; at;) {
            RegionObject* next = at->next;
            delete at->model;
            delete at;
            at = next;
        }
        region.objects = nullptr;
        groups_flush_all();
        class_free();
        objects_free();
        gfx.reset();
        GlueTest::TearDown();
    }
    // Realises the one cell (col, 100).
    void realise(int col) { pte_realise_area(col, 100, col + 1, 101); }
    std::vector<DynamicObject*> objects() const {
        std::vector<DynamicObject*> out;
        for (DynamicObject* d = region.objects; d; d = static_cast<DynamicObject*>(d->next)) out.push_back(d);
        return out;
    }
    int refs() const {
        int n = 0;
        for (SurfaceRef* s = region.surface_refs; s; s = s->next) ++n;
        return n;
    }
    // The objects of the target list's entries, in order.
    static std::vector<RegionObject*> listed() {
        std::vector<RegionObject*> out;
        for (int i = 0; i < target_list_count(); ++i) out.push_back(target_list_entries()[i].object);
        return out;
    }
    // Empties the target list and adds the region's surface objects as the list's build does.
    std::vector<RegionObject*> surface_targets() {
        target_list_count() = 0;
        Placement p;
        placement_init(p);
        pte_surface_targets_add(&region, p, 0);
        return listed();
    }

    testsupport::NullDriverScope driver;
    testsupport::GfxFiles files;
    std::unique_ptr<GfxD3D> gfx;
    ModelGroup group;
    RegionRecord region;
};

TEST_F(SurfaceTest, SingleModelEntryMakesOneObjectAtItsCell) {
    realise(10);  // mast, id 1, cell (10, 100)
    const auto objs = objects();
    ASSERT_EQ(objs.size(), 1u);
    DynamicObject* d = objs[0];
    ASSERT_NE(d->attached_item, nullptr);
    const SurfaceRef& ref = *d->attached_item;
    EXPECT_EQ(ref.object, d);
    EXPECT_EQ(ref.first_id, 1);
    EXPECT_EQ(ref.second_id, 0);
    EXPECT_EQ(ref.keep_alive, 15000);
    EXPECT_EQ(ref.flags, kSurfaceRefCreated | kSurfaceRefPlaced);  // the mast moves: no orders reset
    EXPECT_EQ(d->kind, 1);
    EXPECT_LE(d->race, 14);
    EXPECT_LE(d->caste, 19);
    // Cell (10, 100) lies 117 columns and 27 rows from the centre cell (127, 127).
    EXPECT_NEAR(d->position.y, -117 * 800.0, 1e-6);
    EXPECT_NEAR(d->position.x, 27 * 800.0, 1e-6);
    EXPECT_NEAR(d->position.z, 0.0, 1e-6);
    EXPECT_EQ(d->position.x, ref.position.x);
    // The map's identity axes turned into world axes: the first along world y.
    EXPECT_FLOAT_EQ(d->placement.rot[1][0], 1.0f);
    EXPECT_FLOAT_EQ(d->placement.rot[0][1], -1.0f);

    realise(30);  // fort: a kind that does not move gets its orders reset
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_EQ(objects()[1]->attached_item->flags & kSurfaceRefOrdersReset, kSurfaceRefOrdersReset);
}

TEST_F(SurfaceTest, GroupMembersTakeSubIndicesInOrder) {
    realise(40);  // "jet": no JET.3D entry, so the group jet.3DG
    const auto objs = objects();
    ASSERT_EQ(objs.size(), 2u);
    std::vector<int> subs;
    for (DynamicObject* d : objs) {
        EXPECT_EQ(d->kind, 4);
        EXPECT_EQ(d->attached_item->first_id, 4);
        subs.push_back(d->attached_item->second_id);
    }
    std::sort(subs.begin(), subs.end());
    EXPECT_EQ(subs, (std::vector<int>{1, 2}));
    // Member 1 at the object's place, member 2 100 units along its first axis (world y).
    SurfaceRef* first = nullptr;
    SurfaceRef* second = nullptr;
    for (SurfaceRef* s = region.surface_refs; s; s = s->next) (s->second_id == 1 ? first : second) = s;
    ASSERT_TRUE(first && second);
    EXPECT_NEAR(second->position.y - first->position.y, 100.0, 1e-4);
    EXPECT_NEAR(second->position.x - first->position.x, 0.0, 1e-4);
}

TEST_F(SurfaceTest, ReferencesAreReusedThenReleasedAfterTheKeepAlive) {
    realise(20);
    ASSERT_EQ(objects().size(), 1u);
    DynamicObject* d = objects()[0];
    pte_surface_refs_age(&region, 9000);
    EXPECT_EQ(d->attached_item->keep_alive, 6000);
    realise(20);  // the same map object again: its reference is touched, no second object
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_EQ(objects()[0], d);
    EXPECT_EQ(refs(), 1);
    EXPECT_EQ(d->attached_item->keep_alive, 15000);

    EXPECT_EQ(surface_targets(), std::vector<RegionObject*>{d});

    pte_surface_refs_age(&region, 14999);
    pte_realise_area(0, 0, 1, 1);  // elsewhere: keep-alive left, so the ship stays
    EXPECT_EQ(objects().size(), 1u);
    pte_surface_refs_age(&region, 1);
    pte_realise_area(0, 0, 1, 1);  // keep-alive spent and nothing refers to it: released
    EXPECT_EQ(objects().size(), 0u);
    EXPECT_EQ(refs(), 0);
}

TEST_F(SurfaceTest, AnObjectReferringToALiveOneIsKeptAndARemovedOneIsMarked) {
    realise(10);
    realise(20);
    ASSERT_EQ(objects().size(), 2u);
    DynamicObject* mast = objects()[0];
    DynamicObject* ship = objects()[1];
    ship->attack_target = mast;  // the ship refers to the live mast
    pte_surface_refs_age(&region, 15000);
    mast->attached_item->keep_alive = 15000;
    pte_realise_area(0, 0, 1, 1);
    ASSERT_EQ(objects().size(), 2u);  // the ship's keep-alive is spent but it refers to a live object
    // The game removes the ship: its reference is marked released and forgets it.
    region_object_remove(region, ship, true);
    delete ship->model;
    delete ship;
    SurfaceRef* ship_ref = nullptr;
    for (SurfaceRef* s = region.surface_refs; s; s = s->next)
        if (s->first_id == 2) ship_ref = s;
    ASSERT_NE(ship_ref, nullptr);
    EXPECT_TRUE(ship_ref->flags & kSurfaceRefDestroyed);
    EXPECT_EQ(ship_ref->object, nullptr);
    EXPECT_EQ(surface_targets(), std::vector<RegionObject*>{mast}) << "the removed ship is not listed";
}

// The target list of the planet surface's region, built as the sensors build it with the terrain
// glue started, holds each realised surface object once (they are objects of the region's list);
// the scanner's ground bit decides whether they are listed at all.
TEST_F(SurfaceTest, TheSurfaceRegionsTargetListHoldsEachSurfaceObjectOnce) {
    realise(10);
    realise(20);
    realise(40);
    const auto objs = objects();
    ASSERT_EQ(objs.size(), 4u);
    region.surface = 7;
    target_list_invalidate();
    target_list_build(&region);
    const auto list = listed();
    for (DynamicObject* d : objs) EXPECT_EQ(std::count(list.begin(), list.end(), d), 1) << "kind " << d->kind;
    EXPECT_EQ(list.size(), objs.size());

    fleet_craft(kSlotFirstFighter).scanner_filter &= ~kClassGround;
    target_list_invalidate();
    target_list_build(&region);
    EXPECT_TRUE(listed().empty()) << "ground objects are filtered out like the region's own";
}

TEST_F(SurfaceTest, SurfaceTargetsStopWhenTheListIsFull) {
    realise(10);
    realise(20);
    ASSERT_EQ(objects().size(), 2u);
    Placement p;
    placement_init(p);
    target_list_count() = kTargetListSize - 1;
    pte_surface_targets_add(&region, p, 0);
    EXPECT_EQ(target_list_count(), kTargetListSize);
    target_list_count() = kTargetListSize;
    pte_surface_targets_add(&region, p, 0);
    EXPECT_EQ(target_list_count(), kTargetListSize);
}

TEST_F(SurfaceTest, TheLogAtLevelTwoShowsTheMeshAllocationAndTheObjectsMade) {
    FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    game_log_set(log, 2);
    PteGlueState& g = pte_glue();
    g.mesh = PteTerrainMesh{};
    pte_mesh_build(pte_local_map().heights.data(), g.mesh, 10, true);
    realise(10);
    game_log_set(nullptr, 0);
    std::rewind(log);
    std::string text;
    for (int c; (c = std::fgetc(log)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(log);
    EXPECT_NE(text.find("Allocating PTE mesh structures\n"), std::string::npos) << text;
    EXPECT_NE(text.find("-- REALISE objects in area 114,114,140,140\n --"), std::string::npos) << text;
    EXPECT_NE(text.find("mast id 1,  0 created on surface at "), std::string::npos) << text;
}

TEST_F(SurfaceTest, BarrenRegionRealisesNothing) {
    region.flags |= kRegionBarren;
    pte_realise_area(0, 0, 256, 256);
    EXPECT_TRUE(objects().empty());
}

TEST_F(SurfaceTest, UnknownTypeEndsTheGameWithStatusOne) {
    try {
        realise(50);  // "tank"
        FAIL() << "no exit";
    } catch (const GameExit& e) {
        EXPECT_EQ(e.exit_code, 1);
        EXPECT_EQ(e.message, "PTE reference to unknown object: tank\n");
    }
}

TEST_F(SurfaceTest, ClassFindIgnoresCase) {
    EXPECT_EQ(pte_class_find("ship.3d"), 2);
    EXPECT_EQ(pte_class_find("SHIP.3D"), 2);
    EXPECT_EQ(pte_class_find("nothing.3D"), objects_kind_count());
}

}  // namespace

// The debug purge (Ctrl+Shift+P with the game log open on a surface): the surface objects go
// without a trace, the fleet's craft stays, every reference is logged and freed.
TEST_F(SurfaceTest, TheDebugPurgeLogsAndFreesTheReferencesAndKeepsTheFleet) {
    realise(10);  // mast, id 1
    realise(20);  // ship, id 2
    ASSERT_EQ(objects().size(), 2u);
    FleetCraftRecord& shuttle = fleet_craft(kSlotFirstShuttle);
    region_object_insert(region, &shuttle, nullptr);
    auto* held = new SurfaceRef();  // a reference the shuttle holds
    held->flags = kSurfaceRefCreated;
    held->first_id = 7;
    held->second_id = 1;
    held->object = &shuttle;
    shuttle.attached_item = held;
    region_surface_ref_push(region, held);
    auto* empty = new SurfaceRef();  // a released reference
    empty->flags = kSurfaceRefCreated | kSurfaceRefDestroyed;
    empty->first_id = 9;
    empty->second_id = 2;
    region_surface_ref_push(region, empty);

    FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    game_log_set(log, 1);
    pte_surface_debug_purge(&region);
    game_log_set(nullptr, 0);
    std::rewind(log);
    std::string text;
    for (int c; (c = std::fgetc(log)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(log);
    crew_messages_reset();

    EXPECT_NE(text.find("PIO: flags 13 '<NULL>' key: 9,2\n"), std::string::npos) << text;
    const size_t held_line = text.find("key: 7,1\n");
    ASSERT_NE(held_line, std::string::npos) << text;
    EXPECT_EQ(text.rfind("PIO: flags 11 ", held_line), text.rfind("PIO: flags ", held_line)) << text;
    EXPECT_NE(text.find("key: 1,0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("key: 2,0\n"), std::string::npos) << text;
    EXPECT_EQ(testsupport::count_of(text, "PIO: flags "), 4u);
    EXPECT_NE(text.find("DPIOS: 4, DYNS:2"), std::string::npos) << text;
    EXPECT_EQ(text.find("vanished"), std::string::npos) << "removed silently";
    EXPECT_EQ(text.find("exploded"), std::string::npos) << "removed silently";

    EXPECT_EQ(region.surface_refs, nullptr);
    EXPECT_EQ(shuttle.attached_item, nullptr);
    EXPECT_EQ(objects(), std::vector<DynamicObject*>{&shuttle}) << "only the fleet's craft stays";
    region_object_remove(region, &shuttle, true);
}
