// Crew members: every person of the player's fleet (commander, officers, pilots, engineers, medics,
// marines, guests, prisoners, intruders) is a CrewMember. This is the base of the class tree: the
// gauges, flags, duty and its two-entry history, where the member is and where it is heading, its
// own item stock, the walk between compartments, and the 834-byte saved form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace plat {
class ByteReader;
class ByteWriter;
}  // namespace plat

class Compartment;

// Flags word.
enum CrewFlag : int16_t {
    CREW_VACANT = 0x001,
    CREW_PRESENT = 0x002,
    CREW_DEAD = 0x004,
    CREW_CLONING = 0x008,
    CREW_CLONE_SUSPENDED = 0x010,
    CREW_READY = 0x040,
    CREW_INFECTED = 0x080,
    CREW_RADIATED = 0x100,
    CREW_TEMPORARY_DUTY = 0x200,
    CREW_HOSTILE = 0x400,  // never stored: added by GetFlags of hostile persons
};

// Duty codes the base class knows (0..736 are repairs of that system index).
enum CrewDuty : int16_t {
    DUTY_ON_STATION = 744,
    DUTY_FC_PILOT = 745,         // ..760: pilot of fighter 1..16
    DUTY_FC_COPILOT = 761,       // ..776
    DUTY_ESCAPE_POD = 777,       // ..792: in fighter 1..16's escape pods
    DUTY_FC_READYING = 793,      // ..808
    DUTY_SHUTTLE_BAY = 809,      // ..840
    DUTY_TRANSPORTER = 841,
    DUTY_SHUTTLE = 842,          // ..857: aboard shuttle 1..16
    DUTY_SEARCHING = 858,
    DUTY_AT_BASE = 859,
    DUTY_MEDIBAY = 860,
    DUTY_DETENTION = 861,
    DUTY_AT_LARGE = 862,
    DUTY_EXTRACT = 882,          // waiting at a structure to beam up
    DUTY_ATV = 883,              // ..898: aboard ground vehicle 1..16
    DUTY_NONE = 0x7fff,
};

inline constexpr int kCrewItemCount = 403;
inline constexpr size_t kCrewMemberSaveSize = 834;
// Compartment ids the crew code names.
inline constexpr int16_t kCompartmentGalley = 8, kCompartmentMedibay = 17, kCompartmentPlanet = 107;

class CrewMember {
public:
    CrewMember() = default;
    virtual ~CrewMember() = default;
    CrewMember(const CrewMember&) = delete;
    CrewMember& operator=(const CrewMember&) = delete;

    // ---- virtual operations, in dispatch order ----
    // An active member: full condition, a skill 5..19, present, no duty, nowhere, items 25 = 1
    // and 26 = 2.
    virtual void Init(int crew_index);
    virtual void SetRecovery(int points) { RecoveryPoints = static_cast<int16_t>(points); }
    // 1 for a member who fills the slot, 0 for the stand-ins of unfilled slots.
    virtual int IsStaffed() const { return 1; }
    // A new duty with an empty history; the target compartment by the duty code (a code without
    // an entry keeps the target).
    virtual void AssignDuty(int duty);
    // The per-minute routine (pl_duty.cpp): recovery points, the planet's radiation and
    // infection, rest, hunger and healing, training, the compartment's effects, and the move to
    // rest, a meal, the medibay or back to the previous duty; on RED alert back to station.
    // Nothing for a vacant or dead member.
    virtual void DutyTick();
    // The 834-byte saved form; Read takes it back (the compartments are rebound by the caller from
    // the two ids). False when the reader runs short.
    virtual void Write(plat::ByteWriter& out) const { WriteBase(out); }
    virtual bool Read(plat::ByteReader& in) { return ReadBase(in); }
    // Kind 6 (the compartment was hit): a member who may not stay moves to the best neighbour.
    virtual int OnEvent(int kind);
    // A compartment reachable from the current one that offers the given status bits (4, 16,
    // 256: by status; 8: the first home compartment; 32: the galley, else the medibay), or null.
    virtual Compartment* FindCompartment(int bits);
    // Id number i of the class's home compartments, -1 after the last (the base has none).
    virtual int PreferredCompartment(int i) const;
    // Whether the member may stay in or enter the compartment (its environment and its room).
    virtual bool CanStayIn(const Compartment* compartment) const;
    // Wounds by amount 0..255: dies when the condition is not above it; else the condition drops
    // and, at 50 or below, fatigue rises by the amount (up to 100).
    virtual void Injure(int amount);
    virtual void SetFlag(int bits) { Flags = static_cast<int16_t>(Flags | bits); }
    virtual int GetFlags() const { return Flags; }

