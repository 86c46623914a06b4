// The repair and replacement panel of the logistics decks page: the parts a system still needs and
// their stock, the repair, replace and variant buttons and their tests, the variant list, the
// repair's status with its workers, and the repair bought from a base.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/game_log.h"
#include "frontend/fe_background.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_screen.h"
#include "frontend/logistix.h"
#include "frontend/lx_decks.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/launch_bases.h"
#include "player/pl_log.h"
#include "player/pl_fatal.h"
#include "player/player.h"

namespace {

// The range test comes before the lookup, so the -1 that installed_unit_item gives for "no unit"
// answers false instead of being used as an index. The player pointer is not tested here, so a
// caller must already know that there is a player.
bool in_ship_stock(int item) { return item >= 0 && item < kItemCount && gamer->GetItemStock(item) > 0; }
bool at_base_location() { return logistix_state().location_kind != 0; }
bool variant_code(int code) { return code >= 990 && code <= 993; }
// A missing player, a missing base or an item outside the table all count as zero stock, so
// callers can treat each of them as "none to be had".
int base_stock(int item) {
    return gamer && gamer->BaseProps && item >= 0 && item < kItemCount ? gamer->GetBaseStock(item) : 0;
}

}  // namespace

// Gives the items that can fill exchange slot k. With conditional set, tables 0 and 3 lose their
// last item unless the ship has it in stock. Only the last item can go, so an index into the
// shortened list means the same item in the full one. The empty test must stay ahead of back() and
// pop_back().
std::vector<int> variant_table(int k, bool conditional) {
    const std::span<const int16_t> models = exchange_models(k);
    if (models.empty()) return {};
    std::vector<int> t(models.begin(), models.end());
    if (conditional && (k == 0 || k == 3) && !(gamer && in_ship_stock(t.back()))) t.pop_back();
    return t;
}

// Turns a component code into a real item: 999 becomes -1, 990 to 993 are looked up through the
// player's loadout, and other codes are items already. Code 992, for example, reads
// LoadoutChoice[2] and takes that entry of table 2.
int installed_unit_item(int code) {
    if (!variant_code(code)) return code == 999 ? -1 : code;
    const int k = code - 990;
    // The full table is wanted here, since the stored choice may be the conditional last item even
    // when none is left in stock.
    const std::vector<int> t = variant_table(k, false);
    const int chosen = gamer ? gamer->LoadoutChoice[static_cast<size_t>(k)] : 0;
    // A stored choice outside the table is pulled to its nearest end: 5 in a table of three gives
    // entry 2.
    return t[static_cast<size_t>(std::clamp(chosen, 0, static_cast<int>(t.size()) - 1))];
}

// Null stands for no player, a system number out of range, or a record whose row lies outside the
// table. A row that is not null therefore also proves that gamer is set, and the functions below
// dereference it on that strength.
const SystemIndexRow* system_index_row(int system) {
    if (!gamer || system < 0 || system > kLastSystemIndex) return nullptr;
    const int row = gamer->GetSystemRecord(system).GetRow();
    const auto& rows = data_tables().systems;
    return row >= 0 && row < static_cast<int>(rows.size()) ? &rows[static_cast<size_t>(row)] : nullptr;
}

// The need is tested first, so a part that is not needed is green even with no stock. Needing 2
// with 1 in stock gives red, and needing 2 with 2 in stock gives yellow.
LxColour PartsColour(int needed, int stock) {
    if (needed == 0) return kLxGreen;
    if (stock < needed) return {170, 0, 0};
    return {255, 255, 0};
}

// Both the figures and the colours of the parts lines come through here, so at a base they show
// the base's stock and elsewhere the ship's own.
int repair_stock(int item) {
    if (item < 0 || item >= kItemCount || !gamer) return 0;
    return at_base_location() ? base_stock(item) : gamer->GetItemStock(item);
}

