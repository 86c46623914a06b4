// The view's tag commands: the drawing tools (Line, Rectangle, Polygon, Polygon Sides), Enter and
// the right button while drawing, finishing a tag through Tag Properties, the Tags List, the 3D
// cursor keys and Jump to nearest point, and the tag display commands (Primitives, Names, Filter,
// Font).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gfx/gfxdebug.h"
#include "platform/appkit/appkit_fonts.h"
#include "studio/TagDialogs.h"
#include "studio/resource.h"
#include "studio/studio_mouse.h"
#include "studio/studio_tags.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"

namespace appkit = plat::appkit;

namespace {

zqModel* first_model(const zqStudioView& view) {
    const zqStudioDoc* doc = view.GetDocument();
    return doc ? doc->GetModel(0) : nullptr;
}

}  // namespace

bool zqStudioView::PrepareModelSpace() {
    GfxD3D* g = CurrentRenderer;
    zqModel* first = first_model(*this);
    if (!g || !first) return false;
    PreparePick();
    g->LoadWorld(first->worldMatrix);
    return true;
}

Vector3 zqStudioView::WorldPointAt(float x, float y) {
    if (!PrepareModelSpace()) return Vector3(0, 0, 0);
    GfxD3D* g = CurrentRenderer;
    Vector3 s, p;
    g->Project(s, Cursor3D);
    g->Unproject(p, Vector3(x, static_cast<float>(ClientHeight()) - y, s.z));
    return p;
}

Vector3 zqStudioView::ToolPointAt(int x, int y) {
    // Where the keyboard put the pointer, the cursor itself, while it still shows at that pixel (a
    // change of view since, Zoom Extents or a camera key, leaves the pointer where the cursor was).
    if (x == keyedX && y == keyedY) {
        int cx = 0, cy = 0;
        if (CursorOnScreen(cx, cy) && cx == x && cy == y) return Cursor3D;
        keyedX = keyedY = -1;
    }
    return WorldPointAt(static_cast<float>(x), static_cast<float>(y));
}

bool zqStudioView::CursorOnScreen(int& x, int& y) {
    if (!PrepareModelSpace()) return false;
    Vector3 s;
    CurrentRenderer->Project(s, Cursor3D);
    x = static_cast<int>(s.x);
    y = ClientHeight() - static_cast<int>(s.y);
    return true;
}

void zqStudioView::MoveMouseToCursor() {
    int x = 0, y = 0;
    if (!CursorOnScreen(x, y)) return;
    SetCursorPos(x, y);
    prevMouseX = x;
    prevMouseY = y;
}

void zqStudioView::EndTool() {
    DrawingPoints.clear();
    DrawingMode = 0;
    anchorFixed = false;
    editedTag = nullptr;
    editedTagNode = nullptr;
    editedTagStart.clear();
}

std::string zqStudioView::TagToolRefusal() const {
    const zqStudioDoc* doc = GetDocument();
    const zqModel* first = first_model(*this);
    if (!doc || !first || doc->SavesTagsOf(first)) return std::string();
    // Saved as a group, the model file's document saves the group from now on.
    if (first == doc->FileModel())
        return "No tag can be drawn on " + std::string(doc->GetModelName(0)) +
               " here: tags are saved into a model opened from its own file,\nand this document is now the group "
               "file " + doc->GetTitle() + " (a group file holds no tags). Open the model's .3d file to draw its tags.";
    return "No tag can be drawn on " + std::string(doc->GetModelName(0)) +
           " here: tags are saved into a model opened from its own file,\nand this scene's first model was not "
           "(a group file holds no tags). Open its .3d file to draw its tags.";
}

void zqStudioView::StartTool(int mode) {
    // A tag that no command could save is not drawn.
    if (const std::string why = TagToolRefusal(); !why.empty()) {
        appkit::MessageBox(why, "", appkit::MB_OK | appkit::MB_ICONINFORMATION);
        return;
    }
    DrawingPoints.clear();
    TagFinishNotice.clear();
    editedTag = nullptr;
    editedTagNode = nullptr;
    anchorFixed = false;
    ShowTagPrimitives = true;
    if (mode == 1) {
        DrawingPoints.push_back(MouseWorldPoint());
    } else if (mode == 2) {
        DrawingPoints.assign(4, Vector3(0, 0, 0));
    } else {
        resize_polygon_points(DrawingPoints, PolygonSides);
        polygonStep = 6.2831855f / static_cast<float>(PolygonSides);
    }
    DrawingMode = mode;
    RenderFrame();
}

