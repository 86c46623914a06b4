// Services the model groups call whose owners have not landed yet (see group_pending.cpp).
#pragma once

class zqModel;

// The instances of a model-group file (.3dg): an array of `count` models (null where an
// instance's model is missing), each placed by its matrix; the caller owns the array and the
// models. Null and count 0 when the file is missing.
zqModel** LoadModelGroup(const char* name, int* count);
// The texture text of the player's person model ("mcmdr.3d", "fcmdr.3d"), null for none.
const char* player_person_skin();
