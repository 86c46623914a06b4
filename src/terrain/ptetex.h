// Terrain textures: texture ids turned into square pictures in the engine's pixel format.
//
// A cell's texture id (its low 12 bits) names one of:
//   0..1023     a climate texture. Bits 8-9 are the base type t (0 rock, 1 soil, 2 vegetation,
//               3 water: the current climate's four base texture names); bits 6-7, 4-5, 2-3 and
//               0-1 are the types of the cell's edges 0 (top), 1 (right), 2 (bottom), 3 (left).
//               t x 341 is the pure base texture; any other id is a transition texture: the base
//               with the edge overlays of its neighbouring types laid over it.
//   1024..3327  the configured texture ([texture] section of pte.cfg) with that id.
// Pictures are read from the engine's libraries through MFSfopen: version-5 PCX (palette indices,
// coloured through the descriptor's base/mapto moves and the current palette) or, for a
// descriptor of format "bmp", 8-bit or 24-bit uncompressed BMP.
//
// Textures are cached by id (3328 slots) until the cache is freed (climate or palette change);
// overlays by name in 16 slots taken round robin. A picture that is not side x side for its
// descriptor (64 x 64 for transition bases and overlays) is a failed decode.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ClimateDescriptor;
struct TextureDescriptor;

constexpr int kPteTextureSlots = 3328;
constexpr int kPteOverlaySlots = 16;
constexpr int kPteTransitionSide = 64;
constexpr uint16_t kPteNoTexture = 0xffff;

// The engine's pixel depth: 16 (5-6-5 pixels, the default) or 8 (palette indices).
extern int pteInternalTextureBpp;

// One picture at the internal depth: side x side pixels, top row first; at depth 16 each pixel
// is two bytes, low byte first.
struct TextureCacheEntry {
    int side = 0;
    std::vector<uint8_t> pixels;
    // Pixel i (0..side x side - 1) as a value of the internal depth.
    uint16_t pixel(size_t i) const;
};

// A decoded picture: BMP as blue, green, red bytes per pixel; PCX as one palette index per pixel;
// rows top-down.
struct PtePicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
};

// The climate whose base textures ids 0..1023 name, and the palette (256 x red, green, blue,
// 0..63) PCX pictures are coloured with. Entering a planet and changing climate set them; a
// changed climate or palette frees the texture cache.
void pte_set_texture_climate(const ClimateDescriptor* climate);
const ClimateDescriptor* pte_texture_climate();
void pte_set_texture_palette(const uint8_t* palette768);
const std::array<uint8_t, 768>& pte_texture_palette();

// The texture of an id (bits 12-15 ignored), built and cached on first use. Fatal for an id above
// 3327, a missing descriptor or a picture that cannot be decoded; null when a transition texture
// cannot be allocated.
const TextureCacheEntry* pteGetTerrainTexture(int id);
// Builds the transition texture of an id below 1024 into the cache (fatal for 1024 or more).
const TextureCacheEntry* pteCreateTransitionTexture(int id);
// The pixels of an overlay picture (64 x 64), converted with the given descriptor and cached.
const TextureCacheEntry* GetOverlayByName(const std::string& name, const TextureDescriptor& desc);
// The descriptor of an id: for 1024 or more the one with that id, else the one named by the
// current climate's base texture of type (id >> 8) & 3. Fatal when absent.
const TextureDescriptor& pteGetTextureDescriptor(int id);
// The descriptor with that id (1024 or more), null when none.
const TextureDescriptor* pte_texture_descriptor_by_id(int id);
// The name to load for an id (the climate's base name below 1024, the descriptor's name above);
// empty when absent.
std::string pteTextureDescForId(int id);
// The base id t x 341 of a climate base texture name, else the id (1024 or more) of a descriptor
// of that name, else 0xffff.
uint16_t pteTextureIdByName(const std::string& name);
// The transition name of the base texture descriptor of an id below 1024 (empty when none).
std::string pte_transition_name(int id);
// 0xffff when either id is 1024 or more or a's base type is not lower than b's; else a's base
// type in the fields the mask clears and b's fields elsewhere.
uint16_t pteTransitionMerge(int a, int b, int mask);
// The mask that clears edge c (0..3) of a climate texture id: 831, 975, 1011, 1020.
int pte_edge_mask(int edge);

// A new cache entry in the internal format from a decoded picture and its descriptor; null when
// the picture does not fit the descriptor (see the header comment) or allocation fails.
TextureCacheEntry* pteConvertTexture(const PtePicture& picture, const TextureDescriptor& desc);

// The engine's decoders, reading a file of the resource libraries (MFSfopen; a missing file is
// fatal there). 1 on success, 0 on failure; the reason of a failure goes to the host's warning
// hook and to pte_decode_error().
int pteReadBmp(const char* file_name, PtePicture& out);
int pteReadPcx(const char* file_name, PtePicture& out);
// The same over bytes in memory; error gets the reason of a failure.
bool pte_decode_bmp(const uint8_t* data, size_t size, PtePicture& out, std::string& error);
bool pte_decode_pcx(const uint8_t* data, size_t size, PtePicture& out, std::string& error);
// Why the last decode failed.
const std::string& pte_decode_error();
// A BMP picture (format must be "bmp") as pixel rows in top-down order, each row 3 bytes a pixel
// (blue, green, red) padded to a multiple of 4 bytes; empty when it cannot be read.
std::vector<uint8_t> pteLoadBmpImage(const char* file_name, const char* format, int* width = nullptr,
                                     int* height = nullptr);

// Frees every cached texture and overlay (a changed climate or palette rebuilds them).
void pte_free_texture_cache();
// True when the slot of id holds a texture (for tests and tools).
bool pte_texture_cached(int id);
// The name held by overlay slot i (empty when free) and the slot the next new overlay takes.
std::string pte_overlay_slot_name(int slot);
int pte_next_overlay_slot();
// Frees the caches, the decoder buffers and the texture state (pteShutdown).
void pte_textures_shutdown();
