/*
 * Writes small uncompressed AVI films, reads them back and compares frames, sound ranges and
 * header values, then edits the bytes of finished films to see how the reader copes. Films are
 * made in a temporary folder and must be finished before they can be opened, since an unfinished
 * one leaves no file behind. Most damage tests load the finished film into a byte vector, change
 * it with the small RIFF helpers and open it from memory. The helpers work on raw offsets, so the
 * tests depend on the exact size and chunk order of the sample films. Failures are judged by the
 * AviError code and often by the message too.
 */
#include "platform/avi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/file_replace.h"
#include "support/odd_files.h"
#include "support/support.h"

using namespace plat;
using testsupport::TempDir;

namespace {

using Bytes = std::vector<uint8_t>;

// --- small RIFF helpers for building and damaging films -------------------------------------

uint32_t le32(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24; }
// Overwrites four bytes in place, lowest byte first, and does not grow the vector. The caller must
// make sure that at + 4 does not pass the end.
void set_le32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void set_le16(Bytes& b, size_t at, uint16_t v) { b[at] = static_cast<uint8_t>(v), b[at + 1] = static_cast<uint8_t>(v >> 8); }

// Offset of the n-th (from 0) occurrence of a FOURCC.
size_t find_tag(const Bytes& b, const char* tag, int n = 0) {
    // The && lets n count down only on a match, so n = 1 skips the first hit and returns the
    // second. The search goes byte by byte and knows nothing of chunk borders, so the same four
    // letters inside pixel or sound data would count as well. Writing the bound as i + 4 keeps
    // buffers under four bytes from wrapping the unsigned size.
    for (size_t i = 0; i + 4 <= b.size(); ++i)
        if (std::memcmp(b.data() + i, tag, 4) == 0 && n-- == 0) return i;
    // Records a failure without leaving the test, because the function must return an offset. The
    // caller goes on with offset 0.
    ADD_FAILURE() << "no " << tag;
    return 0;
}

// Builds a tag, a 32-bit size and the data. The size counts the data alone: three bytes give a
// size of 3 but a chunk of 12 bytes, as RIFF adds a zero after odd data. With pad false that zero
// is left out, to imitate writers that skip it.
Bytes chunk(const char* id, const Bytes& data, bool pad = true) {
    Bytes c(id, id + 4);
    // Makes room for the size field, so that the data inserted at the end lands behind the full
    // 8-byte header.
    c.resize(8);
    set_le32(c, 4, static_cast<uint32_t>(data.size()));
    c.insert(c.end(), data.begin(), data.end());
    if (pad && (data.size() & 1)) c.push_back(0);
    return c;
}
// The list type is the first four bytes of the data, so the list size is 4 plus the whole
// children, headers and padding included. An empty list has size 4.
Bytes list(const char* type, const std::vector<Bytes>& children) {
    Bytes d(type, type + 4);
    for (const Bytes& c : children) d.insert(d.end(), c.begin(), c.end());
    return chunk("LIST", d);
}

// The film's header (everything before the movi list) with a new movi list and tail after it.
Bytes rebuild(const Bytes& film, const std::vector<Bytes>& movi, const Bytes& tail = {}) {
    // The word movi is the list's type and follows the LIST tag and its size, so the list itself
    // begins 8 bytes earlier.
    size_t movi_list = find_tag(film, "movi") - 8;
    Bytes out(film.begin(), film.begin() + static_cast<long>(movi_list));
    Bytes m = list("movi", movi);
    out.insert(out.end(), m.begin(), m.end());
    out.insert(out.end(), tail.begin(), tail.end());
    // The RIFF size leaves out its own 8-byte header and must fit the new length, or the reader
    // would stop at Truncated. Frame and sample counts in the copied header stay as they were, so
    // the new chunks have to add up to them unless a mismatch is wanted.
    set_le32(out, 4, static_cast<uint32_t>(out.size() - 8));
    return out;
}

// The film without its idx1 index.
Bytes strip_index(const Bytes& film) {
    // The writer puts idx1 last, so cutting there loses nothing else. Correcting the RIFF size is
    // what separates this film from the "cut before idx1" damage case, which is refused.
    size_t idx1 = find_tag(film, "idx1");
    Bytes out(film.begin(), film.begin() + static_cast<long>(idx1));
    set_le32(out, 4, static_cast<uint32_t>(out.size() - 8));
    return out;
}

Bytes file_bytes(const std::string& path) {
    std::string text = testsupport::read_file(path);
    return Bytes(text.begin(), text.end());
}

// Fields not named here keep their defaults, including the frame rate. An 8-bit format still needs
// a palette before avi_create accepts it.
AviVideoFormat video_format(int width, int height, int bits, bool top_down = false) {
    AviVideoFormat f;
    f.width = width, f.height = height, f.bits = bits, f.top_down = top_down;
    return f;
}

// Some callers pass a temporary vector and read frames after it is gone, so these tests need a
// reader that does not depend on the caller's buffer.
AviReaderPtr open_bytes(const Bytes& b, AviResult* r, const char* label = "film.avi") {
    return avi_open_memory(b.data(), b.size(), label, r);
}

// --- test pictures -----------------------------------------------------------------------------

// A recognisable top-down BGRA picture for a frame.
Bytes frame_picture(int w, int h, int frame) {
    // The three colour bytes follow different formulas and change with the frame, so swapped
    // channels, flipped rows or a wrong frame show up. Pixel (1,1) is 37, 53, 205 in frame 0 and
    // 48, 60, 204 in frame 1. Larger values wrap at 256. Alpha is 0xFF because that is what films
    // without stored alpha give back.
    Bytes p(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = p.data() + (static_cast<size_t>(y) * w + x) * 4;
            q[0] = static_cast<uint8_t>(x * 37 + frame * 11);
            q[1] = static_cast<uint8_t>(y * 53 + frame * 7);
            q[2] = static_cast<uint8_t>(x * y * 5 + 200 - frame);
            q[3] = 0xFF;
        }
    return p;
}

// What a picture looks like after a trip through 5-5-5 pixels.
Bytes quantised_555(Bytes p) {
    // Keeps the top five bits and repeats the top three of them below, so full white stays full:
    // 0xFF gives 0xF8 | 0x07 = 0xFF, and 37 gives 32 | 1 = 33. Every fourth byte is alpha and
    // stays untouched.
    for (size_t i = 0; i < p.size(); ++i)
        if (i % 4 != 3) p[i] = static_cast<uint8_t>((p[i] & 0xF8) | p[i] >> 5);
    return p;
}

// Palette index of pixel (x, y), top row first.
uint8_t index_at(int x, int y, int frame) { return static_cast<uint8_t>((x * 3 + y * 5 + frame) % 17); }

// Seventeen colours as 0x00RRGGBB, one for each value index_at can return. Entry 1 is 0x0FF507. No
// component passes 255 at the last index, 16, so none spills into its neighbour.
std::vector<uint32_t> test_palette() {
    std::vector<uint32_t> pal;
    for (uint32_t i = 0; i < 17; ++i) pal.push_back((i * 15) << 16 | (255 - i * 10) << 8 | (i * 7));
    return pal;
}

// Stored 8-bit frame: rows padded to 4 bytes, in the film's row order.
Bytes stored_indices(int w, int h, bool top_down, int frame) {
    // Rounds the row up to a multiple of four: widths 5 and 7 both take 8 bytes. The padding is
    // zero, and raw comparisons cover it too.
    size_t stride = (static_cast<size_t>(w) + 3) / 4 * 4;
    Bytes s(stride * h, 0);
    // A bottom-up film stores the top picture row last, so with h = 3 row 0 goes to stored row 2.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s[(top_down ? y : h - 1 - y) * stride + x] = index_at(x, y, frame);
    return s;
}

// i * 31 alone would repeat every 256 bytes. Adding i >> 8 shifts each further block by one, and
// the seed sets chunks apart, so a read from the wrong offset is noticed.
Bytes pcm(size_t bytes, int seed) {
    Bytes b(bytes);
    for (size_t i = 0; i < bytes; ++i) b[i] = static_cast<uint8_t>(i * 31 + seed * 17 + (i >> 8));
    return b;
}

// --- round trips ---------------------------------------------------------------------------

struct VideoCase {
    int bits;
    bool top_down;
    int width, height;
    uint32_t stride;  // expected bytes per stored row
};

class AviRoundTrip : public ::testing::TestWithParam<VideoCase> {};

// Writes three frames in one depth and row order, then reads each one both as converted BGRA and
// as stored bytes. A flip or padding error shared by the writer and the BGRA reader would cancel
// out in the first view, which is why the raw view is checked too.
TEST_P(AviRoundTrip, FramesComeBackAsWritten) {
    const VideoCase& c = GetParam();
    TempDir dir;
    AviVideoFormat f = video_format(c.width, c.height, c.bits, c.top_down);
    f.rate = 15;
    if (c.bits == 8) f.palette = test_palette();
    AviResult r;
    AviWriterPtr w = avi_create(dir / "film.avi", f, nullptr, &r);
    ASSERT_TRUE(w) << r.message;
    std::vector<Bytes> written;
    for (int i = 0; i < 3; ++i) {
        // Palette films are written as ready-made indices, because avi_write_frame_bgra refuses
        // them. The other depths go through the BGRA conversion.
        if (c.bits == 8) {
            written.push_back(stored_indices(c.width, c.height, c.top_down, i));
            ASSERT_TRUE(avi_write_frame_raw(*w, written.back().data(), written.back().size()).ok());
        } else {
            written.push_back(frame_picture(c.width, c.height, i));
            ASSERT_TRUE(avi_write_frame_bgra(*w, written.back().data()).ok());
        }
    }
    EXPECT_EQ(avi_frames_written(*w), 3u);
    // The film gets its final name only here, so opening it any earlier would fail.
    ASSERT_TRUE(avi_finish(*w).ok());

    AviReaderPtr rd = avi_open_file(dir / "film.avi", &r);
    ASSERT_TRUE(rd) << r.message;
    const AviInfo& info = avi_info(*rd);
    ASSERT_TRUE(info.has_video);
    EXPECT_FALSE(info.has_audio);
    EXPECT_EQ(info.video.frame_count, 3u);
    EXPECT_EQ(info.video.rate, 15u);
    EXPECT_EQ(info.video.scale, 1u);
    EXPECT_EQ(info.video.width, c.width);
    EXPECT_EQ(info.video.height, c.height);
    EXPECT_EQ(info.video.bits, c.bits);
    EXPECT_EQ(info.video.bottom_up, !c.top_down);
    EXPECT_EQ(info.video.stride, c.stride);
    EXPECT_EQ(info.video.frame_bytes, c.stride * c.height);

    for (int i = 0; i < 3; ++i) {
        Bytes bgra, raw;
        ASSERT_TRUE(avi_read_frame_bgra(*rd, i, bgra).ok());
        ASSERT_TRUE(avi_read_frame_raw(*rd, i, raw).ok());
        ASSERT_EQ(raw.size(), info.video.frame_bytes);
        if (c.bits == 8) {
            EXPECT_EQ(raw, written[i]);
            ASSERT_EQ(info.video.palette.size(), 17u);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    // Palette entries carry no alpha, so it is added to match the opaque pixels
                    // the reader returns. Index 1 becomes 0xFF0FF507.
                    uint32_t want = 0xFF000000u | test_palette()[index_at(x, y, i)];
                    const uint8_t* q = bgra.data() + (static_cast<size_t>(y) * c.width + x) * 4;
                    ASSERT_EQ(static_cast<uint32_t>(q[3] << 24 | q[2] << 16 | q[1] << 8 | q[0]), want) << x << "," << y;
                }
        } else {
            // Only 16-bit films lose detail, so only they are compared with the five-bit version
            // of the picture.
            EXPECT_EQ(bgra, c.bits == 16 ? quantised_555(written[i]) : written[i]) << "frame " << i;
            // The top-left pixel sits in the last stored row of a bottom-up film.
            size_t top_row = c.top_down ? 0 : static_cast<size_t>(c.height - 1) * c.stride;
            // Byte 2 of a pixel is red in both 24-bit and 32-bit rows, just as in BGRA. A 16-bit
            // pixel is packed into two bytes and has no such byte. For the 5 x 3 bottom-up film
            // the top row starts at 2 * 16 = 32.
            if (c.bits >= 24) {
                EXPECT_EQ(raw[top_row + 2], written[i][2]);
            }
        }
    }
    Bytes out;
    // Frames 0 to 2 exist, so 3 is the first index past the end.
    EXPECT_EQ(avi_read_frame_bgra(*rd, 3, out).error, AviError::OutOfRange);
    EXPECT_EQ(avi_read_audio(*rd, 0, 1, out).error, AviError::NoStream);
}

