/*
 * Loads named pictures into bitmaps and turns bitmaps into Direct3D texture surfaces. A load
 * searches the linked list of known bitmaps, then reads the file's bytes, decodes them by picture
 * type and links the result at the head. Binding looks up a surface by bitmap name, builds and
 * fills it on first use, then sets it on texture stage 0. The two caches are separate: surfaces
 * hold their own copy of the pixels, and freeing a bitmap does not drop its surface. The name last
 * bound is remembered to skip repeated device calls, so it has to be forgotten when stage 0 is
 * changed elsewhere.
 */
#include "hud/animate.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "gfx/GfxD3D.h"
#include "hud/hud_host.h"
#include "hud/view.h"
#include "platform/image/bmp.h"
#include "platform/image/pcx.h"
#include "platform/image/tga.h"
#include "resource/mfs.h"
#include "core/data_error.h"
#include "core/game_log.h"
#include "core/palette.h"

namespace d3d = plat::d3d;

namespace {

// Newest first. The list owns its bitmaps until bitmap_free unlinks them.
Bitmap* g_head = nullptr;
ResourceFileReader g_reader;

void link_head(Bitmap* b) {
    b->next = g_head;
    g_head = b;
}

// A refused picture: one line in the game log naming the file and why.
std::string g_load_error;  // why the last texture_load found no picture

Bitmap* refuse(const char* name, const std::string& why) {
    g_load_error = why;
    file_refusal_report(name, why);
    return nullptr;
}

// Packs one colour (0xAARRGGBB) into a bitmap of these flags at p.
void pack(uint8_t* p, int flags, uint32_t argb) {
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    if (flags & kBitmap8888) {
        // Blue goes first, so that read as a little-endian 32-bit value the pixel matches the
        // alpha-high masks in make_surface.
        p[0] = static_cast<uint8_t>(b), p[1] = static_cast<uint8_t>(g), p[2] = static_cast<uint8_t>(r), p[3] = static_cast<uint8_t>(a);
        return;
    }
    uint16_t v = 0;
    if (flags & kBitmap565) {
        // The low bits of each channel are dropped: (255, 128, 0) gives 31, 32, 0 and packs to
        // 0xFC00.
        v = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    } else {  // 1555: a colour that packs to 0 stays 0 (black is transparent)
        v = static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
        // The top bit is the one-bit alpha, set from alpha 128 up. Opaque (128, 128, 128) becomes
        // 0xC210, while opaque (7, 7, 7) packs to 0 and stays transparent.
        if (v != 0 && (a & 0x80)) v |= 0x8000;
    }
    p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8);
}

// Gives -1 for a format without a direct-colour layout, which texture_load and decode_bmp use as
// their validity test.
int flags_for(int format) {
    switch (format) {
        case kFormat8888: return kBitmap8888 | kBitmapOpaque;
        case kFormat1555: return kBitmap1555 | kBitmapOpaque;
        case kFormat565: return kBitmap565 | kBitmapOpaque;
        default: return -1;
    }
}

// Expects argb to hold at least w * h pixels, row after row; the index is not checked here.
Bitmap* from_argb(const char* name, int w, int h, const std::vector<uint32_t>& argb, int flags) {
    Bitmap* b = bitmap_create(w, h, name, flags, 0);
    const int bpp = b->bytes_per_pixel();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pack(b->rows[y] + x * bpp, flags, argb[static_cast<size_t>(y) * w + x]);
    return b;
}

// Takes no format: the picture itself decides. Three planes give a 1555 bitmap, anything else an
// 8-bit indexed one.
Bitmap* decode_pcx(const char* name, const uint8_t* data, size_t size) {
    plat::PcxImage img;
    std::string error;
    if (!plat::pcx_decode(data, size, img, &error)) return refuse(name, error);
    if (img.planes == 3) {
        Bitmap* b = bitmap_create(img.width, img.height, name, kBitmap1555 | kBitmapOpaque, 0);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const uint32_t c = img.rgb[static_cast<size_t>(y) * img.width + x];
                // Dividing by 8 and shifting by 3 are the same here. 0xFF8040 gives 31, 16, 8 and
                // packs to 0x7E08; the top bit stays clear.
                const uint16_t v = static_cast<uint16_t>(((c >> 16) & 0xFF) / 8 << 10 | ((c >> 8) & 0xFF) / 8 << 5 | (c & 0xFF) >> 3);
                b->rows[y][2 * x] = static_cast<uint8_t>(v), b->rows[y][2 * x + 1] = static_cast<uint8_t>(v >> 8);
            }
        return b;
    }
    Bitmap* b = bitmap_create(img.width, img.height, name, kBitmapOpaque, 0);
    for (size_t i = 0; i < img.indices.size(); ++i) {
        uint8_t v = img.indices[i];
        // This test must come before the next one, which would otherwise turn 255 into 16 instead
        // of 159. Indices 160 to 254 do become 16, which make_surface draws as a fixed near-black.
        if (v == 255) v = 159;
        if (v >= 160) v = 16;  // pictures keep out of the palette's upper range
        // A single pixel of index 0 is enough to make the whole picture count as transparent.
        if (v == 0) b->flags &= ~kBitmapOpaque;
        b->pixels[i] = v;
    }
    return b;
}

