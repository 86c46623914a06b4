/*
 * Plays the logo film and runs the main menu, reaching the shell through optional callbacks that
 * are tested before use. main_menu_run loads the picture and repeats main_menu_loop while that
 * returns 3, so a changed screen size or a visit to the options starts a fresh showing. The loop
 * pumps messages, redraws when the mouse has moved, and turns a click or key into a choice.
 * main_menu_draw both paints and reports the hot spot under the mouse, and the loop keeps that
 * answer until the next drawing.
 */
#include "shell/intro.h"

#include <string>
#include <vector>

#include "core/data_error.h"
#include "gfx/GfxD3D.h"
#include "platform/d3d/overlay.h"
#include "shell/film.h"
#include "core/mathlib.h"
#include "core/palette.h"

namespace d3d = plat::d3d;

// The three empty entries have id 0 and are skipped when drawing. Should two spots overlap, the
// later entry wins, as its id overwrites the earlier one.
const MenuHotspot kMainMenuHotspotTable[kMainMenuHotspots] = {
    {kMenuQuit, 600, 276, 629, 309},
    {kMenuQuickStart, 467, 316, 557, 346},
    {kMenuSavedGames, 467, 376, 557, 406},
    {kMenuOptions, 467, 436, 551, 469},
    {}, {}, {},
};

MenuHost& menu_host() {
    static MenuHost host;
    return host;
}

