// The CVD frame, its page choice, the reliability flicker and the crew page.
#include "hud/hud_cvd.h"

#include <cstdio>

#include "controls/info.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "core/random.h"
#include "hud/g2d.h"
#include "hud/hud_host.h"
#include "hud/mfd_frame.h"
#include "player/datatables.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/info_services.h"
#include "world/world_events.h"
#include "player/crew_stations.h"
#include "controls/roster_window.h"
#include "regions/away.h"
#include "controls/fleet_menus.h"
#include "controls/store_menus.h"
#include "controls/crew_messages.h"
#include "hud/weapon_line.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"

namespace {

// Without a player, or for a system index out of range, the condition reads 0, which cvd_reliable
// can never pass because its lowest threshold is 10.
int own_system_condition(int system) {
    return gamer && system >= 0 && system < kShipSystemCount ? gamer->ShipSystems[static_cast<size_t>(system)].Condition()
                                                             : 0;
}

bool disrupted(const FleetCraftRecord& c) { return (c.state_bits & kStateEmd) || (c.damage_flags & 0x20); }

// A member's caption colour: white without a record or while available (present and not dead,
// cloning or suspended), else grey.
int caption_colour(const CrewMember* m) {
    // A missing record returns white before the member is read, so an empty post keeps a bright
    // caption while crew_location shows it as ABSENT.
    if (!m) return 15;
    const bool out = !m->IsPresent() || (m->GetFlags() & (CREW_DEAD | CREW_CLONING | CREW_CLONE_SUSPENDED));
    return out ? 8 : 15;
}

// The list of a fighter, shuttle, other craft or person: the crew indexes aboard. A shuttle or
// other craft lists the seated members who work in its own compartment (craft slot + 58); one
// seated by duty but working elsewhere is not aboard.
std::vector<int> craft_crew(const FleetCraftRecord& c) {
    std::vector<int> out;
    if (!gamer) return out;
    const int index = craft_slot_index(c.craft_slot);
    // 255 is the empty-seat result and becomes null before the lookup, so an empty seat and a
    // missing record are both dropped from the list.
    const auto aboard = [&](int k) {
        const CrewMember* m = k == 255 ? nullptr : gamer->GetCrewMember(k);
        return m && m->GetCompartmentId() == c.craft_slot + 58;
    };
    // Seats are asked in order and empty ones are skipped, so the list follows seat order without
    // gaps and a cursor row is an index into the result.
    if (c.is_shuttle) {
        for (int n = 0; n < 20; ++n)
            if (const int k = gamer->FindShuttleCrew(index, n); aboard(k)) out.push_back(k);
    } else if (c.is_vehicle) {
        for (int n = 0; n < 4; ++n)
            if (const int k = gamer->FindAtvCrew(index, n); aboard(k)) out.push_back(k);
    } else if (c.is_person) {
        // A person lists crew index 0 alone, with no compartment test.
        out.push_back(0);
    }
    return out;
}

// Whether the command craft's class carries flight craft pilots.
bool class_has_pilots() {
    const AssetClass* a = gamer ? gamer->GetAssetClass() : nullptr;
    return a && a->CrewComplement(kCrewPilot).capacity > 0;
}

// The edges arrive here as left, top, right, bottom, while the page functions take left, right,
// top, bottom; keep the swap when adding a page.
void draw_page(int page, FleetCraftRecord& c, int left, int top, int right, int bottom) {
    switch (page) {
        case 0: hud_damage_page(left, right, top, bottom); break;
        case 1: hud_scanner_page(left, right, top, bottom, 0); break;
        case 2: hud_scanner_page(left, right, top, bottom, 1); break;
        case 3: hud_power_page(left, right, top, bottom); break;
        case 4: hud_crew_page(left, right, top, bottom); break;
        case 5: hud_support_page(left, right, top, bottom); break;
        case 6: hud_career_page(left, right, top, bottom); break;
        case 7:
            // A person's list starts at the panel corner. For other craft it is indented and
            // centred as a block of ten lines of 12 per 480, the same start row as the crew page.
            if (c.is_person) scanner_filter_list_draw(left, top);
            else scanner_filter_list_draw(left + hud_scale_x(16), (top + bottom - 10 * hud_scale_y(12)) / 2);
            break;
        default: break;
    }
}

}  // namespace

