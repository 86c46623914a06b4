// The menus, status bar, message boxes and prompts of appkit, drawn with Dear ImGui (its SDL2 and
// OpenGL 2 back ends) over every frame the renderer presents.
#include "platform/appkit/appkit_ui.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/appkit/appkit.h"
#include "platform/appkit/appkit_dialogs.h"
#include "platform/debugout.h"
#include "platform/appkit/appkit_fonts.h"
#include "platform/d3d/gl/d3d_gl.h"

namespace plat::appkit::ui {

namespace {

struct Modal {
    std::string title;
    std::string text;
    int kind = MB_OK;
    bool prompt = false;
    char buffer[1024] = {};
    std::function<void(int)> done;
    std::function<void(const std::string&)> done_text;
    int serial = 0;  // tells boxes of the same title apart
    int frames = 0;  // frames the box has been drawn in (up to 2)
    Rect rect;       // where it was drawn last (program window pixels)
};

// The frames a dialog stays at its top left corner after it opens.
constexpr int kOpeningFrames = 4;

struct State {
    SDL_Window* window = nullptr;
    App* app = nullptr;
    ImGuiContext* context = nullptr;
    void* gl_context = nullptr;  // the OpenGL context the menus' font texture belongs to
    bool gl_ready = false;
    std::deque<Modal> modals;  // the last one is shown: the innermost loop waits for it
    int modal_serial = 0;
    std::vector<Dialog*> dialogs;
    std::map<const Dialog*, int> focus_seen;  // the focus request each dialog last acted on
    // The dialog whose field was given the keyboard in the frame just drawn: the field takes it
    // (and the keys) from the next frame on.
    const Dialog* focus_landing = nullptr;
    std::map<const Dialog*, int> place_seen;  // the placing each laid-out dialog last acted on
    // The size each laid-out dialog's window was last given or left at: a window drawn at another
    // size was resized by the user.
    std::map<const Dialog*, ImVec2> window_size;
    std::map<const Dialog*, int> frames_drawn;  // frames each dialog has been drawn in (up to 2)
    // A dialog scrolls sideways only by its scroll bar: the keyboard given to a field (at
    // opening, after a refused answer) would scroll a dialog wider than the window until the
    // field shows, cutting its label off at the left. Each dialog's sideways scroll as the user
    // left it, and the frames for which a focus given to a field still holds it there.
    std::map<const Dialog*, float> scroll_x;
    std::map<const Dialog*, int> scroll_hold;
    // The frames each dialog has been drawn in since it opened, up to kOpeningFrames: while they
    // last it stays scrolled to its top left corner (the keyboard given to a field at opening
    // lands in the next frame and scrolls in the one after).
    std::map<const Dialog*, int> opening_frames;
    // Frames each open menu has been drawn in (up to 2), by its id; a menu not drawn in a frame
    // has closed and leaves the map.
    std::map<ImGuiID, int> menu_frames;
    std::map<ImGuiID, int> menu_frames_now;
    // The same for the drop-down lists of dialogs.
    std::map<ImGuiID, int> list_frames;
    std::map<ImGuiID, int> list_frames_now;
    // Textures of the toolbar's pictures and of the file dialog's preview (in the menus' context).
    GLuint toolbar_texture = 0;
    const void* toolbar_pixels = nullptr;
    size_t toolbar_size = 0;
    GLuint preview_texture = 0;
    const Dialog* preview_owner = nullptr;
    int preview_serial = -1;
    GLuint sample_texture = 0;  // the font chooser's sample
    const Dialog* sample_owner = nullptr;
    int sample_serial = -1;
    bool popup_opened = false;  // the pending pop-up menu has been opened in the menus
    // The left button went down on a menu bar title (which opens its menu on the press) and is
    // still down: its release is the end of that click, not a choice of the item that the menu
    // may have opened under the pointer.
    bool title_press = false;
    std::map<std::string, Rect> title_rects;  // where each menu bar title was drawn last
    std::map<std::string, Rect> dialog_rects;  // parts of the top dialog as drawn last (dialog_part_rect)
    // The pointer and its buttons as the events taken so far leave them. The window system's
    // live state is ahead of the loop: it already holds what is still queued behind keys that
    // wait for frames of their own (a click on Save made just after typing a name, read before
    // the name's last letters).
    bool pointer_known = false;
    ImVec2 pointer_at;
    bool buttons_down[3] = {};
    bool buttons_pressed[3] = {};  // went down since the last frame (a click shorter than a frame)
    // The pictures of dialogs' picture buttons: texture and the picture serial it holds.
    std::map<std::pair<const Dialog*, int>, std::pair<GLuint, int>> pictures;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

std::string shown_label(const std::string& text) {
    std::string label;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;  // "&x" shows x, "&&" shows one '&'
        label += text[i];
    }
    return label;
}

namespace {

// Menu text without the '&' marks, and the key text after "\t" apart.
void split_text(const std::string& text, std::string& label, std::string& key) {
    const size_t tab = text.find('\t');
    label = shown_label(text.substr(0, tab));
    key = tab != std::string::npos ? text.substr(tab + 1) : std::string();
}

// The item of the first recent file stands for the whole list.
void draw_recent_files(App& app) {
    const auto& files = app.RecentFiles();
    if (files.empty()) {
        ImGui::MenuItem("Recent File", nullptr, false, false);
        return;
    }
    for (size_t k = 0; k < files.size(); ++k) {
        const std::string label = std::to_string(k + 1) + " " + files[k];
        if (ImGui::MenuItem(label.c_str())) app.PostCommand(ID_FILE_MRU_FIRST + static_cast<int>(k));
    }
}

// A menu or list `id` is open in this frame. Like a dialog it is laid out in its first frame and
// shown from its second, when the debugger output says `shown` for the scripts that drive the
// program. `before` holds the frames counted up to the last frame, `now` those of this one.
void note_open(const std::map<ImGuiID, int>& before, std::map<ImGuiID, int>& now, ImGuiID id, const std::string& shown) {
    State& s = state();
    auto was = before.find(id);
    const int frames = std::min(2, (was == before.end() ? 0 : was->second) + 1);
    now[id] = frames;
    if (frames == 2 && (was == before.end() || was->second < 2))
        plat::debug_output(shown + "\n");
    else if (frames == 1 && s.app)
        s.app->RequestPaint();
}

void draw_items(App& app, std::span<const MenuItem> items, bool popup) {
    int n = 0;
    if (popup) ImGui::BeginGroup();
    for (const MenuItem& item : items) {
        if (popup && item.columnBreak) {
            ImGui::EndGroup();
            ImGui::SameLine();
            ImGui::BeginGroup();
        }
        ImGui::PushID(n++);
        std::string label, key;
        split_text(item.text, label, key);
        if (item.separator) {
            ImGui::Separator();
        } else if (!item.items.empty()) {
            const ImGuiID id = ImGui::GetID(label.c_str());
            const bool open = ImGui::BeginMenu(label.c_str());
            if (!popup && !open) {
                // (An open menu's window is the last item then: its title keeps the place it had.)
                const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
                state().title_rects[label] = Rect{static_cast<int>(lo.x), static_cast<int>(lo.y), static_cast<int>(hi.x),
                                                  static_cast<int>(hi.y)};
            }
            if (open) {
                draw_items(app, item.items, true);
                ImGui::EndMenu();
                note_open(state().menu_frames, state().menu_frames_now, id, "menu shown: " + label);
            }
        } else if (item.id == ID_FILE_MRU_FIRST) {
            draw_recent_files(app);
        } else {
            const CmdUI ui = app.UpdateCommand(item.id);
            if (ImGui::MenuItem(label.c_str(), key.empty() ? nullptr : key.c_str(), ui.checked, ui.enabled)) {
                plat::debug_output("menu chosen: " + label + "\n");
                app.PostCommand(item.id);
            }
        }
        ImGui::PopID();
    }
    if (popup) ImGui::EndGroup();
}

// The menu bar's layout: titles from the bar's left inset, each its label's width and a gap
// wide; a title that would pass the window's right edge starts the next row.
constexpr float kMenuBarInset = 8.0f, kMenuTitleGap = 16.0f;
constexpr int kMenuRowHeight = 19;  // the default font's 13 pixels and the style's frame padding

// The width of a title's label in the menus' font (built here when no frame has built it yet).
float title_label_width(const std::string& label) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if (atlas.Fonts.empty() || !atlas.IsBuilt()) {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    if (atlas.Fonts.empty()) return 7.0f * static_cast<float>(label.size());
    const ImFont* font = atlas.Fonts[0];
    return std::floor(font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, label.c_str()).x + 0.95f);
}

// The index of the first title of each row of the menu bar in a window `width` pixels wide.
std::vector<size_t> menu_row_starts(const std::vector<MenuItem>& menu, int width) {
    std::vector<size_t> starts{0};
    float x = kMenuBarInset;
    for (size_t i = 0; i < menu.size(); ++i) {
        const float w = title_label_width(shown_label(menu[i].text.substr(0, menu[i].text.find('\t')))) + kMenuTitleGap;
        if (i > starts.back() && x + w > static_cast<float>(width)) {
            starts.push_back(i);
            x = kMenuBarInset;
        }
        x += w;
    }
    return starts;
}

// The menu bar: the first row as ImGui's main menu bar, further rows as bars stacked under it.
void draw_menu_bar(App& app, int width) {
    State& s = state();
    const std::vector<MenuItem>& menu = app.MainFrame()->Menu();
    const std::vector<size_t> starts = menu_row_starts(menu, width);
    const bool blocked = !s.dialogs.empty() || !s.modals.empty();
    for (size_t r = 0; r < starts.size(); ++r) {
        const size_t first = starts[r], last = r + 1 < starts.size() ? starts[r + 1] : menu.size();
        const std::span<const MenuItem> row(menu.data() + first, last - first);
        if (r == 0) {
            if (!ImGui::BeginMainMenuBar()) continue;
            ImGui::BeginDisabled(blocked);
            draw_items(app, row, false);
            ImGui::EndDisabled();
            ImGui::EndMainMenuBar();
            continue;
        }
        // As ImGui's main menu bar is made, stacked under the rows before it.
        ImGuiContext& g = *ImGui::GetCurrentContext();
        g.NextWindowData.MenuBarOffsetMinVal =
            ImVec2(g.Style.DisplaySafeAreaPadding.x, std::max(g.Style.DisplaySafeAreaPadding.y - g.Style.FramePadding.y, 0.0f));
        const std::string name = "##MenuBarRow" + std::to_string(r);
        const bool open = ImGui::BeginViewportSideBar(name.c_str(), ImGui::GetMainViewport(), ImGuiDir_Up, ImGui::GetFrameHeight(),
                                                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings |
                                                          ImGuiWindowFlags_MenuBar);
        g.NextWindowData.MenuBarOffsetMinVal = ImVec2(0.0f, 0.0f);
        if (!open) {
            ImGui::End();
            continue;
        }
        if (ImGui::BeginMenuBar()) {
            ImGui::PushID(static_cast<int>(r));
            ImGui::BeginDisabled(blocked);
            draw_items(app, row, false);
            ImGui::EndDisabled();
            ImGui::PopID();
            ImGui::EndMenuBar();
        }
        if (g.CurrentWindow == g.NavWindow && g.NavLayer == ImGuiNavLayer_Main && !g.NavAnyRequest)
            ImGui::FocusTopMostWindowUnderOne(g.NavWindow, nullptr);
        ImGui::End();
    }
}

// A dialog's drop-down list `id` is open in this frame (see note_open).
void note_list_open(ImGuiID id, const std::string& label) {
    note_open(state().list_frames, state().list_frames_now, id, "list shown: " + label);
}

// Uploads ARGB pixels (top row first) into a texture of the current context.
void upload_texture(GLuint& texture, int width, int height, const uint32_t* pixels) {
    if (!texture) glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
}

ImTextureID texture_id(GLuint texture) { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)); }

