// The model node: construction, copying and destruction, the model file loader and the bounds pass.
#include "gfx/zqModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "gfx/GfxD3D.h"
#include "gfx/gfxdebug.h"

namespace {

// Builds a tree of model nodes from a model file and manages its lifetime and bounds.
// LoadFromMemory clears the node, reads the node tree with ReadNode, then the tags with
// ReadTagSection, then the animations; after that it builds the new meshes, updates the tree and
// runs BoundsPass. Nodes own their children and tags but share meshes by reference count through
// meshBase. A damaged file clears the partly built tree again and leaves the reason in loadError.
bool same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

Vector3 vmin(const Vector3& a, const Vector3& b) {
    return Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}
Vector3 vmax(const Vector3& a, const Vector3& b) {
    return Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

}  // namespace

zqModel::zqModel() = default;

// The result of Load is not reported here; after a failed load pMesh is null and the box step does
// nothing.
zqModel::zqModel(const char* fileName, const char* textureOverrideName) {
    Load(fileName, textureOverrideName);
    AdoptTreeBoxWhenIgnored();
}

// BoundsPass leaves the box of an ignored node alone and only widens its tree box by its tags, so
// this node takes its box from the tree box. The corners are moved to world space, and treeMin and
// treeMax must already be set.
void zqModel::AdoptTreeBoxWhenIgnored() {
    if (!pMesh || !ignoreFlag) return;
    boxMin = worldMatrix.Transform(treeMin);
    boxMax = worldMatrix.Transform(treeMax);
    boxMin.w = boxMax.w = 1.0f;
    radius = (boxMax - boxMin).Length();
}

// Returns false without reading when there is no name, no renderer, no open main archive or no
// file service.
bool ReadModelLibraryFile(const char* name, std::vector<uint8_t>& out) {
    if (!name || !RendererList || RendererList->mainArchive <= 0) return false;
    const GfxShellServices& shell = gfx_shell_services();
    return shell.read_file && shell.read_file(RendererList->mainArchive, name, out);
}

// The copy shares the mesh by taking a reference, but gets its own tags and a deep copy of the
// children, whose parent is set to the new node. The original's parent, handle and name are not
// carried over.
zqModel::zqModel(const zqModel& o)
    : ignoreFlag(o.ignoreFlag), worldMatrix(o.worldMatrix), inverseWorld(o.inverseWorld), PivotTM(o.PivotTM),
      boxMin(o.boxMin), boxMax(o.boxMax), treeMin(o.treeMin), treeMax(o.treeMax), radius(o.radius),
      centre(o.centre), visible(o.visible), pMesh(o.pMesh), childCount(o.childCount), loadedAnimations(o.loadedAnimations),
      totalFrames(o.totalFrames), animationCount(o.animationCount), textureOverride(o.textureOverride) {
    if (pMesh) pMesh->AddRef();
    beamLength = o.beamLength;
    // Tags are added one by one instead of sharing the list, because Clear deletes the tags of its
    // own node.
    for (const ModelTag* t = o.tags; t; t = t->next) AddTag(*t);
    for (int i = 0; i < childCount; ++i) {
        keepFlags[i] = o.keepFlags[i];
        children[i] = new zqModel(*o.children[i]);
        children[i]->parent = this;
    }
}

zqModel::~zqModel() { Clear(); }

// Returns the node to an empty state for the destructor, a reload or a refused file. The
// children's borrowed handles are dropped before this node's handle is given up, so that their own
// Clear does not follow a pointer to a handle that may be gone.
void zqModel::Clear() {
    DetachEffect();
    ForgetModelInEffects(this);
    displayFlags = 0;
    parent = nullptr;
    if (pMesh) pMesh->Release();
    pMesh = nullptr;
    // A child's borrowed handle pointer is cleared; a handle the child made is its own.
    for (int i = 0; i < childCount; ++i)
        if (children[i]->handle && children[i]->handle->model != children[i]) children[i]->handle = nullptr;
    // Only the node the handle names as its model gives it up; a node that borrowed it just
    // forgets the pointer below.
    if (handle && handle->model == this) {
        handle->model = nullptr;
        ModelHandle::CheckFree(handle);
    }
    handle = nullptr;
    for (int i = 0; i < childCount; ++i) {
        // A child with its keep flag set is dropped from the list but left alive.
        if (!keepFlags[i]) delete children[i];
        children[i] = nullptr;
        keepFlags[i] = 0;
    }
    childCount = 0;
    while (tags) {
        ModelTag* next = tags->next;
        ReleaseTagResources(*tags);
        delete tags;
        tags = next;
    }
    tagCount = 0;
    ignoreFlag = 0;
}

// Drops the mesh references of the whole subtree while the nodes and tags stay. The pointers are
// nulled so that a later Clear does not release them a second time.
void zqModel::ReleaseMeshes() {
    if (pMesh) pMesh->Release();
    pMesh = nullptr;
    for (int i = 0; i < childCount; ++i) children[i]->ReleaseMeshes();
}

// Returns 1 for a scale that is not exactly 1 on each axis, 2 for a non-zero fourth column and 0
// otherwise. The scale is tested first, so a matrix with both gives 1, and an even scale of 2
// gives 1 as well.
int zqModel::CheckPivot() const {
    const Vector3 s = PivotTM.GetScale();
    if (s.x != 1.0f || s.y != 1.0f || s.z != 1.0f) {
        GfxLog.Write("WARNING: PivotTM matrix scale is not equal in different directions");
        return 1;
    }
    const Vector3 c = PivotTM.GetFourthColumn();
    if (c.x != 0.0f || c.y != 0.0f || c.z != 0.0f) {
        GfxLog.Write("WARNING: PivotTM matrix has shear component");
        return 2;
    }
    return 0;
}

void zqModel::SetExtraVectors(const Vector3& a, const Vector3& b, const Vector3& c) {
    extraA = a;
    extraB = b;
    extraC = c;
}

std::string zqModel::NodeFileName(const char* nodeName) {
    // Drops the first character and cuts at the first digit: "~wheel12" becomes "wheel.3D". A null
    // or empty name gives ".3D".
    std::string s = nodeName && *nodeName ? nodeName + 1 : "";
    const size_t digit = s.find_first_of("0123456789");
    if (digit != std::string::npos) s.resize(digit);
    return s + ".3D";
}

// --- Loading ---

int zqModel::Load(const char* fileName, const char* textureOverrideName) {
    loadError.clear();
    std::vector<uint8_t> bytes;
    // A file that cannot be read returns 0 with loadError empty, and the node keeps what it held,
    // since clearing happens in LoadFromMemory.
    if (!ReadModelLibraryFile(fileName, bytes)) return 0;
    return LoadFromMemory(bytes, fileName, textureOverrideName);
}

int zqModel::LoadFromMemory(std::span<const uint8_t> bytes, const char* fileName, const char* textureOverrideName) {
    // The old contents go first, so a load that fails after this point leaves the node empty.
    Clear();
    loadError.clear();
    const std::string file = fileName ? fileName : "";
    plat::ByteReader r(bytes.data(), bytes.size());
    if (r.u32() != kModelFileMagic) {
        loadError = "not a model file";
        return 0;
    }
    const int16_t version = r.i16();
    if (!r.ok()) {
        loadError = "not a model file";
        return 0;
    }
    if (version < kModelFileVersion) {
        GfxLog.Write("Model file version number lower than 11: " + std::to_string(version));
        loadError = "version " + std::to_string(version) + " is below 11";
        return 0;
    }
    // Clear also releases the meshes taken so far, which removes newly registered ones from
    // meshBase when nobody else holds them.
    auto refuse = [&](const std::string& why) {
        loadError = why;
        GfxLog.Write("Damaged model file " + file + ": " + why);
        Clear();
        return 0;
    };
    parent = nullptr;
    // Holds only the meshes this load registered; meshes found in the registry under their key are
    // not added again.
    std::vector<zqMesh*> created;
    std::string error;
    if (!ReadNode(r, "", file, textureOverrideName, 0, created, error)) return refuse(error);
    tagSectionOffset = static_cast<int32_t>(r.pos());
    if (!ReadTagSection(r, error)) return refuse(error);
    tagSectionEnd = static_cast<int64_t>(r.pos());
    loadedFileSize = bytes.size();
    loadedFileCrc = ModelFileCrc(bytes);
    // The count is 1 when this root node is the only holder of its mesh, and higher when another
    // node shares it.
    ReadAnimations(file, pMesh->refCount == 1);
    for (zqMesh* m : created)
        if (!m->BuildVertices()) return refuse("mesh \"" + m->name + "\" has more than 10000 vertices");
    // BoundsPass works from each node's worldMatrix, so the update has to come first.
    Update(0.0f);
    // The box starts inside out, so the first corners it meets replace both ends.
    Vector3 m(1.0e20f, 1.0e20f, 1.0e20f), M(-1.0e20f, -1.0e20f, -1.0e20f);
    BoundsPass(m, M);
    GfxLog.Write("Model file loaded");
    GfxLog.Write(file);
    // The name ends at the first dot: "tank.v2.3D" gives "tank". Without a dot the whole file name
    // is used.
    name = file.substr(0, file.find('.'));
    return 1;
}

// Returns the reason for refusing a pivot, or an empty string when it is usable. Rows 0 to 2 are
// held to the scale limit and row 3 to the offset limit.
std::string zqModel::PivotRefusal(const Matrix4& pivot) {
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 3; ++c) {
            const float v = pivot.m[row * 4 + c];
            // This has to be tested before the range, because a NaN compares false and would pass
            // the limit below.
            if (!std::isfinite(v)) return "its pivot holds a number that is not finite";
            if (std::fabs(v) > (row < 3 ? kMaxPivotScale : kMaxPivotOffset))
                return "its pivot holds " + std::to_string(v) + ", out of range";
        }
    const float* m = pivot.m;
    const double det = static_cast<double>(m[0]) * (static_cast<double>(m[5]) * m[10] - static_cast<double>(m[6]) * m[9]) -
                       static_cast<double>(m[1]) * (static_cast<double>(m[4]) * m[10] - static_cast<double>(m[6]) * m[8]) +
                       static_cast<double>(m[2]) * (static_cast<double>(m[4]) * m[9] - static_cast<double>(m[5]) * m[8]);
    // Very small scales count as flat too: 0.00001 on all three axes gives a determinant of about
    // 1e-15. BoundsPass inverts the world matrix, which needs a volume that is not zero.
    if (std::fabs(det) < 1e-12) return "its pivot is flat (a zero scale: it has no volume to draw)";
    return {};
}

