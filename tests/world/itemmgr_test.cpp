// The person's item manager on stub models: a body whose animation list names the animations a
// test offers, a few item models (the others are missing on purpose), a recording sound hook and
// the graphics log captured. Covers the weapon state machine, selection timing and sounds, the
// DIE, the animation lookup order, ammunition transfer and the models hung at the body's nodes.
#include "world/itemmgr/zqitemmgr.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_exit.h"
#include "core/random.h"
#include "gfx/model_fixture.h"
#include "gfx/model_writer.h"
#include "gfx/zqModel.h"
#include "platform/debugout.h"
#include "support/support.h"
#include "world/world_events.h"

namespace {

using testsupport::bytes_of;

using modelfix::box_node;

std::vector<std::string> g_sounds;

void record_sound(const char* name, const char*, const DynamicObject*, float, float volume) {
    g_sounds.push_back(std::string(name) + (volume == 1.0f ? "" : " (volume)"));
}

constexpr const char* kNodes[] = {"~die", "~wristlaser", "~rholsterhip", "~imped0", "~rweapon"};

class ItemManagerTest : public modelfix::ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        kvl::srand(3);
        g_sounds.clear();
        world_hooks().effect_play = record_sound;
        // Items 0, 1, 2, 3, 5, 9 and 10 have models; the rest are missing.
        for (const char* f : {"WristLaser.3d", "Pistol.3d", "ZS10.3d", "BMP9.3d", "LR12.3d", "BACKPACK.3d", "DIE.3d"})
            files.main[f] = write_model(box_node(std::string(f).substr(0, std::string(f).find('.')), Vector3(),
                                                 Vector3(0.1f, 0.1f, 0.1f)));
        stock.assign(kItemStockKinds, 0);
    }
    void TearDown() override {
        manager.reset();
        body.reset();
        world_hooks().effect_play = nullptr;
        ModelFixture::TearDown();
    }
    // A body with the five item nodes and the named animations (two frames each, one file).
    void MakeBody(const std::vector<std::string>& animations) {
        if (manager) manager->SetPersonModel(nullptr);  // the old body goes: its items come off first
        body.reset();
        const std::string name = "body" + std::to_string(++bodies_);  // a file of its own: no shared mesh
        ModelWriterNode root = box_node("torso", Vector3(), Vector3(0.2f, 0.3f, 0.1f));
        for (const char* n : kNodes) root.children.push_back(box_node(n, Vector3(0, 0.1f, 0), Vector3(0.01f, 0.01f, 0.01f)));
        files.main[name + ".3d"] = write_model(root);
        std::vector<std::vector<Matrix4>> frames(1 + std::size(kNodes), std::vector<Matrix4>(2));
        files.main["POSE.3D"] = write_animation(frames, 4);
        std::string list;
        for (const std::string& a : animations) list += "POSE " + a + "\n";
        files.main[name + ".ini"] = bytes_of(list);
        body = std::make_unique<zqModel>((name + ".3d").c_str(), nullptr);
        ASSERT_NE(body->GetMesh(), nullptr);
    }
    // A manager over the stock with the body (made with no animations when none was).
    void Start() {
        if (!body) MakeBody({});
        manager = std::make_unique<ItemManager>();
        manager->Init(stock.data());
        manager->SetPersonModel(body.get());
    }
    void Own(int item) { stock[static_cast<size_t>(item_table()[static_cast<size_t>(item)].owned_kind)] = 1; }
    // Steps the manager by dt until the time is spent.
    void Run(float seconds, float dt = 0.05f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) manager->Update(dt);
    }
    // Owns item, selects it and lets it be drawn; the sounds so far are dropped.
    void Hold(int item) {
        Own(item);
        ASSERT_TRUE(manager->Select(item));
        Run(1.3f);
        ASSERT_EQ(manager->CurrentItem(), item);
        g_sounds.clear();
    }
    // The model hung at a node of the body (null when none).
    zqModel* At(const char* node) {
        zqModel* n = body->FindChild(node);
        return n && n->GetChildCount() > 0 ? n->GetChild(0) : nullptr;
    }

    std::vector<int16_t> stock;
    int bodies_ = 0;
    std::unique_ptr<zqModel> body;
    std::unique_ptr<ItemManager> manager;
};

