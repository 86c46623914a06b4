// Stand-ins for services whose owners have not landed; each gives the least behaviour the menus
// need and names the component that replaces it.
#include "controls/menus_pending.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "controls/fleet_menus.h"
#include "controls/menu_driver.h"
#include "controls/menu_text.h"
#include "controls/orders.h"
#include "controls/store_menus.h"
#include "hud/hud_world.h"
#include "regions/transition.h"
#include "world/target_list.h"
#include "regions/region.h"
#include "core/game_log.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "core/flight_state.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/motion_pending.h"
#include "world/objects.h"
#include "world/probes.h"

// ---- Space objects: stand-ins until launches and navigation (steering) land; towing
// (object_tow_start) is world/tow_dock.cpp's ----

void object_jump_point_approach(DynamicObject* object, RegionObject* target) {
    if (!object || !target || !target->region) return;
    for (const StaticStructure& s : target->region->structures) {
        if (s.object != target) continue;
        if (s.is_jump_connection() && !s.links.empty() && s.links[0]) {
            object->dest_region_index = s.links[0]->index;
            object->order_target_set(nullptr);
            object->attack_target = nullptr;
        } else if (s.kind == 5) {
            object->dest_region_index = -1;
            object->order_target_set(target);
            object->route_gate = target;
            object->attack_target = target;
        } else {
            return;
        }
        object->script_move = nullptr;
        object->speed = object->object_data ? static_cast<float>(object->object_data->cruise_speed) : 0.0f;
        object->leader = nullptr;
        object->manoeuvre = kManCollide;
        return;
    }
}

bool object_can_take_orders(DynamicObject* object) {
    return object && PlayerCraft && object != PlayerCraft && !object->is_hostile(PlayerCraft, 0);
}

// ---- Regions and transitions: stand-ins until the jump and launch transitions land ----


// ---- HUD and tactical map: stand-ins until the HUD's hot spots and the tactical map land ----

int32_t selected_store_slot = 0;
int32_t selected_probe_slot = 0;


// ---- Object menus, crew and stores: stand-ins until the object menus, crew stations and craft
// stores land ----

int32_t tacops_special_state = 0;


// ---- Ship systems: stand-ins until power management, ship-system conditions and the craft
// asset classes land ----



int64_t DriveConsumption[19] = {};
// Until power management lands the drive's consumption is only counted.
void consumption_add(int consumer, int amount) {
    if (consumer >= 0 && consumer < 19) DriveConsumption[consumer] += amount;
}

// ---- Crew questions and cockpit displays: stand-ins until the crew messages and the cockpit
// displays land ----


int32_t ActiveMfd = kMfdCentre;
int32_t MfdPage[3] = {};
void mfd_page_set(int display, int page) {
    if (display >= 0 && display < 3) MfdPage[display] = page;
}


// ---- Cockpit views: stand-in until the HUD's craft switch lands: the new craft's forward
// cockpit view, its selected target as the viewed target and a target-list rebuild (the scenery
// of another region is not switched) ----
void view_follow_player_craft(DynamicObject* previous, int previous_view) {
    if (!PlayerCraft) return;
    ViewState = craft_view_state(*PlayerCraft);
    const FleetCraftRecord* r = fleet_record(PlayerCraft);
    ViewTarget = r && r->selected_target ? r->selected_target->as_dynamic() : nullptr;
    target_list_invalidate();
    game_log_above(1, "view follows the player's craft (was view %d%s)\n", previous_view,
                   previous && previous->region != PlayerCraft->region ? ", another region" : "");
}
