// GfxD3D: the texture table. Textures are shared by name and counted by handle; file textures
// give back their surfaces after a minute without use and are read again on demand.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "gfx/GfxD3D.h"
#include "gfx/bitmap.h"
#include "gfx/gfxdebug.h"
#include "platform/clock.h"

namespace d3d = plat::d3d;

// Loads, shares, copies, evicts and reloads textures, each kept as a TextureRecord under its
// handle in a renderer's own table. Handles come from this one counter, so a handle names the same
// texture in all renderers, and FindTexture and SetTexture can copy one over from another renderer
// under the same number. New surfaces are built by LoadBMPSurface, which picks a pixel format and
// fills the mipmap levels. While a surface is held, a record's count matches the references it
// owns on it. Eviction gives those back but keeps the count, from which EnsureResident restores
// them.
int TextureHandleCounter = 0;
// FindPixelFormat searches this list in order and takes the first match, so the order of the
// entries matters.
std::vector<d3d::PixelFormat> TexturePixelFormats;

namespace {

constexpr uint32_t kIdleMs = 60000;

uint32_t now_ms() { return static_cast<uint32_t>(plat::clock_ms()); }

// The bit widths of a format code and the codes to fall back on; the code itself is the index into
// kFormats.
struct FormatCode {
    int r, g, b;
    bool alpha;
    const char* logName;
    int tried[6];  // fallback order, 0 ends
};
// Each usable row tries its own code first. A request for 2 (1555) goes on to 8888, 555, 565 and
// 888. Row 1 has six entries and no closing 0, so there the array's end stops the search. Row 0
// serves only to log unknown codes.
constexpr FormatCode kFormats[7] = {
    {0, 0, 0, false, "Format : Unknown - see for yourself : ", {0}},
    {4, 4, 4, true, "Format : 4444", {1, 6, 2, 3, 4, 5}},
    {5, 5, 5, true, "Format : 1555", {2, 6, 3, 4, 5, 0}},
    {5, 5, 5, false, "Format : 555", {3, 4, 2, 5, 6, 0}},
    {5, 6, 5, false, "Format : 565", {4, 3, 2, 5, 6, 0}},
    {8, 8, 8, false, "Format : 888", {5, 6, 4, 3, 2, 0}},
    {8, 8, 8, true, "Format : 8888", {6, 2, 5, 4, 3, 0}},
};

bool valid_code(int code) { return code >= 1 && code <= 6; }

void DumpSurfaceDesc(const d3d::SurfaceDesc& d) {
    GfxLog.Write("DDSURFACEDESC2");
    // The flags word is put together here: in DirectDraw 0x7 marks caps, height and width as
    // present, and 0x1000 the pixel format.
    GfxLog.WriteInt("Flags\t", (d.has_pixel_format ? 0x1000 : 0) | 0x7);
    GfxLog.WriteInt("Height\t", d.height);
    GfxLog.WriteInt("Width\t", d.width);
    GfxLog.WriteInt("MipCnt\t", d.mipmap_count);
    GfxLog.Write("DDSCAPS2");
    GfxLog.WriteInt("\tcaps\t", d.caps);
    GfxLog.WriteInt("\tcaps2\t", d.caps2);
    GfxLog.Write("DDPIXELFORMAT");
    GfxLog.WriteInt("\tFlags\t", d.pixel_format.flags);
    GfxLog.WriteInt("\tFourCC\t", d.pixel_format.fourcc);
    GfxLog.WriteInt("\tRGBBitCount\t", d.pixel_format.bit_count);
    GfxLog.WriteInt("\tRBitMask\t", d.pixel_format.r_mask);
    GfxLog.WriteInt("\tGBitMask\t", d.pixel_format.g_mask);
    GfxLog.WriteInt("\tBBitMask\t", d.pixel_format.b_mask);
}

}  // namespace

// --- Records ---

void TextureRecord::AddRef() {
    // The count rises even while the texture is evicted; EnsureResident then takes that many
    // references on the new surface.
    ++count;
    if (surface) surface->AddRef();
}

