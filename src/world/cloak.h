// The model side of cloaking: the fades run on the model's hyper-jump effect and the shimmer on
// its effect-phase flag. The DynamicObject members (cloak_begin, cloak_end, cloak_set,
// cloak_clear, cloak_after_load, cloak_fire_check, cloak_fire_policy, forget) are declared in
// world/dynamic.h.
#pragma once

struct zqModel;

// Progress of the model's fade: 0 before it starts, 1 or more when it has run; 1 without a model.
float model_effect_progress(const zqModel* model);
// The cloaked model shows through while on.
void model_effect_phase_set(zqModel* model, bool on);
