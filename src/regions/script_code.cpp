/*
 * Translates scripts between their byte form and a line-based text, and measures instructions so
 * that the bytes can be walked. One operand table serves both directions: the assembler writes
 * tokens as little-endian bytes by its schemas, and the disassembler reads the bytes back by the
 * same schemas. A separate size table drives the walk, so the two tables must agree. A script is a
 * movement program followed by scenario blocks; these hold handlers, and handlers hold actions and
 * nested branches. The length words of scenarios, handlers and branches are written as zero and
 * patched once the end is known. Bytes that cannot be decoded become byte lines.
 */
#include "regions/script_code.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/bytes.h"

namespace {

// Operand letters: b uint8, c int8, w int16, u uint16, l int32, f float32, I script id,
// R region index, T text number, P class position (each int16); list forms, always last:
// p int16 count then count pairs of int16, n int16 count then count int16, m int16 count, four
// int16, then count int16.
enum Kind : uint8_t { kAction, kMove, kTrigger };

// One instruction as both directions see it. A new row also needs its size in make_sizes: one
// opcode byte plus the operands, or three bytes plus the operands for a trigger, whose length word
// follows the opcode. orbit with Illww gives 1 + 2 + 4 + 4 + 2 + 2 = 15.
struct OpDef {
    uint8_t op;
    const char* name;      // assembler keyword (blanks of the log keyword written as '_')
    const char* operands;
    Kind kind;
};

// Scenario guards, branches and placements have no row here, because their layout holds a patched
// length or a kind byte; the assembler and the disassembler treat them as separate cases. Lookups
// take the first match, so codes and keywords must stay unique.
constexpr OpDef kOps[] = {
    {6, "stop", "", kMove},
    {10, "orbit", "Illww", kMove},
    {14, "jump", "I", kMove},
    {15, "goto", "I", kMove},
    {16, "dash", "I", kMove},
    {17, "dock", "Il", kMove},
    {18, "hyperjump", "R", kMove},
    // triggers (operands after the length word)
    {20, "start", "", kTrigger},
    {21, "user_event", "w", kTrigger},
    {22, "attacked", "I", kTrigger},
    {23, "damage", "Ic", kTrigger},
    {24, "reach", "I", kTrigger},
    {25, "region_entry", "R", kTrigger},
    {26, "destroyed", "II", kTrigger},
    {27, "hit", "I", kTrigger},
    {28, "detect", "I", kTrigger},
    {29, "detected", "I", kTrigger},
    {30, "detect_criteria", "llm", kTrigger},
    {31, "detected_criteria", "llm", kTrigger},
    {32, "arrival", "I", kTrigger},
    {33, "departure", "I", kTrigger},
    {34, "trigger34", "w", kTrigger},
    {35, "region_clear", "R", kTrigger},
    {36, "placed", "", kTrigger},
    {98, "docked", "I", kTrigger},
    // actions
    {12, "escort", "Ib", kAction},
    {46, "add_store", "Ip", kAction},
    {47, "del_store", "Ip", kAction},
    {48, "move_store", "IIp", kAction},
    {49, "move_all_store", "II", kAction},
    {50, "jettison_store", "I", kAction},
    {51, "resupply", "lIIb", kAction},
    {53, "alliance", "wwbb", kAction},
    {54, "activate", "I", kAction},
    {55, "autogen", "bR", kAction},
    {56, "deactivate", "I", kAction},
    {57, "say", "bTT", kAction},
    {58, "broadcast", "bTT", kAction},
    {59, "create", "wwwwwm", kAction},
    {60, "destroy", "Ilb", kAction},
    {61, "flee", "", kAction},
    {62, "launch", "wwwbwwww", kAction},
    {63, "patrolz", "Iln", kAction},
    {64, "invincible", "bI", kAction},
    {65, "ignore", "bI", kAction},
    {66, "violation_add", "uw", kAction},  // the word after the count is not read
    {67, "ep_add", "l", kAction},
    {68, "ep_dec", "l", kAction},
    {69, "courtmartial", "b", kAction},
    {70, "takeover", "II", kAction},
    {72, "tow", "IbIb", kAction},
    {73, "patrol", "w", kAction},
    {74, "lay", "wb", kAction},
    {75, "sar", "Rb", kAction},
    {76, "minesweep", "wb", kAction},
    {77, "sad", "w", kAction},
    {78, "sead", "w", kAction},
    {79, "cap", "w", kAction},
    {80, "rtb", "w", kAction},
    {81, "attack", "I", kAction},
    {82, "defend", "I", kAction},
    {83, "halt", "bI", kAction},
    {84, "emit_sos", "bI", kAction},
    {85, "cloaking", "bI", kAction},
    {86, "cloak", "bI", kAction},
    {87, "weapons", "bI", kAction},
    {88, "launches", "bI", kAction},
    {89, "flag1", "bI", kAction},
    {90, "flag2", "bI", kAction},
    {91, "flag3", "bI", kAction},
    {92, "flag4", "bI", kAction},
    {93, "flag5", "bI", kAction},
    {94, "flag6", "bI", kAction},
    {95, "flag7", "bI", kAction},
    {96, "flag8", "bI", kAction},
    {97, "flag9", "bI", kAction},
    {100, "signal", "wl", kAction},
    {101, "sleep", "I", kAction},
    {102, "wakeup", "I", kAction},
    {103, "rebuild", "I", kAction},
    {104, "pteautogenobj", "RPllll", kAction},
    {105, "acm_off", "b", kAction},
    {106, "acm_next", "", kAction},
    {107, "acm_skip_enable", "b", kAction},
    {108, "set_career", "b", kAction},
    {109, "add_medal", "bb", kAction},
    {110, "reenable", "l", kAction},
    {111, "reset_under_attack", "I", kAction},
    {112, "create_hostile", "wwPwI", kAction},
    {113, "clear_intruder", "w", kAction},
    {114, "clear_prisoner", "w", kAction},
    {115, "clear_guest", "w", kAction},
    {116, "create_intruder", "ww", kAction},
    {117, "create_prisoner", "ww", kAction},
    {118, "create_guest", "wwT", kAction},
    {119, "xc_init", "", kAction},
    {120, "xc_rearm", "b", kAction},
    {121, "fleetrtb", "w", kAction},
    {122, "damage_system", "bbc", kAction},
    {123, "nop", "", kAction},
    {124, "recover", "I", kAction},
    {125, "violation_dec", "l", kAction},
    {126, "capture", "I", kAction},
    {127, "slave", "bI", kAction},
    {128, "set_rank", "b", kAction},
    {129, "set_race", "b", kAction},
    {130, "set_caste", "b", kAction},
    {131, "set_craft", "w", kAction},
    {132, "set_region", "R", kAction},
    {149, "return", "", kAction},
    {150, "skip", "w", kAction},
};

// Placement kinds of opcode 5: name, kind byte, operands after the kind.
struct PlaceDef {
    const char* name;
    uint8_t kind;
    const char* operands;
};
// The kind byte sits after the opcode and a four-byte value, so the operands start at offset 6.
// near takes 6 + 2 + 4 + 2 = 14 bytes, the size script_instruction_size gives for kind 8.
constexpr PlaceDef kPlaces[] = {
    {"near", 8, "IlI"}, {"surface", 9, "RTfflw"}, {"orbit", 10, "Illww"}, {"spawn", 11, ""}, {"formation", 12, "Ilb"},
};

// Branch conditions 0..30: name and the kinds of operands a and b ('-' unused, taken as 0).
struct CondDef {
    const char* name;
    char a, b;
};
// The row number is the condition code written to the script, so rows may not be moved or inserted
// in the middle. Unused operands still take their two bytes, which keeps a branch header at eight
// bytes.
constexpr CondDef kConds[31] = {
    {"in_capital_region", '-', '-'}, {"in_player_region", '-', '-'}, {"near_player", '-', '-'},
    {"scenario", 'w', '-'},          {"present", 'I', '-'},          {"destroyed", 'I', '-'},
    {"docked", 'I', '-'},            {"sos", 'I', '-'},              {"hit", 'I', '-'},
    {"bit16", 'I', '-'},             {"flag1", 'I', '-'},            {"flag2", 'I', '-'},
    {"flag3", 'I', '-'},             {"flag4", 'I', '-'},            {"flag5", 'I', '-'},
    {"flag6", 'I', '-'},             {"flag7", 'I', '-'},            {"flag8", 'I', '-'},
    {"flag9", 'I', '-'},             {"in_region", 'I', 'R'},        {"towed", 'I', '-'},
    {"towed_by", 'I', 'I'},          {"carries", 'I', 'w'},          {"always", 'I', '-'},
    {"here", 'I', '-'},              {"race_caste", 'I', 'u'},       {"under_attack", 'I', '-'},
    {"integrity", 'I', 'w'},         {"courtmartialled", '-', '-'},  {"experience", 'w', '-'},
    {"rank", 'w', '-'},
};

// Ids with a fixed meaning (script ids 4096 and above).
struct NamedId {
    const char* name;
    int id;
};
// These names are tried before the caller's id lookup, so a craft or structure with one of these
// names can be reached only by its number.
constexpr NamedId kNamedIds[] = {{"self", 4096},     {"any", 4097},     {"fleet", 4098},
                                 {"home", 4113},     {"leader", 4114},  {"target", 4115},
                                 {"detected", 4116}, {"disabled", 4117}, {"sos", 4118}};

const OpDef* op_by_code(uint8_t op) {
    for (const OpDef& d : kOps)
        if (d.op == op) return &d;
    return nullptr;
}

bool name_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

const OpDef* op_by_name(std::string_view name, bool trigger) {
    for (const OpDef& d : kOps)
        if ((d.kind == kTrigger) == trigger && name_equal(d.name, name)) return &d;
    return nullptr;
}

// Fixed sizes by opcode; 0 = end opcode; 0xFF computed or by kind.
constexpr std::array<uint8_t, 256> make_sizes() {
    // All entries start at 0, so an opcode that is not listed counts as an end opcode and stops a
    // walk. 0xFF can serve as the mark for computed sizes because the largest fixed size is 21.
    std::array<uint8_t, 256> s{};
    auto set = [&s](std::initializer_list<int> ops, uint8_t n) {
        for (int op : ops) s[static_cast<size_t>(op)] = n;
    };
    set({6, 44, 61, 106, 119, 123, 149}, 1);
    set({69, 105, 107, 108, 120, 128, 129, 130}, 2);
    set({14, 15, 16, 18, 20, 36, 50, 54, 56, 73, 77, 78, 79, 80, 81, 82, 101, 102, 103, 109, 111, 113, 114, 115,
         121, 124, 126, 131, 132, 150},
        3);
    set({12, 55, 64, 65, 74, 75, 76, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 122, 127}, 4);
    set({19, 21, 22, 24, 25, 27, 28, 29, 32, 33, 34, 35, 49, 66, 67, 68, 70, 98, 110, 116, 117, 125}, 5);
    set({23, 57, 58}, 6);
    set({17, 26, 53, 72, 100, 118}, 7);
    set({60, 144, 145}, 8);
    set({51}, 10);
    set({112}, 11);
    set({10}, 15);
    set({62}, 16);
    set({104}, 21);
    set({5, 30, 31, 59, 46, 47, 48, 63}, 0xFF);
    return s;
}
constexpr std::array<uint8_t, 256> kSizes = make_sizes();

size_t operand_size(char c) {
    switch (c) {
    case 'b': case 'c': return 1;
    case 'l': case 'f': return 4;
    default: return 2;
    }
}

// ---- text helpers ----

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Splits at blanks; "double quoted" tokens keep their blanks. False on an open quote.
bool tokens_of(std::string_view line, std::vector<std::string>& out) {
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        // A quote opens a quoted token only at the start of a token; inside a word it is an
        // ordinary character. The closing quote ends the token even without a blank after it, and
        // "" gives an empty token.
        if (line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) return false;
            out.emplace_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
        out.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return true;
}

// Base 0 accepts decimal, hexadecimal with 0x and octal with a leading 0, so 010 is 8. The whole
// token must be used up: 12a is no number and goes on to the name lookup. errno is cleared first
// because strtoll sets it on overflow but does not reset it on success.
std::optional<long long> number_of(const std::string& t) {
    if (t.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 0);
    if (errno != 0 || end != t.c_str() + t.size()) return std::nullopt;
    return v;
}

std::string quoted(const std::string& s) { return s.find(' ') == std::string::npos && !s.empty() ? s : '"' + s + '"'; }

// Appends to out and holds the message of the step that failed. Bytes written before a failure
// stay in out, so after a false result its contents are only part of a script.
struct Assembler {
    const ScriptNames& names;
    std::vector<uint8_t>& out;
    std::string error;

