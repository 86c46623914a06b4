// Data-file authenticity digest: a tamper check on the game's data tables (not security).
//
// A signed file's first line is the MD5 digest (RFC 1321) of the digest key followed by the rest
// of the file, as 32 hexadecimal digits (upper case when written, any case when checked) and a
// line feed. The key is a setting: "DataKey" in the [setup] section of kvlsetup.ini, with a
// built-in default; signing and checking must use the same key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

// The key used when the settings name none.
inline constexpr std::string_view kDigestDefaultKey = "kvl-data-tables01";

// Sets the key for every later sign and verify.
void digest_set_key(std::string_view key);
const std::string& digest_key();
// Reads "DataKey" from [setup] of the install settings file (read only) and makes it the key;
// the default when the file or the key is missing. Returns the key in use. With error given, the
// reason the file could not be read (missing, a folder, a pipe, too large, no permission) goes
// there, and is emptied when it was read.
const std::string& digest_key_load(std::string_view setup_file = "kvlsetup.ini", std::string* error = nullptr);

// MD5 of a byte stream, fed in pieces.
class Md5 {
public:
    Md5();
    void update(const void* data, size_t n);
    // The 16-byte digest; the working state is cleared afterwards.
    std::array<uint8_t, 16> finish();
private:
    void block(const uint8_t* p);
    uint32_t state_[4];
    uint64_t length_ = 0;
    uint8_t buffer_[64];
    size_t used_ = 0;
};

// The 16 bytes as 32 upper-case hexadecimal digits.
std::string digest_hex(const std::array<uint8_t, 16>& digest);

// Offset of the data (just past the first line's line feed) when the file's digest line
// matches its data; -1 otherwise. The stream is left at its end.
long digest_verify_stream(std::istream& in);
// The same for a file held in memory.
long digest_verify_buffer(const void* data, size_t size);
// Writes the digest line, a line feed and the stream's data over the stream from its start.
// Returns the digest text (valid until the next signing).
const char* digest_sign_stream(std::iostream& io);
// The signed form of data: digest line, line feed, data.
std::string digest_sign_buffer(std::string_view data);
