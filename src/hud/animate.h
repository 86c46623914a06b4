// The flight screens' 2D artwork: bitmaps decoded once from PCX, TGA or BMP files of the
// resource libraries and kept in main memory by name (the texture cache), and the surface cache
// that turns a bitmap into a device texture the first time it is drawn and binds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/d3d/d3d.h"

// Bitmap flags.
constexpr int kBitmapOpaque = 0x4;     // 8-bit: no pixel uses index 0
constexpr int kBitmap1555 = 0x40;      // 16-bit A1R5G5B5
constexpr int kBitmap565 = 0x80;       // 16-bit R5G6B5
constexpr int kBitmap8888 = 0x100;     // 32-bit, bytes blue, green, red, alpha
// Pixel-format codes of texture_load.
constexpr int kFormatIndexed = 0;
constexpr int kFormat1555 = 0x613;
constexpr int kFormat8888 = 0x22B8;
constexpr int kFormat565 = 0x235;
// Image types of texture_load.
constexpr int kImagePcx = 0, kImageTga = 1, kImageBmp = 2;

struct Bitmap {
    Bitmap* next = nullptr;        // cache list link
    int width = 0;
    int height = 0;
    std::vector<uint8_t*> rows;    // height row pointers
    int flags = 0;
    std::string name;
    int tileCount = 0;             // 0, or the number of tiles after bitmap_tile
    int tilesAcross = 1;
    int tilesDown = 1;
    std::vector<Bitmap*> tiles;    // the tile records (they point into this bitmap's pixels)
    std::vector<uint8_t> pixels;   // the pixel block; empty for tiles and pixel-less bitmaps

    int bytes_per_pixel() const { return (flags & kBitmap8888) ? 4 : (flags & (kBitmap1555 | kBitmap565)) ? 2 : 1; }
};

// The cached bitmap of that name (any case), else decodes the file (type 0 PCX, 1 TGA, 2 BMP)
// into the format (0 keep 8-bit indices, 0x613 1555, 0x22B8 8888, 0x235 565). Null when the file
// is missing, damaged or of an unsupported type or format.
Bitmap* texture_load(const char* name, int type, int format);
// Why the last texture_load found no picture (a damaged one is also reported on standard error
// and in the game log); empty after one that loaded or was cached.
const std::string& texture_load_error();
// A new bitmap with its pixel block (none when noPixels is set: rows are the caller's).
Bitmap* bitmap_create(int width, int height, const char* name, int flags, int noPixels);
// Frees a bitmap (unlinking it from the cache list) and its tiles.
void bitmap_free(Bitmap* bitmap);
// Frees every cached bitmap (shutdown), with the log lines of the game log.
void texture_cache_free();
// The head of the cache list (newest first).
Bitmap* texture_cache_head();

// Whole file from RESLIB3.RES, then the language library, then RESLIB2.RES: its bytes (valid
// until the next read) and size, or null.
const uint8_t* resource_file_read(const char* name, size_t* size);
// Replaces the resource libraries as the source of resource_file_read (tests); an empty
// function restores them.
using ResourceFileReader = std::function<const uint8_t*(const char* name, size_t* size)>;
void resource_file_reader_set(ResourceFileReader reader);

// The material of untextured-looking 2D artwork: full white ambient and diffuse.
extern const plat::d3d::Material FullAmbientMaterial;
// Sets the material on the renderer when it differs from the current one (the full-ambient
// one while the tactical map is shown).
void material_set(const plat::d3d::Material* material);
extern const plat::d3d::Material* CurrentMaterial;

// Binds the bitmap's surface to texture stage 0, creating it on first use: 1, or 0 when the
// surface could not be made (the whole cache is then dropped; callers try once more).
int surface_cache_bind(Bitmap* bitmap, const plat::d3d::Material* material);
// Binds the cached surface of the bitmap named NAME: 1, or 0 when none is cached yet (a caller
// whose bitmap is costly to make asks this first).
int surface_cache_bind_cached(const std::string& name);
// Frees every surface and forgets the bound name.
void g2d_surface_cache_free();
// Frees the surfaces only.
void surface_cache_root_free();
// Forgets the bound name without unbinding (g2d_end).
void surface_cache_forget_bound();
// Number of surfaces in the cache.
int surface_cache_size();
