// The 2D primitive batch: screen-space points, lines or triangles of one colour state collected
// into one shared vertex buffer and sent to the device in one call per run of equal primitives.
// Vertices are pre-transformed pixels (x right, y down); integer coordinates are used as they are.
//
// Only one batch may hold queued vertices at a time (they share the buffer). Every user calls
// Flush before the batch goes out of scope.
#pragma once

#include <cstdint>

// One vertex as the device receives it (position, depth, 1/w, colour).
struct ScreenVertex {
    float x = 0, y = 0, z = 0.9999f, rhw = 1.0f;
    uint32_t colour = 0;
};
static_assert(sizeof(ScreenVertex) == 20);

constexpr int kBatchBufferSize = 256;
// The shared buffer of every batch.
extern ScreenVertex BatchBuffer[kBatchBufferSize];

// The 2D clip rectangle (set by g2d_clip_set / g2d_clip_full). Points are kept inside
// left..right-1, top..bottom-1; lines are clipped to left..right, top..bottom.
extern int32_t ClipLeft, ClipRight, ClipTop, ClipBottom;

// Cohen-Sutherland clip of a segment to the clip rectangle: 1 when it lies wholly outside, else
// 0 with the clipped end points in LineClipX0..LineClipY1 (possibly swapped).
int line_clip(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
extern int32_t LineClipX0, LineClipY0, LineClipX1, LineClipY1;

class PrimitiveBatch {
public:
    PrimitiveBatch();
    PrimitiveBatch(const PrimitiveBatch&) = delete;
    PrimitiveBatch& operator=(const PrimitiveBatch&) = delete;

    // Colour alpha << 24 | red << 16 | green << 8 | blue for the next primitives (queued ones
    // keep theirs).
    void SetColour(int red, int green, int blue, int alpha);
    // The same from 0xAARRGGBB; draws the queue first.
    void SetColourValue(uint32_t argb);
    // Entry `index` of the working palette (components x 4); draws the queue first.
    void SetPaletteColour(int index, int alpha);
    void SetClipping(int flag) { clipping = flag; }
    // Blend factors (renderer numbering) pushed while alpha is below 255.
    void SetBlend(int src, int dest) { srcBlend = src; destBlend = dest; }
    // 0: z-buffer off while drawing; a change draws the queue first.
    void SetDepthTest(int flag);
    void SetDepth(float z);

    void AddPoint(int x, int y);
    void AddLine(int x0, int y0, int x1, int y1);
    void AddHLine(int x0, int x1, int y);
    void AddTriangle(int x0, int y0, int x1, int y1, int x2, int y2);
    // Queues the first n scratch vertices (drawing the queue first on a kind change or when full).
    void Emit(int n);
    // Sends the queue to the device.
    void Draw();
    void Flush() {
        if (count > 0) Draw();
    }

    ScreenVertex vertices[3];
    int srcBlend = 4;
    int destBlend = 1;
    int clipping = 0;
    int alpha = 255;
    int depthTest = 1;
    int kind = -1;
    int count = 0;
};