// The toolbar under the menu bar: picture buttons in order, separators as gaps with a line,
// each button greyed and checked by its command's update rule.
void draw_toolbar(App& app, int width) {
    State& s = state();
    Frame* frame = app.MainFrame();
    if (!frame || !frame->toolbarVisible || frame->Toolbar().empty()) return;
    ToolbarImage& image = frame->ToolbarPictures();
    if (!image.pixels.empty() && (image.pixels.data() != s.toolbar_pixels || image.pixels.size() != s.toolbar_size ||
                                  !s.toolbar_texture)) {
        upload_texture(s.toolbar_texture, image.width, image.height, image.pixels.data());
        s.toolbar_pixels = image.pixels.data();
        s.toolbar_size = image.pixels.size();
    }
    ImGui::SetNextWindowPos(ImVec2(0, static_cast<float>(menu_bar_height())));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(toolbar_height())));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4, 2));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));  // the bar is lower than a window's least
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_MenuBarBg));
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                             ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBringToFrontOnFocus;
    // While a menu is open the bar takes no mouse: a menu's items that lie over it (the first
    // items of a sub-menu) are hovered and clicked, not the buttons under them.
    if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup)) flags |= ImGuiWindowFlags_NoMouseInputs;
    if (ImGui::Begin("##toolbar", nullptr, flags)) {
        const bool blocked = !s.dialogs.empty() || !s.modals.empty();
        // The buttons' frames go to one channel and their pictures to another: the bar is then
        // two draws of one texture each instead of two a button (every draw costs a software
        // renderer dearly).
        ImDrawList* draw = ImGui::GetWindowDrawList();
        draw->ChannelsSplit(2);
        int picture = 0;
        int n = 0;
        for (const ToolbarButton& b : frame->Toolbar()) {
            ImGui::PushID(n++);
            if (n > 1) ImGui::SameLine();
            if (b.separator()) {
                const ImVec2 p = ImGui::GetCursorScreenPos();
                ImGui::Dummy(ImVec2(8, static_cast<float>(image.buttonHeight + 4)));
                ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x + 4, p.y + 2),
                                                    ImVec2(p.x + 4, p.y + static_cast<float>(image.buttonHeight) + 2),
                                                    ImGui::GetColorU32(ImGuiCol_Separator));
                ImGui::PopID();
                continue;
            }
            const CmdUI ui = app.UpdateCommand(b.id);
            ImGui::BeginDisabled(!ui.enabled || blocked);
            // Light buttons so that the dark pictures show; a checked one looks pressed.
            ImGui::PushStyleColor(ImGuiCol_Button, ui.checked ? ImVec4(0.52f, 0.60f, 0.78f, 1) : ImVec4(0.78f, 0.78f, 0.78f, 1));
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.92f, 0.92f, 0.92f, 1));
            ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.52f, 0.60f, 0.78f, 1));
            bool pressed = false;
            const ImVec2 size(static_cast<float>(image.buttonWidth), static_cast<float>(image.buttonHeight));
            if (s.toolbar_texture && picture < image.buttons()) {
                const float u0 = static_cast<float>(picture * image.buttonWidth) / static_cast<float>(image.width);
                const float u1 = static_cast<float>((picture + 1) * image.buttonWidth) / static_cast<float>(image.width);
                const float v1 = static_cast<float>(image.buttonHeight) / static_cast<float>(std::max(1, image.height));
                // The button draws its frame only (a clear tint draws no picture); the picture follows.
                constexpr float kPad = 2;
                pressed = ImGui::ImageButton(texture_id(s.toolbar_texture), size, ImVec2(u0, 0), ImVec2(u1, v1),
                                             static_cast<int>(kPad), ImVec4(0, 0, 0, 0), ImVec4(0, 0, 0, 0));
                const ImVec4 tint = ui.enabled ? ImVec4(1, 1, 1, 1) : ImVec4(0.5f, 0.5f, 0.5f, 0.6f);
                const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
                draw->ChannelsSetCurrent(1);
                draw->AddImage(texture_id(s.toolbar_texture), ImVec2(lo.x + kPad, lo.y + kPad),
                               ImVec2(hi.x - kPad, hi.y - kPad), ImVec2(u0, 0), ImVec2(u1, v1), ImGui::GetColorU32(tint));
                draw->ChannelsSetCurrent(0);
            } else {
                const std::string label = b.tooltip.empty() ? std::to_string(b.id) : b.tooltip.substr(0, 2);
                pressed = ImGui::Button(label.c_str(), ImVec2(size.x + 4, size.y + 4));
            }
            ImGui::PopStyleColor(3);
            // No tooltip while a dialog or box is up: it would stand over the dialog.
            if (!b.tooltip.empty() && !blocked && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
                ImGui::SetTooltip("%s", b.tooltip.c_str());
            ImGui::EndDisabled();
            if (pressed && ui.enabled && !blocked) app.PostCommand(b.id);
            ++picture;
            ImGui::PopID();
        }
        draw->ChannelsMerge();
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(4);
}

