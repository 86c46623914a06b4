// AutoGen object files: header and records field by field, the per-map chains and the two
// generators.
#include "terrain/ptepof.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/bytes.h"
#include "platform/file_open.h"
#include "platform/fs.h"
#include "terrain/pte_host.h"
#include "core/random.h"
#include "terrain/pte.h"
#include "terrain/ptemap.h"
#include "terrain/ptetext.h"
#include "terrain/ptewindow.h"

namespace {

struct GlobalAg {
    std::FILE* file = nullptr;
    PofHeader header;
    int32_t next_id = 0;
};

GlobalAg& global_ag() {
    static GlobalAg g;
    return g;
}

bool write_at(std::FILE* f, int64_t position, const void* data, size_t n) {
    return std::fseek(f, static_cast<long>(position), SEEK_SET) == 0 && std::fwrite(data, 1, n, f) == n;
}

bool write_header(std::FILE* f, const PofHeader& h) {
    const std::vector<uint8_t> bytes = pte_pof_header_bytes(h);
    return write_at(f, 0, bytes.data(), bytes.size()) && std::fflush(f) == 0;
}

std::string with_extension(const std::string& name) {
    std::string lower = name;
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
    o.x = (column << kPteCellShift) + 0x40000;
    o.y = (row << kPteCellShift) + 0x40000;
    o.z = kPofObjectHeight;
    return o;
}

}  // namespace

std::vector<uint8_t> pte_pof_header_bytes(const PofHeader& h) {
    plat::ByteWriter w;
    w.u32(h.magic);
    w.i32(h.version);
    w.i32(h.closed);
    w.i32(h.next_id);
    w.fixed_text(h.name, 9);
    w.bytes(h.reserved.data(), h.reserved.size());
    for (int i = 0; i < kPofFileMaps; ++i) w.i64(h.first[i]);
    for (int i = 0; i < kPofFileMaps; ++i) w.i64(h.last[i]);
    return std::move(w.data());
}

