/*
 * Turns the layout row handed in for a frame into its effects on the cockpit: a highlight, a
 * temporary page change, a popped-out panel, a label or a status box. hud_panel_draw calls
 * hud_panel_frame first, which gives back earlier page previews before it applies the row's own,
 * and then picks a label or box by row id. The text builders return plain strings or line lists,
 * so the drawing helpers alone deal with the pointer position and the popup menu. State that
 * outlasts a frame sits in HudPreview, the pop-out timers, the hovered classes and status_panel.
 * panel_popout_tick must run with the frame time for popped-out panels to close again.
 */
#include "hud/hud_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "controls/menu_driver.h"
#include "controls/menu_text.h"
#include "controls/menu_utils.h"
#include "player/craft_stores.h"
#include "controls/info.h"
#include "controls/object_lists.h"
#include "controls/popup_menu.h"
#include "core/frame_clock.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "hud/cockpit.h"
#include "hud/g2d.h"
#include "hud/hud_host.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/info_services.h"
#include "world/world_events.h"
#include "controls/roster_window.h"
#include "regions/away.h"
#include "controls/fleet_menus.h"
#include "controls/store_menus.h"
#include "controls/hsd_menus.h"
#include "controls/target_menus.h"
#include "controls/object_menus.h"
#include "controls/command_menus.h"
#include "controls/commlink_menus.h"
#include "controls/crew_messages.h"
#include "world/objects.h"
#include "world/anomaly.h"
#include "hud/hud_world.h"
#include "hud/mfd_frame.h"
#include "hud/symbology.h"
#include "player/assetmgr.h"
#include "player/crew_classes.h"
#include "player/crew_member.h"
#include "player/crew_query.h"
#include "player/datatables.h"
#include "player/player.h"
#include "regions/region.h"
#include "world/class.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/jump.h"
#include "regions/route.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "terrain/zqpte.h"
#include "world/update.h"

// The page each display showed before a preview replaced it; a negative field means nothing is
// saved.
PreviewMemory HudPreview;
// Indexed by the result of gauge_label_of_id; hud_panel_draw sets an entry to 1 when it is given
// that gauge's row.
uint8_t GaugeLabelRequest[kLabelCount] = {};
// Milliseconds left for each popped-out panel, 0 when idle. Entry i belongs to bit 1 << i of the
// craft's panel_popout.
int32_t PanelPopOutTimer[3] = {};
// Indexed by craft group: 0 fighters, 1 shuttles, 2 other craft.
ClassRecord* HoveredCraftClass[3] = {};

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kLabelFlags = 0x106;
constexpr int kSeparator = 0;  // a "-" line

// The result can be null, so callers test it before use.
FleetCraftRecord* player_record() { return fleet_record(flight_player_craft()); }

