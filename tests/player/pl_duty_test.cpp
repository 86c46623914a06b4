// The duty tick: recovery points, the planet's radiation, going to rest, to a meal and to the
// medibay and coming back, uninhabitable places, the RED-alert call to station, the officers',
// medics' and system engineers' routines, and the duty texts that need the world (a base's name,
// a marine's preparation).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "player/compartment.h"
#include "player/crew_classes.h"
#include "player/crew_member.h"
#include "player/pl_system.h"
#include "player/player.h"
#include "regions/region.h"
#include "ship_fixture.h"

namespace {

// A member whose only home is room 9.
class Sailor : public CrewMember {
public:
    int PreferredCompartment(int i) const override { return i == 0 ? 9 : -1; }
};

// Work room 30 in the middle; quarters 9 (rest), galley 8 (meals in stock), medibay 17, room 40
// whose life support is out, and the planet 107 on its own.
class Duty : public ::testing::Test {
protected:
    void SetUp() override {
        gamer = nullptr;  // no ship: no alert
        kvl::srand(99);
        dead_support_.SetCondition(0);
        make(30, 0);
        make(9, COMP_REST);
        galley_ = std::make_unique<StockCompartment>(&meals_, nullptr);
        galley_->Init(8, 10, 0, "GALLEY", -1, nullptr, nullptr);
        make(17, COMP_MEDICAL);
        make(40, 0, &dead_support_);
        make(107, 0);
        for (int id : {9, 8, 17, 40}) link(30, id);
        fresh(m_, 30, DUTY_ON_STATION);
    }
    void TearDown() override { gamer = keep_gamer_; }
    void make(int id, int bits, const SystemRecord* support = nullptr) {
        rooms_[id] = std::make_unique<Compartment>();
        rooms_[id]->Init(id, 10, bits, "R" + std::to_string(id), -1, nullptr, support);
    }
    Compartment* room(int id) { return id == 8 ? galley_.get() : rooms_[id].get(); }
    void link(int a, int b) {
        room(a)->AddNeighbour(room(b));
        room(b)->AddNeighbour(room(a));
    }
    // A member in full health in the room, with the duty, empty accumulators and no history.
    void fresh(CrewMember& m, int id, int duty) {
        if (Compartment* c = m.GetCompartment()) c->RemoveCrew(&m);
        m.Init(20);
        m.PlaceIn(room(id));
        m.Duty = static_cast<int16_t>(duty);
    }

