// The editor's view: construction, the renderer's start, resizing, the start of a document and
// the display commands.
#include "studio/zqStudioView.h"

#include <algorithm>
#include <cstdlib>

#include "gfx/ParamFile.h"
#include "gfx/gfxdebug.h"
#include "gfx/model_tag_drivers.h"
#include "gfx/zqSpecialFX.h"
#include "studio/EffectDialogs.h"
#include "studio/GfxFileDlg.h"
#include "studio/LightsDlg.h"
#include "studio/ModelInfoDlg.h"
#include "studio/MainFrm.h"
#include "studio/command_table.h"
#include "studio/resource.h"
#include "studio/studio_capture.h"
#include "studio/studio_tags.h"
#include "studio/zqStudio.h"
#include "studio/zqStudioDoc.h"

namespace appkit = plat::appkit;

// InitRenderer points MainRenderer and CurrentRenderer at one object, and the view's destructor
// deletes through MainRenderer and SecondRenderer. CurrentRenderer stays null until the first
// resize with a width, hence the null tests around its uses in OnCommand.
GfxD3D* CurrentRenderer = nullptr;
GfxD3D* MainRenderer = nullptr;
GfxD3D* SecondRenderer = nullptr;
std::vector<Vector3> DrawingPoints;
int DrawingMode = 0;
uint32_t DrawingColour = 0xFFFFFFFF;
bool ShowFPS = false;
bool GroundPlaneOn = false;
bool ScreenGridOn = false;
int ScreenGridType = 0;
uint32_t GridColour = 0xFF606060;
int GridSizeX = 1, GridSizeY = 1;
float UnitFactor = 3.1f;
std::string UnitName = "F";
float ModelOpacity = 1.0f;
float GridworkBlend = 0.0f;
bool ContrailRestart = true;
bool LaserRestart = true;  // the tag drivers' restart flags (studio_effect_drivers.h)
bool ShowBoundingBoxes = false;
bool ShowMatrices = false;
bool ShowNormals = false;
bool ShowTagPrimitives = false;
Vector3 Cursor3D(0, 0, 0);
FrameRate FPS;
std::vector<RevolvingLight> RevolvingLightList;
// A pointer, so that the exit can be replaced; InitRenderer returns right after the call, so a
// replacement may return too.
void (*StudioFatalExit)(int code) = [](int code) { std::exit(code); };

namespace {

constexpr const char* kTagFont = "Tag Font";
constexpr int kFrameTimer = 1;

// Sets a display switch on every node of a model's tree.
void apply_to_tree(zqModel* node, void (zqModel::*set)(int), bool on) {
    // Null comes in when GetModel is given a slot outside the scene, such as currentModel -1 for
    // an empty one, and from an empty child entry.
    if (!node) return;
    (node->*set)(on ? 1 : 0);
    // The second bound keeps the walk inside the child array should childCount be larger than
    // kMaxModelChildren.
    for (int i = 0; i < node->childCount && i < kMaxModelChildren; ++i) apply_to_tree(node->children[i], set, on);
}

}  // namespace

// The ranges are half open: the first number plus ID_DYNAMIC_RANGE is already outside. The node
// range starts at ID_NODE_ROOT but its end is counted from ID_NODE_FIRST, so the root's number is
// taken together with the nodes'.
bool studio_is_dynamic_command(int id) {
    return (id >= ID_ANIMATION_FIRST && id < ID_ANIMATION_FIRST + ID_DYNAMIC_RANGE) ||
           (id >= ID_INSTANCE_SELECT_FIRST && id < ID_INSTANCE_SELECT_FIRST + ID_DYNAMIC_RANGE) ||
           (id >= ID_NODE_ROOT && id < ID_NODE_FIRST + ID_DYNAMIC_RANGE) ||
           (id >= ID_INSTANCE_UNLOAD_FIRST && id < ID_INSTANCE_UNLOAD_FIRST + ID_DYNAMIC_RANGE) ||
           id == ID_ANIMATION_NONE || id == ID_INSTANCE_UNLOAD_ALL || id == ID_INSTANCE_SELECT_NONE;
}

