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

#include <array>
#include <cstdint>
#include <optional>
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
// Largest magnitude a node pivot's rotation and scale part, and its offset, may hold: beyond them
// a model cannot be framed or drawn.
constexpr float kMaxPivotScale = 1.0e4f, kMaxPivotOffset = 1.0e7f;

// Tag types.
enum ModelTagType : int32_t {
    TAG_UNKNOWN = 0, TAG_ANIMATE = 1, TAG_POD = 2, TAG_MISSILE = 3, TAG_SHIP = 4, TAG_TURRET = 5,
    TAG_COCKPIT = 6, TAG_GUN = 7, TAG_PARTICLEFX = 8, TAG_SINGLEFRAME = 9, TAG_CONTRAIL = 10, TAG_IG = 11,
    TAG_WP = 12, TAG_STROBE = 13, TAG_WEAPONS = 14, TAG_ENGINE = 15, TAG_REACTOR = 16, TAG_CLOAK = 17,
    TAG_LIFESUPPORT = 18, TAG_RADAR = 19, TAG_ENGINEERING = 20, TAG_NAVIGATION = 21, TAG_TRACTORBEAM = 22,
    TAG_DYNAMICS = 23, TAG_LAUNCHBAY = 24, TAG_AIRLOCK = 25, TAG_LANE = 26,
};

// An effect's identity (SpecialEffect::id): a serial number given when the effect is made and
// never given to another effect in the run, so a kept identity cannot name a later effect that
// took the place of one that ended; 0 names no effect.
using EffectId = uint64_t;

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
    EffectId effect = 0;     // the effect last made for the tag (0 none; it may have ended since)
    Vector3 quad[4];
    union {
        int32_t number;
        char animName[40];
    } arg = {};
    int32_t repeat = 0, delay = 0, firstFrame = 0, lastFrame = 0, currentFrame = 0, endFrame = 0;
    int32_t aviFrame = -1, aviTexture = -1, source = -1;
    // Pictures of the quad, loaded once and released with the tag (ReleaseTagResources): the sheet
    // (source 0) at index 0, or one texture per frame (source 2); -1 not loaded yet, -2 missing.
    std::vector<int> pictures;
    // The entry as the tag section held it, so that what the editor leaves alone goes back into
    // the file as it was (WriteTagNode): the text's bytes as stored (before upper-casing; none for
    // a tag made in memory, and Parse drops it: a renamed tag is written as Format gives it), the
    // palette index with the colour it stood for, and every point as its three stored
    // integers (a, b, c) in file order, also those past the fourth. A drawn tag keeps its drawn
    // points here too, the first four being its quad.
    std::optional<std::string> storedText;
    std::optional<int32_t> storedPalette;
    uint32_t storedColour = 0;
    std::vector<std::array<int32_t, 3>> storedPoints;

    // Reads a tag text (changed in place: /CONTRAIL and /STROBE cut it at the first ","). Fields
    // the text does not mention keep their values, and the stored text is dropped. True when a
    // type was recognised.
    bool Parse(char* tagText);
    bool Parse(std::string tagText) { return Parse(tagText.data()); }
    // The tag's text as the tag section stores it.
    std::string Format() const;
    // Point i of the tag: a quad corner below four, past them the stored point (one with none
    // stored repeats corner i mod 4).
    Vector3 Point(int i) const;
    int32_t Number() const { return arg.number; }
    const char* AnimName() const { return arg.animName; }
};

// Tag picture sources (ModelTag::source).
enum TagPictureSource : int32_t { TAG_SOURCE_UNKNOWN = -1, TAG_SOURCE_NONE = -2, TAG_SOURCE_SHEET = 0,
                                  TAG_SOURCE_VIDEO = 1, TAG_SOURCE_FRAMES = 2 };
