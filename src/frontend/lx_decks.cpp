// The logistics decks and craft page (tab 1): a category strip (decks, flight craft, shuttles,
// ground vehicles), the item strip of the chosen category, the item's picture and systems with
// their condition, the engineers and their assignments, the radiation clean-up of a deck and the
// service of the vehicle the player is aboard. Choosing a system opens its repair panel
// (lx_repair.cpp).
#include <algorithm>
#include <array>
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
#include "player/pl_log.h"
#include "player/player.h"

namespace {

// Lets the player pick a category, then an item, then one of its systems, and shows their state.
// Control runs through hot-spot callbacks: a category opens the item strip, an item calls
// ItemDetails and DrawSystemList, and a system opens PartsPanel. Aboard a vehicle the strips are
// skipped and its details open at once. logistix_state() holds the selection and g_shown what was
// last drawn; decks_world_stepped compares them with the live records and redraws what differs.
// DecksPage loads the images before drawing and frees them after the wait.
constexpr int kRowsPerPage = 18;
// Sixteen own-ship systems, 34 to 49. system_listed shows as many of them as the player's class
// has fighters.
constexpr int kFirstBaySystem = 34, kLastBaySystem = 49;
// One unit of this item is used up by each radiation clean-up, from the base's stock or the
// ship's.
constexpr int kCleanupItem = 33;
constexpr LxColour kRed{170, 0, 0}, kYellow{255, 255, 0};

DecksImages g_images;
// Remembers which panels are on the screen and the text they were drawn from. DecksPage resets it
// on entry and exit, so nothing is compared with an earlier visit.
DecksShown g_shown;
// True from an accepted press until decks_press() is next called with the button up.
bool g_latched = false;

const AssetClass* player_class() { return gamer ? gamer->GetAssetClass() : nullptr; }
int vehicle_number() { return std::clamp(gamer ? static_cast<int>(gamer->PlayerCraftIndex) : 0, 0, 15); }
bool aboard_vehicle() {
    const int kind = PlayerVehicleKind();
    return kind >= 1 && kind <= 3;
}
int item_index(int n) { return std::clamp(n, 0, 15); }

// The shuttle of the class's shuttles carrying ground vehicle or drone n, -1 when none does.
int carrier_shuttle(int category, int n) {
    if (!gamer) return -1;
    // Looks at no more than 16 shuttle records, and the first match wins.
    for (int s = 0; s < std::min(ItemCount(2), 16); ++s) {
        const ShuttleRecord& r = gamer->Shuttles[static_cast<size_t>(s)];
        if ((category == 3 && r.LoadedVehicle == n) || (category == 5 && r.LoadedDrone == n)) return s;
    }
    return -1;
}
// Needs a player record. Numbers are clamped to 0..15, and to 0..3 for drones, so one that is too
// large reads the last record instead of running past the array. Category 0 and unknown categories
// give 0.
int craft_status(int category, int n) {
    const size_t i = static_cast<size_t>(item_index(n));
    switch (category) {
    case 1: return gamer->FlightCraft[i].Status;
    case 2: return gamer->Shuttles[i].Status;
    case 3: return gamer->GroundVehicles[i].Status;
    case 5: return gamer->Drones[std::min<size_t>(i, 3)].Status;
    default: return 0;
    }
}

void text_at(int row, int column, int align, LxColour c, const std::string& text) {
    lx_colour_set(c);
    DrawText(row, column, align, text);
}

}  // namespace

DecksImages& decks_images() { return g_images; }
DecksShown& decks_shown() { return g_shown; }

// Packs what a system's panel depends on into one string, so decks_world_stepped finds a change
// with a single comparison. No player record or an index out of range gives an empty string.
std::string decks_system_state(int system) {
    if (!gamer || system < 0 || system > kLastSystemIndex) return {};
    PlayerRecord& p = *gamer;
    const SystemRecord& r = p.GetSystemRecord(system);
    const bool base = logistix_state().location_kind != 0;
    char text[160];
    std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d", r.Status(), r.Condition(), r.RepairProgress(),
                  static_cast<int>(r.WorkforceStamp),
                  r.Status() == SYSTEM_UNDER_REPAIR ? static_cast<int>(p.GetRepairDoneTime(system)) : 0,
                  base ? p.CountRepairUnitsOnSystem(system) : p.CountEngineersOnSystem(system),
                  base ? p.CountAvailableRepairUnits() : p.CountAvailableEngineers());
    return text;
}

// Turns a held button into one press: the first call with the button down returns true, and later
// ones return false until a call finds it up. A true result uses up the press, so a callback
// should ask once and keep the answer.
bool decks_press() {
    if (MouseButtonState == 0) {
        g_latched = false;
        return false;
    }
    if (g_latched) return false;
    g_latched = true;
    return true;
}