zqStudioView::zqStudioView() {
    // InitRenderer does nothing while MainRenderer is set, so the pointers must be null for this
    // view to get a renderer on its own window.
    CurrentRenderer = MainRenderer = SecondRenderer = nullptr;
    savedPosition = cameras[activePane];
    savedAngles = cameraAngles;
    if (appkit::App* app = appkit::App::Current()) {
        // A stored name is cut to its first 31 characters: one of 40 loses its last 9. The
        // destructor writes these five settings back under the same keys.
        tagFontFace = app->GetProfileString(kTagFont, "Facename", "").substr(0, 31);
        tagFontHeight = app->GetProfileInt(kTagFont, "Height", 0);
        tagFontWeight = app->GetProfileInt(kTagFont, "Weight", 0);
        tagFontItalic = app->GetProfileInt(kTagFont, "Italic", 0);
        tagFontUnderline = app->GetProfileInt(kTagFont, "Underline", 0);
    }
    LoadTagFont();
    InstallTagDrivers();
    // The special-effect presets (the preset table is the parameter file's tree; a missing file
    // leaves it empty).
    presetsRead = ParamFileLoad(StartFolder.empty() ? "kvlsfx.ini" : StartFolder + "/kvlsfx.ini");
}

zqStudioView::~zqStudioView() {
    KillTimer(kFrameTimer);
    // A film being recorded is finished; the sky box's faces belong to the renderer.
    Movie().Stop();
    skyBox.reset();
    GunTagEffectDriver = ContrailTagEffectDriver = nullptr;
    // Effects hold textures of the renderers: they go first.
    GlobalEffectList().Clear();
    // CurrentRenderer is not deleted, since it shares its object with one already freed here; a
    // second delete would free it twice. A SecondRenderer that was not made is null, and deleting
    // null does nothing.
    delete MainRenderer;
    delete SecondRenderer;
    CurrentRenderer = MainRenderer = SecondRenderer = nullptr;
    // The font settings are written back while the application still has its main window; without
    // one the stored values stay as they were.
    if (appkit::App* app = appkit::App::Current(); app && app->MainWindow()) {
        app->WriteProfileString(kTagFont, "Facename", tagFontFace);
        app->WriteProfileInt(kTagFont, "Height", tagFontHeight);
        app->WriteProfileInt(kTagFont, "Weight", tagFontWeight);
        // Keeps the low byte alone: 1 stays 1, 256 would be stored as 0.
        app->WriteProfileInt(kTagFont, "Italic", tagFontItalic & 0xFF);
        app->WriteProfileInt(kTagFont, "Underline", tagFontUnderline & 0xFF);
    }
}

// The cast is unchecked, so the view must be attached to a zqStudioDoc; a view without a document
// gets null, which the callers test for.
zqStudioDoc* zqStudioView::GetDocument() const { return static_cast<zqStudioDoc*>(View::GetDocument()); }

void zqStudioView::InitRenderer() {
    if (MainRenderer) return;
    MainRenderer = CurrentRenderer = new GfxD3D(false);
    // Set before Initialize, so the choice is already in place when the renderer starts.
    MainRenderer->mipmaps = MipmapsOn;
    // A result below 1 is a failure. Both pointers go back to null with the object, so that when
    // StudioFatalExit returns, the rest of the view sees no renderer and the next OnSize tries
    // again.
    if (MainRenderer->Initialize(nullptr, GetWindowHandle()) < 1) {
        delete MainRenderer;
        MainRenderer = CurrentRenderer = nullptr;
        appkit::MessageBox("Renderer failed to initialize!", "Fatal Error", appkit::MB_ICONERROR);
        StudioFatalExit(1);
        return;
    }
    // The special-effect base is made once and given back at once here, so the effect code is
    // ready before the first effect of a command; the editor's effect list is still empty.
    EffectListStart();
}

