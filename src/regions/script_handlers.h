// The handlers of mission scripts: script ids and their state words, the walk over an object's
// handler blocks, the triggers that game code fires when things happen (each runs the matching
// handlers through the interpreter, regions/script_run.cpp) and the sensor search of detection
// handlers.
//
// A script is the object's movement program, then blocks of handlers behind scenario guards
// (opcode 19: int16 scenario number, int16 block length through the closing byte 44), then 0xC3.
// A handler is a trigger (opcode, int16 length counted from the byte after the opcode to the end
// of the handler, operands) followed by branches and actions. Script bytes are outside input:
// every length is checked against the script's end, and a walk or handler that would leave the
// script (or stand still) ends there.
#pragma once

#include <cstdint>
#include <string>

struct DynamicObject;
struct RegionObject;
struct RegionRecord;
struct Vector3d;

// ---- Script ids ----
constexpr int kScriptIdFirst = 2048;  // ids 2048..4095 name scripted craft and own a state word
constexpr int kScriptIdLast = 4095;
constexpr int kScriptIdSelf = 4096;
constexpr int kScriptIdAny = 4097;
constexpr int kScriptIdFleet = 4098;
constexpr int kScriptIdHome = 4113;
constexpr int kScriptIdLeader = 4114;
constexpr int kScriptIdTarget = 4115;
constexpr int kScriptIdDetected = 4116;
constexpr int kScriptIdDisabled = 4117;
constexpr int kScriptIdSos = 4118;

// Bits of a state word.
enum ScriptStateBit : uint16_t {
    kScriptPresent = 1,
    kScriptDestroyed = 2,
    kScriptSos = 4,
    kScriptHit = 8,
    kScriptBit16 = 16,  // tested by condition 9, set by nothing
    kScriptDocked = 32,
    kScriptFlag1 = 64,  // flag1..flag9: 64 << (n - 1)
};

// Trigger opcodes.
enum TriggerKind : uint8_t {
    kTriggerStart = 20,
    kTriggerUserEvent = 21,
    kTriggerAttacked = 22,
    kTriggerDamage = 23,
    kTriggerReach = 24,
    kTriggerRegionEntry = 25,
    kTriggerDestroyed = 26,
    kTriggerHit = 27,
    kTriggerDetectId = 28,
    kTriggerDetectIdFired = 29,
    kTriggerDetectCriteria = 30,
    kTriggerDetectCriteriaFired = 31,
    kTriggerArrival = 32,
    kTriggerDeparture = 33,
    kTriggerRegionClear = 35,
    kTriggerPlaced = 36,
    kTriggerDocked = 98,
};

// The id an object goes by: a dynamic object's script id (its second id when that is 0), a static
// structure's entry number + its region's base id; 0xFFFF for neither (or null).
int object_script_id(const RegionObject* obj);
// True when candidate is what id names relative to owner (see script_object_find in
// regions/script_move.h for the meaning of each id).
bool script_id_match(const DynamicObject* owner, const RegionObject* candidate, int id);
// The object is in the world (live, in a region) and the present bit of its script id is set.
bool object_present(const DynamicObject* obj);
// The present bit of a script id's state word.
bool script_id_present(int16_t script_id);

// ---- State words (ids 2048..4095; any other id reads 0 and ignores writes) ----
uint16_t script_state_word(int id);
// The id's bits are set, cleared, tested; an id outside 2048..4095 is first resolved relative to
// owner to an object whose own script id must lie in that range.
void script_state_set(DynamicObject* owner, int id, uint16_t bits);
void script_state_clear(DynamicObject* owner, int id, uint16_t bits);
bool script_state_test(DynamicObject* owner, int id, uint16_t bits);
// The same for an object's own script id.
void script_state_set_object(const RegionObject* obj, uint16_t bits);
void script_state_clear_object(const RegionObject* obj, uint16_t bits);
// Every state word 0 (restart).
void script_states_clear();

// ---- Handler walk ----
// The first handler of the object's script (the walk starts at its first scenario guard, which is
// itself examined); null when none.
const uint8_t* script_handlers_first(const DynamicObject& obj);
// The handler after p (a handler or a guard of obj's script); null at the end of the walk.
const uint8_t* script_handler_next(const DynamicObject& obj, const uint8_t* p);

