// AutoGen object files: header and records field by field, the per-map chains and the two
// generators.
#include "terrain/ptepof.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/bytes.h"
#include "platform/file_open.h"
#include "platform/file_read.h"
#include "platform/file_replace.h"
#include "platform/fs.h"
#include "terrain/pte_host.h"
#include "core/random.h"
#include "terrain/pte.h"
#include "terrain/ptemap.h"
#include "terrain/ptetext.h"
#include "terrain/ptewindow.h"

namespace {

// Keeps a planet's generated objects in a file of a header and equal records, linked by byte
// position into one chain per map. A PofFile holds the whole file in memory: opening or creating
// it takes the replacing writer, the record functions change the bytes, and ptePofClose writes and
// commits them, so an update that is dropped unclosed leaves the earlier contents. pteAutoGenObj
// adds a few objects in one open, append and close. pteDoGlobalAg starts a new file and fills it
// from the planet's seed, keeping it in the shared GlobalAg, where pteAutoGenObj finds it while it
// is open.
struct GlobalAg {
    PofFile* file = nullptr;
    PofHeader header;
    int32_t next_id = 0;
};

GlobalAg& global_ag() {
    static GlobalAg g;
    return g;
}

std::string with_extension(const std::string& name) {
    std::string lower = name;
    // The lower-case copy serves the test alone: "Mars.POF" is returned as it is and "Mars"
    // becomes "Mars.pof". The cast to unsigned char is needed because tolower is undefined for
    // negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(".pof") == std::string::npos ? name + ".pof" : name;
}

void ag_log(const char* text) { pteLogString(std::string("$AG$: pteAutoGenObj(): ") + text + "\n"); }

using ptetext::format;

pteObject make_object(const ObjectDescriptor& desc, int32_t id, int column, int row) {
    pteObject o;
    o.type = desc.type;
    o.desc = &desc;
    o.id = id;
    // A cell is 0x80000 units wide, so adding 0x40000 puts the object in its middle: column 3
    // gives 3 x 524288 + 262144 = 1835008, and shifting right by 19 gives 3 again.
    o.x = (column << kPteCellShift) + 0x40000;
    o.y = (row << kPteCellShift) + 0x40000;
    o.z = kPofObjectHeight;
    return o;
}

}  // namespace

std::vector<uint8_t> pte_pof_header_bytes(const PofHeader& h) {
    plat::ByteWriter w;
    // The order must match the fixed offsets in pte_parse_pof_header: the four words fill bytes 0
    // to 15, the name 16 to 24, the reserved bytes run up to 268, and the chain starts and ends
    // follow at 268 and 332.
    w.u32(h.magic);
    w.i32(h.version);
    w.i32(h.closed);
    w.i32(h.next_id);
    w.fixed_text(h.name, 9);
    w.bytes(h.reserved.data(), h.reserved.size());
    // Chains of maps from kPofFileMaps up are not written, so they last no longer than the header
    // in memory.
    for (int i = 0; i < kPofFileMaps; ++i) w.i64(h.first[i]);
    for (int i = 0; i < kPofFileMaps; ++i) w.i64(h.last[i]);
    return std::move(w.data());
}

bool pte_parse_pof_header(const uint8_t* data, size_t size, PofHeader& out, std::string& error) {
    // Every offset below is fixed, so this one check keeps all the reads inside the data.
    if (size < kPofHeaderBytes) {
        error = "shorter than its header";
        return false;
    }
    PofHeader h;
    h.magic = plat::le32(data);
    h.version = static_cast<int32_t>(plat::le32(data + 4));
    h.closed = static_cast<int32_t>(plat::le32(data + 8));
    h.next_id = static_cast<int32_t>(plat::le32(data + 12));
    // At most 8 of the 9 bytes are taken, so a name without a terminator still ends.
    h.name.assign(reinterpret_cast<const char*>(data + 16), strnlen(reinterpret_cast<const char*>(data + 16), 8));
    std::memcpy(h.reserved.data(), data + 25, h.reserved.size());
    for (int i = 0; i < kPofFileMaps; ++i) {
        // Map 3, for instance, has its first record's position at byte 292 and its last one's at
        // 356.
        h.first[i] = static_cast<int64_t>(plat::le64(data + 268 + 8 * i));
        h.last[i] = static_cast<int64_t>(plat::le64(data + 332 + 8 * i));
    }
    out = h;
    return true;
}

