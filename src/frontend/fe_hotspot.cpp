#include "frontend/fe_hotspot.h"

#include <array>
#include <cctype>
#include <list>

#include "frontend/fe_background.h"
#include "frontend/fe_screen.h"
#include "frontend/fe_widgets.h"
#include "platform/clock.h"
#include "platform/kit2d.h"
#include "player/pl_profile.h"
#include "player/player.h"
#include "core/game_time.h"
#include "core/frame_clock.h"
#include "core/display.h"
#include "core/flight_state.h"

std::function<void(const HotSpot*)> HoverHighlight = hover_highlight_hook;

namespace {

std::array<std::list<std::unique_ptr<HotSpot>>, kHotSpotLayers> g_layers;
HotSpot* g_active_field = nullptr;
HotSpot g_hover;  // value -1: nothing remembered
bool g_hover_valid = false;
struct Press {
    int32_t top = -1, left = -1, bottom = -1, right = -1;
    int32_t count = 0;
    int32_t next_tick = 0;
} g_press;
std::function<void()> g_idle;
std::function<void()> g_world_stepped;

struct Ticks {
    bool started = false;
    int64_t remembered = 0;
    int64_t counter4 = 0;
    int32_t last = 0;
    int32_t offset = 0;
} g_ticks;

bool is_layer(int layer) { return layer >= 0 && layer < kHotSpotLayers; }

void draw_cursor(const TextField& f, bool visible) {
    auto& kit = plat::kit2d();
    const uint32_t keep = kit.colour();
    kit.set_colour(visible ? kit.colour_from_rgb(170, 170, 170) : f.background_colour);
    DrawText(f.row, f.cursor_column, kAlignLeft, "_");
    kit.set_colour(keep);
}

// Text fields in layer order, list order.
std::vector<HotSpot*> text_fields() {
    std::vector<HotSpot*> out;
    for (auto& layer : g_layers)
        for (auto& s : layer)
            if (s->flags & kHotTextField) out.push_back(s.get());
    return out;
}

void focus_field(HotSpot* spot) {
    if (g_active_field == spot) return;
    if (g_active_field) draw_cursor(*g_active_field->field, false);
    g_active_field = spot;
    if (spot) draw_cursor(*spot->field, true);
}

bool same_rect(const HotSpot& s) {
    return s.top == g_press.top && s.left == g_press.left && s.bottom == g_press.bottom && s.right == g_press.right;
}

// Fires a hot spot: its callback (event 1) or its value. Sets `result` when the loop ends.
bool fire(const HotSpot& spot, int32_t& result) {
    if (spot.callback) {
        HotSpot copy = spot;
        copy.event = 1;
        const int32_t r = spot.callback(copy);
        if (r != 0 && (spot.flags & kHotReturnResult)) {
            result = r;
            return true;
        }
        return false;
    }
    result = spot.value;
    return true;
}

void forget_hover() {
    if (!g_hover_valid) return;
    if (HoverHighlight) HoverHighlight(nullptr);
    if (g_hover.picture) DrawImage(*g_hover.picture, g_hover.top, g_hover.left, false);
    g_hover = HotSpot{};
    g_hover.value = -1;
    g_hover_valid = false;
}

// The screen a bound command asks for, starting from `screen`.
int32_t command_screen(int32_t command, int32_t screen) {
    if (command == 14 || command == 15) save_player_profile();
    if (command == 15) return 20;
    const int32_t s = frontend_screen_for_command(command);
    return s ? s : screen;
}

void advance_time(int32_t command) {
    if (!gamer) return;
    const int steps = command == 12 ? 1 : 5;
    for (int i = 0; i < steps; ++i) {
        gamer->TimeStep(1);
        while (gamer->RewindCommandList() > 0) {
            gamer->LogCurrentCommand();
            gamer->RemoveCurrentCommand();
        }
    }
    tooltip_expire(true, true);
    SelectFont(nullptr);
    condition_line_refresh();
    if (g_world_stepped) g_world_stepped();
    // Wait, repainting, while the same command keeps firing: a held key advances the clock once,
    // however long it is held. The wait ends when the key (or a modifier) is let go, the window
    // loses the focus (nothing reads as held) or is closed.
    while (!window_close_requested()) {
        int r, c, b;
        mouse_read(r, c, b);
        if (frontend_input().next_command() != command) break;
        frontend_pass_wait(10);
    }
}

}  // namespace

