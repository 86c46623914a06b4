// Terrain engine file streams: library files copied into memory, read as whole files, lines,
// bytes and blocks; C streams before the engine switches to the libraries.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "terrain_fixture.h"

namespace {

using terrain_test::fatal;
using terrain_test::fatal_text;

class StreamTest : public terrain_test::EngineFolder {
protected:
    // An engine whose libraries are open and in MFS mode.
    void start() {
        standard_setup();
        engine_file("pte.cfg", "");
        pteConfigure("kvlsetup.ini");
        ASSERT_TRUE(pte_stream_mfs_mode());
    }
};

TEST_F(StreamTest, ReadsAWholeLibraryFileAndNothingPastItsEnd) {
    const std::string text = "[planet]\r\ntype=desert\nlast";
    engine_file("whole.cfg", text);
    start();
    TerrainStream* s = MFSfopen("pte\\whole.cfg", "r");  // the folder part is ignored
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->buffer.size(), text.size());
    std::vector<char> got(text.size(), '\0');
    EXPECT_EQ(MFSfread(got.data(), text.size(), 1, s), 1u);
    EXPECT_EQ(std::string(got.data(), got.size()), text);
    char sentinel = 'x';
    EXPECT_EQ(MFSfread(&sentinel, 1, 1, s), 0u);
    EXPECT_EQ(sentinel, 'x');
    MFSfclose(s);
}

TEST_F(StreamTest, ByteReaderDeliversEveryByteIncludingTheLast) {
    start();
    const std::string text = "ab\r\nc\rd\xff" "Z";
    TerrainStream* s = pteOpenMemory(text.data(), text.size(), "bytes");
    std::string got;
    for (int i = 0; i < 7; ++i) got += static_cast<char>(MFSfgetc(s));
    // Carriage return + line feed comes as one line feed; a lone carriage return stays.
    EXPECT_EQ(got, "ab\nc\rd\xff");
    EXPECT_EQ(MFSfgetc(s), 'Z');  // the last byte of the file
    // Past the end the reader gives 0, again and again.
    EXPECT_EQ(MFSfgetc(s), 0);
    EXPECT_EQ(MFSfgetc(s), 0);
    MFSfclose(s);

    const std::string high = "\xff";
    s = pteOpenMemory(high.data(), high.size(), "high");
    EXPECT_EQ(MFSfgetc(s), -1);  // bytes are sign-extended
    MFSfclose(s);
}

