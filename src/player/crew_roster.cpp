// The crew roster of the player record: the 247 member objects, the CrewIndex map, group counts,
// per-index operations, display names, filling and emptying guest, prisoner and intruder slots,
// and the searches for crew seats in craft.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <strings.h>

#include "player/assetmgr.h"
#include "player/crew_classes.h"
#include "player/crew_query.h"
#include "player/player.h"

namespace {

// Builds the crew of a player record from its ship's asset class, then looks up, counts, names,
// moves, adds and removes members. Two numberings run through it: a CrewIndex of 0 to 236, which
// most PlayerRecord methods take, and a roster slot of 0 to 246, which also covers ten reserve
// engineers. GetCrewMember converts the first into the second and gives null outside its range,
// and most methods rely on that for bad input. Seat searches go by duties, remembered ones
// included, while place is kept by the compartments' crew lists. The free functions at the end
// answer for the global player by roster slot.
constexpr int kNobody = 255;
// These ten sit in roster slots 37 to 46, between the system and flight engineers, and have no
// CrewIndex.
constexpr int kReserveEngineers = 10;
constexpr int kFirstGuest = 117, kFirstPrisoner = 157, kFirstIntruder = 197, kLastIndex = 236;
constexpr int kGroupOfForty = 40;
constexpr int kBaseLocation = 1000;

// Roster slot of a CrewIndex 0..236.
constexpr size_t slot_of(int index) {
    // Indexes up to 36 equal their slot and later ones skip the reserves: 37 is slot 47, and 236
    // is slot 246, the last one.
    return static_cast<size_t>(index < 37 ? index : index + kReserveEngineers);
}

template <class T>
std::unique_ptr<CrewMember> make_member() {
    // The nothrow form returns null when memory runs out, which is then reported as the program's
    // own exception instead of bad_alloc.
    std::unique_ptr<CrewMember> m(new (std::nothrow) T);
    if (!m) throw alloc_failed_error("pl_idx", __LINE__);
    return m;
}

using Factory = std::unique_ptr<CrewMember> (*)();

// Out of its compartment's crew list, when it is in one.
void leave_compartment(CrewMember& m) {
    if (Compartment* c = m.GetCompartment()) c->RemoveCrew(&m);
}

// The record's asset class (the cached one, else looked up by its model), or null.
const ::AssetClass* asset_class_of(const PlayerRecord& pr) {
    return pr.AssetClassCache ? pr.AssetClassCache : asset_manager().FindByModel(pr.AssetModel);
}

// Whether any of the member's duty and its two remembered ones is the code.
bool holds_duty(const CrewMember& m, int duty) {
    return m.Duty == duty || m.PreviousDuty == duty || m.DutyBeforePrevious == duty;
}

}  // namespace

