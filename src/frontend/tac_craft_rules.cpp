// The rules of the launch and loadout pages over the player record.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "frontend/logistix.h"
#include "frontend/tac_craft.h"
#include "player/assetmgr.h"
#include "player/crew_member.h"
#include "player/pl_log.h"
#include "player/player.h"

namespace {

// Both numbers mark a pilot place in place of a pilot slot: 255 says nobody holds it, 253 that the
// commander does. Ordinary pilot slots run from 0 to 7, so neither can be taken for one.
constexpr int kNobody = 255, kCommanderSeat = 253;
// These are crew indices and must agree with crew_group_first and crew_group_size: group 1 starts
// at 9 with 8 members and group 3 at 37 with 20, so the engineers are 37 to 56.
constexpr int kFirstPilot = 9, kFirstFlightEngineer = 37, kFlightEngineers = 20;
// Stock items that replace a craft, and the shuttle launch bay's own-ship system.
constexpr int kSpareFighter = 168, kSpareShuttle = 225, kSpareVehicle = 98, kSpareDrone = 188;
// Fighter bay i is system 34 + i, which is how free_fighter_bay pairs an entry of FighterBay with
// the system whose damage closes it.
constexpr int kShuttleLaunchBay = 58, kFirstFighterBay = 34;
// The last item number itself is included, so loops over cargo run with <= and the load and unload
// checks refuse only what lies above it.
constexpr int kLastCargoItem = 385;
// Space a shuttle must have free before a vehicle or drone goes into an empty place; shuttle_load
// compares it with GetShuttleLoadSpace.
constexpr int kSpaceForLoadedCraft = 750;

// Pulls a craft number into 0 to 15 before it is used as an index: -1 reads record 0 and 20 reads
// record 15. A wrong number therefore picks a real craft instead of failing, so callers should
// pass a checked one.
size_t at(int n) { return static_cast<size_t>(std::clamp(n, 0, 15)); }
// The same for drones, whose numbers run from 0 to 3.
size_t drone_at(int d) { return static_cast<size_t>(std::clamp(d, 0, 3)); }

// The format may use one or two integers; a format with a single conversion ignores b. Text longer
// than 95 characters is cut by snprintf, not written past the buffer.
std::string format(const char* f, int a, int b = 0) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, f, a, b);
    return buffer;
}

// A minute of 0 stands for no time set, so it gives dashes and not a clock reading.
std::string time_or_dashes(int32_t minute) { return minute == 0 ? "- - - - -" : game_time_text(minute); }

// Sets the kind numbers used throughout: 1 flight craft, 2 shuttle, 3 ground vehicle, 5 drone.
// Kind 4, the cargo hold and transporter of the later pages, has no craft status and gives 0 like
// an unknown kind.
int craft_status(const PlayerRecord& p, int kind, int n) {
    switch (kind) {
    case 1: return p.FlightCraft[at(n)].Status;
    case 2: return p.Shuttles[at(n)].Status;
    case 3: return p.GroundVehicles[at(n)].Status;
    case 5: return p.Drones[drone_at(n)].Status;
    default: return 0;
    }
}

// Asks find for place 0, 1, 2 and so on and stops at the first kNobody, so the count is right only
// if find packs its members without gaps. The limit is tested first, so find is never asked for a
// place beyond it.
int count_members(int limit, auto find) {
    int count = 0;
    while (count < limit && find(count) != kNobody) ++count;
    return count;
}

int shuttle_crew_count(const PlayerRecord& p, int s) {
    return count_members(20, [&](int k) { return p.FindShuttleCrew(s, k); });
}
int vehicle_crew_count(const PlayerRecord& p, int v) {
    return count_members(4, [&](int k) { return p.FindAtvCrew(v, k); });
}

// The asset class name is preferred; a craft without a class falls back to its item label, so
// messages still name it.
std::string craft_name(int kind, int n) {
    const AssetClass* c = CraftClass(kind, n);
    return c ? asset_name(*c) : ItemLabel(kind, n);
}

}  // namespace

// ---- Launch page ----

int launch_first_kind() {
    // Gives the first kind from 1 to 3 that has any craft, or 4 when there are none. LaunchScreen
    // relies on that 4 to show its message instead of a page.
    int kind = 1;
    while (kind <= 3 && ItemCount(kind) == 0) ++kind;
    return kind;
}

// C++ keeps the sign of a negative remainder, hence the added count: from craft 0 of 5, a step of
// -1 gives -1, then 4, the last craft. The early return avoids a division by zero.
int launch_step(int n, int step, int count) {
    if (count <= 0) return 0;
    return ((n + step) % count + count) % count;
}

// A flight craft whose crew has ejected counts as lost here, though its status differs from
// CRAFT_DESTROYED; replacement_offer tells the two apart again.
bool launch_destroyed(const PlayerRecord& p, int kind, int n) {
    const int status = craft_status(p, kind, n);
    return status == CRAFT_DESTROYED || (kind == 1 && status == CRAFT_EJECTED);
}