    std::unique_ptr<Compartment> rooms_[110];
    std::unique_ptr<StockCompartment> galley_;
    uint16_t meals_ = 10;
    SystemRecord dead_support_{5, 5};
    Sailor m_;
    PlayerRecord* keep_gamer_ = gamer;
};

TEST_F(Duty, RecoveryPointsGiveFiveAMinuteUntilSpent) {
    struct Case {
        int points, condition;
        int after[3];
    };
    const Case cases[] = {{7, 50, {55, 57, 57}}, {5, 50, {55, 55, 55}}, {3, 60, {63, 63, 63}}, {10, 98, {100, 100, 100}}};
    for (const Case& c : cases) {
        Sailor s;
        s.Init(20);  // nowhere: only the gauges move
        s.Condition = static_cast<int8_t>(c.condition);
        s.SetRecovery(c.points);
        for (int minute = 0; minute < 3; ++minute) {
            s.DutyTick();
            EXPECT_EQ(s.GetCondition(), c.after[minute]) << c.points << " points, minute " << minute;
        }
        EXPECT_EQ(s.RecoveryPoints, 0) << c.points;
    }
}

TEST_F(Duty, ThePlanetIrradiatesAndInfectsButNotAnEngineerOnARepair) {
    fresh(m_, 107, DUTY_ON_STATION);
    SystemEngineer engineer;
    fresh(engineer, 107, 5);
    for (int minute = 0; minute < 400; ++minute) {
        m_.Condition = engineer.Condition = 100;  // keep both alive
        m_.DutyTick();
        engineer.DutyTick();
    }
    EXPECT_TRUE(m_.GetFlags() & CREW_RADIATED);
    EXPECT_TRUE(m_.GetFlags() & CREW_INFECTED);
    EXPECT_FALSE(engineer.GetFlags() & CREW_RADIATED);
    EXPECT_TRUE(engineer.GetFlags() & CREW_INFECTED);
}

TEST_F(Duty, TiredMembersRestInTheirQuartersAndResumeWhenFit) {
    m_.Fatigue = 86;
    m_.DutyTick();
    EXPECT_EQ(m_.GetDuty(), DUTY_NONE);
    EXPECT_EQ(m_.PreviousDuty, DUTY_ON_STATION) << "the interrupted duty is kept";
    EXPECT_EQ(m_.GetTargetCompartmentId(), 9);

    // Back in the quarters: fit means condition 90 or more and fatigue 10 or less.
    struct Case {
        int condition, fatigue;
        bool resumes;
    };
    for (const Case c : {Case{90, 10, true}, Case{90, 11, false}, Case{89, 10, false}, Case{100, 0, true}}) {
        Sailor s;
        fresh(s, 9, DUTY_NONE);
        s.PreviousDuty = DUTY_ON_STATION;
        s.Condition = static_cast<int8_t>(c.condition);
        s.Fatigue = static_cast<int8_t>(c.fatigue);
        s.DutyTick();
        EXPECT_EQ(s.GetDuty(), c.resumes ? DUTY_ON_STATION : DUTY_NONE) << c.condition << "/" << c.fatigue;
        EXPECT_EQ(s.PreviousDuty, c.resumes ? -1 : DUTY_ON_STATION) << c.condition << "/" << c.fatigue;
        room(9)->RemoveCrew(&s);
    }

    // Resting in the quarters takes the fatigue down.
    fresh(m_, 9, DUTY_NONE);
    m_.Fatigue = 60;
    for (int minute = 0; minute < 60; ++minute) m_.DutyTick();
    EXPECT_LT(m_.GetFatigue(), 60);
}

TEST_F(Duty, HungryMembersGoToTheGalleyAndEatOneMeal) {
    fresh(m_, 30, DUTY_NONE);
    m_.HungerAccumulator = 480;
    m_.DutyTick();
    EXPECT_EQ(m_.GetTargetCompartmentId(), 8);
    m_.StepTowardTarget();
    ASSERT_EQ(m_.GetCompartmentId(), 8);
    int minutes = 0;
    while (m_.HungerAccumulator >= 480 && minutes < 100) {
        m_.DutyTick();
        ++minutes;
    }
    EXPECT_LT(m_.HungerAccumulator, 480);
    EXPECT_EQ(meals_, 9);
    EXPECT_EQ(m_.GetCompartmentId(), 8);

    // On duty and in good shape a hungry member keeps working.
    fresh(m_, 30, DUTY_ON_STATION);
    m_.HungerAccumulator = 480;
    m_.DutyTick();
    EXPECT_EQ(m_.GetDuty(), DUTY_ON_STATION);
    EXPECT_EQ(m_.GetTargetCompartmentId(), 30);
}

TEST_F(Duty, TheBadlyHurtAndTheSickGoToTheMedibay) {
    m_.Condition = 14;
    m_.DutyTick();
    EXPECT_EQ(m_.GetDuty(), DUTY_MEDIBAY);
    EXPECT_EQ(m_.PreviousDuty, DUTY_ON_STATION);
    EXPECT_EQ(m_.GetTargetCompartmentId(), 17);
    m_.StepTowardTarget();
    ASSERT_EQ(m_.GetCompartmentId(), 17);
    int minutes = 0;
    while (m_.GetDuty() == DUTY_MEDIBAY && minutes < 1500) {
        m_.DutyTick();
        ++minutes;
    }
    EXPECT_EQ(m_.GetDuty(), DUTY_ON_STATION) << "treated and fit again";
    EXPECT_GE(m_.GetCondition(), 90);

    // The sick are sent to the medibay and cured there.
    fresh(m_, 30, DUTY_ON_STATION);
    m_.SetFlag(CREW_INFECTED);
    m_.DutyTick();
    EXPECT_EQ(m_.GetDuty(), DUTY_MEDIBAY);
    m_.StepTowardTarget();
    for (minutes = 0; (m_.GetFlags() & CREW_INFECTED) && minutes < 100; ++minutes) m_.DutyTick();
    EXPECT_FALSE(m_.GetFlags() & (CREW_INFECTED | CREW_RADIATED));

    // A medibay without life support takes nobody in.
    room(17)->LinkedSystem = &dead_support_;
    fresh(m_, 30, DUTY_ON_STATION);
    m_.Condition = 10;
    m_.DutyTick();
    EXPECT_EQ(m_.GetDuty(), DUTY_ON_STATION);
}

TEST_F(Duty, AnUninhabitablePlaceWearsMembersOutUntilTheyLeave) {
    fresh(m_, 40, DUTY_ON_STATION);
    m_.Condition = 60;
    m_.DutyTick();
    EXPECT_LE(m_.GetCondition(), 59);
    EXPECT_GE(m_.GetCondition(), 57);
    EXPECT_GE(m_.GetFatigue(), 1);
    EXPECT_EQ(m_.GetDuty(), DUTY_ON_STATION) << "still fit enough to stay";
    m_.Condition = 24;
    m_.DutyTick();
    EXPECT_EQ(m_.GetDuty(), DUTY_NONE);
    EXPECT_EQ(m_.GetTargetCompartmentId(), 30);
    // Off duty nobody stays there, however fit.
    fresh(m_, 40, DUTY_NONE);
    m_.DutyTick();
    EXPECT_EQ(m_.GetTargetCompartmentId(), 30);
}

TEST_F(Duty, RedAlertCallsToStationAllButRepairsAndSearches) {
    PlayerRecord ship;
    ship.ShipCondition = SHIP_RED;
    gamer = &ship;
    struct Case {
        int duty, after;
    };
    // A deck's decontamination (738..741) counts as a repair: its own radiation makes the alert.
    const Case cases[] = {{DUTY_SEARCHING, DUTY_SEARCHING}, {5, 5},         {737, 737},
                          {738, 738},                       {741, 741},
                          {DUTY_NONE, DUTY_ON_STATION},     {DUTY_MEDIBAY, DUTY_ON_STATION},
                          {745, DUTY_ON_STATION},           {DUTY_ON_STATION, DUTY_ON_STATION}};
    for (const Case& c : cases) {
        fresh(m_, 30, c.duty);
        m_.DutyTick();
        EXPECT_EQ(m_.GetDuty(), c.after) << c.duty;
    }
    ship.ShipCondition = SHIP_YELLOW;
    fresh(m_, 30, DUTY_NONE);
    m_.DutyTick();
    EXPECT_EQ(m_.GetDuty(), DUTY_NONE) << "only on RED";
}

TEST_F(Duty, OfficersGoToTheirPostWhenIdleAndFitAndTheCommanderNeverTires) {
    struct Case {
        int fatigue;
        bool temporary;
        bool to_post;
    };
    for (const Case c : {Case{0, false, true}, Case{1, false, false}, Case{0, true, false}}) {
        CombatOfficer o;
        fresh(o, 30, DUTY_NONE);
        o.Fatigue = static_cast<int8_t>(c.fatigue);
        if (c.temporary) o.SetFlag(CREW_TEMPORARY_DUTY);
        o.DutyTick();
        EXPECT_EQ(o.GetDuty(), c.to_post ? DUTY_ON_STATION : DUTY_NONE) << c.fatigue << "/" << c.temporary;
        room(30)->RemoveCrew(&o);
    }
    CommanderMember commander;
    fresh(commander, 30, DUTY_ON_STATION);
    commander.Fatigue = 50;
    commander.HungerAccumulator = 470;
    commander.DutyTick();
    EXPECT_EQ(commander.GetFatigue(), 0);
    EXPECT_EQ(commander.HungerAccumulator, 0);
    room(30)->RemoveCrew(&commander);
}

TEST_F(Duty, MedicsTreatTheWoundedOrSearchForThem) {
    Medic medic;
    fresh(medic, 30, DUTY_ON_STATION);
    Sailor patient;
    fresh(patient, 30, DUTY_ON_STATION);
    patient.Condition = 50;
    medic.DutyTick();
    EXPECT_GE(patient.RecoveryPoints, 5);
    EXPECT_LE(patient.RecoveryPoints, 14);

    // Searching: from a room without wounded to the room that has one, else any neighbour.
    patient.RecoveryPoints = 0;
    patient.PlaceIn(room(17));
    medic.Duty = DUTY_SEARCHING;
    medic.DutyTick();
    EXPECT_EQ(medic.GetTargetCompartmentId(), 17);
    EXPECT_EQ(patient.RecoveryPoints, 0);
    room(17)->RemoveCrew(&patient);
    medic.SetTarget(30);
    medic.DutyTick();
    EXPECT_NE(medic.GetTargetCompartmentId(), 30);
    room(medic.GetCompartmentId())->RemoveCrew(&medic);
}

TEST_F(Duty, NothingForTheVacantAndTheDead) {
    Sailor s;
    fresh(s, 30, DUTY_ON_STATION);
    s.Die();
    s.SetRecovery(20);
    s.DutyTick();
    EXPECT_EQ(s.GetCondition(), 0);
    EXPECT_EQ(s.RecoveryPoints, 20);
    s.Vacate();
    s.DutyTick();
    EXPECT_EQ(s.GetFlags(), CREW_VACANT);
    // A member whose condition runs out dies in the tick.
    fresh(s, 40, DUTY_ON_STATION);
    s.Condition = 1;
    s.DutyTick();
    EXPECT_TRUE(s.GetFlags() & CREW_DEAD);
    EXPECT_EQ(s.GetCompartment(), nullptr);
}

// ---- aboard the test carrier ----

class ShipDuty : public shipfix::Ship {
protected:
    void SetUp() override {
        Ship::SetUp();
        // The test class lists no auxiliary life support: power it, or engineering, the flight
        // deck and the quarters would wear their crews out.
        rec_.PowerLevel[static_cast<size_t>(rec_.PowerPosition(2))] = 5;
        keep_phase_ = TickPhase;
        TickPhase = 0;
        rec_.DateHeaderCountdown = 30000;
    }
    void TearDown() override {
        TickPhase = keep_phase_;
        Ship::TearDown();
    }
    int16_t keep_phase_ = 0;
};

TEST_F(ShipDuty, AnEngineerWalksToTheSystemRepairsItAndGoesBackOnStation) {
    row(21, {999}, 2);  // two hours from 0 to 100, half of that for a replacement
    sys(21).Damage(50);
    sys(21).SetRepairMode(2);
    rec_.ConsumeRepairParts(21, false);
    ASSERT_EQ(sys(21).GetWorkLeft(), 30);
    const int site = sys(21).GetCompartmentId();
    ASSERT_NE(site, 30);
    rec_.SetEngineersOnSystem(21, 1);
    int engineer = -1;
    for (int i = 17; i <= 36; ++i)
        if (rec_.GetCrewDuty(i) == 21) engineer = i;
    ASSERT_NE(engineer, -1);
    bool reached = false;
    int minutes = 0;
    for (; minutes < 300; ++minutes) {
        rec_.AdvanceMinutes(1);
        reached = reached || crew(engineer)->GetCompartmentId() == site;
        if (rec_.GetCrewDuty(engineer) == DUTY_ON_STATION && crew(engineer)->GetCompartmentId() == 30) break;
    }
    EXPECT_TRUE(reached);
    EXPECT_EQ(sys(21).Condition(), 100);
    EXPECT_EQ(sys(21).Status(), SYSTEM_OPERATIONAL);
    EXPECT_EQ(rec_.GetCrewDuty(engineer), DUTY_ON_STATION);
    EXPECT_EQ(crew(engineer)->GetCompartmentId(), 30) << "back in engineering after " << minutes << " minutes";
    EXPECT_GE(minutes, 30) << "thirty units of work for one engineer";
}

TEST_F(ShipDuty, DeckCrewsClearTheirDeckCompartmentByCompartmentAndAreReleased) {
    rec_.ContaminateDeck(1);
    ASSERT_TRUE(rec_.IsDeckContaminated(1));
    rec_.SetEngineersOnSystem(739, 2);
    std::vector<int> crew_on_deck;
    for (int i = 17; i <= 36; ++i)
        if (rec_.GetCrewDuty(i) == 739) crew_on_deck.push_back(i);
    ASSERT_EQ(crew_on_deck.size(), 2u);
    rec_.DeckCleanupPending[1] = 1;
    int minutes = 0;
    while (rec_.DeckCleanupPending[1] && minutes < 500) {
        rec_.AdvanceMinutes(1);
        ++minutes;
    }
    EXPECT_FALSE(rec_.IsDeckContaminated(1)) << "after " << minutes << " minutes";
    EXPECT_EQ(rec_.DeckCleanupPending[1], 0);
    EXPECT_EQ(rec_.CountEngineersOnSystem(739), 0);
    for (int i : crew_on_deck) {
        EXPECT_NE(rec_.GetCrewDuty(i), 739) << i;
        EXPECT_FALSE(crew(i)->GetFlags() & CREW_RADIATED) << i << ": radiation does not stick to a deck crew";
    }
}

TEST_F(ShipDuty, DutyTextsOfABaseAndOfAMarinesPreparation) {
    // A base among a region's structures (ids from 1001).
    auto& regions = region_array();
    const auto keep = regions;
    RegionRecord r;
    r.structure_base = 1001;
    r.structures.resize(3);
    r.structures[2].name = "HIGHPORT";
    regions.push_back(r);
    CrewMember* m = crew(20);
    m->Duty = DUTY_AT_BASE;
    m->SetStructure(1003);
    EXPECT_STREQ(rec_.CrewDutyText(20), "HIGHPORT");
    m->SetStructure(1004);
    EXPECT_STREQ(rec_.CrewDutyText(20), "UNKNOWN") << "no such structure";
    regions = keep;

    // A marine preparing: minutes in fifths while the combat officer is on station.
    auto* marine = dynamic_cast<MarineMember*>(crew(77));
    ASSERT_NE(marine, nullptr);
    marine->Duty = kDutyPrepForCombat;
    struct Case {
        int countdown;
        bool officer;
        const char* text;
    };
    const Case cases[] = {{0, true, "PREP FOR COMBAT"},    {-1, false, "PREP FOR COMBAT"},
                          {7, true, "READY IN 2 MINS"},   {7, false, "READY IN 7 MINS"},
                          {1, true, "READY IN 1 MIN"},    {1, false, "READY IN 1 MIN"},
                          {6, true, "READY IN 2 MINS"},   {5, true, "READY IN 1 MIN"}};
    for (const Case& c : cases) {
        marine->PrepCountdown = static_cast<int8_t>(c.countdown);
        crew(5)->Duty = c.officer ? DUTY_ON_STATION : DUTY_NONE;
        EXPECT_STREQ(rec_.CrewDutyText(77), c.text) << c.countdown << "/" << c.officer;
    }
    // Off duty: the name of the compartment the member is in.
    rec_.PlaceCrewIn(20, 17);
    m->Duty = DUTY_NONE;
    EXPECT_STREQ(rec_.CrewDutyText(20), room(17)->GetName().c_str());
}

}  // namespace
