// Sample models: data/models/models.txt describes each model as a node tree built from simple
// shapes (boxes, pyramids, cylinders) with materials and tags; this step writes them with the
// engine's model writer into the main graphics library, with the hull textures they use.
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/model_writer.h"
#include "gfx/zqMesh.h"
#include "mkdata.h"
#include "mkdata_tools.h"
#include "platform/image/bmp.h"
#include "platform/text_lines.h"

namespace {

// The group step puts its .3dg files into this same library.
constexpr const char* kLibrary = "RESLIB4.RES";

// A 64 x 64 panel texture: a base colour with darker panel seams every `panel` pixels.
std::vector<uint8_t> panel_texture(uint32_t base, int panel) {
    std::vector<uint32_t> px(64 * 64);
    const uint32_t r = base >> 16 & 0xFF, g = base >> 8 & 0xFF, b = base & 0xFF;
    // Each channel is cut to three fifths in whole numbers: 0x9AA4B0 (154, 164, 176) gives 92, 98,
    // 105, which is 0x5C6269.
    const uint32_t seam = 0xFF000000 | (r * 3 / 5) << 16 | (g * 3 / 5) << 8 | (b * 3 / 5);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) px[static_cast<size_t>(y * 64 + x)] = (x % panel == 0 || y % panel == 0) ? seam : base;
    return plat::bmp_write(64, 64, px.data());
}

// One model as read, before its tree is built. Two pairs of lists run in step: materialNames[i]
// names materials[i], and parents[i] is the parent's name for nodes[i]. Add to both lists of a
// pair together, or the lookups by index go wrong.
struct Description {
    std::string file;
    std::vector<std::string> materialNames;
    std::vector<ModelWriterMaterial> materials;
    std::vector<ModelWriterNode> nodes;  // flat, in order of appearance
    std::vector<std::string> parents;
};

// Copies the node and appends a subtree for each node that names it as parent, in order of
// appearance. With nodes hull (parent -), wing (hull) and gun (wing), index 0 gives hull holding
// wing holding gun. Links go by name, so node names have to be distinct within a model.
ModelWriterNode build_tree(const Description& d, size_t index) {
    ModelWriterNode n = d.nodes[index];
    for (size_t i = 0; i < d.nodes.size(); ++i)
        if (d.parents[i] == d.nodes[index].name) n.children.push_back(build_tree(d, i));
    return n;
}

