// The tactical computer's rules: the crew page layouts and row packing, the duty stepping and the
// duty list, and the medical bay's patients and actions.
#include <algorithm>
#include <cstdio>

#include "frontend/fe_image.h"
#include "frontend/fe_roster.h"
#include "frontend/tactical.h"
#include "player/assetmgr.h"
#include "player/crew_member.h"
#include "player/datatables.h"
#include "player/player.h"

namespace {

constexpr int N = -1;  // ends a column list

bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }

const AssetClass* own_class(PlayerRecord& p) { return p.GetAssetClass(); }

// A shuttle within the class's count carries ground vehicle v and has left the ship.
bool carrier_shuttle_away(PlayerRecord& p, int v) {
    for (int s = 0; s < 16; ++s) {
        if (!tac_shuttle_exists(p, s)) continue;
        const ShuttleRecord& r = p.Shuttles[static_cast<size_t>(s)];
        if (r.LoadedVehicle == v && r.Status == CRAFT_DEPLOYED) return true;
    }
    return false;
}
// Wider than carrier_shuttle_away: a shuttle in any state other than aboard counts, not just a
// deployed one.
bool carrier_shuttle_not_aboard(PlayerRecord& p, int v) {
    for (int s = 0; s < 16; ++s) {
        if (!tac_shuttle_exists(p, s)) continue;
        const ShuttleRecord& r = p.Shuttles[static_cast<size_t>(s)];
        if (r.LoadedVehicle == v && !r.IsAboard()) return true;
    }
    return false;
}

// Duties only their own end releases.
bool duty_kept(PlayerRecord& p, const CrewMember& m, int d) {
    // In the craft ranges the code minus the start of its range is the craft's index, and a fixed
    // offset ties the duty to the member's compartment. Duty 750 means craft 5 and needs
    // compartment 64, since 64 + 686 = 750; duty 766 is the same craft and also needs 64, as 64 +
    // 702 = 766. A member who holds such a duty but is elsewhere may still change it.
    const int task = tac_task_id(m);
    if (in(d, 745, 760)) return task + 686 == d && !p.FlightCraft[static_cast<size_t>(d - 745)].IsAboard();
    if (in(d, 761, 776)) return task + 702 == d && !p.FlightCraft[static_cast<size_t>(d - 761)].IsAboard();
    if (in(d, 777, 792)) return tac_fighter_exists(p, d - 777);
    if (in(d, 842, 857)) return p.Shuttles[static_cast<size_t>(d - 842)].Status == CRAFT_DEPLOYED && task + 767 == d;
    if (in(d, 863, 878)) return tac_shuttle_exists(p, d - 863);
    if (in(d, 883, 898)) {
        const int v = d - 883;
        return task + 792 == d && tac_vehicle_exists(p, v) &&
               (p.GroundVehicles[static_cast<size_t>(v)].Status == CRAFT_DEPLOYED || carrier_shuttle_not_aboard(p, v));
    }
    return d == 859 || d == 862 || d == 882;
}

// Walks a ring of codes: 743 up to 899, then kDutyOff, then 743 again. Downwards, 743 passes
// through 742 before reaching kDutyOff, and kDutyOff leads to 899. Whether a code may be chosen is
// left to duty_allowed.
int duty_step(int d, int step) {
    if (step > 0) {
        if (d == kDutyOff || d < 743) return 743;
        if (d < 899) return d + 1;
        return kDutyOff;
    }
    if (d <= 742) return kDutyOff;
    if (d > 899) return 899;  // 32767 and the codes above the cycle
    return d - 1;
}

// Here and in the seat checks below, 255 from a Find call is taken as a free place.
bool transporter_open(PlayerRecord& p) {
    return !p.GetSystemRecord(6).IsDestroyed() && p.FindTransporterTeam(9) == 255;
}