HotSpot* decks_hover(HotSpot* spot) {
    // Passes the pointer through, null included, so it can wrap the call that adds the button.
    if (spot) spot->flags |= kHotHover;
    return spot;
}

// ---- Item states ----
bool ItemDeployed(int category, int n) {
    // Nothing counts as deployed while the player is aboard a vehicle, so its own page carries no
    // deployed mark.
    if (!gamer || category == 0 || aboard_vehicle()) return false;
    if (category == 3 || category == 5) {
        // A ground vehicle or drone loaded in a shuttle takes the shuttle's state; its own status
        // is read only when no shuttle carries it.
        const int s = carrier_shuttle(category, n);
        if (s >= 0) return gamer->Shuttles[static_cast<size_t>(s)].Status == CRAFT_DEPLOYED;
    }
    return craft_status(category, n) == CRAFT_DEPLOYED;
}

bool ItemAboard(int category, int n) {
    if (category == 0) return true;
    if (!gamer) return false;
    const size_t i = static_cast<size_t>(item_index(n));
    if (category == 3 || category == 5) {
        // As in ItemDeployed, the carrying shuttle decides for its load.
        const int s = carrier_shuttle(category, n);
        if (s >= 0) return gamer->Shuttles[static_cast<size_t>(s)].IsAboard();
    }
    switch (category) {
    case 1: return gamer->FlightCraft[i].IsAboard();
    case 2: return gamer->Shuttles[i].IsAboard();
    case 3: return gamer->GroundVehicles[i].IsAboard();
    case 5: return gamer->Drones[std::min<size_t>(i, 3)].IsAboard();
    default: return false;
    }
}

bool ItemAvailable(int category, int n) {
    if (category == 0) return true;
    if (!gamer) return false;
    // What rules an item out differs by category: flight craft when destroyed or ejected, shuttles
    // and ground vehicles when destroyed or offline, drones when destroyed.
    const int status = craft_status(category, n);
    switch (category) {
    case 1: return status != CRAFT_DESTROYED && status != CRAFT_EJECTED;
    case 2:
    case 3: return status != CRAFT_DESTROYED && status != CRAFT_OFFLINE;
    case 5: return status != CRAFT_DESTROYED;
    default: return false;
    }
}

bool ItemServiceable(int category, int n) {
    // Decks can always be serviced, and away from location kind 0 so can the rest, whatever their
    // status. Otherwise an item must be aboard, available and not deployed.
    if (category == 0 || logistix_state().location_kind != 0) return true;
    return !ItemDeployed(category, n) && ItemAboard(category, n) && ItemAvailable(category, n);
}

// ---- The system list ----
std::pair<int, int> item_systems(int category, int n) {
    // First index and count for each deck. They join without gaps: 0 to 11, 12 to 23, 24 to 55 and
    // 56 to 64.
    static const int kDecks[4][2] = {{0, 12}, {12, 12}, {24, 32}, {56, 9}};
    const int i = item_index(n);
    switch (category) {
    case 0: return {kDecks[std::clamp(n, 0, 3)][0], kDecks[std::clamp(n, 0, 3)][1]};
    // Craft of one kind lie one after another in equal blocks, so craft 2 starts two blocks after
    // the first. Categories without a block, such as drones, get a count of 0 and so an empty
    // list.
    case 1: return {kFirstFighterSystem + i * kFighterSystems, kFighterSystems};
    case 2: return {kFirstShuttleSystem + i * kShuttleSystems, kShuttleSystems};
    case 3: return {kFirstAtvSystem + i * kAtvSystems, kAtvSystems};
    default: return {0, 0};
    }
}

namespace {

// The class row of a system: own-ship rows are the index, craft rows count from the craft's first.
int class_row(int category, int system) {
    // Asks for item 0 to get the start of the whole category. The remainder then drops the craft
    // number: the fifth system of craft 2 lies two blocks and 4 further on, and maps to the fifth
    // class row, as it does for craft 0.
    const auto [first, count] = item_systems(category, 0);
    (void)count;
    switch (category) {
    case 1: return kFighterFirstRow + (system - first) % kFighterSystems;
    case 2: return kShuttleFirstRow + (system - first) % kShuttleSystems;
    case 3: return kAtvFirstRow + (system - first) % kAtvSystems;
    default: return system;
    }
}

bool class_has(int category, int n, int system) {
    const AssetClass* c = CraftClass(category, n);
    // A craft without a known class counts as having the system, so missing class data hides no
    // rows.
    return !c || c->HasSystem(class_row(category, system));
}

bool system_listed(int category, int n, int system) {
    if (!class_has(category, n, system)) return false;
    if (category == 0 && system >= kFirstBaySystem && system <= kLastBaySystem) {
        const AssetClass* c = player_class();
        // Own-ship bays beyond the class's fighter count are left out: a class with 4 fighters
        // lists 34 to 37. With no player class none of the sixteen is listed.
        return c && system - kFirstBaySystem < asset_fighter_count(*c);
    }
    return true;
}

}  // namespace

