// Fuzz target: the entity definitions parser. The input is parsed as the text after the digest
// line; the table keeps its limits and every accessor answers inside them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/fe_entity.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const EntityList t = entities_parse(text.c_str(), "entity.ini");
    if (t.CasteCount() > kEntityMaxCastes) __builtin_trap();
    for (int c = 0; c < t.CasteCount(); ++c) {
        if (t.CareerCount(c) > kEntityMaxCareers || t.Caste(c)->name.size() > kEntityMaxName) __builtin_trap();
        for (int k = 0; k < t.CareerCount(c); ++k) {
            const int races = t.RaceCount(c, k);
            if (races < 1 || races > kEntityMaxRaces) __builtin_trap();
            for (int r = 0; r < races; ++r) {
                if (t.TypeCount(c, k, r) > kEntityMaxTypes) __builtin_trap();
                if (t.Type(c, k, r, t.TypeCount(c, k, r))) __builtin_trap();
            }
        }
    }
    return 0;
}