// Decides whether the repair button is lit, going from the order's status to the condition and
// then to the parts.
bool CanRepair(int system) {
    const SystemIndexRow* row = system_index_row(system);
    if (!row) return false;
    const SystemRecord& r = gamer->GetSystemRecord(system);
    const int status = r.Status();
    // A repair already ordered stays open whatever the condition or stock, so this test has to
    // come before those that can refuse.
    if (status == SYSTEM_UNDER_REPAIR || status == SYSTEM_SUSPENDED || status == SYSTEM_NOT_SCHEDULED) return true;
    if (r.Condition() == 100) return false;
    // A destroyed unit must be replaced, not repaired. Code 999 is let through because such a
    // system has no replacement unit.
    if (r.IsDestroyed() && row->Component(0) != 999) return false;
    bool needed = false;
    // Component 0 is the unit itself, so the parts start at 1. The bound of 21 keeps the index
    // within the entries used throughout this panel.
    for (int c = 1; c < std::min<int>(row->ComponentCount(), 21); ++c) {
        if (r.PartsNeeded[static_cast<size_t>(c)] == 0) continue;
        needed = true;
        // One stocked part is enough, since a repair may be partial: needing two kinds of part
        // with only one aboard still lights the button.
        if (in_ship_stock(row->Component(c))) return true;
    }
    // Damage that asks for no parts can be mended by labour alone; if parts are needed and none
    // was found above, the answer is no.
    return !needed;
}

bool CanReplace(int system) {
    const SystemIndexRow* row = system_index_row(system);
    if (!row) return false;
    const SystemRecord& r = gamer->GetSystemRecord(system);
    const int code = row->Component(0);
    if (code == 999 || r.PartsNeeded[0] == 0 || r.Condition() == 100) return false;
    // This comes before the location test, so an exchangeable unit is looked for in the ship's own
    // stock even at a base.
    if (variant_code(code)) return in_ship_stock(installed_unit_item(code));
    // At a base a unit on the shelf is not enough: the base must also have its service flag set.
    if (at_base_location()) return base_stock(code) > 0 && gamer->BaseProps->service_flag != 0;
    return in_ship_stock(code);
}

// Offers the exchange only away from a base, on a cruiser or carrier, and only when some variant
// other than the installed one is in stock. The class name is compared without regard to case.
bool CanChooseVariant(int system) {
    const SystemIndexRow* row = system_index_row(system);
    if (!row || at_base_location()) return false;
    const AssetClass* c = gamer->GetAssetClass();
    if (!c || (strcasecmp(c->Class().c_str(), "cruiser") != 0 && strcasecmp(c->Class().c_str(), "carrier") != 0))
        return false;
    const int code = row->Component(0);
    if (!variant_code(code)) return false;
    const int installed = installed_unit_item(code);
    for (int item : variant_table(code - 990))
        if (item != installed && in_ship_stock(item)) return true;
    return false;
}

bool DockedAtOwnBase() {
    if (!gamer || gamer->DockLocation.empty()) return false;
    const int caste = gamer->Caste;
    // The side of the base matters only to castes 0, 1 and 2 of race 1; for anyone else, any dock
    // counts as their own.
    if ((caste != 0 && caste != 1 && caste != 2) || gamer->Race != 1) return true;
    const LaunchBaseRow* base = launch_base_find(gamer->DockLocation);
    // The side cannot be judged without the base's row, so a dock name missing from the table
    // stops here instead of passing as friend or foe.
    if (!base) throw assertion_failed_error("launch_bases[i].launch_base != 0");
    const std::string side = base->caste;
    if (caste == 1) return side == "INSURGENT";
    // Castes 0 and 2 share this answer, and either of the two sides will do for them.
    return side == "MILITARY" || side == "EARTHCOM";
}

