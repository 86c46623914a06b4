// Little-endian fields of binary files: one reader cursor and one writer, used by every file
// format of the game and the editor. Records are read and written field by field, never by
// overlaying a C++ struct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace plat {

// An array of T is stored exactly as its little-endian fields: its bytes copy as one block.
template <class T>
inline constexpr bool kStoredAsIs =
    std::endian::native == std::endian::little && std::is_integral_v<T> && !std::is_same_v<T, bool>;

inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t le64(const uint8_t* p) { return le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32); }

// Reads fields from a byte range. A read past the end fails: it returns zeros, moves nothing,
// and leaves ok() false for good, so a parser can read a whole record and check once.
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ByteReader(std::span<const uint8_t> s) : data_(s.data()), size_(s.size()) {}

    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }
    size_t size() const { return size_; }
    size_t remaining() const { return size_ - pos_; }
    bool at_end() const { return pos_ >= size_; }
    // Fails the reader (for checks of values read).
    void fail() { ok_ = false; }
    // True when n more bytes can be read (n may be huge).
    bool has(uint64_t n) const { return ok_ && n <= remaining(); }

    bool seek(size_t at) {
        if (!ok_ || at > size_) return ok_ = false;
        pos_ = at;
        return true;
    }
    bool skip(uint64_t n) {
        if (!has(n)) return ok_ = false;
        pos_ += static_cast<size_t>(n);
        return true;
    }
    // Pointer to the next n bytes (and moves past them), or null when there are fewer.
    const uint8_t* take(uint64_t n) {
        if (!has(n)) {
            ok_ = false;
            return nullptr;
        }
        const uint8_t* p = data_ + pos_;
        pos_ += static_cast<size_t>(n);
        return p;
    }

    uint8_t u8() { const uint8_t* p = take(1); return p ? p[0] : 0; }
    int8_t i8() { return static_cast<int8_t>(u8()); }
    uint16_t u16() { const uint8_t* p = take(2); return p ? le16(p) : 0; }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint32_t u32() { const uint8_t* p = take(4); return p ? le32(p) : 0; }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    uint64_t u64() { const uint8_t* p = take(8); return p ? le64(p) : 0; }
    int64_t i64() { return static_cast<int64_t>(u64()); }
    float f32() { uint32_t v = u32(); float f; std::memcpy(&f, &v, 4); return f; }
    double f64() { uint64_t v = u64(); double d; std::memcpy(&d, &v, 8); return d; }
    // n raw bytes.
    std::vector<uint8_t> bytes(uint64_t n) {
        const uint8_t* p = take(n);
        return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
    }
    // A fixed-width text field: the bytes up to the first zero (or the whole field).
    std::string fixed_text(size_t width) {
        const uint8_t* p = take(width);
        if (!p) return {};
        size_t n = 0;
        while (n < width && p[n]) ++n;
        return std::string(reinterpret_cast<const char*>(p), n);
    }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Appends fields to a byte vector.
class ByteWriter {
public:
    std::vector<uint8_t>& data() { return out_; }
    const std::vector<uint8_t>& data() const { return out_; }
    size_t size() const { return out_.size(); }

    void u8(uint32_t v) { out_.push_back(static_cast<uint8_t>(v)); }
    void i8(int32_t v) { u8(static_cast<uint32_t>(v)); }
    void u16(uint32_t v) {
        const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        bytes(b, 2);
    }
    void i16(int32_t v) { u16(static_cast<uint32_t>(v)); }
    void u32(uint32_t v) {
        const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 24)};
        bytes(b, 4);
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void u64(uint64_t v) { u32(static_cast<uint32_t>(v)); u32(static_cast<uint32_t>(v >> 32)); }
    void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
    void f32(float f) { uint32_t v; std::memcpy(&v, &f, 4); u32(v); }
    void f64(double d) { uint64_t v; std::memcpy(&v, &d, 8); u64(v); }
    void bytes(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out_.insert(out_.end(), b, b + n);
    }
    void bytes(std::span<const uint8_t> s) { out_.insert(out_.end(), s.begin(), s.end()); }
    void zeros(size_t n) { out_.insert(out_.end(), n, 0); }
    // A fixed-width text field: truncated so that its terminating zero stays inside, zero-padded.
    void fixed_text(std::string_view s, size_t width) {
        if (width == 0) return;
        size_t n = s.size() < width - 1 ? s.size() : width - 1;
        bytes(s.data(), n);
        zeros(width - n);
    }
    // A fixed-width text field that a text of exactly its width fills without a terminating zero
    // (readers stop at the field's end); longer texts are cut to the width, shorter ones padded.
    void full_width_text(std::string_view s, size_t width) {
        size_t n = s.size() < width ? s.size() : width;
        bytes(s.data(), n);
        zeros(width - n);
    }
    // Overwrites a 32-bit field written earlier (sizes and counts known only at the end).
    void patch_u32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void patch_u16(size_t at, uint32_t v) {
        out_[at] = static_cast<uint8_t>(v);
        out_[at + 1] = static_cast<uint8_t>(v >> 8);
    }

