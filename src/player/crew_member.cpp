/*
 * Holds a crew member's condition, duty and whereabouts, and turns duties into movement. A duty
 * picks a target compartment, and each StepTowardTarget call walks at most one link toward it. The
 * place is recorded on both sides: the member keeps a pointer and an id, the compartment keeps a
 * crew list, and moves go through RemoveCrew and AddCrew so that the two agree. Targets are looked
 * up from the current compartment, so a member has to be placed before a duty can send it
 * anywhere. AssignDuty, CanStayIn and PreferredCompartment are virtual, so derived classes change
 * the outcome of the shared routines here.
 */
#include "player/crew_member.h"

#include <algorithm>

#include "core/random.h"
#include "platform/bytes.h"
#include "platform/kit2d.h"
#include "player/compartment.h"
#include "player/pl_fatal.h"

void CrewMember::Init(int crew_index) {
    Condition = 100;
    Fatigue = 0;
    // Taking rand() as 0..32767, the scaled term is 0..14 and the skill 5..19.
    Skill = static_cast<uint8_t>(5 + kvl::rand() * 15 / 32768);
    Flags = CREW_PRESENT;
    TeamOrderKind = 0;
    StructureId = 0;
    Spare = 0;
    HealAccumulator = 0;
    RestAccumulator = 0;
    HungerAccumulator = 0;
    TrainingAccumulator = 0;
    // The link is dropped without RemoveCrew, so a member still standing in a crew list must be
    // taken out before Init.
    CompartmentPtr = nullptr;
    TargetCompartmentPtr = nullptr;
    CompartmentId = -1;
    TargetCompartmentId = -1;
    ClearHistory();
    // -1 is neither DUTY_NONE nor DUTY_ON_STATION, so IsAvailable stays false until a duty is
    // assigned.
    Duty = -1;
    CrewIndex = static_cast<int16_t>(crew_index);
    EquipmentA = 100;
    EquipmentB = 100;
    RecoveryPoints = 0;
    Items.fill(0);
    Items[25] = 1;
    Items[26] = 2;
}

void CrewMember::AssignDuty(int duty) {
    Duty = static_cast<int16_t>(duty);
    ClearHistory();
    // -1 cannot serve as the marker, because SetTarget reads it as "look up the current target id
    // again".
    int target = -2;  // no entry: the target stays
    // The offsets map each code range onto consecutive cabins: pilot duties 745..760 give 59..74,
    // shuttle duties 842..857 give 75..90, and vehicle duties 883..898 give 91..106.
    if (duty >= DUTY_FC_PILOT && duty < DUTY_FC_PILOT + 16) target = duty - 686;
    else if (duty == DUTY_TRANSPORTER) target = 5;
    else if (duty >= DUTY_SHUTTLE && duty < DUTY_SHUTTLE + 16) target = duty - 767;
    else if (duty == DUTY_MEDIBAY) target = kCompartmentMedibay;
    else if (duty == DUTY_DETENTION) target = 19;
    else if (duty >= DUTY_ATV && duty < DUTY_ATV + 16) target = duty - 792;
    if (target != -2) SetTarget(target);
}

int CrewMember::OnEvent(int kind) {
    if (kind == 6 && CompartmentPtr && !CanStayIn(CompartmentPtr)) MoveToBestNeighbour();
    return 0;
}

Compartment* CrewMember::FindCompartment(int bits) {
    if (!CompartmentPtr) return nullptr;
    // The value is matched whole, not bit by bit: a combination such as 12 finds nothing.
    switch (bits) {
    case 4:
    case 16:
    case 256:
        return CompartmentPtr->FindByStatus(bits, CompartmentId);
    case 8:
        // Homes are tried in order of preference and the first reachable one wins. The loop has no
        // other bound, so an override of PreferredCompartment must return -1 after its last entry.
        for (int i = 0;; ++i) {
            const int id = PreferredCompartment(i);
            if (id == -1) return nullptr;
            if (Compartment* c = CompartmentPtr->FindById(id, CompartmentId)) return c;
        }
    case 32:
        for (int id : {kCompartmentGalley, kCompartmentMedibay})
            if (Compartment* c = CompartmentPtr->FindById(id, CompartmentId)) return c;
        return nullptr;
    default:
        return nullptr;
    }
}

int CrewMember::PreferredCompartment(int) const { return -1; }

