// An asymmetric box model for the winding checks on a window: a 120-unit box round the origin whose
// -z face is red, +z face blue and other faces grey, with a green 30-unit marker box at model
// (90, 0, 0). From any side the near face's colour and the marker's side tell whether the right
// faces survive culling and whether the picture is mirrored.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gfx/model_writer.h"
#include "platform/image/bmp.h"

namespace testsupport {

constexpr uint32_t kAsymGrey = 0xFF909090, kAsymNear = 0xFFFF2020, kAsymFar = 0xFF2020FF, kAsymMarker = 0xFF20FF20;

// The model file named `name`.3D and its four 16 x 16 single-colour bitmaps, put into `files`
// (file name -> bytes); the model's root node is called `name`.
inline void asymmetric_model(std::map<std::string, std::vector<uint8_t>>& files, const std::string& name) {
    const uint32_t colours[4] = {kAsymGrey, kAsymNear, kAsymFar, kAsymMarker};
    const char* bitmaps[4] = {"grey.bmp", "red.bmp", "blue.bmp", "green.bmp"};
    ModelWriterNode root;
    root.name = name;
    for (int i = 0; i < 4; ++i) {
        std::vector<uint32_t> px(16 * 16, colours[i]);
        files[bitmaps[i]] = plat::bmp_write(16, 16, px.data());
        ModelWriterMaterial m;
        m.textures[0] = bitmaps[i];
        root.mesh.materials.push_back(m);
    }
    add_box(root.mesh, Vector3(0, 0, 0), Vector3(60, 60, 60), 0);
    for (int t = 8; t < 10; ++t) root.mesh.triangles[static_cast<size_t>(t)].material = 2;   // +z: blue
    for (int t = 10; t < 12; ++t) root.mesh.triangles[static_cast<size_t>(t)].material = 1;  // -z: red
    add_box(root.mesh, Vector3(90, 0, 0), Vector3(15, 15, 15), 3);
    files[name + ".3D"] = write_model(root);
}

}  // namespace testsupport
