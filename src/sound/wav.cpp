/*
 * Reads a WAV image held in memory and builds one from PCM bytes. The reader walks the chunks from
 * front to back, keeps the format from "fmt " and stops at "data", handing back an offset into the
 * caller's image, not a copy. The writer lays down a 44-byte header and then the sound bytes, so a
 * playable result reads back with its sound at offset 44.
 */
#include "sound/wav.h"

#include <cstring>

namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
    // Widened before the shift: a top byte of 0x80 or more moved up 24 bits would not fit a signed
    // int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void put_id(std::vector<uint8_t>& v, const char* id) { v.insert(v.end(), id, id + 4); }

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

}  // namespace

bool wav_parse(const uint8_t* image, size_t size, WavImage& out, std::string* error) {
    if (!image || size < 12 || std::memcmp(image, "RIFF", 4) != 0) return fail(error, "not a RIFF file");
    size_t at = std::memcmp(image + 8, "WAVE", 4) == 0 ? 12 : 8;
    bool have_format = false;
    plat::PcmFormat format;
    // at cannot pass size, because a chunk is stepped over only when its whole body fits in what
    // remains.
    while (at < size) {
        if (size - at < 8) return fail(error, "chunk header cut off at byte " + std::to_string(at));
        const uint8_t* chunk = image + at;
        uint32_t chunk_size = le32(chunk + 4);
        // Subtracting avoids an overflow that at + 8 + chunk_size could have; the check above
        // keeps size - at at 8 or more.
        if (chunk_size > size - at - 8) {
            return fail(error, "chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' at byte " +
                                   std::to_string(at) + " runs past the end of the file");
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The last field read below ends at byte 23 of the chunk: 8 bytes of header plus 16 of
            // body.
            if (chunk_size < 16) return fail(error, "\"fmt \" chunk is too short");
            format.channels = le16(chunk + 10);
            format.rate = le32(chunk + 12);
            format.bits = le16(chunk + 22);
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format) return fail(error, "\"data\" comes before \"fmt \"");
            if (!format.valid()) {
                return fail(error, "unplayable format: " + std::to_string(format.channels) + " channels, " +
                                       std::to_string(format.bits) + " bits, " + std::to_string(format.rate) + " Hz");
            }
            if (chunk_size < format.block()) return fail(error, "no sound in \"data\"");
            // out is written only here, so a failed parse leaves it as it was.
            out.format = format;
            out.data_offset = at + 8;
            out.data_size = chunk_size;
            return true;
        }
        // Chunks follow each other directly: no pad byte after an odd size.
        at += 8 + static_cast<size_t>(chunk_size);
    }
    return fail(error, "no \"data\" chunk");
}

std::vector<uint8_t> wav_write(const plat::PcmFormat& format, const std::vector<uint8_t>& pcm) {
    std::vector<uint8_t> v;
    v.reserve(44 + pcm.size());
    put_id(v, "RIFF");
    // Counts the bytes after this field: 4 for "WAVE", 24 for "fmt ", 8 for the "data" header.
    // 1000 sound bytes give 1036.
    put32(v, static_cast<uint32_t>(36 + pcm.size()));
    put_id(v, "WAVE");
    put_id(v, "fmt ");
    put32(v, 16);
    put16(v, 1);
    put16(v, format.channels);
    put32(v, format.rate);
    put32(v, format.bytes_per_second());
    put16(v, static_cast<uint16_t>(format.block()));
    put16(v, format.bits);
    put_id(v, "data");
    put32(v, static_cast<uint32_t>(pcm.size()));
    v.insert(v.end(), pcm.begin(), pcm.end());
    return v;
}
