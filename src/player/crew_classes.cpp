#include "player/crew_classes.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/random.h"
#include "platform/bytes.h"
#include "player/compartment.h"
#include "player/pl_system.h"
#include "player/player.h"

namespace {

// The result runs from 0 to n - 1, so it can index a list of n entries directly; callers rule out
// an empty list first.
int draw(int n) { return kvl::rand_below(n); }
// A real in [0, 1] of the game's generator.
double unit() { return kvl::rand() / 32767.0; }

// Counts are assigned, not added: an item listed again replaces its earlier count, and items not
// listed keep theirs.
void set_items(std::array<uint16_t, kCrewItemCount>& items, std::initializer_list<std::pair<int, int>> list) {
    for (const auto& [item, count] : list) items[static_cast<size_t>(item)] = static_cast<uint16_t>(count);
}

// Entry i of a home list, -1 after the last.
template <size_t N>
int home(const int (&list)[N], int i) {
    return i >= 0 && i < static_cast<int>(N) ? list[i] : -1;
}

// Compartment ids in order of preference. Entry 0 is the usual quarters, which
// MarineMember::AssignDuty takes as its target for DUTY_NONE, so reordering a marine list also
// moves its off-duty place.
constexpr int kOfficerHomes[] = {15, 9, 11, 10, 12, 57, 58};
constexpr int kCrewHomes[] = {11, 9, 10, 12, 57, 58, 15};  // pilots, system and flight engineers
constexpr int kMedicHomes[] = {9, 11, 10, 12, 57, 58, 15};
constexpr int kMarineAHomes[] = {10, 12, 57, 58, 9, 11, 15};
constexpr int kMarineBHomes[] = {12, 10, 57, 58, 9, 11, 15};
constexpr int kGuestHomes[] = {9, 11, 10, 12, 57, 58, 15};
constexpr int kPrisonerHomes[] = {19};

constexpr int kQuartersOfficers = 15, kQuartersPersonnel1 = 9, kQuartersPersonnel2 = 11;
constexpr int kBridge = 3, kOperations = 6, kEngineering = 30, kFlightDeck = 32, kShuttleBay = 53,
              kTroopBay = 54, kDetentionHold = 19;

// Whether the whole form is there; a short form fails the reader and changes nothing.
bool form_fits(plat::ByteReader& in, size_t size) {
    // Readers call this before touching a field, because they read straight into the members and
    // could otherwise stop with a half-loaded record.
    if (in.has(size)) return true;
    in.fail();
    return false;
}

}  // namespace

// ---------------------------------------------------------------- officers

void OfficerMember::OfficerInit(int crew_index) {
    CrewMember::Init(crew_index);
    Reserved = 0;
    // Skill starts at 15 to 25. BaseSkill keeps the drawn value so that FinishClone can put it
    // back later.
    Skill = BaseSkill = static_cast<uint8_t>(15 + draw(11));
    set_items(Items, {{26, 2}, {309, 1}, {292, 1}, {298, 2}});
}

void OfficerMember::Init(int crew_index) { OfficerInit(crew_index); }

// A PostCompartment of -1 means the officer has no post of its own; on-station duty then goes to
// CrewMember like any other code.
void OfficerMember::AssignDuty(int duty) {
    if (duty == DUTY_ON_STATION && PostCompartment != -1) AssignTo(duty, PostCompartment);
    else if (duty == DUTY_NONE) AssignTo(duty, kQuartersOfficers);
    else CrewMember::AssignDuty(duty);
}

void OfficerMember::WriteOfficer(plat::ByteWriter& out) const {
    out.u8(BaseSkill);
    out.u8(Reserved);
}

void OfficerMember::ReadOfficer(plat::ByteReader& in) {
    BaseSkill = in.u8();
    Reserved = in.u8();
}

// The class's own bytes come before the base record. Read must take them in the same order, and a
// new field has to be added to both sides and to the save size.
void OfficerMember::Write(plat::ByteWriter& out) const {
    WriteOfficer(out);
    WriteBase(out);
}

bool OfficerMember::Read(plat::ByteReader& in) {
    if (!form_fits(in, kOfficerSaveSize)) return false;
    ReadOfficer(in);
    return ReadBase(in);
}