// Releases the textures a tag loaded for its quad and forgets its picture source.
void ReleaseTagResources(ModelTag& tag);
// Whether a model shows a picture for the tag: an ANIMATE or SINGLEFRAME quad whose picture was not
// found missing.
bool TagShowsPicture(const ModelTag& tag);
// The corners of the picture a model draws for an ANIMATE or SINGLEFRAME tag, in the node's space,
// seen through vw (the node's world x view): a square along the screen's axes (billboard), turned
// about the quad's normal toward the eye ("_"), or the quad itself ("#").
void TagPictureCorners(const ModelTag& tag, const Matrix4& vw, Vector3 q[4]);

// Writes a tag-section string: length strlen + 1 (s32), the characters and the zero.
void WriteTagString(plat::ByteWriter& w, const std::string& text);
// A tag point and its three stored integers (a, b, c): (x, y, z) = (-b, c, a) / 1000; the
// integers of a point are its thousandths, rounded to the nearest (halves away from zero).
Vector3 TagPointFromFile(const std::array<int32_t, 3>& stored);
std::array<int32_t, 3> TagPointToFile(const Vector3& p);
// The CRC-32 of a model file's bytes (the loader notes it, the tag-section writer compares it).
uint32_t ModelFileCrc(std::span<const uint8_t> bytes);

// The editor's palette: 256 entries of red, green, blue, each 0-63 (zero at start).
extern uint8_t EditorPalette[768];
// Reads a palette file (768 raw bytes) into EditorPalette; a missing or short file leaves it as
// it was (false).
bool LoadEditorPalette(const std::string& path);
// The palette entry nearest to a packed colour 0x00RRGGBB (top six bits of each channel, sum of
// the three differences; the lowest index wins among equals).
int NearestPaletteIndex(uint32_t colour, const uint8_t palette[768]);

// Reads a whole file by bare name from the newest renderer's main resource library (model
// files, their animation lists and animation files, model groups). False when it is missing.
bool ReadModelLibraryFile(const char* name, std::vector<uint8_t>& out);

class zqModel;
struct ModelHandle;
class SpecialEffect;
struct LaserParams;

// What the joint sparks of a flying piece spray (SetJointSparks).
struct JointSparkParams {
    float rate = 0.0f;       // sprays per interval
    float interval = 1000.0f;  // ms
    float speed = 1.0f, size = 1.0f, variation = 1.0f, gravity = 1.0f;
    std::string texture;
};

// The game's tick counter for tag animations: one tick per 100 ms of unpaused frame time. The
// game installs its own; the default counts the program clock's 100 ms steps.
extern int64_t (*TagTickSource)();
// Lets go of every effect of every live effect list that follows node directly (the node is
// being deleted); in gfx/zqSpecialFX.cpp.
void ForgetModelInEffects(const zqModel* node);
// Whether animated nodes blend between their two frames (the editor's Interpolation switch; on at
// start); off, every node shows whole frames.
extern bool ModelFrameInterpolation;
// Engine-wide joint-spark budget and the time (ms) it was last refilled.
extern int32_t JointSparkBudget;
extern int64_t JointSparkRefillTime;
// Blending of the explosion presets' explosion quads: the colour they carry for the editor.
constexpr uint32_t kExplosionQuadColour = 0xFFFCFC54;
// Break-up: a clock at or above this counts as finished for AnyPieceFlying.
constexpr int64_t kBreakUpFlightEnd = 255000;

// Animation files ("ANIM" files named in a model's animation list, ship.3d -> ship.ini):
// tag "ANIM", frame count - 1 (u32), rate in frames per second (s32), then for every node of the
// model in depth-first order its mesh's frame block (zqMesh::ReadFrames), then a 4-byte trailer.
constexpr uint32_t kAnimationFileTag = 0x4D494E41;  // "ANIM"
// Most frames a model's animations may hold in all (frame numbers are 16-bit).
constexpr int kMaxAnimationFrames = 65535;

// fadeStart of a fade that has not started yet.
constexpr int64_t kFadeNotStarted = -1;