// printf into a bounded line: a long name is cut, never overrun.
std::string line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string line(const char* format, ...) {
    // Holds 255 characters and the terminator. A row cut here also loses whatever would have
    // followed the long name.
    char buf[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return buf;
}

// A name from data as it may stand in a status box row.
std::string safe(const char* name) { return menu_text_escape(name ? name : ""); }

// Null gives an empty string, so the result can go straight to a %s.
const char* long_name(const RegionObject* o) { return o ? object_name_long(o) : ""; }

// False as well when there is no player craft or it has no region, so callers treat those cases
// like space.
bool on_surface() {
    const FleetCraftRecord* c = player_record();
    return c && c->region && c->region->surface != 0;
}

// Keeps the first value until a restore sets the field back to -1. The preview runs again on every
// frame of a hover, when the craft already holds the previewed page; saving again would lose the
// original. From page 0 with row type 18, the first frame saves 0 and sets page 2, and the second
// leaves the 0 alone.
void save_preview(int32_t& saved, int32_t value) {
    if (saved < 0) saved = value;
}

// The old mode must be saved before player_view_set changes it. The restore goes through
// player_view_set too, not through a plain field write.
void preview_scan(FleetCraftRecord& c, int mode) {
    save_preview(HudPreview.tacscan_mode, c.tacscan_mode);
    player_view_set(c, static_cast<uint8_t>(mode));
}

// Flashes by drawing nothing during one half of the blink phase. The arms span the shorter side of
// the row: at height 23 and width 60, h is 20 and d is 10, so the cross is 20 layout units wide.
void red_cross(const HudLayoutEntry& row) {
    if (hud_blink_phase()) return;
    const int h = row.height - 3, w = row.x1 - row.x0;
    const int d = std::min(h, w) / 2;
    const int cx = (row.x0 + row.x1) / 2, cy = (2 * row.y0 + h) / 2;
    // The offset is added after scaling, so the strokes are three screen pixels wide at any
    // resolution.
    for (int off = -1; off <= 1; ++off) {
        g2d_line_rgb(hud_scale_x(cx - d) + off, hud_scale_y(cy - d), hud_scale_x(cx + d) + off, hud_scale_y(cy + d), kRed, 1);
        g2d_line_rgb(hud_scale_x(cx + d) + off, hud_scale_y(cy - d), hud_scale_x(cx - d) + off, hud_scale_y(cy + d), kRed, 1);
    }
}

// Fills the row, except row 34, and pops out the panel the row belongs to if that panel is not on
// display.
void highlight(const HudLayoutEntry& row, FleetCraftRecord& c) {
    if (row.id != 34) {
        const HudRect r = hud_row_rect(row, hud_screen_width(), hud_screen_height());
        g2d_rect_fill(r.x0, r.y0, r.x1, r.y1, palette_argb(1, 128), 1);
    }
    // The exclusive-or flips the sense of bit 4: panels 1 and 2 pop out while their panel_display
    // bit is clear, panel 4 while its bit is set. With panel_display 0, flags 1 gives 4 & 1 = 0
    // and pops out, while flags 4 gives 4 and does not.
    if (row.flags != 0 && ((c.panel_display ^ 0x4) & row.flags) == 0) {
        c.panel_popout |= static_cast<uint8_t>(row.flags & 0xFF);
        // Set afresh on every highlighted frame, so the countdown in effect starts when the
        // pointer leaves the row.
        for (int i = 0; i < 3; ++i)
            if ((1 << i) == row.flags) PanelPopOutTimer[i] = 750;
    }
}

// A label beside the pointer.
void label(const std::string& text, int background) {
    // The last argument packs two palette indices, 0 in the low half and the background in the
    // high half: background 15 gives 0x000F0000.
    g2d_text_palette(text.c_str(), menu_x, menu_y, kLabelFlags, 2, 0u | (static_cast<uint32_t>(background) << 16));
}

// A status box at the pointer, drawn and freed by the menu frame; "-" lines are separators and
// the first line of a probe box has id 0, the others id 1.
void status_box(const std::vector<std::string>& lines, bool probe_ids) {
    // One box at a time: while status_panel is set, a new request is dropped, and the box on
    // screen keeps the text it was built with.
    if (status_panel || lines.empty()) return;
    PopupMenu* box = nullptr;
    try {
        box = PopupMenu::panel(kMenuNormal);
    } catch (const std::bad_alloc&) {
        alloc_failed("zqmenus", __LINE__);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "-") box->add_item(kRowSeparator, "", kSeparator);
        else box->add_item(kRowItem, lines[i], probe_ids ? (i == 0 ? 0 : 1) : 0);
    }
    // Laid out once all rows are in, and only then handed over through status_panel.
    box->layout_column(menu_x, menu_y);
    status_panel = box;
}

// Slots 1 to 16 are fighters, 17 to 32 shuttles and 33 upwards other craft. Slot 0, the command
// craft, would also come out as group 0, so callers rule it out first.
int group_of_slot(int slot) { return slot >= 33 ? 2 : slot >= 17 ? 1 : 0; }
// Subtracting this from a slot gives the index within its group: slot 20 is group 1, index 20 - 17
// = 3.
int first_slot(int group) { return group == 0 ? 1 : group == 1 ? 17 : 33; }
const char* craft_name(int group, int index) {
    return group == 0 ? fighter_name(index) : group == 1 ? shuttle_name(index) : other_craft_name(index);
}

// A craft name without a class of that name leaves the hovered class unset: a hover never ends
// the game.
void hovered_class_refresh(int group, int index) {
    if (const char* n = craft_name(group, index)) HoveredCraftClass[group] = class_named(n);
}

