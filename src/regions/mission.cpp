/*
 * Writes, parses and loads the two scenario files. The writers lay out zeroed offsets, append the
 * sections and patch in where they start; the parsers follow those offsets through a Cursor, which
 * throws on the first bad value. The loaders fetch the bytes from the resource library and pass
 * them to a parser, whose results go to the region records, the event queue, the timeline or the
 * string table kept here. Regions must be in place before mission_world_parse, which attaches
 * generators and debris to them by index.
 */
#include "regions/mission.h"

#include <cstring>
#include <memory>

#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/options.h"
#include "platform/bytes.h"
#include "player/player.h"
#include "regions/events.h"
#include "regions/region.h"
#include "regions/timeline.h"
#include "resource/mfs.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/objects.h"

namespace {

// Three int32 offsets: wing groups at 0, timed events at 4, the timeline at 8. One int32 per
// region follows, so the craft offset of region 3 sits at 12 + 4 * 3 = 24.
constexpr size_t kHeaderFixed = 12;
// Two int32, four 16-bit values, three spare bytes, the mask byte and a 16-bit chance: 8 + 8 + 3 +
// 1 + 2 = 22. The region is left out, as the group gives it.
constexpr size_t kWingRecordSize = 22;
constexpr size_t kDebrisItemSize = 12;
constexpr size_t kTextEntrySize = 20;

[[noreturn]] void mission_fatal(const char* key, std::string_view file, const std::string& why) {
    std::string text = std::string(text_lookup(key)) + " " + std::string(file);
    if (!why.empty()) text += ": " + why;
    game_log_printf("%s\n", text.c_str());
    throw GameExit(text + "\n", 1);
}

// A cursor over a mission file that takes the fatal path (key) as soon as a read runs past the
// end or a check fails.
struct Cursor {
    plat::ByteReader r;
    std::string_view file;
    const char* key;

    // Tests the reader's own state as well as the condition, which is why the typed reads below
    // can pass true: a read past the end shows up in r.ok().
    void need(bool ok, const std::string& why) {
        if (!ok || !r.ok()) mission_fatal(key, file, why);
    }
    void seek(int32_t offset, const char* what) {
        // The sign is tested before the cast, since a negative offset would turn into a huge
        // size_t.
        need(offset >= 0 && r.seek(static_cast<size_t>(offset)), std::string("the ") + what + " offset " +
                                                                       std::to_string(offset) + " lies outside the file");
    }
    int16_t i16() { int16_t v = r.i16(); need(true, "cut short"); return v; }
    uint16_t u16() { uint16_t v = r.u16(); need(true, "cut short"); return v; }
    int32_t i32() { int32_t v = r.i32(); need(true, "cut short"); return v; }
    uint8_t u8() { uint8_t v = r.u8(); need(true, "cut short"); return v; }
    // A counted text: int16 length L, then L + 1 bytes; L = 0 is no text and one byte.
    std::string text() {
        const int16_t n = i16();
        need(n >= 0, "a text of negative length");
        // The closing byte is taken even for length 0, so the cursor lands on the next field: "AB"
        // is a 2 followed by three bytes.
        const uint8_t* p = r.take(static_cast<uint64_t>(n) + 1);
        need(p != nullptr, "cut short");
        // strnlen ends the text at a zero byte inside the counted length, so the result may be
        // shorter than n.
        return n == 0 ? std::string() : std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), static_cast<size_t>(n)));
    }
    // A count that must be at least 0 and leave room for count records of size bytes each.
    size_t count(int32_t n, size_t size, const char* what) {
        // The product is taken in 64 bits, and the check comes before the callers allocate, so a
        // damaged count can't ask for more records than the file could hold. Three generators need
        // 3 * 22 = 66 bytes left.
        need(n >= 0 && static_cast<uint64_t>(n) * size <= r.remaining(), std::string("bad ") + what + " count " + std::to_string(n));
        return static_cast<size_t>(n);
    }
};

Cursor cursor(std::span<const uint8_t> bytes, std::string_view file, const char* key) {
    return Cursor{plat::ByteReader(bytes), file, key};
}

void text_write(plat::ByteWriter& w, const std::string& s) {
    // The length field is an int16, so a longer text is cut to 32767 bytes.
    const size_t n = std::min<size_t>(s.size(), 32767);
    w.i16(static_cast<int32_t>(n));
    if (n == 0) {
        w.u8(0);
        return;
    }
    w.bytes(s.data(), n);
    w.u8(0);
}

}  // namespace

// ---- Writers ----

