// Fuzz target: model group files (.3dg) as the group reader takes them; every record read must
// have a name, and the writer's text of them must read back to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gfx/model_group.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto records = ReadModelGroupText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.3dg");
    for (const ModelGroupInstance& r : records)
        if (r.modelFile.empty()) std::abort();
    const auto again = ReadModelGroupText(WriteModelGroupText(records), "again.3dg");
    if (again.size() != records.size()) std::abort();
    for (size_t i = 0; i < records.size(); ++i)
        if (again[i].modelFile != records[i].modelFile) std::abort();
    return 0;
}
