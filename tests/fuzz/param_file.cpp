// Fuzz target: the parameter-file reader. Reads the input, then checks that what the writer makes
// of the tree reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "gfx/ParamFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    ReadParamFile(in);
    ParamFile pf;
    for (const auto& c : ParamFile::Categories())
        for (const auto& g : c->groups)
            for (const auto& s : g->sections) {
                if (pf.FindSection(c->name.c_str(), g->name.c_str(), s->name.c_str()) != s.get()) __builtin_trap();
                Vector3 v;
                for (const auto& value : s->values) pf.GetVector(s.get(), value->name.c_str(), v);
            }
    std::ostringstream first;
    WriteParamFile(first);
    std::istringstream again(first.str());
    ReadParamFile(again);
    std::ostringstream second;
    WriteParamFile(second);
    if (first.str() != second.str()) __builtin_trap();
    ParamFile::Clear();
    return 0;
}