std::vector<uint8_t> mission_file_write(const MissionDesc& m) {
    plat::ByteWriter w;
    // The larger of the two, so that the craft offsets patched at the end have a slot even when
    // region_count is smaller than the craft list.
    const int regions = std::max<int>(m.region_count, static_cast<int>(m.craft.size()));
    // The zeros matter: a region without craft keeps offset 0, which region_craft_parse takes as
    // nothing to create. With two regions the header is 20 bytes and the wing section starts at
    // 20.
    w.zeros(kHeaderFixed + 4 * static_cast<size_t>(regions));
    w.patch_u32(0, static_cast<uint32_t>(w.data().size()));
    w.i16(static_cast<int32_t>(m.wings.size()));
    for (const MissionWingGroup& g : m.wings) {
        w.i16(g.region);
        w.i16(static_cast<int32_t>(g.generators.size()));
        for (const WingGenerator& x : g.generators) {
            w.i32(x.period);
            w.i32(x.second);
            w.u16(x.chance);
            w.i16(x.race_code);
            w.i16(x.caste_code);
            w.i16(x.class_position);
            w.bytes(x.spare, 3);
            w.u8(x.intruder_mask);
            w.u16(x.intruder_chance);
        }
    }
    // Debris has no offset in the header. It starts where the last wing group ends and runs to the
    // -1 below, so the two sections must stay adjacent and structure ids must not be negative.
    for (const MissionDebris& d : m.debris) {
        w.i16(d.structure_id);
        w.i16(d.region);
        w.i16(static_cast<int32_t>(d.items.size()));
        for (const DebrisItem& i : d.items) {
            w.u16(i.probability);
            w.i16(i.race);
            w.i16(i.caste);
            w.i16(i.class_id);
            w.i32(i.value);
        }
    }
    w.i16(-1);
    w.patch_u32(4, static_cast<uint32_t>(w.data().size()));
    w.i16(static_cast<int32_t>(m.events.size()));
    for (const MissionTimedEvents& e : m.events) {
        w.i16(e.number);
        w.i16(static_cast<int32_t>(e.times.size()));
        for (auto [due, period] : e.times) {
            w.i32(due);
            w.i32(period);
        }
    }
    w.patch_u32(8, static_cast<uint32_t>(w.data().size()));
    w.i32(static_cast<int32_t>(m.timeline.size()));
    for (const AcmTimelineEntry& t : m.timeline) {
        // The log count is the tenth int32 of the entry, straight before the log numbers, which
        // makes the fixed part 40 bytes.
        for (int32_t v : {t.scenario, t.theatre, t.start_event, t.arrival_event, t.end_event, t.reminder_event,
                          t.start_delay, t.arrival_delay, t.end_delay, static_cast<int32_t>(t.log_texts.size())})
            w.i32(v);
        for (int16_t n : t.log_texts) w.i16(n);
    }
    for (size_t r = 0; r < m.craft.size(); ++r) {
        if (m.craft[r].empty()) continue;
        w.patch_u32(kHeaderFixed + 4 * r, static_cast<uint32_t>(w.data().size()));
        w.i16(static_cast<int32_t>(m.craft[r].size()));
        for (const MissionCraft& c : m.craft[r]) {
            w.i16(c.script_id);
            for (const std::string& t : c.texts) text_write(w, t);
            w.u8(c.shield);
            w.u8(c.hull);
            for (uint8_t l : c.levels) w.u8(l);
            w.u8(c.cloaked);
            w.i16(c.class_kind);
            w.u8(c.race);
            w.u8(c.caste);
            w.u8(c.spare);
            w.i16(static_cast<int32_t>(c.script.size()));
            w.bytes(c.script);
        }
    }
    return std::move(w.data());
}

std::vector<uint8_t> script_text_file_write(const std::vector<std::string>& texts) {
    plat::ByteWriter w;
    w.i32(static_cast<int32_t>(texts.size()));
    w.zeros(kTextEntrySize * texts.size());
    // Entry 0 keeps offset 0. With three texts the table ends at 4 + 3 * 20 = 64, so text 1 starts
    // there and its offset is patched in at 24.
    for (size_t i = 1; i < texts.size(); ++i) {
        w.patch_u32(4 + kTextEntrySize * i, static_cast<uint32_t>(w.data().size()));
        w.u16(0);
        w.bytes(texts[i].data(), texts[i].size());
        w.u8(0);
    }
    return std::move(w.data());
}

// ---- Readers ----