void zqStudioView::TagEnter() {
    if (editedTag) {
        // Each point goes back into the space of the tag's own node as the move it made there
        // (the float noise of the matrices dropped), so that a coordinate the move did not
        // touch keeps its value exactly, to the last digit of the saved file.
        zqModel* first = first_model(*this);
        Matrix4 back;
        if (first && editedTagNode) back.Invert(node_to_model(*editedTagNode, *first));
        back.ClearTranslation();
        for (size_t i = 0; i < DrawingPoints.size() && i < 4; ++i) {
            const Vector3 start = i < editedTagStart.size() ? editedTagStart[i] : DrawingPoints[i];
            const Vector3 move = without_axis_noise(back.Transform(DrawingPoints[i] - start));
            Vector3& q = editedTag->quad[i];
            if (move.x != 0.0f) q.x += move.x;
            if (move.y != 0.0f) q.y += move.y;
            if (move.z != 0.0f) q.z += move.z;
        }
        EndTool();
        if (zqStudioDoc* doc = GetDocument()) doc->NoteTagEdit(first);
    } else if (DrawingMode == 1) {
        if (DrawingPoints.size() >= 16) FinishTag();
        else DrawingPoints.push_back(MouseWorldPoint());
    } else if (DrawingMode == 2 || DrawingMode == 3) {
        if (!anchorFixed) {
            anchorX = prevMouseX;
            anchorY = prevMouseY;
            anchorFixed = true;
        } else {
            FinishTag();
        }
    }
    RenderFrame();
}

void zqStudioView::TagRightButton() {
    if (editedTag) {
        EndTool();
    } else if (DrawingMode == 1) {
        if (!DrawingPoints.empty()) DrawingPoints.pop_back();
        DrawingMode = 0;
        FinishTag();
    } else if (DrawingMode != 0) {
        EndTool();
    }
    RenderFrame();
}

void zqStudioView::FinishTag() {
    RenderFrame();
    TagPropertiesDialog& properties = TagProperties();
    if (properties.DoModal() == appkit::IDOK) {
        if (zqModel* first = first_model(*this)) {
            const ModelTag tag = make_drawn_tag(properties.name, properties.colour, DrawingPoints);
            TagFinishNotice = finished_points_notice(tag, static_cast<int>(DrawingPoints.size()));
            first->AddTag(tag);
            DrawnTags.insert(first->GetTag(first->GetTagCount() - 1));
            GfxLog.Write2("Tag added: ", properties.name);
            if (zqStudioDoc* doc = GetDocument()) doc->NoteTagEdit(first);
        }
    }
    DrawingPoints.clear();
    DrawingMode = 0;
    anchorFixed = false;
}

