// The person on foot: leaving the craft (refusals, the space kit, the jetpack at "~imbed0"), and
// the per-frame control (walking and running, turning on the spot, gravity, the jetpack, the
// blocking keys and the vertical stop) and item selection. Keys are held through the platform's
// input object with synthetic SDL events; the world is a small object table, class file and two
// regions on the Null renderer.
#include "world/dyn_fp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/view_state.h"
#include "gfx/GfxD3D.h"
#include "gfx/model_writer.h"
#include "gfx/zqModel.h"
#include "platform/input.h"
#include "player/crew_access.h"
#include "player/player.h"
#include "regions/region.h"
#include "support/gfxfix.h"
#include "support/sdl_events.h"
#include "world/class.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/itemmgr/zqitemmgr.h"
#include "world/model_group.h"
#include "world/objects.h"

namespace {

using testsupport::sdl_key;

// Builds one named node whose box is centred on the node's own origin. The offset at sits in the
// pivot, so a child built this way is placed relative to its parent.
ModelWriterNode body_node(const std::string& name, const Vector3& at, float half) {
    ModelWriterNode n;
    n.name = name;
    n.pivot.SetTranslation(at);
    ModelWriterMaterial m;
    m.textures[0] = "hull.bmp";
    n.mesh.materials = {m};
    add_box(n.mesh, Vector3(), Vector3(half, half, half));
    return n;
}

// A torso with six small child nodes at one shared point. They are there to be found by name, and
// no test compares their positions; the jetpack test attaches its model to "~imbed0" and reads
// that node's matrix.
std::vector<uint8_t> body_model() {
    ModelWriterNode root = body_node("torso", Vector3(), 0.3f);
    for (const char* n : {"~imbed0", "~imped0", "~die", "~wristlaser", "~rholsterhip", "~rweapon"})
        root.children.push_back(body_node(n, Vector3(0, 0.2f, -0.1f), 0.01f));
    return write_model(root);
}

class PersonTest : public ::testing::Test {
public:
    // The values index the object records and the name table in SetUp, so a new kind needs its
    // name at the same position in that list and must come before kKindCount, which sizes the
    // records. The class numbers 1 to 6 there match kCarrier to kCommander as well.
    enum Kind : int16_t { kRandom, kCarrier, kShuttle, kFighter, kVehicle, kMarine, kCommander, kKindCount };
protected:
    // Builds the whole world from nothing. The disembarking test also calls it between cases,
    // after TearDown, so whatever it sets has to be undone there or overwritten here.
    void SetUp() override {
        sine_table_build();
        files.main["CARRIER.3D"] = files.main["SHUTTLE.3D"] = files.main["FIGHTER.3D"] = files.main["ROVER.3D"] =
            write_model(body_node("hull", Vector3(), 5.0f));
        files.main["MARINE_SPACE_A.3D"] = files.main["COMMANDER_A.3D"] = body_model();
        files.main["jetpack2.3d"] = write_model(body_node("jetpack2", Vector3(), 0.2f));
        gfx = std::make_unique<GfxD3D>();
        ASSERT_EQ(gfx->Initialize(nullptr, nullptr), 1);

        std::vector<ObjectData> recs(kKindCount);
        recs[kCarrier].type_code = 24;
        recs[kShuttle].type_code = 20;
        recs[kFighter].type_code = 22;
        recs[kVehicle].type_code = 21;
        recs[kMarine].type_code = recs[kCommander].type_code = 9;
        std::vector<ObjectKindName> names = {{"RANDOM.3D", "random", 0},         {"CARRIER.3D", "carrier", 0},
                                             {"SHUTTLE.3D", "shuttle", 0},       {"FIGHTER.3D", "fighter", 0},
                                             {"ROVER.3D", "rover", 0},           {"MARINE_SPACE_A.3D", "marine", 0},
                                             {"COMMANDER_A.3D", "commander", 0}};
        objects_parse(objects_file_write(recs, names, 0), "objects.dat");
        // Each class names its object kind by index, so the object table is parsed first and the
        // kinds here must lie within it.
        std::vector<ClassDesc> classes = {{"CARRIER", 1, kCarrier, {}, {}},          {"SHUTTLE", 2, kShuttle, {}, {}},
                                          {"FIGHTER", 3, kFighter, {}, {}},          {"ROVER", 4, kVehicle, {}, {}},
                                          {"MARINE_SPACE_A", 5, kMarine, {}, {}},    {"COMMANDER_A", 6, kCommander, {}, {}}};
        class_parse(class_file_write(classes), "objclass.dat");
        for (RegionRecord* r : {&space, &surface}) {
            region_record_clear(*r);
            r->group = &group;
            r->loaded = 1;  // its models are in
        }
        group.name = "TESTZ.3DC";
        space.name = "TESTZ";
        surface.name = "TESTZ1";
        // A non-zero surface number is what marks a planet's surface: Person reads this field to
        // decide how the person is set up, and space keeps the value region_record_clear gave it.
        surface.surface = 7;
        fleet_craft_records_init();
        // A record with its crew: the commander's item counts are the person's stock, owning
        // nothing at first.
        player = std::make_unique<PlayerRecord>();
        player->CreateCrew();
        gamer = player.get();
        // The counts are written through commander_item_counts(), so the crew has to exist and
        // gamer has to point at the record before this call.
        ClearItems();
        ViewState = 0;
        game_log_set(nullptr, 0);
        plat::Input& in = plat::input_devices();
        in.focus_lost();
        in.focus_gained();
        keyboard_open();
    }
    // Leaves the fixture ready for another SetUp, since the disembarking test runs the pair
    // several times within one test body.
    void TearDown() override {
        plat::Input& in = plat::input_devices();
        in.focus_lost();
        keyboard_open();
        // The game log lets go of the file before it is closed, so nothing can be logged to a
        // closed stream. Setting log_file to null afterwards keeps a second TearDown from closing
        // it twice.
        game_log_set(nullptr, 0);
        if (log_file) std::fclose(log_file);
        log_file = nullptr;
        // The fleet records are static: they leave the lists and let go of their models.
        for (RegionRecord* r : {&space, &surface}) {
            r->objects = nullptr;
            // Transients, unlike the fleet records, are heap objects and are deleted with their
            // models. The next pointer is read before the delete because it lives in the object
            // being freed.
            RegionObject* t = r->transients;
            r->transients = nullptr;
            while (t) {
                RegionObject* next = t->next;
                delete t->model;
                delete t;
                t = next;
            }
        }
        for (FleetCraftRecord& c : fleet_craft_records()) {
            // The release comes before the record is overwritten: assigning a blank record first
            // would lose the pointers to what it still holds.
            c.release();
            c = FleetCraftRecord{};  // no pointer into the object table freed below
        }
        fleet_craft_records_init();
        PlayerCraft = nullptr;
        gamer = nullptr;
        player.reset();
        // Repeats until the call reports nothing left to flush. It runs after the models above are
        // gone and before the renderer is destroyed.
        while (group_flush()) {
        }
        class_free();
        objects_free();
        gfx.reset();
    }
    static void Key(bool down, SDL_Scancode sc) { plat::input_devices().handle_event(sdl_key(down, sc)); }
    static void Keys(bool down, std::initializer_list<SDL_Scancode> keys) {
        for (SDL_Scancode k : keys) Key(down, k);
    }
    // The player's craft in slot slot, of kind kind, in region r (the player's craft).
    FleetCraftRecord& Craft(int slot, Kind kind, RegionRecord& r, bool landed = false) {
        FleetCraftRecord& c = fleet_craft(slot);
        dynamic_init(&c, &r, kind, nullptr, true);
        region_object_insert(r, &c, nullptr);
        // The three coordinates differ so that a mixed-up axis shows. With the radius of 5 set
        // below, a person leaving in space is expected at y = 200 - 5 = 195 and z = 300.
        c.position_set(Vector3d{100, 200, 300});
        c.radius = 5;
        c.landed = landed ? 1 : 0;
        PlayerCraft = &c;
        return c;
    }
    // The person standing (landed) or floating in region r, at the origin, facing +X.
    FleetCraftRecord& Person(RegionRecord& r, bool landed) {
        FleetCraftRecord& p = fleet_craft(kSlotAlterEgo);
        // Each call reuses the one alter ego record, so a reference from an earlier call names the
        // same person and sees its state replaced. The person is not linked into the region's
        // object list.
        p.release();
        p = FleetCraftRecord{};  // no stick words, rates or items left from an earlier frame
        fleet_craft_records_init();
        p.region = &r;
        p.placement = Placement{};
        p.position_set(Vector3d{});
        p.radius = 1;
        p.landed = landed ? 1 : 0;
        // 1 off a planet and 0 on a surface, the same values the disembarking test expects
        // person_disembark to leave.
        p.person_bytes[3] = r.surface ? 0 : 1;
        p.air = 60000;
        PlayerCraft = &p;
        return p;
    }
    // Opens the log at level 1 on a temporary file, which some key combinations depend on. It
    // stays open until TearDown, so a test that needs the log closed has to check that first.
    void OpenLog() {
        log_file = std::tmpfile();
        game_log_set(log_file, 1);
    }
    // Fetched anew at each use and not stored, because SetUp replaces the player record. The index
    // is the item kind.
    int16_t* items() { return commander_item_counts(); }
    void ClearItems() { std::fill_n(items(), kCrewItemCount, int16_t{0}); }

