// The world files: data/world/objects.txt, classes.txt and galaxy.txt are compiled into
// objects.dat, objclass.dat and connect.dat of the main library (RESLIB1A.RES), which the game
// reads at start-up. The source formats are described at the top of each source file.
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

#include "mkdata.h"
#include "world.h"
#include "regions/connect.h"
#include "world/class.h"
#include "world/objects.h"
#include "platform/text_lines.h"

namespace {

// One meaningful line of a source file: its number and its text without comment and edges.
struct Line {
    // Counts from 1 over every line of the source, blank and comment lines included, so a message
    // points at the line an editor shows.
    int number;
    std::string text;
};

// Works on a view and copies only the kept middle. For text that is all white space the first loop
// runs b up to e, the second stops at once, and the result is empty.
std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// Model, class and region names go through this before they are stored in or looked up in a map,
// which makes those lookups blind to case. The cast to unsigned char is needed because
// std::toupper is undefined for negative char values.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Each compiler works on this list instead of the raw text. The comment is cut at the first ';'
// wherever it stands, before any quotes are looked at, so a quoted text in classes.txt cannot hold
// a ';'.
std::vector<Line> lines_of(const std::string& text) {
    std::vector<Line> out;
    int n = 0;
    for (const std::string_view view : plat::text_lines(text)) {
        std::string l(view);
        // Counted before the empty lines are dropped; counting only the kept lines would shift the
        // numbers in the messages.
        ++n;
        size_t semi = l.find(';');
        if (semi != std::string::npos) l.erase(semi);
        l = trim(l);
        if (!l.empty()) out.push_back({n, l});
    }
    return out;
}

struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void error(const std::string& file, int line, const std::string& what) {
    throw SourceError("data/world/" + file + ":" + std::to_string(line) + ": " + what);
}

// Gives one part more than there are separators, so the result is never empty and element 0 can be
// read without a check. "A||B" split at '|' yields "A", "" and "B"; an empty string yields one
// empty part. Empty parts are kept, so the callers' counts of fields stay exact.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(trim(cur));
    return out;
}

// "key = value" (or "key value"): the key in lower case and the value.
std::pair<std::string, std::string> key_value(const std::string& l) {
    size_t eq = l.find('=');
    // Without an '=' the whole text comes back as the key, its case untouched, with an empty
    // value. Otherwise only the first '=' divides, and later ones stay in the value.
    if (eq == std::string::npos) return {l, ""};
    std::string k = trim(l.substr(0, eq));
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return {k, trim(l.substr(eq + 1))};
}

// Base 0 lets the prefix choose the notation: "16" and "0x10" are both 16, while a leading zero
// means octal, so "010" is 8. Callers cast the long to the width of their field.
long number(const std::string& file, int line, const std::string& s) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 0);
    // strtol stops at the first character it cannot use, so anything left at end means trailing
    // junk such as "12a". The empty string needs its own test, as end then already points at the
    // terminator.
    if (s.empty() || *end) error(file, line, "not a number: " + s);
    return v;
}

double real(const std::string& file, int line, const std::string& s) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end) error(file, line, "not a number: " + s);
    return v;
}

Vector3d point(const std::string& file, int line, const std::string& s) {
    auto p = split(s, ',');
    if (p.size() != 3) error(file, line, "a point needs three numbers: " + s);
    // A braced list is evaluated from left to right, so the first bad coordinate is the one
    // reported.
    return {real(file, line, p[0]), real(file, line, p[1]), real(file, line, p[2])};
}

// ---- objects.txt ----

struct Kinds {
    // Runs parallel to names: both grow together on a "kind" line, and the shared index is the
    // kind number that by_model stores.
    std::vector<ObjectData> records;
    std::vector<ObjectKindName> names;
    std::map<std::string, int> by_model;  // upper-case model file -> kind
    // A kind number, like the values of by_model. The 0 here is also a valid kind, so
    // compile_objects tracks in a separate flag whether a drift line was seen.
    uint16_t drift = 0;
};