int TextureRecord::Release() {
    // With no surface nothing is counted down, and -1 tells the caller so. ReleaseTexture deals
    // with evicted textures itself for this reason.
    if (!surface || count < 1) return -1;
    --count;
    surface->Release();
    // The surface may be gone after the last release, so the pointer is dropped with it.
    if (count == 0) surface = nullptr;
    return count;
}

void TextureRecord::ReleaseAll() {
    while (surface && count > 0) Release();
    *this = TextureRecord{};
}

TextureRecord* GfxD3D::FindTextureRecord(int handle) {
    auto it = textures.find(handle);
    return it == textures.end() ? nullptr : &it->second;
}

// --- Pixel formats ---

const d3d::PixelFormat* GfxD3D::FindPixelFormat(int code) {
    if (!valid_code(code)) return nullptr;
    const FormatCode& want = kFormats[code];
    for (const d3d::PixelFormat& f : TexturePixelFormats) {
        // Bump, luminance and compressed formats are passed over, and so, by the next test, is
        // anything under 16 bits.
        if (f.flags & (d3d::kPfBumpDuDv | d3d::kPfBumpLuminance | d3d::kPfLuminance | d3d::kPfFourCC)) continue;
        if (f.bit_count < 16) continue;
        if (((f.flags & d3d::kPfAlphaPixels) != 0) != want.alpha) continue;
        // Blue is compared with want.r, which equals want.b in every row of kFormats. Alpha was
        // matched only by its presence, not its width.
        if (d3d::mask_bits(f.r_mask) != want.r || d3d::mask_bits(f.g_mask) != want.g ||
            d3d::mask_bits(f.b_mask) != want.r)
            continue;
        return &f;
    }
    return nullptr;
}

d3d::PixelFormat GfxD3D::ChooseTextureFormat(int& code) {
    // The code goes in as the wish and comes out as the format found. If the device offers just
    // 1555 and 8888, a request for 4 (565) tries 4, 3 and 2 and returns with code 2. On failure
    // the code is unchanged and the returned format is a default one.
    if (valid_code(code)) {
        for (int candidate : kFormats[code].tried) {
            if (candidate == 0) break;
            if (const d3d::PixelFormat* f = FindPixelFormat(candidate)) {
                code = candidate;
                return *f;
            }
        }
    }
    GfxLog.Write("Can't find texture format!");
    return d3d::PixelFormat{};
}

// --- Surfaces from bitmaps ---

