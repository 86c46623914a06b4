/*
 * Draws the flat layer over the scene: lines, filled shapes, pointers, gauges, bitmaps and text.
 * Untextured shapes are collected in a local PrimitiveBatch, which takes its colour and clipping
 * before the geometry and is sent by Flush. Textured quads bypass the batch: they push render
 * states, bind through the surface cache, draw straight to the device and pop the states again.
 * Text is handed to the renderer's queue with the font of one of four slots, loaded on first use.
 * The clip rectangle is global state that shapes and text share, so code that narrows it must put
 * it back.
 */
#include "hud/g2d.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "gfx/GfxD3D.h"
#include "hud/animate.h"
#include "hud/g2d_batch.h"
#include "hud/horizon.h"
#include "hud/hud_host.h"
#include "platform/font.h"
#include "platform/fs.h"
#include "core/data_error.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "core/random.h"

namespace d3d = plat::d3d;

// 1 after g2d_begin and 0 after g2d_end. g2d_bevel_fill leaves it at 0, while g2d_gauge leaves it
// at 1, whatever it was before the call.
int G2dMode = 0;
// While this is 1, pointer() hides a marker whose position lies beyond its limits; at other values
// the marker shows at the limit.
int HudBlink = 0;

namespace {

constexpr int kBlendSrcAlpha = 4, kBlendInvSrcAlpha = 5, kBlendOne = 1, kBlendZero = 0;

// A batch in one palette colour, alpha 255.
void palette_batch(PrimitiveBatch& b, int colour, int clip, int alpha = 255) {
    b.SetPaletteColour(colour, alpha);
    b.SetClipping(clip);
}

// A batch for translucent filled shapes.
void blend_batch(PrimitiveBatch& b, uint32_t argb, float depth) {
    // Depth testing is off, so a translucent shape is not rejected by depth already in the buffer,
    // whatever depth it is given.
    b.SetColourValue(argb);
    b.SetBlend(kBlendSrcAlpha, kBlendInvSrcAlpha);
    b.SetDepthTest(0);
    b.SetDepth(depth);
}

}  // namespace

// Clears the bound texture and sets stage 0 to modulate, so a texture bound later is multiplied by
// the vertex colour. Without a renderer only the mode changes.
void g2d_begin() {
    G2dMode = 1;
    if (GfxD3D* r = hud_renderer()) {
        r->SetTexture(-1, 0);
        r->SetTextureStageState(0, static_cast<int>(d3d::TextureStageState::ColorOp), d3d::kTopModulate);
    }
}

// The surface cache must forget what it had bound because the texture is cleared behind its back
// here; otherwise a later bind of the same bitmap could be taken as already done.
void g2d_end() {
    G2dMode = 0;
    surface_cache_forget_bound();
    if (GfxD3D* r = hud_renderer()) r->SetTexture(-1, 0);
}

void g2d_clip_set(int left, int top, int right, int bottom) {
    ClipLeft = left, ClipTop = top, ClipRight = right, ClipBottom = bottom;
}

void g2d_clip_full() { g2d_clip_set(0, 0, hud_screen_width(), hud_screen_height()); }

// Returns the four edges by value, so a caller can narrow the clip and hand the copy to
// g2d_clip_restore afterwards, as g2d_text_palette_within does.
G2dClip g2d_clip_save() { return {ClipLeft, ClipTop, ClipRight, ClipBottom}; }
void g2d_clip_restore(const G2dClip& clip) { g2d_clip_set(clip.left, clip.top, clip.right, clip.bottom); }

// Returns false without a renderer or a name, or when the name cannot be resolved to a path that
// may be created; otherwise the result is that of the save itself.
bool screenshot_save(const char* file_name) {
    GfxD3D* r = hud_renderer();
    if (!r || !file_name) return false;
    const auto path = plat::fs_resolve_for_create(file_name);
    return path && r->SaveScreenShot(path->c_str());
}

void g2d_empty_hook(int, int, int, int, int, int) {}

// --- Untextured drawing ---

void g2d_line(int x0, int y0, int x1, int y1, int colour, int clip) {
    PrimitiveBatch b;
    palette_batch(b, colour, clip);
    b.AddLine(x0, y0, x1, y1);
    b.Flush();
}

void g2d_line_rgb(int x0, int y0, int x1, int y1, uint32_t argb, int clip) {
    PrimitiveBatch b;
    b.SetColourValue(argb);
    b.SetClipping(clip);
    b.AddLine(x0, y0, x1, y1);
    b.Flush();
}

// Passes clip 0, unlike g2d_hline, which passes 1: the caller has to keep the point on the screen.
void g2d_pixel(int x, int y, int colour) {
    PrimitiveBatch b;
    palette_batch(b, colour, 0);
    b.AddPoint(x, y);
    b.Flush();
}

