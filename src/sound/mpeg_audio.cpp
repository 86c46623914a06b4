// The MPEG audio decoder: input buffering, frame synchronisation, format detection, blocks,
// synthesis and output, seeking, and layers I and II. Layer III is in mpeg_layer3.cpp.
#include "sound/mpeg_audio.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "sound/mpeg_internal.h"
#include "sound/mpeg_lanes.h"
#include "sound/mpeg_tables.h"

namespace {
constexpr int kInputSize = 16384;
constexpr int kInputGuard = 8;
constexpr int kMinHeld = 2048;
constexpr int kMaxBlockSamples = 1152;
constexpr int kMaxRows = 36;  // rows of 32 subband samples in one frame
}  // namespace

MpegAudioDecoder::MpegAudioDecoder() {
    in_.assign(kInputSize + kInputGuard, 0);
    reservoir_.assign(4096 + kInputGuard, 0);
    pcm_[0].assign(kMaxBlockSamples, 0.0f);
    pcm_[1].assign(kMaxBlockSamples, 0.0f);
    line_gain_.assign(576, 1.0f);
    std::fill(std::begin(subband_gain_), std::end(subband_gain_), 1.0f);
}

MpegAudioDecoder::~MpegAudioDecoder() { Close(); }

void MpegAudioDecoder::SetVectorPath(bool on) { mpeg::set_vector_path(on); }
void MpegAudioDecoder::SetWidePath(bool on) { mpeg::set_wide_path(on); }

void MpegAudioDecoder::v_close() {
    input_ = nullptr;
    in_fill_ = in_pos_ = 0;
    block_.clear();
    block_bytes_ = block_valid_ = block_index_ = block_offset_ = 0;
    eof_ = true;
}

// ---- input ----

void MpegAudioDecoder::reset_input() {
    in_fill_ = in_pos_ = 0;
    input_ended_ = false;
    std::memset(in_.data(), 0, in_.size());
}

// The bytes past in_fill_ are always zero (reset_input clears the whole buffer), so that a frame
// read near the end of the input sees zeros. A refill only clears what the move left behind.
void MpegAudioDecoder::refill_input() {
    if (in_fill_ - in_pos_ > refill_threshold_ || !input_) return;
    const int old_fill = in_fill_;
    int unread = in_fill_ - in_pos_;
    if (in_pos_ > 0) std::memmove(in_.data(), in_.data() + in_pos_, static_cast<size_t>(unread));
    in_fill_ = unread;
    in_pos_ = 0;
    while (!input_ended_ && in_fill_ < kInputSize) {
        int32_t got = input_->Read(in_.data() + in_fill_, kInputSize - in_fill_);
        if (got <= 0) {
            input_ended_ = true;
            break;
        }
        in_fill_ += got;
        if (in_fill_ >= kMinHeld && input_->AtEnd()) {
            input_ended_ = true;
            break;
        }
        if (in_fill_ >= kMinHeld) break;
    }
    if (in_fill_ < old_fill) std::memset(in_.data() + in_fill_, 0, static_cast<size_t>(old_fill - in_fill_));
}

int MpegAudioDecoder::frame_length(const Header& h) {
    int lsf = h.version > 0 ? 1 : 0;
    int64_t br = static_cast<int64_t>(mpeg::kBitrateKbps[lsf][h.layer][h.bitrate_index]) * 1000;
    int64_t sr = mpeg::kSampleRate[h.sr_index] >> h.version;
    if (h.layer == 0) return static_cast<int>((12 * br / sr + h.padding) * 4);
    if (h.layer == 2 && lsf) return static_cast<int>(72 * br / sr + h.padding);
    return static_cast<int>(144 * br / sr + h.padding);
}

// Reads the fields of a 4-byte header; false for a reserved or refused format.
bool MpegAudioDecoder::parse_header(const uint8_t* p, Header& h) const {
    if (p[0] != 0xFF || p[1] < 0xE0) return false;
    int vbits = (p[1] >> 3) & 3;
    int lbits = (p[1] >> 1) & 3;
    if (vbits == 1 || lbits == 0) return false;
    h.version = vbits == 3 ? 0 : (vbits == 2 ? 1 : 2);
    h.layer = 3 - lbits;
    h.crc = (p[1] & 1) ? 0 : 1;
    h.bitrate_index = p[2] >> 4;
    h.sr_index = (p[2] >> 2) & 3;
    h.padding = (p[2] >> 1) & 1;
    h.mode = p[3] >> 6;
    h.mode_ext = (p[3] >> 4) & 3;
    if (h.version == 2 && h.layer != 2) return false;
    if (h.sr_index == 3 || h.bitrate_index == 0 || h.bitrate_index == 15) return false;
    h.frame_bytes = frame_length(h);
    return true;
}

