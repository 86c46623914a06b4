// The model editor's sample files: a model and a group file, loose in the game folder's models/
// folder, so that the editor can open them by path (their textures and the group's other models
// come from RESLIB4.RES).
#include <sstream>
#include <stdexcept>
#include <string>

#include "mkdata.h"
#include "platform/text_lines.h"

namespace {

void make_studio_samples(Mkdata& m) {
    int number = 0;
    const std::string source = m.read_text("studio/loose.txt");
    for (const std::string_view line : plat::text_lines(source)) {
        ++number;
        std::istringstream words{std::string(line)};
        std::string kind, name;
        if (!(words >> kind) || kind[0] == '#') continue;
        const std::string where = "studio/loose.txt:" + std::to_string(number);
        if (!(words >> name)) throw std::runtime_error(where + ": no file name");
        loose_path_check(name, where);
        if (kind == "model") m.write_loose("models/" + name, m.library_file("RESLIB4.RES", name), where);
        else if (kind == "group") m.write_loose("models/" + name, m.read_source("studio/" + name), where);
        else throw std::runtime_error("studio/loose.txt:" + std::to_string(number) + ": unknown kind " + kind);
    }
}

// The editor's palette "default.pal" in the game folder: 256 entries of red, green, blue (0-63),
// a 6 x 6 x 6 colour cube (entries 0-215, blue fastest) then 40 greys from dark to light.
void make_studio_palette(Mkdata& m) {
    std::string pal;
    for (int i = 0; i < 216; ++i)
        for (int level : {i / 36, (i / 6) % 6, i % 6}) pal += static_cast<char>(level * 63 / 5);
    for (int i = 0; i < 40; ++i)
        for (int k = 0; k < 3; ++k) pal += static_cast<char>((i + 1) * 63 / 41);
    if (pal.size() != 768) throw std::runtime_error("default.pal: " + std::to_string(pal.size()) + " bytes");
    m.write_loose("default.pal", pal);
}

}  // namespace

MKDATA_STEP(470, "editor samples", make_studio_samples);
MKDATA_STEP(472, "editor palette", make_studio_palette);