void zqStudioView::TagsListCommand() {
    zqModel* first = first_model(*this);
    const zqStudioDoc* scene = GetDocument();
    const char* firstName = scene ? scene->GetModelName(0) : nullptr;
    TagsListDialog dialog(first, firstName ? firstName : "");
    // Tags no command could save are shown, not edited (as drawing is refused).
    dialog.refusal = TagToolRefusal();
    zqModel* node = nullptr;
    const int result = dialog.DoModal();
    // Its renames and deletions acted on the model at once, whichever way it closed.
    if (dialog.changed)
        if (zqStudioDoc* doc = GetDocument()) doc->NoteTagEdit(first);
    if (result != appkit::IDOK || !dialog.picked || !(node = tag_node(first, dialog.picked))) {
        RenderFrame();
        return;
    }
    ModelTag* tag = dialog.picked;
    DrawingPoints.clear();
    TagFinishNotice.clear();
    // A quad tag moves with its four corners (the ones it has when it stores fewer), any other
    // with the two ends of its line.
    const bool quad = tag_has_quad(tag->type);
    const int n = quad ? std::clamp(tag->pointCount, 1, 4) : 2;
    DrawingMode = quad ? 2 : 1;
    anchorFixed = false;
    editedTag = tag;
    editedTagNode = node;
    // The tag shows (highlighted while it moves) with the other tags.
    ShowTagPrimitives = true;
    // Its points in the first model's space, where the pointer's places are taken.
    first->Update(0.0f);
    const Matrix4 toModel = node_to_model(*node, *first);
    Vector3 sum(0, 0, 0);
    for (int i = 0; i < n; ++i) {
        DrawingPoints.push_back(toModel.Transform(tag->quad[i]));
        sum = sum + DrawingPoints.back();
    }
    editedTagStart = DrawingPoints;
    Cursor3D = sum * (1.0f / static_cast<float>(n));
    MoveMouseToCursor();
    RenderFrame();
}

void zqStudioView::JumpToNearest() {
    const Vector3 before = Cursor3D;
    Cursor3D = MouseWorldPoint();
    zqModel* first = first_model(*this);
    Vector3 nearest;
    // Vertices in scene space, compared with the cursor in the same space.
    if (first) {
        const Vector3 scene = first->worldMatrix.Transform(Cursor3D);
        if (nearest_vertex(first, scene, nearest)) Cursor3D = first->inverseWorld.Transform(nearest);
    }
    CursorKeyed(before);
}

void zqStudioView::CursorKey(int id) {
    const Vector3 before = Cursor3D;
    const float mx = static_cast<float>(prevMouseX), my = static_cast<float>(prevMouseY);
    const Vector3 pixel = WorldPointAt(mx, my);
    const Vector3 right = WorldPointAt(mx + 1.0f, my);
    const Vector3 under = ToolPointAt(prevMouseX, prevMouseY);  // the cursor itself where the keys put the pointer
    if (cursor_jumps((right - pixel).LengthSquared(), (Cursor3D - under).LengthSquared())) Cursor3D = under;
    const float step = movementSpeed * moveStep;
    switch (id) {
    case ID_CURSOR_LEFT: Cursor3D.x -= step; break;
    case ID_CURSOR_RIGHT: Cursor3D.x += step; break;
    case ID_CURSOR_DOWN: Cursor3D.y -= step; break;
    case ID_CURSOR_UP: Cursor3D.y += step; break;
    case ID_CURSOR_BACK: Cursor3D.z -= step; break;
    case ID_CURSOR_FORWARD: Cursor3D.z += step; break;
    default: break;
    }
    CursorKeyed(before);
}

void zqStudioView::CursorKeyed(const Vector3& before) {
    // A tag being moved keeps its centre on the cursor: it goes by the cursor's move, exactly.
    if (editedTag) {
        const Vector3 move = Cursor3D - before;
        for (Vector3& p : DrawingPoints) p = p + move;
    }
    int x = 0, y = 0;
    if (CursorOnScreen(x, y)) {
        SetCursorPos(x, y);
        prevMouseX = x;
        prevMouseY = y;
        keyedX = x;
        keyedY = y;
        // The tool takes the cursor as a move of the pointer onto it would (the window's own
        // motion to that pixel changes nothing more).
        if (!editedTag && DrawingMode >= 1 && DrawingMode <= 3) ToolFollows(0, x, y);
    }
    RenderFrame();
}

void zqStudioView::TagFilter() {
    const std::vector<uint32_t> colours = tag_colours(first_model(*this));
    auto& custom = appkit::ColourDialog::CustomColours();
    for (size_t i = 0; i < colours.size() && i < custom.size(); ++i) custom[i] = swap_red_blue(colours[i]);
    appkit::ColourDialog dialog(swap_red_blue(HiddenTagColour));
    if (dialog.DoModal() == appkit::IDOK) HiddenTagColour = swap_red_blue(dialog.GetColor());
    RenderFrame();
}