bool launch_changeable(const PlayerRecord& p, int kind, int n) {
    switch (kind) {
    case 1: return p.FlightCraft[at(n)].IsAboard();
    case 2: return p.Shuttles[at(n)].IsAboard();
    case 3:
        // A vehicle inside a shuttle that is away cannot be changed, whatever its own record says.
        // The four shuttles looked at are the same ones carried_shuttles allows.
        for (size_t s = 0; s < 4; ++s)
            if (p.Shuttles[s].LoadedVehicle == n && !p.Shuttles[s].IsAboard()) return false;
        return p.GroundVehicles[at(n)].IsAboard();
    default: return false;
    }
}

// Builds one line per system in item order. The range from item_systems is a first system number
// and a count, and a kind outside 1 to 3 leaves the list empty.
std::vector<LaunchSystemLine> launch_systems(PlayerRecord& p, int kind, int n) {
    std::vector<LaunchSystemLine> lines;
    const auto [first, count] = item_systems(kind, n);
    if (kind < 1 || kind > 3) return lines;
    for (int i = 0; i < count; ++i) {
        SystemRecord& r = p.GetSystemRecord(first + i);
        LaunchSystemLine l;
        l.system = first + i;
        l.name = SystemRowLabel(kind, n, first + i);
        l.condition = r.Condition();
        l.status = r.Status();
        l.value = format("%d%%", l.condition);
        // Only status 4 fills the finishing time; for other systems done stays empty, and the page
        // draws that column only when it has text.
        if (l.status == 4) l.done = game_time_text(p.GetRepairDoneTime(first + i));
        lines.push_back(std::move(l));
    }
    return lines;
}

// The mean is cut to a whole number: conditions of 100 and 99 give 199 / 2 = 99. No systems gives
// 0, which also avoids dividing by zero.
int launch_operational_average(PlayerRecord& p, int kind, int n) {
    const auto lines = launch_systems(p, kind, n);
    if (lines.empty()) return 0;
    int sum = 0;
    for (const auto& l : lines) sum += l.condition;
    return sum / static_cast<int>(lines.size());
}

// Translates a pilot slot to a crew index: slot 3 is crew member 12, the commander's seat is
// member 0, and anything else, 255 included, is kNobody.
int pilot_crew_index(int slot) {
    if (slot == kCommanderSeat) return 0;
    return slot >= 0 && slot < 8 ? kFirstPilot + slot : kNobody;
}

namespace {
// The commander is shown by title, other pilots by name. An empty seat reaches here as 255 and
// ends as <VACANT>.
std::string seat_text(const PlayerRecord& p, int slot) {
    if (slot == kCommanderSeat) return "COMMANDER";
    const int index = pilot_crew_index(slot);
    return index == kNobody ? "<VACANT>" : p.CrewName(index);
}
}  // namespace

// The caption, value and extra text of each line are settled here together with the button it may
// carry. The button is named even when the craft cannot be changed; the page checks
// launch_changeable before drawing it.
std::vector<LaunchLine> launch_status_lines(PlayerRecord& p, int kind, int n) {
    std::vector<LaunchLine> lines;
    // A lost craft gets this single line, so no assignment, crew or button is offered for it.
    if (launch_destroyed(p, kind, n)) {
        lines.push_back({"FLIGHT STATUS :", "DESTROYED", "", kLaunchNoButton});
        return lines;
    }
    const int status = craft_status(p, kind, n);
    LaunchLine flight{"FLIGHT STATUS :", craft_status_text(status), "", kLaunchNoButton};
    // Flight craft show a ready time while readying or in engineering; the other kinds show a
    // repair time, and only in engineering. In other states extra stays empty.
    if (kind == 1 && (status == CRAFT_READYING || status == CRAFT_ENGINEERING))
        flight.extra = time_or_dashes(p.GetFcReadyTime(n));
    else if (kind != 1 && status == CRAFT_ENGINEERING)
        flight.extra = time_or_dashes(kind == 2 ? p.GetShuttleRepairTime(n) : p.GetAtvRepairTime(n));
    lines.push_back(flight);
    if (kind == 1) {
        const FlightCraftRecord& f = p.FlightCraft[at(n)];
        char engineers[16];
        // Engineers readying this craft, then engineers still available in the whole crew: 01/12
        // means one at work here and twelve to draw on.
        std::snprintf(engineers, sizeof engineers, "%02d/%02d", launch_readiers(p, n), launch_engineers_available(p));
        lines.push_back({"FLIGHT ENGINEERS :", engineers, "", kLaunchEngineers});
        lines.push_back({"ASSIGNMENT :", f.MissionName(), "", kLaunchAssignment});
        lines.push_back({"AUTO ARM :", f.LoadoutMode == LOADOUT_MANUAL ? "OFF" : "ON", "", kLaunchAutoArm});
        lines.push_back({"PILOT :", seat_text(p, p.FindFcPilot(n)), "", kLaunchPilot});
        lines.push_back({"CO-PILOT :", seat_text(p, p.FindFcCopilot(n)), "", kLaunchCopilot});
        return lines;
    }
    lines.push_back({"ASSIGNMENT :", kind == 2 ? p.ShuttleOrderName(n) : p.AtvOrderName(n), "", kLaunchAssignment});
    lines.push_back({"TOTAL CREW:", std::to_string(kind == 2 ? shuttle_crew_count(p, n) : vehicle_crew_count(p, n)), "",
                     kLaunchNoButton});
    if (kind == 3) {
        const int missiles = static_cast<int>(std::count_if(p.GroundVehicles[at(n)].WeaponSlot.begin(),
                                                            p.GroundVehicles[at(n)].WeaponSlot.end(),
                                                            [](int16_t w) { return w != kEmptySlot; }));
        lines.push_back({"TOTAL MISSILES:", std::to_string(missiles), "", kLaunchNoButton});
    }
    return lines;
}

