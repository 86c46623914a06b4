// The CVD's support-craft, power, system-damage and career pages, and the support-craft state
// texts and colours.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/info.h"
#include "core/flight_state.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/view_state.h"
#include "hud/g2d.h"
#include "hud/hud_cvd.h"
#include "hud/hud_host.h"
#include "hud/hud_panel.h"
#include "player/datatables.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/info_services.h"
#include "world/world_events.h"
#include "regions/away.h"
#include "controls/fleet_menus.h"
#include "controls/store_menus.h"
#include "world/anomaly.h"
#include "hud/symbology.h"
#include "player/assetmgr.h"
#include "player/pl_log.h"
#include "player/player.h"
#include "regions/region.h"
#include "regions/timeline.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"

namespace {

const AssetClass* own_class() { return gamer ? gamer->GetAssetClass() : nullptr; }

// Crew aboard a fighter (0..15), shuttle or ground vehicle by its group (1, 2, 3).
int crew_aboard_count(int group, int index) {
    if (!gamer) return 0;
    // Each comparison counts as 0 or 1, so a fighter yields 0 to 2. The value 255 marks an empty
    // seat, here and in the loop below.
    if (group == 1) return (gamer->FindFcPilot(index) != 255) + (gamer->FindFcCopilot(index) != 255);
    int n = 0;
    // Groups other than 1 and 2 are counted as ground vehicles, with 4 places against a shuttle's
    // 20.
    const int places = group == 2 ? 20 : 4;
    for (int k = 0; k < places; ++k)
        if ((group == 2 ? gamer->FindShuttleCrew(index, k) : gamer->FindAtvCrew(index, k)) != 255) ++n;
    return n;
}

// The raw state code of slot 1..48 (0 without a record).
int craft_state(int slot) {
    // Slot 0, the command craft, has no raw state here; support_state answers for it before
    // calling.
    if (!gamer || slot < 1 || slot > 48) return 0;
    const auto i = static_cast<size_t>(craft_slot_index(slot));
    switch (craft_slot_group(slot)) {
        case 1: return gamer->FlightCraft[i].Status;
        case 2: return gamer->Shuttles[i].Status;
        default: return gamer->GroundVehicles[i].Status;
    }
}

// The average condition of a craft's systems (the command craft's own-ship systems for slot 0).
template <class Systems>
int average_condition(const Systems& systems) {
    int sum = 0;
    for (const SystemRecord& s : systems) sum += s.Condition();
    // Integer division drops the fraction: 100, 95, 90 and 80 average 91. An empty set gives 0
    // instead of dividing by zero.
    return systems.empty() ? 0 : sum / static_cast<int>(systems.size());
}
// Unlike craft_state, this accepts slot 0 and averages the own-ship systems for it. It does no
// range check of its own, so callers must pass a slot from 0 to 48.
int craft_condition(int slot) {
    if (!gamer) return 0;
    const auto i = static_cast<size_t>(craft_slot_index(slot));
    switch (craft_slot_group(slot)) {
        case 0: return average_condition(gamer->ShipSystems);
        case 1: return average_condition(gamer->FlightCraft[i].Systems);
        case 2: return average_condition(gamer->Shuttles[i].Systems);
        default: return average_condition(gamer->GroundVehicles[i].Systems);
    }
}

}  // namespace

// ---- States ----

int support_state(int slot) {
    // The command craft always counts as deployed.
    if (slot == 0) return 10;
    if (slot < 1 || slot > 48) return 0;
    const int state = craft_state(slot);
    // State 17 is derived: a craft whose raw state is 6 (ready) but has nobody aboard is reported
    // as unmanned. The text and colour functions below rely on this, while hud_support_page makes
    // the same distinction itself from the raw state.
    if (state == 6 && crew_aboard_count(craft_slot_group(slot), craft_slot_index(slot)) == 0) return 17;
    return state;
}

// Colours follow the derived state, so a ready craft gets 10 with crew and 96 without. Codes not
// listed share colour 4 with state 16. The support page picks its own colours, for example 95
// instead of 15 for a deployed craft.
int support_state_colour(int slot) {
    switch (support_state(slot)) {
        case 3: return 79;
        case 6: return 10;
        case 7: return 95;
        case 8: return 111;
        case 9: return 79;
        case 10: return 15;
        case 13: return 8;
        case 16: return 4;
        case 17: return 96;
        default: return 4;
    }
}

