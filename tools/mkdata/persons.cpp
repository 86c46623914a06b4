// The person on foot's models: three body models (the commander, the pilot and the marine in a
// space suit) with the nodes the item manager hangs items at and a set of body animations, the
// fourteen item models and the two jetpacks. Built with the model writer into RESLIB4.RES, the
// library the sample models live in.
#include <string>
#include <utility>
#include <vector>

#include "gfx/model_writer.h"
#include "mkdata.h"
#include "platform/image/bmp.h"

namespace {

constexpr const char* kLibrary = "RESLIB4.RES";

std::vector<uint8_t> plain_texture(uint32_t argb) {
    std::vector<uint32_t> px(16 * 16, argb);
    return plat::bmp_write(16, 16, px.data());
}

ModelWriterMaterial material(const std::string& texture) {
    ModelWriterMaterial m;
    m.textures[0] = texture;
    return m;
}

// A node with one box of material texture, placed by its pivot's translation.
ModelWriterNode box(const std::string& name, const Vector3& at, const Vector3& centre, const Vector3& half,
                    const std::string& texture) {
    ModelWriterNode n;
    n.name = name;
    n.pivot.SetTranslation(at);
    n.mesh.materials = {material(texture)};
    add_box(n.mesh, centre, half);
    return n;
}

// ---- Bodies ----

// The body's nodes: the root torso with head, arms and legs; the item nodes hang from it. Each
// node's rest translation, in depth-first order, for the animation frames.
struct Body {
    ModelWriterNode root;
    std::vector<Vector3> rest;        // depth-first
    std::vector<std::string> names;   // depth-first
};

void collect(const ModelWriterNode& n, Body& b) {
    b.rest.emplace_back(n.pivot.m[12], n.pivot.m[13], n.pivot.m[14]);
    b.names.push_back(n.name);
    for (const ModelWriterNode& c : n.children) collect(c, b);
}

Body make_body(const std::string& suit) {
    const std::string skin = "personskin.bmp", dark = "persondark.bmp";
    ModelWriterNode torso = box("torso", Vector3(0, 1.0f, 0), Vector3(0, 0.3f, 0), Vector3(0.22f, 0.3f, 0.12f), suit);
    ModelWriterNode head = box("head", Vector3(0, 0.75f, 0), Vector3(0, 0, 0), Vector3(0.11f, 0.12f, 0.11f), skin);
    ModelWriterNode arm_l = box("arm_l", Vector3(-0.3f, 0.55f, 0), Vector3(0, -0.3f, 0), Vector3(0.06f, 0.3f, 0.06f), suit);
    ModelWriterNode arm_r = box("arm_r", Vector3(0.3f, 0.55f, 0), Vector3(0, -0.3f, 0), Vector3(0.06f, 0.3f, 0.06f), suit);
    ModelWriterNode leg_l = box("leg_l", Vector3(-0.12f, 0, 0), Vector3(0, -0.47f, 0), Vector3(0.08f, 0.47f, 0.08f), dark);
    ModelWriterNode leg_r = box("leg_r", Vector3(0.12f, 0, 0), Vector3(0, -0.47f, 0), Vector3(0.08f, 0.47f, 0.08f), dark);
    // The item nodes: small markers where the items hang.
    const Vector3 mark(0.01f, 0.01f, 0.01f);
    arm_r.children.push_back(box("~rweapon", Vector3(0, -0.6f, 0.08f), Vector3(), mark, dark));
    arm_l.children.push_back(box("~wristlaser", Vector3(0, -0.5f, 0), Vector3(), mark, dark));
    torso.children = {head, arm_l, arm_r, leg_l, leg_r};
    torso.children.push_back(box("~imbed0", Vector3(0, 0.35f, -0.14f), Vector3(), mark, dark));
    torso.children.push_back(box("~imped0", Vector3(0, 0.35f, -0.14f), Vector3(), mark, dark));
    torso.children.push_back(box("~die", Vector3(0, 0.45f, 0.13f), Vector3(), mark, dark));
    torso.children.push_back(box("~rholsterhip", Vector3(0.26f, 0.02f, 0), Vector3(), mark, dark));
    Body b;
    b.root = torso;
    collect(b.root, b);
    return b;
}

// One animation: per frame, a swing angle (degrees about X) for each limb and a lean of the
// torso. swing(f) gives the legs' angle; arms swing the other way by arms x swing.
struct Motion {
    std::string file;  // base name of the animation file
    std::string name;  // animation name
    int frames;
    int rate;
    float legs;   // amplitude of the leg swing (degrees)
    float arms;   // arm swing as a share of the legs' (negative: opposite)
    float lean;   // torso lean (degrees about X)
    float raise;  // right arm raised to hold a weapon (degrees)
};

std::vector<uint8_t> animation(const Body& b, const Motion& m) {
    std::vector<std::vector<Matrix4>> nodes(b.rest.size(), std::vector<Matrix4>(static_cast<size_t>(m.frames)));
    for (int f = 0; f < m.frames; ++f) {
        const float phase = m.frames > 1 ? static_cast<float>(f) / static_cast<float>(m.frames) : 0.0f;
        const float s = m.legs * (phase < 0.5f ? (phase * 4.0f - 1.0f) : (3.0f - phase * 4.0f));
        for (size_t i = 0; i < b.rest.size(); ++i) {
            Matrix4 t;
            const std::string& n = b.names[i];
            if (n == "torso") t.RotateX(m.lean);
            else if (n == "leg_l") t.RotateX(s);
            else if (n == "leg_r") t.RotateX(-s);
            else if (n == "arm_l") t.RotateX(-s * m.arms);
            else if (n == "arm_r") t.RotateX(s * m.arms - m.raise);
            t.SetTranslation(b.rest[i]);
            nodes[i][static_cast<size_t>(f)] = t;
        }
    }
    return write_animation(nodes, m.rate);
}

const std::vector<Motion>& motions() {
    static const std::vector<Motion> list = {
        {"PBODY_NONE", "None", 2, 4, 0, 0, 0, 0},
        {"PBODY_IDLE", "StandIdle", 8, 4, 2, 0.5f, 0, 0},
        {"PBODY_READY1", "StandReady1hw", 4, 4, 0, 0, 0, 70},
        {"PBODY_READY2", "StandReady2hw", 4, 4, 0, 0, 0, 80},
        {"PBODY_READYWL", "StandReadyWristlaser", 4, 4, 0, 0, 0, 60},
        {"PBODY_WALK", "Walk", 16, 16, 30, 0.8f, 0, 0},
        {"PBODY_WALK1", "Walk1hw", 16, 16, 30, 0.3f, 0, 70},
        {"PBODY_WALK2", "Walk2hw", 16, 16, 30, 0, 0, 80},
        {"PBODY_RUN", "Run", 12, 20, 50, 1.0f, 12, 0},
        {"PBODY_RUN2", "Run2hw", 12, 20, 50, 0, 12, 80},
        {"PBODY_FLY", "FlyIdle", 8, 4, 8, 0.3f, 20, 0},
        {"PBODY_FLY2", "FlyReady2hw", 8, 4, 8, 0, 20, 80},
        {"PBODY_CROUCH", "CrouchIdle", 4, 4, 0, 0, 35, 0},
        {"PBODY_PAIN", "StandPain", 6, 8, 10, 1.0f, -25, 0},
        {"PBODY_RUNPAIN", "RunPain", 6, 8, 40, 1.0f, -25, 0},
    };
    return list;
}

// ---- Items: simple shapes in model axes (+Z forward along the barrel, +Y up) ----

struct ItemShape {
    const char* file;
    const char* texture;
    Vector3 half;      // the main box
    float barrel;      // barrel length (0: none)
};

const ItemShape kItemShapes[] = {
    {"WristLaser.3d", "itemred.bmp", Vector3(0.05f, 0.03f, 0.08f), 0.06f},
    {"Pistol.3d", "itemgun.bmp", Vector3(0.02f, 0.06f, 0.09f), 0.08f},
    {"ZS10.3d", "itemgun.bmp", Vector3(0.04f, 0.08f, 0.35f), 0.25f},
    {"BMP9.3d", "itemgun.bmp", Vector3(0.03f, 0.07f, 0.45f), 0.4f},
    {"HD4SG.3d", "itemgun.bmp", Vector3(0.05f, 0.08f, 0.3f), 0.2f},
    {"LR12.3d", "itemgun.bmp", Vector3(0.08f, 0.08f, 0.5f), 0.1f},
    {"SABRE.3d", "itemrifle.bmp", Vector3(0.05f, 0.09f, 0.4f), 0.3f},
    {"FGrenade.3d", "itemgreen.bmp", Vector3(0.04f, 0.05f, 0.04f), 0},
    {"SGrenade.3d", "itemgreen.bmp", Vector3(0.04f, 0.06f, 0.04f), 0},
    {"BACKPACK.3d", "itempack.bmp", Vector3(0.18f, 0.22f, 0.1f), 0},
    {"DIE.3d", "itemred.bmp", Vector3(0.06f, 0.06f, 0.02f), 0},
    {"PSU.3d", "itempack.bmp", Vector3(0.08f, 0.1f, 0.04f), 0},
    {"TDU.3d", "itemgreen.bmp", Vector3(0.05f, 0.03f, 0.07f), 0},
    {"PRL.3d", "itemgun.bmp", Vector3(0.03f, 0.03f, 0.12f), 0},
};

ModelWriterNode item_model(const ItemShape& s) {
    ModelWriterNode n;
    n.name = std::string(s.file).substr(0, std::string(s.file).find('.'));
    n.mesh.materials = {material(s.texture)};
    add_box(n.mesh, Vector3(), s.half);
    if (s.barrel > 0) add_cylinder(n.mesh, Vector3(0, s.half.y * 0.4f, s.half.z + s.barrel * 0.5f), 0.015f, s.barrel * 0.5f, 6);
    return n;
}

// A jetpack: two tanks and a nozzle block, facing back (-Z).
ModelWriterNode jetpack(const std::string& name) {
    ModelWriterNode n;
    n.name = name;
    n.mesh.materials = {material("itemjet.bmp")};
    add_box(n.mesh, Vector3(0, 0, 0), Vector3(0.2f, 0.25f, 0.08f));
    add_cylinder(n.mesh, Vector3(-0.13f, 0, -0.12f), 0.07f, 0.25f, 8);
    add_cylinder(n.mesh, Vector3(0.13f, 0, -0.12f), 0.07f, 0.25f, 8);
    return n;
}

void make_persons(Mkdata& m) {
    m.add(kLibrary, "personskin.bmp", plain_texture(0xFFD8A070));
    m.add(kLibrary, "persondark.bmp", plain_texture(0xFF303038));
    m.add(kLibrary, "suitcmdr.bmp", plain_texture(0xFF2848A0));
    m.add(kLibrary, "suitpilot.bmp", plain_texture(0xFF607040));
    m.add(kLibrary, "suitmarine.bmp", plain_texture(0xFFB0B0B8));
    m.add(kLibrary, "itemgun.bmp", plain_texture(0xFF202020));
    m.add(kLibrary, "itemrifle.bmp", plain_texture(0xFF20E020));
    m.add(kLibrary, "itemred.bmp", plain_texture(0xFFE02020));
    m.add(kLibrary, "itemgreen.bmp", plain_texture(0xFF408040));
    m.add(kLibrary, "itempack.bmp", plain_texture(0xFF806040));
    m.add(kLibrary, "itemjet.bmp", plain_texture(0xFF5C6470));
    const std::pair<const char*, const char*> bodies[] = {
        {"COMMANDER_A", "suitcmdr.bmp"}, {"PILOT_A", "suitpilot.bmp"}, {"MARINE_SPACE_A", "suitmarine.bmp"},
        // the commanders the new-career form makes
        {"MCMDR", "suitcmdr.bmp"}, {"FCMDR", "suitcmdr.bmp"},
        // the crew on foot: away teams and transporter parties (B: prisoners and intruders)
        {"OFFICER_A", "suitcmdr.bmp"}, {"ENGINEER_A", "suitpilot.bmp"}, {"MEDIC_A", "suitmarine.bmp"},
        {"MARINE_EFORCE_A", "suitmarine.bmp"}, {"MARINE_INFANTRY_A", "suitpilot.bmp"}, {"OFFICER_B", "suitcmdr.bmp"},
        {"PILOT_B", "suitpilot.bmp"}, {"ENGINEER_B", "suitpilot.bmp"}, {"MEDIC_B", "suitmarine.bmp"},
        {"MARINE_EFORCE_B", "suitmarine.bmp"}, {"MARINE_INFANTRY_B", "suitpilot.bmp"}};
    // All bodies share their node tree, so they share the animation files.
    const Body shape = make_body("suitcmdr.bmp");
    std::vector<std::pair<std::string, std::string>> list;
    for (const Motion& mo : motions()) {
        m.add(kLibrary, mo.file + ".3D", animation(shape, mo));
        list.emplace_back(mo.file, mo.name);
    }
    const std::string ini = write_animation_list(list);
    for (const auto& [name, suit] : bodies) {
        m.add(kLibrary, std::string(name) + ".3D", write_model(make_body(suit).root));
        m.add(kLibrary, std::string(name) + ".ini", ini);
    }
    for (const ItemShape& s : kItemShapes) m.add(kLibrary, s.file, write_model(item_model(s)));
    m.add(kLibrary, "jetpack.3d", write_model(jetpack("jetpack")));
    m.add(kLibrary, "jetpack2.3d", write_model(jetpack("jetpack2")));
}

}  // namespace

MKDATA_STEP(465, "person and item models", make_persons);
