// The map window: climates by latitude, the global tile table, window assembly from four tiles
// cell by cell (wraps, the unused column 255), moved objects with ids, race, caste and skill,
// nested region overrides, the engine state a climate change resets and the height-map limit.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/image/bmp.h"
#include "platform/image/pcx.h"
#include "terrain/pte.h"
#include "terrain/ptemap.h"
#include "terrain/ptetex.h"
#include "terrain/pteview.h"
#include "terrain/ptewindow.h"
#include "terrain_fixture.h"

namespace {

using terrain_test::fatal;
using terrain_test::fatal_text;

// Planet type "quad" has four height maps q0..q3 (a 2 x 2 pattern) and two climates; "orb" is
// size 2 of that type with a zone "zmap" (the second, tile value 17) at tile (1, 0) and nested region overrides.
const char* const kWindowCfg =
    "[planet]\ntype=quad\nclimate=cold\nclimate=warm\nmap=q0\nmap=q1\nmap=q2\nmap=q3\n"
    "[physical_planet]\nname=orb\ntype=quad\nsize=2\ntechlev=1\ndeflev=1\nseed=3\nfog=2\nzq_race=7\n"
    "mzone=far,5,5\nmzone=zmap,1,0\n"
    "region=0,0,1,1,9,default,default,1,1,outer\n"
    "region=1,1,1,1,5,4,default,1,1,inner\n"
    "region=0,0,1,1,6,default,default,1,1,wider later\n"
    "[physical_planet]\nname=default\ntype=quad\nsize=3\ntechlev=1\ndeflev=1\nseed=1\nfog=0\n"
    "[climate]\ntype=cold\nplanet=quad\npalette=coldp\nrock=rk\nsoil=rk\nvegetation=rk\nwater=rk\n"
    "[climate]\ntype=warm\nplanet=quad\npalette=warmp\nrock=rk\nsoil=rk\nvegetation=rk\nwater=rk\n"
    "[texture]\nname=rk\nbase=16\nmapto=grey\ntransition=rkt\n"
    "[texture]\nname=pic\nid=1100\nformat=bmp\n"
    "[texture]\nname=wall\nid=2048\nformat=bmp\nsize=7\n"
    "[object]\ntype=mast\ntype_id=7\nclass=static\ntechlev=1\nzq_caste=2\nzq_skill=3\n"
    "[end]\n";

// A map whose cells say where they come from: texture id = map number, colour = column,
// height = row.
std::vector<uint8_t> tagged_map(int number, const std::function<void(PteMapCells&)>& extra = {}) {
    PteMapCells cells;
    for (int r = 0; r < kPteMapSide; ++r)
        for (int c = 0; c < kPteMapSide; ++c) {
            const size_t i = static_cast<size_t>(r) * kPteMapSide + c;
            cells.textures[i] = static_cast<uint16_t>(number);
            cells.colours[i] = static_cast<uint8_t>(c);
            cells.heights[i] = static_cast<uint8_t>(r);
        }
    if (extra) extra(cells);
    PteMapHeader h;
    h.name = "m" + std::to_string(number);
    return pte_map_bytes(h, cells.heights.data(), cells);
}

std::unique_ptr<pteObject> window_object(const std::string& type, int32_t x, int32_t y, int32_t id) {
    auto o = std::make_unique<pteObject>();
    o->type = type;
    o->x = x;
    o->y = y;
    o->id = id;
    o->caste = 8;
    o->skill = 9;
    return o;
}

class WindowTest : public terrain_test::EngineFolder {
protected:
    void SetUp() override {
        EngineFolder::SetUp();
        setup("home=.\\\ncdrom=alt\\\nptefiles=PTE.RES\ntoolsres=TOOLS.RES\n");
        engine_file("pte.cfg", kWindowCfg);
        std::string cold(768, '\0'), warm(768, '\0');
        for (int i = 0; i < 768; ++i) {
            cold[i] = static_cast<char>(i % 64);
            warm[i] = static_cast<char>(63 - i % 64);
        }
        engine_file("coldp.pal", cold);
        engine_file("warmp.pal", warm);
        std::vector<uint32_t> pixels(128 * 128, 0x336699);
        testsupport::write_file(dir / "pte/pic.bmp", plat::bmp_write(64, 64, pixels.data()));
        std::vector<uint8_t> idx(64 * 64, 17), pal(768, 0);
        testsupport::write_file(dir / "pte/rk.pcx", plat::pcx_write(64, 64, idx.data(), pal.data()));
        for (const char* edge : {"rkttn.pcx", "rktrn.pcx", "rktbn.pcx", "rktln.pcx"})
            testsupport::write_file(dir / (std::string("pte/") + edge), plat::pcx_write(64, 64, idx.data(), pal.data()));
        for (int n = 0; n < 4; ++n) map_file("q" + std::to_string(n), tagged_map(n));
        map_file("zmap", tagged_map(9));
        pteSetObjectsEnabled(true);
        pteConfigure("kvlsetup.ini");
    }
    void TearDown() override {
        pteSetObjectsEnabled(false);
        EngineFolder::TearDown();
    }
    void map_file(const std::string& name, const std::vector<uint8_t>& bytes) { testsupport::write_file(dir / ("pte/" + name + ".pte"), bytes); }
    PteViewer at(int32_t gx, int32_t gy) {
        PteViewer v;
        v.gx = gx;
        v.gy = gy;
        v.gz = 5000;
        return v;
    }
};

TEST(WindowMath, ClimateBandsClampedTileCellsAndPatterns) {
    const struct {
        int32_t y, size;
        int count, expect;
    } climates[] = {
        {700000, 2, 3, 1},  {3500000, 2, 3, 0}, {0, 2, 3, 0},         {2039999, 2, 3, 2},  {2040000, 2, 3, 2},
        {4079999, 2, 3, 0}, {1019999, 1, 7, 6},  // 7 x 145714 = 1019998: one band past the last, clamped
        {1020000, 1, 7, 6}, {2039999, 1, 7, 0},  // 14 - 14 - 1 = -1 without the clamp
        {5, 1, 1, 0},       {1500000, 1, 1, 0},
    };
    for (const auto& c : climates) EXPECT_EQ(pte_climate_index(c.y, c.size, c.count), c.expect) << c.y << " " << c.size << " " << c.count;

    EXPECT_EQ(pteCellInTile(0), 0);
    EXPECT_EQ(pteCellInTile(7999), 0);
    EXPECT_EQ(pteCellInTile(8000), 1);
    EXPECT_EQ(pteCellInTile(2039999), 254);
    EXPECT_EQ(pteCellInTile(2040000), 0);

    PlanetDescriptor four, five, one;
    four.maps = {"a", "b", "c", "d"};
    five.maps = {"a", "b", "c", "d", "e"};
    one.maps = {"a"};
    EXPECT_EQ(pteTileMapIndex(four, 3 * 2040000, 5 * 2040000), 3);
    EXPECT_EQ(pteTileMapIndex(five, 3 * 2040000, 5 * 2040000), 3);
    EXPECT_EQ(pteTileMapIndex(four, 2 * 2040000 + 5, 1 * 2040000), 2);
    EXPECT_EQ(pteTileMapIndex(one, 7 * 2040000, 9 * 2040000), 0);
}

TEST_F(WindowTest, EnteringSetsClimateTableFogAndViewer) {
    PteViewer v = at(100000, 3500000);  // size 2: 3500000 is past the equator, the first band again
    EXPECT_EQ(pteEnterPhysicalPlanet("orb", v), 1);
    EXPECT_EQ(pte_current_planet()->name, "orb");
    EXPECT_EQ(pte_current_climate_index(), 0);
    EXPECT_EQ(pte_current_climate()->type, "cold");
    EXPECT_EQ(pte_texture_palette()[1], 1);
    EXPECT_EQ(pte_fog_distance(), 2 * 0xa0000 + 0xa0000);
    EXPECT_EQ(v.x, 0x3f80000);
    EXPECT_EQ(v.y, 0x3f80000);
    EXPECT_EQ(v.z, 5 << 16);
    // Tile (1, 0) is the zone; the rest follow the 2 x 2 pattern.
    EXPECT_EQ(pte_global_tiles(), (std::vector<uint8_t>{0, 17, 2, 3}));

    PteViewer w = at(100000, 2000000);  // size 3: before the equator (3060000), the second band
    pteEnterPhysicalPlanet("nowhere", w);   // unknown: the planet named "default"
    EXPECT_EQ(pte_current_planet()->name, "default");
    EXPECT_EQ(pte_current_climate_index(), 1);
    EXPECT_EQ(pte_global_tiles().size(), 9u);
    EXPECT_EQ(pte_global_tiles()[8], 0);  // tile (2, 2): 0 + 2 x 0
}

TEST_F(WindowTest, WindowIsAssembledCellByCellFromFourTiles) {
    map_file("zmap", tagged_map(9));
    const int32_t c = 2 * 2040000;
    const struct {
        int32_t gx, gy;
    } viewers[] = {
        {0, 0},                 // corner A wraps to the last tiles of the planet
        {1016000, 1016000},     // A exactly at (0, 0): B and D start at column 255 and do nothing
        {3056000, 1016000},     // A on the tile boundary at 2040000
        {c - 1, 2000000},       // just short of the circumference
        {c + 500000 - c, 777777},
        {1500123, 3999999},
    };
    for (const auto& vw : viewers) {
        PteViewer v = at(vw.gx, vw.gy);
        pteEnterPhysicalPlanet("orb", v);
        const int32_t ox = ((vw.gx - 1016000) % c + c) % c, oy = ((vw.gy - 1016000) % c + c) % c;
        EXPECT_EQ(pte_window_origin_x(), ox);
        EXPECT_EQ(pte_window_origin_y(), oy);
        const int cells = 2 * 255;
        const int first_col = (ox / 2040000) * 255 + pteCellInTile(ox), first_row = (oy / 2040000) * 255 + pteCellInTile(oy);
        const PteLocalMap& local = pte_local_map();
        int wrong = 0;
        for (int lr = 0; lr < 255 && wrong < 5; ++lr)
            for (int lc = 0; lc < 255 && wrong < 5; ++lc) {
                const int gc = (first_col + lc) % cells, gr = (first_row + lr) % cells;
                const int tx = gc / 255, ty = gr / 255;
                const int expect_map = (tx == 1 && ty == 0) ? 9 : tx + 2 * ty;
                const size_t i = static_cast<size_t>(lr) * 256 + lc;
                if (local.textures[i] != expect_map || local.colours[i] != gc % 255 || local.heights[i] != gr % 255) {
                    ADD_FAILURE() << "viewer " << vw.gx << "," << vw.gy << " cell " << lc << "," << lr << ": map "
                                  << local.textures[i] << " column " << int(local.colours[i]) << " row " << int(local.heights[i])
                                  << ", expected " << expect_map << " " << gc % 255 << " " << gr % 255;
                    ++wrong;
                }
            }
        // Source column and row 255 of a tile are never shown.
        for (int i = 0; i < 255; ++i) {
            EXPECT_NE(local.colours[static_cast<size_t>(i) * 256 + 254], 255);
            EXPECT_NE(local.heights[254 * 256 + i], 255);
        }
    }
}

TEST_F(WindowTest, ObjectsMoveWithNewIdsAndOverrideRaceCasteSkill) {
    // Zone map (tile 1, 0, value 17): an object at cell (10, 20) with in-cell offset 0x12345.
    map_file("zmap", tagged_map(9, [](PteMapCells& cells) {
                 cells.objects[20 * 256 + 10].push_back(window_object("mast", (10 << 19) + 0x12345, (20 << 19) + 0x40, 0x00001234));
                 cells.objects[20 * 256 + 11].push_back(window_object("nodesc", 11 << 19, 20 << 19, 0x7fff5001));
             }));
    // Height map q0 (value 0): an object in cell (200, 200).
    map_file("q0", tagged_map(0, [](PteMapCells& cells) {
                 cells.objects[200 * 256 + 2].push_back(window_object("mast", 2 << 19, 200 << 19, 0x00001234));
             }));
    // The viewer's window origin is global (2040000 + 5 x 8000, 0): the zone tile's cell 5 is local 0.
    PteViewer v = at(2040000 + 5 * 8000 + 1016000, 1016000);
    pteEnterPhysicalPlanet("orb", v);
    const PteLocalMap& local = pte_local_map();
    const auto& moved = local.objects[20 * 256 + 5];
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0]->x, (5 << 19) + 0x12345);
    EXPECT_EQ(moved[0]->y, (20 << 19) + 0x40);
    EXPECT_EQ(moved[0]->id, 0x00031234);  // seed 3, tile value 17
    // Tile (1, 0) lies in "outer" and "wider later" (equal rectangles: the later), not in "inner".
    EXPECT_EQ(moved[0]->race, 6);
    EXPECT_EQ(moved[0]->caste, 2);  // -1: the descriptor's
    EXPECT_EQ(moved[0]->skill, 3);
    const auto& bare = local.objects[20 * 256 + 6];
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0]->id, static_cast<int32_t>(0x00031001u));
    EXPECT_EQ(bare[0]->caste, 8);  // no descriptor: its own
    EXPECT_EQ(bare[0]->skill, 9);
    // Tile (0, 0) of height map 0 wraps in at local column 250 (its columns 0..4): value 0 gives
    // (seed << 16) - (16 << 12) + (id & 0xfff).
    const auto& wrapped = local.objects[200 * 256 + 252];
    ASSERT_EQ(wrapped.size(), 1u);
    EXPECT_EQ(wrapped[0]->id, 0x00020234);
    EXPECT_EQ(wrapped[0]->x, 252 << 19);
    EXPECT_EQ(wrapped[0]->race, 6);

    size_t total = 0;
    for (const auto& l : local.objects) total += l.size();
    EXPECT_EQ(total, 3u);
    pteRemoveAllObjects();
    total = 0;
    for (const auto& l : local.objects) total += l.size();
    EXPECT_EQ(total, 0u);
}