// Narrower than texture_load's own check: 565 gets through there but is refused here.
Bitmap* decode_tga(const char* name, const uint8_t* data, size_t size, int format) {
    const int flags = format == kFormat8888 ? (kBitmap8888 | kBitmapOpaque) : (kBitmap1555 | kBitmapOpaque);
    if (format != kFormat8888 && format != kFormat1555) return refuse(name, "unsupported pixel format");
    plat::TgaImage img;
    std::string error;
    if (!plat::tga_decode(data, size, img, &error)) return refuse(name, error);
    // Pixels without attribute bits are opaque.
    if (!img.alpha)
        for (auto& p : img.pixels) p |= 0xFF000000u;
    return from_argb(name, img.width, img.height, img.pixels, flags);
}

Bitmap* decode_bmp(const char* name, const uint8_t* data, size_t size, int format) {
    plat::BmpInfo info;
    std::string error;
    std::vector<uint32_t> rgb;
    std::vector<uint8_t> indices;
    if (!plat::bmp_decode(data, size, rgb, info, &error, &indices)) return refuse(name, error);
    if (info.bits != 8 && info.bits != 24) return refuse(name, "only 8- and 24-bit pictures are taken");
    if (format == kFormatIndexed) {
        if (info.bits != 8) return refuse(name, "8-bit format asked of a 24-bit picture");
        Bitmap* b = bitmap_create(info.width, info.height, name, kBitmapOpaque, 0);
        // Indices are copied as they are, without the remapping that decode_pcx does, and the
        // opaque flag stays set even if index 0 occurs.
        std::copy(indices.begin(), indices.end(), b->pixels.begin());
        return b;
    }
    const int flags = flags_for(format);
    if (flags < 0) return refuse(name, "unsupported pixel format");
    for (size_t i = 0; i < rgb.size(); ++i) {
        if (info.bits == 8) {
            // Colour 0 is transparent black; any other black entry is lifted to (1, 1, 1).
            if (indices[i] == 0) rgb[i] = 0;
            else rgb[i] = 0xFF000000u | ((rgb[i] & 0xFFFFFF) ? rgb[i] : 0x010101u);
        } else {
            // 24-bit pictures have no transparent entry, so each pixel gets full alpha. In the
            // 16-bit formats pure black still packs to 0, the colour key.
            rgb[i] |= 0xFF000000u;
        }
    }
    return from_argb(name, info.width, info.height, rgb, flags);
}

// Searches the libraries in the order of the array, so a name present in several comes from the
// earliest. The size is written on success alone; resource_file_read has zeroed it beforehand.
const uint8_t* mfs_read(const char* name, size_t* size) {
    // The libraries are opened once per set of definitions: closing them all or reading the
    // definitions again makes every kept handle (and every failed open) stale.
    static std::map<std::string, int> handles;
    static uint32_t generation = 0;
    if (generation != MFSgeneration()) {
        handles.clear();
        generation = MFSgeneration();
    }
    const char* libraries[] = {"RESLIB3.RES", "RESLIB1A.RES", "RESLIB1B.RES", "RESLIB1C.RES",
                               "RESLIB1D.RES", "RESLIB1E.RES", "RESLIB2.RES"};
    for (const char* lib : libraries) {
        auto it = handles.find(lib);
        // The result is kept even when the open fails, so a missing library is not tried again for
        // every picture.
        if (it == handles.end()) it = handles.emplace(lib, MFSopen(0, lib)).first;
        if (it->second <= 0) continue;
        ResourceEntry* e = MFSstat(it->second, name);
        if (!e) continue;
        const uint8_t* p = MFSread(it->second, e);
        // Once a library lists the name, a failed read ends the search; later libraries are not
        // tried.
        if (!p) return nullptr;
        if (size) *size = e->size;
        return p;
    }
    return nullptr;
}

}  // namespace

