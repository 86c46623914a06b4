// zqModel: a node of a model tree (the root is the model). Each node holds one shared mesh
// (zqMesh, through meshBase), its local matrix PivotTM from the file, its tags and its boxes.
//
// Model file (.3d, little-endian): magic u32 0x0B6AD3D6, version s16 (11 or higher), the root
// node record, then the tag section. A node record: PivotTM's X, Y and Z axis rows and its
// translation (4 x 3 f32), child count u16 (at most 100), the node's mesh record (zqMesh.h; it
// begins with the node's name), then the children's records depth first.
//
// Tag section, one block per node in the same depth-first order: magic u32 0x0023441E, node
// name (s32 length counting the zero, then the bytes; <= 0 reads "NoName"), tag count s32, tag
// entries, child count (skipped). A tag entry: text (s32 length, bytes), palette index (skipped),
// colour u32 ARGB, point count s32, points of three s32 (a, b, c) meaning
// (x, y, z) = (-b, c, a) / 1000; the first four points are the tag's quad.
//
// Model files are outside input: a damaged file is refused (Load returns 0, loadError says why,
// and the graphics debug log gets "Damaged model file <name>: <reason>").
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gfx/gfxmath.h"
#include "gfx/zqMesh.h"
#include "platform/bytes.h"

constexpr uint32_t kModelFileMagic = 0x0B6AD3D6;
constexpr int16_t kModelFileVersion = 11;
constexpr uint32_t kTagSectionMagic = 0x0023441E;
constexpr int kMaxModelChildren = 100;
// Deepest node nesting a model file may have.
constexpr int kMaxModelDepth = 64;

// Tag types.
enum ModelTagType : int32_t {
    TAG_UNKNOWN = 0, TAG_ANIMATE = 1, TAG_POD = 2, TAG_MISSILE = 3, TAG_SHIP = 4, TAG_TURRET = 5,
    TAG_COCKPIT = 6, TAG_GUN = 7, TAG_PARTICLEFX = 8, TAG_SINGLEFRAME = 9, TAG_CONTRAIL = 10, TAG_IG = 11,
    TAG_WP = 12, TAG_STROBE = 13, TAG_WEAPONS = 14, TAG_ENGINE = 15, TAG_REACTOR = 16, TAG_CLOAK = 17,
    TAG_LIFESUPPORT = 18, TAG_RADAR = 19, TAG_ENGINEERING = 20, TAG_NAVIGATION = 21, TAG_TRACTORBEAM = 22,
    TAG_DYNAMICS = 23, TAG_LAUNCHBAY = 24, TAG_AIRLOCK = 25, TAG_LANE = 26,
};

// A node tag: a short text that marks the node (gun, pod, cockpit, ship system, ...) or hangs a
// textured quad on it (ANIMATE, SINGLEFRAME).
struct ModelTag {
    ModelTag* next = nullptr;
    int32_t type = TAG_UNKNOWN;
    int32_t opaque = 0;     // "$": drawn without blending, with depth writes
    uint32_t colour = 0;    // ARGB, for the editor
    int32_t noBounds = 0;   // "@": an ANIMATE quad does not enlarge the node box
    int32_t facing = 1;     // 0 fixed ("#"), 1 billboard, 2 turning about its normal ("_")
    char text[32] = {};     // gun, turret, contrail or strobe name (31 characters at most)
    char text2[32] = {};
    int32_t effectKind = 0;
    uint8_t effectStarted = 0;
    int32_t pointCount = 0;  // points the tag section stored
    void* effect = nullptr;
    Vector3 quad[4];
    union {
        int32_t number;
        char animName[40];
    } arg = {};
    int32_t repeat = 0, delay = 0, firstFrame = 0, lastFrame = 0, currentFrame = 0, endFrame = 0;
    int32_t aviFrame = -1, aviTexture = -1, source = -1;