void zqStudioView::OnSize(int type, int width, int height) {
    (void)type;
    GfxLog.WriteInt("OnSizeX: ", width);
    GfxLog.WriteInt("OnSizeY: ", height);
    // A width of 0 leaves the renderer, the menu and the viewports as they are, and does not start
    // a renderer on an empty window. The height is not tested.
    if (width == 0) return;
    // Tested again below because InitRenderer can come back without a renderer.
    if (!MainRenderer) InitRenderer();
    if (!MainRenderer) return;
    MainRenderer->OnResize(plat::d3d::Rect{0, 0, width, height});
    if (appkit::App* app = appkit::App::Current(); app && app->MainFrame()) {
        // A size other than the chosen resolution's unchecks the Resolution items.
        if (width != resolutionWidth || height != resolutionHeight) resolutionChecked = 0;
        // With resolutionChecked at 0 no item matches. For a chosen 800 x 600, a window dragged to
        // 790 x 600 differs in width, so all three items lose their check.
        for (int id : {ID_RES_640, ID_RES_800, ID_RES_1024}) app->MainFrame()->CheckMenuItem(id, id == resolutionChecked);
    }
    // Toggling the split twice lays the viewports out again for the new size.
    LayoutViewports();
}

void zqStudioView::OnInitialUpdate() {
    // This runs again for a later document on the same view, so the earlier timer is stopped
    // before a new one is set.
    KillTimer(kFrameTimer);
    timerId = SetTimer(kFrameTimer, 10) ? kFrameTimer : 0;
    if (!timerId && appkit::App::Current()) appkit::MessageBox("Timer resource not available");
    View::OnInitialUpdate();
    // These point into the scene's node trees, whose models the document deletes when it empties
    // the scene; they are dropped before the menus are rebuilt and a frame is drawn.
    selectedNode = nullptr;
    placedObject = nullptr;
    selectedIndex = -1;
    // Mode 5 goes with a placed object (see ID_CANCEL), which has just been dropped. The other
    // modes carry over to the new scene.
    if (selectionMode == 5) selectionMode = 0;
    // No selection, so no animation's frames: the status line forgets the previous scene's.
    animationFrame = 0;
    animationFrameCount = 0;
    ShowAnimationFrame();
    RebuildInstanceMenus();
    RebuildAnimationMenu();
    zqStudioDoc* doc = GetDocument();
    // The last model becomes the current one: three models give slot 2, an empty scene gives -1,
    // for which GetModel returns null and the animation step below is skipped.
    currentModel = doc ? doc->GetModelCount() - 1 : -1;
    // The dust contrail's texture.
    EffectDialog(FX_CONTRAIL_DUST).SetName(1081, "particle_dust.tga");
    GlobalEffectList().Clear();
    // This also stops animation playback, so it comes before the last model's first animation is
    // selected.
    scene_effects_reset();
    // Stays "None" for an empty scene and for a model without an animation 0.
    std::string animation = "None";
    if (zqModel* last = doc ? doc->GetModel(currentModel) : nullptr) {
        if (const char* name = last->GetAnimationName(0)) {
            animation = name;
            last->SetAnimation(0, 1);
        }
    }
    if (appkit::App* app = appkit::App::Current())
        if (auto* frame = dynamic_cast<CMainFrame*>(app->MainFrame())) frame->SetAnimationName(animation);
    RenderFrame();
}

void zqStudioView::OnDraw() { RenderFrame(); }