// Finds the next acceptable frame header at in_pos_; leaves in_pos_ on it.
bool MpegAudioDecoder::find_frame(Header& h) {
    for (;;) {
        refill_input();
        int avail = in_fill_ - in_pos_;
        if (avail < 4) return false;
        const uint8_t* p = in_.data() + in_pos_;
        int i = 0;
        while (i + 1 < avail && !(p[i] == 0xFF && p[i + 1] >= 0xE0)) ++i;
        // Runs of sync bytes: step to the last one.
        while (i + 2 < avail && p[i + 1] == 0xFF && p[i + 2] >= 0xE0) ++i;
        in_pos_ += i;
        if (in_fill_ - in_pos_ < 4) {
            if (input_ended_) return false;
            continue;
        }
        const uint8_t* q = in_.data() + in_pos_;
        Header c;
        bool ok = parse_header(q, c) && c.version == version_ && c.layer == layer_ &&
                  c.sr_index == sr_index_ && ((c.mode == 3 ? 2 : (c.mode == 2 ? 1 : 0)) == mode_class_);
        if (ok) {
            if (in_fill_ - in_pos_ < c.frame_bytes) {
                if (in_pos_ > 0 && !input_ended_) {
                    // Not all of the frame is buffered yet: move it to the front and read on.
                    int keep = refill_threshold_;
                    refill_threshold_ = kInputSize;
                    refill_input();
                    refill_threshold_ = keep;
                    continue;
                }
                if (input_ended_) return false;  // a truncated last frame is not intact
            }
            if (verify_next_ && !next_header_follows(c)) {
                in_pos_ += 1;
                continue;
            }
            verify_next_ = false;
            h = c;
            return true;
        }
        in_pos_ += 1;
    }
}

// After a seek to an estimated position: a header counts only when the next one follows it
// (or the input ends first), so that no sync pattern inside audio data is taken for a frame.
bool MpegAudioDecoder::next_header_follows(const Header& h) const {
    int next = in_pos_ + h.frame_bytes;
    if (next + 4 > in_fill_) return input_ended_;
    Header n;
    const uint8_t* q = in_.data() + next;
    return parse_header(q, n) && n.version == version_ && n.layer == layer_ && n.sr_index == sr_index_;
}

bool MpegAudioDecoder::detect_format() {
    Header first;
    uint8_t hb[4];
    bool random = (input_->GetFlags() & kRandomAccess) != 0;
    int32_t input_length = random ? input_->Length() : 0;
    if (random) input_->Seek(0);
    if (random ? input_->Read(hb, 4) != 4 : input_->Peek(hb, 4) != 4) return false;
    if (!parse_header(hb, first)) return false;
    int64_t bitrate_sum = mpeg::kBitrateKbps[first.version > 0][first.layer][first.bitrate_index];
    int examined = 1;
    if (random && first.layer == 2) {
        Header last = first;
        int32_t pos = 0;
        for (int n = 1; n < 8; ++n) {
            pos += last.frame_bytes;
            Header h;
            if (pos + 4 <= input_length) {
                input_->Seek(pos);
                if (input_->Read(hb, 4) != 4) return false;
                if (!parse_header(hb, h)) return false;
                last = h;
            }
            bitrate_sum += mpeg::kBitrateKbps[last.version > 0][last.layer][last.bitrate_index];
            ++examined;
        }
    }
    if (random) input_->Seek(0);
    version_ = first.version;
    layer_ = first.layer;
    sr_index_ = first.sr_index;
    mode_class_ = first.mode == 3 ? 2 : (first.mode == 2 ? 1 : 0);
    cur_ = first;

    // Length estimate.
    int64_t bitrate = bitrate_sum * 1000 / examined;
    int64_t rate = mpeg::kSampleRate[sr_index_] >> version_;
    int k = layer_ == 0 ? 36 : 144;
    unit_ = layer_ == 0 ? 4 : 1;
    frame_int_ = static_cast<int>(k * bitrate / rate);
    frame_rem_ = static_cast<int>(k * bitrate % rate);
    est_rate_ = static_cast<int>(rate);
    blocks_ = 0;
    if (random && frame_int_ > 0) {
        double denom = (static_cast<double>(frame_int_) * rate + frame_rem_) * unit_;
        blocks_ = static_cast<int>(std::floor((static_cast<double>(input_length) + unit_) * rate / denom + 0.5));
    }
    lookback_ = layer_ == 2 ? (version_ == 0 ? 510 : 254) / std::max(frame_int_ - 38, 1) + 3 : 0;
    return true;
}

// ---- open ----