// Reads one node and then its children, depth first. On failure it returns false with error set
// and leaves the nodes attached so far for the caller's Clear. A mesh not yet registered has no
// references, so the early exits delete it directly.
bool zqModel::ReadNode(plat::ByteReader& r, const std::string& path, const std::string& file,
                       const char* textureOverrideName, int depth, std::vector<zqMesh*>& created, std::string& error) {
    if (depth >= kMaxModelDepth) {
        error = "nodes nested deeper than " + std::to_string(kMaxModelDepth);
        return false;
    }
    // The file holds four rows of three numbers; the fourth column is filled in below.
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 3; ++c) PivotTM.m[row * 4 + c] = r.f32();
    PivotTM.m[3] = PivotTM.m[7] = PivotTM.m[11] = 0.0f;
    PivotTM.m[15] = 1.0f;
    const uint16_t count = r.u16();
    if (!r.ok()) {
        error = "node record cut short";
        return false;
    }
    auto* mesh = new zqMesh();
    std::string meshError;
    if (mesh->Read(r, textureOverrideName, &meshError) != 0) {
        delete mesh;
        error = meshError;
        return false;
    }
    // The child count stands before the mesh in the file but is checked after it, so that the
    // message can name the node.
    if (count > kMaxModelChildren) {
        error = "node \"" + mesh->name + "\" has " + std::to_string(count) + " children (at most 100)";
        delete mesh;
        return false;
    }
    if (const std::string bad = PivotRefusal(PivotTM); !bad.empty()) {
        error = "node \"" + mesh->name + "\": " + bad;
        delete mesh;
        return false;
    }
    const std::string nodePath = path + mesh->name + ".";
    char counts[32];
    std::snprintf(counts, sizeof counts, "(%d,%d)", mesh->positionCount, mesh->triangleCount);
    // The key joins the file, the path of node names and the two counts, as in
    // "tank.3D:body.turret.(120,200)", so equal node names under different parents stay apart.
    const std::string key = file + ":" + nodePath + counts;
    // The record had to be read in full even when the mesh is already registered, to get its name
    // and counts and to move the reader on to the children.
    if (zqMesh* shared = mesh_base_find(key)) {
        delete mesh;
        mesh = shared;
    } else {
        meshBase.push_front(MeshBaseEntry{mesh, key});
        created.push_back(mesh);
    }
    // A new mesh goes from 0 to 1 reference and a shared one gains one; Clear gives it back.
    mesh->AddRef();
    pMesh = mesh;
    // The node keeps its own copy of the box, because tags and BoundsPass change it while the mesh
    // may be shared.
    boxMin = mesh->boxMin;
    boxMax = mesh->boxMax;
    for (int i = 0; i < count; ++i) {
        auto* child = new zqModel();
        // The child is attached before it is read, so if reading fails, Clear on the root still
        // finds and deletes it.
        children[childCount] = child;
        keepFlags[childCount] = 0;
        ++childCount;
        child->parent = this;
        if (!child->ReadNode(r, nodePath, file, textureOverrideName, depth + 1, created, error)) return false;
    }
    return true;
}