namespace {

// The top byte is alpha: 0xc0 is 192 of 255, so about a quarter of the picture shows through.
constexpr uint32_t kQuitFade = 0xc000'0018;
constexpr uint32_t kHotspotColour = 0xc000'007f;
constexpr int kBevel = 4;

void log(const std::string& line) {
    if (menu_host().log) menu_host().log(line);
}

void pump() {
    if (menu_host().pump) menu_host().pump();
}

void screen_size(int& w, int& h) {
    // These values stand when the host supplies no size, which keeps the scaling at one to one.
    w = 640;
    h = 480;
    if (menu_host().screen_size) menu_host().screen_size(w, h);
}

int mouse_buttons() {
    // Without a mouse callback this reports no buttons, so the loops that wait for a release end
    // at once.
    int x = 0, y = 0, b = 0;
    if (menu_host().mouse) menu_host().mouse(x, y, b);
    return b;
}

// Palette entry as a text colour (0x00BBGGRR).
uint32_t palette_colorref(int index) {
    // Components must stay at 63 or below, since 64 * 4 = 256 would spill into the next colour's
    // byte. An entry of (63, 32, 0) gives 252, 128 and 0, that is 0x000080fc.
    return static_cast<uint32_t>(palette[index][0] * 4) | (static_cast<uint32_t>(palette[index][1] * 4) << 8) |
           (static_cast<uint32_t>(palette[index][2] * 4) << 16);
}

void draw_quads(GfxD3D& r, const std::vector<d3d::TLVertex>& v) {
    if (!r.pd3dDevice || v.empty()) return;
    d3d::StateSaver saver(*r.pd3dDevice);
    saver.set_overlay_states();
    using TS = d3d::TextureStageState;
    d3d::Device& dev = *r.pd3dDevice;
    // The vertex colour alone, with its alpha.
    dev.SetTextureStageState(0, TS::ColorOp, d3d::kTopSelectArg2);
    dev.SetTextureStageState(0, TS::ColorArg2, d3d::kTaDiffuse);
    dev.SetTextureStageState(0, TS::AlphaOp, d3d::kTopSelectArg2);
    dev.SetTextureStageState(0, TS::AlphaArg2, d3d::kTaDiffuse);
    dev.SetTexture(0, nullptr);
    r.pd3dDevice->DrawPrimitive(d3d::PrimitiveType::TriangleList, d3d::kFvfTLVertex, v.data(),
                                static_cast<uint32_t>(v.size()), 0);
}

// A filled box with a lighter top-left and a darker bottom-right edge.
void bevel_box(GfxD3D& r, int l, int t, int rr, int b, uint32_t colour) {
    // The edges take the body's alpha, so the whole box is equally translucent.
    const uint32_t alpha = colour & 0xff000000u;
    const uint32_t light = alpha | 0x00c0c0ffu, dark = alpha | 0x00000040u;
    std::vector<d3d::TLVertex> v;
    const float x0 = static_cast<float>(l), y0 = static_cast<float>(t);
    // The right and bottom edges are inclusive, hence the 1: a box from 600 to 629 is 30 pixels
    // wide.
    const float x1 = static_cast<float>(rr + 1), y1 = static_cast<float>(b + 1);
    const float k = static_cast<float>(kBevel);
    // The five quads meet without overlapping. With translucent colours an overlap would be
    // blended twice and show as a darker or lighter patch.
    d3d::add_pixel_quad(v, x0, y0, x1, y0 + k, 0, 0, 0, 0, light);
    d3d::add_pixel_quad(v, x0, y0 + k, x0 + k, y1, 0, 0, 0, 0, light);
    d3d::add_pixel_quad(v, x0 + k, y1 - k, x1, y1, 0, 0, 0, 0, dark);
    d3d::add_pixel_quad(v, x1 - k, y0 + k, x1, y1 - k, 0, 0, 0, 0, dark);
    d3d::add_pixel_quad(v, x0 + k, y0 + k, x1 - k, y1 - k, 0, 0, 0, 0, colour);
    draw_quads(r, v);
}

// A notice in lines of at most 64 characters, cut at blanks.
std::vector<std::string> notice_lines(const std::string& text) {
    constexpr size_t kLine = 64;
    std::vector<std::string> lines;
    std::string rest = text;
    while (rest.size() > kLine) {
        // The search starts at index 64, so a blank just after 64 characters still allows a full
        // line.
        size_t cut = rest.rfind(' ', kLine);
        // With no blank, or just a leading one, the text is cut hard at 64; a cut at 0 would add
        // an empty line.
        if (cut == std::string::npos || cut == 0) cut = kLine;
        lines.push_back(rest.substr(0, cut));
        // The blank at the cut is dropped. Of 70 characters with the last usable blank at index
        // 60, the lines get 60 and 9.
        rest.erase(0, rest[cut] == ' ' ? cut + 1 : cut);
    }
    // The remainder is added even when empty, so an empty notice still takes up one line.
    lines.push_back(rest);
    return lines;
}

// Asks a question over the faded menu until Y (true) or N (false) is pressed; a closed window
// answers no.
bool menu_question(int texture, const std::string& question) {
    MenuHost& host = menu_host();
    log("Main menu question: " + question);
    bool drawn = false;
    int drawn_x = 0, drawn_y = 0;
    for (;;) {
        pump();
        if (host.close_requested && host.close_requested()) break;
        if (host.music_update) host.music_update();
        int x = 0, y = 0, b = 0;
        if (host.mouse) host.mouse(x, y, b);
        // The first pass draws the question; later passes redraw it after a mouse movement.
        if (!drawn || x != drawn_x || y != drawn_y) {
            if (host.pace) host.pace();
            main_menu_draw(texture, kQuitFade, question.c_str());
            drawn = true;
            drawn_x = x;
            drawn_y = y;
        }
        // Only the last two digits of the code count, so 121 answers as 21, yes.
        const int key = host.key_next ? host.key_next() % 100 : 0;
        if (key == kMenuKeyYes || key == kMenuKeyNo) {
            log(key == kMenuKeyYes ? "Main menu answer: yes" : "Main menu answer: no");
            return key == kMenuKeyYes;
        }
        // Waits just when no key came; after some other key the loop goes straight on to the next
        // one.
        if (key == 0 && host.wait_input) host.wait_input(kMenuInputWaitMs);
    }
    log("Main menu answer: no");
    return false;
}

}  // namespace

int menu_hotspot_hit(const MenuHotspot& spot, int x, int y, int screen_width, int screen_height) {
    // Scales the edges to the screen before comparing. At 1280x960 the quit spot covers x 1200 to
    // 1258 and y 552 to 618.
    const int l = muldiv_saturate(spot.left, screen_width, 640), r = muldiv_saturate(spot.right, screen_width, 640);
    const int t = muldiv_saturate(spot.top, screen_height, 480), b = muldiv_saturate(spot.bottom, screen_height, 480);
    return l <= x && x <= r && t <= y && y <= b ? spot.id : 0;
}

