// Model file loading speed: a model of 50000 triangles (ten nodes of 5000, float positions and
// normals, like an imported hull) and the same with packed positions and indexed normals, read
// from memory, built into drawable arrays and freed. Bytes per second are of model file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "gfx/model_writer.h"
#include "gfx/zqMesh.h"
#include "gfx/zqModel.h"

namespace {

std::vector<uint8_t> big_model(uint32_t flags) {
    ModelWriterNode root;
    for (int n = 0; n < 10; ++n) {
        ModelWriterNode node;
        node.name = "panel" + std::to_string(n);
        node.mesh.flags = flags;
        ModelWriterMaterial a, b;
        a.textures[0] = "hull.bmp";
        b.textures[0] = "dark.bmp";
        node.mesh.materials = {a, b};
        add_grid(node.mesh, Vector3(static_cast<float>(n) * 60.0f, 0, 0), 1.0f, 50, 50);
        // Every other row of quads in the second material.
        for (size_t t = 0; t < node.mesh.triangles.size(); ++t)
            node.mesh.triangles[t].material = static_cast<int16_t>((t / 100) % 2);
        node.pivot.SetTranslation(Vector3(0, 0, static_cast<float>(n)));
        if (n == 0) root = node;
        else root.children.push_back(node);
    }
    return write_model(root);
}

void load(benchmark::State& state, uint32_t flags) {
    const std::vector<uint8_t> bytes = big_model(flags);
    {
        zqModel probe;
        if (probe.LoadFromMemory(bytes, "big.3d", nullptr) != 1) {
            state.SkipWithError(probe.loadError.c_str());
            return;
        }
        int triangles = 0;
        triangles += probe.GetMesh()->builtTriangleCount;
        for (int i = 0; i < probe.GetChildCount(); ++i) triangles += probe.GetChild(i)->GetMesh()->builtTriangleCount;
        state.counters["triangles"] = triangles;
    }
    for (auto _ : state) {
        zqModel m;
        benchmark::DoNotOptimize(m.LoadFromMemory(bytes, "big.3d", nullptr));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

void BM_LoadModel50kTriangles(benchmark::State& state) { load(state, 0); }
void BM_LoadPackedModel50kTriangles(benchmark::State& state) {
    load(state, MESH_PACKED_POSITIONS | MESH_INDEXED_NORMALS);
}

}  // namespace

BENCHMARK(BM_LoadModel50kTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPackedModel50kTriangles)->Unit(benchmark::kMillisecond);