// Replaces every member object, so any CrewMember pointer kept from before is invalid afterwards.
// Without an asset class all capacities are 0, which leaves the commander, the reserve engineers
// and the intruders as the only members that are not of an Empty type.
void PlayerRecord::CreateCrew() {
    const ::AssetClass* cls = GetAssetClass();
    auto capacity = [cls](int type) { return cls ? static_cast<int>(cls->CrewComplement(type).capacity) : 0; };
    // Compartments list members by plain pointer, so the old ones must leave their lists before
    // put destroys them.
    for (auto& m : Crew)
        if (m) leave_compartment(*m);
    auto put = [this](size_t slot, Factory f) { Crew[slot] = f(); };

    put(kCrewOfficers, make_member<CommanderMember>);
    static constexpr Factory kOfficers[kOfficerPostCount] = {
        make_member<ChiefEngineerOfficer>, make_member<FirstOfficer>,  make_member<CommsOfficer>,
        make_member<NavigationOfficer>,    make_member<CombatOfficer>, make_member<MedicalOfficer>,
        make_member<ResearchOfficer>,      make_member<TacticalOfficer>};
    static constexpr Factory kPilots[8] = {make_member<Pilot1>, make_member<Pilot2>, make_member<Pilot3>,
                                           make_member<Pilot4>, make_member<Pilot5>, make_member<Pilot6>,
                                           make_member<Pilot7>, make_member<Pilot8>};
    std::array<bool, 8> officer{}, pilot{};
    if (cls) {
        // The lists only set marks, so their order and duplicates do not matter, and numbers
        // outside the tables are ignored. Post 0 is the chief engineer, who goes to slot 1 behind
        // the commander.
        for (int32_t post : cls->OfficerList())
            if (post >= 0 && post < kOfficerPostCount) officer[static_cast<size_t>(post)] = true;
        for (int32_t k : cls->PilotCallsigns())
            if (k >= 0 && k < 8) pilot[static_cast<size_t>(k)] = true;
    }
    for (size_t i = 0; i < 8; ++i) {
        put(kCrewOfficers + 1 + i, officer[i] ? kOfficers[i] : make_member<EmptyOfficer>);
        put(kCrewPilots + i, pilot[i] ? kPilots[i] : make_member<EmptyPilot>);
    }
    const int engineers = capacity(kCrewSyseng);
    // The first 20 follow the ship's capacity; the ten reserves after them are real engineers on
    // every ship.
    for (int i = 0; i < 20 + kReserveEngineers; ++i)
        put(kCrewSystemEngineers + static_cast<size_t>(i),
            i < engineers || i >= 20 ? make_member<SystemEngineer> : make_member<EmptySystemEngineer>);
    const int flight_engineers = capacity(kCrewFlteng), medics = capacity(kCrewMedic);
    for (int i = 0; i < 20; ++i) {
        put(kCrewFlightEngineers + static_cast<size_t>(i),
            i < flight_engineers ? make_member<FlightEngineer> : make_member<EmptyFlightEngineer>);
        put(kCrewMedics + static_cast<size_t>(i), i < medics ? make_member<Medic> : make_member<EmptyMedic>);
    }
    const int marines = capacity(kCrewMarine), guests = capacity(kCrewGuest), prisoners = capacity(kCrewPrisoner);
    for (int i = 0; i < kGroupOfForty; ++i) {
        const size_t at = static_cast<size_t>(i);
        // Half the marines are of type A, a quarter B and the rest C, with integer division. Of 40
        // that makes 20, 10 and 10; of 10 it makes 5, 2 and 3, as 10 * 3 / 4 is 7.
        put(kCrewMarines + at, i >= marines             ? make_member<EmptyMarine>
                               : i < marines / 2         ? make_member<MarineA>
                               : i < marines * 3 / 4     ? make_member<MarineB>
                                                         : make_member<MarineC>);
        put(kCrewGuests + at, i < guests ? make_member<Guest> : make_member<EmptyGuest>);
        put(kCrewPrisoners + at, i < prisoners ? make_member<Prisoner> : make_member<EmptyPrisoner>);
        // Intruder slots do not depend on the class's capacity; all 40 are made ready for
        // AddIntruder.
        put(kCrewIntruders + at, make_member<Intruder>);
    }
}

// Takes a CrewIndex, not a roster slot. The null for anything outside 0 to 236 includes 255, so a
// failed search can be passed straight in.
CrewMember* PlayerRecord::GetCrewMember(int index) const {
    return index >= 0 && index <= kLastIndex ? Crew[slot_of(index)].get() : nullptr;
}

// Resolves the answer of a seat search: a pilot slot 0 to 7, 253 for the commander, and null for
// an empty seat.
CrewMember* PlayerRecord::GetCrewSlot(int slot) const {
    if (slot >= 0 && slot < 8) return GetCrewMember(kCrewPilots + slot);
    return slot == kSeatPlayer ? GetCrewMember(0) : nullptr;
}

// The starts ascend, so the last one not above the index wins: 60 gives 57. The commander and the
// officers, 0 to 8, share the start 0.
int PlayerRecord::GroupFirstIndex(int index) {
    static constexpr int kStarts[] = {9, 17, 37, 57, 77, 117, 157};
    int first = 0;
    for (int start : kStarts)
        if (index >= start) first = start;
    return first;
}

namespace {
// Both bounds are included, and the commander is therefore part of CountOfficers.
int count_present(const PlayerRecord& pr, int first, int last) {
    int n = 0;
    for (int i = first; i <= last; ++i)
        if (const CrewMember* m = pr.GetCrewMember(i); m && m->IsPresent()) ++n;
    return n;
}
}  // namespace

int PlayerRecord::CountOfficers() const { return count_present(*this, 0, 8); }
int PlayerRecord::CountPilots() const { return count_present(*this, 9, 16); }
int PlayerRecord::CountSystemEngineers() const { return count_present(*this, 17, 36); }
int PlayerRecord::CountFlightEngineers() const { return count_present(*this, 37, 56); }
int PlayerRecord::CountMedics() const { return count_present(*this, 57, 76); }
int PlayerRecord::CountMarines() const { return count_present(*this, 77, 116); }
int PlayerRecord::CountGuests() const { return count_present(*this, 117, 156); }
int PlayerRecord::CountPrisoners() const { return count_present(*this, 157, 196); }