std::array<uint8_t, kPofRecordBytes> pte_pof_record_bytes(const PofRecord& r) {
    plat::ByteWriter w;
    w.i32(r.x);
    w.i32(r.y);
    w.i32(r.type_id);
    w.i32(r.id);
    w.u32(r.next);
    w.u32(r.previous);
    std::array<uint8_t, kPofRecordBytes> out{};
    // The six words make 24 bytes and must fit kPofRecordBytes, since the copy runs to the end of
    // what was written.
    std::copy(w.data().begin(), w.data().end(), out.begin());
    return out;
}

PofRecord pte_parse_pof_record(const uint8_t* d) {
    // No length is known here: callers make sure that a whole record lies at d before they call.
    PofRecord r;
    r.x = static_cast<int32_t>(plat::le32(d));
    r.y = static_cast<int32_t>(plat::le32(d + 4));
    r.type_id = static_cast<int32_t>(plat::le32(d + 8));
    r.id = static_cast<int32_t>(plat::le32(d + 12));
    r.next = plat::le32(d + 16);
    r.previous = plat::le32(d + 20);
    return r;
}

std::string pte_pof_path(const std::string& planet) { return pte_install().primary + "pof\\" + with_extension(planet); }

struct PofFile {
    plat::FileReplace out;
    std::vector<uint8_t> bytes;  // the whole file as it will be written
};

namespace {

// Checks the planet's file through the one opener: only a plain file (or a link to one) that may
// be written, never waiting on a pipe; what is refused is named with its reason (standard error
// and the game log) and the reason kept in why. The native path, or none.
std::optional<std::string> check_pof(const std::string& name, bool create, std::string* why) {
    // Creating needs just the folder, while opening needs the file itself to exist.
    const auto native = create ? plat::fs_resolve_for_create(name) : plat::fs_resolve(name);
    std::string reason;
    plat::FileOpen opened = plat::FileOpen::missing;
    const unsigned flags = plat::open_read | plat::open_write | plat::open_plain | (create ? plat::open_create : 0u);
    // Never through a link that leads to no file nor into a read-only file (the writers' one rule),
    // before the open below could make the link's target.
    if (native) reason = plat::fs_write_refused(*native);
    if (!reason.empty()) opened = plat::FileOpen::refused;
    // Made only to be checked: the bytes go in through the replacing writer.
    std::FILE* f = native && reason.empty() ? plat::file_fopen(*native, flags, &reason, &opened) : nullptr;
    if (f) {
        // The open was just the test. It has no truncate flag, so a file already there keeps its
        // bytes until an update is committed.
        std::fclose(f);
        return native;
    }
    if (!native) reason = create ? "its folder does not exist" : plat::kNoSuchFile;
    // A planet with no file yet is no fault of the file system: only the log says so.
    if (opened != plat::FileOpen::missing || create || reason != plat::kNoSuchFile)
        plat::file_refusal_report(native.value_or(name), reason);
    if (why) *why = reason;
    return std::nullopt;
}

// Takes the replacing writer of a checked file (its lock first, so that what is read next is not
// changed by another program before this one writes it). Null with the reason when another
// program is updating it or the writer is refused.
std::unique_ptr<PofFile> take_pof(const std::string& native, std::string* why) {
    auto file = std::make_unique<PofFile>();
    std::string reason;
    // On failure the half-made PofFile is freed on return and the caller sees null.
    if (!file->out.open(native, &reason)) {
        plat::file_refusal_report(native, reason);
        if (why) *why = reason;
        return nullptr;
    }
    return file;
}

// Creates the file with a fresh open header; null (the reason in why) when it cannot be created.
PofFile* create_pof(const char* planet, PofHeader& header, std::string* why) {
    const auto native = check_pof(pte_pof_path(planet ? planet : ""), true, why);
    if (!native) return nullptr;
    std::unique_ptr<PofFile> file = take_pof(*native, why);
    if (!file) return nullptr;
    header.magic = kPofMagic;
    header.version = kPofVersion;
    header.closed = 0;
    // Cut to the 8 characters the file can hold; pteAutoGenObj cuts its planet name the same way
    // before comparing.
    header.name = std::string(planet ? planet : "").substr(0, 8);
    header.first.fill(0);
    header.last.fill(0);
    // The header's next_id is not set here but taken as the caller left it. Later changes to the
    // header reach these bytes when ptePofClose copies it over them.
    file->bytes = pte_pof_header_bytes(header);
    // Ownership passes to the caller, who must hand the pointer to ptePofClose or delete it.
    return file.release();
}

bool record_at(size_t size, int64_t position) {
    // A position must lie past the header, on a record boundary, with the whole record inside the
    // file. With a 396-byte header and 24-byte records, 396, 420 and 444 fit, while 400 does not.
    // Position 0 fails, which lets 0 mean "no record" in links. The lower bound comes first, so
    // the later cast to unsigned sees no negative value.
    return position >= static_cast<int64_t>(kPofHeaderBytes) &&
           (position - static_cast<int64_t>(kPofHeaderBytes)) % static_cast<int64_t>(kPofRecordBytes) == 0 &&
           static_cast<uint64_t>(position) + kPofRecordBytes <= size;
}

}  // namespace