void g2d_hline(int x0, int x1, int y, int colour) {
    PrimitiveBatch b;
    palette_batch(b, colour, 1);
    b.AddHLine(x0, x1, y);
    b.Flush();
}

void g2d_rect(int left, int top, int right, int bottom, int colour, int clip) {
    PrimitiveBatch b;
    palette_batch(b, colour, clip);
    b.AddHLine(left, right, top);
    b.AddHLine(left, right + 1, bottom);
    b.AddLine(left, top, left, bottom);
    b.AddLine(right, top, right, bottom);
    b.Flush();
}

void g2d_brackets(int left, int top, int right, int bottom, int colour, int clip) {
    // The tick is a 32nd of the width and at least 1: a box 320 wide gets ticks of 10, one 20 wide
    // gets 1 instead of 0.
    const int tick = std::max((right - left) >> 5, 1);
    PrimitiveBatch b;
    palette_batch(b, colour, clip);
    b.AddLine(left, top, left, bottom);
    b.AddLine(right, top, right, bottom);
    b.AddHLine(left, left + tick, top);
    b.AddHLine(left, left + tick, bottom);
    b.AddHLine(right - tick, right, top);
    b.AddHLine(right - tick, right, bottom);
    b.Flush();
}

// Fills the shape row by row, the inset shrinking over the first bevel rows and growing again near
// the bottom. With top 0, bottom 9 and bevel 2, rows 0, 1 and 2 are inset by 2, 1 and 0, and rows
// 7, 8 and 9 by 1, 2 and 3. It leaves 2D mode and does not enter it again.
void g2d_bevel_fill(int left, int top, int right, int bottom, int bevel, uint32_t argb) {
    g2d_end();
    PrimitiveBatch b;
    b.SetColourValue(argb);
    int inset = bevel;
    for (int y = top; y <= bottom; ++y) {
        // The second condition keeps the inset from growing while the top bevel is still shrinking
        // it, which matters when the shape is lower than two bevels.
        if (y >= bottom - bevel && y > top + bevel) ++inset;
        b.AddHLine(left + inset, right - inset, y);
        if (y < top + bevel) --inset;
    }
    b.Flush();
}

// The horizontal edges come first here (left, right, top, bottom), unlike g2d_rect and
// g2d_rect_fill. The two triangles share the diagonal from top left to bottom right.
void g2d_rect_blend(int left, int right, int top, int bottom, uint32_t argb) {
    PrimitiveBatch b;
    blend_batch(b, argb, 0.999999f);
    b.AddTriangle(left, top, right, top, right, bottom);
    b.AddTriangle(left, top, right, bottom, left, bottom);
    b.Flush();
}

// Points are stored as {y, x, z}, so the indices are swapped when they are passed on. The z of p0
// alone picks the depth of the whole triangle: above 6 it goes to the far end, otherwise near the
// front.
void g2d_triangle(uint32_t argb, const int p0[3], const int p1[3], const int p2[3]) {
    PrimitiveBatch b;
    blend_batch(b, argb, p0[2] > 6 ? 0.999999f : 0.01f);
    b.AddTriangle(p2[1], p2[0], p1[1], p1[0], p0[1], p0[0]);
    b.Flush();
}

// Splits the quad along the diagonal p0 to p2, so the corners must run in order around a convex
// shape. Both halves start at p0 and so get the same depth.
void g2d_quad(uint32_t argb, const int p0[3], const int p1[3], const int p2[3], const int p3[3]) {
    g2d_triangle(argb, p0, p1, p2);
    g2d_triangle(argb, p0, p2, p3);
}

// A fan around p0: the points must follow the outline in order, and the outline must be visible
// from p0 throughout. Neighbouring triangles share an edge, so a translucent colour does not
// overlap itself.
void g2d_fan5(uint32_t argb, const int p0[3], const int p1[3], const int p2[3], const int p3[3], const int p4[3]) {
    g2d_triangle(argb, p0, p1, p2);
    g2d_triangle(argb, p0, p2, p3);
    g2d_triangle(argb, p0, p3, p4);
}

