// Object set-up from the class and creation by a launcher: mount groups taken from the tags of
// the kind's model, and each creation type (gunfire, beams, turret fire, missiles, fighters,
// escape and cargo pods, objects beside the launcher) with its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "gfx/GfxD3D.h"
#include "gfx/model_writer.h"
#include "gfx/zqModel.h"
#include "regions/region.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "support/gfxfix.h"
#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "world/alliance.h"
#include "world/class.h"
#include "world/dyn_ai.h"
#include "world/formation.h"
#include "world/damage.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "support/gamefix.h"
#include "world/npc_weapons.h"
#include "world/model_group.h"
#include "world/objects.h"
#include "controls/info.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "shell/upkeep.h"

namespace {

ModelWriterNode tagged_node(const char* name, float x, float y, float z, std::vector<const char*> tags) {
    ModelWriterNode n;
    n.name = name;
    n.pivot.SetTranslation(Vector3(x, y, z));
    add_box(n.mesh, Vector3(0, 0, 0), Vector3(0.5f, 0.5f, 0.5f));
    for (const char* t : tags) n.tags.push_back(ModelWriterTag{t, 0xFFFFFFFF, {}});
    return n;
}

// The gunship: a cockpit, two guns, two turrets (the second under a rotated node), one tube,
// one bay and two escape points, all placed by their nodes (model space: +Z forward, +Y up).
std::vector<uint8_t> gunship_model() {
    ModelWriterNode root = tagged_node("hull", 0, 0, 0, {});
    root.children.push_back(tagged_node("cockpit", 0, 1, 2, {"/COCKPIT"}));
    root.children.push_back(tagged_node("gun1", -1, 0, 3, {"/GUN:1,LASER"}));
    root.children.push_back(tagged_node("gun2", 1, 0, 3, {"/GUN:2,LASER"}));
    root.children.push_back(tagged_node("turret1", 0, 2, 0, {"/TURRET:1,FLAK"}));
    ModelWriterNode mount = tagged_node("mount", 0, -2, 0, {});
    mount.pivot.RotateX(-90.0f);  // turns the node's +Z towards model +Y (object up)
    mount.pivot.SetTranslation(Vector3(0, -2, 0));
    mount.children.push_back(tagged_node("turret2", 0, 0, 0, {"/TURRET:2,FLAK"}));
    root.children.push_back(mount);
    root.children.push_back(tagged_node("tube", 0, -1, 1, {"/MISSILE:1"}));
    root.children.push_back(tagged_node("bay", 0, -3, -4, {"/SHIP:1"}));
    root.children.push_back(tagged_node("pod1", -3, 0, 0, {"/POD:1"}));
    root.children.push_back(tagged_node("pod2", 3, 0, 0, {"/POD:2"}));
    return write_model(root);
}

std::vector<uint8_t> plain_model() { return write_model(tagged_node("body", 0, 0, 0, {})); }

bool near(const Vector3d& a, const Vector3d& b, double tol = 1e-4) {
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol;
}

class Creation : public ::testing::Test {
public:
    enum Kind { kRandom, kGunship, kLaser, kMissile, kFighter, kPod, kCargo1, kCargo2, kBeam, kBare, kCrab, kLeech, kFirestar, kKindCount };
protected:
    void SetUp() override {
        files.main["GUNSHIP.3D"] = gunship_model();
        for (const char* m : {"LASER.3D", "MISSILE.3D", "FIGHTER.3D", "POD.3D", "CARGO1.3D", "CARGO2.3D", "BEAM.3D", "BARE.3D",
                              "CRAB.3D", "LEECH.3D", "FIRESTAR.3D"})
            files.main[m] = plain_model();
        gfx = std::make_unique<GfxD3D>();
        ASSERT_EQ(gfx->Initialize(nullptr, nullptr), 1);

        std::vector<ObjectData> recs(kKindCount);
        ObjectData& ship = recs[kGunship];
        ship.type_code = 23;
        ship.shield_max = 500;
        ship.hull_max = 900;
        ship.weapon_range = 4000;
        ship.max_range = 8000;  // as a carrier, it launches at threats beyond its weapons' reach
        ship.reload_time = 250;
        for (MountGroup* g : {&ship.turrets, &ship.gun_mounts, &ship.tubes, &ship.bays, &ship.escape_points}) g->count = -1;
        recs[kLaser].type_code = 12;
        recs[kLaser].max_thrust = 2000;
        recs[kLaser].cruise_speed = 100;
        recs[kLaser].shot_lifetime = 3000;
        recs[kLaser].shot_damage = 60;
        recs[kMissile].type_code = 13;
        recs[kMissile].min_speed = 150;
        recs[kMissile].max_thrust = 900;
        recs[kFighter].type_code = 22;
        recs[kFighter].max_thrust = 700;
        recs[kPod].type_code = 4;
        recs[kPod].cruise_speed = 30;
        recs[kCargo1].type_code = 4;
        recs[kCargo2].type_code = 4;
        recs[kBeam].type_code = 12;
        recs[kBeam].behaviour_flags = 0x20000;
        recs[kBeam].shot_lifetime = 800;
        recs[kCrab].type_code = recs[kLeech].type_code = 10;  // the mines of items 284 and 285
        recs[kFirestar].type_code = 13;                       // the missile of item 270
        recs[kFirestar].min_speed = 150;
        std::vector<ObjectKindName> names = {
            {"RANDOM.3D", "random", 0}, {"GUNSHIP.3D", "gunship", 0}, {"LASER.3D", "laser", 0},
            {"MISSILE.3D", "missile", 0}, {"FIGHTER.3D", "fighter", 0}, {"POD.3D", "pod", 0},
            {"CARGO1.3D", "cargo", 0}, {"CARGO2.3D", "cargo", 0}, {"BEAM.3D", "beam", 0}, {"BARE.3D", "bare", 0},
            {"CRAB.3D", "crab", 0}, {"LEECH.3D", "leech", 0}, {"FIRESTAR.3D", "firestar", 0}};
        objects_parse(objects_file_write(recs, names, 0), "objects.dat");
        load_classes(2);
        group.name = "TESTZ.3DC";
        region_record_clear(region);
        region.group = &group;
        region.name = "TESTZ";
    }

    // Classes in file order (1-based positions): 1 GUNSHIP, 2 LASER, 3 MISSILE, 4 FIGHTER,
    // 5 POD, 6 CARGO1, 7 CARGO2, 8 BEAM, 9 BARE, 10 CRAB, 11 LEECH, 12 FIRESTAR. turrets: entries
    // of the turret weapon list.
    void load_classes(int turrets, int16_t gun_weapon = 2) {
        using V = ClassValueDesc;
        auto pair = [](int16_t value, int16_t ref) { return V::Structure({V::Short(value), V::Ref(ref)}); };
        std::vector<V> turret_list;
        for (int i = 0; i < turrets; ++i) turret_list.push_back(pair(static_cast<int16_t>(i), 2));
        std::vector<ClassDesc> classes = {
            {"GUNSHIP", 1, kGunship, {}, {{1, V::List({pair(0, gun_weapon), pair(1, gun_weapon)})},
                                          {2, V::List(turret_list)},
                                          {3, V::List({pair(5, 3)})},
                                          {4, V::List({pair(3, 4)})},
                                          {8, V::List({pair(0, 5)})}}},
            {"LASER", 2, kLaser, {}, {}},     {"MISSILE", 3, kMissile, {}, {}}, {"FIGHTER", 4, kFighter, {}, {}},
            {"POD", 5, kPod, {}, {}},         {"CARGO1", 6, kCargo1, {}, {}},   {"CARGO2", 7, kCargo2, {}, {}},
            {"BEAM", 8, kBeam, {}, {}},       {"BARE", 9, kBare, {}, {}},       {"CRAB", 10, kCrab, {}, {}},
            {"LEECH", 11, kLeech, {}, {}},    {"FIRESTAR", 12, kFirestar, {}, {}},
        };
        class_parse(class_file_write(classes), "objclass.dat");
    }