std::vector<LaunchLine> launch_average_lines(PlayerRecord& p, int kind, int n) {
    std::vector<LaunchLine> lines;
    lines.push_back({"OPERATIONAL AVERAGE :", format("%d%%", launch_operational_average(p, kind, n)), "", kLaunchNoButton});
    // The reactor charge is a flight craft's own figure; shuttles and vehicles show none.
    if (kind == 1)
        lines.push_back({"REACTOR CHARGE :", format("%d%%", p.FlightCraft[at(n)].ReactorCharge), "", kLaunchNoButton});
    return lines;
}

// Fills the pilot's seat first, then the co-pilot's, and refuses when both are taken. The
// commander, crew index 0, cannot be assigned this way. The duty number carries the craft, so f =
// 2 stores DUTY_FC_PILOT + 2 or DUTY_FC_COPILOT + 2.
bool launch_assign_pilot(PlayerRecord& p, int f, int pilot) {
    const int index = pilot_crew_index(pilot);
    const CrewMember* m = p.GetCrewMember(index);
    if (!m || index == 0 || !m->IsAvailable()) return false;
    if (p.FindFcPilot(f) != kNobody) {
        if (p.FindFcCopilot(f) != kNobody) return false;
        p.SetCrewDuty(index, DUTY_FC_COPILOT + f);
        return true;
    }
    p.SetCrewDuty(index, DUTY_FC_PILOT + f);
    return true;
}

// Only the named seat is emptied. A co-pilot stays where he is when the pilot leaves, and the next
// assignment then fills the pilot's seat.
bool launch_remove_pilot(PlayerRecord& p, int f, bool copilot) {
    const int index = pilot_crew_index(copilot ? p.FindFcCopilot(f) : p.FindFcPilot(f));
    if (index == kNobody) return false;
    p.ClearCrewDuty(index);
    return true;
}

// A flight craft has two readier places, the same limit launch_engineers uses.
int launch_readiers(const PlayerRecord& p, int f) {
    return count_members(2, [&](int k) { return p.FindFcReadier(f, k); });
}

int launch_engineers_available(const PlayerRecord& p) {
    int n = 0;
    for (int i = kFirstFlightEngineer; i < kFirstFlightEngineer + kFlightEngineers; ++i)
        if (const CrewMember* m = p.GetCrewMember(i); m && m->IsAvailable()) ++n;
    return n;
}

// A value below 1 sends every readier of the craft back on station; any other value adds a single
// engineer, whatever its size.
void launch_engineers(PlayerRecord& p, int f, int value) {
    if (value < 1) {
        // Every taken readier place is freed: the places are read first, since freeing one moves
        // the next engineer up to its place.
        std::vector<int> readiers;
        for (int k = 0; k < 2; ++k)
            if (const int i = p.FindFcReadier(f, k); i != kNobody) readiers.push_back(i);
        for (int i : readiers) p.SetCrewDuty(i, DUTY_ON_STATION);
        return;
    }
    if (launch_readiers(p, f) >= 2 || launch_engineers_available(p) < 1) return;
    int chosen = kNobody;
    // Engineers on station are taken before those without a duty, and within each duty the lowest
    // crew index wins. The second pass runs only if the first found nobody.
    for (int duty : {static_cast<int>(DUTY_ON_STATION), static_cast<int>(DUTY_NONE)}) {
        for (int i = kFirstFlightEngineer; i < kFirstFlightEngineer + kFlightEngineers && chosen == kNobody; ++i)
            if (const CrewMember* m = p.GetCrewMember(i); m && m->IsPresent() && m->GetDuty() == duty) chosen = i;
        if (chosen != kNobody) break;
    }
    if (chosen == kNobody) return;
    p.SetCrewDuty(chosen, DUTY_FC_READYING + f);
    FlightCraftRecord& craft = p.FlightCraft[at(f)];
    // Only an offline craft starts to ready, with 30 on its clock. A craft already readying keeps
    // the time it has left when a second engineer joins.
    if (craft.Status == CRAFT_OFFLINE) {
        craft.Status = CRAFT_READYING;
        craft.ReadyTimeLeft = 30;
    }
}

void launch_assignment_step(PlayerRecord& p, int kind, int n) {
    // Moves to the next order and wraps, so with 7 missions 6 goes to 0. A stored value outside
    // the range also goes to 0, which puts the record back among the valid orders.
    auto step = [](int16_t& value, int modulo) {
        value = static_cast<int16_t>(value >= 0 && value < modulo ? (value + 1) % modulo : 0);
    };
    switch (kind) {
    case 1: step(p.FlightCraft[at(n)].Mission, 7); break;
    case 2: step(p.Shuttles[at(n)].Order, 9); break;
    case 3: step(p.GroundVehicles[at(n)].Order, 4); break;
    default: break;
    }
}