    // Members are destroyed in reverse order, so the driver scope, declared first, outlives
    // everything declared after it.
    testsupport::NullDriverScope driver;
    testsupport::GfxFiles files;
    std::unique_ptr<GfxD3D> gfx;
    ModelGroup group;
    RegionRecord space, surface;
    FILE* log_file = nullptr;
    std::unique_ptr<PlayerRecord> player;
};

TEST_F(PersonTest, DisembarkingIsRefusedOrGivesThePersonItsPlace) {
    struct Case {
        const char* what;
        int slot;
        Kind kind;
        bool on_surface;
        bool landed;
        bool force;
        int mode;
        bool out;
    } cases[] = {
        {"space, command craft", 0, kCarrier, false, false, false, 0, true},
        {"space, shuttle", 17, kShuttle, false, false, false, 0, true},
        {"space, game mode 5", 0, kCarrier, false, false, false, 5, true},
        {"space, fighter", 1, kFighter, false, false, false, 0, false},
        {"space, ground vehicle", 33, kVehicle, false, false, false, 0, false},
        {"space, game mode 3", 0, kCarrier, false, false, false, 3, false},
        {"surface, in the air", 17, kShuttle, true, false, false, 0, false},
        {"surface, landed", 17, kShuttle, true, true, false, 0, true},
        {"surface, forced in the air", 1, kFighter, true, false, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a fresh fleet and player, as a successful exit changes PlayerCraft
        // and the alter ego record. The framework's own SetUp before the loop and TearDown after
        // it keep the calls paired.
        TearDown();
        SetUp();
        RegionRecord& r = c.on_surface ? surface : space;
        FleetCraftRecord& craft = Craft(c.slot, c.kind, r, c.landed);
        player->GameType = static_cast<uint16_t>(c.mode);
        FleetCraftRecord& person = fleet_craft(kSlotAlterEgo);
        // A stale value, planted so that the check for 0 below proves that leaving the craft
        // resets the timer.
        person.hit_timer = 500;
        EXPECT_EQ(person_disembark(&r, c.force), c.out);
        if (!c.out) {
            // A refusal must change nothing: the player keeps the craft and the person is in no
            // region.
            EXPECT_EQ(PlayerCraft, &craft);
            EXPECT_EQ(person.region, nullptr);
            continue;
        }
        EXPECT_EQ(PlayerCraft, &person);
        EXPECT_EQ(person.region, &r);
        // The region decides the person's kind: the marine in space, the commander on a surface.
        EXPECT_EQ(person.object_data, &object_data()[c.on_surface ? kCommander : kMarine]);
        EXPECT_EQ(person.person_bytes[3], c.on_surface ? 0 : 1);
        EXPECT_EQ(person.hit_timer, 0);
        EXPECT_EQ(person.dock_target, &craft);
        // Beside the craft, one craft radius along its second axis; on a surface on the ground.
        EXPECT_NEAR(person.position.z, c.on_surface ? 0.0 : 300.0, 1e-6);
        if (!c.on_surface) EXPECT_NEAR(person.position.y, 200 - 5.0, 1e-6);
        EXPECT_FALSE(person_disembark(&r, c.force)) << "a person does not leave itself";
    }
}

TEST_F(PersonTest, InSpaceTheCommanderGetsTheSpaceKitAndTheJetpack) {
    items()[309] = 1;  // the pistol stays aboard
    Craft(0, kCarrier, space);
    ASSERT_TRUE(person_disembark(&space, false));
    FleetCraftRecord& p = fleet_craft(kSlotAlterEgo);
    for (int kind : {287, 291, 292, 293, 312}) EXPECT_EQ(items()[kind], 1) << kind;
    EXPECT_EQ(items()[299], 4);
    EXPECT_EQ(items()[301], 4);
    EXPECT_EQ(items()[309], 0);
    ASSERT_NE(p.model, nullptr);
    ASSERT_NE(p.embedded_model, nullptr);
    zqModel* at = p.model->FindChild("~imbed0");
    ASSERT_EQ(p.embedded_model->parent, at);
    // The node turned a quarter about Y and about Z, and moved up by 0.07.
    EXPECT_NEAR(at->userMatrix.m[13], 0.07f, 1e-6f);
    // Two quarter turns about different axes leave all three diagonal entries at 0, while a single
    // one would leave a 1 there. The sum of absolute values therefore tells the two apart,
    // whatever the order or sign of the turns.
    EXPECT_NEAR(std::fabs(at->userMatrix.m[0]) + std::fabs(at->userMatrix.m[5]) + std::fabs(at->userMatrix.m[10]),
                0.0f, 1e-5f);
    // Embedding again replaces the model; a file that fails to load leaves none.
    zqModel* first = p.embedded_model;
    // The child count shows that the earlier jetpack was detached: without that, the node would
    // carry two children here.
    p.model_embed("jetpack2.3d", "~imbed0", Matrix4());
    EXPECT_NE(p.embedded_model, nullptr);
    EXPECT_EQ(at->GetChildCount(), 1);
    p.model_embed("missing.3d", "~imbed0", Matrix4());
    EXPECT_EQ(p.embedded_model, nullptr);
    EXPECT_EQ(at->GetChildCount(), 0);
    p.model_embed("jetpack2.3d", "~nowhere", Matrix4());
    EXPECT_EQ(p.embedded_model, nullptr);
    (void)first;
    // On a surface the kit is not handed out.
    ClearItems();
    // The person gives up its model before the records are initialised again for the second exit.
    p.release();
    fleet_craft_records_init();
    Craft(17, kShuttle, surface, true);
    ASSERT_TRUE(person_disembark(&surface, false));
    EXPECT_EQ(items()[293], 0);
    EXPECT_EQ(fleet_craft(kSlotAlterEgo).embedded_model, nullptr);
    EXPECT_EQ(fleet_craft(kSlotAlterEgo).landed, 1);
}

TEST_F(PersonTest, WalkingAndRunningFollowKeysAndStick) {
    struct Case {
        const char* what;
        std::vector<SDL_Scancode> keys;
        int16_t stick;
        float thrust;
        int speed;
    } cases[] = {
        {"nothing", {}, 0, 0.0f, FPS_Stop},
        {"W walks", {SDL_SCANCODE_W}, 0, 2.0f, FPS_Walk},
        {"W and Shift run", {SDL_SCANCODE_W, SDL_SCANCODE_LSHIFT}, 0, 6.0f, FPS_Run},
        {"Ctrl holds the keys back", {SDL_SCANCODE_W, SDL_SCANCODE_LCTRL}, 0, 0.0f, FPS_Stop},
        {"Alt with the log closed too", {SDL_SCANCODE_W, SDL_SCANCODE_LALT}, 0, 0.0f, FPS_Stop},
        {"stick a little forward", {}, -100, 0.6f, FPS_Walk},
        {"stick far forward", {}, -250, 3.0f, FPS_Run},
        {"stick back", {}, 200, 0.0f, FPS_Stop},
        {"Up is no key outside view 24", {SDL_SCANCODE_UP}, 0, 0.0f, FPS_Stop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FleetCraftRecord& p = Person(surface, true);
        // Non-zero velocity and roll are planted so that the zeros expected below come from the
        // frame itself, which stops a standing person and uses up the stick words.
        p.velocity = Vector3d{5, 5, 5};
        p.pitch_word = c.stick;
        p.roll_word = 40;
        for (SDL_Scancode k : c.keys) Key(true, k);
        person_control(&p, 100);
        // Keys are released before the checks, because a failed ASSERT leaves the test at once and
        // would otherwise leave them held.
        for (SDL_Scancode k : c.keys) Key(false, k);
        EXPECT_NEAR(p.thrust, c.thrust, 1e-5f);
        ASSERT_NE(p.item_manager, nullptr);
        EXPECT_EQ(p.item_manager->Speed(), c.speed);
        EXPECT_EQ(p.velocity.x, 0.0) << "on the ground the velocity is 0";
        EXPECT_EQ(p.pitch_word, 0);
        EXPECT_EQ(p.roll_word, 0);
    }
    // The arrows walk in view state 24.
    ViewState = 24;
    FleetCraftRecord& p = Person(surface, true);
    Key(true, SDL_SCANCODE_UP);
    person_control(&p, 100);
    Key(false, SDL_SCANCODE_UP);
    EXPECT_NEAR(p.thrust, 2.0f, 1e-5f);
    // A frame of 0 ms does nothing.
    p.pitch_word = -250;
    // The stick word is still there afterwards, whereas a frame with time in it sets it to 0, as
    // the cases above show.
    person_control(&p, 0);
    EXPECT_EQ(p.pitch_word, -250);
}

TEST_F(PersonTest, TurningOnTheSpotWalks) {
    FleetCraftRecord& p = Person(surface, true);
    p.yaw_word = 250;
    person_control(&p, 100);
    EXPECT_GT(std::fabs(p.yaw_applied), 2000.0);
    EXPECT_EQ(p.item_manager->Speed(), FPS_Walk);
    EXPECT_EQ(p.thrust, 0.0f) << "turning alone does not move";
    // This entry is the cosine of the turn, so it drops below 1 whichever way the person turned.
    // The entry for the up axis stays at 1 because the turn is about that axis.
    EXPECT_LT(p.placement.rot[0][0], 1.0f) << "the person turned about its up axis";
    EXPECT_NEAR(p.placement.rot[2][2], 1.0f, 1e-5f);
    p.yaw_word = 0;
    // The rate and the applied turn are cleared along with the word, so that no remaining rotation
    // counts as walking in the next frame.
    p.yaw_rate = p.yaw_applied = 0;
    person_control(&p, 100);
    EXPECT_EQ(p.item_manager->Speed(), FPS_Stop);
}

TEST_F(PersonTest, GravityAndDampingInTheAir) {
    FleetCraftRecord& p = Person(surface, false);
    person_control(&p, 100);
    EXPECT_NEAR(p.velocity.z, -0.97536, 1e-9) << "9.7536 per second squared";
    person_control(&p, 100);
    // Exactly twice the first frame's 9.7536 x 0.1 = 0.97536, which shows that no damping acts
    // while falling over a surface.
    EXPECT_NEAR(p.velocity.z, -2 * 0.97536, 1e-9);
    // Off a planet the person drifts, slowed by the frame's share of its velocity.
    FleetCraftRecord& s = Person(space, false);
    // A 100 ms frame takes a tenth of each component: 10 becomes 9 and -4 becomes -3.6. Here s is
    // the same record as p above, set up afresh.
    s.velocity = Vector3d{10, 0, -4};
    person_control(&s, 100);
    EXPECT_NEAR(s.velocity.x, 9.0, 1e-9);
    EXPECT_NEAR(s.velocity.z, -3.6, 1e-9);
}

TEST_F(PersonTest, TheJetpackStartsAndStopsByStockAndAir) {
    // Works out to 0.6096. A start from the ground is expected to give this full value, with no
    // 0.97536 of gravity taken off in that frame.
    const double lift = 0.1 * 200 * 0.3048 * 0.001 * 100;  // one 100 ms frame of thrust
    struct Case {
        const char* what;
        bool in_space;
        bool landed;
        int16_t stock;
        int32_t air;
        bool was_on;
        std::vector<SDL_Scancode> keys;
        int on_after;
        double vz;  // vertical velocity after the frame (from 1.0 when the jetpack was on)
    } cases[] = {
        {"F on a surface starts it", false, true, 1, 5000, false, {SDL_SCANCODE_F}, 1, lift},
        {"no jetpack in the stock", false, true, 0, 5000, false, {SDL_SCANCODE_F}, 0, 0.0},
        {"negative air", false, true, 1, -1, false, {SDL_SCANCODE_F}, 0, 0.0},
        {"W is no jetpack key on a surface", false, true, 1, 5000, false, {SDL_SCANCODE_W}, 0, 0.0},
        {"Z pushes down", false, true, 1, 5000, false, {SDL_SCANCODE_Z}, 1, -lift},
        {"out of air it stops", false, false, 1, 0, true, {SDL_SCANCODE_F}, 0, -0.97536},
        {"no key stops it", false, false, 1, 5000, true, {}, 0, 1.0 - 0.97536},
        {"W on a deck in space does not start it", true, true, 1, 5000, false, {SDL_SCANCODE_W}, 0, 0.0},
        {"F on a deck in space starts it", true, true, 1, 5000, false, {SDL_SCANCODE_F}, 1, lift},
        {"W in the air in space starts it", true, false, 1, 5000, false, {SDL_SCANCODE_W}, 1, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        items()[kItemKindJetpack] = c.stock;
        FleetCraftRecord& p = Person(c.in_space ? space : surface, c.landed);
        p.air = c.air;
        p.air_draining = c.was_on ? 1 : 0;
        // A jetpack already running starts at 1.0 upwards to tell the two ways of stopping apart.
        // Out of air, that speed is lost and only gravity's -0.97536 remains; with no key held it
        // is kept, giving 1.0 - 0.97536 = 0.02464.
        p.velocity = Vector3d{0, 0, c.was_on ? 1.0 : 0.0};
        for (SDL_Scancode k : c.keys) Key(true, k);
        person_control(&p, 100);
        for (SDL_Scancode k : c.keys) Key(false, k);
        EXPECT_EQ(p.air_draining, c.on_after);
        EXPECT_NEAR(p.velocity.z, c.vz, 1e-9);
        // Starting the jetpack also lifts the person off the ground and sets the flying posture,
        // both in its own bytes and in the item manager.
        if (c.on_after && !c.was_on) {
            EXPECT_EQ(p.landed, 0);
            EXPECT_EQ(p.person_bytes[2], FPP_Fly);
            EXPECT_EQ(p.item_manager->Posture(), FPP_Fly);
        }
    }
}

TEST_F(PersonTest, JetpackKeysPushAndSteer) {
    items()[kItemKindJetpack] = 1;
    FleetCraftRecord& p = Person(space, false);
    p.air_draining = 1;
    // W damps, then pushes along the forward axis (+X here) by 0.1 a millisecond.
    p.velocity = Vector3d{0, 10, 0};
    Key(true, SDL_SCANCODE_W);
    person_control(&p, 100);
    EXPECT_NEAR(p.velocity.y, 9.0, 1e-9);
    // The push is 0.1 x 100 = 10. Reading the full 10 shows that it is added after damping; the
    // other order would give 9. The sideways 10 is only damped, to 9.
    EXPECT_NEAR(p.velocity.x, 10.0, 1e-9);
    // With Shift in space the keys steer: W sets the tilt word, A the turn word.
    Key(true, SDL_SCANCODE_LSHIFT);
    Key(true, SDL_SCANCODE_A);
    person_control(&p, 100);
    Keys(false, {SDL_SCANCODE_W, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_A});
    EXPECT_EQ(p.yaw_word, -250);
    // W is still held from the step above, so W, A and Shift act together. W fills roll_word and
    // leaves pitch_word at 0, yet the resulting rotation appears in pitch_applied.
    EXPECT_EQ(p.roll_word, -250);
    EXPECT_EQ(p.pitch_word, 0);
    EXPECT_NE(p.yaw_applied, 0.0);
    EXPECT_NE(p.pitch_applied, 0.0);
    // Alt with the game log open is no block: it makes the jetpack 500 times stronger.
    OpenLog();
    p.velocity = Vector3d{};
    // Clears what the steering left, so the next frame starts with no motion and no rotation.
    p.pitch_rate = p.yaw_rate = p.roll_rate = p.pitch_applied = p.yaw_applied = p.roll_applied = 0;
    p.pitch_word = p.roll_word = p.yaw_word = 0;
    Keys(true, {SDL_SCANCODE_LALT, SDL_SCANCODE_D});
    person_control(&p, 100);
    Keys(false, {SDL_SCANCODE_LALT, SDL_SCANCODE_D});
    // 0.1 x 500 = 50 a millisecond, over 100 ms. The length is compared because the steering above
    // has turned the side axis away from the world axes.
    EXPECT_NEAR(vec3d_length(p.velocity), 50.0 * 100, 1e-3) << "along the side axis";
}

TEST_F(PersonTest, TabWithTheLogOpenStopsVerticalMotion) {
    items()[kItemKindJetpack] = 1;
    // The closed case has to run first, as nothing closes the log again within the test. Closed,
    // the vertical speed is merely damped from 10 to 9; open, it is exactly 0. W pushes along +X
    // and does not affect either figure.
    for (bool open : {false, true}) {
        SCOPED_TRACE(open);
        if (open) OpenLog();
        FleetCraftRecord& p = Person(space, false);
        p.air_draining = 1;
        p.velocity = Vector3d{0, 0, 10};
        Keys(true, {SDL_SCANCODE_TAB, SDL_SCANCODE_W});
        person_control(&p, 100);
        Keys(false, {SDL_SCANCODE_TAB, SDL_SCANCODE_W});
        if (open) EXPECT_EQ(p.velocity.z, 0.0);
        else EXPECT_NEAR(p.velocity.z, 9.0, 1e-9);
    }
}

TEST_F(PersonTest, ItemSlotsSelectTheirItemsAndTheHeldSlotFollows) {
    items()[309] = 1;  // pistol
    items()[292] = 1;  // DIE
    items()[312] = 1;  // SABRE
    FleetCraftRecord& p = Person(surface, true);
    person_item_select(&p, 0);
    EXPECT_EQ(p.held_item, 0);
    ASSERT_NE(p.item_manager, nullptr);
    EXPECT_EQ(p.item_manager->RawCurrentItem(), 1) << "slot 0 is the pistol";
    person_control(&p, 100);
    EXPECT_EQ(p.held_item, 15) << "being drawn";
    // Twelve more frames, 1.2 s, give the pistol time to be drawn. Until then held_item reads 15
    // in place of the chosen slot.
    for (int i = 0; i < 12; ++i) person_control(&p, 100);
    EXPECT_EQ(p.held_item, 0) << "ready";
    // The DIE's slot switches it on when it is off, also when it is the slot already held.
    p.held_item = 9;
    person_item_select(&p, 9);
    EXPECT_EQ(p.item_manager->DieMode(), 0);
    person_item_select(&p, 9);
    EXPECT_EQ(p.item_manager->DieMode(), 0) << "on stays on";
    // In the air with game mode 0 only the SABRE's slot can be chosen.
    p.landed = 0;
    // The refused choice leaves held_item at 9, while slot 16 is accepted under the same
    // conditions.
    person_item_select(&p, 1);
    EXPECT_EQ(p.held_item, 9);
    person_item_select(&p, 16);
    EXPECT_EQ(p.held_item, 16);
    // Another game mode lifts the restriction although the person is still in the air. A slot
    // without an item can then be held, even though person_slot_item gives -1 for it.
    player->GameType = 2;
    person_item_select(&p, 11);
    EXPECT_EQ(p.held_item, 11) << "slots 11-15 select nothing";
    EXPECT_EQ(person_slot_item(11), -1);
    EXPECT_EQ(person_slot_item(17), 8);
    EXPECT_EQ(person_slot_item(18), -1);
}

TEST_F(PersonTest, FloatingInSpaceForcesFlyAndStopsWalking) {
    FleetCraftRecord& p = Person(space, false);
    // The request to crouch is replaced by flying while the person floats off a planet, and
    // running is held at a stop. With landed set to 1, the same two calls take effect.
    p.person_posture_set(FPP_Crouch);
    EXPECT_EQ(p.person_bytes[2], FPP_Fly);
    person_run(&p);
    EXPECT_EQ(p.item_manager->Speed(), FPS_Stop);
    p.landed = 1;
    p.person_posture_set(FPP_Crouch);
    EXPECT_EQ(p.person_bytes[2], FPP_Crouch);
    person_run(&p);
    EXPECT_EQ(p.item_manager->Speed(), FPS_Run);
    // Firing reaches the manager: with nothing held nothing happens.
    p.person_fire();
    EXPECT_EQ(p.item_manager->State(), kWeaponReady);
}

}  // namespace
