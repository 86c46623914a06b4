// The script instruction table, the assembler and the disassembler.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "regions/script_code.h"

namespace {

std::vector<ScriptLine> lines_of(const std::string& text) {
    std::vector<ScriptLine> out;
    std::istringstream in(text);
    std::string l;
    int n = 0;
    while (std::getline(in, l)) out.push_back({++n, l});
    return out;
}

ScriptNames names() {
    static const std::map<std::string, int> ids = {{"VIDEZOHQ", 1}, {"Videzo lane", 2}, {"scout", 2051}};
    static const std::map<std::string, int> regions = {{"XC1Z", 9}, {"HELIOS MINORZ", 1}};
    static const std::map<std::string, int> texts = {{"HELLO", 1}, {"VOICE", 2}};
    static const std::map<std::string, int> classes = {{"FIGHTER", 1}, {"RAIDER", 24}};
    auto from = [](const std::map<std::string, int>& m) {
        return [&m](std::string_view n) -> std::optional<int> {
            auto it = m.find(std::string(n));
            if (it == m.end()) return std::nullopt;
            return it->second;
        };
    };
    return {from(ids), from(regions), from(texts), from(classes)};
}

std::vector<uint8_t> assemble_code(const std::string& text) {
    std::vector<uint8_t> out;
    int line = 0;
    std::string error;
    EXPECT_TRUE(script_assemble(lines_of(text), names(), out, line, error)) << "line " << line << ": " << error;
    return out;
}

// Every instruction of the script, stepping by the size table from the start.
std::vector<size_t> walk(const std::vector<uint8_t>& s) {
    std::vector<size_t> at;
    std::vector<uint8_t> closed = s;
    closed.push_back(kScriptEnd);
    const uint8_t* end = closed.data() + closed.size();
    for (const uint8_t* p = closed.data(); p; p = script_instruction_next(p, end)) at.push_back(static_cast<size_t>(p - closed.data()));
    return at;
}

// One of every kind of instruction: the movement program, every placement kind, triggers with
// fixed and counted operands, branches, every action form and the list forms.
const char* kEverything = R"(place near 120000 VIDEZOHQ 9 scout
dock "Videzo lane" 3
jump VIDEZOHQ
goto 2
dash scout
orbit VIDEZOHQ 8000 200 -3 4
hyperjump XC1Z
stop
scenario 0
  on start
    say 0 HELLO VOICE
    signal 12 5
  on user_event 20
    if present scout
      flag3 1 self
      ifnot in_region scout "HELIOS MINORZ"
        escort scout 1
      end
    end
    launch -1 24 4 17 1 5 0 0
    add_store self 2 10 3 11
    move_store self scout 1 7
    patrolz self 0 3 4 5
    create 1 2 3 4 5 6 7 8 9 10 11
    pteautogenobj XC1Z RAIDER 1 2 3 4
    create_hostile 1 2 FIGHTER 3 -1
    damage_system 0 3 -20
    resupply 10 self scout 1
    tow scout 156 VIDEZOHQ 12
    destroy self 0 0
    skip 0
    return
  on damage scout -5
  on detect_criteria 1 2 1 0 0 0 2051
end
scenario 3
  on destroyed scout any
    acm_off 1
end
)";

TEST(ScriptCode, AssemblyRoundTripsThroughTheDisassembler) {
    const auto bytes = assemble_code(kEverything);
    ASSERT_FALSE(bytes.empty());
    const std::string text = script_disassemble(bytes);
    EXPECT_EQ(assemble_code(text), bytes) << text;
    // The disassembly of the disassembly is stable.
    EXPECT_EQ(script_disassemble(assemble_code(text)), text);
}

TEST(ScriptCode, DisassemblingBranchesLeftOpenAcrossAGuard) {
    // Two branches open, then a scenario guard (which starts at depth 1), then both branches end
    // at once: more ends than the guard's depth. The text still comes out, ends at the margin.
    const std::vector<uint8_t> bytes = {kScriptIf, 23, 0, 0, 0, 0, 13, 0,  // ends at 21
                                        kScriptIf, 23, 0, 0, 0, 0, 5,  0,  // ends at 21
                                        kScriptGuard, 0, 0, 5, 0, kScriptEnd};
    std::string text;
    ASSERT_NO_THROW(text = script_disassemble(bytes));
    EXPECT_EQ(text, "if always 0 0\n  if always 0 0\n    scenario 0\nend\nend\nbyte 195\n");
}

TEST(ScriptCode, TheSizeTableStepsThroughEveryAssembledInstruction) {
    const auto bytes = assemble_code(kEverything);
    const auto at = walk(bytes);
    // The walk ends on the appended end byte, having landed on every instruction start.
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(at.back(), bytes.size());
    EXPECT_EQ(bytes[at[0]], kScriptPlace);
    EXPECT_EQ(at[1], 14u);  // a kind-8 placement is 14 bytes
    size_t guards = 0, closes = 0;
    for (size_t i : at) {
        if (i < bytes.size() && bytes[i] == kScriptGuard) ++guards;
        if (i < bytes.size() && bytes[i] == kScriptGuardEnd) ++closes;
    }
    EXPECT_EQ(guards, 2u);
    EXPECT_EQ(closes, 2u);
}