const uint8_t* resource_file_read(const char* name, size_t* size) {
    if (size) *size = 0;
    if (!name || !*name) return nullptr;
    // A reader that has been set replaces the libraries completely, with no fallback to them.
    // Setting an empty one brings them back.
    return g_reader ? g_reader(name, size) : mfs_read(name, size);
}

void resource_file_reader_set(ResourceFileReader reader) { g_reader = std::move(reader); }

Bitmap* texture_cache_head() { return g_head; }

const std::string& texture_load_error() { return g_load_error; }

// The returned bitmap belongs to the list, so callers must not delete it directly. Null means
// failure; a bad type or format leaves the error text empty.
Bitmap* texture_load(const char* name, int type, int format) {
    if (!name) return nullptr;
    g_load_error.clear();
    // The match ignores case and looks at the name alone: a second load with another type or
    // format gets the bitmap of the first load.
    for (Bitmap* b = g_head; b; b = b->next)
        if (strcasecmp(b->name.c_str(), name) == 0) return b;
    if (type < kImagePcx || type > kImageBmp) return nullptr;
    if (format != kFormatIndexed && flags_for(format) < 0) return nullptr;
    size_t size = 0;
    const uint8_t* data = resource_file_read(name, &size);
    if (!data) {
        g_load_error = "not in the resource libraries";
        return nullptr;
    }
    // The library's buffer is only good until its next read: decode from a copy.
    const std::vector<uint8_t> bytes(data, data + size);
    Bitmap* b = nullptr;
    switch (type) {
        case kImagePcx: b = decode_pcx(name, bytes.data(), bytes.size()); break;
        case kImageTga: b = decode_tga(name, bytes.data(), bytes.size(), format); break;
        default: b = decode_bmp(name, bytes.data(), bytes.size(), format); break;
    }
    if (!b) return nullptr;
    link_head(b);
    game_log_printf("%s texture: %s (%d,%d)loaded\n", (b->flags & kBitmapOpaque) ? "Opaque" : "Transparent", name,
                    b->width, b->height);
    return b;
}

// The caller owns the result, which is not on the list yet. Negative sizes become 0. With noPixels
// set, the row pointers stay null for the caller to fill.
Bitmap* bitmap_create(int width, int height, const char* name, int flags, int noPixels) {
    auto* b = new Bitmap;
    b->width = std::max(width, 0);
    b->height = std::max(height, 0);
    b->flags = flags;
    b->name = name ? name : "";
    b->rows.assign(static_cast<size_t>(b->height), nullptr);
    if (!noPixels) {
        const size_t stride = static_cast<size_t>(b->width) * b->bytes_per_pixel();
        b->pixels.assign(stride * b->height, 0);
        // Rows point into the pixel buffer, so resizing that vector later would leave them
        // dangling. With 5 pixels of 2 bytes the stride is 10 and row 3 starts at byte 30.
        for (int r = 0; r < b->height; ++r) b->rows[r] = b->pixels.data() + stride * r;
    }
    return b;
}

void bitmap_free(Bitmap* bitmap) {
    if (!bitmap) return;
    // Walking the links themselves lets the head be removed like any other entry. A bitmap that
    // was never linked is simply not found and is still deleted.
    for (Bitmap** p = &g_head; *p; p = &(*p)->next)
        if (*p == bitmap) {
            *p = bitmap->next;
            break;
        }
    // Tiles are deleted without being unlinked, so a tile must not be on the list itself.
    for (Bitmap* t : bitmap->tiles) delete t;
    delete bitmap;
}

void texture_cache_free() {
    if (game_log_level() >= 2) {
        // An estimate: 40 bytes per bitmap, 4 per row, plus the pixels. A 64 by 32 bitmap at 2
        // bytes per pixel counts as 40 + 128 + 4096 = 4264.
        long total = 0;
        for (Bitmap* b = g_head; b; b = b->next)
            total += 40 + 4L * b->height + static_cast<long>(b->width) * b->height * b->bytes_per_pixel();
        game_log_printf("Total bitmaps loaded: %ld bytes\n", total);
    }
    // bitmap_free unlinks the head and so moves g_head on, which is what ends this loop.
    while (g_head) {
        game_log_printf("Freeing texture %s\n", g_head->name.c_str());
        bitmap_free(g_head);
    }
}