// Works in two passes. The first only adds up parts, time and cost; the second changes the
// records, and is reached only once payment is settled. An early return leaves player, system and
// base stock as they were, and made is set only at the end.
BaseRepairResult BaseRepair(int system) {
    BaseRepairResult out;
    const SystemIndexRow* row = system_index_row(system);
    if (!row || !gamer->BaseProps) return out;
    SystemRecord& r = gamer->GetSystemRecord(system);
    const int count = std::min<int>(row->ComponentCount(), 21);
    int taken[21] = {};
    for (int c = 1; c < count; ++c) {
        const int n = r.PartsNeeded[static_cast<size_t>(c)];
        if (n <= 0) continue;
        const int item = row->Component(c);
        const int s = base_stock(item);
        if (s > 0) {
            taken[c] = std::min(n, s);
            out.missing += n - taken[c];
            out.taken += taken[c];
            // The quantity is widened before the multiplication, so a large order cannot overflow
            // an int.
            out.cost += int64_t{taken[c]} * gamer->GetBasePrice(item);
        } else {
            ++out.missing;
        }
    }
    const int p = out.taken, m = out.missing, cond = r.Condition(), t = row->RepairTime();
    // With no parts in question the whole gap is labour. A repair time of 10 at condition 60 gives
    // 10 * 30 * 40 / 100 = 120, and the system ends at 100.
    if (p + m == 0) {
        out.work = t * 30 * (100 - cond) / 100;
        out.target = 100;
    } else {
        // With parts, work and gain are scaled by the share that was found. For time 10, condition
        // 60, 3 taken and 1 missing, work is 3 * 12000 / 100 / 4 = 90 and the target is 60 + 40 *
        // 3 / 4 = 90. Multiplying before dividing keeps the integer loss small.
        out.work = p * (t * 30 * (100 - cond)) / 100 / (p + m);
        out.target = m > 0 ? cond + (100 - cond) * p / (p + m) : 100;
    }
    // Labour is charged at 500 for 30 units of work, so the 90 units above add 1500 to the price
    // of the parts.
    out.cost += int64_t{out.work} * 500 / 30;
    const bool free = DockedAtOwnBase();
    // A cost beyond the finances is refused before anything changes.
    if (!free && out.cost > gamer->Finances) return out;
    // At the player's own base nothing is deducted, though the result still carries the computed
    // cost.
    if (!free) gamer->Finances -= out.cost;
    // The new condition is in force at once; the time it takes is carried only by base_repair_wait
    // below. The status is refreshed after the condition, so that it is worked out from the new
    // value.
    r.SetCondition(out.target);
    r.UpdateStatus();
    gamer->SetEngineersOnSystem(system, 0);
    for (int c = 1; c < count; ++c) {
        if (taken[c] == 0) continue;
        gamer->AdjustBaseStock(row->Component(c), -taken[c]);
        r.PartsNeeded[static_cast<size_t>(c)] = static_cast<uint8_t>(r.PartsNeeded[static_cast<size_t>(c)] - taken[c]);
    }
    // The need for a whole new unit is dropped only when no part was missing; after a partial
    // repair it stands.
    if (m == 0) r.PartsNeeded[0] = 0;
    LogistixState& g = logistix_state();
    // Repairs bought together run side by side: waits of 90 and 120 leave 120, not 210.
    g.base_repair_wait = std::max(g.base_repair_wait, out.work);
    out.made = true;
    return out;
}

