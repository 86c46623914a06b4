// The instruction set of compiled mission scripts: the size of every instruction, the keyword
// each action writes to the game log, and the assembler and disassembler of the script text that
// mission sources (data/missions/*.txt) hold. mkdata and the tests use the same tables.
//
// Script text, one instruction a line (';' starts a comment; a token with blanks is quoted):
//
//   place KIND HOLD OPERANDS...   start placement (opcode 5); KIND near, surface, orbit, spawn,
//                                 formation; HOLD the activation time in ms (0: at once)
//   orbit|jump|goto|dash|dock|hyperjump OPERANDS...   movement steps (opcodes 10, 14-18)
//   stop                          end of the movement program (opcode 6)
//   scenario N ... end            a block of handlers for timeline scenario N (0: always)
//   on TRIGGER OPERANDS...        a handler: the trigger and the actions up to the next `on`
//                                 or the block's `end`
//   if|ifnot CONDITION A [B] ... end   a guarded block (the branch's length is filled in)
//   KEYWORD OPERANDS...           an action by its log keyword (blanks written as '_')
//   byte N...                     raw bytes (what the disassembler writes for unknown opcodes)
//
// Operands are numbers (decimal or 0x hex) or names: ids take a craft or structure name or
// self, any, fleet, home, leader, target, detected, disabled, sos; regions a region name; texts
// a text name of the mission; classes a class name. Every length field is filled in by the
// assembler: a trigger's length counts from the byte after its opcode to the end of its handler,
// a scenario guard's from its opcode through its closing byte 44, a branch's the guarded block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Opcodes with a fixed meaning outside the action table.
constexpr uint8_t kScriptPlace = 5;
constexpr uint8_t kScriptMoveEnd = 6;
constexpr uint8_t kScriptGuard = 19;
constexpr uint8_t kScriptGuardEnd = 44;
constexpr uint8_t kScriptIf = 0x90;
constexpr uint8_t kScriptIfNot = 0x91;
constexpr uint8_t kScriptSkip = 150;
constexpr uint8_t kScriptEnd = 0xC3;

// Size in bytes of the instruction at p (opcode included) with avail bytes readable from p;
// 0 for an end opcode (no next instruction) or when the size would need bytes beyond avail.
size_t script_instruction_size(const uint8_t* p, size_t avail);
// The instruction after p in a script ending at end; null when p is an end opcode or the next
// instruction would lie at or beyond end.
const uint8_t* script_instruction_next(const uint8_t* p, const uint8_t* end);
// The keyword of the action at p for the game log ("(%d)" for an opcode without one; opcode 62
// gives its "Launch ..." line, which needs its 16 bytes).
std::string script_action_name(const uint8_t* p, size_t avail);

// What names in script text stand for. Each lookup gives the number or nothing.
struct ScriptNames {
    std::function<std::optional<int>(std::string_view)> id;              // craft and structures
    std::function<std::optional<int>(std::string_view)> region;          // region index
    std::function<std::optional<int>(std::string_view)> text;            // text table number
    std::function<std::optional<int>(std::string_view)> class_position;  // position in the class table
};

// One line of script text with its source line number.
struct ScriptLine {
    int line = 0;
    std::string text;
};

// Assembles the lines into out (no closing 0xC3: the loader appends it). False on the first
// mistake, with its line in error_line and what in error.
bool script_assemble(const std::vector<ScriptLine>& lines, const ScriptNames& names, std::vector<uint8_t>& out,
                     int& error_line, std::string& error);
// Script text for a compiled script, operands as numbers; assembling it gives the same bytes.
std::string script_disassemble(std::span<const uint8_t> script);
