// zqStudioView: the editor's one view. It owns the renderer (GfxD3D), which draws straight into
// the view's part of the window, and draws the whole scene of the document once per frame:
// background, ground-plane grid, the models, the effect list, the user's drawing, the frame-rate
// text, in one viewport or four split viewports.
//
// The renderer does not exist until the first size message with a width above 0; from then on
// every RenderFrame draws one frame. Frames are drawn on demand (commands, paint) and
// continuously while the application's idle handler sees motion.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/GfxD3D.h"
#include "gfx/SkyBox.h"
#include "gfx/zqModel.h"
#include "platform/appkit/appkit.h"
#include "platform/font.h"
#include "studio/ViewDialogs.h"
#include "studio/studio_effect_drivers.h"

class zqStudioDoc;
class ModelInfoDialog;

// The renderer all drawing goes to (null until started), the view's own renderer, and the
// renderer of a second display (null when not in use).
extern GfxD3D* CurrentRenderer;
extern GfxD3D* MainRenderer;
extern GfxD3D* SecondRenderer;

// The user's drawing (a line, box or polygon) and its mode (0 none, 1 line, 2 box, 3 polygon).
extern std::vector<Vector3> DrawingPoints;
extern int DrawingMode;
extern uint32_t DrawingColour;

// Display switches read by the frame draw.
extern bool ShowFPS;           // the frame-rate text
extern bool GroundPlaneOn;     // the ground-plane grid
extern bool ScreenGridOn;      // the screen grid
extern int ScreenGridType;     // 0 lines, 1 ruler
extern uint32_t GridColour;
extern int GridSizeX, GridSizeY;
extern float UnitFactor;       // 3.1 (feet) at start
extern std::string UnitName;   // the length unit's letter: "M" metres, "F" feet (at start), "L" miles
extern float ModelOpacity;     // 1.0 at start
extern float GridworkBlend;    // opacity of the grid overlay on model surfaces, 0 at start
extern bool MipmapsOn;         // View > Mipmaps (off at start), given to the renderer
// Display switches of the Model menu (the main frame sets their check marks).
extern bool ShowBoundingBoxes;  // bounding boxes of the current model's tree
extern bool ShowMatrices;       // node axes of the current model's tree
extern bool ShowNormals;        // normals
extern bool ShowTagPrimitives;  // tag shapes (off at start)
// The 3D cursor, a point in the first model's space (the drawing tools and the cursor keys move it).
extern Vector3 Cursor3D;

// Whether a command is one the view numbers at run time or a fixed item of those menus: the
// ranges 1000, 2000 and 4000 up, 2999 and 3000 up, and 32882, 32905, 32906.
bool studio_is_dynamic_command(int id);

// The frame-rate measure: frames since `last` (ms) and the text shown.
struct FrameRate {
    int frames = 0;
    uint32_t last = 0;
    bool started = false;
    std::string text;
    // Counts one scene pass at time now (ms); after more than 2000 ms the text becomes
    // "%.1fFPS" of frames / (elapsed x 0.001) and the count starts again.
    void Count(uint32_t now);
};
extern FrameRate FPS;

// A light of the scene that may turn about an axis (the lights dialog edits them): renderer light
// index, orbit axis (0 x, 1 y, 2 z), speed in turns per second (0 none), base position; the time
// (ms) of its first turning tick, -1 before it.
struct RevolvingLight {
    int index = -1;
    int axis = 0;
    float speed = 0.0f;
    Vector3 position{0, 0, 0};
    int spare = -1;
    int64_t startTime = -1;
};
extern std::vector<RevolvingLight> RevolvingLightList;
// Seconds since the view's first timer tick (the effects read it).
extern float SceneTime;

// The view types ("Free" to "Isometric"): whether the camera angles apply, and the type's angles
// in degrees.
struct ViewPreset {
    const char* name;
    int useCameraAngles;
    Vector3 angles;
};
extern ViewPreset ViewPresets[8];

// Overlay drawing of the frame (identity transforms, device coordinates): the screen grid when it
// is on, and a cross at pixel (x, y) of a viewport (counted from its bottom left), as long as the
// viewport when `full` is set, else 10 pixels each way.
void draw_screen_grid(GfxD3D& g, const Viewport& viewport);
void draw_screen_cross(GfxD3D& g, const Viewport& viewport, int x, int y, uint32_t colour, bool full = false);
// The ground-plane grid: 21 by 21 white lines in the plane y = 0 round the origin, spaced by a
// twentieth of what the view's width spans at the origin's depth.
void draw_ground_plane(GfxD3D& g, int clientWidth);

// How a fatal error ends the program (std::exit; tests replace it).
extern void (*StudioFatalExit)(int code);

class zqStudioView : public plat::appkit::View {
public:
    zqStudioView();
    ~zqStudioView() override;

