/*
 * The scenery start-up call has an empty body, so calling it changes nothing.
 */
#include "hud/hud.h"


void animate_init() {}
