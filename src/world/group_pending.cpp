// Stand-ins for services the model groups call.
#include "world/group_pending.h"

// stand-in until the player's person (player, crew and assets) lands: the person model keeps
// its own textures.
const char* player_person_skin() { return nullptr; }
