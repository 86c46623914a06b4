// The model tree: assembling and searching nodes, the owner-set matrices, the per-frame transform
// pass with each node's oriented box, and picking by segment.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "gfx/GfxD3D.h"
#include "gfx/gfxdebug.h"
#include "gfx/zqModel.h"

namespace {

// Letter case is ignored. A null on either side fails, so two unnamed nodes do not match each
// other. The final comparison needs both strings to end together: "arm" against "arms" leaves a
// terminator against 's' and fails.
bool same_name(const char* a, const char* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// Only the direction is kept: normalising drops any scale the row carries.
Vector3 axis_row(const Matrix4& m, int row) {
    Vector3 v(m.m[row * 4], m.m[row * 4 + 1], m.m[row * 4 + 2]);
    v.Normalize();
    return v;
}

// Each corner transformed by m (the result is not re-sorted).
void transformed_box(const Vector3& a, const Vector3& b, const Matrix4& m, Vector3& mn, Vector3& mx) {
    // A half turn about Y takes x from 1..3 to -1..-3, so mn.x can end up above mx.x.
    mn = a;
    mx = b;
    mn.TransformInPlace(m);
    mx.TransformInPlace(m);
}

// Pre-order search. The index is shared by reference, so what one subtree uses up carries over to
// the next sibling. For a root with child A, A's child A1 and then child B, index 3 drops to 2 at
// A, 1 at A1 and 0 at B, which is returned.
zqModel* node_by_index(zqModel* node, int& index) {
    if (index == 0) return node;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        --index;
        if (zqModel* found = node_by_index(node->GetChild(i), index)) return found;
    }
    return nullptr;
}

// Woo's fast ray-box test: the ray from a through b (and beyond b) against [mn, mx].
bool ray_hits_box(const Vector3& a, const Vector3& b, const Vector3& mn, const Vector3& mx, Vector3& hit) {
    const float origin[3] = {a.x, a.y, a.z};
    const float end[3] = {b.x, b.y, b.z};
    const float lo[3] = {mn.x, mn.y, mn.z};
    const float hi[3] = {mx.x, mx.y, mx.z};
    // Per axis: 0 is below the box, 1 above it, 2 between the bounds, which count as inside.
    auto region = [&](const float* p, int i) { return p[i] < lo[i] ? 0 : p[i] > hi[i] ? 1 : 2; };
    bool aInside = true, bInside = true, sameOutside = true;
    for (int i = 0; i < 3; ++i) {
        const int ra = region(origin, i), rb = region(end, i);
        aInside = aInside && ra == 2;
        bInside = bInside && rb == 2;
        sameOutside = sameOutside && ra == rb;
    }
    // With either end inside, no face is worked out and a itself is reported as the hit.
    if (aInside || bInside) {
        hit = a;
        return true;
    }
    if (sameOutside) return false;
    float candidate[3], t[3];
    for (int i = 0; i < 3; ++i) {
        const float dir = end[i] - origin[i];
        const int r = region(origin, i);
        candidate[i] = r == 0 ? lo[i] : hi[i];
        // -1 marks an axis with no face to cross: the origin is already between its bounds, or the
        // ray does not move along it. With bounds 0..1, origin -2 and end 2, the candidate face is
        // 0 and t is 2 / 4 = 0.5.
        t[i] = (r != 2 && dir != 0.0f) ? (candidate[i] - origin[i]) / dir : -1.0f;
    }
    // The ray is in the box only once it has entered on all three axes, so the face with the
    // largest t is the only possible entry point.
    int plane = 0;
    for (int i = 1; i < 3; ++i)
        if (t[i] > t[plane]) plane = i;
    if (t[plane] < 0.0f) return false;
    float p[3];
    for (int i = 0; i < 3; ++i) {
        // The chosen axis takes the face's exact value, so rounding cannot move the hit off it.
        if (i == plane) {
            p[i] = candidate[i];
            continue;
        }
        p[i] = origin[i] + t[plane] * (end[i] - origin[i]);
        if (p[i] < lo[i] || p[i] > hi[i]) return false;
    }
    hit = Vector3(p[0], p[1], p[2]);
    return true;
}

}  // namespace

