// Behaviour of the MPEG audio decoder: its tables, refusals, channel modes, length estimate,
// seeking, damaged and truncated input, and the mp3dec tool.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "mpeg_fixtures.h"
#include "sound/mpeg_internal.h"
#include "sound/mpeg_tables.h"
#include "support/support.h"

using namespace mpegtest;
using testsupport::TempDir;

namespace {

std::vector<uint8_t> file_bytes(const std::string& path) {
    return testsupport::bytes_of(testsupport::read_file(path));
}

// Decodes everything from an opened decoder.
std::vector<uint8_t> read_all(MpegAudioDecoder& dec, int32_t piece = 7000) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> buf(static_cast<size_t>(piece));
    for (;;) {
        // A read shorter than the piece marks the end of the stream, so the loop stops there
        // without asking for a further empty read. A zero or negative result stops it too.
        int32_t n = dec.Read(buf.data(), piece);
        // A negative result is clamped to zero, otherwise the range would end before it begins.
        out.insert(out.end(), buf.begin(), buf.begin() + std::max(n, 0));
        if (n < piece) break;
    }
    return out;
}

TEST(MpegTables, HuffmanTablesAreCompletePrefixCodes) {
    // Checks one table of `count` codes in two steps: the Kraft sum shows that no bit pattern is
    // left unused, the pair test shows that no code hides another. Both are needed, since the
    // right sum alone can come from clashing codes.
    auto check = [](const mpeg::HuffSource& src, int count, const std::string& name) {
        // Kraft sum exactly 1 (in units of 2^-20) and no code word a prefix of another.
        uint64_t kraft = 0;
        for (int i = 0; i < count; ++i) {
            ASSERT_GE(src.lengths[i], 1) << name;
            ASSERT_LT(src.codes[i], 1u << src.lengths[i]) << name << " " << i;
            // A code of L bits takes 2^(20-L) units, so a 1-bit code takes 524288, half of the
            // total. The shift needs lengths of at most 20.
            kraft += 1ull << (20 - src.lengths[i]);
        }
        EXPECT_EQ(kraft, 1ull << 20) << name;
        for (int i = 0; i < count; ++i)
            for (int j = 0; j < count; ++j) {
                // Only the shorter code of a pair can be the prefix. Equal lengths go on with a
                // shift of 0, so two identical codes are caught as well.
                if (i == j || src.lengths[i] > src.lengths[j]) continue;
                // Keeps the leading bits of the longer code: against a 3-bit code, a 5-bit code is
                // shifted right by 2 and its top 3 bits are compared.
                uint32_t head = src.codes[j] >> (src.lengths[j] - src.lengths[i]);
                EXPECT_FALSE(head == src.codes[i]) << name << ": " << i << " prefixes " << j;
            }
    };
    for (int t = 1; t < 32; ++t) {
        mpeg::HuffSource src = mpeg::huff_source(t);
        // These two numbers have no code table, and the source must say so with a null pointer.
        // Table 0 is left out by starting the loop at 1.
        if (t == 4 || t == 14) {
            EXPECT_EQ(src.codes, nullptr);
            continue;
        }
        ASSERT_NE(src.codes, nullptr) << t;
        // A table codes pairs of values, so `size` is the side of a square: a side of 2 means 4
        // codes.
        check(src, src.size * src.size, "table " + std::to_string(t));
    }
    check(mpeg::huff_quad_source(0), 16, "table A");
    check(mpeg::huff_quad_source(1), 16, "table B");
}

TEST(MpegTables, SynthesisWindowFollowsTheSmoothPrototype) {
    // The window differs from a cosine-sum prototype by a smooth curve plus rounding to 1/65536;
    // a mistyped entry shows up as a spike in the second differences.
    const double c0 = -0.3417122, c1 = 0.086630754, c2 = -0.00849729;
    // The coefficients come in pairs whose squares add up to 1: a[1] with a[7], a[2] with a[6],
    // a[3] with a[5], while a[4] squared is one half. Only c0, c1 and c2 are therefore free
    // numbers.
    const double a[8] = {0.5, -std::sqrt(1 - c2 * c2), std::sqrt(1 - c1 * c1), -std::sqrt(1 - c0 * c0),
                         std::sqrt(0.5), c0, c1, c2};
    std::vector<double> diff(257);
    for (int i = 0; i <= 256; ++i) {
        double w = 0.0;
        for (int k = 0; k < 8; ++k) w += a[k] * std::cos(M_PI * k * i / 256.0);
        // The table changes sign with every run of 64 entries, the smooth curve does not. Entries
        // 0 to 63 keep their sign, 64 to 127 are flipped, and entry 256 keeps its sign again.
        double sign = ((i / 64) % 2) ? -1.0 : 1.0;
        // The factor 16384 brings the cosine sum to the table's scale: at i = 256 the sum is about
        // 4.579956, which gives 75038.
        diff[static_cast<size_t>(i)] = mpeg::kSynthWindow[i] * sign - w * 16384.0;
    }
    // Rounding errs by up to 0.5 per entry, and the weights 1, -2, 1 turn that into at most 2,
    // which leaves 0.5 for the curve itself. A single entry wrong by 3 shifts the value at its own
    // index by 6. The ends are skipped because they lack a neighbour.
    for (size_t i = 1; i < 256; ++i) EXPECT_LE(std::abs(diff[i + 1] - 2 * diff[i] + diff[i - 1]), 2.5) << i;
    // Second differences do not see a constant or a straight slope added to the whole table, so
    // one entry is also pinned to its exact value.
    EXPECT_EQ(mpeg::kSynthWindow[256], 75038);  // D[256] = 1.144989014
}

