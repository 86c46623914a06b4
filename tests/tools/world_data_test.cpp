// The sample world that mkdata builds: the class file, the object table and the connections
// load through the resource library of the game folder, and hold what the game asks for by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "regions/connect.h"
#include "regions/region.h"
#include "regions/route.h"
#include "resource/mfs.h"
#include "core/game_exit.h"
#include "core/mathlib.h"
#include "gfx/GfxD3D.h"
#include "gfx/zqModel.h"
#include "support/gfxfix.h"
#include "support/support.h"
#include "controls/ship_systems.h"
#include "core/frame_clock.h"
#include "world/class.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/fleet_upkeep.h"
#include "world/model_group.h"
#include "world/objects.h"

namespace {

class SampleWorld : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testsupport::TempDir;
        std::string cmd = (testsupport::binary_dir() + "/tools/mkdata ") + (testsupport::source_dir() + "/data ") + dir_->path() +
                          " > " + dir_->path() + "/mkdata.out 2>&1";
        status_ = std::system(cmd.c_str());
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(status_, 0) << testsupport::read_file(dir_->path() + "/mkdata.out");
        cwd_ = std::make_unique<testsupport::ScopedCwd>(dir_->path());
        std::string error;
        ASSERT_TRUE(MFSinit("kvlsetup.ini", &error)) << error;
        // The start-up order: the first library is the main one.
        int first = 0;
        for (const char* lib : {"RESLIB1A.RES", "RESLIB2.RES", "RESLIB3.RES", "RESLIB4.RES", "RESLIB5A.RES"}) {
            int h = MFSopen(0, lib);
            ASSERT_GT(h, 0) << lib;
            if (!first) first = h;
        }
        class_load(first, "objclass.dat");
        objects_load(first, "objects.dat");
        connect_load(first, "connect.dat");
    }
    void TearDown() override {
        route_cache_free();
        regions_free();
        objects_free();
        class_free();
        MFScloseall();
        cwd_.reset();
    }
    static RegionRecord* region(const char* name) {
        for (auto& g : region_array())
            if (std::string(g.name) == name) return &g;
        return nullptr;
    }

    // What the model loaders need: the sample libraries as the graphics' resources and a device
    // on the null driver. The loaded model groups go with it.
    struct ModelDevice {
        struct Services {
            Services() { gfx_set_shell_services(gfx_resource_library_services([] { return 0; })); }
            ~Services() { gfx_set_shell_services({}); }
        } services;
        testsupport::NullDriverScope driver;
        GfxD3D gfx;
        ~ModelDevice() { groups_flush_all(); }
    };

    static testsupport::TempDir* dir_;
    static int status_;
    std::unique_ptr<testsupport::ScopedCwd> cwd_;
};

testsupport::TempDir* SampleWorld::dir_ = nullptr;
int SampleWorld::status_ = -1;