d3d::Surface* GfxD3D::LoadBMPSurface(const GfxBitmap* bitmap, int& format, int flags) {
    // Any of the flags 2, 4 and 8 turns mipmaps off for this texture.
    const bool mip = mipmaps && (flags & (2 | 4 | 8)) == 0;
    if (!bitmap) {
        GfxLog.Write("Zero surface!");
        return nullptr;
    }
    if (bitmap->width <= 0 || bitmap->height <= 0) {
        GfxLog.Write("Zero bitmap width or height!");
        return nullptr;
    }
    if (!pDD) return nullptr;
    const int levels = mip ? IntLog2(bitmap->width, bitmap->height) : 1;

    d3d::SurfaceDesc desc;
    desc.width = static_cast<uint32_t>(bitmap->width);
    desc.height = static_cast<uint32_t>(bitmap->height);
    desc.caps = d3d::kCapsTexture | (mip ? d3d::kCapsMipMap | d3d::kCapsComplex : 0u);
    // On a hardware device Direct3D manages where the texture lives; otherwise it is placed in
    // system memory.
    if (hardwareDevice) desc.caps2 = d3d::kCaps2TextureManage;
    else desc.caps |= d3d::kCapsSystemMemory;
    if (flags & 2) desc.caps2 |= d3d::kCaps2HintDynamic;
    if (mip) desc.mipmap_count = static_cast<uint32_t>(levels);
    desc.has_pixel_format = true;
    // Flag 8 copies the primary surface's pixel format and leaves the caller's format code as it
    // was.
    if (flags & 8) {
        d3d::SurfaceDesc primary;
        if (pddsPrimary) pddsPrimary->GetDesc(primary);
        desc.pixel_format = primary.pixel_format;
    } else {
        desc.pixel_format = ChooseTextureFormat(format);
    }

    d3d::Surface* surface = nullptr;
    lastResult = pDD->CreateSurface(desc, &surface);
    if (d3d::failed(lastResult) || !surface) {
        GfxLog.Write2("LoadBMPSurface: can't create surface: ", DDErrorName(lastResult));
        if (valid_code(format)) GfxLog.Write(kFormats[format].logName);
        else GfxLog.WriteInt(kFormats[0].logName, format);
        DumpSurfaceDesc(desc);
        return nullptr;
    }

    // Level 0 is the bitmap; every further level is the previous one halved.
    auto copy_into = [](d3d::Surface* level, const GfxBitmap& b) {
        d3d::SurfaceDesc ld;
        level->GetDesc(ld);
        // A level smaller than its bitmap stays unfilled, because the copy would run past its end.
        if (static_cast<int>(ld.width) < b.width || static_cast<int>(ld.height) < b.height) return;
        d3d::LockedRect lr;
        if (d3d::failed(level->Lock(nullptr, lr, d3d::kLockWait | d3d::kLockWriteOnly))) return;
        CopyBitmapToPixels(b, ld.pixel_format, static_cast<uint8_t*>(lr.bits), lr.pitch);
        level->Unlock();
    };
    copy_into(surface, *bitmap);
    const GfxBitmap* previous = bitmap;
    GfxBitmapPtr halved;
    d3d::Surface* level = surface;
    // The extra reference lets the loop release each level it leaves in the same way. Without it,
    // leaving level 0 would give up the reference returned to the caller.
    level->AddRef();
    for (int i = 1; i < levels; ++i) {
        GfxBitmapPtr next = HalveBitmap(*previous);
        d3d::Surface* nextLevel = nullptr;
        // A level that can't be reached ends the loop early; the surface is still returned.
        if (d3d::failed(level->GetAttachedSurface(d3d::kCapsTexture | d3d::kCapsMipMap, &nextLevel)) || !nextLevel) break;
        level->Release();
        level = nextLevel;
        copy_into(level, *next);
        // The bitmap behind previous may be freed only now, after next has been made from it.
        halved = std::move(next);
        previous = halved.get();
    }
    level->Release();
    return surface;
}

// --- Making textures ---

int GfxD3D::CreateTextureFromBitmap(GfxBitmap* bitmap, int format, int flags) {
    if (format == 0) format = defaultTextureFormat;
    // The counter moves on only after success, so a failed creation uses up no handle.
    const int h = TextureHandleCounter;
    d3d::Surface* surface = LoadBMPSurface(bitmap, format, flags);
    if (!surface) return -1;
    TextureRecord& r = textures[h];
    r = TextureRecord{};
    // One count for the one reference that came with the new surface.
    r.count = 1;
    r.surface = surface;
    d3d::SurfaceDesc d;
    surface->GetDesc(d);
    r.height = static_cast<int>(d.height);
    // Width is worked out from the pitch, so it includes row padding. With 100 pixels of 2 bytes
    // and a pitch of 208, 208 / 100 gives 2 bytes and 208 / 2 a width of 104.
    r.bytesPerPixel = d.width ? d.pitch / static_cast<int>(d.width) : 0;
    r.width = r.bytesPerPixel ? d.pitch / r.bytesPerPixel : 0;
    // This is the code LoadBMPSurface settled on, which may differ from the one asked for.
    r.format = format;
    r.flags = flags;
    r.name = "Bitmap " + std::to_string(h);
    r.handle = h;
    ++TextureHandleCounter;
    return h;
}

