// Fuzz target: the saved forms of compartments and crew members. The input is read as compartment
// records until one fails, then as crew members; every record read must write out to the bytes it
// was read from.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bytes.h"
#include "player/compartment.h"
#include "player/crew_member.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::ByteReader in(data, size);
    for (;;) {
        const size_t start = in.pos();
        Compartment c;
        if (!c.Read(in)) break;
        plat::ByteWriter out;
        c.Write(out);
        if (out.size() != in.pos() - start) __builtin_trap();
        if (!std::equal(out.data().begin(), out.data().end(), data + start)) __builtin_trap();
    }
    plat::ByteReader members(data, size);
    for (;;) {
        const size_t start = members.pos();
        CrewMember m;
        if (!m.Read(members)) break;
        plat::ByteWriter out;
        m.Write(out);
        if (out.size() != kCrewMemberSaveSize || members.pos() - start != kCrewMemberSaveSize) __builtin_trap();
        if (!std::equal(out.data().begin(), out.data().end(), data + start)) __builtin_trap();
    }
    return 0;
}