// Reads the file in one pass. A "kind" line opens a new record, and the field lines after it fill
// that record until the next "kind" line. Kinds are numbered from 0 in file order, so moving a
// block in the source changes the numbers that classes and the drift entry refer to.
Kinds compile_objects(const std::string& text) {
    const std::string f = "objects.txt";
    Kinds k;
    bool drift_set = false;
    for (const Line& l : lines_of(text)) {
        // Tested before key_value, because a kind line is divided by '|' and an '=' inside its
        // name must not split it.
        if (l.text.rfind("kind ", 0) == 0) {
            auto parts = split(l.text.substr(5), '|');
            if (parts.size() != 3) error(f, l.number, "kind MODEL | name | flags");
            std::string model = upper(parts[0]);
            if (k.by_model.count(model)) error(f, l.number, "model listed twice: " + model);
            // Must come before the record is added, while the size is still the index of the new
            // one: the first kind gets 0, the third gets 2.
            k.by_model[model] = static_cast<int>(k.records.size());
            k.records.emplace_back();
            // The name entry keeps the model as spelled in the source; only the map key is
            // upper-cased.
            k.names.push_back({parts[0], parts[1], static_cast<uint16_t>(number(f, l.number, parts[2]))});
            continue;
        }
        auto [key, value] = key_value(l.text);
        if (key == "drift") {
            // The lookup sees only the kinds read so far, so a drift line has to stand below the
            // kind it names. It may stand among another kind's fields without touching that
            // record.
            auto it = k.by_model.find(upper(value));
            if (it == k.by_model.end()) error(f, l.number, "unknown drift model " + value);
            k.drift = static_cast<uint16_t>(it->second);
            drift_set = true;
            continue;
        }
        if (k.records.empty()) error(f, l.number, "a field before the first kind");
        // Taken afresh for each line, since adding a kind can move the vector's storage and leave
        // an older reference dangling.
        ObjectData& d = k.records.back();
        // The conversions are lambdas so that a value is parsed only once its key has matched.
        // Parsing it up front would reject values such as the comma-separated numbers of "cockpit"
        // and "spin".
        auto i32 = [&] { return static_cast<int32_t>(number(f, l.number, value)); };
        auto i16 = [&] { return static_cast<int16_t>(number(f, l.number, value)); };
        auto fl = [&] { return static_cast<float>(real(f, l.number, value)); };
        // A field given twice for one kind keeps the later value, and a field left out keeps what
        // the new ObjectData started with.
        if (key == "type") d.type_code = i16();
        else if (key == "damage") d.shot_damage = i16();
        else if (key == "lifetime") d.shot_lifetime = i32();
        else if (key == "shield") d.shield_max = i32();
        else if (key == "hull") d.hull_max = i32();
        else if (key == "behaviour") d.behaviour_flags = i32();
        else if (key == "respawn") d.respawn_minutes = i32();
        else if (key == "arrival") d.arrival_distance = i32();
        else if (key == "accel") d.accel_factor = fl();
        else if (key == "top") d.max_thrust = i32();
        else if (key == "cruise") d.cruise_speed = i32();
        else if (key == "min") d.min_speed = i32();
        else if (key == "jump") d.jump_time = i32();
        else if (key == "recharge") d.jump_recharge = i32();
        else if (key == "yaw") d.agility_yaw = fl();
        else if (key == "roll") d.agility_roll = fl();
        else if (key == "pitch") d.agility_pitch = fl();
        else if (key == "turnaround") d.bay_turnaround = i32();
        else if (key == "range") d.weapon_range = i32();
        else if (key == "reload") d.reload_time = i32();
        else if (key == "tube_reload") d.tube_reload_time = i32();
        else if (key == "lock") d.lock_time = i32();
        else if (key == "arming") d.arming_time = i32();
        else if (key == "blast") d.blast_radius = fl();
        else if (key == "min_range") d.min_range = fl();
        else if (key == "max_range") d.max_range = fl();
        else if (key == "category") d.weapon_category = static_cast<uint8_t>(number(f, l.number, value));
        else if (key == "turrets") d.turrets.count = i16();
        else if (key == "guns") d.gun_mounts.count = i16();
        else if (key == "tubes") d.tubes.count = i16();
        else if (key == "bays") d.bays.count = i16();
        else if (key == "escapes") d.escape_points.count = i16();
        else if (key == "cockpit") d.cockpit_point = point(f, l.number, value);
        else if (key == "spin") {
            // Not read through point(), because these three are whole numbers and point() yields
            // doubles.
            auto p = split(value, ',');
            if (p.size() != 3) error(f, l.number, "spin needs three numbers");
            for (int i = 0; i < 3; ++i) d.spin[i] = static_cast<int32_t>(number(f, l.number, p[static_cast<size_t>(i)]));
        } else error(f, l.number, "unknown field " + key);
    }
    if (k.records.empty()) error(f, 0, "no kinds");
    if (!drift_set) error(f, 0, "no drift kind");
    return k;
}

