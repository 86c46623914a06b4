// The effect list's five passes of a frame (step, transforms, update, batch collection, batch
// drawing) on the Null device: 10 Sparks systems of 2000 particles each, streaming forever, the
// clock moving 16 ms a frame. The "per_particle" counter is the time per live particle per frame
// (the target is at most 150 ns in a release build); it includes the Null device's copy of every
// vertex it is given.
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build-rel --target bench_effects
//   build-rel/bench/bench_effects
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "gfx/GfxD3D.h"
#include "gfx/zqSpecialFX.h"
#include "platform/clock.h"
#include "platform/d3d/null/d3d_null.h"

namespace {

namespace d3d = plat::d3d;

void BM_EffectFrame(benchmark::State& state) {
    const int systems = 10, particles = static_cast<int>(state.range(0));
    d3d::set_driver_factory([](d3d::Driver** out) { return d3d::create_null_driver({}, out); });
    GfxShellServices services;
    uint32_t seed = 12345;
    services.rand = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 0x7FFF);
    };
    gfx_set_shell_services(services);
    plat::TestClock clock(1000);
    {
        auto g = std::make_unique<GfxD3D>();
        if (g->Initialize(nullptr, nullptr) != 1) {
            state.SkipWithError("the Null renderer did not start");
            return;
        }
        auto* dev = dynamic_cast<d3d::NullDevice*>(g->pd3dDevice);
        Matrix4 view;
        view.RotateY(20.0f);
        view.SetTranslation(Vector3(0, -5, 200));
        g->LoadView(view);
        EffectList list;
        SparksParams p;
        p.alwaysAlive = true;
        p.speed = 20.0f;
        p.colorify = true;
        for (int i = 0; i < systems; ++i)
            list.Add(new SparksEffect(particles, Vector3(static_cast<float>(i) * 10.0f, 0, 0), &p, 0, nullptr,
                                      EFFECT_SPARKS));
        // One lifetime (2.56 s) of frames, so that every particle has been born.
        for (int f = 0; f < 200; ++f) {
            clock.advance(16);
            list.RunFrame();
            dev->clear_record();
        }
        int64_t live = 0;
        for (auto _ : state) {
            clock.advance(16);
            g->BeginScene();
            list.RunFrame();
            g->EndScene();
            dev->clear_record();
            live = 0;
            for (const SpecialEffect* e : list.effects) live += e->liveCount;
            state.counters["live"] = static_cast<double>(live);
        }
        state.counters["per_particle"] = benchmark::Counter(static_cast<double>(live) * static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        list.Clear();
    }
    gfx_set_shell_services({});
    d3d::set_driver_factory(nullptr);
}
BENCHMARK(BM_EffectFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