int MpegAudioDecoder::Open(AudioStream* input, int* out_rate, bool* out_stereo, bool sixteen_bit, int shift,
                           int channel_mode) {
    Close();
    const mpeg::StartupTables& tables = mpeg::startup_tables();
    (void)tables;
    input_ = input;
    if (!input_ || !(input_->GetFlags() & kReadable)) {
        input_ = nullptr;
        return -1;
    }
    sse2_ = KVL_MPEG_HAVE_SSE2 && mpeg::vector_path();
    avx_ = sse2_ && mpeg::wide_path() && mpeg::cpu_has_avx_fma();
    refill_threshold_ = (input_->GetFlags() & kRandomAccess) ? 2048 : kInputSize;
    reset_input();
    channel_mode_ = channel_mode;
    shift_ = std::clamp(shift, 0, 2);
    bytes_per_sample_ = sixteen_bit ? 2 : 4;
    if (!detect_format()) {
        input_ = nullptr;
        return -1;
    }
    if (layer_ == 2) mpeg::build_huffman_tables();
    coded_channels_ = mode_class_ == 2 ? 1 : 2;
    switch (channel_mode) {
    case kChannelsMono: out_channels_ = 1; break;
    case kChannelsStereo: out_channels_ = 2; break;
    case kChannelsMonoTwice: out_channels_ = 2; break;
    default: out_channels_ = coded_channels_; break;
    }
    mix_to_mono_ = coded_channels_ == 2 && (channel_mode == kChannelsMono || channel_mode == kChannelsMonoTwice);
    duplicate_ = out_channels_ == 2 && (coded_channels_ == 1 || mix_to_mono_);
    samples_per_frame_ = layer_ == 0 ? 384 : ((layer_ == 2 && version_ > 0) ? 576 : 1152);
    frames_per_block_ = kMaxBlockSamples / samples_per_frame_;
    block_bytes_ = (kMaxBlockSamples * out_channels_ * bytes_per_sample_) >> shift_;
    block_.assign(static_cast<size_t>(block_bytes_), 0);
    reset_state();
    eof_ = false;
    block_index_ = 0;
    block_offset_ = 0;
    block_valid_ = decode_block(block_.data()) ? block_valid_ : 0;
    if (block_valid_ == 0) {
        input_ = nullptr;
        return -1;
    }
    block_index_ = 1;
    out_rate_ = static_cast<int>(mpeg::kSampleRate[sr_index_] >> (version_ + shift_));
    if (out_rate) *out_rate = out_rate_;
    if (out_stereo) *out_stereo = out_channels_ == 2;
    uint32_t flags = kReadable | ((input_->GetFlags() & kRandomAccess) ? kRandomAccess : 0);
    // The length estimate in 64 bits, held to the whole blocks a 32-bit stream position reaches
    // (a sound longer than that, some hours, ends there).
    const int64_t length = std::min<int64_t>(static_cast<int64_t>(blocks_) * block_bytes_, INT32_MAX / block_bytes_ * block_bytes_);
    Init(flags, 0, static_cast<int32_t>(length));
    return 0;
}

void MpegAudioDecoder::reset_state() {
    reservoir_len_ = 0;
    for (auto& o : overlap_) o.fill(0.0f);
    for (auto& v : v_) v.fill(0.0f);
    v_slot_[0] = v_slot_[1] = 0;
    std::memset(scalefac_l_, 0, sizeof scalefac_l_);
    std::memset(scalefac_s_, 0, sizeof scalefac_s_);
}

// ---- blocks ----

// Decodes the frames of one block into out; sets block_valid_ to the bytes decoded. False at
// the end of the stream (no frame found).
bool MpegAudioDecoder::decode_block(uint8_t* out) {
    int frames = 0;
    out_target_ = out;
    for (int f = 0; f < frames_per_block_; ++f) {
        if (!decode_frame(f * samples_per_frame_)) break;
        ++frames;
    }
    out_target_ = nullptr;
    if (frames == 0) {
        eof_ = true;
        block_valid_ = 0;
        return false;
    }
    block_valid_ = (frames * samples_per_frame_ * out_channels_ * bytes_per_sample_) >> shift_;
    if (frames < frames_per_block_) eof_ = true;
    return true;
}

bool MpegAudioDecoder::decode_frame(int sample_offset) {
    Header h;
    if (eof_ || !find_frame(h)) {
        eof_ = true;
        return false;
    }
    decode_found_frame(h, sample_offset, FrameWork::Full);
    return true;
}

// Decodes the frame that find_frame left at in_pos_ and steps past it. SideInfoOnly feeds
// the layer III bit reservoir without decoding (other layers just step past the frame).
void MpegAudioDecoder::decode_found_frame(const Header& h, int sample_offset, FrameWork work) {
    cur_ = h;
    const uint8_t* frame = in_.data() + in_pos_;
    int size = std::min(h.frame_bytes, in_fill_ - in_pos_);
    int head = 4 + (h.crc ? 2 : 0);
    const uint8_t* data = frame + head;
    int data_size = std::max(size - head, 0);
    if (work == FrameWork::Full) {
        switch (layer_) {
        case 0: decode_layer1(h, data, data_size, sample_offset); break;
        case 1: decode_layer2(h, data, data_size, sample_offset); break;
        default: decode_layer3(h, data, data_size, sample_offset, false); break;
        }
    } else if (work == FrameWork::SideInfoOnly && layer_ == 2) {
        decode_layer3(h, data, data_size, 0, true);
    }
    in_pos_ += std::max(h.frame_bytes, 1);
}

// ---- synthesis and output ----