private:
    std::vector<uint8_t> out_;
};

// One field list serving both directions: a record's fields are walked by a template function
// with a FieldReader (fields passed by reference are filled) or a FieldWriter (fields appended).
// pointer() is a 4-byte pointer slot: written as 0, skipped on read.
struct FieldReader {
    ByteReader& r;
    void u8(uint8_t& v) { v = r.u8(); }
    void i8(int8_t& v) { v = r.i8(); }
    void u16(uint16_t& v) { v = r.u16(); }
    void i16(int16_t& v) { v = r.i16(); }
    void u32(uint32_t& v) { v = r.u32(); }
    void i32(int32_t& v) { v = r.i32(); }
    void f32(float& v) { v = r.f32(); }
    void f64(double& v) { v = r.f64(); }
    void pointer() { r.skip(4); }
    template <size_t N>
    void raw(uint8_t (&dst)[N]) {
        if (const uint8_t* p = r.take(N)) std::memcpy(dst, p, N);
    }
    template <size_t N>
    void block(std::array<uint8_t, N>& dst) {
        if (const uint8_t* p = r.take(N)) std::memcpy(dst.data(), p, N);
    }
    // An integer field of the variable's own width.
    template <class T>
    void num(T& v) {
        if constexpr (sizeof(T) == 1) v = static_cast<T>(r.u8());
        else if constexpr (sizeof(T) == 2) v = static_cast<T>(r.u16());
        else if constexpr (sizeof(T) == 4) v = static_cast<T>(r.u32());
        else v = static_cast<T>(r.u64());
    }
    // An array of integer fields, each of the element's own width. When the whole array is there
    // it is taken at once (one bounds check instead of one per element, one copy where the
    // fields are stored as the machine holds them); otherwise element by element, so that a
    // short input fails at the same element as num() would.
    template <class T, size_t N>
    void nums(std::array<T, N>& a) {
        constexpr size_t w = sizeof(T);
        if (!r.has(w * N)) {
            for (auto& v : a) num(v);
            return;
        }
        const uint8_t* p = r.take(w * N);
        if constexpr (kStoredAsIs<T>) {
            std::memcpy(a.data(), p, w * N);
            return;
        }
        for (size_t i = 0; i < N; ++i, p += w) {
            if constexpr (w == 1) a[i] = static_cast<T>(p[0]);
            else if constexpr (w == 2) a[i] = static_cast<T>(le16(p));
            else if constexpr (w == 4) a[i] = static_cast<T>(le32(p));
            else a[i] = static_cast<T>(le64(p));
        }
    }
    void text(std::string& s, size_t width) { s = r.fixed_text(width); }
    void full_width_text(std::string& s, size_t width) { s = r.fixed_text(width); }
};

struct FieldWriter {
    ByteWriter& w;
    void u8(uint8_t v) { w.u8(v); }
    void i8(int8_t v) { w.i8(v); }
    void u16(uint16_t v) { w.u16(v); }
    void i16(int16_t v) { w.i16(v); }
    void u32(uint32_t v) { w.u32(v); }
    void i32(int32_t v) { w.i32(v); }
    void f32(float v) { w.f32(v); }
    void f64(double v) { w.f64(v); }
    void pointer() { w.u32(0); }
    template <size_t N>
    void raw(const uint8_t (&src)[N]) { w.bytes(src, N); }
    template <size_t N>
    void block(const std::array<uint8_t, N>& src) { w.bytes(src.data(), N); }
    // An integer field of the variable's own width.
    template <class T>
    void num(const T& v) {
        if constexpr (sizeof(T) == 1) w.u8(static_cast<uint8_t>(v));
        else if constexpr (sizeof(T) == 2) w.u16(static_cast<uint16_t>(v));
        else if constexpr (sizeof(T) == 4) w.u32(static_cast<uint32_t>(v));
        else w.u64(static_cast<uint64_t>(v));
    }
    template <class T, size_t N>
    void nums(const std::array<T, N>& a) {
        if constexpr (kStoredAsIs<T>) {
            w.bytes(a.data(), sizeof(T) * N);
        } else {
            for (const auto& v : a) num(v);
        }
    }
    void text(const std::string& s, size_t width) { w.fixed_text(s, width); }
    void full_width_text(const std::string& s, size_t width) { w.full_width_text(s, width); }
};

// Counts the stored bytes of a record's fields: walked like a FieldWriter, writes nothing. Every
// field has a fixed width, so the count is the same for every record of a kind.
struct FieldCounter {
    size_t n = 0;
    void u8(uint8_t) { n += 1; }
    void i8(int8_t) { n += 1; }
    void u16(uint16_t) { n += 2; }
    void i16(int16_t) { n += 2; }
    void u32(uint32_t) { n += 4; }
    void i32(int32_t) { n += 4; }
    void f32(float) { n += 4; }
    void f64(double) { n += 8; }
    void pointer() { n += 4; }
    template <size_t N>
    void raw(const uint8_t (&)[N]) { n += N; }
    template <size_t N>
    void block(const std::array<uint8_t, N>&) { n += N; }
    template <class T>
    void num(const T&) { n += sizeof(T); }
    template <class T, size_t N>
    void nums(const std::array<T, N>&) { n += sizeof(T) * N; }
    void text(const std::string&, size_t width) { n += width; }
    void full_width_text(const std::string&, size_t width) { n += width; }
};