// Row ids from 52 map to fleet slots from 0: id 72 is slot 20, the fourth shuttle. A craft in a
// region gets the full status box, one without a region just a label with its name.
void craft_box(int id) {
    const int slot = id - 52;
    FleetCraftRecord* pc = player_record();
    if (!pc) return;
    if (slot > 0) {
        const int g = group_of_slot(slot), index = slot - first_slot(g);
        // A row in a folded group, or past the number of craft the player's asset class carries,
        // shows nothing.
        if (!(pc->expanded_groups & (1 << g)) || index >= player_craft_count(g)) return;
    }
    FleetCraftRecord& craft = fleet_craft(slot);
    if (!craft.region) {
        if (slot == 0) return;
        const int g = group_of_slot(slot), index = slot - first_slot(g);
        if (const char* n = craft_name(g, index)) {
            HoveredCraftClass[g] = class_named(n);
            label(line(" %s ", n), 15);
        }
        return;
    }
    // Leaves before the lines are built, so the text and the log entry are not worked out again on
    // each frame of a hover.
    if (status_panel) return;
    const std::vector<std::string> lines = craft_status_lines(craft);
    status_box(lines, false);
    // The box as text in the game log, once each time it shows something else.
    if (game_log_level() >= 2) {
        // One text for all craft, not one for each.
        static std::string last;
        std::string text;
        for (const std::string& l : lines) text += (text.empty() ? "" : " | ") + l;
        if (status_text_changed(text, last)) game_log_above(1, "status box: %s\n", text.c_str());
    }
}

// Gives 0 without a player or for an item out of range, so callers need no checks of their own.
int item_stock(int item) { return gamer && item >= 0 && item < kItemCount ? gamer->Stock[item] : 0; }

std::string item_name(int item) {
    const auto& items = data_tables().items;
    return item >= 0 && item < static_cast<int>(items.size()) ? items[item].Name() : std::string();
}

// The pilot and copilot lines of fighter f's status box: name, fatigue, condition, skill, the
// recovery points and the two equipment bytes of each seated member.
std::vector<std::string> fighter_crew_lines(int f) {
    std::vector<std::string> out;
    if (!gamer) return out;
    const std::pair<const char*, uint8_t> seats[] = {{"Pilot", fc_pilot_aboard(f)}, {"Copilot", fc_copilot_aboard(f)}};
    for (const auto& [title, seat] : seats) {
        // The empty-seat mark is filtered out here and is not used as a slot number. Fighter seats
        // are looked up with GetCrewSlot, unlike the shuttle and vehicle seats below, which use
        // GetCrewMember.
        const CrewMember* m = seat == kSeatEmpty ? nullptr : gamer->GetCrewSlot(seat);
        if (!m) continue;
        const char* name = gamer->CrewName(m->GetCrewIndex());
        out.push_back(line("%s\t%s\tFF:%d LF:%d AI:%d CK:%d DF:%d BA:%d", title, name ? name : "", m->GetFatigue(),
                           m->GetCondition(), m->GetSkill(), m->RecoveryPoints, m->EquipmentA, m->EquipmentB));
    }
    return out;
}

// The people counted aboard shuttle or ground vehicle `index` among its seated crew: in a shuttle
// those working in its compartment that the craft record's code list does not hold; in a ground
// vehicle all but those working in its compartment that the code list holds.
int craft_personnel_count(bool shuttle, int index) {
    if (!gamer || index < 0 || index >= 16) return 0;
    const FleetCraftRecord& craft = fleet_craft((shuttle ? kSlotFirstShuttle : kSlotFirstVehicle) + index);
    const int compartment = (shuttle ? kCompartmentShuttle1 : kCompartmentAtv1) + index;
    int count = 0;
    // The seat search covers 20 places in a shuttle and 4 in a ground vehicle; empty ones are
    // skipped.
    for (int n = 0; n < (shuttle ? 20 : 4); ++n) {
        const int k = shuttle ? gamer->FindShuttleCrew(index, n) : gamer->FindAtvCrew(index, n);
        const CrewMember* m = k == kSeatEmpty ? nullptr : gamer->GetCrewMember(k);
        if (!m) continue;
        const bool at_work = m->GetCompartmentId() == compartment;
        const bool listed = object_item_find(craft, static_cast<uint8_t>(k));
        // The two kinds count differently. Someone at work and not listed counts in both; someone
        // at work and listed counts in neither; someone not at work counts in a vehicle but not in
        // a shuttle.
        count += shuttle ? at_work && !listed : !(at_work && listed);
    }
    return count;
}

}  // namespace

