/*
 * Pictures, text, the tooltip and the panel slide all end in the 2D kit, while copies between
 * pictures are done directly in memory. The kit works from a current position, which the picture
 * calls set to the bottom-left pixel of a rectangle and put back afterwards. Loading, cutting and
 * scaling build a ScreenImage, BlitImage combines two of them, and DrawImage puts the result on
 * the screen. Text is measured and drawn in whatever font and colour are current, so SelectFont
 * and the colour come first. The tooltip is one shared record that holds the pixels it covers.
 */
#include "frontend/fe_image.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "frontend/fe_hotspot.h"
#include "frontend/fe_screen.h"
#include "platform/clock.h"
#include "platform/kit2d.h"
#include "player/pl_log.h"
#include "resource/mfs.h"
#include "core/data_error.h"
#include "core/game_exit.h"

namespace {

int bpp() { return plat::kit2d().image_bytes_per_pixel(); }

// Sizes of zero or less give 0, which GrabScreenRect takes as nothing to copy.
size_t image_bytes(int rows, int columns) {
    return rows > 0 && columns > 0 ? static_cast<size_t>(rows) * static_cast<size_t>(columns) * bpp() : 0;
}

// Offset of picture row `row` (0 top) column `column` in an image buffer (bottom row first).
size_t pixel_offset(const ScreenImage& im, int row, int column) {
    // In a picture of 3 rows by 4 columns at 2 bytes per pixel, row 0 column 1 lies at (2 * 4 + 1)
    // * 2 = byte 18, in the last stored row.
    return (static_cast<size_t>(im.rows - 1 - row) * im.columns + column) * bpp();
}

// A pixel counts as black only when all n of its bytes are 0; this is the transparency test of
// keyed blits.
bool pixel_black(const uint8_t* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

// The kit's graphics position saved and restored around a put or get.
struct PositionGuard {
    // Read when the guard is made, so a guard must be declared before the first move_to it is to
    // undo.
    int x = plat::kit2d().pos_x(), y = plat::kit2d().pos_y();
    ~PositionGuard() { plat::kit2d().move_to(x, y); }
};

// Until it is loaded its handle is 0, and SelectFont(nullptr) then leaves the current font alone.
FontRecord g_default_font;

struct Tooltip {
    // Meaningful only while showing is set: the screen pixels from before the text was drawn.
    ScreenImage background;
    int row = 0, column = 0;
    int32_t shown_tick = 0;
    bool showing = false;
} g_tooltip;

}  // namespace

// Never returns, so the loaders use their data pointer after this call without a second check.
[[noreturn]] void frontend_missing_file(const char* name) {
    // A file the library refused (or could not read) is said to be so, with the reason.
    const std::string& why = MFSlast_error();
    std::string text = why.empty() ? std::string("Could not find ") + name : std::string("Could not load ") + name + ": " + why;
    debug_log_write(text);
    throw GameExit(text + "\n", -1);
}

// The image is freed first, so every early return leaves it empty. The picture is decoded into a
// temporary kit buffer and read back from there, which gives it the kit's own pixel size and row
// order.
void res_bitmap_load(int library, const char* name, ScreenImage& image) {
    FreeImage(image);
    ResourceEntry* entry = MFSstat(library, name);
    const uint8_t* data = entry ? MFSread(library, entry) : nullptr;
    if (!data) frontend_missing_file(name);
    auto& kit = plat::kit2d();
    const std::span<const uint8_t> file(data, entry->size);
    int width = 0, height = 0;
    if (!kit.bmp_size(file, width, height) || width <= 0 || height <= 0) {
        debug_log_write(std::string("Bad picture ") + name);
        return;
    }
    // Opening the temporary buffer replaces the active one, so the active one is remembered here
    // and opened again at the end.
    const int main_buffer = kit.vb_active();
    const int temp = kit.vb_alloc(width, height);
    if (temp < 0) {
        debug_log_write(std::string("No memory for picture ") + name);
        return;
    }
    kit.vb_open(temp);
    std::string error;
    if (kit.bmp_show(file, &error)) {
        image.rows = height;
        image.columns = width;
        image.pixels.assign(image_bytes(height, width), 0);
        PositionGuard guard;
        // get_image starts at the bottom-left pixel: for a picture 100 rows high that is row 99.
        kit.move_to(0, height - 1);
        kit.get_image(image.pixels, width, height);
    } else {
        debug_log_write(std::string("Bad picture ") + name + ": " + error);
    }
    // Reached after a good and a failed decode alike, so the temporary buffer is given back in
    // both cases.
    kit.vb_free(temp);
    if (main_buffer >= 0) kit.vb_open(main_buffer);
}

// A source overrides rows and columns, which is why callers with a source pass 0, 0. The two
// images must be different objects, because dest is freed before the source is read.
void image_create(ScreenImage& dest, const ScreenImage* source, int rows, int columns) {
    FreeImage(dest);
    if (source) {
        rows = source->rows;
        columns = source->columns;
    }
    if (rows <= 0 || columns <= 0) return;
    dest.rows = rows;
    dest.columns = columns;
    if (source && !source->empty())
        dest.pixels = source->pixels;
    else
        dest.pixels.assign(image_bytes(rows, columns), 0);
}

void image_scaled(const ScreenImage& source, ScreenImage& dest, int rows, int columns) {
    FreeImage(dest);
    if (source.empty() || rows <= 0 || columns <= 0) return;
    image_create(dest, nullptr, rows, columns);
    const size_t px = static_cast<size_t>(bpp());
    for (int r = 0; r < rows; ++r) {
        // Integer division picks the source row: going from 4 rows to 2 takes rows 0 and 2, going
        // from 2 to 4 takes 0, 0, 1, 1. Rows are counted in stored order in both images, so no
        // flip is needed.
        const size_t from_row = static_cast<size_t>(r * source.rows / rows) * static_cast<size_t>(source.columns);
        for (int c = 0; c < columns; ++c) {
            const size_t from = (from_row + static_cast<size_t>(c * source.columns / columns)) * px;
            const size_t to = (static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)) * px;
            std::copy_n(source.pixels.begin() + static_cast<std::ptrdiff_t>(from), px,
                        dest.pixels.begin() + static_cast<std::ptrdiff_t>(to));
        }
    }
}

