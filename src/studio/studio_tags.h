// Tags in the editor: their display over the models (four-point tags as camera-facing or outlined
// rectangles, polygon loops, lines, and their names as labels), the hidden colour, the point lists
// the drawing tools finish into new tags, the list of a model's tags the tag dialogs show, and the
// rule that makes the 3D cursor jump to the mouse.
//
// The tool commands themselves (Line, Rectangle, Polygon, Enter, the cursor keys, ...) are the
// view's (zqStudioView_tags.cpp); the dialogs are in TagDialogs.h.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "gfx/GfxD3D.h"
#include "gfx/zqModel.h"

// Tag display settings: tag names shown (on at start), the hidden colour (0x00RRGGBB; tags of
// exactly this colour are neither drawn nor named; 0 at start) and the polygon tool's side count
// (the Polygon Sides dialog's, 4 at start, 3 to 100).
extern bool ShowTagNames;
extern uint32_t HiddenTagColour;
extern int PolygonSides;

// A tag name to draw: colour (0x00RRGGBB), text, client position (y downwards).
struct TagLabel {
    uint32_t colour = 0;
    std::string text;
    int x = 0, y = 0;
};
// The tags drawn with a tool in this scene (the outline flag of the tags; the file keeps no such
// mark): a four-point one shows as drawn, its points joined, instead of turned toward the camera.
// Emptied when the scene is made anew; a tag leaves it when deleted.
extern std::set<const ModelTag*> DrawnTags;

// The labels collected by the tag drawing of the frame being drawn.
extern std::vector<TagLabel> TagLabels;

// The tag kinds whose four points make a quad (ANIMATE, SINGLEFRAME, IG, STROBE).
bool tag_has_quad(int32_t kind);
// Whether a tag is hidden by the hidden colour (its low 24 bits equal it).
bool tag_hidden(const ModelTag& tag, uint32_t hiddenColour);
// The camera-facing rectangle of a quad tag: centre (p0 + p2) / 2, width |p3 - p0| along the quad's
// normal, height |p1 - p0| across the normal and the direction to the camera (node space).
void tag_facing_rectangle(const Vector3 quad[4], const Vector3& camera, Vector3 out[4]);

// The points of the lines that show a tag over its node (node space; `camera` the eye in node
// space), joined in order: a quad's camera-facing rectangle or, when it is one of DrawnTags, its
// points; a polygon (LANE) tag's points; the two ends of any other tag's line. True when the last
// point joins the first again (a quad, a polygon).
bool tag_shape(const ModelTag& tag, const Vector3& camera, std::vector<Vector3>& out);

// Draws the tags of a node and of its children (a quad as its camera-facing rectangle, or as its
// points joined when it is one of DrawnTags; lines in the current renderer state, labels added
// to `labels` when primitives are shown); returns the number of quad tags counted (every quad tag
// not hidden: the model records no links between tags).
int draw_tag_tree(GfxD3D& g, zqModel& node, bool primitives, uint32_t hiddenColour, int clientHeight,
                  std::vector<TagLabel>& labels);

// The number of points a finished tag keeps: 4 for the quad kinds (ANIMATE, SINGLEFRAME, IG,
// STROBE), all for a polygon (LANE) tag, the two ends of its line for any other (a gun's place
// and direction), never more than drawn.
int finished_point_count(int32_t kind, int drawn);
// What the status line says of the last finished tag when it kept fewer points than were drawn
// (a hexagon finished as a four-corner ANIMATE tag); empty otherwise, and a tool started or a
// tag picked in the Tags List empties it.
extern std::string TagFinishNotice;
// That notice for a finished tag and the number of points drawn; empty when it kept them all.
std::string finished_points_notice(const ModelTag& tag, int drawn);
// Why a tag name cannot be given to a tag (it names no kind the tag parser knows, and the tag
// would keep no text); empty when it can.
std::string tag_name_refusal(const std::string& name);
// The tag the drawing tools make from a name, a colour (0xAARRGGBB) and the drawn points.
ModelTag make_drawn_tag(const std::string& name, uint32_t colour, const std::vector<Vector3>& points);

// The polygon tool's point list for a side count: grown with (0, 0, 0) points or cut.
void resize_polygon_points(std::vector<Vector3>& points, int sides);

// The cursor keys' jump rule: with d1 the squared distance between the scene points under the
// mouse and one pixel to its right, and d2 the squared distance between the 3D cursor and the
// scene point under the mouse, the cursor jumps to the mouse when d2 > 100 x d1.
bool cursor_jumps(float d1, float d2);

// The node of a model tree that holds a tag (null when none does).
zqModel* tag_node(zqModel* root, const ModelTag* tag);
// Points of a node's space into its model's space (the root node's, where the drawing tools
// work): the node's full transform, then back through the root's.
Matrix4 node_to_model(const zqModel& node, const zqModel& root);

// The tags of a model tree as the Tags List shows them: depth first, a node's tags in order, then
// its children in order.
struct TagRef {
    int position = 0;         // the tag's position in its node's list
    zqModel* node = nullptr;
};
std::vector<TagRef> collect_tag_refs(zqModel* root);
// Removes every tag of every node of a tree.
void remove_all_tags(zqModel* root);
// The colours (low 24 bits) of every tag of a tree, sorted, without repeats.
std::vector<uint32_t> tag_colours(zqModel* root);
// 0xRRGGBB <-> the colour chooser's 0xBBGGRR (red and blue swapped; the top byte dropped).
uint32_t swap_red_blue(uint32_t colour);
// The vertex of a model tree nearest to a scene point (the first of equals); false without any.
bool nearest_vertex(zqModel* root, const Vector3& point, Vector3& out);
