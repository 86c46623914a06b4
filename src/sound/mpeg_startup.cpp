// Start-up tables of the MPEG audio decoder and the Huffman decoders of layer III.
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "sound/mpeg_internal.h"
#include "sound/mpeg_lanes.h"
#include "sound/mpeg_tables.h"

namespace mpeg {
namespace {

constexpr double kPi = 3.14159265358979323846;

void build(StartupTables& t) {
    for (int i = 0; i < 8207; ++i) t.pow43[i] = static_cast<float>(std::pow(static_cast<double>(i), 4.0 / 3.0));
    for (int i = 0; i < 4; ++i) t.quarter[i] = static_cast<float>(std::pow(2.0, i / 4.0));
    for (int i = -StartupTables::kMaxQuantised; i <= StartupTables::kMaxQuantised; ++i)
        t.pow43_signed[i + StartupTables::kMaxQuantised] = i < 0 ? -t.pow43[-i] : t.pow43[i];
    for (int q = StartupTables::kMinQexp; q <= StartupTables::kMaxQexp; ++q)
        t.pow2_quarter[q - StartupTables::kMinQexp] = std::ldexp(t.quarter[q & 3], q >> 2);

    // IMDCT windows by block type (0 normal, 1 start, 2 short, 3 stop).
    for (int i = 0; i < 36; ++i) t.imdct_win[0][i] = static_cast<float>(std::sin(kPi / 36 * (i + 0.5)));
    for (int i = 0; i < 36; ++i) {
        double v1, v3;
        if (i < 18) v1 = std::sin(kPi / 36 * (i + 0.5));
        else if (i < 24) v1 = 1.0;
        else if (i < 30) v1 = std::sin(kPi / 12 * (i - 18 + 0.5));
        else v1 = 0.0;
        if (i < 6) v3 = 0.0;
        else if (i < 12) v3 = std::sin(kPi / 12 * (i - 6 + 0.5));
        else if (i < 18) v3 = 1.0;
        else v3 = std::sin(kPi / 36 * (i + 0.5));
        t.imdct_win[1][i] = static_cast<float>(v1);
        t.imdct_win[3][i] = static_cast<float>(v3);
        t.imdct_win[2][i] = i < 12 ? static_cast<float>(std::sin(kPi / 12 * (i + 0.5))) : 0.0f;
    }
    // Long IMDCT, x[i] = sum_k X[k] cos(pi / 72 (2i + 19)(2k + 1)), through a DCT-IV of 18.
    for (int k = 0; k < 18; ++k) t.imdct_pre[k] = static_cast<float>(0.5 / std::cos((2 * k + 1) * kPi / 72));
    for (int k = 0; k < 9; ++k) t.imdct_split[k] = static_cast<float>(0.5 / std::cos((2 * k + 1) * kPi / 36));
    for (int m = 0; m < 9; ++m)
        for (int k = 0; k < 4; ++k) t.dct9_cos[m][k] = static_cast<float>(std::cos((2 * k + 1) * m * kPi / 18));
    // Short IMDCT: y[i] = sum_k X[k] cos(pi / 24 (2i + 7)(2k + 1)); rows hold i = 3..8.
    for (int r = 0; r < 6; ++r)
        for (int k = 0; k < 6; ++k)
            t.imdct_short[k][r] = static_cast<float>(std::cos(kPi / 24 * (2 * (r + 3) + 7) * (2 * k + 1)));
    static const double kAliasC[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    for (int i = 0; i < 8; ++i) {
        double sq = std::sqrt(1.0 + kAliasC[i] * kAliasC[i]);
        t.alias_cs[i] = static_cast<float>(1.0 / sq);
        t.alias_ca[i] = static_cast<float>(kAliasC[i] / sq);
    }
    for (int m = 0; m < 32; ++m)
        for (int k = 0; k < 32; ++k)
            t.synth_cos[m][k] = static_cast<float>(std::cos((2 * k + 1) * m * kPi / 64));
    for (int p = 0; p < 5; ++p)
        for (int q = 0; q < (1 << p); ++q)
            t.synth_fac[(1 << p) + q] = static_cast<float>(0.5 / std::cos((2 * q + 1) * kPi / (4 << p)));
    t.synth_fac[0] = 0.0f;
    // The window on the 16-bit scale: D[i] * 32768.
    for (int i = 0; i < 512; ++i) {
        int32_t d;
        if (i <= 256) d = kSynthWindow[i];
        else if (i % 64 == 0) d = kSynthWindow[512 - i];
        else d = -kSynthWindow[512 - i];
        t.synth_window[i] = static_cast<float>(d * 0.5);
    }
    for (int i = 0; i < 63; ++i) t.l12_scale[i] = static_cast<float>(std::pow(2.0, (3 - i) / 3.0));
    t.l12_scale[63] = 0.0f;
    auto groups = [](int levels, int codes, int8_t (*out)[4]) {
        for (int code = 0; code < codes; ++code) {
            int c = code;
            for (int i = 0; i < 3; ++i) {
                out[code][i] = static_cast<int8_t>(2 * (c % levels) - (levels - 1));
                c /= levels;
            }
            out[code][3] = 0;
        }
    };
    groups(3, 32, t.l2_group3);
    groups(5, 128, t.l2_group5);
    groups(9, 1024, t.l2_group9);
}

// A Huffman decoder: a binary tree with a first-level lookup of kLookupBits bits. Pair tables
// store their leaves as x << 8 | y.
constexpr int kLookupBits = 10;
struct HuffDecoder {
    struct Node {
        int child[2] = {-1, -1};  // >= 0: node; < -1: leaf with value -(child + 2)
    };
    struct Entry {
        int16_t len = 0;   // bits used by a leaf; 0: continue at node after 8 bits
        int16_t value = 0;  // leaf value, or the node to continue from
    };
    std::vector<Node> nodes;
    Entry lookup[1 << kLookupBits];
    bool valid = false;

    // pair_size: values per dimension of a pair table (0 for the quadruple tables).
    void build(const HuffSource& src, int count, int pair_size) {
        nodes.assign(1, Node{});
        for (int v = 0; v < count; ++v) {
            int len = src.lengths[v];
            uint32_t code = src.codes[v];
            int n = 0;
            for (int b = len - 1; b >= 0; --b) {
                int bit = (code >> b) & 1;
                if (b == 0) {
                    int leaf = pair_size ? ((v / pair_size) << 8) | (v % pair_size) : v;
                    nodes[static_cast<size_t>(n)].child[bit] = -(leaf + 2);
                } else {
                    int next = nodes[static_cast<size_t>(n)].child[bit];
                    if (next < 0) {
                        next = static_cast<int>(nodes.size());
                        nodes[static_cast<size_t>(n)].child[bit] = next;
                        nodes.push_back(Node{});
                    }
                    n = next;
                }
            }
        }
        for (int p = 0; p < (1 << kLookupBits); ++p) {
            int n = 0;
            Entry e;
            for (int b = 0; b < kLookupBits; ++b) {
                int c = nodes[static_cast<size_t>(n)].child[(p >> (kLookupBits - 1 - b)) & 1];
                if (c < -1) {
                    e.len = static_cast<int16_t>(b + 1);
                    e.value = static_cast<int16_t>(-(c + 2));
                    break;
                }
                if (c == -1) {  // unused code: stop with value 0
                    e.len = static_cast<int16_t>(b + 1);
                    e.value = 0;
                    break;
                }
                n = c;
                if (b == kLookupBits - 1) {
                    e.len = 0;
                    e.value = static_cast<int16_t>(n);
                }
            }
            lookup[p] = e;
        }
        valid = true;
    }

    // Decodes from a window whose first bit is the top bit; used: the bits taken.
    int decode_window(uint64_t w, int& used) const {
        const Entry& e = lookup[w >> (64 - kLookupBits)];
        if (e.len) {
            used = e.len;
            return e.value;
        }
        int n = e.value;
        for (int b = kLookupBits; b < 40; ++b) {
            int c = nodes[static_cast<size_t>(n)].child[(w >> (63 - b)) & 1];
            if (c < 0) {
                used = b + 1;
                return c < -1 ? -(c + 2) : 0;
            }
            n = c;
        }
        used = 40;
        return 0;
    }

};

// Whole values in one look-up: for every pattern of the next kLookupBits bits whose code and
// sign bits (and no linbits) fit in them, the signed values and the bits taken; len 0 sends the
// decoder the long way.
struct PairFast {
    int8_t x = 0, y = 0;
    uint8_t len = 0;
};
struct QuadFast {
    int8_t v[4] = {};
    uint8_t len = 0;
};

struct HuffSet {
    HuffDecoder pair[32];
    HuffDecoder quad[2];
    PairFast pair_fast[32][1 << kLookupBits];
    QuadFast quad_fast[2][1 << kLookupBits];  // a quadruple always fits: 6 code bits, 4 signs
};

// The sign bit after `used` bits of window w: the value, negated when the bit is set.
int with_sign(int v, uint64_t w, int& used) {
    if (!v) return 0;
    bool negative = (w << used) >> 63;
    ++used;
    return negative ? -v : v;
}

void build_fast(HuffSet& s) {
    for (int p = 0; p < (1 << kLookupBits); ++p) {
        const uint64_t w = static_cast<uint64_t>(p) << (64 - kLookupBits);
        for (int t = 0; t < 32; ++t) {
            if (!s.pair[t].valid) continue;
            int used = 0;
            const int v = s.pair[t].decode_window(w, used);
            int x = v >> 8, y = v & 0xFF;
            if (s.pair[t].lookup[p].len == 0 || (huff_linbits(t) && (x == 15 || y == 15))) continue;
            x = with_sign(x, w, used);
            y = with_sign(y, w, used);
            if (used > kLookupBits) continue;
            s.pair_fast[t][p] = {static_cast<int8_t>(x), static_cast<int8_t>(y), static_cast<uint8_t>(used)};
        }
        for (int t = 0; t < 2; ++t) {
            int used = 0;
            const int q = s.quad[t].decode_window(w, used);
            QuadFast& f = s.quad_fast[t][p];
            for (int k = 0; k < 4; ++k) f.v[k] = static_cast<int8_t>(with_sign((q >> (3 - k)) & 1, w, used));
            f.len = static_cast<uint8_t>(used);
        }
    }
}

const HuffSet& huff_set() {
    static const HuffSet* set = [] {
        auto* s = new HuffSet;
        for (int t = 0; t < 32; ++t) {
            HuffSource src = huff_source(t);
            if (!src.codes) continue;
            s->pair[t].build(src, src.size * src.size, src.size);
        }
        for (int t = 0; t < 2; ++t) s->quad[t].build(huff_quad_source(t), 16, 0);
        build_fast(*s);
        return s;
    }();
    return *set;
}

}  // namespace

namespace {
std::atomic<bool> g_vector_path{true};
std::atomic<bool> g_wide_path{true};
}  // namespace

bool vector_path() { return g_vector_path.load(std::memory_order_relaxed); }
void set_vector_path(bool on) { g_vector_path.store(on, std::memory_order_relaxed); }
bool wide_path() { return g_wide_path.load(std::memory_order_relaxed); }
void set_wide_path(bool on) { g_wide_path.store(on, std::memory_order_relaxed); }

bool cpu_has_avx_fma() {
#if KVL_MPEG_HAVE_AVX
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
#else
    return false;
#endif
}

const StartupTables& startup_tables() {
    static const StartupTables* tables = [] {
        auto* t = new StartupTables;
        build(*t);
        return t;
    }();
    return *tables;
}

void build_huffman_tables() { huff_set(); }

void huff_decode_pairs(int table, BitReader& br, int* ix, int from, int to) {
    const HuffSet& s = huff_set();
    if (table <= 0 || table >= 32 || !s.pair[table].valid) {
        for (int i = from; i < to; ++i) ix[i] = 0;
        return;
    }
    const HuffDecoder& d = s.pair[table];
    const PairFast* fast = s.pair_fast[table];
    const int linbits = huff_linbits(table);
    // One window serves a whole pair: a code of at most 19 bits, two linbits fields of at
    // most 13 and two sign bits.
    for (int i = from; i < to; i += 2) {
        const uint64_t w = br.peek64();
        const PairFast& f = fast[w >> (64 - kLookupBits)];
        if (f.len) {
            br.skip(f.len);
            ix[i] = f.x;
            ix[i + 1] = f.y;
            continue;
        }
        int used;
        const int v = d.decode_window(w, used);
        // Each value: its linbits when it is 15, then its sign bit when it is not 0.
        auto value = [&](int a) {
            if (linbits && a == 15) {
                a += static_cast<int>((w << used) >> (64 - linbits));
                used += linbits;
            }
            return with_sign(a, w, used);
        };
        ix[i] = value(v >> 8);
        ix[i + 1] = value(v & 0xFF);
        br.skip(used);
    }
}

int huff_decode_quads(int table, BitReader& br, int* ix, int i, size_t part_end) {
    const QuadFast* fast = huff_set().quad_fast[table ? 1 : 0];
    while (i + 4 <= 576 && br.pos() < part_end) {
        const QuadFast& f = fast[br.peek64() >> (64 - kLookupBits)];
        br.skip(f.len);
        if (br.pos() > part_end) break;  // the last quadruple ran past the part: drop it
        for (int k = 0; k < 4; ++k) ix[i + k] = f.v[k];
        i += 4;
    }
    return i;
}

}  // namespace mpeg
