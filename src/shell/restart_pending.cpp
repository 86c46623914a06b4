// Stand-ins for services the restart calls (see restart_pending.h).
#include "shell/restart_pending.h"

#include "regions/region.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "shell/winmain.h"
#include "world/dynamic.h"

namespace {
int32_t g_launch_countdown = 0;
}

bool savegame_read() { return false; }

void jump_arrival_point(RegionObject& obj, RegionRecord* region, int i, Vector3d& position, Vector3d& look) {
    const int count = region ? static_cast<int>(region->structures.size()) : 0;
    if (count == 0) {
        position = {0, 0, 0};
        look = {10000000.0, 0, 0};
        return;
    }
    if (i < 0 || i >= count) i = kvl::rand() % count;
    const StaticStructure& s = region->structures[static_cast<size_t>(i)];
    const RegionObject* body = s.object;
    const Vector3d b = body ? body->placement.position : s.position;
    const bool planet = s.kind >= kStructureBodyKind1 && s.kind <= kStructureBodyKind3;
    const int32_t r = static_cast<int32_t>((body ? body->radius : 0.0f) + obj.radius) +
                      (planet ? 400000 + kvl::rand() % 200000 : 15000 + kvl::rand() % 15000);
    Vector3d offset{static_cast<double>(r), (kvl::rand() % r) / 2.0, (kvl::rand() % r) / 2.0};
    if (body) {
        Vector3d turned;
        vec3d_mul_matrix(turned, offset, body->placement.rot);
        offset = turned;
    }
    position = {b.x + offset.x, b.y + offset.y, b.z + offset.z};
    look = {position.x + offset.x, position.y + offset.y, position.z + offset.z};
}

void launch_transition_start(int32_t countdown_ms) { g_launch_countdown = countdown_ms; }
int32_t launch_transition_countdown() { return g_launch_countdown; }
