/*
 * Packs a trail marker into the raw data bytes of a region item and unpacks it again, both
 * directions going through one set of byte offsets so that they cannot drift apart.
 */
#include "world/trail.h"

#include <cstring>

#include "regions/region.h"

namespace {
// Size fills bytes 0 to 3, colour 4 to 7, and the corners start at 8, 32 and 56.
constexpr size_t kSizeAt = 0, kColourAt = 4, kCornersAt = 8;
constexpr size_t kCornerBytes = 3 * sizeof(double);
// The corners end at byte 80, so a smaller data array stops the build.
static_assert(kCornersAt + 3 * kCornerBytes <= sizeof(RegionItem::data));

void put_vec(uint8_t* at, const Vector3d& v) {
    const double xyz[3] = {v.x, v.y, v.z};
    std::memcpy(at, xyz, sizeof xyz);
}
Vector3d get_vec(const uint8_t* at) {
    double xyz[3];
    std::memcpy(xyz, at, sizeof xyz);
    return {xyz[0], xyz[1], xyz[2]};
}
}  // namespace

void trail_marker_write(RegionItem& item, const TrailMarker& m) {
    std::memcpy(item.data + kSizeAt, &m.size, sizeof m.size);
    std::memcpy(item.data + kColourAt, &m.colour, sizeof m.colour);
    for (int i = 0; i < 3; ++i) put_vec(item.data + kCornersAt + i * kCornerBytes, m.corners[i]);
}

TrailMarker trail_marker_read(const RegionItem& item) {
    TrailMarker m;
    std::memcpy(&m.size, item.data + kSizeAt, sizeof m.size);
    std::memcpy(&m.colour, item.data + kColourAt, sizeof m.colour);
    for (int i = 0; i < 3; ++i) m.corners[i] = get_vec(item.data + kCornersAt + i * kCornerBytes);
    return m;
}