// Fade kinds (fadeKind).
enum ModelFadeKind : int32_t {
    FADE_NONE = 0,
    FADE_HYPERJUMP = 1,  // a spark ring sweeps the model with an alpha ramp
    FADE_CLOAK = 2,      // alpha ramp: the model disappears and stays hidden
    FADE_DECLOAK = 3,    // alpha ramp: the model appears, then the fade switches itself off
    FADE_BEAM_DOWN = 4,  // whole-model opacity 0 -> 1, then the fade switches itself off
    FADE_BEAM_UP = 5,    // whole-model opacity 1 -> 0; the model stays hidden
};

// Display flags (displayFlags).
enum ModelDisplayFlags : int32_t {
    DISPLAY_NEW_CHAIN = 0x1,   // the transform pass starts a new matrix chain at this node
    DISPLAY_RED_BOX = 0x2,
    DISPLAY_BOX = 0x4,
    DISPLAY_AXES = 0x8,
    DISPLAY_AFTER_HOOK = 0x10,
    DISPLAY_NODE_BOX = 0x20,   // the box drawn is the node box
    DISPLAY_FLAG40 = 0x40,
    DISPLAY_FADE_Z = 0x1000,   // fade coordinates built along Z
    DISPLAY_FADE_Y = 0x2000,   // fade coordinates built along Y
};

// What the hyper-jump fade needs of its spark ring: where it starts, its axes, how it drifts.
struct FadeSparkRing {
    zqModel* root = nullptr;
    Vector3 start;            // model space
    Vector3 ringAxisA{1, 0, 0}, ringAxisB{0, 1, 0};
    Vector3 driftAxis{0, 0, 1};
    float driftSpeed = 0.0f;  // units a second along driftAxis
    float ringRadius = 0.0f;
    float particleSize = 0.0f;
    float variation = 10.0f;
    float decaySpeed = 0.0f;
    bool colorify = false;
    int particleCount = 0;
    int systems = 10;
    float rotateSpeed = 1.0f;
    float lifetime = 0.0f;    // seconds
    std::string texture;
};
// Starts the spark ring of a hyper-jump fade: a SparkRing in the current effect list
// (gfx/zqSpecialFX.h); tests may put a watcher in its place. Null: the fade runs without sparks.
extern void (*StartFadeSparkRing)(const FadeSparkRing& ring);