void draw_status_bar(App& app, int width, int height) {
    const float h = static_cast<float>(status_bar_height());
    ImGui::SetNextWindowPos(ImVec2(0, static_cast<float>(height) - h));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), h));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 2));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_MenuBarBg));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (app.MainFrame()) app.MainFrame()->OnUpdateStatus();
    if (ImGui::Begin("##status", nullptr, flags) && app.MainFrame()) {
        const auto& texts = app.MainFrame()->StatusTexts();
        for (size_t i = 0; i < texts.size(); ++i) {
            if (i == 0) {
                ImGui::TextUnformatted(texts[i].empty() ? "Ready" : texts[i].c_str());
                continue;
            }
            // The other panes stand at the right, the last one last.
            float right = 0;
            for (size_t k = i; k < texts.size(); ++k) right += ImGui::CalcTextSize(texts[k].c_str()).x + 16.0f;
            ImGui::SameLine(static_cast<float>(width) - right);
            ImGui::TextUnformatted(texts[i].c_str());
        }
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
}

// --- Dialogs ---

// A text field over a control's text; true when Enter was pressed in it.
bool text_field(Dialog& d, Dialog::Control& c, float width) {
    State& s = state();
    char buffer[1024];
    std::strncpy(buffer, c.text.c_str(), sizeof buffer - 1);
    buffer[sizeof buffer - 1] = 0;
    if (d.Focus() == c.id && s.focus_seen[&d] != d.FocusSerial()) {
        // The field given the keyboard shows its whole text selected, so that typing replaces
        // it: the text edit state it kept from its last use (the caret where it was) is
        // dropped, as is the keyboard it may still hold.
        ImGuiContext& g = *ImGui::GetCurrentContext();
        const ImGuiID field = ImGui::GetID("##field");
        if (g.ActiveId == field) ImGui::ClearActiveID();
        if (g.InputTextState.ID == field) g.InputTextState.ID = 0;
        ImGui::SetKeyboardFocusHere();
        s.focus_seen[&d] = d.FocusSerial();
        s.focus_landing = &d;
        // The focus lands in the next frame and its scroll shows in the one after.
        s.scroll_hold[&d] = 3;
    }
    ImGui::SetNextItemWidth(width);
    const bool enter = ImGui::InputText("##field", buffer, sizeof buffer, ImGuiInputTextFlags_EnterReturnsTrue);
    c.text = buffer;
    return enter;
}

ImVec4 argb_colour(uint32_t argb) {
    return ImVec4(static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                  static_cast<float>(argb & 0xFF) / 255.0f, 1.0f);
}

ImVec4 colorref_colour(uint32_t bgr) {
    return ImVec4(static_cast<float>(bgr & 0xFF) / 255.0f, static_cast<float>((bgr >> 8) & 0xFF) / 255.0f,
                  static_cast<float>((bgr >> 16) & 0xFF) / 255.0f, 1.0f);
}

uint32_t to_colorref(const float rgb[3]) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(rgb[0]) | byte(rgb[1]) << 8 | byte(rgb[2]) << 16;
}

bool ok_cancel(Dialog& d, const char* ok = "OK") {
    ImGui::Spacing();
    if (ImGui::Button(ok, ImVec2(80, 0))) d.Click(kIdOk);
    if (d.CancelShown()) {
        ImGui::SameLine();
        if (ImGui::Button("Cancel", ImVec2(80, 0))) d.PressEscape();
    }
    return false;
}

// A field's editable list: the arrow beside the text field offering its values.
void choices_combo(Dialog::Control& c, const std::string& label) {
    if (c.choices.empty()) return;
    ImGui::SameLine(0, 0);
    const ImGuiID list = ImGui::GetID("##choices");
    if (ImGui::BeginCombo("##choices", "", ImGuiComboFlags_NoPreview | ImGuiComboFlags_PopupAlignLeft)) {
        note_list_open(list, label);
        for (const std::string& v : c.choices)
            if (ImGui::Selectable(v.c_str(), v == c.text)) c.text = v;
        ImGui::EndCombo();
    }
}

