// Fuzz target: the object table parser. Parses the input, checks the tables agree, looks a
// model up, then frees the table.
#include <cstddef>
#include <cstdint>

#include "core/game_exit.h"
#include "world/objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        objects_parse({data, size}, "objects.dat");
    } catch (const GameExit&) {
        return 0;
    }
    if (object_data().size() != object_kind_names().size()) __builtin_trap();
    if (objects_drift_kind() >= objects_kind_count()) __builtin_trap();
    objects_find_model("CARGO1.3D");
    objects_free();
    return 0;
}
