// The timed event queue: game-time events sorted by due time (game minutes). The flight loop
// fires the events that have fallen due at each new game minute; mission files, scripts, docking
// and wing generation add them; the flight saved game writes and reads the queue as one section.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/bytes.h"

struct RegionObject;
struct WingGenerator;

enum EventType : uint32_t {
    kEventRegionUpdate = 0,
    kEventReach = 1,
    kEventAG = 2,        // wing generation of a region's generator
    kEventOneOff = 3,    // signals user event `value` once
    kEventResupply = 4,  // completes a resupply of `object` (flags: 1 ordnance, 8 bays, 0x20 supplies)
    kEventCyclic = 5,    // signals user event `value` every `flags` minutes
    kEventRstDetect = 6, // re-arms the detection trigger at offset `flags` of `object`'s script
};

struct EventNode {
    EventNode* next = nullptr;
    uint32_t type = 0;
    int32_t due = 0;    // game minutes
    int32_t flags = 0;  // Cyclic: period in minutes; Resupply: resupply flags; RST detect: script offset
    int16_t value = 0;  // user event number
    RegionObject* object = nullptr;         // Resupply and RST detect
    WingGenerator* generator = nullptr;     // AG
};

// The queue of the game (null: empty).
extern EventNode* event_queue;

// A new event (type, object, due minute, flags, user event value; a Resupply event takes the
// resupply flags as its flags) inserted into the queue; logged while the game log is open.
void event_add(uint32_t type, RegionObject* object, int32_t due, EventNode*& queue, int32_t flags, int16_t value,
               int32_t resupply_flags);
// A new AG event for a wing generator.
void ag_event_add(WingGenerator* generator, int32_t due, EventNode*& queue);
// Inserts before the first event due at or after the node's time (the newest of equal times fires
// first).
void event_insert(EventNode* node, EventNode*& queue);
// Fires and frees every event due at or before now (unsigned comparison), events added meanwhile
// included. Returns the number fired.
int events_fire(EventNode*& queue, int32_t now);
// The game minute events count from: the minute being fired inside events_fire, else the game
// clock's.
int32_t event_time_now();
// Performs one event.
void event_dispatch(EventNode* node);
// "Region Update", "Reach", "AG", "one-off", "Resupply", "Cyclic", "RST detect", else "Unknown".
const char* event_type_name(uint32_t type);
// Some queued event has this user event value.
bool event_pending(const EventNode* queue, int number);
// Unlinks and frees every event of the object.
void events_remove_object(EventNode*& queue, const RegionObject* object);
// Frees every event.
void events_free(EventNode*& queue);
// The queue's section of the flight saved game. An RST detect event without an object is not
// written. events_load empties the queue first; an AG event naming a region or generator that
// does not exist is fatal (GameExit, exit status 1, naming the file); an object's event takes
// the first object of its region whose script key matches, or none. check_only reads the
// section through without the world (a flight save's check before it is restored): its events
// take no generator and no object, only their regions are checked, and nothing is logged.
void events_save(plat::ByteWriter& out, const EventNode* queue);
void events_load(plat::ByteReader& in, EventNode*& queue, std::string_view file, bool check_only = false);
