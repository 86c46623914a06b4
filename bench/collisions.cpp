// The collision pass of one region: 100, 1000 and 5000 craft spread through space at the density
// of traffic (one craft per cube of 4000 units a side on average), moving over a 20 ms frame, with
// one shot in flight for every ten craft. The time per craft is the pass's time divided by the
// craft count (items_per_second gives craft/s); the pass should stay under 1 ms per 1000 craft and
// grow about linearly with the count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/frame_clock.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "regions/region.h"
#include "world/collision.h"
#include "world/dynamic.h"
#include "world/objects.h"

namespace {

void collisions(benchmark::State& state) {
    sine_table_build();
    kvl::srand(1);
    Clock.frame_time = 20;
    const int count = static_cast<int>(state.range(0));
    ObjectData kind;
    kind.type_code = 22;
    kind.behaviour_flags = 0x8;
    kind.max_thrust = 3000;
    ObjectData gun;
    gun.type_code = 7;
    RegionRecord region;
    const double side = 4000.0 * std::cbrt(static_cast<double>(count));
    auto coord = [side] { return (kvl::rand() * 32768.0 + kvl::rand()) / (32768.0 * 32768.0) * side; };
    std::vector<std::unique_ptr<DynamicObject>> objects;
    for (int i = 0; i < count; ++i) {
        auto o = std::make_unique<DynamicObject>();
        o->Construct(&region, 0, nullptr, 0, 0);
        o->flags |= kFlagDynamic;
        o->object_data = o->object_data_p = &kind;
        o->radius = static_cast<float>(20 + kvl::rand() % 180);
        o->velocity = {static_cast<double>(kvl::rand() % 2000 - 1000), static_cast<double>(kvl::rand() % 2000 - 1000), 0};
        o->position = o->prev_position = {coord(), coord(), coord()};
        o->search_point = {o->position.x - o->velocity.x * 0.02, o->position.y - o->velocity.y * 0.02, o->position.z};
        o->hull = o->hull_max = 1000000;
        o->order = kOrderHold;
        region_object_insert(region, o.get(), nullptr);
        objects.push_back(std::move(o));
    }
    std::vector<std::unique_ptr<Projectile>> shots;
    for (int i = 0; i < count / 10; ++i) {
        auto s = std::make_unique<Projectile>();
        s->Construct(&region, 0, nullptr, 0, 0);
        s->flags |= kFlagProjectile;
        s->object_data_p = &gun;
        s->radius = 5;
        s->payload = 1;
        s->lifetime = 1000;
        s->search_point = s->prev_position = {coord(), coord(), coord()};
        s->position = {s->search_point.x + 60, s->search_point.y, s->search_point.z};
        s->next = region.transients;
        region.transients = s.get();
        shots.push_back(std::move(s));
    }
    for (auto _ : state) {
        region_collisions(region.objects, region.transients);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
    region.objects = region.objects_tail = nullptr;
    region.transients = nullptr;
}

}  // namespace

BENCHMARK(collisions)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
