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
#include <string>
#include <vector>

#include "gfx/GfxD3D.h"
#include "gfx/zqModel.h"
#include "platform/appkit/appkit.h"

class zqStudioDoc;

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
extern float ModelOpacity;     // 1.0 at start
extern float GridworkBlend;    // opacity of the grid overlay on model surfaces, 0 at start
extern bool ContrailRestart;
extern bool LaserRestart;
// Display switches of the Model menu (the main frame sets their check marks).
extern bool ShowBoundingBoxes;  // bounding boxes of the current model's tree
extern bool ShowMatrices;       // node axes of the current model's tree
extern bool ShowNormals;        // normals
extern bool ShowTagPrimitives;  // tag shapes (off at start)
// The 3D cursor's scene point (the drawing tools move it).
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
// index, orbit axis (0 x, 1 y, 2 z), speed in turns per second (0 none), base position.
struct RevolvingLight {
    int index = -1;
    int axis = 0;
    float speed = 0.0f;
    Vector3 position{0, 0, 0};
    int spare = -1;
};
extern std::vector<RevolvingLight> RevolvingLightList;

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
    // Draws and presents one frame: 1, or 0 without a renderer.
    int RenderFrame();
    // The scene pass into the current viewport.
    void OnDraw3D();
    // Camera target and clip planes from the scene's bounding box.
    void FitCameraToScene();

    // Viewport records for the window's size and the split flag.
    void LayoutViewports();
    // The view transform of the viewport being drawn.
    void SetCameraView();

    bool OnCommand(int id) override;
    bool OnUpdateCommand(plat::appkit::CmdUI& ui) override;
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
};