// ---- The panel ----
namespace {

constexpr LxColour kRed{170, 0, 0};
int g_component_page = 0;

// Each button has a plain picture at index 0 and a lit one at index 1. The sizes below are taken
// from the plain first button and lay out the whole panel.
const ScreenImage& button(int b, bool lit) {
    return decks_images().buttons[static_cast<size_t>(b)][lit ? 1 : 0];
}
int button_height() { return button(0, false).rows; }
int button_width() { return button(0, false).columns; }

void text_at(int row, int column, int align, LxColour c, const std::string& text) {
    lx_colour_set(c);
    DrawText(row, column, align, text);
}

// Draws name, quantity needed and quantity in stock in one colour, the last column being placed
// from the button's width so that it ends just inside the button's right edge.
void parts_line(int y, int item, int needed) {
    const int stock = repair_stock(item);
    const LxColour c = PartsColour(needed, stock);
    char number[16];
    text_at(y, 51, kAlignLeft, c, lx_item_name(item));
    std::snprintf(number, sizeof number, "%03d", needed);
    text_at(y, 255, kAlignRight, c, number);
    std::snprintf(number, sizeof number, "%03d", stock);
    text_at(y, 45 + button_width() - 3, kAlignRight, c, number);
    game_log_printf("decks: part %d needed %d stock %d\n", item, needed, stock);
}

// A button, lit (with a hot spot of that value) when offered, else plain.
void panel_button(int b, bool lit, int row, int column, int value, HotSpotCallback callback) {
    // The 4 is the group that hotspots_clear(4, true) removes before a panel is redrawn; a spot
    // added under another number would outlive its panel.
    if (lit) decks_hover(image_button_add(button(b, true), row, column, 4, value, std::move(callback)));
    else DrawImage(button(b, false), row, column, true);
}

bool item_serviceable() { return ItemServiceable(logistix_state().category, logistix_state().item); }
void details_clear() { background_restore(250, 45, 180, 275); }

// Serves both the repair and the replace button: the spot's value, 1 or 2, is stored as the repair
// mode.
int32_t order_repair(HotSpot s) {
    if (!decks_press()) return 0;
    const int system = logistix_state().system;
    if (system < 0) return 0;
    SystemRecord& r = gamer->GetSystemRecord(system);
    // Mode, parts, then time stamp is also the order used when a variant is chosen, so keep the
    // two paths alike. The second argument to ConsumeRepairParts says whether the player is at a
    // base.
    r.SetRepairMode(s.value);
    gamer->ConsumeRepairParts(system, logistix_state().location_kind != 0);
    // The repair counts from the minute it was ordered.
    r.SetWorkforceStamp(gamer->GameClock);
    game_log_printf("decks: repair mode %d ordered on system %d\n", s.value, system);
    if (const SystemIndexRow* row = system_index_row(system))
        for (int c = 1; c < std::min<int>(row->ComponentCount(), 21); ++c)
            game_log_printf("decks: part %d stock %d\n", row->Component(c), repair_stock(row->Component(c)));
    RepairStatusPanel(system, false);
    selected_row_redraw();
    ShowCondition(450, 470);
    return 0;
}

int32_t back_to_parts(HotSpot s) {
    if (!decks_press()) return 0;
    if (logistix_state().system >= 0) PartsPanel(logistix_state().system, 0);
    return 0;
}

// The engineers' + and - arrows act on every firing of the held button, as the other held
// buttons of the screens do; only hovering them opens the repair buttons' press latch.
int32_t workers_step(HotSpot s) {
    // With no button down this is only a hover, so decks_press is called for its latch and its
    // answer is ignored.
    if (MouseButtonState == 0) {
        decks_press();
        return 0;
    }
    const int system = logistix_state().system;
    if (system < 0) return 0;
    PlayerRecord& p = *gamer;
    if (logistix_state().location_kind != 0) {
        // Taking one away needs someone on the system and adding one needs someone free, so
        // neither count is driven below zero. A base has repair units where the ship has
        // engineers.
        const bool can = s.value < 0 ? p.CountRepairUnitsOnSystem(system) > 0 : p.CountAvailableRepairUnits() > 0;
        if (can) p.AddRepairUnits(system, s.value);
    } else {
        const bool can = s.value < 0 ? p.CountEngineersOnSystem(system) > 0 : p.CountAvailableEngineers() > 0;
        if (can) p.AddEngineers(system, s.value);
    }
    game_log_printf("decks: workers %+d on system %d\n", s.value, system);
    RepairStatusPanel(system, true);
    selected_row_redraw();
    return 0;
}

}  // namespace

