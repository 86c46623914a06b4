/*
 * Links compartments into a graph, tracks who and what is inside each, and searches, damages and
 * saves them. Adding or removing a member or system updates both sides: the list here and the
 * other object's own link. The searches and KillAll recurse through Neighbours and share one
 * Visited list per call, so a loop in the links is not followed twice. Supply compartments add a
 * stock bit to Status and move goods between the ship's stock and a bay in Use.
 */
#include "player/compartment.h"

#include <algorithm>

#include "core/random.h"
#include "platform/bytes.h"
#include "player/crew_member.h"
#include "player/pl_system.h"

Compartment::Compartment() = default;
Compartment::~Compartment() = default;

// The pointers value and life_support are kept as they are, so what they point to has to outlive
// the compartment. The lists are just emptied: LeaveCompartment and UnbindCompartment are not
// called.
void Compartment::Init(int id, int capacity, int status_bits, const std::string& name, int main_system,
                       const int16_t* value, const SystemRecord* life_support) {
    Id = static_cast<int16_t>(id);
    Capacity = static_cast<int16_t>(capacity);
    StatusBits = static_cast<int16_t>(status_bits);
    Name = name.substr(0, kCompartmentNameMax);
    MainSystem = static_cast<int16_t>(main_system);
    ValuePtr = value;
    LinkedSystem = life_support;
    Neighbours.Clear();
    Systems.Clear();
    Crew.Clear();
}

void Compartment::AddNeighbour(Compartment* other) { Neighbours.Append(other); }
void Compartment::RemoveNeighbour(Compartment* other) { Neighbours.Remove(other); }

void Compartment::AddCrew(CrewMember* member) {
    Crew.Append(member);
    member->EnterCompartment(this);
}

void Compartment::RemoveCrew(CrewMember* member) {
    Crew.Remove(member);
    member->LeaveCompartment();
}

void Compartment::AddSystem(SystemRecord* system) {
    Systems.Append(system);
    system->BindCompartment(this);
}

void Compartment::RemoveSystem(SystemRecord* system) {
    Systems.Remove(system);
    system->UnbindCompartment();
}

// Base bits 0x08 without a life-support system give 0x0c, and one healthy friendly member makes
// that 0x20c. A hostile member outside detention ends the walk at once, so occupied and wounded
// then reflect only the members listed before it. A detained hostile counts as an occupant but not
// as wounded.
int16_t Compartment::Status() const {
    int s = StatusBits;
    if (!LinkedSystem || LinkedSystem->Output() > 0) s |= COMP_HABITABLE;
    for (auto* n = Crew.Head(); n; n = n->next) {
        const CrewMember* m = n->entry;
        if (m->GetFlags() & CREW_HOSTILE) {
            if (m->GetDuty() != DUTY_DETENTION) return static_cast<int16_t>(s | COMP_HOSTILE);
        } else if (m->GetCondition() < 90) {
            s |= COMP_WOUNDED;
        }
        s |= COMP_OCCUPIED;
    }
    return static_cast<int16_t>(s);
}

int16_t Compartment::Use(int kind) { return static_cast<int16_t>(kind); }

bool Compartment::seen(const Visited& v, const Compartment* c) { return std::find(v.begin(), v.end(), c) != v.end(); }

// Gives back the direct neighbour that leads to the target, not the compartment found deeper down.
// With links 1-2-3, asking 1 for 3 makes 2 return 3, and 1 then returns 2. The path is the first
// found in list order, which need not be the shortest.
const Compartment* Compartment::next_hop(int target, int from, Visited& v) const {
    v.push_back(this);
    for (auto* n = Neighbours.Head(); n; n = n->next)
        if (n->entry->Id == target) return n->entry;
    for (auto* n = Neighbours.Head(); n; n = n->next) {
        const Compartment* c = n->entry;
        if (c->Id == from || seen(v, c)) continue;
        if (c->next_hop(target, Id, v)) return c;
    }
    return nullptr;
}

Compartment* Compartment::NextHopTo(int target, int from) const {
    Visited v;
    return const_cast<Compartment*>(next_hop(target, from, v));
}