// Reads line by line into the last model opened. Names must be defined on an earlier line than the
// one that uses them, since each is looked up at once; what needs a model's full content is
// checked after the loop.
std::vector<Description> parse(const std::string& text) {
    std::vector<Description> out;
    int number = 0;
    auto fail = [&](const std::string& why) {
        throw std::runtime_error("models/models.txt line " + std::to_string(number) + ": " + why);
    };
    auto numeric = [&](std::istringstream& words, const std::string& what, int field, const char* name, int count) {
        return mkdata_tools::word_number(words, "models/models.txt line " + std::to_string(number), what, field, name, count);
    };
    // Searches only the current model. The reference points into its node list and is good until
    // the next node is pushed.
    auto node_of = [&](const std::string& name) -> ModelWriterNode& {
        for (ModelWriterNode& n : out.back().nodes)
            if (n.name == name) return n;
        // fail throws, so the bare throw after it is not reached; it closes a lambda that has no
        // value to return here.
        fail("no node " + name);
        throw;
    };
    // Gives the material's place in the current model's list, which is the index the shapes store.
    auto material_of = [&](const std::string& name) -> int16_t {
        const auto& names = out.back().materialNames;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<int16_t>(i);
        fail("no material " + name);
        throw;
    };
    for (const std::string_view view : plat::text_lines(text)) {
        std::string line(view);
        ++number;
        // A '#' opens a comment only at the start of the line or after a space, so a name such as
        // "rock#2" is kept whole.
        if (const size_t hash = line.find('#'); hash != std::string::npos && (hash == 0 || line[hash - 1] == ' '))
            line.resize(hash);
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind)) continue;
        if (kind == "model") {
            out.emplace_back();
            // The file name is the rest of the line: surface objects' names hold blanks.
            std::string file;
            // Skips the blanks before the name and takes the rest of the line, inner blanks
            // included; the loop below then drops trailing spaces.
            std::getline(words >> std::ws, file);
            while (!file.empty() && file.back() == ' ') file.pop_back();
            if (file.empty()) fail("model without a file name");
            out.back().file = file;
            continue;
        }
        // From here on out.back() exists, which the lookups by name rely on.
        if (out.empty()) fail("'" + kind + "' before the first model");
        Description& d = out.back();
        if (kind == "material") {
            std::string name, texture, word;
            if (!(words >> name >> texture)) fail("material needs a name and a texture");
            ModelWriterMaterial m;
            m.textures[0] = texture;
            // Options may come in any order; "opacity" also takes the word after it as its number.
            while (words >> word) {
                if (word == "opacity") m.opacity = numeric(words, "material opacity", 1, "opacity", 1);
                else if (word == "twosided") m.twoSided = true;
                else fail("unknown material word " + word);
            }
            d.materialNames.push_back(name);
            d.materials.push_back(m);
        } else if (kind == "node") {
            ModelWriterNode n;
            std::string parent, word;
            if (!(words >> n.name >> parent)) fail("node needs a name, a parent and an offset");
            // Separate declarations are evaluated in order, so the words are read as x, y, z; as
            // arguments of a single call their order would not be fixed. Name and parent are
            // fields 1 and 2, hence 3 to 5 here.
            const float x = numeric(words, "node", 3, "x", 5), y = numeric(words, "node", 4, "y", 5),
                        z = numeric(words, "node", 5, "z", 5);
            while (words >> word) {
                if (word == "packed") {
                    n.mesh.flags |= MESH_PACKED_POSITIONS | MESH_INDEXED_NORMALS;
                } else if (word == "turn") {
                    // Degrees about X, Y and Z, in that order: the node's +Z (a mount's facing)
                    // turns with it, e.g. "turn -90 0 0" faces up.
                    const float ax = numeric(words, "node turn", 1, "x angle", 3),
                                ay = numeric(words, "node turn", 2, "y angle", 3),
                                az = numeric(words, "node turn", 3, "z angle", 3);
                    n.pivot.RotateX(ax);
                    n.pivot.RotateY(ay);
                    n.pivot.RotateZ(az);
                } else {
                    fail("unknown node word " + word);
                }
            }
            // The first node must have the parent "-": any other name would be looked up in an
            // empty list and fail. Later nodes may not use "-", so nodes[0] is the single root,
            // which make_models relies on.
            if (parent == "-" && !d.nodes.empty()) fail("a second root");
            // Called for its check alone: it throws unless the parent was declared on an earlier
            // line.
            if (parent != "-") node_of(parent);
            // Set after the turns, so the position is the offset as written, whatever the turns
            // did to the matrix.
            n.pivot.SetTranslation(Vector3(x, y, z));
            n.mesh.materials = d.materials;
            d.nodes.push_back(n);
            d.parents.push_back(parent);
        } else if (kind == "box" || kind == "wedge" || kind == "cylinder") {
            std::string node, material;
            // The eight fields are the node, six numbers and the material; the numbers are
            // therefore fields 2 to 7.
            if (!(words >> node)) fail(kind + " needs 8 fields");
            float v[6];
            const char* const names[6] = {"centre x", "centre y", "centre z", "a", "b", "c"};
            for (int i = 0; i < 6; ++i) v[i] = numeric(words, kind, i + 2, names[i], 8);
            if (!(words >> material)) fail(kind + " needs 8 fields");
            const float cx = v[0], cy = v[1], cz = v[2], a = v[3], b = v[4], c = v[5];
            ModelWriterNode& n = node_of(node);
            // Copied again because materials may have been declared since the node was. If the
            // node was made with one material and a second came later, a box using the second gets
            // index 1, which the node's older list of one would not hold.
            n.mesh.materials = d.materials;
            const int16_t mat = material_of(material);
            // Box and wedge take a, b and c together as a vector; a cylinder takes c as a whole
            // number, with the fraction cut off (8.9 gives 8).
            if (kind == "box") add_box(n.mesh, Vector3(cx, cy, cz), Vector3(a, b, c), mat);
            else if (kind == "wedge") add_wedge(n.mesh, Vector3(cx, cy, cz), Vector3(a, b, c), mat);
            else add_cylinder(n.mesh, Vector3(cx, cy, cz), a, b, static_cast<int>(c), mat);
        } else if (kind == "tag") {
            std::string node, text, word;
            // The text is one word. A tag line that ends after it is valid and leaves the tag
            // without points.
            if (!(words >> node >> text)) fail("tag needs a node and a text");
            ModelWriterTag t;
            t.text = text;
            if (words >> word) {
                if (word == "line") {
                    // A gun's or a contrail's direction: from the first point towards the second.
                    float p[6];
                    const char* const names[6] = {"x0", "y0", "z0", "x1", "y1", "z1"};
                    // Node, text and the word "line" are fields 1 to 3, so the coordinates are 4
                    // to 9.
                    for (int i = 0; i < 6; ++i) p[i] = numeric(words, "tag line", i + 4, names[i], 9);
                    t.points = {{p[0], p[1], p[2]}, {p[3], p[4], p[5]}};
                } else {
                    if (word != "quad") fail("tag quad needs a centre and a half size");
                    const float cx = numeric(words, "tag quad", 4, "centre x", 7), cy = numeric(words, "tag quad", 5, "centre y", 7),
                                cz = numeric(words, "tag quad", 6, "centre z", 7), h = numeric(words, "tag quad", 7, "half size", 7);
                    // A square in the plane z = cz, its corners going round counter-clockwise with
                    // x to the right and y up. Centre 0 1 5 with half size 2 gives (-2,-1,5),
                    // (2,-1,5), (2,3,5), (-2,3,5).
                    t.points = {{cx - h, cy - h, cz}, {cx + h, cy - h, cz}, {cx + h, cy + h, cz}, {cx - h, cy + h, cz}};
                }
            }
            node_of(node).tags.push_back(t);
        } else {
            fail("unknown line kind " + kind);
        }
    }
    // Shapes may come on any line after their node, so a missing one shows only once the whole
    // text is read; these messages name the model instead of a line. A node that carries only tags
    // is refused too.
    for (const Description& d : out) {
        if (d.nodes.empty()) throw std::runtime_error("models/models.txt: model " + d.file + " has no nodes");
        for (const ModelWriterNode& n : d.nodes)
            if (n.mesh.triangles.empty())
                throw std::runtime_error("models/models.txt: node " + n.name + " of " + d.file + " has no shapes");
    }
    return out;
}

// The textures go in first, under the names that material lines can give. The models are all
// parsed before the first is written, and each tree starts from node 0, its root.
void make_models(Mkdata& m) {
    m.add(kLibrary, "hullgrey.bmp", panel_texture(0xFF9AA4B0, 16));
    m.add(kLibrary, "hulldark.bmp", panel_texture(0xFF4A5260, 8));
    m.add(kLibrary, "canopy.bmp", panel_texture(0xFF3070C0, 32));
    m.add(kLibrary, "window.bmp", panel_texture(0xFFE0D080, 8));
    m.add(kLibrary, "cargo.bmp", panel_texture(0xFFC08030, 16));
    m.add(kLibrary, "flame.bmp", panel_texture(0xFFFFA020, 64));
    m.add(kLibrary, "rock.bmp", panel_texture(0xFF6E6256, 4));
    for (const Description& d : parse(m.read_text("models/models.txt")))
        m.add(kLibrary, d.file, write_model(build_tree(d, 0)));
}

}  // namespace

// Runs before the group step (461), whose groups refer to model files by name.
MKDATA_STEP(460, "sample models", make_models);
