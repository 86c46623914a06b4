// Layer III of the MPEG audio decoder: side information, bit reservoir, scale factors,
// Huffman decoding, requantisation, stereo processing, reordering, alias reduction, IMDCT with
// window switching, overlap-add and frequency inversion.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "sound/mpeg_audio.h"
#include "sound/mpeg_internal.h"
#include "sound/mpeg_lanes.h"
#include "sound/mpeg_tables.h"

namespace {
// The farthest a frame can point back: main_data_begin is a 9-bit field (0 to 511) or an 8-bit one
// (0 to 255) in the low-rate versions, so older bytes can be dropped.
constexpr int kReservoirKeep = 511;
// After the trim to 511 bytes at least 3585 stay free for a frame's main data. reservoir_ must
// hold at least this many bytes, since decode_layer3 bounds its copy by this constant and not by
// the container's size.
constexpr int kReservoirCapacity = 4096;

// Row of the scale factor band tables, three sampling rates to a version: version 1 with sr_index
// 2 gives row 5.
int rate_group(int version, int sr_index) { return version * 3 + sr_index; }

// The hybrid filter bank runs on four subbands side by side, one in each lane of T (see
// mpeg_lanes.h); the overlap of a channel is kept as [18][32] so that a group's lanes lie
// together.
constexpr int kLanes = 4;

// 9-point cosine transform X[m] = sum of x[k] cos((2k + 1) m pi / 18), mirrored inputs paired.
template <class T>
KVL_MPEG_INLINE void dct9(const mpeg::StartupTables& t, const T* x, T* out) {
    // For input 8 - k the cosine is (-1)^m times that of input k, so even outputs need only the
    // sums and odd outputs only the differences: four products each instead of nine.
    T s[4], d[4];
    for (int k = 0; k < 4; ++k) {
        s[k] = x[k] + x[8 - k];
        d[k] = x[k] - x[8 - k];
    }
    for (int m = 0; m < 9; ++m) {
        const float* c = t.dct9_cos[m];
        const T* src = (m & 1) ? d : s;
        T sum = (src[0] * c[0] + src[1] * c[1]) + (src[2] * c[2] + src[3] * c[3]);
        // The middle input has no partner. Its cosine is 1 for m = 0, 4 and 8, -1 for m = 2 and 6,
        // and 0 for odd m, which therefore skip it.
        if (!(m & 1)) sum = (m & 2) ? sum - x[4] : sum + x[4];  // x[4] cos(m pi / 2)
        out[m] = sum;
    }
}

// Long block: the 36-point IMDCT through an 18-point DCT-IV, which is an 18-point DCT-II of
// the pre-scaled input (its neighbouring outputs summed), itself two 9-point transforms.
// Windowed and added to the overlap ov (rows of 32), which takes the second half.
template <class T>
KVL_MPEG_INLINE void imdct_long(const mpeg::StartupTables& t, const T* x, const float* win, float* ov, T* out) {
    // g carries the even outputs of the 18-point DCT-II and h the odd ones. Dividing h by 2
    // cos((2k + 1) pi / 36) lets each odd output be formed below as the sum of two neighbouring
    // 9-point outputs.
    T g[9], h[9];
    for (int k = 0; k < 9; ++k) {
        T a = x[k] * t.imdct_pre[k], b = x[17 - k] * t.imdct_pre[17 - k];
        g[k] = a + b;
        h[k] = (a - b) * t.imdct_split[k];
    }
    T ge[9], ho[9];
    dct9(t, g, ge);
    dct9(t, h, ho);
    T c2[18];
    for (int m = 0; m < 9; ++m) c2[2 * m] = ge[m];
    for (int m = 0; m < 8; ++m) c2[2 * m + 1] = ho[m] + ho[m + 1];
    // The neighbour ho[9] would be a sum over cos((2k + 1) pi / 2), which is zero, so the last odd
    // output is ho[8] alone.
    c2[17] = ho[8];
    // y[9 + r] = -D[17 - r] with D[n] = c2[n] + c2[n + 1] (c2[18] = 0); the rest by symmetry.
    T y[36];
    y[9] = -c2[17];
    for (int r = 1; r < 18; ++r) y[9 + r] = -(c2[17 - r] + c2[18 - r]);
    // Only y[9] to y[26] are computed. The first half is odd about its middle (y[0] = -y[17], y[8]
    // = -y[9]) and the second half even (y[27] = y[26], y[35] = y[18]).
    for (int k = 0; k < 9; ++k) {
        y[k] = -y[17 - k];
        y[27 + k] = y[26 - k];
    }
    for (int k = 0; k < 18; ++k) {
        // The old overlap row has to be read before the store below replaces it with this block's
        // second half, which the next granule will add. Only the four floats of this group's lanes
        // are touched in each row.
        out[k] = y[k] * win[k] + T::load(ov + k * 32);
        (y[k + 18] * win[k + 18]).store(ov + k * 32);
    }
}

// Short blocks: three 12-point IMDCTs on the interleaved lines, windowed and laid at 6, 12 and
// 18; the overlap rows are ov_stride apart.
template <class T>
KVL_MPEG_INLINE void imdct_short(const mpeg::StartupTables& t, const T* x, float* ov, int ov_stride, T* out) {
    // The three windows cover 6..17, 12..23 and 18..29, so neighbours overlap by six samples; 0..5
    // and 30..35 stay zero and there the output is the old overlap alone.
    T z[36];
    for (int k = 0; k < 36; ++k) z[k] = T::zero();
    for (int w = 0; w < 3; ++w) {
        T y[12];
        for (int r = 0; r < 6; ++r) {
            // Window w owns inputs w, w + 3, w + 6 and so on, the order that the reordering step
            // in layer3_granule produces. Only outputs 3 to 8 are summed; the loop after this
            // fills the other six by the same symmetry as in the long block.
            T sum = x[w] * t.imdct_short[0][r];
            for (int k = 1; k < 6; ++k) sum = sum + x[3 * k + w] * t.imdct_short[k][r];
            y[r + 3] = sum;
        }
        for (int k = 0; k < 3; ++k) {
            y[k] = -y[5 - k];
            y[9 + k] = y[8 - k];
        }
        for (int k = 0; k < 12; ++k) z[6 + 6 * w + k] = z[6 + 6 * w + k] + y[k] * t.imdct_win[2][k];
    }
    for (int k = 0; k < 18; ++k) {
        out[k] = z[k] + T::load(ov + k * ov_stride);
        z[k + 18].store(ov + k * ov_stride);
    }
}

// The IMDCT, overlap-add and frequency inversion of the first `groups` groups of four
// subbands of one channel: xr the 576 lines, ov the overlap [18][32], rows[k * 64 + sb] the
// output (rows of both channels interleaved).
template <class T>
void hybrid_groups(const mpeg::StartupTables& t, const float* xr, float* ov, bool shortb, bool mixed,
                   const float* long_win, int groups, float* rows) {
    // sb0 is a multiple of four, so lanes 1 and 3 hold the odd subbands in every group.
    const T invert = T::set(1.0f, -1.0f, 1.0f, -1.0f);  // odd samples of odd subbands
    for (int gi = 0; gi < groups; ++gi) {
        const int sb0 = gi * kLanes;
        const float* q = xr + sb0 * 18;
        T x[18], out[18];
        // Turns the lines of four subbands on their side: lane l of x[k] is line k of subband sb0
        // + l.
        for (int k = 0; k < 18; ++k) x[k] = T::set(q[k], q[18 + k], q[36 + k], q[54 + k]);
        if (!shortb) {
            imdct_long(t, x, long_win, ov + sb0, out);
        } else if (mixed && gi == 0) {
            // Subbands 0 and 1 are long blocks with the normal window, 2 and 3 short.
            float ov_short[18][kLanes], out_long[18][kLanes], out_short[18][kLanes];
            // Both transforms run on all four lanes and half of each result is thrown away.
            // imdct_long overwrites the overlap of all four, so the short transform needs a copy
            // of the old values taken first.
            for (int k = 0; k < 18; ++k)
                for (int l = 0; l < kLanes; ++l) ov_short[k][l] = ov[k * 32 + l];
            imdct_long(t, x, t.imdct_win[0], ov, out);
            for (int k = 0; k < 18; ++k) out[k].store(out_long[k]);
            imdct_short(t, x, &ov_short[0][0], kLanes, out);
            for (int k = 0; k < 18; ++k) {
                out[k].store(out_short[k]);
                // Lanes 2 and 3 of ov now hold the unwanted long result; they are replaced by the
                // short one, while lanes 0 and 1 keep theirs.
                ov[k * 32 + 2] = ov_short[k][2];
                ov[k * 32 + 3] = ov_short[k][3];
                out[k] = T::set(out_long[k][0], out_long[k][1], out_short[k][2], out_short[k][3]);
            }
        } else {
            imdct_short(t, x, ov + sb0, 32, out);
        }
        for (int k = 0; k < 18; ++k) ((k & 1) ? out[k] * invert : out[k]).store(rows + k * 64 + sb0);
    }
}
}  // namespace

