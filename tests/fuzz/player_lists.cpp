// Fuzz target: the readers of the player file's list and market sections. The input is read as a
// command list, then a check list, then the 81 base records; whatever is read must write out and
// read back to the same counts and the same market bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bytes.h"
#include "player/baseprop.h"
#include "player/cmdlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::ByteReader in(data, size);
    CommandList commands;
    CheckList checks;
    BasePropertiesTable bases;
    if (!command_list_read(commands, in, nullptr, false) || !check_list_read(checks, in, nullptr, false)) return 0;
    const bool markets = bases.Read(in);
    plat::ByteWriter out;
    command_list_write(commands, out);
    check_list_write(checks, out);
    if (markets) bases.Write(out);
    plat::ByteReader again(out.data());
    CommandList commands2;
    CheckList checks2;
    BasePropertiesTable bases2;
    if (!command_list_read(commands2, again) || !check_list_read(checks2, again)) __builtin_trap();
    if (checks2.Count() != checks.Count()) __builtin_trap();
    uint16_t stored = 0;
    for (auto* n = commands.Head(); n; n = n->next) stored += n->entry->IsEmpty() ? 0 : 1;
    if (commands2.Count() != stored) __builtin_trap();
    if (markets) {
        if (!bases2.Read(again)) __builtin_trap();
        plat::ByteWriter once, twice;
        bases.Write(once);
        bases2.Write(twice);
        if (once.data() != twice.data()) __builtin_trap();
    }
    if (!again.at_end()) __builtin_trap();
    return 0;
}