// Zero means there is no time to give: no player, a slot outside 1 to 48, or an unknown group.
int32_t support_ready_minute(int slot) {
    if (!gamer || slot < 1 || slot > 48) return 0;
    const int i = craft_slot_index(slot);
    switch (craft_slot_group(slot)) {
        case 1: return gamer->GetFcReadyTime(i);
        case 2: return gamer->GetShuttleRepairTime(i);
        case 3: return gamer->GetAtvRepairTime(i);
        default: return 0;
    }
}

const char* support_state_text(int slot) {
    // This key stays for every state without a case below, including 9, which has its own colour
    // but no text of its own.
    const char* key = "HUD_OFFLINE";
    switch (support_state(slot)) {
        case 3: key = "HUD_DESTROYED"; break;
        case 6: key = "HUD_READY"; break;
        case 7: key = "HUD_READYING"; break;
        case 8: key = "HUD_ENGINEERING"; break;
        case 10: key = "HUD_DEPLOYED"; break;
        case 13: key = "HUD_EJECTED"; break;
        case 16: key = "HUD_STOLEN"; break;
        case 17: key = "HUD_UNMANNED"; break;
        default: break;
    }
    return text_lookup(key);
}

// Takes a ground vehicle's index from 0 to 15, not a slot number. An index outside that range
// reads as available, as does a state without a case.
const char* atv_state_text(int index) {
    if (!gamer || index < 0 || index > 15) return text_lookup("HUD_AVAILABLE");
    const AtvRecord& v = gamer->GroundVehicles[static_cast<size_t>(index)];
    switch (v.Status) {
        case 3: return text_lookup("HUD_DESTROYED");
        // Same rule as state 17 in support_state: ready needs at least one crew member aboard.
        case 6: return text_lookup(crew_aboard_count(3, index) ? "HUD_READY" : "HUD_UNMANNED");
        case 10: return v.OrderName();
        default: return text_lookup("HUD_AVAILABLE");
    }
}

void minutes_text(char* buffer, size_t size, int minutes) {
    if (!buffer || size == 0) return;
    // Days, hours and minutes: 4000 gives 4000 / 1440 = 2, 66 % 24 = 18 and 4000 % 60 = 40, so
    // "002:18:40".
    std::snprintf(buffer, size, "%03d:%02d:%02d", minutes / 1440, minutes / 60 % 24, minutes % 60);
}

// ---- Support-craft page ----

SupportPick support_pick(int& index, int fighters, int shuttles, int others) {
    const int total = fighters + shuttles + others;
    // With no craft the index is left untouched and an empty pick returned.
    if (total <= 0) return {};
    // Stepping past either end wraps to the other. An index far out of range also lands on the
    // first or last craft, not on a remainder.
    if (index >= total) index = 0;
    else if (index < 0) index = total - 1;
    if (index < fighters) return {index + 1, 'F', index + 1};
    // Slots run 1 to 16 for fighters, 17 to 32 for shuttles and from 33 for the others, whatever
    // number of each the class carries. With 4 fighters and 2 shuttles, index 5 is slot 17 + 5 - 4
    // = 18, shown as S number 2.
    if (index < fighters + shuttles) return {17 + index - fighters, 'S', index - fighters + 1};
    return {33 + index - fighters - shuttles, 'O', index - fighters - shuttles + 1};
}

