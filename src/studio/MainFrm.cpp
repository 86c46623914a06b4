// The editor's main frame: placement, menus, toolbar and status line, File New and File Open.
#include "studio/MainFrm.h"

#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gfx/gfxdebug.h"
#include "platform/appkit/appkit_dialogs.h"
#include "platform/image/bmp.h"
#include "studio/GfxFileDlg.h"
#include "studio/command_table.h"
#include "studio/resource.h"
#include "studio/studio_files.h"
#include "studio/studio_tags.h"
#include "studio/zqStudio.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"

namespace appkit = plat::appkit;

namespace {

// Places the main frame, loads its toolbar pictures, handles file commands and composes the status
// line. StatusState gathers the globals and the active view's state into a plain struct, and
// studio_status_line formats that struct without needing a frame. PreRouteCommand offers commands
// to the view's hook, while OnCommand handles New, Open and the recent files. File Open, recent
// files and dropped files all end in OpenReplacing, so each asks about unsaved changes first and
// then replaces the scene.
constexpr int kFrameWidth = 800, kFrameHeight = 600;

// Declared apart from its definition because GCC does not accept the attribute in this position on
// a definition; it lets the compiler check arguments against the format.
std::string text_of(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string text_of(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters plus the terminator, for each call and not for the
    // whole status line.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Null when there is no active view or it is of another class, so callers test the result.
zqStudioView* active_view(const appkit::Frame& frame) { return dynamic_cast<zqStudioView*>(frame.GetActiveView()); }

}  // namespace

void studio_frame_placement(int workWidth, int workHeight, int& x, int& y) {
    // Centres the frame: a 1920 x 1080 area gives 560, 240. On 640 x 480 the results would be -80
    // and -60, and the clamp puts the frame at 0, 0 so that its top left corner stays reachable.
    x = (workWidth - kFrameWidth) / 2;
    y = (workHeight - kFrameHeight) / 2;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
}

std::string studio_status_line(const StatusLineState& s, std::string* animationShown) {
    const bool selected = s.selectedName != nullptr;
    const char* name = selected ? s.selectedName : "None";
    // The model name is added only for a real selection; a node that is itself named "None" is
    // shown without it.
    const std::string part = std::strcmp(name, "None") != 0 ? text_of("(%s)", s.modelName ? s.modelName : "") : "";
    const char* animation = selected && s.animationName ? s.animationName : "None";
    // Reported in drawing modes too, although the line then leaves the animation out.
    if (animationShown) *animationShown = animation;
    const char* drawText = s.drawingMode == 1   ? "Draw: Line"
                           : s.drawingMode == 2 ? "Draw: Box"
                           : s.drawingMode == 3 ? "Draw: Poly"
                                                : "";
    const bool drawing = s.drawingMode >= 1 && s.drawingMode <= 3;
    std::string line;
    // The count comes before the frame, and the frame is stored from 0 but shown from 1: 30 frames
    // at frame 4 read "FRAME: 30, 5".
    if (!drawing)
        line = text_of("SEL: %s %s  ANIM: %s  FRAME: %i, %i  ", name, part.c_str(), animation, s.frameCount,
                       s.frame + 1);
    line += text_of("STEP: %g  NCP: %g  FCP: %g  VIEW: %s  %s", static_cast<double>(s.moveStep),
                    static_cast<double>(s.nearClip), static_cast<double>(s.farClip), s.viewName ? s.viewName : "",
                    drawText);
    if (drawing) {
        // The cursor is shown relative to the first point: from (1,2,0) to (4,6,0) it reads
        // (3.00,4.00,0.00). Before any point is set the cursor is its own origin, which gives
        // zeros.
        const Vector3 first = s.points.empty() ? s.cursor : s.points.front();
        line += text_of("  C: (%.02f,%.02f,%.02f)", static_cast<double>(s.cursor.x - first.x),
                        static_cast<double>(s.cursor.y - first.y), static_cast<double>(s.cursor.z - first.z));
        if (s.drawingMode == 1) {
            float length = 0.0f;
            // Measures the last segment between placed points, not the distance to the cursor:
            // (0,0,0) and (3,4,0) give 5.00. The size test also keeps the unsigned size() - 2 from
            // wrapping.
            if (s.points.size() >= 2) {
                const Vector3& a = s.points[s.points.size() - 2];
                const Vector3& b = s.points.back();
                length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
            }
            line += text_of("  L: %.02f", static_cast<double>(length));
        }
    }
    // First, where a narrow window still shows it.
    if (!s.notice.empty()) line = s.notice + "  " + line;
    return line;
}

bool studio_load_toolbar_pictures(const std::string& path, appkit::ToolbarImage& out) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!studio_read_disk_file(path, bytes, error)) return false;
    plat::BmpInfo info;
    std::vector<uint32_t> pixels;
    if (!plat::bmp_decode(bytes.data(), bytes.size(), pixels, info, &error)) {
        GfxLog.Write("Toolbar picture " + path + ": " + error);
        return false;
    }
    // Magenta is the transparent key and becomes 0; any other pixel is made opaque. The file's
    // alpha is ignored: 0x00FF00FF turns into 0 and 0x00123456 into 0xFF123456.
    for (uint32_t& p : pixels) p = (p & 0xFFFFFF) == 0xFF00FF ? 0 : (p | 0xFF000000);
    out.buttonWidth = 16;
    out.buttonHeight = 15;
    out.width = info.width;
    out.height = info.height;
    out.pixels = std::move(pixels);
    // A picture smaller than one button is refused after `out` has been filled, so a caller must
    // not use `out` on false.
    return info.height >= out.buttonHeight && info.width >= out.buttonWidth;
}