TEST_F(StreamTest, LineReadersFoldLineEndsAndKeepTheLastUnfinishedLine) {
    start();
    const std::string text = "first\r\nsecond line\nend";
    TerrainStream* s = pteOpenMemory(text.data(), text.size(), "lines");
    char buf[8];
    ASSERT_NE(MFSfgets(buf, sizeof buf, s), nullptr);
    EXPECT_STREQ(buf, "first\n");
    ASSERT_NE(MFSfgets(buf, sizeof buf, s), nullptr);
    EXPECT_STREQ(buf, "second ");  // n - 1 bytes at most
    ASSERT_NE(MFSfgets(buf, sizeof buf, s), nullptr);
    EXPECT_STREQ(buf, "line\n");
    ASSERT_NE(MFSfgets(buf, sizeof buf, s), nullptr);
    EXPECT_STREQ(buf, "end");
    EXPECT_EQ(MFSfgets(buf, sizeof buf, s), nullptr);

    long start_pos = 0;
    ASSERT_EQ(MFSfsetpos(s, &start_pos), 0);
    std::string line;
    std::vector<std::string> lines;
    while (MFSfgetline(s, line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second line", "end"}));
    MFSfclose(s);
}

TEST_F(StreamTest, PositionsAreOffsetsAndCannotPassTheEnd) {
    start();
    const std::string text = "0123456789";
    TerrainStream* s = pteOpenMemory(text.data(), text.size(), "pos");
    char two[2];
    MFSfread(two, 2, 1, s);
    long pos = -1;
    ASSERT_EQ(MFSfgetpos(s, &pos), 0);
    EXPECT_EQ(pos, 2);
    long to = 7;
    ASSERT_EQ(MFSfsetpos(s, &to), 0);
    EXPECT_EQ(MFSfgetc(s), '7');
    long beyond = 11;
    EXPECT_NE(MFSfsetpos(s, &beyond), 0);
    EXPECT_EQ(MFSfgetc(s), '8');
    long end = 10;
    ASSERT_EQ(MFSfsetpos(s, &end), 0);
    EXPECT_EQ(MFSfgetc(s), 0);
    // A block larger than what is left, or whose size overflows, copies nothing.
    ASSERT_EQ(MFSfsetpos(s, &to), 0);
    char four[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(MFSfread(four, 4, 1, s), 0u);
    EXPECT_EQ(MFSfread(four, SIZE_MAX / 2, 4, s), 0u);
    EXPECT_EQ(std::string(four, 4), "xxxx");
    EXPECT_EQ(MFSfread(four, 1, 3, s), 3u);
    EXPECT_EQ(std::string(four, 3), "789");
    MFSfclose(s);
}

TEST_F(StreamTest, PalettesAreExactly768Bytes) {
    std::string good(768, '\0');
    for (int i = 0; i < 768; ++i) good[i] = static_cast<char>(i % 64);
    engine_file("good.pal", good);
    engine_file("short.pal", std::string(767, '\x11'));
    tools_file("tools.pal", std::string(800, '\x22'));
    start();
    uint8_t pal[768];
    std::memset(pal, 0x55, sizeof pal);
    EXPECT_EQ(pteLoadPalette("short.pal", pal), 0);
    EXPECT_EQ(pal[0], 0x55);
    EXPECT_EQ(pal[767], 0x55);
    EXPECT_EQ(pteLoadPalette("C:\\games\\terrain\\pte\\good.pal", pal), 1);
    EXPECT_EQ(std::memcmp(pal, good.data(), 768), 0);
    // A file the engine library lacks comes from the tools library.
    EXPECT_EQ(pteLoadPalette("tools.pal", pal), 1);
    EXPECT_EQ(pal[767], 0x22);
}

TEST_F(StreamTest, AFileInNeitherLibraryIsFatal) {
    start();
    EXPECT_EQ(fatal_text([] { MFSfopen("pte\\missing.pal", "rb"); }), fatal("MFSfopen(): could not get MFS link to: missing.pal"));
    // The fatal path closed the libraries.
    EXPECT_EQ(pte_engine_library(), 0);
    EXPECT_EQ(MFSlibrary(1), nullptr);
}

TEST_F(StreamTest, SlotsAreReusedRoundRobinAndNeverTakenWhileOpen) {
    start();
    const char byte = 'b';
    TerrainStream* first = pteOpenMemory(&byte, 1, "a");
    MFSfclose(first);
    for (int i = 1; i < kTerrainStreamSlots; ++i) MFSfclose(pteOpenMemory(&byte, 1, "a"));
    EXPECT_EQ(pteOpenMemory(&byte, 1, "a"), first);  // the 65th open takes the first slot again
    MFSfclose(first);

    // A slot still open is passed over.
    TerrainStream* held = pteOpenMemory(&byte, 1, "held");
    for (int i = 1; i < kTerrainStreamSlots; ++i) MFSfclose(pteOpenMemory(&byte, 1, "a"));
    TerrainStream* next = pteOpenMemory(&byte, 1, "a");
    EXPECT_NE(next, held);
    EXPECT_EQ(MFSfgetc(held), 'b');
    MFSfclose(next);

    std::vector<TerrainStream*> open{held};
    for (int i = 1; i < kTerrainStreamSlots; ++i) open.push_back(pteOpenMemory(&byte, 1, "a"));
    EXPECT_EQ(fatal_text([&] { pteOpenMemory(&byte, 1, "one too many"); }), fatal("MFSfopen(): all 64 file slots are in use"));
    for (TerrainStream* s : open) MFSfclose(s);
}

TEST_F(StreamTest, BeforeTheEngineStartsStreamsAreFilesOnDisk) {
    testsupport::write_file(dir / "Loose.txt", "one\ntwo");
    ASSERT_FALSE(pte_stream_mfs_mode());
    EXPECT_EQ(MFSfopen("missing.txt", "rb"), nullptr);
    TerrainStream* s = MFSfopen("LOOSE.TXT", "rb");
    ASSERT_NE(s, nullptr);
    std::string line;
    ASSERT_TRUE(MFSfgetline(s, line));
    EXPECT_EQ(line, "one");
    EXPECT_EQ(MFSfgetc(s), 't');
    long pos = 0;
    MFSfgetpos(s, &pos);
    EXPECT_EQ(pos, 5);
    char rest[2];
    EXPECT_EQ(MFSfread(rest, 2, 1, s), 1u);
    EXPECT_EQ(MFSfgetc(s), EOF);
    MFSfclose(s);
}

}  // namespace