std::string pte_pof_mend(std::vector<uint8_t>& bytes, PofHeader& h) {
    // Counts whole records: a 446-byte file has 50 bytes after its 396-byte header, which is 2
    // records and 2 torn bytes.
    const size_t records = bytes.size() < kPofHeaderBytes ? 0 : (bytes.size() - kPofHeaderBytes) / kPofRecordBytes;
    const size_t whole = kPofHeaderBytes + records * kPofRecordBytes;
    const size_t torn = bytes.size() > whole ? bytes.size() - whole : 0;
    // Drops the torn tail, or pads with zeros when there is less than a header.
    bytes.resize(std::max(whole, kPofHeaderBytes));
    int32_t top = h.next_id;
    for (size_t i = 0; i < records; ++i) {
        const PofRecord r = pte_parse_pof_record(bytes.data() + kPofHeaderBytes + i * kPofRecordBytes);
        // The next id is raised past every record's id, on a chain or not: with next id 5 and a
        // record of id 9 it becomes 10. INT32_MAX is left out because adding 1 would overflow.
        if (r.id >= top && r.id < INT32_MAX) top = r.id + 1;
    }
    size_t chained = 0;
    int cut = 0;
    for (int map = 0; map < kPofFileMaps; ++map) {
        if (!record_at(bytes.size(), h.first[map]) ||
            pte_parse_pof_record(bytes.data() + h.first[map]).previous != 0) {
            // An empty chain also lands here, as position 0 is no record; it is not counted as
            // cut.
            cut += h.first[map] != 0;
            h.first[map] = h.last[map] = 0;
            continue;
        }
        int64_t at = h.first[map];
        for (size_t steps = 0;; ++steps) {
            ++chained;
            PofRecord r = pte_parse_pof_record(bytes.data() + at);
            if (r.next == 0) break;
            // The tests run in order: the position must be valid before the record there is read.
            // The next record must link back to this one, and the step limit ends the walk even if
            // links should run in a circle.
            const bool good = steps < records && record_at(bytes.size(), r.next) &&
                              pte_parse_pof_record(bytes.data() + r.next).previous == static_cast<uint32_t>(at);
            if (!good) {
                // The record's link was written before the record it leads to: the chain ends here.
                r.next = 0;
                const auto fixed = pte_pof_record_bytes(r);
                std::copy(fixed.begin(), fixed.end(), bytes.begin() + at);
                ++cut;
                break;
            }
            at = r.next;
        }
        // The end found by the walk replaces the one in the header, which may lag behind the
        // records or run ahead of them.
        h.last[map] = at;
    }
    // Only h is updated; the header bytes at the front of the buffer stay old until ptePofClose
    // writes them.
    h.next_id = top;
    h.closed = 1;
    std::string what = "mended: " + std::to_string(chained) + " of its " + std::to_string(records) +
                       " records are on the chains of maps 0 to 7";
    if (torn) what += ", " + std::to_string(torn) + " bytes of a torn record dropped";
    if (cut) what += ", " + std::to_string(cut) + (cut == 1 ? " chain cut" : " chains cut") + " at a broken link";
    return what + ", the next id is " + std::to_string(top);
}

