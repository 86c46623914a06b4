/*
 * Collects screen-space points, lines and triangles and sends each run of equal primitives to the
 * device in one call. An Add method fills the batch's scratch vertices and hands them to Emit,
 * which copies them into the shared BatchBuffer. Draw sends the queue under the alpha, blend and
 * depth settings held at that moment, so SetColourValue, SetPaletteColour and SetDepthTest draw
 * queued vertices before changing them. The clip rectangle and the results of line_clip are
 * globals shared by all batches.
 */
#include "hud/g2d_batch.h"

#include <utility>

#include "gfx/GfxD3D.h"
#include "hud/hud_host.h"
#include "core/mathlib.h"
#include "core/palette.h"

namespace d3d = plat::d3d;

ScreenVertex BatchBuffer[kBatchBufferSize];
int32_t ClipLeft = 0, ClipRight = 640, ClipTop = 0, ClipBottom = 480;
// Results of the latest line_clip call. The next call overwrites them, so callers copy them out at
// once.
int32_t LineClipX0, LineClipY0, LineClipX1, LineClipY1;

namespace {

// One bit per edge the point lies beyond: 8 left, 4 right, 2 above, 1 below. A point exactly on an
// edge counts as inside.
int outcode(int32_t x, int32_t y) {
    int c = 0;
    if (x < ClipLeft) c |= 8;
    else if (x > ClipRight) c |= 4;
    if (y < ClipTop) c |= 2;
    else if (y > ClipBottom) c |= 1;
    return c;
}

}  // namespace

int line_clip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    LineClipX0 = x0, LineClipY0 = y0, LineClipX1 = x1, LineClipY1 = y1;
    for (;;) {
        int c0 = outcode(LineClipX0, LineClipY0);
        int c1 = outcode(LineClipX1, LineClipY1);
        // A shared bit means both ends lie beyond the same edge, so no part of the segment can be
        // inside.
        if (c0 & c1) return 1;
        if ((c0 | c1) == 0) return 0;
        // From here end 0 is the outside one. The swap is not undone, so the results may come back
        // in reverse order.
        if (c0 == 0) {
            std::swap(LineClipX0, LineClipX1);
            std::swap(LineClipY0, LineClipY1);
            std::swap(c0, c1);
        }
        // The divisor used below cannot be 0: the other end is not beyond the same edge. With a
        // 640 x 480 clip, (600,100)-(700,200) is swapped, and its outside end moves from (700,200)
        // to (640,140).
        const int32_t dx = LineClipX1 - LineClipX0, dy = LineClipY1 - LineClipY0;
        if (c0 & 1) {
            LineClipX0 += muldiv_saturate(dx, ClipBottom - LineClipY0, dy);
            LineClipY0 = ClipBottom;
        } else if (c0 & 2) {
            LineClipX0 += muldiv_saturate(dx, ClipTop - LineClipY0, dy);
            LineClipY0 = ClipTop;
        } else if (c0 & 4) {
            LineClipY0 += muldiv_saturate(dy, ClipRight - LineClipX0, dx);
            LineClipX0 = ClipRight;
        } else {
            LineClipY0 += muldiv_saturate(dy, ClipLeft - LineClipX0, dx);
            LineClipX0 = ClipLeft;
        }
    }
}

PrimitiveBatch::PrimitiveBatch() {
    for (auto& v : vertices) v.z = 0.01f;
}

void PrimitiveBatch::SetColour(int red, int green, int blue, int a) {
    const uint32_t c = uint32_t(a & 0xFF) << 24 | uint32_t(red & 0xFF) << 16 | uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF);
    for (auto& v : vertices) v.colour = c;
    alpha = a;
}

void PrimitiveBatch::SetColourValue(uint32_t argb) {
    // Draw decides on blending from alpha, so the queue must go out before alpha changes.
    Flush();
    alpha = static_cast<int>(argb >> 24);
    for (auto& v : vertices) v.colour = argb;
}

void PrimitiveBatch::SetPaletteColour(int index, int a) {
    Flush();
    alpha = a;
    const uint32_t c = palette_argb(index, static_cast<uint32_t>(a));
    for (auto& v : vertices) v.colour = c;
}