// Cloning runs through these events: 2 starts it, 3 suspends it, 4 resumes it and 5 advances it
// one step. The result is 1 only for the step that finishes the clone; other kinds go to
// CrewMember.
int OfficerMember::OnEvent(int kind) {
    switch (kind) {
    case 2:
        // The flags are replaced as a whole, so whatever else was set on the member is dropped
        // here.
        Flags = CREW_DEAD | CREW_CLONING;
        HealAccumulator = 0;
        Duty = DUTY_MEDIBAY;
        return 0;
    case 3:
        ClearFlag(CREW_CLONING);
        SetFlag(CREW_CLONE_SUSPENDED);
        return 0;
    case 4:
        ClearFlag(CREW_CLONE_SUSPENDED);
        SetFlag(CREW_CLONING);
        return 0;
    case 5:
        if (!(Flags & CREW_CLONING)) return 0;
        // Every second step adds 15 to the condition. From 0 the seventh gain gives 105, so the
        // clone is finished on the fourteenth step. A gain from 99 gives 114, which still fits the
        // int8 field.
        if (++HealAccumulator >= 2) {
            HealAccumulator = static_cast<uint8_t>(HealAccumulator - 2);
            Condition = static_cast<int8_t>(Condition + 15);
        }
        if (Condition < 100) return 0;
        FinishClone();
        return 1;
    default:
        return CrewMember::OnEvent(kind);
    }
}

int OfficerMember::PreferredCompartment(int i) const { return home(kOfficerHomes, i); }

void OfficerMember::FinishClone() {
    // The member is made anew outside any compartment: no crew list may keep it.
    if (CompartmentPtr) CompartmentPtr->RemoveCrew(this);
    // The base Init is called by name so that OfficerInit does not run again: that would draw a
    // new BaseSkill and hand out a new kit. Skill and Duty are set afterwards so that they stand
    // over what Init leaves.
    CrewMember::Init(CrewIndex);
    Skill = BaseSkill;
    Duty = DUTY_MEDIBAY;
    ClearHistory();
}

const char* ChiefEngineerOfficer::GetName() const { return "Tamsin Orlov"; }
const char* FirstOfficer::GetName() const { return "Idris Vane"; }
const char* CommsOfficer::GetName() const { return "Nell Okafor"; }
const char* NavigationOfficer::GetName() const { return "Ruben Sato"; }
const char* CombatOfficer::GetName() const { return "Harriet Kade"; }
const char* MedicalOfficer::GetName() const { return "Ilse Marrow"; }
const char* ResearchOfficer::GetName() const { return "Caspian Hale"; }
const char* TacticalOfficer::GetName() const { return "Dorian Pike"; }

void EmptyOfficer::Init(int crew_index) {
    OfficerInit(crew_index);
    Die();
}

// ---------------------------------------------------------------- pilots and the commander

void PilotMember::PilotInit(int crew_index) {
    // Both ratings start at 5 to 15, each with a base copy that FinishClone returns to.
    RatingDF = BaseRatingDF = static_cast<uint8_t>(5 + draw(11));
    RatingBA = BaseRatingBA = static_cast<uint8_t>(5 + draw(11));
    CountCM = 0;
    CountCK = 0;
    OfficerInit(crew_index);
}

void PilotMember::Init(int crew_index) { PilotInit(crew_index); }

// The seat codes map onto sixteen successive craft compartments: 745 - 686 = 59, the first
// fighter's. The co-pilot offset is larger by 16, so a co-pilot code 16 above a pilot code leads
// to the same compartment. On-station and off-duty codes are caught here, so the officer rules for
// them do not apply to pilots.
void PilotMember::AssignDuty(int duty) {
    if (duty == DUTY_ON_STATION) AssignTo(duty, kFlightDeck);
    else if (duty >= DUTY_FC_PILOT && duty < DUTY_FC_PILOT + 16) AssignTo(duty, duty - 686);
    else if (duty >= DUTY_FC_COPILOT && duty < DUTY_FC_COPILOT + 16) AssignTo(duty, duty - 702);
    else if (duty == DUTY_NONE) AssignTo(duty, kQuartersPersonnel2);
    else OfficerMember::AssignDuty(duty);
}

void PilotMember::Write(plat::ByteWriter& out) const {
    out.u8(RatingDF);
    out.u8(RatingBA);
    out.i16(CountCM);
    out.i16(CountCK);
    out.u8(BaseRatingDF);
    out.u8(BaseRatingBA);
    out.u8(PilotSpare);
    OfficerMember::Write(out);
}