// The items of a tree control below the given ones, depth first.
void draw_tree_items(Dialog& d, Dialog::Control& c, const std::vector<int>& items) {
    for (int item : items) {
        if (item < 0 || item >= static_cast<int>(c.treeItems.size())) continue;
        const Dialog::TreeItem& t = c.treeItems[static_cast<size_t>(item)];
        ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_DefaultOpen;
        if (t.children.empty()) flags |= ImGuiTreeNodeFlags_Leaf;
        if (c.chosen == item) flags |= ImGuiTreeNodeFlags_Selected;
        ImGui::PushID(item);
        const bool open = ImGui::TreeNodeEx("##item", flags, "%s", t.text.c_str());
        if (ImGui::IsItemClicked()) d.SelectTreeItem(c.id, item);
        if (open) {
            draw_tree_items(d, c, t.children);
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
}

// One control; `size` is its rectangle's size in a laid-out dialog (0 in a plain one, where a
// field's label goes before it and the field starts at `column`). True when Enter was pressed in
// a field.
bool draw_control(Dialog& d, Dialog::Control& c, ImVec2 size, float column) {
    const bool placed = size.x > 0;
    bool enter = false;
    const std::string label = shown_label(c.label);
    ImGui::BeginDisabled(!c.enabled);
    switch (c.kind) {
    case Dialog::ControlKind::Label: ImGui::TextUnformatted(label.c_str()); break;
    case Dialog::ControlKind::Text:
    case Dialog::ControlKind::Integer:
    case Dialog::ControlKind::Number: {
        float width = placed ? size.x : 160;
        if (!placed) {
            ImGui::TextUnformatted(label.c_str());
            ImGui::SameLine(column);
        }
        const bool spin = c.kind == Dialog::ControlKind::Integer && c.spinMin < c.spinMax;
        if (spin || !c.choices.empty()) width -= ImGui::GetFrameHeight() * (spin ? 2 : 1);
        if (text_field(d, c, width)) {
            d.PressEnter();
            enter = true;
        }
        choices_combo(c, label);
        if (spin) {
            // The spin arrows step the field's value within the range.
            int v = std::atoi(c.text.c_str());
            bool stepped = false;
            ImGui::SameLine(0, 0);
            if (ImGui::ArrowButton("##down", ImGuiDir_Down)) {
                v = std::max(c.spinMin, std::min(c.spinMax, v - 1));
                stepped = true;
            }
            ImGui::SameLine(0, 0);
            if (ImGui::ArrowButton("##up", ImGuiDir_Up)) {
                v = std::max(c.spinMin, std::min(c.spinMax, v + 1));
                stepped = true;
            }
            if (stepped) c.text = std::to_string(v);
        }
        break;
    }
    case Dialog::ControlKind::Check: {
        if (c.pushLike) {
            ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(c.checked ? ImGuiCol_ButtonActive : ImGuiCol_Button));
            if (ImGui::Button(label.c_str(), size)) {
                c.checked = !c.checked;
                d.Click(c.id);
            }
            ImGui::PopStyleColor();
        } else {
            bool v = c.checked;
            if (ImGui::Checkbox(label.c_str(), &v)) {
                c.checked = v;
                d.Click(c.id);
            }
        }
        break;
    }
    case Dialog::ControlKind::Button:
        if (ImGui::Button(label.c_str(), size)) d.Click(c.id);
        break;
    case Dialog::ControlKind::Picture: {
        State& s = state();
        const ImVec2 box(static_cast<float>(std::max(c.rect.Width(), 1)), static_cast<float>(std::max(c.rect.Height(), 1)));
        auto& [texture, serial] = s.pictures[{&d, c.id}];
        if (!c.picture.empty() && serial != c.pictureSerial) {
            upload_texture(texture, c.pictureWidth, c.pictureHeight, c.picture.data());
            serial = c.pictureSerial;
        }
        if (!c.picture.empty() && texture) {
            if (ImGui::ImageButton(texture_id(texture), box, ImVec2(0, 0), ImVec2(1, 1), 2)) d.Click(c.id);
        } else if (ImGui::Button("##picture", ImVec2(box.x + 4, box.y + 4))) {
            d.Click(c.id);
        }
        break;
    }
    case Dialog::ControlKind::Colour:
        if (ImGui::ColorButton("##colour", argb_colour(c.colourValue ? *c.colourValue : 0),
                               ImGuiColorEditFlags_NoTooltip | ImGuiColorEditFlags_NoBorder,
                               placed ? size : ImVec2(60, 20)))
            d.Click(c.id);
        if (!placed) {
            ImGui::SameLine();
            ImGui::TextUnformatted(label.c_str());
        }
        break;
    case Dialog::ControlKind::List:
        if (c.dropDown) {
            if (!placed) {
                ImGui::TextUnformatted(label.c_str());
                ImGui::SameLine(column);
            }
            ImGui::SetNextItemWidth(placed ? size.x : 160);
            const char* shown = c.chosen >= 0 && c.chosen < static_cast<int>(c.lines.size()) ? c.lines[static_cast<size_t>(c.chosen)].c_str() : "";
            const ImGuiID list = ImGui::GetID("##drop");
            if (ImGui::BeginCombo("##drop", shown)) {
                note_list_open(list, label);
                for (size_t i = 0; i < c.lines.size(); ++i) {
                    ImGui::PushID(static_cast<int>(i));
                    if (ImGui::Selectable(c.lines[i].c_str(), c.chosen == static_cast<int>(i))) d.ChooseLine(c.id, static_cast<int>(i));
                    ImGui::PopID();
                }
                ImGui::EndCombo();
            }
        } else if (ImGui::BeginListBox("##list", placed ? size : ImVec2(360, 160))) {
            for (size_t i = 0; i < c.lines.size(); ++i) {
                ImGui::PushID(static_cast<int>(i));
                if (ImGui::Selectable(c.lines[i].c_str(), c.chosen == static_cast<int>(i)))
                    d.ChooseLine(c.id, static_cast<int>(i));
                ImGui::PopID();
            }
            ImGui::EndListBox();
        }
        break;
    case Dialog::ControlKind::Radio:
        if (!label.empty() && !placed) ImGui::TextUnformatted(label.c_str());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (i > 0 && placed) ImGui::SameLine();
            ImGui::BeginDisabled(i < c.radioEnabled.size() && !c.radioEnabled[i]);
            if (ImGui::RadioButton(shown_label(c.lines[i]).c_str(), c.chosen == static_cast<int>(i)) && c.chosen != static_cast<int>(i)) {
                c.chosen = static_cast<int>(i);
                if (i < c.radioIds.size()) d.Click(c.radioIds[i]);  // the dialog hears of the new choice
            }
            ImGui::EndDisabled();
            ImGui::PopID();
        }
        break;
    case Dialog::ControlKind::Tree:
        if (ImGui::BeginChild("##tree", placed ? size : ImVec2(300, 200), true)) draw_tree_items(d, c, c.treeRoots);
        ImGui::EndChild();
        break;
    }
    ImGui::EndDisabled();
    return enter;
}

// The controls of a plain dialog, one per row, then OK and Cancel; true when Enter was taken.
// A laid-out dialog's controls sit at their rectangles (its buttons are among them).
// Keeps where the last item drawn lies, as dialog_part_rect tells it.
void note_item_rect(const std::string& part) {
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    state().dialog_rects[part] = Rect{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y)};
}

bool draw_controls(Dialog& d) {
    bool enter = false;
    int n = 0;
    // A plain dialog's fields start in one column right of its longest label.
    float column = 160;
    for (const Dialog::Control& c : d.Controls()) {
        const bool field = c.kind == Dialog::ControlKind::Text || c.kind == Dialog::ControlKind::Integer ||
                           c.kind == Dialog::ControlKind::Number || (c.kind == Dialog::ControlKind::List && c.dropDown);
        if (field && !d.LaidOut())
            column = std::max(column, ImGui::CalcTextSize(shown_label(c.label).c_str()).x + ImGui::GetStyle().WindowPadding.x +
                                          ImGui::GetStyle().ItemSpacing.x * 2);
    }
    for (Dialog::Control& c : d.Controls()) {
        ImGui::PushID(n++);
        if (d.LaidOut()) {
            ImGui::SetCursorPos(ImVec2(static_cast<float>(c.rect.left), static_cast<float>(c.rect.top)));
            enter = draw_control(d, c, ImVec2(static_cast<float>(std::max(c.rect.Width(), 1)),
                                              static_cast<float>(std::max(c.rect.Height(), 1))), column) || enter;
            if (n == 1) note_item_rect("first");
        } else {
            enter = draw_control(d, c, ImVec2(0, 0), column) || enter;
        }
        ImGui::PopID();
    }
    if (!d.LaidOut()) ok_cancel(d);
    return enter;
}

// The parts of the file dialog sized to the program's window. In a window of the usual sizes the
// fields sit under the list, beside the preview, at their full sizes; in a smaller one the list
// and the preview give up room first, and the fields run under both across the dialog, so the name
// field and the buttons show even in the smallest window (320 x 240).
struct FileDialogLayout {
    float width = 0;        // of the content
    float listWidth = 380, listHeight = 220;
    float previewWidth = 0, previewHeight = 0;
    float fieldColumn = 100, fieldWidth = 280;
    bool fieldsBesidePreview = true;
};