// Reads the fields of a fixed-size record from a block already known to hold them all (its
// length checked once against the FieldCounter of the record's kind), so no field is checked on
// its own. The same results as a FieldReader over the same bytes.
struct FieldBlockReader {
    const uint8_t* p;
    void u8(uint8_t& v) { v = *p++; }
    void i8(int8_t& v) { v = static_cast<int8_t>(*p++); }
    void u16(uint16_t& v) { num(v); }
    void i16(int16_t& v) { num(v); }
    void u32(uint32_t& v) { num(v); }
    void i32(int32_t& v) { num(v); }
    void f32(float& v) { uint32_t u; num(u); std::memcpy(&v, &u, 4); }
    void f64(double& v) { uint64_t u; num(u); std::memcpy(&v, &u, 8); }
    void pointer() { p += 4; }
    template <size_t N>
    void raw(uint8_t (&dst)[N]) { std::memcpy(dst, p, N); p += N; }
    template <size_t N>
    void block(std::array<uint8_t, N>& dst) { std::memcpy(dst.data(), p, N); p += N; }
    template <class T>
    void num(T& v) {
        if constexpr (sizeof(T) == 1) v = static_cast<T>(p[0]);
        else if constexpr (sizeof(T) == 2) v = static_cast<T>(le16(p));
        else if constexpr (sizeof(T) == 4) v = static_cast<T>(le32(p));
        else v = static_cast<T>(le64(p));
        p += sizeof(T);
    }
    template <class T, size_t N>
    void nums(std::array<T, N>& a) {
        if constexpr (kStoredAsIs<T>) {
            std::memcpy(a.data(), p, sizeof(T) * N);
            p += sizeof(T) * N;
        } else {
            for (auto& v : a) num(v);
        }
    }
    // A fixed-width text field: the bytes up to the first zero (or the whole field).
    void text(std::string& s, size_t width) {
        const void* zero = std::memchr(p, 0, width);
        s.assign(reinterpret_cast<const char*>(p), zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) : width);
        p += width;
    }
    void full_width_text(std::string& s, size_t width) { text(s, width); }
};

// Writes the fields of a fixed-size record into a block already known to have room for them all
// (see FieldBlockReader): the same bytes as a FieldWriter.
struct FieldBlockWriter {
    uint8_t* p;
    void u8(uint8_t v) { *p++ = v; }
    void i8(int8_t v) { *p++ = static_cast<uint8_t>(v); }
    void u16(uint16_t v) { num(v); }
    void i16(int16_t v) { num(v); }
    void u32(uint32_t v) { num(v); }
    void i32(int32_t v) { num(v); }
    void f32(float f) { uint32_t v; std::memcpy(&v, &f, 4); num(v); }
    void f64(double d) { uint64_t v; std::memcpy(&v, &d, 8); num(v); }
    void pointer() { num(uint32_t{0}); }
    template <size_t N>
    void raw(const uint8_t (&src)[N]) { std::memcpy(p, src, N); p += N; }
    template <size_t N>
    void block(const std::array<uint8_t, N>& src) { std::memcpy(p, src.data(), N); p += N; }
    template <class T>
    void num(const T& v) {
        uint64_t u;
        if constexpr (sizeof(T) == 1) u = static_cast<uint8_t>(v);
        else if constexpr (sizeof(T) == 2) u = static_cast<uint16_t>(v);
        else if constexpr (sizeof(T) == 4) u = static_cast<uint32_t>(v);
        else u = static_cast<uint64_t>(v);
        for (size_t i = 0; i < sizeof(T); ++i) *p++ = static_cast<uint8_t>(u >> (8 * i));
    }
    template <class T, size_t N>
    void nums(const std::array<T, N>& a) {
        if constexpr (kStoredAsIs<T>) {
            std::memcpy(p, a.data(), sizeof(T) * N);
            p += sizeof(T) * N;
        } else {
            for (const auto& v : a) num(v);
        }
    }
    // A fixed-width text field: cut so that its terminating zero stays inside, zero-padded.
    void text(const std::string& s, size_t width) {
        if (width == 0) return;
        put_text(s, width, s.size() < width - 1 ? s.size() : width - 1);
    }
    // A text of exactly the field's width fills it without a terminating zero.
    void full_width_text(const std::string& s, size_t width) { put_text(s, width, s.size() < width ? s.size() : width); }

private:
    void put_text(const std::string& s, size_t width, size_t n) {
        std::memcpy(p, s.data(), n);
        std::memset(p + n, 0, width - n);
        p += width;
    }
};

}  // namespace plat
