// GfxD3D: primitive drawing, the queued text drawn when the outermost scene ends, and screen shots.
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "gfx/GfxD3D.h"
#include "gfx/gfxdebug.h"
#include "platform/bytes.h"
#include "platform/file_open.h"
#include "platform/fs.h"
#include "platform/image/tga.h"

namespace d3d = plat::d3d;

// Draws primitives straight from the caller's arrays, queues text for later drawing and turns the
// render target into a TGA picture. The triangle, indexed, line and cube methods call ApplyStates
// and then hand their vertices to the device. Lines, boxes and axes end in DrawLines, and light
// flares go through DrawIndexed. QueueText appends to TextQueue, which lies outside the class and
// is therefore shared by every GfxD3D object; FlushText later empties it onto the target.
// SaveScreenShot has ScreenShotPicture build the whole picture in memory before it opens a file.
std::vector<TextItem> TextQueue;

namespace {

// The 24-byte vertex: position, diffuse colour, one texture-coordinate pair.
struct LVertex {
    // The field order is the memory layout the device reads: position at offset 0, colour at 12,
    // texture coordinates at 16.
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(LVertex) == 24);

d3d::PrimitiveType primitive(int type) { return static_cast<d3d::PrimitiveType>(type); }

// Guards the unchecked cast in primitive(); the indexed methods test it before they draw.
bool valid_primitive(int type) { return type >= 1 && type <= 6; }

// A Windows colour reference 0x00BBGGRR as an opaque 0xAARRGGBB colour.
uint32_t colorref_to_argb(uint32_t c) {
    // Swaps red and blue, keeps green in place and replaces the top byte with full alpha:
    // 0x00112233 becomes 0xFF332211.
    return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

}  // namespace

// --- Primitives ---

void GfxD3D::DrawTriangle(const float p0[3], const float p1[3], const float p2[3], const float t0[2],
                          const float t1[2], const float t2[2]) {
    // This runs before the device test, so states are applied even when there is nothing to draw
    // on.
    ApplyStates();
    if (!pd3dDevice) return;
    // White leaves the texture's colour unchanged under the modulate operation that SetTexture
    // selects. The zero alpha byte is not multiplied in there, because SetTexture selects the
    // first alpha argument alone.
    const LVertex v[3] = {{p0[0], p0[1], p0[2], 0x00FFFFFF, t0[0], t0[1]},
                          {p1[0], p1[1], p1[2], 0x00FFFFFF, t1[0], t1[1]},
                          {p2[0], p2[1], p2[2], 0x00FFFFFF, t2[0], t2[1]}};
    pd3dDevice->DrawPrimitive(d3d::PrimitiveType::TriangleList, d3d::kFvfLVertex, v, 3, 0);
}

void GfxD3D::DrawIndexed(const void* vertices, int format, int vertexCount, const uint16_t* indices, int indexCount,
                         int primitiveType) {
    ApplyStates();
    // A vertex count of 0 is refused, while an index count of 0 goes through to the device. Only
    // formats 0 and 1 have a vertex layout to map to.
    if (!pd3dDevice || (format != 0 && format != 1) || vertexCount <= 0 || indexCount < 0 ||
        !valid_primitive(primitiveType))
        return;
    pd3dDevice->DrawIndexedPrimitive(primitive(primitiveType), format == 0 ? d3d::kFvfLVertex : d3d::kFvfLVertex2,
                                     vertices, static_cast<uint32_t>(vertexCount), indices,
                                     static_cast<uint32_t>(indexCount), 0);
}

// Takes the same interleaved vertices as DrawIndexed, but with the normals in an array of their
// own, so the device gets a separate pointer and stride for each component.
void GfxD3D::DrawIndexedStrided(const void* vertices, const float* normals, int format, int vertexCount,
                                const uint16_t* indices, int indexCount, int primitiveType) {
    ApplyStates();
    if (!pd3dDevice || !vertices || !normals || (format != 0 && format != 1) || vertexCount <= 0 ||
        indexCount < 0 || !valid_primitive(primitiveType))
        return;
    const auto* base = static_cast<const uint8_t*>(vertices);
    // Format 0 is 12 bytes of position, 4 of colour and 8 of texture coordinates, 24 in all;
    // format 1 adds a second coordinate pair for 32. The colour at offset 12 is not handed on.
    const uint32_t stride = format == 0 ? 24 : 32;
    d3d::StridedData data;
    data.position = {base, stride};
    // Normals are packed three floats to a vertex, 12 bytes apart whatever the vertex format.
    data.normal = {normals, 12};
    data.tex[0] = {base + 16, stride};
    if (format == 1) data.tex[1] = {base + 24, stride};
    pd3dDevice->DrawIndexedPrimitiveStrided(primitive(primitiveType), format == 0 ? d3d::kFvfMesh : d3d::kFvfMesh2,
                                            data, static_cast<uint32_t>(vertexCount), indices,
                                            static_cast<uint32_t>(indexCount), 0);
}

void GfxD3D::DrawLines(const float* xyz, int lineCount, uint32_t colour) {
    ApplyStates();
    if (!pd3dDevice) return;
    // With the first stage's colour operation off, no texture is blended in and the lines show
    // their vertex colour.
    pd3dDevice->SetTextureStageState(0, d3d::TextureStageState::ColorOp, d3d::kTopDisable);
    for (int i = 0; i < lineCount; ++i) {
        const float* p = xyz + 6 * i;
        const LVertex v[2] = {{p[0], p[1], p[2], colour, 0, 0}, {p[3], p[4], p[5], colour, 0, 0}};
        pd3dDevice->DrawPrimitive(d3d::PrimitiveType::LineList, d3d::kFvfLVertex, v, 2, 0);  // failures ignored
    }
    // Stage 0 goes back to modulate, the operation SetTexture uses, and not to whatever was set
    // before the call.
    pd3dDevice->SetTextureStageState(0, d3d::TextureStageState::ColorOp, d3d::kTopModulate);
}

void GfxD3D::DrawLineXYZ(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t colour) {
    const float p[6] = {x0, y0, z0, x1, y1, z1};
    DrawLines(p, 1, colour);
}

void GfxD3D::DrawLine(const Vector3& a, const Vector3& b, uint32_t colour) {
    DrawLineXYZ(a.x, a.y, a.z, b.x, b.y, b.z, colour);
}

void GfxD3D::DrawBox(const Vector3& lo, const Vector3& hi, uint32_t colour) {
    // Corner c has x from bit 0, y from bit 1, z from bit 2 (0 the minimum, 1 the maximum).
    auto corner = [&](int c, float* out) {
        out[0] = c & 1 ? hi.x : lo.x;
        out[1] = c & 2 ? hi.y : lo.y;
        out[2] = c & 4 ? hi.z : lo.z;
    };
    // The pairs differ in one bit: the first four edges run along x, the next four along y, the
    // last four along z. Edge {1, 5}, for example, joins (hi.x, lo.y, lo.z) to (hi.x, lo.y, hi.z).
    static const int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                      {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : kEdges) {
        float p[6];
        corner(e[0], p);
        corner(e[1], p + 3);
        DrawLineXYZ(p[0], p[1], p[2], p[3], p[4], p[5], colour);
    }
}

void GfxD3D::DrawCube(float a) {
    ApplyStates();
    if (!pd3dDevice) return;
    // The cube is centred on the origin with sides of 2a. Vertices 0 to 3 lie on the z = -a face
    // and 4 to 7 on z = a, in the same order round the face.
    const LVertex v[8] = {{-a, a, -a, 0x00FFFFFF, 0, 1}, {a, a, -a, 0x00FFFFFF, 1, 1},  {a, -a, -a, 0x00FFFFFF, 1, 0},
                          {-a, -a, -a, 0x00FFFFFF, 0, 0}, {-a, a, a, 0x00FFFFFF, 1, 1},  {a, a, a, 0x00FFFFFF, 0, 1},
                          {a, -a, a, 0x00FFFFFF, 1, 0},   {-a, -a, a, 0x00FFFFFF, 0, 0}};
    // Each fan covers the three faces that meet at its first vertex. Vertices 0 and 6 are opposite
    // corners, so the two fans of six triangles make up all six faces: this one draws y = a, z =
    // -a and x = -a.
    static const uint16_t kFan1[8] = {0, 5, 1, 2, 3, 7, 4, 5};
    static const uint16_t kFan2[8] = {6, 5, 4, 7, 3, 2, 1, 5};
    pd3dDevice->DrawIndexedPrimitive(d3d::PrimitiveType::TriangleFan, d3d::kFvfLVertex, v, 8, kFan1, 8, 0);
    pd3dDevice->DrawIndexedPrimitive(d3d::PrimitiveType::TriangleFan, d3d::kFvfLVertex, v, 8, kFan2, 8, 0);
}

void GfxD3D::DrawAxes(const Matrix4&, float length) {
    PushWorld();
    // The axes are told apart by colour: x is red, y green and z blue, with full alpha.
    DrawLineXYZ(0, 0, 0, length, 0, 0, 0xFFFF0000);
    DrawLineXYZ(0, 0, 0, 0, length, 0, 0xFF00FF00);
    DrawLineXYZ(0, 0, 0, 0, 0, length, 0xFF0000FF);
    PopWorld();
}

void GfxD3D::BlitTexture(int handle, int, int) {
    TextureRecord* r = handle < 0 ? nullptr : FindTextureRecord(handle);
    if (!r || !r->surface || !pddsTarget) return;
    // Null rectangles stand for the whole surfaces, so the texture is stretched over the entire
    // target. An evicted texture has no surface and is not read back here.
    pddsTarget->Blt(nullptr, r->surface, nullptr, d3d::kBltWait);
}

void GfxD3D::DrawLightFlares() {
    // The handle is kept, so the picture is loaded once. A failed load leaves -1 and is tried
    // again at the next call.
    if (flareTexture == -1) flareTexture = LoadTexture("flare.bmp", 5, 0);
    if (flareTexture == -1) return;
    PushWorld();
    LoadWorldIdentity();
    // These six states are changed below. This list and kRestored must name the same ones, or a
    // push would be left without its pop.
    static const int kSaved[] = {RS_SRCBLEND, RS_DESTBLEND, RS_ZFUNC, RS_CULLMODE, RS_LIGHTING, RS_ALPHABLENDENABLE};
    for (int id : kSaved) PushState(id);
    SetTexture(flareTexture, 0);

    Vector3 centre, corners[4];
    // Unprojecting the centre and four corners on one plane and subtracting gives offsets in world
    // space. Added to a light's position, they make a quad that faces the viewer.
    Unproject(centre, Vector3(0, 0, 1));
    const float kOffsets[4][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
    for (int i = 0; i < 4; ++i) {
        Unproject(corners[i], Vector3(kOffsets[i][0], kOffsets[i][1], 1));
        corners[i] = Vector3(corners[i].x - centre.x, corners[i].y - centre.y, corners[i].z - centre.z);
    }
    // The quad is split along the diagonal from corner 1 to corner 3.
    static const uint16_t kQuad[6] = {0, 1, 3, 1, 2, 3};
    const float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& [index, used] : lights) {
        // A light switched off by EnableLight still counts as used and still gets its flare.
        if (!used) continue;
        SetState(RS_LIGHTING, 0);
        SetState(RS_ALPHABLENDENABLE, 1);
        SetState(RS_SRCBLEND, 1);
        SetState(RS_DESTBLEND, 1);
        SetState(RS_ZFUNC, 7);
        SetState(RS_CULLMODE, 0);
        d3d::Light l;
        if (!ReadLight(index, l)) continue;
        // The flare is tinted with the light's own diffuse colour.
        const uint32_t colour = ColorValueToArgb(l.diffuse);
        LVertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = LVertex{l.position.x + corners[i].x, l.position.y + corners[i].y, l.position.z + corners[i].z,
                           colour, kUv[i][0], kUv[i][1]};
        DrawIndexed(v, 0, 4, kQuad, 6, static_cast<int>(d3d::PrimitiveType::TriangleList));
    }
    PopWorld();
    static const int kRestored[] = {RS_ALPHABLENDENABLE, RS_LIGHTING, RS_SRCBLEND, RS_DESTBLEND, RS_ZFUNC, RS_CULLMODE};
    for (int id : kRestored) PopState(id);
}

// --- Queued text ---

void GfxD3D::QueueText(const char* text, int x, int y, uint32_t colour, GfxFontHandle font, int flags, bool clip,
                       int left, int top, int right, int bottom, uint32_t background) {
    TextItem item;
    item.x = x;
    item.y = y;
    item.colour = colour;
    item.background = background;
    item.font = font;
    // Null text is queued as an empty string, so FlushText needs no null test.
    item.text = text ? text : "";
    item.clipLeft = left;
    item.clipTop = top;
    item.clipRight = right;
    item.clipBottom = bottom;
    // Just the low 16 bits are kept; FlushText reads none above 0x200.
    item.flags = static_cast<uint16_t>(flags);
    item.clip = clip;
    if (TextQueue.empty()) TextQueue.emplace_back();  // the bottom item
    TextQueue.push_back(std::move(item));
}

void GfxD3D::FlushText() {
    // A size of 1 means that only the bottom item is there. Without a target the queue is left as
    // it is for a later call.
    if (TextQueue.size() < 2 || !pddsTarget) return;
    d3d::SurfaceDesc td;
    pddsTarget->GetDesc(td);
    const int targetHeight = static_cast<int>(td.height);
    d3d::TextContext* dc = nullptr;
    if (d3d::failed(pddsTarget->GetTextContext(&dc)) || !dc) return;  // the items stay queued

    // The current viewport, top-down.
    const Viewport& vp = viewports[currentViewport];
    // Viewport y counts up from the bottom edge, while text is placed from the top. On a target
    // 480 high, a viewport with y 0 and height 100 covers rows 380 to 480.
    const d3d::Rect view{vp.x, targetHeight - vp.y - vp.height, vp.x + vp.width, targetHeight - vp.y};

    // Items come off the back, so the text queued last is drawn first and earlier text lands on
    // top of it. The bottom item stays.
    while (TextQueue.size() > 1) {
        const TextItem item = std::move(TextQueue.back());
        TextQueue.pop_back();
        d3d::Rect clip = view;
        // An item's own rectangle can only narrow the viewport, not reach beyond it.
        if (item.clip) {
            clip.left = std::max(clip.left, item.clipLeft);
            clip.top = std::max(clip.top, item.clipTop);
            clip.right = std::min(clip.right, item.clipRight);
            clip.bottom = std::min(clip.bottom, item.clipBottom);
        }
        d3d::TextStyle style;
        style.font = item.font;
        style.color = colorref_to_argb(item.colour);
        style.background = colorref_to_argb(item.background);
        style.opaque = (item.flags & 0x100) != 0;
        style.extra = (item.flags & 0x200) ? 1 : 0;
        const int ascent = dc->Ascent(item.font);
        int x = item.x, y = item.y;
        // The width is measured with the same extra spacing that Draw uses; otherwise aligned text
        // would be misplaced.
        const int width = dc->Extent(item.font, item.text, style.extra);
        // Horizontal alignment: 4 makes x the right end and 8 the middle. For x 100 and width 50
        // the text starts at 50 or at 75. The values 0 and 12 keep x as the left end.
        switch (item.flags & 0x0C) {
            case 4: x -= width; break;
            case 8: x -= width / 2; break;
            default: break;
        }
        // Vertical alignment shifts the text up by half the ascent for 1 or by all of it for 2; 0
        // and 3 leave y alone.
        switch (item.flags & 0x03) {
            case 1: y -= ascent / 2; break;
            case 2: y -= ascent; break;
            default: break;
        }
        // An item whose clip rectangle is empty is dropped, since it has already left the queue.
        if (clip.left < clip.right && clip.top < clip.bottom) dc->Draw(x, y, item.text, style, clip);
    }
    dc->Release();
}

// --- Screen shots ---

bool GfxD3D::ScreenShotPicture(std::vector<uint8_t>& tga) {
    tga.clear();
    if (!pddsTarget) return false;
    d3d::SurfaceDesc d;
    pddsTarget->GetDesc(d);
    d3d::LockedRect lr;
    if (d3d::failed(pddsTarget->Lock(nullptr, lr, d3d::kLockWait | d3d::kLockReadOnly))) return false;
    const uint32_t bits = d.pixel_format.bit_count;
    plat::ByteWriter w;
    // In TGA, type 2 is uncompressed true colour and 0x20 puts the first row at the top, the order
    // in which the loop writes. A 16-bit target is stored as 24-bit.
    plat::tga_write_header(w, 2, static_cast<int>(d.width), static_cast<int>(d.height), bits == 16 ? 24 : static_cast<int>(bits), 0x20);
    const auto* base = static_cast<const uint8_t*>(lr.bits);
    const size_t rowBytes = bits == 16 ? d.width * 3u : d.width * (bits / 8u);
    // The TGA header takes 18 bytes. A 640 by 480 target of 16 bits needs 18 + 1920 * 480 = 921618
    // bytes.
    w.data().reserve(18 + rowBytes * d.height);
    for (uint32_t y = 0; y < d.height; ++y) {
        // Rows are stepped by pitch, which may exceed the pixel bytes; the padding is not written.
        const uint8_t* row = base + static_cast<size_t>(y) * lr.pitch;
        if (bits == 32) {
            // The target's fourth byte is unused (X8R8G8B8) and mostly 0; the picture is opaque.
            for (uint32_t x = 0; x < d.width; ++x) {
                w.bytes(row + 4 * x, 3);
                w.u8(0xFF);
            }
            continue;
        }
        if (bits != 16) {
            w.bytes(row, rowBytes);
            continue;
        }
        for (uint32_t x = 0; x < d.width; ++x) {
            const uint32_t argb = plat::rgb565_to_argb(plat::le16(row + 2 * x));
            // TGA stores pixels as blue, green, red, so the lowest byte goes first.
            w.u8(argb);
            w.u8(argb >> 8);
            w.u8(argb >> 16);
        }
    }
    // The pixels are copied by now, so a failed unlock returns false but still leaves the picture
    // in tga.
    const d3d::Result unlocked = pddsTarget->Unlock();
    tga = std::move(w.data());
    return !d3d::failed(unlocked);
}

bool GfxD3D::SaveScreenShot(const char* path) {
    if (!path) return false;
    std::vector<uint8_t> picture;
    // Taking the picture before the file is opened and truncated keeps an existing file intact
    // when the picture fails.
    if (!ScreenShotPicture(picture)) return false;
    // Never through a link nor into a pipe or a device: only a plain file of its own.
    std::string why;
    FILE* f = plat::fs_file_fopen(path, plat::kLogFileFlags | plat::open_truncate, &why);
    if (!f) {
        GfxLog.Write2("Screen shot not written: ", std::string(path) + ": " + why);
        return false;
    }
    const bool written = std::fwrite(picture.data(), 1, picture.size(), f) == picture.size();
    // Buffered data may reach the disk only at the close, so its result counts as much as the
    // write's.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        // A partly written picture is removed rather than left behind.
        plat::fs_remove(path);
        return false;
    }
    return true;
}