namespace {
// X[m] = sum of x[k] cos((2k + 1) m pi / 2N) for m = 0..N-1: the sums and the differences of
// mirrored inputs give the even and the odd outputs through two transforms of half the size
// (fac: 0.5 / cos((2k + 1) pi / 2N) at entry N / 2 + k).
template <int N, class T>
KVL_MPEG_INLINE void dct_lanes(const T* x, T* out, const float* fac) {
    if constexpr (N == 1) {
        out[0] = x[0];
    } else {
        constexpr int H = N / 2;
        T g[H], h[H], ge[H], ho[H];
#pragma GCC unroll 16
        for (int k = 0; k < H; ++k) {
            g[k] = x[k] + x[N - 1 - k];
            h[k] = (x[k] - x[N - 1 - k]) * fac[H + k];
        }
        dct_lanes<H>(g, ge, fac);
        dct_lanes<H>(h, ho, fac);
#pragma GCC unroll 16
        for (int m = 0; m < H; ++m) out[2 * m] = ge[m];
#pragma GCC unroll 16
        for (int m = 0; m < H - 1; ++m) out[2 * m + 1] = ho[m] + ho[m + 1];
        out[N - 1] = ho[H - 1];
    }
}

// The windowing of one row: 32 outputs from the rotating V buffer (slot: the newest entry).
// The eight sums are named one by one so that they stay in registers.
template <class T>
KVL_MPEG_INLINE void window_row(const float* base, int slot, const float* window, float* out) {
    T a0 = T::zero(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
    for (int i = 0; i < 8; ++i) {
        const float* v0 = base + ((slot + 2 * i) & 15) * 64;
        const float* v1 = base + ((slot + 2 * i + 1) & 15) * 64 + 32;
        const float* w0 = window + 64 * i;
        const float* w1 = w0 + 32;
        auto term = [&](int j) {
            return T::load(v0 + 4 * j) * T::load(w0 + 4 * j) + T::load(v1 + 4 * j) * T::load(w1 + 4 * j);
        };
        a0 = a0 + term(0);
        a1 = a1 + term(1);
        a2 = a2 + term(2);
        a3 = a3 + term(3);
        a4 = a4 + term(4);
        a5 = a5 + term(5);
        a6 = a6 + term(6);
        a7 = a7 + term(7);
    }
    a0.store(out);
    a1.store(out + 4);
    a2.store(out + 8);
    a3.store(out + 12);
    a4.store(out + 16);
    a5.store(out + 20);
    a6.store(out + 24);
    a7.store(out + 28);
}

}  // namespace

// Full-rate synthesis of rows of one channel: the cosine transforms of four rows at a time
// (one row in each lane, the rows turned into lanes and back by 4x4 transposes), then per row
// V into the rotating buffer and the windowing.
template <class T>
void MpegAudioDecoder::synth_full(int ch, const float (*rows)[2][32], int nrows, float* pcm) {
    const mpeg::StartupTables& t = mpeg::startup_tables();
    alignas(16) static const float kZeroRow[32] = {};
    float* base = v_[ch].data();
    for (int r0 = 0; r0 < nrows; r0 += 4) {
        const int nl = std::min(4, nrows - r0);
        const float* src[4];
        for (int l = 0; l < 4; ++l) src[l] = l < nl ? rows[r0 + l][ch] : kZeroRow;
        T x[32], a[32];
        for (int k = 0; k < 32; k += 4) {
            T c0 = T::load(src[0] + k), c1 = T::load(src[1] + k), c2 = T::load(src[2] + k), c3 = T::load(src[3] + k);
            T::transpose(c0, c1, c2, c3);
            x[k] = c0;
            x[k + 1] = c1;
            x[k + 2] = c2;
            x[k + 3] = c3;
        }
        dct_lanes<32>(x, a, t.synth_fac);
        alignas(16) float af[4][32];
        for (int m = 0; m < 32; m += 4) {
            T c0 = a[m], c1 = a[m + 1], c2 = a[m + 2], c3 = a[m + 3];
            T::transpose(c0, c1, c2, c3);
            c0.store(af[0] + m);
            c1.store(af[1] + m);
            c2.store(af[2] + m);
            c3.store(af[3] + m);
        }
        for (int l = 0; l < nl; ++l) {
            // V[0..63] from the 32 cosine sums (see the symmetry of the matrixing):
            // V[i] = A[i + 16] below 16, V[16] = 0, V[i] = -A[48 - i] up to 48, -A[i - 48] above.
            const float* am = af[l];
            int slot = v_slot_[ch] = (v_slot_[ch] + 15) & 15;
            float* v = base + slot * 64;
            for (int i = 0; i < 16; i += 4) T::load(am + 16 + i).store(v + i);
            v[16] = 0.0f;
            for (int b = 0; b < 8; ++b) (-T::load(am + 28 - 4 * b).reversed()).store(v + 17 + 4 * b);
            for (int i = 49; i < 61; i += 4) (-T::load(am + i - 48)).store(v + i);
            v[61] = -am[13];
            v[62] = -am[14];
            v[63] = -am[15];
            window_row<T>(base, slot, t.synth_window, pcm + (r0 + l) * 32);
        }
    }
}

namespace mpeg {

namespace {

// The tables of the reduced synthesis with n = 32 >> Shift subbands, laid out for four outputs
// side by side: the cosines by [k][m] (A[m] = sum_k S[k] cos_km[k][m]) and the decimated window
// by [i][j] for the two halves of each of the eight V slots a sample sums over.
template <int Shift>
struct ReducedTables {
    static constexpr int n = 32 >> Shift;
    static constexpr int step = 1 << Shift;
    alignas(16) float cos_km[n][n];
    alignas(16) float win_even[8][n];
    alignas(16) float win_odd[8][n];

