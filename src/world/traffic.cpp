/*
 * Fills regions with computer-flown craft described in a text resource. The text is parsed into a
 * table once and kept; placing traffic then walks that table, creates a craft for each entry that
 * names the region, inserts it and gives it its order. The table is shared state that stays until
 * it is reset, including when reading failed. Flying to or orbiting a structure needs that
 * structure's object to exist already, so a region's structures must be set up before its traffic
 * is placed.
 */
#include "world/traffic.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "regions/region.h"
#include "resource/mfs.h"
#include "core/game_log.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/steering_pending.h"

namespace {

// The result is a view into the caller's text. A carriage return counts as space, so lines ending
// in CR LF parse as well.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Empty fields are kept: "a||b" gives three and text without a separator gives one, which the
// field counts in traffic_parse rely on.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    for (;;) {
        const size_t at = s.find(sep);
        out.push_back(trim(s.substr(0, at)));
        if (at == std::string_view::npos) return out;
        s.remove_prefix(at + 1);
    }
}

bool lower_equals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The whole field must be a number: "12x" fails because reading stops before its end, and "inf" is
// read but refused as not finite.
bool parse_double(std::string_view s, double& out) {
    s = trim(s);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// Ids run from 0 to 2047, which fits int16_t; out is untouched on failure.
bool parse_id(std::string_view s, int16_t& out) {
    s = trim(s);
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 0 || v > 2047) return false;
    out = static_cast<int16_t>(v);
    return true;
}

// Returns false so that a caller can report and give up in one statement, with a message such as
// "traffic.txt:7: bad structure id".
bool fail(std::string* error, std::string_view file, int line, const std::string& what) {
    if (error) *error = std::string(file) + ":" + std::to_string(line) + ": " + what;
    return false;
}

}  // namespace

bool traffic_parse(std::string_view text, std::string_view file, std::vector<TrafficCraft>& out,
                   std::string* error) {
    // The first bad line ends the parse, and the entries before it are already in out. Blank and
    // comment lines are counted too, so the number reported matches the file.
    int number = 0;
    while (!text.empty()) {
        ++number;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line = trim(line.substr(0, line.find(';')));
        if (line.empty()) continue;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || !lower_equals(trim(line.substr(0, eq)), "craft"))
            return fail(error, file, number, "expected craft = REGION | MODEL | X, Y, Z | ORDER [| ID]");
        const auto f = split(line.substr(eq + 1), '|');
        if (f.size() < 4 || f.size() > 5)
            return fail(error, file, number, "a craft line has 4 or 5 fields");
        TrafficCraft c;
        c.line = number;
        c.region = std::string(f[0]);
        c.model = std::string(f[1]);
        if (c.region.empty() || c.model.empty()) return fail(error, file, number, "region and model are needed");
        const auto p = split(f[2], ',');
        if (p.size() != 3 || !parse_double(p[0], c.position.x) || !parse_double(p[1], c.position.y) ||
            !parse_double(p[2], c.position.z))
            return fail(error, file, number, "a position is three numbers");
        if (lower_equals(f[3], "patrol")) c.order = TrafficOrder::Patrol;
        else if (lower_equals(f[3], "flyto")) c.order = TrafficOrder::FlyTo;
        else if (lower_equals(f[3], "orbit")) c.order = TrafficOrder::Orbit;
        else return fail(error, file, number, "unknown order " + std::string(f[3]));
        const bool needs_id = c.order != TrafficOrder::Patrol;
        // The fifth field must be present exactly when the order needs a structure, so a missing
        // id and a surplus one are both refused.
        if (needs_id != (f.size() == 5)) return fail(error, file, number, needs_id ? "the order needs a structure id" : "patrol takes no structure id");
        if (needs_id && !parse_id(f[4], c.target_id)) return fail(error, file, number, "bad structure id");
        out.push_back(std::move(c));
    }
    return true;
}