    bool fail(std::string what) {
        error = std::move(what);
        return false;
    }

    // A number wins over a name for every kind, so a name made of digits cannot be looked up. A
    // callback may be left empty; names of its kind then fail as unknown while numbers still work.
    std::optional<long long> lookup(char kind, const std::string& t) {
        if (auto v = number_of(t)) return v;
        std::optional<int> r;
        switch (kind) {
        case 'I':
            for (const NamedId& n : kNamedIds)
                if (name_equal(n.name, t)) return n.id;
            if (names.id) r = names.id(t);
            if (!r) fail("unknown craft or structure " + t);
            break;
        case 'R':
            if (names.region) r = names.region(t);
            if (!r) fail("unknown region " + t);
            break;
        case 'T':
            if (names.text) r = names.text(t);
            if (!r) fail("unknown text " + t);
            break;
        case 'P':
            if (names.class_position) r = names.class_position(t);
            if (!r) fail("unknown class " + t);
            break;
        default:
            fail("not a number: " + t);
            break;
        }
        if (!r) return std::nullopt;
        return *r;
    }

    bool put(char kind, const std::string& t) {
        // Floats skip the name lookup, and overflow, inf and nan are refused. The bits go out
        // lowest byte first: 1.0, which is 0x3F800000, becomes 00 00 80 3F.
        if (kind == 'f') {
            errno = 0;
            char* end = nullptr;
            const float f = std::strtof(t.c_str(), &end);
            if (errno != 0 || end != t.c_str() + t.size() || t.empty() || !std::isfinite(f))
                return fail("not a number: " + t);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
            return true;
        }
        auto v = lookup(kind, t);
        if (!v) return false;
        // The signed 16-bit range is the default and holds for ids, regions, texts and classes as
        // well, also when a caller's lookup supplied the value.
        long long lo = -32768, hi = 32767;
        switch (kind) {
        case 'b': lo = 0; hi = 255; break;
        case 'c': lo = -128; hi = 127; break;
        case 'u': lo = 0; hi = 65535; break;
        case 'l': lo = INT32_MIN; hi = INT32_MAX; break;
        default: break;
        }
        if (*v < lo || *v > hi) return fail(t + " lies outside " + std::to_string(lo) + ".." + std::to_string(hi));
        const size_t n = operand_size(kind);
        // The conversion to unsigned gives negative values their two's complement bytes: -2 as w
        // becomes FE FF.
        for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(static_cast<unsigned long long>(*v) >> (8 * i)));
        return true;
    }

