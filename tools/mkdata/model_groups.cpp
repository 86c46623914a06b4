// Sample model groups: data/models/groups.txt places sample models together; this step writes
// each group as a .3dg file into the main graphics library, after the models themselves.
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/model_group.h"
#include "mkdata.h"
#include "mkdata_tools.h"
#include "platform/text_lines.h"

namespace {

// One "group" line and the "instance" lines that follow it, up to the next "group".
struct GroupDescription {
    std::string file;
    std::vector<ModelGroupInstance> instances;
};

// Reads the text in one pass; instance lines go to the last group opened. The first bad line
// throws, so no partial list is returned.
std::vector<GroupDescription> parse_groups(const std::string& text) {
    std::vector<GroupDescription> out;
    int number = 0;
    // Takes `number` by reference, so the message names the line being read at the time of the
    // call.
    auto fail = [&](const std::string& why) {
        throw std::runtime_error("models/groups.txt line " + std::to_string(number) + ": " + why);
    };
    for (const std::string_view view : plat::text_lines(text)) {
        std::string line(view);
        ++number;
        // Here a '#' anywhere cuts the line, even inside a word, so file names in this table
        // cannot hold one.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind)) continue;
        if (kind == "group") {
            out.emplace_back();
            // The file name is a single word and cannot hold blanks.
            if (!(words >> out.back().file)) fail("group without a file name");
        } else if (kind == "instance") {
            if (out.empty()) fail("instance before the first group");
            ModelGroupInstance i;
            if (!(words >> i.modelFile)) fail("instance needs a model file, three angles and a position");
            const std::string where = "models/groups.txt line " + std::to_string(number);
            const char* const names[6] = {"x angle", "y angle", "z angle", "x", "y", "z"};
            float v[6];
            // The model file is field 1, so the six numbers are fields 2 to 7: a bad "y angle" (k
            // = 1) is reported as field 3. The first three become the rotation and the last three
            // the position.
            for (int k = 0; k < 6; ++k) v[k] = mkdata_tools::word_number(words, where, "instance", k + 2, names[k], 7);
            i.rotation = Vector3(v[0], v[1], v[2]);
            i.position = Vector3(v[3], v[4], v[5]);
            out.back().instances.push_back(i);
        } else {
            fail("unknown line kind " + kind);
        }
    }
    return out;
}

// The whole table is parsed before the first group is added, so a bad line leaves no group in the
// library.
void make_model_groups(Mkdata& m) {
    for (const GroupDescription& g : parse_groups(m.read_text("models/groups.txt")))
        m.add("RESLIB4.RES", g.file, WriteModelGroupText(g.instances));
}

}  // namespace

// 461 places this step right after the sample models' 460.
MKDATA_STEP(461, "model groups", make_model_groups);