// The last number is the row size rounded up to four bytes. At 24 bits, 5 pixels need 15 bytes and
// take 16, one pixel needs 3 and takes 4, while 4 pixels fill 12 exactly. Each depth appears with
// both row orders.
INSTANTIATE_TEST_SUITE_P(Depths, AviRoundTrip,
                         ::testing::Values(VideoCase{8, false, 5, 3, 8}, VideoCase{8, true, 7, 4, 8}, VideoCase{16, false, 3, 2, 8},
                                           VideoCase{16, true, 5, 5, 12}, VideoCase{24, false, 5, 3, 16},
                                           VideoCase{24, true, 1, 1, 4}, VideoCase{24, false, 4, 2, 12},
                                           VideoCase{32, false, 3, 3, 12}, VideoCase{32, true, 2, 5, 8}));

TEST(Avi, SixteenBitPixelsAreFiveFiveFive) {
    TempDir dir;
    AviVideoFormat f = video_format(3, 1, 16);
    AviWriterPtr w = avi_create(dir / "a.avi", f, nullptr, nullptr);
    ASSERT_TRUE(w);
    Bytes px = {0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF};  // blue, green, red
    ASSERT_TRUE(avi_write_frame_bgra(*w, px.data()).ok());
    ASSERT_TRUE(avi_finish(*w).ok());
    AviReaderPtr rd = avi_open_file(dir / "a.avi", nullptr);
    ASSERT_TRUE(rd);
    Bytes raw;
    ASSERT_TRUE(avi_read_frame_raw(*rd, 0, raw).ok());
    // Blue is 0x001F, green 0x03E0 and red 0x7C00, each stored low byte first. Three pixels take 6
    // bytes, so two zero bytes pad the row to 8.
    EXPECT_EQ(raw, (Bytes{0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0, 0}));
}

