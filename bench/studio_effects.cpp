// The editor's whole frame with each effect of the Effects menu at the top of its dialog's ranges:
// zqStudio started as a person starts it (its own start-up, the sample fighter models/icmk2.3d
// opened from the command line, View > Resolution > 1024 x 768), the effect turned on through the
// view's own command, its dialog holding every count and segment number at the top of its range
// (EffectFieldRange), every burst interval and the shield's hit rate at its shortest, Blood's Birth Rate at
// its top and the other decimals (sizes, speeds, decays) at the dialog's defaults. A frame is what
// the editor's idle loop draws while an effect runs (zqStudioView::RenderFrame: the drivers, the
// effect list, the scene, the menus and the present), the clock moving 16 ms a frame; the measured
// frames follow a warm-up of 200 (3.2 s of effect time: every spray and wave has been made and
// replaced at least once), so the figure is the effect's steady state; an effect that ends by
// itself is measured from its tenth frame.
//
// Counters: "fps" and "ms_per_frame" (the mean), "worst_ms" (the longest single frame: a spray of
// the largest count is built once a second, and a menu clicked during that frame waits for it),
// "effects" and "particles" (what the effect list held after the last frame). The editor is
// usable at 30 fps (33 ms a frame) or better, also on two cores with its display server on them.
//
// Release build and game folder (the bench needs the sample models and their textures):
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVL_SANITIZE=OFF
//   cmake --build build-rel --target bench_studio_effects mkdata && build-rel/tools/mkdata data build-rel/game
//   LP_NUM_THREADS=2 taskset -c 4,5 xvfb-run -s '-screen 0 1280x1024x24' build-rel/bench/bench_studio_effects
// The game folder is KVL_GAME_DIR when set, else the first of build-rel/game and build-test/game
// (from the working folder) that holds kvlsetup.ini. The editor's settings file is kept in a
// folder of the bench's own (XDG_CONFIG_HOME), so the bench neither reads nor changes the user's
// recent files. --benchmark_filter=Blood runs one effect; KVL_BENCH_SHOT=FOLDER keeps each case's
// last frame there (FOLDER/<case>.tga).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "core/random.h"
#include "gfx/zqSpecialFX.h"
#include "platform/appkit/appkit.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "studio/EffectDialogs.h"
#include "studio/resource.h"
#include "studio/studio_effect_drivers.h"
#include "studio/zqStudio.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"