// --- The tree ---

bool zqModel::IsDescendantOf(const zqModel* node) const {
    // The walk starts at this node, so a node counts as its own descendant and AddChild refuses to
    // hang it under itself.
    for (const zqModel* p = this; p; p = p->parent)
        if (p == node) return true;
    return false;
}

// Every refusal comes before the node leaves its old parent, so a failed call changes neither
// tree.
bool zqModel::AddChild(zqModel* node) {
    if (!node) return false;
    if (childCount >= kMaxModelChildren) {
        GfxLog.Write("Can't add child entity: the node already has 100 children");
        return false;
    }
    // A cycle would send the recursive walks below round without end.
    if (IsDescendantOf(node)) {
        GfxLog.Write("Can't add child entity: the node is an ancestor of its new parent");
        return false;
    }
    // A node lives in one tree only: listed by two parents, it would be deleted twice.
    if (node->parent) node->parent->RemoveChild(node);
    children[childCount] = node;
    keepFlags[childCount] = 0;
    ++childCount;
    node->parent = this;
    return true;
}

// Returns this node whether or not the child was accepted. AddChild appends, so the new child's
// flag is the last one in use.
zqModel* zqModel::AddOwnedChild(zqModel* node) {
    if (AddChild(node)) keepFlags[childCount - 1] = 1;
    return this;
}

// The node is expected to be a child of this one, as its parent link is cleared in any case. It is
// detached, not deleted.
void zqModel::RemoveChild(zqModel* node) {
    if (!node) return;
    for (int i = 0; i < childCount; ++i) {
        if (children[i] != node) continue;
        const int last = childCount - 1;
        // The last child fills the gap, so sibling order changes, and with it the numbering
        // GetNodeByIndex follows.
        children[i] = children[last];
        keepFlags[i] = keepFlags[last];
        children[last] = nullptr;
        keepFlags[last] = 0;
        --childCount;
        break;
    }
    node->parent = nullptr;
}

zqModel* zqModel::FindChild(const char* nodeName) {
    // Later matches replace earlier ones, so with duplicate names the last in pre-order wins. Only
    // a node without a parent logs a miss; otherwise each subtree lacking the name would log one
    // during the recursion.
    zqModel* found = same_name(GetName(), nodeName) ? this : nullptr;
    for (int i = 0; i < childCount; ++i) {
        zqModel* f = children[i]->FindChild(nodeName);
        if (f) found = f;
    }
    if (!found && !parent) GfxLog.Write2("Can't find child entity ", nodeName ? nodeName : "");
    return found;
}

zqModel* zqModel::GetRoot() {
    zqModel* n = this;
    while (n->parent) n = n->parent;
    return n;
}

zqModel* zqModel::GetNodeByIndex(int index) {
    if (index < 0) return nullptr;
    return node_by_index(this, index);
}

// A visitor returning 0 cuts off the children of that node only; its siblings are still visited.
// Nodes without a mesh are passed over, but their children are not.
void zqModel::ForEachNode(NodeVisitor visit, void* user) {
    if (!visit) return;
    if (pMesh) {
        const char* parentName = parent ? parent->GetName() : nullptr;
        if (visit(parentName, GetName(), parentName, user) == 0) return;
    }
    for (int i = 0; i < childCount; ++i) children[i]->ForEachNode(visit, user);
}

int zqModel::CountFaces() const {
    int n = pMesh ? pMesh->triangleCount : 0;
    for (int i = 0; i < childCount; ++i) n += children[i]->CountFaces();
    return n;
}