    zqStudioDoc* GetDocument() const;

    // Creates and starts the main renderer (only when none exists); fatal on failure.
    void InitRenderer();
    void OnSize(int type, int width, int height) override;
    void OnInitialUpdate() override;
    void OnDraw() override;
    void OnTimer(int id) override;
    // The frame timer has work only while the camera orbits or lights revolve.
    bool TimerIdle(int id) override;
    // Draws and presents one frame: 1, or 0 without a renderer.
    int RenderFrame();
    // The scene pass into the current viewport.
    void OnDraw3D();
    // Camera target and clip planes from the scene's bounding box.
    void FitCameraToScene();

    // Viewport records for the window's size and the split flag.
    void LayoutViewports();
    // Every change of the clip planes comes here: the planes brought within their one range
    // (clip_planes_within), then the viewports laid out again.
    void SetClipPlanes(float nearPlane, float farPlane);
    // The view transform of the viewport being drawn.
    void SetCameraView();

    bool OnCommand(int id) override;
    bool OnUpdateCommand(plat::appkit::CmdUI& ui) override;

    // --- cameras, viewports, view types and the timer (zqStudioView_cameras.cpp) ---
    // The camera commands: whether the command is one of them (acted on), and its state.
    bool CameraCommand(int id);
    bool UpdateCameraCommand(plat::appkit::CmdUI& ui);
    // One tick of the view's timer at time now (ms): the scene time, the revolving lights, the orbit.
    void TimerTick(int64_t now);
    // The position of the active pane's camera.
    Vector3& ActiveCamera() { return cameras[CameraSlot()]; }
    // The view type of the active pane and of viewport i.
    int ActiveViewType() const { return viewTypes[split ? activePane : 0]; }
    // Resizes the frame so that the view's client area is width x height; checks the command.
    void SetResolution(int id, int width, int height);
    // Dual Head View: starts the second display's renderer, or ends it.
    void ToggleDualHead();
    // Model > Info: the model information dialog (made at its first use) for the scene, showing
    // the selected instance, else the current model.
    void ModelInfoCommand();
    std::unique_ptr<ModelInfoDialog> modelInfo;
    DepthBufferDialog depthBuffer;  // View > Depth Buffer's choice, kept with the view
    int64_t firstTick = -1, lastTick = -1;
    int resolutionChecked = 0;     // the Resolution item the last resize checked (0 none)
    int resolutionWidth = 0, resolutionHeight = 0;
    // The command hook the frame offers every command before routing: the run-time menu items
    // are acted on here (true); every command also redraws the view.
    bool OnCommandHook(int id);
    // Whether the hook acts on this command.
    bool HookTakes(int id) const;
    // Fills in the state of a command the view handles: false for one it does not.
    bool UpdateKnownCommand(plat::appkit::CmdUI& ui);

    // --- members (start values in brackets) ---
    float farClip = 20000.0f;
    float nearClip = 0.001f;
    float moveStep = 1.0f;
    int renderMode = 1;            // 1 textured, 3 wireframe
    bool backgroundOn = false;
    Vector3 savedAngles, savedPosition, lookPoint;
    int drawnViewport = 0;         // index of the viewport being drawn
    Viewport viewports[6];         // 0 the whole view, 1-4 the split panes, 5 the second display
    bool split = false;
    int activePane = 0;
    int currentModel = -1;
    zqModel* selectedNode = nullptr;
    int backgroundTexture = -1;
    int backgroundKind = 0;        // 0 none, 1 image, 2 sky box
    bool lighting = false;
    float movementSpeed = 0.2f;
    float rotationSpeed = 0.3f;    // degrees per pixel
    bool flyCamera = false;
    Vector3 cameraAngles;          // pitch, yaw, roll in degrees
    Vector3 cameras[6];            // one per viewport; 0 is shared while the views are linked
    bool linkViews = true;
    int viewTypes[6] = {0, 1, 0, 7, 5, 0};
    bool parallel = false;
    int timerId = 0;
    std::string tagFontFace;
    int tagFontHeight = 0, tagFontWeight = 0, tagFontItalic = 0, tagFontUnderline = 0;
    bool presetsRead = false;      // kvlsfx.ini was found at construction

    // --- mouse, selection and instances (zqStudioView_mouse.cpp, zqStudioView_instances.cpp) ---
    void OnMouseMove(int flags, int x, int y) override;
    void OnLButtonDown(int flags, int x, int y) override;
    void OnLButtonUp(int flags, int x, int y) override;
    void OnLButtonDblClk(int flags, int x, int y) override;
    void OnRButtonDown(int flags, int x, int y) override;
    // The camera position the active pane looks from (slot 0 while the views are linked).
    int CameraSlot() const { return linkViews ? 0 : (split ? activePane : 0); }
    // Track (fly false) or Fly (true): swaps the camera with the other mode's saved one.
    void SetCameraMode(bool fly);
    // Selects the renderer's viewport of the active pane with the camera of a frame and the
    // identity world, so that Project and Unproject work in scene space.
    void PreparePick();
    // The view ray under client pixel (x, y): the scene points at screen depths 0 and 1.
    void ViewRay(int x, int y, Vector3& start, Vector3& end);