// Tests this compartment before its neighbours, so a search can return the place where it began;
// find_status does not.
template <class Match>
Compartment* Compartment::find(Match match, int from, Visited& v) {
    v.push_back(this);
    if (match(*this)) return this;
    for (auto* n = Neighbours.Head(); n; n = n->next) {
        Compartment* c = n->entry;
        if (c->Id == from || seen(v, c)) continue;
        if (Compartment* found = c->find(match, Id, v)) return found;
    }
    return nullptr;
}

Compartment* Compartment::FindById(int id, int from) {
    Visited v;
    return find([id](const Compartment& c) { return c.Id == id; }, from, v);
}

Compartment* Compartment::FindBySystem(int system_index, int from) {
    Visited v;
    return find(
        [system_index](const Compartment& c) {
            for (auto* n = c.Systems.Head(); n; n = n->next)
                if (n->entry->GetIndex() == system_index) return true;
            return false;
        },
        from, v);
}

Compartment* Compartment::FindByCrew(int crew_index, int from) {
    Visited v;
    return find(
        [crew_index](const Compartment& c) {
            for (auto* n = c.Crew.Head(); n; n = n->next)
                if (n->entry->GetCrewIndex() == crew_index) return true;
            return false;
        },
        from, v);
}

// Every compartment entered before a neighbour is looked at as a candidate has already been
// looked at (or is where the search began), so leaving those out never changes the result on a
// graph without cycles, and keeps the starting compartment out of it.
Compartment* Compartment::find_status(int bits, int from, Visited& v) {
    v.push_back(this);
    for (auto* n = Neighbours.Head(); n; n = n->next) {
        Compartment* c = n->entry;
        if (!seen(v, c) && (c->Status() & bits) == bits) return c;
    }
    for (auto* n = Neighbours.Head(); n; n = n->next) {
        Compartment* c = n->entry;
        if (c->Id == from || seen(v, c)) continue;
        if (Compartment* found = c->find_status(bits, Id, v)) return found;
    }
    return nullptr;
}

Compartment* Compartment::FindByStatus(int bits, int from) {
    Visited v;
    return find_status(bits, from, v);
}

void Compartment::ClearStatus(int bits) {
    // The mask also drops bits 14 and 15: 0x4009 with bits 0x01 becomes 0x0008.
    StatusBits = static_cast<int16_t>(StatusBits & ~bits & 0x3fff);
    if (bits == COMP_RADIATION)
        for (auto* n = Crew.Head(); n; n = n->next) n->entry->ClearFlag(CREW_RADIATED);
}

void Compartment::kill_outward(int from, Visited& v) {
    v.push_back(this);
    // Die takes the member out of the list; one that stays (a vacant member, which Die leaves
    // alone) is taken out here so that the loop ends.
    while (CrewMember* m = Crew.Nth(0)) {
        m->Die();
        if (Crew.Nth(0) == m) RemoveCrew(m);
    }
    // With -1 only this compartment is emptied. To spread from here pass its own id: with links
    // 1-2-3, KillAll(1) on 1 reaches all three, while KillAll(2) on 1 leaves out 2 and what lies
    // behind it.
    if (from == -1) return;
    for (auto* n = Neighbours.Head(); n; n = n->next) {
        Compartment* c = n->entry;
        if (c->Id == from || seen(v, c)) continue;
        c->kill_outward(Id, v);
    }
}

void Compartment::KillAll(int from) {
    Visited v;
    kill_outward(from, v);
}

void Compartment::Hit(int amount) {
    // Working on a copy keeps the loop valid when a member leaves Crew during Injure or OnEvent.
    std::vector<CrewMember*> inside;
    for (auto* n = Crew.Head(); n; n = n->next) inside.push_back(n->entry);
    for (CrewMember* m : inside) {
        // A draw of 0 to 10922 out of 0 to 32767 gives 0 here, which is one in three. The dead
        // test comes afterwards, so a member killed by this blow is not told.
        if (kvl::rand() * 3 / 32768 == 0) m->Injure(amount);
        if (!(m->GetFlags() & CREW_DEAD)) m->OnEvent(6);
    }
}

