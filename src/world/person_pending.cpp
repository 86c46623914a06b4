// Stand-ins of the person on foot: the commander's item counts, the game mode word and the launch
// of the person. Each names what replaces it.
#include "world/person_pending.h"

#include <array>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "regions/region.h"
#include "world/class.h"
#include "world/collision.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/itemmgr/zqitemmgr.h"
#include "world/model_group.h"

// ---- Crew member 0's personal item counts (replaced by the commander's crew record) ----

namespace {
std::array<int16_t, kItemStockKinds> g_commander_items{};
}

int16_t* commander_item_counts() { return g_commander_items.data(); }

void commander_item_counts_clear() { g_commander_items.fill(0); }

// ---- The game mode word (replaced by the player record's field) ----

int32_t PlayerGameMode = 0;

// ---- Launch (replaced by the craft launch): only the player's person ----

int asset_launch(DynamicObject* carrier, DynamicObject* craft, RegionRecord* region) {
    if (!carrier || !craft || !craft->IsAlterEgoSlot()) return 0;
    if (!region) region = carrier->region;
    if (!region) return 0;
    const bool surface = region->surface != 0;
    ClassRecord* cls = class_named(surface ? "COMMANDER_A" : "MARINE_SPACE_A");
    if (!cls || cls->concrete_id <= 0) {
        game_log_printf("person launch: no person class\n");
        return 0;
    }
    // A person already out leaves its region and lets go of its models first.
    if (craft->region) region_object_remove(*craft->region, craft, false);
    craft->release();
    const int16_t slot = craft->craft_slot;
    dynamic_init(craft, region, cls->concrete_id, carrier, true);
    craft->craft_slot = slot;
    craft->crew_index = 0;
    craft->order = kOrderSad;
    region_object_insert(*region, craft, nullptr);
    dynamic_model_create(craft);
    // Below the craft: one carrier radius and two metres along its up axis.
    const Vector3d up{carrier->placement.rot[0][2], carrier->placement.rot[1][2], carrier->placement.rot[2][2]};
    const double drop = carrier->radius + 2.0;
    const Vector3d at{carrier->position.x - up.x * drop, carrier->position.y - up.y * drop,
                      carrier->position.z - up.z * drop};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) craft->placement.rot[r][c] = carrier->placement.rot[r][c];
    craft->position_set(at);
    craft->prev_position = craft->search_point = at;
    craft->velocity = carrier->velocity;
    if (surface) {
        craft->surface_structure = carrier->surface_structure;
        Vector3d p = craft->position;
        p.z = static_cast<int32_t>(ground_height_below(region, p, Vector3d{0, 0, -1.875}, nullptr));
        craft->position_set(p);
        craft->prev_position = craft->search_point = p;
        craft->landed = 1;
    }
    PlayerCraft = craft;
    return 1;
}
