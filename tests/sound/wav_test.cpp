// The WAV reader: the chunk walk, and refusal of every image it cannot play safely.
#include "sound/wav.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Overwrites four bytes in place, low byte first as WAV stores its numbers. The vector must
// already reach at + 4.
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
void append(std::vector<uint8_t>& v, const std::string& s) { v.insert(v.end(), s.begin(), s.end()); }
void append32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// A pattern whose bytes tell their own place: byte i is i * 7 modulo 256, so byte 3 is 21 and byte
// 37 is 3.
std::vector<uint8_t> pcm(size_t n) {
    std::vector<uint8_t> p(n);
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(i * 7);
    return p;
}

TEST(Wav, ReadsWhatTheWriterWrites) {
    const plat::PcmFormat formats[] = {{1, 22050, 16}, {2, 44100, 16}, {1, 11025, 8}, {2, 8000, 8}};
    for (const auto& f : formats) {
        // Ten whole frames in each format, from 10 bytes for 8-bit mono to 40 for 16-bit stereo.
        auto image = wav_write(f, pcm(f.block() * 10));
        WavImage w;
        std::string error;
        ASSERT_TRUE(wav_parse(image.data(), image.size(), w, &error)) << error;
        EXPECT_EQ(w.format.channels, f.channels);
        EXPECT_EQ(w.format.rate, f.rate);
        EXPECT_EQ(w.format.bits, f.bits);
        // 12 bytes of RIFF header with "WAVE", 24 of "fmt " (8 of chunk header and 16 of fields)
        // and 8 of "data" header.
        EXPECT_EQ(w.data_offset, 44u);
        EXPECT_EQ(w.data_size, f.block() * 10);
        // Byte 3 of the pattern, 3 * 7, so the offset really points at the sound.
        EXPECT_EQ(image[w.data_offset + 3], 21);
    }
}

TEST(Wav, WalksChunksTheWayTheGameDoes) {
    auto base = wav_write({1, 22050, 16}, pcm(20));
    // Without the "WAVE" word the walk starts at byte 8.
    {
        // Leaves out bytes 8 to 11, the word "WAVE"; everything after moves up by four, which puts
        // the sound at 40 instead of 44.
        std::vector<uint8_t> v(base.begin(), base.begin() + 8);
        v.insert(v.end(), base.begin() + 12, base.end());
        WavImage w;
        ASSERT_TRUE(wav_parse(v.data(), v.size(), w, nullptr));
        EXPECT_EQ(w.data_offset, 40u);
    }
    // A format tag other than PCM still plays as PCM.
    {
        auto v = base;
        // Byte 20 is the low byte of the format tag, the first field of the "fmt " chunk.
        v[20] = 3;
        WavImage w;
        EXPECT_TRUE(wav_parse(v.data(), v.size(), w, nullptr));
    }
    // Unknown chunks are skipped, and no pad byte follows an odd size.
    {
        std::vector<uint8_t> v(base.begin(), base.begin() + 36);  // up to the end of "fmt "
        append(v, "LIST");
        append32(v, 3);
        append(v, "abc");
        v.insert(v.end(), base.begin() + 36, base.end());
        WavImage w;
        ASSERT_TRUE(wav_parse(v.data(), v.size(), w, nullptr));
        // The extra chunk takes 11 bytes, 8 of header and 3 of contents, and the "data" header 8
        // more, giving 55. Skipping a pad byte would lead the walk one byte too far, past the
        // start of "data".
        EXPECT_EQ(w.data_offset, 36u + 11 + 8);
        EXPECT_EQ(w.data_size, 20u);
    }
    // Bytes after the "data" chunk are ignored.
    {
        auto v = base;
        append(v, "junkjunk");
        WavImage w;
        EXPECT_TRUE(wav_parse(v.data(), v.size(), w, nullptr));
    }
}

// Each case damages a copy of one good image of 64 bytes, 44 of headers and 20 of sound, in a
// single way. The message is checked too, so an image refused for a different reason fails the
// test.
TEST(Wav, RefusesImagesItCannotPlay) {
    auto base = wav_write({1, 22050, 16}, pcm(20));
    struct Case { const char* what; std::vector<uint8_t> image; const char* message; };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "not a RIFF file"});
    // One byte less than the 12 of the RIFF header.
    cases.push_back({"short", std::vector<uint8_t>(base.begin(), base.begin() + 11), "not a RIFF file"});
    {
        auto v = base;
        v[0] = 'X';
        cases.push_back({"not RIFF", v, "not a RIFF file"});
    }
    // Ends right after the word "fmt ", before the chunk's size.
    cases.push_back({"header cut", std::vector<uint8_t>(base.begin(), base.begin() + 16), "cut off"});
    {
        auto v = base;
        put32(v, 40, 21);  // data one byte longer than the file
        cases.push_back({"data past end", v, "runs past the end"});
    }
    {
        auto v = base;
        // The chunk's contents start at byte 20, and 20 + 0xFFFFFFF0 is 4 in 32 bits, which would
        // seem to lie inside the file. The size has to be compared with the bytes that are left.
        put32(v, 16, 0xFFFFFFF0u);  // fmt size wraps round when added carelessly
        cases.push_back({"huge chunk", v, "runs past the end"});
    }
    {
        // Joins the RIFF header straight to the "data" chunk at 36, so the format is still unknown
        // when the sound is reached.
        std::vector<uint8_t> v(base.begin(), base.begin() + 12);
        v.insert(v.end(), base.begin() + 36, base.end());
        cases.push_back({"data before fmt", v, "comes before"});
    }
    cases.push_back({"no data", std::vector<uint8_t>(base.begin(), base.begin() + 36), "no \"data\""});
    {
        std::vector<uint8_t> v(base.begin(), base.begin() + 12);
        append(v, "fmt ");
        // A size of 8 that matches its contents, so the walk itself is sound and only the 16 bytes
        // of PCM fields are lacking.
        append32(v, 8);
        v.insert(v.end(), 8, 0);
        v.insert(v.end(), base.begin() + 36, base.end());
        cases.push_back({"fmt too short", v, "too short"});
    }
    // Returns a changed copy, so the cases do not add up. The offsets used are 22 for channels, 24
    // for the rate, 34 for bits and 40 for the size of "data"; width is the field's size in bytes.
    auto with_field = [&](size_t at, uint32_t value, int width) {
        auto v = base;
        for (int i = 0; i < width; ++i) v[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return v;
    };
    cases.push_back({"3 channels", with_field(22, 3, 2), "unplayable format"});
    cases.push_back({"0 channels", with_field(22, 0, 2), "unplayable format"});
    cases.push_back({"12 bits", with_field(34, 12, 2), "unplayable format"});
    cases.push_back({"rate 0", with_field(24, 0, 4), "unplayable format"});
    cases.push_back({"rate huge", with_field(24, 0x7FFFFFFF, 4), "unplayable format"});
    {
        auto v = with_field(40, 1, 4);  // one byte: less than a 16-bit frame
        cases.push_back({"no whole frame", v, "no sound"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WavImage w;
        std::string error;
        // The empty image is passed as a null pointer with size 0, so the size must be checked
        // before the first byte is read.
        EXPECT_FALSE(wav_parse(c.image.empty() ? nullptr : c.image.data(), c.image.size(), w, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
