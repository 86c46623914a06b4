// Fuzz target: the handler walk and the interpreter over script bytes. The input is one craft's
// compiled script on a two-region world with a second scripted craft; every trigger is fired at
// it, the sensor search runs with the second craft as contact, and the re-arming event is fired.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "controls/crew_messages.h"
#include "core/frame_clock.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/names.h"
#include "player/player.h"
#include "regions/connect.h"
#include "regions/events.h"
#include "regions/mission.h"
#include "regions/region.h"
#include "regions/script_handlers.h"
#include "regions/timeline.h"
#include "regions/visitors.h"
#include "world/dynamic.h"

namespace {

std::vector<RegionDesc> galaxy() {
    std::vector<RegionDesc> g(3);
    for (size_t i = 0; i < g.size(); ++i) {
        g[i].name = i == 0 ? std::string("NULSPACE") : "R" + std::to_string(i) + "Z";
        g[i].structure_base = 1;
        StructureDesc d;
        d.id = 1;
        d.kind = 8;
        d.name = "station";
        g[i].structures.push_back(d);
    }
    return g;
}

void scripted(DynamicObject& o, int16_t id) {
    o.flags = kFlagRegionObject | kFlagDynamic;
    o.script_id = id;
    o.names[0] = "craft";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> connect = connect_file_write(galaxy());
    static FILE* sink = std::fopen("/dev/null", "w");
    connect_parse(connect, "connect.dat");
    game_log_set(sink, 4);
    script_frame_begin();
    PlayerRecord player;
    gamer = &player;
    script_strings_set({"", "text", "voice.wav"});
    Clock.game_minutes = 10;
    {
        DynamicObject a, b;
        scripted(a, 2049);
        scripted(b, 2050);
        a.script.assign(data, data + size);
        a.script_length = static_cast<int16_t>(size > 32767 ? 32767 : size);
        b.script = a.script;
        b.script_length = a.script_length;
        RegionRecord& r1 = region_array()[1];
        RegionRecord& r2 = region_array()[2];
        region_object_insert(r1, &a, nullptr);
        region_object_insert(r2, &b, nullptr);
        r1.next_live = &r2;
        region_live_head() = &r1;
        a.contacts = {&b};
        b.contacts = {&a};
        b.stores = {{1, 2}};
        AcmTimelineEntry e;
        e.scenario = size ? data[0] % 4 : 0;
        acm_timeline_set({e});
        acm_timeline().current = 0;

        int walked = 0;
        for (const uint8_t* p = script_handlers_first(a); p; p = script_handler_next(a, p))
            if (++walked > static_cast<int>(size) + 1) __builtin_trap();  // the walk always moves forward
        try {
            trigger_placed_fire(&a);
            trigger_start_fire(&a);
            trigger_arrival_fire(&a);
            for (int16_t n = 0; n < 4; ++n) user_event_signal(n);
            trigger_hit_fire(&b);
            trigger_attacked_fire(&b);
            trigger_damage_fire(&b, 100, 0);
            trigger_reach_fire(a, 1);
            trigger_region_entry_fire(&a, 1);
            trigger_docked_fire(&a, 2050);
            trigger_region_clear_fire();
            sensor_search(&a);
            events_fire(event_queue, 1 << 30);
            sensor_search(&a);
            trigger_destroyed_fire(&b, &a);
            trigger_departure_fire(&b);
        } catch (const GameExit&) {
        }
        events_free(event_queue);
        r1.objects = r1.objects_tail = nullptr;
        r2.objects = r2.objects_tail = nullptr;
        r1.next_live = nullptr;
        region_live_head() = nullptr;
    }
    gamer = nullptr;
    crew_messages_free();  // what the scripts said: a queue that grew from run to run slowed each post
    game_log_set(nullptr, 0);
    acm_timeline_free();
    script_world_free();
    mission_world_free();
    regions_free();
    name_table_free();
    return 0;
}