std::string pte_pof_header_damage(const std::vector<uint8_t>& bytes, const PofHeader& h) {
    auto hex = [](uint32_t v) { return ptetext::format("0x%08x", v); };
    if (h.magic != kPofMagic) return "its first word is " + hex(h.magic) + ", not " + hex(kPofMagic) + ": it is no AutoGen file";
    if (h.closed != 0 && h.closed != 1) return "its closed flag is " + std::to_string(h.closed) + ", neither 0 nor 1";
    if (h.next_id < 0) return "its next id " + std::to_string(h.next_id) + " is negative";
    // Records follow the header whole: bytes past the last one would put a new record where no
    // record of the file begins.
    const size_t body = bytes.size() < kPofHeaderBytes ? 0 : bytes.size() - kPofHeaderBytes;
    // New records are placed at the end of the bytes, so a length off the record grid would shift
    // each later one off it as well.
    if (const size_t stray = body % kPofRecordBytes; stray != 0)
        return std::to_string(stray) + (stray == 1 ? " byte lies" : " bytes lie") + " past its last record (" +
               std::to_string(bytes.size()) + " bytes, records from byte " + std::to_string(kPofHeaderBytes) +
               " every " + std::to_string(kPofRecordBytes) + ")";
    const size_t records = body / kPofRecordBytes;
    for (size_t i = 0; i < records; ++i) {
        const int64_t at = static_cast<int64_t>(kPofHeaderBytes + i * kPofRecordBytes);
        const PofRecord r = pte_parse_pof_record(bytes.data() + at);
        // New objects take next_id and count up, so an equal or higher id already in the file
        // would be handed out twice.
        if (r.id >= h.next_id)
            return "its next id " + std::to_string(h.next_id) + " does not pass id " + std::to_string(r.id) +
                   " of the record at byte " + std::to_string(at);
    }
    // The map whose chain holds each record: a record on two chains would be linked into both.
    std::vector<int8_t> chain_of(records, -1);
    for (int map = 0; map < kPofFileMaps; ++map) {
        const std::string m = "map " + std::to_string(map) + ": ";
        const int64_t first = h.first[map], last = h.last[map];
        // Both zero is an empty chain; just one of them zero is a contradiction and is refused
        // next.
        if (first == 0 && last == 0) continue;
        if (first == 0 || last == 0)
            return m + "its first record is at byte " + std::to_string(first) + " but its last at byte " + std::to_string(last);
        // Both ends are checked before the parse below reads at first.
        for (const int64_t at : {first, last})
            if (!record_at(bytes.size(), at))
                return m + "byte " + std::to_string(at) + " is no record of the file (" + std::to_string(bytes.size()) +
                       " bytes, records from byte " + std::to_string(kPofHeaderBytes) + " every " +
                       std::to_string(kPofRecordBytes) + ")";
        if (pte_parse_pof_record(bytes.data() + first).previous != 0)
            return m + "its first record at byte " + std::to_string(first) + " links back to another";
        int64_t at = first;
        for (size_t steps = 0;; ++steps) {
            // The record's index is its distance from the header over the record size: byte 444
            // gives (444 - 396) / 24 = 2. The reference lets the claim below mark the entry, where
            // -1 means that no chain holds it.
            int8_t& owner = chain_of[static_cast<size_t>(at - static_cast<int64_t>(kPofHeaderBytes)) / kPofRecordBytes];
            if (owner >= 0)
                return m + "its record at byte " + std::to_string(at) + " is on the chain of map " + std::to_string(owner) +
                       (owner == map ? " twice" : " too");
            owner = static_cast<int8_t>(map);
            const PofRecord r = pte_parse_pof_record(bytes.data() + at);
            if (r.next == 0) break;
            // As in pte_pof_mend, the position test comes before the read of the record it leads
            // to.
            if (steps >= records || !record_at(bytes.size(), r.next) ||
                pte_parse_pof_record(bytes.data() + r.next).previous != static_cast<uint32_t>(at))
                return m + "its chain breaks at the record at byte " + std::to_string(at);
            at = r.next;
        }
        // ptePofAppendObject links the next record behind header.last, so a last that is not the
        // true end would cut off or bypass records.
        if (at != last)
            return m + "its chain ends at byte " + std::to_string(at) + ", not at its last record at byte " +
                   std::to_string(last);
    }
    return {};
}