TEST_F(SampleWorld, HoldsThePlayersCraftAndEveryClassTheGameNames) {
    // The quick-start player flies the "interceptor mk2" with the model "icmk2.3d".
    ClassRecord* craft = class_find_by_name("interceptor mk2");
    ASSERT_NE(craft->concrete_id, 0);
    EXPECT_EQ(objects_find_model("icmk2.3d"), craft->concrete_id);
    EXPECT_EQ(object_data()[static_cast<size_t>(craft->concrete_id)].type_code, 22);
    const ClassAttribute* guns = craft->FindAttribute(1);
    ASSERT_NE(guns, nullptr);
    EXPECT_EQ(guns->value->count, object_data()[static_cast<size_t>(craft->concrete_id)].gun_mounts.count)
        << "gun classes are used only when the list matches the mounts";
    EXPECT_EQ(guns->value->list_element(0).structure_element(1).class_ref, class_find_by_name("SHOTS1"));

    std::vector<std::string> names = {"CARGO1", "CARGO2", "MARINE_SPACE_A", "shotods2r", "shoth1r", "shotl2r",
                                      "shotm1r", "KORVANE", "WASP", "HORNET", "MULE", "ROVER", "HAULER"};
    for (char size : std::string("SMLH"))
        for (int n = 1; n <= 5; ++n) names.push_back(std::string("SHOT") + size + std::to_string(n));
    for (int n = 0; n <= 6; ++n) names.push_back("FRAG" + std::to_string(n));
    for (const std::string& n : names) {
        ClassRecord* c = class_find_by_name(n);
        EXPECT_NE(c->concrete_id, 0) << n;
        EXPECT_LT(c->concrete_id, objects_kind_count()) << n;
    }
    for (const char* model : {"CARGO1.3D", "CARGO2.3D", "EJECTSEAT1.3D", "EJECTSEAT2.3D", "MDRONE.3D", "PROBE.3D"})
        EXPECT_GE(objects_find_model(model), 0) << model;
    // Every concrete class names a kind of the table; the shots are usable in space.
    for (const ClassRecord& c : class_database().classes) {
        EXPECT_LT(c.concrete_id, objects_kind_count()) << c.name.value_or("");
        if (c.concrete_id) EXPECT_EQ(class_find_by_id(c.concrete_id)->concrete_id, c.concrete_id);
    }
    EXPECT_TRUE(object_kind_names()[static_cast<size_t>(class_find_by_name("SHOTM3")->concrete_id)].kind_flags & kKindSpace);
    EXPECT_EQ(object_kind_names()[0].display_name, "random");
    EXPECT_EQ(objects_drift_kind(), objects_find_model("DRIFT.3D"));
    // The scenery's rocks: AST1A.3D and the eleven kinds after it, none of which runs out.
    const int rock = objects_find_model("AST1A.3D");
    ASSERT_GE(rock, 0);
    ASSERT_LE(rock + 11, objects_kind_count() - 1);
    for (int i = 0; i < 12; ++i) {
        const std::string model = std::string("AST1") + static_cast<char>('A' + i) + ".3D";
        EXPECT_EQ(objects_find_model(model.c_str()), rock + i) << model;
        EXPECT_EQ(object_data()[static_cast<size_t>(rock + i)].shot_lifetime, 0) << model;
    }
}

// Every craft kind of the object table (types 20 shuttle to 26 station) has a model in the
// game folder: without one it has no size, is not drawn, and craft of the kind stand inside
// each other. Its tags give what its class fits: a gun list that does not match the gun tags,
// or a turret list that does not match the turrets, is dropped whole when the craft is made,
// a class that carries craft needs a bay to launch them from, and a craft has one cockpit at most.
TEST_F(SampleWorld, EveryCraftKindHasAModelThatFitsItsClass) {
    {
        ModelDevice device;
        ASSERT_EQ(device.gfx.Initialize(nullptr, nullptr), 1);
        auto list_size = [](const ClassRecord* c, int16_t attr) {
            std::vector<ClassListEntry> list;
            return class_list(c, attr, list) ? static_cast<int>(list.size()) : -1;
        };
        auto tags = [](const zqModel* model, int kind) {
            int n = 0;
            model_node_count(kind, n, model);
            return n;
        };
        int crafts = 0;
        for (int k = 1; k < objects_kind_count(); ++k) {
            const int type = object_data()[static_cast<size_t>(k)].type_code;
            if (type < 20 || type > 26) continue;
            ++crafts;
            const std::string& file = object_kind_names()[static_cast<size_t>(k)].model_file;
            SCOPED_TRACE(file);
            ModelGroup* g = model_group_load(file.c_str());
            if (!g || !g->model) {
                ADD_FAILURE() << "no model in the game folder";
                continue;
            }
            EXPECT_GT(g->radius, 0.5f);
            const ClassRecord* c = class_find_by_id(k);
            if (const int guns = list_size(c, kAttrGunWeapons); guns >= 0) {
                EXPECT_EQ(tags(g->model, TAG_GUN), guns) << "gun mounts";
            }
            if (const int turrets = list_size(c, kAttrTurretWeapons); turrets >= 0) {
                EXPECT_EQ(tags(g->model, TAG_TURRET), turrets) << "turrets";
            }
            if (list_size(c, kAttrFighters) > 0) {
                EXPECT_GE(tags(g->model, TAG_SHIP), 1) << "bays";
            }
            EXPECT_LE(tags(g->model, TAG_COCKPIT), 1);
            // Each escape unit the class lists leaves from an escape point of its own.
            if (const int units = list_size(c, kAttrEscapePods); units > 0) {
                EXPECT_GE(tags(g->model, TAG_POD), units) << "escape points";
            }
        }
        EXPECT_GE(crafts, 10);
        // The sizes the sample craft are drawn at: the transport shuttle some 12-20 m long, the
        // ground vehicle some 6-8 m, so that the vehicle fits in the shuttle's hold.
        for (const auto& [file, shortest, longest] :
             {std::tuple{"MULE.3D", 12.0f, 20.0f}, std::tuple{"ROVER.3D", 6.0f, 8.0f}}) {
            ModelGroup* g = group_find(file);
            ASSERT_NE(g, nullptr) << file;
            const float length = g->model->treeMax.z - g->model->treeMin.z;
            EXPECT_GE(length, shortest) << file;
            EXPECT_LE(length, longest) << file;
        }
    }
}

