// The terrain mesh rebuilt after the viewer crosses into another cell, at view ranges 10 and 20
// (radius 13 and 26 cells), over a hilly 256 x 256 height map. The target: under 1 ms at range 20
// on one core. No region is entered, so no surface objects are realised: the figure is the mesh's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "terrain/ptemap.h"
#include "terrain/zqpte_mesh.h"
#include "terrain/zqpte_state.h"

namespace {

void BM_MeshAfterCellChange(benchmark::State& state) {
    const float range = static_cast<float>(state.range(0));
    std::vector<uint8_t> heights(kPteMapCells);
    for (int r = 0; r < kPteMapSide; ++r)
        for (int c = 0; c < kPteMapSide; ++c)
            heights[static_cast<size_t>(r * kPteMapSide + c)] =
                static_cast<uint8_t>(80 + 40 * std::sin(c * 0.21) + 30 * std::cos(r * 0.17));
    PteGlueState& g = pte_glue();
    g.region_index = -1;
    g.viewer.y = 127 << kPteCellShift;
    int cell = 127;
    g.viewer.x = cell << kPteCellShift;
    pte_mesh_build(heights.data(), g.mesh, range, true);  // buffers allocated once
    for (auto _ : state) {
        cell = cell == 127 ? 128 : 127;
        g.viewer.x = cell << kPteCellShift;
        pte_mesh_build(heights.data(), g.mesh, range, false);
        benchmark::DoNotOptimize(g.mesh.vertices.data());
    }
    state.counters["triangles"] = static_cast<double>(g.mesh.polygons.size());
}

}  // namespace

BENCHMARK(BM_MeshAfterCellChange)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);