// Returns the number of side information bytes, or -1 with si untouched when the data is too
// short. The sizes follow from the fields: a granule takes 59 bits, or 63 in the low-rate
// versions, so mono at version 0 is 9 + 5 + 4 + 2 * 59 = 136 bits, or 17 bytes.
int MpegAudioDecoder::read_layer3_side_info(const Header& h, const uint8_t* data, int size, SideInfo& si) {
    int nch = coded_channels_;
    bool lsf = h.version > 0;
    int bytes = lsf ? (nch == 1 ? 9 : 17) : (nch == 1 ? 17 : 32);
    if (size < bytes) return -1;
    mpeg::BitReader br(data, static_cast<size_t>(bytes));
    if (lsf) {
        si.main_data_begin = static_cast<int>(br.get(8));
        br.skip(nch == 1 ? 1 : 2);
    } else {
        si.main_data_begin = static_cast<int>(br.get(9));
        br.skip(nch == 1 ? 5 : 3);
        for (int ch = 0; ch < nch; ++ch)
            for (int b = 0; b < 4; ++b) si.scfsi[ch][b] = static_cast<int>(br.get(1));
    }
    int ngr = lsf ? 1 : 2;
    for (int gr = 0; gr < ngr; ++gr) {
        for (int ch = 0; ch < nch; ++ch) {
            Granule& g = si.gr[gr][ch];
            // Each branch below reads only some of the fields, so the rest must start from their
            // defaults and not from an earlier granule.
            g = Granule{};
            g.part2_3_length = static_cast<int>(br.get(12));
            // big_values counts pairs of lines; the field can say 511, but 288 pairs already fill
            // all 576 lines.
            g.big_values = std::min(static_cast<int>(br.get(9)), 288);
            g.global_gain = static_cast<int>(br.get(8));
            g.scalefac_compress = static_cast<int>(br.get(lsf ? 9 : 4));
            g.window_switching = static_cast<int>(br.get(1));
            // Both branches consume 22 bits, so the fields after them sit at the same place either
            // way.
            if (g.window_switching) {
                g.block_type = static_cast<int>(br.get(2));
                g.mixed = static_cast<int>(br.get(1));
                for (int i = 0; i < 2; ++i) g.table_select[i] = static_cast<int>(br.get(5));
                for (int i = 0; i < 3; ++i) g.subblock_gain[i] = static_cast<int>(br.get(3));
                g.region0_count = (g.block_type == 2 && !g.mixed) ? 8 : 7;
                g.region1_count = 36;
            } else {
                for (int i = 0; i < 3; ++i) g.table_select[i] = static_cast<int>(br.get(5));
                g.region0_count = static_cast<int>(br.get(4));
                g.region1_count = static_cast<int>(br.get(3));
            }
            if (!lsf) g.preflag = static_cast<int>(br.get(1));
            g.scalefac_scale = static_cast<int>(br.get(1));
            g.count1table = static_cast<int>(br.get(1));
        }
    }
    return bytes;
}