// Takes two opposite corners in any order, both inclusive. The far edges are moved out by 1 to
// cover the last pixel: x from 10 to 12 becomes edges 10 and 13, three pixels wide.
void g2d_rect_fill(int x0, int y0, int x1, int y1, uint32_t argb, int clip) {
    int xmin = std::min(x0, x1), xmax = std::max(x0, x1), ymin = std::min(y0, y1), ymax = std::max(y0, y1);
    if (clip) {
        // A rectangle wholly outside must leave here, since clamping it to the clip would turn its
        // edges around instead of making it empty.
        if (xmax < ClipLeft || xmin > ClipRight || ymax < ClipTop || ymin > ClipBottom) return;
        xmin = std::max(xmin, ClipLeft), xmax = std::min(xmax, ClipRight);
        ymin = std::max(ymin, ClipTop), ymax = std::min(ymax, ClipBottom);
    }
    const int a[3] = {ymin, xmin, 0}, b[3] = {ymax + 1, xmin, 0}, c[3] = {ymax + 1, xmax + 1, 0},
              d[3] = {ymin, xmax + 1, 0};
    // Repeating the first corner as the fifth point makes the fan's last triangle empty, so two
    // triangles fill the rectangle.
    g2d_fan5(argb, a, b, c, d, a);
}

namespace {

// Pointers: a triangle of n = size x width / 640 lines; a position beyond its limits blinks at
// the limit. vertical: lines run along y (left and right pointers).
void pointer(int x, int y, int lo, int hi, int colour, int size, bool vertical, int dir) {
    // Refers to the local copy of the coordinate that the limits apply to, so the clamp below
    // moves the pointer itself. std::clamp needs lo not above hi.
    int& along = vertical ? y : x;
    if (along < lo || along > hi) {
        if (HudBlink == 1) return;
        along = std::clamp(along, lo, hi);
    }
    // Scales with the screen width: size 5 gives 5 lines at 640 and 10 at 1280.
    const int n = size * hud_screen_width() / 640;
    PrimitiveBatch b;
    palette_batch(b, colour, 0);
    // Line i lies i pixels from the tip and reaches i to both sides, so the triangle widens away
    // from (x, y). dir picks the side: with 1 the body lies below or to the right, so the tip
    // points up or left.
    for (int i = 0; i < n; ++i) {
        if (vertical) b.AddLine(x + dir * i, y - i, x + dir * i, y + i);
        else b.AddHLine(x - i, x + i, y + dir * i);
    }
    b.Flush();
}

}  // namespace

void g2d_pointer_up(int x, int y, int minX, int maxX, int colour, int size) { pointer(x, y, minX, maxX, colour, size, false, 1); }
void g2d_pointer_down(int x, int y, int minX, int maxX, int colour, int size) { pointer(x, y, minX, maxX, colour, size, false, -1); }
void g2d_pointer_left(int x, int y, int minY, int maxY, int colour, int size) { pointer(x, y, minY, maxY, colour, size, true, 1); }
void g2d_pointer_right(int x, int y, int minY, int maxY, int colour, int size) { pointer(x, y, minY, maxY, colour, size, true, -1); }

namespace {

// Walks one eighth of the circle with an integer error term d and mirrors it. i counts up from 0
// while r falls from the radius, until they meet or pass. Radius 0 gives a single point or row,
// and a negative radius draws nothing.
void midpoint_circle(int cx, int cy, int radius, int colour, int alpha, bool filled) {
    PrimitiveBatch b;
    palette_batch(b, colour, 1, alpha);
    int i = 0, r = radius, d = 3 - 2 * radius;
    while (r >= i) {
        if (filled) {
            b.AddHLine(cx - r, cx + r, cy - i);
            // Row cy is its own mirror image, so at i = 0 it is added once.
            if (i != 0) b.AddHLine(cx - r, cx + r, cy + i);
        } else {
            b.AddPoint(cx - i, cy + r), b.AddPoint(cx - i, cy - r), b.AddPoint(cx - r, cy + i), b.AddPoint(cx - r, cy - i);
            b.AddPoint(cx + i, cy + r), b.AddPoint(cx + i, cy - r), b.AddPoint(cx + r, cy + i), b.AddPoint(cx + r, cy - i);
        }
        if (i == r) break;
        if (d < 0) {
            d += 4 * i + 6;
        } else {
            // Rows at distance r are added just before r drops, when i has reached its widest for
            // them. Thus no row is added twice: radius 3 gives half-widths 3, 3, 2 and 1 for rows
            // 0, 1, 2 and 3 from the centre.
            if (filled) {
                b.AddHLine(cx - i, cx + i, cy + r);
                b.AddHLine(cx - i, cx + i, cy - r);
            }
            d += 4 * (i - r) + 10;
            --r;
        }
        ++i;
    }
    b.Flush();
}

}  // namespace

void g2d_disc(int cx, int cy, int radius, int colour, int alpha) { midpoint_circle(cx, cy, radius, colour, alpha, true); }
void g2d_circle(int cx, int cy, int radius, int colour, int alpha) { midpoint_circle(cx, cy, radius, colour, alpha, false); }

