// Terrain textures, transition textures, overlays and the engine's picture decoders.
#include "terrain/ptetex.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/bytes.h"
#include "platform/image/bmp.h"
#include "platform/image/pcx.h"
#include "terrain/pte_host.h"
#include "terrain/pte.h"
#include "terrain/ptestream.h"

// Turns texture ids into square pictures at the engine's pixel depth and keeps them until the
// climate or palette changes. pteGetTerrainTexture is the main way in: it returns a cached entry
// at once, decodes and converts a file for a pure id, and composes a mixed id from its base
// picture and edge overlays. Climate, palette, caches, decoder buffers and the last error sit in
// one shared state object, so climate and palette have to be set before the first request.
int pteInternalTextureBpp = 16;

namespace {

// Each mask clears one two-bit edge field and keeps bits 8-9, so masking cannot change the base
// type: 831 is 1100111111 in binary and clears bits 6-7.
constexpr int kEdgeMasks[4] = {831, 975, 1011, 1020};
const char* const kEdgeSuffix[4] = {"tn", "rn", "bn", "ln"};
constexpr int kMaxTextureSize = 12;  // log2 of the largest side taken (4096 pixels)

struct Overlay {
    std::string name;
    std::unique_ptr<TextureCacheEntry> entry;
};

struct TextureState {
    std::array<std::unique_ptr<TextureCacheEntry>, kPteTextureSlots> cache;
    std::array<Overlay, kPteOverlaySlots> overlays;
    int next_overlay = 0;
    // Borrowed, not copied: the descriptor has to outlive its use here.
    const ClimateDescriptor* climate = nullptr;
    std::array<uint8_t, 768> palette{};
    PtePicture bmp_buffer;  // reused by every BMP decode
    PtePicture pcx_buffer;  // reused by every PCX decode
    std::string decode_error;
};

TextureState& state() {
    static TextureState s;
    return s;
}

void check_depth() {
    if (pteInternalTextureBpp != 8 && pteInternalTextureBpp != 16)
        pteFatalError("pteInternalTextureBpp==8 || pteInternalTextureBpp==16");
}

// Cached pixels keep the depth they were made with, while pteCreateTransitionTexture indexes base
// and overlay with the current one, so change the depth only while the cache is empty.
size_t bytes_per_pixel() { return pteInternalTextureBpp == 16 ? 2 : 1; }

std::unique_ptr<TextureCacheEntry> new_entry(int side) {
    auto e = std::unique_ptr<TextureCacheEntry>(new (std::nothrow) TextureCacheEntry);
    if (!e) return nullptr;
    e->side = side;
    try {
        e->pixels.assign(static_cast<size_t>(side) * side * bytes_per_pixel(), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return e;
}

void put_pixel(TextureCacheEntry& e, size_t i, uint16_t v) {
    if (pteInternalTextureBpp == 16) {
        e.pixels[2 * i] = static_cast<uint8_t>(v);
        e.pixels[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    } else {
        e.pixels[i] = static_cast<uint8_t>(v);
    }
}

// Returns false so that a caller can report and fail in one statement; in read_picture that false
// becomes the result 0.
bool decode_failed(std::string reason) {
    state().decode_error = std::move(reason);
    pte_call_warning(state().decode_error);
    pteLogString("$TEX$ " + state().decode_error + "\n");
    return false;
}

// The picture's file on the textures path: name + ".bmp" for a "bmp" descriptor, else ".pcx".
std::string texture_path(const std::string& name, const TextureDescriptor& desc) {
    return pte_install().textures + name + (desc.format == "bmp" ? ".bmp" : ".pcx");
}

// Decodes the picture of a descriptor into the decoder's buffer and converts it; null when the
// file cannot be decoded or does not fit the descriptor.
std::unique_ptr<TextureCacheEntry> load_picture(const std::string& path, const TextureDescriptor& desc) {
    // The buffer is shared, so its contents last until the next decode of that format, while the
    // converted entry has its own pixels. pteConvertTexture hands over a raw pointer, which the
    // returned unique_ptr then owns.
    const bool bmp = desc.format == "bmp";
    PtePicture& picture = bmp ? state().bmp_buffer : state().pcx_buffer;
    if (!(bmp ? pteReadBmp(path.c_str(), picture) : pteReadPcx(path.c_str(), picture))) return nullptr;
    return std::unique_ptr<TextureCacheEntry>(pteConvertTexture(picture, desc));
}

}  // namespace

// Tells the depth from the buffer's length, not from pteInternalTextureBpp, so an entry reads in
// the depth it was made with. The index is not checked.
uint16_t TextureCacheEntry::pixel(size_t i) const {
    if (pixels.size() == static_cast<size_t>(side) * side * 2) return plat::le16(pixels.data() + 2 * i);
    return pixels[i];
}

// Climates are compared by address: setting the same pointer again keeps the cache, even if the
// descriptor's contents have changed.
void pte_set_texture_climate(const ClimateDescriptor* climate) {
    if (climate != state().climate) pte_free_texture_cache();
    state().climate = climate;
}

const ClimateDescriptor* pte_texture_climate() { return state().climate; }

// Reads 768 bytes. The cache goes even when the colours are the same, because 16-bit pixels have
// the old palette worked into them.
void pte_set_texture_palette(const uint8_t* palette768) {
    std::copy(palette768, palette768 + 768, state().palette.begin());
    pte_free_texture_cache();
}

const std::array<uint8_t, 768>& pte_texture_palette() { return state().palette; }

int pte_edge_mask(int edge) { return kEdgeMasks[edge & 3]; }

const TextureDescriptor* pte_texture_descriptor_by_id(int id) {
    for (const auto& t : pte_config().textures)
        if (t.id == id) return &t;
    return nullptr;
}

static const TextureDescriptor* descriptor_by_name(const std::string& name) {
    for (const auto& t : pte_config().textures)
        if (t.name == name) return &t;
    return nullptr;
}

// Relies on pteFatalError not returning, as there is no descriptor to hand back after it. Below
// 1024 the edge bits play no part: 277 and 341 both resolve through base[1].
const TextureDescriptor& pteGetTextureDescriptor(int id) {
    if (id >= 1024) {
        if (const TextureDescriptor* t = pte_texture_descriptor_by_id(id)) return *t;
        pteFatalError("PTE configuration error! Texture Descriptor not found: " + std::to_string(id));
    }
    const ClimateDescriptor* c = state().climate;
    if (!c) pteFatalError("PTE configuration error! Texture Descriptor not found: " + std::to_string(id));
    const std::string& name = c->base[(id >> 8) & 3];
    if (const TextureDescriptor* t = descriptor_by_name(name)) return *t;
    pteFatalError("PTE configuration error! Texture Descriptor not found: " + name);
}

std::string pteTextureDescForId(int id) {
    if (id < 1024) return state().climate ? state().climate->base[(id >> 8) & 3] : std::string();
    const TextureDescriptor* t = pte_texture_descriptor_by_id(id);
    return t ? t->name : std::string();
}

// Climate names are searched first, so a configured texture that also serves as base type 2 yields
// 2 x 341 = 682 and not its own id.
uint16_t pteTextureIdByName(const std::string& name) {
    if (const ClimateDescriptor* c = state().climate)
        for (int t = 0; t < 4; ++t)
            if (c->base[t] == name) return static_cast<uint16_t>(t * 341);
    for (const auto& t : pte_config().textures)
        if (t.name == name && t.id >= 1024) return static_cast<uint16_t>(t.id);
    return kPteNoTexture;
}

std::string pte_transition_name(int id) {
    if (id >= 1024) return {};
    return pteGetTextureDescriptor(((id >> 8) & 3) * 341).transition;
}

// With a = 0, b = 341 and mask 831, b & mask is 277 and the fill is 0: b keeps type 1 and its edge
// 0 becomes type 0. The edges of a are ignored.
uint16_t pteTransitionMerge(int a, int b, int mask) {
    if (a >= 1024 || b >= 1024 || a < 0 || b < 0) return kPteNoTexture;
    const int ta = (a >> 8) & 3, tb = (b >> 8) & 3;
    if (ta >= tb) return kPteNoTexture;
    // 341 is 0101010101 in binary, so the product repeats the type in all five two-bit fields;
    // ~mask then leaves the edge being replaced.
    const int fill = (ta * 341) & ~mask & 0x3ff;
    return static_cast<uint16_t>((b & mask) | fill);
}

// The caller owns the result. The pixel loop has no bounds checks of its own and depends on the
// size tests made before it.
TextureCacheEntry* pteConvertTexture(const PtePicture& picture, const TextureDescriptor& desc) {
    check_depth();
    if (desc.size < 0 || desc.size > kMaxTextureSize) {
        decode_failed("texture " + desc.name + ": size " + std::to_string(desc.size) + " out of range");
        return nullptr;
    }
    const int side = 1 << desc.size;
    if (picture.width != side || picture.height != side) {
        decode_failed("texture " + desc.name + ": picture is " + std::to_string(picture.width) + " x " +
                      std::to_string(picture.height) + ", its descriptor asks for " + std::to_string(side) + " x " +
                      std::to_string(side));
        return nullptr;
    }
    const bool bmp = desc.format == "bmp";
    const size_t n = static_cast<size_t>(side) * side;
    if (picture.bytes.size() != n * (bmp ? 3 : 1)) {
        decode_failed("texture " + desc.name + ": picture data does not match its size");
        return nullptr;
    }
    if (bmp && pteInternalTextureBpp == 8) {
        decode_failed("texture " + desc.name + ": BMP textures need the 16-bit pixel depth");
        return nullptr;
    }
    std::unique_ptr<TextureCacheEntry> e = new_entry(side);
    if (!e) return nullptr;
    const auto& pal = state().palette;
    for (size_t i = 0; i < n; ++i) {
        if (bmp) {
            const uint8_t* p = &picture.bytes[3 * i];  // blue, green, red
            // Cuts 8-bit channels to 5, 6 and 5 bits: red 8, green 128, blue 255 give 1 << 11 | 32
            // << 5 | 31 = 3103.
            put_pixel(*e, i, static_cast<uint16_t>((p[2] >> 3) << 11 | (p[1] >> 2) << 5 | (p[0] >> 3)));
            continue;
        }
        int g = picture.bytes[i];
        // The first matching block of 16 indices is moved, and the break keeps the moved index
        // from matching again. With base 32 and mapto 96, index 37 becomes 101; & 0xff keeps it
        // within the palette.
        for (int k = 0; k < static_cast<int>(kPteMaxTexturePairs); ++k) {
            if (desc.base[k] <= g && g < desc.base[k] + 16) {
                g = (g - desc.base[k] + desc.mapto[k]) & 0xff;
                break;
            }
        }
        if (pteInternalTextureBpp == 8) {
            put_pixel(*e, i, static_cast<uint16_t>(g));
        } else {
            // Palette components have 6 bits, so green fits its field as it is, while red and blue
            // are halved to 5 bits.
            const int r = pal[3 * g] & 63, gr = pal[3 * g + 1] & 63, b = pal[3 * g + 2] & 63;
            put_pixel(*e, i, static_cast<uint16_t>((r / 2) << 11 | gr << 5 | (b / 2)));
        }
    }
    return e.release();
}

const TextureCacheEntry* pteGetTerrainTexture(int id) {
    TextureState& s = state();
    // Map cells can carry a flag above bit 11: 0x1155 becomes 341. Ids 3328..4095 survive the mask
    // and are refused next.
    id &= 0xfff;
    if (id >= kPteTextureSlots) pteFatalError("pteGetTerrainTexture(): invalid TextureId " + std::to_string(id));
    if (s.cache[id]) return s.cache[id].get();
    // A climate id other than t x 341 has at least one differing edge. The builder calls back here
    // for the base id, which is pure and takes the loading path, so the recursion ends there.
    if (id < 1024 && id != ((id >> 8) & 3) * 341) return pteCreateTransitionTexture(id);

    const std::string name = pteTextureDescForId(id);
    if (name.empty()) pteFatalError("pteGetTerrainTexture: texture descriptor not found! ID = " + std::to_string(id) + "\n");
    const TextureDescriptor& desc = pteGetTextureDescriptor(id);
    const std::string path = texture_path(name, desc);
    std::unique_ptr<TextureCacheEntry> e = load_picture(path, desc);
    if (!e) pteFatalError("texture file not found: " + path + "\n");
    s.cache[id] = std::move(e);
    return s.cache[id].get();
}

// Stores a new entry under the id, copies the base picture into it and lays the overlays on top.
// Edges go from 0 to 3, so where two overlays cover the same pixel the later edge wins.
const TextureCacheEntry* pteCreateTransitionTexture(int id) {
    TextureState& s = state();
    if (id >= 1024 || id < 0) pteFatalError("pteCreateTransitionTexture(): invalid TextureId");
    check_depth();
    const int base_id = ((id >> 8) & 3) * 341;
    pteGetTextureDescriptor(base_id);
    std::unique_ptr<TextureCacheEntry> made = new_entry(kPteTransitionSide);
    if (!made) return nullptr;
    s.cache[id] = std::move(made);
    TextureCacheEntry& e = *s.cache[id];

    const TextureCacheEntry* base = pteGetTerrainTexture(base_id);
    if (base->side != kPteTransitionSide)
        pteFatalError("pteCreateTransitionTexture(): base texture " + pteTextureDescForId(base_id) + " is not 64 x 64");
    e.pixels = base->pixels;
    const size_t bpp = bytes_per_pixel();
    for (int c = 0; c < 4; ++c) {
        // Edge 0 sits in bits 6-7, edge 3 in bits 0-1. For id 277 (base type 1), c = 0 reads type
        // 0, which differs, so type 0's "tn" overlay is laid; the other three edges equal the base
        // and are skipped.
        const int shift = 6 - 2 * c;
        const int t = (id >> shift) & 3;
        if (t == ((base_id >> shift) & 3)) continue;
        const TextureDescriptor& neighbour = pteGetTextureDescriptor(t * 341);
        if (neighbour.transition.empty()) continue;
        const TextureCacheEntry* overlay = GetOverlayByName(neighbour.transition + kEdgeSuffix[c], neighbour);
        const size_t n = static_cast<size_t>(kPteTransitionSide) * kPteTransitionSide;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* src = &overlay->pixels[i * bpp];
            // Pixels whose bytes are all zero are transparent. At depth 16 the converted colour is
            // tested, so a palette entry that turns into black lets the base show through,
            // whatever its index.
            if (src[0] == 0 && (bpp == 1 || src[1] == 0)) continue;
            std::copy(src, src + bpp, &e.pixels[i * bpp]);
        }
    }
    return &e;
}

// The lookup goes by name alone, so the descriptor matters only on the load that fills a slot.
// Slots are replaced in loading order and a hit does not renew them: the returned pointer ends
// with the 16th new overlay after it, or when the cache is freed.
const TextureCacheEntry* GetOverlayByName(const std::string& name, const TextureDescriptor& desc) {
    TextureState& s = state();
    for (const auto& o : s.overlays)
        if (o.entry && o.name == name) return o.entry.get();
    const std::string path = texture_path(name, desc);
    std::unique_ptr<TextureCacheEntry> e = load_picture(path, desc);
    if (e && e->side != kPteTransitionSide) {
        decode_failed("overlay " + name + " is not 64 x 64");
        e.reset();
    }
    if (!e) pteFatalError("GetOverlayByName(): texture not found: " + path + "\n");
    Overlay& slot = s.overlays[s.next_overlay];
    s.next_overlay = (s.next_overlay + 1) % kPteOverlaySlots;
    slot.name = name;
    slot.entry = std::move(e);
    return slot.entry.get();
}

// ---- decoders ----

bool pte_decode_pcx(const uint8_t* data, size_t size, PtePicture& out, std::string& error) {
    if (!data || size < 128) return error = "pcx: file shorter than its 128-byte header", false;
    plat::ByteReader r(data, size);
    r.u8();  // manufacturer
    const uint8_t version = r.u8();
    r.u8();  // encoding
    r.u8();  // bits per pixel
    const int xmin = r.i16(), ymin = r.i16(), xmax = r.i16(), ymax = r.i16();
    r.seek(66);
    const int bytes_per_line = r.u16();
    if (xmax < xmin || ymax < ymin) return error = "pcx: picture size out of range", false;
    const int width = xmax - xmin + 1, height = ymax - ymin + 1;
    if (width > plat::kPictureMaxSide || height > plat::kPictureMaxSide) return error = "pcx: picture size out of range", false;
    // Pixels are decoded as one continuous stream with no padding skipped, so longer stored lines
    // would shift every row after the first.
    if (bytes_per_line > width) return error = "pcx: bytes per line beyond the width", false;
    const size_t total = static_cast<size_t>(width) * height;
    try {
        if (out.bytes.size() != total) out.bytes.assign(total, 0);
    } catch (const std::bad_alloc&) {
        return error = "PCX: malloc failed", false;
    }
    size_t have = 0, pos = 128;
    while (have < total) {
        if (pos >= size) return error = "pcx: pixel data ends early", false;
        uint8_t b = data[pos++];
        size_t count = 1;
        // Two set top bits mark a run with its count in the low six bits: C5 07 writes five pixels
        // of 7. A single pixel of C0 or above therefore has to be stored as a run of one.
        if ((b & 0xc0) == 0xc0) {
            count = b & 0x3f;
            if (pos >= size) return error = "pcx: pixel data ends early", false;
            b = data[pos++];
        }
        if (count > total - have) return error = "pcx: a run passes the end of the picture", false;
        for (size_t i = 0; i < count; ++i) out.bytes[have++] = b;
    }
    out.width = width;
    out.height = height;
    // Tested after out is filled, so a file of another version returns false with its picture
    // already in out.
    if (version != 5) return error = "pcx: version " + std::to_string(version) + ", not 5", false;
    return true;
}

bool pte_decode_bmp(const uint8_t* data, size_t size, PtePicture& out, std::string& error) {
    plat::BmpInfo info;
    std::string why;
    if (!plat::bmp_info(data, size, info, &why)) return error = "bmp: " + why, false;
    if (info.bits != 8 && info.bits != 24) return error = "bmp: bits per pixel must be 8 or 24", false;
    std::vector<uint32_t> pixels;
    if (!plat::bmp_decode(data, size, pixels, info, &why)) return error = "bmp: " + why, false;
    const size_t n = pixels.size();
    try {
        if (out.bytes.size() != n * 3) out.bytes.assign(n * 3, 0);
    } catch (const std::bad_alloc&) {
        return error = "bmp: malloc failed", false;
    }
    for (size_t i = 0; i < n; ++i) {
        // Blue is in the low byte of each value: 0x00FF8000 is stored as 00, 80, FF.
        out.bytes[3 * i] = static_cast<uint8_t>(pixels[i]);
        out.bytes[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        out.bytes[3 * i + 2] = static_cast<uint8_t>(pixels[i] >> 16);
    }
    out.width = info.width;
    out.height = info.height;
    return true;
}

// Takes the whole file and closes the stream before decoding, so a failed decode cannot keep a
// stream slot occupied.
static int read_picture(const char* file_name, PtePicture& out,
                        bool (*decode)(const uint8_t*, size_t, PtePicture&, std::string&)) {
    TerrainStream* s = MFSfopen(file_name, "rb");
    if (!s) return decode_failed(std::string("cannot open ") + file_name);
    const std::vector<uint8_t> bytes = pte_stream_rest(s);
    MFSfclose(s);
    std::string error;
    if (!decode(bytes.data(), bytes.size(), out, error)) return decode_failed(error + " (" + file_name + ")");
    return 1;
}

int pteReadBmp(const char* file_name, PtePicture& out) { return read_picture(file_name, out, pte_decode_bmp); }
int pteReadPcx(const char* file_name, PtePicture& out) { return read_picture(file_name, out, pte_decode_pcx); }

const std::string& pte_decode_error() { return state().decode_error; }

std::vector<uint8_t> pteLoadBmpImage(const char* file_name, const char* format, int* width, int* height) {
    if (!format || std::string(format) != "bmp") pteFatalError("!strcmp(format,\"bmp\")");
    PtePicture picture;
    if (!pteReadBmp(file_name, picture)) return {};
    // Rounds the row up to a multiple of 4: width 5 needs 15 bytes and gets 16, the last one
    // staying 0.
    const size_t row = (static_cast<size_t>(picture.width) * 3 + 3) & ~size_t{3};
    std::vector<uint8_t> out(row * picture.height, 0);
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(&picture.bytes[static_cast<size_t>(y) * picture.width * 3], static_cast<size_t>(picture.width) * 3,
                    &out[y * row]);
    if (width) *width = picture.width;
    if (height) *height = picture.height;
    return out;
}

// Ends the life of the pointers handed out by pteGetTerrainTexture and GetOverlayByName. Polygons
// filled by pteSetMeshTextures hold such pointers and have to be textured again before use.
void pte_free_texture_cache() {
    TextureState& s = state();
    for (auto& e : s.cache) e.reset();
    for (auto& o : s.overlays) o = Overlay{};
    s.next_overlay = 0;
}

bool pte_texture_cached(int id) { return id >= 0 && id < kPteTextureSlots && state().cache[id] != nullptr; }

std::string pte_overlay_slot_name(int slot) {
    const Overlay& o = state().overlays[slot % kPteOverlaySlots];
    return o.entry ? o.name : std::string();
}

int pte_next_overlay_slot() { return state().next_overlay; }

void pte_textures_shutdown() {
    TextureState& s = state();
    pte_free_texture_cache();
    s.climate = nullptr;
    s.palette.fill(0);
    s.bmp_buffer = PtePicture{};
    s.pcx_buffer = PtePicture{};
    s.decode_error.clear();
}
