// Compartments: the rooms, corridors, bays and decks of the command ship, the cabin of every craft,
// the planet below and open space, as a graph that crew members walk along. A compartment knows its
// neighbours, the ship systems standing in it and the members inside (three non-owning lists) and
// derives a status word from its own bits, its life-support system and its occupants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/cursor_list.h"

namespace plat {
class ByteReader;
class ByteWriter;
}  // namespace plat

class Compartment;
class CrewMember;
class SystemRecord;
using CompartmentList = CursorList<Compartment>;
using SystemList = CursorList<SystemRecord>;
using CrewList = CursorList<CrewMember>;

// Bits of the status word (Compartment::Status).
enum CompartmentStatusBit : int16_t {
    COMP_RADIATION = 0x01,
    COMP_TRAINING = 0x02,
    COMP_HABITABLE = 0x04,   // derived: the life-support system gives output (or there is none)
    COMP_REST = 0x08,
    COMP_MEDICAL = 0x10,
    COMP_MEALS = 0x20,       // derived: a stock compartment with meals in stock
    COMP_GEAR = 0x40,        // base bit of the troop deployment bay; derived for a bulk stock
    COMP_SERVICE = 0x80,
    COMP_HOSTILE = 0x100,    // derived: a hostile person who is not detained is inside
    COMP_OCCUPIED = 0x200,   // derived: somebody is inside
    COMP_WOUNDED = 0x400,    // derived: somebody inside has a condition below 90
};
// Longest compartment name kept (and read from a file).
inline constexpr size_t kCompartmentNameMax = 62;
// Markers of the player file's link section.
inline constexpr int16_t kCompartmentLinkMark = 9998;
inline constexpr int16_t kCompartmentLinksEnd = 9999;

class Compartment {
public:
    Compartment();
    virtual ~Compartment();
    Compartment(const Compartment&) = delete;
    Compartment& operator=(const Compartment&) = delete;

    // Sets every field (the name cut to 62 characters) and empties the three lists. value: the
    // number Value reads (null: none); life_support: the system whose output makes it habitable.
    void Init(int id, int capacity, int status_bits, const std::string& name, int main_system,
              const int16_t* value, const SystemRecord* life_support);

    int16_t GetId() const { return Id; }
    const std::string& GetName() const { return Name; }
    int16_t GetCapacity() const { return Capacity; }
    int16_t GetMainSystem() const { return MainSystem; }
    int16_t GetStatusBits() const { return StatusBits; }

    // One direction only: the layout links both ways with two calls.
    void AddNeighbour(Compartment* other);
    void RemoveNeighbour(Compartment* other);
    // Appends the member and tells it it is here (EnterCompartment); RemoveCrew takes it out and
    // clears its compartment (LeaveCompartment).
    void AddCrew(CrewMember* member);
    void RemoveCrew(CrewMember* member);
    // Appends the system and binds it here; RemoveSystem unlinks and unbinds it.
    void AddSystem(SystemRecord* system);
    void RemoveSystem(SystemRecord* system);

    // Status word: the base bits with the derived ones (CompartmentStatusBit).
    virtual int16_t Status() const;
    // Consumes or stores the compartment's supply; the base returns kind untouched.
    virtual int16_t Use(int kind);

    // Searches, depth first over the neighbours in list order; `from` is the id of the
    // compartment the search came from (-1 or the own id at the top). Every compartment is
    // entered at most once, so a stray cycle in the links cannot make a search run away.
    // The neighbour of this compartment through which the target is reached, or null.
    Compartment* NextHopTo(int target, int from) const;
    Compartment* FindById(int id, int from);
    Compartment* FindBySystem(int system_index, int from);
    Compartment* FindByCrew(int crew_index, int from);
    // A compartment other than this one whose status holds all the bits: the neighbours first,
    // then deeper.
    Compartment* FindByStatus(int bits, int from);

    void SetStatusBits(int bits) { StatusBits = static_cast<int16_t>(StatusBits | bits); }
    // Keeps the bits 0..13 not given; clearing exactly the radiation bit also clears the
    // radiation flag of everybody inside.
    void ClearStatus(int bits);
    // Every member inside dies; unless from is -1 the same happens outward through the neighbours.
    void KillAll(int from);
    // A blow of `amount`: each member inside is injured with chance 1 in 3, and every survivor is
    // told (event 6).
    void Hit(int amount);
    // One repair step of the system when it is here (its result), else 0.
    int RepairTick(int system_index);
    // Condition of the main system: 100 without one, -1 when it is not in the system list.
    int Condition() const;
    // The neighbour in better condition than this compartment and every neighbour before it.
    Compartment* BestNeighbour() const;
    Compartment* RandomNeighbour() const;
    // The number the value pointer points to, 0 without one.
    int Value() const { return ValuePtr ? *ValuePtr : 0; }

    // The player-file forms: the name with its zero byte, then id, capacity, status bits and main
    // system; the links as (9998, this id, neighbour id) for each neighbour. Read empties the
    // lists and fails (false, reader failed) on a name of more than 62 characters or a short read.
    void Write(plat::ByteWriter& out) const;
    void WriteLinks(plat::ByteWriter& out) const;
    bool Read(plat::ByteReader& in);

    CompartmentList Neighbours{true};
    SystemList Systems{true};
    CrewList Crew{true};
    int16_t StatusBits = 0;
    std::string Name;
    int16_t Id = -1;
    int16_t Capacity = 0;
    int16_t MainSystem = -1;
    const int16_t* ValuePtr = nullptr;            // the player record's ShipCondition, or null
    const SystemRecord* LinkedSystem = nullptr;   // the life-support system serving it, or null

private:
    using Visited = std::vector<const Compartment*>;
    static bool seen(const Visited& v, const Compartment* c);
    const Compartment* next_hop(int target, int from, Visited& v) const;
    template <class Match>
    Compartment* find(Match match, int from, Visited& v);
    Compartment* find_status(int bits, int from, Visited& v);
    void kill_outward(int from, Visited& v);
};

// A compartment holding a supply from the ship's stock; its status shows `bit` while any is left.
class SupplyCompartment : public Compartment {
public:
    // stock: the ship's count of the item; bay_free: the free space of the bay carrying it (null:
    // the item takes no bay space).
    SupplyCompartment(uint16_t* stock, int16_t* bay_free, int bit) : StockPtr(stock), BayFreePtr(bay_free), Bit(bit) {}
    int16_t Status() const override;

    uint16_t* StockPtr;
    int16_t* BayFreePtr;
    int Bit;
};

// Meals (the galley, the medibay, the detention hold).
class StockCompartment : public SupplyCompartment {
public:
    StockCompartment(uint16_t* stock, int16_t* bay_free) : SupplyCompartment(stock, bay_free, COMP_MEALS) {}
    // Kind 1 takes one meal while at least two are left (the bay gains one unit); other kinds as
    // the base. Returns kind.
    int16_t Use(int kind) override;
};

// Bulk gear (the troop deployment bay).
class BulkStockCompartment : public SupplyCompartment {
public:
    BulkStockCompartment(uint16_t* stock, int16_t* bay_free) : SupplyCompartment(stock, bay_free, COMP_GEAR) {}
    // Kind 1 takes one set while any is left (the bay gains two units); kind 2 stores one while the
    // bay has more than two units free. Returns kind.
    int16_t Use(int kind) override;
};
