// Pieces shared by the decoder's source files: a bounded bit reader and the start-up tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mpeg {

// Most-significant-bit-first reader over a byte range. Bits past the end read as zero and the
// reader never touches memory beyond the range.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : data_(data), bits_(size * 8) {}
    uint32_t peek(int n) const {  // n 1..24
        size_t byte = pos_ >> 3;
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) {
            size_t b = byte + static_cast<size_t>(i);
            w = (w << 8) | ((b < (bits_ >> 3)) ? data_[b] : 0u);
        }
        w <<= (pos_ & 7);
        return w >> (32 - n);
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

// Tables computed once: requantisation powers, IMDCT windows and cosines, alias reduction,
// the synthesis window and cosines, layer I/II scale factors, and the Huffman decoders.
struct StartupTables {
    float pow43[8207];
    float quarter[4];          // 2^(i/4)
    float imdct_win[4][36];    // by block type
    float imdct_long[18][18];  // by [input k][output 9..26]
    float imdct_short[6][6];   // by [input k][output 3..8] of a 12-point transform
    float alias_cs[8], alias_ca[8];
    float synth_cos[32][32];   // A[m] = sum_k S[k] cos((2k + 1) m pi / 64), by [m][k]
    float synth_cos_t[32][32];  // the same by [k][m]
    float synth_window[512];   // D[i] on the 16-bit scale
    float l12_scale[64];       // 2^((3 - i) / 3), entry 63 is 0
};
const StartupTables& startup_tables();

// Huffman decoding of layer III: pairs by table 0..31 (x in the high byte, y in the low),
// quadruples by table 0 (A) or 1 (B) as bits v w x y.
int huff_decode_pair(int table, BitReader& br);
int huff_decode_quad(int table, BitReader& br);

}  // namespace mpeg
