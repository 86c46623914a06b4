// The player's weapon release (DynamicObject::LaunchWeapon, world/dynamic.h), which the region
// step serves and the store menus call: guns or the manned turret (1), missiles at the selected
// target (4), mines (8) and the escape pod (5). Each gun and missile release is logged at level 2
// with what served or refused it.
#pragma once

// With the player aboard the command ship and its stores empty: "ZQV28.WAV" within 60 s.
void out_of_stores_voice();
