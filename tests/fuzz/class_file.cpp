// Fuzz target: the class file parser. Parses the input, then walks every class: attribute
// searches, derivations, random concrete picks and element accesses; then frees the database.
#include <cstddef>
#include <cstdint>

#include "core/game_exit.h"
#include "world/class.h"

namespace {
void touch(const AttributeValue& v) {
    for (int i = 0; i < 3; ++i) {
        try {
            if (v.kind == kAttrList) touch(v.list_element(i));
            if (v.kind == kAttrStructure) touch(v.structure_element(i));
            if (v.kind == kAttrShortList) v.short_element(i);
        } catch (const GameExit&) {
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        class_parse({data, size}, "objclass.dat");
    } catch (const GameExit&) {
        return 0;
    }
    auto& classes = class_database().classes;
    for (size_t i = 0; i < classes.size(); ++i) {
        const ClassRecord& c = classes[i];
        for (int16_t tag : {1, 2, 3, 4, 8, 23})
            if (const ClassAttribute* a = c.FindAttribute(tag)) touch(*a->value);
        c.derives_from(&classes[0]);
        if (c.concrete_count != static_cast<int16_t>(c.concrete_subclasses.size())) __builtin_trap();
        int kind = class_pick_concrete(static_cast<int>(i));
        if (c.concrete_id != 0 ? kind != c.concrete_id : kind < 0) __builtin_trap();
    }
    class_free();
    return 0;
}
