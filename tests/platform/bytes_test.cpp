#include "platform/bytes.h"

#include <gtest/gtest.h>

using plat::ByteReader;
using plat::ByteWriter;

TEST(Bytes, WriterAndReaderAgreeFieldByField) {
    ByteWriter w;
    w.u8(0xAB);
    w.i16(-2);
    w.u32(0x12345678);
    w.f32(1.5f);
    w.f64(-2.25);
    w.i64(-5);
    w.fixed_text("abcdef", 4);
    w.fixed_text("ab", 4);
    ASSERT_EQ(w.size(), 1u + 2 + 4 + 4 + 8 + 8 + 4 + 4);
    EXPECT_EQ(w.data()[3], 0x78);  // little-endian

    ByteReader r(w.data());
    EXPECT_EQ(r.u8(), 0xAB);
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.u32(), 0x12345678u);
    EXPECT_EQ(r.f32(), 1.5f);
    EXPECT_EQ(r.f64(), -2.25);
    EXPECT_EQ(r.i64(), -5);
    EXPECT_EQ(r.fixed_text(4), "abc");  // the zero stays inside the field
    EXPECT_EQ(r.fixed_text(4), "ab");
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.at_end());
}

TEST(Bytes, ReadPastTheEndFailsForGood) {
    const uint8_t data[3] = {1, 2, 3};
    ByteReader r(data, sizeof data);
    EXPECT_EQ(r.u16(), 0x0201);
    EXPECT_EQ(r.u32(), 0u);  // only one byte left
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.pos(), 2u);
    EXPECT_EQ(r.u8(), 0);  // stays failed
    EXPECT_EQ(r.take(0), nullptr);

    ByteReader huge(data, sizeof data);
    EXPECT_FALSE(huge.skip(UINT64_MAX));
    EXPECT_FALSE(huge.ok());
    ByteReader s(data, sizeof data);
    EXPECT_FALSE(s.seek(4));
    EXPECT_TRUE(ByteReader(data, 3).seek(3));
}

TEST(Bytes, PatchRewritesEarlierFields) {
    ByteWriter w;
    w.u32(0);
    w.u16(0);
    w.patch_u32(0, 0xdeadbeef);
    w.patch_u16(4, 0x1234);
    ByteReader r(w.data());
    EXPECT_EQ(r.u32(), 0xdeadbeefu);
    EXPECT_EQ(r.u16(), 0x1234);
}