int PlayerRecord::FindTemporaryDuty(int n) const {
    for (int i = 0; i <= kLastIndex; ++i) {
        const CrewMember* m = GetCrewMember(i);
        // The countdown stands last in the condition, so n drops only for members that match; n =
        // 0 asks for the first one.
        if (m && m->IsPresent() && (m->GetFlags() & CREW_TEMPORARY_DUTY) && n-- == 0) return i;
    }
    return kNobody;
}

int PlayerRecord::CountTemporaryDuty() const {
    // Asks for match 0, 1, 2 and so on until there is none, and the first n that fails is the
    // count. Each call scans the crew from the start again.
    int n = 0;
    while (FindTemporaryDuty(n) != kNobody) ++n;
    return n;
}

// Vacant and dead members are refused before the compartments are asked, and without a compartment
// list nobody counts as aboard.
bool PlayerRecord::IsAboard(int index) const {
    const CrewMember* m = GetCrewMember(index);
    if (!m || (m->GetFlags() & (CREW_VACANT | CREW_DEAD))) return false;
    Compartment* bridge = Compartments ? Compartments->Nth(3) : nullptr;
    return bridge && bridge->FindByCrew(index, -1) != nullptr;
}

int PlayerRecord::GetCrewFlags(int index) const {
    const CrewMember* m = GetCrewMember(index);
    // An index without a member reads as a vacant slot, so callers need no separate null test.
    return m ? m->GetFlags() : CREW_VACANT;
}

int PlayerRecord::GetCrewDuty(int index) const {
    const CrewMember* m = GetCrewMember(index);
    return m ? m->GetDuty() : DUTY_NONE;
}

void PlayerRecord::SetCrewDuty(int index, int duty) {
    if (CrewMember* m = GetCrewMember(index)) m->AssignDuty(duty);
}

void PlayerRecord::ClearCrewDuty(int index) { SetCrewDuty(index, DUTY_NONE); }

void PlayerRecord::SetCrewFlag(int index, int bits) {
    if (CrewMember* m = GetCrewMember(index)) m->SetFlag(bits);
}

void PlayerRecord::InjureCrew(int index, int amount) {
    if (CrewMember* m = GetCrewMember(index)) m->Injure(amount);
}

void PlayerRecord::KillCrew(int index) {
    CrewMember* m = GetCrewMember(index);
    if (!m) return;
    m->Die();
    // The commander's death also ends the career: with Status 2, IsCareerActive returns 0.
    if (index == 0) Status = 2;
}

void PlayerRecord::TreatCrew(int index) {
    if (CrewMember* m = GetCrewMember(index)) m->SetRecovery(25);
}

void PlayerRecord::CureCrew(int index) {
    if (CrewMember* m = GetCrewMember(index)) m->CureInfection();
}

uint32_t PlayerRecord::CrewSummaryColour(int index) const {
    const CrewMember* m = GetCrewMember(index);
    return m ? m->GetSummaryColour() : 0;
}

const char* PlayerRecord::CrewName(int index) const {
    // Guest names and numbered names share this one buffer, so the next such call overwrites the
    // text. A caller that needs two names at once must copy the first.
    static char buffer[64];
    struct Group {
        int first;
        const char* format;
    };
    // The firsts must ascend, since the last one reached is used. Index 80 falls under 77 and
    // gives MARINE #4. The guest entry has no format because guests return before the table is
    // searched.
    static constexpr Group kNumbered[] = {{17, "SYSTEM ENG. #%d"}, {37, "FLIGHT ENG. #%d"}, {57, "MEDIC #%d"},
                                          {77, "MARINE #%d"},      {117, nullptr},          {157, "PRISONER #%d"},
                                          {197, "INTRUDER #%d"}};
    if (index == 0) return Name.c_str();
    if (index >= 1 && index <= 16) {
        const auto* officer = dynamic_cast<const OfficerMember*>(GetCrewMember(index));
        return officer ? officer->GetName() : "";
    }
    if (index >= kFirstGuest && index < kFirstPrisoner) {
        const auto* guest = dynamic_cast<const Guest*>(GetCrewMember(index));
        if (!guest) return "";
        // The stored name may fill its array without a terminator, so the length is bounded.
        // kGuestNameSize must stay below the 64 bytes of the buffer to leave room for the zero.
        const size_t n = strnlen(guest->GuestName.data(), kGuestNameSize);
        std::memcpy(buffer, guest->GuestName.data(), n);
        buffer[n] = '\0';
        return buffer;
    }
    const Group* group = nullptr;
    for (const Group& g : kNumbered)
        if (index >= g.first) group = &g;
    if (!group) return "";
    std::snprintf(buffer, sizeof buffer, group->format, index - group->first + 1);
    return buffer;
}

