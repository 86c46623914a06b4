// One simulation step of every object of a region through the per-object update: 100, 1000 and
// 5000 craft flying, spinning, reloading turrets and reviewing on their own clocks. The time per
// object is the step's time divided by the object count (items_per_second gives objects/s).
//
// Every fleet first flies the same 20 s of game time untimed. The first seconds of a fleet's flight
// (speeds settling, every craft's first review) cost more per step than the steady flight that
// follows (about 280 against 215 ns per object for 1000 craft), and the timed loop runs as many
// steps as the library chooses (about 100000 for 100 craft, 1500 for 5000): without the common
// start a large fleet was timed mostly in its costly first seconds and a small one mostly in
// steady flight, which read as a cost per object growing with the count.
#include <benchmark/benchmark.h>

#include <vector>

#include "regions/region.h"
#include "shell/mainloop.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/update.h"

namespace {

constexpr int kSettleSteps = 1000;  // 20 s of game time at 20 ms a step

void objects_fly(benchmark::State& state) {
    sine_table_build();
    kvl::srand(1);
    Clock.frame_time = 20;
    const int count = static_cast<int>(state.range(0));
    ObjectData kind;
    kind.type_code = 22;
    kind.behaviour_flags = 0x20;
    kind.cruise_speed = 1000;
    kind.max_thrust = 3000;
    kind.reload_time = 400;
    kind.spin[0] = 3;
    RegionRecord region;
    std::vector<DynamicObject*> objects;
    for (int i = 0; i < count; ++i) {
        auto* o = new DynamicObject();
        o->Construct(&region, 0, nullptr, 0, 0);
        o->flags |= kFlagDynamic;
        o->object_data = o->object_data_p = &kind;
        o->radius = 20;
        o->position = {i * 100.0, (i % 37) * 50.0, (i % 11) * 80.0};
        o->velocity = {800.0 + i % 400, 300.0, 0};
        o->retarget_time = kvl::rand() % 5000;
        o->turrets.resize(2);
        o->tubes.resize(1);
        o->gun_mounts.resize(2);
        o->shield = 10;
        o->shield_max = 100;
        region_object_insert(region, o, nullptr);
        objects.push_back(o);
    }
    auto step = [&] {
        for (RegionObject* at = region.objects; at; at = at->next) UpdateDynamic(static_cast<DynamicObject*>(at), 20);
    };
    for (int i = 0; i < kSettleSteps; ++i) step();
    for (auto _ : state) {
        step();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
    region.objects = nullptr;
    for (DynamicObject* o : objects) delete o;
}

}  // namespace

BENCHMARK(objects_fly)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