    // Writes the operands of a schema from the tokens (first = first operand token).
    bool operands(const char* schema, const std::vector<std::string>& t, size_t first) {
        size_t at = first;
        for (const char* s = schema; *s; ++s) {
            const char c = *s;
            // A list letter takes all tokens that are left, so it must end the schema, and the
            // count is computed rather than typed. The line add_store 5 1 6 2 8 has the schema Ip:
            // id 5, then four words, written as count 2 followed by 1 6 2 8.
            if (c == 'p' || c == 'n' || c == 'm') {
                const size_t fixed = c == 'm' ? 4 : 0;
                if (t.size() < at + fixed) return fail("too few operands");
                const size_t rest = t.size() - at - fixed;
                if (c == 'p' && rest % 2) return fail("a list of pairs needs an even count");
                // For m the four fixed words are left out of the count but still written after it:
                // seven tokens give count 3, then all seven words.
                const size_t count = c == 'p' ? rest / 2 : rest;
                if (count > 2000) return fail("list too long");
                put('w', std::to_string(count));
                for (size_t i = at; i < t.size(); ++i)
                    if (!put('w', t[i])) return false;
                return true;
            }
            if (at >= t.size()) return fail("too few operands");
            if (!put(c, t[at++])) return false;
        }
        if (at != t.size()) return fail("too many operands");
        return true;
    }

