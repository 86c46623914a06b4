// The MPEG audio decoder: input buffering, frame synchronisation, format detection, blocks,
// synthesis and output, seeking, and layers I and II. Layer III is in mpeg_layer3.cpp.
#include "sound/mpeg_audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sound/mpeg_internal.h"
#include "sound/mpeg_tables.h"

namespace {
constexpr int kInputSize = 16384;
constexpr int kInputGuard = 8;
constexpr int kMinHeld = 2048;
constexpr int kMaxBlockSamples = 1152;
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
    std::fill(in_.begin(), in_.end(), 0);
}

void MpegAudioDecoder::refill_input() {
    if (in_fill_ - in_pos_ > refill_threshold_ || !input_) return;
    int unread = in_fill_ - in_pos_;
    std::memmove(in_.data(), in_.data() + in_pos_, static_cast<size_t>(unread));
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
    std::fill(in_.begin() + in_fill_, in_.end(), 0);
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
    refill_threshold_ = (input_->GetFlags() & kRandomAccess) ? 2048 : kInputSize;
    reset_input();
    channel_mode_ = channel_mode;
    shift_ = std::clamp(shift, 0, 2);
    bytes_per_sample_ = sixteen_bit ? 2 : 4;
    if (!detect_format()) {
        input_ = nullptr;
        return -1;
    }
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
    Init(flags, 0, blocks_ * block_bytes_);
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

void MpegAudioDecoder::synth_row(int ch, const float* sb, float* pcm) {
    const mpeg::StartupTables& t = mpeg::startup_tables();
    int n = 32 >> shift_;
    int step = 1 << shift_;
    float a[32] = {};
    if (shift_ == 0) {
        // Column by column, so that the 32 sums run side by side.
        for (int k = 0; k < 32; ++k) {
            const float* c = t.synth_cos_t[k];
            const float x = sb[k];
            if (x == 0.0f) continue;
            for (int m = 0; m < 32; ++m) a[m] += c[m] * x;
        }
    } else {
        for (int m = 0; m < n; ++m) {
            const float* c = t.synth_cos[m * step];
            float s = 0.0f;
            for (int k = 0; k < n; ++k) s += c[k] * sb[k];
            a[m] = s;
        }
    }
    // V[0..63] from the 32 cosine sums (see the symmetry of the matrixing).
    int slot = v_slot_[ch] = (v_slot_[ch] + 15) & 15;
    float* v = v_[ch].data() + slot * 64;
    if (shift_ == 0) {
        for (int i = 0; i < 16; ++i) v[i] = a[i + 16];
        v[16] = 0.0f;
        for (int i = 17; i < 49; ++i) v[i] = -a[48 - i];
        for (int i = 49; i < 64; ++i) v[i] = -a[i - 48];
        const float* w = t.synth_window;
        float acc[32] = {};
        for (int i = 0; i < 8; ++i) {
            const float* v0 = v_[ch].data() + ((slot + 2 * i) & 15) * 64;
            const float* v1 = v_[ch].data() + ((slot + 2 * i + 1) & 15) * 64 + 32;
            const float* w0 = w + 64 * i;
            const float* w1 = w + 64 * i + 32;
            for (int j = 0; j < 32; ++j) acc[j] += v0[j] * w0[j] + v1[j] * w1[j];
        }
        std::memcpy(pcm, acc, sizeof acc);
        return;
    }
    // Reduced synthesis for n subbands: V has 2n entries, the window is decimated.
    int half = n / 2;
    for (int i = 0; i < 2 * n; ++i) {
        int mm = half + i;  // cos((2k + 1) mm pi / (2n)) = cos((2k + 1) (mm * step) pi / 64)
        int m = (mm * step) % 128;
        float sgn = 1.0f;
        if (m >= 64) {
            m -= 64;
            sgn = -1.0f;
        }
        float val;
        if (m == 32) val = 0.0f;
        else if (m < 32) val = a[m / step];
        else val = -a[(64 - m) / step];
        v[i] = sgn * val;
    }
    const float* w = t.synth_window;
    for (int j = 0; j < n; ++j) {
        float s = 0.0f;
        for (int i = 0; i < 8; ++i) {
            const float* v0 = v_[ch].data() + ((slot + 2 * i) & 15) * 64;
            const float* v1 = v_[ch].data() + ((slot + 2 * i + 1) & 15) * 64 + n;
            s += v0[j] * w[64 * i + j * step] + v1[j] * w[64 * i + 32 + j * step];
        }
        pcm[j] = s;
    }
}

// Runs the synthesis over rows of 32 subband samples per channel and writes the PCM.
void MpegAudioDecoder::synth_rows(const float (*rows)[2][32], int nrows, int sample_offset) {
    int n = 32 >> shift_;
    int out_off = sample_offset >> shift_;
    for (int r = 0; r < nrows; ++r) {
        float sb[2][32];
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
        int synth_channels = (mix_to_mono_ || coded_channels_ == 1 || (matrix_on_ && out_channels_ == 1)) ? 1 : 2;
        for (int ch = 0; ch < synth_channels; ++ch) {
            if (gain_ != 1.0f)
                for (int k = 0; k < 32; ++k) sb[ch][k] *= gain_;
            if (subband_gain_on_)
                for (int k = 0; k < 32; ++k) sb[ch][k] *= subband_gain_[k];
            synth_row(ch, sb[ch], pcm_[ch].data() + out_off + r * n);
        }
    }
    int count = nrows * n;
    int synth_channels = (mix_to_mono_ || coded_channels_ == 1 || (matrix_on_ && out_channels_ == 1)) ? 1 : 2;
    write_block_samples(pcm_[0].data() + out_off, pcm_[synth_channels - 1].data() + out_off, count, out_off);
}

void MpegAudioDecoder::write_block_samples(const float* left, const float* right, int count, int out_off) {
    uint8_t* out = out_target_;
    if (!out) return;
    int oc = out_channels_;
    if (bytes_per_sample_ == 2) {
        auto* p = out + static_cast<size_t>(out_off) * oc * 2;
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < oc; ++c) {
                float f = (c == 0 || duplicate_) ? left[i] : right[i];
                int32_t s;
                if (f >= 32767.0f) s = 32767;
                else if (f <= -32768.0f) s = -32768;
                else s = static_cast<int32_t>(f);  // truncates toward zero
                p[0] = static_cast<uint8_t>(s & 0xFF);
                p[1] = static_cast<uint8_t>((s >> 8) & 0xFF);
                p += 2;
            }
        }
    } else {
        auto* p = out + static_cast<size_t>(out_off) * oc * 4;
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < oc; ++c) {
                float f = (c == 0 || duplicate_) ? left[i] : right[i];
                std::memcpy(p, &f, 4);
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
    mpeg::BitReader br(data, static_cast<size_t>(size));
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
    float rows[36][2][32] = {};
    for (int gr = 0; gr < 12; ++gr) {
        for (int sb = 0; sb < sblimit; ++sb) {
            for (int ch = 0; ch < nch; ++ch) {
                if (sb >= bound && ch == 1) break;
                int a = alloc[ch][sb];
                if (!a) continue;
                const mpeg::Layer2Class& q = mpeg::kLayer2Classes[tab.klass[sb][a & 15]];
                uint32_t c[3];
                if (q.grouped) {
                    uint32_t code = br.get(q.bits);
                    for (int i = 0; i < 3; ++i) {
                        c[i] = code % q.levels;
                        code /= q.levels;
                    }
                } else {
                    for (int i = 0; i < 3; ++i) c[i] = br.get(q.bits);
                }
                float levels = static_cast<float>(q.levels);
                for (int i = 0; i < 3; ++i) {
                    float v = (2.0f * static_cast<float>(c[i]) - (levels - 1.0f)) / levels;
                    rows[gr * 3 + i][ch][sb] = v * scale[ch][sb][gr / 4];
                    if (sb >= bound && nch == 2) rows[gr * 3 + i][1][sb] = v * scale[1][sb][gr / 4];
                }
            }
        }
    }
    synth_rows(rows, 36, sample_offset);
}
