// The crew questions about an object, answered through question_answer over a small region: a
// live cargo pod, an enemy fighter, a fleet fighter held by the command craft's tractor beam, a
// station used as docking contact and the headquarters with a wreck towed to it. The cargo
// question (7) needs a live pod; the delivery (6), recovery (9) and capture (12) questions wait
// for their answer while the craft's target is still in play.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "controls/crew_messages.h"
#include "controls/flight_keys.h"
#include "controls/ship_systems.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "core/flight_state.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "regions/docking.h"
#include "regions/region.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/update.h"

namespace {

constexpr int kKeyY = 21, kKeyN = 49, kKeyA = 30;

// A carrier with fighter bays and launch control, so that a fighter can be taken aboard.
constexpr const char* kCarrier = R"(
CLASS
{
    ASSET     { CARRIER, question carrier, QCARRIER, qcarrier.3d, 1 }
    POWER     { launch control, 5, 0 }
    POWER     { tractor beam, 10, 0 }
    CRAFTS    { fighter, interceptor, qfighter.3d, 0, 4 }
}
CLASS
{
    ASSET     { fighter, interceptor, QFIGHTER, qfighter.3d, 0 }
}
)";

// An object's stores as (kind, count) pairs.
std::vector<std::pair<int, int>> stores_of(const DynamicObject& o) {
    std::vector<std::pair<int, int>> out;
    for (const StoreEntry& e : o.stores) out.emplace_back(e.kind, e.count);
    return out;
}
using Stores = std::vector<std::pair<int, int>>;

// The objects a question can be about.
enum Object { kNone, kPod, kEnemy, kHeld, kStation };

class QuestionAnswer : public ::testing::Test {
protected:
    void SetUp() override {
        fleet_craft_records_init();
        docking_reset();
        crew_messages_free();
        region_record_clear(space);
        space.name = "XC1Z";
        space.structures.resize(1);
        space.structures[0].kind = 8;
        space.structures[0].name = "VIDEZOHQ";
        space.structures[0].object = &hq;
        pod_kind.type_code = 4;
        fighter_kind.type_code = 22;
        station_kind.type_code = 26;
        const auto place = [this](DynamicObject& o, ObjectData* kind) {
            o.flags |= kFlagRegionObject | kFlagDynamic;
            o.region = &space;
            o.radius = 100;
            o.object_data = o.object_data_p = kind;
            region_object_insert(space, &o, nullptr);
        };
        place(hq, &station_kind);
        place(station, &station_kind);
        place(pod, &pod_kind);
        place(enemy, &fighter_kind);
        place(wreck, &fighter_kind);
        pod.stores = {{100, 2}, {150, 1}};
        pod.store_count = 2;
        enemy.stores = {{101, 3}};
        enemy.store_count = 1;
        gamer = &player;
        // The command craft, its tractor beam holding fleet fighter 3.
        asset_manager().ParseClasses(kCarrier);
        ASSERT_TRUE(asset_manager().Problems().empty()) << asset_manager().Problems().front();
        player.AssetModel = "qcarrier.3d";
        player.AssetClassCache = nullptr;
        ASSERT_NE(player.GetAssetClass(), nullptr);
        player.FighterBay.fill(255);
        for (int s : {32, 33, 34, 35, 36, 37, 55}) player.GetSystemRecord(s).SetCondition(100);
        player.PowerLevel[static_cast<size_t>(player.PowerPosition(14))] = 5;
        player.FlightCraft[2].Status = 10;
        command().in_service = 1;
        command().region = &space;
        command().position = {0, 0, 300};
        command().radius = 50;
        held().in_service = kCraftOut;
        held().position = {0, 0, 200};
        held().radius = 10;
        region_object_insert(space, &held(), nullptr);
        command().tow_target = &held();
        held().towed_by = &command();
        shuttle().in_service = kCraftOut;
        shuttle().region = &space;
        ActiveScreen = ReturnScreen = kScreenFlight;
    }
    void TearDown() override {
        crew_messages_free();
        space.objects = nullptr;
        space.structures.clear();
        for (FleetCraftRecord& c : fleet_craft_records()) c = FleetCraftRecord{};
        fleet_craft_records_init();
        asset_manager().Clear();
        docking_reset();
        PlayerCraft = nullptr;
        gamer = nullptr;
        ActiveScreen = ReturnScreen = 0;
    }
    static FleetCraftRecord& command() { return fleet_craft(kSlotCommandCraft); }
    static FleetCraftRecord& held() { return fleet_craft(3); }
    static FleetCraftRecord& shuttle() { return fleet_craft(kSlotFirstShuttle); }
    RegionObject* object(Object o) {
        switch (o) {
            case kPod: return &pod;
            case kEnemy: return &enemy;
            case kHeld: return &held();
            case kStation: return &station;
            default: return nullptr;
        }
    }
    // The question of a kind is posted about the craft's target and shown until it waits.
    static CrewMessage* Ask(int kind) {
        crew_message_post(0, "question?", "BEEP01.WAV", "BEEP02.WAV", 0, 271, kind);
        return Waiting();
    }
    // The shown question has counted down to its wait, which makes it the pending question.
    static CrewMessage* Waiting() {
        CrewMessage* m = MessageShown[0];
        if (!m) return nullptr;
        m->phase = 0;
        PendingQuestion = m->question;
        return m;
    }
    static bool Dropped(const CrewMessage* m) {
        return PendingQuestion == 0 && m->phase == -127 && m->question == 0 && m->timeLeft == 0;
    }
    static bool Waits(const CrewMessage* m, int kind) {
        return PendingQuestion == kind && m->phase == 0 && m->timeLeft == 0 && m->question == kind;
    }