    void TearDown() override {
        free_list(region.objects);
        region.objects = nullptr;
        RegionObject* t = region.transients;
        region.transients = nullptr;
        free_list(t);
        while (group_flush()) {
        }
        class_free();
        objects_free();
        gfx.reset();
    }
    static void free_list(RegionObject* at) {
        while (at) {
            RegionObject* next = at->next;
            delete at->model;
            delete at;
            at = next;
        }
    }

    // A gunship linked into the region (freed with the region's list).
    DynamicObject& ship() {
        auto* s = new DynamicObject;
        dynamic_init(s, &region, kGunship, nullptr, false);
        region_object_insert(region, s, nullptr);
        return *s;
    }
    int object_count() const {
        int n = 0;
        for (RegionObject* o = region.objects; o; o = o->next) ++n;
        return n;
    }
    // The gunship as a carrier of envoys, and mercenary fighters at x on the x axis: enemies by caste.
    DynamicObject& carrier() {
        alliance_init();
        Clock.game_minutes = 1000;
        DynamicObject& s = ship();
        s.caste = kCasteDiplomat;
        return s;
    }
    DynamicObject& enemy(double x) {
        auto* s = new DynamicObject;
        dynamic_init(s, &region, kFighter, nullptr, false);
        region_object_insert(region, s, nullptr);
        s->caste = kCasteMercenary;
        s->position_set({x, 0.0, 0.0});
        return *s;
    }
    int launched(const DynamicObject& c) const {
        int n = 0;
        for (const BaySlot& b : c.bays) n += b.state == 1 ? 1 : 0;
        return n;
    }

