// Services the model groups call whose owners have not landed yet (see group_pending.cpp).
#pragma once

// The texture text of the player's person model ("mcmdr.3d", "fcmdr.3d"), null for none.
const char* player_person_skin();