FileDialogLayout file_dialog_layout(const FileDialog& d) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 room = ImGui::GetMainViewport()->Size;
    FileDialogLayout l;
    // The window keeps 8 pixels clear on each side, as the message boxes do.
    l.width = std::max(room.x - 16.0f - 2.0f * style.WindowPadding.x, 160.0f);
    // Above the list: the title bar and "Look in"; below it: the name, the type and the buttons.
    const float rows = ImGui::GetFrameHeight() + 2.0f * style.WindowPadding.y + ImGui::GetTextLineHeightWithSpacing() +
                       3.0f * ImGui::GetFrameHeightWithSpacing() + 2.0f * style.ItemSpacing.y + 24.0f;
    const float height = std::max(room.y - rows, 3.0f * ImGui::GetTextLineHeightWithSpacing());
    l.listHeight = std::min(height, 220.0f);
    if (d.PreviewWidth() > 0 && d.PreviewHeight() > 0) {
        const float pw = static_cast<float>(d.PreviewWidth()), ph = static_cast<float>(d.PreviewHeight());
        const float scale = std::min({1.0f, height / ph, l.width * 0.4f / pw});
        l.previewWidth = scale < 1.0f ? std::floor(pw * scale) : pw;
        l.previewHeight = scale < 1.0f ? std::floor(ph * scale) : ph;
    }
    const float beside = l.previewWidth > 0 ? l.previewWidth + style.ItemSpacing.x : 0.0f;
    l.listWidth = std::min(380.0f, l.width - beside);
    l.fieldWidth = std::min(280.0f, l.listWidth - l.fieldColumn);
    if (l.listWidth < 300.0f) {
        l.fieldsBesidePreview = false;
        l.fieldColumn = ImGui::CalcTextSize("Files of type:").x + style.ItemSpacing.x * 2;
        l.fieldWidth = std::clamp(l.width - l.fieldColumn, 60.0f, 280.0f);
    }
    return l;
}

// A text cut at its front ("...") to fit `width` pixels.
std::string fitted_tail(const std::string& text, float width) {
    if (ImGui::CalcTextSize(text.c_str()).x <= width) return text;
    for (size_t cut = 1; cut < text.size(); ++cut) {
        const std::string shown = "..." + text.substr(cut);
        if (ImGui::CalcTextSize(shown.c_str()).x <= width) return shown;
    }
    return "...";
}

bool draw_file_dialog(FileDialog& d) {
    State& s = state();
    bool enter = false;
    const FileDialogLayout l = file_dialog_layout(d);
    ImGui::TextUnformatted(fitted_tail("Look in: " + d.Folder(), l.width).c_str());
    if (d.PreviewWidth() > 0) {
        const ImVec2 size(l.previewWidth, l.previewHeight);
        if (s.preview_owner != &d || s.preview_serial != d.PreviewSerial()) {
            if (d.PreviewPictureWidth() > 0)
                upload_texture(s.preview_texture, d.PreviewPictureWidth(), d.PreviewPictureHeight(),
                               d.PreviewPixels().data());
            s.preview_owner = &d;
            s.preview_serial = d.PreviewSerial();
        }
        ImGui::BeginGroup();
        const ImVec2 p = ImGui::GetCursorScreenPos();
        if (d.PreviewPictureWidth() > 0 && s.preview_texture) {
            ImGui::Image(texture_id(s.preview_texture), size);
        } else {
            ImGui::Dummy(size);
            ImGui::GetWindowDrawList()->AddRectFilled(p, ImVec2(p.x + size.x, p.y + size.y), IM_COL32(0, 0, 0, 255));
        }
        ImGui::EndGroup();
        ImGui::SameLine();
    }
    ImGui::BeginGroup();
    const std::string selected = d.SelectedPath();
    if (ImGui::BeginListBox("##files", ImVec2(l.listWidth, l.listHeight))) {
        const auto& entries = d.Entries();
        for (size_t i = 0; i < entries.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            const std::string label = entries[i].folder ? "[" + entries[i].name + "]" : entries[i].name;
            const bool is_selected = !entries[i].folder && !selected.empty() &&
                                     selected.size() >= entries[i].name.size() &&
                                     selected.compare(selected.size() - entries[i].name.size(), std::string::npos,
                                                      entries[i].name) == 0;
            if (ImGui::Selectable(label.c_str(), is_selected, ImGuiSelectableFlags_AllowDoubleClick))
                d.ClickEntry(i, ImGui::IsMouseDoubleClicked(0));
            ImGui::PopID();
        }
        ImGui::EndListBox();
    }
    if (!l.fieldsBesidePreview) ImGui::EndGroup();
    ImGui::TextUnformatted("File name:");
    ImGui::SameLine(l.fieldColumn);
    if (Dialog::Control* name = d.FindControl(FileDialog::kNameField)) {
        ImGui::PushID("name");
        if (text_field(d, *name, l.fieldWidth)) {
            d.PressEnter();
            enter = true;
        }
        note_item_rect("name");
        ImGui::PopID();
    }
    ImGui::TextUnformatted("Files of type:");
    ImGui::SameLine(l.fieldColumn);
    const auto& filters = d.Filters();
    if (!filters.empty()) {
        ImGui::SetNextItemWidth(l.fieldWidth);
        const int current = d.FilterIndex();
        const ImGuiID list = ImGui::GetID("##type");
        if (ImGui::BeginCombo("##type", filters[static_cast<size_t>(current)].description.c_str())) {
            note_list_open(list, "Files of type:");
            for (size_t i = 0; i < filters.size(); ++i)
                if (ImGui::Selectable(filters[i].description.c_str(), static_cast<int>(i) == current))
                    d.SetFilterIndex(static_cast<int>(i));
            ImGui::EndCombo();
        }
    }
    ImGui::Spacing();
    if (ImGui::Button(d.IsOpenDialog() ? "Open" : "Save", ImVec2(80, 0))) d.Click(kIdOk);
    note_item_rect("button");
    if (d.CancelShown()) {
        ImGui::SameLine();
        if (ImGui::Button("Cancel", ImVec2(80, 0))) d.PressEscape();
    }
    if (l.fieldsBesidePreview) ImGui::EndGroup();
    return enter;
}

// The font chooser's sample picture above its fields.
void draw_font_sample(FontDialog& d) {
    State& s = state();
    if (d.SamplePixels().empty()) return;
    if (s.sample_owner != &d || s.sample_serial != d.SampleSerial()) {
        upload_texture(s.sample_texture, FontDialog::kSampleWidth, FontDialog::kSampleHeight, d.SamplePixels().data());
        s.sample_owner = &d;
        s.sample_serial = d.SampleSerial();
    }
    ImGui::Image(texture_id(s.sample_texture),
                 ImVec2(static_cast<float>(FontDialog::kSampleWidth), static_cast<float>(FontDialog::kSampleHeight)));
}

bool draw_colour_dialog(ColourDialog& d) {
    const uint32_t c = d.GetColor();
    float rgb[3] = {static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                    static_cast<float>((c >> 16) & 0xFF) / 255.0f};
    if (ImGui::ColorPicker3("##picker", rgb, ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_DisplayRGB))
        d.SetColor(to_colorref(rgb));
    ImGui::TextUnformatted("Custom colors:");
    auto& custom = ColourDialog::CustomColours();
    for (size_t i = 0; i < custom.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (i % 8 != 0) ImGui::SameLine();
        if (ImGui::ColorButton("##custom", colorref_colour(custom[i]), ImGuiColorEditFlags_NoTooltip, ImVec2(20, 20)))
            d.SetColor(custom[i]);
        ImGui::PopID();
    }
    static size_t next_custom = 0;
    if (ImGui::Button("Add to Custom Colors")) {
        custom[next_custom] = d.GetColor();
        next_custom = (next_custom + 1) % custom.size();
    }
    ok_cancel(d);
    return false;
}

// The largest a dialog's window may be: the program's window less 8 pixels each side, and 24 in
// all in height.
ImVec2 dialog_room() {
    const ImVec2 room = ImGui::GetMainViewport()->Size;
    return ImVec2(std::max(room.x - 16.0f, 120.0f), std::max(room.y - 24.0f, 80.0f));
}

