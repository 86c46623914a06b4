// Frames per second of the OpenGL test scene (a textured, lit, fogged cube, a line, a box and
// text), drawn and presented in a window of 640 x 480 and of 1024 x 768. Needs a display; under
// a headless machine run it as
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -s "-screen 0 1280x1024x24" build-rel/bench/bench_gl_scene
// The "fps" counter is the figure to compare between runs.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "../tests/support/d3d_scene.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "platform/font.h"
#include "platform/window.h"

namespace {

namespace d3d = plat::d3d;

void BM_GlScene(benchmark::State& state) {
    setenv("KVL_UNPACED", "1", 1);  // presents do not wait for the display: the drawing is measured
    const auto w = static_cast<uint32_t>(state.range(0)), h = static_cast<uint32_t>(state.range(1));
    plat::WindowOptions o;
    o.title = "bench_gl_scene";
    o.width = static_cast<int>(w);
    o.height = static_cast<int>(h);
    std::string error;
    auto window = plat::Window::create(o, &error);
    if (!window) {
        state.SkipWithError(("no window (is there a display?): " + error).c_str());
        return;
    }
    d3d::Driver* driver = nullptr;
    if (d3d::create_gl_driver(window->sdl(), &driver) != d3d::kOk) {
        state.SkipWithError("no OpenGL driver");
        return;
    }
    {
        testscene::Target target;
        d3d::Surface* primary = nullptr;
        d3d::SurfaceDesc pd;
        pd.caps = d3d::kCapsPrimarySurface;
        if (!testscene::make_target(*driver, w, h, target) || d3d::failed(driver->CreateSurface(pd, &primary))) {
            state.SkipWithError("cannot make the target");
        } else {
            d3d::Surface* texture = testscene::make_texture(*driver);
            auto font = plat::Font::load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 16);
            testscene::Options so;
            for (auto _ : state) {
                so.angle += 0.01f;
                testscene::draw(*driver, *target.device, texture, font.get(), w, h, so);
                primary->Blt(nullptr, target.surface, nullptr, d3d::kBltWait);
                window->events().pump();
            }
            state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
            font.reset();
            if (texture) texture->Release();
            primary->Release();
        }
    }
    driver->Release();
}

BENCHMARK(BM_GlScene)->Args({640, 480})->Args({1024, 768})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