// Scatters points along rows from a table of bit patterns, in random runs that alternate between
// drawn and skipped. The alternation carries over from one row to the next, so a row may begin
// with a gap.
void g2d_noise(int x0, int y0, int x1, int y1, int row_mask) {
    // x1 is also the modulus for the run lengths below, so it must be above zero, not merely right
    // of x0.
    if (x1 <= 0 || x1 <= x0) return;
    PrimitiveBatch b;
    palette_batch(b, 255, 0);
    int word = kvl::rand() % kNoiseWordCount;
    uint32_t mask = 1;
    bool drawing = true;
    for (int y = y0; y < y1; ++y) {
        // A row is drawn when none of the masked random bits is set: row_mask 0 draws every row, 1
        // about half of them and 3 about a quarter.
        if ((kvl::rand() & row_mask) != 0) continue;
        for (int x = x0; x < x1;) {
            int run = kvl::rand() % x1;
            // Cuts the run at the right edge, so no point reaches x1.
            if (x + run > x1) run = x1 - x;
            if (drawing)
                for (int k = 0; k < run; ++k) {
                    if (noise_words[word] & mask) b.AddPoint(x + k, y);
                    mask <<= 1;
                    // The table is read 16 bits a word, lowest bit first, wrapping from the last
                    // word to the first. Skipped runs use up no bits.
                    if (mask > 0x8000) {
                        mask = 1;
                        word = (word + 1) % kNoiseWordCount;
                    }
                }
            x += run;
            drawing = !drawing;
        }
    }
    b.Flush();
}

// --- Gauges ---