// The seats of a craft the player's evacuation and ordinary lists share.
bool pilot_seat_open(PlayerRecord& p, int page, int index, int f) {
    // Open to the members of page 2 and, from page 1, to member 0 alone.
    const bool pilot = page == 2 || (page == 1 && index == 0);
    return p.FlightCraft[static_cast<size_t>(f)].IsAboard() && p.FindFcPilot(f) == 255 && tac_fighter_exists(p, f) && pilot;
}
// A copilot seat needs the craft too: the records past the class's craft are blank.
bool copilot_seat_open(PlayerRecord& p, int page, int f) {
    return p.FlightCraft[static_cast<size_t>(f)].IsAboard() && p.FindFcCopilot(f) == 255 && page == 2 &&
           tac_fighter_exists(p, f);
}
bool shuttle_seat_open(PlayerRecord& p, int s) {
    const int16_t status = p.Shuttles[static_cast<size_t>(s)].Status;
    return tac_shuttle_exists(p, s) && status != CRAFT_DESTROYED && status != CRAFT_DEPLOYED && p.FindShuttleCrew(s, 19) == 255;
}
// A vehicle can be out of reach without being deployed itself, when the shuttle loaded with it has
// left, so the shuttles are checked too.
bool vehicle_seat_open(PlayerRecord& p, int v) {
    const int16_t status = p.GroundVehicles[static_cast<size_t>(v)].Status;
    return tac_vehicle_exists(p, v) && status != CRAFT_DESTROYED && status != CRAFT_DEPLOYED && p.FindAtvCrew(v, 3) == 255 &&
           !carrier_shuttle_away(p, v);
}

// The order of the tests matters: those above the evacuate test also hold in an evacuation, and
// those below it are refused when ShipCondition is 4. 861 and kDutyOff pass unconditionally, which
// guarantees that the loop in next_allowed_duty ends. A code that matches no test is refused.
bool duty_allowed(PlayerRecord& p, const CrewMember& m, int page, int index, int d) {
    const bool evacuate = p.ShipCondition == 4;
    if (d == 861 || d == kDutyOff) return true;
    if (in(d, 745, 760)) return pilot_seat_open(p, page, index, d - 745);
    if (in(d, 761, 776)) return copilot_seat_open(p, page, d - 761);
    if (d == 841) return transporter_open(p);
    if (in(d, 842, 857)) return shuttle_seat_open(p, d - 842);
    if (in(d, 883, 898)) return vehicle_seat_open(p, d - 883);
    if (evacuate) return false;
    if (d == 744) return true;
    if (d == 860) return !medibay_destroyed(p);
    if (in(d, 793, 808)) {
        const int f = d - 793;
        return p.FlightCraft[static_cast<size_t>(f)].IsAboard() && p.FindFcReadier(f, 1) == 255 && page == 4 &&
               tac_fighter_exists(p, f);
    }
    if (d == 858) return page == 6;
    if (d == 879) return page == 6 && (m.GetFlags() & CREW_READY) == 0;
    return false;
}

}  // namespace

// Indexed by the column numbers in kTacCrewLayout. row_cells fills its texts by the same numbers,
// so reordering these entries means changing both.
const TacColumnKind kTacColumnKinds[12] = {
    {"", "TITLE", 120, kAlignLeft},           {"", "NAME", 120, kAlignLeft},
    {"LIFE", "FACTOR", 55, kAlignCentre},     {"FATIGUE", "FACTOR", 55, kAlignCentre},
    {"ARTIFICIAL", "INTELLIGENCE", 80, kAlignCentre}, {"DOG", "FIGHTING", 64, kAlignCentre},
    {"BOMBING", "ACCURACY", 66, kAlignCentre}, {"COMBAT", "MISSIONS", 60, kAlignCentre},
    {"COMBAT", "KILLS", 55, kAlignCentre},    {"", "STATUS", 55, kAlignRight},
    {"", "", 20, kAlignRight},                {"", "ASSIGNMENT", 170, kAlignRight},
};