bool zqModel::ReadTagSection(plat::ByteReader& r, std::string& error) {
    // A node whose block is missing or names another node gets no tags, nor does its subtree;
    // the walk goes on with the next node from where the section stands.
    tagBlockName.reset();
    if (r.at_end()) return true;
    // Bytes that do not open a tag block are not part of the section: they stay where they are
    // (a tag Save writes its section in front of them).
    const size_t blockStart = r.pos();
    if (!r.has(4)) return true;
    if (r.u32() != kTagSectionMagic) {
        // The four bytes are given back, so the recorded end of the section lies in front of them.
        r.seek(blockStart);
        return true;
    }
    const int32_t nameLength = r.i32();
    std::string storedName, blockName = "NoName";
    if (nameLength > 0) {
        const uint8_t* p = r.take(static_cast<uint64_t>(nameLength));
        if (!p) {
            error = "tag section cut short in a node name";
            return false;
        }
        storedName.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(nameLength));
        // The comparison uses the name up to its first zero, while tagBlockName keeps the bytes as
        // stored. A length of 0 or less leaves "NoName".
        blockName = storedName.substr(0, storedName.find('\0'));
    }
    if (!r.ok()) {
        error = "tag section cut short";
        return false;
    }
    if (pMesh && !same_name(pMesh->name, blockName)) return true;
    tagBlockName = storedName;
    const int32_t count = r.i32();
    // A tag takes at least 16 bytes (text length, palette, colour, point count), so a count of 3
    // needs 48 bytes left. This bounds the loop before it starts.
    if (count < 0 || static_cast<uint64_t>(count) * 16 > r.remaining()) {
        error = "node \"" + blockName + "\" has a bad tag count " + std::to_string(count);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        ModelTag tag;
        const int32_t len = r.i32();
        std::string stored;
        if (len > 0) {
            const uint8_t* p = r.take(static_cast<uint64_t>(len));
            if (!p) {
                error = "tag " + std::to_string(i) + " of node \"" + blockName + "\" is cut short";
                return false;
            }
            stored.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(len));
        }
        std::string text = stored.substr(0, stored.find('\0'));
        // Parsing sees the text in upper case and cut at the first zero; storedText keeps the
        // original bytes.
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        tag.Parse(text);
        tag.storedText = stored;
        // The flag makes BoundsPass skip this node's box and its children.
        if (tag.type == TAG_IG) ignoreFlag = 1;
        tag.storedPalette = r.i32();
        tag.colour = tag.storedColour = r.u32();
        tag.pointCount = r.i32();
        // A point is three 32-bit integers, 12 bytes, so the check also limits the resize below to
        // what the file can hold.
        if (!r.ok() || tag.pointCount < 0 || static_cast<uint64_t>(tag.pointCount) * 12 > r.remaining()) {
            error = "tag " + std::to_string(i) + " of node \"" + blockName + "\" has a bad point count";
            return false;
        }
        tag.storedPoints.resize(static_cast<size_t>(tag.pointCount));
        for (int32_t k = 0; k < tag.pointCount; ++k) {
            std::array<int32_t, 3>& point = tag.storedPoints[static_cast<size_t>(k)];
            for (int32_t& v : point) v = r.i32();
            // All points are kept as stored, but only the first four are converted for the quad.
            if (k < 4) tag.quad[k] = TagPointFromFile(point);
        }
        // These tags widen the node's own box, and through it the bounds that BoundsPass gathers.
        if (tag.type == TAG_SINGLEFRAME || (tag.type == TAG_ANIMATE && tag.noBounds == 0))
            for (int k = 0; k < std::min(tag.pointCount, 4); ++k) {
                boxMin = vmin(boxMin, tag.quad[k]);
                boxMax = vmax(boxMax, tag.quad[k]);
            }
        AddTag(tag);
    }
    // The stored count is read only to move past it; the walk follows the children that ReadNode
    // created, in the same order.
    r.u32();  // child count
    if (!r.ok()) {
        error = "tag section cut short";
        return false;
    }
    for (int i = 0; i < childCount; ++i)
        if (!children[i]->ReadTagSection(r, error)) return false;
    return true;
}