TEST(Interpolator, MovesOverTheDurationAndJumpsWithoutOne) {
    Interpolator i;
    i.Set(Vector3(0, 0, 0), Vector3(2, 4, -2), 2.0f);
    EXPECT_FALSE(i.IsDone());
    i.Update(0.5f);
    EXPECT_FLOAT_EQ(i.current.y, 1.0f);
    i.Update(1.5f);
    EXPECT_FLOAT_EQ(i.current.x, 2.0f) << "t reaches 1 exactly: the end, not yet done";
    EXPECT_FALSE(i.IsDone());
    i.Update(0.01f);
    EXPECT_TRUE(i.IsDone());
    i.SetTarget(Vector3(9, 9, 9), 0.0f);
    EXPECT_TRUE(i.IsDone());
    EXPECT_FLOAT_EQ(i.current.z, 9.0f);
    i.Update(1.0f);
    EXPECT_FLOAT_EQ(i.current.z, 9.0f) << "a done interpolator stays";
}

TEST_F(ItemManagerTest, InitLoadsFromStockAndLeavesMissingModelsEmpty) {
    stock[298] = 3;  // pistol clips
    stock[299] = 9;  // ZS10 and SABRE mode-0 clips: the ZS10 takes five, the SABRE the rest
    Start();
    EXPECT_EQ(manager->Shots(1, 0), 75);
    EXPECT_EQ(stock[298], 0);
    EXPECT_EQ(manager->Shots(2, 0), 150);
    EXPECT_EQ(manager->Shots(6, 0), 120);
    EXPECT_EQ(stock[299], 0);
    EXPECT_EQ(manager->DieCharge(), 120);
    EXPECT_EQ(manager->DieMode(), -1);
    EXPECT_EQ(manager->Mode(12), -1);
    EXPECT_NE(manager->BodyModel(1), nullptr);
    EXPECT_NE(manager->FirstPersonModel(1), manager->BodyModel(1)) << "each item is loaded twice";
    EXPECT_EQ(manager->BodyModel(4), nullptr) << "HD4SG.3d is missing";
    // The pistol's body model hangs 0.1 up and 0.05 forward; the wrist laser at the node itself.
    EXPECT_FLOAT_EQ(manager->BodyModel(1)->PivotTM.m[13], 0.1f);
    EXPECT_FLOAT_EQ(manager->BodyModel(1)->PivotTM.m[14], 0.05f);
    EXPECT_FLOAT_EQ(manager->BodyModel(0)->PivotTM.m[13], 0.0f);
}