FleetCraftRecord* cvd_craft() { return PlayerCraft ? fleet_record(PlayerCraft) : nullptr; }

void cvd_text(const char* s, int x, int y, int flags, int font, int colour) {
    g2d_text_palette(s, x, y, flags, font, static_cast<uint32_t>(colour));
}

// The crew page's row cursor indexes this table, so its order fixes both the lines and the
// portrait of each row: row 2 is crew index 4.
const OfficerLine kCvdOfficers[9] = {
    {"HUD_OFF_SELF", 0},    {"HUD_OFF_FLIGHT", 2},   {"HUD_OFF_NAVIGATOR", 4},
    {"HUD_OFF_COMMS", 3},   {"HUD_OFF_COMBAT", 5},   {"HUD_OFF_TACTICAL", 8},
    {"HUD_OFF_MEDICAL", 6}, {"HUD_OFF_RESEARCH", 7}, {"HUD_OFF_CHIEF_ENG", 1},
};

// The byte is read as signed, so 255 counts as -1 and is reset. The command craft may show all
// eight pages; on other craft page 3 turns into 4 and page 5 into 6, and a person's page 0 turns
// into 1. The replacement is stored, so the byte agrees with what is on screen.
int cvd_page_select(FleetCraftRecord& c) {
    const int page = static_cast<int8_t>(c.cvd_page);
    if (page < 0 || page > 7) {
        c.cvd_page = c.is_person ? 1 : 0;
        return -1;
    }
    int shown = page;
    if (c.is_command_ship) return page;
    if (c.is_person && page == 0) shown = 1;
    else if (page == 3) shown = 4;
    else if (page == 5) shown = 6;
    c.cvd_page = static_cast<uint8_t>(shown);
    return shown;
}

// The threshold runs from 10 to 24 and is drawn anew on each call: 25 and above always passes,
// below 10 always fails, and values between flicker. A rho of 17 passes for 8 of the 15
// remainders.
bool cvd_reliable(int rho) { return rho >= kvl::rand() % 15 + 10; }

void hud_cvd_draw(int left, int top, int right, int bottom) {
    FleetCraftRecord* c = cvd_craft();
    if (!c) return;
    // The caller's clip is replaced by the full screen for the panel, so every exit after this
    // point has to restore it.
    const G2dClip saved = g2d_clip_save();
    g2d_clip_full();
    g2d_rect_blend(left, right, top, bottom, c->hud_focus == 2 ? kMfdFillFocus : kMfdFill);
    // This runs on each drawn frame before the page is chosen; when it fails, only the fill and
    // the malfunction text appear and the page byte stays as it was.
    if (!stores_consume(c, 4, 5)) {
        cvd_text(text_lookup("MALFUNCTION"), (left + right) / 2, (top + bottom) / 2, 9, 1, 4);
        g2d_clip_restore(saved);
        return;
    }
    const int page = cvd_page_select(*c);
    static int logged = -1;  // the page last named in the game log
    // Logged only when the page changes, since this function runs each frame; the masks drop the
    // alpha byte of the two colours.
    if (page >= 0 && page != logged) {
        logged = page;
        game_log_above(1, "cvd page %d, list colours rgb %06x %06x\n", page, palette_argb(111) & 0xFFFFFFu,
                       palette_argb(68) & 0xFFFFFFu);
    }
    if (page >= 0) draw_page(page, *c, left + 2, top + 2, right - 2, bottom - 2);
    // The noise comes after the page so that it covers the page's contents, out to the full panel
    // edge.
    if (disrupted(*c)) g2d_noise(left, top, right, bottom);
    g2d_clip_restore(saved);
}

// ---- Crew page ----