bool PilotMember::Read(plat::ByteReader& in) {
    // The pilot's own length is checked first, so a form too short for the officer part also
    // leaves the ratings and counts unchanged.
    if (!form_fits(in, kPilotSaveSize)) return false;
    RatingDF = in.u8();
    RatingBA = in.u8();
    CountCM = in.i16();
    CountCK = in.i16();
    BaseRatingDF = in.u8();
    BaseRatingBA = in.u8();
    PilotSpare = in.u8();
    return OfficerMember::Read(in);
}

int PilotMember::PreferredCompartment(int i) const { return home(kCrewHomes, i); }

void PilotMember::Restore() {
    // Only the current ratings are raised; the base copies stay, so a later clone falls back to
    // those.
    RatingDF = RatingBA = 100;
    RestoreFully();
}

void PilotMember::FinishClone() {
    RatingDF = BaseRatingDF;
    RatingBA = BaseRatingBA;
    OfficerMember::FinishClone();
}

const char* PilotSlotMember::GetName() const {
    static const char* const kCallSigns[] = {"SCORPION", "NIGHTWING", "HELLRAISER", "ROAMER",
                                             "LACE",     "ROGUE",     "SHADOW",     "STARFIRE"};
    // Slots outside 0 to 7 have no call sign and give an empty string.
    return Slot >= 0 && Slot < 8 ? kCallSigns[Slot] : "";
}

void EmptyPilot::Init(int crew_index) {
    PilotInit(crew_index);
    Die();
}

void CommanderMember::Init(int crew_index) {
    PilotInit(crew_index);
    Items[310] = 1;
}

// Codes other than on-station skip PilotMember's rules and go to OfficerMember, so an off-duty
// commander goes to the officers' quarters, not to the pilots'.
void CommanderMember::AssignDuty(int duty) {
    if (duty == DUTY_ON_STATION) AssignTo(duty, kBridge);
    else OfficerMember::AssignDuty(duty);
}

// ---------------------------------------------------------------- engineers and medics

void SystemEngineer::Init(int crew_index) {
    CrewMember::Init(crew_index);
    set_items(Items, {{26, 2}, {96, 1}, {116, 1}, {128, 1}, {236, 1}});
    // Five single items are drawn from 83 up, and repeated draws pile up on the same item. A unit
    // of 0.5 gives 83 + 5 = 88; 94 comes up only when unit returns exactly 1.
    for (int i = 0; i < 5; ++i) ++Items[static_cast<size_t>(83 + static_cast<int>(unit() * 11))];
}

void SystemEngineer::AssignDuty(int duty) {
    static constexpr int kDeckCorridors[] = {1, 16, 31, 52};
    if (duty == DUTY_ON_STATION) {
        AssignTo(duty, kEngineering);
    } else if (duty == DUTY_NONE) {
        AssignTo(duty, kQuartersPersonnel2);
    } else if (duty >= 0 && duty <= kDutyLastRepair) {
        // A duty in this range is itself the index of the system to repair, and the target
        // compartment is looked up from it.
        Duty = static_cast<int16_t>(duty);
        ClearHistory();
        SetTargetBySystem(duty);
    } else if (duty >= kDutyDeconDeck1 && duty < kDutyDeconDeck1 + 4) {
        AssignTo(duty, kDeckCorridors[duty - kDutyDeconDeck1]);
    } else if (duty == 742) {
        // This duty only stores the code and clears the history; the target compartment stays as
        // it was.
        Duty = static_cast<int16_t>(duty);
        ClearHistory();
    } else {
        CrewMember::AssignDuty(duty);
    }
}

int SystemEngineer::PreferredCompartment(int i) const { return home(kCrewHomes, i); }

bool SystemEngineer::CanStayIn(const Compartment* compartment) const {
    // The compartment under repair is accepted before the base rule is asked, so that rule cannot
    // turn the engineer away from the work. A null compartment goes straight to the base rule.
    if (compartment && OnRepair() && compartment->GetId() == TargetCompartmentId) return true;
    return CrewMember::CanStayIn(compartment);
}

void SystemEngineer::SetFlag(int bits) {
    // While on repair the radiation bit is taken out of the request; other bits in the same call
    // are still set, and a radiation flag already present is not cleared.
    if (OnRepair()) bits &= ~CREW_RADIATED;
    CrewMember::SetFlag(bits);
}

void EmptySystemEngineer::Init(int crew_index) {
    SystemEngineer::Init(crew_index);
    Die();
}

void FlightEngineer::Init(int crew_index) {
    CrewMember::Init(crew_index);
    set_items(Items, {{26, 2}, {128, 1}, {236, 1}});
}

