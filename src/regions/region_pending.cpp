// Stand-ins for services the region loader and the region step call, each until its owner
// lands; the lead removes each when the real one is merged.
#include "regions/region_pending.h"

#include <cstdio>


#include "gfx/zqModel.h"
#include "regions/region.h"
#include "core/game_log.h"
#include "world/dynamic.h"
#include "core/frame_clock.h"
#include "core/random.h"
#include "regions/events.h"
#include "regions/mission.h"
#include "player/player.h"
#include "world/motion_pending.h"
#include "world/steering_pending.h"


// stand-in until the fleet craft records land: every craft's record allows weapons release.
bool craft_weapons_release_allowed(DynamicObject*) { return true; }



// stand-in until the terrain glue's object lookup lands: no terrain object is found (the caller
// uses the map's origin).
bool terrain_object_centre(RegionRecord* region, const char* name, Vector3d&) {
    game_log_printf("terrain object %s of %s: no terrain lookup yet\n", name ? name : "",
                    region && region->name ? region->name : "");
    return false;
}

// ---- stand-ins for the services of script actions: each logs what it was asked ----




// stand-in until the XC game type lands.
void xc_fighter_reset() { game_log_printf("xc fighter reset requested: no XC game yet\n"); }
void xc_loadout_rearm(int n) { game_log_printf("xc loadout %d requested: no XC game yet\n", n); }

// stand-in until the terrain generator's object placement lands.
void pte_autogen_object(RegionRecord* region, const char* class_name, int32_t a, int32_t b, int32_t c, int32_t d) {
    game_log_printf("terrain object %s for %s (%d,%d,%d,%d): no terrain generation yet\n", class_name,
                    region && region->name ? region->name : "", a, b, c, d);
}