void fill_box(int top, int left, int bottom, int right, int r, int g, int b) {
    set_colour_rgb(r, g, b);
    plat::kit2d().fill_rect(left, right, top, bottom);
}

int GrabScreenRect(ScreenImage& image, int row, int column, int rows, int columns, size_t capacity) {
    const size_t need = image_bytes(rows, columns);
    if (need == 0) return 0;
    if (capacity == 0) {
        image.pixels.assign(need, 0);
    } else {
        // Both the stated capacity and the real buffer must be large enough. A larger buffer keeps
        // its size, so pixels.size() can exceed rows * columns * pixel size.
        if (capacity < need || image.pixels.size() < need) return 0;
    }
    image.rows = rows;
    image.columns = columns;
    PositionGuard guard;
    // With row 10 and 14 rows the position is row 23, the last row of the rectangle.
    plat::kit2d().move_to(column, row + rows - 1);
    return plat::kit2d().get_image(image.pixels, columns, rows) ? 1 : 0;
}

void image_cut(const ScreenImage& source, ScreenImage& dest, int row, int column, int rows, int columns) {
    // The new image is black, so whatever lies past the right or bottom edge of the source stays
    // black.
    image_create(dest, nullptr, rows, columns);
    BlitImage(dest, source, row, column, rows, columns, 0, 0, false);
}

void DrawImage(const ScreenImage& image, int row, int column, bool keyed) {
    if (image.empty()) return;
    PositionGuard guard;
    plat::kit2d().move_to(column, row + image.rows - 1);
    plat::kit2d().put_image(image.pixels, image.columns, image.rows, keyed);
}

// Works through a copy of the screen: the destination is grabbed, the part is blitted into it, and
// the whole rectangle is put back unkeyed. Transparent pixels thus keep what was on the screen.
// Nothing is drawn when the grab fails.
void image_draw_part(const ScreenImage& image, int src_row, int src_column, int rows, int columns, int row,
                     int column, bool keyed) {
    if (image.empty()) return;
    src_row = std::max(src_row, 0);
    src_column = std::max(src_column, 0);
    rows = std::min(rows, image.rows - src_row);
    columns = std::min(columns, image.columns - src_column);
    if (rows <= 0 || columns <= 0) return;
    ScreenImage under;
    if (!GrabScreenRect(under, row, column, rows, columns, 0)) return;
    BlitImage(under, image, src_row, src_column, rows, columns, 0, 0, keyed);
    DrawImage(under, row, column, false);
}

