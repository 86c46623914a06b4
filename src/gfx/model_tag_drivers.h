// The editor's drivers of the effects at gun and contrail tags. Only the editor has them: the game
// leaves the hooks null. The effect pass of a drawn node (zqModel::DrawTags, when the draw may
// start effects) calls each hook once with no tag when the node is a root, then once per tag of
// its kind (gun, contrail).
#pragma once

class zqModel;
struct ModelTag;

using TagEffectDriver = void (*)(zqModel& node, ModelTag* tag);
extern TagEffectDriver GunTagEffectDriver;
extern TagEffectDriver ContrailTagEffectDriver;

// The drivers on a node (nothing without them); the tag is null for the once-per-frame call of a root.
void DriveGunTagEffects(zqModel& node, ModelTag* tag);
void DriveContrailTagEffects(zqModel& node, ModelTag* tag);