// Collects up to 18 listed systems. The page start is counted in system indexes, and a negative
// page gives an empty list.
std::vector<int> system_list_page(int category, int n, int page, bool* more) {
    const auto [first, count] = item_systems(category, n);
    std::vector<int> shown;
    if (more) *more = false;
    for (int s = first + page * kRowsPerPage; s < first + count && page >= 0; ++s) {
        if (!system_listed(category, n, s)) continue;
        // Tested after the filter, so more becomes true only when a further system would really be
        // listed, not when just hidden ones remain.
        if (static_cast<int>(shown.size()) == kRowsPerPage) {
            if (more) *more = true;
            break;
        }
        shown.push_back(s);
    }
    return shown;
}

std::string SystemRowLabel(int category, int n, int system) {
    if (!class_has(category, n, system)) return "absent detail";
    if (!gamer) return "";
    const int row = gamer->GetSystemRecord(system).GetRow();
    const SystemIndexRow* r = system_index_row(system);
    // The system's own index row names it if there is one; otherwise the name comes from the
    // record's row.
    std::string label = r ? r->Name() : system_row_name(row);
    // On these four rows a component from 990 to 993 stands for an installed unit, whose item name
    // is added in brackets.
    if ((row == 51 || row == 52 || row == 63 || row == 64) && r && r->Component(0) >= 990 && r->Component(0) <= 993)
        label += " [" + lx_item_name(installed_unit_item(r->Component(0))) + "]";
    return label;
}

// Up to four items from first, plus the values for the two side buttons. With 6 items, first 0
// gives 0 to 3 and right 1; first 4 gives 4 and 5, right 0 and left -1.
ItemStrip item_strip(int category, int first) {
    ItemStrip s;
    const int count = ItemCount(category);
    for (int i = first; i < std::min(count, first + 4); ++i) s.items.push_back(i);
    s.right = first + 4 < count ? 1 : 0;
    s.left = first > 0 ? -1 : 0;
    return s;
}

// ---- Engineers ----
namespace {

// Slots run from 0 to 29 and are offset to the engineers' place in the crew. The result may be
// null for an empty place too, so callers check it.
CrewMember* engineer_at(int slot) {
    if (!gamer || slot < 0 || slot > 29) return nullptr;
    return gamer->Crew[static_cast<size_t>(kCrewSystemEngineers + slot)].get();
}
bool engineer_listed(int slot) {
    const CrewMember* m = engineer_at(slot);
    return m && m->IsStaffed();
}
bool parts_missing(const SystemRecord& r) {
    // Element 0 is left out; a count above zero in a later element means parts are needed.
    return std::any_of(r.PartsNeeded.begin() + 1, r.PartsNeeded.end(), [](uint8_t n) { return n != 0; });
}

}  // namespace

// An unstaffed slot returns a line with listed false, which callers skip. The checks run in order:
// presence, then availability, then the duty number. A duty that fits no branch leaves the text
// empty on a listed line.
EngineerLine engineer_line(int slot) {
    EngineerLine l;
    const CrewMember* m = engineer_at(slot);
    if (!m || !m->IsStaffed()) return l;
    l.listed = true;
    char number[16];
    // Numbering starts again at slot 20, the first shown away from location kind 0: slot 19 prints
    // as 20 and slot 20 as 1.
    std::snprintf(number, sizeof number, "%d)", slot < 20 ? slot + 1 : slot - 19);
    l.number = number;
    const int duty = m->GetDuty();
    char text[96];
    if (!m->IsPresent()) {
        l.text = m->GetStatusText();
    } else if (m->IsAvailable()) {
        l.text = "<AVAILABLE>";
    } else if (duty > 741) {
        l.colour = kLxGreen;
        std::snprintf(text, sizeof text, "LOCATED IN %s",
                      slot < 20 ? gamer->CrewDutyText(kCrewSystemEngineers + slot) : "ENGINEERING");
        l.text = text;
    } else if (duty >= 738) {
        l.colour = kLxGreen;
        std::snprintf(text, sizeof text, "CLEARING RADIATION FROM %s", DeckName(duty));
        l.text = text;
    } else if (duty >= 0 && duty <= kLastSystemIndex) {
        l.colour = kLxGreen;
        l.text = DeckName(duty);
        l.system = system_index_name(duty);
        l.done = game_time_text(gamer->GetRepairDoneTime(duty));
        // The mark shows that the system under repair still needs parts.
        if (parts_missing(gamer->GetSystemRecord(duty))) l.done += " (p)";
    }
    return l;
}

// There are two ship pages, from 0 and from 10. The second is offered only if its first slot, 10,
// is staffed.
bool engineer_more(int offset) { return offset == 0 && engineer_listed(10); }

// ---- Deck radiation ----
bool DeckRepairBlocked(int deck) { return gamer && gamer->IsDeckContaminated(deck); }