// Main data may begin in earlier frames, so this frame's bytes are appended to the reservoir
// before anything is decoded. With side_info_only the work stops there, which keeps the reservoir
// filled for the frames that follow.
void MpegAudioDecoder::decode_layer3(const Header& h, const uint8_t* data, int size, int sample_offset,
                                     bool side_info_only) {
    SideInfo si;
    int sib = read_layer3_side_info(h, data, size, si);
    int ngr = h.version > 0 ? 1 : 2;
    bool ok = sib >= 0;
    int main_bytes = ok ? size - sib : 0;
    // The fill level before this frame's bytes go in; main_data_begin counts back from here, so it
    // has to follow the trim below.
    int before = reservoir_len_;
    if (ok) {
        // Keep the last bytes the next frames can reach back to, then append this frame's.
        if (reservoir_len_ > kReservoirKeep) {
            // memmove because the ranges can overlap: with 600 bytes held, bytes 89 to 599 move
            // down to 0.
            std::memmove(reservoir_.data(), reservoir_.data() + reservoir_len_ - kReservoirKeep, kReservoirKeep);
            before = reservoir_len_ = kReservoirKeep;
        }
        main_bytes = std::min(main_bytes, kReservoirCapacity - reservoir_len_);
        std::memcpy(reservoir_.data() + reservoir_len_, data + sib, static_cast<size_t>(main_bytes));
        reservoir_len_ += main_bytes;
        std::memset(reservoir_.data() + reservoir_len_, 0, reservoir_.size() - static_cast<size_t>(reservoir_len_));
        // The frame cannot be decoded, but its bytes are already stored and later frames can still
        // refer to them.
        if (si.main_data_begin > before) ok = false;  // the reservoir does not reach back that far
    }
    if (side_info_only) return;
    // With 511 bytes held before and main_data_begin 200, reading starts at byte 311 and runs on
    // into this frame's own data.
    int start = ok ? before - si.main_data_begin : 0;
    mpeg::BitReader br(reservoir_.data() + start, static_cast<size_t>(ok ? reservoir_len_ - start : 0));
    for (int gr = 0; gr < ngr; ++gr) {
        if (!ok) {
            // A frame that cannot be decoded still yields its full number of granules. The null
            // reader skips parsing and stereo, and zero lines go through the filter bank, so the
            // previous overlap fades out and the output keeps its length.
            for (auto& x : xr_) x.fill(0.0f);
            nonzero_[0] = nonzero_[1] = 0;
            SideInfo empty;
            layer3_granule(h, empty, gr, sample_offset + gr * 576, nullptr);
        } else {
            layer3_granule(h, si, gr, sample_offset + gr * 576, &br);
        }
    }
}

