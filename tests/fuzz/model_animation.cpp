// Fuzz target: animation files ("ANIM") read with a model: the input is served as the two
// animation files of a small model (one node with vertex frames) and the model is loaded, played
// through both animations with cross-fades and odd time steps, drawn on the Null device and freed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gfx/GfxD3D.h"
#include "gfx/model_writer.h"
#include "gfx/zqModel.h"
#include "platform/d3d/null/d3d_null.h"
#include "support/gfxfix.h"

namespace {

struct World {
    testsupport::NullDriverScope driver;
    testsupport::GfxFiles files;
    std::unique_ptr<GfxD3D> gfx;
    std::vector<uint8_t> model;
    World() {
        ModelWriterNode root;
        root.name = "root";
        add_box(root.mesh, Vector3(0, 0, 0), Vector3(1, 1, 1));
        ModelWriterNode arm;
        arm.name = "arm";
        arm.mesh.flags = 0x04 | 0x01 | 0x02;  // vertex frames, packed positions, indexed normals
        add_box(arm.mesh, Vector3(0, 0, 0), Vector3(0.5f, 0.5f, 0.5f));
        root.children = {arm};
        model = write_model(root);
        const std::string list = "FUZZ first\nFUZZ second\n";
        files.main["fz.ini"] = std::vector<uint8_t>(list.begin(), list.end());
        gfx = std::make_unique<GfxD3D>();
        if (gfx->Initialize(nullptr, nullptr) != 1) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    world->files.main["FUZZ.3D"] = std::vector<uint8_t>(data, data + size);
    {
        zqModel model;
        if (model.LoadFromMemory(world->model, "fz.3d", nullptr) != 1) std::abort();
        const int count = static_cast<int>(model.GetMesh()->animations.size());
        if (count != 0 && count != 2) std::abort();
        for (float dt : {0.0f, 0.05f, 1.0e6f, -1.0f, 0.3f}) {
            model.Update(dt);
            model.Draw(1, 1);
        }
        model.SetAnimation(1, 1);
        model.SetAnimationFrame(1);
        for (int i = 0; i < 20; ++i) model.Update(0.07f);
        model.SetAnimation(-1, 0);
        model.Update(0.1f);
        model.SetAnimation(0, 0);
        model.Update(0.1f);
        model.Draw(1, 1);
        for (int i = 0; i < model.GetChildCount(); ++i) {
            const zqModel* n = model.GetChild(i);
            const int frames = static_cast<int>(n->GetMesh()->frameMatrices.size());
            if (frames > 0 && (n->frame < 0 || n->frame >= frames || n->nextFrame < 0 || n->nextFrame >= frames))
                std::abort();
        }
    }
    if (!meshBase.empty()) std::abort();
    // The Null device records every call and the archives every read: both lists would grow from
    // run to run, and each run would pay for the ones before.
    dynamic_cast<plat::d3d::NullDevice&>(*world->gfx->pd3dDevice).clear_record();
    world->files.reads.clear();
    return 0;
}