// The red cross and the cloak readout share this phase, so they flash in step.
bool hud_blink_phase() { return Clock.blink750 != 0; }

bool player_target_is_object() {
    const FleetCraftRecord* c = player_record();
    return c && c->selected_target && (c->selected_target->flags & kFlagDynamic) != 0;
}

const AssetClass* player_asset_class() { return gamer ? gamer->GetAssetClass() : nullptr; }

// Without an asset class each group counts 0, which makes its craft rows and heading behave as
// absent.
int player_craft_count(int group) {
    const AssetClass* a = player_asset_class();
    if (!a) return 0;
    return group == 0 ? asset_fighter_count(*a) : group == 1 ? asset_shuttle_count(*a) : asset_other_craft_count(*a);
}

// Maps a row id to its label index; -1 means the row is no gauge, and hud_panel_draw then tries
// its other id ranges.
int gauge_label_of_id(int id) {
    switch (id) {
        case 39: return kLabelNuclear;
        case 41: return kLabelShield;
        case 44: return kLabelHyperdrive;
        case 45: return kLabelMainGun;
        case 46: return kLabelPta;
        case 104: return kLabelCloak;
        default: return -1;
    }
}

// Lowers each running timer by the frame time and clears the panel's bit on the frame it reaches
// 0. At 16 ms a frame, 750 lasts 47 frames.
void panel_popout_tick(FleetCraftRecord* craft, int32_t frame_ms) {
    for (int i = 0; i < 3; ++i) {
        if (PanelPopOutTimer[i] == 0) continue;
        // Held at 0 because the test below looks for exactly 0; a long frame would otherwise step
        // past it.
        PanelPopOutTimer[i] = std::max(0, PanelPopOutTimer[i] - frame_ms);
        if (PanelPopOutTimer[i] == 0 && craft) craft->panel_popout &= static_cast<uint8_t>(~(1 << i));
    }
}

// Mask bits: 1 for the NID, 2 for the tacscan, 4 for the CVD. Each saved page is put back once and
// then forgotten, so repeated calls do nothing more. Without a player craft the saved page is
// simply dropped.
void hud_preview_restore(int mask) {
    FleetCraftRecord* c = player_record();
    if ((mask & 1) && HudPreview.nid_page >= 0) {
        if (c) c->nid_page = static_cast<uint8_t>(HudPreview.nid_page);
        HudPreview.nid_page = -1;
    }
    if ((mask & 2) && HudPreview.tacscan_mode >= 0) {
        if (c) player_view_set(*c, static_cast<uint8_t>(HudPreview.tacscan_mode));
        HudPreview.tacscan_mode = -1;
    }
    if ((mask & 4) && HudPreview.cvd_page >= 0) {
        if (c) c->cvd_page = static_cast<uint8_t>(HudPreview.cvd_page);
        HudPreview.cvd_page = -1;
    }
}