void hud_support_page(int left, int right, int top, int bottom) {
    FleetCraftRecord* c = cvd_craft();
    const AssetClass* a = own_class();
    const int F = a ? asset_fighter_count(*a) : 0, S = a ? asset_shuttle_count(*a) : 0,
              O = a ? asset_other_craft_count(*a) : 0;
    const int cx = (left + right) / 2;
    // Without a player the class is null and the counts are zero, so this return also guarantees a
    // non-null gamer for the rest of the page.
    if (!c || F + S + O == 0) {
        cvd_text("NO SUPPORT CRAFT", cx, (top + bottom) / 2, 9, 1, 4);
        return;
    }
    // The page stays blank when own-ship system 12 is too damaged to be reliable, or in a view
    // state other than 0.
    if (!cvd_reliable(gamer->ShipSystems[12].Condition()) || ViewState != 0) return;
    // The stored byte is read as signed so that a step below zero, kept as 255, comes back as -1
    // and wraps to the last craft. The wrapped index is then written back for the next frame.
    int index = static_cast<int8_t>(cvd_support_index(*c));
    const SupportPick pick = support_pick(index, F, S, O);
    cvd_support_index(*c) = static_cast<uint8_t>(index);
    // The pick's number counts from 1 within its group; n and i are the same position counted from
    // 0, used for names, crew and records.
    const int n = pick.number - 1;
    const auto i = static_cast<size_t>(n);
    char line[96];
    const char* name = pick.group == 'F' ? fighter_name(n) : pick.group == 'S' ? shuttle_name(n) : other_craft_name(n);
    std::snprintf(line, sizeof line, "%cC-%d (%s)", pick.group, pick.number, name);
    cvd_text(line, cx, top + 1, 8, 0, 4);

    const int u = craft_condition(pick.slot);
    const int damage_colour = u >= 90 ? 99 : u >= 15 ? 95 : 79;
    const int state = craft_state(pick.slot);
    const int group = craft_slot_group(pick.slot);
    const bool crewed = crew_aboard_count(group, n) > 0;
    int colour = 95;
    // These defaults serve state 16 and any other code without a case below.
    const char* key = "HUD_STOLEN";
    bool timed = false;
    switch (state) {
        case 0: key = "HUD_NOT_SCHED"; break;
        case 1: key = "HUD_OPERATIONAL"; break;
        case 2: key = "HUD_DAMAGED"; break;
        case 3: key = "HUD_DESTROYED", colour = 79; break;
        case 5: key = "HUD_SUSPENDED"; break;
        case 6: key = crewed ? "HUD_READY" : "HUD_UNMANNED", colour = crewed ? 10 : 96; break;
        case 7: key = "HUD_READYING", timed = true; break;
        case 8: key = "HUD_ENGINEERING", timed = true, colour = 111; break;
        case 9: key = "HUD_OFFLINE"; break;
        case 10: key = "HUD_DEPLOYED"; break;
        default: break;
    }
    if (timed) {
        std::string clock = game_time_text(support_ready_minute(pick.slot));
        // Keeps only what follows the last space. If there is no space, rfind returns npos, and
        // adding 1 wraps to 0, so the whole text is kept.
        clock = clock.substr(clock.rfind(' ') + 1);
        // The colon blinks by being swapped for a space, which keeps the text the same length.
        if (hud_blink_phase())
            if (const size_t colon = clock.find(':'); colon != std::string::npos) clock[colon] = ' ';
        std::snprintf(line, sizeof line, "%s %5s", text_lookup(key), clock.c_str());
    } else {
        std::snprintf(line, sizeof line, "%s", text_lookup(key));
    }
    cvd_text(line, cx, top + 16, 8, 0, colour);
    // A destroyed craft shows only its name and state; the rows below would describe a craft that
    // is gone.
    if (state == 3) return;

    const int L = hud_scale_y(12);
    const int lx = left + (right - left) * 8 / 20;
    int y = top + 38;
    // Captures y by reference, so each call moves down one line and the order of the calls is the
    // order on screen.
    const auto row = [&](const char* label_key, const char* value, int value_colour) {
        cvd_text(text_lookup(label_key), lx, y, 4, 0, 2);
        cvd_text(value, lx + 2, y, 0, 0, value_colour);
        y += L;
    };
    char value[96];
    const int charge = group == 1 ? gamer->FlightCraft[i].ReactorCharge
                     : group == 2 ? gamer->Shuttles[i].ReactorCharge
                                  : gamer->GroundVehicles[i].ReactorCharge;
    std::snprintf(value, sizeof value, "%d%%", charge);
    row("HUD_CHARGE", value, 2);
    // Damage is the complement of the average condition: 87 shows as 13%, in the middle colour 95.
    std::snprintf(value, sizeof value, "%d%%", 100 - u);
    row("HUD_DAMAGE", value, damage_colour);
    if (group == 1) {
        static const char* const kMissions[7] = {"HUD_STRIKE", "HUD_INTERCEPT", "HUD_PATROL", "HUD_SAD",
                                                 "HUD_ESCORT", "HUD_CAP",       "HUD_SEAD"};
        const int m = gamer->FlightCraft[i].Mission;
        // A mission code outside 0 to 6 falls back to the default text instead of indexing past
        // the table.
        row("HUD_MISSION", text_lookup(m >= 0 && m < 7 ? kMissions[m] : "HUD_DEF"), 2);
        const int seats[2] = {gamer->FindFcPilot(n), gamer->FindFcCopilot(n)};
        const char* labels[2] = {"HUD_PILOT", "HUD_COPILOT"};
        for (int s = 0; s < 2; ++s) {
            // Seat 255 is empty and 253 maps to crew name 0. Other values are offset by 9, so 4
            // looks up name 13.
            const std::string who = seats[s] == 255 ? "---" : crew_name(seats[s] == 253 ? 0 : seats[s] + 9);
            std::snprintf(value, sizeof value, "%s", who.c_str());
            row(labels[s], value, 2);
        }
    } else if (group == 2) {
        const ShuttleRecord& sh = gamer->Shuttles[i];
        row("HUD_MISSION", gamer->ShuttleOrderName(n), 2);
        std::snprintf(value, sizeof value, "%d", crew_aboard_count(2, n));
        row("HUD_CREW", value, 2);
        // Turns free space out of 2000 into the share used: 500 free gives 100 - 25 = 75%. The
        // division truncates the free share, so the used share rounds up: 1990 free shows 1%.
        std::snprintf(value, sizeof value, "%d%%", 100 - craft_load_space(kSlotFirstShuttle + n) * 100 / 2000);
        row("HUD_CARGO", value, 2);
        // Both load fields hold an index from 0, shown plus one. The upper limits, 15 here and 3
        // for the drone, keep a stray value from reading beyond the records.
        if (sh.LoadedVehicle == kNoCraftLoaded || sh.LoadedVehicle > 15)
            std::snprintf(value, sizeof value, "%s", text_lookup("HUD_NONE"));
        else
            std::snprintf(value, sizeof value, "%d (%s)", sh.LoadedVehicle + 1, atv_state_text(sh.LoadedVehicle));
        row("HUD_ATV", value, 2);
        if (sh.LoadedDrone == kNoCraftLoaded || sh.LoadedDrone > 3)
            std::snprintf(value, sizeof value, "%s", text_lookup("HUD_NONE"));
        else
            std::snprintf(value, sizeof value, "%d (%s)", sh.LoadedDrone + 1,
                          gamer->Drones[sh.LoadedDrone].StatusText());
        row("HUD_DRONE", value, 2);
    } else {
        std::snprintf(value, sizeof value, "%s", gamer->GroundVehicles[i].StatusText());
        if (std::strstr(value, "LOADED ON ")) {
            // This text stands if no shuttle claims the vehicle. Otherwise the loop replaces it
            // with the carrier, numbered as in that shuttle's own heading: index 1 gives "ABOARD
            // SC-2".
            std::snprintf(value, sizeof value, "%s AVAILABLE", gamer->GroundVehicles[i].StatusText());
            for (int s = 0; s < 16; ++s)
                if (gamer->Shuttles[static_cast<size_t>(s)].LoadedVehicle == n) {
                    std::snprintf(value, sizeof value, "ABOARD SC-%d", s + 1);
                    break;
                }
        }
        row("HUD_MISSION", value, 2);
        std::snprintf(value, sizeof value, "%d", crew_aboard_count(3, n));
        row("HUD_CREW", value, 2);
        // Same sum as for shuttles, but with a capacity of 500.
        std::snprintf(value, sizeof value, "%d%%", 100 - craft_load_space(kSlotFirstVehicle + n) * 100 / 500);
        row("HUD_CARGO", value, 2);
    }
}