    // Makes an object (or none) the selection; subObject 1 highlights node 0 instead of none.
    void SelectObject(zqModel* object, int subObject);
    // The document emptied its scene: the view lets go of the models it pointed at (the
    // selection, the instance following the mouse, a tag being moved), ends a tag being drawn
    // and a light drag, before it draws again.
    void SceneEmptied();
    // Loads a model file as an instance, or spawns a copy when one of that name is in the scene;
    // the new instance follows the mouse. A path that is no file on disk is looked up by its name
    // beside the document, in the models folder and in the libraries. False (a message names the
    // file) when it cannot load.
    bool LoadInstance(const std::string& path);
    // Adds a copy of the instance in slot source named "(count)", with its rotation, under the
    // mouse at its screen depth: the copy, or null (a message) when the scene is full.
    zqModel* AddCopy(int source, int count);
    // Places a copy of the spawn source along the view ray (Spawn mode's click), or drops the
    // placed instance (`count` instances placed so far).
    void PlaceInstance(zqModel* instance, int count);
    // "D": unloads the placed, else the selected instance. Unloading the only one starts a new
    // document, after the question about unsaved changes (Cancel unloads nothing).
    void UnloadSelected();
    // Rebuilds the Instance > Select and Unload menus from the scene.
    void RebuildInstanceMenus();
    // The Validate Scene report (cut at 1024 characters).
    std::string ValidateReport() const;
    // Moves the selected object down or up so that its lowest vertex rests on y = 0.
    void GroundReposition();
    // A scene model or one of its nodes was moved or turned: the document notes it (a change
    // Save cannot write keeps the document marked and is named before it would be lost).
    void NotePlaced(const zqModel* node);
    // The node pop-up of the selected object: "Root", then its nodes in walking order.
    plat::appkit::MenuItem NodePopup() const;
    // The run-time menu items (instances, nodes): acts on one and says whether it did.
    bool InstanceCommand(int id);

    int selectionMode = 0;         // 0 select, 1 sub-object, 2 move, 3 rotate, 4 spawn, 5 place
    int selectedIndex = -1;        // scene slot of the selection's root, -1 none
    zqModel* placedObject = nullptr;  // the instance that follows the mouse
    int loadCounter = 0;
    int placedCount = 0;           // instances dropped so far
    int prevMouseX = 0, prevMouseY = 0;
    int pickedLight = -1;          // renderer light index picked by a click, -1 none
    // The drawing tools' rubber band: the anchor (window pixels) and whether a click fixed it,
    // the polygon's angle step (radians), the tag being edited and its node (null when none; its
    // points are edited in the first model's space, as every drawing is).
    int anchorX = 0, anchorY = 0;
    bool anchorFixed = false;
    float polygonStep = 1.0471976f;
    ModelTag* editedTag = nullptr;
    zqModel* editedTagNode = nullptr;
    // The edited tag's points as they were picked (the first model's space): Enter moves each
    // point of the tag by how far its drawn point went from here, so that what a move left alone
    // stays exactly as it was.
    std::vector<Vector3> editedTagStart;