// Applies a row's effect by its type. It can run every frame for the same row, since saved pages
// are not overwritten and the preview writes repeat the same value.
void hud_panel_frame(const HudLayoutEntry& row) {
    const int t = row.type;
    // Leaves out the display this row itself previews and restores the others. Going from a type
    // 17 row to a type 13 row gives mask 5, so the NID gets its page back while the tacscan is
    // free for the new preview. Any other type gives 7 and ends all previews.
    hud_preview_restore(t >= 12 && t <= 15 ? 5 : t >= 16 && t <= 19 ? 6 : t >= 20 && t <= 27 ? 3 : 7);
    FleetCraftRecord* pc = player_record();
    if (!pc) return;
    FleetCraftRecord& c = *pc;
    HudHitContext ctx;
    ctx.expanded = c.expanded_groups;
    ctx.fighters = player_craft_count(0), ctx.shuttles = player_craft_count(1), ctx.other_craft = player_craft_count(2);
    switch (t) {
        case kHudRowPlain:
            // Ids 35 to 37 stand for craft groups 0 to 2; a group with no craft is not
            // highlighted.
            if (row.id >= 35 && row.id <= 37 && player_craft_count(row.id - 35) < 1) break;
            highlight(row, c);
            break;
        case kHudRowStore: case kHudRowFighter: case kHudRowShuttle: case kHudRowOtherCraft: case kHudRowProbe:
            if (hud_row_type_holds(row, ctx)) highlight(row, c);
            break;
        case kHudRowOutlined: {
            const HudRect r = hud_row_rect(row, hud_screen_width(), hud_screen_height());
            g2d_rect(r.x0, r.y0, r.x1, r.y1, 15, 1);
            break;
        }
        case kHudRowNidArea: mfd_frame_nid(255, 255, 255); break;
        case kHudRowTacscanArea: mfd_frame_tacscan(255, 255, 255); break;
        case kHudRowCvdArea: mfd_frame_cvd(255, 255, 255); break;
        case kHudRowNotAvailable: red_cross(row); break;
        case 12:
            // Mode 2 is offered off the surface only. The mask above kept any tacscan preview from
            // a neighbouring row, so the refusal must restore it here, or the display would stay
            // on that row's mode.
            if (on_surface()) hud_preview_restore(2), red_cross(row);
            else preview_scan(c, 2);
            break;
        case 13: case 14:
            // The reverse case: types 13 and 14 give modes 0 and 1 and need a surface region.
            if (!on_surface()) hud_preview_restore(2), red_cross(row);
            else preview_scan(c, t - 13);
            break;
        case 15: preview_scan(c, 3); break;
        case 16: case 17: case 18: case 19:
            // Types 16 to 19 select pages 0 to 3. The save has to come before the write.
            save_preview(HudPreview.nid_page, c.nid_page);
            c.nid_page = static_cast<uint8_t>(t - 16);
            break;
        case 22:
            // Without an object target the stores manifest has nothing to show: its page is not
            // previewed and an earlier preview is given back.
            if (!player_target_is_object()) {
                hud_preview_restore(4);
                red_cross(row);
                break;
            }
            [[fallthrough]];
        default:
            // Types without a case of their own also land here, so the range test keeps them from
            // writing a page. Types 20 to 27 give pages 0 to 7; type 22 arrives by the fallthrough
            // and gives page 2.
            if (t >= 20 && t <= 27) {
                save_preview(HudPreview.cvd_page, c.cvd_page);
                c.cvd_page = static_cast<uint8_t>(t - 20);
            }
            break;
    }
}

void hud_panel_draw(const HudLayoutEntry& row) {
    hud_panel_frame(row);
    const int id = row.id;
    // Gauges are matched first, by exact id. Then come the ranges: 52 to 100 for craft slots 0 to
    // 48, 114 to 143 for hardpoints 0 to 29, and 144 to 153 for probes 0 to 9.
    if (const int k = gauge_label_of_id(id); k >= 0) {
        GaugeLabelRequest[k] = 1;
    } else if (id >= 52 && id <= 100) {
        craft_box(id);
    } else if (id >= 114 && id <= 143) {
        FleetCraftRecord* c = player_record();
        if (!c) return;
        int background = 15;
        label(store_box_text(*c, id - 114, &background), background);
    } else if (id >= 144 && id <= 153) {
        int background = 15;
        // Probes are read from fleet slot 0, whichever craft the player is flying.
        const std::vector<std::string> lines = probe_box_lines(fleet_craft(0), id - 144, &background);
        // The number of lines picks the form: one line is a label, more make a box, and an empty
        // list draws nothing because status_box ignores it.
        if (lines.size() == 1) label(lines[0], background);
        else if (!status_panel) status_box(lines, true);
    }
}