int region_craft_parse(std::span<const uint8_t> bytes, std::string_view file, RegionRecord& region) {
    Cursor c = cursor(bytes, file, "SCRIPT_BAD_MISSION");
    const size_t slot = kHeaderFixed + 4 * static_cast<size_t>(region.index);
    c.need(region.index >= 0 && bytes.size() >= slot + 4, "no entry for region " + std::to_string(region.index));
    c.seek(static_cast<int32_t>(slot), "region");
    const int32_t offset = c.i32();
    if (offset == 0) return 0;
    c.seek(offset, "craft section");
    const int16_t count = c.i16();
    c.need(count >= 0, "bad craft count " + std::to_string(count));
    int created = 0;
    for (int16_t i = 0; i < count; ++i) {
        MissionCraft m;
        m.script_id = c.i16();
        for (std::string& t : m.texts) t = c.text();
        m.shield = c.u8();
        m.hull = c.u8();
        for (uint8_t& l : m.levels) l = c.u8();
        m.cloaked = c.u8();
        m.class_kind = c.i16();
        m.race = c.u8();
        m.caste = c.u8();
        m.spare = c.u8();
        const int16_t length = c.i16();
        c.need(length >= 0, "a script of negative length");
        const uint8_t* script = c.r.take(static_cast<uint64_t>(length));
        c.need(script != nullptr, "cut short");
        c.need(m.script_id >= 2048 && m.script_id <= 4095, "craft script id " + std::to_string(m.script_id) +
                                                                " lies outside 2048..4095");
        c.need(m.class_kind > 0 && m.class_kind < objects_kind_count(),
               "craft " + std::to_string(m.script_id) + " has no object kind " + std::to_string(m.class_kind));
        // The whole record has been read by now, so skipping a craft leaves the cursor at the next
        // one. The list is searched afresh for each record, so an id repeated within the file
        // gives one craft.
        bool present = false;
        for (RegionObject* o = region.objects; o; o = o->next)
            if (const DynamicObject* d = o->as_dynamic(); d && d->script_id == m.script_id) present = true;
        if (present) continue;
        auto* obj = new DynamicObject();
        dynamic_init(obj, &region, m.class_kind, nullptr, false);
        obj->race = m.race;
        obj->caste = m.caste;
        obj->script_id = m.script_id;
        obj->script_group = 0;
        for (size_t t = 0; t < m.texts.size(); ++t) obj->names[t] = m.texts[t];
        obj->script.assign(script, script + length);
        // The file leaves the closing byte out, so it is added here; script_length keeps the
        // length without it.
        obj->script.push_back(0xC3);
        obj->script_length = length;
        // The percentage is taken of the maximum the object has after dynamic_init, so this must
        // stay below that call. A maximum of 250 at 60 per cent gives 150.
        obj->shield = static_cast<int32_t>(int64_t{obj->shield_max} * m.shield / 100);
        obj->hull = static_cast<int32_t>(int64_t{obj->hull_max} * m.hull / 100);
        for (size_t l = 0; l < m.levels.size(); ++l) obj->system_level[l] = m.levels[l];
        obj->cloak_mode = m.cloaked ? 1 : 0;
        region_object_insert(region, obj, nullptr);
        // A craft marked cloaked is already cloaked when the region comes up: no fade, no effect.
        if (m.cloaked) obj->cloak_set();
        ++created;
    }
    return created;
}