namespace {

namespace appkit = plat::appkit;

constexpr int kFrameMs = 16;

// KVL_BENCH_FRAMES=N measures N frames after N warm-up frames instead of 200 and 200 (fewer for a
// quick look at a slow effect; the warm-up then covers less than every spray's replacement).
int frames_each() {
    const char* n = std::getenv("KVL_BENCH_FRAMES");
    const int v = n ? std::atoi(n) : 0;
    return v > 0 ? v : 200;
}

// One case: the commands that turn its effects on (in this order), and whether the Shockwave's
// Single is pressed every frame and its dialog makes shells (3D) instead of rings.
struct EffectCase {
    const char* name;
    std::vector<int> on;
    bool single = false;
    bool shell = false;
    // Fields set apart from the top (dialog, control id, value).
    struct Field {
        FxInstance dialog;
        int id, value;
    };
    std::vector<Field> fields = {};
    // An effect made once that ends by itself (the smoke and dust contrails' puffs live at most
    // 5 s, the hyper-jump is one fade) is measured from its tenth frame, while it lasts.
    bool once = false;
};

// Every dialog at the top of its ranges: counts, segments, tilings and rates at their top, burst
// intervals at their shortest that still bursts (1 ms), the shield hit every frame (Hit rate 0),
// decimals at their defaults but Blood's Birth Rate at its top; each check box and name at its
// default.
void dialogs_at_their_top(bool shell) {
    for (int fx = 0; fx < FX_INSTANCE_COUNT; ++fx) {
        EffectSettingsDialog& d = EffectDialog(static_cast<FxInstance>(fx));
        for (const FxControl& c : d.Template().controls) {
            const FxRange r = EffectFieldRange(d.Template().id, c);
            switch (c.type) {
            case FxType::Float: d.SetFloat(c.id, c.number); break;
            case FxType::Name: d.SetName(c.id, c.name); break;
            case FxType::Int:
                // Burst intervals at 1 ms (0 stops the tags' bursts), the shield hit every frame.
                if (c.id == 1079) d.SetInt(c.id, std::max(1, static_cast<int>(r.lo)));
                else d.SetInt(c.id, static_cast<int>(c.id == 1117 ? r.lo : r.hi));
                break;
            default: d.SetInt(c.id, static_cast<int>(c.number)); break;
            }
        }
    }
    // KVL_BENCH_PARTICLES=N and KVL_BENCH_SEGMENTS=N: every particle count or segment number at N
    // instead (to find the largest that holds).
    for (int fx = 0; fx < FX_INSTANCE_COUNT; ++fx) {
        EffectSettingsDialog& d = EffectDialog(static_cast<FxInstance>(fx));
        if (const char* n = std::getenv("KVL_BENCH_PARTICLES"); n && *n) d.SetInt(kParticleCountField, std::atoi(n));
        if (const char* n = std::getenv("KVL_BENCH_SEGMENTS"); n && *n)
            for (const FxControl& c : d.Template().controls)
                if (IsSegmentField(d.Template().id, c.id)) d.SetInt(c.id, std::atoi(n));
    }
    EffectDialog(FX_BLOOD).SetFloat(1097, static_cast<float>(EffectFieldRange(154, {1097, "", FxType::Float, 0, nullptr}).hi));
    EffectDialog(FX_SHOCKWAVE).SetInt(ShockwaveDialog::kType, shell ? 1 : 0);
}

// The run-long switches and driver states as a new editor has them.
void effects_reset() {
    Effects = EffectSwitches{};
    EffectDrivers = EffectDriverState{};
    SceneEffects = SceneEffectSwitches{};
    LaserRestart = ContrailRestart = false;
}

// What the effect list holds: its effects and their particles.
void list_counters(benchmark::State& state) {
    double particles = 0;
    for (const SpecialEffect* e : GlobalEffectList().effects) particles += e->ParticleCount();
    state.counters["effects"] = static_cast<double>(GlobalEffectList().Count());
    state.counters["particles"] = particles;
}

// The editor's settings in a folder of the bench's own.
bool private_settings(std::string& error) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec) / ("bench_studio_effects." + std::to_string(getpid()));
    std::filesystem::create_directories(base / "zqStudio", ec);
    if (ec) {
        error = "cannot make " + base.string() + ": " + ec.message();
        return false;
    }
    setenv("XDG_CONFIG_HOME", base.c_str(), 1);
    return true;
}

void remove_private_settings() {
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && std::string(x).find("bench_studio_effects.") != std::string::npos) {
        std::error_code ec;
        std::filesystem::remove_all(x, ec);
    }
}