// A handle used in several slots is reported once per slot.
void zqModel::ForEachTexture(void (*visit)(int handle)) {
    if (!visit) return;
    if (pMesh)
        for (const MeshMaterial& m : pMesh->materials)
            for (int h : m.texture)
                if (h >= 0) visit(h);
    for (int i = 0; i < childCount; ++i) children[i]->ForEachTexture(visit);
}

// A negative newHandle reloads each texture by its stored name; otherwise the filled slots all
// take newHandle. Empty slots stay empty either way.
void zqModel::ReplaceTextures(int newHandle) {
    if (pMesh && RendererList)
        for (MeshMaterial& m : pMesh->materials)
            for (int s = 0; s < 6; ++s) {
                if (m.texture[s] < 0) continue;
                RendererList->ReleaseTexture(m.texture[s]);
                m.texture[s] = newHandle >= 0 ? newHandle : RendererList->LoadTexture(m.names[s].c_str(), 0, 0);
            }
    for (int i = 0; i < childCount; ++i) children[i]->ReplaceTextures(newHandle);
}

// --- Matrices and boxes ---

void zqModel::RebuildUserMatrix() {
    // Starting from identity keeps repeated calls from accumulating. The order of the turns
    // matters: swapping them gives another orientation for the same angles.
    userMatrix.SetIdentity();
    userMatrix.RotateY(rotation.y);
    userMatrix.RotateX(rotation.x);
    userMatrix.RotateZ(rotation.z);
    userMatrix.SetTranslation(position);
}

// worldMatrix, the corners and the picking matrix do not follow until the next Update.
void zqModel::SetRotation(const Vector3& degrees) {
    rotation = degrees;
    RebuildUserMatrix();
}

void zqModel::SetPosition(const Vector3& p) {
    position = p;
    RebuildUserMatrix();
}

void zqModel::GetCorners(Vector3 out[8]) const { std::copy(corners, corners + 8, out); }

void zqModel::GetWorldBox(Vector3& mn, Vector3& mx) const { transformed_box(boxMin, boxMax, worldMatrix, mn, mx); }

void zqModel::GetWorldTreeBox(Vector3& mn, Vector3& mx) const {
    transformed_box(treeMin, treeMax, worldMatrix, mn, mx);
}

void zqModel::GetLocalBox(Vector3& mn, Vector3& mx) const { transformed_box(boxMin, boxMax, PivotTM, mn, mx); }

// Without a mesh the outputs are left untouched, so the caller should set them beforehand.
void zqModel::GetMeshBox(Vector3& mn, Vector3& mx) const {
    if (!pMesh) return;
    mn = pMesh->boxMin;
    mx = pMesh->boxMax;
}

// Started below the root, this uses the parent's matrix as last computed, so the parent has to be
// up to date first.
void zqModel::Update(float dt) { UpdateNode(dt, parent ? &parent->worldMatrix : nullptr); }

