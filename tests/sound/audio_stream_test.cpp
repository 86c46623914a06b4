/*
 * Checks that audio streams over files, memory, windows and delegates agree on reading, writing,
 * seeking and failure results. Test bytes follow a pattern computed from their offset, so a value
 * read back shows where the stream stood. Opens answer 0 or -1, while reads answer the number of
 * bytes delivered. Control reaches the buffers, fill byte, bit order and attached copy that sit
 * between the caller and the source. Written files are closed before they are read back.
 */
#include "sound/audio_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/support.h"

using testsupport::TempDir;
using testsupport::write_file;

namespace {

// Steps of 7 modulo 256 run through all byte values before repeating, so two offsets less than 256
// apart never hold the same byte.
std::vector<uint8_t> ramp(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
    return v;
}

// Gives each file test its own 1000-byte track; the end positions in the tests are counted from
// that length.
class AudioFileStreamTest : public ::testing::Test {
protected:
    void SetUp() override { write_file(dir / "Music/Track.mp3", bytes); }
    TempDir dir;
    std::vector<uint8_t> bytes = ramp(1000);
};

TEST_F(AudioFileStreamTest, OpensByGameNameReadsAndSeeks) {
    AudioFileStream s;
    // The file was written as Music/Track.mp3, so the open must accept backslashes and ignore
    // letter case.
    ASSERT_EQ(s.Open(dir.path() + "\\MUSIC\\track.MP3", 2), 0);
    EXPECT_EQ(s.GetFlags(), AudioStream::kOpen | AudioStream::kReadable | AudioStream::kRandomAccess);
    EXPECT_EQ(s.Length(), 1000);
    uint8_t buf[16];
    EXPECT_EQ(s.Read(buf, 16), 16);
    EXPECT_EQ(buf[5], bytes[5]);
    EXPECT_EQ(s.Seek(990), 990);
    EXPECT_EQ(s.Read(buf, 4), 4);
    EXPECT_EQ(buf[0], bytes[990]);
    // Targets outside the file are clamped to 0 or to the length, and the return value is the
    // position reached. From the end, -10 gives 990, and -90 from there gives 900.
    EXPECT_EQ(s.Seek(-5), 0);
    EXPECT_EQ(s.Seek(5000), 1000);
    EXPECT_EQ(s.SeekFromEnd(-10), 990);
    EXPECT_EQ(s.SeekRelative(-90), 900);
}

TEST_F(AudioFileStreamTest, MissingFilesAndBadModesFail) {
    AudioFileStream s;
    EXPECT_EQ(s.Open(dir / "nothing.mp3", 2), -1);
    EXPECT_EQ(s.Open(dir / "Music/Track.mp3", 7), -1);
    EXPECT_EQ(s.Open(dir / "Music/Track.mp3", 12), -1);
    // A failed open leaves no flags behind, and reading such a stream yields 0 bytes rather than
    // an error code.
    EXPECT_EQ(s.GetFlags(), 0u);
    uint8_t b;
    EXPECT_EQ(s.Read(&b, 1), 0);
}

TEST_F(AudioFileStreamTest, PeekOnRandomAccessLeavesThePosition) {
    AudioFileStream s;
    ASSERT_EQ(s.Open(dir / "Music/Track.mp3", 2), 0);
    s.Seek(100);
    uint8_t a[20], b[20];
    EXPECT_EQ(s.Peek(a, 20), 20);
    EXPECT_EQ(s.Position(), 100);
    EXPECT_EQ(s.Read(b, 20), 20);
    EXPECT_EQ(0, std::memcmp(a, b, 20));
    EXPECT_EQ(a[0], bytes[100]);
}

TEST_F(AudioFileStreamTest, ShortReadReportsCountAndAppliesTheFillByte) {
    AudioFileStream s;
    ASSERT_EQ(s.Open(dir / "Music/Track.mp3", 2), 0);
    s.Control(AudioStream::kCtlSetFillByte, nullptr, 0);
    s.Seek(995);
    // Filled with 0xAA so that bytes the short read failed to overwrite with the fill byte 0 would
    // show.
    std::vector<uint8_t> buf(20, 0xAA);
    EXPECT_EQ(s.Read(buf.data(), 20), 5);
    EXPECT_EQ(buf[4], bytes[999]);
    for (int i = 5; i < 20; ++i) EXPECT_EQ(buf[static_cast<size_t>(i)], 0) << i;
    // Asking this way returns the short-read mark and clears it, so the plain query after it gets
    // 0.
    EXPECT_EQ(s.Control(AudioStream::kCtlShortReadClear), 1);
    EXPECT_EQ(s.Control(AudioStream::kCtlShortRead), 0);
    EXPECT_EQ(s.AtEnd(), 0);  // the base answers 0 for "end" until told otherwise
}

TEST_F(AudioFileStreamTest, WindowShowsARangeCutAtTheParentsEnd) {
    AudioFileStream f;
    ASSERT_EQ(f.Open(dir / "Music/Track.mp3", 2), 0);
    AudioWindowStream w;
    // Only 100 bytes remain after offset 900, so the requested 500 are cut to that.
    ASSERT_EQ(w.Open(&f, 900, 500), 0);
    EXPECT_EQ(w.Length(), 100);
    uint8_t buf[200];
    EXPECT_EQ(w.Read(buf, 200), 100);
    EXPECT_EQ(buf[0], bytes[900]);
    EXPECT_EQ(buf[99], bytes[999]);
    // Window positions count from the window's start, so 10 here is byte 910 of the parent.
    EXPECT_EQ(w.Seek(10), 10);
    EXPECT_EQ(w.ReadU8(), bytes[910]);

    // Shares its parent with the first window, which has already moved it, so reads here depend on
    // the window's own position. Of 872 bytes, one is left at 871.
    AudioWindowStream inner;
    ASSERT_EQ(inner.Open(&f, 0, 1000 - 128), 0);
    EXPECT_EQ(inner.Length(), 872);
    inner.Seek(871);
    EXPECT_EQ(inner.Read(buf, 10), 1);
}

TEST_F(AudioFileStreamTest, WindowOnASequentialParentMustStartWhereTheParentStands) {
    AudioFileStream f;
    ASSERT_EQ(f.Open(dir / "Music/Track.mp3", 0), 0);  // read-only, no seeking
    AudioWindowStream w;
    // The refused open must not move the parent, because the next one succeeds only if the parent
    // still stands at 0.
    EXPECT_EQ(w.Open(&f, 10, 50), -1);
    ASSERT_EQ(w.Open(&f, 0, 50), 0);
    EXPECT_EQ(w.GetFlags(), AudioStream::kOpen | AudioStream::kReadable);
    uint8_t buf[100];
    EXPECT_EQ(w.Read(buf, 100), 50);
    AudioWindowStream none;
    EXPECT_EQ(none.Open(nullptr, 0, 10), -1);
}

TEST(AudioStream, WritesGoThroughTheWriteBufferAndCountBytes) {
    TempDir dir;
    {
        AudioFileStream s;
        ASSERT_EQ(s.Open(dir / "out.bin", 9), 0);
        EXPECT_EQ(s.Control(AudioStream::kCtlSetBufferSize, nullptr, 64), 1);
        EXPECT_EQ(s.WriteText("abc", true), 4);
        EXPECT_EQ(s.WriteU16BE(0x1234), 2);
        EXPECT_EQ(s.WriteU32(0xA1B2C3D4u), 4);
        // Three bits wait for a full byte; the flush pads them with zeros on the right, so 101
        // becomes 10100000, or 0xA0. The total is 4 + 2 + 4 + 1 = 11 bytes.
        s.WriteBits(0b101, 3);
        s.FlushBits();
        EXPECT_EQ(s.Control(AudioStream::kCtlPositionOrWritten), 11);
        uint8_t b;
        EXPECT_EQ(s.Read(&b, 1), 0);  // not readable
        s.Close();
    }
    std::string got = testsupport::read_file(dir / "out.bin");
    ASSERT_EQ(got.size(), 11u);
    EXPECT_EQ(got.substr(0, 4), std::string("abc\0", 4));
    EXPECT_EQ(static_cast<uint8_t>(got[4]), 0x12);
    EXPECT_EQ(static_cast<uint8_t>(got[6]), 0xD4);
    EXPECT_EQ(static_cast<uint8_t>(got[10]), 0xA0);
}

TEST(AudioStream, MemoryStreamTypedAndBitReads) {
    const uint8_t data[] = {0xB5, 0x01, 0x02, 0x03, 0x04, 'h', 'e', 'l', 'l', 'o', 0, 'x', 'y', ';', 'z'};
    AudioMemoryStream s;
    ASSERT_EQ(s.Open(data, sizeof data), 0);
    // 0xB5 is 10110101: peeking leaves the top three bits in place, then reads of 3 and 5 bits use
    // up the byte, so the next typed read starts at offset 1.
    EXPECT_EQ(s.PeekBits(3), 0b101u);
    EXPECT_EQ(s.ReadBits(3), 0b101u);
    EXPECT_EQ(s.ReadBits(5), 0b10101u);
    EXPECT_EQ(s.ReadU16(), 0x0201);
    s.Seek(1);
    EXPECT_EQ(s.ReadU32BE(), 0x01020304u);
    char text[4];
    EXPECT_EQ(s.ReadText(text, sizeof text), 3);  // "hello" cut to "hel", rest skipped
    EXPECT_STREQ(text, "hel");
    // The separator is consumed but not stored, which leaves 'z' as the next character.
    EXPECT_EQ(s.ReadText(text, sizeof text, ';'), 2);
    EXPECT_STREQ(text, "xy");
    EXPECT_EQ(s.ReadChar(), 'z');

    // Least significant bit first.
    s.Seek(0);
    // From the low end, the first four bits of 0xB5 give 5 and the next bit is 1.
    s.Control(AudioStream::kCtlSetReadBitOrder, nullptr, 0);
    EXPECT_EQ(s.ReadBits(4), 0x5u);
    EXPECT_EQ(s.ReadBit(), 1u);
}

TEST(AudioStream, NullDestinationSkipsAndCopyStreamSeesEveryByteRead) {
    std::vector<uint8_t> data = ramp(700);
    AudioMemoryStream s;
    ASSERT_EQ(s.Open(data), 0);
    TempDir dir;
    AudioFileStream copy;
    ASSERT_EQ(copy.Open(dir / "copy.bin", 9), 0);
    s.Control(AudioStream::kCtlAttachCopy, &copy);
    // A null destination still advances the stream and feeds the copy, so the copy holds 600 + 1
    // bytes.
    EXPECT_EQ(s.Read(nullptr, 600), 600);
    EXPECT_EQ(s.ReadU8(), data[600]);
    s.Control(AudioStream::kCtlAttachCopy, nullptr);
    copy.Close();
    std::string got = testsupport::read_file(dir / "copy.bin");
    ASSERT_EQ(got.size(), 601u);
    EXPECT_EQ(static_cast<uint8_t>(got[600]), data[600]);
}

TEST(AudioStream, DelegateReceivesEveryOperation) {
    auto* inner = new AudioMemoryStream;
    std::vector<uint8_t> data = ramp(50);
    ASSERT_EQ(inner->Open(data), 0);
    AudioStream outer;
    // Passing true hands over ownership, so the test must not delete inner itself.
    outer.SetDelegate(inner, true);
    EXPECT_EQ(outer.Length(), 50);
    EXPECT_EQ(outer.Seek(10), 10);
    EXPECT_EQ(outer.ReadU8(), data[10]);
    outer.Close();  // closes and deletes the owned delegate
    EXPECT_EQ(outer.GetFlags(), 0u);
}

TEST(AudioStream, BufferSizeChangesOnlyWhileEmpty) {
    std::vector<uint8_t> data = ramp(100);
    AudioMemoryStream s;
    ASSERT_EQ(s.Open(data), 0);
    EXPECT_EQ(s.Control(AudioStream::kCtlSetReadBufferSize, nullptr, 32), 1);
    EXPECT_EQ(s.Control(AudioStream::kCtlReadBufferSize), 32);
    // One byte read fills all 32 bytes of the buffer and leaves 31, so the resize to 8 is refused.
    s.ReadU8();
    EXPECT_EQ(s.Control(AudioStream::kCtlBuffered), 31);
    EXPECT_EQ(s.Control(AudioStream::kCtlSetReadBufferSize, nullptr, 8), 0);
    s.Seek(20);  // inside the buffer: only the offset moves
    EXPECT_EQ(s.Control(AudioStream::kCtlReadOffset), 20);
    EXPECT_EQ(s.ReadU8(), data[20]);
    // Lies beyond the 32 buffered bytes, so the data must be fetched anew; after one byte, 100 -
    // 91 = 9 remain.
    s.Seek(90);
    EXPECT_EQ(s.ReadU8(), data[90]);
    EXPECT_EQ(s.Control(AudioStream::kCtlRemaining), 9);
}

}  // namespace