// Any mode other than manual counts as automatic, so the first flip from such a mode gives manual.
void launch_auto_arm_flip(PlayerRecord& p, int f) {
    uint8_t& mode = p.FlightCraft[at(f)].LoadoutMode;
    mode = mode == LOADOUT_MANUAL ? LOADOUT_AUTO : LOADOUT_MANUAL;
}

std::string launch_pilot_craft_text(const PlayerRecord& p, int pilot) {
    const CrewMember* m = p.GetCrewMember(pilot_crew_index(pilot));
    if (!m) return "";
    const int duty = m->GetDuty();
    // Pilot and co-pilot duties are treated as one span, pilots first, with the last co-pilot at
    // DUTY_FC_COPILOT + 15. Someone on any other duty gets an empty text. Craft are counted from 0
    // but shown from 1, so DUTY_FC_COPILOT + 2 reads FC3 COPILOT.
    if (duty < DUTY_FC_PILOT || duty > DUTY_FC_COPILOT + 15) return "";
    const bool copilot = duty >= DUTY_FC_COPILOT;
    return format(copilot ? "FC%d COPILOT" : "FC%d PILOT", (duty - (copilot ? DUTY_FC_COPILOT : DUTY_FC_PILOT)) + 1);
}

// ---- Loadout: weapon lists ----

std::pair<int, int> weapon_range(int weapons) {
    // First and last item, both included. Fighters take only part of the pod range, 257 to 277 of
    // 257 to 282. An unknown list gives 0 to -1, which a loop from first to last passes over.
    switch (weapons) {
    case kWeaponPods: return {257, 282};
    case kWeaponProbes: return {196, 198};
    case kWeaponMines: return {284, 285};
    case kWeaponFighter: return {257, 277};
    case kWeaponVehicle: return {283, 283};
    default: return {0, -1};
    }
}

// The band holds the taller of the strip and what stands above it, and is as wide as the strip's
// right end. The area to clear also covers the previous band, so a smaller strip leaves no
// remains. With a previous band of 60 by 200 and a strip at column 10, 40 rows by 150 columns,
// under 50 rows, the band is 50 by 160 and the clear 60 by 200.
LoadoutStripBands loadout_strip_bands(LoadoutBand previous, int strip_column, int strip_rows, int strip_columns, int above_rows) {
    LoadoutStripBands b;
    b.band.rows = std::max(strip_rows, above_rows);
    b.band.columns = strip_column + strip_columns;
    b.clear.rows = std::max(b.band.rows, previous.rows);
    b.clear.columns = std::max(b.band.columns, previous.columns);
    return b;
}

int weapon_slot_count(int weapons) { return weapons == kWeaponPods ? 20 : 10; }

// A slot out of range or an unknown list reads as empty, so a caller cannot tell it from a free
// slot; loops must stay below weapon_slot_count.
int weapon_slot(const PlayerRecord& p, int weapons, int n, int slot) {
    if (slot < 0 || slot >= weapon_slot_count(weapons)) return kEmptySlot;
    const size_t s = static_cast<size_t>(slot);
    switch (weapons) {
    case kWeaponPods: return p.WeaponPodSlot[s];
    case kWeaponProbes: return p.ProbeSlot[s];
    case kWeaponMines: return p.MineSlot[s];
    case kWeaponFighter: return p.FlightCraft[at(n)].WeaponSlot[s];
    case kWeaponVehicle: return p.GroundVehicles[at(n)].WeaponSlot[s];
    default: return kEmptySlot;
    }
}

namespace {
// Writes without checking the slot number. Loading and unloading pass only slots that weapon_find
// has just returned.
void weapon_slot_set(PlayerRecord& p, int weapons, int n, int slot, int item) {
    switch (weapons) {
    case kWeaponPods: p.SetWeaponPodSlot(slot, item); break;
    case kWeaponProbes: p.SetProbeSlot(slot, item); break;
    case kWeaponMines: p.SetMineSlot(slot, item); break;
    case kWeaponFighter: p.FlightCraft[at(n)].WeaponSlot[static_cast<size_t>(slot)] = static_cast<int16_t>(item); break;
    case kWeaponVehicle: p.GroundVehicles[at(n)].WeaponSlot[static_cast<size_t>(slot)] = static_cast<int16_t>(item); break;
    default: break;
    }
}
// The lowest matching slot wins. Searching for kEmptySlot finds the first free slot, which is how
// weapon_load uses it.
int weapon_find(const PlayerRecord& p, int weapons, int n, int item) {
    for (int s = 0; s < weapon_slot_count(weapons); ++s)
        if (weapon_slot(p, weapons, n, s) == item) return s;
    return -1;
}
}  // namespace

int weapon_loaded(const PlayerRecord& p, int weapons, int n, int item) {
    int count = 0;
    for (int s = 0; s < weapon_slot_count(weapons); ++s) count += weapon_slot(p, weapons, n, s) == item;
    return count;
}

// An empty slot holds kEmptySlot as its item, so counting that item counts the free slots.
int weapon_free_slots(const PlayerRecord& p, int weapons, int n) { return weapon_loaded(p, weapons, n, kEmptySlot); }