TEST_F(WindowTest, InnermostOverrideWinsOfEqualTheLater) {
    PteViewer v = at(1016000, 1016000);
    pteEnterPhysicalPlanet("orb", v);
    const struct {
        int32_t x, y;
        const char* name;
    } cases[] = {
        {0, 0, "wider later"},
        {2040000 + 5, 2040000 + 5, "inner"},  // inside all three; inner lies inside the first taken
        {4079999, 0, "wider later"},
    };
    for (const auto& c : cases) {
        const RegionOverride* r = pteFindRegionOverride(c.x, c.y);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->name, c.name) << c.x << "," << c.y;
    }
}

TEST_F(WindowTest, TransfersAtTheEdgeDoNothingAndHeightsReadTheWindow) {
    PteViewer v = at(1016000, 1016000);
    pteEnterPhysicalPlanet("orb", v);
    PteLocalMap& local = pte_local_map();
    const uint32_t changes = local.change_counter;
    GlobalSection* s = pteReadGlobalSection("q1");
    DoDataTransfer(*s, 0, 0, 10, 10, 255, 0, 1, 1, 1, nullptr);
    DoDataTransfer(*s, 0, 0, 10, 10, 0, 255, 1, 1, 1, nullptr);
    EXPECT_EQ(local.change_counter, changes);
    EXPECT_EQ(local.textures[0], 0);
    DoDataTransfer(*s, 0, 0, 10, 10, 0, 0, 1, 1, 1, nullptr);
    EXPECT_EQ(local.change_counter, changes + 1);
    EXPECT_EQ(local.textures[0], 1);

    local.heights[3 * 256 + 2] = 20;
    local.heights[3 * 256 + 4] = 10;
    EXPECT_EQ(pteGetHeight((2 << 19) + 5, (3 << 19) + 0x7ffff), 5 * 8192);
    EXPECT_EQ(pteGetHeight(4 << 19, 3 << 19), 0);
    EXPECT_EQ(pteGetHeight(-1, 0), 0);
}

