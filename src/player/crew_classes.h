// The crew class tree on top of CrewMember: officers (one class per post), pilots (one per pilot
// slot) and the commander; system and flight engineers, medics, the three marine classes; guests,
// prisoners and intruders; and the "empty" classes that stand in a slot the ship's class leaves
// unstaffed (created dead, never staffed). Each class brings its own Init items, its home
// compartments, the compartments its duties send it to, and its part of the saved form, written
// before the base part: officers 836 bytes, pilots 845, marines 840, guests 854, the rest 834.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "player/crew_member.h"

inline constexpr size_t kOfficerSaveSize = kCrewMemberSaveSize + 2;
inline constexpr size_t kPilotSaveSize = kOfficerSaveSize + 9;
inline constexpr size_t kMarineSaveSize = kCrewMemberSaveSize + 6;
inline constexpr size_t kGuestNameSize = 20;
inline constexpr size_t kGuestSaveSize = kCrewMemberSaveSize + kGuestNameSize;

// Duty codes the classes' targets name beyond the base's.
inline constexpr int kDutyLastRepair = 737;
inline constexpr int kDutyDeconDeck1 = 738;      // ..741: decks 1, 2, 3 and the lower deck
inline constexpr int kDutyHijackedShuttle = 863;  // ..878: shuttle 1..16
inline constexpr int kDutyPrepForCombat = 879;
inline constexpr int kDutyReadyToDeploy = 880;

// Cockpits and cabins of the carried craft: fighter 1, shuttle 1 and ground vehicle 1 (the others
// follow).
inline constexpr int kCompartmentFighter1 = 59, kCompartmentShuttle1 = 75, kCompartmentAtv1 = 91;

// Officer posts 0..7 (the asset class's officer list) and their station compartments.
enum OfficerPost : int {
    kPostChiefEngineer, kPostFirstOfficer, kPostComms, kPostNavigation,
    kPostCombat, kPostMedical, kPostResearch, kPostTactical, kOfficerPostCount
};

// ---------------------------------------------------------------- officers, pilots, commander

class OfficerMember : public CrewMember {
public:
    // post_compartment: where duty 744 sends the member; -1 keeps the target.
    explicit OfficerMember(int post_compartment = -1) : PostCompartment(static_cast<int16_t>(post_compartment)) {}

    // The base Init, Reserved 0, a skill 15..25 kept in BaseSkill, and the officer's kit.
    void Init(int crew_index) override;
    // 744: the post; none: the officers' quarters (15); else the base targets.
    void AssignDuty(int duty) override;
    void Write(plat::ByteWriter& out) const override;
    bool Read(plat::ByteReader& in) override;
    // Cloning: 2 starts, 3 suspends, 4 resumes, 5 grows one minute (15 condition every second
    // minute; 1 when the clone is finished). Other kinds as the base.
    int OnEvent(int kind) override;
    int PreferredCompartment(int i) const override;
    // An idle member in full health (condition 100, fatigue 0, no temporary duty) goes to its
    // post; then the base routine.
    void DutyTick() override;

    // ---- own virtual operations, in dispatch order ----
    virtual void Vacate() { CrewMember::Vacate(); }
    // Full health.
    virtual void Restore() { RestoreFully(); }
    // Display name; "" for a member without one.
    virtual const char* GetName() const { return ""; }
    // The member made anew after cloning: the base Init with its own index, its BaseSkill, duty
    // 860 with an empty history.
    virtual void FinishClone();

    uint8_t Reserved = 0;
    uint8_t BaseSkill = 0;
    int16_t PostCompartment;  // in memory only

protected:
    void OfficerInit(int crew_index);
    void WriteOfficer(plat::ByteWriter& out) const;
    void ReadOfficer(plat::ByteReader& in);
};

class ChiefEngineerOfficer : public OfficerMember {
public:
    ChiefEngineerOfficer() : OfficerMember(30) {}
    const char* GetName() const override;
};
class FirstOfficer : public OfficerMember {
public:
    FirstOfficer() : OfficerMember(3) {}
    const char* GetName() const override;
};
class CommsOfficer : public OfficerMember {
public:
    CommsOfficer() : OfficerMember(3) {}
    const char* GetName() const override;
};
class NavigationOfficer : public OfficerMember {
public:
    NavigationOfficer() : OfficerMember(3) {}
    const char* GetName() const override;
};
class CombatOfficer : public OfficerMember {
public:
    CombatOfficer() : OfficerMember(6) {}
    const char* GetName() const override;
};
class MedicalOfficer : public OfficerMember {
public:
    MedicalOfficer() : OfficerMember(17) {}
    const char* GetName() const override;
};
class ResearchOfficer : public OfficerMember {
public:
    ResearchOfficer() : OfficerMember(18) {}
    const char* GetName() const override;
};
class TacticalOfficer : public OfficerMember {
public:
    TacticalOfficer() : OfficerMember(3) {}
    const char* GetName() const override;
};

