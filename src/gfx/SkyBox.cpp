/*
 * Turns six pictures into a textured cube drawn around the camera. Load reads each face's picture
 * through RendererList, cuts it into an n x n grid of surfaces when it exceeds the size limits,
 * and ends with Build, which can fill vertices only for tiles that already exist. Draw then walks
 * the tiles of every face with an identity view and the stored orientation as the world matrix.
 * Each tile releases its own surface.
 */
#include "gfx/SkyBox.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "gfx/GfxD3D.h"
#include "gfx/bitmap.h"
#include "gfx/gfxdebug.h"

namespace d3d = plat::d3d;

// The index is the face number, shared with kCorners and faces, so all three must keep the same
// order.
const char* const SkyBox::kSuffix[SkyBox::kFaces] = {"_BK", "_FR", "_LF", "_RT", "_DN", "_UP"};

namespace {

// Shared by every sky box and read only while a face loads, so a change leaves existing tiles as
// they are.
int g_limit_width = 0, g_limit_height = 0;  // 0: the device's own limits

// Corners of the faces in units of the size, corners 0-3 of each.
constexpr int kCorners[SkyBox::kFaces][4][3] = {
    {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},      // BK
    {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}},  // FR
    {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}},      // LF
    {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}},  // RT
    {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},  // DN
    {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}},      // UP
};
// Holds the texture coordinates just inside 0 and 1. The entries of kUv pair with corners 0-3: top
// left, top right, bottom right, bottom left of the picture.
constexpr float kE = 0.00001f, kF = 0.99999f;
constexpr float kUv[4][2] = {{kE, kE}, {kF, kE}, {kF, kF}, {kE, kF}};
constexpr uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};

// A texture surface of w x h pixels in the format, made the way the renderer makes textures.
d3d::Surface* tile_surface(GfxD3D& g, uint32_t w, uint32_t h, const d3d::PixelFormat& format) {
    if (!g.pDD) return nullptr;
    d3d::SurfaceDesc desc;
    desc.width = w;
    desc.height = h;
    desc.caps = d3d::kCapsTexture;
    if (g.hardwareDevice) desc.caps2 = d3d::kCaps2TextureManage;
    else desc.caps |= d3d::kCapsSystemMemory;
    desc.has_pixel_format = true;
    desc.pixel_format = format;
    d3d::Surface* s = nullptr;
    if (d3d::failed(g.pDD->CreateSurface(desc, &s))) return nullptr;
    return s;
}

// Copies the w x h block at (x, y) of src into the whole of dst; false when either cannot be locked.
bool copy_block(d3d::Surface* src, d3d::Surface* dst, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t bpp) {
    d3d::LockedRect from, to;
    if (d3d::failed(src->Lock(nullptr, from, d3d::kLockWait | d3d::kLockReadOnly))) return false;
    if (d3d::failed(dst->Lock(nullptr, to, d3d::kLockWait | d3d::kLockWriteOnly))) {
        // The source is already locked at this point and would stay locked without this.
        src->Unlock();
        return false;
    }
    // Rows go one at a time because the pitches may differ and may exceed w * bpp. For x = 256, y
    // = 256 and bpp = 2, row 0 starts 256 * from.pitch + 512 bytes into the source.
    for (uint32_t row = 0; row < h; ++row)
        std::memcpy(static_cast<uint8_t*>(to.bits) + static_cast<size_t>(row) * static_cast<size_t>(to.pitch),
                    static_cast<const uint8_t*>(from.bits) + static_cast<size_t>(y + row) * static_cast<size_t>(from.pitch) +
                        static_cast<size_t>(x) * bpp,
                    static_cast<size_t>(w) * bpp);
    dst->Unlock();
    src->Unlock();
    return true;
}

}  // namespace

// The member initialisers have set surface to null before the assignment runs, so it finds nothing
// to release.
SkyTile::SkyTile(SkyTile&& o) noexcept { *this = std::move(o); }