TEST_F(WindowTest, ExtendedTexturesMoveWithTheirCells) {
    // Cell (3, 4) shows part of texture 2048; with missing, cell (9, 9) claims one without a record.
    auto patched = [](bool missing) {
        return tagged_map(0, [missing](PteMapCells& cells) {
            cells.textures[4 * 256 + 3] = 2048;
            ExtendedTexture e;
            e.id = 2048;
            e.key = 3 + 4 * 255;
            e.corners = {1, 2, 3, 4, 5, 6, 7, 8};
            pte_mark_extended(cells.extended, e);
            if (missing) cells.textures[9 * 256 + 9] = 2048;
        });
    };
    map_file("q0", patched(true));
    PteViewer v = at(1016000 + 2 * 8000, 1016000);  // tile (0, 0) cell 2 is local column 0
    EXPECT_EQ(fatal_text([&] { pteEnterPhysicalPlanet("orb", v); }), fatal("DoDataTransfer(): Extended texture not found, id,x,y:2048,9,9"));
    pteConfigure("kvlsetup.ini");
    map_file("q0", patched(false));
    v = at(1016000 + 2 * 8000, 1016000);
    pteEnterPhysicalPlanet("orb", v);
    const ExtendedTexture* e = pteFindExtendedTexture(1, 4, pte_local_map().extended);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->corners[4], 5);
    EXPECT_EQ(pte_local_map().textures[4 * 256 + 1], 2048);
}