int Compartment::RepairTick(int system_index) {
    for (auto* n = Systems.Head(); n; n = n->next)
        if (n->entry->GetIndex() == system_index) return n->entry->RepairStep();
    return 0;
}

int Compartment::Condition() const {
    if (MainSystem == -1) return 100;
    for (auto* n = Systems.Head(); n; n = n->next)
        if (n->entry->GetIndex() == MainSystem) return n->entry->Condition();
    return -1;
}

// The bar rises with each better neighbour: from 80, neighbours at 70, 90 and 90 give the first
// 90. Null means that none is better.
Compartment* Compartment::BestNeighbour() const {
    Compartment* best = nullptr;
    int condition = Condition();
    for (auto* n = Neighbours.Head(); n; n = n->next) {
        const int c = n->entry->Condition();
        if (c > condition) {
            condition = c;
            best = n->entry;
        }
    }
    return best;
}

Compartment* Compartment::RandomNeighbour() const {
    if (Neighbours.Count() == 0) return nullptr;
    // Scales the draw to a list position: 20000 with 4 neighbours gives 80000 / 32768 = 2, the
    // third neighbour.
    return Neighbours.Nth(kvl::rand() * Neighbours.Count() / 32768);
}

void Compartment::Write(plat::ByteWriter& out) const {
    out.bytes(Name.data(), Name.size());
    out.u8(0);
    out.i16(Id);
    out.i16(Capacity);
    out.i16(StatusBits);
    out.i16(MainSystem);
}

void Compartment::WriteLinks(plat::ByteWriter& out) const {
    for (auto* n = Neighbours.Head(); n; n = n->next) {
        out.i16(kCompartmentLinkMark);
        out.i16(Id);
        out.i16(n->entry->Id);
    }
}

bool Compartment::Read(plat::ByteReader& in) {
    Neighbours.Clear();
    Systems.Clear();
    Crew.Clear();
    std::string name;
    for (;;) {
        const uint8_t c = in.u8();
        // Tested before the zero byte, so that a stream ending inside the name is not taken for
        // the name's end.
        if (!in.ok()) return false;
        if (c == 0) break;
        // Reached only by a byte other than zero, so a name of exactly 62 characters passes and a
        // 63rd fails the reader.
        if (name.size() == kCompartmentNameMax) {
            in.fail();
            return false;
        }
        name.push_back(static_cast<char>(c));
    }
    Name = std::move(name);
    Id = in.i16();
    Capacity = in.i16();
    StatusBits = in.i16();
    MainSystem = in.i16();
    return in.ok();
}

int16_t SupplyCompartment::Status() const {
    const int s = Compartment::Status();
    return static_cast<int16_t>(StockPtr && *StockPtr ? s | Bit : s);
}

int16_t StockCompartment::Use(int kind) {
    // The last meal is not handed out: stock 2 becomes 1 and then stays, so Use never clears the
    // meals bit of Status. The returned kind does not show whether anything was taken.
    if (kind == 1 && StockPtr && *StockPtr >= 2) {
        --*StockPtr;
        if (BayFreePtr) *BayFreePtr = static_cast<int16_t>(*BayFreePtr + 1);
    }
    return static_cast<int16_t>(kind);
}

int16_t BulkStockCompartment::Use(int kind) {
    if (!StockPtr) return static_cast<int16_t>(kind);
    if (kind == 1 && *StockPtr > 0) {
        --*StockPtr;
        if (BayFreePtr) *BayFreePtr = static_cast<int16_t>(*BayFreePtr + 2);
    } else if (kind == 2 && BayFreePtr && *BayFreePtr > 2 && *StockPtr < 0xffff) {
        // With 3 units free this leaves 1, with 2 nothing is stored; the 0xffff test in the
        // condition keeps the uint16_t stock from wrapping to 0.
        ++*StockPtr;
        *BayFreePtr = static_cast<int16_t>(*BayFreePtr - 2);
    }
    return static_cast<int16_t>(kind);
}
