// Fuzz target: the saved forms of the crew classes (officer, pilot, marine, guest and the plain
// member). The first byte picks the class; the rest is read as members of that class until one
// fails, and every member read must write out to exactly the bytes it was read from.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/bytes.h"
#include "player/crew_classes.h"

namespace {
std::unique_ptr<CrewMember> member_of(uint8_t kind) {
    switch (kind % 5) {
    case 0: return std::make_unique<FirstOfficer>();
    case 1: return std::make_unique<Pilot5>();
    case 2: return std::make_unique<MarineC>();
    case 3: return std::make_unique<Guest>();
    default: return std::make_unique<Intruder>();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    plat::ByteReader in(data + 1, size - 1);
    for (;;) {
        const size_t start = in.pos();
        std::unique_ptr<CrewMember> m = member_of(data[0]);
        if (!m->Read(in)) break;
        plat::ByteWriter out;
        m->Write(out);
        if (out.size() != in.pos() - start) __builtin_trap();
        if (!std::equal(out.data().begin(), out.data().end(), data + 1 + start)) __builtin_trap();
    }
    return 0;
}