    void patch16(size_t at, size_t value) {
        out[at] = static_cast<uint8_t>(value);
        out[at + 1] = static_cast<uint8_t>(value >> 8);
    }
};

// A block open while assembling.
struct Open {
    enum Type { kGuard, kBranch } type;
    // An offset is kept rather than a pointer because out may reallocate while the block is open.
    size_t at;  // offset of its opcode
    int line;
};

}  // namespace

// Zero means stop: an end opcode, an instruction cut off by avail, or a negative list count.
// Callers rely on a nonzero result lying wholly inside avail.
size_t script_instruction_size(const uint8_t* p, size_t avail) {
    if (!p || avail == 0) return 0;
    const uint8_t op = p[0];
    size_t n = kSizes[op];
    if (n == 0) return 0;
    if (n == 0xFF) {
        auto count_at = [&](size_t off) -> long {
            if (avail < off + 2) return -1;
            return static_cast<int16_t>(plat::le16(p + off));
        };
        long c = 0;
        switch (op) {
        case 5:
            if (avail < 6) return 0;
            switch (p[5]) {
            case 8: n = 14; break;
            case 9: n = 24; break;
            case 10: n = 20; break;
            case 11: n = 6; break;
            case 12: n = 13; break;
            // An unknown kind counts as the opcode alone, so a walk goes on at the very next byte.
            default: n = 1; break;
            }
            break;
        case 30: case 31: case 59:
            c = count_at(11);
            // A count of -1 wraps this sum, but the check after the switch returns 0 before n is
            // used. With a count of 2 the instruction has 11 bytes before the count, 2 for it, 8
            // for the fixed words and 4 for the list, 25 in all.
            n = 21 + 2 * static_cast<size_t>(c);
            break;
        case 46: case 47:
            c = count_at(3);
            n = 5 + 4 * static_cast<size_t>(c);
            break;
        case 48:
            c = count_at(5);
            n = 7 + 4 * static_cast<size_t>(c);
            break;
        default:  // 63
            c = count_at(7);
            n = 9 + 2 * static_cast<size_t>(c);
            break;
        }
        if (c < 0) return 0;
    }
    return n <= avail ? n : 0;
}