namespace {

// CrewIndex of the first slot of the 40 from `first` that the ship's class staffs: a vacant one,
// else a dead one; 255 when every such slot holds a living person.
int free_slot(const PlayerRecord& pr, int first) {
    // The flag loop is the outer one, so a dead person's slot is reused only if no staffed slot is
    // vacant. With 118 dead and 150 vacant, the answer is 150.
    for (int flag : {CREW_VACANT, CREW_DEAD})
        for (int i = first; i < first + kGroupOfForty; ++i) {
            const CrewMember* m = pr.GetCrewMember(i);
            if (m && m->IsStaffed() && (m->GetFlags() & flag)) return i;
        }
    return kNobody;
}

// Where a new guest, prisoner or intruder goes: a base (on the planet, duty 859 at that
// structure) or the compartment at that position of the list.
void place_new_person(CompartmentList* list, CrewMember& m, int location, int duty_aboard) {
    // Numbers above 1000 are structures and anything else is a position in the compartment list.
    // At a base duty_aboard is not used, so even an intruder gets DUTY_AT_BASE there.
    if (location > kBaseLocation) {
        if (list) m.PlaceIn(list->Nth(kCompartmentPlanet));
        m.AssignDuty(DUTY_AT_BASE);
        m.SetStructure(location);
        return;
    }
    if (list) m.PlaceIn(list->Nth(location));
    m.AssignDuty(duty_aboard);
}

}  // namespace

int PlayerRecord::AddGuest(const char* name, int location) {
    const int index = free_slot(*this, kFirstGuest);
    // When no slot is free the index is 255, which gives a null member, and the cast of null stays
    // null. One test thus covers both a full group and a slot that holds no Guest.
    auto* guest = dynamic_cast<Guest*>(GetCrewMember(index));
    if (!guest) return kNobody;
    guest->InitNamed(index, name);
    place_new_person(Compartments.get(), *guest, location, DUTY_NONE);
    return index;
}

int PlayerRecord::AddPrisoner(int location) {
    const int index = free_slot(*this, kFirstPrisoner);
    CrewMember* m = GetCrewMember(index);
    if (!m) return kNobody;
    m->Init(index);
    place_new_person(Compartments.get(), *m, location, DUTY_NONE);
    return index;
}

// Works as AddPrisoner does, except that a newcomer aboard the ship gets DUTY_AT_LARGE instead of
// no duty.
int PlayerRecord::AddIntruder(int location) {
    const int index = free_slot(*this, kFirstIntruder);
    CrewMember* m = GetCrewMember(index);
    if (!m) return kNobody;
    m->Init(index);
    place_new_person(Compartments.get(), *m, location, DUTY_AT_LARGE);
    return index;
}

void PlayerRecord::VacateCrewSlot(int index) {
    // Indexes below 37, which are the commander, officers, pilots and system engineers, are
    // refused without a message.
    CrewMember* m = index >= 37 ? GetCrewMember(index) : nullptr;
    if (!m) return;
    // Leaves the crew list before the slot is emptied, so that no compartment goes on listing a
    // vacant member.
    leave_compartment(*m);
    m->Vacate();
}

void PlayerRecord::VacateGuest(int index) {
    auto* guest = index >= kFirstGuest && index < kFirstPrisoner ? dynamic_cast<Guest*>(GetCrewMember(index)) : nullptr;
    if (!guest) return;
    leave_compartment(*guest);
    guest->Vacate();
}

void PlayerRecord::AssignCrewToTask(int index, int task) { PlaceCrewIn(index, task); }

// A task is the id of the compartment the member is in, so this reads back what AssignCrewToTask
// set; -1 means there is no such member.
int PlayerRecord::CrewTask(int index) const {
    const CrewMember* m = GetCrewMember(index);
    return m ? m->GetCompartmentId() : -1;
}

// The duty is set even when PlaceCrewIn moved nobody, for instance because the member was already
// in that compartment. Any negative duty stands for none.
void PlayerRecord::MoveCrewToTask(int index, int task, int duty) {
    if (!GetCrewMember(index)) return;
    PlaceCrewIn(index, task);
    SetCrewDuty(index, duty < 0 ? DUTY_NONE : duty);
}

