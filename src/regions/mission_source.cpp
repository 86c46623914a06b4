/*
 * Compiles the text form of a mission into a MissionDesc and its text table. The lines are first
 * stripped of comments and sorted into keyed and script lines; one pass then numbers the texts and
 * collects the craft ids, so that scripts can name what comes later. The second pass fills the
 * mission in line order, holding the open group or craft by pointer until a line of another sort
 * closes it. Script lines pile up until their craft is closed and are then assembled against the
 * collected names. An error throws with file and line, and no partial result comes back.
 */
#include "regions/mission_source.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>

#include "platform/text_lines.h"
#include "regions/script_code.h"

namespace {

std::string trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// Names go into the maps and are looked up in this form, so their case doesn't matter.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Empty fields are kept, so callers can check the count: "A | | B" gives three fields and an empty
// string gives one. Quotes don't shield a separator, so no field can contain one.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(sep, from);
        out.push_back(trim(std::string_view(s).substr(from, at == std::string::npos ? std::string::npos : at - from)));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

struct Line {
    int number;
    std::string key, value;  // key empty: a script line (value holds it)
};

struct Compiler {
    std::string file;
    const MissionWorldNames& world;
    MissionSource out;
    std::map<std::string, int> texts;    // upper-case name -> number
    std::map<std::string, int> craft;    // upper-case name -> script id
    std::map<std::string, int> regions;  // upper-case name -> index
    // The source line that fail() reports. Both passes set it before handling a line.
    int line = 0;

    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(file + ":" + std::to_string(line) + ": " + what);
    }

    // Base 0 lets strtol take 0x10 as 16 and 010 as 8. errno has to be cleared first, as strtol
    // sets it on overflow but doesn't reset it, and the end test refuses trailing characters, as
    // in 12a. The range check is what lets the callers cast to narrower types without loss.
    long number(const std::string& s, long lo, long hi) const {
        errno = 0;
        char* end = nullptr;
        const long v = std::strtol(s.c_str(), &end, 0);
        if (s.empty() || errno || end != s.c_str() + s.size()) fail("not a number: " + s);
        if (v < lo || v > hi) fail(s + " lies outside " + std::to_string(lo) + ".." + std::to_string(hi));
        return v;
    }

    std::optional<int> region_of(std::string_view name) const {
        auto it = regions.find(upper(std::string(name)));
        if (it == regions.end()) return std::nullopt;
        return it->second;
    }
    int region(const std::string& name) const {
        auto r = region_of(name);
        if (!r) fail("unknown region " + name);
        return *r;
    }
    // Returns no value for an unknown name rather than failing, since finish_craft goes on to try
    // other regions.
    std::optional<int> structure_of(int region, std::string_view name) const {
        if (region < 0 || static_cast<size_t>(region) >= world.structures.size()) return std::nullopt;
        for (const auto& [n, id] : world.structures[static_cast<size_t>(region)])
            if (upper(n) == upper(std::string(name))) return id;
        return std::nullopt;
    }
    // The position counts abstract classes too, as a wing rule may name one. A craft needs the
    // second member of the entry, the concrete kind, where 0 means there is none.
    std::optional<int> class_position(std::string_view name) const {
        for (size_t i = 0; i < world.classes.size(); ++i)
            if (upper(world.classes[i].first) == upper(std::string(name))) return static_cast<int>(i);
        return std::nullopt;
    }
    std::optional<int> text_of(std::string_view name) const {
        auto it = texts.find(upper(std::string(name)));
        if (it == texts.end()) return std::nullopt;
        return it->second;
    }
    // A name wins over a number: a text called 12 hides text number 12.
    int text(const std::string& s) const {
        if (auto t = text_of(s)) return *t;
        return static_cast<int>(number(s, 0, 32767));
    }
};

}  // namespace