// Releases the surface held so far, then empties the source, so that one tile alone releases each
// surface.
SkyTile& SkyTile::operator=(SkyTile&& o) noexcept {
    if (this != &o) {
        if (surface) surface->Release();
        std::memcpy(v, o.v, sizeof v);
        surface = o.surface;
        owner = o.owner;
        o.surface = nullptr;
        o.owner = nullptr;
    }
    return *this;
}

SkyTile::~SkyTile() {
    if (surface) surface->Release();
}

void SkyBox::SetTextureLimit(int width, int height) {
    g_limit_width = width;
    g_limit_height = height;
}

// Scales a row of kCorners: face 0, corner 2, size 100 gives (-100, -100, 100).
Vector3 SkyBox::Corner(int face, int k, float s) {
    const int* c = kCorners[face][k];
    return Vector3(s * static_cast<float>(c[0]), s * static_cast<float>(c[1]), s * static_cast<float>(c[2]));
}

// No face has tiles yet, so this call only records the size and colour that Load later passes to
// Build.
SkyBox::SkyBox(float size_, uint32_t colour_) { Build(size_, colour_); }

SkyBox::~SkyBox() = default;

void SkyBox::Build(float size_, uint32_t colour_) {
    for (int f = 0; f < kFaces; ++f) {
        SkyFace& face = faces[f];
        // A face without a picture has n = 0; counting it as 1 avoids a division by zero, and the
        // tile check below then skips it.
        const int n = std::max(1, face.n);
        const Vector3 c0 = Corner(f, 0, size_), c1 = Corner(f, 1, size_), c2 = Corner(f, 2, size_);
        const float inv = 1.0f / static_cast<float>(n);
        // Steps of one tile along the top and right edges. Face 0, size 100, n = 2: across is
        // (-100, 0, 0) and down is (0, -100, 0), so tile (1, 1) starts at (0, 0, 100).
        const Vector3 across = (c1 - c0) * inv, down = (c2 - c1) * inv;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const size_t t = static_cast<size_t>(i * n + j);
                if (t >= face.tiles.size()) continue;
                SkyTile& tile = face.tiles[t];
                const Vector3 p0 = c0 + down * static_cast<float>(i) + across * static_cast<float>(j);
                const Vector3 p[4] = {p0, p0 + across, p0 + across + down, p0 + down};
                for (int k = 0; k < 4; ++k) tile.v[k] = {p[k].x, p[k].y, p[k].z, colour_, kUv[k][0], kUv[k][1]};
            }
    }
    size = size_;
    colour = colour_;
}

void SkyBox::SetOrientation(const Matrix4& m) {
    orientation = m;
    // A translation left in here would move the box off the camera, which Draw keeps at its
    // centre.
    orientation.ClearTranslation();
}

