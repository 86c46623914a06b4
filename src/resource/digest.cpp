/*
 * Signs data and checks signatures with one MD5 sum taken over a key and then the data. Signing
 * and checking, on streams or in memory, go through digest_of and so share g_key; a key changed
 * between the two makes the check fail. Md5 gathers its input into 64-byte blocks, finish pads and
 * closes the sum, and digest_hex turns it into text. The check splits off the first line and
 * hashes what follows; its in-memory form wraps the bytes in a stream to use the same path.
 */
#include "resource/digest.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <istream>
#include <sstream>
#include <vector>

#include "platform/file_open.h"
#include "platform/profile.h"

namespace {

std::string g_key(kDigestDefaultKey);
std::string g_last_digest;

constexpr size_t kMaxLine = 255;

// c must lie between 1 and 31, as a shift by 32 is undefined; kShift holds 4 to 23.
uint32_t rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

constexpr uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

std::string digest_of(std::string_view data) {
    Md5 md5;
    md5.update(g_key.data(), g_key.size());
    md5.update(data.data(), data.size());
    return digest_hex(md5.finish());
}

// The length test comes first, so a line with anything beside the digits, such as a carriage
// return before the line feed, never matches.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
}

}  // namespace

void digest_set_key(std::string_view key) { g_key = key; }
const std::string& digest_key() { return g_key; }

const std::string& digest_key_load(std::string_view setup_file, std::string* error) {
    plat::ProfileFile setup(setup_file);
    if (error) *error = !setup.ok() ? setup.error() : setup.existed() ? std::string() : std::string(plat::kNoSuchFile);
    g_key = setup.get_string("setup", "DataKey", kDigestDefaultKey);
    // An empty value also falls back to the default, so loading never leaves the key empty.
    if (g_key.empty()) g_key = kDigestDefaultKey;
    return g_key;
}

Md5::Md5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void Md5::block(const uint8_t* p) {
    uint32_t m[16];
    // Words are built low byte first with shifts, so the result does not depend on the machine's
    // byte order and p needs no alignment.
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<uint32_t>(p[i * 4]) | (static_cast<uint32_t>(p[i * 4 + 1]) << 8) |
               (static_cast<uint32_t>(p[i * 4 + 2]) << 16) | (static_cast<uint32_t>(p[i * 4 + 3]) << 24);
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    // Each group of 16 steps takes the words in its own order: step 16 starts at word 1, step 32
    // at word 5 and step 48 at word 0.
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const uint32_t next = b + rotl(a + f + kT[i] + m[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void Md5::update(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    length_ += n;
    // Tops up a partly filled block first: with 60 bytes waiting and 10 arriving, 4 complete the
    // block and 6 wait for the next call.
    if (used_) {
        const size_t take = std::min(n, 64 - used_);
        std::memcpy(buffer_ + used_, p, take);
        used_ += take;
        p += take;
        n -= take;
        // Returning here keeps used_; the last line of the method would set it to the zero bytes
        // left over.
        if (used_ < 64) return;
        block(buffer_);
        used_ = 0;
    }
    for (; n >= 64; p += 64, n -= 64) block(p);
    if (n) std::memcpy(buffer_, p, n);
    used_ = n;
}

std::array<uint8_t, 16> Md5::finish() {
    // Taken before the padding, because update counts the padding bytes into length_ too.
    const uint64_t bits = length_ * 8;
    const uint8_t pad = 0x80;
    update(&pad, 1);
    // Zeros run until 8 bytes of a block are free for the length. After 60 data bytes the marker
    // makes 61, three zeros complete that block and 56 more start the next.
    const uint8_t zero = 0;
    while (used_ != 56) update(&zero, 1);
    uint8_t len[8];
    for (int i = 0; i < 8; ++i) len[i] = static_cast<uint8_t>(bits >> (8 * i));
    update(len, 8);
    std::array<uint8_t, 16> out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i * 4 + j] = static_cast<uint8_t>(state_[i] >> (8 * j));
    // The state becomes zero, not the constructor's starting values, so a further digest needs a
    // new Md5.
    std::memset(state_, 0, sizeof(state_));
    std::memset(buffer_, 0, sizeof(buffer_));
    length_ = 0;
    used_ = 0;
    return out;
}

std::string digest_hex(const std::array<uint8_t, 16>& digest) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : digest) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

long digest_verify_stream(std::istream& in) {
    std::string line;
    bool ended = false;
    // Up to 256 characters are read: 255 for the line and one for its line feed.
    for (size_t i = 0; i <= kMaxLine; ++i) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof()) break;
        if (c == '\n') {
            ended = true;
            break;
        }
        line += static_cast<char>(c);
    }
    if (!ended || line.size() > kMaxLine) {
        // Reading past the end sets the fail state, under which seekg would do nothing.
        in.clear();
        in.seekg(0, std::ios::end);
        return -1;
    }
    // The position must be taken before the rest is read, as that moves it to the end.
    const std::streamoff offset = in.tellg();
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.clear();
    in.seekg(0, std::ios::end);
    if (offset < 0) return -1;
    return equal_ignoring_case(line, digest_of(data)) ? static_cast<long>(offset) : -1;
}

long digest_verify_buffer(const void* data, size_t size) {
    if (!data || size == 0) return -1;
    std::istringstream in(std::string(static_cast<const char*>(data), size));
    return digest_verify_stream(in);
}

const char* digest_sign_stream(std::iostream& io) {
    io.clear();
    io.seekg(0, std::ios::beg);
    // All data is read before anything is written, since the digest line goes over its start. A
    // stream that is signed already gets a second line above the first.
    std::string data((std::istreambuf_iterator<char>(io)), std::istreambuf_iterator<char>());
    io.clear();
    g_last_digest = digest_of(data);
    io.seekp(0, std::ios::beg);
    io << g_last_digest << '\n';
    io.write(data.data(), static_cast<std::streamsize>(data.size()));
    io.flush();
    return g_last_digest.c_str();
}

std::string digest_sign_buffer(std::string_view data) { return digest_of(data) + "\n" + std::string(data); }