bool CrewMember::CanStayIn(const Compartment* compartment) const {
    if (!compartment) return false;
    const int environment = compartment->Condition();
    // A member without a duty is pickier: at environment 20 it refuses, while one with a duty
    // accepts anything from 10 up.
    if (Duty == DUTY_NONE && environment < 25) return false;
    if (environment < 10) return false;
    // Strictly greater, so there must be room for one more: with capacity 4, a count of 3 passes
    // and a count of 4 does not.
    return compartment->GetCapacity() > compartment->Crew.Count();
}

void CrewMember::Injure(int amount) {
    // A negative amount becomes 0, so a wound cannot heal.
    amount = std::clamp(amount, 0, 255);
    if (Condition <= amount) {
        Die();
        return;
    }
    Condition = static_cast<int8_t>(Condition - amount);
    // Tested on the reduced condition: 70 hit by 30 leaves 40, so a fatigue of 80 rises to 110 and
    // is capped at 100.
    if (Condition <= 50) Fatigue = static_cast<int8_t>(std::min(100, Fatigue + amount));
}

// The oldest history entry falls out when a third duty comes in. The compartment id is not kept in
// the history, so a resumed duty gets its target from AssignDuty.
void CrewMember::SetDuty(int duty, int compartment_id) {
    DutyBeforePrevious = PreviousDuty;
    PreviousDuty = Duty;
    Duty = static_cast<int16_t>(duty);
    SetTarget(compartment_id);
}

void CrewMember::ResumePreviousDuty() {
    if (PreviousDuty == -1) {
        AssignDuty(DUTY_NONE);
        return;
    }
    // Copied first, because the next line overwrites PreviousDuty and AssignDuty may clear the
    // history.
    const int taken = PreviousDuty;
    PreviousDuty = DutyBeforePrevious;
    DutyBeforePrevious = -1;
    AssignDuty(taken);
}

void CrewMember::RemoveDuty(int duty) {
    // The older entry goes first; if both entries hold the duty, the shift below then brings up -1
    // and not the duty being removed.
    if (DutyBeforePrevious == duty) DutyBeforePrevious = -1;
    if (PreviousDuty == duty) {
        PreviousDuty = DutyBeforePrevious;
        DutyBeforePrevious = -1;
    }
    if (Duty != duty) return;
    if (PreviousDuty == -1) AssignDuty(DUTY_NONE);
    else ResumePreviousDuty();
}

void CrewMember::StartTemporaryDuty(int duty, int compartment_id) {
    if (Flags & CREW_TEMPORARY_DUTY) return;
    SetDuty(duty, compartment_id);
    SetFlag(CREW_TEMPORARY_DUTY);
}

void CrewMember::EndTemporaryDuty() {
    if (!(Flags & CREW_TEMPORARY_DUTY)) return;
    // Cleared before resuming, so that the resumed duty does not count as temporary and a new
    // temporary one can start.
    ClearFlag(CREW_TEMPORARY_DUTY);
    ResumePreviousDuty();
}

void CrewMember::PlaceIn(Compartment* compartment) {
    if (!compartment) return;
    // A member is in one crew list at a time.
    if (CompartmentPtr && CompartmentPtr != compartment) CompartmentPtr->RemoveCrew(this);
    // RemoveCrew has reset CompartmentPtr through LeaveCompartment by now, so this test still
    // holds after a move. It fails only for a member already here, who would otherwise be listed
    // twice.
    if (CompartmentPtr != compartment) compartment->AddCrew(this);
    CompartmentPtr = TargetCompartmentPtr = compartment;
    CompartmentId = TargetCompartmentId = compartment->GetId();
}

void CrewMember::EnterCompartment(Compartment* compartment) {
    CompartmentPtr = compartment;
    CompartmentId = compartment ? compartment->GetId() : int16_t{-1};
}

void CrewMember::LeaveCompartment() {
    CompartmentPtr = nullptr;
    CompartmentId = -1;
}

// With no current compartment the lookup is skipped and the target becomes null and -1, whatever
// id was given. Falling back to the current compartment means the member has nowhere to walk.
void CrewMember::SetTarget(int id) {
    if (id == -1) id = TargetCompartmentId;
    Compartment* target = CompartmentPtr ? CompartmentPtr->FindById(id, CompartmentId) : nullptr;
    TargetCompartmentPtr = target ? target : CompartmentPtr;
    TargetCompartmentId = TargetCompartmentPtr ? TargetCompartmentPtr->GetId() : int16_t{-1};
}