class EmptyOfficer : public OfficerMember {
public:
    void Init(int crew_index) override;  // the officer Init, then Die
    void SetRecovery(int) override {}
    int IsStaffed() const override { return 0; }
    const char* GetName() const override { return "Empty Officer"; }
};

class PilotMember : public OfficerMember {
public:
    // Ratings DF and BA 5..15 (and their base copies), counts 0, then the officer Init.
    void Init(int crew_index) override;
    // 744: the flight deck (32); fighter pilot and copilot duties: that fighter's cabin; none:
    // personnel quarters 2 (11); else as an officer.
    void AssignDuty(int duty) override;
    void Write(plat::ByteWriter& out) const override;
    bool Read(plat::ByteReader& in) override;
    int PreferredCompartment(int i) const override;
    // Both ratings 100, then full health.
    void Restore() override;
    // The ratings back to their base copies, then the officer's FinishClone.
    void FinishClone() override;

    uint8_t RatingDF = 0;
    uint8_t RatingBA = 0;
    int16_t CountCM = 0;
    int16_t CountCK = 0;
    uint8_t BaseRatingDF = 0;
    uint8_t BaseRatingBA = 0;
    uint8_t PilotSpare = 0;

protected:
    void PilotInit(int crew_index);
};

// Pilot slot k (0..7) of the fleet: its call sign is its name.
class PilotSlotMember : public PilotMember {
public:
    explicit PilotSlotMember(int slot) : Slot(slot) {}
    const char* GetName() const override;
    int Slot;
};
class Pilot1 : public PilotSlotMember { public: Pilot1() : PilotSlotMember(0) {} };
class Pilot2 : public PilotSlotMember { public: Pilot2() : PilotSlotMember(1) {} };
class Pilot3 : public PilotSlotMember { public: Pilot3() : PilotSlotMember(2) {} };
class Pilot4 : public PilotSlotMember { public: Pilot4() : PilotSlotMember(3) {} };
class Pilot5 : public PilotSlotMember { public: Pilot5() : PilotSlotMember(4) {} };
class Pilot6 : public PilotSlotMember { public: Pilot6() : PilotSlotMember(5) {} };
class Pilot7 : public PilotSlotMember { public: Pilot7() : PilotSlotMember(6) {} };
class Pilot8 : public PilotSlotMember { public: Pilot8() : PilotSlotMember(7) {} };

class EmptyPilot : public PilotMember {
public:
    void Init(int crew_index) override;  // the pilot Init, then Die
    void SetRecovery(int) override {}
    int IsStaffed() const override { return 0; }
    const char* GetName() const override { return "Empty Pilot"; }
};

// CrewIndex 0, the player.
class CommanderMember : public PilotMember {
public:
    // The pilot Init and item 310.
    void Init(int crew_index) override;
    // 744: the bridge (3); else as an officer.
    void AssignDuty(int duty) override;
    // The officer's routine; the commander never tires or hungers.
    void DutyTick() override;
};

// ---------------------------------------------------------------- engineers and medics

class SystemEngineer : public CrewMember {
public:
    // Tools and five random spare parts (items 83..94).
    void Init(int crew_index) override;
    // 744: engineering (30); none: 11; repairs: the compartment holding that system; deck
    // decontamination: the deck's first corridor; 742 keeps the target.
    void AssignDuty(int duty) override;
    int PreferredCompartment(int i) const override;
    // On a repair the repair site is entered whatever its state.
    bool CanStayIn(const Compartment* compartment) const override;
    // Radiation does not stick during a repair.
    void SetFlag(int bits) override;
    // Arrived at a repair: one step of work on the system, back on station when it is over.
    // Arrived at a deck's decontamination: the compartment cleared, then on to the next
    // contaminated one found from here. Then the base routine.
    void DutyTick() override;

protected:
    bool OnRepair() const { return Duty >= 0 && Duty < 743; }
};

class EmptySystemEngineer : public SystemEngineer {
public:
    void Init(int crew_index) override;
    void SetRecovery(int) override {}
    int IsStaffed() const override { return 0; }
};

class FlightEngineer : public CrewMember {
public:
    void Init(int crew_index) override;
    // 744: the flight deck (32); readying fighter n: its cabin; shuttle bay work: 53; none: 11.
    void AssignDuty(int duty) override;
    int PreferredCompartment(int i) const override;
};

class EmptyFlightEngineer : public FlightEngineer {
public:
    void Init(int crew_index) override;
    void SetRecovery(int) override {}
    int IsStaffed() const override { return 0; }
};

class Medic : public CrewMember {
public:
    void Init(int crew_index) override;
    // 744: the medibay (17); none: personnel quarters 1 (9).
    void AssignDuty(int duty) override;
    int PreferredCompartment(int i) const override;
    // With a wounded member in the compartment (not on a planet or in space): treats a patient;
    // else, searching and arrived, heads for the next compartment with a wounded member (or a
    // random neighbour). Then the base routine.
    void DutyTick() override;
    // ---- own virtual operation ----
    // One member of this compartment below full condition (the medic too), chosen at random,
    // gets 5..14 recovery points.
    virtual void TreatPatient();
};