namespace {
bool cleanup_from_base() {
    // The order matters: the base's stock is asked for only once docking at an own base and the
    // presence of base data are established.
    return DockedAtOwnBase() && gamer->BaseProps && gamer->GetBaseStock(kCleanupItem) > 0;
}
}  // namespace

bool cleanup_offered(int deck) {
    if (!DeckRepairBlocked(deck)) return false;
    return gamer->GetItemStock(kCleanupItem) > 0 || cleanup_from_base();
}

// Repeats the offer test itself, so a press on an outdated button uses up no unit and returns
// false. The base's unit is spent before the ship's.
bool radiation_cleanup(int deck) {
    if (!cleanup_offered(deck)) return false;
    if (cleanup_from_base()) gamer->AdjustBaseStock(kCleanupItem, -1);
    else gamer->AdjustItemStock(kCleanupItem, -1);
    gamer->DeckCleanupPending[static_cast<size_t>(std::clamp(deck, 0, 3))] = 0;
    gamer->DecontaminateDeck(deck);
    return true;
}

// ---- Drawing ----
namespace {

LogistixState& state() { return logistix_state(); }

void load(const char* name, ScreenImage& image) { res_bitmap_load(frontend_library(), name, image); }

// A held button must not choose from the strip that replaced the one it pressed.
bool pressed_once() { return decks_press(); }

void category_strip_show(int direction);
void item_strip_show(int category, int first, bool slide);
int32_t item_choose(HotSpot s);

// The picture of item n: the class's model (commander) or the player's model, as "bmp", scaled
// from 320 x 200 to 256 x 160.
void item_picture_load(int category, int n) {
    // Freed first, so an item without a model leaves an empty picture and not the previous item's.
    FreeImage(g_images.picture);
    std::string model;
    if (gamer && gamer->Career == 0) {
        if (const AssetClass* c = CraftClass(category, n)) model = c->Name();
    } else if (gamer) {
        model = gamer->AssetModel;
    }
    const size_t dot = model.rfind('.');
    if (model.empty()) return;
    // Replaces what follows the last dot, or adds an ending if there is none: "x.abc" and "x" both
    // become "x.bmp".
    model = (dot == std::string::npos ? model + "." : model.substr(0, dot + 1)) + "bmp";
    ScreenImage full;
    load(model.c_str(), full);
    image_scaled(full, g_images.picture, 160, 256);
}

void title_draw(const std::string& title) {
    // The title is drawn only for vehicle kind 0.
    if (PlayerVehicleKind() != 0) return;
    background_restore(24, 40, 20, 276);
    text_at(24, 178, kAlignCentre, kLxGreen, title);
}

void picture_show() {
    background_restore(40, 50, 160, 256);
    ScreenWipe(g_images.picture, 40, 50, true, 4, true);
}

// Draws one system in its 17-pixel line and needs a player record. It clears its own strip first,
// so a row can be redrawn alone, with or without the highlight.
void row_draw(int system, int line, bool highlighted) {
    const SystemRecord& r = gamer->GetSystemRecord(system);
    const int y = 75 + 17 * line;
    const LxColour c = SystemStatusColour(r.Status(), r.Condition());
    background_restore(y - 2, 330, 17, 274);
    if (highlighted) {
        set_colour_rgb(c.r, c.g, c.b);
        fill_box(y - 2, 330, y + 11, 601, c.r, c.g, c.b);
    }
    // A highlighted row is filled with the status colour, so its text turns black to stay
    // readable.
    const LxColour text = highlighted ? LxColour{0, 0, 0} : c;
    text_at(y + 1, 331, kAlignLeft, text, SystemRowLabel(state().category, state().item, system));
    char percent[16];
    std::snprintf(percent, sizeof percent, "%d%%", r.Condition());
    text_at(y + 1, 601, kAlignRight, text, percent);
}

int32_t system_choose(HotSpot s);

// The rows' state as the list shows it: each system's status and condition.
std::string rows_state(const std::vector<int>& rows) {
    std::string out;
    for (int system : rows) {
        const SystemRecord& r = gamer->GetSystemRecord(system);
        out += std::to_string(r.Status()) + ":" + std::to_string(r.Condition()) + " ";
    }
    return out;
}

// The engineer lines' texts from a page offset.
std::string engineers_state(int offset) {
    std::string out;
    // Covers the same slots as EngineeringAssignments, up to ten from the offset, so the snapshot
    // matches what that panel draws.
    for (int slot = offset; slot < offset + 10 && slot < 30; ++slot) {
        const EngineerLine l = engineer_line(slot);
        if (l.listed) out += l.text + "|" + l.system + "|" + l.done + "\n";
    }
    return out;
}

void DrawSystemList() {
    LogistixState& g = state();
    hotspots_clear(3, true);
    background_restore(60, 330, 360, 310);
    // Stays at none if the item turns out to be unavailable, so decks_world_stepped does not draw
    // system rows over the message.
    g_shown.right = DecksShown::kRightNone;
    if (!ItemAvailable(g.category, g.item)) {
        text_at(280, 172, kAlignCentre, kRed, ItemLabel(g.category, g.item) + " - NOT AVAILABLE");
        game_log_printf("decks: %s not available\n", ItemLabel(g.category, g.item).c_str());
        return;
    }
    bool more = false;
    const std::vector<int> rows = system_list_page(g.category, g.item, g.system_page, &more);
    int line = 0;
    for (int system : rows) {
        row_draw(system, line, system == g.system);
        const int y = 75 + 17 * line;
        if (HotSpot* h = AddRectHotSpot(y, 330, y + 13, 602, 3, system, system_choose)) h->flags |= kHotHover;
        ++line;
    }
    const auto& arrows = frontend_pictures().arrows;
    if (g.system_page > 0)
        decks_hover(image_button_add(arrows[0][1], 381, 603, 3, -1, [](HotSpot s) {
            if (!pressed_once()) return 0;
            // The selection is dropped with the page, as its row is no longer shown and must not
            // be redrawn as highlighted.
            --state().system_page;
            state().system = -1;
            DrawSystemList();
            return 0;
        }));
    if (more)
        decks_hover(image_button_add(arrows[1][1], 396, 603, 3, 1, [](HotSpot s) {
            if (!pressed_once()) return 0;
            ++state().system_page;
            state().system = -1;
            DrawSystemList();
            return 0;
        }));
    if (g.category == 0 && cleanup_offered(g.item)) {
        // The clean-up line goes right below the last system row: after 12 rows it stands at 75 +
        // 17 * 12 = 279. Its text and arrow share one callback.
        const int y = 75 + 17 * line;
        auto cleanup = [](HotSpot s) {
            if (!pressed_once()) return 0;
            if (radiation_cleanup(s.value)) {
                game_log_printf("decks: radiation cleared from deck %d\n", s.value);
                // Redraws everything for the item, because the radiation note in the title and
                // this clean-up line both depend on the deck's state.
                ItemDetails();
                ShowCondition(450, 470);
            }
            return 0;
        };
        lx_colour_set(kRed);
        decks_hover(AddTextButtonLeft(3, y, 350, "CLEAN UP RADIATION", g.item, cleanup));
        decks_hover(image_button_add(frontend_pictures().arrows[3][1], y, 330, 3, g.item, cleanup));
    }
    g_shown.right = DecksShown::kRightSystems;
    // Kept as the text that decks_world_stepped compares with later.
    g_shown.right_drawn = rows_state(rows);
    game_log_printf("decks: %s lists %zu systems\n", ItemLabel(g.category, g.item).c_str(), rows.size());
}

int32_t system_choose(HotSpot s) {
    if (!decks_press()) return 0;
    LogistixState& g = state();
    const int line = (s.top - 75) / 17;
    // The old row loses its highlight before the selection moves; afterwards its system and line
    // would be lost.
    if (g.system >= 0 && g.system_line >= 0) row_draw(g.system, g.system_line, false);
    g.system = s.value;
    g.system_line = line;
    row_draw(s.value, line, true);
    game_log_printf("decks: system %d selected\n", s.value);
    PartsPanel(s.value, 0);
    return 0;
}

// The vehicle's charge and weapons, and the service button.
void vehicle_details() {
    const int kind = PlayerVehicleKind();
    const size_t i = static_cast<size_t>(vehicle_number());
    const int charge = kind == 1 ? gamer->FlightCraft[i].ReactorCharge
                       : kind == 2 ? gamer->Shuttles[i].ReactorCharge
                                   : gamer->GroundVehicles[i].ReactorCharge;
    int y = 270;
    char text[16];
    text_at(y, 45, kAlignLeft, kLxGrey, "POWER CHARGE");
    std::snprintf(text, sizeof text, "%d", charge);
    text_at(y, 265, kAlignRight, LevelColour(charge, 100), text);
    BarGauge(y, 165, charge);
    if (kind != 2) {
        y += 20;
        const auto& slots = kind == 1 ? gamer->FlightCraft[i].WeaponSlot : gamer->GroundVehicles[i].WeaponSlot;
        const int loaded = static_cast<int>(std::count_if(slots.begin(), slots.end(), [](int16_t s) { return s != kEmptySlot; }));
        text_at(y, 45, kAlignLeft, kLxGrey, "WEAPONS LOADOUT");
        std::snprintf(text, sizeof text, "%d", loaded);
        text_at(y, 265, kAlignRight, LevelColour(loaded, 10), text);
        // Ten slots fill the bar, so 4 loaded weapons give 40.
        BarGauge(y, 165, loaded * 10);
    }
    decks_hover(image_button_add(g_images.service, y + 140, 420, 3, 0, [](HotSpot s) {
        if (!pressed_once()) return 0;
        const int refused = vehicle_service();
        // Service changes conditions and may change the money, so both the list and the finances
        // are redrawn. The tooltip appears if at least one repair was refused.
        DrawSystemList();
        ShowFinances();
        if (refused > 0) ShowTooltip(s.top - 20, s.left, "Insufficient funds for repair");
        return 0;
    }));
}

}  // namespace

