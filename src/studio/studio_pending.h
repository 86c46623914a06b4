// Graphics-engine services the editor calls that the engine does not offer yet (the special-effect
// list). Each is a stand-in with the least real behaviour, in studio_pending.cpp, until its owner
// lands.
#pragma once

// Special-effect list: empties it; runs its per-frame step, transform update, update, batch
// collection and batch drawing.
void studio_effects_clear();
void studio_effects_frame();

// Run-time menu items of the view (animations, instance select and unload, the node pop-up):
// acts on one and says whether it did; whether it would act on the number at all.
class zqStudioView;
bool studio_dynamic_command(zqStudioView& view, int id);
bool studio_dynamic_command_known(int id);