bool traffic_orders_give(DynamicObject& craft, const TrafficCraft& entry, RegionRecord& region) {
    DynamicObject* target = nullptr;
    if (entry.order != TrafficOrder::Patrol) {
        // Looked up before the craft is touched, so a false return leaves it unchanged.
        StaticStructure* s = region.structure_by_id(entry.target_id);
        if (!s || !s->object) return false;
        target = s->object;
    }
    craft.autopilot = kAutoFollow;
    switch (entry.order) {
    case TrafficOrder::Patrol:
        // The area task picks the first point at once.
        craft.order = kOrderPatrol;
        craft.order_target_set(nullptr);
        // Halted, the craft passes the arrival branch of area_task_step and goes on to choosing a
        // point.
        craft.manoeuvre = kManHalt;
        break;
    case TrafficOrder::FlyTo:
        craft.order = kOrderFlyTo;
        craft.order_target_set(target);
        craft.manoeuvre = kManPursue;
        break;
    case TrafficOrder::Orbit: {
        craft.order = kOrderStandardOrbit;
        craft.order_target_set(target);
        craft.orbit_center = target;
        // Start on the circle at the point nearest the craft.
        Vector3d out{craft.position.x - target->position.x, craft.position.y - target->position.y, 0.0};
        // Only the flat offset counts. An offset of (3000, 4000) has length 5000 and direction
        // (0.6, 0.8), so the orbit point lies (4800, 6400) from the target, at the target's
        // height. A craft straight above or below takes +x, which avoids dividing by zero.
        const double len = std::sqrt(out.x * out.x + out.y * out.y);
        if (len == 0.0) out = {1.0, 0.0, 0.0};
        else out = {out.x / len, out.y / len, 0.0};
        craft.orbit_point = {target->position.x + out.x * 8000.0, target->position.y + out.y * 8000.0,
                             target->position.z};
        craft.manoeuvre = kManOrbit;
        break;
    }
    }
    return true;
}

namespace {
std::vector<TrafficCraft> g_table;
bool g_table_read = false;
}  // namespace

const std::vector<TrafficCraft>& traffic_table(int library) {
    if (g_table_read) return g_table;
    // Set before the read, so a missing or bad file is reported once and not tried again until
    // traffic_table_reset. The library matters only to the call that reads.
    g_table_read = true;
    g_table.clear();
    ResourceEntry* entry = MFSstat(library, "traffic.txt");
    const uint8_t* data = entry ? MFSread(library, entry) : nullptr;
    if (!data) {
        game_log_printf("traffic.txt not found: no computer traffic\n");
        return g_table;
    }
    std::string error;
    // Parsed into a local table first, so one bad line leaves g_table empty instead of half
    // filled.
    std::vector<TrafficCraft> table;
    if (!traffic_parse(std::string_view(reinterpret_cast<const char*>(data), entry->size), "traffic.txt", table,
                       &error)) {
        game_log_printf("%s: no computer traffic\n", error.c_str());
        return g_table;
    }
    g_table = std::move(table);
    return g_table;
}

void traffic_table_reset() {
    g_table.clear();
    g_table_read = false;
}

int traffic_place(RegionRecord* region, int library) {
    if (!region || !region->name) return 0;
    int placed = 0;
    for (const TrafficCraft& t : traffic_table(library)) {
        if (!lower_equals(t.region, region->name)) continue;
        const int kind = objects_find_model(t.model);
        if (kind < 0) {
            game_log_printf("traffic.txt:%d: no object kind has the model %s\n", t.line, t.model.c_str());
            continue;
        }
        auto* craft = new DynamicObject();
        dynamic_init(craft, region, kind, nullptr, false);
        // Without a structure to face, the craft looks along +x; the offset of 1 keeps the facing
        // point apart from its position.
        Vector3d facing{t.position.x + 1.0, t.position.y, t.position.z};
        if (t.order != TrafficOrder::Patrol) {
            const StaticStructure* s = region->structure_by_id(t.target_id);
            if (s && s->object) facing = s->object->position;
        }
        place_at(*craft, t.position, facing);
        region_object_insert(*region, craft, nullptr);
        if (!traffic_orders_give(*craft, t, *region)) {
            game_log_printf("traffic.txt:%d: %s has no structure %d; the craft holds\n", t.line, region->name,
                            t.target_id);
            // The craft is already in the region by now, so it stays there halted and still counts
            // as placed.
            order_halt(craft);
        }
        game_log_printf("%s placed in %s with order %s\n", t.model.c_str(), region->name, order_kind_name(craft->order));
        ++placed;
    }
    return placed;
}