PofFile* ptePofCreateFile(const char* planet, PofHeader& header) {
    std::string why;
    PofFile* f = create_pof(planet, header, &why);
    // Unlike ptePofOpenFile, which returns null for a file it cannot open, this ends in the fatal
    // path.
    if (!f) pteFatalError("ptePofCreateFile(): file open error: " + pte_pof_path(planet ? planet : "") + ": " + why);
    return f;
}

PofFile* ptePofOpenFile(const char* planet, PofHeader& header, std::string* why) {
    const std::string path = pte_pof_path(planet ? planet : "");
    const auto native = check_pof(path, false, why);
    if (!native) return nullptr;
    std::unique_ptr<PofFile> file = take_pof(*native, why);
    if (!file) return nullptr;
    // Read under the writer's lock: another program's update is either in place by now or refused.
    std::string reason;
    if (plat::read_plain_file(file->out.target(), kPofFileLimit, file->bytes, &reason) != plat::FileRead::ok) {
        plat::file_refusal_report(*native, reason);
        if (why) *why = reason;
        return nullptr;
    }
    PofHeader h;
    std::string error;
    if (!pte_parse_pof_header(file->bytes.data(), file->bytes.size(), h, error)) {
        // The writer is let go before the fatal call and not left to the end of the scope.
        file.reset();
        pteFatalError("ptePofOpenFile(): " + path + " is " + error);
    }
    // Another version is fatal, whereas a wrong magic or damaged links give null and a reason.
    if (h.version != kPofVersion) {
        file.reset();
        pteFatalError("ptePofOpenFile(): Invalid .POF version " + std::to_string(h.version) + " of " + path +
                      ", probably old or corrupted file");
    }
    // A header whose words do not agree with the file would link a new record where no chain
    // reaches it: the file is left as it is.
    auto damaged = [&](const std::string& damage) {
        file.reset();  // the writer's temporary goes, the file stays
        const std::string reason = "its header is damaged: " + damage;
        plat::file_refusal_report(*native, reason);
        pteLogString("$AG$: " + path + ": " + reason + "\n");
        if (why) *why = reason;
        return nullptr;
    };
    // Tested before the closed flag, so that a file of some other kind is not mended and written
    // back.
    if (h.magic != kPofMagic) return damaged(pte_pof_header_damage(file->bytes, h));
    if (h.closed == 0) {
        // Written in place by an earlier version and left open by a run that ended early: what the
        // chains reach is kept, and the file is whole again once this update is written.
        std::vector<uint8_t> mended = file->bytes;
        // The mending works on copies, and its result has to pass the same damage check as a
        // closed file before it replaces the bytes.
        PofHeader m = h;
        const std::string what = pte_pof_mend(mended, m);
        if (const std::string damage = pte_pof_header_damage(mended, m); !damage.empty()) return damaged(damage);
        file->bytes = std::move(mended);
        h = m;
        plat::file_refusal_report(*native, "it was not closed properly (a run that wrote it ended early); " + what);
        pteLogString("$AG$: " + path + " was not closed properly; " + what + "\n");
    } else if (const std::string damage = pte_pof_header_damage(file->bytes, h); !damage.empty()) {
        return damaged(damage);
    }
    h.closed = 0;
    // The caller's header is now the working copy: appends change it, and the same one must go to
    // ptePofClose, or the new chain ends are lost.
    header = h;
    return file.release();
}

