// The scenarios: every data/missions/<scenario>.txt becomes "<scenario>.MIS" and "<scenario>.DAT"
// in the main library, its names checked against the galaxy and the classes. The step also makes
// the game folder's save/ folder, where the HQ log and the saved games go.
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "mkdata.h"
#include "regions/mission_source.h"
#include "world.h"

namespace {

namespace fs = std::filesystem;

MissionWorldNames world_names(Mkdata& m) {
    MissionWorldNames names;
    for (const RegionDesc& r : mkdata_galaxy_compile(m.read_text("world/galaxy.txt"))) {
        names.regions.push_back(r.name);
        auto& list = names.structures.emplace_back();
        for (const StructureDesc& s : r.structures) list.emplace_back(s.name, s.id);
    }
    for (const ClassDesc& c :
         mkdata_classes_compile(m.read_text("world/objects.txt"), m.read_text("world/classes.txt")))
        names.classes.emplace_back(c.name, c.concrete_id);
    return names;
}

void make_missions(Mkdata& m) {
    fs::create_directories(fs::path(m.out_dir()) / "save");
    const fs::path dir = fs::path(m.data_dir()) / "missions";
    if (!fs::is_directory(dir)) return;
    std::vector<fs::path> sources;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".txt") sources.push_back(e.path());
    std::sort(sources.begin(), sources.end());
    if (sources.empty()) return;
    const MissionWorldNames names = world_names(m);
    for (const fs::path& p : sources) {
        const std::string rel = "missions/" + p.filename().string();
        const MissionSource src = mission_source_compile(m.read_text(rel), "data/" + rel, names);
        const std::string scenario = p.stem().string();
        m.add("RESLIB1A.RES", scenario + ".MIS", mission_file_write(src.mission));
        m.add("RESLIB1A.RES", scenario + ".DAT", script_text_file_write(src.texts));
    }
}

}  // namespace

MKDATA_STEP(215, "missions", make_missions);
