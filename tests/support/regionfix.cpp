/*
 * Turns short region descriptions into connection data, box models and group files, and can run a
 * renderer over the mounted libraries. The group's instances carry the structures' ids as their
 * kind, so a group should be built from the same description that was loaded.
 */
#include "support/regionfix.h"

#include "gfx/GfxD3D.h"
#include "gfx/gfx.h"
#include "gfx/model_writer.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "core/names.h"

namespace testsupport {

std::vector<uint8_t> box_model_file(float half, const std::string& node, const std::string& texture) {
    ModelWriterNode root;
    root.name = node;
    ModelWriterMaterial m;
    m.textures[0] = texture;
    root.mesh.materials = {m};
    add_box(root.mesh, Vector3(0, 0, 0), Vector3(half, half, half));
    return write_model(root);
}

void galaxy_load(const std::vector<RegionDesc>& regions) { connect_parse(connect_file_write(regions), "connect.dat"); }

RegionDesc region_with_stations(const std::string& name, const std::vector<Vector3d>& stations, int16_t base) {
    RegionDesc g;
    g.name = name;
    g.system_name = "SOL";
    g.backdrop_name = "stars";
    g.sector_name = "sector";
    g.quadrant_name = "CORE";
    g.structure_base = base;
    int16_t id = base;
    // With base 1, two positions become ids 1 and 2, named "station 1" and "station 2".
    for (const Vector3d& p : stations) {
        StructureDesc s;
        s.id = id++;
        s.kind = 8;
        s.position = p;
        s.name = "station " + std::to_string(s.id);
        g.structures.push_back(s);
    }
    return g;
}

GroupFileDesc region_group(const RegionDesc& region, const std::string& model) {
    GroupFileDesc g;
    g.saved_name = region.name;
    // The one child, which index 0 below refers to; it is present even when the region has no
    // structures.
    g.children.push_back({model, {}});
    for (const StructureDesc& s : region.structures) {
        GroupInstanceDesc in;
        in.child = 0;
        in.kind = s.id;
        in.position = s.position;
        g.instances.push_back(in);
    }
    return g;
}

// The names go last because the groups and regions used them.
void world_free() {
    regions_reset();
    groups_flush_all();
    regions_free();
    name_table_free();
}

LibraryRenderer::LibraryRenderer() {
    // Set before the renderer exists and cleared only after it is destroyed, so the services cover
    // its whole life.
    gfx_set_shell_services(gfx_resource_library_services([] { return 0; }));
    gfx_ = std::make_unique<GfxD3D>();
    ok_ = gfx_->Initialize(nullptr, nullptr) == 1;
}

LibraryRenderer::~LibraryRenderer() {
    gfx_.reset();
    gfx_set_shell_services({});
}

}  // namespace testsupport
