// Editor services whose owners have not landed yet. Each is a stand-in with the least real
// behaviour, in studio_pending.cpp, until its owner lands.
#pragma once

// Run-time menu items of the view (animations, instance select and unload, the node pop-up):
// acts on one and says whether it did; whether it would act on the number at all.
class zqStudioView;
bool studio_dynamic_command(zqStudioView& view, int id);
bool studio_dynamic_command_known(int id);

