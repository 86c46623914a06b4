// A new career aboard a small carrier for the ship-system tests: the real compartment layout and
// crew at their stations, four fighters and two shuttles, a POWER list, a few items with their
// bays and SYSTEMS.INI rows without components (so that damage draws nothing) unless a test sets
// them. The generator is seeded; the old tables come back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/player.h"

namespace shipfix {

// Crew indices of the class's officers (CREW Officer: CE 1, FO 2, ... CO 5, ... TO 8): the chief
// engineer, the combat officer and the tactical officer; and the bridge's compartment id.
inline constexpr int kChief = 1, kCombat = 5, kTactical = 8;
inline constexpr int kBridge = 3;

inline constexpr const char* kClasses = R"(
CLASS
{
    ASSET     { CARRIER, test carrier, TESTER, tester.3d, 1 }
    CARGOBAY  { 2, 4000 }
    WEAPONBAY { 2, 2000 }
    POWER     { main life support, 30, 10 }
    POWER     { engine, 30, 5 }
    POWER     { launch control, 10, 4 }
    POWER     { cloning module, 20, 10 }
    POWER     { tractor beam, 20, 0 }
    CREW      { Officer, 8, 8, CE, FO, CMO, NO, CO, MO, RE, TO }
    CREW      { Pilot, 8, 8, Scorpion, Nightwing, Hellraiser, Roamer, Lace, Rogue, Shadow, Starfire }
    CREW      { Syseng, 20, 20 }
    CREW      { Flteng, 20, 20 }
    CREW      { Medic, 10, 20 }
    CREW      { Marine, 20, 40 }
    CREW      { Guest, 0, 40 }
    CREW      { Prisoner, 0, 40 }
    CRAFTS    { fighter, strike fighter, dart.3d, 0, 4 }
    CRAFTS    { shuttle, crew shuttle, skiff.3d, 0, 2 }
}
CLASS
{
    ASSET     { FIGHTER, strike fighter, DART, dart.3d, 0 }
}
CLASS
{
    ASSET     { SHUTTLE, crew shuttle, SKIFF, skiff.3d, 0 }
}
)";

// An entry of the command list: speaker and message, or for a pair report the subject in place of
// the message and the predicate (0 for a plain report).
struct Report {
    int speaker, message, predicate;
    bool operator==(const Report&) const = default;
};

class Ship : public ::testing::Test {
protected:
    void SetUp() override {
        asset_manager().ParseClasses(kClasses);
        saved_items_ = data_tables().items;
        saved_rows_ = data_tables().systems;
        saved_messages_ = data_tables().messages;
        // Every message n speaks "S<n>", so a report names its subject and predicate.
        data_tables().messages.assign(500, MessageEntry{});
        for (int n = 0; n < 500; ++n) data_tables().messages[static_cast<size_t>(n)] = {"T", "S" + std::to_string(n)};
        data_tables().items.assign(kItemCount, ItemRecord{});
        data_tables().systems.assign(kSystemRows, SystemIndexRow{});
        for (int i = 0; i < kItemCount; ++i) item(i, 6, 0);  // in no bay unless set
        item(5, 0, 2);   // cargo bay 1
        item(7, 1, 2);   // cargo bay 2
        keep_gamer_ = gamer;
        gamer = &rec_;
        rec_.AssetModel = "tester.3d";
        rec_.AssetClass = "TESTER";
        rec_.SetupNewPlayer(0);
        if (rec_.Commands) rec_.Commands->Clear();
        if (rec_.Checks) rec_.Checks->Clear();
        kvl::srand(4711);
    }
    void TearDown() override {
        gamer = keep_gamer_;
        data_tables().items = saved_items_;
        data_tables().systems = saved_rows_;
        data_tables().messages = saved_messages_;
        asset_manager().Clear();
    }
    static void item(int n, uint8_t bay, int16_t units) {
        ItemRecord& r = data_tables().items[static_cast<size_t>(n)];
        r.cargo_bay = bay;
        r.displacement = units;
    }
    // SYSTEMS.INI row: component items (slot 0 the main component) and repair hours.
    static void row(int n, std::vector<int16_t> components, int16_t hours) {
        SystemIndexRow& r = data_tables().systems[static_cast<size_t>(n)];
        r.values = {};
        r.values[0] = static_cast<int16_t>(components.size());
        for (size_t i = 0; i < components.size(); ++i) r.values[i + 1] = components[i];
        r.values[21] = hours;
    }
    SystemRecord& sys(int i) { return rec_.GetSystemRecord(i); }
    Compartment* room(int id) { return rec_.Compartments->Nth(id); }
    CrewMember* crew(int i) { return rec_.GetCrewMember(i); }
    bool radiated(int id) { return (room(id)->Status() & COMP_RADIATION) != 0; }
    // The command list in order.
    std::vector<Report> reports() {
        std::vector<Report> out;
        for (auto* n = rec_.Commands->Head(); n; n = n->next) {
            const CommandEntry& e = *n->entry;
            out.push_back({e.Speaker, e.Id, e.Voice2.empty() ? 0 : std::stoi(e.Voice2.substr(1))});
        }
        return out;
    }

    PlayerRecord rec_;
    PlayerRecord* keep_gamer_ = nullptr;
    std::vector<ItemRecord> saved_items_;
    std::vector<SystemIndexRow> saved_rows_;
    MessageTable saved_messages_;
};

}  // namespace shipfix