void selected_row_redraw() {
    const LogistixState& g = state();
    if (g.system >= 0 && g.system_line >= 0) row_draw(g.system, g.system_line, true);
}

// Runs after world steps while the page waits. It compares texts first and draws only what
// differs, so an unchanged page is not touched.
void decks_world_stepped() {
    if (!gamer) return;
    const LogistixState& g = state();
    if (g_shown.right == DecksShown::kRightSystems) {
        const std::vector<int> rows = system_list_page(g.category, g.item, g.system_page);
        const std::string now = rows_state(rows);
        if (now != g_shown.right_drawn) {
            // Redraws the rows in place, leaving the hot spots and the highlighted selection as
            // they are.
            for (size_t line = 0; line < rows.size(); ++line)
                row_draw(rows[line], static_cast<int>(line), rows[line] == g.system);
            g_shown.right_drawn = now;
            game_log_printf("decks: system rows redrawn\n");
        }
    } else if (g_shown.right == DecksShown::kRightEngineers && engineers_state(g.engineer_offset) != g_shown.right_drawn) {
        EngineeringAssignments(g.engineer_offset);
        game_log_printf("decks: engineering assignments redrawn\n");
    }
    // The lower panel is followed separately, and only while a system is selected; the string
    // covers repair progress and crew counts that the rows do not show.
    if (g.system < 0 || decks_system_state(g.system) == g_shown.details_drawn) return;
    // Raised around the panel call and lowered again, so the flag marks a redraw that follows the
    // world and not a player's choice.
    g_shown.following = true;
    if (g_shown.details == DecksShown::kDetailsStatus) RepairStatusPanel(g.system, true);
    else if (g_shown.details == DecksShown::kDetailsParts) PartsPanel(g.system, g_shown.parts_flags);
    g_shown.following = false;
}