// ---- classes.txt ----

class ValueParser {
public:
    // Copies the text but keeps only a reference to the class map, so the map has to outlive the
    // parser.
    ValueParser(const std::string& text, const std::map<std::string, int>& classes, int line)
        : s_(text), classes_(classes), line_(line) {}

    // Reads exactly one value and insists that nothing but white space follows, so "12 13" is
    // refused instead of being cut to 12.
    ClassValueDesc parse() {
        ClassValueDesc v = value();
        skip();
        if (p_ != s_.size()) fail("unexpected text after the value");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& what) { error("classes.txt", line_, what + ": " + s_); }
    void skip() {
        while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
    }
    // Returns an empty string, without moving past the offending character, when no word starts
    // here; the caller decides what that means. '-' counts as a word character so that negative
    // numbers arrive in one piece.
    std::string word() {
        skip();
        size_t b = p_;
        while (p_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[p_])) || s_[p_] == '_' || s_[p_] == '-')) ++p_;
        return s_.substr(b, p_ - b);
    }
    void expect(char c) {
        skip();
        if (p_ >= s_.size() || s_[p_] != c) fail(std::string("expected '") + c + "'");
        ++p_;
    }
    // Reads a bracketed, comma-separated list and calls value() for each element, which is how
    // lists and structures nest. "()" gives an empty list. After a comma a value is required, so
    // "(1,)" fails with "bad value" at the bracket.
    std::vector<ClassValueDesc> arguments() {
        std::vector<ClassValueDesc> out;
        expect('(');
        skip();
        if (p_ < s_.size() && s_[p_] == ')') {
            ++p_;
            return out;
        }
        for (;;) {
            out.push_back(value());
            skip();
            if (p_ < s_.size() && s_[p_] == ',') {
                ++p_;
                continue;
            }
            expect(')');
            return out;
        }
    }
    // Checks the parsed kind and not the spelling, so a text or a class reference inside shorts()
    // is refused here.
    int16_t short_of(const ClassValueDesc& v) {
        if (v.kind != kAttrShort) fail("shorts() takes plain numbers");
        return static_cast<int16_t>(v.number);
    }

    // Chooses by the first character: a quote starts a text, '@' a class reference, and anything
    // else must be a word, either a number or a constructor name. For "list(1, @ship)" the word is
    // "list", arguments() calls back here twice, and the result is a list of a short and a
    // reference. On return p_ stands just behind the value, which the callers rely on to find the
    // next comma or bracket.
    ClassValueDesc value() {
        skip();
        if (p_ >= s_.size()) fail("missing value");
        char c = s_[p_];
        if (c == '"') {
            // There is no escape character: the text runs to the very next quote and its blanks
            // are kept.
            size_t end = s_.find('"', p_ + 1);
            if (end == std::string::npos) fail("unterminated text");
            std::string t = s_.substr(p_ + 1, end - p_ - 1);
            p_ = end + 1;
            return ClassValueDesc::String(t);
        }
        if (c == '@') {
            ++p_;
            // The map holds upper-case names, so the word is raised before the lookup. The stored
            // reference is the class's position in the file, counted from 1.
            std::string name = upper(word());
            auto it = classes_.find(name);
            if (it == classes_.end()) fail("unknown class @" + name);
            return ClassValueDesc::Ref(static_cast<int16_t>(it->second));
        }
        std::string w = word();
        if (w.empty()) fail("bad value");
        // Numbers are told apart by a leading digit or '-'. number() then checks the entire word,
        // so "0x1F" passes and "12ab" is reported as not a number.
        if (std::isdigit(static_cast<unsigned char>(w[0])) || w[0] == '-')
            return ClassValueDesc::Short(static_cast<int16_t>(number("classes.txt", line_, w)));
        if (w == "int") {
            auto a = arguments();
            if (a.size() != 1 || a[0].kind != kAttrShort) fail("int() takes one number");
            return ClassValueDesc::Integer(a[0].number);
        }
        if (w == "list") return ClassValueDesc::List(arguments());
        if (w == "struct") return ClassValueDesc::Structure(arguments());
        if (w == "shorts") {
            std::vector<int16_t> v;
            for (const auto& a : arguments()) v.push_back(short_of(a));
            return ClassValueDesc::Shorts(v);
        }
        fail("unknown value " + w);
    }

    std::string s_;
    size_t p_ = 0;
    const std::map<std::string, int>& classes_;
    int line_;
};