// Each layout ends with its rows per page, its slots and the index of its first member. The blocks
// join without gaps: page 6 starts at 77 with 40 slots, so page 7 starts at 117, and page 8 ends
// at 157 + 39 = 196. An empty width list means the default widths of the column kinds.
const TacCrewLayout kTacCrewLayout[8] = {
    {90, 20, {0, 2, 3, 4, 9, 11, N}, {}, 9, 9, 0},
    {90, 20, {1, 2, 3, 4, 9, 11, N}, {}, 8, 8, 9},
    {69, 15, {10, 2, 3, 4, 9, 11, N}, {}, 20, 20, 17},
    {69, 15, {10, 2, 3, 4, 9, 11, N}, {}, 20, 20, 37},
    {69, 15, {10, 2, 3, 4, 9, 11, N}, {}, 20, 20, 57},
    {69, 15, {10, 2, 3, 4, 9, 11, N}, {}, 20, 40, 77},
    {90, 20, {1, 2, 3, 4, 9, 11, N}, {}, 10, 40, 117},
    {69, 15, {10, 2, 3, 4, 9, 11, N}, {}, 20, 40, 157},
};

// Pages count from 1 and the table from 0; a page out of range gets the nearest layout.
const TacCrewLayout& tac_layout(int page) { return kTacCrewLayout[std::clamp(page, 1, 8) - 1]; }

int tac_column_count(const TacCrewLayout& t) {
    int n = 0;
    while (n < 12 && t.kinds[static_cast<size_t>(n)] >= 0) ++n;
    return n;
}

int tac_column_width(const TacCrewLayout& t, int column) {
    const int w = t.widths[static_cast<size_t>(column)];
    return w != 0 ? w : kTacColumnKinds[t.kinds[static_cast<size_t>(column)]].width;
}

int tac_table_width(const TacCrewLayout& t) {
    int sum = 0;
    for (int c = 0; c < tac_column_count(t); ++c) sum += tac_column_width(t, c);
    return sum;
}

// Centres the table on column 310. Page 1 is 120 + 55 + 55 + 80 + 55 + 170 = 535 wide, so it
// starts at 310 - 267 = 43.
int tac_table_left(const TacCrewLayout& t) { return 310 - tac_table_width(t) / 2; }

bool tac_listed(const CrewMember* m) { return m && m->IsStaffed(); }

// Slots are paged first and unstaffed ones dropped afterwards, so a page can show fewer rows than
// it has room for. k counts the rows kept and closes the gaps: on page 1 with slot 1 unstaffed,
// slot 0 stands at 90 + 42 = 132 and slot 2 at 152.
std::vector<TacRow> tac_rows_place(const PlayerRecord& p, int page, int scroll) {
    const TacCrewLayout& t = tac_layout(page);
    std::vector<TacRow> out;
    int k = 0;
    for (int i = 0; i < t.rows_per_page; ++i) {
        const int slot = scroll * t.rows_per_page + i;
        if (slot >= t.entries) break;
        const int index = t.first + slot;
        if (!tac_listed(p.GetCrewMember(index))) continue;
        out.push_back({index, t.header_row + 42 + (k % t.rows_per_page) * t.row_height});
        ++k;
    }
    return out;
}

// Counts slots, staffed or not: page 6 can scroll from 0, as 20 < 40, but not from 1, as 40 < 40
// fails.
bool tac_scroll_down(int page, int scroll) {
    const TacCrewLayout& t = tac_layout(page);
    return (scroll + 1) * t.rows_per_page < t.entries;
}

int tac_task_id(const CrewMember& m) { return m.GetCompartmentId(); }

std::string tac_duty_text(const PlayerRecord& p, int index) {
    const CrewMember* m = p.GetCrewMember(index);
    if (!m) return "";
    if (m->GetDuty() == kDutyOff && tac_task_id(*m) != -1) return "OFF DUTY";
    return p.CrewDutyText(index);
}

// Without an asset class no craft exists. The cap of 16 matches the 16 codes in each craft range
// of the duties.
bool tac_fighter_exists(PlayerRecord& p, int n) {
    const AssetClass* c = own_class(p);
    return c && n >= 0 && n < std::min(asset_fighter_count(*c), 16);
}
bool tac_shuttle_exists(PlayerRecord& p, int n) {
    const AssetClass* c = own_class(p);
    return c && n >= 0 && n < std::min(asset_shuttle_count(*c), 16);
}
bool tac_vehicle_exists(PlayerRecord& p, int n) {
    const AssetClass* c = own_class(p);
    return c && n >= 0 && n < std::min(asset_other_craft_count(*c), 16);
}

