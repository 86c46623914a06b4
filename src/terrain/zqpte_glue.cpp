// Start and stop of the terrain glue.
#include "terrain/pte.h"
#include "terrain/ptemap.h"
#include "terrain/ptepof.h"
#include "terrain/zqpte.h"

void pte_init() {
    pteSetObjectsEnabled(true);
    pteConfigure("kvlsetup.ini");
}

void pte_close() {
    ptePofClose(nullptr, nullptr);
    pteLogClose();
}

void pte_free() {}
