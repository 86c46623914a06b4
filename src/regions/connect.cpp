/*
 * Turns the packed connections data into the region array and writes the same layout back out.
 * connect_load hands a copy of the library's bytes to connect_parse, where a Parser reads them in
 * one forward pass. The result replaces the region array only after the pass has succeeded and the
 * null-space region was found, so damaged data never leaves a half-built array. Failures inside
 * the pass end in data_file_fatal, so the reading code has no error returns. Reader and writer
 * must keep the same field order and the same conditions for optional fields.
 */
#include "regions/connect.h"

#include "platform/bytes.h"
#include "platform/fs.h"
#include "regions/region.h"
#include "resource/mfs.h"
#include "core/data_error.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/names.h"

namespace {

// The fewest bytes a region entry and a structure entry can take.
constexpr size_t kMinRegionBytes = 5 * 3 + 2 + 2 + 2;
// 38 bytes: three int16 fields, 24 for the position, the link count, and two empty texts of 3
// bytes each (length and zero byte).
constexpr size_t kMinStructureBytes = 2 + 2 + 2 + 24 + 2 + 3 + 3;

// Serves one parse. It keeps only views of the bytes and the file name, so both must outlive it.
class Parser {
public:
    Parser(std::span<const uint8_t> bytes, std::string_view file) : r_(bytes), file_(file) {}

    std::vector<RegionRecord> parse(int32_t& nullspace) {
        int16_t n = i16();
        if (n < 0) fail("region count " + std::to_string(n));
        // Checked before anything is allocated: 1000 regions need at least 21000 bytes still
        // unread, or the count is refused.
        if (static_cast<size_t>(n) * kMinRegionBytes > r_.remaining()) fail("truncated");
        // Sized once and never grown, because region() hands out addresses into it and an entry
        // may refer to one that comes later in the file.
        std::vector<RegionRecord> regions(static_cast<size_t>(n));
        regions_ = &regions;
        nullspace = -1;
        for (int i = 0; i < n; ++i) {
            RegionRecord& g = regions[static_cast<size_t>(i)];
            g.item_count = 0;
            g.items = nullptr;
            g.index = static_cast<int16_t>(i);
            g.name = text();
            g.system_name = text();
            g.backdrop_name = text();
            g.sector_name = text();
            g.quadrant_name = text();
            g.flags = 0;
            if (plat::fs_name_equal(g.name, "nulspace")) nullspace = i;
            // The file's byte, not a value that a body's link stored here earlier, decides whether
            // the parent and the three texts follow.
            g.surface = u8();
            g.route_closed = u8();
            if (g.surface != 0) {
                g.parent = region(i16(), "parent region");
                g.body_picture = text();
                // The call is still needed to step past the text; without it the palette name
                // would be read from here.
                text();  // not used
                g.palette_name = text();
            }
            // Base and slot table must be in place before the structures are read, since each one
            // finds its slot by id: base 100 with three slots takes ids 100 to 102.
            g.structure_base = i16();
            int16_t s = i16();
            if (s < 0) fail("structure count " + std::to_string(s));
            if (static_cast<size_t>(s) * kMinStructureBytes > r_.remaining()) fail("truncated");
            g.structure_count = s;
            // The slots must not move after this, as a surface region's body pointer refers
            // straight into them.
            g.structures.resize(static_cast<size_t>(s));
            for (int k = 0; k < s; ++k) read_structure(g);
        }
        return regions;
    }

private:
    [[noreturn]] void fail(const std::string& why) { data_file_fatal(file_, why); }
    // Runs after each read, so a value taken past the end stops the parse before it is used.
    void check() {
        if (!r_.ok()) fail("truncated");
    }
    int16_t i16() { int16_t v = r_.i16(); check(); return v; }
    int32_t i32() { int32_t v = r_.i32(); check(); return v; }
    uint8_t u8() { uint8_t v = r_.u8(); check(); return v; }
    double f64() { double v = r_.f64(); check(); return v; }

    // The stored length leaves out the zero byte, so a text of length 5 takes 2 + 5 + 1 bytes.
    // Interning gives the records a pointer that doesn't depend on the local string.
    const char* text() {
        int16_t n = i16();
        if (n < 0) fail("text length " + std::to_string(n));
        std::string s = r_.fixed_text(static_cast<size_t>(n) + 1);
        check();
        return name_intern(s);
    }

    // The address is valid even for a region not read yet; its fields are filled when its turn
    // comes.
    RegionRecord* region(int16_t index, const char* what) {
        if (index < 0 || index >= static_cast<int>(regions_->size()))
            fail(std::string(what) + " " + std::to_string(index) + " out of range");
        return &(*regions_)[static_cast<size_t>(index)];
    }