// The half- and quarter-rate synthesis, row after row (enough rows that the V slots wrap),
// against its sums evaluated plainly with the subband count and the window step as variables:
// the same PCM to the bit.
TEST(MpegSynthesis, ReducedRowsEqualThePlainSumsToTheBit) {
    const mpeg::StartupTables& t = mpeg::startup_tables();
    for (auto [shift, sse2] : {std::pair{1, false}, std::pair{1, true}, std::pair{2, false}, std::pair{2, true}}) {
        // Shift 1 gives 16 subbands and a table step of 2, shift 2 gives 8 subbands and a step of
        // 4.
        const int n = 32 >> shift, step = 1 << shift;
        // The V buffer is a ring of 16 slots with 64 floats each. The decoder's copy and the plain
        // copy are kept apart, so an error in one row stays visible in the rows after it.
        std::vector<float> v(1024), plain_v(1024);
        int slot = 0, plain_slot = 0;
        // The seed depends on the shift alone, so the SSE2 and the scalar run get the same rows.
        // Unsigned arithmetic lets the generator wrap without undefined behaviour.
        uint32_t seed = 12345u + static_cast<uint32_t>(shift);
        // With 16 slots, 40 rows go round the ring two and a half times, so old slots are both
        // read and overwritten.
        for (int row = 0; row < 40; ++row) {
            float sb[32];
            for (float& x : sb) {
                seed = seed * 1103515245u + 12345u;
                // The remainder 0 to 20000 becomes a value from -1 to 1 in steps of 1/10000.
                x = static_cast<float>(static_cast<int>((seed >> 8) % 20001u) - 10000) / 10000.0f;
            }
            float pcm[32] = {}, plain[32] = {};
            mpeg::synth_reduced(shift, sse2, sb, v.data(), &slot, pcm);

            float a[32] = {};
            for (int m = 0; m < n; ++m) {
                float s = 0.0f;
                // Float addition depends on its order, and the results are compared for equality.
                // Adding k upwards in single precision is therefore part of what is tested.
                for (int k = 0; k < n; ++k) s += t.synth_cos[m * step][k] * sb[k];
                a[m] = s;
            }
            // Steps back one slot modulo 16: 0 goes to 15, then 14. The newest row thus sits at
            // `plain_slot` and older rows follow at rising slot numbers.
            plain_slot = (plain_slot + 15) & 15;
            float* pv = plain_v.data() + plain_slot * 64;
            for (int i = 0; i < 2 * n; ++i) {
                // Only n cosine sums are computed, the 2n values of V are unfolded from them by
                // symmetry. With n = 16: i = 0 gives m = 16 and a[8]; i = 8 gives m = 32, where
                // the cosine is zero; i = 9 gives m = 34 and -a[15]; i = 24 gives m = 64, which
                // folds to -a[0].
                int m = ((n / 2 + i) * step) % 128;
                float sgn = 1.0f;
                if (m >= 64) {
                    m -= 64;
                    sgn = -1.0f;
                }
                const float val = m == 32 ? 0.0f : m < 32 ? a[m / step] : -a[(64 - m) / step];
                pv[i] = sgn * val;
            }
            for (int j = 0; j < n; ++j) {
                float s = 0.0f;
                for (int i = 0; i < 8; ++i) {
                    // Over the eight rounds the even and odd offsets visit all 16 slots once. Even
                    // ones give their first n values, odd ones the n values after those.
                    const float* v0 = plain_v.data() + ((plain_slot + 2 * i) & 15) * 64;
                    const float* v1 = plain_v.data() + ((plain_slot + 2 * i + 1) & 15) * 64 + n;
                    // Both products are added together before they join the sum. Splitting this
                    // into two additions could round differently and break the equality to the
                    // bit.
                    s += v0[j] * t.synth_window[64 * i + j * step] + v1[j] * t.synth_window[64 * i + 32 + j * step];
                }
                plain[j] = s;
            }

            ASSERT_EQ(slot, plain_slot);
            // All 32 places are compared, not just the n that are produced: the rest are zero in
            // `plain`, so a write past the reduced row shows up here.
            for (int j = 0; j < 32; ++j) ASSERT_EQ(pcm[j], plain[j]) << "shift " << shift << (sse2 ? " SSE2" : "") << " row " << row << " sample " << j;
        }
        // The whole ring must agree as well. The plain version leaves the part of a slot above 2n
        // at zero, so stray writes there are found even if no sample used them.
        EXPECT_EQ(v, plain_v) << "shift " << shift << (sse2 ? " SSE2" : "");
    }
}