namespace {

// Two ramps of 21 colours, one for each 5 percent from 0 to 100, filled by gauge_ramp on its first
// call.
uint32_t g_ramps[2][21];

// Swaps red and blue and drops alpha, for the text colours: 0xFF112233 becomes 0x00332211.
uint32_t argb_to_colorref(uint32_t argb) { return (argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16; }

}  // namespace

// Ramp 0 keeps blue at 255 while alpha, red and green rise together from 64 to 231. Ramp 1 is
// opaque and runs from red (192, 16, 16) through yellow (240, 240, 16) at step 10 to green (37,
// 240, 16). Any nonzero ramp picks the second. The returned table is shared and stays valid.
const uint32_t* gauge_ramp(int ramp) {
    // The first entry is never 0 once built, since its blue is 255, so it serves as the mark for
    // tables not yet filled.
    if (g_ramps[0][0] == 0) {
        for (int i = 0; i < 21; ++i) {
            const uint32_t v = static_cast<uint32_t>(64 + 176 * i / 21);
            g_ramps[0][i] = v << 24 | v << 16 | v << 8 | 0xFF;
            uint32_t r = 0, g = 0;
            if (i < 10) {
                r = static_cast<uint32_t>(192 + 48 * i / 10), g = static_cast<uint32_t>(16 + 224 * i / 10);
            } else {
                r = static_cast<uint32_t>(240 + (-224 * (i - 10)) / 11), g = 240;
            }
            g_ramps[1][i] = 0xFF000000u | r << 16 | g << 8 | 16;
        }
    }
    return g_ramps[ramp ? 1 : 0];
}

// Draws a scale growing from xZero towards xFull, which lies to its left, with a mark each 5
// percent up to value and number written at the end. value is a percentage and places the marks;
// number is only the text. A negative value draws no marks but still writes the text.
void g2d_gauge(int xZero, int y0, int xFull, int y1, int value, int number, int ramp, int dense) {
    g2d_end();
    const uint32_t* colours = gauge_ramp(ramp);
    PrimitiveBatch b;
    b.SetDepthTest(0);
    b.SetDepth(0.0f);
    // Both ends count: xZero 200 and xFull 101 give L = 100, so 50 percent falls at x = 150.
    const int L = xZero - xFull + 1;
    // Half the mark's length plus one pixel, signed so that it runs from y0 towards y1: y0 10 and
    // y1 20 give 6, the reverse gives -6.
    const int half = (y1 - y0) / 2 + (y0 < y1 ? 1 : -1);
    for (int p = 0, step = 0; p <= 100 && p <= value; p += 5, ++step) {
        const int x = xZero - L * p / 100;
        // The colour changes within one batch and applies to the lines added after it, which is
        // how the marks follow the ramp.
        b.SetColourValue(colours[p / 5]);
        if (step % 2 == 0) {
            if (dense || p == 0 || p == 100) b.AddLine(x, y0, x, y1);
            else b.AddLine(x, y0, x, y0 + half);
            // The marks at 0 and 100 are doubled on their inner side, so the ends of the scale
            // stand out.
            if (p == 0) b.AddLine(x - 1, y0, x - 1, y1);
            if (p == 100) b.AddLine(x + 1, y0, x + 1, y1);
        } else if (dense) {
            b.AddLine(x, y0, x, y0 + half);
        }
        // The base line reaches two marks ahead but stops at value, so its last piece ends at the
        // exact percentage: for value 7 the pieces from 0 and from 5 both end at 7.
        b.AddLine(x, y0, xZero - L * std::min(value, p + 10) / 100, y0);
    }
    b.Flush();
    const std::string text = std::to_string(number);
    // The clamp protects only the colour lookup, where 100 gives the last index, 20. The text
    // position uses value as it is, so it moves on past the end of the scale above 100.
    const int v = std::clamp(value, 0, 100);
    g2d_text(text.c_str(), xZero + 4 * hud_screen_width() / 640 - L * value / 100, std::min(y0, y1), 0, 2,
             argb_to_colorref(colours[20 * v / 100]), 0x010101);
    g2d_begin();
}

// The upright form of g2d_gauge, with 0 at yZero and 100 above it at yFull. The marks at odd steps
// are always drawn, at half length, and the 2D mode is left untouched.
void g2d_gauge_vertical(int x0, int yZero, int x1, int yFull, int value, int number, int ramp) {
    const uint32_t* colours = gauge_ramp(ramp);
    PrimitiveBatch b;
    b.SetDepthTest(0);
    b.SetDepth(0.0f);
    const int L = yZero - yFull + 1;
    const int half = (x1 - x0) / 2 + (x0 < x1 ? 1 : -1);
    for (int p = 0, step = 0; p <= 100 && p <= value; p += 5, ++step) {
        const int y = yZero - L * p / 100;
        b.SetColourValue(colours[p / 5]);
        if (step % 2 == 0) {
            b.AddLine(x0, y, x1, y);
            if (p == 0) b.AddLine(x0, y - 1, x1, y - 1);
            if (p == 100) b.AddLine(x0, y + 1, x1, y + 1);
        } else {
            b.AddLine(x0, y, x0 + half, y);
        }
        b.AddLine(x0, y, x0, yZero - L * std::min(value, p + 10) / 100);
    }
    b.Flush();
    const std::string text = std::to_string(number);
    const int v = std::clamp(value, 0, 100);
    // The text stands at the x1 end of the marks; its flags gain bit 4 when the marks run
    // leftwards from x0.
    g2d_text(text.c_str(), x1, yZero - L * value / 100, x0 < x1 ? 1 : 5, 2, argb_to_colorref(colours[20 * v / 100]),
             0x010101);
}

// --- Textured drawing ---

namespace {

// The layout must match the vertex format passed to DrawPrimitive: position with rhw, colour, one
// pair of texture coordinates. An rhw of 1 marks positions that are already in screen pixels.
struct TexVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(TexVertex) == 28);

// Binds the bitmap (one retry after a dropped cache), then draws one quad as two triangles.
void textured_quad(GfxD3D& r, Bitmap* bitmap, float l, float t, float rt, float bt, float u0, float v0, float u1,
                   float v1, uint32_t argb) {
    if (!surface_cache_bind(bitmap, &FullAmbientMaterial) && !surface_cache_bind(bitmap, &FullAmbientMaterial)) return;
    const TexVertex tl{l, t, 0.01f, 1, argb, u0, v0}, tr{rt, t, 0.01f, 1, argb, u1, v0}, br{rt, bt, 0.01f, 1, argb, u1, v1},
        bl{l, bt, 0.01f, 1, argb, u0, v1};
    const TexVertex quad[6] = {tl, tr, br, tl, br, bl};
    // The draw goes straight to the device, not through GfxD3D, so the pushed states are applied
    // right before it.
    r.ApplyStates();
    r.pd3dDevice->DrawPrimitive(d3d::PrimitiveType::TriangleList, d3d::kFvfXyzRhw | d3d::kFvfDiffuse | d3d::kFvfTex1,
                                quad, 6, d3d::kLockWait);
}

// Must be paired with pop_textured_states, which pops the same five states in reverse order. Blend
// 0 switches blending off, and the two factors then have no effect.
void push_textured_states(GfxD3D& r, int src, int dest, int blend) {
    r.PushState(RS_SRCBLEND, src);
    r.PushState(RS_DESTBLEND, dest);
    r.PushState(RS_ALPHABLENDENABLE, blend != 0);
    r.PushState(RS_ZENABLE, 0);
    r.PushState(RS_CULLMODE, 0);
}

void pop_textured_states(GfxD3D& r) {
    r.PopState(RS_CULLMODE);
    r.PopState(RS_ZENABLE);
    r.PopState(RS_ALPHABLENDENABLE);
    r.PopState(RS_DESTBLEND);
    r.PopState(RS_SRCBLEND);
}

}  // namespace

