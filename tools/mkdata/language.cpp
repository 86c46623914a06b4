// The language files: data/lang/*.LNG are copied into the game folder, where the game reads them.
#include <filesystem>

#include "mkdata.h"

static void make_language(Mkdata& m) {
    for (const auto& e : std::filesystem::directory_iterator(m.source("lang"))) {
        if (e.path().extension() != ".LNG") continue;
        m.write_loose(e.path().filename().string(), m.read_source("lang/" + e.path().filename().string()));
    }
}
MKDATA_STEP(100, "language texts", make_language);