// Remaining cloak time as minutes and seconds, or dashes unless the cloak is on or fading in. The
// blink swaps the colon for a space.
std::string cloak_text(const FleetCraftRecord& craft, bool blink) {
    if (craft.cloak != kCloakFadingIn && craft.cloak != kCloakOn) return "--:--";
    // Each unit of item 58 in stock adds 6000 ms to the craft's own cloak time. Two units and a
    // cloak_time of 5500 give 17500 ms, shown as 00:17. The sum is 64-bit so a large stock cannot
    // overflow it.
    int64_t t = static_cast<int64_t>(item_stock(58)) * 6000 + craft.cloak_time;
    // In the last ten seconds the whole text disappears for half of each blink.
    if (t <= 10000 && !blink) return "";
    t = std::max<int64_t>(0, t) / 1000;
    return line("%02d%c%02d", static_cast<int>(t / 60), blink ? ' ' : ':', static_cast<int>(t % 60));
}

// Builds the status rows from top to bottom: a heading by craft kind, then rows common to all
// kinds, then the command craft's systems. A "-" entry becomes a separator in status_box. For
// fighters, shuttles and vehicles it also refreshes the hovered class.
std::vector<std::string> craft_status_lines(FleetCraftRecord& craft) {
    std::vector<std::string> out;
    const std::string name = safe(long_name(&craft));
    const int slot = craft.craft_slot;
    if (craft.is_command_ship) {
        const AssetClass* a = player_asset_class();
        out.push_back(line("Command Craft %s (%s) Status", name.c_str(), safe(a ? asset_name(*a).c_str() : "").c_str()));
        out.push_back("-");
    } else if (craft.is_person) {
        out.push_back(line("%s Status", name.c_str()));
        out.push_back("-");
    } else if (craft.is_fighter) {
        hovered_class_refresh(0, slot - 1);
        out.push_back(line("%s (%s) Status", name.c_str(), safe(fighter_name(slot - 1)).c_str()));
        out.push_back("-");
        for (const std::string& l : fighter_crew_lines(slot - 1)) out.push_back(l);
        int weapons = 0;
        // 9999 marks an empty weapon slot. The slot test keeps the index within the 16 fighters:
        // slot 5 reads entry 4.
        if (gamer && slot >= 1 && slot <= 16)
            for (int16_t w : gamer->FlightCraft[slot - 1].WeaponSlot) weapons += w != 9999;
        out.push_back(line("Weapons\t%d", weapons));
        out.push_back("-");
    } else if (craft.is_vehicle || craft.is_shuttle) {
        const bool shuttle = craft.is_shuttle != 0;
        // Turns the fleet slot into an index within its kind: shuttle slot 17 and vehicle slot 33
        // both give 0.
        const int index = slot - (shuttle ? 17 : 33);
        hovered_class_refresh(shuttle ? 1 : 2, index);
        out.push_back(line("%s (%s) Status", name.c_str(),
                           safe(shuttle ? shuttle_name(index) : other_craft_name(index)).c_str()));
        out.push_back("-");
        int64_t cargo = 0;
        if (gamer && index >= 0 && index < 16)
            for (int16_t n : shuttle ? gamer->Shuttles[index].Cargo : gamer->GroundVehicles[index].Load) cargo += n;
        out.push_back(line("PERSONNEL: %d", craft_personnel_count(shuttle, index)));
        out.push_back(line("CARGO ITEMS: %lld", static_cast<long long>(cargo)));
        out.push_back("-");
    }
    if (craft.is_command_ship)
        out.push_back(line("A/P: %s\t  \tCONTROL: %s ", craft.autopilot_bits & kAutopilotEngaged ? "On" : "Off",
                           craft.autopilot_bits & kAutopilotReviews ? "AI" : "Direct"));
    out.push_back(line("Location: %s", safe(name_strip_z(craft.region ? craft.region->name : nullptr)).c_str()));
    out.push_back(line("SHE:%d \tHUL:%d \tINT:%d", craft.shield, craft.hull, craft.integrity));
    Vector3d local;
    // The transposed rotation turns the world velocity into the craft's own axes. Speed is the
    // size of the x part alone, so sideways and vertical drift are left out and reverse motion
    // shows as positive.
    vec3d_mul_matrix_t(local, craft.velocity, craft.placement.rot);
    const int speed = static_cast<int>(std::fabs(local.x));
    // A full turn is 65536 units, and adding 91, about half a degree, rounds to the nearest
    // degree. The mask wraps the sum so 360 does not appear: 65500 + 91 wraps to 55, which gives
    // 0.
    const int heading = static_cast<int>(((craft.view.heading + 91) & 0xFFFF) * 360 / 65536);
    if (craft.region && craft.region->surface != 0) {
        // Height over the terrain, less the craft's ground offset, divided by 0.3048 to turn
        // metres into feet. A negative result is shown as 0.
        const double alt = (static_cast<float>(craft.position.z) - craft.ground_offset() -
                            pte_height_get(craft.position.x, craft.position.y)) / 0.3048;
        out.push_back(line("Hdg:%03d \tSpd:%d \tAlt:%d", heading, speed, static_cast<int>(std::max(0.0, alt))));
    } else {
        out.push_back(line("Hdg:%03d \tSpd:%d \tAlt:------", heading, speed));
    }
    out.push_back(line("Orders: %s", order_name(craft)));
    if (craft.order_target) out.push_back(line("Objective: %s", safe(long_name(craft.order_target)).c_str()));
    if (craft.leader) out.push_back(line("Leader: %s", safe(long_name(craft.leader)).c_str()));
    out.push_back(line("Maneuver: %s", manoeuvre_name(craft.manoeuvre)));
    // This row appears only when there is a game log.
    if (game_log()) out.push_back(line("State: %s", autopilot_name(craft.autopilot)));
    const auto distance_to = [&](const Vector3d& b) {
        const Vector3d& a = craft.position;
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    };
    const auto range_line = [&](const std::string& label_text, double value) {
        char buf[256];
        milli_text(buf, sizeof buf, nullptr, static_cast<int64_t>(value));
        out.push_back(label_text + " " + buf);
    };
    RegionObject* dest = craft.destination();
    // The waypoint the craft flies to (the one after the last reached) when it lies in its region.
    OrderQueue* queue = order_queue_find(craft);
    // Entries count from 0 but are shown from 1: with reached at 2, next is 3 and the row reads
    // Waypoint #4. Without a queue, -1 fails the range test below.
    const int next = queue ? queue->reached + 1 : -1;
    const RegionRecord* waypoint_region = nullptr;
    // For an object entry the region is where the object is now, since it may have moved; other
    // entries, and object entries whose target is gone, use the stored region.
    if (queue && next >= 0 && next < kOrderQueueEntries && queue->kinds[next] != kQueueEntryUnset)
        waypoint_region = queue->kinds[next] == kQueueEntryObject && queue->targets[next] ? queue->targets[next]->region
                                                                                        : queue->regions[next];
    // The waypoint's range is shown only when it shares the craft's region; otherwise the range to
    // the destination is tried.
    if (waypoint_region && waypoint_region == craft.region) {
        range_line(line("Waypoint #%d, Range:", next + 1), distance_to(order_queue_position(queue, craft, next)));
    } else if (dest && dest != &craft) {
        // The range runs between hulls, not centres: 5000 apart with radii of 1200 and 50 reads
        // 3750.
        range_line(line("Range to %s:", safe(long_name(dest)).c_str()), distance_to(dest->position) - dest->radius - craft.radius);
    }
    // The order's own target when the craft heads elsewhere first (a gate of its route).
    if (craft.order_target && craft.order_target != dest)
        out.push_back(line("Destination: %s", safe(long_name(craft.order_target)).c_str()));
    if (craft.is_command_ship) {
        out.push_back("-");
        out.push_back(line("SRE: %03d%%\tNRE: %03d%%\tEngine: %03d%%", gamer ? gamer->SolarReactorOutput : 0,
                           gamer ? gamer->NuclearReactorOutput : 0, gamer ? gamer->ShipSystems[52].Condition() : 0));
        // Charge as a percentage of 30000, so 15000 gives 50. The 64-bit product cannot overflow,
        // and the clamp keeps the later cast to int in range; values above 100 are shown as they
        // are.
        const int64_t iod = std::clamp<int64_t>(100LL * craft.weapon_charge / 30000, -0x7fffffff, 0x7fffffff);
        out.push_back(line("WEA: %s\tPTA: %s\tIOD: %03d%%", craft.weapons_armed ? "On" : "Off",
                           craft.pta_setting[0] && craft.pta_setting[1] ? "On" : "Off", static_cast<int>(iod)));
        // The tractor beam's hold: seeking while it pulls, locked once the object is towed.
        const char* tractor = !craft.tow_target ? "OFF"
                              : craft.tow_target->is_dynamic() &&
                                        static_cast<const DynamicObject*>(craft.tow_target)->towed_by == &craft
                                  ? "Locked"
                                  : "Seeking";
        out.push_back(line("EMD: %s\tTRB: %s\tCloak: %s", craft.state_bits & kStateEmd ? "On" : "Off", tractor,
                           cloak_text(craft, hud_blink_phase()).c_str()));
        out.push_back(line("HJ: %03d%%\tSpd: %04d\t ",
                           gauge_percent_left(craft.jump_countdown, craft.object_data ? craft.object_data->jump_recharge : 0),
                           craft.set_speed));
    }
    return out;
}

