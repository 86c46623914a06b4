// Fuzz target: the explosion preset file (kvlxpl.ini) as object set-up applies it: the input is
// the file's text; its first line names the section to apply. A small two-node model (named
// "hull" and "fin") takes the section twice, with and without removing the old quads, then
// starts, advances and resets its break-up. Every quad must be finite and have four corners.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "gfx/model_writer.h"
#include "gfx/zqMesh.h"
#include "gfx/zqModel.h"

namespace {

ModelWriterNode node(const char* name, const Vector3& at) {
    ModelWriterNode n;
    n.name = name;
    n.pivot.SetTranslation(at);
    add_box(n.mesh, Vector3(0, 0, 0), Vector3(1, 1, 2));
    return n;
}

void check(const zqModel& m) {
    for (const ModelTag* t = m.tags; t; t = t->next) {
        if (t->pointCount != 4) std::abort();
        for (const Vector3& q : t->quad)
            if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) std::abort();
    }
    for (int i = 0; i < m.GetChildCount(); ++i) check(*m.GetChild(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> file = [] {
        ModelWriterNode root = node("hull", Vector3(0, 0, 0));
        root.children = {node("fin", Vector3(0, 2, 0))};
        return write_model(root);
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t eol = text.find('\n');
    const std::string section = text.substr(0, eol == std::string::npos ? text.size() : eol);
    {
        zqModel model;
        if (model.LoadFromMemory(std::span<const uint8_t>(file), "fuzz.3d", nullptr) != 1) std::abort();
        model.Update(0.0f);
        const int first = model.ApplyExplosionPreset(text, section.c_str(), 0);
        const int tags = model.GetTagCount();
        if (model.ApplyExplosionPreset(text, section.c_str(), 1) != first) std::abort();
        if (first == 1 && (tags != 0 || model.GetTagCount() != 0)) std::abort();
        check(model);
        model.SetBreakUpGravity(1.0f);
        model.StartBreakUp();
        for (int i = 0; i < 4; ++i) {
            model.AdvanceBreakUp(5000);
            for (int c = 0; c < model.GetChildCount(); ++c) {
                Matrix4 e;
                model.GetChild(c)->ApplyBreakUpMotion(e);
            }
        }
        model.ResetBreakUp();
        if (model.AnyPieceFlying()) std::abort();
    }
    if (!meshBase.empty()) std::abort();
    return 0;
}