TEST_F(WindowTest, ClimateChangeEmptiesTextureAndOverlayCaches) {
    PteViewer v = at(0, 0);
    pteEnterPhysicalPlanet("orb", v);
    ASSERT_NE(pteGetTerrainTexture(1100), nullptr);
    ASSERT_NE(pteGetTerrainTexture(1), nullptr);  // a transition: overlays cached
    EXPECT_TRUE(pte_texture_cached(1100));
    EXPECT_FALSE(pte_overlay_slot_name(0).empty());
    pteSetClimate(1);
    EXPECT_EQ(pte_current_climate()->type, "warm");
    EXPECT_EQ(pte_texture_palette()[0], 63);
    EXPECT_FALSE(pte_texture_cached(1100));
    for (int i = 0; i < kPteOverlaySlots; ++i) EXPECT_TRUE(pte_overlay_slot_name(i).empty()) << i;
    EXPECT_EQ(fatal_text([] { pteSetClimate(2); }), fatal("pteSetClimate(): invalid climate number <2>"));
}

TEST_F(WindowTest, WindowCheckReloadsOutsideTheInnerCellsAndSwitchesClimate) {
    PteViewer v = at(1016000, 1016000);
    pteEnterPhysicalPlanet("orb", v);
    const struct {
        int32_t x, y;
        int32_t gy;
        int result;
        int climate;
    } cases[] = {
        {0x1800000, 0x67fffff, 1016000, 0, 0},   // cells 48 and 207: inside
        {0x17fffff, 0x3f80000, 1016000, 1, 0},   // cell 47
        {0x3f80000, 0x6800000, 1016000, 1, 0},   // cell 208
        {0x3f80000, 0x3f80000, 1500000, 0, 1},   // the second band
        {0x3f80000, 0x3f80000, 2040000, 0, 1},   // count - (y - H) / band - 1 at the equator
        {0x3f80000, 0x3f80000, 4079999, 0, 0},
    };
    for (const auto& c : cases) {
        PteViewer w = at(1016000, c.gy);
        w.x = c.x;
        w.y = c.y;
        const uint32_t changes = pte_local_map().change_counter;
        EXPECT_EQ(pteCheckMapWindow(w), c.result) << c.x << "," << c.y;
        EXPECT_EQ(pte_current_climate_index(), c.climate) << c.gy;
        if (c.result) {
            EXPECT_EQ(w.x, 0x3f80000);
            EXPECT_EQ(w.y, 0x3f80000);
            EXPECT_GT(pte_local_map().change_counter, changes);
        } else {
            EXPECT_EQ(w.x, c.x);
            EXPECT_EQ(pte_local_map().change_counter, changes);
        }
    }
}