struct AudioCase {
    uint16_t channels, bits;
};

class AviAudio : public ::testing::TestWithParam<AudioCase> {};

TEST_P(AviAudio, SoundInterleavedWithFramesReadsByRange) {
    const AudioCase& c = GetParam();
    TempDir dir;
    AviVideoFormat f = video_format(4, 2, 24);
    AviAudioFormat a;
    a.channels = c.channels, a.bits = c.bits, a.samples_per_second = 11025;
    AviResult r;
    AviWriterPtr w = avi_create(dir / "talk.avi", f, &a, &r);
    ASSERT_TRUE(w) << r.message;
    // Bytes in one sample frame, from 1 for mono 8-bit to 4 for stereo 16-bit. Ranges and counts
    // below are in these units, while writes are in bytes.
    const size_t block = c.channels * c.bits / 8;
    // The chunks begin at samples 0, 100, 137 and 137, and the total is 387. The empty one checks
    // that a chunk without samples neither ends the sound nor shifts it.
    const size_t chunk_samples[] = {100, 37, 0, 250};
    Bytes all;
    for (int i = 0; i < 4; ++i) {
        Bytes p = frame_picture(4, 2, i);
        ASSERT_TRUE(avi_write_frame_bgra(*w, p.data()).ok());
        Bytes s = pcm(chunk_samples[i] * block, i);
        ASSERT_TRUE(avi_write_audio(*w, s.data(), s.size()).ok());
        all.insert(all.end(), s.begin(), s.end());
    }
    // A write must hold whole sample frames. With a block of one byte every size does, so there is
    // nothing to refuse. The refused write must also leave no sound behind, or the total checked
    // later would be too high.
    if (block > 1) {
        EXPECT_EQ(avi_write_audio(*w, all.data(), block + 1).error, AviError::BadArgument);
    }
    ASSERT_TRUE(avi_finish(*w).ok());

    AviReaderPtr rd = avi_open_file(dir / "talk.avi", &r);
    ASSERT_TRUE(rd) << r.message;
    const AviInfo& info = avi_info(*rd);
    ASSERT_TRUE(info.has_audio);
    EXPECT_EQ(info.audio.channels, c.channels);
    EXPECT_EQ(info.audio.bits, c.bits);
    EXPECT_EQ(info.audio.samples_per_second, 11025u);
    EXPECT_EQ(info.audio.block_align, block);
    const uint32_t total = static_cast<uint32_t>(all.size() / block);
    EXPECT_EQ(info.audio.sample_count, total);
    EXPECT_EQ(info.video.frame_count, 4u);

    struct Range {
        uint32_t first, count;
    };
    // The ranges aim at chunk borders. 95+10 crosses from the first chunk into the second. 99+40
    // takes the last sample of the first, all 37 of the second and two from the fourth, passing
    // the empty one. 136+2 takes one sample on each side of that gap. Reading nothing is allowed
    // even at the very end.
    for (Range rg : {Range{0, total}, Range{95, 10}, Range{99, 40}, Range{136, 2}, Range{total - 1, 1}, Range{total, 0}, Range{5, 0}}) {
        Bytes out;
        AviResult rr = avi_read_audio(*rd, rg.first, rg.count, out);
        ASSERT_TRUE(rr.ok()) << rg.first << "+" << rg.count << ": " << rr.message;
        EXPECT_EQ(out, Bytes(all.begin() + rg.first * block, all.begin() + (rg.first + rg.count) * block)) << rg.first << "+" << rg.count;
    }
    Bytes out;
    EXPECT_EQ(avi_read_audio(*rd, total, 1, out).error, AviError::OutOfRange);
    EXPECT_EQ(avi_read_audio(*rd, 1, total, out).error, AviError::OutOfRange);
    // Added in 32 bits, this start and count would wrap to 1 and look like a valid range.
    EXPECT_EQ(avi_read_audio(*rd, 0xFFFFFFFFu, 2, out).error, AviError::OutOfRange);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(avi_read_frame_bgra(*rd, i, out).ok());
        EXPECT_EQ(out, frame_picture(4, 2, i));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, AviAudio,
                         ::testing::Values(AudioCase{1, 8}, AudioCase{2, 8}, AudioCase{1, 16}, AudioCase{2, 16}));

// A stereo 16-bit film of 3 frames of 5 x 3 pixels with sound after each frame.
Bytes sample_film(const TempDir& dir) {
    AviVideoFormat f = video_format(5, 3, 24);
    AviAudioFormat a;
    a.channels = 2, a.bits = 16, a.samples_per_second = 8000;
    AviWriterPtr w = avi_create(dir / "sample.avi", f, &a, nullptr);
    // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_TRUE(w);
    for (int i = 0; i < 3; ++i) {
        // A stored frame is 3 rows of 16 bytes, 48 in all, and each sound chunk is 40 sample
        // frames of 4 bytes, 160 in all. Several damage cases and header checks count on these
        // sizes.
        Bytes p = frame_picture(5, 3, i), s = pcm(40 * 4, i);
        EXPECT_TRUE(avi_write_frame_bgra(*w, p.data()).ok());
        EXPECT_TRUE(avi_write_audio(*w, s.data(), s.size()).ok());
    }
    EXPECT_TRUE(avi_finish(*w).ok());
    return file_bytes(dir / "sample.avi");
}