namespace {

// The run-time numbers the view's instance menus and node pop-up use.
bool is_instance_command(int id) {
    // These ranges repeat those of studio_is_dynamic_command without the animation ones. Change
    // both together: HookTakes asks for both tests, so a number added here alone would be refused
    // there.
    return (id >= ID_INSTANCE_SELECT_FIRST && id < ID_INSTANCE_SELECT_FIRST + ID_DYNAMIC_RANGE) ||
           (id >= ID_NODE_ROOT && id < ID_NODE_FIRST + ID_DYNAMIC_RANGE) ||
           (id >= ID_INSTANCE_UNLOAD_FIRST && id < ID_INSTANCE_UNLOAD_FIRST + ID_DYNAMIC_RANGE) ||
           id == ID_INSTANCE_UNLOAD_ALL || id == ID_INSTANCE_SELECT_NONE;
}

}  // namespace

// An instance or node number is accepted by its range alone, an animation number only when
// AnimationItemKnown confirms it.
bool zqStudioView::HookTakes(int id) const {
    return studio_is_dynamic_command(id) && (is_instance_command(id) || AnimationItemKnown(id));
}

bool zqStudioView::OnCommandHook(int id) {
    bool taken = false;
    // The instance test must come first, since studio_is_dynamic_command is true for those numbers
    // as well and would send them to AnimationItemCommand.
    if (is_instance_command(id)) taken = InstanceCommand(id);
    else if (studio_is_dynamic_command(id)) taken = AnimationItemCommand(id);
    // The recent files are the main frame's: they open like File Open, in place of the scene.
    RenderFrame();
    return taken;
}