void crew_list_wrap(int& page, int& row, int n) {
    // The last page holds the remainder: 20 members give last 2 and last_row 1. Stepping up from
    // page 0, row 0 then lands on page 2, row 1. The page is settled before the row, because a
    // page below 0 sets a row that the row test must still see: with 9 members it sets page 1, row
    // -1, which becomes page 0, row 8.
    const int last = n / 9, last_row = n - 9 * last - 1;
    if (page < 0) {
        page = last, row = last_row;
    } else if (page > last) {
        page = 0, row = 0;
    }
    if (row < 0) {
        if (page > 0) --page, row = 8;
        else page = last, row = last_row;
    } else if (page < last && row > 8) {
        ++page, row = 0;
    }
    if (page == last && row > last_row) page = 0, row = 0;
}

void crew_sublist_wrap(int& sublist, int& row, bool pilots) {
    // f is the last sub-list, and 7 + (1 - f) its last row: 7 for pilots, 8 for officers. With
    // pilots, officer row 9 moves to pilot row 0 and pilot row 8 back to officer row 0; without
    // them, officer row 9 returns to row 0.
    const int f = pilots ? 1 : 0;
    if (sublist < 0) {
        sublist = f, row = 7 + (1 - f);
    } else if (sublist > f) {
        sublist = 0, row = 0;
    }
    if (row < 0) {
        if (sublist == 1) sublist = 0, row = 8;
        else sublist = f, row = 7 + (1 - f);
    } else if (sublist == 1 && row > 7) {
        sublist = 0, row = 0;
    } else if (sublist == 0 && row > 8) {
        sublist = f, row = 0;
    }
}

CvdText crew_location(bool has_record, int flags, int code) {
    const auto key = [](const char* k, int colour) { return CvdText{text_lookup(k), colour}; };
    const auto numbered = [](const char* prefix, int n, int colour) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%s%d", prefix, n);
        return CvdText{buffer, colour};
    };
    // The flags are tested before the code, so a scrambled code can change only the place shown,
    // never whether a member is absent, dead or cloning.
    if (!has_record || !(flags & CREW_PRESENT)) return {"ABSENT", 8};
    if (flags & CREW_DEAD) return key("HUD_DEAD", 8);
    if (flags & CREW_CLONING) return key("HUD_CLONING", 8);
    if (flags & CREW_CLONE_SUSPENDED) return key("HUD_SUSPENDED", 8);
    if (code == 744) return key("HUD_ON_STATION", 95);
    // Two code ranges give the same fighter numbers: 747 and 763 both read FC3. Codes that fall
    // between the listed ranges end as in transit.
    if (code >= 745 && code <= 760) return numbered("FC", code - 744, 95);
    if (code >= 761 && code <= 776) return numbered("FC", code - 760, 95);
    if (code >= 777 && code <= 792) return key("HUD_ESCAPE_POD", 95);
    if (code == 841) return key("HUD_TRANSPORTER", 95);
    if (code >= 842 && code <= 857) return numbered("SC", code - 841, 95);
    if (code == 859) return key("HUD_DEPLOYED", 95);
    if (code == 860) return key("HUD_MEDIBAY", 9);
    if (code == 861) return key("HUD_BRIG", 95);
    if (code == 862) return key("HUD_ESCAPED", 95);
    if (code >= 883 && code <= 898) return numbered("OC", code - 882, 95);
    if (code == 0x7FFF) return key("HUD_QUARTERS", 2);
    return key("HUD_IN_TRANSIT", 2);
}

// At rho 40 the code is kept when the remainder is 40 or less; otherwise it moves by up to 15. A
// second draw of 21 gives 21 % 16 = 5 and, being odd, adds it, so 744 (on station) becomes 749 and
// reads FC5.
int crew_code_scramble(int code, int rho) {
    if (rho >= 90 || kvl::rand() % 100 <= rho) return code;
    const int r = kvl::rand();
    const int amount = r % ((100 - rho) / 4 + 1);
    return (r & 1) ? code + amount : code - amount;
}

void hud_crew_line(int crew_index, const char* caption, int x, int y, int rho) {
    if (rho == 0) return;
    const CrewMember* m = gamer ? gamer->GetCrewMember(crew_index) : nullptr;
    cvd_text(caption, x, y, 0, 0, caption_colour(m));
    int code = m ? m->GetDuty() : 0x7FFF;
    code = crew_code_scramble(code, rho);
    const CvdText where = crew_location(m != nullptr, m ? m->GetFlags() : 0, code);
    cvd_text(where.text.c_str(), x + 85, y, 0, 0, where.colour);
}