// The width a window needs to show its title whole.
float title_width(const std::string& title) {
    const ImGuiStyle& style = ImGui::GetStyle();
    return ImGui::CalcTextSize(title.c_str(), nullptr, true).x + style.FramePadding.x * 2 + style.WindowPadding.x * 2 +
           ImGui::GetFontSize();
}

void draw_dialogs() {
    State& s = state();
    s.focus_landing = nullptr;  // a focus asked for in the last frame has landed in this one
    for (size_t k = 0; k < s.dialogs.size(); ++k) {
        Dialog& d = *s.dialogs[k];
        const bool top = k + 1 == s.dialogs.size() && s.modals.empty();
        ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
        if (d.LaidOut()) {
            // Placed where the dialog says when it moved itself, else centred at first.
            const Rect r = d.WindowRect();
            auto seen = s.place_seen.find(&d);
            if (seen == s.place_seen.end() || seen->second != d.PlaceSerial()) {
                const ImGuiCond when = seen == s.place_seen.end() && d.PlaceSerial() == 0 ? ImGuiCond_Appearing : ImGuiCond_Always;
                // A dialog larger than the program's window is made as large as the window and
                // scrolls inside it.
                const ImVec2 room = dialog_room();
                const ImVec2 size(std::min(static_cast<float>(r.Width()), room.x),
                                  std::min(static_cast<float>(r.Height()), room.y));
                if (d.PlaceSerial() == 0) {
                    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), when, ImVec2(0.5f, 0.5f));
                } else {
                    // Where the dialog put itself (a place kept from a larger window), moved in
                    // as far as it must to lie inside the window, as a centred one does.
                    const ImVec2 whole = ImGui::GetMainViewport()->Size;
                    const ImVec2 margin((whole.x - room.x) * 0.5f, (whole.y - room.y) * 0.5f);
                    const float x = std::clamp(static_cast<float>(r.left), margin.x, std::max(margin.x, whole.x - margin.x - size.x));
                    const float y = std::clamp(static_cast<float>(r.top), margin.y, std::max(margin.y, whole.y - margin.y - size.y));
                    ImGui::SetNextWindowPos(ImVec2(x, y), when);
                }
                ImGui::SetNextWindowSize(size, when);
                s.window_size[&d] = size;
                s.place_seen[&d] = d.PlaceSerial();
            }
            // Measured by the layout's size: the window made smaller to fit the program's keeps
            // its scroll bars for the part cut off.
            const ImVec2 room = dialog_room();
            const bool fits = static_cast<float>(d.LayoutWidth()) <= room.x && static_cast<float>(d.LayoutHeight()) <= room.y;
            flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                    (fits ? ImGuiWindowFlags_NoScrollbar : ImGuiWindowFlags_HorizontalScrollbar);
            if (!d.Resizable()) flags |= ImGuiWindowFlags_NoResize;
        } else {
            ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
            // A dialog larger than the program's window scrolls inside it; one narrower than its
            // title is widened to show it whole (as far as the window allows).
            const ImVec2 room = dialog_room();
            ImGui::SetNextWindowSizeConstraints(ImVec2(std::min(title_width(d.Title()), room.x), 0), room);
            flags |= ImGuiWindowFlags_HorizontalScrollbar;
        }
        // The top dialog keeps the keyboard, except while a list it opened (a drop-down, a
        // pop-up) is up: taking the focus back would close that list at once.
        if (top && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup)) ImGui::SetNextWindowFocus();
        char id[64];
        std::snprintf(id, sizeof id, "##dialog%p", static_cast<void*>(&d));
        const std::string name = d.Title() + id;
        int& hold = s.scroll_hold[&d];
        int& opening = s.opening_frames[&d];
        if (opening < kOpeningFrames) {
            // A dialog opens at its top left corner, whatever its first frames give the keyboard
            // to (a field below or right of what the window shows).
            ImGui::SetNextWindowScroll(ImVec2(0.0f, 0.0f));
            ++opening;
            if (hold > 0) --hold;
        } else if (hold > 0) {
            ImGui::SetNextWindowScroll(ImVec2(s.scroll_x[&d], -1.0f));
            --hold;
        }
        ImGui::Begin(name.c_str(), nullptr, flags);
        if (hold == 0) s.scroll_x[&d] = ImGui::GetScrollX();
        if (d.LaidOut()) {
            // The dialog is told where its window is. Its size is its own (its layout's, the one
            // it gave itself, or one the user dragged its edge to), not one the program's window
            // forced on it: cut to fit, it keeps its layout and shows the rest through its scroll
            // bars (a size it would keep, as Model Information does, stays its own too).
            const ImVec2 p = ImGui::GetWindowPos(), z = ImGui::GetWindowSize();
            const Rect own = d.WindowRect();
            int w = own.Width(), h = own.Height();
            ImVec2& given = s.window_size[&d];
            if (z.x != given.x || z.y != given.y) {
                given = z;
                w = static_cast<int>(z.x);
                h = static_cast<int>(z.y);
            }
            d.WindowPlaced(Rect{static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.x) + w,
                                static_cast<int>(p.y) + h});
        }
        ImGui::BeginDisabled(!top);
        bool enter = false;
        if (auto* f = dynamic_cast<FileDialog*>(&d)) enter = draw_file_dialog(*f);
        else if (auto* c = dynamic_cast<ColourDialog*>(&d)) enter = draw_colour_dialog(*c);
        else {
            if (auto* f = dynamic_cast<FontDialog*>(&d)) draw_font_sample(*f);
            enter = draw_controls(d);
        }
        if (top && ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) {
            if (!enter && !ImGui::IsAnyItemActive() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false))
                d.PressEnter();
            if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) d.PressEscape();
        }
        ImGui::EndDisabled();
        if (top) {
            const ImVec2 p = ImGui::GetWindowPos(), z = ImGui::GetWindowSize();
            s.dialog_rects["window"] = Rect{static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.x + z.x),
                                            static_cast<int>(p.y + z.y)};
        }
        ImGui::End();
        // A dialog's first frame lays it out (a sized-to-fit one is not even shown); from its
        // second it is on screen and takes clicks and keys. The debugger output says so, for the
        // scripts that drive the program, and a second frame is asked for at once.
        int& frames = s.frames_drawn[&d];
        if (frames < 2 && ++frames == 2)
            plat::debug_output("dialog shown: " + d.Title() + "\n");
        else if (frames == 1 && s.app)
            s.app->RequestPaint();
    }
}