int32_t frontend_screen_for_command(int32_t command) {
    switch (command) {
    case 1: return 18;
    case 2: return 19;
    case 3: return 8;
    case 4: return 9;
    case 5: return 10;
    case 6: return 11;
    case 7: return 17;
    case 8: return 7;
    case 11: return 98;
    default: return 0;
    }
}

HotSpot* hotspot_add(int layer, int top, int left, int bottom, int right, int32_t value, HotSpotCallback callback) {
    if (!is_layer(layer)) return nullptr;
    auto spot = std::make_unique<HotSpot>();
    spot->top = top;
    spot->left = left;
    spot->bottom = bottom;
    spot->right = right;
    spot->value = value;
    spot->callback = std::move(callback);
    spot->layer = layer;
    g_layers[layer].push_front(std::move(spot));
    return g_layers[layer].front().get();
}

HotSpot* AddRectHotSpot(int top, int left, int bottom, int right, int layer, int32_t value, HotSpotCallback callback) {
    return hotspot_add(layer, top, left, bottom, right, value, std::move(callback));
}

HotSpot* image_button_add(const ScreenImage& picture, int row, int column, int layer, int32_t value,
                          HotSpotCallback callback) {
    DrawImage(picture, row, column, true);
    HotSpot* s = hotspot_add(layer, row, column, row + picture.rows, column + picture.columns, value, std::move(callback));
    if (s) s->picture = &picture;
    return s;
}

HotSpot* AddTextButton(int layer, int row, int column, int alignment, const std::string& text, int32_t value,
                       HotSpotCallback callback) {
    key_drain();
    DrawText(row, column, alignment, text);
    const int left = aligned_column(column, alignment, text);
    return hotspot_add(layer, row - 2, left - 2, row + text_height() + 2, left + text_width(text) + 2, value,
                       std::move(callback));
}

HotSpot* text_field_add(int row, int column, const std::string& mask, std::string* buffer, int layer, int32_t value,
                        HotSpotCallback callback) {
    if (!buffer) return nullptr;
    key_drain();
    HotSpot* s = hotspot_add(layer, row, column, row + 14, column + text_width(mask), value, std::move(callback));
    if (!s) return nullptr;
    s->flags |= kHotTextField;
    auto& kit = plat::kit2d();
    auto f = std::make_shared<TextField>();
    f->buffer = buffer;
    f->mask = mask;
    if (buffer->size() > mask.size()) buffer->resize(mask.size());
    f->row = row;
    f->column = column;
    f->text_colour = kit.colour();
    const int64_t under = kit.read_pixel(column, row);
    f->background_colour = under < 0 ? 0 : static_cast<uint32_t>(under);
    f->length = static_cast<int>(buffer->size());
    f->owner = s;
    DrawText(row, column, kAlignLeft, *buffer);
    f->cursor_column = column + text_width(*buffer);
    s->field = std::move(f);
    focus_field(s);
    return s;
}

void hotspots_clear(int first, bool all) {
    forget_hover();
    if (!is_layer(first)) return;
    const int last = all ? kHotSpotLayers - 1 : first;
    bool lost_active = false;
    for (int l = first; l <= last; ++l) {
        for (auto& s : g_layers[l])
            if (s.get() == g_active_field) lost_active = true;
        g_layers[l].clear();
    }
    if (lost_active) {
        auto fields = text_fields();
        g_active_field = fields.empty() ? nullptr : fields.front();
    }
}

void hotspots_reset() {
    for (auto& l : g_layers) l.clear();
    g_active_field = nullptr;
    g_hover = HotSpot{};
    g_hover.value = -1;
    g_hover_valid = false;
    g_press = Press{};
}

bool point_in_rect(const HotSpot& s, int row, int column) {
    return row >= s.top && row <= s.bottom && column >= s.left && column <= s.right;
}

HotSpot* HitTestHotSpots(int row, int column) {
    for (auto& layer : g_layers)
        for (auto& s : layer)
            if (!(s->flags & kHotEveryPass) && point_in_rect(*s, row, column)) return s.get();
    return nullptr;
}

void hotspots_run_every_pass() {
    std::vector<HotSpot> copies;
    for (auto& layer : g_layers)
        for (auto& s : layer)
            if ((s->flags & kHotEveryPass) && s->callback) copies.push_back(*s);
    for (auto& c : copies) {
        c.event = 0;
        c.callback(c);
    }
}

int32_t hotspot_call_at(int row, int column) {
    HotSpot* s = HitTestHotSpots(row, column);
    if (!s) return -1;
    HotSpot copy = *s;
    if (copy.callback) return copy.callback(copy);
    return copy.value;
}