TEST(MpegDecoder, RefusesInputsWithoutAUsableFirstFrame) {
    auto frame = [](int layer, int bitrate_index, int sr_index, bool lsf = false) {
        BitWriter w;
        put_header(w, layer, bitrate_index, sr_index, 3, 0, lsf);
        return w.take(400);
    };
    // A ten-byte ID3v2 header with a valid frame behind it. The refusal shows that Open wants a
    // frame at the very start and does not skip tags to find one.
    std::vector<uint8_t> tagged = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 10};
    std::vector<uint8_t> after = frame(3, 9, 0);
    tagged.insert(tagged.end(), after.begin(), after.end());
    std::vector<uint8_t> reserved_version = frame(3, 9, 0);
    // Bits 3 and 4 of the second header byte hold the version. Clearing both and setting the lower
    // one gives 01, the reserved value.
    reserved_version[1] = static_cast<uint8_t>((reserved_version[1] & ~0x18) | 0x08);
    std::vector<uint8_t> quarter_layer2 = frame(2, 9, 0, true);
    // Clearing both version bits selects the quarter rates, which exist for layer III only. The
    // same header with layer II must be refused.
    quarter_layer2[1] = static_cast<uint8_t>(quarter_layer2[1] & ~0x18);
    std::map<std::string, std::vector<uint8_t>> cases = {
        {"empty", {}},
        {"three bytes", {0xFF, 0xFB, 0x90}},
        {"free format", frame(3, 0, 0)},
        {"bitrate index 15", frame(3, 15, 0)},
        {"reserved rate", frame(3, 9, 3)},
        {"reserved layer", frame(0, 9, 0)},
        {"reserved version", reserved_version},
        {"quarter rate layer II", quarter_layer2},
        {"leading tag", tagged},
        {"text", std::vector<uint8_t>(1000, 'a')},
    };
    for (auto& [name, bytes] : cases) {
        AudioMemoryStream in;
        ASSERT_EQ(in.Open(bytes), 0);
        MpegAudioDecoder dec;
        int rate = -1;
        EXPECT_EQ(dec.Open(&in, &rate, nullptr, true, 0, 0), -1) << name;
        // After a refused Open the decoder must still be usable to the extent that Read returns 0
        // and does not touch the stream as if it were open.
        uint8_t b[4];
        EXPECT_EQ(dec.Read(b, 4), 0) << name;
    }
    MpegAudioDecoder dec;
    EXPECT_EQ(dec.Open(nullptr, nullptr, nullptr, true, 0, 0), -1);
}

// Files encoded once for the whole suite.
class MpegDecoderFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        std::string wav = *dir_ / "stereo.wav";
        // The chain stops at the first failure, so each encoder runs only when its input exists,
        // and `ok_` is true only if all files were made. The closing quote of a path sits inside
        // the name because / binds tighter than +.
        ok_ = have("sox") && have("lame") && have("twolame") &&
              make_signal(wav, Signal::Sweep, 44100, 2, 2.0) &&
              run("lame --quiet -t -b 128 -m j '" + wav + "' '" + *dir_ / "stereo.mp3'") == 0 &&
              run("twolame --quiet -b 192 '" + wav + "' '" + *dir_ / "stereo.mp2'") == 0 &&
              make_signal(*dir_ / "mono.wav", Signal::Chord, 22050, 1, 1.5) &&
              run("lame --quiet -t -b 64 -m m --resample 22.05 '" + *dir_ / "mono.wav' '" + *dir_ / "mono.mp3'") == 0;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so missing tools give this
    // message and not a string of later errors.
    void SetUp() override { ASSERT_TRUE(ok_) << "sox, lame and twolame are needed: run scripts/setup.sh"; }
    static std::string path(const char* name) { return *dir_ / name; }

    // The decoder is given a pointer to `in`, so both live in one heap object whose address does
    // not change. `in` is declared first and is therefore destroyed after the decoder.
    struct Opened {
        AudioMemoryStream in;
        MpegAudioDecoder dec;
        int rate = 0;
        bool stereo = false;
    };
    static std::unique_ptr<Opened> open(const std::vector<uint8_t>& bytes, int mode = 0, bool sixteen = true,
                                        int shift = 0) {
        // The checks here are EXPECT because ASSERT cannot be used in a function that returns a
        // value. After a failure the caller still gets an object.
        auto o = std::make_unique<Opened>();
        EXPECT_EQ(o->in.Open(bytes), 0);
        EXPECT_EQ(o->dec.Open(&o->in, &o->rate, &o->stereo, sixteen, shift, mode), 0);
        return o;
    }

    // One folder serves all tests of the suite. Files left by one test are seen by the next, so a
    // test that checks for a missing output removes it first.
    static TempDir* dir_;
    static bool ok_;
};
TempDir* MpegDecoderFiles::dir_ = nullptr;
bool MpegDecoderFiles::ok_ = false;

