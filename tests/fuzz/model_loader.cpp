// Fuzz target: model files (.3d) as the loader reads them: node records with their mesh records,
// the tag section, the vertex build; then the root mesh reads the same bytes as an animation
// block and blends two of its frames, and the tree is copied and destroyed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "gfx/zqMesh.h"
#include "gfx/zqModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        zqModel model;
        if (model.LoadFromMemory(std::span<const uint8_t>(data, size), "fuzz.3d", nullptr) == 1) {
            if (!model.GetMesh() || model.GetChildCount() > kMaxModelChildren) std::abort();
            zqMesh& mesh = *model.GetMesh();
            for (uint16_t i : mesh.indices)
                if (i >= mesh.vertices.size()) std::abort();
            if (mesh.positionCount <= 4096) {
                mesh.AllocateFrames(1, 3);
                plat::ByteReader r(data, size);
                if (mesh.ReadFrames(r, 3)) mesh.SetFrame(0, 2, 0.5f);
            }
            zqModel copy(model);
            if (copy.GetMesh() != model.GetMesh()) std::abort();
        } else if (model.GetMesh() || model.loadError.empty()) {
            std::abort();
        }
    }
    if (!meshBase.empty()) std::abort();
    return 0;
}
