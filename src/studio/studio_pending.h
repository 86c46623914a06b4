// Graphics-engine services the editor calls that the engine does not offer yet (the model tree's
// placement, update, drawing and bounds; model groups; the special-effect list). Each is a
// stand-in with the least real behaviour, in studio_pending.cpp, until its owner lands.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gfx/gfxmath.h"
#include "gfx/zqModel.h"

// Model tree, transforms and animation.
// Advances the model's animation by dt seconds and computes its node transforms.
void studio_model_update(zqModel& model, float dt);
// Places the model: rotation angles in degrees (applied about Y, then X, then Z) and position.
void studio_model_place(zqModel& model, const Vector3& rotation, const Vector3& position);
// The model's bounding box in scene space.
void studio_model_bounding_box(zqModel& model, Vector3& min, Vector3& max);
// Selects animation n of the whole tree (-1 none); the number of animations and a name.
void studio_model_set_animation(zqModel& model, int n);
int studio_model_animation_count(const zqModel& model);
const char* studio_model_animation_name(const zqModel& model, int n);

// Model drawing and fade effects.
// Sets the opacity of a node (and of every descendant when recurse is set).
void studio_model_set_opacity(zqModel& model, float opacity, bool recurse);
// Draws the node tree with its meshes through the newest renderer.
void studio_model_draw(zqModel& model);

// Model groups and instance lists (group files, .3dg): one entry per record, each model loaded
// and placed, null for an instance whose model file is missing; empty when the group file is
// missing. The instance names of the same file, in file order.
std::vector<std::unique_ptr<zqModel>> LoadModelGroup(const char* fileName);
std::vector<std::string> LoadModelNameList(const char* fileName);

// Special-effect list: empties it; runs its per-frame step, transform update, update, batch
// collection and batch drawing.
void studio_effects_clear();
void studio_effects_frame();
