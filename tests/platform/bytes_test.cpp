#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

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

// An array read at once gives what reading it element by element gives: the values, the position
// and, on a short input, the elements read before the one that did not fit and zeros after it.
TEST(Bytes, AnArrayReadsAsItsElementsOneByOne) {
    ByteWriter w;
    for (int16_t v : {-1, 2, 300}) w.i16(v);
    w.i32(-70000);
    w.u8(7);
    const std::vector<uint8_t> whole = w.data();
    for (size_t cut : {whole.size(), size_t{10}, size_t{7}, size_t{3}, size_t{0}}) {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
        ByteReader at_once(bytes), one_by_one(bytes);
        plat::FieldReader a{at_once}, b{one_by_one};
        std::array<int16_t, 3> s1{9, 9, 9}, s2{9, 9, 9};
        std::array<int32_t, 1> l1{9}, l2{9};
        std::array<uint8_t, 1> c1{9}, c2{9};
        a.nums(s1);
        a.nums(l1);
        a.nums(c1);
        for (auto& v : s2) b.num(v);
        for (auto& v : l2) b.num(v);
        for (auto& v : c2) b.num(v);
        EXPECT_EQ(s1, s2);
        EXPECT_EQ(l1, l2);
        EXPECT_EQ(c1, c2);
        EXPECT_EQ(at_once.ok(), one_by_one.ok());
        EXPECT_EQ(at_once.pos(), one_by_one.pos());
        EXPECT_EQ(at_once.ok(), cut == whole.size());
    }
    const std::array<int16_t, 3> s{-1, 2, 300};
    ByteWriter back;
    plat::FieldWriter out{back};
    out.nums(s);
    EXPECT_EQ(back.data(), std::vector<uint8_t>(whole.begin(), whole.begin() + 6));
}

// Every field goes out low byte first, whether written alone or as part of an array taken at once;
// an array's bytes are those of its elements written one by one.
TEST(Bytes, FieldsAndArraysAreWrittenLowByteFirst) {
    ByteWriter w;
    w.u8(0x1FF);
    w.u16(0x12345);
    w.i16(-2);
    w.u32(0x89ABCDEF);
    w.i32(-70000);
    w.u64(0x0102030405060708ull);
    w.f32(1.0f);
    const std::vector<uint8_t> fields = {0xFF, 0x45, 0x23, 0xFE, 0xFF, 0xEF, 0xCD, 0xAB, 0x89, 0x90, 0xEE, 0xFE, 0xFF,
                                         0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(w.data(), fields);

    const std::array<int8_t, 2> bytes{-1, 3};
    const std::array<uint16_t, 2> words{0x0102, 0xFFFE};
    const std::array<int32_t, 2> longs{-70000, 5};
    const std::array<uint64_t, 1> wide{0x0102030405060708ull};
    ByteWriter at_once, one_by_one;
    plat::FieldWriter a{at_once}, b{one_by_one};
    a.nums(bytes);
    a.nums(words);
    a.nums(longs);
    a.nums(wide);
    for (auto v : bytes) b.num(v);
    for (auto v : words) b.num(v);
    for (auto v : longs) b.num(v);
    for (auto v : wide) b.num(v);
    const std::vector<uint8_t> arrays = {0xFF, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0x90, 0xEE, 0xFE, 0xFF, 0x05, 0x00,
                                         0x00, 0x00, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(at_once.data(), arrays);
    EXPECT_EQ(one_by_one.data(), arrays);
}

namespace {

// A record with a field of every kind the field walkers know, in file order.
struct EveryKind {
    uint8_t a = 0;
    int8_t b = 0;
    uint16_t c = 0;
    int16_t d = 0;
    uint32_t e = 0;
    int32_t f = 0;
    float g = 0;
    double h = 0;
    uint8_t raw[3]{};
    std::array<uint8_t, 2> block{};
    int64_t wide = 0;
    std::array<int16_t, 3> words{};
    std::array<uint8_t, 4> bytes{};
    std::string name, full, cut;

    template <class IO, class Self>
    static void Fields(IO& io, Self& r) {
        io.u8(r.a);
        io.i8(r.b);
        io.u16(r.c);
        io.i16(r.d);
        io.u32(r.e);
        io.i32(r.f);
        io.f32(r.g);
        io.f64(r.h);
        io.pointer();
        io.raw(r.raw);
        io.block(r.block);
        io.num(r.wide);
        io.nums(r.words);
        io.nums(r.bytes);
        io.text(r.name, 6);
        io.full_width_text(r.full, 4);
        io.text(r.cut, 4);
    }
};

}  // namespace

// A fixed-size record walked over a block checked once gives the same bytes and the same values
// as the checked writer and reader, and the counter gives its size.
TEST(Bytes, AFixedRecordReadAndWrittenAsOneBlockMatchesTheCheckedWalk) {
    EveryKind r;
    r.a = 0xF1;
    r.b = -3;
    r.c = 0xBEEF;
    r.d = -2;
    r.e = 0x89ABCDEF;
    r.f = -70000;
    r.g = 1.5f;
    r.h = -0.25;
    r.raw[0] = 7, r.raw[2] = 9;
    r.block = {0xAA, 0x55};
    r.wide = -0x0102030405060708ll;
    r.words = {-1, 2, 0x7FFF};
    r.bytes = {1, 2, 3, 0xFF};
    r.name = "AB";
    r.full = "WXYZ";      // fills its field, no terminating zero
    r.cut = "TOOLONG";    // cut to three bytes and a zero

    ByteWriter checked;
    plat::FieldWriter cw{checked};
    EveryKind::Fields(cw, std::as_const(r));
    plat::FieldCounter count;
    EveryKind::Fields(count, std::as_const(r));
    ASSERT_EQ(count.n, checked.size());

    std::vector<uint8_t> block(count.n, 0xCC);  // every byte must be written over
    plat::FieldBlockWriter bw{block.data()};
    EveryKind::Fields(bw, std::as_const(r));
    EXPECT_EQ(bw.p, block.data() + block.size());
    EXPECT_EQ(block, checked.data());

    EveryKind back;
    plat::FieldBlockReader br{block.data()};
    EveryKind::Fields(br, back);
    EXPECT_EQ(br.p, block.data() + block.size());
    EveryKind again;
    ByteReader in(block);
    plat::FieldReader cr{in};
    EveryKind::Fields(cr, again);
    ASSERT_TRUE(in.ok() && in.at_end());
    for (const EveryKind* x : {&back, &again}) {
        EXPECT_EQ(x->a, r.a);
        EXPECT_EQ(x->b, r.b);
        EXPECT_EQ(x->c, r.c);
        EXPECT_EQ(x->d, r.d);
        EXPECT_EQ(x->e, r.e);
        EXPECT_EQ(x->f, r.f);
        EXPECT_EQ(x->g, r.g);
        EXPECT_EQ(x->h, r.h);
        EXPECT_EQ(std::vector<uint8_t>(x->raw, x->raw + 3), std::vector<uint8_t>(r.raw, r.raw + 3));
        EXPECT_EQ(x->block, r.block);
        EXPECT_EQ(x->wide, r.wide);
        EXPECT_EQ(x->words, r.words);
        EXPECT_EQ(x->bytes, r.bytes);
        EXPECT_EQ(x->name, "AB");
        EXPECT_EQ(x->full, "WXYZ");
        EXPECT_EQ(x->cut, "TOO");
    }
}
