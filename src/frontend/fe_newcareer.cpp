// The new-career form of the profiles screen: a black panel framed in blue over the profile
// rows with the name field, the eight choice lines (an arrow beside each opens its popup list
// when the pointer rests on it), the right-hand area showing the base or ship picture or the
// personal gear, and OK and EXIT. The rules behind it are in fe_career.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/game_exit.h"
#include "core/game_log.h"
#include "frontend/fe_background.h"
#include "frontend/fe_career.h"
#include "frontend/fe_entity.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_image.h"
#include "frontend/fe_newcareer.h"
#include "frontend/fe_saves.h"
#include "frontend/fe_screen.h"
#include "frontend/fe_widgets.h"
#include "platform/kit2d.h"
#include "player/assetmgr.h"

namespace {

constexpr int kPanelTop = 70, kPanelLeft = 20, kPanelBottom = 389, kPanelRight = 619;
constexpr int kAreaTop = 70, kAreaLeft = 300, kAreaBottom = 349, kAreaRight = 619;
// The labels end at 114 and the values begin at 122, so that the longest value, "PLANETARY SUPPORT
// PILOT", stands whole before its arrow.
constexpr int kLabelColumn = 114, kValueColumn = 122, kFirstLine = 85, kLineStep = 20;
constexpr int kArrowColumn = 276;
// Why OK was refused: up to two lines under the choices, left of the right-hand area.
constexpr int kNoticeRow = 289, kNoticeLeft = kPanelLeft + 10, kNoticeRight = kAreaLeft - 4;
// The asset name field sits between these two on layer kLayerForm + 1, so it and the gear buttons
// can each be cleared and rebuilt without touching the rest of the form.
constexpr int kLayerForm = 5, kLayerGear = 7;
constexpr int kNameFieldValue = 100;

// The button handlers receive only a HotSpot, so the open form, its pictures and the name field
// are reached through one shared instance. It borrows the caller's form: the pointer is set before
// the form is drawn and dropped when it closes.
struct FormScreen {
    CareerForm* form = nullptr;
    ScreenImage picture_button, gear_button, saved, right_picture;
    HotSpot* name_field = nullptr;
    bool show_base = false;  // the base's picture after a base change
};
FormScreen g_screen;

int line_row(int line) { return kFirstLine + kLineStep * line; }

// The form line of each choice field.
int field_line(int field) {
    switch (field) {
    case kFieldSex: return 1;
    case kFieldRace: return 2;
    case kFieldCaste: return 3;
    case kFieldCareer: return 4;
    case kFieldBase: return 5;
    case kFieldAssetClass: return 6;
    case kFieldAssetType: return 7;
    default: return 9;  // assignment
    }
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Builds the list a field is chosen from, as copies. The position in this list is the number
// field_choice stores, so names and stored numbers must stay in the same order.
std::vector<std::string> field_items(const CareerForm& f, int field) {
    std::vector<std::string> v;
    switch (field) {
    case kFieldSex: return sex_choices();
    case kFieldRace: return race_choices();
    case kFieldCaste: return caste_choices();
    case kFieldCareer: return f.careers;
    case kFieldBase:
        for (const LaunchBaseRow* b : f.bases) v.push_back(b->launch_base);
        return v;
    case kFieldAssetClass: return f.asset_classes;
    case kFieldAssetType:
        for (const AssetClass* c : f.asset_types) v.push_back(upper(c->type));
        return v;
    case kFieldAssignment: return assignment_choices();
    case kFieldPrimary:
        for (const GearChoice& g : f.tables().primary) v.push_back(g.name);
        return v;
    case kFieldSecondary:
        for (const GearChoice& g : f.tables().secondary) v.push_back(g.name);
        return v;
    case kFieldArmor:
        for (const GearChoice& g : f.tables().armor) v.push_back(g.name);
        return v;
    default: return v;
    }
}

// Gives the form's own index variable for a field, so that reading and storing a choice share one
// mapping. A field not listed lands on the assignment.
int& field_choice(CareerForm& f, int field) {
    switch (field) {
    case kFieldSex: return f.sex;
    case kFieldRace: return f.race;
    case kFieldCaste: return f.caste;
    case kFieldCareer: return f.career_choice;
    case kFieldBase: return f.base;
    case kFieldAssetClass: return f.asset_class;
    case kFieldAssetType: return f.asset_type;
    case kFieldPrimary: return f.primary;
    case kFieldSecondary: return f.secondary;
    case kFieldArmor: return f.armor;
    default: return f.assignment;
    }
}

std::string field_text(const CareerForm& f, int field) {
    const auto items = field_items(f, field);
    // The cast only lets a const form use field_choice; nothing is written. An index of -1, or one
    // past a list that has grown shorter, reads as "NONE".
    const int c = field_choice(const_cast<CareerForm&>(f), field);
    return c >= 0 && static_cast<size_t>(c) < items.size() ? items[static_cast<size_t>(c)] : std::string("NONE");
}

void picture_show(const std::string& name) {
    FreeImage(g_screen.right_picture);
    if (name.empty()) return;
    res_bitmap_load(frontend_library(), name.c_str(), g_screen.right_picture);
    const ScreenImage& p = g_screen.right_picture;
    // Centres the picture: one of 200 rows leaves 280 - 200 = 80 spare, so it begins at row 70 +
    // 40 = 110.
    const int top = kAreaTop + (kAreaBottom - kAreaTop + 1 - p.rows) / 2;
    const int left = kAreaLeft + (kAreaRight - kAreaLeft + 1 - p.columns) / 2;
    DrawImage(p, top, left, true);
}

void gear_panel_draw();
void area_draw();

int32_t gear_popup(HotSpot spot);
int32_t count_button(HotSpot spot);

// Writes the panel top to bottom with a running line counter, then adds the marines' buttons at
// fixed rows. The old gear buttons are cleared first, as each redraw would otherwise add another
// set. Blanking the area behind the text is left to the caller.
void gear_panel_draw() {
    CareerForm& f = *g_screen.form;
    hotspots_clear(kLayerGear, false);
    const int career = f.career();
    auto label = [](int line, const char* text) {
        set_colour_rgb(85, 85, 255);
        DrawText(line_row(line), 420, kAlignRight, text);
    };
    auto value = [](int line, const std::string& text, int column = 430) {
        set_colour_rgb(170, 170, 170);
        DrawText(line_row(line), column, kAlignLeft, text);
    };
    SelectFont(&slot_screen_state().font);
    const double w = gear_weight(f);
    label(0, "WEIGHT:");
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", w);
    // Tested on the unrounded weight: 50.0 is green, while 50.04 prints as 50.0 but is already
    // yellow; 75 is the last yellow.
    if (w <= 50) set_colour_rgb(0, 170, 0);
    else if (w <= 75) set_colour_rgb(255, 255, 0);
    else set_colour_rgb(170, 0, 0);
    DrawText(line_row(0), 430, kAlignLeft, text);
    int line = 1;
    label(line, "STANDARD:");
    std::vector<std::string> standard;
    if (career != 5) standard.push_back("SCAT1 PISTOL (0.4)");
    if (career == 0) standard.push_back("WRIST LASER (0.0)");
    standard.push_back("DIE UNIT (0.5)");
    standard.push_back("NUTRIPAK x2 (0.1)");
    // One kit item a line; the lines after the kit follow it, so that with the three items of
    // careers 1 to 4 PRIMARY stands at row 165, beside the marines' buttons.
    for (const auto& item : standard) value(line++, item);
    const GearTables& t = f.tables();
    auto name_of = [](const std::vector<GearChoice>& table, int c) {
        return c >= 0 && static_cast<size_t>(c) < table.size() ? std::string(table[static_cast<size_t>(c)].name) : std::string("NONE");
    };
    label(line, "PRIMARY:");
    value(line++, name_of(t.primary, f.primary));
    label(line, "SECONDARY:");
    // The line does not advance yet, because the reserve count may still go beside the name at
    // column 520.
    value(line, name_of(t.secondary, f.secondary));
    if (f.secondary == 1 && career != 5) {
        std::snprintf(text, sizeof text, "%d", f.reserve);
        value(line, text, 520);
    }
    ++line;
    label(line, "AUXILIARY:");
    // The auxiliary entries run to the end of the counts. The buttons below rely on three of them,
    // at rows 205, 225 and 245, which puts ARMOR at 265.
    for (int i = kAuxFirst; i < kGearCounts; ++i) {
        const GearCount& c = f.counts[static_cast<size_t>(i)];
        value(line, c.name);
        std::snprintf(text, sizeof text, "%d", c.count);
        value(line, text, 430 + text_width(c.name) + 5);
        ++line;
    }
    label(line, "ARMOR:");
    value(line++, name_of(t.armor, f.armor));
    label(line, "AMMO:");
    auto ammo_line = [&](int entry) {
        const GearCount& c = f.counts[static_cast<size_t>(entry)];
        value(line, c.name);
        std::snprintf(text, sizeof text, "%d", c.count);
        value(line, text, 430 + text_width(c.name) + 5);
        ++line;
    };
    if (career != 5) ammo_line(kAmmoType1);
    if (f.primary > 0 && gear_primary_ammo(f) != kAmmoType1) ammo_line(gear_primary_ammo(f));
    if (f.primary == 1) ammo_line(kAmmoType2);
    if (career != 3 && career != 4) return;
    // The marine careers choose their gear here: popups and count arrows.
    const int column = 430 + text_width("KNIFE (0.1), SCAT1 PISTOL (0.4)");
    const auto& arrows = frontend_pictures().arrows;
    auto popup = [&](int row, int value_) {
        HotSpot* h = image_button_add(arrows[3][1], row, column, kLayerGear, value_, gear_popup);
        if (h) h->flags |= kHotHover;
    };
    // These rows are line_row(4), line_row(5) and line_row(9), where a three-item kit puts
    // PRIMARY, SECONDARY and ARMOR.
    popup(165, kFieldPrimary);
    popup(185, kFieldSecondary);
    popup(265, kFieldArmor);
    auto pair = [&](int row, int entry) {
        // The value's sign gives the direction and its size the entry plus one, since entry 0
        // could carry no sign: entry 0 becomes 1 and -1, which count_button turns back.
        image_button_add(arrows[0][1], row, column, kLayerGear, entry + 1, count_button);
        image_button_add(arrows[1][1], row, column - 12, kLayerGear, -(entry + 1), count_button);
    };
    pair(205, kAuxFirst);
    pair(225, kAuxFirst + 1);
    pair(245, kAuxMedpak);
    pair(285, kAmmoType1);
    if (f.primary > 0) pair(305, gear_primary_ammo(f));
    if (f.primary == 1) pair(325, kAmmoType2);
}

void values_draw() {
    CareerForm& f = *g_screen.form;
    SelectFont(&slot_screen_state().font);
    // The two name lines are left out, so a redraw does not paint over the text fields.
    for (int field : {kFieldSex, kFieldRace, kFieldCaste, kFieldCareer, kFieldBase, kFieldAssetClass, kFieldAssetType,
                      kFieldAssignment}) {
        const int row = line_row(field_line(field));
        fill_box(row - 2, kValueColumn, row + 16, kArrowColumn - 2, 0, 0, 0);
        set_colour_rgb(170, 170, 170);
        // A long value is cut before the arrow.
        DrawText(row, kValueColumn, kAlignLeft, text_fitting(field_text(f, field), kArrowColumn - 2 - kValueColumn));
    }
}

// Shows the gear panel if it is switched on, else the base's picture for careers from 5 up or
// right after a base change, else the chosen ship's picture; the choice values follow. When none
// applies, the area stays black.
void area_draw() {
    CareerForm& f = *g_screen.form;
    fill_box(kAreaTop + 1, kAreaLeft, kAreaBottom, kAreaRight - 1, 0, 0, 0);
    hotspots_clear(kLayerGear, false);
    if (f.gear_shown) {
        gear_panel_draw();
    } else if ((f.career() >= 5 || g_screen.show_base) && f.chosen_base()) {
        picture_show(std::string(f.chosen_base()->picture) + ".bmp");
    } else if (const AssetClass* c = f.chosen_type()) {
        std::string model = c->model;
        const size_t dot = model.rfind('.');
        if (dot != std::string::npos) model = model.substr(0, dot);
        if (model != "none" && model != "NONE") picture_show(model + ".bmp");
    }
    values_draw();
}

// The refusal's lines (null: the place cleared).
void notice_draw(const char* text) {
    fill_box(kNoticeRow - 2, kNoticeLeft, kNoticeRow + kLineStep + 16, kNoticeRight, 0, 0, 0);
    if (!text) return;
    SelectFont(&slot_screen_state().font);
    set_colour_rgb(255, 85, 85);
    const std::string all = text;
    int row = kNoticeRow;
    // Cuts the text at its line breaks. With two letters, a break and two letters, the first end
    // is 2 and from becomes 3; the second end is 5, so from becomes 6, past the size of 5, and the
    // loop stops.
    for (size_t from = 0; from <= all.size() && row <= kNoticeRow + kLineStep; row += kLineStep) {
        const size_t end = std::min(all.find('\n', from), all.size());
        DrawText(row, kNoticeLeft, kAlignLeft, text_fitting(all.substr(from, end - from), kNoticeRight - kNoticeLeft));
        from = end + 1;
    }
}

void name_field_line(bool shown) {
    CareerForm& f = *g_screen.form;
    const int row = line_row(8);
    fill_box(row - 2, kValueColumn, row + 16, kArrowColumn - 2, 0, 0, 0);
    if (!shown) return;
    set_colour_rgb(170, 170, 170);
    text_field_add(row - 2, kValueColumn, std::string(19, 'X'), &f.asset_name, kLayerForm + 1, kNameFieldValue, {});
    text_field_focus(g_screen.name_field);  // the player's name keeps the keys
}

// Carries a changed choice through the whole form; the opening uses it too, with kFieldStart. The
// rules run first because the asset name line, the pictures and the values are drawn from the
// choices and lists they leave behind.
void field_changed(int field) {
    CareerForm& f = *g_screen.form;
    career_field_change(f, field);
    game_log_printf("new career: field %d changed (caste %d, career %d, %zu bases, %zu classes)\n", field, f.caste,
                    f.career(), f.bases.size(), f.asset_classes.size());
    g_screen.show_base = field == kFieldBase;
    notice_draw(nullptr);  // a refusal's reason holds until the form changes
    hotspots_clear(kLayerForm + 1, false);
    name_field_line(career_form_names_asset(f));
    area_draw();
}

int32_t choice_popup(HotSpot spot) {
    CareerForm& f = *g_screen.form;
    const int field = spot.value;
    const auto items = field_items(f, field);
    if (items.empty()) return 0;
    game_log_printf("new career: list of field %d opened, %zu lines\n", field, items.size());
    const int chosen = PopupList(items, spot.top, spot.right + 2, 0, -1, &spot);
    if (chosen < 0 || items[static_cast<size_t>(chosen)].empty()) {
        area_draw();
        return 0;
    }
    // The index goes in first, since field_changed works from the form alone. The items are
    // copies, so rebuilding the form's lists does not disturb them.
    field_choice(f, field) = chosen;
    field_changed(field);
    return 0;
}

// Gear choices skip field_changed, so the asset name field and a shown refusal stay. The redraw
// clears the layer of the very button being handled; spot is a copy and outlives it.
int32_t gear_popup(HotSpot spot) {
    CareerForm& f = *g_screen.form;
    const auto items = field_items(f, spot.value);
    const int chosen = PopupList(items, spot.top, spot.right + 2, 1, -1, &spot);
    if (chosen >= 0) {
        field_choice(f, spot.value) = chosen;
        career_field_change(f, spot.value);
    }
    area_draw();
    return 0;
}

int32_t count_button(HotSpot spot) {
    CareerForm& f = *g_screen.form;
    // Undoes the coding of the gear arrows: -3 gives entry 2 and a step of -1. The redraw, which
    // also renews the weight, follows only when gear_count_step returns true.
    const int entry = (spot.value < 0 ? -spot.value : spot.value) - 1;
    if (gear_count_step(f, entry, spot.value < 0 ? -1 : 1)) area_draw();
    return 0;
}

int32_t area_switch(HotSpot spot) {
    CareerForm& f = *g_screen.form;
    // Value 51 is the gear button, 50 the picture button. Dropping show_base lets the picture
    // button bring the ship back after a base change in careers below 5.
    f.gear_shown = spot.value == 51;
    g_screen.show_base = false;
    area_draw();
    return 0;
}

}  // namespace

bool new_career_form(CareerForm& form) {
    if (EntityTable.castes.empty()) {
        const int r = entities_load("entity.ini");
        if (r == -1) throw GameExit("Can't find file entity.ini\n", -1);
        if (r != 0) throw GameExit("File ENTITIES.INI authenticity verification failed\n", -1);
    }
    SlotScreenState& s = slot_screen_state();
    // The profile rows and buttons under the panel take no clicks while the form is open (a
    // cancelled form's next pass puts them back).
    hotspots_clear(1, true);
    hover_highlight_forget();
    g_screen = FormScreen{};
    g_screen.form = &form;
    res_bitmap_load(frontend_library(), "srb50.bmp", g_screen.picture_button);
    res_bitmap_load(frontend_library(), "srb51.bmp", g_screen.gear_button);
    GrabScreenRect(g_screen.saved, kPanelTop, kPanelLeft, kPanelBottom - kPanelTop + 1, kPanelRight - kPanelLeft + 1, 0);
    fill_box(kPanelTop, kPanelLeft, kPanelBottom, kPanelRight, 0, 0, 0);
    set_colour_rgb(8, 91, 207);
    plat::kit2d().outline_rect(kPanelLeft, kPanelRight, kPanelTop, kPanelBottom);
    SelectFont(&s.font);
    static const char* const kLabels[10] = {"NAME:",        "SEX:",        "RACE:",       "CASTE:",       "CAREER:",
                                            "LAUNCH BASE:", "ASSET CLASS:", "ASSET TYPE:", "ASSET NAME:", "ASSIGNMENT:"};
    set_colour_rgb(85, 85, 255);
    for (int i = 0; i < 10; ++i) DrawText(line_row(i), kLabelColumn, kAlignRight, kLabels[i]);
    s.form_open = true;
    button_bar();  // the buttons under the form: their disabled pictures, taking no clicks
    set_colour_rgb(255, 255, 255);
    // Added before the first field_changed, which may hand the keys back to it. The field is given
    // form.name itself, not a copy.
    g_screen.name_field =
        text_field_add(line_row(0) - 2, kValueColumn, std::string(19, 'X'), &form.name, kLayerForm, kNameFieldValue, {});
    const auto& arrows = frontend_pictures().arrows;
    for (int field : {kFieldSex, kFieldRace, kFieldCaste, kFieldCareer, kFieldBase, kFieldAssetClass, kFieldAssetType,
                      kFieldAssignment}) {
        HotSpot* h = image_button_add(arrows[3][1], line_row(field_line(field)), kArrowColumn, kLayerForm, field, choice_popup);
        if (h) h->flags |= kHotHover;
    }
    image_button_add(g_screen.picture_button, 350, 120, kLayerForm, 50, area_switch);
    image_button_add(g_screen.gear_button, 350, 200, kLayerForm, 51, area_switch);
    // OK and EXIT have no handler; their values 1 and -1 are the answers the loop below reads.
    image_button_add(s.bar[0][1], 350, 390, kLayerForm, 1, {});
    image_button_add(s.bar[1][1], 350, 470, kLayerForm, -1, {});
    field_changed(kFieldStart);
    game_log_printf("new career form shown\n");
    button_release_wait();  // the press that opened the form presses nothing on it
    bool accepted = false;
    for (;;) {
        const int32_t r = choice_wait();
        if (r == kNameFieldValue) continue;
        if (r == 1) {
            // Null means the form can be accepted. A refusal may span lines: they are joined with
            // spaces for the log, while notice_draw gets the text with its breaks.
            if (const char* why = career_form_refusal(form)) {
                std::string line = why;
                std::replace(line.begin(), line.end(), '\n', ' ');
                game_log_printf("new career: OK refused: %s\n", line.c_str());
                notice_draw(why);
                continue;
            }
            accepted = true;
        }
        // An answer other than 1 or the text fields' value leaves the form unaccepted, not just
        // EXIT's -1.
        break;
    }
    game_log_printf("new career form left (%s)\n", accepted ? "accepted" : "cancelled");
    // The hot spots go first: they were made with pictures freed below and with addresses inside
    // the caller's form.
    hotspots_clear(kLayerForm, true);
    DrawImage(g_screen.saved, kPanelTop, kPanelLeft, false);
    FreeImage(g_screen.saved);
    FreeImage(g_screen.right_picture);
    FreeImage(g_screen.picture_button);
    FreeImage(g_screen.gear_button);
    // Cleared before button_bar, which draws the buttons disabled while the form is open.
    s.form_open = false;
    g_screen = FormScreen{};
    button_bar();
    return accepted;
}

// The panel code reads its form from g_screen, so this one is lent for the drawing and the earlier
// pointer is put back afterwards.
void career_gear_panel_draw(CareerForm& form) {
    CareerForm* const keep = g_screen.form;
    g_screen.form = &form;
    gear_panel_draw();
    g_screen.form = keep;
}
