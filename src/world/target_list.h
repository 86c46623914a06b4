// The target list of the flight view: the objects of the watched regions that the HUD can
// select. The list is rebuilt on the next frame after it is marked (count -1).
#pragma once

#include <cstdint>

// Entries of the target list; -1 while it is marked for rebuilding.
int32_t& target_list_count();
// Marks the target list for rebuilding.
inline void target_list_invalidate() { target_list_count() = -1; }