// A turret fires at what lies 60 to 90 degrees off its mount's facing (the cosine between the
// facing and the direction to the target above 0 and below 0.5). The sample carrier's turrets
// cover the raiders that come at it from ahead, where the forward view looks: a
// target ahead, a little above or below the ship's level, is in some turret's arc; a target
// straight above or straight below is in none.
TEST_F(SampleWorld, TheCarriersTurretsReachWhatLiesAheadOfIt) {
    {
        ModelDevice device;
        ASSERT_EQ(device.gfx.Initialize(nullptr, nullptr), 1);
        ModelGroup* g = model_group_load("KORVANE.3D");
        ASSERT_TRUE(g && g->model);
        int count = 0;
        model_node_count(TAG_TURRET, count, g->model);
        ASSERT_EQ(count, 2);
        std::vector<MountPlacement> mounts(2);
        MountPlacement* cursor = mounts.data();
        model_node_positions(TAG_TURRET, cursor, cursor + 2, g->model, Matrix4());
        // Object axes: x forward, y right, z up; 2 km out.
        auto turrets_reaching = [&](const Vector3d& target) {
            int n = 0;
            for (const MountPlacement& m : mounts) {
                Vector3d facing, to;
                vec3d_sub(facing, m.direction, m.position);
                vec3d_sub(to, target, m.position);
                vec3d_normalise(facing, facing);
                vec3d_normalise(to, to);
                const double c = vec3d_dot(facing, to);
                if (c > 0.0 && c < 0.5) ++n;
            }
            return n;
        };
        struct Case {
            const char* where;
            Vector3d target;
            int reaching;
        };
        for (const Case& c : {Case{"ahead, 10 degrees up", {2000, 0, 350}, 1},
                              Case{"ahead, 10 degrees down", {2000, 0, -350}, 1},
                              Case{"ahead and to the left, 10 degrees up", {1400, -1400, 350}, 1},
                              Case{"abeam, 20 degrees down", {0, 2000, -730}, 1},
                              Case{"straight above", {0, 0, 2000}, 0},
                              Case{"straight below", {0, 0, -2000}, 0}})
            EXPECT_EQ(turrets_reaching(c.target), c.reaching) << c.where;
    }
}