void FlightEngineer::AssignDuty(int duty) {
    if (duty == DUTY_ON_STATION) AssignTo(duty, kFlightDeck);
    else if (duty >= DUTY_FC_READYING && duty < DUTY_FC_READYING + 16) AssignTo(duty, duty - 734);
    else if (duty >= DUTY_SHUTTLE_BAY && duty < DUTY_SHUTTLE_BAY + 32) AssignTo(duty, kShuttleBay);
    else if (duty == DUTY_NONE) AssignTo(duty, kQuartersPersonnel2);
    else CrewMember::AssignDuty(duty);
}

int FlightEngineer::PreferredCompartment(int i) const { return home(kCrewHomes, i); }

void EmptyFlightEngineer::Init(int crew_index) {
    FlightEngineer::Init(crew_index);
    Die();
}

void Medic::Init(int crew_index) {
    CrewMember::Init(crew_index);
    set_items(Items, {{26, 10}, {25, 10}, {38, 10}});
}

void Medic::AssignDuty(int duty) {
    if (duty == DUTY_ON_STATION) AssignTo(duty, kCompartmentMedibay);
    else if (duty == DUTY_NONE) AssignTo(duty, kQuartersPersonnel1);
    else CrewMember::AssignDuty(duty);
}

int Medic::PreferredCompartment(int i) const { return home(kMedicHomes, i); }

// Anyone in the compartment below condition 100 can be chosen, whatever their flags. One patient
// per call gets a recovery value of 5 to 14.
void Medic::TreatPatient() {
    if (!CompartmentPtr) return;
    std::vector<CrewMember*> patients;
    for (auto* n = CompartmentPtr->Crew.Head(); n; n = n->next)
        if (n->entry->GetCondition() < 100) patients.push_back(n->entry);
    if (patients.empty()) return;
    CrewMember* patient = patients[static_cast<size_t>(draw(static_cast<int>(patients.size())))];
    patient->SetRecovery(5 + draw(10));
}

void EmptyMedic::Init(int crew_index) {
    Medic::Init(crew_index);
    Die();
}

// ---------------------------------------------------------------- marines

void MarineMember::MarineInit(int crew_index) {
    CrewMember::Init(crew_index);
    set_items(Items, {{26, 2}, {309, 1}, {292, 1}, {25, 2}, {304, 2}, {305, 2}});
    PrepCountdown = 0;
}

void MarineMember::Init(int crew_index) { MarineInit(crew_index); }

void MarineMember::AssignDuty(int duty) {
    // The duty is stored before the cases are told apart, so it holds even when no hostile
    // compartment is found; the old target is then kept.
    Duty = static_cast<int16_t>(duty);
    if (duty == DUTY_NONE) {
        SetTarget(PreferredCompartment(0));  // the quarters; the history stays
        return;
    }
    ClearHistory();
    if (duty == DUTY_ON_STATION || duty == kDutyReadyToDeploy) {
        SetTarget(kOperations);
    } else if (duty == DUTY_SEARCHING) {
        if (Compartment* c = FindCompartment(COMP_HOSTILE)) {
            // Pointer and id name the same compartment and have to change together.
            TargetCompartmentPtr = c;
            TargetCompartmentId = c->GetId();
        }
    } else if (duty == kDutyPrepForCombat) {
        SetTarget(kTroopBay);
        // Only a countdown at 0 is set to -1; one already under way is not restarted by giving the
        // order again.
        if (PrepCountdown == 0) PrepCountdown = -1;
    } else {
        CrewMember::AssignDuty(duty);
    }
}

void MarineMember::Write(plat::ByteWriter& out) const {
    out.i8(PrepCountdown);
    out.u8(GearA);
    out.u8(GearB);
    out.u8(GearC);
    out.u8(Ammunition);
    out.u8(Rations);
    WriteBase(out);
}

bool MarineMember::Read(plat::ByteReader& in) {
    if (!form_fits(in, kMarineSaveSize)) return false;
    PrepCountdown = in.i8();
    GearA = in.u8();
    GearB = in.u8();
    GearC = in.u8();
    Ammunition = in.u8();
    Rations = in.u8();
    return ReadBase(in);
}

// Event 1 reads the countdown. Event 7 takes 4 off it, but only in a compartment with the
// COMP_GEAR status, and stops at 0: 10 goes to 6, 2, then 0.
int MarineMember::OnEvent(int kind) {
    if (kind == 1) return PrepCountdown;
    if (kind == 7) {
        if (CompartmentPtr && (CompartmentPtr->Status() & COMP_GEAR))
            PrepCountdown = static_cast<int8_t>(std::max(0, PrepCountdown - 4));
        return 0;
    }
    return CrewMember::OnEvent(kind);
}