TEST_F(MpegDecoderFiles, ChannelModes) {
    std::vector<uint8_t> mono = file_bytes(path("mono.mp3"));
    auto as_coded = open(mono, MpegAudioDecoder::kChannelsAsCoded);
    EXPECT_FALSE(as_coded->stereo);
    EXPECT_EQ(as_coded->rate, 22050);
    std::vector<uint8_t> one = read_all(as_coded->dec);
    auto doubled = open(mono, MpegAudioDecoder::kChannelsStereo);
    EXPECT_TRUE(doubled->stereo);
    std::vector<uint8_t> two = read_all(doubled->dec);
    ASSERT_EQ(two.size(), one.size() * 2);
    // Works in steps of one 16-bit sample: the mono bytes i and i + 1 must appear twice in a row,
    // at 2i and 2i + 2. The sample at bytes 2 and 3 is found at 4 to 7.
    for (size_t i = 0; i < one.size(); i += 2) {
        ASSERT_EQ(two[2 * i], one[i]);
        ASSERT_EQ(two[2 * i + 1], one[i + 1]);
        ASSERT_EQ(two[2 * i + 2], one[i]);
        ASSERT_EQ(two[2 * i + 3], one[i + 1]);
    }

    std::vector<uint8_t> stereo = file_bytes(path("stereo.mp3"));
    auto full = open(stereo);
    std::vector<uint8_t> lr_bytes = read_all(full->dec);
    std::vector<int16_t> lr = to_samples(std::string(lr_bytes.begin(), lr_bytes.end()));
    auto mixed = open(stereo, MpegAudioDecoder::kChannelsMono);
    EXPECT_FALSE(mixed->stereo);
    std::vector<uint8_t> m_bytes = read_all(mixed->dec);
    std::vector<int16_t> m = to_samples(std::string(m_bytes.begin(), m_bytes.end()));
    ASSERT_EQ(m.size() * 2, lr.size());
    // The left and right samples are already rounded to 16 bits and so is the mix, hence a
    // tolerance and not equality.
    for (size_t i = 0; i < m.size(); ++i) ASSERT_NEAR(m[i], (lr[2 * i] + lr[2 * i + 1]) / 2.0, 2.0) << i;
    auto twice = open(stereo, MpegAudioDecoder::kChannelsMonoTwice);
    EXPECT_TRUE(twice->stereo);
    std::vector<uint8_t> t_bytes = read_all(twice->dec);
    std::vector<int16_t> t = to_samples(std::string(t_bytes.begin(), t_bytes.end()));
    ASSERT_EQ(t.size(), lr.size());
    for (size_t i = 0; i < m.size(); ++i) {
        ASSERT_EQ(t[2 * i], m[i]);
        ASSERT_EQ(t[2 * i + 1], m[i]);
    }
}

TEST_F(MpegDecoderFiles, LengthEstimateMatchesTheDecodedLength) {
    for (const char* name : {"stereo.mp3", "stereo.mp2", "mono.mp3"}) {
        auto o = open(file_bytes(path(name)));
        // The length is asked for before anything is read, so it is the estimate and not a count
        // of decoded bytes.
        int32_t length = o->dec.Length();
        std::vector<uint8_t> pcm = read_all(o->dec);
        EXPECT_EQ(static_cast<size_t>(length), pcm.size()) << name;
        EXPECT_EQ(o->dec.Control(MpegAudioDecoder::kCtlEndOfData), 1) << name;
        EXPECT_EQ(o->dec.AtEnd(), 1) << name;
        uint8_t b[4];
        EXPECT_EQ(o->dec.Read(b, 4), 0) << name;
    }
}

// A random-access input of `length` bytes that holds a small file over and over: the size of a
// music file of some hundred megabytes without its bytes.
class RepeatingStream : public AudioStream {
public:
    RepeatingStream(std::vector<uint8_t> pattern, int32_t length) : pattern_(std::move(pattern)) {
        Init(kReadable | kRandomAccess, 0, length);
    }

protected:
    // Filling is peeking plus moving on, so both share one bound and one mapping from position to
    // pattern.
    int32_t v_fill(uint8_t* dst, int32_t count) override {
        const int32_t n = v_peek(dst, count);
        at_ += n;
        return n;
    }
    int32_t v_peek(uint8_t* dst, int32_t count) override {
        // The inner maximum keeps the upper bound at zero or more: std::clamp is undefined when
        // its upper bound lies below the lower one.
        const int32_t n = std::clamp(count, 0, std::max(end_ - at_, 0));
        for (int32_t i = 0; i < n; ++i) dst[i] = pattern_[static_cast<size_t>(at_ + i) % pattern_.size()];
        return n;
    }
    int32_t v_seek(int32_t position) override { return at_ = std::clamp(position, 0, end_); }

private:
    std::vector<uint8_t> pattern_;
    int32_t at_ = 0;
};