void CrewMember::SetTargetBySystem(int system_index) {
    Compartment* target = CompartmentPtr ? CompartmentPtr->FindBySystem(system_index, CompartmentId) : nullptr;
    TargetCompartmentPtr = target ? target : CompartmentPtr;
    TargetCompartmentId = TargetCompartmentPtr ? TargetCompartmentPtr->GetId() : int16_t{-1};
}

// Needs a current compartment, and next must be found beforehand, since RemoveCrew clears
// CompartmentPtr. The target is left as it was.
void CrewMember::MoveTo(Compartment* next) {
    CompartmentPtr->RemoveCrew(this);
    next->AddCrew(this);
}

void CrewMember::StepTowardTarget() {
    if (!CompartmentPtr || TargetCompartmentId == -1 || CompartmentId == TargetCompartmentId) return;
    Compartment* next = CompartmentPtr->NextHopTo(TargetCompartmentId, CompartmentId);
    // A refused hop leaves the member where it is; the next call tries again.
    if (next && CanStayIn(next)) MoveTo(next);
}

void CrewMember::MoveToBestNeighbour() {
    if (!CompartmentPtr) return;
    if (Compartment* next = CompartmentPtr->BestNeighbour()) MoveTo(next);
}

int CrewMember::EvacuateStep() {
    if (!IsPresent() || !CompartmentPtr) return 0;
    // Read before the step, so the result describes the compartment the member started in.
    const int value = CompartmentPtr->Value();
    if (value == 4) StepTowardTarget();
    return value;
}

// Items and CrewIndex stay as they are; Init resets them when the slot is filled again.
void CrewMember::Vacate() {
    Condition = 0;
    Fatigue = 0;
    Skill = 0;
    Flags = CREW_VACANT;
    ClearHistory();
    Duty = DUTY_NONE;
    CompartmentPtr = TargetCompartmentPtr = nullptr;
    CompartmentId = TargetCompartmentId = -1;
}

void CrewMember::Die() {
    // Keeps an empty slot from turning into a dead member.
    if (Flags & CREW_VACANT) return;
    Condition = 0;
    Fatigue = 100;
    // Replaces the whole word, so infection, readiness, cloning and a running temporary duty end
    // here too.
    Flags = CREW_DEAD;
    ClearHistory();
    Duty = DUTY_NONE;
    if (CompartmentPtr) CompartmentPtr->RemoveCrew(this);
}

void CrewMember::Revive() {
    if (Condition > 0) Condition = 100;
    Fatigue = 0;
    Skill = static_cast<uint8_t>(5 + kvl::rand() * 15 / 32768);
    Flags = CREW_PRESENT;
    HealAccumulator = 0;
    RestAccumulator = 0;
    HungerAccumulator = 0;
}

void CrewMember::Recover() {
    Condition = 100;
    HealAccumulator = 0;
    RestAccumulator = 0;
    ClearHistory();
    if (Flags & CREW_DEAD) {
        Flags = static_cast<int16_t>((Flags & ~CREW_DEAD) | CREW_PRESENT);
        // Die took the member out of its compartment, so no target can be found until it is placed
        // again.
        AssignDuty(DUTY_NONE);
    } else {
        AssignDuty(DUTY_ON_STATION);
    }
}

void CrewMember::RestoreFully() {
    Condition = 100;
    Fatigue = 0;
    Skill = 100;
    if (Flags & CREW_DEAD) {
        ClearFlag(CREW_DEAD);
        SetFlag(CREW_PRESENT);
        Duty = DUTY_NONE;
    }
    ClearFlag(CREW_INFECTED | CREW_CLONING | CREW_CLONE_SUSPENDED);
}

// Combinations are tested before single flags. Infected and radiated without ready shows only
// "RADIATED".
const char* CrewMember::GetStatusText() const {
    const bool infected = Flags & CREW_INFECTED, radiated = Flags & CREW_RADIATED, ready = Flags & CREW_READY;
    if (infected && radiated && ready) return "RA/IN/RD";
    if (radiated && ready) return "RAD/RDY";
    if (radiated) return "RADIATED";
    if (infected && ready) return "INF/RDY";
    if (infected) return "INFECTED";
    if (ready) return "READY";
    if (Flags & (CREW_CLONING | CREW_CLONE_SUSPENDED)) return "CLONING";
    if (Flags & CREW_PRESENT) return "ACTIVE";
    if (Flags & CREW_DEAD) return "DEAD";
    return "VACANT";
}