bool ptePofClose(PofFile* file, PofHeader* header, std::string* why) {
    // Two nulls mean the global AutoGen's file; with none open there is nothing to do and the call
    // succeeds.
    if (!file && !header) {
        GlobalAg& g = global_ag();
        if (!g.file) return true;
        file = g.file;
        header = &g.header;
        // Cleared before the write, so a failed close is not tried again with a freed pointer.
        g.file = nullptr;
    }
    if (!file) return true;
    // The file is freed on every path from here, so the caller's pointer is dead after the call,
    // even when it returns false.
    std::unique_ptr<PofFile> owned(file);
    // Without a header the bytes go out with the header they already hold.
    if (header) {
        header->closed = 1;
        const std::vector<uint8_t> head = pte_pof_header_bytes(*header);
        std::copy(head.begin(), head.end(), owned->bytes.begin());
    }
    std::string reason;
    std::FILE* out = owned->out.file();
    // The commit runs only after every byte was taken, so a short write does not replace the
    // earlier file.
    const bool ok = out && std::fwrite(owned->bytes.data(), 1, owned->bytes.size(), out) == owned->bytes.size() &&
                    owned->out.commit(&reason);
    if (ok) return true;
    if (reason.empty()) reason = std::string("it could not be written whole (") + std::strerror(errno) + ")";
    plat::file_refusal_report(owned->out.target(), reason);
    owned->out.abandon();
    if (why) *why = reason;
    return false;
}

bool ptePofReadRecord(const PofFile* file, int64_t position, PofRecord& record) {
    // Checks the bounds alone and not the record grid; the sign is tested first because the sum is
    // unsigned.
    if (!file || position < 0 || static_cast<uint64_t>(position) + kPofRecordBytes > file->bytes.size()) return false;
    record = pte_parse_pof_record(file->bytes.data() + position);
    return true;
}

bool ptePofWriteRecord(PofFile* file, int64_t position, const PofRecord& record) {
    // A position equal to the size is allowed and appends; a larger one would leave a gap. With
    // 444 bytes, a write at 444 grows the file to 468.
    if (!file || position < static_cast<int64_t>(kPofHeaderBytes) || static_cast<uint64_t>(position) > file->bytes.size())
        return false;
    const auto bytes = pte_pof_record_bytes(record);
    if (static_cast<uint64_t>(position) + bytes.size() > file->bytes.size()) file->bytes.resize(static_cast<size_t>(position) + bytes.size());
    std::copy(bytes.begin(), bytes.end(), file->bytes.begin() + position);
    return true;
}

bool ptePofAppendObject(const pteObject& object, int map, PofFile* file, PofHeader& header) {
    if (map < 0 || map >= kPofMaps || !file) return false;
    PofRecord r;
    r.x = object.x;
    r.y = object.y;
    r.type_id = object.desc ? object.desc->type_id : 0;
    r.id = object.id;
    // The old end of the chain becomes the back link, 0 for the first record of a map.
    r.previous = static_cast<uint32_t>(header.last[map]);
    const int64_t position = static_cast<int64_t>(file->bytes.size());
    // Positions in a record keep 32 bits.
    if (position > static_cast<int64_t>(UINT32_MAX - kPofRecordBytes) || !ptePofWriteRecord(file, position, r)) return false;
    // The former last record gets its forward link. On an empty chain a record at 396 becomes
    // first and last; a second one at 420 then sets the next of 396 to 420, has 396 as its own
    // previous, and becomes the last.
    if (header.last[map] != 0) {
        PofRecord before;
        if (!ptePofReadRecord(file, header.last[map], before)) return false;
        before.next = static_cast<uint32_t>(position);
        if (!ptePofWriteRecord(file, header.last[map], before)) return false;
    } else {
        header.first[map] = position;
    }
    header.last[map] = position;
    return true;
}

// A rand() of 32767 gives n itself, so n is within reach and the list picks below pass size - 1. A
// draw of 16384 with n = 10 gives 5.
int pteRandom(int n) { return static_cast<int>(kvl::rand() / 32767.0 * n); }