bool pte_parse_pof_header(const uint8_t* data, size_t size, PofHeader& out, std::string& error) {
    if (size < kPofHeaderBytes) {
        error = "shorter than its header";
        return false;
    }
    PofHeader h;
    h.magic = plat::le32(data);
    h.version = static_cast<int32_t>(plat::le32(data + 4));
    h.closed = static_cast<int32_t>(plat::le32(data + 8));
    h.next_id = static_cast<int32_t>(plat::le32(data + 12));
    h.name.assign(reinterpret_cast<const char*>(data + 16), strnlen(reinterpret_cast<const char*>(data + 16), 8));
    std::memcpy(h.reserved.data(), data + 25, h.reserved.size());
    for (int i = 0; i < kPofFileMaps; ++i) {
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
    std::copy(w.data().begin(), w.data().end(), out.begin());
    return out;
}

PofRecord pte_parse_pof_record(const uint8_t* d) {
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

namespace {

// Opens the planet's file through the one opener: only a plain file (or a link to one), never
// waiting on a pipe; what is refused is named with its reason (standard error and the game log)
// and the reason kept in why.
std::FILE* open_pof(const std::string& name, unsigned flags, std::string* why) {
    const auto native = (flags & plat::open_create) ? plat::fs_resolve_for_create(name) : plat::fs_resolve(name);
    std::string reason;
    plat::FileOpen opened = plat::FileOpen::missing;
    std::FILE* f = native ? plat::file_fopen(*native, flags | plat::open_plain, &reason, &opened) : nullptr;
    if (f) return f;
    if (!native) reason = (flags & plat::open_create) ? "its folder does not exist" : plat::kNoSuchFile;
    // A planet with no file yet is no fault of the file system: only the log says so.
    if (opened != plat::FileOpen::missing || (flags & plat::open_create)) plat::file_refusal_report(native.value_or(name), reason);
    if (why) *why = reason;
    return nullptr;
}

// Creates the file with a fresh open header; null (the reason in why) when it cannot be created
// or written.
std::FILE* create_pof(const char* planet, PofHeader& header, std::string* why) {
    std::FILE* f = open_pof(pte_pof_path(planet ? planet : ""),
                            plat::open_read | plat::open_write | plat::open_create | plat::open_truncate, why);
    if (!f) return nullptr;
    header.magic = kPofMagic;
    header.version = kPofVersion;
    header.closed = 0;
    header.name = std::string(planet ? planet : "").substr(0, 8);
    header.first.fill(0);
    header.last.fill(0);
    if (!write_header(f, header)) {
        if (why) *why = std::string("its header could not be written (") + std::strerror(errno) + ")";
        std::fclose(f);
        return nullptr;
    }
    return f;
}

}  // namespace

std::FILE* ptePofCreateFile(const char* planet, PofHeader& header) {
    std::string why;
    std::FILE* f = create_pof(planet, header, &why);
    if (!f) pteFatalError("ptePofCreateFile(): file open error: " + pte_pof_path(planet ? planet : "") + ": " + why);
    return f;
}

std::FILE* ptePofOpenFile(const char* planet, PofHeader& header, std::string* why) {
    const std::string path = pte_pof_path(planet ? planet : "");
    std::FILE* f = open_pof(path, plat::open_read | plat::open_write, why);
    if (!f) return nullptr;
    uint8_t bytes[kPofHeaderBytes];
    const size_t got = std::fread(bytes, 1, sizeof bytes, f);
    PofHeader h;
    std::string error;
    if (!pte_parse_pof_header(bytes, got, h, error)) {
        std::fclose(f);
        pteFatalError("ptePofOpenFile(): " + path + " is " + error);
    }
    if (h.closed != 1) {
        std::fclose(f);
        if (why) *why = "it was not closed properly";
        return nullptr;
    }
    if (h.version != kPofVersion) {
        std::fclose(f);
        pteFatalError("ptePofOpenFile(): Invalid .POF version " + std::to_string(h.version) + " of " + path +
                      ", probably old or corrupted file");
    }
    h.closed = 0;
    header = h;
    if (!write_header(f, header)) {
        if (why) *why = std::string("its header could not be written (") + std::strerror(errno) + ")";
        std::fclose(f);
        return nullptr;
    }
    return f;
}

void ptePofClose(std::FILE* file, PofHeader* header) {
    if (!file && !header) {
        GlobalAg& g = global_ag();
        if (!g.file) return;
        file = g.file;
        header = &g.header;
        g.file = nullptr;
    }
    if (!file) return;
    if (header) {
        header->closed = 1;
        write_header(file, *header);
    }
    std::fclose(file);
}

bool ptePofReadRecord(std::FILE* file, int64_t position, PofRecord& record) {
    uint8_t bytes[kPofRecordBytes];
    if (std::fseek(file, static_cast<long>(position), SEEK_SET) != 0 || std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes)
        return false;
    record = pte_parse_pof_record(bytes);
    return true;
}

bool ptePofWriteRecord(std::FILE* file, int64_t position, const PofRecord& record) {
    const auto bytes = pte_pof_record_bytes(record);
    return write_at(file, position, bytes.data(), bytes.size());
}

bool ptePofAppendObject(const pteObject& object, int map, std::FILE* file, PofHeader& header) {
    if (map < 0 || map >= kPofMaps) return false;
    PofRecord r;
    r.x = object.x;
    r.y = object.y;
    r.type_id = object.desc ? object.desc->type_id : 0;
    r.id = object.id;
    r.previous = static_cast<uint32_t>(header.last[map]);
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    const long position = std::ftell(file);
    if (position < 0 || !ptePofWriteRecord(file, position, r)) return false;
    if (header.last[map] != 0) {
        PofRecord before;
        if (!ptePofReadRecord(file, header.last[map], before)) return false;
        before.next = static_cast<uint32_t>(position);
        if (!ptePofWriteRecord(file, header.last[map], before)) return false;
    } else {
        header.first[map] = position;
    }
    header.last[map] = position;
    return std::fflush(file) == 0;
}

int pteRandom(int n) { return static_cast<int>(kvl::rand() / 32767.0 * n); }

int32_t pteAutoGenObj(const char* planet, const char* type, int map, int count, int x, int y) {
    if (map < 0 || map >= kPofMaps) {
        ag_log("invalid mapnum");
        return 0;
    }
    const ObjectDescriptor* desc = pteFindObjectDesc(type ? type : "");
    if (!desc) {
        ag_log("invalid object");
        return 0;
    }
    if (!pteLookupPhysicalPlanet(planet ? planet : "")) {
        ag_log("invalid planet");
        return 0;
    }
    GlobalAg& g = global_ag();
    PofHeader own;
    std::FILE* file = nullptr;
    PofHeader* header = nullptr;
    if (g.file && g.header.name == std::string(planet).substr(0, 8)) {
        file = g.file;
        header = &g.header;
    } else {
        std::string why;
        file = ptePofOpenFile(planet, own, &why);
        if (!file) {
            ag_log(("cannot open .pof " + pte_pof_path(planet) + ": " + why).c_str());
            return 0;
        }
        header = &own;
    }
    if (count == 0) count = pteRandom(10);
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
            cx = x + pteRandom(5);
            cy = y + pteRandom(5);
        } else {
            cx = pteRandom(255);
            cy = pteRandom(255);
        }
        const pteObject o = make_object(*desc, header->next_id++, cx, cy);
        pte_call_place_object(*desc, o.x, o.y, o.z);
        ok = ptePofAppendObject(o, map, file, *header);
        if (ok) pteLogString(format("Inserting POF object %s into map %d at %d,%d ID:%d\n", desc->type.c_str(), map, cx, cy, o.id));
    }
    if (!ok) pteLogString("$AG$: pteAutoGenObj(): cannot write .pof " + pte_pof_path(planet) + "\n");
    if (header == &own) ptePofClose(file, header);
    return ok ? header->next_id : 0;
}