// Bit 1 of flags selects the second page of parts, and 16 limits the wipe and redraw to the parts
// list. The page arrows combine them: value 1 arrives as 17, value 0 as 16.
void PartsPanel(int system, int flags) {
    const SystemIndexRow* row = system_index_row(system);
    if (!row) return;
    const int h = button_height();
    // The hot spots go first: forgetting the one under the pointer puts its plain picture back,
    // which the wipe then removes instead of leaving it over the new panel.
    hotspots_clear(4, true);
    if (flags & 16) background_restore(2 * h + 270, 45, 84, 255);
    else details_clear();
    const LogistixState& g = logistix_state();
    DecksShown& shown = decks_shown();
    shown.details = DecksShown::kDetailsNone;
    // An item that is not aboard gets only this notice. The details were already marked as none,
    // so the panel does not pass for a parts list.
    if (PlayerVehicleKind() == 0 && !ItemAboard(g.category, g.item)) {
        text_at(300, 172, kAlignCentre, kRed, ItemLabel(g.category, g.item) + " - NOT ON-BOARD");
        return;
    }
    shown.details = DecksShown::kDetailsParts;
    shown.parts_flags = flags & 1;
    // Records the system's state as drawn, so that a later change can be told from what is on the
    // screen.
    shown.details_drawn = decks_system_state(system);
    const SystemRecord& r = gamer->GetSystemRecord(system);
    const int count = std::clamp<int>(row->ComponentCount(), 0, 21);
    g_component_page = flags & 1;
    const bool serviceable = item_serviceable();
    if (!(flags & 16)) {
        // The value 2 ends up as the repair mode in order_repair; the repair button below passes
        // 1.
        panel_button(0, serviceable && CanReplace(system), 250, 45, 2, order_repair);
        const int y = 250 + h + 4;
        const int code = row->Component(0);
        if (code == 999) text_at(y, 172, kAlignCentre, kLxGrey, "<SYSTEM CANNOT BE REPLACED>");
        else parts_line(y, installed_unit_item(code), r.PartsNeeded[0]);
        panel_button(1, serviceable && CanRepair(system), y + 12, 45, 1, order_repair);
        // This button places no order itself: it opens the list, and the choice made there orders
        // mode 3.
        panel_button(2, CanChooseVariant(system), 2 * h + 354, 45, 3, [](HotSpot s) {
            if (!decks_press()) return 0;
            VariantList(logistix_state().system);
            return 0;
        });
    }
    // A system whose unit is all it has can only be replaced, unless that unit cannot be: then
    // the engineers repair it without parts, and the note above says so.
    if (count == 1 && row->Component(0) != 999)
        text_at(2 * h + 272, 172, kAlignCentre, kLxGrey, "<SYSTEM CAN ONLY BE REPLACED>");
    // Up to 8 components fit one page, parts 1 to 7. With 12, page 0 shows parts 1 to 7 and page 1
    // shows 8 to 11, each page starting again at the top row.
    const int first = count > 8 && g_component_page == 1 ? 8 : 1;
    const int last = count > 8 && g_component_page == 0 ? 7 : count - 1;
    for (int c = first; c <= last; ++c)
        parts_line(2 * h + 270 + 12 * (c - first), row->Component(c), r.PartsNeeded[static_cast<size_t>(c)]);
    if (count > 8) {
        const auto& arrows = frontend_pictures().arrows;
        auto page = [](HotSpot s) {
            if (!decks_press()) return 0;
            PartsPanel(logistix_state().system, s.value | 16);
            return 0;
        };
        // Only the arrow towards the other page is live; the other is drawn plain and has no spot.
        if (g_component_page == 0) {
            DrawImage(arrows[0][0], 316, 301, true);
            decks_hover(image_button_add(arrows[1][1], 332, 301, 4, 1, page));
        } else {
            decks_hover(image_button_add(arrows[0][1], 316, 301, 4, 0, page));
            DrawImage(arrows[1][0], 332, 301, true);
        }
    }
    game_log_printf(shown.following ? "decks: parts panel of system %d follows the work\n" : "decks: parts panel of system %d\n",
                    system);
}