void MarineMember::Injure(int amount) {
    // The limit keeps a negative amount from adding to the gear and keeps the subtraction in wear
    // within a byte: 30 off 100 leaves 70, 30 off 20 leaves 0.
    amount = std::clamp(amount, 0, 255);
    auto wear = [amount](uint8_t& v) { v = amount >= v ? 0 : static_cast<uint8_t>(v - amount); };
    // One of seven equal cases is drawn per injury, so at most one piece suffers. Rations are lost
    // in 1 of 175 injuries (1/7 times 1/25), and a round of ammunition in 1 of 21 while there is
    // any. The member takes the full amount in every case.
    switch (draw(7)) {
    case 0:
        if (draw(25) == 0) Rations = 0;
        break;
    case 1: wear(GearA); break;
    case 2: wear(GearB); break;
    case 3: wear(EquipmentA); break;
    case 4: wear(EquipmentB); break;
    case 5: wear(GearC); break;
    default:
        if (Ammunition > 0 && draw(3) == 0) --Ammunition;
        break;
    }
    CrewMember::Injure(amount);
}

int MarineMember::Fight() {
    if (!CompartmentPtr) return 0;
    std::vector<CrewMember*> hostiles;
    // GetFlags has to be asked, not the stored flags: guests and prisoners at large get their
    // hostile bit only there.
    for (auto* n = CompartmentPtr->Crew.Head(); n; n = n->next)
        if (n->entry->GetFlags() & CREW_HOSTILE) hostiles.push_back(n->entry);
    if (hostiles.empty()) return 0;
    const int compartment_id = CompartmentId;
    CrewMember* foe = hostiles[static_cast<size_t>(draw(static_cast<int>(hostiles.size())))];
    foe->Injure(5 + draw(25));
    // A foe dead after the blow yields a prisoner one time in five. AddPrisoner answers 255 when
    // it has none to give; otherwise the new prisoner is injured by 30 to 59 and sent to
    // detention.
    if ((foe->GetFlags() & CREW_DEAD) && kvl::rand() % 5 == 0 && gamer) {
        const int taken = gamer->AddPrisoner(compartment_id);
        if (CrewMember* p = taken != 255 ? gamer->GetCrewMember(taken) : nullptr) {
            p->Injure(30 + draw(30));
            p->AssignDuty(DUTY_DETENTION);
        }
    }
    return 1;
}

// EquipmentA and EquipmentB, which Injure can also wear down, are not refilled here, nor cleared
// by Unequip.
void MarineMember::Equip() {
    SetFlag(CREW_READY);
    Rations = 1;
    GearA = GearB = GearC = 100;
    Ammunition = 10;
}

void MarineMember::Unequip() {
    ClearFlag(CREW_READY);
    Rations = GearA = GearB = GearC = Ammunition = 0;
}

void MarineA::Init(int crew_index) {
    MarineInit(crew_index);
    static constexpr int kOne[] = {307, 308, 311}, kTwo[] = {301, 302, 297};
    // One draw picks from both lists, so the items stay paired: 307 comes with two of 301, 308
    // with two of 302, 311 with two of 297.
    const int k = draw(3);
    Items[static_cast<size_t>(kOne[k])] = 1;
    Items[static_cast<size_t>(kTwo[k])] = 2;
    Items[unit() >= 0.5 ? 287 : 290] = 1;
    Items[unit() >= 0.5 ? 295 : 291] = 1;
}

int MarineA::PreferredCompartment(int i) const { return home(kMarineAHomes, i); }

void MarineB::Init(int crew_index) {
    MarineInit(crew_index);
    static constexpr int kOne[] = {303, 306}, kTwo[] = {296, 300};
    const int k = draw(2);
    Items[static_cast<size_t>(kOne[k])] = 1;
    Items[static_cast<size_t>(kTwo[k])] = 2;
    Items[unit() >= 0.5 ? 289 : 288] = 1;
    Items[static_cast<size_t>(293 + static_cast<int>(unit() * 2))] = 1;
}

int MarineB::PreferredCompartment(int i) const { return home(kMarineBHomes, i); }

void MarineC::Init(int crew_index) {
    MarineInit(crew_index);
    // These counts go over the common marine kit; its items 309, 304 and 305 are not listed and
    // remain.
    set_items(Items, {{25, 2}, {26, 2}, {292, 1}, {287, 1}, {312, 1}, {293, 1}, {299, 4}, {301, 4}});
}