// Label text for hardpoint n, padded with a space at each end. An empty hardpoint, marked 9999,
// uses background 4 and a filled one 15; background may be null.
std::string store_box_text(const FleetCraftRecord& craft, int n, int* background) {
    const int item = hardpoint_item(&craft, n);
    if (item == 9999) {
        if (background) *background = 4;
        return " EMPTY ";
    }
    if (background) *background = 15;
    std::string text = " " + item_name(item);
    if (craft.is_command_ship && special_weapon_loaded(n)) {
        // Locks are searched from entry 1 to 8, and the first one with a target on this hardpoint
        // gives the name after the arrow.
        for (size_t i = 1; i < craft.weapon_locks.size() && i <= 8; ++i) {
            const WeaponLock& l = craft.weapon_locks[i];
            if (l.slot == n && l.target) {
                text += " -> ";
                text += long_name(l.target);
                break;
            }
        }
    }
    return text + " ";
}

// The slot's state decides the length: state 1 gives the probe's name alone, states 2 and 3 the
// full box, and any other state EMPTY on background 4. The caller relies on this to choose between
// label and box.
std::vector<std::string> probe_box_lines(const FleetCraftRecord& craft, int p, int* background) {
    if (background) *background = 15;
    if (p < 0 || p >= kProbeSlots) return {};
    const ProbeSlot& s = craft.probe_slots[p];
    if (s.state == 1) return {line(" %s ", probe_text(p))};
    if (s.state != 2 && s.state != 3) {
        if (background) *background = 4;
        return {" EMPTY "};
    }
    const DynamicObject* o = s.probe ? s.probe->as_dynamic() : nullptr;
    // A launched slot whose probe object is missing or not dynamic gives no lines, so nothing is
    // drawn.
    if (!o) return {};
    // The name must stay first: status_box gives the first row of a probe box id 0 and the rest id
    // 1.
    std::vector<std::string> out{probe_text(p), "-"};
    out.push_back(line("%s: %s", text_lookup("HUD_P_STATUS"), probe_state_text(p)));
    out.push_back(line("Current Location: %s", safe(name_strip_z(o->region ? o->region->name : nullptr)).c_str()));
    out.push_back(line("SHE:%d HUL:%d INT:%d", o->shield, o->hull, o->integrity));
    if (o->orbit_center) out.push_back(line("%s: %s", text_lookup("HUD_P_PLANET2"), text_lookup("HUD_P_PLANET1")));
    out.push_back(line("%s: %s", text_lookup("HUD_P_PROGRAM"),
                       s.silent == 0 ? text_lookup("HUD_P_NORMAL") : s.silent == 1 ? text_lookup("HUD_P_SILENT") : "UNKNOWN"));
    if (o->order_target) out.push_back(line("Target: %s", safe(long_name(o->order_target)).c_str()));
    // The jump limit follows the probe's item, with 0 for unlisted items. Item 197 with spare at 2
    // shows 2/6.
    const int limit = s.item == 196 ? 8 : s.item == 197 ? 6 : s.item == 198 ? 4 : 0;
    out.push_back(line("%s: %d/%d", text_lookup("HUD_P_JUMPS"), s.spare, limit));
    return out;
}
