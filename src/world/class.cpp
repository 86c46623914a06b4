/*
 * Reads a binary table of classes with typed attributes and parent links, answers lookups on it,
 * and writes the same format back. class_load copies the resource and passes it to class_parse,
 * which parses, refuses parent loops, lists the concrete subclasses and only then replaces the
 * shared database. Classes refer to each other by plain pointers into one vector, so that vector
 * must not grow or be copied once parsing has begun. Searches up the hierarchy share a generation
 * counter and write marks into the records even through const methods, so they must not run at the
 * same time. Bad files and failed required lookups throw GameExit.
 */
#include "world/class.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/bytes.h"
#include "platform/fs.h"
#include "resource/mfs.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/random.h"
#include "world/objects.h"

namespace {

// Owns the records that the lookup functions return. Those pointers hold only until the next
// class_parse or class_free.
ClassDatabase g_database;
uint32_t g_search_generation = 0;

// Deeper nesting of lists and structures than this is taken for a broken file.
constexpr int kMaxValueDepth = 32;

// Formats twice: once to measure, once to write. The size + 1 lets snprintf put its terminator on
// the string's own. A formatting error gives an empty string. Arguments go through C varargs, so
// text must be passed as const char*.
std::string format(const char* fmt, auto... args) {
    int n = std::snprintf(nullptr, 0, fmt, args...);
    std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(s.data(), s.size() + 1, fmt, args...);
    return s;
}

[[noreturn]] void bad_file(std::string_view file, const std::string& why) {
    throw GameExit(format("Bad class file %s: %s\n", std::string(file).c_str(), why.c_str()), 1);
}

const char* name_of(const ClassRecord& c) { return c.name ? c.name->c_str() : "(unnamed)"; }

// Raising the counter makes the marks of earlier searches stale without touching the records. When
// it wraps from 4294967295 to 0, old marks could match new numbers, so they are cleared and
// counting restarts at 1; 0 is never handed out.
uint32_t next_generation() {
    if (++g_search_generation == 0) {
        for (auto& c : g_database.classes) c.search_mark = 0;
        g_search_generation = 1;
    }
    return g_search_generation;
}

// Good for one parse: it keeps a view of the file name and a reference to the caller's table, and
// both must outlive it.
class Parser {
public:
    Parser(std::span<const uint8_t> bytes, std::string_view file, std::vector<ClassRecord>& table)
        : r_(bytes), file_(file), table_(table) {}

    void parse() {
        int16_t n = r_.i16();
        check_read();
        if (n < 0) bad_file(file_, format("class count %d", n));
        // Every entry takes at least 10 bytes: refuse a count the file cannot hold before
        // allocating for it.
        if (static_cast<size_t>(n) * 10 > r_.remaining()) bad_file(file_, "truncated");
        // Sized once, before any class is read. position() gives out pointers into this storage,
        // also to classes further on in the file, and growing it later would leave them dangling.
        table_.resize(static_cast<size_t>(n));
        for (auto& c : table_) read_class(c);
    }

private:
    // Called before a value just read is used as a count or index; one call can cover several
    // reads in a row.
    void check_read() {
        if (!r_.ok()) bad_file(file_, "truncated");
    }

    // Positions in the file count from 1, so 1 is table_[0] and 0 is refused. The record may not
    // have been filled yet, so only its address may be used while parsing.
    ClassRecord* position(int16_t pos, const char* what) {
        if (pos < 1 || pos > static_cast<int>(table_.size()))
            bad_file(file_, format("%s %d out of range", what, pos));
        return &table_[static_cast<size_t>(pos - 1)];
    }

    // A counted text: L = 0 has no further bytes.
    std::optional<std::string> counted_text() {
        int16_t len = r_.i16();
        check_read();
        if (len < 0) bad_file(file_, format("text length %d", len));
        if (len == 0) return std::nullopt;
        // The stored length leaves out the terminator, hence one extra byte: a length of 3 takes 4
        // bytes.
        std::string s = r_.fixed_text(static_cast<size_t>(len) + 1);
        check_read();
        return s;
    }