// ---- Power page ----

PowerLayout power_layout(int width) {
    // Only these exact screen widths have their own layout; every other width takes the default.
    switch (width) {
        case 640: return {2, 28};
        case 800: return {2, 40};
        case 1024: return {0, 30};
        case 1152: return {0, 35};
        case 1280: return {0, 40};
        default: return {2, 20};
    }
}

void hud_power_page(int left, int right, int top, int bottom) {
    (void)bottom;
    FleetCraftRecord* c = cvd_craft();
    if (!c || !gamer) return;
    const PowerLayout layout = power_layout(hud_screen_width());
    const int line = hud_scale_y(11);
    // The right edge of the name column, measured back from the page's right: 40 percent of a
    // 300-pixel page puts it 120 pixels in.
    const int names = right - (right - left) * layout.percent / 100;
    // Two halves of ten entries each. As with the support index, the byte is read as signed so
    // that stepping down from 0 gives -1, which wraps to 1, while 2 wraps to 0.
    int half = static_cast<int8_t>(cvd_power_half(*c));
    if (half > 1) half = 0;
    else if (half < 0) half = 1;
    cvd_power_half(*c) = static_cast<uint8_t>(half);
    int y = top + 1;
    cvd_text("POWER SYSTEMS STATUS", names, y, 4, layout.font, 15);
    cvd_text(half ? "(2)" : "(1)", right - 1, y, 4, layout.font, 15);
    y += line + line / 2;
    const AssetClass* a = own_class();
    if (!a) return;
    // The second half starts at entry 10 and stops at the class's count, so 14 entries leave four
    // rows there. The index k must mean the same entry in the class's table and in GetPowerLevel.
    for (int k = 10 * half; k < a->PowerEntryCount() && k < 10 * half + 10; ++k) {
        cvd_text(a->PowerEntryAt(k).Name().c_str(), names, y, 4, layout.font, 7);
        const int level = gamer->GetPowerLevel(k);
        char value[16];
        std::snprintf(value, sizeof value, "%d", level);
        cvd_text(value, right - 1, y, 4, layout.font, level == 0 ? 4 : 99);
        y += line;
    }
}