    ReducedTables() {
        const StartupTables& t = startup_tables();
        for (int k = 0; k < n; ++k)
            for (int m = 0; m < n; ++m) cos_km[k][m] = t.synth_cos[m * step][k];
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < n; ++j) {
                win_even[i][j] = t.synth_window[64 * i + j * step];
                win_odd[i][j] = t.synth_window[64 * i + 32 + j * step];
            }
    }
};

template <int Shift>
const ReducedTables<Shift>& reduced_tables() {
    static const ReducedTables<Shift> tables;
    return tables;
}

// The reduced synthesis for one shift, four outputs at a time in the lanes of T. Each lane sums
// in the order of the plain form (A[m]: k = 0 up; a sample: slot pairs i = 0 up), so T = F4 and
// T = F4Sse give the same PCM to the bit.
template <int Shift, class T>
void synth_reduced_row(const float* sb, float* vbuf, int* slot_io, float* pcm) {
    using Tables = ReducedTables<Shift>;
    constexpr int n = Tables::n;
    const Tables& t = reduced_tables<Shift>();
    alignas(16) float a[n];
    for (int m = 0; m < n; m += 4) {
        T s = T::zero();
        for (int k = 0; k < n; ++k) s = s + T::load(t.cos_km[k] + m) * T::splat(sb[k]);
        s.store(a + m);
    }
    // V[0..2n) from the n cosine sums, by the symmetry of the matrixing: V[i] = A[i + n/2] below
    // n/2, V[n/2] = 0, V[i] = -A[3n/2 - i] up to 3n/2, -A[i - 3n/2] from there.
    const int slot = *slot_io = (*slot_io + 15) & 15;
    float* v = vbuf + slot * 64;
    constexpr int half = n / 2;
    for (int i = 0; i < half; ++i) v[i] = a[i + half];
    v[half] = 0.0f;
    for (int i = half + 1; i < 3 * half; ++i) v[i] = -a[3 * half - i];
    for (int i = 3 * half; i < 2 * n; ++i) v[i] = -a[i - 3 * half];
    for (int j = 0; j < n; j += 4) {
        T s = T::zero();
        for (int i = 0; i < 8; ++i) {
            const float* v0 = vbuf + ((slot + 2 * i) & 15) * 64;
            const float* v1 = vbuf + ((slot + 2 * i + 1) & 15) * 64 + n;
            s = s + (T::load(v0 + j) * T::load(t.win_even[i] + j) + T::load(v1 + j) * T::load(t.win_odd[i] + j));
        }
        s.store(pcm + j);
    }
}

template <class T>
void synth_reduced_as(int shift, const float* sb, float* vbuf, int* slot, float* pcm) {
    if (shift == 1) synth_reduced_row<1, T>(sb, vbuf, slot, pcm);
    else synth_reduced_row<2, T>(sb, vbuf, slot, pcm);
}

}  // namespace

void synth_reduced(int shift, bool sse2, const float* sb, float* vbuf, int* slot, float* pcm) {
#if KVL_MPEG_HAVE_SSE2
    if (sse2) {
        synth_reduced_as<F4Sse>(shift, sb, vbuf, slot, pcm);
        return;
    }
#else
    (void)sse2;
#endif
    synth_reduced_as<F4>(shift, sb, vbuf, slot, pcm);
}

}  // namespace mpeg

// Runs the synthesis over rows of 32 subband samples per channel and writes the PCM.
void MpegAudioDecoder::synth_rows(const float (*rows)[2][32], int nrows, int sample_offset) {
    int n = 32 >> shift_;
    int out_off = sample_offset >> shift_;
    const int synth_channels =
        (mix_to_mono_ || coded_channels_ == 1 || (matrix_on_ && out_channels_ == 1)) ? 1 : 2;
    // The rows as the synthesis takes them: mixed, matrixed and scaled as set.
    const float (*in)[2][32] = rows;
    float mixed[kMaxRows][2][32];
    if (matrix_on_ || mix_to_mono_ || gain_ != 1.0f || subband_gain_on_) {
        for (int r = 0; r < nrows; ++r) {
            float(&sb)[2][32] = mixed[r];
            for (int ch = 0; ch < coded_channels_; ++ch) std::memcpy(sb[ch], rows[r][ch], sizeof sb[ch]);
            if (matrix_on_) {
                if (coded_channels_ == 2) {
                    for (int k = 0; k < 32; ++k) {
                        float l = sb[0][k], rr = sb[1][k];
                        if (out_channels_ == 1) {
                            sb[0][k] = matrix_[4] * l + matrix_[5] * rr;
                        } else {
                            sb[0][k] = matrix_[0] * l + matrix_[1] * rr;
                            sb[1][k] = matrix_[2] * l + matrix_[3] * rr;
                        }
                    }
                } else {
                    for (int k = 0; k < 32; ++k) sb[0][k] *= matrix_[0];
                }
            } else if (mix_to_mono_) {
                for (int k = 0; k < 32; ++k) sb[0][k] = (sb[0][k] + sb[1][k]) * 0.5f;
            }
            for (int ch = 0; ch < synth_channels; ++ch) {
                if (gain_ != 1.0f)
                    for (int k = 0; k < 32; ++k) sb[ch][k] *= gain_;
                if (subband_gain_on_)
                    for (int k = 0; k < 32; ++k) sb[ch][k] *= subband_gain_[k];
            }
        }
        in = mixed;
    }
    for (int ch = 0; ch < synth_channels; ++ch) {
        float* pcm = pcm_[ch].data() + out_off;
        if (shift_ != 0) {
            for (int r = 0; r < nrows; ++r)
                mpeg::synth_reduced(shift_, sse2_, in[r][ch], v_[ch].data(), &v_slot_[ch], pcm + r * n);
            continue;
        }
#if KVL_MPEG_HAVE_AVX
        if (avx_) {
            const mpeg::StartupTables& t = mpeg::startup_tables();
            mpeg::synth_full_avx(&in[0][ch][0], 64, nrows, v_[ch].data(), &v_slot_[ch], t.synth_fac, t.synth_window,
                                 pcm);
            continue;
        }
#endif
#if KVL_MPEG_HAVE_SSE2
        if (sse2_) {
            synth_full<mpeg::F4Sse>(ch, in, nrows, pcm);
            continue;
        }
#endif
        synth_full<mpeg::F4>(ch, in, nrows, pcm);
    }
    int count = nrows * n;
    write_block_samples(pcm_[0].data() + out_off, pcm_[synth_channels - 1].data() + out_off, count, out_off);
}

