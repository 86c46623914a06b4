// The 2D drawing layer of the flight screens: lines, rectangles and fills, translucent boxes,
// brackets, pointers, circles and discs, bar gauges, static noise, points, textured quads from
// cached bitmaps, and text through the renderer's text queue in four HUD fonts.
//
// Coordinates are screen pixels (callers scale their 640 x 480 layout with hud_scale_x/y).
// Colours are palette indices into the working palette, 0xAARRGGBB words, or, for text, colour
// references 0x00BBGGRR (0x010101: no background). Every call draws at once and leaves the
// renderer's states as it found them.
#pragma once

#include <cstdint>

struct Bitmap;

// 1 while the flight view is between g2d_begin and g2d_end.
extern int G2dMode;
// The HUD blink phase: 1 during two of every four counts of the flight loop's blink counter.
extern int HudBlink;

void g2d_begin();
void g2d_end();
void g2d_clip_set(int left, int top, int right, int bottom);
// The clip rectangle becomes the whole screen.
void g2d_clip_full();
// The current clip rectangle, to be put back with g2d_clip_restore.
struct G2dClip {
    int left, top, right, bottom;
};
G2dClip g2d_clip_save();
void g2d_clip_restore(const G2dClip& clip);
// At program end: the surface cache and the four fonts.
void g2d_shutdown();
// Saves the current frame as a 24-bit TGA under a game file name ('\\' separators, any case);
// false when it cannot be written or there is no renderer.
bool screenshot_save(const char* file_name);
void g2d_empty_hook(int, int, int, int, int, int);

void g2d_line(int x0, int y0, int x1, int y1, int colour, int clip);
void g2d_line_rgb(int x0, int y0, int x1, int y1, uint32_t argb, int clip);
void g2d_pixel(int x, int y, int colour);
void g2d_hline(int x0, int x1, int y, int colour);
void g2d_rect(int left, int top, int right, int bottom, int colour, int clip);
void g2d_brackets(int left, int top, int right, int bottom, int colour, int clip);
void g2d_bevel_fill(int left, int top, int right, int bottom, int bevel, uint32_t argb);
void g2d_rect_blend(int left, int right, int top, int bottom, uint32_t argb);
// Points are given as (y, x, z).
void g2d_triangle(uint32_t argb, const int p0[3], const int p1[3], const int p2[3]);
void g2d_quad(uint32_t argb, const int p0[3], const int p1[3], const int p2[3], const int p3[3]);
void g2d_fan5(uint32_t argb, const int p0[3], const int p1[3], const int p2[3], const int p3[3], const int p4[3]);
void g2d_rect_fill(int x0, int y0, int x1, int y1, uint32_t argb, int clip);
void g2d_pointer_up(int x, int y, int minX, int maxX, int colour, int size);
void g2d_pointer_down(int x, int y, int minX, int maxX, int colour, int size);
void g2d_pointer_left(int x, int y, int minY, int maxY, int colour, int size);
void g2d_pointer_right(int x, int y, int minY, int maxY, int colour, int size);
void g2d_disc(int cx, int cy, int radius, int colour, int alpha);
void g2d_circle(int cx, int cy, int radius, int colour, int alpha);
// Static noise in palette colour 255: a row gets noise when rand() & row_mask is 0 (1/8 by
// default).
void g2d_noise(int x0, int y0, int x1, int y1, int row_mask = 7);
// Bar gauges in 5 % steps coloured from a ramp (0 blue-white, 1 red-yellow-green) with the value
// written beside the bar's end.
void g2d_gauge(int xZero, int y0, int xFull, int y1, int value, int number, int ramp, int dense);
void g2d_gauge_vertical(int x0, int yZero, int x1, int yFull, int value, int number, int ramp);
// The two gauge ramps of 21 colours (built on first use).
const uint32_t* gauge_ramp(int ramp);

void g2d_bitmap(int top, int bottom, int left, int right, Bitmap* bitmap, int blend, uint32_t argb);
void g2d_quad_textured(int top, int bottom, int left, int right, Bitmap* bitmap, int vTop, int vBottom, int uLeft,
                       int uRight, int blend, uint32_t argb);
void g2d_sprite_frame(int left, int top, int right, int bottom, uint32_t argb, int frame, int cellWidth,
                      int cellHeight, int vTop, int vBottom, Bitmap* bitmap);
// Cuts the bitmap into size x size tiles sharing its pixels; refused (logged, nothing changed)
// when the width is not a multiple of size.
Bitmap* bitmap_tile(Bitmap* bitmap, int size);
// A new bitmap of the given size, sampled nearest-neighbour; the old one is freed.
Bitmap* bitmap_scale(int width, int height, Bitmap* bitmap);

// --- Text (four font slots: 0 and 1 "MicrogrammaDBolExt" 18 x 6 from "MICROGBE.TTF", 2 "Arial"
// 12 x 4 and 3 "Arial" 18 x 6 from "ARIALBD.TTF"; each made on first use) ---

// Text flags: 1 centred on y, 2 bottom at y, 4 right end at x, 8 centred on x, 0x100 opaque.
void g2d_text(const char* text, int x, int y, int flags, int slot, uint32_t foreground, uint32_t background);
// colours: foreground palette index in bits 0-7, background index in bits 16-23 (0: none).
void g2d_text_palette(const char* text, int x, int y, int flags, int slot, uint32_t colours);
// While on, every text without an opaque background also gets a dark copy one pixel down and to
// the right, drawn under it: HUD texts stay readable over a pale sky. Returns the previous state.
bool g2d_text_shadow(bool on);
// The shadow's colour reference (0x00BBGGRR): near black.
constexpr uint32_t kTextShadowColour = 0x101010;
// Width in pixels as the render target measures it (10 per character without one): in the font
// of a slot 0..3 as g2d_text draws it there, or with slot -1 in the target's own font.
int g2d_text_width(const char* text, int slot = -1);
// A text in the pixel columns left..right: placed as flags say (8 centred on their middle, 4
// right end at right, else from left) while it fits, from left when it is wider; either way cut
// at right (and left), so it never runs over what lies beside the columns.
void g2d_text_palette_within(const char* text, int left, int right, int y, int flags, int slot, uint32_t colours);
// Height in pixels of a line of the slot's font (ascent + descent; the slot's height without a font).
int g2d_text_height(int slot);
// Palette entry as a colour reference 0x00BBGGRR.
uint32_t palette_colorref(int index);

struct HudFontSlot {
    const char* file;
    const char* face;
    int height;
    int width;
    const void* handle;  // the font (null when its creation failed)
    bool created;
};
const HudFontSlot& g2d_font_slot(int slot);
// How many times a font file was added (once per slot creation).
int g2d_font_files_added();