// Installs each array as soon as it is read. There is no rollback: a fatal error later on leaves
// the earlier regions and structures with their new data.
void mission_world_parse(std::span<const uint8_t> bytes, std::string_view file) {
    Cursor c = cursor(bytes, file, "SCRIPT_BAD_ACM");
    c.need(bytes.size() >= kHeaderFixed, "no header");
    const int32_t wings_at = c.i32();
    const int32_t events_at = c.i32();
    c.seek(wings_at, "wing generator");
    const int16_t groups = c.i16();
    c.need(groups >= 0, "bad wing group count");
    for (int16_t g = 0; g < groups; ++g) {
        const int16_t index = c.i16();
        RegionRecord* region = region_at(index);
        c.need(region != nullptr, "wing generators for region " + std::to_string(index));
        const size_t k = c.count(c.i16(), kWingRecordSize, "wing generator");
        // Owned by the unique_ptr until the last read is through: if one fails, the exception
        // frees the new array and the region keeps its old one. A group of no generators gives
        // null and count 0, which clears the region.
        std::unique_ptr<WingGenerator[]> list(k ? new WingGenerator[k] : nullptr);
        for (size_t i = 0; i < k; ++i) {
            WingGenerator& x = list[i];
            x.period = c.i32();
            x.second = c.i32();
            x.chance = c.u16();
            x.region = index;
            x.race_code = c.i16();
            x.caste_code = c.i16();
            x.class_position = c.i16();
            for (uint8_t& s : x.spare) s = c.u8();
            x.intruder_mask = c.u8();
            x.intruder_chance = c.u16();
        }
        // Replaces rather than appends, so with two groups for one region the later one stands.
        delete[] region->generators;
        region->generators = list.release();
        region->generator_count = static_cast<int16_t>(k);
    }
    // Continues right behind the wing groups, without a seek. A negative id ends the list and has
    // no region or count after it.
    for (;;) {
        const int16_t id = c.i16();
        if (id < 0) break;
        const int16_t index = c.i16();
        const int16_t n = c.i16();
        RegionRecord* region = region_at(index);
        c.need(region != nullptr, "debris for region " + std::to_string(index));
        // Ids count from the region's structure_base, the vector from 0: with a base of 100, id
        // 103 is slot 3. The vector's size is checked besides the count, as the slot indexes the
        // vector.
        const int slot = id - region->structure_base;
        c.need(slot >= 0 && slot < region->structure_count && slot < static_cast<int>(region->structures.size()),
               "debris for structure " + std::to_string(id) + " of " + (region->name ? region->name : ""));
        const size_t count = c.count(n, kDebrisItemSize, "debris item");
        StaticStructure& s = region->structures[static_cast<size_t>(slot)];
        game_log_above(1, "Debris %d,%d,%d,%s\n", index, id, n, s.name ? s.name : "");
        std::unique_ptr<DebrisItem[]> items(count ? new DebrisItem[count] : nullptr);
        for (size_t i = 0; i < count; ++i) {
            DebrisItem& d = items[i];
            d.probability = c.u16();
            d.race = c.i16();
            d.caste = c.i16();
            d.class_id = c.i16();
            d.value = c.i32();
            game_log_above(1, "Debris %d,%d,%d,%d,%d,%d,%d\n", index, id, static_cast<int>(i), d.value, d.race, d.caste, d.class_id);
        }
        delete[] s.debris;
        s.debris = items.release();
        s.debris_count = static_cast<int16_t>(count);
    }
    c.seek(events_at, "timed event");
    const int16_t event_groups = c.i16();
    c.need(event_groups >= 0, "bad timed event group count");
    for (int16_t g = 0; g < event_groups; ++g) {
        const int16_t number = c.i16();
        const size_t n = c.count(c.i16(), 8, "timed event");
        for (size_t i = 0; i < n; ++i) {
            const int32_t due = c.i32();
            const int32_t period = c.i32();
            // Period 0 picks the one-off kind, other values the cyclic one. Unlike the arrays
            // above, earlier events are not removed first, so a second parse calls event_add for
            // them again.
            event_add(period != 0 ? kEventCyclic : kEventOneOff, nullptr, due, event_queue, period, number, 0);
        }
    }
}

std::vector<AcmTimelineEntry> acm_timeline_parse(std::span<const uint8_t> bytes, std::string_view file) {
    Cursor c = cursor(bytes, file, "SCRIPT_BAD_ACM");
    c.need(bytes.size() >= kHeaderFixed, "no header");
    c.seek(8, "timeline");
    c.seek(c.i32(), "timeline");
    // 40 is the fixed part alone, so this check is a lower bound; the log numbers behind each
    // entry get their own.
    const size_t count = c.count(c.i32(), 40, "timeline entry");
    std::vector<AcmTimelineEntry> out(count);
    for (AcmTimelineEntry& t : out) {
        for (int32_t* v : {&t.scenario, &t.theatre, &t.start_event, &t.arrival_event, &t.end_event, &t.reminder_event,
                           &t.start_delay, &t.arrival_delay, &t.end_delay})
            *v = c.i32();
        const size_t logs = c.count(c.i32(), 2, "HQ log line");
        t.log_texts.resize(logs);
        for (int16_t& n : t.log_texts) n = c.i16();
    }
    return out;
}