// Drops the old tiles first, so a picture that cannot be read leaves the face empty. The new tiles
// have no vertex positions until the caller runs Build.
void SkyBox::LoadFace(int f, const char* file) {
    GfxD3D* g = RendererList;
    SkyFace& face = faces[f];
    face.tiles.clear();
    face.n = 0;
    if (!g) return;
    int w = 0, h = 0;
    bool alpha = false;
    GfxBitmapPtr bitmap = g->LoadBitmap(file, w, h, alpha);
    if (!bitmap) return;  // the face stays without tiles and is not drawn
    int format = 4;
    d3d::Surface* loaded = g->LoadBMPSurface(bitmap.get(), format, 4);
    if (!loaded) return;
    const int maxW = g_limit_width > 0 ? g_limit_width : static_cast<int>(g->deviceCaps.max_texture_width);
    const int maxH = g_limit_height > 0 ? g_limit_height : static_cast<int>(g->deviceCaps.max_texture_height);
    // The smallest grid that brings both sides within the limits, with the same n in both
    // directions. A 1024 x 512 picture under limits of 256 x 256 gives max(4, 2) = 4: 16 tiles of
    // 256 x 128.
    int n = 1;
    if (maxW > 0 && maxH > 0 && (w > maxW || h > maxH))
        n = static_cast<int>(std::ceil(std::max(static_cast<double>(w) / maxW, static_cast<double>(h) / maxH)));
    face.n = n;
    face.tiles.resize(static_cast<size_t>(n) * static_cast<size_t>(n));
    if (n == 1) {
        // The tile takes over the loaded surface, so this path does not release it.
        face.tiles[0].surface = loaded;
        face.tiles[0].owner = g->pDD;
        return;
    }
    // Tiles are made in the loaded surface's own pixel format, which lets copy_block move raw
    // bytes without conversion.
    d3d::SurfaceDesc ld;
    loaded->GetDesc(ld);
    const uint32_t tw = static_cast<uint32_t>(w / n), th = static_cast<uint32_t>(h / n);
    const uint32_t bpp = d3d::bytes_per_pixel(ld.pixel_format);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            SkyTile& tile = face.tiles[static_cast<size_t>(i * n + j)];
            if (tw == 0 || th == 0) continue;
            d3d::Surface* s = tile_surface(*g, tw, th, ld.pixel_format);
            // The tile stays in the grid without a surface, so i * n + j still matches the
            // position of the others.
            if (!s) continue;
            tile.surface = s;
            tile.owner = g->pDD;
            copy_block(loaded, s, static_cast<uint32_t>(j) * tw, static_cast<uint32_t>(i) * th, tw, th, bpp);
        }
    loaded->Release();
}

bool SkyBox::Load(const char* base, const char* extension) {
    // Face 3 loads before face 2. The order matters for PCX pictures, because ReadPcx draws random
    // numbers for the palette as each one loads.
    static const int kOrder[kFaces] = {0, 1, 3, 2, 4, 5};
    for (int f : kOrder) {
        const std::string file = std::string(base ? base : "") + kSuffix[f] + (extension ? extension : "");
        LoadFace(f, file.c_str());
    }
    Build(size, colour);
    return true;
}

void SkyBox::Draw() {
    GfxD3D* g = RendererList;
    if (!g) return;
    g->PushWorld();
    g->PushView();
    g->LoadViewIdentity();
    g->LoadWorld(orientation);
    g->PushState(RS_FILLMODE, 2);
    // Compare 7 passes every pixel, so the box paints over what was drawn before it. Depth writing
    // stays as the caller set it.
    g->PushState(RS_ZFUNC, 7);
    g->PushState(RS_CULLMODE, 0);
    g->PushState(RS_ALPHABLENDENABLE, 0);
    // Clamping stops filtering at a tile's edge from blending in texels of the opposite edge,
    // which would show as seams.
    g->SetTextureStageState(0, static_cast<int>(d3d::TextureStageState::Address), d3d::kTaddressClamp);
    g->SetTextureStageState(0, static_cast<int>(d3d::TextureStageState::ColorOp), d3d::kTopModulate);
    g->SetTextureStageState(0, static_cast<int>(d3d::TextureStageState::AlphaOp), d3d::kTopSelectArg1);
    for (SkyFace& face : faces)
        for (SkyTile& tile : face.tiles) {
            // Surfaces made by an earlier display object are passed over until Load replaces them.
            if (!tile.surface || tile.owner != g->pDD || !g->pd3dDevice) continue;
            g->pd3dDevice->SetTexture(0, tile.surface);
            g->DrawIndexed(tile.v, 0, 4, kIndices, 6, static_cast<int>(d3d::PrimitiveType::TriangleList));
        }
    // Each id has its own save stack, so one pop per push is what counts, not the order of the
    // ids.
    g->PopState(RS_ALPHABLENDENABLE);
    g->PopState(RS_CULLMODE);
    g->PopState(RS_ZFUNC);
    g->PopState(RS_FILLMODE);
    g->SetTextureStageState(0, static_cast<int>(d3d::TextureStageState::Address), d3d::kTaddressWrap);
    g->PopView();
    g->PopWorld();
}