// Music of 101 MB as floats, or 203 MB as 16-bit samples, decodes to more than a 32-bit stream
// position holds: its length is held to the whole blocks below 2 GB, and the stream ends there
// without a position passing it.
TEST_F(MpegDecoderFiles, MusicLongerThanTwoGigabytesDecodedEndsThere) {
    const std::vector<uint8_t> stereo = file_bytes(path("stereo.mp3"));
    const struct {
        // At 128 kbit/s a frame takes about 418 bytes. 101 MB hold some 241650 frames of 9216
        // bytes as floats, about 2.23 GB; 203 MB hold some 485690 frames of 4608 bytes as 16-bit
        // samples, about 2.24 GB. Both pass the 2147483647 of a 32-bit position.
        int32_t megabytes;
        bool sixteen;
    } cases[] = {{101, false}, {203, true}};
    for (const auto& c : cases) {
        RepeatingStream in(stereo, c.megabytes * 1000 * 1000);
        MpegAudioDecoder dec;
        int rate = 0;
        bool two = false;
        ASSERT_EQ(dec.Open(&in, &rate, &two, c.sixteen, 0, 0), 0) << c.megabytes;
        const int32_t length = dec.Length();
        EXPECT_GT(length, INT32_MAX - (1 << 20)) << c.megabytes;
        std::vector<uint8_t> buf(1 << 16);
        // Seeking close to the end means only the last 100000 bytes are decoded, not two
        // gigabytes.
        EXPECT_EQ(dec.Seek(length - 100000), length - 100000) << c.megabytes;
        int32_t total = 0;
        // Two reads of 65536 bytes cover the tail. The limit of 100 makes a decoder that never
        // ends fail the test and not hang it.
        for (int i = 0; i < 100; ++i) {
            const int32_t n = dec.Read(buf.data(), static_cast<int32_t>(buf.size()));
            total += std::max(n, 0);
            if (n < static_cast<int32_t>(buf.size())) break;
        }
        EXPECT_LE(dec.Position(), INT32_MAX) << c.megabytes;
        EXPECT_LE(total, INT32_MAX - (length - 100000)) << c.megabytes;
        EXPECT_EQ(dec.Read(buf.data(), 4), 0) << c.megabytes << ": nothing past the last position";
    }
}

TEST_F(MpegDecoderFiles, SequentialInputDecodesTheSameWithoutALength) {
    std::vector<uint8_t> whole;
    {
        auto o = open(file_bytes(path("stereo.mp3")));
        whole = read_all(o->dec);
    }
    AudioFileStream in;
    ASSERT_EQ(in.Open(path("stereo.mp3"), 0), 0);  // no seeking
    MpegAudioDecoder dec;
    ASSERT_EQ(dec.Open(&in, nullptr, nullptr, true, 0, 0), 0);
    // Without random access there is no length to estimate from, and 0 stands for unknown.
    EXPECT_EQ(dec.Length(), 0);
    EXPECT_FALSE(dec.GetFlags() & AudioStream::kRandomAccess);
    // Pieces of 1000 bytes do not divide a block of 4608, so this also shows that the result does
    // not depend on how reads cut the blocks.
    EXPECT_EQ(read_all(dec, 1000), whole);
}

TEST_F(MpegDecoderFiles, SeekingInsideTheHeldBlockMovesOnlyTheOffset) {
    auto o = open(file_bytes(path("stereo.mp3")));
    int block = o->dec.block_bytes();
    // 1152 samples of two channels with 2 bytes each: 4608 bytes.
    ASSERT_EQ(block, 1152 * 4);
    uint8_t head[100];
    ASSERT_EQ(o->dec.Read(head, 100), 100);
    // The first block is decoded by now. If the input position is unchanged after the seek, the
    // block was reused.
    int32_t input_pos = o->in.Position();
    EXPECT_EQ(o->dec.Seek(40), 40);
    EXPECT_EQ(o->in.Position(), input_pos);  // nothing decoded or read
    uint8_t again[60];
    ASSERT_EQ(o->dec.Read(again, 60), 60);
    EXPECT_EQ(0, std::memcmp(again, head + 40, 60));
}