// A nonzero fade colour means a passive picture: version, notices and hot spots are left out and
// the result is -1. Without a renderer the hot spots are still tested, so the menu can be
// operated.
int main_menu_draw(int texture, uint32_t fade_colour, const char* message) {
    MenuHost& host = menu_host();
    GfxD3D* r = host.renderer;
    int w = 0, h = 0;
    screen_size(w, h);
    if (r) {
        r->BeginScene();
        r->LoadWorldIdentity();
        r->PushState(RS_CULLMODE, 2);
        r->PushState(RS_ALPHABLENDENABLE, 1);
        r->PushState(RS_ZENABLE, 0);
        if (texture >= 0) r->BlitTexture(texture, 0, 0);
        if (fade_colour) {
            // In a window the fade stops one pixel short on both axes: 639x479 for a 640x480
            // screen.
            const int fw = host.full_screen ? w : w - 1, fh = host.full_screen ? h : h - 1;
            std::vector<d3d::TLVertex> v;
            d3d::add_pixel_quad(v, 0, 0, static_cast<float>(fw), static_cast<float>(fh), 0, 0, 0, 0, fade_colour);
            draw_quads(*r, v);
        } else {
            std::string version = "v " + host.version_text + host.release_label;
            r->QueueText(version.c_str(), 2, h - 4, palette_colorref(2), nullptr, 2, false, 0, 0, 0, 0,
                         palette_colorref(15));
            r->FlushText();
        }
        if (message) {
            r->QueueText(message, w / 2, h / 2, palette_colorref(9), nullptr, 8 | 1, false, 0, 0, 0, 0,
                         palette_colorref(15));
            r->FlushText();
        }
        // What the game could not read or write, at the top left, clear of the menu's buttons.
        if (!fade_colour) {
            // y runs on across notices, 16 pixels a line, so the lines start at 8, 24, 40 and a
            // second notice follows below the first.
            int y = 8;
            for (const std::string& notice : notices_waiting())
                for (const std::string& line : notice_lines(notice)) {
                    r->QueueText(line.c_str(), 8, y, palette_colorref(14), nullptr, 0x100, false, 0, 0, 0, 0,
                                 palette_colorref(0));
                    y += 16;
                }
            r->FlushText();
        }
    }
    int id = -1;
    if (!fade_colour) {
        int x = 0, y = 0, b = 0;
        if (host.mouse) host.mouse(x, y, b);
        for (const MenuHotspot& spot : kMainMenuHotspotTable) {
            if (spot.id == 0 || !menu_hotspot_hit(spot, x, y, w, h)) continue;
            if (r)
                bevel_box(*r, muldiv_saturate(spot.left, w, 640), muldiv_saturate(spot.top, h, 480),
                          muldiv_saturate(spot.right, w, 640), muldiv_saturate(spot.bottom, h, 480), kHotspotColour);
            id = spot.id;
        }
    }
    if (r) {
        // States are popped in the reverse order of the pushes above; a push added there needs its
        // pop here.
        r->PopState(RS_ZENABLE);
        r->PopState(RS_ALPHABLENDENABLE);
        r->PopState(RS_CULLMODE);
        r->EndScene();
        r->Flip();
    }
    return id;
}