    // ---- plain operations ----
    bool IsPresent() const { return (Flags & CREW_PRESENT) != 0; }
    bool IsAvailable() const { return IsPresent() && (Duty == DUTY_NONE || Duty == DUTY_ON_STATION); }
    int GetCondition() const { return Condition; }
    int GetFatigue() const { return Fatigue; }
    int GetDuty() const { return Duty; }
    int GetSkill() const { return Skill; }
    Compartment* GetCompartment() const { return CompartmentPtr; }
    Compartment* GetTargetCompartment() const { return TargetCompartmentPtr; }
    // 107 means on a planet; -1 nowhere.
    int GetCompartmentId() const { return CompartmentId; }
    int GetTargetCompartmentId() const { return TargetCompartmentId; }
    int GetCrewIndex() const { return CrewIndex; }
    void SetStructure(int id) { StructureId = static_cast<int16_t>(id); }
    void SetOrderKind(int kind) { TeamOrderKind = static_cast<int16_t>(kind); }
    void ClearFlag(int bits) { Flags = static_cast<int16_t>(Flags & ~bits); }
    void CureInfection() { ClearFlag(CREW_INFECTED); }

    // Duty history: SetDuty pushes the current duty into the history; ResumePreviousDuty takes the
    // previous one back (none when there is none); RemoveDuty drops a duty wherever it stands.
    void SetDuty(int duty, int compartment_id);
    void ResumePreviousDuty();
    void RemoveDuty(int duty);
    // A temporary duty (ignored while one runs) ends by resuming the one before it.
    void StartTemporaryDuty(int duty, int compartment_id);
    void EndTemporaryDuty();

    // Puts the member into the compartment (out of any other first); it is also the target.
    void PlaceIn(Compartment* compartment);
    // Called by the compartment's AddCrew and RemoveCrew.
    void EnterCompartment(Compartment* compartment);
    void LeaveCompartment();
    // The target becomes the compartment with that id reachable from the current one (-1: the
    // current target id), or the current compartment when there is none.
    void SetTarget(int id);
    // As SetTarget, the target being the compartment holding the ship system.
    void SetTargetBySystem(int system_index);
    // One step along the links toward the target, when the next compartment takes the member.
    void StepTowardTarget();
    // Moves to the neighbour in better condition than the current compartment, if any.
    void MoveToBestNeighbour();
    // The compartment's value (the ship condition); at 4 (evacuate) one step toward the target.
    // 0 for a member who is not present or nowhere.
    int EvacuateStep();

    // Empties the slot (the caller takes the member out of its compartment first).
    void Vacate();
    // Dead, out of its compartment; nothing for a vacant member.
    void Die();
    void Revive();
    void Recover();
    void RestoreFully();

    // "RA/IN/RD", "RAD/RDY", "RADIATED", "INF/RDY", "INFECTED", "READY", "CLONING", "ACTIVE",
    // "DEAD" or "VACANT": the first that applies.
    const char* GetStatusText() const;
    // "NONE", "S & D", "PATROL", "REPAIR", "STRIKE", "UNKNOWN".
    const char* GetOrderKindName() const;
    // Display colours (the 2D kit's values) of the roster's columns.
    uint32_t GetConditionColour() const;
    uint32_t GetFatigueColour() const;
    uint32_t GetStatusColour() const;
    uint32_t GetDutyColour() const;
    // The first of status, condition, fatigue colour that is not green, else the duty colour.
    uint32_t GetSummaryColour() const;

    // ---- fields ----
    uint8_t Skill = 0;
    uint8_t Spare = 0;
    uint8_t EquipmentA = 0;
    uint8_t EquipmentB = 0;
    std::array<uint16_t, kCrewItemCount> Items{};
    Compartment* CompartmentPtr = nullptr;        // in memory only
    Compartment* TargetCompartmentPtr = nullptr;  // in memory only
    int16_t DutyBeforePrevious = -1;
    int16_t PreviousDuty = -1;
    int16_t Duty = DUTY_NONE;
    int16_t Flags = 0;
    int16_t TeamOrderKind = 0;
    int16_t StructureId = 0;
    uint8_t HealAccumulator = 0;
    uint8_t RestAccumulator = 0;
    int8_t Condition = 0;
    int8_t Fatigue = 0;
    uint16_t HungerAccumulator = 0;
    int16_t TrainingAccumulator = 0;
    int16_t CompartmentId = -1;
    int16_t TargetCompartmentId = -1;
    int16_t CrewIndex = 0;
    int16_t RecoveryPoints = 0;

protected:
    // The base part of the saved form, which derived classes write after their own fields.
    void WriteBase(plat::ByteWriter& out) const;
    bool ReadBase(plat::ByteReader& in);
    void ClearHistory() { DutyBeforePrevious = PreviousDuty = -1; }
    // A duty with an empty history and the compartment of that id as the target (SetTarget).
    void AssignTo(int duty, int compartment_id) {
        Duty = static_cast<int16_t>(duty);
        ClearHistory();
        SetTarget(compartment_id);
    }
    // Out of the current compartment into another one.
    void MoveTo(Compartment* next);

private:
    // The base fields in file order, for a FieldBlockReader, FieldBlockWriter or FieldCounter.
    template <class IO, class Self>
    static void BaseFields(IO& io, Self& m);
    void CheckBaseSize() const;
};