namespace {
// Truncated toward zero and clamped to the 16-bit range.
inline int16_t to_pcm16(float f) { return static_cast<int16_t>(std::clamp(f, -32768.0f, 32767.0f)); }

void store_pcm16(uint8_t* out, const int16_t* s, int count) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, s, static_cast<size_t>(count) * 2);
    } else {
        for (int i = 0; i < count; ++i) {
            out[2 * i] = static_cast<uint8_t>(s[i] & 0xFF);
            out[2 * i + 1] = static_cast<uint8_t>((s[i] >> 8) & 0xFF);
        }
    }
}
}  // namespace

void MpegAudioDecoder::write_block_samples(const float* left, const float* right, int count, int out_off) {
    uint8_t* out = out_target_;
    if (!out) return;
    const int oc = out_channels_;
    if (oc == 2 && duplicate_) right = left;
    if (bytes_per_sample_ == 2) {
        alignas(16) int16_t pcm[2 * kMaxBlockSamples];
        int i = 0;
#if KVL_MPEG_HAVE_SSE2
        // Eight samples at a time: clamped, truncated and packed (the same values as below;
        // the clamp also turns a NaN into -32768 rather than leaving the conversion undefined).
        const __m128 lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
        auto eight = [&](const float* p) {
            __m128i a = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(p), lo), hi));
            __m128i b = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(p + 4), lo), hi));
            return _mm_packs_epi32(a, b);
        };
        if (oc == 1) {
            for (; i + 8 <= count; i += 8) _mm_store_si128(reinterpret_cast<__m128i*>(pcm + i), eight(left + i));
        } else {
            for (; i + 8 <= count; i += 8) {
                __m128i l = eight(left + i), r = eight(right + i);
                _mm_store_si128(reinterpret_cast<__m128i*>(pcm + 2 * i), _mm_unpacklo_epi16(l, r));
                _mm_store_si128(reinterpret_cast<__m128i*>(pcm + 2 * i + 8), _mm_unpackhi_epi16(l, r));
            }
        }
#endif
        if (oc == 1) {
            for (; i < count; ++i) pcm[i] = to_pcm16(left[i]);
        } else {
            for (; i < count; ++i) {
                pcm[2 * i] = to_pcm16(left[i]);
                pcm[2 * i + 1] = to_pcm16(right[i]);
            }
        }
        store_pcm16(out + static_cast<size_t>(out_off) * oc * 2, pcm, count * oc);
    } else {
        auto* p = out + static_cast<size_t>(out_off) * oc * 4;
        for (int i = 0; i < count; ++i) {
            std::memcpy(p, &left[i], 4);
            p += 4;
            if (oc == 2) {
                std::memcpy(p, &right[i], 4);
                p += 4;
            }
        }
    }
}

// ---- stream operations ----

int32_t MpegAudioDecoder::v_fill(uint8_t* dst, int32_t count) {
    int32_t done = 0;
    while (done < count) {
        if (block_offset_ >= block_valid_) {
            if (eof_) break;
            if (count - done >= block_bytes_) {
                if (!decode_block(dst + done)) break;
                ++block_index_;
                block_offset_ = block_valid_;
                done += block_valid_;
                // Keep a copy so a seek back into this block finds it.
                std::memcpy(block_.data(), dst + done - block_valid_, static_cast<size_t>(block_valid_));
                continue;
            }
            if (!decode_block(block_.data())) break;
            ++block_index_;
            block_offset_ = 0;
        }
        int32_t n = std::min(count - done, block_valid_ - block_offset_);
        std::memcpy(dst + done, block_.data() + block_offset_, static_cast<size_t>(n));
        block_offset_ += n;
        done += n;
    }
    return done;
}

int32_t MpegAudioDecoder::v_peek(uint8_t* dst, int32_t count) {
    if (block_offset_ >= block_valid_ && !eof_) {
        if (decode_block(block_.data())) {
            ++block_index_;
            block_offset_ = 0;
        }
    }
    int32_t n = std::max(0, std::min(count, block_valid_ - block_offset_));
    if (n > 0) std::memcpy(dst, block_.data() + block_offset_, static_cast<size_t>(n));
    return n;
}

void MpegAudioDecoder::seek_to_block(int block) {
    int back = lookback_ + (seek_flag_ ? 0 : 1);
    int start = std::max(0, block - back);
    int64_t offset = (static_cast<int64_t>(start) * frame_int_ +
                      static_cast<int64_t>(start) * frame_rem_ / std::max(est_rate_, 1)) * unit_;
    // The estimate may miss a frame start by a padding unit either way: start a little early and
    // let the search confirm the frame.
    offset = std::max<int64_t>(0, offset - 2 * unit_);
    input_->Seek(static_cast<int32_t>(std::min<int64_t>(offset, INT32_MAX)));
    reset_input();
    verify_next_ = offset > 0;
    eof_ = false;
    reset_state();
    // Run through the blocks before the target: layer III rebuilds its bit reservoir from the
    // side information; the last block is decoded in full (output dropped) when the seek flag is
    // clear, so that the overlap and the synthesis history are rebuilt as well.
    for (int b = start; b < block && !eof_; ++b) {
        bool full = b == block - 1 && !seek_flag_;
        for (int f = 0; f < frames_per_block_; ++f) {
            Header h;
            if (!find_frame(h)) {
                eof_ = true;
                break;
            }
            out_target_ = nullptr;
            decode_found_frame(h, f * samples_per_frame_, full ? FrameWork::Full : FrameWork::SideInfoOnly);
        }
    }
    block_valid_ = 0;
    block_offset_ = 0;
    decode_block(block_.data());
    block_index_ = block + 1;
}