// --- Surface cache ---

namespace {

// Owns one reference to its surface, so erasing a node or clearing the map releases it.
struct SurfaceNode {
    int bytes = 0;
    d3d::Surface* surface = nullptr;
    const d3d::Material* material = nullptr;
    ~SurfaceNode() {
        if (surface) surface->Release();
    }
};

std::map<std::string, std::unique_ptr<SurfaceNode>> g_surfaces;  // ordered by strcmp of the names
// Name of the surface last set on stage 0, meaningful only while g_has_bound is true.
std::string g_bound;
bool g_has_bound = false;

d3d::Material full_ambient() {
    d3d::Material m;
    m.diffuse = m.ambient = d3d::ColorValue{1, 1, 1, 1};
    return m;
}

// The direct device call comes last, so stage 0 ends up with this surface whatever the renderer's
// own call did. Stage 1 is switched off only for a surface that has just been made.
void bind_surface(GfxD3D& r, d3d::Surface* s, bool fresh) {
    r.SetTexture(-1, 0);
    r.SetTextureStageState(0, static_cast<int>(d3d::TextureStageState::ColorOp), d3d::kTopModulate);
    if (fresh) r.SetTextureStageState(1, static_cast<int>(d3d::TextureStageState::ColorOp), d3d::kTopDisable);
    r.pd3dDevice->SetTexture(0, s);
}

// Makes and fills the surface of a bitmap; null (logged) when it cannot be made.
d3d::Surface* make_surface(GfxD3D& r, const Bitmap& b) {
    // The fill loop indexes rows by y up to the height, so the two must agree.
    if (b.width < 1 || b.height < 1 || static_cast<int>(b.rows.size()) != b.height) {
        game_log_printf("surface %s not made: empty bitmap (%d,%d)\n", b.name.c_str(), b.width, b.height);
        return nullptr;
    }
    d3d::SurfaceDesc desc;
    desc.width = static_cast<uint32_t>(b.width);
    desc.height = static_cast<uint32_t>(b.height);
    desc.caps = d3d::kCapsTexture | (r.hardwareDevice ? 0u : d3d::kCapsSystemMemory);
    desc.caps2 = r.hardwareDevice ? d3d::kCaps2TextureManage : 0u;
    desc.has_pixel_format = true;
    // The masks mirror the layouts written by pack. Indexed bitmaps take the last branch, since
    // they are expanded to 565 below.
    if (b.flags & kBitmap8888) desc.pixel_format = d3d::rgb_format(32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF);
    else if (b.flags & kBitmap1555) desc.pixel_format = d3d::rgb_format(16, 0x8000, 0x7C00, 0x3E0, 0x1F);
    else desc.pixel_format = d3d::rgb_format(16, 0, 0xF800, 0x7E0, 0x1F);
    d3d::Surface* s = nullptr;
    if (!r.pDD || d3d::failed(r.pDD->CreateSurface(desc, &s)) || !s) {
        game_log_printf("surface %s not made: the device refused %dx%d\n", b.name.c_str(), b.width, b.height);
        return nullptr;
    }
    d3d::LockedRect lr;
    if (d3d::failed(s->Lock(nullptr, lr, d3d::kLockWait))) {
        s->Release();
        game_log_printf("surface %s not made: lock failed\n", b.name.c_str());
        return nullptr;
    }
    // The key range is exactly 0, which is why the decoders keep transparent pixels at 0.
    const d3d::ColorKey key{0, 0};
    s->SetColorKey(&key);
    const int bpp = b.bytes_per_pixel();
    // Bytes written per row, not the pitch, which may be larger. A width of 10 gives 20 bytes for
    // indexed and 16-bit bitmaps and 40 for 32-bit ones.
    const size_t row_bytes = static_cast<size_t>(b.width) * (bpp == 1 ? 2 : bpp);
    const uint8_t* prev = nullptr;
    for (int y = 0; y < b.height; ++y) {
        auto* dst = static_cast<uint8_t*>(lr.bits) + static_cast<ptrdiff_t>(y) * lr.pitch;
        // A row without its pointer carries on after the previous one.
        const uint8_t* src = b.rows[y] ? b.rows[y] : (prev ? prev + static_cast<size_t>(b.width) * bpp : nullptr);
        // Storing the resolved pointer lets several missing rows follow each other: with row 0 at
        // p and 8 one-byte pixels, rows 1 and 2 read from p + 8 and p + 16. Missing rows at the
        // very top are filled with 0, the colour key.
        prev = src;
        if (!src) {
            std::memset(dst, 0, row_bytes);
            continue;
        }
        if (bpp != 1) {
            std::memcpy(dst, src, row_bytes);
            continue;
        }
        for (int x = 0; x < b.width; ++x) {
            const uint8_t i = src[x];
            const uint8_t* c = palette[i];
            // The shifts suit components of 0 to 63: (63, 32, 10) gives 31, 32, 5 and packs to
            // 0xFC05. Index 16 gets the value 1 in each channel, dark but not 0, so the colour key
            // never removes it.
            const uint16_t v = i == 16 ? 0x0821 : static_cast<uint16_t>(((c[1] << 5) & 0x7FF) | ((c[2] >> 1) & 0x1F) | (c[0] >> 1) << 11);
            dst[2 * x] = static_cast<uint8_t>(v), dst[2 * x + 1] = static_cast<uint8_t>(v >> 8);
        }
    }
    s->Unlock();
    return s;
}

}  // namespace

