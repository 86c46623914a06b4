// The model editor's display samples (data/studio/display.txt), loose in the game folder's models/
// folder: a background picture, the six faces of a sky box and the rotor, a model with two
// animations of its own.
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "gfx/model_writer.h"
#include "mkdata.h"
#include "platform/image/bmp.h"
#include "platform/text_lines.h"

namespace {

std::string bytes_of(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A vertical blend from top to bottom (0xRRGGBB), with white stars scattered over it when asked.
std::vector<uint8_t> blend_picture(int w, int h, uint32_t top, uint32_t bottom, bool stars) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const float t = h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0.0f;
        uint32_t c = 0xFF000000u;
        for (int shift : {16, 8, 0}) {
            const float a = static_cast<float>((top >> shift) & 0xFF), b = static_cast<float>((bottom >> shift) & 0xFF);
            c |= static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
        }
        for (int x = 0; x < w; ++x) {
            const bool star = stars && (x * 37 + y * 101 + x * y) % 89 == 0;
            px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = star ? 0xFFFFFFFFu : c;
        }
    }
    return plat::bmp_write(w, h, px.data());
}

struct Rotor {
    std::string name, hull, arm;
};

// The mast stands on the origin; the arm lies across its top, longer on one side so that every
// turn shows.
ModelWriterNode rotor_model(const Rotor& r) {
    ModelWriterNode root;
    root.name = "mast";
    ModelWriterMaterial hull;
    hull.textures[0] = r.hull;
    root.mesh.materials = {hull};
    add_box(root.mesh, Vector3(0, 1.0f, 0), Vector3(0.3f, 1.0f, 0.3f));
    ModelWriterNode arm;
    arm.name = "arm";
    arm.pivot.SetTranslation(Vector3(0, 2.1f, 0));
    ModelWriterMaterial paint;
    paint.textures[0] = r.arm;
    arm.mesh.materials = {paint};
    add_box(arm.mesh, Vector3(0.8f, 0, 0), Vector3(1.6f, 0.15f, 0.25f));
    root.children.push_back(arm);
    return root;
}

// The arm's frames: a whole turn (360) is spread evenly over the frames; a smaller angle swings
// to either side along a sine.
std::vector<uint8_t> rotor_animation(int frames, int rate, char axis, float degrees) {
    std::vector<std::vector<Matrix4>> nodes(2, std::vector<Matrix4>(static_cast<size_t>(frames)));
    for (int f = 0; f < frames; ++f) {
        const float phase = static_cast<float>(f) / static_cast<float>(frames);
        const float angle = degrees >= 360.0f ? 360.0f * phase : degrees * std::sin(phase * 6.2831853f);
        Matrix4 arm;
        if (axis == 'x') arm.RotateX(angle);
        else arm.RotateY(angle);
        arm.SetTranslation(Vector3(0, 2.1f, 0));
        nodes[1][static_cast<size_t>(f)] = arm;
    }
    return write_animation(nodes, rate);
}

// An editor sample animation: a minute of frames at 60 a second is more than any sample needs.
constexpr int kMaxAnimationFrames = 3600;

uint32_t colour_of(const std::string& hex, int line) {
    size_t used = 0;
    unsigned long v = 0;
    try {
        v = std::stoul(hex, &used, 16);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != hex.size() || hex.size() != 6)
        throw std::runtime_error("studio/display.txt:" + std::to_string(line) + ": bad colour " + hex);
    return static_cast<uint32_t>(v);
}

void make_display_samples(Mkdata& m) {
    int number = 0;
    Rotor rotor;
    std::vector<std::pair<std::string, std::string>> list;
    const std::string source = m.read_text("studio/display.txt");
    for (const std::string_view view : plat::text_lines(source)) {
        const std::string line(view);
        ++number;
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind) || kind[0] == '#') continue;
        const std::string where = "studio/display.txt:" + std::to_string(number);
        auto bad = [&](const std::string& why) { return std::runtime_error(where + ": " + why); };
        if (kind == "picture" || kind == "texture") {
            std::string name, top, bottom;
            int w = 0, h = 0;
            if (!(words >> name >> w >> h >> top >> bottom) || w < 1 || h < 1 || w > 4096 || h > 4096)
                throw bad("expected NAME WIDTH HEIGHT TOP BOTTOM");
            loose_path_check(name, where);
            m.write_loose("models/" + name,
                          bytes_of(blend_picture(w, h, colour_of(top, number), colour_of(bottom, number), kind == "picture")),
                          where);
        } else if (kind == "model") {
            if (!(words >> rotor.name >> rotor.hull >> rotor.arm)) throw bad("expected NAME HULL ARM");
            loose_path_check(rotor.name, where);
            m.write_loose("models/" + rotor.name, bytes_of(write_model(rotor_model(rotor))), where);
        } else if (kind == "animation") {
            std::string file, name, axis;
            int frames = 0, rate = 0;
            float degrees = 0;
            if (!(words >> file >> name >> frames >> rate >> axis >> degrees) || frames < 2 || rate < 1 ||
                (axis != "x" && axis != "y"))
                throw bad("expected FILE NAME FRAMES RATE x|y DEGREES");
            if (frames > kMaxAnimationFrames)
                throw bad(std::to_string(frames) + " frames; an animation has at most " + std::to_string(kMaxAnimationFrames));
            if (rotor.name.empty()) throw bad("an animation before its model");
            loose_path_check(file, where);
            m.write_loose("models/" + file + ".3D", bytes_of(rotor_animation(frames, rate, axis[0], degrees)), where);
            list.emplace_back(file, name);
        } else {
            throw bad("unknown kind " + kind);
        }
    }
    if (!rotor.name.empty() && !list.empty()) {
        const size_t dot = rotor.name.rfind('.');
        m.write_loose("models/" + rotor.name.substr(0, dot) + ".ini", write_animation_list(list));
    }
}

}  // namespace

MKDATA_STEP(473, "editor display samples", make_display_samples);
