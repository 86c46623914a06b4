// The player's person on foot (craft slot 66): leaving the craft, the per-frame key control
// (walking, running, turning, gravity and the jetpack), posture and speed, item selection through
// the person's ItemManager (world/itemmgr/zqitemmgr.h) and models embedded at named nodes of the
// body model (DynamicObject::model_embed, person_posture_set and person_fire are declared in
// world/dynamic.h). Keys are held states by set-1 scan code (core/input_state.h).
#pragma once

#include <cstdint>

struct DynamicObject;
struct FleetCraftRecord;
struct RegionRecord;

// Keys of the person on foot (set-1 scan codes).
enum PersonKey : int {
    kPersonKeyTab = 15,
    kPersonKeyQ = 16,
    kPersonKeyW = 17,
    kPersonKeyE = 18,
    kPersonKeyCtrl = 29,
    kPersonKeyA = 30,
    kPersonKeyS = 31,
    kPersonKeyD = 32,
    kPersonKeyF = 33,
    kPersonKeyShift = 42,
    kPersonKeyZ = 44,
    kPersonKeyAlt = 56,
    kPersonKeyUp = 72,
    kPersonKeyLeft = 75,
    kPersonKeyRight = 77,
    kPersonKeyDown = 80,
};

// Item kinds of the commander's stock the person code reads or sets.
constexpr int kItemKindJetpack = 293;

// The ItemManager item a person's item slot (0..17) selects; -1 for none (slots 11..15, and any
// slot outside 0..17).
int person_slot_item(int slot);

// The player leaves the current craft as a person into region. On a planet surface only while
// the craft is on the ground (or force); in space only from the command craft or a shuttle and
// while the game mode word is 0 or 5. In space the commander gets the space kit and the jetpack
// model "jetpack2.3d" at "~imbed0". True when the person is out.
bool person_disembark(RegionRecord* region, bool force);
// The person just set out in its region (from craft, null at a base) is outfitted: in space the
// in-space byte, the space kit in the commander's stock and the jetpack model; its hit record
// cleared.
void person_outfit(FleetCraftRecord& person, DynamicObject* craft);
// The per-frame control by the held keys and the stick words of the person's fleet record; dt in
// ms (0: nothing).
void person_control(DynamicObject* person, int32_t dt);
// Embeds the space kit's jetpack "jetpack2.3d" at "~imbed0", turned a quarter about Y and about Z
// and moved up by 0.07.
void person_jetpack_embed(DynamicObject* person);
// Selects item slot 0..17 (-1 none) for the person.
void person_item_select(DynamicObject* person, int slot);
// Creates the person's ItemManager when it has none (the commander's item counts, the body model).
void person_item_manager_ensure(DynamicObject* person);
// Speed Stop, Walk or Run; the animation index the manager chose goes to person_anim. Walking and
// running only stop a person floating in space without ground.
void person_stop(DynamicObject* person);
void person_walk(DynamicObject* person);
void person_run(DynamicObject* person);
// A person in space off the ground (the fourth person byte set and not landed).
bool person_floats(const DynamicObject& person);