const d3d::Material FullAmbientMaterial = full_ambient();
// Compared by address, so a material changed in place is not sent again, and the pointer must stay
// valid while it is current.
const d3d::Material* CurrentMaterial = nullptr;

void material_set(const d3d::Material* material) {
    // In this state even a null argument ends in the full ambient material; otherwise null leaves
    // the current one alone.
    if (ViewState == 32) material = &FullAmbientMaterial;
    if (!material || material == CurrentMaterial) return;
    if (GfxD3D* r = hud_renderer()) r->SetMaterial(*material);
    CurrentMaterial = material;
}

// Returns 1 when the named surface is bound, 0 when there is no device or no such surface. It
// never builds one and leaves the material as it is.
int surface_cache_bind_cached(const std::string& name) {
    GfxD3D* r = hud_renderer();
    if (!r || !r->pd3dDevice) return 0;
    // No device call is made here, so code that sets stage 0 by other means must call
    // surface_cache_forget_bound first.
    if (g_has_bound && g_bound == name) return 1;
    const auto it = g_surfaces.find(name);
    if (it == g_surfaces.end() || !it->second || !it->second->surface) return 0;
    bind_surface(*r, it->second->surface, false);
    g_bound = name, g_has_bound = true;
    return 1;
}

// The material is stored and applied only when the surface is built; a cache hit returns before
// using it.
int surface_cache_bind(Bitmap* bitmap, const d3d::Material* material) {
    GfxD3D* r = hud_renderer();
    if (!bitmap || !r || !r->pd3dDevice) return 0;
    if (surface_cache_bind_cached(bitmap->name)) return 1;
    auto& node = g_surfaces[bitmap->name];
    if (!node) {
        node = std::make_unique<SurfaceNode>();
        node->material = material;
    }
    d3d::Surface* s = make_surface(*r, *bitmap);
    if (!s) {
        // Takes out the empty slot made above, and the node reference is dead from here on. The
        // whole cache is then dropped, so other surfaces are rebuilt at their next bind.
        g_surfaces.erase(bitmap->name);
        g2d_surface_cache_free();
        return 0;
    }
    node->surface = s;
    // Indexed bitmaps count 2 bytes per pixel because their surface is 16-bit.
    node->bytes = bitmap->width * bitmap->height * ((bitmap->flags & kBitmap8888) ? 4 : 2);
    material_set(node->material);
    bind_surface(*r, s, true);
    g_bound = bitmap->name, g_has_bound = true;
    return 1;
}

void g2d_surface_cache_free() {
    g_surfaces.clear();
    // The bound name goes with the surfaces, since surface_cache_bind_cached tests it before
    // looking in the map.
    g_bound.clear();
    g_has_bound = false;
}

void surface_cache_root_free() { g_surfaces.clear(); }

// Keeps the surfaces; the next bind just goes to the device again, even for the same name.
void surface_cache_forget_bound() {
    g_bound.clear();
    g_has_bound = false;
}

int surface_cache_size() { return static_cast<int>(g_surfaces.size()); }