    testsupport::NullDriverScope driver;
    testsupport::GfxFiles files;
    std::unique_ptr<GfxD3D> gfx;
    ModelGroup group;
    RegionRecord region;
};

// ---- Set-up ----

TEST_F(Creation, SetUpTakesEveryMountGroupFromTheModelTags) {
    DynamicObject& s = ship();
    const ObjectData& od = object_data()[kGunship];
    EXPECT_EQ(od.gun_mounts.count, 2);
    EXPECT_EQ(od.turrets.count, 2);
    EXPECT_EQ(od.tubes.count, 1);
    EXPECT_EQ(od.bays.count, 1);
    EXPECT_EQ(od.escape_points.count, 2);
    // Object space is (z, x, y) of model space; direction points lie one unit along the node's +Z.
    EXPECT_TRUE(near(od.gun_mounts.placements[0].position, {3, -1, 0}));
    EXPECT_TRUE(near(od.gun_mounts.placements[0].direction, {4, -1, 0}));
    EXPECT_TRUE(near(od.gun_mounts.placements[1].position, {3, 1, 0}));
    EXPECT_TRUE(near(od.tubes.placements[0].position, {1, 0, -1}));
    EXPECT_TRUE(near(od.bays.placements[0].position, {-4, 0, -3}));
    EXPECT_TRUE(near(od.escape_points.placements[1].position, {0, 3, 0}));
    EXPECT_TRUE(near(od.cockpit_point, {2, 0, 1}));
    // The second turret sits under a node turned to face up: its child inherits the transform.
    EXPECT_TRUE(near(od.turrets.placements[1].position, {0, 0, -2}));
    EXPECT_TRUE(near(od.turrets.placements[1].direction, {0, 0, -1}));

    ASSERT_EQ(s.gun_mounts.size(), 2u);
    EXPECT_EQ(s.gun_mounts[1].weapon_kind, kLaser);
    ASSERT_EQ(s.turrets.size(), 2u);
    EXPECT_EQ(s.turrets[0].weapon_kind, kLaser);
    EXPECT_FLOAT_EQ(s.turrets[0].placement.rot[0][0], 1.0f);  // aims forward
    EXPECT_FLOAT_EQ(s.turrets[1].placement.rot[2][0], 1.0f);  // aims up
    EXPECT_EQ(s.tubes.size(), 1u);
    ASSERT_EQ(s.ordnance.size(), 1u);
    EXPECT_EQ(s.ordnance[0].kind, kMissile);
    EXPECT_EQ(s.ordnance_total, 2);  // half of 5, toward zero
    EXPECT_EQ(s.bay_links, std::vector<int16_t>{-1});
    EXPECT_EQ(s.fighter_count, 3);
    EXPECT_EQ(s.bays[2].craft_kind, kFighter);
    EXPECT_EQ(s.pod_count, 2);
    // 6, tubes 2, bays 2, two turrets 4, guns 2.
    EXPECT_EQ(s.contact_capacity, 16);
    EXPECT_EQ(s.contacts.size(), 16u);
    EXPECT_EQ(s.shield, 500);
    EXPECT_EQ(s.hull_max, 900);
    EXPECT_EQ(s.gun_recharge, 250);
    EXPECT_TRUE(s.is_dynamic());
    EXPECT_FALSE(s.is_projectile());
    EXPECT_EQ(s.craft_slot, kSlotNone);
    ASSERT_NE(s.model, nullptr);
    EXPECT_STREQ(explosion_preset_name(od), "cruiser.xpl1");
}

TEST_F(Creation, ANewObjectCarriesNoFleetCommandMark) {
    // A record that carried the mark before (as a record made again at the restart does).
    auto* s = new DynamicObject;
    s->script_flags = kScriptFleetCommand;
    dynamic_init(s, &region, kGunship, nullptr, false);
    region_object_insert(region, s, nullptr);
    EXPECT_EQ(s->script_flags, 0);
}

TEST_F(Creation, ATurretListOfTheWrongLengthRemovesTheKindsTurretsForGood) {
    class_free();
    load_classes(3);
    DynamicObject& first = ship();
    EXPECT_TRUE(first.turrets.empty());
    EXPECT_EQ(object_data()[kGunship].turrets.count, 0);
    EXPECT_EQ(first.contact_capacity, 12);
    // A later object of the kind keeps the count of 0 even with a list of the right length.
    class_free();
    load_classes(2);
    DynamicObject& second = ship();
    EXPECT_TRUE(second.turrets.empty());
    EXPECT_EQ(dynamic_create(&region, kCreateTurretAim, 0, nullptr, &second, 0, ""), nullptr);
}

// The command craft mans its kind's turrets as weapon stations, in model order: the eye at the
// turret, the aim one unit along its facing, the station's placement its turret's, along that
// facing. Another fleet craft of the same kind has none; a kind without turrets leaves none.
TEST_F(Creation, TheCommandCraftsWeaponStationsAreItsKindsTurrets) {
    fleet_craft_records_init();
    FleetCraftRecord& command = fleet_craft(kSlotCommandCraft);
    FleetCraftRecord& fighter = fleet_craft(kSlotFirstFighter);
    const auto release = [](FleetCraftRecord& r) {
        delete r.model;
        r.model = nullptr;
        r.model_group = nullptr;
        r.object_data = r.object_data_p = nullptr;
    };
    dynamic_init(&command, &region, kGunship, nullptr, true);
    dynamic_init(&fighter, &region, kGunship, nullptr, true);
    const CraftViewFields& v = command.view;
    ASSERT_EQ(v.stationCount, 2);
    EXPECT_TRUE(near(v.stationEye[0], {0, 0, 2}));
    EXPECT_TRUE(near(v.stationAim[0], {1, 0, 2}));  // the first turret faces forward
    EXPECT_TRUE(near(v.stationEye[1], {0, 0, -2}));
    EXPECT_TRUE(near(v.stationAim[1], {0, 0, -1}));  // the second, under its turned node, up
    EXPECT_FLOAT_EQ(command.turrets[0].placement.rot[0][0], 1.0f);
    EXPECT_FLOAT_EQ(command.turrets[1].placement.rot[2][0], 1.0f);
    EXPECT_EQ(fighter.view.stationCount, 0);
    // The same record bound again to a kind without turrets: no station, and the one manned is
    // left.
    command.view.turret_station = 2;
    release(command);
    dynamic_init(&command, &region, kBare, nullptr, true);
    EXPECT_EQ(command.view.stationCount, 0);
    EXPECT_EQ(command.view.turret_station, 0);
    release(command);
    release(fighter);
    command.view = fighter.view = CraftViewFields{};
    fleet_craft_records_init();
}

// At most three stations, whatever the kind's turrets; a manned station within the count stays.
TEST_F(Creation, NoMoreThanThreeWeaponStations) {
    fleet_craft_records_init();
    FleetCraftRecord& command = fleet_craft(kSlotCommandCraft);
    ObjectData kind;
    for (int i = 0; i < 5; ++i)
        kind.turrets.placements.push_back(MountPlacement{{static_cast<double>(i), 0, 0}, {static_cast<double>(i), 1, 0}});
    command.object_data = &kind;
    command.view.turret_station = 3;
    fleet_craft_stations_bind(command);
    EXPECT_EQ(command.view.stationCount, 3);
    EXPECT_EQ(command.view.turret_station, 3);
    EXPECT_TRUE(near(command.view.stationEye[2], {2, 0, 0}));
    EXPECT_TRUE(near(command.view.stationAim[2], {2, 1, 0}));
    command.object_data = nullptr;
    command.view = CraftViewFields{};
}

TEST_F(Creation, LaunchersRelationsOfEnmityPassToWhatTheyLaunch) {
    DynamicObject& s = ship();
    DynamicObject enemy;
    enemy.flags = kFlagDynamic | kFlagRegionObject;
    DynamicObject friend_;
    friend_.flags = kFlagDynamic | kFlagRegionObject;
    s.relation_add(&enemy, 1);
    s.relation_add(&friend_, 0);
    s.script_id = 2100;
    auto* pod = dynamic_cast<DynamicObject*>(dynamic_create(&region, kCreateEscapePod, 0, nullptr, &s, 0, ""));
    ASSERT_NE(pod, nullptr);
    ASSERT_EQ(pod->relations.size(), 1u);
    EXPECT_EQ(pod->relations.front().other, &enemy);
    EXPECT_EQ(pod->relations.front().hostile, 1);
    EXPECT_EQ(pod->launcher_script_id, 2100);
    s.relations.clear();
    pod->relations.clear();
}

// ---- Shots ----

TEST_F(Creation, GunfireLeavesTheMountTowardsTheCockpitLineWithTheLaunchersVelocity) {
    DynamicObject& s = ship();
    place_at(s, {100, 0, 0}, {200, 0, 0});
    s.velocity = {50, 0, 0};
    const int32_t recharge = s.gun_recharge;
    RegionObject* shot = dynamic_create(&region, kCreateGunfire, 1, nullptr, &s, 0, "");
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(shot->is_projectile());
    EXPECT_EQ(region.transients, shot);
    EXPECT_EQ(s.gun_recharge, recharge + 250);
    EXPECT_TRUE(near(shot->placement.position, {103, 1, 0}));
    EXPECT_FLOAT_EQ(shot->speed, 2000.0f);
    EXPECT_EQ(shot->lifetime, 2000);  // 1000 x range 4000 / speed 2000
    EXPECT_EQ(shot->home, &s);
    EXPECT_EQ(shot->payload, 60);
    // Aimed at (3 + 10000, cockpit y 0, cockpit z 1): almost straight ahead, slightly inward.
    const Vector3d fwd = placement_column(shot->placement, 0);
    EXPECT_NEAR(fwd.x, 1.0, 1e-4);
    EXPECT_LT(fwd.y, 0.0);
    EXPECT_GT(fwd.z, 0.0);
    EXPECT_NEAR(shot->velocity.x, 50 + fwd.x * 2000, 1e-3);

    // Flying backwards, the launcher's velocity is not added.
    s.velocity = {-50, 0, 0};
    RegionObject* second = dynamic_create(&region, kCreateGunfire, 0, nullptr, &s, 0, "");
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(vec3d_length(second->velocity), 2000.0, 1e-3);
}

// The player's gun release: one shot from each gun mount, its damage at the weapons condition
// (full at 100), the same taken from the craft's first counter; nothing in hyperspace. The
// player's asset class fits the fighter's gun system (system 2), whose condition is full.
TEST_F(Creation, ThePlayersGunReleaseFiresEveryMount) {
    AssetClass armed;
    armed.model = "gunship.3d";
    PlayerRecord player;
    player.AssetModel = "gunship.3d";
    player.AssetClassCache = &armed;
    struct GamerScope {
        PlayerRecord* keep = gamer;
        ~GamerScope() { gamer = keep; }
    } scope;
    gamer = &player;
    for (int i = 0; i <= 736; ++i) player.GetSystemRecord(i).SetCondition(100);  // every system in order
    crew_facts_reset();
    fleet_craft_records_init();
    FleetCraftRecord& fighter = fleet_craft(kSlotFirstFighter);
    dynamic_init(&fighter, &region, kGunship, nullptr, true);
    region_object_insert(region, &fighter, nullptr);
    place_at(fighter, {0, 0, 0}, {100, 0, 0});
    fighter.counters[0] = 500;
    RegionObject* last = fighter.LaunchWeapon(1);
    ASSERT_NE(last, nullptr);
    int shots = 0;
    for (RegionObject* t = region.transients; t; t = t->next) {
        ++shots;
        EXPECT_EQ(t->home, &fighter);
        EXPECT_EQ(t->payload, 60);
    }
    EXPECT_EQ(shots, 2);
    EXPECT_EQ(fighter.counters[0], 400);
    // A class without the gun system: no release.
    armed.system_excludes = {2};
    EXPECT_EQ(fighter.LaunchWeapon(1), nullptr);
    EXPECT_EQ(fighter.counters[0], 400);
    armed.system_excludes.clear();
    AnomalyNode* travelling = reinterpret_cast<AnomalyNode*>(&fighter);
    fighter.anomaly = travelling;
    EXPECT_EQ(fighter.LaunchWeapon(1), nullptr);
    fighter.anomaly = nullptr;
    region_object_remove(region, &fighter, false);
    fighter.region = nullptr;
    delete fighter.model;
    fighter.model = nullptr;
    fighter.object_data = fighter.object_data_p = nullptr;
    fighter.gun_mounts.clear();
    fleet_record_reset(fighter);
}

TEST_F(Creation, GunfireRefusesMountsItDoesNotHave) {
    DynamicObject& s = ship();
    for (int n : {-1, 2, 40}) EXPECT_EQ(dynamic_create(&region, kCreateGunfire, n, nullptr, &s, 0, ""), nullptr) << n;
    EXPECT_EQ(region.transients, nullptr);
    // Creation types 7, 8 and unknown ones make nothing.
    for (int type : {0, 7, 8, 15, 99}) EXPECT_EQ(dynamic_create(&region, type, 0, nullptr, &s, 0, ""), nullptr);
}

TEST_F(Creation, ABeamWeaponSetsTheGunMountInsteadOfFiring) {
    class_free();
    load_classes(2, 8);
    DynamicObject& s = ship();
    EXPECT_EQ(dynamic_create(&region, kCreateGunfire, 0, nullptr, &s, 0, ""), nullptr);
    EXPECT_EQ(region.transients, nullptr);
    EXPECT_EQ(s.gun_mounts[0].beam_time, 800);
    EXPECT_TRUE(near(s.gun_mounts[0].beam_start, {3, -1, 0}));
    EXPECT_TRUE(near(s.gun_mounts[0].beam_end, {4003, -1, 0}));
    EXPECT_EQ(s.gun_recharge, 500);  // the recharge is added before the beam test
}

TEST_F(Creation, TurretFireAlongTheAimAndAtTheLeadPoint) {
    DynamicObject& s = ship();
    // Each turret record holds its mount, where its beams leave from frame after frame.
    EXPECT_TRUE(near(s.turrets[0].placement.position, {0, 0, 2}));
    EXPECT_TRUE(near(s.turrets[1].placement.position, {0, 0, -2}));
    // The aimed shot starts ahead of the mount by the ship's radius, clear of its hull, and never
    // more than 1024 units out.
    const float radius = s.radius;
    for (const auto& [size, ahead] : {std::pair{50.0f, 50.0}, std::pair{5000.0f, 1024.0}}) {
        s.radius = size;
        s.turrets[1].reload = 0;
        RegionObject* aimed = dynamic_create(&region, kCreateTurretAim, 1, nullptr, &s, 0, "");
        ASSERT_NE(aimed, nullptr);
        EXPECT_TRUE(near(aimed->placement.position, {0, 0, -2 + ahead}, 1e-3)) << "ship radius " << size;
        EXPECT_NEAR(aimed->velocity.z, 2000.0, 1e-3);
        EXPECT_EQ(aimed->lifetime, 2500);
        EXPECT_EQ(s.turrets[1].reload, 250);
    }
    s.radius = radius;

    DynamicObject target;
    target.flags = kFlagDynamic | kFlagRegionObject;
    target.placement.position = {2000, 0, 0};
    target.velocity = {0, 100, 0};
    kvl::srand(7);
    RegionObject* lead = dynamic_create(&region, kCreateTurretLead, 0, &target, &s, 0, "");
    ASSERT_NE(lead, nullptr);
    // The shot's path meets the target's: the lead point lies ahead of the target's position.
    const Vector3d fwd = placement_column(lead->placement, 0);
    EXPECT_GT(fwd.y, 0.0);
    EXPECT_GE(s.turrets[0].ready_count, 0);
    EXPECT_LT(s.turrets[0].ready_count, 250);

    // A target faster than the shot, running away, cannot be met.
    target.velocity = {5000, 0, 0};
    EXPECT_EQ(dynamic_create(&region, kCreateTurretLead, 0, &target, &s, 0, ""), nullptr);
    // A kind without a reload time fires without a random delay (no division by zero).
    target.velocity = {0, 0, 0};
    object_data()[kGunship].reload_time = 0;
    const int32_t ready = s.turrets[0].ready_count;
    EXPECT_NE(dynamic_create(&region, kCreateTurretLead, 0, &target, &s, 0, ""), nullptr);
    EXPECT_EQ(s.turrets[0].ready_count, ready);
}

// ---- Objects ----

TEST_F(Creation, AMissileLeavesItsTubeAtItsLowestSpeedAndChasesTheTarget) {
    DynamicObject& s = ship();
    s.velocity = {10, 0, 0};
    DynamicObject& target = ship();
    RegionObject* made = dynamic_create(&region, kCreateMissile, 0, &target, &s, kMissile, "");
    auto* m = made ? made->as_dynamic() : nullptr;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, kMissile);
    EXPECT_EQ(m->order_target, &target);
    EXPECT_TRUE(near(m->placement.position, {1, 0, -1}));
    EXPECT_NEAR(m->velocity.x, 10 + 150, 1e-3);
    EXPECT_EQ(target.next, m);  // linked after its target
    EXPECT_EQ(dynamic_create(&region, kCreateMissile, 1, &target, &s, kMissile, ""), nullptr);
    EXPECT_EQ(dynamic_create(&region, kCreateMissile, 0, &target, &s, 77, ""), nullptr);  // no such kind
}

