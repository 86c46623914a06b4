// Start and stop of the terrain glue.
#include "terrain/pte.h"
#include "terrain/zqpte.h"

void pte_init() { pteConfigure("kvlsetup.ini"); }

void pte_close() { pteLogClose(); }

void pte_free() {}
