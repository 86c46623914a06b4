// Model animations: the animation list and animation files read by the loader, the per-node
// animation step with its cross-fade, and choosing animations by index or name.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include "gfx/gfxdebug.h"
#include "gfx/zqModel.h"
#include "platform/text_lines.h"

// Fills the keyframe tables of a model tree from an animation list and its files, then plays them.
// ReadAnimations checks the listed files first, makes room in the nodes' meshes and lets each mesh
// read its share. From then on a node's state is a pair of frame indices and a blend between them:
// SetAnimation asks for an animation, StepAnimation moves the pair on, and drawing mixes the two
// frames. An animation has the same index in all meshes of the tree, so the choosing methods pass
// an index, not a name, down to the children.
bool ModelFrameInterpolation = true;

namespace {

// A null name matches nothing. The cast is needed because toupper is undefined for negative char
// values.
bool same_name(const std::string& a, const char* b) {
    if (!b) return false;
    const size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Depth-first, parent before children. ReadAnimations reads frame data in this same order, so a
// change here changes which bytes a node receives.
void collect(zqModel* node, std::vector<zqModel*>& out) {
    out.push_back(node);
    for (int i = 0; i < node->GetChildCount(); ++i) collect(node->GetChild(i), out);
}

// The words of an animation list: ";" or "[" at the start of a word ends its line.
std::vector<std::string> list_words(std::string_view text) {
    // Line breaks are lost here: ReadAnimations pairs the words by position, file base then
    // animation name. A line "walk Walk ; slow" gives two words, while "wal;k" stays one word.
    std::vector<std::string> words;
    for (const std::string_view line : plat::text_lines(text)) {
        std::istringstream in{std::string(line)};
        std::string w;
        while (in >> w) {
            if (w[0] == ';' || w[0] == '[') break;
            words.push_back(w);
        }
    }
    return words;
}

// Smallest size of one frame of an animation file for this tree: a matrix for every node, and for
// every vertex-animated node its box, packed positions, indexed normals and frame vector.
uint64_t min_frame_bytes(const std::vector<zqModel*>& nodes) {
    // One plain node and one animated node with 100 positions need 48 + (48 + 24 + 600 + 12) = 732
    // bytes a frame.
    uint64_t n = 0;
    for (const zqModel* node : nodes) {
        n += 48;
        const zqMesh* m = node->GetMesh();
        if (m && (m->flags & MESH_ANIMATED) && !(m->name.size() && m->name[0] == '~'))
            n += 24 + static_cast<uint64_t>(m->positionCount) * 6 + 12;
    }
    return n;
}

void clear_frames(zqMesh& m) {
    m.animations.clear();
    m.frameMatrices.clear();
    m.framePacked.clear();
    m.framePositions.clear();
    m.frameNormalIndices.clear();
    m.frameNormals.clear();
    m.frameBoxMin.clear();
    m.frameBoxMax.clear();
    m.frameStep.clear();
    m.frameCount = 0;
    m.animationCount = 0;
    m.frameA = m.frameB = 0;
}

}  // namespace

// --- Reading ---

void zqModel::ReadAnimations(const std::string& file, bool firstLoad) {
    const size_t dot = file.rfind('.');
    const std::string listName = (dot == std::string::npos ? file + "." : file.substr(0, dot + 1)) + "ini";
    std::vector<uint8_t> list;
    if (!ReadModelLibraryFile(listName.c_str(), list)) {
        if (firstLoad && pMesh && (pMesh->flags & MESH_ANIMATED)) {
            GfxLog.Write("Keyframe flag set and no corresponding .ini file found");
            pMesh->flags &= ~MESH_ANIMATED;
        }
        return;
    }
    std::vector<zqModel*> nodes;
    collect(this, nodes);
    const uint64_t perFrame = min_frame_bytes(nodes);
    struct AnimationFile {
        std::vector<uint8_t> bytes;
        std::string name;
        std::string file;     // "<base>.3D"
        uint32_t frames = 0;  // n + 1
    };
    std::vector<AnimationFile> files;
    const std::string_view text(reinterpret_cast<const char*>(list.data()), list.size());
    // A list in UTF-16 would name files of no such name: it is named and read as an empty list.
    const bool utf16 = plat::text_is_utf16(text);
    if (utf16 && firstLoad) GfxLog.Write(listName + ": " + plat::kUtf16Refused);
    const std::vector<std::string> words = utf16 ? std::vector<std::string>() : list_words(text);
    totalFrames = 0;
    animationCount = 0;
    for (size_t w = 0; w < words.size(); w += 2) {
        AnimationFile f;
        const std::string fileName = words[w] + ".3D";
        f.name = w + 1 < words.size() ? words[w + 1] : "";
        f.file = fileName;
        const char* problem = nullptr;
        if (!ReadModelLibraryFile(fileName.c_str(), f.bytes)) {
            problem = "Animation file does not exist:";
        } else {
            plat::ByteReader r(f.bytes);
            if (r.u32() != kAnimationFileTag || !r.ok()) {
                problem = "Animation file header mis-match:";
            } else {
                // The file stores the frame count less one. Widening before the addition keeps a
                // stored 0xFFFFFFFF from wrapping to zero frames and passing the size test.
                const uint64_t frames = static_cast<uint64_t>(r.u32()) + 1;
                // The size is checked before a mesh is given room, so a huge stored count ends
                // here and not in AllocateFrames.
                if (!r.ok() || 12 + 4 * nodes.size() + frames * perFrame > f.bytes.size())
                    problem = "Animation file is cut short:";
                else if (totalFrames + frames > static_cast<uint64_t>(kMaxAnimationFrames))
                    problem = "Animation file has too many frames:";
                else
                    f.frames = static_cast<uint32_t>(frames);
            }
        }
        if (problem) {
            if (!firstLoad) return;  // a shared load counts up to the first bad file
            GfxLog.Write2(problem, fileName);
            continue;
        }
        totalFrames += static_cast<int32_t>(f.frames);
        ++animationCount;
        files.push_back(std::move(f));
    }
    if (!firstLoad) {
        loadedAnimations = animationCount;
        return;
    }
    if (files.empty()) return;
    // The meshes get room for all animations before the first file is read, which keeps entry
    // indices equal across the tree. loadedAnimations then serves as the node's next entry to
    // fill.
    for (zqModel* n : nodes) {
        n->pMesh->AllocateFrames(animationCount, totalFrames);
        n->loadedAnimations = 0;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        plat::ByteReader r(files[i].bytes);
        r.skip(8);
        const int32_t rate = r.i32();
        bool ok = r.ok();
        // The reader runs on from node to node, so after one failed ReadFrames the place of the
        // next node's data is not known.
        for (zqModel* n : nodes) {
            if (!ok) break;
            zqMesh& m = *n->pMesh;
            const size_t entry = static_cast<size_t>(n->loadedAnimations);
            m.animations[entry].frameRate = rate;
            ok = m.ReadFrames(r, static_cast<int>(files[i].frames));
            ++n->loadedAnimations;
        }
        if (!ok) {
            GfxLog.Write2("Animation file damaged: ", files[i].file);
            DropAnimations();
            return;
        }
        r.skip(4);  // trailer
        // Names are stored in this node's mesh alone, so a search by name has to start at the node
        // that did the loading.
        pMesh->animations[i].name = files[i].name;
    }
}

void zqModel::DropAnimations() {
    std::vector<zqModel*> nodes;
    collect(this, nodes);
    for (zqModel* n : nodes) {
        if (n->pMesh) clear_frames(*n->pMesh);
        n->loadedAnimations = n->totalFrames = n->animationCount = 0;
    }
}

// --- Stepping ---

void zqModel::StepAnimation(float dt) {
    const auto& table = pMesh->animations;
    const int count = static_cast<int>(table.size());
    // One index at -1 or past the table stops playback. This is how SetAnimation(-1) takes effect:
    // it sets the pending index, and the next step ends here.
    if (currentAnimation == -1 || pendingAnimation == -1 || currentAnimation >= count || pendingAnimation >= count) {
        currentAnimation = pendingAnimation = -1;
        frame = nextFrame = 0;
        blend = 0.0f;
        return;
    }
    // The blend counts in frames: rate 10, dt 0.05 and speed 1 add 0.5.
    blend += static_cast<float>(table[static_cast<size_t>(currentAnimation)].frameRate) * dt * animationSpeed;
    if (!std::isfinite(blend) || blend < 0.0f) blend = 0.0f;
    // The cross-fade is over once the blend passes 1, and the pending animation becomes the
    // current one. This has to come before the table entry is looked up, or the range below would
    // be that of the old animation.
    if (transitionRunning == 1 && blend > 1.0f) {
        frame = nextFrame;
        currentAnimation = pendingAnimation;
        transitionRequested = transitionRunning = 0;
        animationSpeed = 1.0f;
    }
    const MeshAnimation& a = table[static_cast<size_t>(currentAnimation)];
    const int first = a.firstFrame, end = std::max<int>(a.endFrame, a.firstFrame + 1);
    if (frame < first || frame >= end) frame = first;
    // A long step passes whole loops at once; a one-shot animation cannot go beyond its end.
    const float length = static_cast<float>(end - first);
    // With ten frames and a blend of 25.5 a looping animation gets 1 + fmod(24.5, 10) = 5.5 and a
    // one-shot gets 11. This bounds the turns of the loop below.
    if (blend > 1.0f + length) blend = a.loop == 1 ? 1.0f + std::fmod(blend - 1.0f, length) : 1.0f + length;
    while (blend > 1.0f) {
        ++frame;
        blend -= 1.0f;
        if (frame > end - 1) {
            if (a.loop == 1) {
                frame = first;
            } else {
                // A one-shot rests on its last frame: with frames 0 to 9 it gets frame 8, next
                // frame 9 and blend 1, which is frame 9 in full. A blend of exactly 1 also ends
                // the loop. With a single frame, max keeps the index at first.
                frame = std::max(first, end - 2);
                blend = 1.0f;
            }
        }
    }
    // The current frame is now mixed towards the first frame of the pending animation. The request
    // stays set until the takeover above, so later steps of the cross-fade come through here
    // again.
    if (transitionRequested == 1) {
        nextFrame = table[static_cast<size_t>(pendingAnimation)].firstFrame;
        transitionRunning = 1;
        return;
    }
    nextFrame = frame + 1;
    if (nextFrame > end - 1) nextFrame = a.loop == 1 ? first : end - 1;
}

// --- Choosing ---

int zqModel::FindAnimation(const char* animationName) const {
    if (!pMesh) return -1;
    for (size_t i = 0; i < pMesh->animations.size(); ++i)
        if (same_name(pMesh->animations[i].name, animationName)) return static_cast<int>(i);
    return -1;
}

const char* zqModel::GetAnimationName(int index) const {
    if (!pMesh || index < 0 || index >= static_cast<int>(pMesh->animations.size())) return nullptr;
    return pMesh->animations[static_cast<size_t>(index)].name.c_str();
}

void zqModel::SetAnimation(int index, int loop) {
    if (!pMesh || pMesh->animations.empty()) return;
    const int count = static_cast<int>(pMesh->animations.size());
    if (index < -1 || index >= count) return;
    // The loop flag is kept in the mesh, so it holds for all nodes that use this mesh. It changes
    // even when the animation is already playing.
    if (index >= 0) pMesh->animations[static_cast<size_t>(index)].loop = loop;
    if (index != currentAnimation && index != pendingAnimation) {
        pendingAnimation = index;
        if (index == -1) {
            transitionRequested = 0;
        } else if (currentAnimation == -1) {
            // Nothing plays: the animation asked for starts at once from its first frame.
            transitionRequested = transitionRunning = 0;
            currentAnimation = index;
            const MeshAnimation& a = pMesh->animations[static_cast<size_t>(index)];
            frame = a.firstFrame;
            nextFrame = a.endFrame > a.firstFrame + 1 ? a.firstFrame + 1 : a.firstFrame;
            blend = 0.0f;
        } else {
            transitionRequested = 1;
        }
        // The lower speed stretches the cross-fade; StepAnimation puts 1.0 back when the pending
        // animation takes over.
        animationSpeed = 0.6f;
    }
    for (int i = 0; i < childCount; ++i) children[i]->SetAnimation(index, loop);
}

int zqModel::SetAnimationByName(const char* animationName, int loop) {
    const int index = FindAnimation(animationName);
    if (index >= 0) SetAnimation(index, loop);
    return index;
}

void zqModel::SetAnimationFrame(int offset) {
    if (!pMesh || pMesh->animations.empty() || currentAnimation < 0 || offset < 0 ||
        currentAnimation >= static_cast<int>(pMesh->animations.size()))
        return;
    const MeshAnimation& a = pMesh->animations[static_cast<size_t>(currentAnimation)];
    const int f = a.firstFrame + offset;
    // An offset past the end leaves this node's frame as it is, but the children are still asked.
    if (f < a.endFrame) {
        blend = 0.0f;
        frame = f;
        nextFrame = f + 1 >= a.endFrame ? a.firstFrame : f + 1;
    }
    for (int i = 0; i < childCount; ++i) children[i]->SetAnimationFrame(offset);
}

int zqModel::GetAnimationFrames(int index) const {
    if (!pMesh || index < 0 || index >= static_cast<int>(pMesh->animations.size())) return 0;
    const MeshAnimation& a = pMesh->animations[static_cast<size_t>(index)];
    return a.endFrame - a.firstFrame;
}

float zqModel::GetAnimationProgress() const {
    if (!pMesh || currentAnimation < 0 || currentAnimation >= static_cast<int>(pMesh->animations.size())) return 0.0f;
    const MeshAnimation& a = pMesh->animations[static_cast<size_t>(currentAnimation)];
    // Ten frames, the fifth one showing and a blend of 0.5 give (4 + 1 + 0.5) / 11 = 0.5. The
    // first frame at blend 0 already gives 1/11.
    return (static_cast<float>(frame - a.firstFrame + 1) + blend) / static_cast<float>(a.endFrame - a.firstFrame + 1);
}

float zqModel::GetAnimationLength() const {
    if (!pMesh || currentAnimation < 0 || currentAnimation >= static_cast<int>(pMesh->animations.size())) return 0.0f;
    const MeshAnimation& a = pMesh->animations[static_cast<size_t>(currentAnimation)];
    if (a.frameRate <= 0) return 0.0f;
    // Thirty frames at rate 15 last 2 seconds; animationSpeed is not counted in.
    return static_cast<float>(a.endFrame - a.firstFrame) / static_cast<float>(a.frameRate);
}

int zqModel::GetFrame(int fromFirst) const {
    if (!pMesh || pMesh->animations.empty()) return 0;
    if (!fromFirst) return frame;
    if (currentAnimation < 0 || currentAnimation >= static_cast<int>(pMesh->animations.size())) return frame;
    return frame - pMesh->animations[static_cast<size_t>(currentAnimation)].firstFrame;
}