// The tile table gives height maps the values 0 to 15: a planet type may list 16 of them, and
// each shows on its own tile of a planet of size 4 (a 4 x 4 pattern); more are refused by name.
TEST_F(WindowTest, APlanetTypeListsAtMostTheSixteenHeightMapsTheTilesCanShow) {
    for (int n = 0; n < 16; ++n) map_file("w" + std::to_string(n), tagged_map(n));
    const struct {
        int maps;
        const char* refusal;  // null: read
    } cases[] = {
        {16, nullptr},
        {17, "ReadPlanet(): planet type ice lists 17 height maps, at most 16 can be shown (pte.cfg, line 19)"},
        {33, "ReadPlanet(): planet type ice lists 33 height maps, at most 16 can be shown (pte.cfg, line 19)"},
    };
    for (const auto& c : cases) {
        // The type's name comes after its maps: the refusal names it all the same.
        std::string cfg = "[planet]\nclimate=cold\n";
        for (int i = 0; i < c.maps; ++i) cfg += "map=w" + std::to_string(i % 16) + "\n";
        cfg += "type=ice\n[physical_planet]\nname=rime\ntype=ice\nsize=4\ntechlev=1\ndeflev=1\nseed=1\nfog=0\n"
               "[climate]\ntype=cold\nplanet=ice\npalette=coldp\nrock=rk\nsoil=rk\nvegetation=rk\nwater=rk\n"
               "[texture]\nname=rk\nbase=16\nmapto=grey\ntransition=rkt\n[end]\n";
        engine_file("pte.cfg", cfg);
        MFScloseall();  // the library reads the new file when it opens again
        if (c.refusal) {
            EXPECT_EQ(fatal_text([] { pteConfigure("kvlsetup.ini"); }), fatal(c.refusal)) << c.maps;
            continue;
        }
        ASSERT_EQ(fatal_text([] { pteConfigure("kvlsetup.ini"); }), "(none)");
        ASSERT_EQ(pteLookupPlanet("ice")->maps.size(), 16u);
        // The viewer at a tile's corner: the window's first cell is that tile's first cell.
        std::vector<int> shown;
        for (int ty = 0; ty < 4; ++ty)
            for (int tx = 0; tx < 4; ++tx) {
                PteViewer v = at(tx * 2040000 + 1016000, ty * 2040000 + 1016000);
                pteEnterPhysicalPlanet("rime", v);
                EXPECT_EQ(pte_global_tiles()[static_cast<size_t>(ty * 4 + tx)], tx + 4 * ty);
                shown.push_back(pte_local_map().textures[0]);
            }
        std::vector<int> every(16);
        for (int i = 0; i < 16; ++i) every[static_cast<size_t>(i)] = i;
        EXPECT_EQ(shown, every);
    }
}