// Counts are compared first, so that every index read from one film also exists in the other. A
// failed ASSERT leaves only this helper, and the calling test carries on. Both films must have
// sound.
void expect_same_content(AviReader& a, AviReader& b) {
    ASSERT_EQ(avi_info(a).video.frame_count, avi_info(b).video.frame_count);
    ASSERT_EQ(avi_info(a).audio.sample_count, avi_info(b).audio.sample_count);
    for (uint32_t i = 0; i < avi_info(a).video.frame_count; ++i) {
        Bytes fa, fb;
        ASSERT_TRUE(avi_read_frame_raw(a, i, fa).ok());
        ASSERT_TRUE(avi_read_frame_raw(b, i, fb).ok());
        EXPECT_EQ(fa, fb);
    }
    Bytes sa, sb;
    ASSERT_TRUE(avi_read_audio(a, 0, avi_info(a).audio.sample_count, sa).ok());
    ASSERT_TRUE(avi_read_audio(b, 0, avi_info(b).audio.sample_count, sb).ok());
    EXPECT_EQ(sa, sb);
}

TEST(Avi, WriterIndexesEveryChunkAndCountsThem) {
    TempDir dir;
    Bytes film = sample_film(dir);
    size_t idx1 = find_tag(film, "idx1");
    EXPECT_EQ(le32(film, idx1 + 4), 6u * 16);                    // 3 frames + 3 sound chunks
    // An index entry takes 16 bytes. The index is the last chunk, so its header and six entries
    // must end exactly at the end of the file.
    EXPECT_EQ(idx1 + 8 + 6 * 16, film.size());
    EXPECT_EQ(le32(film, 4), film.size() - 8);                   // RIFF size
    // The 8 skips the chunk's tag and size, and the second number is the field's place in the
    // chunk data.
    EXPECT_EQ(le32(film, find_tag(film, "avih") + 8 + 16), 3u);  // total frames
    // The video stream's header comes first and the sound stream's second, so the occurrence
    // number picks the stream.
    size_t vstrh = find_tag(film, "strh"), astrh = find_tag(film, "strh", 1);
    EXPECT_EQ(le32(film, vstrh + 8 + 32), 3u);                   // video length
    // The sound length counts sample frames, 3 * 40, and not the 480 bytes.
    EXPECT_EQ(le32(film, astrh + 8 + 32), 120u);                 // sample frames
    EXPECT_FALSE(std::filesystem::exists(dir / "sample.avi.new"));
}

TEST(Avi, ReadsWithoutIndexAndWithAbsoluteIndexOffsets) {
    TempDir dir;
    Bytes film = sample_film(dir);
    AviResult r;
    AviReaderPtr good = open_bytes(film, &r);
    ASSERT_TRUE(good) << r.message;

    // With idx1 gone, the reader has to find the frames and sound by walking the movi list.
    AviReaderPtr bare = open_bytes(strip_index(film), &r);
    ASSERT_TRUE(bare) << r.message;
    expect_same_content(*good, *bare);

    Bytes absolute = film;
    size_t idx1 = find_tag(film, "idx1"), movi = find_tag(film, "movi");
    // Each entry holds a tag, flags, an offset and a size of four bytes each, so the offset is at
    // e + 8. The writer counts offsets from the movi tag. Adding the tag's position makes them
    // count from the start of the file, so an offset of 4 becomes movi + 4. The reader must accept
    // both kinds.
    for (size_t e = idx1 + 8; e < film.size(); e += 16) set_le32(absolute, e + 8, le32(film, e + 8) + static_cast<uint32_t>(movi));
    AviReaderPtr abs = open_bytes(absolute, &r);
    ASSERT_TRUE(abs) << r.message;
    expect_same_content(*good, *abs);
}

// A mono 8-bit film of 2 x 2 pixels whose second frame is the only picture, with 9 sound bytes.
struct TinyFilm {
    Bytes film, frame;
};
TinyFilm tiny_film(const TempDir& dir) {
    AviVideoFormat f = video_format(2, 2, 24);
    AviAudioFormat a;
    a.channels = 1, a.bits = 8;
    AviWriterPtr w = avi_create(dir / "tiny.avi", f, &a, nullptr);
    TinyFilm t;
    // Two pixels of 3 bytes are padded to 8, and two such rows make 16 bytes.
    t.frame = Bytes(16);
    for (size_t i = 0; i < 16; ++i) t.frame[i] = static_cast<uint8_t>(i + 1);
    // Starting at position 1 makes the writer fill position 0 with an empty frame, as there is no
    // earlier picture to repeat. The header then counts two frames.
    EXPECT_TRUE(avi_write_frame_raw_at(*w, 1, t.frame.data(), t.frame.size()).ok());
    Bytes s = pcm(9, 0);
    // The first sound chunk has an odd length, so the chunk after it is found only if the padding
    // byte is skipped.
    EXPECT_TRUE(avi_write_audio(*w, s.data(), 5).ok());
    EXPECT_TRUE(avi_write_audio(*w, s.data() + 5, 4).ok());
    EXPECT_TRUE(avi_finish(*w).ok());
    t.film = file_bytes(dir / "tiny.avi");
    return t;
}

TEST(Avi, ScanningCopesWithPaddingEmptyChunksAndNestedLists) {
    TempDir dir;
    TinyFilm t = tiny_film(dir);
    Bytes s = pcm(9, 0);
    Bytes five(s.begin(), s.begin() + 5), four(s.begin() + 5, s.end());
    Bytes odd_junk = {1, 2, 3};
    // Rebuilding also drops the index, so this movi list must be scanned. The two 00db chunks are
    // frames 0 and 1 and the sound adds up to 4 + 5 samples, which agrees with the copied header.
    // The 00pc chunk must not count as a frame. The last sound chunk lacks its own padding, which
    // a reader must tolerate at the end of a list.
    Bytes film = rebuild(t.film, {chunk("JUNK", odd_junk), chunk("00db", {}),
                                  list("rec ", {list("rec ", {chunk("00db", t.frame), chunk("01wb", four)})}),
                                  chunk("00pc", {0, 0, 0, 0}), chunk("01wb", five, false)});
    AviResult r;
    AviReaderPtr rd = open_bytes(film, &r);
    ASSERT_TRUE(rd) << r.message;
    Bytes out;
    EXPECT_EQ(avi_read_frame_raw(*rd, 0, out).error, AviError::BadFrame);  // nothing to repeat yet
    ASSERT_TRUE(avi_read_frame_raw(*rd, 1, out).ok());
    EXPECT_EQ(out, t.frame);
    ASSERT_TRUE(avi_read_audio(*rd, 0, 9, out).ok());
    // Sound is joined in the order of its chunks in the movi list, and here the four-byte part
    // comes first.
    Bytes want = four;
    want.insert(want.end(), five.begin(), five.end());
    EXPECT_EQ(out, want);

    // The same chunks with their own index.
    AviReaderPtr indexed = open_bytes(t.film, &r);
    ASSERT_TRUE(indexed) << r.message;
    ASSERT_TRUE(avi_read_audio(*indexed, 0, 9, out).ok());
    EXPECT_EQ(out, s);

    // Lists nested deeper than any writer makes are refused.
    Bytes deep = chunk("00db", t.frame);
    // Each pass wraps the list once more, giving 12 levels inside movi. The two levels used above
    // are accepted.
    for (int i = 0; i < 12; ++i) deep = list("rec ", {deep});
    rd = open_bytes(rebuild(t.film, {deep}), &r, "deep.avi");
    EXPECT_FALSE(rd);
    EXPECT_EQ(r.error, AviError::BadChunk) << r.message;
    EXPECT_NE(r.message.find("deep.avi"), std::string::npos);

    // Thousands of empty chunks are just frames repeating nothing; the counts must agree.
    std::vector<Bytes> empties(5000, chunk("00db", {}));
    // The copied header still says two frames, so 5000 empty ones cannot match it.
    rd = open_bytes(rebuild(t.film, empties), &r);
    EXPECT_EQ(r.error, AviError::CountMismatch) << r.message;
}

