// Tags in the editor: display, the finished tags of the drawing tools and the walks of the tag
// dialogs.
#include "studio/studio_tags.h"

#include <algorithm>
#include <cmath>
#include <set>

// Turns the tags on a model's node tree into lines and name labels, builds new tags from the
// points of the drawing tools, and lets callers list, find and remove them. Drawing recurses
// through the nodes and asks tag_shape for each visible tag's points; membership in DrawnTags
// decides whether a quad shows as drawn or turned towards the camera. The lookups share the
// parent-first walk of collect_tag_refs, whose positions hold only while the nodes' tag lists stay
// unchanged.
bool ShowTagNames = true;
uint32_t HiddenTagColour = 0;
int PolygonSides = 4;
// Keyed by address, so an entry has to go before its tag is freed; otherwise a later tag in the
// same memory would pass for a drawn one.
std::set<const ModelTag*> DrawnTags;
std::vector<TagLabel> TagLabels;
std::string TagFinishNotice;

namespace {

Vector3 scaled(const Vector3& v, float f) { return Vector3(v.x * f, v.y * f, v.z * f); }

void children_of(zqModel* node, std::vector<zqModel*>& out) {
    // Bounded by the array size as well as childCount, and empty slots are skipped. The nodes are
    // appended, so out is not cleared here.
    for (int i = 0; i < node->childCount && i < kMaxModelChildren; ++i)
        if (node->children[i]) out.push_back(node->children[i]);
}

}  // namespace

bool tag_has_quad(int32_t kind) {
    return kind == TAG_ANIMATE || kind == TAG_SINGLEFRAME || kind == TAG_IG || kind == TAG_STROBE;
}

bool tag_hidden(const ModelTag& tag, uint32_t hiddenColour) {
    // The top byte is ignored on both sides; with the initial HiddenTagColour of 0, black tags are
    // the hidden ones.
    return (tag.colour & 0x00FFFFFF) == (hiddenColour & 0x00FFFFFF);
}

// Keeps the quad's centre and side lengths but lays its width along the quad's normal and its
// height across both the normal and the view direction. The rectangle thus turns about the normal
// as the camera moves. For a unit square in the xy plane seen from along +x, the result stands in
// the plane x = 0.5.
void tag_facing_rectangle(const Vector3 q[4], const Vector3& camera, Vector3 out[4]) {
    const Vector3 c = scaled(q[0] + q[2], 0.5f);
    const float w = (q[3] - q[0]).Length(), h = (q[1] - q[0]).Length();
    Vector3 n = (q[1] - q[0]).Cross(q[3] - q[0]);
    n.Normalize();
    Vector3 v = camera - c;
    v.Normalize();
    Vector3 u = n.Cross(v);
    u.Normalize();
    const Vector3 nw = scaled(n, w * 0.5f), uh = scaled(u, h * 0.5f);
    out[0] = c - nw - uh;
    out[1] = c + nw - uh;
    out[2] = c + nw + uh;
    out[3] = c - nw + uh;
}

// Replaces out with the tag's points in node space; true means that the caller should join the
// last point to the first. Quads and lanes are closed outlines, other kinds an open line of two
// points.
bool tag_shape(const ModelTag& t, const Vector3& camera, std::vector<Vector3>& out) {
    out.clear();
    if (tag_has_quad(t.type)) {
        if (DrawnTags.count(&t) != 0) {
            // A quad drawn with a tool shows as drawn: its points joined in order.
            out.assign(t.quad, t.quad + std::clamp(t.pointCount, 2, 4));
        } else {
            out.resize(4);
            tag_facing_rectangle(t.quad, camera, out.data());
        }
        return true;
    }
    if (t.type == TAG_LANE) {
        // A lane may have more than four points, so they are read through Point rather than from
        // quad.
        for (int i = 0; i < t.pointCount; ++i) out.push_back(t.Point(i));
        return true;
    }
    out.assign(t.quad, t.quad + 2);
    return false;
}