TEST(ScriptCode, LengthsAreFilledIn) {
    const auto b = assemble_code("place spawn 0\nstop\nscenario 2\n on user_event 7\n  if hit self\n   nop\n  end\n  return\n on start\n  nop\nend\n");
    // place spawn: 6 bytes, stop: 1, then the guard at 7.
    ASSERT_EQ(b[7], kScriptGuard);
    EXPECT_EQ(b[8] | b[9] << 8, 2);
    const size_t guard_len = b[10] | b[11] << 8;
    EXPECT_EQ(7 + guard_len, b.size());  // through its closing byte
    EXPECT_EQ(b.back(), kScriptGuardEnd);
    // The user-event handler runs from the byte after its opcode to the next handler.
    ASSERT_EQ(b[12], 21);
    const size_t handler_len = b[13] | b[14] << 8;
    EXPECT_EQ(b[13 + handler_len], 20);  // the start trigger follows
    // The branch guards exactly the one nop.
    ASSERT_EQ(b[17], kScriptIf);
    EXPECT_EQ(b[18], 8);  // condition: hit
    EXPECT_EQ(b[19] | b[20] << 8, 4096);
    EXPECT_EQ(b[23] | b[24] << 8, 1);
    EXPECT_EQ(b[25], 123);
    // The last handler ends at the closing byte.
    const size_t last = b.size() - 1 - 3 - 1;  // start trigger (3) + nop (1) before the 44
    EXPECT_EQ(b[last], 20);
    EXPECT_EQ(last + 1 + (b[last + 1] | b[last + 2] << 8), b.size() - 1);
}

TEST(ScriptCode, MistakesNameTheirLine) {
    struct Case {
        const char* text;
        int line;
        const char* what;
    };
    const Case cases[] = {
        {"place near 0 nowhere 1 0\n", 1, "unknown craft or structure nowhere"},
        {"stop\nplace wobble 0\n", 2, "unknown placement"},
        {"scenario 0\n nop\nend\n", 2, "outside a handler"},
        {"on start\n", 1, "outside a scenario"},
        {"scenario 0\n on start\n  escort self 300\nend\n", 3, "outside 0..255"},
        {"scenario 0\n on start\n  escort self\nend\n", 3, "too few operands"},
        {"scenario 0\n on start\n  nop 1\nend\n", 3, "too many operands"},
        {"scenario 0\n on start\n  if present self\n   nop\n", 3, "if block without end"},
        {"scenario 0\n on start\nend\nend\n", 4, "end without an open block"},
        {"scenario 0\n on teleport\nend\n", 2, "unknown trigger"},
        {"scenario 0\n on start\n  say 0 NOPE 0\nend\n", 3, "unknown text"},
        {"scenario 0\n on start\n  frobnicate\nend\n", 3, "unknown instruction"},
        {"scenario 0\n on start\n  if sideways 1\n  end\nend\n", 3, "unknown condition"},
        {"scenario 0\nend\nplace spawn 0\n", 3, "movement program"},
        {"scenario 0\n on start\n  say 0 \"HELLO 0\nend\n", 3, "unclosed quote"},
        {"scenario 0\n on start\n  add_store self 1 2 3\nend\n", 3, "even count"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        int line = 0;
        std::string error;
        EXPECT_FALSE(script_assemble(lines_of(c.text), names(), out, line, error)) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
        EXPECT_NE(error.find(c.what), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(ScriptCode, SizesByKindCountAndEnd) {
    struct Case {
        std::vector<uint8_t> bytes;
        size_t size;
    };
    const Case cases[] = {
        {{5, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0}, 14},
        {{5, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 24},
        {{5, 0, 0, 0, 0, 11}, 6},
        {{5, 0, 0, 0, 0, 99}, 1},            // an unknown kind is one byte
        {{46, 0, 0, 2, 0, 1, 0, 2, 0, 3, 0, 4, 0}, 13},
        {{46, 0, 0, 0xff, 0xff}, 0},         // a negative count stops the walk
        {{63, 0, 0, 0, 0, 0, 0, 1, 0, 9, 0}, 11},
        {{62, 0, 0}, 0},                     // cut short
        {{0xC3}, 0},
        {{7}, 0},
        {{44}, 1},
        {{150, 4, 0}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(script_instruction_size(c.bytes.data(), c.bytes.size()), c.size) << int(c.bytes[0]);
    const uint8_t end_op[] = {4, 0xC3};
    EXPECT_EQ(script_instruction_next(end_op, end_op + 2), nullptr);
}

TEST(ScriptCode, ActionNamesForTheLog) {
    const uint8_t patrol[] = {73, 1, 0};
    EXPECT_EQ(script_action_name(patrol, 3), "patrol ");
    const uint8_t jump[] = {14, 1, 0};
    EXPECT_EQ(script_action_name(jump, 3), "jump");
    const uint8_t sos[] = {84, 1, 1, 0};
    EXPECT_EQ(script_action_name(sos, 4), "emit sos");
    const uint8_t odd[] = {200};
    EXPECT_EQ(script_action_name(odd, 1), "(200)");
    const uint8_t orbit[] = {10};
    EXPECT_EQ(script_action_name(orbit, 1), "(10)");
    const auto launch = assemble_code("scenario 0\n on start\n  launch -1 24 4 17 1 -5 0 300\nend\n");
    EXPECT_EQ(script_action_name(launch.data() + 8, 16), "Launch -1,24,4,17,1,-5,0,300\n");
}

}  // namespace
