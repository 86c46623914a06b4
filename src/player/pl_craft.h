// The records of the fleet's craft held in the player record: fighters (FlightCraftRecord, 870
// bytes of the player file), shuttles (ShuttleRecord, 1443), ground vehicles (AtvRecord, 1565)
// and cargo drones (DroneRecord, 25). Each is written field by field (Fields); the spare bytes
// are kept as read so that an image reads back byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "player/pl_system.h"

inline constexpr size_t kFlightCraftRecordSize = 870;
inline constexpr size_t kShuttleRecordSize = 1443;
inline constexpr size_t kAtvRecordSize = 1565;
inline constexpr size_t kDroneRecordSize = 25;
inline constexpr int kCraftItemSlots = 403;  // one count per item 0..402
inline constexpr int16_t kEmptySlot = 9999;
inline constexpr int16_t kMissionUnassigned = 0x7fff;
inline constexpr uint8_t kNoCraftLoaded = 99;

// The standard loadout of a mission kind 0..9: weapon place 0..9 of a fighter takes entry place.
// 9999 (empty) outside the table.
int16_t fighter_loadout(int row, int place);
// Mission texts ("STRIKE" .. "XC ALL", "UNASSIGNED" for 0x7fff, "UNKNOWN" otherwise).
const char* mission_text(int mission);
// Standing-order texts of shuttles (0..8) and ground vehicles (0..3); "UNKNOWN" otherwise.
const char* shuttle_order_text(int order);
const char* atv_order_text(int order);

class FlightCraftRecord {
public:
    FlightCraftRecord() = default;  // blank: every field zero
    // A new fighter: ready, no mission, empty weapon places, charged, automatic loadout.
    explicit FlightCraftRecord(int number);
    // New systems and a full charge for fighter `number`; everything else kept.
    void Rebuild(int number);
    const char* MissionName() const { return mission_text(Mission); }
    const char* StatusText() const { return craft_status_text(Status); }
    // Status none of destroyed, deployed, ejected, stolen (or the two reserved codes).
    bool IsAboard() const;
    // Status neither destroyed nor ejected.
    bool IsIntact() const;
    // Mission = mission; for 0..9 every weapon place takes the mission's loadout (stock untouched).
    void SetMission(int mission);
    // Every empty weapon place takes its entry of the mission's loadout (missions 0..9 only).
    void FillEmptySlots();
    // The record's part of readying with `time` units of work: ENGINEERING while a system is under
    // repair; OFFLINE when the reactor, engine, life support or hull is destroyed or the charge is
    // 9 or less; else READYING with that much work left (READY at once for no work).
    void StartReadying(int time);

    template <class IO, class Self>
    static void Fields(IO& io, Self& r) {
        io.nums(r.Spare0);
        io.num(r.Number);
        for (auto& s : r.Systems) SystemRecord::Fields(io, s);
        io.nums(r.WeaponSlot);
        io.num(r.Status);
        io.num(r.ReactorCharge);
        io.num(r.ReadyTimeLeft);
        io.num(r.Spare864);
        io.num(r.LoadoutMode);
        io.num(r.Mission);
        io.num(r.Spare868);
    }

    std::array<uint8_t, 4> Spare0{};
    int16_t Number = 0;
    std::array<SystemRecord, kFighterSystems> Systems{};
    std::array<int16_t, 10> WeaponSlot{};  // item numbers, 9999 empty
    int16_t Status = 0;                    // CraftStatus
    int16_t ReactorCharge = 0;             // 0..100
    int16_t ReadyTimeLeft = 0;             // units of readying work left
    uint8_t Spare864 = 0;
    uint8_t LoadoutMode = 0;               // LOADOUT_AUTO or LOADOUT_MANUAL
    int16_t Mission = 0;                   // 0..9, 0x7fff unassigned
    int16_t Spare868 = 0;

private:
    void NewSystems(int number);
};

class ShuttleRecord {
public:
    ShuttleRecord() = default;
    explicit ShuttleRecord(int number);
    const char* StatusText() const { return craft_status_text(Status); }
    const char* OrderName() const { return shuttle_order_text(Order); }
    bool IsServiceable() const;  // neither destroyed nor offline
    bool IsAboard() const;       // none of destroyed, offline, deployed, stolen, the reserved codes

    template <class IO, class Self>
    static void Fields(IO& io, Self& r) {
        io.num(r.Number);
        for (auto& s : r.Systems) SystemRecord::Fields(io, s);
        io.num(r.Status);
        io.num(r.Spare628);
        io.num(r.Order);
        io.nums(r.Cargo);
        io.num(r.ReactorCharge);
        io.num(r.LoadedDrone);
        io.num(r.LoadedVehicle);
        io.nums(r.Spare1441);
    }

    int16_t Number = 0;
    std::array<SystemRecord, kShuttleSystems> Systems{};
    int16_t Status = 0;
    uint8_t Spare628 = 0;
    int16_t Order = 0;
    std::array<int16_t, kCraftItemSlots> Cargo{};
    int16_t ReactorCharge = 0;
    uint8_t LoadedDrone = 0;    // drone number aboard, 99 none
    uint8_t LoadedVehicle = 0;  // ground vehicle number aboard, 99 none
    std::array<uint8_t, 2> Spare1441{};
};

class AtvRecord {
public:
    AtvRecord() = default;
    explicit AtvRecord(int number);
    const char* StatusText() const { return craft_status_text(Status); }
    const char* OrderName() const { return atv_order_text(Order); }
    bool IsServiceable() const;
    bool IsAboard() const;

    template <class IO, class Self>
    static void Fields(IO& io, Self& r) {
        io.num(r.Number);
        for (auto& s : r.Systems) SystemRecord::Fields(io, s);
        io.num(r.Status);
        io.num(r.Spare732);
        io.num(r.Order);
        io.nums(r.Load);
        io.num(r.ReactorCharge);
        io.nums(r.WeaponSlot);
        io.num(r.Location);
    }

    int16_t Number = 0;
    std::array<SystemRecord, kAtvSystems> Systems{};
    int16_t Status = 0;
    uint8_t Spare732 = 0;
    int16_t Order = 0;
    std::array<int16_t, kCraftItemSlots> Load{};
    int16_t ReactorCharge = 0;
    std::array<int16_t, 10> WeaponSlot{};
    int16_t Location = 0;  // base or structure id where it was set down
};

class DroneRecord {
public:
    static constexpr int kCargoSlots = 5;
    static constexpr int kCapacity = 1000;

    DroneRecord() = default;
    // A new drone: ready, condition 100, empty cargo slots, no location.
    static DroneRecord Made();
    const char* StatusText() const { return craft_status_text(Status); }
    bool IsAboard() const;
    // Total of the filled cargo slots.
    int CargoTotal() const;
    // "FULL" at 1000 units, else "%d%% FULL" with the total / 10.
    std::string CargoText() const;
    // The drone's minute step.
    void Tick();

    template <class IO, class Self>
    static void Fields(IO& io, Self& r) {
        io.num(r.Status);
        io.num(r.Condition);
        io.nums(r.CargoItem);
        io.nums(r.CargoAmount);
        io.num(r.Location);
    }

    int16_t Status = 0;
    uint8_t Condition = 0;
    std::array<int16_t, kCargoSlots> CargoItem{};  // 9999 empty
    std::array<int16_t, kCargoSlots> CargoAmount{};
    int16_t Location = 0;  // 0 none
};