// The item table's groups: one-handed weapons 0-1, two-handed weapons 2-6, grenades 7-8,
// equipment 9-13; a group counts the items of it the person owns and names the first.
TEST_F(ItemManagerTest, ItemGroupsCountTheOwnedItemsOfEachGroup) {
    const int groups[] = {-1, 0, 0, 1, 1, 1, 1, 1, 2, 2, 3, 3, 3, 3, 3, -1};
    for (int item = -1; item <= kManagedItems; ++item) EXPECT_EQ(item_group(item), groups[item + 1]) << item;
    struct Case {
        const char* what;
        std::vector<int> owned;
        std::array<ItemGroupTally, kItemGroups> groups;
    } const cases[] = {
        {"nothing owned", {}, {{{0, -1}, {0, -1}, {0, -1}, {0, -1}}}},
        {"a spread", {6, 12, 0, 3, 9}, {{{1, 0}, {2, 3}, {0, -1}, {2, 9}}}},
        {"the grenades and the last of each", {8, 7, 1, 13}, {{{1, 1}, {0, -1}, {2, 7}, {1, 13}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Owned after the set-up, which loads weapons from the stock (the ZS10's grenade mode
        // would take a grenade).
        stock.assign(kItemStockKinds, 0);
        Start();
        for (int item : c.owned) Own(item);
        const auto got = manager->Groups();
        for (int g = 0; g < kItemGroups; ++g) {
            EXPECT_EQ(got[static_cast<size_t>(g)].count, c.groups[static_cast<size_t>(g)].count) << "group " << g;
            EXPECT_EQ(got[static_cast<size_t>(g)].first, c.groups[static_cast<size_t>(g)].first) << "group " << g;
        }
    }
    // A stock kind that falls to 0 is no longer owned.
    stock[static_cast<size_t>(item_table()[13].owned_kind)] = 0;
    EXPECT_EQ(manager->Groups()[3].count, 0);
}

TEST_F(ItemManagerTest, FiringFollowsTheClipBoundary) {
    struct Case {
        int shots;
        int after;
        int state;
    } cases[] = {
        {26, 25, kWeaponReload1},  // 25 is a whole number of clips: reload
        {25, 24, kWeaponRecoil},   // the clip still holds shots
        {1, 0, kWeaponRecoil},     // the last shot: nothing left to reload
        {kShotsUnlimited, kShotsUnlimited, kWeaponRecoil},
    };
    Start();
    Hold(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shots);
        Run(2.0f);  // back to ready
        ASSERT_EQ(manager->State(), kWeaponReady);
        ASSERT_TRUE(manager->Ready());
        manager->SetShots(1, 0, c.shots);
        g_sounds.clear();
        manager->Fire(-1);
        EXPECT_EQ(manager->Shots(1, 0), c.after);
        EXPECT_EQ(manager->State(), c.state);
        EXPECT_TRUE(manager->Cooling());
        EXPECT_EQ(g_sounds, std::vector<std::string>{"pfire1.wav"});
    }
    // The reload's phases end with the clip-in sound and the weapon drawn again.
    manager->SetShots(1, 0, 26);
    Run(2.0f);
    manager->Fire(-1);
    g_sounds.clear();
    Run(2.0f);
    EXPECT_EQ(g_sounds, std::vector<std::string>{"pclip_in.wav"});
    EXPECT_EQ(manager->State(), kWeaponReady);
    EXPECT_TRUE(manager->Ready());
}

TEST_F(ItemManagerTest, FiringIsRefusedUnlessReadyIdleAndFree) {
    Start();
    Own(5);
    auto refused = [&](const char* why) {
        SCOPED_TRACE(why);
        const int before = manager->Shots(1, 0);
        manager->Fire(-1);
        EXPECT_EQ(manager->Shots(1, 0), before);
    };
    Own(1);
    manager->SetShots(1, 0, 50);
    manager->Select(1);
    refused("drawing");
    Run(1.1f);
    manager->Fire(-1);
    EXPECT_EQ(manager->Shots(1, 0), 49);
    refused("cooling");
    Run(1.0f);
    manager->SetShots(1, 0, 51);
    manager->Fire(-1);  // 50: a reload starts
    Run(0.1f);
    refused("reloading");
    Run(2.0f);
    manager->LoadFromStores();
    Run(0.1f);
    refused("busy");
    Run(5.0f);
    manager->Fire(-1);
    EXPECT_EQ(manager->Shots(1, 0), 49) << "free again after the busy time";
    Run(1.0f);
    manager->Select(5);
    refused("holstering");
    // Without a current item nothing fires either (and nothing is heard).
    ItemManager idle;
    idle.Init(stock.data());
    g_sounds.clear();
    idle.Fire(-1);
    EXPECT_TRUE(g_sounds.empty());
}

TEST_F(ItemManagerTest, SelectingWhileHoldingHolstersThenDraws) {
    Start();
    Hold(1);
    Own(5);
    EXPECT_FALSE(manager->Select(4)) << "not owned";
    EXPECT_FALSE(manager->Select(14));
    EXPECT_TRUE(manager->Select(5));
    EXPECT_EQ(g_sounds, std::vector<std::string>{"holster.wav"});
    EXPECT_EQ(manager->State(), kWeaponHolstering);
    EXPECT_EQ(manager->CurrentItem(), -1) << "not ready while holstering";
    // Steps of 50 ms until the holster, then the draw, is over: each takes its second (and the
    // step that sees the interpolator done).
    auto steps_until = [&](auto done) {
        int n = 0;
        while (!done() && n < 100) {
            manager->Update(0.05f);
            ++n;
        }
        return n;
    };
    const int holster = steps_until([&] { return manager->RawCurrentItem() != 1; });
    EXPECT_GE(holster, 20);
    EXPECT_LE(holster, 23);
    EXPECT_EQ(manager->RawCurrentItem(), 5);
    EXPECT_EQ(manager->State(), kWeaponDrawing);
    EXPECT_EQ(manager->CurrentItem(), -1) << "not ready while drawing";
    EXPECT_EQ(g_sounds, (std::vector<std::string>{"holster.wav", "draw.wav"}));
    const int draw = steps_until([&] { return manager->CurrentItem() == 5; });
    EXPECT_GE(draw, 20);
    EXPECT_LE(draw, 23);
    // Selecting the held item, or anything while inactive, changes nothing.
    g_sounds.clear();
    EXPECT_TRUE(manager->Select(5));
    manager->SetActive(false);
    EXPECT_EQ(manager->RawCurrentItem(), -1) << "clearing the active byte drops the item";
    EXPECT_TRUE(manager->Select(1));
    EXPECT_EQ(manager->RawCurrentItem(), -1);
    EXPECT_TRUE(g_sounds.empty());
}

TEST_F(ItemManagerTest, FireSoundsCarryTheModeOfManyModeItems) {
    stock[304] = 1;  // one grenade clip for the launcher mode
    Start();
    Hold(2);
    manager->SetShots(2, 0, 100);
    manager->SetShots(2, 2, 2);
    manager->SetMode(2, 2);
    manager->Fire(-1);
    manager->NextMode();
    EXPECT_EQ(manager->Mode(2), 0);
    EXPECT_EQ(g_sounds, (std::vector<std::string>{"cfire2.wav", "cmode_switch.wav"}));
    // The launcher's last shot pulls a frag grenade into it.
    Run(3.0f);
    manager->SetMode(2, 2);
    manager->SetShots(2, 2, 1);
    manager->SetShots(7, 0, 2);
    manager->Fire(-1);
    EXPECT_EQ(manager->Shots(2, 2), 1);
    EXPECT_EQ(manager->Shots(7, 0), 1);
    EXPECT_EQ(manager->State(), kWeaponReload1);
}

TEST_F(ItemManagerTest, TheDieDischargesSwitchesOffAndRecharges) {
    Start();
    Own(10);
    manager->CycleDie();
    manager->CycleDie();
    ASSERT_EQ(manager->DieMode(), 1);
    manager->SetShots(10, 0, 10);
    plat::DebugOutputCapture log;
    // The charge drops each time the tick passes a whole second: 7, 4, 1, then below 1.
    Run(4.0f, 0.5f);
    EXPECT_EQ(manager->DieMode(), 1);
    EXPECT_EQ(manager->DieCharge(), 1);
    Run(0.5f, 0.5f);
    EXPECT_EQ(manager->DieMode(), -1);
    EXPECT_NE(log.text().find("Discharging DIE: 10"), std::string::npos);
    EXPECT_NE(log.text().find("DIE Off"), std::string::npos);
    const int low = manager->DieCharge();
    EXPECT_EQ(low, -2) << "10 - 3 x 4";
    log.clear();
    Run(3.0f, 0.5f);  // the tick starts at -1 after switching off
    EXPECT_NE(log.text().find("Charging DIE: -2"), std::string::npos);
    EXPECT_EQ(manager->DieCharge(), low + 2) << "2 a whole second";
    Run(80.0f, 0.5f);
    EXPECT_EQ(manager->DieCharge(), 120) << "charging stops at 120";
    EXPECT_EQ(log.text().find("DIE Charged"), std::string::npos) << "even steps end exactly at 120";
    // A step past 120 is cut back, and that is logged.
    manager->SetShots(10, 0, 119);
    Run(1.0f, 0.5f);
    EXPECT_EQ(manager->DieCharge(), 120);
    EXPECT_NE(log.text().find("DIE Charged"), std::string::npos);
    // Mode 0 drains 1 a second; firing while the DIE (or the scanner) has mode -1 does nothing.
    manager->CycleDie();
    log.clear();
    Run(5.0f, 0.5f);
    EXPECT_EQ(manager->DieCharge(), 117);
    manager->CycleDie();
    manager->CycleDie();
    EXPECT_EQ(manager->DieMode(), -1);
    Hold(10);
    manager->Fire(-1);
    EXPECT_EQ(manager->State(), kWeaponReady);
    EXPECT_TRUE(g_sounds.empty());
}

TEST_F(ItemManagerTest, AnimationsAreLookedUpInOrder) {
    MakeBody({"StandIdle", "CrouchWalk2hw", "CrouchWalksniper", "RunPain", "Walk", "StandReady2hw"});
    Start();
    auto name = [&] {
        const char* n = body->GetAnimationName(manager->Animation());
        return std::string(n ? n : "(none)");
    };
    EXPECT_EQ(manager->SetSpeed(FPS_Stop), body->FindAnimation("StandIdle")) << "an unset posture counts as Stand";
    Hold(3);
    manager->SetPosture(FPP_Crouch);
    manager->SetSpeed(FPS_Walk);
    EXPECT_EQ(name(), "CrouchWalksniper");
    manager->SetPosture(FPP_Stand);
    manager->SetPosture(FPP_Crouch);
    EXPECT_EQ(name(), "CrouchWalksniper");
    // Without the suffixed animation the group is appended.
    MakeBody({"CrouchWalk2hw"});
    manager->SetPersonModel(body.get());
    manager->SetPosture(FPP_Stand);
    manager->SetPosture(FPP_Crouch);
    EXPECT_EQ(name(), "CrouchWalk2hw");
    // Pain while running; Walk alone when standing; a missing name is logged, the last one stays.
    MakeBody({"RunPain", "Walk", "StandIdle"});
    manager->SetPersonModel(body.get());
    manager->SetSpeed(FPS_Run);
    manager->SetPain(true);
    EXPECT_EQ(name(), "RunPain");
    manager->SetPain(false);
    manager->SetPosture(FPP_Stand);
    plat::DebugOutputCapture log;
    manager->SetSpeed(FPS_Stop);
    EXPECT_NE(log.text().find("IM: Can't find animation StandReady2hw"), std::string::npos);
    EXPECT_EQ(name(), "RunPain");
    manager->Select(-1);
    Run(1.3f);
    EXPECT_EQ(name(), "StandIdle") << "holstered: the choice is made again";
}

TEST_F(ItemManagerTest, OutOfRangeValuesFailTheirAssertions) {
    Start();
    struct Case {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { manager->SetPosture(5); }, "fpp >= FPP_Stand && fpp <= FPP_Fly"},
        {[&] { manager->SetSpeed(-1); }, "fps >= FPS_Stop && fps <= FPS_Run"},
        {[&] { manager->ShotsInClip(9, 0); }, "clipSize != 0"},
        {[&] {
             ItemManager none;
             none.Reset();
         },
         "person != 0"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.text;
        } catch (const GameExit& e) {
            EXPECT_NE(e.message.find(c.text), std::string::npos) << e.message;
            EXPECT_NE(e.exit_code, 0);
        }
    }
}

TEST_F(ItemManagerTest, AmmunitionMovesInWholeClips) {
    Start();
    manager->SetShots(1, 0, 80);
    manager->SetShots(5, 0, kShotsUnlimited);
    stock[301] = 5;
    manager->TransferAmmo(true);
    EXPECT_EQ(manager->Shots(1, 0), 5);
    EXPECT_EQ(stock[298], 3);
    EXPECT_EQ(manager->Shots(5, 0), kShotsUnlimited) << "unlimited shots stay in the weapon";
    manager->TransferAmmo(false);
    EXPECT_EQ(manager->Shots(1, 0), 80);
    EXPECT_EQ(stock[298], 0);
    // Only as many clips as fit under the maximum come out of the stock.
    stock[298] = 10;
    manager->TransferAmmo(false);
    EXPECT_EQ(manager->Shots(1, 0), 105);
    EXPECT_EQ(stock[298], 9);
    // Clip views: shots in the clip and clips left.
    EXPECT_EQ(manager->ShotsInClip(1, 0), 5);
    manager->SetShots(1, 0, 50);
    EXPECT_EQ(manager->ShotsInClip(1, 0), 25);
    EXPECT_EQ(manager->ClipsLeft(1, 0), 1);
    manager->SetShots(7, 0, 2);
    EXPECT_EQ(manager->ClipsLeft(7, 0), 2) << "grenades count shots";
    EXPECT_EQ(manager->ClipsLeft(5, 0), -1);
    // Another manager's weapons and shots move over, up to the maximum.
    std::vector<int16_t> other(kItemStockKinds, 0);
    ItemManager src;
    src.Init(other.data());
    src.GiveItem(1);
    src.SetShots(1, 0, 100);
    manager->TakeOver(src);
    EXPECT_TRUE(manager->Owned(1));
    EXPECT_FALSE(src.Owned(1));
    EXPECT_EQ(src.Shots(1, 0), 0);
    EXPECT_EQ(manager->Shots(1, 0), 125);
}

TEST_F(ItemManagerTest, ItemModelsHangAtTheirNodes) {
    Start();
    Own(0);
    Own(1);
    Own(9);
    Own(10);
    Own(4);  // its model is missing
    manager->Update(0.01f);
    EXPECT_EQ(At("~wristlaser"), manager->BodyModel(0));
    EXPECT_EQ(At("~rholsterhip"), manager->BodyModel(1));
    EXPECT_EQ(At("~imped0"), manager->BodyModel(9));
    EXPECT_EQ(At("~die"), nullptr) << "the DIE hangs only while on";
    EXPECT_EQ(At("~rweapon"), nullptr);
    manager->CycleDie();
    Hold(1);
    EXPECT_EQ(At("~die"), manager->BodyModel(10));
    EXPECT_EQ(At("~rholsterhip"), nullptr) << "the held pistol leaves the holster";
    EXPECT_EQ(At("~rweapon"), manager->BodyModel(1));
    EXPECT_EQ(manager->BodyModel(1)->parent, body->FindChild("~rweapon"));
    // The wrist laser and the DIE are never in the hand; a missing model leaves the hand empty.
    for (int item : {0, 10, 4}) {
        SCOPED_TRACE(item);
        manager->Select(item);
        Run(2.6f);
        EXPECT_EQ(manager->CurrentItem(), item);
        EXPECT_EQ(At("~rweapon"), nullptr);
    }
    EXPECT_EQ(At("~rholsterhip"), manager->BodyModel(1)) << "back in the holster";
    // Without the backpack it comes off; a new body takes the models over from the old one.
    stock[291] = 0;
    manager->Update(0.01f);
    EXPECT_EQ(At("~imped0"), nullptr);
    manager->SetPersonModel(nullptr);
    EXPECT_EQ(body->FindChild("~wristlaser")->GetChildCount(), 0) << "letting go of the body takes the items off";
}

}  // namespace
