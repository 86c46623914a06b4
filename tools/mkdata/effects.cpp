// The special-effect presets: data/effects/kvlsfx.ini is read with the game's own parameter-file
// reader and written loose into the game folder in the form the game and the editor write.
#include <sstream>
#include <stdexcept>

#include "gfx/ParamFile.h"
#include "mkdata.h"

static void make_effects(Mkdata& m) {
    ParamFileRead(m.read_text("effects/kvlsfx.ini"));
    if (ParamFile::Categories().empty()) throw std::runtime_error("effects/kvlsfx.ini: no preset sections");
    std::ostringstream out;
    WriteParamFile(out);
    ParamFile::Clear();
    m.write_loose("kvlsfx.ini", out.str());
}
MKDATA_STEP(450, "effect presets", make_effects);
