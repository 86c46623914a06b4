// The MPEG audio decoder: layers I, II and III of MPEG-1 (32, 44.1, 48 kHz), the lower
// sampling frequencies of MPEG-2 (16, 22.05, 24 kHz) and, for layer III, the quarter rates
// (8, 11.025, 12 kHz). It is itself a stream: opened on an input stream of MPEG audio frames,
// reading from it delivers interleaved PCM (16-bit integers or 32-bit floats on the 16-bit
// scale). Damaged frames are skipped; reads never go past the input buffer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "sound/audio_stream.h"

namespace mpeg {
class BitReader;
}

class MpegAudioDecoder : public AudioStream {
public:
    // Channel modes of Open.
    static constexpr int kChannelsAsCoded = 0;
    static constexpr int kChannelsMono = 1;       // two coded channels mixed as (L + R) / 2
    static constexpr int kChannelsStereo = 2;     // a single coded channel is duplicated
    static constexpr int kChannelsMonoTwice = -2;  // two output channels, both the mono mix

    // Control codes beyond the stream's own.
    static constexpr int kCtlEndOfData = 49;
    static constexpr int kCtlSetGain = 4096;         // ptr: float* (null: 1.0)
    static constexpr int kCtlSetMatrix = 4097;       // ptr: float[6] a, b, c, d, e, f (identity or null: off)
    static constexpr int kCtlSetSubbandGains = 4098;  // ptr: float[32] (null: off)
    static constexpr int kCtlSetLineGains = 4099;     // ptr: float[576] (null: off)
    static constexpr int kCtlSetSeekFlag = 4100;      // value; returns the old flag
    static constexpr int kCtlSeekFlag = 4101;

    MpegAudioDecoder();
    ~MpegAudioDecoder() override;

    // Opens the decoder on input (which must outlive it). Reports the output sample rate and
    // whether the output is stereo. shift 0..2 halves the output rate that many times.
    // Returns 0, or -1 when the input does not begin with a usable frame header.
    int Open(AudioStream* input, int* out_rate, bool* out_stereo, bool sixteen_bit, int shift,
             int channel_mode);
    // Then: Read delivers PCM bytes; Seek takes a PCM byte position (random-access input only;
    // the frame is found from the length estimate); Length is that estimate (file size and bit
    // rate); AtEnd and kCtlEndOfData answer 1 once the last block is used up.

    // Decoders opened after this call use the SSE2 forms of the transforms (on, the default)
    // or their plain C++ forms (off). Both decode alike; the switch is for tests and benchmarks.
    static void SetVectorPath(bool on);
    // On the vector path, decoders opened after this call use the AVX2/FMA form of the
    // full-rate synthesis where the processor has it (on, the default) or keep to the SSE2
    // forms (off); again a switch for tests and benchmarks.
    static void SetWidePath(bool on);

    // Format of the opened stream (valid after a successful Open).
    int version() const { return version_; }  // 0 MPEG-1, 1 lower rates, 2 quarter rates
    int layer() const { return layer_ + 1; }   // 1..3
    int sample_rate() const { return out_rate_; }
    int channels() const { return out_channels_; }
    int block_bytes() const { return block_bytes_; }  // 1152 samples per channel >> shift

protected:
    void v_close() override;
    int32_t v_fill(uint8_t* dst, int32_t count) override;
    int32_t v_peek(uint8_t* dst, int32_t count) override;
    int32_t v_seek(int32_t position) override;
    int32_t v_control(int code, void* ptr, int32_t value, int32_t* second) override;

private:
    struct Header {
        int version = 0;     // 0, 1, 2
        int layer = 0;       // 0 I, 1 II, 2 III
        int crc = 0;
        int bitrate_index = 0;
        int sr_index = 0;
        int padding = 0;
        int mode = 0;
        int mode_ext = 0;
        int frame_bytes = 0;
    };
    struct Granule {
        int part2_3_length = 0;
        int big_values = 0;
        int global_gain = 0;
        int scalefac_compress = 0;
        int window_switching = 0;
        int block_type = 0;
        int mixed = 0;
        int table_select[3] = {};
        int subblock_gain[3] = {};
        int region0_count = 0;
        int region1_count = 0;
        int preflag = 0;
        int scalefac_scale = 0;
        int count1table = 0;
    };
    struct SideInfo {
        int main_data_begin = 0;
        int scfsi[2][4] = {};
        Granule gr[2][2];
    };

