// Stand-ins for graphics-engine services that have not landed yet (see studio_pending.h).
#include "studio/studio_pending.h"

// stand-in until Special-effect base, effect list and render batches lands: the editor makes no
// effects yet, so the list is always empty
void studio_effects_clear() {}
void studio_effects_frame() {}

