// Stand-ins for graphics-engine services that have not landed yet (see studio_pending.h).
#include "studio/studio_pending.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/GfxD3D.h"
#include "gfx/gfxdebug.h"

// stand-in until Model tree, transforms and animation lands
void studio_model_update(zqModel& model, float) { model.UpdateTransforms(); }

// stand-in until Model tree, transforms and animation lands
void studio_model_place(zqModel& model, const Vector3& rotation, const Vector3& position) {
    model.rotation = rotation;
    model.position = position;
    Matrix4 ry, rx, rz;
    ry.RotateY(rotation.y);
    rx.RotateX(rotation.x);
    rz.RotateZ(rotation.z);
    Matrix4 place = ry * rx * rz;  // about Y first, then X, then Z
    place.SetTranslation(position);
    model.userMatrix = place;
    model.UpdateTransforms();
}

// stand-in until Model tree, transforms and animation lands
void studio_model_bounding_box(zqModel& model, Vector3& min, Vector3& max) {
    min = Vector3(1e21f, 1e21f, 1e21f);
    max = Vector3(-1e21f, -1e21f, -1e21f);
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner((i & 1) ? model.treeMax.x : model.treeMin.x, (i & 2) ? model.treeMax.y : model.treeMin.y,
                             (i & 4) ? model.treeMax.z : model.treeMin.z);
        const Vector3 p = model.worldMatrix.Transform(corner);
        min = Vector3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = Vector3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
    }
}

// stand-in until Model tree, transforms and animation lands: models have no animations yet
void studio_model_set_animation(zqModel& model, int n) { model.currentAnimation = n; }
int studio_model_animation_count(const zqModel&) { return 0; }
const char* studio_model_animation_name(const zqModel&, int) { return nullptr; }

// stand-in until Model drawing and fade effects lands
void studio_model_set_opacity(zqModel& model, float opacity, bool recurse) {
    model.opacity = opacity;
    if (!recurse) return;
    for (int i = 0; i < model.ChildCount(); ++i) studio_model_set_opacity(*model.Child(i), opacity, true);
}

// stand-in until Model drawing and fade effects lands
void studio_model_draw(zqModel& model) {
    GfxD3D* g = RendererList;
    if (!g) return;
    if (model.GetMesh() && !model.GetMesh()->name.empty() && model.GetMesh()->name[0] != '~') {
        g->PushWorld();
        g->MultiplyWorld(model.worldMatrix);
        model.GetMesh()->Draw(g);
        g->PopWorld();
    }
    for (int i = 0; i < model.ChildCount(); ++i) studio_model_draw(*model.Child(i));
}

namespace {

struct GroupRecord {
    std::string file;
    Vector3 rotation, position;
};

// Reads a group file from the renderer's first library: false when it is not there.
bool read_group(const char* name, std::vector<GroupRecord>& out, int& count) {
    out.clear();
    count = 0;
    GfxD3D* g = RendererList;
    const GfxShellServices& shell = gfx_shell_services();
    std::vector<uint8_t> bytes;
    if (!name || !g || g->mainArchive <= 0 || !shell.read_file || !shell.read_file(g->mainArchive, name, bytes))
        return false;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    if (!(in >> count) || count < 0) {
        count = 0;
        return true;
    }
    for (int i = 0; i < count; ++i) {
        char c = 0;
        while (in.get(c) && c != '{') {
        }
        GroupRecord r;
        if (!(in >> r.file >> r.rotation.x >> r.rotation.y >> r.rotation.z >> r.position.x >> r.position.y >>
              r.position.z))
            break;
        while (in.get(c) && c != '}') {
        }
        out.push_back(r);
    }
    count = static_cast<int>(out.size());  // a text that ends early gives fewer records
    return true;
}

}  // namespace

// stand-in until Model groups and instance lists lands
std::vector<std::unique_ptr<zqModel>> LoadModelGroup(const char* fileName) {
    std::vector<GroupRecord> records;
    int n = 0;
    std::vector<std::unique_ptr<zqModel>> models;
    if (!read_group(fileName, records, n)) return models;
    const GfxShellServices& shell = gfx_shell_services();
    for (const GroupRecord& r : records) {
        std::vector<uint8_t> bytes;
        if (!shell.read_file(RendererList->mainArchive, r.file.c_str(), bytes)) {
            models.emplace_back();
            GfxLog.Write("Can't load instance " + r.file);
            continue;
        }
        models.push_back(std::make_unique<zqModel>(r.file.c_str(), nullptr));
        studio_model_place(*models.back(), r.rotation, r.position);
    }
    return models;
}

// stand-in until Model groups and instance lists lands
std::vector<std::string> LoadModelNameList(const char* fileName) {
    std::vector<GroupRecord> records;
    int n = 0;
    std::vector<std::string> names;
    if (!read_group(fileName, records, n)) return names;
    for (const GroupRecord& r : records) names.push_back(r.file);
    return names;
}

// stand-in until Special-effect base, effect list and render batches lands: the editor makes no
// effects yet, so the list is always empty
void studio_effects_clear() {}
void studio_effects_frame() {}