// --- CMainFrame ---

void CMainFrame::PreCreateWindow(appkit::CreateStruct& cs) {
    // If the area is left at zero, studio_frame_placement still yields 0, 0.
    int w = 0, h = 0;
    appkit::GetUsableDisplayArea(w, h);
    cs.cx = kFrameWidth;
    cs.cy = kFrameHeight;
    studio_frame_placement(w, h, cs.x, cs.y);
}

bool CMainFrame::OnCreate() {
    Menu() = studio_main_menu();
    Accelerators() = studio_accelerators();
    Toolbar() = studio_toolbar();
    const std::string pictures = (StartFolder.empty() ? std::string(".") : StartFolder) + "/" + kToolbarPictureFile;
    // Without the pictures the buttons show their names' first letters.
    if (!studio_load_toolbar_pictures(pictures, ToolbarPictures())) ToolbarPictures() = appkit::ToolbarImage{};
    SetStatusText(0, "");
    return true;
}

bool CMainFrame::PreRouteCommand(int id) {
    // A note on how the last tag was finished is news until the next command (a Save and an
    // Open are commands too).
    TagFinishNotice.clear();
    // The notice is cleared before the hook runs, so one that the hook itself sets survives until
    // the following command.
    zqStudioView* view = active_view(*this);
    return view && view->OnCommandHook(id);
}

void CMainFrame::OnMove(int, int) {
    // The arguments are not used; the size comes from the main window's client area, so both the
    // renderer and the window must exist.
    if (!MainRenderer) return;
    appkit::App* app = appkit::App::Current();
    if (!app || !app->MainWindow()) return;
    int w = 0, h = 0;
    app->MainWindow()->client_size(w, h);
    MainRenderer->OnResize(plat::d3d::Rect{0, 0, w, h});
    // The panes are laid out after the renderer has taken the new size.
    if (zqStudioView* view = active_view(*this)) view->LayoutViewports();
}

void CMainFrame::OnInitMenu() {
    CheckMenuItem(ID_BOUNDING_BOXES, ShowBoundingBoxes);
    CheckMenuItem(ID_MATRICES, ShowMatrices);
    CheckMenuItem(ID_NORMALS, ShowNormals);
    CheckMenuItem(ID_TAG_PRIMITIVES, ShowTagPrimitives);
}

// The name pointers in the result are borrowed from the view's node, its document and the presets,
// so the state is meant to be used at once, as OnUpdateStatus does.
StatusLineState CMainFrame::StatusState() const {
    StatusLineState s;
    s.frameCount = animationFrameCount;
    s.frame = animationFrame;
    s.drawingMode = DrawingMode;
    s.points = DrawingPoints;
    s.cursor = Cursor3D;
    s.notice = TagFinishNotice;
    const zqStudioView* view = active_view(*this);
    // Without a view the drawing state and the notice are still reported; the rest keeps its
    // defaults.
    if (!view) return s;
    s.moveStep = view->moveStep;
    s.nearClip = view->nearClip;
    s.farClip = view->farClip;
    const int type = view->viewTypes[view->activePane];
    // The range test guards the eight-entry lookup; a type outside it gives an empty name.
    s.viewName = type >= 0 && type < 8 ? ViewPresets[type].name : "";
    if (view->selectedNode) {
        // A model's root goes by its file's name; any other node by its own.
        const char* node = view->selectedNode->GetName();
        // The `name` field is used unless it is empty and GetName() returns something, so the
        // pointer is not null.
        s.selectedName = !view->selectedNode->name.empty() || !node ? view->selectedNode->name.c_str() : node;
        // The instance the selection belongs to (the one that shows the selection box).
        const int instance = view->selectedIndex >= 0 ? view->selectedIndex : view->currentModel;
        if (const zqStudioDoc* doc = view->GetDocument()) s.modelName = doc->GetModelName(instance);
        // Animation 0 is probed first: a node without it leaves the name unset, and the status
        // line then shows "None".
        if (view->selectedNode->GetAnimationName(0))
            s.animationName = view->selectedNode->GetAnimationName(view->selectedNode->currentAnimation);
    }
    return s;
}