void BlitImage(ScreenImage& dest, const ScreenImage& source, int src_row, int src_column, int rows, int columns,
               int dest_row, int dest_column, bool keyed) {
    if (dest.empty() || source.empty()) return;
    src_row = std::max(src_row, 0);
    src_column = std::max(src_column, 0);
    rows = std::min(rows, source.rows - src_row);
    columns = std::min(columns, source.columns - src_column);
    // A destination above the top edge skips the hidden rows: dest_row -3 with 10 rows becomes 7
    // rows, starting 3 rows further down in the source. The end of the source part does not move,
    // so the clipping above still holds.
    if (dest_row < 0) {
        rows += dest_row;
        src_row -= dest_row;
        dest_row = 0;
    }
    if (dest_column < 0) {
        columns += dest_column;
        src_column -= dest_column;
        dest_column = 0;
    }
    // Must come before the last clipping, which relies on the destination start lying inside dest
    // to get counts above 0.
    if (dest_row >= dest.rows || dest_column >= dest.columns || rows <= 0 || columns <= 0) return;
    rows = std::min(rows, dest.rows - dest_row);
    columns = std::min(columns, dest.columns - dest_column);
    const int n = bpp();
    for (int r = 0; r < rows; ++r) {
        // Offsets are worked out anew for each row because rows are stored bottom first and the
        // two images may differ in height. Within a row the pixels are contiguous, so an unkeyed
        // row is a single copy.
        const uint8_t* from = source.pixels.data() + pixel_offset(source, src_row + r, src_column);
        uint8_t* to = dest.pixels.data() + pixel_offset(dest, dest_row + r, dest_column);
        if (!keyed) {
            std::memcpy(to, from, static_cast<size_t>(columns) * n);
            continue;
        }
        for (int c = 0; c < columns; ++c, from += n, to += n)
            if (!pixel_black(from, n)) std::memcpy(to, from, n);
    }
}

// The replacement looks at single bytes, not whole pixels: with from 5 and to 9, a pixel of bytes
// 5, 7 becomes 9, 7. Pixels that end up all 0 are left out by the keyed blit.
void image_replace_byte_blit(ScreenImage& dest, const ScreenImage& source, uint8_t from, uint8_t to, int row,
                             int column) {
    ScreenImage copy;
    image_create(copy, &source, 0, 0);
    std::replace(copy.pixels.begin(), copy.pixels.end(), from, to);
    BlitImage(dest, copy, 0, 0, copy.rows, copy.columns, row, column, true);
}

void image_replace_colour_draw(const ScreenImage& source, uint32_t from, uint32_t to, int row, int column) {
    ScreenImage copy;
    image_create(copy, &source, 0, 0);
    const int n = bpp();
    for (size_t i = 0; i + n <= copy.pixels.size(); i += n) {
        uint32_t v = 0;
        // The colour value is put together lowest byte first: bytes 0x34, 0x12 give 0x1234. The
        // new value is written back in the same order.
        for (int b = 0; b < n; ++b) v |= static_cast<uint32_t>(copy.pixels[i + b]) << (8 * b);
        if (v != from) continue;
        for (int b = 0; b < n; ++b) copy.pixels[i + b] = static_cast<uint8_t>(to >> (8 * b));
    }
    DrawImage(copy, row, column, true);
}

void FreeImage(ScreenImage& image) { image = ScreenImage{}; }

// ---- Fonts and text ----

int res_font_load(const char* name, int library, FontRecord& font) {
    FreeFont(font);
    ResourceEntry* entry = MFSstat(library, name);
    const uint8_t* data = entry ? MFSread(library, entry) : nullptr;
    if (!data) frontend_missing_file(name);
    // The record takes its own copy before the kit sees the bytes, so the font does not depend on
    // the library's buffer.
    font.data.assign(data, data + entry->size);
    std::string error;
    font.handle = plat::kit2d().font_load(font.data, &error);
    if (font.handle == 0) {
        // As every damaged file: on standard error and in the game log, and in the data log.
        file_refusal_report(name, error);
        debug_log_write(std::string("Bad font ") + name + ": " + error);
        font.data.clear();
        return 0;
    }
    return 1;
}

// The handle is released before the record is cleared. Calling it again does nothing more, as the
// handle is then 0.
void FreeFont(FontRecord& font) {
    if (font.handle) plat::kit2d().font_free(font.handle);
    font = FontRecord{};
}

FontRecord& default_font() { return g_default_font; }

void SelectFont(const FontRecord* font) {
    if (!font) font = &g_default_font;
    if (font->data.empty() || font->handle == 0) return;
    plat::kit2d().font_select(font->handle);
}

// Measured in the current font, so select the font first. For a text 31 pixels wide at column 100,
// right alignment starts at 69 and centre at 100 - 15 = 85.
int aligned_column(int column, int alignment, std::string_view text) {
    if (alignment == kAlignRight) return column - text_width(text);
    if (alignment == kAlignCentre) return column - text_width(text) / 2;
    return column;
}

