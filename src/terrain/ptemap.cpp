// Terrain map files: the checked reader, the local map, the four-slot section cache, cell object
// lists, extended textures and the writer.
#include "terrain/ptemap.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "platform/bytes.h"
#include "platform/file_open.h"
#include "platform/file_read.h"
#include "platform/fs.h"
#include "terrain/pte.h"
#include "terrain/ptestream.h"
#include "terrain/ptetex.h"

namespace {

// Loads, keeps and saves terrain maps. A load goes from open_map through read_map_file to
// pte_parse_map, which fills a PteMapFile; fill_cells then moves that into the local map or into a
// cached section. Both live in one shared MapState, beside the object switch and the planet, which
// fill_cells consults, so these two must be set before the read they are meant to affect. Saving
// runs the other way: pte_map_bytes turns cells into bytes and pteWritePteFile puts them on disk.
// A refused file or a failed save ends in pteFatalError, after which the code counts on not
// continuing.
struct MapState {
    std::unique_ptr<PteLocalMap> local;
    std::array<std::unique_ptr<GlobalSection>, kPteGlobalSections> sections;
    int next_section = 0;
    bool objects_enabled = false;
    const PhysicalPlanet* planet = nullptr;
};

// A function static is built on the first call, so the state does not depend on the order in which
// other files' globals are initialised.
MapState& maps() {
    static MapState s;
    return s;
}

// The object record's fields in file order; caste and skill only in the 220-byte layout.
template <class F, class O>
void walk_object(F& f, O& o, bool with_caste) {
    // One walk serves both the reader and the writer, so the order of these calls is the file
    // format in both directions. The sizes must add up to the record constants: 32 text bytes, 43
    // four-byte numbers (172) and two four-byte links make 212, and caste and skill make it 220.
    f.text(o.type, 32);
    for (auto& v : o.unknown1) f.num(v);
    for (auto& v : o.axis3) f.num(v);
    f.num(o.unknown2);
    for (auto& v : o.axis1) f.num(v);
    f.num(o.unknown3);
    for (auto& v : o.axis2) f.num(v);
    for (auto& v : o.unknown4) f.num(v);
    f.num(o.x);
    f.num(o.y);
    f.num(o.z);
    for (auto& v : o.unknown5) f.num(v);
    f.num(o.id);
    f.num(o.race);
    if (with_caste) {
        f.num(o.caste);
        f.num(o.skill);
    }
    // No member is handed over for the links, so a stored pointer does not reach the object;
    // fill_cells finds desc again from the type name.
    f.pointer();  // descriptor link
    f.pointer();  // next link
}

template <class F, class E>
void walk_extended(F& f, E& e) {
    // The fields add up to kPteExtendedBytes: 2 for the id, 4 for the link, 4 for the key and 8 x
    // 4 for the corners, 42 in all.
    f.num(e.id);
    f.pointer();  // descriptor link
    f.num(e.key);
    for (auto& v : e.corners) f.num(v);
}

// The version split here must agree with the with_caste argument given to walk_object, or the
// length check in pte_parse_map would count other bytes than are read.
size_t object_bytes(int version) { return version >= 4 ? kPteObjectBytes : kPteOldObjectBytes; }

std::string with_extension(const std::string& name) {
    return name.find(".pte") == std::string::npos ? name + ".pte" : name;
}

// Opens a map: the name on the primary path, then the alternate path, then default.pte on both.
std::vector<uint8_t> open_map(const std::string& name, std::string& path) {
    const PteInstall& in = pte_install();
    const std::string candidates[] = {in.primary + "pte\\" + with_extension(name), in.alternate + "pte\\" + with_extension(name),
                                      in.primary + "pte\\default.pte", in.alternate + "pte\\default.pte"};
    for (const std::string& candidate : candidates) {
        // Set before the attempt, so that messages, also those of the later parse, name the file
        // really used, which may be default.pte and not the map asked for.
        path = candidate;
        std::vector<uint8_t> bytes;
        std::string why;
        const plat::FileRead read = plat::fs_read_plain_file(candidate, plat::kMapFileLimit, bytes, &why);
        // Absence alone leads on to the next candidate; a file that is there but refused stops the
        // search, so default.pte does not hide it.
        if (read == plat::FileRead::missing) continue;
        // A pipe, a device or a huge file in a map's place is named, not waited on or read whole.
        if (read != plat::FileRead::ok) pteFatalError("pteReadPteFile() File open error: " + path + ": " + why);
        return bytes;
    }
    pteFatalError("pteReadPteFile() File open error: " + path);
}

// Reads and checks a map file into file; fatal (naming the file) when it is refused.
void read_map_file(const char* map_name, const char* reader, bool check_magic, PteMapFile& file, std::string& path) {
    const std::vector<uint8_t> bytes = open_map(map_name ? map_name : "", path);
    std::string error;
    // A refused parse can leave file partly filled; the fatal call keeps callers from going on
    // with it.
    if (!pte_parse_map(bytes.data(), bytes.size(), reader, path, check_magic, file, error)) pteFatalError(error);
}

// Fills cells from a file read: the three cell planes, objects (while enabled) and the extended
// list (versions 3..5).
template <class Insert>
void fill_cells(PteMapCells& cells, PteMapFile& file, Insert insert) {
    // Moving replaces the buffers of the map read before, so a height pointer obtained from it
    // earlier is no longer valid.
    cells.heights = std::move(file.heights);
    cells.textures = std::move(file.textures);
    cells.colours = std::move(file.colours);
    // Emptied even while objects are disabled, so that the previous map's objects do not stay on
    // the new terrain.
    for (auto& l : cells.objects) l.clear();
    if (maps().objects_enabled) {
        const PhysicalPlanet* planet = maps().planet;
        for (pteObject& o : file.objects) {
            // The descriptor and race are set on the record before insert copies it. The race
            // stored in the file is overwritten: by the planet's zq_race, or by 0 when no planet
            // is set.
            o.desc = pteFindObjectDesc(o.type.c_str());
            o.race = planet ? planet->zq_race : 0;
            insert(o, o.x >> kPteCellShift, o.y >> kPteCellShift);
        }
    }
    // A version-2 map has no extended textures: the list of the map read before is dropped too.
    cells.extended.clear();
    if (file.header.version >= 3) {
        for (ExtendedTexture& e : file.extended) {
            // The list keeps the descriptor's address, so the descriptor has to stay in place for
            // as long as the record is used.
            e.desc = &pteGetTextureDescriptor(e.id);
            cells.extended.push_back(e);
        }
    }
}

pteObject* insert_into(PteMapCells& cells, const pteObject& record, int column, int row) {
    // Checked before the index is formed: column 256 of row 0 would otherwise give index 256,
    // which is column 0 of row 1.
    if (column < 0 || column >= kPteMapSide || row < 0 || row >= kPteMapSide)
        pteFatalError("pteInsertObject(): cell " + std::to_string(column) + "," + std::to_string(row) + " outside the map");
    pteObject* copy = new (std::nothrow) pteObject(record);
    if (!copy) pteFatalError("pteReadPteFile(): out of memory");
    // The cell's list owns the copy. Growing the list moves the owning pointers and not the
    // objects, so the returned address holds until the object is removed or the list is cleared.
    cells.objects[row * kPteMapSide + column].emplace_back(copy);
    return copy;
}

bool remove_from(PteMapCells& cells, const pteObject* record, int column, int row) {
    if (column < 0 || column >= kPteMapSide || row < 0 || row >= kPteMapSide) return false;
    PteCellList& list = cells.objects[row * kPteMapSide + column];
    // Counts as success, so the callers report nothing for a cell without objects.
    if (list.empty()) return true;  // an empty list is left alone
    for (auto it = list.begin(); it != list.end(); ++it) {
        // Matched by address and not by content: the caller must pass the pointer that the insert
        // returned, and it dangles once the entry is erased.
        if (it->get() == record) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace

void PteMapCells::clear_lists() {
    for (auto& l : objects) l.clear();
    extended.clear();
}

bool pte_parse_map(const uint8_t* data, size_t size, const char* reader, const std::string& file, bool check_magic,
                   PteMapFile& out, std::string& error) {
    const std::string who = std::string(reader) + "(): ";
    const std::string short_file = who + file + " is shorter than its header and counts require";
    plat::ByteReader r(data, size);
    PteMapHeader& h = out.header;
    // The fixed header fields are read only after this check. The comma stores the message and
    // then yields false, the form the refusals below share.
    if (size < kPteMapHeaderBytes) return error = short_file, false;
    h.magic = r.u32();
    h.version = r.i32();
    for (auto& v : h.unknown) v = r.i32();
    h.object_count = r.i32();
    h.name = r.fixed_text(9);
    h.extended_count = r.i32();
    // Both branches consume 1016 bytes, so with the 37 before them the cells start at byte 1053 in
    // each version.
    if (h.version >= 5) {
        h.second_name = r.fixed_text(9);
        r.skip(1007);
    } else {
        h.second_name.clear();
        r.skip(1016);
    }
    if (h.version < 2 || h.version > 5)
        return error = who + "invalid ptefile version " + std::to_string(h.version) + " of " + file + " (2 to 5 are read)", false;
    if (check_magic && h.magic != kPteMapMagic) return error = who + file + " is not a valid .pte file", false;
    // A version 2 file has no extended list, so whatever number stands in that header field is
    // ignored.
    const int64_t extended = h.version >= 3 ? h.extended_count : 0;
    if (h.object_count < 0 || extended < 0)
        return error = who + file + " has a negative object or extended texture count", false;
    // Worked out in 64 bits and compared before the lists are sized, so an absurd count is refused
    // instead of allocated. Each cell takes 4 bytes (height 1, texture 2, colour 1): a version 5
    // map with 3 objects needs 1053 + 262144 + 660 = 263857. Extra bytes at the end are accepted.
    const uint64_t need = kPteMapHeaderBytes + 4ull * kPteMapCells + static_cast<uint64_t>(h.object_count) * object_bytes(h.version) +
                          static_cast<uint64_t>(extended) * kPteExtendedBytes;
    if (need > size) return error = short_file, false;

    const uint8_t* cells = r.take(kPteMapCells);
    out.heights.assign(cells, cells + kPteMapCells);
    out.textures.resize(kPteMapCells);
    for (auto& t : out.textures) t = r.u16();
    cells = r.take(kPteMapCells);
    out.colours.assign(cells, cells + kPteMapCells);

    out.objects.assign(static_cast<size_t>(h.object_count), pteObject{});
    plat::FieldReader fr{r};
    for (size_t i = 0; i < out.objects.size(); ++i) {
        pteObject& o = out.objects[i];
        walk_object(fr, o, h.version >= 4);
        // This range makes x >> 19 and y >> 19 fall in 0..255, which insert_into demands.
        if (o.x < 0 || o.x >= kPteMapUnits || o.y < 0 || o.y >= kPteMapUnits)
            return error = who + "object " + std::to_string(i) + " of " + file + " lies outside the map (x " +
                           std::to_string(o.x) + ", y " + std::to_string(o.y) + ")",
                   false;
    }
    out.extended.assign(static_cast<size_t>(extended), ExtendedTexture{});
    for (auto& e : out.extended) walk_extended(fr, e);
    if (!r.ok()) return error = short_file, false;
    return true;
}

std::vector<uint8_t> pte_map_bytes(const PteMapHeader& header, const uint8_t* heights, const PteMapCells& cells,
                                   int version) {
    // Counted from the lists, since the header's own counts may be out of step with objects
    // inserted or removed after a read.
    size_t objects = 0;
    for (const auto& l : cells.objects) objects += l.size();
    const size_t extended = version >= 3 ? cells.extended.size() : 0;
    plat::ByteWriter w;
    w.u32(header.magic);
    w.i32(version);
    for (int32_t v : header.unknown) w.i32(v);
    w.i32(static_cast<int32_t>(objects));
    w.fixed_text(header.name, 9);
    w.i32(static_cast<int32_t>(extended));
    if (version >= 5) {
        w.fixed_text(header.second_name, 9);
        w.zeros(1007);
    } else {
        w.zeros(1016);
    }
    // The heights come from the caller and not from cells.heights; the pointer must lead to 65536
    // bytes.
    w.bytes(heights, kPteMapCells);
    for (uint16_t t : cells.textures) w.u16(t);
    w.bytes(cells.colours.data(), kPteMapCells);
    plat::FieldWriter fw{w};
    // Objects leave cell by cell, so their file order can differ from that of the file read, while
    // the order within a cell survives.
    for (const auto& l : cells.objects)
        for (const auto& o : l) walk_object(fw, *o, version >= 4);
    if (version >= 3)
        for (const auto& e : cells.extended) walk_extended(fw, e);
    return std::move(w.data());
}

// Takes effect at the next read; lists already filled are left as they are.
void pteSetObjectsEnabled(bool enabled) { maps().objects_enabled = enabled; }
bool pte_objects_enabled() { return maps().objects_enabled; }
// The pointer is kept without ownership, so the planet must outlive the reads that use it or be
// replaced by null first.
void pte_set_map_planet(const PhysicalPlanet* planet) { maps().planet = planet; }
const PhysicalPlanet* pte_map_planet() { return maps().planet; }

PteLocalMap& pte_local_map() {
    MapState& s = maps();
    // Made on demand: after pte_maps_shutdown the next call builds an empty map, and references
    // taken earlier are dead.
    if (!s.local) {
        s.local.reset(new (std::nothrow) PteLocalMap);
        if (!s.local) pteFatalError("pteReadPteFile(): out of memory");
    }
    return *s.local;
}

const uint8_t* pteReadPteFile(const char* map_name) {
    PteMapFile file;
    std::string path;
    read_map_file(map_name, "pteReadPteFile", true, file, path);
    PteLocalMap& local = pte_local_map();
    fill_cells(local, file, [](const pteObject& o, int c, int r) { pteInsertObject(o, c, r); });
    // This is the file's count, also when objects are disabled and the lists stay empty.
    local.object_count = file.header.object_count;
    local.version = file.header.version;
    ++local.change_counter;
    // The pointer is good until the next read replaces the buffer or the maps are shut down.
    return local.heights.data();
}

GlobalSection* pteReadGlobalSection(const char* map_name) {
    MapState& s = maps();
    const std::string name = map_name ? map_name : "";
    // Names are compared as given, so "a" and "a.pte" take two slots. A map that fell back to
    // default.pte is cached under the name asked for. A hit does not move next_section, so a
    // slot's turn does not depend on use.
    for (auto& sec : s.sections)
        if (sec && sec->name == name) return sec.get();
    PteMapFile file;
    std::string path;
    read_map_file(map_name, "pteReadGlobalSection", false, file, path);
    // The section object is reused and not replaced: the fifth different map goes into slot 0, and
    // a pointer handed out for the first one then shows the fifth.
    auto& slot = s.sections[s.next_section];
    if (!slot) {
        slot.reset(new (std::nothrow) GlobalSection);
        if (!slot) pteFatalError("pteReadGlobalSection(): out of memory");
    }
    GlobalSection& sec = *slot;
    sec.version = file.header.version;
    sec.second_name = file.header.version >= 5 ? file.header.second_name : std::string(8, ' ');
    sec.name = name;
    if (!sec.fresh) sec.clear_lists();
    fill_cells(sec, file, [&sec](const pteObject& o, int c, int r) { pteInsertGlobalObject(sec, o, c, r); });
    sec.fresh = false;
    s.next_section = (s.next_section + 1) % kPteGlobalSections;
    return &sec;
}

const GlobalSection* pte_global_section(int slot) {
    // Null stands both for an index outside the slots and for a slot not filled yet.
    return slot >= 0 && slot < kPteGlobalSections ? maps().sections[slot].get() : nullptr;
}

int pteWritePteFile(const PteMapHeader& header, const uint8_t* heights) {
    const PteInstall& in = pte_install();
    PteLocalMap& local = pte_local_map();
    const std::vector<uint8_t> bytes = pte_map_bytes(header, heights, local);
    std::string failures;  // "<file>: <reason>" of each place tried
    for (const std::string& base : {in.primary, in.alternate}) {
        const std::string path = base + "pte\\" + with_extension(header.name);
        const auto native = plat::fs_resolve_for_create(path);
        if (!native) {
            failures += (failures.empty() ? "" : "; ") + path + ": its folder does not exist";
            continue;
        }
        // Written beside the target and renamed over it, so that a failed write leaves no half file.
        // The temporary is only ever a plain file of its own: a link, a folder, a pipe or a device
        // of its name is refused (never written through, never waited on) and named.
        const std::string temp = *native + ".tmp";
        std::string why;
        std::FILE* f = plat::file_fopen(
            temp, plat::open_write | plat::open_create | plat::open_truncate | plat::open_no_follow | plat::open_plain, &why);
        if (!f) {
            plat::file_refusal_report(temp, why);
            failures += (failures.empty() ? "" : "; ") + temp + ": " + why;
            continue;
        }
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // Saved at once, because fclose may change errno.
        const int write_error = written ? 0 : errno;
        // Buffered bytes may reach the disk only here, so a failed close counts as a failed write.
        const bool closed = std::fclose(f) == 0;
        std::error_code ec;
        if (written && closed) std::filesystem::rename(temp, *native, ec);
        if (written && closed && !ec) {
            local.name = header.name;
            return 1;
        }
        // Taken before the remove below reuses ec. EIO stands in when fwrite took every byte but
        // the close failed, since no error number was kept then.
        why = ec ? ec.message() : std::string("it could not be written whole (") + std::strerror(write_error ? write_error : EIO) + ")";
        failures += (failures.empty() ? "" : "; ") + path + ": " + why;
        std::filesystem::remove(temp, ec);
    }
    pteFatalError("pteWritePteFile() File open error: " + failures);
}

pteObject* pteInsertObject(const pteObject& record, int column, int row) {
    return insert_into(pte_local_map(), record, column, row);
}

pteObject* pteInsertGlobalObject(GlobalSection& section, const pteObject& record, int column, int row) {
    return insert_into(section, record, column, row);
}

void pteRemoveObject(const pteObject* record, int column, int row) {
    if (!remove_from(pte_local_map(), record, column, row))
        pteFatalError("pteRemoveObject(): Couldn't find pteObject at " + std::to_string(column) + "," + std::to_string(row) + "\n");
}

void pteRemoveGlobalObject(GlobalSection& section, const pteObject* record, int column, int row) {
    if (!remove_from(section, record, column, row)) std::printf("Couldn't find pteObject at %d,%d\n", column, row);
}

void pte_mark_extended(std::vector<ExtendedTexture>& list, const ExtendedTexture& record) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].key == record.key) {
            list[i] = record;
            return;
        }
        if (i + 1 == list.size()) break;  // the last node: append after it
        if (list[i].key > record.key) {
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), record);
            return;
        }
    }
    list.push_back(record);
}

