// A small zip writer: stored and deflated members, sizes and CRC in the local headers (no data
// descriptors), optional extra fields, member comments and an archive comment. mkdata writes
// the resource archives with it; the tests build their fixtures with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zipw {

struct MemberOptions {
    bool deflate = true;           // method 8; false stores the data (method 0)
    uint16_t dos_date = 0x5a21;    // DOS date (2025-01-01)
    uint16_t dos_time = 0x6000;    // DOS time (12:00:00)
    std::string local_extra;       // extra field bytes of the local header
    std::string central_extra;     // extra field bytes of the central header
    std::string comment;           // member comment (central header only)
    uint16_t flags = 0;            // general-purpose flags (bit 0: encrypted)
    int level = 6;                 // zlib compression level for deflated members
};

// Where the writer put each structure, so tests can damage chosen fields.
struct MemberLayout {
    uint32_t local_offset = 0;
    uint32_t data_offset = 0;
    uint32_t data_size = 0;
    uint32_t central_offset = 0;
};

struct Layout {
    std::vector<MemberLayout> members;
    uint32_t central_offset = 0;
    uint32_t end_offset = 0;        // the end-of-central-directory record
};

// DOS date and time of a calendar moment (local time as written, no conversion).
uint16_t dos_date(int year, int month, int day);
uint16_t dos_time(int hour, int minute, int second);

class ZipWriter {
public:
    // Adds a member; name is stored as given. Throws std::length_error beyond the format's
    // limits (65535 members, 4 GB per member, 64 KB names, extra fields and comments).
    void add(std::string_view name, std::string_view data, const MemberOptions& options = {});
    void set_comment(std::string_view comment) { comment_ = comment; }
    // The whole archive.
    std::vector<uint8_t> finish(Layout* layout = nullptr) const;
    // Writes the archive to a native path; false on failure.
    bool write(const std::string& path, Layout* layout = nullptr) const;

private:
    struct Member {
        std::string name;
        std::string data;   // as stored (compressed when deflated)
        uint32_t crc = 0;
        uint32_t real_size = 0;
        uint16_t method = 0;
        MemberOptions options;
    };
    std::vector<Member> members_;
    std::string comment_;
};

}  // namespace zipw