    // --- tags and the drawing tools (zqStudioView_tags.cpp) ---
    // The point of the first model's space under client pixel (x, y) at the 3D cursor's depth:
    // (0, 0, 0) without a renderer or a model.
    Vector3 WorldPointAt(float x, float y);
    // The client pixel the keyboard last put the pointer on (Tab, the 3D cursor keys), -1 none;
    // it is forgotten when the pointer goes to another pixel.
    int keyedX = -1, keyedY = -1;
    // The point the drawing tools take at client pixel (x, y): the 3D cursor itself while the
    // keyboard's pointer stands there and the cursor still shows at it (a pixel read back would
    // miss it by up to a pixel's size), else WorldPointAt.
    Vector3 ToolPointAt(int x, int y);
    Vector3 MouseWorldPoint() { return ToolPointAt(prevMouseX, prevMouseY); }
    // The drawing tool's points as the pointer at client pixel (x, y) places them (flags as the
    // mouse gives them): a line's last point follows it, a rectangle's corners lie between the
    // anchor and it, a polygon's around the anchor through it.
    void ToolFollows(int flags, int x, int y);
    // The 3D cursor's client pixel; false without a renderer or a model.
    bool CursorOnScreen(int& x, int& y);
    // Moves the mouse cursor onto the 3D cursor.
    void MoveMouseToCursor();
    // Line (1), Rectangle (2) or Polygon (3): drops the points and starts the tool; refused with
    // a message (TagToolRefusal) when no command could save the tag.
    void StartTool(int mode);
    // Why a tag drawn now could not be saved (the first model is not the one the document's own
    // model file was opened into: a group's model, an inserted one; or the document has been
    // saved as a group file), or "" when it could.
    std::string TagToolRefusal() const;
    // Enter (a left click does the same): ends a tag edit, adds a line point, fixes the anchor or
    // finishes the tag.
    void TagEnter();
    // The right button while drawing: cancels an edit, finishes a line without its last point,
    // drops any other drawing.
    void TagRightButton();
    // Shows Tag Properties and on OK adds the drawn tag to the first model; the points go.
    void FinishTag();
    // Drops the points, ends the tool and forgets the tag being edited.
    void EndTool();
    void TagsListCommand();
    void JumpToNearest();
    void CursorKey(int id);
    // After the keyboard moved the 3D cursor from `before`: a tag being moved goes with it by the
    // same move, the pointer is put on it and the drawing tool takes its point exactly.
    void CursorKeyed(const Vector3& before);
    void TagFilter();
    void TagFontCommand();
    // Loads the tag font from the face, height, weight and italic flag (none when not found).
    void LoadTagFont();
    // The tag commands: whether the command is one of them (acted on), and its state.
    bool TagCommand(int id);
    bool UpdateTagCommand(plat::appkit::CmdUI& ui);
    // The tag font (null: the renderer's own).
    std::unique_ptr<plat::Font> tagFont;

    // --- display settings, background, animation playback and shots (zqStudioView_display.cpp) ---
    // The display commands: whether the command is one of them (acted on), and its state.
    bool DisplayCommand(int id);
    bool UpdateDisplayCommand(plat::appkit::CmdUI& ui);
    // The instance the animation commands act on: the root of the selection, or null.
    zqModel* SelectedInstance() const;
    // Rebuilds the Animations menu from the selected instance's animations (items 1000 + n before
    // "None", 14 to a column).
    void RebuildAnimationMenu();
    // An Animations menu item (1000 + n or "None"): whether the view takes the number, and acting on it.
    bool AnimationItemKnown(int id) const;
    bool AnimationItemCommand(int id);
    // Background > Load Image and Load Skybox with the chosen path; false (a message) on failure.
    bool LoadBackgroundImage(const std::string& path);
    bool LoadSkyBox(const std::string& path);
    // Model > Load New Textrue with the chosen path: every surface of the first model shows it.
    bool TryTexture(const std::string& path);
    // Plays animation index (-1 none) of the instance from its frame 0 at its own rate; the frame
    // count and frame 0 are shown and the animation clock starts afresh.
    void StartAnimation(zqModel& instance, int index);
    // Shows the animation frame and frame count in the main frame.
    void ShowAnimationFrame();
    int animationFrame = 0;        // current frame of the selected instance's animation
    int animationFrameCount = 0;   // frames of that animation
    bool screenShotRequested = false;  // the next frame is saved as a photo
    std::unique_ptr<SkyBox> skyBox;    // the background sky box (made at its first load)

    // --- effect settings and presets (zqStudioView_effects.cpp) ---
    // The effect settings dialogs and the preset commands: whether the command is one of them
    // (acted on), and its state.
    bool EffectCommand(int id);
    bool UpdateEffectCommand(plat::appkit::CmdUI& ui);
    // "XPL Preset Load": the explosion preset chosen in its dialog attached to the first model.
    void ExplosionPresetCommand();

    // --- effect toggles and the effect drivers (zqStudioView_effectcmds.cpp, studio_effect_drivers.cpp) ---
    // The Effects menu's toggles, types, Decal Create, Destroy Object and bump mapping: whether the
    // command is one of them (acted on), and its state.
    bool EffectToggleCommand(int id);
    bool UpdateEffectToggle(plat::appkit::CmdUI& ui);
    // The effect upkeep of the scene pass, in this order (model: the first model, or null).
    void DriveShockwave();
    void DriveShield(zqModel* model);
    void DriveVertexSparks(zqModel* model);
    void DriveVertexBlood(zqModel* model);

private:
    bool PrepareModelSpace();
};

// Copy names: the source's name without its copy suffix (instance_base_name), then "(count)".
std::string instance_copy_name(const std::string& source, int count);
// The name without its copy suffix, as copies, the Spawn mode's counter and group files take it:
// the suffix is a trailing "(" + digits + ")" with at least one character before it, and nothing
// else is one (ship(v2).3d(2) gives ship(v2).3d; ship(v2).3d, a(b)(c) and (odd) stay whole).
std::string instance_base_name(const std::string& name);