int32_t MpegAudioDecoder::v_seek(int32_t position) {
    if (!input_ || !(input_->GetFlags() & kRandomAccess) || block_bytes_ <= 0) return position_;
    position = std::clamp(position, 0, std::max(AudioStream::end_, 0));
    int block = position / block_bytes_;
    int offset = position - block * block_bytes_;
    if (block != block_index_ - 1) seek_to_block(block);
    block_offset_ = std::min(offset, block_valid_);
    return block * block_bytes_ + block_offset_;
}

int32_t MpegAudioDecoder::v_control(int code, void* ptr, int32_t value, int32_t* second) {
    switch (code) {
    case kCtlEndOfData:
        if (block_offset_ >= block_valid_ && !eof_) {
            if (decode_block(block_.data())) {
                ++block_index_;
                block_offset_ = 0;
            }
        }
        return (block_offset_ >= block_valid_ && eof_) ? 1 : 0;
    case kCtlSetGain: gain_ = ptr ? *static_cast<const float*>(ptr) : 1.0f; return 0;
    case kCtlSetMatrix: {
        const auto* m = static_cast<const float*>(ptr);
        if (!m) {
            matrix_on_ = false;
            return 0;
        }
        std::memcpy(matrix_, m, sizeof matrix_);
        matrix_on_ = !(m[0] == 1.0f && m[1] == 0.0f && m[2] == 0.0f && m[3] == 1.0f);
        return 0;
    }
    case kCtlSetSubbandGains: {
        line_gain_on_ = false;
        const auto* g = static_cast<const float*>(ptr);
        subband_gain_on_ = false;
        for (int k = 0; k < 32; ++k) {
            subband_gain_[k] = g ? g[k] : 1.0f;
            if (subband_gain_[k] != 1.0f) subband_gain_on_ = true;
        }
        return 0;
    }
    case kCtlSetLineGains: {
        const auto* g = static_cast<const float*>(ptr);
        if (layer_ == 2) {
            line_gain_on_ = false;
            for (int i = 0; i < 576; ++i) {
                line_gain_[static_cast<size_t>(i)] = g ? g[i] : 1.0f;
                if (line_gain_[static_cast<size_t>(i)] != 1.0f) line_gain_on_ = true;
            }
        } else {
            subband_gain_on_ = false;
            for (int k = 0; k < 32; ++k) {
                float s = 0.0f;
                for (int i = 0; i < 18; ++i) s += g ? g[k * 18 + i] : 1.0f;
                subband_gain_[k] = s / 18.0f;
                if (subband_gain_[k] != 1.0f) subband_gain_on_ = true;
            }
        }
        return 0;
    }
    case kCtlSetSeekFlag: {
        int old = seek_flag_;
        seek_flag_ = value ? 1 : 0;
        return old;
    }
    case kCtlSeekFlag: return seek_flag_;
    default: return base_control(code, ptr, value, second);
    }
}

// ---- layer I ----

void MpegAudioDecoder::decode_layer1(const Header& h, const uint8_t* data, int size, int sample_offset) {
    const mpeg::StartupTables& t = mpeg::startup_tables();
    mpeg::BitReader br(data, static_cast<size_t>(size));
    int nch = coded_channels_;
    int bound = h.mode == 1 ? 4 * (h.mode_ext + 1) : 32;
    int alloc[2][32] = {};
    float scale[2][32] = {};
    for (int sb = 0; sb < 32; ++sb) {
        if (sb < bound) {
            for (int ch = 0; ch < nch; ++ch) alloc[ch][sb] = static_cast<int>(br.get(4));
        } else {
            alloc[0][sb] = alloc[1][sb] = static_cast<int>(br.get(4));
        }
    }
    for (int sb = 0; sb < 32; ++sb)
        for (int ch = 0; ch < nch; ++ch)
            if (alloc[ch][sb]) scale[ch][sb] = t.l12_scale[br.get(6)];
    float rows[12][2][32] = {};
    for (int s = 0; s < 12; ++s) {
        for (int sb = 0; sb < 32; ++sb) {
            for (int ch = 0; ch < nch; ++ch) {
                int a = alloc[ch][sb];
                if (!a || a == 15) continue;
                if (sb >= bound && ch == 1) break;
                int nb = a + 1;
                uint32_t c = br.get(nb);
                float levels = static_cast<float>((1u << nb) - 1);
                float v = (2.0f * static_cast<float>(c) - (levels - 1.0f)) / levels;
                rows[s][ch][sb] = v * scale[ch][sb];
                if (sb >= bound && nch == 2) rows[s][1][sb] = v * scale[1][sb];
            }
        }
    }
    synth_rows(rows, 12, sample_offset);
}

// ---- layer II ----