void PrimitiveBatch::SetDepthTest(int flag) {
    if (flag != depthTest && count > 0) Draw();
    depthTest = flag;
}

void PrimitiveBatch::SetDepth(float z) {
    for (auto& v : vertices) v.z = z;
}

void PrimitiveBatch::AddPoint(int x, int y) {
    if (clipping) {
        if (x < ClipLeft || x > ClipRight - 1 || y < ClipTop || y > ClipBottom - 1) return;
    } else if (x < 0 || x > hud_screen_width() - 1 || y < 0 || y > hud_screen_height() - 1) {
        return;
    }
    vertices[0].x = static_cast<float>(x);
    vertices[0].y = static_cast<float>(y);
    Emit(1);
}

void PrimitiveBatch::AddLine(int x0, int y0, int x1, int y1) {
    if (clipping) {
        if (line_clip(x0, y0, x1, y1)) return;
        x0 = LineClipX0, y0 = LineClipY0, x1 = LineClipX1, y1 = LineClipY1;
    }
    vertices[0].x = static_cast<float>(x0);
    vertices[0].y = static_cast<float>(y0);
    vertices[1].x = static_cast<float>(x1);
    vertices[1].y = static_cast<float>(y1);
    Emit(2);
}

void PrimitiveBatch::AddHLine(int x0, int x1, int y) {
    if (clipping) {
        if (y < ClipTop || y > ClipBottom) return;
        if (line_clip(x0, y, x1, y)) return;
        x0 = LineClipX0, x1 = LineClipX1;
        y = LineClipY0;
    }
    vertices[0].x = static_cast<float>(x0);
    vertices[0].y = static_cast<float>(y);
    vertices[1].x = static_cast<float>(x1);
    vertices[1].y = static_cast<float>(y);
    Emit(2);
}

// Corners go out unclipped, whatever the clipping flag says, and in the order given.
void PrimitiveBatch::AddTriangle(int x0, int y0, int x1, int y1, int x2, int y2) {
    vertices[0].x = static_cast<float>(x0), vertices[0].y = static_cast<float>(y0);
    vertices[1].x = static_cast<float>(x1), vertices[1].y = static_cast<float>(y1);
    vertices[2].x = static_cast<float>(x2), vertices[2].y = static_cast<float>(y2);
    Emit(3);
}

void PrimitiveBatch::Emit(int n) {
    // Flushes before kind changes, because Draw takes the primitive type from it. The >= leaves at
    // least one buffer slot unused: 127 lines fill 254 slots and the next one starts a new run.
    if (n != kind || count + n >= kBatchBufferSize) {
        Flush();
        kind = n;
    }
    for (int i = 0; i < n; ++i) BatchBuffer[count + i] = vertices[i];
    count += n;
}

void PrimitiveBatch::Draw() {
    if (count == 0) return;
    GfxD3D* r = hud_renderer();
    // Without a device the queue is dropped, so that the buffer can be filled again.
    if (!r || !r->pd3dDevice) {
        count = 0;
        return;
    }
    const bool blended = alpha != 255;
    if (blended) {
        r->PushState(RS_SRCBLEND, srcBlend);
        r->PushState(RS_DESTBLEND, destBlend);
        r->PushState(RS_ALPHABLENDENABLE, 1);
    }
    if (depthTest == 0) r->PushState(RS_ZENABLE, 0);
    const d3d::PrimitiveType type = kind == 1   ? d3d::PrimitiveType::PointList
                                    : kind == 2 ? d3d::PrimitiveType::LineList
                                                : d3d::PrimitiveType::TriangleList;
    r->ApplyStates();
    r->SetTexture(-1, 0);
    r->BeginScene();
    r->pd3dDevice->DrawPrimitive(type, d3d::kFvfXyzRhw | d3d::kFvfDiffuse, BatchBuffer, static_cast<uint32_t>(count),
                                 d3d::kLockWait);
    r->EndScene();
    count = 0;
    // Undoes only the pushes made above, in reverse order; depthTest and alpha have not changed in
    // between.
    if (depthTest == 0) r->PopState(RS_ZENABLE);
    if (blended) {
        r->PopState(RS_ALPHABLENDENABLE);
        r->PopState(RS_DESTBLEND);
        r->PopState(RS_SRCBLEND);
    }
}