int GfxD3D::LoadTexture(const char* name, int format, int flags) {
    if (!name) return -1;
    if (format == 0) format = defaultTextureFormat;
    const int found = FindTexture(name, false);
    if (found >= 0) {
        TextureRecord* r = FindTextureRecord(found);
        EnsureResident(*r);
        // Loading a name again returns the same handle with one more reference, so each load needs
        // its own ReleaseTexture.
        r->AddRef();
        return found;
    }
    int w = 0, h = 0;
    bool alpha = false;
    GfxBitmapPtr bitmap = LoadBitmap(name, w, h, alpha);
    if (!bitmap) {
        GfxLog.Write2("Can't load image file: ", name);
        return -1;
    }
    // A picture with alpha overrides the requested format with code 6, 8888.
    const int handle = CreateTextureFromBitmap(bitmap.get(), alpha ? 6 : format, flags);
    if (handle < 0) {
        GfxLog.Write2("Error creating surface: ", name);
        return -1;
    }
    GfxLog.Write2("Image loaded: ", name);
    TextureRecord& r = textures[handle];
    // The name must stay the image's file name, because reloading reads the file by it.
    r.name = name;
    r.kind = 0;
    r.fileBacked = true;
    r.resident = true;
    r.lastUse = now_ms();
    return handle;
}

int GfxD3D::FindTexture(const char* name, bool localOnly) {
    if (!name) return -1;
    for (const auto& [h, r] : textures)
        if (r.name == name) return h;
    if (localOnly) return -1;
    // The other renderers are asked with localOnly set; otherwise they would search each other
    // without end.
    for (GfxD3D* other = RendererList; other; other = other->next) {
        if (other == this) continue;
        const int h = other->FindTexture(name, true);
        if (h >= 0) {
            CopyTextureFrom(*other, h);
            // The copy may fail without a result, so the table is checked for the handle.
            return FindTextureRecord(h) ? h : -1;
        }
    }
    return -1;
}

void GfxD3D::CopyTextureFrom(GfxD3D& other, int h) {
    TextureRecord* src = other.FindTextureRecord(h);
    // An evicted source has no pixels to copy and is not reloaded for this.
    if (!src || !src->surface || !pDD) return;
    d3d::SurfaceDesc sd;
    src->surface->GetDesc(sd);
    d3d::SurfaceDesc desc;
    desc.width = sd.width;
    desc.height = sd.height;
    // The copy gets no mipmap caps: only the top level is carried over.
    desc.caps = d3d::kCapsTexture;
    desc.caps2 = sd.caps2;
    desc.has_pixel_format = true;
    desc.pixel_format = sd.pixel_format;
    d3d::Surface* copy = nullptr;
    if (d3d::failed(pDD->CreateSurface(desc, &copy)) || !copy) return;
    d3d::LockedRect from, to;
    lastResult = src->surface->Lock(nullptr, from, d3d::kLockWait | d3d::kLockReadOnly);
    if (d3d::failed(lastResult)) {
        GfxLog.Write2("Can't lock src surface: ", DDErrorName(lastResult));
        copy->Release();
        return;
    }
    lastResult = copy->Lock(nullptr, to, d3d::kLockWait | d3d::kLockWriteOnly);
    if (d3d::failed(lastResult)) {
        GfxLog.Write2("Can't lock dst surface: ", DDErrorName(lastResult));
        src->surface->Unlock();
        copy->Release();
        return;
    }
    // The two surfaces may pad their rows differently; the smaller pitch stays within both.
    const int32_t pitch = std::min(from.pitch, to.pitch);
    for (uint32_t y = 0; y < sd.height; ++y)
        std::memcpy(static_cast<uint8_t*>(to.bits) + static_cast<size_t>(y) * to.pitch,
                    static_cast<const uint8_t*>(from.bits) + static_cast<size_t>(y) * from.pitch,
                    static_cast<size_t>(pitch));
    copy->Unlock();
    src->surface->Unlock();
    TextureRecord& r = textures[h];
    if (r.surface) r.ReleaseAll();
    // Name, size and flags come from the source, but the surface and count must then be replaced,
    // or this record would hold the other renderer's surface.
    r = *src;
    r.surface = copy;
    r.count = 1;
    r.resident = true;
}