void EmptyMarine::Init(int crew_index) {
    MarineInit(crew_index);
    Die();
}

// ---------------------------------------------------------------- persons

int PersonMember::Attack() {
    if (!CompartmentPtr) return 0;
    std::vector<CrewMember*> victims;
    for (auto* n = CompartmentPtr->Crew.Head(); n; n = n->next)
        if (!(n->entry->GetFlags() & CREW_HOSTILE)) victims.push_back(n->entry);
    if (victims.empty()) return 0;
    CrewMember* victim = victims[static_cast<size_t>(draw(static_cast<int>(victims.size())))];
    const int index = victim->GetCrewIndex();
    // Crew indexes 77 to 116 are the marines, who take 5 to 49; other victims take 5 to 29.
    victim->Injure(index >= 77 && index <= 116 ? 5 + draw(45) : 5 + draw(25));
    return 1;
}

int PersonMember::Sabotage() {
    // Only one call in ten goes on to do harm. The empty compartment is ruled out before the
    // second draw, which needs at least one system; the damage is 10 to 50.
    if (draw(10) != 0 || !CompartmentPtr) return 0;
    const int count = CompartmentPtr->Systems.Count();
    if (count == 0) return 0;
    SystemRecord* system = CompartmentPtr->Systems.Nth(draw(count));
    system->Damage(10 + draw(41));
    return 1;
}

int PersonMember::Wander() {
    // A member still on the way to its target is left alone; one that has arrived moves on in one
    // call of five.
    if (!CompartmentPtr || CompartmentId != TargetCompartmentId || draw(5) != 0) return 0;
    MoveToBestNeighbour();
    return 1;
}

void Guest::AssignDuty(int duty) {
    if (duty == DUTY_ON_STATION || duty == DUTY_NONE) AssignTo(duty, kQuartersPersonnel1);
    else CrewMember::AssignDuty(duty);
}

void Guest::Write(plat::ByteWriter& out) const {
    for (char c : GuestName) out.u8(static_cast<uint8_t>(c));
    WriteBase(out);
}

bool Guest::Read(plat::ByteReader& in) {
    if (!form_fits(in, kGuestSaveSize)) return false;
    // The length was checked above, so the name is copied without testing the pointer.
    const uint8_t* name = in.take(kGuestNameSize);
    std::memcpy(GuestName.data(), name, kGuestNameSize);
    return ReadBase(in);
}

int Guest::PreferredCompartment(int i) const { return home(kGuestHomes, i); }

// The hostile bit is worked out from the duty and not stored, so it goes away as soon as the guest
// is given another duty.
int Guest::GetFlags() const { return Duty == DUTY_AT_LARGE ? Flags | CREW_HOSTILE : Flags; }

void Guest::InitNamed(int crew_index, const char* name) {
    GuestName.fill(0);
    // At most kGuestNameSize - 1 characters are copied over the zeroed field, so a long name is
    // cut and still ends in a zero. A null name leaves the field empty.
    if (name) std::memcpy(GuestName.data(), name, strnlen(name, kGuestNameSize - 1));
    CrewMember::Init(crew_index);
    // Drawn after the base Init so that the guest's skill of 35 to 80 stands.
    Skill = static_cast<uint8_t>(35 + draw(46));
}

void Guest::Vacate() {
    GuestName.fill(0);
    // The five characters are copied without a terminator; the fill before supplies the zeros
    // after them.
    std::memcpy(GuestName.data(), "- - -", 5);
    CrewMember::Vacate();
}

// The name passed in is ignored, and the slot gets a fixed one before the member is marked dead.
void EmptyGuest::InitNamed(int crew_index, const char*) {
    Guest::InitNamed(crew_index, "Empty Guest");
    Die();
}

void Prisoner::AssignDuty(int duty) {
    if (duty == DUTY_ON_STATION || duty == DUTY_NONE) AssignTo(duty, kDetentionHold);
    else CrewMember::AssignDuty(duty);
}

int Prisoner::PreferredCompartment(int i) const { return home(kPrisonerHomes, i); }

// As with guests, being at large is what makes a prisoner a target for Fight and keeps him off the
// victim list of Attack.
int Prisoner::GetFlags() const { return Duty == DUTY_AT_LARGE ? Flags | CREW_HOSTILE : Flags; }

void EmptyPrisoner::Init(int crew_index) {
    CrewMember::Init(crew_index);
    Die();
}