void CMainFrame::OnUpdateStatus() {
    std::string animation;
    SetStatusText(0, studio_status_line(StatusState(), &animation));
    animationName_ = animation;
}

void CMainFrame::OnFileNew() {
    animationName_ = "None";
    if (appkit::App* app = appkit::App::Current()) app->OnFileNew();
}

void CMainFrame::OnFileOpen() {
    CGfxFileDlg dialog(true, ".3d", "", appkit::OFN_HIDEREADONLY,
                       "Model Files (*.3d)|*.3d|Group Files (*.3dg)|*.3dg|All Files (*.*)|*.*||");
    if (dialog.DoModal() != appkit::IDOK) return;
    const std::string path = dialog.GetPathName();
    const std::string folder = dialog.GetFolderPath();
    // A failed change of folder is only logged, and the file is opened all the same.
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) GfxLog.Write("Cannot make " + folder + " the current folder");
    OpenReplacing(path);
}

bool CMainFrame::OpenReplacing(const std::string& path) {
    appkit::App* app = appkit::App::Current();
    // Asked before anything changes; on refusal the scene and the document's switch are untouched.
    // False therefore means either a refusal or a file that did not open.
    if (!app || !app->SaveModified()) return false;
    // The document empties the scene only once the file has been read, so a file that fails
    // leaves the scene drawn as it was (no File New first). Instance Load's open adds to the
    // scene; this one always replaces it, and the document's own switch stays as it was.
    auto* doc = dynamic_cast<zqStudioDoc*>(app->ActiveDocument());
    const int replace = doc ? doc->replaceOnOpen : 1;
    if (doc) doc->replaceOnOpen = 1;
    const bool opened = app->OpenDocumentFile(path) != nullptr;
    // The switch is restored whether or not the open succeeded.
    if (doc) doc->replaceOnOpen = replace;
    return opened;
}

// Opens as File Open does, but without changing the current folder.
void CMainFrame::OnDropFile(const std::string& path) { OpenReplacing(path); }

bool CMainFrame::OnCommand(int id) {
    switch (id) {
    case appkit::ID_FILE_NEW: OnFileNew(); return true;
    case appkit::ID_FILE_OPEN: OnFileOpen(); return true;
    default: break;
    }
    if (id >= appkit::ID_FILE_MRU_FIRST && id <= appkit::ID_FILE_MRU_LAST) {
        // The id's offset is the index into the recent files, so the first id plus 2 opens the
        // third entry. An id past the end of the list opens nothing but still counts as handled.
        const size_t k = static_cast<size_t>(id - appkit::ID_FILE_MRU_FIRST);
        appkit::App* app = appkit::App::Current();
        if (app && k < app->RecentFiles().size()) {
            const std::string path = app->RecentFiles()[k];  // the open changes the list
            OpenReplacing(path);
        }
        return true;
    }
    // The view's run-time menu items (their handler is the view's command hook).
    return false;
}

bool CMainFrame::OnUpdateCommand(appkit::CmdUI& ui) {
    // Reported as handled with `enabled` left as it came, so New and Open are not disabled here.
    if (ui.id == appkit::ID_FILE_NEW || ui.id == appkit::ID_FILE_OPEN) return true;
    // Items the view numbers at run time are enabled whenever its command hook takes them.
    if (studio_is_dynamic_command(ui.id)) {
        const zqStudioView* view = active_view(*this);
        // HookTakes is asked with the same id that OnCommandHook would receive, and without a view
        // the item is disabled.
        ui.enabled = view && view->HookTakes(ui.id);
        return true;
    }
    return false;
}