TEST_F(WindowTest, TheLargestPlanetTheConfigurationTakesIsEnteredAndWrapsAtItsEdge) {
    testsupport::write_file(dir / "pte/pte.cfg",
                            std::string(kWindowCfg).replace(std::string(kWindowCfg).find("size=3"), 6,
                                                            "size=" + std::to_string(kPteMaxPlanetSize)));
    MFScloseall();
    pteConfigure("kvlsetup.ini");
    const int32_t c = kPteMaxPlanetSize * kPteTileUnits;  // the circumference still fits 32 bits
    PteViewer v = at(c - 1000, c - 1000);                 // the window wraps past the last tile
    EXPECT_EQ(pteEnterPhysicalPlanet("default", v), 1);
    EXPECT_EQ(pte_global_tiles().size(), static_cast<size_t>(kPteMaxPlanetSize) * kPteMaxPlanetSize);
}

TEST_F(WindowTest, RefusalsAreFatalAndNameWhatIsMissing) {
    EXPECT_EQ(pteSetEnvironment("quad", "hot"), 0);
    EXPECT_EQ(pteSetEnvironment("none", "cold"), 0);
    testsupport::write_file(dir / "pte/pte.cfg", std::string("[planet]\ntype=quad\nclimate=cold\nmap=q0\n[end]\n"));
    MFScloseall();  // the library reads the new file when it opens again
    pteConfigure("kvlsetup.ini");
    PteViewer w = at(0, 0);
    EXPECT_EQ(fatal_text([&] { pteEnterPhysicalPlanet("orb", w); }), fatal("pteEnterPhysicalPlanet(): could not find PPlanet Descriptor"));
}

}  // namespace