TEST_F(Creation, FightersLaunchFromTheBayAndABayEntryOutOfRangeLaunchesNothing) {
    DynamicObject& s = ship();
    const int before = object_count();
    for (int n : {-1, 3, 1000}) EXPECT_EQ(dynamic_create(&region, kCreateFighter, n, nullptr, &s, 0, ""), nullptr) << n;
    EXPECT_EQ(object_count(), before);
    DynamicObject& target = ship();
    RegionObject* made = dynamic_create(&region, kCreateFighter, 2, &target, &s, 0, "");
    auto* f = made ? made->as_dynamic() : nullptr;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kind, kFighter);
    EXPECT_EQ(f->attack_target, &target);
    EXPECT_EQ(f->order_target, &target);
    // Bay at (-4, 0, -3) facing forward: launched 2 radii out along the bay's direction.
    EXPECT_NEAR(f->placement.position.x, -4 + 2 * f->radius, 1e-3);
    EXPECT_NEAR(f->velocity.x, 700.0, 1e-3);
}

TEST_F(Creation, EscapeAndCargoPodsUseTheEscapePoints) {
    DynamicObject& s = ship();
    s.velocity = {0, 40, 0};
    RegionObject* made = dynamic_create(&region, kCreateEscapePod, 0, nullptr, &s, 0, "");
    auto* pod = made ? made->as_dynamic() : nullptr;
    ASSERT_NE(pod, nullptr);
    EXPECT_EQ(pod->kind, kPod);
    EXPECT_TRUE(near(pod->placement.position, {0, -3, 0}));
    EXPECT_NEAR(vec3d_length(pod->velocity), 40 + 30, 1e-3);
    EXPECT_EQ(s.next, pod);
    // The second escape point has no entry in the class's pod list.
    EXPECT_EQ(dynamic_create(&region, kCreateEscapePod, 1, nullptr, &s, 0, ""), nullptr);

    for (int type : {kCreateCargo1, kCreateCargo2}) {
        RegionObject* c = dynamic_create(&region, type, 1, nullptr, &s, 0, "");
        auto* cargo = c ? c->as_dynamic() : nullptr;
        ASSERT_NE(cargo, nullptr);
        EXPECT_EQ(cargo->kind, type == kCreateCargo1 ? kCargo1 : kCargo2);
        EXPECT_EQ(cargo->race, 0);
        EXPECT_EQ(cargo->caste, 19);
        EXPECT_TRUE(near(cargo->placement.position, {0, 3, 0}));
    }
    EXPECT_EQ(dynamic_create(&region, kCreateCargo1, 2, nullptr, &s, 0, ""), nullptr);
}

