// Debug services the key commands call whose owners have not landed (keys_pending.cpp). Each
// writes "not built yet: NAME" to the game log and changes nothing; it names what replaces it.
#pragma once

// The debug tools behind the game-log keys: "surface object purge" (Ctrl+Shift+P on a planet
// surface; replaced by the purge of the region's surface objects).
void debug_service(const char* name);