const char* CrewMember::GetOrderKindName() const {
    static const char* const kNames[] = {"NONE", "S & D", "PATROL", "REPAIR", "STRIKE"};
    return TeamOrderKind >= 0 && TeamOrderKind < 5 ? kNames[TeamOrderKind] : "UNKNOWN";
}

namespace {
uint32_t rgb(int r, int g, int b) { return plat::kit2d().colour_from_rgb(r, g, b); }
uint32_t green() { return rgb(85, 255, 85); }
}  // namespace

// Green from 90, yellow 15..89, red below 15.
uint32_t CrewMember::GetConditionColour() const {
    if (Condition > 89) return green();
    return Condition > 14 ? rgb(255, 255, 0) : rgb(255, 0, 0);
}

// The scale runs the other way: green up to 10, yellow 11..85, red from 86.
uint32_t CrewMember::GetFatigueColour() const {
    if (Fatigue < 11) return green();
    return Fatigue < 86 ? rgb(255, 255, 0) : rgb(255, 0, 0);
}

uint32_t CrewMember::GetStatusColour() const {
    if (Flags == CREW_VACANT) return rgb(170, 170, 170);
    // Tested before CREW_DEAD, so a member carrying both flags shows as cloning.
    if (Flags & (CREW_CLONING | CREW_CLONE_SUSPENDED)) return rgb(255, 210, 185);
    if (Flags & CREW_DEAD) return rgb(85, 85, 85);
    if (Flags & (CREW_INFECTED | CREW_RADIATED)) return rgb(255, 115, 0);
    return green();
}

uint32_t CrewMember::GetDutyColour() const {
    if (Duty == DUTY_NONE) return green();
    return Duty == DUTY_MEDIBAY ? rgb(255, 255, 0) : rgb(85, 255, 255);
}

uint32_t CrewMember::GetSummaryColour() const {
    const uint32_t g = green();
    // Order decides, not severity: with a green status, condition 60 and fatigue 90, the yellow of
    // the condition wins over the red of the fatigue. The comparison relies on the three getters
    // sharing green().
    for (uint32_t c : {GetStatusColour(), GetConditionColour(), GetFatigueColour()})
        if (c != g) return c;
    return GetDutyColour();
}

template <class IO, class Self>
void CrewMember::BaseFields(IO& io, Self& m) {
    io.num(m.Skill);
    io.num(m.Spare);
    io.num(m.CompartmentId);
    io.num(m.TargetCompartmentId);
    io.num(m.DutyBeforePrevious);
    io.num(m.PreviousDuty);
    io.num(m.Duty);
    io.num(m.Flags);
    io.num(m.TeamOrderKind);
    io.num(m.StructureId);
    io.num(m.Condition);
    io.num(m.Fatigue);
    io.num(m.HealAccumulator);
    io.num(m.RestAccumulator);
    io.num(m.HungerAccumulator);
    io.num(m.TrainingAccumulator);
    io.num(m.CrewIndex);
    io.nums(m.Items);
}

// The base fields fill exactly the stated size, so they are read from one checked block.
void CrewMember::CheckBaseSize() const {
    // Counted once, on the first call; the size depends on the field types and not on the member,
    // so one result serves them all.
    static const bool fits = [this] {
        plat::FieldCounter count;
        BaseFields(count, *this);
        return count.n == kCrewMemberSaveSize;
    }();
    if (!fits) throw assertion_failed_error("crew member fields fill their saved size");
}

void CrewMember::WriteBase(plat::ByteWriter& out) const {
    CheckBaseSize();
    const size_t at = out.size();
    out.data().resize(at + kCrewMemberSaveSize);
    // The pointer is taken after resize, which may move the buffer; at skips what a derived class
    // has already written.
    plat::FieldBlockWriter w{out.data().data() + at};
    BaseFields(w, *this);
}

bool CrewMember::ReadBase(plat::ByteReader& in) {
    CheckBaseSize();
    const uint8_t* block = in.take(kCrewMemberSaveSize);
    // Tested before a field is touched, so a short reader leaves the base fields as they were.
    if (!block) return false;
    plat::FieldBlockReader r{block};
    BaseFields(r, *this);
    // The ids are loaded but the pointers are not. Rebind them before calling SetTarget, which
    // would otherwise overwrite the loaded target id with -1.
    CompartmentPtr = TargetCompartmentPtr = nullptr;
    return true;
}