// Seeks go to the frame the length estimate places there; for files whose frames are padded
// as the standard prescribes (lame's), that is the exact frame.
TEST_F(MpegDecoderFiles, SeekingElsewhereRebuildsTheStateAndMatchesAStraightDecode) {
    for (const char* name : {"stereo.mp3", "mono.mp3"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes = file_bytes(path(name));
        auto straight = open(bytes);
        std::vector<uint8_t> whole_b = read_all(straight->dec);
        std::vector<int16_t> whole = to_samples(std::string(whole_b.begin(), whole_b.end()));
        auto o = open(bytes);
        int block = o->dec.block_bytes();
        // The targets jump forwards and backwards on one decoder, so each seek starts from the
        // state the last one left. They cover block starts, the inside of a block, two bytes
        // before a boundary so that the read crosses it, and a place past the end, which is held
        // to the total size.
        for (int32_t target : {block * 20 + 100, block * 3, block * 35 + 4, 0, block * 9 - 2, block * 1000}) {
            int32_t at = o->dec.Seek(target);
            int32_t expect = std::min<int32_t>(target, static_cast<int32_t>(whole_b.size()));
            EXPECT_EQ(at, expect);
            std::vector<uint8_t> got(2000);
            int32_t n = o->dec.Read(got.data(), 2000);
            EXPECT_EQ(n, std::min<int32_t>(2000, static_cast<int32_t>(whole_b.size()) - at));
            for (int32_t i = 0; i + 1 < n; i += 2) {
                int16_t s = static_cast<int16_t>(got[static_cast<size_t>(i)] | (got[static_cast<size_t>(i + 1)] << 8));
                // A seek may differ by 2 steps from the straight decode because the state is
                // rebuilt. `at + i` counts bytes, hence the division by 2.
                ASSERT_NEAR(s, whole[static_cast<size_t>((at + i) / 2)], 2) << target << " " << i;
            }
        }
    }
}

TEST_F(MpegDecoderFiles, TruncatedAndDamagedStreamsDecodeWhatIsIntact) {
    std::vector<uint8_t> bytes = file_bytes(path("stereo.mp3"));
    auto straight = open(bytes);
    std::vector<uint8_t> whole = read_all(straight->dec);
    // The cuts lose the last byte, end in the middle of a frame, keep two frames and a part of the
    // third (1000), or keep little more than one frame of about 418 bytes (420).
    for (size_t cut : {bytes.size() - 1, bytes.size() / 2 + 7, size_t{1000}, size_t{420}}) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        auto o = open(part);
        std::vector<uint8_t> pcm = read_all(o->dec);
        EXPECT_GT(pcm.size(), 0u) << cut;
        EXPECT_LT(pcm.size(), whole.size()) << cut;
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), whole.begin())) << cut;
    }
    // Overwrite a stretch in the middle: the start decodes as before, decoding goes on after it.
    std::vector<uint8_t> damaged = bytes;
    uint32_t x = 12345;
    for (size_t i = damaged.size() / 3; i < damaged.size() / 3 + 3000; ++i) {
        x = x * 1103515245u + 12345u;
        // The top byte is used because the low bits of such a generator repeat after a short
        // period.
        damaged[i] = static_cast<uint8_t>(x >> 24);
    }
    auto o = open(damaged);
    std::vector<uint8_t> pcm = read_all(o->dec);
    // Blocks that surely end before the damage, with two frames of margin. For a file of 33000
    // bytes: 11000 / 418 is 26, less 2 is 24 blocks, or 110592 bytes.
    size_t intact = (damaged.size() / 3 / 418 - 2) * 1152 * 4;
    ASSERT_GT(pcm.size(), intact);
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(intact), whole.begin()));
    // The damage begins at one third, so more than half of the full output proves that decoding
    // resumed behind it.
    EXPECT_GT(pcm.size(), whole.size() / 2);
    // Random bytes can look like frame headers and yield extra blocks. Up to 20 are accepted.
    EXPECT_LE(pcm.size(), whole.size() + 20 * 1152 * 4);
}

TEST_F(MpegDecoderFiles, FloatOutputAndHalfRate) {
    std::vector<uint8_t> bytes = file_bytes(path("stereo.mp3"));
    auto ints = open(bytes);
    std::vector<uint8_t> ib = read_all(ints->dec);
    std::vector<int16_t> iv = to_samples(std::string(ib.begin(), ib.end()));
    auto floats = open(bytes, 0, false);
    std::vector<uint8_t> fb = read_all(floats->dec);
    ASSERT_EQ(fb.size(), ib.size() * 2);
    for (size_t i = 0; i < iv.size(); ++i) {
        float f;
        std::memcpy(&f, fb.data() + 4 * i, 4);
        // Float output keeps the 16-bit scale and is not reduced to the range -1 to 1, so the two
        // can be compared directly.
        ASSERT_NEAR(f, iv[i], 1.0) << i;
    }
    auto half = open(bytes, 0, true, 1);
    EXPECT_EQ(half->rate, 22050);
    std::vector<uint8_t> hb = read_all(half->dec);
    EXPECT_EQ(hb.size(), ib.size() / 2);
    std::vector<int16_t> hv = to_samples(std::string(hb.begin(), hb.end()));
    // The sweep covers both halves of the band: the level of the half-rate output is lower but
    // of the same order.
    EXPECT_GT(rms_level(hv), rms_level(iv) * 0.3);
    EXPECT_LT(rms_level(hv), rms_level(iv) * 1.2);
}