    // Input handling.
    void reset_input();
    void refill_input();
    bool find_frame(Header& h);
    bool parse_header(const uint8_t* p, Header& h) const;
    bool next_header_follows(const Header& h) const;
    static int frame_length(const Header& h);
    bool detect_format();

    // Decoding.
    bool decode_block(uint8_t* out);
    bool decode_frame(int sample_offset);
    enum class FrameWork { Full, SideInfoOnly };
    void decode_found_frame(const Header& h, int sample_offset, FrameWork work);
    void decode_layer1(const Header& h, const uint8_t* data, int size, int sample_offset);
    void decode_layer2(const Header& h, const uint8_t* data, int size, int sample_offset);
    void decode_layer3(const Header& h, const uint8_t* data, int size, int sample_offset,
                       bool side_info_only);
    void layer3_granule(const Header& h, const SideInfo& si, int gr, int sample_offset, mpeg::BitReader* br);
    int read_layer3_side_info(const Header& h, const uint8_t* data, int size, SideInfo& si);
    void synth_rows(const float (*rows)[2][32], int nrows, int sample_offset);
    template <class T>
    void synth_full(int ch, const float (*rows)[2][32], int nrows, float* pcm);
    void write_block_samples(const float* left, const float* right, int count, int sample_offset);
    void reset_state();
    void seek_to_block(int block);

    AudioStream* input_ = nullptr;
    std::vector<uint8_t> in_;  // input buffer with a zero guard behind it
    int in_fill_ = 0;
    int in_pos_ = 0;  // bytes consumed
    int refill_threshold_ = 2048;
    bool input_ended_ = false;
    bool verify_next_ = false;  // confirm the next frame by the header after it

    // Fixed stream format.
    int version_ = 0, layer_ = 0, sr_index_ = 0, mode_class_ = 0;
    Header cur_;

    // Output settings.
    int bytes_per_sample_ = 2;
    int shift_ = 0;
    int channel_mode_ = 0;
    int coded_channels_ = 2;
    int out_channels_ = 2;
    bool mix_to_mono_ = false;
    bool duplicate_ = false;
    int out_rate_ = 0;

    // Output block.
    std::vector<uint8_t> block_;
    int block_bytes_ = 0;
    int block_valid_ = 0;   // decoded bytes in the block
    int block_index_ = 0;   // blocks decoded, counting from 1
    int block_offset_ = 0;  // read offset in the block
    bool eof_ = false;      // no further frame
    uint8_t* out_target_ = nullptr;  // where decoded PCM goes (null: discarded)
    int frames_per_block_ = 1;
    int samples_per_frame_ = 1152;

    // Length estimate.
    int frame_int_ = 0, frame_rem_ = 0, unit_ = 1, est_rate_ = 0, blocks_ = 0, lookback_ = 0;

    // Layer III state.
    std::vector<uint8_t> reservoir_;
    int reservoir_len_ = 0;
    std::array<std::array<float, 576>, 2> xr_{};
    std::array<std::array<float, 576>, 2> overlap_{};
    int scalefac_l_[2][23] = {};
    int scalefac_s_[2][13][3] = {};
    int is_max_l_[23] = {};
    int is_max_s_[13] = {};
    int nonzero_[2] = {};

    // Synthesis state.
    alignas(64) std::array<std::array<float, 1024>, 2> v_{};  // aligned for the windowing's loads
    int v_slot_[2] = {};

    // Output controls.
    float gain_ = 1.0f;
    bool matrix_on_ = false;
    float matrix_[6] = {1, 0, 0, 1, 0.5f, 0.5f};
    bool subband_gain_on_ = false;
    float subband_gain_[32] = {};
    bool line_gain_on_ = false;
    std::vector<float> line_gain_;
    int seek_flag_ = 0;
    bool sse2_ = false;  // the transforms' SSE2 forms (taken at Open)
    bool avx_ = false;   // and the AVX2/FMA form of the full-rate synthesis where the processor has it

    std::vector<float> pcm_[2];  // one frame's samples per channel before interleaving
};