    PlayerRecord player;
    RegionRecord space;
    ObjectData pod_kind, fighter_kind, station_kind;
    DynamicObject hq, station, pod, enemy, wreck;
};

TEST_F(QuestionAnswer, AQuestionWaitsOnlyWhileItsObjectIsStillThere) {
    struct Case {
        const char* what;
        int slot, kind;
        Object target;
        int8_t life;  // the target's life state when asked
        bool waits;
    } const cases[] = {
        {"cargo: the enemy fighter is no pod", kSlotFirstShuttle, 7, kEnemy, kLifeLive, false},
        {"cargo: a live pod", kSlotFirstShuttle, 7, kPod, kLifeLive, true},
        {"cargo: no target", kSlotFirstShuttle, 7, kNone, kLifeLive, false},
        {"cargo: the pod was destroyed", kSlotFirstShuttle, 7, kPod, kLifeExploding, false},
        {"recovery: the held fighter", kSlotCommandCraft, 9, kHeld, kLifeLive, true},
        {"recovery: no target", kSlotCommandCraft, 9, kNone, kLifeLive, false},
        {"recovery: the fighter docked", kSlotCommandCraft, 9, kHeld, kLifeHeld, false},
        {"delivery: at the station", kSlotCommandCraft, 6, kStation, kLifeLive, true},
        {"delivery: no target", kSlotCommandCraft, 6, kNone, kLifeLive, false},
        {"delivery: the station vanished", kSlotCommandCraft, 6, kStation, kLifeVanished, false},
        {"capture: at the station", kSlotCommandCraft, 12, kStation, kLifeLive, true},
        {"capture: no target", kSlotCommandCraft, 12, kNone, kLifeLive, false},
        {"capture: the station was destroyed", kSlotCommandCraft, 12, kStation, kLifeExploding, false},
    };
    for (const Case& k : cases) {
        crew_messages_free();
        FleetCraftRecord& c = fleet_craft(k.slot);
        PlayerCraft = &c;
        // With no target the question has nothing to be about: not even the held fighter.
        if (k.target == kNone) c.tow_target = nullptr;
        c.selected_target = object(k.target);
        if (RegionObject* t = object(k.target)) t->life_state = k.life;
        CrewMessage* m = Ask(k.kind);
        question_answer(0);
        if (k.waits) {
            EXPECT_TRUE(Waits(m, k.kind)) << k.what;
            question_answer(kKeyA);
            EXPECT_TRUE(Waits(m, k.kind)) << k.what << ": other keys are ignored";
            EXPECT_EQ(c.selected_target, object(k.target)) << k.what;
        } else {
            EXPECT_TRUE(Dropped(m)) << k.what << ": dropped in the first call";
            EXPECT_EQ(c.selected_target, nullptr) << k.what << ": the target is cleared";
        }
        if (RegionObject* t = object(k.target)) t->life_state = kLifeLive;
        command().tow_target = &held();
        c.selected_target = nullptr;
    }
    // Neither the enemy nor the shuttle lost or gained anything.
    EXPECT_EQ(stores_of(enemy), (Stores{{101, 3}}));
    EXPECT_EQ(player.Shuttles[0].Cargo[101], 0);
}

TEST_F(QuestionAnswer, YesToTheCargoQuestionEmptiesThePodIntoTheShuttle) {
    PlayerCraft = &shuttle();
    shuttle().selected_target = &pod;
    CrewMessage* m = Ask(7);
    question_answer(0);
    ASSERT_TRUE(Waits(m, 7));
    question_answer(kKeyY);
    EXPECT_EQ(PendingQuestion, 0);
    EXPECT_EQ(m->timeLeft, -1) << "the answered question fades";
    EXPECT_EQ(player.Shuttles[0].Cargo[100], 2);
    EXPECT_EQ(player.Shuttles[0].Cargo[150], 1);
    EXPECT_EQ(pod.life_state, kLifeVanished) << "the emptied pod vanishes";
    EXPECT_EQ(shuttle().cvd_page, 1);
    EXPECT_EQ(shuttle().cvd_page_shown, 1);
    // The same question about the enemy fighter never reaches its stores, even answered at once.
    crew_messages_free();
    shuttle().selected_target = &enemy;
    Ask(7);
    question_answer(kKeyY);
    EXPECT_EQ(stores_of(enemy), (Stores{{101, 3}}));
    EXPECT_EQ(player.Shuttles[0].Cargo[101], 0);
}