TEST_F(Creation, ObjectsPlacedBesideTheLauncher) {
    DynamicObject& s = ship();
    place_at(s, {0, 0, 0}, {0, 10, 0});  // facing +Y: object +X is world +Y
    s.velocity = {1, 2, 3};
    struct Case { int type; Vector3d dir; };
    for (const Case& c : {Case{kCreateAhead, {0, 1, 0}}, Case{kCreateAstern, {0, -1, 0}},
                          Case{kCreatePlusY, {-1, 0, 0}}, Case{kCreateMinusY, {1, 0, 0}}}) {
        RegionObject* made = dynamic_create(&region, c.type, 0, nullptr, &s, 0, "bare.3d");
        ASSERT_NE(made, nullptr) << c.type;
        const double d = static_cast<double>(s.radius) + made->radius;
        EXPECT_TRUE(near(made->placement.position, {c.dir.x * d, c.dir.y * d, c.dir.z * d}, 1e-3)) << c.type;
        EXPECT_TRUE(near(placement_column(made->placement, 0), c.dir, 1e-4)) << c.type;
        EXPECT_TRUE(near(made->velocity, {1, 2, 3}));
    }
    EXPECT_EQ(dynamic_create(&region, kCreateAhead, 0, nullptr, &s, 0, "NOSUCH.3D"), nullptr);
}

// ---- Orientation helpers ----