void pteMarkExtendedTexture(const ExtendedTexture& record) {
    try {
        pte_mark_extended(pte_local_map().extended, record);
    } catch (const std::bad_alloc&) {
        pteFatalError("pteMarkExtendedTexture(): malloc failed");
    }
}

const ExtendedTexture* pteFindExtendedTexture(int column, int row, const std::vector<ExtendedTexture>& list) {
    // The row stride is 255 here but 256 in the cell index: column 3 of row 2 has key 513 and cell
    // index 515. The returned pointer leads into the list and is lost when the list grows.
    const int32_t key = column + row * 255;
    for (const auto& e : list)
        if (e.key == key) return &e;
    return nullptr;
}

void pteSetExtendedTexture(const TextureDescriptor& desc, int column, int row, int u, int v, int n) {
    ExtendedTexture e;
    e.id = static_cast<uint16_t>(desc.id);
    e.desc = &desc;
    e.key = column + row * 255;
    // The far corners are inclusive: u 64, v 0, n 32 gives (64,0), (95,0), (95,31), (64,31).
    e.corners = {u, v, u + n - 1, v, u + n - 1, v + n - 1, u, v + n - 1};
    pteMarkExtendedTexture(e);
}

void pteDumpMap(const uint8_t* map) {
    if (std::FILE* f = plat::fs_fopen("mapdump.dat", "w")) {
        for (int i = 0; i < kPteMapCells; ++i) std::fprintf(f, "%d,", map[i]);
        std::fclose(f);
    }
    pteFatalError("breakpoint");
}

void pte_maps_shutdown() {
    MapState& s = maps();
    // Pointers to the local map, its heights or any section die here. The object switch keeps its
    // value for the next read.
    s.local.reset();
    for (auto& sec : s.sections) sec.reset();
    s.next_section = 0;
    s.planet = nullptr;
}