TEST_F(QuestionAnswer, YesToTheRecoveryQuestionTakesTheHeldFighterAboard) {
    PlayerCraft = &command();
    command().selected_target = &held();
    CrewMessage* m = Ask(9);
    question_answer(0);
    ASSERT_TRUE(Waits(m, 9));
    question_answer(kKeyY);
    EXPECT_EQ(PendingQuestion, 0);
    EXPECT_EQ(held().in_service, 0) << "aboard";
    for (RegionObject* o = space.objects; o; o = o->next) EXPECT_NE(o, &held()) << "out of the region";
    EXPECT_TRUE(player.FlightCraft[2].IsAboard());
}

// The play path: T reaches for the fighter with the beam; the lock, and with it the recovery
// question, comes with the command craft's next update (the tow step); yes takes it aboard and
// nothing is left linked to the beam.
TEST_F(QuestionAnswer, TheTractorLockAsksToRecoverAndTheRecoveryLetsGoOfTheBeam) {
    sine_table_build();
    kvl::srand(3);
    command().tow_target = nullptr;
    held().towed_by = nullptr;
    ObjectData carrier_kind;
    carrier_kind.type_code = 24;
    command().flags |= kFlagRegionObject | kFlagDynamic;
    command().object_data = command().object_data_p = &carrier_kind;
    command().retarget_time = 100000;
    command().power_on = 1;
    command().fuel = 10;
    player.PowerLevel[static_cast<size_t>(player.PowerPosition(17))] = 5;
    player.GetSystemRecord(29).SetCondition(100);  // TRACTOR BEAM CONTROL
    PlayerCraft = &command();
    command().selected_target = &held();
    tractor_engage(&command());
    ASSERT_EQ(command().tow_target, &held());
    EXPECT_EQ(held().towed_by, nullptr) << "the beam has not taken hold yet";
    EXPECT_EQ(MessageShown[0], nullptr) << "nothing asked yet";
    // The command craft's update pulls the fighter in: the lock takes and the question follows.
    UpdateDynamic(&command(), 10);
    ASSERT_EQ(held().towed_by, &command()) << "locked";
    CrewMessage* m = Waiting();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->question, 9) << "the recovery question";
    question_answer(kKeyY);
    EXPECT_EQ(held().in_service, 0) << "aboard";
    EXPECT_TRUE(player.FlightCraft[2].IsAboard());
    EXPECT_EQ(command().tow_target, nullptr) << "the beam let go";
    EXPECT_EQ(held().towed_by, nullptr) << "the fighter is not tied to the beam when it launches again";
}

// Docking at the headquarters with a deliverable wreck in tow asks "deliver?"; either answer
// goes on to the headquarters' screens, and only yes pays and hands the wreck over.
TEST_F(QuestionAnswer, TheDeliveryQuestionAtTheHeadquartersLeadsToItsScreens) {
    for (const bool yes : {true, false}) {
        crew_messages_free();
        docking_reset();
        ActiveScreen = kScreenFlight;
        wreck.life_state = kLifeLive;
        wreck.integrity_low = 10;
        PlayerCraft = &command();
        command().tow_target = &wreck;
        wreck.towed_by = &command();
        command().selected_target = &hq;
        const int64_t finances = player.Finances;
        asset_dock();
        CrewMessage* m = Waiting();
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->question, kPromptDeliver);
        question_answer(0);
        EXPECT_TRUE(Waits(m, kPromptDeliver)) << "the question waits for its answer";
        EXPECT_EQ(ActiveScreen, kScreenFlight);
        question_answer(yes ? kKeyY : kKeyN);
        EXPECT_EQ(PendingQuestion, 0);
        EXPECT_EQ(ActiveScreen, 1) << "the headquarters' screens, answer " << yes;
        EXPECT_EQ(ReturnScreen, kScreenFlight);
        if (yes) {
            EXPECT_GT(player.Finances, finances) << "the delivery is paid";
            EXPECT_EQ(wreck.life_state, kLifeVanished) << "the wreck is handed over";
        } else {
            EXPECT_EQ(player.Finances, finances);
            EXPECT_EQ(wreck.life_state, kLifeLive);
        }
    }
}

}  // namespace