double det(const Placement& p) {
    const auto& m = p.rot;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

TEST(Orientation, FramesFromADirectionAreRotationsEvenStraightUpOrDown) {
    for (Vector3d d : {Vector3d{1, 0, 0}, Vector3d{0, -3, 0.5}, Vector3d{0, 0, 5}, Vector3d{0.001, 0, -1}}) {
        Placement p;
        matrix_from_direction(p, d);
        Vector3d unit;
        vec3d_normalise(unit, d);
        EXPECT_NEAR(det(p), 1.0, 1e-5);
        if (std::fabs(unit.z) < 0.99) EXPECT_TRUE(near(placement_column(p, 0), unit, 1e-5));
        else EXPECT_NEAR(p.rot[2][0], unit.z > 0 ? 1.0 : -1.0, 1e-6);
    }
    Placement p;
    matrix_from_direction(p, {1, 1, 0});
    EXPECT_NEAR(p.rot[2][2], 1.0, 1e-6);  // level: column 2 is world up
}

// ---- Pods and the bail-out of a destroyed craft ----

TEST_F(Creation, ADestroyedShipDropsPodsAndSkipsThoseItCannotMake) {
    DynamicObject& s = ship();
    ASSERT_EQ(s.pod_count, 2);
    kvl::srand(5);
    dynamic_destroy(&s, nullptr, 1);
    EXPECT_EQ(s.life_state, kLifeExploding);
    // Escape point 1 has no escape unit in the class: an escape pod there is skipped.
    for (RegionObject* o = region.objects; o; o = o->next) {
        if (o == &s) continue;
        DynamicObject* pod = o->as_dynamic();
        ASSERT_NE(pod, nullptr);
        EXPECT_TRUE(pod->kind == kPod || pod->kind == kCargo1) << pod->kind;
        if (pod->kind == kCargo1) {
            EXPECT_LE(pod->store_count, 10);
            EXPECT_GE(pod->lifetime, 5000 * 60);
            EXPECT_LT(pod->lifetime, 15000 * 60);
        }
    }
}

TEST_F(Creation, AShipsStoresGoToItsCargoPodsButTheCrewItems) {
    DynamicObject& s = ship();
    s.stores = {{5, 3}, {390, 1}, {402, 2}, {403, 4}};
    s.store_count = 4;
    dynamic_destroy(&s, nullptr, 1);
    int cargo = 0;
    for (RegionObject* o = region.objects; o; o = o->next) {
        DynamicObject* pod = o->as_dynamic();
        if (!pod || pod->kind != kCargo1) continue;
        ++cargo;
        ASSERT_EQ(pod->stores.size(), 2u);
        EXPECT_EQ(pod->stores[0].kind, 5);
        EXPECT_EQ(pod->stores[1].kind, 403);
        EXPECT_EQ(pod->lifetime, 0) << "a pod with the ship's stores stays";
    }
    EXPECT_EQ(cargo, 2) << "a ship with stores drops cargo pods at its escape points";

    // Without escape points the stores leave in one pod astern.
    DynamicObject& t = ship();
    t.pod_count = 0;
    t.stores = {{7, 1}};
    t.store_count = 1;
    const int before = object_count();
    dynamic_destroy(&t, nullptr, 1);
    ASSERT_EQ(object_count(), before + 1);
    DynamicObject* pod = t.next ? t.next->as_dynamic() : nullptr;
    ASSERT_NE(pod, nullptr);
    EXPECT_EQ(pod->kind, kCargo1);
    ASSERT_EQ(pod->stores.size(), 1u);
    EXPECT_EQ(pod->stores[0].kind, 7);
}

TEST_F(Creation, AFighterPilotBailsOutIntoTheSeatAndTheWreckStaysBehind) {
    FleetCraftRecord& rec = fleet_craft(1);
    rec.craft_slot = 1;
    dynamic_init(&rec, &region, kGunship, nullptr, true);
    rec.craft_slot = 1;
    region_object_insert(region, &rec, nullptr);
    rec.in_service = 1;
    rec.landing_values[0] = 7;
    dynamic_destroy(&rec, nullptr, 1);
    EXPECT_EQ(rec.in_service, 2);
    EXPECT_EQ(rec.kind, kPod) << "the record is the ejected seat";
    EXPECT_TRUE(rec.is_live());
    EXPECT_EQ(rec.home, &fleet_craft(kSlotCommandCraft));
    EXPECT_EQ(rec.autopilot_bits, kAutopilotEngaged | kAutopilotReviews);
    EXPECT_EQ(rec.landing_values[0], 0);
    DynamicObject* wreck = rec.next ? rec.next->as_dynamic() : nullptr;
    ASSERT_NE(wreck, nullptr);
    EXPECT_EQ(wreck->kind, kGunship);
    EXPECT_EQ(wreck->life_state, kLifeExploding);
    EXPECT_EQ(wreck->craft_slot, kSlotNone);

    // The record is static: take it out of the region's list before the list is freed.
    if (region.objects == &rec) {
        region.objects = static_cast<DynamicObject*>(rec.next);
    } else {
        for (RegionObject* o = region.objects; o; o = o->next)
            if (o->next == &rec) {
                o->next = rec.next;
                break;
            }
    }
    rec.next = nullptr;
    delete rec.model;
    rec.model = nullptr;
    fleet_record_reset(rec);
    rec.home = nullptr;
}

// ---- Carriers' bays and formations ----

TEST_F(Creation, CarrierALaunchOfThreeAtATargetIsAStrikeLeaderAndTwoEscorts) {
    DynamicObject& c = carrier();
    DynamicObject& t = enemy(9000);
    ASSERT_EQ(c.bays.size(), 3u);
    DynamicObject* lead = fighters_launch(c, &t, 0, 0, 3);
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(launched(c), 3);
    EXPECT_EQ(c.bays[0].craft, lead);
    EXPECT_EQ(lead->order, kOrderStrike);
    EXPECT_EQ(lead->attack_target, &t);
    EXPECT_EQ(lead->home, &c);
    ASSERT_NE(lead->relation_find(&t), nullptr);
    EXPECT_EQ(lead->relation_find(&t)->hostile, 1);
    for (int i = 1; i < 3; ++i) {
        DynamicObject* e = c.bays[static_cast<size_t>(i)].craft->as_dynamic();
        EXPECT_EQ(e->order, kOrderEscort) << i;
        EXPECT_EQ(e->leader, lead) << i;
        EXPECT_EQ(e->attack_target, &t) << i;
    }
    // Two craft already at the target: nothing more is launched.
    EXPECT_EQ(fighters_launch(c, &t, 0, 0, 1), nullptr);
    EXPECT_EQ(launched(c), 3);
}

TEST_F(Creation, CarrierAnIdleLaunchedCraftIsRetaskedInsteadOfLaunchingANewOne) {
    DynamicObject& c = carrier();
    DynamicObject& t = enemy(9000);
    DynamicObject* searcher = fighters_launch(c, nullptr, 0, 0, 1);
    ASSERT_NE(searcher, nullptr);
    EXPECT_EQ(searcher->order, kOrderSad);
    EXPECT_EQ(fighters_launch(c, &t, 0, 0, 1), nullptr);
    EXPECT_EQ(searcher->attack_target, &t);
    EXPECT_EQ(launched(c), 1);
}

TEST_F(Creation, CarrierLaunchRefusals) {
    struct Case {
        const char* what;
        uint8_t flight_deck, hold;
        int type_code;
        bool launches;
    } cases[] = {
        {"flight deck at 15", 15, 0, 0, true},      {"flight deck at 14", 14, 0, 0, false},
        {"launches held", 100, 1, 0, false},        {"other hold bits", 100, 2, 0, true},
        {"a type code the bays lack", 100, 0, 20, false}, {"the bays' type code", 100, 0, 22, true},
    };
    for (const Case& k : cases) {
        DynamicObject& c = carrier();
        c.system_level[2] = k.flight_deck;
        c.hold_launches = k.hold;
        EXPECT_EQ(fighters_launch(c, nullptr, k.type_code, 0, 1) != nullptr, k.launches) << k.what;
    }
}

TEST_F(Creation, CarrierBaysComeBackAfterTheirReadyTime) {
    DynamicObject& c = carrier();
    DynamicObject& t = enemy(9000);
    for (BaySlot& b : c.bays) {
        b.state = 3;
        b.ready_time = 1000;  // not yet below the clock
    }
    c.bays[2].state = 4;
    c.bays[2].ready_time = 999;
    EXPECT_NE(fighters_launch(c, &t, 0, 0, 2), nullptr);
    EXPECT_EQ(c.bays[2].state, 1) << "the lost bay was replaced in time";
    EXPECT_EQ(c.bays[0].state, 3);
    EXPECT_EQ(launched(c), 1);
}

TEST_F(Creation, CarrierLaunchMixes) {
    DynamicObject& c = carrier();
    DynamicObject& t = enemy(9000);
    fighters_launch_mix(c, &t, {});
    EXPECT_EQ(launched(c), 0) << "nothing wanted, nothing launched";
    DynamicObject* idle = fighters_launch(c, nullptr, 0, 0, 1);
    ASSERT_NE(idle, nullptr);
    fighters_launch_mix(c, &t, {});
    EXPECT_EQ(idle->attack_target, nullptr) << "nothing wanted, nobody ordered";
    std::array<int, 8> want{};
    want[3] = 2;  // two fighters (type code 22)
    fighters_launch_mix(c, &t, want);
    EXPECT_EQ(idle->attack_target, &t) << "the idle craft is ordered first";
    EXPECT_EQ(idle->order, kOrderStrike);
    EXPECT_EQ(launched(c), 2);
}

// The threat lies within the station's maximum engagement range, beyond its weapon range.
TEST_F(Creation, CarrierAStationUnderThreatLaunchesTwoToSearchAndOneAtItsAttacker) {
    object_data()[kGunship].type_code = 26;  // a station
    DynamicObject& c = carrier();
    c.contact_capacity = 6;
    DynamicObject& attacker = enemy(6000);
    attacker.order_target_set(&c);
    hostiles_scan(c);
    EXPECT_EQ(launched(c), 3);
    int at_attacker = 0;
    for (const BaySlot& b : c.bays)
        if (b.craft && b.craft->as_dynamic()->attack_target == &attacker) ++at_attacker;
    EXPECT_GE(at_attacker, 1);
    // Out of range: nothing more.
    DynamicObject& quiet = carrier();
    quiet.contact_capacity = 6;
    attacker.position_set({900000.0, 0.0, 0.0});
    hostiles_scan(quiet);
    EXPECT_EQ(launched(quiet), 0);
}

// Every fleet craft but the command craft has both alert switches on from its record's set-up:
// meeting its first hostile its pilot reports it and its shields go up.
TEST_F(Creation, AFleetFighterReportsItsFirstHostileFromItsRecordsSetUp) {
    alliance_init();
    fleet_craft_records_init();
    EXPECT_EQ(fleet_craft(kSlotCommandCraft).pta_setting[0], 0) << "the command craft's follow its PTA level";
    FleetCraftRecord& f = fleet_craft(kSlotFirstFighter);
    ASSERT_EQ(f.pta_setting[0], 1);
    ASSERT_EQ(f.pta_setting[1], 1);
    dynamic_init(&f, &region, kFighter, nullptr, true);
    f.craft_slot = kSlotFirstFighter;
    region_object_insert(region, &f, nullptr);
    f.caste = kCasteDiplomat;
    f.contact_capacity = 6;
    f.shield_max = 500;
    f.field_level = 0;
    enemy(3000);
    testsupport::CapturedLog log(1);
    hostiles_scan(f);
    EXPECT_NE(log.text().find("pilot 1: "), std::string::npos) << log.text();
    EXPECT_EQ(f.field_level, 500) << "shields up";
    region_object_remove(region, &f, false);  // the record is no object of the region's to free
    delete f.model;
    f.model = nullptr;
    fleet_record_reset(f);
    fleet_craft_records_init();
}

// Meeting its first hostile, a fleet craft with alert switch B on raises its shields, unless the
// player flies it: a fighter at the player's hands has no pilot to arm it, while the command craft
// keeps its crew's review whoever sits at its helm.
TEST_F(Creation, TheFirstHostileRaisesShieldsOnEveryAlertedCraftButAFighterThePlayerFlies) {
    alliance_init();
    struct Case {
        int16_t slot;
        bool flown;
        bool raised;
    } cases[] = {
        {kSlotCommandCraft, false, true},
        {kSlotCommandCraft, true, true},
        {kSlotFirstFighter, false, true},
        {kSlotFirstFighter, true, false},
    };
    for (const Case& c : cases) {
        fleet_craft_records_init();
        FleetCraftRecord& f = fleet_craft(c.slot);
        dynamic_init(&f, &region, kFighter, nullptr, true);
        f.craft_slot = c.slot;
        region_object_insert(region, &f, nullptr);
        f.caste = kCasteDiplomat;
        f.contact_capacity = 6;
        f.shield_max = 500;
        f.field_level = 0;
        f.pta_setting[1] = 1;
        PlayerCraft = c.flown ? &f : nullptr;
        enemy(3000);  // freed with the region's list
        hostiles_scan(f);
        EXPECT_EQ(f.field_level, c.raised ? 500 : 0) << "slot " << c.slot << (c.flown ? " flown by the player" : "");
        PlayerCraft = nullptr;
        region_object_remove(region, &f, false);
        delete f.model;
        f.model = nullptr;
        fleet_record_reset(f);
    }
    fleet_craft_records_init();
}

// ---- Formations ----

TEST_F(Creation, CarrierAFormationOfFourStandsInTwoColumnsBehindItsLeader) {
    iam_init();
    FormationRequest r;
    r.region = &region;
    r.kind = 4;  // the FIGHTER class
    r.count = 4;
    r.position = {0.0, 0.0, 0.0};
    r.facing = {100.0, 0.0, 0.0};  // forward is +x, side +y, up +z
    r.race = 3;
    r.caste = kCasteMercenary;
    r.escorting = true;
    DynamicObject* lead = formation_create(r);
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(lead->order, kOrderSad);
    EXPECT_EQ(lead->retarget_time, 1000);
    const double d = lead->radius * 3.0;
    struct Want {
        double x, y, z;
        int32_t retarget;
    } want[] = {{-2 * d, 2 * d, -d}, {-2 * d, -2 * d, -d}, {-d, d, -d / 2}};
    int i = 0;
    for (RegionObject* o = region.objects; o; o = o->next) {
        if (o == lead || o->kind != kFighter) continue;
        ASSERT_LT(i, 3);
        DynamicObject* f = o->as_dynamic();
        EXPECT_NEAR(f->position.x, want[i].x, 1e-3) << i;
        EXPECT_NEAR(f->position.y, want[i].y, 1e-3) << i;
        EXPECT_NEAR(f->position.z, want[i].z, 1e-3) << i;
        EXPECT_EQ(f->retarget_time, want[i].retarget = 1000 * (i + 2)) << i;
        EXPECT_EQ(f->order, kOrderEscort) << i;
        EXPECT_EQ(f->leader, lead) << i;
        EXPECT_EQ(f->race, 3) << i;
        // The escort's place beside the leader is where it was made, not the leader itself.
        Vector3d place;
        vec3d_mul_matrix(place, f->formation_offset, lead->placement.rot);
        EXPECT_NEAR(lead->position.x + place.x, want[i].x, 1e-3) << i;
        EXPECT_NEAR(lead->position.y + place.y, want[i].y, 1e-3) << i;
        EXPECT_NEAR(lead->position.z + place.z, want[i].z, 1e-3) << i;
        ++i;
    }
    EXPECT_EQ(i, 3);

    r.count = 1;
    const int before = region.object_count;
    ASSERT_NE(formation_create(r), nullptr);
    EXPECT_EQ(region.object_count, before + 1) << "a group of one is its leader";
    r.count = 0;
    EXPECT_EQ(formation_create(r), nullptr);
}


// ---- The command craft's releases ----

// The command craft is the gunship in fleet slot 0 (one tube), powered through the player record
// (consumer 7 reads the last power entry of a class without a power list), while the player flies
// fighter 1, whose reactor is empty. Pod place 0 holds a missile (item 270), the mine places are
// empty.
struct CommandCraftScope {
    explicit CommandCraftScope(RegionRecord& r) : region(r) {
        player.AssetModel = "gunship.3d";
        player.AssetClassCache = &asset;
        player.PowerLevel[19] = 10;
        player.WeaponPodSlot.fill(9999);
        player.WeaponPodSlot[0] = 270;
        player.MineSlot.fill(9999);
        gamer = &player;
        fleet_craft_records_init();
        dynamic_init(&cc, &region, Creation::kGunship, nullptr, true);
        region_object_insert(region, &cc, nullptr);
        cc.in_service = kCraftOut;
        cc.power_on = 1;
        fighter.fuel = 0;
        PlayerCraft = &fighter;
    }
    ~CommandCraftScope() {
        region_object_remove(region, &cc, false);
        // What the case made goes with it.
        for (RegionObject* o = region.objects; o;) {
            RegionObject* next = o->next;
            delete o->model;
            delete o;
            o = next;
        }
        region.objects = region.objects_tail = nullptr;
        region.object_count = 0;
        for (FleetCraftRecord* c : {&cc, &fighter}) {
            c->release();
            *c = FleetCraftRecord{};
        }
        fleet_craft_records_init();
        PlayerCraft = nullptr;
        gamer = keep;
    }
    // The objects of a kind in the region.
    std::vector<DynamicObject*> of_kind(int kind) const {
        std::vector<DynamicObject*> out;
        for (RegionObject* o = region.objects; o; o = o->next)
            if (o->kind == kind && o->as_dynamic()) out.push_back(o->as_dynamic());
        return out;
    }

    RegionRecord& region;
    AssetClass asset;
    PlayerRecord player;
    PlayerRecord* keep = gamer;
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    FleetCraftRecord& fighter = fleet_craft(kSlotFirstFighter);
};

// Enter in a manned weapon station fires that station's turret along its aim: with a hostile
// where the turret looks (the middle of the station's view), one shot of the turret's weapon
// flies at it, the turret then reloading (the station's heat), and none of the craft's guns
// fire; at once again the turret is still reloading; turned away, its next shot goes where it
// looks and not at the craft's target.
TEST_F(Creation, AMannedWeaponStationFiresItsTurretWhereItLooks) {
    alliance_init();
    CommandCraftScope fleet(region);
    FleetCraftRecord& cc = fleet.cc;
    PlayerCraft = &cc;
    cc.caste = kCasteDiplomat;
    ASSERT_FALSE(cc.turrets.empty());
    ASSERT_FALSE(cc.object_data->turrets.placements.empty());
    placement_rotate_z(cc.placement, 0x30000000);  // the craft turned: the turret aims in its axes
    DynamicObject& target = enemy(0);
    target.position_set({600.0, 800.0, 300.0});
    cc.selected_target = &target;
    cc.view.turret_station = 1;
    fleet.asset.system_excludes = {27, 61, 62};  // no turret arrays: the turrets fire at full rate
    // Turret 0 turned (in the craft's axes) to look from its mount at a point.
    const auto look_at = [&](const Vector3d& world) {
        Vector3d from, d, local;
        vec3d_add(from, placement_apply(cc.placement, cc.object_data->turrets.placements[0].position), cc.position);
        vec3d_mul_matrix_t(local, vec3d_sub(d, world, from), cc.placement.rot);
        matrix_from_direction(cc.turrets[0].placement, local);
        return from;
    };
    // The cosine between a shot's flight and the line from a point to another.
    const auto heading = [](const RegionObject* shot, const Vector3d& from, const Vector3d& to) {
        Vector3d v, d;
        vec3d_normalise(v, shot->velocity);
        vec3d_normalise(d, vec3d_sub(d, to, from));
        return vec3d_dot(v, d);
    };
    const Vector3d from = look_at(target.position);
    RegionObject* shot = cc.LaunchWeapon(1);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->kind, kLaser) << "the turret's weapon";
    EXPECT_GT(heading(shot, from, target.position), 0.9999) << "at the hostile in the turret's sight";
    EXPECT_GT(cc.turrets[0].reload, 0) << "the turret heats";
    int shots = 0;
    for (RegionObject* o = region.transients; o; o = o->next) shots += o->kind == kLaser;
    EXPECT_EQ(shots, 1) << "one turret shot, no gunfire";
    EXPECT_EQ(cc.LaunchWeapon(1), nullptr) << "still reloading";
    cc.turrets[0].reload = 0;
    const Vector3d away{-1000.0, 0.0, 0.0};
    look_at(away);
    shot = cc.LaunchWeapon(1);
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(heading(shot, from, away), 0.9999) << "where the turret looks";
    EXPECT_LT(heading(shot, from, target.position), 0.5);
    cc.view.turret_station = 0;
}