// Returns how many visible quad tags the subtree holds; with primitives false it only counts,
// without lines or labels. Labels are appended across the whole recursion, so the caller has to
// empty the list before a new frame.
int draw_tag_tree(GfxD3D& g, zqModel& node, bool primitives, uint32_t hiddenColour, int clientHeight,
                  std::vector<TagLabel>& labels) {
    g.PushWorld();
    g.LoadWorld(node.worldMatrix);
    // The camera in node space: the origin of the view space brought back through world x view.
    Matrix4 world, view;
    g.GetWorld(world);
    g.GetView(view);
    Matrix4 back;
    back.Invert(world * view);
    const Vector3 camera = back.Transform(Vector3(0, 0, 0));
    int count = 0;
    std::vector<Vector3> shape;
    for (ModelTag* t = node.tags; t; t = t->next) {
        // Comes before the count, so hidden quads are not part of the result.
        if (tag_hidden(*t, hiddenColour)) continue;
        if (tag_has_quad(t->type)) ++count;
        if (!primitives) continue;
        const uint32_t colour = 0xFF000000u | t->colour;
        const bool closed = tag_shape(*t, camera, shape);
        const size_t n = shape.size();
        // Comparing i + 1 with n avoids n - 1, which would wrap round to a huge value for a lane
        // without points.
        for (size_t i = 0; i + 1 < n; ++i) g.DrawLine(shape[i], shape[i + 1], colour);
        if (closed && n > 0) g.DrawLine(shape[n - 1], shape[0], colour);
        // The name at a quad's centre, at the node's origin for a polygon, at a line's start.
        Vector3 at = t->quad[0];
        if (tag_has_quad(t->type)) at = scaled(t->quad[0] + t->quad[2], 0.5f);
        else if (t->type == TAG_LANE) at = Vector3(0, 0, 0);
        Vector3 s;
        g.Project(s, at);
        // Flips the projected height to count from the window top: s.y = 150 in a client height of
        // 600 gives 450.
        labels.push_back({t->colour & 0x00FFFFFF, t->Format(), static_cast<int>(s.x),
                          clientHeight - static_cast<int>(s.y)});
    }
    std::vector<zqModel*> children;
    children_of(&node, children);
    for (zqModel* child : children) count += draw_tag_tree(g, *child, primitives, hiddenColour, clientHeight, labels);
    g.PopWorld();
    return count;
}

int finished_point_count(int32_t kind, int drawn) {
    // Any other kind shows as the line from its first point to its second.
    int n = 2;
    if (tag_has_quad(kind)) n = 4;
    else if (kind == TAG_LANE) n = drawn;
    // No more points are kept than were drawn: a quad kind keeps 4 of 6 but 3 of 3, and a negative
    // count gives 0.
    return std::max(std::min(n, drawn), 0);
}

std::string finished_points_notice(const ModelTag& tag, int drawn) {
    if (tag.pointCount >= drawn) return std::string();
    // Lanes keep every drawn point, so only quads and two-point lines need a wording here.
    return "Tag kept " + std::to_string(tag.pointCount) + " of " + std::to_string(drawn) + " points: " +
           (tag_has_quad(tag.type) ? "a quad has 4 corners" : "a line tag has 2 ends");
}

std::string tag_name_refusal(const std::string& name) {
    ModelTag probe;
    // Tried on a throwaway tag with the same Parse that make_drawn_tag uses; that function ignores
    // the result, so a name has to be checked here first.
    if (probe.Parse(name)) return std::string();
    return "\"" + name + "\" names no tag kind (such as /GUN:1,LASER, /LANE:1, /COCKPIT or ANIMATE-FLAME): the tag would "
           "keep no text. Please enter another name.";
}

ModelTag make_drawn_tag(const std::string& name, uint32_t colour, const std::vector<Vector3>& points) {
    ModelTag tag;
    // Parsing comes first because it sets the type, from which the point count below is derived.
    tag.Parse(name);
    tag.colour = colour;
    // quad receives up to four points whatever the kind, while pointCount and storedPoints follow
    // the kind: a two-ended tag drawn with four points fills quad but stores two.
    const int copied = std::min<int>(static_cast<int>(points.size()), 4);
    for (int i = 0; i < copied; ++i) tag.quad[i] = points[static_cast<size_t>(i)];
    tag.pointCount = finished_point_count(tag.type, static_cast<int>(points.size()));
    // A polygon's points past the four quad corners are kept as the file will hold them.
    for (int i = 0; i < tag.pointCount; ++i) tag.storedPoints.push_back(TagPointToFile(points[static_cast<size_t>(i)]));
    return tag;
}