// Asks for a base repair of each system below 100 on the player's vehicle and returns how many
// were not made. One refusal does not stop the loop, so later systems are still tried.
int vehicle_service() {
    const int kind = PlayerVehicleKind();
    if (!gamer || kind < 1 || kind > 3) return 0;
    const auto [first, count] = item_systems(kind, vehicle_number());
    int refused = 0;
    for (int s = first; s < first + count; ++s) {
        SystemRecord& r = gamer->GetSystemRecord(s);
        if (r.Condition() >= 100) continue;
        if (!BaseRepair(s).made) ++refused;
    }
    const size_t i = static_cast<size_t>(vehicle_number());
    // A reference, so the assignment below writes to the vehicle's record. The charge becomes 100
    // whether or not repairs were refused.
    int16_t& charge = kind == 1 ? gamer->FlightCraft[i].ReactorCharge
                      : kind == 2 ? gamer->Shuttles[i].ReactorCharge
                                  : gamer->GroundVehicles[i].ReactorCharge;
    charge = 100;
    return refused;
}

// Shows the item now in the state; callers set category and item first. It resets the selected
// system, its line and the page, since those belong to the previous item.
void ItemDetails() {
    LogistixState& g = state();
    g.system = -1;
    g.system_line = -1;
    g.system_page = 0;
    item_picture_load(g.category, g.item);
    hotspots_clear(3, true);
    background_restore(250, 45, 180, 275);
    // The lower area has just been cleared, so decks_world_stepped must no longer refresh a panel
    // there.
    g_shown.details = DecksShown::kDetailsNone;
    if (aboard_vehicle()) vehicle_details();
    std::string title = ItemLabel(g.category, g.item);
    if (ItemDeployed(g.category, g.item)) title += "  - DEPLOYED";
    if (g.category == 0 && DeckRepairBlocked(g.item)) title += "  - HIGH RADIATION";
    picture_show();
    title_draw(title);
    game_log_printf("decks: item %d of category %d shown\n", g.item, g.category);
    DrawSystemList();
}