    void read_class(ClassRecord& c) {
        c.name = counted_text();
        c.class_id = r_.i16();
        c.parent_count = r_.i16();
        c.concrete_id = r_.i16();
        check_read();
        // A concrete_id of 0 marks an abstract class, a positive one the object kind it stands
        // for.
        if (c.concrete_id < 0) bad_file(file_, format("class %s has the object kind %d", name_of(c), c.concrete_id));
        if (c.parent_count < 0) bad_file(file_, format("class %d has %d parents", c.class_id, c.parent_count));
        for (int i = 0; i < c.parent_count; ++i) {
            int16_t p = r_.i16();
            check_read();
            // File order is kept because FindAttribute gives earlier parents precedence.
            c.parents.push_back(position(p, "parent index"));
        }
        for (;;) {
            int16_t tag = r_.i16();
            check_read();
            // Any negative tag ends the attributes, as its high bit is set; usable tags are 0 to
            // 32767.
            if (tag & 0x8000) break;
            ClassAttribute a;
            a.tag = tag;
            a.value = read_value(c, tag, 0);
            c.attributes.push_back(std::move(a));
        }
    }

    std::unique_ptr<AttributeValue> read_value(const ClassRecord& c, int16_t tag, int depth) {
        // An attribute's own value has depth 0, so depths 0 to 32 pass and 33 is refused. This
        // bounds the recursion for a damaged file. The tag is handed down only for the error text.
        if (depth > kMaxValueDepth) bad_file(file_, format("values of class %s nested too deeply", name_of(c)));
        auto v = std::make_unique<AttributeValue>();
        v->kind = r_.i16();
        check_read();
        switch (v->kind) {
        case kAttrShort:
            v->number = r_.i16();
            break;
        case kAttrInteger:
            v->number = r_.i32();
            break;
        case kAttrList:
        case kAttrStructure:
        case kAttrShortList: {
            v->count = r_.i16();
            check_read();
            if (v->count < 0) bad_file(file_, format("element count %d in class %s", v->count, name_of(c)));
            // Each element takes at least two bytes.
            if (static_cast<size_t>(v->count) * 2 > r_.remaining()) bad_file(file_, "truncated");
            for (int i = 0; i < v->count; ++i) {
                // Short lists hold bare 16-bit numbers. Lists and structures hold complete values,
                // each with its own kind, so their elements may be mixed and nested.
                if (v->kind == kAttrShortList)
                    v->shorts.push_back(r_.i16());
                else
                    v->elements.push_back(read_value(c, tag, depth + 1));
            }
            break;
        }
        case kAttrString: {
            auto s = counted_text();
            // A zero-length text becomes an empty string with count 0.
            v->text = s.value_or(std::string());
            v->count = static_cast<int16_t>(s ? v->text.size() : 0);
            break;
        }
        case kAttrClassRef: {
            int16_t p = r_.i16();
            check_read();
            v->class_ref = position(p, "class reference");
            break;
        }
        // The size of an unknown kind cannot be known, so the start of the next value would be
        // lost; reading has to stop.
        default: {
            std::string where = format("%s(%d)", c.name ? c.name->c_str() : "(unnamed)", tag);
            throw GameExit(format("Invalid class variable tag %d in %s\n", v->kind, where.c_str()), 1);
        }
        }
        // Covers the number reads above, which have no check of their own.
        check_read();
        return v;
    }

