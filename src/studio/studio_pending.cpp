// Stand-ins for editor services that have not landed yet (see studio_pending.h).
#include "studio/studio_pending.h"

#include "studio/zqStudioView.h"

// stand-in until the animation list of display settings and playback lands: the view builds no
// Animations menu items yet, so the hook takes none of their numbers and "None" shows greyed (the
// instance menus and the node pop-up are the view's own)
bool studio_dynamic_command(zqStudioView&, int) { return false; }
bool studio_dynamic_command_known(int) { return false; }