void EngineeringAssignments(int offset) {
    hotspots_clear(3, true);
    background_restore(60, 330, 380, 310);
    text_at(75, 470, kAlignCentre, kLxGrey, "ENGINEERING ASSIGNMENTS");
    int y = 103;
    for (int slot = offset; slot < offset + 10 && slot < 30; ++slot) {
        const EngineerLine l = engineer_line(slot);
        // Skipped slots take up no space, as y moves on only for lines drawn.
        if (!l.listed) continue;
        text_at(y, 371, kAlignRight, kLxGrey, l.number);
        text_at(y, 375, kAlignLeft, l.colour, l.text);
        if (!l.system.empty()) text_at(y, 450, kAlignLeft, l.colour, l.system);
        if (!l.done.empty()) text_at(y + 14, 375, kAlignLeft, kYellow, l.done);
        y += 32;
    }
    // Stored so that decks_world_stepped can redraw the same page of engineers.
    state().engineer_offset = offset;
    g_shown.right = DecksShown::kRightEngineers;
    g_shown.right_drawn = engineers_state(offset);
    // Away from location kind 0 there is a single page, slots 20 to 29, and so no arrows.
    if (state().location_kind != 0) return;
    const auto& arrows = frontend_pictures().arrows;
    auto page = [](HotSpot s) {
        if (!pressed_once()) return 0;
        // The button's value is the offset itself, 10 or 0, not a step to add.
        EngineeringAssignments(s.value);
        return 0;
    };
    if (engineer_more(offset)) {
        DrawImage(arrows[0][0], 378, 336, true);
        decks_hover(image_button_add(arrows[1][1], 390, 336, 3, 10, page));
    } else {
        decks_hover(image_button_add(arrows[0][1], 378, 336, 3, 0, page));
        DrawImage(arrows[1][0], 390, 336, true);
    }
}

