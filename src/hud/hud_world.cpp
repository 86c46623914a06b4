// Least behaviour of the neighbour services (see hud_world.h).
#include "hud/hud_world.h"

#include "controls/flight_control.h"
#include "hud/view.h"
#include "core/flight_state.h"
#include "world/dynamic.h"

RegionRecord* TacOpsDrawnRegion = nullptr;
int RosterWindowFlag = 0;

DynamicObject* flight_player_craft() { return PlayerCraft; }
RegionRecord* object_region(DynamicObject* object) { return object ? object->region : nullptr; }
Placement* object_placement(DynamicObject* object) { return object ? &object->placement : nullptr; }
const Vector3d* object_position(DynamicObject* object) { return object ? &object->position : nullptr; }
float object_radius(DynamicObject* object) { return object ? object->radius : 0.0f; }
bool object_is_dynamic(DynamicObject* object) { return object && object->is_dynamic(); }
DynamicObject* object_destination(DynamicObject*) { return nullptr; }
// Null means either that the craft has no fleet record or that nothing is selected; a selected
// object still goes through as_dynamic, so the caller gets the dynamic view of the target.
DynamicObject* craft_target(DynamicObject* craft) {
    FleetCraftRecord* r = fleet_record(craft);
    return r && r->selected_target ? r->selected_target->as_dynamic() : nullptr;
}
// Points into the fleet record itself, so writes through it change the craft.
CraftViewFields* craft_view_fields(DynamicObject* craft) {
    FleetCraftRecord* r = fleet_record(craft);
    return r ? &r->view : nullptr;
}
// Station n is turret n - 1, so 0 and size + 1 both give null. The pointer goes into the turrets
// vector and must not be kept across a resize.
Placement* craft_station_placement(DynamicObject* craft, int n) {
    if (!craft || n < 1 || n > static_cast<int>(craft->turrets.size())) return nullptr;
    return &craft->turrets[static_cast<size_t>(n - 1)].placement;
}
// The null test matters: without a player craft, a null argument would equal PlayerCraft and run
// the input step.
void flight_control_step(DynamicObject* craft) {
    if (craft && craft == PlayerCraft) flight_input(100);
}
