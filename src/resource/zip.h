// Zip archive reader: opens a .ZIP file read-only, indexes its members by name and reads one
// member at a time, stored (method 0) or deflated (method 8). 32-bit fields only, one disk.
//
// Opening reads the end record and the central directory only; a member's local header is read
// and checked against its central header the first time the member is read (its own name and
// extra lengths locate the data, so local and central extra fields may differ in length, as the
// standard zip tool writes them).
//
// Every error is thrown as a zppError carrying its message. Every offset and length taken from
// the archive is checked against the file before use: a damaged directory is refused when the
// archive is opened, a damaged local header when its member is read, and no read ever goes past
// the end of the file. The CRC-32 of each member is checked as its last byte is delivered; a
// mismatch throws "member data CRC-32 mismatch".
//
// Member names are keyed normalised: lower case, every '\\' turned into '/'.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct z_stream_s;

// The one exception type of the zip reader.
class zppError {
public:
    explicit zppError(std::string message) : message_(std::move(message)) {}
    const std::string& message() const { return message_; }
    const char* what() const { return message_.c_str(); }
private:
    std::string message_;
};

// Where an archive's bytes come from: a file (read with positioned reads) or a memory block.
class zppByteSource {
public:
    virtual ~zppByteSource() = default;
    virtual uint64_t size() const = 0;
    // Reads exactly n bytes at offset into dst; false when they are not all there.
    virtual bool read_at(uint64_t offset, void* dst, size_t n) const = 0;
    // The same for headers, which are small and mostly read in file order (a file source reads
    // ahead for them).
    virtual bool read_header_at(uint64_t offset, void* dst, size_t n) const { return read_at(offset, dst, n); }
    // Bytes fetched from the file or memory block so far (read-ahead included).
    uint64_t bytes_read() const { return bytes_read_; }
protected:
    mutable uint64_t bytes_read_ = 0;
};

class zppZipArchive;

// One member, from its central header; the local-header fields are filled when the member is
// first read (zppZipArchive::open_member).
struct zppZipMember {
    zppZipArchive* archive = nullptr;
    std::string name;              // as stored in the central directory
    uint32_t uncompressed_size = 0;
    uint32_t compressed_size = 0;
    uint32_t central_offset = 0;   // file offset of the central header
    uint32_t central_length = 0;   // 46 + name + extra + comment lengths
    uint32_t local_offset = 0;     // file offset of the local header
    uint16_t date = 0;             // DOS modification date
    uint16_t time = 0;             // DOS modification time
    bool encrypted = false;        // bit 0 of the general-purpose flags
    uint32_t method = 0;           // 0 stored, 8 deflated
    uint32_t crc32 = 0;            // CRC-32 of the uncompressed data
    uint16_t version = 0;          // version needed, flags: compared with the local header
    uint16_t flags = 0;
    // From the local header, once read: where the member's data begins (0 before), or the
    // reason the local header was refused.
    mutable uint32_t data_offset = 0;
    mutable bool local_read = false;
    mutable std::string local_error;
};

// Open modes, as the iostream ones: the reader supports reading only.
enum zppOpenMode : unsigned { zppIn = 1, zppOut = 2 };

class zppZipArchive {
public:
    // Opens and indexes the archive at a Windows-style or native path. The mode must include
    // zppIn. With global set, the members also enter the process-wide member map.
    zppZipArchive(std::string_view path, unsigned mode = zppIn, bool global = false);
    // Indexes an archive held in memory (the bytes are copied); name is its display name.
    zppZipArchive(std::string_view name, std::vector<uint8_t> bytes, bool global = false);
    ~zppZipArchive();
    zppZipArchive(const zppZipArchive&) = delete;
    zppZipArchive& operator=(const zppZipArchive&) = delete;

    // The member of that name (any case, '\\' or '/'), or null.
    const zppZipMember* find(std::string_view name) const noexcept;
    size_t member_count() const { return members_.size(); }
    const zppZipMember& member(size_t index) const { return members_[index]; }

    int32_t priority() const { return priority_; }
    const std::string& name() const { return name_; }
    // Comment options (key exactly as written -> the values given for it, joined in order).
    const std::map<std::string, std::string>& options() const { return options_; }
    uint32_t end_record_offset() const { return end_offset_; }
    const zppByteSource& source() const { return *source_; }
    // Reads and checks the member's local header the first time (later calls repeat the first
    // answer) and sets its data offset. Throws the zppError of a damaged local header.
    void open_member(const zppZipMember& m) const;

private:
    void parse();
    void read_comment(uint32_t offset, uint16_t length);
    void read_central(uint32_t central_offset, zppZipMember& m);
    void read_local(const zppZipMember& m) const;
    void register_global();

    std::unique_ptr<zppByteSource> source_;
    std::vector<zppZipMember> members_;
    std::unordered_map<std::string, const zppZipMember*> map_;
    std::map<std::string, std::string> options_;
    std::string name_;
    int32_t priority_ = 0;
    bool global_ = false;
    uint32_t end_offset_ = 0;
};

// Member look-up in the process-wide map that archives opened with the global flag fill.
const zppZipMember* zpp_global_find(std::string_view name);

// Lower case, '\\' turned into '/': the form member names are keyed by.
std::string zpp_normalise(std::string_view name);

// Reads one member's uncompressed data from its start.
class zppZipReader {
public:
    static constexpr size_t kDefaultBufferSize = 16384;
    // buffer_size 0 means the default; without a buffer the reader allocates its own.
    zppZipReader(const zppZipMember& member, size_t buffer_size = 0, uint8_t* buffer = nullptr);
    ~zppZipReader();
    zppZipReader(const zppZipReader&) = delete;
    zppZipReader& operator=(const zppZipReader&) = delete;

    // Delivers up to count bytes into dst, continuing where the last call stopped; returns the
    // number delivered (0 at the end of the data). Throws zppError on damaged data.
    size_t read(uint8_t* dst, size_t count);

private:
    void fill_input();
    void account(const uint8_t* out, size_t n);

    const zppZipMember& member_;
    std::unique_ptr<uint8_t[]> own_buffer_;
    uint8_t* buffer_ = nullptr;
    size_t buffer_size_ = 0;
    std::unique_ptr<z_stream_s> z_;
    bool z_open_ = false;
    bool stream_end_ = false;
    uint32_t position_ = 0;       // offset of the next compressed byte from the data offset
    uint32_t output_due_ = 0;     // uncompressed bytes still to deliver
    uint32_t input_left_ = 0;     // compressed bytes still to read from the archive
    const uint8_t* in_next_ = nullptr;
    size_t in_avail_ = 0;         // stored: bytes of buffer_ not yet delivered
    uint32_t crc_ = 0;
};