// Every structure of a made region group carries a size: one shown by a model has the radius the
// game gives that model, an inline body the one its show line names. Craft launched from a
// station are placed by it, so a station of radius 0 would launch them from inside its hull.
// The quick-start interceptor launched with its reactor running on a full store: Shift+] sets its
// shield to the full level, and within four seconds the shield holds more than half of it. Every
// armed fighter kind has a reload time (without one its weapons asked more energy than any pool
// holds, and the shield never charged).
TEST_F(SampleWorld, TheInterceptorsShieldChargesAfterShieldsFull) {
    for (const char* model : {"ICMK2.3D", "WASP.3D", "HORNET.3D"}) {
        const int kind = objects_find_model(model);
        ASSERT_GT(kind, 0) << model;
        EXPECT_GT(object_data()[static_cast<size_t>(kind)].reload_time, 0) << model;
    }
    fleet_craft_records_init();
    FleetCraftRecord& craft = fleet_craft(kSlotFirstFighter);
    ObjectData& kind = object_data()[static_cast<size_t>(objects_find_model("ICMK2.3D"))];
    craft.object_data = &kind;
    fleet_record_combat_reset(craft);
    craft.in_service = kCraftOut;
    craft.shield_max = kind.shield_max;
    craft.fuel = 100 * 1000000;
    craft.reactor_running = 1;
    shield_set(&craft, 2, 0);  // Shift+]: full
    ASSERT_EQ(craft.field_level, craft.shield_max);
    Clock.frame_time = 20;
    for (int frame = 0; frame < 200; ++frame) fleet_craft_upkeep(craft);
    EXPECT_GT(craft.shield, craft.shield_max / 2);
    craft.object_data = nullptr;
    fleet_craft_records_init();
}

// Shift+] asks the whole shield of every kind of the sample, whatever shield unit the ship has
// fitted (the shipboard upkeep gives the command ship (level + 2) / 2 of its kind's shield, or
// 5000 with the fifth unit): the 16-bit setting's full asks a full charge, and the shield gauge's
// row reads 100 %, also where the shield points pass the setting's range (the carrier's 40000).
TEST_F(SampleWorld, ShieldsFullAsksTheWholeShieldOfEveryCraft) {
    fleet_craft_records_init();
    FleetCraftRecord& craft = fleet_craft(kSlotFirstFighter);
    int beyond = 0;
    for (size_t kind = 0; kind < object_data().size(); ++kind) {
        const int32_t shield = object_data()[kind].shield_max;
        if (shield <= 0) continue;
        for (int level = 0; level <= 4; ++level) {
            craft.shield_max = level == 4 ? 5000 : muldiv_saturate(level + 2, shield, 2);
            beyond += craft.shield_max > 32767;
            craft.field_level = 0;
            shield_set(&craft, 2, 0);  // Shift+]
            EXPECT_EQ(shield_wanted_charge(craft), kShieldChargeMax) << "kind " << kind << ", shield " << craft.shield_max;
            shield_set(&craft, 0, 50);  // the menu's half
            EXPECT_NEAR(shield_wanted_charge(craft), kShieldChargeMax / 2, 2) << "kind " << kind << ", shield " << craft.shield_max;
        }
    }
    EXPECT_GT(beyond, 0) << "the sample has shields beyond the setting's range";
    fleet_craft_records_init();
}

TEST_F(SampleWorld, RegionGroupStructuresCarryTheirModelsRadius) {
    {
        ModelDevice device;
        ASSERT_EQ(device.gfx.Initialize(nullptr, nullptr), 1);
        int modelled = 0;
        for (RegionRecord& r : region_array()) {
            if (r.surface != 0 || r.structures.empty()) continue;
            SCOPED_TRACE(r.name);
            ModelGroup* g = group_file_load((std::string(r.name) + ".3DC").c_str(), &r);
            ASSERT_NE(g, nullptr);
            for (const StaticStructure& st : r.structures) {
                ASSERT_NE(st.object, nullptr) << st.name;
                const ModelGroup* shown = st.object->model_group;
                ASSERT_NE(shown, nullptr) << st.name;
                if (shown->model) {
                    ++modelled;
                    EXPECT_FLOAT_EQ(st.object->radius, shown->radius) << st.name << " shown by " << shown->name;
                }
                EXPECT_GT(st.object->radius, 1.0f) << st.name;
            }
        }
        EXPECT_GE(modelled, 3) << "stations, gates and rifts are shown by models";
        // The quick start's station: some 200 m across, its size from STATION.3D.
        RegionRecord* xc1 = region("XC1Z");
        ASSERT_NE(xc1, nullptr);
        const DynamicObject* hq = nullptr;
        for (const StaticStructure& st : xc1->structures)
            if (std::string(st.name) == "VIDEZOHQ") hq = st.object;
        ASSERT_NE(hq, nullptr);
        EXPECT_GT(hq->radius, 60.0f);
        EXPECT_LT(hq->radius, 200.0f);
        for (RegionRecord& r : region_array()) r.group = nullptr;
    }
}