// The alignment is already worked into x, so the kit must draw left and top justified whatever the
// caller had set. The justification is put back afterwards; the graphics position is not.
void DrawText(int row, int column, int alignment, std::string_view text) {
    auto& kit = plat::kit2d();
    const int x = aligned_column(column, alignment, text);
    const plat::HJustify h = kit.hjustify();
    const plat::VJustify v = kit.vjustify();
    kit.set_justify(plat::HJustify::Left, plat::VJustify::Top);
    kit.move_to(x, row);
    kit.draw_text(text);
    kit.set_justify(h, v);
}

int text_width(std::string_view text) { return plat::kit2d().text_width(text); }
int text_height() { return plat::kit2d().text_height(); }

// Drops one byte at a time from the end and measures again. The result is empty when even the
// first character is too wide, and it points into the caller's text, which must outlive it.
std::string_view text_fitting(std::string_view text, int width) {
    while (!text.empty() && text_width(text) > width) text.remove_suffix(1);
    return text;
}

void set_colour_rgb(int red, int green, int blue) {
    auto& kit = plat::kit2d();
    kit.set_colour(kit.colour_from_rgb(red, green, blue));
}

// ---- Tooltip ----

void tooltip_expire(bool force, bool restore) {
    if (!g_tooltip.showing) return;
    // 90 ticks of 32 ms are 2.88 s; at exactly 90 the tooltip still stays.
    if (!force && FrontEndTicks() - g_tooltip.shown_tick <= 90) return;
    // Without restore the tooltip's pixels stay on the screen and the saved background is simply
    // dropped.
    if (restore) DrawImage(g_tooltip.background, g_tooltip.row, g_tooltip.column, false);
    FreeImage(g_tooltip.background);
    g_tooltip.showing = false;
}

bool tooltip_showing() { return g_tooltip.showing; }

void ShowTooltip(int row, int column, const char* text) {
    // The old tooltip must go first, or its pixels could be saved as the new one's background.
    tooltip_expire(true, true);
    if (!text || !*text) return;
    const int width = text_width(text);
    // A width of 0 would make the grab fail, hence at least 1. If the grab fails no text is drawn,
    // since it could not be removed again.
    if (!GrabScreenRect(g_tooltip.background, row, column, 14, std::max(width, 1), 0)) return;
    DrawText(row, column, kAlignLeft, text);
    g_tooltip.row = row;
    g_tooltip.column = column;
    g_tooltip.shown_tick = FrontEndTicks();
    g_tooltip.showing = true;
}

// ---- Panel slide ----

void PanelSlide(const ScreenImage& outgoing, const ScreenImage& incoming, int row, int column, int direction) {
    frontend_sound_play(frontend_sounds().slide);
    ScreenImage cut;
    // The screen background behind the panel, from which each frame starts.
    image_cut(screen_background_image(), cut, row, column, outgoing.rows, outgoing.columns);
    if (cut.empty()) image_create(cut, nullptr, outgoing.rows, outgoing.columns);
    // first is the picture on the left of the moving seam, second the one on its right. Moving
    // left, position runs from 0 up to the width; moving right, from the width down to 0.
    const ScreenImage& first = direction >= 0 ? outgoing : incoming;
    const ScreenImage& second = direction >= 0 ? incoming : outgoing;
    double position = direction >= 0 ? 0.0 : outgoing.columns;
    const double speed = direction >= 0 ? 2.0 : -2.0;
    ScreenImage work;
    image_create(work, &cut, 0, 0);
    int64_t elapsed = 0;
    int64_t last = plat::clock_ms();
    // elapsed counts pixels, 2 per ms, so a panel of 200 columns takes about 100 ms. The test also
    // keeps x within the panel's width.
    while (outgoing.columns > elapsed) {
        const int x = static_cast<int>(position);
        // With 200 columns and x = 50, columns 50 to 199 of first are drawn at 0 and columns 0 to
        // 49 of second at 150.
        BlitImage(work, first, 0, x, first.rows, first.columns - x, 0, 0, true);
        BlitImage(work, second, 0, 0, second.rows, x, 0, second.columns - x, true);
        DrawImage(work, row, column, false);
        // Keyed blits leave black pixels untouched, so without this reset the previous frame would
        // show through.
        work.pixels = cut.pixels;
        const int64_t now = plat::clock_ms();
        const int64_t dt = now - last;
        last = now;
        elapsed += 2 * dt;
        position += static_cast<double>(dt) * speed;
        tooltip_expire(false, true);
        int r, c, b;
        mouse_read(r, c, b);
    }
    // The loop ends before the seam reaches the edge, so the final position is drawn here, on the
    // clean background left by the last reset.
    BlitImage(work, incoming, 0, 0, incoming.rows, incoming.columns, 0, 0, true);
    DrawImage(work, row, column, false);
    int r, c, b;
    mouse_read(r, c, b);
    frontend_sound_stop(frontend_sounds().slide);
}
