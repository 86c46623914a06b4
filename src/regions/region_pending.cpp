// Stand-ins for services the region loader and the region step call, each until its owner
// lands; the lead removes each when the real one is merged.
#include "regions/region_pending.h"

#include "gfx/zqModel.h"
#include "regions/region.h"
#include "core/game_log.h"
#include "core/options.h"
#include "world/dynamic.h"
#include "world/traffic.h"

// stand-in until Mission files and script text table lands: no mission world is loaded, so a
// region has no scripted craft to create; the sample traffic table's craft are placed instead.
void region_craft_load(RegionRecord* region) {
    game_log_above(1, "region_craft_load(%s): no mission craft\n", region && region->name ? region->name : "");
    traffic_place(region, LibraryHandles[0]);
}

// stand-in until Script instructions, actions and movement program lands: the object stays
// where it was created.
void script_start_place(DynamicObject*) {}

// stand-in until Weapons fire of computer-controlled objects lands: nothing is fired.
void npc_weapons_step(DynamicObject*) {}

// stand-in until Ship-board upkeep and player weapon release lands: the release is logged only.
void dynamic_launch_weapon(DynamicObject*, int kind) { game_log_printf("weapon release %d refused: no launcher yet\n", kind); }

// stand-in until the in-flight command services land: no craft has a fitted gun or launcher
// system yet.
bool guns_release_allowed(DynamicObject*) { return false; }
bool missiles_release_allowed(DynamicObject*) { return false; }

// stand-in until Collision detection and response lands: no collisions are tested.
void region_collisions(DynamicObject*, RegionObject*) {}

// stand-in until the fleet craft records land: every craft's record allows weapons release.
bool craft_weapons_release_allowed(DynamicObject*) { return true; }

// stand-in until the diagnostic menu lands.
uint8_t DisableCollisionDetect = 0;