void pteDoGlobalAg(const PhysicalPlanet& planet) {
    GlobalAg& g = global_ag();
    ptePofClose(nullptr, nullptr);
    g.header = PofHeader{};
    std::string why;
    g.file = create_pof(planet.name.c_str(), g.header, &why);
    if (!g.file)
        pteFatalError("pteDoGlobalAg(): Cannot run AutoGen, pof file open error: " + pte_pof_path(planet.name) + ": " + why);
    kvl::srand(static_cast<uint32_t>(planet.seed));
    g.header.next_id = kPofGlobalFirstId;
    const std::string rule(51, '-');
    pteLogString(rule + "\n");
    pteLogString(format("Doing Global Planetary AutoGen for: %s\n", planet.name.c_str()));
    pteLogString(rule + "\n");
    const auto& compound = pte_config().class_lists[kPteCompound];
    const auto& fleet = pte_config().class_lists[kPteNfleet];
    const ObjectDescriptor* choice = nullptr;
    int placed = 0;
    for (int map = 0; map < kPofMaps; ++map)
        for (int row = 5; row <= 248; ++row)
            for (int col = 5; col <= 248; ++col) {
                if (compound.empty() || kvl::rand() >= planet.deflev) continue;
                if (placed % 4 == 3) {
                    if (!fleet.empty()) choice = fleet[static_cast<size_t>(pteRandom(static_cast<int>(fleet.size()) - 1))];
                } else {
                    choice = compound[static_cast<size_t>(pteRandom(static_cast<int>(compound.size()) - 1))];
                }
                ++placed;
                ObjectDescriptor desc = *choice;
                if (desc.extents[6] == 0) {
                    int32_t extents[9];
                    if (pte_call_object_extents(desc.type, extents)) std::copy(extents, extents + 9, desc.extents.begin());
                }
                pteObject o = make_object(*choice, g.header.next_id++, col, row);
                pte_call_place_object(desc, o.x, o.y, o.z);
                if (!ptePofAppendObject(o, map, g.file, g.header))
                    pteFatalError("pteDoGlobalAg(): cannot write " + pte_pof_path(planet.name));
                pteLogString(format("$AG$   Inserting POF object %s into map %d at %d,%d ID:%d\n", desc.type.c_str(), map, col, row, o.id));
            }
    g.next_id = g.header.next_id;
    ptePofClose(nullptr, nullptr);
}

int32_t pte_global_ag_next_id() { return global_ag().next_id; }

std::vector<uint8_t> pteRandomObjectMask(uint32_t seed) {
    kvl::srand(seed);
    const PhysicalPlanet* p = pte_map_planet();
    const int32_t limit = p ? 2 * p->deflev : 0;
    std::vector<uint8_t> mask(255 * 255);
    for (auto& m : mask) m = kvl::rand() < limit ? 1 : 0;
    return mask;
}

void pte_pof_shutdown() { ptePofClose(nullptr, nullptr); }