void resize_polygon_points(std::vector<Vector3>& points, int sides) {
    // Points already placed keep their values: going from 3 to 5 sides adds two at the origin, and
    // a negative number empties the list.
    points.resize(static_cast<size_t>(std::max(sides, 0)), Vector3(0, 0, 0));
}

// With d1 = 0.5 the limit is 50; with d1 = 0 any positive d2 is a jump.
bool cursor_jumps(float d1, float d2) { return d2 > 100.0f * d1; }

std::vector<TagRef> collect_tag_refs(zqModel* root) {
    std::vector<TagRef> out;
    if (!root) return out;
    std::vector<zqModel*> stack{root};
    while (!stack.empty()) {
        zqModel* node = stack.back();
        stack.pop_back();
        int position = 0;
        // The position restarts at 0 in each node and follows the list order, so that GetTag on
        // that node finds the tag again.
        for (ModelTag* t = node->tags; t; t = t->next) out.push_back({position++, node});
        std::vector<zqModel*> children;
        children_of(node, children);
        // Pushed in reverse so that the first child is popped first; this gives a node's tags
        // before its children's, in child order.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return out;
}

zqModel* tag_node(zqModel* root, const ModelTag* tag) {
    // The tag pointer is only compared, never read, so one that is not in the tree simply gives
    // null.
    for (const TagRef& r : collect_tag_refs(root))
        if (r.node->GetTag(r.position) == tag) return r.node;
    return nullptr;
}

Matrix4 node_to_model(const zqModel& node, const zqModel& root) {
    Matrix4 back;
    back.Invert(root.worldMatrix);
    // Matrices apply left to right here: node space to world, then world back to the root's space.
    // The root itself gives the identity.
    return node.worldMatrix * back;
}

void remove_all_tags(zqModel* root) {
    if (!root) return;
    // Done while the list is still whole, as the addresses are needed to take the tags out of
    // DrawnTags before they are removed.
    for (ModelTag* t = root->tags; t; t = t->next) DrawnTags.erase(t);
    while (root->GetTagCount() > 0) root->RemoveTag(0);
    std::vector<zqModel*> children;
    children_of(root, children);
    for (zqModel* child : children) remove_all_tags(child);
}

std::vector<uint32_t> tag_colours(zqModel* root) {
    std::vector<uint32_t> out;
    for (const TagRef& r : collect_tag_refs(root)) out.push_back(r.node->GetTag(r.position)->colour & 0x00FFFFFF);
    std::sort(out.begin(), out.end());
    // std::unique drops only neighbouring repeats, hence the sort. The top byte is already masked
    // off, so colours that differ only there count as one.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

uint32_t swap_red_blue(uint32_t colour) {
    // 0x112233 becomes 0x332211. The top byte is dropped, and a second swap restores the lower
    // three.
    return ((colour >> 16) & 0xFF) | (colour & 0xFF00) | ((colour & 0xFF) << 16);
}

// Compares squared distances after taking each vertex through its node's worldMatrix, so point has
// to be in that same space, as out will be. Without any vertex it returns false and leaves out
// untouched.
bool nearest_vertex(zqModel* root, const Vector3& point, Vector3& out) {
    if (!root) return false;
    bool found = false;
    float best = 0.0f;
    std::vector<zqModel*> stack{root};
    while (!stack.empty()) {
        zqModel* node = stack.back();
        stack.pop_back();
        if (const zqMesh* mesh = node->GetMesh())
            for (const MeshVertex& v : mesh->vertices) {
                const Vector3 p = node->worldMatrix.Transform(Vector3(v.x, v.y, v.z));
                const float d = (p - point).LengthSquared();
                // The first vertex is taken whatever its distance; after that the strict
                // comparison keeps the earlier of two equally near ones.
                if (!found || d < best) {
                    found = true;
                    best = d;
                    out = p;
                }
            }
        std::vector<zqModel*> children;
        children_of(node, children);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return found;
}
