// The region group files: data/world/groups.txt says how each kind of static structure is shown;
// every space region of data/world/galaxy.txt gets "<name>.3DC" with one object per structure,
// and the planet surfaces share the empty "NULL.3DC". All go into RESLIB4.RES beside the models.
//
// A structure's object carries its radius in the file: the game places launched craft, parts
// colliding craft and draws by it. A structure shown by a model takes the radius the game gives
// that model (half its bounding box's diagonal), read from the model this tool has made; an
// inline body takes the radius its show line gives.
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

#include "gfx/zqModel.h"
#include "mkdata.h"
#include "world.h"
#include "world/model_group.h"
#include "platform/text_lines.h"

namespace {

struct Show {
    std::string model;  // empty: an inline group
    float radius = 0;
    int line = 0;       // in groups.txt
};

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    const size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::map<int, Show> read_shows(const std::string& text) {
    std::map<int, Show> shows;
    int n = 0;
    auto fail = [&](const std::string& why) {
        throw std::runtime_error("data/world/groups.txt:" + std::to_string(n) + ": " + why);
    };
    for (const std::string_view view : plat::text_lines(text)) {
        ++n;
        const std::string line = trim(std::string(view.substr(0, view.find(';'))));
        if (line.empty()) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || trim(line.substr(0, eq)) != "show") fail("expected show = KIND | MODEL");
        std::vector<std::string> f;
        std::istringstream fields(line.substr(eq + 1));
        for (std::string part; std::getline(fields, part, '|');) f.push_back(trim(part));
        try {
            const int kind = std::stoi(f.at(0));
            Show s;
            s.line = n;
            if (f.at(1) == "-") {
                size_t used = 0;
                s.radius = std::stof(f.at(2), &used);
                if (used != f[2].size() || f.size() != 3 || !(s.radius > 0) || !std::isfinite(s.radius))
                    fail("the radius of an inline body must be a number above 0, not \"" + f[2] + "\"");
            } else {
                s.model = f.at(1);
                if (f.size() != 2)
                    fail("a structure shown by a model takes its radius from the model: show = KIND | MODEL");
            }
            if (shows.count(kind)) fail("kind " + f[0] + " listed twice");
            shows[kind] = s;
        } catch (const std::logic_error&) {
            fail("expected show = KIND | MODEL or show = KIND | - | RADIUS");
        }
    }
    return shows;
}

// The radius the game gives a model: half the diagonal of its bounding box.
float model_radius(const Mkdata& m, const Show& show) {
    const std::string where = "data/world/groups.txt:" + std::to_string(show.line) + ": ";
    const std::string* bytes = nullptr;
    try {
        bytes = &m.library_file("RESLIB4.RES", show.model);
    } catch (const std::runtime_error&) {
        throw std::runtime_error(where + "no model " + show.model + " in data/models/models.txt");
    }
    zqModel model;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes->data());
    if (!model.LoadFromMemory({data, bytes->size()}, show.model.c_str(), nullptr))
        throw std::runtime_error(where + "model " + show.model + " does not load: " + model.loadError);
    const float radius = (model.treeMax - model.treeMin).Length() * 0.5f;
    if (!(radius > 0) || !std::isfinite(radius))
        throw std::runtime_error(where + "model " + show.model + " has no size");
    return radius;
}

void make_region_groups(Mkdata& m) {
    auto shows = read_shows(m.read_text("world/groups.txt"));
    for (auto& [kind, show] : shows)
        if (!show.model.empty()) show.radius = model_radius(m, show);
    const auto galaxy = mkdata_galaxy_compile(m.read_text("world/galaxy.txt"));
    for (const RegionDesc& r : galaxy) {
        if (r.surface != 0) continue;
        GroupFileDesc g;
        g.saved_name = r.name;
        std::map<std::string, int16_t> child_of;  // model or inline name -> child index
        for (const StructureDesc& s : r.structures) {
            auto it = shows.find(s.kind);
            if (it == shows.end())
                throw std::runtime_error("data/world/groups.txt: no show line for structure kind " +
                                         std::to_string(s.kind) + " (" + s.name + " of " + r.name + ")");
            const std::string child = it->second.model.empty() ? "BODY" + std::to_string(s.kind) : it->second.model;
            if (!child_of.count(child)) {
                child_of[child] = static_cast<int16_t>(g.children.size());
                GroupChildDesc c;
                c.name = child;
                if (it->second.model.empty()) {
                    GroupFileDesc body;
                    body.radius = it->second.radius;
                    c.inline_group.push_back(body);
                }
                g.children.push_back(std::move(c));
            }
            GroupInstanceDesc in;
            in.child = child_of[child];
            in.kind = s.id;
            in.position = s.position;
            in.radius = it->second.radius;
            g.instances.push_back(in);
        }
        m.add("RESLIB4.RES", r.name + ".3DC", group_file_write(g));
    }
    m.add("RESLIB4.RES", "NULL.3DC", group_file_write(GroupFileDesc{}));
}

}  // namespace

// After the sample models, whose sizes the structures take.
MKDATA_STEP(466, "region groups", make_region_groups);