class EmptyMedic : public Medic {
public:
    void Init(int crew_index) override;
    void SetRecovery(int) override {}
    int IsStaffed() const override { return 0; }
};

// ---------------------------------------------------------------- marines

class MarineMember : public CrewMember {
public:
    // The base Init with the marines' common items; PrepCountdown 0.
    void Init(int crew_index) override;
    // None: the quarters (the first home), history kept. Otherwise an empty history and 744 or
    // 880: operations (6); 858: a compartment with a hostile person, if any; 879: the troop
    // deployment bay (54), a countdown of 0 becoming -1; else the base targets.
    void AssignDuty(int duty) override;
    void Write(plat::ByteWriter& out) const override;
    bool Read(plat::ByteReader& in) override;
    // 1: the preparation countdown; 7: hurries the preparation by 4 minutes in a gear store.
    int OnEvent(int kind) override;
    // The wound hits rations, gear, equipment or ammunition first, then the member.
    void Injure(int amount) override;
    // With a hostile person here: Fight. Otherwise by duty: the gear taken in a gear store after
    // the preparation countdown (15 minutes from the order), the sweep toward hostile persons,
    // rations at a base, the gear handed back in the troop deployment bay on the way to quarters,
    // the medibay or detention, and a marine without gear sent to a gear store. Then the base
    // routine.
    void DutyTick() override;
    // ---- own virtual operation ----
    // Wounds a hostile person of the compartment (maybe taking a prisoner): 1; 0 when none.
    virtual int Fight();

    // Gear on (CREW_READY, rations 1, gear 100, ammunition 10) / off.
    void Equip();
    void Unequip();
    bool IsPreparing() const { return IsPresent() && PrepCountdown > 0; }

    int8_t PrepCountdown = 0;
    uint8_t GearA = 0;
    uint8_t GearB = 0;
    uint8_t GearC = 0;
    uint8_t Ammunition = 0;
    uint8_t Rations = 0;

protected:
    void MarineInit(int crew_index);
};

class MarineA : public MarineMember {
public:
    // One of three kits at random.
    void Init(int crew_index) override;
    int PreferredCompartment(int i) const override;
};

class MarineB : public MarineMember {
public:
    // One of two kits at random.
    void Init(int crew_index) override;
    int PreferredCompartment(int i) const override;
};

class MarineC : public MarineB {
public:
    // A fixed kit.
    void Init(int crew_index) override;
};

class EmptyMarine : public MarineA {
public:
    void Init(int crew_index) override;  // the common marine items, then Die
    void SetRecovery(int) override {}
    int IsStaffed() const override { return 0; }
};

// ---------------------------------------------------------------- guests, prisoners, intruders

class PersonMember : public CrewMember {
public:
    // At large and aboard (not on a planet or in space): Attack, else Sabotage, else Wander. Then
    // the base routine. Nothing for a vacant member or a dead one that is not cloning.
    void DutyTick() override;
    // ---- own virtual operations, in dispatch order ----
    // Wounds a non-hostile member of the compartment: 1; 0 when there is none.
    virtual int Attack();
    // One chance in ten to damage a ship system of the compartment: 1 when done.
    virtual int Sabotage();
    // Having arrived, one chance in five to move to the best neighbour: 1 when moved.
    virtual int Wander();
};

class Guest : public PersonMember {
public:
    // 744 or none: personnel quarters 1 (9); else the base targets.
    void AssignDuty(int duty) override;
    void Write(plat::ByteWriter& out) const override;
    bool Read(plat::ByteReader& in) override;
    int PreferredCompartment(int i) const override;
    // Hostile while at large (862).
    int GetFlags() const override;
    // ---- own virtual operations, after the person's ----
    // The name (up to 19 characters), the base Init and a skill 35..80.
    virtual void InitNamed(int crew_index, const char* name);
    // The name "- - -", then the base Vacate.
    virtual void Vacate();

    std::array<char, kGuestNameSize> GuestName{};
};

class EmptyGuest : public Guest {
public:
    // The guest's InitNamed with the name "Empty Guest", then Die.
    void InitNamed(int crew_index, const char* name) override;
    void SetRecovery(int) override {}
    int IsStaffed() const override { return 0; }
};

class Prisoner : public PersonMember {
public:
    // 744 or none: the detention hold (19); else the base targets.
    void AssignDuty(int duty) override;
    int PreferredCompartment(int i) const override;
    int GetFlags() const override;
    // In the detention hold and not at large: escapes (at large) when condition x 50 x rand / 32768
    // is below its skill, the condition being that of the hold's first system. Then the person's
    // routine.
    void DutyTick() override;
};

class EmptyPrisoner : public Prisoner {
public:
    void Init(int crew_index) override;  // the base Init, then Die
    void SetRecovery(int) override {}
    int IsStaffed() const override { return 0; }
};

class Intruder : public PersonMember {
public:
    int GetFlags() const override { return Flags | CREW_HOSTILE; }
};