    // The id, not the place in the file, picks the slot. Slots whose id doesn't occur keep their
    // default values.
    void read_structure(RegionRecord& g) {
        int16_t id = i16();
        StaticStructure* slot = g.structure_by_id(id);
        if (!slot)
            fail("structure id " + std::to_string(id) + " outside region " + std::to_string(g.index) + "'s table");
        StaticStructure& s = *slot;
        // Starting from a default structure keeps a repeated id from adding its links to those of
        // the earlier entry.
        s = StaticStructure();
        s.id = id;
        s.kind = i16();
        s.pair_number = i16();
        s.position.x = f64();
        s.position.y = f64();
        s.position.z = f64();
        s.link_count = i16();
        if (s.link_count < 0) fail("link count " + std::to_string(s.link_count));
        if (static_cast<size_t>(s.link_count) * 2 > r_.remaining()) fail("truncated");
        for (int i = 0; i < s.link_count; ++i) s.links.push_back(region(i16(), "linked region"));
        s.name = text();
        s.link_name = text();
        if (s.kind >= 1 && s.kind <= 3) {
            // The first link of a body leads to its surface region, which gets a pointer back and
            // surface value 7, 5 or 6 for kinds 1, 2 and 3. The leading 0 only lets the kind serve
            // as the index.
            if (!s.links.empty()) {
                s.links[0]->body = &s;
                static const uint8_t kSurface[] = {0, 7, 5, 6};
                s.links[0]->surface = kSurface[s.kind];
            }
            s.day_length = i32();
            s.body_byte = u8();
            s.inner_zone = i16();
            s.outer_zone = i16();
            s.effect_scale = i16();
            s.day_text = text();
        } else if (s.kind == kStructureZone) {
            s.inner_zone = i16();
            s.outer_zone = i16();
            s.effect_scale = i16();
        }
    }

    plat::ByteReader r_;
    std::string_view file_;
    std::vector<RegionRecord>* regions_ = nullptr;
};

// Counterpart of Parser::text: an empty string still takes three bytes.
void write_text(plat::ByteWriter& w, const std::string& s) {
    w.i16(static_cast<int32_t>(s.size()));
    w.bytes(s.data(), s.size());
    w.u8(0);
}

}  // namespace

void connect_parse(std::span<const uint8_t> bytes, std::string_view file) {
    int32_t nullspace = -1;
    std::vector<RegionRecord> regions = Parser(bytes, file).parse(nullspace);
    if (nullspace < 0) {
        game_log_printf("NULLSPACE region not found\n");
        throw GameExit("NULLSPACE region not found\n", 1);
    }
    // Moving the vector keeps its storage, so the pointers between records stay valid.
    region_array() = std::move(regions);
    nullspace_index_set(nullspace);
}

void connect_load(int library, std::string_view path) {
    std::string name(path);
    game_log_printf("Loading %s\n", name.c_str());
    const uint8_t* data = MFSload(library, name.c_str());
    if (!data) data_file_fatal(name);
    ResourceEntry* e = MFSstat(library, name.c_str());
    std::vector<uint8_t> copy(data, data + e->size);
    connect_parse(copy, name);
}

std::vector<uint8_t> connect_file_write(const std::vector<RegionDesc>& regions) {
    plat::ByteWriter w;
    w.i16(static_cast<int32_t>(regions.size()));
    for (const auto& g : regions) {
        for (const std::string* t : {&g.name, &g.system_name, &g.backdrop_name, &g.sector_name, &g.quadrant_name})
            write_text(w, *t);
        w.u8(g.surface);
        w.u8(g.route_closed);
        if (g.surface != 0) {
            w.i16(g.parent);
            write_text(w, g.body_picture);
            // Fills the text that the parser reads and drops, so this value doesn't come back from
            // a parse.
            write_text(w, g.surface_text);
            write_text(w, g.palette_name);
        }
        w.i16(g.structure_base);
        // A count given explicitly is written as it stands, even if it differs from the number of
        // entries that follow.
        w.i16(g.structure_count ? *g.structure_count : static_cast<int32_t>(g.structures.size()));
        for (const auto& s : g.structures) {
            w.i16(s.id);
            w.i16(s.kind);
            w.i16(s.pair_number);
            w.f64(s.position.x);
            w.f64(s.position.y);
            w.f64(s.position.z);
            w.i16(static_cast<int32_t>(s.links.size()));
            for (int16_t l : s.links) w.i16(l);
            write_text(w, s.name);
            write_text(w, s.link_name);
            // Has to match the branches of read_structure, or all later fields would be read out
            // of step.
            if (s.kind >= 1 && s.kind <= 3) {
                w.i32(s.day_length);
                w.u8(s.body_byte);
                w.i16(s.inner_zone);
                w.i16(s.outer_zone);
                w.i16(s.effect_scale);
                write_text(w, s.day_text);
            } else if (s.kind == kStructureZone) {
                w.i16(s.inner_zone);
                w.i16(s.outer_zone);
                w.i16(s.effect_scale);
            }
        }
    }
    return std::move(w.data());
}