    // Reads a tag text (changed in place: /CONTRAIL and /STROBE cut it at the first ","). Fields
    // the text does not mention keep their values. True when a type was recognised.
    bool Parse(char* tagText);
    bool Parse(std::string tagText) { return Parse(tagText.data()); }
    // The tag's text as the tag section stores it.
    std::string Format() const;
    int32_t Number() const { return arg.number; }
    const char* AnimName() const { return arg.animName; }
};

// Writes a tag-section string: length strlen + 1 (s32), the characters and the zero.
void WriteTagString(plat::ByteWriter& w, const std::string& text);

class zqModel {
public:
    zqModel();
    // Loads a model file from the renderer's main resource library; an empty root on failure.
    zqModel(const char* fileName, const char* textureOverride);
    zqModel(const zqModel& other);  // a deep copy sharing the meshes
    zqModel& operator=(const zqModel&) = delete;
    virtual ~zqModel();

    // Reads a model file from the main resource library of the newest renderer into this node
    // as the root. 1 on success, 0 on failure.
    int Load(const char* fileName, const char* textureOverride);
    // The same from the file's bytes (fileName names the meshes' keys and the messages).
    int LoadFromMemory(std::span<const uint8_t> bytes, const char* fileName, const char* textureOverride);

    zqMesh* GetMesh() const { return pMesh; }
    // The node's name (its mesh's), null without a mesh.
    const char* GetName() const { return pMesh ? pMesh->name.c_str() : nullptr; }
    void ReleaseMeshes();
    // 0 when PivotTM is a rotation and translation; 1 unequal scale; 2 shear (logged).
    int CheckPivot() const;
    void SetExtraVectors(const Vector3& a, const Vector3& b, const Vector3& c);
    // The node name without its first character, cut before its first digit, then ".3D".
    static std::string NodeFileName(const char* nodeName);

    // Tags.
    void AddTag(const ModelTag& tag);
    ModelTag* GetTag(int index) const;
    void RemoveTag(int index);  // an index at or beyond the count is ignored
    int GetTagCount() const { return tagCount; }

    // Children (the tree operations of the model tree build on these).
    int ChildCount() const { return childCount; }
    zqModel* Child(int i) const { return i >= 0 && i < childCount ? children[i] : nullptr; }

    // Sets worldMatrix and inverseWorld of the tree from PivotTM and userMatrix (parent first).
    void UpdateTransforms();

    // --- members used across the model's components ---
    int32_t tagCount = 0;
    ModelTag* tags = nullptr;
    int32_t ignoreFlag = 0;
    std::string name;
    int32_t displayFlags = 0;
    Matrix4 worldMatrix, inverseWorld, userMatrix;
    Vector3 rotation, position;
    Matrix4 PivotTM;
    Vector3 boxMin, boxMax, treeMin, treeMax;
    float radius = 0.0f;
    Vector3 extraA, extraB, extraC;
    uint32_t visible = 1;
    zqMesh* pMesh = nullptr;
    zqModel* parent = nullptr;
    uint16_t childCount = 0;
    zqModel* children[kMaxModelChildren] = {};
    int32_t keepFlags[kMaxModelChildren] = {};
    int32_t loadedAnimations = 0, currentAnimation = 0, frame = 0, nextFrame = 0;
    float blend = 0.0f;
    int32_t totalFrames = 0, animationCount = 0;
    float animationSpeed = 0.6f;
    int32_t pendingAnimation = 0;
    int32_t textureOverride = -1;
    float opacity = 1.0f;
    int32_t highlight = 0;
    int32_t tagSectionOffset = 0;
    float fadeDuration = 5.0f;
    std::string sparkTexture = "beam19.tga";
    // Why the last Load failed (empty after a success).
    std::string loadError;

private:
    bool ReadNode(plat::ByteReader& r, const std::string& path, const std::string& file, const char* textureOverride,
                  int depth, std::vector<zqMesh*>& created, std::string& error);
    bool ReadTagSection(plat::ByteReader& r, std::string& error);
    void BoundsPass(Vector3& m, Vector3& M);
    void Clear();
};