TEST_F(MpegDecoderFiles, GainAndSeekFlagControls) {
    std::vector<uint8_t> bytes = file_bytes(path("stereo.mp2"));
    auto plain = open(bytes);
    std::vector<uint8_t> pb = read_all(plain->dec);
    auto quiet = open(bytes);
    float g = 0.5f;
    quiet->dec.Control(MpegAudioDecoder::kCtlSetGain, &g);
    // This seek stays inside the held block and so would still play samples decoded with the old
    // gain; the two seeks after it force a new decode.
    quiet->dec.Seek(0);
    quiet->dec.Seek(quiet->dec.block_bytes() * 2);  // leave the held block so it is decoded anew
    quiet->dec.Seek(0);
    std::vector<uint8_t> qb = read_all(quiet->dec);
    std::vector<int16_t> pv = to_samples(std::string(pb.begin(), pb.end()));
    std::vector<int16_t> qv = to_samples(std::string(qb.begin(), qb.end()));
    ASSERT_EQ(pv.size(), qv.size());
    EXPECT_NEAR(rms_level(qv), rms_level(pv) * 0.5, rms_level(pv) * 0.02);
    EXPECT_EQ(quiet->dec.Control(MpegAudioDecoder::kCtlSetSeekFlag, nullptr, 5), 0);
    // The flag was set with 5 and reads back as 1: it is kept as a truth value, not as the number
    // given.
    EXPECT_EQ(quiet->dec.Control(MpegAudioDecoder::kCtlSeekFlag), 1);
}

TEST_F(MpegDecoderFiles, Mp3decWritesWavAndRawOfTheSameDecode) {
    std::string tool = testsupport::binary_dir() + "/tools/mp3dec";
    ASSERT_EQ(run("'" + tool + "' '" + path("stereo.mp3") + "' '" + path("out.wav") + "'"), 0);
    ASSERT_EQ(run("'" + tool + "' --raw '" + path("stereo.mp3") + "' '" + path("out.raw") + "'"), 0);
    std::string wav = testsupport::read_file(path("out.wav"));
    std::string raw = testsupport::read_file(path("out.raw"));
    ASSERT_EQ(wav.size(), raw.size() + 44);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(44), raw);
    auto o = open(file_bytes(path("stereo.mp3")));
    std::vector<uint8_t> pcm = read_all(o->dec);
    EXPECT_EQ(std::string(pcm.begin(), pcm.end()), raw);
    EXPECT_NE(run("'" + tool + "' '" + path("missing.mp3") + "' '" + path("x.wav") + "'"), 0);
    // A WAV file exists and can be read but does not start with an MPEG frame, so the failure
    // comes from the decoder's Open and not from a missing file.
    EXPECT_NE(run("'" + tool + "' '" + path("stereo.wav") + "' '" + path("x.wav") + "'"), 0);
}

// mp3dec never writes over its input, whatever names lead to it (the same name, another case, a
// symbolic link, a hard link): it says so and the input keeps every byte. Its output goes through
// a temporary renamed at the end: an earlier output is replaced whole, nothing is left beside it.
TEST_F(MpegDecoderFiles, Mp3decRefusesItsInputAsOutputAndReplacesAnOutputWhole) {
    namespace fs = std::filesystem;
    const std::string tool = testsupport::binary_dir() + "/tools/mp3dec";
    const std::string input = path("same.mp3");
    // Works on a copy, so a tool that did overwrite its input would not spoil the file the other
    // tests read.
    fs::copy_file(path("stereo.mp3"), input, fs::copy_options::overwrite_existing);
    const std::string bytes = testsupport::read_file(input);
    fs::remove(path("link.wav"));
    fs::remove(path("hard.wav"));
    fs::create_symlink(input, path("link.wav"));
    fs::create_hard_link(input, path("hard.wav"));
    const std::string said = path("said.txt");
    for (const std::string& out : {input, path("link.wav"), path("hard.wav")}) {
        // No file called SAME.MP3 is made here, yet the message must name it as the input, so the
        // name has to be matched without regard to case.
        for (const std::string& in : {input, path("SAME.MP3")}) {
            SCOPED_TRACE(in + " -> " + out);
            EXPECT_NE(std::system(("'" + tool + "' '" + in + "' '" + out + "' 2>'" + said + "'").c_str()), 0);
            EXPECT_EQ(testsupport::read_file(said), "mp3dec: " + out + " is the input file " + in + "; name another output\n");
            EXPECT_EQ(testsupport::read_file(input), bytes);
        }
    }
    // A rename onto the link would have turned it into a plain file.
    EXPECT_TRUE(fs::is_symlink(path("link.wav")));
    testsupport::write_file(path("earlier.wav"), "an earlier output");
    fs::remove(path("fresh.wav"));
    ASSERT_EQ(run("'" + tool + "' '" + input + "' '" + path("fresh.wav") + "'"), 0);
    ASSERT_EQ(run("'" + tool + "' '" + input + "' '" + path("earlier.wav") + "'"), 0);
    // Comparing with a run to a new name shows that nothing of the earlier content remains.
    EXPECT_EQ(testsupport::read_file(path("earlier.wav")), testsupport::read_file(path("fresh.wav")));
    EXPECT_FALSE(fs::exists(path("earlier.wav.new")));
}