void hud_crew_page(int left, int right, int top, int bottom) {
    FleetCraftRecord* c = cvd_craft();
    if (!c) return;
    const int L = hud_scale_y(12);
    const int x = left + 1;
    int y = (top + bottom - 10 * L) / 2;
    int spacing = L;
    int rho = own_system_condition(12);
    // A failed test sets rho to 0, which blanks the officer and pilot lines of the command craft
    // for this frame. Names on other craft do not depend on it, but the noise below does.
    if (!cvd_reliable(rho)) rho = 0;
    uint8_t& sub_byte = cvd_crew_sublist(*c);
    uint8_t& row_byte = cvd_crew_row(*c);
    // Signed working copies let a byte stepped below 0 reach the wrap rules as -1 instead of 255.
    int sublist = static_cast<int8_t>(sub_byte), row = static_cast<int8_t>(row_byte);
    if (c->is_fighter) {
        sublist = 1;
        if (row < 0) row = 1;
        else if (row > 1) row = 0;
        const int f = craft_slot_index(c->craft_slot);
        if (gamer) {
            const int seats[2] = {gamer->FindFcPilot(f), gamer->FindFcCopilot(f)};
            for (int s = 0; s < 2; ++s) {
                if (seats[s] == 255) continue;
                // Seat value 253 maps to crew index 0 and other filled seats to the value plus 9,
                // so 2 becomes crew 11.
                const int k = seats[s] == 253 ? 0 : seats[s] + 9;
                cvd_text(crew_name(k).c_str(), x, y, 0, 0, caption_colour(gamer->GetCrewMember(k)));
                crew_portrait_draw(k, s);
                y += L;
            }
        }
    } else if (!c->is_command_ship) {
        const std::vector<int> crew = craft_crew(*c);
        const int n = static_cast<int>(crew.size());
        crew_list_wrap(sublist, row, n);
        // Here sublist is a page of nine: page 1 shows list entries 9 to 17, as far as they exist.
        for (int i = 9 * sublist; i < n && i < 9 * sublist + 9; ++i) {
            const int k = crew[static_cast<size_t>(i)];
            cvd_text(crew_name(k).c_str(), x, y, 0, 0, caption_colour(gamer ? gamer->GetCrewMember(k) : nullptr));
            if (i == 9 * sublist + row) crew_portrait_draw(k, 0);
            y += L;
        }
    } else {
        crew_sublist_wrap(sublist, row, class_has_pilots());
        if (sublist == 0) {
            for (const OfficerLine& o : kCvdOfficers) {
                hud_crew_line(o.crew_index, text_lookup(o.key), x, y, rho);
                y += L;
            }
            // Officer portraits need the focus value that also selects the focus fill; the pilot
            // list draws its portrait whatever the focus.
            if (c->hud_focus == 2 && row >= 0 && row < 9) crew_portrait_draw(kCvdOfficers[row].crew_index, 0);
        } else {
            // The cursor box below uses the same spacing, so it must change together with the
            // list's step.
            spacing = L + hud_scale_y(2);
            for (int k = 9; k <= 16; ++k) {
                hud_crew_line(k, crew_name(k).c_str(), x, y, rho);
                y += spacing;
            }
            crew_portrait_draw(row + 9, 0);
        }
    }
    // Storing the wrapped values means the next key step starts from a valid cursor.
    sub_byte = static_cast<uint8_t>(sublist);
    row_byte = static_cast<uint8_t>(row);
    // hy is the box's lower edge: unscaled, row 2 at spacing 12 gives top + 43, and the box
    // reaches up to top + 31.
    const int hy = top + row * spacing + hud_scale_y(19);
    g2d_rect(left, hy, right - 1, hy - hud_scale_y(12), 7, 1);
    if (rho <= 89) g2d_noise(left, top, right, bottom);
}
