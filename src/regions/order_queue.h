// The order and waypoint queues of the player's fleet: 67 queues of up to eight entries, each a
// position or a target object with an order code. Queue 0 is the command craft's, 1-16 the
// fighters', 17-32 the shuttles', 33-48 the ground vehicles', 49-64 the teams'; 65 and 66 have
// no order codes. A fleet craft uses the queue of its craft slot, a person the queue its crew
// index names in the team map. The waypoint menus edit a queue at its current entry; the orders
// code, the HUD and the tactical map read it; the saved game keeps it whole.
#pragma once

#include <cstdint>
#include <span>

#include "core/types.h"

struct DynamicObject;
struct RegionObject;
struct RegionRecord;

constexpr int kOrderQueueCount = 67;
constexpr int kOrderQueueEntries = 8;
constexpr int kTeamMapSize = 237;

// Order codes (the names come from the language table, see order_queue_code_name).
constexpr uint8_t kOrderCodeEmpty = 200;
constexpr uint8_t kOrderCodeProceed = 201;  // a new entry
constexpr uint8_t kOrderCodeWait = 202;
constexpr uint8_t kOrderCodeHalt = 237;     // halt, keep radio silence

// Entry kinds.
constexpr uint8_t kQueueEntryUnset = 0;
constexpr uint8_t kQueueEntryPosition = 1;
constexpr uint8_t kQueueEntryObject = 2;

struct OrderQueue {
    Vector3d positions[kOrderQueueEntries];
    RegionObject* targets[kOrderQueueEntries] = {};
    RegionRecord* regions[kOrderQueueEntries] = {};  // the region each entry was set in
    uint8_t grounded[kOrderQueueEntries] = {};      // 1: the terrain height is applied
    uint8_t kinds[kOrderQueueEntries] = {};         // 0 unset, 1 position, 2 object
    uint8_t codes[kOrderQueueEntries] = {200, 200, 200, 200, 200, 200, 200, 200};  // used entries first
    int8_t current = -1;   // the menu cursor, -1 none
    int8_t reached = -1;   // last entry completed, -1 none
    int32_t wait_time = 0; // counter of a WAIT entry
};

// The table of 67 queues (order_queue_block names the same first queue).
OrderQueue* order_queue_table();
inline OrderQueue* order_queue_block() { return order_queue_table(); }
// The team map: the queue number of each crew index's team, -1 none.
int8_t* order_team_map();

// A fleet craft's queue when its first entry is set (a `reached` below -1 is repaired), else
// null; a person's team queue (repaired the same way) even when empty; else null.
OrderQueue* order_queue_find(const DynamicObject& obj);
// The queue of a fleet craft's slot or a person's team, empty or not; null when it has none.
OrderQueue* order_queue_of(const DynamicObject& obj);
// The number of a queue of the table (-1 for null).
int order_queue_number(const OrderQueue* q);

// Every slot empty, cursor and last reached entry -1, no wait.
void order_queue_clear(OrderQueue* q);
// Clears all 67 queues and the team map (game start and restart).
void order_queues_reset();

int order_queue_current(const OrderQueue* q);  // -1 for null
void order_queue_current_set(OrderQueue* q, int i);
// Index of the first empty slot, at most 8 (-1 for null).
int order_queue_count(const OrderQueue* q);
// Code i of the queue of the object's craft slot (200 outside the table).
int order_queue_code(const DynamicObject& obj, int i);
// The name of code i ("UNASSIGNED" for an empty or unknown code).
const char* order_queue_code_name(const OrderQueue* q, int i);
// The name of the current entry's code, "" when there is no queue or no current entry.
const char* order_queue_current_name(const OrderQueue* q);
// The name of an order code ("UNASSIGNED" for codes with no name).
const char* order_code_name(int code);

// Target object of entry i when it is an object entry, else null.
RegionObject* order_queue_target(OrderQueue* q, int i);
// Position of entry i for obj: its point (with obj's own height) or its target's position;
// (0, 0, obj's height) for an unset entry. On a planet surface the terrain height is added
// once to an entry not yet grounded.
Vector3d order_queue_position(OrderQueue* q, const DynamicObject& obj, int i);
// The target's radius of an object entry with a target, else 100.
int order_queue_target_radius(const OrderQueue* q, int i);

// Inserts a PROCEED entry after the current one and makes it current; the new index, or -1
// when refused (no queue, cursor at 7, or the last slot used).
int order_queue_insert(OrderQueue* q);
// Deletes the current entry; later entries move down.
void order_queue_delete(OrderQueue* q);
// Steps the cursor forward (wrapping to 0) or backward (from 0 to the last used entry).
void order_queue_step(OrderQueue* q, bool forward);
// Cycles the current entry's code through the codes allowed for the queue's group.
void order_code_cycle(OrderQueue* q, bool forward);
// The codes queue n (0..66) may use, in their cycling order; empty for a queue without codes.
std::span<const uint8_t> order_queue_codes_allowed(int n);
// The current entry becomes a position entry (set in region) at the ground reference height.
void order_queue_set_position(RegionRecord* region, OrderQueue* q, const Vector3d& position);
// The current entry becomes an object entry aimed at target (set in region).
void order_queue_set_target(RegionRecord* region, OrderQueue* q, RegionObject* target);
// An object leaves the world: every object entry aimed at it becomes a position entry at the
// object's current position.
void order_queues_object_gone(const RegionObject* object);
// A fleet craft of slot 0..48 loses its waypoints (its slot's queue is cleared); nothing for
// other objects.
void waypoints_clear(DynamicObject* obj);
// A crew member leaves its team: its team-map entry becomes -1.
void crew_team_queue_free(int crew_index);
