// The terrain engine's configuration: pte.cfg and the files it includes go into the engine
// library (RESLIB4.RES, named by ptefiles=); zqtools.ini is written loose into the game folder,
// and its library lines are copied into kvlsetup.ini, which the game hands the engine.
#include <sstream>

#include "mkdata.h"
#include "platform/text_lines.h"

static void make_terrain(Mkdata& m) {
    for (const char* name : {"pte.cfg", "objects.cfg"}) m.add("RESLIB4.RES", name, m.read_source(std::string("terrain/") + name));
    const std::string tools = m.read_text("terrain/zqtools.ini");
    m.write_loose("zqtools.ini", tools);
    for (const std::string_view line : plat::text_lines(tools)) {
        if (line.rfind("ptefiles=", 0) == 0 || line.rfind("toolsres=", 0) == 0) m.add_setup_line(line);
    }
}
MKDATA_STEP(400, "terrain configuration", make_terrain);