namespace {

// Slots from 20 on are shown away from location kind 0, those from 0 on otherwise.
int engineering_start() { return state().location_kind != 0 ? 20 : 0; }

// The strip now shown goes into the screen background too: the hover highlight and the restores
// of the page put the background back.
void strip_keep(const ScreenImage& strip) {
    BlitImage(ScreenBackground, strip, 0, 0, strip.rows, strip.columns, 205, 72, false);
}

int32_t category_choose(HotSpot s) {
    // The callback is also reached without a new press, and then just highlights the spot.
    if (!pressed_once()) return hover_highlight(s);
    game_log_printf("decks: category %d chosen\n", s.value);
    state().category = s.value;
    item_strip_show(s.value, 0, true);
    return 0;
}

// The category strip slides in (direction 1) or back (-1) over what the strip area shows.
void category_strip_show(int direction) {
    const ScreenImage& strip = g_images.categories;
    hotspots_clear(2, true);
    ScreenImage under;
    if (direction >= 0) {
        // Sliding in covers whatever is there, so it is grabbed first; sliding back uses the item
        // strip, which therefore must still be loaded.
        GrabScreenRect(under, 205, 72, strip.rows, strip.columns, 0);
        PanelSlide(under, strip, 205, 72, 1);
    } else {
        PanelSlide(g_images.strip, strip, 205, 72, -1);
    }
    strip_keep(strip);
    const int w = strip.columns;
    for (int i = 0; i < 4; ++i) {
        // A category without items gets no hot spot, though its quarter of the picture is still
        // visible.
        if (ItemCount(i) == 0) continue;
        // Each category takes a quarter of the strip: at a width of 256, category 1 would span
        // columns 136 to 199. The right edge starts at 71 so that neighbours do not overlap.
        if (HotSpot* h = AddRectHotSpot(205, 72 + i * w / 4, 205 + strip.rows, 71 + (i + 1) * w / 4, 2, i, category_choose))
            h->flags |= kHotHover;
    }
    game_log_printf("decks: category strip shown\n");
}

void item_strip_show(int category, int first, bool slide) {
    LogistixState& g = state();
    g.first_item = first;
    const ItemStrip strip = item_strip(category, first);
    const ScreenImage& sample = category == 0 ? g_images.decks[0] : craft_picture(0, 0);
    // The extra 2 columns leave a gap between pictures. All items are placed by the size of this
    // one sample.
    const int w = sample.columns + 2;
    FreeImage(g_images.strip);
    // Always four places wide, so the side buttons keep their position when the last page holds
    // fewer items.
    image_create(g_images.strip, nullptr, std::max(sample.rows, 1), 4 * w);
    for (size_t k = 0; k < strip.items.size(); ++k) {
        const ScreenImage& p = category == 0 ? g_images.decks[static_cast<size_t>(strip.items[k])]
                                             : craft_picture(strip.items[k], 0);
        BlitImage(g_images.strip, p, 0, 0, p.rows, p.columns, 0, static_cast<int>(k) * w, false);
    }
    hotspots_clear(2, true);
    // Only a newly chosen category slides in; paging within it redraws the strip directly.
    if (slide) PanelSlide(g_images.categories, g_images.strip, 205, 72, 1);
    else DrawImage(g_images.strip, 205, 72, false);
    strip_keep(g_images.strip);
    const int width = g_images.strip.columns;
    for (size_t k = 0; k < strip.items.size(); ++k)
        if (HotSpot* h = AddRectHotSpot(205, 72 + static_cast<int>(k) * width / 4, 205 + g_images.strip.rows,
                                        71 + (static_cast<int>(k) + 1) * width / 4, 2, strip.items[k], item_choose))
            h->flags |= kHotHover;
    background_restore(205, 72 + width, g_images.next[0].rows, g_images.next[0].columns);
    if (strip.right != 0) {
        decks_hover(image_button_add(g_images.next[1], 205, 72 + width, 2, 1, [](HotSpot s) {
            if (!pressed_once()) return 0;
            item_strip_show(state().category, state().first_item + 4, false);
            return 0;
        }));
    } else {
        DrawImage(g_images.next[0], 205, 72 + width, true);
    }
    // One button with two jobs: -1 from item_strip goes back four items, and 0 on the first page
    // returns to the categories.
    decks_hover(image_button_add(g_images.back, 205, 72 - g_images.back.columns, 2, strip.left, [](HotSpot s) {
        if (!pressed_once()) return 0;
        if (s.value == -1) {
            item_strip_show(state().category, std::max(0, state().first_item - 4), false);
            return 0;
        }
        // Back to the categories.
        background_restore(40, 50, 160, 256);
        background_restore(24, 40, 20, 276);
        background_restore(205, 72 + g_images.strip.columns, g_images.next[0].rows, g_images.next[0].columns);
        background_restore(205, 72 - g_images.back.columns, g_images.back.rows, g_images.back.columns);
        EngineeringAssignments(engineering_start());
        background_restore(250, 45, 180, 275);
        g_shown.details = DecksShown::kDetailsNone;
        hotspots_clear(4, true);
        // Comes last: the side buttons' areas were restored using the strip's width, and the slide
        // itself still needs the strip picture.
        category_strip_show(-1);
        return 0;
    }));
    if (!strip.items.empty()) {
        // Previews the first item of the strip without selecting it; state().item changes only in
        // item_choose.
        item_picture_load(category, strip.items[0]);
        picture_show();
    }
    static const char* const kWords[4] = {"DECKS", "FLIGHT CRAFT", "SHUTTLES", "GROUND VEHICLES"};
    title_draw(kWords[std::clamp(category, 0, 3)]);
    game_log_printf("decks: item strip of category %d from %d\n", category, first);
}

int32_t item_choose(HotSpot s) {
    if (!pressed_once()) return hover_highlight(s);
    state().item = s.value;
    ItemDetails();
    return 0;
}

void images_load() {
    load("ar51.bmp", g_images.next[1]);
    load("ar50.bmp", g_images.next[0]);
    load("ar41.bmp", g_images.back);
    for (int b = 0; b < 5; ++b)
        for (int f = 0; f < 2; ++f) {
            char name[48];
            std::snprintf(name, sizeof name, "lxcbut%d%d.bmp", b, f);
            load(name, g_images.buttons[static_cast<size_t>(b)][static_cast<size_t>(f)]);
        }
    for (int d = 0; d < 4; ++d) {
        char name[48];
        std::snprintf(name, sizeof name, "lx-deck%d.bmp", d + 1);
        load(name, g_images.decks[static_cast<size_t>(d)]);
    }
    load("lxcrb0.bmp", g_images.service);
}

void images_free() {
    // The picture and the strip are built during the visit, not by images_load, but are freed here
    // with the rest.
    for (ScreenImage* i : {&g_images.next[0], &g_images.next[1], &g_images.back, &g_images.categories, &g_images.strip,
                           &g_images.picture, &g_images.service})
        FreeImage(*i);
    for (auto& b : g_images.buttons)
        for (ScreenImage& i : b) FreeImage(i);
    for (ScreenImage& i : g_images.decks) FreeImage(i);
}

}  // namespace

int DecksPage() {
    images_load();
    hotspots_clear(2, true);
    LoadScreenBackground("lx-cra.bmp");
    logistix_tabs_draw();
    gauge_images_load("slider05.bmp", "slider06.bmp");
    g_latched = false;
    g_shown = DecksShown{};
    // The engineers come first and fill the right side; aboard a vehicle ItemDetails then replaces
    // them with the system list.
    EngineeringAssignments(engineering_start());
    background_restore(250, 45, 180, 275);
    const int kind = PlayerVehicleKind();
    if (kind >= 1 && kind <= 3) {
        state().category = kind;
        state().item = vehicle_number();
        ItemDetails();
    } else {
        // The category picture is loaded only for this path, as aboard a vehicle the strip is not
        // shown.
        load("lx-but.bmp", g_images.categories);
        category_strip_show(1);
    }
    game_log_printf("logistix page 1 shown\n");
    screen_loop_set_world_stepped(decks_world_stepped);
    const int32_t choice = choice_wait();
    // The callback must go before the images are freed and g_shown is reset, because it draws and
    // compares using them.
    screen_loop_set_world_stepped({});
    g_shown = DecksShown{};
    images_free();
    gauge_images_free();
    hotspots_clear(2, true);
    return choice;
}
