// Start-up tables of the MPEG audio decoder and the Huffman decoders of layer III.
#include <cmath>
#include <mutex>
#include <vector>

#include "sound/mpeg_internal.h"
#include "sound/mpeg_tables.h"

namespace mpeg {
namespace {

constexpr double kPi = 3.14159265358979323846;

void build(StartupTables& t) {
    for (int i = 0; i < 8207; ++i) t.pow43[i] = static_cast<float>(std::pow(static_cast<double>(i), 4.0 / 3.0));
    for (int i = 0; i < 4; ++i) t.quarter[i] = static_cast<float>(std::pow(2.0, i / 4.0));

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
    // Long IMDCT: x[i] = sum_k X[k] cos(pi / 72 (2i + 19)(2k + 1)); rows hold i = 9..26.
    for (int r = 0; r < 18; ++r)
        for (int k = 0; k < 18; ++k)
            t.imdct_long[k][r] = static_cast<float>(std::cos(kPi / 72 * (2 * (r + 9) + 19) * (2 * k + 1)));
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
            t.synth_cos[m][k] = t.synth_cos_t[k][m] = static_cast<float>(std::cos((2 * k + 1) * m * kPi / 64));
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
}

// A Huffman decoder: a binary tree with an 8-bit first-level lookup.
struct HuffDecoder {
    struct Node {
        int child[2] = {-1, -1};  // >= 0: node; < -1: leaf with value -(child + 2)
    };
    struct Entry {
        int16_t len = 0;   // bits used by a leaf; 0: continue at node after 8 bits
        int16_t value = 0;  // leaf value, or the node to continue from
    };
    std::vector<Node> nodes;
    Entry lookup[256];
    bool valid = false;

    void build(const HuffSource& src, int count) {
        nodes.assign(1, Node{});
        for (int v = 0; v < count; ++v) {
            int len = src.lengths[v];
            uint32_t code = src.codes[v];
            int n = 0;
            for (int b = len - 1; b >= 0; --b) {
                int bit = (code >> b) & 1;
                if (b == 0) {
                    nodes[static_cast<size_t>(n)].child[bit] = -(v + 2);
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
        for (int p = 0; p < 256; ++p) {
            int n = 0;
            Entry e;
            for (int b = 0; b < 8; ++b) {
                int c = nodes[static_cast<size_t>(n)].child[(p >> (7 - b)) & 1];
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
                if (b == 7) {
                    e.len = 0;
                    e.value = static_cast<int16_t>(n);
                }
            }
            lookup[p] = e;
        }
        valid = true;
    }

    int decode(BitReader& br) const {
        const Entry& e = lookup[br.peek(8)];
        if (e.len) {
            br.skip(e.len);
            return e.value;
        }
        br.skip(8);
        int n = e.value;
        for (int guard = 0; guard < 32; ++guard) {
            int c = nodes[static_cast<size_t>(n)].child[br.bit()];
            if (c < -1) return -(c + 2);
            if (c == -1) return 0;
            n = c;
        }
        return 0;
    }
};

struct HuffSet {
    HuffDecoder pair[32];
    int pair_size[32] = {};
    HuffDecoder quad[2];
};

const HuffSet& huff_set() {
    static const HuffSet* set = [] {
        auto* s = new HuffSet;
        for (int t = 0; t < 32; ++t) {
            HuffSource src = huff_source(t);
            if (!src.codes) continue;
            s->pair[t].build(src, src.size * src.size);
            s->pair_size[t] = src.size;
        }
        for (int t = 0; t < 2; ++t) s->quad[t].build(huff_quad_source(t), 16);
        return s;
    }();
    return *set;
}

}  // namespace

const StartupTables& startup_tables() {
    static const StartupTables* tables = [] {
        auto* t = new StartupTables;
        build(*t);
        huff_set();
        return t;
    }();
    return *tables;
}

int huff_decode_pair(int table, BitReader& br) {
    const HuffSet& s = huff_set();
    if (table <= 0 || table >= 32 || !s.pair[table].valid) return 0;
    int v = s.pair[table].decode(br);
    int size = s.pair_size[table];
    return ((v / size) << 8) | (v % size);
}

int huff_decode_quad(int table, BitReader& br) { return huff_set().quad[table ? 1 : 0].decode(br); }

}  // namespace mpeg