// right and bottom are inclusive. Blend 2 is ordinary alpha blending and any other nonzero value
// adds to the picture, which differs from the numbering of g2d_quad_textured. The texture is
// sampled from one texel inside its left and top edges.
void g2d_bitmap(int top, int bottom, int left, int right, Bitmap* bitmap, int blend, uint32_t argb) {
    GfxD3D* r = hud_renderer();
    if (!r || !r->pd3dDevice || !bitmap) return;
    push_textured_states(*r, kBlendSrcAlpha, blend == 2 ? kBlendInvSrcAlpha : kBlendOne, blend);
    r->BeginScene();
    auto draw = [&](Bitmap* b, float l, float t, float rt, float bt) {
        textured_quad(*r, b, l, t, rt, bt, 1.0f / static_cast<float>(b->width), 1.0f / static_cast<float>(b->height), 1, 1, argb);
    };
    if (bitmap->tileCount == 0) {
        draw(bitmap, static_cast<float>(left), static_cast<float>(top), static_cast<float>(right + 1), static_cast<float>(bottom + 1));
    } else {
        // Tiles lie row by row: with 4 across, tile 5 is column 1 of row 1. They are drawn at
        // their own size from left and top, so right and bottom do not scale a tiled bitmap.
        for (int k = 0; k < bitmap->tileCount; ++k) {
            Bitmap* t = bitmap->tiles[k];
            const int x = left + (k % bitmap->tilesAcross) * t->width, y = top + (k / bitmap->tilesAcross) * t->height;
            draw(t, static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + t->width), static_cast<float>(y + t->height));
        }
    }
    r->EndScene();
    pop_textured_states(*r);
}

// Texture edges are given in texels and become fractions of the bitmap, shifted by one texel. Here
// right and bottom are used as the edges themselves, without the extra pixel of g2d_bitmap, and no
// scene is opened.
void g2d_quad_textured(int top, int bottom, int left, int right, Bitmap* bitmap, int vTop, int vBottom, int uLeft,
                       int uRight, int blend, uint32_t argb) {
    GfxD3D* r = hud_renderer();
    if (!r || !r->pd3dDevice || !bitmap || blend < 0 || blend > 3 || bitmap->width < 1 || bitmap->height < 1) return;
    // Indexed by blend: 1 adds to the picture, 2 replaces it with the source scaled by its alpha,
    // 3 is ordinary alpha blending. With 0 blending is off, so that entry has no effect.
    const int dest[4] = {kBlendOne, kBlendOne, kBlendZero, kBlendInvSrcAlpha};
    push_textured_states(*r, kBlendSrcAlpha, dest[blend], blend);
    const float w = static_cast<float>(bitmap->width), h = static_cast<float>(bitmap->height);
    textured_quad(*r, bitmap, static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                  static_cast<float>(bottom), static_cast<float>(uLeft + 1) / w, static_cast<float>(vTop + 1) / h,
                  static_cast<float>(uRight + 1) / w, static_cast<float>(vBottom + 1) / h, argb);
    pop_textured_states(*r);
}

// Frames are counted from 0, left to right and then down. In a bitmap 256 wide with cells of 32,
// frame 10 is column 2 of row 1.
void g2d_sprite_frame(int left, int top, int right, int bottom, uint32_t argb, int frame, int cellWidth, int cellHeight,
                      int vTop, int vBottom, Bitmap* bitmap) {
    if (!bitmap || cellWidth < 1) return;
    const int columns = bitmap->width / cellWidth;
    if (columns < 1) return;
    const int column = frame % columns, row = frame / columns;
    // The columns are drawn in from the cell's edges to keep neighbouring frames out: for the cell
    // at 64 to 95 this passes 65 and 94, which g2d_quad_textured shifts to 66 and 95.
    g2d_quad_textured(top, bottom, left, right, bitmap, vTop + row * cellHeight, vBottom + row * cellHeight,
                      column * cellWidth + 1, column * cellWidth + cellWidth - 2, 3, argb);
}