// The null result covers both a stop and an instruction that ends exactly at end, so a loop over a
// script needs no separate end test.
const uint8_t* script_instruction_next(const uint8_t* p, const uint8_t* end) {
    if (!p || !end || p >= end) return nullptr;
    const size_t n = script_instruction_size(p, static_cast<size_t>(end - p));
    if (n == 0 || p + n >= end) return nullptr;
    return p + n;
}

// Gives a display form, not assembler text: some keywords carry blanks, launch lists its operands
// and ends with a line break, and triggers, unknown opcodes and the movement steps 6, 10, 15 and
// 16 appear as a number in brackets.
std::string script_action_name(const uint8_t* p, size_t avail) {
    if (!p || avail == 0) return "";
    const uint8_t op = p[0];
    if (op == 62) {
        if (avail < 16) return "(62)";
        char line[160];
        std::snprintf(line, sizeof line, "Launch %d,%d,%d,%d,%d,%d,%d,%d\n", static_cast<int16_t>(plat::le16(p + 1)),
                      static_cast<int16_t>(plat::le16(p + 3)), static_cast<int16_t>(plat::le16(p + 5)), p[7],
                      static_cast<int16_t>(plat::le16(p + 8)), static_cast<int16_t>(plat::le16(p + 10)),
                      static_cast<int16_t>(plat::le16(p + 12)), static_cast<int16_t>(plat::le16(p + 14)));
        return line;
    }
    switch (op) {
    case 73: return "patrol ";
    case 84: return "emit sos";
    case 111: return "reset under attack";
    case 122: return "damage system";
    case 6: case 10: case 15: case 16: return "(" + std::to_string(op) + ")";
    default: break;
    }
    const OpDef* d = op_by_code(op);
    if (!d || d->kind == kTrigger || op == 6) return "(" + std::to_string(op) + ")";
    return d->name;
}

