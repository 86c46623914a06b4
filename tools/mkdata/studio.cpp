// The model editor's sample files: a model and a group file, loose in the game folder's models/
// folder, so that the editor can open them by path (their textures and the group's other models
// come from RESLIB4.RES).
#include <sstream>
#include <stdexcept>
#include <string>

#include "mkdata.h"

namespace {

void make_studio_samples(Mkdata& m) {
    std::istringstream lines(m.read_source("studio/loose.txt"));
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string kind, name;
        if (!(words >> kind) || kind[0] == '#') continue;
        if (!(words >> name)) throw std::runtime_error("studio/loose.txt:" + std::to_string(number) + ": no file name");
        if (kind == "model") m.write_loose("models/" + name, m.library_file("RESLIB4.RES", name));
        else if (kind == "group") m.write_loose("models/" + name, m.read_source("studio/" + name));
        else throw std::runtime_error("studio/loose.txt:" + std::to_string(number) + ": unknown kind " + kind);
    }
}

}  // namespace

MKDATA_STEP(470, "editor samples", make_studio_samples);