// Works in three passes: each channel is parsed and requantised into xr_, then the two channels
// are combined, then each goes through the hybrid filter bank into rows for synth_rows. Stereo
// must wait until both channels are parsed, since the right channel's scale factors double as
// intensity positions. A null brp leaves out the first two passes and expects xr_ to be cleared by
// the caller.
void MpegAudioDecoder::layer3_granule(const Header& h, const SideInfo& si, int gr, int sample_offset,
                                      mpeg::BitReader* brp) {
    const mpeg::StartupTables& t = mpeg::startup_tables();
    const int nch = coded_channels_;
    const bool lsf = h.version > 0;
    const int rg = rate_group(h.version, h.sr_index);
    const uint16_t* sfbl = mpeg::kSfbLong[rg];
    const uint16_t* sfbs = mpeg::kSfbShort[rg];
    const bool joint = h.mode == 1;
    const bool ms = joint && (h.mode_ext & 2);
    const bool intensity = joint && (h.mode_ext & 1);
    // Set while the right channel's scale factors are parsed and used later by the intensity step.
    int is_scale = 0;

    for (int ch = 0; ch < nch && brp; ++ch) {
        mpeg::BitReader& br = *brp;
        const Granule& g = si.gr[gr][ch];
        size_t part_start = br.pos();
        // The length covers scale factors and Huffman data together, so it is counted from before
        // the scale factors are read.
        size_t part_end = part_start + static_cast<size_t>(g.part2_3_length);
        const bool shortb = g.window_switching && g.block_type == 2;
        int preflag_on = g.preflag;

        // Scale factors.
        if (!lsf) {
            // Two field widths in bits, the first for the lower bands and the second for the upper
            // ones. A width of 0 reads nothing and gives 0, as BitReader::get returns early.
            int slen1 = mpeg::kSlen[0][g.scalefac_compress];
            int slen2 = mpeg::kSlen[1][g.scalefac_compress];
            if (shortb) {
                int sfb0 = 0;
                if (g.mixed) {
                    for (int sfb = 0; sfb < 8; ++sfb) scalefac_l_[ch][sfb] = static_cast<int>(br.get(slen1));
                    sfb0 = 3;
                }
                for (int sfb = sfb0; sfb < 12; ++sfb)
                    for (int w = 0; w < 3; ++w) scalefac_s_[ch][sfb][w] = static_cast<int>(br.get(sfb < 6 ? slen1 : slen2));
                for (int w = 0; w < 3; ++w) scalefac_s_[ch][12][w] = 0;
            } else {
                static const int kGroups[5] = {0, 6, 11, 16, 21};
                for (int b = 0; b < 4; ++b) {
                    // In the second granule a set scfsi flag means the group's factors are those
                    // of the first, so scalefac_l_ has to keep its contents between granules. The
                    // first granule reads them regardless.
                    if (gr == 0 || !si.scfsi[ch][b]) {
                        for (int sfb = kGroups[b]; sfb < kGroups[b + 1]; ++sfb)
                            scalefac_l_[ch][sfb] = static_cast<int>(br.get(b < 2 ? slen1 : slen2));
                    }
                }
                scalefac_l_[ch][21] = scalefac_l_[ch][22] = 0;
            }
        } else {
            // One 9-bit number packs up to four field widths and the choice of band layout. For
            // example 300 is below 400: 300 >> 4 = 18 gives widths 3 and 3, and the low four bits,
            // 12, give 3 and 0.
            int sfc = g.scalefac_compress;
            int slen[4] = {};
            int tab;
            bool preflag = false;
            // The right channel under intensity stereo packs its widths differently, and the
            // lowest bit picks the intensity step: 101 sets is_scale to 1 and leaves 50, giving
            // widths 1, 2 and 2.
            if (intensity && ch == 1) {
                int isc = sfc >> 1;
                is_scale = sfc & 1;
                if (isc < 180) {
                    slen[0] = isc / 36; slen[1] = (isc % 36) / 6; slen[2] = (isc % 36) % 6; tab = 3;
                } else if (isc < 244) {
                    isc -= 180;
                    slen[0] = (isc % 64) >> 4; slen[1] = (isc % 16) >> 2; slen[2] = isc % 4; tab = 4;
                } else {
                    isc -= 244;
                    slen[0] = isc / 3; slen[1] = isc % 3; tab = 5;
                }
            } else if (sfc < 400) {
                slen[0] = (sfc >> 4) / 5; slen[1] = (sfc >> 4) % 5; slen[2] = (sfc & 15) >> 2; slen[3] = sfc & 3; tab = 0;
            } else if (sfc < 500) {
                sfc -= 400;
                slen[0] = (sfc >> 2) / 5; slen[1] = (sfc >> 2) % 5; slen[2] = sfc & 3; tab = 1;
            } else {
                sfc -= 500;
                slen[0] = sfc / 3; slen[1] = sfc % 3; tab = 2;
                preflag = true;
            }
            int kind = shortb ? (g.mixed ? 2 : 1) : 0;
            int vals[40] = {};
            // The largest value each field can hold, 7 for a 3-bit one. In the right channel that
            // value marks a band as not intensity coded.
            int maxv[40] = {};
            int n = 0;
            for (int p = 0; p < 4; ++p) {
                for (int j = 0; j < mpeg::kLsfSfbCount[tab][kind][p] && n < 40; ++j, ++n) {
                    vals[n] = static_cast<int>(br.get(slen[p]));
                    maxv[n] = (1 << slen[p]) - 1;
                }
            }
            if (!shortb) {
                for (int sfb = 0; sfb < 22; ++sfb) {
                    scalefac_l_[ch][sfb] = sfb < n ? vals[sfb] : 0;
                    if (ch == 1) is_max_l_[sfb] = sfb < n ? maxv[sfb] : 0;
                }
                scalefac_l_[ch][22] = 0;
            } else {
                int idx = 0;
                int sfb0 = 0;
                if (g.mixed) {
                    for (int sfb = 0; sfb < 6; ++sfb, ++idx) {
                        scalefac_l_[ch][sfb] = vals[idx];
                        if (ch == 1) is_max_l_[sfb] = maxv[idx];
                    }
                    sfb0 = 3;
                }
                for (int sfb = sfb0; sfb < 13; ++sfb) {
                    for (int w = 0; w < 3; ++w, ++idx) {
                        scalefac_s_[ch][sfb][w] = idx < n ? vals[idx] : 0;
                        if (ch == 1) is_max_s_[sfb] = idx < n ? maxv[idx] : 0;
                    }
                }
            }
            // In the low-rate versions no preflag bit is sent; scalefac_compress of 500 and above
            // implies it.
            if (preflag) preflag_on = 1;
        }

        // Huffman decoding.
        int ix[576];
        int big = std::min(g.big_values * 2, 576);
        int r1, r2;
        if (shortb && !g.mixed) {
            r1 = sfbs[3] * 3;
            r2 = 576;
        } else if (shortb) {
            r1 = 36;
            r2 = 576;
        } else if (g.window_switching) {
            r1 = sfbl[8];
            r2 = 576;
        } else {
            // region0_count and region1_count are one less than the number of bands. With 15 and 7
            // the second boundary would be band 24, past the last edge at 22, hence the limit.
            r1 = sfbl[std::min(g.region0_count + 1, 22)];
            r2 = sfbl[std::min(g.region0_count + g.region1_count + 2, 22)];
        }
        // The order 0 <= r1 <= r2 <= big makes the three calls cover the big values exactly once.
        // With big = 100 and boundaries 196 and 342 both become 100, and the second and third
        // calls have nothing to do.
        r1 = std::min(r1, big);
        r2 = std::min(std::max(r2, r1), big);
        mpeg::huff_decode_pairs(g.table_select[0], br, ix, 0, r1);
        mpeg::huff_decode_pairs(g.table_select[1], br, ix, r1, r2);
        mpeg::huff_decode_pairs(g.table_select[2], br, ix, r2, big);
        int i = mpeg::huff_decode_quads(g.count1table, br, ix, big, part_end);
        int nz = i;
        if (i < 576) std::memset(ix + i, 0, static_cast<size_t>(576 - i) * sizeof ix[0]);
        // The next channel or granule starts at part_end whatever the Huffman codes consumed, so
        // padding is skipped and an overrun is undone.
        br.set_pos(part_end);
        while (nz > 0 && ix[nz - 1] == 0) --nz;
        // One past the last non-zero line. Requantisation, the intensity region and the number of
        // subbands to transform all depend on it.
        nonzero_[ch] = nz;

        // Requantisation.
        float* xr = xr_[static_cast<size_t>(ch)].data();
        // The loops below stop at nz, so lines above it would otherwise keep values of the
        // previous granule.
        std::memset(xr, 0, 576 * sizeof xr[0]);  // 0.0f is all zero bits
        // Exponents are in quarter powers of two: one scale factor step is 2 quarters (a factor
        // 2^-0.5) or, with scalefac_scale set, 4 quarters (a half).
        const int sfshift = 1 + g.scalefac_scale;
        // Branch-free: the signed power table gives 0 for 0 and carries the sign.
        const float* p43 = t.pow43_signed + mpeg::StartupTables::kMaxQuantised;
        // Writes sign(ix) |ix|^(4/3) 2^(qexp / 4) for one band. The clamp keeps the exponent
        // inside the power table; p43 points at the table's middle, so negative values index it
        // directly.
        auto lines = [&](int from, int to, int qexp) {
            qexp = std::clamp(qexp, mpeg::StartupTables::kMinQexp, mpeg::StartupTables::kMaxQexp);
            const float scale = t.pow2_quarter[qexp - mpeg::StartupTables::kMinQexp];
            for (int idx = from; idx < to; ++idx) xr[idx] = p43[ix[idx]] * scale;
        };
        // A gain of 210 is a factor of 1. With gain 180, a scale factor of 3, no pretab and
        // scalefac_scale 0, the exponent is -30 - 6 = -36, a factor of 2^-9.
        const int base = g.global_gain - 210;
        int long_end = shortb ? (g.mixed ? 36 : 0) : 576;
        for (int sfb = 0; sfb < 22 && sfbl[sfb] < long_end && sfbl[sfb] < nz; ++sfb) {
            int sf = scalefac_l_[ch][sfb] + (preflag_on ? mpeg::kPretab[sfb] : 0);
            int qexp = base - (sf << sfshift);
            int e = std::min<int>(sfbl[sfb + 1], long_end);
            lines(sfbl[sfb], e, qexp);
        }
        if (shortb) {
            for (int sfb = g.mixed ? 3 : 0; sfb < 13; ++sfb) {
                int width = sfbs[sfb + 1] - sfbs[sfb];
                int start = sfbs[sfb] * 3;
                if (start >= nz) break;
                for (int w = 0; w < 3; ++w) {
                    // Each unit of subblock_gain takes off 8 quarters, a factor of 4, for one
                    // window. The lines of a band still lie window after window here, each window
                    // width lines long.
                    int qexp = base - 8 * g.subblock_gain[w] - (scalefac_s_[ch][sfb][w] << sfshift);
                    lines(start + w * width, start + (w + 1) * width, qexp);
                }
            }
        }
        // nz was measured in window order and reordering moves lines upwards, so it no longer
        // bounds the spectrum.
        if (g.window_switching && g.block_type == 2) nonzero_[ch] = 576;  // reordered below
    }
    if (!brp) nonzero_[0] = nonzero_[1] = 0;

    // Stereo processing.
    const Granule& g0 = si.gr[gr][0];
    const Granule& g1 = si.gr[gr][nch > 1 ? 1 : 0];
    if (nch == 2 && joint && brp) {
        float* l = xr_[0].data();
        float* r = xr_[1].data();
        const bool shortb = g1.window_switching && g1.block_type == 2;
        // Filled only under intensity stereo, and tested only then. It marks the lines that the
        // mid/side pass must leave alone.
        bool is_line[576];
        if (intensity) {
            std::fill(std::begin(is_line), std::end(is_line), false);
            static const float kInvSqrt2 = 0.70710678118654752f;
            auto apply = [&](int idx, int pos, bool illegal) {
                // The band is not intensity coded. Its mid/side step, if any, is done here and the
                // line marked, so the later pass does not apply it twice.
                if (illegal) {
                    if (ms) {
                        float m = l[idx], s = r[idx];
                        l[idx] = (m + s) * kInvSqrt2;
                        r[idx] = (m - s) * kInvSqrt2;
                    }
                    is_line[idx] = true;
                    return;
                }
                float x = l[idx];
                if (!lsf) {
                    // Position 0 puts everything in the right channel and position 3 splits it
                    // evenly. At 6 the tangent has its pole, so that case is set directly: all of
                    // it left.
                    double ratio = std::tan(pos * 3.14159265358979323846 / 12.0);
                    if (pos == 6) {
                        l[idx] = x;
                        r[idx] = 0.0f;
                    } else {
                        l[idx] = static_cast<float>(x * ratio / (1.0 + ratio));
                        r[idx] = static_cast<float>(x / (1.0 + ratio));
                    }
                } else {
                    // The step is 2^-1/2 or 2^-1/4. Odd positions attenuate the left channel and
                    // even ones the right: position 3 scales left by io squared, position 4 scales
                    // right by the same.
                    double io = is_scale ? 0.70710678118654752 : 0.84089641525371454;
                    if (pos == 0) {
                        r[idx] = x;
                    } else if (pos & 1) {
                        l[idx] = static_cast<float>(x * std::pow(io, (pos + 1) / 2));
                        r[idx] = x;
                    } else {
                        r[idx] = static_cast<float>(x * std::pow(io, pos / 2));
                    }
                }
                is_line[idx] = true;
            };
            if (!shortb) {
                // The region above the highest non-zero line of the right channel.
                int last = nonzero_[1];
                int sfb = 0;
                while (sfb < 22 && sfbl[sfb] < last) ++sfb;
                // The band holding the last non-zero right line is not included: with edges 4 and
                // 8 and last = 5, the region starts at 8.
                for (; sfb < 22; ++sfb) {
                    // The top band has no scale factor of its own and borrows the position of the
                    // one below; the short branch does the same for band 12.
                    int src = sfb == 21 ? 20 : sfb;
                    int pos = scalefac_l_[1][src];
                    bool illegal = lsf ? pos == is_max_l_[src] : pos >= 7;
                    for (int k = sfbl[sfb]; k < sfbl[sfb + 1]; ++k) apply(k, pos, illegal);
                }
            } else {
                const int first_short = g1.mixed ? 3 : 0;
                bool short_part_zero = true;
                // Each window has its own lower bound for the intensity region. The indexing
                // relies on window order, so this has to come before the reordering.
                for (int w = 0; w < 3; ++w) {
                    // Highest short band of this window with a non-zero right value.
                    int top = -1;
                    for (int sfb = first_short; sfb < 13; ++sfb) {
                        int width = sfbs[sfb + 1] - sfbs[sfb];
                        int start = sfbs[sfb] * 3 + w * width;
                        for (int k = 0; k < width; ++k)
                            if (r[start + k] != 0.0f) top = sfb;
                    }
                    if (top >= 0) short_part_zero = false;
                    int first = std::max(top + 1, first_short);
                    for (int sfb = first; sfb < 13; ++sfb) {
                        int src = sfb == 12 ? 11 : sfb;
                        int pos = scalefac_s_[1][src][w];
                        bool illegal = lsf ? pos == is_max_s_[src] : pos >= 7;
                        int width = sfbs[sfb + 1] - sfbs[sfb];
                        int start = sfbs[sfb] * 3 + w * width;
                        for (int k = 0; k < width; ++k) apply(start + k, pos, illegal);
                    }
                }
                // The long bands of a mixed block join the intensity region when the right
                // channel is silent in the whole short part: those above its last non-zero line.
                if (g1.mixed && short_part_zero) {
                    int last = 0;
                    for (int k = 0; k < 36; ++k)
                        if (r[k] != 0.0f) last = k + 1;
                    for (int sfb = 0; sfb < 22 && sfbl[sfb] < 36; ++sfb) {
                        if (sfbl[sfb] < last) continue;
                        int pos = scalefac_l_[1][sfb];
                        bool illegal = lsf ? pos == is_max_l_[sfb] : pos >= 7;
                        for (int k = sfbl[sfb]; k < std::min<int>(sfbl[sfb + 1], 36); ++k) apply(k, pos, illegal);
                    }
                }
            }
        }
        if (ms) {
            const float kInvSqrt2 = 0.70710678118654752f;
            int lim = std::max(nonzero_[0], nonzero_[1]);
            auto ms_line = [&](int k) {
                float m = l[k], s = r[k];
                l[k] = (m + s) * kInvSqrt2;
                r[k] = (m - s) * kInvSqrt2;
            };
            // Without intensity stereo every line is mid/side: no test per line.
            if (!intensity)
                for (int k = 0; k < lim; ++k) ms_line(k);
            else
                for (int k = 0; k < lim; ++k)
                    if (!is_line[k]) ms_line(k);
        }
        // Stereo processing can put energy into a channel that had none at that line, so both
        // channels take the larger limit; intensity is given the full range.
        int lim = std::max(nonzero_[0], nonzero_[1]);
        if (intensity) lim = 576;
        nonzero_[0] = nonzero_[1] = lim;
    }

    if (line_gain_on_)
        for (int ch = 0; ch < nch; ++ch)
            for (int k = 0; k < 576; ++k) xr_[static_cast<size_t>(ch)][static_cast<size_t>(k)] *= line_gain_[static_cast<size_t>(k)];

    // Hybrid synthesis per channel into rows of subband samples.
    float rows[18][2][32];
    for (int ch = 0; ch < nch; ++ch) {
        const Granule& g = ch == 0 ? g0 : g1;
        float* xr = xr_[static_cast<size_t>(ch)].data();
        float* ov = overlap_[static_cast<size_t>(ch)].data();
        const bool shortb = brp && g.window_switching && g.block_type == 2;
        const int bt = brp && g.window_switching ? g.block_type : 0;
        if (shortb) {
            // Reorder the short bands from window order to frequency order.
            float tmp[576];
            std::memcpy(tmp, xr, sizeof tmp);
            for (int sfb = g.mixed ? 3 : 0; sfb < 13; ++sfb) {
                int width = sfbs[sfb + 1] - sfbs[sfb];
                int start = sfbs[sfb] * 3;
                for (int w = 0; w < 3; ++w)
                    for (int k = 0; k < width; ++k) xr[start + 3 * k + w] = tmp[start + w * width + k];
            }
        }
        // Rounds up to whole subbands and adds one, because alias reduction spreads the last one
        // into its upper neighbour: 19 lines fill two subbands and give 3.
        int sb_limit = std::min(32, (nonzero_[ch] + 17) / 18 + 1);
        if (!shortb || g.mixed) {
            // In a mixed block only the boundary between the two long subbands is smoothed; pure
            // short blocks skip the step.
            int alias_sbs = shortb ? 2 : sb_limit;
            for (int sb = 1; sb < std::min(alias_sbs, 32); ++sb) {
                float* a = xr + sb * 18;
                for (int k = 0; k < 8; ++k) {
                    // Pairs lines mirrored about the subband boundary. Both are read first, as
                    // each result needs the two old values.
                    float lo = a[-1 - k], hi = a[k];
                    a[-1 - k] = lo * t.alias_cs[k] - hi * t.alias_ca[k];
                    a[k] = hi * t.alias_cs[k] + lo * t.alias_ca[k];
                }
            }
        }
        // Four subbands at a time, one in each lane; the subbands above the last non-zero
        // line only hand on their overlap.
        const int groups = (sb_limit + kLanes - 1) / kLanes;
        const float* long_win = t.imdct_win[bt];
#if KVL_MPEG_HAVE_SSE2
        if (sse2_)
            hybrid_groups<mpeg::F4Sse>(t, xr, ov, shortb, g.mixed, long_win, groups, &rows[0][ch][0]);
        else
#endif
            hybrid_groups<mpeg::F4>(t, xr, ov, shortb, g.mixed, long_win, groups, &rows[0][ch][0]);
        // Their first subband is even (groups of four): the odd ones of the odd rows are negated.
        const int rest = groups * kLanes;
        // Zero input would transform to zero, so the output here is the stored overlap and the new
        // overlap is zero. The clearing has to follow the copy, or the tail of the previous
        // granule would be lost.
        if (rest < 32) {
            for (int k = 0; k < 18; ++k) {
                const float sign = (k & 1) ? -1.0f : 1.0f;
                float* o = ov + k * 32;
                float* row = rows[k][ch];
                for (int sb = rest; sb < 32; sb += 2) {
                    row[sb] = o[sb];
                    row[sb + 1] = sign * o[sb + 1];
                }
                std::memset(o + rest, 0, static_cast<size_t>(32 - rest) * sizeof o[0]);
            }
        }
    }
    // Eighteen rows of 32 subbands make the granule's 576 samples per channel at full rate.
    synth_rows(rows, 18, sample_offset);
}
