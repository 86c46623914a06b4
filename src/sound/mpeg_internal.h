// Pieces shared by the decoder's source files: a bounded bit reader and the start-up tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mpeg {

// Eight bytes as a big-endian number (one load and a byte swap where the compiler has one).
inline uint64_t load_be64(const uint8_t* p) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t w;
    std::memcpy(&w, p, 8);
    return __builtin_bswap64(w);
#else
    uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w = (w << 8) | p[i];
    return w;
#endif
}

// Most-significant-bit-first reader over a byte range. Bits past the end read as zero and the
// reader never touches memory beyond the range.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : data_(data), bits_(size * 8) {}
    uint32_t peek(int n) const {  // n 1..24
        size_t byte = pos_ >> 3;
        uint32_t w;
        if (byte + 4 <= (bits_ >> 3)) {
            const uint8_t* p = data_ + byte;
            w = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                (static_cast<uint32_t>(p[2]) << 8) | p[3];
        } else {
            w = 0;
            for (int i = 0; i < 4; ++i) {
                size_t b = byte + static_cast<size_t>(i);
                w = (w << 8) | ((b < (bits_ >> 3)) ? data_[b] : 0u);
            }
        }
        w <<= (pos_ & 7);
        return w >> (32 - n);
    }
    // The next 64 bits, the first in the top bit (at least 57 of them meaningful; bits past
    // the end read as zero).
    uint64_t peek64() const {
        size_t byte = pos_ >> 3;
        size_t bytes = bits_ >> 3;
        uint64_t w = 0;
        if (byte + 8 <= bytes) {
            w = load_be64(data_ + byte);
        } else {
            for (size_t i = 0; i < 8; ++i) w = (w << 8) | ((byte + i < bytes) ? data_[byte + i] : 0u);
        }
        return w << (pos_ & 7);
    }
    uint32_t get(int n) {
        if (n <= 0) return 0;
        uint32_t v;
        if (n > 24) {
            v = peek(16) << (n - 16);
            skip(16);
            v |= peek(n - 16);
            skip(n - 16);
            return v;
        }
        v = peek(n);
        skip(n);
        return v;
    }
    uint32_t bit() { return get(1); }
    void skip(int n) { pos_ += static_cast<size_t>(n); }
    size_t pos() const { return pos_; }
    void set_pos(size_t p) { pos_ = p; }
    size_t size_bits() const { return bits_; }

private:
    const uint8_t* data_;
    size_t bits_;
    size_t pos_ = 0;
};

// Most-significant-bit-first reader through a 64-bit window, for fields of 1 to 32 bits read
// one after another (no seeking). Bits past the end read as zero and the reader never
// touches memory beyond the range.
class WindowReader {
public:
    WindowReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    uint32_t get(int n) {  // n 1..32
        if (n > have_) refill();
        uint32_t v = static_cast<uint32_t>(w_ >> (64 - n));
        w_ <<= n;
        have_ -= n;
        return v;
    }

private:
    void refill() {
        if (end_ - p_ >= 8) {
            // Whole bytes below the bits held: load eight and keep those that fit.
            w_ |= load_be64(p_) >> have_;
            int bytes = (63 - have_) >> 3;
            p_ += bytes;
            have_ += bytes * 8;
            return;
        }
        while (have_ <= 56) {
            uint64_t b = p_ < end_ ? *p_++ : 0u;
            w_ |= b << (56 - have_);
            have_ += 8;
        }
    }
    const uint8_t* p_;
    const uint8_t* end_;
    uint64_t w_ = 0;  // the next bits, the first in the top bit
    int have_ = 0;    // bits held in w_
};

// Tables computed once: requantisation powers, IMDCT windows and cosines, alias reduction,
// the synthesis window and cosines, and layer I/II scale factors and grouped codes.
struct StartupTables {
    static constexpr int kMaxQuantised = 8206;  // 15 + the largest linbits value
    static constexpr int kMinQexp = -512, kMaxQexp = 63;
    float pow43[kMaxQuantised + 1];
    float pow43_signed[2 * kMaxQuantised + 1];  // sign(i) |i|^(4/3) at entry i + kMaxQuantised
    float quarter[4];          // 2^(i/4)
    float pow2_quarter[kMaxQexp - kMinQexp + 1];  // 2^(q/4) at entry q - kMinQexp
    float imdct_win[4][36];    // by block type
    float imdct_pre[18];       // 1 / (2 cos((2k + 1) pi / 72)): DCT-IV through DCT-II
    float imdct_split[9];      // 1 / (2 cos((2k + 1) pi / 36)): 18-point DCT-II through two of 9
    float dct9_cos[9][4];      // cos((2k + 1) m pi / 18) by [m][k]
    float imdct_short[6][6];   // by [input k][output 3..8] of a 12-point transform
    float alias_cs[8], alias_ca[8];
    float synth_cos[32][32];   // A[m] = sum_k S[k] cos((2k + 1) m pi / 64), by [m][k]
    float synth_fac[32];       // 0.5 / cos((2s + 1) pi / (4 * 2^p)) at entry 2^p + s, p = 0..4
    alignas(64) float synth_window[512];  // D[i] on the 16-bit scale
    float l12_scale[64];       // 2^((3 - i) / 3), entry 63 is 0
    // Layer II's grouped codes of 3, 5 and 9 levels split into their three samples, each as
    // 2 c - (levels - 1), by code (every code the field can hold, the unused ones as the
    // division splits them).
    int8_t l2_group3[32][4];
    int8_t l2_group5[128][4];
    int8_t l2_group9[1024][4];
};
const StartupTables& startup_tables();


// Reduced synthesis (output rate halved, shift 1, or quartered, shift 2) of one row of
// n = 32 >> shift subband samples into n PCM samples. vbuf holds the channel's 16 V vectors of 64
// (2n used), *slot the newest; the synthesis window is decimated. With sse2 (where the build has
// SSE2) the lanes run as SSE2 instructions, otherwise as plain C++: the same PCM either way.
void synth_reduced(int shift, bool sse2, const float* sb, float* vbuf, int* slot, float* pcm);

// Builds the Huffman decoders of layer III (once; Open calls it for a layer III stream, so
// that layers I and II do not pay for them).
void build_huffman_tables();

// Huffman decoding of layer III. The big values from line `from` to `to` (even counts) by pair table 0..31, with their
// linbits and signs, into ix. Table 0 and the unused tables give zeros and read nothing.
void huff_decode_pairs(int table, BitReader& br, int* ix, int from, int to);
// Quadruples by table 0 (A) or 1 (B) from line i while the reader is before part_end and
// four lines are left; a quadruple that runs past part_end is dropped. Returns the next line.
int huff_decode_quads(int table, BitReader& br, int* ix, int i, size_t part_end);

}  // namespace mpeg
