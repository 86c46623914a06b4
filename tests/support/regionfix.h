// Region fixtures: a galaxy parsed from the connections writer, one-box models and region group
// files written with the group writer, served to the renderer's models library (GfxFiles).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "regions/connect.h"
#include "support/gfxfix.h"
#include "world/model_group.h"

class GfxD3D;

namespace testsupport {

// A model file of one node named `node` holding a box of the half size about the origin.
std::vector<uint8_t> box_model_file(float half, const std::string& node = "hull",
                                    const std::string& texture = "hull.bmp");
// Makes the region array from region descriptions (as connect.dat would).
void galaxy_load(const std::vector<RegionDesc>& regions);
// A space region with a station (kind 8) at each position, ids from `base`.
RegionDesc region_with_stations(const std::string& name, const std::vector<Vector3d>& stations, int16_t base = 1);
// The group file of a region: one instance per structure, each shown by `model` (a ".3D" name).
GroupFileDesc region_group(const RegionDesc& region, const std::string& model);
// Frees the groups, the regions and the names they used.
void world_free();

// A renderer on the Null driver that reads models and group files from the mounted resource
// libraries (the game folder's), while it lives.
class LibraryRenderer {
public:
    LibraryRenderer();
    ~LibraryRenderer();
    bool ok() const { return ok_; }
    GfxD3D* gfx() const { return gfx_.get(); }
private:
    NullDriverScope driver_;
    std::unique_ptr<GfxD3D> gfx_;
    bool ok_ = false;
};

}  // namespace testsupport
