// Stand-ins for editor services that have not landed yet (see studio_pending.h).
#include "studio/studio_pending.h"

// stand-in until Instances and object manipulation lands (with the animation list of display
// settings and playback): the view builds no run-time menu items yet, so the hook takes none of
// their numbers and their fixed items ("None", "All") show greyed
bool studio_dynamic_command(zqStudioView&, int) { return false; }
bool studio_dynamic_command_known(int) { return false; }