// Each line is checked against the blocks open at that point, then appended to out. The stack
// holds at most one guard, at its bottom, with the branches of the current handler above it.
// Handlers are not on the stack, since the next trigger or the end of the scenario closes them.
// Work stops at the first error, with error_line naming that line.
bool script_assemble(const std::vector<ScriptLine>& lines, const ScriptNames& names, std::vector<uint8_t>& out,
                     int& error_line, std::string& error) {
    Assembler a{names, out, {}};
    std::vector<Open> open;
    std::optional<size_t> handler;  // offset of the open handler's trigger
    bool in_blocks = false;          // past the movement program
    auto close_handler = [&] {
        // A handler's length counts from the length word itself to the end of its body. A start
        // trigger at offset 10 with a one-byte action ends at 14, so the word at 11 becomes 14 -
        // 11 = 3.
        if (handler) a.patch16(*handler + 1, out.size() - (*handler + 1));
        handler.reset();
    };
    auto guard_open = [&] {
        for (const Open& o : open)
            if (o.type == Open::kGuard) return true;
        return false;
    };
    for (const ScriptLine& l : lines) {
        error_line = l.line;
        std::string_view text = l.text;
        // The comment is cut off before quotes are read, so a ';' ends the line even inside a
        // quoted name. Without one, find gives npos and the line stays whole.
        text = trim(text.substr(0, text.find(';')));
        if (text.empty()) continue;
        std::vector<std::string> t;
        if (!tokens_of(text, t)) {
            error = "unclosed quote";
            return false;
        }
        const std::string& word = t[0];
        bool ok = true;
        if (name_equal(word, "byte")) {
            // Raw bytes are accepted anywhere, also outside blocks, so that the byte lines of a
            // disassembly can be read back.
            for (size_t i = 1; i < t.size() && ok; ++i) ok = a.put('b', t[i]);
            if (t.size() < 2) ok = a.fail("byte needs values");
        } else if (name_equal(word, "place")) {
            if (in_blocks) ok = a.fail("place belongs to the movement program, before the first scenario");
            else if (t.size() < 3) ok = a.fail("place KIND HOLD ...");
            else {
                const PlaceDef* k = nullptr;
                for (const PlaceDef& p : kPlaces)
                    if (name_equal(p.name, t[1])) k = &p;
                if (!k) ok = a.fail("unknown placement " + t[1]);
                else {
                    out.push_back(kScriptPlace);
                    ok = a.put('l', t[2]);
                    out.push_back(k->kind);
                    ok = ok && a.operands(k->operands, t, 3);
                }
            }
        } else if (name_equal(word, "scenario")) {
            if (guard_open()) ok = a.fail("a scenario block inside another");
            else if (t.size() != 2) ok = a.fail("scenario N");
            else {
                // This is not set back at the end of a scenario: from here on, movement steps are
                // accepted only inside a handler.
                in_blocks = true;
                open.push_back({Open::kGuard, out.size(), l.line});
                out.push_back(kScriptGuard);
                ok = a.put('w', t[1]);
                out.push_back(0);
                out.push_back(0);
            }
        } else if (name_equal(word, "on")) {
            if (!guard_open()) ok = a.fail("a handler outside a scenario block");
            else if (open.back().type != Open::kGuard) ok = a.fail("a handler inside an if block");
            else if (t.size() < 2) ok = a.fail("on TRIGGER");
            else if (const OpDef* d = op_by_name(t[1], true); !d) ok = a.fail("unknown trigger " + t[1]);
            else {
                // The previous handler ends where this trigger begins, so its length must be
                // patched before the new opcode is pushed.
                close_handler();
                handler = out.size();
                out.push_back(d->op);
                out.push_back(0);
                out.push_back(0);
                ok = a.operands(d->operands, t, 2);
            }
        } else if (name_equal(word, "if") || name_equal(word, "ifnot")) {
            if (!handler) ok = a.fail("a branch outside a handler");
            else if (t.size() < 2 || t.size() > 4) ok = a.fail("if CONDITION A [B]");
            else {
                int code = -1;
                for (int i = 0; i < 31; ++i)
                    if (name_equal(kConds[i].name, t[1])) code = i;
                if (code < 0)
                    if (auto v = number_of(t[1]); v && *v >= 0 && *v <= 30) code = static_cast<int>(*v);
                if (code < 0) ok = a.fail("unknown condition " + t[1]);
                else {
                    open.push_back({Open::kBranch, out.size(), l.line});
                    out.push_back(name_equal(word, "if") ? kScriptIf : kScriptIfNot);
                    out.push_back(static_cast<uint8_t>(code));
                    const char kinds[2] = {kConds[code].a, kConds[code].b};
                    for (size_t i = 0; i < 2 && ok; ++i) {
                        // A missing operand is written as 0, and an unused one still accepts a
                        // word, since the disassembler prints both operands for each condition.
                        const std::string v = t.size() > 2 + i ? t[2 + i] : "0";
                        const char k = kinds[i] == '-' ? 'w' : kinds[i];
                        ok = a.put(k, v);
                    }
                    out.push_back(0);
                    out.push_back(0);
                }
            }
        } else if (name_equal(word, "end")) {
            if (t.size() != 1) ok = a.fail("end takes no operands");
            else if (open.empty()) ok = a.fail("end without an open block");
            else {
                const Open o = open.back();
                open.pop_back();
                if (o.type == Open::kBranch) {
                    // A branch length counts the body alone, without the eight-byte header: a body
                    // of one three-byte action gives 3.
                    a.patch16(o.at + 6, out.size() - (o.at + 8));
                } else {
                    // The handler is closed before the end marker is pushed, so its length leaves
                    // the marker out, while the scenario length runs from the guard opcode through
                    // the marker. An empty scenario gives 5 + 1 = 6.
                    close_handler();
                    out.push_back(kScriptGuardEnd);
                    a.patch16(o.at + 3, out.size() - o.at);
                }
            }
        } else {
            const OpDef* d = op_by_name(word, false);
            if (!d) ok = a.fail("unknown instruction " + word);
            else if (d->kind == kMove && !in_blocks) {
                out.push_back(d->op);
                ok = a.operands(d->operands, t, 1);
            } else if (!handler) {
                ok = a.fail(in_blocks ? "an action outside a handler" : word + " is not a movement step");
            } else {
                out.push_back(d->op);
                ok = a.operands(d->operands, t, 1);
            }
        }
        if (!ok) {
            error = a.error;
            return false;
        }
        // Each patched length is at most the script's size, so this bound keeps them all within a
        // signed 16-bit word.
        if (out.size() > 32767) {
            error = "the script passes 32767 bytes";
            return false;
        }
    }
    if (!open.empty()) {
        // The error points at the line that opened the innermost block, not at the last line read.
        error_line = open.back().line;
        error = open.back().type == Open::kGuard ? "scenario block without end" : "if block without end";
        return false;
    }
    return true;
}