// A case that breaks out draws a frame at the end; one that returns true itself skips that frame.
// Numbers without a case go to the camera, tag, effect and display groups in turn until one takes
// them, and false means that none did.
bool zqStudioView::OnCommand(int id) {
    switch (id) {
    case appkit::ID_FILE_NEW:
        // The selection is dropped before the main frame starts a new document, because emptying
        // the scene deletes the models it points into.
        selectedNode = nullptr;
        placedObject = nullptr;
        selectedIndex = -1;
        if (appkit::App* app = appkit::App::Current())
            if (auto* frame = dynamic_cast<CMainFrame*>(app->MainFrame())) frame->OnFileNew();
        return true;
    case ID_BOUNDING_BOXES:
        ShowBoundingBoxes = !ShowBoundingBoxes;
        // The flag is global, but the node switches are set on the current model's tree alone;
        // other models keep theirs.
        if (zqStudioDoc* doc = GetDocument()) apply_to_tree(doc->GetModel(currentModel), &zqModel::SetShowBox, ShowBoundingBoxes);
        break;
    case ID_MATRICES:
        ShowMatrices = !ShowMatrices;
        if (zqStudioDoc* doc = GetDocument()) apply_to_tree(doc->GetModel(currentModel), &zqModel::SetShowAxes, ShowMatrices);
        break;
    case ID_NORMALS: ShowNormals = !ShowNormals; break;
    case ID_RENDER_TEXTURED:
        renderMode = 1;
        if (CurrentRenderer) CurrentRenderer->SetState(RS_FILLMODE, 2);
        break;
    case ID_RENDER_WIREFRAME:
        renderMode = 3;
        if (CurrentRenderer) CurrentRenderer->SetState(RS_FILLMODE, 1);
        break;
    case ID_RELOAD_TEXTURES:
        if (CurrentRenderer) CurrentRenderer->ReloadTextures();
        break;
    case ID_LIGHTING_TOGGLE:
        lighting = !lighting;
        if (CurrentRenderer) {
            CurrentRenderer->SetState(RS_LIGHTING, lighting ? 1 : 0);
            // Does not look at whether lighting went on or off: a toggle that finds no light adds
            // one and lists it in RevolvingLightList, and the next toggle finds it and adds none.
            if (CurrentRenderer->GetLightCount() == 0) {
                RevolvingLight light;
                light.index = CurrentRenderer->AddLight();
                RevolvingLightList.push_back(light);
            }
        }
        break;
    case ID_FPS: ShowFPS = !ShowFPS; break;
    case ID_GRID_TOGGLE: ScreenGridOn = !ScreenGridOn; break;
    case ID_GROUNDPLANE_TOGGLE: GroundPlaneOn = !GroundPlaneOn; break;
    case ID_ZOOM_EXTENTS: FitCameraToScene(); break;
    case ID_SPLIT_VIEW:
        split = !split;
        activePane = split ? 1 : 0;
        LayoutViewports();
        break;
    case ID_INSTANCE_LOAD: {
        // While an object is held for placing, the load is swallowed: the command counts as
        // handled, with no dialog.
        if (placedObject) return true;
        if (selectedNode) selectedNode->displayFlags &= ~DISPLAY_RED_BOX;
        // The document's open adds to the scene for this load only: an open after it (File
        // Open, a recent file, a dropped file) replaces the scene again.
        zqStudioDoc* doc = GetDocument();
        if (doc) doc->replaceOnOpen = 0;
        CGfxFileDlg dialog(true, ".3d", "", appkit::OFN_HIDEREADONLY, "Model Files (*.3d)|*.3d|All Files (*.*)|*.*||");
        if (dialog.DoModal() == appkit::IDOK && !dialog.GetPathName().empty()) LoadInstance(dialog.GetPathName());
        // The document is fetched again instead of trusting the pointer from before the dialog and
        // the load. The flag goes back to 1 after Cancel too.
        if ((doc = GetDocument())) doc->replaceOnOpen = 1;
        break;
    }
    case ID_INSTANCE_UNLOAD: UnloadSelected(); return true;
    // Choosing the active mode again returns to selecting: 2 becomes 0, while 3 becomes 2.
    case ID_MODE_MOVE: selectionMode = selectionMode == 2 ? 0 : 2; break;
    case ID_MODE_ROTATE: selectionMode = selectionMode == 3 ? 0 : 3; break;
    case ID_MODE_SELECT: selectionMode = 0; break;
    case ID_MODE_SUB_OBJECT: selectionMode = 1; break;
    case ID_MODE_SPAWN: selectionMode = 4; break;
    // Leaves whichever mode is on, so 4 becomes 0; from 0 it goes to sub-object mode 1.
    case ID_MODE_TOGGLE: selectionMode = selectionMode != 0 ? 0 : 1; break;
    case ID_PICK_UP:
        if (selectedNode) placedObject = selectedNode;
        break;
    case ID_CANCEL:
        editedTag = nullptr;
        editedTagNode = nullptr;
        // One cancel ends one thing: an object being placed comes first, and a drawing in progress
        // then needs a second cancel. The tag being edited is let go in either case.
        if (selectionMode == 5 && placedObject) {
            selectionMode = 0;
            UnloadSelected();
            placedObject = nullptr;
        } else if (DrawingMode != 0) {
            DrawingPoints.clear();
            DrawingMode = 0;
            anchorFixed = false;
        }
        break;
    case ID_GROUND_REPOSITION:
        if (GroundPlaneOn && selectedNode) GroundReposition();
        return true;
    case ID_VALIDATE_SCENE:
        appkit::MessageBox(ValidateReport(), "Validate Scene", appkit::MB_OK);
        return true;
    case ID_CAMERA_TRACK: SetCameraMode(false); return true;
    case ID_CAMERA_FLY: SetCameraMode(true); return true;
    case ID_MODEL_INFO: ModelInfoCommand(); return true;
    case ID_LIGHTS_DIALOG:
        if (CurrentRenderer) {
            LightsDialog dialog(*CurrentRenderer);
            dialog.DoModal();
        }
        // Worked out after the dialog has closed, so that speeds changed in it count. Speeds 0, 0
        // and 0.5 give true, an empty list false.
        LightsMoving = std::any_of(RevolvingLightList.begin(), RevolvingLightList.end(),
                                   [](const RevolvingLight& r) { return r.speed != 0.0f; });
        break;
    default: return CameraCommand(id) || TagCommand(id) || EffectCommand(id) || DisplayCommand(id);
    }
    RenderFrame();
    return true;
}