// The chain of matrices is kept here rather than on the renderer's world stack: the result is the
// same (each node's matrix in the root's frame, the renderer untouched) and trees deeper than the
// stack stay correct.
void zqModel::UpdateNode(float dt, const Matrix4* parentWorld) {
    // A node without a mesh ends the pass here: its whole subtree keeps its former matrices.
    if (!pMesh) return;
    if (!pMesh->animations.empty()) StepAnimation(dt);
    Matrix4 local = PivotTM;
    const size_t frames = pMesh->frameMatrices.size();
    // Keyframes replace the pivot matrix only for a node with a parent and when both frame numbers
    // are in range.
    if (currentAnimation >= 0 && frames > 0 && parent && frame >= 0 && nextFrame >= 0 &&
        static_cast<size_t>(frame) < frames && static_cast<size_t>(nextFrame) < frames)
        local.Lerp(pMesh->frameMatrices[static_cast<size_t>(frame)], pMesh->frameMatrices[static_cast<size_t>(nextFrame)],
                   ModelFrameInterpolation ? blend : 0.0f);
    // Translation sits in the last row, so the leftmost matrix applies first: user, then local,
    // then parent. A node flagged as a new chain ignores its parent.
    const bool newChain = !parentWorld || (displayFlags & DISPLAY_NEW_CHAIN);
    worldMatrix = newChain ? userMatrix * local : userMatrix * local * *parentWorld;
    inverseWorld.Invert(worldMatrix);
    for (int i = 0; i < childCount; ++i) children[i]->UpdateNode(dt, &worldMatrix);

    const Vector3 X = axis_row(worldMatrix, 0), Y = axis_row(worldMatrix, 1), Z = axis_row(worldMatrix, 2);
    const Vector3 T(worldMatrix.m[12], worldMatrix.m[13], worldMatrix.m[14]);
    const Vector3& mn = pMesh->boxMin;
    const Vector3& mx = pMesh->boxMax;
    // Corners 0 to 3 go round the low-z face and 4 to 7 repeat them at high z. For an
    // untransformed box from (0,0,0) to (2,4,6), corner 6 is (2,4,6), topCentre (1,2,6) and centre
    // (1,2,3).
    corners[0] = T + X * mn.x + Y * mn.y + Z * mn.z;
    corners[1] = corners[0] + X * (mx.x - mn.x);
    corners[2] = corners[1] + Y * (mx.y - mn.y);
    corners[3] = corners[0] + Y * (mx.y - mn.y);
    for (int i = 0; i < 4; ++i) corners[i + 4] = corners[i] + Z * (mx.z - mn.z);
    topCentre = (corners[4] + corners[6]) * 0.5f;
    centre = (corners[0] + corners[6]) * 0.5f;
}

// --- Picking ---

zqModel* zqModel::Pick(Vector3& hit, const Vector3& a, const Vector3& b) {
    // The starting node is made visible, and stays so, to have its own box tested.
    visible = 1;
    zqModel* result = nullptr;
    PickNode(result, hit, a, b);
    return result;
}

// Relies on the matrices from the last Update. The segment goes into mesh space, where the box is
// axis-aligned, and the hit point comes back out. Each hit overwrites the one before, so the last
// in tree order is returned, not the nearest. A hidden node's children are still tested.
void zqModel::PickNode(zqModel*& result, Vector3& hit, const Vector3& a, const Vector3& b) {
    if (pMesh && visible == 1) {
        Vector3 la = a, lb = b, p;
        la.TransformInPlace(inverseWorld);
        lb.TransformInPlace(inverseWorld);
        if (ray_hits_box(la, lb, pMesh->boxMin, pMesh->boxMax, p)) {
            result = this;
            p.TransformInPlace(worldMatrix);
            hit = p;
        }
    }
    for (int i = 0; i < childCount; ++i) children[i]->PickNode(result, hit, a, b);
}

// The centre is relative to the ray's start and direction must have unit length. For centre
// (0,3,10) and direction (0,0,1), a is 10 and the squared distance 9, so r must exceed 3. A miss
// is -1, not 0, so the result cannot be used as a plain truth value.
int RayHitsSphere(const float* extent, const Vector3& centre, const Vector3& direction) {
    const float r = std::fabs(extent[0] - extent[2]);
    const float a = centre.Dot(direction);
    if (a < 0.0001f) return -1;
    const Vector3 off = centre - direction * a;
    return r * r > off.Dot(off) ? 1 : -1;
}

void ExpandBox(Vector3& mn, Vector3& mx, const Vector3& a, const Vector3& b) {
    mn.KeepMin(a);
    mx.KeepMax(b);
}

// --- Handles ---

void ModelHandle::CheckFree(ModelHandle* h) {
    assert(!h || h->refCount >= 0);
    // Both conditions are needed: a handle whose model is still set outlives its last reference.
    if (h && !h->model && h->refCount <= 0) delete h;
}

void ModelHandle::Release(ModelHandle* h) {
    if (!h) return;
    --h->refCount;
    CheckFree(h);
}