int32_t pteAutoGenObj(const char* planet, const char* type, int map, int count, int x, int y, std::string* why) {
    // A refusal logs the text, passes it to why and makes the call return 0; success returns the
    // next unused id.
    auto refuse = [&](const std::string& text) {
        ag_log(text.c_str());
        if (why) *why = text;
        return 0;
    };
    if (map < 0 || map >= kPofMaps) {
        return refuse("invalid mapnum");
    }
    // The file keeps the chains of maps 0..7: objects of a higher map would be appended to it and
    // gone once it is closed, unless the global AutoGen's file is open.
    const bool global_open = global_ag().file && global_ag().header.name == std::string(planet ? planet : "").substr(0, 8);
    if (map >= kPofFileMaps && !global_open)
        return refuse("map " + std::to_string(map) + " is not kept: " + pte_pof_path(planet ? planet : "") +
                      " keeps the objects of maps 0 to 7 only");
    const ObjectDescriptor* desc = pteFindObjectDesc(type ? type : "");
    if (!desc) {
        return refuse("invalid object");
    }
    if (!pteLookupPhysicalPlanet(planet ? planet : "")) {
        return refuse("invalid planet");
    }
    GlobalAg& g = global_ag();
    PofHeader own;
    PofFile* file = nullptr;
    PofHeader* header = nullptr;
    // While the global file is open, objects join its chains in memory and reach the disk when
    // that file is closed, not at the end of this call.
    if (g.file && g.header.name == std::string(planet).substr(0, 8)) {
        file = g.file;
        header = &g.header;
    } else {
        std::string reason;
        file = ptePofOpenFile(planet, own, &reason);
        if (!file) return refuse("cannot open .pof " + pte_pof_path(planet) + ": " + reason);
        header = &own;
    }
    // A count of 0 asks for a random number from 0 to 10, so it may still add nothing.
    if (count == 0) count = pteRandom(10);
    // Written as a subtraction so that the test itself cannot overflow: with next_id at INT32_MAX
    // - 2, a count of 2 passes and 3 is refused.
    if (count > 0 && header->next_id > INT32_MAX - count) {
        if (header == &own) delete file;  // the file stays as it was
        return refuse("cannot write .pof " + pte_pof_path(planet) + ": its next id " + std::to_string(header->next_id) +
                      " leaves no room for " + std::to_string(count) + " more");
    }
    // Decided before the clamp: (0, 0) means random places, while (-3, 0) names a cell and becomes
    // column 0.
    const bool cell = x != 0 || y != 0;
    // A cell past 250 is off the part of the map objects may take, alone or with others.
    x = std::clamp(x, 0, 250);
    y = std::clamp(y, 0, 250);
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        int cx, cy;
        if (cell && count == 1) {
            cx = x;
            cy = y;
        } else if (cell) {
            // A group is spread by up to 5 cells each way; from the clamped 250 that reaches 255,
            // the last cell of a side.
            cx = x + pteRandom(5);
            cy = y + pteRandom(5);
        } else {
            cx = pteRandom(255);
            cy = pteRandom(255);
        }
        const pteObject o = make_object(*desc, header->next_id++, cx, cy);
        // The object is const, so the position recorded next is still the middle of the cell.
        pte_call_place_object(*desc, o.x, o.y, o.z);
        ok = ptePofAppendObject(o, map, file, *header);
        if (ok) pteLogString(format("Inserting POF object %s into map %d at %d,%d ID:%d\n", desc->type.c_str(), map, cx, cy, o.id));
    }
    // Nothing of this call is kept when the file cannot be written whole.
    std::string reason;
    // Without an append failure, a file opened here is closed and committed by the branch below;
    // the global file is left open in either case.
    if (!ok) {
        reason = "it would grow past 4 GB";
        if (header == &own) delete file;  // the earlier file stays as it was
    } else if (header == &own && !ptePofClose(file, header, &reason)) {
        ok = false;
    }
    if (!ok) return refuse("cannot write .pof " + pte_pof_path(planet) + ": " + reason);
    return header->next_id;
}