TEST(Avi, FramesWrittenByPositionRepeatAndSkip) {
    TempDir dir;
    AviVideoFormat f = video_format(3, 2, 32);
    AviWriterPtr w = avi_create(dir / "cap.avi", f, nullptr, nullptr);
    ASSERT_TRUE(w);
    std::vector<Bytes> p;
    // Each picture is one repeated value, 10, 20, 30 or 40, so a single byte tells which one was
    // read. Two rows of three 4-byte pixels make 24 bytes.
    for (int i = 0; i < 4; ++i) p.push_back(Bytes(24, static_cast<uint8_t>(10 * (i + 1))));
    ASSERT_TRUE(avi_write_frame_raw_at(*w, 0, p[0].data(), 24).ok());
    ASSERT_TRUE(avi_write_frame_raw_at(*w, 0, p[1].data(), 24).ok());  // same position: kept as is
    ASSERT_TRUE(avi_write_frame_raw_at(*w, 3, p[2].data(), 24).ok());  // 1 and 2 repeat frame 0
    // A write without a position goes after the last frame, here to position 4, which makes five
    // frames.
    ASSERT_TRUE(avi_write_frame_raw(*w, p[3].data(), 24).ok());
    EXPECT_EQ(avi_frames_written(*w), 5u);
    // A raw frame must have exactly the stored size, and one byte less is refused.
    EXPECT_EQ(avi_write_frame_raw(*w, p[3].data(), 23).error, AviError::BadArgument);
    ASSERT_TRUE(avi_finish(*w).ok());

    AviReaderPtr rd = avi_open_file(dir / "cap.avi", nullptr);
    ASSERT_TRUE(rd);
    // The second picture, 20, is missing because its position was already taken. Positions 1 and 2
    // show the 10 of frame 0.
    const uint8_t want[] = {10, 10, 10, 30, 40};
    for (uint32_t i = 0; i < 5; ++i) {
        Bytes out;
        ASSERT_TRUE(avi_read_frame_raw(*rd, i, out).ok());
        EXPECT_EQ(out, Bytes(24, want[i])) << i;
    }
}

TEST(Avi, FrameAtTime) {
    AviVideoInfo v;
    // At 25 frames a second a frame lasts 40 ms and the result is rounded down, so 39 ms is still
    // frame 0. Times before the start also give frame 0.
    v.rate = 25, v.scale = 1;
    EXPECT_EQ(avi_frame_at_ms(v, -5), 0u);
    EXPECT_EQ(avi_frame_at_ms(v, 39), 0u);
    EXPECT_EQ(avi_frame_at_ms(v, 40), 1u);
    EXPECT_EQ(avi_frame_at_ms(v, 1000), 25u);
    // 2^40 ms at 25 frames a second is about 27 billion frames, more than 32 bits hold, so the
    // result stops at the largest value instead of wrapping.
    EXPECT_EQ(avi_frame_at_ms(v, int64_t{1} << 40), 0xFFFFFFFFu);
    v.rate = 30000, v.scale = 1001;
    // The frame is ms * rate / (scale * 1000). 1001 * 30000 / 1001000 is exactly 30, while 1000 ms
    // gives 29.97 and rounds down to 29. Rounding to the nearest frame would be one too high.
    EXPECT_EQ(avi_frame_at_ms(v, 1001), 30u);
    EXPECT_EQ(avi_frame_at_ms(v, 1000), 29u);
}

TEST(Avi, FilesAreFoundInAnyCaseAndUnfinishedFilmsLeaveNothing) {
    TempDir dir;
    std::filesystem::create_directories(dir / "Films");
    AviVideoFormat f = video_format(2, 2, 24);
    // The folder exists as Films, so the writer must match FILMS without regard to case and take
    // backslashes as separators. The new file keeps its own spelling, which the check for
    // Films/Logo.AVI relies on.
    std::string name = dir.path() + "\\FILMS\\Logo.AVI";
    AviResult r;
    {
        // The inner block destroys the writer before the folder is checked. Dropping it without
        // avi_finish must remove the temporary file as well.
        AviWriterPtr w = avi_create(name, f, nullptr, &r);
        ASSERT_TRUE(w) << r.message;
        Bytes p = frame_picture(2, 2, 0);
        ASSERT_TRUE(avi_write_frame_bgra(*w, p.data()).ok());
        EXPECT_EQ(avi_write_audio(*w, p.data(), 4).error, AviError::NoStream);
        // Dropped without finishing.
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir / "Films"));
    EXPECT_FALSE(avi_open_file(name, &r));
    EXPECT_EQ(r.error, AviError::OpenFailed);
    EXPECT_NE(r.message.find("Logo.AVI"), std::string::npos);

    AviWriterPtr w = avi_create(name, f, nullptr, &r);
    ASSERT_TRUE(w);
    Bytes p = frame_picture(2, 2, 0);
    ASSERT_TRUE(avi_write_frame_bgra(*w, p.data()).ok());
    ASSERT_TRUE(avi_finish(*w).ok());
    // A finished writer still answers, but refuses a second finish and further frames.
    EXPECT_EQ(avi_finish(*w).error, AviError::BadArgument);
    EXPECT_EQ(avi_write_frame_bgra(*w, p.data()).error, AviError::BadArgument);
    EXPECT_TRUE(std::filesystem::exists(dir / "Films/Logo.AVI"));
    AviReaderPtr rd = avi_open_file(dir.path() + "/films/logo.avi", &r);
    ASSERT_TRUE(rd) << r.message;
    EXPECT_EQ(avi_info(*rd).video.frame_count, 1u);

    // A missing folder is an error and is not created.
    EXPECT_FALSE(avi_create(dir / "nowhere/x.avi", f, nullptr, &r));
    EXPECT_EQ(r.error, AviError::OpenFailed);
}

