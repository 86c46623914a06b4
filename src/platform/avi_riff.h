// Little-endian fields and FOURCC codes shared by the AVI reader and writer (internal).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::riff {

constexpr uint32_t fourcc(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

inline uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline void put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void put32(std::vector<uint8_t>& v, uint32_t x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}
inline void set32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// A FOURCC for messages: printable characters kept, others shown as '?'.
inline std::string fourcc_text(uint32_t id) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>((id >> (8 * i)) & 0xFF);
        s += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return s;
}

// Bytes of one stored DIB row: width pixels of bits each, padded to 4 bytes.
inline uint64_t dib_stride(uint64_t width, int bits) { return (width * static_cast<uint64_t>(bits) + 31) / 32 * 4; }

// Chunk id of a stream's chunks: two decimal digits of the stream number, then the kind ("db").
inline uint32_t stream_chunk_id(unsigned stream, const char (&kind)[3]) {
    return static_cast<uint32_t>('0' + stream / 10) | static_cast<uint32_t>('0' + stream % 10) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(kind[0])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(kind[1])) << 24;
}

constexpr uint32_t kIndexKeyFrame = 0x10;  // idx1 entry flag: the chunk is a key frame
constexpr int kMaxDimension = 32768;        // widest and tallest frame either side accepts

}  // namespace plat::riff