void zqStudioView::ModelInfoCommand() {
    if (!modelInfo) modelInfo = std::make_unique<ModelInfoDialog>();
    zqStudioDoc* doc = GetDocument();
    // The dialog object is kept between uses, so its list is refilled each time; pointers from the
    // last use may belong to models unloaded since.
    modelInfo->models.clear();
    for (int i = 0; doc && i < doc->GetModelCount(); ++i) modelInfo->models.push_back(doc->GetModel(i));
    // A selected instance wins over the current model: with selectedIndex -1 and currentModel 2,
    // slot 2 is shown. An empty scene gives null.
    modelInfo->shown = doc ? doc->GetModel(selectedIndex >= 0 ? selectedIndex : currentModel) : nullptr;
    modelInfo->view = this;
    modelInfo->DoModal();
}

bool zqStudioView::OnUpdateCommand(appkit::CmdUI& ui) {
    if (!UpdateKnownCommand(ui)) return false;
    // The table's enabling rule of a command the view handles.
    const zqStudioDoc* doc = GetDocument();
    // The rule can only take enabling away: a command that UpdateKnownCommand left disabled stays
    // so even when its rule passes.
    if (!studio_rule_passes(studio_command_rule(ui.id), doc ? doc->GetModelCount() : 0,
                            doc && !doc->GetPathName().empty()))
        ui.enabled = false;
    return true;
}

// Returning true claims the command even when nothing in ui is changed. A command added to
// OnCommand's switch needs a case here as well, unless one of the groups in the default answers
// for it.
bool zqStudioView::UpdateKnownCommand(appkit::CmdUI& ui) {
    switch (ui.id) {
    case appkit::ID_FILE_NEW: return true;
    case ID_BOUNDING_BOXES: ui.checked = ShowBoundingBoxes; return true;
    case ID_MATRICES: ui.checked = ShowMatrices; return true;
    case ID_NORMALS: ui.checked = ShowNormals; return true;
    case ID_RENDER_TEXTURED: ui.checked = renderMode == 1; return true;
    case ID_RENDER_WIREFRAME: ui.checked = renderMode == 3; return true;
    case ID_RELOAD_TEXTURES: return true;
    case ID_LIGHTING_TOGGLE: ui.checked = lighting; return true;
    case ID_FPS: ui.checked = ShowFPS; return true;
    case ID_GRID_TOGGLE: ui.checked = ScreenGridOn; return true;
    case ID_GROUNDPLANE_TOGGLE: ui.checked = GroundPlaneOn; return true;
    case ID_ZOOM_EXTENTS: return true;
    case ID_SPLIT_VIEW: ui.checked = split; return true;
    case ID_INSTANCE_LOAD:
    case ID_INSTANCE_UNLOAD:
    case ID_MODE_SPAWN:
    case ID_PICK_UP:
    case ID_CANCEL:
    case ID_VALIDATE_SCENE: return true;
    case ID_MODE_MOVE: ui.checked = selectionMode == 2; return true;
    case ID_MODE_ROTATE: ui.checked = selectionMode == 3; return true;
    case ID_MODE_SELECT: ui.checked = selectionMode == 0; return true;
    case ID_MODE_SUB_OBJECT: ui.checked = selectionMode == 1; return true;
    case ID_MODE_TOGGLE: return true;
    // The same condition that OnCommand tests before it calls GroundReposition; keep the two
    // alike.
    case ID_GROUND_REPOSITION: ui.enabled = GroundPlaneOn && selectedNode != nullptr; return true;
    case ID_CAMERA_TRACK: ui.checked = !flyCamera; return true;
    case ID_CAMERA_FLY: ui.checked = flyCamera; return true;
    case ID_LIGHTS_DIALOG:
    case ID_MODEL_INFO: return true;
    // The same four groups in the same order as OnCommand's default, so a number is updated by the
    // group that would run it.
    default: return UpdateCameraCommand(ui) || UpdateTagCommand(ui) || UpdateEffectCommand(ui) || UpdateDisplayCommand(ui);
    }
}