// With values_only the labels stay and just the right-hand columns are wiped. The spots are
// cleared either way, because the arrows and the back button are added again below.
void RepairStatusPanel(int system, bool values_only) {
    const int h = button_height();
    PlayerRecord& p = *gamer;
    const SystemRecord& r = p.GetSystemRecord(system);
    if (values_only) {
        background_restore(h + 254, 180, 7 * 14, 140);
        hotspots_clear(4, true);
    } else {
        hotspots_clear(4, true);
        details_clear();
        DrawImage(button(4, false), 250, 45, true);
        static const char* const kLabels[7] = {"COMMENCED:", "EST. COMPLETION:", "OPR STATUS:", "COMPLETED:",
                                               "ASSIGNED:",  "STANDBY:",         "STATUS:"};
        for (int i = 0; i < 7; ++i) text_at(250 + h + 6 + 14 * i, 45, kAlignLeft, kLxGreen, kLabels[i]);
    }
    const bool base = logistix_state().location_kind != 0;
    const int on = base ? p.CountRepairUnitsOnSystem(system) : p.CountEngineersOnSystem(system);
    const int free = base ? p.CountAvailableRepairUnits() : p.CountAvailableEngineers();
    char text[64];
    const int y = h + 254;
    // A stamp of zero means that no work has been ordered, and is shown as dashes.
    const std::string commenced = r.WorkforceStamp != 0 ? game_time_text(r.WorkforceStamp) : "-----";
    text_at(y, 300, kAlignRight, kLxGreen, commenced);
    text_at(y + 14, 300, kAlignRight, kLxGreen,
            r.Status() == SYSTEM_UNDER_REPAIR ? game_time_text(p.GetRepairDoneTime(system)) : "-----");
    std::snprintf(text, sizeof text, "%d%%", r.Condition());
    text_at(y + 28, 300, kAlignRight, kLxGreen, text);
    std::snprintf(text, sizeof text, "%d%%", r.RepairProgress());
    text_at(y + 42, 300, kAlignRight, kLxGreen, text);
    std::snprintf(text, sizeof text, "%d", on);
    text_at(y + 56, 300, kAlignRight, kLxGreen, text);
    std::snprintf(text, sizeof text, "%d", free);
    text_at(y + 70, 300, kAlignRight, kLxGreen, text);
    const auto& arrows = frontend_pictures().arrows;
    // The arrows are live under the same counts that workers_step tests: + while anyone is free, -
    // while anyone is on the system.
    if (free > 0) decks_hover(image_button_add(arrows[0][1], y + 56 - 2, 303, 4, 1, workers_step));
    else DrawImage(arrows[0][0], y + 56 - 2, 303, true);
    if (on > 0) decks_hover(image_button_add(arrows[1][1], y + 70, 303, 4, -1, workers_step));
    else DrawImage(arrows[1][0], y + 70, 303, true);
    const std::string schedule = r.ScheduleText();
    const LxColour sc = r.Status() == SYSTEM_UNDER_REPAIR ? LxColour{85, 255, 255}
                        : r.Status() == SYSTEM_SUSPENDED  ? LxColour{255, 210, 185}
                                                          : kLxGrey;
    text_at(y + 84, 300, kAlignRight, sc, schedule);
    decks_hover(image_button_add(decks_images().back, y + 84 + 16, 45, 4, -1, back_to_parts));
    decks_shown().details = DecksShown::kDetailsStatus;
    decks_shown().details_drawn = decks_system_state(system);
    if (decks_shown().following)
        game_log_printf("decks: status panel of system %d follows the work: condition %d%%, completed %d%%, %s\n", system,
                        r.Condition(), r.RepairProgress(), schedule.c_str());
    else
        game_log_printf("decks: status panel of system %d, commenced %s\n", system, commenced.c_str());
}

// Lists the variants with an asterisk on the installed one. Only a stocked variant that is not
// installed becomes a button; the rest are plain text.
void VariantList(int system) {
    const SystemIndexRow* row = system_index_row(system);
    if (!row || row->Component(0) < 990 || row->Component(0) > 993) return;
    hotspots_clear(4, true);
    details_clear();
    decks_shown().details = DecksShown::kDetailsVariant;
    const int h = button_height();
    DrawImage(button(2, false), 250, 45, true);
    const int installed = installed_unit_item(row->Component(0));
    const std::vector<int> items = variant_table(row->Component(0) - 990);
    int y = 250 + h + 6;
    for (size_t i = 0; i < items.size(); ++i, y += 14) {
        const int item = items[i];
        const bool stocked = gamer->GetItemStock(item) > 0;
        const std::string name = lx_item_name(item) + (item == installed ? "*" : "");
        lx_colour_set(stocked ? kLxGreen : kRed);
        if (stocked && item != installed) {
            decks_hover(AddTextButtonCentre(4, y, 172, name, static_cast<int32_t>(i), [](HotSpot s) {
                if (!decks_press()) return 0;
                // The lambda captures nothing, so it reads the selected system at the time of the
                // press.
                const int sys = logistix_state().system;
                // The choice is the item's index in the list, and is stored before the parts are
                // consumed. The false passed there draws on the ship's stock, in line with
                // CanChooseVariant refusing at a base.
                gamer->ExchangeChoice = s.value;
                gamer->GetSystemRecord(sys).SetRepairMode(3);
                gamer->ConsumeRepairParts(sys, false);
                gamer->GetSystemRecord(sys).SetWorkforceStamp(gamer->GameClock);
                RepairStatusPanel(sys, false);
                selected_row_redraw();
                return 0;
            }));
        } else {
            DrawTextCentre(y, 172, name);
        }
    }
    decks_hover(image_button_add(decks_images().back, y + 2, 45, 4, -1, back_to_parts));
}
