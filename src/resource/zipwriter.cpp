/*
 * Builds a whole zip archive in memory. ZipWriter::add computes a member's CRC-32 and its stored
 * or deflated bytes at once and queues them; finish lays the queue out as local headers with data,
 * then the central directory, then the end record, and write puts that image into a file. Every
 * record starts at the current length of the output vector, so the offsets noted in the first pass
 * are what the central headers point back to. finish leaves the queue untouched and can be called
 * again, also after more members are added.
 */
#include "resource/zipwriter.h"

#include <cstdio>
#include <stdexcept>
#include <zlib.h>

namespace zipw {
namespace {

// Low byte first whatever the host's byte order; bits above the low 16 are dropped, so 0x12345
// goes out as 45 23.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}
void put_bytes(std::vector<uint8_t>& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

// The fields that local and central headers share, from "version needed" to "extra length".
void put_common(std::vector<uint8_t>& out, uint16_t method, uint32_t crc, uint32_t stored_size, uint32_t real_size,
                const std::string& name, const MemberOptions& o, size_t extra_size) {
    put16(out, 20);  // version needed
    put16(out, o.flags);
    put16(out, method);
    put16(out, o.dos_time);
    put16(out, o.dos_date);
    put32(out, crc);
    put32(out, stored_size);
    put32(out, real_size);
    put16(out, static_cast<uint32_t>(name.size()));
    put16(out, static_cast<uint32_t>(extra_size));
}

std::string deflate_raw(std::string_view data, int level) {
    z_stream z{};
    // Negative window bits select raw deflate, without the zlib header and trailer, which is the
    // form a zip member holds.
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // The bound covers the worst case for this stream's settings, so one deflate call with
    // Z_FINISH has room to complete.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int ret = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    // The stream is released before the result is tested, so a failed deflate does not leak it.
    deflateEnd(&z);
    if (ret != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

}  // namespace

uint16_t dos_date(int year, int month, int day) {
    // Year from 1980 in the top 7 bits, then 4 bits of month and 5 of day: 2025-01-01 gives 45 <<
    // 9 | 1 << 5 | 1 = 0x5a21. Arguments are not range-checked.
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
uint16_t dos_time(int hour, int minute, int second) {
    // Seconds are kept in units of two to fit 5 bits: 13:45:31 gives 13 << 11 | 45 << 5 | 15 =
    // 0x6daf and reads back as 13:45:30.
    return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

void ZipWriter::add(std::string_view name, std::string_view data, const MemberOptions& options) {
    // The format's 16-bit counts and 32-bit sizes (no zip64 extensions).
    if (members_.size() >= 0xffff) throw std::length_error("zip writer: more than 65535 members");
    if (data.size() > 0xffffffffu || name.size() > 0xffff || options.local_extra.size() > 0xffff ||
        options.central_extra.size() > 0xffff || options.comment.size() > 0xffff)
        throw std::length_error("zip writer: member too large");
    Member m;
    m.name = name;
    m.options = options;
    m.real_size = static_cast<uint32_t>(data.size());
    // Taken over the data before compression, as readers check it against what they have inflated.
    m.crc = static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    m.method = options.deflate ? 8 : 0;
    m.data = options.deflate ? deflate_raw(data, options.level) : std::string(data);
    // Queued last, so an exception from the checks or from deflate_raw leaves the archive as it
    // was.
    members_.push_back(std::move(m));
}

std::vector<uint8_t> ZipWriter::finish(Layout* layout) const {
    if (comment_.size() > 0xffff) throw std::length_error("zip writer: archive comment too long");
    std::vector<uint8_t> out;
    Layout lay;
    for (const auto& m : members_) {
        MemberLayout ml;
        ml.local_offset = static_cast<uint32_t>(out.size());
        put32(out, 0x04034b50);
        put_common(out, m.method, m.crc, static_cast<uint32_t>(m.data.size()), m.real_size, m.name, m.options,
                   m.options.local_extra.size());
        put_bytes(out, m.name);
        put_bytes(out, m.options.local_extra);
        // Equals local_offset + 30 + name + local extra lengths: a first member with a 5-letter
        // name and no extra field has its data at 35.
        ml.data_offset = static_cast<uint32_t>(out.size());
        ml.data_size = static_cast<uint32_t>(m.data.size());
        put_bytes(out, m.data);
        lay.members.push_back(ml);
    }
    lay.central_offset = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < members_.size(); ++i) {
        const Member& m = members_[i];
        lay.members[i].central_offset = static_cast<uint32_t>(out.size());
        put32(out, 0x02014b50);
        put16(out, 20);  // made by
        put_common(out, m.method, m.crc, static_cast<uint32_t>(m.data.size()), m.real_size, m.name, m.options,
                   m.options.central_extra.size());
        put16(out, static_cast<uint32_t>(m.options.comment.size()));
        put16(out, 0);   // disk
        put16(out, 0);   // internal attributes
        put32(out, 0);   // external attributes
        put32(out, lay.members[i].local_offset);
        put_bytes(out, m.name);
        put_bytes(out, m.options.central_extra);
        put_bytes(out, m.options.comment);
    }
    // Measured before the end record is appended, so it covers the central headers alone.
    const uint32_t central_size = static_cast<uint32_t>(out.size()) - lay.central_offset;
    lay.end_offset = static_cast<uint32_t>(out.size());
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The count appears twice, for this disk and for the whole archive; they agree because there
    // is one disk.
    put16(out, static_cast<uint32_t>(members_.size()));
    put16(out, static_cast<uint32_t>(members_.size()));
    put32(out, central_size);
    put32(out, lay.central_offset);
    put16(out, static_cast<uint32_t>(comment_.size()));
    put_bytes(out, comment_);
    if (layout) *layout = std::move(lay);
    return out;
}

bool ZipWriter::write(const std::string& path, Layout* layout) const {
    std::vector<uint8_t> bytes = finish(layout);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the expression so that it runs even after a short write; it also
    // flushes, so a full disk may show up only here.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

}  // namespace zipw