void pteDoGlobalAg(const PhysicalPlanet& planet) {
    GlobalAg& g = global_ag();
    // A file from an earlier run is finished first, because closing it still needs the header that
    // is reset next.
    ptePofClose(nullptr, nullptr);
    g.header = PofHeader{};
    std::string why;
    g.file = create_pof(planet.name.c_str(), g.header, &why);
    if (!g.file)
        pteFatalError("pteDoGlobalAg(): Cannot run AutoGen, pof file open error: " + pte_pof_path(planet.name) + ": " + why);
    // From here the draws follow from the seed: adding, dropping or reordering a rand() call in
    // the loop changes the layout of every planet.
    kvl::srand(static_cast<uint32_t>(planet.seed));
    // Set after create_pof, which writes next_id as it stands; ptePofClose stores the final value.
    g.header.next_id = kPofGlobalFirstId;
    const std::string rule(51, '-');
    pteLogString(rule + "\n");
    pteLogString(format("Doing Global Planetary AutoGen for: %s\n", planet.name.c_str()));
    pteLogString(rule + "\n");
    const auto& compound = pte_config().class_lists[kPteCompound];
    const auto& fleet = pte_config().class_lists[kPteNfleet];
    const ObjectDescriptor* choice = nullptr;
    int placed = 0;
    // Rows and columns run from 5 to 248, which is 244 x 244 = 59536 cells per map and keeps a
    // margin at the edges.
    for (int map = 0; map < kPofMaps; ++map)
        for (int row = 5; row <= 248; ++row)
            for (int col = 5; col <= 248; ++col) {
                // One draw per cell decides whether it gets an object, so a higher deflev places
                // more. An empty compound list stops before the draw and nothing is placed.
                if (compound.empty() || kvl::rand() >= planet.deflev) continue;
                // The counter runs on across maps, so objects 3, 7, 11 and so on, counted from 0,
                // come from the fleet list. If that list is empty the previous choice is used
                // again, which is set by then because the first three came from compound.
                if (placed % 4 == 3) {
                    if (!fleet.empty()) choice = fleet[static_cast<size_t>(pteRandom(static_cast<int>(fleet.size()) - 1))];
                } else {
                    choice = compound[static_cast<size_t>(pteRandom(static_cast<int>(compound.size()) - 1))];
                }
                ++placed;
                // A copy, so that extents filled in below for the host call do not change the
                // shared descriptor.
                ObjectDescriptor desc = *choice;
                if (desc.extents[6] == 0) {
                    int32_t extents[9];
                    if (pte_call_object_extents(desc.type, extents)) std::copy(extents, extents + 9, desc.extents.begin());
                }
                // Built from the shared descriptor and not the copy, since the object keeps its
                // address.
                pteObject o = make_object(*choice, g.header.next_id++, col, row);
                pte_call_place_object(desc, o.x, o.y, o.z);
                if (!ptePofAppendObject(o, map, g.file, g.header))
                    pteFatalError("pteDoGlobalAg(): cannot write " + pte_pof_path(planet.name));
                pteLogString(format("$AG$   Inserting POF object %s into map %d at %d,%d ID:%d\n", desc.type.c_str(), map, col, row, o.id));
            }
    // Kept apart from the header, so that pte_global_ag_next_id still answers after the file is
    // closed.
    g.next_id = g.header.next_id;
    if (!ptePofClose(nullptr, nullptr, &why)) pteFatalError("pteDoGlobalAg(): cannot write " + pte_pof_path(planet.name) + ": " + why);
}

int32_t pte_global_ag_next_id() { return global_ag().next_id; }

std::vector<uint8_t> pteRandomObjectMask(uint32_t seed) {
    // Restarts the shared generator, so the same seed and deflev give the same mask, and draws
    // made elsewhere afterwards continue from here.
    kvl::srand(seed);
    const PhysicalPlanet* p = pte_map_planet();
    // Twice the threshold pteDoGlobalAg uses per cell; with no planet the limit is 0 and the mask
    // is all zeros.
    const int32_t limit = p ? 2 * p->deflev : 0;
    std::vector<uint8_t> mask(255 * 255);
    for (auto& m : mask) m = kvl::rand() < limit ? 1 : 0;
    return mask;
}

// Writes out a global file that is still open; when none is, this does nothing.
void pte_pof_shutdown() { ptePofClose(nullptr, nullptr); }
