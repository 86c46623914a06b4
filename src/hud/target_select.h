// The player's choosers of the primary lock's weapon and of the selected target (key commands,
// weapon launches, the tactical map), and two small entry points other code calls into the HUD.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct FleetCraftRecord;
struct RegionObject;

// One distinct weapon of the craft's slots: its item, how many slots hold it, the first of them.
struct WeaponChoice {
    int item = 9999;
    int count = 0;
    int first_slot = -1;
};
// The distinct weapons in slot order over `slots` slots: item_of(slot) gives a slot's item (9999
// empty), reserved(slot) whether it is kept for a special weapon; missiles_only keeps items 273
// and 277.
std::vector<WeaponChoice> weapon_choices(int slots, bool missiles_only, const std::function<int(int)>& item_of,
                                         const std::function<bool(int)>& reserved);
// The slot the primary lock steps to from its current item (current_item 9999 or unlisted: the
// first choice); -1 means "none" (after the last choice, or no weapons).
int weapon_choice_next(const std::vector<WeaponChoice>& list, bool has_slot, int current_item);

// The player craft's distinct weapons (missiles only: items 273 and 277).
std::vector<WeaponChoice> weapon_select_list(bool missiles_only);
// Steps the primary lock to the next distinct weapon, then "none", then the first again.
void weapon_select_default();
// Puts the primary lock on the first slot holding the item; without one, weapon_select_default.
void weapon_select_item(int item);

// Whether a class flag word is eligible under the focused display: TACSCAN (0) anything but
// navigation objects, NID (1) only navigation objects, CVD (2) everything.
bool target_eligible(uint32_t class_flags, int hud_focus);
// 0 keep (or clear when the target is not listed), 1 previous, 2 next, 3 / 4 previous / next of
// another kind, over the eligible entries of the shown region's target list in list order.
void target_cycle(int mode);
// The eligible object most nearly straight ahead of the player craft (never one behind it).
void target_select_ahead();
// The nearest hostile live object to the player craft (flag 1: to its selected target; flag 2:
// only those whose order target is that reference).
void target_select_nearest(int flags);

// The restart's release of the HUD's cached route.
void hud_route_release();