std::vector<std::string> script_strings_parse(std::span<const uint8_t> bytes, std::string_view file) {
    Cursor c = cursor(bytes, file, "SCRIPT_BAD_ACM");
    const int32_t n = c.i32();
    c.need(n >= 0 && static_cast<uint64_t>(n) * kTextEntrySize <= c.r.remaining(), "bad entry count " + std::to_string(n));
    std::vector<std::string> out(static_cast<size_t>(n));
    for (int32_t i = 1; i < n; ++i) {
        c.seek(static_cast<int32_t>(4 + kTextEntrySize * static_cast<size_t>(i)), "entry");
        const int32_t at = c.i32();
        if (at == 0) continue;
        // Leaves room for the two bytes in front, which are stepped over unread, and at least one
        // byte of text, the terminator of an empty one.
        c.need(at > 0 && static_cast<uint64_t>(at) + 2 < bytes.size(),
               "text " + std::to_string(i) + " at " + std::to_string(at) + " lies outside the file");
        const char* text = reinterpret_cast<const char*>(bytes.data()) + at + 2;
        const size_t room = bytes.size() - static_cast<size_t>(at) - 2;
        const size_t len = strnlen(text, room);
        // strnlen returns room when it finds no zero byte. In a file of 70 bytes with a text at
        // 64, room is 4, so at most three characters and their zero fit.
        c.need(len < room, "text " + std::to_string(i) + " has no end");
        out[static_cast<size_t>(i)].assign(text, len);
    }
    return out;
}

// ---- Loaders ----

namespace {

std::vector<std::string> g_strings;
// Tells a table that was loaded and is empty from one not loaded yet, which the size of g_strings
// can't.
bool g_strings_loaded = false;

std::string scenario_name() { return gamer ? gamer->ScenarioFile : std::string(); }

// The whole file from the main library, or the fatal path (key) when it is missing.
std::vector<uint8_t> file_load(const std::string& name, const char* key) {
    const int lib = LibraryHandles[0];
    ResourceEntry* entry = MFSstat(lib, name.c_str());
    const uint8_t* data = entry ? MFSread(lib, entry) : nullptr;
    if (!data) mission_fatal(key, name, "");
    return std::vector<uint8_t>(data, data + entry->size);
}

}  // namespace

std::string mission_file_name() {
    const std::string s = scenario_name();
    return s.empty() ? s : s + ".MIS";
}

std::string script_text_file_name() {
    const std::string s = scenario_name();
    return s.empty() ? s : s + ".DAT";
}

// Can be called again for a region that is up: craft still in its list are skipped by script id,
// and those gone from it are created anew.
void region_craft_load(RegionRecord* region) {
    const std::string name = mission_file_name();
    if (!region || name.empty()) return;
    const auto bytes = file_load(name, "SCRIPT_BAD_MISSION");
    const int n = region_craft_parse(bytes, name, *region);
    game_log_above(1, "region_craft_load(%s): %d scripted craft\n", region->name ? region->name : "", n);
}

void mission_world_load() {
    const std::string name = mission_file_name();
    if (name.empty()) return;
    const auto bytes = file_load(name, "SCRIPT_BAD_ACM");
    mission_world_parse(bytes, name);
}

void acm_timeline_load() {
    acm_timeline_free();
    const std::string name = mission_file_name();
    if (name.empty()) return;
    const auto bytes = file_load(name, "SCRIPT_BAD_ACM");
    acm_timeline_set(acm_timeline_parse(bytes, name));
}

// Frees what mission_world_parse released into the records. Pointers and counts are cleared
// together, so a second call or a later parse finds null, which delete[] accepts. Queued events
// are left alone.
void mission_world_free() {
    for (RegionRecord& r : region_array()) {
        delete[] r.generators;
        r.generators = nullptr;
        r.generator_count = 0;
        for (StaticStructure& s : r.structures) {
            delete[] s.debris;
            s.debris = nullptr;
            s.debris_count = 0;
        }
    }
}

void script_strings_load() {
    script_strings_free();
    const std::string name = script_text_file_name();
    // Set before the name is checked and the file is read. Without a scenario, script_string then
    // answers from the empty table instead of coming back here for each lookup, and the same holds
    // after a failed load.
    g_strings_loaded = true;
    if (name.empty()) return;
    const auto bytes = file_load(name, "SCRIPT_BAD_ACM");
    g_strings = script_strings_parse(bytes, name);
}

const char* script_string(int n) {
    if (!g_strings_loaded) script_strings_load();
    if (n <= 0 || static_cast<size_t>(n) >= g_strings.size()) return "";
    // Points into g_strings: valid until the table is freed, loaded again or set.
    return g_strings[static_cast<size_t>(n)].c_str();
}

void script_strings_free() {
    g_strings.clear();
    g_strings_loaded = false;
}

// Marking the table as loaded keeps script_string from replacing it with the scenario's file.
void script_strings_set(std::vector<std::string> texts) {
    g_strings = std::move(texts);
    g_strings_loaded = true;
}
