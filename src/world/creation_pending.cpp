// Stand-ins for services other Parts build (see creation_pending.h).
#include "world/creation_pending.h"

#include <memory>
#include <string>
#include <vector>

#include "gfx/zqModel.h"
#include "platform/fs.h"
#include "regions/region.h"
#include "shell/winmain.h"
#include "world/dynamic.h"
#include "world/model_group.h"

namespace {

// stand-in until model groups and region loading lands: the loaded groups, oldest first.
struct PendingGroup {
    std::unique_ptr<ModelGroup> group;
    std::unique_ptr<zqModel> model;
};
std::vector<PendingGroup>& pending_groups() {
    static std::vector<PendingGroup> groups;
    return groups;
}

}  // namespace

ModelGroup* group_find(std::string_view name) {
    auto& groups = pending_groups();
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        if (plat::fs_name_equal(it->group->name, name)) return it->group.get();
    const std::string file(name);
    auto model = std::make_unique<zqModel>();
    if (!model->Load(file.c_str(), nullptr)) return nullptr;
    game_log_above(1, "Loading group %s\n", file.c_str());
    PendingGroup g{std::make_unique<ModelGroup>(), std::move(model)};
    g.group->name = file;
    const Vector3 diagonal = g.model->treeMax - g.model->treeMin;
    g.group->radius = diagonal.Length() * 0.5f;
    groups.push_back(std::move(g));
    return groups.back().group.get();
}

zqModel* model_group_model(const ModelGroup* group) {
    for (auto& g : pending_groups())
        if (g.group.get() == group) return g.model.get();
    return nullptr;
}

void dynamic_model_create(RegionObject* obj) {
    if (!obj || obj->model) return;
    if (zqModel* m = model_group_model(obj->model_group)) obj->model = new zqModel(*m);
}

int group_flush() {
    auto& groups = pending_groups();
    if (groups.empty()) return 0;
    game_log_above(2, "Flushing group %s\n", groups.front().group->name.c_str());
    groups.erase(groups.begin());
    return 1;
}

RegionRecord* region_find_by_name(std::string_view name) {
    for (auto& r : region_array())
        if (r.name && plat::fs_name_equal(r.name, name)) return &r;
    return nullptr;
}

void region_load(RegionRecord* region, int, int) {
    if (!region || region->loaded) return;
    RegionRecord** tail = &region_live_head();
    while (*tail) tail = &(*tail)->next_live;
    *tail = region;
    region->next_live = nullptr;
    region->loaded = 1;
}

void regions_reset() {
    for (auto& r : region_array()) {
        region_items_free(r);
        while (RegionObject* t = r.transients) {
            r.transients = t->next;
            delete t->model;
            region_object_free(t);
        }
        DynamicObject* o = r.objects;
        r.objects = nullptr;
        while (o) {
            DynamicObject* next = o->next ? o->next->as_dynamic() : nullptr;
            o->next = nullptr;
            if (o->craft_slot < 0 || o->craft_slot >= kFleetCraftCount) {
                delete o->model;
                o->model = nullptr;
                region_object_free(o);
            }
            o = next;
        }
        r.next_live = nullptr;
        r.loaded = 0;
        r.flags = 0;
    }
    region_live_head() = nullptr;
}

void cloak_fire_check(DynamicObject& obj) {
    if (obj.cloak == kCloakOn || obj.cloak == kCloakFadingIn) obj.cloak = kCloakFadingOut;
}