namespace {

std::string operand_text(char c, const uint8_t* p) {
    switch (c) {
    case 'b': return std::to_string(p[0]);
    case 'c': return std::to_string(static_cast<int8_t>(p[0]));
    case 'u': return std::to_string(plat::le16(p));
    case 'l': return std::to_string(static_cast<int32_t>(plat::le32(p)));
    case 'f': {
        const uint32_t bits = plat::le32(p);
        float f;
        std::memcpy(&f, &bits, 4);
        char buf[48];
        // Nine significant digits are enough to read back the same float32.
        std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
        return buf;
    }
    default: return std::to_string(static_cast<int16_t>(plat::le16(p)));
    }
}

// The operand words of a schema at p (within n bytes); false when they do not fit.
bool operands_text(const char* schema, const uint8_t* p, size_t n, std::string& s) {
    size_t at = 0;
    for (const char* c = schema; *c; ++c) {
        if (*c == 'p' || *c == 'n' || *c == 'm') {
            if (at + 2 > n) return false;
            const int16_t count = static_cast<int16_t>(plat::le16(p + at));
            at += 2;
            // The count itself is not printed, as the assembler derives it again from the number
            // of words.
            const size_t words = (*c == 'p' ? 2u : 1u) * static_cast<size_t>(count < 0 ? 0 : count) + (*c == 'm' ? 4 : 0);
            for (size_t i = 0; i < words; ++i, at += 2) {
                if (at + 2 > n) return false;
                s += ' ' + operand_text('w', p + at);
            }
            return at == n;
        }
        const size_t w = operand_size(*c);
        if (at + w > n) return false;
        s += ' ' + operand_text(*c, p + at);
        at += w;
    }
    // Leftover bytes count as a failure too, so where the schema and the size table disagree the
    // instruction falls back to byte lines.
    return at == n;
}

}  // namespace