int GfxD3D::CreateTexture(int w, int h, const char* name, int format, int flags) {
    if (format == 0) format = defaultTextureFormat;
    if (w <= 0 || h <= 0) return -1;
    GfxBitmap bitmap(w, h);
    const int handle = CreateTextureFromBitmap(&bitmap, format, flags);
    if (handle < 0) return -1;
    TextureRecord& r = textures[handle];
    if (name) r.name = name;
    r.resident = true;
    // The pixels exist only in the surface, so this flag keeps the texture from being evicted or
    // reloaded.
    r.fileBacked = false;
    return handle;
}

// --- Using textures ---

void GfxD3D::ReleaseTexture(int h) {
    TextureRecord* r = h < 0 ? nullptr : FindTextureRecord(h);
    if (!r) return;
    if (!r->surface && r->fileBacked && r->count > 0) {
        // An evicted texture holds no surface: its last release removes it all the same.
        if (--r->count == 0) textures.erase(h);
        return;
    }
    // A result of -1, from a record without a surface, leaves the entry in the table.
    if (r->Release() == 0) textures.erase(h);
}

void GfxD3D::SetTexture(int handle, int stage) {
    if (!pd3dDevice || stage < 0 || stage >= d3d::kMaxTextureStages) return;
    // A negative handle clears the first three stages, but switches off the colour operation only
    // on the given one.
    if (handle < 0) {
        for (uint32_t s = 0; s < 3; ++s) pd3dDevice->SetTexture(s, nullptr);
        pd3dDevice->SetTextureStageState(static_cast<uint32_t>(stage), d3d::TextureStageState::ColorOp, d3d::kTopDisable);
        return;
    }
    TextureRecord* r = FindTextureRecord(handle);
    if (!r) {
        // The search ends as soon as a copy has succeeded.
        for (GfxD3D* other = RendererList; other && !r; other = other->next) {
            if (other == this || !other->FindTextureRecord(handle)) continue;
            CopyTextureFrom(*other, handle);
            r = FindTextureRecord(handle);
        }
        if (!r) return;
    }
    if (!r->resident) EnsureResident(*r);
    // Marking the use here is what keeps a bound texture from being evicted as idle.
    r->lastUse = LastFlipTime;
    const uint32_t s = static_cast<uint32_t>(stage);
    // Brings the stage back after a negative handle or DrawLines has disabled it.
    pd3dDevice->SetTextureStageState(s, d3d::TextureStageState::ColorOp, d3d::kTopModulate);
    pd3dDevice->SetTextureStageState(s, d3d::TextureStageState::AlphaOp, d3d::kTopSelectArg1);
    pd3dDevice->SetTexture(s, r->surface);
}

void* GfxD3D::LockTexture(int handle, int* format, int* bytesPerPixel) {
    TextureRecord* r = FindTextureRecord(handle);
    if (!r) return nullptr;
    EnsureResident(*r);
    r->lastUse = LastFlipTime;
    if (!r->surface) return nullptr;
    d3d::LockedRect lr;
    // The surface stays locked until UnlockTexture. The lock is for writing only, so the old
    // pixels should not be read through the pointer.
    if (d3d::failed(r->surface->Lock(nullptr, lr, d3d::kLockWait | d3d::kLockWriteOnly))) return nullptr;
    d3d::SurfaceDesc d;
    r->surface->GetDesc(d);
    if (format) *format = r->format;
    // Rounds up to whole bytes, so a 15-bit format counts as 2.
    if (bytesPerPixel) *bytesPerPixel = static_cast<int>((d.pixel_format.bit_count + 7) / 8);
    return lr.bits;
}