void draw_modal() {
    State& s = state();
    if (s.modals.empty()) return;
    // A box asked for while another waits (a question inside a question's loop) is answered
    // first: the loop that waits for it runs inside the other's.
    Modal& m = s.modals.back();
    const std::string id = (m.title.empty() ? std::string(s.app ? s.app->Name() : "Message") : m.title) + "##modal" +
                           std::to_string(m.serial);
    if (!ImGui::IsPopupOpen(id.c_str())) ImGui::OpenPopup(id.c_str());
    // The box stays inside the program's window: its text wraps to fit.
    const ImVec2 room = ImGui::GetMainViewport()->Size;
    const float widest = std::max(room.x - 16.0f, 120.0f);
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(std::min(title_width(id), widest), 0), ImVec2(widest, FLT_MAX));
    bool finished = false;
    int answer = IDCANCEL;
    std::string text;
    if (ImGui::BeginPopupModal(id.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        if (m.prompt) {
            ImGui::TextUnformatted("File name:");
            ImGui::SetNextItemWidth(420);
            if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
            const bool enter =
                ImGui::InputText("##path", m.buffer, sizeof m.buffer, ImGuiInputTextFlags_EnterReturnsTrue);
            if (enter) {
                finished = true;
                answer = IDOK;
            }
        } else {
            const ImGuiStyle& style = ImGui::GetStyle();
            const float textRoom = widest - 2.0f * style.WindowPadding.x;
            const float natural = ImGui::CalcTextSize(m.text.c_str()).x;
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::min(natural + 1.0f, textRoom));
            ImGui::TextUnformatted(m.text.c_str());
            ImGui::PopTextWrapPos();
            // Enter is the default button (OK, Yes); Esc is Cancel, No when there is no Cancel,
            // OK when there is only OK.
            const int buttons = m.kind & 0xF;
            // Y and N answer Yes and No, as the buttons' mnemonics do.
            int typed = 0;
            for (const ImWchar ch : ImGui::GetIO().InputQueueCharacters)
                if (ch == 'y' || ch == 'Y' || ch == 'n' || ch == 'N') typed = ch == 'y' || ch == 'Y' ? IDYES : IDNO;
            if (typed != 0 && (buttons == MB_YESNOCANCEL || buttons == MB_YESNO)) {
                finished = true;
                answer = typed;
            } else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false)) {
                finished = true;
                answer = buttons == MB_YESNOCANCEL || buttons == MB_YESNO ? IDYES : IDOK;
            } else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
                finished = true;
                answer = buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL ? IDCANCEL : buttons == MB_YESNO ? IDNO : IDOK;
            }
        }
        ImGui::Spacing();
        const int buttons = m.kind & 0xF;
        if ((buttons == MB_YESNOCANCEL || buttons == MB_YESNO) && !m.prompt) {
            if (ImGui::Button("Yes", ImVec2(80, 0))) {
                finished = true;
                answer = IDYES;
            }
            ImGui::SameLine();
            if (ImGui::Button("No", ImVec2(80, 0))) {
                finished = true;
                answer = IDNO;
            }
            if (buttons == MB_YESNOCANCEL) {
                ImGui::SameLine();
                if (ImGui::Button("Cancel", ImVec2(80, 0))) {
                    finished = true;
                    answer = IDCANCEL;
                }
            }
        } else {
            if (ImGui::Button("OK", ImVec2(80, 0))) {
                finished = true;
                answer = IDOK;
            }
            if (m.prompt || (m.kind & 0xF) == MB_OKCANCEL) {
                ImGui::SameLine();
                if (ImGui::Button("Cancel", ImVec2(80, 0))) {
                    finished = true;
                    answer = IDCANCEL;
                }
            }
        }
        const ImVec2 p = ImGui::GetWindowPos(), z = ImGui::GetWindowSize();
        m.rect = Rect{static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.x + z.x), static_cast<int>(p.y + z.y)};
        if (finished) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    // The debugger output tells when the box is on screen (from its second frame, as a dialog)
    // and when it has gone, by its first line, for the scripts that drive the program.
    const std::string& shown = m.text.empty() ? m.title : m.text;
    const std::string name = shown.substr(0, shown.find('\n'));
    if (!finished && m.frames < 2 && ++m.frames == 2)
        plat::debug_output("message shown: " + name + "\n");
    else if (!finished && m.frames == 1 && s.app)
        s.app->RequestPaint();
    if (!finished) return;
    plat::debug_output("message closed: " + name + "\n");
    Modal done = std::move(s.modals.back());
    s.modals.pop_back();
    if (done.prompt) {
        if (answer == IDOK && done.done_text) done.done_text(done.buffer);
    } else if (done.done) {
        done.done(answer);
    }
}

// The pop-up menu opened at the mouse: shown at its place until an item is chosen or a click
// elsewhere closes it.
void draw_popup(App& app) {
    State& s = state();
    const MenuItem* popup = app.PendingPopup();
    if (!popup) {
        s.popup_opened = false;
        return;
    }
    if (!s.popup_opened) {
        ImGui::SetNextWindowPos(ImVec2(static_cast<float>(app.PopupX()), static_cast<float>(app.PopupY())));
        ImGui::OpenPopup("##popup");
        s.popup_opened = true;
    }
    if (ImGui::BeginPopup("##popup")) {
        draw_items(app, popup->items, true);
        ImGui::EndPopup();
    } else {
        app.ClosePopup();
        s.popup_opened = false;
    }
}

// Draws the menus over the frame just copied into the window.
void present(int width, int height) {
    State& s = state();
    if (!s.context || !s.app) return;
    ImGui::SetCurrentContext(s.context);
    void* gl = SDL_GL_GetCurrentContext();
    if (!s.gl_ready) {
        ImGui_ImplOpenGL2_Init();
        s.gl_ready = true;
        s.gl_context = gl;
    } else if (gl != s.gl_context) {
        // The renderer started again with a new context: the font texture went with the old one.
        ImGui_ImplOpenGL2_CreateFontsTexture();
        s.gl_context = gl;
        s.toolbar_texture = 0;  // the textures went with the old context
        s.preview_texture = 0;
        s.preview_serial = -1;
        s.sample_texture = 0;
        s.sample_serial = -1;
        s.pictures.clear();
    }
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The back end reads the pointer and its buttons from the window system's live state; the
    // menus take them from the events taken instead (see State). While the pointer is over the
    // window its place is that of the last motion or button event: a press or release is taken
    // where it happened, however late the frame.
    ImGuiIO& io = ImGui::GetIO();
    if (s.pointer_known && SDL_GetMouseFocus() == s.window) io.MousePos = s.pointer_at;
    for (int b = 0; b < 3; ++b) {
        io.MouseDown[b] = s.buttons_pressed[b] || s.buttons_down[b];
        s.buttons_pressed[b] = false;
    }
    ImGui::NewFrame();
    // A click on a menu title opens its menu on the press; its release (where the pointer has
    // not been dragged onto an item) chooses nothing, even when the menu opened under it.
    if (s.title_press && io.MouseReleased[0] && io.MouseDragMaxDistanceSqr[0] < io.MouseDragThreshold * io.MouseDragThreshold)
        io.MouseReleased[0] = false;
    if (!io.MouseDown[0]) s.title_press = false;
    if (ImGui::IsMouseClicked(0)) {
        const ImGuiWindow* hovered = ImGui::GetCurrentContext()->HoveredWindow;
        s.title_press = hovered && (std::strncmp(hovered->Name, "##MainMenuBar", 13) == 0 ||
                                    std::strncmp(hovered->Name, "##MenuBarRow", 12) == 0);
    }
    App& app = *s.app;
    if (app.MainFrame()) app.MainFrame()->OnInitMenu();
    s.menu_frames_now.clear();
    // The bar's rows follow the window's width (the menus' display), as the view's layout does.
    int windowWidth = width;
    if (s.window) SDL_GetWindowSize(s.window, &windowWidth, nullptr);
    if (app.MainFrame()) draw_menu_bar(app, windowWidth);
    draw_toolbar(app, width);
    if (!app.MainFrame() || app.MainFrame()->statusBarVisible) draw_status_bar(app, width, height);
    draw_popup(app);
    s.menu_frames.swap(s.menu_frames_now);
    s.list_frames_now.clear();
    draw_dialogs();
    s.list_frames.swap(s.list_frames_now);
    draw_modal();
    ImGui::Render();

    // The device leaves its own states behind: other texture units on, alpha test, fog.
    using ActiveTextureFn = void (*)(GLenum);
    static auto active_texture = reinterpret_cast<ActiveTextureFn>(SDL_GL_GetProcAddress("glActiveTexture"));
    glPushAttrib(GL_ENABLE_BIT);
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    if (active_texture) {
        for (GLint u = units - 1; u > 0; --u) {
            active_texture(GL_TEXTURE0 + static_cast<GLenum>(u));
            glDisable(GL_TEXTURE_2D);
        }
        active_texture(GL_TEXTURE0);
    }
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    glPopAttrib();
}

}  // namespace