void MpegAudioDecoder::decode_layer2(const Header& h, const uint8_t* data, int size, int sample_offset) {
    const mpeg::StartupTables& t = mpeg::startup_tables();
    mpeg::WindowReader br(data, static_cast<size_t>(size));
    int nch = coded_channels_;
    int table;
    if (h.version > 0) {
        table = 4;
    } else {
        int per_ch = mpeg::kBitrateKbps[0][1][h.bitrate_index] / (nch == 2 ? 2 : 1);
        if (per_ch <= 48) table = h.sr_index == 2 ? 3 : 2;
        else if (per_ch <= 80) table = 0;
        else table = h.sr_index == 1 ? 0 : 1;
    }
    const mpeg::Layer2Table& tab = mpeg::kLayer2Tables[table];
    int sblimit = tab.sblimit;
    int bound = h.mode == 1 ? std::min(4 * (h.mode_ext + 1), sblimit) : sblimit;
    int alloc[2][32] = {};
    for (int sb = 0; sb < sblimit; ++sb) {
        int nb = tab.nbal[sb];
        if (sb < bound) {
            for (int ch = 0; ch < nch; ++ch) alloc[ch][sb] = static_cast<int>(br.get(nb));
        } else {
            alloc[0][sb] = alloc[1][sb] = static_cast<int>(br.get(nb));
        }
    }
    int scfsi[2][32] = {};
    for (int sb = 0; sb < sblimit; ++sb)
        for (int ch = 0; ch < nch; ++ch)
            if (alloc[ch][sb]) scfsi[ch][sb] = static_cast<int>(br.get(2));
    float scale[2][32][3] = {};
    for (int sb = 0; sb < sblimit; ++sb) {
        for (int ch = 0; ch < nch; ++ch) {
            if (!alloc[ch][sb]) continue;
            int s0, s1, s2;
            switch (scfsi[ch][sb]) {
            case 0: s0 = br.get(6); s1 = br.get(6); s2 = br.get(6); break;
            case 1: s0 = s1 = br.get(6); s2 = br.get(6); break;
            case 2: s0 = s1 = s2 = br.get(6); break;
            default: s0 = br.get(6); s1 = s2 = br.get(6); break;
            }
            scale[ch][sb][0] = t.l12_scale[s0];
            scale[ch][sb][1] = t.l12_scale[s1];
            scale[ch][sb][2] = t.l12_scale[s2];
        }
    }
    // The coded subbands in the order of their samples in the stream, each with how a sample
    // is read and its scale over the levels by part, so that a sample is
    // (2 code - (levels - 1)) * factor. Above the bound one code serves both channels.
    struct Coded {
        int column;   // the sample's place in a row: channel * 32 + subband
        int column2;  // where it goes too: the other channel above the bound, else the same place
        int bits;
        const int8_t (*group)[4];  // grouped classes: the three centred samples by code
        float offset;              // levels - 1
        float factor[3][2];        // by part: for column and for column2
    };
    Coded coded[64];
    int ncoded = 0;
    for (int sb = 0; sb < sblimit; ++sb) {
        for (int ch = 0; ch < nch; ++ch) {
            if (sb >= bound && ch == 1) break;
            int a = alloc[ch][sb];
            if (!a) continue;
            const mpeg::Layer2Class& q = mpeg::kLayer2Classes[tab.klass[sb][a & 15]];
            Coded& c = coded[ncoded++];
            const bool shared = sb >= bound && nch == 2;
            c.column = ch * 32 + sb;
            c.column2 = shared ? 32 + sb : c.column;
            c.bits = q.bits;
            c.group = nullptr;
            if (q.grouped) c.group = q.levels == 3 ? t.l2_group3 : (q.levels == 5 ? t.l2_group5 : t.l2_group9);
            c.offset = static_cast<float>(q.levels - 1);
            const float levels = static_cast<float>(q.levels);
            for (int p = 0; p < 3; ++p) {
                c.factor[p][0] = scale[ch][sb][p] / levels;
                c.factor[p][1] = shared ? scale[1][sb][p] / levels : c.factor[p][0];
            }
        }
    }
    float rows[36][2][32];
    std::memset(rows, 0, sizeof rows);
    for (int gr = 0; gr < 12; ++gr) {
        const int part = gr / 4;
        float* r = &rows[gr * 3][0][0];  // three rows of 64
        for (int n = 0; n < ncoded; ++n) {
            const Coded& c = coded[n];
            float v0, v1, v2;
            if (c.group) {
                const int8_t* g = c.group[br.get(c.bits)];
                v0 = static_cast<float>(g[0]);
                v1 = static_cast<float>(g[1]);
                v2 = static_cast<float>(g[2]);
            } else {
                v0 = 2.0f * static_cast<float>(br.get(c.bits)) - c.offset;
                v1 = 2.0f * static_cast<float>(br.get(c.bits)) - c.offset;
                v2 = 2.0f * static_cast<float>(br.get(c.bits)) - c.offset;
            }
            const float f = c.factor[part][0], f2 = c.factor[part][1];
            r[c.column2] = v0 * f2;
            r[64 + c.column2] = v1 * f2;
            r[128 + c.column2] = v2 * f2;
            r[c.column] = v0 * f;
            r[64 + c.column] = v1 * f;
            r[128 + c.column] = v2 * f;
        }
    }
    synth_rows(rows, 36, sample_offset);
}