MissionSource mission_source_compile(std::string_view text, std::string_view file, const MissionWorldNames& names) {
    Compiler c{std::string(file), names, {}, {}, {}, {}, 0};
    for (size_t i = 0; i < names.regions.size(); ++i) c.regions[upper(names.regions[i])] = static_cast<int>(i);
    // Takes up number 0, so the first text line gets number 1.
    c.out.texts.emplace_back();
    c.out.mission.region_count = static_cast<int>(names.regions.size());
    c.out.mission.craft.resize(names.regions.size());

    // Lines, and a first pass for the names that scripts may use before their definition.
    std::vector<Line> lines;
    {
        int n = 0;
        for (const std::string_view view : plat::text_lines(text)) {
            std::string l(view);
            ++n;
            // ';' starts a comment outside quotes.
            bool quoted = false;
            for (size_t k = 0; k < l.size(); ++k) {
                if (l[k] == '"') quoted = !quoted;
                if (l[k] == ';' && !quoted) {
                    l.erase(k);
                    break;
                }
            }
            l = trim(l);
            if (l.empty()) continue;
            const size_t eq = l.find('=');
            // The '=' has to come before the first quote, so a line such as x "a=b" stays a script
            // line, while one with a bare '=' is read as keyed. Without a quote find gives npos,
            // which is above any position.
            const bool keyed = eq != std::string::npos && l.find('"') > eq;
            lines.push_back(keyed ? Line{n, upper(trim(l.substr(0, eq))), trim(l.substr(eq + 1))} : Line{n, "", l});
        }
    }
    for (const Line& l : lines) {
        c.line = l.number;
        if (l.key == "TEXT") {
            const auto f = split(l.value, '|');
            if (f.size() != 2 || f[0].empty()) c.fail("text = NAME | text");
            if (c.texts.count(upper(f[0]))) c.fail("text named twice: " + f[0]);
            c.texts[upper(f[0])] = static_cast<int>(c.out.texts.size());
            c.out.texts.push_back(f[1]);
        } else if (l.key == "CRAFT") {
            const auto f = split(l.value, '|');
            if (f.size() != 5 || f[0].empty()) c.fail("craft = NAME | SCRIPT ID | CLASS | RACE | CASTE");
            const int id = static_cast<int>(c.number(f[1], 2048, 4095));
            if (c.craft.count(upper(f[0]))) c.fail("craft named twice: " + f[0]);
            // The map is keyed by name, so finding a repeated id takes a walk over the values. Ids
            // must differ because region_craft_parse skips a craft whose id is already present.
            for (const auto& [n, other] : c.craft)
                if (other == id) c.fail("script id " + f[1] + " given twice");
            c.craft[upper(f[0])] = id;
        }
    }

    MissionDesc& m = c.out.mission;
    int region = -1;
    MissionCraft* craft = nullptr;
    std::vector<ScriptLine> script;
    // Assembles the collected lines into the open craft and closes it; does nothing when none is
    // open. The pointer is dropped here before another craft is appended, as growing the list
    // could move what it points to.
    auto finish_craft = [&] {
        if (!craft) return;
        ScriptNames sn;
        const int own = region;
        // Craft names come first, then structures of the craft's own region, then those of all
        // regions by index, so a structure name used in two regions means the one in the craft's
        // own.
        sn.id = [&c, own](std::string_view n) -> std::optional<int> {
            auto it = c.craft.find(upper(std::string(n)));
            if (it != c.craft.end()) return it->second;
            if (auto s = c.structure_of(own, n)) return s;
            for (size_t r = 0; r < c.world.structures.size(); ++r)
                if (auto s = c.structure_of(static_cast<int>(r), n)) return s;
            return std::nullopt;
        };
        sn.region = [&c](std::string_view n) { return c.region_of(n); };
        sn.text = [&c](std::string_view n) { return c.text_of(n); };
        sn.class_position = [&c](std::string_view n) { return c.class_position(n); };
        int error_line = 0;
        std::string error;
        if (!script_assemble(script, sn, craft->script, error_line, error)) {
            // The loop has already moved on to the line that closed the craft, so the number of
            // the faulty script line is put back for the message.
            c.line = error_line;
            c.fail(error);
        }
        script.clear();
        craft = nullptr;
    };
    MissionWingGroup* wings = nullptr;
    MissionDebris* debris = nullptr;
    AcmTimelineEntry* entry = nullptr;
    for (const Line& l : lines) {
        c.line = l.number;
        const auto f = split(l.value, '|');
        auto need = [&](size_t n, const char* form) {
            if (f.size() != n) c.fail(std::string("expected ") + form);
        };
        if (l.key.empty()) {
            if (!craft) c.fail("a script line outside a craft: " + l.value);
            script.push_back({l.number, l.value});
            continue;
        }
        if (l.key == "TEXTS" || l.key == "STATE") {
            // These two are accepted between the craft line and its first script line, in either
            // order.
            if (!craft || !script.empty()) c.fail(l.key + " belongs right after its craft line");
            if (l.key == "TEXTS") {
                need(5, "texts = TEXT 1 | PORTRAIT | TEXT 3 | TEXT 4 | TEXT 5");
                // This replaces the first text too, which the craft line had set to the craft's
                // name; a lone - leaves a text empty.
                for (size_t i = 0; i < 5; ++i) craft->texts[i] = f[i] == "-" ? std::string() : f[i];
            } else {
                need(4, "state = SHIELD | HULL | L1, L2, L3, L4 | CLOAKED");
                craft->shield = static_cast<uint8_t>(c.number(f[0], 0, 100));
                craft->hull = static_cast<uint8_t>(c.number(f[1], 0, 100));
                const auto levels = split(f[2], ',');
                if (levels.size() != 4) c.fail("four system levels");
                for (size_t i = 0; i < 4; ++i) craft->levels[i] = static_cast<uint8_t>(c.number(levels[i], 0, 100));
                craft->cloaked = static_cast<uint8_t>(c.number(f[3], 0, 1));
            }
            continue;
        }
        // A keyed line that gets this far ends the open craft. For a region line that must happen
        // before region changes, or the script's names would be looked up in the new region first.
        finish_craft();
        // A group stays open only while its own lines follow one another; even a text line in
        // between closes it. The pointers into the vectors are thus gone before the next push_back
        // could move what they point to.
        if (l.key != "WING") wings = nullptr;
        if (l.key != "ITEM") debris = nullptr;
        if (l.key != "LOG") entry = nullptr;
        if (l.key == "TEXT") {
            continue;
        } else if (l.key == "WINGS") {
            need(1, "wings = REGION");
            m.wings.push_back({static_cast<int16_t>(c.region(f[0])), {}});
            wings = &m.wings.back();
        } else if (l.key == "WING") {
            if (!wings) c.fail("a wing line outside a wings group");
            need(7, "wing = PERIOD | CHANCE | RACE CODE | CASTE CODE | CLASS | INTRUDER MASK | INTRUDER CHANCE");
            WingGenerator g;
            g.period = static_cast<int32_t>(c.number(f[0], 1, 0x7fffffff));
            g.chance = static_cast<uint16_t>(c.number(f[1], 0, 65535));
            g.race_code = static_cast<int16_t>(c.number(f[2], -32768, 32767));
            g.caste_code = static_cast<int16_t>(c.number(f[3], -32768, 32767));
            auto pos = c.class_position(f[4]);
            if (!pos) c.fail("unknown class " + f[4]);
            g.class_position = static_cast<int16_t>(*pos);
            g.intruder_mask = static_cast<uint8_t>(c.number(f[5], 0, 255));
            g.intruder_chance = static_cast<uint16_t>(c.number(f[6], 0, 65535));
            g.region = wings->region;
            wings->generators.push_back(g);
        } else if (l.key == "DEBRIS") {
            need(2, "debris = REGION | STRUCTURE");
            const int r = c.region(f[0]);
            auto id = c.structure_of(r, f[1]);
            if (!id) c.fail(f[0] + " has no structure " + f[1]);
            m.debris.push_back({static_cast<int16_t>(*id), static_cast<int16_t>(r), {}});
            debris = &m.debris.back();
        } else if (l.key == "ITEM") {
            if (!debris) c.fail("an item line outside a debris record");
            need(5, "item = D | A | B | C | VALUE");
            DebrisItem d;
            d.probability = static_cast<uint16_t>(c.number(f[0], 0, 65535));
            d.race = static_cast<int16_t>(c.number(f[1], -32768, 32767));
            d.caste = static_cast<int16_t>(c.number(f[2], -32768, 32767));
            d.class_id = static_cast<int16_t>(c.number(f[3], -32768, 32767));
            d.value = static_cast<int32_t>(c.number(f[4], INT32_MIN, INT32_MAX));
            debris->items.push_back(d);
        } else if (l.key == "EVENT") {
            need(3, "event = USER EVENT | DUE MINUTE | PERIOD");
            const auto number = static_cast<int16_t>(c.number(f[0], 0, 32767));
            const auto due = static_cast<int32_t>(c.number(f[1], 0, 0x7fffffff));
            const auto period = static_cast<int32_t>(c.number(f[2], 0, 0x7fffffff));
            MissionTimedEvents* group = nullptr;
            // Lines with the same event number share a group: 7 | 100 | 0 and 7 | 200 | 60 give
            // one group 7 with the times (100, 0) and (200, 60).
            for (auto& g : m.events)
                if (g.number == number) group = &g;
            if (!group) {
                m.events.push_back({number, {}});
                group = &m.events.back();
            }
            group->times.emplace_back(due, period);
        } else if (l.key == "TIMELINE") {
            need(9, "timeline = SCENARIO | THEATRE | START EV | ARRIVAL EV | END EV | REMINDER EV | START DELAY | "
                    "ARRIVAL DELAY | END DELAY");
            AcmTimelineEntry t;
            t.scenario = static_cast<int32_t>(c.number(f[0], 0, 32767));
            t.theatre = c.region(f[1]);
            // In the order of the fields from f[2] on: four event numbers up to 32767, then three
            // delays up to 0x7fffffff. The pointers lead into the local t, so they have to be used
            // before the move.
            int32_t* v[] = {&t.start_event, &t.arrival_event, &t.end_event, &t.reminder_event,
                            &t.start_delay, &t.arrival_delay, &t.end_delay};
            for (size_t i = 0; i < 7; ++i) *v[i] = static_cast<int32_t>(c.number(f[2 + i], 0, i < 4 ? 32767 : 0x7fffffff));
            m.timeline.push_back(std::move(t));
            entry = &m.timeline.back();
        } else if (l.key == "LOG") {
            if (!entry) c.fail("a log line outside a timeline entry");
            need(1, "log = TEXT");
            entry->log_texts.push_back(static_cast<int16_t>(c.text(f[0])));
        } else if (l.key == "REGION") {
            need(1, "region = REGION");
            region = c.region(f[0]);
        } else if (l.key == "CRAFT") {
            if (region < 0) c.fail("a craft before the first region line");
            auto pos = c.class_position(f[2]);
            if (!pos || c.world.classes[static_cast<size_t>(*pos)].second == 0) c.fail("no concrete class " + f[2]);
            auto& list = m.craft[static_cast<size_t>(region)];
            list.emplace_back();
            craft = &list.back();
            // The id is there for certain: the first pass saw this same line, checked its five
            // fields and stored it.
            craft->script_id = static_cast<int16_t>(c.craft[upper(f[0])]);
            craft->class_kind = static_cast<int16_t>(c.world.classes[static_cast<size_t>(*pos)].second);
            craft->race = static_cast<uint8_t>(c.number(f[3], 0, 255));
            craft->caste = static_cast<uint8_t>(c.number(f[4], 0, 255));
            craft->texts[0] = f[0];
        } else {
            c.fail("unknown line " + l.key);
        }
    }
    // The last craft may have no keyed line behind it to close it.
    finish_craft();
    return c.out;
}