void PlayerRecord::PlaceCrewIn(int index, int compartment_id) {
    CrewMember* m = GetCrewMember(index);
    Compartment* c = m && Compartments ? Compartments->Nth(compartment_id) : nullptr;
    // c is null when the member, the list or the compartment is missing, and the member then stays
    // where it is. Returning for the same compartment also keeps its place in that crew list.
    if (!c || m->GetCompartment() == c) return;
    leave_compartment(*m);  // a member stands in one crew list at a time
    c->AddCrew(m);
}

bool PlayerRecord::GuestAboard(const char* name) const {
    if (!name) return false;
    // The wanted name is cut to kGuestNameSize - 1 characters, so a longer one is compared by its
    // beginning. Letter case does not matter, and guests who are not present are passed over.
    const std::string wanted(name, strnlen(name, kGuestNameSize - 1));
    for (int i = kFirstGuest; i < kFirstPrisoner; ++i) {
        const auto* guest = dynamic_cast<const Guest*>(GetCrewMember(i));
        if (!guest || !guest->IsPresent()) continue;
        const std::string held(guest->GuestName.data(), strnlen(guest->GuestName.data(), kGuestNameSize));
        if (strcasecmp(held.c_str(), wanted.c_str()) == 0) return true;
    }
    return false;
}

int PlayerRecord::FindShuttleSeat() const {
    const ::AssetClass* cls = asset_class_of(*this);
    const int shuttles = cls ? std::min(asset_shuttle_count(*cls), 16) : 0;
    // The number is the zero-based member asked for. The first pass takes a ready shuttle with
    // nobody in it, the second one with fewer than 20. With five people in shuttle 0 and none in
    // shuttle 1, the answer is shuttle 1.
    for (int seat : {0, 19})
        for (int s = 0; s < shuttles; ++s)
            if (Shuttles[static_cast<size_t>(s)].Status == CRAFT_READY && FindShuttleCrew(s, seat) == kNobody)
                return DUTY_SHUTTLE + s;
    return DUTY_NONE;
}

int PlayerRecord::FindAtvSeat() const {
    const ::AssetClass* cls = asset_class_of(*this);
    const int shuttles = cls ? std::min(asset_shuttle_count(*cls), 16) : 0;
    for (int s = 0; s < shuttles; ++s) {
        const ShuttleRecord& shuttle = Shuttles[static_cast<size_t>(s)];
        const int v = shuttle.LoadedVehicle;
        // A vehicle number of 16 or more has no record in GroundVehicles, so this test must come
        // before the array is read.
        if (shuttle.Status != CRAFT_READY || v >= 16) continue;
        // No member number 3 means that fewer than four are assigned. The duty returned counts by
        // vehicle, not by the shuttle carrying it.
        if (GroundVehicles[static_cast<size_t>(v)].Status == CRAFT_READY && FindAtvCrew(v, 3) == kNobody)
            return DUTY_ATV + v;
    }
    return DUTY_NONE;
}

int PlayerRecord::FindFighterSeat() const {
    const ::AssetClass* cls = asset_class_of(*this);
    const int fighters = cls ? std::min(asset_fighter_count(*cls), 16) : 0;
    for (int f = 0; f < fighters; ++f) {
        if (FlightCraft[static_cast<size_t>(f)].Status != CRAFT_READY) continue;
        // Each fighter is filled before the next is tried, pilot first. A commander in the pilot's
        // seat comes back as 253, which counts as taken.
        if (FindFcPilot(f) == kNobody) return DUTY_FC_PILOT + f;
        if (FindFcCopilot(f) == kNobody) return DUTY_FC_COPILOT + f;
    }
    return DUTY_NONE;
}

int PlayerRecord::IsCareerActive() const { return Status == 0 || Status == 1 ? 1 : 0; }

// Returns a pilot slot 0 to 7, not a CrewIndex. The pilots are tried before the commander, so a
// pilot who remembers this duty wins over a commander who holds it.
int PlayerRecord::FindFcPilot(int f) const {
    for (int k = 0; k < 8; ++k)
        if (const CrewMember* m = GetCrewMember(kCrewPilots + k); m && holds_duty(*m, DUTY_FC_PILOT + f)) return k;
    const CrewMember* commander = GetCrewMember(0);
    return commander && holds_duty(*commander, DUTY_FC_PILOT + f) ? kSeatPlayer : kNobody;
}