// Goes over the same lines twice: first to give every class its position, then to build the
// descriptions, with each "attr" line added to the class opened last. The kinds must already be
// compiled, since a class that names a model takes its concrete id from them.
std::vector<ClassDesc> compile_classes(const std::string& text, const Kinds& kinds) {
    const std::string f = "classes.txt";
    auto lines = lines_of(text);
    // First pass: every class and its 1-based position, so references may point forward.
    std::map<std::string, int> positions;
    for (const Line& l : lines) {
        if (l.text.rfind("class ", 0) != 0) continue;
        std::string head = l.text.substr(6);
        // The name ends at the first ':' or '=', whichever comes sooner, or at the end of the
        // line. "class Scout : Ship = scout.x" gives SCOUT.
        std::string name = upper(trim(head.substr(0, head.find_first_of(":="))));
        if (name.empty()) error(f, l.number, "a class needs a name");
        if (positions.count(name)) error(f, l.number, "class listed twice: " + name);
        // The size is read before the insertion, so the first class gets 1.
        int pos = static_cast<int>(positions.size()) + 1;
        positions[name] = pos;
    }
    std::vector<ClassDesc> out;
    for (const Line& l : lines) {
        if (l.text.rfind("class ", 0) == 0) {
            std::string head = l.text.substr(6);
            ClassDesc c;
            size_t eq = head.find('=');
            std::string model = eq == std::string::npos ? "" : upper(trim(head.substr(eq + 1)));
            // The model part is cut off before the colon is looked for; otherwise it would stick
            // to the last parent's name, and a ':' within it would be taken for the start of the
            // parents.
            if (eq != std::string::npos) head.erase(eq);
            size_t colon = head.find(':');
            c.name = upper(trim(head.substr(0, colon)));
            if (colon != std::string::npos) {
                // A colon with nothing after it still yields one empty part. The first pass
                // accepts no empty class name, so that part ends as an unknown parent.
                for (const std::string& p : split(head.substr(colon + 1), ',')) {
                    auto it = positions.find(upper(p));
                    if (it == positions.end()) error(f, l.number, "unknown parent " + p);
                    c.parents.push_back(static_cast<int16_t>(it->second));
                }
            }
            // Equals the position from the first pass, because both passes meet the same class
            // lines in the same order and duplicates have already been refused. References and
            // parents hold those positions, so the two numberings must stay in step.
            c.class_id = static_cast<int16_t>(out.size() + 1);
            if (!model.empty()) {
                auto it = kinds.by_model.find(model);
                if (it == kinds.by_model.end()) error(f, l.number, "no object kind has the model " + model);
                // Kind 0 is the first one in objects.txt, so a model meant for a class has to
                // stand second or later there.
                if (it->second == 0) error(f, l.number, "kind 0 cannot be a concrete class");
                c.concrete_id = static_cast<int16_t>(it->second);
            }
            out.push_back(std::move(c));
            continue;
        }
        if (l.text.rfind("attr ", 0) != 0) error(f, l.number, "expected class or attr");
        if (out.empty()) error(f, l.number, "an attribute before the first class");
        // What follows "attr " is the tag, an '=' and the value. With "attr 5" alone the tag is 5
        // and the value is empty, which the parser then reports as missing.
        auto [key, value] = key_value(l.text.substr(5));
        ClassAttributeDesc a;
        a.tag = static_cast<int16_t>(number(f, l.number, key));
        a.value = ValueParser(value, positions, l.number).parse();
        out.back().attributes.push_back(std::move(a));
    }
    return out;
}