void BM_StudioEffect(benchmark::State& state, const EffectCase& c) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("KVL_UNPACED", "1", 1);  // presents wait neither for the display nor for its pace
    std::string error;
    if (!private_settings(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string folder = bench_game::game_folder();
    const std::string start = plat::fs_current_directory();
    if (chdir(folder.c_str()) != 0) {
        state.SkipWithError(("no game folder " + folder + " (make it with mkdata, or set KVL_GAME_DIR)").c_str());
        return;
    }
    // A message the editor shows (a file it cannot open, a setup file of no use) is printed and
    // answered, and the run is not the editor's usual one.
    std::vector<std::string> messages;
    const appkit::MessageHandler old = appkit::SetMessageHandler([&messages](const std::string& text, const std::string& caption, int) {
        messages.push_back(caption + ": " + text);
        std::fprintf(stderr, "bench_studio_effects: the editor says %s: %s\n", caption.c_str(), text.c_str());
        return appkit::IDOK;
    });
    effects_reset();
    dialogs_at_their_top(c.shell);
    for (const EffectCase::Field& f : c.fields) EffectDialog(f.dialog).SetInt(f.id, f.value);
    {
        zqStudioApp app;
        app.SetArguments({"models/icmk2.3d"});
        auto* view = app.InitInstance() ? dynamic_cast<zqStudioView*>(app.ActiveView()) : nullptr;
        auto* doc = view ? view->GetDocument() : nullptr;
        zqModel* model = doc && doc->GetModelCount() > 0 ? doc->GetModel(0) : nullptr;
        if (!model || !CurrentRenderer || !messages.empty()) {
            state.SkipWithError("the editor did not start with models/icmk2.3d");
        } else {
            // View > Resolution > 1024 x 768, then the loop takes the window's new size.
            app.RouteCommand(ID_RES_1024);
            for (int i = 0; i < 20 && view->ClientWidth() != 1024; ++i) {
                app.PumpOnce(false);
                plat::clock_sleep_ms(10);
            }
            // Electricity and Sparks act on the selected instance: the model is clicked first.
            view->SelectObject(model, 0);
            kvl::srand(4242);  // the same sprays and vertices each run
            plat::TestClock clock(1000);
            const auto frame = [&] {
                clock.advance(kFrameMs);
                AnimClock.Tick(static_cast<uint32_t>(clock.now()));
                if (c.single) Effects.shockwaveSingle = true;
                view->RenderFrame();
            };
            for (int id : c.on) app.RouteCommand(id);
            for (int i = 0; i < (c.once ? 10 : frames_each()); ++i) frame();
            double worst = 0;
            using Clock = std::chrono::steady_clock;
            const auto begin = Clock::now();
            for (auto _ : state) {
                const auto t0 = Clock::now();
                frame();
                worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
            const double total = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
            const auto frames = static_cast<double>(state.iterations());
            state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
            state.counters["ms_per_frame"] = frames > 0 ? total / frames : 0;
            state.counters["worst_ms"] = worst;
            state.counters["view_width"] = view->ClientWidth();
            list_counters(state);
            // KVL_BENCH_SHOT=FOLDER: the last measured frame saved as FOLDER/<case>.tga, to see
            // what was measured.
            if (const char* shots = std::getenv("KVL_BENCH_SHOT"); shots && *shots)
                CurrentRenderer->SaveScreenShot((std::string(shots) + "/" + c.name + ".tga").c_str());
            // Off as a person turns it off (the same commands again), then the editor closes.
            for (int id : c.on) {
                const bool type = id == ID_LASER_TYPE1 || id == ID_LASER_TYPE2;
                const bool trail =
                    id == ID_CONTRAIL_TYPE1 || id == ID_CONTRAIL_TYPE2 || id == ID_CONTRAIL_TYPE3 || id == ID_CONTRAIL_TYPE4;
                app.RouteCommand(type ? ID_LASER_OFF : trail ? ID_CONTRAIL_OFF : id);
            }
            frame();
        }
        GlobalEffectList().Clear();  // effects hold textures of the renderer
    }
    effects_reset();
    appkit::SetMessageHandler(old);
    remove_private_settings();
    if (chdir(start.c_str()) != 0) state.SkipWithError("cannot go back to the working folder");
}

const std::vector<EffectCase>& cases() {
    static const std::vector<EffectCase> all = {
        {"Laser1Beams", {ID_LASER_TYPE1}},
        {"Laser2Sprays", {ID_LASER_TYPE2}},
        {"Contrail1Trail", {ID_CONTRAIL_TYPE1}},
        {"Contrail2Sparks", {ID_CONTRAIL_TYPE2}},
        {"Contrail3Smoke", {ID_CONTRAIL_TYPE3}, false, false, {}, true},
        {"Contrail4Dust", {ID_CONTRAIL_TYPE4}, false, false, {}, true},
        {"Shockwave2D", {ID_SHOCKWAVE_ON}, true, false},
        {"Shockwave3D", {ID_SHOCKWAVE_ON}, true, true},
        {"Shield", {ID_SHIELD_ON}},
        {"Blood", {ID_BLOOD_ON}},
        // A spray of the most drops takes its count / 100 ms to come again: at the default Burst
        // Rate (3 s) each lives until its drops have landed, with a splat for each.
        {"BloodSplats", {ID_BLOOD_ON}, false, false, {{FX_BLOOD, 1079, 3000}}},
        {"Decal", {ID_DECAL_ON}},
        {"Sparks", {ID_SPARKS_ON}},
        {"Electricity", {ID_ELECTRICITY_ON}},
        {"HyperJump", {ID_HYPERJUMP_ON}, false, false, {}, true},
        {"All",
         {ID_LASER_TYPE2, ID_CONTRAIL_TYPE2, ID_SHOCKWAVE_ON, ID_SHIELD_ON, ID_BLOOD_ON, ID_DECAL_ON, ID_SPARKS_ON,
          ID_ELECTRICITY_ON},
         true,
         false},
    };
    return all;
}

// The editor's start-up runs once per case: one run of a fixed number of frames each.
const bool registered = [] {
    for (const EffectCase& c : cases())
        benchmark::RegisterBenchmark((std::string("BM_StudioEffect/") + c.name).c_str(),
                                     [&c](benchmark::State& s) { BM_StudioEffect(s, c); })
            ->Iterations(frames_each())
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();

}  // namespace