// An empty OUTPUT names no file: refused with a clear message and status 2, nothing written (not
// even a temporary ".new" in the current folder).
TEST_F(MpegDecoderFiles, Mp3decRefusesAnEmptyOutputName) {
    const std::string tool = testsupport::binary_dir() + "/tools/mp3dec";
    const std::string said = path("said.txt");
    // The command runs inside the test folder, so a stray ".new" in the current folder would land
    // where the last check looks for it.
    const int st = std::system(("cd '" + path("") + "' && '" + tool + "' '" + path("stereo.mp3") + "' '' 2>'" + said + "'").c_str());
    // A tool killed by a signal gives -1 here and cannot pass for exit status 2.
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 2);
    EXPECT_EQ(testsupport::read_file(said),
              "mp3dec: the OUTPUT name is empty; name a file to write, or \"-\" for standard output\n");
    EXPECT_FALSE(std::filesystem::exists(path(".new")));
}

// --shift takes 0, 1 or 2; anything else is named with exit status 2 and no output is made.
TEST_F(MpegDecoderFiles, Mp3decShiftTakesZeroOneOrTwo) {
    namespace fs = std::filesystem;
    const std::string tool = testsupport::binary_dir() + "/tools/mp3dec";
    const std::string out = path("shifted.wav"), said = path("said.txt");
    // Includes what a lenient number parser would let through: trailing text in "1x", a leading
    // space in " 1" and the empty string.
    for (const std::string bad : {"abc", "-5", "99999", "3", "1x", " 1", ""}) {
        SCOPED_TRACE("--shift '" + bad + "'");
        fs::remove(out);
        const int st = std::system(
            ("'" + tool + "' --shift '" + bad + "' '" + path("stereo.mp3") + "' '" + out + "' 2>'" + said + "'").c_str());
        EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 2);
        EXPECT_EQ(testsupport::read_file(said), "mp3dec: --shift takes 0, 1 or 2, not \"" + bad + "\"\n");
        EXPECT_FALSE(fs::exists(out));
    }
    // Each step halves the rate the WAV header gives (bytes 24-27).
    for (const unsigned shift : {0u, 1u, 2u}) {
        ASSERT_EQ(run("'" + tool + "' --shift " + std::to_string(shift) + " '" + path("stereo.mp3") + "' '" + out + "'"), 0);
        const std::string wav = testsupport::read_file(out);
        ASSERT_GE(wav.size(), 44u);
        uint32_t rate = 0;
        // The header stores the rate with its lowest byte first, so the loop goes from byte 27
        // down to 24. For 44100 the bytes are 44 AC 00 00 in hex, and the value grows 0, 0, AC,
        // AC44.
        for (int i = 3; i >= 0; --i) rate = rate << 8 | static_cast<uint8_t>(wav[24 + i]);
        EXPECT_EQ(rate, 44100u >> shift);
    }
}

// An output that is not a plain file is written where it stands: /dev/null takes the decode and
// stays the device; a named pipe hands the bytes to its reader as they come (a WAV header with
// the decoder's length estimate, as standard output gets).
TEST_F(MpegDecoderFiles, Mp3decWritesADeviceOrAPipeDirectly) {
    namespace fs = std::filesystem;
    const std::string tool = testsupport::binary_dir() + "/tools/mp3dec";
    const std::string in = path("stereo.mp3"), said = path("said.txt");
    EXPECT_EQ(std::system(("'" + tool + "' '" + in + "' /dev/null 2>'" + said + "'").c_str()), 0);
    EXPECT_EQ(testsupport::read_file(said), "");
    // Finishing with a temporary and a rename would have replaced the device by a plain file.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    ASSERT_EQ(run("'" + tool + "' --raw '" + in + "' '" + path("plain.raw") + "'"), 0);
    const std::string samples = testsupport::read_file(path("plain.raw"));
    ASSERT_FALSE(samples.empty());
    for (const bool raw : {true, false}) {
        SCOPED_TRACE(raw ? "raw" : "wav");
        const std::string fifo = path("out.fifo");
        fs::remove(fifo);
        const testsupport::FifoRun r = testsupport::run_reading_fifo(
            "'" + tool + "'" + (raw ? " --raw '" : " '") + in + "' '" + fifo + "' 2>'" + said + "'", fifo);
        EXPECT_EQ(r.status, 0) << testsupport::read_file(said);
        // The pipe must carry the same samples as the plain file, plus the 44 header bytes when
        // raw output is off.
        EXPECT_EQ(r.bytes.size(), samples.size() + (raw ? 0 : 44));
        const std::string header = raw ? "" : r.bytes.substr(0, 4);
        EXPECT_EQ(header, raw ? "" : "RIFF");
        // Compared with == inside EXPECT_TRUE so that a mismatch does not print the whole audio
        // data.
        EXPECT_TRUE(r.bytes.substr(raw ? 0 : 44) == samples);
        EXPECT_TRUE(fs::is_fifo(fifo));
        EXPECT_FALSE(fs::exists(fifo + ".new"));
    }
}

}  // namespace