// Both checks come before any change, so a refused load leaves stock and slots as they were. With
// Unlimited set the stock is not reduced, but an item with no stock at all is still refused.
LoadResult weapon_load(PlayerRecord& p, int weapons, int n, int item) {
    const int slot = weapon_find(p, weapons, n, kEmptySlot);
    if (slot < 0) return {false, "INSUFFICIENT BAY SPACE"};
    if (p.GetItemStock(item) == 0) return {};
    if (p.Unlimited == 0) p.AdjustItemStock(item, -1);
    weapon_slot_set(p, weapons, n, slot, item);
    return {true, ""};
}

LoadResult weapon_unload(PlayerRecord& p, int weapons, int n, int item) {
    const int slot = weapon_find(p, weapons, n, item);
    if (slot < 0) return {false, "NOTHING TO UNLOAD"};
    // A probe whose slot state is 10 stays in its slot, and no message is given.
    if (weapons == kWeaponProbes && p.ProbeSlotState[static_cast<size_t>(slot)] == 10) return {};
    // The stock is raised before the slot is emptied, and a nonzero answer ends the unloading, so
    // a weapon the stock refuses stays loaded. With Unlimited set the stock is not touched,
    // matching weapon_load.
    if (p.Unlimited == 0 && p.AdjustItemStock(item, 1) != 0) return {};
    weapon_slot_set(p, weapons, n, slot, kEmptySlot);
    return {true, ""};
}

