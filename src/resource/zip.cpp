/*
 * Reads zip archives from a file or from memory and unpacks members that are stored or deflated.
 * An archive's constructor finds the end record, walks the central directory into members_ and
 * indexes them by normalised name; a local header stays unread until its member is first opened. A
 * reader then pulls compressed pieces from the archive's byte source, inflates or copies them, and
 * checks the CRC-32 as the last byte goes out. Global archives also enter their members in one
 * process-wide name map, where a higher priority takes a contested name. Broken headers are thrown
 * as zppError, and an archive must outlive its readers and the member pointers taken from it.
 */
#include "resource/zip.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/file_open.h"
#include "platform/fs.h"
#include "platform/text_lines.h"

namespace {

// Built from single bytes, so neither the host's byte order nor the alignment of p matters.
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, since p[3] << 24 on a plain int could reach the sign bit.
// Bytes 50 4b 05 06 give 0x06054b50.
uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
// The fixed parts of the three records. Names, extra fields and comments follow them and are added
// from their stored lengths.
constexpr size_t kEndSize = 22;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
constexpr uint64_t kEndSearch = 65535;

class FileSource final : public zppByteSource {
public:
    // Does not throw: a failure leaves fd_ at -1 and the reason in why_, which the archive's
    // constructor turns into a zppError. The size is taken once here, and every later range check
    // relies on it.
    explicit FileSource(std::string_view path) {
        auto native = plat::fs_resolve(path);
        if (!native) {
            why_ = plat::kNoSuchFile;
            return;
        }
        // Only a plain file, and never waiting on a pipe; its bytes are then read where needed.
        if (plat::file_open(*native, plat::open_read | plat::open_plain, &fd_, &why_, &size_) != plat::FileOpen::ok) fd_ = -1;
    }
    // Why it could not be opened (empty when it was).
    const std::string& why() const { return why_; }
    ~FileSource() override {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    uint64_t size() const override { return size_; }
    bool read_at(uint64_t offset, void* dst, size_t n) const override {
        // Compared by subtraction because offset + n could wrap around; the first test keeps size_
        // - offset from going below zero.
        if (offset > size_ || n > size_ - offset) return false;
        return pread_all(offset, static_cast<uint8_t*>(dst), n);
    }
    // Headers are read ahead in windows: the end record's search and the central directory
    // each get one.
    bool read_header_at(uint64_t offset, void* dst, size_t n) const override {
        if (offset > size_ || n > size_ - offset) return false;
        // A large request goes straight to the file and leaves both windows as they are.
        if (n > kSmallRead) return pread_all(offset, static_cast<uint8_t*>(dst), n);
        Window* w = nullptr;
        for (auto& candidate : windows_)
            if (offset >= candidate.offset && offset + n <= candidate.offset + candidate.bytes.size()) w = &candidate;
        if (!w) {
            // The windows are replaced in turn, so a miss never discards the one filled last.
            w = &windows_[next_];
            next_ ^= 1;
            // The new window always covers the request: it is either kWindow bytes, more than
            // kSmallRead, or runs to the end of the file, which the range check above has already
            // compared with n.
            const size_t len = static_cast<size_t>(std::min<uint64_t>(kWindow, size_ - offset));
            w->bytes.resize(len);
            w->offset = offset;
            if (!pread_all(offset, w->bytes.data(), len)) {
                // Emptied so that a later lookup cannot match bytes that were never read.
                w->bytes.clear();
                return false;
            }
        }
        if (n) std::memcpy(dst, w->bytes.data() + (offset - w->offset), n);
        return true;
    }
private:
    static constexpr size_t kSmallRead = 4096;
    static constexpr size_t kWindow = 65536;
    // Loops because pread may return fewer bytes than asked. It takes an explicit offset, so no
    // file position is shared between calls. bytes_read_ counts what was requested, for a window
    // its whole length, even when the read then fails.
    bool pread_all(uint64_t offset, uint8_t* out, size_t n) const {
        bytes_read_ += n;
        while (n > 0) {
            ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(offset));
            // Zero means the file ended before n bytes came, for instance because it shrank after
            // opening.
            if (got <= 0) return false;
            out += got;
            offset += static_cast<uint64_t>(got);
            n -= static_cast<size_t>(got);
        }
        return true;
    }
    int fd_ = -1;
    uint64_t size_ = 0;
    std::string why_;
    struct Window {
        uint64_t offset = 0;
        std::vector<uint8_t> bytes;
    };
    // Changed by const header reads without a lock, so one source must not serve two threads at
    // once.
    mutable Window windows_[2];
    mutable int next_ = 0;
};

class MemorySource final : public zppByteSource {
public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t size() const override { return bytes_.size(); }
    bool read_at(uint64_t offset, void* dst, size_t n) const override {
        if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
        bytes_read_ += n;
        if (n) std::memcpy(dst, bytes_.data() + offset, n);
        return true;
    }
private:
    std::vector<uint8_t> bytes_;
};

// Built on first use. A static global archive reaches it from its constructor, so the map is
// complete before the archive is and is destroyed after it, as the archive's destructor needs. It
// holds bare pointers and has no lock.
std::unordered_map<std::string, const zppZipMember*>& global_map() {
    static std::unordered_map<std::string, const zppZipMember*> map;
    return map;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Zero-filled blocks for zlib.
voidpf z_alloc(voidpf, uInt items, uInt size) { return std::calloc(items, size); }
void z_free(voidpf, voidpf p) { std::free(p); }

}  // namespace

// Gives the key form used by both name maps: "Data\\Map.TXT" becomes "data/map.txt". Every lookup
// must pass through it, while zppZipMember::name keeps the stored spelling. The cast to unsigned
// char is needed because tolower is undefined for negative values.
std::string zpp_normalise(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c == '\\') c = '/';
        else c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

const zppZipMember* zpp_global_find(std::string_view name) {
    auto& map = global_map();
    auto it = map.find(zpp_normalise(name));
    return it == map.end() ? nullptr : it->second;
}

zppZipArchive::zppZipArchive(std::string_view path, unsigned mode, bool global)
    : name_(zpp_normalise(path)), global_(global) {
    if (!(mode & zppIn)) throw zppError("zppZipArchive:: only ios::in currently supported.");
    auto file = std::make_unique<FileSource>(path);
    if (!file->ok()) throw zppError(file->why().empty() ? "can't open zip file" : "can't open zip file: " + file->why());
    source_ = std::move(file);
    parse();
}

zppZipArchive::zppZipArchive(std::string_view name, std::vector<uint8_t> bytes, bool global)
    : source_(std::make_unique<MemorySource>(std::move(bytes))), name_(zpp_normalise(name)), global_(global) {
    parse();
}

// Drops the map entries that point into this archive, since its members are about to be destroyed.
// The whole map is walked because an entry may since have passed to another archive, so the name
// alone does not tell whose it is.
zppZipArchive::~zppZipArchive() {
    if (!global_) return;
    auto& map = global_map();
    for (auto it = map.begin(); it != map.end();) {
        if (it->second->archive == this) it = map.erase(it);
        else ++it;
    }
}

void zppZipArchive::parse() {
    const uint64_t size = source_->size();

    // The end record: the signature nearest the end of the file, within the last 64 KB.
    const uint64_t span = std::min(size, kEndSearch);
    std::vector<uint8_t> tail(static_cast<size_t>(span));
    if (span && !source_->read_header_at(size - span, tail.data(), tail.size()))
        throw zppError("zppParseZip: can't find end-of-central directory record");
    uint64_t end_offset = 0;
    bool found = false;
    // Starts at the last place where four bytes still fit and goes backwards: a tail of 100 bytes
    // is tried from index 96 down to 0. A tail under four bytes skips the loop.
    for (size_t i = tail.size() >= 4 ? tail.size() - 4 + 1 : 0; i-- > 0;) {
        if (tail[i] == 0x50 && tail[i + 1] == 0x4b && tail[i + 2] == 0x05 && tail[i + 3] == 0x06) {
            end_offset = size - span + i;
            // A record at offset 0 counts as not found, so a file that is nothing but an end
            // record is refused.
            found = end_offset != 0;
            break;
        }
    }
    if (!found) throw zppError("zppParseZip: can't find end-of-central directory record");
    uint8_t end[kEndSize];
    if (!source_->read_header_at(end_offset, end, kEndSize))
        throw zppError("zppParseZip: can't read end-of-central directory record");
    if (get32(end) != kEndSignature) throw zppError("zppParseZip: invalid end of central dir magic #");
    if (get16(end + 4) != 0) throw zppError("zppParseZip: multi-disk archives not supported.");
    end_offset_ = static_cast<uint32_t>(end_offset);

    const uint16_t comment_length = get16(end + 20);
    // The comment must be read before the priority is looked up, as it is what fills options_.
    if (comment_length != 0) read_comment(static_cast<uint32_t>(end_offset + kEndSize), comment_length);
    if (auto it = options_.find("ZPP_PRIORITY"); it != options_.end())
        priority_ = static_cast<int32_t>(std::strtol(it->second.c_str(), nullptr, 10));

    // A central header takes at least 46 bytes, so the count can never exceed what the file holds.
    const uint16_t total = get16(end + 10);
    members_.reserve(std::min<uint64_t>(total, size / kCentralSize + 1));
    // Kept in 64 bits so that adding header lengths passes 0xffffffff and is caught in the loop
    // instead of wrapping.
    uint64_t offset = get32(end + 16);
    for (uint16_t i = 0; i < total; ++i) {
        if (offset > 0xffffffffu) throw zppError("Can't seek to central directory record");
        zppZipMember m;
        // This pointer, and the element addresses taken below, tie the members to this object: the
        // archive must not move, nor members_ grow, once parsing is done.
        m.archive = this;
        read_central(static_cast<uint32_t>(offset), m);
        offset += m.central_length;
        members_.push_back(std::move(m));
    }
    // The count and the directory's size must agree: an end record that counts fewer members
    // than its directory holds (none at all, say) would leave the rest out without a word.
    const uint64_t directory_end = uint64_t{get32(end + 16)} + get32(end + 12);
    if (offset != directory_end)
        throw zppError("zppParseZip: the end record's member count (" + std::to_string(total) +
                       ") does not match its central directory (" + std::to_string(get32(end + 12)) + " bytes at offset " +
                       std::to_string(get32(end + 16)) + ")");
    // Done only after members_ is complete, because growing the vector would invalidate the
    // addresses. When two names normalise alike, the later member takes the entry.
    for (const auto& m : members_) map_[zpp_normalise(m.name)] = &m;
    // Comes last: a constructor that throws runs no destructor, so entries made before a failed
    // check would stay behind and point to a dead archive.
    if (global_) register_global();
}

void zppZipArchive::register_global() {
    auto& map = global_map();
    for (const auto& m : members_) {
        auto [it, inserted] = map.emplace(zpp_normalise(m.name), &m);
        // Only a strictly higher priority displaces an entry; on equal priority the first one
        // registered stays.
        if (!inserted && it->second->archive->priority_ < priority_) it->second = &m;
    }
}

// Takes options from a comment that starts with "%ZPP", one key = value per line, with the value
// bare or in quotes. A comment that cannot be read refuses the archive, but a syntax error is only
// printed: the options parsed up to then stay and the archive still opens.
void zppZipArchive::read_comment(uint32_t offset, uint16_t length) {
    std::string comment(length, '\0');
    if (!source_->read_header_at(offset, comment.data(), length)) throw zppError("error reading zip comment");
    if (comment.compare(0, 4, "%ZPP") != 0) return;
    try {
        for (const std::string_view line : plat::text_lines(comment)) {
            size_t i = 0;
            while (i < line.size() && is_space(line[i])) ++i;
            // Blank lines and '#' lines are passed over, and the '%' test also skips the "%ZPP"
            // marker line itself.
            if (i == line.size() || line[i] == '#' || line[i] == '%') continue;
            size_t key_start = i;
            while (i < line.size() && !is_space(line[i]) && line[i] != '=') ++i;
            std::string key(line.substr(key_start, i - key_start));
            if (i == line.size()) throw zppError("syntax error parsing zipcomment: didn't find '='");
            if (is_space(line[i])) {
                while (i < line.size() && is_space(line[i])) ++i;
                if (i == line.size() || line[i] != '=') throw zppError("syntax error parsing zipcomment: expecting '='");
            }
            ++i;  // the '='
            while (i < line.size() && is_space(line[i])) ++i;
            if (i == line.size()) throw zppError("syntax error parsing zip comment: premature end of line\n");
            std::string value;
            if (line[i] == '"' || line[i] == '\'') {
                size_t close = line.find(line[i], i + 1);
                if (close == std::string_view::npos)
                    throw zppError("syntax error parsing zip comment: missing string terminator\n");
                value = line.substr(i + 1, close - i - 1);
            } else {
                size_t start = i;
                while (i < line.size() && !is_space(line[i])) ++i;
                value = line.substr(start, i - start);
            }
            // Appends, so a key given twice joins its values: "1" and then "2" yield "12".
            options_[key] += value;
        }
    } catch (const zppError& e) {
        std::printf("%s\n", e.what());
        std::fflush(stdout);
    }
}

// Fills m from one central header and checks its ranges without touching the local header, so
// opening an archive costs no read per member there. central_length is what parse() adds to reach
// the next header.
void zppZipArchive::read_central(uint32_t central_offset, zppZipMember& m) {
    const uint64_t size = source_->size();
    if (central_offset > size) throw zppError("Can't seek to central directory record");
    uint8_t c[kCentralSize];
    if (!source_->read_header_at(central_offset, c, kCentralSize)) throw zppError("Can't read central directory record");
    if (get32(c) != kCentralSignature) throw zppError("Invalid magic number in central file header");

    const uint16_t c_name = get16(c + 28), c_extra = get16(c + 30), c_comment = get16(c + 32);
    m.version = get16(c + 6);
    m.flags = get16(c + 8);
    m.encrypted = (m.flags & 1) != 0;
    m.method = get16(c + 10);
    m.time = get16(c + 12);
    m.date = get16(c + 14);
    m.crc32 = get32(c + 16);
    m.compressed_size = get32(c + 20);
    m.uncompressed_size = get32(c + 24);
    m.local_offset = get32(c + 42);
    m.central_offset = central_offset;
    // A 10-byte name with no extra field or comment gives 46 + 10 = 56.
    m.central_length = static_cast<uint32_t>(kCentralSize + c_name + c_extra + c_comment);

    m.name.assign(c_name, '\0');
    if (!source_->read_header_at(uint64_t{central_offset} + kCentralSize, m.name.data(), c_name))
        throw zppError("Can't read filename from central directory");

    // What can be told without reading the local header: it and the data must lie in the file
    // (its name is as long as the central one, its extra field at least empty).
    if (m.local_offset > size) throw zppError("Can't seek to local file header");
    // The sums are made in 64 bits, as large 32-bit offsets and sizes could wrap to a small value
    // and pass.
    if (uint64_t{m.local_offset} + kLocalSize > size) throw zppError("Can't read local header");
    if (uint64_t{m.local_offset} + kLocalSize + c_name + m.compressed_size > size)
        throw zppError("member data extends past end of archive");
}

// Confirms that the local header repeats the central one and finds where the data begins. A local
// header that leaves zero what the directory fills in is therefore refused, though the archive
// itself opened.
void zppZipArchive::read_local(const zppZipMember& m) const {
    const uint64_t size = source_->size();
    uint8_t l[kLocalSize];
    if (!source_->read_at(m.local_offset, l, kLocalSize)) throw zppError("Can't read local header");
    if (get32(l) != kLocalSignature) throw zppError("Local file header invalid magic number");

    if (get16(l + 4) != m.version) throw zppError("local/central header mismatch: version");
    if (get16(l + 6) != m.flags) throw zppError("local/central header mismatch: bitFlag");
    if (get16(l + 8) != m.method) throw zppError("local/central header mismatch: method");
    if (get16(l + 10) != m.time) throw zppError("local/central header mismatch: modTime");
    if (get16(l + 12) != m.date) throw zppError("local/central header mismatch: modDate");
    if (get32(l + 14) != m.crc32) throw zppError("local/central header mismatch: crc32");
    if (get32(l + 18) != m.compressed_size) throw zppError("local/central header mismatch: cmpSize");
    if (get32(l + 22) != m.uncompressed_size) throw zppError("local/central header mismatch: realSize");
    const uint16_t l_name = get16(l + 26), l_extra = get16(l + 28);
    if (l_name != m.name.size()) throw zppError("local/central header mismatch: fnLength");
    // The extra fields may differ: the local header's own lengths say where the data begins.
    const uint64_t data = uint64_t{m.local_offset} + kLocalSize + l_name + l_extra;
    if (data + m.compressed_size > size) throw zppError("member data extends past end of archive");
    // Set only after every check has passed; fill_input() reads from here, so open_member() must
    // have succeeded first.
    m.data_offset = static_cast<uint32_t>(data);
}

// Checks the local header once and remembers the outcome. A failure is kept as text and thrown
// again on each later attempt, without another read.
void zppZipArchive::open_member(const zppZipMember& m) const {
    if (!m.local_read) {
        try {
            read_local(m);
        } catch (const zppError& e) {
            m.local_error = e.message();
        }
        m.local_read = true;
    }
    if (!m.local_error.empty()) throw zppError(m.local_error);
}

// Normalising allocates memory and may throw; noexcept would then end the program, so such a
// failure is answered as not found.
const zppZipMember* zppZipArchive::find(std::string_view name) const noexcept {
    try {
        auto it = map_.find(zpp_normalise(name));
        return it == map_.end() ? nullptr : it->second;
    } catch (...) {
        return nullptr;
    }
}

zppZipReader::zppZipReader(const zppZipMember& member, size_t buffer_size, uint8_t* buffer) : member_(member) {
    if (buffer_size == 0 && buffer != nullptr) throw zppError("readBufSize == 0 && readBuffer != NULL");
    if (buffer_size == 0) buffer_size = kDefaultBufferSize;
    // Must precede any reading, as it sets data_offset; it also throws if the local header does
    // not match.
    member.archive->open_member(member);
    if (member.encrypted) throw zppError("attempt to read encrypted file without passwd set");
    if (member.method != 0 && member.method != 8) throw zppError("Invalid compression method");
    // A caller's buffer is used as it is and must stay valid as long as the reader.
    if (!buffer) {
        own_buffer_.reset(new uint8_t[buffer_size]);
        buffer = own_buffer_.get();
    }
    buffer_ = buffer;
    buffer_size_ = buffer_size;
    output_due_ = member.uncompressed_size;
    input_left_ = member.compressed_size;
    crc_ = static_cast<uint32_t>(::crc32(0L, Z_NULL, 0));
    if (member.method == 8) {
        z_ = std::make_unique<z_stream_s>();
        std::memset(z_.get(), 0, sizeof(z_stream_s));
        z_->zalloc = z_alloc;
        z_->zfree = z_free;
        // Negative window bits select raw deflate: zip data has no zlib header or checksum, which
        // is why account() checks the CRC itself.
        if (inflateInit2(z_.get(), -MAX_WBITS) != Z_OK) throw zppError("error in inflateInit2()");
        // Set only after a successful init, so the destructor never ends a stream that was not
        // started.
        z_open_ = true;
    }
}

zppZipReader::~zppZipReader() {
    if (z_open_) inflateEnd(z_.get());
}

// Overwrites the buffer, so it may be called only when in_avail_ is 0. With a 32768-byte buffer,
// 100000 compressed bytes arrive as three full pieces and one of 1696.
void zppZipReader::fill_input() {
    const size_t piece = std::min<size_t>(buffer_size_, input_left_);
    const zppByteSource& src = member_.archive->source();
    if (!src.read_at(uint64_t{member_.data_offset} + position_, buffer_, piece))
        throw zppError("read error on compressed stream");
    position_ += static_cast<uint32_t>(piece);
    input_left_ -= static_cast<uint32_t>(piece);
    in_next_ = buffer_;
    in_avail_ = piece;
}

// Must see every delivered byte once and in order. n never exceeds output_due_, because read()
// limits its request to it. The CRC is compared only when the count reaches 0, so a caller who
// stops early holds unchecked data.
void zppZipReader::account(const uint8_t* out, size_t n) {
    crc_ = static_cast<uint32_t>(::crc32(crc_, out, static_cast<uInt>(n)));
    output_due_ -= static_cast<uint32_t>(n);
    if (output_due_ == 0 && crc_ != member_.crc32) throw zppError("member data CRC-32 mismatch");
}

// Delivers up to count bytes and continues where the last call stopped; at the end it returns 0. A
// result below the request can also mean that the data ended early, so the caller must compare the
// total with the member's size.
size_t zppZipReader::read(uint8_t* dst, size_t count) {
    // An empty member never reaches account(), so its CRC is checked here; the CRC-32 of no bytes
    // is 0.
    if (member_.uncompressed_size == 0 && member_.crc32 != 0) throw zppError("member data CRC-32 mismatch");
    size_t want = std::min<size_t>(count, output_due_);
    size_t delivered = 0;
    while (want > 0 && !stream_end_) {
        if (in_avail_ == 0 && input_left_ > 0) fill_input();
        if (member_.method == 8) {
            z_->next_in = const_cast<Bytef*>(in_next_);
            z_->avail_in = static_cast<uInt>(in_avail_);
            // Keeps the request within zlib's 32-bit counter; a larger one is served over several
            // passes.
            const uInt room = static_cast<uInt>(std::min<size_t>(want, 0x40000000));
            z_->next_out = dst + delivered;
            z_->avail_out = room;
            int ret = inflate(z_.get(), Z_SYNC_FLUSH);
            const size_t produced = room - z_->avail_out;
            in_next_ = z_->next_in;
            in_avail_ = z_->avail_in;
            if (produced) account(dst + delivered, produced);
            delivered += produced;
            want -= produced;
            if (ret == Z_STREAM_END) {
                stream_end_ = true;
                break;
            }
            // Also catches truncated input: with nothing left to feed and no progress made,
            // inflate returns Z_BUF_ERROR. Stored data that runs out gives a short count instead.
            if (ret != Z_OK) throw zppError("zlib error in inflate.");
        } else {
            if (in_avail_ == 0) break;  // the stored data ended before its stated size
            const size_t n = std::min(want, in_avail_);
            std::memcpy(dst + delivered, in_next_, n);
            in_next_ += n;
            in_avail_ -= n;
            account(dst + delivered, n);
            delivered += n;
            want -= n;
        }
    }
    return delivered;
}