// Walks by script_instruction_size and tracks nesting only through depth and a stack of branch end
// offsets. The length words of scenarios and handlers are not read: a scenario ends at its end
// marker, a handler at the next trigger or that marker.
std::string script_disassemble(std::span<const uint8_t> script) {
    std::string text;
    std::vector<size_t> branch_ends;
    int depth = 0;
    // Odd bytes can close more branches than a handler opened (a guard or a trigger resets the
    // depth while branches of the handler before it are still open): such lines start at the margin.
    auto line = [&](const std::string& s) {
        text.append(static_cast<size_t>(depth > 0 ? depth : 0) * 2, ' ');
        text += s;
        text += '\n';
    };
    const uint8_t* base = script.data();
    size_t at = 0;
    while (at < script.size()) {
        // Nested branches may end at the same offset, and each needs its own end line. An end that
        // falls inside an instruction is stepped over; its line then comes after the last
        // instruction, unless an end marker clears the stack first.
        while (!branch_ends.empty() && branch_ends.back() == at) {
            branch_ends.pop_back();
            --depth;
            line("end");
        }
        const uint8_t* p = base + at;
        const size_t avail = script.size() - at;
        const uint8_t op = p[0];
        const size_t n = script_instruction_size(p, avail);
        std::string s;
        bool done = false;
        if (n == 0) {
            // an end opcode or a cut instruction: raw bytes
        } else if (op == kScriptGuardEnd) {
            depth = 0;
            branch_ends.clear();
            line("end");
            done = true;
        } else if (op == kScriptGuard) {
            line("scenario " + operand_text('w', p + 1));
            depth = 1;
            done = true;
        } else if (op == kScriptPlace && n > 6) {
            for (const PlaceDef& k : kPlaces)
                if (k.kind == p[5]) {
                    s = std::string("place ") + k.name + ' ' + operand_text('l', p + 1);
                    done = operands_text(k.operands, p + 6, n - 6, s);
                }
            if (done) line(s);
        } else if (op == kScriptIf || op == kScriptIfNot) {
            if (p[1] <= 30) {
                // race_caste prints its second operand unsigned, because the assembler refuses
                // negative values there.
                s = std::string(op == kScriptIf ? "if " : "ifnot ") + kConds[p[1]].name + ' ' + operand_text('w', p + 2) +
                    ' ' + operand_text(kConds[p[1]].b == 'u' ? 'u' : 'w', p + 4);
                // The end is measured as the assembler patched it: a branch at 40 with length 12
                // ends at 40 + 8 + 12 = 60. One that would run past the script is printed as bytes
                // instead.
                const size_t end = at + 8 + plat::le16(p + 6);
                if (end <= script.size()) {
                    line(s);
                    ++depth;
                    branch_ends.push_back(end);
                    done = true;
                }
            }
        } else if (const OpDef* d = op_by_code(op)) {
            if (d->kind == kTrigger) {
                s = std::string("on ") + d->name;
                if (n >= 3 && operands_text(d->operands, p + 3, n - 3, s)) {
                    depth = 1;
                    line(s);
                    depth = 2;
                    done = true;
                }
            } else {
                s = d->name;
                done = operands_text(d->operands, p + 1, n - 1, s);
                if (done) line(s);
            }
        }
        if (!done) {
            // Only one byte is given up and decoding resumes at the next, so any partial operand
            // text in s is dropped.
            line("byte " + std::to_string(op));
            at += 1;
            continue;
        }
        at += n;
    }
    // A branch that ends exactly at the end of the script is still open here, because the loop
    // stops before its end offset is compared.
    while (!branch_ends.empty()) {
        branch_ends.pop_back();
        --depth;
        line("end");
    }
    return text;
}