int hotspot_count(int layer) { return is_layer(layer) ? static_cast<int>(g_layers[layer].size()) : 0; }

HotSpot* active_text_field() { return g_active_field; }
void text_field_focus(HotSpot* spot) {
    if (spot && (spot->flags & kHotTextField)) focus_field(spot);
}

void screen_loop_set_idle(std::function<void()> idle) { g_idle = std::move(idle); }
void screen_loop_set_world_stepped(std::function<void()> redraw) { g_world_stepped = std::move(redraw); }

void screen_loop_idle() {
    if (g_idle) g_idle();
}

int32_t FrontEndTicks() {
    const int64_t now = plat::clock_ms();
    if (!g_ticks.started) {
        g_ticks.started = true;
        g_ticks.remembered = now;
    } else if (now - g_ticks.remembered >= 4) {
        g_ticks.counter4 += (now - g_ticks.remembered) / 4;
        g_ticks.remembered = now;
    }
    const int32_t ticks = static_cast<int32_t>(g_ticks.counter4 / 8);
    if (ticks < g_ticks.last) g_ticks.offset += 1573041;
    g_ticks.last = ticks;
    return ticks + g_ticks.offset;
}

void frontend_ticks_reset() { g_ticks = Ticks{}; }

int TextFieldKey(TextField& f, int key) {
    std::string& text = *f.buffer;
    auto& kit = plat::kit2d();
    const uint32_t keep = kit.colour();
    int result = 0;
    if (key == 8) {
        if (f.length > 0) {
            draw_cursor(f, false);
            const std::string removed(1, text[static_cast<size_t>(f.length) - 1]);
            text.resize(static_cast<size_t>(--f.length));
            f.cursor_column -= text_width(removed);
            kit.set_colour(f.background_colour);
            DrawText(f.row, f.cursor_column, kAlignLeft, removed);
            draw_cursor(f, true);
        }
    } else if (key == 13) {
        draw_cursor(f, false);
        result = 1;
    } else if (key == 27) {
        // Cancel: the field is emptied on the screen too, so what shows is what the buffer holds.
        draw_cursor(f, false);
        kit.set_colour(f.background_colour);
        DrawText(f.row, f.column, kAlignLeft, text);
        text.clear();
        f.length = 0;
        f.cursor_column = f.column;
        result = -1;
    } else if (key > 0 && key < 256 && f.length < static_cast<int>(f.mask.size())) {
        const char m = f.mask[static_cast<size_t>(f.length)];
        const int c = key;
        const bool ok = (m == '9' && std::isdigit(c)) || (m == 'A' && std::isalpha(c)) ||
                        (m == 'X' && c >= 32 && c < 127);
        if (ok) {
            draw_cursor(f, false);
            const std::string ch(1, static_cast<char>(c));
            kit.set_colour(f.text_colour);
            DrawText(f.row, f.cursor_column, kAlignLeft, ch);
            f.cursor_column += text_width(ch);
            text.push_back(static_cast<char>(c));
            ++f.length;
            draw_cursor(f, true);
        }
    }
    kit.set_colour(keep);
    return result;
}