void zqStudioView::TagFontCommand() {
    appkit::FontChoice choice;
    choice.face = tagFontFace;
    choice.height = std::abs(tagFontHeight);
    choice.weight = tagFontWeight;
    choice.italic = tagFontItalic != 0;
    choice.underline = tagFontUnderline != 0;
    appkit::FontDialog dialog(choice);
    if (dialog.DoModal() != appkit::IDOK) return;
    const appkit::FontChoice& c = dialog.GetChoice();
    tagFontFace = c.face.substr(0, 31);
    tagFontHeight = c.height;
    tagFontWeight = c.weight;
    tagFontItalic = c.italic ? 1 : 0;
    tagFontUnderline = c.underline ? 1 : 0;
    LoadTagFont();
    RenderFrame();
}

void zqStudioView::LoadTagFont() {
    tagFont.reset();
    const std::string file = appkit::font_file(tagFontFace, tagFontWeight, tagFontItalic != 0);
    if (file.empty()) return;
    const int height = tagFontHeight != 0 ? std::clamp(std::abs(tagFontHeight), 4, 400) : 13;
    std::string error;
    tagFont = plat::Font::load(file, height, &error);
    if (!tagFont) GfxLog.Write2("Tag font not loaded: ", error);
}

bool zqStudioView::TagCommand(int id) {
    switch (id) {
    case ID_DRAW_LINE: StartTool(1); return true;
    case ID_DRAW_RECTANGLE: StartTool(2); return true;
    case ID_DRAW_POLYGON: StartTool(3); return true;
    case ID_POLYGON_SIDES: {
        PolygonSidesDialog dialog;
        dialog.sides = PolygonSides;
        if (dialog.DoModal() == appkit::IDOK) {
            PolygonSides = dialog.sides;
            if (DrawingMode == 3) {
                resize_polygon_points(DrawingPoints, PolygonSides);
                polygonStep = 6.2831855f / static_cast<float>(PolygonSides);
            }
        }
        RenderFrame();
        return true;
    }
    case ID_PLACE_POINT: TagEnter(); return true;
    case ID_TAGS_LIST: TagsListCommand(); return true;
    case ID_JUMP_NEAREST:
        if (DrawingMode != 0) JumpToNearest();
        return true;
    case ID_CURSOR_LEFT:
    case ID_CURSOR_RIGHT:
    case ID_CURSOR_DOWN:
    case ID_CURSOR_UP:
    case ID_CURSOR_BACK:
    case ID_CURSOR_FORWARD: CursorKey(id); return true;
    case ID_TAG_PRIMITIVES:
        ShowTagPrimitives = !ShowTagPrimitives;
        if (!ShowTagPrimitives) ShowTagNames = false;
        RenderFrame();
        return true;
    case ID_TAG_NAMES:
        ShowTagNames = !ShowTagNames;
        RenderFrame();
        return true;
    case ID_TAG_FILTER: TagFilter(); return true;
    case ID_TAG_FONT: TagFontCommand(); return true;
    default: return false;
    }
}

bool zqStudioView::UpdateTagCommand(appkit::CmdUI& ui) {
    switch (ui.id) {
    case ID_DRAW_LINE: ui.checked = DrawingMode == 1; return true;
    case ID_DRAW_RECTANGLE: ui.checked = DrawingMode == 2; return true;
    case ID_DRAW_POLYGON: ui.checked = DrawingMode == 3; return true;
    case ID_JUMP_NEAREST: ui.enabled = DrawingMode != 0; return true;
    case ID_TAG_PRIMITIVES: ui.checked = ShowTagPrimitives; return true;
    case ID_TAG_NAMES: ui.checked = ShowTagNames; return true;
    case ID_POLYGON_SIDES:
    case ID_PLACE_POINT:
    case ID_TAGS_LIST:
    case ID_CURSOR_LEFT:
    case ID_CURSOR_RIGHT:
    case ID_CURSOR_DOWN:
    case ID_CURSOR_UP:
    case ID_CURSOR_BACK:
    case ID_CURSOR_FORWARD:
    case ID_TAG_FILTER:
    case ID_TAG_FONT: return true;
    default: return false;
    }
}