// ---- Triggers ----
// The object comes into play for the first time (once; recorded in bit 0x04 of state_bits).
void trigger_start_fire(DynamicObject* obj);
// The object's first placed handler (game start, after placement).
void trigger_placed_fire(DynamicObject* obj);
// The object comes into play: its present bit is set and every live object's first matching
// arrival handler runs with the object as owner.
void trigger_arrival_fire(DynamicObject* obj);
// The object leaves the world: its present bit is cleared, then its own and every other object's
// first matching departure handler runs.
void trigger_departure_fire(DynamicObject* obj);
// A hit on the object: hit bit; its own and every other object's first matching hit handler.
void trigger_hit_fire(DynamicObject* obj);
// A hit on the object: every live object's first matching attacked handler.
void trigger_attacked_fire(DynamicObject* obj);
// A hit took the object's integrity_low from old_low to new_low: the first damage handler of an
// object of its region whose threshold was crossed downwards.
void trigger_damage_fire(DynamicObject* obj, int old_low, int new_low);
// The object was destroyed by culprit (may be null): destroyed bit; every matching destroyed
// handler of the object and then of every other live object.
void trigger_destroyed_fire(DynamicObject* obj, RegionObject* culprit);
// The object reached the waypoint with script id n (ignored for n < 0 or a repeat of reach_id).
void trigger_reach_fire(DynamicObject& obj, int16_t n);
// The object entered region index r.
void trigger_region_entry_fire(DynamicObject* obj, int r);
// The object completed docking with the host of script id host (docked bit set).
void trigger_docked_fire(DynamicObject* obj, int host);
// The game-minute step: region-clear handlers of regions without hostiles to their owner.
void trigger_region_clear_fire();
// Runs the user-event handlers of every live object for user event n.
void user_event_signal(int16_t n);

// ---- Detection ----
// The sensor scan of an object: its first armed detection handler that detects one of its
// contacts is fired (at most one per scan).
void sensor_search(DynamicObject* obj);
// Turns a fired detection trigger at offset of the object's script back to armed; nothing for an
// offset outside the script or a byte that is not a fired trigger.
void detection_rearm(DynamicObject* obj, int32_t offset);
// The running detection: the detecting object and its handler's offset (null, -1 outside a
// detection run) and the object last detected (id 4116).
DynamicObject* script_detector();
int32_t script_detector_offset();
RegionObject* script_detected();
// An object leaves the world: the detection forgets it.
void script_detection_forget(const RegionObject* obj);
// Forgets the running detection and the detected object (restart).
void script_detection_reset();
// Everything the scripts hold for a world: visitors, state words, the detection and the script
// texts (restart and world reset).
void script_world_free();

// ---- Interpreter (regions/script_run.cpp) ----
// Runs one handler (p at its trigger) for owner.
void script_handler_run(DynamicObject* owner, const uint8_t* handler);
// The same for a handler of another object's script (holder's), run for owner.
void script_handler_run_from(DynamicObject* owner, const DynamicObject& holder, const uint8_t* handler);
// A new frame: each script may again take its steps (handler runs, branches and actions, nested
// handlers charged to the script whose handler began them); a script that spends them in a frame
// is cut short, its further signals of the frame are dropped, and the game log says
// "script for %s runs too long" once a frame. Called at the top of each game frame.
void script_frame_begin();
// The instruction after p in owner's script (a skip jumps over its length); null at the end.
const uint8_t* script_instruction_after(const DynamicObject& owner, const uint8_t* p);
// True for opcodes the interpreter performs as actions.
bool script_is_action(uint8_t op);
// The value of branch condition code with operands a and b for owner.
bool script_condition(DynamicObject* owner, int code, int16_t a, int16_t b);
// The name of the object whose script spoke last (say and broadcast actions).
std::string& script_speaker_name();

// ---- Services of the script actions on higher floors ----
// Installed at start-up (shell/game_hooks.cpp); while one is unset the action that needs it is
// logged and does nothing more.
struct ScriptServices {
    // The speaker number of a portrait file (the crew messages' table), 0 for none.
    int (*portrait_find)(const char* file) = nullptr;
    // The centre of the terrain object named name on the terrain map of a planet-surface region
    // (world coordinates); false when there is none.
    bool (*terrain_object_centre)(RegionRecord* region, const char* name, Vector3d& centre) = nullptr;
    // Places objects of a terrain class on map number map of the region's terrain (count 0: a
    // random count; a cell x, y not 0 puts them round that cell).
    void (*terrain_autogen)(RegionRecord* region, const char* class_name, int32_t map, int32_t count, int32_t x,
                            int32_t y) = nullptr;
};
ScriptServices& script_services();