// Engine-wide switches: draw every node's box or axes (the editor turns them on).
extern bool ShowAllBoxes;
extern bool ShowAllAxes;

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
    // The same from the file's bytes (fileName names the meshes' keys and the messages; the
    // animation list and files are read from the main library).
    int LoadFromMemory(std::span<const uint8_t> bytes, const char* fileName, const char* textureOverride);
    // A root carrying an IG tag takes its tree box (in model space) as its own box; the
    // from-file constructor does this after loading.
    void AdoptTreeBoxWhenIgnored();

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

    // --- The tree ---
    // Appends node as the last child, deleted with this node; a node that had another parent
    // leaves it first. Refused (false, logged) with 100 children already; null is ignored.
    bool AddChild(zqModel* node);
    // As AddChild, but the node stays its caller's (not deleted with this node). Returns this.
    zqModel* AddOwnedChild(zqModel* node);
    // Takes a child out (the last child moves into its slot); node's parent becomes null.
    void RemoveChild(zqModel* node);
    zqModel* GetChild(int index) const { return index >= 0 && index < childCount ? children[index] : nullptr; }
    int GetChildCount() const { return childCount; }
    // The same two under their earlier names, kept for callers written before the tree operations.
    int ChildCount() const { return GetChildCount(); }
    zqModel* Child(int index) const { return GetChild(index); }
    // The node of this tree named so (any case); the last in depth-first order when several
    // are. Null when none is (a root logs "Can't find child entity <name>").
    zqModel* FindChild(const char* nodeName);
    zqModel* GetRoot();
    // The node numbered index when the tree is numbered depth first from 0 at this node.
    zqModel* GetNodeByIndex(int index);
    // Calls visit(parent name or null, node name, parent name or null, user) for each node with a
    // mesh, parents first; a 0 result skips the node's children.
    using NodeVisitor = int (*)(const char* parentName, const char* nodeName, const char* parentName2, void* user);
    void ForEachNode(NodeVisitor visit, void* user);
    int CountFaces() const;
    // Calls visit with every texture handle (>= 0) of every material slot of the tree's meshes.
    void ForEachTexture(void (*visit)(int handle));
    // Releases every texture handle (>= 0) of the tree's material slots and stores handle in its
    // place, or (handle < 0) the texture loaded again from the slot's name.
    void ReplaceTextures(int handle);

    // --- Matrices and boxes ---
    void SetMatrix(const Matrix4& m) { userMatrix = m; }
    void GetMatrix(Matrix4& out) const { out = userMatrix; }
    // Angles in degrees; userMatrix becomes Z, then X, then Y rotation, then the position.
    void SetRotation(const Vector3& degrees);
    void SetPosition(const Vector3& p);
    void GetRotation(Vector3& out) const { out = rotation; }
    void GetPosition(Vector3& out) const { out = position; }
    void GetWorldMatrix(Matrix4& out) const { out = worldMatrix; }
    // Stores m as the world matrix (the region scene lends an object's model its template's).
    void SetWorldMatrix(const Matrix4& m) { worldMatrix = m; }
    Vector3 GetWorldZAxis() const { return Vector3(worldMatrix.m[8], worldMatrix.m[9], worldMatrix.m[10]); }
    void GetCorners(Vector3 out[8]) const;
    // The per-frame pass: steps every node's animation by dt seconds, then stores every node's
    // matrix in model space (worldMatrix, inverseWorld) and its oriented box (corners, centre).
    void Update(float dt);
    void GetWorldBox(Vector3& mn, Vector3& mx) const;      // node box by worldMatrix
    void GetWorldTreeBox(Vector3& mn, Vector3& mx) const;  // tree box by worldMatrix
    void GetLocalBox(Vector3& mn, Vector3& mx) const;      // node box by PivotTM
    void GetMeshBox(Vector3& mn, Vector3& mx) const;       // the mesh's own box (nothing without a mesh)
    // The last node (depth first) whose mesh box the ray from a through b (model space) meets;
    // hit receives the point in model space. Null when none does.
    zqModel* Pick(Vector3& hit, const Vector3& a, const Vector3& b);

    // --- Animation ---
    int FindAnimation(const char* animationName) const;  // index or -1 (any case)
    const char* GetAnimationName(int index) const;       // null when out of range
    // Plays animation index on the tree (-1 stops), cross-fading from the one playing.
    void SetAnimation(int index, int loop);
    int SetAnimationByName(const char* animationName, int loop);
    // Jumps the playing animation to its frame offset on the tree.
    void SetAnimationFrame(int offset);
    int GetAnimationFrames(int index) const;
    float GetAnimationProgress() const;  // 0..1 through the playing animation
    // Length of the playing animation in seconds at its rate; 0 when none plays.
    float GetAnimationLength() const;
    int GetFrame(int fromFirst) const;

    // --- Break-up and explosion presets (zqModelBreak.cpp) ---
    // Adds the explosion quads of section sectionName of the preset text (kvlxpl.ini) to the tree;
    // removeOld first drops the explosion quads already there. 0, or 1 when the section is
    // missing (nothing changes). Damaged lines are skipped.
    int ApplyExplosionPreset(const std::string& presetText, const char* sectionName, int removeOld);
    // Drops the node's ANIMATE tags whose text holds "xpl" (any case); 0.
    int RemoveExplosionTags();
    // Puts the tree back at rest: clocks 0, no motion, opacity 1, explosion quads may start again.
    void ResetBreakUp();
    // Starts the break-up of the tree: every piece waits a random delay, then flies from its
    // parent's centre, tumbling, and fades out over 30 s (random numbers: the game's generator).
    void StartBreakUp();
    // Gravity of the flying pieces on the tree (0: no fall; with gravity they bounce on y = 0).
    void SetBreakUpGravity(float g);
    // Advances the break-up clocks by dt ms (a piece's clock starts once its parent's has run
    // for the piece's delay).
    void AdvanceBreakUp(int64_t dtMs);
    // 1 when a piece below this node has a clock above 0 and below kBreakUpFlightEnd.
    int AnyPieceFlying() const;
    // The names the game's object code uses for the same three.
    void StartExplosion() { StartBreakUp(); }
    void AdvanceExplosion(int64_t dtMs) { AdvanceBreakUp(dtMs); }
    void ResetExplosion() { ResetBreakUp(); }
    // The motion of a flying piece this frame, pre-multiplied onto its drawing matrix m; also sets
    // its opacity. Nothing for a piece at rest.
    void ApplyBreakUpMotion(Matrix4& m);

    // --- Tag-section writer (zqModelTagWriter.cpp) ---
    // Rewrites the tag section of this model in its file at path (a disk path), from the offset
    // the loader noted, with the palette file read first (no palette read when palettePath is
    // empty). The bytes before the section are kept, the new section takes the old one's place
    // whole (what followed it stays after it), and a tag the editor did not change is written as
    // it was read. A file that is no longer the one loaded (another size or content) is not
    // touched: false with "<path> has changed on disk since it was opened". The new file goes
    // through a temporary copy beside it; a file that cannot be read or written is left
    // unchanged: false with the reason in error. After a save the model counts the written file
    // as the one read.
    bool WriteTagSection(const std::string& path, const std::string& palettePath, std::string* error = nullptr);
    // Writes this node's tag block and its children's, depth first.
    void WriteTagNode(plat::ByteWriter& w) const;

    // --- Tag quads and node effects (zqModelTags.cpp) ---
    // Draws the node's ANIMATE and SINGLEFRAME quads and runs its node effects; startEffects lets
    // explosion quads start their shock waves. 0.
    int DrawTags(int startEffects);
    // Draws one tag's quad with the view-world matrix vw.
    void DrawTagQuad(ModelTag& tag, const Matrix4& vw);
    // Tag time in whole seconds of the break-up clock.
    int64_t TagTime() const { return (breakTime - tagClockOrigin) / 1000; }
    void SpawnElectricSparks();
    void SpawnJointSparks();
    void SetJointSparks(int on, float rate, float interval, float speed, float size, float variation, float gravity,
                        const char* texture);
    // One effect of a chosen class hung on the node, kept in attachedEffect: each Attach first
    // detaches (removes and deletes) the one before, then adds its effect to the current effect
    // list with blend mode 0. The game does not call them: its models name no node that carries
    // smoke or a laser, and the editor makes its Smoke and Laser effects itself.
    // DetachEffect does nothing when no effect is attached.
    void DetachEffect();
    // Sparks (type 1) along the normalised direction, always alive; on the node when attach is set.
    void AttachSparks(const Vector3& position, const Vector3& direction, const char* texture, int attach, int count,
                      float speed, float size, float variation, int colorify, float decaySpeed);
    // Smoke (type 2) with the eight smoke values (scale speed, energy speed, wind distortion, size
    // min and max, energy min and max, birth rate) and the wind along the normalised direction
    // times directionLength; on the node when attach is set.
    void AttachSmoke(const Vector3& position, const Vector3& direction, const char* texture, int attach, int count,
                     const float smoke[8], float directionLength);
    // A laser (type 8) from position to position + normalised direction x length, always on the
    // node; the flare texture is empty unless flare is set.
    void AttachLaser(const Vector3& position, const Vector3& direction, const char* texture, float length,
                     const LaserParams* beamParams, int flare, const char* flareTexture);
    // True when the picture is in the renderer's main or supplemental library.
    static bool PictureExists(const char* fileName);

    // --- Drawing and fades ---
    // Draws the tree on the renderer's current world matrix (the object's); startEffects lets tag
    // quads start their effects, drawMeshes lets meshes be drawn.
    void Draw(int startEffects, int drawMeshes);
    // Starts a fade on the tree (kinds above). appear: the hyper-jump ramp makes the model
    // appear; axisY: sweeps along Y rather than Z; colorify: passed to the spark ring.
    void SetHyperJumpEffect(int kind, float decay, int count, const char* particleTexture, int appear, int axisY,
                            int colorify);
    void SetHyperJumpDuration(float seconds);
    // Seconds since the fade started over its duration (past 1 once over); 0 before it starts.
    float GetHyperJumpProgress() const;
    void SetEffectPhaseFlag(int on);
    void SetTextureOverride(int handle) { textureOverride = handle; }
    void SetOpacity(float value, int wholeTree);
    // on: gives this node (and its direct children) a handle when it has none; off: frees it.
    // 1, or 0 when there was nothing to do.
    int CreateHandle(bool on);
    void SetHandle(ModelHandle* h) { handle = h; }
    // Box colour state on the tree: -1 none, 0 white, 1 green, 2 red (children follow).
    void SetHighlight(int state);
    void SetShowBox(int on) { SetDisplayFlag(DISPLAY_BOX, on); }
    void SetRedBox(int on) { SetDisplayFlag(DISPLAY_RED_BOX, on); }
    void SetShowAxes(int on) { SetDisplayFlag(DISPLAY_AXES, on); }
    void SetAfterDrawHook(int on) { SetDisplayFlag(DISPLAY_AFTER_HOOK, on); }
    void SetNodeBox(int on) { SetDisplayFlag(DISPLAY_NODE_BOX, on); }
    void SetFlag40(int on) { SetDisplayFlag(DISPLAY_FLAG40, on); }
    // The fade texture's name for this model ("<root name>_alphachannel_effect_").
    std::string FadeTextureName();

    // --- members used across the model's components ---
    int32_t tagCount = 0;
    ModelTag* tags = nullptr;
    int32_t ignoreFlag = 0;
    std::string name;
    int32_t boxFrames = 0;
    int32_t displayFlags = 0;
    Matrix4 worldMatrix, inverseWorld, userMatrix;
    Vector3 rotation, position;
    Matrix4 PivotTM;
    Vector3 boxMin, boxMax, treeMin, treeMax;
    float radius = 0.0f;
    Vector3 extraA, extraB, extraC;
    Vector3 corners[8];
    Vector3 topCentre, centre;
    uint32_t visible = 1;
    zqMesh* pMesh = nullptr;
    zqModel* parent = nullptr;
    uint16_t childCount = 0;
    zqModel* children[kMaxModelChildren] = {};
    int32_t keepFlags[kMaxModelChildren] = {};
    int32_t loadedAnimations = 0, currentAnimation = 0, frame = 0, nextFrame = 0;
    float blend = 0.0f;
    int32_t totalFrames = 0, animationCount = 0;
    int32_t transitionRequested = 0, transitionRunning = 0;
    float animationSpeed = 0.6f;
    int32_t pendingAnimation = 0;
    int32_t textureOverride = -1;
    float opacity = 1.0f;
    int32_t highlight = 0;
    int32_t tagSectionOffset = 0;
    // Where the tag section read ended, the whole file's size and its CRC-32 when it was loaded,
    // and the node name this node's tag block was stored with (none when its block did not
    // read): the tag-section writer checks that the file is still the one read, and replaces
    // the old section whole.
    int64_t tagSectionEnd = 0;
    uint64_t loadedFileSize = 0;
    uint32_t loadedFileCrc = 0;
    std::optional<std::string> tagBlockName;
    uint8_t sparksOn = 0;
    int32_t fadeKind = 0, fadeFlags = 0, fadePhase = 0;
    float fadeDecay = 0.0f;
    int32_t fadeCount = 0;
    int64_t fadeStart = 0;  // milliseconds (plat::clock_ms); kFadeNotStarted before the start
    std::string fadeTexture;
    std::string sparkTexture = "beam19.tga";
    // Segment length of the weapon beams of the model's class (their texture repeats once per
    // length). No model file stores one yet, so every model keeps the default.
    float beamLength = 10.0f;
    float fadeDuration = 5.0f;
    ModelHandle* handle = nullptr;
    Matrix4 lastWorld;
    // Break-up: clock (ms, 0 at rest) and its companions, the piece's motion and fall.
    int64_t breakTime = 0, tagClockOrigin = 0, breakDelay = 0, segmentStart = 0, clockShift = 0;
    Vector3 offset, velocity, spinAxis{0.0f, 1.0f, 0.0f};
    float spinRate = 0.0f;  // degrees per second
    float gravity = 0.0f;
    // Node effects.
    JointSparkParams jointSparkParams;
    uint8_t jointSparksOn = 0;
    EffectId jointSparkEffect = 0;  // the joint's last spray: the next takes its place
    SpecialEffect* attachedEffect = nullptr;  // the one effect the node deletes itself
    // Why the last Load failed (empty after a success).
    std::string loadError;
    // Why a node pivot is refused on loading (a number that is not finite, out of range, or a
    // rotation and scale part without volume); empty when it is taken.
    static std::string PivotRefusal(const Matrix4& pivot);