// Steps round the ring until duty_allowed agrees, so a starting duty that lies on the ring is
// tried last. A kept duty comes back unchanged, and so does any duty when there is no such member.
// A step of 0 counts as upwards.
int next_allowed_duty(PlayerRecord& p, int page, int index, int duty, int step) {
    CrewMember* m = p.GetCrewMember(index);
    if (!m) return duty;
    if (duty_kept(p, *m, duty)) return duty;
    int d = duty;
    for (;;) {
        d = duty_step(d, step < 0 ? -1 : 1);
        // This happens on the search itself, so in an evacuation collecting the duty list marks
        // the member too, unless the present duty is kept.
        if (p.ShipCondition == 4) m->SetFlag(CREW_TEMPORARY_DUTY);
        if (duty_allowed(p, *m, page, index, d)) return d;
    }
}

std::vector<std::pair<int, std::string>> duty_list_collect(PlayerRecord& p, int page, int index) {
    std::vector<std::pair<int, std::string>> out;
    CrewMember* m = p.GetCrewMember(index);
    if (!m) return out;
    const int16_t real = m->Duty;
    int d = real;
    // A code already in the list means the ring has been walked once. A kept duty is returned by
    // the first call and again by the second, so the list then holds that one entry.
    for (;;) {
        d = next_allowed_duty(p, page, index, d, 1);
        if (std::any_of(out.begin(), out.end(), [d](const auto& e) { return e.first == d; })) break;
        // The record's duty text reads the member's duty: it holds the code for a moment.
        m->Duty = static_cast<int16_t>(d);
        out.emplace_back(d, tac_duty_text(p, index));
        // Put back before the next search, and so that the member leaves with the duty it came
        // with.
        m->Duty = real;
    }
    // The walk starts after the member's own duty; sorting makes the order independent of it.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

std::vector<std::string> inventory_lines(const CrewMember& m) {
    std::vector<std::string> out;
    for (int i = 0; i <= 385; ++i) {
        const int count = m.Items[static_cast<size_t>(i)];
        if (count <= 0) continue;
        char line[96];
        std::snprintf(line, sizeof line, "%dx %s", count, item_record_name(i));
        out.emplace_back(line);
    }
    return out;
}

// ---- Medical bay ----
std::vector<int> medical_patients(const PlayerRecord& p) {
    std::vector<int> out;
    for (int i = 0; i <= 196; ++i) {
        const CrewMember* m = p.GetCrewMember(i);
        if (!tac_listed(m)) continue;
        const int flags = m->GetFlags();
        const bool in_bay = m->GetDuty() == DUTY_MEDIBAY && tac_task_id(*m) == kCompartmentMedibay;
        // Members 0 to 16 are listed when dead or being cloned even outside the bay, which lets
        // action 1 reach them; it takes patients up to 16. Later members must be in the bay, and
        // the dead among them are left out.
        const bool listed = i >= 17 ? in_bay && flags != CREW_VACANT && flags != CREW_DEAD
                                    : (flags & (CREW_DEAD | CREW_CLONING | CREW_CLONE_SUSPENDED)) != 0 ||
                                          (in_bay && flags != CREW_VACANT);
        if (listed) out.push_back(i);
    }
    return out;
}

bool medibay_destroyed(PlayerRecord& p) { return p.GetSystemRecord(kMedibaySystem).IsDestroyed(); }

// With 20 patients the test 20 < 20 fails and one page is enough; a 21st allows scrolling.
bool medical_scroll_down(int scroll, int patients) { return scroll * kMedRowsPerPage + kMedRowsPerPage < patients; }

bool medical_officer_on_station(const PlayerRecord& p) {
    const CrewMember* m = p.GetCrewMember(kMedicalOfficer);
    return m && m->GetDuty() == DUTY_ON_STATION && tac_task_id(*m) == kCompartmentMedibay;
}

// The one rule for what may be done, used both to light the buttons and to check a click. Actions
// 0 and 3 need a ready officer and one item in stock; action 2 needs neither, just a living
// patient on medibay duty who is not being cloned.
bool medical_action_possible(PlayerRecord& p, int patient, int action) {
    const CrewMember* m = p.GetCrewMember(patient);
    if (!m) return false;
    const int flags = m->GetFlags();
    const bool cloning = (flags & (CREW_CLONING | CREW_CLONE_SUSPENDED)) != 0;
    const bool in_bay = m->GetDuty() == DUTY_MEDIBAY;
    // The officer as patient counts as ready, since a member on medibay duty cannot also be on
    // station.
    const bool officer_ready = p.GetCrewDuty(kMedicalOfficer) == DUTY_ON_STATION || patient == kMedicalOfficer;
    switch (action) {
    case 0:
        return officer_ready && !cloning && p.GetItemStock(25) >= 1 && in_bay && m->GetCondition() < 100;
    case 1: {
        // officer_ready is not used here: with system 3 intact no officer is needed, and with it
        // destroyed the officer must be on station.
        const AssetClass* c = own_class(p);
        return c && c->HasSystem(23) && (flags & CREW_DEAD) != 0 && !cloning && patient <= 16 &&
               !p.GetSystemRecord(23).IsDestroyed() &&
               (!p.GetSystemRecord(3).IsDestroyed() || p.GetCrewDuty(kMedicalOfficer) == DUTY_ON_STATION);
    }
    case 2:
        return flags != CREW_VACANT && (flags & (CREW_DEAD | CREW_CLONING | CREW_CLONE_SUSPENDED)) == 0 && in_bay;
    case 3:
        return officer_ready && !cloning && p.GetItemStock(38) >= 1 && in_bay && (flags & CREW_INFECTED) != 0;
    default:
        return false;
    }
}

bool medical_action_run(PlayerRecord& p, int patient, int action) {
    // The steps below rely on this check: it ensures that the member exists, that the stock is at
    // least 1 where an item is used, and that action 1 has an asset class to dereference.
    if (!medical_action_possible(p, patient, action)) return false;
    CrewMember* m = p.GetCrewMember(patient);
    switch (action) {
    case 0:
        p.TreatCrew(patient);
        p.AdjustItemStock(25, -1);
        break;
    case 1: {
        const AssetClass* c = own_class(p);
        const int minimum = c->PowerEntryFor(18).Minimum();
        // Say Minimum() is 5 and consumer 18 has no power. A net power of 3 takes this branch,
        // while 8 takes the other, which adjusts the consumer's power before the clone starts. If
        // the consumer already has power, net power is not looked at.
        if (p.GetConsumerPower(18) < 1 && p.NetPower() < minimum) {
            // Not enough power for the module: the clone starts and waits at once.
            m->OnEvent(2);
            m->OnEvent(3);
        } else {
            if (p.GetConsumerPower(18) == 0) p.AdjustPower(p.PowerPosition(18), 1);
            m->OnEvent(2);
        }
        break;
    }
    case 2:
        p.SetCrewDuty(patient, kDutyOff);
        break;
    case 3:
        p.CureCrew(patient);
        p.AdjustItemStock(38, -1);
        break;
    default:
        return false;
    }
    return true;
}

// The order is that of the page's columns: name, life, fatigue, status, assignment. An unknown
// member gives five empty strings.
std::array<std::string, 5> medical_row_texts(const PlayerRecord& p, int patient) {
    std::array<std::string, 5> t;
    const CrewMember* m = p.GetCrewMember(patient);
    if (!m) return t;
    const int flags = m->GetFlags();
    t[0] = (flags & CREW_VACANT) ? "<VACANT>" : p.CrewName(patient);
    t[1] = m->IsPresent() ? std::to_string(m->GetCondition()) : "N/A";
    t[2] = m->IsPresent() ? std::to_string(m->GetFatigue()) : "N/A";
    t[3] = m->GetStatusText();
    // After action 2 the duty is no longer the medibay, so the row, which stays on the page, reads
    // RELEASED.
    t[4] = m->GetDuty() == DUTY_MEDIBAY || (flags & CREW_DEAD) ? p.CrewDutyText(patient) : "RELEASED";
    return t;
}