// Searches the eight pilots and not the commander, so the answer is a pilot slot or 255.
int PlayerRecord::FindFcCopilot(int f) const {
    for (int k = 0; k < 8; ++k)
        if (const CrewMember* m = GetCrewMember(kCrewPilots + k); m && holds_duty(*m, DUTY_FC_COPILOT + f)) return k;
    return kNobody;
}

namespace {
// The n-th member of a craft: by a duty aboard it (any of the three) or hostile in its cabin.
int find_craft_crew(const PlayerRecord& pr, int duty, int hijack_duty, int cabin, int n) {
    for (int i = 0; i <= kLastIndex; ++i) {
        const CrewMember* m = pr.GetCrewMember(i);
        if (!m) continue;
        // The tests are joined into one result, so a member who meets several of them is counted
        // once. A hijack duty of -1 switches that test off, as the ground vehicles do.
        const bool aboard = holds_duty(*m, duty) || (hijack_duty >= 0 && holds_duty(*m, hijack_duty)) ||
                            ((m->GetFlags() & CREW_HOSTILE) && m->GetCompartmentId() == cabin);
        if (aboard && n-- == 0) return i;
    }
    return kNobody;
}
}  // namespace

int PlayerRecord::FindShuttleCrew(int s, int n) const {
    return find_craft_crew(*this, DUTY_SHUTTLE + s, kDutyHijackedShuttle + s, kCompartmentShuttle1 + s, n);
}

int PlayerRecord::FindAtvCrew(int v, int n) const {
    return find_craft_crew(*this, DUTY_ATV + v, -1, kCompartmentAtv1 + v, n);
}

// ---- what the crew messages and key commands ask (player/crew_query.h; roster slots) ----

namespace {
// Takes a roster slot and so reaches the reserve engineers: slot 40 is one of them here, while
// GetCrewMember(40) gives slot 50.
CrewMember* roster_slot(int slot) {
    return gamer && slot >= 0 && slot < kCrewSlots ? gamer->Crew[static_cast<size_t>(slot)].get() : nullptr;
}
}  // namespace

bool crew_on_station(int slot) {
    const CrewMember* m = roster_slot(slot);
    if (!m || m->GetDuty() != DUTY_ON_STATION || (slot >= 37 && slot < 37 + kReserveEngineers)) return false;
    // IsAboard wants a CrewIndex, so the ten reserves are taken off again: slot 47 becomes 37. The
    // reserves themselves were refused above, as they have no index to ask with.
    return gamer->IsAboard(slot < 37 ? slot : slot - kReserveEngineers);
}

uint8_t fc_pilot_aboard(int f) {
    return gamer && f >= 0 && f < 16 ? static_cast<uint8_t>(gamer->GetFcPilotAboard(f)) : kSeatEmpty;
}
uint8_t fc_copilot_aboard(int f) {
    return gamer && f >= 0 && f < 16 ? static_cast<uint8_t>(gamer->GetFcCopilotAboard(f)) : kSeatEmpty;
}

int crew_riding_craft(int craft_slot) {
    if (!gamer) return -1;
    const bool shuttle = craft_slot >= 17 && craft_slot <= 32;
    if (!shuttle && !(craft_slot >= 33 && craft_slot <= 48)) return -1;
    const int places = shuttle ? 20 : 4;
    // The searches also return members who only hold a duty for the craft, so each is checked
    // until one is really in its compartment: slot 17 is compartment 75 and slot 33 is 91.
    for (int n = 0; n < places; ++n) {
        const int idx = shuttle ? gamer->FindShuttleCrew(craft_slot - 17, n) : gamer->FindAtvCrew(craft_slot - 33, n);
        if (idx == kNobody) continue;
        // A member's task is the compartment it is in; the craft compartments follow the slots.
        const CrewMember* m = gamer->GetCrewMember(idx);
        if (m && m->GetCompartmentId() == craft_slot + 58) return idx;
    }
    return -1;
}

bool crew_gagged(int slot) {
    const CrewMember* m = roster_slot(slot);
    return m && m->Spare != 0;
}

void crew_gag_flip(int slot) {
    if (CrewMember* m = roster_slot(slot)) m->Spare = m->Spare == 0 ? 1 : 0;
}

// The -1 for nobody lies below any real condition, so a test for more than 0 rejects missing
// members too.
int crew_condition(int slot) {
    const CrewMember* m = roster_slot(slot);
    return m ? m->GetCondition() : -1;
}

void crew_injure(int slot, int amount) {
    if (CrewMember* m = roster_slot(slot)) m->Injure(amount);
}