// Gathers a world-space box in m and M over the whole walk, then turns it back into each node's
// own space. The two are passed by reference and not reset for each node, so a node's box also
// covers what was visited before it.
void zqModel::BoundsPass(Vector3& m, Vector3& M) {
    // A node whose mesh name starts with '~' is left out together with its children.
    if (pMesh && !pMesh->name.empty() && pMesh->name[0] == '~') return;
    if (!ignoreFlag) {
        m = vmin(m, worldMatrix.Transform(boxMin));
        M = vmax(M, worldMatrix.Transform(boxMax));
        for (int i = 0; i < childCount; ++i) children[i]->BoundsPass(m, M);
        Matrix4 inverse;
        inverse.Invert(worldMatrix);
        const Vector3 a = inverse.Transform(m), b = inverse.Transform(M);
        boxMin = Vector3(a.x, a.y, a.z);
        boxMax = Vector3(b.x, b.y, b.z);
        // Going back through the inverse can swap the ends: after a half turn about z the smaller
        // x comes out as the larger. The tree box is therefore sorted again on each axis.
        treeMin = vmin(boxMin, boxMax);
        treeMax = vmax(boxMin, boxMax);
    }
    // Tag points widen only the tree box, and they do so for ignored nodes as well, which
    // AdoptTreeBoxWhenIgnored relies on.
    for (const ModelTag* t = tags; t; t = t->next)
        for (int k = 0; k < std::min(t->pointCount, 4); ++k) {
            treeMin = vmin(treeMin, t->quad[k]);
            treeMax = vmax(treeMax, t->quad[k]);
        }
    // This is the full diagonal, not half of it: a box of 2 by 3 by 6 gives 7.
    radius = (boxMax - boxMin).Length();
}