int32_t screen_loop_run(int flags) {
    for (;;) {
        // A closed window ends the screen as its return-to-flight would; the flight loop then
        // ends the game.
        if (window_close_requested()) return kScreenFlight;
        const int64_t pass_start = elapsed_ms();
        if (g_idle) g_idle();
        // Every read of one pass sees the same buttons (a press and its release that came together
        // show down to this pass and up to a later one).
        int row = 0, column = 0, buttons = 0;
        mouse_read(row, column, buttons);
        if ((flags & kLoopIconMenu) && row >= 24 && row <= 50 && column >= 392 && column <= 564) {
            const int s = IconMenu();
            if (s > 0 && s != ActiveScreen) return s;
        } else {
            mouse_read(row, column, buttons);
        }
        MouseRow = row;
        MouseColumn = column;
        MouseButtonState = buttons;

        // The bound commands come from the devices' state, which holds every press until it is
        // read: read on every pass, a press is never left for a later key to be read with (a
        // key whose character a text button drained while the screen was drawn, or a modifier
        // let go long before, which would be taken as held with the next key).
        if (const int32_t command = frontend_input().next_command(); command == 12 || command == 13) {
            advance_time(command);
        } else if (command != 0) {
            const int32_t s = command_screen(command, ActiveScreen);
            if (s != ActiveScreen) return s;
        }

        if (g_active_field && key_waiting()) {
            HotSpot* field_spot = g_active_field;
            const int k = TextFieldKey(*field_spot->field, key_read());
            if (k == 1) {
                auto fields = text_fields();
                HotSpot* next = nullptr;
                for (size_t i = 0; i < fields.size(); ++i)
                    if (fields[i] == field_spot && i + 1 < fields.size()) next = fields[i + 1];
                if (next) {
                    g_active_field = next;
                    draw_cursor(*next->field, true);
                } else if (field_spot->callback) {
                    HotSpot copy = *field_spot;
                    const int32_t r = field_spot->callback(copy);
                    if (r != 0 && (field_spot->flags & kHotReturnResult)) return r;
                } else {
                    return field_spot->value;
                }
            } else if (k == -1) {
                draw_cursor(*field_spot->field, true);  // stays active, empty, nothing committed
            }
        }

        HotSpot* hit = HitTestHotSpots(row, column);
        if (!hit) hotspots_run_every_pass();

        if (hit && hit->picture) {
            if (!g_hover_valid || g_hover.picture != hit->picture || g_hover.top != hit->top ||
                g_hover.left != hit->left || g_hover.bottom != hit->bottom || g_hover.right != hit->right) {
                if (HoverHighlight) {
                    HotSpot seen = *hit;
                    seen.value = 0;
                    HoverHighlight(&seen);
                }
                if (g_hover_valid && g_hover.picture) DrawImage(*g_hover.picture, g_hover.top, g_hover.left, false);
                g_hover = *hit;
                g_hover_valid = true;
            }
        } else if (g_hover_valid) {
            forget_hover();
        }

        int32_t result = -1;
        bool ended = false;
        if (buttons == 0 && hit && (hit->flags & kHotHover) && hit->callback) {
            HotSpot copy = *hit;
            copy.event = 1;
            hit->callback(copy);
            // The callback may have cleared the layers (a page menu showing another page).
            hit = HitTestHotSpots(row, column);
        }
        if (hit && (hit->flags & kHotTextField) && buttons != 0) {
            focus_field(hit);
        } else if (buttons != 0 && hit) {
            const int32_t now = FrontEndTicks();
            if (!same_rect(*hit)) {
                g_press.count = 0;
                g_press.next_tick = now + 2;
                g_press.top = hit->top;
                g_press.left = hit->left;
                g_press.bottom = hit->bottom;
                g_press.right = hit->right;
            }
            if (g_press.count == 0) ClickSound();
            // The first repeat comes once the press, by its own event time, is older than the
            // wait: a click whose release the game reads late acts once, and a press the game
            // saw late repeats as soon as it has been held that long.
            const auto& held_ms = frontend_input().held_ms;
            const int64_t held = held_ms ? held_ms() : -1;
            const bool due = g_press.count == 1 && held >= 0 ? held > kFirstRepeatMs : now >= g_press.next_tick;
            if (g_press.count == 0 || due) {
                ++g_press.count;
                const HotSpot spot = *hit;  // the callback may clear the layers
                ended = fire(spot, result);
                // The wait for the next repeat counts from the end of this one's work: a callback
                // that draws for a while does not eat the wait. The first repeat waits longer than
                // the ramp's steps: a click held a little long (0.15 s is an ordinary click) still
                // acts once.
                if (g_press.count < 55) {
                    const int c = g_press.count;
                    const int step = c == 1 ? kFirstRepeatTicks
                                   : c < 5  ? 5
                                   : c < 10 ? 4
                                   : c < 20 ? 3
                                   : c < 30 ? 2
                                   : c < 40 ? 1
                                            : 0;
                    g_press.next_tick = FrontEndTicks() + step;
                }
            }
        } else {
            g_press.count = 0;
            g_press.next_tick = FrontEndTicks() + 2;
        }
        if (ended) return result;

        // A single pass is part of the caller's pass, which goes on reading the mouse after it
        // and ends its pass itself.
        if (flags & kLoopOnePass)
            plat::clock_sleep_ms(10);
        else
            frontend_pass_wait(10);
        const int64_t took = elapsed_ms() - pass_start;
        Clock.world_step_countdown -= static_cast<int32_t>(took);
        if (Clock.world_step_countdown < 0) {
            Clock.world_step_countdown += 12000;
            if (gamer) {
                game_time_step();
                const int s = ActiveScreen;
                if (s == 9 || s == 18 || s == 19) condition_line_refresh();
                if (g_world_stepped) g_world_stepped();
            }
        }
        if (flags & kLoopOnePass) return -1;
    }
}

int32_t choice_wait() { return screen_loop_run(kLoopIconMenu); }
