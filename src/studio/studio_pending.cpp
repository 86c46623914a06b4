// Stand-ins for editor services that have not landed yet (see studio_pending.h).
#include "studio/studio_pending.h"

#include "studio/zqStudioView.h"

// stand-in until the animation list of display settings and playback lands: the view builds no
// Animations menu items yet, so the hook takes none of their numbers and "None" shows greyed (the
// instance menus and the node pop-up are the view's own)
bool studio_dynamic_command(zqStudioView&, int) { return false; }
bool studio_dynamic_command_known(int) { return false; }

// stand-in until the drawing tools land: the drawing plane is the plane through the 3D cursor
// facing the camera, so the scene point is the one under the pixel at the 3D cursor's depth
Vector3 studio_drawing_plane_point(zqStudioView& view, int x, int y) {
    GfxD3D* g = CurrentRenderer;
    if (!g) return Cursor3D;
    view.PreparePick();
    Vector3 s, p;
    g->Project(s, Cursor3D);
    g->Unproject(p, Vector3(static_cast<float>(x), static_cast<float>(view.ClientHeight() - y), s.z));
    return p;
}

// stand-in until the drawing tools land (their Enter command): a click adds a line point and
// fixes the anchor of a box or polygon
void studio_drawing_enter(zqStudioView& view) {
    if (DrawingMode == 1 && !DrawingPoints.empty()) DrawingPoints.push_back(DrawingPoints.back());
    else if (DrawingMode == 2 || DrawingMode == 3) view.anchorFixed = true;
}
