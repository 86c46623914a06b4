// Flight-path trail markers: region items laid behind an object by the per-object update and
// drawn by the region drawing as small triangles. The marker's own fields live in the item's
// data bytes: size (float32), colour code (uint32), then three corner points (3 x Vector3d).
#pragma once

#include <cstdint>

#include "core/types.h"

struct RegionItem;

constexpr uint32_t kTrailMarkerType = 0x100108;
constexpr int32_t kTrailMarkerLifetime = 5000;  // ms

struct TrailMarker {
    float size = 0;
    uint32_t colour = 0;            // colour code of the object's target list entry
    Vector3d corners[3];            // ahead, to the right and to the left of the item position
};

void trail_marker_write(RegionItem& item, const TrailMarker& m);
TrailMarker trail_marker_read(const RegionItem& item);