    plat::ByteReader r_;
    std::string_view file_;
    std::vector<ClassRecord>& table_;
};

// Refuses parent loops: the searches up the hierarchy would never end.
void check_no_loops(std::vector<ClassRecord>& table, std::string_view file) {
    // 0 unseen, 1 on the current path, 2 done; iterative depth-first walk.
    std::vector<uint8_t> state(table.size(), 0);
    // Parent pointers point into this same table, so subtraction gives their index.
    auto index = [&](const ClassRecord* c) { return static_cast<size_t>(c - table.data()); };
    std::vector<std::pair<size_t, size_t>> stack;  // class, next parent
    for (size_t start = 0; start < table.size(); ++start) {
        if (state[start]) continue;
        stack.push_back({start, 0});
        state[start] = 1;
        while (!stack.empty()) {
            // c and next refer to the top entry, and push_back may move the stack's storage. That
            // is why next is advanced before the push and neither is touched after it.
            auto& [c, next] = stack.back();
            if (next < table[c].parents.size()) {
                size_t p = index(table[c].parents[next++]);
                // State 1 means the parent is still on the path being walked. If A has parent B
                // and B has parent A, the walk goes A, B, then meets A in state 1. A shared
                // ancestor already finished has state 2 and is accepted.
                if (state[p] == 1) bad_file(file, format("class %s derives from itself", name_of(table[p])));
                if (state[p] == 0) {
                    state[p] = 1;
                    stack.push_back({p, 0});
                }
            } else {
                state[c] = 2;
                stack.pop_back();
            }
        }
    }
}

// For each abstract class A: the concrete classes (other than A, with a parent) that derive
// from A, in table order.
void build_concrete_subclasses(std::vector<ClassRecord>& table) {
    // Turns the parent links around, so that the walk below can go from a class down to its
    // children.
    std::vector<std::vector<size_t>> children(table.size());
    for (size_t i = 0; i < table.size(); ++i)
        for (ClassRecord* p : table[i].parents) children[static_cast<size_t>(p - table.data())].push_back(i);
    std::vector<uint8_t> derives(table.size());
    std::vector<size_t> todo;
    for (size_t a = 0; a < table.size(); ++a) {
        if (table[a].concrete_id != 0) continue;
        // C derives from A when A is a parent of C, or an abstract parent of C derives from A.
        std::fill(derives.begin(), derives.end(), 0);
        todo.assign(1, a);
        while (!todo.empty()) {
            size_t x = todo.back();
            todo.pop_back();
            for (size_t c : children[x]) {
                // A class reached by two routes is handled once, so it cannot appear twice in the
                // list.
                if (derives[c]) continue;
                derives[c] = 1;
                // The walk goes on through abstract children only. If abstract A has concrete
                // child B, and B has child C, then A lists B but not C, unless C is also reached
                // through abstract classes.
                if (table[c].concrete_id == 0) todo.push_back(c);
            }
        }
        for (size_t c = 0; c < table.size(); ++c)
            if (c != a && derives[c] && table[c].concrete_id != 0) table[a].concrete_subclasses.push_back(&table[c]);
        // class_pick_concrete uses this count as a modulus and index limit, so it must stay within
        // 16 signed bits and not exceed the list.
        table[a].concrete_count = static_cast<int16_t>(std::min<size_t>(table[a].concrete_subclasses.size(), 0x7fff));
    }
}

void log_subclasses(const std::vector<ClassRecord>& table) {
    if (game_log_level() < 3) return;
    for (const auto& a : table) {
        if (a.concrete_id != 0) continue;
        if (a.concrete_subclasses.empty()) {
            game_log_printf("abstract class %s (%d) has no concrete subclasses\n", name_of(a), a.class_id);
            continue;
        }
        size_t n = a.concrete_subclasses.size();
        game_log_printf("abstract class %s (%d) has %d concrete subclass%s:\n", name_of(a), a.class_id,
                        static_cast<int>(n), n == 1 ? "" : "es");
        for (const ClassRecord* c : a.concrete_subclasses) game_log_printf("%s (id = %d)\n", name_of(*c), c->class_id);
    }
}

const AttributeValue& element(const std::vector<std::unique_ptr<AttributeValue>>& v, int i, const char* message) {
    // Negative indexes are refused before the cast, which would turn them into huge positive ones.
    if (i < 0 || static_cast<size_t>(i) >= v.size()) throw GameExit(message, -1);
    return *v[static_cast<size_t>(i)];
}

}  // namespace

// Lists and structures share the elements vector, and only the kind tells them apart, so each
// accessor refuses the other's values. The reference lives as long as the loaded database.
const AttributeValue& AttributeValue::list_element(int i) const {
    if (kind != kAttrList) throw GameExit("Bounds overflow in Class list reference\n", -1);
    return element(elements, i, "Bounds overflow in Class list reference\n");
}

const AttributeValue& AttributeValue::structure_element(int i) const {
    if (kind != kAttrStructure) throw GameExit("Element overflow in Class structure reference\n", -1);
    return element(elements, i, "Element overflow in Class structure reference\n");
}

int16_t AttributeValue::short_element(int i) const {
    if (kind != kAttrShortList || i < 0 || static_cast<size_t>(i) >= shorts.size())
        throw GameExit("overflow in enum list Class reference\n", -1);
    return shorts[static_cast<size_t>(i)];
}