// ---- System-damage page ----

std::vector<IconCell> damage_grid(int kind, int cx, int cy, int w, int h) {
    // Indexed by kind, so the order of the four blocks must follow the kCvd values. Each number is
    // a system index and, as hud_damage_page uses it, also the icon's cell in the sheet.
    static const std::vector<std::vector<int>> kRows[4] = {
        {{0, 20, 3, 8, 15, 10}, {1, 17, 2, 9, 18, 12}, {19, 4, 11, 13, 6}, {21, 5, 22, 14, 7}},
        {{24, 0, 8, 20, 29}, {22, 3, 17, 16, 11}, {4, 12, 19, 5}},
        {{24, 22, 0, 3, 20}, {19, 17, 8, 15, 5}},
        {{24, 22, 0, 3, 20}, {19, 17, 8, 12, 5}},
    };
    if (kind < 0 || kind > 3) return {};
    const int px = w + 2, py = h + 2;
    // Centres five columns and two rows, as the last two kinds need. With w 24 and cx 200 the
    // pitch is 26 and the first icon starts at 200 - 52 - 13 = 135.
    int x0 = cx - 2 * px - px / 2, y0 = cy - h;
    // Six columns and four rows start further left and higher: with the same numbers x0 is 200 -
    // 24 - 52 = 124. The fighter's three rows only need a different top.
    if (kind == kCvdCommand) x0 = cx - w - 2 * px, y0 = cy - py - h;
    else if (kind == kCvdFighter) y0 = cy - h - h / 2;
    std::vector<IconCell> out;
    int y = y0;
    // Each row starts at the same x0, so shorter rows are left-aligned, not centred.
    for (const std::vector<int>& r : kRows[kind]) {
        int x = x0;
        for (int system : r) {
            out.push_back({x, y, system});
            x += px;
        }
        y += py;
    }
    return out;
}

void hud_damage_page(int left, int right, int top, int bottom) {
    FleetCraftRecord* c = cvd_craft();
    if (!c || !gamer) return;
    // Must come before the icons: system_icon_draw reads this clip as the size to which a hit
    // system's icon grows.
    g2d_clip_set(left, top, right, bottom);
    const int kind = c->is_command_ship ? kCvdCommand : c->is_fighter ? kCvdFighter : c->is_shuttle ? kCvdShuttle : kCvdOther;
    // The condition of one system per craft kind decides how well the page can be read. Too low
    // for cvd_reliable and no icons are drawn; below 90 they are drawn under noise.
    int rho = 0;
    const auto index = static_cast<size_t>(craft_slot_index(c->craft_slot));
    if (kind == kCvdCommand) rho = gamer->ShipSystems[15].Condition();
    else if (kind == kCvdFighter) rho = gamer->FlightCraft[index].Systems[10].Condition();
    else if (kind == kCvdShuttle) rho = gamer->Shuttles[index].Systems[8].Condition();
    else rho = gamer->GroundVehicles[index].Systems[11].Condition();
    if (!cvd_reliable(rho)) return;
    const int w = hud_scale_x(24), h = hud_scale_y(20);
    for (const IconCell& cell : damage_grid(kind, (left + right) / 2, (top + bottom) / 2, w, h)) {
        switch (kind) {
            // The command craft's function takes a list because one icon can stand for several
            // systems; here each icon stands for one.
            case kCvdCommand: system_icon_cc(cell.x, cell.y, w, h, cell.system, {cell.system}); break;
            case kCvdFighter: system_icon_fighter(cell.x, cell.y, w, h, cell.system, cell.system); break;
            case kCvdShuttle: system_icon_shuttle(cell.x, cell.y, w, h, cell.system, cell.system); break;
            default: system_icon_other(cell.x, cell.y, w, h, cell.system, cell.system); break;
        }
    }
    // Drawn last so that the noise lies over the icons.
    if (rho < 90) g2d_noise(left, top, right, bottom);
}

