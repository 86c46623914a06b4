// Fuzz target: effect presets. Reads the input as a parameter file; every section whose middle name
// is an effect type is loaded into an effect of that class, which then runs a few frames (without
// a renderer: the geometry is built, nothing is drawn) and is saved again. Refused counts must keep
// every mesh within its buffers and 16-bit indices.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/ParamFile.h"
#include "gfx/zqSpecialFX.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    ReadParamFile(in);
    struct Name {
        std::string group, type, section;
    };
    std::vector<Name> names;
    for (const auto& c : ParamFile::Categories())
        for (const auto& g : c->groups)
            for (const auto& s : g->sections) names.push_back({c->name, g->name, s->name});
    ParamFile pf;
    EffectList list;
    list.Add(new SpecialEffect(0, Vector3(), 0, nullptr, EFFECT_MANUAL, 0));
    for (const Name& n : names) {
        int type = -1;
        for (int t = 0; t < EFFECT_TYPE_COUNT; ++t)
            if (ParamEntry(EffectTypeName(t)).NameEquals(n.type)) type = t;
        // Large particle counts are allowed but slow; the fuzzer looks at the shapes.
        int particles = 0;
        const ParamSection* s = pf.FindSection(n.group.c_str(), n.type.c_str(), n.section.c_str());
        pf.GetInt(s, "NumParticles", particles);
        if (type < 0 || particles > 5000) continue;
        SpecialEffect* e = NewEffectOfType(type, Vector3(1, 2, 3));
        if (!e) continue;
        list.Add(e);
        e->LoadParams(n.group.c_str(), n.section.c_str());
        for (int f = 0; f < 3; ++f) list.RunFrame();
        if (list.Contains(e)) e->SaveParams("fuzz copy", n.section.c_str());
        list.Clear();
    }
    ParamFile::Clear();
    return 0;
}
