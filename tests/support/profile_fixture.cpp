#include "support/profile_fixture.h"

#include <utility>

#include "core/flight_state.h"
#include "player/assetmgr.h"
#include "player/compartment.h"
#include "resource/mfs.h"
#include "player/player.h"
#include "player/setup_paths.h"
#include "shell/restart.h"

namespace testsupport {

// The commander aboard the sample carrier (class KORVANE): every own-ship system working, the
// reactor running, each consumer at its minimum but the two turret arrays at their maximum of 5
// (30 of the reactor's 100 units in use), so that its turrets fire at full rate; a stock of two
// parts in the cargo bays and of the three reactor, shield and cloak minerals.
void carrier_commander(PlayerRecord& p) {
    p.AssetClass = "KORVANE";
    p.AssetModel = "korvane.3d";
    p.AssetName = "Korvane";
    p.AssetClassCache = nullptr;
    p.PlayerCraftGroup = 0;
    p.PlayerCraftIndex = 0;
    // Fresh systems, each left standing in its compartment.
    for (int i = 0; i < kShipSystemCount; ++i) {
        SystemRecord& s = p.ShipSystems[static_cast<size_t>(i)];
        Compartment* room = s.GetCompartment();
        if (room) room->RemoveSystem(&s);
        s = SystemRecord(i, i);
        if (room) room->AddSystem(&s);
    }
    p.LinkLifeSupportPower();
    p.NuclearReactorOutput = 100;
    p.PowerLevel = {0, 10, 0, 5, 2, 1, 2, 0, 0, 5, 5};
    // Part 0 (2 units each, cargo bay 2) and part 1 (7 units each, cargo bay 1); bays of 3000
    // and 1500 units.
    p.Stock[0] = 40;
    p.Stock[1] = 25;
    p.Stock[58] = 30;
    p.Stock[67] = 80;
    p.Stock[71] = 1200;
    p.BayFree = {3000 - 25 * 7, 3000 - 40 * 2, 1500, 1500};
    for (CargoPod& pod : p.CargoPods) pod = CargoPod{};
}

namespace {


// The same with the bridge (system 0) damaged to 60 and still needing two of part 61 and one of
// part 42, both in stock (5 and 4).
void carrier_repair(PlayerRecord& p) {
    carrier_commander(p);
    SystemRecord& bridge = p.ShipSystems[0];
    bridge.SetCondition(60);
    bridge.SetStatus(SYSTEM_DAMAGED);
    bridge.PartsNeeded[1] = 2;
    bridge.PartsNeeded[2] = 1;
    p.Stock[61] = 5;
    p.Stock[42] = 4;
}

// The same with deck 1's systems (0..11) worn to 90: still working, and one point more shows as
// damaged.
void carrier_worn(PlayerRecord& p) {
    carrier_commander(p);
    for (int i = 0; i < 12; ++i) p.ShipSystems[static_cast<size_t>(i)].SetCondition(90);
    p.UpdateShipCondition();
}

// The same with HULL/ARMOR (system 63) worn to `level`: 35 is one point under what rates the ship
// YELLOW, 36 the last level still GREEN (the hull then stands at 36 per cent, and any hull hit
// takes it below).
void carrier_hull_worn(PlayerRecord& p, int level) {
    carrier_commander(p);
    SystemRecord& hull = p.ShipSystems[63];
    hull.SetCondition(level);
    hull.SetStatus(SYSTEM_DAMAGED);
    p.UpdateShipCondition();
}

// The carrier's commander docked at the Ashby station, saved while the dock screen was open (its
// return screen 5), with a few entries in the career log.
void carrier_docked(PlayerRecord& p) {
    carrier_commander(p);
    p.DockLocation = "ASHBY DOCK";
    p.SetCurrentLocation("ASHBY");
    p.LogEntry("DOCKING", "Docked at ASHBY DOCK for supplies.");
    p.LogEntry("REPAIRS", "The station's engineers are aboard.");
}

// The quick start's two officers (the chief engineer and the first officer) at their posts with
// their arrival not yet announced: the reports of leaving them are the ones given.
void officers_unannounced(PlayerRecord& p) {
    for (auto [on, off] : {std::pair{444, 443}, std::pair{164, 163}}) {
        p.RemoveCheck(on, 0, 0);
        if (!p.HasCheck(off, 0, 0)) p.AddCheck(off, 0, 0);
    }
}

}  // namespace

bool write_profile_fixture(const std::string& state, int profile, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (profile < 0 || profile > 9) return fail("profile " + std::to_string(profile) + " is not 0..9");
    if (home_folder().empty() && setup_paths_load() != 0) return fail("no home folder (kvlsetup.ini)");
    std::string name, region;
    const bool dark = state == "carrier-dark";
    const bool repair = state == "carrier:repair";
    const bool worn = state == "carrier:worn" || state.rfind("carrier:worn@", 0) == 0;
    const bool docked = state == "carrier:docked";
    // "carrier:hull35" or "carrier:hull36", each also "@REGION".
    const std::string hull_state = state.substr(0, state.find('@'));
    const int hull_level = hull_state == "carrier:hull35" ? 35 : hull_state == "carrier:hull36" ? 36 : 0;
    const bool hull_worn = hull_level != 0;
    const std::string place = state.rfind("carrier@", 0) == 0        ? state.substr(8)
                              : state.rfind("carrier:worn@", 0) == 0 ? state.substr(13)
                              : hull_worn && state.size() > 14       ? state.substr(15)
                                                                     : std::string();
    const bool carrier = state == "carrier" || dark || repair || worn || docked || hull_worn || !place.empty();
    const bool unannounced = state == "quick-unannounced";
    // "xc:SCENARIO": the quick-start pilot in the arcade (XC) game flying the scenario.
    const std::string xc = state.rfind("xc:", 0) == 0 ? state.substr(3) : std::string();
    if ((state.rfind("carrier@", 0) == 0 || state.rfind("carrier:worn@", 0) == 0 || (hull_worn && state.size() > 14)) &&
        place.empty())
        return fail("profile state '" + state + "' names nothing");
    // "form-m@REGION", "form-f@REGION": the commander's own model as the new-career form gives it.
    std::string self_model;
    if (state.rfind("form-m@", 0) == 0 || state.rfind("form-f@", 0) == 0) {
        self_model = state[5] == 'f' ? "fcmdr.3d" : "mcmdr.3d";
        region = state.substr(7);
        if (region.empty()) return fail("profile state '" + state + "' names nothing");
    }
    if (state.rfind("quick:", 0) == 0) name = state.substr(6);
    else if (state.rfind("quick@", 0) == 0) region = state.substr(6);
    else if (state != "quick" && !carrier && !unannounced && xc.empty() && self_model.empty())
        return fail("unknown profile state '" + state + "'");
    if (state.size() == 6) return fail("profile state '" + state + "' names nothing");
    // The quick start's set-up takes its craft's class from the game folder's asset table.
    if (asset_manager().Count() == 0) {
        std::string why;
        if (!MFSinit("kvlsetup.ini", &why)) return fail("no resource libraries: " + why);
        const int library = MFSopen(0, "RESLIB1A.RES");
        if (library <= 0) return fail("RESLIB1A.RES cannot be opened");
        player_library_set(library);
        if (asset_manager().Load("assets.ini") != 0) return fail("assets.ini cannot be read");
    }
    quick_player_create();
    if (!gamer) return fail("no player record");
    if (!name.empty()) gamer->Name = name;
    if (!region.empty()) gamer->StartRegion = region;
    if (!self_model.empty()) gamer->SelfModel = self_model;
    if (repair) carrier_repair(*gamer);
    else if (worn) carrier_worn(*gamer);
    else if (docked) carrier_docked(*gamer);
    else if (hull_worn) carrier_hull_worn(*gamer, hull_level);
    else if (carrier) carrier_commander(*gamer);
    if (unannounced) officers_unannounced(*gamer);
    if (!xc.empty()) {
        gamer->GameType = 2;
        gamer->ScenarioFile = xc;
    }
    if (dark) gamer->ShipSystems[53].SetCondition(0);  // "S/REACTOR"
    if (!place.empty()) {
        gamer->StartRegion = place;
        gamer->Finances = 1000000;
        // Room in the bays for trade: only the fixture's own stock stays aboard.
        for (int i = 2; i < 386; ++i)
            if (i != 58 && i != 67 && i != 71) gamer->Stock[static_cast<size_t>(i)] = 0;
    }
    ReturnScreen = docked ? 5 : kScreenFlight;
    const int result = gamer->SaveToFile(profile);
    player_record_destroy();
    if (result != 0) return fail("profile " + std::to_string(profile) + " could not be written");
    return true;
}

}  // namespace testsupport