// The command craft's guns follow the aiming sight while it is on (iod_on), turned by the
// sight's aim rotation; with the sight off they converge on the cockpit line ahead.
TEST_F(Creation, TheCommandCraftsGunsFollowTheSightOnlyWhileItIsOn) {
    CommandCraftScope fleet(region);
    FleetCraftRecord& cc = fleet.cc;
    place_at(cc, {0, 0, 0}, {100, 0, 0});
    placement_identity(cc.aim_rotation);
    placement_rotate_z(cc.aim_rotation, 0x10000000);  // a sixteenth of a turn off the bow
    const double off = std::sin(2.0 * 3.14159265358979 / 16.0);
    struct Case {
        uint8_t iod_on;
        double side;  // |y| of the shot's forward column
    };
    for (const Case& c : {Case{1, off}, Case{0, 0.0}}) {
        cc.iod_on = c.iod_on;
        RegionObject* shot = dynamic_create(&region, kCreateGunfire, 0, nullptr, &cc, 0, "");
        ASSERT_NE(shot, nullptr) << int(c.iod_on);
        const Vector3d fwd = placement_column(shot->placement, 0);
        EXPECT_NEAR(std::fabs(fwd.y), c.side, 2e-3) << "sight " << int(c.iod_on);
        EXPECT_GT(fwd.x, 0.9) << "sight " << int(c.iod_on);
    }
    cc.iod_on = 0;
}