int GfxD3D::UnlockTexture(int handle, void*) {
    TextureRecord* r = FindTextureRecord(handle);
    if (r && r->surface) r->surface->Unlock();
    return 0;
}

// --- Residence ---

bool GfxD3D::EnsureResident(TextureRecord& r) {
    if (r.resident) return true;
    int w = 0, h = 0;
    bool alpha = false;
    GfxBitmapPtr bitmap = LoadBitmap(r.name.c_str(), w, h, alpha);
    if (!bitmap) {
        GfxLog.Write2("Can't load image file during surface re-loading routine: ", r.name);
        r.surface = nullptr;
        return false;
    }
    // A copy is passed, so a substitute format found during the reload does not change the record.
    int format = r.format;
    d3d::Surface* surface = LoadBMPSurface(bitmap.get(), format, r.flags);
    if (!surface) {
        GfxLog.Write2("Can't create surface during re-loading routine: ", r.name);
        return false;
    }
    r.surface = surface;
    // The new surface brings one reference, so the loop starts at 1: a count of 3 needs two more.
    for (int i = 1; i < r.count; ++i) surface->AddRef();
    r.resident = true;
    r.lastUse = LastFlipTime;
    return true;
}

void GfxD3D::EvictIdleTextures() {
    for (auto& [h, r] : textures) {
        // Only textures that can be read from a file again are given up.
        if (!r.fileBacked || !r.resident || !r.surface) continue;
        if (LastFlipTime - r.lastUse < kIdleMs) continue;
        // Every counted reference must go, or the surface would stay alive. The count itself is
        // kept for EnsureResident.
        for (int i = 0; i < r.count; ++i) r.surface->Release();
        r.surface = nullptr;
        r.resident = false;
    }
}

void GfxD3D::ReloadTextures() {
    for (auto& [h, r] : textures) {
        if (r.name.empty() || !r.fileBacked) continue;
        // Evicted textures skip this step but are still read again below.
        if (r.surface) {
            for (int i = 0; i < r.count; ++i) r.surface->Release();
            r.surface = nullptr;
            r.resident = false;
        }
        int w = 0, hh = 0;
        bool alpha = false;
        GfxBitmapPtr bitmap = LoadBitmap(r.name.c_str(), w, hh, alpha);
        int format = r.format;
        d3d::Surface* surface = bitmap ? LoadBMPSurface(bitmap.get(), format, r.flags) : nullptr;
        if (!surface) {
            GfxLog.Write2("Error opening: ", r.name);
            // The first failure ends the pass, and textures after it keep what they had.
            return;
        }
        GfxLog.Write2("Image loaded: ", r.name);
        r.surface = surface;
        for (int i = 1; i < r.count; ++i) surface->AddRef();
        r.resident = true;
    }
}

void GfxD3D::ReleaseAllTextures() {
    // The records are emptied but stay in the table, so GetTextureCount still includes them.
    for (auto& [h, r] : textures) r.ReleaseAll();
}

// --- Getters ---

const char* GfxD3D::GetTextureName(int h) {
    TextureRecord* r = FindTextureRecord(h);
    // The pointer belongs to the record and is good only until the texture is removed or renamed.
    return r ? r->name.c_str() : nullptr;
}
int GfxD3D::GetTextureCount() { return static_cast<int>(textures.size()); }
int GfxD3D::GetTextureWidth(int h) {
    TextureRecord* r = FindTextureRecord(h);
    return r ? r->width : 0;
}
int GfxD3D::GetTextureHeight(int h) {
    TextureRecord* r = FindTextureRecord(h);
    return r ? r->height : 0;
}
int GfxD3D::GetTextureMemorySize(int h) {
    TextureRecord* r = FindTextureRecord(h);
    // Counts the top level alone, row padding included: 104 by 64 at 2 bytes gives 13312.
    return r ? r->width * r->height * r->bytesPerPixel : 0;
}
int GfxD3D::GetTextureKind(int h) {
    TextureRecord* r = FindTextureRecord(h);
    return r ? r->kind : 0;
}