bool init(SDL_Window* window, App* app) {
    State& s = state();
    if (s.context) return s.window == window;
    IMGUI_CHECKVERSION();
    s.context = ImGui::CreateContext();
    ImGui::SetCurrentContext(s.context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // window placement of the menus is not kept
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Colors[ImGuiCol_PopupBg].w = 1.0f;
    ImGui_ImplSDL2_InitForOpenGL(window, nullptr);
    s.window = window;
    s.app = app;
    plat::d3d::set_gl_present_hook(window, [](int w, int h) { present(w, h); });
    return true;
}

void shutdown() {
    State& s = state();
    if (!s.context) return;
    ImGui::SetCurrentContext(s.context);
    if (s.gl_ready) {
        // The renderer's context may be gone already; the font texture went with it.
        ImGui::GetIO().Fonts->SetTexID(nullptr);
        ImGui_ImplOpenGL2_Shutdown();
    }
    ImGui_ImplSDL2_Shutdown();
    if (s.window) plat::d3d::set_gl_present_hook(s.window, nullptr);
    ImGui::DestroyContext(s.context);
    s = State{};
}

bool running() { return state().context != nullptr; }

bool take_event(const SDL_Event& event) {
    State& s = state();
    if (!s.context) return false;
    ImGui::SetCurrentContext(s.context);
    ImGui_ImplSDL2_ProcessEvent(&event);
    ImGuiIO& io = ImGui::GetIO();
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        // The modifiers the key came with: SDL's live state may already hold later events.
        const Uint16 mod = event.key.keysym.mod;
        io.KeyShift = (mod & KMOD_SHIFT) != 0;
        io.KeyCtrl = (mod & KMOD_CTRL) != 0;
        io.KeyAlt = (mod & KMOD_ALT) != 0;
        io.KeySuper = (mod & KMOD_GUI) != 0;
    }
    if (event.type == SDL_MOUSEMOTION) {
        s.pointer_known = true;
        s.pointer_at = ImVec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
    }
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        s.pointer_known = true;
        s.pointer_at = ImVec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        // SDL numbers the buttons left 1, middle 2, right 3; the menus left 0, right 1, middle 2.
        const int b = event.button.button == SDL_BUTTON_LEFT ? 0 : event.button.button == SDL_BUTTON_RIGHT ? 1
                    : event.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        if (b >= 0) {
            s.buttons_down[b] = event.type == SDL_MOUSEBUTTONDOWN;
            if (event.type == SDL_MOUSEBUTTONDOWN) s.buttons_pressed[b] = true;
        }
    }
    switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: {
        if (!s.modals.empty() || !s.dialogs.empty()) return true;
        // Over the bars, or while a menu is open.
        int y = 0;
        if (event.type == SDL_MOUSEMOTION) y = event.motion.y;
        else if (event.type == SDL_MOUSEWHEEL) SDL_GetMouseState(nullptr, &y);
        else y = event.button.y;
        int w = 0, h = 0;
        SDL_GetWindowSize(s.window, &w, &h);
        return io.WantCaptureMouse || (s.app && (y < s.app->ViewTop() || y >= h - s.app->ViewBottomMargin()));
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    // Text is typed only into dialogs and message boxes. ImGui's own wish for text is a frame
    // old: just after Enter has closed a dialog it would still take the next key from the view.
    case SDL_TEXTINPUT: return !s.modals.empty() || !s.dialogs.empty();
    default: return false;
    }
}

// The default font is 13 pixels high; bars are one line with the style's frame padding.
int menu_bar_height(int windowWidth) {
    State& s = state();
    if (!s.context || !s.app || !s.app->MainFrame()) return kMenuRowHeight;
    if (windowWidth < 0) {
        if (!s.window) return kMenuRowHeight;
        SDL_GetWindowSize(s.window, &windowWidth, nullptr);
    }
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(s.context);
    const size_t rows = menu_row_starts(s.app->MainFrame()->Menu(), windowWidth).size();
    ImGui::SetCurrentContext(previous);
    return kMenuRowHeight * static_cast<int>(rows);
}

Rect dialog_part_rect(const std::string& part) {
    const auto& rects = state().dialog_rects;
    auto it = rects.find(part);
    return it == rects.end() ? Rect{} : it->second;
}

Rect menu_title_rect(const std::string& label) {
    const auto& rects = state().title_rects;
    auto it = rects.find(label);
    return it == rects.end() ? Rect{} : it->second;
}
int status_bar_height() { return 19; }
int toolbar_height() { return 25; }

void push_dialog(Dialog* dialog) {
    remove_dialog(dialog);
    state().dialogs.push_back(dialog);
}

void remove_dialog(Dialog* dialog) {
    State& s = state();
    s.dialogs.erase(std::remove(s.dialogs.begin(), s.dialogs.end(), dialog), s.dialogs.end());
    s.focus_seen.erase(dialog);
    s.place_seen.erase(dialog);
    s.window_size.erase(dialog);
    s.frames_drawn.erase(dialog);
    s.scroll_x.erase(dialog);
    s.scroll_hold.erase(dialog);
    s.opening_frames.erase(dialog);
    // The pictures go with the dialog's run (their context is the menus' one while it is current).
    for (auto it = s.pictures.begin(); it != s.pictures.end();) {
        if (it->first.first != dialog) {
            ++it;
            continue;
        }
        if (it->second.first && s.gl_ready && SDL_GL_GetCurrentContext() == s.gl_context) glDeleteTextures(1, &it->second.first);
        it = s.pictures.erase(it);
    }
    if (s.preview_owner == dialog) {
        s.preview_owner = nullptr;
        s.preview_serial = -1;
    }
}

void queue_message(const std::string& text, const std::string& caption, int kind, std::function<void(int)> done) {
    Modal m;
    m.title = caption;
    m.text = text;
    m.kind = kind;
    m.done = std::move(done);
    m.serial = ++state().modal_serial;
    state().modals.push_back(std::move(m));
}

void queue_prompt(const std::string& title, const std::string& initial, std::function<void(const std::string&)> done) {
    Modal m;
    m.title = title;
    m.prompt = true;
    m.serial = ++state().modal_serial;
    std::strncpy(m.buffer, initial.c_str(), sizeof m.buffer - 1);
    m.done_text = std::move(done);
    state().modals.push_back(std::move(m));
}

Rect message_rect() {
    const State& s = state();
    return s.modals.empty() ? Rect{} : s.modals.back().rect;
}

bool modal_open() { return !state().modals.empty() || !state().dialogs.empty(); }

bool keys_wait() {
    State& s = state();
    if (!s.context) return false;
    if (!s.modals.empty()) return s.modals.back().frames < 2;
    if (s.dialogs.empty()) return false;
    Dialog* top = s.dialogs.back();
    auto drawn = s.frames_drawn.find(top);
    if (drawn == s.frames_drawn.end() || drawn->second < 2) return true;
    // A field given the keyboard since the last frame (after a question the dialog asked).
    if (s.focus_landing == top) return true;
    auto seen = s.focus_seen.find(top);
    if (top->Focus() == 0 || (seen != s.focus_seen.end() && seen->second == top->FocusSerial())) return false;
    const Dialog::Control* c = top->FindControl(top->Focus());
    return c && (c->kind == Dialog::ControlKind::Text || c->kind == Dialog::ControlKind::Integer ||
                 c->kind == Dialog::ControlKind::Number);
}

}  // namespace plat::appkit::ui