// The launchers of weapon stations 1-8 run on the command craft's power, whichever craft the
// player flies: the ship powered and the fighter not, the locked station fires; the ship without
// power and the fighter full, nothing goes and the lock stays.
TEST_F(Creation, TheCommandCraftsLaunchersFireOnItsOwnPower) {
    for (const bool ship_powered : {true, false}) {
        CommandCraftScope fleet(region);
        DynamicObject& target = ship();
        target.position_set({0, 0, 5000});
        fleet.cc.power_on = ship_powered ? 1 : 0;
        fleet.fighter.fuel = ship_powered ? 0 : 100 * 1000000;
        WeaponLock& lock = fleet.cc.weapon_locks[3];
        lock.state = 2;
        lock.target = &target;
        lock.slot = 0;
        command_launchers_fire();
        const std::vector<DynamicObject*> missiles = fleet.of_kind(kFirestar);
        if (ship_powered) {
            ASSERT_EQ(missiles.size(), 1u);
            EXPECT_EQ(missiles[0]->order_target, &target);
            EXPECT_EQ(lock.state, 0) << "the lock is spent";
            EXPECT_EQ(fleet.player.WeaponPodSlot[0], 9999) << "the place is counted down";
        } else {
            EXPECT_TRUE(missiles.empty());
            EXPECT_EQ(lock.state, 2);
            EXPECT_EQ(fleet.player.WeaponPodSlot[0], 270);
        }
    }
}

// LAY at its point: the command craft releases the first armed mine place (the mine slots are
// store places 20-29) through its own mine release, whatever the player has selected, and puts the
// selection back; the mine is halted and lives 300 s plus up to 24999 minutes. Without an armed
// place nothing goes. The player flies an unpowered fighter: the release asks the layer's power.
TEST_F(Creation, TheCommandCraftLaysItsFirstArmedMineAndKeepsThePlayersSelection) {
    struct Case {
        const char* what;
        int8_t selected;  // the player's store place, -1 none
        bool armed;
    } cases[] = {
        {"nothing selected", -1, true},
        {"a missile selected and locked", 0, true},
        {"no armed mine place", 0, false},
    };
    for (const Case& c : cases) {
        CommandCraftScope fleet(region);
        DynamicObject& point = ship();
        point.position_set({0, 0, 90000});
        DynamicObject& enemy = ship();
        enemy.position_set({0, 0, 5000});
        if (c.armed) {
            fleet.player.MineSlot[2] = 285;  // place 22: the first armed one
            fleet.player.MineSlot[5] = 284;
        }
        FleetCraftRecord& cc = fleet.cc;
        cc.selected_target = &enemy;
        cc.weapon_locks[0].slot = c.selected;
        cc.weapon_locks[0].state = 2;
        cc.weapon_locks[0].target = &enemy;
        cc.order = kOrderLay;
        cc.manoeuvre = kManCollide;
        cc.order_target_set(&point);
        cc.goal_distance = 10.0f;
        cc.area_task_step();
        EXPECT_EQ(cc.manoeuvre, kManHalt) << c.what;
        EXPECT_EQ(cc.weapon_locks[0].slot, c.selected) << c.what;
        EXPECT_EQ(cc.weapon_locks[0].state, 2) << c.what;
        EXPECT_EQ(cc.weapon_locks[0].target, &enemy) << c.what;
        EXPECT_TRUE(fleet.of_kind(kFirestar).empty()) << c.what << ": the player's missile stays";
        EXPECT_EQ(fleet.player.WeaponPodSlot[0], 270) << c.what;
        EXPECT_TRUE(fleet.of_kind(kCrab).empty()) << c.what;
        const std::vector<DynamicObject*> mines = fleet.of_kind(kLeech);
        if (!c.armed) {
            EXPECT_TRUE(mines.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(mines.size(), 1u) << c.what;
        const DynamicObject& mine = *mines[0];
        EXPECT_EQ(mine.home, &cc) << c.what;
        EXPECT_EQ(mine.order_target, nullptr) << c.what << ": an untargeted mine";
        EXPECT_EQ(mine.order, kOrderHold) << c.what;
        EXPECT_GE(mine.lifetime, 300000) << c.what;
        EXPECT_LE(mine.lifetime, 300000 + 24999 * 60) << c.what;
        EXPECT_EQ(mine.lifetime % 60, 0) << c.what;
        EXPECT_EQ(fleet.player.MineSlot[2], 9999) << c.what << ": the place is counted down";
        EXPECT_EQ(fleet.player.MineSlot[5], 284) << c.what;
    }
}

// Any other layer drops a LEECH or a CRAB astern (even chance), halted with the same lifetime.
TEST_F(Creation, OtherLayersDropALeechOrACrabAstern) {
    int leeches = 0, crabs = 0;
    for (int seed = 1; seed <= 12; ++seed) {
        kvl::srand(static_cast<unsigned>(seed));
        DynamicObject& point = ship();
        point.position_set({0, 0, 90000});
        DynamicObject& layer = ship();
        layer.order = kOrderLay;
        layer.manoeuvre = kManCollide;
        layer.order_target_set(&point);
        layer.goal_distance = 10.0f;
        layer.area_task_step();
        int made = 0;
        for (RegionObject* o = region.objects; o; o = o->next) {
            if (o->kind != kCrab && o->kind != kLeech) continue;
            DynamicObject* mine = o->as_dynamic();
            ASSERT_NE(mine, nullptr);
            if (mine->home != &layer) continue;
            ++made;
            (o->kind == kCrab ? crabs : leeches)++;
            EXPECT_EQ(mine->order, kOrderHold);
            EXPECT_GE(mine->lifetime, 300000);
            EXPECT_LE(mine->lifetime, 300000 + 24999 * 60);
        }
        EXPECT_EQ(made, 1) << seed;
    }
    EXPECT_GT(leeches, 0);
    EXPECT_GT(crabs, 0);
}

}  // namespace