// ---- galaxy.txt ----

std::vector<RegionDesc> compile_galaxy(const std::string& text) {
    const std::string f = "galaxy.txt";
    auto lines = lines_of(text);
    // Filled in a pass of its own so that gates, bodies and surfaces can name regions that come
    // further down. The numbers start at 0 and match the order of the returned vector.
    std::map<std::string, int> index;
    for (const Line& l : lines) {
        auto [key, value] = key_value(l.text);
        if (key != "region") continue;
        std::string name = upper(split(value, '|')[0]);
        if (index.count(name)) error(f, l.number, "region listed twice: " + name);
        int i = static_cast<int>(index.size());
        index[name] = i;
    }
    // Turns a region name into its index whatever its case, and stops with the line of the
    // reference if there is no such region.
    auto region = [&](int line, const std::string& name) -> int16_t {
        auto it = index.find(upper(name));
        if (it == index.end()) error(f, line, "unknown region " + name);
        return static_cast<int16_t>(it->second);
    };
    std::vector<RegionDesc> out;
    for (const Line& l : lines) {
        auto [key, value] = key_value(l.text);
        auto p = split(value, '|');
        // Has to run before num() or p[i] is used, because those index the parts without a check.
        // The count must match exactly, so an empty field still needs its '|'.
        auto need = [&](size_t n) {
            if (p.size() != n) error(f, l.number, key + " needs " + std::to_string(n) + " fields");
        };
        auto num = [&](size_t i) { return number(f, l.number, p[i]); };
        if (key == "region") {
            need(5);
            RegionDesc g;
            g.name = p[0];
            g.system_name = p[1];
            g.backdrop_name = p[2];
            g.sector_name = p[3];
            g.quadrant_name = p[4];
            out.push_back(std::move(g));
            continue;
        }
        if (out.empty()) error(f, l.number, "a line before the first region");
        // Lines below a region line belong to that region until the next one. The reference is
        // renewed for each line because out may move when it grows.
        RegionDesc& g = out.back();
        if (key == "closed") {
            g.route_closed = static_cast<uint8_t>(number(f, l.number, value));
        } else if (key == "surface") {
            need(4);
            g.surface = static_cast<uint8_t>(num(0));
            g.parent = region(l.number, p[1]);
            g.body_picture = p[2];
            g.palette_name = p[3];
        } else if (key == "base") {
            // May stand before or after the structures of its region, since the ids are compared
            // with it only once the whole file is read.
            g.structure_base = static_cast<int16_t>(number(f, l.number, value));
        } else {
            StructureDesc s;
            if (key == "gate" || key == "wormhole") {
                need(6);
                s.kind = key == "gate" ? 4 : 6;
                s.id = static_cast<int16_t>(num(0));
                s.pair_number = static_cast<int16_t>(num(1));
                s.position = point(f, l.number, p[2]);
                s.links.push_back(region(l.number, p[3]));
                s.name = p[4];
                s.link_name = p[5];
            } else if (key == "body") {
                need(9);
                s.kind = static_cast<int16_t>(num(0));
                if (s.kind < 1 || s.kind > 3) error(f, l.number, "a body's kind is 1, 2 or 3");
                s.id = static_cast<int16_t>(num(1));
                s.position = point(f, l.number, p[2]);
                // A lone "-" means the body leads nowhere; its links then stay empty.
                if (p[3] != "-") s.links.push_back(region(l.number, p[3]));
                s.name = p[4];
                s.day_length = static_cast<int32_t>(num(5));
                s.inner_zone = static_cast<int16_t>(num(6));
                s.outer_zone = static_cast<int16_t>(num(7));
                s.effect_scale = static_cast<int16_t>(num(8));
            } else if (key == "station") {
                need(3);
                s.kind = 8;
                s.id = static_cast<int16_t>(num(0));
                s.position = point(f, l.number, p[1]);
                s.name = p[2];
            } else if (key == "field") {
                need(6);
                s.kind = 10;
                s.id = static_cast<int16_t>(num(0));
                s.position = point(f, l.number, p[1]);
                s.name = p[2];
                s.inner_zone = static_cast<int16_t>(num(3));
                s.outer_zone = static_cast<int16_t>(num(4));
                s.effect_scale = static_cast<int16_t>(num(5));
            } else {
                error(f, l.number, "unknown line " + key);
            }
            // Reached only by the structure keys, as the branches above write to the region itself
            // or stop with an error.
            g.structures.push_back(std::move(s));
        }
    }
    // The game's world is its regions: a galaxy without one would only fail later, elsewhere.
    if (out.empty()) throw SourceError("data/world/galaxy.txt: no region line (region=NAME|SYSTEM|BACKDROP|SECTOR|QUADRANT)");
    // Every structure id must lie in its region's table.
    for (const auto& g : out) {
        // Waits until the end because a region's base and number of structures are final only
        // then. With base 10 and three structures the slots for ids 10, 11 and 12 are 0, 1 and 2
        // and pass; 9 gives -1 and 13 gives 3, and both are refused.
        for (const auto& s : g.structures) {
            int slot = s.id - g.structure_base;
            if (slot < 0 || slot >= static_cast<int>(g.structures.size()))
                throw SourceError("data/world/galaxy.txt: structure id " + std::to_string(s.id) + " of " + g.name +
                                  " lies outside base " + std::to_string(g.structure_base) + " and count " +
                                  std::to_string(g.structures.size()));
        }
    }
    return out;
}

