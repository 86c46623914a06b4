// Ship systems: one SystemRecord per system of the player's fleet (the command ship's 65 and the
// systems of every fighter, shuttle and ground vehicle), addressed everywhere by its system index
// 0..736. A record is 52 bytes of the player file, written field by field (SystemRecord::Fields);
// its two run-time pointers are 4-byte zero slots there.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class Compartment;
struct SystemIndexRow;

// Status codes of systems and craft, and the 17-entry status text table both share.
enum SystemStatus : int16_t {
    SYSTEM_NOT_SCHEDULED = 0,
    SYSTEM_OPERATIONAL = 1,
    SYSTEM_DAMAGED = 2,
    SYSTEM_DESTROYED = 3,
    SYSTEM_UNDER_REPAIR = 4,
    SYSTEM_SUSPENDED = 5,
};
enum CraftStatus : int16_t {
    CRAFT_DESTROYED = 3,
    CRAFT_READY = 6,
    CRAFT_READYING = 7,
    CRAFT_ENGINEERING = 8,
    CRAFT_OFFLINE = 9,
    CRAFT_DEPLOYED = 10,
    LOADOUT_AUTO = 11,
    LOADOUT_MANUAL = 12,
    CRAFT_EJECTED = 13,
    CRAFT_STOLEN = 16,
};
// Text of a status code 0..16; "UNKNOWN" for any other code (a damaged file).
const char* craft_status_text(int code);

// System index ranges: own ship 0..64, then 16 per fighter, 12 per shuttle, 14 per ground vehicle.
inline constexpr int kShipSystemCount = 65;
inline constexpr int kFighterSystems = 16, kShuttleSystems = 12, kAtvSystems = 14;
inline constexpr int kFirstFighterSystem = 65, kFirstShuttleSystem = 321, kFirstAtvSystem = 513;
inline constexpr int kLastSystemIndex = 736;
// SYSTEMS.INI row of a craft's system at position 0: row = first row + position.
inline constexpr int kFighterFirstRow = 65, kShuttleFirstRow = 81, kAtvFirstRow = 93;
inline constexpr size_t kSystemRecordSize = 52;
// A condition below this is destroyed; below kOperationalCondition damaged.
inline constexpr int kDestroyedBelow = 15, kOperationalCondition = 90;

class SystemRecord {
public:
    // A blank record (every field zero, pointers null), as in a player record not yet set up.
    SystemRecord() = default;
    // A new system: operational at condition 100, no repair, unbound.
    SystemRecord(int index, int row);

    int Condition() const { return ConditionValue; }
    void SetCondition(int condition) { ConditionValue = static_cast<int8_t>(condition); }
    int Status() const { return StatusCode; }
    void SetStatus(int status) { StatusCode = static_cast<int16_t>(status); }
    int GetIndex() const { return SystemIndex; }
    int GetRow() const { return SystemRow; }
    int GetRepairMode() const { return RepairMode; }
    void SetRepairMode(int mode) { RepairMode = static_cast<int16_t>(mode); }
    int GetWorkLeft() const { return WorkLeft; }
    // The SYSTEMS.INI name of the record's row ("" for a row outside the table).
    const char* Name() const;

    bool IsDestroyed() const { return ConditionValue < kDestroyedBelow; }
    bool IsDamaged() const { return ConditionValue < kOperationalCondition; }
    bool IsOperational() const { return ConditionValue >= kOperationalCondition; }
    // Status from the condition: destroyed, operational or damaged.
    void UpdateStatus();
    // Takes amount (1..100) off the condition, not below 0; during a repair the repair's target,
    // start and base drop with it and the repair is planned again when its work is done. Draws the
    // component parts the repair will need (kvl::rand).
    void Damage(int amount);
    // Plans a repair with `found` parts at hand and `missing` parts lacking: the target condition
    // and the work units (one unit = one worker for one game minute); nothing when found is 0.
    void PlanRepair(int found, int missing);
    // More units of work for the current stretch; WorkLeft is held at 32767.
    void AddWork(int units);
    // One unit of work; 1 when the repair is over (the worker goes back on station), else 0.
    int RepairStep();
    // Percent done of a repair under way or suspended; 100 for a finished repair until the system
    // is hit again; else 0.
    int RepairProgress() const;
    // "SCHEDULED", "SUSPENDED" or "NOT SCHEDULED".
    const char* ScheduleText() const;
    // Colour (the 2D kit's value) of the system's line on the management screens.
    uint32_t LineColour() const;
    // 0 when destroyed; condition times the linked power level when linked; else the condition.
    int32_t Output() const;
    // Binding to the compartment whose system list holds the record.
    void BindCompartment(Compartment* compartment);
    void UnbindCompartment();
    Compartment* GetCompartment() const { return CompartmentPtr; }
    int GetCompartmentId() const { return CompartmentId; }
    // Links the output to a PowerLevel entry of the player record (null: no link).
    void SetPowerLink(const int16_t* entry) { PowerLink = entry; }
    void SetWorkforceStamp(int32_t minute) { WorkforceStamp = minute; }

    // The file fields in order (52 bytes); IO is a plat::FieldReader or plat::FieldWriter.
    template <class IO, class Self>
    static void Fields(IO& io, Self& r) {
        io.num(r.WorkforceStamp);
        io.num(r.StatusCode);
        io.num(r.ConditionValue);
        io.num(r.RepairStart);
        io.num(r.RepairTarget);
        io.num(r.RepairBase);
        io.num(r.WorkLeft);
        io.num(r.WorkTotal);
        io.num(r.RepairMode);
        io.num(r.SystemIndex);
        io.num(r.SystemRow);
        io.pointer();  // Compartment
        io.num(r.CompartmentId);
        io.pointer();  // PowerLink
        io.num(r.ReplanPending);
        io.nums(r.PartsNeeded);
    }

    int32_t WorkforceStamp = 0;   // game minute workers were last put on or taken off
    int16_t StatusCode = 0;       // SystemStatus
    int8_t ConditionValue = 0;    // 0..100
    int8_t RepairStart = 0;       // condition when the repair was planned
    int8_t RepairTarget = 0;      // condition the repair will reach
    int8_t RepairBase = 0;        // condition when the current stretch of work was scheduled
    int16_t WorkLeft = 0;         // units of work still to do
    int16_t WorkTotal = 0;        // units of work of the current stretch
    int16_t RepairMode = 0;       // 0 none, 1 repair with parts, 2 replace, 3 exchange the main component
    int16_t SystemIndex = 0;      // 0..736
    int16_t SystemRow = 0;        // SYSTEMS.INI row 0..106
    Compartment* CompartmentPtr = nullptr;  // in memory only
    int16_t CompartmentId = 0;    // -1 when unbound
    const int16_t* PowerLink = nullptr;      // in memory only
    uint8_t ReplanPending = 0;    // damage struck a repair under way
    // Units of each component slot still needed; [0] is 1 while the main component must be replaced.
    std::array<uint8_t, 21> PartsNeeded{};

private:
    const SystemIndexRow* row() const;
};

// Name of system index 0..736 (own-ship names, then the craft systems' names); "" outside.
const char* system_index_name(int index);