// A film is written into a temporary beside it that is made new: whatever already has the
// temporary's name (a pipe, which would hold the writer for good; a link, which would put the film
// outside the folder; a folder; another writer's temporary still being written) refuses the film
// at once with the temporary's name, and is left as it was. A temporary left by a run that ended
// early holds no lock and is replaced.
TEST(Avi, AFilmsTemporaryIsMadeNewAndNeverThroughWhatHasItsName) {
    // Opening a pipe for writing can block until somebody reads from it, so the watchdog is set up
    // before the first case runs.
    testsupport::Watchdog watchdog("a film's temporary");
    TempDir dir, outside;
    const AviVideoFormat f = video_format(2, 2, 24);
    const std::string film = dir / "movie000.avi", temporary = film + ".new";
    enum Kind { kPipe, kLink, kFolder, kHeld };
    const struct {
        const char* what;
        Kind kind;
        const char* reason;
    } cases[] = {
        {"a pipe", kPipe, "cannot be made"},
        {"a link out of the folder", kLink, "cannot be made"},
        {"a folder", kFolder, "cannot be made"},
        {"another writer's", kHeld, "is in use by another program saving it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the last case opens it, but it is declared out here because it must go on holding
        // the temporary until the checks of that pass are done.
        FileReplace other;
        std::string why;
        if (c.kind == kPipe) testsupport::make_odd_file(temporary, testsupport::OddFile::pipe);
        // The target does not exist yet. If the writer followed the link, film.avi would appear in
        // the other folder, and that is checked below.
        if (c.kind == kLink) std::filesystem::create_symlink(outside / "film.avi", temporary);
        if (c.kind == kFolder) std::filesystem::create_directory(temporary);
        if (c.kind == kHeld) {
            ASSERT_TRUE(other.open(film, &why)) << why;
        }
        AviResult r;
        EXPECT_FALSE(avi_create(film, f, nullptr, &r));
        EXPECT_EQ(r.error, AviError::OpenFailed);
        EXPECT_NE(r.message.find(film + ": cannot create the file: its temporary file " + temporary + " " + c.reason),
                  std::string::npos)
            << r.message;
        EXPECT_FALSE(std::filesystem::exists(film));
        EXPECT_FALSE(std::filesystem::exists(outside / "film.avi"));
        // Looks at the entry itself. A plain status call would follow the link to its missing
        // target and report nothing there.
        const auto kept = std::filesystem::symlink_status(temporary).type();
        EXPECT_EQ(kept, c.kind == kPipe     ? std::filesystem::file_type::fifo
                        : c.kind == kLink   ? std::filesystem::file_type::symlink
                        : c.kind == kFolder ? std::filesystem::file_type::directory
                                           : std::filesystem::file_type::regular);
        // Clears the name for the next case. In the held case the temporary may already be gone,
        // and remove does not treat that as an error. For the link it removes the link and not its
        // target.
        other.abandon();
        std::filesystem::remove(temporary);
    }
    // A dead run's leftover is replaced, and the film is written whole.
    testsupport::write_file(temporary, "left by a crash");
    AviResult r;
    AviWriterPtr w = avi_create(film, f, nullptr, &r);
    ASSERT_TRUE(w) << r.message;
    const Bytes p = frame_picture(2, 2, 0);
    ASSERT_TRUE(avi_write_frame_bgra(*w, p.data()).ok());
    ASSERT_TRUE(avi_finish(*w).ok());
    EXPECT_FALSE(std::filesystem::exists(temporary));
    ASSERT_TRUE(avi_open_file(film, &r)) << r.message;
}

// A film that cannot be opened for another reason than its absence (here a link that leads to
// itself) is named with that reason on standard error and in the result.
TEST(Avi, AFilmThatCannotBeOpenedIsNamedWithItsReason) {
    TempDir dir;
    const std::string film = dir / "intro.avi";
    std::filesystem::create_symlink(film, film);
    // Capture has to begin before the open, because the reader prints its message during that
    // call.
    testing::internal::CaptureStderr();
    AviResult r;
    EXPECT_FALSE(avi_open_file(film, &r));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.message, film + ": " + std::strerror(ELOOP));
    EXPECT_NE(said.find(film + ": " + std::strerror(ELOOP)), std::string::npos) << said;
}

TEST(Avi, WriterRefusesFormatsItCannotStore) {
    TempDir dir;
    // True only for a null writer together with BadArgument, so a failure to open the file would
    // not pass as a refused format.
    auto refused = [&](AviVideoFormat f, const AviAudioFormat* a = nullptr) {
        AviResult r;
        AviWriterPtr w = avi_create(dir / "x.avi", f, a, &r);
        return !w && r.error == AviError::BadArgument;
    };
    const AviVideoFormat ok = video_format(4, 4, 24);
    // Every case starts again from the accepted format and changes one thing, so the refusal can
    // only come from that change.
    AviVideoFormat f = ok;
    f.width = 0;
    EXPECT_TRUE(refused(f));
    f = ok, f.height = 40000;
    EXPECT_TRUE(refused(f));
    f = ok, f.bits = 12;
    EXPECT_TRUE(refused(f));
    f = ok, f.bits = 8;  // no palette
    EXPECT_TRUE(refused(f));
    f = ok, f.rate = 0;
    EXPECT_TRUE(refused(f));
    AviAudioFormat a;
    a.bits = 24;
    EXPECT_TRUE(refused(ok, &a));
    a = AviAudioFormat{}, a.channels = 0;
    EXPECT_TRUE(refused(ok, &a));
    // The format is checked before any film appears under its name.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.avi"));

    // One palette entry is enough to create the film, but BGRA frames are still refused, as the
    // writer does not look for matching colours.
    f = ok, f.bits = 8, f.palette = {0};
    AviWriterPtr w = avi_create(dir / "x.avi", f, nullptr, nullptr);
    ASSERT_TRUE(w);
    Bytes p = frame_picture(4, 4, 0);
    EXPECT_EQ(avi_write_frame_bgra(*w, p.data()).error, AviError::BadArgument);
}

// --- damaged films ---------------------------------------------------------------------------

struct Damage {
    const char* what;
    // Edits its own copy of the good film. It may change bytes or shorten the film, and must
    // correct any size field that would otherwise trigger an earlier error.
    std::function<void(Bytes&)> change;
    AviError error;
};

