// An asymmetric box model for the winding checks on a window: a 120-unit box round the origin whose
// -z face is red, +z face blue and other faces grey, with a green 30-unit marker box at model
// (90, 0, 0). From any side the near face's colour and the marker's side tell whether the right
// faces survive culling and whether the picture is mirrored. And a model with a coloured part on
// each of its +x, +y and +z sides.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gfx/model_writer.h"
#include "platform/image/bmp.h"

namespace testsupport {

constexpr uint32_t kAsymGrey = 0xFF909090, kAsymNear = 0xFFFF2020, kAsymFar = 0xFF2020FF, kAsymMarker = 0xFF20FF20;

// Adds one material per colour to a node's mesh, each textured with a 16 x 16 bitmap of that
// colour put into `files` under the given name.
inline void add_colour_materials(std::map<std::string, std::vector<uint8_t>>& files, ModelWriterNode& node,
                                 std::initializer_list<std::pair<const char*, uint32_t>> bitmaps) {
    for (const auto& [file, colour] : bitmaps) {
        std::vector<uint32_t> px(16 * 16, colour);
        files[file] = plat::bmp_write(16, 16, px.data());
        ModelWriterMaterial m;
        m.textures[0] = file;
        node.mesh.materials.push_back(m);
    }
}

// The model file named `name`.3D and its four 16 x 16 single-colour bitmaps, put into `files`
// (file name -> bytes); the model's root node is called `name`.
inline void asymmetric_model(std::map<std::string, std::vector<uint8_t>>& files, const std::string& name) {
    ModelWriterNode root;
    root.name = name;
    add_colour_materials(files, root, {{"grey.bmp", kAsymGrey}, {"red.bmp", kAsymNear}, {"blue.bmp", kAsymFar},
                                       {"green.bmp", kAsymMarker}});
    add_box(root.mesh, Vector3(0, 0, 0), Vector3(60, 60, 60), 0);
    for (int t = 8; t < 10; ++t) root.mesh.triangles[static_cast<size_t>(t)].material = 2;   // +z: blue
    for (int t = 10; t < 12; ++t) root.mesh.triangles[static_cast<size_t>(t)].material = 1;  // -z: red
    add_box(root.mesh, Vector3(90, 0, 0), Vector3(15, 15, 15), 3);
    files[name + ".3D"] = write_model(root);
}

// COMPASS.3D: a grey body (a box of half size 1.2 round the origin) with a red part on its +x
// side, a green one on +y and a blue one on +z (boxes of half size 0.5 centred 3 from the
// origin), and its bitmaps. Each side of the model shows by its colour where a view puts it.
inline void compass_model(std::map<std::string, std::vector<uint8_t>>& files) {
    ModelWriterNode root;
    root.name = "compass";
    add_colour_materials(files, root, {{"body.bmp", 0xFF909090}, {"red.bmp", 0xFFFF2020}, {"green.bmp", 0xFF20FF20},
                                       {"blue.bmp", 0xFF2020FF}});
    add_box(root.mesh, Vector3(0, 0, 0), Vector3(1.2f, 1.2f, 1.2f), 0);
    add_box(root.mesh, Vector3(3, 0, 0), Vector3(0.5f, 0.5f, 0.5f), 1);
    add_box(root.mesh, Vector3(0, 3, 0), Vector3(0.5f, 0.5f, 0.5f), 2);
    add_box(root.mesh, Vector3(0, 0, 3), Vector3(0.5f, 0.5f, 0.5f), 3);
    files["COMPASS.3D"] = write_model(root);
}

}  // namespace testsupport