TEST_F(SampleWorld, HasNulspaceAndRoutesBetweenItsSystems) {
    ASSERT_GE(nullspace_index(), 0);
    EXPECT_STREQ(region_at(nullspace_index())->name, "NULSPACE");
    RegionRecord* helios = region("HELIOS MINORZ");
    RegionRecord* brisk = region("BRISKZ");
    ASSERT_TRUE(helios && brisk);
    EXPECT_NE(helios->system_name, brisk->system_name);
    RouteNode* route = route_find_regions(helios, brisk);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route_hops_found(), 3);
    StaticStructure* gate = route_step_gate(route, 0);
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->is_jump_connection());
    EXPECT_STREQ(gate->links[0]->name, "KESTRELZ");
    RouteNode* back = route_find_regions(brisk, helios);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(route_hops_found(), 3);
    // Surfaces hang below their planets, and every gate has a partner with its pairing number.
    RegionRecord* surface = region("ASHBY SURFZ");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->parent, region("ASHBYZ"));
    ASSERT_NE(surface->body, nullptr);
    EXPECT_STREQ(surface->body->name, "Ashby");
    for (auto& g : region_array()) {
        for (const StaticStructure& s : g.structures) {
            if (!s.is_jump_connection()) continue;
            bool paired = false;
            for (const StaticStructure& t : s.links[0]->structures)
                paired |= t.is_jump_connection() && t.pair_number == s.pair_number && t.links[0] == &g;
            EXPECT_TRUE(paired) << g.name << " " << s.name;
        }
    }
}

// A mistake in a world source stops mkdata with the file and line.
TEST(SampleWorldSources, MistakesNameTheirFileAndLine) {
    struct Case { const char* file; const char* text; const char* message; };
    const Case cases[] = {
        {"galaxy.txt", "region = NULSPACE | A | b | c | d\ngate = 1 | 1 | 0, 0, 0 | NOWHEREZ | g | h\n",
         "data/world/galaxy.txt:2: unknown region NOWHEREZ"},
        {"classes.txt", "class A\nattr 1 = list(@B)\n", "data/world/classes.txt:2: unknown class @B"},
        {"objects.txt", "kind A.3D | a | 0\n  speed = 3\ndrift = A.3D\n", "data/world/objects.txt:2: unknown field speed"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        for (const char* f : {"galaxy.txt", "classes.txt", "objects.txt"})
            testsupport::write_file(dir / (std::string("data/world/") + f),
                                    testsupport::read_file((testsupport::source_dir() + "/data/world/") + f));
        testsupport::write_file(dir / "data/lang/README", "");
        testsupport::write_file(dir / (std::string("data/world/") + c.file), c.text);
        std::string cmd = (testsupport::binary_dir() + "/tools/mkdata ") + dir.path() + "/data " + dir.path() +
                          "/game > " + dir.path() + "/out 2>&1";
        EXPECT_NE(std::system(cmd.c_str()), 0) << c.file;
        EXPECT_NE(testsupport::read_file(dir / "out").find(c.message), std::string::npos)
            << testsupport::read_file(dir / "out");
    }
}

}  // namespace