// ---- Career page ----

void hud_career_page(int left, int right, int top, int bottom) {
    if (!gamer) return;
    const int L = hud_scale_y(12);
    const int x = left + (right - left) / 2 - (right - left) / 8;
    // Ten lines are centred: two for the heading and its gap, then eight rows. Adding a row means
    // changing this number.
    int y = (top + bottom - 10 * L) / 2;
    const AcmTimelineState& acm = acm_timeline();
    const AcmTimelineEntry* entry =
        acm.current >= 0 && acm.current < static_cast<int>(acm.entries.size()) ? &acm.entries[static_cast<size_t>(acm.current)] : nullptr;
    // The entry is null when the current index is outside the list, so running being true also
    // guarantees that entry can be read below.
    const bool running = entry && acm.stage >= kAcmStarted && acm.stage <= kAcmEnd;
    int times[3] = {0, 0, 0}, colours[3] = {8, 8, 8};
    if (running) {
        // Starts with the planned delay of all three phases; the steps below then overwrite those
        // already past and the current one.
        times[0] = entry->start_delay, times[1] = entry->arrival_delay, times[2] = entry->end_delay;
        colours[0] = colours[1] = colours[2] = 95;
        // Clamped so that a due time already passed shows zero, not a negative time.
        const int left_minutes = std::max(0, acm.due - gamer->GameClock);
        const int at = acm.stage - 1;  // the time the stage counts down
        // Phases already past show zero in the dim colour. In stage 2, at is 1: the first time
        // becomes 0, the second the minutes left and the third keeps its end delay. Stages must
        // run from 1 to 3 for at to fit these arrays.
        for (int k = 0; k < at; ++k) times[k] = 0, colours[k] = 8;
        times[at] = left_minutes;
        colours[at] = acm.stage == kAcmEnd ? 99 : 79;
    }
    const auto line = [&](const char* key, const char* value, int colour) {
        cvd_text(text_lookup(key), x, y, 4, 0, 7);
        cvd_text(value, x, y, 0, 0, colour);
        y += L;
    };
    cvd_text(text_lookup("HUD_A_ACM"), x, y, 4, 0, 7);
    cvd_text(text_lookup("HUD_STATUS"), x + 3, y, 0, 0, 7);
    y += 2 * L;
    char value[64];
    // Null when nothing is running or the region isn't found; both show dashes, though the colour
    // still follows running.
    const RegionRecord* theatre = running ? region_at(entry->theatre) : nullptr;
    if (theatre) std::snprintf(value, sizeof value, "%s", name_strip_z(region_name(*theatre)));
    else std::snprintf(value, sizeof value, "--------");
    line("HUD_A_THEATRE", value, running ? 95 : 8);
    const char* keys[3] = {"HUD_A_START", "HUD_A_END", "HUD_A_NEXT"};
    for (int k = 0; k < 3; ++k) {
        // The placeholder has the same nine characters as a time with three-digit days, such as
        // "000:01:40" for 100 minutes.
        if (running) minutes_text(value, sizeof value, times[k]);
        else std::snprintf(value, sizeof value, "---:--:--");
        line(keys[k], value, colours[k]);
    }
    std::snprintf(value, sizeof value, "%u", static_cast<unsigned>(gamer->Violations));
    line("HUD_A_VIO", value, 7);
    std::snprintf(value, sizeof value, "%d", gamer->Experience);
    line("HUD_A_EXP", value, 7);
    line("HUD_A_RANK", rank_title(), 7);
    line("HUD_A_CAREER", career_text(gamer->Career), 7);
}