// The model is compared in lower case, so its spelling in capitals does not matter. A ship without
// an asset class has an empty model and gets all three lists.
std::vector<int> ship_weapon_kinds(PlayerRecord& p) {
    const AssetClass* c = p.GetAssetClass();
    std::string model = c ? c->Model() : "";
    std::transform(model.begin(), model.end(), model.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (model == "unarmed transport") return {kWeaponProbes};
    return {kWeaponPods, kWeaponMines, kWeaponProbes};
}

// ---- Replacement ----

bool craft_destroyed(const PlayerRecord& p, int kind, int n) {
    if (kind == 1) return launch_destroyed(p, kind, n);
    return (kind == 2 || kind == 3 || kind == 5) && craft_status(p, kind, n) == CRAFT_DESTROYED;
}

// A bay is free when its system is not destroyed and its entry is 255. The search stops at the
// number of flight craft or the size of the array, whichever is smaller.
int free_fighter_bay(PlayerRecord& p) {
    const int bays = std::min(ItemCount(1), static_cast<int>(p.FighterBay.size()));
    for (int i = 0; i < bays; ++i)
        if (!p.GetSystemRecord(kFirstFighterBay + i).IsDestroyed() && p.FighterBay[static_cast<size_t>(i)] == 255) return i;
    return -1;
}

// Builds the text shown for a lost craft and decides whether it can be replaced. A craft that is
// not lost gives no lines and no button, and replace_craft goes by the same button.
ReplacementOffer replacement_offer(PlayerRecord& p, int kind, int n) {
    ReplacementOffer o;
    const std::string label = ItemLabel(kind, n);
    const int status = craft_status(p, kind, n);
    // Ejected craft are handled before the destroyed test and leave without a button, even with a
    // spare in stock; the stock only adds the line about the pod.
    if (kind == 1 && status == CRAFT_EJECTED) {
        o.lines.push_back(label + " CREW HAS EJECTED");
        if (p.GetItemStock(kSpareFighter) > 0) o.lines.push_back("RECOVER POD BEFORE REPLACING FC");
        return o;
    }
    if (status != CRAFT_DESTROYED) return o;
    o.lines.push_back(label + " - DESTROYED");
    // Stock is looked at before the bay, so a missing spare is reported even when the bay is also
    // unusable. Only the last branch sets the button.
    auto offer = [&](int item, bool bay_ok, const char* blocked, const char* replace) {
        if (p.GetItemStock(item) == 0) {
            o.lines.push_back("NO REPLACEMENT AVAILABLE");
        } else if (!bay_ok) {
            o.lines.push_back(blocked);
        } else {
            o.lines.push_back(replace);
            o.button = true;
        }
    };
    // Shuttles and ground vehicles share this one condition. Drones pass true below, so their
    // blocked text is not reached.
    const bool launch_bay = !p.GetSystemRecord(kShuttleLaunchBay).IsDestroyed();
    switch (kind) {
    case 1: offer(kSpareFighter, free_fighter_bay(p) >= 0, "NO BAY AVAILABLE FOR REPLACEMENT", "REPLACE FC"); break;
    case 2: offer(kSpareShuttle, launch_bay, "SHUTTLE LAUNCH BAY TOO DAMAGED FOR REPLACEMENT", "REPLACE SHUTTLE"); break;
    case 3: offer(kSpareVehicle, launch_bay, "Shuttle Launch Bay Destroyed", "REPLACE FROM INVENTORY"); break;
    case 5: offer(kSpareDrone, true, "", "REPLACE FROM INVENTORY"); break;
    default: break;
    }
    return o;
}

bool replace_craft(PlayerRecord& p, int kind, int n) {
    // The offer is worked out again at the moment of replacing, so the stock and bay conditions
    // hold even if they changed after the page was drawn. Nothing is taken from stock before this
    // test.
    if (!replacement_offer(p, kind, n).button) return false;
    switch (kind) {
    case 1:
        p.AdjustItemStock(kSpareFighter, -1);
        // The fresh record goes in before the bay is assigned; the other way round, it would
        // overwrite whatever the assignment had set in the record. Shuttles and vehicles follow
        // the same order.
        p.FlightCraft[at(n)] = FlightCraftRecord(n);
        p.AssignFighterBay(n);
        break;
    case 2:
        p.AdjustItemStock(kSpareShuttle, -1);
        p.Shuttles[at(n)] = ShuttleRecord(n);
        p.AttachShuttle(n);
        break;
    case 3:
        p.AdjustItemStock(kSpareVehicle, -1);
        p.GroundVehicles[at(n)] = AtvRecord(n);
        p.AttachAtv(n);
        break;
    case 5:
        p.AdjustItemStock(kSpareDrone, -1);
        p.Drones[drone_at(n)] = DroneRecord::Made();
        break;
    default: return false;
    }
    return true;
}

// ---- Cargo pages ----

int hold_capacity(int kind) { return kind == 2 ? 2000 : kind == 3 ? 500 : kind == 4 ? 1500 : 0; }

int hold_amount(const PlayerRecord& p, int kind, int n, int item) {
    if (item < 0 || item >= kCraftItemSlots) return 0;
    const size_t i = static_cast<size_t>(item);
    switch (kind) {
    case 2: return p.Shuttles[at(n)].Cargo[i];
    case 3: return p.GroundVehicles[at(n)].Load[i];
    case 4: return p.GetCargoHoldAmount(item);
    default: return 0;
    }
}

// The craft number is clamped in the same way as in hold_amount, so the free space and the amounts
// refer to the same craft. Kind 4 is the ship's own hold and ignores n.
int hold_free(const PlayerRecord& p, int kind, int n) {
    switch (kind) {
    case 2: return p.GetShuttleLoadSpace(static_cast<int>(at(n)));
    case 3: return p.GetAtvLoadSpace(static_cast<int>(at(n)));
    case 4: return p.GetCargoHoldSpace();
    default: return 0;
    }
}

bool hold_any(const PlayerRecord& p, int kind, int n) {
    for (int item = 0; item <= kLastCargoItem; ++item)
        if (hold_amount(p, kind, n, item) != 0) return true;
    return false;
}

namespace {
// Adds delta without checking range or space; callers test the amount or the free space first.
void hold_change(PlayerRecord& p, int kind, int n, int item, int delta) {
    const size_t i = static_cast<size_t>(item);
    switch (kind) {
    case 2: p.Shuttles[at(n)].Cargo[i] = static_cast<int16_t>(p.Shuttles[at(n)].Cargo[i] + delta); break;
    case 3: p.GroundVehicles[at(n)].Load[i] = static_cast<int16_t>(p.GroundVehicles[at(n)].Load[i] + delta); break;
    case 4: p.AdjustCargoHold(item, delta); break;
    default: break;
    }
}
// One unit back into the ship's stock: false when the ship cannot take it or none is held.
bool hold_return_one(PlayerRecord& p, int kind, int n, int item) {
    // Both conditions are tested before anything moves, since the result of the stock change below
    // is not looked at. A unit then leaves the hold exactly when one enters the stock.
    if (hold_amount(p, kind, n, item) <= 0 || p.CheckItemStockChange(item, 1) != 0) return false;
    p.AdjustItemStock(item, 1);
    hold_change(p, kind, n, item, -1);
    return true;
}
}  // namespace

LoadResult hold_load(PlayerRecord& p, int kind, int n, int item) {
    if (item < 0 || item > kLastCargoItem || hold_capacity(kind) == 0 || p.GetItemStock(item) == 0) return {};
    // Space is compared per unit: with 3 free, an item that takes 5 is refused with the message.
    // The earlier refusals, such as no stock, come back without one.
    if (hold_free(p, kind, n) < item_space(item)) return {false, "INSUFFICIENT SPACE AVAILABLE"};
    p.AdjustItemStock(item, -1);
    hold_change(p, kind, n, item, 1);
    return {true, ""};
}

LoadResult hold_unload(PlayerRecord& p, int kind, int n, int item) {
    if (item < 0 || item > kLastCargoItem || hold_capacity(kind) == 0) return {};
    return {hold_return_one(p, kind, n, item), ""};
}

// Moves goods unit by unit, so a partial unloading stands. The first value tells whether anything
// moved and the text whether something had to stay, so both can hold at once.
LoadResult hold_unload_all(PlayerRecord& p, int kind, int n) {
    if (!hold_any(p, kind, n)) return {false, "NO CARGO TO UNLOAD"};
    bool moved = false, short_of_space = false;
    for (int item = 0; item <= kLastCargoItem; ++item) {
        while (hold_amount(p, kind, n, item) > 0) {
            // A refusal ends only this item's loop. The remaining items are still tried, as the
            // stock may have room for them.
            if (!hold_return_one(p, kind, n, item)) {
                short_of_space = true;
                break;
            }
            moved = true;
        }
    }
    return {moved, short_of_space ? "INSUFFICIENT SPACE TO UNLOAD ALL ITEMS" : "ALL ITEMS UNLOADED"};
}

// ---- A shuttle's loaded vehicle and drone ----

namespace {
// Only the first four shuttles are searched for loaded craft, or fewer if the record holds fewer.
int carried_shuttles(const PlayerRecord& p) { return static_cast<int>(std::min<size_t>(4, p.Shuttles.size())); }

// The common part of loading a vehicle (kind 3) or a drone (kind 5) into shuttle s.
LoadResult shuttle_load(PlayerRecord& p, int s, int kind, int v) {
    ShuttleRecord& shuttle = p.Shuttles[at(s)];
    // The pointer to member picks the vehicle or the drone place, so one body serves both kinds.
    uint8_t ShuttleRecord::*slot = kind == 3 ? &ShuttleRecord::LoadedVehicle : &ShuttleRecord::LoadedDrone;
    auto name = [](int c) { return craft_name(3, c); };
    // A negative v asks for unloading. Craft are numbered from 0 and drones shown from 1, so drone
    // 0 reads DRONE  1.
    if (v < 0) {
        const int loaded = shuttle.*slot;
        if (loaded == kNoCraftLoaded) return {};
        shuttle.*slot = kNoCraftLoaded;
        return {true, kind == 3 ? name(loaded) + " UNLOADED" : format("DRONE  %d  UNLOADED", loaded + 1)};
    }
    if (!ItemServiceable(kind, v))
        return {false, kind == 3 ? name(v) + " IS UNAVAILABLE" : format("DRONE  %d  IS UNAVAILABLE", v + 1)};
    // The 750 of free space is asked for only when the place is empty; exchanging one loaded craft
    // for another skips the test.
    if (shuttle.*slot == kNoCraftLoaded && p.GetShuttleLoadSpace(s) < kSpaceForLoadedCraft)
        return {false, "INSUFFICIENT CARGO SPACE AVAILABLE"};
    // A craft can be in one shuttle at a time, so it is taken out of any other before it is
    // entered here. Without this loop two shuttles would both claim it.
    for (int k = 0; k < carried_shuttles(p); ++k)
        if (p.Shuttles[static_cast<size_t>(k)].*slot == v) p.Shuttles[static_cast<size_t>(k)].*slot = kNoCraftLoaded;
    shuttle.*slot = static_cast<uint8_t>(v);
    return {true, kind == 3 ? name(v) + " LOADED" : format("DRONE  %d  LOADED", v + 1)};
}
}  // namespace

LoadResult shuttle_load_vehicle(PlayerRecord& p, int s, int v) { return shuttle_load(p, s, 3, v); }
LoadResult shuttle_load_drone(PlayerRecord& p, int s, int d) { return shuttle_load(p, s, 5, d); }

// Clears the places of craft that were destroyed while loaded. The range tests stand first because
// the stored numbers are used as indices right after them.
void shuttle_drop_destroyed(PlayerRecord& p, int s) {
    ShuttleRecord& shuttle = p.Shuttles[at(s)];
    if (shuttle.LoadedVehicle < 16 && p.GroundVehicles[shuttle.LoadedVehicle].Status == CRAFT_DESTROYED)
        shuttle.LoadedVehicle = kNoCraftLoaded;
    if (shuttle.LoadedDrone < 4 && p.Drones[shuttle.LoadedDrone].Status == CRAFT_DESTROYED)
        shuttle.LoadedDrone = kNoCraftLoaded;
}

int drone_carrier(const PlayerRecord& p, int d) {
    for (int k = 0; k < carried_shuttles(p); ++k)
        if (p.Shuttles[static_cast<size_t>(k)].LoadedDrone == d) return k;
    return -1;
}

// ---- Crew page ----

int craft_duty(int kind, int n) {
    // The duty number carries the craft for shuttles and vehicles, so shuttle 2 is DUTY_SHUTTLE +
    // 2. The transporter has a single duty, whatever n is.
    switch (kind) {
    case 2: return DUTY_SHUTTLE + static_cast<int>(at(n));
    case 3: return DUTY_ATV + static_cast<int>(at(n));
    case 4: return DUTY_TRANSPORTER;
    default: return DUTY_NONE;
    }
}

int craft_places(int kind) { return kind == 2 ? 20 : kind == 3 ? 4 : kind == 4 ? 10 : 0; }

// The list has one entry per place, filled from the lowest crew index up and padded with kNobody.
// Members beyond the last place are left out, although their duty stays.
std::vector<int> crew_places(const PlayerRecord& p, int kind, int n) {
    std::vector<int> places(static_cast<size_t>(craft_places(kind)), kNobody);
    const int duty = craft_duty(kind, n);
    size_t k = 0;
    for (int i = 0; i <= 236 && k < places.size(); ++i)
        if (const CrewMember* m = p.GetCrewMember(i); m && m->GetDuty() == duty) places[k++] = i;
    return places;
}

int crew_group_first(int group) {
    // The groups follow each other without gaps: each start plus its size in crew_group_size gives
    // the next start, as in 17 + 20 = 37. Change both tables together.
    static constexpr int kFirst[8] = {0, 9, 17, 37, 57, 77, 117, 157};
    return kFirst[std::clamp(group, 0, 7)];
}

int crew_group_size(int group) {
    static constexpr int kSize[8] = {9, 8, 20, 20, 20, 40, 40, 40};
    return kSize[std::clamp(group, 0, 7)];
}

namespace {
// The craft takes no crew changes while deployed or out of service; the transporter always does.
bool crew_craft_open(int kind, int n) { return kind == 4 || (!ItemDeployed(kind, n) && ItemAvailable(kind, n)); }

bool may_board(const PlayerRecord& p, const CrewMember& m) {
    if (!m.IsPresent()) return false;
    const int duty = m.GetDuty();
    // Pilot and co-pilot duties fold to the same craft through the remainder: an offset of 18
    // gives craft 2. Its crew may move only while that craft is aboard.
    if (duty >= DUTY_FC_PILOT && duty < DUTY_FC_COPILOT + 16) return p.FlightCraft[static_cast<size_t>((duty - DUTY_FC_PILOT) % 16)].IsAboard();
    if ((duty >= 777 && duty <= 792) || duty == DUTY_AT_BASE) return false;
    // Two duty ranges lead to a shuttle number, so 865 gives shuttle 2. Such a member may not
    // board while that shuttle is deployed or destroyed.
    int shuttle = -1;
    if (duty >= DUTY_SHUTTLE && duty <= DUTY_SHUTTLE + 15) shuttle = duty - DUTY_SHUTTLE;
    else if (duty >= 863 && duty <= 878) shuttle = duty - 863;
    if (shuttle >= 0) {
        const int status = p.Shuttles[static_cast<size_t>(shuttle)].Status;
        return status != CRAFT_DEPLOYED && status != CRAFT_DESTROYED;
    }
    return true;
}
}  // namespace

// places is the page's own list and must stay in step with the duties, so both are written
// together after all checks have passed. A member already on this duty is refused, or he would
// fill a second place.
bool crew_board(PlayerRecord& p, int kind, int n, std::vector<int>& places, int member) {
    if (!crew_craft_open(kind, n)) return false;
    const auto free_place = std::find(places.begin(), places.end(), kNobody);
    if (free_place == places.end()) return false;
    const CrewMember* m = p.GetCrewMember(member);
    if (!m || !may_board(p, *m)) return false;
    const int duty = craft_duty(kind, n);
    if (m->GetDuty() == duty) return false;
    p.SetCrewDuty(member, duty);
    *free_place = member;
    return true;
}

// The place is emptied where it stands and the others do not move up; a list built afresh by
// crew_places would close the gap.
bool crew_leave(PlayerRecord& p, int kind, int n, std::vector<int>& places, int member) {
    if (!crew_craft_open(kind, n)) return false;
    const auto place = std::find(places.begin(), places.end(), member);
    if (place == places.end()) return false;
    p.SetCrewDuty(member, DUTY_ON_STATION);
    *place = kNobody;
    return true;
}

std::string crew_row_name(const PlayerRecord& p, int member) {
    // The vacant flag is tested before the member number, so an empty post at index 0 also reads
    // <VACANT> and not a rank.
    if (p.GetCrewFlags(member) & CREW_VACANT) return "<VACANT>";
    if (member == 0) return p.RankName();
    return p.CrewName(member);
}

// ---- Drone page ----

std::string drone_place_text(const PlayerRecord& p, int d) {
    // Deployment is tested before the carrier, so a deployed drone is not reported as loaded. Both
    // numbers are shown from 1: drone 0 in shuttle 1 reads DRONE 1 and SHUTTLE 2.
    if (p.Drones[drone_at(d)].Status == CRAFT_DEPLOYED) return format("DRONE %d is DEPLOYED", d + 1);
    if (const int s = drone_carrier(p, d); s >= 0) return format("DRONE %d IS LOADED IN SHUTTLE %d", d + 1, s + 1);
    return format("DRONE %d IS AVAILABLE", d + 1);
}

LoadResult drone_unload(PlayerRecord& p, int d) {
    DroneRecord& drone = p.Drones[drone_at(d)];
    bool moved = false, short_of_space = false;
    for (int k = 0; k < DroneRecord::kCargoSlots; ++k) {
        int16_t& item = drone.CargoItem[static_cast<size_t>(k)];
        int16_t& amount = drone.CargoAmount[static_cast<size_t>(k)];
        if (item == kEmptySlot) continue;
        // Units go one at a time so that whatever fits is stored: with 5 held and room for 3, the
        // slot keeps its item with an amount of 2. Later slots are still tried.
        while (amount > 0) {
            if (p.AdjustItemStock(item, 1) != 0) {
                short_of_space = true;
                break;
            }
            --amount;
            moved = true;
        }
        // An emptied slot loses its item as well, including one whose amount was 0 from the start.
        if (amount <= 0) {
            item = kEmptySlot;
            amount = 0;
        }
    }
    return {moved, short_of_space ? "INSUFFICIENT SPACE TO STORE ALL CARGO" : ""};
}

// The cargo is lost: the slots are emptied without adding anything to the stock, unlike
// drone_unload.
void drone_jettison(PlayerRecord& p, int d) {
    DroneRecord& drone = p.Drones[drone_at(d)];
    drone.CargoItem.fill(kEmptySlot);
    drone.CargoAmount.fill(0);
}