// Shortens the film but leaves every size field alone, so the headers promise more bytes than
// there are.
void truncate_to(Bytes& b, size_t n) { b.resize(n); }
// Replaces the tag in place, so no offset moves and the chunk becomes one of another kind. The new
// tag must have at least four characters.
void rename_tag(Bytes& b, const char* from, const char* to, int n = 0) { std::memcpy(b.data() + find_tag(b, from, n), to, 4); }
// Adds delta to the 32-bit field at offset `field` into the data of the n-th chunk `tag`.
void bump(Bytes& b, const char* tag, size_t field, int64_t delta, int n = 0) {
    // The 8 skips the chunk's tag and size. The sum is cut to 32 bits, so a negative delta
    // subtracts.
    size_t at = find_tag(b, tag, n) + 8 + field;
    set_le32(b, at, static_cast<uint32_t>(le32(b, at) + delta));
}

TEST(Avi, DamagedFilmsAreRefusedWithTheirFault) {
    TempDir dir;
    // The cases are fitted to this film. Adding -25 to the frame rate gives zero only because the
    // default rate is stored as 25.
    const Bytes good = sample_film(dir);
    // Found once in the good film and valid in each copy, since no case moves bytes in front of
    // the place it edits. movi - 4 is the list's size field, and idx1 + 8 is the first index
    // entry.
    const size_t movi = find_tag(good, "movi"), idx1 = find_tag(good, "idx1");
    // In the video strf, width is at 4, height at 8, planes at 12, bits at 14 and compression at
    // 16. Occurrence 1 is the sound format, with its rate at 4 and block align at 12. Byte 16 of
    // the file is the size of the first list. In "frame size lies" a width of 4 calls for 3 * 12 =
    // 36 bytes, but the chunks hold 48. The case of the broken index size also corrects the RIFF
    // size, so the fault reaches the index check.
    const std::vector<Damage> cases = {
        {"empty", [](Bytes& b) { truncate_to(b, 0); }, AviError::Truncated},
        {"cut in RIFF tag", [](Bytes& b) { truncate_to(b, 2); }, AviError::Truncated},
        {"cut in form", [](Bytes& b) { truncate_to(b, 11); }, AviError::Truncated},
        {"cut in hdrl", [](Bytes& b) { truncate_to(b, 100); }, AviError::Truncated},
        {"cut in movi", [&](Bytes& b) { truncate_to(b, movi + 30); }, AviError::Truncated},
        {"cut before idx1", [&](Bytes& b) { truncate_to(b, idx1); }, AviError::Truncated},
        {"cut in idx1", [](Bytes& b) { truncate_to(b, b.size() - 1); }, AviError::Truncated},
        {"RIFF size beyond the file", [](Bytes& b) { set_le32(b, 4, le32(b, 4) + 2); }, AviError::Truncated},
        {"movi size beyond its parent", [&](Bytes& b) { set_le32(b, movi - 4, le32(b, movi - 4) + 0x1000); }, AviError::Truncated},
        {"not RIFF", [](Bytes& b) { rename_tag(b, "RIFF", "RIFX"); }, AviError::NotAvi},
        {"not an AVI form", [](Bytes& b) { rename_tag(b, "AVI ", "WAVE"); }, AviError::NotAvi},
        {"text file", [](Bytes& b) { b = Bytes{'h', 'e', 'l', 'l', 'o'}; }, AviError::NotAvi},
        {"no hdrl", [](Bytes& b) { rename_tag(b, "hdrl", "hdrX"); }, AviError::MissingChunk},
        {"no movi", [](Bytes& b) { rename_tag(b, "movi", "movX"); }, AviError::MissingChunk},
        {"no avih", [](Bytes& b) { rename_tag(b, "avih", "avhX"); }, AviError::MissingChunk},
        {"no strh", [](Bytes& b) { rename_tag(b, "strh", "strX"); }, AviError::MissingChunk},
        {"no strf", [](Bytes& b) { rename_tag(b, "strf", "strX", 1); }, AviError::MissingChunk},
        {"list too short", [](Bytes& b) { set_le32(b, 16, 2); }, AviError::BadChunk},
        {"avih too short", [](Bytes& b) { set_le32(b, find_tag(b, "avih") + 4, 20); }, AviError::BadHeader},
        {"no streams", [](Bytes& b) { rename_tag(b, "vids", "txts"), rename_tag(b, "auds", "txts"); }, AviError::NoStream},
        {"compressed video", [](Bytes& b) { std::memcpy(b.data() + find_tag(b, "strf") + 8 + 16, "MJPG", 4); }, AviError::VideoUnsupported},
        {"12-bit frames", [](Bytes& b) { set_le16(b, find_tag(b, "strf") + 8 + 14, 12); }, AviError::VideoUnsupported},
        {"compressed sound", [](Bytes& b) { set_le16(b, find_tag(b, "strf", 1) + 8, 0x55); }, AviError::Unsupported},
        {"two planes", [](Bytes& b) { set_le16(b, find_tag(b, "strf") + 8 + 12, 2); }, AviError::BadHeader},
        {"zero width", [](Bytes& b) { set_le32(b, find_tag(b, "strf") + 8 + 4, 0); }, AviError::BadHeader},
        {"huge height", [](Bytes& b) { set_le32(b, find_tag(b, "strf") + 8 + 8, 0x80000000u); }, AviError::BadHeader},
        {"bitmap header size", [](Bytes& b) { set_le32(b, find_tag(b, "strf") + 8, 400); }, AviError::BadHeader},
        {"zero frame rate", [](Bytes& b) { bump(b, "strh", 24, -25); }, AviError::BadHeader},
        {"block align lies", [](Bytes& b) { set_le16(b, find_tag(b, "strf", 1) + 8 + 12, 3); }, AviError::BadHeader},
        {"sound sample size lies", [](Bytes& b) { bump(b, "strh", 44, 1, 1); }, AviError::BadHeader},
        {"zero sound rate", [](Bytes& b) { set_le32(b, find_tag(b, "strf", 1) + 8 + 4, 0); }, AviError::BadHeader},
        {"index entry size lies", [&](Bytes& b) { set_le32(b, idx1 + 8 + 12, le32(b, idx1 + 8 + 12) - 4); }, AviError::BadIndex},
        {"index entry offset lies", [&](Bytes& b) { set_le32(b, idx1 + 8 + 16 + 8, le32(b, idx1 + 8 + 16 + 8) + 2); }, AviError::BadIndex},
        {"first index entry points nowhere", [&](Bytes& b) { set_le32(b, idx1 + 8 + 8, 0x7FFFFFF0); }, AviError::BadIndex},
        {"index size not whole entries", [&](Bytes& b) { b.erase(b.end() - 8, b.end()), set_le32(b, 4, le32(b, 4) - 8), set_le32(b, idx1 + 4, le32(b, idx1 + 4) - 8); },
         AviError::BadIndex},
        {"frame size lies", [](Bytes& b) { set_le32(b, find_tag(b, "strf") + 8 + 4, 4); }, AviError::BadFrame},
        {"video length lies", [](Bytes& b) { bump(b, "strh", 32, 1); }, AviError::CountMismatch},
        {"total frames lie", [](Bytes& b) { bump(b, "avih", 16, -1); }, AviError::CountMismatch},
        {"sound length lies", [](Bytes& b) { bump(b, "strh", 32, 7, 1); }, AviError::CountMismatch},
    };
    for (const Damage& d : cases) {
        Bytes bad = good;
        d.change(bad);
        AviResult r;
        AviReaderPtr rd = open_bytes(bad, &r, "damaged.avi");
        EXPECT_FALSE(rd) << d.what;
        EXPECT_EQ(r.error, d.error) << d.what << ": got " << avi_error_name(r.error) << " (" << r.message << ")";
        // rfind with position 0 tests the beginning only, so the message must start with the label
        // given to the reader.
        EXPECT_EQ(r.message.rfind("damaged.avi: ", 0), 0u) << d.what << ": " << r.message;
    }
}