int main_menu_loop(int texture) {
    MenuHost& host = menu_host();
    int w0 = 0, h0 = 0;
    screen_size(w0, h0);
    if (host.clear_mouse_buttons) host.clear_mouse_buttons();
    // Set before any choice is made; the saved-games branch below replaces it.
    if (host.set_return_screen) host.set_return_screen(20);
    if (host.renderer) host.renderer->Clear(2);
    log("Main menu shown at " + std::to_string(w0) + "x" + std::to_string(h0));
    for (const std::string& notice : notices_waiting()) log("Main menu notice: " + notice);
    bool drawn = false;
    // lit holds the spot found by the last drawing, so a click is judged by what is on the screen
    // without drawing again.
    int drawn_x = 0, drawn_y = 0, lit = -1;
    for (;;) {
        pump();
        if (host.close_requested && host.close_requested()) return 1;
        if (host.music_update) host.music_update();
        int w = 0, h = 0;
        screen_size(w, h);
        // A new size ends this showing, and main_menu_run then loads the picture again and starts
        // over.
        if (w != w0 || h != h0) return 3;
        // Only the mouse changes the picture (the hot spot under it lights).
        int x = 0, y = 0, b = 0;
        if (host.mouse) host.mouse(x, y, b);
        if (!drawn || x != drawn_x || y != drawn_y) {
            if (host.pace) host.pace();
            lit = main_menu_draw(texture, 0, nullptr);
            if (!drawn) log("Main menu drawn");  // the first frame is on the screen
            drawn = true;
            drawn_x = x;
            drawn_y = y;
        }
        int id = lit;
        // A spot counts while the left button is down over it. The key queue is read just when
        // there is no such click.
        if ((mouse_buttons() & 1) == 0 || id == -1) id = 0;
        if (id == 0 && host.key_next) id = host.key_next();
        if (id == 0) {
            if (host.wait_input) host.wait_input(kMenuInputWaitMs);
            continue;
        }
        const int choice = id % 100;
        if (choice == kMenuQuit || choice == kMenuQuickStart || choice == kMenuOptions || choice == kMenuSavedGames)
            log("Main menu choice " + std::to_string(choice));
        if (choice == kMenuQuit) {
            if (host.pace) host.pace();
            main_menu_draw(texture, kQuitFade, nullptr);
            return 1;
        }
        if (choice == kMenuQuickStart) {
            // A quick start that would replace a career of the player's own asks first; no keeps
            // the menu.
            const std::string question = host.quick_start_question ? host.quick_start_question() : std::string();
            // No question, or a yes, starts the game.
            if (question.empty() || menu_question(texture, question)) return 5;
            // Waits for the buttons to be released, or the held click would be taken as a new
            // choice. The count of 100000 keeps a stuck button from holding the game here forever.
            for (int i = 0; i < 100000 && mouse_buttons() != 0; ++i) pump();
            // The faded question is still on the screen, so the menu has to be drawn again even if
            // the mouse has not moved.
            drawn = false;
            continue;
        }
        if (choice == kMenuSavedGames) {
            // The game loop opens the profiles screen, where a profile's slots are loaded.
            if (host.set_return_screen) host.set_return_screen(kMenuSavedGamesScreen);
            return 4;
        }
        if (choice == kMenuOptions) break;
    }
    if (host.pace) host.pace();
    main_menu_draw(texture, kQuitFade, "PLEASE WAIT...");
    // The release is awaited before the options open, so the click that chose them is not still
    // down there.
    for (int i = 0; i < 100000 && mouse_buttons() != 0; ++i) pump();
    if (host.options_screen_run) host.options_screen_run();
    return 3;
}

int main_menu_run() {
    MenuHost& host = menu_host();
    if (host.hide_player_craft) host.hide_player_craft();
    int result = 0;
    do {
        // Loaded anew for each showing and released after it, so a repeated menu does not pile up
        // textures.
        const int texture = host.renderer ? host.renderer->LoadTexture("mmenu.tga", 0, 8) : -1;
        // A missing picture is reported but does not stop the menu: main_menu_draw skips the
        // background for a negative texture.
        if (host.renderer && texture < 0) file_refusal_report("mmenu.tga", host.renderer->loadError);
        result = main_menu_loop(texture);
        for (int i = 0; i < 100000 && mouse_buttons() != 0; ++i) pump();
        if (host.renderer && texture >= 0) host.renderer->ReleaseTexture(texture);
        if (host.after_menu) host.after_menu();
    } while (result == 3);
    // Done once after the last showing, matching the single hide before the loop; repeats for
    // options or a new size leave the craft hidden.
    if (host.restore_player_craft) host.restore_player_craft();
    if (host.forget_engine_sound) host.forget_engine_sound();
    notices_take();  // shown while the menu was open
    return result;
}

void intro_play() {
    MenuHost& host = menu_host();
    // A host without this callback gets the intro.
    if (host.intro_enabled && !host.intro_enabled()) return;
    int w = 0, h = 0;
    // The size must be read before the window changes to 640x480, as it is what the last line
    // restores.
    screen_size(w, h);
    if (host.window_resize) host.window_resize(640, 480);
    if (host.renderer) host.renderer->Clear(1);
    if (host.raise_priority) host.raise_priority(true);
    pump();
    // The result is not looked at: if the film cannot be opened, priority and window size are
    // still put back.
    avi_play("qvlogo");
    pump();
    if (host.raise_priority) host.raise_priority(false);
    if (host.window_resize) host.window_resize(w, h);
}