const ClassAttribute* ClassRecord::FindAttribute(int16_t tag) const {
    // Depth first in parent order; a class reached twice (a shared ancestor) is searched once,
    // which finds the same answer as searching it again.
    uint32_t gen = next_generation();
    std::vector<const ClassRecord*> stack{this};
    while (!stack.empty()) {
        const ClassRecord* c = stack.back();
        stack.pop_back();
        if (c->search_mark == gen) continue;
        c->search_mark = gen;
        for (const auto& a : c->attributes)
            if (a.tag == tag) return &a;
        // Pushed in reverse so that the first parent is popped first. A class's own attribute
        // beats an inherited one, and with parents P and Q even a grandparent through P is
        // searched before Q. If no class has the tag, the result is null.
        for (auto it = c->parents.rbegin(); it != c->parents.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

bool ClassRecord::derives_from(const ClassRecord* other) const {
    // Follows the same rule as build_concrete_subclasses: any direct parent counts, but the search
    // climbs further only through abstract ones. A class does not derive from itself.
    uint32_t gen = next_generation();
    std::vector<const ClassRecord*> stack{this};
    while (!stack.empty()) {
        const ClassRecord* c = stack.back();
        stack.pop_back();
        for (const ClassRecord* p : c->parents) {
            if (p == other) return true;
            if (p->concrete_id == 0 && p->search_mark != gen) {
                p->search_mark = gen;
                stack.push_back(p);
            }
        }
    }
    return false;
}

ClassDatabase& class_database() { return g_database; }
int class_count() { return static_cast<int>(g_database.classes.size()); }

void class_parse(std::span<const uint8_t> bytes, std::string_view file) {
    // Built apart from the shared database, so a file that is refused leaves the loaded classes as
    // they were.
    std::vector<ClassRecord> table;
    Parser(bytes, file, table).parse();
    check_no_loops(table, file);
    build_concrete_subclasses(table);
    log_subclasses(table);
    // Moving the vector keeps its storage, so the pointers between classes stay valid.
    g_database.classes = std::move(table);
}

void class_load(int library, std::string_view path) {
    std::string name(path);
    ResourceEntry* e = MFSstat(library, name.c_str());
    // A missing entry and a failed read both end in the same error.
    const uint8_t* data = e ? MFSread(library, e) : nullptr;
    if (!data) throw GameExit(format("Failed to open %s\n", name.c_str()), 1);
    // The read buffer belongs to the library: parse a copy.
    std::vector<uint8_t> copy(data, data + e->size);
    class_parse(copy, name);
}

// Class pointers obtained earlier are invalid after this, and class_count() becomes 0.
void class_free() { g_database.classes.clear(); }

// Matches the object kind in concrete_id, not class_id, and the first match in table order wins.
// It throws instead of returning null; the model file is looked up only for the message, and stays
// blank for an id outside the object kinds.
ClassRecord* class_find_by_id(int id) {
    for (auto& c : g_database.classes)
        if (c.concrete_id == id) return &c;
    const char* model = "";
    if (id >= 0 && id < objects_kind_count()) model = object_kind_names()[static_cast<size_t>(id)].model_file.c_str();
    game_log_printf("No class found for %d(%s)\n", id, model);
    throw GameExit(format("No class found for %d(%s)\n", id, model), 1);
}

ClassRecord* class_named(std::string_view name) {
    std::string want(name);
    // Spaces in the request become underscores before comparing, so "light cruiser" finds
    // "light_cruiser". Unnamed classes are passed over. The result is null when nothing matches,
    // where class_find_by_name throws.
    std::replace(want.begin(), want.end(), ' ', '_');
    for (auto& c : g_database.classes) {
        if (c.name && plat::fs_name_equal(*c.name, want)) return &c;
    }
    return nullptr;
}

ClassRecord* class_find_by_name(std::string_view name) {
    if (ClassRecord* c = class_named(name)) return c;
    std::string shown(name);
    game_log_printf("No class found for %s\n", shown.c_str());
    throw GameExit(format("No class found for %s\n", shown.c_str()), 1);
}

// The position counts from 0 here, unlike in the file. A concrete class gives its own kind, an
// abstract one a random subclass: with 3 subclasses and a random value of 7, 7 % 3 = 1 picks the
// second. An abstract class without subclasses gives 0, which the caller must expect.
int class_pick_concrete(int position) {
    if (position < 0 || position >= class_count())
        throw GameExit(format("No class at position %d (%d classes)\n", position, class_count()), 1);
    const ClassRecord& c = g_database.classes[static_cast<size_t>(position)];
    if (c.concrete_id != 0) return c.concrete_id;
    if (c.concrete_count == 0) return 0;
    return c.concrete_subclasses[static_cast<size_t>(kvl::rand() % c.concrete_count)]->concrete_id;
}

// Works from the record's address, so a copy of a record, like a null pointer, gives -1. The
// result counts from 0; references in the file need one more.
int class_position(const ClassRecord* c) {
    const auto& t = g_database.classes;
    if (t.empty() || c < t.data() || c >= t.data() + t.size()) return -1;
    return static_cast<int>(c - t.data());
}

// ---- Writer ----

ClassValueDesc ClassValueDesc::Short(int16_t v) { ClassValueDesc d; d.kind = kAttrShort; d.number = v; return d; }
// Each of these makers sets the kind and the one field that write_value reads for it.
ClassValueDesc ClassValueDesc::Integer(int32_t v) { ClassValueDesc d; d.kind = kAttrInteger; d.number = v; return d; }
ClassValueDesc ClassValueDesc::String(std::string s) { ClassValueDesc d; d.kind = kAttrString; d.text = std::move(s); return d; }
// The position counts from 1, as the parser expects.
ClassValueDesc ClassValueDesc::Ref(int16_t position) { ClassValueDesc d; d.kind = kAttrClassRef; d.ref = position; return d; }
ClassValueDesc ClassValueDesc::Shorts(std::vector<int16_t> v) { ClassValueDesc d; d.kind = kAttrShortList; d.shorts = std::move(v); return d; }
ClassValueDesc ClassValueDesc::List(std::vector<ClassValueDesc> v) { ClassValueDesc d; d.kind = kAttrList; d.elements = std::move(v); return d; }
ClassValueDesc ClassValueDesc::Structure(std::vector<ClassValueDesc> v) { ClassValueDesc d; d.kind = kAttrStructure; d.elements = std::move(v); return d; }

namespace {

// Mirrors counted_text: the length leaves out the terminator, and an empty text is the length
// alone, so an empty name reads back as no name. Lengths above 32767 do not fit the signed field.
void write_text(plat::ByteWriter& w, const std::string& s) {
    w.i16(static_cast<int32_t>(s.size()));
    if (s.empty()) return;
    w.bytes(s.data(), s.size());
    w.u8(0);
}

// Must stay in step with read_value, field by field. Nesting is not limited here, but the parser
// refuses values deeper than its limit.
void write_value(plat::ByteWriter& w, const ClassValueDesc& v) {
    w.i16(v.kind);
    switch (v.kind) {
    case kAttrShort: w.i16(v.number); break;
    case kAttrInteger: w.i32(v.number); break;
    case kAttrList:
    case kAttrStructure:
        w.i16(static_cast<int32_t>(v.elements.size()));
        for (const auto& e : v.elements) write_value(w, e);
        break;
    case kAttrShortList:
        w.i16(static_cast<int32_t>(v.shorts.size()));
        for (int16_t s : v.shorts) w.i16(s);
        break;
    case kAttrString: write_text(w, v.text); break;
    case kAttrClassRef: w.i16(v.ref); break;
    default: break;  // an unknown kind has no payload
    }
}

}  // namespace

// Follows the order of read_class, with the concrete id between the parent count and the parents.
// A single class "A" without parents or attributes takes 14 bytes: 2 for the class count, 4 for
// the name, 6 for three numbers and 2 for the end mark. Parent positions and loops are checked
// only when the result is parsed.
std::vector<uint8_t> class_file_write(const std::vector<ClassDesc>& classes) {
    plat::ByteWriter w;
    w.i16(static_cast<int32_t>(classes.size()));
    for (const auto& c : classes) {
        write_text(w, c.name);
        w.i16(c.class_id);
        w.i16(static_cast<int32_t>(c.parents.size()));
        w.i16(c.concrete_id);
        for (int16_t p : c.parents) w.i16(p);
        for (const auto& a : c.attributes) {
            w.i16(a.tag);
            write_value(w, a.value);
        }
        // Ends the attribute list, so attribute tags must not be negative: the parser would stop
        // at one.
        w.u16(0x8000);
    }
    return std::move(w.data());
}