TEST(Avi, EightBitPaletteMustFitItsFormat) {
    TempDir dir;
    AviVideoFormat f = video_format(4, 1, 8);
    f.palette = test_palette();
    AviWriterPtr w = avi_create(dir / "p.avi", f, nullptr, nullptr);
    // Four one-byte pixels need no padding. 16 is the last index of the 17-colour palette.
    Bytes px = {1, 2, 3, 16};
    ASSERT_TRUE(avi_write_frame_raw(*w, px.data(), px.size()).ok());
    ASSERT_TRUE(avi_finish(*w).ok());
    Bytes good = file_bytes(dir / "p.avi");
    // The count of palette colours sits 32 bytes into the video format.
    const size_t colours = find_tag(good, "strf") + 8 + 32;
    // 18 is one more colour than the chunk holds, and 300 is more than an 8-bit index can reach.
    for (uint32_t n : {18u, 300u}) {
        Bytes bad = good;
        set_le32(bad, colours, n);
        AviResult r;
        EXPECT_FALSE(open_bytes(bad, &r));
        EXPECT_EQ(r.error, AviError::BadHeader) << n;
    }
    // Fewer colours than indices used: the rest read as black.
    Bytes few = good;
    set_le32(few, colours, 2);
    AviResult r;
    AviReaderPtr rd = open_bytes(few, &r);
    ASSERT_TRUE(rd) << r.message;
    EXPECT_EQ(avi_info(*rd).video.palette.size(), 2u);
    Bytes out;
    ASSERT_TRUE(avi_read_frame_bgra(*rd, 0, out).ok());
    EXPECT_EQ(out[4 * 0 + 2], (test_palette()[1] >> 16) & 0xFF);
    EXPECT_EQ(out[4 * 0 + 1], (test_palette()[1] >> 8) & 0xFF);
    // The last pixel has index 16, past the two colours left. Its old entry has a green of 95, so
    // a zero shows that the leftover palette bytes are not used. The pixel is still opaque.
    EXPECT_EQ(out[4 * 3 + 1], 0);
    EXPECT_EQ(out[4 * 3 + 3], 0xFF);
}

TEST(Avi, FileChangedUnderTheReaderIsAReadError) {
    TempDir dir;
    Bytes film = sample_film(dir);
    AviResult r;
    AviReaderPtr rd = avi_open_file(dir / "sample.avi", &r);
    ASSERT_TRUE(rd) << r.message;
    // Frames 0 and 1 with their sound already take 448 bytes, so frame 2 lies beyond the 200 that
    // remain. The reader knows the frame from opening the film and finds out only when it fetches
    // the data.
    std::filesystem::resize_file(dir / "sample.avi", 200);
    Bytes out;
    r = avi_read_frame_raw(*rd, 2, out);
    EXPECT_EQ(r.error, AviError::ReadFailed) << r.message;
}

// The fuzz target's seeds are small films from this writer. With KVL_WRITE_AVI_SEEDS set to a
// folder, this test (re)writes them there; it always checks that the committed seeds open.
TEST(Avi, FuzzSeeds) {
    TempDir dir;
    std::vector<std::pair<std::string, Bytes>> seeds;
    seeds.emplace_back("sound_24bit.avi", sample_film(dir));
    seeds.emplace_back("repeat_8bit_sound.avi", tiny_film(dir).film);
    {
        AviVideoFormat f = video_format(5, 3, 8, true);
        f.palette = test_palette();
        AviWriterPtr w = avi_create(dir / "p.avi", f, nullptr, nullptr);
        for (int i = 0; i < 2; ++i) {
            Bytes s = stored_indices(5, 3, true, i);
            ASSERT_TRUE(avi_write_frame_raw(*w, s.data(), s.size()).ok());
        }
        ASSERT_TRUE(avi_finish(*w).ok());
        seeds.emplace_back("palette_topdown.avi", file_bytes(dir / "p.avi"));
    }
    // Both passes use the same file name, so the bytes are taken into memory before the second
    // film replaces the first.
    for (int bits : {16, 32}) {
        AviVideoFormat f = video_format(3, 2, bits);
        AviWriterPtr w = avi_create(dir / "q.avi", f, nullptr, nullptr);
        for (int i = 0; i < 2; ++i) {
            Bytes p = frame_picture(3, 2, i);
            ASSERT_TRUE(avi_write_frame_bgra(*w, p.data()).ok());
        }
        ASSERT_TRUE(avi_finish(*w).ok());
        Bytes film = file_bytes(dir / "q.avi");
        // The 16-bit seed loses its index, so that the seeds also cover a film whose chunks must
        // be found by scanning.
        seeds.emplace_back(bits == 16 ? "no_index_16bit.avi" : "plain_32bit.avi", bits == 16 ? strip_index(film) : film);
    }
    // Without the variable nothing is written. If it names the corpus folder, the new seeds are
    // checked by the loop below in the same run.
    if (const char* out = std::getenv("KVL_WRITE_AVI_SEEDS"))
        for (auto& [name, bytes] : seeds) testsupport::write_file(std::string(out) + "/" + name, bytes);

    std::filesystem::path corpus = std::filesystem::path(testsupport::source_dir()) / "tests/fuzz/corpus/avi_reader";
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(corpus)) {
        AviResult r;
        // Every file in the folder must open, so a deliberately broken film kept there would fail
        // this test.
        EXPECT_TRUE(open_bytes(file_bytes(e.path().string()), &r, e.path().filename().c_str())) << r.message;
        ++count;
    }
    // Five is the number of seeds made above. More are allowed.
    EXPECT_GE(count, 5);
}

}  // namespace