private:
    bool ReadNode(plat::ByteReader& r, const std::string& path, const std::string& file, const char* textureOverride,
                  int depth, std::vector<zqMesh*>& created, std::string& error);
    bool ReadTagSection(plat::ByteReader& r, std::string& error);
    void BoundsPass(Vector3& m, Vector3& M);
    void Clear();
    void RebuildUserMatrix();
    void UpdateNode(float dt, const Matrix4* parentWorld);
    void StepAnimation(float dt);
    void PickNode(zqModel*& result, Vector3& hit, const Vector3& a, const Vector3& b);
    bool IsDescendantOf(const zqModel* node) const;
    void ReadAnimations(const std::string& file, bool firstLoad);
    bool ReadAnimationFile(plat::ByteReader& r, int entry, uint32_t frames, int32_t rate);
    void DropAnimations();
    void DrawNode(int startEffects, int drawMeshes, zqModel* root);
    void RunFadeControl(float& elapsed);
    int FindOrCreateFadeTexture();
    void BuildFadeCoordinates(int axis);
    void SetDisplayFlag(int32_t flag, int on);
};

// A handle through which effects follow a model node. The node that made it owns it; effects
// hold references (refCount) and the handle outlives the node while they do.
struct ModelHandle {
    zqModel* model = nullptr;
    int32_t refCount = 0;
    zqModel* GetModel() const { return model; }
    void AddRef() { ++refCount; }
    // Lets go of one reference; the handle is freed when neither a model nor an effect holds it
    // (h is then gone).
    static void Release(ModelHandle* h);
    // Frees the handle when no model and no effect holds it.
    static void CheckFree(ModelHandle* h);
};

// 1 when a ray from the origin along direction passes within the sphere at centre whose radius is
// |extent[0] - extent[2]|, else -1 (also when the sphere lies behind the origin).
int RayHitsSphere(const float* extent, const Vector3& centre, const Vector3& direction);
// Lowers min to a and raises max to b, component by component.
void ExpandBox(Vector3& mn, Vector3& mx, const Vector3& a, const Vector3& b);

// Fills a 256 x 1 fade texture's alphas with a ramp ending at texel a (0..255): without appear
// texels above a are clear and those below a - 10 opaque; with appear the other way round.
void FadeRamp(int texture, int a, int appear);
// Sets all 256 alphas of a fade texture to f (0..1).
void FadeFill(int texture, float f);