// The objects come first because the classes look up their models in them. All three sources are
// compiled before the first add, so an error in any of them ends the step with none of its files
// added.
void make_world(Mkdata& m) {
    Kinds kinds = compile_objects(m.read_text("world/objects.txt"));
    auto classes = compile_classes(m.read_text("world/classes.txt"), kinds);
    auto galaxy = compile_galaxy(m.read_text("world/galaxy.txt"));
    m.add("RESLIB1A.RES", "objects.dat", objects_file_write(kinds.records, kinds.names, kinds.drift));
    m.add("RESLIB1A.RES", "objclass.dat", class_file_write(classes));
    m.add("RESLIB1A.RES", "connect.dat", connect_file_write(galaxy));
}

}  // namespace

MKDATA_STEP(200, "world files", make_world);

// A way in from outside for the other steps, since compile_galaxy itself is local to this file.
std::vector<RegionDesc> mkdata_galaxy_compile(const std::string& text) { return compile_galaxy(text); }

// The temporary Kinds lives until the whole call has finished, so passing it by reference is
// enough; the result holds only the kind numbers copied out of it.
std::vector<ClassDesc> mkdata_classes_compile(const std::string& objects_text, const std::string& classes_text) {
    return compile_classes(classes_text, compile_objects(objects_text));
}