// Cuts the bitmap into square tiles that share its pixels, so the tiles must not be used after
// those pixels are freed. The same pointer comes back whether or not it was tiled; a refusal shows
// in the log.
Bitmap* bitmap_tile(Bitmap* bitmap, int size) {
    if (!bitmap) return nullptr;
    // The width must divide evenly because a tile's rows point into the parent's rows and would
    // run past their end. The height need not, as the bottom row can be repeated.
    if (size < 1 || bitmap->width % size != 0 || bitmap->height < 1 || bitmap->rows.empty() || !bitmap->rows[0]) {
        game_log_printf("bitmap %s not tiled: %dx%d does not divide into tiles of %d\n", bitmap->name.c_str(),
                        bitmap->width, bitmap->height, size);
        return bitmap;
    }
    const int across = bitmap->width / size, down = (bitmap->height + size - 1) / size;
    // Tiling again deletes the earlier tiles, so pointers to them must not be kept.
    for (Bitmap* t : bitmap->tiles) delete t;
    bitmap->tiles.clear();
    bitmap->tileCount = across * down;
    bitmap->tilesAcross = across;
    bitmap->tilesDown = down;
    const int bpp = bitmap->bytes_per_pixel();
    for (int k = 0; k < bitmap->tileCount; ++k) {
        const std::string name = bitmap->name + ":" + std::to_string(k);
        Bitmap* t = bitmap_create(size, size, name.c_str(), bitmap->flags, 1);
        const int tr = k / across, tc = k % across;
        for (int r = 0; r < size; ++r) {
            // Rows below the picture repeat its last row. At height 300 and size 256, the second
            // row of tiles holds rows 256 to 299, and its remaining rows all point to row 299.
            const int src = std::min(tr * size + r, bitmap->height - 1);
            t->rows[r] = bitmap->rows[src] + static_cast<size_t>(tc) * size * bpp;
        }
        bitmap->tiles.push_back(t);
    }
    return bitmap;
}

// Makes a resized copy by picking the nearest source pixels without blending, then frees the
// source. The caller must go on with the returned pointer and drop the old one. Tiles are not
// carried over.
Bitmap* bitmap_scale(int width, int height, Bitmap* bitmap) {
    if (!bitmap) return nullptr;
    width = std::clamp(width, 1, 2048);
    height = std::max(height, 1);
    Bitmap* out = bitmap_create(width, height, bitmap->name.c_str(), bitmap->flags, 0);
    const int bpp = bitmap->bytes_per_pixel();
    if (bitmap->width > 0 && bitmap->height > 0)
        for (int y = 0; y < height; ++y) {
            // Picks the source row in proportion: from height 4 to 2, row 1 is taken from row 2. A
            // missing source row is skipped, leaving the output row as it was created.
            const uint8_t* src = bitmap->rows[muldiv_saturate(y, bitmap->height, height)];
            if (!src) continue;
            for (int x = 0; x < width; ++x)
                std::copy_n(src + static_cast<size_t>(muldiv_saturate(x, bitmap->width, width)) * bpp, bpp,
                            out->rows[y] + static_cast<size_t>(x) * bpp);
        }
    bitmap_free(bitmap);
    return out;
}

// --- Text ---

namespace {

// font owns the loaded font and info.handle is a plain pointer to it, so the two have to be set
// and cleared together.
struct FontSlot {
    HudFontSlot info;
    std::unique_ptr<plat::Font> font;
};

FontSlot g_fonts[4] = {
    {{"MICROGBE.TTF", "MicrogrammaDBolExt", 18, 6, nullptr, false}, nullptr},
    {{"MICROGBE.TTF", "MicrogrammaDBolExt", 18, 6, nullptr, false}, nullptr},
    {{"ARIALBD.TTF", "Arial", 12, 4, nullptr, false}, nullptr},
    {{"ARIALBD.TTF", "Arial", 18, 6, nullptr, false}, nullptr},
};
// Counts load attempts, failed ones included; fonts_free does not set it back.
int g_files_added = 0;

// Clearing created as well lets font_slot load the font again on the next use.
void fonts_free() {
    for (auto& s : g_fonts) {
        s.font.reset();
        s.info.handle = nullptr;
        s.info.created = false;
    }
}

}  // namespace

// Wraps the slot to 0..3 and loads nothing, so the handle is null until the slot has been used for
// text or measuring.
const HudFontSlot& g2d_font_slot(int slot) { return g_fonts[slot & 3].info; }
int g2d_font_files_added() { return g_files_added; }

namespace {

// The slot, its font made on first use. The font file is taken from the game folder; a missing
// file leaves the slot without a font and the text is drawn in the target's own.
FontSlot& font_slot(int slot) {
    FontSlot& s = g_fonts[slot];
    if (!s.info.created) {
        ++g_files_added;
        std::string error;
        s.font = plat::Font::load_cell(s.info.file, s.info.height, s.info.width, &error);
        if (!s.font) {
            // The font's reason may name the file already: it is named once.
            const std::string named = std::string(s.info.file) + ": ";
            if (error.rfind(named, 0) == 0) error.erase(0, named.size());
            file_refusal_report(s.info.file, error);
        }
        s.info.handle = s.font.get();
        // Set even when loading failed, so a missing file is reported once and not again with
        // every text drawn.
        s.info.created = true;
    }
    return s;
}

}  // namespace

