// Stand-ins for services the model groups call.
#include "world/group_pending.h"

#include <string>

#include "gfx/gfxdebug.h"

// stand-in until Model groups and instance lists (graphics engine) lands: no model-group file
// can be read yet, so every one counts as missing.
zqModel** LoadModelGroup(const char* name, int* count) {
    if (count) *count = 0;
    GfxLog.Write(std::string("Can't load model group ") + (name ? name : ""));
    return nullptr;
}

// stand-in until the player's person (player, crew and assets) lands: the person model keeps
// its own textures.
const char* player_person_skin() { return nullptr; }
