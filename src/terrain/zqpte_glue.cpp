// Start and stop of the terrain glue.
#include "terrain/pte.h"
#include "terrain/ptemap.h"
#include "terrain/zqpte.h"

void pte_init() {
    pteSetObjectsEnabled(true);
    pteConfigure("kvlsetup.ini");
}

void pte_close() { pteLogClose(); }

void pte_free() {}