namespace {
bool TextShadow = false;
}

// Returns the previous setting, so a caller can switch the shadow for a few texts and then put it
// back.
bool g2d_text_shadow(bool on) {
    const bool was = TextShadow;
    TextShadow = on;
    return was;
}

// The clip edges are passed along with the text, which lets g2d_text_palette_within restore the
// clip straight after the call. Flag 0x100 leaves out the shadow.
void g2d_text(const char* text, int x, int y, int flags, int slot, uint32_t foreground, uint32_t background) {
    if (!text || slot < 0 || slot > 3) return;
    FontSlot& s = font_slot(slot);
    GfxD3D* r = hud_renderer();
    if (!r) return;
    // Slots 0 and 1 get an extra flag here and a third argument of 1 when g2d_text_width measures
    // them, so the two places should change together.
    const int queued = flags | (slot < 2 ? 0x200 : 0);
    r->QueueText(text, x, y, foreground, s.info.handle, queued, true, ClipLeft, ClipTop, ClipRight, ClipBottom, background);
    // The queue is drawn from its end: the shadow, queued after its text, lies under it.
    if (TextShadow && !(flags & 0x100))
        r->QueueText(text, x + 1, y + 1, kTextShadowColour, s.info.handle, queued, true, ClipLeft, ClipTop, ClipRight,
                     ClipBottom, background);
}

uint32_t palette_colorref(int index) {
    const uint32_t argb = palette_argb(index);
    return argb_to_colorref(argb);
}

// Packs two palette indices: the low byte is the foreground and bits 16 to 23 the background, so
// 0x00120005 means 5 on 18. Background 0 stands for the fixed near-black 0x010101, not for palette
// entry 0.
void g2d_text_palette(const char* text, int x, int y, int flags, int slot, uint32_t colours) {
    const int bg = static_cast<int>(colours >> 16 & 0xFF);
    g2d_text(text, x, y, flags, slot, palette_colorref(static_cast<int>(colours & 0xFF)),
             bg == 0 ? 0x010101u : palette_colorref(bg));
}

int g2d_text_width(const char* text, int slot) {
    const std::string s = text ? text : "";
    GfxD3D* r = hud_renderer();
    d3d::TextContext* dc = nullptr;
    // Without a drawing target to measure on, the width is estimated at 10 pixels a character.
    if (!r || !r->pddsTarget || d3d::failed(r->pddsTarget->GetTextContext(&dc)) || !dc)
        return 10 * static_cast<int>(s.size());
    const bool slotted = slot >= 0 && slot <= 3;
    const void* font = slotted ? font_slot(slot).info.handle : nullptr;
    const int w = dc->Extent(font, s, slotted && slot < 2 ? 1 : 0);
    // The context is borrowed from the target and has to be given back after measuring.
    dc->Release();
    return w;
}

// Places text between two inclusive edges: flag 8 centres it, flag 4 sets it to the right, and 8
// wins if both are given. From 100 to 199, a text 40 wide starts at 130 centred or 160 at the
// right. Text too wide for the space starts at left and is cut off at the right.
void g2d_text_palette_within(const char* text, int left, int right, int y, int flags, int slot, uint32_t colours) {
    if (!text || right < left) return;
    const int width = g2d_text_width(text, slot);
    int x = left;
    const int vertical = flags & 3;
    if (width <= right - left + 1) {
        if (flags & 8) x = (left + right + 1 - width) / 2;
        else if (flags & 4) x = right + 1 - width;
    }
    const G2dClip saved = g2d_clip_save();
    // The text clip's right edge is exclusive.
    g2d_clip_set(std::max(saved.left, left), saved.top, std::min(saved.right, right + 1), saved.bottom);
    // The horizontal flags are already worked into x and are dropped here, so the position is not
    // adjusted a second time.
    g2d_text_palette(text, x, y, vertical | (flags & 0x100), slot, colours);
    g2d_clip_restore(saved);
}

// Uses the loaded font's ascent and descent, or the slot's nominal height when its file could not
// be loaded. It may load the font; a slot outside 0..3 gives 0.
int g2d_text_height(int slot) {
    if (slot < 0 || slot > 3) return 0;
    const FontSlot& s = font_slot(slot);
    return s.font ? s.font->ascent() + s.font->descent() : s.info.height;
}

void g2d_shutdown() {
    backdrop_free();
    g2d_surface_cache_free();
    fonts_free();
}
