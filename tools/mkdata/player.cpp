// The player module's data tables: asset classes, ship-system rows, items, star chart, place
// names, crew messages and station asset maps, signed and put into the first library, from which
// the game's data readers take them.
#include "mkdata.h"

static void make_player_tables(Mkdata& m) {
    for (const char* name : {"assets.ini", "systems.ini", "items.ini", "navchart.ini", "navdata.ini", "soundfx.ini",
                             "assetsmp.ini"})
        m.add_signed("RESLIB1A.RES", name, m.read_source(std::string("player/") + name));
}
MKDATA_STEP(400, "player data tables", make_player_tables);
